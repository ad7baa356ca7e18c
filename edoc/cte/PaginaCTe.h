#pragma once
// The CT-e page of the manager window and the trip page it shares with the load road: the
// CT-e of a caller's list or of trips, their status and modes, send, resolve, discard,
// cancellation with the cargo-insurance endorsement, e-mails, XML, the DACTE, the voiding of
// numbers, the undoing of a manifestation, the observations, the freight letters and the
// fuelling orders. A kind of the manager (edoc/gerenciador/PaginaEDoc.h):
//
//     edoc::cte(*F_eDoc).gerenciarCTe();   // modal
#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "edoc/AverbacaoSeguro.h"

#include <functional>
#include <memory>

// One CT-e on its way to the manager server.
struct TCTe {
    int id_cte = 0;
    QStringList CTe;                // the TX2 lines
    QString chave_acesso, descricaoFormaEmissao, situacao, descricao_situacao;
};

namespace edoc {

class PaginaCTe final : public PaginaEDoc {
public:
    explicit PaginaCTe(TF_eDoc& gerenciador);
    ~PaginaCTe() override;

    // ---- the CT-e road (PaginaCTe.cpp): the CT-e page (CT-e under key 15) and the trip page
    // (trips under key 14), both filled by whoever opens the window.
    void gerenciarCTe();
    void gerenciarViagem();
    platform::db::Query& selecionarCTe();
    // The ticked rows of the CT-e list or of the trip list into key 1 (nothing is cleared).
    void marcarCTeSelecionados();
    void marcarCTeViagemSelecionados();
    // 1 when the CT-e's category marks it emitted by another system (0 without category).
    int retornaDocumentoEmitidoForaSistema(double id_cte);
    platform::db::Query& Q_CTeSelecionado();
    void remarcarSelecaoCTe(platform::db::Dataset& conjunto);
    void habilitaBotoesPorEspecieCTe();
    void carregarModosCTe();
    TFormaEmissao formaEmissaoSelecionadaCTe();
    void setarFormaEmissaoCTe(double id_cte, QString& descricaoFormaEmissao);
    QString retornaModoCTe();
    void alterarModoCTe(const QString& modo);
    void consultarStatusServicoCTe();
    void validarStatusCTe(const QString& retorno);
    bool verificaSelecaoEnvioCTe(const QString& operacao);
    void enviarCTe(platform::db::Query& ctes);
    void enviarLoteCTe(platform::db::Query& ctes, TRetornoManager& retorno);
    TRetornoManager consultarCTe(const QString& chave, double id_cte);
    void atualizarSituacaoCTe(const TRetornoManager& retorno, bool descartar);
    void gravarXMLCTe(const TRetornoManager& retorno);
    void exibirRetornoCTe(const TRetornoManager& retorno);
    void setarSituacaoCTeProcessamento(double id_cte);
    void setarSituacaoCTeDigitacao(double id_cte);
    void setarSituacaoCTeAutorizado(const TRetornoManager& retorno);
    void setarSituacaoCTeDenegado(double id_cte);
    void setarSituacaoCTeCancelado(const QString& chave, const QString& tipo, double id_cte);
    QString buscarXMLCancelamentoCTe(const QString& chave);
    void resolverCTeSelecionados(platform::db::Query& ctes);
    TRetornoManager resolverCTe(int id_cte, const QString& chave, const QString& numero);
    void descartarCTe(const QString& chave);
    bool verificaSelecaoCancelamentoCTe(platform::db::Query& ctes);
    QString validaRetornoCancelamentoCTe(const QString& retorno, double id_cte);
    void cancelarCTe(const QString& chave, double id_cte, const QString& numero);
    // True when a receivable title of the CT-e has an amount received (its cancellation is refused).
    bool cteComTituloRecebido(double id_cte);
    void gerenciaCancelamentoCTe(platform::db::Query& ctes);
    // The database side of the cancellation (TF_eDoc::executarCancelamentoNFe's CT-e twin):
    // the kept justification completed, korva_fis.pkg_cte.cancelar_cte(id, date as text, 'C').
    void executarCancelamentoCTe(double id_cte, const QString& data_cancelamento);
    // A row of another trip on the trip page: that trip's manifests on the MDF-e page.
    void Q_ViagemAfterScroll();

    // ---- mail and XML export of CT-e (PaginaCTeEmailXml.cpp), the CT-e branches of the two
    // facades above. Both checks refuse (warning, silent abort) a selection holding a CT-e
    // neither authorised nor cancelled, or an empty one.
    void verificaSelecaoExportaXMLCTe(platform::db::Query& ctes);
    void verificaSelecaoReenviarEmailCTe(platform::db::Query& ctes);
    // pasta/<key>.xml from the manager, replaced only by a successful export; raises
    // "Problemas ao exportar XML!" with the reason.
    void exportarXmlCTe(const QString& chave, const QString& pasta);
    // Each CT-e mailed to the billing addresses of the party that pays for it.
    void gerenciaReenvioEmailsCte(platform::db::Query& ctes);
    // One mail request per billing address of the entity; a refused address is a red line and
    // the others (and the caller's other CT-e) are still mailed.
    void enviarEmailCTe(const QString& chave, const QString& nome, const QString& numero, double id_entidade);

    // ---- cargo-insurance endorsement (PaginaCTeAverbacao.cpp)
    void btnAverbarSeguroClick();
    void averbarSeguroCTe(platform::db::Query& ctes);
    void processarAverbacaoCTe(platform::db::Query& ctes);
    TXMLAverbacao averbarDocumentoCTe(bool cancelando, double id_cte);
    void gravarRetornoAverbacao(const TXMLAverbacao& retorno, bool cancelando, double id_cte);
    platform::db::Query& selecionarCTeAverbacaoPendente();

    // ---- fuelling orders (PaginaCTeAbastecimento.cpp): prints (true) or previews (false) the
    // fuelling orders of the trips of the ticked CT-e, one page per order.
    void previewAbastecimentoViagem(bool p_imprimir);
    // The printer output and the preview of the orders (empty: the default printer without a
    // dialog, and the preview window).
    std::function<void(platform::report::Report&)> imprimeAbastecimentoNaImpressora;
    std::function<void(platform::report::Report&)> previewAbastecimento;

    // ---- DACTE (PaginaCTeDacte.cpp): the print and preview of the ticked CT-e. The server
    // prints (or renders as PDF) the authorised, cancelled and contingency CT-e; preview shows
    // the others in the conference reports (DACTE for conference; a paper CT its own).
    void imprimirCTe();
    void previewCTe();
    void Q_DacteConferenciaAfterOpen(platform::db::Dataset& q);
    void montaDacteConferencia(platform::report::Report& r, bool manual, platform::db::Query& conferencia,
                               platform::db::Query& documentos, platform::db::Query& servicos, platform::report::Pipeline& pCte,
                               platform::report::Pipeline& pDocs, platform::report::Pipeline& pServicos);
    // Opens the merged DACTE file (empty: the program's PDF viewer).
    std::function<void(const QString& arquivo)> abreArquivoDactes;

    // ---- freight letters (PaginaCTeCartaFrete.cpp): prints (true) or previews (false) the
    // letters of the ticked CT-e; a letter printed before goes the second-copy road: a
    // "Sem Valor" copy, or for the users of korva.parametros_usuario_2via a counted copy when
    // "Modo Rascunho." is cleared. A letter printed on paper is recorded once it printed.
    void imprimeCartaFrete(bool p_imprimir);
    void confirmarReimpressaoCartaFrete(platform::db::Query& impressas, bool p_imprimir);
    void imprimirOuVisualizarCartaFrete(platform::db::Query& cartas, bool p_imprimir, bool semValor);
    void registrarImpressaoCartaFrete(double sequencial_carta_frete);
    // The incoming invoices of the letters of the last print run (korva_fis.pkg_cte.
    // gerar_nota_entrada_carta_frete): every letter first printed, and every letter printed
    // before that has no incoming invoice yet. Run after the transport documents.
    void geraNotaEntradaCartaFrete();
    // The printer output of the letters (empty: the default printer without a dialog).
    std::function<void(platform::report::Report&)> imprimeCartaFreteNaImpressora;

    // ---- the trip page's buttons (PaginaCTe.cpp): "Desfazer Manifestação" undoes the
    // manifestation of each ticked CT-e in its own transaction, after the window's check of the
    // selection (TF_eDoc::verificaSelecaoFaturamento).
    void btnDesfazerFaturamentoCTeClick();
    void desfazerFaturamentoCTe(int id_viagem, int id_cte);
    // "Observações" of the trip page: the general observations of the first ticked CT-e,
    // written to every ticked one; refused (warning, silent abort) without a ticked CT-e or
    // with one that is not in typing.
    void btnObservacoesViagemClick();
    void verificarSelecaoObservacaoCTe(platform::db::Query& selecao);

    bool ativa() override;
    platform::db::Query& selecionar() override { return selecionarCTe(); }
    void enviar() override { enviarCTe(selecionarCTe()); }
    void resolver() override { resolverCTeSelecionados(selecionarCTe()); }
    void atualizarStatus() override { consultarStatusServicoCTe(); }
    void carregarModos() override { carregarModosCTe(); }
    bool alteraModo() override;
    void reenviarEmails() override;
    void marcarTodos(int valor) override;
    bool cancelaSelecao() override;
    bool exportaSelecao() override;
    void cancelar(const QString& chave, double id_cte) override { cancelarCTe(chave, id_cte, QString()); }
    void exportarXml(const QString& chave, const QString& pasta, double) override { exportarXmlCTe(chave, pasta); }
    bool imprime(bool visualiza) override;
    bool consulta(const QString& chave, double id, TRetornoManager& retorno) override;
    QString modoManager() override { return retornaModoCTe(); }
    bool inutiliza() override;
    bool documentosTransporte() override;

    // The page's tabs, lists and grids, made with the page: the load road shows a load's trip
    // beside the load list from the window's start.
    void montaPagina() override;
    // The CT-e list ("cte") and the trip list ("viagem").
    std::vector<Lista> listas() override;
    // The load road: the closed CT-e that carry the load's NF-e on the trip page, shown beside
    // the load list when there are some.
    bool carregaListaRomaneio(int sequencial_romaneio, int id_viagem) override;

private:
    // The page's own state, its tabs, lists and grids (PaginaCTePrivate.h).
    struct Estado;
    std::unique_ptr<Estado> m;
    TF_eDoc& g() const { return gerenciador(); }
    void criaAbasCTe();
    void criaBotoesViagem();
    void abreCTe(bool viagem);
};

// Registers the CT-e page (at the module's start-up; the entry below does it too).
void RegistraCTe();
// The CT-e page of the manager window.
PaginaCTe& cte(TF_eDoc& gerenciador);

} // namespace edoc
