#pragma once
// NucleoDePara: what the mapping windows of supplier documents share, whatever the layout
// of the document they read. The third window (NF-e 4.00, CT-e 3.00 and 4.00) and the first
// (NF-e 2.00, CT-e 1.04) derive from it and add the binding of their layout, the load of the
// document's header and the mapping pass of its items.
//
// Its creator (the list's "Gerar Nota Entrada", the Multi-CTe import, the XML import dialog,
// `korva-host --import-xml`) sets CodigoEmpresa, UfEmpresa, nChaveAcesso and nEspecie, puts
// the document text into the window (CarregaXML) and calls ExecutaWS, which binds the
// document and reads the two parties. Showing the window (FormShow) loads header, supplier,
// titles and, for a CT-e, the referenced documents; leaving the entry-category field with a
// valid category for the first time builds and maps the item rows (buscaDeParaCategoria);
// B_GravaClick saves everything in one transaction (Grava).
//
// Item rows live in the memory table RxMemoryData ("De" columns: the supplier's terms,
// "Para" columns: the company's). Every column check and change step acts only while
// Confere is set, so the order in which a routine assigns columns decides which value stays.
#include "shell/C_DetailGrid5.h"

#include "xml_import/mde/ImportacaoXMLLista.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QHBoxLayout;

namespace fiscal {
class TXMLDocument;
class TXMLNode;
}
namespace platform::report {
class DatasetPipeline;
class Report;
} // namespace platform::report
namespace platform::ui {
class DateEdit;
class Grid;
class GroupBox;
class Label;
class Memo;
class PageControl;
class Panel;
class TabSheet;
class SpeedButton;
class TNumEdit;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Novo;
class TF_Nota_Entrada_Detalhe_Item_RegrasImposto;

// Set by the last save of a mapping window: false at its commit, true when the invoice
// editor refused to close the new invoice.
bool& ImportadoComInconsistencias();
// The invoice editor's close of an imported invoice, run in automatic mode (no dialogs);
// raises when the invoice cannot be closed.
void FechaNotaImportada(TF_Nota_Entrada_Detalhe_Novo& editor);

// "NFe" or "CTe": the kind of the document the last mapping window loaded; every routine
// that treats the two kinds differently reads it.
QString& EspecieDocumento();

class NucleoDePara : public TF_DetailGrid5, public JanelaMapeamento {
public:
    // Builds the memory tables, the controls and the handlers both windows have; the
    // derived window sets its caption and calls finishCreate().
    NucleoDePara(QWidget* owner, const QString& nome);
    ~NucleoDePara() override;

    // ---- what each window reads from the document of its layout
    // The access key the bound document carries (the Id of infNFe or infCte, as written).
    virtual QString ChaveDoDocumento() const = 0;
    // Builds RxMemoryData from the document for the category of edt_CategoriaEntrada.
    virtual void buscaDeParaCategoria() = 0;
    // The billing group (cobr) of the bound CT-e; nullptr for an NF-e or without one.
    virtual fiscal::TXMLNode* cobrancaCTe() const = 0;
    // The carrier's instalment plan by the carrier's approval criterion: only with "S" is
    // the first of several instalments approved, and unless planoFechaNoTotal() only with
    // "S" does the last one take the remainder ("T": each its rounded share). The titles are
    // named after the issuer and counted from 1. Otherwise (the third window's rebuild) the
    // last one takes the remainder and the first of several is approved.
    virtual bool planoPeloCriterio() const { return false; }
    // Whether geraTitulosAutomaticos() builds the load's titles, the CT-e's own bills named
    // after the issuer: while the third window's load runs; never in the first window, whose
    // load says so itself.
    virtual bool titulosDaCarga() const { return planoPeloCriterio(); }
    // The carrier's plan always adds up to the document's total: the last instalment takes
    // the remainder whatever the criterion, and a rule without instalment rows gives one
    // title of the whole total due on the issue date (the first window). Otherwise a rule
    // without rows gives no title.
    virtual bool planoFechaNoTotal() const { return false; }
    // Whether geraTitulosAutomaticos rebuilds the titles of the document the window loaded:
    // any document but an NF-e (the third window); the first window a CT-e only.
    virtual bool reconstroiTitulos() const;
    // The document's freight modality (modFrete of an NF-e's transp), set by the load.

    // Where a window's generation departs from the third window's: the first window (NF-e
    // 2.00, CT-e 1.04) and the second (NF-e 3.10, CT-e 2.00) turn these off or on in their
    // constructors; the shared steps read them.
    struct DiferencasGeracao {
        bool reducaoIcms = true;              // the NF-e ICMS reader gives the base-reduction percentages
        bool stRetido = true;                 // retained-ST columns and their format, from the document or the rule
        bool ipiDeEntradaAnterior = true;     // no IPI group: the IPI code of the material's earlier entry
        bool aliquotaPisCofinsPadrao = true;  // a mapped PIS/COFINS code brings its default rates (the mapping
                                              // reads them by the company's incidence; off: no company key)
        bool sn900SemCsosn = true;            // no ICMS group before it with a code: ICMSSN900 is taken without
                                              // testing its CSOSN (off: only with one)
        bool regrasAposCadaImposto = false;   // the rule-viewer button shown (rules) or hidden (tables) after each
                                              // of an item's ICMS, IPI and PIS/COFINS steps (off: after PIS/COFINS)
        bool almoxarifadoAtivoSoNaLinha = false; // rule W's company warehouses (direct orders and the first
                                                 // no-order query): the active ones (V_ALMOXARIFADO) for one row,
                                                 // any (ALMOXARIFADO) in the refresh of all rows (off: any for the
                                                 // direct orders, the active ones for the other, on both roads)
        bool ipiNoLiquido = true;             // the item's IPI adds to its net value and its PIS base
        bool parametroCteAntesDoModo = false; // a CT-e parameter's codes and rates go in before the mode test
        bool reducaoIcmsRegraCte = true;      // the ICMS rule's reduction also for a CT-e component
        bool baseCteDoDocumento = true;       // a CT-e item's ICMS and IPI bases are the document's total
        bool valorTotalComIpi = true;         // an item's VALOR_TOTAL adds its IPI
        bool aprendeConversao = false;        // the save records the rows' unit conversions (a factor given)
        bool rateioMultiCte = true;           // the Multi-CTe batch's account becomes the item's distribution
        bool unidadeMaiuscula = true;         // the document's unit upper-cased in the material, factor and unit checks
        // The CFOP rule of the first digit for an NF-e only, a CT-e held to the carrier's state
        // against the company's (off, in every window: any document by its own CFOP's first digit).
        bool regraCfopSoNFe = false;
        bool ordensDoMemoNoRateio = true;     // a direct-application row takes the memo's orders when none are listed
        bool janelaRegraNaoLocalizada = true; // a missing entry-tax rule opens the window of the data looked up
        bool focoNoNovoTitulo = true;         // "Inclui Titulo" puts the focus on the new title's supplier cell
        bool empresaLocalPadraoNosTitulos = false; // a user without a local company of their own gives the payable
                                              // titles the company's default (korva_fin.parametros), else the company
        bool materialAusenteSoNoLote = true;  // the refresh of all rows raises a material not found in the
                                              // Multi-CTe batch only (else a box); off: in any unseen import
        bool menuTitulosComAtalhos = false;   // the titles grid's pop-up is the base window's PopupMenu2:
                                              // "&Adiciona" (Insert) and "&Exclui" (Ctrl+Del), keys of the grid,
                                              // "&Modifica" hidden; the title buttons' hints (off: a menu of
                                              // "Adiciona" and "Exclui", no keys, no hints)
        bool processoCompraDoCadastro = false; // the pending-order search reads "Processo Compra" from
                                               // KORVA_MAT.PROCESSO_COMPRA, outer-joined (off: the order's own
                                               // process columns)
        // The save's item columns.
        bool usuarioAposData = false;         // the divergence report's user column right after the date (off: last)
        bool quantidadeNoItem = false;        // QUANTIDADE is the converted quantity (off: left empty for
                                              // the invoice editor's close, which derives it)
        bool situacaoIcmsNoItem = false;      // SITUACAO_TRIBUTARIA_ICMS is the company's ICMS code (off: empty)
        bool valoresNfeCalculados = true;     // VALOR_IPI_NFE, VALOR_PIS_NFE and VALOR_COFINS_NFE are rate x base
                                              // / 100 when the rate is above 0 (off: the document's values)
        bool basesPisCofinsPeloPis = false;   // a PIS base of 0 gives PIS and COFINS the computed base, a
                                              // CT-e's too (off: each base its own, an NF-e's only)
        bool basesVaziasPeloValor = false;    // a PIS, COFINS, ICMS, ICMS-ST or IPI base still 0 at the end
                                              // takes the value less the discount
        bool destacaIpiDoMaterial = true;     // DESTACA_IPI_BASE_CALCULO_ICMS is the material's flag (off: 0)
        bool unidadeEntradaEstoque = true;    // UNIDADE_ENTRADA is the material's stock unit (off: the unit
                                              // the row records, CODIGO_UNIDADE_MEDIDA's)
        bool ipiEStNoRateio = true;           // the purchase orders' cost shares add the item's IPI and retained ST
        bool cfopDeQuatroDigitos = false;     // the save's row check refuses a CFOP Para shorter than 4 digits,
                                              // right after the row's CFOP direction
        bool validaMaterialEUnidade = true;   // the field checks of ProdutoPara (direct application, distribution
                                              // box) and UnidadeMaterial (a unit of the material)
        bool aliquotasEditaveis = true;       // the grid's rate columns (ICMS, its reduction, IPI, PIS, COFINS) take
                                              // typing, each opened or locked, and cleared, by its situation's change
                                              // (off: read-only, the document's or the CT-e parameter's rates, which a
                                              // situation's change leaves as they are)
        bool fatorDaUnidadeEscolhida = true;  // the "Und" button of the material brings the chosen unit's conversion
                                              // factor (off: the unit alone; the factor stays the document unit's)
        bool impostoAutomaticoPelaData = true; // automatic entry taxation decided again at every entry-date change
                                               // and category exit, the tax columns with it; off: once, at the show
        bool rateioDoMemoNoBotaoMaterial = false; // the material button lists the memo's orders when none are
                                                  // listed and proposes the split of any direct-application item
        bool aplicacaoDiretaNoBotaoMaterial = true; // the material button takes the material's direct application
                                                    // and the direct-order rule after the material step (off: the
                                                    // material step alone decides it)
        bool unidadeDoDocumentoNoMaterial = true; // the material step records the document's unit when the material
                                                  // converts it, and first brings the factor of the unit it records
                                                  // (off: the material's own unit; only the document unit's factor)
        bool fatorGravaLinha = false;         // the material step and a factor's change store the row (the factor's
                                              // with its converted quantity); off: the row stays in edit for whoever
                                              // writes it
        bool colunaQtdeCaixa = true;          // the category's UTILIZA_QUANTIDADE_CAIXA shows the box column "Qtde Cx/Pç"
                                              // (off: the window has no box column, it stays hidden)
        bool categoriaFixaAposMapeamento = false; // once the rows are mapped, a later category leaves the category's
                                                  // row, SeqCategoriaEntrada and the grid as they are (only the
                                                  // label and a CT-e's titles follow it)
        bool parametroCteSemMaterial = false; // a CT-e import parameter is found by category and description alone,
                                              // whether its material exists (off: joined to the material)
        // The save's header.
        bool modalidadeDaCategoria = true;    // ID_MODALIDADE_TRANSPORTE is the category's transport modality (off: null)
        bool modeloAusenteZero = true;        // no document model of the kind: ID_MODELO_DOCUMENTO_EFD 0 (off: null)
        bool devolucaoNaoZeroNoCabecalho = true; // the header takes any DEVOLUCAO but 0 as a return (off: only 1,
                                                 // as the entity check reads it)
        // The load.
        bool valorVazioDoTituloRecusado = false; // an empty vDup of an NF-e's instalment or vOrig of a CT-e's bill is
                                                 // refused as a text that is no number (off: a title without value)
        bool planoPelaCategoriaAceita = false; // the load looks a CT-e carrier's plan up for the category the window
                                               // accepted (SeqCategoriaEntrada, none before the first), so a second
                                               // show keeps it (off: the category field, which the load empties)
        // The search lists.
        bool fornecedorDaCfopPeloCgc = false; // the CFOP list's supplier is the KORVA_MAT.FORNECEDOR of the issuer's
                                              // CNPJ (its CGC; off: the supplier of the entity of that CPF_CNPJ)
        bool listasDeRateio = true;           // retornaPesquisa's kinds 8 and 9 (accounts, cost objects) list (off:
                                              // no list, an empty code)
        bool listaDeRemessa = true;           // kind 10 lists the remittance invoices and a category that records
                                              // returns shows their column (off: no list, an empty code, no column)
        // The save's referenced documents.
        bool outroModeloSemDados = false;     // a document without key of a model other than 1/01 and 4/04 is written
                                              // with its ID and the invoice's sequence alone (off: unresolved, "I",
                                              // with its number, series and date)
        // The save's other writes.
        bool qtdeCaixasTransferencia = true;  // the transfer orders' box quantities are updated for the invoice
                                              // (korva_pcp.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada)
        bool rateioPorItemAgrupado = false;   // the purchase orders' cost split is built per merged item, after the
                                              // merge (off: per mapping row, before it)
        bool empenhoDaSolicitacao = false;    // that split writes the commitment of the order's request as it is
                                              // (none, letters, no account of the company), unchecked (off: it
                                              // goes through the account cell and its check, none written 0)
    } Geracao;

    // ---- steps of the loads
    // The issuer's entity (by codigo_fornecedor when set, else by CNPJEmitente): IdEntidade,
    // codFornec, UF, NomeRemetente and its classifications; the company's state. False when
    // there is no such entity; a database error goes on as raised.
    bool localizaEmitente();
    // One title per dup of an NF-e's billing group (cobr), taken by name, in order.
    void carregaTitulosNFe(fiscal::TXMLNode* cobr);
    // RxMemoryDocRelacionados from the infNF children of one node and the infNFe children of
    // another (the key's NF-e of the company, when it has one, gives date, series and number).
    void carregaDocumentosReferenciados(fiscal::TXMLNode* paiNF, fiscal::TXMLNode* paiNFe);


    // ---- the hand-over (JanelaMapeamento)
    void CarregaXML(const QByteArray& utf8) override;     // XMLDocument1: the text as received
    QString CNPJEmitente() const override { return m_FCNPJEmitente; }
    void FormShow() override;
    void DefineDatas(const QDate& emissao) override;       // edt_DataEmi and edt_Data
    void DefineDataEntrada(const QDate& entrada);          // edt_Data alone
    void DefineCategoria(const QString& categoria) override;   // edt_CategoriaEntrada and its exit
    void B_GravaClick() override;
    void MostraModal() override;

    // The hint "* Preencher a Data de Entrada e Categoria...": shown while the entry date is
    // empty or the category field does not hold a whole number other than 0.
    void AtualizaDicaPreenchimento();

    // An import that shows nothing: the Multi-CTe batch or the library's automatic mode
    // (korva-host --import-xml). Checks raise instead of showing message boxes.
    bool Unseen() const;

    // ---- header (entry category, date, searches, DANFE, rule viewer)
    void edt_CategoriaEntradaExit();
    void edt_CategoriaEntradaKeyDown(int& key);
    void b_PesquisaClick();
    // Each change of the category's or the date's text applies the hint rule; a change of the
    // date's value (a whole date or none) applies it and decides the automatic entry taxation
    // again where the window decides it by the entry date.
    void edt_CategoriaEntradaChange();
    void edt_DataPropertiesChange();
    void edt_DataPropertiesEditValueChanged();
    void btnPreviewClick();
    // The DANFE's address the manager server replies with is taken only on that server
    // (http or https, same host, no credentials in it); the file only when it is a PDF.
    static bool EnderecoDanfeAceito(const QString& endereco, const QString& servidor);
    static bool ConteudoEhPdf(const QByteArray& conteudo);
    // "Visualizar Regras de Impostos": the entry-tax rules of the current item in the
    // window's own rule viewer, made at the first click and kept for the window's life (the
    // item editor keeps the global F_Nota_Entrada_Detalhe_Item_RegrasImposto for its own).
    void btnVisualizaRegrasImpostosClick();
    void exibeColunaNotaRemessa();
    // The search list of a kind (0 to 10); the code chosen, empty when none.
    QString retornaPesquisa(int Tipo);
    QVariant abrePesquisa(const QString& sql);             // empty text when nothing was chosen
    bool categoriaObrigaOrdemCompra(double categoria);
    void verificaOrdemCompraDireta();
    // True when the material may be stocked in the warehouse; otherwise tells why (raises
    // in an unseen import) and answers false.
    bool validaAlmoxarifadoMaterial(double almoxarifado, double material);
    void gravaXMLNotaEntrada(double SequencialNota);
    QString retornaNumeroOrdem(const QString& ordem);
    // A key of the key table KORVA.CLAUSULA_IN that belongs to this window alone (drawn
    // once from a sequence): lists of values travel there, never into statement text.
    int chaveClausula(int lista);

    // ---- item grid: searches, checks of the company's codes, conversion factor
    void ligaChecagens();
    void cxGrid1DBBandedTableView1EditKeyDown(int& key);
    void botaoCodigoPara(int tipo, const char* coluna);   // CFOP, ICMS, IPI, PIS/COFINS buttons
    void cxGrid1DBBandedTableView1Column2PropertiesButtonClick();   // material
    void cxGrid1DBBandedTableView1NotaRemessaPropertiesButtonClick();
    void cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick();
    void cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick();
    void cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(QVariant& valor);
    void cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(const QVariant& valor);
    bool materialEmOrdemDireta(const QString& material);
    void RxMemoryDataNewRecord();
    void RxMemoryDataFatorConversaoChange();
    void AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE);
    void RxMemoryDataCfopParaValidate(platform::db::Field& f);
    void RxMemoryDataIcmsParaValidate(platform::db::Field& f);
    void RxMemoryDataIpiParaValidate(platform::db::Field& f);
    void RxMemoryDataIpiParaChange();
    void RxMemoryDataCofinsParaValidate(platform::db::Field& f);
    void RxMemoryDataPisParaValidate(platform::db::Field& f);
    void checaCodigoPisCofins(platform::db::Field& f, bool pis);   // "PIS/Cofins inválido."; the tax's default rate
    void RxMemoryDataNotaRemessaValidate(platform::db::Field& f);
    // The first digit of the company's CFOP against the operation (state of the parties,
    // or the supplier's CFOP); raises the system's message when it does not fit.
    void verificaRegraCfop();

    // ---- the save
    struct ResultadoImportacao {
        double sequencial = 0;       // SEQUENCIAL_NOTA_ENTRADA of the new invoice
        QString numero;              // the document's number
    };
    // Checks and writes the invoice in one transaction and commits it (only a transaction it
    // opened itself); raises "Erro ao importar nota <n> - <cause>" with nothing written.
    ResultadoImportacao Grava();
    // After the commit: the list shows the new invoice alone and the editor closes it
    // without dialogs; a refused close marks the import as inconsistent.
    void EntregaAoEditor(const ResultadoImportacao& r);
    // The list's query reopened on that invoice alone, made the invoice editor's main table;
    // its company the window's, or the one given (0: any).
    void abreNotaNaLista(double sequencial);
    void abreNotaNaLista(double sequencial, double empresa);
    // The hand-over of an invoice the editor does not close (the second window): the list
    // on the new invoice, the editor's items on it, the editor told which invoice the import
    // handed over and whether its party is a client (return) or a supplier.
    void abreNotaGerada(double sequencial);
    // The refusal of a category other than the one the rows were mapped with (empty: none).
    QString categoriaMudadaAposMapeamento() const;
    // The text of a save that failed before its commit, whatever the cause.
    virtual QString mensagemFalhaGravacao(const QString& causa) const;
    // The text of a failure after the save: "Documento <n> importado (nota de entrada <seq>),
    // mas: <causa>" once the save committed; inside a caller's transaction or unit of work
    // (the unseen import) nothing is committed yet, so the cause goes to the caller as it is.
    QString mensagemAposGravacao(double sequencial, const QString& causa) const;
    // What a window road tells after a close that did not end: the invoice saved open, the
    // close not saved and why, and what to do.
    QString mensagemFechamentoNaoGravado(double sequencial) const;
    // The checks a window words and shows its own way: those of the grid's fields, the
    // titles, the distribution and the category (refused through recusaAviso), and three of
    // the save (raised with textoAviso). The third window takes each text as given and
    // raises it; the second puts the document's number before most and shows the field
    // checks in a box of their caption.
    enum class Aviso {
        Categoria, Material, Unidade, Icms, Ipi, PisCofins, RegraCfop, Cfop, Fornecedor, Conta, ObjetoCusto,
        RegraAusente, TitulosNaoConferem, SemQuantidade, EntidadeInativa, ValorDistribuicao, EntidadeNaoCadastrada
    };
    virtual QString textoAviso(Aviso /*aviso*/, const QString& texto) const { return texto; }
    [[noreturn]] virtual void recusaAviso(Aviso aviso, const QString& texto) const;
    QString MotivoInconsistencia() const { return m_motivoInconsistencia; }
    // Steps of Grava a window words or orders its own way.
    virtual void verificaDatasCategoria();
    virtual void verificaGrade();
    void copiaDistribuicao();
    virtual void verificaDistribuicao();
    void verificaTitulos();
    double verificaEntidade();                 // the client code of a return invoice
    double gravaCabecalho(double cliente);
    // A service invoice: the header carries the document's total as VALOR_SERVICO and no
    // TOTAL_PRODUTOS (the third window: a category of services).
    virtual bool notaDeServico() const { return m_vCategoriaServico != 0; }
    void gravaVinculosFornecedor();
    virtual void agrupaItens();
    void gravaConversoesEMapeamentos();
    void gravaItens(double nota);
    // The items' tax rows, when the window writes them itself (the third window leaves them
    // to the invoice editor's close).
    virtual void gravaTributacao(double /*nota*/) {}
    void gravaDistribuicao(double nota);
    void gravaOrdensEntregues(double nota);
    void gravaTitulos(double nota);
    QStringList linhasOrdemCompra() const;
    TF_Nota_Entrada_Detalhe_Novo* editorNotas() const;
    // A statement of the save, prepared once for the window (closed, parameters to bind).
    platform::db::Query& consulta(const QString& sql);
    void executaSql(const QString& sql, const std::vector<std::pair<const char*, QVariant>>& valores);

    // ---- purchase orders and their cost split
    // "..." beside the order memo: the supplier's pending purchase orders of the company (any
    // supplier with the issuer's CNPJ or its head office's); the chosen one's number becomes a
    // line of the memo, then the current item's material step and the orders' items run.
    void B_OrdemCompraClick();
    void B_LimpaOCClick();                                 // empties the memo, then the items
    // After an order is added or a material typed in the grid: only the current item's
    // material step (the first window), or every item's material data again (the others).
    virtual bool materialSoDaLinhaAtual() const { return false; }
    // The listed orders' items on the tab "Itens Compra" (the keys through KORVA.CLAUSULA_IN).
    void atualizaItensCompra();
    void atualizaOrdensCompra();
    // An empty RxMemoryOrdemCompra takes one row per order of the memo.
    void listaOrdensDoMemo();
    void carregaDistribuicaoOrdem(double material);
    void geraRateioOrdemCompraMaterial(double material);   // the cost split of a material over the typed orders
    QString pesquisaCodigo(int Indice);                     // retornaPesquisa
    QString pesquisaOutros(int Tipo);
    QString pesquisaDistribuicao(int Tipo);                 // kinds 8 (accounts) and 9 (cost objects)

    // ---- divergence report, rule-not-found window, average cost (DeParaV3Divergencia.cpp)
    // Previews the report of today's XML import divergences of the company (B_Novo,
    // "&Imprimir Divergencias", hidden in this window).
    void B_NovoClick();
    platform::db::Query& Q_Divergencia();                   // :CODIGO_EMPRESA, :DATA_IMPORTACAO
    platform::report::Report& ppRDivergencia();              // fed by Q_Divergencia
    void ppRDivergenciaBeforePrint();                        // company logo (once) and user name
    // The item editor's rule-not-found window for the item in hand, in a window the user
    // sees (the missing-rule message follows it).
    void mostraRegraNaoLocalizada(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS);
    // When the save asked for it (geraCustoMedio): every item of the invoice gets its unit
    // cost derived again by the item editor. Published for the windows that run it after
    // a save; nothing in this window calls it.
    void atualizaDadosCustoMedioUnitario(double SQ_NotaEntrada);
    // The same for a window that works without the invoice editor: the invoice's items read
    // by its key, each unit cost derived from the item's own cost composition.
    void atualizaCustoMedioPorChave(double SQ_NotaEntrada);


    // ---- life cycle
    void FormCreate();
    void FormClose(platform::ui::CloseAction& Action);


    QVariant SeqCategoriaEntrada() const { return FSeqCategoriaEntrada; }
    void setSeqCategoriaEntrada(const QVariant& v) { FSeqCategoriaEntrada = v; }






    // ---- Multi-CTe road (set by its creator; JanelaMapeamento holds MultiCte_CONTA & co.)

    // ==== the mapping pass and its supporting routines (DeParaV3*.cpp)
    // Chains the handlers below onto fields, datasets and buttons; the constructor calls
    // it after its own (DeParaV3Grade.cpp).
    void ligaEventosMapeamento();   // once per window: later calls do nothing
    // The titles grid's pop-up menu, built by the creation once the window's generation is set.
    void ligaMenuTitulos();



    // Grid edits (DeParaV3Grade.cpp).
    void rxmDataProdutoChange();
    void atualizaDadosMateriais();
    virtual void validaUnidadeMedida(const QString& unidade_medida);
    double retornaQtd(double codigoMaterial, double produtoQtde, double qtdeConvertida, const QString& unidade);
    virtual void defineRegraCfop();
    void HabilitaDesabilitaImpostoEntradaAutomatico() override;
    void HabilitaDesabilitaColunasImpostoAuto();
    void RxMemoryDataProdutoParaValidate(const QString& novoCodigo);
    void RxMemoryDataUnidadeMaterialValidate(const QString& unidade);
    void RxMemoryDataIcmsParaChange();
    void RxMemoryDataCofinsParaChange();
    void RxMemoryDataPisParaChange();
    void RxMemoryDataAfterScroll();
    bool ImportacaoEmLote() const;    // the Multi-CTe batch: errors instead of message boxes

    // Payable titles of a CT-e (DeParaV3Titulos.cpp): rebuilt for the category of the
    // category field (its exit).
    void geraTitulosAutomaticos();
    // The same for a category given: the first window's load takes the category the window
    // last took (SeqCategoriaEntrada, none on its first show). The load's titles name the
    // CT-e's own bills after the issuer; a rebuild names them after the carrier (empty when
    // the supplier is no carrier). The carrier's plan is named after the issuer under the
    // load's rule (planoPeloCriterio), else after the carrier.
    void geraTitulosAutomaticos(const QVariant& categoria, bool naCarga);
    void sbInserirTituloClick();
    void sbExcluirTituloClick();
    void cxGrid2FornecedorButtonClick();   // the supplier cell of the titles grid: lookup kind 6
    void RxMTitulosFornecedorChange();

    // Cost distribution (DeParaV3Rateio.cpp).
    void geraRateioOrdemCompra();
    // The same over the rows of one table (the mapping rows or the merged items).
    void geraRateioOrdemCompra(platform::db::MemTable& linhas);
    void geraRateioMultiCte();
    void BIncluirDistribuicaoClick();
    void BExcluirDistribuicaoClick();
    // The account cell (kind 8) and the cost-object cell (kind 9) of the distribution grid,
    // their buttons and F3: the chosen code goes into the current row.
    void cxGridDistribuicaoContaButtonClick();
    void cxGridDistribuicaoObjetoButtonClick();
    void RxMDistribuicaoCustoContaChange();
    void RxMDistribuicaoCustoObjetoChange();
    void RxMDistribuicaoCustoBeforePost();
    void filtraDistribuicaoMaterial(double material);   // the save's per-material view

    // Referenced documents and CT-e import parameters (DeParaV3Referenciados.cpp).
    void gravaDocumentosReferenciados(double SequencialNota);
    void gravaParametrosCte();
    // The rates the save has just bound to the item's insert (ALIQUOTA_ICMS_NFE,
    // ALIQUOTA_IPI_NFE, ALIQUOTA_PIS, ALIQUOTA_COFINS), which the parameter learns; without
    // them the parameter takes the working row's rates.
    struct AliquotasItem {
        double icms = 0, ipi = 0, pis = 0, cofins = 0;
    };
    void abreParametrosCte(const QString& descricao);
    // ==== end of the mapping pass block

    // ---- the window's state: the document's header and tax values, the memory tables,
    // the queries and the flags its steps share (the members in the private part)
    QString ModalidadeFrete() const { return m_ModalidadeFrete; }
    void setModalidadeFrete(const QString& v) { m_ModalidadeFrete = v; }
    bool ModoAutomatico() const { return m_ModoAutomatico; }
    void setModoAutomatico(bool v) { m_ModoAutomatico = v; }
    ResultadoImportacao Resultado() const { return m_Resultado; }
    double MsEntrega() const { return m_MsEntrega; }
    double SequencialNota() const { return m_SequencialNota; }
    int ppImage1Tag() const { return m_ppImage1Tag; }
    int vRealizaApontamentoRetornoNotaRemessa() const { return m_vRealizaApontamentoRetornoNotaRemessa; }
    int vCategoriaServico() const { return m_vCategoriaServico; }
    bool geraCustoMedio() const { return m_geraCustoMedio; }
    void setGeraCustoMedio(bool v) { m_geraCustoMedio = v; }
    QByteArray XMLRecebido() const { return m_XMLRecebido; }
    QString FCNPJEmitente() const { return m_FCNPJEmitente; }
    void setFCNPJEmitente(const QString& v) { m_FCNPJEmitente = v; }
    QString CNPJDestinatario() const { return m_CNPJDestinatario; }
    void setCNPJDestinatario(const QString& v) { m_CNPJDestinatario = v; }
    QString ChaveAcessoNFe() const { return m_ChaveAcessoNFe; }
    void setChaveAcessoNFe(const QString& v) { m_ChaveAcessoNFe = v; }
    QString DataEmissao() const { return m_DataEmissao; }
    void setDataEmissao(const QString& v) { m_DataEmissao = v; }
    QString NumeroNota() const { return m_NumeroNota; }
    void setNumeroNota(const QString& v) { m_NumeroNota = v; }
    QString Serie() const { return m_Serie; }
    void setSerie(const QString& v) { m_Serie = v; }
    QString Especie() const { return m_Especie; }
    void setEspecie(const QString& v) { m_Especie = v; }
    QString ValorTotal() const { return m_ValorTotal; }
    void setValorTotal(const QString& v) { m_ValorTotal = v; }
    QString TotalProdutos() const { return m_TotalProdutos; }
    void setTotalProdutos(const QString& v) { m_TotalProdutos = v; }
    QString Descontos() const { return m_Descontos; }
    void setDescontos(const QString& v) { m_Descontos = v; }
    QString DespesasAcessorias() const { return m_DespesasAcessorias; }
    void setDespesasAcessorias(const QString& v) { m_DespesasAcessorias = v; }
    QString ValorFrete() const { return m_ValorFrete; }
    void setValorFrete(const QString& v) { m_ValorFrete = v; }
    QString SubstituicaoICMS() const { return m_SubstituicaoICMS; }
    void setSubstituicaoICMS(const QString& v) { m_SubstituicaoICMS = v; }
    QString ValorIPINota() const { return m_ValorIPINota; }
    void setValorIPINota(const QString& v) { m_ValorIPINota = v; }
    QString valorServico() const { return m_valorServico; }
    void setValorServico(const QString& v) { m_valorServico = v; }
    QString PesoBruto() const { return m_PesoBruto; }
    void setPesoBruto(const QString& v) { m_PesoBruto = v; }
    QString PesoLiquido() const { return m_PesoLiquido; }
    void setPesoLiquido(const QString& v) { m_PesoLiquido = v; }
    QString EspVol() const { return m_EspVol; }
    void setEspVol(const QString& v) { m_EspVol = v; }
    QString PlacaTransporte() const { return m_PlacaTransporte; }
    void setPlacaTransporte(const QString& v) { m_PlacaTransporte = v; }
    QString UFTransportadora() const { return m_UFTransportadora; }
    void setUFTransportadora(const QString& v) { m_UFTransportadora = v; }
    QString cMunicipioOrigem() const { return m_cMunicipioOrigem; }
    double codFornec() const { return m_codFornec; }
    void setCodFornec(double v) { m_codFornec = v; }
    double IdEntidade() const { return m_IdEntidade; }
    void setIdEntidade(double v) { m_IdEntidade = v; }
    QString nNF() const { return m_nNF; }
    QString UF() const { return m_UF; }
    void setUF(const QString& v) { m_UF = v; }
    QString NomeRemetente() const { return m_NomeRemetente; }
    void setNomeRemetente(const QString& v) { m_NomeRemetente = v; }
    QString EnquadramentoFornecedorDescricao() const { return m_EnquadramentoFornecedorDescricao; }
    void setEnquadramentoFornecedorDescricao(const QString& v) { m_EnquadramentoFornecedorDescricao = v; }
    QString EnquadramentoClienteDescricao() const { return m_EnquadramentoClienteDescricao; }
    void setEnquadramentoClienteDescricao(const QString& v) { m_EnquadramentoClienteDescricao = v; }
    QString UfDestinatario() const { return m_UfDestinatario; }
    bool Confere() const { return m_Confere; }
    void setConfere(bool v) { m_Confere = v; }
    bool ExisteRegraNFE() const { return m_ExisteRegraNFE; }
    QString SQLRegraCFOPNFE() const { return m_SQLRegraCFOPNFE; }
    bool vImpostoEntradaAutomatico() const { return m_vImpostoEntradaAutomatico; }
    double old_Categoria() const { return m_old_Categoria; }
    double calcula_qtd() const { return m_calcula_qtd; }
    void setCalcula_qtd(double v) { m_calcula_qtd = v; }
    double IdClassificacaoFiscal() const { return m_IdClassificacaoFiscal; }
    void setIdClassificacaoFiscal(double v) { m_IdClassificacaoFiscal = v; }
    bool permiteAlterarAliqPISCOFINS() const { return m_permiteAlterarAliqPISCOFINS; }
    void setPermiteAlterarAliqPISCOFINS(bool v) { m_permiteAlterarAliqPISCOFINS = v; }
    int ordemCompraDireta() const { return m_ordemCompraDireta; }
    QString CstICMS() const { return m_CstICMS; }
    void setCstICMS(const QString& v) { m_CstICMS = v; }
    QString AliquotaICMS() const { return m_AliquotaICMS; }
    void setAliquotaICMS(const QString& v) { m_AliquotaICMS = v; }
    QString BaseICMS() const { return m_BaseICMS; }
    void setBaseICMS(const QString& v) { m_BaseICMS = v; }
    QString ValorICMS() const { return m_ValorICMS; }
    void setValorICMS(const QString& v) { m_ValorICMS = v; }
    QString AliquotaICMSST() const { return m_AliquotaICMSST; }
    void setAliquotaICMSST(const QString& v) { m_AliquotaICMSST = v; }
    QString BaseICMSST() const { return m_BaseICMSST; }
    void setBaseICMSST(const QString& v) { m_BaseICMSST = v; }
    QString ValorICMSST() const { return m_ValorICMSST; }
    void setValorICMSST(const QString& v) { m_ValorICMSST = v; }
    QString AliquotaICMSReducao() const { return m_AliquotaICMSReducao; }
    void setAliquotaICMSReducao(const QString& v) { m_AliquotaICMSReducao = v; }
    QString AliquotaICMSReducaoST() const { return m_AliquotaICMSReducaoST; }
    void setAliquotaICMSReducaoST(const QString& v) { m_AliquotaICMSReducaoST = v; }
    QString CstIPI() const { return m_CstIPI; }
    void setCstIPI(const QString& v) { m_CstIPI = v; }
    QString AliquotaIPI() const { return m_AliquotaIPI; }
    void setAliquotaIPI(const QString& v) { m_AliquotaIPI = v; }
    QString BaseIPI() const { return m_BaseIPI; }
    void setBaseIPI(const QString& v) { m_BaseIPI = v; }
    QString ValorIPI() const { return m_ValorIPI; }
    void setValorIPI(const QString& v) { m_ValorIPI = v; }
    QString CstCOFINS() const { return m_CstCOFINS; }
    void setCstCOFINS(const QString& v) { m_CstCOFINS = v; }
    QString AliquotaCOFINS() const { return m_AliquotaCOFINS; }
    void setAliquotaCOFINS(const QString& v) { m_AliquotaCOFINS = v; }
    QString BaseCOFINS() const { return m_BaseCOFINS; }
    void setBaseCOFINS(const QString& v) { m_BaseCOFINS = v; }
    QString ValorCOFINS() const { return m_ValorCOFINS; }
    void setValorCOFINS(const QString& v) { m_ValorCOFINS = v; }
    QString CstPIS() const { return m_CstPIS; }
    void setCstPIS(const QString& v) { m_CstPIS = v; }
    QString AliquotaPIS() const { return m_AliquotaPIS; }
    void setAliquotaPIS(const QString& v) { m_AliquotaPIS = v; }
    QString BasePIS() const { return m_BasePIS; }
    void setBasePIS(const QString& v) { m_BasePIS = v; }
    QString ValorPIS() const { return m_ValorPIS; }
    void setValorPIS(const QString& v) { m_ValorPIS = v; }
    platform::db::MemTable& RxMemoryData() { return m_RxMemoryData; }
    platform::db::MemTable& RxMemoryDataAux() { return m_RxMemoryDataAux; }
    platform::db::MemTable& RxMTitulos() { return m_RxMTitulos; }
    platform::db::MemTable& RxMemoryDocRelacionados() { return m_RxMemoryDocRelacionados; }
    platform::db::MemTable& RxMDistribuicaoCusto() { return m_RxMDistribuicaoCusto; }
    platform::db::MemTable& RxMDistribuicaoCustoAux() { return m_RxMDistribuicaoCustoAux; }
    platform::db::MemTable& RxMemoryOrdemCompra() { return m_RxMemoryOrdemCompra; }
    platform::db::Query& q_CategoriaEntrada() { return m_q_CategoriaEntrada; }
    platform::db::Query& qryItensCompra() { return m_qryItensCompra; }
    std::optional<AliquotasItem>& AliquotasItemGravado() { return m_AliquotasItemGravado; }
    platform::db::Query& Q_parametros_cte() { return m_Q_parametros_cte; }

protected:
    // What only the windows of each layout reach.
    void setExisteRegraNFE(bool v) { m_ExisteRegraNFE = v; }
    void setResultado(const ResultadoImportacao& v) { m_Resultado = v; }
    void setCMunicipioOrigem(const QString& v) { m_cMunicipioOrigem = v; }
    void setNNF(const QString& v) { m_nNF = v; }
    void setOld_Categoria(double v) { m_old_Categoria = v; }
    void setVImpostoEntradaAutomatico(bool v) { m_vImpostoEntradaAutomatico = v; }
    void setVRealizaApontamentoRetornoNotaRemessa(int v) { m_vRealizaApontamentoRetornoNotaRemessa = v; }
    double ultimoAlmoxarifado() const { return m_ultimoAlmoxarifado; }
    void setUltimoAlmoxarifado(double v) { m_ultimoAlmoxarifado = v; }
    std::unique_ptr<fiscal::TXMLDocument>& XMLDocument1() { return m_XMLDocument1; }
    QString cMunicipioDestino() const { return m_cMunicipioDestino; }
    void setCMunicipioDestino(const QString& v) { m_cMunicipioDestino = v; }
    QString UFIni() const { return m_UFIni; }
    void setUFIni(const QString& v) { m_UFIni = v; }
    QString UFFim() const { return m_UFFim; }
    void setUFFim(const QString& v) { m_UFFim = v; }
    int NaturezaEstabelecimento() const { return m_NaturezaEstabelecimento; }
    int EnquadramentoFornecedor() const { return m_EnquadramentoFornecedor; }
    int EnquadramentoCliente() const { return m_EnquadramentoCliente; }
    bool ExisteRegraCTE() const { return m_ExisteRegraCTE; }
    void setExisteRegraCTE(bool v) { m_ExisteRegraCTE = v; }
    int ContadorTitulos() const { return m_ContadorTitulos; }
    void setContadorTitulos(int v) { m_ContadorTitulos = v; }
    platform::db::MemTable& Q_FormatoST() { return m_Q_FormatoST; }
    platform::db::Query& Q_Almoxarifado() { return m_Q_Almoxarifado; }
    platform::db::Query& Q_ParametrosMateriais() { return m_Q_ParametrosMateriais; }

private:
    QString m_ModalidadeFrete;
    bool m_ModoAutomatico = false;                         // set by the unseen import
    ResultadoImportacao m_Resultado;           // of the last save that ended well
    double m_MsEntrega = 0;                    // how long the hand-over to the editor took
    double m_SequencialNota = 0;
    double m_ultimoAlmoxarifado = 0;
    int m_ppImage1Tag = 0;
    int m_vRealizaApontamentoRetornoNotaRemessa = 0;
    int m_vCategoriaServico = 0;
    int vIdModalidadeTransporte = 0;
    bool m_geraCustoMedio = false;
    // ---- the document (set by ExecutaWS)
    std::unique_ptr<fiscal::TXMLDocument> m_XMLDocument1;
    QByteArray m_XMLRecebido;                              // the document text exactly as received
    QString m_FCNPJEmitente, m_CNPJDestinatario;
    // ---- window fields (set by the creator, ExecutaWS or the load; document values stay
    // the document's text, amounts with "." as decimal point)
    QVariant FSeqCategoriaEntrada;                         // unset until the category exit
    QString m_ChaveAcessoNFe, m_DataEmissao, m_NumeroNota, m_Serie, m_Especie;
    QString m_ValorTotal, m_TotalProdutos, m_Descontos, m_DespesasAcessorias, m_ValorFrete, m_SubstituicaoICMS,
        m_ValorIPINota;
    QString m_valorServico;
    QString m_PesoBruto, m_PesoLiquido, m_EspVol, m_PlacaTransporte, m_UFTransportadora;
    QString m_cMunicipioOrigem, m_cMunicipioDestino, m_UFIni, m_UFFim;
    double m_codFornec = 0, m_IdEntidade = 0;
    QString m_nNF;                                         // the document number that starts messages
    QString m_UF;                                          // the issuer entity's state
    QString m_NomeRemetente;                               // the supplier's name (L_Remetente)
    int m_NaturezaEstabelecimento = 0;
    QString NaturezaEstabelecimentoDescricao;
    int m_EnquadramentoFornecedor = 0, m_EnquadramentoCliente = 0;
    QString m_EnquadramentoFornecedorDescricao, m_EnquadramentoClienteDescricao;
    QString m_UfDestinatario;
    bool m_Confere = false;
    bool m_ExisteRegraNFE = false, m_ExisteRegraCTE = false;
    QString m_SQLRegraCFOPNFE, SQLRegraCFOPCTE;
    int m_ContadorTitulos = 1;                             // the title counter of the load

    // Automatic entry taxation for this document (the window's switch).
    bool m_vImpostoEntradaAutomatico = false;
    QVariant vDataImpostoEntradaAutomatico;
    // State written by the mapping pass.
    double m_old_Categoria = 0;
    double m_calcula_qtd = 0;
    double m_IdClassificacaoFiscal = 0;
    bool m_permiteAlterarAliqPISCOFINS = false;
    int m_ordemCompraDireta = 0;                           // the typed purchase orders are direct orders
    // Text fields of the tax groups of the item in hand (the document's text as read).
    QString m_CstICMS, m_AliquotaICMS, m_BaseICMS, m_ValorICMS;
    QString m_AliquotaICMSST, m_BaseICMSST, m_ValorICMSST;
    QString m_AliquotaICMSReducao, m_AliquotaICMSReducaoST;
    QString m_CstIPI, m_AliquotaIPI, m_BaseIPI, m_ValorIPI;
    QString m_CstCOFINS, m_AliquotaCOFINS, m_BaseCOFINS, m_ValorCOFINS;
    QString m_CstPIS, m_AliquotaPIS, m_BasePIS, m_ValorPIS;
    // ---- memory tables
    platform::db::MemTable m_RxMemoryData;                 // the items ("De" and "Para")
    platform::db::MemTable m_RxMemoryDataAux;              // the save's working copy, one row per group
    platform::db::MemTable m_RxMTitulos;                   // payable titles
    platform::db::MemTable m_RxMemoryDocRelacionados;      // documents a CT-e refers to
    platform::db::MemTable m_RxMDistribuicaoCusto;         // cost distribution of direct-application items
    platform::db::MemTable m_RxMDistribuicaoCustoAux;
    platform::db::MemTable m_RxMemoryOrdemCompra;          // purchase orders the items carry (xPed)
    platform::db::MemTable m_Q_FormatoST;                  // the fixed list of the "Formato" column
    platform::db::DataSource DS_RxMemoryData, DS_RxMTitulos, DS_RxMemoryDocRelacionados, DS_RxMDistribuicaoCusto,
        DS_FormatoST;
    // ---- queries of the window
    platform::db::Query m_q_CategoriaEntrada;              // the chosen category's row
    platform::db::Query m_Q_Almoxarifado;
    platform::db::Query m_Q_ParametrosMateriais;           // codigo_tipo_ligacao, codigo_grupo_tensao
    platform::db::Query Q_VerificaTransportadora;          // the carrier's instalment rules
    platform::db::Query m_qryItensCompra;                  // the items of the listed purchase orders
    platform::db::DataSource DS_ItensCompra;
    bool eventosMapeamentoLigados = false;
    double CodigoProdutoAux = 0;
    std::optional<AliquotasItem> m_AliquotasItemGravado;
    platform::db::Query m_Q_parametros_cte; // the parameter of the item in hand (empty: none)

protected:
    // The window's controls (xml_import/NucleoDeParaControles.h); other windows and the
    // tests find a control by its name.
    struct Controles;
    std::unique_ptr<Controles> ctl;

private:
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_RegrasImposto> m_regrasImposto;
    std::optional<QDate> m_valorDataEntrada;   // the entry date's last value (edt_DataPropertiesEditValueChanged)
    std::unique_ptr<platform::db::Query> m_qDivergencia;
    std::unique_ptr<platform::report::DatasetPipeline> m_ppDBPDivergencia;
    std::unique_ptr<platform::report::Report> m_ppRDivergencia;
    QList<int> m_chavesClausula;
    QString m_motivoInconsistencia;
    std::map<QString, std::unique_ptr<platform::db::Query>> m_consultas;
    void criaTabelas();
    void criaControles();
    // Its parts, from the top: the document's data, the items' tabs, and in the lower
    // panel the titles, the cost distribution and the referenced documents.
    void criaPainelDados(QWidget* c, QBoxLayout* raiz);
    void criaAbasItens(QWidget* c, QBoxLayout* raiz);
    void criaGradeTitulos(QHBoxLayout* inferior);
    void criaGradeDistribuicao(QHBoxLayout* inferior);
    void criaGradeReferenciados(QHBoxLayout* inferior);
    void montaGradeItens();
    void ligaEventos();
};
