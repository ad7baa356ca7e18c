#pragma once
// The page of a dot-matrix text report: a grid of characters, each with its font set.
// Lines and columns count from 1. A text written over another replaces it cell by cell;
// a text past the page width or length is kept (the grid grows) and reported by check().
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform::textprint {

// Font attributes of the printer component, in the component's order.
enum class TipoFonte : std::uint8_t {
    negrito, italico, sublinhado, expandido, normal, comp12, comp17, comp20, comp15
};

// A set of TipoFonte, written as {TipoFonte::negrito, TipoFonte::expandido}.
class Fonte {
public:
    Fonte() = default;
    Fonte(std::initializer_list<TipoFonte> types)
    {
        for (TipoFonte t : types)
            m_bits |= bit(t);
    }
    void add(TipoFonte t) { m_bits |= bit(t); }   // for sets read from data
    bool has(TipoFonte t) const { return (m_bits & bit(t)) != 0; }
    bool empty() const { return m_bits == 0; }
    std::uint16_t bits() const { return m_bits; }
    bool operator==(const Fonte&) const = default;

private:
    static std::uint16_t bit(TipoFonte t) { return std::uint16_t(1u << unsigned(t)); }
    std::uint16_t m_bits = 0;
};

struct Cell {
    QChar ch = u' ';
    Fonte fonte;
    bool written = false;
};

class TextPage {
public:
    // Writes the text from (line, column), both from 1; every character takes one cell.
    void write(int line, int column, const QString& text, Fonte fonte);

    int lineCount() const { return static_cast<int>(m_lines.size()); }   // lines in use
    const std::vector<Cell>& line(int line) const;                       // from 1
    bool isEmpty() const;

    // The lines 1..max(minLines, lines in use), right-trimmed.
    QStringList text(int minLines = 0) const;

private:
    std::vector<std::vector<Cell>> m_lines;
};

} // namespace platform::textprint
