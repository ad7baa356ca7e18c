#pragma once
// The connection through which the card-payment checkout client talks to a REST API of the
// integration-API tables (korva_mat.integracao_api, integracao_recurso), chosen by the API's
// id. It shares the webhook client's status texts, error object, operation letters and log
// rules (Webhooks_API_Conn.h) and differs in this: every letter sends a request (I POST,
// U PUT, G GET, D DELETE, any other PATCH), a request authenticates with the API's login
// (BASIC) or its stored token as a bearer token (OAUTH2), and a call never raises: it
// returns "OK" or the text of the error object.
//
// The module's own session (`FDConnection`, opened at the first lookup with the parameters of
// "Data_Base", the role KORVA_USER and the session's NLS settings: AbreSessaoPropria,
// shell/U_Datamodule_Library.h) serves the API and resource lookups, the sequence and the log,
// each write committed by itself, so a log row stays whatever becomes of the caller's
// transaction. Token updates go through the shared connection's autonomous path.
// The password and the token travel only in the Authorization header (TLS verified): they
// are never logged nor put in a message.
//
//   TBrivantoCheckoutConn conn;                          // one instance per operation
//   int status = 0;
//   QString retorno;
//   const QString r = conn.RequestJson(idApi, u"U"_s, servico, u"CapturarTransacao"_s, idPedido,
//                                      Json::object(), u"123/capture"_s, status, retorno, u"U"_s,
//                                      TAutenticacao::OAUTH2, false, true);   // "OK" or error object
#include "connectors/Webhooks_API_Conn.h"

#include <QString>

#include <memory>

namespace platform::db { class Connection; class Database; }

namespace BrivantoCheckout_API_Conn {

using Json = Webhooks_API_Conn::Json;

// How a request authenticates: the API's usuario and senha, or its token as a bearer token.
enum class TAutenticacao { BASIC, OAUTH2 };

class TBrivantoCheckoutConn {
public:
    // Opens nothing yet: the own session opens when a query first needs it.
    TBrivantoCheckoutConn();
    ~TBrivantoCheckoutConn();
    TBrivantoCheckoutConn(const TBrivantoCheckoutConn&) = delete;
    TBrivantoCheckoutConn& operator=(const TBrivantoCheckoutConn&) = delete;

    // Time allowed for one call, connection included; new instances start with the default.
    int TempoLimiteMs = tempoLimitePadraoMs();
    static int tempoLimitePadraoMs();
    static void setTempoLimitePadraoMs(int ms);

    // The own session, opened on the first call; throws Webhooks_API_Conn::EIntegracao with the
    // reason when it cannot open ("Não foi possível conectar ao banco de dados." without
    // "Data_Base" or its SERVER NAME).
    platform::db::Connection& FDConnection();
    // The same session as a named database (an alias of its own), for the queries of the
    // running checkout operation (Cielo_API_Checkout.h).
    platform::db::Database& FDDatabase();

    // True when the API with id AIdAPI has an address and a resource of that name (any case).
    bool RecursoHabilitado(const QString& AIdAPI, const QString& ANomeRecurso);
    // The resource's path (stored_procedure); ANomeRecurso when there is none. AIdAPI must be
    // an integer text (EIntegracao otherwise).
    QString RetornaNomeServico(const QString& AIdAPI, const QString& ANomeRecurso);

    // As the webhook client's.
    static QString RetornaOperacao(const QString& AOperacao);
    static Json RetornaHeadJson(const QString& ADocumento, const QString& AOperacao, const QString& Aid_integracao);
    // NEXTVAL of the sequence on the own session; "Sequence <nome> não existe!" on any failure.
    qint64 ProximoValorSequencia(const QString& sequencia);

    // The reply handed over when a payment-link query finds no link still in force: one
    // order whose payment has status "EXPIRED" and price "0"; its dates are now, in UTC.
    static Json RespostaLinkExpirado();

    // One call at the API's address + "/" + AServico (+ "/" + AParametro when given), with
    // AJson as the body whatever the method. AJsonRetorno receives the reply, AStatusCode its
    // status. A status above 299 fails with "Erro ao executar " and the reply, except a 404
    // with an empty body when AVerificaVigencia is true and ADataVigente false: AJsonRetorno
    // then becomes RespostaLinkExpirado() and the call succeeds. No address: status 500 and
    // "URL API não informado.". A transport failure fails with "Erro ao executar " alone, a
    // call the user cancels with the transport's cancel text ("A comunicação com ... foi
    // cancelada pelo usuário."). The call is logged under ARecurso (not at all when empty).
    // Returns "OK" or the error object's text; never raises.
    QString RequestJson(const QString& AIdAPI, const QString& AOperacao, const QString& AServico,
                        const QString& ARecurso, const QString& Aid_integracao, const Json& AJson,
                        const QString& AParametro, int& AStatusCode, QString& AJsonRetorno,
                        const QString& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                        bool ADataVigente);

    // Writes one call to the log when the API has a resource of that name; settles the
    // earlier pending rows of the same resource, operation word and key. A failure of the log
    // itself is swallowed: it never fails the call.
    void GravaLogIntegracao(const QString& AIdAPI, const QString& ARecurso, const QString& prefixo,
                            const QString& jsonRetorno, const QString& jsonEnvio, const QString& chave, int status,
                            const QString& operacaoLog);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace BrivantoCheckout_API_Conn
