// The shell's dialogs against the business database as the system ships it (schema,
// stored routines and demo data of bizdb): the statements of the error dialog, of the
// accounting list and of the login confirmation must run on the real tables.
#include "module/Library.h"

#include "shell/U_Erro.h"
#include "shell/U_Login_Confirmacao.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

using platform::ui::ModalResult;

namespace {

// Puts the started module on the fixture's own connection, so that the dialogs and the test's own
// statements see the same rows.
class ShellNoBancoDoSistema : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        korva::modulo::Inicializa();
        korva::modulo::DBSync(&conn());
    }
    void TearDown() override { korva::modulo::LibExit(); }

    // Hands the message over as a database error; make_exception_ptr wraps it, so no throw and
    // catch is needed here.
    void traduz(const QString& mensagem)
    {
        F_Erro->Translate(nullptr, std::make_exception_ptr(platform::db::Error(mensagem)));
    }

    // Members of the fixture, so each case starts with nothing scripted, and both outlive
    // TearDown, where the module is still closing.
    platform::ui::ScriptedDialogs dialogos;
    platform::ui::ScriptedModalRunner modais;
};

TEST_F(ShellNoBancoDoSistema, DialogoDeErroMostraUmTextoEGuardaAMensagem)
{
    // Scripted before the error is translated, since the dialog opens and must be answered inside
    // that call.
    modais.when("F_Erro", ModalResult::Ok);
    traduz(QStringLiteral("ORA-00001: restrição exclusiva violada"));
    EXPECT_TRUE(modais.allAnswered());
    EXPECT_FALSE(F_Erro->Memo1()->toPlainText().trimmed().isEmpty());
    EXPECT_EQ(F_Erro->sMensagemTecnica(), "ORA-00001: restrição exclusiva violada");
}

TEST_F(ShellNoBancoDoSistema, ErroDaContabilizacaoListaAsInconsistenciasGravadasEEsvaziaATabela)
{
    // The row goes in through the stored routine; its 4321 and its text are what the report must
    // print.
    conn().execute(QStringLiteral(
        "BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.registra_inconsistencia(1, '3526', 'NFE', '4321', "
        "'Conta contábil do fornecedor não encontrada'); END;"));
    // Starts at -1, so a dialog that never opened differs from one that opened on an empty list
    // (0).
    int linhas = -1;
    QStringList textos;
    // Runs while the dialog is open, the moment to read the list: the table must be empty once the
    // call returns. The cast relies on the scripted name belonging to this form.
    modais.when("F_ProcessarContabilizacaoInconsistencia", [&](platform::ui::Form& f) {
        auto& janela = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(f);
        linhas = janela.Q_Inconsistencia().recordCount();
        for (const auto& pagina : janela.Relatorio().run().pages)
            for (const auto& item : pagina.items)
                textos << item.text;
        return ModalResult::Ok;
    });

    traduz(QStringLiteral("ORA-20900: CTB_ONLINE - documento sem conta"));

    EXPECT_EQ(linhas, 1);
    EXPECT_TRUE(textos.contains("4321")) << textos.join(" | ").toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("Conta contábil do fornecedor não encontrada")));
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from korva_fis.inconsistencia_contabilizacao")).toInt(), 0);
    EXPECT_TRUE(modais.failures().isEmpty()) << modais.failures().join('\n').toStdString();
}

TEST_F(ShellNoBancoDoSistema, ConfirmacaoDeLoginComOsUsuariosDoBanco)
{
    TF_Login_Confirmacao login;
    // The handlers are called directly, in the order a user would cause them: show, fill in,
    // confirm.
    login.FormShow();
    login.Usuario()->setText(QStringLiteral("OPERADOR"));
    login.Senha()->setText(korva::test::BizDb::logins().operadorPassword);
    login.B_OKClick();
    EXPECT_TRUE(login.conectou());
    EXPECT_EQ(login.current_user(), "OPERADOR");
    EXPECT_NO_THROW(login.permiteClienteDevRomaneio());

    dialogos.expect(platform::ui::MsgKind::Error, "Senha e usuário não combinam !").answer(ModalResult::Ok);
    // Clears the true left by the good login, so that the final check speaks of the second attempt
    // alone.
    login.setConectou(false);
    login.Senha()->setText(QStringLiteral("outra"));
    login.B_OKClick();
    EXPECT_FALSE(login.conectou());
    EXPECT_TRUE(dialogos.allAnswered());
}

} // namespace
