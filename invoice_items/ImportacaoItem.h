#pragma once
// The "Importação" tab of the item editor: the import declaration of an item bought abroad
// (kind, number, registration, customs clearance, exporter), its values, the intermediary
// and transport route, and the additions of the declaration with their manufacturers.
// Everything but the additions is a column of the item row and is saved with it; the
// additions (korva_mat.item_entrada_adicao) are written one by one through the addition
// dialog (U_NotaEntradaDetalheItemAdicao_Novo.h), each in its own transaction.
#include <QString>
#include <memory>

class TF_Nota_Entrada_Detalhe_Item_Novo;
class TF_NotaEntradaDetalheItemAdicao_Novo;
class QMenu;
namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class DBDateEdit;
class DBEdit;
class DBRadioGroup;
class DBText;
class Grid;
class Label;
class PageControl;
class SpeedButton;
class TabSheet;
} // namespace platform::ui

class ImportacaoItem {
public:
    explicit ImportacaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela);
    ~ImportacaoItem();

    // Set-up when the item editor is shown: the intermediary and route fields as the item
    // holds them, the additions of the item read.
    void Prepara();

    platform::db::Query& Q_Adicao();
    platform::db::DataSource* DS_Adicao();
    TF_NotaEntradaDetalheItemAdicao_Novo& DialogoAdicao() const;
    void AbreAdicoes();

    void DBEdit66Exit();
    void DBEdtExportadorExit();
    void DBIntermediadorExit();
    void B_UF_DesembaracaoClick();
    void B_exportadorClick();
    void b_IntermediadorClick();
    void rgTipoIntermediadorClick();
    void rgViaTransporteIntermediadorClick();
    void SpeedButton12Click();   // add an addition
    void SpeedButton13Click();   // change
    void SpeedButton14Click();   // delete

    platform::ui::PageControl* PageControl2 = nullptr;
    platform::ui::TabSheet* TabSheet3 = nullptr;   // "Declaração de Importação"
    platform::ui::TabSheet* TabSheet11 = nullptr;  // "Valores"
    platform::ui::TabSheet* TS_Geral = nullptr;    // "Intermediador"
    platform::ui::TabSheet* TS_Adicao = nullptr;   // "Adição"
    platform::ui::DBEdit* DBEdit66 = nullptr;      // customs clearance state
    platform::ui::SpeedButton* B_UF_Desembaracao = nullptr;
    platform::ui::DBEdit* DBEdtExportador = nullptr;
    platform::ui::SpeedButton* B_exportador = nullptr;
    platform::ui::Label* lbIntermediador = nullptr;
    platform::ui::DBEdit* DBIntermediador = nullptr;
    platform::ui::SpeedButton* b_Intermediador = nullptr;
    platform::ui::DBText* DBTextIntermediador = nullptr;
    platform::ui::DBRadioGroup* rgViaTransporteIntermediador = nullptr;
    platform::ui::Label* lbValorAdicionalRenovacao = nullptr;
    platform::ui::DBEdit* DBEValorAdicionalRenovacao = nullptr;
    platform::ui::Grid* cxGrid2 = nullptr;
    platform::ui::SpeedButton* SpeedButton12 = nullptr;
    platform::ui::SpeedButton* SpeedButton13 = nullptr;
    platform::ui::SpeedButton* SpeedButton14 = nullptr;
    QMenu* PopupMenu6 = nullptr;
    // The intermediary's label, edit, button and name: shown for an import on another party's
    // account or order (the second or third type).
    void MostraIntermediador();

private:
    void PreparaAdicoes();
    void MontaPaginas();
    void LigaEventos();
    TF_Nota_Entrada_Detalhe_Item_Novo& m_janela;
    bool m_montando = false;
    struct Private;
    std::unique_ptr<Private> d;
};
