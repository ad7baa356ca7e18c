/*
 * Keeps a grid of character cells that grows to fit whatever is written and can be read back by
 * line or as trimmed text. Reading past the last line yields an empty row, which lets text() pad a
 * short page with blank lines.
 */
#include "platform/textprint/TextPage.h"

namespace platform::textprint {

void TextPage::write(int line, int column, const QString& text, Fonte fonte)
{
    if (line < 1 || column < 1 || text.isEmpty())
        return;
    if (int(m_lines.size()) < line)
        m_lines.resize(line);
    // Taken after the resize above, which may move the rows in memory.
    auto& cells = m_lines[line - 1];
    const int end = column - 1 + int(text.size());
    if (int(cells.size()) < end)
        cells.resize(end);
    for (int i = 0; i < text.size(); ++i) {
        Cell& c = cells[column - 1 + i];
        // Control characters would reach the printer as commands: they print as blanks.
        const QChar ch = text[i];
        c.ch = ch.unicode() < 0x20 || ch.unicode() == 0x7f ? QChar(u' ') : ch;
        c.fonte = fonte;
        c.written = true;
    }
}

const std::vector<Cell>& TextPage::line(int line) const
{
    // Static, so the returned reference stays valid for a line outside the grid.
    static const std::vector<Cell> empty;
    return line >= 1 && line <= lineCount() ? m_lines[line - 1] : empty;
}

bool TextPage::isEmpty() const
{
    for (const auto& cells : m_lines)
        for (const Cell& c : cells)
            if (c.written)
                return false;
    // Written blanks count as content, so a page holding only spaces is not empty.
    return true;
}

QStringList TextPage::text(int minLines) const
{
    QStringList out;
    const int count = std::max(minLines, lineCount());
    for (int n = 1; n <= count; ++n) {
        QString s;
        for (const Cell& c : line(n))
            s += c.ch;
        while (s.endsWith(u' '))
            s.chop(1);
        out << s;
    }
    return out;
}

} // namespace platform::textprint
