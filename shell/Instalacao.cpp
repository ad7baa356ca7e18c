/*
 * Reads one installation setting as text: an environment variable wins over the INI file, and a
 * setting found in neither place comes back empty.
 */
#include "shell/Instalacao.h"

#include <QSettings>
#include <QStandardPaths>

QString ConfiguracaoInstalacao(const QString& Nome)
{
    const QByteArray variavel = "KORVA_" + Nome.toUpper().toLatin1();
    // Set but empty still wins: the file is not read.
    if (qEnvironmentVariableIsSet(variavel.constData()))
        return qEnvironmentVariable(variavel.constData());
    QString arquivo = qEnvironmentVariable("KORVA_CONFIG");
    if (arquivo.isEmpty())
        arquivo = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/korva/korva.ini");
    QSettings ini(arquivo, QSettings::IniFormat);
    return ini.value(QStringLiteral("instalacao/") + Nome.toLower()).toString();
}
