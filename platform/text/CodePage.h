#pragma once
// Texts in the Windows code page 1252, the 8-bit code page of the files the system writes
// for outside programs (the NF-e text emitter, customers' shipping files).
#include <QByteArray>
#include <QString>

namespace platform::text {

// Each character as its cp1252 byte: ASCII and Latin-1 letters as they are, the
// typographic signs of 0x80-0x9F (€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ) by
// their bytes, anything else "?".
QByteArray toCp1252(const QString& texto);

// The bytes back to text; the five bytes cp1252 leaves undefined read as their Latin-1
// control characters.
QString fromCp1252(const QByteArray& bytes);

} // namespace platform::text
