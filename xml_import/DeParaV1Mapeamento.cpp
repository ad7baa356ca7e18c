// The mapping pass of the first mapping window: one row per NF-e 2.00 item or CT-e 1.04
// freight component, each supplier term mapped to the company's by the entry category.
#include "xml_import/DeParaV1Interno.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV3Comum.h"

#include "fiscal_documents/impostos/GruposImposto.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumEdit.h"

#include <vector>

using namespace platform;
using namespace xml_import;

namespace {

// The code as the supplier's tax code is shown: every "-1" removed.
QString semMenosUmV1(QString s) { return s.remove(QStringLiteral("-1")); }

// An IPI code as the mapping tables keep it: no ".", zeros in front up to three characters.
QString ipiDaTabelaV1(QString s)
{
    s.remove(QLatin1Char('.'));
    return s.size() >= 3 ? s : s.rightJustified(3, QLatin1Char('0'));
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos::buscaDeParaCategoria()
{
    if (ctl->edt_CategoriaEntrada->Value() <= 0)
        return;
    old_Categoria = ctl->edt_CategoriaEntrada->Value();
    // An item's stock quantity is its rows' converted quantities (the merge sums rows of
    // different units), never the document quantity times one unit's factor.
    calcula_qtd = 1;
    const QVariant categoria = SeqCategoriaEntrada().isValid() ? SeqCategoriaEntrada() : QVariant(old_Categoria);
    db::MemTable& g = RxMemoryData;
    if (!g.active())
        g.open();
    auto campo = [&g](const char* nome) -> db::Field& { return g[QString::fromLatin1(nome)]; };
    auto seTexto = [&](const char* coluna, const QString& valor, const QString& membro) {
        if (!valor.isEmpty())
            campo(coluna).setAsFloat(valorDocumento(valor, membro));
    };
    // The company's code for a supplier's code in one of the category's tables ("" none).
    auto mapeado = [this, &categoria](const char* tabela, const char* de, const char* para, const QString& codigo) {
        db::Query& q = consulta(QStringLiteral("SELECT %3 FROM korva_mat.%1 WHERE %2 = :DE AND sequencial_categoria_entrada = :CATEGORIA")
                                    .arg(QString::fromLatin1(tabela), QString::fromLatin1(de), QString::fromLatin1(para)));
        q.paramByName(QStringLiteral("DE")).setAsString(codigo);
        q.paramByName(QStringLiteral("CATEGORIA")).setValue(categoria);
        q.open();
        return q.isEmpty() ? std::optional<QString>() : std::optional<QString>(q.field(0).asString());
    };
    auto cfopPara = [&](const QString& cfop) {
        return mapeado("depara_natureza_operacao", "codigo_natureza_operacao_de", "codigo_natureza_operacao_para", cfop);
    };
    auto icmsPara = [&](const QString& cst) { return mapeado("depara_situacao_tributaria", "codigo_st_de", "codigo_st_para", cst); };
    auto ipiPara = [&](const QString& cst) {
        return mapeado("depara_situacao_tributaria_ipi", "codigo_situacao_ipi_de", "codigo_situacao_ipi_para", ipiDaTabelaV1(cst));
    };
    auto pisCofinsPara = [&](const QString& cst) {
        return mapeado("depara_st_pis_cofins", "codigo_st_pis_cofins_de", "codigo_st_pis_cofins_para", cst);
    };
    // A material the row cannot take (missing or blocked) is told and left empty; the pass goes on.
    auto material = [&](const QString& codigo) {
        try {
            campo("ProdutoPara").setAsString(codigo);
            emEdicao(g);
        } catch (const db::Error& e) {
            emEdicao(g);
            campo("ProdutoPara").clear();
            campo("DescricaoProdutoPara").clear();
            if (!Unseen())
                ui::dialogs().information(e.message(), QStringLiteral("Material"));
        }
    };
    auto icms = [&](const fiscal::impostos::Icms& r) {
        CstICMS = t(r.cst);
        AliquotaICMS = t(r.aliquota);
        BaseICMS = t(r.base);
        ValorICMS = t(r.valor);
        AliquotaICMSReducao = t(r.reducao);
        AliquotaICMSST = t(r.aliquotaST);
        BaseICMSST = t(r.baseST);
        ValorICMSST = t(r.valorST);
        AliquotaICMSReducaoST = t(r.reducaoST);
    };

    if (EspecieDocumento() != QStringLiteral("NFe")) {
        if (!d->cte)
            return;
        auto* inf = d->cte->Get_CTe()->Get_infCte();
        auto* componentes = inf->Get_vPrest()->Get_Comp();
        const QString cfop = t(inf->Get_ide()->Get_CFOP());
        struct Linha {
            QString nome, valor, membro;
        };
        std::vector<Linha> linhasCte;
        if (componentes->Count() == 0)
            linhasCte.push_back({QStringLiteral("FRETE"), t(inf->Get_vPrest()->Get_vTPrest()), QStringLiteral("vPrest / vTPrest")});
        for (int i = 0; i < componentes->Count(); ++i)
            linhasCte.push_back({t(componentes->Get_Item(i)->Get_xNome()), t(componentes->Get_Item(i)->Get_vComp()),
                                 QStringLiteral("vPrest / Comp %1 / vComp").arg(i + 1)});
        icms(fiscal::impostos::icmsCTe(inf->Get_imp()->Get_ICMS()));
        // The CT-e's ICMS belongs to the whole service: each component takes its share by
        // value, the last one the remainder, so the rows add up to the document.
        std::vector<double> valores;
        double soma = 0;
        for (const Linha& l : linhasCte) {
            valores.push_back(valorDocumento(l.valor, l.membro));
            soma += valores.back();
        }
        const double baseTotal = valorDocumento(BaseICMS, QStringLiteral("imp / ICMS / vBC"));
        const double icmsTotal = valorDocumento(ValorICMS, QStringLiteral("imp / ICMS / vICMS"));
        double baseAcumulada = 0, icmsAcumulado = 0;
        for (size_t i = 0; i < linhasCte.size(); ++i) {
            const Linha& l = linhasCte[i];
            double baseParte, icmsParte;
            if (i + 1 == linhasCte.size()) {
                baseParte = cents(baseTotal - baseAcumulada);
                icmsParte = cents(icmsTotal - icmsAcumulado);
            } else {
                const double fatia = soma != 0 ? valores[i] / soma : 0;
                baseParte = cents(baseTotal * fatia);
                icmsParte = cents(icmsTotal * fatia);
                baseAcumulada += baseParte;
                icmsAcumulado += icmsParte;
            }
            g.append();
            campo("ProdutoDe").clear();
            campo("id_item").setAsInteger(qint64(i));
            campo("ProdutoDescricao").setAsString(l.nome);
            campo("ProdutoUnitario").setAsFloat(valores[i]);
            campo("ProdutoValor").setAsFloat(valores[i]);
            campo("ProdutoValorLiquido").setAsFloat(valores[i]);
            campo("ProdutoQtde").setAsFloat(1);
            campo("CfopDe").setAsString(cfop);
            campo("IcmsDe").setAsString(semMenosUmV1(CstICMS));
            abreParametrosCte(l.nome);
            if (!Q_parametros_cte.isEmpty()) {
                // The parameter learnt for this description: material, unit, codes and rates.
                db::Query& p = Q_parametros_cte;
                campo("UnidadeMedida").setAsString(p[QStringLiteral("UNIDADE_MEDIDA")].asString());
                material(p[QStringLiteral("CODIGO_MATERIAL")].asString());
                campo("DescricaoProdutoPara").setAsString(p[QStringLiteral("MATERIAL_DESCRICAO_DE")].asString());
                campo("IcmsPara").setAsString(p[QStringLiteral("CST_ICMS")].asString());
                campo("IpiPara").setAsString(p[QStringLiteral("CST_IPI")].asString());
                campo("CofinsPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
                campo("PisPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
                campo("AliquotaIPI").setAsFloat(p[QStringLiteral("ALIQUOTA_IPI")].asFloat());
                campo("AliquotaPis").setAsFloat(p[QStringLiteral("ALIQUOTA_PIS")].asFloat());
                campo("AliquotaCofins").setAsFloat(p[QStringLiteral("ALIQUOTA_COFINS")].asFloat());
                campo("AliquotaIcms").setAsFloat(p[QStringLiteral("ALIQUOTA_ICMS")].asFloat());
                // The CFOP's mapping decides the CFOP (and its default IPI code); an ICMS
                // mapping, when there is one, replaces the parameter's code.
                campo("CfopPara").setAsString(cfopPara(cfop).value_or(QString()));
                if (const auto para = icmsPara(CstICMS))
                    campo("IcmsPara").setAsString(*para);
            } else {
                for (const char* c : {"UnidadeMedida", "ProdutoPara", "DescricaoProdutoPara", "AplicacaoDireta"})
                    campo(c).clear();
                campo("CfopPara").setAsString(cfopPara(cfop).value_or(QString()));
                campo("IcmsPara").setAsString(icmsPara(CstICMS).value_or(QString()));
                // A freight line without parameter carries no IPI: situation "053".
                CstIPI = QStringLiteral("053");
                AliquotaIPI = BaseIPI = ValorIPI = QStringLiteral("0");
                campo("IpiDe").setAsString(CstIPI);
                if (const auto para = ipiPara(CstIPI))
                    campo("IpiPara").setAsString(*para);
                CstCOFINS.clear();
                CstPIS.clear();
                for (const char* c : {"CofinsDe", "PisDe", "CofinsPara", "PisPara"})
                    campo(c).clear();
                for (const char* c : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis", "BaseCalculoPIS",
                                      "ValorPIS", "AliquotaIPI", "BaseCalculoIPI", "ValorIPI"})
                    campo(c).setAsFloat(0);
                seTexto("AliquotaIcms", AliquotaICMS, QStringLiteral("imp / ICMS / pICMS"));
                seTexto("ReducaoIcms", AliquotaICMSReducao, QStringLiteral("imp / ICMS / pRedBC"));
                if (!BaseICMS.isEmpty())
                    campo("BaseCalculoIcms").setAsFloat(baseParte);
                if (!ValorICMS.isEmpty())
                    campo("ValorIcms").setAsFloat(icmsParte);
                for (const char* c : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
                    campo(c).setAsFloat(0);
                campo("UnidadeMedida").clear();
            }
            g.post();
        }
        return;
    }

    if (!d->nfe)
        return;
    auto* itens = d->nfe->Get_NFe()->Get_infNFe()->Get_det();
    for (int i = 0; i < itens->Count(); ++i) {
        auto* det = itens->Get_Item(i);
        const QString nItem = t(det->Get_nItem());
        const QString item = QStringLiteral("det nItem=\"%1\"").arg(nItem.isEmpty() ? QString::number(i + 1) : nItem);
        auto membro = [&item](const char* m) { return item + QStringLiteral(" / prod / ") + QString::fromLatin1(m); };
        auto* prod = det->Get_prod();
        auto* imposto = det->Get_imposto();

        g.append();
        // The supplier's texts exactly as the document gives them.
        const QString cProd = t(prod->Get_cProd());
        campo("ProdutoDe").setAsString(cProd);
        campo("ProdutoDescricao").setAsString(t(prod->Get_xProd()));
        campo("id_item").setAsInteger(qint64(i + 1));
        campo("ProdutoQtde").setAsFloat(valorDocumento(t(prod->Get_qCom()), membro("qCom")));
        campo("UnidadeMedida").setAsString(t(prod->Get_uCom()));
        campo("ProdutoUnitario").setAsFloat(valorDocumento(t(prod->Get_vUnCom()), membro("vUnCom")));
        campo("ProdutoValor").setAsFloat(valorDocumento(t(prod->Get_vProd()), membro("vProd")));
        seTexto("ValorFrete", t(prod->Get_vFrete()), membro("vFrete"));
        seTexto("DescontoItem", t(prod->Get_vDesc()), membro("vDesc"));
        seTexto("DespesasAcessorias", t(prod->Get_vOutro()), membro("vOutro"));
        campo("ProdutoValorLiquido").setAsFloat(campo("ProdutoValor").asFloat() - campo("DescontoItem").asFloat()
                                               + campo("DespesasAcessorias").asFloat());
        const QString cfop = t(prod->Get_CFOP());
        campo("CfopDe").setAsString(cfop);

        // The material only from the supplier's link for that code.
        {
            db::Query& q = consulta(QStringLiteral(
                "SELECT mf.codigo_material FROM korva_mat.material_fornecedor mf"
                " WHERE mf.codigo_material_fornecedor = :CODIGO"
                "   AND mf.codigo_fornecedor IN (SELECT f.codigo_fornecedor FROM korva_mat.fornecedor f"
                "                                 WHERE korva.so_numero(f.cgc) = korva.so_numero(:CNPJ))"
                " ORDER BY mf.codigo_material"));
            q.paramByName(QStringLiteral("CODIGO")).setAsString(cProd);
            q.paramByName(QStringLiteral("CNPJ")).setAsString(CNPJEmitente());
            q.open();
            const QString vinculo = q.isEmpty() ? QString() : q.field(0).asString();
            if (!vinculo.isEmpty())
                material(vinculo);
            else
                for (const char* c : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
                    campo(c).clear();
        }

        campo("CfopPara").setAsString(cfopPara(cfop).value_or(QString()));
        icms(fiscal::impostos::icmsNFe(imposto->Get_ICMS()));
        campo("IcmsDe").setAsString(semMenosUmV1(CstICMS));
        campo("IcmsPara").setAsString(icmsPara(CstICMS).value_or(QString()));

        const fiscal::impostos::Tributo ipi = fiscal::impostos::ipiNFe(imposto->Get_IPI());
        CstIPI = t(ipi.cst);
        AliquotaIPI = t(ipi.aliquota);
        BaseIPI = t(ipi.base);
        ValorIPI = t(ipi.valor);
        campo("IpiDe").setAsString(semMenosUmV1(CstIPI));
        campo("IpiPara").setAsString(ipiPara(CstIPI).value_or(QString()));

        // PIS and COFINS each keep their own situation and mapping.
        const fiscal::impostos::Tributo cofins = fiscal::impostos::cofinsNFe(imposto->Get_COFINS());
        const fiscal::impostos::Tributo pis = fiscal::impostos::pisNFe(imposto->Get_PIS());
        CstCOFINS = t(cofins.cst);
        AliquotaCOFINS = t(cofins.aliquota);
        BaseCOFINS = t(cofins.base);
        ValorCOFINS = t(cofins.valor);
        CstPIS = t(pis.cst);
        AliquotaPIS = t(pis.aliquota);
        BasePIS = t(pis.base);
        ValorPIS = t(pis.valor);
        campo("CofinsDe").setAsString(semMenosUmV1(CstCOFINS));
        campo("PisDe").setAsString(semMenosUmV1(CstPIS));
        campo("CofinsPara").setAsString(pisCofinsPara(CstCOFINS).value_or(QString()));
        campo("PisPara").setAsString(CstPIS.isEmpty() ? QString() : pisCofinsPara(CstPIS).value_or(QString()));

        // The document's rates, bases and values, each into its own column.
        const QString m = item + QStringLiteral(" / imposto");
        seTexto("AliquotaCofins", AliquotaCOFINS, m + QStringLiteral(" / COFINS"));
        seTexto("BaseCalculoCofins", BaseCOFINS, m + QStringLiteral(" / COFINS / vBC"));
        seTexto("ValorCofins", ValorCOFINS, m + QStringLiteral(" / COFINS"));
        seTexto("AliquotaPis", AliquotaPIS, m + QStringLiteral(" / PIS"));
        seTexto("BaseCalculoPIS", BasePIS, m + QStringLiteral(" / PIS / vBC"));
        seTexto("ValorPIS", ValorPIS, m + QStringLiteral(" / PIS"));
        seTexto("AliquotaIcms", AliquotaICMS, m + QStringLiteral(" / ICMS / pICMS"));
        seTexto("ReducaoIcms", AliquotaICMSReducao, m + QStringLiteral(" / ICMS / pRedBC"));
        seTexto("BaseCalculoIcms", BaseICMS, m + QStringLiteral(" / ICMS / vBC"));
        seTexto("ValorIcms", ValorICMS, m + QStringLiteral(" / ICMS / vICMS"));
        seTexto("AliquotaIcmsST", AliquotaICMSST, m + QStringLiteral(" / ICMS / pICMSST"));
        seTexto("BaseCalculoIcmsST", BaseICMSST, m + QStringLiteral(" / ICMS / vBCST"));
        seTexto("ValorIcmsST", ValorICMSST, m + QStringLiteral(" / ICMS / vICMSST"));
        seTexto("AliquotaIPI", AliquotaIPI, m + QStringLiteral(" / IPI / pIPI"));
        seTexto("BaseCalculoIPI", BaseIPI, m + QStringLiteral(" / IPI / vBC"));
        seTexto("ValorIPI", ValorIPI, m + QStringLiteral(" / IPI / vIPI"));
        campo("UnidadeMedida").setAsString(t(prod->Get_uCom()));
        g.post();
    }
}
