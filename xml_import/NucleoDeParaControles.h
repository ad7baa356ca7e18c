/*
 * Gathers the control pointers of the mapping windows in one plain struct, defined outside the
 * class body that declares it. Code that includes only NucleoDePara.h sees an incomplete type, so
 * it can hold a pointer to it but not reach a field.
 */
#pragma once
// The controls of the mapping windows' core (NucleoDePara), for its sources and the
// windows built on it only; they are created by NucleoDePara::criaControles.
#include "xml_import/NucleoDePara.h"

// Each pointer starts null, so a field can be tested before use. There is no destructor:
// destroying this struct frees no control, and copying it copies only the addresses.
struct NucleoDePara::Controles {
    platform::ui::Panel* Panel_Dados = nullptr;
    platform::ui::Label* L_Documento = nullptr;
    platform::ui::Label* L_Remetente = nullptr;
    platform::ui::Label* L_Valor = nullptr;
    platform::ui::Label* Label2 = nullptr;                 // "Ordem Compra"
    platform::ui::SpeedButton* B_OrdemCompra = nullptr;
    platform::ui::Memo* Memo_OrdemCompra = nullptr;
    platform::ui::SpeedButton* B_LimpaOC = nullptr;
    platform::ui::DateEdit* edt_Data = nullptr;
    platform::ui::TNumEdit* edt_CategoriaEntrada = nullptr;
    platform::ui::SpeedButton* b_Pesquisa = nullptr;
    platform::ui::Label* lblCategoria = nullptr;
    // Same type as edt_Data, so the compiler won't notice if the two are swapped.
    platform::ui::DateEdit* edt_DataEmi = nullptr;
    platform::ui::Label* lbPreenchimento = nullptr;
    platform::ui::SpeedButton* btnPreview = nullptr;
    platform::ui::PageControl* pgcItens = nullptr;           // "Itens Nota" and "Itens Compra"
    platform::ui::TabSheet* tabItensNota = nullptr;
    platform::ui::TabSheet* tabItensCompra = nullptr;
    platform::ui::Grid* grdItensCompra = nullptr;            // qryItensCompra
    // Declared as a whole Grid, despite the name.
    platform::ui::Grid* cxGrid1DBBandedTableView1 = nullptr;
    platform::ui::SpeedButton* btnVisualizaRegrasImpostos = nullptr;
    platform::ui::Panel* pnlVencimentos = nullptr;
    platform::ui::GroupBox* grpTituloPagar = nullptr;
    platform::ui::Grid* cxGridTitulos = nullptr;
    platform::ui::Panel* pTituloPagar = nullptr;
    platform::ui::SpeedButton* sbInserirTitulo = nullptr;
    platform::ui::SpeedButton* sbExcluirTitulo = nullptr;
    platform::ui::GroupBox* GBDistribuicao = nullptr;
    platform::ui::Grid* cxGridDistribuicao = nullptr;
    platform::ui::SpeedButton* BIncluirDistribuicao = nullptr;
    platform::ui::SpeedButton* BExcluirDistribuicao = nullptr;
    platform::ui::GroupBox* grpDocReferenciados = nullptr;
    platform::ui::Grid* cxGridDocReferenciados = nullptr;
    // Keep the nullptr initializer on added fields; without it a default-initialized struct would
    // hold an indeterminate pointer.
    platform::ui::Panel* pnlGerandoNota = nullptr;
};
