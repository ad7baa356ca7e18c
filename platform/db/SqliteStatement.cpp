// The statement of a connection: binds, the steps of its translation run in order (units,
// savepoints, routine calls, materialized routine rows) and the rows of the last step.
#include "platform/db/SqliteBackend.h"
#include "platform/db/PasswordDigest.h"
#include "platform/db/DialectTokens.h"
#include "platform/db/OracleDate.h"
#include "platform/db/StoredRows.h"
#include "platform/db/VectorState.h"

#include <optional>

namespace platform::db {

using dialect::Step;
using dialect::StepKind;
using dialect::Translation;

namespace {

class StatementImpl final : public Statement {
public:
    StatementImpl(Connection& c, SqliteBackend* d, QString sql, std::shared_ptr<const Translation> t)
        : m_conn(c), d(d), m_sql(std::move(sql)), m_tr(std::move(t))
    {
        m_values.resize(size_t(m_tr->params.size() + m_tr->localCount));
    }
    ~StatementImpl() override { releaseCurrent(); }

    // The text as given; a role's password masked.
    const QString& sql() const override { return m_tr->safeSql; }
    int parameterCount() const override { return int(m_tr->params.size()); }
    QString parameterName(int index) const override { return m_tr->params.value(index); }
    int parameterIndex(const QString& name) const override
    {
        QString n = name.startsWith(u':') ? name.mid(1) : name;
        return int(m_tr->params.indexOf(n.toUpper()));
    }

    void bind(int index, const QVariant& value, FieldKind, ParamDirection) override
    {
        if (index < 0 || index >= parameterCount())
            throw Error(QStringLiteral("Parâmetro %1 fora da faixa").arg(index + 1), shownSql());
        m_values[size_t(index)] = value;
    }

    void execute() override;
    bool next() override;
    void reset() override
    {
        if (m_cur) sqlite3_reset(m_cur);
        m_pendingRow = false;
        m_onRow = false;
        m_done = true;
    }

    int columnCount() const override
    {
        if (m_rows) return int(m_rows->columns.size());
        return m_cur ? sqlite3_column_count(m_cur) : 0;
    }
    QString columnName(int col) const override
    {
        if (m_rows) return m_rows->columns.value(col);
        return m_cur ? QString::fromUtf8(sqlite3_column_name(m_cur, col)) : QString();
    }
    FieldKind columnKind(int col) const override;
    int columnSize(int col) const override
    {
        if (!m_cur || m_rows) return 0;
        int size = 0;
        dialect::kindOfDeclaredType(QString::fromUtf8(sqlite3_column_decltype(m_cur, col)), &size);
        return size;
    }

    bool isNull(int col) const override
    {
        if (m_rows) return db::isNull(rowValue(col));
        return !m_onRow || sqlite3_column_type(m_cur, col) == SQLITE_NULL;
    }
    QVariant value(int col) const override;
    qint64 asInt64(int col) const override
    {
        if (m_rows) return rowValue(col).toLongLong();
        // SQLite truncates a REAL toward zero, as the conversion would.
        return m_onRow ? sqlite3_column_int64(m_cur, col) : 0;
    }
    double asDouble(int col) const override
    {
        if (m_rows) return rowValue(col).toDouble();
        return m_onRow ? sqlite3_column_double(m_cur, col) : 0.0;
    }
    QString asString(int col) const override
    {
        if (m_rows) return value(col).toString();
        if (!m_onRow) return {};
        if (sqlite3_column_type(m_cur, col) != SQLITE_TEXT && columnKind(col) == FieldKind::DateTime)
            return value(col).toString();
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_cur, col));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_cur, col)) : QString();
    }

    sqlite3_stmt* currentRowHandle() const override { return m_onRow && !m_rows ? m_cur : nullptr; }

    QVariant outValue(int index) const override
    {
        if (index < 0 || size_t(index) >= m_outs.size()) return {};
        return m_outs[size_t(index)];
    }
    qint64 rowsAffected() const override { return m_changes; }

private:
    using Rows = StoredRows;

    Connection& m_conn;
    SqliteBackend* d;
    QString m_sql;
    std::shared_ptr<const Translation> m_tr;
    std::vector<QVariant> m_values;
    std::vector<QVariant> m_outs;    // OUT values of a block, by parameter

    void setOut(size_t p, const QVariant& v)
    {
        if (m_outs.size() < m_values.size()) m_outs.resize(m_values.size());
        m_outs[p] = v;
        m_values[p] = v;
    }

    sqlite3_stmt* m_cur = nullptr;
    const Step* m_curStep = nullptr;
    bool m_pendingRow = false;
    bool m_onRow = false;
    bool m_done = true;
    qint64 m_changes = 0;
    std::optional<Rows> m_rows;
    mutable std::vector<FieldKind> m_kinds;

    const QString& shownSql() const { return m_tr->safeSql; }

    QVariant rowValue(int col) const
    {
        if (!m_rows || m_rows->pos == 0 || m_rows->pos > m_rows->rows.size()) return {};
        const auto& row = m_rows->rows[m_rows->pos - 1];
        return size_t(col) < row.size() ? row[size_t(col)] : QVariant();
    }

    void releaseCurrent()
    {
        if (m_cur) {
            sqlite3_reset(m_cur);
            if (m_curStep->pool.size() < 4) m_curStep->pool.push_back(m_cur);
            else sqlite3_finalize(m_cur);
        }
        m_cur = nullptr;
        m_curStep = nullptr;
        m_rows.reset();
        m_kinds.clear();
        m_pendingRow = m_onRow = false;
        m_done = true;
    }

    void bindAll(sqlite3_stmt* st)
    {
        const int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n && size_t(i) <= m_values.size(); ++i) bindValue(st, i, m_values[size_t(i - 1)]);
    }

    // Runs a statement to its end (block steps); returns rows changed.
    qint64 runToEnd(const Step& step)
    {
        sqlite3_stmt* st = d->acquire(d->db, step.sql, shownSql());
        bindAll(st);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            const QString msg = d->stepError(d->db, step.sql);
            d->release(d->db, step.sql, st);
            throw Error(msg, shownSql());
        }
        const qint64 changes = sqlite3_changes64(d->db);
        d->release(d->db, step.sql, st);
        if (step.ddl) d->schemaChanged();
        return changes;
    }

    std::vector<QVariant> evaluate(const QString& selectSql)
    {
        std::vector<QVariant> out;
        sqlite3_stmt* st = d->acquire(d->db, selectSql, shownSql());
        bindAll(st);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) out.push_back(fromSqlite(sqlite3_column_value(st, i)));
        } else if (rc != SQLITE_DONE) {
            const QString msg = d->stepError(d->db, selectSql);
            d->release(d->db, selectSql, st);
            throw Error(msg, shownSql());
        }
        d->release(d->db, selectSql, st);
        return out;
    }

    void runCall(const Step& step)
    {
        auto it = d->routines.constFind(step.routine);
        if (it == d->routines.constEnd())
            throw Error(QStringLiteral("Rotina %1 não existe no banco de dados").arg(step.routine.toUpper()), shownSql());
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
                throw Error(QStringLiteral("O argumento %1 de %2 é de saída e precisa ser uma variável")
                                .arg(i + 1)
                                .arg(step.routine.toUpper()),
                            shownSql());
        RoutineCall call{m_conn, args, {}, {}, {}};
        try {
            std::optional<Connection::AtLink> site;
            if (!step.link.isEmpty()) site.emplace(m_conn, step.link);
            r.fn(call);
        } catch (const Error& e) {
            throw Error(e.message(), shownSql());
        }
        for (size_t i = 0; i < r.info.params.size() && i < step.argBind.size(); ++i) {
            if (r.info.params[i] == ParamDirection::In) continue;
            setOut(size_t(step.argBind[i]), i < args.size() ? args[i] : QVariant());
        }
        if (!call.columns.isEmpty()) m_rows = Rows{call.columns, std::move(call.rows), 0};
    }

    // SELECT ... INTO: exactly one row, its columns into the targets (ORA-01403 without a
    // row, ORA-01422 with more than one).
    void selectInto(const Step& step)
    {
        sqlite3_stmt* st = d->acquire(d->db, step.sql, shownSql());
        const int columns = sqlite3_column_count(st);
        QString fail;
        if (columns < int(step.targets.size())) fail = QStringLiteral("ORA-00947: não há valores suficientes");
        else if (columns > int(step.targets.size())) fail = QStringLiteral("ORA-00913: valores demais");
        std::vector<QVariant> row;
        if (fail.isEmpty()) {
            bindAll(st);
            int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                for (int i = 0; i < columns; ++i) row.push_back(fromSqlite(sqlite3_column_value(st, i)));
                rc = sqlite3_step(st);
                if (rc == SQLITE_ROW)
                    fail = QStringLiteral("ORA-01422: a extração exata retorna mais do que o número solicitado de linhas");
            }
            if (rc == SQLITE_DONE && row.empty()) fail = QStringLiteral("ORA-01403: dados não encontrados");
            else if (rc != SQLITE_DONE && rc != SQLITE_ROW) fail = d->stepError(d->db, step.sql);
        }
        d->release(d->db, step.sql, st);
        if (!fail.isEmpty()) throw Error(fail, shownSql());
        for (size_t i = 0; i < step.targets.size(); ++i) setOut(size_t(step.targets[i]), row[i]);
    }

    void runSteps();
    void materialize(const Step& step);
    template <typename Begin, typename Finish>
    void runStep(const Step& step, bool needsUnit, Begin& begin, Finish& finish, bool& savepoint, bool& ownTx);
};

void StatementImpl::execute()
{
    releaseCurrent();
    m_changes = 0;
    for (int id : m_tr->rowSequenceIds) d->rowSequences.remove(id);
    const auto& steps = m_tr->steps;
    bool query = !m_tr->block && !steps.empty() && steps.back().kind == StepKind::Sql;
    for (size_t i = 0; query && i + 1 < steps.size(); ++i)
        if (steps[i].kind != StepKind::Materialize) query = false;
    if (query) {
        for (size_t i = 0; i + 1 < steps.size(); ++i) materialize(steps[i]);
        const Step& step = steps.back();
        if (!step.pool.empty()) {
            // Owned from here on: when taking the write lock fails, releaseCurrent gives the
            // statement back to its step's pool.
            m_cur = step.pool.back();
            m_curStep = &step;
            step.pool.pop_back();
            d->beforeStep(m_cur);
        } else {
            m_cur = d->acquire(d->db, step.sql, shownSql());
        }
        m_curStep = &step;
        bindAll(m_cur);
        clearUpperVectorState();
        const int rc = sqlite3_step(m_cur);
        if (rc == SQLITE_ROW) {
            m_pendingRow = true;
            m_done = false;
        } else if (rc == SQLITE_DONE) {
            m_changes = sqlite3_stmt_readonly(m_cur) ? 0 : sqlite3_changes64(d->db);
            if (step.ddl) d->schemaChanged();
        } else {
            const QString msg = d->stepError(d->db, step.sql);
            sqlite3_reset(m_cur);
            throw Error(msg, shownSql());
        }
        return;
    }
    runSteps();
}

// A block, or a statement that became several, runs as one unit: inside the open
// transaction under a savepoint, else in a transaction of its own. COMMIT inside it commits
// the connection, as Oracle does; the rest of the block then runs in a new unit.
void StatementImpl::runSteps()
{
    sqlite3* db = d->db;
    bool ownTx = false;
    bool savepoint = false;
    // A unit with a handler undoes each statement alone under a savepoint, which needs the
    // transaction open from the start; any other unit takes the write lock at its first write.
    const bool writeLockAtFirstWrite = m_tr->handlerFrom < 0;
    auto begin = [&] {
        // A unit inside one still waiting: the outer unit writes from now on, and this one is
        // a savepoint inside it.
        if (d->unitAwaitingWrite) d->takeUnitWriteLock();
        if (sqlite3_get_autocommit(db)) {
            if (writeLockAtFirstWrite) d->unitAwaitingWrite = true;
            else d->beginWrite();
            ownTx = true;
        } else {
            d->exec(db, "SAVEPOINT ora_block");
            savepoint = true;
        }
    };
    auto undo = [&] {
        if (savepoint) {
            sqlite3_exec(db, "ROLLBACK TO ora_block; RELEASE ora_block", nullptr, nullptr, nullptr);
        } else if (ownTx && d->unitAwaitingWrite) {
            d->unitAwaitingWrite = false;
        } else if (ownTx && !sqlite3_get_autocommit(db)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        savepoint = ownTx = false;
    };
    auto finish = [&] {
        if (savepoint) d->exec(db, "RELEASE ora_block");
        else if (ownTx && d->unitAwaitingWrite) d->unitAwaitingWrite = false;   // it wrote nothing
        else if (ownTx) d->exec(db, "COMMIT");
        savepoint = ownTx = false;
    };
    const bool needsUnit = m_tr->steps.size() > 1 || m_tr->block;
    try {
        if (needsUnit) begin();
        const auto& steps = m_tr->steps;
        const size_t body = m_tr->handlerFrom < 0 ? steps.size() : size_t(m_tr->handlerFrom);
        for (size_t i = 0; i < body; ++i) {
            if (m_tr->handlerFrom < 0 || i < size_t(m_tr->bodyFrom)) {
                runStep(steps[i], needsUnit, begin, finish, savepoint, ownTx);
                continue;
            }
            // Each statement of the body is undone alone when it fails, a routine call with
            // what it wrote; COMMIT and ROLLBACK end the unit themselves.
            const bool own = steps[i].kind != StepKind::Commit && steps[i].kind != StepKind::Rollback;
            if (own) d->exec(db, "SAVEPOINT ora_step");
            try {
                runStep(steps[i], needsUnit, begin, finish, savepoint, ownTx);
                if (own) d->exec(db, "RELEASE ora_step");
            } catch (const Error&) {
                if (own) sqlite3_exec(db, "ROLLBACK TO ora_step; RELEASE ora_step", nullptr, nullptr, nullptr);
                // What ran before stays, the handler runs (WHEN OTHERS THEN ...) and the
                // block ends without an error.
                m_rows.reset();
                for (size_t h = body; h < steps.size(); ++h)
                    runStep(steps[h], needsUnit, begin, finish, savepoint, ownTx);
                break;
            }
        }
        if (needsUnit) finish();
    } catch (...) {
        undo();
        throw;
    }
    if (m_rows) m_done = false;
}

template <typename Begin, typename Finish>
void StatementImpl::runStep(const Step& step, bool needsUnit, Begin& begin, Finish& finish, bool& savepoint, bool& ownTx)
{
    sqlite3* db = d->db;
    {
        {
            switch (step.kind) {
            case StepKind::Sql: m_changes += runToEnd(step); break;
            case StepKind::Call: runCall(step); break;
            case StepKind::Assign: {
                std::vector<QVariant> v = evaluate(step.sql);
                setOut(size_t(step.target), v.empty() ? QVariant() : v[0]);
                break;
            }
            case StepKind::SelectInto: selectInto(step); break;
            case StepKind::Noop:
            case StepKind::LockTable: break;   // the server's alone
            case StepKind::Commit:
                if (needsUnit) finish();
                m_conn.commit();
                if (needsUnit) begin();
                break;
            case StepKind::Rollback:
                if (needsUnit) {
                    if (savepoint) sqlite3_exec(db, "RELEASE ora_block", nullptr, nullptr, nullptr);
                    savepoint = false;
                    if (ownTx && d->unitAwaitingWrite) d->unitAwaitingWrite = false;
                    else if (ownTx) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                    ownTx = false;
                }
                m_conn.rollback();
                if (needsUnit) begin();
                break;
            case StepKind::SetRole: {
                sqlite3_stmt* st = d->acquire(db, QStringLiteral("SELECT salt, hash FROM ora_role WHERE name = ?1"), shownSql());
                const QByteArray n = step.name.toUtf8();
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                const bool found = sqlite3_step(st) == SQLITE_ROW;
                QByteArray salt, hash;
                if (found) {
                    salt = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
                    hash = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1));
                }
                d->release(db, QStringLiteral("SELECT salt, hash FROM ora_role WHERE name = ?1"), st);
                if (!found)
                    throw Error(QStringLiteral("ORA-01919: o papel '%1' não existe").arg(step.name), shownSql());
                const PasswordProof proof = provePassword(salt, hash, step.secret);
                if (proof == PasswordProof::Wrong)
                    throw Error(QStringLiteral("ORA-01979: senha inválida ou ausente para o papel '%1'").arg(step.name),
                                shownSql());
                if (proof == PasswordProof::ProvenOldForm)
                    rewriteOldDigest(db, "ora_role", step.name, step.secret);
                if (!d->session.roles.contains(step.name)) d->session.roles << step.name;
                break;
            }
            case StepKind::CreateSequence: {
                sqlite3_stmt* st = nullptr;
                const char* sql = "INSERT INTO ora_sequence(name, value, increment, started) VALUES (?1, ?2, ?3, 0)";
                sqlite3_prepare_v2(d->side, sql, -1, &st, nullptr);
                const QByteArray n = step.name.toUtf8();
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(st, 2, step.start);
                sqlite3_bind_int64(st, 3, step.increment);
                const int rc = sqlite3_step(st);
                sqlite3_finalize(st);
                if (rc != SQLITE_DONE) {
                    if (sqlite3_extended_errcode(d->side) == SQLITE_CONSTRAINT_PRIMARYKEY)
                        throw Error(QStringLiteral("ORA-00955: a sequência %1 já existe").arg(step.name.toUpper()), shownSql());
                    d->fail(d->side, shownSql());
                }
                break;
            }
            case StepKind::Materialize: materialize(step); break;
            case StepKind::DropSequence: {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(d->side, "DELETE FROM ora_sequence WHERE name = ?1", -1, &st, nullptr);
                const QByteArray n = step.name.toUtf8();
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                const int rc = sqlite3_step(st);
                const QString failure = rc == SQLITE_DONE ? QString() : storageError(d->side, sqlite3_extended_errcode(d->side));
                sqlite3_finalize(st);
                if (!failure.isEmpty())
                    throw Error(failure, shownSql());
                break;
            }
            }
        }
    }
}

// The rows of a routine become a temp table the statement reads (TABLE(routine(args))).
void StatementImpl::materialize(const Step& step)
{
    auto it = d->routines.constFind(step.routine);
    if (it == d->routines.constEnd())
        throw Error(QStringLiteral("Rotina %1 não existe no banco de dados").arg(step.routine.toUpper()), shownSql());
    std::vector<QVariant> args;
    if (!step.sql.isEmpty()) args = evaluate(step.sql);
    RoutineCall call{m_conn, args, {}, {}, {}};
    try {
        (*it)->fn(call);
    } catch (const Error& e) {
        throw Error(e.message(), shownSql());
    }
    if (call.columns.isEmpty())
        throw Error(QStringLiteral("A rotina %1 não devolve linhas").arg(step.routine.toUpper()), shownSql());
    // Declared types from the values, so that the columns report their kinds.
    QStringList defs, marks;
    for (qsizetype c = 0; c < call.columns.size(); ++c) {
        QString type = QStringLiteral("VARCHAR2(4000)");
        for (const auto& row : call.rows) {
            const QVariant v = size_t(c) < row.size() ? row[size_t(c)] : QVariant();
            if (db::isNull(v)) continue;
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Bool: type = QStringLiteral("NUMBER(18)"); break;
            case QMetaType::Double:
            case QMetaType::Float: type = QStringLiteral("NUMBER"); break;
            case QMetaType::QDateTime:
            case QMetaType::QDate: type = QStringLiteral("DATE"); break;
            case QMetaType::QByteArray: type = QStringLiteral("BLOB"); break;
            default: break;
            }
            break;
        }
        switch (size_t(c) < call.kinds.size() ? call.kinds[size_t(c)] : FieldKind::Unknown) {
        case FieldKind::Integer: type = QStringLiteral("NUMBER(18)"); break;
        case FieldKind::Float:
        case FieldKind::Decimal: type = QStringLiteral("NUMBER"); break;
        case FieldKind::Date:
        case FieldKind::DateTime: type = QStringLiteral("DATE"); break;
        case FieldKind::Blob: type = QStringLiteral("BLOB"); break;
        case FieldKind::Clob: type = QStringLiteral("CLOB"); break;
        case FieldKind::Text: type = QStringLiteral("VARCHAR2(4000)"); break;
        case FieldKind::Unknown: break;
        }
        defs << dialect::quoteIdentifier(call.columns[c]) + u' ' + type;
        marks << QStringLiteral("?%1").arg(c + 1);
    }
    const QString table = QStringLiteral("temp.\"%1\"").arg(step.name);
    const QByteArray drop = QStringLiteral("DROP TABLE IF EXISTS %1").arg(table).toUtf8();
    const QByteArray create = QStringLiteral("CREATE TEMP TABLE \"%1\" (%2)").arg(step.name, defs.join(QLatin1String(", "))).toUtf8();
    d->exec(d->db, drop.constData());
    d->exec(d->db, create.constData());
    sqlite3_stmt* ins = nullptr;
    const QByteArray insert = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1String(", "))).toUtf8();
    if (sqlite3_prepare_v2(d->db, insert.constData(), -1, &ins, nullptr) != SQLITE_OK) {
        sqlite3_finalize(ins);
        d->fail(d->db, shownSql());
    }
    for (const auto& row : call.rows) {
        for (int c = 0; c < int(call.columns.size()); ++c) bindValue(ins, c + 1, size_t(c) < row.size() ? row[size_t(c)] : QVariant());
        if (sqlite3_step(ins) != SQLITE_DONE) {
            const QString msg = errorText(d->db);
            sqlite3_finalize(ins);
            throw Error(msg, shownSql());
        }
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
}

bool StatementImpl::next()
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
    if (m_pendingRow) {
        m_pendingRow = false;
        m_onRow = true;
        return true;
    }
    if (!m_cur || m_done) {
        m_onRow = false;
        return false;
    }
    clearUpperVectorState();
    const int rc = sqlite3_step(m_cur);
    if (rc == SQLITE_ROW) {
        m_onRow = true;
        return true;
    }
    m_onRow = false;
    m_done = true;
    if (rc != SQLITE_DONE) {
        const QString msg = d->stepError(d->db, QString::fromUtf8(sqlite3_sql(m_cur)));
        sqlite3_reset(m_cur);
        throw Error(msg, shownSql());
    }
    // Leave the column metadata in place but give the read lock back.
    sqlite3_reset(m_cur);
    return false;
}

FieldKind StatementImpl::columnKind(int col) const
{
    if (col < 0 || col >= columnCount()) return FieldKind::Unknown;
    if (m_kinds.empty()) m_kinds.assign(size_t(columnCount()), FieldKind::Unknown);
    FieldKind& k = m_kinds[size_t(col)];
    if (k != FieldKind::Unknown) return k;
    if (m_rows) {
        k = storedColumnKind(*m_rows, col);
        return k;
    }
    if (!m_cur) return k;
    if (!m_curStep->declaredKindsKnown) {
        const int n = sqlite3_column_count(m_cur);
        m_curStep->declaredKinds.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_curStep->declaredKinds[size_t(i)] = dialect::kindOfDeclaredType(QString::fromUtf8(sqlite3_column_decltype(m_cur, i)));
        m_curStep->declaredKindsKnown = true;
    }
    if (size_t(col) < m_curStep->declaredKinds.size()) k = m_curStep->declaredKinds[size_t(col)];
    // The hints of a compound select widen what its first arm declares.
    if (size_t(col) < m_curStep->kinds.size()) k = dialect::widerKind(k, m_curStep->kinds[size_t(col)]);
    if (k == FieldKind::Unknown && (m_onRow || m_pendingRow)) {
        switch (sqlite3_column_type(m_cur, col)) {
        case SQLITE_INTEGER: k = FieldKind::Integer; break;
        case SQLITE_FLOAT: k = FieldKind::Float; break;
        case SQLITE_TEXT: k = FieldKind::Text; break;
        case SQLITE_BLOB: k = FieldKind::Blob; break;
        default: return FieldKind::Unknown;   // decided by a later row
        }
    }
    return k;
}

QVariant StatementImpl::value(int col) const
{
    if (m_rows) return rowValue(col);
    if (!m_onRow) return {};
    const int type = sqlite3_column_type(m_cur, col);
    if (type == SQLITE_NULL) return {};
    switch (columnKind(col)) {
    case FieldKind::DateTime:
    case FieldKind::Date:
        if (type == SQLITE_TEXT) {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_cur, col)));
            QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
            return dt.isValid() ? QVariant(dt) : QVariant(s);
        }
        return QVariant(fromDays(sqlite3_column_double(m_cur, col)));
    case FieldKind::Float:
    case FieldKind::Decimal:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return QVariant(sqlite3_column_double(m_cur, col));
        break;
    case FieldKind::Integer:
        if (type == SQLITE_INTEGER) return QVariant(qlonglong(sqlite3_column_int64(m_cur, col)));
        break;
    default: break;
    }
    return fromSqlite(sqlite3_column_value(m_cur, col));
}


} // namespace

std::unique_ptr<Statement> makeStatement(Connection& c, SqliteBackend* d, const QString& sql,
                                         std::shared_ptr<const dialect::Translation> t)
{
    return std::make_unique<StatementImpl>(c, d, sql, std::move(t));
}

} // namespace platform::db
