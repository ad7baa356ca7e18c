// Oracle's built-in functions as SQLite functions, with Oracle's rules: an empty text result
// is NULL, texts are Unicode-aware, dates are stored days (OracleDate.h).
#include "platform/db/SqliteBackend.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace platform::db {

namespace {

using Args = sqlite3_value**;

// Reads the backend pointer that registerOracleLibrary passes as user data with each function. It
// gives a reference, so every call sees the session's settings as they are at that moment.
const SessionState& session(sqlite3_context* ctx)
{
    return static_cast<SqliteBackend*>(sqlite3_user_data(ctx))->session;
}

// Carries a complete ORA- message from the argument readers and function bodies up to guarded,
// which turns it into the statement's error.
struct SqlError {
    QString message;
};

bool null(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool numeric(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

QString rawText(sqlite3_value* v)
{
    // sqlite3_value_text has to run before sqlite3_value_bytes, because the conversion to UTF-8
    // settles the byte count. A null pointer gives a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A result too large for Oracle's NUMBER: SQLite would go on with an infinity.
double finite(double v)
{
    // Catches NaN as well as the infinities, so SQRT of a negative number ends here too when
    // resultNumber checks it.
    if (!std::isfinite(v)) throw SqlError{QStringLiteral("ORA-01426: estouro numérico")};
    return v;
}

// A value as Oracle turns it into text.
QString argText(sqlite3_context* ctx, sqlite3_value* v)
{
    // Integers go through int64 rather than double, so large ones keep every digit. A float takes
    // the session's separator: 12.5 becomes "12,5" where that is a comma.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return oracleNumberText(finite(sqlite3_value_double(v)), session(ctx).decimalSeparator);
    case SQLITE_NULL: return {};
    default: return rawText(v);
    }
}

// Gives an argument as a double, or throws ORA-01722 for a text that is no number in the session's
// settings. The callers here rule out NULL first, since a NULL would otherwise reach the parser as
// an empty text.
double argNumber(sqlite3_context* ctx, sqlite3_value* v)
{
    // Cleans the float to 15 digits before any use: 434.99999999999994 becomes 435, which TRUNC or
    // FLOOR would otherwise bring down to 434.
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return decimalValue(finite(sqlite3_value_double(v)));
    if (numeric(v)) return sqlite3_value_double(v);
    const QString t = rawText(v);
    bool ok = false;
    const double d = parseOracleNumber(t, session(ctx), &ok);
    if (!ok) throw SqlError{QStringLiteral("ORA-01722: número inválido: '%1'").arg(t)};
    return d;
}

qint64 argInt(sqlite3_context* ctx, sqlite3_value* v)
{
    // Cuts toward zero, so 2.9 counts as 2 and -2.9 as -2.
    return qint64(std::trunc(argNumber(ctx, v)));
}

QDateTime argDate(sqlite3_context* ctx, sqlite3_value* v)
{
    // A stored date is a day count, so a number is taken as a date without further question. A
    // text is parsed without a mask, which accepts the day-first and ISO forms.
    if (numeric(v)) return fromDays(sqlite3_value_double(v));
    const QString t = rawText(v);
    QString why;
    const QDateTime d = parseOracleDate(t, QString(), &why);
    if (!d.isValid()) throw SqlError{QStringLiteral("%1: '%2'").arg(why, t)};
    (void)ctx;
    return d;
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    // Every text result sent through here keeps the rule that an empty text is NULL; TRIM of a
    // text of blanks therefore gives NULL.
    setResult(ctx, s.isEmpty() ? QVariant() : QVariant(s));
}

void resultNumber(sqlite3_context* ctx, double v)
{
    // The finite check comes first, so an overflow becomes an error instead of a stored infinity.
    // A whole result such as 4.0 then goes back as the integer 4.
    setResult(ctx, numberVariant(finite(v)));
}

void resultDate(sqlite3_context* ctx, const QDateTime& d)
{
    sqlite3_result_double(ctx, toDays(d));
}

// Runs a function body, turning SqlError into the statement's error.
template <typename F>
void guarded(sqlite3_context* ctx, F&& f)
{
    // The body is called from SQLite's C code, which an exception must not cross. A return inside
    // a body leaves only the lambda, so nothing may follow the guarded call that relies on the
    // body having finished.
    try {
        f();
    } catch (const SqlError& e) {
        // SQLite copies the message, so the local byte array may go out of scope right after the
        // call.
        const QByteArray m = e.message.toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const Error& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    }
}

// Oracle compares by the first value's type: numbers numerically, else texts.
int compareValues(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b)
{
    // The type of a decides, so the order of the arguments matters: 10 against '9' compares as
    // numbers and is greater, while '10' against 9 compares as texts and is less. Only the sign of
    // the result has a meaning.
    if (numeric(a)) {
        const double x = sqlite3_value_double(a);
        const double y = argNumber(ctx, b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return argText(ctx, a).compare(argText(ctx, b));
}

bool sameValue(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b)
{
    if (null(a) || null(b)) return null(a) && null(b);   // DECODE: null matches null
    if (numeric(a) && numeric(b)) return sqlite3_value_double(a) == sqlite3_value_double(b);
    // Exactly one side is a text here, so ok reports on that one conversion. A text that is no
    // number simply fails to match, and DECODE goes on to its next pair instead of stopping with
    // an error.
    if (numeric(a) || numeric(b)) {
        bool ok = false;
        const double x = numeric(a) ? sqlite3_value_double(a) : parseOracleNumber(rawText(a), session(ctx), &ok);
        const double y = numeric(b) ? sqlite3_value_double(b) : parseOracleNumber(rawText(b), session(ctx), &ok);
        return ok && x == y;
    }
    return rawText(a) == rawText(b);
}

// ---- functions

void fnNvl2(sqlite3_context* ctx, int, Args a) { sqlite3_result_value(ctx, null(a[0]) ? a[2] : a[1]); }

// The first argument is compared with the searches at odd positions, each followed by its result.
// The chosen argument is returned as it came, with its own type.
void fnDecode(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (argc < 3) throw SqlError{QStringLiteral("ORA-00938: argumentos insuficientes para a função (DECODE)")};
        int i = 1;
        for (; i + 1 < argc; i += 2)
            if (sameValue(ctx, a[0], a[i])) {
                sqlite3_result_value(ctx, a[i + 1]);
                return;
            }
        // With six arguments i runs 1, 3, 5 and stops at 5, the unpaired default. With five it
        // also stops at 5, which is past the end, so there is no default and the result is NULL.
        if (i < argc) sqlite3_result_value(ctx, a[i]);
        else sqlite3_result_null(ctx);
    });
}

// Serves both functions: sign is 1 for the greatest and -1 for the least, and multiplying a
// comparison by it makes "better" mean "positive" in both cases.
void greatestLeast(sqlite3_context* ctx, int argc, Args a, int sign)
{
    guarded(ctx, [&] {
        // The functions are registered for any number of arguments, so an empty call reaches this
        // point and has to be refused before a[0] is read.
        if (argc < 1)
            throw SqlError{QStringLiteral("ORA-00938: argumentos insuficientes para a função (%1)")
                               .arg(sign > 0 ? QStringLiteral("GREATEST") : QStringLiteral("LEAST"))};
        // One NULL makes the whole result NULL. Checking this first also keeps NULL away from the
        // conversions in the loop below.
        for (int i = 0; i < argc; ++i)
            if (null(a[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        int best = 0;
        // For LEAST(3, 1), comparing 1 with 3 gives -1, times -1 is positive, so the second
        // argument wins. The strict test keeps the earliest of equal values. The second branch
        // handles a text among numbers: in GREATEST(1, '20') the text is read as 20 and wins by
        // 19.
        for (int i = 1; i < argc; ++i)
            if (compareValues(ctx, a[i], a[best]) * sign > 0 && numeric(a[0]) == numeric(a[i])) best = i;
            else if (!numeric(a[i]) && numeric(a[0]) && (argNumber(ctx, a[i]) - sqlite3_value_double(a[best])) * sign > 0)
                best = i;
        // When the first argument is a number and a text has won, the text is converted, so
        // GREATEST(1, '20') gives the number 20 and not a text.
        if (numeric(a[0]) && !numeric(a[best])) resultNumber(ctx, argNumber(ctx, a[best]));
        else if (!numeric(a[0])) resultText(ctx, argText(ctx, a[best]));
        else sqlite3_result_value(ctx, a[best]);
    });
}
void fnGreatest(sqlite3_context* ctx, int argc, Args a) { greatestLeast(ctx, argc, a, 1); }
void fnLeast(sqlite3_context* ctx, int argc, Args a) { greatestLeast(ctx, argc, a, -1); }

// Cuts a date down to the start of the unit the format names, matched without regard to case. A
// format that matches no test throws ORA-01898 with the text as it was given.
QDateTime truncDate(const QDateTime& dt, const QString& fmtIn)
{
    const QString f = fmtIn.toUpper();
    const QDate d = dt.date();
    const QTime t = dt.time();
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY")
        || f == QLatin1String("Y") || f == QLatin1String("RRRR") || f == QLatin1String("RR") || f == QLatin1String("SYYYY"))
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") || f == QLatin1String("RM"))
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    // Integer division finds the quarter: for August, (8 - 1) / 3 * 3 + 1 is 7, so the result is 1
    // July.
    if (f == QLatin1String("Q"))
        return QDateTime(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
    if (f == QLatin1String("HH") || f == QLatin1String("HH24") || f == QLatin1String("HH12"))
        return QDateTime(d, QTime(t.hour(), 0));
    if (f == QLatin1String("MI")) return QDateTime(d, QTime(t.hour(), t.minute()));
    // Qt numbers Monday 1 to Sunday 7. The remainder makes Sunday 0, so a Sunday stays where it is
    // and a Wednesday goes back three days.
    if (f == QLatin1String("D") || f == QLatin1String("DY") || f == QLatin1String("DAY"))
        return QDateTime(d.addDays(-(d.dayOfWeek() % 7)), QTime(0, 0));   // weeks start on Sunday
    // Here the week starts on Monday: a Wednesday moves by 1 - 3 = -2 days and a Monday does not
    // move.
    if (f == QLatin1String("IW")) return QDateTime(d.addDays(1 - d.dayOfWeek()), QTime(0, 0));
    if (f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QDateTime(d, QTime(0, 0));
    throw SqlError{QStringLiteral("ORA-01898: formato de data inválido: '%1'").arg(fmtIn)};
}

QDateTime roundDate(const QDateTime& dt, const QString& fmtIn)
{
    const QString f = fmtIn.toUpper();
    const QDate d = dt.date();
    // July is the turning point: any day from 1 July 2024 on gives 1 January 2025, and 30 June
    // 2024 gives 1 January 2024.
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY") || f == QLatin1String("Y")
        || f == QLatin1String("RRRR") || f == QLatin1String("RR"))
        return QDateTime(QDate(d.year() + (d.month() >= 7 ? 1 : 0), 1, 1), QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH")) {
        // Moving on from the first of the month keeps addMonths clear of short months, and carries
        // December into the next year.
        const QDate first(d.year(), d.month(), 1);
        return QDateTime(d.day() >= 16 ? first.addMonths(1) : first, QTime(0, 0));
    }
    // The fraction of a stored day is its time, so adding half a day before the floor sends noon
    // and later to the next day: 100.5 becomes 101.
    if (f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return fromDays(std::floor(toDays(dt) + 0.5));
    // The same half-unit step as for days, done in hours: the day count is multiplied by 24,
    // rounded and divided back. The minutes below do it with 1440.
    if (f == QLatin1String("HH") || f == QLatin1String("HH24"))
        return fromDays(std::floor(toDays(dt) * 24 + 0.5) / 24);
    if (f == QLatin1String("MI")) return fromDays(std::floor(toDays(dt) * 1440 + 0.5) / 1440);
    return truncDate(dt, fmtIn);
}

// TRUNC(n[, digits]) and TRUNC(date[, 'fmt']). A stored date truncated to the day is the
// number truncated, so a plain TRUNC serves both.
void fnTrunc(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || (argc > 1 && null(a[1]))) return sqlite3_result_null(ctx);
        // A text as second argument may be a digit count or a date format. Trying it as a number
        // decides: '2' goes on to the numeric path, while 'MM' fails to parse and is taken as a
        // format.
        if (argc > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
            bool isNumberArg = false;
            parseOracleNumber(rawText(a[1]), session(ctx), &isNumberArg);
            if (!isNumberArg) return resultDate(ctx, truncDate(argDate(ctx, a[0]), rawText(a[1])));
        }
        const double x = argNumber(ctx, a[0]);
        // Without a second argument the digits are 0, which removes the time from a stored date.
        // Negative digits work to the left of the point: 1234 with -2 gives 1200.
        const int digits = argc > 1 ? int(argInt(ctx, a[1])) : 0;
        resultNumber(ctx, truncDigits(x, digits));
    });
}

void fnRound(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || (argc > 1 && null(a[1]))) return sqlite3_result_null(ctx);
        // The same choice between a digit count and a date format as in fnTrunc; the two tests
        // have to stay alike.
        if (argc > 1 && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
            bool isNumberArg = false;
            parseOracleNumber(rawText(a[1]), session(ctx), &isNumberArg);
            if (!isNumberArg) return resultDate(ctx, roundDate(argDate(ctx, a[0]), rawText(a[1])));
        }
        const double x = argNumber(ctx, a[0]);
        const int digits = argc > 1 ? int(argInt(ctx, a[1])) : 0;
        // For a date without a format this rounds the day count itself. For a positive count, noon
        // or later moves to the next day, just as 'DD' does in roundDate.
        resultNumber(ctx, roundHalfAway(x, digits));
    });
}

void fnToChar(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        // A mask that is given but NULL makes the result NULL, while no mask at all means the
        // plain text of the value.
        if (argc < 2 || null(a[1])) {
            if (argc >= 2) return sqlite3_result_null(ctx);
            return resultText(ctx, argText(ctx, a[0]));
        }
        const QString mask = rawText(a[1]);
        // Stored dates and numbers look the same to SQLite, so the mask alone decides which of the
        // two this value is. Where the mask leaves that open, fnDateToChar is the function that
        // needs no guess.
        if (isDateMask(mask)) return resultText(ctx, formatOracleDate(argDate(ctx, a[0]), mask));
        resultText(ctx, formatOracleNumber(argNumber(ctx, a[0]), mask, session(ctx)));
    });
}

// TO_CHAR of an expression the dialect knows to be a DATE, and a DATE joined with '||':
// formatted by date masks whatever the mask looks like ('D' is the weekday), and with the
// session's date format when there is none. A text passes unchanged.
void fnDateToChar(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        if (!numeric(a[0])) return resultText(ctx, rawText(a[0]));
        if (argc >= 2 && null(a[1])) return sqlite3_result_null(ctx);
        // Without a mask only day, month and year are written, so a time in the value does not
        // show in the text.
        const QString mask = argc >= 2 ? rawText(a[1]) : QStringLiteral("DD/MM/YYYY");
        resultText(ctx, formatOracleDate(argDate(ctx, a[0]), mask));
    });
}

void fnToNumber(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        // A value that is already a number is returned as it is, and a mask given with it is not
        // looked at.
        if (numeric(a[0])) return sqlite3_result_value(ctx, a[0]);
        const QString t = rawText(a[0]);
        bool ok = false;
        const double v = parseOracleNumber(t, session(ctx), &ok, argc > 1 ? rawText(a[1]) : QString());
        if (!ok) throw SqlError{QStringLiteral("ORA-01722: número inválido: '%1'").arg(t)};
        resultNumber(ctx, v);
    });
}

void fnToDate(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        if (numeric(a[0])) return sqlite3_result_value(ctx, a[0]);   // already a date
        const QString t = rawText(a[0]);
        QString why;
        const QDateTime d = parseOracleDate(t, argc > 1 ? rawText(a[1]) : QString(), &why);
        // The reason from the parser already begins with its ORA- code, so it leads the message.
        // The format named when no mask was given is only for the message; the parser itself
        // received an empty mask.
        if (!d.isValid())
            throw SqlError{QStringLiteral("%1: a data '%2' com o formato '%3'")
                               .arg(why, t, argc > 1 ? rawText(a[1]) : QStringLiteral("DD/MM/YYYY HH24:MI:SS"))};
        resultDate(ctx, d);
    });
}

bool isLastDay(const QDate& d) { return d.day() == d.daysInMonth(); }

// Adds whole months and keeps the time of day; a fraction in the count is cut off, so 1.9 adds one
// month.
void fnAddMonths(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || null(a[1])) return sqlite3_result_null(ctx);
        const QDateTime dt = argDate(ctx, a[0]);
        const int n = int(argInt(ctx, a[1]));
        QDate r = dt.date().addMonths(n);   // Qt keeps the day or takes the month's last
        // A month's last day stays a last day: 28 February 2023 plus one month is 28 March for Qt,
        // and this line moves it to 31 March. Without it, month-end dates would drift to an
        // earlier day.
        if (isLastDay(dt.date())) r = QDate(r.year(), r.month(), r.daysInMonth());
        resultDate(ctx, QDateTime(r, dt.time()));
    });
}

void fnLastDay(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        const QDateTime dt = argDate(ctx, a[0]);
        const QDate d = dt.date();
        // Only the day changes; the time of the argument is kept.
        resultDate(ctx, QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time()));
    });
}

// Counts the calendar months from the second date to the first, negative when the first is the
// earlier one, and adds a fraction when the days do not line up.
void fnMonthsBetween(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || null(a[1])) return sqlite3_result_null(ctx);
        const QDateTime x = argDate(ctx, a[0]);
        const QDateTime y = argDate(ctx, a[1]);
        const QDate d1 = x.date(), d2 = y.date();
        double months = (d1.year() - d2.year()) * 12 + (d1.month() - d2.month());
        // Equal days, or two month ends such as 31 March and 29 February 2024, give a whole
        // number, and their times are then ignored.
        if (!(d1.day() == d2.day() || (isLastDay(d1) && isLastDay(d2)))) {
            const double t1 = x.time().msecsSinceStartOfDay() / 86400000.0;
            const double t2 = y.time().msecsSinceStartOfDay() / 86400000.0;
            // The fraction always counts on a month of 31 days. From 15 February to 1 March the
            // month difference is 1 and the fraction (1 - 15) / 31, about 0.548 together.
            months += (d1.day() + t1 - d2.day() - t2) / 31.0;
        }
        sqlite3_result_double(ctx, months);
    });
}

// Gives the 1-based position of the wanted occurrence, or 0 when there is none. A negative start
// counts from the end and searches backwards.
void fnInstr(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (null(a[i])) return sqlite3_result_null(ctx);
        const QString s = argText(ctx, a[0]);
        const QString sub = argText(ctx, a[1]);
        const qint64 pos = argc > 2 ? argInt(ctx, a[2]) : 1;
        const qint64 occ = argc > 3 ? argInt(ctx, a[3]) : 1;
        if (occ <= 0) throw SqlError{QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(occ)};
        if (pos == 0) return sqlite3_result_int64(ctx, 0);
        qint64 found = -1;
        qint64 count = 0;
        if (pos > 0) {
            qint64 from = pos - 1;
            while (count < occ) {
                found = s.indexOf(sub, from);
                if (found < 0) break;
                ++count;
                // Moves one character on, not past the whole match, so overlapping matches count:
                // the second 'aa' in 'aaaa' is at position 2.
                from = found + 1;
            }
        } else {
            qint64 from = s.size() + pos;   // 0-based start of the backward search
            // The test on from is needed because Qt reads a negative start as counted from the
            // end. After a match at index 0, the search would otherwise begin again at the last
            // character.
            while (count < occ && from >= 0) {
                found = s.lastIndexOf(sub, from);
                if (found < 0) break;
                ++count;
                from = found - 1;
            }
        }
        // found alone is not enough: a backward search for the second 'a' in 'abc' stops with
        // found still at the first match, index 0, but count at 1, so the result is 0.
        sqlite3_result_int64(ctx, count == occ && found >= 0 ? found + 1 : 0);
    });
}

void fnSubstr(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (null(a[i])) return sqlite3_result_null(ctx);
        const QString s = argText(ctx, a[0]);
        qint64 p = argInt(ctx, a[1]);
        // Position 0 is treated as 1.
        if (p == 0) p = 1;
        // Turns a position from the end into one from the start: -3 in a text of six characters
        // becomes 6 - 3 + 1 = 4. One that reaches back too far, such as -7, becomes 0 and gives
        // NULL at the next test.
        if (p < 0) p = s.size() + p + 1;
        if (p < 1 || p > s.size()) return sqlite3_result_null(ctx);
        if (argc > 2) {
            const qint64 len = argInt(ctx, a[2]);
            if (len < 1) return sqlite3_result_null(ctx);
            // A length that runs past the end is harmless, as mid stops at the last character.
            return resultText(ctx, s.mid(p - 1, len));
        }
        resultText(ctx, s.mid(p - 1));
    });
}

// Shared by LPAD and RPAD, which differ only in the side the filling goes to. The wanted length is
// capped at kMaxText before it becomes an integer, so a huge number cannot build a huge text.
void pad(sqlite3_context* ctx, int argc, Args a, bool left)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (null(a[i])) return sqlite3_result_null(ctx);
        const QString s = argText(ctx, a[0]);
        // Oracle's text values in SQL hold at most 4,000 characters.
        const qint64 n = qint64(std::trunc(std::min(argNumber(ctx, a[1]), double(kMaxText))));
        const QString p = argc > 2 ? argText(ctx, a[2]) : QStringLiteral(" ");
        // The test for an empty filling also protects the loop below, which would never end if
        // each round added nothing.
        if (n <= 0 || p.isEmpty()) return sqlite3_result_null(ctx);
        // A text that is already long enough loses characters at its right end, for LPAD as well
        // as RPAD.
        if (s.size() >= n) return resultText(ctx, s.left(n));
        QString fill;
        while (fill.size() < n - s.size()) fill += p;
        // The loop adds whole copies of the filling and may overshoot: padding '7' to 4 with 'ab'
        // builds 'abab', cut here to 'aba', so LPAD gives 'aba7'.
        fill.truncate(n - s.size());
        resultText(ctx, left ? fill + s : s + fill);
    });
}
void fnLpad(sqlite3_context* ctx, int argc, Args a) { pad(ctx, argc, a, true); }
void fnRpad(sqlite3_context* ctx, int argc, Args a) { pad(ctx, argc, a, false); }

void fnTranslate(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || null(a[1]) || null(a[2])) return sqlite3_result_null(ctx);
        const QString s = argText(ctx, a[0]), from = argText(ctx, a[1]), to = argText(ctx, a[2]);
        QString out;
        // Each character is replaced by the one at the same place in to, and its first place in
        // from counts. A character without a partner is dropped: 'a1b2' with from '12' and to 'X'
        // gives 'aXb'.
        for (QChar c : s) {
            const qsizetype i = from.indexOf(c);
            if (i < 0) out += c;
            else if (i < to.size()) out += to[i];
        }
        resultText(ctx, out);
    });
}

// The second argument is a set of characters, not a word to remove: LTRIM of 'xyxA' with 'xy'
// gives 'A'.
void trimSet(sqlite3_context* ctx, int argc, Args a, bool leading, bool trailing)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (null(a[i])) return sqlite3_result_null(ctx);
        const QString s = argText(ctx, a[0]);
        const QString set = argc > 1 ? argText(ctx, a[1]) : QStringLiteral(" ");
        // b and e bound the part that is kept, with e just past its end. Both loops stop when they
        // meet, so a text made only of trimmed characters comes out empty and resultText makes it
        // NULL.
        qsizetype b = 0, e = s.size();
        if (leading)
            while (b < e && set.contains(s[b])) ++b;
        if (trailing)
            while (e > b && set.contains(s[e - 1])) --e;
        resultText(ctx, s.mid(b, e - b));
    });
}
void fnLtrim(sqlite3_context* ctx, int argc, Args a) { trimSet(ctx, argc, a, true, false); }
void fnRtrim(sqlite3_context* ctx, int argc, Args a) { trimSet(ctx, argc, a, false, true); }
void fnTrim(sqlite3_context* ctx, int argc, Args a) { trimSet(ctx, argc, a, true, true); }

void fnUpper(sqlite3_context* ctx, int, Args a)
{
    if (null(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(ctx, a[0]).toUpper());
}
void fnLower(sqlite3_context* ctx, int, Args a)
{
    if (null(a[0])) return sqlite3_result_null(ctx);
    resultText(ctx, argText(ctx, a[0]).toLower());
}
// Everything is made lower case first, so only the first character of each word still has to be
// raised.
void fnInitcap(sqlite3_context* ctx, int, Args a)
{
    if (null(a[0])) return sqlite3_result_null(ctx);
    QString s = argText(ctx, a[0]).toLower();
    bool start = true;
    for (QChar& c : s) {
        // Digits belong to a word, so '2nd' keeps its small n. Any other character ends the word,
        // and "o'neil" becomes "O'Neil".
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, s);
}

void fnReplace(sqlite3_context* ctx, int argc, Args a)
{
    if (null(a[0])) return sqlite3_result_null(ctx);
    QString s = argText(ctx, a[0]);
    // With a NULL search text there is nothing to look for, and the text is returned without
    // replacement.
    if (null(a[1])) return resultText(ctx, s);
    const QString what = argText(ctx, a[1]);
    // A missing or NULL replacement is an empty text here, so the matches are removed.
    const QString with = argc > 2 ? argText(ctx, a[2]) : QString();
    resultText(ctx, s.replace(what, with));
}

void fnConcat(sqlite3_context* ctx, int argc, Args a)
{
    guarded(ctx, [&] {
        // Registered for any number of arguments, so that a wrong count gets Oracle's message from
        // here. A NULL argument joins as an empty text, and only an empty whole gives NULL.
        if (argc != 2) throw SqlError{QStringLiteral("ORA-00909: número de argumentos inválido (CONCAT)")};
        resultText(ctx, argText(ctx, a[0]) + argText(ctx, a[1]));
    });
}

void fnMod(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || null(a[1])) return sqlite3_result_null(ctx);
        // Two integers stay in 64-bit arithmetic, which is exact where a double would lose digits.
        // As in the branch below, a zero divisor gives back x and the result takes the sign of x:
        // MOD(-7, 3) is -1.
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
            const qint64 x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]);
            // y = -1 leaves no remainder (and x % -1 traps for the smallest x).
            return sqlite3_result_int64(ctx, y == 0 ? x : (y == -1 ? 0 : x % y));
        }
        const double x = argNumber(ctx, a[0]), y = argNumber(ctx, a[1]);
        // The quotient is cleaned before it is cut: 0.3 / 0.1 comes out as 2.9999999999999996 and
        // would count as 2 instead of 3. For MOD(7.5, 2) the quotient 3.75 is cut to 3, leaving
        // 1.5.
        resultNumber(ctx, y == 0 ? x : decimalValue(x - y * truncDigits(decimalValue(x / y), 0)));
    });
}

// REMAINDER(x, y): x - y * N, N the integer nearest x / y (the even one at a half).
void fnRemainder(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || null(a[1])) return sqlite3_result_null(ctx);
        const double x = argNumber(ctx, a[0]), y = argNumber(ctx, a[1]);
        // Unlike MOD, a zero divisor is an error here.
        if (y == 0) throw SqlError{QStringLiteral("ORA-01476: o divisor é igual a zero")};
        const double q = decimalValue(x / y);
        double n = std::floor(q);
        const double frac = q - n;
        // For 7 and 2 the quotient is 3.5 and n is 3, which is odd, so n becomes 4 and the result
        // is -1. For 5 and 2 it is 2.5, n stays at the even 2 and the result is 1. Testing against
        // 0 rather than 1 matters because fmod gives -1 for odd negative n.
        if (frac > 0.5 || (frac == 0.5 && std::fmod(n, 2) != 0)) n += 1;
        resultNumber(ctx, decimalValue(x - y * n));
    });
}

// The divisor of '/': Oracle refuses a zero one, SQLite would give NULL.
void fnDivisor(sqlite3_context* ctx, int, Args a)
{
    // Passes the divisor through unchanged unless it is zero. NULL also passes, so dividing by it
    // still gives NULL.
    const int type = sqlite3_value_type(a[0]);
    if ((type == SQLITE_INTEGER && sqlite3_value_int64(a[0]) == 0) || (type == SQLITE_FLOAT && sqlite3_value_double(a[0]) == 0)) {
        sqlite3_result_error(ctx, "ORA-01476: o divisor é igual a zero", -1);
        return;
    }
    if (type == SQLITE_TEXT) {
        guarded(ctx, [&] {
            // The text is read with the session's settings to find a zero, so a text that is no
            // number stops here with ORA-01722.
            if (argNumber(ctx, a[0]) == 0) throw SqlError{QStringLiteral("ORA-01476: o divisor é igual a zero")};
            sqlite3_result_value(ctx, a[0]);
        });
        return;
    }
    sqlite3_result_value(ctx, a[0]);
}

// The result of arithmetic where it is compared: Oracle's decimal value (15 significant
// digits), so that 0.1 + 0.2 = 0.3 holds as on Oracle.
void fnDecimal(sqlite3_context* ctx, int, Args a)
{
    // Only floats carry binary rounding noise; integers, texts and NULL go back as they are.
    if (sqlite3_value_type(a[0]) != SQLITE_FLOAT) return sqlite3_result_value(ctx, a[0]);
    guarded(ctx, [&] { sqlite3_result_double(ctx, decimalValue(finite(sqlite3_value_double(a[0])))); });
}

// The mathematical function is a template argument, so each one yields a plain function pointer
// that SQLite can call. argNumber cleans the input first: FLOOR of 2.9999999999999996 is 3.
template <double (*F)(double)>
void unaryMath(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        resultNumber(ctx, F(argNumber(ctx, a[0])));
    });
}
double signOf(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

void fnPower(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0]) || null(a[1])) return sqlite3_result_null(ctx);
        // An overflowing power such as 10 to the 400 is an infinity, which resultNumber turns into
        // ORA-01426.
        resultNumber(ctx, std::pow(argNumber(ctx, a[0]), argNumber(ctx, a[1])));
    });
}

void fnChr(sqlite3_context* ctx, int, Args a)
{
    guarded(ctx, [&] {
        if (null(a[0])) return sqlite3_result_null(ctx);
        resultText(ctx, QString(QChar(char16_t(argInt(ctx, a[0])))));
    });
}

void fnAscii(sqlite3_context* ctx, int, Args a)
{
    if (null(a[0])) return sqlite3_result_null(ctx);
    const QString s = argText(ctx, a[0]);
    if (s.isEmpty()) return sqlite3_result_null(ctx);
    // Gives the character's UTF-16 code, so letters beyond ASCII have a result as well: 'é' gives
    // 233.
    sqlite3_result_int64(ctx, s[0].unicode());
}

// LISTAGG(x, sep) WITHIN GROUP (ORDER BY k1 [DESC], ...), called as
// ORA_LISTAGG(x, sep, k1, 'A' or 'D', ...): the values of the group joined in the order of
// the keys (NULL keys last ascending, first descending, as Oracle sorts); NULL values are
// left out, and no value at all gives NULL.
struct ListAgg {
    struct Item {
        QString text;
        // The sort keys of this row, in the same order as the flags in descending.
        std::vector<QVariant> keys;
    };
    // Rows are collected as they arrive and sorted only in listAggFinal, since the order is not
    // known before the last one.
    std::vector<Item> items;
    std::vector<bool> descending;
    QString separator;
};

int compareKeys(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull(), bn = b.isNull();
    // NULL counts as the greatest key. That puts it last in ascending order, and the sign change
    // in listAggFinal puts it first in descending order.
    if (an || bn) return an == bn ? 0 : (an ? 1 : -1);
    const bool anum = a.typeId() != QMetaType::QString, bnum = b.typeId() != QMetaType::QString;
    if (anum && bnum) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // A number sorts before a text, which keeps the order consistent when a key has both kinds;
    // the sort needs that.
    if (anum != bnum) return anum ? -1 : 1;
    return a.toString().compare(b.toString());
}

void listAggStep(sqlite3_context* ctx, int argc, Args a)
{
    // SQLite provides this memory per group, zeroed, and frees it without running destructors. It
    // therefore holds only a pointer; the ListAgg itself is deleted in listAggFinal.
    auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, sizeof(ListAgg*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new ListAgg;
        (*slot)->separator = argc > 1 ? argText(ctx, a[1]) : QString();
        // Directions sit at positions 3, 5 and so on, each after its key at 2, 4 and so on. They
        // and the separator are read once, from the group's first row.
        for (int k = 3; k < argc; k += 2) (*slot)->descending.push_back(argText(ctx, a[k]) == QLatin1String("D"));
    }
    // Comes after the set-up above, so a first row with a NULL value still supplies the separator
    // and the directions.
    if (null(a[0])) return;
    ListAgg::Item item;
    item.text = argText(ctx, a[0]);
    for (int k = 2; k < argc; k += 2) item.keys.push_back(fromSqlite(a[k]));
    (*slot)->items.push_back(std::move(item));
}

void listAggFinal(sqlite3_context* ctx)
{
    // A size of 0 asks for the existing memory without creating any, so a group that had no rows
    // gives a null pointer and the result NULL.
    auto** slot = static_cast<ListAgg**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) return sqlite3_result_null(ctx);
    // Takes over the object so that it is freed however the function ends. Clearing the slot
    // leaves no second pointer to it.
    std::unique_ptr<ListAgg> agg(*slot);
    *slot = nullptr;
    // The sort is stable, so rows with equal keys, or without keys, stay in the order in which
    // SQLite delivered them.
    std::stable_sort(agg->items.begin(), agg->items.end(), [&](const ListAgg::Item& x, const ListAgg::Item& y) {
        for (size_t k = 0; k < x.keys.size() && k < agg->descending.size(); ++k) {
            int c = compareKeys(x.keys[k], y.keys[k]);
            // Reversing the comparison also reverses the place of NULL keys, as the descending
            // order requires.
            if (agg->descending[k]) c = -c;
            if (c) return c < 0;
        }
        return false;
    });
    QString out;
    for (size_t i = 0; i < agg->items.size(); ++i) {
        if (i) out += agg->separator;
        out += agg->items[i].text;
    }
    guarded(ctx, [&] {
        // The limit applies to the joined text, separators included; exactly kMaxText characters
        // still pass.
        if (out.size() > kMaxText) throw SqlError{QStringLiteral("ORA-01489: o resultado da concatenação de strings é longo demais")};
        resultText(ctx, out);
    });
}

} // namespace

// Registers the library on one connection. Each function keeps d as its user data and session
// reads through it, so d must stay alive as long as these functions can be called.
void registerOracleLibrary(sqlite3* db, SqliteBackend* d)
{
    // An aggregate: the scalar slot is null and the step and final functions are given instead. It
    // takes any number of arguments because each sort key adds two.
    sqlite3_create_function_v2(db, "ORA_LISTAGG", -1, SQLITE_UTF8, d, nullptr, listAggStep, listAggFinal, nullptr);
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // One row per name and argument count, so SQLite refuses other counts itself; -1 accepts any,
    // and those functions check for themselves. Names SQLite also has, such as UPPER, ROUND or
    // REPLACE, take the place of its own for the counts listed.
    static const Fn fns[] = {
        {"NVL2", 3, fnNvl2},
        {"DECODE", -1, fnDecode},
        {"GREATEST", -1, fnGreatest},
        {"LEAST", -1, fnLeast},
        {"TRUNC", 1, fnTrunc},
        {"TRUNC", 2, fnTrunc},
        {"ROUND", 1, fnRound},
        {"ROUND", 2, fnRound},
        {"TO_CHAR", 1, fnToChar},
        {"TO_CHAR", 2, fnToChar},
        {"ORA_DATE_TO_CHAR", 1, fnDateToChar},
        {"ORA_DATE_TO_CHAR", 2, fnDateToChar},
        {"TO_NUMBER", 1, fnToNumber},
        {"TO_NUMBER", 2, fnToNumber},
        {"TO_DATE", 1, fnToDate},
        {"TO_DATE", 2, fnToDate},
        {"ADD_MONTHS", 2, fnAddMonths},
        {"LAST_DAY", 1, fnLastDay},
        {"MONTHS_BETWEEN", 2, fnMonthsBetween},
        {"INSTR", 2, fnInstr},
        {"INSTR", 3, fnInstr},
        {"INSTR", 4, fnInstr},
        {"SUBSTR", 2, fnSubstr},
        {"SUBSTR", 3, fnSubstr},
        {"LPAD", 2, fnLpad},
        {"LPAD", 3, fnLpad},
        {"RPAD", 2, fnRpad},
        {"RPAD", 3, fnRpad},
        {"TRANSLATE", 3, fnTranslate},
        {"LTRIM", 1, fnLtrim},
        {"LTRIM", 2, fnLtrim},
        {"RTRIM", 1, fnRtrim},
        {"RTRIM", 2, fnRtrim},
        {"TRIM", 1, fnTrim},
        {"TRIM", 2, fnTrim},
        {"REMAINDER", 2, fnRemainder},
        {"ORA_DIVISOR", 1, fnDivisor},
        {"ORA_DECIMAL", 1, fnDecimal},
        {"UPPER", 1, fnUpper},
        {"LOWER", 1, fnLower},
        {"INITCAP", 1, fnInitcap},
        {"REPLACE", 2, fnReplace},
        {"REPLACE", 3, fnReplace},
        {"CONCAT", -1, fnConcat},
        {"MOD", 2, fnMod},
        {"FLOOR", 1, unaryMath<static_cast<double (*)(double)>(std::floor)>},
        {"CEIL", 1, unaryMath<static_cast<double (*)(double)>(std::ceil)>},
        {"SIGN", 1, unaryMath<signOf>},
        {"SQRT", 1, unaryMath<static_cast<double (*)(double)>(std::sqrt)>},
        {"POWER", 2, fnPower},
        {"CHR", 1, fnChr},
        {"ASCII", 1, fnAscii},
    };
    // The deterministic flag lets SQLite evaluate a call with constant arguments once and reuse
    // the result, so a function added to this table must give the same result for the same
    // arguments throughout a statement.
    for (const Fn& f : fns)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, d, f.fn, nullptr, nullptr,
                                   nullptr);
}

} // namespace platform::db
