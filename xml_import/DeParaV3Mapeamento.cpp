// The category mapping pass of the third mapping window: the item rows of RxMemoryData built
// from the document and mapped, for the chosen entry category, from the supplier's terms to
// the company's.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/RespostasDaPassagem.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/LeituraNFe.h"
#include "xml_import/LinhasDaPassagem.h"
#include "xml_import/MateriaisDaPassagem.h"

#include "fiscal_documents/binding/Binding.h"
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include "shell/Rotinas.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Controls.h"
#include "platform/db/Connection.h"

#include <algorithm>


using namespace platform;
using namespace xml_import;

namespace {

QString semMenosUm(QString s) { return s.remove(QStringLiteral("-1")); }

// The IPI code as the mapping table keeps it: no ".", zeros in front up to three characters.
QString codigoIpiMapeamento(QString s)
{
    s.remove(QLatin1Char('.'));
    return s.size() >= 3 ? s : s.rightJustified(3, QLatin1Char('0'));
}

// A CFOP that is no number has no mapping row (the table keys it as a number): the row
// waits for the user, and the save's CFOP rule refuses it.
std::optional<QVariantMap> mapeamentoCfop(const QString& cfop, const QVariant& categoria)
{
    // Digits only (as ^\d+$ matches: a newline may end them).
    const QStringView v = cfop.endsWith(u'\n') ? QStringView(cfop).chopped(1) : QStringView(cfop);
    if (v.isEmpty() || !std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return primeiraLinha(respostasDaPassagem(), QStringLiteral("SELECT codigo_natureza_operacao_para FROM korva_mat.depara_natureza_operacao"
                                        " WHERE codigo_natureza_operacao_de = :1 AND sequencial_categoria_entrada = :2"),
                         {cfop, categoria});
}

std::optional<QVariantMap> mapeamentoIcms(const QString& cst, const QVariant& categoria)
{
    return primeiraLinha(respostasDaPassagem(), QStringLiteral("SELECT codigo_st_para FROM korva_mat.depara_situacao_tributaria"
                                        " WHERE codigo_st_de = :1 AND sequencial_categoria_entrada = :2"),
                         {cst, categoria});
}

std::optional<QVariantMap> mapeamentoIpi(const QString& cst, const QVariant& categoria)
{
    return primeiraLinha(respostasDaPassagem(), QStringLiteral("SELECT codigo_situacao_ipi_para FROM korva_mat.depara_situacao_tributaria_ipi"
                                        " WHERE codigo_situacao_ipi_de = :1 AND sequencial_categoria_entrada = :2"),
                         {cst, categoria});
}

// The company's PIS/COFINS code for a supplier's, with the code's default rates for the
// company's incidence (non-cumulative when INCIDENCIA_TRIB_PIS_COFINS is 1 or unset); without
// default rates the code alone, by category and supplier's code only.
std::optional<QVariantMap> mapeamentoPisCofins(const QString& cst, const QVariant& categoria, double empresa, bool padrao)
{
    if (!padrao)
        return primeiraLinha(respostasDaPassagem(), QStringLiteral("SELECT codigo_st_pis_cofins_para FROM korva_mat.depara_st_pis_cofins"
                                                                   " WHERE codigo_st_pis_cofins_de = :1 AND sequencial_categoria_entrada = :2"),
                             {cst, categoria});
    return primeiraLinha(
        respostasDaPassagem(), QStringLiteral("SELECT d.codigo_st_pis_cofins_para,"
                       "       CASE WHEN NVL(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_pis_nao_cumulativo"
                       "            ELSE s.aliq_pis_cumulativo END aliq_pis_default,"
                       "       CASE WHEN NVL(e.incidencia_trib_pis_cofins, 1) = 1 THEN s.aliq_cofins_nao_cumulativo"
                       "            ELSE s.aliq_cofins_cumulativo END aliq_cofins_default"
                       "  FROM korva_mat.depara_st_pis_cofins d"
                       "  JOIN korva_fis.empresa e ON e.codigo_empresa = :1"
                       "  LEFT JOIN korva_fis.situacao_tributaria_pis_cofins s ON s.codigo_situacao_pis_cofins = d.codigo_st_pis_cofins_para"
                       " WHERE d.codigo_st_pis_cofins_de = :2 AND d.sequencial_categoria_entrada = :3"),
        {empresa, cst, categoria});
}

QString texto(const std::optional<QVariantMap>& linha, const char* coluna)
{
    return linha ? linha->value(QString::fromLatin1(coluna)).toString() : QString();
}

// One mapping pass of the window: the item rows of RxMemoryData, each built from the
// document and mapped for the category, one step after another. The columns are found once
// for the whole pass; each item reads its own material, codes and rules.
class PassagemDeParaV3 {
public:
    PassagemDeParaV3(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& janela, const QVariant& categoria, QWidget* botaoRegras)
        : w(janela), d(janela.RxMemoryData), c(janela.RxMemoryData), m_categoria(categoria), m_botaoRegras(botaoRegras)
    {
    }

    void mapeiaCte();
    void mapeiaNFe();

private:
    void seTexto(const char* coluna, const QString& valor, const QString& membro)
    {
        if (!valor.isEmpty())
            c(coluna).setAsFloat(valorDocumento(valor, membro));
    }
    void ocultaRegras() { m_botaoRegras->setVisible(false); }
    // After a tax step of its own (the second window's ICMS and IPI): the rule viewer shown
    // when the rules gave the codes, hidden when the category's tables did.
    void regrasAposImposto()
    {
        if (w.Geracao.regrasAposCadaImposto)
            m_botaoRegras->setVisible(w.vImpostoEntradaAutomatico);
    }
    // The three sub-steps of the entry-tax rules for a CT-e line.
    void regrasDoCte()
    {
        w.regraImpostoICMS(false);
        regrasAposImposto();
        w.regraImpostoIPI();
        regrasAposImposto();
        w.regraImpostoPISCOFINS();
    }
    void zera(std::initializer_list<const char*> colunas)
    {
        for (const char* coluna : colunas)
            c(coluna).setAsFloat(0);
    }

    // CT-e lines
    void linhaCteComParametro(const QString& cfop);
    void linhaCteSemParametro(const QString& cfop, double baseParte, double valorParte);
    void codigosDoParametroCte();

    // NF-e item steps
    void materialDoItem(const QString& cProd);
    void icmsDoItem(const ImpostosItemNFe& impostos);
    void ipiDoItem(const ImpostosItemNFe& impostos);
    void pisCofinsDoItem(const ImpostosItemNFe& impostos, const QString& item);
    void valoresPisCofinsPadrao(const std::optional<QVariantMap>& pis, const std::optional<QVariantMap>& cofins);
    void valoresDosImpostos(const QString& item);

    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w;
    db::MemTable& d;
    CamposDoConjunto c;
    const QVariant m_categoria;
    QWidget* m_botaoRegras;
    // The item in hand: its material link and its mapped CFOP.
    std::optional<QVariantMap> m_vinculo, m_cfopPara;
};

// ---- CT-e: one row per freight component, or one "FRETE".

void PassagemDeParaV3::mapeiaCte()
{
    auto* inf = w.DocXMLCTe->Get_CTe()->Get_infCte();
    const bool semComponentes = inf->Get_vPrest()->Get_Comp()->Count() == 0;
    const QString cfop = t(inf->Get_ide()->Get_CFOP());
    const std::vector<ComponenteCte> linhasCte = componentesCte(inf);
    w.retornaIcmsCTe();
    const double baseTotal = valorDocumento(w.BaseICMS, QStringLiteral("imp / ICMS / vBC"));
    const double valorTotal = valorDocumento(w.ValorICMS, QStringLiteral("imp / ICMS / vICMS"));
    std::vector<double> valores;
    for (const ComponenteCte& l : linhasCte)
        valores.push_back(valorDocumento(l.valor, l.membro));
    const double prestacao = valorDocumento(t(inf->Get_vPrest()->Get_vTPrest()), QStringLiteral("vPrest / vTPrest"));
    const PartesIcmsCte partes = partesIcmsCte(valores, baseTotal, valorTotal, semComponentes ? 0 : prestacao);

    for (size_t i = 0; i < linhasCte.size(); ++i) {
        d.append();
        c("ProdutoDe").clear();
        c("id_item").setAsInteger(qint64(i));
        c("ProdutoDescricao").setAsString(linhasCte[i].nome);
        c("ProdutoUnitario").setAsFloat(valores[i]);
        c("ProdutoValor").setAsFloat(valores[i]);
        c("ProdutoValorLiquido").setAsFloat(c("ProdutoValor").asFloat());
        w.abreParametrosCte(linhasCte[i].nome);
        if (!w.Q_parametros_cte.isEmpty())
            linhaCteComParametro(cfop);
        else
            linhaCteSemParametro(cfop, partes.base[i], partes.valor[i]);
        zera({"ValorFrete", "DescontoItem", "DespesasAcessorias"});
        c("UnidadeMedida").clear();
        d.post();
    }
}

// The parameter learnt for the component's description: its material, unit, codes and rates.
void PassagemDeParaV3::codigosDoParametroCte()
{
    db::Query& p = w.Q_parametros_cte;
    c("IcmsPara").setAsString(p[QStringLiteral("CST_ICMS")].asString());
    c("IpiPara").setAsString(p[QStringLiteral("CST_IPI")].asString());
    if (db::Field* pis = c.achado("PisPara"))
        pis->setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
    c("CofinsPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
    c("AliquotaIPI").setAsFloat(p[QStringLiteral("ALIQUOTA_IPI")].asFloat());
    c("AliquotaPis").setAsFloat(p[QStringLiteral("ALIQUOTA_PIS")].asFloat());
    c("AliquotaCofins").setAsFloat(p[QStringLiteral("ALIQUOTA_COFINS")].asFloat());
    c("AliquotaIcms").setAsFloat(p[QStringLiteral("ALIQUOTA_ICMS")].asFloat());
}

void PassagemDeParaV3::linhaCteComParametro(const QString& cfop)
{
    db::Query& p = w.Q_parametros_cte;
    w.IdClassificacaoFiscal = p[QStringLiteral("ID_CLASSIFICACAO_FISCAL")].asFloat();
    c("ProdutoQtde").setAsFloat(1);
    c("UnidadeMedida").setAsString(p[QStringLiteral("UNIDADE_MEDIDA")].asString());
    c("ProdutoPara").setAsString(p[QStringLiteral("CODIGO_MATERIAL")].asString());
    emEdicao(d);   // the material step posts the row
    c("DescricaoProdutoPara").setAsString(p[QStringLiteral("MATERIAL_DESCRICAO_DE")].asString());
    c("CfopDe").setAsString(cfop);
    const auto cfopPara = mapeamentoCfop(cfop, m_categoria);
    w.retornaIcmsCTe();
    c("IcmsDe").setAsString(semMenosUm(w.CstICMS));
    const auto icmsPara = mapeamentoIcms(w.CstICMS, m_categoria);
    if (w.Geracao.parametroCteAntesDoModo)
        codigosDoParametroCte();
    if (w.vImpostoEntradaAutomatico) {
        regrasDoCte();
    } else {
        codigosDoParametroCte();
        c("CfopPara").setAsString(texto(cfopPara, "CODIGO_NATUREZA_OPERACAO_PARA"));
        if (icmsPara)
            c("IcmsPara").setAsString(texto(icmsPara, "CODIGO_ST_PARA"));
        ocultaRegras();
    }
}

// A component without parameter: no material; the CFOP and ICMS by the category's tables (or
// the rules), no IPI ("053"), no PIS/COFINS, and its share of the CT-e's ICMS.
void PassagemDeParaV3::linhaCteSemParametro(const QString& cfop, double baseParte, double valorParte)
{
    w.IdClassificacaoFiscal = 0;
    c("ProdutoQtde").setAsFloat(1);
    for (const char* coluna : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
        c(coluna).clear();
    c("CfopDe").setAsString(cfop);
    const auto cfopPara = mapeamentoCfop(cfop, m_categoria);
    w.retornaIcmsCTe();
    c("IcmsDe").setAsString(semMenosUm(w.CstICMS));
    const auto icmsPara = mapeamentoIcms(w.CstICMS, m_categoria);
    c("IpiDe").setAsString(w.CstIPI);
    const auto ipiPara = mapeamentoIpi(codigoIpiMapeamento(w.CstIPI), m_categoria);
    if (w.vImpostoEntradaAutomatico) {
        regrasDoCte();
        zera({"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"});
        w.CstPIS.clear();
        return;
    }
    c("CfopPara").setAsString(texto(cfopPara, "CODIGO_NATUREZA_OPERACAO_PARA"));
    c("IcmsPara").setAsString(texto(icmsPara, "CODIGO_ST_PARA"));
    w.AliquotaIPI = w.BaseIPI = w.ValorIPI = QStringLiteral("0");
    w.CstIPI = QStringLiteral("053");
    if (ipiPara)
        c("IpiPara").setAsString(texto(ipiPara, "CODIGO_SITUACAO_IPI_PARA"));
    w.CstCOFINS.clear();
    w.CstPIS.clear();
    c("CofinsDe").clear();
    if (db::Field* pisDe = c.achado("PisDe"))
        pisDe->clear();
    zera({"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS", "ValorPIS"});
    if (db::Field* pis = c.achado("PisPara"))
        pis->clear();
    c("CofinsPara").clear();
    seTexto("AliquotaIcms", w.AliquotaICMS, QStringLiteral("imp / ICMS / pICMS"));
    seTexto("AliquotaIcmsST", w.AliquotaICMSST, QStringLiteral("imp / ICMS"));
    seTexto("AliquotaIPI", w.AliquotaIPI, QString());
    if (!w.BaseICMS.isEmpty())
        c("BaseCalculoIcms").setAsFloat(baseParte);
    seTexto("BaseCalculoIcmsST", w.BaseICMSST, QStringLiteral("imp / ICMS"));
    seTexto("BaseCalculoIPI", w.BaseIPI, QString());
    if (!w.ValorICMS.isEmpty())
        c("ValorIcms").setAsFloat(valorParte);
    seTexto("ValorIcmsST", w.ValorICMSST, QStringLiteral("imp / ICMS"));
    seTexto("ValorIPI", w.ValorIPI, QString());
    ocultaRegras();
}

// ---- NF-e: one row per item of infNFe/det.

void PassagemDeParaV3::mapeiaNFe()
{
    const int n = w.quantidadeItensNFe();
    if (n < 0)
        return;
    w.calcula_qtd = conexao()
                        .scalar(QStringLiteral("SELECT NVL(informar_qtde_aux_mov_estoque, 0) FROM korva_mat.categoria_nota_entrada"
                                               " WHERE sequencial_categoria_entrada = :1"),
                                {m_categoria})
                        .toDouble();
    if (!w.RxMemoryOrdemCompra.active())
        w.RxMemoryOrdemCompra.open();
    std::vector<ItemNFe> itens;
    for (int i = 0; i < n; ++i)
        itens.push_back(w.itemNFe(i));
    if (RespostasDaPassagem* respostas = respostasDaPassagem()) {
        std::vector<MaterialDoItem> materiais;
        for (const ItemNFe& prod : itens)
            materiais.push_back({prod.cProd, prod.uCom});
        antecipaMateriais(*respostas, fornecedoresDoEmitente(w.CNPJEmitente()), materiais, w.CodigoEmpresa,
                          w.Geracao.unidadeMaiuscula);
    }
    for (int i = 0; i < n; ++i) {
        const ItemNFe& prod = itens[size_t(i)];
        const QString& nItem = prod.nItem;
        const QString item = QStringLiteral("det nItem=\"%1\"").arg(nItem.isEmpty() ? QString::number(i + 1) : nItem);

        d.append();
        valoresItemNFe(c, prod, qint64(valorDocumento(nItem, item + QStringLiteral(" / nItem"))), item);
        c("UnidadeMedida").setAsString(prod.uCom);

        const double desconto = c("DescontoItem").asFloat();
        double liquido = desconto > 0 ? c("ProdutoValor").asFloat() - desconto : c("ProdutoValor").asFloat();
        if (c("DespesasAcessorias").asFloat() > 0)
            liquido += c("DespesasAcessorias").asFloat();
        c("ProdutoValorLiquido").setAsFloat(liquido);

        if (const QString pedido = prod.xPed; !pedido.isEmpty()) {
            w.RxMemoryOrdemCompra.append();
            w.RxMemoryOrdemCompra[QStringLiteral("NUMERO_ORDEM_COMPRA")].setAsString(pedido);
            w.RxMemoryOrdemCompra.post();
        }
        c("CfopDe").setAsString(prod.CFOP);
        materialDoItem(prod.cProd);
        m_cfopPara = mapeamentoCfop(prod.CFOP, m_categoria);
        // The item's tax groups, read once for its ICMS, IPI, PIS and COFINS steps (each
        // read all four before).
        const ImpostosItemNFe impostos = w.impostosItemNFe(i);
        icmsDoItem(impostos);
        ipiDoItem(impostos);
        pisCofinsDoItem(impostos, item);
        d.post();
    }
}

// Own material: the issuer's link for the code exactly as the supplier gives it.
void PassagemDeParaV3::materialDoItem(const QString& cProd)
{
    const std::vector<QVariant> fornecedores = fornecedoresDoEmitente(w.CNPJEmitente());
    m_vinculo.reset();
    if (!fornecedores.empty()) {
        std::vector<QVariant> valores{cProd};
        valores.insert(valores.end(), fornecedores.begin(), fornecedores.end());
        m_vinculo = primeiraLinha(respostasDaPassagem(), sqlVinculoMaterial(int(fornecedores.size())), valores);
    }
    if (m_vinculo) {
        w.IdClassificacaoFiscal = m_vinculo->value(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).toDouble();
        c("ProdutoPara").setAsString(m_vinculo->value(QStringLiteral("CODIGO_MATERIAL")).toString());
        emEdicao(d);   // the material step posts the row
    } else {
        w.IdClassificacaoFiscal = 0;
        for (const char* coluna : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
            c(coluna).clear();
    }
}

void PassagemDeParaV3::icmsDoItem(const ImpostosItemNFe& impostos)
{
    w.retornaIcmsNFe(impostos);
    c("IcmsDe").setAsString(semMenosUm(w.CstICMS));
    const auto icmsPara = mapeamentoIcms(w.CstICMS, m_categoria);
    if (w.vImpostoEntradaAutomatico) {
        w.regraImpostoICMS(true);
    } else {
        c("CfopPara").setAsString(texto(m_cfopPara, "CODIGO_NATUREZA_OPERACAO_PARA"));
        c("IcmsPara").setAsString(texto(icmsPara, "CODIGO_ST_PARA"));
    }
    regrasAposImposto();
}

void PassagemDeParaV3::ipiDoItem(const ImpostosItemNFe& impostos)
{
    w.retornaIpiNFe(impostos);
    c("IpiDe").setAsString(semMenosUm(w.CstIPI));
    const auto ipiPara = mapeamentoIpi(codigoIpiMapeamento(w.CstIPI), m_categoria);
    if (w.vImpostoEntradaAutomatico) {
        w.regraImpostoIPI();
        regrasAposImposto();
        return;
    }
    c("IpiPara").setAsString(texto(ipiPara, "CODIGO_SITUACAO_IPI_PARA"));
    if (w.CstIPI.isEmpty() && m_vinculo && w.Geracao.ipiDeEntradaAnterior) {
        // No IPI group: the situation of the latest entry of this material from this
        // supplier under the mapped operation code.
        const auto anterior = primeiraLinha(
            QStringLiteral("SELECT ie.situacao_tributaria_ipi FROM korva_mat.nota_entrada ne"
                           "  JOIN korva_mat.item_entrada ie ON ie.sequencial_nota_entrada = ne.sequencial_nota_entrada"
                           " WHERE ie.codigo_material = :1 AND ie.codigo_natureza_operacao = :2"
                           "   AND ne.codigo_fornecedor = :3 AND ie.situacao_tributaria_ipi IS NOT NULL"
                           " ORDER BY ne.data_entrada DESC, ne.sequencial_nota_entrada DESC FETCH FIRST 1 ROWS ONLY"),
            {m_vinculo->value(QStringLiteral("CODIGO_MATERIAL")),
             m_cfopPara ? m_cfopPara->value(QStringLiteral("CODIGO_NATUREZA_OPERACAO_PARA")) : QVariant(0),
             m_vinculo->value(QStringLiteral("CODIGO_FORNECEDOR"))});
        if (anterior)
            c("IpiPara").setAsString(texto(anterior, "SITUACAO_TRIBUTARIA_IPI"));
    }
    regrasAposImposto();
}

// PIS and COFINS keep their own situations.
void PassagemDeParaV3::pisCofinsDoItem(const ImpostosItemNFe& impostos, const QString& item)
{
    w.retornaCofinsNFe(impostos);
    c("CofinsDe").setAsString(semMenosUm(w.CstCOFINS));
    w.retornaPisNFe(impostos);
    if (db::Field* pisDe = c.achado("PisDe"))
        pisDe->setAsString(semMenosUm(w.CstPIS));
    if (w.vImpostoEntradaAutomatico) {
        w.regraImpostoPISCOFINS();
        return;
    }
    seTexto("AliquotaCofins", w.AliquotaCOFINS, item + QStringLiteral(" / imposto / COFINS"));
    seTexto("BaseCalculoCofins", w.BaseCOFINS, item + QStringLiteral(" / imposto / COFINS / vBC"));
    seTexto("ValorCofins", w.ValorCOFINS, item + QStringLiteral(" / imposto / COFINS"));
    seTexto("AliquotaPis", w.AliquotaPIS, item + QStringLiteral(" / imposto / PIS"));
    seTexto("BaseCalculoPIS", w.BasePIS, item + QStringLiteral(" / imposto / PIS / vBC"));
    seTexto("ValorPIS", w.ValorPIS, item + QStringLiteral(" / imposto / PIS"));

    const bool padrao = w.Geracao.aliquotaPisCofinsPadrao;
    const auto cofins = mapeamentoPisCofins(w.CstCOFINS, m_categoria, w.CodigoEmpresa, padrao);
    const auto pis = w.CstPIS == w.CstCOFINS ? cofins : mapeamentoPisCofins(w.CstPIS, m_categoria, w.CodigoEmpresa, padrao);
    if (padrao)
        valoresPisCofinsPadrao(pis, cofins);
    if (db::Field* pisPara = c.achado("PisPara"))
        pisPara->setAsString(texto(pis, "CODIGO_ST_PIS_COFINS_PARA"));
    c("CofinsPara").setAsString(texto(cofins, "CODIGO_ST_PIS_COFINS_PARA"));
    valoresDosImpostos(item);
    ocultaRegras();
}

// A mapped code's default rate, when it has one, with its value on the item's base (the net
// value when the document gives none).
void PassagemDeParaV3::valoresPisCofinsPadrao(const std::optional<QVariantMap>& pis, const std::optional<QVariantMap>& cofins)
{
    auto padrao = [&](const std::optional<QVariantMap>& linha, const char* coluna, const char* aliquota, const char* base,
                      const char* valor) {
        if (!linha)
            return;
        const double a = linha->value(QString::fromLatin1(coluna)).toDouble();
        if (a <= 0)
            return;
        c(aliquota).setAsFloat(a);
        if (c(base).asFloat() == 0)
            c(base).setAsFloat(c("ProdutoValorLiquido").asFloat());
        c(valor).setAsFloat(cents(c(aliquota).asFloat() * c(base).asFloat() / 100));
        w.permiteAlterarAliqPISCOFINS = true;
    };
    padrao(pis, "ALIQ_PIS_DEFAULT", "AliquotaPis", "BaseCalculoPIS", "ValorPIS");
    padrao(cofins, "ALIQ_COFINS_DEFAULT", "AliquotaCofins", "BaseCalculoCofins", "ValorCofins");
}

// The document's ICMS and IPI rates, bases and values (table mode), each into its column.
void PassagemDeParaV3::valoresDosImpostos(const QString& item)
{
    const QString ipiMembro = item + QStringLiteral(" / imposto / IPI");
    const QString icmsMembro = item + QStringLiteral(" / imposto / ICMS");
    seTexto("AliquotaIcms", w.AliquotaICMS, icmsMembro);
    seTexto("AliquotaIcmsST", w.AliquotaICMSST, icmsMembro);
    seTexto("AliquotaIPI", w.AliquotaIPI, ipiMembro);
    seTexto("ReducaoIcms", w.AliquotaICMSReducao, icmsMembro);
    seTexto("BaseCalculoIcms", w.BaseICMS, icmsMembro);
    seTexto("BaseCalculoIcmsST", w.BaseICMSST, icmsMembro);
    seTexto("BaseCalculoIPI", w.BaseIPI, ipiMembro);
    seTexto("ValorIcms", w.ValorICMS, icmsMembro);
    seTexto("ValorIcmsST", w.ValorICMSST, icmsMembro);
    if (w.Geracao.stRetido) {
        seTexto("VALOR_ICMS_ST_RETIDO", w.ValorICMSST, icmsMembro);
        seTexto("ALIQUOTA_ICMS_ST_RETIDO", w.AliquotaICMSST, icmsMembro);
        seTexto("ALIQUOTA_RED_ICMS_ST_RETIDO", w.AliquotaICMSReducaoST, icmsMembro);
        seTexto("BASE_CALCULO_ICMS_ST_RETIDO", w.BaseICMSST, icmsMembro);
        if (!w.ValorICMSST.isEmpty() && w.ValorICMSST != QStringLiteral("0"))
            c("FORMATO_ICMS_ST_RETIDO").setAsFloat(1);
        else
            c("FORMATO_ICMS_ST_RETIDO").clear();
    }
    const double ipi = valorDocumento(w.ValorIPI, ipiMembro + QStringLiteral(" / vIPI"));
    c("ValorIPI").setAsFloat(ipi);
    if (w.Geracao.ipiNoLiquido) {
        c("ProdutoValorLiquido").setAsFloat(c("ProdutoValorLiquido").asFloat() + ipi);
        if (c("BaseCalculoPIS").asFloat() != 0)
            c("BaseCalculoPIS").setAsFloat(c("BaseCalculoPIS").asFloat() + ipi);
    }
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::buscaDeParaCategoria()
{
    if (TextoParaValor(QString::number(ctl->edt_CategoriaEntrada->Value(), 'f', 0), 0) <= 0)
        return;
    old_Categoria = ctl->edt_CategoriaEntrada->Value();
    // The lookups that depend only on their keys are read once per key for the whole pass.
    const PassagemDeMapeamento passagem;
    const QVariant categoria = SeqCategoriaEntrada().isValid() ? SeqCategoriaEntrada() : QVariant(old_Categoria);
    if (!RxMemoryData.active())
        RxMemoryData.open();
    PassagemDeParaV3 p(*this, categoria, ctl->btnVisualizaRegrasImpostos);
    if (EspecieDocumento() != QStringLiteral("NFe") && DocXMLCTe)
        p.mapeiaCte();
    else
        p.mapeiaNFe();
}
