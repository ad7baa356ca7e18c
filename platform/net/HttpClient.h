#pragma once
// Blocking HTTP client over libcurl. TLS certificates and host names are verified unless
// a request says otherwise; every request has a connection and a total time-out; only
// http and https are spoken. A redirect is followed only to the same scheme, host and
// port (the request is sent again, same method and body); a redirect anywhere else is
// refused, so what a request carries never reaches an address the caller did not choose.
// Error texts name the address without its user information and never quote bodies.
//
// A call made on the interface thread (the thread of the QApplication) runs its transfer
// on a worker thread: the windows keep painting, a progress window ("Comunicação em
// andamento") appears after a moment with what is being done and a "Cancelar" button that
// aborts the transfer (Error::Kind::Cancelled; Esc anywhere does the same), and the user's
// clicks and keys elsewhere are dropped until the call ends, so a second click cannot start
// the action again. A call started meanwhile by the program itself (a timer) blocks as an
// ordinary call. Off the interface thread send() simply blocks.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <stdexcept>

namespace platform::net {

using Header = QPair<QByteArray, QByteArray>;

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<Header> headers;
    QByteArray body;
    int connectTimeoutMs = 10000;
    int timeoutMs = 30000;          // the whole exchange
    bool verifyTls = true;
    QString caFile;                 // extra certificate authorities (PEM), empty: the system's
    qint64 maxReplyBytes = 64LL * 1024 * 1024;
    int maxRedirects = 5;           // same-origin redirects only
    QString progressText;           // the progress window's line; empty: "Comunicando com <servidor>..."
};

struct HttpReply {
    int status = 0;
    QByteArray reason;
    QList<Header> headers;          // of the last response, names as sent
    QByteArray body;
    QString url;                    // the address that answered

    QByteArray header(const QByteArray& name) const;   // first of that name, any letter case
};

class Error : public std::runtime_error {
public:
    enum class Kind { InvalidUrl, Connect, Timeout, Tls, Truncated, TooLarge, Redirect, Cancelled, Other };
    // message: Portuguese, for the user; technical: the transport's own words (libcurl's
    // code and text), for the error dialog's technical information. The exception is
    // thrown with a nested std::runtime_error holding the technical text when there is one.
    Error(Kind kind, const QString& message, const QString& technical = {});
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }
    const QString& technical() const { return m_technical; }

private:
    Kind m_kind;
    QString m_technical;
};

// Sends the request and returns whatever status the server gave; throws Error when no
// complete response arrived (connection, time-out, TLS, truncated body, refused redirect,
// cancelled by the user). On the interface thread, as described above.
HttpReply send(const HttpRequest& request);

// Whether a call of the interface thread is under way (its progress window may be up).
bool interactiveCallRunning();

// The address as it may appear in messages: no user name or password.
QString displayUrl(const QString& url);

} // namespace platform::net
