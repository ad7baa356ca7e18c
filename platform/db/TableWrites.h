#pragma once
// Whether tables of the business file can have been written since a moment: for a reader that
// keeps rows it read and would rather not read them again when nothing they come from changed.
//
//     const WriteMark lida = writeMark(c);                 // when the rows are read
//     ...
//     if (mayHaveWritten(c, lida, {"KORVA_MAT.ITEM_ENTRADA", ...})) reread();
//
// On the embedded file the connection hears every row written through it (by its statements,
// their triggers and the routines they call); a commit by another connection or process shows
// in the file's data version, a change of the schema in its schema version, and a change it did
// not hear row by row (a whole-table delete, a table without row ids) counts as a write into
// every table. On any other engine every table may always have been written.
#include <QStringList>

#include <cstdint>

namespace platform::db {

class Connection;

struct WriteMark {
    std::uint64_t backend = 0;       // the engine the mark was taken on; 0: nothing is known
    std::uint64_t heard = 0;         // rows heard written through the connection
    std::int64_t counted = 0;        // rows the engine counted written through it
    std::int64_t dataVersion = 0, schemaVersion = 0;
};

WriteMark writeMark(Connection& c);
// Whether a row of one of `tables` ("SCHEMA.TABLE" of the business file, any case) can have been
// written since `mark` was taken on the same connection.
bool mayHaveWritten(Connection& c, const WriteMark& mark, const QStringList& tables);

} // namespace platform::db
