#pragma once
// The earliest schema the upgrade takes (version 1): the schema files as they stood before
// the database kept its version, kept in tests/bizdb/data/esquema-v1.
#include "platform/db/Connection.h"

#include <memory>

namespace korva::test {

// The schema of version 1 in an open, empty database (a file or a server's), routines
// registered, in one transaction.
void createSchemaVersion1(platform::db::Connection& conn);

// A new file of version 1 (no rows) at `path`.
std::unique_ptr<platform::db::Connection> newVersion1File(const QString& path);

} // namespace korva::test
