// The plain calls of Oracle's text functions: the same formatting routines the SQL functions
// of OracleLibrary.cpp run, with the conversions a bound value goes through on its way there.
#include "platform/db/OracleText.h"

#include "platform/db/Errors.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"

#include <algorithm>
#include <cmath>

namespace platform::db {

namespace {

// Backs both oracleLpad and oracleRpad, which differ only in the side that gets the filling.
QString oracleTextPadded(const QString& text, qint64 length, const QString& fill, bool left)
{
    if (text.isEmpty())
        return {};
    // The cap comes before any filling, so a huge length can't make the loop below build more than
    // kMaxText characters.
    const qint64 n = qint64(std::trunc(std::min(double(length), double(kMaxText))));
    // The empty fill has to be caught here: appending it would never lengthen the filling, and the
    // loop would not end.
    if (n <= 0 || fill.isEmpty())
        return {};
    // Both directions keep the left end when cutting: "abcd" to 2 gives "ab" for LPAD too.
    if (text.size() >= n)
        return text.left(n);
    QString filling;
    while (filling.size() < n - text.size())
        filling += fill;
    // Whole copies of the fill can overshoot: "7" to length 4 with "ab" gathers "abab", cut to
    // "aba", giving "aba7" or "7aba".
    filling.truncate(n - text.size());
    return left ? filling + text : text + filling;
}

} // namespace

QString oracleToChar(double number, const QString& mask, const SessionState& session)
{
    if (std::isnan(number) || mask.isEmpty())
        return {};
    if (isDateMask(mask))
        return formatOracleDate(fromDays(number), mask);
    if (!std::isfinite(number))
        throw Error(QStringLiteral("ORA-01426: estouro numérico"));
    return formatOracleNumber(decimalValue(number), mask, session);
}

struct OracleNumberMask::Parts {
    QString mask;
    bool date = false;
    NumberMask number;
    SessionState separators;   // only the separators are read
};

OracleNumberMask::OracleNumberMask(const QString& mask, const SessionState& session) : d(std::make_unique<Parts>())
{
    d->mask = mask;
    d->date = !mask.isEmpty() && isDateMask(mask);
    // The number layout stays at its default for an empty or date mask; toChar handles those two
    // cases before it would use it.
    if (!mask.isEmpty() && !d->date)
        d->number = parseNumberMask(mask);
    d->separators.decimalSeparator = session.decimalSeparator;
    d->separators.groupSeparator = session.groupSeparator;
}

// Defined here because the unique_ptr needs the complete Parts to delete it, and the header only
// declares it.
OracleNumberMask::~OracleNumberMask() = default;
// A moved-from object holds no Parts, so it may only be destroyed or assigned to, not asked for
// toChar.
OracleNumberMask::OracleNumberMask(OracleNumberMask&&) noexcept = default;
OracleNumberMask& OracleNumberMask::operator=(OracleNumberMask&&) noexcept = default;

QString OracleNumberMask::toChar(double number) const
{
    if (std::isnan(number) || d->mask.isEmpty())
        return {};
    if (d->date)
        return formatOracleDate(fromDays(number), d->mask);
    if (!std::isfinite(number))
        throw Error(QStringLiteral("ORA-01426: estouro numérico"));
    return formatOracleNumber(decimalValue(number), d->number, d->separators);
}

QString oracleToChar(const QDateTime& date, const QString& mask)
{
    if (!date.isValid() || mask.isEmpty())
        return {};
    return formatOracleDate(fromDays(toDays(date)), mask);
}

QDateTime oracleToDate(const QString& text, const QString& mask)
{
    if (text.isEmpty())
        return {};
    QString why;
    const QDateTime d = parseOracleDate(text, mask, &why);
    // The parser's reason leads the message; the format named for an empty mask appears in this
    // text only.
    if (!d.isValid())
        throw Error(QStringLiteral("%1: a data '%2' com o formato '%3'")
                        .arg(why, text, mask.isEmpty() ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : mask));
    return d;
}

QString oracleLpad(const QString& text, qint64 length, const QString& fill)
{
    return oracleTextPadded(text, length, fill, true);
}

QString oracleRpad(const QString& text, qint64 length, const QString& fill)
{
    return oracleTextPadded(text, length, fill, false);
}

qint64 oracleLength(const QString& text)
{
    qint64 n = 0;
    // Going through UCS-4 counts a surrogate pair as one character.
    for (const char32_t c : text.toUcs4()) {
        if (c == 0)
            break;
        ++n;
    }
    return n;
}

QString oracleTrim(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b] == u' ')
        ++b;
    // The bound on b stops an all-blank text, where b has already reached e, leaving an empty
    // result.
    while (e > b && text[e - 1] == u' ')
        --e;
    return text.mid(b, e - b);
}

} // namespace platform::db
