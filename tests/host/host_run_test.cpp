// Runs the built korva-host as a user or a support script would.
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
struct HostRun { int exitCode; QString err; };

HostRun runHost(const QStringList& args, QProcessEnvironment env)
{
    QProcess p;
    korva::test::TempDir config;
    if (!env.contains("KORVA_CONFIG"))   // no installation file of the machine's user
        env.insert("KORVA_CONFIG", config.file("korva.ini"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_HOST_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(HostProgram, WithoutDisplayPrintsWhyAndFails)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    const HostRun r = runHost({}, env);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("no display available")) << r.err.toStdString();
}

TEST(HostProgram, NewDatabaseGetsTheDemoDataAndTheWindowAPicture)
{
    korva::test::TempDir dir;
    const QString png = dir.file("host.png");
    const QString db = dir.file("novo/demo.db");
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.insert("KORVA_PASSWORD", "s3nha-do-operador");
    const HostRun r = runHost({"--database", db, "--screenshot", png}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("s3nha-do-operador")) << "the password is never printed";
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 200);
    EXPECT_GT(img.height(), 200);

    auto conexao = platform::db::Connection::open(db);
    EXPECT_GT(conexao->scalar("select count(*) from korva_fis.empresa").toInt(), 0);
    EXPECT_EQ(conexao->scalar("select count(*) from korva.korva_session where name like '*BDE*%'").toInt(), 0)
        << "the hand-over rows, and the password in them, are gone";
    EXPECT_TRUE(conexao->proveLogin("OPERADOR", "s3nha-do-operador"));
    for (const QFileInfo& f : QDir(dir.file("novo")).entryInfoList(QDir::Files)) {
        QFile arquivo(f.absoluteFilePath());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_FALSE(arquivo.readAll().contains("s3nha-do-operador"))
            << f.fileName().toStdString() << ": the deleted hand-over rows stay readable";
    }

    // A second run opens the same file without rebuilding it.
    const HostRun again = runHost({"--database", db, "--screenshot", png, "--modeless"}, env);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
}

TEST(HostProgram, WrongPasswordOfTheSettingsIsRefused)
{
    korva::test::TempDir dir;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_PASSWORD", "certa");
    ASSERT_EQ(runHost({"--database", dir.file("demo.db"), "--screenshot", dir.file("a.png")}, env).exitCode, 0);
    env.insert("KORVA_PASSWORD", "errada");
    const HostRun r = runHost({"--database", dir.file("demo.db"), "--screenshot", dir.file("b.png")}, env);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("do not match")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("errada"));
}

// A window that fails while it opens shows the error dialog; the picture run must still
// end, and say that it did not go as asked.
TEST(HostProgram, ScreenshotEndsWhenTheWindowRaisesADialog)
{
    auto env = QProcessEnvironment::systemEnvironment();
    for (const char* modo : {"", "--modeless"}) {
        korva::test::TempDir dir;
        const QString db = dir.file("demo.db");
        ASSERT_EQ(runHost({"--database", db, "--screenshot", dir.file("a.png")}, env).exitCode, 0);
        {
            auto conexao = platform::db::Connection::open(db);
            conexao->execute(QStringLiteral("DROP TABLE korva_mat.nota_entrada"));
        }
        QStringList args{"--database", db, "--screenshot", dir.file("b.png")};
        if (*modo)
            args << QString::fromLatin1(modo);
        const HostRun r = runHost(args, env);
        EXPECT_NE(r.exitCode, 0) << modo;
        EXPECT_TRUE(r.err.contains("F_Erro")) << modo << ": " << r.err.toStdString();
    }
}
