#pragma once
// The business database on a PostgreSQL server (PgBackend.cpp), for an office where many
// workstations share one database. The same Oracle SQL, datasets and routines run on it as
// on the embedded file; see docs/db.md, "The server backend".
#include "platform/db/Connection.h"

#include <functional>
#include <vector>

namespace platform::db {

// "postgresql://user@host[:port]/database" (or "postgres://..."): an address of a server,
// as opposed to a file.
bool isServerAddress(const QString& location);

// The address as it may be shown (messages, logs): a password it carries masked.
QString addressForDisplay(const QString& address);

// Opens the database at a server address. The password comes from the caller's settings
// (never from the address nor a command line); empty: libpq's own (~/.pgpass, PGPASSWORD).
// The open writes nothing: the layer's support objects (schema korva_ora) and the schemas
// are made by installServerSupport and the business database's creation and upgrade.
std::unique_ptr<Connection> openServer(const QString& address, const QString& password = QString());

// The version of the layer's support objects in the database (0: none, or not readable by
// the login), and the version this program's layer needs.
int serverSupportVersion(Connection& c);
int programServerSupportVersion();

// Creates or brings up to date the layer's support objects (schema korva_ora, DUAL, the
// digests' tables) in a transaction of its own on the second connection, committed whatever
// the main one does; one connection at a time. For the owner's creation and upgrade commands
// and the tests' own databases, never for an open.
void installServerSupport(Connection& c);
// The time limit of one statement on a server, in seconds, for the connections opened
// afterwards (set once per connection, again at a reconnect): the server's statement_timeout,
// and the workstation's wait for any answer (a few seconds longer, for a server that stopped
// answering). A statement out of time fails as a lost connection does (ConnectionLost), and
// so does the transaction it ran in. 0: no limit. korva-host takes it from the installation
// setting DATABASE_STATEMENT_TIMEOUT.
inline constexpr int kDefaultServerStatementTimeout = 300;
void setServerStatementTimeout(int seconds);
int serverStatementTimeout();

// Runs a script in the server's own SQL (several statements; PL/pgSQL functions) on the main
// connection, inside its transaction when one is open. For the system's own scripts, never
// for text a user typed. Throws Error on a connection that is not a server's.
void runServerScript(Connection& c, const QString& serverSql);

// The same on the second connection, committed at once whatever the main one does (the
// schemas the sequences and autonomous tables are made in).
void runServerScriptAutonomous(Connection& c, const QString& serverSql);

// The text the server receives for an Oracle statement (its last step), for benchmarks and
// diagnosis. Throws Error on a connection that is not a server's.
QByteArray postgresStatement(Connection& c, const QString& oracleSql);

// One statement as the server received it, once it answered: on the main connection (0) or
// the autonomous one (1), its text, its values as sent (a null value: isNull) and their type
// oids (0: the server infers it), what it was for and how long the server took to answer it
// (the round trip, in milliseconds).
struct SentStatement {
    enum class Purpose {
        Work,      // the caller's statements and transactions (reads, writes, BEGIN, COMMIT)
        Session,   // the session's settings the server's functions read (user, company, ...)
        Catalog,   // the layer's look-ups of column types and of its support objects
        Undo,      // the savepoints that undo one failed statement alone
    };
    int connection = 0;
    Purpose purpose = Purpose::Work;
    QByteArray sql;
    std::vector<QByteArray> values;
    std::vector<bool> isNull;
    std::vector<unsigned int> types;
    double milliseconds = 0;
    bool failed = false;   // the server refused it (a failure the caller handles)
};

// Hands every statement the connection sends from now on to `record`, for a benchmark that
// replays the same work through raw libpq and tells the server's time from the program's.
// An empty function stops. Throws Error on a connection that is not a server's.
void recordServerStatements(Connection& c, std::function<void(const SentStatement&)> record);

// The round trips the connection made so far, on its main and its autonomous connection: the
// times it sent something and waited for the server's answer (statements sent together in one
// pipeline count once). For tests and benchmarks that count what a piece of work costs over a
// network. Throws Error on a connection that is not a server's.
qint64 serverRoundTrips(Connection& c);

} // namespace platform::db
