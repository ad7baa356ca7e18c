/*
 * Checks the SOAP connectors from two sides: what each module registers (counts, namespaces,
 * actions, encodings, parameter types) and what a call puts on the wire and reads back. The
 * registration tests compare the registry with tables of expected values. The call tests start an
 * HTTP server on the local machine, lead the connector to it by a configured host, an explicit
 * address or the URL of a RemoteInterface, then examine both the decoded result and the recorded
 * request. Tests that read the registry or use `call` directly run InicializaInterfacesSoap first;
 * those that only go through a factory such as GetISDM do not. The server answers on its own
 * thread, so what ServicoGravador records is read under its mutex.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/soap/FakeArmazenamentoXml.h"
#include "tests/support/soap/LoopbackServer.h"

#include "connectors/InterfacesSoap.h"
#include "connectors/InvoiceCareServices1.h"
#include "connectors/U_AverbacaoSeguroATM.h"
#include "connectors/U_RoterizacaoVisilogWS.h"
#include "connectors/WS_CEP.h"
#include "connectors/WS_MDE.h"
#include "connectors/WS_PamCard.h"
#include "connectors/WSIntegracaoRavex.h"
#include "connectors/WSIntegracaoSafeTrace.h"

#include "platform/soap/Errors.h"
#include "platform/soap/RemoteInterface.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <mutex>

using namespace platform::soap;

namespace {

using korva::test::Variavel;

// One module and the counts its registry must show. The table rows fill `esperado` by position, so
// their columns have to follow the member order of Census.
struct CasoCenso {
    const char* modulo;
    Census esperado;
};

class CensoDoModulo : public ::testing::TestWithParam<CasoCenso> {};

// Compares the counts one by one instead of as a whole, so a failure names the count that is off
// and still reports the others.
TEST_P(CensoDoModulo, RegistraOQueOModuloDeclara)
{
    connectors::InicializaInterfacesSoap();
    connectors::InicializaInterfacesSoap();   // a second start-up registers nothing more
    // Taken between start-up and shutdown, while the registrations are in force.
    const Census c = registry(QString::fromUtf8(GetParam().modulo)).census();
    const Census& e = GetParam().esperado;
    EXPECT_EQ(c.interfaces, e.interfaces);
    EXPECT_EQ(c.operations, e.operations);
    EXPECT_EQ(c.parameters, e.parameters);
    EXPECT_EQ(c.methodInfos, e.methodInfos);
    EXPECT_EQ(c.paramInfos, e.paramInfos);
    EXPECT_EQ(c.classes, e.classes);
    EXPECT_EQ(c.arrays, e.arrays);
    EXPECT_EQ(c.enumerations, e.enumerations);
    EXPECT_EQ(c.itemNames, e.itemNames);
    // Two shutdowns answer the two start-ups. When the cases run in one process the next case
    // registers again after this point, so the counts must come out right on each round and not
    // just on the first.
    connectors::FinalizaInterfacesSoap();
    connectors::FinalizaInterfacesSoap();
}

//                       interfaces operations parameters methodInfos paramInfos classes arrays enums itemNames
INSTANTIATE_TEST_SUITE_P(InterfacesSoap, CensoDoModulo, ::testing::ValuesIn(std::vector<CasoCenso>{
    {WS_MDE::Modulo,                 {1, 9, 32, 0, 0, 1, 1, 0, 0}},
    {WS_CEP::Modulo,                 {1, 9, 34, 0, 0, 1, 1, 0, 0}},
    {InvoiceCareServices1::Modulo,   {1, 2, 7, 0, 0, 2, 0, 0, 0}},
    {U_RoterizacaoVisilogWS::Modulo, {1, 3, 14, 0, 0, 0, 0, 0, 0}},
    {WS_PamCard::Modulo,             {1, 1, 1, 1, 2, 2, 1, 0, 2}},
    {U_AverbacaoSeguroATM::Modulo,   {1, 7, 78, 0, 0, 0, 0, 0, 0}},
    {WSIntegracaoRavex::Modulo,      {3, 49, 220, 0, 0, 35, 16, 0, 9}},
    {WSIntegracaoSafeTrace::Modulo,  {1, 1, 3, 0, 0, 0, 0, 0, 0}},
}));

// One interface and the attributes it must be registered with. It holds the accessor function, not
// the descriptor, so the descriptor is fetched in the test body after start-up rather than while
// the table is built.
struct CasoInterface {
    const InterfaceInfo& (*info)();
    const char* ns;
    const char* acao;       // nullptr: no SOAP action
    const char* encoding;
    bool documento;
};

class RegistroDaInterface : public ::testing::TestWithParam<CasoInterface> {};

// Looks the interface up in the registry of the module its own descriptor names, so a descriptor
// that carries the wrong module name does not get past the first assertion.
TEST_P(RegistroDaInterface, NamespaceAcaoCodificacaoEEstilo)
{
    connectors::InicializaInterfacesSoap();
    const CasoInterface& c = GetParam();
    const InterfaceInfo& info = c.info();
    const InterfaceRegistration* r = registry(QString::fromUtf8(info.module)).interfaceOf(info);
    // Has to stop the test here: the lines below dereference the pointer.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ns, QString::fromUtf8(c.ns));
    EXPECT_EQ(r->hasSoapAction, c.acao != nullptr);
    // For an interface without an action only the flag is compared; the default action text is
    // left open.
    if (c.acao) {
        EXPECT_EQ(r->defaultSoapAction, QString::fromUtf8(c.acao));
    }
    EXPECT_EQ(r->encoding, QString::fromUtf8(c.encoding));
    // Tests the single bit, so other invoke options of the interface do not disturb the
    // comparison.
    EXPECT_EQ((r->invokeOptions & ioDocument) != 0, c.documento);
    connectors::FinalizaInterfacesSoap();
}

// %operationName% is kept as a placeholder in the registration and filled in for each call:
// "urn:U_SDM-ISDM#%operationName%" goes out as "urn:U_SDM-ISDM#ConsultaNotasDestinadas", as the
// first WS_MDE test checks.
INSTANTIATE_TEST_SUITE_P(InterfacesSoap, RegistroDaInterface, ::testing::ValuesIn(std::vector<CasoInterface>{
    {WS_MDE::ISDM_Info, "urn:U_SDM-ISDM", "urn:U_SDM-ISDM#%operationName%", "utf-8", false},
    {WS_CEP::ISDMCep_Info, "urn:U_SDM-ISDMCep", "urn:U_SDM-ISDMCep#%operationName%", "utf-8", false},
    {InvoiceCareServices1::InvoiceCareServicesSoap_Info, "http://tempuri.org/", "http://tempuri.org/%operationName%",
     "utf-8", true},
    {U_RoterizacaoVisilogWS::VisiLog_Rotas_PRO_WSSoap_Info, "http://tempuri.org/",
     "http://tempuri.org/%operationName%", "utf-8", true},
    {WS_PamCard::WSTransacional_Info, WS_PamCard::Namespace, nullptr, "", true},
    {U_AverbacaoSeguroATM::ATMWebSvrPortType_Info, "urn:ATMWebSvr", "urn:ATMWebSvr#%operationName%", "ISO-8859-1",
     false},
    {WSIntegracaoRavex::SiviraFullWebServiceSoap_Info, WSIntegracaoRavex::Namespace,
     "http://sivirafull.ravex.com.br/sivirafull/Service.asmx/%operationName%", "utf-8", true},
    {WSIntegracaoRavex::SiviraFullWebServiceHttpGet_Info, WSIntegracaoRavex::Namespace, nullptr, "utf-8", false},
    {WSIntegracaoRavex::SiviraFullWebServiceHttpPost_Info, WSIntegracaoRavex::Namespace, nullptr, "utf-8", false},
}));

// Passes neither an address nor a remote object, so the call can reach the fake service only
// through the configured host. Two notes are stored and the filter expression names the key of the
// second; getting just number 124 back shows that the expression, quotes included, arrived intact.
TEST(WS_MDE, ConsultaNotasDestinadasNoEnderecoConfiguradoLeOsDocumentos)
{
    korva::test::FakeArmazenamentoXml servico;
    servico.adicionaNota(QStringLiteral("35240112345678000190550010000001231000001234"), QStringLiteral("AUTORIZADA"), 123);
    servico.adicionaNota(QStringLiteral("35240112345678000190550010000001241000001240"), QStringLiteral("CANCELADA"), 124);
    auto isdm = WS_MDE::GetISDM(false, QString(), nullptr);
    const WS_MDE::NFeStructArray r = isdm->ConsultaNotasDestinadas(
        QStringLiteral("G1"), QStringLiteral("12345678000190"), QStringLiteral("01/01/2024"),
        QStringLiteral("15/01/2024"), 50, QStringLiteral("chave like '35240112345678000190550010000001241000001240'"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->situacao, QStringLiteral("CANCELADA"));
    EXPECT_EQ(r[0]->nnf, 124);
    // adicionaNota was given no CNPJ. The expected value is the one queried, and also the fourteen
    // digits that follow the first six of the key: 352401, then 12345678000190.
    EXPECT_EQ(r[0]->cnpj, QStringLiteral("12345678000190"));

    const auto consultas = servico.consultas();
    ASSERT_EQ(consultas.size(), 1);
    EXPECT_EQ(consultas[0].grupo, QStringLiteral("G1"));
    EXPECT_EQ(consultas[0].datainicial, QStringLiteral("01/01/2024"));
    EXPECT_EQ(consultas[0].limit, 50);
    // The header value includes the double quotes around the action.
    EXPECT_EQ(consultas[0].soapAction, QByteArray("\"urn:U_SDM-ISDM#ConsultaNotasDestinadas\""));
}

// Uses one proxy for both halves: no notes is a normal, empty result, while a fault from the
// service comes out as an exception that carries the service's text unchanged, accented letters
// included.
TEST(WS_MDE, SemNotasDevolveArrayVazioEFalhaDoServicoViraExcecao)
{
    korva::test::FakeArmazenamentoXml servico;
    auto isdm = WS_MDE::GetISDM();
    EXPECT_TRUE(isdm->ConsultaNotasDestinadas(QString(), QString(), QString(), QString(), 50, QString()).empty());
    servico.respondeComFalha(QStringLiteral("Grupo não cadastrado"));
    try {
        isdm->ConsultaNotasDestinadas(QStringLiteral("X"), QString(), QString(), QString(), 50, QString());
        // Reached only if the call returns normally. By default FAIL leaves the test by returning,
        // not by throwing, so it does not end up in the catch below.
        FAIL() << "no fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Grupo não cadastrado"));
    }
}

// With the first argument true the factory sets the WSDL location, service and port instead of a
// plain URL. The endpoint is compared only after a call has gone through, and it then shows the
// /soap/ path, not the /wsdl/ path that was set.
TEST(WS_MDE, ComWsdlLeOEnderecoDoServicoEDaPortaDoServico)
{
    korva::test::FakeArmazenamentoXml servico;
    auto rio = std::make_shared<RemoteInterface>();
    auto isdm = WS_MDE::GetISDM(true, QString(), rio);
    EXPECT_EQ(rio->wsdlLocation(), servico.host() + QStringLiteral("/XmlDbWS.dll/wsdl/ISDM"));
    EXPECT_EQ(rio->service(), QStringLiteral("ISDMservice"));
    EXPECT_EQ(rio->port(), QStringLiteral("ISDMPort"));
    EXPECT_TRUE(isdm->ConsultaNotasDestinadas(QString(), QString(), QString(), QString(), 1, QString()).empty());
    EXPECT_EQ(rio->endpoint(), servico.host() + QStringLiteral("/XmlDbWS.dll/soap/ISDM"));
}

// A remote object handed to the factory is the one the proxy works with: it receives the
// configured address, keeps its own settings and outlives the proxy.
TEST(WS_MDE, ObjetoRemotoDoChamadorEOUsadoEFicaComEle)
{
    korva::test::FakeArmazenamentoXml servico;
    auto rio = std::make_shared<RemoteInterface>();
    // Set before the factory runs, so the check after it shows that the factory fills in the
    // address without resetting the caller's timeout.
    rio->setTimeoutMs(4321);
    std::weak_ptr<RemoteInterface> observa = rio;
    {
        auto isdm = WS_MDE::GetISDM(false, QString(), rio);
        EXPECT_EQ(rio->url(), servico.host() + QStringLiteral("/XmlDbWS.dll/soap/ISDM"));
        EXPECT_EQ(rio->timeoutMs(), 4321);
        isdm->ConsultaNotasDestinadas(QString(), QString(), QString(), QString(), 1, QString());
    }
    EXPECT_FALSE(observa.expired());   // the factory's proxy is gone, the caller's object stays
    EXPECT_EQ(servico.consultas().size(), 1);
}

// Covers the order of preference for the address. An explicit one is taken as it is, even with a
// blank host setting; without one the host setting is required, and the error names it. Only URLs
// are read here, no request is sent.
TEST(WS_MDE, EnderecoExplicitoEServidorNaoConfigurado)
{
    Variavel semHost("KORVA_ARMAZENAMENTO_XML_HOST", QString());
    auto rio = std::make_shared<RemoteInterface>();
    WS_MDE::GetISDM(false, QStringLiteral("http://127.0.0.1:9/x"), rio);
    EXPECT_EQ(rio->url(), QStringLiteral("http://127.0.0.1:9/x"));
    try {
        WS_MDE::GetISDM();
        FAIL() << "no error without a configured host";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ARMAZENAMENTO_XML_HOST"))) << e.what();
    }
    Variavel semEsquema("KORVA_ARMAZENAMENTO_XML_HOST", QStringLiteral("xml.exemplo.com.br:8443/"));
    // Reuses the object that already holds the explicit address, so the factory must overwrite a
    // URL from an earlier use.
    WS_MDE::GetISDM(false, QString(), rio);
    EXPECT_EQ(rio->url(), QStringLiteral("https://xml.exemplo.com.br:8443/XmlDbWS.dll/soap/ISDM"));
}

// A service that records the last request and answers `resposta`.
struct ServicoGravador {
    korva::test::LoopbackServer http;
    // The handler runs on a server thread while the test thread reads the fields below.
    std::mutex mutex;
    std::string corpo, acao, tipo;
    int status = 200;
    std::string resposta;

    // Registers the handler before the server starts, so no request can arrive without one. The
    // reply and status are read when a request comes in, not here, so a test may set them after
    // construction and change them between calls. The handler keeps a pointer to this object,
    // which therefore has to stay where it is.
    explicit ServicoGravador(const char* caminho)
    {
        http.server().Post(caminho, [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            corpo = req.body;
            acao = req.get_header_value("SOAPAction");
            tipo = req.get_header_value("Content-Type");
            res.status = status;
            res.set_content(resposta, "text/xml");
        });
        http.start();
    }
};

// Declares the prefix S on the envelope, so a body passed in may use it, as the S:Fault replies
// do.
std::string envelope(const std::string& corpo)
{
    return "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" + corpo
           + "</S:Body></S:Envelope>";
}

// Sends a document with characters inside and outside ISO-8859-1 and inspects the raw bytes, then
// lets the service refuse the login with a text that repeats the credentials.
TEST(U_AverbacaoSeguroATM, AverbaCTe20EmIso88591NoEnderecoConfiguradoSemExporASenha)
{
    ServicoGravador s("/index.soap");
    Variavel host("KORVA_AVERBACAO_ATM_HOST", s.http.base());
    // The document inside `return` is escaped text, so decoding takes off one level:
    // &lt;Retorno&gt; comes back as <Retorno>.
    s.resposta = envelope("<ns1:averbaCTe20Response xmlns:ns1=\"urn:ATMWebSvr\"><return>&lt;Retorno&gt;averbado"
                          "&lt;/Retorno&gt;</return></ns1:averbaCTe20Response>");
    auto atm = U_AverbacaoSeguroATM::GetATMWebSvrPortType(false, QString(), nullptr);
    const QString xml = QStringLiteral("<CTe>Conceição – São João</CTe>");
    EXPECT_EQ(atm->averbaCTe20(QStringLiteral("usuario1"), QStringLiteral("s3nh@ATM"), QStringLiteral("C0D"), xml),
              QStringLiteral("<Retorno>averbado</Retorno>"));
    {
        // The block releases the lock before the second call. If it were still held, the handler
        // would wait for the mutex while the call waits for the handler.
        std::lock_guard lock(s.mutex);
        EXPECT_EQ(s.acao, "\"urn:ATMWebSvr#averbaCTe20\"");
        EXPECT_NE(s.tipo.find("ISO-8859-1"), std::string::npos) << s.tipo;
        // rfind with position 0 can match only at the start, so this demands that the body begins
        // with the declaration.
        EXPECT_EQ(s.corpo.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
        EXPECT_NE(s.corpo.find("Concei\xe7\xe3o"), std::string::npos);   // ç and ã as single bytes
        EXPECT_NE(s.corpo.find("&#8211;"), std::string::npos);          // the dash is outside ISO-8859-1
        pugi::xml_document doc;
        // The parser takes the encoding from the declaration and hands back UTF-8, with &#8211;
        // (0x2013) resolved to the dash. That is why xmlCTe can be compared with the original text
        // further down.
        ASSERT_TRUE(doc.load_buffer(s.corpo.data(), s.corpo.size()));
        // Matching on the local name keeps the test independent of the namespace prefix the
        // request uses.
        const pugi::xml_node op = doc.select_node("//*[local-name()='averbaCTe20']").node();
        ASSERT_TRUE(op);
        EXPECT_STREQ(op.child("usuario").text().get(), "usuario1");
        EXPECT_STREQ(op.child("senha").text().get(), "s3nh@ATM");
        EXPECT_STREQ(op.child("codatm").text().get(), "C0D");
        EXPECT_EQ(QString::fromUtf8(op.child("xmlCTe").text().get()), xml);
    }

    // SOAP 1.1 faults travel with HTTP status 500, so the body has to be read in spite of the
    // error status.
    s.status = 500;
    s.resposta = envelope("<S:Fault><faultcode>S:Client</faultcode><faultstring>Login usuario1 / s3nh@ATM recusado"
                          "</faultstring></S:Fault>");
    try {
        atm->averbaCTe20(QStringLiteral("usuario1"), QStringLiteral("s3nh@ATM"), QStringLiteral("C0D"), xml);
        FAIL() << "no fault";
    } catch (const Fault& f) {
        // The values passed as user and password are masked wherever the fault text repeats them:
        // "Login usuario1 / s3nh@ATM recusado" becomes "Login **** / **** recusado".
        EXPECT_EQ(f.message(), QStringLiteral("Login **** / **** recusado"));
    }
}

// Only the settings of the remote object are read; nothing is sent. The second factory call on the
// same object switches it from the WSDL to the plain address.
TEST(U_AverbacaoSeguroATM, ComWsdlUsaOServicoEAPortaDoEndosso)
{
    Variavel host("KORVA_AVERBACAO_ATM_HOST", QStringLiteral("http://atm.exemplo.com.br"));
    auto rio = std::make_shared<RemoteInterface>();
    U_AverbacaoSeguroATM::GetATMWebSvrPortType(true, QString(), rio);
    EXPECT_EQ(rio->wsdlLocation(), QStringLiteral("http://atm.exemplo.com.br/index.soap?wsdl/averbaCTeRequest"));
    EXPECT_EQ(rio->service(), QStringLiteral("ATMWebSvr"));
    EXPECT_EQ(rio->port(), QStringLiteral("ATMWebSvrPort"));
    U_AverbacaoSeguroATM::GetATMWebSvrPortType(false, QString(), rio);
    EXPECT_EQ(rio->url(), QStringLiteral("http://atm.exemplo.com.br/index.soap"));
}

// Goes through `call` with the interface descriptor instead of a proxy, and checks the difference
// between a member assigned an empty text, which is sent as an empty element, and one never
// assigned, which is left out.
TEST(WS_PamCard, ExecuteEnviaArg0SemNamespaceSoComOsMembrosAtribuidos)
{
    connectors::InicializaInterfacesSoap();
    ServicoGravador s("/pamcard");
    // The reply repeats `fields` directly under `return`, without an enclosing array element, and
    // its second item has no value.
    s.resposta = envelope("<ns2:executeResponse xmlns:ns2=\"" + std::string(WS_PamCard::Namespace) + "\"><return>"
                          "<fields><key>viagem.id</key><value>77</value></fields><fields><key>mensagem</key></fields>"
                          "</return></ns2:executeResponse>");
    RemoteInterface rio;
    rio.setUrl(s.http.url(QStringLiteral("/pamcard")));
    auto pedido = std::make_unique<WS_PamCard::requestTO>();
    WS_PamCard::responseTO campos;
    auto campo = std::make_unique<WS_PamCard::fieldTO>();
    campo->key = QStringLiteral("viagem.contratante.documento.numero");
    campo->value = QString();                  // assigned empty: sent empty
    campos.push_back(std::move(campo));
    campos.push_back(std::make_unique<WS_PamCard::fieldTO>());   // nothing assigned: an empty item
    pedido->fields = std::move(campos);        // context never assigned: left out
    const auto r = call<WS_PamCard::responseTO>(rio, WS_PamCard::WSTransacional_Info(), "execute", pedido);
    // Both repeated elements must be collected into the array, including the incomplete one.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(*r[0]->value, QStringLiteral("77"));
    // A member absent from the reply stays unspecified, which is not the same as being empty.
    EXPECT_FALSE(r[1]->value.specified());

    std::lock_guard lock(s.mutex);
    // The interface has no action, yet the header is still sent, as an empty quoted string.
    EXPECT_EQ(s.acao, "\"\"");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(s.corpo.data(), s.corpo.size()));
    const pugi::xml_node execute = doc.select_node("//*[local-name()='execute']").node();
    ASSERT_TRUE(execute);
    EXPECT_STREQ(execute.attribute("xmlns").value(), WS_PamCard::Namespace);
    const pugi::xml_node arg0 = execute.child("arg0");
    ASSERT_TRUE(arg0);
    // Checked for presence first, because a missing attribute also reads as "". The explicit
    // xmlns="" is what takes arg0 and its content out of the namespace declared on execute.
    EXPECT_TRUE(arg0.attribute("xmlns"));
    EXPECT_STREQ(arg0.attribute("xmlns").value(), "");
    EXPECT_FALSE(arg0.child("context"));
    // Unlike the reply, the request wraps the array: the outer `fields` is the member, the
    // `fields` elements inside it are the items.
    const pugi::xml_node fields = arg0.child("fields");
    ASSERT_TRUE(fields);
    EXPECT_STREQ(fields.child("fields").child("key").text().get(), "viagem.contratante.documento.numero");
    // Presence again before content: the text of a missing element would read as "" too.
    ASSERT_TRUE(fields.child("fields").child("value"));
    EXPECT_STREQ(fields.child("fields").child("value").text().get(), "");
    EXPECT_FALSE(fields.child("fields").next_sibling("fields").first_child());
}

// The result element holds markup instead of plain fields; the class receives that markup as a
// string, with the tags still in it.
TEST(InvoiceCareServices1, ResultadoTrazOConteudoXmlComoTexto)
{
    connectors::InicializaInterfacesSoap();
    ServicoGravador s("/invoicecare");
    s.resposta = envelope("<ObterDadosNFeResponse xmlns=\"http://tempuri.org/\"><ObterDadosNFeResult>"
                          "<NFe><chave>1</chave></NFe></ObterDadosNFeResult></ObterDadosNFeResponse>");
    RemoteInterface rio;
    rio.setUrl(s.http.url(QStringLiteral("/invoicecare")));
    const auto r = call<std::unique_ptr<InvoiceCareServices1::ObterDadosNFeResult>>(
        rio, InvoiceCareServices1::InvoiceCareServicesSoap_Info(), "ObterDadosNFe", QStringLiteral("u"),
        QStringLiteral("p4ss"), QStringLiteral("352401"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Conteudo.xml.contains(QStringLiteral("<chave>1</chave>"))) << r->Conteudo.xml.toStdString();
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.acao, "\"http://tempuri.org/ObterDadosNFe\"");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(s.corpo.data(), s.corpo.size()));
    const pugi::xml_node op = doc.select_node("//*[local-name()='ObterDadosNFe']").node();
    EXPECT_STREQ(op.attribute("xmlns").value(), "http://tempuri.org/");
    // The arguments are passed by position and named from the registration, so the second text
    // must arrive in the element Password.
    EXPECT_STREQ(op.child("Password").text().get(), "p4ss");
}

// The trip service's HTTP bindings answer arrays of their own, registered under the same XML
// name as the "2" arrays of the SOAP interface; every parameter travels as a text.
TEST(WSIntegracaoRavex, InterfacesHttpTemParametrosDeTextoEArraysProprios)
{
    // The descriptors are compared by address, so two array types count as different even when
    // their XML names are equal.
    connectors::InicializaInterfacesSoap();
    using namespace WSIntegracaoRavex;
    Registry& r = registry(QString::fromUtf8(Modulo));
    for (const InterfaceInfo* i : {&SiviraFullWebServiceHttpGet_Info(), &SiviraFullWebServiceHttpPost_Info()}) {
        // Adds the binding's name to a failure, since both run through the same assertions.
        SCOPED_TRACE(i->name);
        ASSERT_EQ(i->operations.size(), 11u);
        for (const OperationDecl& op : i->operations)
            for (const ParamDecl& p : op.params)
                EXPECT_EQ(p.type->kind, Kind::String) << op.name << " " << p.name;
        EXPECT_EQ(i->operation("RetornarAnomalias")->result, &typeOf<ArrayOfAnomalia>());
        EXPECT_EQ(i->operation("RetornarNFsEntregues")->result, &typeOf<ArrayOfNotaEntregue>());
        EXPECT_EQ(i->operation("RetornarViagemDevolucao")->result, &typeOf<ArrayOfRetornoDevolucao>());
        // An operation without a result is registered with a null result type.
        EXPECT_EQ(i->operation("GravarLog")->result, nullptr);
        EXPECT_TRUE(i->operation("CancelarViagem")->params[1].secret);
    }
    EXPECT_EQ(SiviraFullWebServiceSoap_Info().operation("RetornarAnomalias")->result, &typeOf<ArrayOfAnomalia2>());
    // Each pair holds the array of the HTTP bindings and its counterpart of the SOAP interface:
    // distinct C++ types that must resolve to the same XML name.
    const std::pair<const ValueType*, const ValueType*> pares[] = {
        {&typeOf<ArrayOfAnomalia>(), &typeOf<ArrayOfAnomalia2>()},
        {&typeOf<ArrayOfNotaEntregue>(), &typeOf<ArrayOfNotaEntregue2>()},
        {&typeOf<ArrayOfRetornoDevolucao>(), &typeOf<ArrayOfRetornoDevolucao2>()},
    };
    for (const auto& [proprio, soap] : pares) {
        ASSERT_NE(proprio, soap);
        const auto a = r.xmlNameOf(*proprio);
        const auto b = r.xmlNameOf(*soap);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->name, b->name);
        EXPECT_EQ(a->uri, QString::fromUtf8(Namespace));
    }
}

// Sequencia of a line is the service's unsigned byte, of a stop and an invoice its short; an
// array of the HTTP binding reads back its items.
TEST(WSIntegracaoRavex, SequenciasNaLarguraDoServicoEArrayDaInterfaceHttp)
{
    // The first half reads a nested array through the HTTP POST interface, the second sends a trip
    // through the SOAP interface and looks at the number ranges in the request.
    connectors::InicializaInterfacesSoap();
    using namespace WSIntegracaoRavex;
    ServicoGravador s("/ravex");
    s.resposta = envelope(std::string("<ns1:RetornarAnomaliasResponse xmlns:ns1=\"") + Namespace + "\"><return>"
                          "<Anomalia><TipoRetorno>2</TipoRetorno><Motivo>AVARIA</Motivo><IdViagem>41</IdViagem>"
                          "<ItensDevolvidos><ItemAnomalia><Codigo>1001</Codigo></ItemAnomalia></ItensDevolvidos>"
                          "</Anomalia></return></ns1:RetornarAnomaliasResponse>");
    RemoteInterface rio;
    rio.setUrl(s.http.url(QStringLiteral("/ravex")));
    // Truth values and numbers are passed as texts here, because the operation's parameters are
    // registered as strings.
    const ArrayOfAnomalia anomalias = call<ArrayOfAnomalia>(
        rio, SiviraFullWebServiceHttpPost_Info(), "RetornarAnomalias", QStringLiteral("login"), QStringLiteral("s3gr3d0"),
        QStringLiteral("12345678000190"), QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("24"));
    ASSERT_EQ(anomalias.size(), 1u);
    EXPECT_EQ(anomalias[0]->IdViagem, 41);
    EXPECT_EQ(*anomalias[0]->Motivo, QStringLiteral("AVARIA"));
    ASSERT_EQ(anomalias[0]->ItensDevolvidos->size(), 1u);
    EXPECT_EQ(*anomalias[0]->ItensDevolvidos.value()[0]->Codigo, QStringLiteral("1001"));

    {
        // The handler reads the reply under the same mutex. The lock is confined to this block
        // because the next call needs it free.
        std::lock_guard lock(s.mutex);
        s.resposta = envelope(std::string("<ImportarViagemResponse xmlns=\"") + Namespace + "\"><ImportarViagemResult>"
                              "<Id>9</Id></ImportarViagemResult></ImportarViagemResponse>");
    }
    // The trip is built from the inside out: each child is completed and then moved into its
    // parent, after which the local pointer or array no longer holds it. Values therefore have to
    // be set before the move.
    auto viagem = std::make_unique<Viagem>();
    auto entrega = std::make_unique<Entrega>();
    entrega->Sequencia = qint16(-2);
    auto nota = std::make_unique<NotaFiscal>();
    nota->Sequencia = qint16(32767);
    auto item = std::make_unique<Item>();
    // 300 does not fit into eight bits: 300 - 256 = 44, the number expected in the request.
    item->Sequencia = quint8(300);
    ArrayOfItem itens;
    itens.push_back(std::move(item));
    nota->Itens = std::move(itens);
    ArrayOfNotaFiscal notas;
    notas.push_back(std::move(nota));
    entrega->NotasFiscais = std::move(notas);
    ArrayOfEntrega entregas;
    entregas.push_back(std::move(entrega));
    viagem->Entregas = std::move(entregas);
    // An explicit address and no remote object: the factory makes its own.
    const auto retorno = GetSiviraFullWebServiceSoap(false, s.http.url(QStringLiteral("/ravex")))
                             ->ImportarViagem(QStringLiteral("login"), QStringLiteral("s3gr3d0"), viagem);
    ASSERT_TRUE(retorno);
    EXPECT_EQ(retorno->Id, 9);
    // The reply has no Mensagem. That remains visible through specified(), while value() still
    // yields an empty text instead of failing.
    EXPECT_FALSE(retorno->Mensagem.specified());
    EXPECT_EQ(retorno->Mensagem.value(), QString());
    std::lock_guard lock(s.mutex);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(s.corpo.data(), s.corpo.size()));
    const pugi::xml_node e = doc.select_node("//*[local-name()='Entrega']").node();
    ASSERT_TRUE(e);
    // A negative number must keep its sign, and 32767 below is the largest a signed 16-bit value
    // can hold.
    EXPECT_STREQ(e.child("Sequencia").text().get(), "-2");
    EXPECT_STREQ(e.child("NotasFiscais").child("NotaFiscal").child("Sequencia").text().get(), "32767");
    EXPECT_STREQ(e.child("NotasFiscais").child("NotaFiscal").child("Itens").child("Item").child("Sequencia").text().get(),
                 "44");
}

} // namespace
