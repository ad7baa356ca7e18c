// Start-up, session hand-over, the invoice window's clock check and shut-down of the
// module, driven in-process on a real database file.
#include "module/Library.h"
#include "tests/shell/datamodule_fixture.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/C_PesquisaGlobal5Report.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"
#include "platform/ui/Language.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

using namespace korva;
using platform::ui::Language;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Runs the module's life in-process: Inicializa creates its globals, DBSync adopts the host's
// connection and consumes the session rows, Ex_F_Nota_Entrada_Novo opens the invoice window and
// LibExit takes everything down again. The order matters, since DBSync works on the data module
// that Inicializa made. This fixture leaves DBSync to each test, so that the rows can be prepared
// first; the fixture for the window tests calls it in SetUp on the business database. The
// connection belongs to the test throughout and must outlive the module's use of it.
class Modulo : public ::testing::Test {
protected:
    void SetUp() override { modulo::Inicializa(); }
    void TearDown() override
    {
        // Also runs after tests that have already called LibExit, which relies on a repeated call
        // doing nothing.
        modulo::LibExit();
        modulo::LiberaJanelasDaAplicacao();
        // The language dispatcher is shared by the whole process, so a test that ended in another
        // language would otherwise change the starting point of the next one.
        platform::ui::languageDispatcher().setLanguage(1);
    }
    QStringList parametros() { return DataModule_Library->Database1().params(); }

    BancoShell banco;
    platform::ui::ScriptedDialogs dialogos;
    platform::ui::ScriptedModalRunner modais;
};

TEST_F(Modulo, DBSyncTomaAsLinhasNaOrdemDeNValueSemOPrefixoEApagaAsDaSessao)
{
    // The rows go in with n_value 2 before 1, so that the order of insertion cannot pass for the
    // order asked for.
    banco.insereSessao("*BDE*USER NAME", "KORVA", 2);
    banco.insereSessao("*BDE*PASSWORD", "segredo", 1);
    // Each occurrence of the marker is removed, not only the leading one: "*BDE*SQLQRYMODE*BDE*"
    // becomes "SQLQRYMODE".
    banco.insereSessao("*BDE*SQLQRYMODE*BDE*", "SERVER", 3);   // the prefix twice
    // An empty value keeps its entry, which ends at the equals sign; the parameter is not dropped.
    banco.insereSessao("*BDE*SCHEMA CACHE DIR", "", 4);        // an empty value
    // With n_value 0 this row would come first in the list if it were taken by mistake. It must
    // also survive the deletion of the session's rows.
    banco.insereSessao("OUTRO_SISTEMA", "fica", 0);            // not a hand-over row

    modulo::DBSync(&banco.conexao());

    EXPECT_EQ(parametros(), QStringList({"PASSWORD=segredo", "USER NAME=KORVA", "SQLQRYMODE=SERVER", "SCHEMA CACHE DIR="}));
    EXPECT_EQ(banco.linhasSessao(), 0);
    EXPECT_EQ(banco.linhasSessao("OUTRO"), 1);
    // The same object, not a second connection: the module works inside the host's own session.
    EXPECT_EQ(DataModule_Library->Database1().handle(), &banco.conexao());
}

// korva-host keeps the password out of the database: the row is empty and the password
// waits in the connection's memory, from where DBSync takes it once.
TEST_F(Modulo, DBSyncTomaASenhaDaMemoriaDaConexaoQuandoALinhaVemVazia)
{
    banco.insereSessao("*BDE*USER NAME", "KORVA", 1);
    banco.insereSessao("*BDE*PASSWORD", "", 2);
    // The key is the full row name with its prefix, while the parameter made from it has none.
    banco.conexao().session().packageState.insert(QStringLiteral("*BDE*PASSWORD"), QStringLiteral("segredo"));

    modulo::DBSync(&banco.conexao());

    // The password takes the place that its empty row holds in the order, here the second; the row
    // is still needed to mark it.
    EXPECT_EQ(parametros(), QStringList({"USER NAME=KORVA", "PASSWORD=segredo"}));
    // Taking the password also removes it, so it does not stay in the session's memory after the
    // hand-over.
    EXPECT_FALSE(banco.conexao().session().packageState.contains(QStringLiteral("*BDE*PASSWORD")));
}

TEST_F(Modulo, DBSyncDefineOIdiomaPeloParametroLanguage)
{
    // Qt's own texts (the "Cancel" of the standard buttons) follow the language too.
    struct Caso { const char* valor; Language idioma; const char* cancelar; };
    // A missing, non-numeric or empty value falls back to Portuguese. Portuguese and Spanish share
    // the word "Cancelar", so the language itself is compared as well as Qt's text.
    const Caso casos[] = {
        {nullptr, Language::Portuguese, "Cancelar"},   // no LANGUAGE row
        {"abc", Language::Portuguese, "Cancelar"},
        {"", Language::Portuguese, "Cancelar"},
        {"2", Language::Spanish, "Cancelar"},
        {"3", Language::English, "Cancel"},
    };
    for (const Caso& c : casos) {
        // The first three cases all expect Portuguese; without this they could pass on a language
        // left over from before, with DBSync setting nothing.
        platform::ui::languageDispatcher().setLanguage(2);
        // Rows do not pile up from case to case, because each DBSync deletes the ones it has read.
        banco.insereSessao("*BDE*USER NAME", "KORVA", 1);
        if (c.valor)
            banco.insereSessao("*BDE*LANGUAGE", c.valor, 2);
        modulo::DBSync(&banco.conexao());
        EXPECT_EQ(platform::ui::languageDispatcher().language(), c.idioma) << (c.valor ? c.valor : "(none)");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancelar))
            << (c.valor ? c.valor : "(none)");
    }
    modulo::LibExit();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel")) << "gone with the module";
}

TEST_F(Modulo, SegundoDBSyncSemLinhasEsvaziaOsParametrosEFechaOsDatasets)
{
    // Starting in English makes the return to Portuguese below visible.
    banco.insereSessao("*BDE*LANGUAGE", "3", 1);
    modulo::DBSync(&banco.conexao());
    platform::db::Query aberta(QStringLiteral("select * from korva_fis.empresa"));
    aberta.open();
    ASSERT_TRUE(aberta.active());

    // The first call has used up the rows, so this one finds none. It starts over and does not
    // merge: parameters and language from before are lost, and callers must reopen their datasets.
    modulo::DBSync(&banco.conexao());

    EXPECT_FALSE(aberta.active());
    EXPECT_TRUE(parametros().isEmpty());
    EXPECT_EQ(platform::ui::languageDispatcher().language(), Language::Portuguese);
}

TEST_F(Modulo, ConexaoAdotadaNaoRecebeOsPassosDeConexao)
{
    // A company is handed over on purpose: even with this parameter present, the adopted
    // connection must not be set up again, as the host has already done so.
    banco.insereSessao("*BDE*DEFAULT COMPANY", "7", 1);
    modulo::DBSync(&banco.conexao());
    platform::db::Query q(QStringLiteral("select 1 from dual"));
    // Uses the connection once, so that steps put off until the first query would be counted too.
    q.open();
    EXPECT_EQ(banco.chamadas["korva.pkg_korva.set_empresa"], 0);
    EXPECT_EQ(banco.chamadas["korva.set_nls_parameters"], 0);
    EXPECT_TRUE(banco.conexao().session().roles.isEmpty());
}

TEST_F(Modulo, ErroDoBancoNoDBSyncChegaAoHostComOsPassosFeitos)
{
    // Makes the reading of the session rows fail after the connection has been adopted.
    banco.conexao().execute(QStringLiteral("DROP TABLE korva.korva_session"));
    EXPECT_THROW(modulo::DBSync(&banco.conexao()), platform::db::Error);
    // There is no rollback: after the exception the module already holds the host's connection, so
    // LibExit is still needed before that connection goes away.
    EXPECT_EQ(DataModule_Library->Database1().handle(), &banco.conexao());
}

TEST_F(Modulo, DepoisDoDBSyncAsExcecoesVaoParaODialogoDeErro)
{
    modulo::DBSync(&banco.conexao());
    banco.mensagens["ORA-20001: falhou"] = QStringLiteral("Operação não permitida.");
    modais.when("F_Erro", ModalResult::Ok);
    // Enters where the user interface hands over uncaught exceptions; that they reach F_Erro with
    // their message intact is what DBSync arranged.
    platform::ui::handleException(std::make_exception_ptr(platform::db::Error(QStringLiteral("ORA-20001: falhou"))));
    EXPECT_EQ(modais.shown(), QStringList({"F_Erro"}));
    EXPECT_EQ(F_Erro->sMensagemTecnica(), "ORA-20001: falhou");
}

TEST(RelogioDoServidor, TresHorasDeDiferencaPassamEUmSegundoAMaisNao)
{
    // A fixed mid-morning time: three hours either way run from 07:00 to 13:00, so no case crosses
    // midnight.
    const QDateTime local(QDate(2026, 12, 15), QTime(10, 0, 0));
    struct Caso { qint64 segundos; bool confere; };
    // The limit is inclusive and the same in both directions: 10800 seconds agree, 10801 do not,
    // whether the server is ahead or behind.
    const Caso casos[] = {
        {0, true},
        {(2 * 60 + 59) * 60, true},     {-(2 * 60 + 59) * 60, true},
        {3 * 3600, true},               {-3 * 3600, true},           // exactly 0.125 day
        {3 * 3600 + 1, false},          {-(3 * 3600 + 1), false},
        {(3 * 60 + 1) * 60, false},     {-(3 * 60 + 1) * 60, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(modulo::RelogiosConferem(local.addSecs(c.segundos), local), c.confere) << c.segundos;
}

// The invoice window reads the business database: the tests that open it run on the
// database as the system ships it.
class ModuloComJanela : public ::testing::Test {
protected:
    // Synchronises at once, since the window reads its data through the adopted connection.
    void SetUp() override
    {
        modulo::Inicializa();
        modulo::DBSync(&bizdb.connection());
    }
    void TearDown() override
    {
        modulo::LibExit();
        modulo::LiberaJanelasDaAplicacao();
    }

    korva::test::BizDb bizdb;
    platform::ui::ScriptedDialogs dialogos;
    platform::ui::ScriptedModalRunner modais;
};

TEST_F(ModuloComJanela, JanelaModalConfereORelogioDoBanco)
{
    struct Caso { int minutos; bool abre; };
    // The limit is 180 minutes, so each pair lies one minute inside or outside it, once ahead and
    // once behind.
    const Caso casos[] = {{179, true}, {-179, true}, {181, false}, {-181, false}};
    for (const Caso& c : casos) {
        // The offset is given in days: 179 / 1440 is about 0.1243, under the limit of 0.125, and
        // 181 / 1440 is about 0.1257, over it.
        bizdb.connection().setClockOffset(c.minutos / (24.0 * 60.0));
        QPointer<QWidget> vista;
        if (c.abre)
            modais.when("F_Nota_Entrada_Novo", [&](platform::ui::Form& f) {
                // A QPointer becomes null when its object is destroyed, so the check after the
                // call can tell whether the window was really freed. In the refused cases it is
                // never set.
                vista = &f;
                EXPECT_EQ(f.objectName(), "F_Nota_Entrada_Novo");
                return ModalResult::Ok;
            });
        else
            dialogos.expect(MsgKind::Warning, modulo::mensagemRelogio).answer(ModalResult::Ok);

        modulo::Ex_F_Nota_Entrada_Novo(true);

        EXPECT_TRUE(modais.allAnswered()) << c.minutos;
        EXPECT_TRUE(dialogos.allAnswered()) << c.minutos;
        EXPECT_EQ(modulo::JanelaAberta(), nullptr) << "freed after the modal call, " << c.minutos;
        EXPECT_TRUE(vista.isNull());
    }
    EXPECT_TRUE(dialogos.failures().isEmpty()) << dialogos.failures().join('\n').toStdString();
    EXPECT_TRUE(modais.failures().isEmpty()) << modais.failures().join('\n').toStdString();
}

TEST_F(ModuloComJanela, JanelaNaoModalSoSeEscondeAoFecharESemConferirORelogio)
{
    // This offset would be refused in the modal call; here the window must open and no dialog may
    // appear.
    bizdb.connection().setClockOffset(1.0);   // a day apart: not checked without waiting

    modulo::Ex_F_Nota_Entrada_Novo(false);
    QPointer<QWidget> primeira = modulo::JanelaAberta();
    ASSERT_TRUE(primeira);
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_EQ(primeira->objectName(), "F_Nota_Entrada_Novo");
    // The pointer stays valid after closing, so whoever opened the window must not take close()
    // for its destruction.
    primeira->close();
    EXPECT_FALSE(primeira->isVisible());
    EXPECT_TRUE(primeira) << "closing hides the window";

    modulo::Ex_F_Nota_Entrada_Novo(false);
    // A further call builds a new window instead of showing the hidden one. The first is still
    // alive, so the two addresses cannot be equal by reuse.
    EXPECT_NE(modulo::JanelaAberta(), primeira.data());
    EXPECT_TRUE(primeira) << "the earlier window stays with the application";
    EXPECT_TRUE(dialogos.calls().empty());

    modulo::LibExit();
    // Covers the earlier window too, although JanelaAberta no longer pointed to it.
    EXPECT_TRUE(primeira.isNull()) << "LibExit frees what the module still holds";
    EXPECT_EQ(modulo::JanelaAberta(), nullptr);
}

TEST_F(Modulo, LibExitLiberaNaOrdemEDuasVezesNaoFazNada)
{
    modulo::DBSync(&banco.conexao());
    // Follows the object itself: F_Erro being null later would only show that the global was
    // reset, not that the dialog was deleted.
    QPointer<TF_Erro> erro = F_Erro;
    ASSERT_TRUE(erro);
    // The shared search dialogs are there for every window from the start-up on, and built
    // the first time one is used.
    EXPECT_FALSE(!F_PesquisaGlobal || !F_PesquisaGlobal2 || !F_PesquisaGlobal5 || !F_PesquisaGlobal5Report);
    // construida() reports the dialog without building it, and the test for presence just above
    // has not built it either.
    EXPECT_EQ(F_PesquisaGlobal.construida(), nullptr);
    EXPECT_EQ(F_PesquisaGlobal2.construida(), nullptr);
    EXPECT_EQ(F_PesquisaGlobal5.construida(), nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report.construida(), nullptr);
    // get() is what builds each dialog; from here on there are real windows whose release can be
    // checked.
    QPointer<QWidget> pesquisas[] = {F_PesquisaGlobal.get(), F_PesquisaGlobal2.get(), F_PesquisaGlobal5.get(),
                                     F_PesquisaGlobal5Report.get()};
    for (const QPointer<QWidget>& p : pesquisas)
        ASSERT_TRUE(p);
    EXPECT_EQ(F_PesquisaGlobal2->objectName(), "F_PesquisaGlobal2");
    EXPECT_EQ(F_PesquisaGlobal2.get(), pesquisas[1].data()) << "built once";
    ASSERT_NE(DataModule_Library, nullptr);
    ASSERT_NE(platform::db::Database::byAlias("data_base"), nullptr);

    modulo::LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_TRUE(erro.isNull());
    EXPECT_TRUE(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5);
    EXPECT_EQ(F_PesquisaGlobal5Report.construida(), nullptr) << "it goes with what the module still holds";
    EXPECT_TRUE(!F_PesquisaGlobal5Report);
    for (const QPointer<QWidget>& p : pesquisas)
        EXPECT_TRUE(p.isNull());
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(platform::db::Database::byAlias("Data_Base"), nullptr);
    // The module only borrowed the connection, so it must still answer after everything of the
    // module has gone.
    EXPECT_NO_THROW(banco.conexao().execute(QStringLiteral("select 1 from dual"))) << "the host's connection stays open";

    // The globals are already null here, so a second call must not reach through them; the host
    // may call it again without keeping count.
    modulo::LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_FALSE(modulo::Inicializado());
}

} // namespace
