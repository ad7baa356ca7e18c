#include "tests/support/bizdb/BizDbFixture.h"
#include "bizdb/Session.h"

#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/TestLogins.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>

namespace korva::test {

namespace {

constexpr const char* kSuffixes[] = {"", "-wal", "-shm", ".autonomous", ".autonomous-wal", ".autonomous-shm"};

void removeDatabase(const QString& f)
{
    for (const char* suffix : kSuffixes)
        QFile::remove(f + QLatin1String(suffix));
}

// The SHA-256 of the demo builder, written by the build beside it (read every time: a build
// during a run names the builder that is there now).
QString builderKey()
{
    QFile f(QStringLiteral(KORVA_DEMO_KEY));
    if (!f.open(QIODevice::ReadOnly))
        throw platform::db::Error(QStringLiteral("Falta a chave do banco de demonstração (construa korva-test-demo): ")
                                  + f.fileName());
    const QString k = QString::fromLatin1(f.readAll()).trimmed();
    if (k.isEmpty())
        throw platform::db::Error(QStringLiteral("Chave do banco de demonstração vazia: ") + f.fileName());
    return k;
}

// The demo database every test copies, shared by all the test executables and processes of
// the build folder: ctest runs each group of cases in a process of its own, and building the
// demo rows costs more than most groups. It is named after the demo builder's content (its
// key) and the day, since the rows are dated from the day they are built (SYSDATE). The first
// process that misses it builds it under a lock into a private name and renames it into
// place, the side file first: whoever sees the main file sees a complete pair. Older copies
// (another key, an earlier day) are removed then.
QString templateFile()
{
    const QDir dir(binaryDir() + QStringLiteral("/test-templates"));
    const QString name = QStringLiteral("demo-") + builderKey().left(16) + QLatin1Char('-')
                         + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".db");
    const QString f = dir.filePath(name);
    if (QFile::exists(f))
        return f;
    if (!dir.mkpath(QStringLiteral(".")))
        throw platform::db::Error(QStringLiteral("Não foi possível criar a pasta ") + dir.path());

    QLockFile lock(dir.filePath(QStringLiteral("demo.lock")));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw platform::db::Error(QStringLiteral("Não foi possível travar o banco de teste em ") + dir.path());
    if (QFile::exists(f))
        return f;
    for (const QString& old : dir.entryList(QDir::Files))
        if (old != QLatin1String("demo.lock"))
            QFile::remove(dir.filePath(old));

    const QString building = dir.filePath(QStringLiteral("montando-") + QString::number(QCoreApplication::applicationPid())
                                          + QStringLiteral(".db"));
    QProcess builder;
    builder.setProcessChannelMode(QProcess::MergedChannels);
    builder.start(QStringLiteral(KORVA_DEMO_BUILDER), {building});
    const bool finished = builder.waitForFinished(15 * 60 * 1000);
    const QString output = QString::fromLocal8Bit(builder.readAll()).trimmed();
    if (!finished || builder.exitStatus() != QProcess::NormalExit || builder.exitCode() != 0
        || QFile::exists(building + QStringLiteral("-wal")) || QFile::exists(building + QStringLiteral(".autonomous-wal"))) {
        builder.kill();
        builder.waitForFinished();
        removeDatabase(building);   // leave nothing half built for the next test's attempt
        throw platform::db::Error(QStringLiteral("Não foi possível montar o banco de demonstração: ")
                                  + (output.isEmpty() ? builder.errorString() : output));
    }
    if (!QFile::rename(building + QStringLiteral(".autonomous"), f + QStringLiteral(".autonomous"))
        || !QFile::rename(building, f)) {
        removeDatabase(building);
        removeDatabase(f);
        throw platform::db::Error(QStringLiteral("Não foi possível gravar ") + f);
    }
    return f;
}

// Copies the shared demo database to `file`; a copy that a newer build removed under it
// (the day turned) is taken again.
void copyTemplate(const QString& file)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString t = templateFile();
        if (QFile::copy(t + QStringLiteral(".autonomous"), file + QStringLiteral(".autonomous")) && QFile::copy(t, file))
            return;
        removeDatabase(file);
    }
    throw platform::db::Error(QStringLiteral("Não foi possível copiar o banco de teste"));
}

} // namespace

struct BizDb::Private {
    TempDir dir;
    QString file;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;
};

bizdb::DemoLogins BizDb::logins() { return testLogins(); }

BizDb::BizDb() : d(std::make_unique<Private>())
{
    d->file = d->dir.file(QStringLiteral("korva.db"));
    copyTemplate(d->file);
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
