// Runs the built korva-host as a user or a support script would.
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>

namespace {
// Standard output is not kept, because the tests here judge a run by its exit code, its error text
// and the files it leaves.
struct HostRun { int exitCode; QString err; };

// Runs the program to its end with the given environment. A KORVA_CONFIG already set there is
// kept; otherwise the path points into an empty folder that is removed on return.
HostRun runHost(const QStringList& args, QProcessEnvironment env)
{
    QProcess p;
    korva::test::TempDir config;
    if (!env.contains("KORVA_CONFIG"))   // no installation file of the machine's user
        env.insert("KORVA_CONFIG", config.file("korva.ini"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_HOST_EXE), args);
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and this function
    // has to return a HostRun. A run over a minute is therefore reported as a failure here, and
    // the caller's checks still follow.
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(HostProgram, WithoutDisplayPrintsWhyAndFails)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // This one has to go as well: with a platform such as offscreen set on the test machine, Qt
    // would need no display and the refusal would not come.
    env.remove("QT_QPA_PLATFORM");
    const HostRun r = runHost({}, env);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("nenhuma tela disponível")) << r.err.toStdString();
}

TEST(HostProgram, NewDatabaseGetsTheDemoDataAndTheWindowAPicture)
{
    korva::test::TempDir dir;
    const QString png = dir.file("host.png");
    // The folder "novo" does not exist yet, so the run has to create it along with the database.
    const QString db = dir.file("novo/demo.db");
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    // A text unlikely to occur by chance, because the files are searched for its bytes further
    // down.
    env.insert("KORVA_PASSWORD", "s3nha-do-operador");
    const HostRun r = runHost({"--database", db, "--screenshot", png}, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("s3nha-do-operador")) << "the password is never printed";
    QImage img(png);
    // QImage is null when the file is missing or is no picture, so this covers both before the
    // size is looked at.
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 200);
    EXPECT_GT(img.height(), 200);

    auto conexao = platform::db::Connection::open(db);
    conexao->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
    EXPECT_GT(conexao->scalar("select count(*) from korva_fis.empresa").toInt(), 0);
    EXPECT_EQ(conexao->scalar("select count(*) from korva.korva_session where name like '*BDE*%'").toInt(), 0)
        << "the hand-over rows, and the password in them, are gone";
    // The password given on the run that built the database is the one OPERADOR can log in with
    // afterwards.
    EXPECT_TRUE(conexao->proveLogin("OPERADOR", "s3nha-do-operador"));
    // Looks at the raw bytes of all files in the folder, not at the tables: SQLite may leave the
    // content of a deleted row in its pages, and side files can hold copies, so a count of zero
    // rows does not prove that the password is gone.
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
    // The first run builds the database with this password; the second meets the existing file
    // with another one. Without the first run "errada" would simply become the password of a new
    // database.
    env.insert("KORVA_PASSWORD", "certa");
    ASSERT_EQ(runHost({"--database", dir.file("demo.db"), "--screenshot", dir.file("a.png")}, env).exitCode, 0);
    env.insert("KORVA_PASSWORD", "errada");
    const HostRun r = runHost({"--database", dir.file("demo.db"), "--screenshot", dir.file("b.png")}, env);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains("não conferem")) << r.err.toStdString();
    // The message may say that user and password do not match, but must not repeat what was typed.
    EXPECT_FALSE(r.err.contains("errada"));
}

// A window that fails while it opens shows the error dialog; the picture run must still
// end, and say that it did not go as asked.
TEST(HostProgram, ScreenshotEndsWhenTheWindowRaisesADialog)
{
    auto env = QProcessEnvironment::systemEnvironment();
    // The empty text stands for the default way of opening the window. Both ways are tried, each
    // on a database of its own, because the table is dropped from it.
    for (const char* modo : {"", "--modeless"}) {
        korva::test::TempDir dir;
        const QString db = dir.file("demo.db");
        // Builds a complete database first and shows that the picture works, so the failure
        // further down comes from the dropped table.
        ASSERT_EQ(runHost({"--database", db, "--screenshot", dir.file("a.png")}, env).exitCode, 0);
        {
            auto conexao = platform::db::Connection::open(db);
            conexao->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
            // The window reads this table while it opens, which is what raises the dialog.
            conexao->execute(QStringLiteral("DROP TABLE korva_mat.nota_entrada"));
        }
        QStringList args{"--database", db, "--screenshot", dir.file("b.png")};
        if (*modo)
            args << QString::fromLatin1(modo);
        // A dialog waiting for a click would hold the program open; the time limit in runHost then
        // makes the test fail.
        const HostRun r = runHost(args, env);
        EXPECT_NE(r.exitCode, 0) << modo;
        EXPECT_TRUE(r.err.contains("F_Erro")) << modo << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("no such table: korva_mat.nota_entrada")) << "the dialog's text: " << r.err.toStdString();
        // Beside the dialog's own text, the option has to report that the picture run failed.
        EXPECT_TRUE(r.err.contains("--screenshot:")) << r.err.toStdString();
    }
}

namespace {
// A file that cannot be opened gives a marker text in place of no bytes, so it is not mistaken for
// the empty file of the first case below.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<não abriu>");
}
} // namespace

// A file given as the database that is not one of this system, or that the session could
// not write, is refused with one message naming it once, and stays byte for byte as it was,
// with nothing created beside it.
TEST(HostProgram, FileThatCannotServeAsTheDatabaseIsRefusedAndLeftAsItWas)
{
    // A good database, built once, from which the read-only case takes its copy.
    korva::test::TempDir origem;
    const QString demo = origem.file("demo.db");
    ASSERT_EQ(runHost({"--database", demo, "--screenshot", origem.file("a.png")}, QProcessEnvironment::systemEnvironment())
                  .exitCode,
              0);
    // make writes the unfit file at the path it gets, why is the reason the program must give. It
    // is a std::function because the last case captures demo, which a plain function pointer could
    // not hold.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"vazio", [](const QString& f) { QFile(f).open(QIODevice::WriteOnly); }, "está vazio e não é um banco de dados do sistema"},
        {"lixo",
         [](const QString& f) {
             QFile out(f);
             out.open(QIODevice::WriteOnly);
             // The length is given so the bytes go out as counted: 28 characters of text, the line
             // break and three control bytes make 32.
             out.write("isto nao e um banco de dados\n\x01\x02\x03", 32);
         },
         "não é um banco de dados do sistema"},
        {"outro SQLite",
         [](const QString& f) {
             // A valid SQLite file with a table that is not the system's, so checking the file
             // format alone would let it pass.
             auto c = platform::db::Connection::open(f);
             c->execute(QStringLiteral("CREATE TABLE agenda (nome VARCHAR2(20))"));
         },
         "não é um banco de dados do sistema"},
        {"somente leitura",
         [&](const QString& f) {
             // The content is a good database, which leaves the permissions as the one reason to
             // refuse it.
             QFile::copy(demo, f);
             QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
         },
         "é somente leitura"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        korva::test::TempDir dir;
        QString file = dir.file("banco.db");
        c.make(file);
        // a database made by the test brings its own side file: only the refused file stays
        for (const QString& side : {QStringLiteral(".autonomous"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + side);
        // Taken after the side files are removed and right before the run, so that any later
        // difference is the program's doing.
        const QByteArray before = bytesOf(file);
        const HostRun r = runHost({"--database", file, "--screenshot", dir.file("x.png")}, QProcessEnvironment::systemEnvironment());
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.why))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(file), 1) << "the path once: " << r.err.toStdString();
        EXPECT_EQ(r.err.count(QStringLiteral("korva-host:")), 1) << "one message: " << r.err.toStdString();
        EXPECT_EQ(bytesOf(file), before);
        // Hidden files are listed too, so a lock, journal or half-built database left beside the
        // refused file shows up, whatever its name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"banco.db"});
    }
}

TEST(HostProgram, NewDatabaseIsBuiltBesideAndLeavesOnlyItsTwoFiles)
{
    korva::test::TempDir dir;
    const HostRun r = runHost({"--database", dir.file("demo.db"), "--screenshot", dir.file("a.png")},
                              QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The pattern leaves out the picture and catches whatever begins with the database's name,
    // such as a -wal or -shm file that was not cleared away. QDir sorts by name, which gives the
    // fixed order compared below.
    QStringList files = QDir(dir.path()).entryList({"demo.db*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, (QStringList{"demo.db", "demo.db.autonomous"}));
}

// The session's company must exist and be one the user may work in; the default user
// OPERADOR works in company 1 only, the schema owner in every company.
TEST(HostProgram, CompanyUnknownOrForbiddenIsRefused)
{
    korva::test::TempDir dir;
    const QString db = dir.file("demo.db");
    auto env = QProcessEnvironment::systemEnvironment();
    // Builds the database once for all the cases, which then differ in user and company alone.
    ASSERT_EQ(runHost({"--database", db, "--screenshot", dir.file("a.png")}, env).exitCode, 0);
    struct Case { const char* user; const char* company; bool opens; };
    // Company 2 is refused to OPERADOR but opens for KORVA, so it exists and the refusal is about
    // the right. Company 9 is refused even to KORVA, who may work in all of them, so there the
    // company itself is missing.
    const Case cases[] = {
        {"OPERADOR", "7", false},
        {"OPERADOR", "2", false},
        {"OPERADOR", "1", true},
        {"KORVA", "2", true},
        {"KORVA", "9", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.company);
        env.insert("KORVA_USER_NAME", QString::fromLatin1(c.user));
        // User and company are in the name, as in OPERADOR-1.png, so the picture of one case
        // cannot stand in for that of another.
        const QString png = dir.file(QStringLiteral("%1-%2.png").arg(c.user, c.company));
        const HostRun r = runHost({"--database", db, "--company", c.company, "--screenshot", png}, env);
        EXPECT_EQ(r.exitCode == 0, c.opens) << r.err.toStdString();
        EXPECT_EQ(QFile::exists(png), c.opens);
        // Unknown and forbidden share one message, so the user is not told which of the two it
        // was.
        if (!c.opens) {
            EXPECT_TRUE(r.err.contains(QStringLiteral("--company %1: Empresa não permitida ou não cadastrada!").arg(c.company)))
                << r.err.toStdString();
        }
    }
}

// The session is made ready on the database's own thread while the module loads: what
// fails is still reported in the order of the steps (the login, the module, the company),
// and a run that stops after the hand-over was written leaves none of its rows behind.
TEST(HostProgram, SessionFailuresAreReportedInOrderAndLeaveNoHandOver)
{
    korva::test::TempDir dir;
    const QString db = dir.file("demo.db");
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_PASSWORD", "certa");
    ASSERT_EQ(runHost({"--database", db, "--screenshot", dir.file("a.png")}, env).exitCode, 0);
    // nome describes the case in the failure trace; semModulo points the program at a module file
    // that does not exist; erro is the one failure that has to be reported.
    struct Case {
        const char* nome;
        const char* senha;
        const char* empresa;
        bool semModulo;
        const char* erro;
    };
    // The first two cases hold two faults at once, and the earlier step must win. With "errada"
    // and no module, the login is reported; with company 7 and no module, the missing file is. The
    // other two hold a single fault, which shows that each later step is reported once those
    // before it pass.
    const Case cases[] = {
        {"a wrong password before a missing module", "errada", "1", true, "não conferem"},
        {"a missing module before a forbidden company", "certa", "7", true, "nao-existe.so"},
        {"a missing module after the hand-over", "certa", "1", true, "nao-existe.so"},
        {"a forbidden company", "certa", "7", false, "--company 7: Empresa não permitida ou não cadastrada!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nome);
        // A copy for each case, so a KORVA_MODULE set for one does not carry over to the last
        // case, which needs the module to load.
        auto e = env;
        e.insert("KORVA_PASSWORD", QString::fromLatin1(c.senha));
        if (c.semModulo)
            e.insert("KORVA_MODULE", dir.file("nao-existe.so"));
        const HostRun r = runHost({"--database", db, "--company", c.empresa, "--screenshot", dir.file("b.png")}, e);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.erro))) << r.err.toStdString();
        auto conn = platform::db::Connection::open(db);
        // No schema is registered on this connection, so the quotes make the whole name, dot
        // included, one table name. The rows are looked for in every case, whether the run stopped
        // before or after writing them.
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM \"korva.korva_session\" WHERE name LIKE '*BDE*%'")).toInt(), 0);
    }
    // The cases share this picture name and all of them must fail, so one look after the loop is
    // enough.
    EXPECT_FALSE(QFile::exists(dir.file("b.png")));
}

// A picture that cannot be written is the option's failure, named by the option.
TEST(HostProgram, ScreenshotThatCannotBeWrittenNamesTheOption)
{
    korva::test::TempDir dir;
    // The folder is missing, while the database goes into one that exists, so the picture is the
    // only thing that cannot be written. Unlike the folder of a new database, this one is not
    // created.
    const QString png = dir.file("nao-existe/a.png");
    const HostRun r = runHost({"--database", dir.file("demo.db"), "--screenshot", png}, QProcessEnvironment::systemEnvironment());
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--screenshot: Não foi possível gravar a imagem em ") + png)) << r.err.toStdString();
    // The window opened well, so its name must not appear as if the failure were the window's.
    EXPECT_FALSE(r.err.contains("Ex_F_Nota_Entrada_Novo")) << r.err.toStdString();
}
