// The shipped-box transfer window on the demo orders: the cancellation entry moves every box
// when it shows, a composed origin moves nothing and refuses "all items", the undo moves
// them back, and the lookups refuse equal or billed orders.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/edoc/BancoCentralDemo.h"

#include "edoc/gerenciador/U_ExportacaoProdutosExpedidos.h"

#include "platform/db/Connection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <functional>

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
    EXPECT_TRUE(F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia());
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
    EXPECT_TRUE(F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia());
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
    EXPECT_FALSE(F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia());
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

// The move buttons refuse, each with its own message, a move that cannot be made, and then
// nothing moves and nothing is logged. Orders 9611 (three boxes) and 9612 (none) are open
// here, so that either can be the source; 9699 is an open order with nothing on it. A button
// is clicked as the user clicks it: the lists were filled by leaving the edits, the boxes
// picked in the source grid, the confirmation answered Yes.
TEST_F(ExportacaoExpedidosTest, TheMoveButtonsRefuseWhatCannotMoveAndNothingMoves)
{
    conn().execute(QStringLiteral("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente, data_emissao, situacao)"
                                  " VALUES (9699, 5099, 2, 9601, DATE '2026-12-07', 'A')"));
    using Janela = TF_ExportacaoProdutosExpedidos;
    const auto edit = [](Janela& f, const char* nome) { return f.component<platform::ui::TNumEdit>(QString::fromLatin1(nome)); };
    // The user types an order and its item on each side and leaves the edits.
    const auto lista = [&](Janela& f, int origem, int itemOrigem, int destino, int itemDestino) {
        edit(f, "nedtPedOrigem")->setValue(origem);
        f.nedtPedOrigemExit();
        edit(f, "Edt_ItemOrigem")->setValue(itemOrigem);
        f.Edt_ItemOrigemExit();
        edit(f, "nedtPedDestino")->setValue(destino);
        f.nedtPedDestinoExit();
        edit(f, "Edt_ItemDestino")->setValue(itemDestino);
        f.Edt_ItemDestinoExit();
    };
    const auto situacao = [&](int pedido, const char* s) {
        conn().execute(QStringLiteral("UPDATE korva_ven.pedido SET situacao = :1 WHERE sequencial_pedido = :2"), {QString::fromLatin1(s), pedido});
    };
    const auto caixas = [&] {
        return conn().scalar(QStringLiteral("SELECT LISTAGG(id_item_pedido_lote || ':' || sequencial_item_pedido, ',')"
                                            " WITHIN GROUP (ORDER BY id_item_pedido_lote) FROM korva_ven.item_pedido_lote")).toString();
    };
    const auto logs = [&] { return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.controle_etiqueta")).toInt(); };

    const char* origemDestino = "9611/0 > 9612/0";
    const char* destinoOrigem = "9612/0 < 9611/0";
    struct Caso {
        const char* nome;
        bool paraDestino;    // ">" (origin to destination) or "<"
        bool cancelamento;   // through the cancellation entry, the origin 9613 of composed products
        std::function<void(Janela&)> prepara;
        int marcadas;        // boxes the user picks in the source grid
        const char* mensagem;   // nullptr: the box moves
    };
    const Caso casos[] = {
        {"an origin item and no destination item", true, false, [&](Janela& f) { lista(f, 9611, 1101, 9612, 0); }, 1, "Selecione o item de destino!"},
        // The two item edits as such, whichever way the boxes go.
        {"the same, moving back", false, false, [&](Janela& f) { lista(f, 9612, 1101, 9611, 0); }, 1, "Selecione o item de destino!"},
        {origemDestino, true, false, [&](Janela& f) { lista(f, 9611, 0, 9612, 0); }, 0,
         "Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"},
        {destinoOrigem, false, false, [&](Janela& f) { lista(f, 9612, 0, 9611, 0); }, 0,
         "Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"},
        // An order edit emptied after its boxes were listed: the list stays on screen.
        {"origin emptied after listing", true, false,
         [&](Janela& f) {
             lista(f, 9611, 0, 9612, 0);
             edit(f, "nedtPedOrigem")->setValue(0);
             f.nedtPedOrigemExit();
         },
         1, "É necessário selecionar o pedido onde se encontram as etiquetas !"},
        {"destination emptied after listing, moving back", false, false,
         [&](Janela& f) {
             lista(f, 9612, 0, 9611, 0);
             edit(f, "nedtPedDestino")->setValue(0);
             f.nedtPedDestinoExit();
         },
         1, "É necessário selecionar o pedido onde se encontram as etiquetas !"},
        {"destination emptied after listing", true, false,
         [&](Janela& f) {
             lista(f, 9611, 0, 9612, 0);
             edit(f, "nedtPedDestino")->setValue(0);
             f.nedtPedDestinoExit();
         },
         1, "É necessário selecionar o pedido para onde serão movidas as etiquetas !"},
        {"origin emptied after listing, moving back", false, false,
         [&](Janela& f) {
             lista(f, 9612, 0, 9611, 0);
             edit(f, "nedtPedOrigem")->setValue(0);
             f.nedtPedOrigemExit();
         },
         1, "É necessário selecionar o pedido para onde serão movidas as etiquetas !"},
        // The order looked up while open and billed (at another workstation) before the move.
        {"origin billed after its lookup", true, false,
         [&](Janela& f) {
             lista(f, 9611, 0, 9612, 0);
             situacao(9611, "F");
         },
         1, "Não é permitido exportar caixas de Pedidos já Faturados!"},
        {"destination billed after its lookup, moving back", false, false,
         [&](Janela& f) {
             lista(f, 9612, 0, 9611, 0);
             situacao(9611, "F");
         },
         1, "Não é permitido exportar caixas de Pedidos já Faturados!"},
        // Another order typed on the source side closes its list; the button is still on.
        {"another origin typed after listing", true, false,
         [&](Janela& f) {
             lista(f, 9611, 0, 9612, 0);
             edit(f, "nedtPedOrigem")->setValue(9699);
             f.nedtPedOrigemExit();
         },
         0, "Nenhum Registro encontrado para transferir !"},
        {"another destination typed after listing, moving back", false, false,
         [&](Janela& f) {
             lista(f, 9612, 0, 9611, 0);
             edit(f, "nedtPedDestino")->setValue(9699);
             f.nedtPedDestinoExit();
         },
         0, "Nenhum Registro encontrado para transferir !"},
        // Cancellation: the billed origin is found and its box moves (the composed product's
        // box into the destination item of the box's own product).
        {"cancellation of a billed origin", true, true,
         [&](Janela& f) {
             edit(f, "Edt_ItemOrigem")->setValue(1103);
             f.Edt_ItemOrigemExit();
             edit(f, "Edt_ItemDestino")->setValue(1101);
             f.Edt_ItemDestinoExit();
             EXPECT_EQ(f.component<platform::ui::Label>(QStringLiteral("lblPedidoOrigem"))->text(), QStringLiteral("MERCADO CENTRAL DE CARNES LTDA"));
         },
         1, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from the demo's boxes, whatever a case before it moved.
        conn().execute(QStringLiteral("UPDATE korva_ven.item_pedido_lote SET sequencial_item_pedido = CASE id_item_pedido_lote"
                                      " WHEN 96113 THEN 96112 WHEN 96131 THEN 96131 ELSE 96111 END"
                                      " WHERE id_item_pedido_lote IN (96111, 96112, 96113, 96131)"));
        conn().execute(QStringLiteral("DELETE FROM korva_ven.controle_etiqueta"));
        situacao(9611, "A");
        const QString antes = caixas();
        const int logsAntes = logs();
        const QString confirmacao =
            QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?");
        auto* f = new Janela(nullptr);
        F_ExportacaoProdutosExpedidos = f;
        const auto clica = [&](platform::ui::Form&) {
            c.prepara(*f);
            auto* fonte = f->component<platform::ui::Grid>(QString::fromLatin1(c.paraDestino ? "cxGridOrigem" : "cxGridDestino"));
            for (int linha = 0; linha < c.marcadas; ++linha)
                fonte->view()->selectionModel()->select(fonte->view()->model()->index(linha, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
            auto* botao = f->component<QPushButton>(QString::fromLatin1(c.paraDestino ? "btnOrigemDestino" : "btnDestinoOrigem"));
            EXPECT_TRUE(botao->isEnabled());
            tui::dialogs().expect(MsgKind::Confirmation, confirmacao).answer(ModalResult::Yes);
            if (c.mensagem)
                tui::dialogs().expect(MsgKind::Error, QString::fromUtf8(c.mensagem));
            botao->click();
            return ModalResult::Ok;
        };
        if (c.cancelamento) {
            tui::modal().when(QStringLiteral("F_ExportacaoProdutosExpedidos"), [&](platform::ui::Form& janela) {
                clica(janela);
                janela.closeForm();
                return ModalResult::Ok;
            });
            f->SetarPedidoOrigemDestino(9613, 9612);
        } else {
            clica(*f);
        }
        QStringList esperadas{confirmacao};
        if (c.mensagem)
            esperadas << QString::fromUtf8(c.mensagem);
        EXPECT_EQ(tui::dialogs().messages(), esperadas);
        EXPECT_TRUE(tui::dialogs().allAnswered());
        tui::dialogs().clear();   // an answer a case left over is not taken by the next one
        EXPECT_TRUE(tui::takeErrors().isEmpty());
        if (c.mensagem) {
            EXPECT_EQ(caixas(), antes) << "no box moved";
            EXPECT_EQ(logs(), logsAntes);
        } else {
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT sequencial_item_pedido FROM korva_ven.item_pedido_lote WHERE id_item_pedido_lote = 96131")).toInt(),
                      96121);
            EXPECT_EQ(logs(), logsAntes + 1);
        }
        delete f;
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
