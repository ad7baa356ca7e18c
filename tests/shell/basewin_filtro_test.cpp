// Filter and sort dialog and the browse window: the composed command for each criterion
// kind with every value bound, injection attempts refused before anything runs, the sort
// list, the letter-case filter, the title-click sort and the browse rights.
#include "tests/shell/basewin_fixture.h"

#include "shell/C_EntryGrid2.h"
#include "shell/C_FiltroGlobal.h"

#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QListWidget>
#include <gtest/gtest.h>

using platform::ui::DialogKind;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// The fixture opens q with exactly this text, and the tests compare returned statements against it
// character by character, so a change to either string has to be made in both.
const QString SqlBase = QStringLiteral("SELECT ID, NOME, VALOR, DATA, ATIVO FROM korva.teste_registro ORDER BY ID");

// Each test starts with a new dialog that already knows the base statement; q, opened by the base
// class, is what the tests pass to the dialog's Filtro method.
class Filtro : public BaseJanelas {
protected:
    void SetUp() override
    {
        // The base step comes first: it creates the table and opens q, which the dialog run needs.
        BaseJanelas::SetUp();
        f = std::make_unique<TF_FiltroGlobal>();
        f->setSQL_MAINTABLE(SqlBase);
    }
    void seleciona(const QString& campo)
    {
        auto itens = f->findChild<QListWidget*>(QStringLiteral("ListFieldWhere"))->findItems(campo, Qt::MatchExactly);
        // A fatal assertion in a helper returns from the helper alone. It keeps first() from
        // running on an empty list, but the calling handler goes on with whatever item was current
        // before.
        ASSERT_EQ(itens.size(), 1);
        f->findChild<QListWidget*>(QStringLiteral("ListFieldWhere"))->setCurrentItem(itens.first());
    }
    // Runs the dialog on the browse query with the OK button; the number of rows the
    // returned statement gives with its parameters.
    int aplica(QString* comando = nullptr)
    {
        // The handler stands in for the user, so it has to be registered before Filtro opens the
        // dialog; the click on B_OK composes the statement and the return value closes the dialog.
        tui::modal().when("F_FiltroGlobal", [&](Form&) {
            f->findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
            return ModalResult::Ok;
        });
        const QString sql = f->Filtro(q, false);
        if (comando)
            *comando = sql;
        // -1 means the dialog was not accepted, which keeps a refusal apart from an accepted
        // filter that finds no row and returns 0.
        if (!f->Aceito())
            return -1;
        platform::db::Query r;
        r.sql().setText(sql);
        // The statement text carries placeholders only, so the values have to be copied over by
        // name; a listed parameter that the statement doesn't contain is skipped.
        for (const TParametroFiltro& p : f->ParametersValues())
            if (auto* alvo = r.params().findParam(p.Nome)) {
                alvo->setKind(p.Tipo);
                alvo->setValue(p.Valor);
            }
        r.open();
        return r.recordCount();
    }
    std::unique_ptr<TF_FiltroGlobal> f;
};

// One case follows a criterion through its two forms: the readable text with the literal in it,
// and the condition of the final statement with a placeholder in its place.
struct CasoBotao {
    const char* campo;
    const char* botao;
    // One entry per input box in the order they open. B_Periodo asks twice, first the lower bound
    // and then the upper one.
    std::vector<const char*> valores;   // the answers of the input boxes
    const char* criterio;               // what the button appends
    const char* condicao;               // the condition of the returned statement
    int linhas;
};

class BotoesDoCriterio : public Filtro, public ::testing::WithParamInterface<CasoBotao> {};

TEST_P(BotoesDoCriterio, CompoemOCriterioEOComandoComOValorLigado)
{
    const CasoBotao& c = GetParam();
    // Fill the field list as Filtro does, then compose before OK.
    tui::modal().when("F_FiltroGlobal", [&](Form&) {
        seleciona(QString::fromUtf8(c.campo));
        // Answers are queued before BotaoCriterio runs, because the input boxes open inside that
        // call.
        for (const char* v : c.valores)
            tui::dialogs().expect(DialogKind::Input).answerText(QString::fromUtf8(v));
        f->BotaoCriterio(QString::fromLatin1(c.botao));
        EXPECT_EQ(f->Criterio(), QString::fromUtf8(c.criterio));
        f->findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
        return ModalResult::Ok;
    });
    const QString sql = f->Filtro(q, false);
    ASSERT_TRUE(f->Aceito());
    // The base keeps its own ORDER BY inside the parentheses; the condition is applied outside, to
    // the derived table X.
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM ( ") + SqlBase + QStringLiteral(") X where ") + QString::fromUtf8(c.condicao));
    // SqlBase has no quote character, so a single one here would mean that a typed value got into
    // the text instead of a parameter.
    EXPECT_FALSE(sql.contains(u'\''));
    platform::db::Query r;
    r.sql().setText(sql);
    // Unlike aplica, this looks up each parameter without a null check, since every one the dialog
    // lists for these cases must be in the statement.
    for (const TParametroFiltro& p : f->ParametersValues())
        r.paramByName(p.Nome).setKind(p.Tipo), r.paramByName(p.Nome).setValue(p.Valor);
    r.open();
    EXPECT_EQ(r.recordCount(), c.linhas);
}

// The counts come from the fixture's four rows. VALOR > 15 finds 20 and 30, while the NULL of row
// 4 matches no comparison. The period includes both ends, so 01/02 and 15/02 give 2. ALFA starts
// row 1, ends row 4 and is contained in both. In the criterion text the quote of O'HARA is
// doubled, but the bound value must be the plain name to find its row.
INSTANTIATE_TEST_SUITE_P(
    Criterios, BotoesDoCriterio,
    ::testing::Values(
        CasoBotao{"NOME", "B_Igual", {"BETA O'HARA"}, " \"NOME\" = 'BETA O''HARA'", "(\"NOME\" = :PFILTRO_1)", 1},
        CasoBotao{"VALOR", "B_Maior", {"15"}, " \"VALOR\" > 15", "(\"VALOR\" > :PFILTRO_1)", 2},
        CasoBotao{"VALOR", "B_MenorIgual", {"20"}, " \"VALOR\" <= 20", "(\"VALOR\" <= :PFILTRO_1)", 2},
        CasoBotao{"NOME", "B_Diferente", {"ALFA LTDA"}, " \"NOME\" <> 'ALFA LTDA'", "(\"NOME\" <> :PFILTRO_1)", 3},
        CasoBotao{"DATA", "B_Igual", {"15/02/2026"}, " \"DATA\" = TO_DATE('15/02/2026', 'DD-MM-YYYY')",
                  "(\"DATA\" = :PFILTRO_1)", 1},
        CasoBotao{"NOME", "B_Iniciado", {"ALFA"}, " \"NOME\" like 'ALFA%'", "(\"NOME\" LIKE :PFILTRO_1)", 1},
        CasoBotao{"NOME", "B_Contendo", {"ALFA"}, " \"NOME\" like '%ALFA%'", "(\"NOME\" LIKE :PFILTRO_1)", 2},
        CasoBotao{"NOME", "B_Finalizado", {"ALFA"}, " \"NOME\" like '%ALFA'", "(\"NOME\" LIKE :PFILTRO_1)", 1},
        CasoBotao{"DATA", "B_Periodo", {"01/02/2026", "15/02/2026"},
                  " \"DATA\" BETWEEN TO_DATE('01/02/2026', 'DD-MM-YYYY') AND TO_DATE('15/02/2026', 'DD-MM-YYYY')",
                  "(\"DATA\" BETWEEN :PFILTRO_1 AND :PFILTRO_2)", 2}));

TEST_F(Filtro, CriterioDigitadoComConectoresEParentesesVaiLigado)
{
    // Field names may be typed in lower case without quotes. They come back quoted in upper case,
    // and the literals become PFILTRO_1 to PFILTRO_3 from left to right; IS NULL takes no
    // parameter.
    f->DefineCriterio(QStringLiteral("( nome like '%ALFA%' OR valor >= 30 ) AND NOT ativo = 0 AND data IS NULL"));
    QString sql;
    // The parentheses keep rows 1, 3 and 4, the NOT drops none of these, and only row 4 has no
    // date.
    EXPECT_EQ(aplica(&sql), 1);   // DELTA ALFA
    EXPECT_TRUE(sql.endsWith(QStringLiteral(
        "X where (( \"NOME\" LIKE :PFILTRO_1 OR \"VALOR\" >= :PFILTRO_2 ) AND NOT \"ATIVO\" = :PFILTRO_3 AND \"DATA\" IS NULL)")));
}

TEST_F(Filtro, CondicaoExtraSozinhaEJuntaAoCriterio)
{
    // The extra condition comes from the program, not the user, and goes into the statement as
    // written, with its literal and without a parameter.
    f->setCONDICAO_EXTRA(QStringLiteral("ATIVO = 1"));
    QString sql;
    // Rows 1, 3 and 4 are active; row 2 is not.
    EXPECT_EQ(aplica(&sql), 3);
    EXPECT_TRUE(sql.endsWith(QStringLiteral(") X where (ATIVO = 1)")));

    // A new dialog keeps the statement and condition of the first run out of the second one.
    f = std::make_unique<TF_FiltroGlobal>();
    f->setSQL_MAINTABLE(SqlBase);
    f->setCONDICAO_EXTRA(QStringLiteral("ATIVO = 1"));
    f->DefineCriterio(QStringLiteral("\"VALOR\" > 15"));
    EXPECT_EQ(aplica(&sql), 1);
    // Criterion and extra condition each get their own parentheses, so an OR inside one can't bind
    // to the other. VALOR > 15 leaves rows 2 and 3, and ATIVO = 1 leaves row 3.
    EXPECT_TRUE(sql.endsWith(QStringLiteral(") X where (\"VALOR\" > :PFILTRO_1) AND (ATIVO = 1)")));
}

TEST_F(Filtro, SemCriterioNemCondicaoDevolveABaseEmbrulhada)
{
    QString sql;
    EXPECT_EQ(aplica(&sql), 4);
    // With nothing to filter on, the wrapper is still there but no where clause follows X.
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM ( ") + SqlBase + QStringLiteral(") X"));
}

TEST_F(Filtro, CancelarDevolveOComandoAtualSemAceitar)
{
    tui::modal().when("F_FiltroGlobal", ModalResult::Cancel);
    // Cancel returns the query's present text, so the result alone doesn't tell a caller whether
    // the user accepted; Aceito does.
    EXPECT_EQ(f->Filtro(q, false), q.sql().text());
    EXPECT_FALSE(f->Aceito());
}

class Injecao : public Filtro, public ::testing::WithParamInterface<const char*> {};

TEST_P(Injecao, CriterioForaDaGramaticaERecusadoSemExecutarNada)
{
    f->DefineCriterio(QString::fromUtf8(GetParam()));
    // The expected message is registered ahead of the dialog run, because the click on B_OK raises
    // it from inside the handler.
    tui::dialogs().expect(MsgKind::Error, "Critério de seleção inválido");
    tui::modal().when("F_FiltroGlobal", [&](Form&) {
        f->findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
        EXPECT_TRUE(f->Query1().sql().isEmpty());   // the test statement was never even built
        // A refused OK leaves the dialog to the user, so the handler ends it with Cancel, and
        // Aceito must then be false.
        return ModalResult::Cancel;
    });
    f->Filtro(q, false);
    EXPECT_FALSE(f->Aceito());
    // Both tables named in the attempts are checked: the four records are still there, and so is
    // the rights row written by direitos in SetUp.
    EXPECT_EQ(linhas(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM korva.permissao_janela")).toInt() > 0, true);
}

// Each text breaks the grammar in its own way: a statement separator, sub-queries, comments, a
// foreign parameter, a function call, a column the base doesn't select, an open literal and a
// UNION. The last one has two closing and two opening parentheses, so a plain count balances; it
// is their order that would close the wrapper's own parenthesis early.
INSTANTIATE_TEST_SUITE_P(
    Tentativas, Injecao,
    ::testing::Values("1 = 1; DELETE FROM korva.teste_registro",
                      "NOME = 'x' OR (SELECT COUNT(*) FROM korva.permissao_janela) > 0",
                      "ID IN (SELECT id FROM korva.teste_registro)",
                      "NOME = 'x' -- resto",
                      "NOME = 'x' /* comentário */",
                      "NOME = :outro",
                      "load_extension('x') = 1",
                      "USERNAME = 'KORVA'",
                      "NOME = 'sem fim",
                      "NOME = 'a' UNION SELECT username FROM korva.permissao_janela",
                      "\"NOME\" = 'a')) OR ((1 = 1"));

TEST_F(Filtro, ParametrosDaConsultaEDoCriterioVoltamTipados)
{
    // The query is closed before its text changes, and :limite gets its value before the reopen,
    // so the dialog meets a query with a parameter already bound.
    q.close();
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ATIVO FROM korva.teste_registro WHERE ID <= :limite"));
    q.paramByName("limite").setAsInteger(3);
    q.open();
    f->setSQL_MAINTABLE(q.sql().text());
    f->DefineCriterio(QStringLiteral("data >= TO_DATE('10/02/2026', 'DD/MM/YYYY') AND nome <> 'x'"));
    // ID <= 3 leaves rows 1 to 3, and the date drops row 1 (01/02), so 15/02 and 01/03 remain. The
    // count also depends on aplica finding LIMITE under the name :limite.
    EXPECT_EQ(aplica(), 2);
    // The query's own parameter comes first, then the criterion's two. The assertion is fatal
    // because the next lines index the list.
    ASSERT_EQ(f->ParametersValues().size(), 3u);
    EXPECT_EQ(f->ParametersValues()[0].Nome, "LIMITE");
    EXPECT_EQ(f->ParametersValues()[1].Tipo, platform::db::FieldKind::DateTime);
    // The date literal is turned into a real date by its mask: 10/02 is 10 February, not 2
    // October.
    EXPECT_EQ(f->ParametersValues()[1].Valor.toDateTime().date(), QDate(2026, 2, 10));
    EXPECT_EQ(f->ParametersValues()[2].Tipo, platform::db::FieldKind::Text);
}

TEST_F(Filtro, OrdenacaoDescendenteComNomeComEspacoPoeAspasSoNoNome)
{
    q.close();
    q.setSql(QStringLiteral("SELECT ID, NOME \"NOME COMPLETO\", VALOR FROM korva.teste_registro"));
    q.open();
    f->setSQL_MAINTABLE(q.sql().text());
    // The direction is part of the list item, after a name that itself contains a space, so only
    // the last word may be read as the direction.
    f->DefineOrdemEscolhida(TextoVirgulas({QStringLiteral("NOME COMPLETO desc"), QStringLiteral("ID")}));
    QString sql;
    tui::modal().when("F_FiltroGlobal", [&](Form&) {
        // Chosen fields are not offered again.
        const QListWidget* campos = f->findChild<QListWidget*>(QStringLiteral("ListFieldOrder"));
        EXPECT_EQ(campos->count(), 1);
        // EXPECT_EQ doesn't stop the handler, so this check keeps item(0) from being used when the
        // list is empty.
        if (campos->count() == 1) {
            EXPECT_EQ(campos->item(0)->text(), "VALOR");
        }
        f->findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
        return ModalResult::Ok;
    });
    sql = f->Filtro(q, false);
    EXPECT_TRUE(sql.endsWith(QStringLiteral("/* Clausula ORDER BY */ order by \"NOME COMPLETO\" desc,ID")));
    platform::db::Query r(sql);
    r.open();
    // G comes after A, B and D, so row 3 is first in descending order; the reopened query proves
    // that the quoted alias is valid outside the wrapper.
    EXPECT_EQ(r.fieldByName("NOME COMPLETO").asString(), "gama minúscula");
}

// ---- the browse window

class NavegadorTeste : public TF_EntryGrid2 {
public:
    // The window works on the caller's query and doesn't own it, so q has to outlive the window.
    explicit NavegadorTeste(platform::db::Query& q) : TF_EntryGrid2(nullptr, QStringLiteral("F_Teste"))
    {
        setCaption(QStringLiteral("Registros"));
        setMainTable(&q);
        ds.setDataset(&q);
        Grade = new platform::ui::Grid(Cliente(), QStringLiteral("DBGrid1"));
        platform::ui::setClassIdentity(Grade, "TDBGrid");
        Grade->setDataSource(&ds);
        Grade->addColumn(QStringLiteral("ID"), QStringLiteral("Código"));
        Grade->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
        Grade->onTitleClick = [this](platform::ui::GridColumn& c) { OnCliqueTitulo(c); };
        // The base class reaches the grid through this reference, so it is set before
        // finishCreate, which runs last, once the controls and data source are in place.
        Grid() = Grade;
        finishCreate();
    }
    // Runs here and not in the base destructor because ds is still alive at this point; C++
    // destroys the members before the base part.
    ~NavegadorTeste() override { runDestroy(); }
    platform::db::DataSource ds;
    platform::ui::Grid* Grade;
};

TEST_F(BaseJanelas, NavegadorComDireitosNegadosDesabilitaERenomeia)
{
    // Closed on purpose, so that an active query after FormShow proves that the window opened it.
    q.close();
    // Insert and update are denied and delete is allowed. The rights are written before the window
    // exists, replacing the 0, 0, 0 of SetUp.
    direitos(1, 1, 0);
    NavegadorTeste w(q);
    w.FormShow();
    EXPECT_TRUE(q.active());
    EXPECT_FALSE(w.B_Novo->isEnabled());
    EXPECT_FALSE(w.Novo1->isEnabled());
    EXPECT_EQ(w.B_Altera->text(), "&Visualiza");
    EXPECT_TRUE(w.B_Exclui->isEnabled());
    EXPECT_EQ(w.GetSQLPrincipal(), q.sql().text());
}

TEST_F(BaseJanelas, CliqueNoTituloAlternaAscendenteEDescendenteEntreOsMarcadores)
{
    NavegadorTeste w(q);
    w.FormShow();
    platform::ui::GridColumn& nome = *w.Grade->column(QStringLiteral("NOME"));
    w.OnCliqueTitulo(nome);
    // The first click wraps the base and writes the sort on a third line. The trailing comment
    // records the direction, and the next click gives the opposite one.
    EXPECT_EQ(q.sql().text(), QStringLiteral("SELECT * FROM (") + SqlBase +
                                  QStringLiteral(") X\n/* Clausula ORDER BY */\nORDER BY \"NOME\" ASC /* ORDER ASC */"));
    EXPECT_EQ(q.fieldByName("NOME").asString(), "ALFA LTDA");
    // The remembered sort is the quoted column alone, without direction.
    EXPECT_EQ(w.ULTIMO_ORDER_BY_Filtro(), "\"NOME\"");
    w.OnCliqueTitulo(nome);
    EXPECT_TRUE(q.sql().text().endsWith(QStringLiteral("\nORDER BY \"NOME\" DESC /* ORDER DESC */")));
    EXPECT_EQ(q.fieldByName("NOME").asString(), "gama minúscula");
    w.OnCliqueTitulo(nome);
    EXPECT_TRUE(q.sql().text().endsWith(QStringLiteral("\nORDER BY \"NOME\" ASC /* ORDER ASC */")));
    // Still three lines after three clicks: the sort line is replaced, and the statement isn't
    // wrapped again each time.
    EXPECT_EQ(q.sql().lines().count(), 3);
}

TEST_F(BaseJanelas, FiltroQueSoMudaAsMaiusculasEAplicadoECancelarNaoReabre)
{
    NavegadorTeste w(q);
    w.FormShow();
    auto filtraCom = [&](const QString& criterio) {
        // Capturing by reference works because the dialog runs inside B_FiltroClick, before
        // filtraCom returns. The cast relies on F_FiltroGlobal being the name of a
        // TF_FiltroGlobal.
        tui::modal().when("F_FiltroGlobal", [&](Form& f) {
            auto& dlg = static_cast<TF_FiltroGlobal&>(f);
            dlg.DefineCriterio(criterio);
            dlg.findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
            return ModalResult::Ok;
        });
        w.B_FiltroClick();
    };
    filtraCom(QStringLiteral("NOME = 'ALFA LTDA'"));
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(w.ULTIMO_CRITERIO_Filtro(), "NOME = 'ALFA LTDA'");
    // Only the letter case differs from the criterion in force. If the two were compared without
    // regard to case, the filter would be skipped and the count would stay at 1.
    filtraCom(QStringLiteral("NOME = 'alfa ltda'"));
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(w.ULTIMO_CRITERIO_Filtro(), "NOME = 'alfa ltda'");

    int aberturas = 0;
    // Set after the two filters, so the counter sees only openings that follow the cancel.
    q.afterOpen = [&](platform::db::Dataset&) { ++aberturas; };
    tui::modal().when("F_FiltroGlobal", ModalResult::Cancel);
    w.B_FiltroClick();
    EXPECT_EQ(aberturas, 0);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(w.ULTIMO_CRITERIO_Filtro(), "NOME = 'alfa ltda'");
}

TEST_F(BaseJanelas, FiltroRecusadoMantemAConsultaDoNavegador)
{
    NavegadorTeste w(q);
    w.FormShow();
    const QString antes = q.sql().text();
    tui::dialogs().expect(MsgKind::Error, "Erro no filtro!");
    tui::modal().when("F_FiltroGlobal", [&](Form& f) {
        auto& dlg = static_cast<TF_FiltroGlobal&>(f);
        dlg.DefineCriterio(QStringLiteral("NOME = 1; DROP TABLE korva.teste_registro"));
        dlg.findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
        return ModalResult::Cancel;
    });
    w.B_FiltroClick();
    // The refusal happens in the dialog, so the browse query must keep both its text and its four
    // rows.
    EXPECT_EQ(q.sql().text(), antes);
    EXPECT_EQ(q.recordCount(), 4);
}

} // namespace

namespace {

TEST_F(BaseJanelas, AtualizaValueFieldsReleALinhaSemGravarNada)
{
    NavegadorTeste w(q);
    w.FormShow();
    // Changes the table directly, behind the row that q already holds in memory.
    exec("UPDATE korva.teste_registro SET nome = 'MUDADO LA FORA' WHERE id = 1");
    w.AtualizaValueFields(QStringLiteral("ID"));
    EXPECT_EQ(q.fieldByName("NOME").asString(), "MUDADO LA FORA");
    // Cached updates are on, so refreshed values could easily count as edits; they must not, or a
    // later apply would write them back.
    EXPECT_FALSE(q.updatesPending());
    // The update object must still hold the statement given in SetUp after the refresh.
    EXPECT_EQ(up.modifySQL().text(), "UPDATE korva.teste_registro SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID");
    EXPECT_EQ(linhas("NOME = 'MUDADO LA FORA'"), 1);
}

} // namespace

namespace {

TEST_F(BaseJanelas, AplicaFiltroOcultoJuntaACondicaoEMantemOsParametrosDaConsulta)
{
    q.close();
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ATIVO FROM korva.teste_registro WHERE ID <= :limite"));
    q.paramByName("limite").setAsInteger(3);
    NavegadorTeste w(q);
    w.FormShow();
    // Sets the remembered criterion directly, as if an earlier dialog had left it; AplicaFiltro
    // then joins it to the condition without showing the dialog.
    w.setULTIMO_CRITERIO_Filtro(QStringLiteral("valor >= 20"));
    w.AplicaFiltro(QStringLiteral("ATIVO = 1"));
    EXPECT_EQ(q.recordCount(), 1);   // id 3: within the limit, active, value 30
    EXPECT_EQ(w.ULTIMA_CONDICAO_EXTRA(), "ATIVO = 1");
    // The statement text was replaced, yet the value bound to the query's own parameter has to
    // survive.
    EXPECT_EQ(q.paramByName("limite").asInteger(), 3);

    // A criterion outside the grammar stops the hidden filter after its message.
    const QString antes = q.sql().text();
    w.setULTIMO_CRITERIO_Filtro(QStringLiteral("valor >= 20 or 1 = (select 1)"));
    tui::dialogs().expect(MsgKind::Error, "sub-consultas não são permitidas");
    EXPECT_THROW(w.AplicaFiltro(QStringLiteral("ATIVO = 1")), platform::db::Abort);
    EXPECT_EQ(q.sql().text(), antes);
}

TEST_F(BaseJanelas, AplicaFiltroLigaOsParametrosDaCondicao)
{
    q.close();
    q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ATIVO FROM korva.teste_registro WHERE ID <= :limite"));
    q.paramByName("limite").setAsInteger(3);
    NavegadorTeste w(q);
    w.FormShow();
    // The condition text is the same in each round and only the value changes, so it must be bound
    // again each time: 30 finds row 3, 0 finds rows 1 to 3, and 30 must narrow the list again.
    for (const double minimo : {30.0, 0.0, 30.0}) {
        SCOPED_TRACE(minimo);
        w.AplicaFiltro(QStringLiteral("VALOR >= :MINIMO"), {{minimo, QStringLiteral("MINIMO"), platform::db::FieldKind::Float}});
        // The expected count comes from a separate query with the number written into its text,
        // independent of the binding under test.
        EXPECT_EQ(q.recordCount(), linhas(QStringLiteral("ID <= 3 AND VALOR >= %1").arg(minimo)));
        EXPECT_EQ(q.paramByName("limite").asInteger(), 3);
        EXPECT_DOUBLE_EQ(q.paramByName("MINIMO").asFloat(), minimo);
    }
}

} // namespace

namespace {

// A criterion that passes the dialog's empty proof but fails on the rows (a text compared
// with a number column): the list is back on its statement, values and rows, the criterion
// in force is still the last good one, and the error reaches the user.
TEST_F(BaseJanelas, FiltroQueFalhaNasLinhasVoltaALista)
{
    NavegadorTeste w(q);
    w.FormShow();
    auto filtraCom = [&](const QString& criterio) {
        tui::modal().when("F_FiltroGlobal", [&, criterio](Form& f) {
            auto& dlg = static_cast<TF_FiltroGlobal&>(f);
            dlg.DefineCriterio(criterio);
            dlg.findChild<platform::ui::Button*>(QStringLiteral("B_OK"))->click();
            return ModalResult::Ok;
        });
        w.B_FiltroClick();
    };
    filtraCom(QStringLiteral("VALOR >= 20"));
    const QString emVigor = q.sql().text();
    // VALOR >= 20 gives rows 2 and 3. This local hides the fixture's linhas() for the rest of the
    // test.
    const int linhas = q.recordCount();
    // The dialog accepts this criterion, and the error comes when the browse query opens, passing
    // through B_FiltroClick to the caller.
    EXPECT_THROW(filtraCom(QStringLiteral("VALOR = 'abc'")), platform::db::Error);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(q.sql().text(), emVigor);
    EXPECT_EQ(q.recordCount(), linhas);
    EXPECT_EQ(w.ULTIMO_CRITERIO_Filtro(), "VALOR >= 20");
}

} // namespace
