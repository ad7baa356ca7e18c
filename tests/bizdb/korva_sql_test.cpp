// korva-sql end to end: the built tool run over a fresh business database.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class KorvaSql : public korva::test::BizDbTest {
protected:
    Outcome run(const QStringList& args, const QByteArray& input = {})
    {
        QProcess p;
        p.start(korva::test::binaryDir() + QStringLiteral("/bizdb/tools/korva-sql"), args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QStringList base() { return {QStringLiteral("--database"), bizdb.file()}; }
};

TEST_F(KorvaSql, CsvHasAHeaderAndQuotedFieldsDatesAndDecimalPoint)
{
    conn().execute(QStringLiteral("UPDATE korva_fis.empresa SET nome_fantasia = 'VALE \"VERDE\", MS' WHERE codigo_empresa = 1"));
    const Outcome r = run(base() << QStringLiteral("--csv") << QStringLiteral("-c")
                             << QStringLiteral("SELECT codigo_empresa, nome_fantasia, TO_DATE('05/03/2024 14:07:09','DD/MM/YYYY HH24:MI:SS') quando, "
                                               "2.5 valor, NULL nada, 0.00001 pouco, 1e16 + 0.5 muito FROM korva_fis.empresa WHERE codigo_empresa <= 2 ORDER BY 1"));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(),
              "CODIGO_EMPRESA,NOME_FANTASIA,QUANDO,VALOR,NADA,POUCO,MUITO\r\n"
              "1,\"VALE \"\"VERDE\"\", MS\",05/03/2024 14:07:09,2.5,,0.00001,10000000000000000\r\n"
              "2,VV CARNES,05/03/2024 14:07:09,2.5,,0.00001,10000000000000000\r\n");
}

TEST_F(KorvaSql, StatementsFromStandardInputWithSemicolonsAndBlocks)
{
    const QByteArray script =
        "INSERT INTO korva.parameters (name, value)\n"
        "  VALUES ('linha 2', 'x');\n"
        "BEGIN\n"
        "  INSERT INTO korva.parameters (name, value) VALUES ('no bloco', 'y');\n"
        "  COMMIT;\n"
        "END;\n"
        "/\n"
        "SELECT COUNT(*) total FROM korva.parameters;\n";
    const Outcome r = run(base() << QStringLiteral("--csv"), script);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("TOTAL\r\n3\r\n"))) << r.out.toStdString();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.parameters")).toLongLong(), 3);
}

TEST_F(KorvaSql, ErrorsGoToStandardErrorWithANonZeroExit)
{
    const Outcome bad = run(base() << QStringLiteral("-c") << QStringLiteral("SELECT * FROM korva.nao_existe"));
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("korva.nao_existe"))) << bad.err.toStdString();
    EXPECT_TRUE(bad.out.isEmpty());
    // Routines are there, and plain output works too.
    const Outcome ok = run(base() << QStringLiteral("-c") << QStringLiteral("SELECT korva.so_numero('a1b2') d FROM dual"));
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.out.contains(QStringLiteral("12"))) << ok.out.toStdString();
    EXPECT_NE(run({QStringLiteral("--csv")}).exitCode, 0);
    EXPECT_NE(run({QStringLiteral("--database"), bizdb.file() + QStringLiteral(".nao")}).exitCode, 0);
}

// A server address carrying a password, in whatever shape, is refused without showing it.
TEST_F(KorvaSql, AServerAddressWithAPasswordIsRefusedWithoutShowingIt)
{
    for (const char* address : {"postgresql://korva:se/gredo@127.0.0.1:1/korva", "postgresql://korva:se%gredo@127.0.0.1:1/korva",
                                "postgresql://korva:se@gredo@127.0.0.1:1/korva"}) {
        const Outcome r = run({QStringLiteral("--database"), QString::fromLatin1(address), QStringLiteral("-c"),
                               QStringLiteral("SELECT 1 FROM dual")});
        EXPECT_NE(r.exitCode, 0) << address;
        EXPECT_TRUE(r.err.contains(QStringLiteral("não pode conter a senha"))) << r.err.toStdString();
        EXPECT_FALSE((r.err + r.out).contains(QStringLiteral("gredo"))) << r.err.toStdString();
    }
}

// Another program holds a write transaction the whole time: a second program opens the
// database, sets its session's national settings and reads, without waiting for the lock
// (it would fail after the busy time-out), and sees only committed rows.
TEST_F(KorvaSql, AReaderNeverWaitsOnAnotherProgramsWriteTransaction)
{
    conn().startTransaction();
    conn().execute(QStringLiteral("INSERT INTO korva.parameters (name, value) VALUES ('em curso', 'x')"));
    const QByteArray script =
        "BEGIN KORVA.SET_NLS_PARAMETERS; END;\n"
        "/\n"
        "SELECT COUNT(*) total FROM korva.parameters WHERE name = 'em curso';\n";
    const Outcome r = run(base() << QStringLiteral("--csv"), script);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("TOTAL\r\n0\r\n"))) << r.out.toStdString();
    EXPECT_TRUE(conn().inTransaction());
    conn().commit();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.parameters WHERE name = 'em curso'")).toLongLong(), 1);
}

} // namespace
