// The category mapping pass of the third mapping window: the item rows of RxMemoryData built
// from the document and mapped, for the chosen entry category, from the supplier's terms to
// the company's.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/RespostasDaPassagem.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/LeituraNFe.h"

#include "fiscal_documents/binding/Binding.h"
#include "fiscal_documents/procCTe_v200/procCTe_v200.h"
#include "fiscal_documents/procNFe_v400/procNFe_v400.h"

#include "shell/Rotinas.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/Controls.h"
#include "platform/db/Connection.h"

#include <QRegularExpression>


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
    static const QRegularExpression digitos(QStringLiteral("^\\d+$"));
    if (!digitos.match(cfop).hasMatch())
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
// company's incidence (non-cumulative when INCIDENCIA_TRIB_PIS_COFINS is 1 or unset).
std::optional<QVariantMap> mapeamentoPisCofins(const QString& cst, const QVariant& categoria, double empresa)
{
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



} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::buscaDeParaCategoria()
{
    if (TextoParaValor(QString::number(ctl->edt_CategoriaEntrada->Value(), 'f', 0), 0) <= 0)
        return;
    old_Categoria = ctl->edt_CategoriaEntrada->Value();
    // The lookups that depend only on their keys are read once per key for the whole pass.
    const PassagemDeMapeamento passagem;
    const QVariant categoria = SeqCategoriaEntrada().isValid() ? SeqCategoriaEntrada() : QVariant(old_Categoria);
    db::MemTable& d = RxMemoryData;
    if (!d.active())
        d.open();
    // Each item reads its mappings afresh: nothing is kept between items.
    auto campo = [&d](const char* nome) -> db::Field& { return d[QString::fromLatin1(nome)]; };
    auto seTexto = [&](const char* coluna, const QString& valor, const QString& membro) {
        if (!valor.isEmpty())
            campo(coluna).setAsFloat(valorDocumento(valor, membro));
    };
    auto ocultaRegras = [this] { ctl->btnVisualizaRegrasImpostos->setVisible(false); };

    if (EspecieDocumento() != QStringLiteral("NFe") && DocXMLCTe) {
        // ---- CT-e: one row per freight component, or one "FRETE".
        auto* inf = DocXMLCTe->Get_CTe()->Get_infCte();
        auto* componentes = inf->Get_vPrest()->Get_Comp();
        const int n = componentes->Count();
        const QString cfop = t(inf->Get_ide()->Get_CFOP());

        struct Componente {
            QString nome, valor, membro;
        };
        std::vector<Componente> linhasCte;
        if (n == 0) {
            linhasCte.push_back({QStringLiteral("FRETE"), t(inf->Get_vPrest()->Get_vTPrest()), QStringLiteral("vPrest / vTPrest")});
        } else {
            for (int i = 0; i < n; ++i) {
                auto* c = componentes->Get_Item(i);
                linhasCte.push_back({t(c->Get_xNome()), t(c->Get_vComp()),
                                     QStringLiteral("vPrest / Comp %1 / vComp").arg(i + 1)});
            }
        }
        // The document's ICMS base and value belong to the whole service: each component
        // takes its share by value (the last one the remainder), so the rows add up to the
        // document instead of repeating it.
        retornaIcmsCTe();
        const double baseTotal = valorDocumento(BaseICMS, QStringLiteral("imp / ICMS / vBC"));
        const double valorTotal = valorDocumento(ValorICMS, QStringLiteral("imp / ICMS / vICMS"));
        std::vector<double> valores;
        double soma = 0;
        for (const Componente& c : linhasCte) {
            valores.push_back(valorDocumento(c.valor, c.membro));
            soma += valores.back();
        }
        const double prestacao = valorDocumento(t(inf->Get_vPrest()->Get_vTPrest()), QStringLiteral("vPrest / vTPrest"));
        const double denominador = n == 0 ? 0 : (soma != 0 ? soma : prestacao);
        std::vector<double> baseParte(linhasCte.size()), valorParte(linhasCte.size());
        double baseAcumulada = 0, valorAcumulado = 0;
        for (size_t i = 0; i < linhasCte.size(); ++i) {
            if (i + 1 == linhasCte.size()) {
                baseParte[i] = cents(baseTotal - baseAcumulada);
                valorParte[i] = cents(valorTotal - valorAcumulado);
            } else {
                const double fatia = denominador != 0 ? valores[i] / denominador : 0;
                baseParte[i] = cents(baseTotal * fatia);
                valorParte[i] = cents(valorTotal * fatia);
                baseAcumulada += baseParte[i];
                valorAcumulado += valorParte[i];
            }
        }

        for (size_t i = 0; i < linhasCte.size(); ++i) {
            const Componente& c = linhasCte[i];
            d.append();
            campo("ProdutoDe").clear();
            campo("id_item").setAsInteger(qint64(i));
            campo("ProdutoDescricao").setAsString(c.nome);
            campo("ProdutoUnitario").setAsFloat(valores[i]);
            campo("ProdutoValor").setAsFloat(valores[i]);
            campo("ProdutoValorLiquido").setAsFloat(campo("ProdutoValor").asFloat());

            abreParametrosCte(c.nome);
            if (!Q_parametros_cte.isEmpty()) {
                db::Query& p = Q_parametros_cte;
                IdClassificacaoFiscal = p[QStringLiteral("ID_CLASSIFICACAO_FISCAL")].asFloat();
                campo("ProdutoQtde").setAsFloat(1);
                campo("UnidadeMedida").setAsString(p[QStringLiteral("UNIDADE_MEDIDA")].asString());
                campo("ProdutoPara").setAsString(p[QStringLiteral("CODIGO_MATERIAL")].asString());
                emEdicao(d);   // the material step posts the row
                campo("DescricaoProdutoPara").setAsString(p[QStringLiteral("MATERIAL_DESCRICAO_DE")].asString());
                campo("CfopDe").setAsString(cfop);
                const auto cfopPara = mapeamentoCfop(cfop, categoria);
                retornaIcmsCTe();
                campo("IcmsDe").setAsString(semMenosUm(CstICMS));
                const auto icmsPara = mapeamentoIcms(CstICMS, categoria);
                const auto codigosDoParametro = [&] {
                    campo("IcmsPara").setAsString(p[QStringLiteral("CST_ICMS")].asString());
                    campo("IpiPara").setAsString(p[QStringLiteral("CST_IPI")].asString());
                    if (db::Field* pis = d.findField(QStringLiteral("PisPara")))
                        pis->setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
                    campo("CofinsPara").setAsString(p[QStringLiteral("CST_PIS_COFINS")].asString());
                    campo("AliquotaIPI").setAsFloat(p[QStringLiteral("ALIQUOTA_IPI")].asFloat());
                    campo("AliquotaPis").setAsFloat(p[QStringLiteral("ALIQUOTA_PIS")].asFloat());
                    campo("AliquotaCofins").setAsFloat(p[QStringLiteral("ALIQUOTA_COFINS")].asFloat());
                    campo("AliquotaIcms").setAsFloat(p[QStringLiteral("ALIQUOTA_ICMS")].asFloat());
                };
                if (Geracao.parametroCteAntesDoModo)
                    codigosDoParametro();
                if (vImpostoEntradaAutomatico) {
                    regraImpostoICMS(false);
                    regraImpostoIPI();
                    regraImpostoPISCOFINS();
                } else {
                    codigosDoParametro();
                    campo("CfopPara").setAsString(texto(cfopPara, "CODIGO_NATUREZA_OPERACAO_PARA"));
                    if (icmsPara)
                        campo("IcmsPara").setAsString(texto(icmsPara, "CODIGO_ST_PARA"));
                    ocultaRegras();
                }
            } else {
                IdClassificacaoFiscal = 0;
                campo("ProdutoQtde").setAsFloat(1);
                campo("UnidadeMedida").clear();
                campo("ProdutoPara").clear();
                campo("DescricaoProdutoPara").clear();
                campo("AplicacaoDireta").clear();
                campo("CfopDe").setAsString(cfop);
                const auto cfopPara = mapeamentoCfop(cfop, categoria);
                retornaIcmsCTe();
                campo("IcmsDe").setAsString(semMenosUm(CstICMS));
                const auto icmsPara = mapeamentoIcms(CstICMS, categoria);
                campo("IpiDe").setAsString(CstIPI);
                const auto ipiPara = mapeamentoIpi(codigoIpiMapeamento(CstIPI), categoria);
                if (vImpostoEntradaAutomatico) {
                    regraImpostoICMS(false);
                    regraImpostoIPI();
                    regraImpostoPISCOFINS();
                    for (const char* c0 : {"BaseCalculoCofins", "ValorCofins", "BaseCalculoPIS", "ValorPIS"})
                        campo(c0).setAsFloat(0);
                    CstPIS.clear();
                } else {
                    campo("CfopPara").setAsString(texto(cfopPara, "CODIGO_NATUREZA_OPERACAO_PARA"));
                    campo("IcmsPara").setAsString(texto(icmsPara, "CODIGO_ST_PARA"));
                    AliquotaIPI = BaseIPI = ValorIPI = QStringLiteral("0");
                    CstIPI = QStringLiteral("053");
                    if (ipiPara)
                        campo("IpiPara").setAsString(texto(ipiPara, "CODIGO_SITUACAO_IPI_PARA"));
                    CstCOFINS.clear();
                    CstPIS.clear();
                    campo("CofinsDe").clear();
                    if (db::Field* pisDe = d.findField(QStringLiteral("PisDe")))
                        pisDe->clear();
                    for (const char* c0 : {"AliquotaCofins", "BaseCalculoCofins", "ValorCofins", "AliquotaPis",
                                           "BaseCalculoPIS", "ValorPIS"})
                        campo(c0).setAsFloat(0);
                    if (db::Field* pis = d.findField(QStringLiteral("PisPara")))
                        pis->clear();
                    campo("CofinsPara").clear();
                    seTexto("AliquotaIcms", AliquotaICMS, QStringLiteral("imp / ICMS / pICMS"));
                    seTexto("AliquotaIcmsST", AliquotaICMSST, QStringLiteral("imp / ICMS"));
                    seTexto("AliquotaIPI", AliquotaIPI, QString());
                    if (!BaseICMS.isEmpty())
                        campo("BaseCalculoIcms").setAsFloat(baseParte[i]);
                    seTexto("BaseCalculoIcmsST", BaseICMSST, QStringLiteral("imp / ICMS"));
                    seTexto("BaseCalculoIPI", BaseIPI, QString());
                    if (!ValorICMS.isEmpty())
                        campo("ValorIcms").setAsFloat(valorParte[i]);
                    seTexto("ValorIcmsST", ValorICMSST, QStringLiteral("imp / ICMS"));
                    seTexto("ValorIPI", ValorIPI, QString());
                    ocultaRegras();
                }
            }
            for (const char* c0 : {"ValorFrete", "DescontoItem", "DespesasAcessorias"})
                campo(c0).setAsFloat(0);
            campo("UnidadeMedida").clear();
            d.post();
        }
        return;
    }

    // ---- NF-e: one row per item of infNFe/det.
    const int n = quantidadeItensNFe();
    if (n < 0)
        return;
    calcula_qtd = conexao()
                      .scalar(QStringLiteral("SELECT NVL(informar_qtde_aux_mov_estoque, 0) FROM korva_mat.categoria_nota_entrada"
                                             " WHERE sequencial_categoria_entrada = :1"),
                              {categoria})
                      .toDouble();
    if (!RxMemoryOrdemCompra.active())
        RxMemoryOrdemCompra.open();
    for (int i = 0; i < n; ++i) {
        const ItemNFe prod = itemNFe(i);
        const QString& nItem = prod.nItem;
        const QString item = QStringLiteral("det nItem=\"%1\"").arg(nItem.isEmpty() ? QString::number(i + 1) : nItem);
        auto membro = [&item](const char* m) { return item + QStringLiteral(" / prod / ") + QString::fromLatin1(m); };

        d.append();
        const QString cProd = prod.cProd;
        campo("ProdutoDe").setAsString(cProd);
        campo("ProdutoDescricao").setAsString(prod.xProd);
        campo("id_item").setAsInteger(qint64(valorDocumento(nItem, item + QStringLiteral(" / nItem"))));
        campo("ProdutoQtde").setAsFloat(valorDocumento(prod.qCom, membro("qCom")));
        campo("UnidadeMedida").setAsString(prod.uCom);
        campo("ProdutoUnitario").setAsFloat(valorDocumento(prod.vUnCom, membro("vUnCom")));
        campo("ProdutoValor").setAsFloat(valorDocumento(prod.vProd, membro("vProd")));
        seTexto("ValorFrete", prod.vFrete, membro("vFrete"));
        seTexto("DescontoItem", prod.vDesc, membro("vDesc"));
        seTexto("DespesasAcessorias", prod.vOutro, membro("vOutro"));
        campo("UnidadeMedida").setAsString(prod.uCom);

        const double desconto = campo("DescontoItem").asFloat();
        double liquido = desconto > 0 ? campo("ProdutoValor").asFloat() - desconto : campo("ProdutoValor").asFloat();
        if (campo("DespesasAcessorias").asFloat() > 0)
            liquido += campo("DespesasAcessorias").asFloat();
        campo("ProdutoValorLiquido").setAsFloat(liquido);

        if (const QString pedido = prod.xPed; !pedido.isEmpty()) {
            RxMemoryOrdemCompra.append();
            RxMemoryOrdemCompra[QStringLiteral("NUMERO_ORDEM_COMPRA")].setAsString(pedido);
            RxMemoryOrdemCompra.post();
        }

        const QString cfop = prod.CFOP;
        campo("CfopDe").setAsString(cfop);

        // Own material: the issuer's link for the code exactly as the supplier gives it.
        const auto vinculo = primeiraLinha(
            QStringLiteral("SELECT mf.codigo_material, m.id_classificacao_fiscal, mf.codigo_fornecedor"
                           "  FROM korva_mat.material_fornecedor mf"
                           "  JOIN korva_mat.material m ON m.codigo_material = mf.codigo_material"
                           " WHERE mf.codigo_material_fornecedor = :1"
                           "   AND mf.codigo_fornecedor IN (SELECT f.codigo_fornecedor FROM korva_mat.fornecedor f"
                           "                                 WHERE korva.so_numero(f.cgc) = korva.so_numero(:2))"),
            {cProd, CNPJEmitente()});
        if (vinculo) {
            IdClassificacaoFiscal = vinculo->value(QStringLiteral("ID_CLASSIFICACAO_FISCAL")).toDouble();
            campo("ProdutoPara").setAsString(vinculo->value(QStringLiteral("CODIGO_MATERIAL")).toString());
            emEdicao(d);   // the material step posts the row
        } else {
            IdClassificacaoFiscal = 0;
            for (const char* c0 : {"ProdutoPara", "DescricaoProdutoPara", "CodigoAlmoxarifado", "AplicacaoDireta"})
                campo(c0).clear();
        }

        const auto cfopPara = mapeamentoCfop(cfop, categoria);
        retornaIcmsNFe(i);
        campo("IcmsDe").setAsString(semMenosUm(CstICMS));
        const auto icmsPara = mapeamentoIcms(CstICMS, categoria);
        if (vImpostoEntradaAutomatico) {
            regraImpostoICMS(true);
        } else {
            campo("CfopPara").setAsString(texto(cfopPara, "CODIGO_NATUREZA_OPERACAO_PARA"));
            campo("IcmsPara").setAsString(texto(icmsPara, "CODIGO_ST_PARA"));
        }

        retornaIpiNFe(i);
        campo("IpiDe").setAsString(semMenosUm(CstIPI));
        const auto ipiPara = mapeamentoIpi(codigoIpiMapeamento(CstIPI), categoria);
        if (vImpostoEntradaAutomatico) {
            regraImpostoIPI();
        } else {
            campo("IpiPara").setAsString(texto(ipiPara, "CODIGO_SITUACAO_IPI_PARA"));
            if (CstIPI.isEmpty() && vinculo && Geracao.ipiDeEntradaAnterior) {
                // No IPI group: the situation of the latest entry of this material from
                // this supplier under the mapped operation code.
                const auto anterior = primeiraLinha(
                    QStringLiteral("SELECT ie.situacao_tributaria_ipi FROM korva_mat.nota_entrada ne"
                                   "  JOIN korva_mat.item_entrada ie ON ie.sequencial_nota_entrada = ne.sequencial_nota_entrada"
                                   " WHERE ie.codigo_material = :1 AND ie.codigo_natureza_operacao = :2"
                                   "   AND ne.codigo_fornecedor = :3 AND ie.situacao_tributaria_ipi IS NOT NULL"
                                   " ORDER BY ne.data_entrada DESC, ne.sequencial_nota_entrada DESC FETCH FIRST 1 ROWS ONLY"),
                    {vinculo->value(QStringLiteral("CODIGO_MATERIAL")),
                     cfopPara ? cfopPara->value(QStringLiteral("CODIGO_NATUREZA_OPERACAO_PARA")) : QVariant(0),
                     vinculo->value(QStringLiteral("CODIGO_FORNECEDOR"))});
                if (anterior)
                    campo("IpiPara").setAsString(texto(anterior, "SITUACAO_TRIBUTARIA_IPI"));
            }
        }

        // PIS and COFINS keep their own situations.
        retornaCofinsNFe(i);
        campo("CofinsDe").setAsString(semMenosUm(CstCOFINS));
        retornaPisNFe(i);
        if (db::Field* pisDe = d.findField(QStringLiteral("PisDe")))
            pisDe->setAsString(semMenosUm(CstPIS));

        if (vImpostoEntradaAutomatico) {
            regraImpostoPISCOFINS();
        } else {
            seTexto("AliquotaCofins", AliquotaCOFINS, item + QStringLiteral(" / imposto / COFINS"));
            seTexto("BaseCalculoCofins", BaseCOFINS, item + QStringLiteral(" / imposto / COFINS / vBC"));
            seTexto("ValorCofins", ValorCOFINS, item + QStringLiteral(" / imposto / COFINS"));
            seTexto("AliquotaPis", AliquotaPIS, item + QStringLiteral(" / imposto / PIS"));
            seTexto("BaseCalculoPIS", BasePIS, item + QStringLiteral(" / imposto / PIS / vBC"));
            seTexto("ValorPIS", ValorPIS, item + QStringLiteral(" / imposto / PIS"));

            const auto cofins = mapeamentoPisCofins(CstCOFINS, categoria, CodigoEmpresa);
            const auto pis = CstPIS == CstCOFINS ? cofins : mapeamentoPisCofins(CstPIS, categoria, CodigoEmpresa);
            auto padrao = [&](const std::optional<QVariantMap>& linha, const char* coluna, const char* aliquota,
                              const char* base, const char* valor) {
                if (!linha)
                    return;
                const double a = linha->value(QString::fromLatin1(coluna)).toDouble();
                if (a <= 0)
                    return;
                campo(aliquota).setAsFloat(a);
                if (campo(base).asFloat() == 0)
                    campo(base).setAsFloat(campo("ProdutoValorLiquido").asFloat());
                campo(valor).setAsFloat(cents(campo(aliquota).asFloat() * campo(base).asFloat() / 100));
                permiteAlterarAliqPISCOFINS = true;
            };
            if (Geracao.aliquotaPisCofinsPadrao) {
                padrao(pis, "ALIQ_PIS_DEFAULT", "AliquotaPis", "BaseCalculoPIS", "ValorPIS");
                padrao(cofins, "ALIQ_COFINS_DEFAULT", "AliquotaCofins", "BaseCalculoCofins", "ValorCofins");
            }
            if (db::Field* pisPara = d.findField(QStringLiteral("PisPara")))
                pisPara->setAsString(texto(pis, "CODIGO_ST_PIS_COFINS_PARA"));
            campo("CofinsPara").setAsString(texto(cofins, "CODIGO_ST_PIS_COFINS_PARA"));

            const QString ipiMembro = item + QStringLiteral(" / imposto / IPI");
            const QString icmsMembro = item + QStringLiteral(" / imposto / ICMS");
            seTexto("AliquotaIcms", AliquotaICMS, icmsMembro);
            seTexto("AliquotaIcmsST", AliquotaICMSST, icmsMembro);
            seTexto("AliquotaIPI", AliquotaIPI, ipiMembro);
            seTexto("ReducaoIcms", AliquotaICMSReducao, icmsMembro);
            seTexto("BaseCalculoIcms", BaseICMS, icmsMembro);
            seTexto("BaseCalculoIcmsST", BaseICMSST, icmsMembro);
            seTexto("BaseCalculoIPI", BaseIPI, ipiMembro);
            seTexto("ValorIcms", ValorICMS, icmsMembro);
            seTexto("ValorIcmsST", ValorICMSST, icmsMembro);
            if (Geracao.stRetido) {
                seTexto("VALOR_ICMS_ST_RETIDO", ValorICMSST, icmsMembro);
                seTexto("ALIQUOTA_ICMS_ST_RETIDO", AliquotaICMSST, icmsMembro);
                seTexto("ALIQUOTA_RED_ICMS_ST_RETIDO", AliquotaICMSReducaoST, icmsMembro);
                seTexto("BASE_CALCULO_ICMS_ST_RETIDO", BaseICMSST, icmsMembro);
                if (!ValorICMSST.isEmpty() && ValorICMSST != QStringLiteral("0"))
                    campo("FORMATO_ICMS_ST_RETIDO").setAsFloat(1);
                else
                    campo("FORMATO_ICMS_ST_RETIDO").clear();
            }
            const double ipi = valorDocumento(ValorIPI, ipiMembro + QStringLiteral(" / vIPI"));
            campo("ValorIPI").setAsFloat(ipi);
            if (Geracao.ipiNoLiquido) {
                campo("ProdutoValorLiquido").setAsFloat(campo("ProdutoValorLiquido").asFloat() + ipi);
                if (campo("BaseCalculoPIS").asFloat() != 0)
                    campo("BaseCalculoPIS").setAsFloat(campo("BaseCalculoPIS").asFloat() + ipi);
            }
            ocultaRegras();
        }
        d.post();
    }
}
