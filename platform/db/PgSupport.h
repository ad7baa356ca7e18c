#pragma once
// The support objects of a PostgreSQL business database (PgSupport.cpp). Internal to the
// layer.

namespace platform::db {

// Raised with every change of the support script: a database set up by an older one is
// brought up to date at its next open.
inline constexpr int kPgSupportVersion = 4;

// The script (several statements) that creates or replaces them; run in one transaction.
const char* pgSupportSql();

} // namespace platform::db
