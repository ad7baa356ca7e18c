// Transport-service records on the wire: calls to a SOAP service on 127.0.0.1 that records
// each request and answers with a reply written from records built here, read back by the
// client. Element order, namespaces, item names and the nil form are looked at on the wire.
#include "tests/platform/soap/SoapTeste.h"
#include "tests/support/soap/LoopbackServer.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/RemoteInterface.h"
#include "transport_service/Namespaces.h"
#include "transport_service/TransportService.h"
#include "transport_service/WSCargas.h"
#include "transport_service/WSCTe.h"
#include "transport_service/WSMDFe.h"
#include "transport_service/WSNFe.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace platform::soap;
using namespace teste_soap;

namespace {

// Runs generated service records through a full SOAP exchange and checks both ends. Each test
// builds a result record, has it written as the reply the local HTTP server will give, makes a
// typed call through a RemoteInterface, then compares the record read back with what was assigned.
// After that it parses the recorded request or the stored reply as XML to check names, order and
// namespaces. The server thread and the test share three strings under one mutex, so the reply has
// to be in place before the call and the lock must not be held during it.
const std::string ContratoXml = KORVA_TS_CONTRACT;

// One server per test, with a single stored reply and a record of the latest request only. The
// handler does not look at which operation was asked for, so whatever the last responde wrote is
// what the next call receives. A test that needs an earlier request has to copy pedido before
// calling again.
struct Servico {
    korva::test::LoopbackServer http;
    std::mutex mutex;
    std::string pedido, acao, resposta;

    // The handler captures this, so the object has to stay where it was built; the mutex member
    // already rules out copying and moving. The route is registered before the server starts, so
    // no request can arrive without a handler.
    Servico()
    {
        // Runs ahead of the first record written or read in a test, because each test builds its
        // Servico first. It is called once per Servico, hence many times when the whole suite runs
        // in one process.
        transport_service::InicializaModulos();
        http.server().Post("/soap", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on a server thread while the test thread waits inside its call. A
            // test that still held this mutex when calling would keep the handler blocked here,
            // and the call could not get its reply.
            std::lock_guard lock(mutex);
            pedido = req.body;
            // The header is kept as it came, with its surrounding double quotes, which is why the
            // tests compare against a text that starts and ends with an escaped quote.
            acao = req.get_header_value("SOAPAction");
            res.set_content(resposta, "text/xml; charset=utf-8");
        });
        http.start();
    }
    // The reply a service gives with `result` as the operation's result.
    template <class T>
    void responde(const InterfaceInfo& itf, const char* op, const std::unique_ptr<T>& result)
    {
        // The operation is looked up by its name in the interface's own description, and the
        // result is pointed into by address. The record therefore stays with the test, which can
        // serve the same one again for another operation.
        const OperationDecl* d = itf.operation(op);
        // One null slot for each declared parameter: the reply carries only the operation's
        // result, with no values for the parameters themselves.
        const std::vector<void*> args(d->params.size(), nullptr);
        // Takes the same mutex as the handler, so the caller must have released its own lock
        // first; std::mutex cannot be locked twice by one thread.
        std::lock_guard lock(mutex);
        resposta = writeResponse(itf, *d, args, &result).toStdString();
    }
    // Gives a client aimed at this test's server. The server was started in the constructor, so
    // its address is known by now. The client reads no reply at this point, so it may be made
    // before or after responde.
    RemoteInterface rio()
    {
        RemoteInterface r;
        r.setUrl(http.url(QStringLiteral("/soap")));
        r.setTimeoutMs(5000);
        return r;
    }
};

// Lists the local names of the direct child elements in document order, passing over text and
// other node kinds. Comparing the whole list checks presence, absence and order at once. A null
// node has no children in pugixml, so it gives an empty list.
std::vector<std::string> filhos(pugi::xml_node n)
{
    std::vector<std::string> r;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            r.push_back(localOf(c));
    return r;
}

} // namespace

// A listing's reply: the envelope holds a page whose items are named by the item type; an
// unassigned member stays out and comes back unassigned, an empty one travels empty.
TEST(TransportServiceFio, EnvelopeComPaginaIdaEVolta)
{
    Servico s;
    auto r = std::make_unique<WSCargas::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2>();
    r->Status = true;
    // A null QString is assigned on purpose: assignment alone marks the member as specified,
    // whatever the value. DataRetorno and CodigoMensagem are left untouched as the contrast
    // checked further down.
    r->Mensagem = QString();
    auto pagina = std::make_unique<WSCargas::PaginacaoOfProtocolosVQbIXuKl2>();
    pagina->NumeroTotalDeRegistro = 41;
    WSCargas::ArrayOfProtocolos2 itens;
    auto p = std::make_unique<WSCargas::Protocolos4>();
    p->protocoloIntegracaoCarga = 7;
    p->RastreamentoPedido = QStringLiteral("R-7");
    itens.push_back(std::move(p));
    // The second item has no member assigned. It must still be written as an element of its own
    // and come back as an object, so the page keeps two items and not one.
    itens.push_back(std::make_unique<WSCargas::Protocolos4>());
    pagina->Itens = std::move(itens);
    r->Objeto = std::move(pagina);
    s.responde(WSCargas::ICargas_Info(), "BuscarCargasPendentesIntegracao", r);

    RemoteInterface rio = s.rio();
    // Arguments are matched to the declared parameters by position: 0 is inicio, 50 is limite,
    // VENDA is codigoIntegracaoTipoOperacao and the null text is codigoIntegracaoFilial. The last
    // one still has its element in the request checked below.
    auto lido = call<std::unique_ptr<WSCargas::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2>>(
        rio, WSCargas::ICargas_Info(), "BuscarCargasPendentesIntegracao", 0, 50, QStringLiteral("VENDA"), QString());
    // An ASSERT leaves the test at once, which protects the dereferences that follow; the EXPECT
    // checks let it go on and report more than one difference.
    ASSERT_TRUE(lido);
    EXPECT_TRUE(*lido->Status);
    EXPECT_TRUE(lido->Mensagem.specified());
    EXPECT_TRUE(lido->Mensagem->isEmpty());
    EXPECT_FALSE(lido->DataRetorno.specified());
    EXPECT_FALSE(lido->CodigoMensagem.specified());
    ASSERT_TRUE(lido->Objeto.value());
    const auto& pg = *lido->Objeto.value();
    EXPECT_EQ(*pg.NumeroTotalDeRegistro, 41);
    ASSERT_EQ(pg.Itens->size(), 2u);
    EXPECT_EQ(*(*pg.Itens)[0]->protocoloIntegracaoCarga, 7);
    EXPECT_EQ(*(*pg.Itens)[0]->RastreamentoPedido, QStringLiteral("R-7"));
    EXPECT_FALSE((*pg.Itens)[1]->protocoloIntegracaoCarga.specified());

    // Held to the end of the test, so no further call may follow in this scope. It is declared
    // after s and so is released before s is destroyed.
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.acao, "\"" KORVA_TS_DEFAULT "ICargas/BuscarCargasPendentesIntegracao\"");
    const Xml pedido(s.pedido);
    ASSERT_TRUE(pedido.ok);
    const pugi::xml_node op = pedido.at("Envelope/Body/BuscarCargasPendentesIntegracao");
    EXPECT_EQ(namespaceOf(op), KORVA_TS_DEFAULT);
    EXPECT_EQ(filhos(op), (std::vector<std::string>{"inicio", "limite", "codigoIntegracaoTipoOperacao",
                                                    "codigoIntegracaoFilial"}));
    EXPECT_STREQ(pedido.at("Envelope/Body/BuscarCargasPendentesIntegracao/limite").text().get(), "50");
    const Xml resposta(s.resposta);
    const pugi::xml_node res =
        resposta.at("Envelope/Body/BuscarCargasPendentesIntegracaoResponse/BuscarCargasPendentesIntegracaoResult");
    ASSERT_TRUE(res);
    // The members were assigned as Status, Mensagem, Objeto but are written as Mensagem, Objeto,
    // Status: the order comes from the type, not from the assignments. The two unassigned members
    // do not appear at all.
    EXPECT_EQ(filhos(res), (std::vector<std::string>{"Mensagem", "Objeto", "Status"}));
    const pugi::xml_node itensXml = resposta.at(
        "Envelope/Body/BuscarCargasPendentesIntegracaoResponse/BuscarCargasPendentesIntegracaoResult/Objeto/Itens");
    EXPECT_EQ(namespaceOf(itensXml), ContratoXml + "VOZ.WebService");
    EXPECT_EQ(filhos(itensXml), (std::vector<std::string>{"Protocolos", "Protocolos"}));
    // Goes from the list to its first item and on to that item's first member. The list element
    // belongs to the page's namespace, while the member belongs to the namespace of the item type,
    // so a single namespace for the whole reply would fail here.
    EXPECT_EQ(namespaceOf(itensXml.first_child().first_child()), ContratoXml + "Dominio.ObjetosDeValor.WebService.Carga");
}

// A load whose vehicle holds its trailers as vehicles: the tree goes out whole, each object's
// members in its own type's namespace.
TEST(TransportServiceFio, TipoComCicloVaiInteiro)
{
    Servico s;
    auto ok = std::make_unique<WSCargas::RetornoOfboolean2>();
    ok->Status = true;
    // False is assigned explicitly so that the client has to tell a false result from an absent
    // one: Objeto must come back specified and hold false.
    ok->Objeto = false;
    s.responde(WSCargas::ICargas_Info(), "AtualizarCarga", ok);

    auto carga = std::make_unique<WSCargas::CargaIntegracao2>();
    carga->NumeroCarga = QStringLiteral("C-100");
    auto veiculo = std::make_unique<WSCargas::Veiculo4>();
    veiculo->Placa = QStringLiteral("ABC1D23");
    WSCargas::ArrayOfVeiculo2 reboques;
    // The trailer is of the same class as the vehicle that holds it. Its own Reboques is never
    // assigned, and that is what ends the nesting after one level.
    auto reboque = std::make_unique<WSCargas::Veiculo4>();
    reboque->Placa = QStringLiteral("REB0001");
    // Zero is a real value here: Tara must appear in the request as 0 and not be dropped as if it
    // were unset.
    reboque->Tara = 0;
    reboques.push_back(std::move(reboque));
    veiculo->Reboques = std::move(reboques);
    carga->Veiculo = std::move(veiculo);
    auto protocolo = std::make_unique<WSCargas::Protocolos4>();
    protocolo->protocoloIntegracaoCarga = 12;

    RemoteInterface rio = s.rio();
    auto r = call<std::unique_ptr<WSCargas::RetornoOfboolean2>>(rio, WSCargas::ICargas_Info(), "AtualizarCarga",
                                                                carga, protocolo);
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r->Status);
    EXPECT_TRUE(r->Objeto.specified());
    EXPECT_FALSE(*r->Objeto);

    std::lock_guard lock(s.mutex);
    const Xml x(s.pedido);
    const std::string base = "Envelope/Body/AtualizarCarga/cargaIntegracao";
    EXPECT_EQ(namespaceOf(x.at(base + "/NumeroCarga")), ContratoXml + "Dominio.ObjetosDeValor.WebService.Carga");
    EXPECT_EQ(filhos(x.at(base)), (std::vector<std::string>{"NumeroCarga", "Veiculo"}));
    // Reboques is the member's name and the inner Veiculo is the item's name, taken from the item
    // type; the outer Veiculo is the member of the load.
    const pugi::xml_node reb = x.at(base + "/Veiculo/Reboques/Veiculo");
    ASSERT_TRUE(reb);
    // Only the two assigned members may appear. An element for the trailer's own empty list of
    // trailers would add a third name and fail the comparison.
    EXPECT_EQ(filhos(reb), (std::vector<std::string>{"Placa", "Tara"}));
    EXPECT_STREQ(reb.first_child().text().get(), "REB0001");
    EXPECT_STREQ(reb.last_child().text().get(), "0");
    EXPECT_EQ(namespaceOf(reb.first_child()), ContratoXml + "Dominio.ObjetosDeValor.Embarcador.Frota");
    EXPECT_STREQ(x.at("Envelope/Body/AtualizarCarga/protocolo/protocoloIntegracaoCarga").text().get(), "12");
}

// A booking writes its required members even when never assigned, in its own order, an
// absent required object in the nil form; the reply's nil object comes back absent.
TEST(TransportServiceFio, ReservaEscreveOsObrigatoriosNaSuaOrdem)
{
    Servico s;
    auto r = std::make_unique<WSCargas::RetornoOfboolean2>();
    r->Status = true;
    s.responde(WSCargas::ICargas_Info(), "RecebimentoBooking", r);

    auto booking = std::make_unique<WSCargas::Booking2>();
    // Only Reference and Status are assigned. The other six elements expected in the request have
    // to come from the type's description of its required members.
    booking->Reference = QStringLiteral("BK-9");
    booking->Status = std::make_unique<WSCargas::BookingStatus2>();
    RemoteInterface rio = s.rio();
    auto lido = call<std::unique_ptr<WSCargas::RetornoOfboolean2>>(rio, WSCargas::ICargas_Info(),
                                                                   "RecebimentoBooking", booking);
    ASSERT_TRUE(lido);
    EXPECT_FALSE(lido->Objeto.specified());

    std::lock_guard lock(s.mutex);
    const Xml x(s.pedido);
    const pugi::xml_node b = x.at("Envelope/Body/RecebimentoBooking/booking");
    // The expected list is not alphabetical, unlike the members of the reply pages above: Status
    // stands before Portage and Container. Sorting the members by name would break this type.
    EXPECT_EQ(filhos(b), (std::vector<std::string>{"ProtocolReferenceIntegration", "ClientReference", "Reference",
                                                   "ModeOfTransport", "TypeOfTransport", "Status", "Portage",
                                                   "Container"}));
    EXPECT_STREQ(x.at("Envelope/Body/RecebimentoBooking/booking/ModeOfTransport").text().get(), "0");
    // Portage and ClientReference were both left unassigned, yet only the object takes the nil
    // mark. The other one is written as an element without it, and ModeOfTransport as 0.
    EXPECT_EQ(attr(x.at("Envelope/Body/RecebimentoBooking/booking/Portage"), "nil"), "true");
    EXPECT_EQ(attr(x.at("Envelope/Body/RecebimentoBooking/booking/ClientReference"), "nil"), "");
    // the status's own required members
    EXPECT_EQ(filhos(x.at("Envelope/Body/RecebimentoBooking/booking/Status")),
              (std::vector<std::string>{"ShipmentStatus", "StatusMaritme", "StatusAir"}));
}

// Enumeration values travel by name, accents kept, in both directions; an assigned first
// value is written all the same.
TEST(TransportServiceFio, EnumeracaoPeloNome)
{
    Servico s;
    auto r = std::make_unique<WSMDFe::RetornoOfMDFeUBGeyIFJ2>();
    auto m = std::make_unique<WSMDFe::MDFe2>();
    m->StatusMDFe = WSMDFe::StatusMDFe::Autorizado;
    m->Numero = 1234;
    auto empresa = std::make_unique<WSMDFe::Empresa4>();
    empresa->RegimeTributario = WSMDFe::RegimeTributario::NaoInformado;
    m->TransportadoraEmitente = std::move(empresa);
    r->Objeto = std::move(m);
    s.responde(WSMDFe::IMDFe_Info(), "BuscarMDFePorProtocolo", r);

    RemoteInterface rio = s.rio();
    auto lido = call<std::unique_ptr<WSMDFe::RetornoOfMDFeUBGeyIFJ2>>(
        rio, WSMDFe::IMDFe_Info(), "BuscarMDFePorProtocolo", 55, WSMDFe::TipoDocumentoRetorno::XML);
    // Both pointers are checked before use: the result itself, then the object inside it, which
    // may be null even when the result came.
    ASSERT_TRUE(lido && lido->Objeto.value());
    const WSMDFe::MDFe2& md = *lido->Objeto.value();
    EXPECT_EQ(*md.StatusMDFe, WSMDFe::StatusMDFe::Autorizado);
    EXPECT_EQ(*md.Numero, 1234);
    ASSERT_TRUE(md.TransportadoraEmitente.value());
    EXPECT_TRUE(md.TransportadoraEmitente.value()->RegimeTributario.specified());

    {
        // The lock lives in a block of its own because responde and a second call follow in this
        // test, and both need the mutex free.
        std::lock_guard lock(s.mutex);
        const Xml x(s.pedido);
        EXPECT_STREQ(x.at("Envelope/Body/BuscarMDFePorProtocolo/tipoDocumentoRetorno").text().get(), "XML");
        EXPECT_STREQ(x.at("Envelope/Body/BuscarMDFePorProtocolo/protocoloMDFe").text().get(), "55");
        const Xml y(s.resposta);
        EXPECT_STREQ(y.at("Envelope/Body/BuscarMDFePorProtocoloResponse/BuscarMDFePorProtocoloResult/Objeto/"
                          "TransportadoraEmitente/RegimeTributario")
                         .text()
                         .get(),
                     "NaoInformado");
    }

    // a request to issue a manifest whose driver has a savings account ("Poupança")
    auto ok = std::make_unique<WSMDFe::RetornoOfProtocoloMDFeManualUBGeyIFJ2>();
    // Replaces the stored reply before the second call. The result record has no member assigned
    // and what comes back is not looked at; from here on only the request matters.
    s.responde(WSMDFe::IMDFe_Info(), "SolicitarEmissaoMDFe", ok);
    auto manual = std::make_unique<WSMDFe::MDFeManual2>();
    WSMDFe::ArrayOfMotorista motoristas;
    auto mot = std::make_unique<WSMDFe::Motorista2>();
    WSMDFe::ArrayOfDadosBancarios contas;
    auto conta = std::make_unique<WSMDFe::DadosBancarios2>();
    // The enumerator is spelled without the accent because it is a C++ identifier, while the name
    // on the wire is Poupança. The check below therefore proves that the written text comes from a
    // table of names and not from the identifier.
    conta->TipoContaBanco = WSMDFe::TipoContaBanco::Poupanca;
    contas.push_back(std::move(conta));
    mot->ListaDadosBancarios = std::move(contas);
    mot->tipoMotorista = WSMDFe::TipoMotorista::Terceiro;
    motoristas.push_back(std::move(mot));
    manual->Motoristas = std::move(motoristas);
    call<std::unique_ptr<WSMDFe::RetornoOfProtocoloMDFeManualUBGeyIFJ2>>(rio, WSMDFe::IMDFe_Info(),
                                                                         "SolicitarEmissaoMDFe", manual);
    std::lock_guard lock(s.mutex);
    const Xml x(s.pedido);
    // Reads Motoristas as the member and Motorista as the item, one level deeper than the members
    // of the manifest itself. The bank details below it follow the same pattern.
    const std::string mp = "Envelope/Body/SolicitarEmissaoMDFe/mdfeManual/Motoristas/Motorista";
    EXPECT_STREQ(x.at(mp + "/ListaDadosBancarios/DadosBancarios/TipoContaBanco").text().get(), "Poupança");
    EXPECT_EQ(filhos(x.at(mp)).back(), "tipoMotorista");
    EXPECT_EQ(namespaceOf(x.at(mp + "/ListaDadosBancarios/DadosBancarios/TipoContaBanco")),
              ContratoXml + "Dominio.ObjetosDeValor.Embarcador.Pessoas");
}

// Arrays of simple values: integers out, strings back, items named "int" and "string" in the
// serializer's arrays namespace; an empty string item stays an item.
TEST(TransportServiceFio, ListasDeValoresSimples)
{
    Servico s;
    auto r = std::make_unique<WSCargas::RetornoOfint2>();
    r->Objeto = 77;
    s.responde(WSCargas::ICargas_Info(), "AgruparCargas", r);
    RemoteInterface rio = s.rio();
    // The two integers travel as two int elements in the order given, so the last child must read
    // 5.
    const WSCargas::ArrayOfint protocolos{3, 5};
    auto lido = call<std::unique_ptr<WSCargas::RetornoOfint2>>(rio, WSCargas::ICargas_Info(), "AgruparCargas",
                                                               protocolos);
    ASSERT_TRUE(lido);
    EXPECT_EQ(*lido->Objeto, 77);
    {
        std::lock_guard lock(s.mutex);
        const Xml x(s.pedido);
        const pugi::xml_node lista = x.at("Envelope/Body/AgruparCargas/ProtocoloCargas");
        EXPECT_EQ(filhos(lista), (std::vector<std::string>{"int", "int"}));
        EXPECT_STREQ(lista.last_child().text().get(), "5");
        EXPECT_EQ(namespaceOf(lista.first_child()), KORVA_TS_ARRAYS);
    }

    auto recibos = std::make_unique<WSCargas::RetornoOfArrayOfstringuHEDJ7Dj2>();
    // The second item is a null QString. It must be written as a string element of its own,
    // otherwise the list would shrink to one item on the way.
    recibos->Objeto = WSCargas::ArrayOfstring{QStringLiteral("recibo-1"), QString()};
    s.responde(WSCargas::ICargas_Info(), "BuscarListaReciboValePedagio", recibos);
    auto lista = call<std::unique_ptr<WSCargas::RetornoOfArrayOfstringuHEDJ7Dj2>>(
        rio, WSCargas::ICargas_Info(), "BuscarListaReciboValePedagio", 9);
    ASSERT_TRUE(lista);
    // QString compares a null text equal to an empty one, so this holds whichever of the two the
    // reader produces for the second item. What it does prove is the count, the order and the
    // first text.
    EXPECT_EQ(*lista->Objeto, (WSCargas::ArrayOfstring{QStringLiteral("recibo-1"), QString()}));
    std::lock_guard lock(s.mutex);
    const Xml y(s.resposta);
    EXPECT_EQ(filhos(y.at("Envelope/Body/BuscarListaReciboValePedagioResponse/BuscarListaReciboValePedagioResult/"
                          "Objeto")),
              (std::vector<std::string>{"string", "string"}));
}

// The XML upload: the file's bytes as base64, the text reply back.
TEST(TransportServiceFio, CorpoDeStreamEmBase64)
{
    Servico s;
    auto r = std::make_unique<WSMDFe::RetornoOfstring2>();
    r->Objeto = QStringLiteral("recebido");
    // Zero is assigned so that the check below on specified() can tell a code of 0 from no code at
    // all.
    r->CodigoMensagem = 0;
    s.responde(WSMDFe::IMDFe_Info(), "EnviarArquivoXMLMDFe", r);
    RemoteInterface rio = s.rio();
    const StreamBody arquivo{QByteArray("<mdfeProc/>")};
    auto lido = call<std::unique_ptr<WSMDFe::RetornoOfstring2>>(rio, WSMDFe::IMDFe_Info(), "EnviarArquivoXMLMDFe",
                                                                arquivo);
    ASSERT_TRUE(lido);
    EXPECT_EQ(*lido->Objeto, QStringLiteral("recebido"));
    EXPECT_TRUE(lido->CodigoMensagem.specified());
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.acao, "\"" KORVA_TS_DEFAULT "IMDFe/EnviarArquivoXMLMDFe\"");
    const Xml x(s.pedido);
    // The expected text is computed from the same bytes: the 11 bytes become 16 base64 characters
    // on one line. Line breaks or stray spaces inside the element would fail the comparison.
    EXPECT_STREQ(x.at("Envelope/Body/EnviarArquivoXMLMDFe/arquivo").text().get(),
                 QByteArray("<mdfeProc/>").toBase64().constData());
}

// An NF-e listing: the page of the NF-e module's invoices, each with its containers, read
// back into the NF-e module's own classes.
TEST(TransportServiceFio, PaginaDeNotasDoModuloNFe)
{
    Servico s;
    auto r = std::make_unique<WSNFe::RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2>();
    auto pagina = std::make_unique<WSNFe::PaginacaoOfNotaFiscal6G1AQy_Sx2>();
    WSNFe::ArrayOfNotaFiscal notas;
    auto nota = std::make_unique<WSNFe::NotaFiscal4>();
    nota->Chave = QStringLiteral("35240112345678000195550010000012341000012345");
    // Set so that an enumeration inside a list item, two levels below the result, is also read
    // back by name into this module's own type.
    nota->ClassificacaoNFe = WSNFe::ClassificacaoNFe::Revenda;
    WSNFe::ArrayOfContainer containeres;
    auto c = std::make_unique<WSNFe::Container2>();
    c->Numero = QStringLiteral("MSCU1234567");
    containeres.push_back(std::move(c));
    nota->Containeres = std::move(containeres);
    notas.push_back(std::move(nota));
    pagina->Itens = std::move(notas);
    pagina->NumeroTotalDeRegistro = 1;
    r->Objeto = std::move(pagina);
    r->Status = true;
    s.responde(WSNFe::INFe_Info(), "BuscarNotasFiscaisVinculadas", r);

    RemoteInterface rio = s.rio();
    // By position, 10 is protocoloCarga, 20 is protocoloPedido, the null text is chaveCTe, 0 is
    // inicio and 100 is limite. All five elements are expected in the request, the one for the
    // null text included.
    auto lido = call<std::unique_ptr<WSNFe::RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2>>(
        rio, WSNFe::INFe_Info(), "BuscarNotasFiscaisVinculadas", 10, 20, QString(), 0, 100);
    ASSERT_TRUE(lido && lido->Objeto.value());
    const auto& itens = *lido->Objeto.value()->Itens;
    ASSERT_EQ(itens.size(), 1u);
    EXPECT_EQ(*itens[0]->ClassificacaoNFe, WSNFe::ClassificacaoNFe::Revenda);
    ASSERT_EQ(itens[0]->Containeres->size(), 1u);
    EXPECT_EQ(*(*itens[0]->Containeres)[0]->Numero, QStringLiteral("MSCU1234567"));
    std::lock_guard lock(s.mutex);
    EXPECT_EQ(s.acao, "\"" KORVA_TS_DEFAULT "INFe/BuscarNotasFiscaisVinculadas\"");
    const Xml x(s.pedido);
    EXPECT_EQ(filhos(x.at("Envelope/Body/BuscarNotasFiscaisVinculadas")),
              (std::vector<std::string>{"protocoloCarga", "protocoloPedido", "chaveCTe", "inicio", "limite"}));
    const Xml y(s.resposta);
    const std::string base =
        "Envelope/Body/BuscarNotasFiscaisVinculadasResponse/BuscarNotasFiscaisVinculadasResult/Objeto/Itens";
    EXPECT_EQ(filhos(y.at(base)), (std::vector<std::string>{"NotaFiscal"}));
    // Chave and the container's Numero lie in different namespaces although one record holds the
    // other: each member follows the type that declares it, not the record at the top.
    EXPECT_EQ(namespaceOf(y.at(base + "/NotaFiscal/Chave")), ContratoXml + "Dominio.ObjetosDeValor.Embarcador.NFe");
    EXPECT_EQ(filhos(y.at(base + "/NotaFiscal/Containeres")), (std::vector<std::string>{"Container"}));
    EXPECT_EQ(namespaceOf(y.at(base + "/NotaFiscal/Containeres/Container/Numero")),
              ContratoXml + "Dominio.ObjetosDeValor.Embarcador.Carga");
}

// CT-e: the situation of a list of keys (strings out, records back), and one CT-e by its
// protocol with the document kind as an enumeration parameter.
TEST(TransportServiceFio, SituacaoECTeDoModuloCTe)
{
    Servico s;
    auto r = std::make_unique<WSCTe::RetornoOfArrayOfSituacaoCTepIzbOyUQ2>();
    WSCTe::ArrayOfSituacaoCTe situacoes;
    auto sit = std::make_unique<WSCTe::SituacaoCTe2>();
    sit->ChaveCTe = QStringLiteral("chave-1");
    sit->SituacaoDocumento = WSCTe::SituacaoDocumento::Aprovado;
    situacoes.push_back(std::move(sit));
    r->Objeto = std::move(situacoes);
    s.responde(WSCTe::ICTe_Info(), "VerificarSituacaoCTe", r);
    RemoteInterface rio = s.rio();
    // Two keys go out and one record comes back. The reply is fixed beforehand, so the sizes are
    // independent and the two directions are checked separately.
    const WSCTe::ArrayOfstring chaves{QStringLiteral("chave-1"), QStringLiteral("chave-2")};
    auto lido = call<std::unique_ptr<WSCTe::RetornoOfArrayOfSituacaoCTepIzbOyUQ2>>(rio, WSCTe::ICTe_Info(),
                                                                                  "VerificarSituacaoCTe", chaves);
    ASSERT_TRUE(lido);
    ASSERT_EQ(lido->Objeto->size(), 1u);
    EXPECT_EQ(*(*lido->Objeto)[0]->SituacaoDocumento, WSCTe::SituacaoDocumento::Aprovado);
    EXPECT_FALSE((*lido->Objeto)[0]->ProtocoloCTe.specified());
    {
        // Scoped so that the mutex is free again for the second responde and call of this test.
        std::lock_guard lock(s.mutex);
        const Xml x(s.pedido);
        EXPECT_EQ(filhos(x.at("Envelope/Body/VerificarSituacaoCTe/chavesCTe")),
                  (std::vector<std::string>{"string", "string"}));
        const Xml y(s.resposta);
        EXPECT_EQ(filhos(y.at("Envelope/Body/VerificarSituacaoCTeResponse/VerificarSituacaoCTeResult/Objeto")),
                  (std::vector<std::string>{"SituacaoCTe"}));
    }

    auto um = std::make_unique<WSCTe::RetornoOfCTepIzbOyUQ2>();
    auto cte = std::make_unique<WSCTe::CTe4>();
    cte->Numero = 881;
    // A list of integers inside a record of the reply: here the client has to read the items,
    // whereas the earlier list of integers was only written by it.
    cte->ProtocolosDePedidos = WSCTe::ArrayOfint{4, 8};
    um->Objeto = std::move(cte);
    s.responde(WSCTe::ICTe_Info(), "BuscarCTePorProtocolo", um);
    auto c = call<std::unique_ptr<WSCTe::RetornoOfCTepIzbOyUQ2>>(rio, WSCTe::ICTe_Info(), "BuscarCTePorProtocolo", 881,
                                                                 WSCTe::TipoDocumentoRetorno::PDF);
    ASSERT_TRUE(c && c->Objeto.value());
    EXPECT_EQ(*c->Objeto.value()->Numero, 881);
    EXPECT_EQ(*c->Objeto.value()->ProtocolosDePedidos, (WSCTe::ArrayOfint{4, 8}));
    std::lock_guard lock(s.mutex);
    const Xml x(s.pedido);
    EXPECT_STREQ(x.at("Envelope/Body/BuscarCTePorProtocolo/tipoDocumentoRetorno").text().get(), "PDF");
}

// The same XML names in the cargo and the NF-e modules: each module's reply is read into its
// own classes (a page of load protocols in both).
TEST(TransportServiceFio, MesmoNomeLidoPorCadaModulo)
{
    Servico s;
    auto r = std::make_unique<WSNFe::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2>();
    auto pagina = std::make_unique<WSNFe::PaginacaoOfProtocolosVQbIXuKl2>();
    WSNFe::ArrayOfProtocolos itens;
    auto p = std::make_unique<WSNFe::Protocolos4>();
    p->protocoloIntegracaoCarga = 31;
    itens.push_back(std::move(p));
    pagina->Itens = std::move(itens);
    r->Objeto = std::move(pagina);
    s.responde(WSNFe::INFe_Info(), "BuscarCargasAguardandoNotasFiscais", r);
    RemoteInterface rio = s.rio();
    auto nfe = call<std::unique_ptr<WSNFe::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2>>(
        rio, WSNFe::INFe_Info(), "BuscarCargasAguardandoNotasFiscais", 0, 10, QString());
    ASSERT_TRUE(nfe && nfe->Objeto.value());
    const WSNFe::Protocolos4& doNFe = *(*nfe->Objeto.value()->Itens)[0];
    // Compares the addresses of the class descriptions, not names or contents. A class of the same
    // name from the cargo module has a description of its own, so an object built from the wrong
    // module would fail even with equal values.
    EXPECT_EQ(&doNFe.classInfo(), &WSNFe::Protocolos4::staticClassInfo());
    EXPECT_EQ(*doNFe.protocoloIntegracaoCarga, 31);

    // the cargo module reads the same reply body with its own classes
    {
        std::lock_guard lock(s.mutex);
        // The stored reply is rewritten as text instead of being built anew by responde, so the
        // cargo module reads what the NF-e module wrote. Only the operation's name changes,
        // because the response and result elements are named after it.
        std::string corpo = s.resposta;
        const std::string de = "BuscarCargasAguardandoNotasFiscais";
        // The search starts again at the place just replaced, not after it. It ends because the
        // new name does not contain the old one; with a pair where it did, the loop would find the
        // same spot forever.
        for (size_t i = corpo.find(de); i != std::string::npos; i = corpo.find(de, i))
            corpo.replace(i, de.size(), "BuscarCargasRedespachoPendenteIntegracao");
        s.resposta = corpo;
    }
    auto carga = call<std::unique_ptr<WSCargas::RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2>>(
        rio, WSCargas::ICargas_Info(), "BuscarCargasRedespachoPendenteIntegracao", 0, 10);
    ASSERT_TRUE(carga && carga->Objeto.value());
    const WSCargas::Protocolos4& daCarga = *(*carga->Objeto.value()->Itens)[0];
    EXPECT_EQ(&daCarga.classInfo(), &WSCargas::Protocolos4::staticClassInfo());
    EXPECT_EQ(*daCarga.protocoloIntegracaoCarga, 31);
}

// Upload of a stub image: the bytes as base64 under the parameter's name.
TEST(TransportServiceFio, ImagemDoCanhotoEmBase64)
{
    Servico s;
    auto r = std::make_unique<WSNFe::RetornoOfstring2>();
    r->Objeto = QStringLiteral("token-1");
    s.responde(WSNFe::INFe_Info(), "EnviarStreamImagemCanhoto", r);
    RemoteInterface rio = s.rio();
    // The length is given, so the bytes are taken by count. The first byte, 0x89, is not valid
    // UTF-8 by itself and would not survive as plain text; the 6 bytes become 8 base64 characters
    // with no padding.
    const StreamBody imagem{QByteArray("\x89PNG\r\n", 6)};
    auto lido = call<std::unique_ptr<WSNFe::RetornoOfstring2>>(rio, WSNFe::INFe_Info(), "EnviarStreamImagemCanhoto",
                                                               imagem);
    ASSERT_TRUE(lido);
    EXPECT_EQ(*lido->Objeto, QStringLiteral("token-1"));
    std::lock_guard lock(s.mutex);
    const Xml x(s.pedido);
    EXPECT_STREQ(x.at("Envelope/Body/EnviarStreamImagemCanhoto/imagem").text().get(),
                 QByteArray("\x89PNG\r\n", 6).toBase64().constData());
}

// A record's enumeration never assigned holds the list's first value and is not written; once
// assigned, the first value too travels by name; read back, only the elements that came count
// as assigned.
TEST(TransportServiceFio, EnumeracaoNaoAtribuidaNaoViaja)
{
    Servico s;
    // One case assigns the first value and one leaves the member alone. The member holds the same
    // value in both, so any difference on the wire can only come from the assignment.
    struct Caso {
        bool atribui;
        const char* escrito;   // nullptr: no element
    };
    for (const Caso& c : {Caso{false, nullptr}, Caso{true, "Todos"}}) {
        SCOPED_TRACE(c.atribui);
        auto r = std::make_unique<WSMDFe::RetornoOfMDFeUBGeyIFJ2>();
        auto m = std::make_unique<WSMDFe::MDFe2>();
        EXPECT_EQ(*m->StatusMDFe, WSMDFe::StatusMDFe::Todos);
        EXPECT_FALSE(m->StatusMDFe.specified());
        if (c.atribui)
            m->StatusMDFe = WSMDFe::StatusMDFe::Todos;
        m->Numero = 7;
        r->Objeto = std::move(m);
        s.responde(WSMDFe::IMDFe_Info(), "BuscarMDFePorProtocolo", r);
        RemoteInterface rio = s.rio();
        auto lido = call<std::unique_ptr<WSMDFe::RetornoOfMDFeUBGeyIFJ2>>(
            rio, WSMDFe::IMDFe_Info(), "BuscarMDFePorProtocolo", 1, WSMDFe::TipoDocumentoRetorno::XML);
        ASSERT_TRUE(lido && lido->Objeto.value());
        EXPECT_EQ(lido->Objeto.value()->StatusMDFe.specified(), c.atribui);
        EXPECT_EQ(*lido->Objeto.value()->StatusMDFe, WSMDFe::StatusMDFe::Todos);
        EXPECT_FALSE(lido->Objeto.value()->Serie.specified());
        // Declared inside the loop body, so it is released at the end of each pass, before the
        // next responde takes the mutex.
        std::lock_guard lock(s.mutex);
        const Xml y(s.resposta);
        const pugi::xml_node e =
            y.at("Envelope/Body/BuscarMDFePorProtocoloResponse/BuscarMDFePorProtocoloResult/Objeto/StatusMDFe");
        // A node that was not found converts to false in pugixml, which is how the unassigned case
        // proves that no element was written, and not merely an empty one.
        if (c.escrito)
            EXPECT_STREQ(e.text().get(), c.escrito);
        else
            EXPECT_FALSE(e);
    }
}

// An optional member assigned an empty text, zero, false or no object counts as assigned and
// is written (empty, "0", "false", the nil form); one never assigned is left out. Read back,
// the same members come back assigned.
TEST(TransportServiceFio, OpcionalAtribuidoComValorVazioViaja)
{
    Servico s;
    auto r = std::make_unique<WSMDFe::RetornoOfMDFeUBGeyIFJ2>();
    r->Status = false;
    r->CodigoMensagem = 0;
    r->Mensagem = QString();
    auto m = std::make_unique<WSMDFe::MDFe2>();
    m->Chave = QString();
    m->Numero = 0;
    // The assigned value is a null pointer of the member's own type. This differs from leaving the
    // member alone: the element is written with the nil mark, whereas Serie, never assigned, has
    // no element.
    m->TransportadoraEmitente = std::unique_ptr<WSMDFe::Empresa4>();
    r->Objeto = std::move(m);
    s.responde(WSMDFe::IMDFe_Info(), "BuscarMDFePorProtocolo", r);
    RemoteInterface rio = s.rio();
    auto lido = call<std::unique_ptr<WSMDFe::RetornoOfMDFeUBGeyIFJ2>>(
        rio, WSMDFe::IMDFe_Info(), "BuscarMDFePorProtocolo", 1, WSMDFe::TipoDocumentoRetorno::XML);
    ASSERT_TRUE(lido && lido->Objeto.value());
    EXPECT_TRUE(lido->Status.specified() && !*lido->Status);
    EXPECT_TRUE(lido->CodigoMensagem.specified());
    EXPECT_TRUE(lido->Mensagem.specified());
    EXPECT_FALSE(lido->DataRetorno.specified());
    const WSMDFe::MDFe2& md = *lido->Objeto.value();
    EXPECT_TRUE(md.Chave.specified());
    EXPECT_TRUE(md.Numero.specified());
    EXPECT_FALSE(md.Serie.specified());
    EXPECT_FALSE(md.TransportadoraEmitente.value());

    std::lock_guard lock(s.mutex);
    const Xml y(s.resposta);
    const std::string res = "Envelope/Body/BuscarMDFePorProtocoloResponse/BuscarMDFePorProtocoloResult/";
    // One expected member of the reply: its path below the result, whether its element exists, its
    // text and its nil attribute. For a member that must be absent only the first two fields are
    // used.
    struct Caso {
        const char* caminho;
        bool presente;
        const char* texto;
        const char* nil;
    };
    const Caso casos[] = {
        {"Status", true, "false", ""},
        {"CodigoMensagem", true, "0", ""},
        {"Mensagem", true, "", ""},
        {"DataRetorno", false, "", ""},
        {"Objeto/Chave", true, "", ""},
        {"Objeto/Numero", true, "0", ""},
        {"Objeto/Serie", false, "", ""},
        {"Objeto/TransportadoraEmitente", true, "", "true"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho);
        const pugi::xml_node e = y.at(res + c.caminho);
        // Presence is checked first because pugixml gives an empty text for a missing node as
        // well. Without this line an element left out would pass as one written empty.
        ASSERT_EQ(bool(e), c.presente);
        if (!c.presente)
            continue;
        EXPECT_STREQ(e.text().get(), c.texto);
        EXPECT_EQ(attr(e, "nil"), c.nil);
    }
}

// Values at the edges of their kinds travel whole: a 64-bit protocol beyond 32 bits both
// ways, enumeration names with accented letters as the service spells them (written and read
// back), and a tax number that the service keeps in a double, every digit of it.
TEST(TransportServiceFio, ValoresNosLimitesViajamInteiros)
{
    Servico s;
    // The number is widened before the shift, since shifting a 32-bit int by 32 is undefined. The
    // value is 4294967297; cut to 32 bits it would become 1, so a loss would show clearly.
    const qint64 acimaDe32Bits = (qint64(1) << 32) + 1;
    // A different number from the request's, 1099511627779, so that a reply value cannot be
    // confused with the one sent. Its low 32 bits alone would give 3.
    const qint64 daResposta = (qint64(1) << 40) + 3;

    auto docs = std::make_unique<WSCargas::RetornoOfArrayOfDocumentacaooGuvdyq52>();
    WSCargas::ArrayOfDocumentacao lista;
    lista.push_back(std::make_unique<WSCargas::Documentacao2>());
    lista.back()->Protocolo = daResposta;
    docs->Objeto = std::move(lista);
    s.responde(WSCargas::ICargas_Info(), "BuscarDocumentacao", docs);
    auto protocolo = std::make_unique<WSCargas::Protocolos3>();
    protocolo->Protocolo = acimaDe32Bits;
    RemoteInterface rio = s.rio();
    auto lido = call<std::unique_ptr<WSCargas::RetornoOfArrayOfDocumentacaooGuvdyq52>>(
        rio, WSCargas::ICargas_Info(), "BuscarDocumentacao", protocolo);
    ASSERT_TRUE(lido && lido->Objeto.specified() && lido->Objeto.value().size() == 1);
    EXPECT_EQ(*lido->Objeto.value()[0]->Protocolo, daResposta);
    std::string pedidoDocumentacao;
    {
        // The request is copied out because the next call overwrites it. Both copies are compared
        // together in the table further down.
        std::lock_guard lock(s.mutex);
        pedidoDocumentacao = s.pedido;
    }

    auto ok = std::make_unique<WSCargas::RetornoOfboolean2>();
    ok->Status = true;
    s.responde(WSCargas::ICargas_Info(), "SalvarNavioViagemDirecao", ok);
    auto viagem = std::make_unique<WSCargas::Viagem2>();
    auto navio = std::make_unique<WSCargas::Navio2>();
    navio->TipoEmbarcacao = WSCargas::TipoEmbarcacao::LancamentoDeLinhas;
    viagem->Navio = std::move(navio);
    ASSERT_TRUE(call<std::unique_ptr<WSCargas::RetornoOfboolean2>>(rio, WSCargas::ICargas_Info(),
                                                                   "SalvarNavioViagemDirecao", viagem));
    std::string pedidoViagem;
    {
        std::lock_guard lock(s.mutex);
        pedidoViagem = s.pedido;
    }

    struct Caso {
        const std::string* pedido;
        const char* caminho;
        const char* texto;
    };
    // The accented letter is given as its two UTF-8 bytes. The literal is split after them because
    // a hex escape takes every hex digit that follows, and the next letter, a, would be read as
    // part of it.
    const Caso casos[] = {
        {&pedidoDocumentacao, "Envelope/Body/BuscarDocumentacao/protocolo/Protocolo", "4294967297"},
        {&pedidoViagem, "Envelope/Body/SalvarNavioViagemDirecao/viagem/Navio/TipoEmbarcacao", "Lan\xC3\xA7" "amentoDeLinhas"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho);
        const Xml x(*c.pedido);
        const pugi::xml_node e = x.at(c.caminho);
        ASSERT_TRUE(e);
        EXPECT_STREQ(e.text().get(), c.texto);
    }

    // read back: an accented value name gives its value, a tax number held as a double stays whole
    auto cargas = std::make_unique<WSCargas::RetornoOfArrayOfCargaIntegracaoVQbIXuKl2>();
    auto carga = std::make_unique<WSCargas::CargaIntegracao2>();
    auto remetente = std::make_unique<WSCargas::Pessoa2>();
    auto banco = std::make_unique<WSCargas::DadosBancarios2>();
    banco->TipoContaBanco = WSCargas::TipoContaBanco::Poupanca;
    remetente->DadosBancarios = std::move(banco);
    carga->Remetente = std::move(remetente);
    WSCargas::ArrayOfCTe ctes;
    ctes.push_back(std::make_unique<WSCargas::CTe3>());
    auto substituicao = std::make_unique<WSCargas::CTeSubstituicao2>();
    // The number has 14 digits and lies well below 2 to the 53rd, so a double holds it exactly and
    // comparing with == is sound. The risk is in the text: with six significant digits it would be
    // written as 1.12223e+13 and lose the rest.
    substituicao->Emitente = 11222333000181.0;
    ctes.back()->CTeSubstituicao = std::move(substituicao);
    carga->CTes = std::move(ctes);
    WSCargas::ArrayOfCargaIntegracao lista2;
    lista2.push_back(std::move(carga));
    cargas->Objeto = std::move(lista2);
    s.responde(WSCargas::ICargas_Info(), "BuscarCarga", cargas);
    // Sent with no member assigned: this call is made for its reply, and the request is not looked
    // at.
    auto protocolo4 = std::make_unique<WSCargas::Protocolos4>();
    auto lidas = call<std::unique_ptr<WSCargas::RetornoOfArrayOfCargaIntegracaoVQbIXuKl2>>(
        rio, WSCargas::ICargas_Info(), "BuscarCarga", protocolo4);
    ASSERT_TRUE(lidas && lidas->Objeto.value().size() == 1);
    const WSCargas::CargaIntegracao2& lida = *lidas->Objeto.value()[0];
    // The chain is checked from the outside in, and && stops at the first null, so the bank
    // details are not reached through a missing sender.
    ASSERT_TRUE(lida.Remetente.value() && lida.Remetente.value()->DadosBancarios.value());
    EXPECT_TRUE(lida.Remetente.value()->DadosBancarios.value()->TipoContaBanco.specified());
    EXPECT_EQ(*lida.Remetente.value()->DadosBancarios.value()->TipoContaBanco, WSCargas::TipoContaBanco::Poupanca);
    ASSERT_TRUE(lida.CTes.value().size() == 1 && lida.CTes.value()[0]->CTeSubstituicao.value());
    EXPECT_EQ(*lida.CTes.value()[0]->CTeSubstituicao.value()->Emitente, 11222333000181.0);
    std::lock_guard lock(s.mutex);
    const Xml y(s.resposta);
    const std::string carga0 = "Envelope/Body/BuscarCargaResponse/BuscarCargaResult/Objeto/CargaIntegracao/";
    EXPECT_STREQ(y.at(carga0 + "Remetente/DadosBancarios/TipoContaBanco").text().get(), "Poupan\xC3\xA7" "a");
    // Plain digits are expected, with no exponent, decimal point or trailing zero, even though the
    // member is a floating-point number.
    EXPECT_STREQ(y.at(carga0 + "CTes/CTe/CTeSubstituicao/Emitente").text().get(), "11222333000181");
}

// Operation and parameter names travel exactly as the service declares them, capitals and
// joined words kept; a decimal parameter without a registration goes in its place with its text.
TEST(TransportServiceFio, NomesDeOperacaoEParametroComoOServicoOsDeclara)
{
    Servico s;
    auto ok = std::make_unique<WSNFe::RetornoOfboolean2>();
    ok->Status = true;
    RemoteInterface rio = s.rio();

    s.responde(WSNFe::INFe_Info(), "IntegrarNotasFiscaisComAverbacaoeValePedagio", ok);
    auto protocolo = std::make_unique<WSNFe::Protocolos4>();
    protocolo->protocoloIntegracaoCarga = 5;
    WSNFe::ArrayOfTokenNF tokens;
    tokens.push_back(std::make_unique<WSNFe::TokenNF2>());
    tokens.back()->Token = QStringLiteral("T1");
    // This object and the next have no member assigned, yet each must still have its own element
    // in the request, since the table below expects four parameters.
    auto averbacao = std::make_unique<WSNFe::Averbacao2>();
    auto vale = std::make_unique<WSNFe::ValePedagio2>();
    ASSERT_TRUE(call<std::unique_ptr<WSNFe::RetornoOfboolean2>>(rio, WSNFe::INFe_Info(),
                                                                "IntegrarNotasFiscaisComAverbacaoeValePedagio",
                                                                protocolo, tokens, averbacao, vale));
    std::string comAverbacao, acao;
    {
        // Both the request and the action are copied here, because the second operation replaces
        // them; the same result record is then served again for it.
        std::lock_guard lock(s.mutex);
        comAverbacao = s.pedido;
        acao = s.acao;
    }
    EXPECT_EQ(acao, "\"" KORVA_TS_DEFAULT "INFe/IntegrarNotasFiscaisComAverbacaoeValePedagio\"");

    s.responde(WSNFe::INFe_Info(), "EnvioNFeColeta", ok);
    // The decimal is built from a text and passed through a pointer. The request must carry 2350.5
    // exactly, in third place between the container number and the list of seals.
    auto tara = std::make_unique<TXSDecimal>(QStringLiteral("2350.5"));
    ASSERT_TRUE(call<std::unique_ptr<WSNFe::RetornoOfboolean2>>(
        rio, WSNFe::INFe_Info(), "EnvioNFeColeta", QStringLiteral("OS-1"), QStringLiteral("MSKU1234567"), tara,
        WSNFe::ArrayOfstring{QStringLiteral("L1")}, WSNFe::ArrayOfstring{QStringLiteral("K1"), QStringLiteral("K2")}));
    std::string coleta;
    {
        std::lock_guard lock(s.mutex);
        coleta = s.pedido;
    }

    // Ties a saved request to the operation it was made for and to the full ordered list of its
    // parameter elements.
    struct Caso {
        const std::string* pedido;
        const char* operacao;
        std::vector<std::string> parametros;
    };
    const Caso casos[] = {
        {&comAverbacao, "IntegrarNotasFiscaisComAverbacaoeValePedagio",
         {"protocolo", "TokensXMLNotasFiscais", "Averbacao", "ValePedagio"}},
        {&coleta, "EnvioNFeColeta", {"numeroOS", "numeroContainer", "taraContainer", "listaLacres", "listaChaves"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        const Xml x(*c.pedido);
        const pugi::xml_node op = x.at(std::string("Envelope/Body/") + c.operacao);
        ASSERT_TRUE(op);
        // Compares the whole list, so a parameter that is missing, misplaced or written with other
        // capitals fails. TokensXMLNotasFiscais and numeroOS show that the names follow no single
        // style and cannot be derived by a rule.
        EXPECT_EQ(filhos(op), c.parametros);
    }
    const Xml x(coleta);
    EXPECT_STREQ(x.at("Envelope/Body/EnvioNFeColeta/taraContainer").text().get(), "2350.5");
    EXPECT_EQ(filhos(x.at("Envelope/Body/EnvioNFeColeta/listaChaves")), (std::vector<std::string>{"string", "string"}));
    // The parameter's name and the item's name are unrelated: the list goes under
    // TokensXMLNotasFiscais, while its single item is called TokenNF after its type.
    EXPECT_EQ(filhos(Xml(comAverbacao).at("Envelope/Body/IntegrarNotasFiscaisComAverbacaoeValePedagio/TokensXMLNotasFiscais")),
              (std::vector<std::string>{"TokenNF"}));
}
