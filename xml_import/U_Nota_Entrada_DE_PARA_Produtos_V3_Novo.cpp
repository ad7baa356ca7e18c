/*
 * Turns one received XML text into the loaded state of the mapping window. CarregaXML drops the
 * earlier bindings, ExecutaWS parses the text and binds it as an NF-e or a CT-e, and
 * CarregaDadosNotaFiscal then fills the core's header values, controls and memory tables; they
 * have to run in that order. Which of the two document pointers is set steers the later reads. The
 * NF-e is read through small virtual methods, so a derived window with another reader can reuse
 * the same load.
 */
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/LeituraNFe.h"

#include "fiscal_documents/binding/Binding.h"
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include "incoming_invoice/ModosImportacao.h"

#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/text/Format.h"

#include <QBoxLayout>
#include <QGridLayout>

using namespace platform;
using db::FieldKind;
using xml_import::dataDoDocumento;
using xml_import::dataValida;

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner)
    : TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(owner, QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"),
                                               QStringLiteral("Importação de XML CTe 3.00 e NFe 4.00"))
{
}

TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(QWidget* owner, const QString& nome,
                                                                                 const QString& titulo)
    : NucleoDePara(owner, nome)
{
    setCaption(titulo);
    finishCreate();
}

// runDestroy is called here because this class's members and overrides are already gone when the
// base destructor runs.
TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo() { runDestroy(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaXML(const QByteArray& utf8)
{
    // The pointers come from the previous document, so they are cleared before the new text goes
    // to the core; until ExecutaWS binds again, ChaveDoDocumento answers empty and the load
    // refuses to start.
    DocXML = nullptr;
    m_DocXMLCTe = nullptr;
    NucleoDePara::CarregaXML(utf8);
}

// The comparison is exact: "NFE" takes the NF-e reader and any other text, "nfe" included, the
// CT-e reader. CarregaDadosNotaFiscal applies the same test to nEspecie, so the two have to agree.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(const QString& sEspecie)
{
    XMLDocument1() = std::make_unique<fiscal::TXMLDocument>(XMLRecebido().toStdString());
    XMLDocument1()->SetActive(true);
    auto texto = [](const std::string& s) { return QString::fromStdString(s); };
    if (sEspecie != QStringLiteral("NFE")) {
        m_DocXMLCTe = procCTe_v200::GetcteProc(*XMLDocument1());
        auto* inf = m_DocXMLCTe->Get_CTe()->Get_infCte();
        setCNPJDestinatario(texto(inf->Get_dest()->Get_CNPJ()));
        // A recipient who is a person has a CPF instead of a CNPJ; it goes into the same value,
        // which can therefore hold 11 digits as well as 14.
        if (CNPJDestinatario().isEmpty())
            setCNPJDestinatario(texto(inf->Get_dest()->Get_CPF()));
        setFCNPJEmitente(texto(inf->Get_emit()->Get_CNPJ()));
    } else {
        DocXML = procNFe_v400::GetnfeProc(*XMLDocument1());
        xml_import::lePartesNFe(*this, DocXML);
    }
}

namespace {

QString texto(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Can run again for another document: the lists are closed and reopened and the header values
// overwritten. A refusal on the way raises and leaves the remaining steps undone.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal()
{
    // The fixed list of the ST format column, the title counter, the category field.
    Q_FormatoST().close();
    Q_FormatoST().open();
    // The null ID with an empty description is the blank choice. ORDEM follows the array: 0 for
    // the blank, then 1 and 2.
    const std::pair<QVariant, const char*> formatos[] = {
        {QVariant(), ""}, {1.0, "ICMS Retido por ST"}, {2.0, "ICMS/ST Apurado no Momento da Entrada no Estabelecimento"}};
    int ordem = 0;
    for (const auto& [id, desc] : formatos) {
        Q_FormatoST().append();
        Q_FormatoST()[QStringLiteral("ID")].setValue(id);
        Q_FormatoST()[QStringLiteral("DESCRICAO")].setAsString(QString::fromUtf8(desc));
        Q_FormatoST()[QStringLiteral("ORDEM")].setAsInteger(ordem++);
        Q_FormatoST().post();
    }
    setContadorTitulos(1);
    ctl->edt_CategoriaEntrada->clear();

    // The kind of document.
    EspecieDocumento() = nEspecie == QStringLiteral("NFE") ? QStringLiteral("NFe") : QStringLiteral("CTe");
    const bool cte = EspecieDocumento() == QStringLiteral("CTe");
    // The count is asked through the virtual method instead of testing DocXML, because a derived
    // window keeps its NF-e in a pointer of its own. -1 means none bound; 0 items would pass.
    if (quantidadeItensNFe() < 0 && !m_DocXMLCTe)
        throw db::Error(QStringLiteral("O documento XML não foi carregado na janela de importação."));
    // With nEspecie "NFE" and a CT-e bound, cte is false while the pointer is set, so the load
    // stops with "não é do tipo NF-e" before any header is read.
    if (cte != (m_DocXMLCTe != nullptr))
        throw db::Error(QStringLiteral("O documento carregado não é do tipo %1.").arg(cte ? QStringLiteral("CT-e") : QStringLiteral("NF-e")));
    ctl->cxGrid1DBBandedTableView1->setMinimumHeight(cte ? 210 : 262);
    ctl->pTituloPagar->setVisible(cte);

    // Tables emptied, the company's material parameters read.
    q_CategoriaEntrada().close();
    Q_Almoxarifado().close();
    for (db::MemTable* t : {&RxMemoryData(), &RxMDistribuicaoCusto(), &RxMemoryOrdemCompra()}) {
        t->close();
        t->open();
    }
    Q_ParametrosMateriais().close();
    Q_ParametrosMateriais().setSql(QStringLiteral(
        "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_ParametrosMateriais().paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    Q_ParametrosMateriais().open();

    // Header.
    if (cte) {
        auto* inf = m_DocXMLCTe->Get_CTe()->Get_infCte();
        const QString id = texto(inf->Get_Id());
        // The Id is "CTe" and the 44 digits of the key, 47 characters, and the first three are
        // dropped. An Id of another length is kept whole.
        setChaveAcessoNFe(id.size() == 47 ? id.mid(3) : id);
        auto* ide = inf->Get_ide();
        setDataEmissao(dataDoDocumento(texto(ide->Get_dhEmi())));
        setNumeroNota(texto(ide->Get_nCT()));
        setSerie(texto(ide->Get_serie()));
        setEspecie(QStringLiteral("57"));
        // What is not taken from a CT-e is written as "0" instead of skipped, so no figure of a
        // document loaded before stays in the window.
        setDespesasAcessorias(QStringLiteral("0"));
        setValorTotal(texto(inf->Get_vPrest()->Get_vTPrest()));
        // The whole price counts as service: a vTPrest of 850.00 gives 850.00 in both the total
        // and the service value, while the products stay at 0.
        setValorServico(ValorTotal());
        setSubstituicaoICMS(QStringLiteral("0"));
        setValorFrete(QStringLiteral("0"));
        setValorIPINota(QStringLiteral("0"));
        setValorIPI(QStringLiteral("0"));
        setTotalProdutos(QStringLiteral("0"));
        setDescontos(QStringLiteral("0"));
        setCMunicipioOrigem(texto(ide->Get_cMunIni()));
        setCMunicipioDestino(texto(ide->Get_cMunFim()));
        setUFIni(texto(ide->Get_UFIni()));
        setUFFim(texto(ide->Get_UFFim()));
    } else {
        // Header, totals and transport of the NF-e.
        leCabecalhoNFe();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ctl->Label2, ctl->Memo_OrdemCompra, ctl->B_OrdemCompra, ctl->btnPreview, ctl->B_LimpaOC})
        w->setVisible(!cte);
    ctl->grpDocReferenciados->setVisible(cte);
    // The document number leads the window's messages.
    setNNF(NumeroNota());

    // Supplier: by the creator's supplier code, else by the issuer's CNPJ; the company's state.
    // Only an issuer without entity is told as such; a failing lookup goes on as raised.
    if (!localizaEmitente())
        recusaAviso(Aviso::EntidadeNaoCadastrada, QStringLiteral("Entidade não cadastrada"));

    // Issue date: taken from the document when it has one.
    if (DataEmissao() != QStringLiteral("//")) {
        // "//" is the text of a missing date. A document's date is shown locked; without one the
        // field stays open for typing.
        ctl->edt_DataEmi->setDate(dataValida(DataEmissao(), "dhEmi"));
        ctl->edt_DataEmi->setEnabled(false);
    } else {
        ctl->edt_DataEmi->setEnabled(true);
    }

    // Number and value shown.
    ctl->L_Documento->setText(NumeroNota());
    ctl->L_Valor->setText(ValorTotal());

    // Transport (an NF-e's was read with its header).
    if (cte) {
        setPesoLiquido(QStringLiteral("0"));
        setEspVol(QStringLiteral("0"));
        setPesoBruto(QStringLiteral("0"));
        setPlacaTransporte(QString());
        setUFTransportadora(QString());
    }

    // Titles.
    for (db::MemTable* t : {&RxMTitulos(), &RxMemoryDocRelacionados()}) {
        t->close();
        t->open();
    }
    ctl->sbInserirTitulo->setEnabled(true);
    ctl->sbExcluirTitulo->setEnabled(true);
    if (cte) {
        // The carrier's instalments or the CT-e's bills, for the category still unset (the
        // field was emptied above), or for the category the window accepted.
        m_carregando = true;
        // While m_carregando is true, planoPeloCriterio answers true and the titles follow the
        // load's rule. Both exits lower it: left raised after an error, it would make a later
        // rebuild from the category field behave like a load.
        try {
            if (Geracao.planoPelaCategoriaAceita)
                geraTitulosAutomaticos(SeqCategoriaEntrada(), titulosDaCarga());
            else
                geraTitulosAutomaticos();
        } catch (...) {
            m_carregando = false;
            throw;
        }
        m_carregando = false;
    } else {
        carregaTitulosNFe(cobrancaNFe());
    }

    // Documents a CT-e refers to.
    if (cte) {
        RxMemoryDocRelacionados().close();
        RxMemoryDocRelacionados().open();
        auto* infDoc = m_DocXMLCTe->Get_CTe()->Get_infCte()->Get_infCTeNorm()->Get_infDoc();
        carregaDocumentosReferenciados(infDoc, infDoc);
    }

    // Items sorted by material; the checks are armed from here on.
    RxMemoryData().setIndexFieldNames(QStringLiteral("ProdutoPara"));
    setConfere(true);
    AtualizaDicaPreenchimento();
    HabilitaDesabilitaColunasImpostoAuto();
}

// Returns the Id as the document has it, prefix included, unlike ChaveAcessoNFe, which for a CT-e
// is cut to the 44 digits. Empty when nothing is bound.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ChaveDoDocumento() const
{
    if (m_DocXMLCTe)
        return QString::fromStdString(m_DocXMLCTe->Get_CTe()->Get_infCte()->Get_Id());
    if (DocXML)
        return QString::fromStdString(DocXML->Get_NFe()->Get_infNFe()->Get_Id());
    return {};
}

int TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::quantidadeItensNFe() const { return xml_import::quantidadeItensNFe(DocXML); }

xml_import::ItemNFe TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::itemNFe(int i) const { return xml_import::itemNFe(DocXML, i); }

xml_import::ImpostosItemNFe TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::impostosItemNFe(int i) const
{
    // The generation flag affects one choice, how the reader takes the last ICMS group: SemTeste
    // when sn900SemCsosn is on, ComCodigo when it is off.
    return xml_import::impostosItemNFe(DocXML, i,
                                       Geracao.sn900SemCsosn ? fiscal::impostos::UltimoGrupoIcms::SemTeste
                                                             : fiscal::impostos::UltimoGrupoIcms::ComCodigo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::leCabecalhoNFe() { xml_import::leCabecalhoNFe(*this, DocXML); }

fiscal::TXMLNode* TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cobrancaNFe() const
{
    return DocXML ? DocXML->Get_NFe()->Get_infNFe()->Get_cobr() : nullptr;
}


fiscal::TXMLNode* TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cobrancaCTe() const
{
    if (!m_DocXMLCTe)
        return nullptr;
    // infCTeNorm and cobr are looked up by name with a null test at each level, so a CT-e without
    // either gives nullptr and not an error.
    fiscal::TXMLNode* norm = m_DocXMLCTe->Get_CTe()->Get_infCte()->ChildNodes().FindNode("infCTeNorm");
    return norm ? norm->ChildNodes().FindNode("cobr") : nullptr;
}
