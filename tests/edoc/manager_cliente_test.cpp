// The manager server client: form encoding, base address, cookie, exception replies, the
// company's settings and the requests against the loopback fake manager.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"

#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace edoc;
using korva::test::FakeManager;

namespace {

struct CasoTexto {
    const char* entrada;
    const char* esperado;
};

// A one-request server that keeps the request's bytes exactly as they came (the fake's HTTP
// layer hands header values over decoded).
class CapturaBruta {
public:
    CapturaBruta()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_porta = ntohs(a.sin_port);
        ::listen(m_fd, 1);
        m_thread = std::thread([this] {
            const int c = ::accept(m_fd, nullptr, nullptr);
            char buf[4096];
            while (!m_bruto.contains("\r\n\r\n")) {
                const ssize_t lidos = ::read(c, buf, sizeof buf);
                if (lidos <= 0)
                    break;
                m_bruto.append(buf, lidos);
            }
            const char resposta[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK";
            (void)::write(c, resposta, sizeof resposta - 1);
            ::close(c);
        });
    }
    ~CapturaBruta()
    {
        m_thread.join();
        ::close(m_fd);
    }
    QString porta() const { return QString::number(m_porta); }
    QByteArray cookie()
    {
        m_thread.join();
        m_thread = std::thread([] {});
        for (const QByteArray& l : m_bruto.split('\n'))
            if (l.toLower().startsWith("cookie:"))
                return l.mid(7).trimmed();
        return {};
    }

private:
    int m_fd = -1;
    int m_porta = 0;
    std::thread m_thread;
    QByteArray m_bruto;
};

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
    EXPECT_EQ(CookieManager("12345678000195", "GRUPO 1", "korva", "a;b&c=d"),
              QByteArray("ManagerAPIWeb=cnpj=12345678000195&grupo=GRUPO+1&usuario=korva&senha=a%3Bb%26c%3Dd;"));
}

TEST(RespostaManager, ExcecaoEReconhecidaEmQualquerCaixaETemNomeEResto)
{
    const struct {
        const char* resposta;
        bool excecao;
        const char* mensagem;
    } casos[] = {
        {"EXCEPTION|EspdManNFeHandleNotFoundException|Nota não encontrada", true,
         "EspdManNFeHandleNotFoundException Nota não encontrada"},
        {"EXCEPTION|EspdAPIWebAuthenticationException|Usuário|inválido", true, "EspdAPIWebAuthenticationException Usuário|inválido"},
        {"erro: exception sem delimitador", true, " erro: exception sem delimitador"},
        {"137|Sincronismo concluído", false, ""},
        {"OK", false, ""},
    };
    for (const auto& c : casos) {
        const QString r = QString::fromUtf8(c.resposta);
        EXPECT_EQ(EhRespostaExcecao(r), c.excecao) << c.resposta;
        if (!c.excecao) {
            EXPECT_NO_THROW(validaException(r, QStringLiteral("|")));
            continue;
        }
        try {
            validaException(r, QStringLiteral("|"));
            ADD_FAILURE() << "sem erro: " << c.resposta;
        } catch (const ErroManager& e) {
            EXPECT_EQ(e.tipo(), ErroManager::Tipo::Excecao);
            EXPECT_EQ(e.mensagem(), QString::fromUtf8(c.mensagem));
        }
    }
}

class ParametrosManagerTeste : public korva::test::BizDbTest {
protected:
    void SetUp() override { qputenv("KORVA_EDOC_SENHA", "senha-da-instalacao"); }
    void TearDown() override { qunsetenv("KORVA_EDOC_SENHA"); }
};

TEST_F(ParametrosManagerTeste, SenhaVemDaConfiguracaoDaInstalacaoQueOBancoNomeia)
{
    const ParametrosManager p = LeParametrosManager(1);
    EXPECT_EQ(p.senha, QStringLiteral("senha-da-instalacao"));
    EXPECT_EQ(conn().scalar("SELECT xml_senha FROM korva_nfe.parametros WHERE codigo_empresa = 1").toString(),
              QStringLiteral("EDOC_SENHA"));
    EXPECT_EQ(p.cnpj, QStringLiteral("12345678000195"));
    EXPECT_EQ(p.fusoHorario, QStringLiteral("-04:00"));
    EXPECT_TRUE(ConfiguracoesAusentes(p).isEmpty());
    qunsetenv("KORVA_EDOC_SENHA");
    EXPECT_EQ(ConfiguracoesAusentes(LeParametrosManager(1)), QStringList{QStringLiteral("Atenção! Senha não configurada!")});
}

TEST_F(ParametrosManagerTeste, ConfiguracoesAusentesNaOrdemDoHostAoDelimitador)
{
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
        conn().startTransaction();
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET %1 WHERE codigo_empresa = 1").arg(QString::fromUtf8(c.alteracao)));
        EXPECT_EQ(ConfiguracoesAusentes(LeParametrosManager(1)), c.mensagens) << c.alteracao;
        conn().rollback();
    }
    EXPECT_EQ(ConfiguracoesAusentes(LeParametrosManager(2)).size(), 6) << "a company without a settings row";
}

TEST(ClienteManagerTeste, CookieComSenhaReservadaChegaComoUmaCredencialSo)
{
    FakeManager m;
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
    EXPECT_EQ(reqs[0].corpo, QByteArray("arquivo=Documento%3Ddfe"));
    EXPECT_TRUE(reqs[0].authorization.isEmpty());
    EXPECT_EQ(reqs[0].contentType, QByteArray("application/x-www-form-urlencoded"));
}

TEST(ClienteManagerTeste, CookieSaiCodificadoNoFio)
{
    CapturaBruta servidor;
    ParametrosManager p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = servidor.porta();
    p.grupo = QStringLiteral("GRUPO 1");
    p.usuario = QStringLiteral("valeverde");
    p.senha = QStringLiteral("x;y&cnpj=1");
    p.delimitador = QStringLiteral("|");
    p.cnpj = QStringLiteral("12345678000195");
    ClienteManager c;
    c.configura(p, Autenticacao::Cookie);
    EXPECT_EQ(c.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), QStringLiteral("OK"));
    EXPECT_EQ(servidor.cookie(),
              QByteArray("ManagerAPIWeb=cnpj=12345678000195&grupo=GRUPO+1&usuario=valeverde&senha=x%3By%26cnpj%3D1;"));
}

TEST(ClienteManagerTeste, AutenticacaoBasicaLevaOsCabecalhosDaEmpresa)
{
    FakeManager m;
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("s3nh@")});
    ClienteManager c;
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
    EXPECT_EQ(reqs[0].campos.value(QStringLiteral("arquivo")), xml);
    EXPECT_EQ(m.documentos().size(), 1);
}

TEST(ClienteManagerTeste, CredencialRecusadaVoltaComoRespostaDeExcecao)
{
    FakeManager m;
    m.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"), QStringLiteral("certa")});
    ClienteManager c;
    c.configura(parametrosDe(m, QStringLiteral("errada")), Autenticacao::Cookie);
    const QString r = c.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    EXPECT_TRUE(r.startsWith(QLatin1String("EXCEPTION|EspdAPIWebAuthenticationException|"))) << r.toStdString();
}

// Replies that never came whole or carry nothing raise with their reason; nothing is
// returned for the caller to act on.
TEST(ClienteManagerTeste, RespostaVaziaCortadaOuPaginaDeErroLevantaErroComOMotivo)
{
    FakeManager m;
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
        ClienteManager cliente;
        cliente.configura(parametrosDe(m), Autenticacao::Cookie);
        try {
            cliente.post(CaminhoNFeEnvia, {{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
            ADD_FAILURE() << "sem erro: " << c.resposta.corpo.toStdString();
        } catch (const ErroManager& e) {
            EXPECT_EQ(e.tipo(), c.tipo) << e.what();
            EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.what();
        }
    }
}

TEST(ClienteManagerTeste, ServidorForaDoArLevantaErroDeTransporte)
{
    ParametrosManager p;
    {
        FakeManager m;
        p = parametrosDe(m);
    }
    ClienteManager c;
    c.configura(p, Autenticacao::Cookie);
    c.timeoutMs = 3000;
    EXPECT_THROW(c.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), ErroManager);
    ClienteManager naoConfigurado;
    EXPECT_THROW(naoConfigurado.get(QStringLiteral("/ManagerAPIWeb/nfe/status")), ErroManager);
}
