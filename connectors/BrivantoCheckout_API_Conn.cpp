#include "connectors/BrivantoCheckout_API_Conn.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"

#include <QDateTime>

#include <atomic>
#include <optional>

namespace BrivantoCheckout_API_Conn {

using namespace Qt::StringLiterals;
using platform::db::Query;
using Webhooks_API_Conn::CodigoOperacao;
using Webhooks_API_Conn::EIntegracao;
using Webhooks_API_Conn::JsonErro;
using Webhooks_API_Conn::TConexao;
using Webhooks_API_Conn::TOperacaoIntegracao;

namespace {

std::atomic<int> g_tempoLimitePadraoMs{30000};

struct DadosApi {
    QString url;
    QString usuario;
    QString senha;
    QString token;
};

// The API of that id (TDadosAPI).
std::optional<DadosApi> dadosApi(const QString& idApi)
{
    Query q;
    q.sql().add(u"SELECT url, usuario, senha, token FROM korva_mat.integracao_api"_s);
    q.sql().add(u" WHERE id_integracao_api = :id_integracao_api"_s);
    q.paramByName(u"id_integracao_api"_s).setAsFloat(idApi.trimmed().toDouble());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    DadosApi a;
    a.url = q.fieldByName(u"URL"_s).asString();
    if (a.url.endsWith(u'/')) a.url.chop(1);
    a.usuario = q.fieldByName(u"USUARIO"_s).asString().trimmed();
    a.senha = q.fieldByName(u"SENHA"_s).asString().trimmed();
    a.token = q.fieldByName(u"TOKEN"_s).asString().trimmed();
    return a;
}

// The first resource of that name (any case) of the API; its id and path.
struct Recurso {
    qint64 id = 0;
    QString servico;
};

std::optional<Recurso> recursoDaApi(const QString& idApi, const QString& nomeRecurso, bool exigeEndereco)
{
    Query q;
    q.sql().add(u"SELECT r.id_integracao_recurso, r.stored_procedure"_s);
    q.sql().add(u"  FROM korva_mat.integracao_recurso r"_s);
    q.sql().add(u"  JOIN korva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"_s);
    q.sql().add(u" WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)"_s);
    q.sql().add(u"   AND r.id_integracao_api = :id_integracao_api"_s);
    if (exigeEndereco) q.sql().add(u"   AND a.url IS NOT NULL"_s);
    q.sql().add(u" ORDER BY r.id_integracao_recurso"_s);
    q.paramByName(u"nome_recurso"_s).setAsString(nomeRecurso);
    q.paramByName(u"id_integracao_api"_s).setAsFloat(idApi.trimmed().toDouble());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return Recurso{q.fieldByName(u"ID_INTEGRACAO_RECURSO"_s).asInteger(), q.fieldByName(u"STORED_PROCEDURE"_s).asString()};
}

QString texto(const Json& j) { return QString::fromStdString(j.dump()); }

QByteArray metodoHttp(TOperacaoIntegracao operacao)
{
    switch (operacao) {
    case TOperacaoIntegracao::oiInclusao: return "POST";
    case TOperacaoIntegracao::oiAlteracao: return "PUT";
    case TOperacaoIntegracao::oiConsulta: return "GET";
    case TOperacaoIntegracao::oiExclusao: return "DELETE";
    case TOperacaoIntegracao::oiPatch: break;
    }
    return "PATCH";
}

// A failed step of the call: its message goes into the error object.
struct Falha {
    QString mensagem;
};

} // namespace

struct TBrivantoCheckoutConn::Private {
    platform::db::Database* db = nullptr;
};

TBrivantoCheckoutConn::TBrivantoCheckoutConn() : d(std::make_unique<Private>())
{
    d->db = platform::db::Database::byAlias(u"Data_Base"_s);
    if (!d->db) throw EIntegracao(u"Não foi possível conectar ao banco de dados."_s);
}

TBrivantoCheckoutConn::~TBrivantoCheckoutConn() = default;

int TBrivantoCheckoutConn::tempoLimitePadraoMs() { return g_tempoLimitePadraoMs.load(); }
void TBrivantoCheckoutConn::setTempoLimitePadraoMs(int ms) { g_tempoLimitePadraoMs.store(ms); }

bool TBrivantoCheckoutConn::RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso)
{
    return recursoDaApi(AIdAPI, ANomeRecurso, true).has_value();
}

QString TBrivantoCheckoutConn::RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso)
{
    bool inteiro = false;
    AIdAPI.trimmed().toLongLong(&inteiro);
    if (!inteiro) throw EIntegracao(u"'"_s + AIdAPI + u"' não é um número inteiro válido."_s);
    const auto r = recursoDaApi(AIdAPI, ANomeRecurso, false);
    return r ? r->servico : ANomeRecurso;
}

QString TBrivantoCheckoutConn::RetornaOperacao(const QString& AOperacao) { return TConexao::RetornaOperacao(AOperacao); }

Json TBrivantoCheckoutConn::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao)
{
    return TConexao::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
}

qint64 TBrivantoCheckoutConn::ProximoValorSequencia(const QString& sequencia)
{
    return TConexao::ProximoValorSequencia(sequencia);
}

Json TBrivantoCheckoutConn::RespostaLinkExpirado()
{
    // The dates say UTC ("Z"), so they are the current time in UTC.
    const std::string agora =
        QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ"_s).toStdString();
    Json pagamento = Json::object();
    pagamento["$id"] = "3";
    pagamento["price"] = "0";
    pagamento["numberOfPayments"] = "1";
    pagamento["createdDate"] = agora;
    pagamento["status"] = "EXPIRED";
    Json pedido = Json::object();
    pedido["$id"] = "2";
    pedido["orderNumber"] = "";
    pedido["createdDate"] = agora;
    pedido["payment"] = pagamento;
    Json r = Json::object();
    r["$id"] = "1";
    r["productId"] = "";
    r["createdDate"] = agora;
    r["orders"] = Json::array({pedido});
    return r;
}

void TBrivantoCheckoutConn::GravaLogIntegracao(const QString& AIdAPI, const QString& ARecurso, const QString& prefixo,
                                               const QString& jsonRetorno, const QString& jsonEnvio,
                                               const QString& chave, int status, const QString& operacaoLog)
{
    try {
        if (ARecurso.isEmpty()) return;
        const auto recurso = recursoDaApi(AIdAPI, ARecurso, false);
        if (!recurso) return;
        const QString palavra = Webhooks_API_Conn::PalavraOperacao(CodigoOperacao(operacaoLog));
        const QString identificador = prefixo.isEmpty() ? palavra : prefixo + u' ' + palavra;
        Webhooks_API_Conn::GravaLinhaLogIntegracao(recurso->id, identificador, status, chave, jsonEnvio, jsonRetorno,
                                                   jsonRetorno);
    } catch (const std::exception&) {
        // the log never fails the call it records
    }
}

QString TBrivantoCheckoutConn::RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                                           const QString& ARecurso, const QString& Aid_integracao, const Json& AJson,
                                           const QString& AParametro, int& AStatusCode, QString& AJsonRetorno,
                                           const QString& AMetodoLog, TAutenticacao AAutenticacao,
                                           bool AVerificaVigencia, bool ADataVigente)
{
    AJsonRetorno.clear();
    const QByteArray corpo = QByteArray::fromStdString(AJson.dump());
    const QString envio = QString::fromUtf8(corpo);
    try {
        try {
            const std::optional<DadosApi> api = dadosApi(AIdAPI);
            if (!api || api->url.isEmpty()) {
                AStatusCode = 500;
                AJsonRetorno = texto(JsonErro(u"URL API não informado."_s));
                throw Falha{u"URL API não informado."_s};
            }

            platform::net::HttpRequest r;
            r.method = metodoHttp(CodigoOperacao(AOperacao));
            QString servico = AServico;
            while (servico.startsWith(u'/')) servico.remove(0, 1);
            r.url = api->url + u'/' + servico + (AParametro.isEmpty() ? QString() : u'/' + AParametro);
            if (AAutenticacao == TAutenticacao::BASIC)
                r.headers.append(platform::net::Header{
                    "Authorization", "Basic " + (api->usuario + u':' + api->senha).toUtf8().toBase64()});
            else
                r.headers.append(platform::net::Header{"Authorization", "Bearer " + api->token.toUtf8()});
            r.headers.append(platform::net::Header{"Content-Type", "application/json"});
            r.headers.append(platform::net::Header{"Accept", "application/json"});
            r.body = corpo;
            r.timeoutMs = TempoLimiteMs;
            r.connectTimeoutMs = std::min(TempoLimiteMs, 10000);

            QString conteudo;
            try {
                const platform::net::HttpReply reply = platform::net::send(r);
                conteudo = QString::fromUtf8(reply.body);
                AJsonRetorno = conteudo;
                AStatusCode = reply.status;
            } catch (const platform::net::Error& e) {
                // A cancel says so; the user must not read it as the service failing.
                if (e.kind() == platform::net::Error::Kind::Cancelled) throw Falha{e.message()};
                throw Falha{u"Erro ao executar "_s};
            }
            if (AStatusCode > 299) {
                if (AVerificaVigencia && conteudo.isEmpty() && AStatusCode == 404 && !ADataVigente)
                    AJsonRetorno = texto(RespostaLinkExpirado());
                else
                    throw Falha{u"Erro ao executar "_s + conteudo};
            }
            GravaLogIntegracao(AIdAPI, ARecurso, QString(), conteudo, envio, Aid_integracao, AStatusCode, AMetodoLog);
            return u"OK"_s;
        } catch (const Falha& f) {
            const QString resultado = texto(JsonErro(f.mensagem));
            GravaLogIntegracao(AIdAPI, ARecurso, QString(), resultado, envio, Aid_integracao, AStatusCode, AMetodoLog);
            return resultado;
        }
    } catch (const std::exception& e) {
        return texto(JsonErro(QString::fromUtf8(e.what())));
    }
}

} // namespace BrivantoCheckout_API_Conn
