#pragma once
// A statement whose rows arrive as the server's text: a dataset's row store copies them
// packed, without a QVariant per cell (RowStore.cpp). The SQLite statement is read through
// its C handle instead (Statement::currentRowHandle).

namespace platform::db {

class RawCells {
public:
    // The current row's cell as UTF-8 text, as the statement's asString() would give it;
    // nullptr when the cell is null, is a date or bytes, or the rows come from a routine.
    // Valid until the next call to next().
    virtual const char* rawText(int col, int* length) const = 0;
    // A date cell as its stored day number (OracleDate.h); false when the cell is none.
    virtual bool asDays(int col, double* days) const = 0;

protected:
    ~RawCells() = default;
};

} // namespace platform::db
