/*
 * Feeds single key presses, values and focus changes to a numeric edit and compares the text,
 * caret, value and handler counts that result. The key rules are table rows, each run as its own
 * test on a fresh control. The range and entry tests need a shown, active window with a second
 * field to take the focus. In the texts a comma starts the decimals and a point groups thousands.
 */
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/NumEdit.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

using namespace platform::ui;
namespace tui = korva::test::ui;

namespace {

// One key press, with the state before it and the state expected after it. The name becomes part
// of the test's name, so it must be unique in the table and keep to letters, digits and
// underscores.
struct KeyCase {
    const char* name;
    const char* text;      // before the key
    int caret;
    bool selectAll;
    int decimals;
    QChar key;             // '\b' for Backspace
    const char* expected;
    int expectedCaret;     // -1: not checked
};

class NumEditKeys : public ::testing::TestWithParam<KeyCase> {};

} // namespace

TEST_P(NumEditKeys, KeystrokesFollowTheNumberRules)
{
    const KeyCase c = GetParam();
    TNumEdit e;
    e.setDecimals(c.decimals);
    e.setText(QString::fromUtf8(c.text));
    e.setCursorPosition(c.caret);
    // Selecting comes after the caret is placed, because placing the caret drops a selection.
    if (c.selectAll)
        e.selectAll();
    if (c.key == QLatin1Char('\b'))
        QTest::keyClick(&e, Qt::Key_Backspace);
    else
        QTest::keyClick(&e, c.key.toLatin1());
    EXPECT_EQ(e.text(), QString::fromUtf8(c.expected));
    if (c.expectedCaret >= 0) {
        EXPECT_EQ(e.cursorPosition(), c.expectedCaret);
    }
}

// Carets count the sign and the comma. In the first row caret 4 of "12,34" stands before the 4;
// both decimals are taken, so 9 replaces the 4 and the caret goes to 5. In
// SeparatorCutsDigitsBeyondTheDecimals the comma lands behind the 1 with 234 after it, and two
// decimals keep 23.
INSTANTIATE_TEST_SUITE_P(TNumEdit, NumEditKeys, ::testing::Values(
    KeyCase{"NewDigitTakesThePlaceOfTheLastDecimal", "12,34", 4, false, 2, QChar(u'9'), "12,39", 5},
    KeyCase{"NothingAfterTheLastDecimalAtTheEnd", "12,34", 5, false, 2, QChar(u'5'), "12,34", 5},
    KeyCase{"BackspaceAtTheEndStillWorks", "12,34", 5, false, 2, QChar(u'\b'), "12,3", 4},
    KeyCase{"BackspaceBeforeTheEndDeletesOneCharacter", "12,34", 4, false, 2, QChar(u'\b'), "12,4", 3},
    KeyCase{"MinusMakesPositiveNegative", "15,00", 2, false, 2, QChar(u'-'), "-15,00", 3},
    KeyCase{"MinusMakesNegativePositive", "-15,00", 3, false, 2, QChar(u'-'), "15,00", 2},
    KeyCase{"MinusLeavesZero", "0,00", 1, false, 2, QChar(u'-'), "0,00", 1},
    KeyCase{"MinusReplacesAWholeSelection", "15,00", 0, true, 2, QChar(u'-'), "-", -1},
    KeyCase{"CommaRefusedWithoutDecimals", "12", 2, false, 0, QChar(u','), "12", 2},
    KeyCase{"PointRefusedWithoutDecimals", "12", 2, false, 0, QChar(u'.'), "12", 2},
    KeyCase{"PointTypesTheComma", "12", 2, false, 2, QChar(u'.'), "12,", 3},
    KeyCase{"SecondSeparatorJumpsBehindTheFirst", "12,34", 1, false, 2, QChar(u','), "12,34", 3},
    KeyCase{"SeparatorCutsDigitsBeyondTheDecimals", "1234", 1, false, 2, QChar(u','), "1,23", 2},
    KeyCase{"NothingInFrontOfTheMinusSign", "-5,00", 0, false, 2, QChar(u'7'), "-5,00", 0},
    KeyCase{"LettersRefused", "5", 1, false, 2, QChar(u'a'), "5", 1},
    KeyCase{"DigitsTypedInTheIntegerPart", "5,00", 1, false, 2, QChar(u'3'), "53,00", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TNumEdit, ValueReadsOnlyDigitsAndTheFirstComma)
{
    const std::pair<const char*, double> cases[] = {
        {"1.234,56", 1234.56}, {"abc", 0}, {"-0", 0}, {"-12,5", -12.5}, {"1,2,3", 1.23}, {"", 0}};
    for (const auto& [text, value] : cases) {
        EXPECT_DOUBLE_EQ(TNumEdit::interpretNumericText(QString::fromUtf8(text)), value) << text;
        // -0.0 compares equal to 0.0 above, so the sign bit needs its own check.
        EXPECT_FALSE(std::signbit(TNumEdit::interpretNumericText(QStringLiteral("-0"))));
    }
    // The text equals the control's own name and ends in a digit, yet it must read as 0, not 1.
    TNumEdit named(nullptr, QStringLiteral("NumEdit1"));
    named.setText(QStringLiteral("NumEdit1"));
    EXPECT_EQ(named.Value(), 0);
}

TEST(TNumEdit, ValueIsWrittenFixedAndPaintedWithSeparators)
{
    TNumEdit e;
    e.setValue(1234567.5);
    EXPECT_EQ(e.text(), QStringLiteral("1234567,50"));
    EXPECT_EQ(e.paintedText(), QStringLiteral("1.234.567,50"));
    e.setShowSeparator(false);
    EXPECT_EQ(e.paintedText(), QStringLiteral("1234567,50"));
    // Changing the decimals rewrites the text at once, here rounding 1234567,50 up.
    e.setDecimals(0);
    EXPECT_EQ(e.text(), QStringLiteral("1234568"));
    e.setDecimals(3);
    // At three decimals this rounds to zero, and that zero must not keep the minus.
    e.setValue(-0.0004);
    EXPECT_EQ(e.text(), QStringLiteral("0,000"));
    EXPECT_EQ(e.Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

namespace {

// Both fields take form as their parent, so form has to be declared before them. The handlers
// capture this, so the object must stay where it was built.
struct RangeWindow {
    Form form{nullptr, QStringLiteral("F_Faixa")};
    TNumEdit* num = new TNumEdit(&form, QStringLiteral("NumEdit1"));
    Edit* other = new Edit(&form, QStringLiteral("Edit1"));
    int outOfRange = 0;
    int exits = 0;
    int enters = 0;
    RangeWindow()
    {
        auto* l = new QVBoxLayout(&form);
        l->addWidget(num);
        l->addWidget(other);
        num->OnOutOfRange = [this] { ++outOfRange; };
        num->OnExit = [this] { ++exits; };
        num->OnEnter = [this] { ++enters; };
        tui::showActive(&form);
    }
};

} // namespace

TEST(TNumEdit, AValueOutsideTheRangeKeepsTheFocusWithoutTheExitHandler)
{
    RangeWindow w;
    w.num->setMinValue(1);     // MaxValue 0: no value is inside
    w.num->setFocus();
    w.num->setValue(5);
    // The refused exit puts the focus back on num; enters stays 1, so that return is no new entry.
    w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.num);
    EXPECT_EQ(w.outOfRange, 1);
    EXPECT_EQ(w.exits, 0);
    EXPECT_EQ(w.enters, 1);
    EXPECT_EQ(w.num->selectedText(), w.num->text());

    // The range is now 1 to 10 and holds 5, so the same move succeeds.
    w.num->setMaxValue(10);
    w.other->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.other);
    EXPECT_EQ(w.outOfRange, 1);
    EXPECT_EQ(w.exits, 1);
}

TEST(TNumEdit, EnteringRewritesTheTextAndSelectsIt)
{
    RangeWindow w;
    // num has to be without the focus first, or the setFocus below would be no entry.
    w.other->setFocus();
    w.num->setText(QStringLiteral("1.234,5"));
    w.num->setFocus();
    EXPECT_EQ(w.num->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(w.num->selectedText(), QStringLiteral("1234,50"));

    w.other->setFocus();
    QTest::mouseClick(w.num, Qt::LeftButton, {}, QPoint(3, w.num->height() / 2));   // a click selects it all too
    EXPECT_EQ(QApplication::focusWidget(), w.num);
    EXPECT_EQ(w.num->selectedText(), QStringLiteral("1234,50"));
}
