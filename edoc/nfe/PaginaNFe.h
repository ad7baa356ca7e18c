#pragma once
// The NF-e of the manager window, a kind of the manager (edoc/gerenciador/PaginaEDoc.h): the
// toolbar of the NF-e, purchase-order and load pages (their lists and entry operations are
// the window's), the send road with its verdicts, resolve, discard and service status, the
// TX2 of each NF-e, the NF-e emission modes, the cancellation of an authorised NF-e, the
// re-mail and the XML export, the Supplier Pay and card steps of the load list's send, the
// DANFE print and preview with the conference copy, and the pending EPEC list.
//
//     edoc::RegistraNFe();                            // at the module's start-up
//     edoc::nfe(*F_eDoc).enviarNFeFacade(notas);      // what the toolbar's "Envia" runs
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include <functional>
#include <memory>

namespace edoc {

class PaginaNFe final : public PaginaEDoc {
public:
    explicit PaginaNFe(TF_eDoc& gerenciador);
    ~PaginaNFe() override;

    // ---- the send road (PaginaNFeEnvio.cpp)
    void enviarNFeFacade(platform::db::Query& notas);
    void enviarLoteNFe(platform::db::Query& notas, TRetornoManager& retorno);
    TRetornoManager reenviarNFeIgnorandoModo(const QString& id, const QString& chave);
    TRetornoManager verificarRetornoContingencia(int id, const QString& chave, bool consultarPelaChave, const QString& modo,
                                                 const QString& resposta);
    TRetornoManager consultarNFePorChave(const QString& chave, double id);
    void atualizarSituacaoNFe(const TRetornoManager& retorno, bool reenviarEPEC);
    void resolverNFeFacade(platform::db::Query& notas);
    TRetornoManager resolverNFe(int id, const QString& chave);
    void descartarNFe(const QString& chave);
    void consultarStatusServico();
    void gerarTX2NFe(TNFe& nfe);
    void atualizarNumeracaoNFe(platform::db::Query& selecao);
    // The steps that follow an authorisation, for the authorised NF-e of `notas`: the boletos
    // of their titles, the trips of their loads and their traceability.
    void etapasAposAutorizacao(platform::db::Query& notas);

    // ---- the NF-e emission modes (PaginaNFe.cpp): the mode change at the server, the mode
    // combo's list, each NF-e's emission form and contingency reason.
    void alterarModoManagerNFe(const QString& modo);
    void carregarModosNFe();
    void setarFormaEmissaoNota(int id_nota, int forma, const QString& justificativa);
    void atualizarFormaEmissaoNFe(TNFe& nfe);

    // ---- cancellation (PaginaNFeCancelamento.cpp): one authorised NF-e, refused unless
    // authorised; confirmed, its database side (TF_eDoc::executarCancelamentoNFe) and the
    // request to the manager run in one transaction that records C only when the manager then
    // consults it CANCELADA; otherwise it is rolled back and the NF-e stays A.
    void cancelarNFeAutorizada(const QString& chave, double id_nota_fiscal);
    // The recipient's cancellation XML of a cancelled NF-e; false, with the reason in `erro`,
    // when the manager has none or answers something else.
    bool consultarXMLCancelamentoDestinatario(const QString& chave, QString& xml, QString* erro = nullptr);

    // ---- re-mail and XML export (PaginaNFeEmailXml.cpp)
    void gerenciaReenvioemails(platform::db::Query& notas);
    // One mail request per billing address of the recipient; a refused address is a red
    // line and the others are still mailed.
    void reenviarEmailNFe(const QString& chave, const QString& nome_destinatario, const QString& numero, double id_entidade);
    // pasta/<key>.xml from the manager, replaced only by a successful export; raises with the
    // reason (the window's export says "Problemas ao exportar XML!").
    void exportarXmlNFe(const QString& chave, const QString& pasta);

    // ---- card checks of orders paid through the card checkout (PaginaNFeCartao.cpp), on the
    // load list's send: the NF-e about to be sent whose order's pre-authorisation expired, is
    // neither paid nor authorised, or covers less than the NF-e are logged in red and
    // returned (their situation untouched); after the authorisation each payment is
    // captured, a failure logged in red with the NF-e left authorised.
    struct ClienteCheckout {
        std::function<QString(const QString& pedido)> consultar, capturar;   // "OK" or the reason
    };
    ClienteCheckout clienteCheckout;   // empty: Cielo_API_Checkout::TCieloCheckout
    static ClienteCheckout checkoutPadrao();
    QList<double> consultarPagamentoCartao();
    void capturarPagamentoCartao();
    // The refused NF-e taken out of the selection (key 1) and `notas` reopened.
    void retiraRecusadasCartao(platform::db::Query& notas);

    // ---- Supplier Pay steps of the customers the financing scheme finances
    // (PaginaNFeSupplierPay.cpp): the pre-authorisation of the selection (key 1) before the
    // load list's send, which stops the send when refused; after the send and every resolve
    // the billing and the boletos of the authorised ones (and of `pendentes`, NF-e whose
    // billing is pending), each refusal a red line; the un-billing of a cancelled NF-e, which
    // raises when refused. A refused billing or un-billing keeps the NF-e's situation and
    // marks it pending.
    void validarPreAutorizacoesSupplierPay();
    void enviarFaturamentoSupplierPay(const QList<double>& pendentes = {});
    void solicitarBoletosSupplierPay(const QList<double>& pendentes = {});
    void cancelarFaturamentoSupplierPay(double id_nota_fiscal);
    // The NF-e of the visible page's list whose step is pending ("F" billing, "C" un-billing).
    QList<double> pendentesSupplierPay(const QString& etapa);

    // ---- the DANFE (PaginaNFeImpressao.cpp): the print of the ticked NF-e (the manager's
    // printer, or its PDFs merged for the default printer; a cancelled NF-e of a company that
    // prints the cancelled stamp in the conference copy) and the preview (the manager's PDFs
    // merged and opened, the others in the window's conference copy, TF_eDoc::relatorioConferencia).
    void imprimirNFe();
    void previewNFe();
    // The PDF the manager names for an NF-e, fetched only from the manager's own host and
    // only when it is a PDF, into the temporary folder as <key>.pdf; raises with the reason.
    QString baixarPdfNFe(const QString& chave);

    bool ativa() override;
    platform::db::Query& selecionar() override;
    void enviar() override;
    void resolver() override;
    void atualizarStatus() override { consultarStatusServico(); }
    void carregarModos() override { carregarModosNFe(); }
    bool alteraModo() override;
    void reenviarEmails() override;
    void marcarTodos(int valor) override;
    void cancelar(const QString& chave, double id_nota) override { cancelarNFeAutorizada(chave, id_nota); }
    void exportarXml(const QString& chave, const QString& pasta, double) override { exportarXmlNFe(chave, pasta); }
    bool imprime(bool visualiza) override;
    bool consulta(const QString& chave, double id, TRetornoManager& retorno) override;
    // The pending EPEC list over the window, modal.
    bool contingenciaEPEC() override;

private:
    // What the page keeps of its own (PaginaNFePrivate.h); the NF-e lists stay with the
    // window (TF_eDoc's accessors), the rest comes through moldura().
    struct Estado;
    std::unique_ptr<Estado> m;
    TF_eDoc& g() const { return gerenciador(); }
};

// Registers the kind "nfe"; a second call changes nothing.
void RegistraNFe();
// The NF-e page of a manager window (registering the kind first).
PaginaNFe& nfe(TF_eDoc& gerenciador);

} // namespace edoc
