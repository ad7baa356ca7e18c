// Routines of the payable titles: index values, updated, liquidated and open values, the
// describing text; and the demo titles in each state.
#include "platform/db/Errors.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <QDate>

namespace {

using korva::test::BizDbTest;

// Runs the database's payable-title routines through SQL and compares their results with amounts
// worked out by hand. The helpers insert a title and its payments, then call a package function
// for a given day; all their dates are offsets from TRUNC(SYSDATE), so the expected values do not
// depend on the day of the run. The later tests cover the cost lines written for a title, from an
// invoice or from an apportionment table, and the last one checks the demo rows themselves.
class TituloPagarRotinas : public BizDbTest {
protected:
    // A title of 1000.00 of supplier 101 due on `vence` days from today (null: no due
    // date), abatement 50, expenses 20, discount 30 until `descontoAte` days from today
    // (null: none), fine 10 and daily interest 2.
    qint64 titulo(const QVariant& vence, const QVariant& descontoAte)
    {
        // A null offset makes the whole date expression null, which is how a title without due
        // date or discount date gets stored.
        conn().execute(QStringLiteral(
                           "INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                           " numero_titulo, data_emissao, data_vencimento, valor, abatimento, despesas, desconto, data_desconto,"
                           " multa, mora_diaria, sequencial_especie_titulo, codigo_indice)"
                           " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, 'T-1', TRUNC(SYSDATE),"
                           " TRUNC(SYSDATE) + :1, 1000, 50, 20, 30, TRUNC(SYSDATE) + :2, 10, 2, 1, 1)"),
                       {vence, descontoAte});
        // CURRVAL is the number that the insert's NEXTVAL just took; it belongs to the session, so
        // both statements must use the same connection.
        return conn().scalar(QStringLiteral("SELECT korva_fin.sq_titulo_pagar.CURRVAL FROM dual")).toLongLong();
    }
    void paga(qint64 chave, int diasAtras, double valor)
    {
        // The offset is subtracted here: diasAtras 3 means paid three days ago, while the offsets
        // of titulo and valor count forward.
        conn().execute(QStringLiteral("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar,"
                                      " data_pagamento, valor) VALUES (korva_fin.sq_pagamento_titulo.NEXTVAL, :1,"
                                      " TRUNC(SYSDATE) - :2, :3)"),
                       {chave, diasAtras, valor});
    }
    QVariant valor(const char* funcao, qint64 chave, int diasDeHoje)
    {
        // A function name cannot be a bind parameter, so it goes into the SQL text. The result
        // stays a QVariant so that a test can tell null from zero.
        return conn().scalar(QStringLiteral("SELECT korva_fin.pkg_titulo_pagar.%1(:1, TRUNC(SYSDATE) + :2) FROM dual")
                                 .arg(QLatin1String(funcao)),
                             {chave, diasDeHoje});
    }
};

// The quote used is the latest one on or before the date: yesterday has none of its own, so it
// takes the 5.3480 of three days ago. Before the first quote the result is null, not zero.
TEST_F(TituloPagarRotinas, ValorIndiceTomaACotacaoMaisRecenteAteOData)
{
    struct Caso { int indice; int dias; QVariant esperado; };
    const Caso casos[] = {
        {1, 0, 1.0},          // the national currency is always 1
        {1, -400, 1.0},
        {2, 0, 5.4015},       // quote of today
        {2, -1, 5.3480},      // quote of three days ago
        {2, -5, 5.3120},      // quote of a week ago
        {2, -8, QVariant()},  // before the first quote
    };
    for (const Caso& c : casos) {
        const QVariant v = conn().scalar(QStringLiteral("SELECT korva_fin.valor_indice(:1, TRUNC(SYSDATE) + :2) FROM dual"),
                                         {c.indice, c.dias});
        SCOPED_TRACE(testing::Message() << "indice " << c.indice << " dia " << c.dias);
        // Checked apart, because a null QVariant turns into 0.0 and would hide the difference.
        if (c.esperado.isNull()) {
            EXPECT_TRUE(v.isNull());
        } else {
            EXPECT_NEAR(v.toDouble(), c.esperado.toDouble(), 1e-9);
        }
    }
}

// The discount still counts on its own last day (970 - 30 = 940 on day 5) and is gone the day
// after. Charges start the day after the due date: on day 13, three days late, 970 + 10 fine + 3 x
// 2 interest = 986. Without a due date nothing is ever added.
TEST_F(TituloPagarRotinas, ValorAtualizadoSomaEncargosSoDepoisDoVencimentoETiraODescontoSoAteSuaData)
{
    struct Caso { const char* nome; QVariant vence; QVariant descontoAte; int dia; double esperado; };
    const Caso casos[] = {
        // 1000 - 50 abatement + 20 expenses = 970
        {"em dia, desconto valendo", 10, 5, 0, 940.0},
        {"no dia do desconto", 10, 5, 5, 940.0},
        {"desconto vencido", 10, 5, 6, 970.0},
        {"no vencimento, sem encargos", 10, QVariant(), 10, 970.0},
        {"tres dias de atraso: multa e 3 x 2", 10, QVariant(), 13, 986.0},
        {"sem vencimento nunca atrasa", QVariant(), QVariant(), 30, 970.0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 chave = titulo(c.vence, c.descontoAte);
        EXPECT_NEAR(valor("valor_atualizado", chave, c.dia).toDouble(), c.esperado, 0.001);
    }
}

// The open value starts from the title's plain 1000 and takes off only payments dated up to the
// day asked: none by day -5, 400 by day -1, 500 by today.
TEST_F(TituloPagarRotinas, PagamentosReduzemOValorAbertoAteADataEBaixaZera)
{
    const qint64 chave = titulo(10, QVariant());
    paga(chave, 3, 400);
    paga(chave, 0, 100);
    EXPECT_NEAR(valor("valor_aberto", chave, -5).toDouble(), 1000.0, 0.001);
    EXPECT_NEAR(valor("valor_aberto", chave, -1).toDouble(), 600.0, 0.001);
    EXPECT_NEAR(valor("valor_aberto", chave, 0).toDouble(), 500.0, 0.001);
    // Unlike the open value, this one includes abatement and expenses: 1000 - 50 + 20 - 500 = 470.
    EXPECT_NEAR(valor("valor_atualizado", chave, 0).toDouble(), 470.0, 0.001);
    // The last argument is the index to express the result in; the title is in index 1 too, so the
    // 400 and 100 are summed as they are.
    const QVariant liquidado = conn().scalar(
        QStringLiteral("SELECT korva_fin.pkg_titulo_pagar.valor_liquidado(:1, TRUNC(SYSDATE), 1) FROM dual"), {chave});
    EXPECT_NEAR(liquidado.toDouble(), 500.0, 0.001);

    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET data_baixa = TRUNC(SYSDATE) WHERE sequencial_titulo_pagar = :1"),
                   {chave});
    // The write-off counts from its own date: asked for yesterday, the title is still open by 600.
    EXPECT_NEAR(valor("valor_aberto", chave, -1).toDouble(), 600.0, 0.001);
    EXPECT_EQ(valor("valor_aberto", chave, 0).toDouble(), 0.0);
    EXPECT_EQ(valor("valor_atualizado", chave, 0).toDouble(), 0.0);
    // A key without a title gives null, so it cannot be taken for a settled title.
    EXPECT_TRUE(valor("valor_aberto", 999999, 0).isNull());
}

// The payment is held in the title's own currency, index 2: asked in that index it comes back as
// 100, asked in index 1 it is multiplied by today's quote, 100 x 5.4015 = 540.15.
TEST_F(TituloPagarRotinas, ValorLiquidadoEmOutraMoedaConverteNaCotacaoDoDia)
{
    const qint64 dolar = conn().scalar(QStringLiteral("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar"
                                                      " WHERE numero_titulo = 'INV-2026-118'")).toLongLong();
    paga(dolar, 0, 100);
    const auto liquidado = [&](int indice) {
        return conn().scalar(QStringLiteral("SELECT korva_fin.pkg_titulo_pagar.valor_liquidado(:1, TRUNC(SYSDATE), :2)"
                                            " FROM dual"), {dolar, indice}).toDouble();
    };
    EXPECT_NEAR(liquidado(2), 100.0, 0.001);
    EXPECT_NEAR(liquidado(1), 540.15, 0.001);
}

// The text is the kind's short name, the title number, a dash and the supplier's name, here for
// kind 1 and supplier 101 as titulo stores them. A key without a title gives null.
TEST_F(TituloPagarRotinas, DescricaoDoTituloNomeiaEspecieNumeroEFornecedor)
{
    const qint64 chave = titulo(10, QVariant());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT korva_fin.descricao_titulo(:1) FROM dual"), {chave}).toString(),
              QStringLiteral("DUP T-1 - AGROPECUARIA BOA ESPERANCA LTDA"));
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT korva_fin.descricao_titulo(0) FROM dual")).isNull());
}

TEST_F(TituloPagarRotinas, CustoDoTituloDaNotaVemDoObjetoEContaDaNota)
{
    // Invoice 9 carries cost object 10 and account 3101; invoice 1 carries none.
    const qint64 chave = titulo(10, QVariant());
    // Line count, total and account in one string, so one comparison catches a doubled line, a
    // wrong amount or a wrong account.
    const auto linhas = [&] {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) || ':' || SUM(valor) || ':' || MAX(codigo_empenho) FROM"
                                            " korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1"), {chave})
            .toString();
    };
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar(9, :1); END;"), {chave});
    // The line carries the title's plain value of 1000, not the 970 left after abatement and
    // expenses.
    EXPECT_EQ(linhas(), QStringLiteral("1:1000:3101"));
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar(9, :1, SYSDATE); END;"), {chave});
    EXPECT_EQ(linhas(), QStringLiteral("1:1000:3101"));   // written again, not doubled
    // The title already has a line from invoice 9, so this call shows that an invoice without an
    // account neither replaces nor deletes it.
    conn().execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar(1, :1); END;"), {chave});
    EXPECT_EQ(linhas(), QStringLiteral("1:1000:3101"));   // no account: left as it was
}

TEST_F(TituloPagarRotinas, TabelaDeRateioReparteOQueFaltaDoTituloComOResiduoNaUltimaLinha)
{
    // Thirds of 1000.00: each line rounded to the cent, the residue on the last one.
    conn().execute("INSERT INTO korva_ger.tabela_rateio VALUES (90, 'TERCOS')");
    // The three percentages add up to exactly 100, so the whole title is shared out: 333.30 +
    // 333.30 + 333.40 = 1000.
    conn().execute("INSERT INTO korva_ger.tabela_rateio_item VALUES (901, 90, 10, '3101', 33.33)");
    conn().execute("INSERT INTO korva_ger.tabela_rateio_item VALUES (902, 90, 11, '3102', 33.33)");
    conn().execute("INSERT INTO korva_ger.tabela_rateio_item VALUES (903, 90, 10, '3102', 33.34)");
    const qint64 chave = titulo(10, QVariant());
    auto reparte = [&](int tabela) {
        conn().execute(QStringLiteral("BEGIN korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar(:1, :2); END;"),
                       {tabela, chave});
    };
    auto linhas = [&] {
        QStringList out;
        // Ordered by key, so the list comes in the order the lines were written, which the
        // comparison with the expected list relies on.
        auto st = conn().prepare(QStringLiteral("SELECT codigo_objeto_custo || '/' || codigo_empenho || '=' || TO_CHAR(valor)"
                                                " FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1"
                                                " ORDER BY id_custo_titulo_pagar"));
        // bind counts from 0, so position 0 fills the marker :1.
        st->bind(0, chave);
        st->execute();
        while (st->next())
            out << st->value(0).toString();
        return out;
    };
    reparte(90);
    // TO_CHAR writes a decimal comma here and drops the trailing zero, hence 333,3 for 333.30.
    const QStringList tercos{QStringLiteral("10/3101=333,3"), QStringLiteral("11/3102=333,3"), QStringLiteral("10/3102=333,4")};
    EXPECT_EQ(linhas(), tercos);
    // Nothing is left to split: a second run adds nothing; a table over 100 % is refused.
    reparte(90);
    EXPECT_EQ(linhas(), tercos);
    EXPECT_THROW(reparte(2), platform::db::Error);
    // The refused call must leave the existing lines as they were.
    EXPECT_EQ(linhas(), tercos);
}

// Lower bounds let the demo gain more titles of a state; the exact counts pin the rows that must
// stay the only ones of their kind.
TEST_F(TituloPagarRotinas, DemoTemTitulosAbertosPagosAdiantamentoEEmDolar)
{
    // The condition is appended to the SQL as text, so pass only literals written in this test.
    const auto conta = [&](const char* onde) {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE ") + QLatin1String(onde))
            .toInt();
    };
    EXPECT_GE(conta("data_baixa IS NULL AND origem = 'M' AND data_vencimento >= TRUNC(SYSDATE)"), 2);
    EXPECT_GE(conta("data_baixa IS NULL AND data_vencimento < TRUNC(SYSDATE)"), 1);
    EXPECT_GE(conta("data_baixa IS NOT NULL AND origem = 'M'"), 1);
    // ADT-0007 and ADT-0043, the latter partly reimbursed through a receivable title.
    EXPECT_EQ(conta("origem = 'A' AND id_adiantamento_fornecedor IS NOT NULL"), 2);
    // The title in index 2 is the one the currency test above finds by its number.
    EXPECT_EQ(conta("codigo_indice = 2"), 1);
    // No demo title may lack its kind or its origin.
    EXPECT_EQ(conta("sequencial_especie_titulo IS NULL OR origem IS NULL"), 0);
    // Every paid title's payments add up to its value.
    EXPECT_EQ(conn().scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM korva_fin.titulo_pagar t WHERE data_baixa IS NOT NULL AND valor <>"
                  " (SELECT NVL(SUM(p.valor), 0) FROM korva_fin.pagamento_titulo p"
                  " WHERE p.sequencial_titulo_pagar = t.sequencial_titulo_pagar)")).toInt(), 0);
}

} // namespace
