#pragma once
// TF_Nota_Entrada_Detalhe_Custo_Novo ("Detalhes Distribuição Financeira"): the record editor
// of one row of an invoice's financial distribution (NotaEntradaCusto.h). It chooses the
// commitment (with the unified chart of accounts: the accounting account), the cost object
// and, with separate charts, the account, checking each when its field is left. Saving is
// the base window's; the row's own checks run on the list before it is posted.
#include "shell/C_DetailGrid2.h"

#include <QVariant>

#include <memory>

class AbaCustoNota;

class TF_Nota_Entrada_Detalhe_Custo_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Custo_Novo(QWidget* owner, AbaCustoNota& aba);
    ~TF_Nota_Entrada_Detalhe_Custo_Novo() override;

    int plano_contas_unificado() const;   // the setting, read at every show
    void setPlano_contas_unificado(int valor);
    void setVchecaFormShow(bool valor);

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

    // The cost object's and the account's fields, where the row's checks on the list leave the focus.
    QWidget* CampoObjetoCusto() const;
    QWidget* CampoConta() const;

private:
    QVariant Empresa() const;
    QVariant Nota() const;
    int referenciada() const;   // the editor's answer for the invoice's related documents
    void propoeConta();
    QString situacao() const;
    AbaCustoNota& m_aba;
    int m_centroCusto = 0, m_objetosConta = 0;
    QVariant m_empresaConta;
    struct Private;
    std::unique_ptr<Private> d;
};
