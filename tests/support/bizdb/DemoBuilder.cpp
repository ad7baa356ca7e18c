// korva-test-demo FILE: builds the demo business database (FILE and FILE.autonomous) with
// the test logins. The test fixture runs it once for every test run of the build folder and
// copies its result for each test; errors go to standard error with exit status 1.
#include "tests/support/bizdb/TestLogins.h"

#include "platform/db/Errors.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <cstdio>

int main(int argc, char** argv)
{
    // The same settings as the test main, so the rows come out as the tests read them.
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists("/etc/localtime"))
        qputenv("TZ", ":/etc/localtime");
    QLocale::setDefault(QLocale::c());
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("uso: korva-test-demo ARQUIVO\n", stderr);
        return 2;
    }
    try {
        bizdb::createDemoDatabase(QString::fromLocal8Bit(argv[1]), korva::test::testLogins());
    } catch (const platform::db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
