/*
 * Carries out SOAP calls over HTTP. invoke() finds the operation, gathers the texts of its secret
 * arguments, posts the envelope from writeRequest() to endpoint(), and hands the reply to
 * readResponse() with the argument and result pointers. endpoint() prefers the set URL; otherwise
 * it downloads the WSDL, picks an address from it and keeps it in m_resolved until the location,
 * service or port is set again. Errors raised after the secrets are gathered go through
 * rethrowMasked(), which rebuilds their texts without them.
 */
#include "platform/soap/RemoteInterface.h"

#include "platform/net/HttpClient.h"
#include "platform/soap/Envelope.h"
#include "platform/soap/Errors.h"

#include <QUrl>

#include <pugixml.hpp>

#include <algorithm>

namespace platform::soap {

namespace {

// Drops the namespace prefix, so elements match whatever prefix the WSDL uses: "wsdl:port" and
// "port" both give "port".
std::string_view localPart(const char* name)
{
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The texts of the call's credential parameters, longest first (a value that holds
// another is masked whole).
QStringList secretsOf(const OperationDecl& op, std::initializer_list<void*> args)
{
    QStringList r;
    size_t i = 0;
    for (void* a : args) {
        if (i < op.params.size() && op.params[i].secret && a) {
            const ValueType* t = op.params[i].type;
            const void* v = a;
            // An Opt<> argument is unwrapped to its stored value and inner type, whether or not it
            // was marked assigned.
            if (t->inner) {
                v = t->optValue(a);
                t = t->inner;
            }
            if (t->kind == Kind::String) {
                const QString s = *static_cast<const QString*>(v);
                // Empty text is left out, since replacing an empty string would insert the mask
                // throughout the message. The escaped form covers text quoted from XML, where
                // "a&b" reads "a&amp;b".
                if (!s.isEmpty())
                    r << s << s.toHtmlEscaped();
            }
        }
        // Advances for skipped arguments too, as args and op.params are matched by position.
        ++i;
    }
    // With "abc" and "abcd" both secret, replacing "abc" first would leave "****d".
    std::sort(r.begin(), r.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return r;
}

QString masked(QString text, const QStringList& secrets)
{
    for (const QString& s : secrets)
        text.replace(s, QStringLiteral("****"));
    return text;
}

// Call only from within a catch block: the bare throw raises the current exception again to sort
// it by type. Fault and HttpError are caught ahead of Error so that the fault code and the status
// survive the rebuild. Exceptions of other types pass through unchanged.
[[noreturn]] void rethrowMasked(const QStringList& secrets)
{
    try {
        throw;
    } catch (const Fault& f) {
        if (secrets.isEmpty())
            throw;
        throw Fault(masked(f.faultCode(), secrets), masked(f.faultString(), secrets), masked(f.detail(), secrets));
    } catch (const HttpError& e) {
        throw HttpError(e.status(), masked(e.message(), secrets));
    } catch (const Error& e) {
        throw Error(e.kind(), masked(e.message(), secrets));
    } catch (const platform::net::Error& e) {
        // Network errors become an Error of kind Transport, so callers of invoke() need not catch
        // platform::net::Error.
        throw Error(Error::Kind::Transport, masked(e.message(), secrets));
    }
}

bool sameHost(const QString& a, const QString& b)
{
    const QUrl ua(a), ub(b);
    return ua.host().compare(ub.host(), Qt::CaseInsensitive) == 0;
}

} // namespace

RemoteInterface::RemoteInterface() = default;
RemoteInterface::~RemoteInterface() = default;

void RemoteInterface::setWsdlLocation(const QString& location)
{
    // The cached address came from the earlier location and must not outlive it.
    m_wsdlLocation = location;
    m_resolved.clear();
}

QString addressFromWsdl(const QByteArray& wsdl, const QString& service, const QString& port)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(wsdl.constData(), size_t(wsdl.size())))
        throw Error(Error::Kind::Reply, QStringLiteral("A descrição do serviço (WSDL) não é um documento XML válido."));
    const std::string wantService = service.toStdString(), wantPort = port.toStdString();
    // Takes the first address in document order. An empty service or port name matches any; a
    // matching port without an address is passed over and the search goes on.
    for (pugi::xml_node s = doc.document_element().first_child(); s; s = s.next_sibling()) {
        if (localPart(s.name()) != "service" || (!wantService.empty() && wantService != s.attribute("name").value()))
            continue;
        for (pugi::xml_node p = s.first_child(); p; p = p.next_sibling()) {
            if (localPart(p.name()) != "port" || (!wantPort.empty() && wantPort != p.attribute("name").value()))
                continue;
            for (pugi::xml_node a = p.first_child(); a; a = a.next_sibling())
                if (localPart(a.name()) == "address" && a.attribute("location"))
                    return QString::fromUtf8(a.attribute("location").value());
        }
    }
    throw Error(Error::Kind::Reply, QStringLiteral("A descrição do serviço (WSDL) não traz o endereço do serviço %1, porta %2.")
                                        .arg(service, port));
}

QString RemoteInterface::endpoint()
{
    // A set URL wins over a cached WSDL address and needs no download.
    if (!m_url.isEmpty())
        return m_url;
    if (m_wsdlLocation.isEmpty())
        throw Error(Error::Kind::Usage, QStringLiteral("O endereço do serviço não foi informado."));
    if (!m_resolved.isEmpty())
        return m_resolved;
    platform::net::HttpRequest req;
    req.method = "GET";
    req.url = m_wsdlLocation;
    req.connectTimeoutMs = m_connectTimeoutMs;
    req.timeoutMs = m_timeoutMs;
    req.verifyTls = m_verifyTls;
    req.caFile = m_caFile;
    platform::net::HttpReply reply;
    try {
        reply = platform::net::send(req);
    } catch (const platform::net::Error& e) {
        // Translated here as well, because endpoint() is public and can be called outside
        // invoke().
        throw Error(Error::Kind::Transport, e.message());
    }
    if (reply.status < 200 || reply.status > 299)
        throw HttpError(reply.status, QStringLiteral("A descrição do serviço (WSDL) em %1 não foi obtida: HTTP %2 %3.")
                                          .arg(platform::net::displayUrl(m_wsdlLocation))
                                          .arg(reply.status)
                                          .arg(QString::fromLatin1(reply.reason)));
    const QString address = addressFromWsdl(reply.body, m_service, m_port);
    // The calls carry what the caller sends (credentials among it) to the host the
    // caller configured; a WSDL naming another host does not move them there.
    if (!sameHost(address, m_wsdlLocation))
        throw Error(Error::Kind::Reply,
                    QStringLiteral("A descrição do serviço (WSDL) em %1 indica um endereço em outro servidor (%2); "
                                   "o endereço não foi usado.")
                        .arg(platform::net::displayUrl(m_wsdlLocation), platform::net::displayUrl(address)));
    // Stored only after the checks above, so a failed or refused lookup is tried again on the next
    // call.
    m_resolved = address;
    return m_resolved;
}

void RemoteInterface::invoke(const InterfaceInfo& itf, const char* operation, std::initializer_list<void*> args,
                             void* result)
{
    const OperationDecl* op = itf.operation(operation);
    if (!op)
        throw Error(Error::Kind::Usage, QStringLiteral("A interface %1 não tem a operação %2.")
                                            .arg(QString::fromUtf8(itf.name), QString::fromUtf8(operation)));
    const QStringList secrets = secretsOf(*op, args);
    const std::vector<void*> argv(args);
    try {
        const InterfaceRegistration* reg = registry(QString::fromUtf8(itf.module)).interfaceOf(itf);
        if (!reg)
            throw Error(Error::Kind::Usage, QStringLiteral("A interface %1 não foi registrada.").arg(QString::fromUtf8(itf.name)));
        platform::net::HttpRequest req;
        req.method = "POST";
        // May fetch the WSDL first; being inside the try block, its errors are masked too.
        req.url = endpoint();
        req.body = writeRequest(itf, *op, argv);
        req.connectTimeoutMs = m_connectTimeoutMs;
        req.timeoutMs = m_timeoutMs;
        req.verifyTls = m_verifyTls;
        req.caFile = m_caFile;
        const QString encoding = reg->encoding.isEmpty() ? QStringLiteral("utf-8") : reg->encoding;
        req.headers.append(platform::net::Header{"Content-Type", "text/xml; charset=\"" + encoding.toLatin1() + "\""});
        QString action;
        if (reg->hasSoapAction) {
            action = reg->defaultSoapAction;
            // A registered action "urn:x#%operationName%" becomes "urn:x#Login" for the operation
            // Login. Without a registered action the header is still sent, as an empty quoted
            // string.
            action.replace(QStringLiteral("%operationName%"), QString::fromUtf8(op->name));
        }
        req.headers.append(platform::net::Header{"SOAPAction", "\"" + action.toUtf8() + "\""});

        const platform::net::HttpReply reply = platform::net::send(req);
        if (reply.status < 200 || reply.status > 299) {
            // SOAP 1.1 services answer faults with status 500
            try {
                // A fault in the body tells more than the status, so it is passed on. Any other
                // Error, such as for a body that is not a SOAP envelope, is dropped in favour of
                // the HttpError below.
                raiseIfFault(reply.body);
            } catch (const Fault&) {
                throw;
            } catch (const Error&) {
            }
            throw HttpError(reply.status, QStringLiteral("O serviço em %1 respondeu com o erro HTTP %2 %3.")
                                              .arg(platform::net::displayUrl(req.url))
                                              .arg(reply.status)
                                              .arg(QString::fromLatin1(reply.reason)));
        }
        readResponse(itf, *op, reply.body, argv, result);
    } catch (...) {
        rethrowMasked(secrets);
    }
}

} // namespace platform::soap
