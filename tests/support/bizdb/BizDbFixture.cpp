#include "tests/support/bizdb/BizDbFixture.h"
#include "bizdb/Session.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace korva::test {

namespace {

constexpr const char* kSuffixes[] = {"", "-wal", "-shm", ".autonomous", ".autonomous-wal", ".autonomous-shm"};

void removeDatabase(const QString& f)
{
    for (const char* suffix : kSuffixes)
        QFile::remove(f + QLatin1String(suffix));
}

// The demo database, built once per test executable and kept in the build folder: ctest runs
// every test in a process of its own, and building the demo rows is most of a short test's
// time. The file is named after the executable's size and time of linking, so that a relinked
// executable (new schema or demo rows) builds a new one; the older ones of the same
// executable are removed then. A lock keeps two processes from building it at once.
const QString& templateFile()
{
    static const QString file = [] {
        const QFileInfo exe(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
        const QString name = exe.fileName();
        const QString stamp = QString::number(exe.size(), 16) + QLatin1Char('-')
                              + QString::number(exe.lastModified().toMSecsSinceEpoch(), 16);
        const QDir dir(binaryDir() + QStringLiteral("/test-templates"));
        if (!dir.mkpath(QStringLiteral(".")))
            throw platform::db::Error(QStringLiteral("Não foi possível criar a pasta ") + dir.path());
        const QString f = dir.filePath(name + QLatin1Char('-') + stamp + QStringLiteral(".db"));
        const QString ready = f + QStringLiteral(".pronto");

        QLockFile lock(dir.filePath(name + QStringLiteral(".lock")));
        lock.setStaleLockTime(0);
        if (!lock.lock())
            throw platform::db::Error(QStringLiteral("Não foi possível travar o banco de teste em ") + dir.path());
        if (QFile::exists(ready))
            return f;
        for (const QString& old : dir.entryList({name + QStringLiteral("-*")}, QDir::Files))
            QFile::remove(dir.filePath(old));
        try {
            bizdb::createDemoDatabase(f, BizDb::logins());   // closed on return: the WAL is merged
        } catch (...) {
            // Leave nothing half built for the next test's attempt.
            removeDatabase(f);
            throw;
        }
        QFile marker(ready);
        if (!marker.open(QIODevice::WriteOnly))
            throw platform::db::Error(QStringLiteral("Não foi possível gravar ") + ready);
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
