// The digests of the database's users and roles: a key-derivation function, and the older
// one-round digests replaced at the next good login.
#include "tests/shell/datamodule_fixture.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/PasswordDigest.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

using platform::db::PasswordProof;

namespace {

// What earlier versions stored: one round of SHA-256 over the salt text and the password.
QByteArray digestoDeUmaRodada(const QByteArray& sal, const QString& senha)
{
    return QCryptographicHash::hash(sal + senha.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QByteArray colunaHash(platform::db::Connection& c, const char* tabela, const QString& nome)
{
    return c.scalar(QStringLiteral("SELECT hash FROM %1 WHERE name = :1").arg(QLatin1String(tabela)), {nome}).toByteArray();
}

const QByteArray salAntigo = "00112233445566778899aabbccddeeff";
// The least Argon2id derivation, for cases that are not about its cost.
const QByteArray derivacaoBarata = "argon2id$v=19$m=8,t=1,p=1";
const QByteArray prefixoAtual = QByteArray(platform::db::kPasswordDerivation) + '$';

TEST(SenhasDoBanco, UsuarioNovoGuardaODerivadoComSalENuncaASenha)
{
    BancoShell banco;
    banco.conexao().setUserPassword(QStringLiteral("JOAO"), 10, QStringLiteral("segredo"));
    const QByteArray hash = colunaHash(banco.conexao(), "ora_user", QStringLiteral("JOAO"));
    EXPECT_TRUE(hash.startsWith("argon2id$v=19$m=19456,t=2,p=1$")) << hash.toStdString();
    EXPECT_EQ(hash.size(), prefixoAtual.size() + 64);
    EXPECT_FALSE(hash.contains("segredo"));
    EXPECT_TRUE(banco.conexao().proveLogin(QStringLiteral("joao"), QStringLiteral("segredo")));
    EXPECT_FALSE(banco.conexao().proveLogin(QStringLiteral("JOAO"), QStringLiteral("Segredo")));

    // Two users with the same password get different salts, so different digests.
    banco.conexao().setUserPassword(QStringLiteral("MARIA"), 11, QStringLiteral("segredo"));
    EXPECT_NE(colunaHash(banco.conexao(), "ora_user", QStringLiteral("MARIA")), hash);
}

// The earlier forms, one round of SHA-256 and PBKDF2 (of few rounds here), prove their
// password once and are replaced by the current form at that login.
TEST(SenhasDoBanco, DigestoAntigoProvaEEReescritoNoProximoLoginCerto)
{
    const platform::db::PasswordDigest pbkdf2 = platform::db::digestPassword(QStringLiteral("segredo"), "pbkdf2-sha256$1000");
    ASSERT_TRUE(pbkdf2.hash.startsWith("pbkdf2-sha256$1000$"));
    const std::pair<QByteArray, QByteArray> antigos[] = {{salAntigo, digestoDeUmaRodada(salAntigo, QStringLiteral("segredo"))},
                                                         {pbkdf2.salt, pbkdf2.hash}};
    for (const auto& [sal, antigo] : antigos) {
        SCOPED_TRACE(antigo.toStdString());
        BancoShell banco;
        platform::db::Connection& c = banco.conexao();
        c.execute(QStringLiteral("INSERT INTO ora_user (name, user_id, salt, hash) VALUES ('ANA', 12, :1, :2)"), {sal, antigo});

        EXPECT_FALSE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("errada")));
        EXPECT_EQ(colunaHash(c, "ora_user", QStringLiteral("ANA")), antigo) << "a wrong password rewrites nothing";

        EXPECT_TRUE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("segredo")));
        const QByteArray novo = colunaHash(c, "ora_user", QStringLiteral("ANA"));
        EXPECT_TRUE(novo.startsWith(prefixoAtual)) << novo.toStdString();
        EXPECT_NE(c.scalar(QStringLiteral("SELECT salt FROM ora_user WHERE name = 'ANA'")).toByteArray(), sal);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = 'ANA'")).toInt(), 12);
        EXPECT_TRUE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("segredo")));
        EXPECT_EQ(colunaHash(c, "ora_user", QStringLiteral("ANA")), novo) << "the current form is kept as it is";
        EXPECT_FALSE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("errada")));
    }
}

TEST(SenhasDoBanco, DigestoAntigoDentroDeUmaTransacaoProvaSemReescrever)
{
    BancoShell banco;
    platform::db::Connection& c = banco.conexao();
    const QByteArray antigo = digestoDeUmaRodada(salAntigo, QStringLiteral("segredo"));
    c.execute(QStringLiteral("INSERT INTO ora_user (name, user_id, salt, hash) VALUES ('ANA', 12, :1, :2)"),
              {salAntigo, antigo});
    c.startTransaction();
    EXPECT_TRUE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("segredo")));
    c.rollback();
    EXPECT_EQ(colunaHash(c, "ora_user", QStringLiteral("ANA")), antigo);
}

TEST(SenhasDoBanco, PapelComDigestoAntigoEReescritoNoSetRoleCerto)
{
    BancoShell banco;
    platform::db::Connection& c = banco.conexao();
    const QByteArray antigo = digestoDeUmaRodada(salAntigo, QStringLiteral("SENHA0DO0PAPEL"));
    c.execute(QStringLiteral("DELETE FROM ora_role WHERE name = 'KORVA_USER'"));
    c.execute(QStringLiteral("INSERT INTO ora_role (name, salt, hash) VALUES ('KORVA_USER', :1, :2)"), {salAntigo, antigo});
    EXPECT_THROW(c.execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY OUTRA")), platform::db::Error);
    EXPECT_EQ(colunaHash(c, "ora_role", QStringLiteral("KORVA_USER")), antigo);
    c.execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SENHA0DO0PAPEL"));
    EXPECT_TRUE(colunaHash(c, "ora_role", QStringLiteral("KORVA_USER")).startsWith(prefixoAtual));
    c.execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SENHA0DO0PAPEL"));
}

TEST(SenhasDoBanco, DigestosForaDaFormaNaoProvamNada)
{
    const platform::db::PasswordDigest d = platform::db::digestPassword(QStringLiteral("x"), derivacaoBarata);
    EXPECT_EQ(platform::db::provePassword(d.salt, d.hash, QStringLiteral("x")), PasswordProof::Proven);
    EXPECT_EQ(platform::db::provePassword(d.salt, d.hash, QStringLiteral("y")), PasswordProof::Wrong);
    const QByteArray chave = d.hash.mid(d.hash.lastIndexOf('$'));
    QByteArray truncado = d.hash;
    truncado.chop(1);
    const QByteArray casos[] = {
        "argon2id$v=19$m=8,t=0,p=1" + chave,      // no pass
        "argon2id$v=19$m=7,t=1,p=1" + chave,      // less memory than a lane holds
        "argon2id$v=19$m=8,t=1,p=2" + chave,      // two lanes
        "argon2id$v=16$m=8,t=1,p=1" + chave,      // the version before 1.3
        "argon2id$v=19$m=08,t=1,p=1" + chave,     // the same number written otherwise
        "argon2id$v=19$t=1,m=8,p=1" + chave,      // parameters out of order
        "argon2id$v=19$m=1048577,t=1,p=1" + chave,  // more than 1 GiB
        "argon2i$v=19$m=8,t=1,p=1" + chave,       // another variant
        "pbkdf2-sha256$0" + chave,
        "pbkdf2-sha256$10000001" + chave,
        truncado, QByteArray(), derivacaoBarata, "x",
        digestoDeUmaRodada(d.salt, QStringLiteral("x")).toUpper()};
    for (const QByteArray& hash : casos)
        EXPECT_EQ(platform::db::provePassword(d.salt, hash, QStringLiteral("x")), PasswordProof::Wrong) << hash.toStdString();
    // Argon2id takes the 16 bytes of the salt's 32 hex digits: a salt of another form proves nothing.
    for (const QByteArray& sal : {d.salt.toUpper(), d.salt.left(30), d.salt + "00", QByteArray("zz") + d.salt.mid(2)})
        EXPECT_EQ(platform::db::provePassword(sal, d.hash, QStringLiteral("x")), PasswordProof::Wrong) << sal.toStdString();
    EXPECT_EQ(platform::db::provePassword(d.salt, digestoDeUmaRodada(d.salt, QStringLiteral("x")), QStringLiteral("x")),
              PasswordProof::ProvenOldForm);
    EXPECT_THROW(platform::db::digestPassword(QStringLiteral("x"), "argon2id$v=19$m=8,t=0,p=1"), platform::db::Error);
}

// A login whose password nobody is to know: its digest has the stored form and a salt of its
// own, and no password proves it, the empty one, its salt and its own key text among them.
// A digest made beforehand is stored as it was made.
TEST(SenhasDoBanco, DigestoDeSenhaDesconhecidaNaoProvaNenhumaSenha)
{
    BancoShell banco;
    platform::db::Connection& c = banco.conexao();
    const platform::db::PasswordDigest d = platform::db::unknownPasswordDigest(derivacaoBarata);
    const platform::db::PasswordDigest outro = platform::db::unknownPasswordDigest(derivacaoBarata);
    ASSERT_TRUE(d.hash.startsWith(derivacaoBarata + '$')) << d.hash.toStdString();
    EXPECT_EQ(d.hash.size(), derivacaoBarata.size() + 1 + 64);
    EXPECT_NE(d.salt, outro.salt);
    EXPECT_NE(d.hash, outro.hash);
    const QString chave = QString::fromLatin1(d.hash.mid(d.hash.lastIndexOf('$') + 1));
    for (const QString& senha : {QString(), QStringLiteral("x"), QString::fromLatin1(d.salt), chave})
        EXPECT_EQ(platform::db::provePassword(d.salt, d.hash, senha), PasswordProof::Wrong) << senha.toStdString();

    c.setUserDigest(QStringLiteral("NINGUEM"), 20, d);
    EXPECT_EQ(colunaHash(c, "ora_user", QStringLiteral("NINGUEM")), d.hash);
    EXPECT_FALSE(c.proveLogin(QStringLiteral("NINGUEM"), QString()));
    c.setUserDigest(QStringLiteral("PEDRO"), 21, platform::db::digestPassword(QStringLiteral("segredo"), derivacaoBarata));
    EXPECT_TRUE(c.proveLogin(QStringLiteral("PEDRO"), QStringLiteral("segredo")));
    c.setRoleDigest(QStringLiteral("PAPEL_NINGUEM"), platform::db::unknownPasswordDigest());
    EXPECT_TRUE(colunaHash(c, "ora_role", QStringLiteral("PAPEL_NINGUEM")).startsWith(prefixoAtual));
}

// The derivations are Argon2id (RFC 9106, version 1.3) and PBKDF2-HMAC-SHA256 as their
// standards define them, so that a digest stored by any version (or by another program)
// proves its password: known derivations, the Argon2id ones computed by the reference
// implementation (libargon2) over the salt's 16 bytes, among them a password longer than a
// hash block and an empty one. A PBKDF2 digest proves as an earlier form.
TEST(SenhasDoBanco, DerivacoesConhecidasDoPadraoProvam)
{
    struct Caso {
        QString senha;
        QByteArray sal;
        QByteArray derivacao;
        QByteArray outraDerivacao;   // the same with another cost
        QByteArray derivado;
        PasswordProof prova;
    };
    const Caso casos[] = {
        {QStringLiteral("password"), "736f6d6573616c74736f6d6573616c74", "argon2id$v=19$m=19456,t=2,p=1",
         "argon2id$v=19$m=19456,t=3,p=1", "2b5dc4054886ec957ef59c73b661c54dd6fb274590b278f657c6d96aac8fa6d1", PasswordProof::Proven},
        {QStringLiteral("senha com acentuação e mais de sessenta e quatro bytes, que a HMAC resume antes"), salAntigo,
         "argon2id$v=19$m=64,t=3,p=1", "argon2id$v=19$m=72,t=3,p=1",
         "2ce4d1937496caf33f5ddd3b4506d285328ece39e37bd62321d76a05da4be2b3", PasswordProof::Proven},
        {QString(), salAntigo, "argon2id$v=19$m=8,t=1,p=1", "argon2id$v=19$m=8,t=2,p=1",
         "f69ae3656c7ee9e02dc0d6f9bcc8eaf89b1e1e12863a04ba6beafccaffcac31b", PasswordProof::Proven},
        {QStringLiteral("passwd"), "salt", "pbkdf2-sha256$1", "pbkdf2-sha256$2",
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", PasswordProof::ProvenOldForm},
        {QStringLiteral("Password"), "NaCl", "pbkdf2-sha256$80000", "pbkdf2-sha256$80001",
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56", PasswordProof::ProvenOldForm},
        {QStringLiteral("senha com acentuação e mais de sessenta e quatro bytes, que a HMAC resume antes"), salAntigo,
         "pbkdf2-sha256$1000", "pbkdf2-sha256$1001", "86d3a3dd1baf890255efe5cb5e5895eeb27ed0a607bb3d30193bb4f3837e2f8f",
         PasswordProof::ProvenOldForm},
        {QString(), salAntigo, "pbkdf2-sha256$2", "pbkdf2-sha256$3", "130a2f3b6ee4aa769e6c02ae1c092bd21ff5b5d47ac956dc0508042e411f052b",
         PasswordProof::ProvenOldForm},
        {QString(64, u'x'), "sal", "pbkdf2-sha256$3", "pbkdf2-sha256$4", "5e334960c4b310cae35e1a7f6591c9581e73f2418bb97920c36b8ceab53be4fe",
         PasswordProof::ProvenOldForm},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.derivacao.toStdString());
        const QByteArray hash = c.derivacao + '$' + c.derivado;
        EXPECT_EQ(platform::db::derivedKey(c.senha, c.sal, c.derivacao), c.derivado);
        EXPECT_EQ(platform::db::provePassword(c.sal, hash, c.senha), c.prova);
        QByteArray outro = hash;
        outro.back() = outro.back() == '0' ? '1' : '0';
        EXPECT_EQ(platform::db::provePassword(c.sal, outro, c.senha), PasswordProof::Wrong);
        EXPECT_EQ(platform::db::provePassword(c.sal, c.outraDerivacao + '$' + c.derivado, c.senha), PasswordProof::Wrong);
    }
}

} // namespace
