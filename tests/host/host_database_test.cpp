// The host's database: the session's user id is the one the user table gives that user.
#include "host/HostDatabase.h"
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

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

} // namespace
