#include "host/core/HostStart.h"

#include "platform/db/PasswordDigest.h"
#include "platform/db/Server.h"
#include "shell/instalacao/Instalacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>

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

namespace {

// korva-host/sais-de-login in the user's cache folder, whatever the program's name. One line a
// login: derivation, salt, user and database file, the last two percent-encoded. A line of
// an earlier version (its rounds in the place of the derivation) is not read: that login
// derives once against the file's digest, and the line is written anew.
QString saltsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("korva-host/sais-de-login"));
}

constexpr int kRememberedLogins = 40;

QByteArray keyOf(const QString& file, const QString& user)
{
    return QUrl::toPercentEncoding(user.toUpper()) + '\t' + QUrl::toPercentEncoding(QFileInfo(file).absoluteFilePath());
}

QList<QByteArray> rememberedLines()
{
    QFile f(saltsFile());
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1 << 20)
        return {};
    return f.readAll().split('\n');
}

} // namespace

std::optional<RememberedSalt> rememberedSalt(const QString& file, const QString& user)
{
    const QByteArray key = keyOf(file, user);
    for (const QByteArray& line : rememberedLines()) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 4 || parts[2] + '\t' + parts[3] != key)
            continue;
        if (!platform::db::isKnownDerivation(parts[0]) || parts[1].isEmpty())
            return std::nullopt;
        return RememberedSalt{parts[1], parts[0]};
    }
    return std::nullopt;
}

void rememberSalt(const QString& file, const QString& user, const RememberedSalt& salt)
{
    // A derivation the digests know holds no tab or line break.
    if (!platform::db::isKnownDerivation(salt.derivation) || salt.salt.isEmpty() || salt.salt.contains('\t') || salt.salt.contains('\n'))
        return;
    const QByteArray key = keyOf(file, user);
    const QByteArray first = salt.derivation + '\t' + salt.salt + '\t' + key;
    const QList<QByteArray> before = rememberedLines();
    if (!before.isEmpty() && before.first() == first)
        return;
    QByteArray text = first + '\n';
    int kept = 1;
    for (const QByteArray& line : before) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 4 || parts[2] + '\t' + parts[3] == key || kept >= kRememberedLogins)
            continue;
        text += line + '\n';
        ++kept;
    }
    // Written whole into a file of this process and renamed over the old one: a program
    // reading it at the same time sees the old list or the new one. Not synced to the disk
    // (a sync costs milliseconds here): a list lost or damaged by a crash reads as empty. A
    // cache folder that cannot be written loses nothing but the head start.
    const QString target = saltsFile();
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString fresh = target + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
    QFile out(fresh);
    // The owner's alone: it names the user's databases and logins.
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && out.write(text) == text.size()) {
        out.close();
        if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(target).constData()) == 0)
            return;
    }
    out.remove();
}
