#pragma once
// Blocking HTTP client over libcurl. TLS certificates and host names are verified unless
// a request says otherwise; every request has a connection and a total time-out; only
// http and https are spoken. A redirect is followed only to the same scheme, host and
// port (the request is sent again, same method and body); a redirect anywhere else is
// refused, so what a request carries never reaches an address the caller did not choose.
// Error texts name the address without its user information and never quote bodies.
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
    enum class Kind { InvalidUrl, Connect, Timeout, Tls, Truncated, TooLarge, Redirect, Other };
    Error(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

// Sends the request and returns whatever status the server gave; throws Error when no
// complete response arrived (connection, time-out, TLS, truncated body, refused redirect).
HttpReply send(const HttpRequest& request);

// The address as it may appear in messages: no user name or password.
QString displayUrl(const QString& url);

} // namespace platform::net
