/*
 * Sends JSON documents to webhook addresses read from the database and keeps a log of the calls.
 * RequestJson drives the flow: it reads the API's row, sends the request, checks the reply's text
 * and passes the outcome to GravaLogIntegracao, which finds the resource's id and leaves the
 * writing to GravaLinhaLogIntegracao. Lookups and sequence numbers use the shared connection,
 * while log rows go through the session that each TConexao opens in its constructor. Transport
 * failures and unusable replies meet at the end of RequestJson, to be logged and raised as
 * EIntegracao; an HTTP error status is logged and returned instead.
 */
#include "connectors/Webhooks_API_Conn.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/net/HttpClient.h"

#include "shell/U_Datamodule_Library.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <optional>

namespace Webhooks_API_Conn {

using namespace Qt::StringLiterals;
using platform::db::Query;

namespace {

// Milliseconds. The value is copied into TempoLimiteMs when a TConexao is constructed, so a change
// reaches new instances only; being atomic, it may be set from another thread.
std::atomic<int> g_tempoLimitePadraoMs{30000};

// The shared connection's database. When ProximoValorSequencia is the caller, the text thrown here
// is replaced by its own message about the sequence.
platform::db::Database& bancoCompartilhado()
{
    platform::db::Database* db = platform::db::Database::byAlias(u"Data_Base"_s);
    if (!db) throw EIntegracao(u"Não foi possível conectar ao banco de dados."_s);
    return *db;
}

struct DadosApi {
    qint64 id = 0;
    QString nome;
    QString url;
    QString usuario;
    QString senha;
};

// The API whose upper-cased name equals the name given (TDadosAPI).
std::optional<DadosApi> dadosApi(const QString& nomeApi)
{
    Query q;
    q.sql().add(u"SELECT id_integracao_api, nome, url, usuario, senha"_s);
    q.sql().add(u"  FROM korva_mat.integracao_api"_s);
    q.sql().add(u" WHERE UPPER(nome) = :nome_api"_s);
    // Both sides are upper-cased, so case does not count, but the match is on the whole name: part
    // of a name, which recursoDaApi accepts, finds no row here.
    q.paramByName(u"nome_api"_s).setAsString(nomeApi.toUpper());
    q.open();
    if (q.isEmpty()) return std::nullopt;
    DadosApi a;
    a.id = q.fieldByName(u"ID_INTEGRACAO_API"_s).asInteger();
    a.nome = q.fieldByName(u"NOME"_s).asString();
    a.url = q.fieldByName(u"URL"_s).asString();
    // RequestJson puts its own slash between address and service, so one trailing slash is dropped
    // to avoid a double one.
    if (a.url.endsWith(u'/')) a.url.chop(1);
    // Trimming turns a login made of blanks into an empty one; with user and password both empty
    // RequestJson sends no Authorization header.
    a.usuario = q.fieldByName(u"USUARIO"_s).asString().trimmed();
    a.senha = q.fieldByName(u"SENHA"_s).asString().trimmed();
    return a;
}

// The resource of that name under an API with an address whose name contains the API name;
// stored_procedure of the first such row, or nullopt.
std::optional<QString> recursoDaApi(const QString& nomeApi, const QString& nomeRecurso)
{
    Query q;
    q.sql().add(u"SELECT r.stored_procedure"_s);
    q.sql().add(u"  FROM korva_mat.integracao_recurso r"_s);
    q.sql().add(u"  JOIN korva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"_s);
    q.sql().add(u" WHERE UPPER(r.nome_recurso) = UPPER(:nome_recurso)"_s);
    q.sql().add(u"   AND UPPER(a.nome) LIKE '%' || UPPER(:nome_api) || '%'"_s);
    q.sql().add(u"   AND a.url IS NOT NULL"_s);
    // The name match by containment can find several rows; the order makes the one with the lowest
    // id win each time.
    q.sql().add(u" ORDER BY r.id_integracao_recurso"_s);
    q.paramByName(u"nome_recurso"_s).setAsString(nomeRecurso);
    q.paramByName(u"nome_api"_s).setAsString(nomeApi);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return q.fieldByName(u"STORED_PROCEDURE"_s).asString();
}

QString texto(const Json& j) { return QString::fromStdString(j.dump()); }

// The parser's own words for a reply that is JSON but not an object.
QString mensagemNaoObjeto(const Json& j)
{
    // at() with a key throws on an array, a number or a text, and the exception's words name the
    // type found. For the replies passed here the catch is therefore the normal way out.
    try {
        (void)j.at("status");
    } catch (const Json::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return texto(j);
}

QByteArray basicAuth(const QString& usuario, const QString& senha)
{
    // The pair is encoded as UTF-8 before Base64, so accented letters in the login take their
    // UTF-8 bytes.
    return "Basic " + (usuario + u':' + senha).toUtf8().toBase64();
}

// The value of a reply member as a message: a text as it is, anything else as JSON.
QString textoDoMembro(const Json& v)
{
    // Taking the string itself avoids the quotes and escapes that dump() would add to the message.
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    return texto(v);
}

} // namespace

TOperacaoIntegracao CodigoOperacao(const QString& letra)
{
    // An empty text gives a null QChar, which equals none of the letters and so falls through to
    // patch.
    const QChar c = letra.isEmpty() ? QChar() : letra.at(0).toUpper();
    if (c == u'I') return TOperacaoIntegracao::oiInclusao;
    if (c == u'U') return TOperacaoIntegracao::oiAlteracao;
    if (c == u'D') return TOperacaoIntegracao::oiExclusao;
    if (c == u'G') return TOperacaoIntegracao::oiConsulta;
    return TOperacaoIntegracao::oiPatch;
}

QString PalavraOperacao(TOperacaoIntegracao operacao)
{
    switch (operacao) {
    case TOperacaoIntegracao::oiInclusao: return u"INCLUSÃO"_s;
    case TOperacaoIntegracao::oiAlteracao: return u"ALTERAÇÃO"_s;
    case TOperacaoIntegracao::oiExclusao: return u"EXCLUSÃO"_s;
    case TOperacaoIntegracao::oiConsulta: return u"CONSULTA"_s;
    case TOperacaoIntegracao::oiPatch: break;
    }
    return u"PATCH"_s;
}

Json JsonErro(const QString& mensagem)
{
    // The ordered JSON type keeps members as inserted, so the text always starts with errorCode.
    Json j = Json::object();
    j["errorCode"] = "404";
    j["status"] = "Erro";
    j["message"] = mensagem.toStdString();
    return j;
}

SituacaoIntegracao SituacaoDoStatus(int status)
{
    // Only 200 to 299 settles a call. For example 404 is pending on the client's side and 503 on
    // the server's, while 0 or 422 lies in no range and ends as the unknown error, also pending.
    if (status >= 200 && status <= 299) return {u"Integração Concluida"_s, u"Integração OK"_s, 0};
    if (status >= 300 && status <= 414) return {u"Integração Pendente (Cliente)"_s, u"Integração com pendências"_s, 1};
    if (status >= 500 && status <= 511) return {u"Integração Pendente (Servidor)"_s, u"Integração com pendências"_s, 1};
    if (status == StatusConexaoRecusada)
        return {u"Conexão Recusada (Servidor não está online)"_s, u"Não Houve Integração"_s, 1};
    return {u"ERRO DESCONHECIDO"_s, u"Integração com pendências"_s, 1};
}

QString MensagemFormato()
{
    return u"Atenção Json fora do padrão esperado pelo Brivanto ERP! Campos esperados: status e message, por favor verifique!"_s;
}

EIntegracao::EIntegracao(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}

struct TConexao::Private {
    // The session of its own: each log write commits by itself, whatever the shared
    // connection's transaction holds.
    std::unique_ptr<platform::db::Connection> propria;
};

TConexao::TConexao() : d(std::make_unique<Private>())
{
    // Converting the database error lets a caller that catches EIntegracao handle a failed opening
    // like a failed call.
    try {
        d->propria = AbreSessaoPropria();
    } catch (const platform::db::Error& e) {
        throw EIntegracao(e.message());
    }
}

// Defined here, where Private is complete, because unique_ptr needs the full type to destroy it.
TConexao::~TConexao() = default;

int TConexao::tempoLimitePadraoMs() { return g_tempoLimitePadraoMs.load(); }
void TConexao::setTempoLimitePadraoMs(int ms) { g_tempoLimitePadraoMs.store(ms); }

bool TConexao::RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso)
{
    // The row's existence decides; an empty stored_procedure still counts as enabled.
    return recursoDaApi(ANomeApi, ANomeRecurso).has_value();
}

QString TConexao::RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso)
{
    const auto servico = recursoDaApi(ANomeApi, ANomeRecurso);
    return servico ? *servico : ANomeRecurso;
}

// The reverse of RetornaNomeServico. GravaLogIntegracao needs it because it receives the path
// segment and must find the resource's row by name.
QString TConexao::RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico)
{
    Query q;
    q.sql().add(u"SELECT r.nome_recurso"_s);
    q.sql().add(u"  FROM korva_mat.integracao_recurso r"_s);
    q.sql().add(u"  JOIN korva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"_s);
    q.sql().add(u" WHERE UPPER(r.stored_procedure) = UPPER(:servico)"_s);
    q.sql().add(u"   AND UPPER(a.nome) LIKE '%' || UPPER(:nome_api) || '%'"_s);
    q.sql().add(u"   AND a.url IS NOT NULL"_s);
    q.sql().add(u" ORDER BY r.id_integracao_recurso"_s);
    q.paramByName(u"servico"_s).setAsString(AServico);
    q.paramByName(u"nome_api"_s).setAsString(ANomeApi);
    q.open();
    return q.isEmpty() ? AServico : q.fieldByName(u"NOME_RECURSO"_s).asString();
}

QString TConexao::RetornaOperacao(const QString& AOperacao)
{
    // Coarser than CodigoOperacao: G, which is a query there, and an empty text both give "update"
    // here.
    const QChar c = AOperacao.isEmpty() ? QChar() : AOperacao.at(0).toUpper();
    if (c == u'D') return u"delete"_s;
    if (c == u'I') return u"insert"_s;
    return u"update"_s;
}

Json TConexao::RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao)
{
    Json j = Json::object();
    j["documento"] = ADocumento.toStdString();
    j["operacao"] = AOperacao.toStdString();
    bool inteiro = false;
    const qlonglong n = Aid_integracao.trimmed().toLongLong(&inteiro);
    if (inteiro) j["id_integracao"] = n;
    else j["id_integracao"] = Aid_integracao.trimmed().toDouble();
    return j;
}

qint64 TConexao::ProximoValorSequencia(const QString& sequencia)
{
    const QString nome = sequencia.trimmed();
    try {
        // The sequence name is part of the SQL text because an identifier cannot be a bound
        // parameter.
        const QVariant v = bancoCompartilhado().connection().scalar(u"SELECT "_s + nome + u".NEXTVAL SEQUENCIAL FROM DUAL"_s);
        // The empty text never reaches a caller: this exception is caught just below and replaced
        // by the message naming the sequence.
        if (!v.isValid()) throw EIntegracao(QString());
        return v.toLongLong();
    } catch (const std::exception&) {
        throw EIntegracao(u"Sequence "_s + nome + u" não existe!"_s);
    }
}

void TConexao::GravaLogIntegracao(const QString& servico, const QString& operacaoLog, int status, const QString& chave,
                                  const QString& jsonEnvio, const QString& jsonRetorno, const QString& prefixo,
                                  const QString& nomeApi, const QString& mensagem)
{
    // With prefixo "ABC" and operation "I" the identifier is "ABC INCLUSÃO". Earlier pending rows
    // are matched on this exact text, so changing a prefix or a word leaves the rows already
    // pending under the old text unsettled.
    const QString palavra = PalavraOperacao(CodigoOperacao(operacaoLog));
    const QString identificador = prefixo.isEmpty() ? palavra : prefixo + u' ' + palavra;
    // Without a message of its own the row carries the reply in both columns.
    const QString mensagemRetorno = mensagem.isEmpty() ? jsonRetorno : mensagem;

    const QString nomeRecurso = RetornaNomeRecurso(nomeApi, servico);
    Query recurso;
    recurso.sql().add(u"SELECT id_integracao_recurso FROM korva_mat.integracao_recurso"_s);
    recurso.sql().add(u" WHERE UPPER(nome_recurso) = UPPER(:nome_recurso)"_s);
    recurso.sql().add(u"   AND UPPER(stored_procedure) LIKE '%' || :stored_procedure || '%'"_s);
    recurso.sql().add(u"   AND ROWNUM = 1"_s);
    recurso.paramByName(u"nome_recurso"_s).setAsString(nomeRecurso);
    recurso.paramByName(u"stored_procedure"_s).setAsString(servico.toUpper());
    recurso.open();
    // An unknown resource ends the call silently, before a sequence number is taken.
    if (recurso.isEmpty()) return;
    const qint64 idRecurso = recurso.fieldByName(u"ID_INTEGRACAO_RECURSO"_s).asInteger();

    GravaLinhaLogIntegracao(*d->propria, idRecurso, identificador, status, chave, jsonEnvio, jsonRetorno,
                            mensagemRetorno);
}

namespace {

using Escrita = std::function<qint64(const QString&, const std::vector<QVariant>&)>;

// The id is taken first because the UPDATE must point old rows at a row not yet inserted. If row
// 40 is pending and the new id is 57, row 40 gets id_resolve_integracao 57 and resolve_integracao
// 0, then row 57 is inserted with the flag of its own status. The writer must return the number of
// rows changed, since the last step depends on it.
void gravaLinhaLog(const Escrita& escreve, qint64 idRecurso, const QString& identificador, int status,
                   const QString& chave, const QString& jsonEnvio, const QString& jsonRetorno,
                   const QString& mensagemRetorno)
{
    const SituacaoIntegracao s = SituacaoDoStatus(status);
    const qint64 id = TConexao::ProximoValorSequencia(u"korva_mat.sq_integracao_log"_s);
    const QDateTime agora = QDateTime::currentDateTime();

    // The earlier pending rows of this key and operation are settled by the new one, whether
    // it succeeded or not: the newest row always carries the pending state.
    const qint64 resolvidas = escreve(
        u"UPDATE korva_mat.integracao_log SET id_resolve_integracao = :1, resolve_integracao = 0"
        " WHERE id_integracao_recurso = :2 AND id_integracao_log < :3 AND identificador = :4"
        " AND resolve_integracao = 1 AND chave = :5"_s,
        {id, idRecurso, id, identificador, chave});
    escreve(
        u"INSERT INTO korva_mat.integracao_log (id_integracao_log, id_integracao_recurso, timestamp_log, identificador,"
        " chave, situacao, json_envio, json_retorno, mensagem_retorno, resolve_integracao)"
        " VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9, :10)"_s,
        {id, idRecurso, agora, identificador, chave, s.situacao, jsonEnvio, jsonRetorno, mensagemRetorno,
         s.resolveIntegracao});
    // A first failure finds nothing pending and stamps the resource; its retry settles that row
    // and leaves the stamp as it was.
    if (resolvidas == 0)
        escreve(
            u"UPDATE korva_mat.integracao_recurso SET ponteiro_integracao = :1, ultima_mensagem = :2"
            " WHERE id_integracao_recurso = :3"_s,
            {agora, s.ultimaMensagem, idRecurso});
}

} // namespace

void GravaLinhaLogIntegracao(platform::db::Connection& c, qint64 idRecurso, const QString& identificador, int status,
                             const QString& chave, const QString& jsonEnvio, const QString& jsonRetorno,
                             const QString& mensagemRetorno)
{
    // The lambda holds the connection by reference, which is enough because it is used only until
    // this call returns.
    gravaLinhaLog([&c](const QString& sql, const std::vector<QVariant>& v) { return c.execute(sql, v); }, idRecurso,
                  identificador, status, chave, jsonEnvio, jsonRetorno, mensagemRetorno);
}

QString TConexao::RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                              const QString& Aid_integracao, const Json& AJson, int& AStatusCode,
                              const QString& AMetodoLog, const QString& AJsonRetorno)
{
    // The bytes sent and the text logged come from the same dump, so the log shows the body as it
    // went out.
    const QByteArray corpo = QByteArray::fromStdString(AJson.dump());
    const QString envio = QString::fromUtf8(corpo);
    const TOperacaoIntegracao metodo = CodigoOperacao(AOperacao);

    const std::optional<DadosApi> api = dadosApi(ANomeApi);
    // AStatusCode keeps whatever the caller passed in on this path.
    if (!api || api->url.isEmpty()) return texto(JsonErro(u"URL API não informado."_s));

    QString resposta;
    bool respostaGuardada = false;
    bool recusada = false;
    QString falha;
    try {
        if (metodo == TOperacaoIntegracao::oiInclusao || metodo == TOperacaoIntegracao::oiAlteracao
            || metodo == TOperacaoIntegracao::oiExclusao) {
            platform::net::HttpRequest r;
            r.method = metodo == TOperacaoIntegracao::oiInclusao ? "POST"
                     : metodo == TOperacaoIntegracao::oiAlteracao ? "PUT" : "DELETE";
            r.url = api->url + u'/' + AServico;
            r.headers.append(platform::net::Header{"Content-Type", "application/json"});
            r.headers.append(platform::net::Header{"Content-Encoding", "UTF-8"});
            r.headers.append(platform::net::Header{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"});
            r.headers.append(platform::net::Header{"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"});
            if (!api->usuario.isEmpty() || !api->senha.isEmpty())
                r.headers.append(platform::net::Header{"Authorization", basicAuth(api->usuario, api->senha)});
            r.body = corpo;
            r.timeoutMs = TempoLimiteMs;
            // Connecting gets at most ten seconds of the whole allowance: 30000 gives 10000, while
            // 5000 stays 5000.
            r.connectTimeoutMs = std::min(TempoLimiteMs, 10000);
            const platform::net::HttpReply reply = platform::net::send(r);
            AStatusCode = reply.status;
            if (reply.status < 200 || reply.status > 299) {
                // The server answered with an error status: its body (or the error object
                // for a bare 403) is the result, logged, and returned without raising.
                QString erro = QString::fromUtf8(reply.body);
                if (reply.status == 403 && erro.trimmed().isEmpty())
                    erro = texto(JsonErro(u"403 : Permissão negada"_s));
                GravaLogIntegracao(AServico, AMetodoLog, reply.status, Aid_integracao, envio, erro, QString(), ANomeApi, erro);
                return erro;
            }
            resposta = QString::fromUtf8(reply.body);
        } else {
            // Nothing is sent for a query or a patch. The reply stays empty, fails the text check
            // below, and the call ends logged and thrown with status 404 in place of this 0.
            AStatusCode = 0;
        }
        // Only the first quoted "mensagem" is renamed; 10 is its length, eight letters and two
        // quotes. The log and the caller get the renamed text.
        const qsizetype i = resposta.indexOf(u"\"mensagem\""_s);
        if (i >= 0) resposta.replace(i, 10, u"\"message\""_s);

        // A search in the raw text, not in parsed JSON: the words may stand anywhere, even in a
        // nested member. The flag makes the failure path log the reply as received, with the
        // format message beside it.
        if (!resposta.contains(u"status"_s) || !resposta.contains(u"message"_s)) {
            respostaGuardada = true;
            throw EIntegracao(MensagemFormato());
        }
        // The server has taken the call: a log row that cannot be written does not turn its
        // answer into a failure (the caller would keep what the server already did undone).
        try {
            GravaLogIntegracao(AServico, AMetodoLog, AStatusCode, Aid_integracao, envio, resposta, QString(), ANomeApi, resposta);
        } catch (const platform::db::Error&) {
        } catch (const EIntegracao&) {   // the log row's number could not be taken
        }
        // The comparison is exact, so "n" also returns the text here, before it is parsed and
        // whatever its status member says.
        if (AJsonRetorno != u"N"_s) return resposta;

        Json j;
        try {
            j = Json::parse(resposta.toStdString());
        } catch (const Json::exception& e) {
            // Rethrown as EIntegracao because the outer handlers do not catch JSON exceptions,
            // which would otherwise leave without the failure being logged.
            throw EIntegracao(QString::fromUtf8(e.what()));
        }
        if (!j.is_object()) throw EIntegracao(mensagemNaoObjeto(j));
        const auto status = j.find("status");
        // The text check can pass on a word found elsewhere in the reply; without a top-level
        // status the reply is returned as it is.
        if (status == j.end()) return resposta;
        // Only the exact text "OK" succeeds; "ok" or a number such as 200 goes on to the throw.
        if (status->is_string() && status->get<std::string>() == "OK") return u"OK"_s;
        const auto mensagem = j.find("message");
        // The call has already been through the log with its 2xx status, so this refusal adds a
        // second row. That row has status 404 and is pending, and the caller's AStatusCode becomes
        // 404 too.
        throw EIntegracao(mensagem == j.end() ? MensagemFormato() : textoDoMembro(*mensagem));
    } catch (const platform::net::Error& e) {
        falha = e.message();
        // Only a failure to connect gets the pseudo-status; a time-out while waiting for the reply
        // does not.
        recusada = e.kind() == platform::net::Error::Kind::Connect;
    } catch (const EIntegracao& e) {
        falha = e.message();
    }

    // Any failure but an error status: logged (10061 for a refused connection, 404 for every
    // other) and raised again.
    const QString resultado = respostaGuardada && !resposta.isEmpty() ? resposta : texto(JsonErro(falha));
    const int statusLog = recusada ? StatusConexaoRecusada : 404;
    AStatusCode = statusLog;
    // For a reply in the wrong format the reason goes in as the message. In the other cases the
    // message is empty, and GravaLogIntegracao then repeats the error object there.
    GravaLogIntegracao(AServico, AMetodoLog, statusLog, Aid_integracao, envio, resultado, QString(), ANomeApi,
                       respostaGuardada ? falha : QString());
    throw EIntegracao(falha);
}

} // namespace Webhooks_API_Conn
