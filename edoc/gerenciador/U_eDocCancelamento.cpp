// The cancellation reason window of the document manager: the justification of the
// cancellation, the reason and destination order of a billed document whose boxes were
// shipped with the reader, the move of those boxes, and the two ways out that hand it all to
// the manager.
#include "edoc/gerenciador/U_eDocCancelamento.h"

#include "edoc/TransferenciaCaixas.h"
#include "edoc/gerenciador/U_ExportacaoProdutosExpedidos.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal5.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QLabel>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;

namespace {

// Each move opens its own TF_ExportacaoProdutosExpedidos, built for that single call and destroyed
// when it returns. The similar and composed product checks are not overridden here, so they come
// from the base class. The owner widget is kept as a plain pointer and has to outlive this object;
// the cancellation form passes itself and holds this object in its private part.
class TransferenciaJanela : public TransferenciaExpedicao {
public:
    explicit TransferenciaJanela(QWidget* dono) : m_dono(dono) {}
    bool transfere(double origem, double destino) override
    {
        auto janela = std::make_unique<TF_ExportacaoProdutosExpedidos>(m_dono);
        // The global pointer is set before the window does any work and refers to it for the whole
        // call. Libera is declared after the window, so it is destroyed first: the global is
        // already null when the window is deleted, also when the transfer throws. Swapping the two
        // declarations would leave the global dangling for a moment.
        F_ExportacaoProdutosExpedidos = janela.get();
        struct Libera {
            ~Libera() { F_ExportacaoProdutosExpedidos = nullptr; }
        } libera;
        janela->SetarPedidoOrigemDestino(origem, destino);
        // The return value is read from the window before the local objects are destroyed, so the
        // answer survives it. It becomes the "finished" flag of the caller: true means nothing was
        // left to move.
        return janela->vFinalizadaTransferencia();
    }
    // The reverse move takes the same origin and destination as the forward one, in the same
    // order; callers must not swap them to mean "back". False tells them the boxes may still be at
    // the destination, and they then keep the recorded destination for another try.
    bool desfaz(double origem, double destino) override
    {
        auto janela = std::make_unique<TF_ExportacaoProdutosExpedidos>(m_dono);
        F_ExportacaoProdutosExpedidos = janela.get();
        struct Libera {
            ~Libera() { F_ExportacaoProdutosExpedidos = nullptr; }
        } libera;
        return janela->DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
    }

private:
    QWidget* m_dono;
};

// Text that is not a whole number in int range gives 0, which the callers read as "none". " 4500 "
// gives 4500, while "45a", an empty edit and 3000000000 (too large for an int) all give 0. It
// shows no message, so refusing bad text has to happen elsewhere.
int inteiro(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The load-list state of a destination order: an approved order of the company on a load
// list (found), whether that list has shipped, the boxes of the list's other orders and the
// order's own boxes.
struct EstadoDestinoCanc {
    bool encontrado = false;
    bool romaneioExpedido = false;
    int caixasOutrosPedidos = 0, caixasDoPedido = 0;
};

// Reads the destination in one query, so the flag and both counts belong to the same moment. The
// inner join to the load list drops an order without one, and the WHERE drops orders not approved
// or of another company; all of these come back as the default state, with encontrado false and
// both counts 0.
EstadoDestinoCanc estadoDestinoCanc(double pedido, double empresa)
{
    // Rows of ITEM_PEDIDO_LOTE stand for boxes here. With a load list of two orders, 5 lot rows on
    // the other order and 2 on this one, EXPEDIDO_PEDIDO is 5 and EXPEDIDO_PEDIDO_ATUAL is 2. A
    // null EXPEDIDO on the list reads as not shipped.
    db::Query q(QStringLiteral(
        "SELECT NVL(R.EXPEDIDO, 0) EXPEDIDO,"
        "       (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L"
        "          JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
        "          JOIN KORVA_VEN.PEDIDO O ON O.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO"
        "         WHERE O.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO AND O.SEQUENCIAL_PEDIDO <> P.SEQUENCIAL_PEDIDO) EXPEDIDO_PEDIDO,"
        "       (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO_LOTE L"
        "          JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO"
        "         WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO) EXPEDIDO_PEDIDO_ATUAL"
        "  FROM KORVA_VEN.PEDIDO P JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO"
        " WHERE P.SITUACAO = 'A' AND P.SEQUENCIAL_PEDIDO = :pedido AND P.CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("pedido")).setAsFloat(pedido);
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    EstadoDestinoCanc e;
    if (q.isEmpty())
        return e;
    e.encontrado = true;
    e.romaneioExpedido = q.fieldByName(QStringLiteral("EXPEDIDO")).asInteger() == 1;
    e.caixasOutrosPedidos = q.fieldByName(QStringLiteral("EXPEDIDO_PEDIDO")).asInteger();
    e.caixasDoPedido = q.fieldByName(QStringLiteral("EXPEDIDO_PEDIDO_ATUAL")).asInteger();
    return e;
}

// The checks of a destination order of the company: approved on a load list, the list not
// shipped with boxes (then `limpa` empties the refused value), no similar or composed product.
void checaDestinoCancelamento(TransferenciaExpedicao& transferencia, qint64 destino, double empresa,
                              const std::function<void()>& limpa)
{
    const EstadoDestinoCanc estado = estadoDestinoCanc(double(destino), empresa);
    if (!estado.encontrado) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou "
                                             "não está na situação de Aprovado! Por favor, verifique!"));
        db::abort();
    }
    // A shipped list alone is not a refusal: boxes must exist on it, either on its other orders or
    // on this one. A list marked shipped with 0 and 0 boxes passes, and so does an open list with
    // 7 boxes on other orders.
    if (estado.romaneioExpedido && estado.caixasOutrosPedidos > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, "
                                             "verifique!"));
        limpa();
        db::abort();
    }
    if (estado.romaneioExpedido && estado.caixasDoPedido > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!"));
        limpa();
        db::abort();
    }
    // The product checks go through the transfer object and not straight to the edoc functions, so
    // a replacement handed to the form's constructor can answer them too. These refusals leave the
    // typed value in place, because `limpa` is not called for them.
    if (transferencia.temSimilar(double(destino))) {
        ui::dialogs().warning(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
                                             "transferência de produtos Expedidos manualmente! "));
        db::abort();
    }
    if (transferencia.temComposto(double(destino))) {
        ui::dialogs().warning(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a "
                                             "transferência de produtos Expedidos manualmente!"));
        db::abort();
    }
}

// A typed order number: empty is 0; anything but a whole number is refused.
qint64 numeroPedidoDestinoCanc(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    bool numero = false;
    const qint64 n = t.toLongLong(&numero);
    if (!numero || n < 0) {
        ui::dialogs().warning(QStringLiteral("Informe o número do Pedido de Destino."));
        db::abort();
    }
    return n;
}

// A selected document whose order has items shipped with the box reader, with what the
// grid asks for it.
struct DocumentoComLeitor {
    qint64 idNota = 0;
    QString numero;
    double origem = 0, notaSaida = 0, empresa = 0;
    int recepcao = 0, destino = 0;
    bool finalizada = false;     // the transfer to `destino` left nothing behind
    int transferidoPara = 0;     // the destination of the last transfer run (boxes may have moved)
};

// The order must match the header labels and the column count of 5 given to the table in the
// constructor, since these values are used directly as column indexes.
enum ColunaDocumentosLeitor { kColDocumento, kColRecepcao, kColDestino, kColTransferido, kColBotao };

} // namespace

bool TransferenciaExpedicao::temSimilar(double pedido)
{
    return edoc::pedidoTemSimilar(pedido);
}

bool TransferenciaExpedicao::temComposto(double pedido)
{
    return edoc::pedidoTemComposto(pedido);
}

// The transfer used when the form's caller supplies none. The caller owns the result, and `dono`
// becomes the owner handed to every transfer window it opens.
std::unique_ptr<TransferenciaExpedicao> TransferenciaPelaJanela(QWidget* dono)
{
    return std::make_unique<TransferenciaJanela>(dono);
}

// Holds the widgets and the whole state of one cancellation. The single-document fields (`origem`,
// `notaSaida`, `pedidoTransferido`, the two edits) and the rows of `documentos` are two parallel
// tracks: configura decides by the number of documents which of them is in use, and much of the
// code below branches on that.
struct TF_eDocCancelamento::Private {
    GerenciadorCancelamento gerenciador;
    int imprime = 0;   // the reprint choice set by the caller
    // Null when the manager gave no selection callback or the callback returns null, so each user
    // of the selection tests the pointer first. The query belongs to the manager and is asked for
    // again at each use, not cached.
    platform::db::Query* selecao() const { return gerenciador.selecao ? gerenciador.selecao() : nullptr; }
    ui::SpeedButton* SpeedButton3 = nullptr;
    ui::Panel* pnlJustificativa = nullptr;
    ui::Memo* MemoJustificativaCancelamento = nullptr;
    ui::Panel *pnlMotivoCancelamento = nullptr, *pnlPedidoDestino = nullptr, *pnlRealizouTransferencia = nullptr;
    ui::RadioButton *rdbDesistenciaVenda = nullptr, *rdbNovoFaturamento = nullptr;
    ui::Edit* edtPedidoDestino = nullptr;
    ui::Panel* pnlRecepcaoFisica = nullptr;
    ui::Edit* edtRecepcaoFisica = nullptr;
    ui::SpeedButton* spBtnPesquisaRecepFisica = nullptr;
    ui::SpeedButton* spBtnPesquisaPedidoDestino = nullptr;
    bool vExigeRecepcaoFisicaDesistencia = false, vRecepcaoAutomatica = false;
    double notaSaida = 0, empresa = 0;   // the reader-shipped document's outgoing invoice and company
    ui::SpeedButton* btnTranferenciaExpedicao = nullptr;
    ui::CheckBox* ckbRealizaTransferencia = nullptr;
    std::unique_ptr<TransferenciaExpedicao> transferencia;
    // "D" for "Desistência da Venda" and "N" for "Novo Faturamento". This copy changes when
    // carregaDadosCancelamento or FormShow runs, not on the click of a radio button, so code that
    // needs the present choice reads the buttons.
    QString vMotivoCancelamento = QStringLiteral("D");
    int vRecepcaoFisica = 0, vPedidoDestino = 0;
    double origem = 0;            // the order the document billed
    // Kept apart from the text of the edit, because a refused number may stay typed there. The
    // difference between the two is what stops the transfer button from moving boxes to an order
    // that was not accepted.
    double oldPedido = 0;         // the destination accepted at the last exit of the edit
    double pedidoTransferido = 0; // the destination of the last transfer run (boxes may be there)
    // vConfirma set to true tells desfazerTransferencias to leave the boxes where they are. It
    // turns true just before the confirmed close and goes back to false when the form is shown.
    bool vConfirma = false, vNotaFaturamento = false, vExistePedidoItensLeitor = false;
    std::vector<DocumentoComLeitor> documentos;
    bool vVariosDocumentosComLeitor = false;
    ui::Panel* pnlDocumentosItensLeitor = nullptr;
    QTableWidget* grade = nullptr;
    bool preenchendoGrade = false;

    // The reason, reception and destination controls matter only for a billed document whose order
    // went through the box reader; for anything else the window asks just for the justification.
    bool pedeMotivo() const { return vNotaFaturamento && vExistePedidoItensLeitor; }
    bool umDocumento() const { return documentos.size() == 1; }
    // True for two or more reader documents under pedeMotivo. It differs from
    // vVariosDocumentosComLeitor, which also needs the company to require the reception: three
    // documents of a company without that requirement give true here and false there.
    bool variosDocumentos() const { return pedeMotivo() && documentos.size() > 1; }
    // Asks whether the panel would show once its window is shown, so the answer follows the
    // setVisible calls of aplicaMotivo even before the form is on screen. isVisible would be false
    // at that point.
    bool gradeVisivel() const { return pnlDocumentosItensLeitor->isVisibleTo(pnlDocumentosItensLeitor->window()); }
    // Entry point for row numbers that come from outside the loops, such as a cell edit, a button
    // or a search. A row out of range throws before anything is changed; with 2 documents, rows 0
    // and 1 are accepted and 2 is not.
    DocumentoComLeitor& documento(int linha)
    {
        if (linha < 0 || linha >= int(documentos.size()))
            throw db::Error(QStringLiteral("Documento fora da lista."));
        return documentos[size_t(linha)];
    }
    // Redraws a row from its record, so the record stays the single source of truth and a refused
    // text disappears from the cell. The caller must pass a valid row, as the index is not checked
    // here. A number of 0 is shown as an empty cell.
    void mostraLinha(int linha)
    {
        const DocumentoComLeitor& doc = documentos[size_t(linha)];
        // Setting cells can raise itemChanged, whose handler would take the text for a user edit,
        // validate it again and call back into this function. The flag holds the handler off until
        // the whole row is written.
        preenchendoGrade = true;
        auto celula = [&](int coluna, const QString& texto, bool editavel) {
            auto* item = new QTableWidgetItem(texto);
            if (!editavel)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The table takes ownership of the item and deletes the one it replaces, so no pointer
            // to a cell item may be kept across a call to mostraLinha.
            grade->setItem(linha, coluna, item);
        };
        celula(kColDocumento, doc.numero, false);
        celula(kColRecepcao, doc.recepcao ? QString::number(doc.recepcao) : QString(), !vRecepcaoAutomatica);
        celula(kColDestino, doc.destino ? QString::number(doc.destino) : QString(), true);
        auto* marca = new QTableWidgetItem;
        // Without the editable and user-checkable flags the mark can be seen but not ticked by
        // hand; it follows `finalizada`, which only a transfer run sets to true.
        marca->setFlags(Qt::ItemIsEnabled);
        marca->setCheckState(doc.finalizada ? Qt::Checked : Qt::Unchecked);
        grade->setItem(linha, kColTransferido, marca);
        preenchendoGrade = false;
    }
    // Builds the rows even for a single document, where the panel itself stays hidden. It has to
    // run after the company settings are read, because mostraLinha uses vRecepcaoAutomatica to
    // decide whether the reception cell can be edited.
    void mostraGrade()
    {
        grade->setRowCount(int(documentos.size()));
        for (int i = 0; i < int(documentos.size()); ++i) {
            mostraLinha(i);
            auto* botao = new QPushButton(QStringLiteral("Transferir"), grade);
            botao->setObjectName(QStringLiteral("botaoTranferenciaPedido%1").arg(i));
            // The button keeps its row number by value. That stays right because the documents are
            // replaced only in configura, which calls mostraGrade afterwards and so puts new
            // buttons in the rows. The firewall is there because the slot may leave through
            // db::abort, which must not escape into Qt's event loop.
            QObject::connect(botao, &QPushButton::clicked, grade, [this, i] {
                ui::firewall([&] { dono->transfereLinha(i); });
            });
            grade->setCellWidget(i, kColBotao, botao);
        }
    }
    // Points back to the form so that the row buttons can call its transfereLinha. The form sets
    // it at the start of its constructor and owns this structure, so the pointer is good for as
    // long as the structure lives.
    TF_eDocCancelamento* dono = nullptr;
    // Copies the controls into the values handed to the manager. At most one of the two numbers is
    // kept: under "D" the destination is 0 and under "N" the reception is 0, whatever the other
    // edit holds. With neither button checked the reason falls to "D". The numbers are taken as
    // typed, so callers compare them with the accepted values before relying on them.
    void carregaDadosCancelamento()
    {
        vMotivoCancelamento = rdbNovoFaturamento->isChecked() ? QStringLiteral("N") : QStringLiteral("D");
        vRecepcaoFisica = vMotivoCancelamento == QLatin1String("D") ? inteiro(edtRecepcaoFisica->text()) : 0;
        vPedidoDestino = vMotivoCancelamento == QLatin1String("N") ? inteiro(edtPedidoDestino->text()) : 0;
    }
    // Derives the visibility and the enabled state of the reason controls from the present state,
    // with no memory of the previous one, so it can be called after any change. It moves no boxes:
    // a transfer has to be undone before the reason changes, as rdbDesistenciaVendaClick does.
    void aplicaMotivo()
    {
        pnlMotivoCancelamento->setVisible(pedeMotivo());
        // One document: its reception and its destination both shown, each edit enabled under
        // its own reason; the transfer only under "Novo Faturamento".
        const bool novo = pedeMotivo() && rdbNovoFaturamento->isChecked();
        pnlPedidoDestino->setVisible(pedeMotivo() && umDocumento());
        btnTranferenciaExpedicao->setVisible(novo && umDocumento());
        pnlRealizouTransferencia->setVisible(novo && umDocumento());
        edtPedidoDestino->setEnabled(novo && umDocumento());
        spBtnPesquisaPedidoDestino->setEnabled(edtPedidoDestino->isEnabled());
        // The physical reception of the goods that came back, under "Desistência da Venda".
        const bool desistencia = pedeMotivo() && rdbDesistenciaVenda->isChecked();
        pnlRecepcaoFisica->setVisible(pedeMotivo() && umDocumento());
        edtRecepcaoFisica->setEnabled(desistencia && umDocumento() && vExigeRecepcaoFisicaDesistencia);
        spBtnPesquisaRecepFisica->setEnabled(edtRecepcaoFisica->isEnabled());
        // A number typed under the other reason is dropped, so it can neither be checked nor
        // handed over later. Clearing by code does not emit editingFinished, so the exit handlers
        // do not run from here.
        if (!desistencia && !edtRecepcaoFisica->text().isEmpty())
            edtRecepcaoFisica->clear();
        if (!novo && !edtPedidoDestino->text().isEmpty()) {
            edtPedidoDestino->clear();
            ckbRealizaTransferencia->setChecked(false);
        }
        // Several documents: the grid under "Novo Faturamento", and under "Desistência da
        // Venda" when the company requires or makes the reception.
        const bool motivo = rdbDesistenciaVenda->isChecked() || rdbNovoFaturamento->isChecked();
        // With two documents and "Desistência da Venda" the grid shows if either reception setting
        // is on and stays hidden if both are off, as there is then nothing to fill in. Under "Novo
        // Faturamento" it shows whatever the settings are, since each row needs a destination.
        const bool grid = variosDocumentos() && motivo
                          && (rdbNovoFaturamento->isChecked() || vExigeRecepcaoFisicaDesistencia || vRecepcaoAutomatica);
        pnlDocumentosItensLeitor->setVisible(grid);
        grade->setColumnHidden(kColRecepcao, !rdbDesistenciaVenda->isChecked());
        grade->setColumnHidden(kColDestino, !rdbNovoFaturamento->isChecked());
        grade->setColumnHidden(kColTransferido, !rdbNovoFaturamento->isChecked());
        grade->setColumnHidden(kColBotao, !rdbNovoFaturamento->isChecked());
    }
    // Moves the boxes back when a transfer was made and not confirmed; false when that fails.
    bool desfazerTransferencias()
    {
        if (vConfirma)
            return true;
        // Each row's boxes come back from where its last transfer took them; the walk stops
        // at the first undo that fails.
        for (int i = 0; i < int(documentos.size()); ++i) {
            DocumentoComLeitor& doc = documentos[size_t(i)];
            if (doc.transferidoPara <= 0)
                continue;
            if (!transferencia->desfaz(doc.origem, doc.transferidoPara))
                return false;
            doc.transferidoPara = 0;
            doc.finalizada = false;
            mostraLinha(i);
        }
        // With several documents `origem` is 0, so the single-document part ends here after the
        // rows are done.
        if (pedidoTransferido <= 0 || origem <= 0)
            return true;
        if (!transferencia->desfaz(origem, pedidoTransferido))
            return false;
        pedidoTransferido = 0;
        ckbRealizaTransferencia->setChecked(false);
        return true;
    }

    // Packs the values that carregaDadosCancelamento last stored, so that has to be called first;
    // only the justification is read from its control here. The per-document map is filled when
    // there are several documents and stays empty otherwise.
    DadosCancelamento dados(bool confirmado, int reimprime) const
    {
        DadosCancelamento r;
        r.confirmado = confirmado;
        r.justificativa = MemoJustificativaCancelamento->toPlainText();
        r.motivo = vMotivoCancelamento;
        r.id_recepcao_produto = vRecepcaoFisica;
        r.sequencial_pedido_destino = vPedidoDestino;
        r.reimprime = reimprime;
        if (variosDocumentos())
            for (const DocumentoComLeitor& doc : documentos)
                r.documentos[doc.idNota] = {vMotivoCancelamento == QLatin1String("D") ? doc.recepcao : 0,
                                            vMotivoCancelamento == QLatin1String("N") ? doc.destino : 0};
        return r;
    }
    // The manager's selection lists only the documents of the grid while the window is open;
    // every way out shows the whole selection again.
    void filtraSelecao()
    {
        db::Query* s = selecao();
        if (!s || !s->active())
            return;
        QSet<qint64> ids;
        for (const DocumentoComLeitor& doc : documentos)
            ids.insert(doc.idNota);
        db::Query& sel = *s;
        sel.setFiltered(false);
        // The ids are captured by value because the filter stays in the manager's query after this
        // function has returned; a reference to the local set would dangle. Filtering is switched
        // off before the function is replaced and on again afterwards, so the new condition takes
        // effect.
        sel.setFilter([ids](db::Dataset& ds) { return ids.contains(qint64(ds.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat())); });
        sel.setFiltered(true);
    }
    // Can be called more than once: it acts only while the filter is on. The exit buttons and
    // FormCloseQuery all call it, so the second call of the same close finds nothing to do.
    void desligaFiltro()
    {
        if (db::Query* s = selecao(); s && s->filtered())
            s->setFiltered(false);
    }
};

// The base form is given the manager's window from the parameter before the body moves that
// parameter into the private part; the base initializer runs first, so the value is still there.
// The controls are then built from top to bottom in the order they appear on screen, and the
// handlers are connected after them.
TF_eDocCancelamento::TF_eDocCancelamento(GerenciadorCancelamento gerenciador, std::unique_ptr<TransferenciaExpedicao> transferencia)
    : TF_Single_Form5(gerenciador.janela, QStringLiteral("F_eDocCancelamento")), d(std::make_unique<Private>())
{
    d->gerenciador = std::move(gerenciador);
    d->dono = this;
    // A transfer object handed in takes the place of the window-based one, and the form owns it
    // either way.
    d->transferencia = transferencia ? std::move(transferencia) : TransferenciaPelaJanela(this);
    setCaption(QStringLiteral("Cancelamento"));
    resize(460, 200);
    // The tool bar's first button confirms; "Sair" leaves unconfirmed; Esc closes handing nothing.
    QObject::disconnect(B_Sair(), nullptr, this, nullptr);
    QObject::disconnect(Sair1(), nullptr, this, nullptr);
    B_Sair()->setText(QStringLiteral("&OK"));
    B_Sair()->setToolTip(QStringLiteral("Confirma os dados"));
    d->SpeedButton3 = BotaoBarra(barra(), QStringLiteral("SpeedButton3"), QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"));
    AoClicar(B_Sair(), this, [this] { SpeedButton3Click(); });
    AoClicar(d->SpeedButton3, this, [this] { B_SairClick(); });
    AoClicar(Sair1(), this, [this] { closeForm(); });

    // The cast is unchecked, so the client area of the base form has to carry a QVBoxLayout. The
    // panels are added to it in order, and a hidden one takes no space.
    auto* corpo = static_cast<QVBoxLayout*>(barra().Cliente->layout());
    d->pnlJustificativa = new ui::Panel(barra().Cliente, QStringLiteral("pnlJustificativa"));
    auto* lj = new QVBoxLayout(d->pnlJustificativa);
    lj->addWidget(new ui::Label(d->pnlJustificativa, QStringLiteral("Label1"), QStringLiteral("Justificativa")));
    d->MemoJustificativaCancelamento = new ui::Memo(d->pnlJustificativa, QStringLiteral("MemoJustificativaCancelamento"));
    lj->addWidget(d->MemoJustificativaCancelamento);
    corpo->addWidget(d->pnlJustificativa);

    d->pnlMotivoCancelamento = new ui::Panel(barra().Cliente, QStringLiteral("pnlMotivoCancelamento"));
    auto* lm = new QHBoxLayout(d->pnlMotivoCancelamento);
    lm->addWidget(new ui::Label(d->pnlMotivoCancelamento, QStringLiteral("Label2"), QStringLiteral("Motivo")));
    d->rdbDesistenciaVenda = new ui::RadioButton(d->pnlMotivoCancelamento, QStringLiteral("rdbDesistenciaVenda"), QStringLiteral("Desistência da Venda"));
    d->rdbNovoFaturamento = new ui::RadioButton(d->pnlMotivoCancelamento, QStringLiteral("rdbNovoFaturamento"), QStringLiteral("Novo Faturamento"));
    d->rdbDesistenciaVenda->setChecked(true);
    lm->addWidget(d->rdbDesistenciaVenda);
    lm->addWidget(d->rdbNovoFaturamento);
    corpo->addWidget(d->pnlMotivoCancelamento);

    d->pnlRecepcaoFisica = new ui::Panel(barra().Cliente, QStringLiteral("pnlRecepcaoFisica"));
    auto* lrf = new QHBoxLayout(d->pnlRecepcaoFisica);
    lrf->addWidget(new ui::Label(d->pnlRecepcaoFisica, QStringLiteral("Label4"), QStringLiteral("Recepção Física")));
    d->edtRecepcaoFisica = new ui::Edit(d->pnlRecepcaoFisica, QStringLiteral("edtRecepcaoFisica"));
    lrf->addWidget(d->edtRecepcaoFisica);
    d->spBtnPesquisaRecepFisica = new ui::SpeedButton(d->pnlRecepcaoFisica, QStringLiteral("spBtnPesquisaRecepFisica"), QStringLiteral("..."));
    lrf->addWidget(d->spBtnPesquisaRecepFisica);
    corpo->addWidget(d->pnlRecepcaoFisica);

    d->pnlPedidoDestino = new ui::Panel(barra().Cliente, QStringLiteral("pnlPedidoDestino"));
    auto* lp = new QHBoxLayout(d->pnlPedidoDestino);
    lp->addWidget(new ui::Label(d->pnlPedidoDestino, QStringLiteral("Label3"), QStringLiteral("Pedido Destino")));
    d->edtPedidoDestino = new ui::Edit(d->pnlPedidoDestino, QStringLiteral("edtPedidoDestino"));
    lp->addWidget(d->edtPedidoDestino);
    d->spBtnPesquisaPedidoDestino = new ui::SpeedButton(d->pnlPedidoDestino, QStringLiteral("spBtnPesquisaPedidoDestino"), QStringLiteral("..."));
    lp->addWidget(d->spBtnPesquisaPedidoDestino);
    d->btnTranferenciaExpedicao = new ui::SpeedButton(d->pnlPedidoDestino, QStringLiteral("btnTranferenciaExpedicao"),
                                                      QStringLiteral("Transferir Expedição"));
    d->btnTranferenciaExpedicao->setToolTip(QStringLiteral("Transferir Expedição do Pedido Origem para o Pedido Destino"));
    lp->addWidget(d->btnTranferenciaExpedicao);
    corpo->addWidget(d->pnlPedidoDestino);

    d->pnlRealizouTransferencia = new ui::Panel(barra().Cliente, QStringLiteral("pnlRealizouTransferencia"));
    auto* lr = new QHBoxLayout(d->pnlRealizouTransferencia);
    d->ckbRealizaTransferencia = new ui::CheckBox(d->pnlRealizouTransferencia, QStringLiteral("ckbRealizaTransferencia"),
                                                  QStringLiteral("Realizou Transferência dos Produtos Expedidos"));
    // Disabled so that the user cannot tick it: the tick is the proof of a finished transfer that
    // SpeedButton3Click looks at before it confirms.
    d->ckbRealizaTransferencia->setEnabled(false);
    lr->addWidget(d->ckbRealizaTransferencia);
    corpo->addWidget(d->pnlRealizouTransferencia);

    d->pnlDocumentosItensLeitor = new ui::Panel(barra().Cliente, QStringLiteral("pnlDocumentosItensLeitor"));
    auto* ld = new QVBoxLayout(d->pnlDocumentosItensLeitor);
    auto* grupo = new QGroupBox(QStringLiteral(" Documentos com Leitor "), d->pnlDocumentosItensLeitor);
    grupo->setObjectName(QStringLiteral("grpBoxVariasNotasSelecionadas"));
    auto* lg = new QVBoxLayout(grupo);
    d->grade = new QTableWidget(0, 5, grupo);
    d->grade->setObjectName(QStringLiteral("cxGrid2Level1NotasFat"));
    d->grade->setHorizontalHeaderLabels({QStringLiteral("Documento"), QStringLiteral("Recepção Física"), QStringLiteral("Pedido Destino"),
                                         QStringLiteral("Transferência Expedição"), QString()});
    d->grade->setSelectionMode(QAbstractItemView::ExtendedSelection);
    d->grade->horizontalHeader()->setStretchLastSection(true);
    lg->addWidget(d->grade);
    ld->addWidget(grupo);
    corpo->addWidget(d->pnlDocumentosItensLeitor);
    // Turns a user's edit of a cell into a call on the row. Row and text are copied first, because
    // the redraw at the end replaces the item. That redraw runs after success and after refusal
    // alike, since the firewall stops the abort: an accepted 4500 is shown again from the record,
    // and a refused text gives way to the stored value.
    QObject::connect(d->grade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (d->preenchendoGrade)
            return;
        const int linha = item->row();
        const QString texto = item->text();
        ui::firewall([&] {
            if (item->column() == kColRecepcao)
                defineRecepcaoLinha(linha, texto);
            else if (item->column() == kColDestino)
                defineDestinoLinha(linha, texto);
        });
        if (linha < int(d->documentos.size()))
            d->mostraLinha(linha);
    });
    // Moving to another document under "Desistência da Venda" checks its reception again.
    QObject::connect(d->grade, &QTableWidget::currentCellChanged, this, [this](int linha, int, int anterior, int) {
        if (d->preenchendoGrade || linha < 0 || linha == anterior || !d->rdbDesistenciaVenda->isChecked())
            return;
        ui::firewall([&] { validarRecepcaoFisica(); });
    });
    // Touches the controls of every panel, so it has to come after all of them exist. Nothing is
    // loaded yet, so pedeMotivo is false and the reason panels start hidden.
    d->aplicaMotivo();

    // Wraps each slot in the firewall, because many of them end a refusal with db::abort. It
    // listens to `clicked`, which a setChecked from code does not emit; the reason can therefore
    // be put back by code without running its handler again.
    auto clique = [this](QAbstractButton* b, void (TF_eDocCancelamento::*f)()) {
        QObject::connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(d->rdbDesistenciaVenda, &TF_eDocCancelamento::rdbDesistenciaVendaClick);
    clique(d->rdbNovoFaturamento, &TF_eDocCancelamento::rdbNovoFaturamentoClick);
    clique(d->btnTranferenciaExpedicao, &TF_eDocCancelamento::btnTranferenciaExpedicaoClick);
    // editingFinished comes on Enter and again when the focus leaves, so the exit may run twice
    // for one number. The second run finds the destination equal to the accepted one and moves no
    // boxes.
    QObject::connect(d->edtPedidoDestino, &QLineEdit::editingFinished, this,
                     [this] { ui::firewall([&] { edtPedidoDestinoExit(); }); });
    QObject::connect(d->edtRecepcaoFisica, &QLineEdit::editingFinished, this,
                     [this] { ui::firewall([&] { edtRecepcaoFisicaExit(); }); });
    clique(d->spBtnPesquisaRecepFisica, &TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick);
    clique(d->spBtnPesquisaPedidoDestino, &TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick);
    // In the grid Enter moves to the next document in the same column; F3 opens the search of
    // the reception or destination column.
    d->grade->installEventFilter(this);
    // F3 in the reception edit opens its search when that is enabled.
    d->edtRecepcaoFisica->installEventFilter(this);
    OnCloseQuery = [this](bool& podeFechar) { FormCloseQuery(podeFechar); };
    OnShow = [this] {
        TF_Single_Form5::FormShow();
        FormShow();
    };
    finishCreate();
}

// The order and reception edits lose their focus while Qt deletes the children, after the
// private part is gone: their exits must not run then.
TF_eDocCancelamento::~TF_eDocCancelamento()
{
    QObject::disconnect(d->edtPedidoDestino, nullptr, this, nullptr);
    QObject::disconnect(d->edtRecepcaoFisica, nullptr, this, nullptr);
}

// The length is taken without the blanks at both ends and with both limits included: 15 and 255
// characters pass, 14 and 256 are refused. It needs no form state, and a refusal leaves through
// db::abort, so SpeedButton3Click stops before it looks at anything else.
void TF_eDocCancelamento::validaJustificativa(const QString& justificativa)
{
    const qsizetype n = justificativa.trimmed().size();
    if (n < 15) {
        ui::dialogs().error(QStringLiteral("A justificativa deve conter no mínimo 15 caracteres!"));
        db::abort();
    }
    if (n > 255) {
        ui::dialogs().error(QStringLiteral("A justificativa deve conter no máximo 255 caracteres!"));
        db::abort();
    }
}

// Starts a fresh cancellation on each showing. Without the reset of vConfirma, a window shown
// again after a confirmed close would no longer undo its transfers. A manager without the
// paginaRomaneio callback counts as not being on that page.
void TF_eDocCancelamento::FormShow()
{
    d->vConfirma = false;
    d->vMotivoCancelamento = QStringLiteral("D");
    d->vRecepcaoFisica = d->vPedidoDestino = 0;
    configura(d->gerenciador.paginaRomaneio && d->gerenciador.paginaRomaneio());
}

// Resets both tracks and loads the reader-shipped documents. The ids of the selection must already
// be in CLAUSULA_IN under key 1. A recorded transfer is forgotten and not undone, so this must not
// be called while boxes moved by an unconfirmed transfer are waiting to come back.
void TF_eDocCancelamento::configura(bool notaFaturamento)
{
    d->vNotaFaturamento = notaFaturamento;
    d->oldPedido = d->pedidoTransferido = 0;
    d->origem = 0;
    d->edtPedidoDestino->clear();
    d->edtRecepcaoFisica->clear();
    d->ckbRealizaTransferencia->setChecked(false);
    d->vExistePedidoItensLeitor = false;
    d->vExigeRecepcaoFisicaDesistencia = d->vRecepcaoAutomatica = false;
    d->notaSaida = d->empresa = 0;
    d->documentos.clear();
    d->vVariosDocumentosComLeitor = false;
    // When this is false no document is loaded, pedeMotivo stays false and the window asks only
    // for the justification. The company settings also keep the false values given above.
    if (notaFaturamento && d->gerenciador.janela) {
        // The selected documents whose order has an item shipped with the box reader.
        db::Query leitor(QStringLiteral(
            "SELECT S.SEQUENCIAL_PEDIDO, S.SEQUENCIAL_NOTA_SAIDA, S.CODIGO_EMPRESA, S.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO"
            "  FROM KORVA_MAT.NOTA_SAIDA S JOIN KORVA_NFE.NOTA_FISCAL N ON N.ID_NOTA_FISCAL = S.ID_NOTA_FISCAL WHERE S.ID_NOTA_FISCAL IN"
            " (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND S.SEQUENCIAL_PEDIDO IS NOT NULL"
            " AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO I WHERE I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
            " AND I.MODO_EMBARQUE = 'L') ORDER BY N.DATA_CRIACAO, N.NUMERO_DOCUMENTO"));
        leitor.open();
        for (leitor.first(); !leitor.eof(); leitor.next()) {
            DocumentoComLeitor doc;
            doc.idNota = qint64(leitor.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            doc.numero = leitor.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
            doc.origem = leitor.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asFloat();
            doc.notaSaida = leitor.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat();
            doc.empresa = leitor.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat();
            d->documentos.push_back(doc);
        }
        // A document whose order has no item with shipping mode 'L' is not in the list at all.
        // With three selected and one of them shipped by the reader, the window behaves as for a
        // single document.
        d->vExistePedidoItensLeitor = !d->documentos.empty();
        if (!d->documentos.empty())
            d->empresa = d->documentos.front().empresa;
        // `origem` and `notaSaida` are filled for exactly one document. With more they remain 0,
        // and the tests for origem <= 0 then keep the single-document transfer and undo from
        // acting.
        if (d->umDocumento()) {
            d->origem = d->documentos.front().origem;
            d->notaSaida = d->documentos.front().notaSaida;
        }
        // The company's settings of the physical reception.
        db::Query parametros(QStringLiteral("SELECT NVL(EXIGE_RECEPCAO_CANCELAMENTO, 0) EXIGE, NVL(REALIZA_RECEPCAO_AUTO, 0) AUTOMATICA"
                                            "  FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa"));
        // The settings are those of the first listed document's company and hold for the whole
        // window. Without a settings row both stay off.
        parametros.paramByName(QStringLiteral("empresa")).setAsFloat(d->empresa);
        parametros.open();
        if (!parametros.isEmpty()) {
            d->vExigeRecepcaoFisicaDesistencia = parametros.fieldByName(QStringLiteral("EXIGE")).asInteger() == 1;
            d->vRecepcaoAutomatica = parametros.fieldByName(QStringLiteral("AUTOMATICA")).asInteger() == 1;
        }
        d->vVariosDocumentosComLeitor = d->variosDocumentos() && d->vExigeRecepcaoFisicaDesistencia;
        d->filtraSelecao();
    }
    d->mostraGrade();
    d->aplicaMotivo();
}

// Boxes moved for a new billing have no place under this reason, so they come back first. If that
// fails, the other button is checked again and the abort skips aplicaMotivo, which leaves the
// panels and the typed destination as they were.
void TF_eDocCancelamento::rdbDesistenciaVendaClick()
{
    if (!d->desfazerTransferencias()) {
        d->rdbNovoFaturamento->setChecked(true);
        db::abort();
    }
    d->aplicaMotivo();
}

// Nothing has to be undone here, since both transfer paths run only under "Novo Faturamento" and
// leaving that reason already brought the boxes back.
void TF_eDocCancelamento::rdbNovoFaturamentoClick()
{
    d->aplicaMotivo();
}

// Decides which destination is in force. Say 200 was accepted and received boxes: typing 300
// brings them back and makes 300 the accepted one; typing the origin order keeps 200 and its
// boxes; emptying the edit brings them back and leaves 0. If ValidaPedidoDestino aborts, oldPedido
// is untouched.
void TF_eDocCancelamento::edtPedidoDestinoExit()
{
    if (!d->pedeMotivo())
        return;
    ValidaPedidoDestino();
    double newPedido = double(numeroPedidoDestinoCanc(d->edtPedidoDestino->text()));
    // A refused destination leaves the accepted one in force (the edit keeps the text, which
    // neither the transfer nor OK take).
    if (newPedido > 0 && !ValidaPedido(d->origem, newPedido, d->oldPedido))
        newPedido = d->oldPedido;
    // Another destination: the boxes of the last transfer come back first; when they cannot,
    // the previous destination stays.
    if (d->oldPedido > 0 && d->oldPedido != newPedido && !d->desfazerTransferencias()) {
        // The number goes through qint64 because formatting a double directly switches to exponent
        // form for long values: 1234567.0 would read "1.23457e+06".
        d->edtPedidoDestino->setText(QString::number(qint64(d->oldPedido)));
        newPedido = d->oldPedido;
    }
    d->oldPedido = newPedido;
}

// Serves both the edit and the grid. The number typed in the edit wins unless the grid is the
// place for it; otherwise the current row's destination is checked, or the first document's when
// no row is current. No destination at all is accepted without a message, as whether one is
// required is decided on confirming.
void TF_eDocCancelamento::ValidaPedidoDestino()
{
    const int linha = d->grade->currentRow();
    DocumentoComLeitor* doc = linha >= 0 && linha < int(d->documentos.size()) ? &d->documentos[size_t(linha)] : nullptr;
    if (!doc && !d->documentos.empty())
        doc = &d->documentos.front();
    const bool daEdicao = !d->vVariosDocumentosComLeitor && !d->edtPedidoDestino->text().trimmed().isEmpty();
    const qint64 destino = daEdicao ? numeroPedidoDestinoCanc(d->edtPedidoDestino->text()) : (doc ? doc->destino : 0);
    // Done: the boxes went to this very destination and nothing was left behind.
    const bool novo = d->rdbNovoFaturamento->isChecked();
    // A finished transfer is not checked again, because the boxes just moved now count as the
    // destination's own and could make checaDestinoCancelamento refuse the very order that
    // received them. A tick left from another number does not help: the destination has to match
    // the one that took the boxes.
    const bool feita = novo
                       && ((d->pnlRealizouTransferencia->isVisibleTo(this) && d->ckbRealizaTransferencia->isChecked()
                            && double(destino) == d->pedidoTransferido)
                           || (d->gradeVisivel() && doc && doc->finalizada && doc->transferidoPara == destino));
    if (destino == 0 || feita)
        return;
    const double empresa = daEdicao || !doc ? d->empresa : doc->empresa;
    // The value is emptied at the place it came from: the edit together with its transfer mark, or
    // the row's record followed by a redraw. The row number is the distance of `doc` from the
    // start of the vector, which holds because the vector is not resized while this runs.
    checaDestinoCancelamento(*d->transferencia, destino, empresa, [&] {
        if (daEdicao && d->edtPedidoDestino->isVisibleTo(this) && d->edtPedidoDestino->isEnabled()) {
            d->edtPedidoDestino->clear();
            d->ckbRealizaTransferencia->setChecked(false);
        } else if (doc && doc->destino) {
            doc->destino = 0;
            d->mostraLinha(int(doc - d->documentos.data()));
        }
    });
}

// Returns false where other checks abort, so that the caller can fall back to the accepted
// destination. Own boxes refuse a new destination even when its load list has not shipped, which
// checaDestinoCancelamento lets pass.
bool TF_eDocCancelamento::ValidaPedido(double vOrigem, double vDestino, double vOldDestino)
{
    if (vOrigem == vDestino) {
        ui::dialogs().warning(QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "));
        return false;
    }
    // The accepted destination is exempt, since it may hold the boxes of our own transfer. With
    // 200 accepted and 6 boxes moved there, 200 passes again, while 300 holding 6 boxes is
    // refused.
    if (vDestino != vOldDestino && estadoDestinoCanc(vDestino, d->empresa).caixasDoPedido > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!"));
        return false;
    }
    return true;
}

namespace {

// The closed receptions of the outgoing invoice whose order was shipped with the box reader
// (any number when `recepcao` is 0).
const QString kSqlRecepcoesEncerradas = QStringLiteral(
    "SELECT R.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", R.DATA_RECEPCAO \"Data Recepção\" FROM KORVA_VEN.RECEPCAO_PRODUTO R"
    " WHERE NVL(R.TIPO_RECEPCAO, ' ') = 'N' AND R.DATA_ENCERRAMENTO IS NOT NULL AND R.CODIGO_EMPRESA = :empresa"
    "   AND R.SEQUENCIAL_NOTA_SAIDA = :nota AND (:recepcao = 0 OR R.ID_RECEPCAO_PRODUTO = :recepcao)"
    "   AND EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_SAIDA S JOIN KORVA_VEN.ITEM_PEDIDO I ON I.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO"
    "               WHERE S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND I.MODO_EMBARQUE = 'L')"
    "   AND EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_RECEPCAO_PRODUTO IR WHERE IR.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO)");

// Counts the rows of the shared reception query, which has no ORDER BY of its own and can
// therefore be wrapped as a subquery. A `recepcao` of 0 would match any closed reception of the
// invoice, so the callers return before calling with 0.
bool recepcaoEncerradaCancelamento(double empresa, double nota, qint64 recepcao)
{
    db::Query q(QStringLiteral("SELECT COUNT(*) N FROM (") + kSqlRecepcoesEncerradas + QStringLiteral(") X"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("nota")).setAsFloat(nota);
    q.paramByName(QStringLiteral("recepcao")).setAsFloat(double(recepcao));
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}

} // namespace

void TF_eDocCancelamento::edtRecepcaoFisicaExit()
{
    validarRecepcaoFisica();
}

// Works on the edit or, in grid mode or with an empty edit, on the reception stored in the current
// row. It returns quietly when there is nothing to check and aborts on a refusal, so callers can
// simply go on after it.
void TF_eDocCancelamento::validarRecepcaoFisica()
{
    const QString texto = d->edtRecepcaoFisica->text().trimmed();
    if (d->vVariosDocumentosComLeitor || texto.isEmpty()) {
        // The current document's reception, checked again: it may have been reopened since.
        const int linha = d->grade->currentRow();
        if (linha < 0 || linha >= int(d->documentos.size()) || d->documentos[size_t(linha)].recepcao == 0)
            return;
        const DocumentoComLeitor& doc = d->documentos[size_t(linha)];
        if (recepcaoEncerradaCancelamento(doc.empresa, doc.notaSaida, doc.recepcao))
            return;
        // The document number is put in the message when several documents are listed, so that the
        // user knows which row it is about.
        ui::dialogs().warning(d->vVariosDocumentosComLeitor
                                  ? QStringLiteral("Documento Nº ") + doc.numero
                                        + QStringLiteral(", não será possível cancelar a Nota porque a Recepção Física informada não foi "
                                                         "Encerrado! Por favor, verifique!")
                                  : QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! "
                                                   "Por favor, verifique!"));
        db::abort();
    }
    bool numero = false;
    const qint64 recepcao = texto.toLongLong(&numero);
    if (!numero || recepcao < 0) {
        ui::dialogs().warning(QStringLiteral("Informe o número da Recepção Física."));
        db::abort();
    }
    if (recepcao == 0)
        return;
    if (!recepcaoEncerradaCancelamento(d->empresa, d->notaSaida, recepcao)) {
        ui::dialogs().warning(QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, "
                                             "verifique!"));
        db::abort();
    }
}

// A search hook set on the form takes precedence over the global search, and with neither of them
// the click does nothing more than move the focus. A cancelled search gives a null or blank value
// and leaves the edit as it was.
void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick()
{
    if (d->edtRecepcaoFisica->isEnabled())
        d->edtRecepcaoFisica->setFocus();
    QVariant escolhida;
    if (pesquisaRecepcaoFisica) {
        escolhida = pesquisaRecepcaoFisica();
    } else if (F_PesquisaGlobal5) {
        // The search takes plain SQL text, so the parameters are written into a copy of the query.
        // Turning :recepcao into 0 makes its condition true for each row, which lists every closed
        // reception of the invoice. The qint64 casts keep long numbers out of exponent form.
        QString sql = kSqlRecepcoesEncerradas;
        sql.replace(QStringLiteral(":empresa"), QString::number(qint64(d->empresa)))
            .replace(QStringLiteral(":nota"), QString::number(qint64(d->notaSaida)))
            .replace(QStringLiteral(":recepcao"), QStringLiteral("0"));
        escolhida = F_PesquisaGlobal5->Open(sql + QStringLiteral(" ORDER BY 1 DESC"), 1, 2, 1, pgStyle::pgWordSearch);
    }
    if (!escolhida.isNull() && !escolhida.toString().trimmed().isEmpty()) {
        d->edtRecepcaoFisica->setText(escolhida.toString().trimmed());
        // Setting the text by code does not emit editingFinished, so the check has to be called by
        // hand for a chosen number.
        edtRecepcaoFisicaExit();
    }
}

// Offers approved orders on a load list that have no boxes yet. It does not look at whether the
// list has shipped or at similar and composed products, so a chosen order still has to go through
// the checks like a typed one.
QString TF_eDocCancelamento::sqlPesquisaPedidoDestino(double empresa)
{
    return QStringLiteral(
               "SELECT P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", P.CODIGO_CLIENTE \"Cliente\", C.NOME_FANTAZIA \"Nome Fantasia\","
               "       P.DATA_EMISSAO \"Data Emissao\""
               "  FROM KORVA_VEN.PEDIDO P LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"
               " WHERE P.SITUACAO = 'A' AND P.SEQUENCIAL_ROMANEIO IS NOT NULL AND P.CODIGO_EMPRESA = %1"
               "   AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.ITEM_PEDIDO_LOTE L JOIN KORVA_VEN.ITEM_PEDIDO I"
               "                   ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)"
               " ORDER BY 1 DESC")
        .arg(qint64(empresa));
}

// Shared by the edit and the grid. The hook takes precedence over the global search, and an empty
// QVariant, returned when neither is set, reads as "nothing chosen" to both callers.
QVariant TF_eDocCancelamento::escolhePedidoDestino(double empresa, int campoPadrao)
{
    if (pesquisaPedidoDestino)
        return pesquisaPedidoDestino();
    if (F_PesquisaGlobal5)
        return F_PesquisaGlobal5->Open(sqlPesquisaPedidoDestino(empresa), 1, campoPadrao, 3, pgStyle::pgWordSearch);
    return {};
}

void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick()
{
    if (d->edtPedidoDestino->isEnabled())
        d->edtPedidoDestino->setFocus();
    // The chosen number follows the same road as a typed one: into the edit and then through the
    // exit, which may still refuse it or bring back boxes moved before.
    const QVariant escolhido = escolhePedidoDestino(d->empresa, 2);
    if (!escolhido.isNull() && !escolhido.toString().trimmed().isEmpty()) {
        d->edtPedidoDestino->setText(escolhido.toString().trimmed());
        edtPedidoDestinoExit();
    }
}

// A row out of range throws before anything else, and under the other reason the call does
// nothing. The row's own company limits the search, not the company of the first document.
void TF_eDocCancelamento::pesquisaDestinoLinha(int linha)
{
    DocumentoComLeitor& doc = d->documento(linha);
    if (!d->rdbNovoFaturamento->isChecked())
        return;
    const QVariant escolhido = escolhePedidoDestino(doc.empresa, 1);
    if (!escolhido.isNull() && !escolhido.toString().trimmed().isEmpty()) {
        // The redraw sits in a destructor because defineDestinoLinha may leave by an abort after
        // it has already emptied the row's destination. The cell then still shows what the record
        // holds.
        struct MostraLinha {
            Private& p;
            int l;
            ~MostraLinha() { p.mostraLinha(l); }
        } mostra{*d, linha};
        defineDestinoLinha(linha, escolhido.toString());
    }
}

// Returning true keeps the key from the control. F3 in the reception edit is taken even when its
// search button is disabled, and the click() call runs the handler through its usual connection
// with the firewall around it.
bool TF_eDocCancelamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == d->edtRecepcaoFisica && evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F3) {
        if (d->spBtnPesquisaRecepFisica->isEnabled())
            d->spBtnPesquisaRecepFisica->click();
        return true;
    }
    if (objeto == d->grade && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Enter and F3 act just in the column that belongs to the chosen reason, the other one
        // being hidden; in the remaining columns the keys keep their normal effect through the
        // base class.
        const int coluna = d->rdbDesistenciaVenda->isChecked() ? kColRecepcao : kColDestino;
        const int linha = d->grade->currentRow();
        if (d->grade->currentColumn() == coluna && linha >= 0 && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            // The row's destination is checked before the focus moves on; a refusal keeps it.
            bool aceito = false;
            ui::firewall([&] {
                ValidaPedidoDestino();
                aceito = true;
            });
            // `aceito` stays false when the check aborts, because the firewall swallows the abort
            // and execution continues here. On the last row the focus stays where it is, and the
            // key is still consumed.
            if (aceito && linha + 1 < d->grade->rowCount())
                d->grade->setCurrentCell(linha + 1, coluna);
            return true;
        }
        if (d->grade->currentColumn() == coluna && linha >= 0 && tecla == Qt::Key_F3) {
            ui::firewall([&] {
                if (coluna == kColRecepcao)
                    pesquisaRecepcaoLinha(linha);
                else
                    pesquisaDestinoLinha(linha);
            });
            return true;
        }
    }
    return TF_Single_Form5::eventFilter(objeto, evento);
}

// The exit runs first, so that a number just typed is accepted and the boxes of an earlier
// destination are back before a new transfer starts. If it aborts, no transfer is opened.
void TF_eDocCancelamento::btnTranferenciaExpedicaoClick()
{
    edtPedidoDestinoExit();
    d->carregaDadosCancelamento();
    // Only the accepted destination takes the boxes (a refused one stays typed in the edit).
    if (d->vPedidoDestino < 1 || d->origem <= 0 || double(d->vPedidoDestino) != d->oldPedido)
        return;
    const bool terminou = d->transferencia->transfere(d->origem, d->vPedidoDestino);
    d->ckbRealizaTransferencia->setChecked(terminou);
    // Recorded even when the transfer did not finish, because part of the boxes may have moved. If
    // 7 of 10 went to order 200, the mark stays off and OK is refused, but closing the window
    // still knows that 200 is where the undo has to look.
    d->oldPedido = d->pedidoTransferido = d->vPedidoDestino;
    if (terminou)
        ui::dialogs().information(QStringLiteral("Transferência Concluída"));
    else
        ui::dialogs().warning(QStringLiteral("Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem "
                                             "transferidos para o Pedido de Destino! Por favor, clique novamente em \"Transferência Expedição\""));
}

// After a confirmed OK the undo returns true at once and the boxes stay at their destination. The
// filter is lifted only when the window may close; one that stays open keeps its selection limited
// to the listed documents.
void TF_eDocCancelamento::FormCloseQuery(bool& podeFechar)
{
    // An unconfirmed transfer is undone; when that fails the window stays open.
    podeFechar = d->desfazerTransferencias();
    if (podeFechar)
        d->desligaFiltro();
}

// The OK action. The checks come first and any refusal, by return or by abort, leaves the window
// open with nothing handed over. After them the order matters: filter off, values gathered, data
// given to the manager, transfer marked as confirmed, window closed.
void TF_eDocCancelamento::SpeedButton3Click()
{
    validaJustificativa(d->MemoJustificativaCancelamento->toPlainText());
    if (d->pedeMotivo()) {
        if (!d->rdbDesistenciaVenda->isChecked() && !d->rdbNovoFaturamento->isChecked()) {
            ui::dialogs().warning(QStringLiteral("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!"));
            db::abort();
        }
        if (d->variosDocumentos()) {
            // Every listed document needs its reception or its destination, and under "Novo
            // Faturamento" a finished transfer to it.
            const bool novo = d->rdbNovoFaturamento->isChecked();
            // Under "Desistência da Venda" with both reception settings off the grid is hidden and
            // no row is tested. The loop stops at the first incomplete row, so the user gets one
            // message at a time.
            if (d->gradeVisivel()) {
                for (const DocumentoComLeitor& doc : d->documentos) {
                    if (!novo && d->vExigeRecepcaoFisicaDesistencia && doc.recepcao == 0) {
                        ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção "
                                                             "Física encerrada para Documento Nº ")
                                              + doc.numero + QStringLiteral(",\r e a mesma se encontra sem preenchimento! Por favor, verifique!"));
                        return;
                    }
                    if (novo && doc.destino == 0) {
                        ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de "
                                                             "Destino para Documento Nº ")
                                              + doc.numero + QStringLiteral(",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!"));
                        return;
                    }
                }
            }
            if (novo) {
                for (const DocumentoComLeitor& doc : d->documentos) {
                    // A finished transfer counts only for the destination the row now asks for. A
                    // row asking for 300 whose boxes went to 200 is refused, and so is one whose
                    // last run left boxes behind.
                    if (!doc.finalizada || doc.transferidoPara != doc.destino) {
                        ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da "
                                                             "expedição pra serem transferidos para o Pedido de Destino! Por favor, clique "
                                                             "novamente em \"Transferência Expedição."));
                        return;
                    }
                }
            }
        }
        if (d->rdbDesistenciaVenda->isChecked() && d->umDocumento() && d->vExigeRecepcaoFisicaDesistencia) {
            if (d->edtRecepcaoFisica->text().trimmed().isEmpty()) {
                ui::dialogs().warning(QStringLiteral("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção "
                                                     "Física encerrada e a mesma se encontra sem preenchimento! Por favor, verifique!"));
                if (d->edtRecepcaoFisica->isEnabled())
                    d->edtRecepcaoFisica->setFocus();
                db::abort();
            }
            // Checked again on confirming, because the reception may have changed since the edit
            // was left.
            validarRecepcaoFisica();
        }
        if (d->rdbNovoFaturamento->isChecked() && d->umDocumento()) {
            if (d->edtPedidoDestino->text().trimmed().isEmpty()) {
                ui::dialogs().warning(QStringLiteral("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e "
                                                     "o mesmo se encontra sem preenchimento! Por favor, verifique!"));
                db::abort();
            }
            // Has to come before the comparison, which needs the number as it is now in the edit.
            // With boxes moved to 200 and 300 typed, vPedidoDestino becomes 300, differs from
            // pedidoTransferido and the confirmation is refused even though the mark is on.
            d->carregaDadosCancelamento();
            if (!d->ckbRealizaTransferencia->isChecked() || d->pedidoTransferido != d->vPedidoDestino) {
                ui::dialogs().warning(QStringLiteral("ATENÇÃO!\rNão é possível prosseguir com o Cancelamento porque restaram itens da "
                                                     "expedição pra serem transferidos para o Pedido de Destino! Por favor, clique "
                                                     "novamente em \"Transferência Expedição."));
                return;
            }
        }
    }
    // Lifted before UTILIZA_NFE is read below, so that the read and the manager's callback see the
    // whole selection and not just the listed documents.
    d->desligaFiltro();
    d->carregaDadosCancelamento();
    // The reprint choice goes back as 0 when the selected document's company uses NF-e.
    int reimprime = d->imprime;
    if (db::Query* s = d->selecao()) {
        db::Query& sel = *s;
        if (sel.active() && !sel.isEmpty() && sel.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1)
            reimprime = 0;
    }
    if (d->gerenciador.devolve)
        d->gerenciador.devolve(d->dados(true, reimprime));
    // Set after the manager's callback and before closing. If the callback throws, the transfer is
    // still unconfirmed and a later close brings the boxes back; set after closeForm, it would
    // come too late for the close query.
    d->vConfirma = true;
    closeForm();
}

// Runs no validation. The manager gets the gathered values marked as not confirmed, with reprint
// 0. vConfirma stays false, so the close that follows still undoes any transfer made in this
// window.
void TF_eDocCancelamento::B_SairClick()
{
    d->carregaDadosCancelamento();
    if (d->gerenciador.devolve)
        d->gerenciador.devolve(d->dados(false, 0));
    d->desligaFiltro();
    closeForm();
}

int TF_eDocCancelamento::imprime() const
{
    return d->imprime;
}

// Read when OK is pressed, so it has to be set before then. configura and FormShow do not reset
// it, and the choice holds from one showing to the next.
void TF_eDocCancelamento::setImprime(int escolha)
{
    d->imprime = escolha;
}

// Also needs the company's reception requirement, so it can be false while linhasDocumentos
// reports several rows.
bool TF_eDocCancelamento::variosDocumentosComLeitor() const
{
    return d->vVariosDocumentosComLeitor;
}

// Gives 0 for a single document even though the table holds a row for it, because that document is
// handled by the edits.
int TF_eDocCancelamento::linhasDocumentos() const
{
    return d->variosDocumentos() ? int(d->documentos.size()) : 0;
}

// The old reception is dropped before the new text is looked at, so any refusal leaves the row
// without one. Typing 31 over 28 stores 31 if it is closed for this row's invoice; otherwise the
// row ends at 0. With automatic reception the text is ignored and the record stays as it is.
void TF_eDocCancelamento::defineRecepcaoLinha(int linha, const QString& texto)
{
    DocumentoComLeitor& doc = d->documento(linha);
    if (d->vRecepcaoAutomatica)
        return;   // the reception is made automatically
    doc.recepcao = 0;
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return;
    bool numero = false;
    const qint64 recepcao = t.toLongLong(&numero);
    if (!numero || recepcao < 0) {
        ui::dialogs().warning(QStringLiteral("Informe o número da Recepção Física."));
        db::abort();
    }
    if (recepcao == 0)
        return;
    if (!recepcaoEncerradaCancelamento(doc.empresa, doc.notaSaida, recepcao)) {
        ui::dialogs().warning(QStringLiteral("Documento Nº ") + doc.numero
                              + QStringLiteral(", não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! "
                                               "Por favor, verifique!"));
        db::abort();
    }
    doc.recepcao = int(recepcao);
}

// The text is parsed before anything changes, so malformed text leaves the row's destination and
// its boxes alone. Then comes the undo, then the emptying, then the checks. With 200 in the row
// and boxes moved there, typing 300 brings them back first; if 300 is then refused, the row is
// empty and the boxes are at the origin.
void TF_eDocCancelamento::defineDestinoLinha(int linha, const QString& texto)
{
    DocumentoComLeitor& doc = d->documento(linha);
    const QString t = texto.trimmed();
    bool numero = t.isEmpty();
    const qint64 destino = t.isEmpty() ? 0 : t.toLongLong(&numero);
    if (!numero || destino < 0) {
        ui::dialogs().warning(QStringLiteral("Informe o número do Pedido de Destino."));
        db::abort();
    }
    // The same number again must not bring the boxes back, so an unchanged destination ends here
    // with its finished transfer intact.
    if (destino == doc.destino)
        return;
    // The boxes moved to the previous destination come back first; when they cannot, the
    // row keeps it.
    if (doc.transferidoPara > 0 && !d->vConfirma) {
        if (!d->transferencia->desfaz(doc.origem, doc.transferidoPara))
            db::abort();
        doc.transferidoPara = 0;
        doc.finalizada = false;
    }
    doc.destino = 0;
    if (destino == 0)
        return;
    if (double(destino) == doc.origem) {
        ui::dialogs().warning(QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "));
        db::abort();
    }
    // The destination was already set to 0 above, so there is nothing for `limpa` to empty and an
    // empty function is enough.
    checaDestinoCancelamento(*d->transferencia, destino, doc.empresa, [] {});   // a refused row stays empty
    doc.destino = int(destino);
}

// Works on the stored destination, which defineDestinoLinha has already checked, and not on the
// text in the cell. Clicking again runs the transfer again for the same pair of orders, which is
// how boxes left behind by an earlier run can follow.
void TF_eDocCancelamento::transfereLinha(int linha)
{
    DocumentoComLeitor& doc = d->documento(linha);
    if (!d->rdbNovoFaturamento->isChecked() || doc.destino <= 0)
        return;
    doc.finalizada = d->transferencia->transfere(doc.origem, doc.destino);
    // Recorded whether or not the run finished, so that desfazerTransferencias can find boxes
    // moved by a partial one. An unfinished run shows no message here; the mark in the row stays
    // off, and SpeedButton3Click refuses to confirm.
    doc.transferidoPara = doc.destino;
    d->mostraLinha(linha);
    if (doc.finalizada)
        ui::dialogs().information(QStringLiteral("Transferência Concluída"));
}

// Uses the row's own company and invoice, as the fields for a single document hold no invoice when
// several are listed. The chosen number passes through defineRecepcaoLinha, which checks it like a
// typed one, and the row is then redrawn to show it.
void TF_eDocCancelamento::pesquisaRecepcaoLinha(int linha)
{
    DocumentoComLeitor& doc = d->documento(linha);
    if (d->vRecepcaoAutomatica)
        return;
    QVariant escolhida;
    if (pesquisaRecepcaoFisica) {
        escolhida = pesquisaRecepcaoFisica();
    } else if (F_PesquisaGlobal5) {
        QString sql = kSqlRecepcoesEncerradas;
        sql.replace(QStringLiteral(":empresa"), QString::number(qint64(doc.empresa)))
            .replace(QStringLiteral(":nota"), QString::number(qint64(doc.notaSaida)))
            .replace(QStringLiteral(":recepcao"), QStringLiteral("0"));
        escolhida = F_PesquisaGlobal5->Open(sql + QStringLiteral(" ORDER BY 1 DESC"), 1, 1, 3, pgStyle::pgWordSearch);
    }
    if (!escolhida.isNull() && !escolhida.toString().trimmed().isEmpty()) {
        defineRecepcaoLinha(linha, escolhida.toString());
        d->mostraLinha(linha);
    }
}
