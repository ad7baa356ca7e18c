#pragma once
// The low-level connection to the business database, spoken to in Oracle SQL, over a
// backend (Backend.h): the embedded SQLite file by default. Everything above it (Database,
// Query, Dataset, StoredProc) goes through Connection::prepare().
//
// Contract shared by the layer's parts (implemented in Connection.cpp, Dialect*.cpp):
// - prepare() translates the Oracle text (cached by text), and reuses a prepared SQLite
//   statement from the connection's cache when one is free.
// - Outside an explicit transaction every statement commits by itself. A COMMIT inside
//   an anonymous block commits the connection (except inside a unit of work, which holds
//   the transaction to its end: UnitOfWork, Database.h); commit()/rollback() with nothing
//   open are harmless.
// - Sequences are not transactional: a value taken is never given back by a rollback.
// - Anonymous blocks "BEGIN ... END;" run statement by statement through one Statement.
#include "platform/db/Errors.h"
#include "platform/db/Types.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::db {

class Backend;
class Connection;

// One prepared statement. Parameters are ":name" or ":1" in the text ("::" is a literal
// colon); they are numbered from 0 in order of first appearance, names upper-cased.
class Statement {
public:
    virtual ~Statement() = default;

    virtual const QString& sql() const = 0;            // the Oracle text as given
    virtual int parameterCount() const = 0;
    virtual QString parameterName(int index) const = 0;  // upper case, without ':'
    virtual int parameterIndex(const QString& name) const = 0;   // -1 when absent; any case

    // Binds before execution. kind Unknown takes the kind from the value.
    virtual void bind(int index, const QVariant& value, FieldKind kind = FieldKind::Unknown,
                      ParamDirection dir = ParamDirection::In) = 0;
    void bind(const QString& name, const QVariant& value, FieldKind kind = FieldKind::Unknown,
              ParamDirection dir = ParamDirection::In)
    {
        const int i = parameterIndex(name);
        if (i < 0)
            throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name), sql());
        bind(i, value, kind, dir);
    }

    // Runs the statement; for a SELECT it is positioned before the first row.
    virtual void execute() = 0;
    virtual bool next() = 0;                  // next row; false at the end
    virtual void reset() = 0;                 // ready to execute again, bindings kept

    // Result columns, valid after execute(). Unquoted names come back upper-cased.
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual FieldKind columnKind(int col) const = 0;
    virtual int columnSize(int col) const = 0;     // declared size of text columns, 0 when none

    // The current row. Typed getters avoid building a QVariant in hot loops.
    virtual bool isNull(int col) const = 0;
    virtual QVariant value(int col) const = 0;
    virtual qint64 asInt64(int col) const = 0;
    virtual double asDouble(int col) const = 0;
    virtual QString asString(int col) const = 0;
    // The SQLite statement standing on the current row, for readers that copy whole results
    // (datasets) with the C API; nullptr when there is no row or the rows come from a
    // routine. Valid until the next call to next(), reset() or execute().
    virtual sqlite3_stmt* currentRowHandle() const { return nullptr; }

    // After execute(): OUT and IN OUT parameters of a called routine, and rows changed.
    virtual QVariant outValue(int index) const = 0;
    virtual qint64 rowsAffected() const = 0;

    // Runs a statement whose outcome its caller needs only by the end of its transaction (a
    // write, or the read of a check before one). On a server, inside a transaction, it is
    // queued with its values as bound now and travels with the connection's next statement,
    // its commit or Connection::sendQueuedWrites() instead of making a round trip of its own;
    // elsewhere, and for what is not one plain statement (a block), it runs at once. `answered`,
    // when given, is called once the answer is known with a statement standing before its rows
    // (next(), value(), rowsAffected()), not necessarily this one, and may throw (a row another
    // workstation changed). A queued statement that fails, or whose `answered` throws, undoes
    // every statement sent with it and fails the statement, commit or send it travelled with,
    // with its own error: the transaction is the caller's to roll back. This statement may be
    // bound and run again, or destroyed, at once.
    virtual void executeQueued(std::function<void(Statement& answer)> answered = {})
    {
        execute();
        if (answered) answered(*this);
    }
};

// A stored routine of the business database, written in C++ and registered by its
// qualified name ("korva.pkg_korva.get_empresa", any case). Arguments arrive in order;
// a procedure writes its OUT / IN OUT arguments back into args; a function returns its
// result. A routine that yields rows fills `rows` (column names in `columns`).
struct RoutineCall {
    Connection& connection;
    std::vector<QVariant>& args;
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    // The kinds of the columns, when the routine knows them (Unknown, or none: taken from the
    // values): a result with no row still has typed columns to compare and format.
    std::vector<FieldKind> kinds;
};
using Routine = std::function<QVariant(RoutineCall&)>;

struct RoutineInfo {
    QString name;                          // qualified, as registered
    std::vector<ParamDirection> params;    // empty: any number of IN arguments
    bool isFunction = true;                // usable in SELECT lists and WHERE clauses
    bool deterministic = false;
};

// Per-connection session state, read by the stored routines (user, company, rights).
struct SessionState {
    QString user;              // database login, upper case
    qint64 uid = 0;
    int language = 1;
    QString window;            // current window, for the rights functions
    QStringList roles;         // roles enabled by SET ROLE
    QVariantHash packageState; // package variables of the stored routines, by qualified name
    // National-language settings (korva.set_nls_parameters): TO_CHAR, TO_NUMBER and the
    // conversion of texts written into NUMBER and DATE columns.
    QChar decimalSeparator = u',';
    QChar groupSeparator = u'.';
};

// The one-round digest (SHA-256 of salt and UTF-8 password) of earlier versions, which a
// login still proves once; the database now keeps platform/db/PasswordDigest.h's. newSalt
// gives 16 random bytes as hex.
QByteArray passwordHash(const QByteArray& salt, const QString& password);
QByteArray newSalt();

struct PasswordDigest;

class Connection {
public:
    // Opens (creating when new) the database file; WAL mode and a busy timeout.
    static std::unique_ptr<Connection> open(const QString& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& file() const;
    // The SQLite handle of the business file (benchmarks, tools); nullptr on a server.
    sqlite3* handle() const;
    // The backend's engine: "sqlite".
    QString engine() const;
    Backend& backend() const;

    std::unique_ptr<Statement> prepare(const QString& oracleSql);
    // Runs a statement or block with positional values; returns rows affected.
    qint64 execute(const QString& oracleSql, const std::vector<QVariant>& values = {});
    // First column of the first row, null when there is none.
    QVariant scalar(const QString& oracleSql, const std::vector<QVariant>& values = {});

    // Values of a sequence taken at once (in one round trip on a server), in increasing order:
    // NEXTVAL `count` times. Never given back by a rollback.
    std::vector<qint64> nextValues(const QString& sequence, int count);
    // Sends the writes queued by Statement::executeQueued now (one round trip on a server;
    // nothing when none is queued), failing as the first of them that fails.
    void sendQueuedWrites();

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();
    // A unit of work (UnitOfWork in Database.h is the guard to use): begins a transaction
    // unless one is open, and holds it until the outermost unit ends. endUnit(true) commits,
    // or throws Error when a part of the unit rolled back; endUnit(false) rolls back.
    void beginUnit();
    void endUnit(bool commit);
    bool unitUndone() const;   // a part of the held unit rolled back

    // A write that survives a rollback of this connection's open transaction and never
    // waits on its lock (connector call logs). Runs on a second connection of its own.
    qint64 executeAutonomous(const QString& oracleSql, const std::vector<QVariant>& values = {});

    // The file beside the database that holds what is not transactional: sequences and the
    // tables written by executeAutonomous ("<file>.autonomous").
    QString autonomousFile() const;

    // True when the user exists in the database's user table and the password matches; a
    // one-round digest that proves is replaced by the current form (outside a transaction).
    bool proveLogin(const QString& user, const QString& password);
    // Stores (or replaces) a database user or a role with a fresh salted digest.
    void setUserPassword(const QString& user, qint64 uid, const QString& password);
    void setRolePassword(const QString& role, const QString& password);
    // The same with a digest made already (digestPassword, unknownPasswordDigest), so that
    // the slow derivation may run elsewhere, on another thread.
    void setUserDigest(const QString& user, qint64 uid, const PasswordDigest& digest);
    void setRoleDigest(const QString& role, const PasswordDigest& digest);

    void registerRoutine(const RoutineInfo& info, Routine routine);
    // The schemas whose objects are the tables "schema.object" (KORVA_FIS.EMPRESA is the
    // table "korva_fis.empresa"); added to those registered before, in any case.
    void registerSchemas(const QStringList& names);
    // Registers here the schemas and routines registered in `other`: a further connection of
    // the same database that runs the same statements (a connector's own session).
    void registerLike(const Connection& other);

    // A database link (Oracle's `schema.object@link`): the statements of this connection name
    // the objects of another plant's database as `schema.object@LINK`, which the dialect reads
    // as the object of the schema `schema$LINK`. On the file, `address` is that database's file:
    // it is attached and every table and view "schema.object" of it whose schema is registered
    // here is seen as "schema$link.object" (views of this connection alone). On a server the
    // schemas `schema$link` are the server's own (an administrator makes them, with
    // postgres_fdw's IMPORT FOREIGN SCHEMA from the other plant's server, or as plain tables):
    // only their names are registered and `address` is not read. Attaching a link again is
    // harmless. Throws Error when the file is missing, or inside a transaction on the file.
    void attachDatabaseLink(const QString& link, const QString& address);
    bool hasDatabaseLink(const QString& link) const;
    // While it lives the connection works at the site of a link, as a routine called over
    // the link (`schema.routine@LINK`) does: every `schema.object` of a registered schema its
    // statements name without a link is the link's object (its tables, routines and
    // sequences), and `session().packageState` is the link's own package state (this
    // database's comes back afterwards). An unknown link throws ORA-02019. Nested at the same
    // link it changes nothing.
    class AtLink {
    public:
        AtLink(Connection& c, const QString& link);
        ~AtLink();
        AtLink(const AtLink&) = delete;
        AtLink& operator=(const AtLink&) = delete;

    private:
        Connection& m_conn;
        QString m_previous;
    };
    // The link the connection works at, upper case; empty: this database.
    QString linkSite() const;
    // Inside a transaction that will write a linked database: takes that database's write
    // lock now, waiting for it as the transaction's own (on the file, the busy timeout). Call
    // it before the transaction reads the linked database: on the file a transaction that has
    // read a file meets another program's write on it at once (SQLite cannot let a read
    // snapshot wait for a writer) instead of waiting. Nothing outside a transaction, nor on a
    // server (its locks are the rows'). An unknown link throws ORA-02019.
    void lockDatabaseLinkForWrite(const QString& link);
    bool hasRoutine(const QString& qualifiedName) const;

    SessionState& session();
    // Offset added to SYSDATE, in days (tests move the database clock with it).
    void setClockOffset(double days);
    QDateTime now() const;     // the database clock, SYSDATE

    // Within its life, on a server, a read the connection sends again with the same text and
    // values (a plain SELECT over the named tables only, "schema.table" in lower case, calling
    // none of the server's functions but the layer's comparisons and the usual aggregates) is
    // answered with the rows of the first, without a round trip. The caller names tables it
    // does not write while the guard lives, neither itself nor through the server's triggers;
    // the layer drops every answer kept at any statement of the connection that names one of
    // them other than such a read, at any write it cannot see into (blocks, calls, the
    // autonomous connection, DDL), at a session's settings changed, at a rollback or commit,
    // and at the guard's end. Nothing on the file (reads there cost no round trip).
    class KnownReads {
    public:
        KnownReads(Connection& c, const QStringList& tables);
        ~KnownReads();
        KnownReads(const KnownReads&) = delete;
        KnownReads& operator=(const KnownReads&) = delete;

    private:
        Connection& m_conn;
    };

private:
    explicit Connection(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> d;
};

} // namespace platform::db
