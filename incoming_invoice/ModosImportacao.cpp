#include "incoming_invoice/ModosImportacao.h"

namespace nota_entrada {

namespace {
ModosImportacao modos;
} // namespace

const ModosImportacao& Modos() { return modos; }
bool ModoImportacaoAutomatica() { return modos.automatica; }
bool ImportacaoMultiCTeEmLote() { return modos.multiCteEmLote; }
void IniciaImportacaoAutomatica() { modos.automatica = true; }
void EncerraImportacaoAutomatica() { modos.automatica = false; }
void IniciaMultiCTeEmLote() { modos.multiCteEmLote = true; }
void EncerraMultiCTeEmLote() { modos.multiCteEmLote = false; }
void ReiniciaModos() { modos = ModosImportacao{}; }

} // namespace nota_entrada
