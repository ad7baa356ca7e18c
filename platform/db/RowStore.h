#pragma once
// The rows of an opened query as read from SQLite, packed: integers and doubles as 8 bytes,
// dates as their stored day numbers, texts as UTF-8 in an arena, anything else as a QVariant
// kept aside. Values become QVariant, QString or QDateTime only when they are read, exactly
// as the statement would have given them.
//
// The dataset keeps its fetched rows here until a row is written (edit, calculated fields,
// cancelled updates); from then on that row lives in the dataset's own cells.
#include "platform/db/BlockPool.h"
#include "platform/db/Types.h"

#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_value;

namespace platform::db {

class Statement;

class RowStore {
public:
    enum class Cell : std::uint8_t { Null, Integer, Real, Days, Text, Variant };

    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Columns and their kinds, as the statement reports them before the first row.
    void reset(const std::vector<FieldKind>& kinds);
    // No rows; the blocks stay for the next rows (given back by release() or the destructor).
    void clear();
    void release();
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

    // Appends the statement's current row.
    void append(Statement& st);

    // One cell: its type and its 8 bytes (read them with the functions below).
    struct Ref {
        Cell type;
        std::uint64_t bits;
    };
    Ref cell(int row, int col) const
    {
        const Chunk& c = chunk(row);
        const size_t at = offset(row) + size_t(col);
        return {Cell(c.tags[at]), c.values[at]};
    }
    Cell type(int row, int col) const { return cell(row, col).type; }
    static qint64 integer(Ref r) { return qint64(r.bits); }
    static double real(Ref r);                        // Real and Days cells
    static QString text(Ref r);                       // Text cells
    static QDateTime dateTime(Ref r);                 // Days cells
    // Any cell as the statement's value() would have given it.
    QVariant value(int row, int col) const;

private:
    enum class Mode : std::uint8_t { Integer, Real, Text, Date, Other };
    struct Chunk {
        PooledArray<std::uint64_t> values;
        PooledArray<std::uint8_t> tags;
    };

    const Chunk& chunk(int row) const { return m_chunks[size_t(row) >> m_chunkShift]; }
    size_t offset(int row) const { return (size_t(row) & ((size_t(1) << m_chunkShift) - 1)) * size_t(m_columns); }
    const char* storeText(const char* p, std::uint32_t n);
    void readGeneric(sqlite3_value* v, std::uint64_t& slot, std::uint8_t& tag);

    int m_columns = 0;
    int m_rows = 0;
    int m_chunkShift = 0;                              // 2^shift rows per chunk
    std::vector<Mode> m_modes;
    std::vector<Chunk> m_chunks;
    std::vector<PooledArray<char>> m_arena;            // texts: a 4-byte length, then the bytes
    std::vector<std::unique_ptr<char[]>> m_bigTexts;
    size_t m_arenaNext = 0;                            // blocks of m_arena in use
    size_t m_arenaUsed = 0;
    size_t m_arenaSize = 0;
    std::vector<QVariant> m_variants;
};

} // namespace platform::db
