#pragma once
// Opening an existing embedded database only once it is found fit, in one read of its schema:
// the check runs on the handle the connection reads the file with, before anything is written
// into it or created beside it (journal mode, side file, the layer's own tables), and the
// schema SQLite read for the check is the one the connection goes on with.
#include <QString>
#include <functional>
#include <future>
#include <memory>

struct sqlite3;

namespace platform::db {

class Connection;

// Why the file opened on `handle` cannot serve, or empty when it can. Only reads.
using FileCheck = std::function<QString(sqlite3* handle)>;

// The handle of an existing file opened, and the file's schema read into it, on a thread of
// its own ahead of the file's connection: korva-host's launcher starts it before it loads the
// program, so that SQLite reads the schema (several hundred objects, about a fifth of the
// start's critical path) beside the loading instead of after it. The handle is opened as the
// connection opens its own, and only read (nothing is written into the file or created beside
// it that reading it would not create). openCheckedFile of the same file takes the handle; a
// handle nobody took is closed when this is destroyed.
class EarlyFileOpen {
public:
    explicit EarlyFileOpen(const QString& file);
    ~EarlyFileOpen();
    EarlyFileOpen(const EarlyFileOpen&) = delete;
    EarlyFileOpen& operator=(const EarlyFileOpen&) = delete;

    const QString& file() const { return m_file; }
    // Waits for the open; the handle once (null when the open failed or it was taken).
    sqlite3* take();

private:
    QString m_file;
    std::future<sqlite3*> m_handle;
    bool m_taken = false;
};

// Connection::open of an existing file after `check` accepted it; when it refuses, the file
// is closed untouched, `refusal` holds its reason and the result is null. Other failures
// throw Error as Connection::open does. With `early` of the same file, the connection goes on
// with the handle it opened (or opens its own when that open failed).
std::unique_ptr<Connection> openCheckedFile(const QString& file, const FileCheck& check, QString& refusal,
                                            EarlyFileOpen* early = nullptr);

} // namespace platform::db
