#pragma once
// What korva-host knows of its session before anything of it is loaded: the database the
// command line names and the login the installation's settings give.
#include "host/core/HostOptions.h"

#include <QByteArray>
#include <QString>
#include <optional>

// korva.db in the user's data folder (its folder is made when the database is opened).
QString defaultDatabasePath();
// The database the options name: the default file in the user's data folder, a server, or
// the file given (made absolute).
QString databaseAddress(const HostOptions& opt);
// The session's user: the installation's USER_NAME setting, else the demo database's user,
// in upper case as the logins are kept.
QString sessionUserName();
// The installation's PASSWORD setting (empty: the session's user is the installation's).
QString sessionPassword();

// The salt and derivation of a login's stored digest as the last login of that user on that
// database file found them, kept in the user's cache folder, so that the launcher can start
// deriving the password before it reads the file. A salt is no secret (it only makes two
// equal passwords' digests differ); the digest itself is never kept there. A salt that has
// changed since costs one derivation more: the program proves against the file's digest.
struct RememberedSalt {
    QByteArray salt;
    QByteArray derivation;   // platform::db::digestDerivation's text
};
std::optional<RememberedSalt> rememberedSalt(const QString& file, const QString& user);
// Keeps what `file`'s digest of `user` has now (the most recent logins first, a few dozen).
void rememberSalt(const QString& file, const QString& user, const RememberedSalt& salt);
