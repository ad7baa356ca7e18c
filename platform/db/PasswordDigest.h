#pragma once
// The digests the database keeps for its users (ora_user) and roles (ora_role), never the
// password itself: Argon2id (RFC 9106, libsodium) of the UTF-8 password with 16 random salt
// bytes, stored as "argon2id$v=19$m=19456,t=2,p=1$<64 hex digits>" beside the salt's hex
// text. Its cost is memory (19 MiB, two passes) more than rounds of a hash, so a login costs
// about the same on every processor: PBKDF2's 600,000 rounds of SHA-256 took 65 ms where the
// processor has SHA instructions and 450 ms where it has none. Digests of the earlier
// forms still prove their password, and say so, so that the caller stores the current form
// in their place: PBKDF2-HMAC-SHA256 over the salt's hex text ("pbkdf2-sha256$<rounds>$<64
// hex digits>") and one round of SHA-256 over salt and password (64 hex digits).
#include <QByteArray>
#include <QString>
#include <functional>

namespace platform::db {

// How a digest is derived: the stored form's text before its key. Argon2id's memory in KiB,
// its passes and its one lane (OWASP's recommended minimum); the PBKDF2 form of earlier
// versions is "pbkdf2-sha256$<rounds>".
inline constexpr char kPasswordDerivation[] = "argon2id$v=19$m=19456,t=2,p=1";

struct PasswordDigest {
    QByteArray salt;   // hex text of the random bytes
    QByteArray hash;   // "argon2id$v=19$m=19456,t=2,p=1$..."
};

// A fresh salt and its digest by `derivation` (a derivation digestDerivation accepts). Throws
// Error when the cryptographic library fails or the derivation is not one it knows.
PasswordDigest digestPassword(const QString& password, const QByteArray& derivation = kPasswordDerivation);

// The digest of a login whose password nobody is to know (the installation names none): a
// fresh salt and 32 random bytes in the place of the derived key, in the stored form. No
// password proves it, as none proves the digest of a password drawn at random and thrown
// away, and it costs no derivation. A login still derives its password to be refused.
PasswordDigest unknownPasswordDigest(const QByteArray& derivation = kPasswordDerivation);

enum class PasswordProof {
    Wrong,
    Proven,
    ProvenOldForm,   // proven against a digest of an earlier form: store digestPassword's instead
};

// Compares in a time that does not depend on where the digests differ. A stored digest of
// none of the forms, or with parameters out of their range (digestDerivation), proves
// nothing.
PasswordProof provePassword(const QByteArray& salt, const QByteArray& hash, const QString& password);

// provePassword in its steps, for a derivation started before the stored digest is read: the
// derivation of a stored digest of a derived form (empty for the one-round form, another
// text, or parameters out of range: Argon2id of version 19, one lane, 8 KiB to 1 GiB and 1
// to 100 passes; PBKDF2 of 1 to 10,000,000 rounds); the derived key of `password` as that
// form keeps it (64 hex digits; empty when the derivation is not one of these, the salt does
// not fit it or the library fails); and whether a derived key is the one `hash` keeps,
// compared in a time that does not depend on where they differ.
QByteArray digestDerivation(const QByteArray& hash);
// Whether `derivation` is one digestDerivation accepts (the text before a stored key).
bool isKnownDerivation(QByteArrayView derivation);
QByteArray derivedKey(const QString& password, const QByteArray& salt, const QByteArray& derivation);
bool keyMatches(const QByteArray& key, const QByteArray& hash);
// provePassword's answer for a key derived against `hash`'s salt and derivation: Wrong when
// it is not the key `hash` keeps, ProvenOldForm when `hash` is of the PBKDF2 form.
PasswordProof proofOfKey(const QByteArray& key, const QByteArray& hash);

} // namespace platform::db
