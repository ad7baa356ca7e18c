#pragma once
// The two import modes that span the whole library. Mapping windows hand a new invoice
// over to the invoice editor in automatic mode (the editor then takes the invoice key from
// SequenceNotaEntradaImportacao, raises instead of asking and records divergences in a
// flag); the list's Multi-CTe import runs in batch mode until the next third mapping
// window is created. Both live here, and only these functions set or clear them.
#include <QString>

#include <functional>

namespace nota_entrada {

// The error log of the CT-e a Multi-CTe batch imports (the list's GravaLogErroMultiCTE for
// the integration protocol of its row).
using LogMultiCTe = std::function<void(const QString& mensagem)>;

struct ModosImportacao {
    bool automatica = false;    // ModoImportacaoAutomatica
    bool multiCteEmLote = false;   // ImportacaoMultiCTeEmLote
    LogMultiCTe logMultiCte;       // while a batch runs
};

// The current modes (read-only view).
const ModosImportacao& Modos();

bool ModoImportacaoAutomatica();
bool ImportacaoMultiCTeEmLote();

// A mapping window hands over a new invoice.
void IniciaImportacaoAutomatica();
// The user takes over: the list's alter button, the editor's modify buttons.
void EncerraImportacaoAutomatica();
// The list's Multi-CTe import starts a batch with the log of its CT-e; creating the third
// mapping window ends it.
void IniciaMultiCTeEmLote(LogMultiCTe log = {});
void EncerraMultiCTeEmLote();
// A message written to the log of the CT-e the batch imports; nothing outside a batch.
void RegistraLogMultiCTe(const QString& mensagem);

// Both modes back to their start (module start-up and tests).
void ReiniciaModos();

} // namespace nota_entrada
