/*
 * Sends HTTP requests through libcurl and turns the outcome into an HttpReply or an Error. send()
 * loads the library, then takes the interactive path or sendBlocking(), which checks the address
 * and follows redirects, calling sendOnce() for each hop. sendOnce() sets up a new curl handle and
 * a Transfer; while easy_perform runs, curl's callbacks fill that Transfer, enforce the size limit
 * and exchange progress and cancellation with the TransferControl. A failed transfer goes to
 * raiseTransportError(), which still needs the open handle.
 */
#include "platform/net/HttpClient.h"

#include "platform/net/Transfer.h"

#include <QUrl>

#include "platform/net/CurlLibrary.h"

#include <cerrno>
#include <memory>

namespace platform::net {

namespace {

// State of one hop, handed to the three callbacks as their user pointer; it must outlive
// easy_perform. `control` is null when nobody watches the transfer.
struct Transfer {
    detail::TransferControl* control = nullptr;
    QByteArray body;
    QList<Header> headers;
    QByteArray reason;
    qint64 maxBytes = 0;
    bool tooLarge = false;
};

// Called by curl for each piece of the body. The limit is tested before appending: with a limit of
// 10 and 8 bytes held, a piece of 2 fits and a piece of 3 is refused whole.
size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + qint64(n) > t->maxBytes) {
        // Lets raiseTransportError() tell this stop from other write errors.
        t->tooLarge = true;
        return 0;   // makes curl stop with a write error
    }
    t->body.append(data, qsizetype(n));
    return n;
}

// Called by curl once per header line. A status line drops what came before, so only the last
// response's headers remain. "HTTP/1.1 404 Not Found" has its spaces at 8 and 12, giving the
// reason "Not Found"; "HTTP/2 200" has no second space and gives an empty one.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {       // a new response (an interim 100 included)
        t->headers.clear();
        const qsizetype sp1 = line.indexOf(' ');
        const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
        t->reason = sp2 < 0 ? QByteArray() : line.mid(sp2 + 1);
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // Ignored lines, such as the blank one that ends the headers, also count as consumed: another
    // value would make curl abort.
    return n;
}

int defaultPort(const QUrl& u)
{
    return u.port(u.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultPort(a) == defaultPort(b);
}

// Called by curl again and again during the transfer: copies the counters out to `control` and
// reads the cancel request back. Totals are 0 while curl does not know them.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
{
    auto* t = static_cast<Transfer*>(user);
    if (!t->control)
        return 0;
    t->control->toReceive = qint64(dlTotal);
    t->control->received = qint64(dlNow);
    t->control->toSend = qint64(ulTotal);
    t->control->sent = qint64(ulNow);
    return t->control->cancel ? 1 : 0;   // non-zero aborts the transfer
}

// The Portuguese error, with libcurl's own words nested in it for the technical report.
[[noreturn]] void raiseError(Error::Kind kind, const QString& message, const QString& technical)
{
    if (technical.isEmpty())
        throw Error(kind, message);
    // std::throw_with_nested nests the exception being handled, so the technical one has to be
    // thrown and caught first.
    try {
        throw std::runtime_error(technical.toStdString());
    } catch (...) {
        std::throw_with_nested(Error(kind, message, technical));
    }
}

// 10000 gives "10 s"; 1500 is not a whole number of seconds and gives "1500 ms".
QString seconds(int ms)
{
    return ms % 1000 == 0 ? QString::number(ms / 1000) + QStringLiteral(" s") : QString::number(ms) + QStringLiteral(" ms");
}

// Maps a curl failure to an Error kind and a message for the user. Every path throws: the cases
// without a break end in raiseError(), which never returns, and those that break reach the general
// message at the end.
[[noreturn]] void raiseTransportError(CURL* c, CURLcode rc, const char* errorText, const Transfer& t,
                                      const HttpRequest& request, const QString& url)
{
    const QString where = displayUrl(url);
    const QString host = QUrl(url).host();
    const LibCurl& lib = libcurl();
    long osErrno = 0;
    lib.easy_getinfo(c, CURLINFO_OS_ERRNO, &osErrno);
    double connectTime = 0;
    lib.easy_getinfo(c, CURLINFO_CONNECT_TIME, &connectTime);
    // The two texts go in through one arg() call, so a "%1" inside curl's words is not taken for a
    // placeholder. errorText is empty when curl had no detail to add; the code's standard text
    // then stands in.
    const QString technical = QStringLiteral("libcurl %1 (%2): %3")
                                  .arg(int(rc))
                                  .arg(QString::fromUtf8(lib.easy_strerror(rc)),
                                       QString::fromUtf8(errorText[0] ? errorText : lib.easy_strerror(rc)).trimmed());
    using K = Error::Kind;
    switch (rc) {
    case CURLE_ABORTED_BY_CALLBACK:
        if (t.control && t.control->cancel)
            raiseError(K::Cancelled, QStringLiteral("A comunicação com %1 foi cancelada pelo usuário.").arg(where), technical);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        // A connect time of 0 means the connection was never made, so the connection limit is
        // named; otherwise the server accepted and then took too long.
        if (connectTime <= 0)
            raiseError(K::Timeout, QStringLiteral("O servidor %1 não aceitou a conexão dentro do tempo limite (%2).")
                                  .arg(where, seconds(request.connectTimeoutMs)), technical);
        raiseError(K::Timeout, QStringLiteral("O servidor %1 não respondeu dentro do tempo limite (%2 ms).")
                              .arg(where).arg(request.timeoutMs), technical);
    case CURLE_WRITE_ERROR:
        if (t.tooLarge)
            raiseError(K::TooLarge, QStringLiteral("A resposta de %1 passa do limite de %2 bytes.")
                                   .arg(where).arg(request.maxReplyBytes), technical);
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        raiseError(K::Truncated, QStringLiteral("A conexão com %1 foi encerrada antes do fim da resposta.").arg(where),
              technical);
    case CURLE_SEND_ERROR:
        raiseError(K::Connect, QStringLiteral("A conexão com %1 caiu durante o envio da requisição.").arg(where), technical);
    case CURLE_COULDNT_RESOLVE_HOST:
        raiseError(K::Connect, QStringLiteral("O servidor %1 não foi encontrado: o nome \"%2\" não existe ou a rede não "
                                         "está disponível.").arg(where, host), technical);
    case CURLE_COULDNT_RESOLVE_PROXY:
        raiseError(K::Connect, QStringLiteral("O servidor proxy não foi encontrado ao acessar %1.").arg(where), technical);
    case CURLE_COULDNT_CONNECT:
        // curl gives one code for all failed connections; the system's errno tells a refusal, a
        // time-out and an unreachable network apart.
        if (osErrno == ECONNREFUSED)
            raiseError(K::Connect, QStringLiteral("O servidor %1 recusou a conexão: nenhum serviço atende nesse endereço e "
                                             "porta.").arg(where), technical);
        if (osErrno == ETIMEDOUT)
            raiseError(K::Timeout, QStringLiteral("O servidor %1 não aceitou a conexão dentro do tempo limite (%2).")
                                  .arg(where, seconds(request.connectTimeoutMs)), technical);
        if (osErrno == EHOSTUNREACH || osErrno == ENETUNREACH)
            raiseError(K::Connect, QStringLiteral("O servidor %1 não pode ser alcançado pela rede.").arg(where), technical);
        raiseError(K::Connect, QStringLiteral("Não foi possível conectar ao servidor %1.").arg(where), technical);
    case CURLE_PEER_FAILED_VERIFICATION:
        raiseError(K::Tls, QStringLiteral("O certificado do servidor %1 não é válido ou não foi emitido por uma autoridade "
                                     "confiável; a conexão segura foi recusada.").arg(where), technical);
    case CURLE_SSL_CONNECT_ERROR:
        raiseError(K::Tls, QStringLiteral("Não foi possível estabelecer a conexão segura (TLS) com %1.").arg(where), technical);
    case CURLE_SSL_CERTPROBLEM:
        raiseError(K::Tls, QStringLiteral("O certificado digital do cliente não pôde ser usado na conexão com %1.").arg(where),
              technical);
    case CURLE_SSL_CACERT_BADFILE:
        raiseError(K::Tls, QStringLiteral("O arquivo de autoridades certificadoras \"%1\" não pôde ser lido (conexão com %2).")
                          .arg(request.caFile, where), technical);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        raiseError(K::InvalidUrl, QStringLiteral("Endereço inválido: %1").arg(where), technical);
    default:
        break;
    }
    raiseError(K::Other, QStringLiteral("Falha na comunicação com %1.").arg(where), technical);
}

// Other 3xx codes, such as 304, go back to the caller as ordinary replies.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Runs a single exchange with `url`, which replaces request.url on later hops. Any HTTP status
// counts as success here; only transport failures throw.
HttpReply sendOnce(const HttpRequest& request, const QString& url, detail::TransferControl* control)
{
    const LibCurl& lib = libcurl();
    std::unique_ptr<CURL, decltype(lib.easy_cleanup)> curl(lib.easy_init(), lib.easy_cleanup);
    if (!curl)
        throw Error(Error::Kind::Other, QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    CURL* c = curl.get();
    Transfer t;
    t.control = control;
    t.maxBytes = request.maxReplyBytes;
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray caFile = request.caFile.toLocal8Bit();

    lib.easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // curl must not follow redirects itself: sendBlocking() checks the target's origin first.
    lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl from using signals for its time-outs, which would not suit a process with several
    // threads.
    lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    // easy_setopt is variadic, so the casts matter: curl reads a long here, and a plain int may
    // have another width.
    lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, long(request.timeoutMs));
    lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, request.verifyTls ? 1L : 0L);
    // 2 makes curl match the certificate against the host name; 0 turns the check off.
    lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, request.verifyTls ? 2L : 0L);
    if (!caFile.isEmpty())
        lib.easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    lib.easy_setopt(c, CURLOPT_WRITEDATA, &t);
    lib.easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    lib.easy_setopt(c, CURLOPT_HEADERDATA, &t);
    lib.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    lib.easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Progress is off by default in curl; without this onProgress() is never called and a cancel
    // request goes unseen.
    lib.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

    // A GET leaves request.body unsent. POST is implied by POSTFIELDS; for another method, say
    // PUT, CUSTOMREQUEST changes only the verb and the body travels the same way.
    if (request.method == "GET") {
        lib.easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        if (request.method != "POST")
            lib.easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.constData());
        // With the size given, a body holding zero bytes is not cut at the first one. curl does
        // not copy POSTFIELDS: request.body must stay unchanged until easy_perform returns.
        lib.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        lib.easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    }

    std::unique_ptr<curl_slist, decltype(lib.slist_free_all)> headers(nullptr, lib.slist_free_all);
    curl_slist* list = lib.slist_append(nullptr, "Expect:");   // no 100-continue round trip
    for (const Header& h : request.headers)
        list = lib.slist_append(list, (h.first + ": " + h.second).constData());
    // Ownership passes to `headers` once the list is complete, since appending to an empty list
    // yields a new head. curl uses the list without copying it, so it has to live through
    // easy_perform.
    headers.reset(list);
    lib.easy_setopt(c, CURLOPT_HTTPHEADER, list);

    const CURLcode rc = lib.easy_perform(c);
    if (rc != CURLE_OK)
        raiseTransportError(c, rc, errorText, t, request, url);
    long status = 0;
    lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    HttpReply reply;
    reply.status = int(status);
    reply.reason = t.reason;
    reply.headers = std::move(t.headers);
    reply.body = std::move(t.body);
    reply.url = url;
    return reply;
}

} // namespace

// what() holds the message as UTF-8, which message() relies on to turn it back into a QString.
Error::Error(Kind kind, const QString& message, const QString& technical)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_technical(technical)
{
}

// Returns an empty array both for a missing header and for one with an empty value.
QByteArray HttpReply::header(const QByteArray& name) const
{
    for (const Header& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QString displayUrl(const QString& url)
{
    const QUrl u(url);
    if (!u.isValid())
        return QStringLiteral("(endereço inválido)");
    return u.toDisplayString(QUrl::RemoveUserInfo);
}

HttpReply send(const HttpRequest& request)
{
    libcurl();   // a missing library is said before any window waits on the transfer
    if (detail::shouldWaitInteractively())
        return detail::sendInteractively(request);
    // With no control there is no progress report and no cancelling; the call lasts until curl
    // finishes or times out.
    return detail::sendBlocking(request, nullptr);
}

// Sends the request and follows redirects of the same origin. The address is checked before
// anything is sent; `request` itself never changes, so method, headers and body are the same on
// each hop.
HttpReply detail::sendBlocking(const HttpRequest& request, TransferControl* control)
{
    const QUrl first(request.url);
    const QString scheme = first.scheme().toLower();
    if (!first.isValid() || first.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        throw Error(Error::Kind::InvalidUrl, QStringLiteral("Endereço inválido: %1").arg(displayUrl(request.url)));

    QString url = request.url;
    for (int hop = 0;; ++hop) {
        HttpReply reply = sendOnce(request, url, control);
        const QByteArray location = reply.header("Location");
        // A redirect status without a Location leaves nowhere to go and is returned as the reply.
        if (!isRedirect(reply.status) || location.isEmpty())
            return reply;
        const QUrl target = QUrl(url).resolved(QUrl(QString::fromUtf8(location)));
        if (!sameOrigin(first, target))
            throw Error(Error::Kind::Redirect,
                        QStringLiteral("O servidor %1 redirecionou a requisição para outro endereço (%2); "
                                       "o redirecionamento não foi seguido.")
                            .arg(displayUrl(url), displayUrl(target.toString())));
        // With maxRedirects at 5, hops 0 to 4 may redirect and a redirect on hop 5 throws, so at
        // most six requests go out; 0 refuses the first redirect.
        if (hop >= request.maxRedirects)
            throw Error(Error::Kind::Redirect,
                        QStringLiteral("O servidor %1 redirecionou a requisição vezes demais.").arg(displayUrl(url)));
        // the user information of the first address goes along only to the same origin
        QUrl next = target;
        // User information given in the Location itself takes precedence.
        if (next.userInfo().isEmpty())
            next.setUserInfo(first.userInfo());
        url = next.toString();
    }
}

} // namespace platform::net
