#pragma once
// The embedded backend: one SQLite file holding every business schema, and its side file
// for what is not transactional. Shared by its sources (SqliteBackend.cpp,
// SqliteStatement.cpp, OracleFunctions.cpp, OracleLibrary.cpp).
#include "platform/db/Backend.h"
#include "platform/db/Dialect.h"
#include "platform/db/FileCheck.h"

#include <QHash>
#include <QSet>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace platform::db {

class TranslationStore;

struct SqliteBackend final : Backend, dialect::Context {
    QString file;
    sqlite3* db = nullptr;        // the business file; the side file attached as "aut"
    sqlite3* side = nullptr;      // the side file alone: sequences and autonomous writes
    bool explicitTx = false;
    // A unit (a block, a statement that became several) that has not written yet: it takes
    // the write lock at its first statement that writes, so that a unit that only reads or
    // sets session state (KORVA.SET_NLS_PARAMETERS) never waits on another writer.
    bool unitAwaitingWrite = false;

    QHash<QString, std::shared_ptr<const dialect::Translation>> translations;
    // The translations kept across processes (TranslationStore.h), made at the first
    // translation of the schema and routines then registered; none once the connection
    // changed the schema, or when the program keeps none.
    std::unique_ptr<TranslationStore> keptStore;
    bool keepsNoTranslations = true;
    QHash<QString, std::vector<sqlite3_stmt*>> freeStatements;
    int cachedStatements = 0;
    sqlite3_stmt* nextvalStatement = nullptr;   // NEXTVAL's write on the side file, prepared once
    // A database link: its file attached as "ora$link_<link>", the side file of its sequences
    // opened at the first NEXTVAL of one of them.
    struct LinkedFile {
        QString file;
        sqlite3* side = nullptr;
        sqlite3_stmt* nextval = nullptr;
    };
    QHash<QString, LinkedFile> linkedFiles;       // upper-case link
    // The SQL functions of the routines over each link (schema$link.routine): the routine
    // runs at the link's site.
    struct LinkedFunction {
        RegisteredRoutine* routine;
        QString link;
    };
    std::vector<std::unique_ptr<LinkedFunction>> linkedFunctions;
    void registerLinkedFunction(const std::shared_ptr<RegisteredRoutine>& r, const QString& link);
    void databaseLinkAttached(const QString& link, const QString& address) override;
    void lockDatabaseLinkForWrite(const QString& link) override;
    QHash<QString, QHash<QString, QString>> columnTypes;    // table -> COLUMN -> declared type
    QHash<QString, std::vector<std::pair<QString, QString>>> columnOrder;   // table -> columns in order
    // ORA_ROWSEQ: per statement id and sequence, the mentions taken and the row's value.
    struct RowSequence {
        qint64 taken = 0;
        qint64 value = 0;
    };
    QHash<int, QHash<QString, RowSequence>> rowSequences;
    // The rows heard written through the business handle (TableWrites.h): how many, and per
    // table of the business file ("schema.table", lower case) the count at its last row. A
    // node map: the slot of the table written last is kept between rows.
    struct HeardWrites {
        std::uint64_t serial = 0;   // this backend among every one opened by the process
        std::uint64_t heard = 0;
        std::unordered_map<std::string, std::uint64_t> lastWrite;
        std::string lastName;
        std::uint64_t* lastSlot = nullptr;
    } writes;

    // Opens (creating when new) the file and its side file. A `check` (FileCheck.h) sees the
    // file first, on the business handle before anything is written or created; its refusal
    // closes the file and throws Refused.
    // `handle`: the file opened already (EarlyFileOpen), owned by the backend from here on.
    static std::unique_ptr<SqliteBackend> open(const QString& file, const FileCheck* check = nullptr,
                                               sqlite3* handle = nullptr);
    struct Refused {
        QString why;
    };
    ~SqliteBackend() override;
    // Closes the business handle and the side file's handle (either may be null).
    static void closeFiles(sqlite3* db, sqlite3* side);

    // Backend
    const char* engine() const override { return "sqlite"; }
    const QString& location() const override { return file; }
    QString autonomousLocation() const override { return file + QStringLiteral(".autonomous"); }
    sqlite3* sqliteHandle() const override { return db; }
    std::unique_ptr<Statement> prepare(const QString& oracleSql) override;
    bool inTransaction() const override { return explicitTx; }
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    qint64 executeAutonomous(const QString& oracleSql, const std::vector<QVariant>& values) override;
    qint64 nextval(const QString& sequence) override;
    void routineRegistered(const std::shared_ptr<RegisteredRoutine>& r) override;
    void schemasRegistered() override;
    std::optional<PasswordDigest> readDigest(SecretTable table, const QString& name) override;
    void storeDigest(SecretTable table, const QString& name, qint64 uid, const PasswordDigest& digest) override;
    void replaceOldDigest(SecretTable table, const QString& name, const QString& password) override;

    // dialect::Context

    const RoutineInfo* routine(const QString& qualifiedLower) const override;
    bool isSchema(const QString& name) const override;
    QString columnType(const QString& table, const QString& column) override;
    std::vector<std::pair<QString, QString>> tableColumns(const QString& table) override;
    void readColumns(const QString& table);

    std::shared_ptr<const dialect::Translation> translation(const QString& sql);
    TranslationStore* keptTranslations();
    // A digest of all a translation depends on besides its text (TranslationStore.h); empty
    // when it cannot be read.
    QByteArray translationIdentity();
    sqlite3_stmt* acquire(sqlite3* handle, const QString& sql, const QString& shownSql);
    void release(sqlite3* handle, const QString& sql, sqlite3_stmt* stmt);
    void exec(sqlite3* handle, const char* sql);
    void beginWrite();     // a transaction holding the business file's write lock
    // A waiting unit takes the write lock before a statement that writes runs.
    void beforeStep(sqlite3_stmt* stmt)
    {
        if (unitAwaitingWrite && !sqlite3_stmt_readonly(stmt)) takeUnitWriteLock();
    }
    void takeUnitWriteLock();
    [[noreturn]] void fail(sqlite3* handle, const QString& sql) const;
    // The error of a failed step of `sql` (the SQLite text): a broken constraint as Oracle
    // reports it (ORA-00001, ORA-01400, ORA-02290, ORA-02291, ORA-02292), else SQLite's text.
    QString stepError(sqlite3* handle, const QString& sql);
    QString constraintName(const QString& table, const QStringList& columns, bool unique);
    void schemaChanged();
};

// The statement of a prepared text (Statement.cpp).
std::unique_ptr<Statement> makeStatement(Connection& c, SqliteBackend* d, const QString& sql,
                                         std::shared_ptr<const dialect::Translation> t);

// The handle's last error message.
QString errorText(sqlite3* handle);
// The error of a failed write (`code`: the step's result): a full disk, a write error or a
// read-only file said in so many words, with SQLite's text; else SQLite's text.
QString storageError(sqlite3* handle, int code);
// After a proof against a one-round digest: stores the current form for that user or role
// of `table` (ora_user, ora_role) when the handle holds no transaction and can write at once.
void rewriteOldDigest(sqlite3* db, const char* table, const QString& name, const QString& password);

// Binds a value to a SQLite parameter with the layer's rules (empty text is NULL,
// date-times as stored days).
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);
// A SQLite value as the layer's QVariant (no kind information: numbers, text, blobs).
QVariant fromSqlite(sqlite3_value* v);
void setResult(sqlite3_context* ctx, const QVariant& value);

void registerOracleFunctions(sqlite3* db, SqliteBackend* d);

} // namespace platform::db
