// The NFS-e key dialog against a SQLite file standing for the manager server's database:
// the key's length, the protocol with the company's city code, and success only when the
// rejected RPS was there to change.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/nfse/U_eDocSetaChaveNFSe.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Runs the key dialog's OK click against a temporary database file and reads the result back from
// that file. SetUp seeds one rejected and one authorised RPS, the tests type into the dialog's
// edits by component name, and coluna then checks the stored row. The city code comes from the
// demo database, not from the temporary file, so the two databases meet only in the expected
// protocol text. Refusals are recognised by the exception thrown together with a modal result
// other than Ok.
class SetaChaveNFSe : public korva::test::BizDbTest {
protected:
    QTemporaryDir pasta;
    QString arquivo;

    void SetUp() override
    {
        arquivo = pasta.filePath(QStringLiteral("manager-nfse.db"));
        auto c = platform::db::Connection::open(arquivo);
        c->execute(QStringLiteral("CREATE TABLE TspdNFSe (nrps VARCHAR2(20), situacao VARCHAR2(20), nprotocolo VARCHAR2(200),"
                                  " dtautorizacao DATE, nnota VARCHAR2(20), codverificacao VARCHAR2(50))"));
        // The verification code starts as 'X' so that its later emptiness shows the dialog cleared
        // it.
        c->execute(QStringLiteral("INSERT INTO TspdNFSe (nrps, situacao, codverificacao) VALUES ('551', 'REJEITADA', 'X')"));
        // Present but not rejected: this row tells a check of the state apart from a mere lookup
        // of the number.
        c->execute(QStringLiteral("INSERT INTO TspdNFSe (nrps, situacao, nprotocolo) VALUES ('552', 'AUTORIZADA', 'antigo')"));
    }
    QVariant coluna(const char* rps, const char* c)
    {
        // A connection of its own reads the file, so the values seen are those the dialog
        // committed.
        auto banco = platform::db::Connection::open(arquivo);
        // A column name cannot be a bound parameter, so it is put into the text, while the RPS is
        // bound.
        return banco->scalar(QStringLiteral("SELECT %1 FROM TspdNFSe WHERE nrps = :1").arg(QLatin1String(c)), {QString::fromLatin1(rps)});
    }
    QString cidadeEmpresa1()
    {
        // MAX yields one row even when no city matches; the null then becomes an empty string,
        // which the test asserts against before using it.
        return conn().scalar(QStringLiteral("SELECT MAX(ci.codigo_ibge) FROM korva_fis.empresa e JOIN korva_fin.cidade ci"
                                            " ON ci.nome = e.cidade AND ci.uf = e.uf WHERE e.codigo_empresa = 1")).toString();
    }
};

TEST_F(SetaChaveNFSe, ChaveAplicadaSoAoRpsRejeitado)
{
    struct Caso {
        const char* chave;
        const char* rps;
        MsgKind aviso;
        const char* mensagem;
        bool aplica;
    };
    // The first key has 7 characters instead of 9, the second is complete but lacks an RPS, and
    // both give the same warning. The lower-case keys pass that check, so 552 fails on its state
    // and only 551 is changed.
    const QList<Caso> casos{
        {"ABCD-XY", "551", MsgKind::Warning, "Informe a chave!", false},
        {"ABCD-XYZW", "", MsgKind::Warning, "Informe a chave!", false},
        {"abcd-xyzw", "552", MsgKind::Warning, "Nenhuma NFS-e rejeitada com o RPS 552", false},
        {"abcd-xyzw", "551", MsgKind::Information, "Ok, chave aplicada!", true},
    };
    const QString cidade = cidadeEmpresa1();
    ASSERT_FALSE(cidade.isEmpty()) << "the demo company's city has an IBGE code";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave + std::string(" ") + c.rps);
        // A new dialog for each case keeps the modal result of one from being read in the next.
        TF_eDocSetaChaveNFSe dialogo(nullptr, 1, BancoNFSeArquivo(arquivo));
        EXPECT_EQ(dialogo.caption(), "Informe Chave NFSe");
        EXPECT_FALSE(dialogo.component<platform::ui::Edit>(QStringLiteral("edNFSe"))->isEnabled());
        dialogo.component<platform::ui::Edit>(QStringLiteral("edChave"))->setText(QString::fromLatin1(c.chave));
        dialogo.component<platform::ui::Edit>(QStringLiteral("edNFSe"))->setText(QString::fromLatin1(c.rps));
        // The message is announced before the click because the click itself raises it.
        tui::dialogs().expect(c.aviso, QString::fromUtf8(c.mensagem));
        if (c.aplica) {
            dialogo.B_OKClick();
            EXPECT_EQ(dialogo.modalResult(), ModalResult::Ok);
        } else {
            EXPECT_THROW(dialogo.B_OKClick(), platform::db::Abort);
            EXPECT_NE(dialogo.modalResult(), ModalResult::Ok);
        }
    }
    const QString hoje = conn().now().date().toString(QStringLiteral("dd/MM/yyyy"));
    // The key typed as abcd-xyzw is stored in upper case, followed by the database's current day
    // at midnight; on 10/12/2026 the text begins ABCD-XYZW_10/12/2026 00:00:00_1_ and ends with
    // the city code.
    EXPECT_EQ(coluna("551", "nprotocolo").toString(), QStringLiteral("ABCD-XYZW_") + hoje + QStringLiteral(" 00:00:00_1_") + cidade);
    EXPECT_EQ(coluna("551", "situacao").toString(), "ENVIADA");
    EXPECT_EQ(coluna("551", "nnota").toString(), "551");
    EXPECT_EQ(coluna("551", "codverificacao").toString(), "");
    EXPECT_EQ(coluna("552", "nprotocolo").toString(), "antigo") << "an RPS not rejected is left as it was";
    EXPECT_EQ(coluna("552", "situacao").toString(), "AUTORIZADA");
}

TEST_F(SetaChaveNFSe, BancoDoManagerAusenteENomeado)
{
    TF_eDocSetaChaveNFSe dialogo(nullptr, 1, BancoNFSeArquivo(pasta.filePath(QStringLiteral("nao-existe.db"))));
    dialogo.component<platform::ui::Edit>(QStringLiteral("edChave"))->setText(QStringLiteral("ABCD-XYZW"));
    dialogo.component<platform::ui::Edit>(QStringLiteral("edNFSe"))->setText(QStringLiteral("551"));
    // The inner handler checks that the message names the file, then rethrows so that EXPECT_THROW
    // still sees the exception.
    EXPECT_THROW(
        {
            try {
                dialogo.B_OKClick();
            } catch (const platform::db::Error& e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("nao-existe.db")));
                throw;
            }
        },
        platform::db::Error);
    EXPECT_NE(dialogo.modalResult(), ModalResult::Ok);
}

} // namespace
