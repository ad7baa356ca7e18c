// The forms that number an unprinted invoice from its company's outgoing-invoice sequence
// (Sorvelha, Fennaldo): the number taken under the sequence's lock and stored with the mark
// and the items' stock rows only once the job was accepted, in a transaction of its own or
// the caller's; the set-up, the refusals and the lock held elsewhere. Then the set-up and
// preview rules of the other forms, company 3's dispatch and the Pelvatra areas over every
// pair of up to 30 products and services.
#include "tests/printing/NotasImpressao.h"

#include "printing/ImpressaoNotaEntrada.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/textprint/TextPrinter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>


#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

using namespace korva::test::impressao;
using platform::textprint::TextPrinter;
namespace db = platform::db;

namespace {

const QString kFennaldo = QStringLiteral("ex_imprime_nota_entrada_fennaldo");
const QString kSorvelha = QStringLiteral("ex_imprime_nota_entrada_sorvelha");

// The helpers that read take the connection as a parameter, so a test can look through its own
// session, which sees uncommitted changes, or through a second one, which sees only what was
// committed. Expected values build on the sequence of company 1 starting at 1500.
class NumeracaoDaNota : public korva::test::BizDbTest {
protected:
    korva::test::TempDir dir;

    // A component that prints to a file without asking anything.
    std::unique_ptr<TextPrinter> impressora(const QString& arquivo = QStringLiteral("nota.txt"))
    {
        // Tests that need another answer from the set-up or the preview replace the handlers on
        // the returned component. Each print that checks for a missing file uses a name of its
        // own, so output left by an earlier print cannot be mistaken for its own.
        auto rd = std::make_unique<TextPrinter>();
        rd->outputFile = dir.file(arquivo);
        rd->setupHandler = [](TextPrinter&) { return true; };
        return rd;
    }
    double sequencia(platform::db::Connection& c, int empresa, const char* serie = "1")
    {
        // The series is bound as text and defaults to "1"; a company with several series needs one
        // call for each.
        return c.scalar(QStringLiteral("SELECT sequencia_nota FROM korva_mat.nota_saida_sequencia WHERE codigo_empresa = :1"
                                       " AND serie = :2"), {empresa, QString::fromLatin1(serie)}).toDouble();
    }
    double numero(platform::db::Connection& c, double seq)
    {
        return c.scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                        {seq}).toDouble();
    }
    QStringList documentosDoEstoque(platform::db::Connection& c, double seq)
    {
        QStringList r;
        // Returns one entry per stock row of the invoice's items, in a fixed order. NVL turns a
        // row without a document into "-", so an unnumbered row still counts in the list and
        // cannot be confused with a missing one.
        auto st = c.prepare(QStringLiteral("SELECT NVL(TO_CHAR(E.documento), '-') FROM korva_mat.conta_corrente_estoque E"
                                           " JOIN korva_mat.item_entrada I ON I.sequencial_material = E.sequencial_material"
                                           " WHERE I.sequencial_nota_entrada = :1 ORDER BY E.sequencial_estoque"));
        // Bind positions count from 0, so index 0 fills :1.
        st->bind(0, seq);
        st->execute();
        while (st->next())
            r << st->asString(0);
        return r;
    }
    void defineSequencia(int empresa, double valor)
    {
        // There is no filter on the series, so all the company's series get the same value. No
        // transaction is opened here, and the tests rely on the second connection seeing the new
        // value.
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida_sequencia SET sequencia_nota = :1 WHERE codigo_empresa = :2"),
                       {valor, empresa});
    }
};

} // namespace

TEST_F(NumeracaoDaNota, PrimeiraImpressaoTomaOProximoNumeroEGravaTudoJuntoAReimpressaoNadaGrava)
{
    struct Caso {
        const char* exportacao;
        double ultimo;
        double esperado;
    };
    // ultimo is the last number used and esperado the one the invoice must get. From 999999 the
    // next would be 1000000, whose last six digits are all zeros, so 1000001 is taken; starting at
    // 1000000 gives 1000001 by plain counting, and 2999999 skips to 3000001.
    const Caso casos[] = {
        {"ex_imprime_nota_entrada_fennaldo", 1500, 1501},
        {"ex_imprime_nota_entrada_fennaldo", 999999, 1000001},   // six zeros at the end are never used
        {"ex_imprime_nota_entrada_fennaldo", 1000000, 1000001},
        {"ex_imprime_nota_entrada_sorvelha", 1500, 1501},
        {"ex_ImprimeNotaEntradaSorvelhaNovo", 2999999, 3000001},
    };
    auto outra = bizdb.openAnother();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.exportacao);
        SCOPED_TRACE(caso.ultimo);
        defineSequencia(1, caso.ultimo);
        // Each case needs a new invoice, because one already printed would be treated as a reprint
        // and keep its number. With estoque set, the three items give three stock rows.
        const double seq = criaNota(conn(), {.itens = 3, .estoque = true});
        auto rd = impressora();
        impressao::ImprimeNotaEntrada(QLatin1String(caso.exportacao), *rd, seq);
        EXPECT_EQ(numero(*outra, seq), caso.esperado) << "committed: another station sees it";
        EXPECT_EQ(marcaGravada(*outra, seq), QStringLiteral("I"));
        EXPECT_EQ(sequencia(*outra, 1), caso.esperado);
        // The cast to qlonglong matters: QString::number on a double keeps six significant digits
        // and would turn 1000001 into 1e+06.
        EXPECT_EQ(documentosDoEstoque(*outra, seq), QStringList(3, QString::number(qlonglong(caso.esperado))));
        if (QLatin1String(caso.exportacao) != kFennaldo) {
            // The form has room for six digits, so 1000001 is printed as 000001, while 1501 is
            // compared whole once the blanks around it are trimmed.
            const QString impresso = QString::number(qlonglong(caso.esperado)).right(6);
            EXPECT_EQ(rd->pageLines(1)[2].mid(129, 6).trimmed(), impresso) << "the number printed is the one stored";
        }
        // A reprint prints again and writes nothing.
        defineSequencia(1, 5000);
        auto rd2 = impressora(QStringLiteral("reimpressao.txt"));
        impressao::ImprimeNotaEntrada(QLatin1String(caso.exportacao), *rd2, seq);
        EXPECT_TRUE(rd2->jobAccepted());
        EXPECT_EQ(numero(*outra, seq), caso.esperado);
        // Had the reprint taken a number, the sequence would now be 5001 and the invoice would
        // carry it too.
        EXPECT_EQ(sequencia(*outra, 1), 5000);
        EXPECT_FALSE(db().inTransaction());
    }
}

TEST_F(NumeracaoDaNota, EmpresaDeVariasSeriesSegueAMaiorETodasRecebemONumero)
{
    const double seq = criaNota(conn(), {.itens = 1, .empresa = 3});
    auto rd = impressora();
    impressao::ImprimeNotaEntrada(kFennaldo, *rd, seq);
    // Both series rows end at 2201, one above the larger of the two, so the smaller one jumps
    // ahead. If only one row were written, the series would drift apart.
    EXPECT_EQ(numero(conn(), seq), 2201);
    EXPECT_EQ(sequencia(conn(), 3, "1"), 2201);
    EXPECT_EQ(sequencia(conn(), 3, "2"), 2201);
}

// Every road that does not print leaves the sequence, the invoice and the stock rows as they
// were, and the number free for the next print.
TEST_F(NumeracaoDaNota, SemImpressaoNadaMudaEONumeroFicaLivre)
{
    auto outra = bizdb.openAnother();
    const double seq = criaNota(conn(), {.itens = 2, .estoque = true});
    const double original = numero(conn(), seq);
    // Checks through the second connection that nothing was committed, and through the test's own
    // that no transaction was left open. The expected 1500 stays the same for every failure below,
    // since none of them may use up a number.
    auto nadaMudou = [&](const char* porque) {
        SCOPED_TRACE(porque);
        EXPECT_EQ(sequencia(*outra, 1), 1500);
        EXPECT_EQ(numero(*outra, seq), original);
        EXPECT_EQ(marcaGravada(*outra, seq), QStringLiteral("-"));
        EXPECT_EQ(documentosDoEstoque(*outra, seq), (QStringList{"-", "-"}));
        EXPECT_FALSE(db().inTransaction());
    };

    // The set-up cancelled: nothing printed or numbered.
    auto cancela = impressora();
    int setups = 0;
    // Returning false is the user's cancel; the print reports it as db::Abort, before any output
    // file exists.
    cancela->setupHandler = [&](TextPrinter&) { ++setups; return false; };
    EXPECT_THROW(impressao::ImprimeNotaEntrada(kFennaldo, *cancela, seq), db::Abort);
    EXPECT_EQ(setups, 1);
    EXPECT_FALSE(QFile::exists(cancela->outputFile));
    EXPECT_FALSE(cancela->isOpen());
    nadaMudou("set-up cancelled");

    // The job refused.
    for (const QString& exportacao : {kFennaldo, kSorvelha}) {
        // The folder does not exist, so the output file cannot be created and the printing library
        // raises its own error. A number already worked out for the form must then be dropped.
        auto recusa = impressora(QStringLiteral("nao-existe/nota.txt"));
        EXPECT_THROW(impressao::ImprimeNotaEntrada(exportacao, *recusa, seq), platform::textprint::Error);
        nadaMudou("job refused");
    }

    // The numbering block fails (here: the stock table is gone): the sequence and the invoice
    // are not changed either, and no form goes out with a number that was never stored.
    for (const QString& exportacao : {kFennaldo, kSorvelha}) {
        // Renaming the table makes the last part of the numbering fail, after the sequence and the
        // invoice may have been updated, so the test shows that all the writes are undone
        // together.
        bizdb.renameTable(QStringLiteral("korva_mat.conta_corrente_estoque"), QStringLiteral("cce_fora"));
        auto rd = impressora(QStringLiteral("bloco-falhou.txt"));
        EXPECT_THROW(impressao::ImprimeNotaEntrada(exportacao, *rd, seq), db::Error);
        EXPECT_FALSE(QFile::exists(rd->outputFile)) << "printed with a number not stored";
        EXPECT_FALSE(rd->isOpen());
        // The name must be restored before nadaMudou, which reads this table through
        // documentosDoEstoque, and before the next export runs.
        bizdb.renameTable(QStringLiteral("korva_mat.cce_fora"), QStringLiteral("conta_corrente_estoque"));
        nadaMudou("block failed");
    }

    // A company without a sequence row is refused, nothing printed.
    const double semSequencia = criaNota(conn(), {.itens = 1, .empresa = 4});
    auto rd = impressora(QStringLiteral("sem-sequencia.txt"));
    // A try block rather than EXPECT_THROW, because the message is compared as well; ADD_FAILURE
    // is reached only if the print raised nothing.
    try {
        impressao::ImprimeNotaEntrada(kSorvelha, *rd, semSequencia);
        ADD_FAILURE() << "numbered 0";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A empresa 4 não tem sequência de notas de saída para numerar a nota."));
    }
    EXPECT_FALSE(QFile::exists(rd->outputFile));
    EXPECT_EQ(marcaGravada(*outra, semSequencia), QStringLiteral("-"));

    // The number stayed free.
    auto depois = impressora();
    impressao::ImprimeNotaEntrada(kFennaldo, *depois, seq);
    // After the cancelled set-up, two refused jobs, two failed blocks and the refused company, the
    // number is still 1500 plus one: the failures left no gap.
    EXPECT_EQ(numero(*outra, seq), 1501);
}

TEST_F(NumeracaoDaNota, TransacaoDoChamadorEhUsadaENuncaConfirmada)
{
    auto outra = bizdb.openAnother();
    const double seq = criaNota(conn(), {.itens = 1});
    // With a transaction already open on the connection, the print must work inside it and leave
    // both commit and rollback to the caller.
    db().startTransaction();
    auto rd = impressora();
    impressao::ImprimeNotaEntrada(kFennaldo, *rd, seq);
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction stays open";
    // The test's own connection sees the number before the commit; the two checks after it use the
    // other connection, which must still see the old state.
    EXPECT_EQ(numero(conn(), seq), 1501);
    EXPECT_EQ(marcaGravada(*outra, seq), QStringLiteral("-")) << "nothing committed for the caller";
    EXPECT_EQ(sequencia(*outra, 1), 1500);
    // Only this commit publishes the print, and the number, the mark and the sequence become
    // visible together.
    db().commit();
    EXPECT_EQ(numero(*outra, seq), 1501);
    EXPECT_EQ(sequencia(*outra, 1), 1501);

    // A refused job inside the caller's transaction writes nothing there either.
    const double outraNota = criaNota(conn(), {.itens = 1});
    db().startTransaction();
    auto recusa = impressora(QStringLiteral("nao-existe/nota.txt"));
    EXPECT_THROW(impressao::ImprimeNotaEntrada(kFennaldo, *recusa, outraNota), platform::textprint::Error);
    // A refused job may not roll back the caller's transaction, which could hold other work.
    EXPECT_TRUE(db().inTransaction());
    // Read on the same connection on purpose: a write left pending in the open transaction would
    // show up here and not on the other one.
    EXPECT_EQ(sequencia(conn(), 1), 1501);
    EXPECT_EQ(marcaGravada(conn(), outraNota), QStringLiteral("-"));
    db().rollback();
}

// Two stations on one database: each number follows the one the other committed; while the
// other holds the sequence, the print waits a few seconds and then says so, writing nothing.
TEST_F(NumeracaoDaNota, DuasEstacoesTomamNumerosDiferentesEAEsperaTemFim)
{
    auto outra = bizdb.openAnother();
    const double a = criaNota(conn(), {.itens = 1});
    const double b = criaNota(conn(), {.itens = 1});
    auto rd = impressora();
    impressao::ImprimeNotaEntrada(kSorvelha, *rd, a);
    // The other station numbers one of its own invoices the same way.
    outra->startTransaction();
    // Takes the number after the 1501 just committed for invoice a, which gives 1502, and stores
    // it in the same transaction.
    const double dela = outra->scalar(QStringLiteral("SELECT MAX(sequencia_nota) + 1 FROM korva_mat.nota_saida_sequencia"
                                                     " WHERE codigo_empresa = 1")).toDouble();
    outra->execute(QStringLiteral("UPDATE korva_mat.nota_saida_sequencia SET sequencia_nota = :1 WHERE codigo_empresa = 1"), {dela});
    outra->commit();
    auto rd2 = impressora(QStringLiteral("b.txt"));
    // The print must read the sequence again from the database: a value remembered from the first
    // print would give 1502 a second time instead of 1503.
    impressao::ImprimeNotaEntrada(kSorvelha, *rd2, b);
    EXPECT_EQ(numero(conn(), a), 1501);
    EXPECT_EQ(dela, 1502);
    EXPECT_EQ(numero(conn(), b), 1503);

    const double c = criaNota(conn(), {.itens = 1});
    outra->startTransaction();   // the other station holds the lock
    // FOR UPDATE keeps the company's rows locked until the rollback below, so the print has to
    // wait for them without any value having changed.
    outra->execute(QStringLiteral("SELECT codigo_empresa FROM korva_mat.nota_saida_sequencia WHERE codigo_empresa = 1 FOR UPDATE"));
    auto rd3 = impressora(QStringLiteral("c.txt"));
    QElapsedTimer relogio;
    relogio.start();
    try {
        impressao::ImprimeNotaEntrada(kSorvelha, *rd3, c);
        ADD_FAILURE() << "numbered while the sequence was held elsewhere";
    } catch (const db::Error& e) {
        // The lock timeout must reach the user as this fixed message, not as the database's own
        // error text.
        EXPECT_EQ(e.message(), impressao::MensagemNumeracaoOcupada);
    }
    // A generous ceiling: it shows that the wait ends by itself without tying the test to an exact
    // timeout.
    EXPECT_LT(relogio.elapsed(), 30000);
    // Releases the lock; since the other station wrote nothing, the sequence checked below is
    // still the 1503 of invoice b.
    outra->rollback();
    EXPECT_FALSE(QFile::exists(rd3->outputFile));
    EXPECT_EQ(marcaGravada(conn(), c), QStringLiteral("-"));
    EXPECT_EQ(sequencia(conn(), 1), 1503);
    EXPECT_FALSE(db().inTransaction());
}

// ---------------------------------------------------------------- set-up and preview

TEST_F(NumeracaoDaNota, TreviscoMostraOSetupUmaVezPorImpressao)
{
    const double seq = criaNota(conn(), {.itens = 1});
    auto rd = impressora();
    int setups = 0;
    rd->setupHandler = [&](TextPrinter&) { ++setups; return true; };
    // The test is about a component's first print, so it must start with Tag at 0; the preview
    // tests set it to 1 beforehand.
    ASSERT_EQ(rd->Tag, 0);
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_trevisco"), *rd, seq);
    EXPECT_EQ(setups, 1) << "once on the component's first print, not twice";
    // The same invoice again, now a reprint: the set-up has to appear for it as well.
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_trevisco"), *rd, seq);
    EXPECT_EQ(setups, 2) << "and at every print";
}

TEST_F(NumeracaoDaNota, PreviewDosFormulariosNaoFicaNaImpressoraDoHost)
{
    const double seq = criaNota(conn(), {.itens = 2});
    for (const char* exportacao : {"ex_imprime_nota_entrada_pelvatra", "ex_imprime_nota_entrada_trelvinor",
                                   "ex_imprime_nota_entrada_castrevo"}) {
        SCOPED_TRACE(exportacao);
        // Each form runs with the host's preview switch off and on. The preview must open in both
        // cases, and the switch must come back as the host left it, or the form's choice would
        // carry over to the host's next report.
        for (const bool doHost : {false, true}) {
            auto rd = impressora();
            rd->Tag = 1;
            rd->OpcoesPreview.Preview = doHost;
            int previews = 0;
            // The handler stands in for the user and sends the job from the preview, so the print
            // can complete and the mark be stored.
            rd->previewHandler = [&](TextPrinter& p) { ++previews; p.send(); };
            impressao::ImprimeNotaEntrada(QLatin1String(exportacao), *rd, seq);
            EXPECT_EQ(previews, 1) << "the form is seen in the preview";
            EXPECT_EQ(rd->OpcoesPreview.Preview, doHost) << "the host's switch is restored";
            EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("I"));
        }
    }
}

TEST_F(NumeracaoDaNota, EmpresaTresSaiNoFormularioDelaPelosDoisLeiautes)
{
    const double seq = criaNota(conn(), {.itens = 2, .titulos = 1, .empresa = 3});
    // Two different exports, one expected result: for company 3 both must lead to the same form,
    // so the checks below do not depend on which was called.
    for (const char* exportacao : {"ex_imprime_nota_entrada_branquedo", "ex_ImprimeNotaEntradaOlsperi"}) {
        SCOPED_TRACE(exportacao);
        auto rd = impressora();
        rd->Tag = 1;
        impressao::ImprimeNotaEntrada(QLatin1String(exportacao), *rd, seq);   // returns normally
        // Must be ASSERT, since the page's lines are indexed right after it.
        ASSERT_EQ(rd->pageCount(), 1);
        const QStringList linhas = rd->pageLines(1);
        // Pages count from 1, but lines and columns from 0: index 6 is the seventh line and the
        // box starts at the 116th column.
        EXPECT_EQ(linhas[6].mid(115, 2), QStringLiteral("XX")) << "company 3's entry box";
        EXPECT_TRUE(linhas[21].mid(57).startsWith(QStringLiteral("TREZENTOS"))) << linhas[21].toStdString();
        EXPECT_EQ(rd->reportLines(), 86);
    }
}

// ---------------------------------------------------------------- Pelvatra areas

TEST(PelvatraAreas, TodoParDeProdutosEServicosTerminaComCadaItemUmaVez)
{
    // The embedded layout and a hand-made context are enough here, so this test needs neither the
    // database nor the fixture.
    const impressao::Leiaute* l = impressao::leiauteEmbutido(QStringLiteral("pelvatra"));
    ASSERT_NE(l, nullptr);
    // The column tells the two kinds apart: products are indented by ten blanks and services by
    // four. The blank after the digits makes the whole item number be captured, so P1 and P12 are
    // not confused.
    const QRegularExpression produto(QStringLiteral("^ {10}P(\\d+) "));
    const QRegularExpression servico(QStringLiteral("^ {4}S(\\d+) "));
    // Starts at 0 on both sides, so an invoice with only products, only services or no items at
    // all is covered too; 31 by 31 makes 961 combinations.
    for (int np = 0; np <= 30; ++np)
        for (int ns = 0; ns <= 30; ++ns) {
            SCOPED_TRACE(testing::Message() << np << " products, " << ns << " services");
            impressao::ContextoImpressao ctx;
            // The total is not the sum of the items. It is a marker that no item line can produce,
            // so finding 98.765,43 means the totals were printed.
            ctx.cabecalho.insert(QStringLiteral("TOTAL_PRODUTOS"), 98765.43);
            ctx.cabecalho.insert(QStringLiteral("NOTA_ENTRADA"), 1234);
            // Products carry their text in DESCRICAO and services in NOME. The index inside the
            // text is what later identifies the item on the page.
            for (int i = 0; i < np; ++i)
                ctx.itens.push_back({{QStringLiteral("TIPO_MATERIAL"), QStringLiteral("P")},
                                     {QStringLiteral("DESCRICAO"), QStringLiteral("P%1").arg(i)},
                                     {QStringLiteral("VALOR_TOTAL"), 10.0}});
            for (int i = 0; i < ns; ++i)
                ctx.itens.push_back({{QStringLiteral("TIPO_MATERIAL"), QStringLiteral("S")},
                                     {QStringLiteral("NOME"), QStringLiteral("S%1").arg(i)},
                                     {QStringLiteral("VALOR_TOTAL"), 5.0}});
            TextPrinter rd;
            // The page is opened before MontaPaginas fills it, and the pages are read back while
            // the job is still open, so no file is needed.
            impressao::AbrePagina(*l, rd);
            impressao::MontaPaginas(*l, ctx, rd);
            // One counter per item over all pages: 0 at the end means the item was lost at a page
            // break, 2 that it was repeated on the next page.
            std::vector<int> vistosP(size_t(np), 0), vistosS(size_t(ns), 0);
            for (int p = 1; p <= rd.pageCount(); ++p) {
                const QStringList linhas = rd.pageLines(p);
                int linhasProduto = 0, linhasServico = 0;
                // n is the line number on the form, counted from 1, hence n - 1 below. A page may
                // stop before the area ends, so its size bounds the loop.
                for (int n = 26; n <= 41 && n <= linhas.size(); ++n) {
                    const QString& t = linhas[n - 1];
                    if (const auto m = produto.match(t); m.hasMatch()) {
                        ++vistosP[size_t(m.captured(1).toInt())];
                        ++linhasProduto;
                    } else if (t.startsWith(QStringLiteral(" DE TRANSPORTE"))) {
                        // The carried-forward line takes up a row of the product area, so a page
                        // that has one can hold at most nine products.
                        ++linhasProduto;
                    }
                }
                for (int n = 42; n <= 57 && n <= linhas.size(); ++n)
                    if (const auto m = servico.match(linhas[n - 1]); m.hasMatch()) {
                        ++vistosS[size_t(m.captured(1).toInt())];
                        ++linhasServico;
                    }
                // Both windows searched are 16 lines high, but a page may use only 10 rows for
                // products and 13 for services; more would run over the form's other fields.
                EXPECT_LE(linhasProduto, 10) << "page " << p;
                EXPECT_LE(linhasServico, 13) << "page " << p;
                const bool ultima = p == rd.pageCount();
                EXPECT_EQ(linhas.size() >= 58 && linhas[57].contains(QStringLiteral("98.765,43")), ultima)
                    << "the totals stand on the last page alone (page " << p << ")";
                EXPECT_EQ(linhas.size() >= 84 && linhas[83].mid(86, 6) == QStringLiteral("001234"), ultima) << "page " << p;
            }
            // With no products the vector is empty and all_of is true, which is the right answer
            // for that case.
            EXPECT_TRUE(std::all_of(vistosP.begin(), vistosP.end(), [](int v) { return v == 1; })) << "each product once";
            EXPECT_TRUE(std::all_of(vistosS.begin(), vistosS.end(), [](int v) { return v == 1; })) << "each service once";
            // Discards the job, which was only built to be inspected, before the next pair starts
            // with a new component.
            rd.Abortar();
        }
}

// Sorvelha's sender block from the cooperative property the print options confirmed; the
// property is stored with the number.
TEST_F(NumeracaoDaNota, SorvelhaImprimeAPropriedadeRuralConfirmadaEAGuardaComONumero)
{
    const double seq = criaNota(conn(), {.itens = 1});
    // Changes the sender before the print, so that the invoice belongs to the client whose rural
    // property is confirmed below.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_cliente = 291 WHERE sequencial_nota_entrada = :1"), {seq});
    // The confirmed property is held outside the component and the invoice, so it would carry over
    // into later prints. The destructor sets it back to 0 even when the print throws.
    struct Volta {
        ~Volta() { impressao::DefinePropriedadeRuralImpressao(0); }
    } volta;
    // Must come before the print, which takes the property from here and not from the invoice.
    impressao::DefinePropriedadeRuralImpressao(1);
    auto rd = impressora();
    impressao::ImprimeNotaEntrada(kSorvelha, *rd, seq);
    const QStringList linhas = rd->pageLines(1);
    EXPECT_TRUE(linhas[12].mid(23).startsWith(QStringLiteral("FAZENDA SANTA LUZIA"))) << linhas[12].toStdString();
    EXPECT_EQ(linhas[10].mid(100, 11), QStringLiteral("52998224725")) << "a property without CNPJ: the sender's";
    EXPECT_EQ(linhas[14].mid(101, 10), QStringLiteral("2834500017")) << "its producer registration";
    // Read back from the invoice row: the property must be stored there and not just printed, so
    // that it stays with the invoice once the confirmed value is reset.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT id_propriedade_rural FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                            {seq}).toInt(), 1);
}
