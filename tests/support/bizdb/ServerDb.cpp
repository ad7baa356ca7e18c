#include "tests/support/bizdb/ServerDb.h"

#include "tests/support/bizdb/TestLogins.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QAtomicInt>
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

const QString& templateName()
{
    static const QString name = QStringLiteral("korva_demo_%1").arg(getpid());
    return name;
}

void dropTemplate()
{
    try {
        auto admin = adminConnection();
        platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(templateName()));
    } catch (...) {
    }
}

// The demo database of this process, built at the first use.
void ensureTemplate()
{
    static bool built = false;
    if (built) return;
    {
        auto admin = adminConnection();
        platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(templateName()));
        platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(templateName()));
    }
    std::atexit(dropTemplate);
    if (!ServerDb::password().isEmpty()) qputenv("PGPASSWORD", ServerDb::password().toUtf8());
    bizdb::createDemoDatabase(databaseAddress(templateName()), testLogins());
    built = true;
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
