#pragma once
// Internals shared by the connection's sources (Connection.cpp, OracleFunctions.cpp).
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <QHash>
#include <sqlite3.h>

namespace platform::db {

struct RegisteredRoutine {
    RoutineInfo info;
    Routine fn;
    Connection* connection = nullptr;
};

struct Connection::Private : dialect::Context {
    Connection* q = nullptr;
    QString file;
    sqlite3* db = nullptr;        // the business file; the side file attached as "aut"
    sqlite3* side = nullptr;      // the side file alone: sequences and autonomous writes
    SessionState session;
    double clockOffset = 0;
    bool explicitTx = false;

    QHash<QString, std::shared_ptr<const dialect::Translation>> translations;
    QHash<QString, std::vector<sqlite3_stmt*>> freeStatements;
    int cachedStatements = 0;
    QHash<QString, std::shared_ptr<RegisteredRoutine>> routines;
    QHash<QString, QHash<QString, QString>> columnTypes;    // table -> COLUMN -> declared type
    QHash<QString, qint64> currval;

    ~Private() override;

    const RoutineInfo* routine(const QString& qualifiedLower) const override;
    QString columnType(const QString& table, const QString& column) override;

    std::shared_ptr<const dialect::Translation> translation(const QString& sql);
    sqlite3_stmt* acquire(sqlite3* handle, const QString& sql, const QString& shownSql);
    void release(sqlite3* handle, const QString& sql, sqlite3_stmt* stmt);
    void exec(sqlite3* handle, const char* sql);
    void beginWrite();     // a transaction holding the business file's write lock
    [[noreturn]] void fail(sqlite3* handle, const QString& sql) const;
    void schemaChanged();

    qint64 nextval(const QString& sequence);
    qint64 currvalOf(const QString& sequence) const;
};

// Binds a value to a SQLite parameter with the layer's rules (empty text is NULL,
// date-times as stored days).
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// A SQLite value as the layer's QVariant (no kind information: numbers, text, blobs).
QVariant fromSqlite(sqlite3_value* v);
void setResult(sqlite3_context* ctx, const QVariant& value);

void registerOracleFunctions(sqlite3* db, Connection::Private* d);

} // namespace platform::db
