// The host's database: the session's user id is the one the user table gives that user.
#include "host/core/HostDatabase.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/SchemaV1.h"

#include "bizdb/BizDb.h"
#include "platform/db/Connection.h"
#include "platform/db/LoginProof.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <future>

namespace {

// Sets environment variables for the life of the object.
class Ambiente {
public:
    void define(const char* nome, const QByteArray& valor)
    {
        if (!m_antes.contains(nome)) m_antes.insert(nome, qgetenv(nome));
        qputenv(nome, valor);
    }
    ~Ambiente()
    {
        for (auto it = m_antes.begin(); it != m_antes.end(); ++it) {
            if (it.value().isNull()) qunsetenv(it.key().constData());
            else qputenv(it.key().constData(), it.value());
        }
    }

private:
    QMap<QByteArray, QByteArray> m_antes;
};

// The demo database `arquivo` created, or opened, with the login `usuario`/`senha`.
void criaBanco(const QString& arquivo, const char* usuario, const char* senha)
{
    Ambiente ambiente;
    ambiente.define("KORVA_USER_NAME", usuario);
    ambiente.define("KORVA_PASSWORD", senha);
    HostDatabase db;
    ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
}

TEST(HostDatabase, SessionUidIsTheUsersOwnId)
{
    struct Caso { const char* usuario; qint64 id; };
    const Caso casos[] = {{"OPERADOR", 2}, {"KORVA", 1}};
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    for (const Caso& c : casos) {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", c.usuario);
        ambiente.define("KORVA_PASSWORD", "");
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
        const qint64 daTabela =
            db.connection().scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = :1"), {QString::fromLatin1(c.usuario)}).toLongLong();
        EXPECT_EQ(daTabela, c.id) << c.usuario;
        EXPECT_EQ(db.connection().session().uid, c.id) << c.usuario;
        EXPECT_EQ(db.connection().scalar(QStringLiteral("SELECT UID FROM dual")).toLongLong(), c.id) << c.usuario;
    }
}

// The login proven while the host goes on: the session has no user until the proof ends,
// a wrong password closes the database with the settings' message, and a right one gives
// the user and its id, as open() does.
TEST(HostDatabase, LoginProvenLaterGivesTheSameAnswersAsOpen)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    criaBanco(arquivo, "OPERADOR", "senha-certa");
    struct Caso {
        const char* senha;
        bool prova;
    };
    for (const Caso& c : {Caso{"senha-certa", true}, Caso{"senha-errada", false}, Caso{"senha-certa", true}}) {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", c.senha);
        HostDatabase db;
        ASSERT_TRUE(db.openProvingLater(arquivo)) << db.error().toStdString();
        EXPECT_TRUE(db.connection().session().user.isEmpty()) << c.senha;
        EXPECT_EQ(db.finishLogin(), c.prova) << c.senha;
        if (c.prova) {
            EXPECT_EQ(db.connection().session().user, QStringLiteral("OPERADOR"));
            EXPECT_EQ(db.connection().session().uid, 2);
        } else {
            EXPECT_TRUE(db.error().contains(QStringLiteral("não conferem"))) << db.error().toStdString();
            EXPECT_FALSE(db.error().contains(QStringLiteral("senha-errada")));
            EXPECT_FALSE(db.finishLogin()) << "the database stays closed";
        }
    }
}

// The launcher's derivation, started before the program is loaded, stands for the proof only
// when it was of the session's user and password with the salt and derivation of the digest the
// open reads: then its key is compared with the stored one, whatever a new derivation would
// say. Whenever the user, the password or the salt differs, the open derives again, and a
// wrong password whose started derivation claims the stored key is refused.
TEST(HostDatabase, StartedDerivationCountsOnlyForTheSameLoginAndSalt)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    platform::db::PasswordDigest antigo;
    platform::db::PasswordDigest atual;
    {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", "senha-antiga");
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
        const auto [sal, derivacao] = platform::db::derivationOf(db.connection(), QStringLiteral("OPERADOR"));
        EXPECT_EQ(derivacao, QByteArray(platform::db::kPasswordDerivation));
        const auto lida = platform::db::startDerivationFromFile(arquivo, QStringLiteral("operador"), QStringLiteral("senha-antiga"));
        ASSERT_TRUE(lida.has_value());
        EXPECT_EQ(lida->user, QStringLiteral("OPERADOR"));
        EXPECT_EQ(lida->outcome.get().salt, sal);
        EXPECT_EQ(lida->outcome.get().derivation, derivacao);
        EXPECT_EQ(lida->outcome.get().key, platform::db::derivedKey(QStringLiteral("senha-antiga"), sal, derivacao));
        antigo = {sal, derivacao + '$' + lida->outcome.get().key};
        db.connection().setUserPassword(QStringLiteral("OPERADOR"), 2, QStringLiteral("senha-certa"));
        const auto [novoSal, novaDerivacao] = platform::db::derivationOf(db.connection(), QStringLiteral("OPERADOR"));
        atual = {novoSal, novaDerivacao + '$' + platform::db::derivedKey(QStringLiteral("senha-certa"), novoSal, novaDerivacao)};
    }
    // What a started derivation claims: the stored key of `digesto`, or another.
    auto afirma = [](bool chaveGuardada, const platform::db::PasswordDigest& digesto) {
        std::promise<platform::db::StartedDerivation::Outcome> p;
        const QByteArray guardada = digesto.hash.mid(digesto.hash.lastIndexOf('$') + 1);
        p.set_value({digesto.salt, platform::db::digestDerivation(digesto.hash), chaveGuardada ? guardada : QByteArray(64, '0')});
        return p.get_future().share();
    };
    struct Caso {
        const char* nome;
        const char* usuario;    // of the started derivation
        const char* senha;      // of the started derivation
        bool digestoAtual;      // the file's digest now, or the one from before the change
        bool chaveGuardada;     // what the started derivation claims
        const char* senhaDaSessao;
        bool prova;
    };
    const Caso casos[] = {
        {"the same login and salt: its key, not a new derivation", "OPERADOR", "senha-certa", true, false, "senha-certa", false},
        {"the same login and salt, the stored key", "OPERADOR", "senha-certa", true, true, "senha-certa", true},
        {"a salt changed since it was read", "OPERADOR", "senha-antiga", false, true, "senha-antiga", false},
        {"another user's", "SUPERVISOR", "senha-errada", true, true, "senha-errada", false},
        {"another password", "OPERADOR", "senha-certa", true, true, "senha-errada", false},
        {"another password, the session's right", "OPERADOR", "senha-errada", true, false, "senha-certa", true},
    };
    auto abre = [&](const platform::db::StartedDerivation& iniciada, const char* senhaDaSessao) {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "operador");
        ambiente.define("KORVA_PASSWORD", senhaDaSessao);
        HostDatabase db;
        db.useStartedDerivation(&iniciada);
        EXPECT_TRUE(db.openProvingLater(arquivo)) << db.error().toStdString();
        return db.finishLogin();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(abre({QString::fromLatin1(c.usuario), QString::fromLatin1(c.senha), afirma(c.chaveGuardada, c.digestoAtual ? atual : antigo)},
                       c.senhaDaSessao),
                  c.prova);
    }
    // Derivations with a salt remembered from an earlier login, the file's or an older one.
    const QByteArray voltas = platform::db::digestDerivation(atual.hash);
    EXPECT_TRUE(abre(platform::db::startDerivation(QStringLiteral("OPERADOR"), QStringLiteral("senha-certa"), atual.salt, voltas), "senha-certa"));
    EXPECT_TRUE(abre(platform::db::startDerivation(QStringLiteral("OPERADOR"), QStringLiteral("senha-certa"), antigo.salt, voltas), "senha-certa"));
    EXPECT_FALSE(abre(platform::db::startDerivation(QStringLiteral("OPERADOR"), QStringLiteral("senha-antiga"), antigo.salt, voltas), "senha-antiga"));
}

// The salts remembered for the launcher: the last login of a user on a file, found again by
// that user and file only; a login whose salt changed replaces its line; a damaged list is
// read as empty and rewritten.
TEST(HostDatabase, RememberedSaltsFollowTheirLoginAndFile)
{
    korva::test::TempDir dir;
    Ambiente ambiente;
    ambiente.define("XDG_CACHE_HOME", QFile::encodeName(dir.file("cache")));
    const QString a = dir.file("a.db");
    const QString b = dir.file("pasta com espaço/b.db");
    EXPECT_FALSE(rememberedSalt(a, QStringLiteral("OPERADOR")));
    const QByteArray argon = platform::db::kPasswordDerivation, pbkdf2 = "pbkdf2-sha256$1000";
    rememberSalt(a, QStringLiteral("OPERADOR"), {"aa11", argon});
    rememberSalt(b, QStringLiteral("OPERADOR"), {"bb22", argon});
    rememberSalt(a, QStringLiteral("SUPERVISOR"), {"cc33", pbkdf2});
    // Neither a derivation the digests do not know nor one in the place of a salt is kept.
    rememberSalt(b, QStringLiteral("SUPERVISOR"), {"dd44", "argon2id$v=19$m=19456,t=0,p=1"});
    rememberSalt(b, QStringLiteral("SUPERVISOR"), {"dd44", "600000"});
    struct Caso { QString arquivo; const char* usuario; QByteArray sal; QByteArray derivacao; };
    const Caso casos[] = {{a, "OPERADOR", "aa11", argon}, {a, "operador", "aa11", argon},
                          {b, "OPERADOR", "bb22", argon}, {a, "SUPERVISOR", "cc33", pbkdf2},
                          {b, "SUPERVISOR", {}, {}},      {dir.file("c.db"), "OPERADOR", {}, {}}};
    for (const Caso& c : casos) {
        const auto lembrado = rememberedSalt(c.arquivo, QString::fromLatin1(c.usuario));
        EXPECT_EQ(lembrado ? lembrado->salt : QByteArray(), c.sal) << c.usuario << " " << c.arquivo.toStdString();
        EXPECT_EQ(lembrado ? lembrado->derivation : QByteArray(), c.derivacao) << c.usuario << " " << c.arquivo.toStdString();
    }
    rememberSalt(a, QStringLiteral("OPERADOR"), {"dd44", argon});
    EXPECT_EQ(rememberedSalt(a, QStringLiteral("OPERADOR"))->salt, QByteArray("dd44"));
    EXPECT_EQ(rememberedSalt(b, QStringLiteral("OPERADOR"))->salt, QByteArray("bb22"));

    QFile lista(dir.file("cache/korva-host/sais-de-login"));
    ASSERT_TRUE(lista.exists());
    EXPECT_EQ(lista.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{})
        << "the list names the user's databases: the owner's alone";
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A damaged list, and a line of an earlier version (rounds where the derivation stands).
    lista.write("lixo\tsem\n\t\t\t\nx\taa\tOPERADOR\t\n600000\tff66\t" + QUrl::toPercentEncoding(QStringLiteral("OPERADOR")) + '\t'
                + QUrl::toPercentEncoding(QFileInfo(a).absoluteFilePath()) + '\n');
    lista.close();
    EXPECT_FALSE(rememberedSalt(a, QStringLiteral("OPERADOR")));
    rememberSalt(a, QStringLiteral("OPERADOR"), {"ee55", argon});
    EXPECT_EQ(rememberedSalt(a, QStringLiteral("OPERADOR"))->salt, QByteArray("ee55"));
}

// No derivation is started for what the program would not prove against a file of its own.
TEST(HostDatabase, NoDerivationStartedWithoutADigestToProve)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    criaBanco(arquivo, "OPERADOR", "");
    QFile texto(dir.file("notas.txt"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("SQLite format 3 não é");
    texto.close();
    struct Caso {
        const char* nome;
        QString arquivo;
        const char* usuario;
        const char* senha;
    };
    const Caso casos[] = {
        {"no password", arquivo, "OPERADOR", ""},
        {"a file that is not a database", dir.file("notas.txt"), "OPERADOR", "x"},
        {"a file that does not exist", dir.file("outro.db"), "OPERADOR", "x"},
    };
    for (const Caso& c : casos)
        EXPECT_FALSE(platform::db::startDerivationFromFile(c.arquivo, QString::fromLatin1(c.usuario), QString::fromLatin1(c.senha)))
            << c.nome;
    // A user the file does not keep is found out on the derivation's thread: nothing derived.
    const auto ninguem = platform::db::startDerivationFromFile(arquivo, QStringLiteral("NINGUEM"), QStringLiteral("x"));
    ASSERT_TRUE(ninguem.has_value());
    EXPECT_TRUE(ninguem->outcome.get().key.isEmpty());
    EXPECT_TRUE(ninguem->outcome.get().derivation.isEmpty());
    const QStringList lado = QDir(dir.path()).entryList({"outro.db*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(lado.isEmpty()) << lado.join(u' ').toStdString();
}

// A creation killed half way leaves its temporary database and side files beside the
// database; the next start clears them, whether it creates the database or opens it, and
// leaves other files of the folder alone.
TEST(HostDatabase, StartClearsWhatAKilledCreationLeft)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    const QStringList restos{"korva.db.novo-Ab12Cd", "korva.db.novo-Ab12Cd.autonomous", "korva.db.novo-Ab12Cd-wal",
                             "korva.db.novo-Ab12Cd.autonomous-shm", "korva.db.novo-Zz99Yy"};
    auto deixaRestos = [&] {
        for (const QString& r : restos) {
            QFile f(dir.file(r));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("meia criação");
        }
        QFile outro(dir.file("outro.db.novo-Ab12Cd"));
        ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    };
    for (const char* momento : {"criando", "abrindo"}) {
        SCOPED_TRACE(momento);
        deixaRestos();
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", "");
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
        EXPECT_EQ(db.created(), std::string(momento) == "criando");
        const QStringList sobra = QDir(dir.path()).entryList({"korva.db.novo-*"}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(sobra.isEmpty()) << sobra.join(u' ').toStdString();
        EXPECT_TRUE(QFile::exists(dir.file("outro.db.novo-Ab12Cd")));
        EXPECT_FALSE(QFile::exists(dir.file("korva.db.criacao.lock")));
    }
}

// A file of an earlier version opens upgraded, its rows kept and its copy beside it; a file
// of a newer version is refused with both versions and left as it was.
TEST(HostDatabase, AnOlderFileIsUpgradedAtItsOpenAndANewerOneRefused)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    {
        auto v1 = korva::test::newVersion1File(arquivo);
        v1->execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor,"
                                   " codigo_material_fornecedor) VALUES (7, 102, 'EMB-7')"));
    }
    Ambiente ambiente;
    ambiente.define("KORVA_USER_NAME", "OPERADOR");
    ambiente.define("KORVA_PASSWORD", "");
    {
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
        EXPECT_FALSE(db.created());
        EXPECT_EQ(bizdb::storedSchemaVersion(db.connection()), bizdb::schemaVersion());
        EXPECT_EQ(db.connection()
                      .scalar(QStringLiteral("SELECT codigo_material_fornecedor || '/' || NVL(descricao, '-') FROM korva_mat.material_fornecedor"))
                      .toString(),
                  QStringLiteral("EMB-7/-"));
        db.connection().execute(QStringLiteral("UPDATE korva.versao_esquema SET versao = :1"), {bizdb::schemaVersion() + 1});
    }
    EXPECT_TRUE(QFile::exists(arquivo + QStringLiteral(".versao-1.bak")));
    HostDatabase db;
    EXPECT_FALSE(db.open(arquivo));
    EXPECT_TRUE(db.error().contains(QStringLiteral("está na versão %1 do esquema, mais nova que a deste programa (versão %2); "
                                                   "nada foi alterado nele")
                                        .arg(bizdb::schemaVersion() + 1)
                                        .arg(bizdb::schemaVersion())))
        << db.error().toStdString();
}

} // namespace

// The run command's demo passwords (scripts/demo-senhas.sh, sourced by scripts/run.sh): a new
// demo database gets them for OPERADOR and KORVA, so the login confirmations prove them; the
// file holding them is the user's alone; a database that exists already is told, not given
// a password it would refuse at the start.
TEST(HostDatabase, RunCommandGivesANewDemoDatabaseItsDemoPasswords)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("dados/korva.db");
    const auto fonte = [&](bool existe) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.file("dados"));
        env.remove("KORVA_PASSWORD");
        env.remove("KORVA_DEMO_KORVA_PASSWORD");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(QStringLiteral(KORVA_SOURCE_DIR));
        p.start("bash", {"-c", "database=\"$1\"; config_file=/nonexistent; source scripts/demo-senhas.sh;"
                               " printf '%s\\n%s\\n' \"${KORVA_PASSWORD:-}\" \"${KORVA_DEMO_KORVA_PASSWORD:-}\"",
                         "bash", arquivo});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(existe ? QStringLiteral("um banco criado antes") : QStringLiteral("banco de demonstração novo")))
            << err.toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    };
    const QStringList senhas = fonte(false);
    ASSERT_GE(senhas.size(), 2);
    ASSERT_FALSE(senhas[0].isEmpty());
    ASSERT_FALSE(senhas[1].isEmpty());
    EXPECT_EQ(QFileInfo(dir.file("dados/korva-host/demo-senhas.env")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFileDevice::Permissions());
    {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", senhas[0].toUtf8());
        ambiente.define("KORVA_DEMO_KORVA_PASSWORD", senhas[1].toUtf8());
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
        EXPECT_TRUE(db.connection().proveLogin(QStringLiteral("OPERADOR"), senhas[0]));
        EXPECT_TRUE(db.connection().proveLogin(QStringLiteral("KORVA"), senhas[1]));
        EXPECT_FALSE(db.connection().proveLogin(QStringLiteral("OPERADOR"), senhas[1]));
    }
    const QStringList depois = fonte(true);
    ASSERT_GE(depois.size(), 2);
    EXPECT_TRUE(depois[0].isEmpty() && depois[1].isEmpty()) << "an existing database is given no password";
}
