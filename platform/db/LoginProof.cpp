#include "platform/db/LoginProof.h"

#include "platform/db/Errors.h"
#include "platform/db/FileCheck.h"
#include "platform/db/SqliteBackend.h"

#include <QFileInfo>
#include <future>
#include <memory>
#include <sqlite3.h>

namespace platform::db {

std::optional<PasswordDigest> readStoredDigest(sqlite3* handle, const char* table, const QString& name)
{
    const QByteArray sql = QByteArray("SELECT salt, hash FROM main.") + table + " WHERE name = ?1";
    sqlite3_stmt* st = nullptr;
    // A file without the table keeps no digest; any other failure (a busy or damaged file, a
    // read error) is no answer about the user and is said as what it is.
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(handle);
        const QString msg = storageError(handle, code);
        sqlite3_finalize(st);
        if (code == SQLITE_ERROR)
            return std::nullopt;
        throw Error(msg, QString::fromUtf8(sql));
    }
    const QByteArray n = name.toUpper().toUtf8();
    sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    std::optional<PasswordDigest> found;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        found = PasswordDigest{QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0)),
                               QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1))};
    const QString msg = rc == SQLITE_ROW || rc == SQLITE_DONE ? QString() : storageError(handle, sqlite3_extended_errcode(handle));
    sqlite3_finalize(st);
    if (!msg.isEmpty())
        throw Error(msg, QString::fromUtf8(sql));
    return found;
}

namespace {

// The key of `password` derived against the digest the early open read, on a thread of its
// own once that open is over (`early` keeps nothing of the open's handle).
StartedDerivation deriveWhenRead(std::shared_future<EarlyFileOpen::Opened> early, const QString& user, const QString& password,
                                 std::shared_ptr<EarlyFileOpen> owned = {})
{
    auto derive = [early, password, owned = std::move(owned)]() mutable {
        StartedDerivation::Outcome outcome;
        const std::optional<PasswordDigest> digest = early.get().digest;
        owned.reset();   // a handle of its own, closed on this thread once read
        if (digest) {
            outcome.salt = digest->salt;
            outcome.derivation = digestDerivation(digest->hash);
            if (!outcome.derivation.isEmpty())
                outcome.key = derivedKey(password, outcome.salt, outcome.derivation);
        }
        return outcome;
    };
    return StartedDerivation{user.toUpper(), password, std::async(std::launch::async, std::move(derive)).share()};
}

} // namespace

std::optional<StartedDerivation> startDerivationFromFile(const QString& file, const QString& user, const QString& password)
{
    // Only a file the program itself would open: a writable SQLite file. Its journal is the
    // program's (write-ahead), which a reader shares with the writers of the moment.
    const QFileInfo info(file);
    if (password.isEmpty() || !info.isFile() || !info.isWritable() || !startsAsSqliteFile(file))
        return std::nullopt;
    auto early = std::make_shared<EarlyFileOpen>(info.absoluteFilePath(), user);
    const std::shared_future<EarlyFileOpen::Opened> opened = early->opened();
    return deriveWhenRead(opened, user, password, std::move(early));
}

std::optional<StartedDerivation> startDerivationFromFile(EarlyFileOpen& early, const QString& user, const QString& password)
{
    if (password.isEmpty() || early.digestOf().isEmpty() || early.digestOf() != user.toUpper())
        return std::nullopt;
    return deriveWhenRead(early.opened(), user, password);
}

StartedDerivation startDerivation(const QString& user, const QString& password, const QByteArray& salt,
                                  const QByteArray& derivation)
{
    auto derive = [password, salt, derivation] {
        return StartedDerivation::Outcome{salt, derivation, derivedKey(password, salt, derivation)};
    };
    return StartedDerivation{user.toUpper(), password, std::async(std::launch::async, std::move(derive)).share()};
}

} // namespace platform::db
