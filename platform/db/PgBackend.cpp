// The server backend: a PostgreSQL database over libpq (opened on first use, PgLibrary.h),
// spoken to in Oracle SQL.
//
// - The statements are the dialect's (Dialect.h, Target::Postgres), finished for the server
//   (PgDialect.cpp); the functions they call live in the schema korva_ora (PgSupport.cpp),
//   created or brought up to date by the administrator's creation and upgrade commands
//   (installServerSupport); the open writes nothing.
// - Outside an explicit transaction every statement commits by itself. Inside one, each
//   statement runs under a savepoint: a statement that fails is undone alone and the
//   transaction goes on, as on Oracle (the server would abort the whole transaction).
// - Autonomous writes and the DDL of sequences run on a second connection of their own, in
//   autocommit: they survive a rollback of the main transaction and never wait on its locks.
// - SELECT ... FOR UPDATE [NOWAIT] locks the rows on the server.
// - The server's errors come back with the ORA codes the layer reports (SQLSTATE mapped).
#include "platform/db/Backend.h"
#include "platform/db/Dialect.h"
#include "platform/db/DialectTokens.h"
#include "platform/db/LocalDate.h"
#include "platform/db/PgLibrary.h"
#include "platform/db/PgSupport.h"
#include "platform/db/RawCells.h"
#include "platform/db/Server.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/StoredRows.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <poll.h>

namespace platform::db {

using dialect::Step;
using dialect::StepKind;
using dialect::Translation;

namespace {

constexpr int kMaxServerTranslations = 4000;
// The wait for a table lock of LOCK TABLE: the file's wait for its write lock (its busy timeout).
constexpr int kLockWaitMilliseconds = 10000;

// The time limit of a statement (setServerStatementTimeout, Server.h): the server's own
// statement_timeout, and the workstation's wait for an answer a few seconds longer, for a
// server that stops answering altogether (its backend stopped, the network gone).
std::atomic<int> statementTimeoutSeconds{kDefaultServerStatementTimeout};
int clientWaitSeconds(int limit) { return limit + std::min(5, std::max(1, limit)); }

bool isTimeout(const PGresult* r)
{
    const char* state = r ? libpq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state && std::strcmp(state, "57014") == 0;
}

// PostgreSQL type oids the layer reads.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kUnknown = 705, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700,
};

struct Result {
    PGresult* r = nullptr;
    Result() = default;
    explicit Result(PGresult* p) : r(p) {}
    Result(Result&& o) noexcept : r(o.r) { o.r = nullptr; }
    Result& operator=(Result&& o) noexcept
    {
        if (this != &o) {
            if (r) libpq().PQclear(r);
            r = o.r;
            o.r = nullptr;
        }
        return *this;
    }
    ~Result() { if (r) libpq().PQclear(r); }
};

QString field(const PGresult* r, int code)
{
    const char* v = libpq().PQresultErrorField(r, code);
    return v ? QString::fromUtf8(v) : QString();
}

QString primeiraPalavraServidor(const QString& sql)
{
    const QString t = sql.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isLetter()) ++n;
    return t.left(n).toUpper();
}

QString quotedPath(const QStringList& parts)
{
    QStringList q;
    for (const QString& p : parts) q << u'"' + p.toUpper() + u'"';
    return q.join(u'.');
}

// "schema"."name" of a lower-case dotted name.
QString identifier(const QString& dotted)
{
    QStringList q;
    for (QString p : dotted.split(u'.')) q << u'"' + p.replace(u'"', QLatin1String("\"\"")) + u'"';
    return q.join(u'.');
}

// A server error as the layer reports it: Oracle's code where one is meant.
QString mapError(const PGresult* r, const QString& sqlText, PGconn* conn)
{
    if (!r || libpq().PQstatus(conn) == CONNECTION_BAD)
        return QStringLiteral("A conexão com o servidor de banco de dados foi perdida; nada foi gravado e a operação "
                              "pode ser repetida (%1)")
            .arg(QString::fromUtf8(libpq().PQerrorMessage(conn)).trimmed());
    const QString state = field(r, PG_DIAG_SQLSTATE);
    const QString message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    const QString schema = field(r, PG_DIAG_SCHEMA_NAME);
    const QString table = field(r, PG_DIAG_TABLE_NAME);
    const QString column = field(r, PG_DIAG_COLUMN_NAME);
    const QString constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
    const QString owner = schema == QLatin1String("public") || schema.isEmpty() ? QString() : schema.toUpper() + u'.';
    if (message.startsWith(QLatin1String("ORA-"))) return message;
    if (state == QLatin1String("23505"))
        return QStringLiteral("ORA-00001: restrição exclusiva (%1%2) violada").arg(owner, constraint.toUpper());
    if (state == QLatin1String("23502")) {
        QStringList path;
        if (!owner.isEmpty()) path << schema;
        path << table << column;
        if (primeiraPalavraServidor(sqlText) == QLatin1String("UPDATE"))
            return QStringLiteral("ORA-01407: não é possível atualizar (%1) para NULL").arg(quotedPath(path));
        return QStringLiteral("ORA-01400: não é possível inserir NULL em (%1)").arg(quotedPath(path));
    }
    if (state == QLatin1String("23514"))
        return QStringLiteral("ORA-02290: restrição de verificação (%1%2) violada").arg(owner, constraint.toUpper());
    if (state == QLatin1String("23503")) {
        if (message.contains(QLatin1String("update or delete")))
            return QStringLiteral("ORA-02292: restrição de integridade (%1%2) violada - registro filho localizado")
                .arg(owner, constraint.toUpper());
        return QStringLiteral("ORA-02291: restrição de integridade (%1%2) violada - chave mãe não localizada")
            .arg(owner, constraint.toUpper());
    }
    // A write of a generated column (Oracle's codes of a write of a virtual column).
    if (state == QLatin1String("428C9")) {
        static const QRegularExpression named(QStringLiteral("column \"([^\"]+)\""));
        const QRegularExpressionMatch m = named.match(message);
        const QString col = m.hasMatch() ? m.captured(1).toUpper() : column.toUpper();
        if (primeiraPalavraServidor(sqlText) == QLatin1String("UPDATE"))
            return QStringLiteral("ORA-54017: operação UPDATE não permitida em colunas virtuais (%1)").arg(col);
        return QStringLiteral("ORA-54013: operação INSERT não permitida em colunas virtuais (%1)").arg(col);
    }
    if (state == QLatin1String("22001"))
        return QStringLiteral("ORA-12899: valor muito grande para a coluna (%1)").arg(message);
    if (state == QLatin1String("22003"))
        return QStringLiteral("ORA-01438: valor maior que a precisão especificada permitida para esta coluna");
    if (state == QLatin1String("22012")) return QStringLiteral("ORA-01476: o divisor é igual a zero");
    if (state == QLatin1String("22P02")) {
        static const QRegularExpression quotedValue(QStringLiteral("\"(.*)\"$"));
        const QRegularExpressionMatch m = quotedValue.match(message);
        return QStringLiteral("ORA-01722: número inválido: '%1'").arg(m.hasMatch() ? m.captured(1) : message);
    }
    if (state == QLatin1String("22007") || state == QLatin1String("22008"))
        return QStringLiteral("ORA-01858: foi encontrado um caractere não numérico onde era esperado um numérico");
    if (state == QLatin1String("55P03"))
        return QStringLiteral("ORA-00054: recurso ocupado e obtido com NOWAIT especificado ou timeout expirado");
    if (state == QLatin1String("40P01"))
        return QStringLiteral("ORA-00060: detectado um impasse enquanto aguardava recurso");
    if (state == QLatin1String("40001"))
        return QStringLiteral("ORA-08177: não é possível serializar o acesso para esta transação");
    if (state == QLatin1String("42P01")) return QStringLiteral("ORA-00942: a tabela ou view não existe (%1)").arg(message);
    if (state == QLatin1String("42703")) return QStringLiteral("ORA-00904: identificador inválido (%1)").arg(message);
    if (state == QLatin1String("42P07") || state == QLatin1String("42710"))
        return QStringLiteral("ORA-00955: o nome já está sendo usado por um objeto existente (%1)").arg(message);
    if (state == QLatin1String("53100")) return QStringLiteral("Disco cheio: o banco de dados não pôde gravar (%1)").arg(message);
    if (state.startsWith(QLatin1String("08")))
        return QStringLiteral("A conexão com o servidor de banco de dados foi perdida; nada foi gravado e a operação "
                              "pode ser repetida (%1)")
            .arg(message);
    return message.isEmpty() ? QString::fromUtf8(libpq().PQerrorMessage(conn)).trimmed() : message;
}

// A value as the server's text, and its type (0: the server infers it from the place).
struct Param {
    QByteArray text;
    Oid type = 0;
    bool null = true;
};

Param paramOf(const QVariant& v)
{
    Param p;
    if (!v.isValid() || v.isNull()) return p;
    switch (v.typeId()) {
    case QMetaType::Bool:
        p.text = v.toBool() ? "1" : "0";
        p.type = kInt8;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        p.text = QByteArray::number(v.toLongLong());
        p.type = kInt8;
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return p;
        p.text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        p.type = kNumeric;
        break;
    }
    case QMetaType::QDateTime:
        p.text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        p.type = kTimestamp;
        break;
    case QMetaType::QDate:
        p.text = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + " 00:00:00";
        p.type = kTimestamp;
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty()) return p;
        p.text = "\\x" + b.toHex();
        p.type = kBytea;
        break;
    }
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) return p;   // Oracle: an empty text is NULL
        p.text = s.toUtf8();
        break;
    }
    }
    p.null = false;
    return p;
}

// The type a NULL of that kind is sent with (0: the server infers it, as for a text).
Oid nullParamType(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer: return kInt8;
    case FieldKind::Float:
    case FieldKind::Decimal: return kNumeric;
    case FieldKind::Date:
    case FieldKind::DateTime: return kTimestamp;
    case FieldKind::Blob: return kBytea;
    default: return 0;
    }
}

// Which $n a statement names (1-based), so that an unnamed one gets a type.
std::vector<bool> namedParams(const QString& sql, size_t count)
{
    std::vector<bool> used(count + 1, false);
    for (qsizetype i = sql.indexOf(u'$'); i >= 0; i = sql.indexOf(u'$', i + 1)) {
        qsizetype j = i + 1;
        size_t n = 0;
        while (j < sql.size() && sql[j].isDigit()) n = n * 10 + size_t(sql[j++].digitValue());
        if (n >= 1 && n <= count) used[n] = true;
    }
    return used;
}

// The Oracle declared type of a server column type (format_type's text).
QString oracleType(const QString& pgType)
{
    const QString t = pgType.toLower();
    if (t.startsWith(QLatin1String("numeric"))) return QStringLiteral("NUMBER") + t.mid(7).toUpper();
    if (t.startsWith(QLatin1String("character varying"))) return QStringLiteral("VARCHAR2") + t.mid(17);
    if (t.startsWith(QLatin1String("character"))) return QStringLiteral("CHAR") + t.mid(9);
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("date")) return QStringLiteral("DATE");
    if (t == QLatin1String("text")) return QStringLiteral("CLOB");
    if (t == QLatin1String("bytea")) return QStringLiteral("BLOB");
    if (t == QLatin1String("bigint")) return QStringLiteral("NUMBER(19)");
    if (t == QLatin1String("integer") || t == QLatin1String("smallint")) return QStringLiteral("NUMBER(10)");
    if (t.startsWith(QLatin1String("double")) || t == QLatin1String("real")) return QStringLiteral("FLOAT");
    return pgType.toUpper();
}

// The Oracle declared type of a result column.
QString declaredTypeOf(Oid type, int mod)
{
    switch (type) {
    case kInt8: return QStringLiteral("NUMBER(19)");
    case kInt2:
    case kInt4:
    case kOid:
    case kBool: return QStringLiteral("NUMBER(10)");
    case kNumeric:
        if (mod < 4) return QStringLiteral("NUMBER");
        return QStringLiteral("NUMBER(%1,%2)").arg(((mod - 4) >> 16) & 0xffff).arg((mod - 4) & 0xffff);
    case kFloat4:
    case kFloat8: return QStringLiteral("FLOAT");
    case kDate:
    case kTimestamp:
    case kTimestampTz: return QStringLiteral("DATE");
    case kBytea: return QStringLiteral("BLOB");
    case kVarchar:
    case kBpchar: return mod >= 4 ? QStringLiteral("VARCHAR2(%1)").arg(mod - 4) : QStringLiteral("VARCHAR2(4000)");
    case kText:
    case kUnknown: return QStringLiteral("VARCHAR2");
    default: return QString();
    }
}

// yyyy-mm-dd[ hh:mi:ss[.ffffff]] as a Julian day and the milliseconds of the day; false
// for a text of another form (a year of five digits, BC).
bool parseTimestampParts(const char* s, int n, qint64* julianDay, int* msOfDay)
{
    auto num = [&](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len && i < n; ++i) v = v * 10 + (s[i] - '0');
        return v;
    };
    if (n < 10) return false;
    const QDate date(num(0, 4), num(5, 2), num(8, 2));
    int ms = 0;
    if (n >= 19) ms = ((num(11, 2) * 60 + num(14, 2)) * 60 + num(17, 2)) * 1000;
    if (n >= 21 && s[19] == '.') ms += num(20, std::min(3, n - 20)) * (n - 20 >= 3 ? 1 : n - 20 == 2 ? 10 : 100);
    *julianDay = date.toJulianDay();
    *msOfDay = ms;
    return date.isValid();
}

QDateTime parseTimestamp(const char* s, int n)
{
    qint64 jd = 0;
    int ms = 0;
    if (n < 10) return {};
    parseTimestampParts(s, n, &jd, &ms);
    return localDateTime(jd, ms);
}

// The stored day number of a server timestamp (days since 1899-12-30 on the wall clock), as
// toDays() of the date the statement's value() gives.
bool timestampDays(const char* s, int n, double* days)
{
    constexpr qint64 kPgEpochJulian = 2415019;   // 1899-12-30
    qint64 jd = 0;
    int ms = 0;
    if (!parseTimestampParts(s, n, &jd, &ms)) return false;
    *days = double(jd - kPgEpochJulian) + double(ms) / 86400000.0;
    return true;
}

class PgBackend;

class PgStatement final : public Statement, public RawCells {
public:
    PgStatement(PgBackend* d, std::shared_ptr<const Translation> t) : d(d), m_tr(std::move(t))
    {
        m_values.resize(size_t(m_tr->params.size() + m_tr->localCount));
    }

    const QString& sql() const override { return m_tr->safeSql; }
    int parameterCount() const override { return int(m_tr->params.size()); }
    QString parameterName(int index) const override { return m_tr->params.value(index); }
    int parameterIndex(const QString& name) const override
    {
        QString n = name.startsWith(u':') ? name.mid(1) : name;
        return int(m_tr->params.indexOf(n.toUpper()));
    }
    void bind(int index, const QVariant& value, FieldKind kind, ParamDirection) override
    {
        if (index < 0 || index >= parameterCount())
            throw Error(QStringLiteral("Parâmetro %1 fora da faixa").arg(index + 1), sql());
        m_values[size_t(index)] = value;
        if (m_bindKinds.size() < m_values.size()) m_bindKinds.resize(m_values.size(), FieldKind::Unknown);
        m_bindKinds[size_t(index)] = kind;
    }

    void execute() override;
    void executeQueued(std::function<void(Statement&)> answered) override;
    // Stands on the answer of a run of this statement's text that was queued (executeQueued).
    void takeAnswer(Result r)
    {
        reset();
        m_step = &m_tr->steps.back();
        m_changes = libpq().PQresultStatus(r.r) == PGRES_COMMAND_OK ? QByteArray(libpq().PQcmdTuples(r.r)).toLongLong() : 0;
        m_result = std::move(r);
    }
    bool next() override
    {
        if (m_rows) {
            if (m_rows->pos < m_rows->rows.size()) {
                ++m_rows->pos;
                m_onRow = true;
                return true;
            }
            m_rows->pos = m_rows->rows.size() + 1;
            m_onRow = false;
            return false;
        }
        if (!m_result.r || m_row + 1 >= libpq().PQntuples(m_result.r)) {
            m_onRow = false;
            m_row = m_result.r ? libpq().PQntuples(m_result.r) : 0;
            return false;
        }
        ++m_row;
        m_onRow = true;
        return true;
    }
    void reset() override
    {
        m_result = Result();
        m_rows.reset();
        m_onRow = false;
        m_row = -1;
    }

    int columnCount() const override
    {
        if (m_rows) return int(m_rows->columns.size());
        return m_result.r ? libpq().PQnfields(m_result.r) : 0;
    }
    QString columnName(int col) const override
    {
        if (m_rows) return m_rows->columns.value(col);
        if (!m_result.r) return {};
        if (m_step && size_t(col) < m_step->longNames.size() && !m_step->longNames[size_t(col)].isEmpty())
            return m_step->longNames[size_t(col)];
        const QString n = QString::fromUtf8(libpq().PQfname(m_result.r, col));
        // Unquoted names are folded to lower case by the server; Oracle's are upper case.
        return n == n.toLower() ? n.toUpper() : n;
    }
    FieldKind columnKind(int col) const override;
    int columnSize(int col) const override
    {
        if (m_rows || !m_result.r) return 0;
        int size = 0;
        dialect::kindOfDeclaredType(declaredTypeOf(libpq().PQftype(m_result.r, col), libpq().PQfmod(m_result.r, col)), &size);
        return size;
    }
    bool isNull(int col) const override
    {
        if (m_rows) return db::isNull(rowValue(col));
        return !m_onRow || libpq().PQgetisnull(m_result.r, m_row, col);
    }
    QVariant value(int col) const override;
    qint64 asInt64(int col) const override
    {
        if (m_rows) return rowValue(col).toLongLong();
        if (!m_onRow || libpq().PQgetisnull(m_result.r, m_row, col)) return 0;
        const char* s = libpq().PQgetvalue(m_result.r, m_row, col);
        const Oid t = libpq().PQftype(m_result.r, col);
        if (t == kInt8 || t == kInt4 || t == kInt2) return std::strtoll(s, nullptr, 10);
        return qint64(std::strtod(s, nullptr));
    }
    double asDouble(int col) const override
    {
        if (m_rows) return rowValue(col).toDouble();
        if (!m_onRow || libpq().PQgetisnull(m_result.r, m_row, col)) return 0;
        return std::strtod(libpq().PQgetvalue(m_result.r, m_row, col), nullptr);
    }
    QString asString(int col) const override
    {
        if (m_rows) return value(col).toString();
        if (!m_onRow || libpq().PQgetisnull(m_result.r, m_row, col)) return {};
        const Oid t = libpq().PQftype(m_result.r, col);
        if (t == kTimestamp || t == kDate || t == kTimestampTz || t == kBytea) return value(col).toString();
        const char* s = libpq().PQgetvalue(m_result.r, m_row, col);
        int length = libpq().PQgetlength(m_result.r, m_row, col);
        if (t == kNumeric && std::memchr(s, '.', size_t(length)) && !std::memchr(s, 'e', size_t(length))) {
            // The number as the file reads it: the zeros of the column's scale are no digits
            // of it (a NUMBER(15,4) of 50 read "50.0000").
            while (length > 0 && s[length - 1] == '0') --length;
            if (length > 0 && s[length - 1] == '.') --length;
        }
        return QString::fromUtf8(s, length);
    }
    const char* rawText(int col, int* length) const override
    {
        if (m_rows || !m_onRow || libpq().PQgetisnull(m_result.r, m_row, col)) return nullptr;
        const Oid t = libpq().PQftype(m_result.r, col);
        if (t == kTimestamp || t == kDate || t == kTimestampTz || t == kBytea) return nullptr;
        *length = libpq().PQgetlength(m_result.r, m_row, col);
        return libpq().PQgetvalue(m_result.r, m_row, col);
    }
    bool asDays(int col, double* days) const override
    {
        if (m_rows || !m_onRow || libpq().PQgetisnull(m_result.r, m_row, col)) return false;
        const Oid t = libpq().PQftype(m_result.r, col);
        if (t != kTimestamp && t != kDate && t != kTimestampTz) return false;
        return timestampDays(libpq().PQgetvalue(m_result.r, m_row, col), libpq().PQgetlength(m_result.r, m_row, col), days);
    }
    QVariant outValue(int index) const override
    {
        if (index < 0 || size_t(index) >= m_outs.size()) return {};
        return m_outs[size_t(index)];
    }
    qint64 rowsAffected() const override { return m_changes; }

private:
    using Rows = StoredRows;
    PgBackend* d;
    std::shared_ptr<const Translation> m_tr;
    std::vector<QVariant> m_values;
    std::vector<FieldKind> m_bindKinds;   // the kinds given at bind: a NULL travels typed
    std::vector<QVariant> m_outs;
    Result m_result;
    const Step* m_step = nullptr;
    int m_row = -1;
    bool m_onRow = false;
    qint64 m_changes = 0;
    std::optional<Rows> m_rows;
    mutable std::vector<FieldKind> m_kinds;
    bool m_unitUndoes = false;   // the statements run belong to a block whose failure is undone whole

    QVariant rowValue(int col) const
    {
        if (!m_rows || m_rows->pos == 0 || m_rows->pos > m_rows->rows.size()) return {};
        const auto& row = m_rows->rows[m_rows->pos - 1];
        return size_t(col) < row.size() ? row[size_t(col)] : QVariant();
    }
    void setOut(size_t p, const QVariant& v)
    {
        if (m_outs.size() < m_values.size()) m_outs.resize(m_values.size());
        m_outs[p] = v;
        m_values[p] = v;
    }
    QVariant cell(const PGresult* r, int row, int col) const;
    Result run(const QString& sql);
    std::vector<QVariant> evaluate(const QString& selectSql);
    void runCall(const Step& step);
    void selectInto(const Step& step);
    void materialize(const Step& step);
    void runSteps();
    template <typename Begin, typename Finish>
    void runStep(const Step& step, bool needsUnit, Begin& begin, Finish& finish, bool& savepoint, bool& ownTx);
};

class PgBackend final : public Backend, public dialect::Context {
public:
    QString address;     // without a password
    PGconn* conn = nullptr;
    PGconn* side = nullptr;
    bool explicitTx = false;
    // The workstation gave up waiting for the connection's answer: it is treated as lost.
    bool connStuck = false, sideStuck = false;
    // The open transaction lost its connection or a statement ran out of time: it can only
    // be rolled back (the server undid it or will), never continued nor committed.
    bool txBroken = false;
    QString brokenWhy;   // the failure that broke it
    // The statement time limit of this connection's sessions, in seconds (0: none).
    int timeLimit = statementTimeoutSeconds.load();
    QHash<QString, std::shared_ptr<const Translation>> translations;
    QHash<QString, std::vector<std::pair<QString, QString>>> columns;   // table -> (COLUMN, Oracle type)
    QSet<QString> columnsOfSchemaRead;   // registered schemas whose tables' columns were read at once
    // The session settings last given to the server.
    QString syncedUser;
    qint64 syncedUid = -1;
    double syncedOffset = std::nan("");
    QChar syncedDecimal, syncedGroup;
    QString syncedWindow;
    QVariantHash syncedPackage;
    // A benchmark's recorder of what is sent (Server.h), and what the statements being sent are for.
    std::function<void(const SentStatement&)> recorder;
    SentStatement::Purpose sending = SentStatement::Purpose::Work;
    struct Sending {
        PgBackend& b;
        SentStatement::Purpose before;
        Sending(PgBackend& backend, SentStatement::Purpose p) : b(backend), before(backend.sending) { b.sending = p; }
        ~Sending() { b.sending = before; }
    };
    using SentClock = std::chrono::steady_clock;

    void recordSent(PGconn* c, const QByteArray& sql, const std::vector<Param>& params, const std::vector<Oid>& types,
                    SentClock::time_point since, SentStatement::Purpose purpose, const PGresult* result)
    {
        SentStatement sent;
        const ExecStatusType status = result ? libpq().PQresultStatus(result) : PGRES_FATAL_ERROR;
        sent.failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
        sent.connection = c == side ? 1 : 0;
        sent.purpose = purpose;
        sent.sql = sql;
        for (size_t i = 0; i < params.size(); ++i) {
            sent.values.push_back(params[i].text);
            sent.isNull.push_back(params[i].null);
            sent.types.push_back(types[i]);
        }
        sent.milliseconds = std::chrono::duration<double, std::milli>(SentClock::now() - since).count();
        recorder(sent);
    }
    bool lost(PGconn* c) const
    {
        return libpq().PQstatus(c) == CONNECTION_BAD || (c == conn && connStuck) || (c == side && sideStuck);
    }

    // Waits until PQgetResult(c) would not block, at most until the deadline (with a time
    // limit; without one it leaves the wait to libpq): a server that stops answering leaves
    // the connection given up for lost (false).
    using WaitClock = std::chrono::steady_clock;
    WaitClock::time_point answerDeadline() const { return WaitClock::now() + std::chrono::seconds(clientWaitSeconds(timeLimit)); }
    bool waitReady(PGconn* c, WaitClock::time_point deadline)
    {
        while (timeLimit > 0 && libpq().PQisBusy(c)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WaitClock::now());
            pollfd p{libpq().PQsocket(c), POLLIN, 0};
            // No socket: libpq closed it on a failure, which PQgetResult reports.
            if (p.fd < 0) break;
            const int n = left.count() > 0 ? ::poll(&p, 1, int(std::min<qint64>(left.count(), 60000))) : 0;
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 && WaitClock::now() >= deadline) {
                (c == conn ? connStuck : sideStuck) = true;
                return false;
            }
            if (!libpq().PQconsumeInput(c)) break;
        }
        return true;
    }
    // The next result on c (PQgetResult), waited for at most the statement time limit and a
    // margin; nullptr at the end of a statement's results, or when the server stopped
    // answering (the connection is then lost()).
    PGresult* nextResult(PGconn* c)
    {
        if (!waitReady(c, answerDeadline())) return nullptr;
        return libpq().PQgetResult(c);
    }

    // The result of what was sent on c, as PQexec gives it (the first failure, else the
    // last result), waiting at most the statement time limit and a margin: a server that
    // stops answering leaves the connection given up for lost (nullptr).
    PGresult* await(PGconn* c)
    {
        const auto deadline = answerDeadline();
        PGresult* kept = nullptr;
        for (;;) {
            if (!waitReady(c, deadline)) {
                if (kept) libpq().PQclear(kept);
                return nullptr;
            }
            PGresult* r = libpq().PQgetResult(c);
            if (!r) break;
            const ExecStatusType st = libpq().PQresultStatus(r);
            if (kept && libpq().PQresultStatus(kept) == PGRES_FATAL_ERROR) {
                libpq().PQclear(r);
            } else {
                if (kept) libpq().PQclear(kept);
                kept = r;
            }
            if (st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH) break;
            if (lost(c)) break;
        }
        return kept;
    }
    // The waits for the server's answer on either connection (Server.h, serverRoundTrips).
    qint64 roundTrips = 0;
    PGresult* execNow(PGconn* c, const char* sql)
    {
        // Savepoints and the transaction's start change no row: the reads kept stay.
        if (c != conn || (std::strncmp(sql, "SAVEPOINT ", 10) != 0 && std::strncmp(sql, "RELEASE ", 8) != 0 && std::strcmp(sql, "BEGIN") != 0))
            dropKnownReads();
        if (lost(c) || !libpq().PQsendQuery(c, sql)) return nullptr;
        ++roundTrips;
        return await(c);
    }
    PGresult* execParamsNow(PGconn* c, const char* sql, int count, const Oid* types, const char* const* texts, int resultFormat)
    {
        if (sending != SentStatement::Purpose::Catalog) dropKnownReads();
        if (lost(c) || !libpq().PQsendQueryParams(c, sql, count, types, texts, nullptr, nullptr, resultFormat)) return nullptr;
        ++roundTrips;
        return await(c);
    }

    // A failure of the connection c as the layer reports it. A connection lost (or given up)
    // and a statement out of time are ConnectionLost; inside the open transaction they
    // break it: it can only be rolled back.
    [[noreturn]] void fail(const PGresult* r, const QString& sql, PGconn* c, const QString& shown)
    {
        const bool gone = !r || lost(c);
        if (!gone && !isTimeout(r)) throw Error(mapError(r, sql, c), shown);
        const bool inTx = c == conn && explicitTx;
        try {
            lostMessage(c, gone, inTx, shown);
        } catch (const ConnectionLost& e) {
            // What broke the transaction is what every later statement of it says.
            if (inTx && !txBroken) {
                txBroken = true;
                brokenWhy = e.message();
            }
            throw;
        }
    }
    [[noreturn]] void lostMessage(PGconn* c, bool gone, bool inTx, const QString& shown)
    {
        if (c == conn ? connStuck : c == side && sideStuck)
            throw ConnectionLost(QStringLiteral("O servidor de banco de dados não respondeu em %1 s e a conexão com ele foi "
                                                "abandonada; nada foi gravado e a operação pode ser repetida")
                                     .arg(clientWaitSeconds(timeLimit)),
                                 shown);
        if (!gone)
            throw ConnectionLost(QStringLiteral("O servidor de banco de dados interrompeu o comando no limite de tempo de %1 s "
                                                "(configuração DATABASE_STATEMENT_TIMEOUT); nada foi gravado e a operação pode "
                                                "ser repetida")
                                     .arg(timeLimit),
                                 shown);
        throw ConnectionLost(QStringLiteral("A conexão com o servidor de banco de dados foi perdida%1; nada foi gravado e a "
                                            "operação pode ser repetida (%2)")
                                 .arg(inTx ? QStringLiteral(" durante a transação") : QString(),
                                      QString::fromUtf8(libpq().PQerrorMessage(c)).simplified()),
                             shown);
    }
    // The transaction can only be rolled back: why, as the user reads it.
    QString brokenTransaction() const
    {
        if (!brokenWhy.isEmpty()) return brokenWhy;
        return lost(conn) ? QStringLiteral("A conexão com o servidor de banco de dados foi perdida durante a transação; nada foi "
                                           "gravado e a operação pode ser repetida")
                          : QStringLiteral("A transação foi interrompida por um comando fora do limite de tempo; nada foi "
                                           "gravado e a operação pode ser repetida");
    }

    // A command, recorded when a recorder listens.
    PGresult* sendCommand(PGconn* c, const char* sql)
    {
        if (!recorder) return execNow(c, sql);
        const auto since = SentClock::now();
        PGresult* r = execNow(c, sql);
        const bool undo = std::strncmp(sql, "SAVEPOINT ", 10) == 0 || std::strncmp(sql, "RELEASE ", 8) == 0
                          || std::strncmp(sql, "ROLLBACK TO ", 12) == 0;
        recordSent(c, QByteArray(sql), {}, {}, since, undo ? SentStatement::Purpose::Undo : sending, r);
        return r;
    }

    ~PgBackend() override
    {
        translations.clear();
        if (side) libpq().PQfinish(side);
        if (conn) libpq().PQfinish(conn);
    }

    const char* engine() const override { return "postgresql"; }
    const QString& location() const override { return address; }
    QString autonomousLocation() const override { return address; }
    dialect::Target target() const override { return dialect::Target::Postgres; }

    std::shared_ptr<const Translation> translation(const QString& sql)
    {
        auto it = translations.constFind(sql);
        if (it != translations.constEnd()) return *it;
        std::shared_ptr<const Translation> t;
        try {
            Translation tr = dialect::translate(sql, *this);
            dialect::finishForPostgres(tr, schemas);
            t = std::make_shared<const Translation>(std::move(tr));
        } catch (const Error& e) {
            const bool secret = sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
            throw Error(e.message(), secret ? QStringLiteral("SET ROLE ... IDENTIFIED BY ********") : sql);
        }
        if (t->cacheable) {
            if (translations.size() >= kMaxServerTranslations) translations.clear();
            translations.insert(sql, t);
        }
        return t;
    }

    std::unique_ptr<Statement> prepare(const QString& oracleSql) override
    {
        return std::make_unique<PgStatement>(this, translation(oracleSql));
    }

    bool serverInTransaction() const { return libpq().PQtransactionStatus(conn) != PQTRANS_IDLE; }

    // A command without values and without rows; throws the mapped error.
    void command(PGconn* c, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        Result r(sendCommand(c, text.constData()));
        const ExecStatusType s = r.r ? libpq().PQresultStatus(r.r) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail(r.r, sql, c, sql);
    }
    void quietly(PGconn* c, const char* sql) { libpq().PQclear(sendCommand(c, sql)); }

    // A statement ready to be sent: its text and its values as the server takes them.
    struct Outgoing {
        QString shown;
        QByteArray sql;
        std::vector<Param> params;
        std::vector<const char*> texts;
        std::vector<Oid> types;
        SentStatement::Purpose purpose = SentStatement::Purpose::Work;
        bool reusable = true;   // may be prepared on the server
    };
    Outgoing outgoing(const QString& sql, const std::vector<QVariant>& values, const QString& shown,
                      const std::vector<FieldKind>* kinds = nullptr) const
    {
        Outgoing o;
        o.shown = shown;
        o.purpose = sending;
        const std::vector<bool> used = namedParams(sql, values.size());
        size_t count = 0;
        for (size_t n = 1; n < used.size(); ++n)
            if (used[n]) count = n;
        o.params.resize(count);
        o.texts.resize(count);
        o.types.resize(count);
        for (size_t i = 0; i < count; ++i) {
            Param& p = o.params[i];
            p = paramOf(values[i]);
            // A NULL of a number, date or bytes parameter goes with its type: the server
            // cannot tell the type of "$1 IS NULL OR col = $1" from the NULL alone.
            if (p.null && kinds && i < kinds->size()) p.type = nullParamType((*kinds)[i]);
            o.texts[i] = p.null ? nullptr : p.text.constData();
            o.types[i] = used[i + 1] ? p.type : (p.type ? p.type : Oid(kText));
        }
        o.sql = sql.toUtf8();
        return o;
    }
    static Outgoing plainCommand(const char* sql)
    {
        Outgoing o;
        o.sql = QByteArray(sql);
        o.shown = QString::fromLatin1(sql);
        o.purpose = SentStatement::Purpose::Undo;
        return o;
    }
    void check(PGconn* c, const Result& r, const Outgoing& o)
    {
        const ExecStatusType s = r.r ? libpq().PQresultStatus(r.r) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail(r.r, QString::fromUtf8(o.sql), c, o.shown);
    }

    Result exec(PGconn* c, const QString& sql, const std::vector<QVariant>& values, const QString& shown,
                int resultFormat = 0, const std::vector<FieldKind>* kinds = nullptr)
    {
        const Outgoing o = outgoing(sql, values, shown, kinds);
        const auto since = recorder ? SentClock::now() : SentClock::time_point();
        Result r(execParamsNow(c, o.sql.constData(), int(o.params.size()), o.types.data(), o.texts.data(), resultFormat));
        if (recorder) recordSent(c, o.sql, o.params, o.types, since, o.purpose, r.r);
        const ExecStatusType s = r.r ? libpq().PQresultStatus(r.r) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) fail(r.r, sql, c, shown);
        return r;
    }

    // Sends the statements in one round trip (libpq's pipeline mode) and gives their results in
    // order; `syncAfter[i]` ends the server's implicit transaction after statement i (outside a
    // transaction each statement that ends so commits alone, as one sent by itself does). A
    // statement after a failed one in the same stretch comes back PGRES_PIPELINE_ABORTED, not
    // run; the last statement always ends a stretch. The round trip's time is recorded on the
    // program's statement, none on the layer's own. Every result is waited for as await()
    // waits (nextResult): a server that stops answering leaves the results not come null and
    // the connection given up for lost; a connection lost leaves them null too.
    std::vector<Result> pipeline(PGconn* c, const std::vector<Outgoing>& out, std::vector<bool> syncAfter)
    {
        if (!std::exchange(knownReadsSafeSend, false)) dropKnownReads();
        const LibPq& pq = libpq();
        const auto since = recorder ? SentClock::now() : SentClock::time_point();
        syncAfter.back() = true;
        std::vector<Result> results(out.size());
        std::vector<QByteArray> keys(out.size());   // of the statements prepared now
        struct Sent {
            size_t piece;
            bool prepare, syncAfter;
        };
        std::vector<Sent> sent;
        bool unsynced = false, broken = false;
        if (!lost(c) && pq.PQenterPipelineMode(c) == 1) {
            if (c == conn && deallocatePending) {
                static const Outgoing deallocate = plainCommand("DEALLOCATE ALL");
                // Apart (a Sync after it): its failure would not touch the statements.
                if (pq.PQsendQueryParams(c, deallocate.sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1
                    && pq.PQpipelineSync(c) == 1) {
                    sent.push_back({out.size(), false, true});
                    deallocatePending = false;
                }
            }
            for (size_t i = 0; i < out.size(); ++i) {
                const Outgoing& o = out[i];
                const int n = int(o.params.size());
                bool fresh = false;
                const QByteArray name = c == conn && o.purpose == SentStatement::Purpose::Work && o.reusable
                                            ? preparedName(o, &fresh, &keys[i])
                                            : QByteArray();
                if (fresh) {
                    if (pq.PQsendPrepare(c, name.constData(), o.sql.constData(), n, o.types.data()) != 1) break;
                    sent.push_back({i, true, false});
                    unsynced = true;
                }
                const int ok = name.isEmpty() ? pq.PQsendQueryParams(c, o.sql.constData(), n, o.types.data(), o.texts.data(), nullptr, nullptr, 0)
                                              : pq.PQsendQueryPrepared(c, name.constData(), n, o.texts.data(), nullptr, nullptr, 0);
                if (ok != 1) break;
                sent.push_back({i, false, syncAfter[i]});
                unsynced = true;
                if (syncAfter[i]) {
                    if (pq.PQpipelineSync(c) != 1) {
                        broken = true;
                        break;
                    }
                    unsynced = false;
                }
            }
            if (unsynced && !broken) pq.PQpipelineSync(c);
            if (!sent.empty()) ++roundTrips;
            for (size_t k = 0; k < sent.size(); ++k) {
                PGresult* r = nextResult(c);
                if (!r) break;
                const Sent& x = sent[k];
                if (x.piece >= out.size()) {
                    pq.PQclear(r);
                } else if (x.prepare) {
                    // A text the server refuses is not prepared: its error is the statement's.
                    if (pq.PQresultStatus(r) != PGRES_COMMAND_OK) {
                        prepared.remove(keys[x.piece]);
                        results[x.piece] = Result(r);
                    } else {
                        pq.PQclear(r);
                    }
                } else if (results[x.piece].r) {
                    pq.PQclear(r);
                } else {
                    results[x.piece] = Result(r);
                }
                // Up to the end of this statement's results.
                while (!lost(c))
                    if (PGresult* rest = nextResult(c))
                        pq.PQclear(rest);
                    else
                        break;
                if (lost(c)) break;
                if (x.syncAfter || k + 1 == sent.size()) {
                    PGresult* sync = nextResult(c);   // PGRES_PIPELINE_SYNC
                    if (!sync) break;
                    pq.PQclear(sync);
                }
            }
            // Results left unread (a connection lost or given up, a send that failed): the
            // connection cannot leave pipeline mode and is given up, to be set up anew.
            if (pq.PQexitPipelineMode(c) != 1 && !lost(c)) (c == conn ? connStuck : sideStuck) = true;
        }
        if (recorder)
            for (size_t i = 0; i < out.size(); ++i)
                recordSent(c, out[i].sql, out[i].params, out[i].types, out[i].purpose == sending ? since : SentClock::now(),
                           out[i].purpose, results[i].r);
        return results;
    }
    // The program's statements are prepared on the server by their text and the types of their
    // values, the first time they run: the server parses and plans them once for the connection
    // instead of at every run (an import runs about 160 texts 1,100 times; the server's work on
    // them took a third less). Up to kMaxPrepared of them; a change of the schema made here
    // drops them all, and a new connection (another server process) starts without any.
    static constexpr int kMaxPrepared = 2000;
    QHash<QByteArray, QByteArray> prepared;   // text and types -> name
    int preparedBackend = 0;
    bool deallocatePending = false;
    QByteArray preparedName(const Outgoing& o, bool* fresh, QByteArray* key)
    {
        const int backend = libpq().PQbackendPID(conn);
        if (backend != preparedBackend) {
            prepared.clear();
            preparedBackend = backend;
            deallocatePending = false;
        }
        *key = o.sql;
        key->append('\0').append(reinterpret_cast<const char*>(o.types.data()), qsizetype(o.types.size() * sizeof(Oid)));
        auto it = prepared.constFind(*key);
        if (it != prepared.constEnd()) return *it;
        if (prepared.size() >= kMaxPrepared) return {};
        *fresh = true;
        return *prepared.insert(*key, QByteArrayLiteral("ora_p") + QByteArray::number(++preparedCount));
    }
    qint64 preparedCount = 0;
    static bool pipelineAvailable() { return libpq().PQenterPipelineMode != nullptr; }

    // Runs one statement of the main connection; inside a transaction under a savepoint of
    // its own, so that a failure undoes it alone, unless `unitUndoes` (the statement belongs to
    // a unit, a block, whose failure is undone whole). The session settings that changed, the
    // savepoint, the statement and its release travel in one round trip; a failure costs one
    // more (the rollback to the savepoint).
    Result statement(const QString& sql, const std::vector<QVariant>& values, const QString& shown,
                     const std::vector<FieldKind>* kinds = nullptr, bool unitUndoes = false, bool reusable = true)
    {
        reconnectIfLost();
        refuseAfterQueue(shown);
        const bool savepoint = serverInTransaction() && !unitUndoes;
        std::optional<Outgoing> settings = sessionSettings();
        if (!pipelineAvailable()) {
            if (settings) {
                Sending purpose(*this, SentStatement::Purpose::Session);
                exec(conn, QString::fromUtf8(settings->sql), settingsValues, settings->shown);
                sessionSent();
            }
            if (!savepoint) return exec(conn, sql, values, shown, 0, kinds);
            quietly(conn, "SAVEPOINT ora_stmt");
            try {
                Result r = exec(conn, sql, values, shown, 0, kinds);
                quietly(conn, "RELEASE ora_stmt");
                return r;
            } catch (...) {
                quietly(conn, "ROLLBACK TO ora_stmt; RELEASE ora_stmt");
                throw;
            }
        }
        // A read over the known tables answered already (Connection::KnownReads); the
        // statement's own text and values decide whether it leaves the answers kept.
        QByteArray knownKey;
        if (!knownTables.isEmpty()) {
            const KnownUse use = knownUse(sql);
            if (use == KnownUse::Drops) dropKnownReads();
            else if (use == KnownUse::Kept && reusable && !unitUndoes && libpq().PQcopyResult) {
                knownKey = knownReadKey(outgoing(sql, values, shown, kinds));
                auto it = knownReads.constFind(knownKey);
                if (it != knownReads.constEnd())
                    return Result(libpq().PQcopyResult(it->get()->r, PG_COPYRES_ATTRS | PG_COPYRES_TUPLES));
            }
        }
        std::vector<Outgoing> out;
        std::vector<bool> syncAfter;
        // The statements queued since the last round trip go first, under a savepoint of their
        // own, with the settings they were queued under (the ones that changed since follow).
        QueueSent q = queueFirst(out, syncAfter);
        const size_t settingsAt = out.size();
        if (settings) {
            out.push_back(std::move(*settings));
            syncAfter.push_back(!serverInTransaction());   // outside a transaction they hold whatever follows
        }
        if (savepoint) {
            out.push_back(plainCommand("SAVEPOINT ora_stmt"));
            syncAfter.push_back(false);
        }
        const size_t mine = out.size();
        out.push_back(outgoing(sql, values, shown, kinds));
        if (!reusable) out.back().reusable = false;
        syncAfter.push_back(false);
        if (savepoint) {
            out.push_back(plainCommand("RELEASE ora_stmt"));
            syncAfter.push_back(false);
        }
        knownReadsSafeSend = !knownTables.isEmpty();   // judged above; the queued writes when queued
        std::vector<Result> results = pipeline(conn, out, syncAfter);
        if (q.release) check(conn, results[0], out[0]);
        // A queued statement refused undoes the settings sent after it too: they stay unsent.
        // Its failure comes out of a statement that is not its own, whose caller may take it
        // for its own and go on: the transaction refuses everything but its rollback from now.
        try {
            writesSent(q.writes, results, out, q.at);
        } catch (const Error& e) {
            if (!txBroken) queueRefused = e.message();
            throw;
        }
        if (settings) {
            check(conn, results[settingsAt], out[settingsAt]);
            sessionSent();
        }
        if (savepoint) check(conn, results[mine - 1], out[mine - 1]);
        const ExecStatusType s = results[mine].r ? libpq().PQresultStatus(results[mine].r) : PGRES_FATAL_ERROR;
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            // A table changed under a prepared statement by another connection: the server
            // refuses to run its plan again ("cached plan must not change result type"). The
            // prepared statements go, and the statement runs once more (it was undone).
            const char* state = libpq().PQresultErrorField(results[mine].r, PG_DIAG_SQLSTATE);
            const bool stale = reusable && state && std::strcmp(state, "0A000") == 0
                               && std::strstr(libpq().PQresultErrorField(results[mine].r, PG_DIAG_MESSAGE_PRIMARY), "cached plan");
            // A lost connection or a statement out of time breaks the transaction (fail());
            // any other failure is undone alone and the transaction goes on.
            if (savepoint && !lost(conn)) quietly(conn, "ROLLBACK TO ora_stmt; RELEASE ora_stmt");
            if (stale && !lost(conn)) {
                prepared.clear();
                deallocatePending = true;
                return statement(sql, values, shown, kinds, unitUndoes, false);
            }
            fail(results[mine].r, sql, conn, shown);
        }
        if (savepoint) check(conn, results[mine + 1], out[mine + 1]);
        if (!knownKey.isEmpty() && !knownTables.isEmpty() && s == PGRES_TUPLES_OK)
            if (PGresult* copy = libpq().PQcopyResult(results[mine].r, PG_COPYRES_ATTRS | PG_COPYRES_TUPLES))
                knownReads.insert(knownKey, std::make_shared<Result>(copy));
        return std::move(results[mine]);
    }

    // Connection::KnownReads: the tables named, and the answers kept of reads over them only.
    QSet<QString> knownTables;
    QHash<QByteArray, std::shared_ptr<Result>> knownReads;
    bool knownReadsSafeSend = false;   // the next pipeline was judged by statement()
    void setKnownReads(const QStringList& tables) override
    {
        knownReads.clear();
        knownTables.clear();
        knownUses.clear();
        for (const QString& t : tables) knownTables.insert(t.toLower());
    }
    void dropKnownReads() { knownReads.clear(); }
    enum class KnownUse { Kept, Leaves, Drops };
    // Kept: a plain SELECT over known tables only, calling none of the server's functions but
    // ones that give the same for the same values, and locking nothing. Leaves: any other
    // SELECT, and a write that names no known table (the caller vouches for what the server's
    // functions and triggers write). Drops: a write that names a known table.
    QHash<QString, KnownUse> knownUses;   // by text: a statement's texts repeat (its values go apart)
    KnownUse knownUse(const QString& sql)
    {
        auto it = knownUses.constFind(sql);
        if (it != knownUses.constEnd()) return *it;
        const KnownUse use = judgeKnownUse(sql);
        if (knownUses.size() < 4096) knownUses.insert(sql, use);
        return use;
    }
    KnownUse judgeKnownUse(const QString& sql) const
    {
        static const QRegularExpression relation(QStringLiteral("\"([^\"]+)\"\\s*\\.\\s*\"([^\"]+)\""));
        static const QRegularExpression call(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_$]*)\\s*\\("));
        static const QRegularExpression select(QStringLiteral("^\\s*SELECT\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression locks(QStringLiteral("\\bFOR\\s+(UPDATE|SHARE|NO\\s+KEY|KEY)\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QSet<QString> plain = {
            QStringLiteral("ORA_NUMBER_CMP"), QStringLiteral("ORA_TXT"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
            QStringLiteral("COALESCE"), QStringLiteral("NULLIF"), QStringLiteral("CONCAT"), QStringLiteral("COUNT"),
            QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("SUM"), QStringLiteral("TRIM"), QStringLiteral("IN"),
            QStringLiteral("EXISTS"), QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("WHERE"),
            QStringLiteral("ON"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"), QStringLiteral("SELECT"),
            QStringLiteral("FROM"), QStringLiteral("AS"), QStringLiteral("BY"), QStringLiteral("CASE"), QStringLiteral("END"),
            QStringLiteral("LIKE")};
        bool known = false, other = false;
        for (auto it = relation.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            (knownTables.contains(m.captured(1).toLower() + u'.' + m.captured(2).toLower()) ? known : other) = true;
        }
        const bool isSelect = select.match(sql).hasMatch();
        if (!isSelect) return known ? KnownUse::Drops : KnownUse::Leaves;
        if (!known || other || locks.match(sql).hasMatch()) return KnownUse::Leaves;
        for (auto it = call.globalMatch(sql); it.hasNext();)
            if (!plain.contains(it.next().captured(1).toUpper())) return KnownUse::Leaves;
        return KnownUse::Kept;
    }
    static QByteArray knownReadKey(const Outgoing& o)
    {
        QByteArray k = o.sql;
        for (size_t i = 0; i < o.params.size(); ++i) {
            k.append('\0').append(QByteArray::number(o.types[i])).append(o.texts[i] ? '=' : '~');
            if (o.texts[i]) k.append(o.texts[i]);
        }
        return k;
    }

    // Writes queued by Statement::executeQueued: they travel with the next statement of the
    // main connection (statement()), the commit or sendQueuedWrites(), under the savepoint
    // ora_queue, which is released in the round trip after (a check of their rows may still
    // undo them, with what travelled with them, once the answer is read).
    struct QueuedWrite {
        Outgoing out;
        std::shared_ptr<const Translation> translation;
        std::function<void(Statement&)> answered;
    };
    static constexpr size_t kMaxQueued = 100;
    std::vector<QueuedWrite> queued;
    bool queueReleasePending = false;
    int blockDepth = 0;   // blocks being run: their writes run at once, inside the block's unit
    // Whether a write may wait in the queue: inside the caller's transaction, outside blocks,
    // with the session's settings as the server has them (a write queued runs with the
    // settings sent before it).
    bool mayQueue()
    {
        if (!explicitTx || txBroken || blockDepth > 0 || !pipelineAvailable() || lost(conn)) return false;
        return !sessionSettings();
    }
    void queueWrite(Outgoing o, std::shared_ptr<const Translation> t, std::function<void(Statement&)> answered)
    {
        if (!knownTables.isEmpty() && knownUse(QString::fromUtf8(o.sql)) != KnownUse::Leaves) dropKnownReads();
        queued.push_back({std::move(o), std::move(t), std::move(answered)});
        if (queued.size() >= kMaxQueued) sendQueuedWrites();
    }
    // What a round trip sends first: the release of the savepoint of the writes the last one
    // sent (when they were answered well), then the writes queued since under a new one.
    struct QueueSent {
        bool release = false;
        std::vector<QueuedWrite> writes;
        size_t at = 0;   // where the writes' savepoint stands in out
    };
    QueueSent queueFirst(std::vector<Outgoing>& out, std::vector<bool>& syncAfter)
    {
        QueueSent q;
        q.release = std::exchange(queueReleasePending, false);
        if (q.release) {
            out.push_back(plainCommand("RELEASE ora_queue"));
            syncAfter.push_back(false);
        }
        q.writes = std::exchange(queued, {});
        q.at = out.size();
        addWrites(q.writes, out, syncAfter);
        return q;
    }
    void addWrites(const std::vector<QueuedWrite>& writes, std::vector<Outgoing>& out, std::vector<bool>& syncAfter)
    {
        if (writes.empty()) return;
        out.push_back(plainCommand("SAVEPOINT ora_queue"));
        syncAfter.push_back(false);
        for (const QueuedWrite& w : writes) {
            out.push_back(w.out);
            syncAfter.push_back(false);
        }
    }
    // The answers of the writes sent from out[at] on (the savepoint, then each write): the
    // first that failed, or a check that refuses its rows, undoes them all (and whatever ran
    // after them) and fails with its error.
    void writesSent(std::vector<QueuedWrite>& writes, std::vector<Result>& results, const std::vector<Outgoing>& out, size_t at)
    {
        if (writes.empty()) return;
        auto undo = [&] {
            if (!lost(conn)) quietly(conn, "ROLLBACK TO ora_queue; RELEASE ora_queue");
        };
        for (size_t i = at; i <= at + writes.size(); ++i) {
            const ExecStatusType st = results[i].r ? libpq().PQresultStatus(results[i].r) : PGRES_FATAL_ERROR;
            if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
                undo();
                fail(results[i].r, QString::fromUtf8(out[i].sql), conn, out[i].shown);
            }
        }
        try {
            for (size_t k = 0; k < writes.size(); ++k)
                if (writes[k].answered) answer(writes[k], std::move(results[at + 1 + k]));
        } catch (...) {
            undo();
            throw;
        }
        queueReleasePending = true;
    }
    void answer(QueuedWrite& w, Result r)
    {
        PgStatement a(this, w.translation);
        a.takeAnswer(std::move(r));
        w.answered(a);
    }
    void sendQueuedWrites() override
    {
        refuseAfterQueue(QStringLiteral("COMMIT"));
        if (queued.empty()) return;
        reconnectIfLost();
        std::vector<Outgoing> out;
        std::vector<bool> syncAfter;
        QueueSent q = queueFirst(out, syncAfter);
        knownReadsSafeSend = true;   // its writes were judged when queued
        std::vector<Result> results = pipeline(conn, out, syncAfter);
        if (q.release) check(conn, results[0], out[0]);
        writesSent(q.writes, results, out, q.at);
    }
    // Before a unit that holds savepoints of its own (a block): the queued writes sent and
    // their savepoint released, in the text of the unit's first command.
    QString settleQueue()
    {
        sendQueuedWrites();
        return std::exchange(queueReleasePending, false) ? QStringLiteral("RELEASE ora_queue; ") : QString();
    }

    // A queued statement failed, or was refused, in the round trip of another statement: its
    // error, which every later statement, send and commit of the transaction repeat until the
    // rollback (nothing may be committed without it).
    QString queueRefused;
    void refuseAfterQueue(const QString& shown) const
    {
        if (explicitTx && !queueRefused.isEmpty())
            throw Error(QStringLiteral("Uma gravação anterior desta transação falhou e foi desfeita (%1); nada mais é "
                                       "gravado nela: a operação deve ser desfeita e repetida")
                            .arg(queueRefused),
                        shown);
    }

    // Only between units of work: inside a transaction a lost connection (or one broken by
    // a statement out of time) fails every statement until the transaction is rolled back,
    // and a unit of work holds its transaction to its end (UnitOfWork, Database.h). The
    // work never goes on in autocommit on a new connection.
    void reconnectIfLost()
    {
        if (explicitTx && (txBroken || lost(conn)))
            throw ConnectionLost(brokenTransaction());
        if (!lost(conn)) return;
        connStuck = false;
        libpq().PQreset(conn);
        if (libpq().PQstatus(conn) != CONNECTION_OK)
            throw ConnectionLost(QStringLiteral("Não foi possível reconectar ao servidor de banco de dados %1: %2")
                                     .arg(address, QString::fromUtf8(libpq().PQerrorMessage(conn)).trimmed()));
        setUpSession(conn);
        syncedUid = -1;
        syncedWindow.clear();
        syncedPackage.clear();
    }

    void setUpSession(PGconn* c)
    {
        Sending purpose(*this, SentStatement::Purpose::Session);
        command(c, QStringLiteral("SET search_path = public, korva_ora, pg_catalog; SET datestyle = ISO, DMY;"
                                  " SET client_encoding = 'UTF8'; SET standard_conforming_strings = on;"
                                  " SET statement_timeout = %1")
                       .arg(qint64(timeLimit) * 1000));
    }

    // The session's user, clock and separators, the window and the package variables, as the
    // server's functions and its own routines read them (current_setting('korva.user'),
    // current_setting('korva.window'), current_setting('korva_pkg.<schema.package.name>')):
    // one statement giving those that changed since they were last sent, none when none did.
    // Only simple names and values that are not lists travel; a variable removed is emptied.
    // It goes in the round trip of the next statement (statement()); sessionSent() then takes
    // the values for sent.
    std::vector<QVariant> settingsValues;
    std::optional<Outgoing> sessionSettings()
    {
        QString sql;
        settingsValues.clear();
        auto add = [&](const QString& name, const QVariant& value) {
            sql += QStringLiteral(", set_config($%1::text, COALESCE($%2::text, ''), false)")
                       .arg(settingsValues.size() + 1)
                       .arg(settingsValues.size() + 2);
            settingsValues.push_back(name);
            settingsValues.push_back(value);
        };
        if (syncedUid != session.uid || syncedUser != session.user || syncedOffset != clockOffset
            || syncedDecimal != session.decimalSeparator || syncedGroup != session.groupSeparator) {
            add(QStringLiteral("korva.user"), session.user);
            add(QStringLiteral("korva.uid"), QString::number(session.uid));
            add(QStringLiteral("korva.clock_offset"), QString::number(clockOffset, 'g', 17));
            add(QStringLiteral("korva.decimal"), QString(session.decimalSeparator));
            add(QStringLiteral("korva.group"), QString(session.groupSeparator));
        }
        if (syncedWindow != session.window) add(QStringLiteral("korva.window"), session.window);
        if (syncedPackage != session.packageState) {
            static const QRegularExpression simpleName(QStringLiteral("^[a-z_][a-z0-9_]*(\\.[a-z_][a-z0-9_]*)+$"));
            auto sendable = [](const QVariant& v) {
                const int t = v.metaType().id();
                return t == QMetaType::QString || t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double
                       || t == QMetaType::Bool || t == QMetaType::UInt || t == QMetaType::ULongLong;
            };
            const size_t before = settingsValues.size();
            for (auto it = session.packageState.constBegin(); it != session.packageState.constEnd(); ++it) {
                const QString key = it.key().toLower();
                if (!simpleName.match(key).hasMatch() || !sendable(it.value())) continue;
                auto old = syncedPackage.constFind(it.key());
                if (old != syncedPackage.constEnd() && *old == it.value()) continue;
                add(QStringLiteral("korva_pkg.") + key, it.value().toString());
            }
            for (auto it = syncedPackage.constBegin(); it != syncedPackage.constEnd(); ++it)
                if (!session.packageState.contains(it.key()) && simpleName.match(it.key().toLower()).hasMatch())
                    add(QStringLiteral("korva_pkg.") + it.key().toLower(), QString());
            if (settingsValues.size() == before) syncedPackage = session.packageState;   // nothing of it travels
        }
        if (settingsValues.empty()) return std::nullopt;
        Sending purpose(*this, SentStatement::Purpose::Session);
        return outgoing(QStringLiteral("SELECT 1") + sql, settingsValues, QStringLiteral("SET SESSION"));
    }
    void sessionSent()
    {
        // Settings given inside a transaction are the transaction's: a rollback takes them back.
        if (serverInTransaction()) sessionInTransaction = true;
        syncedUser = session.user;
        syncedUid = session.uid;
        syncedOffset = clockOffset;
        syncedDecimal = session.decimalSeparator;
        syncedGroup = session.groupSeparator;
        syncedWindow = session.window;
        syncedPackage = session.packageState;
    }
    // After a rollback (of the transaction, or to a savepoint) that may have taken back settings
    // sent inside it: all are sent again with the next statement.
    bool sessionInTransaction = false;
    void sessionUndone()
    {
        if (!sessionInTransaction) return;
        sessionInTransaction = false;
        syncedUser.clear();
        syncedUid = -1;
        syncedOffset = std::nan("");
        syncedWindow = QStringLiteral("\x01");
        syncedPackage.clear();
        syncedPackage.insert(QStringLiteral("\x01"), QVariant());
    }

    void startTransaction() override
    {
        if (explicitTx) throw Error(QStringLiteral("Já existe uma transação ativa nesta conexão"));
        reconnectIfLost();
        if (serverInTransaction()) throw Error(QStringLiteral("Há um comando em execução nesta conexão"));
        command(conn, QStringLiteral("BEGIN"));
        explicitTx = true;
    }
    bool inTransaction() const override { return explicitTx; }
    void commit() override
    {
        if (!explicitTx) return;
        if (txBroken || lost(conn)) {
            const QString why = brokenTransaction();
            rollback();
            throw ConnectionLost(why, QStringLiteral("COMMIT"));
        }
        if (!queueRefused.isEmpty()) {
            try {
                refuseAfterQueue(QStringLiteral("COMMIT"));
            } catch (...) {
                rollback();
                throw;
            }
        }
        sendQueuedWrites();   // a failure leaves the transaction open, to be rolled back
        queueReleasePending = false;   // the commit ends every savepoint
        Result r(sendCommand(conn, "COMMIT"));
        explicitTx = false;
        if (r.r && libpq().PQresultStatus(r.r) == PGRES_COMMAND_OK) return;
        if (!r.r || lost(conn))
            // Sent, and no answer: the server may have committed it or not.
            throw ConnectionLost(QStringLiteral("A conexão com o servidor de banco de dados foi perdida ao confirmar a transação "
                                                "(%1): não se sabe se o servidor a gravou; confira o que foi gravado antes de "
                                                "repetir a operação")
                                     .arg(connStuck ? QStringLiteral("o servidor não respondeu")
                                                    : QString::fromUtf8(libpq().PQerrorMessage(conn)).simplified()),
                                 QStringLiteral("COMMIT"));
        throw Error(mapError(r.r, QStringLiteral("COMMIT"), conn), QStringLiteral("COMMIT"));
    }
    void rollback() override
    {
        if (!explicitTx) return;
        explicitTx = false;
        txBroken = false;
        brokenWhy.clear();
        queued.clear();
        queueReleasePending = false;
        queueRefused.clear();
        dropKnownReads();
        sessionUndone();
        if (!lost(conn)) quietly(conn, "ROLLBACK");
    }

    PGconn* sideConnection()
    {
        if (lost(side)) {
            sideStuck = false;
            libpq().PQreset(side);
            if (libpq().PQstatus(side) != CONNECTION_OK)
                throw ConnectionLost(QStringLiteral("Não foi possível reconectar ao servidor de banco de dados %1: %2")
                                .arg(address, QString::fromUtf8(libpq().PQerrorMessage(side)).trimmed()));
            setUpSession(side);
        }
        return side;
    }

    qint64 executeAutonomous(const QString& oracleSql, const std::vector<QVariant>& values) override
    {
        auto tr = translation(oracleSql);
        if (values.size() > size_t(tr->params.size()))
            throw Error(QStringLiteral("O comando tem %1 parâmetro(s) e recebeu %2 valor(es)").arg(tr->params.size()).arg(values.size()),
                        tr->safeSql);
        std::vector<QVariant> bound(size_t(tr->params.size()));
        for (size_t i = 0; i < values.size() && i < bound.size(); ++i) bound[i] = values[i];
        qint64 changes = 0;
        for (const Step& step : tr->steps) {
            // A table lock in autocommit would end with the statement.
            if (step.kind == StepKind::Noop || step.kind == StepKind::Commit || step.kind == StepKind::LockTable) continue;
            if (step.kind != StepKind::Sql)
                throw Error(QStringLiteral("Comando não suportado numa gravação autônoma"), tr->safeSql);
            Result r = exec(sideConnection(), step.sql, bound, tr->safeSql);
            changes += QByteArray(libpq().PQcmdTuples(r.r)).toLongLong();
            if (step.ddl) schemaChanged();
        }
        return changes;
    }

    qint64 nextval(const QString& sequence) override
    {
        Result r = statement(QStringLiteral("SELECT korva_ora.ora_nextval($1)"), {sequence}, QStringLiteral("NEXTVAL"));
        const qint64 v = QByteArray(libpq().PQgetvalue(r.r, 0, 0)).toLongLong();
        currval.insert(sequence, v);
        return v;
    }

    std::vector<qint64> nextvals(const QString& sequence, int count) override
    {
        Result r = statement(QStringLiteral("SELECT korva_ora.ora_nextval($1) FROM generate_series(1, $2)"), {sequence, count},
                             QStringLiteral("NEXTVAL"));
        std::vector<qint64> v;
        for (int i = 0; i < libpq().PQntuples(r.r); ++i) v.push_back(QByteArray(libpq().PQgetvalue(r.r, i, 0)).toLongLong());
        std::sort(v.begin(), v.end());
        if (!v.empty()) currval.insert(sequence, v.back());
        return v;
    }

    // LOCK TABLE inside a transaction: the server's table lock, held until the transaction
    // ends, waited for as long as the file waits for its write lock (less than the statement's
    // time limit, so that a busy table is refused and not taken for a lost connection) and
    // the session's lock_timeout given back afterwards (a refusal undoes the setting with the
    // statement). Outside a transaction the lock would end with the statement: nothing runs.
    void lockTables(const Step& step, const QString& shown, bool unitUndoes)
    {
        if (!serverInTransaction()) return;
        int waitMs = kLockWaitMilliseconds;
        if (timeLimit > 0) waitMs = std::min(waitMs, std::max(500, timeLimit * 1000 - 1000));
        const QString sql = QStringLiteral("DO $korva_lock$DECLARE antes text := current_setting('lock_timeout'); BEGIN"
                                           " PERFORM set_config('lock_timeout', '%1ms', true); %2;"
                                           " PERFORM set_config('lock_timeout', antes, true); END$korva_lock$")
                                .arg(waitMs)
                                .arg(step.sql);
        try {
            statement(sql, {}, shown, nullptr, unitUndoes, false);
        } catch (const ConnectionLost&) {
            throw;
        } catch (const Error& e) {
            if (!e.message().startsWith(QLatin1String("ORA-00054"))) throw;
            throw TableBusy(QStringLiteral("Outra estação está gravando em %1; tente de novo.").arg(step.name), shown);
        }
    }

    void createSequence(const Step& step, const QString& shown)
    {
        // Oracle's DDL commits by itself: the sequence outlives a rollback.
        exec(sideConnection(),
             QStringLiteral("CREATE SEQUENCE %1 START WITH %2 INCREMENT BY %3 MINVALUE %4")
                 .arg(identifier(step.name))
                 .arg(step.start)
                 .arg(step.increment)
                 .arg(std::min<qint64>(step.start, 1)),
             {}, shown);
    }
    void dropSequence(const Step& step, const QString& shown)
    {
        exec(sideConnection(), QStringLiteral("DROP SEQUENCE IF EXISTS %1").arg(identifier(step.name)), {}, shown);
    }

    void routineRegistered(const std::shared_ptr<RegisteredRoutine>&) override { translations.clear(); }
    void schemasRegistered() override
    {
        // The schemas are the creation's and the upgrade's (the owner's): the open writes nothing.
        translations.clear();
    }
    void schemaChanged()
    {
        columns.clear();
        columnsOfSchemaRead.clear();
        if (!prepared.isEmpty()) deallocatePending = true;
        prepared.clear();
        tableRulesKept.clear();
        translations.clear();
    }

    std::optional<PasswordDigest> readDigest(SecretTable table, const QString& name) override
    {
        const QString sql = QStringLiteral("SELECT salt, hash FROM korva_ora.%1 WHERE name = $1")
                                .arg(table == SecretTable::Users ? QLatin1String("ora_user") : QLatin1String("ora_role"));
        Result r = statement(sql, {name.toUpper()}, sql);
        if (libpq().PQntuples(r.r) == 0) return std::nullopt;
        auto bytes = [&](int col) {
            size_t n = 0;
            unsigned char* raw = libpq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(libpq().PQgetvalue(r.r, 0, col)), &n);
            QByteArray b(reinterpret_cast<const char*>(raw), qsizetype(n));
            libpq().PQfreemem(raw);
            return b;
        };
        return PasswordDigest{bytes(0), bytes(1)};
    }
    void storeDigest(SecretTable table, const QString& name, qint64 uid, const PasswordDigest& digest) override
    {
        if (table == SecretTable::Users)
            statement(QStringLiteral("INSERT INTO korva_ora.ora_user (name, salt, hash, user_id) VALUES ($1, $2, $3, $4)"
                                     " ON CONFLICT (name) DO UPDATE SET salt = EXCLUDED.salt, hash = EXCLUDED.hash,"
                                     " user_id = EXCLUDED.user_id"),
                      {name.toUpper(), digest.salt, digest.hash, uid}, QStringLiteral("INSERT INTO ora_user"));
        else
            statement(QStringLiteral("INSERT INTO korva_ora.ora_role (name, salt, hash) VALUES ($1, $2, $3)"
                                     " ON CONFLICT (name) DO UPDATE SET salt = EXCLUDED.salt, hash = EXCLUDED.hash"),
                      {name.toUpper(), digest.salt, digest.hash}, QStringLiteral("INSERT INTO ora_role"));
    }
    void replaceOldDigest(SecretTable table, const QString& name, const QString& password) override
    {
        if (serverInTransaction()) return;
        try {
            const PasswordDigest digest = digestPassword(password);
            statement(QStringLiteral("UPDATE korva_ora.%1 SET salt = $1, hash = $2 WHERE name = $3")
                          .arg(table == SecretTable::Users ? QLatin1String("ora_user") : QLatin1String("ora_role")),
                      {digest.salt, digest.hash, name.toUpper()}, QStringLiteral("UPDATE"));
        } catch (const Error&) {
        }
    }

    // dialect::Context
    const RoutineInfo* routine(const QString& qualifiedLower) const override
    {
        auto it = routines.constFind(qualifiedLower);
        return it == routines.constEnd() ? nullptr : &(*it)->info;
    }
    bool isSchema(const QString& name) const override { return schemas.contains(name.toUpper()); }
    const std::vector<std::pair<QString, QString>>& columnsOf(const QString& table)
    {
        auto it = columns.find(table);
        if (it != columns.end()) return *it;
        // The first table of a registered schema brings the columns of all the schema's tables
        // and views in one statement (a few hundred tables: an import read 92 of them one by
        // one, a round trip each).
        const qsizetype dot = table.indexOf(u'.');
        const QString schema = dot > 0 ? table.left(dot) : QString();
        if (dot > 0 && isSchema(schema) && !columnsOfSchemaRead.contains(schema)) {
            columnsOfSchemaRead.insert(schema);
            try {
                Sending purpose(*this, SentStatement::Purpose::Catalog);
                const QString all = QStringLiteral(
                    "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a"
                    " JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace"
                    " WHERE n.nspname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f') AND a.attnum > 0 AND NOT a.attisdropped"
                    " ORDER BY c.relname, a.attnum");
                Result r = statement(all, {schema}, all);
                for (int i = 0; i < libpq().PQntuples(r.r); ++i)
                    columns[schema + u'.' + QString::fromUtf8(libpq().PQgetvalue(r.r, i, 0))].emplace_back(
                        QString::fromUtf8(libpq().PQgetvalue(r.r, i, 1)).toUpper(),
                        oracleType(QString::fromUtf8(libpq().PQgetvalue(r.r, i, 2))));
            } catch (const Error&) {
            }
            it = columns.find(table);
            if (it != columns.end()) return *it;
        }
        std::vector<std::pair<QString, QString>> cols;
        const QString sql = QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod) FROM pg_attribute a"
                                           " WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped"
                                           " ORDER BY a.attnum");
        try {
            Sending purpose(*this, SentStatement::Purpose::Catalog);
            Result r = exec(conn, sql, {identifier(table)}, sql);
            for (int i = 0; i < libpq().PQntuples(r.r); ++i)
                cols.emplace_back(QString::fromUtf8(libpq().PQgetvalue(r.r, i, 0)).toUpper(),
                                  oracleType(QString::fromUtf8(libpq().PQgetvalue(r.r, i, 1))));
        } catch (const Error&) {
        }
        return *columns.insert(table, std::move(cols));
    }
    QString columnType(const QString& table, const QString& column) override
    {
        const QString c = column.toUpper();
        for (const auto& [name, type] : columnsOf(table))
            if (name == c) return type;
        return {};
    }
    std::vector<std::pair<QString, QString>> tableColumns(const QString& table) override { return columnsOf(table); }

    // The version of the support objects in the database, 0 when it has none (or the login
    // may not read them). Reads only.
    int supportVersion()
    {
        try {
            Sending purpose(*this, SentStatement::Purpose::Catalog);
            Result t = statement(QStringLiteral("SELECT to_regclass('korva_ora.ora_version') IS NOT NULL"), {}, QStringLiteral("ora_version"));
            if (QByteArray(libpq().PQgetvalue(t.r, 0, 0)) != "t") return 0;
            Result v = statement(QStringLiteral("SELECT COALESCE(max(version), 0) FROM korva_ora.ora_version"), {},
                                 QStringLiteral("ora_version"));
            return std::atoi(libpq().PQgetvalue(v.r, 0, 0));
        } catch (const Error&) {
            return 0;
        }
    }
};

// ---------------------------------------------------------------------------------------
// PgStatement

Result PgStatement::run(const QString& sql)
{
    // Over the temporary tables of TABLE(...), remade at every run with the kinds of the rows
    // of that run, a statement is not kept prepared.
    const bool reusable = std::none_of(m_tr->steps.begin(), m_tr->steps.end(), [](const Step& s) { return s.kind == StepKind::Materialize; });
    return d->statement(sql, m_values, m_tr->safeSql, &m_bindKinds, m_unitUndoes, reusable);
}

std::vector<QVariant> PgStatement::evaluate(const QString& selectSql)
{
    Result r = run(selectSql);
    std::vector<QVariant> out;
    if (libpq().PQntuples(r.r) > 0)
        for (int c = 0; c < libpq().PQnfields(r.r); ++c) out.push_back(cell(r.r, 0, c));
    return out;
}

void PgStatement::execute()
{
    reset();
    m_changes = 0;
    m_step = nullptr;
    m_kinds.clear();
    const auto& steps = m_tr->steps;
    bool query = !m_tr->block && !steps.empty() && steps.back().kind == StepKind::Sql;
    for (size_t i = 0; query && i + 1 < steps.size(); ++i)
        if (steps[i].kind != StepKind::Materialize) query = false;
    if (query) {
        for (size_t i = 0; i + 1 < steps.size(); ++i) materialize(steps[i]);
        const Step& step = steps.back();
        m_result = run(step.sql);
        m_step = &step;
        m_changes = libpq().PQresultStatus(m_result.r) == PGRES_COMMAND_OK ? QByteArray(libpq().PQcmdTuples(m_result.r)).toLongLong() : 0;
        if (step.ddl) d->schemaChanged();
        return;
    }
    runSteps();
}

void PgStatement::executeQueued(std::function<void(Statement&)> answered)
{
    const auto& steps = m_tr->steps;
    static const QRegularExpression write(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|SELECT)\\b"), QRegularExpression::CaseInsensitiveOption);
    const bool plainWrite = !m_tr->block && steps.size() == 1 && steps[0].kind == StepKind::Sql && !steps[0].ddl
                            && write.match(steps[0].sql).hasMatch();
    if (!plainWrite || !d->mayQueue()) {
        Statement::executeQueued(std::move(answered));
        return;
    }
    reset();
    m_changes = 0;
    m_step = nullptr;
    PgBackend::Outgoing o = d->outgoing(steps[0].sql, m_values, m_tr->safeSql, &m_bindKinds);
    d->queueWrite(std::move(o), m_tr, std::move(answered));
}

void PgStatement::runSteps()
{
    PGconn* conn = d->conn;
    bool ownTx = false;
    bool savepoint = false;
    auto begin = [&] {
        if (!d->serverInTransaction()) {
            d->command(conn, QStringLiteral("BEGIN"));
            ownTx = true;
        } else {
            d->command(conn, d->settleQueue() + QStringLiteral("SAVEPOINT ora_block"));
            savepoint = true;
        }
    };
    auto undo = [&] {
        d->sessionUndone();
        if (savepoint) {
            d->quietly(conn, "ROLLBACK TO ora_block");
            d->quietly(conn, "RELEASE ora_block");
        } else if (ownTx) {
            d->quietly(conn, "ROLLBACK");
        }
        savepoint = ownTx = false;
    };
    auto finish = [&] {
        if (savepoint) d->command(conn, QStringLiteral("RELEASE ora_block"));
        else if (ownTx) d->command(conn, QStringLiteral("COMMIT"));
        savepoint = ownTx = false;
    };
    const bool needsUnit = m_tr->steps.size() > 1 || m_tr->block;
    struct InBlock {
        int& depth;
        explicit InBlock(int& d) : depth(d) { ++depth; }
        ~InBlock() { --depth; }
    } inBlock(d->blockDepth);
    try {
        d->reconnectIfLost();
        if (!needsUnit) d->sendQueuedWrites();
        if (needsUnit) begin();
        const auto& steps = m_tr->steps;
        const size_t body = m_tr->handlerFrom < 0 ? steps.size() : size_t(m_tr->handlerFrom);
        for (size_t i = 0; i < body; ++i) {
            if (m_tr->handlerFrom < 0 || i < size_t(m_tr->bodyFrom)) {
                // A failure here undoes the whole unit: its statements need no savepoint each.
                m_unitUndoes = needsUnit;
                runStep(steps[i], needsUnit, begin, finish, savepoint, ownTx);
                m_unitUndoes = false;
                continue;
            }
            // Each statement of the body is undone alone when it fails (every statement runs
            // under a savepoint of its own inside a transaction), and the handler runs.
            try {
                runStep(steps[i], needsUnit, begin, finish, savepoint, ownTx);
            } catch (const Error&) {
                m_rows.reset();
                for (size_t h = body; h < steps.size(); ++h) runStep(steps[h], needsUnit, begin, finish, savepoint, ownTx);
                break;
            }
        }
        if (needsUnit) finish();
    } catch (...) {
        m_unitUndoes = false;
        undo();
        throw;
    }
}

template <typename Begin, typename Finish>
void PgStatement::runStep(const Step& step, bool needsUnit, Begin& begin, Finish& finish, bool& savepoint, bool& ownTx)
{
    switch (step.kind) {
    case StepKind::Sql: {
        Result r = run(step.sql);
        if (libpq().PQresultStatus(r.r) == PGRES_COMMAND_OK) m_changes += QByteArray(libpq().PQcmdTuples(r.r)).toLongLong();
        if (step.ddl) d->schemaChanged();
        break;
    }
    case StepKind::Call: runCall(step); break;
    case StepKind::Assign: {
        std::vector<QVariant> v = evaluate(step.sql);
        setOut(size_t(step.target), v.empty() ? QVariant() : v[0]);
        break;
    }
    case StepKind::SelectInto: selectInto(step); break;
    case StepKind::Noop: break;
    case StepKind::LockTable: d->lockTables(step, sql(), m_unitUndoes); break;
    case StepKind::Commit:
        if (needsUnit) finish();
        d->q->commit();
        if (needsUnit) begin();
        break;
    case StepKind::Rollback:
        d->sessionUndone();
        if (needsUnit) {
            if (savepoint) {
                d->quietly(d->conn, "ROLLBACK TO ora_block");
                d->quietly(d->conn, "RELEASE ora_block");
            } else if (ownTx) {
                d->quietly(d->conn, "ROLLBACK");
            }
            savepoint = ownTx = false;
        }
        d->q->rollback();
        if (needsUnit) begin();
        break;
    case StepKind::SetRole: {
        const std::optional<PasswordDigest> stored = d->readDigest(SecretTable::Roles, step.name);
        if (!stored) throw Error(QStringLiteral("ORA-01919: o papel '%1' não existe").arg(step.name), sql());
        const PasswordProof proof = provePassword(stored->salt, stored->hash, step.secret);
        if (proof == PasswordProof::Wrong)
            throw Error(QStringLiteral("ORA-01979: senha inválida ou ausente para o papel '%1'").arg(step.name), sql());
        if (proof == PasswordProof::ProvenOldForm) d->replaceOldDigest(SecretTable::Roles, step.name, step.secret);
        if (!d->session.roles.contains(step.name)) d->session.roles << step.name;
        break;
    }
    case StepKind::CreateSequence:
        try {
            d->createSequence(step, sql());
        } catch (const Error& e) {
            if (e.message().startsWith(QLatin1String("ORA-00955")))
                throw Error(QStringLiteral("ORA-00955: a sequência %1 já existe").arg(step.name.toUpper()), sql());
            throw;
        }
        break;
    case StepKind::DropSequence: d->dropSequence(step, sql()); break;
    case StepKind::Materialize: materialize(step); break;
    }
}

void PgStatement::runCall(const Step& step)
{
    auto it = d->routines.constFind(step.routine);
    if (it == d->routines.constEnd())
        throw Error(QStringLiteral("Rotina %1 não existe no banco de dados").arg(step.routine.toUpper()), sql());
    const RegisteredRoutine& r = **it;
    std::vector<QVariant> exprs;
    if (!step.sql.isEmpty()) exprs = evaluate(step.sql);
    std::vector<QVariant> args;
    args.reserve(step.argBind.size());
    for (size_t i = 0; i < step.argBind.size(); ++i) {
        if (step.argBind[i] >= 0) args.push_back(m_values[size_t(step.argBind[i])]);
        else args.push_back(size_t(step.argExpr[i]) < exprs.size() ? exprs[size_t(step.argExpr[i])] : QVariant());
    }
    for (size_t i = 0; i < r.info.params.size() && i < step.argBind.size(); ++i)
        if (r.info.params[i] != ParamDirection::In && step.argBind[i] < 0)
            throw Error(QStringLiteral("O argumento %1 de %2 é de saída e precisa ser uma variável").arg(i + 1).arg(step.routine.toUpper()),
                        sql());
    RoutineCall call{*d->q, args, {}, {}, {}};
    try {
        std::optional<Connection::AtLink> site;
        if (!step.link.isEmpty()) site.emplace(*d->q, step.link);
        r.fn(call);
    } catch (const Error& e) {
        throw Error(e.message(), sql());
    }
    for (size_t i = 0; i < r.info.params.size() && i < step.argBind.size(); ++i) {
        if (r.info.params[i] == ParamDirection::In) continue;
        setOut(size_t(step.argBind[i]), i < args.size() ? args[i] : QVariant());
    }
    if (!call.columns.isEmpty()) m_rows = Rows{call.columns, std::move(call.rows), 0};
}

void PgStatement::selectInto(const Step& step)
{
    Result r = run(step.sql);
    const int columns = libpq().PQnfields(r.r);
    if (columns < int(step.targets.size())) throw Error(QStringLiteral("ORA-00947: não há valores suficientes"), sql());
    if (columns > int(step.targets.size())) throw Error(QStringLiteral("ORA-00913: valores demais"), sql());
    if (libpq().PQntuples(r.r) == 0) throw Error(QStringLiteral("ORA-01403: dados não encontrados"), sql());
    if (libpq().PQntuples(r.r) > 1)
        throw Error(QStringLiteral("ORA-01422: a extração exata retorna mais do que o número solicitado de linhas"), sql());
    for (size_t i = 0; i < step.targets.size(); ++i) setOut(size_t(step.targets[i]), cell(r.r, 0, int(i)));
}

void PgStatement::materialize(const Step& step)
{
    auto it = d->routines.constFind(step.routine);
    if (it == d->routines.constEnd())
        throw Error(QStringLiteral("Rotina %1 não existe no banco de dados").arg(step.routine.toUpper()), sql());
    std::vector<QVariant> args;
    if (!step.sql.isEmpty()) args = evaluate(step.sql);
    RoutineCall call{*d->q, args, {}, {}, {}};
    try {
        (*it)->fn(call);
    } catch (const Error& e) {
        throw Error(e.message(), sql());
    }
    if (call.columns.isEmpty()) throw Error(QStringLiteral("A rotina %1 não devolve linhas").arg(step.routine.toUpper()), sql());
    QStringList defs, marks;
    for (qsizetype c = 0; c < call.columns.size(); ++c) {
        QString type = QStringLiteral("VARCHAR(4000)");
        for (const auto& row : call.rows) {
            const QVariant v = size_t(c) < row.size() ? row[size_t(c)] : QVariant();
            if (db::isNull(v)) continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool: type = QStringLiteral("NUMERIC(18)"); break;
            case QMetaType::Double:
            case QMetaType::Float: type = QStringLiteral("NUMERIC"); break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: type = QStringLiteral("TIMESTAMP(0)"); break;
            case QMetaType::QByteArray: type = QStringLiteral("BYTEA"); break;
            default: break;
            }
            break;
        }
        // The routine's own kinds first: with no row every column would be a text, and a
        // comparison with a number or TO_CHAR of it would fail on the server.
        switch (size_t(c) < call.kinds.size() ? call.kinds[size_t(c)] : FieldKind::Unknown) {
        case FieldKind::Integer: type = QStringLiteral("NUMERIC(18)"); break;
        case FieldKind::Float:
        case FieldKind::Decimal: type = QStringLiteral("NUMERIC"); break;
        case FieldKind::Date:
        case FieldKind::DateTime: type = QStringLiteral("TIMESTAMP(0)"); break;
        case FieldKind::Blob: type = QStringLiteral("BYTEA"); break;
        case FieldKind::Clob: type = QStringLiteral("TEXT"); break;
        case FieldKind::Text: type = QStringLiteral("VARCHAR(4000)"); break;
        case FieldKind::Unknown: break;
        }
        defs << dialect::quoteIdentifier(call.columns[c].toLower()) + u' ' + type;
        marks << QStringLiteral("$%1").arg(c + 1);
    }
    const QString table = QStringLiteral("pg_temp.%1").arg(dialect::quoteIdentifier(step.name));
    d->statement(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table), {}, sql());
    d->statement(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(dialect::quoteIdentifier(step.name), defs.join(QLatin1String(", "))), {},
                 sql());
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1String(", ")));
    for (const auto& row : call.rows) d->statement(insert, row, sql());
}

FieldKind PgStatement::columnKind(int col) const
{
    if (col < 0 || col >= columnCount()) return FieldKind::Unknown;
    if (m_kinds.empty()) m_kinds.assign(size_t(columnCount()), FieldKind::Unknown);
    FieldKind& k = m_kinds[size_t(col)];
    if (k != FieldKind::Unknown) return k;
    if (m_rows) {
        k = storedColumnKind(*m_rows, col);
        return k;
    }
    if (!m_result.r) return k;
    k = dialect::kindOfDeclaredType(declaredTypeOf(libpq().PQftype(m_result.r, col), libpq().PQfmod(m_result.r, col)));
    if (m_step && size_t(col) < m_step->kinds.size()) k = dialect::widerKind(k, m_step->kinds[size_t(col)]);
    return k;
}

QVariant PgStatement::cell(const PGresult* r, int row, int col) const
{
    if (libpq().PQgetisnull(r, row, col)) return {};
    const char* s = libpq().PQgetvalue(r, row, col);
    const int n = libpq().PQgetlength(r, row, col);
    switch (libpq().PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return QVariant(qlonglong(std::strtoll(s, nullptr, 10)));
    case kBool: return QVariant(qlonglong(s[0] == 't' ? 1 : 0));
    case kFloat4:
    case kFloat8: return QVariant(std::strtod(s, nullptr));
    case kNumeric: {
        const int mod = libpq().PQfmod(r, col);
        const bool integral = std::memchr(s, '.', size_t(n)) == nullptr && n < 19;
        if (integral && (mod < 4 || ((mod - 4) & 0xffff) == 0)) return QVariant(qlonglong(std::strtoll(s, nullptr, 10)));
        return QVariant(std::strtod(s, nullptr));
    }
    case kDate:
    case kTimestamp:
    case kTimestampTz: return QVariant(parseTimestamp(s, n));
    case kBytea: {
        size_t len = 0;
        unsigned char* raw = libpq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(s), &len);
        QByteArray b(reinterpret_cast<const char*>(raw), qsizetype(len));
        libpq().PQfreemem(raw);
        return b.isEmpty() ? QVariant() : QVariant(b);
    }
    default: {
        const QString t = QString::fromUtf8(s, n);
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    }
}

QVariant PgStatement::value(int col) const
{
    if (m_rows) return rowValue(col);
    if (!m_onRow) return {};
    QVariant v = cell(m_result.r, m_row, col);
    // A column the layer reads as a number of another kind (NUMBER(15,2) holding 3) keeps
    // the kind of its column.
    if (v.typeId() == QMetaType::LongLong) {
        const FieldKind k = columnKind(col);
        if (k == FieldKind::Float || k == FieldKind::Decimal) return QVariant(v.toDouble());
    }
    return v;
}

} // namespace

void runServerScript(Connection& c, const QString& serverSql)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    pg->reconnectIfLost();
    pg->sendQueuedWrites();
    // Several statements in one text: the simple protocol, under a savepoint inside a
    // transaction so that a failure undoes the script alone.
    if (!pg->serverInTransaction()) {
        pg->command(pg->conn, serverSql);
    } else {
        pg->quietly(pg->conn, "SAVEPOINT ora_script");
        try {
            pg->command(pg->conn, serverSql);
            pg->quietly(pg->conn, "RELEASE ora_script");
        } catch (...) {
            pg->quietly(pg->conn, "ROLLBACK TO ora_script");
            pg->quietly(pg->conn, "RELEASE ora_script");
            throw;
        }
    }
    pg->schemaChanged();
}

void runServerScriptAutonomous(Connection& c, const QString& serverSql)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    pg->command(pg->sideConnection(), serverSql);
    pg->schemaChanged();
}

int serverSupportVersion(Connection& c)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    return pg->supportVersion();
}

int programServerSupportVersion() { return kPgSupportVersion; }

void installServerSupport(Connection& c)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    // On the second connection, in a transaction of its own: the autonomous writes and the
    // sequences, which run there, call the support functions while the creation's or the
    // upgrade's transaction is still open.
    PGconn* side = pg->sideConnection();
    pg->command(side, QStringLiteral("BEGIN"));
    try {
        // One administrator at a time sets the database up.
        pg->command(side, QStringLiteral("SELECT pg_advisory_xact_lock(726001)"));
        pg->command(side, QString::fromUtf8(pgSupportSql()));
        pg->command(side, QStringLiteral("DELETE FROM korva_ora.ora_version; INSERT INTO korva_ora.ora_version VALUES (%1)")
                              .arg(kPgSupportVersion));
        pg->command(side, QStringLiteral("COMMIT"));
    } catch (...) {
        pg->quietly(side, "ROLLBACK");
        throw;
    }
    pg->schemaChanged();
}
void setServerStatementTimeout(int seconds) { statementTimeoutSeconds = std::max(0, seconds); }
int serverStatementTimeout() { return statementTimeoutSeconds.load(); }

void recordServerStatements(Connection& c, std::function<void(const SentStatement&)> record)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    pg->recorder = std::move(record);
}

qint64 serverRoundTrips(Connection& c)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    return pg->roundTrips;
}

QByteArray postgresStatement(Connection& c, const QString& oracleSql)
{
    auto* pg = dynamic_cast<PgBackend*>(&c.backend());
    if (!pg) throw Error(QStringLiteral("A conexão não é de um servidor PostgreSQL"));
    const auto t = pg->translation(oracleSql);
    return t->steps.empty() ? QByteArray() : t->steps.back().sql.toUtf8();
}

std::unique_ptr<Backend> openPgBackend(const QString& address, const QString& password)
{
    // The password comes apart, from the settings: an address carrying one (a command
    // line, a log, a shortcut) gives it away.
    // Looked for before libpq reads it: libpq's complaints about an address quote its parts.
    const QString refused = QStringLiteral("O endereço do servidor não pode conter a senha: ela vem das configurações "
                                           "(ou de ~/.pgpass)");
    if (addressCarriesPassword(address)) throw Error(refused);
    {
        char* err = nullptr;
        PQconninfoOption* options = libpq().PQconninfoParse(address.toUtf8().constData(), &err);
        if (!options) {
            const QString why = err ? QString::fromUtf8(err).trimmed() : QString();
            libpq().PQfreemem(err);
            throw Error(QStringLiteral("Endereço de servidor inválido: ") + addressForDisplay(address)
                        + QStringLiteral(" (a forma é postgresql://usuário@servidor[:porta]/banco; um \"%\" no endereço se "
                                         "escreve %25): ")
                        + why);
        }
        bool hasPassword = false;
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) hasPassword = true;
        libpq().PQconninfoFree(options);
        if (hasPassword) throw Error(refused);
    }
    auto d = std::make_unique<PgBackend>();
    // The address as shown: never its password.
    d->address = addressForDisplay(address);
    const QByteArray dbname = address.toUtf8();
    const QByteArray pw = password.toUtf8();
    auto connect = [&]() {
        // Keepalives and a limit on unacknowledged data: a server or network gone is noticed
        // in about a minute, also while the connection waits.
        const char* keys[] = {"dbname", "password", "application_name", "connect_timeout", "client_encoding", "keepalives",
                              "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout", nullptr};
        const char* values[] = {dbname.constData(), password.isEmpty() ? nullptr : pw.constData(), "korva", "10", "UTF8", "1",
                                "30", "10", "3", "60000", nullptr};
        PGconn* c = libpq().PQconnectdbParams(keys, values, 1);
        if (libpq().PQstatus(c) != CONNECTION_OK) {
            const QString msg = QString::fromUtf8(libpq().PQerrorMessage(c)).trimmed();
            libpq().PQfinish(c);
            throw Error(connectionFailure(d->address, msg));
        }
        // The server's notices (NOTICE: ... does not exist, skipping) are no one's business.
        libpq().PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
        return c;
    };
    d->conn = connect();
    d->side = connect();
    d->setUpSession(d->conn);
    d->setUpSession(d->side);
    return d;
}

} // namespace platform::db
