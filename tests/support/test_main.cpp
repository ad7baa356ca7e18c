#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

namespace korva::test {

static std::vector<Hook>& hooks()
{
    static std::vector<Hook> list;
    return list;
}

int registerHook(Hook hook)
{
    hooks().push_back(std::move(hook));
    return static_cast<int>(hooks().size());
}

namespace {
class HookListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        for (auto& h : hooks())
            if (h.before) h.before();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        for (auto it = hooks().rbegin(); it != hooks().rend(); ++it)
            if (it->after) it->after();
    }
};
} // namespace

} // namespace korva::test

int main(int argc, char** argv)
{
    // Windows are driven headless; a test never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // With TZ unset glibc looks at the zone file on every local-time conversion; naming it
    // once keeps date-heavy datasets fast, as korva-host does.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists("/etc/localtime"))
        qputenv("TZ", ":/etc/localtime");
    // CI and root shells have no session runtime folder; give Qt a private one so it does
    // not warn in every test executable.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/korva-test-runtime-") + QString::number(getuid());
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // Each test process gets a temporary folder of its own (CTest runs suites side by side),
    // and the user's data folder inside it.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/korva-test-proc-XXXXXX"));
    if (tmp.isValid()) {
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // The user's private working files (docs/files.md) go there too, not into the home.
        qputenv("XDG_DATA_HOME", (tmp.path() + QStringLiteral("/data")).toLocal8Bit());
    }
    // Results must not depend on the machine's locale: the system fixes its own formats.
    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new korva::test::HookListener);
    const int skipCode = qEnvironmentVariableIntValue("KORVA_TEST_SKIP_CODE");
    // The server engine's run of the suites (KORVA_TEST_ENGINE=server) needs the test server.
    if (qEnvironmentVariable("KORVA_TEST_ENGINE") == QLatin1String("server") && qEnvironmentVariableIsEmpty("KORVA_PG_URL")
        && !::testing::GTEST_FLAG(list_tests)) {
        std::fprintf(stderr, "KORVA_TEST_ENGINE=server sem KORVA_PG_URL: os casos no servidor PostgreSQL ficam de fora\n");
        return skipCode > 0 ? skipCode : 0;
    }
    const int rc = RUN_ALL_TESTS();
    // CTest runs a suite per process: a suite whose every case was skipped (a tool missing
    // on the machine) answers with the code CTest counts as skipped, not as passed.
    const auto& unit = *::testing::UnitTest::GetInstance();
    if (rc == 0 && skipCode > 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0)
        return skipCode;
    return rc;
}
