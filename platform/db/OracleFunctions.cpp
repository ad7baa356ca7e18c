// The SQL functions that give SQLite Oracle's behaviour: the pseudo-columns, sequences,
// '||' with NULL, and the conversions of texts written into NUMBER and DATE columns.
// The Oracle function library itself (NVL2, DECODE, TO_CHAR...) is in OracleLibrary.cpp.
#include "platform/db/SqliteBackend.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleFormat.h"

#include <array>
#include <cmath>

namespace platform::db {

namespace {

SqliteBackend* priv(sqlite3_context* ctx)
{
    return static_cast<SqliteBackend*>(sqlite3_user_data(ctx));
}

void error(sqlite3_context* ctx, const QString& message)
{
    const QByteArray m = message.toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

QString text(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, toDays(priv(ctx)->q->now()));
}

void user(sqlite3_context* ctx, int, sqlite3_value**)
{
    setResult(ctx, priv(ctx)->session.user);
}

void uid(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, priv(ctx)->session.uid);
}

void nextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        sqlite3_result_int64(ctx, priv(ctx)->nextval(text(argv[0])));
    } catch (const Error& e) {
        error(ctx, e.message());
    }
}

void currval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        sqlite3_result_int64(ctx, priv(ctx)->currvalOf(text(argv[0])));
    } catch (const Error& e) {
        error(ctx, e.message());
    }
}

// ORA_ROWSEQ(sequence, mentions, statement): the row's value of a sequence the statement
// names `mentions` times: the first mention of each row takes the next value, the others
// give it again, whatever the order SQLite evaluates them in.
void rowSequence(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        SqliteBackend* d = priv(ctx);
        const QString seq = text(argv[0]);
        const qint64 mentions = std::max<qint64>(1, sqlite3_value_int64(argv[1]));
        auto& state = d->rowSequences[int(sqlite3_value_int64(argv[2]))][seq];
        if (state.taken % mentions == 0) state.value = d->nextval(seq);
        ++state.taken;
        sqlite3_result_int64(ctx, state.value);
    } catch (const Error& e) {
        error(ctx, e.message());
    }
}

// a || b: NULL is an empty text; numbers print as Oracle's TO_CHAR does.
void concat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionState& s = priv(ctx)->session;
    QString out;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: out += QString::number(sqlite3_value_int64(argv[i])); break;
        case SQLITE_FLOAT:
            if (!std::isfinite(sqlite3_value_double(argv[i]))) {
                error(ctx, QStringLiteral("ORA-01426: estouro numérico"));
                return;
            }
            out += oracleNumberText(sqlite3_value_double(argv[i]), s.decimalSeparator);
            break;
        default: out += text(argv[i]); break;
        }
    }
    setResult(ctx, out);
}

// 10^n as std::pow gives it, for the precisions a column can declare (NUMBER(p, s), p up to
// 38, s from -84 to 127): read from a table, since every value written into such a column
// asks for it.
double powerOfTen(int n)
{
    constexpr int kLowest = -127, kHighest = 127;
    static const auto table = [] {
        std::array<double, kHighest - kLowest + 1> t{};
        for (int i = kLowest; i <= kHighest; ++i) t[size_t(i - kLowest)] = std::pow(10.0, i);
        return t;
    }();
    return n >= kLowest && n <= kHighest ? table[size_t(n - kLowest)] : std::pow(10.0, n);
}

// A number as the statement's result, as setResult(numberVariant(v)) gives it: a whole
// number of at most 15 digits as an integer, any other as a double.
void storedNumberResult(sqlite3_context* ctx, double v)
{
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) sqlite3_result_int64(ctx, qint64(v));
    else sqlite3_result_double(ctx, v);
}

// Text written into a NUMBER column: converted with the session's settings, or refused.
// With the column's precision and scale (NUMBER(p, s)), the value is rounded to the scale
// (half away from zero) and refused with ORA-01438 when it has more integer digits than
// p - s.
void numberIn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_BLOB || (argc < 3 && type != SQLITE_TEXT)) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    double v = 0;
    if (type == SQLITE_TEXT) {
        const QString t = text(argv[0]);
        bool ok = false;
        v = parseOracleNumber(t, priv(ctx)->session, &ok);
        if (!ok) {
            error(ctx, QStringLiteral("ORA-01722: número inválido: '%1'").arg(t));
            return;
        }
    } else if (type == SQLITE_INTEGER && argc >= 3 && sqlite3_value_int64(argv[2]) <= 0) {
        // Whole numbers in a column without decimals: only the precision to check.
        const qint64 i = sqlite3_value_int64(argv[0]);
        const int digits = int(sqlite3_value_int64(argv[1]) - sqlite3_value_int64(argv[2]));
        if (digits < 19 && std::abs(double(i)) >= powerOfTen(digits)) {
            error(ctx, QStringLiteral("ORA-01438: valor maior que a precisão especificada permitida para esta coluna"));
            return;
        }
        if (sqlite3_value_int64(argv[2]) == 0) {
            sqlite3_result_int64(ctx, i);
            return;
        }
        v = double(i);
    } else {
        v = sqlite3_value_double(argv[0]);
    }
    if (argc >= 3) {
        if (!std::isfinite(v)) {
            error(ctx, QStringLiteral("ORA-01426: estouro numérico"));
            return;
        }
        const int precision = int(sqlite3_value_int64(argv[1]));
        const int scale = int(sqlite3_value_int64(argv[2]));
        v = roundHalfAway(v, scale);
        if (std::fabs(v) >= powerOfTen(precision - scale)) {
            error(ctx, QStringLiteral("ORA-01438: valor maior que a precisão especificada permitida para esta coluna"));
            return;
        }
    }
    storedNumberResult(ctx, v);
}

void dateIn(sqlite3_context* ctx, int, sqlite3_value** argv);

// A text value as SQLite's NUMERIC affinity would store it ('12.5', ' 7 ' become numbers),
// in a copy the caller frees; nullptr when the text is no number to SQLite.
sqlite3_value* asAffinityNumber(sqlite3_value* v)
{
    sqlite3_value* copy = sqlite3_value_dup(v);
    if (!copy) return nullptr;
    const int type = sqlite3_value_numeric_type(copy);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return copy;
    sqlite3_value_free(copy);
    return nullptr;
}

// ORA_STORE_NUMBER(value [, precision, scale]): a value written into a NUMBER column. A text
// that SQLite reads as a number is that number, any other text is read with the session's
// settings or refused (ORA-01722); with the column's precision and scale it is then rounded
// and checked as numberIn does.
void storeNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        numberIn(ctx, argc, argv);
        return;
    }
    sqlite3_value* number = asAffinityNumber(argv[0]);
    if (!number) {
        numberIn(ctx, argc, argv);
        return;
    }
    sqlite3_value* args[3] = {number, argc >= 3 ? argv[1] : nullptr, argc >= 3 ? argv[2] : nullptr};
    if (argc >= 3) numberIn(ctx, argc, args);
    else sqlite3_result_value(ctx, number);
    sqlite3_value_free(number);
}

// ORA_STORE_DATE(value): a value written into a DATE column; a text that is no number to
// SQLite is read as a date with the session's settings or refused.
void storeDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (sqlite3_value* number = asAffinityNumber(argv[0])) {
            sqlite3_result_value(ctx, number);
            sqlite3_value_free(number);
            return;
        }
    }
    dateIn(ctx, argc, argv);
}

// Characters of a UTF-8 text, as SQLite's length() counts them.
qint64 utf8Characters(const unsigned char* p, int bytes)
{
    qint64 n = 0;
    for (int i = 0; i < bytes && p[i]; ++i)
        if ((p[i] & 0xC0) != 0x80) ++n;
    return n;
}

// ORA_STORE_TEXT(value, maximum, column): a value written into a VARCHAR2(n) column, refused
// with Oracle's ORA-12899 when its text is longer than n characters.
void storeText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    qint64 length = 0;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_BLOB: length = sqlite3_value_bytes(argv[0]); break;
    case SQLITE_TEXT: {
        const unsigned char* p = sqlite3_value_text(argv[0]);
        length = utf8Characters(p, sqlite3_value_bytes(argv[0]));
        break;
    }
    default: {
        // A number stored as the text SQLite writes for it.
        sqlite3_value* copy = sqlite3_value_dup(argv[0]);
        if (copy) {
            const unsigned char* p = sqlite3_value_text(copy);
            length = utf8Characters(p, sqlite3_value_bytes(copy));
            sqlite3_value_free(copy);
        }
        break;
    }
    }
    const qint64 maximum = sqlite3_value_int64(argv[1]);
    if (length > maximum) {
        error(ctx, QStringLiteral("ORA-12899: valor muito grande para a coluna %1 (real: %2, máximo: %3)")
                       .arg(text(argv[2])).arg(length).arg(maximum));
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

// ORA_TEXT_FITS(column, value, maximum, ...): refuses the first value longer than its
// column's size with Oracle's ORA-12899.
void textFits(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i + 2 < argc; i += 3) {
        if (sqlite3_value_type(argv[i + 1]) == SQLITE_NULL) continue;
        const qsizetype length = text(argv[i + 1]).size();
        const qint64 maximum = sqlite3_value_int64(argv[i + 2]);
        if (length > maximum) {
            error(ctx, QStringLiteral("ORA-12899: valor muito grande para a coluna %1 (real: %2, máximo: %3)")
                           .arg(text(argv[i])).arg(length).arg(maximum));
            return;
        }
    }
    sqlite3_result_null(ctx);
}

// A value given to a text variable of a block (VARCHAR2(n), CHAR(n)): numbers print as
// TO_CHAR does, and a text longer than n (0: no limit) is refused with ORA-06502, as PL/SQL
// does.
void textIn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QString t;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
    case SQLITE_BLOB: sqlite3_result_value(ctx, argv[0]); return;
    case SQLITE_INTEGER: t = QString::number(sqlite3_value_int64(argv[0])); break;
    case SQLITE_FLOAT:
        if (!std::isfinite(sqlite3_value_double(argv[0]))) {
            error(ctx, QStringLiteral("ORA-01426: estouro numérico"));
            return;
        }
        t = oracleNumberText(sqlite3_value_double(argv[0]), priv(ctx)->session.decimalSeparator);
        break;
    default: t = text(argv[0]); break;
    }
    const qint64 maximum = sqlite3_value_int64(argv[1]);
    if (maximum > 0 && t.size() > maximum) {
        error(ctx, QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor: buffer de string de caracteres muito "
                                  "pequeno (real: %1, máximo: %2)").arg(t.size()).arg(maximum));
        return;
    }
    setResult(ctx, t);
}

// Text written into a DATE column.
void dateIn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString t = text(argv[0]);
    QString why;
    const QDateTime dt = parseOracleDate(t, QString(), &why);
    if (!dt.isValid()) {
        error(ctx, QStringLiteral("%1: '%2'").arg(why, t));
        return;
    }
    sqlite3_result_double(ctx, toDays(dt));
}

// EXTRACT(YEAR FROM d)
void extract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString part = text(argv[0]).toUpper();
    const QDateTime d = fromDays(sqlite3_value_double(argv[1]));
    qint64 v = 0;
    if (part == QLatin1String("YEAR")) v = d.date().year();
    else if (part == QLatin1String("MONTH")) v = d.date().month();
    else if (part == QLatin1String("DAY")) v = d.date().day();
    else if (part == QLatin1String("HOUR")) v = d.time().hour();
    else if (part == QLatin1String("MINUTE")) v = d.time().minute();
    else if (part == QLatin1String("SECOND")) v = d.time().second();
    else {
        error(ctx, QStringLiteral("EXTRACT de %1 não suportado").arg(part));
        return;
    }
    sqlite3_result_int64(ctx, v);
}

} // namespace

void registerOracleFunctions(sqlite3* db, SqliteBackend* d)
{
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static const Fn fns[] = {
        {"ORA_SYSDATE", 0, sysdate, false},     {"ORA_USER", 0, user, false},
        {"ORA_UID", 0, uid, false},             {"ORA_NEXTVAL", 1, nextval, false},
        {"ORA_CURRVAL", 1, currval, false},     {"ORA_ROWSEQ", 3, rowSequence, false},     {"ORA_CONCAT", -1, concat, false},
        {"ORA_NUMBER_IN", 1, numberIn, false},  {"ORA_DATE_IN", 1, dateIn, false},
        {"ORA_NUMBER_IN", 3, numberIn, true},   {"ORA_TEXT_FITS", -1, textFits, true},
        {"ORA_TEXT_IN", 2, textIn, false},
        // The rules of the values an INSERT or UPDATE writes (DialectColumnRules.cpp).
        {"ORA_STORE_NUMBER", 1, storeNumber, true}, {"ORA_STORE_NUMBER", 3, storeNumber, true},
        {"ORA_STORE_DATE", 1, storeDate, true},     {"ORA_STORE_TEXT", 3, storeText, true},
        {"ORA_EXTRACT", 2, extract, true},
        // A text compared with a NUMBER or DATE column: the same conversions, constant for
        // one run of the statement.
        {"ORA_NUMBER_CMP", 1, numberIn, true},  {"ORA_DATE_CMP", 1, dateIn, true},
    };
    for (const Fn& f : fns)
        sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0), d,
                                   f.fn, nullptr, nullptr, nullptr);
    registerOracleLibrary(db, d);
}

} // namespace platform::db
