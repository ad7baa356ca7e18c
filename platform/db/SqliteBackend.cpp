#include "platform/db/SqliteBackend.h"
#include "platform/db/TableWrites.h"
#include "platform/db/TranslationStore.h"

#include "platform/db/DialectTokens.h"
#include "platform/db/OracleDate.h"
#include "platform/db/LoginProof.h"
#include "platform/db/PasswordDigest.h"
#include "platform/db/VectorState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>


namespace platform::db {

using dialect::Step;
using dialect::StepKind;
using dialect::Translation;

namespace {

constexpr int kBusyTimeoutMs = 10000;
constexpr int kMaxCachedStatements = 256;
constexpr int kMaxTranslations = 4000;

} // namespace

QString errorText(sqlite3* handle)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
    // A write of a generated column, refused when the statement is prepared: Oracle's codes
    // of a write of a virtual column.
    static const QRegularExpression generated(QStringLiteral("^cannot (INSERT into|UPDATE) generated column \"(.*)\"$"));
    const QRegularExpressionMatch m = generated.match(text);
    if (m.hasMatch())
        return m.captured(1) == QLatin1String("UPDATE")
                   ? QStringLiteral("ORA-54017: operação UPDATE não permitida em colunas virtuais (%1)").arg(m.captured(2).toUpper())
                   : QStringLiteral("ORA-54013: operação INSERT não permitida em colunas virtuais (%1)").arg(m.captured(2).toUpper());
    // A table missing from a linked database: Oracle's code, the object named as written.
    static const QRegularExpression linked(QStringLiteral("^no such table: ora\\$link_([A-Za-z0-9_]+)\\.(.*)$"));
    const QRegularExpressionMatch l = linked.match(text);
    if (l.hasMatch())
        return QStringLiteral("ORA-00942: a tabela ou view não existe (%1@%2)").arg(l.captured(2).toUpper(), l.captured(1).toUpper());
    return text;
}

QString storageError(sqlite3* handle, int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("Disco cheio: o banco de dados não pôde gravar (%1)").arg(errorText(handle));
    case SQLITE_IOERR:
        return QStringLiteral("Erro de gravação no disco: o banco de dados não pôde gravar (%1)").arg(errorText(handle));
    case SQLITE_READONLY:
        return QStringLiteral("O banco de dados é somente leitura (%1)").arg(errorText(handle));
    case SQLITE_BUSY:
        return QStringLiteral("O banco de dados está em uso por outro programa há mais de %1 segundos e o comando não foi "
                              "executado; tente de novo (%2)")
            .arg(kBusyTimeoutMs / 1000)
            .arg(errorText(handle));
    case SQLITE_CORRUPT:
        return QStringLiteral("O arquivo do banco de dados está danificado (%1)").arg(errorText(handle));
    default: return errorText(handle);
    }
}

// ---------------------------------------------------------------------------------------
// Values

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Long:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(stmt, index, qint64(v.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QDateTime:
        sqlite3_bind_double(stmt, index, toDays(v.toDateTime()));
        return;
    case QMetaType::QDate:
        sqlite3_bind_double(stmt, index, toDays(v.toDate().startOfDay()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty()) sqlite3_bind_null(stmt, index);
        else sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            sqlite3_bind_null(stmt, index);
            return;
        }
        const QByteArray u = s.toUtf8();
        sqlite3_bind_text64(stmt, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

QVariant fromSqlite(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const QString s = QString::fromUtf8(p, sqlite3_value_bytes(v));
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default: return QVariant();
    }
}

void setResult(sqlite3_context* ctx, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_result_double(ctx, v.toDouble()); return;
    case QMetaType::QDateTime: sqlite3_result_double(ctx, toDays(v.toDateTime())); return;
    case QMetaType::QDate: sqlite3_result_double(ctx, toDays(v.toDate().startOfDay())); return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        if (b.isEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_blob64(ctx, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray u = s.toUtf8();
        sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

// ---------------------------------------------------------------------------------------
// SqliteBackend

SqliteBackend::~SqliteBackend()
{
    // The translations this process made, kept for the next ones while the schema and the
    // routines are still those they were made for.
    try {
        if (keptStore && keptStore->hasNew() && translationIdentity() == keptStore->identity()) keptStore->save();
    } catch (...) {
    }
    translations.clear();   // finalizes the statements pooled in them
    sqlite3_finalize(nextvalStatement);
    for (LinkedFile& f : linkedFiles) {
        sqlite3_finalize(f.nextval);
        if (f.side) sqlite3_close_v2(f.side);
    }
    for (auto& list : freeStatements)
        for (sqlite3_stmt* s : list) sqlite3_finalize(s);
    freeStatements.clear();
    closeFiles(db, side);
}

// The last connection of a file in WAL mode checkpoints it as it closes: it syncs the log,
// copies it into the file, syncs the file and removes the log (each sync milliseconds on a
// virtual disk). The business file and the side file are closed side by side, each by its
// own handle: the business handle lets go of the side file first, so that the side handle
// is the last of it and checkpoints it through its own log, whose folder entry it synced at
// its first write (through the attachment's handle of the log that sync came again at the
// close). Where the side file cannot be let go of (an open transaction), the two close one
// after the other, the side handle first, as before.
void SqliteBackend::closeFiles(sqlite3* db, sqlite3* side)
{
    if (db && side && sqlite3_get_autocommit(db)
        && sqlite3_exec(db, "DETACH DATABASE aut", nullptr, nullptr, nullptr) == SQLITE_OK) {
        std::optional<std::thread> sideClose;
        try {
            sideClose.emplace([side] { sqlite3_close_v2(side); });
        } catch (const std::system_error&) {
            sqlite3_close_v2(side);
        }
        sqlite3_close_v2(db);
        if (sideClose)
            sideClose->join();
        return;
    }
    if (side) sqlite3_close_v2(side);
    if (db) sqlite3_close_v2(db);
}

const RoutineInfo* SqliteBackend::routine(const QString& qualifiedLower) const
{
    auto it = routines.constFind(qualifiedLower);
    return it == routines.constEnd() ? nullptr : &(*it)->info;
}

bool SqliteBackend::isSchema(const QString& name) const
{
    return schemas.contains(dialect::upperCase(name));
}

void SqliteBackend::readColumns(const QString& table)
{
    QHash<QString, QString> cols;
    std::vector<std::pair<QString, QString>> order;
    // The pragma itself, spelled as pragma_table_info(?1) spells it for its own run (the name
    // as a quoted literal): the same rows without the table-valued function's layer around
    // them, which cost a third of the reading.
    // A table of a linked schema (schema$link.object) is the linked file's "schema.object".
    const dialect::LinkedName linked = dialect::linkedName(table.section(u'.', 0, 0));
    const QByteArray t = (linked.link.isEmpty() ? table : linked.schema + u'.' + table.section(u'.', 1)).toUtf8();
    const QByteArray attached = "ora$link_" + linked.link.toLower().toUtf8();
    char* sql = linked.link.isEmpty() ? sqlite3_mprintf("PRAGMA table_info=%Q", t.constData())
                                      : sqlite3_mprintf("PRAGMA \"%w\".table_info=%Q", attached.constData(), t.constData());
    sqlite3_stmt* st = nullptr;
    if (sql && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && st) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            cols.insert(dialect::upperCase(name), type);
            order.emplace_back(name, type);
        }
    }
    sqlite3_finalize(st);
    sqlite3_free(sql);
    columnTypes.insert(table, cols);
    columnOrder.insert(table, std::move(order));
}

QString SqliteBackend::columnType(const QString& table, const QString& column)
{
    auto it = columnTypes.find(table);
    if (it == columnTypes.end()) {
        readColumns(table);
        it = columnTypes.find(table);
    }
    return it->value(dialect::upperCase(column));
}

std::vector<std::pair<QString, QString>> SqliteBackend::tableColumns(const QString& table)
{
    auto it = columnOrder.find(table);
    if (it == columnOrder.end()) {
        readColumns(table);
        it = columnOrder.find(table);
    }
    return *it;
}

void SqliteBackend::schemaChanged()
{
    columnTypes.clear();
    columnOrder.clear();
    tableRulesKept.clear();
    keptStore.reset();
    keepsNoTranslations = true;
    translations.clear();   // declared kinds may have changed
}

TranslationStore* SqliteBackend::keptTranslations()
{
    if (keepsNoTranslations) return nullptr;
    if (!keptStore) {
        QString folder = TranslationStore::defaultFolder();
        QByteArray identity = folder.isEmpty() ? QByteArray() : translationIdentity();
        if (identity.isEmpty()) {
            keepsNoTranslations = true;
            return nullptr;
        }
        keptStore = std::make_unique<TranslationStore>(std::move(folder), std::move(identity));
    }
    return keptStore.get();
}

QByteArray SqliteBackend::translationIdentity()
{
    const QByteArray build = translatorBuild();
    if (build.isEmpty()) return {};
    IdentityDigest digest;
    digest.add(QByteArrayLiteral("korva translations 1"));
    digest.add(build);
    digest.add(QByteArray(sqlite3_libversion()));
    digest.add(QByteArray(qVersion()));
    QStringList names(schemas.constBegin(), schemas.constEnd());
    names.sort();
    for (const QString& s : names) digest.add(s.toUtf8());
    QStringList keys = routines.keys();
    keys.sort();
    for (const QString& k : keys) {
        const RoutineInfo& r = routines.value(k)->info;
        QByteArray form = k.toUtf8() + '\0' + r.name.toUtf8() + '\0' + char('0' + r.isFunction) + char('0' + r.deterministic);
        for (ParamDirection p : r.params) form += char('0' + int(p));
        digest.add(form);
    }
    // Every file of the connection: its schema's version and every object it holds.
    auto rows = [&](const QByteArray& sql, int columns, const auto& each) {
        sqlite3_stmt* st = nullptr;
        bool ok = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK && st;
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                each(c, text, text ? sqlite3_column_bytes(st, c) : -1);
            }
        sqlite3_finalize(st);
        return ok && rc == SQLITE_DONE;
    };
    QList<QByteArray> files;
    if (!rows("PRAGMA database_list", 2, [&](int c, const char* text, int n) {
            if (c == 1 && text) files.push_back(QByteArray(text, n));
        }))
        return {};
    for (const QByteArray& f : files) {
        QByteArray quoted = f;
        quoted.replace('"', "\"\"");
        digest.add(f);
        const auto add = [&](int, const char* text, int n) {
            if (text) digest.add(text, n);
            else digest.add(QByteArrayLiteral("\0null"));
        };
        if (!rows("PRAGMA \"" + quoted + "\".schema_version", 1, add)
            || !rows("SELECT type, name, tbl_name, sql FROM \"" + quoted + "\".sqlite_master ORDER BY rowid", 4, add))
            return {};
    }
    return digest.result();
}

std::shared_ptr<const Translation> SqliteBackend::translation(const QString& sql)
{
    auto it = translations.constFind(sql);
    if (it != translations.constEnd()) return *it;
    if (TranslationStore* store = keptTranslations()) {
        if (std::optional<Translation> kept = store->find(sql)) {
            auto t = std::make_shared<const Translation>(std::move(*kept));
            if (translations.size() >= kMaxTranslations) translations.clear();
            translations.insert(sql, t);
            return t;
        }
    }
    std::shared_ptr<const Translation> t;
    try {
        t = std::make_shared<const Translation>(dialect::translate(sql, *this));
    } catch (const Error& e) {
        // The statement goes with the error, but never a role's password.
        const bool secret = sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive);
        throw Error(e.message(), secret ? QStringLiteral("SET ROLE ... IDENTIFIED BY ********") : sql);
    }
    if (t->cacheable) {
        if (translations.size() >= kMaxTranslations) translations.clear();
        translations.insert(sql, t);
        if (keptStore) keptStore->add(sql, *t);
    }
    return t;
}

sqlite3_stmt* SqliteBackend::acquire(sqlite3* handle, const QString& sql, const QString& shownSql)
{
    if (handle == db) {
        auto it = freeStatements.find(sql);
        if (it != freeStatements.end() && !it->empty()) {
            sqlite3_stmt* s = it->back();
            it->pop_back();
            --cachedStatements;
            beforeStep(s);
            return s;
        }
    }
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v3(handle, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        const QString msg = errorText(handle);
        sqlite3_finalize(s);
        throw Error(msg, shownSql);
    }
    if (!s) throw Error(QStringLiteral("Comando vazio"), shownSql);
    if (handle == db) beforeStep(s);
    return s;
}

void SqliteBackend::release(sqlite3* handle, const QString& sql, sqlite3_stmt* stmt)
{
    if (!stmt) return;
    sqlite3_reset(stmt);
    if (handle != db || cachedStatements >= kMaxCachedStatements) {
        sqlite3_finalize(stmt);
        return;
    }
    freeStatements[sql].push_back(stmt);
    ++cachedStatements;
}

// BEGIN IMMEDIATE would lock the attached side file too; a no-op write takes the write lock
// of the business file alone.
void SqliteBackend::beginWrite()
{
    exec(db, "BEGIN");
    try {
        exec(db, "UPDATE main.ora_txlock SET n = n WHERE 0");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

namespace {

// "SCHEMA.NAME" of a constraint of the table "schema.table" (or of a table of no schema).
QString qualifiedConstraint(const QString& table, const QString& name)
{
    const qsizetype dot = table.indexOf(u'.');
    if (name.contains(u'.')) return name.toUpper();   // an index named schema.index
    return dot < 0 ? name.toUpper() : table.left(dot).toUpper() + u'.' + name.toUpper();
}

// ("SCHEMA"."TABLE"."COLUMN") of a column named "schema.table.column".
QString quotedColumn(const QString& path)
{
    QStringList parts;
    for (const QString& p : path.split(u'.')) parts << u'"' + p.toUpper() + u'"';
    return parts.join(u'.');
}

QString firstWord(const QString& sql)
{
    const QString t = sql.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isLetter()) ++n;
    return t.left(n).toUpper();
}

} // namespace

// The declared name of the table's PRIMARY KEY or UNIQUE (unique) or FOREIGN KEY constraint
// on the columns (any when none are given), else the name of the unique index on them, else
// a system name as Oracle gives one.
QString SqliteBackend::constraintName(const QString& table, const QStringList& columns, bool unique)
{
    auto sameColumns = [&](const QString& list) {
        QStringList cols;
        for (const QString& c : list.split(u',')) cols << c.trimmed().remove(u'"').toUpper();
        QStringList wanted;
        for (const QString& c : columns) wanted << c.toUpper();
        return columns.isEmpty() || cols == wanted;
    };
    sqlite3_stmt* st = nullptr;
    QString sql;
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    const QRegularExpression named(unique ? QStringLiteral("CONSTRAINT\\s+\"?([\\w$#]+)\"?\\s+(?:PRIMARY\\s+KEY|UNIQUE)\\s*\\(([^)]*)\\)")
                                          : QStringLiteral("CONSTRAINT\\s+\"?([\\w$#]+)\"?\\s+FOREIGN\\s+KEY\\s*\\(([^)]*)\\)"),
                                   QRegularExpression::CaseInsensitiveOption);
    for (auto it = named.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (sameColumns(m.captured(2))) return qualifiedConstraint(table, m.captured(1));
    }
    if (unique && sqlite3_prepare_v2(db, "SELECT il.name, (SELECT group_concat(ii.name, ',') FROM pragma_index_info(il.name) ii) "
                                         "FROM pragma_index_list(?1) il WHERE il.\"unique\" AND il.name NOT LIKE 'sqlite_%'",
                                     -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        QString found;
        while (found.isEmpty() && sqlite3_step(st) == SQLITE_ROW)
            if (sameColumns(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))))
                found = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (!found.isEmpty()) return qualifiedConstraint(table, found);
    }
    const qsizetype dot = table.lastIndexOf(u'.');
    return qualifiedConstraint(table, QStringLiteral("SYS_C_") + table.mid(dot + 1));
}

QString SqliteBackend::stepError(sqlite3* handle, const QString& sql)
{
    const QString text = errorText(handle);
    const int code = sqlite3_extended_errcode(handle);
    if ((code & 0xff) != SQLITE_CONSTRAINT) return storageError(handle, code);
    // SQLite names the columns as "table.column"; a business table's name holds a dot too.
    auto columnsOf = [&](const QString& prefix) {
        QStringList paths;
        for (const QString& p : text.mid(prefix.size()).split(QStringLiteral(", "))) paths << p.trimmed();
        return paths;
    };
    auto tableOf = [](const QString& path) { return path.left(path.lastIndexOf(u'.')); };
    auto columnOf = [](const QString& path) { return path.mid(path.lastIndexOf(u'.') + 1); };
    const QString unique = QStringLiteral("UNIQUE constraint failed: ");
    const QString notNull = QStringLiteral("NOT NULL constraint failed: ");
    const QString check = QStringLiteral("CHECK constraint failed: ");
    if (text.startsWith(unique)) {
        const QStringList paths = columnsOf(unique);
        QStringList cols;
        for (const QString& p : paths) cols << columnOf(p);
        return QStringLiteral("ORA-00001: restrição exclusiva (%1) violada").arg(constraintName(tableOf(paths.value(0)), cols, true));
    }
    if (text.startsWith(notNull)) {
        const QString path = text.mid(notNull.size()).trimmed();
        if (firstWord(sql) == QLatin1String("UPDATE"))
            return QStringLiteral("ORA-01407: não é possível atualizar (%1) para NULL").arg(quotedColumn(path));
        return QStringLiteral("ORA-01400: não é possível inserir NULL em (%1)").arg(quotedColumn(path));
    }
    if (text.startsWith(check))
        return QStringLiteral("ORA-02290: restrição de verificação (%1) violada").arg(text.mid(check.size()).trimmed().toUpper());
    if (code == SQLITE_CONSTRAINT_FOREIGNKEY) {
        // The table the statement writes names the constraint.
        static const QRegularExpression target(QStringLiteral("^\\s*(?:INSERT\\s+(?:OR\\s+\\w+\\s+)?INTO|UPDATE|DELETE\\s+FROM)\\s+\"([^\"]+)\"|^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+([\\w$#]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = target.match(sql);
        const QString table = m.hasMatch() ? (m.captured(1).isEmpty() ? m.captured(2).toLower() : m.captured(1)) : QString();
        const QString name = table.isEmpty() ? QStringLiteral("SYS_C") : constraintName(table, {}, false);
        if (firstWord(sql) == QLatin1String("DELETE"))
            return QStringLiteral("ORA-02292: restrição de integridade (%1) violada - registro filho localizado").arg(name);
        return QStringLiteral("ORA-02291: restrição de integridade (%1) violada - chave mãe não localizada").arg(name);
    }
    return text;
}

void SqliteBackend::takeUnitWriteLock()
{
    beginWrite();
    unitAwaitingWrite = false;
}

void SqliteBackend::exec(sqlite3* handle, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(handle, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(handle);
        const QString msg = storageError(handle, code) != errorText(handle) ? storageError(handle, code)
                            : err                                           ? QString::fromUtf8(err)
                                                                            : errorText(handle);
        sqlite3_free(err);
        throw Error(msg, QString::fromUtf8(sql));
    }
}

void SqliteBackend::fail(sqlite3* handle, const QString& sql) const
{
    throw Error(errorText(handle), sql);
}

qint64 SqliteBackend::nextval(const QString& sequence)
{
    // Prepared once for the connection: an import takes a value for every item it writes.
    const char* sql = "UPDATE ora_sequence SET value = CASE WHEN started THEN value + increment ELSE value END, "
                      "started = 1 WHERE name = ?1 RETURNING value";
    sqlite3* handle = side;
    sqlite3_stmt** prepared = &nextvalStatement;
    QString name = sequence;
    QString shown = sequence.toUpper();
    // schema$link.sequence: the sequence of the linked database, in its own side file.
    const QString link = dialect::linkOf(sequence);
    if (!link.isEmpty()) {
        auto f = linkedFiles.find(link);
        if (f == linkedFiles.end()) throw Error(dialect::unknownLinkMessage(link));
        name = dialect::withoutLink(sequence.toLower());
        shown = name.toUpper() + u'@' + link;
        if (!f->side) {
            const QByteArray sideFile = (f->file + QStringLiteral(".autonomous")).toUtf8();
            sqlite3* h = nullptr;
            if (sqlite3_open_v2(sideFile.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(h);
                throw Error(QStringLiteral("ORA-02289: a sequência %1 não existe").arg(shown));
            }
            sqlite3_busy_timeout(h, kBusyTimeoutMs);
            f->side = h;
        }
        handle = f->side;
        prepared = &f->nextval;
    }
    if (!*prepared && sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(*prepared);
        *prepared = nullptr;
        if (handle != side) throw Error(QStringLiteral("ORA-02289: a sequência %1 não existe").arg(shown));
        fail(side, QString::fromLatin1(sql));
    }
    sqlite3_stmt* st = *prepared;
    struct Rearma {
        sqlite3_stmt* st;
        ~Rearma()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } rearma{st};
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        const QString msg = rc == SQLITE_DONE ? QStringLiteral("ORA-02289: a sequência %1 não existe").arg(shown)
                                              : storageError(handle, rc);
        throw Error(msg);
    }
    const qint64 v = sqlite3_column_int64(st, 0);
    // The value is taken only once the side file has it: the write commits when the
    // statement ends, and a commit that fails (a full disk) gives the value back. Handing it
    // out then would give it out again at the next NEXTVAL.
    const int end = sqlite3_step(st);
    if (end != SQLITE_DONE) {
        const QString msg = storageError(handle, end);
        throw Error(msg);
    }
    currval.insert(sequence, v);
    return v;
}

// ---------------------------------------------------------------------------------------
// Opening

// `create`: a file that is not there is made (Connection::open); otherwise it must exist.
static void openHandle(sqlite3** out, const QString& file, bool create = true)
{
    const QByteArray f = QFile::encodeName(file);
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(f.constData(), &h,
                                   SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = h ? errorText(h) : QStringLiteral("sem memória");
        sqlite3_close_v2(h);
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(file, msg));
    }
    sqlite3_extended_result_codes(h, 1);
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    // Double quotes always name a column or table, as in Oracle: a misspelt quoted name is
    // an error, never silently read as a text literal.
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    *out = h;
}

std::optional<QByteArray> readFileStart(const QString& file, int size)
{
    if (sqlite3_initialize() != SQLITE_OK)
        return std::nullopt;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || size < 0)
        return std::nullopt;
    // The name as SQLite hands a main database's name to its file layer (which may look for
    // parameters after it).
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    const char* name = sqlite3_create_filename(path.constData(), "", "", 0, nullptr);
    auto* f = static_cast<sqlite3_file*>(sqlite3_malloc(vfs->szOsFile));
    std::optional<QByteArray> out;
    if (name && f) {
        std::memset(f, 0, size_t(vfs->szOsFile));
        int flags = 0;
        if (vfs->xOpen(vfs, name, f, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) == SQLITE_OK) {
            sqlite3_int64 length = 0;
            QByteArray bytes(size, '\0');
            const int rc = f->pMethods->xFileSize(f, &length) == SQLITE_OK
                               ? f->pMethods->xRead(f, bytes.data(), size, 0)
                               : SQLITE_IOERR;
            if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)
                out = bytes.left(qsizetype(std::min<sqlite3_int64>(length, size)));
        }
        // A descriptor of a file this process holds locks on is closed only once they are gone.
        if (f->pMethods)
            f->pMethods->xClose(f);
    }
    sqlite3_free(f);
    sqlite3_free_filename(name);
    return out;
}

bool startsAsSqliteFile(const QString& file)
{
    const std::optional<QByteArray> start = readFileStart(file, 16);
    return start && *start == QByteArray("SQLite format 3", 16);
}

EarlyFileOpen::EarlyFileOpen(const QString& file, const QString& digestOf) : m_file(file), m_digestOf(digestOf.toUpper())
{
    const auto open = [file, user = m_digestOf]() -> Opened {
        Opened o;
        o.start = readFileStart(file, 16);
        if (!o.start || *o.start != QByteArray("SQLite format 3", 16))
            return o;
        try {
            openHandle(&o.handle, file, false);
        } catch (const Error&) {
            return o;
        }
        // Preparing a statement reads the schema (SQLite keeps it on the handle, and reads
        // it again should another program change it); nothing runs.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(o.handle, "SELECT 1 FROM main.sqlite_master", -1, &st, nullptr);
        sqlite3_finalize(st);
        if (!user.isEmpty()) {
            try {
                o.digest = readStoredDigest(o.handle, "ora_user", user);
            } catch (const Error&) {
                // The program's own open reads it again, and says what failed.
            }
        }
        return o;
    };
    try {
        m_opened = std::async(std::launch::async, open).share();
    } catch (const std::system_error&) {
        // No thread: the open runs where it is first waited for.
        m_opened = std::async(std::launch::deferred, open).share();
    }
}

EarlyFileOpen::~EarlyFileOpen()
{
    if (sqlite3* h = take())
        sqlite3_close_v2(h);
}

sqlite3* EarlyFileOpen::take()
{
    if (m_taken || !m_opened.valid())
        return nullptr;
    m_taken = true;
    return m_opened.get().handle;
}

std::optional<QByteArray> EarlyFileOpen::fileStart()
{
    return m_opened.valid() ? m_opened.get().start : readFileStart(m_file, 16);
}

// Files written by earlier versions kept the column rules in triggers (one pair per table
// and added column: "table$conv_i", "table$len_u", ...). The statements carry the rules now
// (DialectColumnRules.cpp); the triggers would only slow every write, so they go at the
// first open that may write the file. A file that cannot be written keeps them.
static void dropColumnRuleTriggers(sqlite3* h)
{
    QStringList names;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT name FROM main.sqlite_master WHERE type = 'trigger'"
                              " AND (instr(name, '$conv_') > 0 OR instr(name, '$len_') > 0)", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (names.isEmpty()) return;
    QByteArray sql = "BEGIN;";
    for (QString n : names) sql += "DROP TRIGGER IF EXISTS main.\"" + n.replace(u'"', QLatin1String("\"\"")).toUtf8() + "\";";
    sql += "COMMIT;";
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK && !sqlite3_get_autocommit(h))
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Every row written through the business handle: its table's last write is now.
static void heardWrite(void* backend, int, const char* schema, const char* table, sqlite3_int64)
{
    SqliteBackend::HeardWrites& w = static_cast<SqliteBackend*>(backend)->writes;
    ++w.heard;
    if (std::strcmp(schema, "main") != 0)
        return;
    if (!w.lastSlot || w.lastName != table) {
        std::string key = table;
        for (char& ch : key)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        w.lastSlot = &w.lastWrite[key];
        w.lastName = table;
    }
    *w.lastSlot = w.heard;
}

static std::int64_t pragmaValue(sqlite3* h, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

WriteMark writeMark(Connection& c)
{
    auto* d = dynamic_cast<SqliteBackend*>(&c.backend());
    if (!d || !d->db)
        return {};
    WriteMark m;
    m.backend = d->writes.serial;
    m.heard = d->writes.heard;
    m.counted = sqlite3_total_changes64(d->db);
    m.dataVersion = pragmaValue(d->db, "PRAGMA main.data_version");
    m.schemaVersion = pragmaValue(d->db, "PRAGMA main.schema_version");
    return m;
}

bool mayHaveWritten(Connection& c, const WriteMark& mark, const QStringList& tables)
{
    auto* d = dynamic_cast<SqliteBackend*>(&c.backend());
    if (!d || !d->db || mark.backend == 0 || mark.backend != d->writes.serial)
        return true;
    // A row counted but not heard (a whole-table delete, a table without row ids) may be anywhere.
    const std::uint64_t heard = d->writes.heard - mark.heard;
    const std::int64_t counted = sqlite3_total_changes64(d->db) - mark.counted;
    if (counted < 0 || std::uint64_t(counted) > heard)
        return true;
    if (pragmaValue(d->db, "PRAGMA main.data_version") != mark.dataVersion
        || pragmaValue(d->db, "PRAGMA main.schema_version") != mark.schemaVersion)
        return true;
    for (const QString& t : tables) {
        const auto it = d->writes.lastWrite.find(t.toLower().toStdString());
        if (it != d->writes.lastWrite.end() && it->second > mark.heard)
            return true;
    }
    return false;
}

std::unique_ptr<SqliteBackend> SqliteBackend::open(const QString& file, const FileCheck* check, sqlite3* handle)
{
    auto d = std::make_unique<SqliteBackend>();
    d->file = file;
    d->db = handle;
    d->keepsNoTranslations = !translationsKeptAcrossProcesses();
    if (!d->db)
        openHandle(&d->db, file);
    if (check) {
        // Before the side file, the journal mode and the layer's tables: a refused file
        // is closed as it was found.
        QString why = (*check)(d->db);
        if (!why.isEmpty())
            throw Refused{std::move(why)};
    }
    const QString sideFile = file + QStringLiteral(".autonomous");
    openHandle(&d->side, sideFile);
    d->exec(d->side, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                     "CREATE TABLE IF NOT EXISTS ora_sequence(name TEXT PRIMARY KEY, value INTEGER NOT NULL,"
                     " increment INTEGER NOT NULL, started INTEGER NOT NULL)");
    d->exec(d->db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                   "PRAGMA case_sensitive_like=ON;");
    {
        // The side file is readable from the business connection under the schema "aut".
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(d->db, "ATTACH DATABASE ?1 AS aut", -1, &st, nullptr);
        const QByteArray f = sideFile.toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) d->fail(d->db, QStringLiteral("ATTACH DATABASE"));
    }
    sqlite3_stmt* probe = nullptr;
    sqlite3_prepare_v2(d->db, "SELECT count(*) FROM main.sqlite_master WHERE name = 'ora_txlock'", -1, &probe, nullptr);
    const int probed = sqlite3_step(probe);
    const bool fresh = probed == SQLITE_ROW && sqlite3_column_int(probe, 0) == 0;
    // A file that cannot be read now (busy past the timeout, damaged) is not taken for a new one.
    const QString unread = probed == SQLITE_ROW ? QString() : storageError(d->db, sqlite3_extended_errcode(d->db));
    sqlite3_finalize(probe);
    if (!unread.isEmpty())
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(file, unread));
    if (fresh)
        d->exec(d->db, "BEGIN;"
                       "CREATE TABLE IF NOT EXISTS main.ora_txlock(n INTEGER);"
                       "CREATE TABLE IF NOT EXISTS main.dual(DUMMY VARCHAR2(1));"
                       "INSERT INTO main.dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM main.dual);"
                       "CREATE TABLE IF NOT EXISTS main.ora_user(name TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
                       " salt BLOB NOT NULL, hash BLOB NOT NULL);"
                       "CREATE TABLE IF NOT EXISTS main.ora_role(name TEXT PRIMARY KEY, salt BLOB NOT NULL,"
                       " hash BLOB NOT NULL);"
                       "COMMIT");
    else
        dropColumnRuleTriggers(d->db);
    registerOracleFunctions(d->db, d.get());
    registerOracleFunctions(d->side, d.get());
    static std::atomic<std::uint64_t> backends{0};
    d->writes.serial = ++backends;
    sqlite3_update_hook(d->db, heardWrite, d.get());
    return d;
}

std::unique_ptr<Statement> SqliteBackend::prepare(const QString& oracleSql)
{
    return makeStatement(*q, this, oracleSql, translation(oracleSql));
}

// ---------------------------------------------------------------------------------------
// Transactions

// The transaction takes the business file's write lock at once (a no-op write), so that a
// later write never meets a changed snapshot; the side file stays free for the autonomous
// writes and the sequences.
void SqliteBackend::startTransaction()
{
    if (explicitTx) throw Error(QStringLiteral("Já existe uma transação ativa nesta conexão"));
    if (!sqlite3_get_autocommit(db) || unitAwaitingWrite)
        throw Error(QStringLiteral("Há um comando em execução nesta conexão"));
    beginWrite();
    explicitTx = true;
}

void SqliteBackend::commit()
{
    if (!explicitTx) return;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(storageError(db, sqlite3_extended_errcode(db)), QStringLiteral("COMMIT"));
    explicitTx = false;
}

void SqliteBackend::rollback()
{
    if (!explicitTx) return;
    explicitTx = false;
    if (!sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
}

qint64 SqliteBackend::executeAutonomous(const QString& oracleSql, const std::vector<QVariant>& values)
{
    auto tr = translation(oracleSql);
    if (values.size() > size_t(tr->params.size()))
        throw Error(QStringLiteral("O comando tem %1 parâmetro(s) e recebeu %2 valor(es)").arg(tr->params.size()).arg(values.size()),
                    tr->safeSql);
    std::vector<QVariant> bound(size_t(tr->params.size()));
    for (size_t i = 0; i < values.size() && i < bound.size(); ++i) bound[i] = values[i];
    qint64 changes = 0;
    for (const Step& step : tr->steps) {
        if (step.kind == StepKind::Noop || step.kind == StepKind::Commit) continue;
        if (step.kind != StepKind::Sql)
            throw Error(QStringLiteral("Comando não suportado numa gravação autônoma"), tr->safeSql);
        sqlite3_stmt* st = acquire(side, step.sql, tr->safeSql);
        const int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n && size_t(i) <= bound.size(); ++i) bindValue(st, i, bound[size_t(i - 1)]);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) {
            const QString msg = storageError(side, sqlite3_extended_errcode(side));
            sqlite3_finalize(st);
            throw Error(msg, tr->safeSql);
        }
        changes += sqlite3_changes64(side);
        sqlite3_finalize(st);
        if (step.ddl) schemaChanged();
    }
    return changes;
}

// ---------------------------------------------------------------------------------------
// Logins

static const char* secretTable(SecretTable t)
{
    return t == SecretTable::Users ? "ora_user" : "ora_role";
}

void rewriteOldDigest(sqlite3* db, const char* table, const QString& name, const QString& password)
{
    // Only outside a transaction, and without waiting on another program's lock: a login
    // that cannot rewrite now proves the same way next time.
    if (!sqlite3_get_autocommit(db))
        return;
    PasswordDigest digest;
    try {
        digest = digestPassword(password);
    } catch (const Error&) {
        return;
    }
    const QByteArray sql = QByteArray("UPDATE main.") + table + " SET salt = ?1, hash = ?2 WHERE name = ?3";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray n = name.toUpper().toUtf8();
        sqlite3_bind_blob(st, 1, digest.salt.constData(), int(digest.salt.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(st, 2, digest.hash.constData(), int(digest.hash.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_busy_timeout(db, 0);
        sqlite3_step(st);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
    sqlite3_finalize(st);
}

void SqliteBackend::replaceOldDigest(SecretTable table, const QString& name, const QString& password)
{
    rewriteOldDigest(db, secretTable(table), name, password);
}

std::optional<PasswordDigest> SqliteBackend::readDigest(SecretTable table, const QString& name)
{
    return readStoredDigest(db, secretTable(table), name);
}

void SqliteBackend::storeDigest(SecretTable table, const QString& name, qint64 uid, const PasswordDigest& digest)
{
    const char* sql = table == SecretTable::Users
                          ? "INSERT OR REPLACE INTO main.ora_user(name, salt, hash, user_id) VALUES (?1, ?2, ?3, ?4)"
                          : "INSERT OR REPLACE INTO main.ora_role(name, salt, hash) VALUES (?1, ?2, ?3)";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(db, QString::fromLatin1(sql));
    }
    const QByteArray n = name.toUpper().toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 2, digest.salt.constData(), int(digest.salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_blob(st, 3, digest.hash.constData(), int(digest.hash.size()), SQLITE_TRANSIENT);
    if (table == SecretTable::Users) sqlite3_bind_int64(st, 4, uid);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(db, QString::fromLatin1(sql));
}

// ---------------------------------------------------------------------------------------
// Routines inside SQL

static void callRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* r = static_cast<RegisteredRoutine*>(sqlite3_user_data(ctx));
    std::vector<QVariant> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
    RoutineCall call{*r->connection, args, {}, {}, {}};
    try {
        setResult(ctx, r->fn(call));
    } catch (const Error& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// A routine called inside SQL over a link: it runs at the link's site.
static void callLinkedRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* f = static_cast<SqliteBackend::LinkedFunction*>(sqlite3_user_data(ctx));
    std::vector<QVariant> args;
    args.reserve(size_t(argc));
    for (int i = 0; i < argc; ++i) args.push_back(fromSqlite(argv[i]));
    RoutineCall call{*f->routine->connection, args, {}, {}, {}};
    try {
        Connection::AtLink site(*f->routine->connection, f->link);
        setResult(ctx, f->routine->fn(call));
    } catch (const Error& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void SqliteBackend::registerLinkedFunction(const std::shared_ptr<RegisteredRoutine>& r, const QString& link)
{
    const QString name = r->info.name.toLower();
    const qsizetype dot = name.indexOf(u'.');
    if (dot <= 0) return;
    linkedFunctions.push_back(std::make_unique<LinkedFunction>(LinkedFunction{r.get(), link}));
    const QByteArray fname = dialect::sqlFunctionName(name.left(dot) + u'$' + link.toLower() + name.mid(dot)).toUtf8();
    const int flags = SQLITE_UTF8 | (r->info.deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, fname.constData(), -1, flags, linkedFunctions.back().get(), callLinkedRoutine, nullptr,
                               nullptr, nullptr);
}

void SqliteBackend::databaseLinkAttached(const QString& link, const QString& address)
{
    linkedFiles.insert(link, LinkedFile{QFileInfo(address).absoluteFilePath()});
    for (const auto& r : std::as_const(routines))
        if (r->info.isFunction) registerLinkedFunction(r, link);
    translations.clear();
    keptStore.reset();
}

// The no-op write of the open transaction's lock, on the linked file: the write lock is
// waited for (the busy timeout) while the transaction has not read that file yet.
void SqliteBackend::lockDatabaseLinkForWrite(const QString& link)
{
    if (!explicitTx) return;
    // No read of the file first: a read would start the transaction's snapshot there, and a
    // snapshot meets a writer at once instead of waiting. A file without the table (not one
    // of this system's) is not locked beforehand.
    const QByteArray sql = "UPDATE \"ora$link_" + link.toLower().toUtf8() + "\".ora_txlock SET n = n WHERE 0";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return;
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw Error(storageError(db, rc), QString::fromUtf8(sql));
}

void SqliteBackend::schemasRegistered()
{
    translations.clear();
    keptStore.reset();
}

void SqliteBackend::routineRegistered(const std::shared_ptr<RegisteredRoutine>& r)
{
    translations.clear();
    keptStore.reset();   // another identity: made again at the next translation
    if (!r->info.isFunction) return;
    const QByteArray fname = dialect::sqlFunctionName(r->info.name.toLower()).toUtf8();
    const int flags = SQLITE_UTF8 | (r->info.deterministic ? SQLITE_DETERMINISTIC : 0);
    for (sqlite3* h : {db, side})
        sqlite3_create_function_v2(h, fname.constData(), -1, flags, r.get(), callRoutine, nullptr, nullptr, nullptr);
    for (auto it = linkedFiles.cbegin(); it != linkedFiles.cend(); ++it) registerLinkedFunction(r, it.key());
}

} // namespace platform::db
