#pragma once
// TF_eDocCancelamento ("Cancelamento"): the modal window in which the user justifies the
// cancellation of the documents selected in the document manager. Each way out hands its
// data to the manager once (TF_eDoc::dadosCancelamento): OK, after its checks, with the
// cancellation confirmed; Sair unconfirmed; a window closed otherwise hands nothing, so the
// manager's cleared data (no cancellation) stays.
//
//     TF_eDocCancelamento dialogo(F_eDoc);
//     dialogo.showModal();
//     if (F_eDoc->cancelamento().confirmado) ...
#include "edoc/gerenciador/DadosCancelamento.h"

#include "shell/C_Form5.h"

#include <QVariant>

#include <functional>
#include <memory>

class TF_eDoc;
namespace platform::db { class Query; }

// What the dialog asks of the manager window that opens it: the window, its selection of the
// documents to cancel (nullptr: none), whether its load page is shown, and where the reason
// goes back.
struct GerenciadorCancelamento {
    QWidget* janela = nullptr;
    std::function<platform::db::Query*()> selecao;
    std::function<bool()> paginaRomaneio;
    std::function<void(const DadosCancelamento&)> devolve;
};

// The shipped-box moves a cancellation by "Novo Faturamento" needs (by default the transfer
// window TF_ExportacaoProdutosExpedidos): move every box of the origin order to the
// destination (true when nothing was left behind), and move them back (false when that
// cannot be done automatically).
class TransferenciaExpedicao {
public:
    virtual ~TransferenciaExpedicao() = default;
    virtual bool transfere(double origem, double destino) = 0;
    virtual bool desfaz(double origem, double destino) = 0;
    // The transfer window's product checks of an order, which make its boxes move by hand: a
    // product of a group of interchangeable products, a composed product in any item.
    virtual bool temSimilar(double pedido);
    virtual bool temComposto(double pedido);
};
std::unique_ptr<TransferenciaExpedicao> TransferenciaPelaJanela(QWidget* dono);

class TF_eDocCancelamento : public TF_Single_Form5 {
public:
    explicit TF_eDocCancelamento(GerenciadorCancelamento gerenciador, std::unique_ptr<TransferenciaExpedicao> transferencia = {});
    // Over the manager window (defined with the window, U_eDocCancelamentoNFe.cpp).
    explicit TF_eDocCancelamento(TF_eDoc* gerenciador, std::unique_ptr<TransferenciaExpedicao> transferencia = {});
    ~TF_eDocCancelamento() override;

    // A justification under 15 or over 255 characters: an error box and a silent abort.
    static void validaJustificativa(const QString& justificativa);

    // The reprint choice set by the caller, handed back as reimprime.
    int imprime() const;
    void setImprime(int escolha);

    // The panels for the selected documents: with `notaFaturamento` (the manager on its load
    // list) and one document whose order has reader-shipped items, the reason and, under
    // "Novo Faturamento", the destination order and its transfer.
    void configura(bool notaFaturamento);

    // Handlers (also driven by tests).
    void FormShow();
    void rdbDesistenciaVendaClick();
    void rdbNovoFaturamentoClick();
    void edtPedidoDestinoExit();
    // The destination in force (the edit's, else the current document's): nothing once its
    // transfer is done; otherwise an approved order of the document's company on a load list
    // that has not shipped with boxes, without similar or composed products (warning and
    // silent abort, a shipped destination also emptied).
    void ValidaPedidoDestino();
    // A newly typed destination: not the origin and, when it is not the one accepted before,
    // without shipped boxes of its own (a warning and false, no abort).
    bool ValidaPedido(double vOrigem, double vDestino, double vOldDestino);
    // The physical reception typed under "Desistência da Venda": a closed reception of the
    // document's outgoing invoice (warning and silent abort otherwise).
    void edtRecepcaoFisicaExit();
    void validarRecepcaoFisica();
    void spBtnPesquisaRecepFisicaClick();
    // The reception search (its number, or Null); empty: the global search over the closed
    // receptions of the document's outgoing invoice.
    std::function<QVariant()> pesquisaRecepcaoFisica;
    // The destination order searches (the edit's button, the grid column's F3): the open
    // orders of the document's company with a load list and no shipped box yet, highest first.
    void spBtnPesquisaPedidoDestinoClick();
    void pesquisaDestinoLinha(int linha);
    static QString sqlPesquisaPedidoDestino(double empresa);
    // The destination search (its order number, or Null); empty: the global search over
    // sqlPesquisaPedidoDestino.
    std::function<QVariant()> pesquisaPedidoDestino;
    void btnTranferenciaExpedicaoClick();
    void FormCloseQuery(bool& podeFechar);

    // Several selected documents with reader-shipped boxes: the grid " Documentos com Leitor "
    // (one row per such document, the manager's selection filtered to them while the window
    // is open), each row with its reception or destination and its own box transfer.
    bool variosDocumentosComLeitor() const;   // the grid asks a reception per document
    int linhasDocumentos() const;
    // Typing a row's reception (checked closed for that document) or destination (checked
    // like the single destination; a destination changed after a transfer moves the boxes
    // back first). A refused value leaves the row empty; warning and silent abort.
    void defineRecepcaoLinha(int linha, const QString& texto);
    void defineDestinoLinha(int linha, const QString& texto);
    void transfereLinha(int linha);   // the row's transfer button
    void pesquisaRecepcaoLinha(int linha);   // the reception column's search (pesquisaRecepcaoFisica)
    void SpeedButton3Click();   // OK
    void B_SairClick() override;   // Sair

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QVariant escolhePedidoDestino(double empresa, int campoPadrao);
    struct Private;
    std::unique_ptr<Private> d;
};
