/*
 * Stateless conversions between text and hexadecimal codes, plus removal of accents and quotes,
 * working on UTF-16 code units. Both readers of hexadecimal take their digits from valorHex and
 * turn its -1 into a runtime_error that quotes the input.
 */
#include "boletos/FMXUtils.h"

#include <stdexcept>

namespace {

int valorHex(QChar c)
{
    const int d = c.digitValue();
    // digitValue also accepts decimal digits of other scripts; the ASCII test refuses them.
    if (d >= 0 && c.unicode() < 128) return d;
    const QChar l = c.toLower();
    if (l >= u'a' && l <= u'f') return l.unicode() - u'a' + 10;
    return -1;
}

} // namespace

QString TFMXUtils::ReplaceHexToString(const QString& H)
{
    QString r;
    r.reserve(H.size());
    for (qsizetype i = 0; i < H.size(); ++i) {
        if (H[i] == u'\\' && i + 1 < H.size() && H[i + 1] == u'u') {
            if (i + 6 > H.size())
                throw std::runtime_error("Código hexadecimal inválido em " + H.mid(i).toStdString());
            int codigo = 0;
            for (int k = 2; k < 6; ++k) {
                const int v = valorHex(H[i + k]);
                if (v < 0)
                    throw std::runtime_error("Código hexadecimal inválido em " + H.mid(i, 6).toStdString());
                codigo = codigo * 16 + v;
            }
            r += QChar(char16_t(codigo));
            // Together with the loop's own increment this skips the six characters of the escape.
            i += 5;
        } else {
            r += H[i];
        }
    }
    return r;
}

QString TFMXUtils::RemoveAcento(const QString& AInputString)
{
    // Decomposition splits "ã" into "a" and a combining tilde, which the loop drops; "ß" has no
    // such split and becomes "?".
    const QString decomposto = AInputString.normalized(QString::NormalizationForm_D);
    QString r;
    for (QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        r += c.unicode() < 128 ? c : QChar(u'?');
    }
    return r;
}

QString TFMXUtils::HexToString(const QString& H)
{
    QString r;
    for (qsizetype i = 0; i + 1 < H.size(); i += 2) {
        const int a = valorHex(H[i]), b = valorHex(H[i + 1]);
        if (a < 0 || b < 0)
            throw std::runtime_error("Código hexadecimal inválido: " + H.toStdString());
        r += QChar(char16_t(a * 16 + b));
    }
    return r;
}

QString TFMXUtils::StringToHex(const QString& S)
{
    QString r;
    // Codes above FF take three or four digits: "€" gives "20AC", which HexToString would read as
    // two characters.
    for (QChar c : S)
        r += QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    return r;
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista)
{
    return QString(ALista).remove(u'"');
}
