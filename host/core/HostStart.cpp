#include "host/core/HostStart.h"

#include "platform/db/Server.h"
#include "shell/instalacao/Instalacao.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString defaultDatabasePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("korva.db"));
}

QString databaseAddress(const HostOptions& opt)
{
    return opt.database.isEmpty()                           ? defaultDatabasePath()
           : platform::db::isServerAddress(opt.database) ? opt.database
                                                          : QFileInfo(opt.database).absoluteFilePath();
}

QString sessionUserName()
{
    const QString configured = ConfiguracaoInstalacao(QStringLiteral("USER_NAME"));
    return (configured.isEmpty() ? QStringLiteral("OPERADOR") : configured).toUpper();
}

QString sessionPassword() { return ConfiguracaoInstalacao(QStringLiteral("PASSWORD")); }
