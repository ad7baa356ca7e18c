// The host's database: the session's user id is the one the user table gives that user.
#include "host/core/HostDatabase.h"
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
