// The boleto-registration client against a loopback platform: registration (registered,
// refused, malformed reply), situation and PDF of each title, the PDF of all titles; the
// column-to-JSON map and the text utilities it uses.
#include "boletos/DeDadosParaJSON.h"
#include "boletos/FMXUtils.h"
#include "boletos/PlugBoleto.h"
#include "shell/U_KORVA.h"
#include "boletos/U_EdocImpressaoBoleto.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"
#include "tests/connectors/CancelamentoHttp.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using nlohmann::ordered_json;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Each test registers its routes on servidor, calls inicia() and then runs the client on titulos
// and observacoes. GoogleTest builds a new fixture object per test, so the captured bodies, tokens
// and file names start empty every time.
class PlugBoleto : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        // The registration test later expects this 'PM' in the title's own tipo_remessa, so the
        // value must be set on the account before anything is sent.
        conn().execute(QStringLiteral("UPDATE korva_fin.conta_corrente SET tipo_remessa = 'PM' WHERE sequencial_conta_corrente = 11"));
        // Only title 1 gets a bank number here. The log and dialog texts quote it, and a test that
        // needs one on title 2 sets it itself.
        conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = '12345670000000001' WHERE sequencial_titulo_receber = 1"));
        // The column aliases are the names the field map looks up, and the constants feed the
        // message placeholders: 30 becomes "Multa R$ 30,00" and 5 the protest sentence. ORDER BY 1
        // puts title 1 first, on which the tests that answer by request count depend.
        titulos.sql().add(QStringLiteral(
            "SELECT t.sequencial_titulo_receber, t.numero_titulo_banco, t.sequencial_conta_corrente seq_conta_corrente_default,"
            "       t.valor, t.numero_titulo, 25.5 desconto_abatimento, 30 valor_multa, 5 dias_protesto, t.id_integracao_plugboleto,"
            "       'MERCADO CENTRAL DE CARNES LTDA' nome_cliente"
            "  FROM korva_fin.titulo_receber t WHERE t.sequencial_titulo_receber IN (1, 2) ORDER BY 1"));
        // The template holds four sentences closed by periods, and the registration test expects
        // one TituloMensagem member for each. Changing the number of sentences changes the members
        // it checks.
        observacoes.sql().add(QStringLiteral("SELECT 'NF <numero nota>. Multa R$ <valor_multa>. <dias protesto>. Situação ok.'"
                                             " observacao_boleto FROM dual"));
        // The current actions are copied before they are replaced, because acoesArquivo() hands
        // out a shared object that outlives this fixture.
        guardadas = boleto::acoesArquivo();
        // Printing and opening only record the path and report success, so no printer or viewer
        // starts. Both write to the same list, which therefore does not tell one from the other.
        boleto::acoesArquivo().imprime = [this](const QString& f) { impressos << f; return true; };
        boleto::acoesArquivo().abre = [this](const QString& f) { impressos << f; return true; };
    }
    // The replacement actions capture this fixture, so they must be gone before it is destroyed;
    // otherwise a later use of them would reach a dead object.
    void TearDown() override { boleto::acoesArquivo() = guardadas; }

    // Starts the server and points every client address at it. The plugboleto calls take no
    // configuration argument, so this has to run before the first of them.
    void inicia()
    {
        servidor.start();
        plugboleto::Configuracao c;
        c.UrlConsultaBoletos = servidor.url(QStringLiteral("/api/v1/boletos"));
        c.UrlLoteBoletos = servidor.url(QStringLiteral("/api/v1/boletos/lote"));
        c.UrlSolicitaImpressao = servidor.url(QStringLiteral("/api/v1/boletos/impressao/lote"));
        // This address ends in a slash because the protocol number follows it directly: P77 is
        // fetched from /api/v1/boletos/impressao/lote/P77.
        c.UrlBaixaImpressao = servidor.url(QStringLiteral("/api/v1/boletos/impressao/lote/"));
        c.CnpjSoftwareHouse = QStringLiteral("11222333000181");
        // The registration test expects this same value in the "token-sh" header of the request.
        c.TokenSoftwareHouse = QStringLiteral("0123456789abcdef0123456789abcdef");
        c.CnpjCedente = QStringLiteral("01234567000100");
        // Both waits are set to zero so that the tests do not spend time on them.
        c.esperaConsultaMs = 0;
        c.esperaLoteMs = 0;
        plugboleto::defineConfiguracao(c);
    }
    // Reads one value as text. NULL and an empty string look alike after toString(), which is why
    // the checks for a missing id call isNull() on the scalar instead.
    QString coluna(const char* sql) { return conn().scalar(QString::fromUtf8(sql)).toString(); }

    korva::test::LoopbackServer servidor;
    // SetUp gives both queries only their SQL. Tests open titulos themselves where the client
    // expects it open; observacoes is handed over closed.
    platform::db::Query titulos, observacoes;
    boleto::AcoesArquivo guardadas;
    QStringList impressos;
    // Guards corpos and tokens, which a request handler fills on a server thread.
    std::mutex m;
    std::vector<std::string> corpos;
    std::vector<std::string> tokens;
};

// Sends two titles in one batch, the first accepted and the second refused inside a normal reply,
// then checks the JSON sent, the stored ids and the log. A refusal of this kind must not stop the
// batch.
TEST_F(PlugBoleto, ORegistroGravaOIdDeIntegracaoERegistraAsFalhas)
{
    servidor.server().Post("/api/v1/boletos/lote", [this](const httplib::Request& q, httplib::Response& r) {
        std::lock_guard<std::mutex> l(m);
        corpos.push_back(q.body);
        tokens.push_back(q.get_header_value("token-sh"));
        // The body was stored just above, so a size of 1 means the first title. The second reply
        // carries the accented letter as a JSON escape, and the log is expected to show it
        // decoded.
        if (corpos.size() == 1)
            r.set_content(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"ab-12"}],"_falha":[]}})", "application/json");
        else
            r.set_content(R"({"_dados":{"_sucesso":[],"_falha":[{"_erro":{"erros":{"SacadoCPFCNPJ":"inv\u00e1lido"}}}]}})",
                          "application/json");
    });
    inicia();
    titulos.open();
    QTextEdit log;
    plugboleto::EnviaBoletosPlugBoleto(nullptr, titulos, observacoes, &log);

    // Stops the test here when a request is missing, since the lines below index the captured
    // vectors.
    ASSERT_EQ(corpos.size(), 2u);
    EXPECT_EQ(tokens[0], "0123456789abcdef0123456789abcdef");
    // ordered_json keeps the members as they were written. The plain json type sorts its keys,
    // which would make the checks on the first and last member meaningless.
    const ordered_json primeiro = ordered_json::parse(corpos[0]);
    ASSERT_TRUE(primeiro.is_array());
    const ordered_json& t = primeiro[0];
    // Members in the order of the map, the messages after them.
    auto it = t.begin();
    EXPECT_EQ(it.key(), "TituloLocalPagamento");
    EXPECT_EQ(t["TituloNossoNumero"], "12345670000000001");
    // The amount travels as text in Brazilian format, with a point for thousands and a comma for
    // decimals.
    EXPECT_EQ(t["TituloValor"], "1.500,00");
    EXPECT_EQ(t["SacadoCPFCNPJ"], "");              // no such column in the dataset
    EXPECT_EQ(t["TituloMensagem01"], "NF 5001.");
    EXPECT_EQ(t["TituloMensagem02"], "Multa R$ 30,00.");
    // The placeholder for the protest days expands to a whole sentence, not just to the number 5.
    EXPECT_EQ(t["TituloMensagem03"], "Sujeito a Protesto apos 5 dias do Vencimento.");
    EXPECT_EQ(t["TituloMensagem04"], "Situacao ok.");
    // The period that ends the template must not open a fifth, empty message.
    EXPECT_FALSE(t.contains("TituloMensagem05"));
    EXPECT_EQ(std::prev(t.end()).key(), "TituloMensagem04");

    EXPECT_EQ(coluna("SELECT id_integracao_plugboleto || '/' || tipo_remessa FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1"),
              QStringLiteral("ab-12/PM"));
    // The refused title keeps a NULL id, so it still counts as not registered.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT id_integracao_plugboleto FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 2")).isNull());
    const QString texto = log.toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("Ocorreu um erro:\"SacadoCPFCNPJ\":\"inválido\""))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Boleto com título nosso número 12345670000000001 foi incluído.")));
}

// Contrasts two failures in one batch: a 400 with a JSON body gives a warning and the next title
// is still sent, while a reply that is not JSON raises an exception and ends the batch.
TEST_F(PlugBoleto, RecusaERespostaInvalidaSaoTratadas)
{
    // A plain local is enough here because both requests are answered before the client returns.
    // The cancel test below cannot rely on that.
    int chamada = 0;
    servidor.server().Post("/api/v1/boletos/lote", [&](const httplib::Request&, httplib::Response& r) {
        if (++chamada == 1) {
            r.status = 400;
            r.set_content(R"({"_mensagem":"campos"})", "application/json");
        } else {
            r.set_content("<html>erro</html>", "text/html");
        }
    });
    inicia();
    titulos.open();
    QTextEdit log;
    // The leading blank is part of the expected text, and the last word is the one the 400 reply
    // carries in "_mensagem".
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral(" Boleto 12345670000000001 não Gerado, Verifique os campos"));
    try {
        plugboleto::EnviaBoletosPlugBoleto(nullptr, titulos, observacoes, &log);
        // Reached only when no exception came. ADD_FAILURE records the failure without throwing,
        // so the handler below does not hide it.
        ADD_FAILURE() << "resposta que não é JSON aceita";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Resposta inválida do PlugBoleto"))) << e.what();
    }
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT id_integracao_plugboleto FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 2")).isNull());
    // The log keeps the refusal and names the title whose reply could not be read.
    const QString texto = log.toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("Boleto com o título nosso número 12345670000000001 não foi incluído."))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("foi interrompido: Resposta inválida do PlugBoleto"))) << texto.toStdString();
}

// The user cancels the second title's registration: the batch stops with the cancel, the first
// title keeps its id and the log says so, and warns that the second may exist at the platform.
TEST_F(PlugBoleto, EnvioCanceladoNoMeioDoLoteMostraOQueFoiIncluidoEOQueFicouIncerto)
{
    // The server's thread answers the cancelled request after this body has returned: the
    // counter is shared with it, never a local of the body.
    auto chamadas = std::make_shared<std::atomic<int>>(0);
    servidor.server().Post("/api/v1/boletos/lote", [chamadas](const httplib::Request&, httplib::Response& r) {
        const int n = ++*chamadas;
        // Only the second request is held back, which leaves time for the progress window to show
        // and be clicked while title 1 has already been answered.
        if (n == 2) std::this_thread::sleep_for(std::chrono::seconds(4));
        // The id carries the request number, "ab-1" and then "ab-2". Even the late second reply
        // reports success, so a NULL id on title 2 shows that the reply to a cancelled request is
        // not stored.
        r.set_content(R"({"_dados":{"_sucesso":[{"idintegracao":"ab-)" + std::to_string(n) + R"("}],"_falha":[]}})", "application/json");
    });
    // Title 2 needs its own bank number so that the log can name the uncertain boleto.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = '12345670000000002' WHERE sequencial_titulo_receber = 2"));
    inicia();
    titulos.open();
    QTextEdit log;
    bool cancelou = false;
    try {
        korva::test::CancelamentoHttp cancelamento;
        plugboleto::EnviaBoletosPlugBoleto(nullptr, titulos, observacoes, &log);
        // Reached only when the call returned without an exception. With no window clicked there
        // was nothing to test, so the test is skipped; with a click, a normal return is an error.
        cancelou = cancelamento.cancelou;
        if (!cancelou) GTEST_SKIP() << "the HTTP layer showed no progress window to cancel";
        ADD_FAILURE() << "cancelled batch ended normally";
    } catch (const platform::net::Error& e) {
        EXPECT_EQ(e.kind(), platform::net::Error::Kind::Cancelled);
        EXPECT_TRUE(e.message().contains(QStringLiteral("cancelada pelo usuário"))) << e.what();
    }
    EXPECT_EQ(coluna("SELECT id_integracao_plugboleto FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 1"),
              QStringLiteral("ab-1"));
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT id_integracao_plugboleto FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = 2")).isNull());
    const QString texto = log.toPlainText();
    EXPECT_TRUE(texto.contains(QStringLiteral("Boleto com título nosso número 12345670000000001 foi incluído."))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("O envio do boleto com título nosso número 12345670000000002 foi cancelado pelo usuário."
                                              " O PlugBoleto pode tê-lo registrado: consulte-o antes de enviá-lo de novo.")))
        << texto.toStdString();
}

// Title 1 is printable and its PDF is stored; title 2 fails and aborts the run. The row of title 1
// must survive that abort, and a second run must not store it again.
TEST_F(PlugBoleto, ASituacaoImprimivelGuardaOPdfUmaVezEFalhaParaTudo)
{
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET id_integracao_plugboleto = 'id-' || sequencial_titulo_receber"
                                  " WHERE sequencial_titulo_receber IN (1, 2)"));
    servidor.server().Get("/api/v1/boletos", [](const httplib::Request& q, httplib::Response& r) {
        // Accepts the parameter in either spelling, so the same route serves both forms of the
        // query.
        const std::string id = q.has_param("IdIntegracao") ? q.get_param_value("IdIntegracao") : q.get_param_value("idIntegracao");
        const std::string situacao = id == "id-2" ? "FALHA_IMPRESSAO" : "EMITIDO";
        r.set_content(R"({"_dados":[{"situacao":")" + situacao + R"(","idintegracao":")" + id + R"(","motivo":"CEP inválido"}]})",
                      "application/json");
    });
    servidor.server().Post("/api/v1/boletos/impressao/lote", [](const httplib::Request& q, httplib::Response& r) {
        // Looks for the id as plain text in the body. Title 2 gets a failure without a protocol,
        // and any other request gets P77, the last path segment of the PDF route below.
        if (q.body.find("id-2") != std::string::npos)
            r.set_content(R"({"_status":"FALHA"})", "application/json");
        else
            r.set_content(R"({"_dados":{"protocolo":"P77"}})", "application/json");
    });
    servidor.server().Get("/api/v1/boletos/impressao/lote/P77", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("%PDF-1.4 boleto", "application/pdf");
    });
    inicia();
    titulos.open();
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Atenção! Boleto em situação de Falha"));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("CEP inválido"));
    EXPECT_THROW(plugboleto::ConsultaSituacaoBoleto(nullptr, titulos, QStringLiteral("GESTAO_VENDAS"), QString(), QStringLiteral("E-DOC")),
                 platform::db::Abort);
    // Reads the row count, origin and file name in one go. For title 1 on 5 March 2024 the text
    // would be "1/A/pb_05-03-2024_id-1.pdf".
    EXPECT_EQ(coluna("SELECT COUNT(*) || '/' || MAX(origem) || '/' || MAX(nome_arquivo) FROM korva_fin.titulo_receber_boleto"
                     " WHERE sequencial_titulo_receber = 1"),
              QStringLiteral("1/A/pb_%1_id-1.pdf").arg(QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT boleto_impresso FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 1"))
                  .toByteArray(),
              QByteArray("%PDF-1.4 boleto"));

    // Title 1 alone again: already stored, nothing new.
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET id_integracao_plugboleto = NULL WHERE sequencial_titulo_receber = 2"));
    // The open dataset still holds the rows it fetched earlier, so it is reopened to see that
    // title 2 no longer has an id. No dialog is declared for the run that follows.
    titulos.close();
    titulos.open();
    plugboleto::ConsultaSituacaoBoleto(nullptr, titulos, QStringLiteral("GESTAO_VENDAS"), QString(), QStringLiteral("E-DOC"));
    // Counts the whole table, which rules out both a second copy for title 1 and a row for title
    // 2.
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto"), QStringLiteral("1"));
}

// "FALHA" is not a printable situation, yet the client must still ask for the print once, show the
// reason and abort, rather than end quietly with nothing stored.
TEST_F(PlugBoleto, UmBoletoEmFalhaEhPedidoEAvisaEmVezDeFicarSemBoleto)
{
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET id_integracao_plugboleto = 'id-' || sequencial_titulo_receber"
                                  " WHERE sequencial_titulo_receber = 1"));
    int pedidos = 0;
    servidor.server().Get("/api/v1/boletos", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"_dados":[{"situacao":"FALHA","idintegracao":"id-1","motivo":"Conta sem convênio"}]})", "application/json");
    });
    servidor.server().Post("/api/v1/boletos/impressao/lote", [&](const httplib::Request&, httplib::Response& r) {
        ++pedidos;
        r.set_content(R"({"_status":"FALHA"})", "application/json");
    });
    inicia();
    titulos.open();
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Atenção! Boleto em situação de Falha"));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Conta sem convênio"));
    EXPECT_THROW(plugboleto::ConsultaSituacaoBoleto(nullptr, titulos, QStringLiteral("GESTAO_VENDAS"), QString(), QStringLiteral("E-DOC")),
                 platform::db::Abort);
    // Exactly one print request: zero would mean the title was silently skipped, and more would
    // mean a refused request was repeated.
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM korva_fin.titulo_receber_boleto WHERE sequencial_titulo_receber = 1"), QStringLiteral("0"));
}

TEST_F(PlugBoleto, OPdfDeTodosOsTitulosVaiParaAPastaPrivadaEEhImpresso)
{
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET id_integracao_plugboleto = 'id-' || sequencial_titulo_receber"
                                  " WHERE sequencial_titulo_receber IN (1, 2)"));
    std::string pedidoImpressao;
    servidor.server().Get("/api/v1/boletos", [](const httplib::Request& q, httplib::Response& r) {
        // One query asks for both titles, with the ids joined by a comma. This check runs on a
        // server thread, where a failed EXPECT is recorded without ending the handler.
        EXPECT_EQ(q.get_param_value("IdIntegracao"), "id-1,id-2");
        r.set_content(R"({"_dados":[{"situacao":"EMITIDO","idintegracao":"id-1"},{"situacao":"SALVO","idintegracao":"id-2"}]})",
                      "application/json");
    });
    servidor.server().Post("/api/v1/boletos/impressao/lote", [&](const httplib::Request& q, httplib::Response& r) {
        pedidoImpressao = q.body;
        r.set_content(R"({"_dados":{"protocolo":"L1"}})", "application/json");
    });
    servidor.server().Get("/api/v1/boletos/impressao/lote/L1", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("%PDF-1.4 lote", "application/pdf");
    });
    inicia();
    // titulos is passed closed here, unlike in the registration and situation tests.
    plugboleto::BaixaPdfBoleto(nullptr, titulos, QStringLiteral("Print"), QString(), nullptr);
    // Title 2 is "SALVO", which is not printable, so only id-1 enters the print request. The text
    // is compared whole, including the member order.
    EXPECT_EQ(pedidoImpressao, R"({"TipoImpressao":0,"Boletos":["id-1"]})");
    ASSERT_EQ(impressos.size(), 1);
    EXPECT_EQ(QFileInfo(impressos[0]).absolutePath(), PastaArquivosPrivados());
    EXPECT_TRUE(QFileInfo(impressos[0]).fileName().startsWith(QStringLiteral("BRIVANTOPlugBoleto_"))) << impressos[0].toStdString();
    // Qt also reports what the current user may do, through the ReadUser and WriteUser flags.
    // Those are masked out, and what remains must be owner access alone, with nothing for the
    // group or others.
    EXPECT_EQ(QFileInfo(impressos[0]).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file must still be there after the call, holding exactly the bytes the server sent.
    QFile f(impressos[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 lote"));
}

// A 401 without a body ends the operation with a warning and an Abort, before any file reaches the
// print action.
TEST_F(PlugBoleto, UmErroDeAutorizacaoDaPlataformaAvisaETermina)
{
    conn().execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET id_integracao_plugboleto = 'x' WHERE sequencial_titulo_receber = 1"));
    servidor.server().Get("/api/v1/boletos", [](const httplib::Request&, httplib::Response& r) { r.status = 401; });
    inicia();
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos."));
    EXPECT_THROW(plugboleto::BaixaPdfBoleto(nullptr, titulos, QStringLiteral("Print"), QString(), nullptr), platform::db::Abort);
    EXPECT_TRUE(impressos.isEmpty());
}

TEST(TextosPlugBoleto, EscapesAcentosEHexadecimal)
{
    EXPECT_EQ(TFMXUtils::ReplaceHexToString(QStringLiteral("a\\u00e7\\u00E7o")), QStringLiteral("açço"));
    // Both bytes of an escape are kept: the euro sign stays the euro sign.
    EXPECT_EQ(TFMXUtils::ReplaceHexToString(QStringLiteral("\\u20AC 10")), QStringLiteral("€ 10"));
    // "G" is not a hexadecimal digit, so the escape raises an error instead of passing through
    // unchanged.
    EXPECT_THROW(TFMXUtils::ReplaceHexToString(QStringLiteral("\\u12G4")), std::runtime_error);
    EXPECT_EQ(TFMXUtils::RemoveAcento(QStringLiteral("Situação Ágil")), QStringLiteral("Situacao Agil"));
    // Each character gives two digits: "A" is 41, the control character keeps its leading zero as
    // 01, and "ç" is E7. Without that zero the text could not be split back into characters.
    const QString todos = QStringLiteral("A\u0001ç");
    EXPECT_EQ(TFMXUtils::StringToHex(todos), QStringLiteral("4101E7"));
    EXPECT_EQ(TFMXUtils::HexToString(QStringLiteral("4101E7")), todos);
    EXPECT_EQ(TFMXUtils::ReplaceCommaText(QStringLiteral("\"a\",\"b\"")), QStringLiteral("a,b"));
    EXPECT_TRUE(plugboleto::SituacaoImprimivel(QStringLiteral("emitido")));
    // An empty situation counts as not printable, and the comparison ignores case both for
    // accepted and for refused words.
    for (const char* s : {"SALVO", "falha", "Rejeitado", ""})
        EXPECT_FALSE(plugboleto::SituacaoImprimivel(QString::fromLatin1(s))) << s;
}

// Pins the size of each map and how values are converted. A member added or removed has to be
// matched here, because the platform receives exactly these names.
TEST_F(PlugBoleto, OMapaDeCamposTemOs58MembrosEOsTiposDoValor)
{
    EXPECT_EQ(CamposBoleto().count(), 58);
    // Index 57 is the last of the 58 members, so this also catches a change at the end of the
    // order.
    EXPECT_EQ(CamposBoleto()[57].NomeColunaAPI(), QStringLiteral("TituloTipoCobranca"));
    EXPECT_EQ(CamposCedente().count(), 11);
    EXPECT_EQ(CamposConta().count(), 10);
    EXPECT_EQ(CamposConvenio().count(), 15);
    ASSERT_NE(CamposBoleto().procura(QStringLiteral("valor")), nullptr);

    platform::db::Query q;
    // The cast makes the column a decimal number, which comes out as "1.234,50"; the text column
    // loses its accent on the way.
    q.sql().add(QStringLiteral("SELECT CAST(1234.5 AS NUMBER(15,2)) valor, 'ÁGUA' local_pagamento FROM dual"));
    q.open();
    ordered_json o = ordered_json::object();
    AdicionaMembros(CamposBoleto(), q, o);
    EXPECT_EQ(o["TituloValor"], "1.234,50");
    EXPECT_EQ(o["TituloLocalPagamento"], "AGUA");
    platform::db::Query semValor;
    // None of the mapped columns exists in this dataset. The members are still written, with a
    // default that depends on their type: the number 0 for the amount and an empty text for the
    // discount code.
    semValor.sql().add(QStringLiteral("SELECT 1 x FROM dual"));
    semValor.open();
    ordered_json s = ordered_json::object();
    AdicionaMembros(CamposBoleto(), semValor, s);
    EXPECT_EQ(s["TituloValor"], 0);
    EXPECT_EQ(s["TituloCodDesconto"], "");
    ordered_json impressao = ordered_json::object();
    AdicionaMembros(CamposImpressao(), semValor, impressao);
    // This single member is how the print request starts in the test of the PDF of all titles.
    EXPECT_EQ(impressao.dump(), R"({"TipoImpressao":0})");
}

} // namespace
