#include "platform/db/PasswordDigest.h"

#include "platform/db/Backend.h"
#include "platform/db/Connection.h"
#include "platform/db/Errors.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <QList>

// The block function of SHA-256 (SHA256_Transform) is marked deprecated in OpenSSL 3, which
// keeps it; the derivation below needs exactly that step.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <sodium.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <cstdint>
#include <cstring>

namespace platform::db {

// The one-round form of earlier versions, still read once.
QByteArray passwordHash(const QByteArray& salt, const QString& password)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(salt);
    h.addData(password.toUtf8());
    return h.result().toHex();
}

QByteArray newSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
    return salt.toHex();
}

bool sameDigest(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

namespace {

const QByteArray kPbkdf2Prefix = QByteArrayLiteral("pbkdf2-sha256$");
const QByteArray kArgon2Prefix = QByteArrayLiteral("argon2id$v=19$");
constexpr int kMaxPasswordRounds = 10000000;
constexpr qint64 kMinArgon2Memory = 8;          // KiB, Argon2's least for one lane
constexpr qint64 kMaxArgon2Memory = 1 << 20;    // KiB (1 GiB)
constexpr qint64 kMaxArgon2Passes = 100;

// A decimal number of at most nine digits without sign or leading zero; -1 otherwise.
qint64 plainNumber(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == '0'))
        return -1;
    qint64 n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The parameters of an Argon2id derivation "argon2id$v=19$m=<KiB>,t=<passes>,p=1".
struct Argon2Cost {
    qint64 memoryKiB = 0;
    qint64 passes = 0;
};

std::optional<Argon2Cost> argon2Cost(QByteArrayView derivation)
{
    if (!derivation.startsWith(kArgon2Prefix))
        return std::nullopt;
    const QList<QByteArray> parts = derivation.sliced(kArgon2Prefix.size()).toByteArray().split(',');
    if (parts.size() != 3 || !parts[0].startsWith("m=") || !parts[1].startsWith("t=") || parts[2] != "p=1")
        return std::nullopt;
    const Argon2Cost cost{plainNumber(QByteArrayView(parts[0]).sliced(2)), plainNumber(QByteArrayView(parts[1]).sliced(2))};
    if (cost.memoryKiB < kMinArgon2Memory || cost.memoryKiB > kMaxArgon2Memory || cost.passes < 1 || cost.passes > kMaxArgon2Passes)
        return std::nullopt;
    return cost;
}

// The rounds of a PBKDF2 derivation "pbkdf2-sha256$<rounds>"; 0 when it is not one.
int pbkdf2Rounds(QByteArrayView derivation)
{
    if (!derivation.startsWith(kPbkdf2Prefix))
        return 0;
    const qint64 rounds = plainNumber(derivation.sliced(kPbkdf2Prefix.size()));
    return rounds >= 1 && rounds <= kMaxPasswordRounds ? int(rounds) : 0;
}

// Argon2id of the password with the 16 bytes the salt's 32 hex digits stand for; empty when
// the salt is of another form or the library fails (it allocates the derivation's memory).
QByteArray argon2id(const QString& password, const QByteArray& salt, const Argon2Cost& cost)
{
    static_assert(crypto_pwhash_SALTBYTES == 16);
    if (salt.size() != 2 * crypto_pwhash_SALTBYTES
        || !std::all_of(salt.begin(), salt.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return {};
    if (sodium_init() < 0)
        return {};
    const QByteArray bytes = QByteArray::fromHex(salt);
    QByteArray utf8 = password.toUtf8();
    unsigned char key[32];
    const int rc = crypto_pwhash(key, sizeof key, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                                 reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long long>(cost.passes),
                                 static_cast<size_t>(cost.memoryKiB) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    QByteArray out;
    if (rc == 0)
        out = QByteArray(reinterpret_cast<const char*>(key), sizeof key).toHex();
    sodium_memzero(key, sizeof key);
    return out;
}

// PBKDF2-HMAC-SHA256 of one 32-byte block, the standard derivation (RFC 8018) that
// PKCS5_PBKDF2_HMAC computes, in about half its time: the key's inner and outer HMAC states
// are hashed once, and each round is then two compressions of a block whose padding never
// changes, where the library's generic HMAC copies and clears its contexts twice a round.
// Rounds are what the digest's strength rests on, so their count is left as it is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QByteArray pbkdf2Sha256Block(const QByteArray& key, const QByteArray& salt, int rounds)
{
    unsigned char bloco[SHA256_CBLOCK] = {};
    if (key.size() > SHA256_CBLOCK)
        SHA256(reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), bloco);
    else
        std::memcpy(bloco, key.constData(), size_t(key.size()));
    unsigned char interno[SHA256_CBLOCK], externo[SHA256_CBLOCK];
    for (int i = 0; i < SHA256_CBLOCK; ++i) {
        interno[i] = bloco[i] ^ 0x36;
        externo[i] = bloco[i] ^ 0x5c;
    }
    SHA256_CTX ipad, opad;
    SHA256_Init(&ipad);
    SHA256_Update(&ipad, interno, sizeof interno);
    SHA256_Init(&opad);
    SHA256_Update(&opad, externo, sizeof externo);

    // The first round: HMAC(key, salt || INT(1)).
    unsigned char u[SHA256_DIGEST_LENGTH];
    SHA256_CTX c = ipad;
    SHA256_Update(&c, salt.constData(), size_t(salt.size()));
    const unsigned char indice[4] = {0, 0, 0, 1};
    SHA256_Update(&c, indice, sizeof indice);
    SHA256_Final(u, &c);
    c = opad;
    SHA256_Update(&c, u, sizeof u);
    SHA256_Final(u, &c);
    unsigned char t[SHA256_DIGEST_LENGTH];
    std::memcpy(t, u, sizeof t);

    // The other rounds hash a 32-byte message after the 64-byte pad: one block holding the
    // previous digest, the 0x80 marker and the length of 96 bytes in bits (768).
    unsigned char m[SHA256_CBLOCK] = {};
    std::memcpy(m, u, sizeof u);
    m[SHA256_DIGEST_LENGTH] = 0x80;
    m[SHA256_CBLOCK - 2] = 0x03;
    // A round's compressions read and write the context's state words alone: each starts
    // from the inner or outer pad's words (8 words copied, not the whole context), and its
    // result goes back into the block as big-endian words; the running XOR goes 8 bytes at a
    // time. The round itself is then little more than its two compressions.
    const auto guardaEstado = [&m](const SHA256_CTX& s) {
        for (int i = 0; i < 8; ++i) {
            std::uint32_t palavra = static_cast<std::uint32_t>(s.h[i]);
            if constexpr (std::endian::native == std::endian::little)
                palavra = __builtin_bswap32(palavra);
            std::memcpy(m + 4 * i, &palavra, sizeof palavra);
        }
    };
    static_assert(sizeof c.h == SHA256_DIGEST_LENGTH);
    for (int r = 1; r < rounds; ++r) {
        std::memcpy(c.h, ipad.h, sizeof c.h);
        SHA256_Transform(&c, m);
        guardaEstado(c);
        std::memcpy(c.h, opad.h, sizeof c.h);
        SHA256_Transform(&c, m);
        guardaEstado(c);
        for (int i = 0; i < SHA256_DIGEST_LENGTH; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, t + i, sizeof a);
            std::memcpy(&b, m + i, sizeof b);
            a ^= b;
            std::memcpy(t + i, &a, sizeof a);
        }
    }
    OPENSSL_cleanse(bloco, sizeof bloco);
    OPENSSL_cleanse(interno, sizeof interno);
    OPENSSL_cleanse(externo, sizeof externo);
    OPENSSL_cleanse(&ipad, sizeof ipad);
    OPENSSL_cleanse(&opad, sizeof opad);
    OPENSSL_cleanse(&c, sizeof c);
    OPENSSL_cleanse(m, sizeof m);
    OPENSSL_cleanse(u, sizeof u);
    QByteArray out(reinterpret_cast<const char*>(t), sizeof t);
    OPENSSL_cleanse(t, sizeof t);
    return out;
}
#pragma GCC diagnostic pop

QByteArray pbkdf2Sha256(const QString& password, const QByteArray& salt, int rounds)
{
    QByteArray utf8 = password.toUtf8();
    const QByteArray out = pbkdf2Sha256Block(utf8, salt, rounds).toHex();
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    return out;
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

PasswordDigest digestPassword(const QString& password, const QByteArray& derivation)
{
    PasswordDigest d;
    d.salt = newSalt();   // 16 bytes of the system's random source
    const QByteArray key = derivedKey(password, d.salt, derivation);
    if (key.isEmpty())
        throw Error(QStringLiteral("não foi possível calcular o resumo da senha (%1)").arg(QString::fromLatin1(derivation)));
    d.hash = derivation + '$' + key;
    return d;
}

PasswordDigest unknownPasswordDigest(const QByteArray& derivation)
{
    PasswordDigest d;
    d.salt = newSalt();
    const QByteArray key = newSalt() + newSalt();   // 32 random bytes as hex, as a derived key is kept
    d.hash = derivation + '$' + key;
    return d;
}

bool isKnownDerivation(QByteArrayView derivation)
{
    return argon2Cost(derivation) || pbkdf2Rounds(derivation) > 0;
}

QByteArray digestDerivation(const QByteArray& hash)
{
    const qsizetype cut = hash.lastIndexOf('$');
    if (cut <= 0)
        return {};
    const QByteArray derivation = hash.left(cut);
    return isKnownDerivation(derivation) ? derivation : QByteArray();
}

QByteArray derivedKey(const QString& password, const QByteArray& salt, const QByteArray& derivation)
{
    if (const std::optional<Argon2Cost> cost = argon2Cost(derivation))
        return argon2id(password, salt, *cost);
    if (const int rounds = pbkdf2Rounds(derivation); rounds > 0)
        return pbkdf2Sha256(password, salt, rounds);
    return {};
}

bool keyMatches(const QByteArray& key, const QByteArray& hash)
{
    if (key.isEmpty() || digestDerivation(hash).isEmpty())
        return false;
    return sameDigest(key, hash.mid(hash.lastIndexOf('$') + 1));
}

PasswordProof proofOfKey(const QByteArray& key, const QByteArray& hash)
{
    if (!keyMatches(key, hash))
        return PasswordProof::Wrong;
    return hash.startsWith(kArgon2Prefix) ? PasswordProof::Proven : PasswordProof::ProvenOldForm;
}

PasswordProof provePassword(const QByteArray& salt, const QByteArray& hash, const QString& password)
{
    if (const QByteArray derivation = digestDerivation(hash); !derivation.isEmpty())
        return proofOfKey(derivedKey(password, salt, derivation), hash);
    if (isOneRoundForm(hash) && sameDigest(passwordHash(salt, password), hash))
        return PasswordProof::ProvenOldForm;
    return PasswordProof::Wrong;
}

} // namespace platform::db
