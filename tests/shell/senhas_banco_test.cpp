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

TEST(SenhasDoBanco, UsuarioNovoGuardaODerivadoComSalENuncaASenha)
{
    BancoShell banco;
    banco.conexao().setUserPassword(QStringLiteral("JOAO"), 10, QStringLiteral("segredo"));
    const QByteArray hash = colunaHash(banco.conexao(), "ora_user", QStringLiteral("JOAO"));
    EXPECT_TRUE(hash.startsWith("pbkdf2-sha256$600000$")) << hash.toStdString();
    EXPECT_EQ(hash.size(), QByteArrayLiteral("pbkdf2-sha256$600000$").size() + 64);
    EXPECT_FALSE(hash.contains("segredo"));
    EXPECT_TRUE(banco.conexao().proveLogin(QStringLiteral("joao"), QStringLiteral("segredo")));
    EXPECT_FALSE(banco.conexao().proveLogin(QStringLiteral("JOAO"), QStringLiteral("Segredo")));

    // Two users with the same password get different salts, so different digests.
    banco.conexao().setUserPassword(QStringLiteral("MARIA"), 11, QStringLiteral("segredo"));
    EXPECT_NE(colunaHash(banco.conexao(), "ora_user", QStringLiteral("MARIA")), hash);
}

TEST(SenhasDoBanco, DigestoAntigoProvaEEReescritoNoProximoLoginCerto)
{
    BancoShell banco;
    platform::db::Connection& c = banco.conexao();
    const QByteArray antigo = digestoDeUmaRodada(salAntigo, QStringLiteral("segredo"));
    c.execute(QStringLiteral("INSERT INTO ora_user (name, user_id, salt, hash) VALUES ('ANA', 12, :1, :2)"),
              {salAntigo, antigo});

    EXPECT_FALSE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("errada")));
    EXPECT_EQ(colunaHash(c, "ora_user", QStringLiteral("ANA")), antigo) << "a wrong password rewrites nothing";

    EXPECT_TRUE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("segredo")));
    const QByteArray novo = colunaHash(c, "ora_user", QStringLiteral("ANA"));
    EXPECT_TRUE(novo.startsWith("pbkdf2-sha256$")) << novo.toStdString();
    EXPECT_NE(c.scalar(QStringLiteral("SELECT salt FROM ora_user WHERE name = 'ANA'")).toByteArray(), salAntigo);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = 'ANA'")).toInt(), 12);
    EXPECT_TRUE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("segredo")));
    EXPECT_FALSE(c.proveLogin(QStringLiteral("ANA"), QStringLiteral("errada")));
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
    EXPECT_TRUE(colunaHash(c, "ora_role", QStringLiteral("KORVA_USER")).startsWith("pbkdf2-sha256$"));
    c.execute(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY SENHA0DO0PAPEL"));
}

TEST(SenhasDoBanco, DigestosForaDaFormaNaoProvamNada)
{
    const platform::db::PasswordDigest d = platform::db::digestPassword(QStringLiteral("x"), 1000);
    EXPECT_EQ(platform::db::provePassword(d.salt, d.hash, QStringLiteral("x")), PasswordProof::Proven);
    EXPECT_EQ(platform::db::provePassword(d.salt, d.hash, QStringLiteral("y")), PasswordProof::Wrong);
    QByteArray semRodadas = d.hash;
    semRodadas.replace("$1000$", "$0$");
    QByteArray truncado = d.hash;
    truncado.chop(1);
    const QByteArray casos[] = {semRodadas, truncado, QByteArray(), "pbkdf2-sha256$1000", "x",
                                digestoDeUmaRodada(d.salt, QStringLiteral("x")).toUpper()};
    for (const QByteArray& hash : casos)
        EXPECT_EQ(platform::db::provePassword(d.salt, hash, QStringLiteral("x")), PasswordProof::Wrong) << hash.toStdString();
    EXPECT_EQ(platform::db::provePassword(d.salt, digestoDeUmaRodada(d.salt, QStringLiteral("x")), QStringLiteral("x")),
              PasswordProof::ProvenOldForm);
}

// A login whose password nobody is to know: its digest has the stored form and a salt of its
// own, and no password proves it, the empty one, its salt and its own key text among them.
// A digest made beforehand is stored as it was made.
TEST(SenhasDoBanco, DigestoDeSenhaDesconhecidaNaoProvaNenhumaSenha)
{
    BancoShell banco;
    platform::db::Connection& c = banco.conexao();
    const platform::db::PasswordDigest d = platform::db::unknownPasswordDigest(1000);
    const platform::db::PasswordDigest outro = platform::db::unknownPasswordDigest(1000);
    ASSERT_TRUE(d.hash.startsWith("pbkdf2-sha256$1000$")) << d.hash.toStdString();
    EXPECT_EQ(d.hash.size(), QByteArrayLiteral("pbkdf2-sha256$1000$").size() + 64);
    EXPECT_NE(d.salt, outro.salt);
    EXPECT_NE(d.hash, outro.hash);
    const QString chave = QString::fromLatin1(d.hash.mid(d.hash.lastIndexOf('$') + 1));
    for (const QString& senha : {QString(), QStringLiteral("x"), QString::fromLatin1(d.salt), chave})
        EXPECT_EQ(platform::db::provePassword(d.salt, d.hash, senha), PasswordProof::Wrong) << senha.toStdString();

    c.setUserDigest(QStringLiteral("NINGUEM"), 20, d);
    EXPECT_EQ(colunaHash(c, "ora_user", QStringLiteral("NINGUEM")), d.hash);
    EXPECT_FALSE(c.proveLogin(QStringLiteral("NINGUEM"), QString()));
    c.setUserDigest(QStringLiteral("PEDRO"), 21, platform::db::digestPassword(QStringLiteral("segredo"), 1000));
    EXPECT_TRUE(c.proveLogin(QStringLiteral("PEDRO"), QStringLiteral("segredo")));
    c.setRoleDigest(QStringLiteral("PAPEL_NINGUEM"), platform::db::unknownPasswordDigest());
    EXPECT_TRUE(colunaHash(c, "ora_role", QStringLiteral("PAPEL_NINGUEM")).startsWith("pbkdf2-sha256$600000$"));
}

// The derivation is PBKDF2-HMAC-SHA256 as the standard defines it, so that a digest stored
// by any version (or by another program) proves its password: known derivations, among them
// a password longer than the hash block, which HMAC hashes first, and an empty one.
TEST(SenhasDoBanco, DerivacoesConhecidasDoPadraoProvam)
{
    struct Caso {
        QString senha;
        QByteArray sal;
        int rodadas;
        QByteArray derivado;
    };
    const Caso casos[] = {
        {QStringLiteral("passwd"), "salt", 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {QStringLiteral("Password"), "NaCl", 80000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
        {QStringLiteral("senha com acentuação e mais de sessenta e quatro bytes, que a HMAC resume antes"), salAntigo, 1000,
         "86d3a3dd1baf890255efe5cb5e5895eeb27ed0a607bb3d30193bb4f3837e2f8f"},
        {QString(), salAntigo, 2, "130a2f3b6ee4aa769e6c02ae1c092bd21ff5b5d47ac956dc0508042e411f052b"},
        {QString(64, u'x'), "sal", 3, "5e334960c4b310cae35e1a7f6591c9581e73f2418bb97920c36b8ceab53be4fe"},
    };
    for (const Caso& c : casos) {
        const QByteArray hash = "pbkdf2-sha256$" + QByteArray::number(c.rodadas) + '$' + c.derivado;
        EXPECT_EQ(platform::db::provePassword(c.sal, hash, c.senha), PasswordProof::Proven) << c.derivado.toStdString();
        QByteArray outro = hash;
        outro.back() = outro.back() == '0' ? '1' : '0';
        EXPECT_EQ(platform::db::provePassword(c.sal, outro, c.senha), PasswordProof::Wrong) << c.derivado.toStdString();
        const QByteArray outrasRodadas = "pbkdf2-sha256$" + QByteArray::number(c.rodadas + 1) + '$' + c.derivado;
        EXPECT_EQ(platform::db::provePassword(c.sal, outrasRodadas, c.senha), PasswordProof::Wrong) << c.derivado.toStdString();
    }
}

} // namespace
