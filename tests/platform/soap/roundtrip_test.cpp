// Calls against a SOAP service on 127.0.0.1 that checks what it receives.
#include "tests/platform/soap/SoapTeste.h"
#include "tests/platform/soap/TiposTeste.h"
#include "tests/support/soap/LoopbackServer.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/Errors.h"
#include "platform/soap/RemoteInterface.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <mutex>

using namespace platform::soap;
using namespace teste_soap;

namespace {

// The text fields hold the latest request, as each new one overwrites them, while vezes counts all
// of them.
struct Recebido {
    std::string body, soapAction, contentType;
    int vezes = 0;
};

// A service on /soap that records each request and answers with `status` and `reply`.
struct Servico {
    korva::test::LoopbackServer http;
    // The handler runs on a server thread and the tests read recebido on their own, so both sides
    // hold this mutex while they touch it.
    std::mutex mutex;
    Recebido recebido;
    int status = 200;
    std::string reply;

    Servico()
    {
        // The handler keeps `this`. The mutex member makes Servico impossible to copy or move, so
        // the pointer stays right for as long as the object lives.
        http.server().Post("/soap", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            recebido.body = req.body;
            recebido.soapAction = req.get_header_value("SOAPAction");
            recebido.contentType = req.get_header_value("Content-Type");
            ++recebido.vezes;
            res.status = status;
            res.set_content(reply, "text/xml; charset=utf-8");
        });
    }
    // Starting is a step of its own, so that a test can set the reply or add another route, such
    // as the WSDL one, before requests arrive.
    void inicia() { http.start(); }
    std::shared_ptr<RemoteInterface> rio()
    {
        auto r = std::make_shared<RemoteInterface>();
        r->setUrl(http.url(QStringLiteral("/soap")));
        // Well above what a loopback call takes, yet a handler that hangs still ends the test with
        // an error.
        r->setTimeoutMs(5000);
        return r;
    }
};

// Document style: the result is read from GravarResult inside GravarResponse, and the request is
// then checked for its action, its content type and the fields it did and did not carry.
TEST(ChamadaSoap, DocumentoEnviaOPedidoEsperadoELeOResultado)
{
    registra();
    Servico s;
    s.reply = envelope("<GravarResponse xmlns=\"http://tempuri.org/\"><GravarResult>gravado 7</GravarResult>"
                       "</GravarResponse>")
                  .toStdString();
    s.inicia();
    auto pessoa = std::make_unique<Pessoa2>();
    pessoa->Nome = QStringLiteral("Ana");
    // Assigned although it is zero, so it must be sent. Ativo is left untouched, so it must be
    // missing from the request.
    pessoa->Idade = 0;
    // The temporary pointer from rio() lives to the end of this full expression, so the interface
    // outlasts the call.
    const QString r = call<QString>(*s.rio(), IPessoasDoc_Info(), "Gravar", pessoa, QStringLiteral("segredo"));
    EXPECT_EQ(r, QStringLiteral("gravado 7"));

    std::lock_guard lock(s.mutex);
    // The inner quotes belong to the header value itself: SOAP 1.1 writes the action as a quoted
    // string.
    EXPECT_EQ(s.recebido.soapAction, "\"http://tempuri.org/IPessoasDoc/Gravar\"");
    EXPECT_NE(s.recebido.contentType.find("text/xml"), std::string::npos);
    const Xml x(s.recebido.body);
    ASSERT_TRUE(x.ok);
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Nome").text().get(), "Ana");
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Idade").text().get(), "0");
    // An unassigned field leaves no element at all, not an empty or a nil one.
    EXPECT_FALSE(x.at("Envelope/Body/Gravar/pessoa/Ativo"));
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/senha").text().get(), "segredo");
}

// RPC style: the result comes in a plain return element and the values carry xsi:type. The reply
// mixes an enumeration, an array with a nil item and a nil field, to show how each of them reaches
// the C++ object.
TEST(ChamadaSoap, RpcEnviaNilELeArrayEEnumeracao)
{
    registra();
    Servico s;
    s.reply = envelope("<NS1:BuscarResponse xmlns:NS1=\"urn:Teste-IPessoas\"><return xsi:type=\"NS2:Pessoa\">"
                       "<CorFavorita xsi:type=\"NS2:Cor\">VermelhoEscuro</CorFavorita>"
                       "<Enderecos xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS3:Endereco[2]\">"
                       "<item><Cidade>A</Cidade></item><item xsi:nil=\"true\"/></Enderecos>"
                       "<Nome xsi:nil=\"true\"/></return></NS1:BuscarResponse>",
                       "xmlns:NS2=\"Dominio.Pessoas\" xmlns:NS3=\"Dominio.Enderecos\"")
                  .toStdString();
    s.inicia();
    auto rio = s.rio();
    auto p = call<std::unique_ptr<Pessoa2>>(*rio, IPessoasRpc_Info(), "Buscar", 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p->CorFavorita, Cor::VermelhoEscuro);
    // A nil item keeps its place: two items give size 2, with a null pointer second, so the
    // positions match the reply. The size is asserted because the lines below index into the
    // array.
    ASSERT_EQ(p->Enderecos->size(), 2u);
    EXPECT_EQ(*(*p->Enderecos)[0]->Cidade, QStringLiteral("A"));
    EXPECT_EQ((*p->Enderecos)[1], nullptr);
    // A nil element in the reply counts as assigned, so it can be told from a field never set.
    EXPECT_TRUE(p->Nome.specified());
    {
        // The inner scope frees the mutex before the second call. The handler needs it to answer,
        // so a lock still held here would leave that call waiting until its time-out of 5000 ms.
        std::lock_guard lock(s.mutex);
        EXPECT_EQ(s.recebido.soapAction, "\"urn:Teste-IPessoas#Buscar\"");
        const Xml x(s.recebido.body);
        EXPECT_STREQ(x.at("Envelope/Body/Buscar/codigo").text().get(), "3");
        // In RPC style each parameter names its type: the C++ int 3 goes out as xsd:int.
        EXPECT_EQ(attr(x.at("Envelope/Body/Buscar/codigo"), "type"), "xsd:int");
    }

    // nil going out: an absent object parameter
    s.reply = envelope("<NS1:GravarResponse xmlns:NS1=\"urn:Teste-IPessoas\"><return>ok</return></NS1:GravarResponse>")
                  .toStdString();
    std::unique_ptr<Pessoa2> nenhuma;
    EXPECT_EQ(call<QString>(*rio, IPessoasRpc_Info(), "Gravar", nenhuma, QString()), QStringLiteral("ok"));
    std::lock_guard lock(s.mutex);
    const Xml x(s.recebido.body);
    // The null pointer still produces the pessoa element, marked nil, so the service sees the
    // parameter.
    EXPECT_EQ(attr(x.at("Envelope/Body/Gravar/pessoa"), "nil"), "true");
}

// Some services repeat the password they were given in the fault text, which may end up in a log
// or on the screen. The value passed as the password must come back masked, with the rest of the
// message intact.
TEST(ChamadaSoap, FalhaDoServicoViraExcecaoSemACredencialDaChamada)
{
    registra();
    Servico s;
    // A 500 that carries a fault envelope becomes a Fault with the service's own message. The
    // table further down has a 500 without an envelope, which is an Http error instead.
    s.status = 500;
    s.reply = envelope("<soap:Fault><faultcode>soap:Client</faultcode><faultstring>Senha inválida: s3gr3d0 "
                       "(usuário ana)</faultstring></soap:Fault>")
                  .toStdString();
    s.inicia();
    std::unique_ptr<Pessoa2> nenhuma;
    try {
        call<QString>(*s.rio(), IPessoasDoc_Info(), "Gravar", nenhuma, QStringLiteral("s3gr3d0"));
        // Reached only if the call returns. FAIL records the failure and leaves the function; it
        // does not throw, so the handler below is not involved.
        FAIL() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Senha inválida: **** (usuário ana)"));
        // what() is a second way to the same text, so the masking has to cover it too.
        EXPECT_FALSE(QString::fromUtf8(f.what()).contains(QStringLiteral("s3gr3d0")));
    }
}

// A status and body to answer with, and the error expected: its kind and a piece of its message.
// nome only labels the failure output.
struct FalhaDeTransporte {
    const char* nome;
    int status;
    std::string corpo;
    Error::Kind tipo;
    const char* trecho;
};

class RespostaComErro : public ::testing::TestWithParam<FalhaDeTransporte> {};

// Runs one call for each row. A reply that raises no error fails the test under the row's name.
TEST_P(RespostaComErro, DaErroClaro)
{
    registra();
    const FalhaDeTransporte& c = GetParam();
    Servico s;
    s.status = c.status;
    s.reply = c.corpo;
    s.inicia();
    try {
        call<std::unique_ptr<Pessoa2>>(*s.rio(), IPessoasDoc_Info(), "Buscar", 1);
        FAIL() << c.nome;
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), c.tipo) << c.nome << ": " << e.what();
        // Looks for a piece of the message, so the wording around it may change without breaking
        // the row.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.trecho))) << c.nome << ": " << e.what();
    }
}

// Status and body decide together. Without an envelope, 500 and 404 are Http errors that give the
// status. With 200 the fault lies in the content: HTML is no envelope, and an envelope without
// BuscarResult gets an error that names the missing element.
INSTANTIATE_TEST_SUITE_P(ChamadaSoap, RespostaComErro, ::testing::ValuesIn(std::vector<FalhaDeTransporte>{
    {"HTTP 500 sem envelope", 500, "<html>Internal Server Error</html>", Error::Kind::Http, "HTTP 500"},
    {"HTTP 404", 404, "", Error::Kind::Http, "HTTP 404"},
    {"HTTP 200 com HTML", 200, "<html><body>Manutenção</body></html>", Error::Kind::Reply, "não é um envelope SOAP"},
    {"sem o resultado", 200, envelope("<BuscarResponse xmlns=\"http://tempuri.org/\"/>").toStdString(),
     Error::Kind::Reply, "BuscarResult"},
}));

TEST(ChamadaSoap, RespostaTruncadaPelaConexaoDaErroDeTransporte)
{
    registra();
    korva::test::LoopbackServer http;
    const std::string inteira =
        envelope("<BuscarResponse xmlns=\"http://tempuri.org/\"><BuscarResult><Nome>Ana</Nome></BuscarResult>"
                 "</BuscarResponse>")
            .toStdString();
    http.server().Post("/soap", [&](const httplib::Request&, httplib::Response& res) {
        // Announces the full length, while the provider writes only half of it. The client can
        // tell that the body was cut short because fewer bytes arrive than were announced.
        res.set_content_provider(inteira.size(), "text/xml", [&](size_t, size_t, httplib::DataSink& sink) {
            sink.write(inteira.data(), inteira.size() / 2);
            return false;   // the connection drops with half the announced length sent
        });
    });
    http.start();
    RemoteInterface rio;
    rio.setUrl(http.url(QStringLiteral("/soap")));
    try {
        call<std::unique_ptr<Pessoa2>>(rio, IPessoasDoc_Info(), "Buscar", 1);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The kind must be Transport, not Reply: the broken connection is reported, not the XML
        // that was cut in half.
        EXPECT_EQ(e.kind(), Error::Kind::Transport) << e.what();
    }
}

// The server answers after 1200 ms and the client gives up at 250 ms. An elapsed time under 1100
// ms proves that the call ended by its own limit and did not wait for the late answer.
TEST(ChamadaSoap, RespostaLentaPassaDoTempoLimite)
{
    registra();
    korva::test::LoopbackServer http;
    http.server().Post("/soap", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        res.set_content("late", "text/plain");
    });
    http.start();
    RemoteInterface rio;
    rio.setUrl(http.url(QStringLiteral("/soap")));
    rio.setTimeoutMs(250);
    QElapsedTimer t;
    t.start();
    try {
        call<std::unique_ptr<Pessoa2>>(rio, IPessoasDoc_Info(), "Buscar", 1);
        FAIL() << "no time-out";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Transport);
        EXPECT_TRUE(e.message().contains(QStringLiteral("tempo limite"))) << e.what();
    }
    // Read while the server still exists, so any time it takes to stop is not counted.
    EXPECT_LT(t.elapsed(), 1100);
}

// Two servers on the same machine differ only by port, and that is enough to count as another
// server. The call must fail and leave the second one untouched.
TEST(ChamadaSoap, RedirecionamentoParaOutroServidorNaoESeguido)
{
    registra();
    Servico outro;   // would answer, and must never receive the call
    outro.reply = envelope("<GravarResponse><GravarResult>x</GravarResult></GravarResponse>").toStdString();
    outro.inicia();
    korva::test::LoopbackServer http;
    const std::string destino = outro.http.url(QStringLiteral("/soap")).toStdString();
    http.server().Post("/soap", [&](const httplib::Request&, httplib::Response& res) {
        // A 307 asks the client to repeat the request with the same method and body, so following
        // it would hand the whole call, password included, to the other server.
        res.status = 307;
        res.set_header("Location", destino);
    });
    http.start();
    RemoteInterface rio;
    rio.setUrl(http.url(QStringLiteral("/soap")));
    std::unique_ptr<Pessoa2> nenhuma;
    try {
        call<QString>(rio, IPessoasDoc_Info(), "Gravar", nenhuma, QStringLiteral("segredo"));
        FAIL() << "redirect followed";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Transport);
        EXPECT_TRUE(e.message().contains(QStringLiteral("redirecionou"))) << e.what();
    }
    std::lock_guard lock(outro.mutex);
    // The error alone would not show that nothing was sent; the count on the receiving side does.
    EXPECT_EQ(outro.recebido.vezes, 0);
}

// With no URL set, the interface reads its address from the WSDL, picking it by service and port
// name. An address on a host other than the WSDL's own is refused.
TEST(ChamadaSoap, EnderecoLidoDoWsdlSoNoMesmoServidor)
{
    registra();
    Servico s;
    s.reply = envelope("<GravarResponse xmlns=\"http://tempuri.org/\"><GravarResult>ok</GravarResult></GravarResponse>")
                  .toStdString();
    // The WSDL handler captures this string by reference, so changing it later changes what the
    // next fetch returns.
    std::string enderecoNoWsdl = s.http.url(QStringLiteral("/soap")).toStdString();
    s.http.server().Get("/wsdl", [&](const httplib::Request&, httplib::Response& res) {
        // Only the last address is right. The first belongs to another service and the second to
        // another port of the right service, so matching on one name alone, or taking the first
        // address found, would fail.
        res.set_content("<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
                        "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
                        "<service name=\"Outro\"><port name=\"P\"><soap:address location=\"http://127.0.0.1:1/x\"/>"
                        "</port></service><service name=\"Pessoas\"><port name=\"Errada\">"
                        "<soap:address location=\"http://127.0.0.1:1/y\"/></port><port name=\"PessoasPort\">"
                        "<soap:address location=\"" + enderecoNoWsdl + "\"/></port></service></definitions>",
                        "text/xml");
    });
    s.inicia();
    RemoteInterface rio;
    rio.setWsdlLocation(s.http.url(QStringLiteral("/wsdl")));
    rio.setService(QStringLiteral("Pessoas"));
    rio.setPort(QStringLiteral("PessoasPort"));
    std::unique_ptr<Pessoa2> nenhuma;
    EXPECT_EQ(call<QString>(rio, IPessoasDoc_Info(), "Gravar", nenhuma, QString()), QStringLiteral("ok"));
    EXPECT_EQ(rio.endpoint(), QString::fromStdString(enderecoNoWsdl));

    // Names ending in .invalid never resolve, so the test could not reach a real machine even if
    // the address were accepted.
    enderecoNoWsdl = "http://outro-servidor.invalid/soap";
    // A new interface, so that no address read for the first one can answer for it.
    RemoteInterface rio2;
    rio2.setWsdlLocation(s.http.url(QStringLiteral("/wsdl")));
    rio2.setService(QStringLiteral("Pessoas"));
    rio2.setPort(QStringLiteral("PessoasPort"));
    try {
        // Asking for the address is enough to raise the error; no call has to be made.
        rio2.endpoint();
        FAIL() << "address on another host taken";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("outro servidor"))) << e.what();
    }
}

} // namespace
