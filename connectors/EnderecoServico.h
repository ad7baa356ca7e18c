#pragma once
// The address of an outside service on the host that an installation setting names.
#include <QString>

namespace connectors {

// The setting's host ("https://host[:port][/base]" or "host[:port]": https when no scheme)
// followed by `path`. Raises platform::soap::Error when the setting is empty.
QString EnderecoServico(const QString& configuracao, const QString& path);

} // namespace connectors
