// Item value, unit price and unit cost: the build-up formulas, the roundings they name, the
// walk through the complement chain (with a loop and a zero quantity) and the average cost.
#include "invoice_items/U_Custo_Item_Entrada.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/ui/ScriptedDialogs.h"

#include <map>

using korva::test::BizDbTest;
using platform::db::FieldKind;

namespace {

// Checks how an item's goods value, unit price and unit cost are worked out, from the rounding
// helpers up to the average cost update. ItemEditado builds the item row in memory; the tables of
// cases fill it and call one formula, while the CustoUnitario tests also write invoices to the
// database for Valor_Unitario to follow. That function copies invoice values into the row, adds
// the cost of the same material along the complement chain, divides by the quantity found and
// writes VALOR_UNITARIO. The row must be in edit state when it is called.
const char* const kCamposNumericos[] = {
    "SEQUENCIAL_ITEM_ENTRADA", "CODIGO_MATERIAL", "CODIGO_EMPRESA", "QUANTIDADE_UND", "QUANTIDADE_CONVERSAO",
    "VALOR_UNITARIO_ITEM", "VALOR_MERCADORIA", "VALOR_DESCONTO_ITEM", "PERCENTUAL_DESCONTO_ITEM", "VALOR_FRETE",
    "IPI", "VALOR_IPI", "ICMS", "REDUCAO_ICMS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "VALOR_ICMS_ST",
    "VALOR_ICMS_ST_RETIDO", "VALOR_DIFERENCIAL_ALIQUOTA", "BASE_DIFERENCIAL_ALIQUOTA", "DIFERENCIAL_ALIQUOTA",
    "ALIQUOTA_ESTADO_ORIGEM", "ALIQUOTA_ICMS_INTERNO", "CREDITA_IPI", "CREDITA_ICMS", "CREDITA_PIS", "CREDITA_COFINS",
    "VALOR_UNITARIO", "TOTAL_PRODUTOS_NOTA", "DESCONTOS_NOTA", "DESPESAS_ACESSORIAS_NOTA", "FRETE_NOTA",
    "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_CIAP_BEM",
};

// The item row being edited, as the item editor holds it.
struct ItemEditado {
    // Holds a single row, which the constructor leaves appended but not posted; posting it makes
    // Valor_Unitario refuse the row.
    platform::db::MemTable t;
    // Numeric fields start at 0, so a case names only the values it needs, and valores is applied
    // last so that it wins over the zeros. The two text fields stay null unless given; a later
    // test relies on this to see that FORMA_CALCULO_DIFAL was not written. Each key in valores
    // must be one of the fields defined here.
    explicit ItemEditado(const std::map<QString, QVariant>& valores = {})
    {
        for (const char* c : kCamposNumericos) t.addFieldDef(c, FieldKind::Float);
        t.addFieldDef("CODIGO_SITUACAO_TRIBUTARIA", FieldKind::Text, 3);
        t.addFieldDef("FORMA_CALCULO_DIFAL", FieldKind::Text, 1);
        t.open();
        t.append();
        for (const char* c : kCamposNumericos) t.fieldByName(c).setAsFloat(0);
        for (const auto& [campo, valor] : valores) t.fieldByName(campo).setValue(valor);
    }
    double operator[](const char* campo) { return t.fieldByName(campo).asFloat(); }
};

// ---------------------------------------------------------------- roundings

struct Arredondamento {
    double valor, esperado;
};

class R2s : public ::testing::TestWithParam<Arredondamento> {};
TEST_P(R2s, MeiosParaLongeDoZero) { EXPECT_DOUBLE_EQ(R2(GetParam().valor), GetParam().esperado); }
// 1.005 is held as a double slightly below the half, so simply scaling by 100 and rounding would
// give 1.00 instead of 1.01. 0.125 is exact in binary and tells half away from zero, 0.13, from
// half to even, 0.12.
INSTANTIATE_TEST_SUITE_P(Casos, R2s, ::testing::Values(Arredondamento{2.345, 2.35}, Arredondamento{-2.345, -2.35},
                                                       Arredondamento{1.005, 1.01}, Arredondamento{2.344, 2.34},
                                                       Arredondamento{0.125, 0.13}));

class Truncamentos : public ::testing::TestWithParam<Arredondamento> {};
TEST_P(Truncamentos, CortaNoCentavoComTolerancia) { EXPECT_DOUBLE_EQ(TruncaCentavos(GetParam().valor), GetParam().esperado); }
// In doubles 1.15 times 100 is 114.99999999999999, so a bare cut would lose a cent and give 1.14;
// the tolerance prevents that. It also lifts 2.9999999 to 3.00, yet 0.015 is still cut to 0.01.
// Negative values are cut towards zero: -1.159 gives -1.15, not -1.16.
INSTANTIATE_TEST_SUITE_P(Casos, Truncamentos,
                         ::testing::Values(Arredondamento{2.349, 2.34}, Arredondamento{1.15, 1.15},
                                           Arredondamento{2.9999999, 3.00}, Arredondamento{7, 7},
                                           Arredondamento{0.015, 0.01}, Arredondamento{-1.159, -1.15},
                                           Arredondamento{33.333333, 33.33}));

TEST_F(BizDbTest, RedondaEhOArredondamentoDoBanco)
{
    EXPECT_DOUBLE_EQ(Redonda(0.125, 2), 0.13);
    // As a double 2.675 lies just under the half, and rounding its binary value would give 2.67.
    EXPECT_DOUBLE_EQ(Redonda(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(Redonda(-1.005, 2), -1.01);
    EXPECT_DOUBLE_EQ(Redonda(12.3456, 4), 12.3456);
}

// ---------------------------------------------------------------- goods value and unit price

struct TotalItem {
    const char* caso;
    // desconto is put in the row beforehand, while digitado goes to Valor_Total_Item as an
    // argument of its own; the cases with a discount in value use the same amount for both.
    double quantidade, preco, percentual, desconto, digitado;
    double mercadoria, descontoFinal;
    bool aviso;
};
// The gross is quantity times price, rounded to cents, less the discount: 4 times 25 less 12.50 is
// 87.50. A percentage is taken off without rounding again, so 99.99 less 10 % stays 89.991. A
// discount of 50 on a gross of 30 is reset to 0 with a warning, and the goods value is the full
// 30. With a zero gross the row keeps the 77 the test put there.
const TotalItem kTotais[] = {
    {"sem desconto", 10, 12.5, 0, 0, 0, 125, 0, false},
    {"bruto arredondado pelo banco", 1, 0.125, 0, 0, 0, 0.13, 0, false},
    {"percentual sem arredondar", 3, 33.33, 10, 0, 0, 89.991, 0, false},
    {"valor de desconto", 4, 25, 0, 12.5, 12.5, 87.5, 12.5, false},
    {"desconto maior que o bruto", 1, 30, 0, 50, 50, 30, 0, true},
    {"bruto zero nao muda a mercadoria", 0, 30, 0, 0, 0, 77, 0, false},
};

// BizDbTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class TotaisItem : public BizDbTest, public ::testing::WithParamInterface<TotalItem> {};

TEST_P(TotaisItem, MercadoriaDoBrutoMenosDesconto)
{
    const TotalItem& c = GetParam();
    SCOPED_TRACE(c.caso);
    // Must exist before the call, so that it can answer the warning and record its text. The list
    // compared at the end also proves that the other cases show no message.
    platform::ui::ScriptedDialogs dialogs;
    dialogs.setAutoAnswerOk(true);
    ItemEditado item({{"QUANTIDADE_CONVERSAO", c.quantidade}, {"VALOR_UNITARIO_ITEM", c.preco},
                      {"PERCENTUAL_DESCONTO_ITEM", c.percentual}, {"VALOR_DESCONTO_ITEM", c.desconto},
                      {"VALOR_MERCADORIA", 77}});
    Valor_Total_Item(item.t, c.digitado, nullptr);
    EXPECT_DOUBLE_EQ(item["VALOR_MERCADORIA"], c.mercadoria);
    EXPECT_DOUBLE_EQ(item["VALOR_DESCONTO_ITEM"], c.descontoFinal);
    EXPECT_EQ(dialogs.messages(),
              c.aviso ? QStringList{"O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."} : QStringList{});
}
INSTANTIATE_TEST_SUITE_P(Casos, TotaisItem, ::testing::ValuesIn(kTotais));

struct PrecoItem {
    const char* caso;
    double mercadoria, desconto, percentual, quantidade, precoAntes, precoDepois;
};
// The unit price is the one before discount, so the discount is put back first: (90 + 10) / 4 is
// 25, and with 10 % it is 90 / 0.90 / 4, also 25. A price already in the row is kept, and a zero
// goods value or quantity leaves it at 0.
const PrecoItem kPrecos[] = {
    {"desconto em valor", 90, 10, 0, 4, 0, 25},
    {"desconto em percentual", 90, 0, 10, 4, 0, 25},
    {"preco ja informado fica", 90, 10, 0, 4, 30, 30},
    {"sem mercadoria nada muda", 0, 0, 0, 4, 0, 0},
    {"sem quantidade nao divide", 90, 10, 0, 0, 0, 0},
};

class PrecosItem : public ::testing::TestWithParam<PrecoItem> {};

TEST_P(PrecosItem, PrecoUnitarioDaMercadoria)
{
    const PrecoItem& c = GetParam();
    SCOPED_TRACE(c.caso);
    ItemEditado item({{"VALOR_MERCADORIA", c.mercadoria}, {"VALOR_DESCONTO_ITEM", c.desconto},
                      {"PERCENTUAL_DESCONTO_ITEM", c.percentual}, {"QUANTIDADE_CONVERSAO", c.quantidade},
                      {"VALOR_UNITARIO_ITEM", c.precoAntes}});
    Valor_Unitario_Item(item.t);
    EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO_ITEM"], c.precoDepois);
}
INSTANTIATE_TEST_SUITE_P(Casos, PrecosItem, ::testing::ValuesIn(kPrecos));

// ---------------------------------------------------------------- cost build-up

struct Composicao {
    const char* caso;
    std::map<QString, QVariant> linha;
    double custo;
};
// In the first case the item is 1000 of 2000, so it bears half of the invoice's discount, 50, and
// half of the expenses, 20. 1000 - 50 + 20, plus 10 of freight and 50 of IPI, is 1030. The credits
// take off 50 of IPI, 16.50 of PIS, 76 of COFINS and 161.50 of ICMS, which is 17 % of 950, leaving
// 726.00. Without the credit flags only the IPI changes the cost: 1000 + 50, whatever the ICMS
// rate and the PIS value.
const Composicao kComposicoes[] = {
    {"creditos e rateios",
     {{"VALOR_MERCADORIA", 1000}, {"TOTAL_PRODUTOS_NOTA", 2000}, {"DESCONTOS_NOTA", 100},
      {"DESPESAS_ACESSORIAS_NOTA", 40}, {"VALOR_FRETE", 10}, {"VALOR_IPI", 50}, {"IPI", 5}, {"CREDITA_IPI", 1},
      {"ICMS", 17}, {"CREDITA_ICMS", 1}, {"VALOR_PIS_NFE", 16.5}, {"CREDITA_PIS", 1}, {"VALOR_COFINS_NFE", 76},
      {"CREDITA_COFINS", 1}},
     726.00},
    {"ipi da regra sem ipi cobrado nao credita", {{"VALOR_MERCADORIA", 1000}, {"IPI", 5}, {"CREDITA_IPI", 1}}, 1000.00},
    {"ipi cobrado abaixo da aliquota credita so o cobrado",
     {{"VALOR_MERCADORIA", 1000}, {"IPI", 5}, {"VALOR_IPI", 20}, {"CREDITA_IPI", 1}}, 1000.00},
    {"impostos nao creditados somam", {{"VALOR_MERCADORIA", 1000}, {"TOTAL_PRODUTOS_NOTA", 1000}, {"VALOR_IPI", 50},
                                        {"IPI", 5}, {"ICMS", 17}, {"VALOR_PIS_NFE", 16.5}}, 1050.00},
    {"nota sem total de produtos nao rateia", {{"VALOR_MERCADORIA", 500}, {"DESCONTOS_NOTA", 100},
                                               {"DESPESAS_ACESSORIAS_NOTA", 40}}, 500.00},
    {"reducao total cai na base cheia", {{"VALOR_MERCADORIA", 1000}, {"ICMS", 12}, {"REDUCAO_ICMS", 100},
                                         {"CREDITA_ICMS", 1}}, 880.00},
    {"reducao parcial", {{"VALOR_MERCADORIA", 1000}, {"ICMS", 12}, {"REDUCAO_ICMS", 33.33}, {"CREDITA_ICMS", 1}}, 920.00},
    {"st retido sem st soma", {{"VALOR_MERCADORIA", 100}, {"VALOR_ICMS_ST_RETIDO", 5}}, 105.00},
    {"st retido com st soma so o st", {{"VALOR_MERCADORIA", 100}, {"VALOR_ICMS_ST", 3}, {"VALOR_ICMS_ST_RETIDO", 5}}, 103.00},
    {"diferencial de aliquota soma", {{"VALOR_MERCADORIA", 100}, {"VALOR_DIFERENCIAL_ALIQUOTA", 7.5}}, 107.50},
    {"meio centavo para longe do zero", {{"VALOR_MERCADORIA", 2.345}}, 2.35},
};

class Composicoes : public ::testing::TestWithParam<Composicao> {};

TEST_P(Composicoes, CustoDaLinha)
{
    const Composicao& c = GetParam();
    SCOPED_TRACE(c.caso);
    ItemEditado item(c.linha);
    // Set after the case's fields and the same for all. It is returned beside the cost and does
    // not divide it; dividing is left to Valor_Unitario.
    item.t.fieldByName("QUANTIDADE_UND").setAsFloat(4);
    int recalculos = 0;
    // The callback must run exactly once for each build-up, also when the row has no rate
    // difference.
    const CustoItem r = CustoItemNota(item.t, [&] { ++recalculos; });
    EXPECT_DOUBLE_EQ(r.custo, c.custo);
    EXPECT_DOUBLE_EQ(r.quantidade, 4);
    EXPECT_EQ(recalculos, 1);
}
INSTANTIATE_TEST_SUITE_P(Casos, Composicoes, ::testing::ValuesIn(kComposicoes));

TEST(ComposicaoMedia, UsaAMercadoriaAntesDoDescontoEParticipacaoTruncada)
{
    // The discount of 100 is already out of the 900, so the average build-up adds it back and
    // works on 1000, a third of the invoice's 3000.
    ItemEditado item({{"VALOR_MERCADORIA", 900}, {"VALOR_DESCONTO_ITEM", 100}, {"TOTAL_PRODUTOS_NOTA", 3000},
                      {"DESCONTOS_NOTA", 300}});
    // Share 33.33 % (cut), discount 99.99 on 1000.00; the plain build-up takes 30 % of 900.
    EXPECT_DOUBLE_EQ(CustoItemNotaMedio(item.t).custo, 900.01);
    // The discount share is 30 % of 300, and 900 - 90 is 810.00.
    EXPECT_DOUBLE_EQ(CustoItemNota(item.t).custo, 810.00);
}

// ---------------------------------------------------------------- unit cost and the chain

class CustoUnitario : public BizDbTest {
protected:
    // Invoice `seq` of company 1 and supplier 101, number `numero` of series 1, complementing
    // `complementa` when given.
    void nota(int seq, int numero, QVariant complementa = {}, int fornecedor = 101)
    {
        // A complement points to its invoice by number and series, so both columns are filled or
        // both stay NULL. Each invoice has 1000 of products and no discount, expenses or freight,
        // which keeps the shares out of the expected costs.
        conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                       " nota_entrada, serie, sequencial_categoria_entrada, total_produtos, descontos, despesas_acessorias,"
                       " frete, nota_complemento, serie_complemento, forma_calculo_difal)"
                       " VALUES (:1, 1, :2, :3, '1', 2, 1000, 0, 0, 0, :4, :5, NULL)",
                       {seq, fornecedor, numero, complementa, complementa.isValid() ? QVariant("1") : QVariant()});
    }
    // Stores an item for the chain walk to find. No tax columns are filled, so its cost is its
    // goods value.
    void itemGravado(int seq, int nota, double quantidade, double mercadoria, int material = 1002)
    {
        conn().execute("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                       " quantidade_und, valor_mercadoria) VALUES (:1, :2, :3, :4, :5)",
                       {seq, nota, material, quantidade, mercadoria});
    }
    // The states and the two zero flags are selected as constants, because nota_entrada is the
    // only table read. The caller owns the open query; whatever the invoice row must show has to
    // be written before this call.
    std::unique_ptr<platform::db::Query> abreNota(int seq)
    {
        auto q = std::make_unique<platform::db::Query>(
            "SELECT n.*, 'GO' uf_cliente_fornecedor, 'MS' uf_empresa, 0 enquadramento, 0 natureza_estabelecimento"
            " FROM korva_mat.nota_entrada n WHERE n.sequencial_nota_entrada = :seq");
        q->paramByName("seq").setAsInteger(seq);
        q->open();
        return q;
    }
};

TEST_F(CustoUnitario, SemComplementoEhOCustoDoItemPelaQuantidade)
{
    nota(9001, 5001);
    auto n = abreNota(9001);
    ItemEditado item({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 50}, {"VALOR_MERCADORIA", 1000},
                      {"VALOR_UNITARIO", 3}});
    int difal = 0, depreciacao = 0;
    // 1000 / 50 is 20. The result carries the 3 found in the row as well as the new value, and the
    // hooks are given in the order rate difference, depreciation.
    const auto r = Valor_Unitario(&item.t, *n, {[&] { ++difal; }, [&] { ++depreciacao; }});
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->anterior, 3);
    EXPECT_DOUBLE_EQ(r->atual, 20);
    EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO"], 20);
    // These two fields were 0 in the row. They are filled from the invoice because the build-up
    // reads the invoice's totals from the item row.
    EXPECT_DOUBLE_EQ(item["TOTAL_PRODUTOS_NOTA"], 1000);
    EXPECT_DOUBLE_EQ(item["CODIGO_EMPRESA"], 1);
    EXPECT_EQ(difal, 1);
    EXPECT_EQ(depreciacao, 1);
}

TEST_F(CustoUnitario, ComplementoDePrecoSomaNaNotaDeOrigemENoComplemento)
{
    nota(9001, 5001);
    nota(9002, 5002, 5001);           // price complement of 5001
    itemGravado(1, 9001, 100, 1000);
    itemGravado(2, 9002, 0, 200);
    itemGravado(3, 9002, 0, 999, 1003);   // another material: not counted

    // Editing the item of the first invoice.
    auto primeira = abreNota(9001);
    ItemEditado a({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 100}, {"VALOR_MERCADORIA", 1000}});
    // The row's 1000 and the complement's 200 are divided by 100. The stored copy of the item
    // being edited must stay out: counting it beside the row would give 2200 / 200, or 11.
    ASSERT_TRUE(Valor_Unitario(&a.t, *primeira));
    EXPECT_DOUBLE_EQ(a["VALOR_UNITARIO"], 12);

    // Editing the complement's item: the quantity is that of the first invoice's item.
    auto complemento = abreNota(9002);
    ItemEditado b({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 0}, {"VALOR_MERCADORIA", 200}});
    // The row brings 200 and no quantity; the first invoice adds 1000 and 100, so the cost is
    // again 12. Counting stored item 2 beside the row would give 14.
    ASSERT_TRUE(Valor_Unitario(&b.t, *complemento));
    EXPECT_DOUBLE_EQ(b["VALOR_UNITARIO"], 12);
}

TEST_F(CustoUnitario, ComplementoDeOutroFornecedorNaoEntraNaCadeia)
{
    nota(9001, 5001);
    // The number and series match, but the supplier is 102. Following the link would add the 200
    // and give 12 instead of 10.
    nota(9002, 5002, 5001, 102);
    itemGravado(2, 9002, 0, 200);
    auto n = abreNota(9001);
    ItemEditado a({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 100}, {"VALOR_MERCADORIA", 1000}});
    ASSERT_TRUE(Valor_Unitario(&a.t, *n));
    EXPECT_DOUBLE_EQ(a["VALOR_UNITARIO"], 10);
}

TEST_F(CustoUnitario, CadeiaEmLacoTerminaECustaCadaNotaUmaVez)
{
    nota(9001, 5001, 5002);   // each complements the other
    nota(9002, 5002, 5001);
    itemGravado(1, 9001, 100, 1000);
    itemGravado(2, 9002, 0, 200);
    auto n = abreNota(9001);
    ItemEditado a({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 100}, {"VALOR_MERCADORIA", 1000}});
    // The walk has to remember which invoices it has visited, or it would go round without end.
    // Counting 9001 twice would give 2200 / 200 = 11 and counting 9002 twice 1400 / 100 = 14; only
    // one visit to each gives 12.
    ASSERT_TRUE(Valor_Unitario(&a.t, *n));
    EXPECT_DOUBLE_EQ(a["VALOR_UNITARIO"], 12);
}

// The refresh of an invoice's unit costs reads the chain once for all its items: each
// material still gets its own cost, and a link written after the refresh is walked.
TEST_F(CustoUnitario, CadeiaLidaUmaVezCustaCadaMaterialEAcabaComARenovacao)
{
    nota(9001, 5001);
    nota(9002, 5002, 5001);
    itemGravado(1, 9001, 100, 1000);
    itemGravado(3, 9001, 10, 300, 1003);
    auto complemento = abreNota(9002);
    {
        // The chain is remembered for as long as this object lives, which is why the refresh has a
        // block of its own.
        const MemoriaCadeiaComplementos renovacao;
        const MemoriaCadeiaComplementos interna;   // adds nothing, ends nothing
        struct Caso {
            int material;
            double mercadoria, esperado;
        };
        // Only the chain is shared; the row is read anew at each call. Material 1002 costs (200 +
        // 1000) / 100 = 12 and later, with 400 in the row, 14. Material 1003 between them costs
        // (50 + 300) / 10 = 35, so the two are not mixed.
        for (const Caso& c : {Caso{1002, 200, 12}, Caso{1003, 50, 35}, Caso{1002, 400, 14}}) {
            ItemEditado item({{"CODIGO_MATERIAL", c.material}, {"QUANTIDADE_UND", 0}, {"VALOR_MERCADORIA", c.mercadoria}});
            ASSERT_TRUE(Valor_Unitario(&item.t, *complemento));
            EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO"], c.esperado) << c.material << " " << c.mercadoria;
        }
    }
    // The new invoice complements 5002, so from 9002 the walk now goes both ways: (200 + 1000 +
    // 100) / 100 = 13. A chain still held from the block would give 12.
    nota(9003, 5003, 5002);
    itemGravado(5, 9003, 0, 100);
    ItemEditado item({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 0}, {"VALOR_MERCADORIA", 200}});
    ASSERT_TRUE(Valor_Unitario(&item.t, *complemento));
    EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO"], 13);
}

// While the refresh's memory lives, the unit cost asked again for the same item row (the post's
// checks ask it after the refresh did) is the one found before only when every value it reads
// is the same; the row still receives the invoice's values, the depreciation hook still runs.
TEST_F(CustoUnitario, CustoPedidoDeNovoNaRenovacaoSegueOQueMudou)
{
    nota(9001, 5001);
    platform::db::Query n("SELECT n.* FROM korva_mat.nota_entrada n WHERE n.sequencial_nota_entrada = 9001");
    // Keeps the last case's edit of the invoice within this query, where cancelUpdates can take it
    // back.
    n.setCachedUpdates(true);
    n.open();
    struct Caso {
        const char* nome;
        // Applied between the two requests for the cost; it alters the item row or, through its
        // capture, the invoice.
        std::function<void(ItemEditado&)> muda;
        double esperado;
    };
    // The starting cost is 1000 / 50 = 20. An ICMS credit of 10 % takes off 100, and 900 / 50 is
    // 18. The invoice's discount of 100 falls wholly on this item, whose 1000 is the entire
    // products total, so it gives 18 as well.
    const Caso casos[] = {
        {"nothing changed", [](ItemEditado&) {}, 20},
        {"the goods value", [](ItemEditado& i) { i.t.fieldByName("VALOR_MERCADORIA").setAsFloat(1500); }, 30},
        {"the stock quantity", [](ItemEditado& i) { i.t.fieldByName("QUANTIDADE_UND").setAsFloat(100); }, 10},
        {"a credited tax", [](ItemEditado& i) {
             i.t.fieldByName("CREDITA_ICMS").setAsFloat(1);
             i.t.fieldByName("ICMS").setAsFloat(10);
         }, 18},
        // the item's copy of the invoice's products total, overwritten again from the invoice
        {"the row's copy of an invoice value", [](ItemEditado& i) { i.t.fieldByName("TOTAL_PRODUTOS_NOTA").setAsFloat(1); },
         20},
        {"the invoice's discount", [&](ItemEditado&) {
             n.edit();
             n.fieldByName("DESCONTOS").setAsFloat(100);
             n.post();
         }, 18},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Made anew for each case, so a cost remembered in an earlier one cannot answer the first
        // request here.
        const MemoriaCadeiaComplementos renovacao;
        ItemEditado item({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 50}, {"VALOR_MERCADORIA", 1000}});
        int depreciacao = 0;
        // The first hook is left empty, which Valor_Unitario must accept; the second counts its
        // runs.
        const GanchosCustoItem ganchos{{}, [&] { ++depreciacao; }};
        ASSERT_TRUE(Valor_Unitario(&item.t, n, ganchos));
        ASSERT_DOUBLE_EQ(item["VALOR_UNITARIO"], 20);
        c.muda(item);
        const auto r = Valor_Unitario(&item.t, n, ganchos);
        ASSERT_TRUE(r);
        // The previous value is read from the row, where the first request wrote 20.
        EXPECT_DOUBLE_EQ(r->anterior, 20);
        EXPECT_DOUBLE_EQ(r->atual, c.esperado);
        EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO"], c.esperado);
        EXPECT_DOUBLE_EQ(item["TOTAL_PRODUTOS_NOTA"], 1000);
        EXPECT_EQ(depreciacao, 2);
        n.cancelUpdates();
    }
}

TEST_F(CustoUnitario, QuantidadeZeroNaoDivide)
{
    nota(9001, 5001);
    auto n = abreNota(9001);
    ItemEditado a({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 0}, {"VALOR_MERCADORIA", 250}});
    int depreciacao = 0;
    ASSERT_TRUE(Valor_Unitario(&a.t, *n, {{}, [&] { ++depreciacao; }}));
    // Neither the row nor the chain has a quantity, so the whole cost of 250 stands as the unit
    // cost.
    EXPECT_DOUBLE_EQ(a["VALOR_UNITARIO"], 250);
    EXPECT_EQ(depreciacao, 1);
}

TEST_F(CustoUnitario, ItemForaDeEdicaoNaoEhCalculado)
{
    nota(9001, 5001);
    auto n = abreNota(9001);
    ItemEditado a({{"CODIGO_MATERIAL", 1002}, {"QUANTIDADE_UND", 10}, {"VALOR_MERCADORIA", 250}});
    // Ends the edit state. Valor_Unitario must then return an empty result and leave
    // VALOR_UNITARIO at 0; a null table is refused in the same way.
    a.t.post();
    EXPECT_FALSE(Valor_Unitario(&a.t, *n));
    EXPECT_FALSE(Valor_Unitario(nullptr, *n));
    EXPECT_DOUBLE_EQ(a["VALOR_UNITARIO"], 0);
}

TEST_F(CustoUnitario, CustoMedioRecalculaODiferencialEABaseDeDepreciacao)
{
    nota(9001, 5001);
    // Has to come before abreNota, whose query reads the calculation form when it opens.
    conn().execute("UPDATE korva_mat.nota_entrada SET forma_calculo_difal = 'D' WHERE sequencial_nota_entrada = 9001");
    auto n = abreNota(9001);
    // Salt from Goiás (its rule gives the double base): 1000.00 of goods, 12 % at origin, 17 % inside.
    ItemEditado a({{"CODIGO_MATERIAL", 1003}, {"QUANTIDADE_UND", 10}, {"VALOR_MERCADORIA", 1000},
                   {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", 2101}, {"ID_CLASSIFICACAO_FISCAL", 3},
                   {"DIFERENCIAL_ALIQUOTA", 5}, {"ALIQUOTA_ESTADO_ORIGEM", 12}, {"ALIQUOTA_ICMS_INTERNO", 17},
                   {"VALOR_BASE_CIAP_BEM", 6.02}});
    // The last member is the asset control: with {1} the depreciation base is written, while the
    // next test passes {} and the base stays 0.
    const EntradaCustoMedio entrada{*n, a.t, false, 0, {1}};
    const auto r = AtualizaCustoMedioItens(entrada);
    ASSERT_TRUE(r);
    // The double base takes the origin tax out and puts the inside rate in: (1000 - 120) / 0.83 is
    // 1060.24. The difference is 17 % of that, 180.24, less 120, or 60.24. A plain 5 % of 1000
    // would give 50.
    EXPECT_DOUBLE_EQ(a["BASE_DIFERENCIAL_ALIQUOTA"], 1060.24);
    EXPECT_DOUBLE_EQ(a["VALOR_DIFERENCIAL_ALIQUOTA"], 60.24);
    EXPECT_EQ(a.t.fieldByName("FORMA_CALCULO_DIFAL").asString(), "D");
    // (1000 + 60.24) / 10 is 106.024, not rounded to cents. The depreciation base is this cost
    // less the CIAP base of 6.02, which is 100.004.
    EXPECT_DOUBLE_EQ(a["VALOR_UNITARIO"], 106.024);
    EXPECT_DOUBLE_EQ(a["VALOR_BASE_DEPRECIACAO_BEM"], 106.024 - 6.02);
}

TEST_F(CustoUnitario, CustoMedioSemFormaNaNotaNaoGravaAForma)
{
    nota(9001, 5001);
    auto n = abreNota(9001);
    ItemEditado a({{"CODIGO_MATERIAL", 1003}, {"QUANTIDADE_UND", 10}, {"VALOR_MERCADORIA", 1000},
                   {"CODIGO_SITUACAO_TRIBUTARIA", "000"}, {"CODIGO_NATUREZA_OPERACAO", 2101}, {"ID_CLASSIFICACAO_FISCAL", 3},
                   {"DIFERENCIAL_ALIQUOTA", 5}, {"ALIQUOTA_ESTADO_ORIGEM", 12}, {"ALIQUOTA_ICMS_INTERNO", 17}});
    const EntradaCustoMedio entrada{*n, a.t, false, 0, {}};
    ASSERT_TRUE(AtualizaCustoMedioItens(entrada));
    // What reaches the item is the invoice's own form, which is NULL here, and not the form taken
    // from the rule for the calculation.
    EXPECT_TRUE(a.t.fieldByName("FORMA_CALCULO_DIFAL").isNull());
    EXPECT_DOUBLE_EQ(a["VALOR_DIFERENCIAL_ALIQUOTA"], 60.24);   // the form used was still the rule's
    EXPECT_DOUBLE_EQ(a["VALOR_BASE_DEPRECIACAO_BEM"], 0);       // no asset control
}

} // namespace

namespace {

TEST_F(CustoUnitario, DemonstracaoComplementoDePrecoSomaAsDuasNotas)
{
    platform::db::Query gravado("SELECT i.* FROM korva_mat.item_entrada i JOIN korva_mat.nota_entrada n"
                                " ON n.sequencial_nota_entrada = i.sequencial_nota_entrada"
                                " WHERE n.codigo_empresa = 1 AND n.nota_entrada = 4103");
    gravado.open();
    // Stops the test before any field is read from an empty result.
    ASSERT_FALSE(gravado.isEmpty());
    ItemEditado item;
    // Only numeric fields that the stored row also has are copied; the others keep their 0, and
    // the text fields stay null.
    for (const char* c : kCamposNumericos)
        if (platform::db::Field* f = gravado.findField(c)) item.t.fieldByName(c).setValue(f->value());
    // The item was found by company and invoice number, but abreNota needs the invoice's key, so
    // it is taken from the row found.
    auto n = abreNota(int(gravado.fieldByName("SEQUENCIAL_NOTA_ENTRADA").asInteger()));
    ASSERT_TRUE(Valor_Unitario(&item.t, *n));
    // 737.50 of the boxes (taxes credited) and the 200.00 of the complement, over 100 boxes.
    EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO"], 9.375);
    // The demo row stores its unit cost already calculated, so a change to the formula must be
    // matched in the demo data.
    EXPECT_DOUBLE_EQ(item["VALOR_UNITARIO"], gravado.fieldByName("VALOR_UNITARIO").asFloat());
}

} // namespace
