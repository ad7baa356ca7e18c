#pragma once
// TF_Titulo_Pagar_Detalhe_Custo ("Distribuição Financeira"): the editor of one cost line of
// a payable title (a row of the title editor's Q_Custo_Titulo_Pagar): the value, the
// commitment (with the unified chart the accounting account), the cost object, a remark
// and the accounting history text. The title editor opens it with NovoRegistro or
// AlteraRegistro on its cost query; the line's checks run when the query posts.
#include "platform/db/Query.h"
#include "shell/C_DetailGrid2.h"
#include "shell/ContaContabil.h"

#include <memory>

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Custo : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Custo(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo);
    ~TF_Titulo_Pagar_Detalhe_Custo() override;

    // 1: the unified chart of accounts (read from the settings when the editor shows).
    int plano_contas_unificado() const;
    void setPlano_contas_unificado(int);
    // The line commitment's account as the account check last read it.
    const contabil::ContaContabil& Q_ContaContabil() const;

    // (the controls are in the private struct; tests find a control by its name,
    // component<ui::DBEdit>("DBEdit3"))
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
    struct Private;
    std::unique_ptr<Private> d;
    QVariant empresa() const;
    platform::db::Query& linha() const;
};
