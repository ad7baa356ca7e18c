#include "tests/support/bizdb/BizDbFixture.h"
#include "bizdb/Session.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace korva::test {

namespace {

// The demo database built once for the process; every test copies it.
const QString& templateFile()
{
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString f = dir.filePath(QStringLiteral("template.db"));
        try {
            bizdb::createDemoDatabase(f, BizDb::logins());   // closed on return: the WAL is merged
        } catch (...) {
            // Leave nothing half built for the next test's attempt.
            for (const char* suffix : {"", "-wal", "-shm", ".autonomous", ".autonomous-wal", ".autonomous-shm"})
                QFile::remove(f + QLatin1String(suffix));
            throw;
        }
        return f;
    }();
    return file;
}

} // namespace

struct BizDb::Private {
    TempDir dir;
    QString file;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;
};

bizdb::DemoLogins BizDb::logins()
{
    return {QStringLiteral("korva-teste"), QStringLiteral("operador-teste"), QStringLiteral("PAPEL0DE0TESTE0KORVA0USER0000"),
            QStringLiteral("supervisor-teste")};
}

BizDb::BizDb() : d(std::make_unique<Private>())
{
    d->file = d->dir.file(QStringLiteral("korva.db"));
    const QString& t = templateFile();
    if (!QFile::copy(t, d->file) || !QFile::copy(t + QStringLiteral(".autonomous"), d->file + QStringLiteral(".autonomous")))
        throw platform::db::Error(QStringLiteral("Não foi possível copiar o banco de teste"));
    d->conn = bizdb::open(d->file);
    auto& s = d->conn->session();
    s.user = QStringLiteral("KORVA");
    s.uid = 1;
    bizdb::setSessionCompany(*d->conn, 1);
    d->conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    d->db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
    d->db->setFile(d->file);
    d->db->adopt(d->conn.get());
}

BizDb::~BizDb()
{
    d->db.reset();
    d->conn.reset();
}

QString BizDb::file() const { return d->file; }
platform::db::Connection& BizDb::connection() { return *d->conn; }
platform::db::Database& BizDb::database() { return *d->db; }

std::unique_ptr<platform::db::Connection> BizDb::openAnother() const
{
    return bizdb::open(d->file);
}

} // namespace korva::test
