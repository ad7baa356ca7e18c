// The database routines of an item's batches, assets and CIAP instalments, called as the
// windows call them (anonymous blocks with bound arguments) on the demo database.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"

#include <cmath>

namespace {

// Runs the database routines behind an item's CIAP instalments, batches and assets, then checks
// the rows they leave in the tables. Most tests get their item from itemDoMaterial, which turns a
// demo material code into an item key; they then call a routine in an anonymous block and read the
// result back with a scalar query. The class holds no state of its own: everything lives in the
// database, so inside a test each step starts from the rows the step before it left, and the order
// of the calls matters.
class RotinasBemLote : public korva::test::BizDbTest {
protected:
    // Takes the highest key when the material was entered more than once. MAX over no rows still
    // yields one row holding NULL, so a material without items gives no error here.
    QVariant itemDoMaterial(int material)
    {
        return conn().scalar(QStringLiteral("SELECT MAX(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                            " WHERE codigo_material = :1"), {material});
    }
    // With valor 0 the instalment is the credit divided by the count, as in 1200 / 48 = 25; a
    // typed valor, such as 80.50, is the instalment itself.
    void gerarParcelas(const QVariant& item, int parcelas, double credito, double valor)
    {
        conn().execute(QStringLiteral("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA(:1, :2, :3, :4); END;"),
                       {item, parcelas, credito, valor});
    }
    int conta(const QString& sql, const QVariant& chave) { return conn().scalar(sql, {chave}).toInt(); }
};

} // namespace

TEST_F(RotinasBemLote, ParcelasDoCiapSomamOCreditoEmQuatroCasas)
{
    struct Caso {
        const char* nome;
        int parcelas;
        double credito, valor;
        double primeira;   // each instalment but the last
    };
    // The remainder of the rounding falls on the last instalment. 100 / 48 is stored as 2.0833; 47
    // of them make 97.9151, which leaves 2.0849 for the 48th. With 80.50 typed, 11 instalments
    // make 885.50 and the 12th must hold 114.50. The case of 33.33 / 7 passes more than four
    // decimals, and 4.7614 shows that a typed value is rounded too.
    const Caso casos[] = {
        {"aquisição: 48 de 100,00", 48, 100, 0, 2.0833},
        {"aquisição: 48 de 1.200,00", 48, 1200, 0, 25},
        {"48 de 0,01", 48, 0.01, 0, 0.0002},
        {"transferência: 12 com valor digitado", 12, 1000, 80.5, 80.5},
        {"transferência: 7 de 33,33", 7, 33.33, 33.33 / 7, 4.7614},
        {"uma parcela", 1, 19.99, 0, 19.99},
    };
    // One item serves all the cases, so each call must replace the instalments of the one before.
    // Going from 48 to 12, a routine that only added rows would leave 60 and fail the count.
    const QVariant item = itemDoMaterial(1002);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        gerarParcelas(item, c.parcelas, c.credito, c.valor);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1"),
                        item),
                  c.parcelas);
        // The CIAP check compares the database's ROUND of both sides at four decimals.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CASE WHEN ROUND(SUM(valor), 4) = ROUND(:credito, 4) THEN 1 ELSE 0 END"
                                               " FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :item"),
                                {c.credito, item}).toInt(),
                  1);
        // A single instalment is also the last and takes the whole credit, which the sum above has
        // already checked.
        if (c.parcelas > 1) {
            EXPECT_NEAR(conn().scalar(QStringLiteral("SELECT valor FROM korva_mat.item_entrada_bem_ciap"
                                                     " WHERE sequencial_item_entrada = :1 AND numero_parcela = 1"), {item})
                            .toDouble(),
                        c.primeira, 1e-9);
        }
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT MIN(numero_parcela) || '-' || MAX(numero_parcela) FROM"
                                               " korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1"), {item})
                      .toString(),
                  QStringLiteral("1-%1").arg(c.parcelas));
    }
}

TEST_F(RotinasBemLote, ParcelasDoCiapRecusadasNaoApagamAsExistentes)
{
    const QVariant item = itemDoMaterial(1002);
    // A valid set of 48 comes first; without it, the count after a refusal could not tell a kept
    // set from a deleted one.
    gerarParcelas(item, 48, 100, 0);
    struct Caso {
        const char* nome;
        int parcelas;
        double credito, valor;
        const char* mensagem;
    };
    // The count is tried one step outside each limit, at 0 and 49. In the last case even the 11
    // instalments before the final one make 110, over a credit of 100.
    const Caso casos[] = {
        {"nenhuma parcela", 0, 100, 0, "entre 1 e 48"},
        {"49 parcelas", 49, 100, 0, "entre 1 e 48"},
        {"valor digitado acima do crédito", 12, 100, 10, "ultrapassam o valor do crédito"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            gerarParcelas(item, c.parcelas, c.credito, c.valor);
            // Reached only when the routine accepts the input. ADD_FAILURE does not leave the
            // test, so the count below and the remaining cases still run.
            ADD_FAILURE() << "aceito";
        } catch (const platform::db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << e.message().toStdString();
        }
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :1"),
                        item),
                  48);
    }
}

TEST_F(RotinasBemLote, QuantidadeDoProdutoNaUnidadeDeEstoque)
{
    struct Caso {
        int produto;
        double quantidade, convertida;
    };
    // Product 5002 converts by 10, so 6 gives 60 and 0.5 gives 5; 5001 converts by 1, and 9999
    // returns its quantity unchanged.
    const Caso casos[] = {{5001, 40, 40}, {5002, 6, 60}, {5002, 0.5, 5}, {9999, 7, 7}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.produto);
        EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(:1, :2)"
                                                      " FROM dual"), {c.produto, c.quantidade}).toDouble(),
                         c.convertida);
    }
}

TEST_F(RotinasBemLote, LotesPropostosSoParaItemSemLotes)
{
    const QVariant comLotes = itemDoMaterial(1005);
    const QString lotes = QStringLiteral("SELECT COUNT(*) FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1");
    // Both halves of the test rest on these two batches: the first call must leave them alone, and
    // the same call creates a batch only after the DELETE.
    ASSERT_EQ(conta(lotes, comLotes), 2);
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item, :codigo_material);"
                                  " COMMIT; END;"), {comLotes, 1005});
    EXPECT_EQ(conta(lotes, comLotes), 2);
    conn().execute(QStringLiteral("DELETE FROM korva_mat.lote_validade WHERE sequencial_item_entrada = :1"), {comLotes});
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item, :codigo_material);"
                                  " COMMIT; END;"), {comLotes, 1005});
    // one empty batch of the product sold in the material's own unit
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT sequencial_produto || '/' || quantidade FROM korva_mat.lote_validade"
                                           " WHERE sequencial_item_entrada = :1"), {comLotes}).toString(),
              QStringLiteral("5001/0"));
}

TEST_F(RotinasBemLote, BensDoItemGeradosComCodigosDaEmpresaEExcluidos)
{
    const QVariant item = itemDoMaterial(1006);   // the demo's two scales: assets 1 and 2
    const QVariant nota = conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.item_entrada"
                                                       " WHERE sequencial_item_entrada = :1"), {item});
    // The codes are text, so TO_NUMBER puts them in numeric order; as text, 10 would come before
    // 9.
    const QString bens = QStringLiteral("SELECT LISTAGG(codigo_bem, ',') WITHIN GROUP (ORDER BY TO_NUMBER(codigo_bem))"
                                        " FROM korva_fis.bem WHERE sequencial_item_entrada = :1");
    ASSERT_EQ(conn().scalar(bens, {item}).toString(), QStringLiteral("1,2"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem WHERE sequencial_item_entrada = :1"
                                   " AND id_bem IS NOT NULL"), item),
              2);
    // Another company's codes neither block nor number this company's assets.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao)"
                                  " VALUES (korva_fis.sq_bem.NEXTVAL, '40', 2, 'TRATOR DA FILIAL')"));

    // Replaces the item's assets in three calls whose order matters. The old assets go first,
    // which frees their codes; then the item gets rows for 3 units; then incluir_bem creates the
    // assets, numbered from the code given. They are separate statements, so when the last is
    // refused the other two have already run.
    const auto incluir = [&](const QString& primeiro) {
        conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.excluir_bem(:1); END;"), {item});
        conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.gera_item_entrada_bem(:1, 3); END;"), {item});
        conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.incluir_bem(:nota, 3, :item, 'BALANCA', NULL, 1, 1, 1,"
                                      " 15000, 13800, 10, 10, 0, NULL, NULL, NULL, NULL, NULL, :codigo, 0, 0, 0, 0, 0, NULL,"
                                      " 0, 0); END;"),
                       {nota, item, primeiro});
    };
    struct Caso {
        const char* nome;
        const char* primeiro;
        const char* codigos;
    };
    // Each case deletes the assets of the one before. That is why the last gets 1,2,3 after
    // 40,41,42: the numbering looks for free codes and does not go on from the highest one used.
    const Caso casos[] = {
        {"primeiro código dado, os demais os próximos livres", "7", "7,8,9"},
        {"código já usado por outra empresa", "40", "40,41,42"},
        {"sem código: o próximo livre da empresa", "", "1,2,3"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        incluir(QString::fromLatin1(c.primeiro));
        EXPECT_EQ(conn().scalar(bens, {item}).toString(), QString::fromLatin1(c.codigos));
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem WHERE sequencial_item_entrada = :1"
                                       " AND id_bem IS NOT NULL"), item),
                  3);
    }
    // A code the company already uses is refused.
    conn().execute(QStringLiteral("INSERT INTO korva_fis.bem (id_bem, codigo_bem, codigo_empresa, descricao)"
                                  " VALUES (korva_fis.sq_bem.NEXTVAL, '50', 1, 'OUTRO BEM')"));
    EXPECT_THROW(incluir(QStringLiteral("50")), platform::db::Error);
    // Fewer units: the series rows without asset beyond the quantity go.
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.excluir_bem(:1); END;"), {item});
    // The assets must be gone before the quantity drops, so that the surplus rows are free of them
    // and the next call can bring 3 rows down to 1.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_fis.bem WHERE sequencial_item_entrada = :1"), item), 0);
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.gera_item_entrada_bem(:1, 1); END;"), {item});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada_bem WHERE sequencial_item_entrada = :1"), item),
              1);
}

TEST_F(RotinasBemLote, DemoDoImobilizadoTemParcelasDoCiap)
{
    // Reads what the demo data holds, without generating anything first. ROUND leaves a whole
    // number, which Oracle joins to the text without decimals, hence 48/1200.
    const QVariant item = itemDoMaterial(1006);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) || '/' || ROUND(SUM(valor), 4) FROM korva_mat.item_entrada_bem_ciap"
                                           " WHERE sequencial_item_entrada = :1"), {item}).toString(),
              QStringLiteral("48/1200"));
}
