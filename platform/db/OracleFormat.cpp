/*
 * Rounds, prints and reads numbers and dates under Oracle-style masks, with Portuguese month and
 * day names and ORA- error texts. Numbers are first cut to their 15-digit decimal value by
 * roundDecimal, so binary noise in a double does not decide a rounding; formatOracleNumber then
 * lays the digits into a parsed NumberMask. Dates share one tokenizer, dateMaskTokens, whose
 * elements are walked by isDateMask, formatOracleDate and parseOracleDate. Number separators come
 * from the SessionState the caller passes. Formatting a date throws Error on an unknown mask,
 * whereas parsing turns the same failure into an error string and a null date.
 */
#include "platform/db/OracleFormat.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform::db {

namespace {

// x as 15 significant decimal digits and the exponent of the first one.
struct Decimal {
    bool negative = false;
    QByteArray digits;   // 15 digits
    // 123.45 is held as digits "123450000000000" with exp 2, that is 0.12345 * 10^3.
    int exp = 0;         // value = 0.d1d2... * 10^(exp + 1)
};

// Expects a finite, non-zero x: the text of an infinity or NaN has no digits to collect, so both
// callers return early for those.
Decimal decimalOf(double x)
{
    // to_chars with a precision writes what printf's "%.14e" writes, without its locale
    // and stream machinery.
    char buf[64];
    // One digit before the point and 14 after make the 15 significant digits a double can carry
    // for any decimal; 1.005, stored slightly off, comes out as 1.00500000000000e+00. The
    // terminator must be added by hand, since to_chars writes none and both the loop and atoi
    // below run until it.
    const auto written = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    *written.ptr = '\0';
    Decimal d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    char digits[32];
    int n = 0;
    // Keeps the digits and steps over the point, stopping at the exponent mark.
    while (*p && *p != 'e') {
        if (*p >= '0' && *p <= '9' && n < int(sizeof digits)) digits[n++] = *p;
        ++p;
    }
    d.digits = QByteArray(digits, n);
    // atoi takes the sign and leading zeros of the exponent, so "e-03" gives -3.
    if (*p == 'e') d.exp = std::atoi(p + 1);
    return d;
}

// The inverse of decimalOf: digits "123450000000000" with exp 2 become the text
// 0.123450000000000e3, which reads back as 123.45.
double fromDecimal(const Decimal& d)
{
    char buf[96];
    int n = 0;
    for (const char c : std::string_view(d.negative ? "-0." : "0.")) buf[n++] = c;
    // The limit of 80 leaves room in the buffer for the exponent mark, the exponent and the
    // terminator.
    for (const char c : d.digits)
        if (n < 80) buf[n++] = c;
    buf[n++] = 'e';
    *std::to_chars(buf + n, buf + sizeof buf - 1, d.exp + 1).ptr = '\0';
    return std::strtod(buf, nullptr);
}

// A whole number of at most 15 digits is its own decimal value, and no rounding to zero or
// more decimals moves it.
bool wholeOfFifteenDigits(double x)
{
    // The bound is strict because 1e15 itself has 16 digits. Infinities fail the second test and
    // NaN fails the first.
    return x == std::trunc(x) && std::fabs(x) < 1e15;
}

// Powers of ten a double holds exactly.
constexpr double kExactTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The rounding of x's 15-digit decimal value to `digits` decimals (0 to 15) taken straight from
// x * 10^digits, when that product is small and clear of a half: x and its decimal value differ
// by less than a part in 10^14, far less than the margin kept, so both land on the same whole n,
// and n / 10^digits (two exact doubles) is the double nearest to the kept decimal, as strtod of
// its digits gives. False when it is not that clear; the digits then decide.
bool roundDecimalDirect(double x, int digits, bool away, double* out)
{
    // Keeps the index inside kExactTens; a negative digits, which rounds to tens or hundreds, has
    // to take the digit path in roundDecimal.
    if (digits < 0 || digits > 15) return false;
    const double scale = kExactTens[digits];
    const double s = std::fabs(x) * scale;
    // Written as a negation so that a NaN product is refused too. Below 1e11 the margin computed
    // next stays under 0.1, so it cannot swallow the whole range of fractions.
    if (!(s < 1e11)) return false;
    const double whole = std::floor(s);
    const double fraction = s - whole;
    // The margin grows with s because the error of the product does; the floor of 1.0 keeps it
    // from vanishing for small s.
    const double margin = std::max(s, 1.0) * 1e-12;
    double n = whole;
    if (away) {
        // Only a fraction near one half is doubtful when rounding. 1.005 to 2 decimals gives s
        // just under 100.5, which would round down to 1.00, so the digits have to decide and give
        // 1.01.
        if (std::fabs(fraction - 0.5) <= margin) return false;
        if (fraction > 0.5) n = whole + 1;
    } else if (fraction < margin || fraction > 1 - margin) {
        // When truncating, the doubtful place is next to a whole number: 0.29 * 100 comes out just
        // below 29, and floor would give 0.28. An exact whole product is also sent to the digits.
        return false;
    }
    *out = n == 0 ? 0.0 : std::copysign(n / scale, x);
    return true;
}

// Rounds half away from zero when away is set, otherwise cuts toward zero. The shortcuts come
// first; what they refuse is done on the decimal digits: 1.005 to 2 decimals has digits 1005...,
// keeps 3 of them, sees the 5 that follows, and turns "100" into "101", giving 1.01.
double roundDecimal(double x, int digits, bool away)
{
    if (!std::isfinite(x) || x == 0) return x;
    // The shortcut holds only for digits of zero or more: 1250 at digits -2 must still become
    // 1300.
    if (digits >= 0 && wholeOfFifteenDigits(x)) return x;
    if (double direct; roundDecimalDirect(x, digits, away, &direct)) return direct;
    Decimal d = decimalOf(x);
    // exp + 1 digits stand before the point, so 1250 at digits -2 keeps 3 + 1 - 2 = 2 digits,
    // "12". The result can be zero or negative for small values.
    const int keep = d.exp + 1 + digits;   // digits kept of the 15
    // Nothing lies beyond the kept digits, so x stays as it is; this also keeps the index
    // digits[keep] in range below.
    if (keep >= int(d.digits.size())) return x;
    // The first digit lies at least two places below the last kept one, so it cannot round up: 4
    // at digits -2 has keep -1 and gives 0. With keep equal to 0 the first digit still decides,
    // hence the strict comparison.
    if (keep < 0) return 0.0;
    const bool up = away && d.digits[keep] >= '5';
    QByteArray kept = d.digits.left(keep);
    if (up) {
        // Adds one to the last kept digit and carries leftward through the nines.
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                kept[i] = char(kept[i] + 1);
                break;
            }
        }
        // The carry ran off the front: 9.995 to 2 decimals turns "999" into "000", then "1000"
        // with exp 1, which is 10. It also covers keep 0, where 0.05 to 1 decimal becomes "1" with
        // exp -1, which is 0.1.
        if (i < 0) {
            kept.prepend('1');
            ++d.exp;
        }
    }
    // Empty only when keep was 0 and the first digit did not round up, as with 40 at digits -2.
    if (kept.isEmpty()) return 0.0;
    d.digits = kept.leftJustified(15, '0');
    return fromDecimal(d);
}

// Indexed by month - 1. parseOracleDate compares the first three letters of its text with these
// entries, so each must stay three uppercase letters.
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Some names hold non-ASCII letters, so they have to be read as UTF-8 and not as Latin-1.
const char* const kMonthsLong[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO",
                                   "JULHO", "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
// Monday comes first to match QDate::dayOfWeek(), which counts from 1 for Monday.
const char* const kDaysShort[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};
const char* const kDaysLong[] = {"SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA",
                                 "SEXTA-FEIRA", "SÁBADO", "DOMINGO"};

// The case of a name follows the mask: "MON" -> JAN, "Mon" -> Jan, "mon" -> jan.
QString caseLike(const QString& name, const QString& maskToken)
{
    // The size test guards the look at the second character. maskToken must not be empty, since
    // its first character is read without a check.
    if (maskToken.size() >= 2 && maskToken[0].isUpper() && maskToken[1].isUpper()) return name.toUpper();
    if (maskToken[0].isUpper()) return name.left(1).toUpper() + name.mid(1).toLower();
    return name.toLower();
}

} // namespace

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3 at 0 digits.
double roundHalfAway(double x, int digits) { return roundDecimal(x, digits, true); }

// Drops the noise arithmetic leaves beyond 15 digits: 0.1 + 0.2, held as 0.30000000000000004,
// comes back as 0.3. Zero, non-finite values and whole numbers below 1e15 pass through.
double decimalValue(double x)
{
    if (!std::isfinite(x) || x == 0 || wholeOfFifteenDigits(x)) return x;
    // The double nearest to a decimal of a few places and at most 15 digits (10.013) is what
    // that decimal reads back as: its own decimal value.
    const double a = std::fabs(x);
    // Below 1e11 the value scaled by at most 10^4 stays under 1e15, within the 15 digits the
    // shortcut speaks of.
    if (a < 1e11)
        for (int places = 1; places <= 4; ++places) {
            // For 10.013 the third pass finds n = 10013, and 10013 / 1000 gives the same double,
            // so no text conversion is needed.
            const double n = std::round(a * kExactTens[places]);
            if (n / kExactTens[places] == a) return x;
        }
    return fromDecimal(decimalOf(x));
}
// Cuts toward zero on the decimal digits: 0.29 to 2 decimals stays 0.29, and -1.29 to 1 decimal
// gives -1.2.
double truncDigits(double x, int digits) { return roundDecimal(x, digits, false); }

QVariant numberVariant(double v)
{
    // 9.0e15 lies just below 2^53, so each whole double under it is exact and converts to
    // qlonglong without loss. Fractions, larger values, infinities and NaN stay doubles.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return QVariant(qlonglong(v));
    return QVariant(v);
}

// Text of a number without a mask: no exponent, no zero before the point, and the caller's decimal
// character.
QString oracleNumberText(double v, QChar decimal)
{
    // Going through an integer avoids an exponent and prints negative zero as 0.
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as .3.
    QString s = QString::number(v, 'g', 15);
    if (s.contains(u'e')) {
        // Writes an exponent form out in full: 0.00001 first reads "1e-05", then
        // "0.000010000000000", and ends as ".00001" once the zeros are cut.
        s = QString::number(v, 'f', 15);
        while (s.contains(u'.') && s.endsWith(u'0')) s.chop(1);
        // The point goes only after the loop has ended, because the loop needs it to tell fraction
        // zeros from those of the whole part; 1e16 keeps all its zeros this way.
        if (s.endsWith(u'.')) s.chop(1);
    }
    if (s.startsWith(QLatin1String("0."))) s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0."))) s.remove(1, 1);
    // Done last, since the steps above look for '.'.
    s.replace(u'.', decimal);
    return s;
}

// Strips the marks that surround the digits and splits the rest at the decimal point.
// "FM999G990D00" gives fm, intMask "999G990", fracMask "00", 6 integer digits, 2 fraction digits
// and firstZero 6.
NumberMask parseNumberMask(const QString& maskIn)
{
    NumberMask nm;
    QString mask = maskIn.toUpper();
    // FM has to go before S is looked for, because both are tested at the start of the mask, as in
    // "FMS990".
    if (mask.startsWith(QLatin1String("FM"))) {
        nm.fm = true;
        mask = mask.mid(2);
    }
    if (mask.startsWith(u'S')) {
        nm.signLeading = true;
        mask = mask.mid(1);
    }
    if (mask.endsWith(QLatin1String("MI"))) {
        nm.signTrailing = true;
        mask.chop(2);
    }
    // Accepted anywhere in the mask and removed, so it takes no digit place; formatOracleNumber
    // puts the sign next to the number.
    if (mask.contains(u'$')) {
        nm.dollar = true;
        mask.remove(u'$');
    }
    // L: the local currency symbol, which the session's Brazilian settings fix as "R$".
    if (mask.contains(u'L')) {
        nm.localCurrency = true;
        mask.remove(u'L');
    }
    // The first D or '.' splits the mask; a later one stays in fracMask and is copied as text.
    for (int i = 0; i < mask.size(); ++i)
        if (mask[i] == u'D' || mask[i] == u'.') {
            nm.point = i;
            break;
        }
    nm.intMask = nm.point < 0 ? mask : mask.left(nm.point);
    nm.fracMask = nm.point < 0 ? QString() : mask.mid(nm.point + 1);
    // Remembers which of the two was written: D prints the session's decimal separator, '.' prints
    // a plain point.
    nm.pointChar = nm.point < 0 ? QChar() : mask[nm.point];
    // Measured after the marks are gone, since the overflow text adds their widths back itself.
    nm.size = int(mask.size());
    for (QChar c : nm.fracMask)
        if (c == u'9' || c == u'0') ++nm.fracDigits;
    for (QChar c : nm.intMask)
        if (c == u'9' || c == u'0') ++nm.intDigits;
    // -1 when there is no 0. Digit places from here to the right print 0 where the number has no
    // digit; those to the left stay blank.
    nm.firstZero = int(nm.intMask.indexOf(u'0'));
    return nm;
}

// Parses the mask on each call; to format many values with one mask, parse it once and use the
// other overload.
QString formatOracleNumber(double v, const QString& maskIn, const SessionState& s)
{
    return formatOracleNumber(v, parseNumberMask(maskIn), s);
}

// Rounds, checks that the whole part fits, fills it from the right, then adds fraction, currency
// and sign in that order. With '.' as group and ',' as decimal separator, 1234.5 under
// "999G990D00" becomes two blanks and "1.234,50", with one more blank in front for the sign.
QString formatOracleNumber(double v, const NumberMask& nm, const SessionState& s)
{
    const bool fm = nm.fm, signLeading = nm.signLeading, signTrailing = nm.signTrailing, dollar = nm.dollar,
               localCurrency = nm.localCurrency;
    const int point = nm.point, fracDigits = nm.fracDigits, intDigits = nm.intDigits;
    const QString& intMask = nm.intMask;
    const QString& fracMask = nm.fracMask;

    // Rounding comes before the width check because it can add a digit: 999.6 under "999" becomes
    // 1000 and prints "####".
    const double r = roundHalfAway(v, fracDigits);
    // Taken from the rounded value, so -0.004 with two decimals shows no minus.
    const bool negative = r < 0;
    // For a finite value this writes exactly fracDigits digits after the point, one for each 9 or
    // 0 that reads fp below. The views ip and fp point into this string, so it must outlive them.
    const QString digits = QString::number(std::fabs(r), 'f', fracDigits);
    const qsizetype dot = fracDigits ? digits.indexOf(u'.') : -1;
    QStringView ip = dot < 0 ? QStringView(digits) : QStringView(digits).left(dot);
    const QStringView fp = dot < 0 ? QStringView() : QStringView(digits).mid(dot + 1);
    // A zero whole part counts as no digits, leaving it to a 0 in the mask to show it: 0.5 gives
    // "0,5" under "990D0" but ",5" under "999D0", apart from padding.
    if (ip == u"0") ip = QStringView();
    // A number too wide for its mask becomes '#' over the full width: the mask, one place for the
    // sign, and the currency symbol.
    if (ip.size() > intDigits) return QString(nm.size + 1 + (dollar ? 1 : 0) + (localCurrency ? 2 : 0), u'#');

    // Integer part, right to left into the end of the text (one character per mask place).
    const int firstZero = nm.firstZero;
    const int n = int(intMask.size());
    QString out;
    out.reserve(n + fracMask.size() + 4);
    out.resize(n, u' ');
    QChar* o = out.data();
    // Index of the next digit to place, moving left; -1 once the number has run out.
    int di = int(ip.size()) - 1;
    bool anyDigit = false;
    for (int i = n - 1; i >= 0; --i) {
        const QChar m = intMask[i];
        if (m == u'9' || m == u'0') {
            if (di >= 0) {
                o[i] = ip[di--];
                anyDigit = true;
            } else if (firstZero >= 0 && i >= firstZero) {
                o[i] = u'0';
                anyDigit = true;
            }
        } else if (m == u'G' || m == u',') {
            // A group separator needs a digit to its left, from the number or from a 0 in the
            // mask. 5 under "0G000" keeps it, as "0.005"; 12 under "999G990" leaves a blank there.
            const bool moreLeft = di >= 0 || (firstZero >= 0 && i > firstZero);
            if (moreLeft) o[i] = m == u'G' ? s.groupSeparator : u',';
        } else {
            o[i] = m;
        }
    }
    // Zero with no digit shown: Oracle prints one 0 in the last position.
    if (!anyDigit && fracDigits == 0 && !out.isEmpty()) out[out.size() - 1] = u'0';
    if (point >= 0) {
        out += nm.pointChar == u'D' ? s.decimalSeparator : u'.';
        int fi = 0;
        for (QChar m : fracMask) {
            if (m == u'9' || m == u'0') out += fp[fi++];
            else out += m;
        }
        if (fm) {
            // FM drops the trailing zeros that stand in '9' positions.
            int i = int(fracMask.size()) - 1;
            // 1.5 under "FM990D99" loses its last zero and gives "1,5". The decimal mark stays
            // even when no digit follows it, so 2 gives "2,".
            while (i >= 0 && fracMask[i] == u'9' && out.endsWith(u'0')) {
                out.chop(1);
                --i;
            }
        }
    }
    // The symbol goes after the padding and before the sign is placed, so the sign ends up in
    // front: -5 under "$99" reads "-$5".
    if (dollar || localCurrency) {
        int k = 0;
        while (k < out.size() && out[k] == u' ') ++k;
        out.insert(k, dollar ? QStringLiteral("$") : QStringLiteral("R$"));
    }
    if (signLeading) {
        int k = 0;
        while (k < out.size() && out[k] == u' ') ++k;
        out.insert(k, negative ? u'-' : u'+');
    } else if (signTrailing) {
        // A non-negative number gets a blank here, so the width does not depend on the sign.
        out += negative ? u'-' : u' ';
    } else {
        int k = 0;
        while (k < out.size() && out[k] == u' ') ++k;
        if (negative) out.insert(k, u'-');
        else if (!fm) out.prepend(u' ');   // FM trims the sign's place away
    }
    if (fm) out = out.trimmed();
    return out;
}

// The mask only selects the separators and the marks to strip; it does not check the number of
// digits. ok must point to a bool, as it is written on every path, and the result is 0 on failure.
double parseOracleNumber(const QString& textIn, const SessionState& s, bool* ok, const QString& mask)
{
    QString t = textIn.trimmed();
    QChar decimal = s.decimalSeparator;
    QChar group = s.groupSeparator;
    if (!mask.isEmpty()) {
        const QString m = mask.toUpper();
        // With neither D nor G the mask uses literal marks, as in "999,999.99", so the session's
        // separators do not apply.
        if (!m.contains(u'D') && !m.contains(u'G')) {
            decimal = u'.';
            group = u',';
        }
        // Group marks have to go before the decimal one is turned into '.': with '.' as group,
        // "1.234,56" becomes "1234,56" and then 1234.56.
        t.remove(group);
        t.remove(u'$');
        // Moves a trailing minus to the front: "5-" is read as -5.
        if (t.endsWith(u'-')) t = u'-' + t.chopped(1);
    }
    // With ',' as decimal separator, "10,5" is 10.5 and a single point, as in "10.5", is also
    // taken as decimal, but "1.234.567" without a mask is refused as ambiguous.
    if (t.contains(decimal)) t.replace(decimal, u'.');
    else if (decimal != u'.' && t.count(u'.') > 1) {
        *ok = false;
        return 0;
    }
    if (t.startsWith(u'+')) t.remove(0, 1);
    // Empty text fails. The character check also keeps out words such as "inf" and the comma,
    // which the C locale would otherwise accept as a number and as a group mark.
    bool good = !t.isEmpty();
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'e' || c == u'E' || c == u'+')) good = false;
    double v = good ? QLocale::c().toDouble(t, &good) : 0.0;
    *ok = good;
    return good ? v : 0.0;
}

namespace {

// One element of a date mask, as TO_CHAR and TO_DATE read it.
enum class DateElement {
    Text,          // quoted text or punctuation, copied
    FillMode,      // FM
    Exact,         // FX
    YearSigned, Year4, Year3, Year2, Year1, YearComma, IsoYear4, IsoYear3, IsoYear2, IsoYear1, RoundYear4,
    RoundYear2, Century, Quarter, Month, MonthName, MonthShort, RomanMonth, WeekOfYear, IsoWeek, WeekOfMonth,
    DayOfYear, DayOfMonth, DayOfWeek, DayName, DayShort, Julian, Hour24, Hour12, Minute, Second,
    SecondsOfDay, Fraction, Meridian, MeridianDots, Era, EraDots, Radix, ShortDate, LongDate, ShortTime,
};

// One piece of a date mask. Tokens are kept in mask order, as FM affects only the elements after
// it.
struct MaskToken {
    DateElement element = DateElement::Text;
    QString written;   // as written in the mask (its case picks the case of names)
    int digits = 0;    // Fraction: FF1..FF9
    bool ordinal = false;   // followed by TH
};

const QString kDateMaskError = QStringLiteral("ORA-01821: formato de data não reconhecido: '%1'");

// Splits a date mask into its elements; letters that form none raise ORA-01821.
std::vector<MaskToken> dateMaskTokens(const QString& mask)
{
    // The table is searched from the top and the first match wins, so DDD must stay before DD, and
    // DD before D.
    struct Name {
        const char* text;
        DateElement element;
    };
    // Longest first where one name starts another.
    static const Name names[] = {
        {"SYYYY", DateElement::YearSigned}, {"Y,YYY", DateElement::YearComma}, {"YYYY", DateElement::Year4},
        {"IYYY", DateElement::IsoYear4}, {"RRRR", DateElement::RoundYear4}, {"SSSSS", DateElement::SecondsOfDay},
        {"MONTH", DateElement::MonthName}, {"A.M.", DateElement::MeridianDots}, {"P.M.", DateElement::MeridianDots},
        {"A.D.", DateElement::EraDots}, {"B.C.", DateElement::EraDots}, {"HH24", DateElement::Hour24},
        {"HH12", DateElement::Hour12}, {"YYY", DateElement::Year3}, {"IYY", DateElement::IsoYear3},
        {"MON", DateElement::MonthShort}, {"DDD", DateElement::DayOfYear}, {"DAY", DateElement::DayName},
        {"SCC", DateElement::Century}, {"YY", DateElement::Year2}, {"IY", DateElement::IsoYear2},
        {"RR", DateElement::RoundYear2}, {"CC", DateElement::Century}, {"MM", DateElement::Month},
        {"RM", DateElement::RomanMonth}, {"WW", DateElement::WeekOfYear}, {"IW", DateElement::IsoWeek},
        {"DD", DateElement::DayOfMonth}, {"DY", DateElement::DayShort}, {"HH", DateElement::Hour12},
        {"MI", DateElement::Minute}, {"SS", DateElement::Second}, {"AM", DateElement::Meridian},
        {"PM", DateElement::Meridian}, {"AD", DateElement::Era}, {"BC", DateElement::Era},
        {"FM", DateElement::FillMode}, {"FX", DateElement::Exact}, {"DS", DateElement::ShortDate},
        {"DL", DateElement::LongDate}, {"TS", DateElement::ShortTime}, {"Y", DateElement::Year1},
        {"I", DateElement::IsoYear1}, {"Q", DateElement::Quarter}, {"W", DateElement::WeekOfMonth},
        {"D", DateElement::DayOfWeek}, {"J", DateElement::Julian}, {"X", DateElement::Radix},
    };
    std::vector<MaskToken> out;
    // Names are matched on the uppercase copy but cut from the original, because caseLike needs
    // the case that was written.
    const QString up = mask.toUpper();
    int i = 0;
    while (i < mask.size()) {
        if (mask[i] == u'"') {
            // A quote that is never closed makes the rest of the mask text.
            const int end = int(mask.indexOf(u'"', i + 1));
            out.push_back({DateElement::Text, mask.mid(i + 1, end < 0 ? -1 : end - i - 1)});
            i = end < 0 ? int(mask.size()) : end + 1;
            continue;
        }
        // Each other non-letter becomes its own Text token. The comma of "Y,YYY" and the dots of
        // "A.M." do not reach this test, as their names are matched whole from the first letter.
        if (!mask[i].isLetter()) {
            out.push_back({DateElement::Text, QString(mask[i])});
            ++i;
            continue;
        }
        // Handled apart from the table because of its optional digit: FF3 asks for 3 digits and a
        // bare FF for 6.
        if (up.mid(i, 2) == QLatin1String("FF")) {
            MaskToken t{DateElement::Fraction, mask.mid(i, 2), 6};
            i += 2;
            if (i < mask.size() && mask[i] >= u'1' && mask[i] <= u'9') t.digits = mask[i++].digitValue();
            out.push_back(t);
            continue;
        }
        bool found = false;
        for (const Name& n : names) {
            const int len = int(qstrlen(n.text));
            if (up.mid(i, len) == QLatin1String(n.text)) {
                out.push_back({n.element, mask.mid(i, len)});
                i += len;
                found = true;
                break;
            }
        }
        if (!found) throw Error(kDateMaskError.arg(mask));
        // The ordinal suffix of a number: DDTH -> 15TH.
        if (up.mid(i, 2) == QLatin1String("TH") && out.back().element != DateElement::Text) {
            // Has to be consumed here: no name in the table starts with TH, so the next round
            // would reject the mask.
            out.back().ordinal = true;
            i += 2;
        }
    }
    return out;
}

// m must lie in 1 to 12; it indexes the table unchecked.
QString romanMonth(int m)
{
    static const char* const r[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
    return QString::fromLatin1(r[m - 1]);
}

QString ordinalSuffix(qint64 v)
{
    // The last two digits come first because 11 to 13 are exceptions: 11 gives TH and 21 gives ST.
    const qint64 last2 = v % 100, last = v % 10;
    if (last2 >= 11 && last2 <= 13) return QStringLiteral("TH");
    if (last == 1) return QStringLiteral("ST");
    if (last == 2) return QStringLiteral("ND");
    if (last == 3) return QStringLiteral("RD");
    return QStringLiteral("TH");
}

} // namespace

// Tells date masks from number masks. Text that fits neither, an empty mask included, gives false.
bool isDateMask(const QString& maskIn)
{
    const QString m = maskIn.toUpper();
    // A 9 or 0 points to a number mask, so one of these letter pairs is needed to call it a date:
    // "999D99" has none and is refused.
    if (m.contains(u'9') || m.contains(u'0')) {
        for (const char* t : {"YY", "RR", "DD", "MM", "HH", "SS"})
            if (m.contains(QLatin1String(t))) return true;
        return false;
    }
    // A mask of date elements alone, with one a number mask cannot hold.
    try {
        for (const MaskToken& t : dateMaskTokens(maskIn)) {
            // D, MI and X can also stand in a number mask, so they prove nothing alone: "MI" is
            // refused, while "HH24:MI" is accepted at its first token.
            switch (t.element) {
            case DateElement::Text:
            case DateElement::FillMode:
            case DateElement::DayOfWeek:
            case DateElement::Minute:
            case DateElement::Radix: break;
            default: return true;
            }
        }
    } catch (const Error&) {
        // Letters that form no date element mean the mask is not one for dates; the exception
        // stays inside.
        return false;
    }
    return false;
}

// dt must hold a valid date, because month and weekday index the name tables directly and a null
// date gives 0 for both. An unknown mask throws Error out of dateMaskTokens.
QString formatOracleDate(const QDateTime& dt, const QString& mask)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    bool fm = false;
    // Both helpers capture fm by reference, so they follow each FM met along the mask.
    auto pad = [&](qint64 v, int w) { return fm ? QString::number(v) : QString::number(v).rightJustified(w, u'0'); };
    auto name = [&](const char* text, const MaskToken& tok, int width) {
        const QString n = caseLike(QString::fromUtf8(text), tok.written);
        // Full names are padded to the longest one, 9 for FEVEREIRO and 13 for SEGUNDA-FEIRA, to
        // keep columns aligned; width 0 means no padding.
        return fm || width == 0 ? n : n.leftJustified(width);
    };
    const int year = d.year();
    for (const MaskToken& tok : dateMaskTokens(mask)) {
        QString piece;
        // Stays -1 for elements without a number, which is what stops TH from adding a suffix to
        // them.
        qint64 number = -1;
        switch (tok.element) {
        case DateElement::Text: piece = tok.written; break;
        case DateElement::FillMode: fm = !fm; break;
        case DateElement::Exact: break;
        case DateElement::YearSigned: piece = (year < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + pad(std::abs(year), 4); break;
        case DateElement::Year4:
        case DateElement::RoundYear4: number = year; piece = QString::number(year).rightJustified(4, u'0'); break;
        case DateElement::YearComma: {
            const QString y = QString::number(year).rightJustified(4, u'0');
            piece = y.left(y.size() - 3) + u',' + y.right(3);
            break;
        }
        case DateElement::Year3: number = year % 1000; piece = pad(number, 3); break;
        case DateElement::Year2:
        case DateElement::RoundYear2: number = year % 100; piece = QString::number(number).rightJustified(2, u'0'); break;
        case DateElement::Year1: number = year % 10; piece = QString::number(number); break;
        case DateElement::IsoYear4:
        case DateElement::IsoYear3:
        case DateElement::IsoYear2:
        case DateElement::IsoYear1: {
            int isoYear = year;
            // weekNumber also returns the year the ISO week belongs to, which differs near New
            // Year: 2024-12-30 lies in week 1 of 2025.
            d.weekNumber(&isoYear);
            const int width = tok.element == DateElement::IsoYear4 ? 4 : tok.element == DateElement::IsoYear3 ? 3
                : tok.element == DateElement::IsoYear2 ? 2 : 1;
            // Picked by width - 1: IY takes 2025 % 100 = 25, while the last entry leaves a
            // four-digit year whole.
            static const int mod[] = {10, 100, 1000, 100000};
            number = isoYear % mod[width - 1];
            piece = QString::number(number).rightJustified(width, u'0');
            break;
        }
        // A century ends with its round year: 2000 gives 20 and 2001 gives 21.
        case DateElement::Century: number = year > 0 ? (year + 99) / 100 : -((-year + 99) / 100); piece = pad(number, 2); break;
        case DateElement::Quarter: number = (d.month() - 1) / 3 + 1; piece = QString::number(number); break;
        case DateElement::Month: number = d.month(); piece = pad(number, 2); break;
        case DateElement::MonthName: piece = name(kMonthsLong[d.month() - 1], tok, 9); break;
        case DateElement::MonthShort: piece = name(kMonthsShort[d.month() - 1], tok, 0); break;
        case DateElement::RomanMonth: {
            const QString r = romanMonth(d.month());
            piece = tok.written[0].isLower() ? r.toLower() : r;
            // Four places fit the longest numeral, VIII.
            if (!fm) piece = piece.leftJustified(4);
            break;
        }
        // Weeks are counted in blocks of seven from 1 January whatever the weekday: day 7 is week
        // 1 and day 8 is week 2. W does the same from the first of the month.
        case DateElement::WeekOfYear: number = (d.dayOfYear() - 1) / 7 + 1; piece = pad(number, 2); break;
        case DateElement::IsoWeek: number = d.weekNumber(); piece = pad(number, 2); break;
        case DateElement::WeekOfMonth: number = (d.day() - 1) / 7 + 1; piece = QString::number(number); break;
        case DateElement::DayOfYear: number = d.dayOfYear(); piece = pad(number, 3); break;
        case DateElement::DayOfMonth: number = d.day(); piece = pad(number, 2); break;
        case DateElement::DayOfWeek: number = d.dayOfWeek() % 7 + 1; piece = QString::number(number); break;   // Sunday is 1
        case DateElement::DayName: piece = name(kDaysLong[d.dayOfWeek() - 1], tok, 13); break;
        case DateElement::DayShort: piece = name(kDaysShort[d.dayOfWeek() - 1], tok, 0); break;
        case DateElement::Julian: number = d.toJulianDay(); piece = QString::number(number); break;
        case DateElement::Hour24: number = t.hour(); piece = pad(number, 2); break;
        // Midnight and noon both read 12, and 13 reads 1.
        case DateElement::Hour12: number = t.hour() % 12 == 0 ? 12 : t.hour() % 12; piece = pad(number, 2); break;
        case DateElement::Minute: number = t.minute(); piece = pad(number, 2); break;
        case DateElement::Second: number = t.second(); piece = pad(number, 2); break;
        case DateElement::SecondsOfDay: number = t.msecsSinceStartOfDay() / 1000; piece = pad(number, 5); break;
        case DateElement::Fraction: {
            // Only milliseconds are available, so further digits are zeros: 45 ms gives "04" for
            // FF2 and "045000" for FF6.
            const QString ms = QString::number(t.msec()).rightJustified(3, u'0');
            piece = ms.leftJustified(tok.digits, u'0').left(tok.digits);
            break;
        }
        case DateElement::Meridian: piece = caseLike(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), tok.written); break;
        case DateElement::MeridianDots: piece = caseLike(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), tok.written); break;
        case DateElement::Era: piece = caseLike(year > 0 ? QStringLiteral("AD") : QStringLiteral("BC"), tok.written); break;
        case DateElement::EraDots: piece = caseLike(year > 0 ? QStringLiteral("A.D.") : QStringLiteral("B.C."), tok.written); break;
        case DateElement::Radix: piece = QStringLiteral("."); break;
        case DateElement::ShortDate: piece = formatOracleDate(dt, QStringLiteral("DD/MM/YYYY")); break;
        case DateElement::ShortTime: piece = formatOracleDate(dt, QStringLiteral("HH24:MI:SS")); break;
        case DateElement::LongDate:
            // FM drops the padding of the names and the zero of the day: "Segunda-feira, 5 de Maio
            // de 2025". The nested call starts with its own fm, so an FM in the outer mask has no
            // effect here.
            piece = formatOracleDate(dt, QStringLiteral("FMDay, DD \"de\" Month \"de\" YYYY"));
            break;
        }
        // The suffix follows the case of the element: "DDTH" gives 15TH and "ddth" gives 15th.
        if (tok.ordinal && number >= 0) {
            const QString suffix = ordinalSuffix(number);
            piece += tok.written.size() > 0 && tok.written[0].isLower() ? suffix.toLower() : suffix;
        }
        out += piece;
    }
    return out;
}

namespace {

// Stores the message if the caller wants one and returns a null date, so a failing branch can
// report and leave in one statement.
QDateTime dateError(QString* error, const char* code, const QString& text)
{
    if (error) *error = QStringLiteral("%1: %2").arg(QLatin1String(code), text);
    return {};
}

} // namespace

// Without a mask a list of fixed layouts is tried; with one, text and tokens are walked side by
// side. Failure gives a null date and sets error when it is not null; success leaves error
// untouched.
QDateTime parseOracleDate(const QString& textIn, const QString& maskIn, QString* error)
{
    const QString text = textIn.trimmed();
    if (maskIn.isEmpty()) {
        static const char* const formats[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy",
                                              "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                              "yyyy-MM-dd", "d/M/yyyy", "dd/MM/yy"};
        for (const char* f : formats) {
            QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
            if (dt.isValid()) {
                // Qt reads a two-digit year as 19yy, so years before 1950 move up a century: 24
                // becomes 2024 and 75 stays 1975. The YY element below uses the same pivot.
                if (QLatin1String(f).endsWith(QLatin1String("yy")) && !QLatin1String(f).endsWith(QLatin1String("yyyy")))
                    dt = dt.addYears(dt.date().year() < 1950 ? 100 : 0);
                return dt;
            }
        }
        // Why the session's format refuses it, for the error.
        if (error) {
            const bool iso = text.size() > 4 && text[4] == u'-';
            QString fmt = iso ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("DD/MM/YYYY");
            if (text.count(u':') >= 1) fmt += QStringLiteral(" HH24:MI");
            if (text.count(u':') >= 2) fmt += QStringLiteral(":SS");
            QString why;
            // The call cannot nest further, because fmt is never empty.
            const QDateTime dt = parseOracleDate(text, fmt, &why);
            // The masked reading takes any punctuation as a separator, so it can accept text the
            // fixed layouts refused, such as "01.02.2024"; the outcome is still a failure.
            if (!dt.isValid()) *error = why;
            else *error = QStringLiteral("ORA-01858: foi encontrado um caractere não numérico onde era esperado um numérico");
        }
        return {};
    }
    std::vector<MaskToken> tokens;
    try {
        // A bad mask is reported through error here and does not throw, unlike in
        // formatOracleDate.
        tokens = dateMaskTokens(maskIn);
    } catch (const Error& e) {
        if (error) *error = e.message();
        return {};
    }
    // Parts the mask leaves out keep these values: day 1 and midnight. Month 0 is only a
    // placeholder, replaced after the loop.
    int year = 1, month = 0, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false, hour12 = false;
    // Without a year or month Oracle takes the current ones.
    const QDate today = QDate::currentDate();
    bool hasYear = false, hasMonth = false;
    int ti = 0;
    // Reads up to maxLen digits and stops early at anything else, so "5/3/2024" fits DD/MM/YYYY
    // and "05032024" fits DDMMYYYY. ok turns false when there is no digit at all.
    auto digits = [&](int maxLen, bool* ok) {
        int v = 0, n = 0;
        while (ti < text.size() && n < maxLen && text[ti].isDigit()) {
            v = v * 10 + text[ti].digitValue();
            ++ti;
            ++n;
        }
        *ok = n > 0;
        return v;
    };
    for (const MaskToken& tok : tokens) {
        if (tok.element == DateElement::FillMode || tok.element == DateElement::Exact) continue;
        // A separator missing from the text is no error: "05032024" also fits DD/MM/YYYY.
        if (tok.element == DateElement::Text) {
            // Separators: any punctuation or blank in the text stands for any in the mask.
            for (qsizetype k = 0; k < tok.written.size(); ++k)
                if (ti < text.size() && !text[ti].isLetterOrNumber()) ++ti;
            continue;
        }
        // Every element needs some text left, so a date alone fails under a mask that also asks
        // for the time.
        if (ti >= text.size())
            return dateError(error, "ORA-01840", QStringLiteral("o valor de entrada não é longo o suficiente para o formato de data"));
        bool ok = true;
        switch (tok.element) {
        case DateElement::Year4:
        case DateElement::RoundYear4:
        case DateElement::YearSigned:
            year = digits(4, &ok);
            hasYear = true;
            if (ok && year == 0)
                return dateError(error, "ORA-01841", QStringLiteral("o ano (completo) deve estar entre -4713 e +9999, e não ser 0"));
            break;
        case DateElement::Year2:
        case DateElement::RoundYear2:
            year = digits(2, &ok);
            // 49 is read as 2049 and 50 as 1950.
            year += year < 50 ? 2000 : 1900;
            hasYear = true;
            break;
        case DateElement::MonthName:
        case DateElement::MonthShort: {
            ok = false;
            for (int m = 0; m < 12 && !ok; ++m) {
                const QString name = QString::fromUtf8(kMonthsShort[m]);
                // Three letters decide the month and the loop below skips the rest of the word, so
                // MON and MONTH both accept "Mar" and "março".
                if (text.mid(ti, 3).toUpper() == name) {
                    month = m + 1;
                    ti += 3;
                    while (ti < text.size() && text[ti].isLetter()) ++ti;
                    ok = true;
                }
            }
            if (!ok) return dateError(error, "ORA-01843", QStringLiteral("mês inválido"));
            hasMonth = true;
            break;
        }
        case DateElement::Month:
            month = digits(2, &ok);
            hasMonth = true;
            if (ok && (month < 1 || month > 12)) return dateError(error, "ORA-01843", QStringLiteral("mês inválido"));
            break;
        case DateElement::DayOfMonth:
            day = digits(2, &ok);
            // Only the general range is checked, as month and year may not be read yet; the QDate
            // built at the end checks the real length of the month.
            if (ok && (day < 1 || day > 31))
                return dateError(error, "ORA-01847", QStringLiteral("o dia do mês deve estar entre 1 e o último dia do mês"));
            break;
        case DateElement::Hour24:
            hour = digits(2, &ok);
            if (ok && hour > 23) return dateError(error, "ORA-01850", QStringLiteral("a hora deve estar entre 0 e 23"));
            break;
        case DateElement::Hour12:
            hour = digits(2, &ok);
            hour12 = true;
            if (ok && (hour < 1 || hour > 12)) return dateError(error, "ORA-01849", QStringLiteral("a hora deve estar entre 1 e 12"));
            break;
        case DateElement::Minute:
            minute = digits(2, &ok);
            if (ok && minute > 59) return dateError(error, "ORA-01851", QStringLiteral("os minutos devem estar entre 0 e 59"));
            break;
        case DateElement::Second:
            second = digits(2, &ok);
            if (ok && second > 59) return dateError(error, "ORA-01852", QStringLiteral("os segundos devem estar entre 0 e 59"));
            break;
        case DateElement::Meridian:
        case DateElement::MeridianDots: {
            ampm = true;
            const QString word = text.mid(ti, tok.element == DateElement::Meridian ? 2 : 4).toUpper();
            pm = word.startsWith(u'P');
            ok = word.startsWith(u'A') || word.startsWith(u'P');
            // Uses the length actually cut, which is shorter near the end of the text, so ti does
            // not run past it.
            ti += int(word.size());
            if (!ok) return dateError(error, "ORA-01855", QStringLiteral("é necessário AM/A.M. ou PM/P.M."));
            break;
        }
        // Elements that can be printed but not read, such as Q, WW, DDD or J, end here.
        default:
            return dateError(error, "ORA-01821", QStringLiteral("formato de data não reconhecido: '%1'").arg(maskIn));
        }
        if (!ok)
            return dateError(error, "ORA-01858", QStringLiteral("foi encontrado um caractere não numérico onde era esperado um numérico"));
    }
    while (ti < text.size() && text[ti].isSpace()) ++ti;
    if (ti != text.size())
        return dateError(error, "ORA-01830",
                         QStringLiteral("a máscara de formato de data termina antes de converter toda a string de entrada"));
    // Done after the loop because AM or PM may come before the hour in the mask. 12 AM gives 0, 12
    // PM gives 12 and 3 PM gives 15; HH12 with no AM or PM counts as morning.
    if (ampm || hour12) hour = (hour % 12) + (pm ? 12 : 0);
    if (!hasYear) year = today.year();
    if (!hasMonth) month = today.month();
    // Catches days the month does not have, such as 31/04, which passed the check of 1 to 31.
    const QDate d(year, month, day);
    if (!d.isValid()) return dateError(error, "ORA-01839", QStringLiteral("data inválida para o mês especificado"));
    const QTime t(hour, minute, second);
    if (!t.isValid()) return dateError(error, "ORA-01850", QStringLiteral("a hora deve estar entre 0 e 23"));
    return QDateTime(d, t);
}

} // namespace platform::db
