#pragma once
// The client through which the module posts JSON documents to the business system's
// integration webhooks. The APIs (name, base address, basic-authentication login) and their
// resources (the path segment of each named resource) are rows of korva_mat.integracao_api
// and korva_mat.integracao_recurso; every call of a known resource is written to
// korva_mat.integracao_log with its request, its reply, the situation of its HTTP status and
// a pending flag.
//
// Each instance opens a session of its own on the business database (the parameters of the
// shared connection "Data_Base", the role KORVA_USER enabled): the log is written through it,
// each write committed by itself, so a log row stays when the caller's transaction on the
// shared connection is rolled back. The lookups and the sequence run on the shared connection. The password and any token
// travel only in the Authorization header: neither is logged nor put in a message.
//
//   TConexao conexao;                                    // one instance per document
//   int status = 0;
//   const QString r = conexao.RequestJson(u"BrivantoWebhooks"_s, u"I"_s, servico, id, documento,
//                                         status, u"I"_s, u"N"_s);   // "OK" or throws
#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform::db { class Connection; }

namespace Webhooks_API_Conn {

using Json = nlohmann::ordered_json;

// The operation of a call, given as one letter (only the first character counts).
enum class TOperacaoIntegracao { oiInclusao, oiAlteracao, oiExclusao, oiConsulta, oiPatch };

// I inclusion, U change, D deletion, G query; any other letter or an empty text: patch.
TOperacaoIntegracao CodigoOperacao(const QString& letra);
// The word written to the log: "INCLUSÃO", "ALTERAÇÃO", "EXCLUSÃO", "CONSULTA", "PATCH".
QString PalavraOperacao(TOperacaoIntegracao operacao);

// {"errorCode": "404", "status": "Erro", "message": mensagem}, whatever the failure was.
Json JsonErro(const QString& mensagem);

// What a call's HTTP status (or pseudo-status 10061, connection refused) writes to the log.
struct SituacaoIntegracao {
    QString situacao;          // integracao_log.situacao
    QString ultimaMensagem;    // integracao_recurso.ultima_mensagem
    int resolveIntegracao;     // 1 pending, 0 settled
};
SituacaoIntegracao SituacaoDoStatus(int status);

// Pseudo-status of a call whose connection was refused (or whose server was not found).
inline constexpr int StatusConexaoRecusada = 10061;

// "Atenção Json fora do padrão esperado pelo Brivanto ERP! ..." for a reply without the
// members status and message.
QString MensagemFormato();

// Writes one log row of resource idRecurso: takes its id from korva_mat.sq_integracao_log
// (on the shared connection), settles the earlier pending rows of the same resource,
// identificador and key, and, when there were none, stamps the resource with the time and the
// status's ultima_mensagem. Through `propria`, a session of its own with no transaction open
// (each write commits by itself), so the row stays after a rollback of the caller's transaction.
void GravaLinhaLogIntegracao(platform::db::Connection& propria, qint64 idRecurso, const QString& identificador,
                             int status, const QString& chave, const QString& jsonEnvio, const QString& jsonRetorno,
                             const QString& mensagemRetorno);

// A failed call, raised by RequestJson after its log row was written.
class EIntegracao : public std::runtime_error {
public:
    explicit EIntegracao(const QString& mensagem);
    QString message() const { return QString::fromUtf8(what()); }
};

class TConexao {
public:
    // Opens the session of its own; throws EIntegracao with the reason when it cannot
    // ("Não foi possível conectar ao banco de dados." without "Data_Base" or its SERVER NAME).
    TConexao();
    ~TConexao();
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Time allowed for one call, connection included; new instances start with the default.
    int TempoLimiteMs = tempoLimitePadraoMs();
    static int tempoLimitePadraoMs();
    static void setTempoLimitePadraoMs(int ms);

    // A resource of that name (any case) under an API with an address whose name contains
    // ANomeApi (any case).
    bool RecursoHabilitado(const QString& ANomeApi, const QString& ANomeRecurso);
    // The resource's path segment (stored_procedure); ANomeRecurso when there is none.
    QString RetornaNomeServico(const QString& ANomeApi, const QString& ANomeRecurso);
    // The resource name whose path segment is AServico (any case); AServico when none.
    QString RetornaNomeRecurso(const QString& ANomeApi, const QString& AServico);

    // "delete" for D, "insert" for I, "update" for anything else.
    static QString RetornaOperacao(const QString& AOperacao);
    // {"documento": ..., "operacao": ..., "id_integracao": <number>}.
    static Json RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao);

    // NEXTVAL of the sequence; raises "Sequence <nome> não existe!" on any failure.
    static qint64 ProximoValorSequencia(const QString& sequencia);

    // One webhook call of the API named ANomeApi (exactly, any case) at its address + "/" +
    // AServico. AOperacao chooses the method (I POST, U PUT, D DELETE; others send nothing),
    // AMetodoLog the operation written to the log, Aid_integracao the key logged.
    // AJsonRetorno "N": the result is "OK" and any other outcome throws EIntegracao; any
    // other value: the reply text itself. An error status returns the error body (or the
    // error object) without throwing; a transport failure, a time-out or a reply without
    // status and message throws after the call was logged. No API or no address: the
    // error object "URL API não informado.", nothing sent or logged.
    QString RequestJson(const QString& ANomeApi, const QString& AOperacao, const QString& AServico,
                        const QString& Aid_integracao, const Json& AJson, int& AStatusCode,
                        const QString& AMetodoLog, const QString& AJsonRetorno);

    // Writes one call to the log when its resource exists; settles the earlier pending rows
    // of the same resource, operation word and key.
    void GravaLogIntegracao(const QString& servico, const QString& operacaoLog, int status, const QString& chave,
                            const QString& jsonEnvio, const QString& jsonRetorno, const QString& prefixo,
                            const QString& nomeApi, const QString& mensagem);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Webhooks_API_Conn
