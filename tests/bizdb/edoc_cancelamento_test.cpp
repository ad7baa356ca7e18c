// The database side of an NF-e cancellation: only an authorised NF-e with a justification of
// 15 to 255 characters; the justification and date are kept on the document.
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"

#include <QDateTime>

namespace {

using korva::test::BizDbTest;

TEST_F(BizDbTest, CancelarNFeRecusaNaoAutorizadaEJustificativaForaDoTamanho)
{
    const qint64 autorizada = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'A'")).toLongLong();
    const qint64 digitacao = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'D'")).toLongLong();
    const QString bloco = QStringLiteral("BEGIN korva_nfe.pkg_nota_fiscal.cancelar_nfe(:1, 0, :2, :3, 'D', 0, 0); END;");
    const QDateTime quando(QDate(2026, 12, 17), QTime(10, 30));
    struct Caso {
        qint64 id;
        int tamanho;
        const char* erro;   // nullptr: accepted
    };
    for (const Caso& c : {Caso{digitacao, 20, "ORA-20111"}, Caso{autorizada, 14, "ORA-20112"}, Caso{autorizada, 256, "ORA-20112"},
                          Caso{999999, 20, "ORA-20110"}, Caso{autorizada, 15, nullptr}}) {
        SCOPED_TRACE(c.tamanho);
        if (c.erro) {
            try {
                conn().execute(bloco, {c.id, QString(c.tamanho, u'j'), quando});
                ADD_FAILURE() << "accepted";
            } catch (const platform::db::Error& e) {
                EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.erro))) << e.message().toStdString();
            }
            continue;
        }
        conn().execute(bloco, {c.id, QString(c.tamanho, u'j'), quando});
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT justificativa FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {c.id}).toString(),
                  QString(15, u'j'));
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT situacao FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {c.id}).toString(), "A")
            << "the situation is the caller's to record";
    }
}

} // namespace
