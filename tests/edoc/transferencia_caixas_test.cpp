// The moves of shipped boxes between the demo's orders: every box moved with one log row
// each, a product the destination lacks, a move there and back, a composed origin, and a
// caller's open transaction; orders of the central database behind the link MASTER.
#include "tests/support/bizdb/BizDbFixture.h"

#include "edoc/TransferenciaCaixas.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include "tests/edoc/BancoCentralDemo.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace edoc;

namespace {

class TransferenciaCaixasTest : public korva::test::BizDbTest {
protected:
    int caixasDoPedido(int pedido)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                            " ON I.sequencial_item_pedido = L.sequencial_item_pedido WHERE I.sequencial_pedido = :1"), {pedido}).toInt();
    }
    int logs() { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_etiqueta")).toInt(); }
};

TEST_F(TransferenciaCaixasTest, EveryBoxMovesWithOneLogRowEach)
{
    const ResultadoTransferencia r = transferirCaixas(9611, 9612, 0, {96111, 96112, 96113}, true);
    EXPECT_EQ(r.movidas, 3);
    EXPECT_TRUE(r.naoMovidos.isEmpty());
    EXPECT_EQ(caixasDoPedido(9611), 0);
    EXPECT_EQ(caixasDoPedido(9612), 3);
    EXPECT_EQ(logs(), 3);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_etiqueta WHERE sequencial_pedido_origem = 9611"
                                           " AND sequencial_pedido_destino = 9612 AND usuario_transferencia IS NOT NULL")).toInt(), 3);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT expedido || '/' || quantidade_peso FROM korva_ven.item_pedido WHERE sequencial_item_pedido = 96121")).toString(),
              QStringLiteral("1/41"));
}

// The move's items under keys 1 and 2 of the shared key table never outlive its transaction:
// another workstation's move, which reads the same keys, never finds them.
TEST_F(TransferenciaCaixasTest, TheMovesItemsInTheKeyTableAreGoneWhenItCommits)
{
    transferirCaixas(9611, 9612, 0, {96111, 96112}, true);
    auto outra = bizdb.openAnother();
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave IN (1, 2)")).toInt(), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT expedido FROM korva_ven.item_pedido WHERE sequencial_item_pedido = 96121")).toInt(), 1);
}

TEST_F(TransferenciaCaixasTest, AProductMissingFromTheDestinationStaysAndTheOthersAreLogged)
{
    conn().execute(QStringLiteral("DELETE FROM korva_ven.item_pedido WHERE sequencial_item_pedido = 96122"));
    const ResultadoTransferencia r = transferirCaixas(9611, 9612, 0, {96111, 96113, 96112}, true);
    EXPECT_EQ(r.movidas, 2);
    EXPECT_EQ(r.naoMovidos, QStringLiteral("Os seguintes produtos não estão cadastrados no pedido destino e não puderam ser transferidos.\r"
                                           "00001102 - CONTRAFILÉ BOVINO RESFRIADO"));
    EXPECT_EQ(caixasDoPedido(9611), 1);
    EXPECT_EQ(logs(), 2) << "every moved box is logged, also when the report shows";
}

// The box list's S.I.F.: the production table's number for the batch's product before the
// batch's own, the batch's when the table names none, nothing for a box without batch.
TEST_F(TransferenciaCaixasTest, TheBoxListShowsTheProductionTablesInspectionNumberFirst)
{
    platform::db::Query q(consultaCaixasPedido());
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(9611);
    q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsInteger(0);
    q.open();
    QStringList sif;
    for (q.first(); !q.eof(); q.next())
        sif << q.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString() + u'=' + q.fieldByName(QStringLiteral("CODIGO_SIF")).asString();
    EXPECT_EQ(sif.join(QStringLiteral(", ")).toStdString(), "000960001=2222, 000960002=, 000960003=1111");
}

TEST_F(TransferenciaCaixasTest, AMoveThereAndBackRemovesTheLogRow)
{
    transferirCaixas(9611, 9612, 0, {96111}, true);
    EXPECT_EQ(logs(), 1);
    transferirCaixas(9612, 9611, 0, {96111}, true);
    EXPECT_EQ(logs(), 0);
    EXPECT_EQ(caixasDoPedido(9611), 3);
}

TEST_F(TransferenciaCaixasTest, ComposedAndSimilarProductsAreFoundInAnyRow)
{
    EXPECT_TRUE(pedidoTemComposto(9613));
    EXPECT_FALSE(pedidoTemComposto(9611));
    // A composed product on the second item still counts.
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido SET sequencial_produto = 9603 WHERE sequencial_item_pedido = 96112"));
    EXPECT_TRUE(pedidoTemComposto(9611));
    EXPECT_FALSE(pedidoTemSimilar(9612));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.grupo_produto (id_grupo_produto, sequencial_produto, produto_substituido) VALUES (1, 9999, 9602)"));
    EXPECT_TRUE(pedidoTemSimilar(9612));
}

TEST_F(TransferenciaCaixasTest, OrdersAreLookedUpLocallyAndBilledOnesRefused)
{
    EXPECT_EQ(clientePedido(9611, false, true), QStringLiteral("MERCADO CENTRAL DE CARNES LTDA"));
    const auto recusa = [](double pedido, bool destino, bool cancelamento, const char* texto) {
        try {
            clientePedido(pedido, destino, cancelamento);
            ADD_FAILURE() << pedido;
        } catch (const platform::db::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(texto));
        }
    };
    recusa(9611, false, false, "Pedido Inexistente ou já Faturado!");
    recusa(9611, true, true, "Pedido Inexistente, Cancelado ou já Faturado!");
    recusa(123456, false, true, "Pedido Inexistente ou já Faturado!");
}

TEST_F(TransferenciaCaixasTest, ACallersOpenTransactionStaysOpen)
{
    conn().startTransaction();
    transferirCaixas(9611, 9612, 0, {96111}, true);
    EXPECT_TRUE(conn().inTransaction());
    conn().rollback();
    EXPECT_EQ(caixasDoPedido(9611), 3);
    EXPECT_EQ(logs(), 0);
}

// The replacement order 9612 is the central database's (tests/edoc/BancoCentralDemo.h).
class TransferenciaCaixasCentralTest : public TransferenciaCaixasTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(central.prepara(conn())); }

    korva::test::BancoCentralDemo central;
};

// Each order is found on its side; an order neither side has keeps the window's message.
TEST_F(TransferenciaCaixasCentralTest, OrdersAreFoundHereOrInTheCentralDatabase)
{
    struct Caso {
        double pedido;
        bool destino;
        const char* lado;   // nullptr: refused
    };
    for (const Caso& k : {Caso{9611, false, "LOCAL"}, Caso{9612, true, "REMOTO"}, Caso{9612, false, "REMOTO"}, Caso{123456, true, nullptr}}) {
        QString lado;
        try {
            EXPECT_EQ(clientePedido(k.pedido, k.destino, true, &lado), QStringLiteral("MERCADO CENTRAL DE CARNES LTDA")) << k.pedido;
            EXPECT_EQ(lado.toStdString(), k.lado ? k.lado : "(refused)") << k.pedido;
        } catch (const platform::db::Error& e) {
            EXPECT_EQ(k.lado, nullptr) << k.pedido << ' ' << e.message().toStdString();
            EXPECT_EQ(e.message(), QStringLiteral("Pedido Inexistente, Cancelado ou já Faturado!"));
        }
    }
    // without the installation's central database the order is not found
    korva::test::Variavel semCentral("KORVA_DBLINK_MASTER", QString());
    EXPECT_THROW(clientePedido(9612, true, true, nullptr), platform::db::Error);
}

TEST_F(TransferenciaCaixasCentralTest, TheCentralOrdersBoxesAndItemsAreReadThroughTheLink)
{
    ASSERT_TRUE(temBancoCentral());
    platform::db::Query caixas(consultaCaixasPedido(true));
    caixas.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(9612);
    caixas.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsInteger(0);
    caixas.open();
    QStringList linhas;
    for (caixas.first(); !caixas.eof(); caixas.next())
        linhas << caixas.fieldByName(QStringLiteral("TIPO")).asString() + u' ' + caixas.fieldByName(QStringLiteral("NUMERO_CAIXA")).asString() + u' '
                + caixas.fieldByName(QStringLiteral("PRODUTO")).asString() + QStringLiteral(" SIF=") + caixas.fieldByName(QStringLiteral("CODIGO_SIF")).asString();
    EXPECT_EQ(linhas.join(u'|').toStdString(), "REMOTO 000960003 00001102 - CONTRAFILÉ BOVINO RESFRIADO SIF=1111");

    platform::db::Query local(consultaCaixasPedido(false));
    local.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(9612);
    local.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsInteger(0);
    local.open();
    EXPECT_TRUE(local.isEmpty());

    // the central items take the boxes of their products
    platform::db::Query alvo(consultaItemPedidoDestino(true));
    struct Caso {
        int produto;
        int item;   // the chosen item, 0 any
        const char* esperado;
    };
    for (const Caso& k : {Caso{9601, 0, "96121"}, Caso{9602, 0, "96122"}, Caso{9602, 96121, ""}}) {
        alvo.close();
        alvo.paramByName(QStringLiteral("SEQUENCIAL_PRODUTO_EXPEDIDO")).setAsInteger(k.produto);
        alvo.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsInteger(9612);
        alvo.paramByName(QStringLiteral("SEQUENCIAL_ITEM_PEDIDO")).setAsInteger(k.item);
        alvo.open();
        QStringList itens;
        for (alvo.first(); !alvo.eof(); alvo.next())
            itens << alvo.field(0).asString();
        EXPECT_EQ(itens.join(u',').toStdString(), k.esperado) << k.produto << '/' << k.item;
    }

    // the product checks of a central order
    EXPECT_FALSE(pedidoTemSimilar(9612, true));
    EXPECT_FALSE(pedidoTemComposto(9612, true));
    EXPECT_TRUE(pedidoTemComposto(9613, true));
}

// The moves with a central order: a box between the databases is copied to the target side
// (a new id from that side's sequence, released, created by the database user, the account
// and receipt columns empty) and deleted on the source side; between two central orders it
// changes item there. The target item is shipped on its side, the move is logged here, and
// replication mode is off on both sides afterwards.
TEST_F(TransferenciaCaixasCentralTest, EachMoveWithACentralOrderPutsTheBoxOnTheTargetSide)
{
    ASSERT_TRUE(temBancoCentral());
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido_lote SET sequencial_conta_corrente = 5, liberado = 0, id_lote = 77"
                                  " WHERE id_item_pedido_lote IN (96111, 96113)"));
    conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido_lote@MASTER SET sequencial_conta_corrente = 5, liberado = 0, id_lote = 77"
                                  " WHERE id_item_pedido_lote IN (96111, 96113)"));
    struct Caso {
        double origem, destino;
        qint64 caixa;
        const char* ladoOrigem;
        const char* ladoDestino;
        qint64 itemAlvo;
        bool novoId;   // a copy with a new id from the target side's sequence
    };
    const Caso casos[] = {
        {9611, 9612, 96111, "LOCAL", "REMOTO", 96121, true},
        {9612, 9611, 96113, "REMOTO", "LOCAL", 96112, true},
        {9611, 9612, 96112, "REMOTO", "REMOTO", 96121, false},
    };
    const auto lado = [](bool remoto) { return remoto ? QStringLiteral("@MASTER") : QString(); };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(k.ladoOrigem) + " -> " + k.ladoDestino);
        const bool fonteRemota = QLatin1String(k.ladoOrigem) == QLatin1String("REMOTO");
        const bool alvoRemoto = QLatin1String(k.ladoDestino) == QLatin1String("REMOTO");
        const QString numero = conn().scalar(QStringLiteral("SELECT numero_caixa FROM korva_ven.item_pedido_lote%1 WHERE id_item_pedido_lote = :1")
                                                 .arg(lado(fonteRemota)), {k.caixa}).toString();
        const qint64 proximo = k.novoId ? conn().nextValues(QStringLiteral("korva_ven.sq_item_pedido_lote") + lado(alvoRemoto), 1).at(0) + 1 : k.caixa;
        conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido%1 SET expedido = 0, quantidade_peso = 0 WHERE sequencial_item_pedido = :1")
                           .arg(lado(alvoRemoto)), {k.itemAlvo});
        const int logsAntes = logs();

        const ResultadoTransferencia r = transferirCaixas(k.origem, k.destino, 0, {k.caixa}, true, QString::fromLatin1(k.ladoOrigem),
                                                          QString::fromLatin1(k.ladoDestino));
        EXPECT_EQ(r.movidas, 1);
        if (k.novoId)
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote%1 WHERE id_item_pedido_lote = :1")
                                        .arg(lado(fonteRemota)), {k.caixa}).toInt(), 0) << "deleted on the source side";
        const QString movida = conn().scalar(QStringLiteral("SELECT numero_caixa || '/' || sequencial_item_pedido || '/' || id_lote || '/'"
                                                            " || liberado || '/' || usuario_criacao || '/' || NVL(sequencial_conta_corrente, 0)"
                                                            " FROM korva_ven.item_pedido_lote%1 WHERE id_item_pedido_lote = :1")
                                                 .arg(lado(alvoRemoto)), {proximo}).toString();
        if (k.novoId)
            EXPECT_EQ(movida, QStringLiteral("%1/%2/77/1/KORVA/0").arg(numero).arg(k.itemAlvo));
        else
            EXPECT_TRUE(movida.startsWith(QStringLiteral("%1/%2/").arg(numero).arg(k.itemAlvo))) << movida.toStdString();
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT expedido || '/' || CASE WHEN quantidade_peso > 0 THEN 'peso' END FROM korva_ven.item_pedido%1"
                                               " WHERE sequencial_item_pedido = :1").arg(lado(alvoRemoto)), {k.itemAlvo}).toString(),
                  QStringLiteral("1/peso"));
        EXPECT_EQ(logs(), logsAntes + 1);
        EXPECT_EQ(conn().session().packageState.value(QStringLiteral("korva.pkg_rpl.replication_mode"), 0).toInt(), 0);
        platform::db::Connection::AtLink central(conn(), QStringLiteral("MASTER"));
        EXPECT_EQ(conn().session().packageState.value(QStringLiteral("korva.pkg_rpl.replication_mode"), 0).toInt(), 0);
    }
}

// While the box is copied into the central table replication mode is on at both sides (read
// by a trigger of this connection on that table: here and at the central side).
TEST_F(TransferenciaCaixasCentralTest, TheCopyRunsWithReplicationModeOnAtBothSides)
{
    KORVA_FILE_ONLY("um gatilho temporário desta conexão sobre a tabela do arquivo central");
    ASSERT_TRUE(temBancoCentral());
    char* erro = nullptr;
    ASSERT_EQ(sqlite3_exec(conn().handle(),
                           "CREATE TEMP TABLE modo_visto (aqui, central);"
                           "CREATE TEMP TRIGGER ve_modo AFTER INSERT ON \"ora$link_master\".\"korva_ven.item_pedido_lote\" BEGIN"
                           " INSERT INTO modo_visto VALUES (KORVA__PKG_RPL__REPLICATION_MODE(), \"KORVA$MASTER__PKG_RPL__REPLICATION_MODE\"()); END;",
                           nullptr, nullptr, &erro),
              SQLITE_OK) << (erro ? erro : "");
    transferirCaixas(9611, 9612, 0, {96111}, true, QStringLiteral("LOCAL"), QStringLiteral("REMOTO"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT GROUP_CONCAT(aqui || '/' || central) FROM temp.modo_visto")).toString(), QStringLiteral("1/1"));
    EXPECT_EQ(conn().session().packageState.value(QStringLiteral("korva.pkg_rpl.replication_mode"), 0).toInt(), 0);
}

// The central insert refused (its id taken there): the error comes back, the box stays here
// and nothing is written on either side; replication mode is off on both sides.
TEST_F(TransferenciaCaixasCentralTest, AMoveRefusedOnTheCentralSideLeavesBothSidesAsTheyWere)
{
    ASSERT_TRUE(temBancoCentral());
    const qint64 proximo = conn().nextValues(QStringLiteral("korva_ven.sq_item_pedido_lote@MASTER"), 1).at(0) + 1;
    conn().execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido, numero_caixa)"
                                  " VALUES (:1, 96122, 'OCUPADA')"), {proximo});
    const auto centrais = [&] {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote@MASTER")).toInt();
    };
    const int antes = centrais();
    try {
        transferirCaixas(9611, 9612, 0, {96111, 96112}, true, QStringLiteral("LOCAL"), QStringLiteral("REMOTO"));
        ADD_FAILURE() << "moved";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-00001"))) << e.message().toStdString();
    }
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(caixasDoPedido(9611), 3);
    EXPECT_EQ(centrais(), antes);
    EXPECT_EQ(logs(), 0);
    EXPECT_EQ(conn().session().packageState.value(QStringLiteral("korva.pkg_rpl.replication_mode"), 0).toInt(), 0);
    platform::db::Connection::AtLink central(conn(), QStringLiteral("MASTER"));
    EXPECT_EQ(conn().session().packageState.value(QStringLiteral("korva.pkg_rpl.replication_mode"), 0).toInt(), 0);
}

// Another program writing the central file while a box is moved there: the move waits for
// it (here a short wait), then refuses with the database's reason and nothing moved.
TEST_F(TransferenciaCaixasCentralTest, AMoveWaitsForAnotherWriterOfTheCentralFile)
{
    KORVA_FILE_ONLY("a trava de escrita do arquivo central");
    ASSERT_TRUE(temBancoCentral());
    auto outra = platform::db::Connection::open(central.pasta.filePath(QStringLiteral("central.db")));
    outra->startTransaction();
    korva::test::BizDb::limitLockWait(conn(), 300);
    QElapsedTimer espera;
    espera.start();
    try {
        transferirCaixas(9611, 9612, 0, {96111}, true, QStringLiteral("LOCAL"), QStringLiteral("REMOTO"));
        ADD_FAILURE() << "moved";
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O banco de dados está em uso por outro programa"))) << e.message().toStdString();
    }
    EXPECT_GE(espera.elapsed(), 250) << "refused at once instead of waiting";
    outra->rollback();
    EXPECT_EQ(caixasDoPedido(9611), 3);
}

// On a server: the connection cut (pg_terminate_backend from another connection) while a
// local box is being copied to the central order, its insert waiting on another
// workstation's row: the box stays here, once, and is not in the central order.
TEST_F(TransferenciaCaixasCentralTest, AConnectionCutInTheMiddleOfAMoveLeavesTheBoxOnOneSide)
{
    if (!korva::test::BizDb::onServer()) GTEST_SKIP() << "o corte da conexão é o do servidor";
    ASSERT_TRUE(temBancoCentral());
    const qint64 pid = conn().scalar(QStringLiteral("SELECT pg_backend_pid() FROM DUAL")).toLongLong();
    auto outra = bizdb.openAnother();
    outra->attachDatabaseLink(QStringLiteral("MASTER"), QStringLiteral("MASTER"));
    const qint64 proximo = outra->nextValues(QStringLiteral("korva_ven.sq_item_pedido_lote@MASTER"), 1).at(0) + 1;
    outra->startTransaction();
    outra->execute(QStringLiteral("INSERT INTO korva_ven.item_pedido_lote@MASTER (id_item_pedido_lote, sequencial_item_pedido, numero_caixa)"
                                  " VALUES (:1, 96122, 'OUTRA')"), {proximo});
    std::thread corte([&] {
        auto admin = bizdb.openAnother();
        for (int i = 0; i < 100; ++i) {
            if (admin->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = :1 AND wait_event_type = 'Lock'"), {pid}).toInt() > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        platform::db::runServerScript(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    });
    EXPECT_THROW(transferirCaixas(9611, 9612, 0, {96111}, true, QStringLiteral("LOCAL"), QStringLiteral("REMOTO")), platform::db::Error);
    corte.join();
    outra->rollback();
    auto depois = bizdb.openAnother();
    depois->attachDatabaseLink(QStringLiteral("MASTER"), QStringLiteral("MASTER"));
    EXPECT_EQ(depois->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote WHERE numero_caixa = '000960001'")).toInt(), 1);
    EXPECT_EQ(depois->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote@MASTER L JOIN korva_ven.item_pedido@MASTER I"
                                            " ON I.sequencial_item_pedido = L.sequencial_item_pedido"
                                            " WHERE I.sequencial_pedido = 9612 AND L.numero_caixa = '000960001'")).toInt(), 0);
    // Replication mode did not outlive the move: off here (as the server reads it once the
    // cut connection is opened again) and at the central side.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT korva.pkg_rpl.replication_mode FROM DUAL")).toInt(), 0);
    platform::db::Connection::AtLink central(conn(), QStringLiteral("MASTER"));
    EXPECT_EQ(conn().session().packageState.value(QStringLiteral("korva.pkg_rpl.replication_mode"), 0).toInt(), 0);
}

} // namespace
