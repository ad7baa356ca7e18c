#pragma once
// TF_Titulo_Pagar_Detalhe_Custo ("Distribuição Financeira"): the editor of one cost line of
// a payable title (a row of the title editor's Q_Custo_Titulo_Pagar): the value, the
// commitment (with the unified chart the accounting account), the cost object, a remark
// and the accounting history text. The title editor opens it with NovoRegistro or
// AlteraRegistro on its cost query; the line's checks run when the query posts.
#include "platform/db/Query.h"
#include "shell/C_DetailGrid2.h"
#include "shell/ContaContabil.h"

namespace platform::ui {
class DBEdit;
class DBMemo;
class DBText;
class Label;
class Panel;
class SpeedButton;
class GroupBox;
} // namespace platform::ui

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Custo(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo);
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    int plano_contas_unificado = 0;
    // The line commitment's account as the account check last read it.
    contabil::ContaContabil Q_ContaContabil;

    platform::ui::DBEdit* DBEdit1 = nullptr;          // value
    platform::ui::GroupBox* Destino = nullptr;
    platform::ui::Label* LabelEmpenho = nullptr;
    platform::ui::DBEdit* DBEdit3 = nullptr;          // commitment
    platform::ui::SpeedButton* b_empenho = nullptr;
    platform::ui::DBText* DBText2 = nullptr;
    platform::ui::DBEdit* DBEdit2 = nullptr;          // cost object
    platform::ui::SpeedButton* b_objeto = nullptr;
    platform::ui::DBText* DBText1 = nullptr;
    platform::ui::Label* L_Conta_Contabil = nullptr;
    platform::ui::DBMemo* DBMemo1 = nullptr;
    platform::ui::Panel* Panelhistorico = nullptr;
    platform::ui::DBEdit* DBEdit4 = nullptr;          // history code
    platform::ui::SpeedButton* btn_historico = nullptr;
    platform::ui::DBText* DBText4 = nullptr;

    void FormShowCusto();
    void FormCloseCusto(platform::ui::CloseAction& Action);
    void B_GravaClickCusto();
    void b_empenhoClick();
    void b_objetoClick();
    void btn_historicoClick();
    void DBEdit3Exit();
    void DBEdit2Exit();
    void DBEdit4Exit();
    // The account of a commitment for the title's company: fills or clears the line's cost
    // object by what the account takes.
    void verifica_conta_contabil(const QVariant& codigo_empenho);

    // The commitments the user may charge for a company (by the user's cost objects), or
    // with the unified chart the accounts of the company; `umEmpenho` narrows to one code.
    static QString SqlEmpenhos(bool unificado, bool umEmpenho);

private:
    TF_Titulo_Pagar_Detalhe& m_titulo;
    QVariant empresa() const;
    platform::db::Query& linha() const;
};
