// The tax treatment of a saved item without a window: an item row of the mapping as the
// save reads it, the company's situations of the demo database deciding which taxes credit,
// the bases the item's parts give written into the row, and the window's variants.
#include "xml_import/TributacaoItemEntrada.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using platform::db::FieldKind;
using platform::db::MemTable;
using xml_import::TributacaoItemEntrada;
using xml_import::TributosGravados;

using Valores = std::map<std::string, QVariant>;

// One item row: 100.00 less 10.00 of discount, 5.00 of expenses, 2.50 of freight (97.50),
// the rates the document gave and no base, with the codes given.
std::unique_ptr<MemTable> item(const Valores& codigos)
{
    auto t = std::make_unique<MemTable>();
    for (const char* texto : {"IpiPara", "IcmsPara", "PisPara", "CofinsPara"})
        t->addFieldDef(QString::fromLatin1(texto), FieldKind::Text, 3);
    for (const char* numero : {"ProdutoValor", "DescontoItem", "DespesasAcessorias", "ValorFrete", "ValorIPI", "AliquotaIPI",
                               "BaseCalculoIPI", "AliquotaIcms", "ValorIcms", "BaseCalculoIcms", "BaseCalculoIcmsST", "AliquotaPis",
                               "AliquotaCofins", "BaseCalculoPIS", "BaseCalculoCofins", "ValorPIS", "ValorCofins"})
        t->addFieldDef(QString::fromLatin1(numero), FieldKind::Float, 0);
    t->open();
    t->append();
    const Valores valores{{"ProdutoValor", 100.0}, {"DescontoItem", 10.0}, {"DespesasAcessorias", 5.0}, {"ValorFrete", 2.5},
                          {"AliquotaIPI", 10.0}, {"ValorIPI", 1.0}, {"AliquotaIcms", 12.0}, {"ValorIcms", 11.7},
                          {"AliquotaPis", 1.65}, {"AliquotaCofins", 7.6}, {"ValorPIS", 0.5}, {"ValorCofins", 0.7}};
    for (const auto& [nome, v] : valores)
        t->fieldByName(QString::fromStdString(nome)).setValue(v);
    for (const auto& [nome, v] : codigos)
        t->fieldByName(QString::fromStdString(nome)).setValue(v);
    t->post();
    return t;
}

double n(MemTable& t, const char* campo) { return t.fieldByName(QString::fromLatin1(campo)).asFloat(); }

const Valores Creditados{{"IpiPara", QStringLiteral("50")}, {"IcmsPara", QStringLiteral("0")}, {"CofinsPara", QStringLiteral("50")}};

class TributacaoItem : public korva::test::BizDbTest {};

TEST_F(TributacaoItem, SituacoesQueCreditamComBasesDasPartesGravadasNaLinha)
{
    auto linha = item(Creditados);
    TributacaoItemEntrada tributacao({});
    const TributosGravados t = tributacao.tributos(*linha);
    EXPECT_EQ(t.creditaIpi, 1);
    EXPECT_EQ(t.creditaIcms, 1);
    EXPECT_EQ(t.creditaIcmsSt, 0);
    EXPECT_TRUE(t.creditaPis);
    EXPECT_TRUE(t.creditaCofins);
    EXPECT_EQ(t.pis, QStringLiteral("50"));   // PIS without a code of its own takes COFINS's
    EXPECT_DOUBLE_EQ(t.baseIpi, 97.5);
    EXPECT_DOUBLE_EQ(t.baseIcms, 97.5);
    EXPECT_DOUBLE_EQ(t.basePis, 97.5);
    EXPECT_DOUBLE_EQ(t.baseCofins, 97.5);
    EXPECT_DOUBLE_EQ(t.icms, 12);
    EXPECT_DOUBLE_EQ(t.valorIcmsNfe, 11.7);
    EXPECT_DOUBLE_EQ(t.valorIpi, 1);             // as the pass left it
    EXPECT_DOUBLE_EQ(t.valorIpiNfe, 9.75);       // rate x base
    EXPECT_DOUBLE_EQ(t.valorPisNfe, 1.65 * 97.5 / 100);
    EXPECT_DOUBLE_EQ(t.valorCofinsNfe, 7.6 * 97.5 / 100);
    EXPECT_TRUE(tributacao.geraCustoMedio());
    // The row keeps what was computed, posted.
    EXPECT_FALSE(linha->isEditing());
    for (const char* base : {"BaseCalculoIPI", "BaseCalculoIcms", "BaseCalculoPIS", "BaseCalculoCofins"})
        EXPECT_DOUBLE_EQ(n(*linha, base), 97.5) << base;
    EXPECT_DOUBLE_EQ(n(*linha, "ValorIPI"), 9.75);
    EXPECT_DOUBLE_EQ(n(*linha, "ValorCofins"), 7.6 * 97.5 / 100);
}

TEST_F(TributacaoItem, SituacoesSemCreditoOuComSubstituicaoOuDesconhecidas)
{
    struct Caso {
        Valores codigos;
        int ipi, icms, icmsSt;
        bool pis, cofins, custoMedio;
    };
    for (const Caso& c : {
             // Not taxed: IPI 002, ICMS 040, PIS 73 taxed at rate zero, COFINS 70 not taxed.
             Caso{{{"IpiPara", QStringLiteral("2")}, {"IcmsPara", QStringLiteral("40")}, {"PisPara", QStringLiteral("73")},
                   {"CofinsPara", QStringLiteral("70")}},
                  0, 0, 0, false, false, false},
             // ICMS 010 credits the substitution too.
             Caso{{{"IpiPara", QStringLiteral("2")}, {"IcmsPara", QStringLiteral("10")}, {"PisPara", QStringLiteral("70")},
                   {"CofinsPara", QStringLiteral("70")}},
                  0, 1, 1, false, false, true},
             // A code the company has no situation for credits its tax.
             Caso{{{"IpiPara", QStringLiteral("999")}, {"IcmsPara", QStringLiteral("999")}, {"PisPara", QStringLiteral("99")},
                   {"CofinsPara", QStringLiteral("70")}},
                  1, 1, 0, true, false, true}}) {
        auto linha = item(c.codigos);
        TributacaoItemEntrada tributacao({});
        const TributosGravados t = tributacao.tributos(*linha);
        const std::string onde = c.codigos.at("IpiPara").toString().toStdString();
        EXPECT_EQ(t.creditaIpi, c.ipi) << onde;
        EXPECT_EQ(t.creditaIcms, c.icms) << onde;
        EXPECT_EQ(t.creditaIcmsSt, c.icmsSt) << onde;
        EXPECT_EQ(t.creditaPis, c.pis) << onde;
        EXPECT_EQ(t.creditaCofins, c.cofins) << onde;
        EXPECT_EQ(tributacao.geraCustoMedio(), c.custoMedio) << onde;
        // A tax without credit has no rate nor value of its own; its row keeps the document's.
        if (!c.ipi) {
            EXPECT_EQ(t.aliquotaIpiNfe, 0);
            EXPECT_EQ(t.baseIpi, 0);
            EXPECT_DOUBLE_EQ(t.valorIpiNfe, 1);
            EXPECT_EQ(n(*linha, "BaseCalculoIPI"), 0);
        }
        if (!c.icms)
            EXPECT_EQ(t.icms, 0);
        if (!c.pis)
            EXPECT_EQ(t.aliquotaPis, 0);
        EXPECT_EQ(t.valorCofinsNfe, c.cofins ? 7.6 * 97.5 / 100 : 0);
        // The ICMS base is the item's whatever the credit.
        EXPECT_DOUBLE_EQ(t.baseIcms, 97.5);
    }
}

TEST_F(TributacaoItem, VariantesDoCteEDaJanela)
{
    {
        // A CT-e's ICMS and IPI bases are the document's total; its PIS and COFINS bases stay.
        auto linha = item(Creditados);
        TributacaoItemEntrada cte({.cte = true, .totalDocumento = 350});
        const TributosGravados t = cte.tributos(*linha);
        EXPECT_DOUBLE_EQ(t.baseIpi, 350);
        EXPECT_DOUBLE_EQ(t.baseIcms, 350);
        EXPECT_EQ(t.basePis, 0);
        EXPECT_EQ(t.baseCofins, 0);
        EXPECT_EQ(n(*linha, "BaseCalculoIPI"), 0);
        EXPECT_DOUBLE_EQ(t.valorIpiNfe, 35);
    }
    {
        // The PIS base decides for both, a CT-e's too.
        auto linha = item(Creditados);
        TributacaoItemEntrada pelaPis({.cte = true, .totalDocumento = 350, .basesPisCofinsPeloPis = true});
        const TributosGravados t = pelaPis.tributos(*linha);
        EXPECT_DOUBLE_EQ(t.basePis, 97.5);
        EXPECT_DOUBLE_EQ(t.baseCofins, 97.5);
        EXPECT_DOUBLE_EQ(n(*linha, "BaseCalculoCofins"), 97.5);
    }
    {
        // The document's values as the pass left them; a base nothing gave is value less discount.
        auto linha = item({{"IpiPara", QStringLiteral("2")}, {"IcmsPara", QStringLiteral("0")}, {"CofinsPara", QStringLiteral("50")}});
        TributacaoItemEntrada documento({.valoresNfeCalculados = false, .basesVaziasPeloValor = true});
        const TributosGravados t = documento.tributos(*linha);
        EXPECT_DOUBLE_EQ(t.valorPisNfe, 0.5);
        EXPECT_DOUBLE_EQ(t.valorCofinsNfe, 0.7);
        EXPECT_DOUBLE_EQ(t.baseIpi, 90);
        EXPECT_DOUBLE_EQ(t.baseIcmsSt, 90);
        EXPECT_EQ(n(*linha, "BaseCalculoIPI"), 0);
        EXPECT_DOUBLE_EQ(n(*linha, "ValorPIS"), 0.5);
    }
}

TEST_F(TributacaoItem, CadaSituacaoLidaUmaVezPorGravacao)
{
    TributacaoItemEntrada tributacao({});
    auto primeira = item(Creditados);
    EXPECT_EQ(tributacao.tributos(*primeira).creditaIpi, 1);
    conn().execute(QStringLiteral("UPDATE korva_fis.situacao_tributaria_ipi SET codigo_tipo_tributacao = 2 WHERE codigo_situacao_ipi = '050'"));
    auto segunda = item(Creditados);
    EXPECT_EQ(tributacao.tributos(*segunda).creditaIpi, 1);
    TributacaoItemEntrada outra({});
    auto terceira = item(Creditados);
    EXPECT_EQ(outra.tributos(*terceira).creditaIpi, 0);
}

} // namespace
