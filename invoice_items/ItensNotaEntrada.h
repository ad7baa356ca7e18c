#pragma once
// The items tab of the invoice editor ("I&tens"): the invoice's items Q_Item_Entrada (cached
// updates, written back by Upd_Item_Entrada) with their data source DS_Item_Entrada, the
// queries of the invoice the item editor reads (delivered purchase orders, occurrence
// bulletins, bulletin items shipped in mode "L", cost totals), the buttons that add and
// modify an item, and the item editor itself, made once, the first time it is used.
//
// RegistraItensNotaEntrada() makes every invoice editor created afterwards carry the tab.
#include "incoming_invoice/AbaNotaEntrada.h"

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TF_Nota_Entrada_Detalhe_Item_Novo;
namespace platform::db {
class DataSource;
class Dataset;
class Query;
class UpdateSql;
} // namespace platform::db
namespace platform::ui {
class MenuItem;
class ComboBox;
class DBEdit;
class Edit;
class Grid;
class SpeedButton;
} // namespace platform::ui

class ItensNotaEntrada : public AbaNotaEntrada {
public:
    explicit ItensNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& editor);
    ~ItensNotaEntrada() override;

    // The tab of that editor; nullptr when it has none.
    static ItensNotaEntrada* De(const TF_Nota_Entrada_Detalhe_Novo& editor);

    TF_Nota_Entrada_Detalhe_Novo& Editor;
    platform::db::Query& Q_Item_Entrada();
    platform::db::UpdateSql& Upd_Item_Entrada();
    platform::db::DataSource* DS_Item_Entrada();
    platform::db::Query& Q_Ordem_Compra_Entregue();
    platform::db::Query& Q_BO();
    platform::db::Query& Q_ItemPedidoBO();
    platform::db::Query& Q_Total_Custo();
    // The item editor of this tab, built the first time it is asked for (the invoice editor's
    // construction, an unseen import and the unit-cost refresh never build it).
    TF_Nota_Entrada_Detalhe_Item_Novo& ItemEditor() const;
    // The item editor if it was built, without building it.
    TF_Nota_Entrada_Detalhe_Item_Novo* ItemEditorConstruido() const;
    // While the item editor is not built, the checks of an item read and set its rate and
    // value fields through edits of the item row kept off screen, one for each editor edit
    // `nome` (bound to `campo`) that `doEditor` finds in the editor. When the editor is
    // built, each one the checks opened or closed hands its state (enabled, colour) to the
    // editor's edit, and they go.
    platform::ui::DBEdit* EditForaDoEditor(const QString& nome, const QString& campo,
                                           std::function<platform::ui::DBEdit*(TF_Nota_Entrada_Detalhe_Item_Novo&)> doEditor);

    // The items of the invoice shown, read again (the current one kept when it is still there).
    void AbreItens();
    // The invoice queries the item editor reads, opened on the current invoice.
    void AbreConsultasNota();
    // The invoice discount is the header's or the sum of the items' discounts, never both:
    // the header discount edit is open only while the other items' discounts plus
    // desconto_item add up to 0; with "S" that total becomes the header's DESCONTOS.
    bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item, const QString& gravar_valor);
    // VALOR_UNITARIO of the current item in edit (the item cost routine), through the item
    // editor when it was built (it remembers the cost and follows it with an asset's
    // depreciation base), on the rows alone otherwise.
    void Valor_Unitario();

    // The warehouse's name when it belongs to the company and stocks the material actively;
    // otherwise the refusal is shown and the answer is empty.
    QString ValidaAlmoxarifado(double codigo_material, double codigo_empresa, double codigo_almoxarifado);
    // Its statement: the warehouse's name and the material's stock flag (:1 material, :2 warehouse, :3 company).
    static const QString& SqlValidaAlmoxarifado();

    void b_add_itemClick();
    void b_modifica_itemClick();
    // The defaults of a new item (the dataset's after-insert event).
    void Q_Item_EntradaAfterInsert();

    void FormShow() override;
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;
    bool FixaIdentidade() const override;
    void FormClose() override;
    void NotaRecalculada() override;
    void ItensAlterados() override { AbreItens(); }

    // ---- the grid's operations (ItensNotaEntradaGrade.cpp)
    // Delete, select-all and search controls of the tab and the item dataset's events.
    void MontaOperacoesGrade();
    // Display formats of the item's fields (after every opening).
    static void FormataItens(platform::db::Dataset& ds);
    void b_exclui_itemClick();
    void MarcaTodosItens(int valor);
    int ContaItensSelecionados();
    void cbCampoPesqClick();
    void edtPesqChange();
    void Q_Item_EntradaAfterPost();
    void Q_Item_EntradaBeforeDelete();
    void Q_Item_EntradaAfterDelete();
    // The invoice's DIFAL payable titles, when the company generates them.
    void ExcluiTituloPagarDifal(double sequencial_nota_entrada, double codigo_empresa);
    // Every item's unit cost derived again when the first item's taxes ask for it.
    void atualizaDadosCustoMedioUnitario();
    // While that refresh walks the items nothing on screen follows them: what another tab
    // shows for the current item may wait and run once when the refresh ends, on the item it
    // ends on (also when an item is refused).
    bool EmRenovacao() const { return m_emRenovacao; }
    void AoFimDaRenovacao(std::function<void()> passo) { m_aoFimDaRenovacao.push_back(std::move(passo)); }

    // ---- the checks before an item is written (ItensNotaEntradaChecagem.cpp: the handlers
    // hand the item to ChecagemItemEntrada, ChecagemItemEntrada.h)
    void Q_Item_EntradaBeforePost();
    void BeforePostItemEntrada();
    bool Verifica_RateioItem();

    platform::ui::Grid* view_ItensEntrada = nullptr;
    // The grid's menu: "Adiciona" (Insert), "Modifica" (Enter), "Exclui" (Ctrl+Del), each the
    // click of its button.
    platform::ui::MenuItem *Adiciona1 = nullptr, *Modifica1 = nullptr, *Exclui1 = nullptr;
    platform::ui::SpeedButton* b_add_item = nullptr;
    platform::ui::SpeedButton* b_modifica_item = nullptr;
    platform::ui::SpeedButton* b_exclui_item = nullptr;
    platform::ui::SpeedButton* b_MarcarTodos = nullptr;
    platform::ui::SpeedButton* b_DesmarcarTodos = nullptr;
    platform::ui::ComboBox* cbCampoPesq = nullptr;
    platform::ui::Edit* edtPesq = nullptr;

private:
    // True, with the events a read runs, when the rows held are the ones a read would give now:
    // read for this invoice on this day, nothing of their own pending, on their first row, and
    // no table they come from written since (platform/db/TableWrites.h).
    bool ItensComoLidos();
    // What a written item changes in its invoice: totals, the header saved, tax rows, the
    // other tabs told.
    void RecalculaNotaDoItem();
    bool m_soMarca = false;   // the post under way changes only the selection mark
    // A run over every item (the unit-cost refresh) writes its items and recalculates the
    // invoice once, after its last item, instead of after each one: `m_recalculoPendente`
    // says an item was posted that an own post would have written.
    bool m_recalculoAdiado = false, m_recalculoPendente = false;
    bool m_emRenovacao = false, m_codigoFornecedorAoFim = false;
    // What the tab shows on the item editor: the supplier's code of the current item's
    // material, whether that code and the material search are open (purchase by grid), the
    // series and plates of an item. Kept for the editor until it is built.
    void MostraCodigoFornecedor(platform::db::Dataset& itens);
    void MostraCompraGrade(bool grade);
    void AbreSeriePlaca(const QVariant& sequencial_item_entrada);
    std::vector<std::function<void()>> m_aoFimDaRenovacao;
    void ExecutaFimDaRenovacao();
    // The items the run posted, written in one transaction.
    void EscreveItensAdiados();
    bool ItemEscritoAoGravar();
    struct Private;
    std::unique_ptr<Private> d;
};

// Deletes what hangs on an item (additions, series and plates, locations, CIAP instalments,
// batches and batch transfers to it) in the caller's transaction, without committing. The
// item query runs it when it writes the deletion of an item, so an item's dataset events
// need not delete these rows themselves.
void ExcluiDependentesItem(const QVariant& sequencial_item_entrada);

// Every invoice editor created from now on carries the items tab (once, at start-up).
void RegistraItensNotaEntrada();
