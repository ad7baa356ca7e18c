#pragma once
// What a stored fiscal document is before it is read: whether the text is XML, its layout
// version and the CNPJ/CPF it is addressed to. The list's manifestation tab, the XML import
// dialog and the unseen import ask these before they choose a reader.
#include <QString>
#include <QStringList>

namespace pugi {
class xml_document;
}

// Layout version of a stored document: for an NF-e the versao="..." it holds ("2.00", then
// "3.10", then "4.00" wins), for a CT-e the versao of its cteProc root (raises when the text
// is not a processed CT-e).
QString VersaoDocumento(const QString& texto, const QString& especie);
// Whether the text is well-formed XML.
bool TextoEhXML(const QString& texto);
// The CNPJ/CPF the document is addressed to: an NF-e's dest, a CT-e's taker and parties
// (rem, exped, receb, dest, toma4). Empty when the text cannot be read.
QStringList DestinatariosDocumento(const QString& texto, const QString& especie);
// The same of the text already parsed (pugixml's default options, the text as UTF-8).
QStringList DestinatariosDocumento(const pugi::xml_document& documento, const QString& especie);
