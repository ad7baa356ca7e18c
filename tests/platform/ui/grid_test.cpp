/*
 * Exercises the data grid, and briefly the vertical and the panel-per-record grids, on small
 * in-memory datasets. Most tests make the items first and a window on their data source after
 * them, so the window goes away before the rows it shows. They act from either end: they change
 * the dataset and read cells, footers and row counts, or send keys, clicks and model edits and
 * read the dataset's cursor, state and fields. Three row numbers must be kept apart: the view's
 * row, the dataset's row counted from 0, and recNo counted from 1; sorts, groups and detail rows
 * pull the first two apart. Where a test sends keys or clicks, its window is shown first, since
 * focus and cell rectangles depend on it.
 */
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Form.h"
#include "platform/ui/ControlGrid.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Localizer.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/VerticalGrid.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace platform::ui;
using platform::db::DatasetState;
using platform::db::FieldKind;
namespace tui = korva::test::ui;

namespace {

// Invoice items: a tick, the code, the description, the amount, the order they came from.
struct Itens {
    // Declared before source, which takes its address and must not outlive it.
    platform::db::MemTable table;
    platform::db::DataSource source{&table};
    Itens()
    {
        table.addFieldDef(QStringLiteral("SELECIONADO"), FieldKind::Text, 1);
        table.addFieldDef(QStringLiteral("CODIGO_MATERIAL"), FieldKind::Integer);
        table.addFieldDef(QStringLiteral("DESCRICAO"), FieldKind::Text, 30);
        table.addFieldDef(QStringLiteral("VALOR_TOTAL"), FieldKind::Float);
        table.open();
        // Later tests rely on these values: the amounts add up to 1244.75, and neither the
        // descriptions nor the amounts are in ascending order, so a sort visibly moves rows.
        add(10, "Parafuso", 1234.5);
        add(20, "Porca", 10);
        add(30, "Arruela", 0.25);
        // The appends leave the cursor on the last row; the tests start from the first.
        table.first();
    }
    // Leaves the dataset posted and positioned on the new row. Fields that a test defines on top
    // of these four are not filled here.
    void add(int codigo, const char* descricao, double valor)
    {
        table.append();
        table[QStringLiteral("SELECIONADO")].setAsString(QStringLiteral("0"));
        table[QStringLiteral("CODIGO_MATERIAL")].setAsInteger(codigo);
        // Some callers pass accented text, so the bytes are read as UTF-8.
        table[QStringLiteral("DESCRICAO")].setAsString(QString::fromUtf8(descricao));
        table[QStringLiteral("VALOR_TOTAL")].setAsFloat(valor);
        table.post();
    }
    // Reads the dataset's current row. A hook that calls it therefore records which row the grid
    // had made current at that moment.
    QString at(const char* field) { return table[QString::fromLatin1(field)].asString(); }
};

struct GridWindow {
    Form form{nullptr, QStringLiteral("F_Itens")};
    // The form is the parent and deletes the grid, so the form has to be declared before it.
    Grid* grid = new Grid(&form, QStringLiteral("view_ItensEntrada"));
    // The tests address columns through these pointers, because the column numbers change when
    // bands are filled or hidden.
    GridColumn* sel;
    GridColumn* codigo;
    GridColumn* descricao;
    GridColumn* valor;
    // With show false the window stays hidden, for tests that read the model alone or have to
    // prepare something before the first show.
    explicit GridWindow(Itens& itens, bool show = true)
    {
        auto* l = new QVBoxLayout(&form);
        l->addWidget(grid);
        sel = grid->addColumn(QStringLiteral("SELECIONADO"), QString(), GridColumn::CheckBox);
        codigo = grid->addColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Código"));
        descricao = grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
        valor = grid->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"));
        valor->displayFormat = QStringLiteral("###,###,##0.00");
        grid->setDataSource(&itens.source);
        form.resize(600, 300);
        if (show)
            tui::showActive(&form);
    }
    // Searches by pointer among the columns the model has at the moment, so it stays right after a
    // move. The row is a view row. A column that is not shown gives an invalid index, whose data
    // is an invalid QVariant.
    QModelIndex cell(int row, GridColumn* c) const
    {
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            if (grid->model()->columnAt(i) == c)
                return grid->model()->index(row, i);
        return {};
    }
    // Goes through the display role, so the text has passed the column's format or lookup.
    QString text(int row, GridColumn* c) const { return cell(row, c).data(Qt::DisplayRole).toString(); }
};

} // namespace

TEST(Grid, CellsShowTheDatasetRowsWithTheirFormats)
{
    Itens itens;
    GridWindow w(itens, false);
    EXPECT_EQ(w.grid->model()->rowCount(), 3);
    // The pattern is written with a comma for thousands and a point for decimals, but the text
    // shown swaps them: 1234.5 gives 1.234,50.
    EXPECT_EQ(w.text(0, w.valor), QStringLiteral("1.234,50"));
    EXPECT_EQ(w.text(2, w.valor), QStringLiteral("0,25"));
    EXPECT_EQ(w.text(1, w.descricao), QStringLiteral("Porca"));
    EXPECT_EQ(w.cell(0, w.sel).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Section 1 is the code column, as the tick column takes section 0.
    EXPECT_EQ(w.grid->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Código"));

    // The row is added through the dataset alone; the grid picks it up without being told.
    itens.add(40, "Prego", 3);
    EXPECT_EQ(w.grid->model()->rowCount(), 4);
    itens.table.first();
    // Removes Parafuso, the first of four rows, so three stay and Porca moves up to view row 0.
    itens.table.remove();
    EXPECT_EQ(w.grid->model()->rowCount(), 3);
    EXPECT_EQ(w.text(0, w.descricao), QStringLiteral("Porca"));
}

TEST(Grid, FooterSumsAndCountsTheShownRowsAndFollowsPosts)
{
    Itens itens;
    GridWindow w(itens, false);
    w.valor->footer = {GridSummary::Sum, QStringLiteral("###,###,###,##0.00")};
    w.codigo->footer = {GridSummary::Count, {}};
    w.descricao->footer = {GridSummary::Count, {}};
    // The hook receives the computed value, here the count 3, and replaces the text that would be
    // shown.
    w.descricao->onGetFooterText = [](GridColumn&, const QVariant& v, QString& text) {
        text = QStringLiteral("%1 itens").arg(v.toLongLong());
    };
    w.grid->setFooterVisible(true);
    // The footers were assigned straight to members of the columns; this call makes the grid take
    // them in.
    w.grid->columnsChanged();
    EXPECT_EQ(w.grid->footerText(w.valor), QStringLiteral("1.244,75"));
    EXPECT_EQ(w.grid->footerText(w.codigo), QStringLiteral("3"));
    EXPECT_EQ(w.grid->footerText(w.descricao), QStringLiteral("3 itens"));

    itens.table.edit();
    itens.table[QStringLiteral("VALOR_TOTAL")].setAsFloat(1000);
    itens.table.post();
    // The cursor is on the first row, so 1234.5 became 1000 and the sum is 1000 + 10 + 0.25. The
    // footer follows the post with no call to the grid.
    EXPECT_EQ(w.grid->footerText(w.valor), QStringLiteral("1.010,25"));
    w.grid->setColumnFilter(w.descricao, {QStringLiteral("Porca")});
    // A filtered-out row does not count: Porca's 10 is all that is left.
    EXPECT_EQ(w.grid->footerText(w.valor), QStringLiteral("10,00"));
}

TEST(Grid, ACheckBoxCellPostsItsTickAtOnce)
{
    Itens itens;
    GridWindow w(itens);
    int changed = 0;
    w.grid->onCheckChanged = [&](GridColumn& c) { ++changed; EXPECT_EQ(&c, w.sel); };
    const QRect r = w.grid->view()->visualRect(w.cell(1, w.sel));
    // The click does three things: it makes row 1 current, turns "0" into "1" and posts. The
    // Browse state checked below shows that no edit is left open.
    QTest::mouseClick(w.grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(itens.table.recNo(), 2);
    EXPECT_EQ(itens.at("SELECIONADO"), QStringLiteral("1"));
    EXPECT_EQ(itens.table.state(), DatasetState::Browse);
    EXPECT_EQ(w.cell(1, w.sel).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // The click left the tick cell current, so the space bar acts on the same cell and turns it
    // back to "0". That is the second change counted.
    QTest::keyClick(w.grid->view(), Qt::Key_Space);
    EXPECT_EQ(itens.at("SELECIONADO"), QStringLiteral("0"));
    EXPECT_EQ(changed, 2);

    // A read-only column ignores the key. If it did not, the field would now be "1".
    w.sel->readOnly = true;
    QTest::keyClick(w.grid->view(), Qt::Key_Space);
    EXPECT_EQ(itens.at("SELECIONADO"), QStringLiteral("0"));
}

TEST(Grid, TheCursorFollowsTheGridAndTheGridTheCursor)
{
    Itens itens;
    GridWindow w(itens);
    // From the grid to the dataset: a new current index scrolls the dataset to Arruela, the third
    // row. The next two lines check the opposite direction.
    w.grid->view()->setCurrentIndex(w.cell(2, w.descricao));
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("Arruela"));
    itens.table.first();
    EXPECT_EQ(w.grid->view()->currentIndex().row(), 0);

    // Aborting in beforeScroll vetoes the move. The grid must then put its own current cell back
    // to row 0, or it would point at a row other than the dataset's.
    itens.table.beforeScroll = [](platform::db::Dataset&) { platform::db::abort(); };
    w.grid->view()->setCurrentIndex(w.cell(1, w.descricao));
    EXPECT_EQ(itens.table.recNo(), 1);
    EXPECT_EQ(w.grid->view()->currentIndex().row(), 0);
}

// Rows read again (a row added, the dataset closed and opened) leave the current cell in the
// column the user chose, on the dataset's current row.
TEST(Grid, RowsReadAgainKeepTheCurrentColumn)
{
    Itens itens;
    GridWindow w(itens);
    QTableView* v = w.grid->view();
    // Picks the last column rather than the first, so a grid that fell back to its first column
    // after a reload would fail here.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(w.cell(1, w.valor)).center());
    ASSERT_EQ(v->currentIndex(), w.cell(1, w.valor));
    // The append moves the dataset to the new fourth row, and the current cell has to follow to
    // row 3 in the same column.
    itens.add(40, "Rebite", 3);
    EXPECT_EQ(itens.table.currentRow(), 3);
    EXPECT_EQ(v->currentIndex(), w.cell(3, w.valor));
    // Switching the source off and on makes the grid lose and read its rows again without touching
    // the dataset.
    w.grid->dataSource()->setEnabled(false);
    w.grid->dataSource()->setEnabled(true);
    itens.table.first();
    EXPECT_EQ(v->currentIndex(), w.cell(0, w.valor));
}

TEST(Grid, ColumnsMoveBetweenBandsAtRunTime)
{
    Itens itens;
    GridWindow w(itens, false);
    // addBand returns the number by which the later calls name the band.
    const int material = w.grid->addBand(QStringLiteral("Material"));
    const int valores = w.grid->addBand(QStringLiteral("Valores"));
    for (GridColumn* c : {w.sel, w.codigo, w.descricao})
        w.grid->moveColumnToBand(c, material);
    w.grid->moveColumnToBand(w.valor, valores);
    EXPECT_EQ(w.grid->bandColumns(material), (std::vector<GridColumn*>{w.sel, w.codigo, w.descricao}));

    // The last argument is the position inside the band: 0 puts the description before the amount,
    // while the moves above, made without it, appended.
    w.grid->moveColumnToBand(w.descricao, valores, 0);
    EXPECT_EQ(w.grid->bandColumns(material), (std::vector<GridColumn*>{w.sel, w.codigo}));
    EXPECT_EQ(w.grid->bandColumns(valores), (std::vector<GridColumn*>{w.descricao, w.valor}));
    // Columns are numbered band by band: two in Material, then the description and the amount in
    // Valores.
    EXPECT_EQ(w.grid->model()->columnAt(2), w.descricao);
    EXPECT_EQ(w.grid->model()->columnAt(3), w.valor);

    // Hiding the band takes its two columns out of the model instead of just narrowing them, so
    // two of the four remain.
    w.grid->band(material).visible = false;
    w.grid->columnsChanged();
    EXPECT_EQ(w.grid->model()->columnCount(), 2);
}

TEST(Grid, F3AndTheCellButtonRunTheColumnsSearch)
{
    Itens itens;
    GridWindow w(itens);
    w.codigo->kind = GridColumn::ButtonEdit;
    QStringList searched;
    // The handler reads the dataset and not a row argument, so the row whose button was used has
    // to be current before it runs.
    w.codigo->onButtonClick = [&](GridColumn&) { searched << itens.at("DESCRICAO"); };
    // Decided row by row: Porca gets no button, so the F3 pressed there must add nothing to the
    // list.
    w.codigo->showButton = [](const GridRow& row) { return row.text("DESCRICAO") != QStringLiteral("Porca"); };
    w.grid->columnsChanged();
    w.grid->view()->setFocus();
    w.grid->view()->setCurrentIndex(w.cell(0, w.codigo));
    QTest::keyClick(w.grid->view(), Qt::Key_F3);
    w.grid->view()->setCurrentIndex(w.cell(1, w.codigo));
    QTest::keyClick(w.grid->view(), Qt::Key_F3);           // no button on this row
    const QRect r = w.grid->view()->visualRect(w.cell(2, w.codigo));
    // Four pixels inside the right edge falls on the button. Row 2 was not current, so this one
    // click both moves the cursor to Arruela and runs the search.
    QTest::mouseClick(w.grid->view()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(searched, (QStringList{QStringLiteral("Parafuso"), QStringLiteral("Arruela")}));
}

// A disabled cell button keeps its hint but neither F3 nor a click runs it.
TEST(Grid, ADisabledCellButtonKeepsItsHintAndDoesNothing)
{
    Itens itens;
    GridWindow w(itens);
    w.codigo->kind = GridColumn::ButtonEdit;
    w.codigo->buttonHint = QStringLiteral("Histórico de Manifesto");
    // The button is still shown, unlike one that showButton leaves out, which is why its hint can
    // still be read.
    w.codigo->buttonEnabled = false;
    int cliques = 0;
    w.codigo->onButtonClick = [&](GridColumn&) { ++cliques; };
    w.grid->columnsChanged();
    w.grid->view()->setFocus();
    w.grid->view()->setCurrentIndex(w.cell(0, w.codigo));
    QTest::keyClick(w.grid->view(), Qt::Key_F3);
    const QRect r = w.grid->view()->visualRect(w.cell(0, w.codigo));
    // Aims at the button itself and not the middle of the cell, so a zero count really means that
    // the button refused the click.
    QTest::mouseClick(w.grid->view()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
    EXPECT_EQ(cliques, 0);
    EXPECT_EQ(w.cell(0, w.codigo).data(Qt::ToolTipRole).toString(), QStringLiteral("Histórico de Manifesto"));
    // Takes effect at the next key press, with no columnsChanged in between.
    w.codigo->buttonEnabled = true;
    QTest::keyClick(w.grid->view(), Qt::Key_F3);
    EXPECT_EQ(cliques, 1);
}

// Tab leaves a read-only grid for the next control; an editable grid walks its cells.
TEST(Grid, TabLeavesAReadOnlyGridAndWalksTheCellsOfAnEditableOne)
{
    Itens itens;
    GridWindow w(itens, false);
    // Created after the grid, which makes it the next control in the tab order.
    auto* depois = new Edit(&w.form, QStringLiteral("Edit_Depois"));
    w.form.layout()->addWidget(depois);
    tui::showActive(&w.form);
    // The read-only pass moves the focus away to the edit, so the focus and the current cell are
    // set again at the start of each pass.
    for (bool somenteLeitura : {true, false}) {
        SCOPED_TRACE(somenteLeitura ? "read-only" : "editable");
        w.grid->setReadOnly(somenteLeitura);
        w.grid->view()->setFocus();
        w.grid->view()->setCurrentIndex(w.cell(0, w.codigo));
        QTest::keyClick(w.grid->view(), Qt::Key_Tab);
        if (somenteLeitura) {
            EXPECT_EQ(QApplication::focusWidget(), depois);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), w.grid->view());
            // The current cell was the code, so one Tab inside the editable grid reaches the
            // description.
            EXPECT_EQ(w.grid->focusedColumn(), w.descricao);
        }
    }
}

TEST(Grid, FiltersAndSelectionsAreWalkedWithTheCursorOnEachRow)
{
    Itens itens;
    GridWindow w(itens);
    // The texts come back sorted, not in the dataset's order of Parafuso, Porca, Arruela.
    EXPECT_EQ(w.grid->distinctTexts(w.descricao),
              (QStringList{QStringLiteral("Arruela"), QStringLiteral("Parafuso"), QStringLiteral("Porca")}));
    w.grid->setColumnFilter(w.descricao, {QStringLiteral("Arruela"), QStringLiteral("Parafuso")});
    EXPECT_EQ(w.grid->shownRowCount(), 2);
    QStringList seen;
    // The cursor is put on the last row so that the recNo check below can tell whether the walk
    // restores it.
    itens.table.last();
    w.grid->forEachShownRow([&] { seen << itens.at("DESCRICAO"); });
    // The walk goes in row order and ignores the order in which the filter listed its texts.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Parafuso"), QStringLiteral("Arruela")}));
    EXPECT_EQ(itens.table.recNo(), 3);   // back where it was
    w.grid->clearFilters();

    w.grid->setMultiSelect(true);
    auto* sm = w.grid->view()->selectionModel();
    // The Rows flag extends the selection to the whole row, whichever cell is named.
    sm->select(w.cell(0, w.codigo), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(w.cell(2, w.codigo), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(w.grid->selectedRows(), (std::vector<int>{0, 2}));
    double total = 0;
    // The callback reads the dataset, so the grid has to move the cursor to each selected row
    // before calling it: 1234.5 + 0.25 = 1234.75.
    w.grid->forEachSelectedRow([&] { total += itens.table[QStringLiteral("VALOR_TOTAL")].asFloat(); });
    EXPECT_DOUBLE_EQ(total, 1234.75);
    // The order the user picked the rows in: a row picked later comes later, whatever its place.
    sm->clearSelection();
    for (int linha : {2, 0, 1})
        sm->select(w.cell(linha, w.codigo), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The same three rows asked for in two ways: this call keeps the picking order, the next one
    // sorts by row.
    EXPECT_EQ(w.grid->selectedRowsInSelectionOrder(), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(w.grid->selectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST(Grid, TitleClickHookOrInMemorySort)
{
    Itens itens;
    GridWindow w(itens);
    QStringList clicked;
    w.grid->onTitleClick = [&](GridColumn& c) { clicked << c.fieldName; };
    // Emits the header's signal directly, which stands for a click on title 2, the description.
    w.grid->view()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("DESCRICAO")});
    // With a hook installed the grid still keeps the direction, ascending at first and descending
    // at the second click, so the hook can ask for it, but it leaves the rows where they are.
    EXPECT_TRUE(w.grid->isSortedAscending(w.descricao));
    w.grid->view()->horizontalHeader()->sectionClicked(2);
    EXPECT_FALSE(w.grid->isSortedAscending(w.descricao));
    EXPECT_EQ(w.text(0, w.descricao), QStringLiteral("Parafuso"));   // the hook sorts, not the grid

    w.grid->onTitleClick = nullptr;
    // Without a hook the grid sorts by itself: by amount that is 0.25, 10, 1234.5, so Arruela
    // comes first and Parafuso last.
    w.grid->view()->horizontalHeader()->sectionClicked(3);
    EXPECT_EQ(w.text(0, w.descricao), QStringLiteral("Arruela"));
    EXPECT_EQ(w.text(2, w.descricao), QStringLiteral("Parafuso"));

    // Texts sort without regard to case or accents, whatever the locale of the process.
    itens.add(40, "Ábaco", 1);
    itens.add(50, "zarcão", 1);
    itens.add(60, "arame", 1);
    w.grid->sortBy(w.descricao, Qt::AscendingOrder);
    QStringList order;
    for (int i = 0; i < w.grid->shownRowCount(); ++i)
        order << w.grid->cellText(i, w.descricao);
    // Compared as plain letters, "abaco" precedes "arame", which precedes "arruela". A comparison
    // by code point would put the capitals before "arame" and send "Ábaco" to the very end.
    EXPECT_EQ(order, (QStringList{QStringLiteral("Ábaco"), QStringLiteral("arame"), QStringLiteral("Arruela"),
                                  QStringLiteral("Parafuso"), QStringLiteral("Porca"), QStringLiteral("zarcão")}));
}

TEST(Grid, EnterMovesToTheNextColumnAndWraps)
{
    Itens itens;
    GridWindow w(itens);
    // The rule belongs to the form, but inside the grid the next control is the next column.
    w.form.setEnterRule(EnterRule::NextControl);
    w.grid->setReadOnly(true);
    w.grid->view()->setFocus();
    w.grid->view()->setCurrentIndex(w.cell(1, w.descricao));
    QTest::keyClick(w.grid->view(), Qt::Key_Return);
    EXPECT_EQ(w.grid->focusedColumn(), w.valor);
    QTest::keyClick(w.grid->view(), Qt::Key_Return);
    // The amount is the last column, so Enter returns to the first one. The row check below shows
    // that it stays on the same row.
    EXPECT_EQ(w.grid->focusedColumn(), w.sel);
    EXPECT_EQ(w.grid->view()->currentIndex().row(), 1);
}

// A column that takes no focus (the order and description of an invoice's links) is skipped by
// Tab, Shift+Tab and Enter, which wrap over the rows; a click on it moves the row only. A
// column without filtering offers no menu on its title.
TEST(Grid, ColumnsWithoutFocusAreSkippedAndColumnsWithoutFilterOfferNoMenu)
{
    Itens itens;
    GridWindow w(itens);
    w.form.setEnterRule(EnterRule::NextControl);
    // Two independent switches on one column: the first concerns the current cell, the second the
    // menu of the title.
    w.descricao->focusable = false;
    w.descricao->filterable = false;
    w.grid->columnsChanged();
    w.grid->view()->setFocus();
    w.grid->view()->setCurrentIndex(w.cell(0, w.codigo));
    struct Passo {
        Qt::Key tecla;
        int linha;
        GridColumn* coluna;
    };
    // From the code on row 0, Tab jumps over the description to the amount, the next Tab runs on
    // to the first cell of row 1, and Shift+Tab comes back. Enter, unlike Tab, wraps inside row 0:
    // tick, code, amount.
    const Passo passos[] = {{Qt::Key_Tab, 0, w.valor},     {Qt::Key_Tab, 1, w.sel},     {Qt::Key_Backtab, 0, w.valor},
                            {Qt::Key_Return, 0, w.sel},    {Qt::Key_Return, 0, w.codigo}, {Qt::Key_Return, 0, w.valor}};
    for (const Passo& p : passos) {
        QTest::keyClick(w.grid->view(), p.tecla);
        EXPECT_EQ(w.grid->view()->currentIndex().row(), p.linha) << int(p.tecla);
        EXPECT_EQ(w.grid->focusedColumn(), p.coluna) << int(p.tecla);
    }
    const QModelIndex descricao = w.cell(2, w.descricao);
    QTest::mouseClick(w.grid->view()->viewport(), Qt::LeftButton, {}, w.grid->view()->visualRect(descricao).center());
    EXPECT_EQ(w.grid->view()->currentIndex().row(), 2);
    // The click fell on the description, which takes no focus, so the current cell keeps the
    // column it had and changes its row alone.
    EXPECT_EQ(w.grid->focusedColumn(), w.valor);
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("Arruela"));

    QHeaderView* titulos = w.grid->view()->horizontalHeader();
    for (GridColumn* c : {w.descricao, w.valor}) {
        bool abriu = false;
        // Queued before the request, because a menu that runs its own event loop would hold up the
        // emit below until something closes it. The timer notes that a menu is open and closes it.
        QTimer::singleShot(0, [&] {
            if (QWidget* m = QApplication::activePopupWidget()) {
                abriu = true;
                m->close();
            }
        });
        const int secao = w.cell(0, c).column();
        emit titulos->customContextMenuRequested(QPoint(titulos->sectionViewportPosition(secao) + 5, 5));
        // When no menu opens, the timer has not fired yet. It has to run here, while the local
        // flag it refers to still exists.
        QCoreApplication::processEvents();
        EXPECT_EQ(abriu, c->filterable) << c->caption.toStdString();
    }
}

TEST(Grid, EditingACellWritesTheField)
{
    Itens itens;
    GridWindow w(itens);
    // The cursor was on the first row: writing into row 1 first moves the dataset there and then
    // opens the edit. The row stays in Edit state, where a tick would have been posted.
    EXPECT_TRUE(w.grid->model()->setData(w.cell(1, w.descricao), QStringLiteral("Porca sextavada"), Qt::EditRole));
    EXPECT_EQ(itens.table.recNo(), 2);
    EXPECT_EQ(itens.table.state(), DatasetState::Edit);
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("Porca sextavada"));
    itens.table[QStringLiteral("CODIGO_MATERIAL")].readOnly = true;
    // A read-only field closes its own column while the other columns stay editable; the grid's
    // switch further down closes the description as well.
    EXPECT_FALSE(w.grid->model()->flags(w.cell(1, w.codigo)) & Qt::ItemIsEditable);
    EXPECT_TRUE(w.grid->model()->flags(w.cell(1, w.descricao)) & Qt::ItemIsEditable);
    w.grid->setReadOnly(true);
    EXPECT_FALSE(w.grid->model()->flags(w.cell(1, w.descricao)) & Qt::ItemIsEditable);
}

TEST(Grid, CustomDrawHookColoursCells)
{
    Itens itens;
    GridWindow w(itens, false);
    // The hook fills in a style and leaves alone what it does not want to change. Parafuso is the
    // one amount above 100, and Porca gets just the strikeout.
    w.grid->onCustomDrawCell = [](const GridRow& row, const GridColumn&, CellStyle& s) {
        if (row.value(QStringLiteral("VALOR_TOTAL")).toDouble() > 100)
            s.text = Qt::red;
        if (row.text(QStringLiteral("DESCRICAO")) == QStringLiteral("Porca"))
            s.font.setStrikeOut(true);
    };
    EXPECT_EQ(w.cell(0, w.descricao).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // No colour was set for this row, so the role is left invalid and the view uses its usual text
    // colour.
    EXPECT_FALSE(w.cell(1, w.descricao).data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(w.cell(1, w.descricao).data(Qt::FontRole).value<QFont>().strikeOut());
}

TEST(Grid, TheHookColoursTheSelectedRowsInsteadOfTheHighlight)
{
    Itens itens;
    GridWindow w(itens);
    const QColor navy(10, 36, 106);
    w.grid->onCustomDrawCell = [&](const GridRow&, const GridColumn&, CellStyle& s) {
        // The style says whether the row is selected, and the colours set here have to win over
        // the view's own highlight.
        if (s.selected) {
            s.background = navy;
            s.text = Qt::white;
        }
    };
    auto backgroundAt = [&](int row) {
        const QImage image = w.grid->view()->viewport()->grab().toImage();
        const QRect r = w.grid->view()->visualRect(w.cell(row, w.descricao));
        // Samples near the right edge at mid height, where the short texts leave the background
        // free.
        return image.pixelColor(r.right() - 2, r.center().y());
    };
    EXPECT_EQ(backgroundAt(0), navy);                    // the current row
    EXPECT_NE(backgroundAt(1), navy);

    w.grid->setMultiSelect(true);                        // every selected row is told it is selected
    // Adds row 2 to the selection without moving the current row, so the colour must come from the
    // selection and not from the cursor.
    w.grid->view()->selectionModel()->select(w.cell(2, w.descricao),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(backgroundAt(2), navy);
    EXPECT_NE(backgroundAt(1), navy);
}

TEST(Grid, DetailRowsShowTheMastersOwnRows)
{
    Itens itens;
    platform::db::MemTable pedidos;
    pedidos.addFieldDef(QStringLiteral("CODIGO_MATERIAL"), FieldKind::Integer);
    pedidos.addFieldDef(QStringLiteral("PEDIDO"), FieldKind::Integer);
    pedidos.open();
    // Material 10 has two orders, 30 has one and 20 has none, so a detail grid that ignored its
    // master would show three rows.
    for (auto [m, p] : {std::pair{10, 100}, std::pair{10, 101}, std::pair{30, 300}}) {
        pedidos.append();
        pedidos[QStringLiteral("CODIGO_MATERIAL")].setAsInteger(m);
        pedidos[QStringLiteral("PEDIDO")].setAsInteger(p);
        pedidos.post();
    }
    // Declared before the window, because the detail grids read from it for as long as the window
    // lives.
    platform::db::DataSource dsPedidos(&pedidos);
    GridWindow w(itens);
    // Returns a grid that serves as the pattern: the column added to it turns up in the detail
    // grid that is opened below a master row.
    Grid* tmpl = w.grid->setDetailLevel(&dsPedidos, QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("CODIGO_MATERIAL"));
    tmpl->addColumn(QStringLiteral("PEDIDO"), QStringLiteral("Pedido"));
    QList<int> collapsed;
    w.grid->onCollapsed = [&](int row) { collapsed << row; };

    w.grid->setExpanded(0, true);
    // The open detail takes a view row of its own, so the model has 3 + 1 rows, whereas
    // shownRowCount still counts the three masters.
    EXPECT_EQ(w.grid->model()->rowCount(), 4);
    EXPECT_TRUE(w.grid->model()->isDetailRow(1));
    EXPECT_EQ(w.grid->shownRowCount(), 3);
    // The detail grid is a widget laid over the detail row and is found through that row's first
    // cell.
    auto* detail = dynamic_cast<Grid*>(w.grid->view()->indexWidget(w.grid->model()->index(1, 0)));
    ASSERT_NE(detail, nullptr);
    // Of the three orders just 100 and 101 belong to material 10.
    EXPECT_EQ(detail->shownRowCount(), 2);
    EXPECT_EQ(detail->cellText(1, detail->column(QStringLiteral("PEDIDO"))), QStringLiteral("101"));

    w.grid->collapseAll();
    EXPECT_EQ(w.grid->model()->rowCount(), 3);
    // One entry: the hook ran for the master that was open and not for the two already closed.
    EXPECT_EQ(collapsed, QList<int>{0});

    // The expanded masters follow deleted rows; a dataset opened again starts collapsed.
    w.grid->setExpanded(2, true);                   // Arruela, material 30
    itens.table.first();
    // With the first row gone, Arruela moves from dataset row 2 to row 1 and has to take its open
    // state along.
    itens.table.remove();
    EXPECT_FALSE(w.grid->isExpanded(0));
    ASSERT_TRUE(w.grid->isExpanded(1));
    // View rows 0 and 1 are the two masters left, so the detail of the second one is at view row
    // 2.
    detail = dynamic_cast<Grid*>(w.grid->view()->indexWidget(w.grid->model()->index(2, 0)));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->cellText(0, detail->column(QStringLiteral("PEDIDO"))), QStringLiteral("300"));
    itens.table.disableControls();                  // a walk over the rows keeps what is expanded
    itens.table.enableControls();
    EXPECT_TRUE(w.grid->isExpanded(1));
    // Closing the dataset ends the expansion, so the row count is back to the masters alone.
    itens.table.close();
    itens.table.open();
    EXPECT_FALSE(w.grid->isExpanded(1));
    EXPECT_EQ(w.grid->model()->rowCount(), itens.table.rowCount());
}

// The user opens a master row by its expander at the row's left, which first makes the row
// current (a window may refuse the move, or collapse every row at it), or by "+" and "-" on
// the current row; a detail row has no expander.
TEST(Grid, TheExpanderMakesItsRowCurrentAndOpensOrClosesIt)
{
    Itens itens;
    platform::db::MemTable pedidos;
    pedidos.addFieldDef(QStringLiteral("CODIGO_MATERIAL"), FieldKind::Integer);
    pedidos.addFieldDef(QStringLiteral("PEDIDO"), FieldKind::Integer);
    pedidos.open();
    for (auto [m, p] : {std::pair{10, 100}, std::pair{30, 300}}) {
        pedidos.append();
        pedidos[QStringLiteral("CODIGO_MATERIAL")].setAsInteger(m);
        pedidos[QStringLiteral("PEDIDO")].setAsInteger(p);
        pedidos.post();
    }
    platform::db::DataSource dsPedidos(&pedidos);
    GridWindow w(itens);
    w.grid->setDetailLevel(&dsPedidos, QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("CODIGO_MATERIAL"))
        ->addColumn(QStringLiteral("PEDIDO"), QStringLiteral("Pedido"));
    bool recusa = false;
    itens.table.beforeScroll = [&](platform::db::Dataset&) {
        // The refusal is thrown before the collapse, so a refused move changes neither the cursor
        // nor the open rows.
        if (recusa)
            throw platform::db::Abort();
        w.grid->collapseAll();   // as the items grid does at each scroll
    };
    // The expanders are drawn in the vertical header, so the clicks go to its viewport and not to
    // the cells.
    QHeaderView* linhas = w.grid->view()->verticalHeader();
    // Lets pending layout work finish, as the clicks are computed from the header's sizes and
    // positions.
    QApplication::processEvents();
    ASSERT_TRUE(linhas->isVisible());
    // Takes a view row, in which an open detail counts as a row, and clicks the middle of its
    // section.
    const auto clicaExpansor = [&](int viewRow) {
        QTest::mouseClick(linhas->viewport(), Qt::LeftButton, {},
                          QPoint(linhas->width() / 2, linhas->sectionViewportPosition(viewRow) + linhas->sectionSize(viewRow) / 2));
    };
    const auto tecla = [&](Qt::Key k) { QTest::keyClick(w.grid->view(), k); };
    const auto marca = [&](int viewRow) { return w.grid->model()->headerData(viewRow, Qt::Vertical, Qt::DisplayRole).toString(); };
    struct Passo {
        const char* acao;
        std::function<void()> faz;
        int atual;                // the dataset's current row after it
        QList<int> abertos;       // dataset rows open after it
    };
    // The steps build on each other. Opening row 0 moves the cursor, and the scroll hook closes
    // row 2 on the way. View row 1 is then the detail of row 0, so clicking it does nothing.
    // Clicking row 0 again causes no scroll and just closes it. In the last step nothing is open,
    // so view row 1 is the second item, and the refused move must leave it closed.
    const Passo passos[] = {
        {"expansor da terceira linha", [&] { clicaExpansor(2); }, 2, {2}},
        {"expansor da primeira fecha a terceira ao mover", [&] { clicaExpansor(0); }, 0, {0}},
        {"linha de detalhe nao tem expansor", [&] { clicaExpansor(1); }, 0, {0}},
        {"expansor da linha aberta a fecha", [&] { clicaExpansor(0); }, 0, {}},
        {"mais abre a atual", [&] { tecla(Qt::Key_Plus); }, 0, {0}},
        {"menos fecha a atual", [&] { tecla(Qt::Key_Minus); }, 0, {}},
        {"movimento recusado nao abre", [&] { recusa = true; clicaExpansor(1); recusa = false; }, 0, {}},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.acao);
        p.faz();
        EXPECT_EQ(itens.table.currentRow(), p.atual);
        // Asks for all dataset rows, so a row that stayed open by mistake is noticed too.
        for (int r = 0; r < itens.table.rowCount(); ++r)
            EXPECT_EQ(w.grid->isExpanded(r), p.abertos.contains(r)) << r;
    }
    w.grid->setExpanded(0, true);
    EXPECT_EQ(marca(0), QStringLiteral("\u25BE"));
    EXPECT_EQ(marca(1), QString()) << "the detail row";
    // With the first row open, view row 2 is the second item. It carries the closed mark although
    // no order here belongs to its material 20.
    EXPECT_EQ(marca(2), QStringLiteral("\u25B8"));
}

TEST(Grid, GroupedRowsGatherUnderAHeaderPerTextAndTheHeaderOpensAndClosesThem)
{
    // A barcode layout: each field belongs to the barcode or to the typed line.
    platform::db::MemTable campos;
    campos.addFieldDef(QStringLiteral("DESCRICAO_TIPO"), FieldKind::Text, 20);
    campos.addFieldDef(QStringLiteral("NOME_CAMPO"), FieldKind::Text, 20);
    campos.addFieldDef(QStringLiteral("TAMANHO"), FieldKind::Float);
    campos.open();
    auto add = [&](const char* tipo, const char* campo, double tamanho) {
        campos.append();
        campos[QStringLiteral("DESCRICAO_TIPO")].setAsString(QString::fromUtf8(tipo));
        campos[QStringLiteral("NOME_CAMPO")].setAsString(QString::fromLatin1(campo));
        campos[QStringLiteral("TAMANHO")].setAsFloat(tamanho);
        campos.post();
    };
    // The two kinds alternate, so the rows of a group are not neighbours in the dataset and have
    // to be gathered.
    add("Linha Digitável", "BANCO", 3);
    add("Código de Barra", "MOEDA", 1);
    add("Linha Digitável", "VALOR", 10);
    add("Código de Barra", "FATOR", 4.5);
    campos.first();
    platform::db::DataSource ds(&campos);
    Form form(nullptr, QStringLiteral("F_Campos"));
    auto* grid = new Grid(&form, QStringLiteral("cxGridConfig"));
    (new QVBoxLayout(&form))->addWidget(grid);
    GridColumn* nome = grid->addColumn(QStringLiteral("NOME_CAMPO"), QStringLiteral("Campo"));
    GridColumn* tamanho = grid->addColumn(QStringLiteral("TAMANHO"), QStringLiteral("Tamanho"));
    tamanho->footer = {GridSummary::Sum, QStringLiteral("0.0")};
    grid->setDataSource(&ds);
    // The grouping field is not one of the columns; its text appears in the group headers alone.
    grid->setGroupField(QStringLiteral("DESCRICAO_TIPO"), QStringLiteral("Tipo"));
    form.resize(500, 300);
    tui::showActive(&form);
    GridModel& m = *grid->model();
    auto text = [&](int row, int col) { return m.index(row, col).data(Qt::DisplayRole).toString(); };

    // Collapsed at first: one header per text, in ascending order; the footer counts every row.
    EXPECT_EQ(grid->groupValues(), (QStringList{QStringLiteral("Código de Barra"), QStringLiteral("Linha Digitável")}));
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_TRUE(m.isGroupRow(0));
    // A header stands for no dataset row, hence -1.
    EXPECT_EQ(m.datasetRow(0), -1);
    // The header text is built from the mark for closed, the caption given to setGroupField and
    // the text of the group.
    EXPECT_EQ(text(0, 0), QStringLiteral("\u25B8 Tipo: Código de Barra"));
    // Closed groups hide their rows from this count but not from the footer: 3 + 1 + 10 + 4.5 =
    // 18.5.
    EXPECT_EQ(grid->shownRowCount(), 0);
    EXPECT_EQ(grid->footerText(tamanho), QStringLiteral("18,5"));

    // Opened: the rows of each group in their own order, under their header.
    grid->expandAllGroups();
    ASSERT_EQ(m.rowCount(), 6);
    // Pairs of dataset row and field name, with -1 and null for a header. Rows 1 and 3 gather
    // under the first header, 0 and 2 under the second.
    const std::vector<std::pair<int, const char*>> esperado{{-1, nullptr}, {1, "MOEDA"}, {3, "FATOR"},
                                                            {-1, nullptr}, {0, "BANCO"}, {2, "VALOR"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.datasetRow(i), esperado[size_t(i)].first);
        EXPECT_EQ(m.isGroupRow(i), esperado[size_t(i)].second == nullptr);
        if (esperado[size_t(i)].second) {
            EXPECT_EQ(text(i, 0), QString::fromLatin1(esperado[size_t(i)].second));
        }
    }
    EXPECT_EQ(text(3, 0), QStringLiteral("\u25BE Tipo: Linha Digitável"));
    EXPECT_EQ(grid->shownRowCount(), 4);
    // The grid's own row numbers leave out the headers: MOEDA is 0, FATOR is 1 and BANCO is 2. The
    // model's numbers, used above, count them.
    EXPECT_EQ(grid->datasetRow(1), 3);
    EXPECT_EQ(grid->cellText(2, nome), QStringLiteral("BANCO"));

    // A click on a row moves the cursor; a click on a header closes its group and leaves the cursor.
    auto click = [&](int row) {
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                          grid->view()->visualRect(m.index(row, 1)).center());
    };
    // View row 5 is the last row of the second group, dataset row 2, VALOR.
    click(5);
    EXPECT_EQ(campos[QStringLiteral("NOME_CAMPO")].asString(), QStringLiteral("VALOR"));
    click(0);
    EXPECT_FALSE(grid->isGroupExpanded(QStringLiteral("Código de Barra")));
    // The header stays and its two rows go: 6 - 2 = 4.
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(campos[QStringLiteral("NOME_CAMPO")].asString(), QStringLiteral("VALOR"));
    // With the first group closed there are two headers and BANCO above VALOR, so dataset row 2
    // now lies at view row 3.
    EXPECT_EQ(m.viewRow(2), 3);

    // A row of a new text brings its group, collapsed; the open one stays open.
    add("Cheque", "CONTA", 8);
    EXPECT_EQ(grid->groupValues().front(), QStringLiteral("Cheque"));
    EXPECT_FALSE(grid->isGroupExpanded(QStringLiteral("Cheque")));
    EXPECT_TRUE(grid->isGroupExpanded(QStringLiteral("Linha Digitável")));
    // Three headers plus the two rows of the one open group. The new row is hidden in its closed
    // group, yet the footer counts its 8: 18.5 + 8 = 26.5.
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(grid->footerText(tamanho), QStringLiteral("26,5"));
}

TEST(Grid, BestFitWidensColumnsToTheirTexts)
{
    Itens itens;
    GridWindow w(itens, false);
    // Starts far too narrow, so a best fit that did nothing would fail.
    w.descricao->width = 5;
    itens.add(50, "Descrição bem mais comprida que as outras", 1);
    w.grid->bestFitColumns();
    // Compares with the first 18 characters alone: the whole text has 41, more than the 30
    // declared for the field.
    EXPECT_GT(w.descricao->width, w.grid->view()->fontMetrics().horizontalAdvance(QStringLiteral("Descrição bem mais")));
}

// A column the window left at the default width shows its whole caption; a width the window
// gave is kept, however narrow, and a short caption keeps the default.
TEST(Grid, DefaultWidthColumnsShowTheirWholeCaption)
{
    Itens itens;
    Form form(nullptr, QStringLiteral("F_Legendas"));
    auto* grid = new Grid(&form, QStringLiteral("cxGrid1"));
    (new QVBoxLayout(&form))->addWidget(grid);
    GridColumn* longa = grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Quantidade Estoque Convertida"));
    GridColumn* curta = grid->addColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Qtd"));
    GridColumn* dada = grid->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Custo Médio Unitário da Entrada"));
    // Assigned before columnsChanged, which must not widen it although its caption is much longer
    // than 60 pixels.
    dada->width = 60;
    grid->columnsChanged();
    grid->setDataSource(&itens.source);
    form.resize(900, 300);
    tui::showActive(&form);
    // Measures with the header's font, as the captions are drawn there and not in the cells.
    const QFontMetrics fm(grid->view()->horizontalHeader()->font());
    EXPECT_GT(grid->view()->columnWidth(0), fm.horizontalAdvance(longa->caption));
    // The short caption fits, so the default is kept exactly and not shrunk to the text.
    EXPECT_EQ(grid->view()->columnWidth(1), GridColumn::kDefaultWidth) << curta->caption.toStdString();
    EXPECT_EQ(grid->view()->columnWidth(2), 60);
}

// The same caption in grids whose headers have other fonts is measured in each one's font,
// whichever grid placed its columns last.
TEST(Grid, ACaptionIsMeasuredInItsOwnHeadersFont)
{
    const QString legenda = QStringLiteral("Quantidade Estoque Convertida da Entrada");
    Form form(nullptr, QStringLiteral("F_Fontes"));
    auto* layout = new QVBoxLayout(&form);
    std::vector<Grid*> grades;
    // The size 8 comes twice, with 16 between and 24 after. A width remembered by caption alone
    // would give one grid the width of another.
    for (const int pontos : {8, 16, 8, 24}) {
        auto* grade = new Grid(&form, QStringLiteral("cxGrid%1").arg(grades.size() + 1));
        layout->addWidget(grade);
        // Starts from the header's own font and changes just the size, so nothing else can explain
        // a difference in width.
        QFont fonte = grade->view()->horizontalHeader()->font();
        fonte.setPointSize(pontos);
        grade->view()->horizontalHeader()->setFont(fonte);
        grade->addColumn(QStringLiteral("DESCRICAO"), legenda);
        grades.push_back(grade);
    }
    // A second pass, once all four fonts are set, so that each grid is measured again after the
    // others have been measured.
    for (Grid* grade : grades) {
        SCOPED_TRACE(grade->objectName().toStdString());
        grade->columnsChanged();
        const QFontMetrics fm(grade->view()->horizontalHeader()->font());
        EXPECT_GT(grade->view()->columnWidth(0), fm.horizontalAdvance(legenda));
        // The upper bound leaves 80 pixels for margins. It catches a caption measured in a much
        // larger font, which the lower bound alone would let through.
        EXPECT_LT(grade->view()->columnWidth(0), fm.horizontalAdvance(legenda) + 80);
    }
    EXPECT_EQ(grades[0]->view()->columnWidth(0), grades[2]->view()->columnWidth(0));
    EXPECT_LT(grades[0]->view()->columnWidth(0), grades[1]->view()->columnWidth(0));
    EXPECT_LT(grades[1]->view()->columnWidth(0), grades[3]->view()->columnWidth(0));
}

// A grid whose columns change while nobody sees it places its header, viewport and scroll
// bars once it is shown again or drawn into a picture, where a grid changed on screen has them.
TEST(Grid, AGridChangedWhileHiddenIsPlacedWhenShownOrDrawn)
{
    // The three things that the view settles when it lays itself out: header height, viewport
    // rectangle and range of the horizontal scroll bar.
    struct Placement {
        int headerHeight;
        QRect viewport;
        int scrollMaximum;
    };
    const auto placement = [](const GridWindow& w) {
        QTableView* v = w.grid->view();
        return Placement{v->horizontalHeader()->height(), v->viewport()->geometry(), v->horizontalScrollBar()->maximum()};
    };
    // Twelve more columns are too wide for the window, so a horizontal scroll bar is needed. They
    // all show the same field, so each gets a name of its own.
    const auto widen = [](GridWindow& w) {
        for (int i = 0; i < 12; ++i)
            w.grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição %1").arg(i), GridColumn::Text,
                              QStringLiteral("descricao%1").arg(i));
    };
    Itens naTela;
    GridWindow visivel(naTela);
    widen(visivel);
    // Layout work may be waiting in the event queue, so it is let through before the measures are
    // taken.
    QCoreApplication::processEvents();
    const Placement esperada = placement(visivel);
    // The reference has to be meaningful: if both sides were zero, the comparisons below would
    // prove nothing.
    ASSERT_GT(esperada.headerHeight, 0);
    ASSERT_GT(esperada.scrollMaximum, 0);

    for (const bool desenhada : {false, true}) {
        SCOPED_TRACE(desenhada ? "drawn into a picture" : "shown again");
        Itens itens;
        GridWindow w(itens);   // shown once: its size is settled before it hides
        // Hidden before the columns are added, so the change falls in the time when nobody sees
        // the grid.
        w.form.hide();
        widen(w);
        // The picture is drawn while the window stays hidden, so the drawing itself has to bring
        // the layout up to date.
        if (desenhada)
            renderToImage(&w.form);
        else {
            tui::showActive(&w.form);
            QCoreApplication::processEvents();
        }
        const Placement obtida = placement(w);
        EXPECT_EQ(obtida.headerHeight, esperada.headerHeight);
        EXPECT_EQ(obtida.viewport, esperada.viewport);
        EXPECT_EQ(obtida.scrollMaximum, esperada.scrollMaximum);
    }
}

TEST(VerticalGrid, ShowsOneRecordAsRows)
{
    Itens itens;
    VerticalGrid v(nullptr, QStringLiteral("cxDBVerticalGrid1"));
    v.setDataSource(&itens.source);
    v.addRow(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    v.addRow(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor"), QStringLiteral("#,##0.00"));
    // The rows of this grid are fields: two were added, whatever the number of records.
    EXPECT_EQ(v.rowCountShown(), 2);
    EXPECT_EQ(v.valueText(1), QStringLiteral("1.234,50"));
    // The grid shows the dataset's current record, so moving the cursor changes its values without
    // any call to the grid.
    itens.table.next();
    EXPECT_EQ(v.valueText(0), QStringLiteral("Porca"));
    // Writes row 0, the description, into the current record, which is Porca after the move.
    EXPECT_TRUE(v.model()->setData(v.model()->index(0, 0), QStringLiteral("Porca M8"), Qt::EditRole));
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("Porca M8"));
}

TEST(ControlGrid, OnePanelPerRecord)
{
    Itens itens;
    // Takes two functions: the first makes the widget for a panel, the second fills it from the
    // row the grid hands over.
    ControlGrid g(nullptr, QStringLiteral("DBCtrlGrid1"),
                  [](QWidget* parent) { return new Label(parent, QStringLiteral("lbl")); },
                  [](QWidget* panel, const GridRow& row) {
                      // The cast holds because the function above makes labels and nothing else.
                      static_cast<QLabel*>(panel)->setText(row.text(QStringLiteral("DESCRICAO")));
                  });
    g.setDataSource(&itens.source);
    ASSERT_EQ(g.panelCount(), 3);
    EXPECT_EQ(static_cast<QLabel*>(g.panel(2))->text(), QStringLiteral("Arruela"));
    // The appended record gets its own panel as soon as it is posted.
    itens.add(40, "Prego", 1);
    EXPECT_EQ(g.panelCount(), 4);
}

TEST(Grid, TheTitleFilterMenuUsesTheLoadedCaptions)
{
    Itens itens;
    GridWindow w(itens, false);
    // Set before the menu is made, so that the menu can take the caption from the localizer.
    localizer().set(QStringLiteral("Grid"), QStringLiteral("FilterAll"), QStringLiteral("(Tudo)"));
    // The menu is made without a parent, so the test owns it; declared after the window, it is
    // deleted before the grid it acts on.
    std::unique_ptr<QMenu> menu(w.grid->filterMenu(w.descricao, nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);   // all, separator, three texts
    EXPECT_EQ(actions[0]->text(), QStringLiteral("(Tudo)"));
    // The texts follow the separator in sorted order: Arruela at 2, Parafuso at 3, Porca at 4.
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Parafuso"));
    // Unticking a text filters at once: Parafuso goes and two of the three rows are left.
    // Triggering the first entry brings them all back.
    actions[3]->setChecked(false);
    EXPECT_EQ(w.grid->shownRowCount(), 2);
    actions[0]->trigger();
    EXPECT_EQ(w.grid->shownRowCount(), 3);
    // The localizer is shared by the whole process, so the caption is removed again lest it reach
    // other tests.
    localizer().clear();
}

TEST(Grid, TicksKeepTheSelectionOfAMultiSelectGrid)
{
    Itens itens;
    GridWindow w(itens);
    w.grid->setMultiSelect(true);
    auto* sm = w.grid->view()->selectionModel();
    sm->select(w.cell(0, w.codigo), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    sm->select(w.cell(2, w.codigo), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Moves the current cell to the tick of row 2; NoUpdate leaves the two selected rows as they
    // are.
    sm->setCurrentIndex(w.cell(2, w.sel), QItemSelectionModel::NoUpdate);
    w.grid->view()->setFocus();
    QTest::keyClick(w.grid->view(), Qt::Key_Space);        // the tick: edit and post of row 3
    EXPECT_EQ(itens.at("SELECIONADO"), QStringLiteral("1"));
    // The tick edits and posts the row, which refreshes the view. Neither that nor the key may
    // reduce the selection to the current row.
    EXPECT_EQ(w.grid->selectedRows(), (std::vector<int>{0, 2}));
}

TEST(Grid, LookupDateAndHyperlinkCells)
{
    Itens itens;
    // Fields are defined with the table closed, and the rows are filled in after it is open again,
    // so they have the new field.
    itens.table.close();
    itens.table.addFieldDef(QStringLiteral("ENTRADA"), FieldKind::Date);
    itens.table.open();
    itens.add(10, "Parafuso", 1234.5);
    itens.add(20, "Porca", 10);
    itens.add(30, "Arruela", 0.25);
    itens.table.first();
    itens.table.edit();
    itens.table[QStringLiteral("ENTRADA")].setAsDateTime(QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    itens.table.post();
    // Just code 20 is listed, which gives one match and, for the other rows, the case of a code
    // not found.
    platform::db::MemTable materiais;
    materiais.addFieldDef(QStringLiteral("CODIGO"), FieldKind::Integer);
    materiais.addFieldDef(QStringLiteral("NOME"), FieldKind::Text, 30);
    materiais.open();
    materiais.append();
    materiais[QStringLiteral("CODIGO")].setAsInteger(20);
    materiais[QStringLiteral("NOME")].setAsString(QStringLiteral("Porca M8"));
    materiais.post();
    // Declared before the window, because the lookup column reads from it.
    platform::db::DataSource dsMateriais(&materiais);

    GridWindow w(itens);
    // A second column on a field that is already shown, so it gets a name of its own.
    GridColumn* nome = w.grid->addColumn(QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"),
                                         GridColumn::Lookup, QStringLiteral("colMaterial"));
    nome->lookupSource = &dsMateriais;
    // The cell's value is looked up in CODIGO, and the NOME of the row found is what the cell
    // shows.
    nome->lookupKeyField = QStringLiteral("CODIGO");
    nome->lookupListField = QStringLiteral("NOME");
    GridColumn* entrada = w.grid->addColumn(QStringLiteral("ENTRADA"), QStringLiteral("Entrada"), GridColumn::Date);
    QStringList opened;
    w.descricao->kind = GridColumn::Hyperlink;
    w.descricao->onHyperlinkClick = [&](GridColumn&) { opened << itens.at("DESCRICAO"); };
    w.grid->columnsChanged();

    EXPECT_EQ(w.text(1, nome), QStringLiteral("Porca M8"));
    // Code 10 is not in the lookup table, so the cell is empty rather than showing the bare code.
    EXPECT_EQ(w.text(0, nome), QString());
    EXPECT_EQ(w.text(0, entrada), QStringLiteral("09/03/2026"));
    EXPECT_TRUE(w.cell(0, w.descricao).data(Qt::FontRole).value<QFont>().underline());
    const QRect r = w.grid->view()->visualRect(w.cell(2, w.descricao));
    // The click on the link first makes row 2 current, since the handler reads Arruela from the
    // dataset.
    QTest::mouseClick(w.grid->view()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("Arruela")});
}

TEST(Grid, DateAndMemoCellEditorsWriteTheField)
{
    // One field more than usual and a single full row are enough here, as the helper below types
    // into view row 0.
    Itens itens;
    itens.table.close();
    itens.table.addFieldDef(QStringLiteral("VENCIMENTO"), FieldKind::Date);
    itens.table.open();
    itens.add(10, "Parafuso", 1);
    itens.table.first();
    GridWindow w(itens);
    GridColumn* venc = w.grid->addColumn(QStringLiteral("VENCIMENTO"), QStringLiteral("Data Vencimento"), GridColumn::Date);
    w.descricao->kind = GridColumn::Memo;
    w.grid->columnsChanged();

    const auto typeInCell = [&](GridColumn* c, const QString& text) {
        w.grid->view()->setFocus();
        w.grid->view()->setCurrentIndex(w.cell(0, c));
        w.grid->view()->edit(w.cell(0, c));
        // The editor has no name to look it up by; it is taken to be the widget that has the focus
        // once editing starts.
        QWidget* editor = QApplication::focusWidget();
        // Inside a lambda an ASSERT leaves the lambda and not the test, so the checks after the
        // call still run.
        ASSERT_NE(editor, nullptr);
        // A line editor gets its cursor at the start, so the digits fill it from the first
        // position. Otherwise all the text is selected, and the first key replaces it.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->home(false);
        else
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);          // a new line in a memo cell
            QTest::keyClicks(editor, lines[i]);
        }
        w.grid->view()->setCurrentIndex(w.cell(0, w.codigo));   // leaving the cell commits it
    };
    // Eight digits are enough: the editor supplies the separators, giving 10/04/2026, day first.
    typeInCell(venc, QStringLiteral("10042026"));
    EXPECT_EQ(itens.table[QStringLiteral("VENCIMENTO")].asDateTime().date(), QDate(2026, 4, 10));
    // April has 30 days, so the text is refused with a message and the field keeps the date
    // written before.
    typeInCell(venc, QStringLiteral("31042026"));
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("'31/04/2026' não é uma data válida")});
    EXPECT_EQ(itens.table[QStringLiteral("VENCIMENTO")].asDateTime().date(), QDate(2026, 4, 10));
    typeInCell(w.descricao, QStringLiteral("Parafuso\nsextavado"));
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("Parafuso\nsextavado"));
}

TEST(Grid, EditMaskOfACellShapesWhatIsTypedAndWritten)
{
    Itens itens;
    itens.table.close();
    itens.table.addFieldDef(QStringLiteral("VALIDADE"), FieldKind::Date);
    itens.table.addFieldDef(QStringLiteral("CPF"), FieldKind::Text, 14);
    itens.table.open();
    itens.add(10, "Parafuso", 1);
    itens.table.first();
    GridWindow w(itens);
    GridColumn* validade = w.grid->addColumn(QStringLiteral("VALIDADE"), QStringLiteral("Validade"));
    // The mask has three parts split by semicolons: the pattern, whether the literals are stored
    // (1) or left out (0), and the character that shows an empty position.
    validade->editMask = QStringLiteral("!99/99/0000;1;_");
    GridColumn* cpf = w.grid->addColumn(QStringLiteral("CPF"), QStringLiteral("CPF"));
    cpf->editMask = QStringLiteral("000.000.000-00;0;_");
    w.grid->columnsChanged();

    const auto typeInCell = [&](GridColumn* c, const QString& text) {
        w.grid->view()->setFocus();
        w.grid->view()->setCurrentIndex(w.cell(0, c));
        w.grid->view()->edit(w.cell(0, c));
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        // Confirms that the mask reached the editor as an input mask; otherwise it would take
        // letters as well.
        EXPECT_FALSE(line->inputMask().isEmpty());
        // The old value is deleted and the cursor put at the start, so the typed keys fill the
        // mask from its first position.
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        line->home(false);
        QTest::keyClicks(line, text);
        w.grid->view()->setCurrentIndex(w.cell(0, w.codigo));   // leaving the cell commits it
    };
    struct Case {
        GridColumn* column;
        const char* typed;
        const char* field;
        const char* stored;   // nullptr: null
    };
    // In the second case the letters a, b and x are dropped, and the digits 01062028 become
    // 01/06/2028. The CPF is stored as its eleven digits, without points and hyphen, because its
    // mask ends in ";0;_".
    const Case cases[] = {
        {validade, "31122027", "VALIDADE", "31/12/2027"},
        {validade, "ab0106x2028", "VALIDADE", "01/06/2028"},   // letters never reach the cell
        {validade, "", "VALIDADE", nullptr},
        {cpf, "12345678901", "CPF", "12345678901"},            // ";0": without the literals
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        typeInCell(k.column, QString::fromLatin1(k.typed));
        const platform::db::Field& f = itens.table[QString::fromLatin1(k.field)];
        if (k.stored)
            EXPECT_EQ(f.asString(), QString::fromLatin1(k.stored));
        else
            EXPECT_TRUE(f.isNull());
    }
    // None of the four inputs, the one that leaves the field null included, may have reported an
    // error.
    EXPECT_TRUE(tui::takeErrors().isEmpty());
}

TEST(Grid, HooksForHintsValidationAndFocusableRows)
{
    Itens itens;
    GridWindow w(itens);
    // Asked row by row; for a null text the cell offers no tooltip at all, as the second check
    // below shows.
    w.descricao->onGetCellHint = [](const GridRow& row) {
        return row.text(QStringLiteral("DESCRICAO")) == QStringLiteral("Porca")
            ? QStringLiteral("Clique aqui para visualizar os Detalhes da Manifestação") : QString();
    };
    // The value comes by reference: the hook may change what will be stored, or throw to refuse
    // it.
    w.descricao->onValidate = [](GridColumn&, QVariant& v) {
        if (v.toString().isEmpty())
            throw std::runtime_error("Informe a descrição");
        v = v.toString().toUpper();
    };
    w.grid->onCanFocusRecord = [](const GridRow& row, bool& allow) {
        // Decides by the row's own data, not by its position, so Arruela would be refused wherever
        // it stood.
        allow = row.text(QStringLiteral("CODIGO_MATERIAL")) != QStringLiteral("30");
    };
    EXPECT_EQ(w.cell(1, w.descricao).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Clique aqui para visualizar os Detalhes da Manifestação"));
    EXPECT_FALSE(w.cell(0, w.descricao).data(Qt::ToolTipRole).isValid());

    EXPECT_TRUE(w.grid->model()->setData(w.cell(1, w.descricao), QStringLiteral("porca m8"), Qt::EditRole));
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("PORCA M8"));
    // The exception does not reach the caller: setData answers false, the message goes to the
    // reported errors and the field keeps the text accepted before.
    EXPECT_FALSE(w.grid->model()->setData(w.cell(1, w.descricao), QString(), Qt::EditRole));
    EXPECT_EQ(itens.at("DESCRICAO"), QStringLiteral("PORCA M8"));
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("Informe a descrição")});
    // Closes the edit opened by setData, so that the refused move below is due to the focus hook
    // and not to an unfinished row.
    itens.table.post();

    w.grid->view()->setCurrentIndex(w.cell(2, w.descricao));   // row of material 30: refused
    // Both sides stay on the second row; the view must not remain on a row the dataset never went
    // to.
    EXPECT_EQ(itens.table.recNo(), 2);
    EXPECT_EQ(w.grid->view()->currentIndex().row(), 1);

    // Check box cells read "True"/"False", as the selection counters expect.
    itens.table.first();
    itens.table.edit();
    itens.table[QStringLiteral("SELECIONADO")].setAsString(QStringLiteral("1"));
    itens.table.post();
    EXPECT_EQ(w.grid->cellText(0, w.sel), QStringLiteral("True"));
    EXPECT_EQ(w.grid->cellText(1, w.sel), QStringLiteral("False"));
}

TEST(Grid, LeavingAColumnRunsItsExitHookWhichMayRefuseTheMove)
{
    Itens itens;
    GridWindow w(itens);
    w.form.setEnterRule(EnterRule::NextControl);
    QStringList deixadas;
    bool recusa = false;
    w.grid->onColExit = [&](GridColumn& c) {
        // Noted before the refusal, so a refused exit also appears in the list.
        deixadas << c.fieldName;
        // Just the description refuses to be left, so the other columns show the ordinary course.
        if (recusa && &c == w.descricao)
            platform::db::abort();
    };
    w.grid->view()->setFocus();
    // Called from code and not by the user: the column changes and the hook stays silent.
    w.grid->setFocusedColumn(w.codigo);   // the window's own move: no exit
    EXPECT_TRUE(deixadas.isEmpty());
    EXPECT_EQ(w.grid->focusedColumn(), w.codigo);

    struct Passo {
        const char* como;
        bool recusa;
        std::function<void()> move;
        GridColumn* coluna;   // where the current cell ends
        int linha;
        const char* deixada;  // the column whose exit ran (nullptr: none)
    };
    // Each step starts where the one before ended. After the refused Tab the description is still
    // current. Down keeps the column, so no exit runs even though the hook would refuse. The
    // refused click gets its row but not its column, and Enter at last moves on to the amount.
    const Passo passos[] = {
        {"Tab", false, [&] { QTest::keyClick(w.grid->view(), Qt::Key_Tab); }, w.descricao, 0, "CODIGO_MATERIAL"},
        {"Tab refused", true, [&] { QTest::keyClick(w.grid->view(), Qt::Key_Tab); }, w.descricao, 0, "DESCRICAO"},
        {"down, same column", true, [&] { QTest::keyClick(w.grid->view(), Qt::Key_Down); }, w.descricao, 1, nullptr},
        {"click on another row and column, refused", true,
         [&] {
             const QRect r = w.grid->view()->visualRect(w.cell(2, w.valor));
             QTest::mouseClick(w.grid->view()->viewport(), Qt::LeftButton, {}, r.center());
         },
         w.descricao, 2, "DESCRICAO"},
        {"Enter", false, [&] { QTest::keyClick(w.grid->view(), Qt::Key_Return); }, w.valor, 2, "DESCRICAO"},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.como);
        // Cleared for each step, so the list holds the exits of that step alone.
        deixadas.clear();
        recusa = p.recusa;
        p.move();
        EXPECT_EQ(w.grid->focusedColumn(), p.coluna);
        // recNo counts from 1 and the table of steps from 0.
        EXPECT_EQ(itens.table.recNo(), p.linha + 1);   // the row move stands
        EXPECT_EQ(deixadas, p.deixada ? QStringList{QString::fromLatin1(p.deixada)} : QStringList{});
    }
}

// A grid nobody has shown gives its view no model (the model connects a few dozen signals to
// it and the view places sections, widths and the current cell at every change). Whichever
// way its view is first wanted - shown, drawn into a picture or asked for - it then holds
// what a grid on screen through the same changes holds: rows, widths, sort and current row;
// the column widths are known before.
TEST(Grid, AGridNobodyHasShownTakesItsViewWithTheStateOfOneOnScreen)
{
    struct Estado {
        int linhas;
        std::vector<int> larguras;
        int atual;
        // The section that carries the sort mark, or -1 when no mark is shown.
        int ordem;
        std::vector<int> selecionadas;
    };
    const auto estado = [](GridWindow& w) {
        // For a grid that has not been shown, this very call gives the view its model. The third
        // case below relies on it.
        QTableView* v = w.grid->view();
        Estado e{v->model()->rowCount(), {}, v->currentIndex().row(),
                 v->horizontalHeader()->isSortIndicatorShown() ? v->horizontalHeader()->sortIndicatorSection() : -1,
                 w.grid->selectedRows()};
        for (int i = 0; i < v->model()->columnCount(); ++i)
            e.larguras.push_back(v->columnWidth(i));
        return e;
    };
    // The same changes are made to a grid on screen and to one nobody has seen: a column with a
    // long caption, a fixed width, a new row, a sort and a move of the cursor.
    const auto muda = [](GridWindow& w, Itens& itens) {
        GridColumn* longa = w.grid->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Completa do Material Comprado"),
                                              GridColumn::Text, QStringLiteral("descricaoLonga"));
        w.codigo->width = 55;
        w.grid->columnsChanged();
        itens.add(40, "Prego", 7);
        w.grid->sortBy(w.valor, Qt::DescendingOrder);
        itens.table.first();
        // Two rows on from the first in the dataset is Arruela, with 0.25 the smallest amount.
        // Sorted downwards (1234.5, 10, 7, 0.25) it lies at view row 3, not 2.
        itens.table.moveBy(2);
        return longa;
    };
    Itens naTela;
    GridWindow visivel(naTela);
    muda(visivel, naTela);
    QCoreApplication::processEvents();
    const Estado esperado = estado(visivel);
    // Checks the reference itself first, so the comparisons below do not rest on a wrong one.
    ASSERT_EQ(esperado.linhas, 4);
    ASSERT_EQ(esperado.atual, 3);   // the third item, last by value

    for (const char* como : {"shown", "drawn into a picture", "asked for its view"}) {
        SCOPED_TRACE(como);
        Itens itens;
        GridWindow w(itens, false);
        GridColumn* longa = muda(w, itens);
        // Looks the view up as a child because view() would attach the model and spoil the next
        // check.
        auto* vista = w.grid->findChild<QTableView*>();
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(vista->model(), nullptr);
        // The caption is measured without a model, so the column width already agrees with the
        // grid on screen.
        EXPECT_EQ(longa->width, visivel.grid->column(QStringLiteral("descricaoLonga"))->width);
        EXPECT_GT(longa->width, GridColumn::kDefaultWidth);
        if (std::string(como) == "shown") {
            tui::showActive(&w.form);
            QCoreApplication::processEvents();
        } else if (std::string(como) == "drawn into a picture")
            renderToImage(&w.form);
        // For the third case nothing was done until here: reading the state is what asks for the
        // view.
        const Estado obtido = estado(w);
        EXPECT_EQ(obtido.linhas, esperado.linhas);
        EXPECT_EQ(obtido.larguras, esperado.larguras);
        EXPECT_EQ(obtido.atual, esperado.atual);
        EXPECT_EQ(obtido.ordem, esperado.ordem);
        EXPECT_EQ(obtido.selecionadas, esperado.selecionadas);
        // Once it has the model the view follows the dataset as a shown one does.
        itens.table.first();
        // The cursor was on the third item, so this shows that the late model also passes on later
        // moves.
        EXPECT_EQ(w.grid->view()->currentIndex().row(), 0);
    }
}

// A click on the last row, half hidden below the grid's bottom edge, picks that row; the
// grid does not scroll under the mouse, so the double click that follows answers the same
// row and not the one below it.
TEST(Grid, ADoubleClickOnAHalfHiddenLastRowPicksThatRow)
{
    Itens itens;
    // Thirty more rows do not fit in a window 300 pixels high. They share one description, so the
    // codes 100 to 129 tell them apart.
    for (int i = 0; i < 30; ++i)
        itens.add(100 + i, "Item", i);
    itens.table.first();
    GridWindow w(itens);
    QString escolhido;
    // Notes the code of the dataset's current row at the double click, which shows the row that
    // was really picked.
    w.grid->onDblClick = [&] { escolhido = itens.at("CODIGO_MATERIAL"); };
    QTableView* v = w.grid->view();
    QCoreApplication::processEvents();
    const int altura = v->viewport()->height();
    int meia = -1;
    for (int r = 0; r < v->model()->rowCount(); ++r) {
        const QRect c = v->visualRect(w.cell(r, w.descricao));
        // The row that starts above the bottom edge and ends on or below it is the half-hidden
        // one.
        if (c.top() < altura && c.bottom() >= altura) {
            meia = r;
            break;
        }
    }
    if (meia < 0) {   // the rows end exactly at the edge: make the last row a half one
        // Taller rows shift all the boundaries, so that one row crosses the edge; then the search
        // is repeated.
        v->verticalHeader()->setDefaultSectionSize(v->verticalHeader()->defaultSectionSize() + 7);
        QCoreApplication::processEvents();
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            const QRect c = v->visualRect(w.cell(r, w.descricao));
            if (c.top() < altura && c.bottom() >= altura) {
                meia = r;
                break;
            }
        }
    }
    // At least 1, because row 0 is already current and a click on it would prove nothing.
    ASSERT_GE(meia, 1);
    const QRect celula = v->visualRect(w.cell(meia, w.descricao));
    // Two pixels below the row's top edge, since the middle of the row may lie outside the
    // viewport.
    const QPoint ponto(celula.center().x(), celula.top() + 2);
    // Read before the first click, while the row number still certainly means the row under the
    // point.
    const QString esperado = w.text(meia, w.codigo);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, ponto);
    EXPECT_EQ(itens.at("CODIGO_MATERIAL"), esperado);
    // Uses the same point again without asking for the cell's place: had the click scrolled the
    // grid, another row would now lie under it.
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, ponto);
    EXPECT_EQ(escolhido, esperado);
    EXPECT_EQ(itens.at("CODIGO_MATERIAL"), esperado);
}
