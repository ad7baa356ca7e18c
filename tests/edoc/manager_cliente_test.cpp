// The manager server client: form encoding, base address, cookie, exception replies, the
// company's settings and the requests against the loopback fake manager.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/FakeManagerMDFe.h"
#include "tests/support/manager/FakeManagerNFSe.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"
#include "platform/report/Document.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace edoc;
using korva::test::FakeManager;

namespace {

// Follows the manager client from the bytes it writes to the errors it raises. The free functions
// for form values, address, cookie and exception replies are checked on tables of cases, and the
// settings are read from the test database. ClienteManager is then configured with parameters and
// an authentication mode before get or post, and what it sent is read back from FakeManager or
// from a raw socket. The last tests turn to the fake itself, its saved state and the documents it
// renders.
struct CasoTexto {
    const char* entrada;
    const char* esperado;
};

// A one-request server that keeps the request's bytes exactly as they came (the fake's HTTP
// layer hands header values over decoded).
class CapturaBruta {
public:
    // The socket is bound and listening before the thread starts, so a client may connect as soon
    // as the constructor returns, even if accept has not run yet.
    CapturaBruta()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so the port stays 0 and the system picks a free one; getsockname then tells
        // which.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        ::listen(m_fd, 1);
        // Serves a single connection and ends. accept blocks until a client comes, so a test using
        // this class has to make its request before cookie() or the destructor joins the thread.
        m_thread = std::thread([this] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            char buf[4096];
            // The headers may arrive in several pieces, so they are gathered until the blank line
            // that ends them. A body is not waited for, which suits the GET sent here.
            while (!m_bruto.contains("\r\n\r\n")) {
                const ssize_t lidos = ::read(c, buf, sizeof buf);
                // Zero means the client closed, a negative value an error; either way no more
                // bytes will come.
                if (lidos <= 0)
                    break;
                m_bruto.append(buf, lidos);
            }
            // The Content-Length of 2 matches the "OK" body, and the write leaves out the array's
            // terminating zero.
            const char resposta[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
            (void)::write(c, resposta, sizeof resposta - 1);
            ::close(c);
        });
    }
    // The thread uses the listening socket, so it is joined before the descriptor is closed.
    ~CapturaBruta()
    {
        m_thread.join();
        ::close(m_fd);
    }
    QString porta() const { return QString::number(m_porta); }
    // Gives the cookie header's value as sent, or an empty array when the request had none.
    QByteArray cookie()
    {
        // Waiting for the thread first means m_bruto is complete and no longer being written, so
        // it needs no lock.
        m_thread.join();
        // A joined thread cannot be joined again. This empty one gives the destructor, or a second
        // call, something to join.
        m_thread = std::thread([] {});
        // The header name is matched in lower case, but the value is cut from the original line: 7
        // characters for "cookie:", then trimmed, which also drops the '\r' left by the split.
        for (const QByteArray& l : m_bruto.split('\n'))
            if (l.toLower().startsWith("cookie:"))
                return l.mid(7).trimmed();
        return {};
    }

private:
    int m_fd = -1;
    int m_porta = 0;
    std::thread m_thread;
    // Written by the server thread and read only after it has been joined.
    QByteArray m_bruto;
};

// The credentials match those the tests register with aceita(), unless another password is passed
// to make them differ. The address is that of the given fake, so it stops answering once the fake
// is destroyed.
ParametrosManager parametrosDe(const FakeManager& m, const QString& senha = QStringLiteral("s3nh@"))
{
    ParametrosManager p;
    p.host = m.host();
    p.porta = m.porta();
    p.grupo = QStringLiteral("VALEVERDE");
    p.usuario = QStringLiteral("valeverde");
    p.senha = senha;
    p.delimitador = QStringLiteral("|");
    p.cnpj = QStringLiteral("12345678000195");
    return p;
}

} // namespace

TEST(CodificacaoManager, ValoresReservadosViramEscapesEOsDemaisFicam)
{
    // A blank becomes '+', and other reserved characters become the escapes of their UTF-8 bytes:
    // "ç" is two bytes, so it gives %C3%A7. The percent sign is escaped too, or "100%" could not
    // be told from the start of an escape.
    const CasoTexto casos[] = {
        {"abcXYZ019", "abcXYZ019"},
        {"!$'()*-._@", "!$'()*-._@"},
        {"a b", "a+b"},
        {"x&y=z;w", "x%26y%3Dz%3Bw"},
        {"Documento=dfe", "Documento%3Ddfe"},
        {"linha\r\nnova", "linha%0D%0Anova"},
        {"ação", "a%C3%A7%C3%A3o"},
        {"100%", "100%25"},
        {"<nfeProc/>", "%3CnfeProc%2F%3E"},
    };
    for (const CasoTexto& c : casos)
        EXPECT_EQ(CodificaValor(QString::fromUtf8(c.entrada)), QByteArray(c.esperado)) << c.entrada;
}

TEST(CodificacaoManager, EnderecoMantemOEsquemaEscritoNoHost)
{
    const struct {
        const char* host;
        const char* esperado;
    } casos[] = {
        {"manager.local", "http://manager.local:8090"},
        {" 10.0.0.5 ", "http://10.0.0.5:8090"},
        {"http://manager.local", "http://manager.local:8090"},
        {"https://manager.local", "https://manager.local:8090"},
        {"HTTPS://Manager.Local", "HTTPS://Manager.Local:8090"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EnderecoServidor(QString::fromUtf8(c.host), QStringLiteral("8090")), QString::fromUtf8(c.esperado)) << c.host;
}

TEST(CodificacaoManager, CookieCodificaCadaValorParaQueUmaSenhaNaoAcrescenteCampos)
{
    // Left raw, the password "a;b&c=d" would end the cookie at ';' and add a field "c". Only the
    // values are encoded; the '&' and '=' between the fields and the final ';' stay as they are.
    EXPECT_EQ(CookieManager("12345678000195", "GRUPO 1", "korva", "a;b&c=d"),
              QByteArray("ManagerAPIWeb=cnpj=12345678000195&grupo=GRUPO+1&usuario=korva&senha=a%3Bb%26c%3Dd;"));
}

// The exception's name comes first, then a blank and the server's text.
TEST(RespostaManager, ExcecaoEReconhecidaEmQualquerCaixaETemNomeEResto)
{
    // The word is found anywhere in the reply, not just at its start. After the first delimiter,
    // the next one splits name from text, and further ones stay in the text, as in
    // "Usuário|inválido". Without that second delimiter the name is empty and the message begins
    // with the blank; with nothing after it, the message ends with the blank.
    const struct {
        const char* resposta;
        bool excecao;
        const char* mensagem;
    } casos[] = {
        {"EXCEPTION|EspdManNFeHandleNotFoundException|Nota não encontrada", true,
         "EspdManNFeHandleNotFoundException Nota não encontrada"},
        {"EXCEPTION|EspdAPIWebAuthenticationException|Usuário|inválido", true, "EspdAPIWebAuthenticationException Usuário|inválido"},
        {"EXCEPTION|EspdManNFSeNaoEncontrada", true, " EspdManNFSeNaoEncontrada"},
        {"erro: exception sem delimitador", true, " erro: exception sem delimitador"},
        {"Exception|EspdManCTeException|", true, "EspdManCTeException "},
        {"137|Sincronismo concluído", false, ""},
        {"OK", false, ""},
    };
    for (const auto& c : casos) {
        const QString r = QString::fromUtf8(c.resposta);
        EXPECT_EQ(EhRespostaExcecao(r), c.excecao) << c.resposta;
        // An ordinary reply must pass through without an error, and has no message to compare.
        if (!c.excecao) {
            EXPECT_NO_THROW(validaException(r, QStringLiteral("|")));
            continue;
        }
        try {
            validaException(r, QStringLiteral("|"));
            // Reached only if the call returned, which would let an exception reply pass for a
            // result.
            ADD_FAILURE() << "sem erro: " << c.resposta;
        } catch (const ErroManager& e) {
            EXPECT_EQ(e.tipo(), ErroManager::Tipo::Excecao);
            EXPECT_EQ(e.mensagem().toStdString(), c.mensagem);
        }
    }
}

// Puts the installation's password in the environment for each test and removes it afterwards, so
// it does not leak into other tests of the same process.
class ParametrosManagerTeste : public korva::test::BizDbTest {
protected:
    void SetUp() override { qputenv("KORVA_EDOC_SENHA", "senha-da-instalacao"); }
    void TearDown() override { qunsetenv("KORVA_EDOC_SENHA"); }
};

TEST_F(ParametrosManagerTeste, SenhaVemDaConfiguracaoDaInstalacaoQueOBancoNomeia)
{
    // The xml_senha column holds only a name, EDOC_SENHA. The password itself comes from the
    // environment variable of that name with KORVA_ in front.
    const ParametrosManager p = LeParametrosManager(1);
    EXPECT_EQ(p.senha, QStringLiteral("senha-da-instalacao"));
    EXPECT_EQ(conn().scalar("SELECT xml_senha FROM korva_nfe.parametros WHERE codigo_empresa = 1").toString(),
              QStringLiteral("EDOC_SENHA"));
    EXPECT_EQ(p.cnpj, QStringLiteral("12345678000195"));
    EXPECT_EQ(p.fusoHorario, QStringLiteral("-04:00"));
    EXPECT_TRUE(ConfiguracoesAusentes(p).isEmpty());
    // With the variable gone, a new read finds no password although the column still names one,
    // and that is reported as a missing setting.
    qunsetenv("KORVA_EDOC_SENHA");
    EXPECT_EQ(ConfiguracoesAusentes(LeParametrosManager(1)), QStringList{QStringLiteral("Atenção! Senha não configurada!")});
}

TEST_F(ParametrosManagerTeste, ConfiguracoesAusentesNaOrdemDoHostAoDelimitador)
{
    // The messages follow a fixed order, whatever the order of the columns in the UPDATE: with
    // host and delimiter both empty, the host is named first.
    const struct {
        const char* alteracao;
        QStringList mensagens;
    } casos[] = {
        {"edoc_delimitador = NULL", {"Atenção! Delimitador não configurado!"}},
        {"xml_host = NULL, edoc_delimitador = NULL", {"Atenção! Host não configurado!", "Atenção! Delimitador não configurado!"}},
        {"xml_porta = NULL, xml_grupo = NULL", {"Atenção! Porta não configurada!", "Atenção! Grupo não configurado!"}},
        {"xml_usuario = NULL, xml_senha = NULL", {"Atenção! Usuario não configurado!", "Atenção! Senha não configurada!"}},
    };
    for (const auto& c : casos) {
        // Each change is read back inside its own transaction and rolled back, so the next case
        // starts from the complete settings again.
        conn().startTransaction();
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET %1 WHERE codigo_empresa = 1").arg(QString::fromUtf8(c.alteracao)));
        EXPECT_EQ(ConfiguracoesAusentes(LeParametrosManager(1)), c.mensagens) << c.alteracao;
        conn().rollback();
    }
    // One message for each of host, port, group, user, password and delimiter, instead of an error
    // for the absent row.
    EXPECT_EQ(ConfiguracoesAusentes(LeParametrosManager(2)).size(), 6) << "a company without a settings row";
}

TEST(ClienteManagerTeste, CookieComSenhaReservadaChegaComoUmaCredencialSo)
{
    FakeManager m;
    // If sent raw, this password would be cut at the ';' and would bring a second "senha" field
    // with it. The fake accepts the login only if it arrives as one value.
    const QString senha = QStringLiteral("a;b&senha=x");
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), senha});
    ClienteManager c;
    c.configura(parametrosDe(m, senha), Autenticacao::Cookie);
    EXPECT_EQ(c.ServerURL(), m.base());
    const QString r = c.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    EXPECT_TRUE(r.startsWith(QLatin1String("137|"))) << r.toStdString();
    const auto reqs = m.requisicoes();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_TRUE(reqs[0].autenticada) << reqs[0].cookie.toStdString();
    // The '=' inside the value is escaped, so only the first one separates the field from its
    // content.
    EXPECT_EQ(reqs[0].corpo, QByteArray("arquivo=Documento%3Ddfe"));
    // In cookie mode the credentials travel in the cookie alone.
    EXPECT_TRUE(reqs[0].authorization.isEmpty());
    EXPECT_EQ(reqs[0].contentType, QByteArray("application/x-www-form-urlencoded"));
    EXPECT_EQ(reqs[0].contentLanguage, QByteArray("pt-br"));
}

TEST(ClienteManagerTeste, CookieSaiCodificadoNoFio)
{
    CapturaBruta servidor;
    ParametrosManager p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = servidor.porta();
    p.grupo = QStringLiteral("GRUPO 1");
    p.usuario = QStringLiteral("valeverde");
    // Holds a whole "cnpj=1" field that would compete with the real one if its '&' and '=' were
    // not encoded.
    p.senha = QStringLiteral("x;y&cnpj=1");
    p.delimitador = QStringLiteral("|");
    p.cnpj = QStringLiteral("12345678000195");
    ClienteManager c;
    c.configura(p, Autenticacao::Cookie);
    // This is the one request the raw server waits for; it must come before cookie(), which blocks
    // until the server thread has finished.
    EXPECT_EQ(c.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), QStringLiteral("OK"));
    EXPECT_EQ(servidor.cookie(),
              QByteArray("ManagerAPIWeb=cnpj=12345678000195&grupo=GRUPO+1&usuario=valeverde&senha=x%3By%26cnpj%3D1;"));
}

TEST(ClienteManagerTeste, AutenticacaoBasicaLevaOsCabecalhosDaEmpresa)
{
    FakeManager m;
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("s3nh@")});
    ClienteManager c;
    // Same parameters, other mode: the company's CNPJ and group now go in headers of their own,
    // and no cookie is sent.
    c.configura(parametrosDe(m), Autenticacao::Basica);
    const QString xml = QStringLiteral("<nfeProc><chNFe>50260311222333000181550010000073011310001010</chNFe></nfeProc>");
    EXPECT_EQ(c.post(CaminhoNFeImporta, {{QStringLiteral("arquivo"), xml}}), QStringLiteral("OK"));
    const auto reqs = m.requisicoes();
    ASSERT_EQ(reqs.size(), 1);
    EXPECT_TRUE(reqs[0].autenticada);
    EXPECT_EQ(reqs[0].encode, QByteArray("true"));
    EXPECT_EQ(reqs[0].cnpj, QByteArray("12345678000195"));
    EXPECT_EQ(reqs[0].grupo, QByteArray("VALEVERDE"));
    EXPECT_TRUE(reqs[0].cookie.isEmpty());
    // The fake hands the form fields over decoded, so the XML has to come back exactly as it was
    // before encoding.
    EXPECT_EQ(reqs[0].campos.value(QStringLiteral("arquivo")), xml);
    // The import is kept by the fake as a document, not just acknowledged.
    EXPECT_EQ(m.documentos().size(), 1);
}

TEST(ClienteManagerTeste, CredencialRecusadaVoltaComoRespostaDeExcecao)
{
    FakeManager m;
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("certa")});
    ClienteManager c;
    c.configura(parametrosDe(m, QStringLiteral("errada")), Autenticacao::Cookie);
    // A refused login does not make post() throw: it is returned as text like other replies, and
    // becomes an error only when validaException is run on it.
    const QString r = c.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    EXPECT_TRUE(r.startsWith(QLatin1String("EXCEPTION|EspdAPIWebAuthenticationException|"))) << r.toStdString();
}

// Replies that never came whole or carry nothing raise with their reason; nothing is
// returned for the caller to act on.
TEST(ClienteManagerTeste, RespostaVaziaCortadaOuPaginaDeErroLevantaErroComOMotivo)
{
    FakeManager m;
    // The reply's last member makes the fake cut the connection before the whole body is out.
    // Blanks and line ends alone count as no reply. For the HTTP 500 page the message keeps the
    // status and the page's words with the tags removed: "HTTP 500: Erro interno Falha no banco".
    const struct {
        korva::test::RespostaManager resposta;
        ErroManager::Tipo tipo;
        const char* trecho;
    } casos[] = {
        {{200, "", false}, ErroManager::Tipo::Vazia, "não enviou resposta"},
        {{200, "  \r\n", false}, ErroManager::Tipo::Vazia, "não enviou resposta"},
        {{500, "<html><body><h1>Erro interno</h1><p>Falha no banco</p></body></html>", false}, ErroManager::Tipo::PaginaErro,
         "HTTP 500: Erro interno Falha no banco"},
        {{200, "137|uma resposta que o servidor corta no meio", true}, ErroManager::Tipo::Cortada, ""},
    };
    for (const auto& c : casos) {
        m.responde(CaminhoNFeEnvia, QList<korva::test::RespostaManager>{c.resposta});
        // A new client for each case, so a connection the previous reply left broken cannot affect
        // the next.
        ClienteManager cliente;
        cliente.configura(parametrosDe(m), Autenticacao::Cookie);
        try {
            cliente.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
            // post() returned, so a reply without usable content would have reached the caller.
            ADD_FAILURE() << "sem erro: " << c.resposta.corpo.toStdString();
        } catch (const ErroManager& e) {
            EXPECT_EQ(e.tipo(), c.tipo) << e.what();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.what();
        }
    }
}

TEST(ClienteManagerTeste, ServidorForaDoArLevantaErroDeTransporte)
{
    // Declared outside the inner block because it has to outlive the fake: when the block ends the
    // server is gone, and its address is left with nobody listening.
    ParametrosManager p;
    {
        FakeManager m;
        p = parametrosDe(m);
    }
    ClienteManager c;
    c.configura(p, Autenticacao::Cookie);
    // Bounds the wait to three seconds in case the connection is not refused at once.
    c.timeoutMs = 3000;
    EXPECT_THROW(c.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), ErroManager);
    // A client that was never configured fails with the same error type, so callers need only one
    // catch.
    ClienteManager naoConfigurado;
    EXPECT_THROW(naoConfigurado.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), ErroManager);
}

namespace {

// The texts of a rendered page, in order.
QStringList textosDe(const platform::report::Document& d)
{
    // The page order matters to the caller, which takes the first text as the document's heading.
    QStringList t;
    for (const platform::report::Page& p : d.pages)
        for (const platform::report::PageItem& i : p.items)
            t << i.text;
    return t;
}

QString loteNFe(const QString& chave, const QString& numero)
{
    // The number serves twice, as the batch number and as the invoice number, so each batch holds
    // one invoice. The key follows the "NFe" prefix.
    return QStringLiteral("Formato=tx2\nNUMLOTE=%1\nINCLUIR\nId_A03=NFe%2\nnNF_B08=%1\nserie_B07=1\nSALVAR\n").arg(numero, chave);
}

} // namespace

// The demo server a new user walks is stopped and started again (the session ends, the
// machine restarts): the documents it authorised, the RPS it holds and its protocol counter
// go on from its state file, so no protocol is handed out twice and an NFS-e is still found.
TEST(ManagerDeDemonstracao, ReinicioContinuaComOsDocumentosRpsEProtocolos)
{
    korva::test::TempDir pasta;
    const QString estado = pasta.path() + QStringLiteral("/manager.json");
    const QString nfe1 = QStringLiteral("35260312345678000195550010000090011000090010");
    const QString nfe2 = QStringLiteral("35260312345678000195550010000090021000090027");
    // Kept outside the block so the first server's protocol can be compared after that server is
    // gone.
    QString protocolo1;
    {
        FakeManager m;
        m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("s3nh@")});
        // Names the state file. The second server is given the same path, and that is all the two
        // have in common.
        m.persiste(estado);
        ClienteManager c;
        c.configura(parametrosDe(m), Autenticacao::Cookie);
        c.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), loteNFe(nfe1, QStringLiteral("9001"))}});
        c.post(QStringLiteral("/ManagerAPIWeb/nfse/envia"),
               {{QStringLiteral("arquivo"), QStringLiteral("formato=tx2\nINCLUIRRPS\nNUMERORPS=77\nSERIERPS=A\nIDINTEGRACAO=RPS77\nSALVARRPS\n")}});
        // The RPS sent just before is not counted here: only the NF-e is among the documents.
        ASSERT_EQ(m.documentos().size(), 1);
        protocolo1 = m.documentos().at(0).protocolo;
        ASSERT_FALSE(protocolo1.isEmpty());
    }
    FakeManager m;
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("s3nh@")});
    m.persiste(estado);
    // The new server has its own address, so the client is configured again from it.
    ClienteManager c;
    c.configura(parametrosDe(m), Autenticacao::Cookie);
    // A second invoice is authorised after the restart, to make the protocol counter move on from
    // its saved value.
    c.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), loteNFe(nfe2, QStringLiteral("9002"))}});
    const QString consulta = c.post(QStringLiteral("/ManagerAPIWeb/nfe/consulta"),
                                    {{QStringLiteral("Filtro"), QStringLiteral("chave=") + nfe1}, {QStringLiteral("Campos"), QStringLiteral("situacao,nprotenvio")}});
    // The values come in the order asked for in Campos, joined by the delimiter. The first invoice
    // was never sent to this server, so its status and protocol can only come from the state file.
    EXPECT_EQ(consulta.toStdString(), "AUTORIZADA|" + protocolo1.toStdString());
    QString protocolo2;
    for (const auto& d : m.documentos())
        if (d.chave == nfe2)
            protocolo2 = d.protocolo;
    // Compared as numbers. Had the second invoice not been found, its protocol would be empty and
    // convert to 0, which fails the check as well.
    EXPECT_GT(protocolo2.toLongLong(), protocolo1.toLongLong());
    const QString rps = c.post(QStringLiteral("/ManagerAPIWeb/nfse/consulta"),
                               {{QStringLiteral("Filtro"), QStringLiteral("idintegracao=RPS77")}, {QStringLiteral("Campos"), QStringLiteral("nrps,serie")}});
    EXPECT_EQ(rps.toStdString(), "77|A");
}

// Each PDF the demo server renders names its kind (DANFE, DACTE, DAMDFE, DANFE NFC-e, NFS-e)
// and shows the document's main fields, amounts as the system shows money.
TEST(ManagerDeDemonstracao, DocumentoAuxiliarNomeiaOTipoEMostraOsCamposPrincipais)
{
    FakeManager m;
    // The documents are placed in the fake directly, without a client or a request, since only the
    // rendering is under test.
    korva::test::DocumentoManager cte;
    cte.chave = QStringLiteral("35260312345678000195570010000004011000004017");
    cte.numero = QStringLiteral("401");
    cte.serie = QStringLiteral("1");
    cte.protocolo = QStringLiteral("135260000012345");
    cte.xml = QStringLiteral("<cteProc><CTe><infCte><ide><dhEmi>2026-03-02T10:15:00-03:00</dhEmi></ide><emit><xNome>Frigorífico Vale Verde</xNome></emit>"
                             "<rem><xNome>Remetente SA</xNome></rem><dest><xNome>Mercado Central</xNome></dest>"
                             "<vPrest><vTPrest>1850.50</vTPrest></vPrest></infCte></CTe></cteProc>");
    m.documento(cte);
    korva::test::DocumentoManager nfe;
    nfe.chave = QStringLiteral("35260312345678000195550010000090011000090010");
    nfe.numero = QStringLiteral("9001");
    nfe.xml = QStringLiteral("<nfeProc><NFe><infNFe><ide><dhEmi>2026-03-01T08:00:00-03:00</dhEmi></ide><emit><xNome>Frigorífico Vale Verde</xNome></emit>"
                             "<dest><xNome>Açougue Bom Corte</xNome></dest><total><ICMSTot><vNF>70477.75</vNF></ICMSTot></total></infNFe></NFe></nfeProc>");
    m.documento(nfe);
    // Manifests and RPS are held by the fake's own MDF-e and NFS-e parts, not in the list of
    // documents. The series is left unset here, so its label is expected with nothing after it.
    korva::test::ManifestoManager mdfe;
    mdfe.chave = QStringLiteral("35260312345678000195580010000000311000000317");
    mdfe.numero = QStringLiteral("31");
    m.mdfe().manifesto(mdfe);
    korva::test::RpsManager rps;
    rps.handle = QStringLiteral("7001");
    rps.nrps = QStringLiteral("77");
    rps.serie = QStringLiteral("A");
    rps.situacao = QStringLiteral("AUTORIZADA");
    m.nfse().rps(rps);

    struct Caso {
        QString nome, titulo;
        QStringList textos;
    };
    // Documents and manifests are looked up by their access key, an NFS-e by "nfse-" and its RPS
    // number. Values are reformatted from the XML: 1850.50 becomes 1.850,50 and the date
    // 2026-03-02 becomes 02/03/2026.
    const Caso casos[] = {
        {cte.chave, QStringLiteral("DACTE"), {QStringLiteral("Nº 401   Série 1"), QStringLiteral("Emitente: Frigorífico Vale Verde"),
                                             QStringLiteral("Remetente: Remetente SA"), QStringLiteral("Destinatário: Mercado Central"),
                                             QStringLiteral("Emissão: 02/03/2026"), QStringLiteral("Valor da prestação: 1.850,50"),
                                             QStringLiteral("Protocolo: 135260000012345")}},
        {nfe.chave, QStringLiteral("DANFE"), {QStringLiteral("Destinatário: Açougue Bom Corte"), QStringLiteral("Valor total: 70.477,75")}},
        {mdfe.chave, QStringLiteral("DAMDFE"), {QStringLiteral("Nº 31   Série ")}},
        {QStringLiteral("nfse-77"), QStringLiteral("NFS-e"), {QStringLiteral("RPS Nº 77   Série A"), QStringLiteral("Situação: AUTORIZADA")}},
    };
    for (const Caso& c : casos) {
        const auto d = m.documentoAuxiliar(c.nome);
        // Stops the test when nothing was rendered, as the result is dereferenced just below.
        ASSERT_TRUE(d) << c.nome.toStdString();
        const QStringList t = textosDe(*d);
        // The heading must equal the kind exactly, while the document's title only starts with it.
        // value(0) gives an empty text for an empty page, so that case fails the comparison
        // instead of reading past the list.
        EXPECT_EQ(t.value(0).toStdString(), c.titulo.toStdString()) << c.nome.toStdString();
        EXPECT_TRUE(d->title.startsWith(c.titulo + u' ')) << d->title.toStdString();
        for (const QString& esperado : c.textos)
            EXPECT_TRUE(t.contains(esperado)) << c.nome.toStdString() << ": " << esperado.toStdString() << "\n" << t.join(u'\n').toStdString();
    }
    // No RPS 78 was registered: an unknown name gives no document rather than an empty one.
    EXPECT_FALSE(m.documentoAuxiliar(QStringLiteral("nfse-78")));
}
