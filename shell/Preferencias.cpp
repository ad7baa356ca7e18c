/*
 * Reads and writes single text values in a per-user INI file. Both directions build the path and
 * clean the names alike, so a value written is found again.
 */
#include "shell/Preferencias.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString arquivoPreferencias()
{
    const QString outro = qEnvironmentVariable("KORVA_PREFERENCIAS");
    // A variable set to nothing counts as unset.
    if (!outro.isEmpty())
        return outro;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korva/preferencias.ini");
}

// Group and field names keep letters, digits and "_" (a "/" would nest groups).
QString nome(const QString& s)
{
    // Different names can meet: "a/b" and "a b" both become "a_b".
    QString r;
    for (const QChar c : s)
        r += c.isLetterOrNumber() || c == u'_' ? c : QChar(u'_');
    return r;
}

} // namespace

QString PreferenciaUsuario(const QString& chave, const QString& campo)
{
    const QString arquivo = arquivoPreferencias();
    if (!QFileInfo::exists(arquivo))
        return {};
    QSettings s(arquivo, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        return {};
    return s.value(nome(chave) + u'/' + nome(campo)).toString();
}

bool GravaPreferenciaUsuario(const QString& chave, const QString& campo, const QString& valor)
{
    const QString arquivo = arquivoPreferencias();
    if (!QDir().mkpath(QFileInfo(arquivo).absolutePath()))
        return false;
    QSettings s(arquivo, QSettings::IniFormat);
    s.setValue(nome(chave) + u'/' + nome(campo), valor);
    // setValue only changes memory; sync writes the file, so the status read after it tells
    // whether the write worked.
    s.sync();
    return s.status() == QSettings::NoError;
}
