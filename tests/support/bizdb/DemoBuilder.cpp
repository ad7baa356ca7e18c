// korva-test-demo [--schema] FILE: builds the demo business database (FILE and
// FILE.autonomous) with the test logins, or with --schema the schema alone. The test fixture runs it once for every test run of the build folder and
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
    const bool schemaOnly = argc == 3 && QByteArray(argv[1]) == "--schema";
    if (argc != 2 && !schemaOnly) {
        std::fputs("uso: korva-test-demo [--schema] ARQUIVO\n", stderr);
        return 2;
    }
    try {
        if (schemaOnly) bizdb::create(QString::fromLocal8Bit(argv[2]));
        else bizdb::createDemoDatabase(QString::fromLocal8Bit(argv[1]), korva::test::testLogins());
    } catch (const platform::db::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
