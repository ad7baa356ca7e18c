#pragma once
// What korva-host knows of its session before anything of it is loaded: the database the
// command line names and the login the installation's settings give.
#include "host/core/HostOptions.h"

#include <QString>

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
