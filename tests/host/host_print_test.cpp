// korva-host --print-invoice as a script runs it, on a new demo database: the demo invoice
// 4148 on the Velmora form into a text file, marked as printed; an unknown layout and an
// invoice that does not exist fail with their message and mark nothing.
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// The two streams are kept apart because the tests expect success to be told on standard output
// and refusals on standard error.
struct PrintRun {
    int exitCode;
    QString out, err;
};

// Starts the program with a settings path inside an empty folder, so the korva.ini of the
// machine's user plays no part, and with no display, since printing to a file must work from a
// script without a screen. The folder lives until the function returns, which is after the run has
// ended.
PrintRun runPrint(const QStringList& args)
{
    korva::test::TempDir config;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVA_CONFIG", config.file("korva.ini"));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVA_HOST_EXE), args);
    // A run that takes over two minutes is killed; the second wait lets it really end before its
    // exit code and output are read.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Reads the invoice's print mark straight from the database file, over a connection that closes on
// return, so it shows what the program stored. NVL turns a missing mark into "-": invoice 17 goes
// from "-" to "I" once it is printed.
QString marca(const QString& db, double sequencial)
{
    auto c = platform::db::Connection::open(db);
    c->registerSchemas({QStringLiteral("KORVA_MAT")});
    return c->scalar(QStringLiteral("SELECT NVL(USO_INTERNO, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                     {sequencial}).toString();
}

} // namespace

// The runs share one database and go from refusal to success. The failing ones must come first:
// after the good run the mark is "I", and a check that a failure left it at "-" would no longer be
// possible.
TEST(HostProgram, PrintInvoiceWritesTheFormAndMarksOnlyWhatWasPrinted)
{
    korva::test::TempDir dir;
    const QString db = dir.file("korva.db");
    // The folder is new, so no korva.db exists yet and this run has to build it before it can
    // refuse the layout.
    const PrintRun semLeiaute = runPrint({"--database", db, "--print-invoice", "17", "--layout", "ex_nao_existe",
                                          "--output", dir.file("nada.txt")});
    EXPECT_EQ(semLeiaute.exitCode, 1);
    EXPECT_TRUE(semLeiaute.err.contains(QStringLiteral("Não foi possível executar a impressão da nota!"))) << semLeiaute.err.toStdString();
    EXPECT_EQ(marca(db, 17), QStringLiteral("-"));
    const PrintRun inexistente = runPrint({"--database", db, "--print-invoice", "99999", "--output", dir.file("nada.txt")});
    EXPECT_EQ(inexistente.exitCode, 1);
    EXPECT_TRUE(inexistente.err.contains(QStringLiteral("Nota de entrada 99999 não encontrada para impressão."))) << inexistente.err.toStdString();
    // Both failed runs were given nada.txt as their output, so this one check covers the two of
    // them.
    EXPECT_FALSE(QFile::exists(dir.file("nada.txt")));

    // The layout and the invoice are good this time; what stops the run is the invoice's missing
    // client.
    const PrintRun semCliente = runPrint({"--database", db, "--print-invoice", "17", "--output", dir.file("nota.txt")});
    EXPECT_EQ(semCliente.exitCode, 1);
    EXPECT_TRUE(semCliente.err.contains(QStringLiteral("A nota de entrada 4148 (sequencial 17) não pode ser impressa: falta cliente."))) << semCliente.err.toStdString();
    {
        // The client the print options set: the supplier's customer record.
        auto c = platform::db::Connection::open(db);
        c->registerSchemas({QStringLiteral("KORVA_MAT")});
        // The connection is released at the end of this block, before the program opens the same
        // file.
        c->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_cliente = 290 WHERE sequencial_nota_entrada = 17"));
    }
    // Same arguments as the refused run before it: the client set in between is the one
    // difference, so it alone turns exit code 1 into 0.
    const PrintRun r = runPrint({"--database", db, "--print-invoice", "17", "--output", dir.file("nota.txt")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("impressa por ex_imprime_nota_entrada_velmora")));
    QFile f(dir.file("nota.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    // Guards the fixed positions read below, the highest being index 62; a shorter file ends the
    // test here instead of reading past the list.
    ASSERT_GE(linhas.size(), 68);
    // Index 3 is the fourth line of the form. The invoice number is filled with zeros to six
    // digits, so 4148 is printed as 004148.
    EXPECT_TRUE(linhas[3].endsWith(QStringLiteral("004148")));
    EXPECT_TRUE(linhas[62].contains(QStringLiteral("TRANSPORTADORA SERRA AZUL LTDA")));
    EXPECT_EQ(marca(db, 17), QStringLiteral("I"));
}

// The NF-e text export run unseen: company 2's supply entries, the file under the user's
// data folder, the entries left out listed; a wrong argument is refused before anything runs.
TEST(HostProgram, NFeTextoWritesTheFileAndListsTheEntriesLeftOut)
{
    korva::test::TempDir dir;
    const QString db = dir.file("korva.db");
    // Differs from runPrint in keeping the settings and the data folder inside the test's own
    // folder, so the exported file can be looked for there after the run. The user is fixed
    // because the name becomes part of the file name checked below.
    auto run = [&](const QStringList& args) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVA_CONFIG", dir.file("korva.ini"));
        env.insert("KORVA_USER_NAME", "SUPERVISOR");
        env.insert("XDG_DATA_HOME", dir.file("dados"));
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVA_HOST_EXE), args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        return PrintRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    // A type without ":SEQ" is a badly formed argument and gives exit code 2, not the 1 of a run
    // that was understood but failed.
    const PrintRun errado = run({"--database", db, "--nfe-texto", "ES"});
    EXPECT_EQ(errado.exitCode, 2);
    EXPECT_TRUE(errado.err.contains("--nfe-texto precisa de TIPO:SEQ")) << errado.err.toStdString();
    // The demo's supply entries of company 2, by their numbers.
    run({"--database", db, "--nfe-texto", "XX:1"});
    auto c = platform::db::Connection::open(db);
    c->registerSchemas({QStringLiteral("KORVA_MAT")});
    // The option takes sequence numbers, while the test knows the two entries by their invoice
    // numbers 8801 and 8802, so the sequences are looked up and not written into the test.
    QStringList seqs;
    for (int n : {8801, 8802})
        seqs << c->scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 2 AND nota_entrada = :1"), {n}).toString();
    // Lets go of the database before the program opens it for the export.
    c.reset();
    const PrintRun r = run({"--database", db, "--company", "2", "--nfe-texto", "ES:" + seqs.join(u',')});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The name carries the first and last invoice written. Both entries were asked for, but 8802
    // is left out, so the range is 8801-8801 and 8802 turns up in the list below, filled to nine
    // digits as 000008802.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Arquivo NFe_8801-8801_SUPERVISOR_"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("gerado com sucesso!")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Nota: 000008802"))) << r.out.toStdString();
    // Sections count from zero, so this is the third line of the output, which must be the path
    // alone: it is used as it stands to find the file.
    const QString caminho = r.out.section(u'\n', 2, 2);
    EXPECT_TRUE(caminho.startsWith(dir.file("dados"))) << caminho.toStdString();
    EXPECT_TRUE(QFile::exists(caminho)) << caminho.toStdString();
}

// The command-line roads fail when they did nothing: an NF-e export that wrote no file, an
// undo of a box transfer with no box to bring back, a coupon that does not exist.
TEST(HostProgram, RoadsThatDidNothingFailWithTheirReason)
{
    korva::test::TempDir dir;
    const QString db = dir.file("korva.db");
    // Puts --database in front of the arguments itself, so the cases name just their own options.
    // The offscreen platform is set here, so a road that needs Qt's screen layer can run on a
    // machine without a display.
    auto run = [&](const QStringList& args) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVA_CONFIG", dir.file("korva.ini"));
        env.insert("XDG_DATA_HOME", dir.file("dados"));
        env.insert("KORVA_USER_NAME", "SUPERVISOR");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KORVA_HOST_EXE), QStringList{"--database", db} + args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
        }
        return PrintRun{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    };
    // args is the call, erro the reason expected on standard error, and naoDiz a success text that
    // must not appear on standard output.
    struct Caso {
        QStringList args;
        QString erro;
        QString naoDiz;
    };
    const Caso casos[] = {
        {{"--nfe-texto", "FE:99999"}, QStringLiteral("Nenhum arquivo NF-e gerado"), QStringLiteral("gerado com sucesso")},
        {{"--company", "2", "--desfaz-transferencia-caixas", "9611:9612"},
         QStringLiteral("Nenhuma caixa devolvida: o pedido 9612 não tem caixas a devolver ao pedido 9611."), QStringLiteral("devolvida(s)")},
        {{"--cupom", "999999"}, QStringLiteral("Cupom 999999 não encontrado."), QString()},
    };
    for (const Caso& c : casos) {
        const PrintRun r = run(c.args);
        // The arguments are well formed, so the code is 1, not the 2 of a usage error. Both
        // streams go into the failure text, because a road that wrongly succeeds speaks on
        // standard output.
        EXPECT_EQ(r.exitCode, 1) << c.args.join(u' ').toStdString() << "\n" << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.erro)) << r.err.toStdString();
        // Every string contains the empty one, so without this test the coupon case, which has no
        // text to rule out, would fail.
        if (!c.naoDiz.isEmpty())
            EXPECT_FALSE(r.out.contains(c.naoDiz)) << r.out.toStdString();
    }
    // The boxes of order 9611 are still where they were.
    const auto caixas = [&](int pedido) {
        // Counts the lot rows that hang on the order's items. A new connection for each call sees
        // what the last run wrote and does not stay open during the next one.
        auto conn = platform::db::Connection::open(db);
        conn->registerSchemas({QStringLiteral("KORVA_VEN")});
        return conn->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                           " ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = :1"),
                            {pedido})
            .toInt();
    };
    EXPECT_EQ(caixas(9611), 3);
    // The boxes moved to 9612's items of the same products, as the transfer leaves them: the
    // undo brings them back and says how many.
    {
        auto conn = platform::db::Connection::open(db);
        conn->registerSchemas({QStringLiteral("KORVA_VEN")});
        // Each lot row of order 9611 moves to the lowest-numbered item of 9612 that has the same
        // product. MIN picks one item when the product occurs more than once.
        conn->execute(QStringLiteral("UPDATE korva_ven.item_pedido_lote SET sequencial_item_pedido ="
                                     " (SELECT MIN(I2.sequencial_item_pedido) FROM korva_ven.item_pedido I2 JOIN korva_ven.item_pedido I1"
                                     "   ON I1.sequencial_produto = I2.sequencial_produto"
                                     "  WHERE I2.sequencial_pedido = 9612 AND I1.sequencial_item_pedido = korva_ven.item_pedido_lote.sequencial_item_pedido)"
                                     " WHERE sequencial_item_pedido IN (SELECT sequencial_item_pedido FROM korva_ven.item_pedido WHERE sequencial_pedido = 9611)"));
    }
    // Proves the set-up before the undo is run: a box whose product had no item in 9612 would get
    // a null item and be missing from the three.
    ASSERT_EQ(caixas(9612), 3);
    // The order that gets its boxes back comes first, the one holding them second. These are the
    // words refused in the table above; now that 9612 has boxes, the same call must succeed.
    const PrintRun volta = run({"--company", "2", "--desfaz-transferencia-caixas", "9611:9612"});
    EXPECT_EQ(volta.exitCode, 0) << volta.err.toStdString();
    EXPECT_TRUE(volta.out.contains(QStringLiteral("3 caixa(s) devolvida(s) ao pedido de origem."))) << volta.out.toStdString() << volta.err.toStdString();
    EXPECT_EQ(caixas(9611), 3);
}
