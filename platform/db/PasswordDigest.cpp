#include "platform/db/PasswordDigest.h"

#include "platform/db/Connection.h"
#include "platform/db/Backend.h"
#include "platform/db/Errors.h"

#include <QList>

#include <openssl/evp.h>

namespace platform::db {

namespace {

const QByteArray kDigestPrefix = QByteArrayLiteral("pbkdf2-sha256$");
constexpr int kDigestBytes = 32;
constexpr int kMaxPasswordRounds = 10000000;

// Empty when the library fails.
QByteArray pbkdf2Sha256(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(kDigestBytes, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     rounds, EVP_sha256(), kDigestBytes, reinterpret_cast<unsigned char*>(out.data()));
    return ok == 1 ? out.toHex() : QByteArray();
}

bool isOneRoundForm(const QByteArray& hash)
{
    if (hash.size() != 64)
        return false;
    for (char c : hash)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

PasswordDigest digestPassword(const QString& password, int rounds)
{
    PasswordDigest d;
    d.salt = newSalt();   // 16 bytes of the system's random source
    const QByteArray key = pbkdf2Sha256(password, d.salt, rounds);
    if (key.isEmpty())
        throw Error(QStringLiteral("não foi possível calcular o resumo da senha (PBKDF2)"));
    d.hash = kDigestPrefix + QByteArray::number(rounds) + '$' + key;
    return d;
}

PasswordProof provePassword(const QByteArray& salt, const QByteArray& hash, const QString& password)
{
    if (hash.startsWith(kDigestPrefix)) {
        const QList<QByteArray> parts = hash.mid(kDigestPrefix.size()).split('$');
        if (parts.size() != 2)
            return PasswordProof::Wrong;
        bool ok = false;
        const int rounds = parts[0].toInt(&ok);
        if (!ok || rounds < 1 || rounds > kMaxPasswordRounds)
            return PasswordProof::Wrong;
        const QByteArray key = pbkdf2Sha256(password, salt, rounds);
        return !key.isEmpty() && sameDigest(key, parts[1]) ? PasswordProof::Proven : PasswordProof::Wrong;
    }
    if (isOneRoundForm(hash) && sameDigest(passwordHash(salt, password), hash))
        return PasswordProof::ProvenOldForm;
    return PasswordProof::Wrong;
}

} // namespace platform::db
