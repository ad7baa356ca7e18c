#pragma once
// Failures of a SOAP call. Every one carries a text for the user (Portuguese) in which
// the values of the call's credential parameters never appear.
#include <QString>

#include <stdexcept>

namespace platform::soap {

class Error : public std::runtime_error {
public:
    enum class Kind {
        Fault,        // the service answered with a SOAP fault
        Http,         // an HTTP status other than success, without a fault
        Reply,        // the reply is no SOAP envelope, misses its result or holds a bad value
        Transport,    // no complete reply arrived (connection, time-out, TLS, redirect)
        Usage,        // the call itself is wrong (an unregistered interface, no address)
    };
    Error(Kind kind, const QString& message);
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Kind m_kind;
};

// A SOAP fault; message() is the fault text.
class Fault : public Error {
public:
    Fault(QString faultCode, QString faultString, QString detail);
    const QString& faultCode() const { return m_code; }
    const QString& faultString() const { return m_string; }
    const QString& detail() const { return m_detail; }

private:
    QString m_code, m_string, m_detail;
};

class HttpError : public Error {
public:
    HttpError(int status, const QString& message);
    int status() const { return m_status; }

private:
    int m_status;
};

} // namespace platform::soap
