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
    QString password;     // never printed; gone from the table once the hand-over is over
    int company = 1;
    int language = 1;

    // NAME, value in the order written (n_value 1, 2, ...).
    std::vector<std::pair<QString, QString>> rows() const;
};

// Deletes every hand-over row (left by this session or by one that ended before its
// hand-over), then writes the rows of `h`. Each statement commits by itself. From then on
// the connection overwrites what it deletes (SQLite's secure_delete), so that the rows
// DBSync deletes leave no readable password in the file.
void writeHandOver(platform::db::Connection& connection, const HandOver& h);
// Deletes every hand-over row and empties the write-ahead log that still holds them;
// returns how many rows there were.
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
