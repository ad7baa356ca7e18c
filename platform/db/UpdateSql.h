#pragma once
// The update object of a query: the insert, modify and delete statements that write one
// row of the query's cache back to the database.
//
// In the statements ":NAME" takes the row's current value of field NAME and ":OLD_NAME" the
// stored value (before the row's cached changes); a parameter that names no field is bound
// NULL. The statements may be replaced at any time (a routine swaps the modify statement for
// a harmless one to make the cache agree with the database).
//
//   UpdateSql up;
//   up.modifySQL().add("UPDATE korva_mat.nota_entrada SET SERIE = :SERIE");
//   up.modifySQL().add("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA");
//   q.setUpdateObject(&up);
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

namespace platform::db {

class UpdateSql {
public:
    UpdateSql() = default;
    ~UpdateSql();
    UpdateSql(const UpdateSql&) = delete;
    UpdateSql& operator=(const UpdateSql&) = delete;

    SqlLines& insertSQL() { return m_insert; }
    SqlLines& modifySQL() { return m_modify; }
    SqlLines& deleteSQL() { return m_delete; }
    SqlLines& sql(UpdateKind kind);

    // The query whose rows it writes (set by Query::setUpdateObject).
    Query* dataset() const { return m_dataset; }
    void setDataset(Query* query) { m_dataset = query; }

    // Runs the statement of that kind for the dataset's current row (or the row being
    // applied). An empty statement writes nothing. Returns rows affected.
    qint64 apply(UpdateKind kind);

private:
    SqlLines m_insert, m_modify, m_delete;
    Query* m_dataset = nullptr;
};

} // namespace platform::db
