// Stored routines of the invoice items as the screens call them through SQL.
#include "tests/support/bizdb/BizDbFixture.h"
#include "invoice_items/RespostasDaRenovacao.h"

#include "platform/db/Field.h"
#include "platform/db/StoredProc.h"

using korva::test::BizDbTest;

namespace {

// The checks go down the function's order of preference: the unit of an item row for this invoice
// and material, then the material's purchase unit, then its stock unit, and null for an unknown
// material. Each step changes the data the next one reads, so their order matters.
TEST_F(BizDbTest, UnidadeDeCompraDoItemDaNotaOuDoMaterial)
{
    auto unidade = [&](int nota, int material) {
        return conn().scalar("SELECT KORVA_MAT.F_UNIDADE_COMPRA(:1, :2) FROM DUAL", {nota, material});
    };
    EXPECT_EQ(unidade(1, 1002).toString(), "PCT");           // the material's purchase unit
    // The row matches both arguments, and its 'UN' differs from the 'PCT' just answered, so the
    // switch shows.
    conn().execute("INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                   " codigo_unidade_medida) VALUES (1, 1, 1002, 'UN')");
    EXPECT_EQ(unidade(1, 1002).toString(), "UN");            // the unit the invoice already uses
    conn().execute("UPDATE korva_mat.material SET unidade_compra = NULL WHERE codigo_material = 1003");
    EXPECT_EQ(unidade(1, 1003).toString(), "KG");            // the stock unit
    EXPECT_TRUE(unidade(1, 4242).isNull());
}

TEST_F(BizDbTest, FatorDeConversaoDaUnidadeDeCompra)
{
    auto fator = [&](int material, const QString& unidade) {
        return conn().scalar("SELECT korva_mat.f_fator_conversao_compra(:1, :2) FROM KORVA.DUAL", {material, unidade}).toDouble();
    };
    // One SC counts as 30 of the stock unit KG. KG itself and TON both give 1.
    EXPECT_DOUBLE_EQ(fator(1003, "SC"), 30);
    EXPECT_DOUBLE_EQ(fator(1003, "KG"), 1);
    EXPECT_DOUBLE_EQ(fator(1003, "TON"), 1);
}

TEST_F(BizDbTest, RetencaoPrevidenciariaPrincipalEAdicional)
{
    platform::db::StoredProc sp;
    sp.setStoredProcName("KORVA_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA");
    using platform::db::FieldKind;
    using platform::db::ParamDirection;
    // Principal: 1000 x 11 % = 110. Additional: 100 x 4 % + 200 x 3 % + 33.33 x 2 % = 10.6666,
    // expected as 10.67.
    const std::pair<const char*, double> entradas[] = {
        {"p_prev_base_calculo", 1000}, {"p_prev_aliquota", 11}, {"p_valor_principal", 0},
        {"p_prev_base_15_anos", 100}, {"p_prev_aliquota_15_anos", 4}, {"p_prev_base_20_anos", 200},
        {"p_prev_aliquota_20_anos", 3}, {"p_prev_base_25_anos", 33.33}, {"p_prev_aliquota_25_anos", 2},
        {"p_valor_adicional", 0}};
    for (const auto& [nome, valor] : entradas) {
        // The two results are InOut: they go in as 0 and are read back from the same parameters
        // after execProc.
        const bool saida = QString(nome) == "p_valor_principal" || QString(nome) == "p_valor_adicional";
        sp.params().add(nome, FieldKind::Float, saida ? ParamDirection::InOut : ParamDirection::In).setAsFloat(valor);
    }
    sp.execProc();
    EXPECT_DOUBLE_EQ(sp.paramByName("p_valor_principal").asFloat(), 110);
    EXPECT_DOUBLE_EQ(sp.paramByName("p_valor_adicional").asFloat(), 10.67);   // 4 + 6 + 0.6666
}

} // namespace

// While a refresh of the items lives its reference rows are answered once per statement and
// values: each statement and each set of values has its own answer (also a value of another
// type with the same text), a row changed meanwhile is still answered as first read, and
// outside the refresh every call reads again.
TEST_F(BizDbTest, RespostasDaRenovacaoPorComandoEValores)
{
    const QString nome = QStringLiteral("SELECT nome FROM korva_mat.material WHERE codigo_material = :1");
    const QString unidade = QStringLiteral("SELECT codigo_unidade_medida FROM korva_mat.material WHERE codigo_material = :1");
    // A missing row becomes a marker text, so it cannot be mistaken for a row whose column is
    // empty.
    const auto texto = [](const std::optional<std::vector<QVariant>>& linha) {
        return linha ? linha->at(0).toString() : QStringLiteral("<nenhuma>");
    };
    // Read before any refresh lives, these three are the expected values for the checks inside it.
    const QString nome1001 = texto(linhaDeReferencia(nome, {1001}));
    const QString nome1002 = texto(linhaDeReferencia(nome, {1002}));
    const QString unidade1001 = texto(linhaDeReferencia(unidade, {1001}));
    // Were these texts equal, an answer given for the wrong values or the wrong statement would go
    // unnoticed below.
    ASSERT_NE(nome1001, nome1002);
    ASSERT_NE(nome1001, unidade1001);
    {
        // The refresh lasts as long as this object, so it needs a name: an unnamed temporary would
        // end with its own statement.
        const RenovacaoDeItens renovacao;
        EXPECT_EQ(texto(linhaDeReferencia(nome, {1001})), nome1001);
        EXPECT_EQ(texto(linhaDeReferencia(unidade, {1001})), unidade1001);
        EXPECT_EQ(texto(linhaDeReferencia(nome, {1002})), nome1002);
        EXPECT_EQ(texto(linhaDeReferencia(nome, {QStringLiteral("1002")})), nome1002);
        EXPECT_EQ(texto(linhaDeReferencia(nome, {-1})), QStringLiteral("<nenhuma>"));
        // 0.0 is asked first on purpose: if the null double of the next check shared its answer,
        // that check would get "0" instead of 5.
        EXPECT_EQ(texto(linhaDeReferencia(QStringLiteral("SELECT NVL(:1, 5) FROM dual"), {0.0})), QStringLiteral("0"));
        EXPECT_EQ(texto(linhaDeReferencia(QStringLiteral("SELECT NVL(:1, 5) FROM dual"), {QVariant(QMetaType::fromType<double>())})),
                  QStringLiteral("5"))
            << "a null number is not 0";
        conn().execute(QStringLiteral("UPDATE korva_mat.material SET nome = 'OUTRO NOME' WHERE codigo_material = 1001"));
        EXPECT_EQ(texto(linhaDeReferencia(nome, {1001})), nome1001) << "answered as first read";
        EXPECT_EQ(texto(linhaDeReferencia(unidade, {1001})), unidade1001);
        {
            // Ending this inner refresh must not end the outer one; the check after its block
            // still expects the old name.
            const RenovacaoDeItens dentro;   // adds nothing
            EXPECT_EQ(texto(linhaDeReferencia(nome, {1001})), nome1001);
        }
        EXPECT_EQ(texto(linhaDeReferencia(nome, {1001})), nome1001);
    }
    EXPECT_EQ(texto(linhaDeReferencia(nome, {1001})), QStringLiteral("OUTRO NOME"));
}
