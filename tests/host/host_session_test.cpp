// The host's half of the session hand-over.
#include "host/core/HostSession.h"
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

class Sessao : public ::testing::Test {
protected:
    void SetUp() override
    {
        conexao = platform::db::Connection::open(dir.file("korva.db"));
        conexao->registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS")});
        conexao->execute(QStringLiteral("CREATE TABLE korva.korva_session (name VARCHAR2(200), c_value VARCHAR2(4000), n_value NUMBER)"));
    }
    std::vector<std::pair<QString, QString>> linhas()
    {
        std::vector<std::pair<QString, QString>> r;
        auto st = conexao->prepare(QStringLiteral("select name, c_value from korva.korva_session order by n_value"));
        st->execute();
        while (st->next())
            r.emplace_back(st->asString(0), st->asString(1));
        return r;
    }

    korva::test::TempDir dir;
    std::unique_ptr<platform::db::Connection> conexao;
};

TEST_F(Sessao, EscreveOsParametrosNaOrdemEApagaOsDeUmaSessaoAnterior)
{
    conexao->execute(QStringLiteral("insert into korva.korva_session values ('*BDE*PASSWORD', 'antiga', 1)"));
    conexao->execute(QStringLiteral("insert into korva.korva_session values ('OUTRA', 'x', 9)"));
    HandOver h{QStringLiteral("/dados/korva.db"), QStringLiteral("OPERADOR"), QStringLiteral("s3nha"), 2, 3};

    writeHandOver(*conexao, h);

    // The PASSWORD row is there, empty: the password travels in the connection's memory.
    const std::vector<std::pair<QString, QString>> esperado = {
        {"*BDE*SERVER NAME", "/dados/korva.db"}, {"*BDE*USER NAME", "OPERADOR"}, {"*BDE*PASSWORD", ""},
        {"*BDE*DEFAULT COMPANY", "2"},           {"*BDE*LANGUAGE", "3"},         {"OUTRA", "x"},
    };
    EXPECT_EQ(linhas(), esperado);
    EXPECT_EQ(conexao->session().packageState.value(QString::fromLatin1(kHandOverPasswordState)).toString(), "s3nha");
    clearHandOver(*conexao);
    EXPECT_FALSE(conexao->session().packageState.contains(QString::fromLatin1(kHandOverPasswordState)));
}

// A process killed right after the rows were written leaves the files as they are then:
// the password must not be in them at that moment either.
TEST_F(Sessao, ASenhaNuncaChegaAosArquivosDoBanco)
{
    const QByteArray senha = "Senha-Que-Nunca-Vai-Ao-Disco-4471";
    writeHandOver(*conexao, HandOver{QStringLiteral("f.db"), QStringLiteral("OPERADOR"), QString::fromLatin1(senha)});
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
        QFile arquivo(f.absoluteFilePath());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_FALSE(arquivo.readAll().contains(senha)) << f.fileName().toStdString();
    }
    EXPECT_GE(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "the file and its write-ahead log were looked at";
}

// A PASSWORD row with a value, as a process of an earlier version killed during its hand-over
// left it: the next hand-over deletes it, and its bytes are then in none of the files.
TEST_F(Sessao, ASenhaDeUmaVersaoAnteriorNaoFicaNosArquivos)
{
    const QByteArray senha = "Senha-De-Versao-Antiga-5820";
    conexao->execute(QStringLiteral("insert into korva.korva_session values ('*BDE*PASSWORD', :1, 3)"), {QString::fromLatin1(senha)});
    writeHandOver(*conexao, HandOver{QStringLiteral("f.db"), QStringLiteral("OPERADOR"), QStringLiteral("s3nha")});
    for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
        QFile arquivo(f.absoluteFilePath());
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
        EXPECT_FALSE(arquivo.readAll().contains(senha)) << f.fileName().toStdString();
    }
}

TEST_F(Sessao, AoFimDaTransferenciaASenhaNaoFicaNaTabela)
{
    {
        HandOverGuard guarda(*conexao);
        writeHandOver(*conexao, HandOver{QStringLiteral("f.db"), QStringLiteral("OPERADOR"), QStringLiteral("s3nha")});
        ASSERT_EQ(linhas().size(), 5u);
        // DBSync failed or never ran: the rows are still there here.
    }
    EXPECT_TRUE(linhas().empty());
    EXPECT_EQ(clearHandOver(*conexao), 0);
}

// The deleted rows must not stay readable in the database's files either: a copy of the
// file (a backup, a support upload) would otherwise carry the password.
TEST_F(Sessao, ASenhaApagadaNaoFicaLegivelNosArquivosDoBanco)
{
    const QByteArray senha = "Senha-Que-Nao-Pode-Ficar-9137";
    {
        HandOverGuard guarda(*conexao);
        writeHandOver(*conexao, HandOver{QStringLiteral("f.db"), QStringLiteral("OPERADOR"), QString::fromLatin1(senha)});
        // What DBSync does through the host's connection: read, then delete.
        conexao->execute(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
    }
    conexao->execute(QStringLiteral("insert into korva.korva_session values ('OUTRA', 'x', 9)"));
    auto contemSenha = [&] {
        for (const QFileInfo& f : QDir(dir.path()).entryInfoList(QDir::Files)) {
            QFile arquivo(f.absoluteFilePath());
            if (arquivo.open(QIODevice::ReadOnly) && arquivo.readAll().contains(senha))
                return f.fileName();
        }
        return QString();
    };
    EXPECT_EQ(contemSenha().toStdString(), "") << "while the host's connection is open";
    conexao.reset();
    EXPECT_EQ(contemSenha().toStdString(), "") << "after the host closed its connection";
}

} // namespace
