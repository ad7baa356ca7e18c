#include "incoming_invoice/AbasDocumentos.h"

#include "incoming_invoice/NotaEntradaAnexos.h"
#include "incoming_invoice/NotaEntradaProtocolo.h"

void RegistraAbasDocumentos()
{
    AbaAnexos::Registra();
    AbaProtocolo::Registra();
}
