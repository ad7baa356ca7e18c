/*
 * Turns the raw bytes of an XML document into text. xmlTextEncoding settles on one encoding name,
 * from the leading bytes or else from the declaration, and decodeXmlText acts on that name. UTF-8
 * and ISO-8859-1 use QString's own converters; other names go through QStringDecoder.
 */
#include "platform/text/XmlText.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace platform::text {

namespace {

// Compares as unsigned because plain char may be signed, and 0xEF would then never match.
bool startsWithBytes(const QByteArray& b, std::initializer_list<unsigned char> prefix)
{
    if (b.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : prefix)
        if (static_cast<unsigned char>(b[i++]) != c)
            return false;
    return true;
}

// The encoding named by <?xml ... encoding="..."?> at the start of an 8-bit text.
QString declaredEncoding(const QByteArray& bytes)
{
    // Only the first 200 bytes are searched, and a declaration preceded by anything, even a blank,
    // is not recognised.
    const QByteArray head = bytes.left(200);
    if (!head.startsWith("<?xml"))
        return {};
    const qsizetype end = head.indexOf("?>");
    // Latin-1 gives every byte a character, so the declaration can be read before the encoding is
    // known.
    const QString decl = QString::fromLatin1(end < 0 ? head : head.left(end));
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = re.match(decl);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

QString xmlTextEncoding(const QByteArray& bytes)
{
    if (startsWithBytes(bytes, {0xEF, 0xBB, 0xBF}))
        return QStringLiteral("UTF-8");
    if (startsWithBytes(bytes, {0x00, 0x00, 0xFE, 0xFF}))
        return QStringLiteral("UTF-32BE");
    // Must precede the UTF-16LE test, whose mark FF FE is the start of this one.
    if (startsWithBytes(bytes, {0xFF, 0xFE, 0x00, 0x00}))
        return QStringLiteral("UTF-32LE");
    if (startsWithBytes(bytes, {0xFE, 0xFF}) || startsWithBytes(bytes, {0x00, 0x3C, 0x00, 0x3F}))
        return QStringLiteral("UTF-16BE");
    if (startsWithBytes(bytes, {0xFF, 0xFE}) || startsWithBytes(bytes, {0x3C, 0x00, 0x3F, 0x00}))
        return QStringLiteral("UTF-16LE");
    const QString declared = declaredEncoding(bytes).toUpper();
    if (declared.isEmpty() || declared == QStringLiteral("UTF8"))
        return QStringLiteral("UTF-8");
    if (declared == QStringLiteral("LATIN1") || declared == QStringLiteral("ISO8859-1"))
        return QStringLiteral("ISO-8859-1");
    // A declaration of UTF-16 on a text of single bytes describes what the text is not.
    if (declared.startsWith(QStringLiteral("UTF-16")) || declared.startsWith(QStringLiteral("UTF-32")))
        return QStringLiteral("UTF-8");
    if (!QStringDecoder(declared.toLatin1().constData()).isValid())
        // Windows-1252 differs from ISO-8859-1 only in 0x80-0x9F, where no accent lies.
        return declared.contains(QStringLiteral("1252")) ? QStringLiteral("ISO-8859-1") : QStringLiteral("UTF-8");
    return declared;
}

QString decodeXmlText(const QByteArray& bytes)
{
    const QString encoding = xmlTextEncoding(bytes);
    if (encoding == QStringLiteral("UTF-8"))
        return QString::fromUtf8(startsWithBytes(bytes, {0xEF, 0xBB, 0xBF}) ? bytes.mid(3) : bytes);
    if (encoding == QStringLiteral("ISO-8859-1"))
        return QString::fromLatin1(bytes);
    // The whole document is decoded in one call, so a character cut off at the end counts as an
    // error instead of being kept for a next call.
    QStringDecoder decoder(encoding.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // A byte-order mark that survives decoding would otherwise stand before the "<" of the
    // document.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace platform::text
