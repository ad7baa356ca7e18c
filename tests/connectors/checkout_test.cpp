// Card checkout of sales orders against a loopback checkout service and the demo database:
// the connection (methods, paths, authentication, failures, the call log) and the client
// (capture limited to the invoice, its refusals, link and payment queries, the token).
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/connectors/CancelamentoHttp.h"

#include "connectors/BrivantoCheckout_API_Conn.h"
#include "connectors/Cielo_API_Checkout.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace BrivantoCheckout_API_Conn;
using Cielo_API_Checkout::CodigoStatusCielo;
using Cielo_API_Checkout::TCieloCheckout;

namespace {

// A port of 127.0.0.1 that nothing listens on: bound to take a free number, then closed.
int portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero from the initialisation, which asks the system to choose a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // bind() does not report the port it chose, so getsockname() reads it back, in network byte
    // order.
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// Builds the expected text with the same helper the integration code offers. Failures of the
// connection are compared with this JSON object, while refusals by the client itself are compared
// with plain text.
QString erro(const QString& mensagem) { return QString::fromStdString(Webhooks_API_Conn::JsonErro(mensagem).dump()); }

// The columns of an order that the client's operations change, read as text for direct comparison.
struct Pedido {
    QString idLink, orderNumber, situacao, cartao;
};

// One row of the card history. The status is the numeric code that CodigoStatusCielo gives, and
// the value is in reais, not in cents as on the wire.
struct Historico {
    QString operacao;
    double valor;
    int status;
    QString bandeira;
};

// The demo's checkout API switched on at the loopback server, with a token still valid.
class Checkout : public korva::test::BizDbTest {
protected:
    korva::test::LoopbackServer servidor;
    std::mutex m;
    // A request as the server saw it. The target keeps its query string and percent escapes, so
    // the tests can check exactly what was put on the wire.
    struct Chamada {
        std::string metodo, alvo, corpo, autorizacao;
    };
    std::vector<Chamada> chamadas;
    // These two form the answer to every request except the token one. Tests change them between
    // calls to play the service's different replies.
    int status = 200;
    std::string resposta = R"({"status":7})";
    // Kept apart from the general reply and sent with status 200, so a test that makes the service
    // fail does not also break the token renewal.
    std::string respostaToken = R"({"access_token":"token-novo","token_type":"bearer","expires_in":1200})";
    int atrasoMs = 0;
    qint64 api = 0;
    // The highest history id before the test acts; historicoNovo() returns only rows above it.
    qint64 ultimoHistoricoDemo = 0;

    void SetUp() override
    {
        bizdb.allowOwnSessions();
        // One handler for all methods: it records the request, waits if told to, and answers.
        // Recording comes first, so even a request whose caller gives up is listed.
        auto responde = [this](const httplib::Request& req, httplib::Response& res) {
            {
                // The lock ends with this block, before the delay, so the test can read the list
                // while a slow answer is still pending.
                std::lock_guard<std::mutex> l(m);
                chamadas.push_back({req.method, req.target, req.body, req.get_header_value("Authorization")});
            }
            if (atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs));
            // The token path is compared whole and answered before the configurable reply is
            // considered.
            if (req.target == "/checkout/public/v2/token") {
                res.status = 200;
                res.set_content(respostaToken, "application/json");
                return;
            }
            res.status = status;
            res.set_content(resposta, "application/json");
        };
        // The pattern matches any path, so a call to a wrong address is answered and recorded, and
        // the check on the target then shows it.
        servidor.server().Get(R"(/.*)", responde);
        servidor.server().Post(R"(/.*)", responde);
        servidor.server().Put(R"(/.*)", responde);
        servidor.server().Delete(R"(/.*)", responde);
        servidor.server().Patch(R"(/.*)", responde);
        servidor.start();
        api = conn().scalar(u"SELECT id_integracao_api FROM korva_mat.integracao_api WHERE nome = 'Checkout Cielo'"_s).toLongLong();
        // The lookup gives 0 when the demo has no such API, and nothing after this would make
        // sense.
        ASSERT_GT(api, 0);
        ultimoHistoricoDemo =
            conn().scalar(u"SELECT MAX(id_historico_transacao_cartao) FROM korva_ven.historico_transacao_cartao"_s).toLongLong();
        // This address ends in a slash while a later test sets it without one. The expected
        // targets have a single slash between the parts in both forms.
        apontaPara(servidor.base() + u"/checkout/"_s);
        // With a day of validity left, an operation sends only its own request. Tests of the
        // renewal move this date into the past or clear it.
        conn().executeAutonomous(u"UPDATE korva_mat.integracao_api SET token = 'token-vigente', validade_token = :1"
                                 " WHERE id_integracao_api = :2"_s,
                                 {QDateTime::currentDateTime().addDays(1), api});
    }

    void apontaPara(const QString& url)
    {
        // Also switches the API on, so a test that redirects it does not depend on the state left
        // by the demo data.
        conn().executeAutonomous(u"UPDATE korva_mat.integracao_api SET url = :1, ativa = 1 WHERE id_integracao_api = :2"_s,
                                 {url, api});
    }

    QString idApi() const { return QString::number(api); }

    // Returns a copy taken under the lock, so the caller can go through it while the server thread
    // adds new calls.
    std::vector<Chamada> recebidas()
    {
        std::lock_guard<std::mutex> l(m);
        return chamadas;
    }

    // Reads the order again from the database at each call, so comparing two calls shows what an
    // operation changed. Order 7101 is the demo order that most tests use.
    Pedido pedido(int seq = 7101)
    {
        auto st = conn().prepare(u"SELECT id_link, order_number_link, situacao, cartao_situacao FROM korva_ven.pedido"
                                 " WHERE sequencial_pedido = :1"_s);
        st->bind(0, seq);
        st->execute();
        st->next();
        return {st->asString(0), st->asString(1), st->asString(2), st->asString(3)};
    }

    // History rows written after the demo's two.
    std::vector<Historico> historicoNovo(int seq = 7101)
    {
        std::vector<Historico> h;
        // Sorting by id returns the rows in the order they were written, which the tests use when
        // they index them or take the last one.
        auto st = conn().prepare(u"SELECT operacao, valor, status, bandeira FROM korva_ven.historico_transacao_cartao"
                                 " WHERE sequencial_pedido = :1 AND id_historico_transacao_cartao > :2"
                                 " ORDER BY id_historico_transacao_cartao"_s);
        // Bind positions count from 0, while the placeholders in the SQL start at :1.
        st->bind(0, seq);
        st->bind(1, ultimoHistoricoDemo);
        st->execute();
        while (st->next()) h.push_back({st->asString(0), st->asDouble(1), int(st->asInt64(2)), st->asString(3)});
        return h;
    }

    // The log key is the order number that was passed with the call.
    int linhasDeLog(const QString& chave)
    {
        return conn().scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE chave = :1"_s, {chave}).toInt();
    }
};

// ------------------------------------------------------------------ the order query

// The instalments of the order's payment condition; a condition by emission day counts only
// the instalments whose day range holds the day the order was emitted.
class PedidoDoCheckout : public korva::test::BizDbTest {
protected:
    int parcelas()
    {
        // Runs the SQL the client itself uses, so a change to that query is tested here without a
        // copy to maintain.
        platform::db::Query q(Cielo_API_Checkout::SqlPedido());
        q.paramByName(u"SEQUENCIAL_PEDIDO"_s).setAsFloat(7101);
        q.open();
        return q.fieldByName(u"PARCELAS"_s).asInteger();
    }
};

TEST_F(PedidoDoCheckout, ParcelasDaCondicaoPeloDiaDaEmissao)
{
    struct Caso {
        const char* emissao;
        const char* tipo;      // nullptr: a condition by days only
        int parcelas;
    };
    // Day 15 closes the first range, with two instalments, and day 16 opens the second, with one.
    // Type "N" and no type at all ignore the emission day and count all three.
    const Caso casos[] = {
        {"2024-03-01", "D", 2},    // the demo order: first fortnight, 30 and 45 days
        {"2024-03-15", "D", 2},
        {"2024-03-16", "D", 1},
        {"2024-03-31", "D", 1},
        {"2024-03-20", nullptr, 3},
        {"2024-03-20", "N", 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.emissao) + " " + (c.tipo ? c.tipo : "-"));
        conn().execute(u"UPDATE korva_ven.pedido SET data_emissao = TO_DATE(:1, 'YYYY-MM-DD') WHERE sequencial_pedido = 7101"_s,
                       {QString::fromLatin1(c.emissao)});
        // An empty QVariant binds NULL, which stands for a condition without a type.
        conn().execute(u"UPDATE korva_ven.condicao_pagamento SET tipo_pagamento = :1 WHERE id_condicao_pagamento = 72"_s,
                       {c.tipo ? QVariant(QString::fromLatin1(c.tipo)) : QVariant()});
        EXPECT_EQ(parcelas(), c.parcelas);
    }
    // An order without a payment condition must still return its row, with zero instalments.
    conn().execute(u"UPDATE korva_ven.pedido SET id_condicao_pagamento = NULL WHERE sequencial_pedido = 7101"_s);
    EXPECT_EQ(parcelas(), 0);
}

// ------------------------------------------------------------------ the connection

TEST(StatusCielo, TextoDaCodigoSemDiferencaDeMaiusculasAscii)
{
    struct Caso { const char* texto; int codigo; };
    // Portuguese and English words lead to the same code. Only ASCII letters ignore case, so "NÃO
    // FINALIZADO" gives 6 but "não finalizado" gives 0. Blanks are not trimmed, and an unknown or
    // empty text also gives 0.
    const Caso casos[] = {
        {"PENDENTE", 1}, {"pending", 1}, {"Pago", 2}, {"PAID", 2}, {"negado", 3}, {"Denied", 3}, {"EXPIRADO", 4},
        {"expired", 4}, {"Cancelado", 5}, {"CANCELED", 5}, {"anulado", 5}, {"Voided", 5}, {"NÃO FINALIZADO", 6},
        {"not finished", 6}, {"autorizado", 7}, {"AUTHORIZED", 7}, {"chargeback", 8},
        {"não finalizado", 0}, {"PAGO ", 0}, {"", 0}, {"REFUNDED", 0},
    };
    for (const Caso& c : casos) EXPECT_EQ(CodigoStatusCielo(QString::fromUtf8(c.texto)), c.codigo) << c.texto;
}

TEST(CamposJson, PrimeiroValorNaoVazioEmProfundidade)
{
    struct Caso { const char* json; const char* campo; const char* valor; };
    // In the first case the empty "Status" inside "a" is passed over and "PAID" inside "b" is
    // found before the outer "x". Keys are compared without case or surrounding blanks. A list
    // that starts with a plain value is not searched, characters outside ASCII become "?", and
    // text that is not JSON gives an empty result.
    const Caso casos[] = {
        {R"({"a":{"Status":""},"b":[{"status":"PAID"}],"status":"x"})", "status", "PAID"},
        {R"({" ID ":"7","id":"8"})", "id", "7"},
        {R"({"lista":[1,{"id":"9"}]})", "id", ""},
        {R"({"nome":"São Paulo"})", "nome", "S?o Paulo"},
        {"não é json", "id", ""},
        {R"(["id"])", "id", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TCieloCheckout::getCamposJsonString(QString::fromUtf8(c.json), QString::fromLatin1(c.campo)),
                  QString::fromUtf8(c.valor)) << c.json;
}

// Checks how each operation letter turns into an HTTP method and how the address is built from the
// API's base, the resource path and the parameter.
TEST_F(Checkout, CadaLetraUsaSeuMetodoComOCorpoEOCaminhoDoServico)
{
    struct Caso { const char* letra; const char* metodo; const char* parametro; const char* alvo; };
    // A non-empty parameter is added after a slash and keeps its own query string, as in
    // "abc/capture?amount=5". An empty one leaves no slash at the end.
    const Caso casos[] = {
        {"I", "POST", "", "/checkout/public/v2/orders"},
        {"U", "PUT", "abc/capture?amount=5", "/checkout/public/v2/orders/abc/capture?amount=5"},
        {"G", "GET", "abc", "/checkout/public/v2/orders/abc"},
        {"D", "DELETE", "abc", "/checkout/public/v2/orders/abc"},
        {"X", "PATCH", "abc", "/checkout/public/v2/orders/abc"},
    };
    for (const Caso& c : casos) {
        TBrivantoCheckoutConn conexao;
        int st = 0;
        QString retorno;
        Json corpo = Json::object();
        corpo["valor"] = "1";
        const QString letra = QString::fromLatin1(c.letra);
        // The last two flags are the ones CasoFalha calls verifica and vigente; they matter for a
        // 404 and change nothing in these successful calls.
        EXPECT_EQ(conexao.RequestJson(idApi(), letra, u"/public/v2/orders"_s, u"CapturarTransacao"_s, u"7101"_s, corpo,
                                      QString::fromLatin1(c.parametro), st, retorno, letra, TAutenticacao::OAUTH2, false, true),
                  u"OK"_s);
        EXPECT_EQ(st, 200);
        EXPECT_EQ(retorno, QString::fromStdString(resposta));
        const auto r = recebidas();
        // Needed before the calls to back() below, which are undefined on an empty vector.
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().metodo, c.metodo);
        EXPECT_EQ(r.back().alvo, c.alvo);
        if (r.back().metodo != "GET") {      // the loopback server does not read the body of a GET
            EXPECT_EQ(r.back().corpo, R"({"valor":"1"})") << c.letra;
        }
        EXPECT_EQ(r.back().autorizacao, "Bearer token-vigente");
    }
    // BASIC: the API's login
    TBrivantoCheckoutConn conexao;
    int st = 0;
    QString retorno;
    // Here the resource path comes without its leading slash and the resource name is empty. Only
    // the authorisation header is checked: login and password joined by a colon and encoded in
    // Base64.
    conexao.RequestJson(idApi(), u"I"_s, u"public/v2/token"_s, QString(), u"7101"_s, Json::object(), QString(), st, retorno,
                        u"I"_s, TAutenticacao::BASIC, false, true);
    EXPECT_EQ(recebidas().back().autorizacao, "Basic " + QByteArray("VALEVERDE:demonstracao").toBase64().toStdString());
}

// The connection's own session (the shared connection's parameters, the user's role) serves the
// lookups and the log: when it cannot open, the call answers the error object with the reason,
// sends nothing and never raises.
TEST_F(Checkout, SemSessaoPropriaAChamadaDevolveOMotivoSemEnviar)
{
    const std::size_t antes = recebidas().size();
    struct Caso { const char* parametro; const char* valor; const char* mensagem; };
    // A blank server name stops the connection with the program's own message. A wrong password
    // reaches the database, whose ORA-01017 error must appear in the answer.
    const Caso casos[] = {
        {"SERVER NAME", "", "Não foi possível conectar ao banco de dados."},
        {"PASSWORD", "nao-e-esta", "ORA-01017"},
    };
    for (const Caso& c : casos) {
        // Repeated for each case, because the previous one left a connection parameter changed.
        bizdb.allowOwnSessions();
        db().setParam(QString::fromLatin1(c.parametro), QString::fromLatin1(c.valor));
        TBrivantoCheckoutConn conexao;
        int st = 0;
        QString retorno;
        const QString r = conexao.RequestJson(idApi(), u"I"_s, u"public/v2/orders"_s, u"CapturarTransacao"_s, u"7101"_s,
                                              Json::object(), QString(), st, retorno, u"I"_s, TAutenticacao::OAUTH2, false, true);
        // Looks only for the expected part, since the reason sits inside the error object and may
        // come with more text from the driver.
        EXPECT_TRUE(r.contains(QString::fromUtf8(c.mensagem))) << c.parametro << ": " << r.toStdString();
        // RecursoHabilitado reports the same problem differently: it raises EIntegracao where
        // RequestJson returns the error object.
        EXPECT_THROW(conexao.RecursoHabilitado(idApi(), u"CapturarTransacao"_s), Webhooks_API_Conn::EIntegracao);
    }
    EXPECT_EQ(recebidas().size(), antes);
}

// One failing reply and what must come of it. verifica asks for a 404 to be read as an expired
// link, and vigente says the authorisation is still in force, which makes the 404 a failure again.
struct CasoFalha {
    const char* nome;
    int status;
    const char* corpo;
    bool verifica, vigente;
    const char* resultado;     // nullptr: "OK"
    const char* situacaoLog;
};

// Joins the loopback fixture with the case table, so each case runs with its own server and its
// own database state.
class FalhaDaChamada : public Checkout, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(FalhaDaChamada, DaOResultadoORetornoEOLog)
{
    const CasoFalha& c = GetParam();
    // These are the fixture's fields that the server answers with, so they must be set before the
    // request goes out.
    status = c.status;
    resposta = c.corpo;
    TBrivantoCheckoutConn conexao;
    int st = 0;
    QString retorno;
    const QString r = conexao.RequestJson(idApi(), u"G"_s, u"public/v1/products"_s, u"ConsultarPagamentoIDLink"_s, u"7101"_s,
                                          Json::object(), u"L1/payments"_s, st, retorno, u"G"_s, TAutenticacao::OAUTH2,
                                          c.verifica, c.vigente);
    EXPECT_EQ(r, c.resultado ? erro(QString::fromUtf8(c.resultado)) : u"OK"_s);
    // The status is the one the service sent, even when the result is "OK": an expired link
    // returns "OK" together with 404.
    EXPECT_EQ(st, c.status);
    auto linha = conn().prepare(u"SELECT situacao, json_retorno, mensagem_retorno, identificador FROM korva_mat.integracao_log"
                                " WHERE chave = '7101'"_s);
    linha->execute();
    // Without a log row there is nothing to read, so the test stops here.
    ASSERT_TRUE(linha->next());
    EXPECT_EQ(linha->asString(0), QString::fromUtf8(c.situacaoLog));
    // A failure is logged as the error object, in both the reply and the message column, while the
    // caller still receives the service's raw body.
    if (c.resultado) {
        EXPECT_EQ(retorno, QString::fromUtf8(c.corpo));       // the reply stays for the caller
        EXPECT_EQ(linha->asString(1), r);
        EXPECT_EQ(linha->asString(2), r);
    } else {
        // For an expired link the caller gets a made-up reply with the shape of a payment query.
        // The log keeps the JSON column empty, since the service sent no body.
        const Json expirado = Json::parse(retorno.toStdString());
        EXPECT_EQ(expirado["orders"][0]["payment"]["status"], "EXPIRED");
        EXPECT_EQ(expirado["orders"][0]["payment"]["price"], "0");
        EXPECT_TRUE(linha->asString(1).isEmpty());
    }
    // The operation is a query in each of these cases, and the log marks it so whether it failed
    // or not.
    EXPECT_EQ(linha->asString(3), u"CONSULTA"_s);
}

// The first three cases send the same 404 and differ only in the two flags. A 4xx is logged as
// pending on the client side and a 502 on the server side. The error text is a fixed prefix plus
// the body, so an empty body leaves the blank at its end. The last argument names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(Checkout, FalhaDaChamada, ::testing::Values(
    CasoFalha{"LinkExpiradoViraRespostaDeExpirado", 404, "", true, false, nullptr, "Integração Pendente (Cliente)"},
    CasoFalha{"SemPedirAVigenciaO404Falha", 404, "", false, false, "Erro ao executar ", "Integração Pendente (Cliente)"},
    CasoFalha{"AutorizacaoVigenteO404Falha", 404, "", true, true, "Erro ao executar ", "Integração Pendente (Cliente)"},
    CasoFalha{"RecusaComCorpo", 400, R"({"message":"Pedido inválido"})", false, true,
              R"(Erro ao executar {"message":"Pedido inválido"})", "Integração Pendente (Cliente)"},
    CasoFalha{"ErroDoServidor", 502, "Bad gateway", true, false, "Erro ao executar Bad gateway",
              "Integração Pendente (Servidor)"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Checkout, RespostaDeExpiradoTemAsDatasEmUtc)
{
    const Json j = TBrivantoCheckoutConn::RespostaLinkExpirado();
    // rfind with position 0 matches only at the start, so this is a "starts with" check. It pins
    // the order of the first members up to the date, which changes from run to run.
    EXPECT_EQ(j.dump().rfind(R"({"$id":"1","productId":"","createdDate":)", 0), 0u) << j.dump();
    const QString data = QString::fromStdString(j["createdDate"].get<std::string>());
    ASSERT_TRUE(data.endsWith(u'Z')) << data.toStdString();
    // The final "Z" makes Qt read the date as UTC. Comparing with the current UTC time, within 5
    // seconds, would expose a local time merely labelled as UTC.
    const QDateTime lida = QDateTime::fromString(data, Qt::ISODateWithMs);
    EXPECT_LT(std::abs(lida.secsTo(QDateTime::currentDateTimeUtc())), 5);
    // The nested objects continue the "$id" numbering with 2 and 3, and price and instalments are
    // texts, not numbers.
    EXPECT_EQ(j["orders"][0].dump().rfind(R"({"$id":"2","orderNumber":"","createdDate":)", 0), 0u);
    EXPECT_EQ(j["orders"][0]["payment"].dump().rfind(R"({"$id":"3","price":"0","numberOfPayments":"1","createdDate":)", 0), 0u);
    EXPECT_EQ(j["orders"][0]["payment"]["status"], "EXPIRED");
}

// A transport problem has to come back as a result. Each case breaks the call in its own way, and
// the end of the loop puts the address and the delay back for the next one.
TEST_F(Checkout, ConexaoRecusadaLentaOuSemEnderecoNuncaLevanta)
{
    struct Caso { const char* nome; std::function<void()> prepara; int tempoMs; QString resultado; int status; };
    // The slow case waits 1500 ms on the server against a limit of 300 ms. The status stays 0 when
    // no HTTP answer arrived, while a missing address is reported as 500 although nothing was
    // sent.
    const Caso casos[] = {
        {"recusada", [this] { apontaPara(u"http://127.0.0.1:%1/"_s.arg(portaLivre())); }, 5000, erro(u"Erro ao executar "_s), 0},
        {"lenta", [this] { atrasoMs = 1500; }, 300, erro(u"Erro ao executar "_s), 0},
        {"sem endereço", [this] {
             conn().executeAutonomous(u"UPDATE korva_mat.integracao_api SET url = NULL WHERE id_integracao_api = :1"_s, {api});
         }, 5000, erro(u"URL API não informado."_s), 500},
    };
    for (const Caso& c : casos) {
        c.prepara();
        TBrivantoCheckoutConn conexao;
        conexao.TempoLimiteMs = c.tempoMs;
        int st = 0;
        QString retorno;
        const auto antes = std::chrono::steady_clock::now();
        EXPECT_EQ(conexao.RequestJson(idApi(), u"U"_s, u"public/v2/orders"_s, u"CapturarTransacao"_s, u"55"_s, Json::object(),
                                      u"x/capture"_s, st, retorno, u"U"_s, TAutenticacao::OAUTH2, false, true),
                  c.resultado) << c.nome;
        // The bound lies below the 5000 ms limit of the refused case, so a refusal has to be
        // noticed at once and not by waiting for the timeout.
        EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::milliseconds(4000)) << c.nome;
        EXPECT_EQ(st, c.status) << c.nome;
        // Removes the log rows of this case before the next one starts.
        conn().executeAutonomous(u"DELETE FROM korva_mat.integracao_log"_s);
        atrasoMs = 0;
        apontaPara(servidor.base() + u"/checkout"_s);
    }
}

TEST_F(Checkout, CertificadoQueNaoEhDeConfiancaNaoRecebeNada)
{
    korva::test::TempDir dir;
    const QString cert = dir.file(u"cert.pem"_s), key = dir.file(u"key.pem"_s);
    QProcess openssl;
    // The certificate names the right address in its subjectAltName. That leaves the unknown
    // issuer as the reason to reject it, which is the point of the test.
    openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s, u"1"_s,
                                 u"-subj"_s, u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                                 u"-keyout"_s, key, u"-out"_s, cert});
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) GTEST_SKIP() << "openssl could not make a certificate";
    httplib::SSLServer tls(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    ASSERT_TRUE(tls.is_valid());
    // Increased on the server's thread and read by the test, hence atomic.
    std::atomic<int> recebeu{0};
    tls.Put(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
        ++recebeu;
        res.set_content(R"({"status":2})", "application/json");
    });
    // Binding happens before the thread starts, so the port is known when the API's address is
    // written.
    const int porta = tls.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tls.listen_after_bind(); });
    // Waits up to about one second (500 times 2 ms) for the server to run. Otherwise the call
    // could fail because nobody was listening, and the test would pass for the wrong reason.
    for (int i = 0; i < 500 && !tls.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));

    apontaPara(u"https://127.0.0.1:%1/checkout"_s.arg(porta));
    TBrivantoCheckoutConn conexao;
    int st = 0;
    QString retorno;
    EXPECT_EQ(conexao.RequestJson(idApi(), u"U"_s, u"public/v2/orders"_s, u"CapturarTransacao"_s, u"7101"_s, Json::object(),
                                  u"a9f3c771/capture"_s, st, retorno, u"U"_s, TAutenticacao::OAUTH2, false, true),
              erro(u"Erro ao executar "_s));
    // The TLS handshake must fail before the request is written, so the handler does not run even
    // once.
    EXPECT_EQ(recebeu.load(), 0);
    // stop() makes the listening call return so that join() can finish. Destroying a thread that
    // was not joined would end the whole program.
    tls.stop();
    t.join();
}

// The log is secondary to the call. The second half drops the sequence that numbers the log rows,
// so the insert fails, and the request must still answer "OK".
TEST_F(Checkout, LogQueFalhaNaoMudaOResultadoENomeVazioNaoGrava)
{
    TBrivantoCheckoutConn conexao;
    int st = 0;
    QString retorno;
    // without a resource name nothing is logged
    EXPECT_EQ(conexao.RequestJson(idApi(), u"G"_s, u"public/v2/orders"_s, QString(), u"7101"_s, Json::object(), u"x"_s, st,
                                  retorno, u"G"_s, TAutenticacao::OAUTH2, false, true),
              u"OK"_s);
    EXPECT_EQ(linhasDeLog(u"7101"_s), 0);
    // a log that cannot be written does not fail the call
    conn().execute(u"DROP SEQUENCE korva_mat.sq_integracao_log"_s);
    EXPECT_EQ(conexao.RequestJson(idApi(), u"G"_s, u"public/v2/orders"_s, u"CapturarTransacao"_s, u"7101"_s, Json::object(),
                                  u"x"_s, st, retorno, u"G"_s, TAutenticacao::OAUTH2, false, true),
              u"OK"_s);
}

// ------------------------------------------------------------------ the client

// Every query and write of an operation goes through its checkout connection's own session:
// what it records stays whatever becomes of a transaction of the shared connection. Only on
// the server: on the file the caller's write transaction holds the whole file.
TEST_F(Checkout, OQueAOperacaoGravaFicaAposORollbackDaConexaoCompartilhada)
{
    if (!korva::test::BizDb::onServer()) GTEST_SKIP() << "só no servidor: a transação do arquivo trava o arquivo inteiro";
    // The transaction is opened on the shared connection before the capture and undone after it.
    // Anything the client wrote through that connection would vanish with it.
    db().startTransaction();
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"OK"_s);
    db().rollback();
    EXPECT_EQ(pedido().cartao, u"A"_s);
    // The history row is the real evidence here, because the order already reads "A" before a
    // capture, as the tests of refused captures show.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_ven.historico_transacao_cartao"
                            " WHERE sequencial_pedido = 7101 AND operacao = 'V'"_s).toInt(), 1);
}

// Follows one successful capture from the request to the order, the history and the log. The
// default reply carries status 7, which the capture accepts.
TEST_F(Checkout, CapturaLimitadaAoValorDaNota)
{
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"OK"_s);
    const auto r = recebidas();
    // Exactly one request: the token is still valid, so no renewal comes before the capture.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metodo, "PUT");
    // sent 3,080.00, invoiced 2,800.00: only the invoice is captured
    EXPECT_EQ(r[0].alvo, "/checkout/public/v2/orders/a9f3c771/capture?amount=280000");
    EXPECT_EQ(r[0].corpo, "{}");
    EXPECT_EQ(pedido().cartao, u"A"_s);
    const auto h = historicoNovo();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].operacao, u"V"_s);
    // The history stores 2800.0 in reais, whereas the request carried the same amount as 280000
    // cents.
    EXPECT_DOUBLE_EQ(h[0].valor, 2800.0);
    EXPECT_EQ(h[0].status, 7);
    EXPECT_EQ(linhasDeLog(u"7101"_s), 1);
}

// The amount depends on comparing the invoice with what was sent to the card: equal leaves it out,
// lower adds it as in the test above, and higher is refused.
TEST_F(Checkout, CapturaDoValorInteiroOuRecusadaAntesDeChamar)
{
    // titles that add up to what was sent: no amount in the path
    conn().execute(u"UPDATE korva_fin.titulo_receber SET valor = 3080 WHERE sequencial_titulo_receber = 7101"_s);
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(recebidas().back().alvo, "/checkout/public/v2/orders/a9f3c771/capture");
    // an invoice above what the card holds is refused before any call
    conn().execute(u"UPDATE korva_fin.titulo_receber SET valor = 3080.01 WHERE sequencial_titulo_receber = 7101"_s);
    const auto antes = recebidas().size();
    // Capture and cancellation share this check, so both run through a pointer to the member
    // function. The invoice exceeds the 3,080.00 by a single cent.
    for (auto op : {&TCieloCheckout::CapturarTransacao, &TCieloCheckout::CancelarTransacao})
        EXPECT_EQ((TCieloCheckout().*op)(u"7101"_s, retorno),
                  u"O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique."_s);
    EXPECT_EQ(recebidas().size(), antes);
}

// A capture the user cancels while the service is silent records nothing on the order, and
// answers (and logs) the cancel as a cancel, not as the service failing.
TEST_F(Checkout, CapturaCanceladaPeloUsuarioNaoGravaNadaEDizQueFoiCancelada)
{
    // Four seconds leave time for the progress window to appear and for the helper's timer to
    // click it.
    atrasoMs = 4000;
    QString retorno, r;
    {
        // The helper lives only in this block, so its timer no longer looks for windows while the
        // checks below read the database.
        korva::test::CancelamentoHttp cancelamento;
        r = TCieloCheckout().CapturarTransacao(u"7101"_s, retorno);
        if (!cancelamento.cancelou)
            GTEST_SKIP() << "the HTTP layer showed no progress window to cancel";
    }
    // The client does not raise the cancel as the boleto sending does; it returns an error object.
    // Only the start and end of the message are compared, leaving open the name in the middle.
    const QString texto = QString::fromStdString(Json::parse(r.toStdString()).at("message").get<std::string>());
    EXPECT_TRUE(texto.startsWith(u"A comunicação com "_s) && texto.endsWith(u" foi cancelada pelo usuário."_s)) << r.toStdString();
    EXPECT_FALSE(r.contains(u"Erro ao executar"_s));
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE chave = '7101'"
                             " AND mensagem_retorno LIKE '%cancelada pelo usuário%'"_s).toInt(), 1);
    // The order still reads "A", as it does before a capture; the empty history is what shows that
    // nothing was recorded.
    EXPECT_EQ(pedido().cartao, u"A"_s);
    EXPECT_TRUE(historicoNovo().empty());
}

TEST_F(Checkout, CapturaRecusadaPeloStatusNaoGravaNada)
{
    struct Caso { int status; const char* motivo; };
    // Codes 1 and 6 share one message because both mean the payment has not finished. The service
    // answers 200 in each case, so the refusal comes only from the status in the body.
    const Caso casos[] = {{1, "Transação em processamento"}, {6, "Transação em processamento"},
                          {3, "Transação não autorizada"}, {4, "Transação expirada"},
                          {5, "Transação cancelada pelo logista"}, {8, "Transação cancelada pelo cliente"}};
    for (const Caso& c : casos) {
        resposta = "{\"status\":" + std::to_string(c.status) + "}";
        QString retorno;
        EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno),
                  u"Erro ao capturar a transação: "_s + QString::fromUtf8(c.motivo));
        // The caller also receives the service's raw reply, even though the operation was refused.
        EXPECT_EQ(retorno, QString::fromStdString(resposta));
    }
    // a status out of the table captures nothing and says nothing
    resposta = R"({"status":"12"})";
    QString retorno;
    // The status comes as a text, "12", and is still read as a number. It does not give the
    // invalid-integer message that the next test expects for "sete".
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"OK"_s);
    EXPECT_TRUE(historicoNovo().empty());
    EXPECT_EQ(pedido().cartao, u"A"_s);
}

TEST_F(Checkout, RespostaDeErroOuMalFormadaNaoGravaNada)
{
    struct Caso { int status; const char* corpo; QString resultado; };
    // The 500 comes back as the connection's error object. The other replies arrive with status
    // 200 and are refused by the client in plain text: empty, without the field, or with a value
    // that is not a number.
    const Caso casos[] = {
        {500, "Falha interna", erro(u"Erro ao executar Falha interna"_s)},
        {200, "", u"Retorno da API vazio. Por favor verifique."_s},
        {200, R"({"situacao":7})", u"Retorno da API sem o campo \"status\"."_s},
        {200, R"({"status":"sete"})", u"'sete' não é um valor inteiro válido (campo \"status\")."_s},
    };
    for (const Caso& c : casos) {
        status = c.status;
        resposta = c.corpo;
        QString retorno;
        EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), c.resultado) << c.corpo;
    }
    status = 200;
    resposta = "{\"status\": 7";      // cut short
    QString retorno;
    // Only the start is compared, so the parser's own explanation may follow it.
    EXPECT_TRUE(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno).startsWith(u"Retorno da API não é um JSON válido"_s));
    EXPECT_TRUE(historicoNovo().empty());
    EXPECT_EQ(pedido().cartao, u"A"_s);
}

// A reply with status 5 is a success for a cancellation, while the same status refuses a capture.
// The second attempt is stopped by what the first one stored.
TEST_F(Checkout, CancelamentoGravaOEstornoERecusaOJaCancelado)
{
    resposta = R"({"status":5})";
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CancelarTransacao(u"7101"_s, retorno), u"OK"_s);
    // The amount follows the same rule as the capture: the invoice's 2,800.00, in cents.
    EXPECT_EQ(recebidas().back().alvo, "/checkout/public/v2/orders/a9f3c771/void?amount=280000");
    EXPECT_EQ(pedido().cartao, u"C"_s);
    ASSERT_EQ(historicoNovo().size(), 1u);
    EXPECT_EQ(historicoNovo()[0].operacao, u"C"_s);
    EXPECT_EQ(TCieloCheckout().CancelarTransacao(u"7101"_s, retorno),
              u"A Transação já está cancelado no sistema Cielo, Verifique."_s);
    // Still one request in total, so the second cancellation was refused without asking the
    // service.
    EXPECT_EQ(recebidas().size(), 1u);
}

// Order 7102 has a charge species that is not set up for the checkout; order 7103 has the right
// species but no link. Each check must stop the operation before anything is sent.
TEST_F(Checkout, PedidoEspecieELinkConferidosAntesDeChamar)
{
    conn().execute(u"INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_especie_cobranca)"
                   " VALUES (7102, 7102, 1, 10)"_s);
    conn().execute(u"INSERT INTO korva_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, id_especie_cobranca)"
                   " VALUES (7103, 7103, 1, 13)"_s);
    struct Caso { const char* id; QString (TCieloCheckout::*op)(const QString&, QString&); QString resultado; };
    const QString semPedido = u"Pedido não foi encontrado, Verifique."_s;
    const QString semLink = u"ID Link Checkout Cielo não localizado, Verifique."_s;
    // An id that is not a number is treated like an order that does not exist, with the same
    // message and without an exception.
    const Caso casos[] = {
        {"9999", &TCieloCheckout::CapturarTransacao, semPedido},
        {"abc", &TCieloCheckout::ConsultarLinkPagamento, semPedido},
        {"7102", &TCieloCheckout::CriarLinkPagamento, u"Espécie de Cobrança não configurada para Checkout Cielo, Verifique."_s},
        {"7103", &TCieloCheckout::AtualizarLinkPagamento, semLink},
        {"7103", &TCieloCheckout::ConsultarLinkPagamento, semLink},
        {"7103", &TCieloCheckout::ExcluirLinkPagamento, semLink},
        {"7103", &TCieloCheckout::ConsultarPagamentoIDLink, semLink},
    };
    for (const Caso& c : casos) {
        QString retorno;
        EXPECT_EQ((TCieloCheckout().*c.op)(QString::fromLatin1(c.id), retorno), c.resultado) << c.id;
    }
    EXPECT_TRUE(recebidas().empty());
}

// Without its resource row an operation sends nothing and gets an empty reply. A capture needs the
// status from the reply and stops; a deletion needs nothing from it, so it goes on and clears the
// order.
TEST_F(Checkout, RecursoNaoConfiguradoNaoChamaEGravaOQueORetornoTem)
{
    conn().executeAutonomous(u"DELETE FROM korva_mat.integracao_recurso WHERE nome_recurso IN"
                             " ('CapturarTransacao', 'ExcluirLinkPagamento')"_s);
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"Retorno da API vazio. Por favor verifique."_s);
    // a link deletion still clears the link
    EXPECT_EQ(TCieloCheckout().ExcluirLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_TRUE(recebidas().empty());
    const Pedido p = pedido();
    EXPECT_TRUE(p.idLink.isEmpty());
    EXPECT_EQ(p.cartao, u"C"_s);
    const auto h = historicoNovo();
    // The single row belongs to the deletion, which confirms that the stopped capture wrote
    // nothing.
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].operacao, u"C"_s);
    EXPECT_EQ(h[0].status, 5);
}

TEST_F(Checkout, TokenVencidoEhRenovadoAntesDaChamada)
{
    // The token expired a minute ago, so the operation has to obtain a new one before its own
    // request.
    conn().executeAutonomous(u"UPDATE korva_mat.integracao_api SET validade_token = :1 WHERE id_integracao_api = :2"_s,
                             {QDateTime::currentDateTime().addSecs(-60), api});
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"OK"_s);
    const auto r = recebidas();
    // The token request comes first and the capture second, and the capture already uses the new
    // token.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].metodo, "POST");
    EXPECT_EQ(r[0].alvo, "/checkout/public/v2/token");
    EXPECT_EQ(r[0].autorizacao, "Basic " + QByteArray("VALEVERDE:demonstracao").toBase64().toStdString());
    EXPECT_EQ(r[1].autorizacao, "Bearer token-novo");
    const QDateTime validade = conn().scalar(u"SELECT validade_token FROM korva_mat.integracao_api WHERE id_integracao_api = :1"_s,
                                             {api}).toDateTime();
    // The new validity is the current time plus the 1200 seconds of "expires_in". The margin of 5
    // seconds covers the time the test itself takes.
    EXPECT_LT(std::abs(validade.secsTo(QDateTime::currentDateTime().addSecs(1200))), 5);
    // the token request is not logged, and neither token nor password is anywhere in the log
    EXPECT_EQ(linhasDeLog(u"7101"_s), 1);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE json_envio LIKE '%token-novo%'"
                            " OR json_retorno LIKE '%token-novo%' OR mensagem_retorno LIKE '%demonstracao%'"
                            " OR json_retorno LIKE '%demonstracao%'"_s).toInt(), 0);
}

TEST_F(Checkout, SemRecursoDeTokenOTokenVencidoFalhaTodaOperacao)
{
    conn().executeAutonomous(u"DELETE FROM korva_mat.integracao_recurso WHERE nome_recurso = 'Token'"_s);
    // A token without a validity date counts as expired. With the token resource also gone it
    // cannot be renewed, so both a capture and a simple query stop before sending anything.
    conn().executeAutonomous(u"UPDATE korva_mat.integracao_api SET validade_token = NULL WHERE id_integracao_api = :1"_s, {api});
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CapturarTransacao(u"7101"_s, retorno), u"Falha ao gerar o Token de Autenticação."_s);
    EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(u"7101"_s, retorno), u"Falha ao gerar o Token de Autenticação."_s);
    EXPECT_TRUE(recebidas().empty());
    EXPECT_TRUE(historicoNovo().empty());
}

TEST_F(Checkout, CriarLinkEnviaOProdutoGravaOPedidoEEnfileiraOEmail)
{
    // "price" is in cents, so 308000 is the 3,080.00 expected in the history row, and
    // expirationDate becomes the authorisation's validity there.
    resposta = R"({"id":"f00d-1","shortUrl":"https://cielo.link/f00d","price":308000,"expirationDate":"2024-04-01T12:00:00"})";
    conn().execute(u"UPDATE korva_ven.pedido SET perc_acresc_pre_autorizado = 0 WHERE sequencial_pedido = 7101"_s);
    QString retorno;
    // The order's own percentage was set to zero just before, so the 10% has to be taken from the
    // species: 2,800.00 plus 280.00 gives 3,080.00.
    EXPECT_EQ(TCieloCheckout().CriarLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    const auto r = recebidas();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].metodo, "POST");
    EXPECT_EQ(r[0].alvo, "/checkout/public/v1/products");
    // 100 kg at 28.00 plus the species' 10%, brought onto the order before the link is made
    EXPECT_EQ(r[0].corpo,
              R"j({"Type":"Asset","name":"Pedido (7101)","description":"CONTRA FILE BOVINO R -    100,000(KG) -    R$2.800,00|",)j"
              R"j("showDescription":"true","price":"308000","weight":"100000","shipping":{"type":"Free"},)j"
              R"j("SoftDescriptor":"Pedido7101"})j");
    const Pedido p = pedido();
    // The id comes from the service's reply, and "P" marks the card as waiting for payment, in
    // line with status 1 in the history.
    EXPECT_EQ(p.idLink, u"f00d-1"_s);
    EXPECT_EQ(p.situacao, u"E"_s);
    EXPECT_EQ(p.cartao, u"P"_s);
    EXPECT_EQ(conn().scalar(u"SELECT TO_CHAR(MAX(vigencia_autorizacao), 'DD/MM/YYYY HH24:MI') FROM korva_ven.historico_transacao_cartao"
                            " WHERE sequencial_pedido = 7101 AND status = 1 AND valor = 3080 AND link_preautorizacao = 'https://cielo.link/f00d'"_s)
                  .toString(),
              u"01/04/2024 12:00"_s);
    auto e = conn().prepare(u"SELECT destinatario, assunto, mensagem, tabela, chave FROM korva.notificacao"
                            " WHERE tabela = 'KORVA_VEN.PEDIDO'"_s);
    e->execute();
    ASSERT_TRUE(e->next());
    // All the customer's addresses go into one message, separated by semicolons, and the last
    // check of the test confirms there is no second message.
    EXPECT_EQ(e->asString(0), u"financeiro@friospaulista.com.br;contas@friospaulista.com.br;comercial@friospaulista.com.br"_s);
    EXPECT_EQ(e->asString(1), u"Pagamento do pedido 7101"_s);
    EXPECT_EQ(e->asString(2), u"Prezado cliente, pague o pedido 7101 com cartão de crédito em https://cielo.link/f00d."_s);
    EXPECT_EQ(e->asString(4), u"7101"_s);
    EXPECT_FALSE(e->next());
}

// A missing address must not prevent the link from being made; only the e-mail is left out. The
// second half gives the order a customer with addresses and uses the link query to send the
// message.
TEST_F(Checkout, ClienteSemEnderecoRecebeOLinkSemEmail)
{
    // client 202's entity has no e-mail address; the species has no ready-made text
    conn().execute(u"UPDATE korva_fin.especie_cobranca SET id_auto_texto_integracao = NULL WHERE id_especie_cobranca = 13"_s);
    conn().execute(u"UPDATE korva_ven.pedido SET codigo_cliente = 202 WHERE sequencial_pedido = 7101"_s);
    resposta = R"({"id":"f00d-2","shortUrl":"https://cielo.link/f00d2","price":308000})";
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CriarLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(pedido().idLink, u"f00d-2"_s);
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva.notificacao WHERE tabela = 'KORVA_VEN.PEDIDO'"_s).toInt(), 0);
    // back to the customer with addresses: the plain text carries the link
    conn().execute(u"UPDATE korva_ven.pedido SET codigo_cliente = 201 WHERE sequencial_pedido = 7101"_s);
    // Querying the link also queues the e-mail. The species has lost its prepared text by now, so
    // the built-in sentence is used.
    EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(conn().scalar(u"SELECT mensagem FROM korva.notificacao WHERE tabela = 'KORVA_VEN.PEDIDO'"_s).toString(),
              u"Para pagar o pedido 7101 com cartão de crédito, acesse: https://cielo.link/f00d2"_s);
}

// Oracle's TO_CHAR fills the result with "#" when a number is wider than its mask. This order has
// one more digit in the weight than the previous example, and two more in the amount.
TEST_F(Checkout, DescricaoDeDezMilQuilosOuMaisNaoViraCerquilha)
{
    // order 7001 of the shipped demo load: 10,000 kg at 28.50
    conn().execute(u"UPDATE korva_ven.pedido SET id_especie_cobranca = 13 WHERE sequencial_pedido = 7001"_s);
    conn().execute(u"UPDATE korva_ven.item_pedido SET valor_unitario = 28.5, expedido = 1 WHERE sequencial_item_pedido = 1"_s);
    resposta = R"({"id":"l-7001","shortUrl":"https://cielo.link/7001","price":31350000})";
    QString retorno;
    EXPECT_EQ(TCieloCheckout().CriarLinkPagamento(u"7001"_s, retorno), u"OK"_s);
    const Json corpo = Json::parse(recebidas().at(0).corpo);
    // 10,000 kg at 28.50 is 285,000.00. With the species' 10% the price is 313,500.00, sent as
    // 31350000 cents, and the weight is 10,000,000 grams.
    EXPECT_EQ(corpo["description"], "CONTRA FILE BOVINO R -  10.000,000(KG) -  R$285.000,00|");
    EXPECT_EQ(corpo["weight"], "10000000");
    EXPECT_EQ(corpo["price"], "31350000");
}

// Takes one link through update, query and deletion. The order of the calls matters, because the
// deletion clears the id the other two need.
TEST_F(Checkout, AtualizarConsultarEExcluirOLink)
{
    resposta = R"({"id":"b1d7e0c2-7101","shortUrl":"https://cielo.link/novo","price":308000})";
    QString retorno;
    EXPECT_EQ(TCieloCheckout().AtualizarLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(recebidas().back().metodo, "PUT");
    EXPECT_EQ(recebidas().back().alvo, "/checkout/public/v1/products/b1d7e0c2-7101");
    // The body of an update leaves out "showDescription", which the body of a creation includes.
    EXPECT_EQ(Json::parse(recebidas().back().corpo).count("showDescription"), 0u);
    EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(recebidas().back().metodo, "GET");
    // A deletion is answered with 204 and no body. That is accepted here, whereas a capture with
    // an empty reply is refused.
    resposta = "";
    status = 204;
    EXPECT_EQ(TCieloCheckout().ExcluirLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(recebidas().back().metodo, "DELETE");
    const Pedido p = pedido();
    EXPECT_TRUE(p.idLink.isEmpty());
    EXPECT_EQ(p.situacao, u"E"_s);            // kept by the deletion
    EXPECT_EQ(p.cartao, u"C"_s);
    const auto h = historicoNovo();
    ASSERT_EQ(h.size(), 3u);
    // One row per operation, in order: "A" for the update, "A" for the query and "C" for the
    // deletion.
    EXPECT_EQ(h[0].operacao + h[1].operacao + h[2].operacao, u"AAC"_s);
    // The update and the query each queued a message; the deletion queued none.
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva.notificacao WHERE tabela = 'KORVA_VEN.PEDIDO'"_s).toInt(), 2);
}

TEST_F(Checkout, IdentificadorDoLinkViajaEscapadoNoCaminho)
{
    // The id contains a slash, a question mark and a hash, which would otherwise change the path
    // or start a query. Escaped, it stays a single path segment; the dots need no escape.
    conn().execute(u"UPDATE korva_ven.pedido SET id_link = '../token?x=1#' WHERE sequencial_pedido = 7101"_s);
    resposta = R"({"id":"z","shortUrl":"u","price":1})";
    QString retorno;
    EXPECT_EQ(TCieloCheckout().ConsultarLinkPagamento(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(recebidas().back().alvo, "/checkout/public/v1/products/..%2Ftoken%3Fx%3D1%23");
}

// Runs the payment query on the same order three times: paid, expired, and answered with 404 while
// the authorisation is in force. Each step builds on the rows the previous one left.
TEST_F(Checkout, PagamentoDoLinkPagoOuExpirado)
{
    // The payment sits inside the "orders" list, and its price of 308000 cents must reach the
    // history as 3080.0.
    resposta = R"({"orders":[{"orderNumber":"n-77","payment":{"createdDate":"2024-03-02T10:00:00","status":"Paid",)"
               R"("price":308000}}]})";
    QString retorno;
    EXPECT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(u"7101"_s, retorno), u"OK"_s);
    EXPECT_EQ(recebidas().back().alvo, "/checkout/public/v1/products/b1d7e0c2-7101/payments");
    Pedido p = pedido();
    EXPECT_EQ(p.orderNumber, u"n-77"_s);
    // Order situation and card situation are compared as one text, in that order.
    EXPECT_EQ(p.situacao + p.cartao, u"AA"_s);
    auto h = historicoNovo();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].operacao, u"P"_s);
    EXPECT_EQ(h[0].status, 2);
    EXPECT_DOUBLE_EQ(h[0].valor, 3080.0);
    EXPECT_EQ(conn().scalar(u"SELECT korva.pkg_rpl.replication_mode FROM dual"_s).toInt(), 0);

    // the demo's pre-authorisation ran out in March 2024: a 404 without body is an expired link
    status = 404;
    resposta = "";
    EXPECT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(u"7101"_s, retorno), u"OK"_s);
    p = pedido();
    // The reply built for an expired link has an empty order number, and it must not erase the one
    // stored by the payment.
    EXPECT_EQ(p.orderNumber, u"n-77"_s);
    EXPECT_EQ(p.situacao + p.cartao, u"CC"_s);
    h = historicoNovo();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].operacao, u"C"_s);
    // Code 4 is the expired status, and the value is zero because the built reply carries the
    // price "0".
    EXPECT_EQ(h[1].status, 4);
    EXPECT_DOUBLE_EQ(h[1].valor, 0.0);

    // while the authorisation is in force the same answer is a failure
    conn().execute(u"UPDATE korva_ven.historico_transacao_cartao SET vigencia_autorizacao = SYSDATE + 1 WHERE operacao = 'A'"_s);
    // With the validity moved to tomorrow, the 404 can no longer mean an expired link, so it is
    // reported as an error and the history keeps its two rows.
    EXPECT_EQ(TCieloCheckout().ConsultarPagamentoIDLink(u"7101"_s, retorno), erro(u"Erro ao executar "_s));
    EXPECT_EQ(historicoNovo().size(), 2u);
}

TEST_F(Checkout, PagamentoDoPedidoDoCheckout)
{
    struct Caso { const char* status; const char* cartao; const char* operacao; int codigo; };
    // Paid and authorised both leave the card at "A" with an "F" row. Denied gives "R" and expired
    // gives "C", both with a "C" row.
    const Caso casos[] = {{"paid", "A", "F", 2}, {"Denied", "R", "C", 3}, {"EXPIRED", "C", "C", 4}, {"Authorized", "A", "F", 7}};
    for (const Caso& c : casos) {
        resposta = R"({"cart":{"items":[{"unitPrice":280000}]},"payment":{"createdDate":"2024-03-02T13:00:00Z",)"
                   R"("finishedDate":"2024-03-02T13:05:00","status":")" + std::string(c.status)
                   + R"(","authorizationCode":"0042","brand":"Master"}})";
        QString retorno;
        EXPECT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(u"7101"_s, retorno), u"OK"_s) << c.status;
        // The order is looked up by its order number at the service, not by the payment link's id
        // as in the test above.
        EXPECT_EQ(recebidas().back().alvo, "/checkout/public/v2/orders/a9f3c771");
        EXPECT_EQ(pedido().cartao, QString::fromLatin1(c.cartao)) << c.status;
        const auto h = historicoNovo();
        ASSERT_FALSE(h.empty());
        // The rows of earlier cases stay in the history, so only the last one belongs to the
        // current case.
        EXPECT_EQ(h.back().operacao, QString::fromLatin1(c.operacao));
        EXPECT_EQ(h.back().status, c.codigo);
        EXPECT_EQ(h.back().bandeira, u"Master"_s);
        EXPECT_DOUBLE_EQ(h.back().valor, 2800.0);
    }
    // the event date is the UTC time of the answer
    EXPECT_EQ(conn().scalar(u"SELECT TO_CHAR(MAX(data_evento), 'DD/MM/YYYY HH24:MI') FROM korva_ven.historico_transacao_cartao"
                            " WHERE bandeira = 'Master'"_s).toString(),
              u"02/03/2024 13:00"_s);
    // a status that is not in the table, pending or not finished writes nothing
    const auto antes = historicoNovo().size();
    // The item has no unitPrice in these replies, and the missing field must not turn the answer
    // into an error.
    for (const char* s : {"REFUNDED", "pending", "NOT FINISHED"}) {
        resposta = R"({"cart":{"items":[{}]},"payment":{"createdDate":"2024-03-02T13:00:00Z","status":")" + std::string(s) + R"("}})";
        QString retorno;
        EXPECT_EQ(TCieloCheckout().ConsultarPagamentoCheckoutOrderNumber(u"7101"_s, retorno), u"OK"_s);
    }
    EXPECT_EQ(historicoNovo().size(), antes);
}

} // namespace
