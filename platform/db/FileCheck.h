#pragma once
// Opening an existing embedded database only once it is found fit, in one read of its schema:
// the check runs on the handle the connection reads the file with, before anything is written
// into it or created beside it (journal mode, side file, the layer's own tables), and the
// schema SQLite read for the check is the one the connection goes on with.
#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace platform::db {

class Connection;

// Why the file opened on `handle` cannot serve, or empty when it can. Only reads.
using FileCheck = std::function<QString(sqlite3* handle)>;

// Connection::open of an existing file after `check` accepted it; when it refuses, the file
// is closed untouched, `refusal` holds its reason and the result is null. Other failures
// throw Error as Connection::open does.
std::unique_ptr<Connection> openCheckedFile(const QString& file, const FileCheck& check, QString& refusal);

} // namespace platform::db
