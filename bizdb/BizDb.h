#pragma once
// The embedded business database: its schema (Oracle DDL, one file per schema), its stored
// routines written in C++, its users and role, and the demo data of a first run.
#include "platform/db/Connection.h"
#include "platform/db/PasswordDigest.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace bizdb {

// Schema files in the order they run ("korva_fis.sql", ..., "korva.sql").
QStringList schemaFiles();
QString schemaSql(const QString& fileName);

// The business schemas: their objects are the tables "schema.object" of the file.
QStringList schemaNames();

// Registers the business schemas and every stored routine into the connection by its
// qualified name.
void registerRoutines(platform::db::Connection& conn);

// Opens an existing business database with its routines registered: a file, or a server
// address (postgresql://user@host/db, the password from libpq's ~/.pgpass or PGPASSWORD).
// On a server the functions of the routines called inside SQL are brought up to date.
std::unique_ptr<platform::db::Connection> open(const QString& path);

// Opens a business database on a server with the password of the installation's settings
// (empty: libpq's own); the schema may still be missing (see hasBusinessSchema).
std::unique_ptr<platform::db::Connection> openServer(const QString& address, const QString& password);

// The connection is a server's (PostgreSQL), not the embedded file.
bool isServerDatabase(platform::db::Connection& conn);

// The database holds this system's tables (created by create or createDemoDatabase).
bool hasBusinessSchema(platform::db::Connection& conn);

// On a server: creates or replaces the functions of the routines called inside SQL when
// the database's are older than this program's. Nothing on the file.
void updateServerRoutines(platform::db::Connection& conn);

// The progress of a new database: steps done of the total, after each step; returning false
// stops the creation, which then throws Error.
using BuildProgress = std::function<bool(int done, int total)>;

// Creates the schema in an empty file, or in an empty database of a server address
// (routines registered), and returns the connection; autonomous.sql goes into the side file
// (on a server: committed at once, through the second connection).
std::unique_ptr<platform::db::Connection> create(const QString& path, const BuildProgress& progress = {});

// Runs the schema files and autonomous.sql on an open connection (in its transaction, when
// one is open), reporting each file as a step of files + 1 + extraSteps.
void createSchema(platform::db::Connection& conn, const BuildProgress& progress, int extraSteps);

// Passwords of the demo users and of the role; they come from the installation's settings
// (or the test fixture), never from the code. A login the settings name no password for is
// marked unknown instead: it gets a digest that no password proves (no one logs in as it),
// with no derivation, and its password is not read.
struct DemoLogins {
    QString korvaPassword;      // KORVA, the schema owner
    QString operadorPassword;   // OPERADOR, an office user of company 1
    QString rolePassword;       // role KORVA_USER
    QString supervisorPassword; // SUPERVISOR, every right in the invoice list of both companies
    bool korvaUnknown = false;
    bool operadorUnknown = false;
    bool roleUnknown = false;
    bool supervisorUnknown = false;
};

// A coherent demo database: two companies, the owner and one office user with their
// employee records, settings in korva.config_korva, installation parameters.
// `path` may be a server address of an empty database.
void createDemoDatabase(const QString& path, const DemoLogins& logins, const BuildProgress& progress = {});

// Stores the user's salted password digest and its company rights.
void createUser(platform::db::Connection& conn, const QString& user, qint64 uid, const QString& password);
// The same with the digest made already (platform::db::digestPassword or unknownPasswordDigest).
void createUser(platform::db::Connection& conn, const QString& user, qint64 uid, const platform::db::PasswordDigest& digest);

} // namespace bizdb
