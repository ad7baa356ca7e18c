#pragma once
// The statements of the NF-e text-layout export (TF_NFe): per document type the
// identification of a requested invoice, the headers of the invoices under key 1 of
// korva.clausula_in, the items and the referenced invoices of one invoice; and the shared
// complementary-text, producer-invoice, settlement and title statements. Column names are
// the names the records read.
#include <QString>

#include <optional>

namespace edoc {

// "F" sale of a shipping list, "A" stand-alone outgoing, "DE" return to a supplier, "DS"
// return from a customer, "FE" cattle purchase, "ES" supply entry, "EC" members' milk.
enum class TipoNFeTexto { F, A, DE, DS, FE, ES, EC };

std::optional<TipoNFeTexto> tipoNFeTexto(const QString& codigo);
bool ehSaida(TipoNFeTexto t);   // korva_mat.nota_saida (F, A, DE), else korva_mat.nota_entrada

QString consultaIdentificacao(TipoNFeTexto t);   // :SEQUENCIAL -> NUMERO, SERIE, DESTINATARIO
QString consultaCabecalho(TipoNFeTexto t);       // Q_NF
QString consultaItens(TipoNFeTexto t);           // Q_NFItem (:SEQUENCIAL_NOTA)
QString consultaReferenciadas(TipoNFeTexto t);   // Q_NF_Referenciadas (A, DE, DS; empty otherwise)
QString consultaInfCpl();                        // Q_infCpl (:SEQUENCIAL_NOTA, :CODIGO_EMPRESA, :TPNF)
QString consultaTotalNFP();                      // Q_TotalNFP
QString consultaNPR();                           // Q_NPR (:ID_ACERTO)
QString consultaTitulo();                        // Q_Titulo (:SEQUENCIAL_NOTA, :NFAT)

} // namespace edoc
