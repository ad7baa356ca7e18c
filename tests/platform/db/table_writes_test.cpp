// Whether tables can have been written since a mark (TableWrites.h): what the connection
// hears, what it only counts, and what other connections commit.
#include "platform/db/Connection.h"
#include "platform/db/TableWrites.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace platform::db;

namespace {

// Checks the answer mayHaveWritten gives for named tables after a WriteMark was taken on a
// connection. The answer errs on the side of true: false means the tables were surely not written,
// true may only mean that the connection cannot tell. Each test starts from a new database file
// with three tables, of which item and nota hold one row and log is empty.
class TableWrites : public ::testing::Test {
protected:
    korva::test::TempDir dir;
    QString file;
    std::unique_ptr<Connection> conn;

    // Each call opens the same file, so a second call gives another connection to the same
    // database. The file name must be set first.
    std::unique_ptr<Connection> abre()
    {
        auto c = Connection::open(file);
        c->registerSchemas({QStringLiteral("KORVA_MAT")});
        return c;
    }

    void SetUp() override
    {
        file = dir.file(QStringLiteral("writes.db"));
        conn = abre();
        for (const char* t : {"korva_mat.item", "korva_mat.nota", "korva_mat.log"})
            conn->execute(QStringLiteral("CREATE TABLE %1 (id NUMBER(10), valor NUMBER(12,2))").arg(QLatin1String(t)));
        conn->execute(QStringLiteral("INSERT INTO korva_mat.item VALUES (1, 10)"));
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 10)"));
    }
};

TEST_F(TableWrites, WritesOfTheConnectionCountForTheirOwnTablesOnly)
{
    struct Caso {
        const char* nome;
        const char* sql;
        bool item, nota;   // may have been written afterwards
    };
    // The cases share one database and run in order: the row the second one puts in log is what
    // the delete of every row later removes.
    const Caso casos[] = {
        {"a read", "SELECT COUNT(*) FROM korva_mat.item", false, false},
        {"another table", "INSERT INTO korva_mat.log VALUES (1, 1)", false, false},
        {"an update of the table", "UPDATE korva_mat.item SET valor = 11 WHERE id = 1", true, false},
        {"an update that finds no row", "UPDATE korva_mat.item SET valor = 11 WHERE id = 99", false, false},
        {"a delete with a condition", "DELETE FROM korva_mat.nota WHERE id = 1", false, true},
        {"a block", "BEGIN INSERT INTO korva_mat.nota VALUES (2, 1); COMMIT; END;", false, true},
        // a delete of every row empties the table without a row heard: any table may be written
        {"a delete of every row", "DELETE FROM korva_mat.log", true, true},
        {"a change of the schema", "CREATE TABLE korva_mat.outra (id NUMBER(10))", true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new mark for each case keeps the writes of earlier cases out of the answer.
        const WriteMark m = writeMark(*conn);
        conn->execute(QString::fromLatin1(c.sql));
        EXPECT_EQ(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.ITEM")}), c.item);
        // Small letters here and capitals above: table names match in either case.
        EXPECT_EQ(mayHaveWritten(*conn, m, {QStringLiteral("korva_mat.nota")}), c.nota);
        // One written table is enough to make the answer true for the whole list.
        EXPECT_EQ(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.ITEM"), QStringLiteral("KORVA_MAT.NOTA")}),
                  c.item || c.nota);
    }
}

TEST_F(TableWrites, RowsWrittenByATriggerOrARolledBackTransactionCount)
{
    // written in SQLite's own words: the dialect translates no trigger bodies
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TRIGGER item_log AFTER INSERT ON \"korva_mat.log\""
                           " BEGIN UPDATE \"korva_mat.item\" SET valor = valor + 1; END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Taken after the trigger is created, since a change of the schema would count for every
    // table.
    WriteMark m = writeMark(*conn);
    conn->execute(QStringLiteral("INSERT INTO korva_mat.log VALUES (5, 5)"));
    // The statement names only log; item counts because the trigger updates its one row.
    EXPECT_TRUE(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.ITEM")}));
    EXPECT_FALSE(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.NOTA")}));

    m = writeMark(*conn);
    conn->startTransaction();
    conn->execute(QStringLiteral("UPDATE korva_mat.nota SET valor = 0"));
    conn->rollback();
    // The rollback restores the old value, yet the write was heard when the UPDATE ran and is not
    // taken back.
    EXPECT_TRUE(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.NOTA")}));
}

TEST_F(TableWrites, ACommitOfAnotherConnectionOrAMarkOfAnotherCountsForEveryTable)
{
    const WriteMark m = writeMark(*conn);
    // Nothing has happened since the mark, so the true answers below come from what follows.
    EXPECT_FALSE(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.ITEM")}));
    {
        auto outra = abre();
        outra->execute(QStringLiteral("INSERT INTO korva_mat.log VALUES (9, 9)"));
        // The mark was taken on conn, so outra cannot compare it with its own state and answers
        // true even for nota, which nobody wrote.
        EXPECT_TRUE(mayHaveWritten(*outra, m, {QStringLiteral("KORVA_MAT.NOTA")}));
    }
    // Only log was written, but conn cannot see which table another connection changed, so item
    // counts too.
    EXPECT_TRUE(mayHaveWritten(*conn, m, {QStringLiteral("KORVA_MAT.ITEM")}));
    // A mark never taken from a connection also reads as written, so a caller may start from a
    // default one.
    EXPECT_TRUE(mayHaveWritten(*conn, WriteMark{}, {QStringLiteral("KORVA_MAT.ITEM")}));
}

} // namespace
