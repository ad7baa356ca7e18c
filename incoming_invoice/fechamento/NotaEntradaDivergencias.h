#pragma once
// The divergences of an invoice on screen: the "Conferência" tab of the editor (the
// divergence rows, the settlement's justification and the workflow rows), the list of
// pending divergences shown after a classification found some, and the justification
// dialog of a settlement.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "shell/C_Filter.h"
#include "shell/C_Form.h"

#include <memory>

namespace platform::db { class Query; class DataSource; }
namespace platform::ui { class Grid; class GroupBox; class Memo; class Panel; }

// The "Conferência" tab: the divergence rows of the invoice ("Divergências Nota": grd_Conferencia
// over Q_Compra, "Tipo", "Ocorrência", "Valor A", "Valor B"; obligatory rows in red), the
// settlement's justification, the workflow rows (pnlWorkflow over qryWorkflow) and the
// physical reception; with the purchasing console in use (utiliza_console_divergencia 1) also
// the divergences sent to it ("Divergências Compra", Q_DivergenciaCompra) and those of its
// resolved occurrences ("Divergências Resolvidas", Q_ItensOcorencias). Registered with the
// close (FechamentoNotaEntrada::Registra).
class AbaConferencia : public AbaNotaEntrada {
public:
    static AbaConferencia* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);
    explicit AbaConferencia(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaConferencia() override;

    void FormShow() override;
    // The main tab changed: the reception grid's bands follow the occurrence bulletin of the
    // category; "Conferência" reads its rows again.
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;
    // Reads the invoice's divergence, reception and workflow rows again.
    void Reabre();
    // The workflow's rows (pnlWorkflow) shown instead of Panel36.
    void MostraWorkflow(bool workflow);

    // Events of the tab and its inner tabs.
    void TabSheetConferenciaShow();
    void tbsDivergenciaNotaShow();
    void tbsDivergenciaCompraShow();
    void tbsDivergenciaResolvidaShow();
    void pgcConferenciaChange();

    // True when an item of the invoice is of a product shipped as its composition
    // (romaneio_composicao 1) or of one with a composition in korva_ven.composicao: the
    // reception grid then shows its product level.
    static bool existemItensCompostos(double nota);

    // The tab's controls below are built with the tab, or, in an editor nobody sees
    // (EditorSemTela.h), at the first step the editor runs on screen (null until then); the
    // queries give the rows of the editor's invoice.
    platform::db::Query& Q_Compra();
    platform::db::Query& qryWorkflow();
    platform::db::Query& Q_DivergenciaCompra();
    platform::db::Query& Q_ItensOcorencias();
    platform::ui::Grid* grd_Conferencia = nullptr;
    platform::ui::Grid* grd_DivergenciaCompra = nullptr;
    platform::ui::Grid* grd_DivergenciaResolvida = nullptr;
    platform::ui::Memo* MemoJustificativa = nullptr;
    platform::ui::Panel* pnlWorkflow = nullptr;
    platform::ui::Panel* Panel36 = nullptr;
    platform::ui::Grid* grdWorkflow = nullptr;
    // "Detalhes da Recepção Física": the invoice against the gate reception, per material of
    // the invoice, and below each one (the product level lvl_RecepcaoFisica2) per product received.
    platform::ui::GroupBox* grpDetalhesRecepcao = nullptr;
    platform::ui::Grid* view_RecepcaoFisica = nullptr;
    platform::ui::Grid* view_RecepcaoFisicaDet = nullptr;   // the columns of the product level
    platform::db::Query& Q_DivergenciaRecepcaoFisica();
    platform::db::Query& Q_DivergenciaRecepcaoFisicaDet();
    bool lvl_RecepcaoFisica2Visivel() const;

private:
    // The construction, part by part.
    void PreparaConsultas();
    void Monta();
    bool SemTela() const;
    void LeLinhas();
    void LePendentes();
    void MontaDivergenciasNota();
    void MontaGradeRecepcao(platform::ui::Grid& g);
    void MontaDivergenciasConsole();
    void LigaEventos();
    void Q_DivergenciaRecepcaoFisicaAfterOpen();
    void Q_DivergenciaRecepcaoFisicaDetAfterOpen();
    void AjustaBandasRecepcao();
    void ReabreRecepcao();
    void ReabreConsole(platform::db::Query& q);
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

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Informe uma Justificativa...": one memo of at most 250 characters; OK with an empty memo
// shows "Justificativa inválida !" and keeps the dialog open.
class TF_Consulta_Divergencia_Baixar : public TFilter {
public:
    explicit TF_Consulta_Divergencia_Baixar(QWidget* owner = nullptr);
    ~TF_Consulta_Divergencia_Baixar() override;
    void B_OKClick() override;
    void B_CancelaClick() override;
    QString Justificativa() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
