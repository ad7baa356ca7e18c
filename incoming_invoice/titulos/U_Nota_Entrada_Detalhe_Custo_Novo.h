#pragma once
// TF_Nota_Entrada_Detalhe_Custo_Novo ("Detalhes Distribuição Financeira"): the record editor
// of one row of an invoice's financial distribution (NotaEntradaCusto.h). It chooses the
// commitment (with the unified chart of accounts: the accounting account), the cost object
// and, with separate charts, the account, checking each when its field is left. Saving is
// the base window's; the row's own checks run on the list before it is posted.
#include "shell/C_DetailGrid2.h"

#include <QVariant>

class AbaCustoNota;
namespace platform::ui {
class DBEdit;
class DBText;
class GroupBox;
class Label;
class Panel;
class SpeedButton;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Custo_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* owner, AbaCustoNota& aba);
    ~TF_Nota_Entrada_Detalhe_Custo_Novo() override;

    int plano_contas_unificado = 0;   // the setting, read at every show
    double new_conta = 0, old_conta = 0;
    bool vchecaFormShow = false;
    QString v_ConsultaConta;

    // The account rules of a commitment under the unified chart: the row's cost object
    // fixed, free or cleared by the account's cost centre and cost objects.
    void verifica_conta_contabil(const QString& codigo_empenho);
    // What the last account read found of the account: its cost-centre flag, its number of
    // allowed cost objects and the company whose chart holds it.
    int CentroDeCusto() const { return m_centroCusto; }
    int ObjetosDaConta() const { return m_objetosConta; }
    QVariant EmpresaDaConta() const { return m_empresaConta; }
    // The company scope of an account: the invoice's company or one it is a branch of.
    static QString EscopoEmpresa(const QString& alias);

    void FormShow();
    void DBEdit2Enter();
    void DBEdit2Exit();
    void b_empenhoClick();
    void DBEdit1Exit();
    void b_ObjetoCustoClick();
    void DBEdit3Exit();
    void b_ContaContabilClick();

    platform::ui::Panel* PanelValor = nullptr;
    platform::ui::DBEdit* DBEdit4 = nullptr;   // value
    platform::ui::DBText* DBTextDistribuido = nullptr;
    platform::ui::DBText* DBTextADistribuir = nullptr;
    platform::ui::GroupBox* GroupBoxDestino = nullptr;
    platform::ui::Label* lbEmpenho = nullptr;
    platform::ui::DBEdit* DBEdit2 = nullptr;   // commitment (unified chart: account)
    platform::ui::SpeedButton* b_empenho = nullptr;
    platform::ui::DBEdit* DBEdit1 = nullptr;   // cost object
    platform::ui::SpeedButton* b_ObjetoCusto = nullptr;
    platform::ui::Panel* Panel1 = nullptr;      // separate chart: the account
    platform::ui::DBEdit* DBEdit3 = nullptr;
    platform::ui::SpeedButton* b_ContaContabil = nullptr;

private:
    QVariant Empresa() const;
    QVariant Nota() const;
    int referenciada() const;   // the editor's answer for the invoice's related documents
    void propoeConta();
    QString situacao() const;
    AbaCustoNota& m_aba;
    int m_centroCusto = 0, m_objetosConta = 0;
    QVariant m_empresaConta;
};
