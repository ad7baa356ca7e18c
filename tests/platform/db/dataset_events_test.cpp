// States, event order, refusals, navigation, locate, filter, bookmarks and data sources of
// a query over a real SQLite file.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Every dataset event, as names in the order they fire.
struct EventLog {
    // Grows as long as the log lives, since hook does not clear it. A test that wants the events
    // of one operation has to hook after its setup steps.
    QStringList names;
    // Takes over the handlers instead of adding to them: each event is a single assignable slot,
    // so a handler a test sets afterwards silences the recording of that event. The handlers keep
    // a pointer to this log, which must therefore stay at its address while the dataset can still
    // fire.
    void hook(Dataset& ds)
    {
        // A factory of handlers: the outer lambda receives the name, the inner one is what the
        // event calls. It copies only the pointer n, which stays good because the callers below
        // pass string literals.
        auto rec = [this](const char* n) { return [this, n](Dataset&) { names << QString::fromLatin1(n); }; };
        ds.beforeOpen = rec("BeforeOpen");
        ds.afterOpen = rec("AfterOpen");
        ds.beforeClose = rec("BeforeClose");
        ds.afterClose = rec("AfterClose");
        ds.beforeInsert = rec("BeforeInsert");
        ds.afterInsert = rec("AfterInsert");
        ds.onNewRecord = rec("OnNewRecord");
        ds.beforeEdit = rec("BeforeEdit");
        ds.afterEdit = rec("AfterEdit");
        ds.beforePost = rec("BeforePost");
        ds.afterPost = rec("AfterPost");
        ds.beforeCancel = rec("BeforeCancel");
        ds.afterCancel = rec("AfterCancel");
        ds.beforeDelete = rec("BeforeDelete");
        ds.afterDelete = rec("AfterDelete");
        ds.beforeScroll = rec("BeforeScroll");
        ds.afterScroll = rec("AfterScroll");
    }
};

// The database belongs to the base and the query to this class. gtest runs TearDown before it
// destroys the fixture, so the base drops the database while q, log and up still exist.
class DatasetEvents : public korva::test::DatasetDb {
protected:
    void SetUp() override
    {
        // The tables and their rows have to be there before a test opens q.
        DatasetDb::SetUp();
        // ORDER BY ID makes row number and ID agree for the four fixture rows, and the tests lean
        // on that: recNo 3 is the row with ID 3.
        q.setSql(QStringLiteral("SELECT ID, NOME, PRECO, EMPRESA FROM produto ORDER BY ID"));
        // A post or a remove then changes only the rows held in memory, and the statements below
        // wait for applyUpdates. That is what makes updateStatus and updatesPending worth checking
        // in the tests.
        q.setCachedUpdates(true);
        // Sets only NOME and PRECO and finds the row by :OLD_ID, so a change to ID or EMPRESA
        // stays in memory and does not reach the table.
        up.modifySQL().add(QStringLiteral("UPDATE produto SET NOME = :NOME, PRECO = :PRECO WHERE ID = :OLD_ID"));
        up.insertSQL().add(QStringLiteral("INSERT INTO produto (ID, NOME, PRECO) VALUES (:ID, :NOME, :PRECO)"));
        up.deleteSQL().add(QStringLiteral("DELETE FROM produto WHERE ID = :OLD_ID"));
        q.setUpdateObject(&up);
    }
    EventLog log;   // before q: the database closes q, firing its events, at tear-down
    Query q;
    UpdateSql up;
};

// One row of the table below. The log is hooked between the opening and run, so expected lists
// what run causes and nothing of the first open.
struct EventCase {
    const char* name;
    std::function<void(Query&)> run;   // on an open query positioned on the first row
    QStringList expected;
};

// gtest finds this overload by the argument's type. Without it a failing case would be shown as
// the raw bytes of the struct, because a std::function cannot be printed.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class DatasetEventOrder : public DatasetEvents, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DatasetEventOrder, FiresInTheOrderOfTheOriginalPlatform)
{
    q.open();
    // Hooked after open, otherwise BeforeOpen, AfterOpen and the first AfterScroll would head the
    // list in each case.
    log.hook(q);
    GetParam().run(q);
    // Comparing the whole list makes an extra event fail just as a missing or swapped one does.
    EXPECT_EQ(log.names, GetParam().expected);
}

// With four rows, moveBy(3) goes from row 1 to row 4 and fires one pair, not three. The next after
// it finds no fifth row and still fires a pair; only the one after that stops at BeforeScroll.
// After last() the first next already stops there, so reaching row 4 by moveBy and by last leaves
// different states. Leaving a row being edited settles the edit first, by a post if it changed or
// a cancel if not, so BeforeScroll asks when the edit is already over.
const EventCase eventCases[] = {
    {"Insert", [](Query& q) { q.insert(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"Append", [](Query& q) { q.append(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
    {"EditPost", [](Query& q) { q.edit(); q.fieldByName("NOME").setAsString("X"); q.post(); },
     {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}},
    {"EditCancel", [](Query& q) { q.edit(); q.cancel(); },
     {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
    {"EditAgainWhileEditing", [](Query& q) { q.edit(); q.edit(); },
     {"BeforeEdit", "AfterEdit"}},
    {"PostInBrowseDoesNothing", [](Query& q) { q.post(); }, {}},
    {"Delete", [](Query& q) { q.remove(); },
     {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
    {"DeleteWhileInsertingCancels", [](Query& q) { q.insert(); q.remove(); },
     {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
      "BeforeCancel", "AfterCancel"}},
    {"Next", [](Query& q) { q.next(); }, {"BeforeScroll", "AfterScroll"}},
    {"NextOntoTheLastRowThenPastIt",
     [](Query& q) { q.moveBy(3); q.next(); q.next(); },
     {"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll", "BeforeScroll"}},
    {"NextAfterLastOnlyAsks", [](Query& q) { q.last(); q.next(); },
     {"BeforeScroll", "AfterScroll", "BeforeScroll"}},
    {"ChangedRowIsPostedBeforeMoving",
     [](Query& q) { q.edit(); q.fieldByName("NOME").setAsString("X"); q.next(); },
     {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
    {"UnchangedRowIsCancelledBeforeMoving", [](Query& q) { q.edit(); q.next(); },
     {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
    {"LocateFound", [](Query& q) { q.locate(QStringLiteral("ID"), 3); },
     {"BeforeScroll", "AfterScroll"}},
    {"LocateNotFound", [](Query& q) { q.locate(QStringLiteral("ID"), 99); }, {}},
    {"CloseAndOpen", [](Query& q) { q.close(); q.open(); },
     {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen", "AfterScroll"}},
};

// The case name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, DatasetEventOrder, ::testing::ValuesIn(eventCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatasetEvents, StatesFollowTheOperations)
{
    EXPECT_EQ(q.state(), DatasetState::Inactive);
    q.open();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    q.edit();
    EXPECT_EQ(q.state(), DatasetState::Edit);
    // Ends the edit, so that the insert below starts from Browse on row 1.
    q.cancel();
    q.insert();
    EXPECT_EQ(q.state(), DatasetState::Insert);
    EXPECT_EQ(q.recordCount(), 4);          // the new row counts once posted
    // Takes in the row still being typed, 4 + 1, where recordCount above stays at 4.
    EXPECT_EQ(q.rowCount(), 5);
    q.fieldByName("ID").setAsInteger(10);
    q.post();
    EXPECT_EQ(q.state(), DatasetState::Browse);
    EXPECT_EQ(q.recordCount(), 5);
    // By its ID of 10 the row would sort last. It stays where insert opened it, since a post does
    // not evaluate the ORDER BY again.
    EXPECT_EQ(q.recNo(), 1);                // inserted before the first row
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 10);
    q.close();
    EXPECT_EQ(q.state(), DatasetState::Inactive);
}

TEST_F(DatasetEvents, EditOnAnEmptyDatasetInserts)
{
    // No fixture row has a negative ID, so the result has its columns but no rows. The text is
    // replaced before open, while q is still inactive.
    q.setSql(QStringLiteral("SELECT ID, NOME, PRECO FROM produto WHERE ID < 0"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    // Both ends hold at once when there is no row, so a loop that runs until eof does not enter
    // its body.
    EXPECT_TRUE(q.eof() && q.bof());
    q.edit();
    EXPECT_EQ(q.state(), DatasetState::Insert);
}

TEST_F(DatasetEvents, DeleteOnAnEmptyDatasetIsAnError)
{
    q.setSql(QStringLiteral("SELECT ID FROM produto WHERE ID < 0"));
    q.open();
    // Unlike edit, which turns into an insert when there is no row, remove has nothing to fall
    // back on and throws. Callers have to ask isEmpty first.
    EXPECT_THROW(q.remove(), Error);
}

TEST_F(DatasetEvents, WritingAFieldOutsideEditIsAnError)
{
    q.open();
    EXPECT_THROW(q.fieldByName("NOME").setAsString("X"), Error);
    // The refusal comes before the value is touched, so the field still reads what the table
    // holds.
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Alcatra"));
}

// --- refusals -------------------------------------------------------------------------

struct AbortCase {
    const char* name;
    std::function<void(Query&)> arm;      // installs the refusing event
    std::function<void(Query&)> run;      // the operation refused
    DatasetState state;                   // left behind
    // Counts posted rows only, which is why it stays 4 even in the case that leaves an insert
    // open.
    int recordCount;
    // An insert opens at the position of the row it was called on, so 2 is right for the open
    // insert as well as for the untouched row.
    int recNo;
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class DatasetAbort : public DatasetEvents, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(DatasetAbort, SilentAbortStopsTheOperationAndLeavesTheRow)
{
    q.open();
    // Away from the first row, so that a cursor thrown back to the start would show as recNo 1.
    q.next();   // on row 2
    // Armed only after the move above, since a refusing beforeScroll would otherwise stop the
    // setup itself.
    GetParam().arm(q);
    // A refusal reaches the caller as an exception of type Abort, so code that calls these
    // operations has to expect it and not take the operation as done.
    EXPECT_THROW(GetParam().run(q), Abort);
    EXPECT_EQ(q.state(), GetParam().state);
    EXPECT_EQ(q.recordCount(), GetParam().recordCount);
    EXPECT_EQ(q.recNo(), GetParam().recNo);
    // A value typed but not posted does not count as pending, so this holds for the cases that
    // stay in Edit or Insert too. A change that had slipped through would show here.
    EXPECT_FALSE(q.updatesPending());
}

// The moment of the refusal decides what is left. OnNewRecord runs when the new row is already
// open, so the insert has to be undone to get back to Browse, row 2 of 4; a refusing beforePost or
// beforeCancel leaves the row open with its state. The call is written platform::db::abort to keep
// it apart from the C library's abort, which ends the process.
const AbortCase abortCases[] = {
    {"BeforePostKeepsTheEdit", [](Query& q) { q.beforePost = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.edit(); q.fieldByName("NOME").setAsString("X"); q.post(); },
     DatasetState::Edit, 4, 2},
    {"BeforePostKeepsTheInsert", [](Query& q) { q.beforePost = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.insert(); q.fieldByName("ID").setAsInteger(9); q.post(); },
     DatasetState::Insert, 4, 2},
    {"BeforeDeleteKeepsTheRow", [](Query& q) { q.beforeDelete = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.remove(); }, DatasetState::Browse, 4, 2},
    {"BeforeScrollKeepsThePosition", [](Query& q) { q.beforeScroll = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.next(); }, DatasetState::Browse, 4, 2},
    {"BeforeScrollStopsAnInsert", [](Query& q) { q.beforeScroll = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.insert(); }, DatasetState::Browse, 4, 2},
    {"OnNewRecordUndoesTheInsert", [](Query& q) { q.onNewRecord = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.insert(); }, DatasetState::Browse, 4, 2},
    {"BeforeEditStaysInBrowse", [](Query& q) { q.beforeEdit = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.edit(); }, DatasetState::Browse, 4, 2},
    {"BeforeCancelKeepsTheEdit", [](Query& q) { q.beforeCancel = [](Dataset&) { platform::db::abort(); }; },
     [](Query& q) { q.edit(); q.cancel(); }, DatasetState::Edit, 4, 2},
};

INSTANTIATE_TEST_SUITE_P(Events, DatasetAbort, ::testing::ValuesIn(abortCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatasetEvents, RefusedPostKeepsTheTypedValueAndPostsLater)
{
    q.open();
    bool refuse = true;
    // Captures refuse by reference, so that the same handler first refuses and later lets the post
    // through.
    q.beforePost = [&](Dataset&) { if (refuse) platform::db::abort(); };
    q.edit();
    q.fieldByName("NOME").setAsString("Maminha");
    EXPECT_THROW(q.post(), Abort);
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Maminha"));
    refuse = false;
    q.post();
    // Modified means the post reached the cached row; nothing has been written to the table yet.
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Modified);
}

TEST_F(DatasetEvents, EventsWriteFieldsOfTheRowBeingPosted)
{
    q.open();
    q.onNewRecord = [](Dataset& ds) { ds.fieldByName("PRECO").setAsFloat(0); };
    q.beforePost = [](Dataset& ds) {
        // Tests for null at posting time, so a name typed by the user would win. Here NOME was not
        // set and the default goes in before the row is stored.
        if (ds.fieldByName("NOME").isNull())
            ds.fieldByName("NOME").setAsString("SEM NOME");
    };
    q.append();
    EXPECT_FALSE(q.modified());   // the defaults of a new row are no change of the user's
    q.fieldByName("ID").setAsInteger(20);
    q.post();
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("SEM NOME"));
    EXPECT_EQ(q.fieldByName("PRECO").asFloat(), 0.0);
    // An append goes after the four fixture rows, whereas an insert takes the position of the
    // current row.
    EXPECT_EQ(q.recNo(), 5);
}

TEST_F(DatasetEvents, RequiredFieldStopsThePostWithItsLabel)
{
    q.open();
    Field& nome = q.fieldByName("NOME");
    // Set on the open query, and it takes effect at the next post. NOME is then left null while ID
    // is filled, so only NOME can stop the row.
    nome.required = true;
    nome.displayLabel = QStringLiteral("Nome do produto");
    q.insert();
    q.fieldByName("ID").setAsInteger(30);
    try {
        q.post();
        // FAIL returns from the test function, so a post that succeeds is reported here and does
        // not run on into the state check below.
        FAIL() << "post accepted a row without a required field";
    } catch (const Error& e) {
        // The message speaks of the field by its displayLabel, the text a user knows.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nome do produto")));
    }
    // The row stays open, so the missing value can be typed and the post tried again.
    EXPECT_EQ(q.state(), DatasetState::Insert);
}

// --- fields ---------------------------------------------------------------------------

TEST_F(DatasetEvents, ValidationRefusesAValueAndKeepsTheFormerOne)
{
    q.open();
    Field& preco = q.fieldByName("preco");   // any case
    QStringList seen;
    preco.onValidate = [&](Field& f) {
        seen << f.asString();                // the new value is readable here
        // Throwing is how a validator refuses: the write is undone and the exception goes on to
        // whoever set the value.
        if (f.asFloat() < 0)
            throw Error(QStringLiteral("Preço negativo"));
    };
    int changes = 0;
    preco.onChange = [&](Field&) { ++changes; };
    q.edit();
    EXPECT_THROW(preco.setAsFloat(-1), Error);
    EXPECT_EQ(preco.asFloat(), 39.9);
    // onChange runs only once validation has accepted the value, so the refused -1 left the count
    // at 0.
    EXPECT_EQ(changes, 0);
    preco.setAsString(QStringLiteral("41,5"));
    EXPECT_EQ(preco.asFloat(), 41.5);
    EXPECT_EQ(changes, 1);
    // One entry for each of the two writes shows that validation is asked once per write, for the
    // refused value as well. 41.5 reads back with the decimal comma.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("-1"), QStringLiteral("41,5")}));
}

TEST_F(DatasetEvents, ConversionsFollowTheBrazilianSettings)
{
    q.open();
    q.edit();
    Field& preco = q.fieldByName("PRECO");
    Field& id = q.fieldByName("ID");
    EXPECT_THROW(preco.setAsString(QStringLiteral("1.5")), Error);   // a point is no decimal comma
    EXPECT_THROW(id.setAsString(QStringLiteral("abc")), Error);
    // The refused text left the number as it was.
    EXPECT_EQ(id.asInteger(), 1);
    preco.setAsString(QStringLiteral("1234,5"));
    EXPECT_EQ(preco.asString(), QStringLiteral("1234,5"));
    // The mask is written with a comma for thousands and a point for decimals, but the text it
    // gives uses the Brazilian signs: 1234.5 becomes 1.234,50. asString above ignores the mask.
    preco.displayFormat = QStringLiteral("###,###,##0.00");
    EXPECT_EQ(preco.displayText(), QStringLiteral("1.234,50"));
    q.fieldByName("NOME").setAsString(QString());
    EXPECT_TRUE(q.fieldByName("NOME").isNull());   // an empty text is NULL
    // oldValue keeps what the row held before the edit, even though the field itself is null by
    // now.
    EXPECT_EQ(q.fieldByName("NOME").oldValue().toString(), QStringLiteral("Alcatra"));
    EXPECT_THROW(q.fieldByName("NAO_EXISTE"), Error);
    // The two look-ups differ on an unknown name: fieldByName throws and findField returns null,
    // so the result of findField has to be tested before use.
    EXPECT_EQ(q.findField(QStringLiteral("NAO_EXISTE")), nullptr);
}

// A field is found by its name in any case and with blanks around it, whichever form the
// name comes in; an empty or unknown name finds none.
TEST_F(DatasetEvents, FieldsAreFoundByNameInAnyCaseAndWithoutBlanks)
{
    q.open();
    Field* preco = q.findField(QStringLiteral("PRECO"));
    ASSERT_NE(preco, nullptr);
    // Comparing pointers shows that each spelling reaches the same field object.
    for (const char* nome : {"preco", "Preco", " PRECO", "PRECO ", "\tpreco\n", "pReCo"})
        EXPECT_EQ(q.findField(QString::fromLatin1(nome)), preco) << nome;
    // Blanks are dropped at the ends only, so the one inside "P RECO" still breaks the match, and
    // neither a prefix nor a longer name is taken.
    for (const char* nome : {"", " ", "PREC", "PRECO_", "P RECO"})
        EXPECT_EQ(q.findField(QString::fromLatin1(nome)), nullptr) << nome;
    EXPECT_EQ(q.findField(QStringLiteral("Preço")), nullptr);   // not ASCII: upper-cased, still not a field
}

TEST_F(DatasetEvents, ReadOnlyFieldRefusesCode)
{
    q.open();
    q.fieldByName("ID").readOnly = true;
    // Enters Edit first, because a write in Browse is refused anyway and the error would then say
    // nothing about readOnly.
    q.edit();
    EXPECT_THROW(q.fieldByName("ID").setAsInteger(9), Error);
}

TEST_F(DatasetEvents, CalculatedFieldLivesOnlyInTheCache)
{
    // Added before open, so the column is there beside those of the SELECT when the rows are read.
    Field& razao = q.addCalculatedField(QStringLiteral("RAZAO_EMPRESA"), FieldKind::Text, 60);
    q.open();
    q.edit();
    razao.setAsString(QStringLiteral("Frigorífico Norte"));
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra especial"));
    q.post();
    q.applyUpdates();   // the modify statement names no RAZAO_EMPRESA: nothing to write
    q.commitUpdates();
    EXPECT_EQ(razao.asString(), QStringLiteral("Frigorífico Norte"));
    q.close();
    q.open();
    EXPECT_EQ(&q.fieldByName("RAZAO_EMPRESA"), &razao);   // kept across reopen
    // Closing dropped the cached value, and the SELECT has no such column to read it from. NOME
    // does come back changed, which shows that the rest of the row was written.
    EXPECT_TRUE(razao.isNull());
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Alcatra especial"));
}

TEST_F(DatasetEvents, OnCalcFieldsFillsCacheColumnsAsRowsAreReadAndPosted)
{
    Field& dobro = q.addCalculatedField(QStringLiteral("PRECO_DOBRO"), FieldKind::Float);
    q.onCalcFields = [](Dataset& ds) {
        ds.fieldByName("PRECO_DOBRO").setAsFloat(ds.fieldByName("PRECO").asFloat() * 2);
    };
    q.open();
    // 39.9 * 2: the handler has already run for the first row when open returns.
    EXPECT_EQ(dobro.asFloat(), 79.8);
    q.edit();
    q.fieldByName("PRECO").setAsFloat(10);
    q.post();
    // The post ran the handler again with the new price, 10 * 2.
    EXPECT_EQ(dobro.asFloat(), 20.0);
    // Only cache columns may be written while calculating.
    q.onCalcFields = [](Dataset& ds) { ds.fieldByName("NOME").setAsString(QStringLiteral("X")); };
    q.edit();
    q.fieldByName("PRECO").setAsFloat(11);
    // The handler now writes NOME, a column of the SELECT. Its error comes out of the post, since
    // that is where the row is calculated.
    EXPECT_THROW(q.post(), Error);
}

TEST_F(DatasetEvents, RowDiffersFromStored)
{
    q.open();
    EXPECT_FALSE(q.recordDiffersFromStored());
    q.edit();
    EXPECT_FALSE(q.recordDiffersFromStored());
    // Writing the value already there is no difference: the comparison goes by value and not by
    // whether the field was touched.
    q.fieldByName("NOME").setAsString(QStringLiteral("Alcatra"));   // same text
    EXPECT_FALSE(q.recordDiffersFromStored());
    q.fieldByName("PRECO").setAsFloat(40);
    EXPECT_TRUE(q.recordDiffersFromStored());
    q.cancel();
    q.insert();
    EXPECT_FALSE(q.recordDiffersFromStored());   // a new row with every field null
    q.fieldByName("NOME").setAsString(QStringLiteral("Fraldinha"));
    EXPECT_TRUE(q.recordDiffersFromStored());
}

// --- locate, filter, bookmarks --------------------------------------------------------

struct LocateCase {
    const char* name;
    // Several names are separated by semicolons and matched with values by position.
    QString fields;
    std::vector<QVariant> values;
    // In the cases below the first flag ignores case and the second accepts a prefix of a text.
    LocateOptions options;
    int recNo;   // 0: not found, cursor stays on row 1
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }

class DatasetLocate : public DatasetEvents, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(DatasetLocate, FindsTheFirstMatchingRow)
{
    q.open();
    const LocateCase& c = GetParam();
    EXPECT_EQ(q.locate(c.fields, c.values, c.options), c.recNo != 0);
    EXPECT_EQ(q.recNo(), c.recNo == 0 ? 1 : c.recNo);
}

// TwoFields needs both values to match: EMPRESA 2 alone would stop at Costela, row 3, but with the
// name it goes on to row 4. A text is converted for a number column, so "3" finds ID 3, while "x"
// is simply not found and raises no error.
const LocateCase locateCases[] = {
    {"ExactText", "NOME", {QStringLiteral("Costela")}, {}, 3},
    {"ExactTextIsCaseSensitive", "NOME", {QStringLiteral("costela")}, {}, 0},
    {"CaseInsensitive", "NOME", {QStringLiteral("ACÉM")}, {true, false}, 4},
    {"PartialNeedsThePrefix", "NOME", {QStringLiteral("Pic")}, {false, true}, 2},
    {"PartialIsNotContains", "NOME", {QStringLiteral("canha")}, {false, true}, 0},
    {"PartialCaseInsensitive", "NOME", {QStringLiteral("cos")}, {true, true}, 3},
    {"TwoFields", "EMPRESA;NOME", {2, QStringLiteral("acém")}, {}, 4},
    {"TwoFieldsOneWrong", "EMPRESA;NOME", {1, QStringLiteral("acém")}, {}, 0},
    {"NumberAsText", "ID", {QStringLiteral("3")}, {}, 3},
    {"PartialDoesNotApplyToNumbers", "ID", {QStringLiteral("3")}, {true, true}, 3},
    {"TextThatIsNoNumber", "ID", {QStringLiteral("x")}, {}, 0},
    {"FloatValue", "PRECO", {79.5}, {}, 2},
};

INSTANTIATE_TEST_SUITE_P(Options, DatasetLocate, ::testing::ValuesIn(locateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DatasetEvents, FilterShowsOnlyAcceptedRowsAndHidesARowThatStopsMatching)
{
    q.open();
    q.setFilter([](Dataset& ds) { return ds.fieldByName("EMPRESA").asInteger() == 2; });
    // Setting the condition and switching it on are separate calls. With both done only rows 3 and
    // 4 remain, and the cursor stands on the first of them, Costela.
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Costela"));
    q.edit();
    q.fieldByName("EMPRESA").setAsInteger(1);
    // EMPRESA is 1 now, so the row stops matching once posted and the cursor goes on to the
    // remaining one, acém.
    q.post();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("acém"));
    q.setFiltered(false);
    // Hidden rows are still held: the edited Costela counts again among the four.
    EXPECT_EQ(q.recordCount(), 4);
}

TEST_F(DatasetEvents, BookmarkReturnsToTheRowAndSurvivesAReopen)
{
    q.open();
    q.next();
    q.next();
    const Bookmark b = q.bookmark();
    q.first();
    q.gotoBookmark(b);
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
    q.close();
    q.open();
    // ASSERT ends the test here if the bookmark is gone, because gotoBookmark would then throw.
    ASSERT_TRUE(q.bookmarkValid(b));
    q.gotoBookmark(b);
    EXPECT_EQ(q.recNo(), 3);
    q.remove();
    EXPECT_FALSE(q.bookmarkValid(b));
    // Going to a bookmark whose row was removed throws instead of staying put, so callers should
    // ask bookmarkValid first.
    EXPECT_THROW(q.gotoBookmark(b), Error);
}

TEST_F(DatasetEvents, DeletingWalksOnToTheNextRow)
{
    q.open();
    q.next();
    // IDs 1 2 3 4 become 1 3 4 with the cursor on 3. Removing the last row then leaves 1 3, and
    // with no row after it the cursor falls back to 3.
    q.remove();
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
    q.last();
    q.remove();
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);   // the last row went: the new last
    EXPECT_EQ(q.recordCount(), 2);
}

// --- data sources ---------------------------------------------------------------------

TEST_F(DatasetEvents, EveryDataSourceHearsTheChangesThatMatterToAGrid)
{
    QStringList heard;   // outlives the data sources, which say goodbye to their listeners
    DataSource grid(&q), editor(&q);
    auto name = [](DataChange::Event e) {
        // Indexed by the value of the event, so the names must stand in the order of
        // DataChange::Event; an event added in between shifts the ones after it.
        static const char* names[] = {"State", "Reset", "Inserted", "Removed", "Row",
                                      "Current", "Field", "UpdateData", "Destroyed"};
        return QString::fromLatin1(names[e]);
    };
    grid.connect([&](const DataChange& c) { heard << QStringLiteral("grid:") + name(c.event); });
    int editorFields = 0;
    // Counts only the calls that carry a field, and the single write to NOME below gives one.
    editor.onDataChange = [&](DataSource&, Field* f) { if (f) ++editorFields; };
    q.open();
    heard.clear();
    q.next();
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("X"));
    q.post();
    q.remove();
    // next gives Current, edit gives State and the write gives Field. The post gives UpdateData
    // before Row and State, and the remove gives Removed alone.
    EXPECT_EQ(heard, (QStringList{"grid:Current", "grid:State", "grid:Field", "grid:UpdateData",
                                  "grid:Row", "grid:State", "grid:Removed"}));
    EXPECT_EQ(editorFields, 1);

    heard.clear();
    q.disableControls();
    q.first();
    q.next();
    // The two moves made while controls were disabled are not replayed; listeners get one Reset
    // and one State instead.
    q.enableControls();
    EXPECT_EQ(heard, (QStringList{"grid:Reset", "grid:State"}));

    grid.setEnabled(false);
    heard.clear();
    q.next();
    EXPECT_TRUE(heard.isEmpty());
    // A disabled source reports Inactive although the dataset is open, and the other source on the
    // same dataset is not affected.
    EXPECT_EQ(grid.state(), DatasetState::Inactive);
    EXPECT_EQ(editor.state(), DatasetState::Browse);
}

TEST_F(DatasetEvents, DataSourceHearsItsDatasetGoAway)
{
    QStringList heard;
    DataSource ds;
    ds.connect([&](const DataChange& c) {
        if (c.event == DataChange::RowsReset)
            heard << (ds.dataset() ? QStringLiteral("reset with dataset") : QStringLiteral("reset without"));
    });
    {
        Query local(QStringLiteral("SELECT ID FROM produto"));
        ds.setDataset(&local);
        local.open();
        // Drops what setDataset and open reported, leaving only what the destructor of local
        // causes.
        heard.clear();
    }
    // The source has already let go of the dataset when its listeners hear the reset, so a
    // listener must test ds.dataset() before using it.
    EXPECT_EQ(heard, QStringList{QStringLiteral("reset without")});
    EXPECT_EQ(ds.state(), DatasetState::Inactive);
}

TEST_F(DatasetEvents, GridReadsRowsWithoutMovingTheCursor)
{
    q.open();
    q.next();
    q.insert();
    q.fieldByName("ID").setAsInteger(50);
    EXPECT_EQ(q.rowCount(), 5);
    // Counted from 0, unlike recNo: the second row is index 1. The insert took that place and
    // moved ID 2 to index 2.
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(q.valueAt(1, 0).toLongLong(), 50);   // the row being inserted
    EXPECT_EQ(q.valueAt(2, 0).toLongLong(), 2);
    EXPECT_EQ(q.updateStatusAt(1), UpdateStatus::Inserted);
}

TEST_F(DatasetEvents, DetailFollowsTheMastersCurrentRow)
{
    Query master(QStringLiteral("SELECT EMPRESA, RAZAO FROM empresa ORDER BY EMPRESA"));
    DataSource ds(&master);
    // The parameter has the name of a column of the master, and its value is taken from the
    // master's current row.
    Query detail(QStringLiteral("SELECT ID, NOME FROM produto WHERE EMPRESA = :EMPRESA ORDER BY ID"));
    detail.setDataSource(&ds);
    master.open();
    detail.open();
    EXPECT_EQ(detail.recordCount(), 2);
    EXPECT_EQ(detail.fieldByName("NOME").asString(), QStringLiteral("Alcatra"));
    int opens = 0;
    detail.afterOpen = [&](Dataset&) { ++opens; };
    master.next();
    // One move of the master reopens the detail exactly once.
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(detail.fieldByName("NOME").asString(), QStringLiteral("Costela"));
    // Company 3 has no products.
    master.next();
    EXPECT_TRUE(detail.isEmpty());
    // A value given by code wins over the master's.
    detail.close();
    detail.paramByName("EMPRESA").setAsInteger(1);
    detail.open();
    // The master still stands on company 3, which would give no rows; the two rows come from the 1
    // set by code.
    EXPECT_EQ(detail.recordCount(), 2);
}

TEST_F(DatasetEvents, DetailForgetsAMasterSourceThatGoesAway)
{
    Query master(QStringLiteral("SELECT EMPRESA FROM empresa ORDER BY EMPRESA"));
    Query detail(QStringLiteral("SELECT ID FROM produto WHERE EMPRESA = :EMPRESA"));
    {
        DataSource ds(&master);
        detail.setDataSource(&ds);
        master.open();
        detail.open();
    }
    // The source died at the end of the block and detail no longer points to it, while the rows
    // already read stay open.
    EXPECT_EQ(detail.dataSource(), nullptr);
    master.next();   // nobody to tell any more
    EXPECT_EQ(detail.recordCount(), 2);
}

} // namespace
