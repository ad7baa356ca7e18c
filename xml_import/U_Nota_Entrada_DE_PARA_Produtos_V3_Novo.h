#pragma once
// TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo ("Importação de XML CTe 3.00 e NFe 4.00"): the
// mapping window that turns one processed supplier NF-e 4.00 or CT-e 3.00/4.00 into an
// incoming invoice.
//
// Its creator (the list's "Gerar Nota Entrada", the Multi-CTe import, `korva-host
// --import-xml`) sets CodigoEmpresa, UfEmpresa, nChaveAcesso and nEspecie, puts the document
// text into the window (CarregaXML) and calls ExecutaWS, which binds the document and reads
// the two parties. Showing the window (FormShow) loads header, supplier, titles and, for a
// CT-e, the referenced documents; leaving the entry-category field with a valid category
// for the first time builds and maps the item rows (buscaDeParaCategoria); B_GravaClick
// saves everything in one transaction and hands the invoice to the invoice editor's close.
//
// Item rows live in the memory table RxMemoryData ("De" columns: the supplier's terms,
// "Para" columns: the company's). Every column check and change step acts only while
// Confere is set, so the order in which a routine assigns columns decides which value stays.
#include "shell/C_DetailGrid5.h"

#include "incoming_invoice/ImportacaoXMLLista.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>

namespace fiscal {
class TXMLDocument;
}
namespace procNFe_v400 {
class IXMLTNfeProc;
}
namespace procCTe_v200 {
class IXMLCteProc;
}
namespace platform::ui {
class DateEdit;
class Grid;
class GroupBox;
class Label;
class Memo;
class Panel;
class SpeedButton;
class TNumEdit;
} // namespace platform::ui

// "NFe" or "CTe": the kind of the document the last mapping window loaded; every routine
// that treats the two kinds differently reads it.
QString& EspecieDocumento();

class TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo : public TF_DetailGrid5, public JanelaMapeamento {
public:
    explicit TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner);
    ~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() override;

    // ---- the hand-over (JanelaMapeamento)
    void CarregaXML(const QByteArray& utf8) override;     // XMLDocument1: the text as received
    void ExecutaWS(const QString& sEspecie) override;     // binds the document; raises when it cannot
    QString CNPJEmitente() const override { return FCNPJEmitente; }
    void CarregaDadosNotaFiscal() override;
    void FormShow() override;
    void DefineDatas(const QDate& emissao) override;       // edt_DataEmi and edt_Data
    void DefineCategoria(const QString& categoria) override;   // edt_CategoriaEntrada and its exit
    void B_GravaClick() override;
    void MostraModal() override;

    // ---- life cycle
    void FormCreate();
    void FormClose(platform::ui::CloseAction& Action);

    // ---- the document (set by ExecutaWS)
    std::unique_ptr<fiscal::TXMLDocument> XMLDocument1;
    QByteArray XMLRecebido;                                // the document text exactly as received
    procNFe_v400::IXMLTNfeProc* DocXML = nullptr;
    procCTe_v200::IXMLCteProc* DocXMLCTe = nullptr;
    QString FCNPJEmitente, CNPJDestinatario;

    // ---- window fields (set by the creator, ExecutaWS or the load; document values stay
    // the document's text, amounts with "." as decimal point)
    QVariant FSeqCategoriaEntrada;                         // unset until the category exit
    QVariant SeqCategoriaEntrada() const { return FSeqCategoriaEntrada; }
    void setSeqCategoriaEntrada(const QVariant& v) { FSeqCategoriaEntrada = v; }
    QString ChaveAcessoNFe, DataEmissao, NumeroNota, Serie, Especie;
    QString ValorTotal, TotalProdutos, Descontos, DespesasAcessorias, ValorFrete, SubstituicaoICMS, ValorIPINota;
    QString valorServico;
    QString PesoBruto, PesoLiquido, EspVol, PlacaTransporte, UFTransportadora;
    QString cMunicipioOrigem, cMunicipioDestino, UFIni, UFFim;
    double codFornec = 0, IdEntidade = 0;
    QString nNF;                                           // the document number that starts messages
    QString UF;                                            // the issuer entity's state
    QString NomeRemetente;                                 // the supplier's name (L_Remetente)
    int NaturezaEstabelecimento = 0;
    QString NaturezaEstabelecimentoDescricao;
    int EnquadramentoFornecedor = 0, EnquadramentoCliente = 0;
    QString EnquadramentoFornecedorDescricao, EnquadramentoClienteDescricao;
    QString UfDestinatario;
    bool Confere = false;
    bool ExisteRegraNFE = false, ExisteRegraCTE = false;
    QString SQLRegraCFOPNFE, SQLRegraCFOPCTE;
    int ContadorTitulos = 1;                               // the title counter of the load

    // Automatic entry taxation for this document (the window's switch).
    bool vImpostoEntradaAutomatico = false;
    QVariant vDataImpostoEntradaAutomatico;

    // State written by the mapping pass.
    double old_Categoria = 0;
    double calcula_qtd = 0;
    double IdClassificacaoFiscal = 0;
    bool permiteAlterarAliqPISCOFINS = false;
    int ordemCompraDireta = 0;                             // the typed purchase orders are direct orders

    // Text fields of the tax groups of the item in hand (the document's text as read).
    QString CstICMS, AliquotaICMS, BaseICMS, ValorICMS;
    QString AliquotaICMSST, BaseICMSST, ValorICMSST;
    QString AliquotaICMSReducao, AliquotaICMSReducaoST;
    QString CstIPI, AliquotaIPI, BaseIPI, ValorIPI;
    QString CstCOFINS, AliquotaCOFINS, BaseCOFINS, ValorCOFINS;
    QString CstPIS, AliquotaPIS, BasePIS, ValorPIS;

    // ---- memory tables
    platform::db::MemTable RxMemoryData;                   // the items ("De" and "Para")
    platform::db::MemTable RxMemoryDataAux;                // the save's working copy, one row per group
    platform::db::MemTable RxMTitulos;                     // payable titles
    platform::db::MemTable RxMemoryDocRelacionados;        // documents a CT-e refers to
    platform::db::MemTable RxMDistribuicaoCusto;           // cost distribution of direct-application items
    platform::db::MemTable RxMDistribuicaoCustoAux;
    platform::db::MemTable RxMemoryOrdemCompra;            // purchase orders the items carry (xPed)
    platform::db::MemTable Q_FormatoST;                    // the fixed list of the "Formato" column
    platform::db::DataSource DS_RxMemoryData, DS_RxMTitulos, DS_RxMemoryDocRelacionados, DS_RxMDistribuicaoCusto,
        DS_FormatoST;

    // ---- queries of the window
    platform::db::Query q_CategoriaEntrada;                // the chosen category's row
    platform::db::Query Q_Almoxarifado;
    platform::db::Query Q_ParametrosMateriais;             // codigo_tipo_ligacao, codigo_grupo_tensao
    platform::db::Query Q_VerificaTransportadora;          // the carrier's instalment rules

    // ---- controls
    platform::ui::Panel* Panel_Dados = nullptr;
    platform::ui::Label* L_Documento = nullptr;
    platform::ui::Label* L_Remetente = nullptr;
    platform::ui::Label* L_Valor = nullptr;
    platform::ui::Label* Label2 = nullptr;                 // "Ordem Compra"
    platform::ui::SpeedButton* B_OrdemCompra = nullptr;
    platform::ui::Memo* Memo_OrdemCompra = nullptr;
    platform::ui::SpeedButton* B_LimpaOC = nullptr;
    platform::ui::DateEdit* edt_Data = nullptr;
    platform::ui::TNumEdit* edt_CategoriaEntrada = nullptr;
    platform::ui::SpeedButton* b_Pesquisa = nullptr;
    platform::ui::Label* lblCategoria = nullptr;
    platform::ui::DateEdit* edt_DataEmi = nullptr;
    platform::ui::Label* lbPreenchimento = nullptr;
    platform::ui::SpeedButton* btnPreview = nullptr;
    platform::ui::Grid* cxGrid1DBBandedTableView1 = nullptr;
    platform::ui::SpeedButton* btnVisualizaRegrasImpostos = nullptr;
    platform::ui::Panel* pnlVencimentos = nullptr;
    platform::ui::GroupBox* grpTituloPagar = nullptr;
    platform::ui::Grid* cxGridTitulos = nullptr;
    platform::ui::Panel* pTituloPagar = nullptr;
    platform::ui::SpeedButton* sbInserirTitulo = nullptr;
    platform::ui::SpeedButton* sbExcluirTitulo = nullptr;
    platform::ui::GroupBox* GBDistribuicao = nullptr;
    platform::ui::Grid* cxGridDistribuicao = nullptr;
    platform::ui::SpeedButton* BIncluirDistribuicao = nullptr;
    platform::ui::SpeedButton* BExcluirDistribuicao = nullptr;
    platform::ui::GroupBox* grpDocReferenciados = nullptr;
    platform::ui::Grid* cxGridDocReferenciados = nullptr;
    platform::ui::Panel* pnlGerandoNota = nullptr;

    // ---- Multi-CTe road (set by its creator; JanelaMapeamento holds MultiCte_CONTA & co.)

    // ==== the mapping pass and its supporting routines (DeParaV3*.cpp)
    // Chains the handlers below onto fields, datasets and buttons; the constructor calls
    // it after its own (DeParaV3Grade.cpp).
    void ligaEventosMapeamento();

    // Category mapping of the supplier's items (DeParaV3Mapeamento.cpp): builds RxMemoryData
    // from the document for the category of edt_CategoriaEntrada, once per document.
    void buscaDeParaCategoria();

    // Tax groups into CstICMS ... ValorPIS (DeParaV3Tributacao.cpp): of the NF-e item at
    // that index of DocXML's det list, or of the CT-e's imp/ICMS.
    void retornaIcmsNFe(int item);
    void retornaIcmsCTe();
    void retornaIpiNFe(int item);
    void retornaPisNFe(int item);
    void retornaCofinsNFe(int item);
    // The automatic entry-tax sub-steps on the item row being built; each raises
    // "Ocorreu um erro ao buscar as Regras de Impostos de ...: " CR + the cause.
    void regraImpostoICMS(bool itemNFe);
    void regraImpostoIPI();
    void regraImpostoPISCOFINS();
    QString CreditoICMS;              // a CT-e's ICMS credit (vCred) as read
    QString GrupoICMS;                // the ICMS group the item carries ("" none)

    // Grid edits (DeParaV3Grade.cpp).
    void rxmDataProdutoChange();
    void atualizaDadosMateriais();
    void validaUnidadeMedida(const QString& unidade_medida);
    double retornaQtd(double codigoMaterial, double produtoQtde, double qtdeConvertida, const QString& unidade);
    void defineRegraCfop();
    void HabilitaDesabilitaImpostoEntradaAutomatico() override;
    void HabilitaDesabilitaColunasImpostoAuto();
    void RxMemoryDataProdutoParaValidate(const QString& novoCodigo);
    void RxMemoryDataUnidadeMaterialValidate(const QString& unidade);
    void RxMemoryDataIcmsParaChange();
    void RxMemoryDataCofinsParaChange();
    void RxMemoryDataAfterScroll();
    bool ImportacaoEmLote() const;    // the Multi-CTe batch: errors instead of message boxes

    // Payable titles of a CT-e (DeParaV3Titulos.cpp).
    void geraTitulosAutomaticos();
    void sbInserirTituloClick();
    void sbExcluirTituloClick();
    void RxMTitulosFornecedorChange();

    // Cost distribution (DeParaV3Rateio.cpp).
    void geraRateioOrdemCompra();
    void geraRateioMultiCte();
    void BIncluirDistribuicaoClick();
    void BExcluirDistribuicaoClick();
    void RxMDistribuicaoCustoContaChange();
    void RxMDistribuicaoCustoObjetoChange();
    void RxMDistribuicaoCustoBeforePost();
    void filtraDistribuicaoMaterial(double material);   // the save's per-material view
    double CodigoProdutoAux = 0;

    // Referenced documents and CT-e import parameters (DeParaV3Referenciados.cpp).
    void gravaDocumentosReferenciados(double SequencialNota);
    void gravaParametrosCte();
    void abreParametrosCte(const QString& descricao);
    platform::db::Query Q_parametros_cte;   // the parameter of the item in hand (empty: none)
    // ==== end of the mapping pass block

private:
    void criaTabelas();
    void criaControles();
    void ligaEventos();
};
