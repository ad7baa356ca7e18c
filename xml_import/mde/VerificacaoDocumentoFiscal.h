#pragma once
// The checks a processed supplier document (NF-e 4.00, CT-e 3.00/4.00) passes before any
// road makes an invoice of it: the "Importação XML" and "Multi CTe" tabs and the unseen
// import run them before the mapping window is created.
//
//     const QString recusa = RecusaDocumentoFiscal(texto, "NFE", empresa);
//     if (!recusa.isEmpty()) { escreve(recusa); return; }   // nothing is written
//
// A document is refused when it is not one the tax office authorised as it stands:
// - nesting deeper than the layouts ever go, or a value longer than its layout allows
//   (the element is named);
// - no authorisation protocol, a protocol other than authorised (denied 110/301/302,
//   cancelled 101/151/135), or a key the company's list of addressed documents reports
//   cancelled or denied;
// - an access key with a wrong layout or check digit, fields that disagree with the
//   document (state, year and month, issuer, model, series, number), or a protocol key
//   other than the document's Id;
// - an NF-e without items (det), a negative quantity, price or value (the element is
//   named), or a declared total far from its items.
// Each refusal says in Portuguese what is wrong; an empty text means the document passes.
#include <QString>

namespace pugi {
class xml_document;
}

// Deepest element nesting a document may have (the layouts stay below 15 levels).
inline constexpr int ProfundidadeMaximaDocumento = 64;

QString RecusaDocumentoFiscal(const QString& texto, const QString& especie, double empresa);
// The same checks on the text already parsed (pugixml's default options, the text as UTF-8),
// for a caller that reads the document more than once.
QString RecusaDocumentoFiscal(const pugi::xml_document& documento, const QString& especie, double empresa);
