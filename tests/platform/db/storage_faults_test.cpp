// A write the disk refuses: a sequence never hands out a value the side file did not keep
// (it would hand it out again, and the rows it numbered would collide), and the failure is
// reported as the disk's, not as the duplicate key it would have caused.
#include "platform/db/Connection.h"
#include "tests/support/TestSupport.h"
#include "tests/support/sqlite/FailingVfs.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::db;

namespace {

class DiscoQueFalha : public ::testing::Test {
protected:
    korva::test::FailingVfs& vfs = korva::test::FailingVfs::install();
    korva::test::TempDir dir;
    std::unique_ptr<Connection> conn;

    void SetUp() override
    {
        conn = Connection::open(dir.file(QStringLiteral("disco.db")));
        conn->registerSchemas({QStringLiteral("KORVA_MAT")});
        conn->execute(QStringLiteral("CREATE TABLE korva_mat.item (id NUMBER(10), CONSTRAINT pk_item PRIMARY KEY (id))"));
        conn->execute(QStringLiteral("CREATE SEQUENCE korva_mat.sq_item"));
    }
    void TearDown() override
    {
        vfs.disarm();
        conn.reset();
    }
    qint64 proximo() { return conn->scalar(QStringLiteral("SELECT korva_mat.sq_item.NEXTVAL FROM dual")).toLongLong(); }
};

TEST_F(DiscoQueFalha, SequenciaNaoEntregaOValorQueOArquivoNaoGuardou)
{
    std::set<qint64> entregues;
    for (int i = 0; i < 3; ++i) entregues.insert(proximo());
    // The write of the value taken next fails.
    vfs.failNthWrite(1);
    try {
        entregues.insert(proximo());
        ADD_FAILURE() << "the value was handed out though the side file did not keep it";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("disco"))) << e.message().toStdString();
    }
    EXPECT_TRUE(vfs.failed());
    vfs.disarm();
    for (int i = 0; i < 3; ++i) {
        const qint64 v = proximo();
        EXPECT_FALSE(entregues.count(v)) << "value " << v << " handed out twice";
        entregues.insert(v);
    }
}

TEST_F(DiscoQueFalha, GravacaoNumeradaFalhaComOErroDoDiscoESemChaveRepetida)
{
    conn->startTransaction();
    const QString insere = QStringLiteral("INSERT INTO korva_mat.item (id) VALUES (korva_mat.sq_item.NEXTVAL)");
    for (int i = 0; i < 3; ++i) conn->execute(insere);
    vfs.failNthWrite(1);
    try {
        conn->execute(insere);
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("disco"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("ORA-00001"))) << e.message().toStdString();
    }
    EXPECT_TRUE(vfs.failed());
    vfs.disarm();
    // The rows that follow take new numbers: no key collides.
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(conn->execute(insere));
    conn->commit();
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item")).toInt(), 6);
}

} // namespace
