// The IPI, PIS/COFINS and ISS bases and values of an item on a plain row: taxed and untaxed
// IPI, the discount left out of IPI and ISS on request, PIS/COFINS by their rates or zeroed,
// a complement invoice's bases kept, the court-order exception run only with a stated ICMS,
// and nothing written where the row already holds the value.
#include "invoice_items/BasesImpostosItem.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using platform::db::FieldKind;
using platform::db::MemTable;

namespace {

// The float columns both tests declare on the in-memory row. They stay null until a test sets
// them, which the last check of the second test relies on.
const char* const kColunasBases[] = {"VALOR_MERCADORIA", "VALOR_FRETE", "IPI", "VALOR_IPI", "BASE_CALCULO_IPI", "VALOR_IPI_NFE",
                                     "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE",
                                     "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "ALIQUOTA_ISS",
                                     "VALOR_ISS", "VALOR_ICMS_DESTACADO_NFE"};

// Turns on the update flags for bases and values. A default AtualizaSituacao leaves them off, as
// the second test uses it.
AtualizaSituacao tudo()
{
    AtualizaSituacao f;
    f.atualiza_base_ipi = f.atualiza_valor_ipi = f.atualiza_base_pis_cofins = f.atualiza_base_iss = true;
    f.atualiza_valor_pis = f.atualiza_valor_cofins = f.atualiza_valor_iss = true;
    return f;
}

} // namespace

// Each case fills a fresh row from `antes`, applies the bases once and compares the fields named
// in `depois`. A field left out of `depois` is not checked.
TEST(BasesImpostosItem, BasesEValoresPorSituacaoComDescontoDespesasEFrete)
{
    // The situations are IPI first, then PIS/COFINS; a 2 means untaxed IPI in the first place and
    // zeroed rates in the second. The portions are expenses, discount, the flag that leaves the
    // discount out of IPI and ISS, and the complement flag.
    struct Caso {
        const char* nome;
        TributacaoSituacoesItem situacoes;
        ParcelasNotaItem parcelas;
        std::map<std::string, double> antes;
        std::map<std::string, double> depois;
        bool excecao;   // the court-order exception ran
    };
    const std::map<std::string, double> base = {{"VALOR_MERCADORIA", 1000},   {"VALOR_FRETE", 50},   {"IPI", 10},
                                                {"ALIQUOTA_PERCENTUAL_PIS", 1.65}, {"ALIQUOTA_PERCENTUAL_COFINS", 7.6},
                                                {"ALIQUOTA_ISS", 5}};
    // Copies the common row and adds or replaces the given fields, so that a case states just what
    // differs.
    auto com = [&base](std::initializer_list<std::pair<const std::string, double>> mais) {
        auto m = base;
        for (const auto& [k, v] : mais) m[k] = v;
        return m;
    };
    // First case: 1000 goods + 50 freight + 20 expenses - 30 discount = 1040 for IPI and
    // PIS/COFINS, and 10 % IPI is 104. ISS leaves the freight out: 1000 + 20 - 30 = 990, at 5 %
    // 49.5. In the second case the discount stays in IPI and ISS, giving 1070 and 1020, while PIS
    // keeps 1040. Untaxed IPI adds its 12.5 to the base: 1000 + 50 + 12.5 = 1062.5. The complement
    // keeps the PIS base of 200, which the COFINS base takes in place of its 300.
    const Caso casos[] = {
        {"ipi tributado e pis por aliquota", {1, 1}, {20, 30, false, false}, base,
         {{"BASE_CALCULO_IPI", 1040}, {"VALOR_IPI_NFE", 104}, {"BASE_CALCULO_PIS", 1040}, {"BASE_CALCULO_COFINS", 1040},
          {"VALOR_PIS_NFE", 17.16}, {"VALOR_COFINS_NFE", 79.04}, {"BASE_CALCULO_ISS", 990}, {"VALOR_ISS", 49.5}},
         false},
        {"desconto fora do ipi e do iss", {1, 3}, {20, 30, true, false}, base,
         {{"BASE_CALCULO_IPI", 1070}, {"VALOR_IPI_NFE", 107}, {"BASE_CALCULO_PIS", 1040}, {"BASE_CALCULO_ISS", 1020},
          {"VALOR_ISS", 51}},
         false},
        {"ipi nao tributado soma o ipi a base e zera aliquota e valor", {2, 1}, {0, 0, false, false},
         com({{"VALOR_IPI", 12.5}, {"VALOR_IPI_NFE", 9}}),
         {{"IPI", 0}, {"BASE_CALCULO_IPI", 1062.5}, {"VALOR_IPI_NFE", 0}}, false},
        {"pis sem aliquota zera taxas e valores", {1, 2}, {0, 0, false, false}, com({{"VALOR_PIS_NFE", 3}}),
         {{"ALIQUOTA_PERCENTUAL_PIS", 0}, {"VALOR_PIS_NFE", 0}, {"ALIQUOTA_PERCENTUAL_COFINS", 0}, {"VALOR_COFINS_NFE", 0},
          {"BASE_CALCULO_PIS", 1050}},
         false},
        {"nota complemento mantem as bases de pis e cofins", {1, 1}, {0, 0, false, true},
         com({{"BASE_CALCULO_PIS", 200}, {"BASE_CALCULO_COFINS", 300}}),
         {{"BASE_CALCULO_PIS", 200}, {"BASE_CALCULO_COFINS", 200}, {"VALOR_PIS_NFE", 3.3}}, false},
        {"icms destacado roda a excecao e mantem a base da cofins", {1, 1}, {0, 0, false, false},
         com({{"VALOR_ICMS_DESTACADO_NFE", 120}}), {{"BASE_CALCULO_PIS", 1050}, {"BASE_CALCULO_COFINS", 1050}}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        MemTable item;
        for (const char* col : kColunasBases) item.addFieldDef(QString::fromLatin1(col), FieldKind::Float);
        item.open();
        item.append();
        for (const auto& [k, v] : c.antes) item.fieldByName(QString::fromStdString(k)).setAsFloat(v);
        bool excecao = false;
        // The callback receives goods, expenses, discount and freight in this order. It runs just
        // in the case whose row has a stated ICMS.
        AplicaBasesImpostosItem(item, c.situacoes, tudo(), c.parcelas, [&](double G, double E, double D, double F) {
            excecao = true;
            EXPECT_DOUBLE_EQ(G, 1000);
            EXPECT_DOUBLE_EQ(F, 50);
            EXPECT_DOUBLE_EQ(E, c.parcelas.despesas);
            EXPECT_DOUBLE_EQ(D, c.parcelas.desconto);
        });
        EXPECT_EQ(excecao, c.excecao);
        // The comparison has a tolerance because products such as 1040 * 1.65 % are not exact in
        // binary.
        for (const auto& [k, v] : c.depois)
            EXPECT_NEAR(item.fieldByName(QString::fromStdString(k)).asFloat(), v, 1e-9) << k;
    }
}

// With the flags off, the situations {2, 2} still force the untaxed rate and the PIS value to 0,
// but no base is recalculated.
TEST(BasesImpostosItem, SemPedidoDeAtualizacaoSoOQueASituacaoImpoe)
{
    MemTable item;
    for (const char* col : kColunasBases) item.addFieldDef(QString::fromLatin1(col), FieldKind::Float);
    item.open();
    item.append();
    item.fieldByName(QStringLiteral("VALOR_MERCADORIA")).setAsFloat(1000);
    item.fieldByName(QStringLiteral("IPI")).setAsFloat(10);
    // A calculation over 1000 of goods could not give 777, so finding it again shows that the base
    // was not touched.
    item.fieldByName(QStringLiteral("BASE_CALCULO_IPI")).setAsFloat(777);
    item.fieldByName(QStringLiteral("VALOR_PIS_NFE")).setAsFloat(5);
    // The exception callback is empty here. That is allowed because the row has no stated ICMS, so
    // it is not called.
    AplicaBasesImpostosItem(item, {2, 2}, AtualizaSituacao{}, {}, {});
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("IPI")).asFloat(), 0) << "an untaxed IPI has no rate";
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("BASE_CALCULO_IPI")).asFloat(), 777) << "the base is kept without the flag";
    EXPECT_DOUBLE_EQ(item.fieldByName(QStringLiteral("VALOR_PIS_NFE")).asFloat(), 0);
    EXPECT_TRUE(item.fieldByName(QStringLiteral("BASE_CALCULO_ISS")).isNull()) << "nothing written where 0 stands for null";
}
