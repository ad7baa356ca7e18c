/*
 * Keeps the links between one incoming invoice and the sales invoices it pays for, edited in a
 * grid on the editor's "TabInvoice" page. The constructor wires the dataset events, the write
 * statements and the controls; FormShow then reads the rows by the header's
 * SEQUENCIAL_NOTA_ENTRADA. A new row gets its keys in the after-insert step, its invoice from the
 * search dialog, a duplicate check before the post, and is written by GravaPendencias right after
 * it. The grid's footer sum feeds valor_total_invoice, which FormCloseQuery later compares with
 * the header's VALOR_TOTAL.
 */
#include "incoming_invoice/NotaEntradaInvoices.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"

#include "shell/CamposRegistro.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QBoxLayout>

#include <cmath>

using namespace platform;
using registro::numero;

namespace {


} // namespace

// Expects the editor to have its "TabInvoice" page already, with a box layout, because the page is
// fetched by name and used straight away. The event handlers capture this object, so it has to
// live as long as its datasets and grid can fire.
InvoicesNotaEntrada::InvoicesNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& editor) : Editor(editor)
{
    using namespace platform::ui;
    Q_NotaEntradaInvoice.sql().add(QStringLiteral(
        "SELECT * FROM (SELECT /*PRG #1754*/ N.*, I.NUMERO_INVOICE, O.ID_ORDEM_VENDA, O.DESCRICAO"
        " FROM KORVA_MAT.NOTA_ENTRADA_INVOICE N"
        " JOIN KORVA_VEN.INVOICE I ON N.ID_INVOICE = I.ID_INVOICE"
        " JOIN KORVA_VEN.ORDEM_VENDA O ON I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada) ORDER BY ID_NOTA_ENTRADA_INVOICE"));
    // Changes wait in the cache until GravaPendencias applies them. The rows come from a join of
    // three tables, so the statements of Upd_NotaEntradaInvoice say how a change reaches the one
    // table that is written.
    Q_NotaEntradaInvoice.setCachedUpdates(true);
    Q_NotaEntradaInvoice.setUpdateObject(&Upd_NotaEntradaInvoice);
    // Only the link's own four columns are stored. NUMERO_INVOICE, ID_ORDEM_VENDA and DESCRICAO
    // come from the joined tables and exist in the row for display.
    Upd_NotaEntradaInvoice.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)"
        " VALUES (:ID_NOTA_ENTRADA_INVOICE, :SEQUENCIAL_NOTA_ENTRADA, :ID_INVOICE, :VALOR)"));
    // A stored link may change its invoice and its value, but stays with its incoming invoice:
    // SEQUENCIAL_NOTA_ENTRADA is not in the SET list. The row is found by the key it was read
    // with.
    Upd_NotaEntradaInvoice.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.NOTA_ENTRADA_INVOICE SET ID_INVOICE = :ID_INVOICE, VALOR = :VALOR"
        " WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE"));
    Upd_NotaEntradaInvoice.deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE ID_NOTA_ENTRADA_INVOICE = :OLD_ID_NOTA_ENTRADA_INVOICE"));
    // Set at each open, since AbreLinks closes and reopens the query.
    Q_NotaEntradaInvoice.afterOpen = [](db::Dataset& d) {
        if (db::Field* f = d.findField(QStringLiteral("VALOR")))
            f->displayFormat = QStringLiteral("###,###,##0.00");
    };
    Q_NotaEntradaInvoice.afterInsert = [this](db::Dataset&) { Q_NotaEntradaInvoiceAfterInsert(); };
    Q_NotaEntradaInvoice.beforePost = [this](db::Dataset&) { Q_NotaEntradaInvoiceBeforePost(); };
    Q_NotaEntradaInvoice.afterPost = [this](db::Dataset&) { GravaPendencias(); };
    Q_NotaEntradaInvoice.afterDelete = [this](db::Dataset&) { GravaPendencias(); };
    // Brings the same display columns as the grid's query, for a single invoice, so that a freshly
    // chosen one can be shown before its row is posted and read again.
    Q_Invoice.sql().add(QStringLiteral(
        "SELECT /*PRG #1754*/ I.ID_INVOICE, I.NUMERO_INVOICE, O.ID_ORDEM_VENDA, O.DESCRICAO FROM KORVA_VEN.INVOICE I"
        " JOIN KORVA_VEN.ORDEM_VENDA O ON I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA WHERE I.ID_INVOICE = :id_invoice"));

    TabSheet* aba = editor.component<platform::ui::TabSheet>("TabInvoice");
    auto* barra = new QHBoxLayout;
    SpeedButton4 = new SpeedButton(aba, QStringLiteral("SpeedButton4"), QStringLiteral("Adiciona"));
    SpeedButton6 = new SpeedButton(aba, QStringLiteral("SpeedButton6"), QStringLiteral("Exclui"));
    barra->addWidget(SpeedButton4);
    barra->addWidget(SpeedButton6);
    barra->addStretch();
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    grd_NotaEntradaInvoice = new Grid(aba, QStringLiteral("grd_NotaEntradaInvoice"));
    grd_NotaEntradaInvoice->setDataSource(&DS_NotaEntradaInvoice);
    grd_NotaEntradaInvoice->setMultiSelect(true);
    grd_NotaEntradaInvoice->setFooterVisible(true);
    GridColumn* numeroInvoice = grd_NotaEntradaInvoice->addColumn(QStringLiteral("NUMERO_INVOICE"), QStringLiteral("Número Invoice"),
                                                                  GridColumn::ButtonEdit);
    numeroInvoice->name = QStringLiteral("view_NotaEntradaInvoiceNUMERO_INVOICE");
    // The number cannot be typed, yet the cell keeps the focus so that its button can be reached;
    // the invoice is picked through the search. The two columns after it are display only and
    // refuse the focus.
    numeroInvoice->readOnly = true;
    numeroInvoice->onButtonClick = [this](GridColumn&) { cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick(); };
    GridColumn* ordem = grd_NotaEntradaInvoice->addColumn(QStringLiteral("ID_ORDEM_VENDA"), QStringLiteral("Ordem de Venda"));
    ordem->name = QStringLiteral("view_NotaEntradaInvoiceID_ORDEM_VENDA");
    ordem->readOnly = true;
    ordem->focusable = false;
    GridColumn* descricao = grd_NotaEntradaInvoice->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    descricao->name = QStringLiteral("view_NotaEntradaInvoiceDESCRICAO");
    descricao->readOnly = true;
    descricao->focusable = false;
    GridColumn* valor = grd_NotaEntradaInvoice->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor Despesa"));
    valor->name = QStringLiteral("view_NotaEntradaInvoiceVALOR");
    valor->footer = {GridSummary::Sum, QStringLiteral("0.00")};
    // The footer's text is left as the grid formats it; the event serves to catch the sum whenever
    // the grid produces it.
    valor->onGetFooterText = [this](GridColumn&, const QVariant& soma, QString&) {
        ui::firewall([&] { TotalDasDespesas(soma); });
    };
    for (GridColumn* c : {numeroInvoice, ordem, descricao, valor})
        c->filterable = false;
    grd_NotaEntradaInvoice->columnsChanged();
    aba->layout()->addWidget(grd_NotaEntradaInvoice);
    // The page is the connection's context object, so Qt drops the connection when the page is
    // destroyed.
    QObject::connect(SpeedButton4, &QToolButton::clicked, aba, [this] { ui::firewall([&] { SpeedButton4Click(); }); });
    QObject::connect(SpeedButton6, &QToolButton::clicked, aba, [this] { ui::firewall([&] { SpeedButton6Click(); }); });
    // The grid's menu presses the tab's buttons.
    MenuDaGrade(editor, grd_NotaEntradaInvoice, "PopupInvoice",
                {{"AdicionaInvoice1", "Adiciona", QKeySequence(Qt::Key_Insert), SpeedButton4},
                 {"ExcluiInvoice1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), SpeedButton6}});
}

InvoicesNotaEntrada::~InvoicesNotaEntrada() = default;

// Finds this tab among the editor's tabs by its type. The answer is null when the editor carries
// none, and the pointer stays owned by the editor's list.
InvoicesNotaEntrada* InvoicesNotaEntrada::De(const TF_Nota_Entrada_Detalhe_Novo& editor)
{
    for (const auto& a : editor.Abas())
        if (auto* i = dynamic_cast<InvoicesNotaEntrada*>(a.get()))
            return i;
    return nullptr;
}

// Closes first so that the reopened query runs with the header's current key; rows of a previously
// shown invoice cannot remain.
void InvoicesNotaEntrada::AbreLinks()
{
    Q_NotaEntradaInvoice.close();
    Q_NotaEntradaInvoice.paramByName(QStringLiteral("sequencial_nota_entrada"))
        .setAsFloat(numero(Editor.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"));
    Q_NotaEntradaInvoice.open();
}

void InvoicesNotaEntrada::cxGrid1DBTableView1NUMERO_INVOICEPropertiesButtonClick()
{
    if (!F_PesquisaGlobal5)
        return;
    // Every sales invoice, whatever its company or customer.
    const QVariant escolhida = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG #1754*/ I.ID_INVOICE \"Código\", I.NUMERO_INVOICE \"Número Invoice\","
                       " O.ID_ORDEM_VENDA \"Ordem de Venda\", O.DESCRICAO \"Descrição\" FROM KORVA_VEN.INVOICE I,"
                       " KORVA_VEN.ORDEM_VENDA O WHERE I.ID_ORDEM_VENDA = O.ID_ORDEM_VENDA"),
        1, 2, 3, pgStyle::pgWordSearch);
    // Leaving the search without a choice keeps the row untouched and does not put it into edit.
    if (!escolhida.isValid() || db::isNull(escolhida))
        return;
    db::Query& q = Q_NotaEntradaInvoice;
    // A row just appended is already being edited; a stored one has to enter edit before its
    // fields can be set.
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("ID_INVOICE")).setValue(escolhida);
    // The search returns only the invoice's key, so the display columns are fetched with it and
    // copied into the row. The row itself is not posted here.
    Q_Invoice.close();
    Q_Invoice.paramByName(QStringLiteral("id_invoice")).setAsFloat(escolhida.toDouble());
    Q_Invoice.open();
    q.fieldByName(QStringLiteral("NUMERO_INVOICE")).setAsString(Q_Invoice.fieldByName(QStringLiteral("NUMERO_INVOICE")).asString());
    q.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).setAsFloat(Q_Invoice.fieldByName(QStringLiteral("ID_ORDEM_VENDA")).asFloat());
    q.fieldByName(QStringLiteral("DESCRICAO")).setAsString(Q_Invoice.fieldByName(QStringLiteral("DESCRICAO")).asString());
}

// Fills the link's two keys as soon as the row exists. The duplicate check and the insert
// statement both read them, so they must be set before the post.
void InvoicesNotaEntrada::Q_NotaEntradaInvoiceAfterInsert()
{
    db::Query& q = Q_NotaEntradaInvoice;
    q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(numero(Editor.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"));
    q.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"))
        .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.sq_nota_entrada_invoice")));
}

void InvoicesNotaEntrada::Q_NotaEntradaInvoiceBeforePost()
{
    // With the page hidden the post goes through without the duplicate check.
    if (!Editor.component<platform::ui::TabSheet>("TabInvoice")->tabVisible())
        return;
    db::Query& q = Q_NotaEntradaInvoice;
    // The row's own key is excluded, so changing just the value of a stored link does not find
    // itself. Example: link 7 to invoice 30 is reposted and passes; a new link 8 to invoice 30
    // finds link 7 and is refused.
    const QVariant repetida = db::mainConnection().scalar(
        QStringLiteral(" select 1 from korva_mat.nota_entrada_invoice nei where nei.sequencial_nota_entrada = :1"
                       " and nei.id_invoice = :2 and nei.id_nota_entrada_invoice <> :3"),
        {numero(&q, "SEQUENCIAL_NOTA_ENTRADA"), numero(&q, "ID_INVOICE"), numero(&q, "ID_NOTA_ENTRADA_INVOICE")});
    if (db::isNull(repetida))
        return;
    ui::dialogs().warning(QStringLiteral("Operação não permitida ! Selecione uma invoice que não esteja relacionada para esta"
                                         " Nota de Entrada !"));
    // The rejected choice leaves the grid and is never stored: a new row is discarded, a
    // stored link keeps what it had (it is not deleted).
    q.cancel();
    // Stops the post that raised this event; the row has already been cancelled, so nothing is
    // left to write.
    db::abort();
}

// Applying sends the cached change through the update statements; committing afterwards clears it
// from the cache. The order matters, because a change must be sent before it is dropped as
// pending.
void InvoicesNotaEntrada::GravaPendencias()
{
    Q_NotaEntradaInvoice.applyUpdates();
    Q_NotaEntradaInvoice.commitUpdates();
}

// Keeps the sum before judging it, so the close check sees an excessive sum too. It only reports
// and does not undo the row: with a total of 1000.00, shares of 600.00 and 500.00 give 1100.00 and
// the message, while exactly 1000.00 passes. An empty sum counts as 0.
void InvoicesNotaEntrada::TotalDasDespesas(const QVariant& soma)
{
    valor_total_invoice = soma;
    const double total = numero(Editor.Cabecalho(), "VALOR_TOTAL");
    const double despesas = db::isNull(soma) ? 0 : soma.toDouble();
    if (despesas > 0 && despesas > total) {
        ui::dialogs().error(QStringLiteral("A soma das despesas por Invoice não pode ultrapassar o Valor Total da Nota! "));
        // The grid takes the focus only when it can, as the footer may be computed while another
        // page is in front.
        if (grd_NotaEntradaInvoice->isVisible() && grd_NotaEntradaInvoice->isEnabled())
            grd_NotaEntradaInvoice->setFocus();
    }
}

void InvoicesNotaEntrada::SpeedButton4Click()
{
    if (!SpeedButton4->isEnabled())
        return;
    // The header goes first because the appended row copies its SEQUENCIAL_NOTA_ENTRADA, and
    // AbreLinks filters by the same key.
    SalvaCabecalho(Editor, *Editor.Cabecalho());
    if (!Q_NotaEntradaInvoice.active())
        AbreLinks();
    grd_NotaEntradaInvoice->setFocus();
    Q_NotaEntradaInvoice.append();
    // A new link starts in its first cell, the invoice's number.
    grd_NotaEntradaInvoice->setFocusedColumn(grd_NotaEntradaInvoice->column(QStringLiteral("view_NotaEntradaInvoiceNUMERO_INVOICE")));
}

void InvoicesNotaEntrada::SpeedButton6Click()
{
    if (!SpeedButton6->isEnabled() || !Q_NotaEntradaInvoice.active() || Q_NotaEntradaInvoice.isEmpty())
        return;
    SalvaCabecalho(Editor, *Editor.Cabecalho());
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    // The keys are gathered before anything is removed, since each removal moves the dataset's
    // current row and changes the grid under the selection.
    std::vector<QVariant> chaves;
    grd_NotaEntradaInvoice->forEachSelectedRow(
        [&] { chaves.push_back(Q_NotaEntradaInvoice.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE")).value()); });
    // With no row selected, the current one is deleted.
    if (chaves.empty())
        chaves.push_back(Q_NotaEntradaInvoice.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_INVOICE")).value());
    // Each removal fires the after-delete event and is written on its own. A key no longer found
    // is passed over.
    for (const QVariant& k : chaves)
        if (Q_NotaEntradaInvoice.locate(QStringLiteral("ID_NOTA_ENTRADA_INVOICE"), k))
            Q_NotaEntradaInvoice.remove();
}

void InvoicesNotaEntrada::FormShow()
{
    AbreLinks();
}

// Both click handlers also test the enabled state, so disabling the buttons stops a direct call to
// them as well.
void InvoicesNotaEntrada::ativaDesativaTela(bool Ativa)
{
    SpeedButton4->setEnabled(Ativa);
    SpeedButton6->setEnabled(Ativa);
}

bool InvoicesNotaEntrada::FormCloseQuery()
{
    const auto* aba = Editor.component<platform::ui::TabSheet>("TabInvoice");
    // No question is asked when the page is hidden or no sum has been computed, for instance for
    // an invoice without shares.
    if (!aba || !aba->tabVisible() || db::isBlank(valor_total_invoice))
        return true;
    // Half a cent of tolerance absorbs floating-point residue: against 1000.00, a sum of 999.996
    // closes silently, while 999.99 differs by a full cent and asks. Unlike the footer's message,
    // this also catches a sum below the total.
    if (std::abs(valor_total_invoice.toDouble() - numero(Editor.Cabecalho(), "VALOR_TOTAL")) < 0.005)
        return true;
    return ui::dialogs().confirm(QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota!"
                                                " Deseja continuar?"),
                                 ui::Buttons::YesNo)
           == ui::ModalResult::Yes;
}

void InvoicesNotaEntrada::FormClose()
{
    Q_NotaEntradaInvoice.close();
}

void RegistraInvoicesNotaEntrada() { RegistraAbaUmaVez<InvoicesNotaEntrada>(); }
