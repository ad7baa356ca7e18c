/*
 * Puts the document tabs and the XML export into the invoice editor with one call; a tab reaches
 * only editors created after its registration, so the call belongs before the first editor is
 * built.
 */
#include "incoming_invoice/AbasDocumentos.h"

#include "incoming_invoice/NotaEntradaAnexos.h"
#include "incoming_invoice/NotaEntradaBoletimOcorrencia.h"
#include "incoming_invoice/NotaEntradaDocumentosRelacionados.h"
#include "incoming_invoice/NotaEntradaFrete.h"
#include "incoming_invoice/NotaEntradaHistoricoEquipamento.h"
#include "incoming_invoice/NotaEntradaProtocolo.h"
#include "incoming_invoice/U_Nota_Entrada_ExportarXml.h"

void RegistraAbasDocumentos()
{
    AbaAnexos::Registra();
    AbaProtocolo::Registra();
    AbaHistoricoEquipamento::Registra();
    AbaFrete::Registra();
    AbaTransporte::Registra();
    AbaDocumentosRelacionados::Registra();
    AbaBoletimOcorrencia::Registra();
    RegistraExportacaoXml();
}
