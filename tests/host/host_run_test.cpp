// Runs the built korva-host as a user or a support script would.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

namespace {
struct HostRun { int exitCode; QString err; };

HostRun runHost(const QStringList& args, QProcessEnvironment env)
{
    QProcess p;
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

TEST(HostProgram, ScreenshotWritesAPictureOfTheWindow)
{
    korva::test::TempDir dir;
    const QString png = dir.file("host.png");
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    const HostRun r = runHost({"--database", dir.file("demo.db"), "--screenshot", png}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 200);
    EXPECT_GT(img.height(), 200);
}
