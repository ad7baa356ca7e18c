/*
 * Writes the session's parameters as prefixed rows of korva.korva_session and deletes them again.
 * Writing clears earlier rows first, and HandOverGuard clears once more when its scope ends.
 */
#include "host/HostSession.h"

#include "platform/db/Connection.h"

namespace {
// Must agree with the pattern in clearHandOver, or the rows written would not be deleted. The
// asterisks are literal in LIKE; only % is a wildcard there.
const QString prefix = QStringLiteral("*BDE*");
}

std::vector<std::pair<QString, QString>> HandOver::rows() const
{
    return {
        {QStringLiteral("SERVER NAME"), serverName},
        {QStringLiteral("USER NAME"), userName},
        {QStringLiteral("PASSWORD"), password},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
    };
}

qint64 clearHandOver(platform::db::Connection& connection)
{
    return connection.execute(QStringLiteral("delete from korva.korva_session where name like '*BDE*%'"));
}

void writeHandOver(platform::db::Connection& connection, const HandOver& h)
{
    clearHandOver(connection);
    qint64 order = 0;
    // n_value follows the order of rows(): "*BDE*SERVER NAME" gets 1 and "*BDE*LANGUAGE" gets 5.
    for (const auto& [name, value] : h.rows())
        connection.execute(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:1, :2, :3)"),
                           {prefix + name, value, ++order});
}

HandOverGuard::~HandOverGuard()
{
    // An exception leaving a destructor would end the program, so a failed delete is swallowed.
    try {
        clearHandOver(m_connection);
    } catch (...) {
        // The connection is gone; there is nothing left to clear through it.
    }
}
