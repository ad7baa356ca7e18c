/*
 * Compiles an edit mask into a list of places, one for each shown character, and uses that list to
 * lay a value out, read it back and check it. The constructor does all the parsing; the methods
 * then walk places and text by the same index, so shown text must line up with the places position
 * by position. format and strip are counterparts: empty places are blanks on screen and spaces in
 * the value. Neither checks characters against the mask, which is left to accepts and isComplete.
 */
#include "platform/text/EditMask.h"

#include "platform/text/Format.h"

namespace platform::text {

namespace {
// The mask, save-literals and blank fields, read from the end as Delphi reads them:
// a ";" escaped with "\" belongs to the mask.
QStringList maskFields(const QString& text)
{
    QStringList fields;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            current += text[i];
            // The backslash stays in the field with its character, because the constructor
            // interprets the escape again when it builds the places.
            current += text[++i];
        } else if (text[i] == u';') {
            fields << current;
            current.clear();
        } else {
            current += text[i];
        }
    }
    fields << current;
    // Only the last two separators count, so surplus fields are glued back onto the mask:
    // "a;b;0;_" gives "a;b", "0" and "_".
    while (fields.size() > 3) {
        const QString first = fields.takeFirst();
        fields[0] = first + u';' + fields[0];
    }
    return fields;
}
} // namespace

EditMask::EditMask(const QString& mask)
{
    const QStringList fields = maskFields(mask);
    // Anything but "0", an empty field included, keeps the literals.
    if (fields.size() > 1)
        m_saveLiterals = fields[1].trimmed() != u"0";
    if (fields.size() > 2 && !fields[2].isEmpty())
        m_blank = fields[2][0];
    const QString& m = fields[0];
    const FormatSettings& fs = formatSettings();
    // Running state: a case mark affects the places after it until the next mark, and takes no
    // place itself.
    Case letterCase = Case::Keep;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m[i];
        Place p;
        p.letterCase = letterCase;
        switch (c.unicode()) {
        case '!':
            // Holds for the whole mask, wherever the mark stands.
            m_leadingBlanks = true;
            continue;
        case '>':
            if (i + 1 < m.size() && m[i + 1] == u'<') {
                letterCase = Case::Keep;
                ++i;
            } else {
                letterCase = Case::Upper;
            }
            continue;
        case '<':
            letterCase = Case::Lower;
            continue;
        case '\\':
            // A backslash that ends the mask has nothing to escape and adds no place.
            if (i + 1 >= m.size())
                continue;
            p.literal = m[++i];
            break;
        case '0': p.kind = Kind::Digit; p.required = true; break;
        case '9': p.kind = Kind::Digit; break;
        case '#': p.kind = Kind::DigitOrSign; break;
        case 'L': p.kind = Kind::Letter; p.required = true; break;
        case 'l': p.kind = Kind::Letter; break;
        case 'A': p.kind = Kind::LetterOrDigit; p.required = true; break;
        case 'a': p.kind = Kind::LetterOrDigit; break;
        case 'C': p.kind = Kind::Any; p.required = true; break;
        case 'c': p.kind = Kind::Any; break;
        case '/': p.literal = fs.dateSeparator; break;
        case ':': p.literal = fs.timeSeparator; break;
        case '_': p.literal = u' '; break;
        default: p.literal = c; break;
        }
        m_places.push_back(p);
    }
}

QChar EditMask::applyCase(int index, QChar ch) const
{
    // value() yields a default Place for an index out of range, so such a character keeps its
    // case.
    switch (m_places.value(index).letterCase) {
    case Case::Upper: return ch.toUpper();
    case Case::Lower: return ch.toLower();
    case Case::Keep: break;
    }
    return ch;
}

bool EditMask::accepts(int index, QChar ch) const
{
    if (index < 0 || index >= m_places.size())
        return false;
    const Place& p = m_places[index];
    switch (p.kind) {
    case Kind::Literal: return ch == p.literal;
    case Kind::Digit: return ch.isDigit();
    case Kind::DigitOrSign: return ch.isDigit() || ch == u'+' || ch == u'-' || ch == u' ';
    case Kind::Letter: return ch.isLetter();
    case Kind::LetterOrDigit: return ch.isLetterOrNumber();
    case Kind::Any: return true;
    }
    return false;
}

QString EditMask::format(const QString& raw) const
{
    if (m_places.isEmpty())
        return raw;
    QString out;
    // Position in raw, which moves apart from the place index since literals may be absent from
    // raw.
    int next = 0;
    if (!m_saveLiterals && m_leadingBlanks) {
        // Right-align the value in the input places: empty places come first.
        const auto inputs = std::count_if(m_places.begin(), m_places.end(),
                                          [](const Place& p) { return p.kind != Kind::Literal; });
        // A negative start yields that many blanks first: "1234" in six input places starts at -2,
        // so "!999-999;0;_" shows "__1-234".
        next = static_cast<int>(std::min<qsizetype>(raw.size(), inputs)) - static_cast<int>(inputs);
    }
    for (int i = 0; i < m_places.size(); ++i) {
        const Place& p = m_places[i];
        if (p.kind == Kind::Literal) {
            out += p.literal;
            // A literal is skipped in raw only if it is really there, so a value stored without
            // its literals still fills the places correctly.
            if (m_saveLiterals && next < raw.size() && raw[next] == p.literal)
                ++next;
            continue;
        }
        if (next < 0 || next >= raw.size()) {
            out += m_blank;
        } else {
            const QChar c = raw[next];
            // A space in raw is an empty place, as strip writes it, and is shown as the blank
            // again.
            out += c == u' ' ? m_blank : applyCase(i, c);
        }
        ++next;
    }
    return out;
}

QString EditMask::strip(const QString& shown) const
{
    if (m_places.isEmpty())
        return shown;
    QString out;
    for (int i = 0; i < m_places.size(); ++i) {
        const Place& p = m_places[i];
        // Text shorter than the mask reads as if it were filled up with blanks.
        const QChar c = i < shown.size() ? shown[i] : m_blank;
        if (p.kind == Kind::Literal) {
            if (m_saveLiterals)
                out += p.literal;
            continue;
        }
        out += c == m_blank ? QChar(u' ') : c;
    }
    // Inner spaces stay, since they hold later characters in their places: "1_3" is kept as "1 3".
    while (!out.isEmpty() && out.back() == u' ')
        out.chop(1);
    // Drops the padding that format puts in front with this mark, so a right-aligned value returns
    // without it.
    if (m_leadingBlanks)
        while (!out.isEmpty() && out.front() == u' ')
            out.remove(0, 1);
    return out;
}

bool EditMask::isComplete(const QString& shown) const
{
    for (int i = 0; i < m_places.size(); ++i) {
        const Place& p = m_places[i];
        if (p.kind == Kind::Literal || !p.required)
            continue;
        const QChar c = i < shown.size() ? shown[i] : m_blank;
        // The blank is tested separately because some kinds would accept it as a character, Any
        // among them. Optional places and literals are not looked at, so a mask without required
        // places is complete for every text.
        if (c == m_blank || !accepts(i, c))
            return false;
    }
    return true;
}

QString FormatMaskText(const QString& mask, const QString& value)
{
    return EditMask(mask).format(value);
}

} // namespace platform::text
