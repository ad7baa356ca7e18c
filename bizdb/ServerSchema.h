#pragma once
// The schema files on a PostgreSQL server (ServerSchema.cpp).
#include "platform/db/Connection.h"

#include <QStringList>
#include <functional>

namespace bizdb {

// Runs the (folded) schema files on a server connection. The file creates a view whatever
// it reads; the server checks the tables and columns a view reads when it is created, and
// the files create views before the tables of later files, or redefine a view with other
// columns. So the tables, indexes and sequences run as written, file by file, and the views
// afterwards, each in its last definition, in the order those definitions come, a view that
// reads one not made yet waiting for it. `fileDone(i)` hears each file; an error names the
// file of the failing statement.
void runSchemaOnServer(platform::db::Connection& conn, const QStringList& files, const QStringList& texts,
                       const std::function<void(qsizetype)>& fileDone);

} // namespace bizdb
