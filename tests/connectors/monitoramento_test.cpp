/*
 * Drives the trip-monitoring integration from the database to the wire and back. The Monitoramento
 * tests send or cancel load 5001 against a local HTTP service, then compare the message, the
 * protocol, the load's columns and the request bodies. The status column tells the outcome: A for
 * an accepted trip, P for a refused one, C for a cancelled one, and no change when a call gets no
 * usable answer. The MontagemViagem tests fill a trip from the database without calling a service.
 * The last group needs neither: it checks the text record of a message and the line shown in the
 * log panel.
 */
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/soap/LoopbackServer.h"
#include "tests/connectors/CancelamentoHttp.h"

#include "connectors/U_IntegracaoMonitoramento.h"

#include "platform/text/Format.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace U_IntegracaoMonitoramento;
using namespace WSIntegracaoRavex;

namespace {

// The trip-monitoring service on 127.0.0.1: answers ImportarViagem and CancelarViagem with
// the Id and text it is given, or a SOAP fault, and keeps the request bodies.
class ServicoMonitoramento {
public:
    // The handler is registered before the server starts, and the replies can still be changed
    // afterwards because it reads the members on each request.
    ServicoMonitoramento()
    {
        m_server.server().Post("/sivirafull/Service.asmx", [this](const httplib::Request& req, httplib::Response& res) {
            // Held for the whole request, the artificial delay included, so reading the recorded
            // bodies during a delayed answer waits until that answer is finished.
            std::lock_guard<std::mutex> l(m_mutex);
            // Recorded before the kind of reply is chosen, so calls answered with a fault or a
            // page count as received too.
            m_corpos.push_back(QString::fromStdString(req.body));
            m_acoes.push_back(QString::fromStdString(req.get_header_value("SOAPAction")));
            // The operation is recognised from the request body, and a body without
            // "CancelarViagem" is answered as an import.
            const std::string op = req.body.find("CancelarViagem") != std::string::npos ? "CancelarViagem" : "ImportarViagem";
            std::string corpo;
            if (m_atrasoMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(m_atrasoMs));
            // The page goes out with a success status, so the caller can tell only from the
            // content that it is no SOAP reply. This check comes before the fault and wins if both
            // are set.
            if (m_html) {
                res.set_content("<html><body>Service Unavailable</body></html>", "text/html");
                return;
            }
            if (!m_falha.empty()) {
                res.status = 500;
                corpo = "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" + m_falha + "</faultstring></soap:Fault>";
            } else {
                // The element names follow the operation, for example ImportarViagemResponse with
                // ImportarViagemResult inside. A fixed name would not fit the other call.
                corpo = "<" + op + "Response xmlns=\"" + std::string(Namespace) + "\"><" + op + "Result><Id>"
                        + std::to_string(m_id) + "</Id><Mensagem>" + m_mensagem + "</Mensagem></" + op + "Result></" + op
                        + "Response>";
            }
            res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\""
                            "http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + corpo + "</soap:Body></soap:Envelope>",
                            "text/xml; charset=utf-8");
        });
        m_server.start();
    }
    QString url() const { return m_server.url(u"/sivirafull/Service.asmx"_s); }
    void responde(int id, const std::string& mensagem) { m_id = id; m_mensagem = mensagem; }
    void falha(const std::string& texto) { m_falha = texto; }
    // There is no way back: once switched on, each later request gets the page, so a test has to
    // make its normal calls first.
    void respondeHtml() { std::lock_guard<std::mutex> l(m_mutex); m_html = true; }
    void atrasa(int ms) { std::lock_guard<std::mutex> l(m_mutex); m_atrasoMs = ms; }
    // Returns a copy taken under the lock, which stays valid while further requests come in.
    QStringList corpos() { std::lock_guard<std::mutex> l(m_mutex); return m_corpos; }
    QStringList acoes() { std::lock_guard<std::mutex> l(m_mutex); return m_acoes; }

private:
    std::mutex m_mutex;
    QStringList m_corpos, m_acoes;
    // The reply of a service nobody has configured; several tests rely on it and expect "4711 -
    // Viagem importada".
    int m_id = 4711;
    std::string m_mensagem = "Viagem importada";
    std::string m_falha;
    bool m_html = false;
    int m_atrasoMs = 0;
    // Last, so it is destroyed first: its destructor waits for a request still answering,
    // whose handler reads the members above.
    korva::test::LoopbackServer m_server;
};

// Joins the test database with the local service. The output variables are members, so a second
// call in the same test overwrites the results of the first.
class Monitoramento : public korva::test::BizDbTest {
protected:
    // The routines read the service address from the parameters of company 1. The server is a
    // member and therefore already listening, so its address can be stored here before each test.
    void SetUp() override
    {
        conn().execute(u"UPDATE KORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = :1 WHERE CODIGO_EMPRESA = 1"_s,
                       {servico.url()});
    }
    // The column name becomes part of the statement, since a name cannot be a bind value; pass
    // only literals. It reads the row afresh on each call, so it shows what is stored, not what a
    // routine returned.
    QVariant coluna(const QString& nome)
    {
        return conn().scalar(u"SELECT "_s + nome + u" FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = 5001"_s);
    }
    // The form in which times travel in the call. In a zone three hours behind UTC, local midnight
    // of 6 March 2024 becomes 2024-03-06T03:00:00.000Z.
    static QString iso(const QDateTime& local) { return local.toUTC().toString(u"yyyy-MM-ddTHH:mm:ss.zzz'Z'"_s); }

    ServicoMonitoramento servico;
    QString envio, retorno, mensagem;
    // Starts with a number that none of the outcomes gives (4711, 0 or -1), so a routine that
    // leaves it alone is noticed.
    int protocolo = 99;
};

TEST_F(Monitoramento, ViagemAceitaGravaStatusProtocoloERegistros)
{
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    EXPECT_EQ(mensagem, u"4711 - Viagem importada"_s);
    EXPECT_EQ(protocolo, 4711);
    EXPECT_EQ(coluna(u"STATUS_MONITORAMENTO"_s).toString(), u"A"_s);
    EXPECT_EQ(coluna(u"PROTOCOLO_ENVIO_MONI"_s).toInt(), 4711);
    EXPECT_EQ(coluna(u"USUARIO_ENVIO_MONITORAMENTO"_s).toString(), u"KORVA"_s);
    EXPECT_TRUE(coluna(u"DATA_ENVIO_MONITORAMENTO"_s).toDateTime().isValid());
    // The stored texts must be the very ones handed back to the caller.
    EXPECT_EQ(coluna(u"XML_ENVIO_MONITORAMENTO"_s).toString(), envio);
    EXPECT_EQ(coluna(u"XML_RETORNO_MONITORAMENTO"_s).toString(), retorno);

    // The password goes only in the call, never in the record; the action names the operation.
    ASSERT_EQ(servico.corpos().size(), 1);
    EXPECT_TRUE(servico.corpos()[0].contains(u"demonstracao"_s));
    EXPECT_FALSE(envio.contains(u"demonstracao"_s));
    EXPECT_TRUE(envio.contains(u"<Login>VALEVERDE</Login>"_s));
    EXPECT_EQ(servico.acoes()[0], u"\""_s + QString::fromUtf8(Namespace) + u"/ImportarViagem\""_s);
    EXPECT_TRUE(retorno.contains(u"<ImportarViagemResponse xmlns=\""_s));
    // The service's reply contains no Identificador. Its empty element shows that the record is
    // written from the decoded result and is not a copy of the reply.
    EXPECT_TRUE(retorno.contains(u"<Id>4711</Id><Mensagem>Viagem importada</Mensagem><Identificador/>"_s));
}

TEST_F(Monitoramento, NumerosComPontoEHorasEmUtcSemMexerNoFormatoDoPrograma)
{
    // Read before the call and compared after it: numbers are sent with a point without changing
    // the program-wide separator.
    const QChar antes = platform::text::formatSettings().decimalSeparator;
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    EXPECT_EQ(platform::text::formatSettings().decimalSeparator, antes);
    const QString corpo = servico.corpos().value(0);
    // The sum of the two stops of the load, 285000.6 + 11200.0.
    EXPECT_TRUE(corpo.contains(u"<Valor>296200.6</Valor>"_s)) << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(u"<Peso>18750</Peso>"_s));
    EXPECT_TRUE(corpo.contains(u"<Entregas><Entrega><Sequencia>1</Sequencia>"_s));
    EXPECT_TRUE(corpo.contains(u"<NotasFiscais><NotaFiscal><Sequencia>1</Sequencia>"_s));
    EXPECT_TRUE(corpo.contains(u"<Itens><Item><Sequencia>1</Sequencia>"_s));
    // The latest delivery date of the load (6 March, local midnight), sent as the UTC moment.
    EXPECT_TRUE(corpo.contains(u"<EstimativaInicio>"_s + iso(QDateTime(QDate(2024, 3, 6), QTime(0, 0)))
                               + u"</EstimativaInicio>"_s));
    // The record shows it back in local time.
    EXPECT_TRUE(envio.contains(u"<EstimativaInicio>2024-03-06 00:00:00</EstimativaInicio>"_s));
    // The sequences of stops, invoices and lines in the record as in the call.
    EXPECT_TRUE(envio.contains(u"<Entregas><Entrega><Sequencia>1</Sequencia>"_s)) << envio.toStdString();
    EXPECT_TRUE(envio.contains(u"<NotasFiscais><NotaFiscal><Sequencia>1</Sequencia>"_s));
    EXPECT_TRUE(envio.contains(u"<Itens><Item><Sequencia>1</Sequencia>"_s));
}

// An Id of 0 is the service's refusal. It is an answer, so the records are stored and the protocol
// is 0, unlike the -1 of a call that failed.
TEST_F(Monitoramento, ViagemRecusadaFicaPendenteComOsRegistros)
{
    servico.responde(0, "Placa sem rastreador");
    // Leaves traces of an earlier send, so the null checks show that a refusal clears protocol and
    // user instead of merely not writing them.
    conn().execute(u"UPDATE KORVA_VEN.ROMANEIO SET PROTOCOLO_ENVIO_MONI = 10, USUARIO_ENVIO_MONITORAMENTO = 'X'"
                   " WHERE SEQUENCIAL_ROMANEIO = 5001"_s);
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    EXPECT_EQ(mensagem, u"0 - Placa sem rastreador"_s);
    EXPECT_EQ(protocolo, 0);
    EXPECT_EQ(coluna(u"STATUS_MONITORAMENTO"_s).toString(), u"P"_s);
    EXPECT_TRUE(coluna(u"PROTOCOLO_ENVIO_MONI"_s).isNull());
    EXPECT_TRUE(coluna(u"USUARIO_ENVIO_MONITORAMENTO"_s).isNull());
    EXPECT_FALSE(coluna(u"XML_RETORNO_MONITORAMENTO"_s).toString().isEmpty());
}

// The fault text repeats the password stored in the parameters, which must be gone from the
// message. The record is still handed to the caller although its column stays null.
TEST_F(Monitoramento, FalhaDoServicoNaoGravaNadaEEscondeASenha)
{
    servico.falha("Senha demonstracao invalida");
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    EXPECT_TRUE(mensagem.startsWith(u"Falha no envio do XML. Erro: "_s)) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains(u"demonstracao"_s)) << mensagem.toStdString();
    EXPECT_EQ(protocolo, -1);
    EXPECT_FALSE(envio.isEmpty());
    EXPECT_TRUE(coluna(u"STATUS_MONITORAMENTO"_s).isNull());
    EXPECT_TRUE(coluna(u"XML_ENVIO_MONITORAMENTO"_s).isNull());
}

// A call that gets no usable answer (nobody listening, a page that is no SOAP reply) leaves the
// load exactly as it was, sent or cancelled alike.
TEST_F(Monitoramento, ChamadaSemRespostaUtilDeixaACargaComoEstava)
{
    // Starts from an accepted trip with recognisable values: on an untouched row, overwriting with
    // null could not be told from leaving it alone.
    conn().execute(u"UPDATE KORVA_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 'A', PROTOCOLO_ENVIO_MONI = 4711,"
                   " XML_ENVIO_MONITORAMENTO = 'anterior' WHERE SEQUENCIAL_ROMANEIO = 5001"_s);
    // A null column reads as an empty text here, which is enough to compare the state before and
    // after.
    const auto estado = [this] {
        return QStringList{coluna(u"STATUS_MONITORAMENTO"_s).toString(), coluna(u"PROTOCOLO_ENVIO_MONI"_s).toString(),
                           coluna(u"XML_ENVIO_MONITORAMENTO"_s).toString(), coluna(u"XML_RETORNO_MONITORAMENTO"_s).toString(),
                           coluna(u"DATA_CANCELAMENTO_MONI"_s).toString()};
    };
    const QStringList antes = estado();
    for (const bool semServidor : {true, false}) {
        SCOPED_TRACE(semServidor ? "nobody listening" : "html page");
        // A server is started only to obtain a port, and the inner block destroys it before the
        // call, so nobody listens at that address any more.
        if (semServidor) {
            QString fechado;
            {
                korva::test::LoopbackServer s;
                s.start();
                fechado = s.url(u"/sivirafull/Service.asmx"_s);
            }
            conn().execute(u"UPDATE KORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = :1 WHERE CODIGO_EMPRESA = 1"_s, {fechado});
        } else {
            // The first round left the closed address in the parameters; without this update the
            // page would never be requested.
            conn().execute(u"UPDATE KORVA_VEN.PARAMETROS SET WEB_SERVICE_URL = :1 WHERE CODIGO_EMPRESA = 1"_s,
                           {servico.url()});
            servico.respondeHtml();
        }
        EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
        EXPECT_TRUE(mensagem.startsWith(u"Falha no envio do XML. Erro: "_s)) << mensagem.toStdString();
        EXPECT_EQ(protocolo, -1);
        EXPECT_EQ(estado(), antes);
        // Called in both rounds, right after the failed send. The load is passed as text here, the
        // trip's number as the first argument.
        CancelaViagemMonitoramento(4711, u"5001"_s, QString(), 1, true, retorno, protocolo, mensagem);
        EXPECT_TRUE(mensagem.startsWith(u"Falha no envio do XML. Erro: "_s)) << mensagem.toStdString();
        EXPECT_EQ(protocolo, -1);
        EXPECT_EQ(estado(), antes);
    }
}

// A send the user cancels while the service is silent leaves the load as it was.
TEST_F(Monitoramento, EnvioCanceladoPeloUsuarioNaoGravaNada)
{
    // Gives the user's cancel time to arrive before the reply. The handler goes on sleeping after
    // the client has given up, and destroying the service waits for it.
    servico.atrasa(4000);
    {
        // The helper lives only as long as the block, so it acts on this one call.
        korva::test::CancelamentoHttp cancelamento;
        EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
        // Without a cancelled request the checks below would say nothing. GTEST_SKIP returns from
        // the test, so they do not run.
        if (!cancelamento.cancelou)
            GTEST_SKIP() << "the HTTP layer showed no progress window to cancel";
    }
    EXPECT_TRUE(mensagem.startsWith(u"Falha no envio do XML. Erro: "_s)) << mensagem.toStdString();
    EXPECT_EQ(protocolo, -1);
    EXPECT_TRUE(coluna(u"STATUS_MONITORAMENTO"_s).isNull());
    EXPECT_TRUE(coluna(u"XML_ENVIO_MONITORAMENTO"_s).isNull());
}

// Cancels a trip the first call has made real, so status and protocol start from a genuine send.
// The protocol stays in the load as the reference to the trip, and only the cancellation columns
// are added.
TEST_F(Monitoramento, CancelamentoAceitoGravaCEMantemOProtocolo)
{
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    servico.responde(4711, "Viagem cancelada");
    CancelaViagemMonitoramento(4711, u"5001"_s, QString(), 1, true, retorno, protocolo, mensagem);
    EXPECT_EQ(mensagem, u"4711 - Viagem cancelada"_s);
    EXPECT_EQ(coluna(u"STATUS_MONITORAMENTO"_s).toString(), u"C"_s);
    EXPECT_EQ(coluna(u"USUARIO_CANCELAMENTO_MONI"_s).toString(), u"KORVA"_s);
    EXPECT_TRUE(coluna(u"DATA_CANCELAMENTO_MONI"_s).toDateTime().isValid());
    EXPECT_EQ(coluna(u"PROTOCOLO_ENVIO_MONI"_s).toInt(), 4711);
    // Index 0 is the send, index 1 the cancellation.
    const QString corpo = servico.corpos().value(1);
    EXPECT_TRUE(corpo.contains(u"<IdViagem>4711</IdViagem>"_s));
    // 99 is none of the arguments passed above; the routine supplies it.
    EXPECT_TRUE(corpo.contains(u"<Anomalia>99</Anomalia>"_s));
    EXPECT_TRUE(retorno.contains(u"<CancelarViagemResponse xmlns="_s));
}

// A refused cancellation leaves the trip running at the service: the load keeps "A".
TEST_F(Monitoramento, CancelamentoRecusadoNaoMudaACarga)
{
    // The send has to succeed first, so that there is an "A" to keep. A refused send changes the
    // status to P, a refused cancellation changes nothing.
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    servico.responde(0, "Viagem em andamento");
    CancelaViagemMonitoramento(4711, u"5001"_s, QString(), 1, true, retorno, protocolo, mensagem);
    EXPECT_EQ(mensagem, u"0 - Viagem em andamento"_s);
    EXPECT_EQ(coluna(u"STATUS_MONITORAMENTO"_s).toString(), u"A"_s);
    EXPECT_TRUE(coluna(u"DATA_CANCELAMENTO_MONI"_s).isNull());
}

// The load's text is converted to a number only after the service has answered: one request is
// recorded and the protocol already holds the 4711 of the reply, yet the outcome is the failure
// message and not the service's text.
TEST_F(Monitoramento, CancelamentoComCargaQueNaoEhNumeroFalhaDepoisDaChamada)
{
    CancelaViagemMonitoramento(4711, u"ROM-1"_s, QString(), 1, true, retorno, protocolo, mensagem);
    EXPECT_TRUE(mensagem.startsWith(u"Falha no envio do XML. Erro: "_s));
    EXPECT_EQ(servico.corpos().size(), 1);
    EXPECT_EQ(protocolo, 4711);
}

// A change to the parameters that must keep a trip from being sent, with the message it leads to.
// An empty message means the routine ends silently.
struct CasoParametro {
    const char* ajuste;     // UPDATE of korva_ven.parametros, company 1
    const char* mensagem;
};

// Adds only the parameter interface, because Monitoramento already derives from the test base
// class; TestWithParam would bring in that base a second time.
class ParametrosDoMonitoramento : public Monitoramento, public ::testing::WithParamInterface<CasoParametro> {};

// Runs the send and the cancellation under the same setting, as both must stop before the first
// request with the same message. The protocol is -1, as after a failed call.
TEST_P(ParametrosDoMonitoramento, NadaEnviadoNemGravado)
{
    // The text goes straight into the SET clause, so it has to be a complete assignment.
    conn().execute(u"UPDATE KORVA_VEN.PARAMETROS SET "_s + QString::fromUtf8(GetParam().ajuste) + u" WHERE CODIGO_EMPRESA = 1"_s);
    EnviaViagemMonitoramento(1, 5001, true, envio, retorno, protocolo, mensagem);
    EXPECT_EQ(mensagem, QString::fromUtf8(GetParam().mensagem));
    EXPECT_EQ(protocolo, -1);
    CancelaViagemMonitoramento(4711, u"5001"_s, QString(), 1, true, retorno, protocolo, mensagem);
    EXPECT_EQ(mensagem, QString::fromUtf8(GetParam().mensagem));
    EXPECT_TRUE(servico.corpos().isEmpty());
    EXPECT_TRUE(coluna(u"STATUS_MONITORAMENTO"_s).isNull());
}

// The first two rows stand for an integration that is not in use, hence no message. The other
// three are incomplete settings, and their messages name what is missing.
INSTANTIATE_TEST_SUITE_P(Monitoramento, ParametrosDoMonitoramento, ::testing::ValuesIn(std::vector<CasoParametro>{
    {"UTILIZA_MONITORAMENTO_VIAGEM = 0", ""},
    {"LAYOUT_INTEGRACAO = 'X'", ""},
    {"WEB_SERVICE_URL = NULL", "URL do webservice não está parametrizado!"},
    {"WEB_SERVICE_USUARIO = NULL", "O Usuário do webservice não está parametrizado!"},
    {"WEB_SERVICE_SENHA = NULL", "A Senha do webservice não está parametrizado!"},
}));

// ---------------------------------------------------------------- trip assembly

class MontagemViagem : public korva::test::BizDbTest {
protected:
    // Hands over a new trip each time, so members the assembly does not fill remain unspecified
    // instead of keeping values from an earlier call.
    std::unique_ptr<Viagem> monta()
    {
        auto v = std::make_unique<Viagem>();
        MontaViagemMonitoramento(*v, 5001);
        return v;
    }
};

// Walks the assembled trip from the load down to one invoice line. The first stop is identified by
// its delivery place, the second, which has none, by the customer's CNPJ.
TEST_F(MontagemViagem, UmaParadaPorLocalDeEntregaOuClienteComNotasELinhas)
{
    const auto v = monta();
    EXPECT_EQ(v->Identificador.value(), u"5001"_s);
    EXPECT_EQ(v->CNPJUnidade.value(), u"12.345.678/0001-95"_s);
    EXPECT_EQ(v->CodigoOrigem.value(), u"5002704"_s);
    EXPECT_EQ(v->Destino.value(), u"GRANDE SAO PAULO"_s);
    EXPECT_EQ(v->Motorista.value(), u"MARIA APARECIDA DOS SANTOS"_s);
    EXPECT_EQ(v->TemperaturaMinima, -2);
    EXPECT_EQ(v->Tipo.value(), u"REFRIGERADO"_s);
    ASSERT_EQ(v->Entregas->size(), 2u);
    const Entrega& local = *v->Entregas.value()[0];
    EXPECT_EQ(local.Codigo.value(), u"CD-SUL"_s);
    EXPECT_EQ(local.Endereco.value(), u"RUA DOS AUTONOMISTAS 900"_s);
    // Weights of a stop are rounded to one decimal: its single invoice weighs 10250.46, the stop
    // 10250.5.
    EXPECT_EQ(local.Peso->text(), u"10250.5"_s);
    EXPECT_EQ(local.Valor->text(), u"285000.6"_s);
    ASSERT_EQ(local.NotasFiscais->size(), 1u);
    const NotaFiscal& nf = *local.NotasFiscais.value()[0];
    EXPECT_EQ(nf.Numero.value(), u"15001"_s);
    EXPECT_EQ(nf.Peso->text(), u"10250.46"_s);          // invoice values keep their precision
    EXPECT_EQ(nf.Observacoes.value(), u"PRODUTO RESFRIADO MANTER ENTRE -2 E 4 GRAUS"_s);
    EXPECT_EQ(nf.NomeVendedor.value(), u"REPRESENTACOES PAULISTA LTDA"_s);
    ASSERT_EQ(nf.Itens->size(), 1u);
    const Item& it = *nf.Itens.value()[0];
    EXPECT_EQ(it.Sequencia, 1);
    EXPECT_EQ(it.Codigo.value(), u"1101"_s);
    EXPECT_EQ(it.Unidade.value(), u"QUILOGRAMA"_s);
    EXPECT_EQ(it.PesoTotalBruto->text(), u"10250.46"_s);  // first tare plus the batch weight
    EXPECT_EQ(it.ValorUnitario->text(), u"28.5"_s);

    const Entrega& cliente = *v->Entregas.value()[1];
    EXPECT_EQ(cliente.Codigo.value(), u"07.526.557/0002-91"_s);
    EXPECT_EQ(cliente.Bairro.value(), u"MOOCA"_s);
    EXPECT_EQ(v->Valor->text(), u"296200.6"_s);
}

// Turns 5001 into a load with one transshipment, 5002, which takes over the second order and its
// invoice. The assembly, still asked for 5001, must then deliver the orders of 5002 and leave out
// the one that stayed on 5001: one stop worth 11200.0.
TEST_F(MontagemViagem, CargaDivididaEmTransbordosMandaOsPedidosDosTransbordos)
{
    conn().execute(u"INSERT INTO KORVA_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_REGIAO_VENDA,"
                   " SEQUENCIAL_ROMANEIO_MESTRE, TRANSBORDO_CARGA) VALUES (5002, 1, 3, 5001, 1)"_s);
    conn().execute(u"UPDATE KORVA_VEN.ROMANEIO SET POSSUI_ROMANEIO_TRANSBORDO = 1 WHERE SEQUENCIAL_ROMANEIO = 5001"_s);
    // Order and invoice move together, so both name the same load.
    conn().execute(u"UPDATE KORVA_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = 5002 WHERE SEQUENCIAL_PEDIDO = 7002"_s);
    conn().execute(u"UPDATE KORVA_MAT.NOTA_SAIDA SET SEQUENCIAL_ROMANEIO = 5002 WHERE SEQUENCIAL_NOTA_SAIDA = 8002"_s);
    const auto v = monta();
    ASSERT_EQ(v->Entregas->size(), 1u);
    EXPECT_EQ(v->Entregas.value()[0]->Codigo.value(), u"07.526.557/0002-91"_s);
    EXPECT_EQ(v->Valor->text(), u"11200.0"_s);
}

// The line number travels as the service's unsigned byte: the 256th line is 0, the 257th 1.
TEST_F(MontagemViagem, LinhaDepoisDaDuzentosECinquentaECincoGuardaOsOitoBitsBaixos)
{
    // Adds 256 lines, with ids 100 to 355, to the one line invoice 8002 already has.
    for (int i = 0; i < 256; ++i)
        conn().execute(u"INSERT INTO KORVA_VEN.ITEM_SAIDA_PRODUTO (ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA,"
                       " SEQUENCIAL_PRODUTO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO, VALOR_UNITARIO)"
                       " VALUES (:1, 8002, 9101, 'KG', 1, 1, 1)"_s,
                       {100 + i});
    const auto v = monta();
    const NotaFiscal& nf = *v->Entregas.value()[1]->NotasFiscais.value()[0];
    ASSERT_EQ(nf.Itens->size(), 257u);
    EXPECT_EQ(nf.Itens.value()[254]->Sequencia, 255);
    EXPECT_EQ(nf.Itens.value()[255]->Sequencia, 0);
    EXPECT_EQ(nf.Itens.value()[256]->Sequencia, 1);
}

// Without a batch there is neither a production date nor a batch weight, so the line falls back on
// a zero date and on the weight of the shipment.
TEST_F(MontagemViagem, LinhaSemLoteTemDatasNulasEPesoDoEmbarque)
{
    // The batch entry goes before the ITEM_PEDIDO_LOTE row whose key it carries.
    conn().execute(u"DELETE FROM KORVA_PCP.LOTE_ENTRADA WHERE ID_ITEM_PEDIDO_LOTE = 2"_s);
    conn().execute(u"DELETE FROM KORVA_VEN.ITEM_PEDIDO_LOTE WHERE ID_ITEM_PEDIDO_LOTE = 2"_s);
    const auto v = monta();
    const Item& it = *v->Entregas.value()[1]->NotasFiscais.value()[0]->Itens.value()[0];
    // Day zero of the Delphi and OLE date count, which stands for "no date" here. It is expected
    // as exact midnight, whatever the local time zone.
    EXPECT_EQ(it.FabricadoEm->text(), u"1899-12-30T00:00:00.000Z"_s);
    EXPECT_EQ(it.DiasValidade, 0);
    // Not shipped by gross weight: 400 kg plus (0.02 x 10 + 1.2 + 0.1) x 16 boxes.
    EXPECT_EQ(it.PesoTotalBruto->text(), u"424"_s);
}

// An unknown load is not an error for the assembly: it returns normally and leaves the members
// unspecified, so a caller has to look at them to notice.
TEST_F(MontagemViagem, CargaQueNaoSeAchaDeixaAViagemVazia)
{
    auto v = std::make_unique<Viagem>();
    MontaViagemMonitoramento(*v, 999);
    EXPECT_FALSE(v->Identificador.specified());
    EXPECT_FALSE(v->Entregas.specified());
}

// ---------------------------------------------------------------- envelope record

TEST(RegistroMonitoramento, MembrosVaziosViramElementosVazios)
{
    // Nothing is assigned but an empty list of stops. In the record, texts, dates and lists
    // without content become empty elements, numbers 0 and truth values False, so each member
    // stays visible.
    Viagem v;
    v.Entregas = std::vector<std::unique_ptr<Entrega>>{};
    const QString xml = GeraXMLMonitoramento(v, u"LOGIN"_s, TServico::ImportarViagem, false, u"urn:ns"_s);
    EXPECT_TRUE(xml.startsWith(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "_s));
    EXPECT_TRUE(xml.endsWith(u"</soap:Envelope>\n"_s));
    // The long literals also fix the order of the elements, not just their presence.
    EXPECT_TRUE(xml.contains(u"<Body><ImportarViagem xmlns=\"urn:ns\"><Login>LOGIN</Login><Viagem><Identificador/>"
                             "<EstimativaInicio/><EstimativaFim/><IdCliente>0</IdCliente>"_s));
    EXPECT_TRUE(xml.contains(u"<Entregas/><NumeroOrdemCarregamento/><QtdCaixas>0</QtdCaixas>"
                             "<PossuiOrdemEspecial>False</PossuiOrdemEspecial><InicioCarregamento/><FimCarregamento/>"
                             "<InicioPreFrio/></Viagem>"_s));
    // Parsing shows that the record is well-formed as a whole, which the text fragments alone do
    // not.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.toStdString().c_str()));
}

// The last argument may name a folder, which gets a file XMLEnvioViagem.xml, or a file, which is
// used as given. If the folder is missing it is not created and nothing is written, but the text
// is still returned.
TEST(RegistroMonitoramento, GravaArquivoSoNaPastaQueExiste)
{
    QTemporaryDir pasta;
    Retorno2 r;
    r.Id = 5;
    // With the fourth argument true the record is that of a reply: its elements end in Response
    // and it carries no login.
    GeraXMLMonitoramento(r, QString(), TServico::CancelarViagem, true, u"urn:ns"_s, pasta.path());
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(u"XMLEnvioViagem.xml"_s)));
    GeraXMLMonitoramento(r, QString(), TServico::CancelarViagem, true, u"urn:ns"_s, pasta.filePath(u"r.xml"_s));
    EXPECT_TRUE(QFile::exists(pasta.filePath(u"r.xml"_s)));
    const QString semPasta = pasta.filePath(u"nao/existe/r.xml"_s);
    const QString xml = GeraXMLMonitoramento(r, QString(), TServico::CancelarViagem, true, u"urn:ns"_s, semPasta);
    EXPECT_FALSE(QFile::exists(semPasta));
    EXPECT_TRUE(xml.contains(u"<CancelarViagemResponse xmlns=\"urn:ns\"><CancelarViagemResponse><Id>5</Id><Mensagem/>"_s));
}

TEST(RegistroMonitoramento, LinhaDoPainelEmNegritoSoComCor)
{
    // A widget, so it needs a QApplication to exist by now.
    QTextEdit log;
    ExibeRetornoMonitoramento(&log, u"andamento"_s, Qt::black);
    ExibeRetornoMonitoramento(&log, u"Erro: x"_s, QColor(255, 0, 0));
    // Block 1 is the second line. charFormat reports the character before the cursor, so the
    // cursor is moved past the first letter to read that letter's format.
    QTextCursor c(log.document()->findBlockByNumber(1));
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(255, 0, 0));
    // The earlier line must stay normal although a bold one was added after it.
    QTextCursor p(log.document()->findBlockByNumber(0));
    p.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(p.charFormat().fontWeight(), QFont::Normal);
    // Each call adds exactly one line, with no blank line before the first or after the last.
    EXPECT_EQ(log.toPlainText(), u"andamento\nErro: x"_s);
}

} // namespace
