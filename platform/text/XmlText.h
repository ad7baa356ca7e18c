#pragma once
// The text of an XML document received as bytes (a file, a download), decoded by the
// document's own marks: a byte-order mark (UTF-8, UTF-16, UTF-32), the byte pattern of
// "<?" in UTF-16 without a mark, else the encoding its declaration names (UTF-8,
// ISO-8859-1, Windows-1252, US-ASCII, any name Qt knows); without one, UTF-8. Bytes that
// are not valid in that encoding become U+FFFD, as any UTF-8 reader makes them.
#include <QByteArray>
#include <QString>

namespace platform::text {

QString decodeXmlText(const QByteArray& bytes);

// The encoding decodeXmlText reads the bytes in: "UTF-8", "UTF-16LE", "ISO-8859-1", ...
QString xmlTextEncoding(const QByteArray& bytes);

} // namespace platform::text
