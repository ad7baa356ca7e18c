/*
 * Spells whole numbers and currency amounts in Portuguese, Spanish or English. Portuguese and
 * English cut the number into groups of three digits and Spanish into groups of six; groups that
 * are zero are skipped and the rest are joined from the largest down. The public functions check
 * the range and deal with the sign, then hand a non-negative number to number(), which picks the
 * language. amountInWords rounds in decimal first and spells the whole part and the cents as two
 * separate numbers, each followed by its currency noun.
 */
#include "platform/text/Words.h"

#include "platform/text/Decimal.h"
#include "platform/text/Format.h"

#include <QStringList>
#include <cmath>

using namespace Qt::StringLiterals;

namespace platform::text {

namespace {

// ---------------------------------------------------------------- Portuguese

const char16_t* const ptUnits[] = {u"zero",   u"um",       u"dois",      u"três",     u"quatro",
                                   u"cinco",  u"seis",     u"sete",      u"oito",     u"nove",
                                   u"dez",    u"onze",     u"doze",      u"treze",    u"quatorze",
                                   u"quinze", u"dezesseis", u"dezessete", u"dezoito", u"dezenove"};
// Indexed by the tens digit; only 2 to 9 are read, because ptGroup takes remainders below 20 whole
// from ptUnits.
const char16_t* const ptTens[] = {u"", u"", u"vinte", u"trinta", u"quarenta", u"cinquenta",
                                  u"sessenta", u"setenta", u"oitenta", u"noventa"};
const char16_t* const ptHundreds[] = {u"", u"cento", u"duzentos", u"trezentos", u"quatrocentos",
                                      u"quinhentos", u"seiscentos", u"setecentos", u"oitocentos",
                                      u"novecentos"};

// Hundreds, tens and units are collected separately and joined with "e": 234 gives "duzentos e
// trinta e quatro".
QString ptGroup(int n)   // 1..999
{
    // Exactly 100 has a word of its own; 101 to 199 start with "cento" from the table.
    if (n == 100)
        return u"cem"_s;
    QStringList parts;
    if (n >= 100)
        parts << QString::fromUtf16(ptHundreds[n / 100]);
    const int r = n % 100;
    if (r >= 20) {
        parts << QString::fromUtf16(ptTens[r / 10]);
        if (r % 10)
            parts << QString::fromUtf16(ptUnits[r % 10]);
    } else if (r > 0) {
        parts << QString::fromUtf16(ptUnits[r]);
    }
    return parts.join(u" e "_s);
}

// Expects 0 <= n < 10^15: a larger number would lose its top digits in the modulo below, and a
// negative one would give groups outside the range of ptGroup.
QString ptNumber(qint64 n)
{
    if (n == 0)
        return u"zero"_s;
    struct Scale { qint64 size; const char16_t* one; const char16_t* many; };
    static const Scale scales[] = {{1'000'000'000'000LL, u"trilhão", u"trilhões"},
                                   {1'000'000'000LL, u"bilhão", u"bilhões"},
                                   {1'000'000LL, u"milhão", u"milhões"},
                                   {1'000LL, u"mil", u"mil"},
                                   {1LL, nullptr, nullptr}};
    QList<std::pair<int, QString>> groups;   // group value, its words
    for (const Scale& s : scales) {
        // For 1234567 this gives 1, 234 and 567 at the scales million, thousand and one.
        const int g = static_cast<int>(n / s.size % 1000);
        if (!g)
            continue;
        QString text;
        // One thousand is plain "mil", without "um", whereas one million keeps it: "um milhão".
        if (s.size == 1000 && g == 1)
            text = u"mil"_s;
        else if (s.one)
            text = ptGroup(g) + u' ' + QString::fromUtf16(g == 1 ? s.one : s.many);
        else
            text = ptGroup(g);
        groups.push_back({g, text});
    }
    QString out;
    for (int i = 0; i < groups.size(); ++i) {
        if (i > 0) {
            // "mil e duzentos", "mil e vinte", but "mil duzentos e trinta".
            const int g = groups[i].first;
            // The last group is the last one that is not zero, whatever its scale, so 1020000
            // reads "um milhão e vinte mil".
            const bool last = i == groups.size() - 1;
            out += last && (g < 100 || g % 100 == 0) ? u" e "_s : u" "_s;
        }
        out += groups[i].second;
    }
    return out;
}

// ---------------------------------------------------------------- Spanish

const char16_t* const esUnits[] = {u"cero",    u"uno",        u"dos",        u"tres",      u"cuatro",
                                   u"cinco",   u"seis",       u"siete",      u"ocho",      u"nueve",
                                   u"diez",    u"once",       u"doce",       u"trece",     u"catorce",
                                   u"quince",  u"dieciséis",  u"diecisiete", u"dieciocho", u"diecinueve",
                                   u"veinte",  u"veintiuno",  u"veintidós",  u"veintitrés", u"veinticuatro",
                                   u"veinticinco", u"veintiséis", u"veintisiete", u"veintiocho", u"veintinueve"};
// Read only for 3 to 9: Spanish writes 21 to 29 as single words, so esUnits holds everything below
// 30.
const char16_t* const esTens[] = {u"", u"", u"", u"treinta", u"cuarenta", u"cincuenta",
                                  u"sesenta", u"setenta", u"ochenta", u"noventa"};
const char16_t* const esHundreds[] = {u"", u"ciento", u"doscientos", u"trescientos", u"cuatrocientos",
                                      u"quinientos", u"seiscientos", u"setecientos", u"ochocientos",
                                      u"novecientos"};

// Before a noun or "mil"/"millón", "uno" shortens: "un", "veintiún", "treinta y un".
QString esGroup(int n, bool beforeNoun)
{
    // Holds before "mil" and "millones" too: 100000 is "cien mil".
    if (n == 100)
        return u"cien"_s;
    QStringList parts;
    if (n >= 100)
        parts << QString::fromUtf16(esHundreds[n / 100]);
    const int r = n % 100;
    QString tail;
    if (r >= 30) {
        tail = QString::fromUtf16(esTens[r / 10]);
        if (r % 10)
            tail += u" y "_s + QString::fromUtf16(esUnits[r % 10]);
    } else if (r > 0) {
        tail = QString::fromUtf16(esUnits[r]);
    }
    // The longer ending is tested first because "veintiuno" also ends in "uno", and merely
    // dropping the last letter would lose the accent of "veintiún". 31 takes the second branch:
    // "treinta y uno" becomes "treinta y un".
    if (beforeNoun && r % 10 == 1 && r != 11) {
        if (tail.endsWith(u"veintiuno"_s))
            tail = tail.left(tail.size() - 3) + u"ún"_s;
        else if (tail.endsWith(u"uno"_s))
            tail.chop(1);
    }
    if (!tail.isEmpty())
        parts << tail;
    return parts.join(u' ');
}

// The thousands are always followed by "mil" and so take the short form, while the rest follows
// the caller's flag: 21021 with the flag off is "veintiún mil veintiuno".
QString esBelowMillion(int n, bool beforeNoun)   // 1..999999
{
    const int thousands = n / 1000;
    const int rest = n % 1000;
    QStringList parts;
    if (thousands == 1)
        parts << u"mil"_s;
    else if (thousands > 1)
        parts << esGroup(thousands, true) + u" mil"_s;
    if (rest)
        parts << esGroup(rest, beforeNoun);
    return parts.join(u' ');
}

// Groups of six digits are needed because the scale words used here step from 10^6 to 10^12:
// 2500000000 has 2500 millions and reads "dos mil quinientos millones". Expects a non-negative
// number.
QString esNumber(qint64 n, bool beforeNoun)
{
    if (n == 0)
        return u"cero"_s;
    QStringList parts;
    const qint64 billions = n / 1'000'000'000'000LL;   // Spanish "billón" is 10^12
    const int millions = static_cast<int>(n / 1'000'000 % 1'000'000);
    const int rest = static_cast<int>(n % 1'000'000);
    if (billions)
        parts << (billions == 1 ? u"un billón"_s : esBelowMillion(static_cast<int>(billions), true) + u" billones"_s);
    if (millions)
        parts << (millions == 1 ? u"un millón"_s : esBelowMillion(millions, true) + u" millones"_s);
    if (rest)
        parts << esBelowMillion(rest, beforeNoun);
    return parts.join(u' ');
}

// ---------------------------------------------------------------- English

const char* const enUnits[] = {"zero",    "one",     "two",       "three",    "four",
                               "five",    "six",     "seven",     "eight",    "nine",
                               "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                               "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
// Indexed by the tens digit from 2 up; numbers below 20 come whole from enUnits.
const char* const enTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Tens and units are hyphenated and no "and" is put in: 342 gives "three hundred forty-two".
QString enGroup(int n)
{
    QStringList parts;
    if (n >= 100)
        parts << QString::fromLatin1(enUnits[n / 100]) + u" hundred"_s;
    const int r = n % 100;
    if (r >= 20)
        parts << QString::fromLatin1(enTens[r / 10]) + (r % 10 ? u"-"_s + QString::fromLatin1(enUnits[r % 10]) : QString());
    else if (r > 0)
        parts << QString::fromLatin1(enUnits[r]);
    return parts.join(u' ');
}

// Same split and same range as ptNumber, but the groups are joined by plain spaces and the scale
// names do not change in the plural.
QString enNumber(qint64 n)
{
    if (n == 0)
        return u"zero"_s;
    static const std::pair<qint64, const char*> scales[] = {
        {1'000'000'000'000LL, "trillion"}, {1'000'000'000LL, "billion"}, {1'000'000LL, "million"},
        {1'000LL, "thousand"}, {1LL, nullptr}};
    QStringList parts;
    for (const auto& [size, name] : scales) {
        const int g = static_cast<int>(n / size % 1000);
        if (g)
            parts << enGroup(g) + (name ? u' ' + QString::fromLatin1(name) : QString());
    }
    return parts.join(u' ');
}

// Only Spanish uses `beforeNoun`; the other two languages spell a number alike with or without a
// noun after it.
QString number(qint64 n, Language language, bool beforeNoun)
{
    switch (language) {
    case Language::Spanish: return esNumber(n, beforeNoun);
    case Language::English: return enNumber(n);
    case Language::Portuguese: break;
    }
    return ptNumber(n);
}

} // namespace

CurrencyWords defaultCurrencyWords(Language language)
{
    switch (language) {
    case Language::Spanish: return {u"real"_s, u"reales"_s, u"centavo"_s, u"centavos"_s};
    case Language::English: return {u"real"_s, u"reais"_s, u"cent"_s, u"cents"_s};
    case Language::Portuguese: break;
    }
    return {u"real"_s, u"reais"_s, u"centavo"_s, u"centavos"_s};
}

QString numberInWords(qint64 value, Language language)
{
    // The largest scale word is 10^12 with a group of up to 999, hence the limit. Testing before
    // the negation below also keeps the lowest qint64, which has no positive counterpart, from
    // being negated.
    if (value >= 1'000'000'000'000'000LL || value <= -1'000'000'000'000'000LL)
        throw ConversionError(u"Valor grande demais para ser escrito por extenso: "_s + QString::number(value));
    if (value < 0)
        return (language == Language::English ? u"minus "_s : u"menos "_s) + number(-value, language, false);
    return number(value, language, false);
}

QString amountInWords(double value, Language language)
{
    return amountInWords(value, language, defaultCurrencyWords(language));
}

QString amountInWords(double value, Language language, const CurrencyWords& words)
{
    if (!std::isfinite(value))   // a broken amount is never printed as an empty text
        throw ConversionError(u"Valor inválido para ser escrito por extenso: "_s + FloatToStr(value));
    if (std::fabs(value) >= 1e15)
        throw ConversionError(u"Valor grande demais para ser escrito por extenso: "_s + FloatToStr(value));
    // Works on the magnitude; the sign is put back at the end.
    detail::Decimal d = detail::decimalOf(std::fabs(value));
    detail::roundDecimal(d, 2, detail::RoundMode::HalfAwayFromZero);
    // Both parts come from the same rounded decimal, so a carry reaches the whole part: 1.999
    // gives 2 and 0, not 1 and 100.
    const qint64 whole = std::stoll(detail::integerDigits(d));
    const int cents = std::stoi(detail::fractionDigits(d, 2));
    const QString join = language == Language::Portuguese ? u" e "_s
                         : language == Language::Spanish  ? u" con "_s
                                                          : u" and "_s;
    QString out;
    // An amount of cents alone leaves out the whole part, but zero still has to print something:
    // "zero reais".
    if (whole > 0 || cents == 0) {
        out = number(whole, language, true);
        // "um milhão de reais": an exact million, billion... takes "de" before the currency.
        const bool exactMillions = whole >= 1'000'000 && whole % 1'000'000 == 0;
        // 1000000 qualifies; 1500000 does not and reads "um milhão e quinhentos mil reais".
        // Spanish takes "de" as well: "un millón de reales".
        if (exactMillions && language != Language::English)
            out += u" de"_s;
        out += u' ' + (whole == 1 ? words.singular : words.plural);
    }
    if (cents > 0) {
        // The joining word is needed only when a whole part was written: 0.01 is just "um
        // centavo".
        if (!out.isEmpty())
            out += join;
        out += number(cents, language, true) + u' ' + (cents == 1 ? words.centSingular : words.centPlural);
    }
    // Tests the rounded value, so -0.004 reads "zero reais" without a minus.
    if (value < 0 && !d.isZero())
        out = (language == Language::English ? u"minus "_s : u"menos "_s) + out;
    return out;
}

} // namespace platform::text
