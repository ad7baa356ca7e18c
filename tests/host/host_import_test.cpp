// korva-host --import-xml as a script runs it: what is no document file, and a user who
// may not create invoices, are refused with their message, and nothing is written.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

namespace {

struct ImportRun {
    int exitCode;
    QString err;
    bool finished;
};

ImportRun runImport(const QString& db, const QString& document, QProcessEnvironment env)
{
    korva::test::TempDir config;
    env.insert("KORVA_CONFIG", config.file("korva.ini"));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_HOST_EXE), {"--database", db, "--import-xml", document});
    const bool finished = p.waitForFinished(60000);
    if (!finished) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), finished};
}

// Rows of the tables an import writes.
qint64 importedRows(const QString& db)
{
    auto c = platform::db::Connection::open(db);
    c->registerSchemas({QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN")});
    qint64 n = 0;
    for (const char* t : {"korva_mat.nota_entrada", "korva_mat.item_entrada", "korva_fin.titulo_pagar"})
        n += c->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))).toLongLong();
    return n;
}

const char* const notXml = "isto não é um documento fiscal\n";

} // namespace

TEST(HostProgram, ImportRefusesWhatIsNoRegularFileOfAFewMegabytes)
{
    korva::test::TempDir dir;
    korva::test::BizDb demo;   // a copy of the demo database
    const QString db = demo.file();
    const auto env = QProcessEnvironment::systemEnvironment();
    {
        QFile f(dir.file("texto.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notXml);
    }
    // A file that is read but is no XML says so.
    const ImportRun first = runImport(db, dir.file("texto.txt"), env);
    ASSERT_EQ(first.exitCode, 1) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains("O documento não é um arquivo XML!")) << first.err.toStdString();
    const qint64 before = importedRows(db);

    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file("fila")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.file("pasta")));
    {
        QFile grande(dir.file("grande.xml"));   // sparse: no disk is spent on it
        ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
        ASSERT_TRUE(grande.resize(50 * 1024 * 1024 + 1));
    }
    ASSERT_TRUE(QFile::link("/dev/zero", dir.file("zeros.xml")));

    struct Case {
        QString document;
        int exitCode;
        QString message;
    };
    const Case cases[] = {
        {QString(), 2, QStringLiteral("--import-xml precisa do caminho de um arquivo XML ou de uma chave de acesso")},
        {QStringLiteral("/dev/zero"), 1, QStringLiteral("/dev/zero não é um arquivo comum (é um dispositivo): nada foi importado.")},
        {dir.file("zeros.xml"), 1, QStringLiteral("não é um arquivo comum (é um dispositivo)")},
        {dir.file("fila"), 1, QStringLiteral("não é um arquivo comum (é uma fila (pipe))")},
        {dir.file("pasta"), 1, QStringLiteral("não é um arquivo comum (é uma pasta)")},
        {dir.file("grande.xml"), 1, QStringLiteral("tem mais de 50 MB, maior que qualquer documento fiscal: nada foi importado.")},
        {dir.file("nao-existe.xml"), 1, QStringLiteral("não encontrado")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.toStdString());
        const ImportRun r = runImport(db, c.document, env);
        ASSERT_TRUE(r.finished) << "the run never ended";
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("nenhuma tela")) << "no window is ever opened";
        EXPECT_EQ(importedRows(db), before);
    }
}

// The unseen import stands for the list's "&Novo": without the insert right of the list
// window it is refused before the document is read; with it, the same run goes on to the
// document's own checks.
TEST(HostProgram, ImportNeedsTheInsertRightOfTheInvoiceList)
{
    korva::test::TempDir dir;
    korva::test::BizDb demo;
    const QString db = demo.file();
    const auto env = QProcessEnvironment::systemEnvironment();
    {
        QFile f(dir.file("texto.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(notXml);
    }
    const qint64 before = importedRows(db);
    ASSERT_EQ(demo.connection().execute(QStringLiteral("UPDATE korva.permissao_janela SET no_insert = 1"
                                                       " WHERE username = 'OPERADOR' AND janela = 'TF_Nota_Entrada_Novo'")),
              1);
    const ImportRun refused = runImport(db, dir.file("texto.txt"), env);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Usuário sem permissão para incluir registros nesta tela!")) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains("não é um arquivo XML")) << refused.err.toStdString();
    EXPECT_EQ(importedRows(db), before);

    // SUPERVISOR holds every right of the list: the same file reaches the document checks.
    auto supervisor = env;
    supervisor.insert("KORVA_USER_NAME", "SUPERVISOR");
    const ImportRun allowed = runImport(db, dir.file("texto.txt"), supervisor);
    EXPECT_EQ(allowed.exitCode, 1);
    EXPECT_TRUE(allowed.err.contains("O documento não é um arquivo XML!")) << allowed.err.toStdString();
}

// "importada" is said only of an invoice the database keeps: a module whose import reports a
// number and sequence it never wrote is not taken at its word.
TEST(HostProgram, ImportIsReportedOnlyForAnInvoiceTheDatabaseKeeps)
{
    korva::test::TempDir dir;
    korva::test::BizDb demo;
    {
        QFile f(dir.file("nota.xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<nfeProc/>");
    }
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_MODULE", QStringLiteral(KORVA_MODULO_SEM_GRAVACAO));
    const ImportRun r = runImport(demo.file(), dir.file("nota.xml"), env);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("--import-xml: a nota de entrada 61999 não foi importada: a nota não está no banco de dados"))
        << r.err.toStdString();
}
