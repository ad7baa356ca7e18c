/*
 * Opens the host's database file, filling it with demo data first when it does not exist, and
 * keeps the login that the session hand-over needs. User and password come from the installation's
 * settings, and open() stores them before it touches the file. A password from the settings is
 * proven against the database before the session's user and uid are set. The connection and
 * handOver() are meant for use after open() has returned true.
 */
#include "host/HostDatabase.h"

#include "bizdb/BizDb.h"
#include "shell/Instalacao.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString demoUser = QStringLiteral("OPERADOR");

// A password nobody knows, for the demo logins the installation gives none: upper-case
// letters and digits, which every password field of the database accepts.
QString randomPassword()
{
    // 24 letters and 8 digits, without I, O, 0 and 1, which are easily confused. sizeof also
    // counts the closing NUL, so the bound is 33 - 1 = 32 and the index runs from 0 to 31.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString p;
    for (int i = 0; i < 29; ++i)
        p += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet) - 1)]);
    return p;
}

QString settingOr(const QString& name, const QString& fallback)
{
    const QString v = ConfiguracaoInstalacao(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

// Qt builds this folder from the application's name, so the name must be set before the call.
QString defaultDatabasePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("korva.db"));
}

HostDatabase::HostDatabase() = default;
HostDatabase::~HostDatabase() = default;

// Valid only after open() succeeded: a failed open leaves no connection to dereference.
platform::db::Connection& HostDatabase::connection() { return *m_connection; }

bool HostDatabase::open(const QString& file)
{
    m_file = file;
    m_user = settingOr(QStringLiteral("USER_NAME"), demoUser).toUpper();
    m_password = ConfiguracaoInstalacao(QStringLiteral("PASSWORD"));
    try {
        if (!QFileInfo::exists(file)) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            bizdb::DemoLogins logins;
            logins.korvaPassword = settingOr(QStringLiteral("DEMO_KORVA_PASSWORD"), randomPassword());
            // The configured password also becomes the demo operator's, so that the proof below
            // can succeed on a file just created.
            logins.operadorPassword = m_password.isEmpty() ? randomPassword() : m_password;
            logins.rolePassword = settingOr(QStringLiteral("ROLE_PASSWORD"), randomPassword());
            bizdb::createDemoDatabase(file, logins);
            m_created = true;
        }
        m_connection = bizdb::open(file);
        // Runs only when the settings give a password; on a mismatch the connection is dropped, so
        // that no caller goes on with it.
        if (!m_password.isEmpty() && !m_connection->proveLogin(m_user, m_password)) {
            m_error = QStringLiteral("the user %1 and the password of the installation's settings do not match").arg(m_user);
            m_connection.reset();
            return false;
        }
        platform::db::SessionState& s = m_connection->session();
        s.user = m_user;
        s.uid = m_connection->scalar(QStringLiteral("SELECT uid FROM ora_user WHERE name = :1"), {m_user}).toLongLong();
    } catch (const std::exception& e) {
        m_error = QStringLiteral("could not open the database %1: %2").arg(file, QString::fromUtf8(e.what()));
        m_connection.reset();
        return false;
    }
    return true;
}

// Company and language keep HandOver's defaults of 1 unless the caller sets them.
HandOver HostDatabase::handOver() const
{
    HandOver h;
    h.serverName = m_file;
    h.userName = m_user;
    h.password = m_password;
    return h;
}
