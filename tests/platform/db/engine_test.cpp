// The connection: transactions, anonymous blocks, sequences, autonomous writes, routines,
// roles and the named database.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/DatasetBase.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

// Drives a file-backed database with SQL text, anonymous blocks and C++ routines, and judges most
// results by what a later query finds in the tables. The Engine fixture gives each test its own
// file, connection and tables; Routines builds on it by registering callbacks that SQL reaches by
// dotted name. Where a case must prove that data was committed, it opens a second connection to
// the same file, because the writing connection also sees its own pending rows. Later cases put a
// Database object around the fixture's connection and check lookup, login, datasets and the scoped
// transaction guard. PrintTo stays in the global namespace so that googletest finds it by argument
// type and prints QString values as text in failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace platform::db;

namespace {

// Members are destroyed in reverse order, so conn is closed before dir is destroyed. Keep conn
// declared after dir, or the directory object would go first while the file is still open.
class Engine : public ::testing::Test {
protected:
    korva::test::TempDir dir;
    QString file;
    std::unique_ptr<Connection> conn;

    void SetUp() override
    {
        file = dir.file(QStringLiteral("engine.db"));
        conn = Connection::open(file);
        // Schemas belong to a connection, not to the file: each connection the tests open directly
        // registers the ones it uses before naming a table such as korva_mat.nota.
        conn->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
        conn->execute(QStringLiteral("CREATE TABLE korva_mat.nota (id NUMBER(10) PRIMARY KEY, obs VARCHAR2(40))"));
        conn->execute(QStringLiteral("CREATE SEQUENCE korva_mat.sq_nota"));
        // Created through the autonomous path because the autonomous INSERTs need the table there.
        // Ordinary SELECTs on conn read it as well. The default on data lets those INSERTs give
        // only id and texto.
        conn->executeAutonomous(QStringLiteral(
            "CREATE TABLE korva_mat.integracao_log (id NUMBER(10), texto VARCHAR2(100), data DATE DEFAULT SYSDATE)"));
    }

    // The answer is the view of the connection passed in: inside its own transaction it includes
    // uncommitted rows, while another connection counts only committed ones. The table name is
    // joined into the SQL text, so pass fixed names only.
    qint64 count(Connection& c, const QString& table = QStringLiteral("korva_mat.nota"))
    {
        return c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
};

TEST_F(Engine, StatementsOutsideATransactionCommitByThemselves)
{
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'a')"));
    auto other = Connection::open(file);
    other->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
    // A separate connection sees only committed rows, so 1 here proves that the INSERT was
    // committed without a call to commit.
    EXPECT_EQ(count(*other), 1);
    // commit and rollback with nothing open are harmless
    conn->commit();
    conn->rollback();
    EXPECT_FALSE(conn->inTransaction());
}

TEST_F(Engine, RollbackUndoesTheTransactionAndCommitKeepsIt)
{
    conn->startTransaction();
    EXPECT_TRUE(conn->inTransaction());
    // Transactions do not nest. The refused second start must leave the first one open, since the
    // rollback below still has to undo the INSERT that follows.
    EXPECT_THROW(conn->startTransaction(), Error);
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'a')"));
    conn->rollback();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count(*conn), 0);
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'b')"));
    conn->commit();
    // The one row is id 2; id 1 went with the rollback.
    EXPECT_EQ(count(*conn), 1);
}

TEST_F(Engine, SecondConnectionReadsWhileTheFirstHoldsATransaction)
{
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'gravada')"));
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'pendente')"));
    auto other = Connection::open(file);
    other->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
    EXPECT_EQ(count(*other), 1);   // sees only what is committed, without waiting
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT obs FROM korva_mat.nota WHERE id = 1")).toString(), QStringLiteral("gravada"));
    conn->commit();
    // The second connection was opened before the commit and needs no reopening to see the new
    // row.
    EXPECT_EQ(count(*other), 2);
}

TEST_F(Engine, CommitInsideABlockCommitsTheConnection)
{
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'antes')"));
    // COMMIT inside the block ends the transaction opened outside it by startTransaction, so the
    // row written before the block is kept along with the block's own.
    conn->execute(QStringLiteral("BEGIN\n  INSERT INTO korva_mat.nota VALUES (2, 'no bloco');\n  NULL;\n  COMMIT;\nEND;"));
    EXPECT_FALSE(conn->inTransaction());
    conn->rollback();   // nothing open: harmless, nothing lost
    conn->commit();
    auto other = Connection::open(file);
    other->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
    // Counted from a new connection so that both rows are known to be committed, not merely
    // visible to their writer.
    EXPECT_EQ(count(*other), 2);
}

TEST_F(Engine, AFailingBlockLeavesTheDataAsItWas)
{
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'a')"));
    // The UPDATE is valid and the DELETE names a missing table, so the block fails while holding a
    // change that must not remain.
    const QString bad = QStringLiteral("BEGIN UPDATE korva_mat.nota SET obs = 'mudou'; DELETE korva_mat.nao_existe; END;");
    EXPECT_THROW(conn->execute(bad), Error);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT obs FROM korva_mat.nota")).toString(), QStringLiteral("a"));
    // Inside a transaction only the block is undone; the transaction stays open.
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'b')"));
    EXPECT_THROW(conn->execute(bad), Error);
    EXPECT_TRUE(conn->inTransaction());
    EXPECT_EQ(count(*conn), 2);
    // Both the committed row and the transaction's own row were within reach of the block's
    // UPDATE, so neither may still read 'mudou'.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota WHERE obs = 'mudou'")).toLongLong(), 0);
    conn->commit();
    EXPECT_EQ(count(*conn), 2);
}

TEST_F(Engine, BadInputGivesAClearErrorWithTheStatement)
{
    try {
        conn->execute(QStringLiteral("SELECT * FROM korva_mat.tabela_que_nao_existe"));
        // FAIL records the failure and returns from the test, so it is reached only when execute
        // raised nothing.
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("korva_mat.tabela_que_nao_existe"))) << qPrintable(e.message());
        EXPECT_EQ(e.sql(), QStringLiteral("SELECT * FROM korva_mat.tabela_que_nao_existe"));
    }
    auto st = conn->prepare(QStringLiteral("INSERT INTO korva_mat.nota VALUES (:id, :obs)"));
    EXPECT_THROW(st->bind(QStringLiteral("codigo"), 1), Error);
    // Positions start at 0, so with :id and :obs the valid ones are 0 and 1, and 2 is one past the
    // end.
    EXPECT_THROW(st->bind(2, 1), Error);
    // Two values for a statement with a single placeholder are refused rather than the extra one
    // being dropped.
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (:1, 'a')"), {1, 2}), Error);
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'a')"));
    EXPECT_THROW(conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'repetida')")), Error);
    // Only the valid INSERT counts: neither the surplus argument nor the repeated primary key left
    // a row behind.
    EXPECT_EQ(count(*conn), 1);
}

TEST_F(Engine, SequenceValuesAreNeverGivenBackByARollback)
{
    conn->startTransaction();
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT korva_mat.sq_nota.NEXTVAL FROM DUAL")).toLongLong(), 1);
    // This NEXTVAL takes 2 and the row is later rolled back. The value stays used, which is why
    // the other connection gets 3 and conn gets 4 after its rollback.
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (korva_mat.sq_nota.nextval, 'x')"));
    // A second connection takes the next value while the first holds its transaction.
    auto other = Connection::open(file);
    other->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT korva_mat.sq_nota.NEXTVAL FROM DUAL")).toLongLong(), 3);
    conn->rollback();
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT KORVA_MAT.SQ_NOTA.NEXTVAL FROM DUAL")).toLongLong(), 4);
    // CURRVAL repeats the last value this connection drew and does not advance the sequence, so it
    // is 4 again. The two spellings of the name also show that case does not matter.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT korva_mat.sq_nota.CURRVAL FROM DUAL")).toLongLong(), 4);

    conn->execute(QStringLiteral("CREATE SEQUENCE korva_fin.sq_titulo START WITH 100 INCREMENT BY 10 NOCACHE"));
    // The first NEXTVAL returns the START WITH value itself; the increment applies from the second
    // call on, giving 100 and then 110.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT korva_fin.sq_titulo.nextval FROM dual")).toLongLong(), 100);
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT korva_fin.sq_titulo.nextval FROM dual")).toLongLong(), 110);
    // CURRVAL needs an earlier NEXTVAL on the same connection. conn has drawn from this sequence
    // but other has not, so other gets an error instead of 110.
    EXPECT_THROW(other->scalar(QStringLiteral("SELECT korva_fin.sq_titulo.currval FROM dual")), Error);
    EXPECT_THROW(conn->scalar(QStringLiteral("SELECT korva_fin.sq_nao_existe.nextval FROM dual")), Error);
}

TEST_F(Engine, AutonomousWriteSurvivesRollbackAndDoesNotWaitOnTheTransaction)
{
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'gravando')"));
    // The connection's own autonomous path and a connector's own connection both write.
    conn->executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_log (id, texto) VALUES (:1, :2)"),
                            {1, QStringLiteral("chamada")});
    // Opened while conn still holds its transaction with a pending INSERT, so this write would
    // stall or fail if autonomous writes needed the same lock.
    auto connector = Connection::open(file);
    connector->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
    connector->executeAutonomous(QStringLiteral("INSERT INTO korva_mat.integracao_log (id, texto) VALUES (2, 'outra')"));
    conn->rollback();
    EXPECT_EQ(count(*conn), 0);
    // Both log rows remain, the one written through conn and the one from connector, although conn
    // rolled back in between.
    EXPECT_EQ(count(*conn, QStringLiteral("korva_mat.integracao_log")), 2);
    auto st = conn->prepare(QStringLiteral("SELECT texto, data FROM korva_mat.integracao_log WHERE id = 1"));
    st->execute();
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->value(0).toString(), QStringLiteral("chamada"));
    // The INSERT gave no value for data, so this is the default's column. An Oracle DATE carries a
    // time of day, hence DateTime and not a plain date.
    EXPECT_EQ(st->columnKind(1), FieldKind::DateTime);
}

// The routines are registered on conn alone. An empty direction list does not mean no arguments:
// dobro, grava and linhas have one and still read c.args. Directions are spelled out only for
// divide, which has to hand values back.
class Routines : public Engine {
protected:
    void SetUp() override
    {
        Engine::SetUp();
        conn->registerRoutine({QStringLiteral("korva.pkg_teste.dobro"), {}, true, true},
                              [](RoutineCall& c) { return QVariant(c.args.at(0).toDouble() * 2); });
        // The value is looked up in the session on every call, under the lower-case key, so a test
        // sets it by filling packageState. The registered name is upper case on purpose of
        // matching without regard to case.
        conn->registerRoutine({QStringLiteral("KORVA.PKG_TESTE.EMPRESA"), {}, true, false},
                              [](RoutineCall& c) { return c.connection.session().packageState.value(QStringLiteral("korva.pkg_teste.empresa")); });
        // Results go back through c.args at the positions marked Out and InOut, not through the
        // return value. With 10, 3, an empty third argument and 5, the division is integer, so the
        // third becomes 3 and the fourth 6. A zero divisor throws before either is changed.
        conn->registerRoutine({QStringLiteral("korva.pkg_teste.divide"),
                               {ParamDirection::In, ParamDirection::In, ParamDirection::Out, ParamDirection::InOut},
                               false, false},
                              [](RoutineCall& c) {
                                  if (c.args[1].toLongLong() == 0) throw Error(QStringLiteral("Divisão por zero"));
                                  c.args[2] = c.args[0].toLongLong() / c.args[1].toLongLong();
                                  c.args[3] = c.args[3].toLongLong() + 1;
                                  return QVariant();
                              });
        // Writes through the calling connection, so the row belongs to the caller's block and
        // transaction and is undone with them.
        conn->registerRoutine({QStringLiteral("korva.pkg_teste.grava"), {}, false, false}, [](RoutineCall& c) {
            c.connection.execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (:1, :2)"), {c.args[0], c.args[1]});
            return QVariant();
        });
        // Returns a result set by filling c.columns and c.rows; the returned QVariant stays null.
        // An argument of 3 gives rows numbered 1 to 3, and 0 or less gives the columns with no
        // rows.
        conn->registerRoutine({QStringLiteral("korva_mat.pkg_teste.linhas"), {}, true, false}, [](RoutineCall& c) {
            c.columns = {QStringLiteral("NUMERO"), QStringLiteral("TEXTO")};
            for (qint64 i = 1; i <= c.args.at(0).toLongLong(); ++i)
                c.rows.push_back({QVariant(i), QVariant(QStringLiteral("linha %1").arg(i))});
            return QVariant();
        });
    }
};

TEST_F(Routines, PackageFunctionsWorkInSelectListsAndWhereClausesWithOrWithoutParentheses)
{
    // The key must be in lower case, as the registered callback looks it up that way, whatever
    // case the SQL uses for the routine.
    conn->session().packageState.insert(QStringLiteral("korva.pkg_teste.empresa"), 7);
    EXPECT_EQ(conn->scalar(QStringLiteral("select korva.pkg_teste.dobro(21) from dual")).toLongLong(), 42);
    EXPECT_EQ(conn->scalar(QStringLiteral("select KORVA.PKG_TESTE.Empresa EMPRESA from dual")).toLongLong(), 7);
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (7, 'da empresa')"));
    // The bare dotted name in the WHERE clause must be taken as a function call and not as a
    // column. It yields 7, which selects the row with id 7.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT obs FROM korva_mat.nota WHERE id = KORVA.PKG_TESTE.EMPRESA")).toString(),
              QStringLiteral("da empresa"));
    EXPECT_TRUE(conn->hasRoutine(QStringLiteral("KORVA.pkg_teste.DOBRO")));
}

TEST_F(Routines, BlocksCallProceduresWithOutBindsAndAssignments)
{
    // With a = 10 and n = 5, divide gets 10 and 3, sets q to 3 and raises n to 6. The assignment
    // then reads the q just written: 3 * 2 + 1 = 7. Statements of a block therefore see the OUT
    // values of earlier ones.
    auto st = conn->prepare(QStringLiteral("BEGIN korva.pkg_teste.divide(:a, 2 + 1, :q, :n); :r := korva.pkg_teste.dobro(:q) + 1; END;"));
    st->bind(QStringLiteral("a"), 10);
    // Out binds start with a null value but still state a kind, as there is no input value to take
    // it from.
    st->bind(QStringLiteral("q"), QVariant(), FieldKind::Integer, ParamDirection::Out);
    st->bind(QStringLiteral("n"), 5, FieldKind::Integer, ParamDirection::InOut);
    st->bind(QStringLiteral("r"), QVariant(), FieldKind::Float, ParamDirection::Out);
    st->execute();
    EXPECT_EQ(st->outValue(st->parameterIndex(QStringLiteral("q"))).toLongLong(), 3);
    EXPECT_EQ(st->outValue(st->parameterIndex(QStringLiteral("n"))).toLongLong(), 6);
    EXPECT_EQ(st->outValue(st->parameterIndex(QStringLiteral("r"))).toLongLong(), 7);
    // A procedure without arguments, named without parentheses, and one that writes.
    conn->execute(QStringLiteral("BEGIN korva.pkg_teste.grava(1, 'pelo bloco'); END;"));
    EXPECT_EQ(count(*conn), 1);
}

// DECLARE: variables with their types and first values, read and written by the block's
// statements (SQL, calls with OUT arguments, assignments, SELECT ... INTO). Every run of the
// same statement starts from the declared values.
TEST_F(Routines, DeclaredVariablesServeTheStatementsOfTheirBlock)
{
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'primeira')"));
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'segunda')"));
    // Every expected value is text because :r is bound as Text, so a row also checks how numbers
    // and dates are turned into strings.
    struct Case {
        const char* block;
        const char* result;   // :r after the block
    };
    // Values are converted to the declared type on assignment: 1.005 in NUMBER(15,2) rounds to
    // 1.01 and prints with a decimal comma, and 2.5 in INTEGER becomes 3. One month after
    // 31/01/2024 is 29/02/2024, the last day of a shorter month. The divide row gets q = 3 and c =
    // 1, so it writes and reads id 103. In the last row 10 does not fit NUMBER(1), so the handler
    // sets the result.
    const Case cases[] = {
        {"DECLARE v NUMBER := 2; BEGIN v := v * 21; :r := v; END;", "42"},
        {"DECLARE v NUMBER; BEGIN v := NVL(v, 0) + 1; :r := v; END;", "1"},
        {"DECLARE a CONSTANT NUMBER := 4; b NUMBER DEFAULT a * 2; BEGIN :r := a + b; END;", "12"},
        {"DECLARE v NUMBER(15,2) := 1.005; i INTEGER := 2.5; BEGIN :r := v || ' ' || i; END;", "1,01 3"},
        {"DECLARE v NUMBER := '12.5'; BEGIN :r := v * 2; END;", "25"},
        {"DECLARE t VARCHAR2(10) := 15; BEGIN :r := t || '!'; END;", "15!"},
        {"DECLARE t VARCHAR2(10); BEGIN :r := NVL(t, 'nulo'); END;", "nulo"},
        {"DECLARE d DATE := TO_DATE('31/01/2024', 'DD/MM/YYYY'); BEGIN :r := TO_CHAR(ADD_MONTHS(d, 1), 'DD/MM/YYYY'); END;",
         "29/02/2024"},
        {"DECLARE o korva_mat.nota.obs%TYPE := 'abc'; p o%TYPE := 'de'; BEGIN :r := o || p; END;", "abcde"},
        {"DECLARE n NUMBER; o VARCHAR2(40); BEGIN SELECT COUNT(*), MAX(obs) INTO n, o FROM korva_mat.nota; :r := n || '-' || o; END;",
         "2-segunda"},
        {"DECLARE q NUMBER; c NUMBER := 0; BEGIN korva.pkg_teste.divide(10, 3, q, c); INSERT INTO korva_mat.nota VALUES (q + 100, 'c=' || c);"
         " SELECT obs INTO :r FROM korva_mat.nota WHERE id = q + 100; DELETE korva_mat.nota WHERE id = q + 100; END;",
         "c=1"},
        // In SQL a column of the statement's table takes precedence over a variable.
        {"DECLARE obs VARCHAR2(40) := 'variavel'; BEGIN SELECT obs INTO :r FROM korva_mat.nota WHERE id = 1; END;", "primeira"},
        {"DECLARE obs VARCHAR2(40) := 'variavel'; BEGIN :r := obs; END;", "variavel"},
        {"DECLARE v NUMBER(1); BEGIN v := 10; :r := 'sem erro'; EXCEPTION WHEN OTHERS THEN :r := 'tratado'; END;", "tratado"},
    };
    for (const Case& c : cases) {
        auto st = conn->prepare(QString::fromUtf8(c.block));
        // The second run reuses the prepared statement and must start from the declared values
        // again. If v kept its 42 from the first case, the second run would give 42 * 21 = 882.
        for (int run = 0; run < 2; ++run) {
            st->bind(QStringLiteral("r"), QVariant(), FieldKind::Text, ParamDirection::Out);
            st->execute();
            EXPECT_EQ(st->outValue(st->parameterIndex(QStringLiteral("r"))).toString(), QString::fromUtf8(c.result))
                << c.block << " (run " << run + 1 << ')';
        }
        // Only :r is a parameter of the statement. Declared variables must not show up in the
        // count, even though the block's SQL and calls read and write them.
        EXPECT_EQ(st->parameterCount(), 1) << c.block;
    }
    // The divide case deletes the row with id 103 that it inserts. Without that DELETE its second
    // run would hit the primary key and this count would be off.
    EXPECT_EQ(count(*conn), 2);
}

// What PL/SQL refuses in a declaration or in a write to a variable fails the block and
// undoes what it wrote.
TEST_F(Routines, DeclaredVariablesRefuseWhatPlSqlRefuses)
{
    // Two rows are needed: a SELECT INTO without a WHERE clause must find more than one row to
    // raise ORA-01422.
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'primeira')"));
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'segunda')"));
    struct Case {
        const char* block;
        const char* error;   // part of the message
    };
    // The first two blocks insert id 7 before the bad assignment, so they have something to undo.
    // 1000 has four digits for NUMBER(3), and 'abcd' four characters for VARCHAR2(3). The same
    // check applies to an OUT argument: 100 / 2 = 50 does not fit NUMBER(1). ORA-00913 and
    // ORA-00947 are the two directions of a mismatch between selected columns and INTO targets.
    const Case cases[] = {
        {"DECLARE v NUMBER(3); BEGIN INSERT INTO korva_mat.nota VALUES (7, 'x'); v := 1000; END;", "ORA-01438"},
        {"DECLARE t VARCHAR2(3); BEGIN INSERT INTO korva_mat.nota VALUES (7, 'x'); t := 'abcd'; END;", "ORA-06502"},
        {"DECLARE v NUMBER := 'abc'; BEGIN NULL; END;", "ORA-01722"},
        // A first value that fails is not the body's: the block's handler does not take it.
        {"DECLARE v NUMBER(1) := 10; BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; END;", "ORA-01438"},
        {"DECLARE q NUMBER(1); c NUMBER := 0; BEGIN korva.pkg_teste.divide(100, 2, q, c); END;", "ORA-01438"},
        {"DECLARE n NUMBER; BEGIN SELECT id INTO n FROM korva_mat.nota WHERE id < 0; END;", "ORA-01403"},
        {"DECLARE n NUMBER; BEGIN SELECT id INTO n FROM korva_mat.nota; END;", "ORA-01422"},
        {"DECLARE n NUMBER; BEGIN SELECT id, obs INTO n FROM korva_mat.nota WHERE id = 1; END;", "ORA-00913"},
        {"DECLARE n NUMBER; o VARCHAR2(9); BEGIN SELECT id INTO n, o FROM korva_mat.nota WHERE id = 1; END;", "ORA-00947"},
        {"DECLARE c CONSTANT NUMBER := 1; BEGIN c := 2; END;", "PLS-00363"},
        {"DECLARE c CONSTANT NUMBER; BEGIN NULL; END;", "PLS-00322"},
        {"DECLARE v NUMBER; v DATE; BEGIN NULL; END;", "PLS-00371"},
        {"DECLARE v korva_mat.nota.nao_existe%TYPE; BEGIN NULL; END;", "PLS-00302"},
        {"DECLARE CURSOR c IS SELECT 1 FROM dual; BEGIN NULL; END;", "não suportada"},
        {"DECLARE b BOOLEAN; BEGIN NULL; END;", "não suportado"},
        {"DECLARE v NUMBER NOT NULL := 1; BEGIN NULL; END;", "não suportada"},
        {"DECLARE v NUMBER := 1; END;", "sem BEGIN"},
    };
    for (const Case& c : cases) {
        try {
            conn->execute(QString::fromUtf8(c.block));
            // ADD_FAILURE notes the problem and goes on, so one block that wrongly succeeds does
            // not hide the results of the others.
            ADD_FAILURE() << "no error: " << c.block;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.error))) << c.block << " -> " << e.message().toStdString();
        }
    }
    // Only the two rows inserted at the start may remain; a surviving id 7 would mean that a
    // refused block kept its write.
    EXPECT_EQ(count(*conn), 2);
}

// A routine whose write must wait for another program's transaction fails with the lock's
// error; its pooled statement goes back to its pool and the next call, after the other
// program commits, writes.
TEST_F(Routines, AWriteBlockedByAnotherTransactionFailsCleanlyAndWorksAfterwards)
{
    conn->execute(QStringLiteral("BEGIN korva.pkg_teste.grava(1, 'primeira'); END;"));
    auto other = Connection::open(file);
    // One schema is enough here, as this connection touches only korva_mat.
    other->registerSchemas({QStringLiteral("KORVA_MAT")});
    // Holds the write lock on the file from its INSERT until the commit below, so the routine's
    // INSERT on conn cannot proceed.
    other->startTransaction();
    other->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (50, 'do outro')"));
    // SQLite waits up to this many milliseconds for a lock before it reports an error. The short
    // limit applies to conn only and keeps the blocked call from stalling the test.
    conn->execute(QStringLiteral("PRAGMA busy_timeout = 100"));
    EXPECT_THROW(conn->execute(QStringLiteral("BEGIN korva.pkg_teste.grava(2, 'espera'); END;")), Error);
    other->commit();
    // Uses id 2 again, so it would hit the primary key if the blocked call had left its row. The
    // final count of 3 is ids 1, 50 and 2.
    conn->execute(QStringLiteral("BEGIN korva.pkg_teste.grava(2, 'depois'); END;"));
    EXPECT_EQ(count(*conn), 3);
}

TEST_F(Routines, RoutineErrorsReachTheCallerAndUndoTheBlock)
{
    try {
        // grava succeeds first, so there is a row to undo when divide raises its error for the
        // zero divisor.
        conn->execute(QStringLiteral("BEGIN korva.pkg_teste.grava(1, 'x'); korva.pkg_teste.divide(1, 0, :q, :n); END;"));
        FAIL();
    } catch (const Error& e) {
        // Compared for equality: the text thrown inside the C++ callback must arrive as it was,
        // with nothing added around it.
        EXPECT_EQ(e.message(), QStringLiteral("Divisão por zero"));
    }
    EXPECT_EQ(count(*conn), 0);
    EXPECT_THROW(conn->execute(QStringLiteral("BEGIN korva.pkg_teste.nao_existe(1); END;")), Error);
    // The third argument of divide is OUT, and the literal 3 cannot receive a value.
    EXPECT_THROW(conn->execute(QStringLiteral("BEGIN korva.pkg_teste.divide(1, 1, 3, :n); END;")), Error);
}

// EXCEPTION WHEN OTHERS THEN ...: the failing statement (a routine with what it wrote) is
// undone, what ran before it stays, the handler runs and the block raises nothing.
TEST_F(Routines, WhenOthersHandlerRunsAfterTheFailingStatementIsUndone)
{
    // Writes and then throws, so undoing the failing statement has to include what the routine did
    // before its error.
    conn->registerRoutine({QStringLiteral("korva.pkg_teste.grava_e_falha"), {}, false, false}, [](RoutineCall& c) -> QVariant {
        c.connection.execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (99, 'meio')"));
        throw Error(QStringLiteral("falhou depois de gravar"));
    });
    // Completes each body below, which is left without an END. Id 50 marks that the handler ran.
    const QString handler = QStringLiteral("EXCEPTION WHEN OTHERS THEN INSERT INTO korva_mat.nota VALUES (50, 'tratado'); END;");
    struct Case {
        const char* body;
        const char* rows;   // ids left, in order
    };
    // In the first two cases the second statement fails, so id 3 is never written and id 1 stays
    // beside the handler's 50. In the third, COMMIT has already made id 1 permanent before
    // TO_NUMBER('x') fails. The fourth raises nothing, so the handler is skipped and there is no
    // 50.
    const Case cases[] = {
        {"BEGIN INSERT INTO korva_mat.nota VALUES (1, 'a'); INSERT INTO korva_mat.nota VALUES (1, 'b'); "
         "INSERT INTO korva_mat.nota VALUES (3, 'c'); ", "1,50"},
        {"BEGIN korva.pkg_teste.grava(1, 'a'); korva.pkg_teste.grava_e_falha; korva.pkg_teste.grava(3, 'c'); ", "1,50"},
        {"BEGIN INSERT INTO korva_mat.nota VALUES (1, 'a'); COMMIT; INSERT INTO korva_mat.nota VALUES (2, TO_NUMBER('x')); ", "1,50"},
        {"BEGIN INSERT INTO korva_mat.nota VALUES (1, 'a'); ", "1"},
    };
    for (const Case& c : cases) {
        // The cases reuse ids 1 and 50, so rows left from the previous one would cause key errors
        // of their own.
        conn->execute(QStringLiteral("DELETE korva_mat.nota"));
        EXPECT_NO_THROW(conn->execute(QString::fromUtf8(c.body) + handler)) << c.body;
        QStringList ids;
        auto st = conn->prepare(QStringLiteral("SELECT id FROM korva_mat.nota ORDER BY id"));
        st->execute();
        while (st->next()) ids << st->asString(0);
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(c.rows)) << c.body;
    }
    // ROLLBACK in the handler undoes the open transaction too.
    conn->execute(QStringLiteral("DELETE korva_mat.nota"));
    conn->startTransaction();
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'a')"));
    // The duplicate id 1 fails and leads to the handler, whose ROLLBACK reaches past the block: it
    // also removes the row inserted before the block and closes the transaction.
    conn->execute(QStringLiteral("BEGIN INSERT INTO korva_mat.nota VALUES (1, 'b'); EXCEPTION WHEN OTHERS THEN ROLLBACK; END;"));
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count(*conn), 0);
    // A handler that fails itself raises its error and undoes the block.
    EXPECT_THROW(conn->execute(QStringLiteral("BEGIN INSERT INTO korva_mat.nota VALUES (1, 'a'); DELETE korva_mat.nao_existe; "
                                              "EXCEPTION WHEN OTHERS THEN korva.pkg_teste.divide(1, 0, :q, :n); END;")),
                 Error);
    // Here the handler's own division by zero is the error raised, so even id 1, written before
    // the first failure, must be gone.
    EXPECT_EQ(count(*conn), 0);
    // Handlers for named exceptions, or several handlers, are refused before anything runs.
    for (const char* refused : {"BEGIN INSERT INTO korva_mat.nota VALUES (1, 'a'); EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; END;",
                                "BEGIN NULL; EXCEPTION WHEN OTHERS THEN NULL; WHEN NO_DATA_FOUND THEN NULL; END;",
                                "BEGIN NULL; EXCEPTION WHEN OTHERS THEN RAISE; END;"})
        EXPECT_THROW(conn->execute(QString::fromUtf8(refused)), Error) << refused;
    // The first refused block starts with a valid INSERT, so a count of 0 shows that it left
    // nothing. A bare RAISE inside a WHEN OTHERS handler is refused too.
    EXPECT_EQ(count(*conn), 0);
}

TEST_F(Routines, RoutineRowsBecomeTheResult)
{
    auto st = conn->prepare(QStringLiteral("BEGIN korva_mat.pkg_teste.linhas(:n); END;"));
    st->bind(0, 3);
    st->execute();
    ASSERT_EQ(st->columnCount(), 2);
    EXPECT_EQ(st->columnName(1), QStringLiteral("TEXTO"));
    // linhas supplies column names but no types; its first column holds qint64 values, and the
    // statement must report them as Integer.
    EXPECT_EQ(st->columnKind(0), FieldKind::Integer);
    QStringList seen;
    while (st->next()) seen << st->asString(1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("linha 1"), QStringLiteral("linha 2"), QStringLiteral("linha 3")}));
}

TEST_F(Routines, TableOfARoutineIsReadLikeATable)
{
    auto st = conn->prepare(QStringLiteral(
        "SELECT t.numero, t.texto FROM TABLE(korva_mat.pkg_teste.linhas(:n + 1)) t WHERE t.numero > 1 ORDER BY t.numero DESC"));
    for (int run = 0; run < 2; ++run) {
        st->bind(0, 2 + run);
        st->execute();
        EXPECT_EQ(st->columnKind(0), FieldKind::Integer);
        QStringList seen;
        while (st->next()) seen << st->asString(1);
        EXPECT_EQ(seen.size(), 2 + run);
        EXPECT_EQ(seen.value(0), QStringLiteral("linha %1").arg(3 + run));
    }
    // dobro returns a single value and no rows, so it cannot stand in for a table.
    EXPECT_THROW(conn->execute(QStringLiteral("SELECT * FROM TABLE(korva.pkg_teste.dobro(2))")), Error);
}

TEST_F(Engine, SetRoleChecksThePasswordAndNeverShowsIt)
{
    conn->setRolePassword(QStringLiteral("KORVA_USER"), QStringLiteral("SENHA0DO0PAPEL"));
    conn->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SENHA0DO0PAPEL"));
    EXPECT_TRUE(conn->session().roles.contains(QStringLiteral("KORVA_USER")));
    // These texts hold quotes, semicolons and a whole SQL statement, which must be treated as part
    // of the password and never run.
    for (const char* wrong : {"ERRADA123", "X' OR 1=1; DROP TABLE korva_mat.nota", "A;B\"C", "SENHA0DO0PAPEL;"}) {
        const QString password = QString::fromUtf8(wrong);
        try {
            conn->execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + password);
            // The last entry is the right password followed by a semicolon. Both outcomes are
            // accepted for it: the role may be set, or an error raised that passes the checks
            // below.
            if (password != QLatin1String("SENHA0DO0PAPEL;")) ADD_FAILURE() << wrong;
        } catch (const Error& e) {
            // Checks each piece on its own, because an error that repeats only part of the
            // password would slip past a search for the whole.
            for (const QString& part : password.split(QRegularExpression(QStringLiteral("[;' ]")), Qt::SkipEmptyParts)) {
                // Pieces of one or two characters, such as OR, could occur by chance in an
                // ordinary message and would give false failures.
                if (part.size() < 3) continue;
                EXPECT_FALSE(e.message().contains(part)) << qPrintable(e.message());
                EXPECT_FALSE(e.sql().contains(part)) << qPrintable(e.sql());
            }
            EXPECT_TRUE(e.sql().startsWith(QStringLiteral("SET ROLE KORVA_USER"))) << qPrintable(e.sql());
        }
    }
    // The query itself needs the table, so it also shows that the DROP TABLE text was not
    // executed.
    EXPECT_EQ(count(*conn), 0);
    // Only salted digests are stored.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM ora_role WHERE hash LIKE '%SENHA%' OR salt LIKE '%SENHA%'")).toLongLong(), 0);
    EXPECT_THROW(conn->execute(QStringLiteral("SET ROLE OUTRO IDENTIFIED BY X")), Error);
}

TEST_F(Engine, LoginIsProvedAgainstSaltedDigests)
{
    // The number is the uid that the session reports after a login. The name is stored from lower
    // case and proved in upper case below, so case is ignored for users but not for passwords.
    conn->setUserPassword(QStringLiteral("maria"), 12, QStringLiteral("segredo"));
    conn->setUserPassword(QStringLiteral("JOSE"), 13, QStringLiteral("segredo"));
    EXPECT_TRUE(conn->proveLogin(QStringLiteral("MARIA"), QStringLiteral("segredo")));
    EXPECT_FALSE(conn->proveLogin(QStringLiteral("MARIA"), QStringLiteral("Segredo")));
    // An unknown user gives false, the same answer as a wrong password, and not an exception.
    EXPECT_FALSE(conn->proveLogin(QStringLiteral("NINGUEM"), QStringLiteral("segredo")));
    // The same password gives different digests.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(DISTINCT hash) FROM ora_user")).toLongLong(), 2);
}

TEST_F(Engine, CachedStatementsOfTheSameTextCanRunAtOnce)
{
    for (int i = 1; i <= 3; ++i) conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (:1, 'x')"), {i});
    // The inner and outer loops prepare exactly this text, so a cache that handed both the same
    // running statement would move the outer cursor while the inner one reads.
    const QString sql = QStringLiteral("SELECT id FROM korva_mat.nota WHERE id >= :1 ORDER BY id");
    int pairs = 0;
    auto outer = conn->prepare(sql);
    outer->bind(0, 1);
    outer->execute();
    while (outer->next()) {
        auto inner = conn->prepare(sql);
        inner->bind(0, outer->asInt64(0));
        inner->execute();
        while (inner->next()) ++pairs;
    }
    // For outer ids 1, 2 and 3 the inner query finds 3, 2 and 1 rows. A shared cursor would give
    // another total.
    EXPECT_EQ(pairs, 3 + 2 + 1);
    outer->reset();
    // Runs again without a new bind: reset rewinds the statement but keeps the value 1, so the
    // first row is id 1 again.
    outer->execute();
    EXPECT_TRUE(outer->next());
    EXPECT_EQ(outer->asInt64(0), 1);
}

// ---- the named database

// Registers with its database and leaves it when destroyed, as every dataset kind does.
class FakeDataset : public DatasetBase {
public:
    // Keeps a reference to the database, which must therefore outlive the dataset. Declaring the
    // dataset after the Database in the same scope ensures that.
    explicit FakeDataset(Database& db) : m_db(db) { db.attach(this); }
    // detach may run twice for one dataset, as a test also detaches by hand before the destructor
    // does, so it must accept one that is no longer attached.
    ~FakeDataset() override { m_db.detach(this); }
    bool open = true;
    bool active() const override { return open; }
    void close() override { open = false; }

private:
    Database& m_db;
};

TEST_F(Engine, DatabaseFindsItsAliasAndKeepsItsParameterList)
{
    Database db(QStringLiteral("Data_Base"));
    // The alias is registered by the constructor and found without regard to case; an unknown
    // alias gives a null pointer.
    EXPECT_EQ(Database::byAlias(QStringLiteral("DATA_BASE")), &db);
    EXPECT_EQ(Database::byAlias(QStringLiteral("outro")), nullptr);
    db.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("DEFAULT COMPANY=7")});
    EXPECT_EQ(db.param(QStringLiteral("default company")), QStringLiteral("7"));
    db.setParam(QStringLiteral("LANGUAGE"), QStringLiteral("1"));
    // setParams replaces the whole list instead of merging, so DEFAULT COMPANY and LANGUAGE both
    // disappear. A parameter that is not in the list reads as empty.
    db.setParams({QStringLiteral("SERVER NAME=") + file});
    EXPECT_EQ(db.params().size(), 1);
    EXPECT_TRUE(db.param(QStringLiteral("LANGUAGE")).isEmpty());
}

// The business connection is the one of "Data_Base"; without that database it says so.
TEST_F(Engine, MainConnectionIsTheBusinessDatabasesOrAClearError)
{
    // The error case needs the alias to be free, so a Database left alive by an earlier test would
    // break it. ASSERT stops here in that case.
    ASSERT_EQ(Database::byAlias(QStringLiteral("Data_Base")), nullptr);
    try {
        mainConnection();
        ADD_FAILURE() << "no error without the database";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O banco de dados Data_Base não está registrado"));
    }
    Database db(QStringLiteral("DATA_BASE"));
    // Passes a bare pointer: the fixture's unique_ptr still owns the connection, and db only uses
    // it.
    db.adopt(conn.get());
    EXPECT_EQ(&mainConnection(), conn.get());
}

TEST_F(Engine, AfterConnectRunsOnlyWhenTheDatabaseOpensItsFile)
{
    int runs = 0;
    {
        Database db(QStringLiteral("Data_Base"));
        db.afterConnect = [&](Database&) { ++runs; };
        // Taking over a connection that is already open does not count as connecting, so the
        // callback stays silent.
        db.adopt(conn.get());
        EXPECT_TRUE(db.connected());
        EXPECT_EQ(&db.connection(), conn.get());
        EXPECT_EQ(runs, 0);
        // Lets go of the adopted connection first, so that the later connection() call has to open
        // the file itself and runs the callback once.
        db.close();
        db.setFile(file);
        db.connection();   // opened on demand
        EXPECT_EQ(runs, 1);
    }
    EXPECT_EQ(runs, 1);
}

TEST_F(Engine, DatabaseRefusesAServerNameThatIsNoFile)
{
    Database db(QStringLiteral("Data_Base"));
    const QString wrong = dir.file(QStringLiteral("nao_existe.db"));
    db.setParams({QStringLiteral("SERVER NAME=") + wrong});
    EXPECT_THROW(db.open(), Error);
    EXPECT_FALSE(db.connected());
    // SQLite by default creates a missing file when it opens one. A wrong server name must not
    // leave an empty database, nor the companion file checked next.
    EXPECT_FALSE(QFile::exists(wrong));
    EXPECT_FALSE(QFile::exists(wrong + QStringLiteral(".autonomous")));
}

TEST_F(Engine, DatabaseRefusesAWrongLogin)
{
    conn->setUserPassword(QStringLiteral("KORVA"), 1, QStringLiteral("certa"));
    Database db(QStringLiteral("Data_Base"));
    db.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=korva"), QStringLiteral("PASSWORD=errada")});
    try {
        db.open();
        FAIL();
    } catch (const Error& e) {
        // The message may say that the login failed, but must not repeat the password that was
        // tried.
        EXPECT_FALSE(e.message().contains(QStringLiteral("errada")));
    }
    EXPECT_FALSE(db.connected());
    // Only the password changes. The same object must be able to open after a failed attempt,
    // without being built again.
    db.setParam(QStringLiteral("PASSWORD"), QStringLiteral("certa"));
    db.open();
    // The parameter gives the user in lower case, while the session and the SQL function USER both
    // report it in upper case.
    EXPECT_EQ(db.session().user, QStringLiteral("KORVA"));
    EXPECT_EQ(db.session().uid, 1);
    EXPECT_EQ(db.connection().scalar(QStringLiteral("SELECT USER FROM DUAL")).toString(), QStringLiteral("KORVA"));
}

TEST_F(Engine, CloseDatasetsClosesEveryDatasetOfTheDatabase)
{
    Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());
    FakeDataset a(db), b(db);
    // Only attached datasets are closed. Detaching b first leaves it open and gives the test
    // something to compare a with.
    db.detach(&b);
    db.closeDatasets();
    EXPECT_FALSE(a.open);
    EXPECT_TRUE(b.open);
}

TEST_F(Engine, TransactionIfNoneJoinsAnOpenOneAndRollsBackWhatItStarted)
{
    Database db(QStringLiteral("Data_Base"));
    db.adopt(conn.get());
    {
        // Starts a transaction because none is open. The scope ends without tx.commit, so the
        // destructor rolls the INSERT back.
        TransactionIfNone tx(db);
        EXPECT_TRUE(tx.started());
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'x')"));
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(*conn), 0);
    db.startTransaction();
    {
        TransactionIfNone tx(db);
        EXPECT_FALSE(tx.started());
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'y')"));
        tx.commit();   // not its own: leaves it open
    }
    EXPECT_TRUE(db.inTransaction());
    db.commit();
    {
        TransactionIfNone tx(db);
        // The block's COMMIT ends the transaction that tx started, so both tx.commit and the
        // destructor then find nothing open and must accept that.
        conn->execute(QStringLiteral("BEGIN INSERT INTO korva_mat.nota VALUES (3, 'z'); COMMIT; END;"));
        tx.commit();   // the block committed already: harmless
    }
    // Ids 2 and 3 remain; id 1 went with the first guard, which was never committed.
    EXPECT_EQ(count(*conn), 2);
}

TEST_F(Engine, TransactionIfNoneOverAConnectionLeavesAJoinedOneToItsOwner)
{
    {
        TransactionIfNone tx(*conn);
        EXPECT_TRUE(tx.started());
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'x')"));
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count(*conn), 0);
    {
        TransactionIfNone tx(*conn);
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (2, 'y')"));
        tx.commit();
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(count(*conn), 1);
    conn->startTransaction();
    try {
        // The caller opened the transaction, so this guard only joins it. The exception below
        // destroys the guard during unwinding, and that must not roll back the caller's work.
        TransactionIfNone tx(*conn);
        EXPECT_FALSE(tx.started());
        conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (3, 'z')"));
        throw Error(QStringLiteral("falha no meio"));
    } catch (const Error&) {
    }
    EXPECT_TRUE(conn->inTransaction());   // a joined transaction is neither rolled back nor committed
    // Ids 2 and 3: the row written just before the exception is still pending. The owner's
    // rollback then removes it and leaves the committed id 2.
    EXPECT_EQ(count(*conn), 2);
    conn->rollback();
    EXPECT_EQ(count(*conn), 1);
}

} // namespace

namespace {

// Another plant's database reached by a link: its tables are read as schema.table@LINK, joined
// with this one's; the same statement text the server runs.
TEST_F(Engine, UmLinkLeAsTabelasDoOutroBancoPeloNomeComArroba)
{
    const QString outro = dir.file(QStringLiteral("planta2.db"));
    {
        auto p2 = Connection::open(outro);
        p2->registerSchemas({QStringLiteral("KORVA_MAT")});
        p2->execute(QStringLiteral("CREATE TABLE korva_mat.nota (id NUMBER(10) PRIMARY KEY, obs VARCHAR2(40), data DATE)"));
        p2->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'de la', DATE '2024-03-01')"));
    }
    // Has the same id as the row in the other file, so the join pairs them, and a different text,
    // so the result shows which database each side came from.
    conn->execute(QStringLiteral("INSERT INTO korva_mat.nota VALUES (1, 'daqui')"));
    const QString sql = QStringLiteral("SELECT n.obs || '/' || r.obs, r.data FROM korva_mat.nota n"
                                       "  JOIN korva_mat.nota@PLANTA2 r ON r.id = n.id");
    // not attached yet: the link is unknown, as a link not created is on the server
    EXPECT_FALSE(conn->hasDatabaseLink(QStringLiteral("planta2")));
    EXPECT_THROW(conn->scalar(sql), Error);

    // transacao selects the case that uses the existing second file inside an open transaction, so
    // the transaction is the only reason left for the refusal.
    struct Caso { const char* link; const char* endereco; bool transacao; };
    const Caso recusados[] = {
        {"PLANTA2", "nao-existe.db", false},   // no such file
        {"PLANTA 2", "", false},               // not a link name
        {"PLANTA2", "", true},                 // inside a transaction on the file
    };
    for (const Caso& c : recusados) {
        const QString endereco = c.transacao ? outro : dir.file(QString::fromLatin1(c.endereco));
        if (c.transacao) conn->startTransaction();
        EXPECT_THROW(conn->attachDatabaseLink(QString::fromLatin1(c.link), endereco), Error) << c.link << " " << c.endereco;
        // Closes the transaction again, as the successful attach further down has to happen
        // outside one.
        if (c.transacao) conn->rollback();
    }
    // None of the refused attempts may leave the name registered; otherwise the attach below could
    // be taken for a repeat.
    EXPECT_FALSE(conn->hasDatabaseLink(QStringLiteral("PLANTA2")));

    // Link names ignore case: attached in lower case, repeated in upper case with the same file,
    // and used in upper case by the query's @PLANTA2.
    conn->attachDatabaseLink(QStringLiteral("planta2"), outro);
    conn->attachDatabaseLink(QStringLiteral("PLANTA2"), outro);   // again: harmless
    EXPECT_TRUE(conn->hasDatabaseLink(QStringLiteral("Planta2")));
    auto st = conn->prepare(sql);
    st->execute();
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->asString(0), QStringLiteral("daqui/de la"));
    // The column's DATE type carries over from the other file, so the value converts to a date and
    // time at midnight.
    EXPECT_EQ(st->value(1).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));   // typed through the link
    EXPECT_FALSE(st->next());
}

} // namespace
