#pragma once
// A login's proof while other work goes on: the stored digest of the user's password is
// derived on a thread of its own (Argon2id: 19 MiB, two passes), and the answer is asked
// for when the session is about to be used.
#include "platform/db/PasswordDigest.h"

#include <QString>
#include <functional>
#include <future>
#include <optional>
#include <utility>

struct sqlite3;

namespace platform::db {

class Connection;
class EarlyFileOpen;

// A derivation of a user's password started before the program's connection was open, on a
// thread of its own: against the salt and derivation of the digest a read-only connection of
// its own reads from the database file, or against the ones an earlier login on that file
// showed (a salt is no secret: it only makes two equal passwords' digests differ). The
// derived key proves the password wherever a digest of that salt and derivation keeps that
// key.
struct StartedDerivation {
    struct Outcome {
        QByteArray salt;
        QByteArray derivation;   // digestDerivation's text
        QByteArray key;   // the derived key (derivedKey); empty when nothing was derived
    };
    QString user;       // as the digests' table keeps it (upper case)
    QString password;
    std::shared_future<Outcome> outcome;
};

// The derivation of `user`'s password against the digest the file `file` keeps, started; nullopt
// when there is nothing to derive: an empty password, or a file that is not a writable SQLite
// file (the program would not open it). Nothing is written beside the file. A user the file
// does not keep, or a digest of the one-round form, gives an outcome without a key.
std::optional<StartedDerivation> startDerivationFromFile(const QString& file, const QString& user, const QString& password);
// The same against the digest the early open of the file reads (EarlyFileOpen's `digestOf`,
// which must be `user`): the launcher's road, which opens no second handle of the file;
// nullopt for an empty password or an early open of another user.
std::optional<StartedDerivation> startDerivationFromFile(EarlyFileOpen& early, const QString& user, const QString& password);
// The derivation of `user`'s password against a salt and derivation known beforehand, started.
StartedDerivation startDerivation(const QString& user, const QString& password, const QByteArray& salt,
                                  const QByteArray& derivation);

// The salt and derivation of `user`'s stored digest on `connection` (an empty derivation:
// none, or a digest of the one-round form).
std::pair<QByteArray, QByteArray> derivationOf(Connection& connection, const QString& user);

// The digest of `name` in the table of secrets `table` (ora_user, ora_role) of the database
// open on `handle`; nullopt when there is none or the file has no such table. A read that
// fails (a busy or damaged file) throws Error.
std::optional<PasswordDigest> readStoredDigest(sqlite3* handle, const char* table, const QString& name);

// Connection::proveLogin in two steps, so that the caller goes on with work that needs no
// login (loading code, building windows) while the digest is derived: the stored digest is
// read now and derived on a thread of its own; the returned function waits for it and gives
// proveLogin's answer, replacing a one-round digest as proveLogin does. The function is
// called once, on the connection's thread, before anything is read or written for the user.
// A derivation `started` earlier of the same user and password is waited for, and its key
// compared with the stored one when it was derived with the salt and derivation of the digest
// this connection reads now; otherwise the password is derived again against this digest. A
// derivation of another login is left to finish on its own.
std::function<bool()> startLoginProof(Connection& connection, const QString& user, const QString& password,
                                      const StartedDerivation* started = nullptr);

} // namespace platform::db
