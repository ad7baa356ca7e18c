#include "host/core/HostSession.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

namespace {
const QString prefix = QStringLiteral("*BDE*");

void pragma(platform::db::Connection& connection, const char* sql)
{
    sqlite3_exec(connection.handle(), sql, nullptr, nullptr, nullptr);
}

// A deleted row stays readable in the file's free space and in the write-ahead log until
// SQLite reuses those bytes. The rows this host writes never carry the password (it travels
// in the connection's memory), but a PASSWORD row with a value may be one a process of an
// earlier version left: its bytes are overwritten when it is deleted, and the log that still
// holds it is checkpointed and emptied once it is gone. Rows without a password cost no
// checkpoint (each one syncs the log and the file, milliseconds on a virtual disk).
bool holdsPassword(platform::db::Connection& connection)
{
    return connection
               .scalar(QStringLiteral("select count(*) from korva.korva_session"
                                      " where name = '*BDE*PASSWORD' and c_value is not null"))
               .toLongLong() > 0;
}

void forgetDeletedRows(platform::db::Connection& connection)
{
    if (!connection.inTransaction())
        pragma(connection, "PRAGMA wal_checkpoint(TRUNCATE)");
}
} // namespace

std::vector<std::pair<QString, QString>> HandOver::rows() const
{
    return {
        {QStringLiteral("SERVER NAME"), serverName},
        {QStringLiteral("USER NAME"), userName},
        {QStringLiteral("PASSWORD"), QString()},
        {QStringLiteral("DEFAULT COMPANY"), QString::number(company)},
        {QStringLiteral("LANGUAGE"), QString::number(language)},
    };
}

qint64 clearHandOver(platform::db::Connection& connection)
{
    connection.session().packageState.remove(QString::fromLatin1(kHandOverPasswordState));
    pragma(connection, "PRAGMA secure_delete = ON");
    const bool password = holdsPassword(connection);
    const qint64 deleted =
        connection.execute(QStringLiteral("delete from korva.korva_session where name like '*BDE*%'"));
    if (password)
        forgetDeletedRows(connection);
    return deleted;
}

void writeHandOver(platform::db::Connection& connection, const HandOver& h)
{
    // Also for the module's DBSync, which deletes the rows through this connection.
    pragma(connection, "PRAGMA secure_delete = ON");
    clearHandOver(connection);
    connection.session().packageState.insert(QString::fromLatin1(kHandOverPasswordState), h.password);
    qint64 order = 0;
    for (const auto& [name, value] : h.rows())
        connection.execute(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:1, :2, :3)"),
                           {prefix + name, value, ++order});
}

HandOverGuard::~HandOverGuard()
{
    try {
        clearHandOver(m_connection);
    } catch (...) {
        // The connection is gone; there is nothing left to clear through it.
    }
}
