#pragma once
// The tab interface of the invoice editor: what a detail tab (items, taxes, titles, costs,
// orders, documents, ...) implements and how it joins every editor created afterwards. A tab's
// header includes only this; its source includes the editor (U_Nota_Entrada_Detalhe_Novo.h)
// for the header row and the shared state, so a change to the editor's header recompiles the
// tabs' sources, not every unit that names a tab.
#include <QString>

#include <functional>
#include <memory>

class TF_Nota_Entrada_Detalhe_Novo;
// The list's settings of its chosen company that the editor reads.
struct ParametrosListaNotas {
    QString vCalculoFaturamento;           // "METODO_M": a category may ask the auxiliary stock quantity
    bool v_AprovacaoTituloPagar = false;   // leaving an invoice with divergences asks nothing
    int utiliza_nfe = 0;                   // 1: an own invoice is numbered by the NF-e numbering
};

// A tab of a detail feature. The window calls these at its own steps; a tab that needs a
// saved invoice key saves the header through the window first.
class AbaNotaEntrada {
public:
    virtual ~AbaNotaEntrada() = default;
    virtual void FormShow() {}                      // the window shows an invoice
    virtual void PageControl1Change() {}            // the user changed the main tab
    virtual void ativaDesativaTela(bool /*Ativa*/) {}   // the window locks or unlocks
    // The invoice has rows of this tab that fix its identity (items, titles).
    virtual bool FixaIdentidade() const { return false; }
    // The window is about to close with its questions (PerguntasAoFechar): false keeps it
    // open, the tab having asked the user.
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    // The items' shares, values or tax rows were written again outside the tab (header
    // recalculation, tax rows rebuilt): a tab showing them reads them again.
    virtual void NotaRecalculada() {}
    // The invoice's items were written outside the items tab (a bulletin linked): the items
    // tab reads them again, with vSelecao set while it does.
    virtual void ItensAlterados() {}
    // The invoice's automatic tax rows were rebuilt (nota_entrada::GeraTributacaoEditor): a
    // tab showing them reads them again.
    virtual void TributacaoGerada() {}
    // The operation code of the tax processing (the taxes tab's "Natureza Operação") was left
    // and not refused: a tab showing the invoice's tax rows reads them again.
    virtual void OperacaoConferida() {}
    // The invoice was closed or reopened (its status, the titles' observation and the
    // divergence rows written again): a tab showing those rows reads them again.
    virtual void NotaConferida() {}
};
using FabricaAba = std::function<std::unique_ptr<AbaNotaEntrada>(TF_Nota_Entrada_Detalhe_Novo&)>;

// Gives every editor created afterwards the tab that `fabrica` makes
// (TF_Nota_Entrada_Detalhe_Novo::RegistraAba).
void RegistraAbaNotaEntrada(FabricaAba fabrica);
