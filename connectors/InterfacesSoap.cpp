/*
 * Fans one start-up call and one shutdown call out to eight connector units, whose own functions
 * do the work, and keeps the two lists mirrored, so that a unit appended to the first has to go to
 * the top of the second or the reverse order is lost.
 */
#include "connectors/InterfacesSoap.h"

#include "connectors/InvoiceCareServices1.h"
#include "connectors/U_AverbacaoSeguroATM.h"
#include "connectors/U_RoterizacaoVisilogWS.h"
#include "connectors/WS_CEP.h"
#include "connectors/WS_MDE.h"
#include "connectors/WS_PamCard.h"
#include "connectors/WSIntegracaoRavex.h"
#include "connectors/WSIntegracaoSafeTrace.h"

namespace connectors {

void InicializaInterfacesSoap()
{
    WS_MDE::Initialization();
    WS_CEP::Initialization();
    InvoiceCareServices1::Initialization();
    U_RoterizacaoVisilogWS::Initialization();
    WS_PamCard::Initialization();
    U_AverbacaoSeguroATM::Initialization();
    WSIntegracaoRavex::Initialization();
    WSIntegracaoSafeTrace::Initialization();
}

void FinalizaInterfacesSoap()
{
    WSIntegracaoSafeTrace::Finalization();
    WSIntegracaoRavex::Finalization();
    U_AverbacaoSeguroATM::Finalization();
    WS_PamCard::Finalization();
    U_RoterizacaoVisilogWS::Finalization();
    InvoiceCareServices1::Finalization();
    WS_CEP::Finalization();
    WS_MDE::Finalization();
}

} // namespace connectors
