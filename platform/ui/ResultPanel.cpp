/*
 * Writes coloured lines to the end of a read-only text view and keeps a parallel list of them, so
 * that text, colour and weight can be read back without going through the document. Appending and
 * clearing change both together.
 */
#include "platform/ui/ResultPanel.h"

#include "platform/ui/Controls.h"

#include <QCoreApplication>
#include <QScrollBar>

namespace platform::ui {

QColor toColor(ResultColor c)
{
    switch (c) {
    case ResultColor::Black: return QColor(0, 0, 0);
    case ResultColor::Red: return QColor(255, 0, 0);
    case ResultColor::Blue: return QColor(0, 0, 255);
    case ResultColor::Green: return QColor(0, 128, 0);
    case ResultColor::Purple: return QColor(128, 0, 128);
    case ResultColor::Fuchsia: return QColor(255, 0, 255);
    }
    return {};
}

ResultPanel::ResultPanel(QWidget* parent, const QString& name) : QTextEdit(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TRichEdit");
    setReadOnly(true);
    setAcceptRichText(false);
}

void ResultPanel::appendLine(const QString& text, ResultColor color, bool bold)
{
    m_lines.push_back({text, color, bold});
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    // An empty document already has one block to write into; a break before it would leave a blank
    // line at the top.
    if (!document()->isEmpty())
        c.insertBlock();
    QTextCharFormat f;
    f.setForeground(toColor(color));
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    c.insertText(text, f);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    // Paints the new line now, as a batch may be keeping the event loop busy.
    if (isVisible())
        viewport()->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ResultPanel::clearLines()
{
    m_lines.clear();
    clear();
}

} // namespace platform::ui
