// The card checks of the NF-e of card order 7101 (the demo's checkout order) in the
// document manager: the pre-authorisation that must hold, be paid or authorised and cover
// the NF-e before the send, and the capture after it; a refusal or a failed capture is a red
// line and never moves the NF-e's situation.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::ResultColor;

namespace {

// Runs the card checks through a real manager form on the demo database. A test writes the order's
// payment, NF-e or customer rows with SQL, opens the form with both checkout calls replaced by
// lambdas that note the order number and return a prepared reply, and acts on the form inside its
// modal handler. Results are read from three places: the recorded calls, the coloured lines of the
// progress panel, and the situation stored in the database. The recorded lists belong to the
// fixture and grow over repeated openings, so a loop that compares one clears it first.
class CartaoNFe : public korva::test::GerenciadorTest {
protected:
    // Order numbers in the order the calls came. Comparing with a one-element list therefore
    // checks both that the order was asked and that it was asked once.
    QStringList consultados, capturados;
    // "OK" is the reply that passes; another text is expected back word for word as a red line.
    // The lambdas read these fields when they are called, so a test may change them up to the
    // click.
    QString respostaConsulta = QStringLiteral("OK"), respostaCaptura = QStringLiteral("OK");

    // A null result converts to 0, which is why the first test asserts an id above zero before it
    // goes on.
    qint64 nfeDoPedido()
    {
        return conn().scalar(QStringLiteral("SELECT id_nota_fiscal FROM korva_mat.nota_saida WHERE sequencial_pedido = 7101")).toLongLong();
    }
    QString situacao(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString();
    }
    // The newest confirmed payment of order 7101, as the checkout client records it.
    void pagamento(int status, double valor, const QString& vigencia)
    {
        // The validity is joined into the statement as SQL text because the cases pass expressions
        // such as SYSDATE - 1/1440, which a bound string would not evaluate. The date one day
        // ahead puts the row after payments dated up to now. Rows are added and not replaced, so
        // earlier cases stay in the table.
        conn().execute(QStringLiteral("INSERT INTO korva_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,"
                                      " operacao, data, vigencia_autorizacao, valor, status)"
                                      " VALUES (korva_ven.sq_historico_transacao_cartao.NEXTVAL, 7101, 'F', SYSDATE + 1, ") + vigencia
                           + QStringLiteral(", :1, :2)"),
                       {valor, status});
    }
    // The modal handler has to be registered before gerenciarNFe, which shows the form and runs
    // it. The handler selects the NF-e, runs the test's action and returns Cancel to end the
    // modal. The form is deleted here, so what a test needs from the panel must be copied out
    // inside the action.
    void abre(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        edoc::nfe(*F_eDoc).clienteCheckout.consultar = [this](const QString& p) { consultados << p; return respostaConsulta; };
        edoc::nfe(*F_eDoc).clienteCheckout.capturar = [this](const QString& p) { capturados << p; return respostaCaptura; };
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            j.selecionarNFe();
            acao(j);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(id));
        delete F_eDoc;
    }
    // Keeps the panel's order and drops the other colours, so an equality check on the red lines
    // also proves that no second error was written.
    static QStringList linhas(TF_eDoc& j, ResultColor cor)
    {
        QStringList r;
        for (const auto& l : j.RichProgresso()->lines())
            if (l.color == cor)
                r << l.text;
        return r;
    }
};

TEST_F(CartaoNFe, PreAutorizacaoAntesDoEnvio)
{
    struct Caso {
        const char* nome;
        int status;
        double valor;
        const char* vigencia;
        QString consulta;
        const char* recusa;   // nullptr: passes
    };
    // The NF-e is worth 2.800,00, which places the limit: 2800.00 passes and 2799.99 is refused.
    // Statuses 7 and 2 pass while 3 is reported as Negado. SYSDATE - 1/1440 is one minute ago,
    // enough to count as expired. The status -1 is a marker of this table and is not written to
    // the database.
    const QList<Caso> casos{
        {"autorizada, valor igual", 7, 2800.00, "SYSDATE + 10", QStringLiteral("OK"), nullptr},
        {"paga, valor maior", 2, 3080.00, "SYSDATE + 10", QStringLiteral("OK"), nullptr},
        {"um centavo a menos", 7, 2799.99, "SYSDATE + 10", QStringLiteral("OK"),
         "O Valor da Nota Fiscal (2.800,00) ultrapassa o valor Pré Autorizado no Cartão de Crédito (2.799,99)"},
        {"vigencia passou", 2, 3080.00, "SYSDATE - 1/1440", QStringLiteral("OK"),
         "A Pré Autorização do Cartão de Crédito do Pedido 7101 expirou!"},
        {"negada", 3, 3080.00, "SYSDATE + 10", QStringLiteral("OK"),
         "A Pré Autorização do Cartão de Crédito do Pedido 7101 está com status (Negado)"},
        {"servico recusa", 7, 3080.00, "SYSDATE + 10", QStringLiteral("Pedido não encontrado no checkout"),
         "Pedido não encontrado no checkout"},
        {"sem pagamento confirmado", -1, 0, "", QStringLiteral("OK"),
         "O Pedido 7101 não possui Pré Autorização do Cartão de Crédito paga!"},
    };
    const qint64 id = nfeDoPedido();
    ASSERT_GT(id, 0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Deleting is needed here because the payments inserted by the earlier cases are still in
        // the table and would be found.
        if (c.status < 0)   // no confirmed payment at all
            conn().execute(QStringLiteral("DELETE FROM korva_ven.historico_transacao_cartao WHERE sequencial_pedido = 7101 AND operacao = 'F'"));
        else
            pagamento(c.status, c.valor, QString::fromLatin1(c.vigencia));
        respostaConsulta = c.consulta;
        consultados.clear();
        abre(id, [&](TF_eDoc& j) {
            const QList<double> recusadas = edoc::nfe(j).consultarPagamentoCartao();
            // The checkout is asked once in all seven cases, also where the refusal comes from the
            // payment row or from its absence.
            EXPECT_EQ(consultados, QStringList{QStringLiteral("7101")});
            EXPECT_EQ(recusadas.size(), c.recusa ? 1 : 0);
            EXPECT_EQ(linhas(j, ResultColor::Red), c.recusa ? QStringList{QString::fromUtf8(c.recusa)} : QStringList{})
                << j.RichProgresso()->toPlainText().toStdString();
            // A refused NF-e leaves the selection, so the send does not take it.
            edoc::nfe(j).retiraRecusadasCartao(j.Q_NFeSelecionada());
            EXPECT_EQ(j.Q_NFeSelecionada().isEmpty(), c.recusa != nullptr);
        });
        EXPECT_EQ(situacao(id), "D") << "the situation is never moved by the check";
    }
}

TEST_F(CartaoNFe, CapturaDepoisDaAutorizacaoNaoVoltaAProcessamento)
{
    const qint64 id = nfeDoPedido();
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = :1"), {id});
    // The loop covers a capture that succeeds and one that is refused. Both must leave the
    // situation at 'A', since the NF-e is already authorised by then.
    for (const QString& resposta : {QStringLiteral("OK"), QStringLiteral("Valor da fatura maior que o valor enviado")}) {
        SCOPED_TRACE(resposta.toStdString());
        respostaCaptura = resposta;
        capturados.clear();
        abre(id, [&](TF_eDoc& j) {
            EXPECT_TRUE(edoc::nfe(j).consultarPagamentoCartao().isEmpty()) << "an authorised NF-e is not checked again";
            edoc::nfe(j).capturarPagamentoCartao();
            EXPECT_EQ(capturados, QStringList{QStringLiteral("7101")});
            // Success looks for its line among the green ones, so others may be present. Failure
            // demands the checkout's text as the sole red line.
            if (resposta == QLatin1String("OK"))
                EXPECT_TRUE(linhas(j, ResultColor::Green).contains(QStringLiteral("Integração Vendas Cartão - Transação OK")));
            else
                EXPECT_EQ(linhas(j, ResultColor::Red), QStringList{resposta}) << j.RichProgresso()->toPlainText().toStdString();
        });
        EXPECT_EQ(situacao(id), "A");
    }
    // This list is not cleared in the loop, so the check covers both openings.
    EXPECT_TRUE(consultados.isEmpty());
}

// A resolve that authorises an NF-e of a customer financed by Supplier Pay and paid by card:
// the list is marked again, the scheme's billing and boletos go first, then the card capture.
TEST_F(CartaoNFe, ResolveFaturaNoSupplierPayAntesDeCapturarOCartao)
{
    const qint64 id = nfeDoPedido();
    conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'P' WHERE id_nota_fiscal = :1"), {id});
    conn().execute(QStringLiteral("UPDATE korva_fin.cliente SET id_tipo_analise_credito = 5901 WHERE codigo_cliente ="
                                  " (SELECT codigo_cliente FROM korva_ven.pedido WHERE sequencial_pedido = 7101)"));
    const QString chave =
        conn().scalar(QStringLiteral("SELECT chave_acesso FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString();
    const QString numero =
        conn().scalar(QStringLiteral("SELECT numero_documento FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toString();
    // The fake manager is given the document under the NF-e's own access key, as received and not
    // yet authorised. The 'A' expected below must then come out of the resolve and not from the
    // prepared row.
    manager.documento(korva::test::DocumentoManager{chave, QStringLiteral("RECEBIDA"), QStringLiteral("103"),
                                                    QStringLiteral("Lote recebido"), numero, QStringLiteral("1"), {}});
    QStringList textos;
    abre(id, [&](TF_eDoc& j) {
        j.btnResolveClick();
        for (const auto& l : j.RichProgresso()->lines())
            textos << l.text;
    });
    EXPECT_EQ(situacao(id), "A") << textos.join(u'\n').toStdString();
    EXPECT_EQ(capturados, QStringList{QStringLiteral("7101")});
    // indexOf with a regular expression matches whole strings, hence the trailing .* for the rest
    // of the line. It gives -1 when nothing matches, and -1 would pass the less-than comparison,
    // so both positions are asserted first.
    const qsizetype faturamento = textos.indexOf(QRegularExpression(QStringLiteral("Supplier Pay - Enviando Faturamento.*")));
    const qsizetype captura = textos.indexOf(QStringLiteral("Integração Vendas Cartão - Transação OK"));
    ASSERT_GE(faturamento, 0) << textos.join(u'\n').toStdString();
    ASSERT_GE(captura, 0) << textos.join(u'\n').toStdString();
    EXPECT_LT(faturamento, captura) << textos.join(u'\n').toStdString();
}

// The load list's send of the same NF-e: after the batch the scheme's billing and boletos,
// then the card capture.
TEST_F(CartaoNFe, EnvioDoRomaneioFaturaNoSupplierPayAntesDeCapturarOCartao)
{
    const qint64 id = nfeDoPedido();
    // 3080.00 covers the NF-e's 2800.00 and the validity lies ahead, so the check before the send
    // lets the NF-e through to the capture.
    pagamento(7, 3080.00, QStringLiteral("SYSDATE + 10"));
    conn().execute(QStringLiteral("UPDATE korva_fin.cliente SET id_tipo_analise_credito = 5901 WHERE codigo_cliente ="
                                  " (SELECT codigo_cliente FROM korva_ven.pedido WHERE sequencial_pedido = 7101)"));
    // Key 14 hands the load list to gerenciarRomaneio. Its number is read from the NF-e's own exit
    // invoice, so the form opens on the list that carries this NF-e.
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) SELECT 14, sequencial_romaneio FROM korva_mat.nota_saida"
                                  " WHERE id_nota_fiscal = :1"),
                   {id});
    QStringList textos;
    // The form is opened by hand because abre goes through gerenciarNFe and selects a single NF-e.
    // Here the load list is opened and its documents are marked with the select-all button.
    F_eDoc = new TF_eDoc(nullptr);
    edoc::nfe(*F_eDoc).clienteCheckout.consultar = [this](const QString& p) { consultados << p; return respostaConsulta; };
    edoc::nfe(*F_eDoc).clienteCheckout.capturar = [this](const QString& p) { capturados << p; return respostaCaptura; };
    tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
        auto& j = static_cast<TF_eDoc&>(f);
        j.b_SelecionarTodosClick();
        platform::ui::firewall([&] { j.btnEnviaClick(); });
        for (const auto& l : j.RichProgresso()->lines())
            textos << l.text;
        return ModalResult::Cancel;
    });
    F_eDoc->gerenciarRomaneio();
    delete F_eDoc;
    EXPECT_EQ(situacao(id), "A") << textos.join(u'\n').toStdString();
    EXPECT_EQ(capturados, QStringList{QStringLiteral("7101")});
    const qsizetype faturamento = textos.indexOf(QRegularExpression(QStringLiteral("Supplier Pay - Enviando Faturamento.*")));
    const qsizetype captura = textos.indexOf(QStringLiteral("Integração Vendas Cartão - Transação OK"));
    ASSERT_GE(faturamento, 0) << textos.join(u'\n').toStdString();
    ASSERT_GE(captura, 0) << textos.join(u'\n').toStdString();
    EXPECT_LT(faturamento, captura) << textos.join(u'\n').toStdString();
}

TEST_F(CartaoNFe, NotaSemPedidoNoCartaoNaoChamaOCheckout)
{
    const qint64 id = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'D'"
                                                   " AND codigo_empresa = 1")).toLongLong();
    abre(id, [&](TF_eDoc& j) {
        EXPECT_TRUE(edoc::nfe(j).consultarPagamentoCartao().isEmpty());
        edoc::nfe(j).capturarPagamentoCartao();
        // The panel must stay empty, so an NF-e without a card order does not even get an
        // informative line.
        EXPECT_TRUE(j.RichProgresso()->lines().empty());
    });
    EXPECT_TRUE(consultados.isEmpty());
    EXPECT_TRUE(capturados.isEmpty());
}

} // namespace
