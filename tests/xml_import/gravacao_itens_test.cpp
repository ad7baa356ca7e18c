// The save's items without a window: mapped rows written as items of a demo invoice, in the
// rows' order, with the credits of the CFOP, the purchase factor, the window's variant of the
// columns, and what the save asks the window (a warehouse the stock does not hold, each unit
// once, a CT-e's parameters with the rates written).
#include "xml_import/GravacaoItensEntrada.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::db::FieldKind;
using platform::db::MemTable;
using xml_import::GravacaoItensEntrada;
using xml_import::ParametrosGravacaoItens;

using Valores = std::map<std::string, QVariant>;

// The mapping's rows as the save reads them.
std::unique_ptr<MemTable> linhas(const std::vector<Valores>& itens)
{
    auto t = std::make_unique<MemTable>();
    for (const char* texto : {"ProdutoPara", "UnidadeMaterial", "UnidadeEstoque", "CfopPara", "IcmsPara", "IpiPara", "PisPara", "CofinsPara"})
        t->addFieldDef(QString::fromLatin1(texto), FieldKind::Text, 10);
    for (const char* inteiro : {"AplicacaoDireta", "SequencialNotaSaida", "QtdeCxPc"})
        t->addFieldDef(QString::fromLatin1(inteiro), FieldKind::Integer, 0);
    for (const char* real : {"CodigoAlmoxarifado", "ProdutoQtde", "QuantidadeConvertida", "ProdutoValor", "ProdutoUnitario",
                             "DescontoItem", "ValorFrete", "DespesasAcessorias", "AliquotaIPI", "ValorIPI", "BaseCalculoIPI",
                             "AliquotaIcms", "ValorIcms", "BaseCalculoIcms", "ReducaoIcms", "BaseCalculoIcmsST", "AliquotaIcmsST",
                             "ValorIcmsST", "AliquotaPis", "AliquotaCofins", "BaseCalculoPIS", "BaseCalculoCofins", "ValorPIS",
                             "ValorCofins", "id_parametro_imp_ent_ICMS", "id_parametro_imp_ent_IPI", "id_parametro_imp_ent_PISCOFINS",
                             "FORMATO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "BASE_CALCULO_ICMS_ST_RETIDO",
                             "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO"})
        t->addFieldDef(QString::fromLatin1(real), FieldKind::Float, 0);
    t->open();
    for (const Valores& item : itens) {
        t->append();
        // 4 packs of material 1002 (25 each) in warehouse 1, 40.00 with 10 % IPI, CFOP 1101.
        const Valores padrao{{"ProdutoPara", QStringLiteral("1002")}, {"UnidadeMaterial", QStringLiteral("PCT")},
                             {"UnidadeEstoque", QStringLiteral("UN")}, {"CfopPara", QStringLiteral("1101")},
                             {"IcmsPara", QStringLiteral("000")}, {"IpiPara", QStringLiteral("050")},
                             {"CofinsPara", QStringLiteral("50")}, {"CodigoAlmoxarifado", 1.0}, {"ProdutoQtde", 4.0},
                             {"QuantidadeConvertida", 100.0}, {"ProdutoValor", 40.0}, {"ProdutoUnitario", 10.0},
                             {"AliquotaIPI", 10.0}, {"ValorIPI", 4.0}, {"AliquotaIcms", 12.0}, {"ValorIcms", 4.8},
                             {"id_parametro_imp_ent_ICMS", 7.0}};
        for (const auto& [nome, v] : padrao)
            t->fieldByName(QString::fromStdString(nome)).setValue(v);
        for (const auto& [nome, v] : item)
            t->fieldByName(QString::fromStdString(nome)).setValue(v);
        t->post();
    }
    return t;
}

// The window's side, scripted: what it was asked.
struct JanelaRoteirizada final : xml_import::JanelaDaGravacaoItens {
    bool aceitaAlmoxarifado = true;
    std::vector<std::pair<double, double>> almoxarifados;
    std::vector<QString> unidades;
    int creditos = 0, quantidades = 0;
    std::vector<xml_import::AliquotasDoItem> parametrosCte;
    bool almoxarifadoDoMaterial(double almoxarifado, double material) override
    {
        almoxarifados.emplace_back(almoxarifado, material);
        return aceitaAlmoxarifado;
    }
    void validaUnidade(const QString& unidade) override { unidades.push_back(unidade); }
    double quantidadeNaUnidade(double, double quantidade, double, const QString&) override
    {
        ++quantidades;
        return quantidade * 1000;
    }
    void creditaImposto() override { ++creditos; }
    void aprendeParametrosCte(const xml_import::AliquotasDoItem& a) override { parametrosCte.push_back(a); }
};

class GravacaoItens : public korva::test::BizDbTest {
protected:
    // Demo invoice 4100 of company 1; the items written after those it had.
    double nota() { return conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE nota_entrada = 4100 AND codigo_empresa = 1")).toDouble(); }
    ParametrosGravacaoItens parametros()
    {
        ParametrosGravacaoItens p;
        p.nota = nota();
        p.empresa = 1;
        m_antes.clear();
        for (const auto& l : itens(p.nota))
            m_antes.insert(l.at(QStringLiteral("ITEM")).toLongLong());
        return p;
    }
    std::vector<std::map<QString, QVariant>> itens(double n)
    {
        std::vector<std::map<QString, QVariant>> r;
        auto q = conn().prepare(QStringLiteral(
            "SELECT sequencial_item_entrada, codigo_material, valor_total, quantidade, quantidade_und, codigo_tipo_credito,"
            " codigo_base_credito, liberado_valor_icms_nfe, id_parametro_imp_ent_icms, unidade_entrada, sequencial_nota_saida,"
            " valor_ipi_nfe, codigo_almoxarifado FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
            " ORDER BY sequencial_item_entrada"));
        q->bind(0, n);
        q->execute();
        const char* nomes[] = {"ITEM", "MATERIAL", "VALOR_TOTAL", "QUANTIDADE", "QTDE_UND", "TIPO_CREDITO", "BASE_CREDITO",
                               "LIBERADO", "REGRA_ICMS", "UNIDADE_ENTRADA", "SEQ_SAIDA", "VALOR_IPI_NFE", "ALMOX"};
        while (q->next()) {
            std::map<QString, QVariant> l;
            for (int i = 0; i < 13; ++i)
                l[QString::fromLatin1(nomes[i])] = q->value(i);
            if (!m_antes.count(l.at(QStringLiteral("ITEM")).toLongLong()))
                r.push_back(l);
        }
        return r;
    }
    std::set<qlonglong> m_antes;   // the invoice's own items
};

TEST_F(GravacaoItens, LinhasViramItensNaOrdemComCreditosDoCfopEFatorDeCompra)
{
    ParametrosGravacaoItens p = parametros();
    auto rx = linhas({{}, {{"ProdutoPara", QStringLiteral("1003")}, {"UnidadeMaterial", QStringLiteral("SC")}, {"ProdutoQtde", 2.0},
                           {"CodigoAlmoxarifado", 3.0}, {"CfopPara", QStringLiteral("1403")}, {"SequencialNotaSaida", 55}}});
    JanelaRoteirizada janela;
    GravacaoItensEntrada{*rx, p, janela}.grava();
    const auto gravados = itens(p.nota);
    ASSERT_EQ(gravados.size(), 2u);
    EXPECT_LT(gravados[0].at("ITEM").toDouble(), gravados[1].at("ITEM").toDouble());
    EXPECT_EQ(gravados[0].at("MATERIAL").toInt(), 1002);
    EXPECT_EQ(gravados[1].at("MATERIAL").toInt(), 1003);
    EXPECT_DOUBLE_EQ(gravados[0].at("VALOR_TOTAL").toDouble(), 44);   // the value with its IPI
    EXPECT_TRUE(gravados[0].at("QUANTIDADE").isNull());               // the editor's close derives it
    // The purchase factor of the material's unit: 25 a pack, 30 a sack.
    EXPECT_DOUBLE_EQ(gravados[0].at("QTDE_UND").toDouble(), 100);
    EXPECT_DOUBLE_EQ(gravados[1].at("QTDE_UND").toDouble(), 60);
    EXPECT_EQ(janela.quantidades, 0);
    // The smallest credit kind of the CFOP and its base.
    EXPECT_EQ(gravados[0].at("TIPO_CREDITO").toInt(), 101);
    EXPECT_EQ(gravados[0].at("BASE_CREDITO").toInt(), 2);
    EXPECT_TRUE(gravados[1].at("TIPO_CREDITO").isNull());
    EXPECT_EQ(gravados[1].at("BASE_CREDITO").toInt(), 1);
    // Table mode: the values are released, no rule recorded, no return pointed.
    EXPECT_EQ(gravados[0].at("LIBERADO").toInt(), 1);
    EXPECT_TRUE(gravados[0].at("REGRA_ICMS").isNull());
    EXPECT_TRUE(gravados[1].at("SEQ_SAIDA").isNull());
    EXPECT_EQ(gravados[0].at("UNIDADE_ENTRADA").toString(), QStringLiteral("UN"));
    // Both warehouses are the materials' stock's: the window is asked nothing of them.
    EXPECT_TRUE(janela.almoxarifados.empty());
    EXPECT_EQ(janela.unidades, (std::vector<QString>{QStringLiteral("PCT"), QStringLiteral("SC")}));
    EXPECT_EQ(janela.creditos, 2);
    EXPECT_TRUE(janela.parametrosCte.empty());
}

TEST_F(GravacaoItens, VarianteDaJanelaRegrasDeEntradaERetornoDeRemessa)
{
    ParametrosGravacaoItens p = parametros();
    p.quantidadePorConversao = true;
    p.impostoEntradaAutomatico = true;
    p.apontaRetornoRemessa = true;
    p.quantidadeNoItem = true;
    p.valorTotalComIpi = false;
    p.unidadeEntradaEstoque = false;
    auto rx = linhas({{{"SequencialNotaSaida", 55}}, {}});
    JanelaRoteirizada janela;
    GravacaoItensEntrada{*rx, p, janela}.grava();
    const auto gravados = itens(p.nota);
    ASSERT_EQ(gravados.size(), 2u);
    EXPECT_DOUBLE_EQ(gravados[0].at("VALOR_TOTAL").toDouble(), 40);
    EXPECT_DOUBLE_EQ(gravados[0].at("QUANTIDADE").toDouble(), 100);
    EXPECT_DOUBLE_EQ(gravados[0].at("QTDE_UND").toDouble(), 4000);   // the window's quantity
    EXPECT_EQ(janela.quantidades, 2);
    EXPECT_EQ(gravados[0].at("LIBERADO").toInt(), 0);
    EXPECT_EQ(gravados[0].at("REGRA_ICMS").toInt(), 7);
    EXPECT_EQ(gravados[0].at("SEQ_SAIDA").toInt(), 55);
    EXPECT_TRUE(gravados[1].at("SEQ_SAIDA").isNull());
    EXPECT_EQ(gravados[0].at("UNIDADE_ENTRADA").toString(), QStringLiteral("PCT"));
    EXPECT_EQ(janela.unidades, std::vector<QString>{QStringLiteral("PCT")});   // each unit once
}

TEST_F(GravacaoItens, AlmoxarifadoForaDoEstoquePerguntadoERecusadoParaAGravacao)
{
    ParametrosGravacaoItens p = parametros();
    auto rx = linhas({{}, {{"CodigoAlmoxarifado", 5.0}}, {}});
    JanelaRoteirizada janela;
    janela.aceitaAlmoxarifado = false;
    EXPECT_THROW((GravacaoItensEntrada{*rx, p, janela}.grava()), platform::db::Abort);
    EXPECT_EQ(janela.almoxarifados, (std::vector<std::pair<double, double>>{{5, 1002}}));
    EXPECT_EQ(itens(p.nota).size(), 1u);   // the rows before it, for the caller's transaction to undo

    ParametrosGravacaoItens aceito = parametros();
    janela.aceitaAlmoxarifado = true;
    GravacaoItensEntrada{*rx, aceito, janela}.grava();
    const auto gravados = itens(aceito.nota);
    ASSERT_EQ(gravados.size(), 3u);
    EXPECT_EQ(gravados[1].at("ALMOX").toInt(), 5);
}

TEST_F(GravacaoItens, CteAprendeOsParametrosComAsAliquotasGravadas)
{
    ParametrosGravacaoItens p = parametros();
    p.tributacao.cte = true;
    p.tributacao.totalDocumento = 200;
    auto rx = linhas({{{"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}}, {{"IpiPara", QStringLiteral("002")}}});
    JanelaRoteirizada janela;
    GravacaoItensEntrada{*rx, p, janela}.grava();
    ASSERT_EQ(janela.parametrosCte.size(), 2u);
    EXPECT_DOUBLE_EQ(janela.parametrosCte[0].icms, 12);
    EXPECT_DOUBLE_EQ(janela.parametrosCte[0].ipi, 10);
    EXPECT_DOUBLE_EQ(janela.parametrosCte[0].pis, 1.65);
    EXPECT_DOUBLE_EQ(janela.parametrosCte[0].cofins, 7.6);
    EXPECT_EQ(janela.parametrosCte[1].ipi, 0);   // IPI 002 credits nothing
    // A CT-e item's IPI is on the document's total.
    EXPECT_DOUBLE_EQ(itens(p.nota)[0].at("VALOR_IPI_NFE").toDouble(), 20);
}

} // namespace
