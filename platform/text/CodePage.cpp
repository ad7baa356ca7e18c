/*
 * Converts between UTF-16 text and cp1252 bytes, one unit to one byte in both directions. Both
 * functions use kAlto for the range 0x80-0x9F, where cp1252 departs from Latin-1, and otherwise
 * keep the value as it is.
 */
#include "platform/text/CodePage.h"

namespace platform::text {

namespace {

// Unicode of the bytes 0x80-0x9F; 0 where cp1252 defines none.
constexpr char16_t kAlto[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QByteArray toCp1252(const QString& texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (const QChar ch : texto) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (kAlto[i] != 0 && kAlto[i] == u) {
                b = char(0x80 + i);
                break;
            }
        out += b;
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0 && kAlto[b - 0x80] != 0)
            out += QChar(kAlto[b - 0x80]);
        else
            out += QChar(char16_t(b));
    }
    return out;
}

} // namespace platform::text
