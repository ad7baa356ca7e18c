#pragma once
// The divergences of an invoice on screen: the "Conferência" tab of the editor (the
// divergence rows, the settlement's justification and the workflow rows), the list of
// pending divergences shown after a classification found some, and the justification
// dialog of a settlement.
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "shell/C_Filter.h"
#include "shell/C_Form.h"

#include <memory>

namespace platform::db { class Query; class DataSource; }
namespace platform::ui { class Grid; class GroupBox; class Memo; class Panel; }

// The divergence rows of the invoice in the "Conferência" tab (grd_Conferencia over Q_Compra:
// "Tipo", "Ocorrência", "Valor A", "Valor B"; obligatory rows in red), the settlement's
// justification and the workflow rows (pnlWorkflow over qryWorkflow). Registered with the
// close (FechamentoNotaEntrada::Registra).
class AbaConferencia : public AbaNotaEntrada {
public:
    static AbaConferencia* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);
    explicit AbaConferencia(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaConferencia() override;

    void FormShow() override;
    void ativaDesativaTela(bool Ativa) override;
    // Reads the invoice's divergence and workflow rows again.
    void Reabre();

    platform::db::Query& Q_Compra();
    platform::db::Query& qryWorkflow();
    platform::ui::Grid* grd_Conferencia = nullptr;
    platform::ui::Memo* MemoJustificativa = nullptr;
    platform::ui::Panel* pnlWorkflow = nullptr;
    platform::ui::Panel* Panel36 = nullptr;
    platform::ui::Grid* grdWorkflow = nullptr;
    // "Detalhes da Recepção Física": the invoice against the gate reception, per product.
    platform::ui::GroupBox* grpDetalhesRecepcao = nullptr;
    platform::ui::Grid* view_RecepcaoFisica = nullptr;
    platform::db::Query& Q_DivergenciaRecepcaoFisica();

private:
    struct Private;
    std::unique_ptr<Private> d;
    TF_Nota_Entrada_Detalhe_Novo& m_e;
};

// "Detalhes Divergências": the pending divergence rows of an invoice that are not on the
// purchasing console.
class TF_Consulta_Divergencia_Detalhe_Novo : public TF_Single_Form {
public:
    explicit TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner = nullptr);
    ~TF_Consulta_Divergencia_Detalhe_Novo() override;
    void Abre(double nota);
    platform::db::Query& Query1();
    platform::ui::Grid* Grid1 = nullptr;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Informe uma Justificativa...": one memo of at most 250 characters; OK with an empty memo
// shows "Justificativa inválida !" and keeps the dialog open.
class TF_Consulta_Divergencia_Baixar : public TFilter {
public:
    explicit TF_Consulta_Divergencia_Baixar(QWidget* owner = nullptr);
    void B_OKClick() override;
    void B_CancelaClick() override;
    QString Justificativa() const;
    platform::ui::Memo* Memo1 = nullptr;
};
