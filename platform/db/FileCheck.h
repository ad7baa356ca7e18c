#pragma once
// Opening an existing embedded database only once it is found fit, in one read of its schema:
// the check runs on the handle the connection reads the file with, before anything is written
// into it or created beside it (journal mode, side file, the layer's own tables), and the
// schema SQLite read for the check is the one the connection goes on with.
#include "platform/db/PasswordDigest.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>

struct sqlite3;

namespace platform::db {

class Connection;

// The first `size` bytes of `file` (fewer when it is shorter), or nullopt when it cannot be
// opened for reading. Read through SQLite's own file layer, never with a plain open and
// close: a process's POSIX locks on a file are dropped by the close of ANY descriptor of it,
// and the connections of this process hold theirs (a reader's shared lock in write-ahead
// mode, for its whole life); closed behind them, another program takes its turn as the last
// connection, checkpoints and removes the log while this one still writes (lost commits, a
// damaged file). SQLite keeps such a descriptor open until its locks on the file are gone.
// Every read of a database file's bytes outside a connection goes through here.
std::optional<QByteArray> readFileStart(const QString& file, int size);
// Whether `file` begins as an SQLite database does ("SQLite format 3", read as above).
bool startsAsSqliteFile(const QString& file);

// Why the file opened on `handle` cannot serve, or empty when it can. Only reads.
using FileCheck = std::function<QString(sqlite3* handle)>;

// The handle of an existing file opened, and the file's schema read into it, on a thread of
// its own ahead of the file's connection: korva-host's launcher starts it before it loads the
// program, so that SQLite reads the schema (several hundred objects, about a fifth of the
// start's critical path) beside the loading instead of after it. The handle is opened as the
// connection opens its own, and only read (nothing is written into the file or created beside
// it that reading it would not create). openCheckedFile of the same file takes the handle; a
// handle nobody took is closed when this is destroyed.
// Everything the launcher reads of the file before the program's connection is read on that
// one thread, one step after the other: the file's first bytes (readFileStart; no handle is
// opened for a file that is not an SQLite database), then the schema, then the stored digest
// of `digestOf` (a login's salt, for startDerivationFromFile). No second handle of the file is
// opened or closed beside it while it takes its locks.
class EarlyFileOpen {
public:
    struct Opened {
        sqlite3* handle = nullptr;                 // null when the open failed
        std::optional<QByteArray> start;           // the first 16 bytes; nullopt: unreadable
        std::optional<PasswordDigest> digest;      // of `digestOf`, when the file keeps one
    };
    explicit EarlyFileOpen(const QString& file, const QString& digestOf = {});
    ~EarlyFileOpen();
    EarlyFileOpen(const EarlyFileOpen&) = delete;
    EarlyFileOpen& operator=(const EarlyFileOpen&) = delete;

    const QString& file() const { return m_file; }
    // The user whose digest the open reads (upper case; empty: none).
    const QString& digestOf() const { return m_digestOf; }
    // Waits for the open; the handle once (null when the open failed or it was taken).
    sqlite3* take();
    // Waits for the open; the file's first 16 bytes as it read them (nullopt: unreadable).
    std::optional<QByteArray> fileStart();
    // What the open found, for a thread that waits for it (the handle is not its to use).
    std::shared_future<Opened> opened() const { return m_opened; }

private:
    QString m_file;
    QString m_digestOf;
    std::shared_future<Opened> m_opened;
    bool m_taken = false;
};

// Connection::open of an existing file after `check` accepted it; when it refuses, the file
// is closed untouched, `refusal` holds its reason and the result is null. Other failures
// throw Error as Connection::open does. With `early` of the same file, the connection goes on
// with the handle it opened (or opens its own when that open failed).
std::unique_ptr<Connection> openCheckedFile(const QString& file, const FileCheck& check, QString& refusal,
                                            EarlyFileOpen* early = nullptr);

} // namespace platform::db
