/*
 * Turns laid-out text pages into the byte stream of an ESC/P print job. encodeEscP sends the
 * job-wide setup once, then walks the pages line by line and cuts each line into runs of equal
 * font. A run with a font of its own is wrapped between the codes from fontCodes and a return to
 * the page's plain state, so no run depends on the one before. encodeText supplies the text bytes,
 * one for each character, which keeps the columns aligned.
 */
#include "platform/textprint/EscP.h"

#include <QHash>

namespace platform::textprint {

namespace {

constexpr char ESC = 0x1b;

// Appends byte by byte because sequences may contain zero, which would end a C string.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Built on the first call and shared afterwards. A character missing here is no error: encodeText
// falls back to removeAccents for it.
const QHash<QChar, char>& cp850()
{
    static const QHash<QChar, char> table = [] {
        QHash<QChar, char> t;
        const std::pair<char16_t, unsigned char> pairs[] = {
            {u'Ç', 0x80}, {u'ü', 0x81}, {u'é', 0x82}, {u'â', 0x83}, {u'ä', 0x84}, {u'à', 0x85},
            {u'ç', 0x87}, {u'ê', 0x88}, {u'ë', 0x89}, {u'è', 0x8a}, {u'ï', 0x8b}, {u'î', 0x8c},
            {u'ì', 0x8d}, {u'Ä', 0x8e}, {u'É', 0x90}, {u'ô', 0x93}, {u'ö', 0x94}, {u'ò', 0x95},
            {u'û', 0x96}, {u'ù', 0x97}, {u'Ö', 0x99}, {u'Ü', 0x9a}, {u'á', 0xa0}, {u'í', 0xa1},
            {u'ó', 0xa2}, {u'ú', 0xa3}, {u'ñ', 0xa4}, {u'Ñ', 0xa5}, {u'ª', 0xa6}, {u'º', 0xa7},
            {u'Á', 0xb5}, {u'Â', 0xb6}, {u'À', 0xb7}, {u'ã', 0xc6}, {u'Ã', 0xc7}, {u'Ê', 0xd2},
            {u'Ë', 0xd3}, {u'È', 0xd4}, {u'Í', 0xd6}, {u'Î', 0xd7}, {u'Ì', 0xde}, {u'Ó', 0xe0},
            {u'Ô', 0xe2}, {u'Ò', 0xe3}, {u'õ', 0xe4}, {u'Õ', 0xe5}, {u'Ú', 0xe9}, {u'Û', 0xea},
            {u'Ù', 0xeb}, {u'°', 0xf8},
        };
        for (const auto& [ch, code] : pairs)
            t.insert(QChar(ch), char(code));
        return t;
    }();
    return table;
}

QByteArray encodeText(const QString& text, Acentuacao acentuacao)
{
    QByteArray out;
    out.reserve(text.size());
    if (acentuacao == Acentuacao::CodePage850) {
        for (QChar ch : text) {
            if (ch.unicode() < 0x80)
                out.append(char(ch.unicode()));
            else if (const auto it = cp850().find(ch); it != cp850().end())
                out.append(it.value());
            else
                out.append(removeAccents(QString(ch)).toLatin1());
        }
        return out;
    }
    return removeAccents(text).toLatin1();
}

// The result may refer to `scratch`, so that must outlive it; encodeEscP takes a copy at once. 5
// cpi has no sequence of its own and is made of 10 cpi plus double width.
const QByteArray& pitchCode(const ControlCodes& c, Tamanho pitch, QByteArray& scratch)
{
    switch (pitch) {
    case Tamanho::S05cpp: scratch = c.Normal10 + c.Expandido; return scratch;
    case Tamanho::S10cpp: return c.Normal10;
    case Tamanho::S12cpp: return c.Comprimir12;
    case Tamanho::S15cpp: return c.Comprimir15;
    case Tamanho::S17cpp: return c.Comprimir17;
    case Tamanho::S20cpp: return c.Comprimir20;
    }
    return c.Normal10;
}

// Codes that switch plain text of the page to the font set; empty for plain text.
QByteArray fontCodes(const ControlCodes& c, Fonte f)
{
    QByteArray out;
    // Pitches exclude one another, and the first match in this order wins; the styles below add
    // up. Without a pitch flag the page's pitch stays in force.
    if (f.has(TipoFonte::normal))
        out += c.Normal10;
    else if (f.has(TipoFonte::comp12))
        out += c.Comprimir12;
    else if (f.has(TipoFonte::comp15))
        out += c.Comprimir15;
    else if (f.has(TipoFonte::comp17))
        out += c.Comprimir17;
    else if (f.has(TipoFonte::comp20))
        out += c.Comprimir20;
    if (f.has(TipoFonte::negrito))
        out += c.Negrito;
    if (f.has(TipoFonte::italico))
        out += c.Italico;
    if (f.has(TipoFonte::sublinhado))
        out += c.Sublinhado;
    if (f.has(TipoFonte::expandido))
        out += c.Expandido;
    return out;
}

} // namespace

ControlCodes ControlCodes::epson()
{
    ControlCodes c;
    c.Inicializar = bytes({ESC, '@'});
    // Switches off each style that fontCodes can switch on. A style added there needs its
    // counterpart here, or it would run on into the text that follows.
    c.Reset = bytes({ESC, 'P', 0x12, ESC, 'W', 0, ESC, '5', ESC, 'F', ESC, '-', 0});
    c.AvancaSextos = bytes({ESC, '2'});
    c.AvancaOitavos = bytes({ESC, '0'});
    c.TamanhoPagina = bytes({ESC, 'C'});
    c.SaltoPagina = bytes({0x0c});
    // 0x12 ends the condensed mode that 0x0f starts in the 17 and 20 cpi sequences, so 10, 12 and
    // 15 cpi begin with it.
    c.Normal10 = bytes({0x12, ESC, 'P'});
    c.Comprimir12 = bytes({0x12, ESC, 'M'});
    c.Comprimir15 = bytes({0x12, ESC, 'g'});
    c.Comprimir17 = bytes({ESC, 'P', 0x0f});
    c.Comprimir20 = bytes({ESC, 'M', 0x0f});
    c.Negrito = bytes({ESC, 'E'});
    c.Italico = bytes({ESC, '4'});
    c.Sublinhado = bytes({ESC, '-', 1});
    c.Expandido = bytes({ESC, 'W', 1});
    return c;
}

// Gives exactly one ASCII character for each QChar, which encodeText relies on for the column
// positions.
QString removeAccents(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch.unicode() < 0x80) {
            out += ch;
            continue;
        }
        // Canonical decomposition leaves these signs whole, so they are mapped by hand; otherwise
        // they would end up as "?".
        if (ch == u'º' || ch == u'°') {
            out += u'o';
            continue;
        }
        if (ch == u'ª') {
            out += u'a';
            continue;
        }
        // Splits a letter from its marks: "ç" becomes "c" and a cedilla, and the cedilla is
        // dropped.
        const QString decomposed = QString(ch).normalized(QString::NormalizationForm_D);
        QString base;
        for (QChar d : decomposed)
            if (d.category() != QChar::Mark_NonSpacing)
                base += d;
        out += base.size() == 1 && base[0].unicode() < 0x80 ? base : QStringLiteral("?");
    }
    return out;
}

QByteArray encodeEscP(const std::vector<TextPage>& pages, const EscPSettings& s)
{
    const ControlCodes& c = s.codes;
    QByteArray scratch;
    const QByteArray pagePitch = pitchCode(c, s.pitch, scratch);

    QByteArray out = c.Inicializar;
    // Comes after Inicializar, since ESC @ restores the printer's defaults and would undo the
    // table selection.
    if (s.acentuacao == Acentuacao::CodePage850)
        out += bytes({ESC, '(', 't', 3, 0, 1, 3, 0, ESC, 't', 1});
    out += s.linesPerInch == Linha::Oito ? c.AvancaOitavos : c.AvancaSextos;
    // A model with an empty sequence gets no page length. The clamp keeps the count within one
    // byte and above zero, because a zero after ESC C introduces a length in inches instead.
    if (!c.TamanhoPagina.isEmpty())
        out += c.TamanhoPagina + char(std::clamp(s.pageLines, 1, 127));
    out += pagePitch;

    for (const TextPage& page : pages) {
        for (int n = 1; n <= page.lineCount(); ++n) {
            const auto& cells = page.line(n);
            int end = int(cells.size());
            // Drops blanks at the end of the line even when they carry a font, such as underlined
            // ones. A line with nothing else still sends its CR LF, so the lines below keep their
            // place.
            while (end > 0 && (!cells[end - 1].written || cells[end - 1].ch == u' '))
                --end;
            int i = 0;
            while (i < end) {
                // Cells never written count as plain, so the gap between two underlined texts is
                // not underlined.
                const Fonte f = cells[i].written ? cells[i].fonte : Fonte{};
                int j = i;
                QString run;
                // The first cell always matches its own font, so each pass takes at least one cell
                // and the outer loop ends.
                while (j < end && (cells[j].written ? cells[j].fonte : Fonte{}) == f) {
                    run += cells[j].ch;
                    ++j;
                }
                const QByteArray codes = fontCodes(c, f);
                if (codes.isEmpty()) {
                    out += encodeText(run, s.acentuacao);
                } else {
                    out += codes;
                    out += encodeText(run, s.acentuacao);
                    out += c.Reset;
                    // Reset leaves the printer at 10 cpi, so the page's pitch has to follow it.
                    out += pagePitch;
                }
                i = j;
            }
            out += "\r\n";
        }
        out += c.SaltoPagina;
    }
    return out;
}

} // namespace platform::textprint
