/*
 * Edits a number as text with a decimal comma and keeps no separate numeric value: Value() parses
 * the text each time and setValue() formats into it. keyPressEvent passes a typed character
 * through OnKeyPress, then the sign, separator and decimal-limit rules, before typeChar enters it.
 * Gaining focus rewrites the text without grouping and selects it; leaving checks the range before
 * OnExit runs. m_entered, m_refocusing and m_focusingClick carry state between the focus and mouse
 * events.
 */
#include "platform/ui/NumEdit.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <cmath>
#include <utility>

namespace platform::ui {

static const QChar decimalSep(u',');

TNumEdit::TNumEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TNumEdit");
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

double TNumEdit::interpretNumericText(const QString& text)
{
    // The leading 0 lets a text without digits read as 0; "-1.234,50" collects "01234.50" and
    // gives -1234.5.
    QString digits = QStringLiteral("0");
    bool sep = false;
    for (QChar c : text) {
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
        else if (c == decimalSep && !sep) {
            digits += QLatin1Char('.');
            sep = true;
        }
    }
    double v = digits.toDouble();
    if (digits != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        v = -v;
    return v + 0.0;   // "-0" reads as 0, not as a negative zero
}

QString TNumEdit::formatNumber(double v, int decimals, bool thousands)
{
    QString s = QString::number(v, 'f', std::clamp(decimals, 0, 20));
    // The test only asks whether some digit is not 0: -0.001 with 2 decimals gives "-0.00" and
    // loses its sign, -0.05 keeps it.
    if (s.startsWith(QLatin1Char('-')) && interpretNumericText(s.mid(1)) == 0)
        s.remove(0, 1);   // no "-0,00"
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    const int dot = s.indexOf(QLatin1Char('.'));
    QString intPart = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot + 1);
    // Dots go in from the right so that the positions still to come stay valid: "1234567" becomes
    // "1234.567", then "1.234.567".
    if (thousands)
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char('.'));
    QString out = negative ? QStringLiteral("-") + intPart : intPart;
    if (!frac.isEmpty())
        out += decimalSep + frac;
    return out;
}

double TNumEdit::Value() const
{
    // A text equal to the object's name counts as 0, even if the name holds digits.
    if (!objectName().isEmpty() && text() == objectName())
        return 0;
    return interpretNumericText(text());
}

void TNumEdit::setValue(double v)
{
    setText(formatNumber(v, m_decimals, false));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int n)
{
    // Read before the limit changes, then written back rounded: "1,27" at 1 decimal becomes "1,3",
    // and going back to 2 gives "1,30".
    const double v = Value();
    m_decimals = std::clamp(n, 0, 255);
    setValue(v);
}

void TNumEdit::setShowSeparator(bool on)
{
    m_showSeparator = on;
    update();
}

void TNumEdit::setAlignmentProperty(Qt::Alignment a)
{
    setAlignment((a & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

QString TNumEdit::paintedText() const
{
    return formatNumber(Value(), m_decimals, m_showSeparator);
}

bool TNumEdit::inRange(double v) const
{
    if (m_min == 0 && m_max == 0)
        return true;
    return m_min <= v && v <= m_max;
}

bool TNumEdit::allSelected() const
{
    return !text().isEmpty() && selectedText() == text();
}

void TNumEdit::refuse()
{
    QApplication::beep();
}

void TNumEdit::typeChar(QChar ch)
{
    if (ch == QChar(8))
        backspace();
    else
        insert(QString(ch));
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste)) {
        // Clipboard keys pass, except that nothing is typed after the last allowed decimal.
        const QString t = text();
        const int sep = int(t.indexOf(decimalSep));
        if (!e->matches(QKeySequence::Copy) && sep >= 0 && cursorPosition() > sep && !hasSelectedText()
            && t.size() - sep - 1 >= m_decimals && cursorPosition() == t.size()) {
            refuse();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    QChar ch;
    if (e->key() == Qt::Key_Backspace)
        ch = QChar(8);
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        ch = e->text().at(0);
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(e);   // caret keys, Delete, Home, End...
        return;
    }
    // The handler gets the character by reference: it may replace it, or set it to null to swallow
    // the key. A replacement still passes the filter below.
    if (OnKeyPress) {
        firewall([&] { OnKeyPress(ch); });
        if (ch.isNull())
            return;
    }

    // Only digits, the sign and the decimal separator are taken
    if (ch == QLatin1Char('.') || ch == QLatin1Char(','))
        ch = decimalSep;
    const bool isDigit = ch.unicode() >= '0' && ch.unicode() <= '9';
    const bool accepted = isDigit || ch == QLatin1Char('-') || ch == QChar(8)
                          || (ch == decimalSep && m_decimals != 0);
    if (!accepted) {
        refuse();
        return;
    }
    QString t = text();
    int caret = cursorPosition();
    // Keeps digits from landing before the sign, as in "1-5"; Backspace is refused there too.
    if (Value() < 0 && caret == 0 && !hasSelectedText() && ch != QLatin1Char('-')) {
        refuse();
        return;
    }

    // The minus key toggles the sign
    if (ch == QLatin1Char('-') && !allSelected()) {
        // setText moves the caret to the end, so it is put back, shifted by the sign's one place.
        // At value 0 the key does nothing; with everything selected it is typed instead, so that
        // "-" can start a new number.
        const double v = Value();
        if (v > 0) {
            setText(QStringLiteral("-") + t);
            setCursorPosition(caret + 1);
        } else if (v < 0) {
            setText(t.mid(1));
            setCursorPosition(std::max(0, caret - 1));
        }
        return;
    }

    // The decimal separator: typed again it moves the caret past the first; a first one cuts the decimals beyond the limit
    if (ch == decimalSep) {
        const int existing = int(t.indexOf(decimalSep));
        if (existing >= 0 && !allSelected()) {
            setCursorPosition(existing + 1);
            return;
        }
        // With 2 decimals, a comma typed after the 1 of "1234567" first cuts the text to "123" and
        // then gives "1,23".
        if (!allSelected() && t.size() - caret > m_decimals) {
            setText(t.left(caret + m_decimals));
            setCursorPosition(caret);
        }
        typeChar(ch);
        return;
    }

    // At the decimal limit: a digit typed inside the decimals drops the last one, one typed at the end is refused
    const int sep = int(t.indexOf(decimalSep));
    // With 2 decimals and the caret just after the comma of "12,34", typing 5 shortens the text to
    // "12,3" and then gives "12,53". Backspace goes through without the cut.
    if (sep >= 0 && caret > sep && !hasSelectedText() && t.size() - sep - 1 >= m_decimals) {
        if (caret < t.size()) {
            if (isDigit) {   // the new digit takes the place of the last one
                setText(t.left(t.size() - 1));
                setCursorPosition(caret);
            }
        } else if (ch != QChar(8)) {
            refuse();
            return;
        }
    }
    typeChar(ch);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (m_entered)
        return;   // back from another window: the focus never left this window's control
    m_entered = true;
    m_focusingClick = e->reason() == Qt::MouseFocusReason;
    setText(formatNumber(Value(), m_decimals, false));
    selectAll();
    // Focus taken back by focusOutEvent is not a new entry, so OnEnter is skipped.
    if (m_refocusing)
        return;
    if (OnEnter) {
        FocusHandlerScope scope;
        firewall([&] { OnEnter(); });
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    m_focusingClick = false;
    // m_entered stays set when another window or a popup takes the focus, so the range check and
    // OnExit wait until the control itself is left.
    if (!m_entered || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    if (!inRange(Value())) {
        if (OnOutOfRange) {
            FocusHandlerScope scope;
            firewall([&] { OnOutOfRange(); });
        } else {
            refuse();
        }
        m_refocusing = true;
        // Cleared so that focusInEvent does not return early when the focus comes back, but
        // formats and selects the number again; m_refocusing has to be set by then.
        m_entered = false;
        setFocus(Qt::OtherFocusReason);
        selectAll();
        m_refocusing = false;
        return;
    }
    m_entered = false;
    update();
    if (OnExit) {
        FocusHandlerScope scope;
        firewall([&] { OnExit(); });
    }
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    // Qt focuses the control before the press arrives: the focusing click selects everything.
    if (!hasFocus() || m_focusingClick) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // The press is kept from QLineEdit, which would place the caret and drop the selection.
        selectAll();
        m_focusingClick = true;
        e->accept();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // Swallows the release that belongs to the focusing press and clears the flag, so the next
    // click places the caret as usual.
    if (std::exchange(m_focusingClick, false)) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    // Frame and text are drawn here because text() holds "1234,50" where "1.234,50" is to show.
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -1, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, int(alignment()), paintedText());
}

} // namespace platform::ui
