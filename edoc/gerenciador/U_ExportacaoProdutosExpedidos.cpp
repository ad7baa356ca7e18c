/*
 * Moves boxes already dispatched from one sales order to another, either picked by hand in two
 * side-by-side lists or in bulk on behalf of an NF-e cancellation. Control runs from the order
 * number to the item code to the box list: leaving an order edit checks the order and remembers
 * which database it lives in, and leaving an item edit opens the list of boxes. The transfer
 * buttons then pass the ids of the chosen rows to edoc::transferirCaixas and reopen the lists. The
 * cancellation entry points fill in the orders from code and let FormShow or the undo call the
 * same handlers a user would trigger. Both ways share the mode flags in Private, which must be set
 * before those handlers run.
 */
#include "edoc/gerenciador/U_ExportacaoProdutosExpedidos.h"

#include "edoc/TransferenciaCaixas.h"

#include "shell/C_PesquisaGlobal2.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace db = platform::db;
namespace ui = platform::ui;

// The window that foca and SetarPedidoOrigemDestino test for. The destructor resets it, so a null
// value has to be expected wherever it is read.
TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos = nullptr;

namespace {

// Being noreturn lets erro be noreturn as well, so code after a failed check may count on the
// check having passed.
[[noreturn]] void aborta() { throw db::Abort(); }

} // namespace

// State behind the window. The controls are made under Qt parents, which delete them, so the raw
// pointers here own nothing; the queries and data sources are held by value and end with this
// struct.
struct TF_ExportacaoProdutosExpedidos::Private {
    TF_ExportacaoProdutosExpedidos* self = nullptr;
    ui::TNumEdit* nedtPedOrigem = nullptr;
    ui::TNumEdit* nedtPedDestino = nullptr;
    ui::TNumEdit* Edt_ItemOrigem = nullptr;
    ui::TNumEdit* Edt_ItemDestino = nullptr;
    ui::Label* lblPedidoOrigem = nullptr;
    ui::Label* lblPedidoDestino = nullptr;
    ui::Label* lb_ItemOrigem = nullptr;
    ui::Label* Lb_ItemDestino = nullptr;
    ui::Button* btnPsqPedOrigem = nullptr;
    ui::Button* btnPsqPedDestino = nullptr;
    ui::Button* b_item_origem = nullptr;
    ui::Button* b_item_destino = nullptr;
    ui::Button* btnOrigemDestino = nullptr;
    ui::Button* btnOrigemDestinoTodos = nullptr;
    ui::Button* btnDestinoOrigem = nullptr;
    ui::Button* btnDestinoOrigemTodos = nullptr;
    ui::Panel* Panel3 = nullptr;
    ui::Panel* Panel4 = nullptr;
    ui::Panel* Panel5 = nullptr;
    ui::Grid* cxGridOrigem = nullptr;
    ui::Grid* cxGridDestino = nullptr;
    db::Query Q_Origem{edoc::consultaCaixasPedido()};
    db::Query Q_Destino{edoc::consultaCaixasPedido()};
    // Declared after the queries it points at: members are destroyed in reverse order, so each
    // data source goes before its query.
    db::DataSource DS_Origem{&Q_Origem};
    db::DataSource DS_Destino{&Q_Destino};

    // Last order number accepted on each side. The exit handlers compare against it, so leaving an
    // edit whose number has not changed does not look the order up again; 0 forces a new lookup.
    double pedidoOrigemAntigo = 0, pedidoDestinoAntigo = 0;
    // Order item that receives the boxes when its side is the target. 0 means no particular item:
    // the whole order was chosen, or the destination product has no item in the order yet.
    double nSeqItemPedidoDestino = 0, nSeqItemPedidoOrigem = 0;
    int nTodos = 0;
    // Side of the database reported by edoc::clientePedido for each order, and handed to
    // transferirCaixas as source and target. FormClose compares the origin's with "REMOTO" to
    // choose the query to reopen.
    QString link_PedidoOrigem, link_PedidoDestino;
    // True when the origin order has composite or similar products. A cancellation then leaves the
    // boxes to be moved item by item instead of moving them all by itself.
    bool vSimilarComposicao = true;
    // Set for an undo. It keeps the window from being shown, stops FormShow before its automatic
    // transfer, and makes an empty source list acceptable to transferir.
    bool vDesfazerTransferenciaPedido = false;
    bool executandoDevolucao = false;
    // Cancellation mode. It skips the confirmation of the "all" buttons and the invoiced-order
    // check, and also changes how clientePedido is asked and which orders the origin search
    // offers.
    bool executandoCancelamentoNFe = false;
    // Outcome of a cancellation transfer, worked out in FormClose, so it has a meaning only after
    // the window has closed.
    bool vFinalizadaTransferencia = false;

    bool naTela() const { return F_ExportacaoProdutosExpedidos && F_ExportacaoProdutosExpedidos->isVisible(); }
    // Does nothing while the global window is hidden or null, because the exit handlers also run
    // from code during an undo that never shows the window.
    void foca(QWidget* w) { if (naTela()) w->setFocus(); }
    // Shows the message, moves the focus back to the offending control if one is given, then
    // throws db::Abort. The throw unwinds the whole handler, so the callers need no return after
    // it and a bulk transfer stops at the first refusal.
    [[noreturn]] void erro(const QString& texto, QWidget* foco)
    {
        ui::dialogs().error(texto);
        if (foco)
            foca(foco);
        aborta();
    }

    // Builds either box list. Rows are read-only and multi-selectable because the selection is the
    // input of the transfer; the grid shows the box id, but selecionadas reads it from the query.
    ui::Grid* grade(QWidget* pai, const QString& nome, db::DataSource* ds)
    {
        auto* g = new ui::Grid(pai, nome);
        g->setDataSource(ds);
        g->setMultiSelect(true);
        g->setReadOnly(true);
        g->addColumn(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número Caixa"));
        g->addColumn(QStringLiteral("PRODUTO"), QStringLiteral("Produto"));
        g->addColumn(QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"));
        g->addColumn(QStringLiteral("PESO"), QStringLiteral("Peso"))->displayFormat = QStringLiteral("##,###,##0.0");
        g->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Qtde"));
        g->addColumn(QStringLiteral("CODIGO_SIF"), QStringLiteral("SIF"));
        g->addColumn(QStringLiteral("ID_ITEM_PEDIDO_LOTE"), QStringLiteral("Seq Item Lote"));
        return g;
    }

    // Opens one side's boxes for an order and product code, where the callers pass 0 for the whole
    // order. The SQL is set anew each time, since the local and the central database need
    // different statements and the same query object serves both.
    void abre(db::Query& q, double pedido, double codigo, bool remoto)
    {
        q.close();
        q.setSql(edoc::consultaCaixasPedido(remoto));
        q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setAsFloat(pedido);
        q.paramByName(QStringLiteral("CODIGO_PRODUTO")).setAsFloat(codigo);
        q.open();
        atualizaBotoes();
    }

    // A move needs a source with rows and a target list that is open, though the target may be
    // empty. With 5 boxes in the origin and an open, empty destination, ">" and ">>" are enabled
    // while "<" and "<<" are not.
    void atualizaBotoes()
    {
        btnOrigemDestino->setEnabled(Q_Origem.active() && !Q_Origem.isEmpty() && Q_Destino.active());
        btnOrigemDestinoTodos->setEnabled(btnOrigemDestino->isEnabled());
        btnDestinoOrigem->setEnabled(Q_Destino.active() && !Q_Destino.isEmpty() && Q_Origem.active());
        btnDestinoOrigemTodos->setEnabled(btnDestinoOrigem->isEnabled());
    }

    // The items of an order for a product code (0: all): description and item.
    // The item of the order with the product's code (0 = the first); `remoto`: the order's
    // items in the central database (which answers only for an order with items).
    bool itemDoPedido(double pedido, double codigo, QString& descricao, double& item, bool semItens, bool remoto = false)
    {
        const QString sufixo = remoto ? QStringLiteral("@MASTER") : QString();
        // The ORDER BY decides which item is returned when several match. With code 0 and items
        // 501 and 502, the result is 501. The suffix on both tables keeps the join within one
        // database.
        db::Query q(QStringLiteral("SELECT P.DESCRICAO, I.SEQUENCIAL_ITEM_PEDIDO FROM korva_ven.item_pedido%1 I"
                                   " JOIN korva_ven.produto%1 P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"
                                   " WHERE I.SEQUENCIAL_PEDIDO = :pedido AND (:codigo = 0 OR P.CODIGO_PRODUTO = :codigo)"
                                   " ORDER BY I.SEQUENCIAL_ITEM_PEDIDO").arg(sufixo));
        q.paramByName(QStringLiteral("pedido")).setAsFloat(pedido);
        q.paramByName(QStringLiteral("codigo")).setAsFloat(codigo);
        q.open();
        if (!q.isEmpty()) {
            descricao = q.field(0).asString();
            item = q.field(1).asFloat();
            return true;
        }
        // The product-only fallback is local. A central lookup ends here, so a true result from it
        // means the item really was found in that order.
        if (!semItens || remoto)
            return false;
        // A destination without items: the product by its code alone. An order with items
        // but none of that product has no such item.
        db::Query itens(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido WHERE SEQUENCIAL_PEDIDO = :pedido"));
        itens.paramByName(QStringLiteral("pedido")).setAsFloat(pedido);
        itens.open();
        // COUNT gives one row even for an order with no items, so the field can be read without
        // testing for an empty result.
        if (itens.field(0).asInteger() > 0)
            return false;
        db::Query p(QStringLiteral("SELECT DESCRICAO FROM korva_ven.produto WHERE :codigo = 0 OR CODIGO_PRODUTO = :codigo"));
        p.paramByName(QStringLiteral("codigo")).setAsFloat(codigo);
        p.open();
        if (p.isEmpty())
            return false;
        descricao = p.field(0).asString();
        item = 0;
        return true;
    }

    // A search of the global search window into the edit, then the edit's exit handler.
    void pesquisa(ui::TNumEdit* edit, const QString& sql, const std::function<void()>& saida)
    {
        foca(edit);
        if (!F_PesquisaGlobal2)
            return;
        const QVariant v = F_PesquisaGlobal2->Open(sql, 1, 1, 4, pgStyle::pgWordSearch);
        if (!v.isValid() || db::isBlank(v))
            return;
        edit->setValue(v.toDouble());
        saida();
    }

    // Turns grid rows into ID_ITEM_PEDIDO_LOTE values in the order they were selected. With
    // `todas`, the user's selection is replaced by all rows first. The query must be open, as both
    // the column index and the values come from it.
    std::vector<qint64> selecionadas(ui::Grid* g, db::Query& q, bool todas)
    {
        if (todas)
            g->selectAll();
        std::vector<qint64> ids;
        const int coluna = q.fieldByName(QStringLiteral("ID_ITEM_PEDIDO_LOTE")).index();
        for (int linha : g->selectedRowsInSelectionOrder())
            ids.push_back(q.valueAt(linha, coluna).toLongLong());
        return ids;
    }

    // Single road for the four buttons. `paraDestino` picks source list, grid, orders, item and
    // database sides together, so the two directions differ only in these choices. From order 100
    // to order 200, true takes boxes from 100, and false takes them from 200 back to 100.
    void transferir(bool paraDestino, bool todas)
    {
        db::Query& fonte = paraDestino ? Q_Origem : Q_Destino;
        ui::Grid* grade = paraDestino ? cxGridOrigem : cxGridDestino;
        const double pedidoFonte = paraDestino ? nedtPedOrigem->Value() : nedtPedDestino->Value();
        const double pedidoAlvo = paraDestino ? nedtPedDestino->Value() : nedtPedOrigem->Value();
        const double itemAlvo = paraDestino ? nSeqItemPedidoDestino : nSeqItemPedidoOrigem;
        if (!fonte.active() || fonte.isEmpty()) {
            // An undo with no boxes left to take back has nothing to do, so it ends quietly;
            // elsewhere an empty source is an error.
            if (vDesfazerTransferenciaPedido)
                return;
            erro(QStringLiteral("Nenhum Registro encontrado para transferir !"), nullptr);
        }
        if (Edt_ItemOrigem->Value() != 0 && Edt_ItemDestino->Value() == 0)
            erro(QStringLiteral("Selecione o item de destino!"), nullptr);
        const std::vector<qint64> ids = selecionadas(grade, fonte, todas);
        if (ids.empty())
            erro(QStringLiteral("Selecione a(s) etiqueta(s) mantendo a tecla CTRL pressionada e clicando na linha desejada !"), nullptr);
        if (pedidoFonte == 0)
            erro(QStringLiteral("É necessário selecionar o pedido onde se encontram as etiquetas !"), nullptr);
        if (pedidoAlvo == 0)
            erro(QStringLiteral("É necessário selecionar o pedido para onde serão movidas as etiquetas !"), nullptr);
        // A source order with SITUACAO 'F' may not give up boxes in normal use. Cancellations and
        // returns must be able to take boxes from such an order, so they skip the query, and the
        // same condition is passed on to transferirCaixas.
        if (!executandoCancelamentoNFe && !executandoDevolucao) {
            db::Query f(QStringLiteral("SELECT COUNT(*) FROM korva_ven.pedido WHERE SEQUENCIAL_PEDIDO = :p AND SITUACAO = 'F'"));
            f.paramByName(QStringLiteral("p")).setAsFloat(pedidoFonte);
            f.open();
            if (f.field(0).asInteger() > 0)
                erro(QStringLiteral("Não é permitido exportar caixas de Pedidos já Faturados!"), nullptr);
        }
        edoc::ResultadoTransferencia r;
        try {
            r = edoc::transferirCaixas(pedidoFonte, pedidoAlvo, itemAlvo, ids, executandoCancelamentoNFe || executandoDevolucao,
                                       paraDestino ? link_PedidoOrigem : link_PedidoDestino,
                                       paraDestino ? link_PedidoDestino : link_PedidoOrigem);
        } catch (...) {
            // The lists are read again on failure too, so the screen shows what the database holds
            // rather than the rows as they stood before the attempt. The exception then continues
            // to the caller.
            reabreListas();
            throw;
        }
        reabreListas();
        // A transfer can succeed in part: boxes that stayed behind are reported as information,
        // not as an error, and after the lists have been refreshed.
        if (!r.naoMovidos.isEmpty())
            ui::dialogs().information(r.naoMovidos);
    }

    // Closes and opens again with the SQL and parameters left by abre, so the order, product and
    // database side stay the same. A list that was not open stays closed, since it may have no
    // order set yet.
    void reabreListas()
    {
        for (db::Query* q : {&Q_Origem, &Q_Destino})
            if (q->active()) {
                q->close();
                q->open();
            }
        atualizaBotoes();
    }
};

TF_ExportacaoProdutosExpedidos::TF_ExportacaoProdutosExpedidos(QWidget* owner)
    : TF_Single_Form(owner, QStringLiteral("F_ExportacaoProdutosExpedidos")), d(std::make_unique<Private>())
{
    d->self = this;
    setCaption(QStringLiteral("Exportação de Produtos Expedidos"));
    setWindowState(windowState() | Qt::WindowMaximized);
    B_Sair()->setToolTip(QStringLiteral("Fechar a tela"));
    auto* corpo = new QHBoxLayout;
    // The cast is unchecked: the base form's client area must already have a QVBoxLayout at this
    // point.
    static_cast<QVBoxLayout*>(Cliente()->layout())->addLayout(corpo, 1);

    // Builds one side of the window. The control pointers are taken by reference, so the call
    // fills the fields of Private directly and both sides keep the same layout.
    auto grupo = [&](const QString& titulo, const char* painel, ui::TNumEdit*& pedido, const char* nPedido, ui::Button*& psq, const char* nPsq,
                     ui::Label*& cliente, const char* nCliente, ui::TNumEdit*& item, const char* nItem, ui::Button*& psqItem, const char* nPsqItem,
                     ui::Label*& descricao, const char* nDescricao, ui::Grid*& grade, const char* nGrade, db::DataSource* ds) {
        auto* g = new ui::GroupBox(Cliente(), QString(), titulo);
        auto* gl = new QVBoxLayout(g);
        auto* p = new ui::Panel(g, QString::fromLatin1(painel));
        auto* pl = new QGridLayout(p);
        pedido = new ui::TNumEdit(p, QString::fromLatin1(nPedido));
        psq = new ui::Button(p, QString::fromLatin1(nPsq), QStringLiteral("..."));
        cliente = new ui::Label(p, QString::fromLatin1(nCliente), QStringLiteral("-"));
        item = new ui::TNumEdit(p, QString::fromLatin1(nItem));
        psqItem = new ui::Button(p, QString::fromLatin1(nPsqItem), QStringLiteral("..."));
        descricao = new ui::Label(p, QString::fromLatin1(nDescricao));
        pl->addWidget(new ui::Label(p, QString(), QStringLiteral("Pedido")), 0, 0);
        pl->addWidget(pedido, 0, 1);
        pl->addWidget(psq, 0, 2);
        pl->addWidget(cliente, 0, 3);
        pl->addWidget(new ui::Label(p, QString(), QStringLiteral("Item")), 1, 0);
        pl->addWidget(item, 1, 1);
        pl->addWidget(psqItem, 1, 2);
        pl->addWidget(descricao, 1, 3);
        gl->addWidget(p);
        grade = d->grade(g, QString::fromLatin1(nGrade), ds);
        gl->addWidget(grade, 1);
        return g;
    };
    corpo->addWidget(grupo(QStringLiteral(" Origem "), "Panel3", d->nedtPedOrigem, "nedtPedOrigem", d->btnPsqPedOrigem, "btnPsqPedOrigem",
                           d->lblPedidoOrigem, "lblPedidoOrigem", d->Edt_ItemOrigem, "Edt_ItemOrigem", d->b_item_origem, "b_item_origem",
                           d->lb_ItemOrigem, "lb_ItemOrigem", d->cxGridOrigem, "cxGridOrigem", &d->DS_Origem), 1);
    // The panel is created inside `grupo` and not returned, so it is found again by the name given
    // there. The two names must match.
    d->Panel3 = component<ui::Panel>(QStringLiteral("Panel3"));
    d->Panel5 = new ui::Panel(Cliente(), QStringLiteral("Panel5"));
    auto* botoes = new QVBoxLayout(d->Panel5);
    d->btnOrigemDestino = new ui::Button(d->Panel5, QStringLiteral("btnOrigemDestino"), QStringLiteral(">"));
    d->btnOrigemDestinoTodos = new ui::Button(d->Panel5, QStringLiteral("btnOrigemDestinoTodos"), QStringLiteral(">>"));
    d->btnDestinoOrigem = new ui::Button(d->Panel5, QStringLiteral("btnDestinoOrigem"), QStringLiteral("<"));
    d->btnDestinoOrigemTodos = new ui::Button(d->Panel5, QStringLiteral("btnDestinoOrigemTodos"), QStringLiteral("<<"));
    for (QWidget* b : {static_cast<QWidget*>(d->btnOrigemDestino), static_cast<QWidget*>(d->btnOrigemDestinoTodos),
                       static_cast<QWidget*>(d->btnDestinoOrigem), static_cast<QWidget*>(d->btnDestinoOrigemTodos)})
        botoes->addWidget(b);
    corpo->addWidget(d->Panel5);
    corpo->addWidget(grupo(QStringLiteral(" Destino "), "Panel4", d->nedtPedDestino, "nedtPedDestino", d->btnPsqPedDestino, "btnPsqPedDestino",
                           d->lblPedidoDestino, "lblPedidoDestino", d->Edt_ItemDestino, "Edt_ItemDestino", d->b_item_destino, "b_item_destino",
                           d->Lb_ItemDestino, "Lb_ItemDestino", d->cxGridDestino, "cxGridDestino", &d->DS_Destino), 1);
    d->Panel4 = component<ui::Panel>(QStringLiteral("Panel4"));
    // The handlers read 0 as "no order" or "all items", so the edits start from it.
    for (ui::TNumEdit* e : {d->nedtPedOrigem, d->nedtPedDestino, d->Edt_ItemOrigem, d->Edt_ItemDestino})
        e->setValue(0);

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    d->nedtPedOrigem->OnExit = [this] { nedtPedOrigemExit(); };
    d->nedtPedDestino->OnExit = [this] { nedtPedDestinoExit(); };
    d->Edt_ItemOrigem->OnExit = [this] { Edt_ItemOrigemExit(); };
    d->Edt_ItemDestino->OnExit = [this] { Edt_ItemDestinoExit(); };
    connect(d->btnOrigemDestino, &QPushButton::clicked, this, [this] { ui::firewall([&] { btnOrigemDestinoClick(); }); });
    connect(d->btnOrigemDestinoTodos, &QPushButton::clicked, this, [this] { ui::firewall([&] { btnOrigemDestinoTodosClick(); }); });
    connect(d->btnDestinoOrigem, &QPushButton::clicked, this, [this] { ui::firewall([&] { btnDestinoOrigemClick(); }); });
    connect(d->btnDestinoOrigemTodos, &QPushButton::clicked, this, [this] { ui::firewall([&] { btnDestinoOrigemTodosClick(); }); });
    // %1 takes optional extra columns and %2 the filter. The order's sequential number stays the
    // first column in both uses.
    const QString pedidos = QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", %1P.DATA_EMISSAO \"Data Emissão\", C.RAZAO_SOCIAL \"Cliente\""
        " FROM korva_ven.pedido P LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE%2");
    // The order number is converted to an integer before it enters the text: QString::arg would
    // write the double 1234567 as 1.23457e+06.
    const auto itens = [](double pedido) {
        return QStringLiteral("SELECT P.CODIGO_PRODUTO \"Produto\", P.DESCRICAO \"Descrição\" FROM korva_ven.item_pedido I"
                              " JOIN korva_ven.produto P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO WHERE I.SEQUENCIAL_PEDIDO = %1")
            .arg(qint64(pedido));
    };
    // The filter is chosen when the button is clicked, not when the window is built, so a
    // cancellation set up later also lists invoiced orders. NVL is needed because comparing a null
    // SITUACAO with 'F' is never true and would hide those orders.
    const auto psqOrigem = [this, pedidos] {
        d->pesquisa(d->nedtPedOrigem,
                    pedidos.arg(QStringLiteral("P.NUMERO_PEDIDO \"Nr. Pedido\", "),
                                d->executandoCancelamentoNFe ? QString() : QStringLiteral(" WHERE NVL(P.SITUACAO, ' ') <> 'F'")),
                    [this] { nedtPedOrigemExit(); });
    };
    const auto psqDestino = [this, pedidos] {
        d->pesquisa(d->nedtPedDestino, pedidos.arg(QString(), QStringLiteral(" WHERE NVL(P.SITUACAO, ' ') <> 'F'")), [this] { nedtPedDestinoExit(); });
    };
    const auto psqItemOrigem = [this, itens] { d->pesquisa(d->Edt_ItemOrigem, itens(d->nedtPedOrigem->Value()), [this] { Edt_ItemOrigemExit(); }); };
    const auto psqItemDestino = [this, itens] { d->pesquisa(d->Edt_ItemDestino, itens(d->nedtPedDestino->Value()), [this] { Edt_ItemDestinoExit(); }); };
    connect(d->btnPsqPedOrigem, &QPushButton::clicked, this, [psqOrigem] { ui::firewall(psqOrigem); });
    connect(d->btnPsqPedDestino, &QPushButton::clicked, this, [psqDestino] { ui::firewall(psqDestino); });
    connect(d->b_item_origem, &QPushButton::clicked, this, [psqItemOrigem] { ui::firewall(psqItemOrigem); });
    connect(d->b_item_destino, &QPushButton::clicked, this, [psqItemDestino] { ui::firewall(psqItemDestino); });
    // F3 in an edit clicks the search beside it.
    setKeyPreview(true);
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key != Qt::Key_F3)
            return;
        QWidget* w = activeControl();
        const std::pair<QWidget*, ui::Button*> pares[] = {{d->nedtPedOrigem, d->btnPsqPedOrigem}, {d->nedtPedDestino, d->btnPsqPedDestino},
                                                          {d->Edt_ItemOrigem, d->b_item_origem}, {d->Edt_ItemDestino, d->b_item_destino}};
        for (const auto& [edit, botao] : pares)
            if (w == edit && botao->isEnabled()) {
                // Cleared before the click, so the key already counts as handled while the search
                // runs. When the search button is disabled, F3 is left untouched.
                key = 0;
                botao->click();
            }
    };
    // Keeps the transfer buttons in step when the current row changes outside abre and
    // reabreListas.
    d->Q_Origem.afterScroll = [this](db::Dataset&) { d->atualizaBotoes(); };
    d->Q_Destino.afterScroll = [this](db::Dataset&) { d->atualizaBotoes(); };
    finishCreate();
}

TF_ExportacaoProdutosExpedidos::~TF_ExportacaoProdutosExpedidos()
{
    // Another instance may be the global one, so the pointer is cleared only by the window it
    // refers to.
    if (F_ExportacaoProdutosExpedidos == this)
        F_ExportacaoProdutosExpedidos = nullptr;
}

// Entry point of a cancellation. It only prepares the flags and edits; the transfer itself runs in
// FormShow when the window is shown. If either order is 0 nothing changes, not even the mode.
void TF_ExportacaoProdutosExpedidos::SetarPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return;
    d->executandoCancelamentoNFe = true;
    d->vSimilarComposicao = false;
    d->nedtPedOrigem->setValue(AOrigem);
    d->Edt_ItemOrigem->setValue(0);
    d->nedtPedDestino->setValue(ADestino);
    d->Edt_ItemDestino->setValue(0);
    // Decides between the two courses in FormShow: false moves all boxes at once, true hands the
    // controls to the user. It has to be known before the window is shown.
    d->vSimilarComposicao = edoc::pedidoTemComposto(AOrigem) || edoc::pedidoTemSimilar(AOrigem);
    // An undo calls this method for its preparation alone and continues by itself.
    if (!d->vDesfazerTransferenciaPedido)
        F_ExportacaoProdutosExpedidos ? F_ExportacaoProdutosExpedidos->showModal() : showModal();
}

bool TF_ExportacaoProdutosExpedidos::vFinalizadaTransferencia() const
{
    return d->vFinalizadaTransferencia;
}

// Takes the boxes of the destination back to the origin without showing the window. False is
// returned when the origin has composite or similar products and the destination still holds
// boxes; other refusals leave as exceptions. Missing orders count as nothing to undo.
bool TF_ExportacaoProdutosExpedidos::DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino)
{
    if (AOrigem == 0 || ADestino == 0)
        return true;
    // Must be set before SetarPedidoOrigemDestino, which reads it to decide whether to show the
    // window.
    d->vDesfazerTransferenciaPedido = true;
    d->executandoCancelamentoNFe = true;
    d->vSimilarComposicao = false;
    SetarPedidoOrigemDestino(AOrigem, ADestino);
    for (ui::TNumEdit* e : {d->nedtPedOrigem, d->Edt_ItemOrigem, d->nedtPedDestino, d->Edt_ItemDestino})
        e->setEnabled(true);
    d->nedtPedOrigem->setValue(AOrigem);
    d->Edt_ItemOrigem->setValue(0);
    d->nedtPedDestino->setValue(ADestino);
    d->Edt_ItemDestino->setValue(0);
    // Makes FormShow look up both orders again even if this window handled the same numbers
    // before, so their database sides are filled in afresh.
    d->pedidoOrigemAntigo = d->pedidoDestinoAntigo = 0;
    FormShow();
    // Such orders cannot be moved back in bulk, so the boxes are only counted. If the destination
    // order still has 3 box rows, the cancellation is refused; with 0 it may go on.
    if (d->vSimilarComposicao) {
        db::Query q(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                   " ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = :p"));
        q.paramByName(QStringLiteral("p")).setAsFloat(ADestino);
        q.open();
        if (q.field(0).asInteger() > 0) {
            ui::dialogs().error(QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos "
                                               "para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\" de todos os "
                                               "Pedidos de Destino"));
            return false;
        }
        return true;
    }
    d->Edt_ItemOrigem->setEnabled(true);
    // Both lists must be open before the move back. The destination supplies the boxes, and the
    // origin's exit sets its item to 0, which is the target of the transfer.
    Edt_ItemOrigemExit();
    d->Edt_ItemDestino->setEnabled(true);
    Edt_ItemDestinoExit();
    d->btnDestinoOrigemTodos->setEnabled(true);
    btnDestinoOrigemTodosClick();
    return true;
}

// Validates orders that were filled in beforehand and locks their edits. In a cancellation it also
// performs the transfer. An undo calls it directly for the first part only.
void TF_ExportacaoProdutosExpedidos::FormShow()
{
    TF_Single_Form::FormShow();
    for (ui::Button* b : {d->btnOrigemDestino, d->btnOrigemDestinoTodos, d->btnDestinoOrigem, d->btnDestinoOrigemTodos})
        b->setEnabled(false);
    if (d->nedtPedOrigem->Value() != 0) {
        nedtPedOrigemExit();
        d->nedtPedOrigem->setEnabled(false);
    }
    if (d->nedtPedDestino->Value() != 0) {
        nedtPedDestinoExit();
        d->nedtPedDestino->setEnabled(false);
    }
    // Manual use ends here, with the user in control, and so does an undo, which moves boxes the
    // other way.
    if (!d->executandoCancelamentoNFe || d->vDesfazerTransferenciaPedido)
        return;
    // Only for plain orders: with code 0, Edt_ItemOrigemExit refuses an order that has composite
    // or similar products.
    if (!d->vSimilarComposicao) {
        d->Edt_ItemOrigem->setEnabled(true);
        Edt_ItemOrigemExit();
        d->btnOrigemDestinoTodos->setEnabled(true);
        // Outside an undo, transferir reports an empty source as an error, so an origin with no
        // boxes is skipped here.
        if (d->Q_Origem.active() && !d->Q_Origem.isEmpty())
            btnOrigemDestinoTodosClick();
        d->Edt_ItemDestino->setEnabled(true);
        // Done after the transfer, so the destination list opens with the boxes it has just
        // received.
        Edt_ItemDestinoExit();
    }
    // After an automatic transfer the whole screen is locked and serves only to show the result.
    // With composite or similar products the controls are released instead, for moving item by
    // item.
    const bool livre = d->vSimilarComposicao;
    for (QWidget* w : {static_cast<QWidget*>(d->nedtPedOrigem), static_cast<QWidget*>(d->nedtPedDestino),
                       static_cast<QWidget*>(d->Edt_ItemDestino), static_cast<QWidget*>(d->Edt_ItemOrigem), static_cast<QWidget*>(d->Panel4),
                       static_cast<QWidget*>(d->Panel3), static_cast<QWidget*>(d->Panel5), static_cast<QWidget*>(d->btnDestinoOrigemTodos),
                       static_cast<QWidget*>(d->btnDestinoOrigem), static_cast<QWidget*>(d->btnOrigemDestinoTodos),
                       static_cast<QWidget*>(d->b_item_origem), static_cast<QWidget*>(d->b_item_destino)})
        w->setEnabled(livre);
    // Disabled in both cases, because the orders of a cancellation are given by the caller and are
    // not to be searched for.
    d->btnPsqPedOrigem->setEnabled(false);
    d->btnPsqPedDestino->setEnabled(false);
}

void TF_ExportacaoProdutosExpedidos::FormClose()
{
    d->vFinalizadaTransferencia = false;
    const double origem = d->nedtPedOrigem->Value();
    if (!d->executandoCancelamentoNFe || origem == 0)
        return;
    // Opened again with code 0, because the list on screen may be limited to one item. If that
    // item's list is empty but another item still has 2 boxes, the transfer is not finished, and
    // only the whole order shows it.
    d->abre(d->Q_Origem, origem, 0, d->link_PedidoOrigem == QStringLiteral("REMOTO"));
    d->vFinalizadaTransferencia = d->Q_Origem.isEmpty();
}

// Checks the origin order and fills in its client name and database side. The box list is not
// opened here, but by the item's exit.
void TF_ExportacaoProdutosExpedidos::nedtPedOrigemExit()
{
    const double v = d->nedtPedOrigem->Value();
    if (v == 0) {
        d->lblPedidoOrigem->setText(QStringLiteral("-"));
        d->pedidoOrigemAntigo = 0;
        return;
    }
    if (v != d->pedidoOrigemAntigo) {
        // The old boxes and database side belong to the previous order, so they are dropped before
        // a lookup that may fail.
        d->Q_Origem.close();
        d->link_PedidoOrigem.clear();
        QString lado;
        try {
            d->lblPedidoOrigem->setText(edoc::clientePedido(v, false, d->executandoCancelamentoNFe, &lado));
        } catch (const db::Error& e) {
            d->lblPedidoOrigem->clear();
            d->erro(e.message(), d->nedtPedOrigem);
        }
        // Stored only once the lookup has succeeded; after a refusal the side stays empty.
        d->link_PedidoOrigem = lado;
    }
    // Reached only when nothing was refused. If 100 was accepted and 200 is then rejected, 100
    // stays here, so leaving the edit with 200 again repeats the check.
    d->pedidoOrigemAntigo = v;
}

void TF_ExportacaoProdutosExpedidos::nedtPedDestinoExit()
{
    const double v = d->nedtPedDestino->Value();
    if (v == 0) {
        d->lblPedidoDestino->setText(QStringLiteral("-"));
    } else if (v != d->pedidoDestinoAntigo) {
        d->Q_Destino.close();
        d->link_PedidoDestino.clear();
        QString lado;
        try {
            d->lblPedidoDestino->setText(edoc::clientePedido(v, true, d->executandoCancelamentoNFe, &lado));
        } catch (const db::Error& e) {
            d->lblPedidoDestino->clear();
            d->erro(e.message(), d->nedtPedDestino);
        }
        d->link_PedidoDestino = lado;
    }
    // Compared on every exit, even when the number is unchanged, because the origin may have been
    // altered in the meantime.
    if (v == d->nedtPedOrigem->Value())
        d->erro(QStringLiteral("Pedido de Origem e Destino iguais, verifique!"), d->nedtPedDestino);
    d->pedidoDestinoAntigo = v;
}

// Finds the item, then opens the origin's boxes. Code 0 means the whole order and is accepted only
// when it has no composite or similar products; a specific code skips that check, as it is already
// a transfer of one item.
void TF_ExportacaoProdutosExpedidos::Edt_ItemOrigemExit()
{
    const double pedido = d->nedtPedOrigem->Value();
    if (pedido == 0)
        return;
    const double codigo = d->Edt_ItemOrigem->Value();
    QString descricao;
    double item = 0;
    // The side of the listed boxes is the side where the item was found.
    bool remoto = false;
    // The local database is asked first and the central one only if that fails and one exists. The
    // assignment inside the condition leaves `remoto` true just when the item was found centrally.
    if (!d->itemDoPedido(pedido, codigo, descricao, item, false)
        && !(edoc::temBancoCentral() && (remoto = d->itemDoPedido(pedido, codigo, descricao, item, false, true)))) {
        d->lb_ItemOrigem->clear();
        d->erro(QStringLiteral("Item Pedido inexistente!"), d->Edt_ItemOrigem);
    }
    if (codigo != 0) {
        d->lb_ItemOrigem->setText(descricao);
        d->nSeqItemPedidoOrigem = item;
    } else {
        if (edoc::pedidoTemComposto(pedido, remoto)) {
            d->lb_ItemOrigem->clear();
            d->erro(QStringLiteral("O Pedido Origem possui itens com produto composto! É necessário transferir item a item!"), d->Edt_ItemOrigem);
        }
        if (edoc::pedidoTemSimilar(pedido, remoto)) {
            d->lb_ItemOrigem->clear();
            d->erro(QStringLiteral("O Pedido Origem possui itens com produto similar! É necessário transferir item a item!"), d->Edt_ItemOrigem);
        }
        d->lb_ItemOrigem->setText(QStringLiteral("<Todos>"));
        // The item found for code 0 is merely the order's first one, so it is not kept as a
        // target.
        d->nSeqItemPedidoOrigem = 0;
    }
    d->abre(d->Q_Origem, pedido, codigo, remoto);
    d->foca(d->nedtPedDestino);
}

// Counterpart for the destination. It accepts a product in an order that has no items yet, and has
// no check for composite or similar products, which belongs to the order giving up the boxes.
void TF_ExportacaoProdutosExpedidos::Edt_ItemDestinoExit()
{
    const double pedido = d->nedtPedDestino->Value();
    if (pedido == 0)
        return;
    const double codigo = d->Edt_ItemDestino->Value();
    QString descricao;
    double item = 0;
    bool remoto = false;
    if (!d->itemDoPedido(pedido, codigo, descricao, item, true)
        && !(edoc::temBancoCentral() && (remoto = d->itemDoPedido(pedido, codigo, descricao, item, true, true)))) {
        d->Lb_ItemDestino->clear();
        d->erro(QStringLiteral("Item Pedido inexistente!"), d->Edt_ItemDestino);
    }
    d->Lb_ItemDestino->setText(codigo != 0 ? descricao : QStringLiteral("<Todos>"));
    // For code 0 the first item is discarded. For a product accepted by code alone `item` is
    // already 0, so transferirCaixas receives 0 in both cases.
    d->nSeqItemPedidoDestino = codigo != 0 ? item : 0;
    d->abre(d->Q_Destino, pedido, codigo, remoto);
}

void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoClick()
{
    d->nTodos = 0;
    if (ui::dialogs().confirm(QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?"),
                              ui::Buttons::YesNo)
        == ui::ModalResult::Yes)
        d->transferir(true, false);
}

// In a cancellation FormShow calls this from code, so no question is asked; in manual use anything
// but Yes leaves the boxes where they are.
void TF_ExportacaoProdutosExpedidos::btnOrigemDestinoTodosClick()
{
    d->nTodos = 1;
    if (!d->executandoCancelamentoNFe
        && ui::dialogs().confirm(QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?"),
                                 ui::Buttons::YesNo)
               != ui::ModalResult::Yes)
        return;
    d->transferir(true, true);
}

void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemClick()
{
    d->nTodos = 0;
    if (ui::dialogs().confirm(QStringLiteral("Deseja transferir as caixas selecionadas e atualizar as quantidades dos itens de pedido origem/destino ?"),
                              ui::Buttons::YesNo)
        == ui::ModalResult::Yes)
        d->transferir(false, false);
}

// Also the last step of an undo, which runs in cancellation mode and so passes without a question.
void TF_ExportacaoProdutosExpedidos::btnDestinoOrigemTodosClick()
{
    d->nTodos = 2;
    if (!d->executandoCancelamentoNFe
        && ui::dialogs().confirm(QStringLiteral("Deseja transferir todas caixas e atualizar as quantidades dos itens de pedido origem/destino ?"),
                                 ui::Buttons::YesNo)
               != ui::ModalResult::Yes)
        return;
    d->transferir(false, true);
}
