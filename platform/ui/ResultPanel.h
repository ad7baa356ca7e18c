#pragma once
// The read-only result panel of the batch operations: each line in its colour, appended
// as the batch goes, scrolled into view and painted at once.
#include <QColor>
#include <QTextEdit>
#include <vector>

namespace platform::ui {

enum class ResultColor { Black, Red, Blue, Green, Purple, Fuchsia };
QColor toColor(ResultColor c);

class ResultPanel : public QTextEdit {
public:
    explicit ResultPanel(QWidget* parent = nullptr, const QString& name = {});

    // Appends a line, scrolls to it, repaints and lets pending paint events run (user
    // input stays queued, so a second click cannot start the batch again meanwhile).
    // `bold` writes the line in bold (the document manager's log: every colour but black).
    void appendLine(const QString& text, ResultColor color = ResultColor::Black, bool bold = false);
    void clearLines();

    struct Line { QString text; ResultColor color; bool bold = false; };
    const std::vector<Line>& lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
};

} // namespace platform::ui
