// The category mapping pass of the third mapping window: the item rows of RxMemoryData built
// from the document and mapped, for the chosen entry category, from the supplier's terms to
// the company's.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/RespostasDaPassagem.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/LeituraNFe.h"
#include "xml_import/LinhasDaPassagem.h"
#include "xml_import/MapeamentoCategoria.h"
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

// Fills RxMemoryData with one row per freight component of a CT-e or per item of an NF-e, and
// translates the supplier's material and tax codes for the chosen entry category.
// buscaDeParaCategoria checks the category, starts the pass and picks the document kind. For each
// row the window's retorna methods load the tax texts into the window, and the pass then writes
// the supplier's codes and either calls the entry-tax rules or uses the category's tables. Those
// window texts are shared and overwritten from row to row, so each step has to read the document
// before it maps or copies. The NF-e steps also share the material link and the mapped CFOP of the
// item in hand.
QString texto(const std::optional<QVariantMap>& linha, const char* coluna)
{
    return linha ? linha->value(QString::fromLatin1(coluna)).toString() : QString();
}

// One mapping pass of the window: the item rows of RxMemoryData, each built from the
// document and mapped for the category, one step after another. The columns are found once
// for the whole pass; each item reads its own material, codes and rules.
class PassagemDeParaV3 {
public:
    // d and c stand on the same RxMemoryData: d appends and posts the rows, while c writes the
    // columns of the row in hand.
    PassagemDeParaV3(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& janela, const QVariant& categoria, QWidget* botaoRegras)
        : w(janela), d(janela.RxMemoryData()), c(janela.RxMemoryData()), m_categoria(categoria),
          m_mapa(categoria, {.cfopSoNumeros = true}), m_botaoRegras(botaoRegras)
    {
    }

    void mapeiaCte();
    void mapeiaNFe();

private:
    // An empty text leaves the column as it was, whereas "0" is written as a zero. Callers rely on
    // this to keep "not in the document" apart from "zero", and to keep a value set by an earlier
    // step.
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
            m_botaoRegras->setVisible(w.vImpostoEntradaAutomatico());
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
    // Writes a real 0, unlike clear(), which leaves the column without a value.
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
    void valoresPisCofinsPadrao(const std::optional<MapeamentoCategoria::PisCofinsComAliquotas>& pis,
                                const std::optional<MapeamentoCategoria::PisCofinsComAliquotas>& cofins);
    void valoresDosImpostos(const QString& item);

    // Besides giving access to the rules and queries, the window holds the current row's tax codes
    // and amounts as text between the read and the column writes.
    TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& w;
    db::MemTable& d;
    CamposDoConjunto c;
    const QVariant m_categoria;
    const MapeamentoCategoria m_mapa;
    QWidget* m_botaoRegras;
    // The item in hand: its material link and its mapped CFOP.
    std::optional<QVariantMap> m_vinculo;
    // Empty when the category has no mapping for the item's CFOP. The ICMS step then writes a
    // blank code, and the search for an earlier entry uses 0.
    std::optional<QVariant> m_cfopPara;
};

// ---- CT-e: one row per freight component, or one "FRETE".

void PassagemDeParaV3::mapeiaCte()
{
    auto* inf = w.DocXMLCTe()->Get_CTe()->Get_infCte();
    // Decides which total goes into the ICMS split below: vTPrest when the CT-e lists components,
    // 0 when it lists none.
    const bool semComponentes = inf->Get_vPrest()->Get_Comp()->Count() == 0;
    const QString cfop = t(inf->Get_ide()->Get_CFOP());
    const std::vector<ComponenteCte> linhasCte = componentesCte(inf);
    // Loads the ICMS of the whole CT-e before the loop, so that its base and value can be divided
    // among the rows. The row methods call it again, because the tax steps of a previous row work
    // on the same window fields.
    w.retornaIcmsCTe();
    const double baseTotal = valorDocumento(w.BaseICMS(), QStringLiteral("imp / ICMS / vBC"));
    const double valorTotal = valorDocumento(w.ValorICMS(), QStringLiteral("imp / ICMS / vICMS"));
    // Parsed once and kept in the order of linhasCte; the split and the loop below use the same
    // index.
    std::vector<double> valores;
    for (const ComponenteCte& l : linhasCte)
        valores.push_back(valorDocumento(l.valor, l.membro));
    const double prestacao = valorDocumento(t(inf->Get_vPrest()->Get_vTPrest()), QStringLiteral("vPrest / vTPrest"));
    // base[i] and valor[i] are the share of component i. They are used for rows without a learnt
    // parameter.
    const PartesIcmsCte partes = partesIcmsCte(valores, baseTotal, valorTotal, semComponentes ? 0 : prestacao);

    for (size_t i = 0; i < linhasCte.size(); ++i) {
        d.append();
        c("ProdutoDe").clear();
        // Counted from 0, so the first component gets 0.
        c("id_item").setAsInteger(qint64(i));
        c("ProdutoDescricao").setAsString(linhasCte[i].nome);
        // The quantity of a freight row is 1, so unit price and total are the same amount.
        c("ProdutoUnitario").setAsFloat(valores[i]);
        c("ProdutoValor").setAsFloat(valores[i]);
        c("ProdutoValorLiquido").setAsFloat(c("ProdutoValor").asFloat());
        // Parameters are looked up by the component's name, and whether a row comes back selects
        // the branch below. The query stays open for linhaCteComParametro, which reads its
        // columns.
        w.abreParametrosCte(linhasCte[i].nome);
        if (!w.Q_parametros_cte().isEmpty())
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
    // Expects Q_parametros_cte to stand on a row; mapeiaCte has checked that before this is
    // reached. The parameter has a single PIS/COFINS situation, which goes to both columns, but a
    // separate rate for each tax.
    db::Query& p = w.Q_parametros_cte();
    c("IcmsPara").setAsString(p[QStringLiteral("CST_ICMS")].asString());
    c("IpiPara").setAsString(p[QStringLiteral("CST_IPI")].asString());
    // achado gives null when the dataset lacks the column, so PisPara is treated as optional here
    // and elsewhere in the pass.
    if (db::Field* pis = c.achado("PisPara"))
        pis->setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
    c("CofinsPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
    c("AliquotaIPI").setAsFloat(p[QStringLiteral("ALIQUOTA_IPI")].asFloat());
    c("AliquotaPis").setAsFloat(p[QStringLiteral("ALIQUOTA_PIS")].asFloat());
    c("AliquotaCofins").setAsFloat(p[QStringLiteral("ALIQUOTA_COFINS")].asFloat());
    c("AliquotaIcms").setAsFloat(p[QStringLiteral("ALIQUOTA_ICMS")].asFloat());
}

// Takes material and unit from the parameter. The tax codes come from the rules in automatic mode,
// otherwise from the parameter with the category's tables on top.
void PassagemDeParaV3::linhaCteComParametro(const QString& cfop)
{
    db::Query& p = w.Q_parametros_cte();
    w.setIdClassificacaoFiscal(p[QStringLiteral("ID_CLASSIFICACAO_FISCAL")].asFloat());
    c("ProdutoQtde").setAsFloat(1);
    c("UnidadeMedida").setAsString(p[QStringLiteral("UNIDADE_MEDIDA")].asString());
    c("ProdutoPara").setAsString(p[QStringLiteral("CODIGO_MATERIAL")].asString());
    emEdicao(d);   // the material step posts the row
    c("DescricaoProdutoPara").setAsString(p[QStringLiteral("MATERIAL_DESCRICAO_DE")].asString());
    c("CfopDe").setAsString(cfop);
    // Looked up in both modes but written only in table mode; under the rules CfopPara is left to
    // them.
    const auto cfopPara = m_mapa.cfop(cfop);
    w.retornaIcmsCTe();
    c("IcmsDe").setAsString(codigoSemMenosUm(w.CstICMS()));
    const auto icmsPara = m_mapa.icms(w.CstICMS());
    // With this switch the parameter's codes and rates are already in the row when the rules run.
    // Without it, rule mode does not copy them at all. Table mode copies them in either case.
    if (w.Geracao.parametroCteAntesDoModo)
        codigosDoParametroCte();
    if (w.vImpostoEntradaAutomatico()) {
        regrasDoCte();
    } else {
        codigosDoParametroCte();
        c("CfopPara").setAsString(cfopPara ? cfopPara->toString() : QString());
        // The category's code replaces the parameter's only when a mapping exists. With "000" in
        // the parameter and "090" mapped the row gets "090"; with no mapping it keeps "000".
        if (icmsPara)
            c("IcmsPara").setAsString(*icmsPara);
        ocultaRegras();
    }
}

// A component without parameter: no material; the CFOP and ICMS by the category's tables (or
// the rules), no IPI ("053"), no PIS/COFINS, and its share of the CT-e's ICMS.
void PassagemDeParaV3::linhaCteSemParametro(const QString& cfop, double baseParte, double valorParte)
{
    // Drops the classification that an earlier component's parameter may have left in the window.
    w.setIdClassificacaoFiscal(0);
    c("ProdutoQtde").setAsFloat(1);
    for (const char* coluna : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
        c(coluna).clear();
    c("CfopDe").setAsString(cfop);
    const auto cfopPara = m_mapa.cfop(cfop);
    w.retornaIcmsCTe();
    c("IcmsDe").setAsString(codigoSemMenosUm(w.CstICMS()));
    const auto icmsPara = m_mapa.icms(w.CstICMS());
    c("IpiDe").setAsString(w.CstIPI());
    const auto ipiPara = m_mapa.ipi(w.CstIPI());
    // Rule mode ends here: the document's rates and this row's ICMS share are not copied by this
    // method.
    if (w.vImpostoEntradaAutomatico()) {
        regrasDoCte();
        // Done after the rules, so these four columns end at 0 whatever the PIS/COFINS step put
        // there.
        zera({"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"});
        w.setCstPIS(QString());
        return;
    }
    c("CfopPara").setAsString(cfopPara ? cfopPara->toString() : QString());
    // There is no parameter to fall back on, so an unmapped ICMS situation gives a blank code.
    c("IcmsPara").setAsString(icmsPara.value_or(QString()));
    // The zeros are given as the text "0" on purpose of the writes below: seTexto skips an empty
    // text, but turns "0" into a zero in AliquotaIPI, BaseCalculoIPI and ValorIPI.
    w.setValorIPI(QStringLiteral("0"));
    w.setBaseIPI(QStringLiteral("0"));
    w.setAliquotaIPI(QStringLiteral("0"));
    w.setCstIPI(QStringLiteral("053"));
    if (ipiPara)
        c("IpiPara").setAsString(*ipiPara);
    w.setCstCOFINS(QString());
    w.setCstPIS(QString());
    c("CofinsDe").clear();
    if (db::Field* pisDe = c.achado("PisDe"))
        pisDe->clear();
    zera({"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS", "ValorPIS"});
    if (db::Field* pis = c.achado("PisPara"))
        pis->clear();
    c("CofinsPara").clear();
    // The rates are those of the whole CT-e and apply to each component unchanged; only base and
    // value are divided.
    seTexto("AliquotaIcms", w.AliquotaICMS(), QStringLiteral("imp / ICMS / pICMS"));
    seTexto("AliquotaIcmsST", w.AliquotaICMSST(), QStringLiteral("imp / ICMS"));
    seTexto("AliquotaIPI", w.AliquotaIPI(), QString());
    // The test looks at the document's text, not at the share. A CT-e without an ICMS base leaves
    // the column unwritten instead of showing 0; the value further down follows the same rule.
    if (!w.BaseICMS().isEmpty())
        c("BaseCalculoIcms").setAsFloat(baseParte);
    seTexto("BaseCalculoIcmsST", w.BaseICMSST(), QStringLiteral("imp / ICMS"));
    seTexto("BaseCalculoIPI", w.BaseIPI(), QString());
    if (!w.ValorICMS().isEmpty())
        c("ValorIcms").setAsFloat(valorParte);
    seTexto("ValorIcmsST", w.ValorICMSST(), QStringLiteral("imp / ICMS"));
    seTexto("ValorIPI", w.ValorIPI(), QString());
    ocultaRegras();
}

// ---- NF-e: one row per item of infNFe/det.

void PassagemDeParaV3::mapeiaNFe()
{
    // A negative count ends the pass before anything is read or appended. A count of 0 goes on,
    // but adds no rows.
    const int n = w.quantidadeItensNFe();
    if (n < 0)
        return;
    // Read from the category once, before the items. NVL makes an empty setting count as 0.
    w.setCalcula_qtd(conexao()
                        .scalar(QStringLiteral("SELECT NVL(informar_qtde_aux_mov_estoque, 0) FROM korva_mat.categoria_nota_entrada"
                                               " WHERE sequencial_categoria_entrada = :1"),
                                {m_categoria})
                        .toDouble());
    // Opened only when closed, so order numbers already collected are kept.
    if (!w.RxMemoryOrdemCompra().active())
        w.RxMemoryOrdemCompra().open();
    // The items are read ahead of the loop because the material lookups below need the codes and
    // units of the whole document at once.
    std::vector<ItemNFe> itens;
    for (int i = 0; i < n; ++i)
        itens.push_back(w.itemNFe(i));
    // Prepares the material answers for the whole document in advance. Without an active set of
    // answers this is skipped, and materialDoItem still does its own lookup for each item.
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
        // Path of the item, used to build the member names passed to valorDocumento. When nItem is
        // blank the position counted from 1 stands in: the third item (i = 2) becomes det
        // nItem="3".
        const QString item = QStringLiteral("det nItem=\"%1\"").arg(nItem.isEmpty() ? QString::number(i + 1) : nItem);

        d.append();
        valoresItemNFe(c, prod, qint64(valorDocumento(nItem, item + QStringLiteral(" / nItem"))), item);
        c("UnidadeMedida").setAsString(prod.uCom);

        // Net value is the gross value less a positive discount plus positive accessory expenses:
        // 100 with 10 off and 5 of expenses gives 95. The amounts are read back from the row, so
        // valoresItemNFe has to come first.
        const double desconto = c("DescontoItem").asFloat();
        double liquido = desconto > 0 ? c("ProdutoValor").asFloat() - desconto : c("ProdutoValor").asFloat();
        if (c("DespesasAcessorias").asFloat() > 0)
            liquido += c("DespesasAcessorias").asFloat();
        c("ProdutoValorLiquido").setAsFloat(liquido);

        // One row is added per item that names an order, without looking for repeats: three items
        // of the same order give three rows.
        if (const QString pedido = prod.xPed; !pedido.isEmpty()) {
            w.RxMemoryOrdemCompra().append();
            w.RxMemoryOrdemCompra()[QStringLiteral("NUMERO_ORDEM_COMPRA")].setAsString(pedido);
            w.RxMemoryOrdemCompra().post();
        }
        c("CfopDe").setAsString(prod.CFOP);
        // Link and mapped CFOP must be set before the tax steps: icmsDoItem writes the CFOP, and
        // ipiDoItem uses both to search for an earlier entry.
        materialDoItem(prod.cProd);
        m_cfopPara = m_mapa.cfop(prod.CFOP);
        // The item's tax groups, read once for its ICMS, IPI, PIS and COFINS steps (each
        // read all four before).
        const ImpostosItemNFe impostos = w.impostosItemNFe(i);
        // The order matters. In table mode the PIS/COFINS step ends by copying the ICMS and IPI
        // amounts into the row, and takes them from the window, where these two steps have left
        // them.
        icmsDoItem(impostos);
        ipiDoItem(impostos);
        pisCofinsDoItem(impostos, item);
        d.post();
    }
}

// Own material: the issuer's link for the code exactly as the supplier gives it.
void PassagemDeParaV3::materialDoItem(const QString& cProd)
{
    // The issuer's CNPJ may belong to several supplier records, so the link is searched under all
    // of them. With no supplier record no query is run and the item counts as unlinked.
    const std::vector<QVariant> fornecedores = fornecedoresDoEmitente(w.CNPJEmitente());
    m_vinculo.reset();
    if (!fornecedores.empty()) {
        // The order of the values follows the query's placeholders: the item's code first, then
        // one value per supplier. sqlVinculoMaterial is built for that same number of suppliers.
        std::vector<QVariant> valores{cProd};
        valores.insert(valores.end(), fornecedores.begin(), fornecedores.end());
        m_vinculo = primeiraLinha(respostasDaPassagem(), sqlVinculoMaterial(int(fornecedores.size())), valores);
    }
    if (m_vinculo) {
        w.setIdClassificacaoFiscal(m_vinculo->value(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).toDouble());
        c("ProdutoPara").setAsString(m_vinculo->value(QStringLiteral("CODIGO_MATERIAL")).toString());
        emEdicao(d);   // the material step posts the row
    } else {
        // Resets the window as well as the row; otherwise an unlinked item would carry the
        // classification of the item before it.
        w.setIdClassificacaoFiscal(0);
        for (const char* coluna : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
            c(coluna).clear();
    }
}

void PassagemDeParaV3::icmsDoItem(const ImpostosItemNFe& impostos)
{
    // Loads this item's ICMS texts into the window. The code lookup below and, later,
    // valoresDosImpostos read them from there.
    w.retornaIcmsNFe(impostos);
    c("IcmsDe").setAsString(codigoSemMenosUm(w.CstICMS()));
    const auto icmsPara = m_mapa.icms(w.CstICMS());
    if (w.vImpostoEntradaAutomatico()) {
        // True here, while CT-e rows pass false.
        w.regraImpostoICMS(true);
    } else {
        // The operation code is written together with the ICMS code, and only in table mode. An
        // unmapped CFOP or situation gives a blank, never the supplier's own code.
        c("CfopPara").setAsString(m_cfopPara ? m_cfopPara->toString() : QString());
        c("IcmsPara").setAsString(icmsPara.value_or(QString()));
    }
    regrasAposImposto();
}

void PassagemDeParaV3::ipiDoItem(const ImpostosItemNFe& impostos)
{
    // Loads the IPI texts, which must stay in the window until valoresDosImpostos copies them.
    w.retornaIpiNFe(impostos);
    c("IpiDe").setAsString(codigoSemMenosUm(w.CstIPI()));
    const auto ipiPara = m_mapa.ipi(w.CstIPI());
    if (w.vImpostoEntradaAutomatico()) {
        w.regraImpostoIPI();
        regrasAposImposto();
        return;
    }
    c("IpiPara").setAsString(ipiPara.value_or(QString()));
    // Needs a linked item, since the search uses the link's material and supplier. If the CFOP has
    // no mapping, it searches under operation code 0.
    if (w.CstIPI().isEmpty() && m_vinculo && w.Geracao.ipiDeEntradaAnterior) {
        // No IPI group: the situation of the latest entry of this material from this
        // supplier under the mapped operation code.
        const auto anterior = primeiraLinha(
            QStringLiteral("SELECT ie.situacao_tributaria_ipi FROM korva_mat.nota_entrada ne"
                           "  JOIN korva_mat.item_entrada ie ON ie.sequencial_nota_entrada = ne.sequencial_nota_entrada"
                           " WHERE ie.codigo_material = :1 AND ie.codigo_natureza_operacao = :2"
                           "   AND ne.codigo_fornecedor = :3 AND ie.situacao_tributaria_ipi IS NOT NULL"
                           " ORDER BY ne.data_entrada DESC, ne.sequencial_nota_entrada DESC FETCH FIRST 1 ROWS ONLY"),
            {m_vinculo->value(QStringLiteral("CODIGO_MATERIAL")),
             m_cfopPara ? *m_cfopPara : QVariant(0),
             m_vinculo->value(QStringLiteral("CODIGO_FORNECEDOR"))});
        // The query leaves out entries without a situation, so a row found here has one to give.
        // With no row, the category's code written above stays.
        if (anterior)
            c("IpiPara").setAsString(texto(anterior, "SITUACAO_TRIBUTARIA_IPI"));
    }
    regrasAposImposto();
}

// PIS and COFINS keep their own situations.
void PassagemDeParaV3::pisCofinsDoItem(const ImpostosItemNFe& impostos, const QString& item)
{
    // Both situations are loaded before mapping starts, because the lookups below compare one with
    // the other.
    w.retornaCofinsNFe(impostos);
    c("CofinsDe").setAsString(codigoSemMenosUm(w.CstCOFINS()));
    w.retornaPisNFe(impostos);
    if (db::Field* pisDe = c.achado("PisDe"))
        pisDe->setAsString(codigoSemMenosUm(w.CstPIS()));
    // Under the rules the document's rates, bases and values are not copied here, and that
    // includes the ICMS and IPI amounts written by valoresDosImpostos.
    if (w.vImpostoEntradaAutomatico()) {
        w.regraImpostoPISCOFINS();
        return;
    }
    // The document's figures go in first, so that a default rate can replace them afterwards and
    // can tell whether a base was given.
    seTexto("AliquotaCofins", w.AliquotaCOFINS(), item + QStringLiteral(" / imposto / COFINS"));
    seTexto("BaseCalculoCofins", w.BaseCOFINS(), item + QStringLiteral(" / imposto / COFINS / vBC"));
    seTexto("ValorCofins", w.ValorCOFINS(), item + QStringLiteral(" / imposto / COFINS"));
    seTexto("AliquotaPis", w.AliquotaPIS(), item + QStringLiteral(" / imposto / PIS"));
    seTexto("BaseCalculoPIS", w.BasePIS(), item + QStringLiteral(" / imposto / PIS / vBC"));
    seTexto("ValorPIS", w.ValorPIS(), item + QStringLiteral(" / imposto / PIS"));

    // Without default rates the code alone, by category and supplier's code only.
    std::optional<QString> pisPara, cofinsPara;
    if (w.Geracao.aliquotaPisCofinsPadrao) {
        const auto cofins = m_mapa.pisCofinsComAliquotas(w.CstCOFINS(), w.CodigoEmpresa);
        // Each result holds both a PIS and a COFINS rate, so equal situations share one lookup:
        // "01" and "01" need one, "01" and "06" need two.
        const auto pis = w.CstPIS() == w.CstCOFINS() ? cofins : m_mapa.pisCofinsComAliquotas(w.CstPIS(), w.CodigoEmpresa);
        // Has to run before valoresDosImpostos, which may add the IPI to the net value; a base
        // taken from the net value here is still without it.
        valoresPisCofinsPadrao(pis, cofins);
        if (pis)
            pisPara = pis->codigo;
        if (cofins)
            cofinsPara = cofins->codigo;
    } else {
        cofinsPara = m_mapa.pisCofins(w.CstCOFINS());
        pisPara = w.CstPIS() == w.CstCOFINS() ? cofinsPara : m_mapa.pisCofins(w.CstPIS());
    }
    if (db::Field* campo = c.achado("PisPara"))
        campo->setAsString(pisPara.value_or(QString()));
    // An unmapped situation gives a blank code.
    c("CofinsPara").setAsString(cofinsPara.value_or(QString()));
    valoresDosImpostos(item);
    ocultaRegras();
}

// A mapped code's default rate, when it has one, with its value on the item's base (the net
// value when the document gives none).
void PassagemDeParaV3::valoresPisCofinsPadrao(const std::optional<MapeamentoCategoria::PisCofinsComAliquotas>& pis,
                                              const std::optional<MapeamentoCategoria::PisCofinsComAliquotas>& cofins)
{
    // Handles one tax; the column names tell it where to write, and doPis picks the rate, since
    // the same row can serve both taxes.
    auto padrao = [&](const std::optional<MapeamentoCategoria::PisCofinsComAliquotas>& linha, bool doPis, const char* aliquota,
                      const char* base, const char* valor) {
        if (!linha)
            return;
        const double a = doPis ? linha->aliquotaPis : linha->aliquotaCofins;
        // A mapped code without a positive rate changes nothing, and the document's own rate, base
        // and value remain.
        if (a <= 0)
            return;
        c(aliquota).setAsFloat(a);
        // A base from the document is kept. Only a zero or unwritten one is replaced: with a rate
        // of 1.65, no base and a net value of 200, the base becomes 200 and the value 3.30.
        if (c(base).asFloat() == 0)
            c(base).setAsFloat(c("ProdutoValorLiquido").asFloat());
        // Recomputed even when the document gave a value, so that it agrees with the rate just
        // written.
        c(valor).setAsFloat(cents(c(aliquota).asFloat() * c(base).asFloat() / 100));
        // A flag of the whole window: one item with a default rate is enough to raise it, and the
        // pass does not lower it.
        w.setPermiteAlterarAliqPISCOFINS(true);
    };
    padrao(pis, true, "AliquotaPis", "BaseCalculoPIS", "ValorPIS");
    padrao(cofins, false, "AliquotaCofins", "BaseCalculoCofins", "ValorCofins");
}

// The document's ICMS and IPI rates, bases and values (table mode), each into its column.
void PassagemDeParaV3::valoresDosImpostos(const QString& item)
{
    const QString ipiMembro = item + QStringLiteral(" / imposto / IPI");
    const QString icmsMembro = item + QStringLiteral(" / imposto / ICMS");
    // Texts missing from the document leave their columns untouched, as seTexto skips them.
    seTexto("AliquotaIcms", w.AliquotaICMS(), icmsMembro);
    seTexto("AliquotaIcmsST", w.AliquotaICMSST(), icmsMembro);
    seTexto("AliquotaIPI", w.AliquotaIPI(), ipiMembro);
    seTexto("ReducaoIcms", w.AliquotaICMSReducao(), icmsMembro);
    seTexto("BaseCalculoIcms", w.BaseICMS(), icmsMembro);
    seTexto("BaseCalculoIcmsST", w.BaseICMSST(), icmsMembro);
    seTexto("BaseCalculoIPI", w.BaseIPI(), ipiMembro);
    seTexto("ValorIcms", w.ValorICMS(), icmsMembro);
    seTexto("ValorIcmsST", w.ValorICMSST(), icmsMembro);
    // The retained columns receive the same ST texts that were just written to the ordinary ST
    // columns, plus the ST reduction.
    if (w.Geracao.stRetido) {
        seTexto("VALOR_ICMS_ST_RETIDO", w.ValorICMSST(), icmsMembro);
        seTexto("ALIQUOTA_ICMS_ST_RETIDO", w.AliquotaICMSST(), icmsMembro);
        seTexto("ALIQUOTA_RED_ICMS_ST_RETIDO", w.AliquotaICMSReducaoST(), icmsMembro);
        seTexto("BASE_CALCULO_ICMS_ST_RETIDO", w.BaseICMSST(), icmsMembro);
        // The format is 1 when the document has an ST value other than "0", and is otherwise
        // emptied rather than set to 0.
        if (!w.ValorICMSST().isEmpty() && w.ValorICMSST() != QStringLiteral("0"))
            c("FORMATO_ICMS_ST_RETIDO").setAsFloat(1);
        else
            c("FORMATO_ICMS_ST_RETIDO").clear();
    }
    // Kept as a number, unlike the amounts above, because the net value below may need it.
    const double ipi = valorDocumento(w.ValorIPI(), ipiMembro + QStringLiteral(" / vIPI"));
    c("ValorIPI").setAsFloat(ipi);
    if (w.Geracao.ipiNoLiquido) {
        // For instance, a net value of 95 with 5 of IPI becomes 100.
        c("ProdutoValorLiquido").setAsFloat(c("ProdutoValorLiquido").asFloat() + ipi);
        if (c("BaseCalculoPIS").asFloat() != 0)
            c("BaseCalculoPIS").setAsFloat(c("BaseCalculoPIS").asFloat() + ipi);
    }
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::buscaDeParaCategoria()
{
    // The field's value is rounded to a whole number first. Zero or less means no category is
    // chosen, and the method returns without touching the rows or the remembered category.
    if (TextoParaValor(QString::number(ctl->edt_CategoriaEntrada->Value(), 'f', 0), 0) <= 0)
        return;
    // Remembered before the lookup below, which falls back on it when no sequence is set.
    setOld_Categoria(ctl->edt_CategoriaEntrada->Value());
    // The lookups that depend only on their keys are read once per key for the whole pass.
    const PassagemDeMapeamento passagem;
    const QVariant categoria = SeqCategoriaEntrada().isValid() ? SeqCategoriaEntrada() : QVariant(old_Categoria());
    // Opened only when closed; rows already present stay, since the pass just appends.
    if (!RxMemoryData().active())
        RxMemoryData().open();
    // Runs while passagem above is still in scope, which is what lets the lookups share their
    // answers for the whole pass.
    PassagemDeParaV3 p(*this, categoria, ctl->btnVisualizaRegrasImpostos);
    // The CT-e path needs both a kind other than "NFe" and a loaded CT-e. Without the loaded
    // document the NF-e path is taken, and it ends at once if the item count is negative.
    if (EspecieDocumento() != QStringLiteral("NFe") && m_DocXMLCTe)
        p.mapeiaCte();
    else
        p.mapeiaNFe();
}
