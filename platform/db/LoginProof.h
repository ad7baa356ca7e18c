#pragma once
// A login's proof while other work goes on: the stored digest of the user's password is
// derived on a thread of its own (a derivation of 600,000 rounds), and the answer is asked
// for when the session is about to be used.
#include "platform/db/PasswordDigest.h"

#include <QString>
#include <functional>
#include <future>
#include <optional>

struct sqlite3;

namespace platform::db {

// A derivation of a user's password started before the program's connection was open: a
// read-only connection of its own reads the digest from the database file, and the password
// is derived against it, both on a thread of their own. What it proves holds for that
// password and digest wherever the digest is read again.
struct StartedDerivation {
    struct Outcome {
        std::optional<PasswordDigest> digest;   // none: the file keeps no such user, or could not be read
        PasswordProof proof = PasswordProof::Wrong;
    };
    QString user;       // as the digests' table keeps it (upper case)
    QString password;
    std::shared_future<Outcome> outcome;
};

// The derivation of `user`'s password against the digest the file `file` keeps, started; nullopt
// when there is nothing to derive: an empty password, or a file that is not a writable SQLite
// file (the program would not open it). Nothing is written beside the file.
std::optional<StartedDerivation> startDerivationFromFile(const QString& file, const QString& user, const QString& password);

// The digest of `name` in the table of secrets `table` (ora_user, ora_role) of the database
// open on `handle`; nullopt when there is none or the table cannot be read.
std::optional<PasswordDigest> readStoredDigest(sqlite3* handle, const char* table, const QString& name);

class Connection;
// Connection::proveLogin in two steps, so that the caller goes on with work that needs no
// login (loading code, building windows) while the digest is derived: the stored digest is
// read now and derived on a thread of its own; the returned function waits for it and gives
// proveLogin's answer, replacing a one-round digest as proveLogin does. The function is
// called once, on the connection's thread, before anything is read or written for the user.
// A derivation `started` earlier of the same user and password is waited for, and its answer
// taken when it was derived against the very digest this connection reads now; otherwise the
// password is derived again against this one. A derivation of another login is left to finish
// on its own.
std::function<bool()> startLoginProof(Connection& connection, const QString& user, const QString& password,
                                      const StartedDerivation* started = nullptr);

} // namespace platform::db
