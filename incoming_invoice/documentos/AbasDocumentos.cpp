/*
 * Joins the document tabs and the XML export to the invoice windows with one call to each part's
 * own registration function; it keeps no state itself, so any guard against a second registration
 * lies in those functions.
 */
#include "incoming_invoice/documentos/AbasDocumentos.h"

#include "incoming_invoice/documentos/NotaEntradaAnexos.h"
#include "incoming_invoice/documentos/NotaEntradaBoletimOcorrencia.h"
#include "incoming_invoice/documentos/NotaEntradaDocumentosRelacionados.h"
#include "incoming_invoice/documentos/NotaEntradaFrete.h"
#include "incoming_invoice/documentos/NotaEntradaHistoricoEquipamento.h"
#include "incoming_invoice/documentos/NotaEntradaProtocolo.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_ExportarXml.h"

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
