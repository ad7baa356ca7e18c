/*
 * Sends one JSON request to an API described in the database and reports the outcome as a text
 * instead of an exception. RequestJson reads the address and credentials, builds the request,
 * sends it, judges the status and writes the log, while the smaller lookups tell callers whether a
 * resource exists and which path it has. They share one lazily opened session per object, which
 * FDDatabase also exposes under an alias for the caller's own queries. Nothing needs to be opened
 * beforehand, but the object must outlive whatever uses its session or database.
 */
#include "connectors/BrivantoCheckout_API_Conn.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"

#include "shell/U_Datamodule_Library.h"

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

// In milliseconds. An instance copies this value when it is built, so a later change reaches new
// instances and leaves existing ones as they are.
std::atomic<int> g_tempoLimitePadraoMs{30000};

struct DadosApi {
    QString url;
    QString usuario;
    QString senha;
    QString token;
};

// The API of that id (TDadosAPI), read on the module's own session.
std::optional<DadosApi> dadosApi(platform::db::Connection& c, const QString& idApi)
{
    // The credentials are read again for each request, so a token stored just before RequestJson
    // is the one it sends. A text that is not a number is looked up as id 0.
    auto q = c.prepare(u"SELECT url, usuario, senha, token FROM korva_mat.integracao_api"
                       " WHERE id_integracao_api = :id_integracao_api"_s);
    q->bind(0, idApi.trimmed().toDouble());
    q->execute();
    if (!q->next()) return std::nullopt;
    DadosApi a;
    a.url = q->asString(0);
    // RequestJson puts its own slash after the address: "host/api/" becomes "host/api", then
    // "host/api/" plus the service path.
    if (a.url.endsWith(u'/')) a.url.chop(1);
    a.usuario = q->asString(1).trimmed();
    a.senha = q->asString(2).trimmed();
    a.token = q->asString(3).trimmed();
    return a;
}

// The first resource of that name (any case) of the API; its id and path.
struct Recurso {
    qint64 id = 0;
    QString servico;
};

// With exigeEndereco, a resource whose API has no address counts as absent; RecursoHabilitado asks
// for that, while the path lookup and the log do not. When a name occurs twice, the ordering makes
// the lowest id win.
std::optional<Recurso> recursoDaApi(platform::db::Connection& c, const QString& idApi, const QString& nomeRecurso,
                                    bool exigeEndereco)
{
    QString sql = u"SELECT r.id_integracao_recurso, r.stored_procedure"
                  "  FROM korva_mat.integracao_recurso r"
                  "  JOIN korva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"
                  " WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)"
                  "   AND r.id_integracao_api = :id_integracao_api"_s;
    if (exigeEndereco) sql += u"   AND a.url IS NOT NULL"_s;
    sql += u" ORDER BY r.id_integracao_recurso"_s;
    auto q = c.prepare(sql);
    q->bind(0, nomeRecurso);
    q->bind(1, idApi.trimmed().toDouble());
    q->execute();
    if (!q->next()) return std::nullopt;
    return Recurso{q->asInt64(0), q->asString(1)};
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
    // Not derived from std::exception, so it reaches its own handler in RequestJson, the one that
    // writes the log.
    QString mensagem;
};

} // namespace

struct TBrivantoCheckoutConn::Private {
    // The module's own session (FDConnection), opened when a query first needs it, and the
    // named database the operation's queries go through (an alias of its own per instance).
    std::unique_ptr<platform::db::Connection> propria;
    // Works on a plain pointer to the session in propria, which therefore has to live longer.
    std::unique_ptr<platform::db::Database> banco;
    ~Private() { banco.reset(); }   // before the session it holds
};

platform::db::Database& TBrivantoCheckoutConn::FDDatabase()
{
    // The counter gives each instance its own alias, "BrivantoCheckoutConn1", then
    // "BrivantoCheckoutConn2", so two objects alive at once do not answer to the same name.
    // Queries find the session by this alias.
    if (!d->banco) {
        platform::db::Connection& c = FDConnection();
        static std::atomic<int> instancias{0};
        d->banco = std::make_unique<platform::db::Database>(u"BrivantoCheckoutConn%1"_s.arg(++instancias));
        d->banco->adopt(&c);
    }
    return *d->banco;
}

TBrivantoCheckoutConn::TBrivantoCheckoutConn() : d(std::make_unique<Private>()) {}

platform::db::Connection& TBrivantoCheckoutConn::FDConnection()
{
    if (!d->propria) {
        try {
            // The session is kept in a local until its NLS block has run. If either step fails,
            // propria stays empty, so the next call tries again instead of using a half-prepared
            // session.
            auto c = AbreSessaoPropria();
            c->execute(u"BEGIN KORVA.SET_NLS_PARAMETERS; END;"_s);
            d->propria = std::move(c);
        } catch (const platform::db::Error& e) {
            throw EIntegracao(e.message());
        }
    }
    return *d->propria;
}

// Defined here because the unique_ptr needs the complete Private type to delete it.
TBrivantoCheckoutConn::~TBrivantoCheckoutConn() = default;

int TBrivantoCheckoutConn::tempoLimitePadraoMs() { return g_tempoLimitePadraoMs.load(); }
void TBrivantoCheckoutConn::setTempoLimitePadraoMs(int ms) { g_tempoLimitePadraoMs.store(ms); }

bool TBrivantoCheckoutConn::RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso)
{
    return recursoDaApi(FDConnection(), AIdAPI, ANomeRecurso, true).has_value();
}

QString TBrivantoCheckoutConn::RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso)
{
    // The whole trimmed text must be an integer: " 12 " passes, "12a" raises before the database
    // is asked.
    bool inteiro = false;
    AIdAPI.trimmed().toLongLong(&inteiro);
    if (!inteiro) throw EIntegracao(u"'"_s + AIdAPI + u"' não é um número inteiro válido."_s);
    const auto r = recursoDaApi(FDConnection(), AIdAPI, ANomeRecurso, false);
    return r ? r->servico : ANomeRecurso;
}

QString TBrivantoCheckoutConn::RetornaOperacao(const QString& AOperacao) { return TConexao::RetornaOperacao(AOperacao); }

Json TBrivantoCheckoutConn::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao)
{
    return TConexao::RetornaHeadJson(ADocumento, AOperacao, Aid_integracao);
}

qint64 TBrivantoCheckoutConn::ProximoValorSequencia(const QString& sequencia)
{
    const QString nome = sequencia.trimmed();
    try {
        const QVariant v = FDConnection().scalar(u"SELECT "_s + nome + u".NEXTVAL SEQUENCIAL FROM DUAL"_s);
        if (v.isValid() && !v.isNull()) return v.toLongLong();
    } catch (const std::exception&) {
    }
    throw EIntegracao(u"Sequence "_s + nome + u" não existe!"_s);
}

Json TBrivantoCheckoutConn::RespostaLinkExpirado()
{
    // The dates say UTC ("Z"), so they are the current time in UTC.
    const std::string agora =
        QDateTime::currentDateTimeUtc().toString(u"yyyy-MM-ddTHH:mm:ss.zzzZ"_s).toStdString();
    // The shape must satisfy the code that reads a payment-link reply: it takes the first order,
    // requires createdDate, status and price in its payment, and accepts the price as text. The
    // empty orderNumber means that a number already stored for the order is kept.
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
        // An empty resource name is how a caller keeps a call out of the log, as the token request
        // does. With a prefix, the row's identifier is the prefix, a space and the operation word;
        // without one, the word alone.
        if (ARecurso.isEmpty()) return;
        const auto recurso = recursoDaApi(FDConnection(), AIdAPI, ARecurso, false);
        if (!recurso) return;
        const QString palavra = Webhooks_API_Conn::PalavraOperacao(CodigoOperacao(operacaoLog));
        const QString identificador = prefixo.isEmpty() ? palavra : prefixo + u' ' + palavra;
        Webhooks_API_Conn::GravaLinhaLogIntegracao(FDConnection(), recurso->id, identificador, status, chave, jsonEnvio,
                                                   jsonRetorno, jsonRetorno);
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
    // Emptied first, so a failure before the reply does not leave an earlier answer in the
    // caller's variable. AStatusCode is not reset: after a transport failure it still holds what
    // the caller passed, and that value is logged.
    AJsonRetorno.clear();
    const QByteArray corpo = QByteArray::fromStdString(AJson.dump());
    const QString envio = QString::fromUtf8(corpo);
    // Two levels of handling: a Falha ends in the inner handler, which logs it and returns the
    // error object; a std::exception skips that handler and is returned by the outer one without a
    // log row.
    try {
        try {
            const std::optional<DadosApi> api = dadosApi(FDConnection(), AIdAPI);
            if (!api || api->url.isEmpty()) {
                AStatusCode = 500;
                AJsonRetorno = texto(JsonErro(u"URL API não informado."_s));
                throw Falha{u"URL API não informado."_s};
            }

            platform::net::HttpRequest r;
            r.method = metodoHttp(CodigoOperacao(AOperacao));
            // Stored paths may or may not begin with slashes; removing them leaves one separator.
            // Address "host/api", service "/v1/links" and parameter "X1" give
            // "host/api/v1/links/X1".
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
            // Connecting gets at most 10 seconds of the total: a limit of 30000 gives 10000 here,
            // a limit of 5000 stays 5000.
            r.connectTimeoutMs = std::min(TempoLimiteMs, 10000);

            QString conteudo;
            try {
                const platform::net::HttpReply reply = platform::net::send(r);
                conteudo = QString::fromUtf8(reply.body);
                // Assigned before the status is judged, so the caller also receives the body of a
                // refused request.
                AJsonRetorno = conteudo;
                AStatusCode = reply.status;
            } catch (const platform::net::Error& e) {
                // A cancel says so; the user must not read it as the service failing.
                if (e.kind() == platform::net::Error::Kind::Cancelled) throw Falha{e.message()};
                throw Falha{u"Erro ao executar "_s};
            }
            if (AStatusCode > 299) {
                // Both conditions on the caller's side must hold as well: it asked for the
                // validity check and found the authorisation no longer in force. The same empty
                // 404 with a valid authorisation is an error.
                if (AVerificaVigencia && conteudo.isEmpty() && AStatusCode == 404 && !ADataVigente)
                    AJsonRetorno = texto(RespostaLinkExpirado());
                else
                    throw Falha{u"Erro ao executar "_s + conteudo};
            }
            // Logs the reply as received. For an expired link that is the empty body with status
            // 404, not the substitute handed to the caller.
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
