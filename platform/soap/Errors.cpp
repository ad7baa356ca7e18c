/*
 * Builds the exceptions of a SOAP call, handing each text as UTF-8 to std::runtime_error, from
 * which message() decodes it.
 */
#include "platform/soap/Errors.h"

namespace platform::soap {

Error::Error(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_kind(kind)
{
}

// The base is initialised first, so it reads both strings before they are moved away.
Fault::Fault(QString faultCode, QString faultString, QString detail)
    : Error(Kind::Fault, faultString.isEmpty() ? QStringLiteral("O serviço respondeu com uma falha SOAP sem texto (%1).").arg(faultCode)
                                                : faultString),
      m_code(std::move(faultCode)), m_string(std::move(faultString)), m_detail(std::move(detail))
{
}

HttpError::HttpError(int status, const QString& message)
    : Error(Kind::Http, message), m_status(status)
{
}

} // namespace platform::soap
