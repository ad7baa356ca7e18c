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
// The first open of a database creates the layer's support objects (schema korva_ora).
std::unique_ptr<Connection> openServer(const QString& address, const QString& password = QString());

// Runs a script in the server's own SQL (several statements; PL/pgSQL functions) on the main
// connection, inside its transaction when one is open. For the system's own scripts, never
// for text a user typed. Throws Error on a connection that is not a server's.
void runServerScript(Connection& c, const QString& serverSql);

// The text the server receives for an Oracle statement (its last step), for benchmarks and
// diagnosis. Throws Error on a connection that is not a server's.
QByteArray postgresStatement(Connection& c, const QString& oracleSql);

// One statement as the server received it: on the main connection (0) or the autonomous
// one (1), its text, its values as sent (a null value: isNull) and their type oids (0: the
// server infers it).
struct SentStatement {
    int connection = 0;
    QByteArray sql;
    std::vector<QByteArray> values;
    std::vector<bool> isNull;
    std::vector<unsigned int> types;
};

// Hands every statement the connection sends from now on (reads, writes, transaction
// commands, session settings; not the savepoints of the statement-level undo) to `record`,
// for a benchmark that replays the same work through raw libpq. An empty function stops.
// Throws Error on a connection that is not a server's.
void recordServerStatements(Connection& c, std::function<void(const SentStatement&)> record);

} // namespace platform::db
