/*
 * Turns a configured host into a full service address, asking for the setting again on each call.
 */
#include "connectors/EnderecoServico.h"

#include "shell/instalacao/Instalacao.h"

#include "platform/soap/Errors.h"

namespace connectors {

QString EnderecoServico(const QString& configuracao, const QString& path)
{
    QString host = ConfiguracaoInstalacao(configuracao).trimmed();
    if (host.isEmpty())
        throw platform::soap::Error(platform::soap::Error::Kind::Usage,
                                    QStringLiteral("O endereço do serviço não foi configurado (%1).").arg(configuracao));
    if (!host.contains(QStringLiteral("://")))
        host.prepend(QStringLiteral("https://"));
    while (host.endsWith(u'/'))
        host.chop(1);
    return host + path;
}

} // namespace connectors
