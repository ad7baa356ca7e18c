// The title editor's currency side on the demo database: the day's quotation, the exchange
// closing and the history panels by the title's currency, the values of a new title by the
// rate of its currency, what the payments not made by an instruction paid, and the title's
// portfolio value kept when its payment instructions are listed.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace platform;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

class MoedaTitulo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        lista = std::make_unique<TF_Titulo_Pagar>(nullptr);
    }
    void TearDown() override { lista.reset(); }
    db::Query& q() { return lista->Q_TituloPagar(); }
    db::Field& f(const char* nome) { return q().fieldByName(QString::fromLatin1(nome)); }
    TF_Titulo_Pagar_Detalhe& e() { return *lista->F_Titulo_Pagar_Detalhe(); }
    double chaveDe(const char* numero)
    {
        return conn().scalar("SELECT sequencial_titulo_pagar FROM korva_fin.titulo_pagar WHERE numero_titulo = :1",
                             {QString::fromLatin1(numero)}).toDouble();
    }
    // The title in change, shown by the editor.
    double abre(const char* numero)
    {
        const double k = chaveDe(numero);
        lista->AbrePorChave(k);
        e().setMainTable(&q());
        q().edit();
        e().FormShowTitulo();
        return k;
    }
    double guardado(const char* coluna, double k)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1")
                                 .arg(QString::fromLatin1(coluna)), {k}).toDouble();
    }
    void pagamento(double k, int id, double valor, const QVariant& modalidade = {})
    {
        conn().execute("INSERT INTO korva_fin.pagamento_titulo (id_pagamento_titulo, sequencial_titulo_pagar, data_pagamento, valor,"
                       " codigo_tipo_baixa, id_titulo_pagar_modalidade) VALUES (:1, :2, TRUNC(SYSDATE), :3, 1, :4)",
                       {id, k, valor, modalidade});
    }
    // An instruction of the title; `retorno` the electronic payment's return ("R" rejected).
    void modalidade(double k, int id, double valor, const char* retorno = nullptr)
    {
        conn().execute("INSERT INTO korva_fin.titulo_pagar_modalidade (id_titulo_pagar_modalidade, sequencial_titulo_pagar, valor,"
                       " modalidade_pagamento, codigo_banco_modalidade) VALUES (:1, :2, :3, '01', 237)", {id, k, valor});
        if (retorno)
            conn().execute("INSERT INTO korva_fin.item_pagamento_eletronico (id_item_pagamento_eletronico, id_titulo_pagar_modalidade, retorno)"
                           " VALUES (:1, :1, :2)", {id, QString::fromLatin1(retorno)});
    }

    std::unique_ptr<TF_Titulo_Pagar> lista;
};

TEST_F(MoedaTitulo, CotacaoFechamentoEPaineisPelaMoedaDoTitulo)
{
    // The dollar is the installation's first foreign currency; the euro is not counted.
    conn().execute("UPDATE korva.config_korva SET moeda_estrangeira1 = 2");
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    struct Caso {
        const char* nome; int indice;
        bool cotacaoDia, fechamento, estrangeira;
        const char* cifra;               // lbMoedaEstrangeira with the foreign panels
    };
    const Caso casos[] = {
        {"real", 1, false, false, false, nullptr},
        {"dolar, a primeira estrangeira", 2, false, true, true, "US$"},
        {"euro, outra estrangeira", 3, true, true, true, "EUR"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const double k = abre("IMP-0032");
        f("CODIGO_INDICE").setAsInteger(c.indice);
        e().DBEdit4Exit();
        EXPECT_EQ(!e().component<platform::ui::Label>("Label45")->isHidden(), c.cotacaoDia);
        EXPECT_EQ(!e().component<platform::ui::DBText>("DBText28")->isHidden(), c.cotacaoDia);
        if (c.cotacaoDia) { EXPECT_EQ(f("COTACAO_DIA").asString(), hoje + QStringLiteral(" - 6,346")); }
        EXPECT_EQ(!e().component<platform::ui::GroupBox>("pnlFechamentoCambio")->isHidden(), c.fechamento);
        // The closing of a national title is emptied; a foreign one keeps it.
        EXPECT_EQ(f("DATA_FECHAMENTO_CAMBIO").isNull(), !c.fechamento);
        EXPECT_DOUBLE_EQ(f("VALOR_FECHAMENTO_CAMBIO").asFloat(), c.fechamento ? 6.201 : 0);
        EXPECT_FALSE(e().component<platform::ui::Panel>("pLegenda")->isHidden());
        EXPECT_FALSE(e().component<platform::ui::Panel>("pMoedaNacional")->isHidden());
        EXPECT_EQ(!e().component<platform::ui::Panel>("pCotacao")->isHidden(), c.estrangeira);
        EXPECT_EQ(!e().component<platform::ui::Panel>("pMoedaEstrangeira")->isHidden(), c.estrangeira);
        EXPECT_EQ(e().component<platform::ui::Panel>("pMoedaNacional")->width(), c.estrangeira ? 409 : 608);
        if (c.estrangeira) {
            EXPECT_EQ(e().component<platform::ui::Panel>("pCotacao")->x(), 602);
            EXPECT_EQ(e().component<platform::ui::Panel>("pMoedaEstrangeira")->x(), 680);
            EXPECT_EQ(e().component<platform::ui::Panel>("pMoedaNacional")->x(), 185);
            EXPECT_EQ(e().component<platform::ui::Panel>("pLegenda")->x(), 0);
            EXPECT_EQ(e().component<platform::ui::Label>("lbMoedaEstrangeira")->text(), QString::fromLatin1(c.cifra));
        }
        q().cancel();
        // Nothing of it reached the stored title.
        EXPECT_DOUBLE_EQ(guardado("valor_fechamento_cambio", k), 6.201);
    }
}

TEST_F(MoedaTitulo, AberturaDeUmTituloEmEuroEMoedaVazia)
{
    // Shown as stored: the euro's day quotation, the closing, the currency locked by its payment.
    abre("IMP-0032");
    EXPECT_FALSE(e().component<platform::ui::Label>("Label45")->isHidden());
    EXPECT_FALSE(e().component<platform::ui::GroupBox>("pnlFechamentoCambio")->isHidden());
    EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit4")->isEnabled());
    EXPECT_FALSE(e().component<platform::ui::SpeedButton>("b_indice")->isEnabled());
    e().component<platform::ui::PageControl>("PageControl1")->setActivePage(e().component<platform::ui::TabSheet>("TabSheet3"));
    e().PageControl1Change();
    EXPECT_FALSE(e().component<platform::ui::Panel>("pCotacao")->isHidden());
    EXPECT_EQ(e().component<platform::ui::Label>("lbMoedaEstrangeira")->text(), QStringLiteral("EUR"));
    // The quotation of the emission date, 30 days back.
    EXPECT_DOUBLE_EQ(e().Q_Cotacao().fieldByName(QStringLiteral("COTACAO_HOJE")).asFloat(), 6.125);
    // An empty currency is warned about; the exit goes on and hides the day's quotation.
    f("CODIGO_INDICE").clear();
    tui::dialogs().expect(MsgKind::Warning, "Moeda Inválida");
    e().DBEdit4Exit();
    EXPECT_TRUE(e().component<platform::ui::Label>("Label45")->isHidden());
    q().cancel();
    // A national title opened to be read, its portfolio value current: the closing is
    // hidden and the record left as read.
    conn().execute("UPDATE korva_fin.titulo_pagar SET valor_carteira = 970 WHERE numero_titulo = 'HIST-0031'");
    lista->AbrePorChave(chaveDe("HIST-0031"));
    e().setMainTable(&q());
    e().FormShowTitulo();
    EXPECT_TRUE(e().component<platform::ui::GroupBox>("pnlFechamentoCambio")->isHidden());
    EXPECT_FALSE(q().isEditing());
}

// A currency code no currency has is refused on leaving the field: the description shown
// stays that of the currency before.
TEST_F(MoedaTitulo, MoedaInexistenteRecusada)
{
    abre("HIST-0031");
    const QString antes = f("DESCRICAO_INDICE").asString();
    f("CODIGO_INDICE").setAsInteger(987);
    tui::dialogs().expect(MsgKind::Error, "Moeda inexistente!");
    EXPECT_THROW(e().DBEdit4Exit(), db::Abort);
    EXPECT_EQ(f("DESCRICAO_INDICE").asString(), antes);
    q().cancel();
}

TEST_F(MoedaTitulo, FechamentoEscondidoQuandoAMoedaNacionalNaoPodeSerLida)
{
    const double k = abre("IMP-0032");
    ASSERT_FALSE(e().component<platform::ui::GroupBox>("pnlFechamentoCambio")->isHidden());
    conn().execute("DROP TABLE korva.config_korva");
    e().ajustaFechamentoCambio();
    EXPECT_TRUE(e().component<platform::ui::GroupBox>("pnlFechamentoCambio")->isHidden());
    EXPECT_TRUE(f("DATA_FECHAMENTO_CAMBIO").isNull());
    EXPECT_DOUBLE_EQ(f("VALOR_FECHAMENTO_CAMBIO").asFloat(), 0);
    q().cancel();
    EXPECT_DOUBLE_EQ(guardado("valor_fechamento_cambio", k), 6.201);
}

TEST_F(MoedaTitulo, ValoresDeUmTituloNovoPelaTaxaDaMoeda)
{
    // A currency with no quotation at all.
    conn().execute("INSERT INTO korva_fin.indice (codigo_indice, descricao, mascara, cifra) VALUES (4, 'PESO', ',0.00', 'G')");
    struct Caso {
        const char* nome; int indice; const char* origem; QVariant cambioDoTitulo;
        double total, titulo, atualizado; QVariant cambio, cotacao;
    };
    const Caso casos[] = {
        // Rate of today 5.4015; quotation of the emission date (7 days back) 5.3120.
        {"dolar", 2, "D", {}, 100, 540.15, 540.15, 5.312, 5.312},
        {"real", 1, "D", {}, 100, 100, 100, 1.0, 1.0},
        {"moeda sem cotacao: taxa 1", 4, "D", {}, 100, 100, 100, {}, {}},
        {"contrato: o cambio do titulo", 2, "T", 5.5, 100, 540.15, 540.15, 5.5, 5.312},
    };
    lista->AbrePorChave(1);
    e().setMainTable(&q());
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        q().insert();
        f("ORIGEM").setAsString(QString::fromLatin1(c.origem));
        f("CODIGO_INDICE").setAsInteger(c.indice);
        f("DATA_EMISSAO").setAsDateTime(QDate::currentDate().addDays(-7).startOfDay());
        f("VALOR_CAMBIO").setValue(c.cambioDoTitulo);
        f("VALOR").setAsFloat(100);
        e().DBEdit7Exit();
        EXPECT_NEAR(f("VALOR_TOTAL").asFloat(), c.total, 1e-9);
        EXPECT_NEAR(f("VALOR_TITULO").asFloat(), c.titulo, 1e-9);
        EXPECT_NEAR(f("VALOR_ATUALIZADO").asFloat(), c.atualizado, 1e-9);
        EXPECT_DOUBLE_EQ(f("VALOR_ABERTO").asFloat(), 100);
        EXPECT_EQ(f("VALOR_CAMBIO").isNull(), c.cambio.isNull());
        if (!c.cambio.isNull()) { EXPECT_NEAR(f("VALOR_CAMBIO").asFloat(), c.cambio.toDouble(), 1e-9); }
        EXPECT_EQ(f("COTACAO_HOJE").isNull(), c.cotacao.isNull());
        if (!c.cotacao.isNull()) { EXPECT_NEAR(f("COTACAO_HOJE").asFloat(), c.cotacao.toDouble(), 1e-9); }
        q().cancel();
    }
    EXPECT_DOUBLE_EQ(e().retornaValorIndice(4), 1);
    EXPECT_DOUBLE_EQ(e().retornaValorIndice(2), 5.4015);
    // A stored title keeps its values: the rate is applied only to a new one.
    abre("IMP-0032");
    const double titulo = f("VALOR_TITULO").asFloat();
    f("VALOR").setAsFloat(3500);
    e().DBEdit7Exit();
    EXPECT_DOUBLE_EQ(f("VALOR_TITULO").asFloat(), titulo);
    EXPECT_DOUBLE_EQ(f("VALOR_TOTAL").asFloat(), 3000);
    q().cancel();
}

TEST_F(MoedaTitulo, ValorBaixadoSemOsPagamentosDasModalidades)
{
    // HIST-0031: transfer 200, statements 150 and 80, 100 awaiting approval, 250 paid and
    // reversed (the reversal subtracts it again): 530.
    struct Caso { const char* nome; double semModalidade, daModalidade, baixado; };
    const Caso casos[] = {
        {"historico do titulo", 0, 0, 530},
        {"pago por uma modalidade: fora", 0, 300, 530},
        {"pago sem modalidade: dentro", 70, 300, 600},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const double k = chaveDe("HIST-0031");
        conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE id_pagamento_titulo >= 9000");
        conn().execute("DELETE FROM korva_fin.titulo_pagar_modalidade WHERE id_titulo_pagar_modalidade >= 9000");
        if (c.daModalidade > 0) {
            modalidade(k, 9001, c.daModalidade);
            pagamento(k, 9001, c.daModalidade, 9001);
        }
        if (c.semModalidade > 0) pagamento(k, 9002, c.semModalidade);
        abre("HIST-0031");
        EXPECT_DOUBLE_EQ(e().calculaValorBaixado(), c.baixado);
        // The instructions' list sets the history back to all of its rows.
        e().Modalidades().abre(k);
        EXPECT_EQ(e().Q_Baixa().sql().text(), e().sql_baixa());
        EXPECT_EQ(e().Q_Baixa().recordCount(), 6 + (c.daModalidade > 0) + (c.semModalidade > 0));
        q().cancel();
    }
    // A title without payments.
    abre("IMP-0032");
    conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE sequencial_titulo_pagar = :1", {chaveDe("IMP-0032")});
    EXPECT_DOUBLE_EQ(e().calculaValorBaixado(), 0);
    q().cancel();
}

TEST_F(MoedaTitulo, ValorCarteiraPelasModalidadesVivas)
{
    // HIST-0031 is worth 1,500.00 today and 530.00 of it was paid: 970.00 open.
    struct Modalidade { double valor; const char* retorno; };
    struct Caso {
        const char* nome; std::vector<Modalidade> modalidades; double pagoAMais; bool baixado;
        double carteira; bool adiciona;
    };
    const Caso casos[] = {
        {"sem modalidades: o aberto", {}, 0, false, 970, true},
        {"modalidade e uma rejeitada: o que falta", {{400, nullptr}, {100, "R"}}, 0, false, 570, true},
        {"modalidades acima do aberto: zero", {{1000, nullptr}}, 0, false, 0, false},
        {"pago alem do valor, com modalidade: fica", {{100, nullptr}}, 1000, false, 55.5, false},
        {"pago alem do valor, sem modalidade: zero", {}, 1000, false, 0, false},
        {"titulo liquidado: fica", {}, 0, true, 55.5, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const double k = chaveDe("HIST-0031");
        conn().execute("DELETE FROM korva_fin.pagamento_titulo WHERE id_pagamento_titulo >= 9000");
        conn().execute("DELETE FROM korva_fin.item_pagamento_eletronico WHERE id_item_pagamento_eletronico >= 9000");
        conn().execute("DELETE FROM korva_fin.titulo_pagar_modalidade WHERE id_titulo_pagar_modalidade >= 9000");
        conn().execute("UPDATE korva_fin.titulo_pagar SET valor_carteira = 55.5, data_baixa = :1 WHERE sequencial_titulo_pagar = :2",
                       {c.baixado ? QVariant(QDate::currentDate().startOfDay()) : QVariant(), k});
        int id = 9000;
        for (const Modalidade& m : c.modalidades) modalidade(k, ++id, m.valor, m.retorno);
        if (c.pagoAMais > 0) pagamento(k, 9000, c.pagoAMais);
        abre("HIST-0031");
        EXPECT_DOUBLE_EQ(f("VALOR_CARTEIRA").asFloat(), c.carteira);
        EXPECT_DOUBLE_EQ(guardado("valor_carteira", k), c.carteira);
        EXPECT_TRUE(q().isEditing());
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("SpeedButton1")->isEnabled(), c.adiciona);
        EXPECT_EQ(e().component<platform::ui::DBEdit>("edtFavorecido")->isEnabled(), c.modalidades.empty());
        q().cancel();
    }
}

TEST_F(MoedaTitulo, TituloDeNotaFechadaNaoReabreOBotaoDeModalidade)
{
    const double k = abre("HIST-0031");
    e().component<platform::ui::SpeedButton>("SpeedButton1")->setEnabled(false);
    e().setV_nota_entrada_fechado(true);
    e().Modalidades().abre(k);
    EXPECT_FALSE(e().component<platform::ui::SpeedButton>("SpeedButton1")->isEnabled());
    e().setV_nota_entrada_fechado(false);
    e().Modalidades().abre(k);
    EXPECT_TRUE(e().component<platform::ui::SpeedButton>("SpeedButton1")->isEnabled());
    q().cancel();
}

} // namespace

TEST_F(MoedaTitulo, ValorAtualizadoDoTituloNacionalGuardadoPelaRotina)
{
    auto rotina = [this](double k) {
        return conn().scalar("SELECT korva_fin.pkg_titulo_pagar.valor_atualizado(:1, TRUNC(SYSDATE)) FROM DUAL", {k}).toDouble();
    };
    // A stored national title follows the routine, also after a payment made meanwhile.
    const double k = abre("HIST-0031");
    f("VALOR_ATUALIZADO").setAsFloat(1.0);
    e().CalculaValorLiquido();
    EXPECT_DOUBLE_EQ(f("VALOR_ATUALIZADO").asFloat(), rotina(k));
    const double antes = rotina(k);
    pagamento(k, 990031, 100.0);
    e().CalculaValorLiquido();
    EXPECT_DOUBLE_EQ(f("VALOR_ATUALIZADO").asFloat(), antes - 100.0);
    q().cancel();
    // A euro title keeps its national conversion: the routine counts in euros.
    abre("IMP-0032");
    f("VALOR_ATUALIZADO").setAsFloat(1234.5);
    e().CalculaValorLiquido();
    EXPECT_DOUBLE_EQ(f("VALOR_ATUALIZADO").asFloat(), 1234.5);
    q().cancel();
}
