#pragma once
// A fresh business database for each test: the bizdb schema with its demo data, in a
// temporary folder, with the routines registered and the named database "Data_Base".
// The demo file is built once for the build folder (and again when the demo builder changes,
// the day turns or the file is damaged) and copied for every test; BizDb(SchemaOnly) copies
// a template of the schema alone, built the same way.
//
// With KORVA_TEST_ENGINE=server (and KORVA_PG_URL naming the test server) each BizDb is a
// fresh copy of the server's demo database instead (ServerDb.h), through the same interface:
// file() is then its address. A case that needs the file itself (its handle, raw SQLite, what
// only the file does) starts with KORVA_FILE_ONLY("why").
//
//   TEST_F(BizDbTest, EmpresaAtualEhUm) {
//       EXPECT_EQ(conn().scalar("select korva.pkg_korva.get_empresa from dual").toInt(), 1);
//   }
#include "bizdb/BizDb.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>
#include <memory>

namespace korva::test {

class BizDb {
public:
    // What the copy holds: the demo database, or the schema alone (no rows, no users: the
    // session is KORVA all the same).
    enum class Contents { Demo, SchemaOnly };
    explicit BizDb(Contents contents = Contents::Demo);
    ~BizDb();
    BizDb(const BizDb&) = delete;
    BizDb& operator=(const BizDb&) = delete;

    // Whether the fixtures of this process are copies on the server (KORVA_TEST_ENGINE=server).
    static bool onServer();

    // The file, or on the server the copy's address (postgresql://...).
    QString file() const;
    // Session of the schema owner KORVA (uid 1), company 1, Brazilian NLS settings.
    platform::db::Connection& connection();
    // Alias "Data_Base", holding connection() as an adopted handle.
    platform::db::Database& database();
    // A second, independent connection to the same database (login checks, connectors).
    std::unique_ptr<platform::db::Connection> openAnother() const;

    // Faults a case makes, on either engine. A table gone ("schema.table"): on the server the
    // views over it go too (the server refuses to drop a table a view reads; the file keeps
    // the views, which fail when read). A table renamed within its schema, and back.
    void dropTable(const QString& table);
    void renameTable(const QString& table, const QString& newName);
    // How long a statement of `c` waits for a lock another connection holds before it fails
    // (the file's busy timeout, the server's lock_timeout).
    static void limitLockWait(platform::db::Connection& c, int milliseconds);

    // Lets the module open sessions of its own on this database, as the host's hand-over lets
    // it (the connectors' call logs): "Data_Base" gets the parameters SERVER NAME, USER NAME
    // (KORVA) and PASSWORD, and the installation settings of this process the role's password
    // (KORVA_ROLE_PASSWORD) and, on the server, the server's (KORVA_DATABASE_PASSWORD).
    void allowOwnSessions();

    // Test-only passwords of the demo users (KORVA, OPERADOR, SUPERVISOR) and of the role KORVA_USER.
    static bizdb::DemoLogins logins();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Skips the case on the server engine, saying why it runs on the file alone.
#define KORVA_FILE_ONLY(why)                                                                      \
    do {                                                                                          \
        if (::korva::test::BizDb::onServer()) GTEST_SKIP() << "só no arquivo: " << (why);        \
    } while (0)

class BizDbTest : public ::testing::Test {
protected:
    BizDb bizdb;
    platform::db::Connection& conn() { return bizdb.connection(); }
    platform::db::Database& db() { return bizdb.database(); }
};

} // namespace korva::test
