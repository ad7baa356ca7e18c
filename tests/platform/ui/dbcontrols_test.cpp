/*
 * Exercises the form controls and their data-bound variants by sending real key, click and focus
 * events and checking both the widget and the record behind it. Most tests build a small in-memory
 * table, then a shown window holding the control under test and a second edit, bind the control
 * with setDataSource and setDataField, type, and move the focus away. The rule checked again and
 * again is the order of leaving: text goes into the field first, the exit handler runs next, and a
 * refusal at either step brings the focus back. The last part runs one set of cases over three
 * edit classes through a traits template and a typed fixture.
 */
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/RadioColumns.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace platform::ui;
using platform::db::DatasetState;
using platform::db::FieldKind;
namespace tui = korva::test::ui;

namespace {

// A small record: code, name, flag, kind, date, amount.
struct Registro {
    // The table stands before the source because the source is built from its address. Members are
    // destroyed in reverse, so the source goes first.
    platform::db::MemTable table;
    platform::db::DataSource source{&table};
    Registro()
    {
        // The definitions come before open() and the rows after it. Tests lean on the sizes: TIPO,
        // with 40, is wide enough for whole item texts and a 14-character masked number, while CPF
        // holds exactly the 11 digits left once its mask literals are dropped.
        table.addFieldDef(QStringLiteral("CODIGO"), FieldKind::Integer);
        table.addFieldDef(QStringLiteral("NOME"), FieldKind::Text, 10);
        table.addFieldDef(QStringLiteral("ATIVO"), FieldKind::Text, 1);
        table.addFieldDef(QStringLiteral("TIPO"), FieldKind::Text, 40);
        table.addFieldDef(QStringLiteral("DATA"), FieldKind::Date);
        table.addFieldDef(QStringLiteral("VALOR"), FieldKind::Float);
        table.addFieldDef(QStringLiteral("CPF"), FieldKind::Text, 11);
        table.open();
        add(1, QStringLiteral("Ana"), QStringLiteral("1"));
        add(2, QStringLiteral("Bruno"), QStringLiteral("0"));
        // Appending leaves the table on the row added last, so this goes back to row 1. The tests
        // start from "Ana" and reach "Bruno" with a single next().
        table.first();
    }
    // Sets three fields and leaves TIPO, DATA, VALOR and CPF unset. Several tests need that: an
    // unset TIPO gives index -1 in the combo and the radio group, and an unset DATA gives an empty
    // date edit.
    void add(int codigo, const QString& nome, const QString& ativo)
    {
        table.append();
        table[QStringLiteral("CODIGO")].setAsInteger(codigo);
        table[QStringLiteral("NOME")].setAsString(nome);
        table[QStringLiteral("ATIVO")].setAsString(ativo);
        table.post();
    }
    // Reads the field on the current row, so the answer changes after next(). It shows what the
    // field holds, not text still waiting in a control.
    QString value(const char* field) { return table[QString::fromLatin1(field)].asString(); }
};

// A window with one control under test and a plain edit to move the focus to.
template <class Control>
struct Janela {
    // The form owns both edits as Qt children, so the raw pointers below need no delete. Tests
    // declare their Registro before the window, which makes the bound control go away before the
    // table and source it points at.
    Form form{nullptr, QStringLiteral("F_Teste")};
    Control* control;
    Edit* other;
    explicit Janela(const QString& name)
    {
        auto* l = new QVBoxLayout(&form);
        control = new Control(&form, name);
        other = new Edit(&form, QStringLiteral("Edit_Outro"));
        l->addWidget(control);
        l->addWidget(other);
        // The window has to be shown and active before a test starts, because setFocus() and
        // QApplication::focusWidget() depend on an active window.
        tui::showActive(&form);
    }
};

} // namespace

TEST(DBEdit, TypedTextReachesTheFieldWhenTheFocusLeaves)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    int exits = 0;
    // The check sits inside the handler to prove the order: when the exit runs, the field already
    // holds the typed text. The counter then proves that the handler ran, since an exit that never
    // ran would check nothing.
    w.control->OnExit = [&] { ++exits; EXPECT_EQ(r.value("NOME"), QStringLiteral("Carla")); };
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    EXPECT_EQ(w.control->text(), QStringLiteral("Ana"));

    w.control->setFocus();
    w.control->selectAll();
    QTest::keyClicks(w.control, QStringLiteral("Carla"));
    EXPECT_EQ(r.table.state(), DatasetState::Edit);
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Ana"));       // not yet: the focus is still here
    w.other->setFocus();
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Carla"));
    EXPECT_EQ(exits, 1);

    // The post ends the edit, so the move to row 2 starts from a stored row. The control then
    // shows "Bruno" without a refresh() from the test.
    r.table.post();
    r.table.next();
    EXPECT_EQ(w.control->text(), QStringLiteral("Bruno"));   // follows the current row
}

TEST(DBEdit, APostWritesTheTextStillBeingTyped)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    w.control->setFocus();
    w.control->selectAll();
    QTest::keyClicks(w.control, QStringLiteral("Dora"));
    // The focus has not moved, so no exit has carried "Dora" to the field. The post itself must
    // collect the pending text from the control before it stores the row.
    r.table.post();
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Dora"));
    EXPECT_EQ(r.table.state(), DatasetState::Browse);
}

TEST(DBEdit, AnExitThatRefusesKeepsTheFocus)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Codigo"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("CODIGO"));
    int enters = 0;
    w.control->OnEnter = [&] { ++enters; };
    // Two ways to refuse: 7 aborts without a message, 8 throws an error whose text is shown. Both
    // must keep the focus, and the error list checked below therefore holds one entry for two
    // refusals.
    w.control->OnExit = [&] {
        if (r.table[QStringLiteral("CODIGO")].asInteger() == 7)
            platform::db::abort();
        if (r.table[QStringLiteral("CODIGO")].asInteger() == 8)
            throw std::runtime_error("Código não cadastrado");
    };
    // Going out and in again gives one sure entry after OnEnter is attached. The count must still
    // be 1 after both refusals, so giving the focus back to the edit does not count as a new
    // entry.
    w.other->setFocus();
    w.control->setFocus();
    // The second round needs no setFocus() on the control, because the refused exit has left the
    // focus there. selectAll() makes the 8 replace the 7 instead of following it.
    for (const char* typed : {"7", "8"}) {
        w.control->selectAll();
        QTest::keyClicks(w.control, QString::fromLatin1(typed));
        w.other->setFocus();
        EXPECT_EQ(QApplication::focusWidget(), w.control) << typed;
    }
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("Código não cadastrado")});
    EXPECT_EQ(enters, 1);

    w.control->selectAll();
    QTest::keyClicks(w.control, QStringLiteral("9"));
    w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.other);
    EXPECT_EQ(r.value("CODIGO"), QStringLiteral("9"));
}

TEST(DBEdit, AWrongValueKeepsTheFocusWithTheConversionMessage)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Valor"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("VALOR"));
    int exits = 0;
    w.control->OnExit = [&] { ++exits; };
    w.control->setFocus();
    // VALOR is unset on this row, so the edit starts empty and there is nothing to select first.
    // The edit accepts "12x" as text; the conversion to a number fails when the focus leaves,
    // before OnExit, which is why the exit count stays 0.
    QTest::keyClicks(w.control, QStringLiteral("12x"));
    w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.control);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(tui::takeErrors().size(), 1);
}

TEST(DBEdit, FocusMovesAskedInsideAnExitHappenAfterIt)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    auto* third = new Edit(&w.form, QStringLiteral("Edit_Terceiro"));
    w.form.layout()->addWidget(third);
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    // The handler asks for another focus while the move to the second edit is still under way. The
    // request is queued: that move finishes first, and the third edit gets the focus once the
    // events are processed.
    w.control->OnExit = [&] { focusControl(third); };
    w.control->setFocus();
    w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.other);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), third);
}

// A group asked for inside an exit takes the focus on its chosen item, or on its first
// enabled item when none is chosen.
TEST(DBEdit, FocusAskedForARadioGroupGoesToItsItem)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    auto* grupo = new RadioGroup(&w.form, QStringLiteral("RadioGroup1"), QStringLiteral("Tipo"));
    grupo->setItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    w.form.layout()->addWidget(grupo);
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    w.control->OnExit = [&] { focusControl(grupo); };
    struct Caso { int escolhido; int desabilitado; int focado; };
    // In the first case -1 matches no index, so all items stay enabled and the chosen item 2 gets
    // the focus. In the second nothing is chosen and item 0 is disabled, so the focus falls on
    // item 1.
    for (const Caso& c : {Caso{2, -1, 2}, Caso{-1, 0, 1}}) {
        grupo->setItemIndex(c.escolhido);
        for (int i = 0; i < grupo->count(); ++i) grupo->setItemEnabled(i, i != c.desabilitado);
        w.control->setFocus();
        w.other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), grupo->button(c.focado)) << c.focado;
    }
}

TEST(DBEdit, ReadOnlyFieldsAndInactiveDatasetsRefuseTyping)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    // The flag is set straight on the field, and refresh() lets the control take it up. The typing
    // must then change neither the text nor the dataset state, which stays Browse.
    r.table[QStringLiteral("NOME")].readOnly = true;
    w.control->refresh();
    w.control->setFocus();
    QTest::keyClicks(w.control, QStringLiteral("zz"));
    EXPECT_EQ(w.control->text(), QStringLiteral("Ana"));
    EXPECT_EQ(r.table.state(), DatasetState::Browse);

    // Closing the dataset empties the control. With no open row to edit, the keys that follow must
    // leave it empty.
    r.table.close();
    EXPECT_TRUE(w.control->text().isEmpty());
    QTest::keyClicks(w.control, QStringLiteral("zz"));
    EXPECT_TRUE(w.control->text().isEmpty());
}

TEST(DBEdit, F3ClicksTheSearchButtonOnlyWhenItIsEnabled)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("DBEdit18"));
    auto* b = new SpeedButton(&w.form, QStringLiteral("b_cfop"));
    int clicks = 0;
    QObject::connect(b, &QToolButton::clicked, [&] { ++clicks; });
    w.control->setSearchButton(b);
    w.control->setFocus();
    QTest::keyClick(w.control, Qt::Key_F3);
    // The first F3 clicked the enabled button. The second comes with the button disabled and must
    // add nothing, so the total stays at 1.
    b->setEnabled(false);
    QTest::keyClick(w.control, Qt::Key_F3);
    EXPECT_EQ(clicks, 1);
}

TEST(DBEdit, MaskedTextKeepsOnlyWhatTheMaskSaves)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Cpf"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("CPF"));
    // The mask has three parts split by semicolons: the pattern, whether the literals are saved,
    // and the blank character. With 0 in the middle, the edit shows 123.456.789-09 and the field
    // receives 12345678909.
    w.control->setEditMask(QStringLiteral("000.000.000-00;0;_"));
    w.control->setFocus();
    // The cursor must stand at the first position, since a masked edit fills its slots from the
    // cursor onwards. The dots and the dash are passed over, so only the digits are typed.
    w.control->home(false);
    QTest::keyClicks(w.control, QStringLiteral("12345678909"));
    EXPECT_EQ(w.control->displayText(), QStringLiteral("123.456.789-09"));
    w.other->setFocus();
    EXPECT_EQ(r.value("CPF"), QStringLiteral("12345678909"));

    // A CNPJ edit takes the alphanumeric form too; letters go into capitals.
    w.control->setDataField(QStringLiteral("TIPO"));
    // The leading > turns letters into capitals: 12abc34501de35 is shown as 12.ABC.345/01DE-35,
    // and its 14 characters are stored without the punctuation.
    w.control->setEditMask(QStringLiteral(">AA.AAA.AAA/AAAA-00;0;_"));
    w.control->setFocus();
    w.control->home(false);
    QTest::keyClicks(w.control, QStringLiteral("12abc34501de35"));
    EXPECT_EQ(w.control->displayText(), QStringLiteral("12.ABC.345/01DE-35"));
    w.other->setFocus();
    EXPECT_EQ(r.value("TIPO"), QStringLiteral("12ABC34501DE35"));

    MaskEdit m(nullptr, QStringLiteral("edtCep"));
    // Here the middle part is 1, so the literals belong to the value: 01310100 is set and value()
    // gives 01310-100. This edit has no window and no field; the mask alone decides.
    m.setEditMask(QStringLiteral("00000-000;1;_"));
    m.setText(QStringLiteral("01310100"));
    EXPECT_EQ(m.value(), QStringLiteral("01310-100"));
}

TEST(QtInputMask, TranslatesDelphiMasks)
{
    // Each pair is a Delphi mask and the Qt mask expected from it. Delphi's 0 demands a digit,
    // which Qt writes as 9, and the reverse holds for an optional digit. The save flag has no
    // place in a Qt mask and is dropped, and the blank defaults to an underscore. A bare H or B is
    // plain text in Delphi but a slot in Qt, so it gains a backslash.
    const std::pair<const char*, const char*> cases[] = {
        {"000.000.000-00;0;_", "999.999.999-99;_"},
        {"99/99/9999", "00/00/0000;_"},
        {">LL-0000;1;*", ">AA-9999;*"},
        {"\\H\\0aaC", "\\H\\0nnX;_"},
        {"HB;0; ", "\\H\\B; "},
    };
    for (const auto& [delphi, qt] : cases)
        EXPECT_EQ(qtInputMask(QString::fromLatin1(delphi)), QString::fromLatin1(qt)) << delphi;
}

TEST(DBCheckBox, ClickRunsForTheUserCodeAndDataAndTellsThemApart)
{
    Registro r;
    Janela<DBCheckBox> w(QStringLiteral("cbAtivo"));
    w.control->valueChecked = QStringLiteral("1");
    w.control->valueUnchecked = QStringLiteral("0");
    QList<bool> clicks;   // isUserClick of each OnClick
    // Whatever caused the click, the field and the box must agree by the time the handler runs.
    // The handler is attached before the binding, so the first value loaded from the record is
    // recorded too.
    w.control->OnClick = [&] {
        clicks << w.control->isUserClick();
        EXPECT_EQ(r.value("ATIVO") == QStringLiteral("1"), w.control->isChecked());
    };
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("ATIVO"));
    EXPECT_TRUE(w.control->isChecked());

    w.control->setFocus();
    QTest::keyClick(w.control, Qt::Key_Space);             // the user: written at once
    EXPECT_EQ(r.value("ATIVO"), QStringLiteral("0"));
    // Posting the user's change and opening a fresh edit lets the next write come from code alone.
    // It must tick the box and report a click that is not the user's.
    r.table.post();
    r.table.edit();
    r.table[QStringLiteral("ATIVO")].setAsString(QStringLiteral("1"));   // the data
    EXPECT_TRUE(w.control->isChecked());
    r.table.post();
    EXPECT_EQ(clicks, (QList<bool>{false, true, false}));   // binding, user, data

    CheckBox plain(nullptr, QStringLiteral("ckbTodos"));
    QList<bool> plainClicks;
    plain.OnClick = [&] { plainClicks << plain.isUserClick(); };
    plain.setChecked(true);                                // code
    plain.click();                                         // as the user clicks
    EXPECT_EQ(plainClicks, (QList<bool>{false, true}));
}

TEST(DBComboBox, StoresTheItemTextExactly)
{
    Registro r;
    Janela<DBComboBox> w(QStringLiteral("dbFormaLancamento"));
    w.control->addItems({QStringLiteral("01 - Crédito em Conta Corrente"), QStringLiteral("03 - DOC/TED")});
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("TIPO"));
    // TIPO is unset, so no item matches and nothing is selected. The two Down keys below therefore
    // go from -1 to 0 and then to 1, giving two OnChange calls and the text of item 1 in the
    // field.
    EXPECT_EQ(w.control->currentIndex(), -1);
    int changes = 0;
    w.control->OnChange = [&] { ++changes; };
    w.control->setFocus();
    QTest::keyClick(w.control, Qt::Key_Down);
    QTest::keyClick(w.control, Qt::Key_Down);
    EXPECT_EQ(r.value("TIPO"), QStringLiteral("03 - DOC/TED"));
    EXPECT_EQ(changes, 2);
    // The key comes by reference, and setting it to 0 swallows it before the combo acts. The Up
    // key that follows must leave the index at 1.
    w.control->OnKeyDown = [](int& key, Qt::KeyboardModifiers) { key = 0; };   // mouse only
    QTest::keyClick(w.control, Qt::Key_Up);
    EXPECT_EQ(w.control->currentIndex(), 1);
}

TEST(DBComboBox, TheTextTypedInAnEditableComboReachesTheFieldOnExitAndOnPost)
{
    Registro r;
    Janela<DBComboBox> w(QStringLiteral("DBComboBox2"));
    // The combo must be editable before the test calls lineEdit(), because QComboBox returns a
    // null pointer for it otherwise.
    w.control->setEditable(true);
    w.control->addItems({QStringLiteral("Ana"), QStringLiteral("Bia")});
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    EXPECT_EQ(w.control->currentText(), QStringLiteral("Ana"));

    w.control->setFocus();
    w.control->lineEdit()->selectAll();
    tui::typeText(w.control, QStringLiteral("Carla"));
    w.other->setFocus();                                   // the exit puts the row into Edit
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Carla"));
    EXPECT_EQ(r.table.state(), DatasetState::Edit);
    // Puts the row back into Browse. Without this the row would still be in Edit from the first
    // half, and the state check after typing "Dora" would prove nothing.
    r.table.post();

    w.control->setFocus();
    w.control->lineEdit()->selectAll();
    tui::typeText(w.control, QStringLiteral("Dora"));       // typing puts the row into Edit
    EXPECT_EQ(r.table.state(), DatasetState::Edit);
    r.table.post();                                        // still focused: the post writes it
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Dora"));
}

TEST(DBRadioGroup, ItemsStandForTheirValuesAndCanBeDisabledOneByOne)
{
    Registro r;
    DBRadioGroup g(nullptr, QStringLiteral("cxDBRG_itau_pix"));
    g.setItems({QStringLiteral("Crédito"), QStringLiteral("Pagamento"), QStringLiteral("Fornecedores")});
    // Values pair with items by position: index 0 stands for "10", 1 for "11" and 2 for "20". The
    // field stores the value and never the caption, so choosing index 2 writes "20", and writing
    // "10" selects index 0.
    g.setValues({QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("20")});
    g.setDataSource(&r.source);
    g.setDataField(QStringLiteral("TIPO"));
    EXPECT_EQ(g.itemIndex(), -1);
    g.setItemEnabled(1, false);
    EXPECT_FALSE(g.itemEnabled(1));
    EXPECT_TRUE(g.itemEnabled(2));
    g.setItemIndex(2);
    EXPECT_EQ(r.value("TIPO"), QStringLiteral("20"));
    r.table[QStringLiteral("TIPO")].setAsString(QStringLiteral("10"));
    EXPECT_EQ(g.itemIndex(), 0);
    // Read-only also holds against code: setItemIndex(2) must leave both the selection at 0 and
    // the field at "10".
    g.setReadOnly(true);
    g.setItemIndex(2);
    EXPECT_EQ(g.itemIndex(), 0);
    EXPECT_EQ(r.value("TIPO"), QStringLiteral("10"));
}

// Columns are filled one after the other: 13 items in two columns give 7 rows, the eighth
// item heading the second column; arranged again in one column, they stand one under another.
TEST(RadioGroup, ColumnsAreFilledOneAfterTheOther)
{
    RadioGroup g(nullptr, QStringLiteral("rgVia"));
    QStringList itens;
    for (int n = 1; n <= 13; ++n)
        itens << QString::number(n);
    g.setItems(itens);
    arrangeRadioColumns(g, 2);
    auto* grade = g.findChild<QGridLayout*>();
    ASSERT_NE(grade, nullptr);
    // Gives the row and column of a button, or -1 and -1 when the button is not in the grid, so a
    // missing button fails the comparison. The two spans are asked for because getItemPosition()
    // needs somewhere to put them.
    const auto celula = [&](int i) {
        int linha = -1, coluna = -1, a, b;
        const int indice = grade->indexOf(g.button(i));
        if (indice >= 0)
            grade->getItemPosition(indice, &linha, &coluna, &a, &b);
        return std::pair{linha, coluna};
    };
    EXPECT_EQ(celula(0), (std::pair{0, 0}));
    EXPECT_EQ(celula(6), (std::pair{6, 0}));
    // With 7 rows to a column, index 7 starts the second column at row 0, and index 12 lands at
    // row 12 - 7 = 5.
    EXPECT_EQ(celula(7), (std::pair{0, 1}));
    EXPECT_EQ(celula(12), (std::pair{5, 1}));
    arrangeRadioColumns(g, 1);
    EXPECT_EQ(celula(12), (std::pair{12, 0}));
    // Arranging again must not leave the earlier grid behind as a second layout, so just one may
    // be found.
    EXPECT_EQ(g.findChildren<QGridLayout*>().size(), 1);
}

// OnClick follows every change of the value; OnUserClick only the user's own picks.
TEST(DBRadioGroup, TheUsersClickIsToldApartFromTheRecordItFollows)
{
    Registro r;
    Janela<DBRadioGroup> w(QStringLiteral("rgTipo"));
    DBRadioGroup& g = *w.control;
    g.setItems({QStringLiteral("Entrada"), QStringLiteral("Saída")});
    g.setValues({QStringLiteral("E"), QStringLiteral("S")});
    QCoreApplication::processEvents();   // the buttons added to the shown window appear
    QStringList heard;
    g.OnClick = [&] { heard << QStringLiteral("click %1").arg(g.itemIndex()); };
    // Records the field's value along with the index, which shows that the pick was already stored
    // when OnUserClick ran. In the expected lists "click" stands before "user", so that order is
    // checked as well.
    g.OnUserClick = [&] { heard << QStringLiteral("user %1 %2").arg(g.itemIndex()).arg(r.value("TIPO")); };
    g.setDataSource(&r.source);
    g.setDataField(QStringLiteral("TIPO"));
    // The steps share one record and run in order, each starting from the index the last one left:
    // 1, 0, 1, 1, 0, -1. Clicking the item already chosen changes no value, so OnClick stays
    // silent while OnUserClick still runs. Moving or inserting a step changes what the later ones
    // should expect.
    const struct {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    } steps[] = {
        {"the record's value", [&] { r.table.edit(); r.table[QStringLiteral("TIPO")].setAsString(QStringLiteral("S")); },
         {"click 1"}},
        {"code sets the index", [&] { g.setItemIndex(0); }, {"click 0"}},
        {"the user clicks", [&] { g.button(1)->click(); }, {"click 1", "user 1 S"}},
        {"the user clicks the chosen item", [&] { g.button(1)->click(); }, {"user 1 S"}},
        {"the user moves with the arrow keys",
         [&] {
             g.button(1)->setFocus();
             QTest::keyClick(g.button(1), Qt::Key_Up);
         },
         {"click 0", "user 0 E"}},
        {"scrolling to a row without a value", [&] { r.table.post(); r.table.next(); }, {"click -1"}},
    };
    for (const auto& s : steps) {
        // Cleared before each step, so the list holds just that step's calls. The first clear also
        // drops whatever the binding above recorded.
        heard.clear();
        s.act();
        EXPECT_EQ(heard, s.expected) << s.what;
    }
    // A pick the field refuses goes back and is no user click.
    g.setReadOnly(true);
    // The table now stands on row 2, where TIPO is unset, so the index to return to is -1. OnClick
    // may run while the pick goes back and forth; the loop below rejects only entries from
    // OnUserClick.
    heard.clear();
    g.button(0)->click();
    EXPECT_EQ(g.itemIndex(), -1);
    for (const QString& h : std::as_const(heard)) EXPECT_FALSE(h.startsWith(QStringLiteral("user"))) << h.toStdString();
}

TEST(DBLookupComboBox, KeepsTheKeyAndShowsTheListField)
{
    Registro r;
    platform::db::MemTable lista;
    lista.addFieldDef(QStringLiteral("CODIGO_BANCO"), FieldKind::Integer);
    lista.addFieldDef(QStringLiteral("NOME"), FieldKind::Text, 30);
    lista.open();
    for (auto [codigo, nome] : {std::pair{1, "Banco do Brasil"}, std::pair{237, "Bradesco"}}) {
        lista.append();
        lista[QStringLiteral("CODIGO_BANCO")].setAsInteger(codigo);
        lista[QStringLiteral("NOME")].setAsString(QString::fromUtf8(nome));
        lista.post();
    }
    // The list and its source are declared before the combo, so they outlive it.
    platform::db::DataSource listSource(&lista);
    DBLookupComboBox c(nullptr, QStringLiteral("lcbBanco"));
    c.setDataSource(&r.source);
    c.setDataField(QStringLiteral("CODIGO"));
    // The list arrives after the data field is bound. Once the key and list fields are named as
    // well, the combo must find the item for the key already in the record: CODIGO 1 shows "Banco
    // do Brasil".
    c.setListSource(&listSource);
    c.setKeyField(QStringLiteral("CODIGO_BANCO"));
    c.setListField(QStringLiteral("NOME"));
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.currentText(), QStringLiteral("Banco do Brasil"));   // CODIGO 1
    r.table.next();                                                    // CODIGO 2: no bank
    EXPECT_EQ(c.currentIndex(), -1);
    c.setCurrentIndex(1);
    // QComboBox emits activated for a user's choice, not for setCurrentIndex(), so the test emits
    // it to play the user. The key of item 1, 237, then goes into CODIGO of row 2.
    emit c.activated(1);
    EXPECT_EQ(r.value("CODIGO"), QStringLiteral("237"));
}

TEST(DBDateEdit, EmptyIsNullAndAWrongDateRefusesToLeave)
{
    Registro r;
    Janela<DBDateEdit> w(QStringLiteral("edt_DataEmi"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("DATA"));
    EXPECT_TRUE(w.control->isEmpty());
    EXPECT_TRUE(w.control->date().isNull());

    w.control->setFocus();
    w.control->home(false);
    // Only digits are typed and the separators are filled in by the edit, so 31022026 reads
    // 31/02/2026. February has no day 31: the exit is refused, with the text as shown in the
    // message.
    QTest::keyClicks(w.control, QStringLiteral("31022026"));
    w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.control);
    const QStringList errors = tui::takeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("'31/02/2026' não é uma data válida"));

    // The focus never left, so the date is corrected in place: the cursor goes back to the start
    // and the new digits overwrite the old ones.
    w.control->home(false);
    QTest::keyClicks(w.control, QStringLiteral("15122026"));
    w.other->setFocus();
    EXPECT_EQ(r.table[QStringLiteral("DATA")].asDateTime().date(), QDate(2026, 12, 15));

    w.control->setFocus();
    w.control->selectAll();
    // Emptying the edit must store null, not some default date.
    QTest::keyClick(w.control, Qt::Key_Delete);
    w.other->setFocus();
    EXPECT_TRUE(r.table[QStringLiteral("DATA")].isNull());
}

// The calendar drops down from the button, Alt+Down or F4 on the edit's date (today when
// empty); the day chosen is typed into the edit, written into the field when the focus
// leaves and its exit runs once; Esc leaves the text as it was; a read-only edit keeps it shut.
TEST(DBDateEdit, TheCalendarDropsDownAndTheChosenDayIsTyped)
{
    Registro r;
    // The date is stored before the window exists, so the control first meets it through the
    // binding.
    r.table.edit();
    r.table[QStringLiteral("DATA")].setAsDateTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    r.table.post();
    Janela<DBDateEdit> w(QStringLiteral("edt_DataEmi"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("DATA"));
    int saidas = 0;
    w.control->OnExit = [&] { ++saidas; };
    QStringList fechados;   // the edit's text each time the calendar closes up with a day
    w.control->OnCloseUp = [&] { fechados << w.control->text(); };

    w.control->setFocus();
    QTest::keyClick(w.control, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* cal = w.control->calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->selectedDate(), QDate(2026, 12, 15));
    EXPECT_EQ(saidas, 0) << "opening the calendar is no exit";
    cal->setSelectedDate(QDate(2026, 12, 20));
    // Selecting a day does not pick it; activated does. After that calendar() returns null, so the
    // old pointer is not used again and each later opening asks for a new one.
    emit cal->activated(cal->selectedDate());   // Enter or a double click on the day
    EXPECT_EQ(w.control->calendar(), nullptr);
    EXPECT_EQ(w.control->text(), QStringLiteral("20/12/2026"));
    EXPECT_EQ(fechados, QStringList{QStringLiteral("20/12/2026")});
    EXPECT_EQ(QApplication::focusWidget(), w.control);
    // Picking a day acts like typing: the row goes into Edit while the field keeps December 15.
    // The 20th is written when the focus leaves, and the exit count goes to 1 there, not when the
    // calendar opens or closes.
    EXPECT_EQ(r.table.state(), DatasetState::Edit);
    EXPECT_EQ(r.table[QStringLiteral("DATA")].asDateTime().date(), QDate(2026, 12, 15)) << "pending until it leaves";
    w.other->setFocus();
    EXPECT_EQ(r.table[QStringLiteral("DATA")].asDateTime().date(), QDate(2026, 12, 20));
    EXPECT_EQ(saidas, 1);

    // Esc closes it unchanged
    w.control->setFocus();
    QTest::keyClick(w.control, Qt::Key_F4);
    ASSERT_NE(w.control->calendar(), nullptr);
    // The key goes to the calendar's top-level window rather than to the edit, since the drop-down
    // is what must react to Esc.
    QTest::keyClick(w.control->calendar()->window(), Qt::Key_Escape);
    EXPECT_EQ(w.control->calendar(), nullptr);
    EXPECT_EQ(w.control->text(), QStringLiteral("20/12/2026"));
    EXPECT_EQ(fechados.size(), 1) << "Esc picks no day";

    // an empty date opens on today; the button opens it too
    r.table[QStringLiteral("DATA")].clear();
    w.control->refresh();
    w.control->calendarButton()->trigger();
    ASSERT_NE(w.control->calendar(), nullptr);
    EXPECT_EQ(w.control->calendar()->selectedDate(), QDate::currentDate());
    // Closes the drop-down so that the read-only check below starts with no calendar open; a null
    // result then means that the button and the keys did nothing.
    w.control->calendar()->window()->close();

    // read-only: neither the button nor the keys open it
    w.control->setReadOnly(true);
    w.control->setFocus();
    w.control->calendarButton()->trigger();
    QTest::keyClick(w.control, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(w.control->calendar(), nullptr);
}

// The plain date edit drops the same calendar down; the chosen day reaches OnChange.
TEST(DateEdit, TheChosenDayIsTheEditsDate)
{
    Janela<DateEdit> w(QStringLiteral("edtDataInicial"));
    QStringList mudancas;
    w.control->OnChange = [&] { mudancas << w.control->text(); };
    w.control->setFocus();
    QTest::keyClick(w.control, Qt::Key_F4);
    QCalendarWidget* cal = w.control->calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->selectedDate(), QDate::currentDate());
    // A single click on a day is enough to pick it here, where the bound test used activated. The
    // calendar closes and the date goes straight to the edit, which has no field behind it.
    emit cal->clicked(QDate(2026, 2, 28));
    EXPECT_EQ(w.control->date(), QDate(2026, 2, 28));
    // Compares the last change alone, so extra OnChange calls on the way are allowed. On an empty
    // list value() gets -1 and returns an empty string, which fails the comparison without reading
    // out of bounds.
    EXPECT_EQ(mudancas.value(mudancas.size() - 1), QStringLiteral("28/02/2026"));
    EXPECT_EQ(w.control->calendar(), nullptr);
}

// A date box given its fitting width shows the whole date with the cursor at its end: the
// first character still sits at the left edge (a narrower box scrolls it out of sight).
TEST(DateEdit, TheFittingWidthShowsTheWholeDate)
{
    for (const int pontos : {8, 9, 11}) {
        SCOPED_TRACE(pontos);
        Janela<DateEdit> w(QStringLiteral("edtDataInicial"));
        QFont fonte = w.control->font();
        fonte.setPointSize(pontos);
        w.control->setFont(fonte);
        w.control->setDate(QDate(2026, 10, 28));
        // Puts the cursor at the end, lets pending events run, and asks which character lies 4
        // pixels from the left edge at half height. The answer 0 means the text has not scrolled.
        auto primeiroVisivel = [&] {
            w.control->setFocus();
            w.control->end(false);
            QCoreApplication::processEvents();
            return w.control->cursorPositionAt(QPoint(4, w.control->height() / 2));
        };
        w.control->setFixedWidth(w.control->fittingWidth());
        EXPECT_EQ(primeiroVisivel(), 0);
        // The counter-check: at half the width the text has to scroll, so the probe must give more
        // than 0. Without it, a probe that returned 0 at every width would pass.
        w.control->setFixedWidth(w.control->fittingWidth() / 2);
        EXPECT_GT(primeiroVisivel(), 0);
    }
}

TEST(DBText, ShowsTheDisplayTextOfTheField)
{
    Registro r;
    DBText label(nullptr, QStringLiteral("lblValor"));
    // The format is set before the label is bound, so the first text already uses it. The 0 places
    // are always filled and the # places only when there is a digit: 1234.5 reads 1.234,50 and 7
    // reads 7,00.
    r.table[QStringLiteral("VALOR")].displayFormat = QStringLiteral("###,###,##0.00");
    r.table.edit();
    r.table[QStringLiteral("VALOR")].setAsFloat(1234.5);
    label.setDataSource(&r.source);
    label.setDataField(QStringLiteral("VALOR"));
    EXPECT_EQ(label.text(), QStringLiteral("1.234,50"));
    // The label has to follow a change made by code while the row is being edited, with no
    // refresh() and no post.
    r.table[QStringLiteral("VALOR")].setAsFloat(7);
    EXPECT_EQ(label.text(), QStringLiteral("7,00"));
}

TEST(PendingExit, WritesTheFieldRunsTheExitOnceAndGivesTheFocusBack)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    int exits = 0;
    bool refuse = false;
    w.control->OnExit = [&] {
        ++exits;
        EXPECT_EQ(r.value("NOME"), QStringLiteral("Elisa"));
        if (refuse)
            throw std::runtime_error("Nome inválido");
    };
    w.control->setFocus();
    w.control->selectAll();
    QTest::keyClicks(w.control, QStringLiteral("Elisa"));
    // Does the work of an exit although the user has not left: the text is written, the handler
    // runs once, and the focus ends on the same control.
    runPendingExit(w.form);
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Elisa"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(QApplication::focusWidget(), w.control);

    refuse = true;
    // An error from the handler goes to the caller here instead of being shown. That is why the
    // list at the end holds one message, from the real exit, although the handler threw twice.
    EXPECT_THROW(runPendingExit(w.form), std::runtime_error);
    EXPECT_EQ(exits, 2);
    ASSERT_TRUE(w.control->OnExit);   // attached again
    w.other->setFocus();              // a real exit still runs it
    EXPECT_EQ(exits, 3);
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("Nome inválido")});
}

TEST(PendingExit, WritesTheTextOfAWindowThatIsNotTheActiveOne)
{
    Registro r;
    Janela<DBEdit> w(QStringLiteral("E_Nome"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("NOME"));
    int exits = 0;
    w.control->OnExit = [&] { ++exits; };
    w.control->setFocus();
    w.control->selectAll();
    QTest::keyClicks(w.control, QStringLiteral("Elisa"));

    Form outra(nullptr, QStringLiteral("F_Outra"));   // another window comes on top
    // The second window takes the activation, so the control of the first is no longer the
    // application's focus widget. The pending exit must work from the form's own active control
    // instead.
    tui::showActive(&outra);
    runPendingExit(w.form);
    EXPECT_EQ(r.value("NOME"), QStringLiteral("Elisa"));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(w.form.activeControl(), w.control);

    // Binding the same edit to an integer field sets up a write that fails. The conversion message
    // is shown at once and the caller receives Abort, which tells it to stop without a second
    // message. The field keeps 1, and the exit count stays at 1.
    w.control->setDataField(QStringLiteral("CODIGO"));
    QTest::keyClicks(w.control, QStringLiteral("x"));   // no number
    EXPECT_THROW(runPendingExit(w.form), platform::db::Abort);
    EXPECT_EQ(exits, 1);                                // the write failed: no exit handler
    EXPECT_EQ(r.value("CODIGO"), QStringLiteral("1"));
    EXPECT_EQ(tui::takeErrors().size(), 1);             // its message was shown
}

TEST(DBMemo, RunTimeMaxLengthCutsWhatIsTypedAndTheFieldGetsItOnExit)
{
    Registro r;
    Janela<DBMemo> w(QStringLiteral("DBMemo1"));
    w.control->setDataSource(&r.source);
    w.control->setDataField(QStringLiteral("TIPO"));
    // TIPO has room for 40 characters, so the cut from eight letters to five comes from the
    // control's own limit. The field is unset on this row, so the memo starts empty.
    w.control->setMaxLength(5);
    w.control->setFocus();
    QTest::keyClicks(w.control, QStringLiteral("abcdefgh"));
    EXPECT_EQ(w.control->toPlainText(), QStringLiteral("abcde"));
    w.other->setFocus();
    EXPECT_EQ(r.value("TIPO"), QStringLiteral("abcde"));
}

// ---- the behaviour the three data-aware edits share ------------------------------------------

namespace {

// What differs between the edits for the shared cases: the field each one shows, how a value
// is typed into it and how the field's value reads as text.
template <class E>
struct EditKind;

// The general template is declared without a body, so adding an edit class to the shared cases
// without its own specialization stops the build. Each one needs the same names: field, values,
// shown, widgetReadOnly, type, put and kept.
template <>
struct EditKind<DBEdit> {
    static constexpr const char* field = "NOME";
    static constexpr const char* values[] = {"Ana", "Bruno", "Carla"};   // row 1, row 2, typed
    static QString shown(DBEdit& e) { return e.text(); }
    // The qualified call asks Qt's own flag, the one that blocks the keys. It has to be on when
    // the field is read-only or missing too, where nobody called setReadOnly() on the control.
    static bool widgetReadOnly(DBEdit& e) { return e.QLineEdit::isReadOnly(); }
    static void type(DBEdit& e, const QString& v)
    {
        e.selectAll();
        QTest::keyClicks(&e, v);
    }
    static void put(platform::db::Field& f, const QString& v) { f.setAsString(v); }
    static QString kept(const platform::db::Field& f) { return f.asString(); }
};

template <>
struct EditKind<DBMemo> {
    static constexpr const char* field = "TIPO";
    static constexpr const char* values[] = {"primeira", "segunda", "terceira"};
    static QString shown(DBMemo& e) { return e.toPlainText(); }
    static bool widgetReadOnly(DBMemo& e) { return e.QPlainTextEdit::isReadOnly(); }
    // Selecting all first makes the typed text replace the old one, so the result equals the given
    // value.
    static void type(DBMemo& e, const QString& v)
    {
        e.selectAll();
        QTest::keyClicks(&e, v);
    }
    static void put(platform::db::Field& f, const QString& v) { f.setAsString(v); }
    static QString kept(const platform::db::Field& f) { return f.asString(); }
};

template <>
struct EditKind<DBDateEdit> {
    static constexpr const char* field = "DATA";
    static constexpr const char* values[] = {"01/12/2026", "02/12/2026", "15/12/2026"};
    static QString shown(DBDateEdit& e) { return e.text(); }
    static bool widgetReadOnly(DBDateEdit& e) { return e.QLineEdit::isReadOnly(); }
    static void type(DBDateEdit& e, const QString& v)
    {
        // The masked date is overwritten from the first position, not selected and replaced. The
        // slashes are taken out because the edit supplies them: "15/12/2026" is typed as 15122026.
        e.home(false);
        QTest::keyClicks(&e, QString(v).remove(QLatin1Char('/')));
    }
    static void put(platform::db::Field& f, const QString& v)
    {
        // The text must match dd/MM/yyyy exactly, since fromString() gives an invalid date
        // otherwise. The time is set to midnight, and kept() reads back the day alone.
        f.setValue(QDateTime(QDate::fromString(v, QStringLiteral("dd/MM/yyyy")), QTime(0, 0)));
    }
    static QString kept(const platform::db::Field& f)
    {
        // A null field reads as empty text, so an unset date can be compared like the other kinds
        // and is not formatted as a day.
        return f.isNull() ? QString() : f.asDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    }
};

// A window with one bound edit of the kind under test; rows 1 and 2 hold values[0] and [1].
template <class E>
struct DataEditTest : ::testing::Test {
    using Kind = EditKind<E>;
    // The record comes before the window here too, so the bound edit is destroyed first.
    // GoogleTest builds a new fixture for each test, so no rows or handlers carry over.
    Registro r;
    Janela<E> w{QStringLiteral("E_Campo")};

    // Fills both rows before the control is bound, so the edit plays no part in preparing the
    // data. The final first() returns to row 1, the row each shared test expects to start on.
    DataEditTest()
    {
        for (int row : {0, 1}) {
            r.table.edit();
            Kind::put(fieldOf(), QString::fromUtf8(Kind::values[row]));
            r.table.post();
            r.table.next();
        }
        r.table.first();
        w.control->setDataSource(&r.source);
        w.control->setDataField(QString::fromLatin1(Kind::field));
    }
    // Looks the field up by name on each call and returns a reference, so a test can change its
    // value or its readOnly flag directly.
    platform::db::Field& fieldOf() { return r.table[QString::fromLatin1(Kind::field)]; }
    QString kept() { return Kind::kept(fieldOf()); }
    QString shown() { return Kind::shown(*w.control); }
    static QString value(int i) { return QString::fromUtf8(Kind::values[i]); }
    void type(const QString& v) { Kind::type(*w.control, v); }
};

using DataEdits = ::testing::Types<DBEdit, DBMemo, DBDateEdit>;

} // namespace

TYPED_TEST_SUITE(DataEditTest, DataEdits);

// Each shared test is compiled once for each class in DataEdits. The base class depends on the
// type parameter, so its members must be reached through this->.
TYPED_TEST(DataEditTest, ShowsTheFieldOfTheCurrentRowAndFollowsTheRow)
{
    EXPECT_EQ(this->shown(), this->value(0));
    this->r.table.next();
    EXPECT_EQ(this->shown(), this->value(1));
    this->r.table.edit();
    EditKind<TypeParam>::put(this->fieldOf(), this->value(2));   // a change by code shows at once
    EXPECT_EQ(this->shown(), this->value(2));
}

TYPED_TEST(DataEditTest, TheTypedValueReachesTheFieldWhenTheFocusLeavesBeforeOnExit)
{
    QStringList atExit;
    // Keeps what the field held at each exit. Comparing with a list of one value proves two things
    // together: the write came before the handler, and the handler ran once.
    this->w.control->OnExit = [&] { atExit << this->kept(); };
    this->w.control->setFocus();
    this->type(this->value(2));
    EXPECT_EQ(this->r.table.state(), DatasetState::Edit);   // the first key went into Edit
    EXPECT_EQ(this->kept(), this->value(0));                // not yet: the focus is still here
    this->w.other->setFocus();
    EXPECT_EQ(this->kept(), this->value(2));
    EXPECT_EQ(atExit, QStringList{this->value(2)});
    // Once its text is in the field, the edit must no longer count as changed, though the row
    // itself is still in Edit.
    EXPECT_FALSE(this->w.control->modified());
}

TYPED_TEST(DataEditTest, APostWritesTheValueStillBeingTyped)
{
    this->w.control->setFocus();
    this->type(this->value(2));
    this->r.table.post();
    EXPECT_EQ(this->kept(), this->value(2));
    EXPECT_EQ(this->r.table.state(), DatasetState::Browse);
}

TYPED_TEST(DataEditTest, RefusesKeysWhereTheFieldCannotChange)
{
    // All situations run on one fixture, so each needs an undo that restores full editing before
    // the next begins. The checks after undo() make sure that a leftover block does not make the
    // next situation pass by accident.
    struct Situation {
        const char* name;
        std::function<void()> set;
        std::function<void()> undo;
    };
    auto& control = *this->w.control;
    auto& field = this->fieldOf();
    const Situation situations[] = {
        {"control read-only", [&] { control.setReadOnly(true); }, [&] { control.setReadOnly(false); }},
        {"field read-only", [&] { field.readOnly = true; control.refresh(); },
         [&] { field.readOnly = false; control.refresh(); }},
        {"no such field", [&] { control.setDataField(QStringLiteral("NADA")); },
         [&] { control.setDataField(QString::fromLatin1(EditKind<TypeParam>::field)); }},
    };
    control.setFocus();
    for (const Situation& s : situations) {
        s.set();
        // Taken after set(), because binding to a field that does not exist may change the text
        // shown. The check is that typing alone changes nothing.
        const QString before = this->shown();
        EXPECT_TRUE(EditKind<TypeParam>::widgetReadOnly(control)) << s.name;
        this->type(this->value(2));
        EXPECT_EQ(this->shown(), before) << s.name;
        EXPECT_EQ(this->r.table.state(), DatasetState::Browse) << s.name;
        s.undo();
        EXPECT_FALSE(EditKind<TypeParam>::widgetReadOnly(control)) << s.name;
    }
    // Shows that the refusals came from the situations and not from the way the keys are sent: the
    // same typing now puts the row into Edit.
    this->type(this->value(2));                              // allowed again
    EXPECT_EQ(this->r.table.state(), DatasetState::Edit);
}

TYPED_TEST(DataEditTest, KeyHandlersSeeTheKeysFirstAndCanSwallowThem)
{
    auto& control = *this->w.control;
    QList<int> down;
    QString pressed;
    // Keys pass through two handlers. Setting the key to 0 here stops Delete at once; the other
    // four go on to OnKeyPress, where a null character swallows them.
    control.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        down << key;
        if (key == Qt::Key_Delete)
            key = 0;
    };
    control.OnKeyPress = [&](QChar& ch) {
        pressed += ch;
        ch = QChar();
    };
    control.setFocus();
    for (Qt::Key k : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_X, Qt::Key_Return})
        QTest::keyClick(&control, k);
    EXPECT_EQ(down, (QList<int>{Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Escape, Qt::Key_X, Qt::Key_Return}));
    // Five keys went down and four characters arrive: backspace as 8, Esc as 27, a lower-case x
    // because no Shift was held, and Return as a carriage return. Delete is missing because
    // OnKeyDown stopped it.
    const QChar expected[] = {QChar(8), QChar(27), QLatin1Char('x'), QLatin1Char('\r')};
    EXPECT_EQ(pressed, QString(expected, 4));
    EXPECT_EQ(this->shown(), this->value(0));                // every key was swallowed
    EXPECT_EQ(this->r.table.state(), DatasetState::Browse);
}

TYPED_TEST(DataEditTest, AnExitThatThrowsKeepsTheFocusWithoutASecondEnter)
{
    auto& control = *this->w.control;
    int enters = 0;
    control.OnEnter = [&] { ++enters; };
    this->w.other->setFocus();
    control.setFocus();
    // The handler is attached after the edit has gained the focus, so the one exit it refuses is
    // the one made below. The typed value stays in the field: a refusal holds the focus but does
    // not undo the write.
    control.OnExit = [] { throw std::runtime_error("Valor não aceito"); };
    this->type(this->value(2));
    this->w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), &control);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(this->kept(), this->value(2));                // written before the handler refused
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("Valor não aceito")});
}

TYPED_TEST(DataEditTest, ThePendingExitWritesTheValueRunsTheExitOnceAndGivesTheFocusBack)
{
    auto& control = *this->w.control;
    int exits = 0;
    control.OnExit = [&] { ++exits; };
    control.setFocus();
    this->type(this->value(2));
    // Unlike the DBEdit case above, this one runs for the memo and the date edit too, so the
    // pending exit must not depend on the widget being a line edit.
    runPendingExit(this->w.form);
    EXPECT_EQ(this->kept(), this->value(2));
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(QApplication::focusWidget(), &control);
}
