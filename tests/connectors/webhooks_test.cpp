// The integration-API client and the reclassification webhook against a loopback server and
// the demo database: replies, failures, the call log and its pending rows.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/soap/LoopbackServer.h"

#include "connectors/Webhooks_API_Conn.h"
#include "connectors/Webhooks_API_Reclassificacao.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace Webhooks_API_Conn;
using Webhooks_API_Reclassificacao::TReclassificacao;

namespace {

// A port of 127.0.0.1 that nothing listens on: bound to take a free number, then closed.
int portaLivre()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// What the loopback server last received.
struct Recebido {
    std::mutex m;
    int chamadas = 0;
    std::string metodo, caminho, corpo, tipo, codificacao, autorizacao;
};

struct LinhaLog {
    QString situacao;
    int resolve;
    QString identificador;
    QString retorno;
    QString mensagem;
    QVariant idResolve;
};

class Webhooks : public korva::test::BizDbTest {
protected:
    Recebido recebido;
    int status = 200;
    std::string resposta = R"({"status":"OK","message":"recebido"})";
    std::string tipoResposta = "application/json";
    int atrasoMs = 0;
    // Last, so it is destroyed first: its destructor waits for a request still answering
    // (a slow answer the client gave up on), whose handler reads the members above.
    korva::test::LoopbackServer servidor;

    void SetUp() override
    {
        auto responde = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard<std::mutex> l(recebido.m);
                ++recebido.chamadas;
                recebido.metodo = req.method;
                recebido.caminho = req.path;
                recebido.corpo = req.body;
                recebido.tipo = req.get_header_value("Content-Type");
                recebido.codificacao = req.get_header_value("Content-Encoding");
                recebido.autorizacao = req.get_header_value("Authorization");
            }
            if (atrasoMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(atrasoMs));
            res.status = status;
            res.set_content(resposta, tipoResposta.c_str());
        };
        servidor.server().Post(R"(/.*)", responde);
        servidor.server().Put(R"(/.*)", responde);
        servidor.server().Delete(R"(/.*)", responde);
        servidor.start();
        bizdb.allowOwnSessions();
        configura(servidor.base() + u"/webhooks/"_s);
    }

    void configura(const QString& url, const QString& nomeApi = u"BrivantoWebhooks"_s)
    {
        // only this API and its resource: the demo's switched-off one would take the log
        conn().execute(u"DELETE FROM korva_mat.integracao_recurso WHERE UPPER(nome_recurso) = 'RECLASSIFICACAO'"_s);
        conn().execute(u"DELETE FROM korva_mat.integracao_api WHERE UPPER(nome) LIKE '%BRIVANTOWEBHOOKS%'"_s);
        conn().execute(u"INSERT INTO korva_mat.integracao_api (id_integracao_api, nome, url, usuario, senha, ativa)"
                       " VALUES (900, :1, :2, ' integrador ', ' segredo-da-api ', 1)"_s,
                       {nomeApi, url});
        conn().execute(u"INSERT INTO korva_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso,"
                       " stored_procedure) VALUES (900, 900, 'Reclassificacao', 'reclassificacao')"_s);
    }

    QString chama(const QString& operacao = u"I"_s, const QString& retorno = u"N"_s, const QString& chave = u"77"_s,
                  int tempoLimiteMs = 5000)
    {
        TConexao c;
        c.TempoLimiteMs = tempoLimiteMs;
        Json doc = Json::object();
        doc["documento"] = "Reclassificacao";
        doc["valor"] = 1.5;
        int st = 0;
        return c.RequestJson(u"BrivantoWebhooks"_s, operacao, u"reclassificacao"_s, chave, doc, st, operacao, retorno);
    }

    std::vector<LinhaLog> log(const QString& chave = u"77"_s)
    {
        std::vector<LinhaLog> linhas;
        auto st = conn().prepare(u"SELECT situacao, resolve_integracao, identificador, json_retorno, mensagem_retorno,"
                                 " id_resolve_integracao FROM korva_mat.integracao_log WHERE chave = :1"
                                 " ORDER BY id_integracao_log"_s);
        st->bind(0, chave);
        st->execute();
        while (st->next())
            linhas.push_back({st->asString(0), int(st->asInt64(1)), st->asString(2), st->asString(3), st->asString(4),
                              st->value(5)});
        return linhas;
    }

    QString ultimaMensagemDoRecurso()
    {
        return conn().scalar(u"SELECT ultima_mensagem FROM korva_mat.integracao_recurso WHERE id_integracao_recurso = 900"_s)
            .toString();
    }
};

// ------------------------------------------------------------------ tables of the client

struct CasoStatus {
    int status;
    const char* situacao;
    const char* ultimaMensagem;
    int resolve;
};

class SituacaoPorStatus : public ::testing::TestWithParam<CasoStatus> {};

TEST_P(SituacaoPorStatus, DaASituacaoAMensagemEOPendente)
{
    const CasoStatus& c = GetParam();
    const SituacaoIntegracao s = SituacaoDoStatus(c.status);
    EXPECT_EQ(s.situacao, QString::fromUtf8(c.situacao));
    EXPECT_EQ(s.ultimaMensagem, QString::fromUtf8(c.ultimaMensagem));
    EXPECT_EQ(s.resolveIntegracao, c.resolve);
}

INSTANTIATE_TEST_SUITE_P(Limites, SituacaoPorStatus, ::testing::Values(
    CasoStatus{199, "ERRO DESCONHECIDO", "Integração com pendências", 1},
    CasoStatus{200, "Integração Concluida", "Integração OK", 0},
    CasoStatus{299, "Integração Concluida", "Integração OK", 0},
    CasoStatus{300, "Integração Pendente (Cliente)", "Integração com pendências", 1},
    CasoStatus{414, "Integração Pendente (Cliente)", "Integração com pendências", 1},
    CasoStatus{415, "ERRO DESCONHECIDO", "Integração com pendências", 1},
    CasoStatus{499, "ERRO DESCONHECIDO", "Integração com pendências", 1},
    CasoStatus{500, "Integração Pendente (Servidor)", "Integração com pendências", 1},
    CasoStatus{511, "Integração Pendente (Servidor)", "Integração com pendências", 1},
    CasoStatus{512, "ERRO DESCONHECIDO", "Integração com pendências", 1},
    CasoStatus{10061, "Conexão Recusada (Servidor não está online)", "Não Houve Integração", 1}));

TEST(OperacaoIntegracao, SoAPrimeiraLetraContaEOQueNaoEhIUDGEhPatch)
{
    struct Caso { const char* letra; const char* palavra; const char* operacao; };
    const Caso casos[] = {
        {"I", "INCLUSÃO", "insert"}, {"inclui", "INCLUSÃO", "insert"}, {"U", "ALTERAÇÃO", "update"},
        {"D", "EXCLUSÃO", "delete"}, {"d", "EXCLUSÃO", "delete"}, {"G", "CONSULTA", "update"},
        {"X", "PATCH", "update"}, {"", "PATCH", "update"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PalavraOperacao(CodigoOperacao(QString::fromUtf8(c.letra))), QString::fromUtf8(c.palavra)) << c.letra;
        EXPECT_EQ(TConexao::RetornaOperacao(QString::fromUtf8(c.letra)), QString::fromUtf8(c.operacao)) << c.letra;
    }
}

TEST(JsonDoCliente, ObjetoDeErroEObjetoDeCabecalhoGuardamAOrdemDosMembros)
{
    EXPECT_EQ(JsonErro(u"Falhou \"aqui\""_s).dump(), R"({"errorCode":"404","status":"Erro","message":"Falhou \"aqui\""})");
    EXPECT_EQ(TConexao::RetornaHeadJson(u"Reclassificacao"_s, u"insert"_s, u"42"_s).dump(),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":42})");
}

// ------------------------------------------------------------------ one call

struct CasoResposta {
    const char* nome;
    int status;
    const char* corpo;
    const char* retorno;          // AJsonRetorno
    const char* resultado;        // expected result; nullptr when the call raises
    const char* erro;             // the raised message (contained), when it raises
    std::vector<std::pair<const char*, int>> linhas;   // situacao, resolve of each log row
};

class RespostaDoWebhook : public Webhooks, public ::testing::WithParamInterface<CasoResposta> {};

TEST_P(RespostaDoWebhook, DaOResultadoEGravaOLog)
{
    const CasoResposta& c = GetParam();
    status = c.status;
    resposta = c.corpo;
    if (c.resultado) {
        EXPECT_EQ(chama(u"I"_s, QString::fromUtf8(c.retorno)), QString::fromUtf8(c.resultado));
    } else {
        try {
            chama(u"I"_s, QString::fromUtf8(c.retorno));
            ADD_FAILURE() << "a chamada devia falhar";
        } catch (const EIntegracao& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.erro))) << e.message().toStdString();
            // the reason as the server or the JSON reader gave it, wrapped in no words of ours
            EXPECT_FALSE(e.message().startsWith(u"Resposta do serviço"_s)) << e.message().toStdString();
        }
    }
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), c.linhas.size());
    for (size_t i = 0; i < linhas.size(); ++i) {
        EXPECT_EQ(linhas[i].situacao, QString::fromUtf8(c.linhas[i].first)) << i;
        EXPECT_EQ(linhas[i].resolve, c.linhas[i].second) << i;
        EXPECT_EQ(linhas[i].identificador, u"INCLUSÃO"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Respostas, RespostaDoWebhook, ::testing::Values(
    CasoResposta{"CriadoComStatusOK", 201, R"({"status":"OK","message":"qualquer"})", "N", "OK", nullptr,
                 {{"Integração Concluida", 0}}},
    CasoResposta{"RespostaDevolvidaQuandoNaoPedeN", 200, R"({"status":"ERRO","message":"x"})", "S",
                 R"({"status":"ERRO","message":"x"})", nullptr, {{"Integração Concluida", 0}}},
    CasoResposta{"StatusErroComMensagemEmPortugues", 200, R"({"status":"ERRO","mensagem":"Produto 12 sem saldo"})", "N",
                 nullptr, "Produto 12 sem saldo", {{"Integração Concluida", 0}, {"Integração Pendente (Cliente)", 1}}},
    CasoResposta{"SemMembroStatusDevolveAResposta", 200, R"({"situacao":"status","message":"m"})", "N",
                 R"({"situacao":"status","message":"m"})", nullptr, {{"Integração Concluida", 0}}},
    CasoResposta{"ForaDoPadrao", 200, R"({"ok":true})", "N", nullptr, "Json fora do padrão",
                 {{"Integração Pendente (Cliente)", 1}}},
    CasoResposta{"NaoEhJsonFalhaComAMensagemDoLeitor", 200, "status: message", "N", nullptr, "[json.exception.parse_error",
                 {{"Integração Concluida", 0}, {"Integração Pendente (Cliente)", 1}}},
    CasoResposta{"NaoEhObjetoFalhaComAMensagemDoLeitor", 200, R"(["status","message"])", "N", nullptr,
                 "[json.exception.type_error",
                 {{"Integração Concluida", 0}, {"Integração Pendente (Cliente)", 1}}},
    CasoResposta{"ErroDoServidorDevolveOCorpo", 500, "Falha interna do servidor", "N", "Falha interna do servidor", nullptr,
                 {{"Integração Pendente (Servidor)", 1}}},
    CasoResposta{"ProibidoSemCorpo", 403, "", "N", R"({"errorCode":"404","status":"Erro","message":"403 : Permissão negada"})",
                 nullptr, {{"Integração Pendente (Cliente)", 1}}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Webhooks, EnviaOPostComoOServicoEsperaEUmaSoBarraEntreEnderecoEServico)
{
    EXPECT_EQ(chama(), u"OK"_s);
    std::lock_guard<std::mutex> l(recebido.m);
    EXPECT_EQ(recebido.metodo, "POST");
    EXPECT_EQ(recebido.caminho, "/webhooks/reclassificacao");
    EXPECT_EQ(recebido.corpo, R"({"documento":"Reclassificacao","valor":1.5})");
    EXPECT_EQ(recebido.tipo, "application/json");
    EXPECT_EQ(recebido.codificacao, "UTF-8");
    // usuario and senha are trimmed before they go into the basic authentication
    EXPECT_EQ(recebido.autorizacao, "Basic " + QByteArray("integrador:segredo-da-api").toBase64().toStdString());
}

TEST_F(Webhooks, AlteracaoEExclusaoUsamPutEDelete)
{
    const std::pair<const char*, const char*> casos[] = {{"U", "PUT"}, {"D", "DELETE"}};
    for (const auto& [letra, metodo] : casos) {
        EXPECT_EQ(chama(QString::fromLatin1(letra)), u"OK"_s);
        std::lock_guard<std::mutex> l(recebido.m);
        EXPECT_EQ(recebido.metodo, metodo);
        EXPECT_EQ(recebido.corpo, R"({"documento":"Reclassificacao","valor":1.5})");
    }
}

TEST_F(Webhooks, ConsultaEPatchNaoEnviamNadaEFalhamPeloFormato)
{
    for (const QString& letra : {u"G"_s, u"X"_s}) {
        EXPECT_THROW(chama(letra, u"N"_s, letra), EIntegracao);
        const auto linhas = log(letra);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_EQ(linhas[0].situacao, u"Integração Pendente (Cliente)"_s);
        EXPECT_EQ(linhas[0].mensagem, MensagemFormato());
    }
    EXPECT_EQ(recebido.chamadas, 0);
}

TEST_F(Webhooks, SemApiOuSemEnderecoDevolveOObjetoDeErroSemEnviarNemGravar)
{
    const QString esperado = QString::fromStdString(JsonErro(u"URL API não informado."_s).dump());
    conn().execute(u"UPDATE korva_mat.integracao_api SET url = NULL WHERE id_integracao_api = 900"_s);
    EXPECT_EQ(chama(), esperado);
    // the API is read by its exact name: one that only contains it passes the resource check
    // of the reclassification but the call finds no API
    configura(servidor.base(), u"Novos BrivantoWebhooks 2"_s);
    EXPECT_TRUE(TConexao().RecursoHabilitado(u"BrivantoWebhooks"_s, u"reclassificacao"_s));
    EXPECT_EQ(chama(), esperado);
    EXPECT_EQ(recebido.chamadas, 0);
    EXPECT_TRUE(log().empty());
}

TEST_F(Webhooks, UmaApiComEnderecoEhChamadaSejaQualForASuaColunaAtiva)
{
    conn().execute(u"UPDATE korva_mat.integracao_api SET ativa = 0 WHERE id_integracao_api = 900"_s);
    EXPECT_TRUE(TConexao().RecursoHabilitado(u"BrivantoWebhooks"_s, u"Reclassificacao"_s));
    EXPECT_EQ(chama(), u"OK"_s);
    EXPECT_EQ(recebido.chamadas, 1);
    EXPECT_EQ(log().size(), 1u);
}

// Each instance opens a session of its own with the shared connection's parameters and the
// role KORVA_USER: what keeps that session from opening is the failure of the instance, said
// in the database's words, with no password in it.
TEST_F(Webhooks, CadaInstanciaAbreASuaPropriaSessaoComOPapelDoUsuario)
{
    struct Caso {
        const char* nome;
        const char* parametro;   // parameter of "Data_Base" changed, or nullptr
        const char* valor;
        const char* senhaPapel;  // KORVA_ROLE_PASSWORD, or nullptr to keep it
        const char* mensagem;    // contained in the failure
    };
    const Caso casos[] = {
        {"sem banco", "SERVER NAME", "", nullptr, "Não foi possível conectar ao banco de dados."},
        {"senha errada", "PASSWORD", "nao-e-esta", nullptr, "ORA-01017"},
        {"sem senha do papel", nullptr, nullptr, "", "A senha do papel KORVA_USER não está na configuração da instalação."},
        {"papel recusado", nullptr, nullptr, "OUTRA0SENHA", ""},
    };
    for (const Caso& c : casos) {
        bizdb.allowOwnSessions();
        if (c.parametro) db().setParam(QString::fromUtf8(c.parametro), QString::fromUtf8(c.valor));
        if (c.senhaPapel) qputenv("KORVA_ROLE_PASSWORD", c.senhaPapel);
        try {
            TConexao conexao;
            ADD_FAILURE() << c.nome << ": a sessão abriu";
        } catch (const EIntegracao& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.mensagem))) << c.nome << ": " << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(u"OUTRA0SENHA"_s) || e.message().contains(korva::test::BizDb::logins().rolePassword))
                << c.nome;
        }
    }
    bizdb.allowOwnSessions();
    EXPECT_EQ(chama(), u"OK"_s);
}

TEST_F(Webhooks, ConexaoRecusadaEhGravadaComo10061ELevantaAFalha)
{
    const int porta = portaLivre();
    configura(u"http://127.0.0.1:%1"_s.arg(porta));
    EXPECT_THROW(chama(), EIntegracao);
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].situacao, u"Conexão Recusada (Servidor não está online)"_s);
    EXPECT_EQ(ultimaMensagemDoRecurso(), u"Não Houve Integração"_s);
    const Json erro = Json::parse(linhas[0].retorno.toStdString());
    EXPECT_EQ(erro["errorCode"], "404");
}

TEST_F(Webhooks, RespostaLentaEsgotaOTempoEFalha)
{
    atrasoMs = 1500;
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_THROW(chama(u"I"_s, u"N"_s, u"77"_s, 300), EIntegracao);
    EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::milliseconds(1400));
    const auto linhas = log();
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].resolve, 1);
    EXPECT_EQ(linhas[0].situacao, u"Integração Pendente (Cliente)"_s);
}

TEST_F(Webhooks, SegundaFalhaResolveAPrimeiraENaoMexeNoRecurso)
{
    status = 500;
    resposta = "fora do ar";
    chama();
    const QVariant ponteiro = conn().scalar(
        u"SELECT ponteiro_integracao FROM korva_mat.integracao_recurso WHERE id_integracao_recurso = 900"_s);
    EXPECT_EQ(ultimaMensagemDoRecurso(), u"Integração com pendências"_s);
    status = 200;
    resposta = R"({"ok":1})";
    EXPECT_THROW(chama(), EIntegracao);
    auto linhas = log();
    ASSERT_EQ(linhas.size(), 2u);
    const qint64 segunda = conn().scalar(u"SELECT MAX(id_integracao_log) FROM korva_mat.integracao_log WHERE chave = '77'"_s)
                               .toLongLong();
    EXPECT_EQ(linhas[0].resolve, 0);
    EXPECT_EQ(linhas[0].idResolve.toLongLong(), segunda);
    EXPECT_EQ(linhas[1].resolve, 1);
    EXPECT_TRUE(linhas[1].idResolve.isNull());
    EXPECT_EQ(conn().scalar(u"SELECT ponteiro_integracao FROM korva_mat.integracao_recurso WHERE id_integracao_recurso = 900"_s),
              ponteiro);
    // another key or another operation does not settle it
    resposta = R"({"status":"OK","message":""})";
    EXPECT_EQ(chama(u"I"_s, u"N"_s, u"78"_s), u"OK"_s);
    EXPECT_EQ(chama(u"D"_s), u"OK"_s);
    EXPECT_EQ(log()[1].resolve, 1);
}

TEST_F(Webhooks, RecursoNaoCadastradoChamaMasNaoGrava)
{
    conn().execute(u"UPDATE korva_mat.integracao_recurso SET stored_procedure = 'outro' WHERE id_integracao_recurso = 900"_s);
    EXPECT_EQ(chama(), u"OK"_s);
    EXPECT_EQ(recebido.chamadas, 1);
    EXPECT_TRUE(log().empty());
}

TEST_F(Webhooks, LogFicaAposORollbackEJaEstaGravadoDuranteATransacao)
{
    db().startTransaction();
    conn().execute(u"UPDATE korva_fis.empresa SET cidade = 'GRAVANDO' WHERE codigo_empresa = 1"_s);
    status = 200;
    resposta = R"({"status":"ERRO","message":"recusado"})";
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_THROW(chama(), EIntegracao);
    EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(5));   // no wait on the open transaction
    // another program already sees the log rows while the save's transaction is open
    auto outra = bizdb.openAnother();
    outra->registerSchemas({u"KORVA_MAT"_s});
    EXPECT_EQ(outra->scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE chave = '77'"_s).toInt(), 2);
    db().rollback();

    EXPECT_EQ(conn().scalar(u"SELECT cidade FROM korva_fis.empresa WHERE codigo_empresa = 1"_s).toString(), u"CAMPO GRANDE"_s);
    EXPECT_EQ(log().size(), 2u);
}

TEST_F(Webhooks, SenhaNaoApareceNoLogNemNaMensagem)
{
    const QString segredo = u"segredo-da-api"_s;
    const QString base64 = QString::fromLatin1(QByteArray("integrador:segredo-da-api").toBase64());
    configura(u"http://integrador:segredo-da-api@127.0.0.1:1/"_s);
    QString mensagem;
    try {
        chama();
    } catch (const EIntegracao& e) {
        mensagem = e.message();
    }
    EXPECT_FALSE(mensagem.isEmpty());
    EXPECT_FALSE(mensagem.contains(segredo)) << mensagem.toStdString();
    for (const LinhaLog& l : log()) {
        EXPECT_FALSE(l.retorno.contains(segredo) || l.retorno.contains(base64));
        EXPECT_FALSE(l.mensagem.contains(segredo) || l.mensagem.contains(base64));
    }
    EXPECT_EQ(conn().scalar(u"SELECT COUNT(*) FROM korva_mat.integracao_log WHERE json_envio LIKE '%segredo%'"_s).toInt(), 0);
}

// ------------------------------------------------------------------ reclassification

class Reclassificacao : public Webhooks {
protected:
    void SetUp() override
    {
        Webhooks::SetUp();
        // invoice 990001 of supplier 101 (entity 3) buys the parent material 1001; the gate
        // received its children (products 96102, 96103) and the parent itself (96101).
        const char* const linhas[] = {
            "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, nota_entrada,"
            " serie, data_entrada, situacao) VALUES (990001, 1, 101, 4455, '1', TO_DATE('03/02/2025 14:05:09', 'DD/MM/YYYY HH24:MI:SS'), 'A')",
            "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material)"
            " VALUES (990011, 990001, 1001)",
            "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, romaneio_composicao, apuracao_quantidade_expedida)"
            " VALUES (96101, 1001, 0, 0)",
            "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, romaneio_composicao, apuracao_quantidade_expedida)"
            " VALUES (96102, 1002, 0, 1)",
            "INSERT INTO korva_ven.produto (sequencial_produto, codigo_material, romaneio_composicao, apuracao_quantidade_expedida)"
            " VALUES (96103, 1003, 1, 0)",
            "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade)"
            " VALUES (99101, 96101, 96102, 2)",
            "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade)"
            " VALUES (99102, 96101, 96103, 3)",
            "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade)"
            " VALUES (99103, 96103, 96102, 4)",
            "INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, numero_nota_entrada, serie, id_entidade)"
            " VALUES (99001, 1, 4455, '1', 3)",
            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
            " codigo_almoxarifado, quantidade, peso) VALUES (99011, 99001, 96102, 5, 7, 10.5)",
            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
            " codigo_almoxarifado, quantidade, peso) VALUES (99012, 99001, 96102, 5, NULL, 4.25)",
            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
            " codigo_almoxarifado, quantidade, peso) VALUES (99013, 99001, 96103, 5, 9, 20)",
            "INSERT INTO korva_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto,"
            " codigo_almoxarifado, quantidade, peso) VALUES (99014, 99001, 96101, 5, 1, 300)",
        };
        for (const char* l : linhas) conn().execute(QString::fromUtf8(l));
    }

    std::string corpo()
    {
        std::lock_guard<std::mutex> l(recebido.m);
        return recebido.corpo;
    }
};

TEST_F(Reclassificacao, DocumentoDaNotaComItensAgrupadosSemOrigemIgualAoDestino)
{
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"I"_s, u"NF"_s, u"N"_s), u"OK"_s);
    // 96102 twice (measured: 7 and, without a quantity, 1); 96103 ships as its composition
    // (4); the parent 96101 received as itself goes to itself and is left out
    EXPECT_EQ(corpo(),
              R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":990001,"dados":{)"
              R"("codigo_empresa":1,"data":"2025-02-03 14:05:09","documento":"NE990001","itens":[)"
              R"({"codigo_produto_origem":"1001","codigo_almoxarifado_origem":5,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"1002","codigo_almoxarifado_destino":5,"id_endereco_destino":" ",)"
              R"("quantidade":8.0,"peso":14.75},)"
              R"({"codigo_produto_origem":"1001","codigo_almoxarifado_origem":5,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"1003","codigo_almoxarifado_destino":5,"id_endereco_destino":" ",)"
              R"("quantidade":4.0,"peso":20.0}]}})");
    const auto linhas = log(u"990001"_s);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].identificador, u"INCLUSÃO"_s);
}

TEST_F(Reclassificacao, ReaberturaEnviaDeleteNumPostEGravaExclusao)
{
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"D"_s, u"NF"_s, u"N"_s), u"OK"_s);
    EXPECT_EQ(recebido.metodo, "POST");
    EXPECT_NE(corpo().find(R"("operacao":"delete")"), std::string::npos);
    EXPECT_EQ(log(u"990001"_s).at(0).identificador, u"EXCLUSÃO"_s);
}

TEST_F(Reclassificacao, NadaParaEnviarDaOK)
{
    struct Caso { const char* id; const char* tipo; };
    // another document type, an invoice without receptions, an id that is not a number (0)
    const Caso casos[] = {{"990001", "FAT"}, {"990002", "NF"}, {"abc", "NF"}};
    conn().execute(u"INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                   " nota_entrada, serie) VALUES (990002, 1, 102, 1, '1')"_s);
    for (const Caso& c : casos)
        EXPECT_EQ(TReclassificacao().Post_Reclassificacao(QString::fromLatin1(c.id), u"I"_s, QString::fromLatin1(c.tipo), u"N"_s),
                  u"OK"_s) << c.id;
    EXPECT_EQ(recebido.chamadas, 0);
}

TEST_F(Reclassificacao, CargaEnviaOsLotesDoPedidoParaOProdutoDaContaDeEntrada)
{
    // Load 990050: order 990051 (the earlier) ships product 96201 in two batches and one batch
    // of 96202 itself against the entry account of 96202 (a material with an EFD item type);
    // order 990052 ships against an account whose material has no EFD type and is left out.
    const char* const linhas[] = {
        "INSERT INTO korva_fis.tipo_item_efd (codigo_tipo_item_efd, descricao) VALUES ('97', 'TESTE RECLASSIFICACAO')",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_tipo_item_efd) VALUES (99201, 'RECORTE', NULL)",
        "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_tipo_item_efd) VALUES (99202, 'CORTE', '97')",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96201, 5201, 99201)",
        "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96202, 5202, 99202)",
        "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, codigo_empresa) VALUES (99201, 96201, 1)",
        "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, codigo_empresa) VALUES (99202, 96202, 1)",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, codigo_empresa, sequencial_romaneio, data_emissao)"
        " VALUES (990051, 1, 990050, TO_DATE('01/03/2025 08:30:00', 'DD/MM/YYYY HH24:MI:SS'))",
        "INSERT INTO korva_ven.pedido (sequencial_pedido, codigo_empresa, sequencial_romaneio, data_emissao)"
        " VALUES (990052, 1, 990050, TO_DATE('02/03/2025 09:00:00', 'DD/MM/YYYY HH24:MI:SS'))",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, seq_conta_corrente_entrada)"
        " VALUES (990061, 990051, 96201, 99202)",
        "INSERT INTO korva_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, seq_conta_corrente_entrada)"
        " VALUES (990062, 990052, 96202, 99201)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso, codigo_almoxarifado)"
        " VALUES (990071, 990061, 96201, 10, 5)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso, codigo_almoxarifado)"
        " VALUES (990072, 990061, 96201, 12.5, 5)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso, codigo_almoxarifado)"
        " VALUES (990073, 990061, 96202, 7, 5)",
        "INSERT INTO korva_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, sequencial_produto, peso, codigo_almoxarifado)"
        " VALUES (990074, 990062, 96202, 30, 5)",
    };
    for (const char* l : linhas) conn().execute(QString::fromUtf8(l));
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990050"_s, u"D"_s, u"FAT"_s, u"N"_s), u"OK"_s);
    EXPECT_EQ(corpo(),
              R"({"documento":"Reclassificacao","operacao":"delete","id_integracao":990050,"dados":{)"
              R"("codigo_empresa":1,"data":"2025-03-01 08:30:00","documento":"ROM990050","itens":[)"
              R"({"codigo_produto_origem":"5201","codigo_almoxarifado_origem":5,"id_endereco_origem":" ",)"
              R"("codigo_produto_destino":"5202","codigo_almoxarifado_destino":5,"id_endereco_destino":" ",)"
              R"("quantidade":2.0,"peso":22.5}]}})");
    EXPECT_EQ(log(u"990050"_s).at(0).identificador, u"EXCLUSÃO"_s);

    // Only batches of the product the account names: nothing to reclassify is a failure.
    conn().execute(u"DELETE FROM korva_ven.item_pedido_lote WHERE id_item_pedido_lote IN (990071, 990072)"_s);
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990050"_s, u"I"_s, u"FAT"_s, u"N"_s),
              u"Não foi encontrado o item para a Reclassificacao informada: 990050"_s);
}

TEST_F(Reclassificacao, RecursoDesligadoDaOKSemLerNemEnviar)
{
    conn().execute(u"UPDATE korva_mat.integracao_api SET url = NULL WHERE id_integracao_api = 900"_s);
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"I"_s, u"NF"_s, u"N"_s), u"OK"_s);
    conn().execute(u"DELETE FROM korva_mat.integracao_recurso WHERE id_integracao_recurso = 900"_s);
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"I"_s, u"NF"_s, u"N"_s), u"OK"_s);
    EXPECT_EQ(recebido.chamadas, 0);
}

TEST_F(Reclassificacao, CabecalhoSemItensFalhaComAMensagemDoItem)
{
    // every received product goes to itself
    conn().execute(u"DELETE FROM korva_ven.item_recepcao_produto WHERE id_item_recepcao_produto <> 99014"_s);
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"I"_s, u"NF"_s, u"N"_s),
              u"Não foi encontrado o item para a Reclassificacao informada: 990001"_s);
    EXPECT_EQ(recebido.chamadas, 0);
}

TEST_F(Reclassificacao, FalhaDoWebhookViraOResultado)
{
    status = 200;
    resposta = R"({"status":"ERRO","mensagem":"Almoxarifado 5 bloqueado"})";
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"I"_s, u"NF"_s, u"N"_s), u"Almoxarifado 5 bloqueado"_s);
    status = 502;
    resposta = "Bad gateway";
    EXPECT_EQ(TReclassificacao().Post_Reclassificacao(u"990001"_s, u"I"_s, u"NF"_s, u"N"_s), u"Bad gateway"_s);
}

// Reclassification table 990100 (operation 'C', company 1): its order makes product 96301
// (code 5301, a material with an EFD item type); its items are 96302 and 96301 itself.
// Batches: two of 96302, one of 96301 (goes to itself, left out) and one of 96303, which
// is no item of the table.
const char* const kLinhasReclassificacaoOp[] = {
    "INSERT INTO korva_fis.tipo_item_efd (codigo_tipo_item_efd, descricao) VALUES ('98', 'TESTE PRODUCAO')",
    "INSERT INTO korva_mat.material (codigo_material, descricao, codigo_tipo_item_efd) VALUES (99301, 'DIANTEIRO', '98')",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96301, 5301, 99301)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96302, 5302, 99302)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96303, 5303, 99303)",
    "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, data_criacao, operacao)"
    " VALUES (990100, 1, TO_DATE('01/04/2025 07:00:00', 'DD/MM/YYYY HH24:MI:SS'), 'C')",
    "INSERT INTO korva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (990101, 990100, 96301)",
    "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (990111, 990100, 96302)",
    "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto) VALUES (990112, 990100, 96301)",
    "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, codigo_almoxarifado)"
    " VALUES (990121, 990100, 96302, 11, 5)",
    "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, codigo_almoxarifado)"
    " VALUES (990122, 990100, 96302, 9.5, 5)",
    "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, codigo_almoxarifado)"
    " VALUES (990123, 990100, 96301, 30, 5)",
    "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_tabela_pcp, sequencial_produto, peso, codigo_almoxarifado)"
    " VALUES (990124, 990100, 96303, 50, 5)",
};

// Table 990200 of composed product 96401 (code 5401, warehouse 7), parent of 96402 (material
// 99402) and 96403 (material 99403). Three weighings of its order; the exit movements that
// count are of reclassification type 990 with pieces and weight above zero. Left out: an
// ordinary type (991), a movement without weight, an entry.
const char* const kLinhasReclassificacaoEp[] = {
    "INSERT INTO korva_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, classificacao) VALUES (990, 'RECLASSIFICACAO', 'R')",
    "INSERT INTO korva_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, classificacao) VALUES (991, 'SAIDA PRODUCAO', 'S')",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material, codigo_almoxarifado) VALUES (96401, 5401, 99401, 7)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96402, 5402, 99402)",
    "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, codigo_material) VALUES (96403, 5403, 99403)",
    "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade, codigo_almoxarifado)"
    " VALUES (99401, 96401, 96402, 1, 3)",
    "INSERT INTO korva_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_composicao, quantidade, codigo_almoxarifado)"
    " VALUES (99402, 96401, 96403, 1, 3)",
    "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, data_criacao)"
    " VALUES (990200, 1, TO_DATE('02/04/2025 06:00:00', 'DD/MM/YYYY HH24:MI:SS'))",
    "INSERT INTO korva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, sequencial_produto) VALUES (990201, 990200, 96401)",
    "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, peso) VALUES (990211, 990201, 25)",
    "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, peso) VALUES (990212, 990201, 15)",
    "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, peso) VALUES (990213, 990201, 40)",
    "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, documento, operacao, quantidade,"
    " quantidade2, id_pesagem_desossa, codigo_tipo_movimentacao) VALUES (990221, 96402, 990200, 'S', 1, 25, 990211, 990)",
    "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, documento, operacao, quantidade,"
    " quantidade2, id_pesagem_desossa, codigo_tipo_movimentacao) VALUES (990222, 96402, 990200, 'S', 1, 15, 990212, 990)",
    "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, documento, operacao, quantidade,"
    " quantidade2, id_pesagem_desossa, codigo_tipo_movimentacao) VALUES (990223, 96403, 990200, 'S', 1, 40, 990212, 991)",
    "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, documento, operacao, quantidade,"
    " quantidade2, id_pesagem_desossa, codigo_tipo_movimentacao) VALUES (990224, 96403, 990200, 'S', 1, 0, 990211, 990)",
    "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, documento, operacao, quantidade,"
    " quantidade2, id_pesagem_desossa, codigo_tipo_movimentacao) VALUES (990225, 96403, 990200, 'E', 1, 25, 990211, 990)",
    "INSERT INTO korva_ven.conta_corrente_produto (seq_conta_corrente, sequencial_produto, documento, operacao, quantidade,"
    " quantidade2, id_pesagem_desossa, codigo_tipo_movimentacao) VALUES (990226, 96403, 990200, 'S', 2, 40, 990213, 990)",
};

class ReclassificacaoProducao : public Reclassificacao {
protected:
    void SetUp() override
    {
        Reclassificacao::SetUp();
        for (const char* l : kLinhasReclassificacaoOp) conn().execute(QString::fromUtf8(l));
        for (const char* l : kLinhasReclassificacaoEp) conn().execute(QString::fromUtf8(l));
    }
};

TEST_F(ReclassificacaoProducao, OrdensDeProducaoEnviamCabecalhoEItensDoSeuTipo)
{
    struct Caso { const char* id; const char* tipo; const char* corpo; };
    const Caso casos[] = {
        // the order's product goes to the batches of the table's items, one unit per batch
        {"990100", "OP",
         R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":990100,"dados":{)"
         R"("codigo_empresa":1,"data":"2025-04-01 07:00:00","documento":"OP990100","itens":[)"
         R"({"codigo_produto_origem":"5301","codigo_almoxarifado_origem":5,"id_endereco_origem":" ",)"
         R"("codigo_produto_destino":"5302","codigo_almoxarifado_destino":5,"id_endereco_destino":" ",)"
         R"("quantidade":2.0,"peso":20.5}]}})"},
        // each child's material goes to the composed product, one unit and the weighing's
        // weight per weighing of a reclassifying exit
        {"990200", "EP",
         R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":990200,"dados":{)"
         R"("codigo_empresa":1,"data":"2025-04-02 06:00:00","documento":"EP990200","itens":[)"
         R"({"codigo_produto_origem":"99402","codigo_almoxarifado_origem":7,"id_endereco_origem":" ",)"
         R"("codigo_produto_destino":"5401","codigo_almoxarifado_destino":7,"id_endereco_destino":" ",)"
         R"("quantidade":2.0,"peso":40.0},)"
         R"({"codigo_produto_origem":"99403","codigo_almoxarifado_origem":7,"id_endereco_origem":" ",)"
         R"("codigo_produto_destino":"5401","codigo_almoxarifado_destino":7,"id_endereco_destino":" ",)"
         R"("quantidade":1.0,"peso":40.0}]}})"},
    };
    int chamadas = 0;
    for (const Caso& c : casos) {
        EXPECT_EQ(TReclassificacao().Post_Reclassificacao(QString::fromLatin1(c.id), u"I"_s, QString::fromLatin1(c.tipo), u"N"_s),
                  u"OK"_s) << c.tipo;
        EXPECT_EQ(recebido.chamadas, ++chamadas) << c.tipo;
        EXPECT_EQ(corpo(), c.corpo) << c.tipo;
        EXPECT_EQ(log(QString::fromLatin1(c.id)).at(0).identificador, u"INCLUSÃO"_s) << c.tipo;
    }
}

TEST_F(ReclassificacaoProducao, TabelaQueNaoSeQualificaNaoEnviaNada)
{
    // each change is undone before the next
    struct Caso { const char* id; const char* tipo; const char* muda; const char* desfaz; };
    const Caso casos[] = {
        {"990100", "EP", "", ""},   // the other production type
        {"990200", "OP", "", ""},
        {"990100", "OP", "UPDATE korva_pcp.tabela_pcp SET operacao = NULL WHERE id_tabela_pcp = 990100",
         "UPDATE korva_pcp.tabela_pcp SET operacao = 'C' WHERE id_tabela_pcp = 990100"},
        {"990100", "OP", "UPDATE korva_mat.material SET codigo_tipo_item_efd = NULL WHERE codigo_material = 99301",
         "UPDATE korva_mat.material SET codigo_tipo_item_efd = '98' WHERE codigo_material = 99301"},
        {"990100", "OP", "UPDATE korva_pcp.item_tabela_pcp SET id_tabela_pcp = 990199 WHERE id_tabela_pcp = 990100",
         "UPDATE korva_pcp.item_tabela_pcp SET id_tabela_pcp = 990100 WHERE id_tabela_pcp = 990199"},
        {"990200", "EP", "UPDATE korva_pec.pesagem_desossa SET id_ordem_producao = 990299 WHERE id_ordem_producao = 990201",
         "UPDATE korva_pec.pesagem_desossa SET id_ordem_producao = 990201 WHERE id_ordem_producao = 990299"},
        {"990200", "EP", "UPDATE korva_ven.composicao SET sequencial_produto = 96499 WHERE sequencial_produto = 96401",
         "UPDATE korva_ven.composicao SET sequencial_produto = 96401 WHERE sequencial_produto = 96499"},
    };
    for (const Caso& c : casos) {
        if (*c.muda) conn().execute(QString::fromUtf8(c.muda));
        EXPECT_EQ(TReclassificacao().Post_Reclassificacao(QString::fromLatin1(c.id), u"I"_s, QString::fromLatin1(c.tipo), u"N"_s),
                  u"OK"_s) << c.muda;
        if (*c.desfaz) conn().execute(QString::fromUtf8(c.desfaz));
    }
    EXPECT_EQ(recebido.chamadas, 0);
}

TEST_F(ReclassificacaoProducao, TabelaSemItensParaReclassificarFalhaComAMensagemDoItem)
{
    struct Caso { const char* id; const char* tipo; const char* muda; };
    const Caso casos[] = {
        // only the batches that go to the order's own product stay
        {"990100", "OP", "DELETE FROM korva_pcp.lote_entrada WHERE id_lote_entrada IN (990121, 990122)"},
        // no exit of a reclassification type
        {"990200", "EP", "UPDATE korva_mat.tipo_movimentacao SET classificacao = 'S' WHERE codigo_tipo_movimentacao = 990"},
    };
    for (const Caso& c : casos) {
        conn().execute(QString::fromUtf8(c.muda));
        EXPECT_EQ(TReclassificacao().Post_Reclassificacao(QString::fromLatin1(c.id), u"I"_s, QString::fromLatin1(c.tipo), u"N"_s),
                  u"Não foi encontrado o item para a Reclassificacao informada: "_s + QString::fromLatin1(c.id)) << c.tipo;
    }
    EXPECT_EQ(recebido.chamadas, 0);
}

} // namespace
