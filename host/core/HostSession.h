#pragma once
// The host's side of the session hand-over: the rows "*BDE*<PARAMETER>" of
// korva.korva_session that the module's DBSync reads and deletes.
#include <QString>
#include <utility>
#include <vector>

namespace platform::db { class Connection; }

struct HandOver {
    QString serverName;   // the database file
    QString userName;
    QString password;     // never printed, never written into the database (see writeHandOver)
    int company = 1;
    int language = 1;

    // NAME, value in the order written (n_value 1, 2, ...); PASSWORD with an empty value.
    std::vector<std::pair<QString, QString>> rows() const;
};

// The package state of the connection under which the host hands the password over in
// memory: the PASSWORD row itself stays empty, since whatever a row holds reaches the
// write-ahead log at once, and a process killed before the rows are cleared would leave it
// there. DBSync takes the password from here into its parameter list and clears it.
inline constexpr const char* kHandOverPasswordState = "*BDE*PASSWORD";

// Deletes every hand-over row (left by this session or by one that ended before its
// hand-over), then writes the rows of `h`, PASSWORD empty, and puts the password into the
// connection's package state (kHandOverPasswordState). Each statement commits by itself.
// From then on the connection overwrites what it deletes (SQLite's secure_delete).
void writeHandOver(platform::db::Connection& connection, const HandOver& h);
// Deletes every hand-over row, and empties the write-ahead log that still holds them when one
// of them held a password (left by an earlier version); returns how many rows there were.
qint64 clearHandOver(platform::db::Connection& connection);

// Clears the hand-over rows when it goes out of scope, whatever DBSync did, so that the
// password never stays in the table after the hand-over.
class HandOverGuard {
public:
    explicit HandOverGuard(platform::db::Connection& connection) : m_connection(connection) {}
    ~HandOverGuard();
    HandOverGuard(const HandOverGuard&) = delete;
    HandOverGuard& operator=(const HandOverGuard&) = delete;

private:
    platform::db::Connection& m_connection;
};
