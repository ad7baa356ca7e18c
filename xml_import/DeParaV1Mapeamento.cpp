// The mapping pass of the first mapping window: one row per NF-e 2.00 item or CT-e 1.04
// freight component, each supplier term mapped to the company's by the entry category.
#include "xml_import/DeParaV1Interno.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/LinhasDaPassagem.h"
#include "xml_import/MapeamentoCategoria.h"
#include "xml_import/MateriaisDaPassagem.h"
#include "xml_import/RespostasDaPassagem.h"

#include "fiscal_documents/impostos/GruposImposto.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumEdit.h"

#include <optional>
#include <vector>

using namespace platform;
using namespace xml_import;

namespace {

// One mapping pass of the first window: an NF-e 2.00 item's or a CT-e 1.04 line's row of
// RxMemoryData, built from the document and mapped by the category's tables, step by step.
// The columns are found once for the pass; a mapping row is read once per table and code
// (a CFOP that is no number looked up as the text it is), the issuer's suppliers once.
class PassagemDeParaV1 {
public:
    PassagemDeParaV1(TF_Nota_Entrada_DE_PARA_Produtos& janela, const QVariant& categoria)
        : w(janela), g(janela.RxMemoryData()), c(janela.RxMemoryData()), m_mapa(categoria, {.cfopSoNumeros = false})
    {
    }

    void mapeiaCte(procCTe_v104::IXMLCteProc* cte);
    void mapeiaNFe(procNFe_v200::IXMLTNfeProc* nfe);

private:
    void seTexto(const char* coluna, const QString& valor, const QString& membro)
    {
        if (!valor.isEmpty())
            c(coluna).setAsFloat(valorDocumento(valor, membro));
    }
    std::optional<QString> cfopPara(const QString& cfop)
    {
        const auto para = m_mapa.cfop(cfop);
        return para ? std::optional<QString>(para->toString()) : std::nullopt;
    }
    std::optional<QString> icmsPara(const QString& cst) { return m_mapa.icms(cst); }
    std::optional<QString> ipiPara(const QString& cst) { return m_mapa.ipi(cst); }
    std::optional<QString> pisCofinsPara(const QString& cst) { return m_mapa.pisCofins(cst); }
    void material(const QString& codigo);
    void guardaIcms(const fiscal::impostos::Icms& r);

    void linhaCteComParametro(const QString& cfop);
    void linhaCteSemParametro(const QString& cfop, double baseParte, double icmsParte);

    void materialDoItem(const QString& cProd);
    void tributosDoItem(procNFe_v200::IXMLDet* det);
    void valoresDosImpostos(const QString& item);

    TF_Nota_Entrada_DE_PARA_Produtos& w;
    db::MemTable& g;
    CamposDoConjunto c;
    const MapeamentoCategoria m_mapa;
};

// A material the row cannot take (missing or blocked) is told and left empty; the pass goes on.
void PassagemDeParaV1::material(const QString& codigo)
{
    try {
        c("ProdutoPara").setAsString(codigo);
        emEdicao(g);
    } catch (const db::Error& e) {
        emEdicao(g);
        c("ProdutoPara").clear();
        c("DescricaoProdutoPara").clear();
        if (!w.Unseen())
            ui::dialogs().information(e.message(), QStringLiteral("Material"));
    }
}

void PassagemDeParaV1::guardaIcms(const fiscal::impostos::Icms& r)
{
    w.setCstICMS(t(r.cst));
    w.setAliquotaICMS(t(r.aliquota));
    w.setBaseICMS(t(r.base));
    w.setValorICMS(t(r.valor));
    w.setAliquotaICMSReducao(t(r.reducao));
    w.setAliquotaICMSST(t(r.aliquotaST));
    w.setBaseICMSST(t(r.baseST));
    w.setValorICMSST(t(r.valorST));
    w.setAliquotaICMSReducaoST(t(r.reducaoST));
}

// ---- CT-e 1.04: one row per freight component, or one "FRETE".

void PassagemDeParaV1::mapeiaCte(procCTe_v104::IXMLCteProc* cte)
{
    auto* inf = cte->Get_CTe()->Get_infCte();
    const QString cfop = t(inf->Get_ide()->Get_CFOP());
    const std::vector<ComponenteCte> linhasCte = componentesCte(inf);
    guardaIcms(fiscal::impostos::icmsCTe(inf->Get_imp()->Get_ICMS()));
    std::vector<double> valores;
    for (const ComponenteCte& l : linhasCte)
        valores.push_back(valorDocumentoObrigatorio(l.valor, l.membro));
    const double baseTotal = valorDocumento(w.BaseICMS(), QStringLiteral("imp / ICMS / vBC"));
    const double icmsTotal = valorDocumento(w.ValorICMS(), QStringLiteral("imp / ICMS / vICMS"));
    const PartesIcmsCte partes = partesIcmsCte(valores, baseTotal, icmsTotal, 0);
    for (size_t i = 0; i < linhasCte.size(); ++i) {
        g.append();
        c("ProdutoDe").clear();
        c("id_item").setAsInteger(qint64(i));
        c("ProdutoDescricao").setAsString(linhasCte[i].nome);
        c("ProdutoUnitario").setAsFloat(valores[i]);
        c("ProdutoValor").setAsFloat(valores[i]);
        c("ProdutoValorLiquido").setAsFloat(valores[i]);
        c("ProdutoQtde").setAsFloat(1);
        c("CfopDe").setAsString(cfop);
        c("IcmsDe").setAsString(codigoSemMenosUm(w.CstICMS()));
        w.abreParametrosCte(linhasCte[i].nome);
        if (!w.Q_parametros_cte().isEmpty())
            linhaCteComParametro(cfop);
        else
            linhaCteSemParametro(cfop, partes.base[i], partes.valor[i]);
        g.post();
    }
}

// The parameter learnt for this description: material, unit, codes and rates.
void PassagemDeParaV1::linhaCteComParametro(const QString& cfop)
{
    db::Query& p = w.Q_parametros_cte();
    c("UnidadeMedida").setAsString(p[QStringLiteral("UNIDADE_MEDIDA")].asString());
    material(p[QStringLiteral("CODIGO_MATERIAL")].asString());
    c("DescricaoProdutoPara").setAsString(p[QStringLiteral("MATERIAL_DESCRICAO_DE")].asString());
    c("IcmsPara").setAsString(p[QStringLiteral("CST_ICMS")].asString());
    c("IpiPara").setAsString(p[QStringLiteral("CST_IPI")].asString());
    c("CofinsPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
    c("PisPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
    c("AliquotaIPI").setAsFloat(p[QStringLiteral("ALIQUOTA_IPI")].asFloat());
    c("AliquotaPis").setAsFloat(p[QStringLiteral("ALIQUOTA_PIS")].asFloat());
    c("AliquotaCofins").setAsFloat(p[QStringLiteral("ALIQUOTA_COFINS")].asFloat());
    c("AliquotaIcms").setAsFloat(p[QStringLiteral("ALIQUOTA_ICMS")].asFloat());
    // The CFOP's mapping decides the CFOP (and its default IPI code); an ICMS mapping, when
    // there is one, replaces the parameter's code.
    c("CfopPara").setAsString(cfopPara(cfop).value_or(QString()));
    if (const auto para = icmsPara(w.CstICMS()))
        c("IcmsPara").setAsString(*para);
}

void PassagemDeParaV1::linhaCteSemParametro(const QString& cfop, double baseParte, double icmsParte)
{
    for (const char* coluna : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
        c(coluna).clear();
    c("CfopPara").setAsString(cfopPara(cfop).value_or(QString()));
    c("IcmsPara").setAsString(icmsPara(w.CstICMS()).value_or(QString()));
    // A freight line without parameter carries no IPI: situation "053".
    w.setCstIPI(QStringLiteral("053"));
    w.setValorIPI(QStringLiteral("0"));
    w.setBaseIPI(QStringLiteral("0"));
    w.setAliquotaIPI(QStringLiteral("0"));
    c("IpiDe").setAsString(w.CstIPI());
    if (const auto para = ipiPara(w.CstIPI()))
        c("IpiPara").setAsString(*para);
    w.setCstCOFINS(QString());
    w.setCstPIS(QString());
    for (const char* coluna : {"CofinsDe", "PisDe", "CofinsPara", "PisPara"})
        c(coluna).clear();
    for (const char* coluna : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS",
                               "ValorPIS", "AliquotaIPI", "BaseCalculoIPI", "ValorIPI"})
        c(coluna).setAsFloat(0);
    seTexto("AliquotaIcms", w.AliquotaICMS(), QStringLiteral("imp / ICMS / pICMS"));
    seTexto("ReducaoIcms", w.AliquotaICMSReducao(), QStringLiteral("imp / ICMS / pRedBC"));
    if (!w.BaseICMS().isEmpty())
        c("BaseCalculoIcms").setAsFloat(baseParte);
    if (!w.ValorICMS().isEmpty())
        c("ValorIcms").setAsFloat(icmsParte);
    for (const char* coluna : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
        c(coluna).setAsFloat(0);
    c("UnidadeMedida").clear();
}

// ---- NF-e 2.00: one row per item of infNFe/det.

void PassagemDeParaV1::mapeiaNFe(procNFe_v200::IXMLTNfeProc* nfe)
{
    auto* itens = nfe->Get_NFe()->Get_infNFe()->Get_det();
    std::vector<ItemNFe> lidos;
    for (int i = 0; i < itens->Count(); ++i)
        lidos.push_back(itemNFe(nfe, i));
    // The material step's statements for all the items up front (the link stays each item's).
    if (RespostasDaPassagem* respostas = respostasDaPassagem()) {
        std::vector<MaterialDoItem> materiais;
        for (const ItemNFe& prod : lidos)
            materiais.push_back({prod.cProd, prod.uCom});
        antecipaMateriais(*respostas, fornecedoresDoEmitente(w.CNPJEmitente()), materiais, w.CodigoEmpresa,
                          w.Geracao.unidadeMaiuscula);
    }
    for (int i = 0; i < itens->Count(); ++i) {
        auto* det = itens->Get_Item(i);
        const ItemNFe& prod = lidos[size_t(i)];
        const QString item = QStringLiteral("det nItem=\"%1\"").arg(prod.nItem.isEmpty() ? QString::number(i + 1) : prod.nItem);
        g.append();
        // The supplier's texts exactly as the document gives them.
        valoresItemNFe(c, prod, qint64(i + 1), item, true);
        c("ProdutoValorLiquido").setAsFloat(c("ProdutoValor").asFloat() - c("DescontoItem").asFloat()
                                            + c("DespesasAcessorias").asFloat());
        c("CfopDe").setAsString(prod.CFOP);
        materialDoItem(prod.cProd);
        c("CfopPara").setAsString(cfopPara(prod.CFOP).value_or(QString()));
        tributosDoItem(det);
        valoresDosImpostos(item);
        c("UnidadeMedida").setAsString(prod.uCom);
        g.post();
    }
}

// The material only from the supplier's link for that code.
void PassagemDeParaV1::materialDoItem(const QString& cProd)
{
    const std::vector<QVariant> fornecedores = fornecedoresDoEmitente(w.CNPJEmitente());
    QString vinculo;
    if (!fornecedores.empty()) {
        db::Query& q = w.consulta(QStringLiteral("SELECT mf.codigo_material FROM korva_mat.material_fornecedor mf"
                                                 " WHERE mf.codigo_material_fornecedor = :1 AND mf.codigo_fornecedor")
                                  + listaDeValores(int(fornecedores.size()), 2) + QStringLiteral(" ORDER BY mf.codigo_material"));
        q.param(0).setAsString(cProd);
        for (size_t k = 0; k < fornecedores.size(); ++k)
            q.param(int(k) + 1).setValue(fornecedores[k]);
        q.open();
        vinculo = q.isEmpty() ? QString() : q.field(0).asString();
    }
    if (!vinculo.isEmpty())
        material(vinculo);
    else
        for (const char* coluna : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
            c(coluna).clear();
}

// The item's tax groups into the window's texts, and each supplier's code with its mapping;
// PIS and COFINS each keep their own situation and mapping.
void PassagemDeParaV1::tributosDoItem(procNFe_v200::IXMLDet* det)
{
    auto* imposto = det->Get_imposto();
    guardaIcms(fiscal::impostos::icmsNFe(imposto->Get_ICMS(), w.Geracao.sn900SemCsosn ? fiscal::impostos::UltimoGrupoIcms::SemTeste
                                                                                       : fiscal::impostos::UltimoGrupoIcms::ComCodigo));
    c("IcmsDe").setAsString(codigoSemMenosUm(w.CstICMS()));
    c("IcmsPara").setAsString(icmsPara(w.CstICMS()).value_or(QString()));

    const fiscal::impostos::Tributo ipi = fiscal::impostos::ipiNFe(imposto->Get_IPI());
    w.setCstIPI(t(ipi.cst));
    w.setAliquotaIPI(t(ipi.aliquota));
    w.setBaseIPI(t(ipi.base));
    w.setValorIPI(t(ipi.valor));
    c("IpiDe").setAsString(codigoSemMenosUm(w.CstIPI()));
    c("IpiPara").setAsString(ipiPara(w.CstIPI()).value_or(QString()));

    const fiscal::impostos::Tributo cofins = fiscal::impostos::cofinsNFe(imposto->Get_COFINS());
    const fiscal::impostos::Tributo pis = fiscal::impostos::pisNFe(imposto->Get_PIS());
    w.setCstCOFINS(t(cofins.cst));
    w.setAliquotaCOFINS(t(cofins.aliquota));
    w.setBaseCOFINS(t(cofins.base));
    w.setValorCOFINS(t(cofins.valor));
    w.setCstPIS(t(pis.cst));
    w.setAliquotaPIS(t(pis.aliquota));
    w.setBasePIS(t(pis.base));
    w.setValorPIS(t(pis.valor));
    c("CofinsDe").setAsString(codigoSemMenosUm(w.CstCOFINS()));
    c("PisDe").setAsString(codigoSemMenosUm(w.CstPIS()));
    c("CofinsPara").setAsString(pisCofinsPara(w.CstCOFINS()).value_or(QString()));
    c("PisPara").setAsString(w.CstPIS().isEmpty() ? QString() : pisCofinsPara(w.CstPIS()).value_or(QString()));
}

// The document's rates, bases and values, each into its own column.
void PassagemDeParaV1::valoresDosImpostos(const QString& item)
{
    const QString m = item + QStringLiteral(" / imposto");
    seTexto("AliquotaCofins", w.AliquotaCOFINS(), m + QStringLiteral(" / COFINS"));
    seTexto("BaseCalculoCofins", w.BaseCOFINS(), m + QStringLiteral(" / COFINS / vBC"));
    seTexto("ValorCofins", w.ValorCOFINS(), m + QStringLiteral(" / COFINS"));
    seTexto("AliquotaPis", w.AliquotaPIS(), m + QStringLiteral(" / PIS"));
    seTexto("BaseCalculoPIS", w.BasePIS(), m + QStringLiteral(" / PIS / vBC"));
    seTexto("ValorPIS", w.ValorPIS(), m + QStringLiteral(" / PIS"));
    seTexto("AliquotaIcms", w.AliquotaICMS(), m + QStringLiteral(" / ICMS / pICMS"));
    seTexto("ReducaoIcms", w.AliquotaICMSReducao(), m + QStringLiteral(" / ICMS / pRedBC"));
    seTexto("BaseCalculoIcms", w.BaseICMS(), m + QStringLiteral(" / ICMS / vBC"));
    seTexto("ValorIcms", w.ValorICMS(), m + QStringLiteral(" / ICMS / vICMS"));
    seTexto("AliquotaIcmsST", w.AliquotaICMSST(), m + QStringLiteral(" / ICMS / pICMSST"));
    seTexto("BaseCalculoIcmsST", w.BaseICMSST(), m + QStringLiteral(" / ICMS / vBCST"));
    seTexto("ValorIcmsST", w.ValorICMSST(), m + QStringLiteral(" / ICMS / vICMSST"));
    seTexto("AliquotaIPI", w.AliquotaIPI(), m + QStringLiteral(" / IPI / pIPI"));
    seTexto("BaseCalculoIPI", w.BaseIPI(), m + QStringLiteral(" / IPI / vBC"));
    seTexto("ValorIPI", w.ValorIPI(), m + QStringLiteral(" / IPI / vIPI"));
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos::buscaDeParaCategoria()
{
    if (ctl->edt_CategoriaEntrada->Value() <= 0)
        return;
    setOld_Categoria(ctl->edt_CategoriaEntrada->Value());
    // An item's stock quantity is its rows' converted quantities (the merge sums rows of
    // different units), never the document quantity times one unit's factor.
    setCalcula_qtd(1);
    const QVariant categoria = SeqCategoriaEntrada().isValid() ? SeqCategoriaEntrada() : QVariant(old_Categoria());
    if (!RxMemoryData().active())
        RxMemoryData().open();
    // The issuer's suppliers and the material step's unit factors are read once for the pass.
    const PassagemDeMapeamento passagem;
    PassagemDeParaV1 p(*this, categoria);
    if (EspecieDocumento() != QStringLiteral("NFe")) {
        if (d->cte)
            p.mapeiaCte(d->cte);
        return;
    }
    if (d->nfe)
        p.mapeiaNFe(d->nfe);
}
