#pragma once
// The orders an incoming invoice fulfils, in three groups of the editor's header:
// - purchase orders ("Ordem Compra", korva_mat.ordem_compra_entregue) delivered by the
//   invoice's supplier group, added through the dialog U_Nota_Entrada_Detalhe_Ordem_Novo.h,
//   which can generate the invoice's items from the order; the invoice totals are then
//   taken from its orders;
// - cattle purchase orders ("Ordem Compra Animais", korva_mat.nota_entrada_ordem_compra_gado);
// - fuelling orders of CT-e trips ("Ordem Abastecimento", korva_fis.cte_viagem_abastecimento)
//   that the supplier charges with the invoice.
// Every link is written as soon as it is added or removed; the header is saved before each
// addition so that a new invoice has its key. Registered once with AbaOrdensNota::Registra().
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <memory>

namespace platform::ui {
class Grid;
class MenuItem;
class SpeedButton;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Ordem_Novo;
class ItensNotaEntrada;

class AbaOrdensNota : public AbaNotaEntrada {
public:
    explicit AbaOrdensNota(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaOrdensNota() override;

    static void Registra();
    static AbaOrdensNota* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void ativaDesativaTela(bool Ativa) override;

    // ---- purchase orders
    void b_add_ordemClick();
    void b_exclui_ordemClick();
    void Q_Ordem_Compra_EntregueBeforePost();
    // VALIDAR_EMISSAO_ORDEM_COMPRA of the header's category is 1.
    bool validar_emissao_compra() const;
    // The invoice totals from its orders: products, services, IPI, and the discount and
    // surcharge sums when they apply.
    void atualizaDados();
    void AbreOrdens();
    // The statement of the orders of the invoice's supplier group that can still be
    // delivered (`livres`: of the invoice's company and on no open invoice); its
    // parameters are :cgc, :emissao and, with `livres`, :empresa.
    static QString SqlOrdensEntregaveis(bool livres);
    // The payment term of the order OC (as the grid and the search show it).
    static QString SqlPrazoPagamento();
    // The reference tax number of the invoice's supplier group: the supplier's head-office
    // number when it has one, else its own.
    QString CgcReferencia() const;

    // "Histórico OC": shown when an item of the invoice's delivered orders has the material of
    // the current invoice item (the items tab's current row).
    void AtualizaBotaoHistoricoOC();
    void b_Historico_OCClick();
    // The order items of the invoice's delivered orders with the current item's material; the
    // items grid shows them as the detail level under that item (collapsing an item hides
    // "Histórico OC"). Read again at each move of the items, when the invoice has orders.
    platform::db::Query Q_ItensOrdemCompra;
    platform::db::DataSource DS_ItensOrdemCompra{&Q_ItensOrdemCompra};

    // ---- cattle orders
    void btnAdicionaOcClick();
    void btnExcluiOcClick();
    // ---- freight letter (group "Carta Frete", shown when the header has one)
    void AbreCartaFrete();
    // ---- fuelling orders
    void btnAdicionaOrdemAbastecimentoClick();
    void btnExcluiOrdemAbastecimentoClick();

    TF_Nota_Entrada_Detalhe_Novo& Editor() const { return m_e; }
    platform::db::Dataset& Cabecalho() const;
    // The dialog of a delivered order, built the first time it is used.
    TF_Nota_Entrada_Detalhe_Ordem_Novo& Detalhe() const;
    // Saves the header and puts it back in edit.
    void SalvaCabecalho();

    platform::db::Query Q_Ordem_Compra_Entregue;
    platform::db::UpdateSql Upd_Ordem_Compra_Entregue;
    platform::db::DataSource DS_Ordem_Compra_Entregue{&Q_Ordem_Compra_Entregue};
    platform::db::Query qryOrdCompAnimais;
    platform::db::UpdateSql updOrdCompAnimais;
    platform::db::DataSource dsOrdCompAnimais{&qryOrdCompAnimais};
    platform::db::Query Q_OrdemAbastecimento;
    platform::db::DataSource DS_OrdemAbastecimento{&Q_OrdemAbastecimento};

    // The groups' controls: built with the tab, or in an editor nobody sees (EditorSemTela.h)
    // at its first show (null until then).
    platform::ui::SpeedButton* b_exclui_ordem = nullptr;
    platform::ui::SpeedButton* b_Historico_OC = nullptr;
    platform::ui::Grid* view_Ordem_Compra = nullptr;
    platform::ui::SpeedButton* btnAdicionaOc = nullptr;
    platform::ui::SpeedButton* btnExcluiOc = nullptr;
    platform::ui::Grid* view_OrdCompAnimais = nullptr;
    platform::ui::SpeedButton* btnAdicionaOrdemAbastecimento = nullptr;
    platform::ui::SpeedButton* btnExcluiOrdemAbastecimento = nullptr;
    platform::ui::MenuItem* MenuItem13 = nullptr;
    platform::ui::MenuItem* MenuItem15 = nullptr;
    platform::ui::Grid* view_OrdemAbastecimento = nullptr;
    platform::db::Query Q_CartaFrete;
    platform::db::DataSource DS_CartaFrete{&Q_CartaFrete};

private:
    // The construction, part by part: the datasets of each list, then the groups' controls
    // and their events.
    void PreparaOrdensCompra();
    void PreparaOrdensGado();
    void PreparaOrdensAbastecimento();
    void PreparaCartaFrete();
    void PreparaItensOrdemCompra();
    void MontaGrupos();
    void LigaEventos();
    void Monta();   // MontaGrupos and LigaEventos, once
    bool m_montada = false;
    QVariant nota() const;
    QVariant materialDoItem() const;   // the current invoice item's material (null without one)
    void MontaNivelDosItens(ItensNotaEntrada& itens);   // the items grid's level of order items, once
    void AbreItensOrdemCompra();   // Q_ItensOrdemCompra for the current item (closed without orders)
    void SegueItem();              // what a move of the items brings: order items and the button
    bool m_nivelDosItens = false;
    bool m_ligadoAosItens = false;
    bool m_historicoAoFimDaRenovacao = false;   // the history button waits for the end of the unit-cost refresh
    void abre(platform::db::Query& q);
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    bool m_semTela = false;   // built for an editor nobody sees (EditorSemTela.h)
    mutable std::unique_ptr<TF_Nota_Entrada_Detalhe_Ordem_Novo> m_detalhe;
};
