#pragma once
// The demo business database on the PostgreSQL test server named by KORVA_PG_URL, for the
// cases that run on the server as well as on the file. The demo rows are built once per
// run (one build of the demo rows, one day) into a template database that the processes of
// the run share; each ServerDb is a fresh copy of it (CREATE DATABASE ... TEMPLATE), dropped
// again at its end.
//
//   TEST(Server, Something) {
//       if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
//       korva::test::ServerDb server;
//       auto conn = server.open();
//   }
#include "platform/db/Connection.h"

#include <QString>
#include <memory>

namespace korva::test {

class ServerDb {
public:
    // KORVA_PG_URL names a test server (its password, when it asks one, in KORVA_PG_PASSWORD).
    static bool available();
    static const char* skipReason();

    ServerDb();   // throws platform::db::Error
    ~ServerDb();
    ServerDb(const ServerDb&) = delete;
    ServerDb& operator=(const ServerDb&) = delete;

    // postgresql://user@host:port/<this copy>
    QString address() const { return m_address; }
    // The server's password for this copy (empty: libpq's own).
    static QString password();
    // A connection with the routines registered and the session of the schema owner KORVA
    // (uid 1), company 1, Brazilian NLS settings.
    std::unique_ptr<platform::db::Connection> open() const;

private:
    QString m_name;
    QString m_address;
};

} // namespace korva::test
