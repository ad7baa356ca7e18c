// korva-host moving every box of a local order to the replacement order of the central
// database (the cancellation's transfer) and killed (SIGKILL) in the middle of the move, while
// its copy into the central file waits on another program's write: every box is on exactly
// one side afterwards, never on both and never lost; left to finish, every box is in the
// central order once.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/edoc/BancoCentralDemo.h"

#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

namespace {

// The write lock of a file, held by a raw handle of its own until released.
class TravaDeEscrita {
public:
    explicit TravaDeEscrita(const QString& arquivo)
    {
        sqlite3_open_v2(arquivo.toUtf8().constData(), &m_h, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(m_h, 10000);
        m_ok = sqlite3_exec(m_h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TravaDeEscrita()
    {
        sqlite3_exec(m_h, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_h);
    }
    bool ok() const { return m_ok; }

private:
    sqlite3* m_h = nullptr;
    bool m_ok = false;
};

// Another program holds the file's write lock now.
bool escrevendo(const QString& arquivo)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(arquivo.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    const bool ocupado = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_BUSY;
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(h);
    return ocupado;
}

class HostTransferenciaCaixas : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        KORVA_FILE_ONLY("korva-host morto no meio da cópia para o arquivo central");
        ASSERT_NO_FATAL_FAILURE(central.prepara(conn()));
    }

    std::unique_ptr<QProcess> inicia()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KORVA_CONFIG", config.file("korva.ini"));
        env.insert("XDG_DATA_HOME", config.file("dados"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KORVA_USER_NAME", "SUPERVISOR");
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(KORVA_HOST_EXE), {"--database", conn().file(), "--company", "2", "--transferencia-caixas", "9611:9612"});
        return p;
    }

    static void mata(QProcess& p)
    {
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(10000);
    }

    // Each box of the origin: "numero=here/central" counts of it on the two orders.
    QString lados()
    {
        auto local = bizdb.openAnother();
        local->attachDatabaseLink(QStringLiteral("MASTER"), central.pasta.filePath(QStringLiteral("central.db")));
        QStringList out;
        for (const char* numero : {"000960001", "000960002", "000960003"}) {
            const auto conta = [&](const QString& lado, int pedido) {
                return local->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote%1 L JOIN korva_ven.item_pedido%1 I"
                                                    " ON I.sequencial_item_pedido = L.sequencial_item_pedido"
                                                    " WHERE I.sequencial_pedido = :1 AND L.numero_caixa = :2").arg(lado),
                                     {pedido, QString::fromLatin1(numero)}).toInt();
            };
            out << QStringLiteral("%1=%2/%3").arg(QString::fromLatin1(numero)).arg(conta(QString(), 9611)).arg(conta(QStringLiteral("@MASTER"), 9612));
        }
        return out.join(u' ');
    }

    korva::test::BancoCentralDemo central;
    korva::test::TempDir config;
};

TEST_F(HostTransferenciaCaixas, KilledInTheMiddleOfTheMoveEveryBoxIsOnOneSide)
{
    const QString arquivoCentral = central.pasta.filePath(QStringLiteral("central.db"));
    const QString arquivoLocal = conn().file();
    // The central box 000960003 of order 9612 was copied from 9611's: only the three of 9611 count.
    const QString antes = lados();
    EXPECT_EQ(antes.toStdString(), "000960001=1/0 000960002=1/0 000960003=1/1");
    {
        TravaDeEscrita trava(arquivoCentral);
        ASSERT_TRUE(trava.ok());
        auto p = inicia();
        ASSERT_TRUE(p->waitForStarted(10000));
        // In the move: its transaction holds this file's write lock while its copy waits on the
        // central file's (for a second, so that the start's own short writes do not count).
        QElapsedTimer t;
        t.start();
        int seguidas = 0;
        while (seguidas < 10 && t.elapsed() < 8000 && p->state() == QProcess::Running) {
            seguidas = escrevendo(arquivoLocal) ? seguidas + 1 : 0;
            QThread::msleep(100);
        }
        ASSERT_EQ(seguidas, 10) << lados().toStdString() << ' ' << p->readAll().toStdString();
        mata(*p);
    }
    EXPECT_EQ(lados(), antes) << "killed before its commit, the move left nothing on either side";

    // Left to finish: the window stays open on its result, the boxes are in the central order.
    auto p = inicia();
    ASSERT_TRUE(p->waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    QString agora;
    while (t.elapsed() < 15000 && p->state() == QProcess::Running) {
        agora = lados();
        if (agora == QStringLiteral("000960001=0/1 000960002=0/1 000960003=0/2"))
            break;
        QThread::msleep(100);
    }
    mata(*p);
    EXPECT_EQ(lados().toStdString(), "000960001=0/1 000960002=0/1 000960003=0/2") << p->readAll().toStdString();
}

} // namespace
