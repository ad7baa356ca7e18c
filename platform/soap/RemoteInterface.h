#pragma once
// The remote-interface object: it binds a registered interface to an address and posts
// each call over the platform's HTTP client. The address is the URL, or, when only a WSDL
// location is set, the address that the WSDL gives for its Service and Port (read once;
// an address on another host than the WSDL's is refused).
//
//   auto rio = std::make_shared<platform::soap::RemoteInterface>();
//   rio->setUrl("https://host/soap/ISDM");
//   QString grupo = ...; int limit = 50; NFeStructArray r;
//   rio->invoke(ISDM_Info(), "ConsultaNotasDestinadas", {&grupo, ..., &limit, ...}, &r);
//
// Time-outs, TLS verification and the reply size limit are those of the HTTP client,
// settable here. A failure raises platform::soap::Error (Fault, HttpError, Reply,
// Transport) whose text never holds the values of the call's credential parameters.
#include "platform/soap/Registry.h"

#include <QString>

#include <initializer_list>
#include <type_traits>
#include <vector>

namespace platform::soap {

class RemoteInterface {
public:
    RemoteInterface();
    ~RemoteInterface();

    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QString wsdlLocation() const { return m_wsdlLocation; }
    void setWsdlLocation(const QString& location);
    QString service() const { return m_service; }
    void setService(const QString& service) { m_service = service; m_resolved.clear(); }
    QString port() const { return m_port; }
    void setPort(const QString& port) { m_port = port; m_resolved.clear(); }

    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    bool verifyTls() const { return m_verifyTls; }
    void setVerifyTls(bool on) { m_verifyTls = on; }
    QString caFile() const { return m_caFile; }
    void setCaFile(const QString& file) { m_caFile = file; }

    // The address the calls go to: the URL, else the WSDL's (fetched on first use).
    QString endpoint();

    void invoke(const InterfaceInfo& itf, const char* operation, std::initializer_list<void*> args, void* result);

private:
    QString m_url, m_wsdlLocation, m_service, m_port, m_resolved, m_caFile;
    int m_connectTimeoutMs = 10000;
    int m_timeoutMs = 30000;
    bool m_verifyTls = true;
};

// One call with the arguments in declaration order (values, or references for the
// parameters passed by reference or out); returns the operation's result.
template <class R, class... A>
R call(RemoteInterface& rio, const InterfaceInfo& itf, const char* operation, A&&... args)
{
    if constexpr (std::is_void_v<R>) {
        rio.invoke(itf, operation, {const_cast<void*>(static_cast<const void*>(&args))...}, nullptr);
    } else {
        R r{};
        rio.invoke(itf, operation, {const_cast<void*>(static_cast<const void*>(&args))...}, &r);
        return r;
    }
}

// The address that a WSDL gives for a service and a port (the first of each when those
// are empty); raises Error(Reply) when the WSDL has no such address.
QString addressFromWsdl(const QByteArray& wsdl, const QString& service, const QString& port);

} // namespace platform::soap
