// The stored routines of an invoice's tax rows and values on the demo database: the rebuild
// of the automatic tax rows from the items (sums per tax, taxation type and CFOP; rows typed
// by hand kept; a second rebuild adds nothing), the cost distribution following an item's
// shares, the average cost, the cost amount of a material and the converted quantity.
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <QList>

#include <cmath>

using korva::test::BizDbTest;

namespace {

class RotinasTributacao : public BizDbTest {
protected:
    double nota4149()
    {
        return conn()
            .scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                   " AND nota_entrada = 4149"))
            .toDouble();
    }
    void gera(double nota)
    {
        conn().execute(QStringLiteral("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:1); END;"), {nota});
    }
    // "tax/type/CFOP base value origin" of every row of the invoice, in a stable order.
    QStringList linhas(double nota)
    {
        auto st = conn().prepare(QStringLiteral(
            "SELECT codigo_tipo_imposto, codigo_tipo_tributacao, NVL(codigo_natureza_operacao, 0), base_calculo,"
            " aliquota, imposto_creditado, origem FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1"
            " ORDER BY origem, codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao"));
        st->bind(0, nota);
        st->execute();
        QStringList r;
        while (st->next())
            r << QStringLiteral("%1/%2/%3 %4 %5 %6 %7")
                     .arg(st->asString(0), st->asString(1), st->asString(2), QString::number(st->asDouble(3)),
                          QString::number(st->asDouble(4)), QString::number(st->asDouble(5)), st->asString(6));
        return r;
    }
};

} // namespace

TEST_F(RotinasTributacao, ReconstroiAutomaticasPorImpostoTipoECfopEMantemManuais)
{
    const double nota = nota4149();
    // One item moves to another CFOP and becomes exempt of ICMS; the others keep theirs.
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET codigo_natureza_operacao = 1101,"
                                  " codigo_situacao_tributaria = '040' WHERE sequencial_item_entrada ="
                                  " (SELECT MAX(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                  "  WHERE sequencial_nota_entrada = :1)"),
                   {nota});
    gera(nota);
    const QStringList esperado = {
        "1/1/1102 193.33 17 32.86 A",   // the two taxed items
        "1/2/1101 100 0 0 A",           // the exempt item: its goods value, no tax
        "2/2/1101 100 0 0 A",           "2/2/1102 200 0 0 A",
        "3/1/1101 96.67 1.65 1.6 A",    "3/1/1102 193.33 1.65 3.19 A",
        "4/1/1101 96.67 7.6 7.35 A",    "4/1/1102 193.33 7.6 14.7 A",
        "1/3/1102 50 0 0 M",            // typed by hand, kept
    };
    EXPECT_EQ(linhas(nota), esperado);
    // A second rebuild replaces the automatic rows, it does not add to them.
    gera(nota);
    EXPECT_EQ(linhas(nota), esperado);
}

TEST_F(RotinasTributacao, IpiCreditadoNuncaPassaDoQueODocumentoCobrou)
{
    const double nota = nota4149();
    // One item taxed by IPI at 5% on 200: its computed value is 10; the document's IPI
    // (VALOR_IPI) decides what the row credits.
    struct Caso {
        const char* valorIpi;   // the document's IPI, as SQL
        const char* valorNfe;   // the computed value, as SQL
        const char* linha;      // the IPI row of the taxed item
    };
    const Caso casos[] = {
        {"NULL", "10", "2/1/1102 200 0 0 A"},   // typed item, "Valor IPI" left empty
        {"0", "10", "2/1/1102 200 0 0 A"},      // a document without IPI, a rule's rate
        {"4", "10", "2/1/1102 200 2 4 A"},      // the document charged less than the rate gives
        {"10", "10", "2/1/1102 200 5 10 A"},    // the document's IPI, as computed
        {"12", "10", "2/1/1102 200 5 10 A"},    // never more than the computed value
        {"7", "NULL", "2/1/1102 200 5 7 A"},    // no computed value: the document's
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.valorIpi) + " / " + c.valorNfe);
        conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET situacao_tributaria_ipi = '000', ipi = 5,"
                                      " base_calculo_ipi = 200, valor_ipi = %1, valor_ipi_nfe = %2"
                                      " WHERE sequencial_item_entrada = (SELECT MAX(sequencial_item_entrada)"
                                      " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)")
                           .arg(QLatin1String(c.valorIpi), QLatin1String(c.valorNfe)),
                       {nota});
        gera(nota);
        QStringList ipi;
        for (const QString& l : linhas(nota))
            if (l.startsWith(u"2/1/")) ipi << l;
        EXPECT_EQ(ipi, QStringList{QString::fromLatin1(c.linha)});
    }
}

TEST_F(RotinasTributacao, DiferencialDeAliquotaDaLinhaDeDiferenca)
{
    const double nota = nota4149();
    conn().execute(QStringLiteral("UPDATE korva_mat.item_entrada SET base_diferencial_aliquota = 100,"
                                  " valor_diferencial_aliquota = 5, diferencial_aliquota = 5"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {nota});
    gera(nota);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT base_calculo || ';' || imposto_creditado || ';' || diferencial_aliquota"
                                           " FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1"
                                           " AND codigo_tipo_imposto = 1 AND codigo_tipo_tributacao = 4"),
                            {nota})
                  .toString(),
              QStringLiteral("300;15;5"));
}

TEST_F(RotinasTributacao, NotaSemItensFicaSoComAsManuais)
{
    const double nota = nota4149();
    conn().execute(QStringLiteral("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {nota});
    gera(nota);
    EXPECT_EQ(linhas(nota), QStringList{"1/3/1102 50 0 0 M"});
}

TEST_F(RotinasTributacao, DistribuicaoFinanceiraSegueAsParcelasDoItem)
{
    const double nota = nota4149();
    const double item = conn()
                            .scalar(QStringLiteral("SELECT MIN(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                                   " WHERE sequencial_nota_entrada = :1"),
                                    {nota})
                            .toDouble();
    for (const auto& [id, valor] : {std::pair{9001, 60.0}, std::pair{9002, 20.0}, std::pair{9003, 20.0}})
        conn().execute(QStringLiteral("INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada,"
                                      " sequencial_nota_entrada, codigo_material, codigo_almoxarifado, valor)"
                                      " VALUES (:1, :2, 1002, 1, :3)"),
                       {id, nota, valor});
    const auto valores = [&] {
        QStringList v;
        auto st = conn().prepare(QStringLiteral("SELECT valor FROM korva_mat.objeto_custo_item_entrada"
                                                " WHERE id_objeto_custo_item_entrada > 9000 ORDER BY id_objeto_custo_item_entrada"));
        st->execute();
        while (st->next())
            v << QString::number(st->asDouble(0));
        return v;
    };
    struct Caso {
        double descontoAntes, despesasAntes, descontoDepois, despesasDepois;
        QStringList esperado;
    };
    // Each case starts from the rows left by the one before.
    const Caso casos[] = {
        {0, 0, 0, 0, {"60", "20", "20"}},            // no change
        {0, 0, 3.34, 0, {"58", "19.33", "19.33"}},   // -3.34: the residue to the largest row
        {3.34, 0, 3.34, 1, {"58.6", "19.53", "19.53"}},
    };
    for (const Caso& c : casos) {
        conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.atualizar_distribuicao_financ(:1, :2, :3, :4, :5); END;"),
                       {item, c.descontoAntes, c.despesasAntes, c.descontoDepois, c.despesasDepois});
        EXPECT_EQ(valores(), c.esperado) << c.descontoDepois << " " << c.despesasDepois;
    }
}

TEST_F(RotinasTributacao, CustoMedioValorUnitarioEQuantidadeConvertida)
{
    const double nota = nota4149();
    struct Caso {
        const char* sql;
        std::vector<QVariant> valores;
        double esperado;
    };
    const Caso casos[] = {
        // three items of 25 at 3.2092, 3.2096, 3.2096 and 4103's 100 at 9.375, all of 1002
        {"SELECT korva_mat.custo_medio(1002, SYSDATE, 1) FROM DUAL", {}, std::trunc(((3.2092 + 3.2096 * 2) * 25 + 937.5) / 175 * 1e6) / 1e6},
        {"SELECT korva_mat.custo_medio(1002, SYSDATE, 2) FROM DUAL", {}, 0},   // no item at company 2
        {"SELECT korva_mat.custo_medio(9999, SYSDATE, 1) FROM DUAL", {}, 0},
        // 300 - 10 of discount - the ICMS credited (3 x 16.43)
        {"SELECT korva_mat.calcula_valor_unitario(:1, 1002, 10, 300) FROM DUAL", {nota}, 240.71},
        {"SELECT korva_mat.pkg_conta_corrente_estoque.quantidade_convertida(1002, 4, 'PCT') FROM DUAL", {}, 4 * 25},
        {"SELECT korva_mat.pkg_conta_corrente_estoque.quantidade_convertida(1002, 4, 'UN') FROM DUAL", {}, 4},
        {"SELECT korva_mat.pkg_conta_corrente_estoque.quantidade_convertida(9999, 4, 'PCT') FROM DUAL", {}, 0},
    };
    for (const Caso& c : casos)
        EXPECT_NEAR(conn().scalar(QString::fromLatin1(c.sql), c.valores).toDouble(), c.esperado, 1e-6) << c.sql;
}

// The average cost counts the items of invoices entered up to the end of the day asked for:
// 4149 entered late today, 4103 ten days ago. One statement asking for several days, each
// row its own, gets each day's answer; a null day counts only invoices without a date.
TEST_F(RotinasTributacao, CustoMedioAteOFimDoDia)
{
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET data_entrada = TRUNC(SYSDATE) + 1 - 1 / 86400"
                                  " WHERE codigo_empresa = 1 AND nota_entrada = 4149"));
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET data_entrada = TRUNC(SYSDATE) - 10"
                                  " WHERE codigo_empresa = 1 AND nota_entrada = 4103"));
    const double todos = std::trunc(((3.2092 + 3.2096 * 2) * 25 + 937.5) / 175 * 1e6) / 1e6;
    const double so4103 = 9.375;
    auto st = conn().prepare(QStringLiteral(
        "SELECT korva_mat.custo_medio(1002, d.dia, 1) FROM ("
        "  SELECT 1 ordem, SYSDATE dia FROM DUAL UNION ALL SELECT 2, SYSDATE - 1 FROM DUAL"
        "  UNION ALL SELECT 3, TRUNC(SYSDATE) FROM DUAL UNION ALL SELECT 4, TRUNC(SYSDATE) - 10 FROM DUAL"
        "  UNION ALL SELECT 5, TRUNC(SYSDATE) - 11 FROM DUAL UNION ALL SELECT 6, NULL FROM DUAL"
        "  UNION ALL SELECT 7, SYSDATE FROM DUAL) d ORDER BY d.ordem"));
    st->execute();
    std::vector<double> custos;
    while (st->next())
        custos.push_back(st->asDouble(0));
    const std::vector<double> esperados = {todos, so4103, todos, so4103, 0, 0, todos};
    ASSERT_EQ(custos.size(), esperados.size());
    for (size_t i = 0; i < custos.size(); ++i)
        EXPECT_NEAR(custos[i], esperados[i], 1e-6) << "row " << i + 1;
}
