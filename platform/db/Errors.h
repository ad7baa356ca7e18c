#pragma once
// Failures of the database layer, and the silent abort every layer shares.
#include <QString>
#include <exception>
#include <stdexcept>

namespace platform::db {

// A database failure: the database's own message and the statement that caused it.
class Error : public std::runtime_error {
public:
    Error(const QString& message, const QString& sql = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql) {}
    const QString& message() const { return m_message; }
    const QString& sql() const { return m_sql; }

private:
    QString m_message;
    QString m_sql;
};

// The connection to the database server was lost, or the server did not answer within the
// connection's time limits, while work was under way: what the open transaction held is
// undone by the server. Never a warning to go on from: the unit of work it belongs to fails.
class ConnectionLost : public Error {
public:
    using Error::Error;
};

// LOCK TABLE on a server did not get its table lock in time (another workstation holds it):
// the statement is undone alone, the transaction goes on.
class TableBusy : public Error {
public:
    using Error::Error;
};

// Stops an operation without a message (the one shown already, or none is due).
// Dataset events throw it to refuse a post, a delete or a scroll; the handler
// firewall of the user interface swallows it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void abort() { throw Abort(); }

} // namespace platform::db
