// Rows read into a query stay packed until written: every typed read of a packed row must
// give what the same row gives once it sits in the edit buffer, and written rows, cached
// updates and calculated fields must see the values the database gave.
#include "platform/db/BlockPool.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <functional>

using namespace platform::db;

namespace {

class PackedRows : public korva::test::DatasetDb {
protected:
    void SetUp() override
    {
        DatasetDb::SetUp();
        exec("CREATE TABLE mistura (I NUMBER(10), F NUMBER, D NUMBER(15,2), T VARCHAR2(30), "
             "DT DATE, B BLOB, C CLOB)");
        exec("INSERT INTO mistura VALUES (7, 1.25, 3, 'maçã 12', DATE '2024-02-29' + 0.5, NULL, 'texto longo')");
        exec("INSERT INTO mistura VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
        exec("INSERT INTO mistura VALUES (-3, 2, 2.5, '42', DATE '1999-12-31', NULL, NULL)");
        // What a typed column may still hold in SQLite, in a file written before its column
        // rounded the values written into it: a double in an integer column.
        sqlite3_exec(db->connection().handle(), "UPDATE mistura SET I = 2.7 WHERE I = -3", nullptr, nullptr, nullptr);
        Query blob(QStringLiteral("UPDATE mistura SET B = :B WHERE I = 7"));
        blob.paramByName("B").setAsBlob(QByteArray("\x00\x01\xff", 3));
        blob.execSQL();
    }
};

// Every getter of a field, as text; a refused conversion reads "erro".
QString readAll(const Field& f)
{
    auto attempt = [](const std::function<QString()>& read) {
        try {
            return read();
        } catch (const Error&) {
            return QStringLiteral("erro");
        }
    };
    QStringList out;
    out << QString::number(f.isNull());
    out << attempt([&] { return f.value().toString() + QLatin1Char('/') + QString::fromLatin1(f.value().typeName()); });
    out << attempt([&] { return f.asString(); });
    out << attempt([&] { return QString::number(f.asFloat(), 'g', 17); });
    out << attempt([&] { return QString::number(f.asInteger()); });
    out << attempt([&] { return f.asDateTime().toString(Qt::ISODateWithMs); });
    out << attempt([&] { return QString::fromLatin1(f.asBytes().toHex()); });
    out << attempt([&] { return f.displayText(); });
    return out.join(QLatin1Char('|'));
}

TEST_F(PackedRows, ReadLikeTheSameRowInTheEditBuffer)
{
    Query q(QStringLiteral("SELECT I, F, D, T, DT, B, C, I * 2 CALC, T || 'x' JUNTO, NVL(DT, SYSDATE) - DT DIAS "
                           "FROM mistura ORDER BY I NULLS LAST"));
    q.setCachedUpdates(true);
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    for (q.first(); !q.eof(); q.next()) {
        QStringList packed;
        for (int i = 0; i < q.fieldCount(); ++i)
            packed << readAll(q.field(i));
        q.edit();   // the row now reads from the edit buffer
        for (int i = 0; i < q.fieldCount(); ++i)
            EXPECT_EQ(packed[i], readAll(q.field(i))) << "row " << q.recNo() << " field "
                                                      << q.field(i).fieldName().toStdString();
        q.cancel();
    }
}

TEST_F(PackedRows, ValuesAreThoseOfTheStatement)
{
    // Descending, so that an untyped column meets a double before a whole number.
    for (const char* order : {"I NULLS LAST", "I DESC NULLS LAST"}) {
        const QString sql = QStringLiteral("SELECT I, F, D, T, DT, B, C, I * 2 CALC, F + 0 SOMA, "
                                           "MAX(F) OVER (PARTITION BY I) MAIOR FROM mistura ORDER BY ")
                            + QString::fromLatin1(order);
        SCOPED_TRACE(order);
        Query q(sql);
        q.open();
        auto st = db->connection().prepare(sql);
        st->execute();
        for (q.first(); !q.eof(); q.next()) {
            ASSERT_TRUE(st->next());
            for (int i = 0; i < q.fieldCount(); ++i) {
                // An integer field takes the statement's integer reading (a double is cut).
                const QVariant expected = q.field(i).kind() == FieldKind::Integer && !st->isNull(i)
                                              ? QVariant(qlonglong(st->asInt64(i)))
                                              : st->value(i);
                SCOPED_TRACE(q.field(i).fieldName().toStdString());
                EXPECT_EQ(q.field(i).value(), expected);
                EXPECT_EQ(q.field(i).value().typeId(), expected.typeId());
                EXPECT_EQ(q.valueAt(q.currentRow(), i), expected);
            }
        }
    }
    // A double kept in an integer column is cut, a decimal column's whole number is a double.
    Query q(QStringLiteral("SELECT I, D, DT FROM mistura ORDER BY I NULLS LAST"));
    q.open();
    EXPECT_EQ(q.fieldByName("I").asInteger(), 2);
    EXPECT_EQ(q.fieldByName("D").value().typeId(), QMetaType::Double);
    EXPECT_EQ(q.fieldByName("DT").asDateTime(), QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
}

TEST_F(PackedRows, WrittenRowsAndCachedUpdatesKeepTheStoredValues)
{
    UpdateSql up;
    up.modifySQL().setText(QStringLiteral("UPDATE produto SET NOME = :NOME WHERE ID = :OLD_ID"));
    Query q(QStringLiteral("SELECT ID, NOME, PRECO FROM produto ORDER BY ID"));
    q.setUpdateObject(&up);
    q.setCachedUpdates(true);
    Field& soma = q.addCalculatedField(QStringLiteral("DOBRO"), FieldKind::Float);
    q.onCalcFields = [&](Dataset& ds) { soma.setAsFloat(ds.fieldByName("PRECO").asFloat() * 2); };
    q.open();
    EXPECT_DOUBLE_EQ(soma.asFloat(), 79.8);

    q.next();
    q.edit();
    q.fieldByName("NOME").setAsString(QStringLiteral("Picanha nobre"));
    q.post();
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Picanha nobre"));
    EXPECT_EQ(q.fieldByName("NOME").oldValue().toString(), QStringLiteral("Picanha"));
    EXPECT_EQ(q.updateStatus(), UpdateStatus::Modified);

    // Rows around it are still read from what the database gave.
    ASSERT_TRUE(q.locate(QStringLiteral("NOME"), QStringLiteral("ACÉM"), {true, false}));
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 4);
    EXPECT_DOUBLE_EQ(soma.asFloat(), 44.2);

    q.cancelUpdates();
    q.setRecNo(2);
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Picanha"));
    EXPECT_FALSE(q.updatesPending());
}

// A zone with daylight saving, for the length of a test.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

TEST_F(PackedRows, DatesKeepTheirWallClockWhereTheZoneChangesOffset)
{
    ZoneScope zone("America/Sao_Paulo");
    struct Case {
        QDate date;
        QTime time;
        const char* text;   // asString, read straight from the stored day number
    } cases[] = {
        {QDate(2018, 11, 4), QTime(0, 0), "04/11/2018"},            // the midnight daylight saving skipped
        {QDate(2018, 11, 4), QTime(0, 30), "04/11/2018 00:30:00"},
        {QDate(2018, 11, 4), QTime(10, 0), "04/11/2018 10:00:00"},  // later the same day
        {QDate(2019, 2, 16), QTime(23, 30), "16/02/2019 23:30:00"}, // the hour lived twice
        {QDate(2023, 1, 2), QTime(6, 0, 0, 250), "02/01/2023 06:00:00"},
        {QDate(999, 3, 1), QTime(0, 0), "01/03/0999"},
    };
    exec("CREATE TABLE datas (N NUMBER(5), D DATE)");
    int n = 0;
    for (const Case& c : cases) {
        const double days = double(c.date.toJulianDay() - QDate(1899, 12, 30).toJulianDay())
                            + c.time.msecsSinceStartOfDay() / 86400000.0;
        db->connection().execute(QStringLiteral("INSERT INTO datas VALUES (:1, :2)"), {++n, days});
    }
    Query q(QStringLiteral("SELECT N, D FROM datas ORDER BY N"));
    q.setCachedUpdates(true);
    q.open();
    Field& d = q.fieldByName("D");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " " + c.time.toString().toStdString());
        const QDateTime read = d.asDateTime();
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(d.asString().toStdString(), c.text);
        EXPECT_EQ(d.asString(), valueToString(QVariant(read)));
        EXPECT_EQ(read.date(), c.date);
        EXPECT_EQ(read.time(), c.time);
        const QDateTime local(c.date, c.time);
        if (local.isValid()) {
            EXPECT_EQ(read, local);
        }
        // As a number a date is its stored day number, whatever the zone's offsets were.
        EXPECT_DOUBLE_EQ(d.asFloat(), toDays(QDateTime(c.date, c.time, Qt::UTC)));
        q.next();
    }

    // A number written into a date field is a day number too.
    q.append();
    d.setAsFloat(toDays(QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)));
    EXPECT_EQ(d.asDateTime(), QDateTime(QDate(2024, 1, 1), QTime(12, 0)));
    q.cancel();
}

// A reopen fills the memory of the last open again instead of taking fresh memory (and
// its page faults): the texts land where they landed before, even when memory the store
// had given back would have gone to someone else meanwhile.
TEST_F(PackedRows, AReopenFillsTheBlocksOfTheLastOpen)
{
    Query q(QStringLiteral("SELECT T, I FROM mistura WHERE T IS NOT NULL ORDER BY T"));
    q.open();
    ASSERT_EQ(q.rowStore().type(0, 0), RowStore::Cell::Text);
    const std::uint64_t first = q.rowStore().cell(0, 0).bits;
    for (int round = 0; round < 3; ++round) {
        q.close();
        std::vector<std::unique_ptr<char[]>> others;
        for (int k = 0; k < 4; ++k) others.emplace_back(new char[256 * 1024]);
        q.open();
        EXPECT_EQ(q.rowStore().cell(0, 0).bits, first) << round;
        EXPECT_EQ(q.fieldByName(QStringLiteral("T")).asString(), QStringLiteral("42"));
    }
}

// A query opened after another was destroyed takes the blocks that one gave back, already
// touched, so that a screen opening one query after another does not pay for fresh memory.
TEST_F(PackedRows, ANewQueryTakesTheBlocksADestroyedOneGaveBack)
{
    const QString sql = QStringLiteral("SELECT T, I FROM mistura WHERE T IS NOT NULL ORDER BY T");
    std::uint64_t first = 0;
    {
        Query q(sql);
        q.open();
        first = q.rowStore().cell(0, 0).bits;
    }
    Query again(sql);
    again.open();
    EXPECT_EQ(again.rowStore().cell(0, 0).bits, first);
    EXPECT_EQ(again.fieldByName(QStringLiteral("T")).asString(), QStringLiteral("42"));
}

// The pool hands a block back only for its own size, keeps at most its limit and gives
// everything back to the system on trim.
TEST(BlockPool, ReusesBlocksBySizeWithinItsLimit)
{
    BlockPool::trim();
    void* a = BlockPool::take(4096);
    BlockPool::give(a, 4096);
    EXPECT_EQ(BlockPool::pooledBytes(), 4096u);
    void* other = BlockPool::take(8192);
    EXPECT_NE(other, a);
    EXPECT_EQ(BlockPool::take(4096), a);
    EXPECT_EQ(BlockPool::pooledBytes(), 0u);
    BlockPool::give(a, 4096);
    BlockPool::give(other, 8192);

    const std::size_t big = BlockPool::maxPooledBytes() / 2 + 1;
    void* b1 = BlockPool::take(big);
    void* b2 = BlockPool::take(big);
    BlockPool::give(b1, big);
    BlockPool::give(b2, big);   // over the limit: back to the system
    EXPECT_LE(BlockPool::pooledBytes(), BlockPool::maxPooledBytes());
    EXPECT_EQ(BlockPool::pooledBytes(), 4096u + 8192u + big);

    BlockPool::trim();
    EXPECT_EQ(BlockPool::pooledBytes(), 0u);
}

} // namespace
