/*
 * Checks how the bytes of an XML document become text and which encoding is reported for them. One
 * document with accented letters is encoded in several ways, with and without a byte order mark,
 * then decoded and compared with the original. A second test covers missing, false or unknown
 * declarations and invalid bytes.
 */
#include "platform/text/XmlText.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace platform::text;

namespace {

// The %1 takes the declared encoding; the accented letters make a wrong decoding show.
const QString documento = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><nfeProc><xNome>AÇOUGUE SÃO JOSÉ</xNome></nfeProc>");

QByteArray codificado(const char* encoding, const QString& text, bool bom)
{
    QStringEncoder e(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return e.encode(text);
}

TEST(XmlText, DecodesByTheMarkOrTheDeclaration)
{
    // declared is what the document says of itself, encoding is how its bytes are really written.
    struct Case {
        const char* declared;
        const char* encoding;
        bool bom;
        const char* readAs;
    };
    const Case cases[] = {
        {"UTF-8", "UTF-8", false, "UTF-8"},
        {"UTF-8", "UTF-8", true, "UTF-8"},
        {"UTF-16", "UTF-16LE", true, "UTF-16LE"},
        {"UTF-16", "UTF-16BE", true, "UTF-16BE"},
        {"UTF-16", "UTF-16LE", false, "UTF-16LE"},
        {"UTF-16", "UTF-16BE", false, "UTF-16BE"},
        {"ISO-8859-1", "ISO-8859-1", false, "ISO-8859-1"},
        {"iso-8859-1", "ISO-8859-1", false, "ISO-8859-1"},
        {"windows-1252", "ISO-8859-1", false, "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.declared) + " as " + c.encoding + (c.bom ? " with mark" : ""));
        const QString text = documento.arg(QLatin1String(c.declared));
        const QByteArray bytes = codificado(c.encoding, text, c.bom);
        EXPECT_EQ(decodeXmlText(bytes), text);
        // An asterisk means only the decoded text is checked. The windows-1252 case is written as
        // ISO-8859-1 because these letters have the same bytes in both.
        if (std::string(c.readAs) != "*") {
            EXPECT_EQ(xmlTextEncoding(bytes), QLatin1String(c.readAs));
        }
    }
}

TEST(XmlText, WithoutADeclarationOrWithBrokenBytesReadsUtf8)
{
    EXPECT_EQ(decodeXmlText(QByteArray("<a>S\xc3\xa3o</a>")), QStringLiteral("<a>São</a>"));
    EXPECT_EQ(xmlTextEncoding(QByteArray("<a/>")), QStringLiteral("UTF-8"));
    // The byte 0xFF can't occur in UTF-8, so it becomes the replacement character and the rest is
    // kept.
    EXPECT_EQ(decodeXmlText(QByteArray("<a>\xff</a>")), QStringLiteral("<a>\uFFFD</a>"));
    // A single-byte text that claims UTF-16 is read as what it is.
    EXPECT_EQ(decodeXmlText(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"));
    // An encoding no one knows falls back to UTF-8.
    EXPECT_EQ(xmlTextEncoding(QByteArray("<?xml version='1.0' encoding='X-NADA'?><a/>")), QStringLiteral("UTF-8"));
    EXPECT_EQ(decodeXmlText(QByteArray()), QString());
}

} // namespace
