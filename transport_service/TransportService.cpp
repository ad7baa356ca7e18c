#include "transport_service/TransportService.h"

// The modules' own start-up routines (declared in their generated headers, which are large:
// this unit needs no more of them than these names).
namespace WSCargas { void Initialization(); void Finalization(); }
namespace WSNFe { void Initialization(); void Finalization(); }
namespace WSCTe { void Initialization(); void Finalization(); }
namespace WSMDFe { void Initialization(); void Finalization(); }

namespace transport_service {

void InicializaModulos()
{
    WSCargas::Initialization();
    WSNFe::Initialization();
    WSCTe::Initialization();
    WSMDFe::Initialization();
}

void FinalizaModulos()
{
    WSMDFe::Finalization();
    WSCTe::Finalization();
    WSNFe::Finalization();
    WSCargas::Finalization();
}

} // namespace transport_service
