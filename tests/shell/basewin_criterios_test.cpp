// Criteria-grid filter and the variant-5 browse window: the condition lines with typed
// parameters, the proof, the kept criteria and the buttons that follow rights and rows;
// listings of grids that do not fit the page.
#include "tests/shell/basewin_fixture.h"

#include "shell/C_Comum.h"
#include "shell/C_EntryGrid2.h"
#include "shell/C_EntryGrid5.h"
#include "shell/C_FiltroGlobal2.h"
#include "shell/U_Listagem.h"
#include "shell/U_Preview.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/report/Document.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <gtest/gtest.h>

using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// The tests address these lines by index: 0 to 2 are the base query, 3 the condition marker, 4 the
// sort marker and 5 the sort. The base is wrapped in an outer SELECT, so a condition added after
// it applies to the columns of the inner one.
const QStringList SqlMarcado = {"SELECT * FROM (", "SELECT ID, NOME, VALOR, DATA FROM korva.teste_registro", ") X",
                                "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY ID"};

// One row of the criteria grid, in the order of its columns. Among the cases below only ENTRE
// fills valor2; the others leave it empty.
struct Linha {
    const char* conector;
    const char* campo;
    const char* operador;
    const char* valor1;
    const char* valor2;
};

// Adds the rows after those already in the table; an empty list changes nothing.
void preenche(platform::db::MemTable& t, const std::vector<Linha>& linhas)
{
    for (const Linha& l : linhas) {
        t.append();
        t.fieldByName("CONECTOR").setAsString(QString::fromUtf8(l.conector));
        t.fieldByName("CAMPO").setAsString(QString::fromUtf8(l.campo));
        // Set before the values, because a change of operator clears values that the new one does
        // not use: going to MAIOR empties VALOR2, and going to NULO empties VALOR1.
        t.fieldByName("OPERADOR").setAsString(QString::fromUtf8(l.operador));
        t.fieldByName("VALOR1").setAsString(QString::fromUtf8(l.valor1));
        t.fieldByName("VALOR2").setAsString(QString::fromUtf8(l.valor2));
        t.post();
    }
}

class Criterios : public BaseJanelas {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since q is then closed and reopened here with the
        // marked SQL.
        BaseJanelas::SetUp();
        q.close();
        q.sql().setLines(SqlMarcado);
        q.open();
    }
    // Runs the dialog with the rows, answering OK.
    bool filtra(const std::vector<Linha>& linhas)
    {
        TF_FiltroGlobal2 f;
        preenche(f.Q_Criterio(), linhas);
        // Registered before Filtro, which shows the dialog and so runs this handler in place of
        // the user. The OK click has to happen inside it, while the dialog is up.
        tui::modal().when("F_FiltroGlobal2", [&](Form&) {
            f.B_OKClick();
            return ModalResult::Ok;
        });
        f.Filtro(q);
        // False also covers a condition the database refused, not just a cancelled dialog.
        return f.OK();
    }
};

// The rows typed, the condition lines expected from them and the IDs the query must then return.
struct CasoCriterio {
    std::vector<Linha> linhas;
    const char* condicao;   // the line after "WHERE "
    std::vector<int> ids;
};

class CriteriosPorTipo : public Criterios, public ::testing::WithParamInterface<CasoCriterio> {};

TEST_P(CriteriosPorTipo, CondicaoEntreOsMarcadoresComValoresLigados)
{
    const CasoCriterio& c = GetParam();
    ASSERT_TRUE(filtra(c.linhas));
    const QStringList l = q.sql().lines();
    // Guards the fixed indexes below, which would otherwise read past the end of a list that
    // received no condition.
    ASSERT_GE(l.size(), 7);
    EXPECT_EQ(l.mid(0, 3), SqlMarcado.mid(0, 3));
    EXPECT_EQ(l[3], "/* Clausula WHERE */");
    EXPECT_EQ(l[4], "WHERE ");
    // Seven lines are not conditions: five before (base, marker, WHERE) and two after (sort marker
    // and sort). One criterion gives 8 lines, so one is compared; two give 9, and the pair is
    // joined with " | ".
    EXPECT_EQ(l.mid(5, l.size() - 7).join(" | "), QString::fromUtf8(c.condicao));
    EXPECT_EQ(l.mid(l.size() - 2), (QStringList{"/* Clausula ORDER BY */", "ORDER BY ID"}));
    std::vector<int> ids;
    for (q.first(); !q.eof(); q.next())
        ids.push_back(int(q.fieldByName("ID").asInteger()));
    // Compares the order too: the sort by ID survived the filter, so the IDs come back ascending.
    EXPECT_EQ(ids, c.ids);
}

// The connector of the first row is dropped, even when it is OU; from the second row on it becomes
// AND or OR. DENTRO splits "1,2,3" into three parameters. Row 4 has no VALOR, so in the MENOR
// IGUAL case it comes in through ID >= 4 and not through VALOR <= 20. The last case types quotes
// and an OR: bound as a plain value, it matches no name and returns no rows.
INSTANTIATE_TEST_SUITE_P(
    Operadores, CriteriosPorTipo,
    ::testing::Values(
        CasoCriterio{{{"E", "NOME", "IGUAL", "BETA O'HARA", ""}}, "  \"NOME\" = :CRITERIO_1", {2}},
        CasoCriterio{{{"OU", "NOME", "CONTENDO", " ALFA ", ""}}, "  \"NOME\" LIKE :CRITERIO_1", {1, 4}},
        CasoCriterio{{{"E", "NOME", "INICIADO", "ALFA", ""}, {"OU", "NOME", "FINALIZADO", "ALFA", ""}},
                     "  \"NOME\" LIKE :CRITERIO_1 | OR  \"NOME\" LIKE :CRITERIO_2", {1, 4}},
        CasoCriterio{{{"E", "ID", "DENTRO", "1,2,3", ""}}, "  \"ID\" IN ( :CRITERIO_1, :CRITERIO_2, :CRITERIO_3 )",
                     {1, 2, 3}},
        CasoCriterio{{{"E", "DATA", "ENTRE", "01/02/2026", "15/02/2026"}},
                     "  \"DATA\" BETWEEN :CRITERIO_1 AND :CRITERIO_2", {1, 2}},
        CasoCriterio{{{"E", "VALOR", "NULO", "", ""}}, "  \"VALOR\" IS NULL ", {4}},
        CasoCriterio{{{"E", "VALOR", "MAIOR", "15", ""}, {"E", "NOME", "DIFERENTE", "gama minúscula", ""}},
                     "  \"VALOR\" > :CRITERIO_1 | AND  \"NOME\" <> :CRITERIO_2", {2}},
        CasoCriterio{{{"E", "VALOR", "MENOR IGUAL", "20", ""}, {"OU", "ID", "MAIOR IGUAL", "4", ""}},
                     "  \"VALOR\" <= :CRITERIO_1 | OR  \"ID\" >= :CRITERIO_2", {1, 2, 4}},
        CasoCriterio{{{"E", "NOME", "IGUAL", "x' OR '1'='1", ""}}, "  \"NOME\" = :CRITERIO_1", {}}));

TEST_F(Criterios, SemCriteriosRemoveACondicaoAnteriorEMantemAOrdem)
{
    ASSERT_TRUE(filtra({{"E", "ID", "IGUAL", "1", ""}}));
    EXPECT_EQ(q.recordCount(), 1);
    // Confirming an empty grid is a valid answer: it takes away the earlier ID = 1 and all four
    // rows return.
    ASSERT_TRUE(filtra({}));
    EXPECT_EQ(q.recordCount(), 4);
    // Index 3 is missing from the expected list: the condition marker goes away together with the
    // condition, while the sort marker and the sort stay.
    EXPECT_EQ(q.sql().lines(), (QStringList{SqlMarcado[0], SqlMarcado[1], SqlMarcado[2], SqlMarcado[4], SqlMarcado[5]}));
    // Without the condition marker the criteria go at the end of the base, before the sort.
    ASSERT_TRUE(filtra({{"E", "ID", "MENOR", "3", ""}}));
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.sql().lines().last(), "ORDER BY ID");
}

TEST_F(Criterios, PadraoEmCampoDeDataDaMensagemDeDataENaoMudaNada)
{
    const QStringList antes = q.sql().lines();
    TF_FiltroGlobal2 f;
    // A partial date such as "01/02" cannot become a date value, so a starts-with search on a date
    // column is refused.
    preenche(f.Q_Criterio(), {{"E", "DATA", "INICIADO", "01/02", ""}});
    tui::modal().when("F_FiltroGlobal2", [&](Form&) {
        f.B_OKClick();
        return ModalResult::Ok;
    });
    tui::dialogs().expect(MsgKind::Error, "Data Inválida!\n\rFormato válido : DD/MM/AAAA");
    // The Abort leaves through Filtro itself, so a caller does not get a normal return here. OK()
    // stays false and the query text is untouched.
    EXPECT_THROW(f.Filtro(q), platform::db::Abort);
    EXPECT_FALSE(f.OK());
    EXPECT_EQ(q.sql().lines(), antes);
}

TEST_F(Criterios, CriterioQueOBancoRecusaNaoMudaAConsulta)
{
    // Without the markers the condition follows the ORDER BY: the database refuses it.
    q.close();
    q.setSql(QStringLiteral("SELECT ID, NOME FROM korva.teste_registro ORDER BY ID"));
    q.open();
    const QStringList antes = q.sql().lines();
    tui::dialogs().expect(MsgKind::Error, "Erro no Critério de Seleção!");
    // Unlike the invalid date, a refusal by the database ends in a message and a false result,
    // with no exception reaching the caller.
    EXPECT_FALSE(filtra({{"E", "ID", "IGUAL", "1", ""}}));
    EXPECT_EQ(q.sql().lines(), antes);
    // The query has to be usable again with its former text and rows, not just have its lines put
    // back.
    EXPECT_EQ(q.recordCount(), 4);
}

TEST_F(Criterios, NovaLinhaTemConectorOperadorECampoPadrao)
{
    TF_FiltroGlobal2 f;
    tui::modal().when("F_FiltroGlobal2", [&](Form&) {
        // The defaults appear on append alone, before any field is set: connector E, operator
        // IGUAL and ID, the first column of the query.
        f.Q_Criterio().append();
        EXPECT_EQ(f.Q_Criterio().fieldByName("CONECTOR").asString(), "E");
        EXPECT_EQ(f.Q_Criterio().fieldByName("OPERADOR").asString(), "IGUAL");
        EXPECT_EQ(f.Q_Criterio().fieldByName("CAMPO").asString(), "ID");
        f.Q_Criterio().fieldByName("VALOR1").setAsString("1");
        f.Q_Criterio().fieldByName("VALOR2").setAsString("2");
        // Both values are filled in first, so that each change of operator has something to clear:
        // MAIOR keeps one value and NULO keeps none.
        f.Q_Criterio().fieldByName("OPERADOR").setAsString("MAIOR");
        EXPECT_TRUE(f.Q_Criterio().fieldByName("VALOR2").isNull());
        f.Q_Criterio().fieldByName("OPERADOR").setAsString("NULO");
        EXPECT_TRUE(f.Q_Criterio().fieldByName("VALOR1").isNull());
        // Drops the half-filled row, so nothing is pending in the table when the dialog closes.
        f.Q_Criterio().cancel();
        return ModalResult::Cancel;
    });
    f.Filtro(q);
    EXPECT_FALSE(f.OK());
}

// ---- variant-5 browse window

class Navegador5 : public TF_EntryGrid5 {
public:
    Navegador5() : TF_EntryGrid5(nullptr, QStringLiteral("F_Teste"))
    {
        // The marked SQL is in place before finishCreate completes the window, so the filter finds
        // its markers from the start.
        MainTable()->sql().setLines(SqlMarcado);
        finishCreate();
    }
    // Called from the most derived destructor, while the object is still a complete Navegador5.
    ~Navegador5() override { runDestroy(); }
};

TEST_F(BaseJanelas, Navegador5BotoesSeguemDireitosELinhas)
{
    // As the checks below show, the 1 in third place takes Delete away, and the two zeros leave
    // New and Edit enabled.
    direitos(0, 0, 1);
    Navegador5 w;
    // Called directly; the window is not put on screen in this test.
    w.FormShow();
    EXPECT_TRUE(w.B_Novo->isEnabled());
    EXPECT_TRUE(w.B_Altera->isEnabled());
    EXPECT_FALSE(w.B_Exclui->isEnabled());   // rows, but no delete right
    EXPECT_FALSE(w.Exclui1->isEnabled());
    EXPECT_TRUE(w.B_Print->isEnabled());

    // The rows are deleted with separate SQL, which the window's open table does not see; the
    // close and open below reload it and make the buttons follow.
    exec("DELETE FROM korva.teste_registro");
    w.MainTable()->close();
    w.MainTable()->open();
    EXPECT_FALSE(w.B_Altera->isEnabled());
    EXPECT_FALSE(w.B_Print->isEnabled());
    EXPECT_FALSE(w.Imprime1->isEnabled());
}

TEST_F(BaseJanelas, Navegador5GuardaOsCriteriosDoFiltroAceitoENaoDoCancelado)
{
    Navegador5 w;
    w.FormShow();
    // This dialog is created by the window, not by the test, so the handler reaches it through the
    // Form it receives. The cast relies on the name F_FiltroGlobal2 belonging to that class.
    tui::modal().when("F_FiltroGlobal2", [&](Form& f) {
        auto& d = static_cast<TF_FiltroGlobal2&>(f);
        preenche(d.Q_Criterio(), {{"E", "NOME", "CONTENDO", "ALFA", ""}});
        d.B_OKClick();
        return ModalResult::Ok;
    });
    w.B_FiltroClick();
    EXPECT_EQ(w.MainTable()->recordCount(), 2);
    // The accepted criteria outlive the dialog: the window keeps them in its own table for the
    // next time.
    EXPECT_EQ(w.Q_Criterio_Filtro2().recordCount(), 1);

    tui::modal().when("F_FiltroGlobal2", [&](Form& f) {
        auto& d = static_cast<TF_FiltroGlobal2&>(f);
        EXPECT_EQ(d.Q_Criterio().recordCount(), 1);   // handed the earlier criteria
        d.Q_Criterio().first();
        // Empties the criteria inside the dialog and then cancels. The change must not reach the
        // window, which afterwards still has its one criterion and its two filtered rows.
        d.Q_Criterio().remove();
        return ModalResult::Cancel;
    });
    w.B_FiltroClick();
    EXPECT_EQ(w.Q_Criterio_Filtro2().recordCount(), 1);
    EXPECT_EQ(w.MainTable()->recordCount(), 2);
}

// ---- listings

class Listagem : public BaseJanelas {
protected:
    // Columns in pixels: portrait holds 718, landscape 1047, with 10 between columns.
    platform::ui::Grid* grade(std::vector<std::pair<const char*, int>> colunas)
    {
        ds.setDataset(&q);
        auto* g = new platform::ui::Grid(&pai, QStringLiteral("DBGrid1"));
        g->setDataSource(&ds);
        int n = 0;
        for (auto [campo, largura] : colunas) {
            // Titles are numbered by position, so "Coluna4" in an expected list means the fourth
            // column passed to grade().
            auto* c = g->addColumn(QString::fromLatin1(campo), QStringLiteral("Coluna%1").arg(++n));
            c->width = largura;
        }
        return g;
    }
    // Parent of the grids made by grade(); tests receive a plain pointer and do not delete it.
    QWidget pai;
    platform::db::DataSource ds;
};

// The first three columns need 300 + 10 + 300 + 10 + 200 = 820, more than portrait holds, so the
// page turns. DATA would bring that to 1330, beyond landscape, and is left out. ATIVO still fits
// after it, at 930: an omitted column does not end the listing.
TEST_F(Listagem, GradeLargaViraPaisagemUmaVezEDeixaDeForaSoOQueNaoCabe)
{
    platform::ui::Grid* g = grade({{"ID", 300}, {"NOME", 300}, {"VALOR", 200}, {"DATA", 500}, {"ATIVO", 100}});
    TF_Listagem5 l;
    const double rodapeAntes = l.Relatorio().pageFooter.find("QRLabel6")->left;
    l.CriaRelatorio(*g, VisaoGrade::Tabela);
    EXPECT_TRUE(l.Paisagem());
    EXPECT_EQ(l.ColunasOmitidas(), QStringList{"Coluna4"});
    // Several columns pass the portrait limit, yet the footer label moves by a single 328 units,
    // so the page is widened once and not once per column.
    EXPECT_NEAR(l.Relatorio().pageFooter.find("QRLabel6")->left - rodapeAntes, UnidadesParaMm(328), 1e-9);
    EXPECT_EQ(l.Relatorio().data.detail.elements().size(), 4u);
    // The omitted column leaves no gap: ATIVO comes 10 units after VALOR.
    EXPECT_NEAR(l.Relatorio().columnHeader.rightmostEdge(), UnidadesParaMm(300 + 10 + 300 + 10 + 200 + 10 + 100), 1e-6);
    const auto doc = l.Relatorio().run();
    ASSERT_GE(doc.pageCount(), 1);
    EXPECT_GT(doc.pages[0].width, doc.pages[0].height);
}

TEST_F(Listagem, GradeQueCabeFicaRetratoEColunasOcultasSoNaListagem5)
{
    platform::ui::Grid* g = grade({{"ID", 100}, {"NOME", 200}, {"VALOR", 100}});
    g->column(1)->visible = false;
    TF_Listagem l;
    l.CriaRelatorio(*g);
    // All three columns together need 100 + 10 + 200 + 10 + 100 = 420, well inside portrait.
    EXPECT_FALSE(l.Paisagem());
    EXPECT_EQ(l.Relatorio().data.detail.elements().size(), 2u);
    TF_Listagem5 l5;
    // Uses the same grid with its hidden column: TF_Listagem prints two columns, and this one
    // prints all three.
    l5.CriaRelatorio(*g, VisaoGrade::Plana);
    EXPECT_EQ(l5.Relatorio().data.detail.elements().size(), 3u);
    // Numbers right-aligned in the variant-5 listing from a plain grid; texts left.
    EXPECT_EQ(l5.Relatorio().data.detail.elements()[0]->align, platform::report::Align::Right);
    EXPECT_EQ(l5.Relatorio().data.detail.elements()[1]->align, platform::report::Align::Left);
}

// The listing of a plain grid: each value takes its column's alignment (numbers right), each
// heading its title's, which a grid column leaves at the left.
TEST_F(Listagem, ListagemDaGradeSimplesAlinhaOValorPelaColunaEOTituloAEsquerda)
{
    platform::ui::Grid* g = grade({{"ID", 100}, {"NOME", 200}, {"VALOR", 100}});
    TF_Listagem l;
    l.CriaRelatorio(*g);
    const auto& valores = l.Relatorio().data.detail.elements();
    const auto& titulos = l.Relatorio().columnHeader.elements();
    // Asserted, not just expected, because the lines below index the elements directly.
    ASSERT_EQ(valores.size(), 3u);
    ASSERT_EQ(titulos.size(), 3u);
    EXPECT_EQ(valores[0]->align, platform::report::Align::Right);
    EXPECT_EQ(valores[1]->align, platform::report::Align::Left);
    EXPECT_EQ(valores[2]->align, platform::report::Align::Right);
    for (const auto& t : titulos)
        EXPECT_EQ(t->align, platform::report::Align::Left) << t->name.toStdString();
}

class NavegadorImprime : public TF_EntryGrid2 {
public:
    // Sets no SQL of its own: the test that prints hands the window a ready grid.
    NavegadorImprime() : TF_EntryGrid2(nullptr, QStringLiteral("F_Teste")) { finishCreate(); }
    ~NavegadorImprime() override { runDestroy(); }
    using TF_EntryGrid2::Grid;
};

TEST_F(Listagem, ImpressaoAvisaAsColunasQueFicamDeForaEMostraAPrevia)
{
    NavegadorImprime w;
    w.setCaption("Registros");
    w.Grid() = grade({{"ID", 400}, {"NOME", 700}, {"VALOR", 80}});
    // ID and NOME need 400 + 10 + 700 = 1110, more than landscape holds, so Coluna2 is announced
    // as left out. VALOR then fits at 490.
    tui::dialogs().expect(MsgKind::Warning, "Coluna2");
    int paginas = 0;
    QString titulo;
    // The preview can be inspected only while it is up, so the page count and the title are copied
    // out here and checked after the print call returns.
    tui::modal().when("F_Preview", [&](Form& f) {
        auto& p = static_cast<TF_Preview&>(f);
        p.NumEdit1Enter();
        paginas = p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->pageCount();
        titulo = p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->document().pages[0].find("QRLabel1")->text;
        return ModalResult::Cancel;
    });
    w.B_PrintClick();
    EXPECT_GE(paginas, 1);
    // The title is made of the word Listagem and the caption of the window.
    EXPECT_EQ(titulo, "Listagem Registros");

    // This window gets no grid, so the click must return without a warning or a preview.
    NavegadorImprime semGrade;
    semGrade.B_PrintClick();   // nothing to print, nothing shown
}

} // namespace

namespace {

// Query lines before the sort, the rule that decides on the condition marker and the lines
// expected afterwards.
struct CasoOrdem {
    QStringList antes;
    RegraMarcadorWhere regra;
    QStringList depois;
};

class OrdemVariante5 : public BaseJanelas, public ::testing::WithParamInterface<CasoOrdem> {};

// The title sort of the variant-5 windows: the consultation and editor windows add the
// condition marker when there was no sort marker, the browse window when there is no
// condition marker anywhere.
TEST_P(OrdemVariante5, TrocaAOrdemDepoisDoMarcador)
{
    q.close();
    q.sql().setLines(GetParam().antes);
    // Receives the bare column name and writes it quoted. It also leaves the query open, as the
    // field is read below with no open in between.
    OrdenaPeloTitulo5(q, QStringLiteral("NOME"), GetParam().regra);
    EXPECT_EQ(q.sql().lines(), GetParam().depois);
    EXPECT_EQ(q.fieldByName("NOME").asString(), "ALFA LTDA");
}

// Kept on one line, so each case lists just the marker, condition and sort lines around it.
const QString Base = QStringLiteral("SELECT * FROM (SELECT ID, NOME FROM korva.teste_registro) X");

// Case by case: with no markers, both are added; an old sort after the marker is replaced, so "ID"
// gives way to "NOME" and is not kept beside it; a missing condition marker goes in ahead of the
// sort marker; and an existing WHERE ID > 0 stays, with the sort added after a marker that had
// none.
INSTANTIATE_TEST_SUITE_P(
    Regras, OrdemVariante5,
    ::testing::Values(
        CasoOrdem{{Base}, RegraMarcadorWhere::SemMarcadorOrdem,
                  {Base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        CasoOrdem{{Base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"ID\""},
                  RegraMarcadorWhere::SemMarcadorOrdem,
                  {Base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        CasoOrdem{{Base, "/* Clausula ORDER BY */"}, RegraMarcadorWhere::SemMarcadorWhere,
                  {Base, "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}},
        CasoOrdem{{Base, "/* Clausula WHERE */", "WHERE ID > 0", "/* Clausula ORDER BY */"},
                  RegraMarcadorWhere::SemMarcadorWhere,
                  {Base, "/* Clausula WHERE */", "WHERE ID > 0", "/* Clausula ORDER BY */", "ORDER BY \"NOME\""}}));

} // namespace
