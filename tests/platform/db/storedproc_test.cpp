// Stored procedures over routines registered in the connection.
#include "platform/db/StoredProc.h"
#include "tests/platform/db/dataset_fixture.h"

#include <gtest/gtest.h>

using namespace platform::db;

namespace {

// Runs StoredProc against routines that SetUp registers on the fixture's connection as C++
// lambdas, so no database procedure is needed. A test sets a name and parameters, calls execProc
// or open, and reads the results back from the same object. Routines answer in three ways: by
// writing into call.args, by returning a value, or by filling call.columns and call.rows.
class StoredProcTest : public korva::test::DatasetDb {
protected:
    void SetUp() override
    {
        // The override hides the base set-up, so it is called by hand, ahead of the registrations
        // that go through db.
        DatasetDb::SetUp();
        Connection& c = db->connection();
        // total := valor * (1 + taxa / 100); contador := contador + 1
        c.registerRoutine({QStringLiteral("korva.pkg_teste.aplica_taxa"),
                           {ParamDirection::In, ParamDirection::In, ParamDirection::Out,
                            ParamDirection::InOut},
                           false},
                          [](RoutineCall& call) {
                              const double valor = call.args[0].toDouble();
                              const double taxa = call.args[1].toDouble();
                              // Slots follow the order of the directions registered above: 0 and 1
                              // are read, 2 is written. For 200 and 10 this gives 200 * (1 + 0.1)
                              // = 220.
                              call.args[2] = valor * (1 + taxa / 100);
                              call.args[3] = call.args[3].toLongLong() + 1;
                              return QVariant();
                          });
        // The last member is true only here, for the one routine whose returned QVariant is its
        // result; the other two return an empty one.
        c.registerRoutine({QStringLiteral("korva.pkg_teste.dobro"), {ParamDirection::In}, true},
                          [](RoutineCall& call) { return QVariant(call.args[0].toLongLong() * 2); });
        c.registerRoutine({QStringLiteral("korva.pkg_teste.lista_produtos"), {ParamDirection::In}, false},
                          [](RoutineCall& call) {
                              // The names must stay in the order in which each row's values are
                              // pushed below.
                              call.columns = QStringList{QStringLiteral("ID"), QStringLiteral("NOME")};
                              // The ORDER BY matters: the test that opens this routine checks
                              // which row comes first.
                              Query q(QStringLiteral("SELECT ID, NOME FROM produto WHERE EMPRESA = :E ORDER BY ID"));
                              q.paramByName("E").setValue(call.args[0]);
                              q.open();
                              for (; !q.eof(); q.next())
                                  call.rows.push_back({q.fieldByName("ID").value(), q.fieldByName("NOME").value()});
                              return QVariant();
                          });
    }
};

// The name is given in capitals though it was registered in small letters, so the lookup must
// ignore case.
TEST_F(StoredProcTest, OutAndInOutParametersReceiveTheirValues)
{
    StoredProc sp;
    sp.setStoredProcName(QStringLiteral("KORVA.PKG_TESTE.APLICA_TAXA"));
    sp.params().add(QStringLiteral("P_VALOR"), FieldKind::Float).setAsFloat(200);
    sp.params().add(QStringLiteral("P_TAXA"), FieldKind::Float).setAsFloat(10);
    // No value is set: an Out parameter is filled by the call.
    sp.params().add(QStringLiteral("P_TOTAL"), FieldKind::Float, ParamDirection::Out);
    sp.params().add(QStringLiteral("P_CONTADOR"), FieldKind::Integer, ParamDirection::InOut).setAsInteger(4);
    sp.execProc();
    EXPECT_DOUBLE_EQ(sp.paramByName("P_TOTAL").asFloat(), 220.0);
    EXPECT_EQ(sp.paramByName("P_CONTADOR").asInteger(), 5);
    // Receiving a value must not change the kind the parameter was declared with.
    EXPECT_EQ(sp.paramByName("P_TOTAL").kind(), FieldKind::Float);
    sp.execProc();   // again, with the in/out value it left
    EXPECT_EQ(sp.paramByName("P_CONTADOR").asInteger(), 6);
}

TEST_F(StoredProcTest, FunctionResult)
{
    StoredProc sp;
    sp.setStoredProcName(QStringLiteral("korva.pkg_teste.dobro"));
    // The routine declares a single In parameter; its return value comes back in this extra Out
    // parameter, added ahead of the argument.
    sp.params().add(QStringLiteral("RESULT"), FieldKind::Integer, ParamDirection::Out);
    sp.params().add(QStringLiteral("P_N"), FieldKind::Integer).setAsInteger(21);
    sp.execProc();
    EXPECT_EQ(sp.paramByName("RESULT").asInteger(), 42);
}

TEST_F(StoredProcTest, RoutineThatReturnsRowsOpensLikeAQuery)
{
    StoredProc sp;
    sp.setStoredProcName(QStringLiteral("korva.pkg_teste.lista_produtos"));
    sp.params().add(QStringLiteral("P_EMPRESA"), FieldKind::Integer).setAsInteger(2);
    sp.open();
    ASSERT_EQ(sp.recordCount(), 2);
    EXPECT_EQ(sp.fieldByName("NOME").asString(), QStringLiteral("Costela"));
    sp.next();
    // The column was declared as ID, so field names are matched without regard to case.
    EXPECT_EQ(sp.fieldByName("id").asInteger(), 4);
    // Rows made by a routine can be read and walked, but not edited.
    EXPECT_THROW(sp.edit(), Error);
}

TEST_F(StoredProcTest, ErrorsNameTheProblem)
{
    StoredProc unknown;
    unknown.setStoredProcName(QStringLiteral("korva.pkg_teste.nao_existe"));
    EXPECT_THROW(unknown.execProc(), Error);

    StoredProc missing;
    missing.setStoredProcName(QStringLiteral("korva.pkg_teste.dobro"));
    missing.params().add(QStringLiteral("RESULT"), FieldKind::Integer, ParamDirection::Out);
    // P_N is declared but never given a value, and the call must fail instead of running without
    // it.
    missing.params().add(QStringLiteral("P_N"), FieldKind::Integer);
    EXPECT_THROW(missing.execProc(), Error);

    // The name is spliced into the call, so anything but a qualified name is refused.
    StoredProc injected;
    injected.setStoredProcName(QStringLiteral("korva.pkg_teste.lista_produtos(1); DELETE FROM produto; --"));
    EXPECT_THROW(injected.execProc(), Error);
    // All four products are still there, so the DELETE in the name did not run.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produto")).toLongLong(), 4);
}

} // namespace
