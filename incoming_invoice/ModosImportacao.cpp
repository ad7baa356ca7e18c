/*
 * Holds both import modes in one object of the process, so a change made by one window is seen at
 * the next query.
 */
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
void IniciaMultiCTeEmLote(LogMultiCTe log)
{
    modos.multiCteEmLote = true;
    modos.logMultiCte = std::move(log);
}
void EncerraMultiCTeEmLote()
{
    modos.multiCteEmLote = false;
    modos.logMultiCte = nullptr;
}
void RegistraLogMultiCTe(const QString& mensagem)
{
    // A batch may start with the default, empty log, and calling an empty std::function throws,
    // hence the second test.
    if (modos.multiCteEmLote && modos.logMultiCte)
        modos.logMultiCte(mensagem);
}
void ReiniciaModos() { modos = ModosImportacao{}; }

} // namespace nota_entrada
