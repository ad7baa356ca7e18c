#pragma once
// The digests the database keeps for its users (ora_user) and roles (ora_role), never the
// password itself: PBKDF2-HMAC-SHA256 of the UTF-8 password with 16 random salt bytes
// (OpenSSL), stored as "pbkdf2-sha256$<rounds>$<64 hex digits>" beside the salt. A digest
// of the older form (one round of SHA-256 over salt and password, 64 hex digits) still
// proves its password, and says so, so that the caller stores the new form in its place.
#include <QByteArray>
#include <QString>
#include <functional>

namespace platform::db {

inline constexpr int kPasswordRounds = 600000;

struct PasswordDigest {
    QByteArray salt;   // hex text of the random bytes
    QByteArray hash;   // "pbkdf2-sha256$600000$..."
};

// A fresh salt and its digest. Throws Error when the cryptographic library fails.
PasswordDigest digestPassword(const QString& password, int rounds = kPasswordRounds);

// The digest of a login whose password nobody is to know (the installation names none): a
// fresh salt and 32 random bytes in the place of the derived key, in the stored form. No
// password proves it, as none proves the digest of a password drawn at random and thrown
// away, and it costs no derivation. A login still derives its rounds to be refused.
PasswordDigest unknownPasswordDigest(int rounds = kPasswordRounds);

enum class PasswordProof {
    Wrong,
    Proven,
    ProvenOldForm,   // proven against a one-round digest: store digestPassword's instead
};

// Compares in a time that does not depend on where the digests differ. A stored digest of
// neither form, or with rounds outside 1 to 10,000,000, proves nothing.
PasswordProof provePassword(const QByteArray& salt, const QByteArray& hash, const QString& password);

// provePassword in its steps, for a derivation started before the stored digest is read: the
// rounds of a stored digest of the derived form (0 for another form, or rounds out of range);
// the derived key of `password` as that form keeps it (64 hex digits; empty when the rounds
// are out of range or the library fails); and whether a derived key is the one `hash` keeps,
// compared in a time that does not depend on where they differ.
int digestRounds(const QByteArray& hash);
QByteArray derivedKey(const QString& password, const QByteArray& salt, int rounds);
bool keyMatches(const QByteArray& key, const QByteArray& hash);

} // namespace platform::db
