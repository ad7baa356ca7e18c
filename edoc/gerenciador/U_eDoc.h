#pragma once
// TF_eDoc, "Gerenciador e-Doc": the fiscal-document manager window. It shows the company's
// own electronic documents of one business object on a page per kind and hands the toolbar's
// operations to the visible page's kind (edoc/gerenciador/PaginaEDoc.h; the NF-e's road is
// edoc/nfe/PaginaNFe.h); it keeps the lists, the emission modes' combo, the selection checks.
//
//     F_eDoc = new TF_eDoc(nullptr);
//     const TNFe nfe = F_eDoc->gerenciarNFe(idNotaFiscal);   // modal; the list ignores the result
//     delete F_eDoc; F_eDoc = nullptr;
//
// The operations of each part of the window live in their own file (U_eDoc*.cpp); the
// controls and datasets are found by their names (component<T>("btnEnvia")).
#include "edoc/gerenciador/DadosCancelamento.h"

#include "edoc/RetornoManager.h"
#include "shell/C_Form5.h"

#include "platform/ui/ResultPanel.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform::db { class Dataset; class Query; }
namespace platform::report { class Pipeline; class Report; }
namespace platform::ui { class TabSheet; }
namespace edoc { class Moldura; class PaginaEDoc; }
namespace boleto { class GerenciadorDocumentos; }
enum class TOperacaoBoleto;
class TF_eDocImpressaoBoleto;

// One document on its way to the manager server.
struct TNFe {
    int id_nota = 0;
    QStringList NFe;                // the TX2 lines
    QString chave_acesso, descricaoFormaEmissao, situacao, descricao_situacao;
};

// One manifest (MDF-e) on its way to the manager server.
struct TMDFe {
    int id_mdfe = 0;
    QStringList MDFe;               // the TX2 lines
    QString chave_acesso, descricaoFormaEmissao, situacao, descricao_situacao, retorno_completo;
};

class TF_eDoc : public TF_Single_Form5 {
public:
    explicit TF_eDoc(QWidget* owner = nullptr);
    ~TF_eDoc() override;

    // ---- entry operations (U_eDoc.cpp)
    TNFe gerenciarNFe(int id_nota_fiscal);
    void gerenciarOrdemCompra(int id_ordem_compra);
    void gerenciarRomaneio();

    platform::db::Query& retornaQueryAtiva();
    // One line of the progress log; black is regular, other colours bold; an empty text is
    // a separator line.
    void exibirLog(const QString& texto, platform::ui::ResultColor cor = platform::ui::ResultColor::Black);
    void limpaLog();
    void remarcarSelecao(platform::db::Dataset& conjunto);

    void FormShow();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    // The visible list of the frame's own pages (the CT-e and trip lists among them): 1 ticks
    // every row shown (on a load list the first 50 only, if the user says so), 0 none, -1 inverts.
    void marcarLista(int valor);
    void btnEnviaClick();
    void btnResolveClick();
    void btnCancelaClick();
    void btnInutilizaClick();   // the voiding dialog of the page's kind (U_eDocFacades.cpp)
    void btnAtualizaStatusClick();
    void CopiarChaveAcesso1Click();
    // ---- what the window shows when it opens (U_eDocExibicao.cpp): the click on the access
    // key opens its copy menu (ppChaveAcesso); the mode combo draws FS-DA unavailable while
    // the company does not allow it; the buttons of the visible page (a button whose road
    // answers no click stays hidden).
    void DBText4Click();
    void aplicaEstiloComboModo();
    void aplicaBotoesExibicao();
    // ---- a load list's trip (U_eDocRomaneioViagem.cpp): the CT-e issued for the load's NF-e
    // put the trip page beside the load list (at opening and on moving to another load's row);
    // changing page sets the manager up for the trip's CT-e or the load's NF-e.
    void Q_RomaneioAfterScroll();
    void verificarViagemRomaneio(int sequencial_romaneio);
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    void configurarAbaAtiva();

    // ---- start-up, certificate, EPEC control, guards (U_eDocInicio.cpp)
    void FormCreate();
    void configurarParametrosEDoc(const QString& cnpj = {});
    void VerificaVencimentoCertificado(const QString& tipo);
    void HabilitarControleContingenciaEPEC(bool habilitar);
    bool permiteContingenciaFSDA(double codigo_empresa);
    void desabilitarItemCombo(int indice, bool desabilitar);
    void consultarModoManager();
    // The user's temporary folder as the system gives it, with its closing separator (empty
    // when the system gives none): where the manager's PDFs and XML are downloaded.
    static QString GetNomeDiretorioTemp();
    void exibirAlertaComunicacao(bool exibir, const QString& mensagem);
    bool verificaCertificadoVencido(const QString& retorno);
    bool VerificaBO(int id_nfe);
    bool titulosReceberBaixados();
    QString impressoraEDocSelecionada();
    // ---- billing-date control (U_eDocDataFaturamento.cpp): the reason an open, closed or
    // missing billing day (korva_fis.controle_data_faturamento, "dd/mm/yyyy") refuses an
    // invoice's exit date, empty when it is that day; the check shows it and aborts silently.
    static QString recusaDataFaturamento(const QString& dataFaturamento, const QString& dataSaida, double codigo_empresa);
    static void validarDataFaturamento(const QString& dataFaturamento, const QString& dataSaida, double codigo_empresa);
    // With vParametroDataFaturamento() 1: every NF-e of the load list in normal emission
    // against vDataFaturamento() of vCodigoEmpresa(); the first refusal stops the operation.
    void validarDataFaturamentoRomaneio();
    // True when the company keeps ICMS collection guides and the cattle purchase order has
    // some: its settlement's entry NF-e cannot be cancelled.
    bool existeGuiaRecolhimento(double id_ordem_compra_gado, double codigo_empresa);
    void TimerAtualizaStatusTimer();
    void TimerStandByTimer();

    // ---- emission modes the kinds share (U_eDocModos.cpp; the NF-e's mode change and list:
    // edoc/nfe/PaginaNFe.h)
    QString validarStatus(const QString& retorno);
    void validarModo(const QString& retorno);
    void comboModoChange();
    void comboModoCloseUp();
    TFormaEmissao formaEmissaoSelecionada();
    QString motivoContingenciaSelecionado();
    void carregarMotivosContingencia(const QString& lista);
    void TrataIndicadoresContingencia(const TFormaEmissao& forma);
    void exibirRetornoDocumento(const TRetornoManager& retorno, const QString& rotulo);

    // ---- facades and mode lists (U_eDocFacades.cpp)
    void enviarFacade();
    void resolverFacade();
    void atualizarStatusFacade();
    void alterarModoFacade();
    void cancelarFacade();
    // The voiding dialog of the page's kind: CT-e numbers on the CT-e pages, NFS-e numbers on
    // the NFS-e page, NF-e numbers otherwise; the manifests' voiding is not built ("Falta
    // Desenvolver!").
    void inutilizarFacade();
    // Q_ParametrosVendas reopened for the company of the visible list's current row, before
    // the manifests' or CT-e's cancellation.
    void reabreParametrosVendasCancelamento();

    // ---- selection, buttons, checks, cancellation loops (U_eDocSelecao.cpp)
    platform::db::Query& selecionarNFe();
    void habilitaBotoesNFe(bool habilitar, bool reabilitarDocumentos = false);
    bool validarSelecaoEnvio(const QString& operacao);
    void verificaSelecaoCancelamento(platform::db::Query& notas);
    void gerenciaCancelamento(platform::db::Query& notas);
    QString modeloDocumentoNota(double id_nota);
    double tipoDocumentoNota(double id_nota);
    // The reason dialog and the per-document cancellation, given by the cancellation's road;
    // while they are missing the cancel button stays hidden.
    std::function<DadosCancelamento(const QString& tipoDocumento)> dialogoCancelamento;
    std::function<void(const QString& chave, double id_nota_fiscal)> cancelarNFe;

    // ---- cancellation's shared side (U_eDocCancelamentoNFe.cpp): the reason kept, the
    // database side of the NF-e, of a printed invoice and of the NFS-e (the NF-e kind's
    // cancellation of an authorised NF-e: edoc/nfe/PaginaNFe.h)
    // Keeps what the reason dialog handed back until its next call.
    void dadosCancelamento(const DadosCancelamento& dados);
    const DadosCancelamento& cancelamento() const { return vDadosCancelamento; }
    // The database side of a cancellation, inside the caller's transaction: a blank kept
    // justification becomes the document's own, else "Erro na Digitação da Nota Fiscal"; the
    // current user is registered (KORVA.PKG_KORVA.SET_USUARIO) before the package call. The
    // NF-e's (korva_nfe.pkg_nota_fiscal.cancelar_nfe with the kept reprint flag, reason,
    // reception and destination order, the document's own when several documents carry
    // reader-shipped boxes) raises the package's translated message; the CT-e's
    // (korva_fis.pkg_cte.cancelar_cte, 'C', the date as text, edoc/cte/PaginaCTe.h) its own message.
    void executarCancelamentoNFe(double id_nota_fiscal, const QDateTime& data_cancelamento);
    // What an authorised NF-e or NFS-e must pass before its cancellation, warned and false at
    // the first that fails: the note (`situacao`, blank when no row) "Autorizada", no MDF-e on
    // its way carrying it (neither in typing nor cancelled), the reason dialog confirmed. Clears
    // the manager's last cancellation message before the confirmation is read.
    bool podeCancelarAutorizada(double id_nota_fiscal, const QString& situacao);
    // The kept justification, when blank, made the document's own (`sqlPropria`, the document
    // by :1), else "Erro na Digitação da Nota Fiscal".
    void completaJustificativaCancelamento(const QString& sqlPropria, double id);
    // The last cancellation's message, which the kinds' cancellations set and show.
    QString mensagemCancelamento() const;
    void setMensagemCancelamento(const QString& mensagem);

    // ---- mail and XML export (U_eDocEmailXml.cpp): the dispatch to the page's kind (the
    // NF-e's: edoc/nfe/PaginaNFe.h), the selection checks, the XML export's loop
    void btnReenviaClick();
    void btnExportaClick();
    void reenviarEmailFacade();
    void exportarXmlFacade();
    // Both refuse (warning, silent abort) a selection holding a document neither authorised
    // nor cancelled, or an empty one.
    void verificaSelecaoReenviarEmail(platform::db::Query& notas);
    void verificaSelecaoExportaXml(platform::db::Query& notas);
    // The mail request of a document to each billing address of `email` (the manager path
    // names the document kind); success lines name `documento` and the recipient, a refused
    // address is a red line naming `documentoFalha` and the address, and the others still go.
    void enviaEmailPorEndereco(platform::db::Query& email, const QString& caminho, const QString& chave,
                               const QString& assunto, const QString& texto, const QString& documento,
                               const QString& documentoFalha, const QString& numero, const QString& nome,
                               bool reabilitarDocumentos);
    void gerenciaExportacao(platform::db::Query& notas, const QString& caminho);
    // One document's XML exported by the visible page's kind into `pasta`; a failure is shown
    // and raised as "Problemas ao exportar XML!" with the reason.
    void exportarXmlDocumento(const QString& chave, const QString& pasta, double id_nota);

    // ---- observations of the selected NF-e (U_eDocObservacao.cpp): notes in typing are
    // edited, cancelled notes alone shown read-only, any other selection refused.
    void btnObservacoesRomaneioClick();
    void btnObservacoesCompraGadoClick();
    void verificaSelecaoObservacoes(platform::db::Query& notas);
    void observacoes();

    // ---- boletos of the receivable titles after an NF-e send (U_eDocBoletos.cpp). The remittance
    // type of the first title's account (retornaTipoRemessa: "SM" when none) chooses the road:
    // SM the boleto window for the authorised NF-e of the selection (typed line present:
    // resend), PM and PA the registration platform for the titles of the visible page (the
    // load lists, or the NF-e); any other type nothing. Errors are red lines.
    void gerarBoletosNFe(platform::db::Query& selecao);
    void enviarBoletosNFe(platform::db::Query& selecao, TOperacaoBoleto operacao);
    // Every account and species of the titles of the NF-e under key 7 is homologated for
    // boletos (card titles pass); false also when there are no titles.
    bool verificaContasBoleto();
    // The boleto window's run for the SM road (empty: GerenciarGeracaoBoleto(operacao, true, false)).
    std::function<bool(TF_eDocImpressaoBoleto& janela, TOperacaoBoleto operacao)> gerarBoletosJanela;
    QString retornaTipoRemessa();
    // Own numbers for the titles without one (a failure is a red line and the title is not
    // sent), registration, situation, PDF; keys 9, 10, 12 and 13 are cleared at the end.
    void gerenciarBoletosPlugBoleto();
    // One title's own number in a transaction of its own (joining an open one); false, with
    // the translated reason, when the numbering refuses.
    bool gerarNossoNumero(double sequencial_titulo_receber, QString* erro = nullptr);
    // The manager as the boleto window's document manager while the returned object lives.
    std::unique_ptr<boleto::GerenciadorDocumentos> registrarGerenciadorBoletos();
    struct RoteiroPlugBoleto;
    void reabrirNotasPlugBoleto(RoteiroPlugBoleto& r);
    void reabrirParametrosPlugBoleto(RoteiroPlugBoleto& r);

    // ---- print and preview (U_eDocImpressao.cpp): the page's kind prints its own (the NF-e's
    // DANFE: edoc/nfe/PaginaNFe.h); the NFS-e page's here.
    void btnImprimeClick();
    void btnPreviewClick();
    void imprimeFacade();
    void previewFacade();
    // The NFS-e page's preview: the manager's PDFs of the ticked NFS-e it renders, merged and
    // opened; the others in the NFS-e conference copy.
    void previewNFSe();
    // The PDF the manager names for an NFS-e (by the company's city, RPS number and series),
    // fetched only from the manager's own host and only when it is a PDF, into the temporary
    // folder as <number>.pdf; raises with the reason.
    QString baixarPdfNFSe(const QString& numero, const QString& serie, const QString& chave);
    // The conference copy of the NFS-e under key 5, with each note's instalments and items.
    platform::report::Report& relatorioConferenciaNFSe();
    // Where a merged PDF goes: the default printer, the viewer. Replaceable (tests);
    // by default ImprimeArquivo and AbreArquivo.
    std::function<bool(const QString& arquivo)> imprimeArquivoPdf, abreArquivoPdf;
    // The conference copy of the NF-e under key 5 of KORVA.CLAUSULA_IN, printed (false) or
    // shown (true). Replaceable (tests); by default the printer, or TF_Preview.
    std::function<void(platform::report::Report& relatorio, bool visualizar)> exibeConferencia;
    platform::report::Report& relatorioConferencia();
    // The documents of key 5 the conference copy reads, and its print (exibeConferencia, or
    // the default printer).
    platform::db::Query& documentosConferencia();
    void imprimeConferencia();

    // ---- the CT-e and trip lists (their road: edoc/cte/PaginaCTe.h): the display formats of
    // both lists, shared with the load road's trip page.
    void Q_CteAfterOpen(platform::db::Dataset& q);
    // One document consulted by key at the manager: a CT-e on the CT-e pages, else an NF-e.
    TRetornoManager consultarDocumento(const QString& chave, double id);


    // ---- the MDF-e page (its road: edoc/mdfe/PaginaMDFe.h): the page is the visible one; the
    // display formats of its list; its ticked manifests under key 1 of KORVA.CLAUSULA_IN.
    bool paginaMDFeAtiva();
    void Q_MDFeAfterOpen(platform::db::Dataset& q);
    platform::db::Query& selecionarMDFe();
    // The carrier e-mail of the loads of the authorised NF-e of the selection (U_eDocTransportadora.cpp):
    // one queued notification per carrier address and e-mail of at most ten invoices.
    void EnviarEmailTransportadora(platform::db::Query& notas);
    // The customers' shipping files of the selection's NF-e (U_eDocArquivoExpedicao.cpp).
    void enviarArquivoExpedicao(platform::db::Query& selecao);
    // The MDF-e page beside a load's or a trip's tab when that load (its master) or trip has manifests.
    void verificaMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem);
    void habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem);
    // True when a manifest that lists the NF-e (id_cte 0) or the CT-e (id_nota_fiscal 0) is
    // neither in typing nor cancelled; `descricao` gets that manifest's situation.
    bool existeMDFeAtivo(double id_cte, double id_nota_fiscal, QString* descricao = nullptr);

    // ---- the load page's prints (U_eDocRomaneioImpressao.cpp): the commitment term of the
    // loads of the ticked NF-e, through the document model of the company's sales parameters
    // (ID_DOCUMENTO_TERMO_COMPROMISSO), and the load list as a spreadsheet.
    void btnTermoCompromissoClick();
    void btnExportaRomaneioExcelClick();
    // The loads of the ticked rows of the load grid, one a line (CR LF), in load order.
    QString romaneiosTermoCompromisso();
    // The document-model printer, window-less, on the model with SEQUENCIAL_ROMANEIO = the
    // loads; set at start-up by the printing library.
    static inline std::function<void(double id_modelo, const QString& romaneios)> imprimeTermoCompromisso;

    // ---- reports of the window (U_eDocComprovantes.cpp), the DACTE's and the delivery documents'.
    // A report of the window to the screen (visualiza) or the default printer; set, it takes
    // the report instead (a caller's own output).
    std::function<void(platform::report::Report&, bool visualiza)> saidaRelatorio;
    // A print with no default printer, or one the printer refused, is said and the report is
    // shown in the preview instead, where it prints or is saved as PDF.
    void exibeRelatorio(platform::report::Report& r, bool visualiza);
    // Whether the computer has a default printer (replaceable: tests).
    std::function<bool()> haImpressoraPadrao;

    // ---- delivery documents of the ticked NF-e and the EPEC button (U_eDocComprovantes.cpp):
    // the receipt and the stub list of the NF-e that are authorised, cancelled or denied,
    // issued in contingency, or of an order category that allows documents without fiscal
    // value; the chooser TF_eDoc_Impressao_Comprovantes asks which and how.
    void btnComprovanteClick();
    int permiteDocSemValidadeFiscal(double id_nota_fiscal);
    void imprimeComprovante(int linhas, bool Visualiza);
    void imprimirRelacaoCanhotos(bool Visualiza);
    void Q_CanhotosAfterOpen(platform::db::Dataset& q);
    // Opens the list of the pending EPEC documents, in the normal mode only.
    void btnContingenciaClick();
    // The EPEC list window, modal, owned by the manager; set by the window's own unit.
    static inline std::function<void(TF_eDoc&)> abreContingenciaEPEC;

    // ---- printer preference (U_eDocPreferencias.cpp): loaded at show, saved at close
    void carregarPreferenciasImpressao();
    void CheckUtilizaImpressaoEdocClick();
    void carregarImpressorasEDoc(const QString& lista, const QString& impressora);
    void ComboBoxImpressorasCloseUp();
    void gravarPreferenciasImpressao();
    void FormClose();

    // ---- transit guides and sanitary certificates (U_eDocCertificados.cpp)
    // An outgoing invoice of the selection as the certificate dialog takes it: its key, its
    // company, and the company's city and name that the dialog prints.
    struct NotaCertificado {
        double sequencial_nota = 0;
        int codigo_empresa = 0;
        QString cidade, nome_empresa;
    };
    // The certificate dialog, shown modally for one invoice; set once at start-up by the
    // printing library. Without it "Certificados" stays hidden.
    static inline std::function<void(const NotaCertificado&)> abreCertificado;
    // The CT-e transport-document printer ("Documentos" of the CT-e and trip pages) on the
    // CT-e stored under key 16 of KORVA.CLAUSULA_IN, modal; set at start-up by the printing
    // library.
    static inline std::function<void()> abreDocumentosTransporte;
    // "Documentos" (U_eDocDocumentos.cpp), also on the print panel: by the remittance type of
    // the company's default account the registration platform (PM, PA), nothing (another type)
    // or, for SM, the duplicatas, the boletos, the return voucher and the delivery stubs not
    // returned of the selected NF-e; on the CT-e, trip and MDF-e pages the transport documents
    // of the ticked CT-e.
    void btnDocumentosClick();
    // The duplicata statement for the duplicata routines, chosen by the business line of the
    // first document's company, its load list's distribution and representatives.
    void escolherSqlDuplicata(platform::db::Query& documentos);
    QString sql_impressao_duplicata() const;
    // The four duplicata statements by their query name ("Q_Impressao_Duplicata",
    // "Q_Impressao_Duplicata_MetodoC", "Q_Duplicata_Marchant", "Q_DuplicataSemTitulo").
    static QString sqlDuplicata(const QString& nome);
    // The duplicata routines of the installations, by the upper-case value of the setting
    // imprime_duplicata that names them: a library that offers one registers it at start-up
    // (it reads sql_impressao_duplicata()); a homologated value without routine ends in
    // "Não foi possível executar a impressão da(s) duplicata(s)!".
    static inline std::map<QString, std::function<void(TF_eDoc&)>> rotinasImpressaoDuplicata;
    // Shown on the NF-e page for an authorised outgoing invoice (ORIGEM and SITUACAO "A").
    void exibeBotaoCertificados();
    void BtnCertificadosClick();
    // The papers of a document print only when it is authorised, or in typing or processing
    // issued in contingency: walks the selection from its current row; warning and silent
    // abort for any other document or for none.
    void verificaSelecaoAutorizada(platform::db::Query& selecao);

    // ---- the NFS-e page (its road: edoc/nfse/PaginaNFSe.h): the page "NFSe" is the visible
    // one; its ticked notes under key 1 of KORVA.CLAUSULA_IN, in Q_NFeSelecionada.
    bool paginaNFSeAtiva();
    platform::db::Query& selecionarNFSe();

    // ---- invoice-form print panel of a company without NF-e (U_eDocFormulario.cpp):
    // the selected invoices printed on their order category's form layout after the user
    // confirmed the first form's number, each marked printed (A, "Impressa") once printed;
    // the cancellation of printed invoices in full ("Integral") or of the form ("Formulário").
    void btnImprimeNotaClick();
    void imprimirFormularioNota(platform::db::Query& notas);
    bool validarSelecaoImpressao();
    void AtribuiPropriedadesImpressora();
    // Raises "Problemas ao setar a situação da Nota para Impressa! " and the reason.
    void setarSituacaoNotaImpressa(double id_nota_fiscal);
    void BtnCancelaIntegralClick();
    void BtnCancelaFormularioClick();
    void cancelarImpressao(int pImprime);
    void habilitaControlesImpressao(bool habilitar, bool habilitarCasoException);
    void cancelarNotaImpressa(double id_nota_fiscal);
    // What the printing library gives the panel at start-up: the custom paper form of the
    // print job ("Custom", 18 by 18 cm), and the invoice and item queries (by :id_nota_fiscal)
    // the stored layouts read through "RBpp_NotaFiscal" and "RBpp_ItemNota". Unset: "Imprime"
    // refuses with a message.
    struct FormularioNotaFiscal {
        std::function<void()> atribuiPropriedadesImpressora;
        std::function<QString()> sqlNotaFiscal, sqlItemNota;
    };
    static inline FormularioNotaFiscal formularioNotaFiscal;
    // Where one laid-out form goes (tests); empty: the printer `impressora` (blank: the
    // system's default).
    std::function<void(platform::report::Report& formulario, const QString& impressora)> imprimeFormularioNotaFiscal;
    // ---- undo billing (U_eDocDesfazerFaturamento.cpp): "Desfazer Faturamento" on the load
    // list undoes the billing of each ticked order in its own transaction (rows done before
    // an error stay undone); "Desfazer Manifestação" on the trip page the ticked CT-e's.
    void btnDesfazerClick();
    // Refuses (warning, silent abort) an empty selection, or a document that is neither in
    // typing, nor of a billed order, nor a redelivery, nor a CT-e imported from a third party.
    void verificaSelecaoFaturamento(platform::db::Query& selecao);
    void Q_RomaneioAfterOpen(platform::db::Dataset& q);
    // The load road's steps inside each order's undo, replaceable (tests); empty: the load
    // road's own (postarReclassificacaoDesfazer with "D", which raises on a refusal; the
    // invoice's korva_ven.controle_icmsst_retido rows, atualizarUnidadesICMSSTRetido and
    // excluirControleICMSSTRetido).
    struct PassosDesfazerFaturamento {
        std::function<void(const QString& romaneio, const QString& operacao)> reclassificacao;
        std::function<bool(double sequencial_nota_saida)> possuiControleICMSST;
        std::function<void(double sequencial_nota_saida)> devolveControleICMSST;
    };
    PassosDesfazerFaturamento& passosDesfazerFaturamento();

    // ---- the kinds of document this window hosts (edoc/gerenciador/PaginaEDoc.h): the page of
    // the kind registered under `nome`, made on first demand when the kind registered after the
    // window was made; nullptr for a kind not registered.
    edoc::PaginaEDoc* pagina(const QString& nome);
    // The page of a registered kind that is the visible one (the NF-e kind's: the NF-e, order
    // or load list on view, opened by its entry operation); nullptr when none is.
    edoc::PaginaEDoc* paginaAtiva();
    // The page the toolbar works on: the visible kind's, else the NF-e kind's, the frame's
    // own lists being NF-e lists (nullptr only when "nfe" is not registered).
    edoc::PaginaEDoc* paginaDaBarra();
    // What the window offers its kinds (edoc/gerenciador/Moldura.h); a page reaches it through
    // PaginaEDoc::moldura().
    edoc::Moldura& moldura();
    // The current page (shown or not) is the list `lista` (empty: the first) of the kind `tipo`.
    bool paginaCorrenteDoTipo(const QString& tipo, const QString& lista = {});

    // ---- manager mode settings (U_eDocConfiguracoesManager.cpp)
    // The manager's NumeroAutomatico of "NFE", "NFCE", "CTE" or "MDFE" (empty for another kind).
    QString retornaNumeroAutomatico(const QString& tipo);
    // Asks the manager to print the taxable unit ("1") when an item of an NF-e under key 1 has
    // a commercial unit other than its taxable unit, or the installation is one the setting
    // INSTALACOES_IMPRIME_UNIDADE_TRIBUTAVEL names; else "0". An exception reply raises.
    void setarImprimirUnidadeTributada();
    // The environment the manager's NFC-e status reports (empty when it reports none).
    QString ambienteStatusNFCeManager();

    // ---- trip monitoring and traceability of the sent NF-e (U_eDocMonitoramento.cpp)
    // Each load of the NF-e under key 1 whose carrier is monitored, without pending invoices
    // and not yet sent ('P'), sent under its master load's number; each failure a red line,
    // the next load goes on. Gives the number of loads it tried to send.
    int enviarXMLViagemMonitoramento();
    // The sent trips ('A' or 'M') of loads left without pending or issued invoices, cancelled.
    void cancelarIntegracaoViagem();
    // Each load of issued invoices to traceability clients; a failure is a red line naming
    // the load and the next load goes on.
    void enviarRomaneiosSafeTrace();
    void BtnMonitoramentoClick();

    // ---- the load road's side steps (U_eDocRomaneioControles.cpp)
    // Gives the withheld ICMS-ST units of the outgoing invoice back to the other invoices'
    // control rows, and deletes its own rows; both inside the caller's transaction.
    void atualizarUnidadesICMSSTRetido(const QString& sequencialNotaSaida);
    void excluirControleICMSSTRetido(double sequencialNotaSaida);
    // Tells the integration webhook about the load's reclassification (operation "D" on an
    // undo); raises "Erro ao comunicar com o WebHooks ..." so that the caller rolls back.
    void postarReclassificacaoDesfazer(const QString& sequencialRomaneio, const QString& operacao);
    // True when a slaughter batch settled by the cattle purchase order belongs to a closed
    // SIGSIF slaughter apuration of its day.
    bool existeApuracaoSigSifFechada(double idOrdemCompra);

    // ---- state the other parts and callers read
    QString ServerURL() const;
    QString delimitador() const;
    platform::ui::ResultPanel* RichProgresso() const;
    platform::db::Query& Q_NFe();
    platform::db::Query& Q_Romaneio();
    platform::db::Query& Q_OrdemCompra();
    // The tabs of the NF-e, purchase-order and load lists.
    platform::ui::TabSheet* TabSheetNFe() const;
    platform::ui::TabSheet* TabSheetOrdemCompra() const;
    platform::ui::TabSheet* TabSheetRomaneio() const;
    platform::db::Query& Q_NFeSelecionada();
    // The sales settings (korva_ven.parametros) of the company whose documents are handled;
    // the cancellation reopens it for the current document's company.
    platform::db::Query& Q_ParametrosVendas();
    // The manager did not answer at show: the processes run without control.
    bool FSemControle() const;
    // The company's trip monitoring and traceability integration (sales settings).
    bool utilizaSistemaMonitoramento() const;
    bool utilizaIntegracaoSafeTrace() const;
    // The document's purchase order has ICMS collection guides: its cancellation is refused.
    bool V_ExistGuiaRecolhimento() const;
    void setV_ExistGuiaRecolhimento(bool existe);
    // The company allows the FS-DA contingency.
    bool vPermiteContigenciaFSDA() const;
    void setVPermiteContigenciaFSDA(bool permite);
    // The billing-date control (1: on) and the billing day and company it checks against.
    int vParametroDataFaturamento() const;
    void setVParametroDataFaturamento(int parametro);
    int vCodigoEmpresa() const;
    void setVCodigoEmpresa(int codigo);
    QString vDataFaturamento() const;
    void setVDataFaturamento(const QString& data);
    // The kind of document the reason dialog is asked for ("0", or "1").
    QString vTipoDocumentoCancelamento() const;
    void setVTipoDocumentoCancelamento(const QString& tipo);

    // The controls and datasets (U_eDocPrivate.h), the window's own files' alone: the kinds
    // reach the window through moldura().
    struct Private;

private:
    // The selection of a kind not registered: key 1 cleared, no row.
    platform::db::Query& semSelecao();
    void criaControles();
    void criaMenuChaveAcesso();
    void ligaViagemRomaneio();
    void criaDesfazerFaturamento();
    void ligaCancelamento();
    DadosCancelamento vDadosCancelamento;
    std::shared_ptr<struct ImpressaoNFeGerenciador> m_impressao;   // the conference copy, made on first use
    void ligaEventos();
    std::unique_ptr<Private> d;
    std::unique_ptr<edoc::Moldura> m_moldura;
    // Declared after d: the kinds' pages go before the controls and datasets they use.
    std::vector<std::pair<QString, std::unique_ptr<edoc::PaginaEDoc>>> m_paginas;
};

extern TF_eDoc* F_eDoc;
