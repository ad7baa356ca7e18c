#pragma once
// The "Lote Validade" tab of the item editor: the batches of the current item (its own and
// those transferred to it), each naming a sales product of the material, a quantity, the
// validity date and the factory batch. A batch row is written as soon as it is posted; the
// batches, converted to the item's stock unit, must add up to the item's stock quantity
// (QUANTIDADE_UND) before the window closes, and a batch that would take the total above it
// is refused before it is written.
#include <QString>
#include <memory>

class TF_Nota_Entrada_Detalhe_Item_Novo;
namespace platform::db {
class Query;
}
namespace platform::ui {
class Grid;
class GridColumn;
class SpeedButton;
class Label;
} // namespace platform::ui
class QMenu;

// The batch total of an item (parameter SEQUENCIAL_ITEM_ENTRADA), column QUANTIDADE.
extern const char* const SqlTotalLote;

class LoteValidadeItem {
public:
    explicit LoteValidadeItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela);
    ~LoteValidadeItem();

    // Set-up when the item editor is shown (after the tab's visibility is decided).
    void Prepara();
    // The batch page shown: its batches read (and proposed for an item that has none).
    void AbrePagina();
    // The closing steps: false (after the message) when the total differs from the stock
    // quantity; otherwise a row still being edited is posted and batches of quantity 0 go.
    bool Fecha();
    // Batches may be inserted from now on, for the life of the window.
    void PermiteInsercao() { m_insercao = true; }

    platform::db::Query& Q_LoteValidade();
    void AbreLotes();
    void AbreTotal();
    double Total();
    // The number of the material's products in its own unit with one unit per box.
    int ContaProdutoCaixaUnitaria(double codigo_material);

    void b_AdicionaLoteClick();
    void b_ModificaLoteClick();
    void b_ExcluiLoteClick();
    // Leaving a batch column: no batch refuses the move; leaving the factory batch or the
    // germination posts the row (a row without product goes again and the move is refused);
    // leaving the quantity or the validity posts a changed row once validity, quantity and
    // factory batch are all filled. A refused post keeps the cell where it is.
    void DBGrid2ColExit(platform::ui::GridColumn& coluna);

    platform::ui::Grid* DBGrid2 = nullptr;
    platform::ui::SpeedButton* b_AdicionaLote = nullptr;
    platform::ui::SpeedButton* b_ModificaLote = nullptr;
    platform::ui::SpeedButton* b_ExcluiLote = nullptr;
    platform::ui::Label* lblTotalLote = nullptr;   // "Total do Lote": the batches' total and the item's unit
    QMenu* PopupMenu3 = nullptr;

private:
    void AntesDeGravar();
    void DepoisDeGravar();
    bool Disponivel() const;   // batch material, no transfer, invoice not C/R
    QString Situacao() const;

    TF_Nota_Entrada_Detalhe_Item_Novo& m_janela;
    bool m_insercao = false;
    struct Private;
    std::unique_ptr<Private> d;
};
