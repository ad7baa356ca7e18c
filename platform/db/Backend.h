#pragma once
// The engine under a Connection. Connection (Connection.cpp) keeps the public face and what
// every engine shares: the session, the registered routines and schemas, the clock, the
// logins' proofs. A backend runs the Oracle SQL on its engine: it prepares statements (and
// gives their rows), holds the transactions, the autonomous writes, the sequences, and
// makes the routines callable inside SQL.
//
// Backends: SqliteBackend (SqliteBackend.h, the embedded file, the default) and PgBackend
// (PgBackend.cpp, a PostgreSQL server over libpq).
#include "platform/db/Connection.h"
#include "platform/db/PasswordDigest.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace platform::db {

struct RegisteredRoutine {
    RoutineInfo info;
    Routine fn;
    Connection* connection = nullptr;
};

// Compares two digests in a time that does not depend on where they differ.
bool sameDigest(const QByteArray& a, const QByteArray& b);

// Which table of secrets a digest lives in.
enum class SecretTable { Users, Roles };

class Backend {
public:
    virtual ~Backend() = default;

    // State every engine shares, read by the routines and the Oracle functions.
    Connection* q = nullptr;
    SessionState session;
    double clockOffset = 0;
    QHash<QString, std::shared_ptr<RegisteredRoutine>> routines;   // lower-case qualified name
    QSet<QString> schemas;                                          // upper case
    QHash<QString, QString> databaseLinks;                          // upper-case link: its address
    // The site of a routine called over a link (Connection::AtLink): its statements name that
    // link's objects, and the package state in `session` is that link's meanwhile (the
    // state of this database waits in linkPackageState under the empty link).
    QString linkSite;
    QHash<QString, QVariantHash> linkPackageState;                  // upper-case link
    QHash<QString, qint64> currval;                                 // lower-case sequence name
    // The units of work held on the connection (UnitOfWork, Database.h): while one is, a
    // commit commits nothing and a rollback undoes nothing yet but marks the unit undone.
    int heldUnits = 0;
    bool unitStartedTransaction = false;
    bool unitUndone = false;

    // "sqlite" or "postgresql".
    virtual const char* engine() const = 0;
    // The file, or the server address without a password.
    virtual const QString& location() const = 0;
    // Where the autonomous writes and the sequences live.
    virtual QString autonomousLocation() const = 0;
    // The SQLite handle of the business file; nullptr on any other engine.
    virtual sqlite3* sqliteHandle() const { return nullptr; }

    // Statements and their rows.
    virtual std::unique_ptr<Statement> prepare(const QString& oracleSql) = 0;

    // Transactions: outside one every statement commits by itself.
    virtual bool inTransaction() const = 0;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // A write that survives a rollback of the open transaction and never waits on its locks.
    virtual qint64 executeAutonomous(const QString& oracleSql, const std::vector<QVariant>& values) = 0;

    // Sequences: a value taken is never given back.
    virtual qint64 nextval(const QString& sequence) = 0;
    // `count` values at once, in increasing order (a server takes them in one round trip).
    virtual std::vector<qint64> nextvals(const QString& sequence, int count)
    {
        std::vector<qint64> v;
        for (int i = 0; i < count; ++i) v.push_back(nextval(sequence));
        return v;
    }
    // The writes Statement::executeQueued queued, sent now (none on an engine that queues none).
    virtual void sendQueuedWrites() {}
    // Connection::KnownReads (Connection.h): the tables whose reads are answered once; empty ends it.
    virtual void setKnownReads(const QStringList& /*tables*/) {}
    qint64 currvalOf(const QString& sequence) const
    {
        auto it = currval.constFind(sequence);
        if (it == currval.constEnd())
            throw Error(QStringLiteral("ORA-08002: a sequência %1.CURRVAL ainda não foi definida nesta sessão")
                            .arg(sequence.toUpper()));
        return *it;
    }

    // Functions: a routine registered on the connection becomes callable inside SQL; the
    // schemas registered change how names translate.
    virtual void routineRegistered(const std::shared_ptr<RegisteredRoutine>& r) = 0;
    virtual void schemasRegistered() = 0;
    // A database link attached (its schemas registered already).
    virtual void databaseLinkAttached(const QString& /*link*/, const QString& /*address*/) {}
    // Connection::lockDatabaseLinkForWrite: the linked file's write lock for the open
    // transaction (nothing on an engine whose locks are the rows').
    virtual void lockDatabaseLinkForWrite(const QString& /*link*/) {}

    // The digests of the users' and roles' passwords (never the passwords).
    virtual std::optional<PasswordDigest> readDigest(SecretTable table, const QString& name) = 0;
    // Stores or replaces; uid only for users.
    virtual void storeDigest(SecretTable table, const QString& name, qint64 uid, const PasswordDigest& digest) = 0;
    // After a proof against a one-round digest: the current form, when it can be written at
    // once without waiting (outside a transaction); silently nothing otherwise.
    virtual void replaceOldDigest(SecretTable table, const QString& name, const QString& password) = 0;
};

// The server backend (PgBackend.cpp): address "postgresql://...", the password apart.
std::unique_ptr<Backend> openPgBackend(const QString& address, const QString& password);

} // namespace platform::db
