// korva-host on a company's database on a PostgreSQL server: the unseen import and its
// closing give the invoice they give on the file, a second import of the same key is
// refused on both, and a server database without the system's tables is refused untouched.
// The server's part needs KORVA_PG_URL and is skipped without it.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"

#include "bizdb/BizDb.h"
#include "platform/db/Server.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>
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
        auto c = platform::db::openServer(address, korva::test::ServerDb::password());
        EXPECT_FALSE(bizdb::hasBusinessSchema(*c));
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
