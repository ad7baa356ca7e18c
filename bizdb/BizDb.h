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
// A file of an older schema version is upgraded first (upgradeFile); one of a newer version
// is refused. A server database is only checked (serverRefusal), never written: one this
// program cannot work on is refused with the reason.
std::unique_ptr<platform::db::Connection> open(const QString& path);

// Opens a business database on a server with the password of the installation's settings
// (empty: libpq's own), writing nothing; the schema may still be missing or of another
// version (see serverRefusal).
std::unique_ptr<platform::db::Connection> openServer(const QString& address, const QString& password);

// The connection is a server's (PostgreSQL), not the embedded file.
bool isServerDatabase(platform::db::Connection& conn);

// The database holds this system's tables (created by create or createDemoDatabase).
bool hasBusinessSchema(platform::db::Connection& conn);

// The version of the schema this program reads and writes. A database keeps its own in
// korva.versao_esquema; one with the system's tables and without that table was made
// before it, at version 1, the earliest the upgrade takes.
int schemaVersion();
// The database's version: 0 when it does not hold the system's tables.
int storedSchemaVersion(platform::db::Connection& conn);

// Brings the database up to this program's schema version: the steps of bizdb/upgrade/
// (versao_NNN.sql, Oracle DDL through the dialect) from the stored version on, in one
// transaction with the new version written at its end; a database at this version only gets
// the rest. On a server (the owner's upgrade command) the missing business schemas and the
// layer's support objects come first, committed on their own (they only add), then in the
// same transaction as the steps the functions of the routines and, when `workstationRole` is
// given, the rights of that login (grantWorkstationRights). Throws Error for a database of a
// newer version or without the system's tables, having changed nothing in it.
// Returns the version the database was at (read under the transaction's lock).
int upgradeSchema(platform::db::Connection& conn, const QString& workstationRole = QString());

// On a file: an older version is copied beside the file first (`<file>.versao-N.bak` with
// its side file `<file>.versao-N.bak.autonomous`, a database that opens as it was), then
// upgraded (upgradeSchema); returns the copy's path, empty when the file was at this version
// (or holds no system tables). A newer file is refused with both versions named.
QString upgradeFile(platform::db::Connection& conn);

// On a server: why this program cannot work on the database as it is, in words that follow
// "o banco de dados X" (no system tables, an older schema or older server functions, which
// the administrator's upgrade command brings up to date, a newer schema); empty when it can.
// Reads only.
QString serverRefusal(platform::db::Connection& conn);

// The triggers that let the business system's own statements run on this schema, made
// natively on each engine (made again when present): korva_mat.conversao_unidade is written
// as the table it stands for (an insert adds a purchase unit to
// korva_mat.material_unidade_compra, an update of fator_conversao changes a purchase unit's
// factor); a delivered order inserted without its own key (korva_mat.ordem_compra_entregue,
// keyed by invoice, order year and number) gets the next key of its sequence. Run by the
// creation, after the views, and by every upgrade.
void installWriteTriggers(platform::db::Connection& conn);

// On a server: the rights of the workstations' login `role` (a server login the
// administrator created): connecting, temporary tables, reading and writing every table of
// the system's schemas, their sequences, and executing their functions; nothing that
// creates, alters or drops. Run by the creation and the upgrade, in the open transaction.
void grantWorkstationRights(platform::db::Connection& conn, const QString& role);

// On a server: the functions of the routines this system calls inside SQL over a database
// link (today korva_mat.composicao_virtual@MASTER), made for the link `link` over the
// administrator's schemas "schema$link": public."schema$link__routine", each the function of
// server/rotinas.sql reading the link's schemas instead of this database's. Made again when
// present; run by the administrator (the owner's login) once the link's schemas exist, with
// the workstations' rights on them given as on the system's own schemas. Nothing on a file
// (the routines run there at the link's site by themselves).
void installDatabaseLinkRoutines(platform::db::Connection& conn, const QString& link);

// The demo's central database behind the link MASTER, for the shipped-box transfer with a
// central order (a file only; docs/edoc.md): `centralFile` (which must not exist) becomes a
// copy of the demo database `demo` with its side file, in which the replacement order 9612
// holds the box 000960003 and the box sequence starts at 700000; the order 9612 leaves
// `demo`, so it is found only over the link. Then DBLINK_MASTER=centralFile and
// `korva-host --company 2 --transferencia-caixas 9611:9612` moves 9611's boxes there.
void createDemoCentralDatabase(platform::db::Connection& demo, const QString& centralFile);

// The progress of a new database: steps done of the total, after each step; returning false
// stops the creation, which then throws Error.
using BuildProgress = std::function<bool(int done, int total)>;

// Creates the schema in an empty file, or in an empty database of a server address
// (routines registered), and returns the connection; autonomous.sql goes into the side file
// (on a server: committed at once, through the second connection).
std::unique_ptr<platform::db::Connection> create(const QString& path, const BuildProgress& progress = {});

// Runs the schema files and autonomous.sql on an open connection (in its transaction, when
// one is open), reporting each file as a step of files + 1 + extraSteps, and writes this
// program's schema version. On a server also the schemas, the layer's support objects and
// the functions of the routines (the owner's creation).
void createSchema(platform::db::Connection& conn, const BuildProgress& progress, int extraSteps);

// The same with schema files given as texts (the files of an earlier version, which a test
// keeps); no version is written.
void createSchemaOfTexts(platform::db::Connection& conn, const QStringList& files, const QStringList& texts,
                         const QString& autonomousSql);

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
