// The host's database: the session's user id is the one the user table gives that user.
#include "host/core/HostDatabase.h"
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"
#include "platform/db/LoginProof.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
    {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", "senha-certa");
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
    }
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

// The launcher's derivation, read from the file before the program is loaded, stands for
// the proof only when it was of the session's user and password against the digest the
// open reads: then its answer is the login's, whatever a new derivation would say. Whenever
// the user, the password or the digest differs, the open derives again, and a wrong password
// that a started derivation claims proven is refused.
TEST(HostDatabase, StartedDerivationCountsOnlyForTheSameLoginAndDigest)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    platform::db::PasswordDigest antigo;
    {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", "senha-antiga");
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
        const auto lida = platform::db::startDerivationFromFile(arquivo, QStringLiteral("operador"), QStringLiteral("senha-antiga"));
        ASSERT_TRUE(lida.has_value());
        EXPECT_EQ(lida->user, QStringLiteral("OPERADOR"));
        ASSERT_TRUE(lida->outcome.get().digest.has_value());
        EXPECT_EQ(lida->outcome.get().proof, platform::db::PasswordProof::Proven);
        antigo = *lida->outcome.get().digest;
        db.connection().setUserPassword(QStringLiteral("OPERADOR"), 2, QStringLiteral("senha-certa"));
    }
    const auto atual = platform::db::startDerivationFromFile(arquivo, QStringLiteral("OPERADOR"), QStringLiteral("senha-certa"));
    ASSERT_TRUE(atual.has_value() && atual->outcome.get().digest.has_value());
    auto afirma = [](platform::db::PasswordProof resposta, const platform::db::PasswordDigest& digesto) {
        std::promise<platform::db::StartedDerivation::Outcome> p;
        p.set_value({digesto, resposta});
        return p.get_future().share();
    };
    using platform::db::PasswordProof;
    struct Caso {
        const char* nome;
        const char* usuario;    // of the started derivation
        const char* senha;      // of the started derivation
        bool digestoAtual;      // the file's digest now, or the one from before the change
        PasswordProof resposta; // what the started derivation claims
        const char* senhaDaSessao;
        bool prova;
    };
    const Caso casos[] = {
        {"the same login and digest: its answer, not a new derivation", "OPERADOR", "senha-certa", true, PasswordProof::Wrong, "senha-certa", false},
        {"the same login and digest, proven", "OPERADOR", "senha-certa", true, PasswordProof::Proven, "senha-certa", true},
        {"a digest changed since it was read", "OPERADOR", "senha-antiga", false, PasswordProof::Proven, "senha-antiga", false},
        {"another user's", "SUPERVISOR", "senha-errada", true, PasswordProof::Proven, "senha-errada", false},
        {"another password", "OPERADOR", "senha-certa", true, PasswordProof::Proven, "senha-errada", false},
        {"another password, the session's right", "OPERADOR", "senha-errada", true, PasswordProof::Wrong, "senha-certa", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const platform::db::StartedDerivation iniciada{
            QString::fromLatin1(c.usuario), QString::fromLatin1(c.senha),
            afirma(c.resposta, c.digestoAtual ? *atual->outcome.get().digest : antigo)};
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "operador");
        ambiente.define("KORVA_PASSWORD", c.senhaDaSessao);
        HostDatabase db;
        db.useStartedDerivation(&iniciada);
        ASSERT_TRUE(db.openProvingLater(arquivo)) << db.error().toStdString();
        EXPECT_EQ(db.finishLogin(), c.prova);
    }
}

// No derivation is started for what the program would not prove against a file of its own.
TEST(HostDatabase, NoDerivationStartedWithoutADigestToProve)
{
    korva::test::TempDir dir;
    const QString arquivo = dir.file("korva.db");
    {
        Ambiente ambiente;
        ambiente.define("KORVA_USER_NAME", "OPERADOR");
        ambiente.define("KORVA_PASSWORD", "");
        HostDatabase db;
        ASSERT_TRUE(db.open(arquivo)) << db.error().toStdString();
    }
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
    // A user the file does not keep is found out on the derivation's thread: no digest, no proof.
    const auto ninguem = platform::db::startDerivationFromFile(arquivo, QStringLiteral("NINGUEM"), QStringLiteral("x"));
    ASSERT_TRUE(ninguem.has_value());
    EXPECT_FALSE(ninguem->outcome.get().digest.has_value());
    EXPECT_EQ(ninguem->outcome.get().proof, platform::db::PasswordProof::Wrong);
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

} // namespace
