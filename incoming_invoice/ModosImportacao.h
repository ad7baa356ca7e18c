#pragma once
// The two import modes that span the whole library. Mapping windows hand a new invoice
// over to the invoice editor in automatic mode (the editor then takes the invoice key from
// SequenceNotaEntradaImportacao, raises instead of asking and records divergences in a
// flag); the list's Multi-CTe import runs in batch mode until the next third mapping
// window is created. Both live here, and only these functions set or clear them.
namespace nota_entrada {

struct ModosImportacao {
    bool automatica = false;    // ModoImportacaoAutomatica
    bool multiCteEmLote = false;   // ImportacaoMultiCTeEmLote
};

// The current modes (read-only view).
const ModosImportacao& Modos();

bool ModoImportacaoAutomatica();
bool ImportacaoMultiCTeEmLote();

// A mapping window hands over a new invoice.
void IniciaImportacaoAutomatica();
// The user takes over: the list's alter button, the editor's modify buttons.
void EncerraImportacaoAutomatica();
// The list's Multi-CTe import starts a batch; creating the third mapping window ends it.
void IniciaMultiCTeEmLote();
void EncerraMultiCTeEmLote();

// Both modes back to their start (module start-up and tests).
void ReiniciaModos();

} // namespace nota_entrada
