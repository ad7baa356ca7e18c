#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/LeituraNFe.h"

#include "fiscal_documents/binding/Binding.h"
#include "fiscal_documents/procNFe_v310/procNFe_v310.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/PageControl.h"

#include <map>

using namespace platform;
using xml_import::num;
using xml_import::txt;

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo(QWidget* owner)
    : TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo(owner, QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V2_Novo"),
                                               QStringLiteral("Importação de XML CTe 2.00 e NFe 3.10"))
{
    // The second generation's departures from the third window.
    Geracao.reducaoIcms = false;
    Geracao.stRetido = false;
    Geracao.ipiDeEntradaAnterior = false;
    Geracao.aliquotaPisCofinsPadrao = false;
    Geracao.sn900SemCsosn = true;
    Geracao.regrasAposCadaImposto = true;
    Geracao.almoxarifadoAtivoSoNaLinha = true;
    Geracao.ipiNoLiquido = false;
    Geracao.parametroCteAntesDoModo = true;
    Geracao.reducaoIcmsRegraCte = false;
    Geracao.valorTotalComIpi = false;
    Geracao.aprendeConversao = true;
    Geracao.rateioMultiCte = false;
    Geracao.unidadeMaiuscula = false;
    Geracao.regraCfopSoNFe = false;
    Geracao.ordensDoMemoNoRateio = false;
    Geracao.janelaRegraNaoLocalizada = false;
    Geracao.focoNoNovoTitulo = false;
    Geracao.empresaLocalPadraoNosTitulos = true;
    Geracao.materialAusenteSoNoLote = false;
    Geracao.quantidadeNoItem = true;
    Geracao.situacaoIcmsNoItem = true;
    Geracao.destacaIpiDoMaterial = false;
    Geracao.ipiEStNoRateio = false;
    Geracao.validaMaterialEUnidade = false;
    Geracao.impostoAutomaticoPelaData = false;
    Geracao.rateioDoMemoNoBotaoMaterial = true;
    // Each unticked row's CFOP of four digits, checked right after its direction.
    Geracao.cfopDeQuatroDigitos = true;
    // The header: a document model the company lacks is no model (null), and a return is a
    // category of DEVOLUCAO 1, as the entity check has it.
    Geracao.modeloAusenteZero = false;
    Geracao.devolucaoNaoZeroNoCabecalho = false;
    // The header takes no transport modality from the category, and the window has no box
    // column for a category that counts boxes.
    Geracao.modalidadeDaCategoria = false;
    Geracao.colunaQtdeCaixa = false;
    // Each item is taxed on its own bases, a CT-e's too (the document's total would repeat
    // in every component).
    Geracao.baseCteDoDocumento = false;
    // The CFOP list's supplier is the one whose CNPJ (CGC) is the issuer's, as the CFOP check
    // reads it; accounts and cost objects are listed, remittance invoices not.
    Geracao.fornecedorDaCfopPeloCgc = true;
    Geracao.listaDeRemessa = false;
    // A referenced document without key of a model other than 1/01 or 4/04 is written with
    // nothing but its ID and the invoice's sequence.
    Geracao.outroModeloSemDados = true;
    // A CT-e shown again looks the carrier's plan up for the category the window accepted.
    Geracao.planoPelaCategoriaAceita = true;
    // Only the first accepted category maps the document: a later one changes the label and
    // a CT-e's titles, never the category's row or SeqCategoriaEntrada (a category that does
    // not exist is not looked up then).
    Geracao.categoriaFixaAposMapeamento = true;
    // No remittance, box or retained-ST columns in this window.
    for (const char* coluna : {"NotaRemessa", "QtdeCxPc", "FORMATO_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                               "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"})
        if (ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->column(QString::fromLatin1(coluna)))
            c->visible = false;
    ctl->cxGrid1DBBandedTableView1->columnsChanged();
}

TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::~TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo() = default;

bool TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::LeLayout(const QString& especie, const QString& versao)
{
    if (especie.toUpper() == QStringLiteral("NFE"))
        return versao == QStringLiteral("3.10");
    return versao != QStringLiteral("1.04") && versao != QStringLiteral("3.00") && versao != QStringLiteral("4.00");
}

QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::MensagemLayout() { return QStringLiteral("O documento não é uma NF-e 3.10."); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::CarregaXML(const QByteArray& utf8)
{
    DocXML = nullptr;
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaXML(utf8);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ExecutaWS(const QString& sEspecie)
{
    DocXML = nullptr;
    if (sEspecie != QStringLiteral("NFE")) {
        // The CT-e reader reads every CT-e layout.
        TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaWS(sEspecie);
        return;
    }
    XMLDocument1() = std::make_unique<fiscal::TXMLDocument>(XMLRecebido().toStdString());
    XMLDocument1()->SetActive(true);   // a text that does not parse: the reader's error
    procNFe_v310::IXMLTNfeProc* doc = nullptr;
    try {
        doc = procNFe_v310::GetnfeProc(*XMLDocument1());
    } catch (const fiscal::XmlError&) {
        throw db::Error(MensagemLayout());
    }
    if (QString::fromStdString(doc->Get_versao()) != QStringLiteral("3.10"))
        throw db::Error(MensagemLayout());
    DocXML = doc;
    xml_import::lePartesNFe(*this, DocXML);
}

QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ChaveDoDocumento() const
{
    if (DocXML)
        return QString::fromStdString(DocXML->Get_NFe()->Get_infNFe()->Get_Id());
    return TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ChaveDoDocumento();
}

int TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::quantidadeItensNFe() const { return xml_import::quantidadeItensNFe(DocXML); }

xml_import::ItemNFe TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::itemNFe(int i) const { return xml_import::itemNFe(DocXML, i); }

xml_import::ImpostosItemNFe TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::impostosItemNFe(int i) const
{
    return xml_import::impostosItemNFe(DocXML, i,
                                       Geracao.sn900SemCsosn ? fiscal::impostos::UltimoGrupoIcms::SemTeste
                                                             : fiscal::impostos::UltimoGrupoIcms::ComCodigo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::leCabecalhoNFe() { xml_import::leCabecalhoNFe(*this, DocXML); }

fiscal::TXMLNode* TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cobrancaNFe() const
{
    return DocXML ? DocXML->Get_NFe()->Get_infNFe()->Get_cobr() : nullptr;
}

bool TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::notaDeServico() const { return EspecieDocumento() == QStringLiteral("CTe"); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::recusa(const QString& mensagem, const QString& titulo) const
{
    if (Unseen())
        throw db::Error(mensagem);
    ui::dialogs().information(mensagem, titulo);
    db::abort();
}

QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::textoAviso(Aviso aviso, const QString& texto) const
{
    const QString numero = nNF() + QStringLiteral(" - ");
    switch (aviso) {
    case Aviso::RegraCfop:
        return texto.startsWith(numero) ? texto.mid(numero.size()) : texto;
    case Aviso::Cfop:
    case Aviso::RegraAusente:
    case Aviso::ValorDistribuicao:
    case Aviso::EntidadeNaoCadastrada:
        return texto;
    case Aviso::EntidadeInativa:
        return QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
    case Aviso::SemQuantidade:
        return numero + QString(texto).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    default:
        return numero + texto;
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::recusaAviso(Aviso aviso, const QString& texto) const
{
    const QString mensagem = textoAviso(aviso, texto);
    if (Unseen())
        throw db::Error(mensagem);
    QString titulo;
    switch (aviso) {
    case Aviso::RegraCfop:
    case Aviso::Cfop:
    case Aviso::RegraAusente:
        ui::dialogs().warning(mensagem);
        db::abort();
    case Aviso::ValorDistribuicao:
        ui::dialogs().error(mensagem);
        db::abort();
    case Aviso::Categoria: titulo = QStringLiteral(".:: Informação ::."); break;
    case Aviso::Material: titulo = QStringLiteral("Material"); break;
    case Aviso::Unidade: titulo = QStringLiteral("Nota Entrada"); break;
    case Aviso::Icms: titulo = QStringLiteral("ICMS"); break;
    case Aviso::Ipi: titulo = QStringLiteral("IPI"); break;
    case Aviso::PisCofins: titulo = QStringLiteral("PIS/Cofins"); break;
    case Aviso::Fornecedor: titulo = QStringLiteral("Títulos"); break;
    case Aviso::Conta:
    case Aviso::ObjetoCusto: titulo = QStringLiteral("Distribuição de Custo"); break;
    case Aviso::EntidadeNaoCadastrada: titulo = QStringLiteral("Importação XML"); break;
    default: titulo = QStringLiteral("Informação"); break;
    }
    ui::dialogs().information(mensagem, titulo);
    db::abort();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::CarregaDadosNotaFiscal()
{
    // An issuer without entity is told in its box (recusaAviso); any other failure of the
    // load goes on as raised.
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::CarregaDadosNotaFiscal();
    const bool cte = EspecieDocumento() == QStringLiteral("CTe");
    ctl->cxGrid1DBBandedTableView1->setMinimumHeight(cte ? 135 : 262);
    // The purchase orders' items are the third window's tab.
    ctl->tabItensCompra->setTabVisible(false);
    ctl->pgcItens->setActivePage(ctl->tabItensNota);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::verificaDatasCategoria()
{
    // The header's checks, before anything is written: a box of their caption.
    try {
        if (const QString mudada = categoriaMudadaAposMapeamento(); !mudada.isEmpty()) {
            ui::focusControl(ctl->edt_CategoriaEntrada);
            throw db::Error(nNF() + QStringLiteral(" - ") + mudada);
        }
        if (ctl->edt_Data->isEmpty()) {
            ui::focusControl(ctl->edt_Data);
            throw db::Error(nNF() + QStringLiteral(" - Operação não realizada! Data Entrada deve ser informada"));
        }
        NucleoDePara::verificaDatasCategoria();
    } catch (const db::Error& e) {
        recusa(e.message(), QStringLiteral(".:: Informação ::."));
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::verificaGrade()
{
    // No remittance column here: the category's remittance rule is the third window's.
    setVRealizaApontamentoRetornoNotaRemessa(0);
    NucleoDePara::verificaGrade();
    // A CT-e is a service invoice: without its service value there is nothing to enter.
    if (notaDeServico() && valorServico().trimmed().isEmpty())
        throw db::Error(QStringLiteral("O elemento vTPrest do documento não contém um número válido: \"\""));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::verificaDistribuicao()
{
    // Per material of direct application: from a direct-application row on, the run of rows
    // of its material (read as a number), direct or not, as the save merges them into one
    // item; their net values against the material's distribution, both rounded to whole units.
    // Runs of one material that the sort puts apart ("01002", "1002") add up before the check.
    RxMemoryData().setIndexFieldNames(QStringLiteral("ProdutoPara;AgruparMaterial"));
    std::map<qint64, double> itens, distribuido;
    std::vector<qint64> ordem;
    RxMemoryData().first();
    while (!RxMemoryData().eof()) {
        if (RxMemoryData()[QStringLiteral("AplicacaoDireta")].asInteger() != 1) {
            RxMemoryData().next();
            continue;
        }
        const qint64 material = qint64(num(RxMemoryData(), "ProdutoPara"));
        if (!itens.count(material))
            ordem.push_back(material);
        double& soma = itens[material];
        do {
            soma += num(RxMemoryData(), "ProdutoValorLiquido");
            RxMemoryData().next();
        } while (!RxMemoryData().eof() && qint64(num(RxMemoryData(), "ProdutoPara")) == material);
    }
    RxMDistribuicaoCustoAux().setFiltered(false);
    for (RxMDistribuicaoCustoAux().first(); !RxMDistribuicaoCustoAux().eof(); RxMDistribuicaoCustoAux().next())
        distribuido[qint64(num(RxMDistribuicaoCustoAux(), "ProdutoPara"))] += num(RxMDistribuicaoCustoAux(), "Valor");
    for (const qint64 material : ordem)
        if (text::roundHalfEven(itens[material], 0) != text::roundHalfEven(distribuido[material], 0))
            throw db::Error(QStringLiteral("Valor da Distribuição Financeira não confere com os itens da nota. Item:")
                            + QString::number(material));
}

QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::mensagemFalhaGravacao(const QString& causa) const
{
    return QStringLiteral("Importação não realizada!\r\r") + causa;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_GravaClick()
{
    ExecutaOnExit();
    // A check of the header stops in its box; any failure once the transaction is open is
    // raised as "Importação não realizada!" and its cause.
    const ResultadoImportacao r = Grava();
    // The invoice is committed (or written into the caller's transaction, which stays the
    // caller's): what follows cannot undo it, and a failure is told as one after the save.
    setResultado(r);
    try {
        if (AposGravacao)
            AposGravacao();
        atualizaCustoMedioPorChave(r.sequencial);
        struct Painel {
            ui::Panel* p;
            ~Painel() { p->setVisible(false); }
        } painel{ctl->pnlGerandoNota};
        if (!Unseen()) {
            ctl->pnlGerandoNota->move(400, 264);
            ctl->pnlGerandoNota->setVisible(true);
            ctl->pnlGerandoNota->repaint();
        }
        abreNotaGerada(r.sequencial);
    } catch (const db::Abort&) {
        throw;
    } catch (...) {
        throw db::Error(mensagemAposGravacao(r.sequencial, ui::exceptionMessage(std::current_exception())));
    }
    if (!Unseen()) {
        ui::dialogs().information(QStringLiteral("Documento ") + NumeroNota() + QStringLiteral(" - Dados Importados com sucesso."),
                                  QStringLiteral("Informação"));
        // The user takes the invoice over in the editor, in its ordinary mode, as the
        // list's "Altera" opens it.
        if (F_Nota_Entrada_Novo && editorNotas())
            F_Nota_Entrada_Novo->B_AlteraClick();
    }
    closeForm();
}
