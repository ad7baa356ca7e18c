// korva-host on a company's database on a PostgreSQL server: the unseen import and its
// closing give the invoice they give on the file, a second import of the same key is
// refused on both, a server database without the system's tables is refused untouched, and
// the installation guide's steps (docs/server-installation.md) run as written on a server.
// The server's part needs KORVA_PG_URL and is skipped without it.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"

#include "bizdb/BizDb.h"
#include "platform/db/Server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct ServerHostRun {
    int exitCode;
    QString out;
};

// `ini`: the installation file's text, written with the permissions `mode` (none: no file).
ServerHostRun runHostOn(const QString& database, const QStringList& args, const QByteArray& ini = {},
                        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner)
{
    korva::test::TempDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_CONFIG", config.file("korva.ini"));
    if (!ini.isEmpty()) {
        QFile f(config.file("korva.ini"));
        if (f.open(QIODevice::WriteOnly)) f.write(ini);
        f.close();
        f.setPermissions(mode);
    } else if (!korva::test::ServerDb::password().isEmpty()) {
        env.insert("KORVA_DATABASE_PASSWORD", korva::test::ServerDb::password());
    }
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KORVA_HOST_EXE), QStringList{"--database", database} + args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// What the import of the demo supplier's NF-e 7501 left: the invoice's status, value,
// items, tax rows and titles.
QString importedInvoice(platform::db::Connection& c)
{
    const QString where = QStringLiteral(" WHERE sequencial_nota_entrada = (SELECT MAX(sequencial_nota_entrada)"
                                         " FROM korva_mat.nota_entrada WHERE nota_entrada = 7501)");
    return c.scalar(QStringLiteral("SELECT situacao || ';' || TO_CHAR(valor_total, 'FM999990.00') || ';' || codigo_fornecedor"
                                   " FROM korva_mat.nota_entrada")
                    + where)
               .toString()
           + u';'
           + c.scalar(QStringLiteral("SELECT COUNT(*) || ';' || TO_CHAR(SUM(valor_total), 'FM999990.00') FROM korva_mat.item_entrada")
                      + where)
                 .toString()
           + u';' + c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.tributacao_entrada") + where).toString() + u';'
           + c.scalar(QStringLiteral("SELECT COUNT(*) || ';' || TO_CHAR(SUM(valor), 'FM999990.00') FROM korva_fin.titulo_pagar") + where)
                 .toString();
}

} // namespace

TEST(HostProgram, ImportAndCloseGiveTheSameInvoiceOnTheServerAsOnTheFile)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    const QString document = korva::test::sourceDir() + QStringLiteral("/xml-demo/nfe-3.10-7501-embalagens-pantanal.xml");
    korva::test::BizDb file;
    korva::test::ServerDb server;

    const ServerHostRun onFile = runHostOn(file.file(), {"--import-xml", document});
    ASSERT_EQ(onFile.exitCode, 0) << onFile.out.toStdString();
    const ServerHostRun onServer = runHostOn(server.address(), {"--import-xml", document});
    ASSERT_EQ(onServer.exitCode, 0) << onServer.out.toStdString();
    EXPECT_TRUE(onServer.out.contains(QStringLiteral("Nota de entrada 7501 importada"))) << onServer.out.toStdString();

    auto pg = server.open();
    const QString expected = importedInvoice(file.connection());
    EXPECT_FALSE(expected.startsWith(u';')) << expected.toStdString();
    EXPECT_EQ(importedInvoice(*pg).toStdString(), expected.toStdString());

    // The same key again: refused on both, one invoice.
    for (const QString& database : {file.file(), server.address()}) {
        const ServerHostRun again = runHostOn(database, {"--import-xml", document});
        EXPECT_EQ(again.exitCode, 1) << again.out.toStdString();
        EXPECT_TRUE(again.out.contains(QStringLiteral("já existe cadastrada"))) << again.out.toStdString();
    }
    const QString count = QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 7501 AND codigo_fornecedor = 102");
    EXPECT_EQ(pg->scalar(count).toInt(), 1);
    EXPECT_EQ(file.connection().scalar(count).toInt(), 1);
}

TEST(HostProgram, AServerDatabaseWithoutTheSystemsTablesIsRefused)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    const QString name = QStringLiteral("korva_vazio_%1").arg(getpid());
    auto admin = platform::db::openServer(url, korva::test::ServerDb::password());
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
    const QString address = url.left(url.lastIndexOf(u'/') + 1) + name;

    const ServerHostRun r = runHostOn(address, {"--import-xml", QStringLiteral("/nao/existe.xml")});
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("não tem as tabelas do sistema; crie-o com scripts/create-server-db.sh")))
        << r.out.toStdString();
    {
        // Checked, nothing written: no schema, table or function of its own.
        auto c = platform::db::openServer(address, korva::test::ServerDb::password());
        EXPECT_FALSE(bizdb::hasBusinessSchema(*c));
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_namespace WHERE nspname NOT LIKE 'pg\\_%'"
                                           " AND nspname NOT IN ('public', 'information_schema')"))
                      .toInt(),
                  0);
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class k JOIN pg_catalog.pg_namespace n"
                                           " ON n.oid = k.relnamespace WHERE n.nspname = 'public'"))
                      .toInt(),
                  0);
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n"
                                           " ON n.oid = p.pronamespace WHERE n.nspname = 'public'"))
                      .toInt(),
                  0);
    }
    // An address carrying a password never connects, and the password is not repeated, in
    // whatever shape: holding "/", "@" or "%".
    for (const char* shape : {"postgresql://korva:segredo@127.0.0.1/%1", "postgresql://korva:se/gredo@127.0.0.1/%1",
                              "postgresql://korva:se@gredo@127.0.0.1/%1", "postgresql://korva:se%gredo@127.0.0.1/%1"}) {
        const ServerHostRun secret = runHostOn(QString::fromLatin1(shape).arg(name), {"--import-xml", "/x.xml"});
        EXPECT_NE(secret.exitCode, 0) << shape;
        EXPECT_FALSE(secret.out.contains(QStringLiteral("gredo"))) << secret.out.toStdString();
        EXPECT_TRUE(secret.out.contains(QStringLiteral("não pode conter a senha"))) << secret.out.toStdString();
    }
    // The server's password in an installation file others may read is refused, as libpq
    // refuses such a ~/.pgpass; the owner's alone is taken.
    const QByteArray ini = "[instalacao]\ndatabase_password=" + korva::test::ServerDb::password().toUtf8() + "x\n";
    const ServerHostRun open = runHostOn(address, {"--import-xml", "/nao/existe.xml"}, ini,
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(open.exitCode, 1) << open.out.toStdString();
    EXPECT_TRUE(open.out.contains(QStringLiteral("outros usuários desta máquina podem lê-lo ou alterá-lo (permissões 0644)")))
        << open.out.toStdString();
    EXPECT_TRUE(open.out.contains(QStringLiteral("chmod 600"))) << open.out.toStdString();
    const ServerHostRun own = runHostOn(address, {"--import-xml", "/nao/existe.xml"}, ini);
    EXPECT_FALSE(own.out.contains(QStringLiteral("chmod 600"))) << own.out.toStdString();
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// Two workstations importing at the same moment, as two processes: the same document gives
// one invoice and one refusal; two different documents (two CT-e) give both invoices.
TEST(HostProgram, TwoProcessesImportingAtOnceOnTheServer)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb server;
    const QString nfe310 = korva::test::sourceDir() + QStringLiteral("/xml-demo/nfe-3.10-7501-embalagens-pantanal.xml");
    const QString cte200 = korva::test::sourceDir() + QStringLiteral("/xml-demo/cte-2.00-8701-transportadora-campo-belo.xml");
    const QString cte104 = korva::test::sourceDir() + QStringLiteral("/xml-demo/cte-1.04-8201-transportadora-campo-belo.xml");
    korva::test::TempDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_CONFIG", config.file("korva.ini"));
    if (!korva::test::ServerDb::password().isEmpty()) env.insert("KORVA_DATABASE_PASSWORD", korva::test::ServerDb::password());
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    auto both = [&](const QString& first, const QString& second) {
        QProcess a, b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
        }
        a.start(QStringLiteral(KORVA_HOST_EXE), {"--database", server.address(), "--import-xml", first});
        b.start(QStringLiteral(KORVA_HOST_EXE), {"--database", server.address(), "--import-xml", second});
        a.waitForFinished(120000);
        b.waitForFinished(120000);
        return std::make_pair(ServerHostRun{a.exitCode(), QString::fromUtf8(a.readAll())}, ServerHostRun{b.exitCode(), QString::fromUtf8(b.readAll())});
    };
    auto pg = server.open();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada = 7501 AND codigo_fornecedor = 102");
    const QString ctes = QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE nota_entrada IN (8701, 8201)");
    ASSERT_EQ(pg->scalar(count).toInt(), 0);
    ASSERT_EQ(pg->scalar(ctes).toInt(), 0);

    const auto [a, b] = both(nfe310, nfe310);
    EXPECT_EQ(a.exitCode + b.exitCode, 1) << a.out.toStdString() << "\n" << b.out.toStdString();
    const ServerHostRun& refused = a.exitCode ? a : b;
    EXPECT_TRUE(refused.out.contains(QStringLiteral("já existe")) || refused.out.contains(QStringLiteral("ORA-00001")))
        << refused.out.toStdString();
    EXPECT_EQ(pg->scalar(count).toInt(), 1);

    const auto [c, d] = both(cte200, cte104);
    EXPECT_EQ(c.exitCode, 0) << c.out.toStdString();
    EXPECT_EQ(d.exitCode, 0) << d.out.toStdString();
    EXPECT_EQ(pg->scalar(ctes).toInt(), 2);
}

namespace {

struct Step {
    int exitCode;
    QString out;
    qint64 ms;
};

// One command of the guide, with the server's password from the environment, no terminal
// and nothing on its standard input.
Step runStep(const QString& program, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_SQL", QStringLiteral(KORVA_SQL_EXE));
    env.insert("KORVA_OWNER_PASSWORD", "dono-guia");
    env.insert("KORVA_ROLE_PASSWORD", "papel-guia");
    env.insert("KORVA_OPERADOR_PASSWORD", "operador-guia");
    env.insert("KORVA_SUPERVISOR_PASSWORD", "supervisor-guia");
    if (!korva::test::ServerDb::password().isEmpty()) env.insert("PGPASSWORD", korva::test::ServerDb::password());
    korva::test::TempDir folder;   // the demo's documents go into xml-demo/ of the current folder
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setWorkingDirectory(folder.path());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()), t.elapsed()};
}

Step script(const char* name, const QStringList& args)
{
    return runStep(QStringLiteral("bash"), QStringList{korva::test::sourceDir() + QStringLiteral("/scripts/") + QLatin1String(name)} + args);
}

} // namespace

// The guide on a new server: an owner login made without CREATEDB stops the creation at
// once, saying what it lacks; with it, and with the workstations' login, the database is
// made; the workstations' login opens it and imports, and can neither drop nor create; the
// upgrade command runs for the owner and refuses another login.
TEST(HostProgram, TheServerGuidesStepsWorkOrStopAtOnceWithTheReason)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    if (QStandardPaths::findExecutable(QStringLiteral("createuser")).isEmpty())
        GTEST_SKIP() << "createuser não encontrado (pacote postgresql-client)";
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    const QString serverPart = url.section(u'@', 1).section(u'/', 0, 0);   // host:port
    const QString host = serverPart.section(u':', 0, 0);
    const QString port = serverPart.section(u':', 1, 1).isEmpty() ? QStringLiteral("5432") : serverPart.section(u':', 1, 1);
    const QString adminLogin = url.section(QStringLiteral("://"), 1).section(u'@', 0, 0);
    const QString owner = QStringLiteral("korva_dono_%1").arg(getpid());
    const QString station = QStringLiteral("korva_estacao_%1").arg(getpid());
    const QString database = QStringLiteral("korva_guia_%1").arg(getpid());
    const QString address = QStringLiteral("postgresql://%1@%2/%3").arg(owner, serverPart, database);
    const QString stationAddress = QStringLiteral("postgresql://%1@%2/%3").arg(station, serverPart, database);
    auto admin = platform::db::openServer(url, korva::test::ServerDb::password());
    auto cleanUp = [&] {
        platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        platform::db::runServerScript(*admin, QStringLiteral("DROP ROLE IF EXISTS %1; DROP ROLE IF EXISTS %2").arg(owner, station));
    };
    cleanUp();
    const QStringList asAdmin{"-w", "-h", host, "-p", port, "-U", adminLogin};

    // "createuser --pwprompt korva_escritorio" as the guide had it: no CREATEDB.
    Step s = runStep(QStringLiteral("createuser"), asAdmin + QStringList{owner});
    ASSERT_EQ(s.exitCode, 0) << s.out.toStdString();
    s = script("create-server-db.sh", {"--demo", "--estacao", station, address});
    EXPECT_EQ(s.exitCode, 1) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("falta-lhe o atributo CREATEDB"))) << s.out.toStdString();
    EXPECT_LT(s.ms, 15000);
    // The right it names; the workstations' login still missing stops it too, before anything.
    s = runStep(QStringLiteral("psql"), asAdmin + QStringList{"-d", "postgres", "-c", QStringLiteral("ALTER ROLE %1 CREATEDB").arg(owner)});
    ASSERT_EQ(s.exitCode, 0) << s.out.toStdString();
    s = script("create-server-db.sh", {"--demo", "--estacao", station, address});
    EXPECT_EQ(s.exitCode, 1) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("createuser --pwprompt %1").arg(station))) << s.out.toStdString();
    EXPECT_EQ(admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :1"), {database}).toInt(), 0);
    // A server that does not answer: stopped with the reason, no wait for a password.
    s = script("create-server-db.sh", {"--estacao", station, QStringLiteral("postgresql://%1@127.0.0.1:1/%2").arg(owner, database)});
    EXPECT_EQ(s.exitCode, 1) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("não responde"))) << s.out.toStdString();
    EXPECT_LT(s.ms, 15000);

    s = runStep(QStringLiteral("createuser"), asAdmin + QStringList{station});
    ASSERT_EQ(s.exitCode, 0) << s.out.toStdString();
    s = script("create-server-db.sh", {"--demo", "--estacao", station, address});
    ASSERT_EQ(s.exitCode, 0) << s.out.toStdString();
    s = script("create-server-db.sh", {"--demo", "--estacao", station, address});
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_TRUE(s.out.contains(QStringLiteral("já existe"))) << s.out.toStdString();

    // The workstation: opens and imports with its own login.
    const QString document = korva::test::sourceDir() + QStringLiteral("/xml-demo/nfe-3.10-7501-embalagens-pantanal.xml");
    const ServerHostRun imported = runHostOn(stationAddress, {"--import-xml", document});
    EXPECT_EQ(imported.exitCode, 0) << imported.out.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("Nota de entrada 7501 importada"))) << imported.out.toStdString();
    // ... and can neither drop nor create.
    for (const QString& ddl : {QStringLiteral("DROP TABLE korva_mat.nota_entrada"), QStringLiteral("CREATE TABLE korva_mat.x (n int)"),
                               QStringLiteral("CREATE TABLE public.x (n int)"), QStringLiteral("CREATE SCHEMA x"),
                               QStringLiteral("CREATE FUNCTION public.x() RETURNS int LANGUAGE sql AS 'SELECT 1'"),
                               QStringLiteral("TRUNCATE korva_mat.nota_entrada")}) {
        s = runStep(QStringLiteral("psql"), {"-w", "-X", "-h", host, "-p", port, "-U", station, "-d", database, "-v", "ON_ERROR_STOP=1", "-c", ddl});
        EXPECT_NE(s.exitCode, 0) << ddl.toStdString();
        EXPECT_TRUE(s.out.contains(QLatin1String("permission denied")) || s.out.contains(QLatin1String("must be owner")))
            << ddl.toStdString() << ": " << s.out.toStdString();
    }
    // Another system's database: the documented refusal, not the server's "permission denied".
    const ServerHostRun other = runHostOn(QStringLiteral("postgresql://%1@%2/postgres").arg(station, serverPart), {"--import-xml", document});
    EXPECT_EQ(other.exitCode, 1) << other.out.toStdString();
    EXPECT_TRUE(other.out.contains(QStringLiteral("não tem as tabelas do sistema"))) << other.out.toStdString();

    // A database the program finds older: the workstation refuses it naming the owner's
    // command and writes nothing; an upgrade that fails (its first step finds its table made
    // already) leaves it as it was.
    auto owned = bizdb::openServer(address, korva::test::ServerDb::password());
    owned->execute(QStringLiteral("UPDATE korva.versao_esquema SET versao = 1"));
    const QString invoices = QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada");
    const int before = owned->scalar(invoices).toInt();
    const ServerHostRun older = runHostOn(stationAddress, {"--import-xml", document});
    EXPECT_EQ(older.exitCode, 1) << older.out.toStdString();
    EXPECT_TRUE(older.out.contains(QStringLiteral("está na versão 1 do esquema e este programa usa a versão %1; o administrador deve "
                                                  "atualizá-lo com scripts/upgrade-server-db.sh")
                                       .arg(bizdb::schemaVersion())))
        << older.out.toStdString();
    s = script("upgrade-server-db.sh", {"--estacao", station, address});
    EXPECT_EQ(s.exitCode, 1) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("versão 2"))) << s.out.toStdString();
    EXPECT_EQ(owned->scalar(QStringLiteral("SELECT versao FROM korva.versao_esquema")).toInt(), 1);
    EXPECT_EQ(owned->scalar(invoices).toInt(), before);
    owned->execute(QStringLiteral("UPDATE korva.versao_esquema SET versao = :1"), {bizdb::schemaVersion()});
    owned.reset();

    // The upgrade command: the owner's (nothing to do at this version); another login is told whose it is.
    s = script("upgrade-server-db.sh", {"--estacao", station, stationAddress});
    EXPECT_EQ(s.exitCode, 1) << s.out.toStdString();
    EXPECT_TRUE(s.out.contains(QStringLiteral("não é o dono do banco"))) << s.out.toStdString();
    s = script("upgrade-server-db.sh", {"--estacao", station, address});
    EXPECT_EQ(s.exitCode, 0) << s.out.toStdString();
    admin.reset();
    admin = platform::db::openServer(url, korva::test::ServerDb::password());
    cleanUp();
}

// A server that asks for the password and a run with none (no ~/.pgpass, no PGPASSWORD, no
// terminal): the creation stops at once saying so, never waits on a prompt; a wrong one is
// told as refused. The server is one of the test's own (scripts/pg-test-server.sh with a
// password), on a free port of 127.0.0.1.
TEST(HostProgram, TheCreationScriptNeverWaitsForAPasswordItWasNotGiven)
{
    if (QStandardPaths::findExecutable(QStringLiteral("psql")).isEmpty() || !QDir(QStringLiteral("/usr/lib/postgresql")).exists())
        GTEST_SKIP() << "servidor PostgreSQL não instalado (pacotes postgresql e postgresql-client)";
    // Run as root, the server runs as the user postgres, who must reach the folder: one of
    // /tmp itself, not of the process's private temporary folder.
    QTemporaryDir dir(QStringLiteral("/tmp/korva-pg-senha-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
    const QString cluster = dir.filePath(QStringLiteral("servidor"));
    int port = 0;
    {
        // A port of 127.0.0.1 free right now.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    const QString server = korva::test::sourceDir() + QStringLiteral("/scripts/pg-test-server.sh");
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_PG_TEST_PASSWORD", "senha-do-servidor");
    start.setProcessEnvironment(env);
    start.start(QStringLiteral("bash"), {server, "start", cluster, QString::number(port)});
    ASSERT_TRUE(start.waitForFinished(120000));
    ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString() << start.readAllStandardOutput().toStdString();
    const QString address = QStringLiteral("postgresql://korva@127.0.0.1:%1/novo").arg(port);

    auto run = [&](const QString& password) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("HOME", dir.path());   // no ~/.pgpass
        e.remove("PGPASSFILE");
        e.remove("PGPASSWORD");
        if (!password.isEmpty()) e.insert("PGPASSWORD", password);
        e.insert("KORVA_OWNER_PASSWORD", "dono-teste");
        e.insert("KORVA_ROLE_PASSWORD", "papel-teste");
        e.insert("KORVA_SQL", QStringLiteral(KORVA_SQL_EXE));
        QProcess p;
        p.setProcessEnvironment(e);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setWorkingDirectory(dir.path());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("bash"), {korva::test::sourceDir() + QStringLiteral("/scripts/create-server-db.sh"), address});
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
        }
        return Step{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()), t.elapsed()};
    };
    const Step none = run({});
    EXPECT_EQ(none.exitCode, 1) << none.out.toStdString();
    EXPECT_TRUE(none.out.contains(QStringLiteral("pede a senha de korva e ela não está em ~/.pgpass nem em PGPASSWORD")))
        << none.out.left(2000).toStdString();
    EXPECT_FALSE(none.out.contains(QLatin1String("Password:"))) << none.out.left(2000).toStdString();
    EXPECT_LT(none.ms, 10000);
    const Step wrong = run(QStringLiteral("outra"));
    EXPECT_EQ(wrong.exitCode, 1) << wrong.out.toStdString();
    EXPECT_TRUE(wrong.out.contains(QStringLiteral("recusou a senha de korva"))) << wrong.out.toStdString();

    QProcess stop;
    stop.start(QStringLiteral("bash"), {server, "stop", cluster});
    stop.waitForFinished(60000);
}

// The invoice editor of a demo invoice on the server: it opens without a message and its items
// grid shows the invoice's item (the selected row's band in the lower half of the window).
TEST(HostProgram, InvoiceEditorOnTheServerShowsItsItems)
{
    if (!korva::test::ServerDb::available()) GTEST_SKIP() << korva::test::ServerDb::skipReason();
    korva::test::ServerDb server;
    korva::test::TempDir dir;
    const QString png = dir.file("editor.png");
    const ServerHostRun r = runHostOn(server.address(), {"--screenshot", png, "--invoice", "9"});
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString();
    const QImage img = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(img.isNull());
    int selected = 0;
    for (int y = img.height() / 2; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qBlue(p) > 150 && qRed(p) < 110 && qBlue(p) - qRed(p) > 80) ++selected;
        }
    EXPECT_GT(selected, 3000) << "no item row in the items grid";
}
