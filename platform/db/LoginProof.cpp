#include "platform/db/LoginProof.h"

#include <QFile>
#include <QFileInfo>
#include <future>
#include <sqlite3.h>

namespace platform::db {

std::optional<PasswordDigest> readStoredDigest(sqlite3* handle, const char* table, const QString& name)
{
    const QByteArray sql = QByteArray("SELECT salt, hash FROM main.") + table + " WHERE name = ?1";
    sqlite3_stmt* st = nullptr;
    std::optional<PasswordDigest> found;
    if (sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray n = name.toUpper().toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW)
            found = PasswordDigest{QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0)),
                                   QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 1)), sqlite3_column_bytes(st, 1))};
    }
    sqlite3_finalize(st);
    return found;
}

std::optional<StartedDerivation> startDerivationFromFile(const QString& file, const QString& user, const QString& password)
{
    // Only a file the program itself would open: a writable SQLite file. Its journal is the
    // program's (write-ahead), which a reader shares with the writers of the moment.
    const QFileInfo info(file);
    if (password.isEmpty() || !info.isFile() || !info.isWritable())
        return std::nullopt;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArray("SQLite format 3", 16))
            return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(info.absoluteFilePath());
    auto derive = [name, user, password] {
        StartedDerivation::Outcome outcome;
        sqlite3* handle = nullptr;
        std::optional<PasswordDigest> digest;
        if (sqlite3_open_v2(name.constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(handle, 1000);
            digest = readStoredDigest(handle, "ora_user", user);
        }
        sqlite3_close_v2(handle);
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

StartedDerivation startDerivation(const QString& user, const QString& password, const QByteArray& salt,
                                  const QByteArray& derivation)
{
    auto derive = [password, salt, derivation] {
        return StartedDerivation::Outcome{salt, derivation, derivedKey(password, salt, derivation)};
    };
    return StartedDerivation{user.toUpper(), password, std::async(std::launch::async, std::move(derive)).share()};
}

} // namespace platform::db
