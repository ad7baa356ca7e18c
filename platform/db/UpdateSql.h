#pragma once
// The update object of a query: the insert, modify and delete statements that write one
// row of the query's cache back to the database.
//
// In the statements ":NAME" takes the row's current value of field NAME and ":OLD_NAME" the
// stored value (before the row's cached changes); a parameter that names no field is an
// error. The statements may be replaced at any time (a routine swaps the modify statement for
// a harmless one to make the cache agree with the database).
//
// Before each modify and delete, in the same transaction (the one open, or one of its own),
// the row is read as stored now by the statement's own table and WHERE (on a server FOR
// UPDATE locks it until the commit): every column the modify statement's SET list writes,
// whatever its expression (":X", "NVL(:X, 0)", "ROUND(:X, 2)", a constant), is compared with
// the value the query read for the field of that name. A stored value that is neither the one
// read, nor the one the values read would have written, nor the one about to be written means
// another user changed the row meanwhile, and no row that they deleted it (or changed a value
// the WHERE names): the write is refused with ChangedByAnotherUser naming the field, nothing
// is written. Not compared: columns no field read, columns written from the clock or a
// sequence, and statements that are not one UPDATE/DELETE of one table (blocks), which are
// checked only by the rows they affect. A delete compares the modify statement's columns.
//
// A check statement, when given, reads further columns the same way: its columns are named as
// the query's fields, each compared as above.
//
//   up.checkSQL().add("SELECT VERSAO FROM korva_mat.nota_entrada");
//   up.checkSQL().add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA FOR UPDATE");
//
//   UpdateSql up;
//   up.modifySQL().add("UPDATE korva_mat.nota_entrada SET SERIE = :SERIE");
//   up.modifySQL().add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
//   q.setUpdateObject(&up);
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <memory>

namespace platform::db {

// A modify or delete refused because another user changed or deleted the row since it was
// read (the message says which, in Portuguese, for the user).
class ChangedByAnotherUser : public Error {
public:
    using Error::Error;
};

class UpdateSql {
public:
    UpdateSql() = default;
    ~UpdateSql();
    UpdateSql(const UpdateSql&) = delete;
    UpdateSql& operator=(const UpdateSql&) = delete;

    SqlLines& insertSQL() { return m_insert; }
    SqlLines& modifySQL() { return m_modify; }
    SqlLines& deleteSQL() { return m_delete; }
    SqlLines& checkSQL() { return m_check; }
    SqlLines& sql(UpdateKind kind);

    // Fields the query reads with a default in place of a stored null (NVL of the row's own
    // column and another table's value): a null stored in such a column is what was read, not
    // another user's change. Names as the query's fields, any case.
    void setDefaultedFields(const QStringList& fields);

    // The query whose rows it writes (set by Query::setUpdateObject).
    Query* dataset() const { return m_dataset; }
    void setDataset(Query* query) { m_dataset = query; }

    // Runs the statement of that kind for the dataset's current row (or the row being
    // applied). An empty statement writes nothing. Returns rows affected.
    qint64 apply(UpdateKind kind);

private:
    struct WriteShape;
    std::shared_ptr<const WriteShape> shapeOf(const QString& text);
    void checkWritten(UpdateKind kind, const QString& text);
    void checkStored(UpdateKind kind);
    std::unique_ptr<Statement> prepareBound(const QString& text, UpdateKind kind);

    SqlLines m_insert, m_modify, m_delete, m_check;
    Query* m_dataset = nullptr;
    QHash<QString, std::shared_ptr<const WriteShape>> m_shapes;   // by statement text
    QSet<QString> m_defaulted;                                     // upper-case field names
};

} // namespace platform::db
