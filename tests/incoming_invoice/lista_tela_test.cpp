// The list window as a user meets it on screen: its size and layout, the mouse on the grid
// (the menu, the title sort that the export and the filter see), the search bar and the
// keyboard's walk through the window.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/C_FiltroGlobal.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace tui = korva::test::ui;
namespace ui = platform::ui;
using platform::ui::ModalResult;

namespace {

// Drives the list window with real mouse and key events and measures its layout on the demo rows.
// Each test opens its own window with abre(); those that depend on focus or popups also make it
// active first. nomesNaOrdem reads the order from the query, and clicaTitulo changes it through
// the grid's header, so the sort test sees that both follow the same order. Dialogs opened on the
// way are answered by handlers registered beforehand.
class TelaDaLista : public korva::test::BizDbTest {
protected:
    // Returns a shown window whose pending events have already run, so sizes and positions can be
    // measured straight away. It belongs to the caller and closes with the test.
    std::unique_ptr<TF_Nota_Entrada_Novo> abre()
    {
        auto janela = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
        janela->showForm();
        QCoreApplication::processEvents();
        return janela;
    }
    // Reads the names from the query and not from the grid, since the query's order is what is
    // being tested. It moves the cursor over all rows and leaves it on the first one.
    static QStringList nomesNaOrdem(platform::db::Query& q)
    {
        QStringList nomes;
        for (q.first(); !q.eof(); q.next())
            nomes << q.fieldByName(QStringLiteral("NOME_CLIENTE_FORNECEDOR")).asString();
        q.first();
        return nomes;
    }
    // Turns a field name into a header section by searching the grid's columns, then clicks that
    // section at half height. The point lies 5 pixels inside the left edge, clear of the border
    // where a header takes a press as resizing. The ASSERT leaves only this helper, so after an
    // unknown field the calling test still runs on.
    static void clicaTitulo(platform::ui::Grid* g, const QString& campo)
    {
        QHeaderView* h = g->view()->horizontalHeader();
        int secao = -1;
        for (int i = 0; i < g->columnCount(); ++i)
            if (g->column(i)->fieldName == campo)
                secao = i;
        ASSERT_GE(secao, 0) << campo.toStdString();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, h->height() / 2));
    }
};

} // namespace

// Checks the opening size and then the row of eight status boxes at two widths, the smallest the
// window accepts and the one it opens with.
TEST_F(TelaDaLista, AbreNoTamanhoPedidoComAsCaixasDeSituacaoEspacadasPorIgual)
{
    auto j = abre();
    EXPECT_EQ(j->size(), QSize(1280, 720)) << "fits a 1366-pixel screen";
    const QList<platform::ui::CheckBox*> caixas{j->component<ui::CheckBox>("CkbAbertas"),   j->component<ui::CheckBox>("CkbAdvertencia"), j->component<ui::CheckBox>("CkbDivergentes"), j->component<ui::CheckBox>("CkbCanceladas"),
                                                j->component<ui::CheckBox>("CkbDenegadas"), j->component<ui::CheckBox>("ChkAgAnalise"),   j->component<ui::CheckBox>("ChkAnalisado"),   j->component<ui::CheckBox>("CkbFechadas")};
    // At the window's smallest width every box is still whole inside its panel.
    j->resize(j->minimumSizeHint().width(), 720);
    QCoreApplication::processEvents();
    // The list is evaluated when the loop starts, so j->width() is the width the window really
    // took after the resize above, not the 1280 it opened with.
    for (int largura : {j->width(), 1280}) {
        SCOPED_TRACE(largura);
        j->resize(largura, 720);
        QCoreApplication::processEvents();
        const QWidget* painel = j->component<ui::CheckBox>("CkbAbertas")->parentWidget();
        QList<int> passos;
        for (int i = 0; i < caixas.size(); ++i) {
            EXPECT_TRUE(painel->rect().contains(caixas[i]->geometry())) << caixas[i]->objectName().toStdString();
            // A box narrower than its size hint would have its caption cut, even when it lies
            // wholly inside the panel.
            EXPECT_GE(caixas[i]->width(), caixas[i]->sizeHint().width()) << caixas[i]->objectName().toStdString() << " is cut";
            // Steps run from left edge to left edge, so eight boxes give seven steps.
            if (i > 0)
                passos << caixas[i]->x() - caixas[i - 1]->x();
        }
        // Positions are whole pixels, so a tolerance of 2 absorbs rounding. With a first step of
        // 110, a step of 112 passes and one of 113 fails.
        for (int p : passos)
            EXPECT_NEAR(p, passos.first(), 2) << "evenly spaced";
    }
}

TEST_F(TelaDaLista, TitulosCabemComASetaELocalizaNaoSaiDoLugar)
{
    auto j = abre();
    platform::ui::Grid* g = j->component<ui::Grid>("view_NotasEntrada");
    const QFontMetrics fm(g->view()->horizontalHeader()->font());
    for (int i = 0; i < g->columnCount(); ++i) {
        const platform::ui::GridColumn* c = g->column(i);
        if (!c->visible)
            continue;
        // The 16 pixels beyond the caption are the room for the sort arrow: a caption 60 pixels
        // wide needs a column of at least 76.
        EXPECT_GE(g->view()->columnWidth(i), fm.horizontalAdvance(c->caption) + 16) << c->caption.toStdString();
    }
    // The position is taken in window coordinates, so a move of any container around the button
    // would show as well.
    const QPoint antes = j->component<ui::Button>("btnLocaliza")->mapTo(j.get(), QPoint());
    // The chosen field changes what stands in the search bar ahead of the button, such as the
    // width of the text box, so the button is compared after each choice.
    for (const char* campo : {"Código Emitente", "Nome Emitente", "Documento"}) {
        j->component<ui::ComboBox>("ComboCampo")->setCurrentText(QString::fromUtf8(campo));
        // Setting the text from code is not the user closing the drop-down list, so the handler
        // for that is called by hand.
        j->ComboCampoCloseUp();
        QCoreApplication::processEvents();
        EXPECT_EQ(j->component<ui::Button>("btnLocaliza")->mapTo(j.get(), QPoint()), antes) << campo;
    }
}

// At the toolkit's font and at the 11- and 12-point fonts desktops give, the columns of a
// fixed-format value (number, dates, total, access key, status) show every value whole.
TEST_F(TelaDaLista, ColunasDeFormatoFixoMostramOValorInteiroEmQualquerFonte)
{
    const QFont fonteDoToolkit = QApplication::font();
    // The application font is shared by the whole process. The destructor puts it back even when
    // an ASSERT leaves the test early, so later tests do not run with a larger font.
    struct Volta { QFont f; ~Volta() { QApplication::setFont(f); } } volta{fonteDoToolkit};
    // A size of 0.0 stands for the toolkit's own font, left as it is; the other two replace only
    // the point size.
    for (const double pontos : {0.0, 11.0, 12.0}) {
        QFont fonte = fonteDoToolkit;
        if (pontos > 0)
            fonte.setPointSizeF(pontos);
        // The font is changed before the window is built, so the columns get their widths under
        // the font being tested.
        QApplication::setFont(fonte);
        auto j = abre();
        platform::ui::Grid* g = j->component<ui::Grid>("view_NotasEntrada");
        QTableView* v = g->view();
        // On an empty list the widest text would stay 0 and any column of 6 pixels would pass, so
        // rows are required first.
        ASSERT_GT(v->model()->rowCount(), 0);
        const QFontMetrics fm(v->font());
        for (int c = 0; c < g->columnCount(); ++c) {
            const QString campo = g->column(c)->fieldName;
            // Only columns whose values have a bounded format are held to this; free text such as
            // the names may still be cut.
            if (!QStringList{"NOTA_ENTRADA", "DATA_EMISSAO", "DATA_ENTRADA", "VALOR_TOTAL", "CHAVE_ACESSO_NFE", "DESC_SITUACAO"}
                     .contains(campo))
                continue;
            int maior = 0;
            for (int r = 0; r < v->model()->rowCount(); ++r)
                maior = std::max(maior, fm.horizontalAdvance(v->model()->index(r, c).data().toString()));
            // The widest value is measured with the grid's own font, plus 6 pixels for the cell's
            // margins: a value of 90 pixels needs a column of 96.
            EXPECT_GE(v->columnWidth(c), maior + 6) << campo.toStdString() << " at " << fonte.pointSizeF() << " pt";
        }
    }
}

TEST_F(TelaDaLista, BotaoDireitoNaGradeAbreOMenuDaJanela)
{
    auto j = abre();
    tui::showActive(j.get());
    QWidget* celulas = j->component<ui::Grid>("view_NotasEntrada")->view()->viewport();
    const QPoint onde(40, 30);
    // The event goes straight to the cells' viewport, with the same point given in local and in
    // screen coordinates.
    QContextMenuEvent clique(QContextMenuEvent::Mouse, onde, celulas->mapToGlobal(onde));
    QCoreApplication::sendEvent(celulas, &clique);
    // The menu must be open without blocking, as the test goes on while it shows. ASSERT stops
    // here if it did not open.
    ASSERT_TRUE(j->PopupMenu1->isVisible());
    QStringList entradas;
    for (const QAction* a : j->PopupMenu1->actions())
        if (!a->isSeparator() && a->isVisible())
            entradas << a->text();
    EXPECT_EQ(entradas, (QStringList{"&Novo", "&Altera", "&Exclui", "&Filtro", "&Sair", "eDoc", "Importa XML", "Impressão", "Cancelar nota"}));
    // An open popup would keep taking the input, so it is closed before the window goes away.
    j->PopupMenu1->close();
}

// A title click orders the list's query: the rows (which the export writes) and the filter
// dialog's "Classificar por" follow it; the next click turns it.
TEST_F(TelaDaLista, OrdemPeloTituloEhAOrdemDaConsulta)
{
    auto j = abre();
    tui::showActive(j.get());
    platform::db::Query& q = j->Q_Nota_Entrada();
    ASSERT_GT(q.recordCount(), 3);
    // The expected order comes from sorting the names in the test, by QString's plain character
    // comparison, and not from a second query.
    QStringList ordenados = nomesNaOrdem(q);
    std::sort(ordenados.begin(), ordenados.end());
    // If the list already opened sorted by name, the click would change nothing and the test would
    // prove nothing.
    ASSERT_NE(nomesNaOrdem(q), ordenados) << "the list opens in another order, so that the click shows";
    clicaTitulo(j->component<ui::Grid>("view_NotasEntrada"), QStringLiteral("NOME_CLIENTE_FORNECEDOR"));
    QStringList nomes = nomesNaOrdem(q);
    EXPECT_EQ(nomes, ordenados);
    // The window's stored order clause holds the field name in double quotes, whereas the filter
    // dialog below shows it without them.
    EXPECT_EQ(j->ULTIMO_ORDER_BY_Filtro(), QStringLiteral("\"NOME_CLIENTE_FORNECEDOR\""));

    QStringList classificar;
    // The handler runs while the filter dialog is open and copies its chosen sort fields. Cancel
    // closes it without applying a filter, so the list keeps its order for the second click.
    tui::modal().when("F_FiltroGlobal", [&](platform::ui::Form& f) {
        auto& filtro = static_cast<TF_FiltroGlobal&>(f);
        const QListWidget* escolhidos = filtro.findChild<QListWidget*>(QStringLiteral("ListFieldOrderSelect"));
        for (int i = 0; i < escolhidos->count(); ++i)
            classificar << escolhidos->item(i)->text();
        return ModalResult::Cancel;
    });
    j->B_FiltroClick();
    EXPECT_EQ(classificar, QStringList{"NOME_CLIENTE_FORNECEDOR"});

    clicaTitulo(j->component<ui::Grid>("view_NotasEntrada"), QStringLiteral("NOME_CLIENTE_FORNECEDOR"));
    nomes = nomesNaOrdem(q);
    // Only names are compared, so suppliers that occur on several rows do not disturb the reversed
    // order.
    std::reverse(ordenados.begin(), ordenados.end());
    EXPECT_EQ(nomes, ordenados) << "the second click sorts downwards";
}

TEST_F(TelaDaLista, EnterNoTextoOuEmLocalizaPesquisa)
{
    auto j = abre();
    tui::showActive(j.get());
    // The number is read from the database, so the test does not depend on how the demo numbers
    // its invoices.
    const QString numero =
        conn().scalar("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 1").toString();
    platform::db::Query& q = j->Q_Nota_Entrada();
    const int todas = q.recordCount();
    ASSERT_GT(todas, 1);
    j->component<ui::Edit>("Word_Search")->setFocus();
    // Typing sends key events as a user would, so the window's own reaction to the changed text
    // runs before Enter.
    tui::typeText(j->component<ui::Edit>("Word_Search"), numero);
    QTest::keyClick(j->component<ui::Edit>("Word_Search"), Qt::Key_Return);
    ASSERT_EQ(q.recordCount(), 1) << "Enter in the text searches";
    EXPECT_EQ(q.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger(), 1);

    // With the text empty the search lists everything again, so the count returning to its first
    // value shows that Enter really clicked the button.
    j->component<ui::Edit>("Word_Search")->clear();
    j->component<ui::Button>("btnLocaliza")->setFocus();
    ASSERT_TRUE(j->component<ui::Button>("btnLocaliza")->hasFocus());
    QTest::keyClick(j->component<ui::Button>("btnLocaliza"), Qt::Key_Return);
    EXPECT_EQ(q.recordCount(), todas) << "Enter on \"Localiza\" clicks it";

    // elsewhere Enter still walks to the next control
    j->component<ui::ComboBox>("ComboCampo")->setFocus();
    QTest::keyClick(j->component<ui::ComboBox>("ComboCampo"), Qt::Key_Return);
    // The first two parts give Enter a special meaning; this one checks that the search did not
    // take it over for the other controls.
    EXPECT_FALSE(j->component<ui::ComboBox>("ComboCampo")->hasFocus());
}

// Tab leaves the read-only grid and walks the window, the tool bar, the tabs and "Excel"
// included; Enter in any edit or combo of that walk never lands on a tool-bar button.
TEST_F(TelaDaLista, TabSaiDaGradeEAlcancaBarraAbasEExcel)
{
    auto j = abre();
    tui::showActive(j.get());
    QTableView* celulas = j->component<ui::Grid>("view_NotasEntrada")->view();
    celulas->setFocus();
    ASSERT_TRUE(celulas->hasFocus());
    // By default a table view uses Tab to move from cell to cell, which would trap the keyboard
    // inside a list that cannot be edited.
    QTest::keyClick(celulas, Qt::Key_Tab);
    QWidget* depois = QApplication::focusWidget();
    ASSERT_NE(depois, nullptr);
    // Focus on a child of the grid would still count as being inside it, so the grid's descendants
    // are excluded too.
    EXPECT_FALSE(depois == celulas || j->component<ui::Grid>("view_NotasEntrada")->isAncestorOf(depois)) << "Tab leaves the grid";

    // one round of Tab through the window
    QStringList alcancados;
    QList<QWidget*> caminho;
    // The limit of 80 steps ends the walk if Tab gets caught in a circle without the grid; the
    // check after the loop then fails instead of the test hanging.
    for (int i = 0; i < 80 && QApplication::focusWidget() != celulas; ++i) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        alcancados << w->objectName();
        caminho << w;
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), celulas) << "the round comes back to the grid";
    for (const char* nome : {"B_Novo", "B_Altera", "B_Exclui", "B_Filtro", "B_Sair", "btn_ExportaExcelNotaEntrada"})
        EXPECT_TRUE(alcancados.contains(QString::fromLatin1(nome))) << nome << " in " << alcancados.join(u' ').toStdString();
    // The tab bar is recognised by its class, as the test expects no object name for it.
    bool abas = false;
    for (QWidget* w : caminho)
        abas = abas || qobject_cast<QTabBar*>(w);
    EXPECT_TRUE(abas) << "the tabs are reached";

    // Enter is tried only after the whole round has been collected, because each Enter moves the
    // focus and would have broken the walk.
    for (QWidget* w : caminho) {
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w))
            continue;
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QWidget* foco = QApplication::focusWidget();
        // qobject_cast of a null pointer gives null, so losing the focus altogether passes here,
        // and the message reads foco only when it is a tool button.
        EXPECT_FALSE(qobject_cast<QToolButton*>(foco))
            << "Enter from " << w->objectName().toStdString() << " went to " << foco->objectName().toStdString();
    }
}
