#pragma once
// The host's embedded business database: opened, or created with the demo data when the
// file does not exist yet, and the session's user.
#include "host/core/HostSession.h"
#include "host/core/HostStart.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform::db {
class Connection;
class EarlyFileOpen;
struct StartedDerivation;
}

class HostDatabase {
public:
    HostDatabase();
    ~HostDatabase();

    // Opens the file, creating it with the demo data when it does not exist (built beside
    // it and renamed into place once complete); false with error() when it cannot. An
    // existing file that is not a database of this system, or that is read-only, is
    // refused and left as it was, with no side file created next to it. The session's user is the installation's USER_NAME setting
    // (else the demo database's user); its PASSWORD setting, when given, must prove.
    bool open(const QString& file);
    // open() whose login proof goes on while the caller loads what needs no login: the
    // database is open on return, its user not yet proven; finishLogin() waits for the proof
    // and must succeed before the connection is used for the session.
    bool openProvingLater(const QString& file);
    // Whether openProvingLater(address) can run before the Qt application exists: an existing
    // file with nothing a killed creation left beside it (a creation shows its progress).
    static bool opensWithoutApplication(const QString& address);
    bool finishLogin();
    // A derivation of the session's login that the launcher started before the program was
    // loaded (or null): the login's proof waits for it instead of deriving again when it was
    // of the same user and password against the digest the open reads. Kept by the caller
    // until finishLogin().
    void useStartedDerivation(const platform::db::StartedDerivation* started);
    // The file the launcher began to open before the program was loaded (or null): an open
    // of that file goes on with its handle. Kept by the caller while this is open.
    void useEarlyFileOpen(platform::db::EarlyFileOpen* early);
    QString error() const { return m_error; }
    bool created() const { return m_created; }

    platform::db::Connection& connection();
    // The company exists and the session's user may work in it (korva.permissao_empresa).
    bool companyAllowed(int company);
    // What the host hands over for this session (company and language at their defaults).
    HandOver handOver() const;

private:
    std::unique_ptr<platform::db::Connection> m_connection;
    QString m_file;
    QString m_user;
    QString m_password;
    QString m_error;
    bool m_created = false;
    std::function<bool()> m_pendingLogin;
    const platform::db::StartedDerivation* m_started = nullptr;
    platform::db::EarlyFileOpen* m_earlyFile = nullptr;
};
