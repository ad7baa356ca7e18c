/*
 * Formats doubles with Delphi-style masks and reads numbers back from text, both through the one
 * fixed set of separators in formatSettings. For output, FormatFloat splits and parses the mask
 * into sections, picks one by the sign, rounds the magnitude to that section's decimals and lets
 * applySection merge digits and literals. Whether the value is zero is decided after rounding,
 * which is why the sign is added last. For input, parseFloat and parseInt64 report success as a
 * bool, and the public functions turn a failure into an exception or the fallback.
 */
#include "platform/text/Format.h"

#include "platform/text/Decimal.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace platform::text {

using detail::Decimal;

const FormatSettings& formatSettings()
{
    // Built on first use and shared by all threads; initialisation of a local static is
    // thread-safe, and nothing can change the object afterwards.
    static const FormatSettings settings = [] {
        FormatSettings s;
        s.shortMonthNames = {u"jan"_s, u"fev"_s, u"mar"_s, u"abr"_s, u"mai"_s, u"jun"_s,
                             u"jul"_s, u"ago"_s, u"set"_s, u"out"_s, u"nov"_s, u"dez"_s};
        s.longMonthNames = {u"janeiro"_s, u"fevereiro"_s, u"março"_s,   u"abril"_s,
                            u"maio"_s,    u"junho"_s,     u"julho"_s,   u"agosto"_s,
                            u"setembro"_s, u"outubro"_s,  u"novembro"_s, u"dezembro"_s};
        s.shortDayNames = {u"dom"_s, u"seg"_s, u"ter"_s, u"qua"_s, u"qui"_s, u"sex"_s, u"sáb"_s};
        s.longDayNames = {u"domingo"_s,      u"segunda-feira"_s, u"terça-feira"_s, u"quarta-feira"_s,
                          u"quinta-feira"_s, u"sexta-feira"_s,   u"sábado"_s};
        return s;
    }();
    return settings;
}

// ---------------------------------------------------------------- FormatFloat

namespace {

// One parsed mask section: its items in mask order, plus the digit limits that must be known
// before the first item is written. It holds no value, so it can be cached and reused.
struct Section {
    enum class Kind { Digit, Zero, Point, Literal };
    struct Item {
        Kind kind;
        QString text;   // literals
    };
    QList<Item> items;
    bool thousands = false;
    int integerPlaceholders = 0;
    // Counted from the first '0' to the point: "#,##0" needs 1 digit and "0##" needs 3, because a
    // '#' after a '0' pads as well.
    int minIntegerDigits = 0;
    int maxDecimals = 0;
    // Position of the last '0' after the point: "0.0##" needs 1 decimal and "0.#0" needs 2.
    int minDecimals = 0;
    bool hasPoint = false;

    // A quoted empty text is still an item, so a section of '' is not empty and can be used to
    // show nothing for zero.
    bool empty() const { return items.isEmpty(); }
};

// Cuts the mask at semicolons outside quotes and leaves the quotes in place for parseSection. The
// result has one to three sections; text after a third semicolon is dropped.
QStringList splitSections(const QString& format)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out << current;
            current.clear();
            if (out.size() == 3)
                break;
            continue;
        }
        current += c;
    }
    // Adds the section that ran to the end of the mask. After a third semicolon the list is
    // already full and current is empty.
    if (out.size() < 3)
        out << current;
    return out;
}

Section parseSection(const QString& text)
{
    Section s;
    int firstZeroInt = -1;   // placeholder index of the first '0' of the integer part
    int decimalIndex = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const int end = text.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the section as its literal.
            const QString literal = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            s.items.push_back({Section::Kind::Literal, literal});
            i = end < 0 ? text.size() : end;
        } else if (c == u'0' || c == u'#') {
            const auto kind = c == u'0' ? Section::Kind::Zero : Section::Kind::Digit;
            s.items.push_back({kind, {}});
            if (!s.hasPoint) {
                if (c == u'0' && firstZeroInt < 0)
                    firstZeroInt = s.integerPlaceholders;
                ++s.integerPlaceholders;
            } else {
                ++decimalIndex;
                s.maxDecimals = decimalIndex;
                if (c == u'0')
                    s.minDecimals = decimalIndex;
            }
        } else if (c == u'.') {
            // Only the first point counts; later ones vanish and are not shown as literals.
            if (!s.hasPoint) {
                s.hasPoint = true;
                s.items.push_back({Section::Kind::Point, {}});
            }
        } else if (c == u',') {
            if (!s.hasPoint)
                s.thousands = true;
        } else {
            s.items.push_back({Section::Kind::Literal, QString(c)});
        }
    }
    // In "#,##0" the first '0' is placeholder 3 of 4, which gives 4 - 3 = 1.
    s.minIntegerDigits = firstZeroInt < 0 ? 0 : s.integerPlaceholders - firstZeroInt;
    return s;
}

// The section applied to |value| already rounded to its decimals.
QString applySection(const Section& s, const Decimal& d)
{
    const FormatSettings& fs = formatSettings();
    // Below 1 there are no integer digits at all, so "#.00" shows 0.5 as ",50"; it takes a '0' in
    // the mask to bring the leading zero back.
    std::string intDigits = d.exponent > 0 ? detail::integerDigits(d) : std::string();
    if (static_cast<int>(intDigits.size()) < s.minIntegerDigits)
        intDigits.insert(0, s.minIntegerDigits - intDigits.size(), '0');
    std::string frac = detail::fractionDigits(d, s.maxDecimals);
    // Only zeros beyond the last '0' of the mask may go: with "0.0##", 1.5 has the fraction 500
    // and keeps 5, while 2 keeps a single 0.
    while (static_cast<int>(frac.size()) > s.minDecimals && frac.back() == '0')
        frac.pop_back();

    const int n = static_cast<int>(intDigits.size());
    QString out;
    // Every item, every digit and a separator each three digits: no growth while appending.
    out.reserve(static_cast<qsizetype>(s.items.size()) + n + n / 3 + static_cast<qsizetype>(frac.size()) + 8);
    // The separator follows a digit whose distance from the units is a multiple of three, so the
    // grouping depends on the value and not on where the comma stands in the mask.
    auto emitIntegerDigit = [&](int pos) {   // pos: 0 is the units digit
        out += QChar::fromLatin1(intDigits[n - 1 - pos]);
        if (s.thousands && pos > 0 && pos % 3 == 0)
            out += fs.thousandSeparator;
    };
    int placeholder = 0;
    int decimalPlace = 0;
    bool inFraction = false;
    for (const auto& item : s.items) {
        switch (item.kind) {
        case Section::Kind::Literal:
            out += item.text;
            break;
        case Section::Kind::Point:
            inFraction = true;
            // With every optional decimal gone the separator goes too: "0.##" shows 2 as "2".
            if (!frac.empty())
                out += fs.decimalSeparator;
            break;
        case Section::Kind::Zero:
        case Section::Kind::Digit:
            if (!inFraction) {
                const int pos = s.integerPlaceholders - 1 - placeholder;
                // Digits that outnumber the placeholders all come out at the first one. With
                // "#,##0", 1234567 writes 1.23 here, and the four placeholders then add 4.567.
                if (placeholder == 0)
                    for (int extra = n - 1; extra > pos; --extra)
                        emitIntegerDigit(extra);
                // A place beyond the number's digits writes nothing. Zero and Digit can share this
                // code because the padding for '0' is already in intDigits.
                if (pos < n)
                    emitIntegerDigit(pos);
                ++placeholder;
            } else {
                if (decimalPlace < static_cast<int>(frac.size()))
                    out += QChar::fromLatin1(frac[decimalPlace]);
                ++decimalPlace;
            }
            break;
        }
    }
    if (s.integerPlaceholders == 0 && n > 0) {
        // No integer placeholder at all ("'R$'" or ".00"): the integer digits lead.
        QString lead;
        for (int pos = n - 1; pos >= 0; --pos)
            lead += QChar::fromLatin1(intDigits[n - 1 - pos]);
        // The digits go before the decimal separator, or at the end if none was written: ".00"
        // turns 12.5 into "12,50", and "'R$'" turns 5 into "R$5".
        const int at = s.hasPoint ? out.indexOf(fs.decimalSeparator) : -1;
        out.insert(at < 0 ? out.size() : at, lead);
    }
    return out;
}

// Drops the sign, which FormatFloat handles, and rounds to the decimals of this section; sections
// of one mask may differ in them.
Decimal rounded(double value, const Section& s)
{
    Decimal d = detail::decimalOf(std::fabs(value));
    detail::roundDecimal(d, s.maxDecimals, detail::RoundMode::HalfAwayFromZero);
    return d;
}

} // namespace

QString FormatFloat(const QString& format, double value)
{
    // NaN and infinity must leave before the digits are taken, since decimalOf would turn them
    // into zero.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // A mask is parsed once per thread: print layouts format thousands of values with a
    // handful of masks.
    thread_local QHash<QString, QList<Section>> parsedMasks;
    auto found = parsedMasks.constFind(format);
    if (found == parsedMasks.constEnd()) {
        QList<Section> parsed;
        for (const QString& t : splitSections(format))
            parsed << parseSection(t);
        // Bounds the memory when masks are built on the fly. It has to run before the insert,
        // because clearing afterwards would invalidate found.
        if (parsedMasks.size() >= 256)
            parsedMasks.clear();
        found = parsedMasks.insert(format, parsed);
    }
    const QList<Section>& sections = *found;
    // An empty first section settles it for all values, even if the mask has a negative or zero
    // section.
    if (sections.isEmpty() || sections[0].empty())
        return FloatToStr(value);

    const bool negative = value < 0;
    // An own negative section carries its own sign marks: "0.00;(0.00)" shows -5 as "(5,00)"
    // without a minus.
    const bool ownNegative = negative && sections.size() > 1 && !sections[1].empty();
    const Section& chosen = ownNegative ? sections[1] : sections[0];
    Decimal d = rounded(value, chosen);
    // Tested on the rounded digits: -0.001 with "0.00" ends up here and shows "0,00". Without a
    // zero section the first one is used, even if the negative section did the rounding.
    if (d.isZero()) {
        if (sections.size() > 2 && !sections[2].empty())
            return applySection(sections[2], rounded(0.0, sections[2]));
        return applySection(sections[0], rounded(0.0, sections[0]));
    }
    const QString text = applySection(chosen, d);
    // The minus stands before the leading literals too: "'R$ '0.00" shows -5 as "-R$ 5,00".
    return negative && !ownNegative ? QStringLiteral("-") + text : text;
}

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Decimal d = detail::decimalOf(value);
    if (d.isZero())
        return QStringLiteral("0");
    const QChar comma = formatSettings().decimalSeparator;
    QString out = d.negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.digits.data(), static_cast<qsizetype>(d.digits.size()));
    // The exponent counts integer digits, so 16 of them switch to scientific form. At the small
    // end 0.00001 has exponent -4 and stays fixed, while 0.000001 has -5 and becomes "1E-6".
    if (d.exponent > 15 || d.exponent < -4) {
        out += digits.left(1);
        if (digits.size() > 1)
            out += comma + digits.mid(1);
        // Scientific form puts one digit before the comma, Decimal none, hence the minus one.
        out += u'E' + QString::number(d.exponent - 1);
        return out;
    }
    if (d.exponent <= 0) {
        out += u'0';
        out += comma;
        // 0.05 has exponent -1, so one zero goes between the comma and the 5.
        out += QString(-d.exponent, u'0') + digits;
        return out;
    }
    // Fills up the zeros that Decimal does not store: 1200 has the digits 12 and exponent 4.
    out += digits.left(d.exponent).leftJustified(d.exponent, u'0');
    if (digits.size() > d.exponent)
        out += comma + digits.mid(d.exponent);
    return out;
}

// ---------------------------------------------------------------- text to number

namespace {

// Copies the text into the plain form from_chars reads, checking it on the way: "1,5E3" becomes
// "1.5e3". The whole trimmed text has to be consumed. When it returns false, result must not be
// used.
bool parseFloat(const QString& text, double& result)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::string s;
    s.reserve(t.size());
    int i = 0;
    // A plus is dropped because from_chars does not accept one in front; a minus is passed on.
    if (t[i] == u'+' || t[i] == u'-') {
        if (t[i] == u'-')
            s.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    bool comma = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts digits of other scripts, which a cast to char would garble, hence
        // the ASCII limit.
        if (c.isDigit() && c.unicode() < 128) {
            s.push_back(static_cast<char>(c.unicode()));
            ++mantissaDigits;
        } else if (c == formatSettings().decimalSeparator && !comma) {
            comma = true;
            s.push_back('.');
        } else {
            // A second comma or a thousands dot stops here and is then refused, because text is
            // left over.
            break;
        }
    }
    // Digits are needed on at least one side of the comma: ",5" and "5," pass, a lone "," does
    // not.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        s.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            s.push_back(static_cast<char>(t[i++].unicode()));
        int expDigits = 0;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++expDigits)
            s.push_back(static_cast<char>(t[i].unicode()));
        if (expDigits == 0)
            return false;
    }
    if (i != t.size())
        return false;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), result);
    // Numbers too large for a double, such as "1E999", fail here instead of turning into infinity.
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && std::isfinite(result);
}

// Takes an optional sign, then hex after "$" or "0x", or decimal digits: "$FF" gives 255 and
// "-$10" gives -16. ok stays false if no form matches, as with a sign alone.
bool parseInt64(const QString& text, qint64& result)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    int i = 0;
    bool negative = false;
    if (t[i] == u'+' || t[i] == u'-') {
        negative = t[i] == u'-';
        ++i;
    }
    QStringView rest = QStringView(t).mid(i);
    if (rest.startsWith(u'$'))
        result = rest.mid(1).toLongLong(&ok, 16);
    else if (rest.startsWith(u"0x", Qt::CaseInsensitive))
        result = rest.mid(2).toLongLong(&ok, 16);
    else if (!rest.isEmpty() && rest[0].isDigit())
        result = rest.toLongLong(&ok, 10);
    if (ok && negative)
        result = -result;
    return ok;
}

QString quoted(const QString& text) { return u'\'' + text + u'\''; }

} // namespace

double StrToFloat(const QString& text)
{
    double v = 0;
    if (!parseFloat(text, v))
        throw ConversionError(quoted(text) + u" não é um valor de ponto flutuante válido"_s);
    return v;
}

double StrToFloatDef(const QString& text, double fallback)
{
    double v = 0;
    return parseFloat(text, v) ? v : fallback;
}

qint64 StrToInt64(const QString& text)
{
    qint64 v = 0;
    if (!parseInt64(text, v))
        throw ConversionError(quoted(text) + u" não é um valor inteiro válido"_s);
    return v;
}

qint64 StrToInt64Def(const QString& text, qint64 fallback)
{
    qint64 v = 0;
    return parseInt64(text, v) ? v : fallback;
}

int StrToInt(const QString& text)
{
    qint64 v = 0;
    // Parsed in 64 bits first, so 2147483648 is refused here and does not wrap round to a negative
    // int.
    if (!parseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ConversionError(quoted(text) + u" não é um valor inteiro válido"_s);
    return static_cast<int>(v);
}

int StrToIntDef(const QString& text, int fallback)
{
    qint64 v = 0;
    // A number outside the int range gets the fallback just like text that is no number.
    if (!parseInt64(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(v);
}

double XmlAmountToFloat(const QString& xmlText)
{
    QString t = xmlText;
    // "1234.56" becomes "1234,56". Text with both marks, such as "1,234.56", ends up with two
    // commas and is refused. An error message quotes the converted text, not the XML one.
    return StrToFloat(t.replace(u'.', formatSettings().decimalSeparator));
}

double XmlAmountToFloatDef(const QString& xmlText, double fallback)
{
    QString t = xmlText;
    return StrToFloatDef(t.replace(u'.', formatSettings().decimalSeparator), fallback);
}

} // namespace platform::text
