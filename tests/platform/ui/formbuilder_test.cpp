/*
 * Builds small windows from tables of control descriptions and checks the widgets, layouts and
 * field bindings that come out. A test fills an in-memory supplier row, makes a form with a
 * layout, hands both to a builder together with a data source, and then reads the result back by
 * control name, by layout position or through pointers that the table fills. The row is declared
 * before the form in each test, so the form and its bound controls are destroyed while the data
 * source still exists. Two helpers turn a layout cell and a step of the focus chain into values
 * that can be compared.
 */
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace platform::ui;
using namespace platform::ui::form;
using platform::db::FieldKind;
namespace tui = korva::test::ui;

namespace {

// A supplier row: code, name, the active flag and the entry date.
struct Fornecedor {
    // Declared before source, whose initialiser takes its address: the table is built first and
    // destroyed last.
    platform::db::MemTable table;
    platform::db::DataSource source{&table};
    Fornecedor()
    {
        table.addFieldDef(QStringLiteral("CODIGO"), FieldKind::Integer);
        table.addFieldDef(QStringLiteral("NOME"), FieldKind::Text, 40);
        table.addFieldDef(QStringLiteral("ATIVO"), FieldKind::Text, 1);
        table.addFieldDef(QStringLiteral("DATA"), FieldKind::Date);
        // The fields are defined before the open, and the row is appended after it.
        table.open();
        table.append();
        table[QStringLiteral("CODIGO")].setAsInteger(17);
        table[QStringLiteral("NOME")].setAsString(QStringLiteral("Frigorífico Serra"));
        // The row starts inactive, so ticking the check box has a visible effect: "0" becomes "1".
        table[QStringLiteral("ATIVO")].setAsString(QStringLiteral("0"));
        table.post();
    }
};

struct Cadastro {
    Form form{nullptr, QStringLiteral("F_Cadastro")};
    // Passing the form to the constructor installs the layout on it and gives the form its
    // ownership. The form has to be declared first because this initialiser uses it.
    QGridLayout* grade = new QGridLayout(&form);
};

// The cell a control was put into.
struct Posicao {
    int row, column, rowSpan, columnSpan;
    // Compares all four numbers, so one EXPECT_EQ covers both the cell and its spans.
    bool operator==(const Posicao&) const = default;
};
Posicao posicao(QGridLayout* g, QWidget* w)
{
    // A widget that is not in the layout keeps this value, which matches none of the expected
    // cells: their rows and columns start at 0 and their spans at 1.
    Posicao p{-1, -1, 0, 0};
    const int i = g->indexOf(w);
    if (i >= 0)
        g->getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
    return p;
}

// The next control Tab reaches after w (the focus chain, controls that take Tab only).
QWidget* proximoNaOrdem(QWidget* w)
{
    // The focus chain is a ring, so the walk ends when it is back at w, and null means no other
    // control takes Tab. Visibility is asked relative to the window because these forms are not
    // shown: isVisible() would be false for all their controls.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisibleTo(n->window()))
            return n;
    return nullptr;
}

} // namespace

TEST(FormBuilder, CreatesTheTableInOrderWithNamesCaptionsWidthsAndCells)
{
    Fornecedor f;
    Cadastro c;
    // These stay null unless the table fills them through to().
    DBEdit* codigo = nullptr;
    SpeedButton* busca = nullptr;
    CheckBox* reenvia = nullptr;
    // The builder is a temporary that is gone after this statement; the controls live on as
    // children of the form.
    FormBuilder(&c.form, c.grade, &f.source)
        .add({
            label("lbCodigo", "Código", {0, 0}),
            dbEdit("E_Codigo", "CODIGO", 60, {0, 1}).to(codigo),
            search("b_fornecedor", {0, 2}).to(busca),
            dbText("T_Nome", "NOME", {0, 3, 1, 4}),
            label("lbData", "Data Emissão", {1, 0}),
            dbDate("E_Data", "DATA", {1, 1}),
            edit("E_Transparente", 80, {1, 2}, "CNPJ").hint("Digite o CNPJ"),
            button("B_Processar", "Processar", {2, 3}).disabled(),
            check("CK_Reenvia", "Reenviar", {3, 0}).to(reenvia),
        });

    // An ASSERT, because the lines below dereference the pointer and must not run on null.
    ASSERT_NE(codigo, nullptr);
    EXPECT_EQ(codigo, c.form.component<DBEdit>("E_Codigo"));
    // The table gives the search button no caption, so this text comes from search() itself.
    EXPECT_EQ(busca->text(), QStringLiteral("..."));
    EXPECT_EQ(c.form.component<Label>("lbData")->text(), QStringLiteral("Data Emissão"));
    // A width of 60 is fixed: minimum and maximum are both set to it.
    EXPECT_EQ(codigo->minimumWidth(), 60);
    EXPECT_EQ(codigo->maximumWidth(), 60);
    auto* transparente = c.form.component<Edit>("E_Transparente");
    EXPECT_EQ(transparente->placeholderText(), QStringLiteral("CNPJ"));
    EXPECT_EQ(transparente->toolTip(), QStringLiteral("Digite o CNPJ"));
    EXPECT_FALSE(enabledFlag(c.form.component<Button>("B_Processar")));
    ASSERT_EQ(reenvia, c.form.component<CheckBox>("CK_Reenvia"));
    EXPECT_EQ(reenvia->text(), QStringLiteral("Reenviar"));
    EXPECT_EQ(classIdentity(reenvia), QStringLiteral("TCheckBox"));

    // A cell written as row and column alone gets spans of 1, so {0, 1} is expected as {0, 1, 1,
    // 1}; T_Nome spells out its span of four columns.
    const std::pair<const char*, Posicao> celulas[] = {
        {"lbCodigo", {0, 0, 1, 1}}, {"E_Codigo", {0, 1, 1, 1}}, {"b_fornecedor", {0, 2, 1, 1}},
        {"T_Nome", {0, 3, 1, 4}},   {"E_Data", {1, 1, 1, 1}},   {"B_Processar", {2, 3, 1, 1}},
        {"CK_Reenvia", {3, 0, 1, 1}},
    };
    for (const auto& [nome, p] : celulas)
        EXPECT_EQ(posicao(c.grade, c.form.component<QWidget>(QString::fromLatin1(nome))), p) << nome;

    // Creation order is the tab order: Tab walks the edits as the table lists them.
    EXPECT_EQ(proximoNaOrdem(codigo), c.form.component<QWidget>("E_Data"));
    // The chain went from E_Codigo straight to E_Data, past the search button and the T_Nome text
    // listed between them, and goes on to the plain edit.
    EXPECT_EQ(proximoNaOrdem(c.form.component<QWidget>("E_Data")), transparente);
}

// Bound controls read the builder's data source unless source() names another one for that entry.
// The check box translates between its ticked state and the two texts given to values().
TEST(FormBuilder, DataAwareControlsShowAndWriteTheirFields)
{
    Fornecedor f;
    Fornecedor outro;
    // The second row gets a different name, so a control bound to the wrong source would show the
    // wrong text.
    outro.table.edit();
    outro.table[QStringLiteral("NOME")].setAsString(QStringLiteral("Outro"));
    outro.table.post();
    Cadastro c;
    DBCheckBox* ativo = nullptr;
    FormBuilder(&c.form, c.grade, &f.source)
        .add({
            dbEdit("E_Codigo", "CODIGO", 0, {0, 0}),
            dbText("T_Nome", "NOME", {0, 1}),
            dbText("T_NomeOutro", "NOME", {0, 2}).source(&outro.source),
            dbCheck("CK_Ativo", "Ativo", "ATIVO", {1, 0}).values(QStringLiteral("1"), QStringLiteral("0")).to(ativo),
            dbMemo("M_Obs", "NOME", {2, 0, 1, 3}),
        });

    EXPECT_EQ(c.form.component<DBEdit>("E_Codigo")->text(), QStringLiteral("17"));
    EXPECT_EQ(c.form.component<DBText>("T_Nome")->text(), QStringLiteral("Frigorífico Serra"));
    EXPECT_EQ(c.form.component<DBText>("T_NomeOutro")->text(), QStringLiteral("Outro"));
    EXPECT_EQ(c.form.component<DBMemo>("M_Obs")->toPlainText(), QStringLiteral("Frigorífico Serra"));
    // The field holds "0", the second text given to values(), which stands for unticked.
    EXPECT_FALSE(ativo->isChecked());
    // A key press needs a focused control in an active window, so the form is shown before
    // setFocus.
    tui::showActive(&c.form);
    ativo->setFocus();
    QTest::keyClick(ativo, Qt::Key_Space);
    // The space bar ticks the box and the field already reads "1", with no post made by the test.
    EXPECT_EQ(f.table[QStringLiteral("ATIVO")].asString(), QStringLiteral("1"));
}

TEST(FormBuilder, BoxLayoutsTakeTheOrderAndStretchAndContainersHoldTheirOwnRow)
{
    Fornecedor f;
    Form form(nullptr, QStringLiteral("F_Cadastro"));
    auto* linha = new QHBoxLayout(&form);
    Panel* painel = nullptr;
    Panel* escondido = nullptr;
    FormBuilder externo(&form, linha, &f.source);
    // A box layout has no cells: entries are appended in the order of the table, and the number in
    // boxed() is the stretch. The entries in row() go into a layout of the panel's own.
    externo.add({
        label("lbNome", "Nome", boxed()),
        dbText("T_Nome", "NOME", boxed(1)),
        panel("pnRecepcao", boxed()).to(painel).row({
            dbEdit("E_Recepcao", "CODIGO", 70, boxed()),
            speedButton("B_Pesquisa", "Pesquisar", boxed()),
            spring(2),
        }),
        dbEdit("E_Depois", "CODIGO", 0, boxed()),
    });
    // A second add on the same builder carries on its list of created controls, while unplaced()
    // keeps the panel out of the layout.
    externo.add({panel("Panel13", {}).hidden().unplaced().to(escondido)});

    // The label, T_Nome, pnRecepcao and E_Depois. The controls inside the panel and the unplaced
    // Panel13 do not count here.
    EXPECT_EQ(linha->count(), 4);
    EXPECT_EQ(linha->stretch(1), 1);
    EXPECT_EQ(linha->indexOf(escondido), -1);
    EXPECT_FALSE(visibleFlag(escondido));
    EXPECT_EQ(escondido->parentWidget(), &form);
    // The four controls of the outer row plus Panel13; what row() put inside the panel is not
    // listed.
    ASSERT_EQ(externo.created().size(), 5u);
    EXPECT_EQ(externo.created().back(), escondido);

    auto* dentro = qobject_cast<QHBoxLayout*>(painel->layout());
    ASSERT_NE(dentro, nullptr);
    EXPECT_EQ(dentro->contentsMargins(), QMargins());
    EXPECT_EQ(form.component<DBEdit>("E_Recepcao")->parentWidget(), painel);
    // Controls inside the container use the outer builder's data source, hence the 17 of the
    // supplier row.
    EXPECT_EQ(form.component<DBEdit>("E_Recepcao")->text(), QStringLiteral("17"));
    ASSERT_EQ(dentro->count(), 3);
    // spring(2) becomes a spacer item with stretch 2, not a widget, so it is looked up by its
    // index.
    EXPECT_NE(dentro->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(dentro->stretch(2), 2);

    // The row of the container comes in the tab order before what follows the container.
    EXPECT_EQ(proximoNaOrdem(form.component<QWidget>("E_Recepcao")), form.component<QWidget>("E_Depois"));
}

TEST(FormBuilder, ALayoutCellHoldsItsControlsInTheFormsOwnParent)
{
    Fornecedor f;
    Cadastro c;
    FormBuilder b(&c.form, c.grade, &f.source);
    b.add({
        label("lbAlmoxarifado", "Almoxarifado", {0, 0}),
        cells(Arrange::Row, {1, 0, 1, 2}, {
            dbEdit("E_Almoxarifado", "CODIGO", 60, boxed()),
            search("b_almoxarifado", boxed()),
            dbText("T_Almoxarifado", "NOME", boxed(1)),
        }),
        dbEdit("E_Quantidade", "CODIGO", 0, {1, 2}),
        control<ComboBox>("CB_Unidade", {2, 0}).aligned(Qt::AlignTop),
        bound<DBComboBox>("CB_Nome", "NOME", {2, 1}),
    });

    auto* e = c.form.component<DBEdit>("E_Almoxarifado");
    // Unlike a panel's row, cells() adds no widget of its own: its controls are children of the
    // form, and just their layout is nested in the grid cell.
    EXPECT_EQ(e->parentWidget(), &c.form);
    QLayout* linha = c.grade->itemAtPosition(1, 0)->layout();
    ASSERT_NE(linha, nullptr);
    EXPECT_EQ(linha->indexOf(e), 0);
    EXPECT_EQ(static_cast<QHBoxLayout*>(linha)->stretch(2), 1);
    int r, col, rs, cs;
    c.grade->getItemPosition(c.grade->indexOf(linha), &r, &col, &rs, &cs);
    // The cell {1, 0, 1, 2} spans columns 0 and 1, which is why E_Quantidade sits in column 2.
    EXPECT_EQ(cs, 2);
    // The three controls inside the cell are counted along with the four outside it, but the
    // nested layout is not. They stand at their place in the table, so E_Almoxarifado comes
    // second.
    ASSERT_EQ(b.created().size(), 7u);
    EXPECT_EQ(b.created()[1], e);
    EXPECT_EQ(c.grade->itemAtPosition(2, 0)->alignment(), Qt::AlignTop);
    EXPECT_EQ(c.form.component<DBComboBox>("CB_Nome")->dataField(), QStringLiteral("NOME"));
}

TEST(FormBuilder, AGridRowShowsItsColumnsReadOnlyAndAnAdoptedControlMovesIntoItsCell)
{
    Fornecedor f;
    Cadastro c;
    // Made before the table (as a window's member the table does not make): adopting it puts it
    // into the table's container and cell; in the tab order it keeps the place of its creation.
    auto* adotado = new DBEdit(&c.form, QStringLiteral("E_Adotado"));
    auto* painel = new Panel(&c.form, QStringLiteral("pnGrade"));
    auto* caixa = new QVBoxLayout(painel);
    Grid* grade = nullptr;
    // E_Antes is created after E_Adotado but before the adoption, which lets the last check tell
    // creation order from adoption order.
    FormBuilder(&c.form, c.grade, &f.source).add({dbEdit("E_Antes", "CODIGO", 0, {0, 0})});
    FormBuilder(painel, caixa, &f.source).add({
        adopt(adotado, boxed()),
        dataGrid("view_Fornecedores", {{"CODIGO", "Código", 45}, {"NOME", "Razão Social"}}, boxed(1)).to(grade),
    });

    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->parentWidget(), painel);
    EXPECT_EQ(caixa->indexOf(grade), 1);
    EXPECT_EQ(caixa->stretch(1), 1);
    ASSERT_EQ(grade->columnCount(), 2);
    EXPECT_EQ(grade->column(0)->caption, QStringLiteral("Código"));
    EXPECT_EQ(grade->column(0)->width, 45);
    EXPECT_EQ(grade->column(1)->fieldName, QStringLiteral("NOME"));
    EXPECT_GE(grade->column(1)->width, GridColumn::kDefaultWidth);   // a default width widens to its caption
    // Nothing in the table asks for this: dataGrid() makes a read-only grid.
    EXPECT_TRUE(grade->isReadOnly());
    ASSERT_EQ(grade->shownRowCount(), 1);
    EXPECT_EQ(grade->cellText(0, grade->column(1)), QStringLiteral("Frigorífico Serra"));

    EXPECT_EQ(adotado->parentWidget(), painel);
    EXPECT_EQ(caixa->indexOf(adotado), 0);
    // Moving into pnGrade changed its parent and cell, yet Tab still goes from it to E_Antes, made
    // right after it.
    EXPECT_EQ(proximoNaOrdem(adotado), c.form.component<QWidget>("E_Antes"));
}

// Names are unique across the whole window, not just within one container, because controls are
// looked up by name from the form.
TEST(FormBuilder, RefusesASecondControlOfTheSameNameInTheWindow)
{
    Fornecedor f;
    Cadastro c;
    auto* painel = new Panel(&c.form, QStringLiteral("pnDados"));
    auto* dentro = new QVBoxLayout(painel);
    FormBuilder(&c.form, c.grade, &f.source).add({dbEdit("E_Codigo", "CODIGO", 0, {0, 0}), label("", "sem nome", {0, 1})});

    try {
        // This builder works on the panel, so it has to look beyond its own container to find the
        // first E_Codigo.
        FormBuilder(painel, dentro, &f.source).add({label("", "sem nome", boxed()), dbEdit("E_Codigo", "CODIGO", 0, boxed())});
        // Reached when nothing was thrown; without it a builder that accepts the duplicate would
        // pass this block.
        FAIL() << "a second E_Codigo was accepted";
    } catch (const std::logic_error& e) {
        // The message names the window, F_Cadastro, and not the panel the builder was given.
        EXPECT_STREQ(e.what(), "FormBuilder: F_Cadastro already has a control named E_Codigo");
    }
    // findChildren searches all levels, so a refused control left behind inside the panel would be
    // counted too.
    EXPECT_EQ(c.form.findChildren<QWidget*>(QStringLiteral("E_Codigo")).size(), 1);
}
