#pragma once
// The update object of a query: the insert, modify and delete statements that write one
// row of the query's cache back to the database.
//
// In the statements ":NAME" takes the row's current value of field NAME and ":OLD_NAME" the
// stored value (before the row's cached changes); a parameter that names no field is bound
// NULL. The statements may be replaced at any time (a routine swaps the modify statement for
// a harmless one to make the cache agree with the database).
//
// A check statement, when given, reads the row as it is stored now before each modify and
// delete, in the same transaction (on a server it locks the row: end it with FOR UPDATE). Its
// columns are named as the query's fields; a column whose stored value is neither the one the
// row was read with nor the one about to be written means another user changed the row
// meanwhile, and no row means another user deleted it: the write is refused with
// ChangedByAnotherUser and nothing is written. Check only the columns the modify statement
// writes as plain binds (a column written as NVL(:X, 0) stores what the field does not hold).
//
//   up.checkSQL().add("SELECT SERIE, VALOR_TOTAL FROM korva_mat.nota_entrada");
//   up.checkSQL().add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA FOR UPDATE");
//
//   UpdateSql up;
//   up.modifySQL().add("UPDATE korva_mat.nota_entrada SET SERIE = :SERIE");
//   up.modifySQL().add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
//   q.setUpdateObject(&up);
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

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

    // The query whose rows it writes (set by Query::setUpdateObject).
    Query* dataset() const { return m_dataset; }
    void setDataset(Query* query) { m_dataset = query; }

    // Runs the statement of that kind for the dataset's current row (or the row being
    // applied). An empty statement writes nothing. Returns rows affected.
    qint64 apply(UpdateKind kind);

private:
    void checkStored(UpdateKind kind);
    std::unique_ptr<Statement> prepareBound(const QString& text, UpdateKind kind);

    SqlLines m_insert, m_modify, m_delete, m_check;
    Query* m_dataset = nullptr;
};

} // namespace platform::db
