// The payment history of a payable title with no window, on the demo database: its rows and
// what was paid and is still open, what the payments not made by an instruction paid, the
// currencies the title was paid in, and the currency lines the history shows.
#include "payables/janelas/HistoricoPagamentoTitulo.h"
#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <QDate>
#include <gtest/gtest.h>

using payables::HistoricoPagamento;
using payables::LinhasMoedaHistorico;
using payables::MoedasHistorico;
namespace db = platform::db;

namespace {

class HistoricoPagamentoTitulo : public korva::test::BizDbTest {
protected:
    void SetUp() override { db(); }
    double chaveDe(const char* numero)
    {
        return conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = :1",
                             {QString::fromLatin1(numero)}).toDouble();
    }
    void pagamento(double k, int id, double valor, const QVariant& moeda = {}, const QVariant& modalidade = {})
    {
        conn().execute("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
                       " codigo_tipo_baixa, codigo_indice, id_titulo_pagar_modalidade) VALUES (:1, :2, TRUNC(SYSDATE), :3, 1, :4, :5)",
                       {id, k, valor, moeda, modalidade});
    }
    static QDateTime hoje() { return QDate::currentDate().startOfDay(); }

    db::Query baixas, resumo;
    HistoricoPagamento historico{baixas, resumo};
};

// HIST-0031 (worth 1,500.00): a transfer of 200, statements of 150 and 80, 100 awaiting
// approval, 250 paid and reversed.
TEST_F(HistoricoPagamentoTitulo, LinhasPagoEAbertoDoTitulo)
{
    const double k = chaveDe("HIST-0031");
    historico.prepara();
    historico.abreBaixas(k, hoje());
    ASSERT_EQ(baixas.recordCount(), 6);
    QStringList documentos;
    for (baixas.first(); !baixas.eof(); baixas.next()) documentos << baixas.fieldByName(QStringLiteral("DOCUMENTO")).asString();
    EXPECT_EQ(documentos, (QStringList{"(2) TED 90412", "(DUP) HIST-0031", "(DEV-NF: 4471)", "(2) TED 90533", "(1) EST 90533",
                                       "(DUP) HIST-0031"}));
    // Paid: the direct and the approved statement payments, the reversal cancelling its
    // payment; the one awaiting approval is still open.
    EXPECT_DOUBLE_EQ(baixas.fieldByName(QStringLiteral("VALOR_LIQUIDADO")).asFloat(), 430);
    EXPECT_DOUBLE_EQ(baixas.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat(), 1070);
    db::Query titulo;
    titulo.setSql(QStringLiteral("SELECT valor + 0.0 VALOR_ATUALIZADO FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :K"));
    titulo.paramByName(QStringLiteral("K")).setAsFloat(k);
    titulo.open();
    EXPECT_EQ(historico.emAberto(titulo.fieldByName(QStringLiteral("VALOR_ATUALIZADO"))), QStringLiteral("1.070,00"));
    historico.abreResumo(k, historico.moedas(k));
    EXPECT_DOUBLE_EQ(resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat(), 430);
    EXPECT_EQ(resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).displayText(), QStringLiteral("430,00"));

    // A filtered opening does not stay: the next one reads the whole history again.
    historico.abreBaixas(k, hoje(), QStringLiteral(" AND 1 = 0"));
    EXPECT_EQ(baixas.recordCount(), 5);
    historico.abreBaixas(k, hoje());
    EXPECT_EQ(baixas.sql().text(), HistoricoPagamento::sqlBaixas());
    EXPECT_EQ(baixas.recordCount(), 6);

    // Without payments the open value is the title's own.
    const double semPagamento = chaveDe("IMP-0032");
    conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = :1", {semPagamento});
    historico.abreBaixas(semPagamento, hoje());
    ASSERT_TRUE(baixas.isEmpty());
    titulo.close();
    titulo.paramByName(QStringLiteral("K")).setAsFloat(semPagamento);
    titulo.open();
    titulo.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).displayFormat = QStringLiteral(",0.00");
    EXPECT_EQ(historico.emAberto(titulo.fieldByName(QStringLiteral("VALOR_ATUALIZADO"))),
              titulo.fieldByName(QStringLiteral("VALOR_ATUALIZADO")).displayText());
    EXPECT_FALSE(historico.emAberto(titulo.fieldByName(QStringLiteral("VALOR_ATUALIZADO"))).isEmpty());
}

// What the direct payments not made by an instruction paid: gross, a reversal taking its
// payment back; a payment an instruction made is left out.
TEST_F(HistoricoPagamentoTitulo, ValorBaixadoSemAsModalidadesEComEstornos)
{
    const double k = chaveDe("HIST-0031");
    historico.prepara();
    EXPECT_DOUBLE_EQ(historico.valorBaixado(k, hoje()), 530);
    conn().execute("INSERT INTO korva_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor,"
                   " modalidade_pagamento, codigo_banco_modalidade) VALUES (9001, :1, 300, '01', 237)", {k});
    pagamento(k, 9001, 300, {}, 9001);
    pagamento(k, 9002, 70);
    EXPECT_DOUBLE_EQ(historico.valorBaixado(k, hoje()), 600);
    conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = :1", {chaveDe("IMP-0032")});
    EXPECT_DOUBLE_EQ(historico.valorBaixado(chaveDe("IMP-0032"), hoje()), 0);
}

// The title's foreign payment currencies in order of payment (the national one is not
// foreign), and nothing read without the configuration row.
TEST_F(HistoricoPagamentoTitulo, MoedasEmQueOTituloFoiPago)
{
    const double k = chaveDe("IMP-0032");   // a euro title, paid 1,000.00 in euros
    pagamento(k, 9001, 500, 1);             // reais
    pagamento(k, 9002, 200, 2);             // dollars
    pagamento(k, 9003, 100, 3);             // euros again
    const MoedasHistorico m = historico.moedas(k);
    ASSERT_TRUE(m.lida);
    EXPECT_EQ(m.cifraNacional, QStringLiteral("R$"));
    EXPECT_EQ(m.moedaInternacional1.toInt(), 3);
    EXPECT_EQ(m.cifraInternacional1, QStringLiteral("EUR"));
    EXPECT_EQ(m.moedaInternacional2.toInt(), 2);
    EXPECT_EQ(m.cifraInternacional2, QStringLiteral("US$"));
    historico.prepara();
    historico.abreResumo(k, m);
    EXPECT_DOUBLE_EQ(resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat(), 500);
    EXPECT_DOUBLE_EQ(resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO1_E")).asFloat(), 1100);
    EXPECT_DOUBLE_EQ(resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO2_E")).asFloat(), 200);

    conn().execute("DELETE FROM korva.config_korva");
    EXPECT_FALSE(historico.moedas(k).lida);
}

TEST(LinhasMoedaDoHistorico, PelasMoedasDaInstalacaoEPelasPagas)
{
    const auto moedas = [](bool lida, const char* estrangeira1, int conta, QVariant mi1, QVariant mi2) {
        MoedasHistorico m;
        m.lida = lida;
        m.cifraNacional = QStringLiteral("R$");
        m.cifraEstrangeira1 = QString::fromLatin1(estrangeira1);
        m.contaMoedaInternacional = conta;
        m.moedaInternacional1 = mi1;
        m.cifraInternacional1 = mi1.isNull() ? QString() : QStringLiteral("EUR");
        m.moedaInternacional2 = mi2;
        m.cifraInternacional2 = mi2.isNull() ? QString() : QStringLiteral("US$");
        return m;
    };
    struct Caso {
        const char* nome; MoedasHistorico m;
        const char* nacional; const char* sufixo; const char* linha1; const char* linha2;
    };
    const Caso casos[] = {
        {"sem configuracao", moedas(false, "", 0, 3, {}), "", "", nullptr, nullptr},
        {"nada estrangeiro", moedas(true, "", 0, {}, {}), "Moeda Nacional (R$) ", "", nullptr, nullptr},
        {"estrangeira da instalacao sem pagamento", moedas(true, "US$", 0, {}, {}), "Moeda Nacional (R$) ", "",
         "Liquidado (US$) ", nullptr},
        {"contando pelas moedas pagas, nada pago", moedas(true, "US$", 1, {}, {}), "Moeda Nacional (R$) ", "", nullptr, nullptr},
        {"pago em euro", moedas(true, "", 0, 3, {}), "Moeda Nacional (R$) ", " (EUR) ", "Liquidado (EUR) ", nullptr},
        {"pago em euro e dolar", moedas(true, "US$", 1, 3, 2), "Moeda Nacional (R$) ", " (EUR) ", "Liquidado (EUR) ",
         "Liquidado (US$) "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const LinhasMoedaHistorico l = HistoricoPagamento::linhasMoeda(c.m);
        EXPECT_EQ(l.moedaNacional, QString::fromLatin1(c.nacional));
        EXPECT_EQ(l.sufixoMoedaEstrangeira, QString::fromLatin1(c.sufixo));
        EXPECT_EQ(l.estrangeira1.visivel, c.linha1 != nullptr);
        if (c.linha1) {
            EXPECT_EQ(l.estrangeira1.rotulo, QString::fromLatin1(c.linha1));
        }
        EXPECT_EQ(l.estrangeira2.visivel, c.linha2 != nullptr);
        if (c.linha2) {
            EXPECT_EQ(l.estrangeira2.rotulo, QString::fromLatin1(c.linha2));
        }
    }
}

} // namespace
