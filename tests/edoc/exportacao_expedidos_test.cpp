// The shipped-box transfer window on the demo orders: the cancellation entry moves every box
// when it shows, a composed origin moves nothing and refuses "all items", the undo moves
// them back, and the lookups refuse equal or billed orders.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/edoc/BancoCentralDemo.h"

#include "edoc/gerenciador/U_ExportacaoProdutosExpedidos.h"

#include "platform/db/Connection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/NumEdit.h"

#include <QAction>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

class ExportacaoExpedidosTest : public korva::test::BizDbTest {
protected:
    int caixasDoPedido(int pedido)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                            " ON I.sequencial_item_pedido = L.sequencial_item_pedido WHERE I.sequencial_pedido = :1"), {pedido}).toInt();
    }
};

TEST_F(ExportacaoExpedidosTest, CancellationMovesEveryBoxWhenShownAndTheUndoMovesThemBack)
{
    F_ExportacaoProdutosExpedidos = new TF_ExportacaoProdutosExpedidos(nullptr);
    tui::modal().when(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](platform::ui::Form& f) {
        EXPECT_EQ(caixasDoPedido(9611), 0) << "the boxes moved on showing";
        EXPECT_FALSE(f.component<QWidget>(QStringLiteral("btnOrigemDestino"))->isEnabled());
        f.closeForm();
        return ModalResult::Ok;
    });
    F_ExportacaoProdutosExpedidos->SetarPedidoOrigemDestino(9611, 9612);
    EXPECT_TRUE(F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia);
    EXPECT_EQ(caixasDoPedido(9612), 3);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_etiqueta")).toInt(), 3);
    delete F_ExportacaoProdutosExpedidos;

    // The dialog left unconfirmed: every box goes back and the log rows of the move go.
    F_ExportacaoProdutosExpedidos = new TF_ExportacaoProdutosExpedidos(nullptr);
    EXPECT_TRUE(F_ExportacaoProdutosExpedidos->DesfazerTransferenciaPedidoOrigemDestino(9611, 9612));
    delete F_ExportacaoProdutosExpedidos;
    EXPECT_EQ(caixasDoPedido(9611), 3);
    EXPECT_EQ(caixasDoPedido(9612), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_etiqueta")).toInt(), 0);
}

// A replacement order of the central database: found there, and on showing every box of the
// local origin goes into the central order.
TEST_F(ExportacaoExpedidosTest, AReplacementInTheCentralDatabaseTakesEveryBoxWhenShown)
{
    korva::test::BancoCentralDemo central;
    ASSERT_NO_FATAL_FAILURE(central.prepara(conn()));
    F_ExportacaoProdutosExpedidos = new TF_ExportacaoProdutosExpedidos(nullptr);
    tui::modal().when(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](platform::ui::Form& f) {
        EXPECT_EQ(f.component<platform::ui::Label>(QStringLiteral("lblPedidoDestino"))->text(), QStringLiteral("MERCADO CENTRAL DE CARNES LTDA"));
        EXPECT_EQ(caixasDoPedido(9611), 0);
        f.closeForm();
        return ModalResult::Ok;
    });
    F_ExportacaoProdutosExpedidos->SetarPedidoOrigemDestino(9611, 9612);
    EXPECT_TRUE(F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia);
    delete F_ExportacaoProdutosExpedidos;
    EXPECT_EQ(caixasDoPedido(9611), 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote@MASTER L JOIN korva_ven.item_pedido@MASTER I"
                                           " ON I.sequencial_item_pedido = L.sequencial_item_pedido WHERE I.sequencial_pedido = 9612")).toInt(), 4);
}

TEST_F(ExportacaoExpedidosTest, AComposedOriginMovesNothingAndRefusesAllItems)
{
    F_ExportacaoProdutosExpedidos = new TF_ExportacaoProdutosExpedidos(nullptr);
    tui::modal().when(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](platform::ui::Form& f) {
        EXPECT_EQ(caixasDoPedido(9613), 1);
        EXPECT_TRUE(f.component<QWidget>(QStringLiteral("Edt_ItemOrigem"))->isEnabled()) << "the user moves the boxes by hand";
        tui::dialogs().expect(MsgKind::Error, "O Pedido Origem possui itens com produto composto! É necessário transferir item a item!");
        EXPECT_THROW(F_ExportacaoProdutosExpedidos->Edt_ItemOrigemExit(), platform::db::Abort);
        f.closeForm();
        return ModalResult::Ok;
    });
    F_ExportacaoProdutosExpedidos->SetarPedidoOrigemDestino(9613, 9612);
    EXPECT_FALSE(F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia);
    delete F_ExportacaoProdutosExpedidos;
    EXPECT_EQ(caixasDoPedido(9613), 1);
}

TEST_F(ExportacaoExpedidosTest, EqualOrdersAndABilledDestinationAreRefused)
{
    TF_ExportacaoProdutosExpedidos f;
    auto* origem = f.component<platform::ui::TNumEdit>(QStringLiteral("nedtPedOrigem"));
    auto* destino = f.component<platform::ui::TNumEdit>(QStringLiteral("nedtPedDestino"));
    origem->setValue(9612);
    f.nedtPedOrigemExit();
    EXPECT_EQ(f.component<platform::ui::Label>(QStringLiteral("lblPedidoOrigem"))->text(), QStringLiteral("MERCADO CENTRAL DE CARNES LTDA"));
    destino->setValue(9612);
    tui::dialogs().expect(MsgKind::Error, "Pedido de Origem e Destino iguais, verifique!");
    EXPECT_THROW(f.nedtPedDestinoExit(), platform::db::Abort);
    destino->setValue(9611);
    tui::dialogs().expect(MsgKind::Error, "Pedido Inexistente, Cancelado ou já Faturado!");
    EXPECT_THROW(f.nedtPedDestinoExit(), platform::db::Abort);
    origem->setValue(9613);
    tui::dialogs().expect(MsgKind::Error, "Pedido Inexistente ou já Faturado!");
    EXPECT_THROW(f.nedtPedOrigemExit(), platform::db::Abort);
}

TEST_F(ExportacaoExpedidosTest, TheDestinationItemIsAnItemOfTheOrderUnlessTheOrderHasNone)
{
    // An order still without items (its items come with the replacement's billing).
    conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao)"
                                  " VALUES (9699, 5099, 2, 9601, DATE '2026-12-07', 'A')"));
    struct Caso {
        int pedido;
        int codigo;
        const char* rotulo;   // nullptr: refused with "Item Pedido inexistente!"
    };
    const Caso casos[] = {
        {9612, 1101, "PICANHA BOVINA RESFRIADA"},
        {9612, 0, "<Todos>"},
        {9612, 1103, nullptr},   // a product the order does not hold: no item to take the boxes
        {9699, 1103, "KIT CHURRASCO PICANHA"},
        {9699, 4242, nullptr},   // no such product
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.pedido << " / " << c.codigo);
        TF_ExportacaoProdutosExpedidos f;
        f.component<platform::ui::TNumEdit>(QStringLiteral("nedtPedDestino"))->setValue(c.pedido);
        f.component<platform::ui::TNumEdit>(QStringLiteral("Edt_ItemDestino"))->setValue(c.codigo);
        if (c.rotulo) {
            f.Edt_ItemDestinoExit();
            EXPECT_EQ(f.component<platform::ui::Label>(QStringLiteral("Lb_ItemDestino"))->text(), QString::fromUtf8(c.rotulo));
        } else {
            tui::dialogs().expect(MsgKind::Error, "Item Pedido inexistente!");
            EXPECT_THROW(f.Edt_ItemDestinoExit(), platform::db::Abort);
            EXPECT_TRUE(f.component<platform::ui::Label>(QStringLiteral("Lb_ItemDestino"))->text().isEmpty());
        }
    }
}

TEST_F(ExportacaoExpedidosTest, TheWindowShowsMaximizedAndEscClosesIt)
{
    TF_ExportacaoProdutosExpedidos f;
    EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(f.component<QWidget>(QStringLiteral("B_Sair"))->toolTip(), QStringLiteral("Fechar a tela"));
    auto* sair = f.component<QAction>(QStringLiteral("Sair1"));
    ASSERT_NE(sair, nullptr);
    EXPECT_EQ(sair->shortcut(), QKeySequence(Qt::Key_Escape));
}

} // namespace
