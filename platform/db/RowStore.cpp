/*
 * Packs the rows of a statement into chunks of 64-bit slots, each with a one-byte tag, and turns
 * cells back into Qt values on request. reset() comes first and fixes how each column is packed;
 * append() then copies the statement's current row, and value() reads a cell by its tag. A slot
 * holds a number, the bits of a double, the address of a stored text or an index into m_variants.
 * Those addresses and indexes last until clear(), which reset() and release() also run and which
 * keeps chunks and text blocks for reuse.
 */
#include "platform/db/RowStore.h"

#include "platform/db/Connection.h"
#include "platform/db/OracleDate.h"
#include "platform/db/RawCells.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace platform::db {

namespace {

// Rows live in large blocks taken once: a reopen fills the blocks of the last open again,
// so that opening costs few page faults. They go back to the block pool when the store is
// released or destroyed, where the next store to open takes them.
constexpr size_t kCellsPerChunk = 16384;
constexpr size_t kArenaBlock = 256 * 1024;

// Copies the bits rather than converting the number, so doubleOf() gives back exactly the same
// double. memcpy is used because reading through a cast pointer would break the aliasing rules.
std::uint64_t bitsOf(double d)
{
    std::uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

double doubleOf(std::uint64_t u)
{
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}

} // namespace

void RowStore::reset(const std::vector<FieldKind>& kinds)
{
    clear();
    m_columns = int(kinds.size());
    m_chunkShift = 0;
    // Finds the largest power of two of rows that fits a chunk, so that a shift finds a row's
    // chunk. With 10 columns, 1024 rows take 10240 cells and 2048 would take 20480, so the shift
    // is 10 and row 2500 lies in chunk 2. Zero columns count as one, or the loop would not end.
    while ((size_t(2) << m_chunkShift) * std::max<size_t>(1, kinds.size()) <= kCellsPerChunk)
        ++m_chunkShift;
    m_modes.clear();
    for (FieldKind k : kinds) {
        switch (k) {
        case FieldKind::Integer: m_modes.push_back(Mode::Integer); break;
        case FieldKind::Float:
        // Decimals are held as doubles and keep about 15 significant digits.
        case FieldKind::Decimal: m_modes.push_back(Mode::Real); break;
        case FieldKind::Text:
        case FieldKind::Clob: m_modes.push_back(Mode::Text); break;
        case FieldKind::Date:
        case FieldKind::DateTime: m_modes.push_back(Mode::Date); break;
        default: m_modes.push_back(Mode::Other); break;
        }
    }
}

void RowStore::clear()
{
    m_rows = 0;
    m_bigTexts.clear();
    m_arenaNext = 0;
    // With size 0 the next storeText() finds no room and moves to the first kept block, filling it
    // from the start.
    m_arenaUsed = m_arenaSize = 0;
    m_variants.clear();
}

// Gives up the memory that clear() keeps, so the next append() has to take chunks again.
void RowStore::release()
{
    clear();
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_arena.clear();
    m_arena.shrink_to_fit();
}

// Stores a 4-byte length followed by the bytes, without a terminator, and returns the address of
// the length. Cells hold this address, so a stored text must stay where it is until clear().
const char* RowStore::storeText(const char* p, std::uint32_t n)
{
    const size_t need = sizeof(std::uint32_t) + n;
    char* at;
    // The limit is 65536 bytes with the length, so a text of 65532 bytes still goes into a shared
    // block and one of 65533 does not. This also keeps the unused end of a shared block under a
    // quarter of it.
    if (need > kArenaBlock / 4) {
        m_bigTexts.emplace_back(new char[need]);   // a long text gets a block of its own
        at = m_bigTexts.back().get();
    } else {
        if (m_arenaUsed + need > m_arenaSize) {
            // m_arenaNext is one past the block being filled. Blocks kept from an earlier open are
            // used up before a new one is taken.
            if (m_arenaNext == m_arena.size()) m_arena.emplace_back(kArenaBlock);
            ++m_arenaNext;
            m_arenaUsed = 0;
            m_arenaSize = kArenaBlock;
        }
        at = m_arena[m_arenaNext - 1].get() + m_arenaUsed;
        m_arenaUsed += need;
    }
    // Texts follow each other without padding, so the length may be unaligned and has to be copied
    // with memcpy, here and in text().
    std::memcpy(at, &n, sizeof n);
    // An empty text may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n)
        std::memcpy(at + sizeof n, p, n);
    return at;
}

// A column without a kind of its own: as the SQLite value comes (an empty text is NULL).
void RowStore::readGeneric(sqlite3_value* v, std::uint64_t& slot, std::uint8_t& tag)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        slot = std::uint64_t(sqlite3_value_int64(v));
        tag = std::uint8_t(Cell::Integer);
        return;
    case SQLITE_FLOAT:
        slot = bitsOf(sqlite3_value_double(v));
        tag = std::uint8_t(Cell::Real);
        return;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // Asked for after the text: sqlite3_value_text() may convert the value to UTF-8, and the
        // length has to be that of the result.
        const int n = sqlite3_value_bytes(v);
        // Returning here leaves the Null tag that append() has set.
        if (n == 0)
            return;
        slot = std::uint64_t(reinterpret_cast<std::uintptr_t>(storeText(p, std::uint32_t(n))));
        tag = std::uint8_t(Cell::Text);
        return;
    }
    case SQLITE_BLOB:
        // The index is taken before the value is added, so it is that of the new entry.
        slot = m_variants.size();
        m_variants.emplace_back(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
        tag = std::uint8_t(Cell::Variant);
        return;
    default:
        return;
    }
}

// Needs a statement standing on a row, and a reset() with its columns. A SQLite row is read
// through its handle; other rows go through the statement's accessors, with RawCells as a shortcut
// where the statement offers it.
void RowStore::append(Statement& st)
{
    // Two chunks at shift 10 hold 2 << 10 = 2048 rows, so row 2048 takes a third. After a clear()
    // the kept chunks are filled first.
    if (size_t(m_rows) >= m_chunks.size() << m_chunkShift)
        m_chunks.push_back({PooledArray<std::uint64_t>(kCellsPerChunk), PooledArray<std::uint8_t>(kCellsPerChunk)});
    const int row = m_rows;
    Chunk& c = m_chunks[size_t(row) >> m_chunkShift];
    std::uint64_t* cells = c.values.get() + offset(row);
    std::uint8_t* tags = c.tags.get() + offset(row);
    sqlite3_stmt* h = st.currentRowHandle();
    const RawCells* raw = h ? nullptr : dynamic_cast<const RawCells*>(&st);
    for (int col = 0; col < m_columns; ++col) {
        std::uint64_t& slot = cells[col];
        std::uint8_t& tag = tags[col];
        // Reused chunks still hold old cells, so each one starts as Null; the paths that store
        // nothing rely on it.
        slot = 0;
        tag = std::uint8_t(Cell::Null);
        if (!h) {
            // Rows of the server or a routine: the statement's own values, packed where the
            // statement gives them without a QVariant.
            if (st.isNull(col))
                continue;
            QVariant v;
            // A case that packs its value continues with the next column; one that breaks leaves
            // the value in v, to be kept as a variant below.
            switch (m_modes[size_t(col)]) {
            case Mode::Integer:
                slot = std::uint64_t(st.asInt64(col));
                tag = std::uint8_t(Cell::Integer);
                continue;
            case Mode::Real:
                slot = bitsOf(st.asDouble(col));
                tag = std::uint8_t(Cell::Real);
                continue;
            case Mode::Text: {
                int n = 0;
                // Without raw text, as for a routine's rows, the statement's own string is kept as
                // a variant.
                if (const char* p = raw ? raw->rawText(col, &n) : nullptr) {
                    slot = std::uint64_t(reinterpret_cast<std::uintptr_t>(storeText(p, std::uint32_t(n))));
                    tag = std::uint8_t(Cell::Text);
                    continue;
                }
                v = QVariant(st.asString(col));
                break;
            }
            case Mode::Date: {
                double days = 0;
                if (raw && raw->asDays(col, &days)) {
                    slot = bitsOf(days);
                    tag = std::uint8_t(Cell::Days);
                    continue;
                }
                v = st.value(col);
                break;
            }
            default: v = st.value(col); break;
            }
            slot = m_variants.size();
            m_variants.push_back(std::move(v));
            tag = std::uint8_t(Cell::Variant);
            continue;
        }
        // One column call per cell; the value is read on this thread while the row stands.
        sqlite3_value* v = sqlite3_column_value(h, col);
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_NULL)
            continue;
        switch (m_modes[size_t(col)]) {
        case Mode::Integer:
            // A double in an integer column is cut, as the statement's asInt64() does.
            slot = std::uint64_t(type == SQLITE_FLOAT ? qint64(sqlite3_value_double(v)) : sqlite3_value_int64(v));
            tag = std::uint8_t(Cell::Integer);
            break;
        case Mode::Real:
            slot = bitsOf(sqlite3_value_double(v));
            tag = std::uint8_t(Cell::Real);
            break;
        case Mode::Text: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            // The length is read after the text, which may have been converted: the integer 42 in
            // a text column is stored as the two bytes "42".
            const int n = sqlite3_value_bytes(v);
            slot = std::uint64_t(reinterpret_cast<std::uintptr_t>(storeText(p, std::uint32_t(n))));
            tag = std::uint8_t(Cell::Text);
            break;
        }
        case Mode::Date:
            if (type == SQLITE_TEXT) {
                // A date written as text: the statement parses it.
                slot = m_variants.size();
                m_variants.push_back(st.value(col));
                tag = std::uint8_t(Cell::Variant);
            } else {
                // A date held as a number is a day count and is stored as it is; dateTime()
                // converts it when read.
                slot = bitsOf(sqlite3_value_double(v));
                tag = std::uint8_t(Cell::Days);
            }
            break;
        case Mode::Other:
            // A column without a declared kind takes the one the statement settles on from
            // its first value, as the statement's value() does.
            switch (st.columnKind(col)) {
            case FieldKind::Float:
            case FieldKind::Decimal:
                // A text in such a column is not forced into a number; it falls through to
                // readGeneric() and stays text.
                if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                    slot = bitsOf(sqlite3_value_double(v));
                    tag = std::uint8_t(Cell::Real);
                    continue;
                }
                break;
            case FieldKind::Date:
            case FieldKind::DateTime:
                if (type != SQLITE_TEXT) {
                    slot = bitsOf(sqlite3_value_double(v));
                    tag = std::uint8_t(Cell::Days);
                } else {
                    slot = m_variants.size();
                    m_variants.push_back(st.value(col));
                    tag = std::uint8_t(Cell::Variant);
                }
                continue;
            default:
                break;
            }
            readGeneric(v, slot, tag);
            break;
        }
    }
    // Counted once all cells are written: if a read throws midway, the row does not exist and the
    // next append() writes over it.
    ++m_rows;
}

// Serves both Real and Days cells, as both hold the bits of a double.
double RowStore::real(Ref r)
{
    return doubleOf(r.bits);
}

// Decodes a new QString from the stored UTF-8 at each call. The cell must be a Text one, since its
// bits are used as an address.
QString RowStore::text(Ref r)
{
    const char* at = reinterpret_cast<const char*>(std::uintptr_t(r.bits));
    std::uint32_t n;
    std::memcpy(&n, at, sizeof n);
    return QString::fromUtf8(at + sizeof n, qsizetype(n));
}

QDateTime RowStore::dateTime(Ref r)
{
    return fromDays(real(r));
}

// Builds the QVariant from the tag at each call, so packed cells cost one only when they are read.
// The type follows how the cell was packed: a decimal comes back as a double, an integer as a
// 64-bit one.
QVariant RowStore::value(int row, int col) const
{
    const Ref r = cell(row, col);
    switch (r.type) {
    case Cell::Null: return {};
    case Cell::Integer: return QVariant(qlonglong(integer(r)));
    case Cell::Real: return QVariant(real(r));
    case Cell::Days: return QVariant(dateTime(r));
    case Cell::Text: return QVariant(text(r));
    // The bits are an index here, not a value.
    case Cell::Variant: return m_variants[size_t(r.bits)];
    }
    return {};
}

} // namespace platform::db
