#pragma once
// The business session of a connection: what korva.pkg_korva keeps for the session, read
// and set by the host and the routines alike.
#include "platform/db/Connection.h"

namespace bizdb {

// The session company (korva.pkg_korva.get_empresa / set_empresa): 1 until set.
qint64 sessionCompany(platform::db::Connection& conn);
void setSessionCompany(platform::db::Connection& conn, qint64 company);

} // namespace bizdb
