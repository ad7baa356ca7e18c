// Queries: SQL lines, parameters, typed binding, kinds of the result's fields.
#include "platform/db/Query.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Checks how a Query goes from SQL lines to parameters, bound values and typed result fields. The
// first part needs no database: a table of texts is run through parseParameterNames, and edits to
// a query's lines show which values survive the new parse. The rest uses the DatasetDb fixture,
// whose produto rows give the expected counts, and follows the order a caller needs: text, then a
// value for each parameter, then open or execSQL, then reading the fields. Failures are expected
// as exceptions of type Error.
struct ParamCase {
    const char* name;
    const char* sql;
    QStringList expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParamCase; without it a failing case would print as raw bytes.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

class ParameterNames : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParameterNames, AreFoundOnlyOutsideStringsNamesAndComments)
{
    EXPECT_EQ(parseParameterNames(QString::fromUtf8(GetParam().sql)), GetParam().expected);
}

// Names come back in upper case, once each, in the order of first use. Numbers keep the places
// where numbers stand but fill them by ascending value: in NumberedAmongNames the second and
// fourth places hold :2 and :1, which gives EMPRESA, 1, NOME, 2. NumberedPastNine puts 10 after 9,
// which sorting as text would not.
const ParamCase paramCases[] = {
    {"NamedAndPositional", "SELECT * FROM t WHERE a = :empresa AND b = :1", {"EMPRESA", "1"}},
    {"RepeatedNameOnce", "WHERE a = :X OR b = :x OR c = :Y", {"X", "Y"}},
    {"DoubledColonIsAColon", "SELECT '10::20' , a::b FROM t WHERE c = :c", {"C"}},
    {"InsideString", "SELECT ':nao' FROM t WHERE a = 'it''s :nao' AND b = :sim", {"SIM"}},
    {"InsideQuotedName", "SELECT \":nao\" FROM t WHERE b = :sim", {"SIM"}},
    {"InsideComments", "SELECT a -- :nao\nFROM t /* :nao\n:nao */ WHERE b = :sim", {"SIM"}},
    {"SwitchedOffBlock", "SELECT a FROM t /*BLOCO(R) AND b = ::b */ WHERE c = :c", {"C"}},
    {"AssignmentInBlock", "BEGIN :saida := 1; x := :entrada; END;", {"SAIDA", "ENTRADA"}},
    {"NameCharacters", "WHERE a = :P_VALOR$1", {"P_VALOR$1"}},
    {"LoneColon", "SELECT a FROM t WHERE b = : ", {}},
    {"NumberedByNumber", "UPDATE t SET a = :2 WHERE b = :1", {"1", "2"}},
    {"NumberedPastNine", "WHERE a = :10 AND b = :9 AND c = :1", {"1", "9", "10"}},
    {"NumberedAmongNames", "WHERE a = :empresa AND b = :2 AND c = :nome AND d = :1", {"EMPRESA", "1", "NOME", "2"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, ParameterNames, ::testing::ValuesIn(paramCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqlLines, EditingLinesReparsesAndKeepsValuesByName)
{
    Query q;
    q.sql().add(QStringLiteral("SELECT * FROM t"));
    q.sql().add(QStringLiteral("WHERE a = :A"));
    // Set before the third line arrives, so that the new parse has a value to carry over. The
    // lookup ignores case: a finds :A.
    q.paramByName("a").setAsInteger(5);
    q.sql().add(QStringLiteral("AND b = :B"));
    ASSERT_EQ(q.paramCount(), 2);
    EXPECT_EQ(q.paramByName("A").asInteger(), 5);
    EXPECT_FALSE(q.paramByName("B").bound());
    EXPECT_EQ(q.sql().indexOf(QStringLiteral(":B")), 2);
    q.sql().set(1, QStringLiteral("WHERE c = :C"));
    EXPECT_EQ(q.params().indexOf(QStringLiteral("A")), -1);
    EXPECT_THROW(q.paramByName("A"), Error);
    EXPECT_EQ(q.sql().text(), QStringLiteral("SELECT * FROM t\nWHERE c = :C\nAND b = :B"));
}

class QueryDb : public korva::test::DatasetDb {};

TEST_F(QueryDb, ParametersByNameAndByPosition)
{
    Query q(QStringLiteral("SELECT NOME FROM produto WHERE EMPRESA = :EMPRESA AND PRECO > :1 ORDER BY ID"));
    q.paramByName("empresa").setAsInteger(1);
    q.param(1).setAsFloat(50);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("NOME").asString(), QStringLiteral("Picanha"));
    // Numbered parameters by their number: param(0) is :1 although the text names :2 first.
    Query n(QStringLiteral("SELECT NOME FROM produto WHERE PRECO > :2 AND EMPRESA = :1 ORDER BY ID"));
    n.param(0).setAsInteger(1);
    n.param(1).setAsFloat(50);
    n.open();
    EXPECT_EQ(n.recordCount(), 1);
    EXPECT_EQ(n.fieldByName("NOME").asString(), QStringLiteral("Picanha"));
}

TEST_F(QueryDb, SavedParametersReplayOntoAnotherQuery)
{
    Query a(QStringLiteral("SELECT COUNT(*) N FROM produto WHERE EMPRESA = :EMPRESA AND PRECO < :LIMITE"));
    a.paramByName("EMPRESA").setAsInteger(2);
    a.paramByName("LIMITE").setAsFloat(30);
    const Params saved = a.params();

    // By name onto a query of other text and order.
    Query b(QStringLiteral("SELECT NOME FROM produto WHERE PRECO < :LIMITE AND EMPRESA = :EMPRESA ORDER BY ID"));
    // LIMITE comes first here but second in the saved list, so matching by position would swap 30
    // and 2.
    b.params().assignValues(saved);
    b.open();
    EXPECT_EQ(b.recordCount(), 2);
    EXPECT_EQ(b.params().paramByName("LIMITE").kind(), FieldKind::Float);

    // By position, value and kind together.
    Query c(QStringLiteral("SELECT COUNT(*) N FROM produto WHERE EMPRESA = :E AND PRECO < :L"));
    // E and L are not names in the saved list, so only the position can pair them; both lists hold
    // the company first and the limit second.
    for (int i = 0; i < c.paramCount(); ++i)
        c.param(i).assign(saved[i]);
    c.open();
    EXPECT_EQ(c.fieldByName("N").asInteger(), 2);
}

TEST_F(QueryDb, TypedValuesRoundTrip)
{
    exec("CREATE TABLE tipos (I NUMBER(10), F NUMBER, T VARCHAR2(20), D DATE, B BLOB, C CLOB)");
    Query ins(QStringLiteral("INSERT INTO tipos VALUES (:I, :F, :T, :D, :B, :C)"));
    const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 10));
    // The explicit length is needed because the first byte is zero, where a C string would end.
    const QByteArray bytes("\x00\x01\xff", 3);
    ins.paramByName("I").setAsInteger(42);
    ins.paramByName("F").setAsFloat(1.25);
    ins.paramByName("T").setAsString(QStringLiteral("maçã"));
    ins.paramByName("D").setAsDateTime(when);
    ins.paramByName("B").setAsBlob(bytes);
    ins.paramByName("C").setAsClob(QString(5000, QLatin1Char('x')));
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // The second run reuses the statement with NULL everywhere. setNull counts as giving a value,
    // unlike a parameter never touched, which makes open throw in a later test.
    for (const char* p : {"I", "F", "T", "D", "B", "C"})
        ins.paramByName(QString::fromLatin1(p)).setNull();
    ins.execSQL();

    // NULLS LAST puts the filled row first, so the checks below read it before q.next() moves to
    // the empty one.
    Query q(QStringLiteral("SELECT I, F, T, D, B, C FROM tipos ORDER BY I NULLS LAST"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("I").kind(), FieldKind::Integer);
    EXPECT_EQ(q.fieldByName("I").asInteger(), 42);
    EXPECT_EQ(q.fieldByName("F").asFloat(), 1.25);
    EXPECT_EQ(q.fieldByName("T").asString(), QStringLiteral("maçã"));
    EXPECT_EQ(q.fieldByName("T").size(), 20);
    EXPECT_EQ(q.fieldByName("D").asDateTime(), when);
    EXPECT_EQ(q.fieldByName("B").asBytes(), bytes);
    EXPECT_EQ(q.fieldByName("C").asString().size(), 5000);
    q.next();
    for (int i = 0; i < q.fieldCount(); ++i)
        EXPECT_TRUE(q.field(i).isNull()) << q.field(i).fieldName().toStdString();
}

TEST_F(QueryDb, KindsSurviveViewsAndWrappedSelects)
{
    // Neither query names the table's columns directly: one goes through a view, the other through
    // a derived table. The kinds declared on produto must still reach the fields.
    exec("CREATE VIEW v_produto AS SELECT ID, NOME, PRECO, CADASTRO FROM produto");
    for (const char* sql : {"SELECT ID, NOME, PRECO, CADASTRO FROM v_produto",
                            "SELECT * FROM ( SELECT ID, NOME, PRECO, CADASTRO FROM produto ) X"}) {
        Query q(QString::fromLatin1(sql));
        q.open();
        EXPECT_EQ(q.fieldByName("ID").kind(), FieldKind::Integer) << sql;
        EXPECT_EQ(q.fieldByName("NOME").kind(), FieldKind::Text) << sql;
        EXPECT_EQ(q.fieldByName("PRECO").kind(), FieldKind::Decimal) << sql;
        EXPECT_EQ(q.fieldByName("CADASTRO").kind(), FieldKind::DateTime) << sql;
    }
}

TEST_F(QueryDb, RepeatedColumnNamesGetASuffix)
{
    Query q(QStringLiteral("SELECT P.EMPRESA, E.EMPRESA FROM produto P JOIN empresa E ON E.EMPRESA = P.EMPRESA"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"EMPRESA", "EMPRESA_1"}));
}

TEST_F(QueryDb, BadInputGivesAClearErrorAndLeavesTheQueryClosed)
{
    Query noTable(QStringLiteral("SELECT * FROM nao_existe"));
    EXPECT_THROW(noTable.open(), Error);
    EXPECT_FALSE(noTable.active());

    Query noValue(QStringLiteral("SELECT * FROM produto WHERE ID = :ID"));
    // Written out instead of using EXPECT_THROW because the message is checked too: it must name
    // the parameter.
    try {
        noValue.open();
        FAIL() << "opened with a parameter never given";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ID")));
    }
    EXPECT_THROW(noValue.paramByName("OUTRO"), Error);

    Query noDatabase(QStringLiteral("SELECT 1 FROM DUAL"));
    noDatabase.setDatabaseName(QStringLiteral("Outro_Banco"));
    EXPECT_THROW(noDatabase.open(), Error);
}

TEST_F(QueryDb, ClosingTheDatabaseClosesItsQueries)
{
    Query q(QStringLiteral("SELECT ID FROM produto"));
    q.open();
    // Closing goes from the database down to its queries. q keeps its text, so after db->open()
    // the same object opens again and finds four rows.
    db->close();
    EXPECT_FALSE(q.active());
    db->open();
    q.open();
    EXPECT_EQ(q.recordCount(), 4);
}

} // namespace
