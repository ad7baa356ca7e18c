// The payable titles of an invoice on the demo database: what is left to title, the
// withheld taxes, the carrier's freight instalments, the advances offset against the
// invoice, and the editor's titles group driving the payable-title windows.
#include "incoming_invoice/titulos/AbaTitulosPagar.h"
#include "incoming_invoice/fechamento/NotaEntradaFechamento.h"
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCabecalho.h"
#include "incoming_invoice/titulos/NotaEntradaTitulos.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
using namespace nota_entrada;

namespace {

// The invoices and taxes of these tests, on a demo database fixture (Base: BizDbTest alone, or
// the list window with its editor).
template <class Base>
class TitulosNotaSobre : public Base {
protected:
    // A new open invoice of supplier 101 (or `fornecedor`), company 1, category 1.
    qint64 nota(double total, double fornecedor = 101, int categoria = 1)
    {
        // Keys run 9001, 9002 and so on within a test; Google Test builds a new fixture object per
        // test, so the count starts again at 0. The key is also stored as the invoice number,
        // which is why the freight test can expect titles numbered "9001-1" and "9001-2".
        const qint64 k = 9000 + (++m_notas);
        // Issued yesterday and entered today, so a due date counted from issue differs by one day
        // from one counted from entry. Tests that compare with QDate::currentDate() need the
        // database and the test process to agree on what today is.
        this->conn().execute("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
                             " serie, especie, data_emissao, data_entrada, valor_total, situacao, sequencial_categoria_entrada, codigo_indice)"
                             " VALUES (:1, 1, :2, :3, '1', 'NFE', TRUNC(SYSDATE) - 1, TRUNC(SYSDATE), :4, 'A', :5, 1)",
                             {k, fornecedor, QString::number(k), total, categoria});
        return k;
    }
    // NVL turns the sum of no rows into 0, so a test can compare with 0 to show that nothing was
    // written. Titles are found by their own sequencial_nota_entrada, so an advance linked through
    // VinculaAdiantamentos would count here with its full value, not with the part offset.
    double soma(qint64 k)
    {
        return this->conn().scalar("SELECT NVL(SUM(valor), 0) FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {k}).toDouble();
    }
    // The demo's settled advance of supplier 101 (origin A).
    double adiantamento()
    {
        // MIN makes repeated calls in a test give the same title. With no settled advance the
        // result is NULL, read here as 0; the value looked up for that key is then 0 too, which
        // the ASSERT_GT(valorAdt, 0) of some callers stops at.
        return this->conn().scalar("SELECT MIN(sequencial_titulo_pagar) FROM korva_fin.titulo_pagar WHERE origem = 'A' AND data_baixa IS NOT NULL").toDouble();
    }
    void imposto(qint64 k, int tipo, double valor)
    {
        // The row's key is built from the invoice and the tax type: invoice 9007 with types 91 and
        // 92 gives 90161 and 90162. Keys stay distinct between invoices as long as the types used
        // lie less than ten apart, as 91 to 94 do.
        this->conn().execute("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                             " codigo_tipo_imposto, imposto_creditado) VALUES (:1, :2, :3, :4)",
                             {k * 10 + tipo, k, tipo, valor});
    }
    int m_notas = 0;
};
using TitulosNota = TitulosNotaSobre<korva::test::BizDbTest>;

// Runs SaldoParaTitulos on a fresh invoice per case, so offsets and taxes of one case can't reach
// the next. What is left to title is the total less the offsets and less those withheld taxes that
// the title does not itself pay; the warning tells why nothing is left.
TEST_F(TitulosNota, RestanteERetencoesComAvisos)
{
    // The four tax types cover the flag combinations that matter. 91 is withheld and generates no
    // title: deducted. 92 is withheld, generates a title and has considera_valor_financeiro set:
    // deducted.
    conn().execute("INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
                   " considera_valor_financeiro) VALUES (91, 'IRRF', 1, 0, 0)");
    conn().execute("INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
                   " considera_valor_financeiro) VALUES (92, 'INSS', 1, 1, 1)");
    // Differs from type 92 in considera_valor_financeiro alone, and that is enough for its 20.00
    // to leave the amount to title untouched.
    conn().execute("INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte, gera_titulo_pagar,"
                   " considera_valor_financeiro) VALUES (93, 'ISS PROPRIO', 1, 1, 0)");
    // Not withheld at source, so its 180.00 does not reduce the amount either.
    conn().execute("INSERT INTO korva_fis.tipo_imposto (codigo_tipo_imposto, descricao, retencao_fonte) VALUES (94, 'ICMS', 0)");
    const double adt = adiantamento();
    const double valorAdt = conn().scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {adt}).toDouble();
    // Writes the offset row directly instead of calling VinculaAdiantamentos, which limits the
    // offset to what the invoice has. The cases need offsets larger than the invoice, such as 150
    // against 100.
    auto offset = [&](qint64 k, double v) {
        conn().execute("INSERT INTO korva_mat.vencimentos_nota (id_vencimentos_nota, sequencial_nota_entrada, sequencial_titulo_pagar,"
                       " codigo_fornecedor, valor_pago) VALUES (korva_mat.sq_vencimentos_nota.NEXTVAL, :1, :2, 101, :3)", {k, adt, v});
    };
    // `titulos` is the expected amount left to title and `aviso` a fragment of the expected
    // warning; an empty fragment means that there must be no warning at all.
    struct Caso { const char* nome; double total; double compensado; std::vector<std::pair<int, double>> impostos; double titulos; const char* aviso; };
    // A total of zero has two warnings: without offsets the one on the zero total, with an offset
    // of 50 the one on titles exceeding the total. An offset equal to the total (400 of 400)
    // leaves 0 without a warning. The deductions add up: 1000 - 15 - 11 = 974. The last case shows
    // the rounding to cents: 1000 - 250 - 15.004 = 734.996, expected as 735.00.
    const Caso casos[] = {
        {"sem nada", 1000.00, 0, {}, 1000.00, ""},
        {"zero sem adiantamentos", 0, 0, {}, 0, "pois o valor total da nota é igual a zero!"},
        {"zero com adiantamento", 0, 50, {}, 0, "pois a somatória dos títulos é superior ao valor total da nota!"},
        {"adiantamento maior", 100, 150, {}, 0, "pois a somatória dos títulos é superior ao valor total da nota!"},
        {"adiantamento cobre exatamente", 400, 400, {}, 0, ""},
        {"adiantamento em parte", 1000, 250, {}, 750, ""},
        {"retencoes que o titulo nao paga", 1000, 0, {{91, 15.00}, {92, 11.00}}, 974.00, ""},
        {"impostos que nao contam", 1000, 0, {{93, 20.00}, {94, 180.00}}, 1000.00, ""},
        {"adiantamento e retencao", 1000, 250, {{91, 15.004}}, 735.00, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 k = nota(c.total);
        // The offset is the smaller of the case's amount and the advance's own value. The expected
        // figures therefore hold while the demo advance is worth at least 400, the largest offset
        // in the table.
        if (c.compensado > 0) offset(k, std::min(c.compensado, valorAdt) == c.compensado ? c.compensado : valorAdt);
        for (const auto& [tipo, valor] : c.impostos) imposto(k, tipo, valor);
        const SaldoTitulos s = SaldoParaTitulos(conn(), k);
        EXPECT_TRUE(s.aviso.contains(QString::fromUtf8(c.aviso))) << s.aviso.toStdString();
        // The contains check above passes for an empty fragment whatever the warning says, so the
        // cases without a warning need this check of their own.
        if (*c.aviso == 0) { EXPECT_TRUE(s.aviso.isEmpty()); }
        EXPECT_NEAR(s.valorTitulos(), c.titulos, 0.001);
    }
}

// Covers the pure arithmetic of the freight instalments, without any invoice rows: percentages are
// applied to the amount net of withholding and rounded to cents, and the instalment numbered
// `ultima` takes what the rounding leaves.
TEST_F(TitulosNota, ParcelasDeFreteComORestanteNaUltima)
{
    // `r` is the amount to divide and `w` the tax withheld from it. Each instalment is given as
    // its number, its percentage and its days.
    struct Caso { const char* nome; QList<ParcelaFrete> parcelas; int ultima; double r, w; QList<double> valores; };
    // 30% of 100.01 is 30.003, stored as 30.00, and the last takes 70.01. Three thirds of 100.00
    // give 33.33 twice and 33.34 for the last. With 10.00 withheld from 100.00 the shares are
    // taken of 90.00: 27.00 and 63.00. A rule without instalments still yields one value, the
    // whole net amount: 500 - 25 = 475.
    const Caso casos[] = {
        {"30/70 de 100,01", {{1, 30, 10}, {2, 70, 40}}, 2, 100.01, 0, {30.00, 70.01}},
        {"tres terços", {{1, 33.3333, 10}, {2, 33.3333, 20}, {3, 33.3334, 30}}, 3, 100.00, 0, {33.33, 33.33, 33.34}},
        {"retencao repartida", {{1, 30, 10}, {2, 70, 40}}, 2, 100.00, 10.00, {27.00, 63.00}},
        {"regra sem parcelas", {}, 0, 500.00, 25.00, {475.00}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QList<double> v = ValoresParcelasFrete(c.parcelas, c.ultima, c.r, c.w);
        // Fatal on purpose: the loop below indexes both lists with the same counter and would read
        // past the end of the shorter one.
        ASSERT_EQ(v.size(), c.valores.size());
        double total = 0;
        for (int i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v.at(i), c.valores.at(i), 0.001) << i;
            total += v.at(i);
        }
        // The sum must match the net amount to the cent; rounding each share on its own, without
        // the remainder going to the last, would fail here.
        EXPECT_NEAR(total, c.r - c.w, 0.001);
    }
}

// Follows the freight path from the rule read by LeRegraFrete to the titles stored by
// GeraTitulosFrete, first with a user who is refused and then with one who is allowed, on the same
// invoice and request.
TEST_F(TitulosNota, FreteAutomaticoGravaAsParcelasNumaTransacao)
{
    // Supplier 109 is the carrier's entity; category 3 is freight; the rule is 30/70.
    conn().execute("INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf, id_entidade, situacao)"
                   " VALUES (109, 'TRANSPORTES RIO PARDO LTDA', '45.723.174/0002-00', 'MS', 4, 'A')");
    // The carrier is reached through entity 4, the id_entidade given to supplier 109 above, and
    // gets rule 7. With this approval criterion the first instalment is expected approved ('A')
    // and the second not ('N').
    conn().execute("UPDATE korva_ven.transportadora SET id_transp_parametros_regras = 7, criterio_aprovacao_parcelas = 'S'"
                   " WHERE id_entidade = 4");
    // Rule 7 is 30% at 10 days and 70% at 40 days, the same split as the first case of the
    // arithmetic test.
    conn().execute("INSERT INTO korva_ven.transp_parametros_parcelas VALUES (7, 1, 30, 10)");
    conn().execute("INSERT INTO korva_ven.transp_parametros_parcelas VALUES (7, 2, 70, 40)");
    conn().execute("UPDATE korva.config_korva SET utiliza_fechamento_fin_frete = 1");
    // The title species is set on the freight category and as the materials default, both to 1.
    // The permission of the user is checked against it, which is what the refusal below depends
    // on.
    conn().execute("UPDATE korva_mat.categoria_nota_entrada SET sequencial_especie_titulo = 1 WHERE sequencial_categoria_entrada = 3");
    conn().execute("UPDATE korva_mat.parametro_materiais SET sequencial_especie_default = 1");
    // The odd cent makes the remainder visible: with 100.00 both instalments would come out exact.
    const qint64 k = nota(100.01, 109, 3);
    // The rest of the test makes sense only for a rule that generates titles by itself, so this
    // check is fatal. `ultima` is 2, the instalment that takes the rounding remainder.
    const RegraFrete regra = LeRegraFrete(conn(), k);
    ASSERT_TRUE(regra.geraAutomatico);
    EXPECT_EQ(regra.ultima, 2);

    // The caller states the amount to divide in `restante`; here it equals the invoice total, as
    // nothing has been offset or withheld.
    PedidoFrete p;
    p.nota = k;
    p.fornecedor = 109;
    p.empresaLocal = 1;
    p.usuario = QStringLiteral("OPERADOR");
    p.restante = 100.01;
    // A user without the category's species: refused, nothing written.
    conn().execute("DELETE FROM korva_fin.especie_titulo_usuario WHERE usuario = 'OPERADOR'");
    QString erro;
    // A refusal is reported by an empty list of keys together with the message, not by an
    // exception; the sum of 0 below shows that no instalment was left behind.
    EXPECT_TRUE(GeraTitulosFrete(conn(), p, &erro).isEmpty());
    EXPECT_EQ(erro, QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"));
    EXPECT_EQ(soma(k), 0);

    // Everything but the user stays as in the refused request, so the user's permission is what
    // makes the difference. The old message is cleared because the next assertion prints `erro`
    // when it fails.
    p.usuario = QStringLiteral("KORVA");
    erro.clear();
    const QList<qint64> chaves = GeraTitulosFrete(conn(), p, &erro);
    ASSERT_EQ(chaves.size(), 2) << erro.toStdString();
    // `numero` is the suffix added to the invoice number, and `dias` the distance from today to
    // the due date.
    struct Esperado { double valor; int dias; const char* numero; const char* situacao; };
    const Esperado esperados[] = {{30.00, 10, "-1", "A"}, {70.01, 40, "-2", "N"}};
    // Matches keys to expectations by position, so GeraTitulosFrete must return the keys in
    // instalment order.
    for (int i = 0; i < 2; ++i) {
        // The days are computed by the database against SYSDATE. The invoice was issued yesterday,
        // so an instalment due 10 days after issue would show 9 here instead of 10.
        auto st = conn().prepare("SELECT valor, TRUNC(data_vencimento) - TRUNC(SYSDATE), numero_titulo, situacao_aprovacao, origem,"
                                 " codigo_empresa_local, usuario_criacao, data_criacao FROM korva_fin.titulo_pagar"
                                 " WHERE sequencial_titulo_pagar = :1");
        // Bind positions and result columns count from 0, although the placeholder in the SQL text
        // is :1.
        st->bind(0, chaves.at(i));
        st->execute();
        ASSERT_TRUE(st->next());
        EXPECT_NEAR(st->value(0).toDouble(), esperados[i].valor, 0.001);
        EXPECT_EQ(st->value(1).toInt(), esperados[i].dias);
        EXPECT_EQ(st->asString(2), QString::number(k) + QString::fromLatin1(esperados[i].numero));
        EXPECT_EQ(st->asString(3), QString::fromLatin1(esperados[i].situacao));
        EXPECT_EQ(st->asString(4), "M");
        EXPECT_EQ(st->value(5).toInt(), 1);
        // the approval state is the table's default ('N' unless approved above); creation
        // user and date are not part of the freight instalment
        EXPECT_TRUE(st->isNull(6)) << st->asString(6).toStdString();
        EXPECT_TRUE(st->isNull(7));
    }
    EXPECT_NEAR(soma(k), 100.01, 0.001);
}

// Follows VinculaAdiantamentos through its outcomes: refusal of an open advance, an advance
// smaller than the invoice, and one larger than it. The returned text is empty on success and
// holds the reason on refusal.
TEST_F(TitulosNota, VincularAdiantamentoRegistraACompensacao)
{
    const double adt = adiantamento();
    const double valorAdt = conn().scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {adt}).toDouble();
    // With an advance of zero the amounts compared below would agree without proving anything.
    ASSERT_GT(valorAdt, 0);
    // An open advance stops the walk with its number.
    conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, numero_titulo,"
                   " valor, origem, codigo_empresa_local, sequencial_especie_titulo, codigo_indice) VALUES (8801, 1, 101, 'ADT-ABERTO', 90, 'A', 1, 3, 1)");
    // 300 more than the advance, so that exactly 300.00 must remain to be titled after the offset.
    const qint64 k = nota(valorAdt + 300);
    // The message names the title by its number, ADT-ABERTO, not by the key 8801 passed in.
    EXPECT_EQ(VinculaAdiantamentos(conn(), k, {8801}),
              QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (ADT-ABERTO) para poder inclui-lo"
                             " nos Vencimentos desta Nota!"));
    // The refusal comes without a trace in the offsets table, so the invoice can still be linked
    // to another advance.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.vencimentos_nota WHERE sequencial_nota_entrada = :1", {k}).toInt(), 0);

    // The settled advance pays its whole value; the titles added afterwards carry the rest.
    EXPECT_TRUE(VinculaAdiantamentos(conn(), k, {qint64(adt)}).isEmpty());
    EXPECT_NEAR(conn().scalar("SELECT valor_pago FROM korva_mat.vencimentos_nota WHERE sequencial_nota_entrada = :1", {k}).toDouble(),
                valorAdt, 0.001);
    // Linking writes in two places: the offset row in vencimentos_nota and the invoice's key on
    // the advance title itself. Unlinking has to undo both, which the deletion test further down
    // checks.
    EXPECT_EQ(conn().scalar("SELECT sequencial_nota_entrada FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {adt}).toLongLong(), k);
    EXPECT_NEAR(SaldoParaTitulos(conn(), k).valorTitulos(), 300.00, 0.001);
    // Listed among the invoice's titles once, with what it pays.
    platform::db::Query q(SqlTitulosDaNota());
    // The advance now belongs to the invoice through its own key and through the offset row; a
    // query that joined both without care would return it twice.
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(double(k));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_NEAR(q.fieldByName(QStringLiteral("VALOR_TITULO")).asFloat(), valorAdt, 0.001);

    // On an invoice smaller than the advance, the offset is what the invoice has.
    const qint64 menor = nota(valorAdt / 4);
    // Removes the offset made for the first invoice, so that the advance has its whole value
    // available again.
    conn().execute("DELETE FROM korva_mat.vencimentos_nota");
    EXPECT_TRUE(VinculaAdiantamentos(conn(), menor, {qint64(adt)}).isEmpty());
    // The tolerance is a full cent because a quarter of the advance need not be a whole number of
    // cents: 1,000.01 / 4 is 250.0025.
    EXPECT_NEAR(conn().scalar("SELECT valor_pago FROM korva_mat.vencimentos_nota WHERE sequencial_nota_entrada = :1", {menor}).toDouble(),
                valorAdt / 4, 0.01);
    EXPECT_NEAR(SaldoParaTitulos(conn(), menor).valorTitulos(), 0, 0.001);
}

// Exercises both sources of the proposed due date. The last argument of
// VencimentoCondicaoPagamento chooses between them: false for the sales orders kept in
// clausula_in, true for the purchase orders delivered with the invoice. An invalid date means that
// there is nothing to propose.
TEST_F(TitulosNota, VencimentoPropostoPelaCondicaoDePagamento)
{
    const qint64 k = nota(1000);
    // The same day that nota() stores as the issue date, yesterday; the due dates expected below
    // are counted from it, not from the entry date.
    const QDate emissao = QDate::currentDate().addDays(-1);
    // Sales orders stored under key 70: their condition's instalments, fewest days first.
    conn().execute("INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao) VALUES (1, '28/56 DIAS')");
    // Instalment 2 is inserted before instalment 1, so taking the first row as stored would give
    // 56 days instead of 28.
    conn().execute("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (1, 2, 56)");
    conn().execute("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (1, 1, 28)");
    conn().execute("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_condicao_pagamento) VALUES (8001, 9001, 1, 1)");
    // Clears what may be stored under key 70 so that the next check really runs without a sales
    // order; it expects an invalid date rather than some default.
    conn().execute("DELETE FROM korva.clausula_in WHERE chave = 70");
    EXPECT_FALSE(VencimentoCondicaoPagamento(conn(), k, false).isValid());
    // clausula_in holds the order's sequencial_pedido (8001), not its numero_pedido (9001).
    conn().execute("INSERT INTO korva.clausula_in (chave, numero) VALUES (70, 8001)");
    EXPECT_EQ(VencimentoCondicaoPagamento(conn(), k, false), emissao.addDays(28));
    // Purchase orders delivered: their process's schedule, else the company's minimum term.
    struct Caso { bool agenda; int minimo; QDate esperado; };
    // A schedule gives issue plus 30 days even with a minimum of 0; without one the minimum of 12
    // days is counted from the issue date; with neither there is no date.
    const Caso casos[] = {{true, 0, emissao.addDays(30)}, {false, 12, emissao.addDays(12)}, {false, 0, QDate()}};
    // Process 55 of 2026 together with supplier 101 is what ties this order to the payment
    // schedule inserted inside the loop.
    conn().execute("INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, ano_processo, numero_processo, codigo_fornecedor,"
                   " codigo_empenho, valor_total) VALUES (7001, 2026, 55, 101, '3101', 400)");
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra)"
                   " VALUES (7001, :1, 7001)", {k});
    conn().execute("INSERT INTO korva_mat.forma_pagamento (id_forma_pagamento, descricao, dias) VALUES (1, '30 DIAS', 30)");
    EXPECT_TRUE(TemOrdemCompraEntregue(conn(), k));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.minimo);
        // The schedule is removed before each case, otherwise the first case's row would still
        // supply the date in the two cases meant to run without it. Where a schedule is added, its
        // date of today plus 29 is the same day as issue plus 30.
        conn().execute("DELETE FROM korva_mat.pagamento_compra");
        if (c.agenda)
            conn().execute("INSERT INTO korva_mat.pagamento_compra (id_pagamento_compra, ano_processo, numero_processo, codigo_fornecedor,"
                           " id_forma_pagamento, data_vencimento) VALUES (1, 2026, 55, 101, 1, TRUNC(SYSDATE) + 29)");
        conn().execute("UPDATE korva_fin.parametros SET dias_minimo_vencimento = :1 WHERE codigo_empresa = 1", {c.minimo});
        EXPECT_EQ(VencimentoCondicaoPagamento(conn(), k, true), c.esperado);
    }
}

// GravaCustoTituloDaNota writes a cost line when the cost system has started and the company has a
// cost object, and answers whether it did. The line takes its code from the order delivered with
// the invoice and its value in proportion to the title.
TEST_F(TitulosNota, LinhaDeCustoDoTituloGravadoPelaNota)
{
    const qint64 k = nota(1000);
    // A fixed key for a title of 500, half the invoice, so that a cost line taken from the order's
    // full value would show up as wrong.
    const qint64 titulo = 990001;
    conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, sequencial_nota_entrada, valor)"
                   " VALUES (:1, 1, :2, 500)", {titulo, k});
    conn().execute("INSERT INTO korva_mat.ordem_compra (numero_ordem_compra, codigo_fornecedor, codigo_empenho, valor_total)"
                   " VALUES (7002, 101, '3101', 400)");
    conn().execute("INSERT INTO korva_mat.ordem_compra_entregue (id_ordem_compra_entregue, sequencial_nota_entrada, numero_ordem_compra)"
                   " VALUES (7002, :1, 7002)", {k});
    auto linhas = [&] { return conn().scalar("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {titulo}).toInt(); };
    // `sistema` is a piece of SQL, not a value: NULL or a date expression. That is why it is
    // spliced into the statement below, while `objeto` is bound and stores NULL when the QVariant
    // is empty.
    struct Caso { const char* sistema; QVariant objeto; bool grava; };
    // The accepted case stays last. The cases share one title and the rows are counted after the
    // loop, so a line written by a refused case would make that count 2 instead of 1.
    const Caso casos[] = {
        {"NULL", 10, false},                    // no cost system
        {"TRUNC(SYSDATE) + 1", 10, false},      // starts after the entry
        {"TRUNC(SYSDATE) - 30", QVariant(), false},   // the company has no cost object
        {"TRUNC(SYSDATE) - 30", 10, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sistema);
        conn().execute(QStringLiteral("UPDATE korva.config_korva SET data_sistema_custo_ne = %1").arg(QLatin1String(c.sistema)));
        conn().execute("UPDATE korva_fis.empresa SET codigo_objeto_custo = :1 WHERE codigo_empresa = 1", {c.objeto});
        EXPECT_EQ(GravaCustoTituloDaNota(conn(), k, titulo), c.grava);
    }
    ASSERT_EQ(linhas(), 1);
    // The order's 400 of the invoice's 1000, of the title's 500.
    EXPECT_NEAR(conn().scalar("SELECT valor FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {titulo}).toDouble(), 200, 0.001);
    // The line carries the order's own codigo_empenho, not one taken from the title, which was
    // stored without it.
    EXPECT_EQ(conn().scalar("SELECT codigo_empenho FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1", {titulo}).toString(), "3101");
}

// The editor's titles group, on the list window's editor.
class GrupoTitulos : public TitulosNotaSobre<korva::test::EditorDaLista> {
protected:
    // Registers the titles group ahead of the list window, so that the editor belonging to that
    // window has the group when DoEditor looks for it.
    void antesDaLista() override { AbaTitulosPagar::Registra(); }
    // An open demo invoice of company 1 without titles, of that total.
    qint64 notaDemo(double total)
    {
        // Takes the lowest key among the open invoices, so calls give the same invoice while it
        // stays open. A test that closes it must set situacao back to 'A' before calling again, or
        // another invoice is picked.
        const qint64 k = conn().scalar("SELECT MIN(sequencial_nota_entrada) FROM korva_mat.nota_entrada WHERE codigo_empresa = 1"
                                       " AND situacao = 'A' AND importada = 0 AND data_baixa_divergencia IS NULL").toLongLong();
        // The cost rows are found through their titles, so they must go first; once the titles are
        // deleted the subquery would find none of them.
        conn().execute("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar IN"
                       " (SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1)", {k});
        conn().execute("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {k});
        // Without items, so that the editor's totals keep the value the case gives.
        conn().execute("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {k});
        conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = :1, chave_acesso_nfe = NULL, id_modelo_documento_efd = 3 WHERE sequencial_nota_entrada = :2",
                       {total, k});
        return k;
    }
    // The editor on that invoice, in edit, its tab shown.
    AbaTitulosPagar& naNota(qint64 k)
    {
        // Narrows the list to the one invoice, opens the editor from it and returns the titles
        // group of that editor. Rows the editor should see must be stored before this call, which
        // is why tests with several cases call it again in each.
        platform::db::Query& q = lista->Q_Nota_Entrada();
        EXPECT_EQ(korva::test::abreSoANota(q, double(k)), 1);
        TF_Nota_Entrada_Detalhe_Novo& e = korva::test::editaNotaDaLista(q);
        AbaTitulosPagar* a = AbaTitulosPagar::DoEditor(e);
        // The fatal ASSERT form can't be used here: it returns without a value, which a function
        // returning a reference does not allow.
        EXPECT_NE(a, nullptr);
        // The group's show handler is called by hand, since this function does not itself put the
        // editor on the screen.
        a->FormShow();
        // Forces the add button on, so these tests say nothing about when the editor itself would
        // enable it.
        a->b_add_vencimento->setEnabled(true);
        return *a;
    }
};

// The titles' check of a category that requires titles: the invoice's own titles (or the
// smaller of the offset titles and their offsets) against its total, both as formatted; a
// difference refuses with the error and leaves the header in edit.
TEST_F(GrupoTitulos, VerificaVencimentoConfereOsTitulosComOTotal)
{
    const qint64 k = notaDemo(1000);
    const double adt = adiantamento();
    const double valorAdt = conn().scalar("SELECT valor FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {adt}).toDouble();
    ASSERT_GT(valorAdt, 0);
    struct Caso {
        const char* nome;
        int obrigatorio;
        std::vector<double> titulos;   // own titles of the invoice
        double compensado;             // the demo advance offset against the invoice (0: none)
        double total;
        bool recusa;
    };
    // With 250 offset against an advance worth more, the smaller value, 250, is compared: it
    // agrees with a total of 250 and is refused against 300. The first case differs by 900 and
    // still passes because its category does not require titles. The refused offset case must stay
    // last, as the check after the loop reuses its data.
    const Caso casos[] = {
        {"categoria sem exigência", 0, {100}, 0, 1000, false},
        {"títulos somam o total", 1, {600, 400}, 0, 1000, false},
        {"títulos abaixo do total", 1, {600}, 0, 1000, true},
        {"compensação abaixo do adiantamento", 1, {}, 250, 250, false},
        {"compensação diferente do total", 1, {}, 250, 300, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Offsets and titles of the previous case are cleared. The advance survives the deletion
        // of titles because the offset row below is inserted directly; VinculaAdiantamentos would
        // have put the invoice's key on the advance, and this deletion would remove the demo's
        // title with it.
        conn().execute("DELETE FROM korva_mat.vencimentos_nota WHERE sequencial_nota_entrada = :1", {k});
        conn().execute("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {k});
        for (double v : c.titulos)
            conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                           " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor)"
                           " VALUES (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, 'VV', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, :2)",
                           {k, v});
        if (c.compensado > 0)
            conn().execute("INSERT INTO korva_mat.vencimentos_nota (id_vencimentos_nota, sequencial_nota_entrada, sequencial_titulo_pagar,"
                           " codigo_fornecedor, valor_pago) VALUES (korva_mat.sq_vencimentos_nota.NEXTVAL, :1, :2, 101, :3)",
                           {k, adt, c.compensado});
        // Stored before the editor opens, so that the header read by the check carries the case's
        // total.
        conn().execute("UPDATE korva_mat.nota_entrada SET valor_total = :1 WHERE sequencial_nota_entrada = :2", {c.total, k});
        AbaTitulosPagar& a = naNota(k);
        // The requirement is set on the editor itself, which spares the test from changing the
        // category; it has to come after naNota, which puts the editor on the invoice.
        F_Nota_Entrada_Detalhe_Novo->setVObrigatorioTituloPagar(c.obrigatorio);
        platform::db::Dataset& h = *F_Nota_Entrada_Detalhe_Novo->Cabecalho();
        // Starts from a header that is not in edit. Only then does isEditing() after a refusal
        // show that the check itself put it in edit.
        if (h.isEditing())
            h.cancel();
        if (c.recusa) {
            tui::dialogs().expect(MsgKind::Error, "O total dos vencimentos ( ");
            // The refusal shows the message and then throws Abort, which stops whatever action had
            // asked for the check.
            EXPECT_THROW(a.Verifica_Vencimento(), platform::db::Abort);
            EXPECT_TRUE(h.isEditing());
        } else {
            EXPECT_NO_THROW(a.Verifica_Vencimento());
        }
        // Confirms that the expected error really appeared in the refused cases.
        EXPECT_TRUE(tui::dialogs().allAnswered());
        // Drops the edit state left by a refusal before the next case changes the same invoice
        // behind the editor.
        if (h.isEditing())
            h.cancel();
    }
    // The message names both values as formatted.
    tui::dialogs().expect(MsgKind::Error, "O total dos vencimentos ( 250,00 ) não confere com o \nvalor total da nota ( 300,00 ) !");
    // Runs on what the last case left in the database and the editor, offset 250 against a total
    // of 300, and compares the whole text this time, including the decimal commas.
    EXPECT_THROW(AbaTitulosPagar::DoEditor(*F_Nota_Entrada_Detalhe_Novo)->Verifica_Vencimento(), platform::db::Abort);
}

// A withheld tax that generates titles without its title parameters for the company stops
// the add button before anything is saved or asked.
TEST_F(GrupoTitulos, RetencaoSemParametrosDeTituloNaoAdicionaTitulo)
{
    // The fixture has already built a list window, but without the taxes part. It is destroyed,
    // the part registered and the window built again, in this order, because a registration has to
    // be in place before the window is built.
    lista.reset();
    RegistraImpostosNotaEntrada();
    lista = std::make_unique<TF_Nota_Entrada_Novo>(nullptr);
    lista->showForm();
    // Lets the events queued by showing the window run before it is hidden, so that the new window
    // is fully set up when the editor opens.
    QCoreApplication::processEvents();
    lista->hide();
    const qint64 k = notaDemo(800);
    conn().execute("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                   " codigo_tipo_imposto, codigo_tipo_tributacao, imposto_creditado, destacado, origem)"
                   " VALUES (9001, :1, 20, 1, 4.5, 0, 'M')", {k});   // CSLL withheld: no title parameters at company 1
    // Opened after the tax row is stored, so that the group finds the withheld tax when the button
    // is pressed.
    AbaTitulosPagar& a = naNota(k);
    // The warning lists the tax by its code and description. No modal window is scripted in this
    // test, as neither the advances nor the title editor should come up.
    tui::dialogs().expect(MsgKind::Warning, "Tipo Imposto: \r20-CSLL RETIDA");
    a.b_add_vencimentoClick();
    EXPECT_EQ(soma(k), 0);
    // The group must not be left in its adding state, besides having stored nothing.
    EXPECT_NE(a.flag, QStringLiteral("Adiciona"));
}

// With automatic insertion the title is in the table before the user has confirmed it, so
// answering No has to remove a stored row and not merely cancel an edit. The second half shows
// that Yes keeps it.
TEST_F(GrupoTitulos, TituloAutomaticoRecusadoAoFecharNaoFica)
{
    conn().execute("UPDATE korva.config_korva SET insere_titulo_automatico_nf = 1");
    const qint64 k = notaDemo(800);
    AbaTitulosPagar& a = naNota(k);
    // The supplier's advance is offered first; the user links none.
    const auto semAdiantamento = [](platform::ui::Form&) { return ModalResult::Cancel; };
    tui::modal().when("F_Nota_Entrada_Detalhe_Titulo_Adiantamento", semAdiantamento);
    // The title is stored before the editor shows; the user changes it and answers No.
    tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
        // Checked while the title editor is open: the row already exists with the whole remaining
        // amount, the invoice's 800.
        EXPECT_NEAR(soma(k), 800, 0.001);
        auto& editor = static_cast<TF_Titulo_Pagar_Detalhe&>(w);
        // The change is needed for the question to appear; it asks whether altered data should be
        // saved.
        editor.MainTable()->fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("MUDOU"));
        // The answer is prepared before closeForm(), because closing is what raises the question.
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
        w.closeForm();
        return ModalResult::Cancel;
    });
    // Returns after both scripted windows have run, so the handlers' references to local variables
    // are still valid and the result can be checked at once.
    a.b_add_vencimentoClick();
    EXPECT_EQ(soma(k), 0);
    // The group's own query must have been read again too; otherwise the grid would still list the
    // deleted title.
    EXPECT_EQ(a.Q_Titulo_Pagar.recordCount(), 0);

    // Answering Yes keeps it, with the number typed.
    tui::modal().when("F_Nota_Entrada_Detalhe_Titulo_Adiantamento", semAdiantamento);
    tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
        auto& editor = static_cast<TF_Titulo_Pagar_Detalhe&>(w);
        editor.MainTable()->fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("FICA-1"));
        // A due date is entered as the user would do it, since a title without a payment condition
        // opens with that field empty.
        editor.MainTable()->fieldByName(QStringLiteral("DATA_VENCIMENTO")).setAsDateTime(QDate::currentDate().addDays(5).startOfDay());
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::Yes);
        w.closeForm();
        return ModalResult::Cancel;
    });
    a.b_add_vencimentoClick();
    EXPECT_NEAR(soma(k), 800, 0.001);
    EXPECT_EQ(conn().scalar("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {k}).toString(), "FICA-1");
    EXPECT_EQ(a.Q_Titulo_Pagar.recordCount(), 1);
}

// Adding a title reads the titles again: the grid's current cell stays in the column the
// user had chosen, on the row now current, instead of going back to the first column.
TEST_F(GrupoTitulos, AdicionarTituloMantemAColunaDaGrade)
{
    conn().execute("UPDATE korva.config_korva SET insere_titulo_automatico_nf = 1");
    const qint64 k = notaDemo(800);
    AbaTitulosPagar& a = naNota(k);
    // A mouse click needs a visible, laid out grid, so unlike the tests above this one shows the
    // editor and turns to the page that holds the titles.
    tui::showActive(F_Nota_Entrada_Detalhe_Novo);
    F_Nota_Entrada_Detalhe_Novo->component<platform::ui::PageControl>("PageControl1")
        ->setActivePage(F_Nota_Entrada_Detalhe_Novo->component<platform::ui::TabSheet>("TabSheetCusto"));
    QCoreApplication::processEvents();
    // Adds one title of the given value through the real button: no advance linked, the value and
    // due date typed, and Yes to saving. The windows are scripted anew on each call.
    const auto adiciona = [&](double valor) {
        tui::modal().when("F_Nota_Entrada_Detalhe_Titulo_Adiantamento", [](platform::ui::Form&) { return ModalResult::Cancel; });
        tui::modal().when("F_Titulo_Pagar_Detalhe", [&, valor](platform::ui::Form& w) {
            auto& editor = static_cast<TF_Titulo_Pagar_Detalhe&>(w);
            // The editor proposes all that is left; typing 300 of the 800 leaves 500 for a second
            // title, so there is something to add the next time.
            editor.MainTable()->fieldByName(QStringLiteral("VALOR")).setAsFloat(valor);
            editor.MainTable()->fieldByName(QStringLiteral("DATA_VENCIMENTO")).setAsDateTime(QDate::currentDate().addDays(5).startOfDay());
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::Yes);
            w.closeForm();
            return ModalResult::Cancel;
        });
        a.b_add_vencimento->setEnabled(true);
        a.b_add_vencimento->click();
        // Lets pending events run before the grid's rows and current cell are examined.
        QCoreApplication::processEvents();
    };
    adiciona(300);
    ASSERT_EQ(a.Q_Titulo_Pagar.recordCount(), 1);
    QTableView* v = a.view_Titulo_Pagar->view();
    // The column is looked up by its heading, so the test does not depend on the order of the
    // columns.
    int coluna = -1;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (v->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Valor"))
            coluna = c;
    // Rejects -1, the heading not found, and also 0: starting from the first column, a grid that
    // jumped back to it would look the same as one that stayed.
    ASSERT_GT(coluna, 0);
    const QModelIndex celula = v->model()->index(0, coluna);
    // visualRect gives coordinates of the viewport, so the click goes to the viewport and not to
    // the view. Clicking, rather than setting the index, chooses the column the way a user does.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(celula).center());
    ASSERT_EQ(v->currentIndex().column(), coluna);

    adiciona(500);
    ASSERT_EQ(a.Q_Titulo_Pagar.recordCount(), 2);
    EXPECT_EQ(v->currentIndex().column(), coluna) << "the grid went back to its first column";
    EXPECT_TRUE(tui::modal().allAnswered());
}

// Deleting an advance from the invoice's titles must undo the link and leave the title, which
// exists apart from this invoice. The deletion is done through the group's button handler.
TEST_F(GrupoTitulos, ExcluirAdiantamentoSoDesvincula)
{
    const double adt = adiantamento();
    const qint64 k = notaDemo(5000);
    // Linked before the editor opens, so that the advance is already among the titles read.
    ASSERT_TRUE(VinculaAdiantamentos(conn(), k, {qint64(adt)}).isEmpty());
    AbaTitulosPagar& a = naNota(k);
    ASSERT_EQ(a.Q_Titulo_Pagar.recordCount(), 1);
    // Called by hand to set the buttons for the current row; the next check needs the delete
    // button to be enabled on an advance.
    a.Q_Titulo_PagarAfterScroll();
    ASSERT_TRUE(a.b_exclui_vencimento->isEnabled());
    a.b_exclui_vencimentoClick();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {adt}).toInt(), 1);
    // The title stays, but its reference to the invoice is gone; with the offset row removed as
    // well, both writes of VinculaAdiantamentos are undone.
    EXPECT_TRUE(conn().scalar("SELECT sequencial_nota_entrada FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {adt}).isNull());
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.vencimentos_nota WHERE sequencial_nota_entrada = :1", {k}).toInt(), 0);
    EXPECT_EQ(a.Q_Titulo_Pagar.recordCount(), 0);
}


// The due date is reached through a chain: the invoice's return report 501 names sales order 9001,
// the order has payment condition 1, and its instalment is due 90 days after the invoice's issue.
// The contractual discount comes from the items of the same order.
TEST_F(GrupoTitulos, TituloDaDevolucaoComVencimentoDaCondicaoEDescontoContratual)
{
    const qint64 k = notaDemo(800);
    // Read from the database because the demo invoice keeps its own issue date, unlike those made
    // by nota().
    const QDate emissao = conn().scalar("SELECT data_emissao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {k}).toDate();
    conn().execute("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido) VALUES (501, 9001)");
    conn().execute("UPDATE korva_mat.nota_entrada SET id_boletim_ocorrencia_dev = 501 WHERE sequencial_nota_entrada = :1", {k});
    conn().execute("INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao) VALUES (1, '90 DIAS')");
    conn().execute("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (1, 1, 90)");
    conn().execute("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_condicao_pagamento) VALUES (8001, 9001, 1, 1)");
    // The two items differ in their discount, 1.5 and 2.5, so the title has to settle on one
    // value: 2.5 is expected, neither the sum of 4.0 nor the mean of 2.0.
    conn().execute("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, desconto_contratual)"
                   " VALUES (90001, 8001, 1, 1.5)");
    conn().execute("INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, desconto_contratual)"
                   " VALUES (90002, 8001, 1, 2.5)");
    // Turns on, for company 1, the parameter for carrying the discount of the commercial agreement
    // to the title.
    conn().execute("UPDATE korva_mat.parametro_materiais SET gera_desc_tit_acordo_comercial = 1 WHERE codigo_empresa = 1");
    AbaTitulosPagar& a = naNota(k);
    tui::modal().when("F_Nota_Entrada_Detalhe_Titulo_Adiantamento", [](platform::ui::Form&) { return ModalResult::Cancel; });
    // The checks on the title sit inside the window's handler. If the window never opened they
    // would be skipped in silence, so this flag is tested after the click.
    bool mostrou = false;
    tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
        mostrou = true;
        auto& editor = static_cast<TF_Titulo_Pagar_Detalhe&>(w);
        platform::db::Query& t = *editor.MainTable();
        // The condition's date is kept when the editor shows (it is not cleared for typing).
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).asDateTime().date(), emissao.addDays(90));
        EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("DESCONTO")).asFloat(), 2.5);
        EXPECT_EQ(t.fieldByName(QStringLiteral("DESC_TIPO_DESCONTO")).asString(), QStringLiteral("%"));
        // The discount is valid up to the due date itself.
        EXPECT_EQ(t.fieldByName(QStringLiteral("DATA_DESCONTO")).asDateTime().date(), emissao.addDays(90));
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
        w.closeForm();
        return ModalResult::Cancel;
    });
    a.b_add_vencimentoClick();
    EXPECT_TRUE(mostrou);
    // The flag tells that the due date was supplied by the condition; in the next test it is false
    // when there is none.
    EXPECT_EQ(a.InsereDataVencimentoTitulo, true);
}

// The due date the editor shows for a new title: with a payment condition the later of the
// condition's date and the entry date plus the company's minimum term; without one the
// fields are cleared for the user to type.
TEST_F(GrupoTitulos, VencimentoDoNovoTituloEntreCondicaoEPrazoMinimo)
{
    // The invoice and the order's rows serve all cases; what changes between them is whether the
    // invoice points to the return report and how long the minimum term is.
    const qint64 k = notaDemo(800);
    const QDate emissao = conn().scalar("SELECT data_emissao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {k}).toDate();
    const QDate entrada = conn().scalar("SELECT data_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {k}).toDate();
    conn().execute("INSERT INTO korva_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, numero_pedido) VALUES (501, 9001)");
    conn().execute("INSERT INTO korva_ven.condicao_pagamento (id_condicao_pagamento, descricao) VALUES (1, '90 DIAS')");
    conn().execute("INSERT INTO korva_ven.parcela_condicao (id_condicao_pagamento, numero_parcela, quantidade_dias) VALUES (1, 1, 90)");
    conn().execute("INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_condicao_pagamento) VALUES (8001, 9001, 1, 1)");
    // Worked with an entry one day after issue: 89 days lead to the condition's date, so the term
    // is 119 days and ends 30 days after it.
    const int longo = int(entrada.daysTo(emissao.addDays(90))) + 30;   // ends after the condition's date
    struct Caso { const char* oque; bool condicao; int minimo; QDate esperado; };
    const Caso casos[] = {
        {"condition later than the minimum term", true, 5, emissao.addDays(90)},
        {"minimum term later than the condition", true, longo, entrada.addDays(longo)},
        {"no condition: typed by the user", false, 10, QDate()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oque);
        // Setting the report to NULL cuts the chain to the sales order at its first link, so the
        // condition's rows can stay in place for the other cases.
        conn().execute("UPDATE korva_mat.nota_entrada SET id_boletim_ocorrencia_dev = :1 WHERE sequencial_nota_entrada = :2",
                       {c.condicao ? QVariant(501) : QVariant(), k});
        conn().execute("UPDATE korva_fin.parametros SET dias_minimo_vencimento = :1 WHERE codigo_empresa = 1", {c.minimo});
        AbaTitulosPagar& a = naNota(k);
        tui::modal().when("F_Nota_Entrada_Detalhe_Titulo_Adiantamento", [](platform::ui::Form&) { return ModalResult::Cancel; });
        bool mostrou = false;
        tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
            mostrou = true;
            platform::db::Query& t = *static_cast<TF_Titulo_Pagar_Detalhe&>(w).MainTable();
            // Both fields must agree: the original due date is filled, or cleared, together with
            // the current one.
            for (const char* campo : {"DATA_VENCIMENTO", "DATA_VENCIMENTO_ORIGINAL"}) {
                const platform::db::Field& f = t.fieldByName(QString::fromLatin1(campo));
                if (c.esperado.isValid()) EXPECT_EQ(f.asDateTime().date(), c.esperado) << campo;
                else EXPECT_TRUE(f.isNull()) << campo;
            }
            // Answering No discards the title, which leaves the whole 800 to be titled in the next
            // case; the count at the end of the loop confirms it.
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
            w.closeForm();
            return ModalResult::Cancel;
        });
        a.b_add_vencimentoClick();
        EXPECT_TRUE(mostrou);
        EXPECT_EQ(a.InsereDataVencimentoTitulo, c.condicao);
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1", {k}).toInt(), 0);
    }
}

// The advance offered before titles are added shows what is still open of it and, of its
// refunds, what is still to be received: ADT-0043 (2,000.00) was refunded 800.00 (received);
// a second refund of 300.00 not yet received stays "Ressarcimento em Aberto".
TEST_F(GrupoTitulos, AdiantamentoOferecidoComORessarcimentoEmAberto)
{
    const qint64 k = notaDemo(5000);
    // Supplier 161 is the one whose advance ADT-0043 is to be offered, so the invoice is moved to
    // it before the editor opens.
    conn().execute("UPDATE korva_mat.nota_entrada SET codigo_fornecedor = 161 WHERE sequencial_nota_entrada = :1", {k});
    // The receivable of the second refund is stored without any receipt; the row after it ties the
    // receivable to advance 43.
    conn().execute("INSERT INTO korva_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_cliente, numero_titulo,"
                   " parcela, data_emissao, data_vencimento, valor, codigo_indice) VALUES (4302, 1, 211, 'RES-0043', '002',"
                   " TRUNC(SYSDATE) - 5, TRUNC(SYSDATE) + 25, 300, 1)");
    conn().execute("INSERT INTO korva_fin.adiantamento_resarcimento (id_adiantamento_resarcimento, id_adiantamento_fornecedor,"
                   " sequencial_titulo_receber) VALUES (2, 43, 4302)");
    AbaTitulosPagar& a = naNota(k);
    bool ofereceu = false;
    tui::modal().when("F_Nota_Entrada_Detalhe_Titulo_Adiantamento", [&](platform::ui::Form& w) {
        platform::db::Query& t = static_cast<TF_Nota_Entrada_Detalhe_Titulo_Adiantamento&>(w).Q_Titulo_Adiantamento();
        // locate also moves the query to the row found. The amounts are read only after it
        // succeeds, or they would belong to some other advance.
        ofereceu = t.locate(QStringLiteral("NUMERO_TITULO"), QStringLiteral("ADT-0043"));
        EXPECT_TRUE(ofereceu);
        if (ofereceu) {
            // 2,000.00 less the 800.00 received back is 1,200.00. The 300.00 still to be received
            // does not reduce it and appears in its own column.
            EXPECT_NEAR(t.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 1200, 0.001);
            EXPECT_NEAR(t.fieldByName(QStringLiteral("RESSARCIMENTO_ABERTO")).asFloat(), 300, 0.001);
        }
        return ModalResult::Cancel;
    });
    // Cancelling the advances does not end the action: the title editor still opens and needs an
    // answer.
    tui::modal().when("F_Titulo_Pagar_Detalhe", [&](platform::ui::Form& w) {
        tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
        w.closeForm();
        return ModalResult::Cancel;
    });
    a.b_add_vencimentoClick();
    EXPECT_TRUE(ofereceu);
}

// Closing an invoice writes its titles again (their observation lists the items): the
// titles group reads them again when "Fin&anceiro" is the tab shown, as a title stored
// meanwhile shows.
class TitulosAoConferir : public GrupoTitulos {
protected:
    // Replaces the hook of GrupoTitulos, so the titles group has to be registered here again
    // besides the closing part.
    void antesDaLista() override
    {
        AbaTitulosPagar::Registra();
        FechamentoNotaEntrada::Registra();
    }
    // Clicks the tab as a user would, so that whatever the editor does on a change of page runs as
    // well.
    void mudaAba(TF_Nota_Entrada_Detalhe_Novo& e, const char* nome)
    {
        auto* paginas = e.component<platform::ui::PageControl>("PageControl1");
        // findChildren also goes into nested controls, which may have tab bars of their own;
        // comparing the parent picks the bar of this page control. The page's index is then used
        // as the index of its tab.
        for (QTabBar* barra : paginas->findChildren<QTabBar*>())
            if (barra->parentWidget() == paginas) {
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(e.component<platform::ui::TabSheet>(nome)->pageIndex()).center());
                return;
            }
        ADD_FAILURE() << "no tab bar";
    }
};

// A title is stored behind the editor's back and the invoice is then closed through the editor's
// button; the rows in the group's query tell whether it was read again.
TEST_F(TitulosAoConferir, FecharComOFinanceiroAbertoLeOsTitulosDeNovo)
{
    struct Caso { const char* aba; int titulosNaGrade; };
    // The same steps run with the titles page shown (1 row expected) and with the items page shown
    // (still 0 rows, as the group is not read while hidden).
    for (const Caso caso : {Caso{"TabSheetCusto", 1}, Caso{"TabSheetItens", 0}}) {
        SCOPED_TRACE(caso.aba);
        const qint64 k = notaDemo(800);
        AbaTitulosPagar& a = naNota(k);
        TF_Nota_Entrada_Detalhe_Novo& e = *F_Nota_Entrada_Detalhe_Novo;
        e.show();
        // Both cases visit the titles page first, so they start from the same state: the group has
        // been shown and its query is empty.
        mudaAba(e, "TabSheetCusto");
        mudaAba(e, caso.aba);
        ASSERT_EQ(a.Q_Titulo_Pagar.recordCount(), 0);
        // Stored straight in the table, without the group being told, so the grid can learn of it
        // by reading again and in no other way.
        conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor, numero_titulo,"
                       " data_emissao, data_vencimento, valor, codigo_indice, sequencial_nota_entrada, origem)"
                       " SELECT :1, codigo_empresa, codigo_fornecedor, 'OUTRO-1', TRUNC(SYSDATE), TRUNC(SYSDATE) + 10, 800, 1,"
                       " sequencial_nota_entrada, 'M' FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :2",
                       {k * 10 + 7, k});
        tui::modal().when("F_Consulta_Divergencia_Detalhe_Novo", ModalResult::Ok);   // without items it closes D
        e.component<platform::ui::SpeedButton>("b_conferir_nota")->click();
        // Confirms that the closing went through; a count of 0 in the second case would mean
        // little if the button had done nothing.
        EXPECT_EQ(conn().scalar("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {k}).toString(), "D");
        EXPECT_EQ(a.Q_Titulo_Pagar.recordCount(), caso.titulosNaGrade);
        e.hide();
        conn().execute("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1", {k * 10 + 7});
        // Opens the invoice again, since notaDemo looks for open ones and the second case should
        // run on the same invoice.
        conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'A' WHERE sequencial_nota_entrada = :1", {k});
    }
}

} // namespace

