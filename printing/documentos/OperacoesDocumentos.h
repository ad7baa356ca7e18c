#pragma once
// What the printing of document models and certificates hands the windows below it, set
// once at start-up: the document-model printer and the document manager's "Certificados"
// (the transit-guide and sanitary-certificate dialog on each selected outgoing invoice) with
// the CT-e transport-document printer its CT-e and trip pages open.
#include <QString>

namespace documentos {

void RegistraOperacoesDocumentos();

// The guide and certificate dialog on outgoing invoice `sequencialNotaSaida`
// (korva_mat.nota_saida), modal; the company's city and name, when given, are the ones the
// totals blocks print. An invoice not found raises an error with its key.
void AbreCertificadoNotaSaida(double sequencialNotaSaida, const QString& cidade = {}, const QString& nomeEmpresa = {});

// The CT-e transport-document printer on the CT-e under key 16 of korva.clausula_in, modal.
void AbreDocumentosTransporte();

// The commitment term of the document manager's load page: model `idModelo` printed
// window-less through the preview road, with SEQUENCIAL_ROMANEIO = the loads, one a line.
void ImprimeTermoCompromisso(double idModelo, const QString& romaneios);

} // namespace documentos
