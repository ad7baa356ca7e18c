#include "bizdb/Session.h"

namespace bizdb {

namespace {

// The package variable of korva.pkg_korva that holds the company.
const QString kCompany = QStringLiteral("korva.pkg_korva.empresa");

} // namespace

qint64 sessionCompany(platform::db::Connection& conn)
{
    return conn.session().packageState.value(kCompany, 1).toLongLong();
}

void setSessionCompany(platform::db::Connection& conn, qint64 company)
{
    conn.session().packageState.insert(kCompany, company);
}

} // namespace bizdb
