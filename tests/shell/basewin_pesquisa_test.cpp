// Global search dialogs on a real table: the wrapped statement, each operator and case
// mode with the value bound, the word search, the one-row acceptance of variant 5, null
// on cancel, the title-click sorts.
#include "tests/shell/basewin_fixture.h"

#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/C_PesquisaGlobal5.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// The IDs of the query's rows in the order they come; the first row current again after.
QList<int> idsNaOrdem(platform::db::Query& q)
{
    QList<int> ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.fieldByName(QStringLiteral("ID")).asInteger();
    q.first();
    return ids;
}

// The column side is in upper case, so the dialog has to put the text into :WordSearch in upper
// case too. Result column 2 is NOME.
const QString SqlPalavra =
    QStringLiteral("SELECT ID, NOME FROM korva.teste_registro WHERE UPPER(NOME) LIKE :WordSearch ORDER BY ID");

struct CasoPalavra {
    int modo;            // 1 Conteúdo, 2 Iniciado por, 3 Finalizado por
    const char* texto;
    int linhas;
};

class PesquisaPalavra : public BaseJanelas, public ::testing::WithParamInterface<CasoPalavra> {};

TEST_P(PesquisaPalavra, ModoMontaOPadraoEmMaiusculasNoParametro)
{
    const CasoPalavra& c = GetParam();
    TF_PesquisaGlobal w;
    w.Query().sql().setText(SqlPalavra);
    w.setResultField(2);
    w.setWordSearch(true);
    // Stays -1 if the handler never runs, which no expected count equals.
    int linhasAchadas = -1;
    tui::modal().when("F_PesquisaGlobal", [&](Form&) {
        EXPECT_EQ(w.Query().recordCount(), 4);   // the empty text matches every name
        const char* modo = c.modo == 1 ? "RadioButton1" : c.modo == 2 ? "RadioButton2" : "RadioButton3";
        w.findChild<platform::ui::RadioButton*>(QLatin1String(modo))->setChecked(true);
        w.findChild<QLineEdit*>(QStringLiteral("Word_Search"))->setText(QString::fromUtf8(c.texto));
        w.B_PesquisaClick();
        // Read inside the handler because the query is closed once Open returns, as the last check
        // of the test confirms.
        linhasAchadas = w.Query().recordCount();
        return ModalResult::Cancel;
    });
    EXPECT_FALSE(w.Open().isValid());
    EXPECT_EQ(linhasAchadas, c.linhas);
    EXPECT_FALSE(w.Query().active());
}

// " alfa " is trimmed and becomes %ALFA%, which finds rows 1 and 4; ALFA% finds only row 1 and
// %ALFA only row 4. Quotes and comment signs in the text are part of the bound value, so the last
// case searches for a name like that and finds none.
INSTANTIATE_TEST_SUITE_P(Modos, PesquisaPalavra,
                         ::testing::Values(CasoPalavra{1, " alfa ", 2}, CasoPalavra{2, "alfa", 1},
                                           CasoPalavra{3, "alfa", 1}, CasoPalavra{1, "O'HARA", 1},
                                           CasoPalavra{1, "%' OR 1=1 --", 0}));

TEST_F(BaseJanelas, PesquisaGlobalOkDevolveAColunaEGuardaALinhaCancelarNaoMexe)
{
    TF_PesquisaGlobal w;
    w.Query().sql().setText(SqlPalavra);
    w.setResultField(2);
    w.setWordSearch(true);
    tui::modal().when("F_PesquisaGlobal", [&](Form&) {
        w.findChild<QLineEdit*>(QStringLiteral("Word_Search"))->setText("beta");
        w.B_PesquisaClick();
        // Accepting stores the current row, which is what GetResults reads later; the search for
        // beta leaves row 2 as the only choice.
        w.B_OKClick();
        return ModalResult::Ok;
    });
    EXPECT_EQ(w.Open().toString(), "BETA O'HARA");
    // Result columns are counted from 1, so 1 is ID and 2 is NOME.
    EXPECT_EQ(w.GetResults(1).toInt(), 2);
    tui::modal().when("F_PesquisaGlobal", ModalResult::Cancel);
    EXPECT_FALSE(w.Open().isValid());
    // The cancelled run returns nothing, yet the row kept from the earlier acceptance is still
    // there.
    EXPECT_EQ(w.GetResults(2).toString(), "BETA O'HARA");
}

TEST_F(BaseJanelas, PesquisaGlobalTituloAlternaAOrdemEMantemACondicao)
{
    TF_PesquisaGlobal w;
    w.Query().sql().setText(SqlPalavra);
    w.setWordSearch(true);
    tui::modal().when("F_PesquisaGlobal", [&](Form&) {
        platform::ui::GridColumn& nome = *w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1"))->column(QStringLiteral("NOME"));
        w.OrdenaConsultaGrid(nome);
        // This dialog rewrites the statement itself instead of wrapping it: the condition is kept,
        // and the ORDER BY ID at the end gives way to the clicked column.
        EXPECT_EQ(w.Query().sql().text(), QStringLiteral("SELECT ID, NOME FROM korva.teste_registro  where "
                                                        "UPPER(NOME) LIKE :WordSearch order by \"NOME\" ASC /* ORDER ASC */"));
        EXPECT_EQ(w.Query().fieldByName("NOME").asString(), "ALFA LTDA");
        // The column is looked up again, so the test doesn't depend on the earlier column object
        // surviving the reopen.
        w.OrdenaConsultaGrid(*w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1"))->column(QStringLiteral("NOME")));
        EXPECT_TRUE(w.Query().sql().text().endsWith(QStringLiteral("order by \"NOME\" DESC /* ORDER DESC */")));
        EXPECT_EQ(w.Query().fieldByName("NOME").asString(), "gama minúscula");
        return ModalResult::Cancel;
    });
    w.Open();
}

TEST_F(BaseJanelas, PesquisaGlobalTituloQueQuebraOComandoVoltaAoAnterior)
{
    TF_PesquisaGlobal w;
    // The alias contains the letters WHERE ahead of the real clause, and the statement rewritten
    // for the sort fails because of it.
    w.Query().sql().setText(QStringLiteral("SELECT ID, NOME, VALOR AS NOWHERE_VALOR FROM korva.teste_registro WHERE ID > 1"));
    tui::modal().when("F_PesquisaGlobal", [&](Form&) {
        const QString antes = w.Query().sql().text();
        tui::dialogs().expect(MsgKind::Error, "Erro no filtro!");
        EXPECT_THROW(w.OrdenaConsultaGrid(*w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1"))->column(QStringLiteral("NOME"))), platform::db::Abort);
        // After the message and the Abort, the earlier text is back and the query is open on it,
        // with rows 2, 3 and 4.
        EXPECT_EQ(w.Query().sql().text(), antes);
        EXPECT_EQ(w.Query().recordCount(), 3);
        return ModalResult::Cancel;
    });
    w.Open();
}

// ---- by column

const QString SqlColunas = QStringLiteral("SELECT ID, NOME, VALOR FROM korva.teste_registro");

struct CasoColuna {
    const char* campo;
    const char* operador;
    const char* valor;
    int modo;            // 0 Maiúsculas, 1 Minúsculas, 2 Idêntico
    int linhas;
};

class PesquisaColuna : public BaseJanelas, public ::testing::WithParamInterface<CasoColuna> {};

TEST_P(PesquisaColuna, OperadorECaixaComOValorLigado)
{
    const CasoColuna& c = GetParam();
    TF_PesquisaGlobal2 w;
    int achadas = -1;
    QString condicao;
    tui::modal().when("F_PesquisaGlobal2", [&](Form&) {
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.campo));
        w.ComboBox2->setCurrentText(QString::fromUtf8(c.operador));
        (c.modo == 0 ? w.RadioMaiuscula : c.modo == 1 ? w.RadioMinuscula : w.RadioIdentico)->setChecked(true);
        w.Word_Search->setText(QString::fromUtf8(c.valor));
        w.B_PesquisaClick();
        achadas = w.Query().recordCount();
        // The wrapped statement has the base on one line, so its WHERE marker is at index 3 and
        // the condition follows at index 4. A base of several lines would move it.
        condicao = w.Query().sql()[4];
        return ModalResult::Cancel;
    });
    // The numbers are the result column, the starting field and the starting operator, each
    // counted from 1. The handler overrides the last two for each case.
    EXPECT_FALSE(w.Open(SqlColunas, 1, 2, 1, pgStyle::pgWordSearch).isValid());
    EXPECT_EQ(achadas, c.linhas);
    EXPECT_TRUE(condicao.startsWith(QStringLiteral("WHERE ")));
    // The text ends in the placeholder, so the typed value is not part of the statement in any
    // case mode.
    EXPECT_TRUE(condicao.endsWith(QStringLiteral(":VALOR_PESQUISA")));
}

// Mode 0 compares in upper case and mode 1 in lower case, accents included, so MINÚS finds row 3;
// mode 2 leaves the case alone and alfa finds nothing. In upper case, only ALFA LTDA comes before
// B, while DELTA ALFA and GAMA MINÚSCULA are at or after DELTA ALFA.
INSTANTIATE_TEST_SUITE_P(
    Operadores, PesquisaColuna,
    ::testing::Values(CasoColuna{"NOME", "Contendo", "alfa", 0, 2}, CasoColuna{"NOME", "Iniciado", "alfa", 0, 1},
                      CasoColuna{"NOME", "Finalizado", "alfa", 0, 1}, CasoColuna{"NOME", "Contendo", "MINÚS", 1, 1},
                      CasoColuna{"NOME", "Contendo", "alfa", 2, 0}, CasoColuna{"NOME", "=", "ALFA LTDA", 2, 1},
                      CasoColuna{"VALOR", ">", "15", 2, 2}, CasoColuna{"VALOR", "<=", "20", 2, 2},
                      CasoColuna{"NOME", "<>", "ALFA LTDA", 0, 3}, CasoColuna{"NOME", "<", "B", 0, 1},
                      CasoColuna{"NOME", ">=", "DELTA ALFA", 0, 2},
                      CasoColuna{"NOME", "Contendo", "", 0, 4}, CasoColuna{"VALOR", "Contendo", "", 0, 3},
                      CasoColuna{"NOME", "=", "", 0, 0},
                      CasoColuna{"NOME", "=", "x' OR '1'='1", 2, 0}));

TEST_F(BaseJanelas, PesquisaGlobal2EmbrulhaOComandoEDevolveAColunaPedida)
{
    TF_PesquisaGlobal2 w;
    tui::modal().when("F_PesquisaGlobal2", [&](Form&) {
        // Before any search or sort, the two markers stand alone on their lines and show where
        // each clause will be inserted.
        EXPECT_EQ(w.Query().sql().lines(),
                  (QStringList{"SELECT * FROM (", SqlColunas, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
        EXPECT_EQ(w.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(w.ComboBox2->currentText(), "Finalizado");   // 3 in this dialog's list
        // OK returns the value from the current row, so the cursor is first moved to a row other
        // than the first.
        w.Query().locate("ID", 3);
        w.B_OKClick();
        return ModalResult::Ok;
    });
    EXPECT_EQ(w.Open(SqlColunas, 2, 2, 3, pgStyle::pgWordSearch).toString(), "gama minúscula");
}

// A statement with parameters of its own: the values stay bound through the first open, the
// bar's searches and the sorts by a title, and never enter the text (a quote in a value is a
// value); a parameter left without value, a value for a parameter the statement lacks or the
// bar's own name fail instead of searching on something else.
TEST_F(BaseJanelas, PesquisaGlobal2LigaOsParametrosDoComando)
{
    const QString sql = QStringLiteral("SELECT ID, NOME, VALOR FROM korva.teste_registro WHERE (VALOR >= :MINIMO OR NOME = :NOME)");
    TF_PesquisaGlobal2 w;
    // Collects three counts: after the opening, after the bar's search and after the title sort. A
    // lost parameter value would change one of them.
    std::vector<int> linhas;
    QStringList texto;
    tui::modal().when("F_PesquisaGlobal2", [&](Form&) {
        linhas.push_back(w.Query().recordCount());
        w.ComboBox1->setCurrentText(QStringLiteral("NOME"));
        w.ComboBox2->setCurrentText(QStringLiteral("Contendo"));
        w.RadioIdentico->setChecked(true);
        w.Word_Search->setText(QStringLiteral("A"));
        w.B_PesquisaClick();
        linhas.push_back(w.Query().recordCount());
        w.CliqueTitulo(*w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1"))->column(QStringLiteral("VALOR")));
        linhas.push_back(w.Query().recordCount());
        texto = w.Query().sql().lines();
        w.Query().first();
        w.B_OKClick();
        return ModalResult::Ok;
    });
    // The parameter name matches :NOME in any letter case. Its value equals no stored name, so the
    // two rows of the first opening come from MINIMO alone.
    const QVariant escolhido = w.Open(sql, {{QStringLiteral("MINIMO"), 20}, {QStringLiteral("nome"), QStringLiteral("BETA O'HARA' OR 1=1 --")}},
                                      2, 2, 1, pgStyle::pgWordSearch);
    // VALOR >= 20: rows 2 and 3; with a capital "A" in the name: row 2 alone, also sorted.
    EXPECT_EQ(linhas, (std::vector<int>{2, 1, 1}));
    EXPECT_EQ(escolhido.toString(), QStringLiteral("BETA O'HARA"));
    // The statement is searched for a piece of the bound value, since neither the base text nor
    // the bar's condition contains it.
    EXPECT_FALSE(texto.join(u' ').contains(QStringLiteral("HARA"))) << texto.join(u' ').toStdString();

    // The dialog runs again on the same statement: the earlier values are not reused.
    int vezes = 0;
    // This handler must not run for the three failing calls: the parameters are checked before the
    // dialog is shown. It is then used by the valid call at the end.
    tui::modal().when("F_PesquisaGlobal2", [&](Form&) {
        ++vezes;
        return ModalResult::Cancel;
    });
    // :NOME has no value here, and the one from the earlier run must not fill the gap.
    EXPECT_ANY_THROW(w.Open(sql, {{QStringLiteral("MINIMO"), 20}}, 1, 1, 1, pgStyle::pgWordSearch));
    // This statement has no parameters, so a value for MINIMO is an error and is not ignored.
    EXPECT_ANY_THROW(w.Open(SqlColunas, {{QStringLiteral("MINIMO"), 20}}, 1, 1, 1, pgStyle::pgWordSearch));
    // VALOR_PESQUISA belongs to the search bar, and the name is reserved in lower case too.
    EXPECT_ANY_THROW(w.Open(sql, {{QStringLiteral("MINIMO"), 20}, {QStringLiteral("NOME"), QString()},
                                  {QStringLiteral("valor_pesquisa"), QStringLiteral("x")}},
                            1, 1, 1, pgStyle::pgWordSearch));
    EXPECT_EQ(vezes, 0);
    EXPECT_FALSE(w.Open(sql, {{QStringLiteral("MINIMO"), 25}, {QStringLiteral("NOME"), QStringLiteral("ALFA LTDA")}}, 1, 1, 1,
                        pgStyle::pgWordSearch)
                     .isValid());
    EXPECT_EQ(vezes, 1);
}

TEST_F(BaseJanelas, PesquisaGlobal2SemBarraNaoPesquisa)
{
    TF_PesquisaGlobal2 w;
    tui::modal().when("F_PesquisaGlobal2", [&](Form&) {
        EXPECT_FALSE(platform::ui::visibleFlag(w.Panel1));
        // With pgSingle the bar is hidden, and the menu item has to be disabled as well, or a
        // search could still be started from the menu.
        EXPECT_FALSE(w.findChild<platform::ui::MenuItem*>(QStringLiteral("Pesquisar1"))->isEnabled());
        w.Word_Search->setText("ALFA");
        w.findChild<platform::ui::MenuItem*>(QStringLiteral("Pesquisar1"))->trigger();
        // All four rows remain, including BETA O'HARA, which a search for ALFA would have dropped.
        EXPECT_EQ(w.Query().recordCount(), 4);
        return ModalResult::Cancel;
    });
    w.Open(SqlColunas, 1, 1, 1, pgStyle::pgSingle);
}

TEST_F(BaseJanelas, PesquisaGlobal5AceitaSozinhaQuandoAchaUmaLinha)
{
    TF_PesquisaGlobal5 w;
    tui::modal().when("F_PesquisaGlobal5", [&](Form&) {
        EXPECT_EQ(w.ComboBox2->currentText(), "Contendo");   // 3 in this dialog's list
        w.Word_Search->setText("beta");
        w.B_LocalizaClick();
        // Cancel is returned on purpose: the result of 2 below can only come from the search
        // having accepted its single row.
        return ModalResult::Cancel;   // the search itself accepted the row
    });
    EXPECT_EQ(w.Open(SqlColunas, 1, 2, 3, pgStyle::pgWordSearch).toInt(), 2);

    tui::modal().when("F_PesquisaGlobal5", [&](Form&) {
        w.Word_Search->setText("alfa");
        w.B_LocalizaClick();
        // Two rows match, so nothing is accepted and the first one is current for the user to
        // choose from.
        EXPECT_EQ(w.Query().recNo(), 1);
        w.Word_Search->setText("nada disso");
        w.B_LocalizaClick();
        // An empty result doesn't accept or close anything either; Open then returns an invalid
        // value because of the Cancel.
        EXPECT_TRUE(w.Query().isEmpty());
        return ModalResult::Cancel;
    });
    EXPECT_FALSE(w.Open(SqlColunas, 1, 2, 3, pgStyle::pgWordSearch).isValid());
}

TEST_F(BaseJanelas, PesquisaGlobal5EscondeRowidEOrdenaPelaColunaInicial)
{
    TF_PesquisaGlobal5 w;
    tui::modal().when("F_PesquisaGlobal5", [&](Form&) {
        EXPECT_EQ(idsNaOrdem(w.Query()), (QList<int>{1, 2, 4, 3}));   // by NOME
        // Starting field 2 is counted over the columns of the statement, with ROWID as the first,
        // although ROWID isn't offered in the list.
        EXPECT_EQ(w.ComboBox1->currentText(), "ID");
        EXPECT_EQ(w.ComboBox1->findText("ROWID", Qt::MatchFixedString), -1);
        EXPECT_FALSE(w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1"))->column(0)->visible);
        EXPECT_EQ(w.Query().fieldByName("NOME").asString(), "ALFA LTDA");
        // A title click after a search keeps the search; a search after it keeps the sort.
        w.ComboBox1->setCurrentText("NOME");
        w.ComboBox2->setCurrentText("Contendo");
        w.Word_Search->setText("a");
        w.B_LocalizaClick();
        w.CliqueTitulo(*w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1"))->column(QStringLiteral("ID")));
        // All four names contain an a, so the search drops no row and the order shows the new
        // sort: 1, 2, 3, 4 by ID instead of 1, 2, 4, 3 by NOME.
        EXPECT_EQ(idsNaOrdem(w.Query()), (QList<int>{1, 2, 3, 4}));
        w.Word_Search->setText("alfa");
        w.B_LocalizaClick();
        // Rows 1 and 4 come in this order under either sort: the statement shows which one.
        EXPECT_EQ(w.Query().recordCount(), 2);
        EXPECT_EQ(w.Query().sql().lines().last(), "ORDER BY \"ID\"");
        return ModalResult::Cancel;
    });
    // The last argument is the column of the initial sort; the blanks around it are trimmed, as
    // the first order check in the handler shows.
    w.Open(QStringLiteral("SELECT ROWID, ID, NOME FROM korva.teste_registro"), 2, 2, 3, pgStyle::pgWordSearch,
           QStringLiteral(" NOME "));
}

} // namespace
