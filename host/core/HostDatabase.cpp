#include "host/core/HostDatabase.h"

#include "bizdb/BizDb.h"
#include "shell/instalacao/Instalacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/FileCheck.h"
#include "platform/db/LoginProof.h"
#include "platform/db/Server.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <sqlite3.h>

namespace {

const QString demoUser = QStringLiteral("OPERADOR");

// Whether the tables only this system's databases hold are in the file open on `handle`.
bool holdsSystemTables(sqlite3* handle)
{
    sqlite3_stmt* st = nullptr;
    bool ours = false;
    if (sqlite3_prepare_v2(handle,
                           "SELECT count(*) FROM sqlite_master WHERE type = 'table'"
                           " AND lower(name) IN ('ora_user', 'korva.korva_session', 'korva_fis.empresa')",
                           -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        ours = sqlite3_column_int(st, 0) == 3;
    sqlite3_finalize(st);
    return ours;
}

const QString notOurs = QStringLiteral("não é um banco de dados do sistema");

// Why an existing file cannot serve as this system's database, as far as can be told without
// reading it as a database, or empty. A file without write permission is refused even for a
// user (root) whom the system would let write it: the session writes its hand-over rows.
// Such a file is read here, opened immutable, so that SQLite creates no journal, write-ahead
// log or shared-memory file beside it (no other handle of it is open in the process then: the
// launcher opens none early for a file it may not write); a writable one is checked by the
// open itself (openExisting), which then reads the schema once for both. The file's first
// bytes are the ones the early open read, else read through the database layer: never a
// plain open and close of the file, which would drop the locks of the early open's handle.
QString refusalBeforeOpening(const QString& file, platform::db::EarlyFileOpen* early)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("não é um arquivo");
    const std::optional<QByteArray> header =
        early && early->file() == file ? early->fileStart() : platform::db::readFileStart(file, 16);
    if (!header)
        return QStringLiteral("não pode ser lido");
    if (*header != QByteArray("SQLite format 3", 16))
        return info.size() == 0 ? QStringLiteral("está vazio e não é um banco de dados do sistema") : notOurs;
    const QFileDevice::Permissions bits = QFile::permissions(file);
    if (info.isWritable() && (bits & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)))
        return {};
    sqlite3* h = nullptr;
    const QByteArray uri = "file:" + QUrl::fromLocalFile(info.absoluteFilePath()).path(QUrl::FullyEncoded).toUtf8()
                           + "?immutable=1";
    const bool ours = sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK
                      && holdsSystemTables(h);
    sqlite3_close_v2(h);
    return ours ? QStringLiteral("é somente leitura; a sessão precisa gravar nele") : notOurs;
}

// An existing file of this system opened with its routines (as bizdb::open does), its tables
// checked on the connection's own handle before anything is written; null with `refusal` set
// when the file is not one.
std::unique_ptr<platform::db::Connection> openExisting(const QString& file, QString& refusal,
                                                       platform::db::EarlyFileOpen* early)
{
    refusal = refusalBeforeOpening(file, early);
    if (!refusal.isEmpty())
        return nullptr;
    auto conn = platform::db::openCheckedFile(
        file, [](sqlite3* handle) { return holdsSystemTables(handle) ? QString() : notOurs; }, refusal, early);
    if (conn)
        bizdb::registerRoutines(*conn);
    return conn;
}

// Moves a finished file over the target in one step (rename within one folder).
bool moveInto(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void removeWithSideFiles(const QString& file)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal"),
                                  QStringLiteral(".autonomous"), QStringLiteral(".autonomous-wal"),
                                  QStringLiteral(".autonomous-shm"), QStringLiteral(".autonomous-journal")})
        QFile::remove(file + suffix);
}

// What a creation killed half way left beside `file`: the temporary database and its side
// files ("korva.db.novo-XXXXXX", "...novo-XXXXXX.autonomous", "-wal", ...). Called with the
// creation lock held, so that no other program is building one right now.
QStringList abandonedCreations(const QString& file)
{
    const QFileInfo info(file);
    const QDir dir = info.absoluteDir();
    QStringList out;
    for (const QString& name : dir.entryList({info.fileName() + QStringLiteral(".novo-*")}, QDir::Files | QDir::Hidden))
        out << dir.filePath(name);
    return out;
}

bool hasAbandonedCreations(const QString& file) { return !abandonedCreations(file).isEmpty(); }

void removeAbandonedCreations(const QString& file)
{
    for (const QString& f : abandonedCreations(file)) QFile::remove(f);
}

// The progress of a new database, in a dialog while the host has a screen (none offscreen:
// the unseen import and the screenshots are never seen). Cancelling stops the creation,
// which leaves nothing.
class CreationProgress {
public:
    CreationProgress()
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())
            || QGuiApplication::platformName() == QLatin1String("offscreen"))
            return;
        m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Criando o banco de dados de demonstração..."),
                                                     QStringLiteral("Cancelar"), 0, 100);
        m_dialog->setObjectName(QStringLiteral("F_Criacao_Banco"));
        m_dialog->setWindowTitle(QStringLiteral("Banco de dados"));
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoClose(false);
        m_dialog->setValue(0);
    }
    // False when the user cancelled.
    bool step(int done, int total)
    {
        if (!m_dialog) return true;
        m_dialog->setMaximum(total);
        m_dialog->setValue(done);
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// A new demo database built in a temporary file beside `file` and renamed into place only
// when its schema, demo data and users are complete: a failed build leaves nothing behind
// and never a half-built file under the target's name.
void createInPlace(const QString& file, const bizdb::DemoLogins& logins)
{
    QString temporary;
    {
        QTemporaryFile t(file + QStringLiteral(".novo-XXXXXX"));
        t.setAutoRemove(false);
        if (!t.open())
            throw platform::db::Error(QStringLiteral("a pasta não permite criar o banco de dados (%1)").arg(t.errorString()));
        temporary = t.fileName();
    }
    QFile::remove(temporary);   // the database layer creates the file itself
    try {
        CreationProgress progress;
        bizdb::createDemoDatabase(temporary, logins, [&](int done, int total) { return progress.step(done, total); });
    } catch (...) {
        removeWithSideFiles(temporary);
        throw;
    }
    // The side file first: once the database has its name, its side file is there too.
    const bool moved = moveInto(temporary + QStringLiteral(".autonomous"), file + QStringLiteral(".autonomous"))
                       && moveInto(temporary, file);
    if (!moved) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        removeWithSideFiles(temporary);
        throw platform::db::Error(QStringLiteral("não foi possível pôr o banco de dados novo no lugar (%1)").arg(why));
    }
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".autonomous-wal"),
                                  QStringLiteral(".autonomous-shm")})
        QFile::remove(temporary + suffix);
}

// The layer's own message without its lead-in, which names the file again.
QString withoutPath(const QString& message, const QString& file)
{
    const QString leadIn = QStringLiteral("Não foi possível abrir o banco de dados %1: ").arg(file);
    return message.startsWith(leadIn) ? message.mid(leadIn.size()) : message;
}

} // namespace

HostDatabase::HostDatabase() = default;

void HostDatabase::useStartedDerivation(const platform::db::StartedDerivation* started) { m_started = started; }
void HostDatabase::useEarlyFileOpen(platform::db::EarlyFileOpen* early) { m_earlyFile = early; }
HostDatabase::~HostDatabase() = default;

platform::db::Connection& HostDatabase::connection() { return *m_connection; }

bool HostDatabase::open(const QString& address) { return openProvingLater(address) && finishLogin(); }

bool HostDatabase::finishLogin()
{
    if (!m_connection)
        return false;
    if (!m_pendingLogin)
        return true;
    const auto proof = std::exchange(m_pendingLogin, {});
    try {
        if (!proof()) {
            m_error = QStringLiteral("o usuário %1 e a senha da configuração da instalação não conferem").arg(m_user);
            m_connection.reset();
            return false;
        }
        // The salt the proof used, for the next start's launcher (HostStart.h).
        if (!m_password.isEmpty() && !platform::db::isServerAddress(m_file)) {
            const auto [salt, derivation] = platform::db::derivationOf(*m_connection, m_user);
            rememberSalt(m_file, m_user, {salt, derivation});
        }
        platform::db::SessionState& s = m_connection->session();
        s.user = m_user;
        s.uid = m_connection->scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = :1"), {m_user}).toLongLong();
    } catch (const platform::db::Error& e) {
        m_error = QStringLiteral("não foi possível abrir o banco de dados %1: %2").arg(m_file, withoutPath(e.message(), m_file));
        m_connection.reset();
        return false;
    } catch (const std::exception& e) {
        m_error = QStringLiteral("não foi possível abrir o banco de dados %1: %2")
                      .arg(m_file, withoutPath(QString::fromUtf8(e.what()), m_file));
        m_connection.reset();
        return false;
    }
    return true;
}

bool HostDatabase::opensWithoutApplication(const QString& address)
{
    return !platform::db::isServerAddress(address) && QFileInfo(address).isFile() && !hasAbandonedCreations(address);
}

bool HostDatabase::openProvingLater(const QString& address)
{
    m_pendingLogin = {};
    // A server address is shown without a password it may carry (it is refused anyway).
    const QString file = platform::db::isServerAddress(address) ? platform::db::addressForDisplay(address) : address;
    m_file = file;
    m_user = sessionUserName();
    m_password = sessionPassword();
    try {
      if (platform::db::isServerAddress(file)) {
        // A database on a server, shared by the workstations: created beforehand by
        // scripts/create-server-db.sh, never here. The server's password is the
        // installation's DATABASE_PASSWORD setting (else libpq's ~/.pgpass).
        // The open only reads: the schema, its version and the server's functions are the
        // administrator's (scripts/create-server-db.sh, scripts/upgrade-server-db.sh).
        // The time limit of a statement, in seconds (0: none), from DATABASE_STATEMENT_TIMEOUT.
        if (const QString limite = ConfiguracaoInstalacao(QStringLiteral("DATABASE_STATEMENT_TIMEOUT")).trimmed(); !limite.isEmpty()) {
            bool ok = false;
            const int segundos = limite.toInt(&ok);
            if (!ok || segundos < 0) {
                m_error = QStringLiteral("a configuração DATABASE_STATEMENT_TIMEOUT deve ser um número de segundos (0: sem "
                                         "limite), não \"%1\"")
                              .arg(limite);
                return false;
            }
            platform::db::setServerStatementTimeout(segundos);
        }
        m_connection = bizdb::openServer(address, SenhaServidorInstalacao());
        const QString why = bizdb::serverRefusal(*m_connection);
        if (!why.isEmpty()) {
            m_error = QStringLiteral("o banco de dados %1 %2; nada foi alterado nele").arg(file, why);
            m_connection.reset();
            return false;
        }
      } else {
        QDir().mkpath(QFileInfo(file).absolutePath());
        // One program at a time creates the database or clears what a killed creation left;
        // a program that finds another creating it waits, then opens what that one made.
        std::unique_ptr<QLockFile> creation;
        if (!QFileInfo::exists(file) || hasAbandonedCreations(file)) {
            creation = std::make_unique<QLockFile>(file + QStringLiteral(".criacao.lock"));
            creation->setStaleLockTime(0);
            if (creation->tryLock(QFileInfo::exists(file) ? 0 : 15 * 60 * 1000))
                removeAbandonedCreations(file);
            else if (creation->error() == QLockFile::LockFailedError && !QFileInfo::exists(file))
                throw platform::db::Error(QStringLiteral("outro programa está criando o banco de dados"));
        }
        if (!QFileInfo::exists(file)) {
            // The installation's password is the session user's; a login the settings give
            // no password gets one nobody knows (a digest no password proves).
            bizdb::DemoLogins logins;
            logins.korvaPassword = ConfiguracaoInstalacao(QStringLiteral("DEMO_KORVA_PASSWORD"));
            logins.korvaUnknown = logins.korvaPassword.isEmpty();
            const auto passwordOf = [&](const QString& user) { return m_user == user ? m_password : QString(); };
            logins.operadorPassword = passwordOf(demoUser);
            logins.operadorUnknown = logins.operadorPassword.isEmpty();
            logins.supervisorPassword = passwordOf(QStringLiteral("SUPERVISOR"));
            logins.supervisorUnknown = logins.supervisorPassword.isEmpty();
            logins.rolePassword = ConfiguracaoInstalacao(QStringLiteral("ROLE_PASSWORD"));
            logins.roleUnknown = logins.rolePassword.isEmpty();
            createInPlace(file, logins);
            m_created = true;
            m_connection = bizdb::open(file);
        } else {
            QString why;
            m_connection = openExisting(file, why, m_earlyFile);
            if (!m_connection) {
                m_error = QStringLiteral("o arquivo %1 %2; nada foi alterado nele").arg(file, why);
                return false;
            }
            // A file of an older version is copied beside itself and upgraded; a newer one
            // is left alone.
            if (const int stored = bizdb::storedSchemaVersion(*m_connection); stored > bizdb::schemaVersion()) {
                m_error = QStringLiteral("o arquivo %1 está na versão %2 do esquema, mais nova que a deste programa (versão %3); "
                                         "nada foi alterado nele")
                              .arg(file)
                              .arg(stored)
                              .arg(bizdb::schemaVersion());
                m_connection.reset();
                return false;
            }
            bizdb::upgradeFile(*m_connection);
        }
      }
        // The proof (a slow derivation) runs on its own thread; without a password the
        // session's user is the installation's, as before.
        m_pendingLogin = m_password.isEmpty() ? std::function<bool()>([] { return true; })
                                              : platform::db::startLoginProof(*m_connection, m_user, m_password, m_started);
    } catch (const platform::db::Error& e) {
        m_error = QStringLiteral("não foi possível abrir o banco de dados %1: %2").arg(file, withoutPath(e.message(), file));
        m_connection.reset();
        return false;
    } catch (const std::exception& e) {
        m_error = QStringLiteral("não foi possível abrir o banco de dados %1: %2")
                      .arg(file, withoutPath(QString::fromUtf8(e.what()), file));
        m_connection.reset();
        return false;
    }
    return true;
}

bool HostDatabase::companyAllowed(int company)
{
    return m_connection
        ->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.empresa"
                                " WHERE codigo_empresa = :1 AND korva.permissao_empresa(codigo_empresa) = 1"),
                 {company})
        .toInt() == 1;
}

HandOver HostDatabase::handOver() const
{
    HandOver h;
    h.serverName = m_file;
    h.userName = m_user;
    h.password = m_password;
    return h;
}
