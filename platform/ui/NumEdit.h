#pragma once
// TNumEdit: the single-line edit for amounts and quantities.
//
// Focused it shows the plain number being typed ("1234,5"); unfocused it paints the value
// with `Decimals` decimals, with thousands separators when `ShowSeparator` ("1.234,50").
// Keys are filtered so that only a number with at most `Decimals` decimals can be typed;
// "-" toggles the sign. With a range (MinValue/MaxValue not both 0) a value outside it
// keeps the focus on leaving and calls OnOutOfRange (or beeps); OnExit then does not run.
// The decimal separator is the comma whatever the machine's locale.
#include <QLineEdit>
#include <functional>

namespace platform::ui {

class TNumEdit : public QLineEdit {
public:
    explicit TNumEdit(QWidget* parent = nullptr, const QString& name = {});

    double Value() const;
    void setValue(double v);
    int Decimals() const { return m_decimals; }
    void setDecimals(int n);
    double MinValue() const { return m_min; }
    void setMinValue(double v) { m_min = v; }
    double MaxValue() const { return m_max; }
    void setMaxValue(double v) { m_max = v; }
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool on);
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignmentProperty(Qt::Alignment a);   // left, right (default) or centre

    // What the control paints when it does not have the focus.
    QString paintedText() const;

    // The number in a text: digits and the first decimal comma are kept, everything else
    // dropped; a text starting with "-" is negative (except when it holds no digit but 0).
    static double interpretNumericText(const QString& text);
    // Fixed notation with the given decimals and a decimal comma; grouped with "." on request.
    static QString formatNumber(double v, int decimals, bool thousands);

    std::function<void()> OnOutOfRange;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(QChar& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool inRange(double v) const;
    bool allSelected() const;
    void refuse();
    void typeChar(QChar ch);

    int m_decimals = 2;
    double m_min = 0;
    double m_max = 0;
    bool m_showSeparator = true;
    bool m_refocusing = false;
    bool m_entered = false;
    bool m_focusingClick = false;   // the press that focused the control selected everything   // focused, as the window sees it (kept while another window is active)
};

} // namespace platform::ui
