// Cached updates through an update object, and direct posts, on a real SQLite file.
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Runs edits, inserts and deletes on one joined query against a real database and compares what
// the dataset shows with what separate SELECTs find in the table. With cached updates on, a post
// changes only the dataset; applyUpdates runs the SQL held by the update object, and commitUpdates
// then makes the new values the old ones. That order matters, because changes that were applied
// but not committed in the cache stay pending and can be applied again. The derived fixture turns
// caching off, so post and remove write at once. The cursor starts on row 1, Alcatra.
class CachedUpdates : public korva::test::DatasetDb {
protected:
    void SetUp() override
    {
        DatasetDb::SetUp();
        q.setSql(QStringLiteral("SELECT P.ID, P.NOME, P.PRECO, E.RAZAO FROM produto P "
                                "LEFT JOIN empresa E ON E.EMPRESA = P.EMPRESA ORDER BY P.ID"));
        q.setCachedUpdates(true);
        up.insertSQL().add(QStringLiteral("INSERT INTO produto (ID, NOME, PRECO)"));
        up.insertSQL().add(QStringLiteral("VALUES (:ID, :NOME, :PRECO)"));
        // The new key and the key used to find the row are separate parameters, so an edit may
        // change ID itself. RAZAO comes from the joined table and appears in none of the three
        // statements, so it is never written.
        up.modifySQL().add(QStringLiteral("UPDATE produto SET ID = :ID, NOME = :NOME, PRECO = :PRECO"));
        up.modifySQL().add(QStringLiteral("WHERE ID = :OLD_ID"));
        up.deleteSQL().add(QStringLiteral("DELETE FROM produto WHERE ID = :OLD_ID"));
        q.setUpdateObject(&up);
        q.open();
    }

    // Reads the table through its own SELECT, so it sees applied changes and not cached ones. A
    // missing row gives an empty string, but so does a row whose NOME is null.
    QString stored(int id)
    {
        return scalar(QStringLiteral("SELECT NOME FROM produto WHERE ID = %1").arg(id)).toString();
    }
    qint64 count() { return scalar(QStringLiteral("SELECT COUNT(*) FROM produto")).toLongLong(); }

    // The record editors' save: post, apply inside the transaction, the window's own work,
    // commit; on failure roll back and put the row back into edit.
    void save(const std::function<void()>& onCommit = {})
    {
        TransactionIfNone tx(*db);
        try {
            q.post();
            q.applyUpdates();
            if (onCommit)
                onCommit();
            tx.commit();
        } catch (...) {
            if (db->inTransaction())
                db->rollback();
            // Comes after the rollback and before the rethrow, so the caller gets the original
            // error with the row already open for another try.
            q.edit();
            throw;
        }
        // Reached only once the database commit has succeeded. A throw above skips it, which keeps
        // the changes pending for the next save.
        q.commitUpdates();
    }

    Query q;
    UpdateSql up;
};

TEST_F(CachedUpdates, PendingChangesReachTheDatabaseOnlyWhenApplied)
{
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra maturada"));
    q.post();
    q.next();
    q.remove();                                   // Picanha
    q.append();
    q.fieldByName("ID").setAsInteger(7);
    q.fieldByName("NOME").setAsString(QStringLiteral("Fraldinha"));
    q.post();

    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra"));
    // The count is 4 here because nothing was written, and 4 again after applying because one
    // delete and one insert cancel out (4 - 1 + 1). The stored() checks on rows 2 and 7 are what
    // tell the two cases apart.
    EXPECT_EQ(count(), 4);
    q.first();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Modified);
    EXPECT_EQ(q.fieldByName("NOME").oldValue().toString(), QStringLiteral("Alcatra"));
    q.last();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Inserted);
    // A row that was never stored has no earlier value to return.
    EXPECT_TRUE(q.fieldByName("NOME").oldValue().isNull());

    q.applyUpdates();
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra maturada"));
    EXPECT_EQ(stored(7), QStringLiteral("Fraldinha"));
    EXPECT_TRUE(stored(2).isEmpty());
    EXPECT_EQ(count(), 4);
    q.first();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Unmodified);
    EXPECT_EQ(q.fieldByName("NOME").oldValue().toString(), QStringLiteral("Alcatra maturada"));
}

TEST_F(CachedUpdates, OldValuesFindTheRowWhoseKeyChanged)
{
    q.edit();
    // The UPDATE gets :ID = 100 and :OLD_ID = 1. A WHERE on the new key would look for row 100 and
    // match nothing.
    q.fieldByName("ID").setAsInteger(100);
    q.post();
    q.applyUpdates();
    q.commitUpdates();
    EXPECT_EQ(stored(100), QStringLiteral("Alcatra"));
    EXPECT_TRUE(stored(1).isEmpty());
}

TEST_F(CachedUpdates, FailedCommitLeavesTheRowInEditWithUpdatesPending)
{
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra maturada"));
    // The callback throws after applyUpdates has run the UPDATE but before the commit, so there is
    // a real write to undo.
    EXPECT_THROW(save([] { throw Error(QStringLiteral("webhook recusou")); }), Error);

    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra"));           // rolled back
    EXPECT_EQ(q.state(), DatasetState::Edit);
    EXPECT_TRUE(q.updatesPending());
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Alcatra maturada"));

    save();                                                      // the user saves again
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra maturada"));
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.state(), DatasetState::Browse);
}

TEST_F(CachedUpdates, FailingStatementWritesNoneOfTheChanges)
{
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra maturada"));
    q.post();
    q.append();
    q.fieldByName("ID").setAsInteger(2);                         // the key of Picanha
    q.fieldByName("NOME").setAsString(QStringLiteral("Duplicada"));
    q.post();

    EXPECT_THROW(q.applyUpdates(), Error);                      // no transaction was open
    EXPECT_FALSE(db->inTransaction());
    // The edit of row 1 is valid by itself. It is missing from the table because applyUpdates
    // treats all pending changes as one unit, even when the caller opened no transaction.
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra"));
    EXPECT_EQ(count(), 4);
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedUpdates, ApplyJoinsTheOpenTransaction)
{
    db->startTransaction();
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra maturada"));
    q.applyUpdates();                                            // posts the edit first
    // An outer transaction stays open after applying, so its owner decides between commit and
    // rollback.
    EXPECT_TRUE(db->inTransaction());
    db->rollback();
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra"));
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedUpdates, CancelBringsBackTheStoredRows)
{
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra maturada"));
    q.post();
    q.next();
    q.remove();
    q.append();
    q.fieldByName("ID").setAsInteger(7);
    q.post();
    // One row removed and one appended give 4 - 1 + 1, the same count as after the cancel. The
    // list of names below is what proves the original rows are back, in ID order.
    EXPECT_EQ(q.recordCount(), 4);

    q.cancelUpdates();
    EXPECT_FALSE(q.updatesPending());
    EXPECT_EQ(q.recordCount(), 4);
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.fieldByName("NOME").asString();
    EXPECT_EQ(names, (QStringList{"Alcatra", "Picanha", "Costela", "acém"}));
    EXPECT_EQ(count(), 4);
}

TEST_F(CachedUpdates, DeletingANewRowLeavesNothingToWrite)
{
    q.append();
    q.fieldByName("ID").setAsInteger(7);
    q.post();
    // The insert and the delete cancel out in the cache, so neither statement is left to run.
    q.remove();
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(CachedUpdates, RevertRecordUndoesOneRow)
{
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("X"));
    q.post();
    q.revertRecord();
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Alcatra"));
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(CachedUpdates, HarmlessModifyMakesTheCacheAgreeWithTheDatabase)
{
    // A window reloads the current row after another window changed it in the database:
    // the row is written into the cache and "applied" through a statement that changes
    // nothing, so the cache shows the stored values with no update pending.
    exec("UPDATE produto SET NOME = 'Alcatra (outra janela)' WHERE ID = 1");
    // Kept so that later edits through the same update object write to produto again.
    const QString kept = up.modifySQL().text();
    up.modifySQL().setText(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY"));
    q.edit();
    q.fieldByName("NOME").setAsString(stored(1));
    q.applyUpdates();
    q.commitUpdates();
    up.modifySQL().setText(kept);
    EXPECT_EQ(q.fieldByName("NOME").oldValue().toString(), QStringLiteral("Alcatra (outra janela)"));
    EXPECT_FALSE(q.updatesPending());
    EXPECT_FALSE(q.recordDiffersFromStored());
}

TEST_F(CachedUpdates, StatementThatFindsNoRowIsAFailure)
{
    // An UPDATE that matches no row is not an SQL error, so applyUpdates has to notice by itself
    // that nothing was changed.
    exec("DELETE FROM produto WHERE ID = 1");                    // someone else deleted it
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("X"));
    EXPECT_THROW(q.applyUpdates(), Error);
    EXPECT_TRUE(q.updatesPending());
}

TEST_F(CachedUpdates, UpdateParameterWithoutFieldIsAnError)
{
    // No field is called NOME_ERRADO. The apply must fail instead of binding null, which would
    // wipe the stored name.
    up.modifySQL().setText(QStringLiteral("UPDATE produto SET NOME = :NOME_ERRADO WHERE ID = :OLD_ID"));
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("X"));
    EXPECT_THROW(q.applyUpdates(), Error);
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra"));
}

// Reopens the same query with caching off, keeping the update object and its three statements, so
// each post or remove runs its statement immediately.
class DirectPost : public CachedUpdates {
protected:
    void SetUp() override
    {
        CachedUpdates::SetUp();
        q.close();
        q.setCachedUpdates(false);
        q.open();
    }
};

TEST_F(DirectPost, PostAndDeleteWriteAtOnce)
{
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra maturada"));
    q.post();
    EXPECT_EQ(stored(1), QStringLiteral("Alcatra maturada"));
    EXPECT_FALSE(q.updatesPending());
    q.remove();
    EXPECT_TRUE(stored(1).isEmpty());
    EXPECT_EQ(q.recordCount(), 3);
}

TEST_F(DirectPost, FailedWriteKeepsTheRowInInsert)
{
    q.append();
    q.fieldByName("ID").setAsInteger(2);                         // duplicate key
    EXPECT_THROW(q.post(), Error);
    // The failed insert keeps the typed values and the Insert state, so changing only the key from
    // 2 to 8 is enough for the second post. The table then holds 4 + 1 = 5 rows.
    EXPECT_EQ(q.state(), DatasetState::Insert);
    q.fieldByName("ID").setAsInteger(8);
    q.post();
    EXPECT_EQ(count(), 5);
}

TEST_F(DirectPost, QueryWithoutUpdateObjectIsReadOnly)
{
    Query ro(QStringLiteral("SELECT ID FROM produto"));
    ro.open();
    // Without an update object there is no SQL to write with, so the refusal comes at edit, before
    // any value can be typed. applyUpdates throws too, although nothing has been changed.
    EXPECT_THROW(ro.edit(), Error);
    EXPECT_THROW(ro.applyUpdates(), Error);
}

} // namespace
