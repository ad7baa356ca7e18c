#include "tests/support/bizdb/ServerDb.h"

#include "tests/support/bizdb/TestLogins.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <cstdlib>
#include <unistd.h>

namespace korva::test {

namespace {

QString serverUrl() { return qEnvironmentVariable("KORVA_PG_URL"); }

// The address of another database of the same server.
QString databaseAddress(const QString& name)
{
    QString url = serverUrl();
    const qsizetype query = url.indexOf(u'?');
    const QString tail = query >= 0 ? url.mid(query) : QString();
    if (query >= 0) url.truncate(query);
    const qsizetype slash = url.lastIndexOf(u'/');
    return url.left(slash + 1) + name + tail;
}

std::unique_ptr<platform::db::Connection> adminConnection()
{
    return platform::db::openServer(serverUrl(), ServerDb::password());
}

// The demo database of this build of the demo rows and this day, shared by every process of
// a run: the first one builds it, the others wait for it and copy it.
const QString& templateName()
{
    static const QString name = [] {
        QFile f(QStringLiteral(KORVA_DEMO_KEY));
        QByteArray key = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        key = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(12);
        return QStringLiteral("korva_demo_%1_%2").arg(QString::fromLatin1(key), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    }();
    return name;
}

void ensureTemplate()
{
    static bool ready = false;
    if (ready) return;
    auto admin = adminConnection();
    platform::db::runServerScript(*admin, QStringLiteral("SELECT pg_advisory_lock(726063)"));
    const bool exists = admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :1"), {templateName()}).toInt() > 0;
    if (!exists) {
        // Built under another name and renamed once complete: a run killed half way leaves
        // no template that looks whole.
        const QString building = templateName() + QStringLiteral("_novo");
        platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(building));
        if (!ServerDb::password().isEmpty()) qputenv("PGPASSWORD", ServerDb::password().toUtf8());
        {
            // A server's demo writes its documents into xml-demo/ of the current folder: not
            // into the folder the tests run in (at the checkout's root, the tests' own inputs).
            QTemporaryDir pasta;
            struct Volta {
                QString antes = QDir::currentPath();
                ~Volta() { QDir::setCurrent(antes); }
            } volta;
            if (pasta.isValid()) QDir::setCurrent(pasta.path());
            bizdb::createDemoDatabase(databaseAddress(building), testLogins());
        }
        platform::db::runServerScript(*admin, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, templateName()));
        // The templates of earlier days are of no use any more. Yesterday's and those of other
        // builds stay: the processes of a run that began before midnight, or of another build
        // running beside this one, still copy theirs.
        auto st = admin->prepare(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'korva_demo_%' AND datname <> :1"));
        st->bind(0, templateName());
        st->execute();
        QStringList old;
        const QString ontem = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        while (st->next()) {
            const QString name = st->asString(0);
            if (name.right(8) < ontem) old << name;
        }
        st.reset();
        for (const QString& name : old)
            platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    platform::db::runServerScript(*admin, QStringLiteral("SELECT pg_advisory_unlock(726063)"));
    ready = true;
}

} // namespace

bool ServerDb::available() { return !serverUrl().isEmpty(); }

const char* ServerDb::skipReason() { return "KORVA_PG_URL não definido: os casos do servidor PostgreSQL ficam de fora"; }

QString ServerDb::password() { return qEnvironmentVariable("KORVA_PG_PASSWORD"); }

ServerDb::ServerDb()
{
    ensureTemplate();
    static QAtomicInt counter;
    m_name = QStringLiteral("korva_t%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    auto admin = adminConnection();
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName()));
    m_address = databaseAddress(m_name);
}

ServerDb::~ServerDb()
{
    try {
        auto admin = adminConnection();
        platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (...) {
    }
}

std::unique_ptr<platform::db::Connection> ServerDb::open() const
{
    auto conn = bizdb::openServer(m_address, password());
    auto& s = conn->session();
    s.user = QStringLiteral("KORVA");
    s.uid = 1;
    bizdb::setSessionCompany(*conn, 1);
    conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    return conn;
}

} // namespace korva::test
