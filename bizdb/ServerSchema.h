#pragma once
// The schema files on a PostgreSQL server (ServerSchema.cpp) and the pieces of the
// creation and the upgrade internal to bizdb.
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

// The business schemas (korva, korva_mat, ...) on the server, those missing created.
void createServerSchemas(platform::db::Connection& conn);

// The functions of server/rotinas.sql created or replaced, and the version they carry.
void installServerRoutines(platform::db::Connection& conn);
int serverRoutinesVersion();

// Writes this program's schema version into korva.versao_esquema (Upgrade.cpp).
void writeSchemaVersion(platform::db::Connection& conn);

} // namespace bizdb
