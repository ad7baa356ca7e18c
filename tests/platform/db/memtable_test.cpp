// Memory tables: definitions with sizes, indexes, filters, empty/close/reopen.
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Drives an in-memory table through edits, indexes, filters, events and reopening, and checks the
// rows, cursor and errors that follow. Each fixture test gets its own open, empty table of four
// fields. The add helper posts a row through append, assignment and post, and column walks the
// table in its current view, so the index and filter in force decide what it returns. Since column
// also moves the shared cursor to the end, checks on the current row come before it or after a
// findKey. The blob test builds a table of its own.
class MemTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Definitions come before open(), as addFieldDef throws on an open table. With no size
        // given, this field takes MemTable::DefaultTextSize.
        t.addFieldDef(QStringLiteral("ProdutoPara"), FieldKind::Text);
        t.addFieldDef(QStringLiteral("ProdutoDescricao"), FieldKind::Text, 40);
        t.addFieldDef(QStringLiteral("ProdutoQtde"), FieldKind::Float);
        t.addFieldDef(QStringLiteral("id_item"), FieldKind::Integer);
        t.open();
    }
    void add(const char* para, const char* descricao, double qtde, int item)
    {
        // The posted row stays current, so a test can read its fields straight after the call.
        t.append();
        t["ProdutoPara"].setAsString(QString::fromUtf8(para));
        t["ProdutoDescricao"].setAsString(QString::fromUtf8(descricao));
        t["ProdutoQtde"].setAsFloat(qtde);
        t["id_item"].setAsInteger(item);
        t.post();
    }
    QStringList column(const char* name)
    {
        QStringList out;
        // Walks only the rows the view shows and leaves the cursor past the last one.
        for (t.first(); !t.eof(); t.next())
            out << t[QString::fromLatin1(name)].asString();
        return out;
    }
    MemTable t;
};

TEST_F(MemTableTest, LongerTextIsCutToTheFieldSize)
{
    // The default is 20: thirty digits go in and the first twenty stay. The description is cut at
    // 40 characters, not bytes; its "é" takes two bytes in UTF-8 but counts as one.
    EXPECT_EQ(t["ProdutoPara"].size(), MemTable::DefaultTextSize);
    add("123456789012345678901234567890", "Contrafilé bovino resfriado embalado a vácuo peça", 1, 1);
    EXPECT_EQ(t["ProdutoPara"].asString(), QStringLiteral("12345678901234567890"));
    EXPECT_EQ(t["ProdutoDescricao"].asString(),
              QStringLiteral("Contrafilé bovino resfriado embalado a v"));
}

TEST_F(MemTableTest, IndexShowsRowsInKeyOrderAndFindsByKey)
{
    add("300", "C", 1, 1);
    add("100", "A", 2, 2);
    add("200", "B", 3, 3);
    add("100", "A2", 4, 4);
    EXPECT_EQ(column("ProdutoPara"), (QStringList{"300", "100", "200", "100"}));

    t.setIndexFieldNames(QStringLiteral("ProdutoPara"));
    EXPECT_EQ(column("ProdutoDescricao"), (QStringList{"A", "A2", "B", "C"}));   // stable
    ASSERT_TRUE(t.findKey({QStringLiteral("200")}));
    EXPECT_EQ(t["id_item"].asInteger(), 3);
    EXPECT_FALSE(t.findKey({QStringLiteral("150")}));
    // A failed search leaves the cursor on the row found before, and the edit below depends on
    // that.
    EXPECT_EQ(t["id_item"].asInteger(), 3);   // stays where it was

    // A posted row moves to its place in the index.
    t.edit();
    t["ProdutoPara"].setAsString(QStringLiteral("050"));
    t.post();
    // Changing the key from 200 to 050 puts the row ahead of both 100s; the cursor follows it, and
    // recNo counts from 1.
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(column("ProdutoPara"), (QStringList{"050", "100", "100", "300"}));

    // An empty index name brings back insertion order, which the key change did not disturb.
    t.setIndexFieldNames(QString());
    EXPECT_EQ(column("id_item"), (QStringList{"1", "2", "3", "4"}));
}

TEST_F(MemTableTest, IndexOnTwoFieldsWithNamedIndex)
{
    add("100", "B", 1, 2);
    add("100", "A", 1, 1);
    add("090", "Z", 1, 3);
    t.addIndex(QStringLiteral("PorProdutoItem"), QStringLiteral("ProdutoPara;id_item"));
    t.setIndexName(QStringLiteral("PorProdutoItem"));
    EXPECT_EQ(column("ProdutoDescricao"), (QStringList{"Z", "A", "B"}));
    // Key values follow the order of the index fields: product first, then item.
    ASSERT_TRUE(t.findKey({QStringLiteral("100"), 2}));
    EXPECT_EQ(t["ProdutoDescricao"].asString(), QStringLiteral("B"));
    EXPECT_THROW(t.setIndexName(QStringLiteral("NaoExiste")), Error);
}

TEST_F(MemTableTest, FindKeyNeedsAnIndex)
{
    EXPECT_THROW(t.findKey({QStringLiteral("1")}), Error);
}

TEST_F(MemTableTest, FilterToTheCurrentItemsMaterial)
{
    add("100", "A", 1, 1);
    add("200", "B", 2, 2);
    add("100", "C", 3, 3);
    const QString material = QStringLiteral("100");
    t.setFilter([&](Dataset& ds) { return ds.fieldByName("ProdutoPara").asString() == material; });
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(column("ProdutoDescricao"), (QStringList{"A", "C"}));
    // A row appended under the filter that does not match leaves the view when posted.
    add("300", "D", 4, 4);
    EXPECT_EQ(t.recordCount(), 2);
    t.setFiltered(false);
    // The 300 row was stored all along; the filter only hid it.
    EXPECT_EQ(t.recordCount(), 4);
}

TEST_F(MemTableTest, EmptyCloseAndReopenKeepTheDefinitions)
{
    add("100", "A", 1, 1);
    int resets = 0;
    DataSource ds(&t);
    ds.connect([&](const DataChange& c) { if (c.event == DataChange::RowsReset) ++resets; });
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(resets, 1);
    add("100", "A", 1, 1);
    // Taken before close() to show that reopening keeps the same Field object. The lookup further
    // down also ignores case.
    Field* para = &t["ProdutoPara"];
    EXPECT_THROW(t.addFieldDef(QStringLiteral("Outro"), FieldKind::Text), Error);   // open
    t.close();
    t.open();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.fieldCount(), 4);
    EXPECT_EQ(&t["produtopara"], para);
}

TEST_F(MemTableTest, DefinitionErrors)
{
    MemTable empty;
    EXPECT_THROW(empty.open(), Error);
    MemTable twice;
    twice.addFieldDef(QStringLiteral("A"), FieldKind::Integer);
    EXPECT_THROW(twice.addFieldDef(QStringLiteral("a"), FieldKind::Text), Error);
}

TEST_F(MemTableTest, AssignmentsByCodeRunValidationAndChange)
{
    add("100", "A", 1, 1);
    QStringList changed;
    // Set after add(), so the first assignment of 1 is not recorded.
    t["ProdutoQtde"].onChange = [&](Field& f) { changed << f.asString(); };
    t["ProdutoQtde"].onValidate = [](Field& f) {
        if (f.asFloat() <= 0)
            platform::db::abort();
    };
    t.edit();
    // The abort in onValidate stops the assignment before onChange, so 0 is missing from the list,
    // and the row is still in edit for 2.5.
    EXPECT_THROW(t["ProdutoQtde"].setAsFloat(0), Abort);
    t["ProdutoQtde"].setAsFloat(2.5);
    t.post();
    EXPECT_EQ(changed, QStringList{QStringLiteral("2,5")});
}

TEST(MemTableBlob, WritingABlobMarksItModifiedUntilTheRowIsPosted)
{
    MemTable t;
    t.addFieldDef(QStringLiteral("Nome"), FieldKind::Text, 30);
    t.addFieldDef(QStringLiteral("Arquivo"), FieldKind::Blob);
    t.open();
    t.append();
    t["Nome"].setAsString(QStringLiteral("nota.pdf"));
    t.post();
    t.edit();
    // Entering edit without assigning anything is not a difference.
    EXPECT_FALSE(t.recordDiffersFromStored());
    t["Arquivo"].setAsBytes(QByteArray("%PDF-1.4"));
    EXPECT_TRUE(t["Arquivo"].blobModified());
    EXPECT_TRUE(t.recordDiffersFromStored());
    t.post();
    EXPECT_FALSE(t["Arquivo"].blobModified());
    EXPECT_EQ(t["Arquivo"].asBytes(), QByteArray("%PDF-1.4"));
}

} // namespace
