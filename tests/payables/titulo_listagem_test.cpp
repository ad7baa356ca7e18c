// The payable-title list's listing, its PagFor pictures and its audit row writer, on the
// demo database.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "platform/db/Connection.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QIcon>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::ModalResult;
namespace tui = korva::test::ui;

namespace {

// Each test gets its own form, and q() is that form's title query, so what a test reads there is
// the same data the grid shows and the listing prints.
class ListagemTitulos : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
        lista->AbreEmpresas();
    }
    void TearDown() override { lista.reset(); }

    db::Query& q() { return lista->Q_TituloPagar(); }
    // The listing's texts as the preview shows them.
    QStringList imprime()
    {
        // The handler must be in place before B_PrintClick, because the click is what opens the
        // preview. It runs the report while the preview is up and copies the page texts out by
        // reference.
        QStringList textos;
        // Starts false, so the check after the click also fails when the preview never opens and
        // the handler never runs.
        bool controlesDesligados = false;
        tui::modal().when("F_Preview", [&](ui::Form&) {
            controlesDesligados = q().controlsDisabled();
            for (const auto& p : lista->Listagem().run().pages) textos << p.texts();
            return ModalResult::Ok;
        });
        lista->B_PrintClick();
        EXPECT_TRUE(controlesDesligados);
        // Printing has to switch the controls back on once the preview closes, or the grid would
        // stay detached from the query.
        EXPECT_FALSE(q().controlsDisabled());
        return textos;
    }
    // Amounts are compared as printed text, so this mask has to match the one the listing uses.
    static QString valor(double v) { return platform::text::FormatFloat(QStringLiteral("##,##0.00"), v); }

    std::unique_ptr<TF_Titulo_Pagar> lista;
};

TEST_F(ListagemTitulos, ListagemTrazAsLinhasOsTotaisAsCaixasEAEmpresa)
{
    struct Caso { bool abertos, liquidados, vencidos; double empresa; };
    // Each box is seen both on and off across the cases. Company 0 stands for all companies, and 1
    // selects a single one.
    const Caso casos[] = {{true, false, true, 0}, {false, true, false, 1}, {true, true, true, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.abertos << c.liquidados << c.vencidos << " empresa " << c.empresa);
        lista->SelecionaEmpresa(c.empresa);
        lista->component<ui::CheckBox>("CheckBox1")->setChecked(c.abertos);
        lista->component<ui::CheckBox>("CheckBox2")->setChecked(c.liquidados);
        lista->component<ui::CheckBox>("CheckBox3")->setChecked(c.vencidos);
        // Held off in every case; the expected number of "X" texts further down has no term for
        // this box.
        lista->component<ui::CheckBox>("CheckBox4")->setChecked(false);
        lista->B_PesquisaClick();
        // An empty result would let the per-title checks pass without checking anything.
        ASSERT_GT(q().recordCount(), 0);
        double original = 0, pago = 0;
        QStringList numeros;
        // The totals are added up independently from the query's rows. The loop leaves the cursor
        // at the end, and the listing must still print every title from there.
        for (q().first(); !q().eof(); q().next()) {
            original += q().fieldByName(QStringLiteral("VALOR")).asFloat();
            pago += q().fieldByName(QStringLiteral("VALOR_PAGO")).asFloat();
            numeros << q().fieldByName(QStringLiteral("NUMERO_TITULO")).asString();
        }
        const QStringList textos = imprime();
        EXPECT_TRUE(textos.contains(QStringLiteral("Listagem de Títulos a Pagar")));
        for (const QString& n : numeros) EXPECT_TRUE(textos.contains(n)) << n.toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Total")));
        EXPECT_TRUE(textos.contains(valor(original))) << valor(original).toStdString();
        EXPECT_TRUE(textos.contains(valor(pago))) << valor(pago).toStdString();
        EXPECT_TRUE(textos.contains(QStringLiteral("Usuário: KORVA")));
        // One "X" per checked box.
        EXPECT_EQ(textos.count(QStringLiteral("X")), int(c.abertos) + int(c.liquidados) + int(c.vencidos));
        // The name is read for company 1 only, so a case with another company needs this query
        // changed too.
        const QString razao = c.empresa == 0 ? QStringLiteral("<Todas>")
                                             : conn().scalar("SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = 1").toString();
        EXPECT_TRUE(textos.contains(razao)) << razao.toStdString();
    }
}

TEST_F(ListagemTitulos, ListagemSemTitulosImprimeZeros)
{
    // No title has this key, which gives an open but empty query.
    lista->AbrePorChave(-5);
    ASSERT_EQ(q().recordCount(), 0);
    const QStringList textos = imprime();
    EXPECT_TRUE(textos.contains(QStringLiteral("Listagem de Títulos a Pagar")));
    // There are no rows to print amounts, so these four zeros come from outside the title lines.
    // Adding or removing a total changes the number.
    EXPECT_EQ(textos.count(valor(0)), 4);
}

TEST_F(ListagemTitulos, ColunaPagForMostraAFiguraDoRetornoPendente)
{
    // The first open title gets an electronic payment awaiting its return; a settled title's
    // item never counts.
    const double aberto = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE data_baixa IS NULL").toDouble();
    const double pago = conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE data_baixa IS NOT NULL").toDouble();
    // One number serves as the key of both the payment mode and its electronic item, and it moves
    // on for the second title so the keys don't collide.
    int id = 9000;
    for (double chave : {aberto, pago}) {
        conn().execute("INSERT INTO korva_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor)"
                       " VALUES (:1, :2, 10)", {id, chave});
        conn().execute("INSERT INTO korva_fin.item_pagamento_eletronico (id_item_pagamento_eletronico, id_titulo_pagar_modalidade)"
                       " VALUES (:1, :2)", {id, id});
        ++id;
    }
    // The boxes are all checked so that the open and the settled title both reach the grid;
    // without the settled one its plain picture would go untested.
    lista->component<ui::CheckBox>("CheckBox1")->setChecked(true);
    lista->component<ui::CheckBox>("CheckBox2")->setChecked(true);
    lista->component<ui::CheckBox>("CheckBox3")->setChecked(true);
    lista->B_PesquisaClick();
    ui::Grid* g = lista->component<ui::Grid>("DBGrid1");
    ui::GridColumn* pagfor = g->column(QStringLiteral("RETORNO"));
    // Stays -1 if the model doesn't hold the column, and the assertion below then stops the test
    // before a bad index is used.
    int coluna = -1;
    for (int i = 0; i < g->model()->columnCount(); ++i)
        if (g->model()->columnAt(i) == pagfor) coluna = i;
    ASSERT_GE(coluna, 0);
    int pendentes = 0;
    for (int linha = 0; linha < g->shownRowCount(); ++linha) {
        // The model index takes the shown row while valueAt takes the dataset row, so the position
        // has to be translated first.
        const int r = g->datasetRow(linha);
        const QModelIndex idx = g->model()->index(linha, coluna);
        const bool pendente = q().valueAt(r, q().fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).index()).toDouble() == aberto;
        const QIcon icone = g->model()->data(idx, Qt::DecorationRole).value<QIcon>();
        // QIcon has no equality operator. Copies of one icon share a cache key, so IconePagFor
        // must hand out the same icon on every call for this to hold.
        EXPECT_EQ(icone.cacheKey(), (pendente ? lista->IconePagFor(true) : lista->IconePagFor(false)).cacheKey());
        EXPECT_FALSE(g->model()->data(idx, Qt::DisplayRole).isValid());   // the picture, not "0"/"1"
        pendentes += pendente;
    }
    // Proves the pending title was really among the rows; the loop alone would also pass if it
    // were absent.
    EXPECT_EQ(pendentes, 1);
    // If both states shared one picture, the comparisons in the loop would tell nothing apart.
    EXPECT_NE(lista->IconePagFor(false).cacheKey(), lista->IconePagFor(true).cacheKey());
}

TEST_F(ListagemTitulos, RegistroDeAuditoriaSoComAConfiguracaoZero)
{
    struct Caso { const char* configuracao; bool grava; };
    // Only 0 turns the writing on; both 1 and a null setting leave the table empty.
    const Caso casos[] = {{"0", true}, {"1", false}, {"NULL", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.configuracao);
        conn().execute("DELETE FROM korva.log_korva");
        // The value is joined into the statement because NULL has to arrive as the SQL keyword,
        // not as a text.
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET ativa_log_auditoria = ") + QString::fromLatin1(c.configuracao));
        // A named variable is needed since the call empties it, whether or not a row is written.
        // The quotes inside check that such text reaches the table unchanged.
        QString log = QStringLiteral("Título 12 alterado: valor 'x'");
        lista->Registra_Log_Korva(log, QStringLiteral("ALTERA"), QStringLiteral("F_Titulo_Pagar"));
        EXPECT_TRUE(log.isEmpty());
        ASSERT_EQ(conn().scalar("SELECT COUNT(*) FROM korva.log_korva").toInt(), c.grava ? 1 : 0);
        if (!c.grava) continue;
        EXPECT_EQ(conn().scalar("SELECT usuario || '|' || form || '|' || action || '|' || observacao FROM korva.log_korva").toString(),
                  QStringLiteral("KORVA|F_Titulo_Pagar|ALTERA|Título 12 alterado: valor 'x'"));
        // TRUNC drops the time of day, leaving a date that can be compared with today's.
        EXPECT_EQ(conn().scalar("SELECT TRUNC(data) FROM korva.log_korva").toDate(), QDate::currentDate());
    }
    // A database error is swallowed and the text still emptied.
    conn().execute("UPDATE korva.config_korva SET ativa_log_auditoria = 0");
    // The last case left the setting null, which skips the write. It must be 0 again for the call
    // to reach the dropped table and hit the error.
    conn().execute("DROP TABLE korva.log_korva");
    QString log = QStringLiteral("perdido");
    EXPECT_NO_THROW(lista->Registra_Log_Korva(log, QStringLiteral("EXCLUI"), QStringLiteral("F_Titulo_Pagar")));
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
