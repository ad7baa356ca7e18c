// The login confirmation dialog, proving a user and password against the database's users.
#include "module/Library.h"
#include "tests/shell/datamodule_fixture.h"

#include "shell/U_Datamodule_Library.h"
#include "shell/U_Login_Confirmacao.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Database.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Drives the login confirmation dialog, which proves a user and password on a second connection to
// the database named in the session rows. Text is typed as key events sent straight to the fields,
// so their own key handling takes part, or put in with setText where only the check matters. SetUp
// has to write the session rows before DBSync reads them and build the dialog last. An accepted
// login leaves conectou true and current_user filled; a refusal or Esc leaves conectou false.
void digita(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) {
        // Qt's key codes for letters follow the alphabet from Key_A: for 'j' the distance is 9,
        // which gives Key_J. Other characters use their own code, as '7' does for Key_7. This fits
        // unaccented letters and plain ASCII signs.
        const int key = c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : c.unicode();
        QKeyEvent e(QEvent::KeyPress, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &e);
    }
}

// For keys that carry no text, such as Return and Esc. sendEvent delivers at once, so the effect
// can be checked on the next line.
void tecla(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class ConfirmaLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        banco.conexao().setUserPassword(QStringLiteral("JOAO"), 10, QStringLiteral("segredo"));
        // The server name is the path of the test's database file, which is where the dialog's own
        // connection has to go.
        banco.insereSessao("*BDE*SERVER NAME", banco.arquivo(), 1);
        banco.insereSessao("*BDE*USER NAME", "KORVA", 2);
        korva::modulo::Inicializa();
        korva::modulo::DBSync(&banco.conexao());
        login = std::make_unique<TF_Login_Confirmacao>();
    }
    void TearDown() override
    {
        // The dialog goes first, while the module and its data module still exist.
        login.reset();
        korva::modulo::LibExit();
    }

    BancoShell banco;
    platform::ui::ScriptedDialogs dialogos;
    std::unique_ptr<TF_Login_Confirmacao> login;
};

TEST_F(ConfirmaLogin, UsuarioESenhaCorretosConfirmamComONomeEmMaiusculas)
{
    digita(login->Usuario(), "joao");
    digita(login->Senha(), "SEGREDO");   // the edit keeps letters in lower case
    EXPECT_EQ(login->Usuario()->text(), "JOAO");
    EXPECT_EQ(login->Senha()->text(), "segredo");

    // Return in the password field acts as the OK button, so no click is needed.
    tecla(login->Senha(), Qt::Key_Return);

    EXPECT_TRUE(login->conectou());
    EXPECT_EQ(login->current_user(), "JOAO");
    EXPECT_TRUE(dialogos.calls().empty());
}

TEST_F(ConfirmaLogin, SenhaErradaAvisaEDeixaODialogoAberto)
{
    struct Caso { const char* usuario; const char* senha; };
    // Wrong password, unknown user and empty fields all get the same message, which does not tell
    // which of the two was wrong.
    const Caso casos[] = {{"joao", "errada"}, {"maria", "segredo"}, {"", ""}};
    for (const Caso& c : casos) {
        // setText bypasses typing, so the name is put in upper case here, as the field would hold
        // it.
        login->Usuario()->setText(QString::fromUtf8(c.usuario).toUpper());
        login->Senha()->setText(QString::fromUtf8(c.senha));
        dialogos.expect(MsgKind::Error, "Senha e usuário não combinam !").answer(ModalResult::Ok);
        login->B_OKClick();
        EXPECT_FALSE(login->conectou()) << c.usuario;
        EXPECT_TRUE(login->current_user().isEmpty());
    }
    EXPECT_TRUE(dialogos.allAnswered());
    EXPECT_TRUE(dialogos.failures().isEmpty()) << dialogos.failures().join('\n').toStdString();
}

TEST_F(ConfirmaLogin, EscEmQualquerCampoCancela)
{
    for (QWidget* campo : {static_cast<QWidget*>(login->Usuario()), static_cast<QWidget*>(login->Senha())}) {
        // Starts from true, since a dialog that ignored Esc would otherwise pass with its initial
        // false.
        login->setConectou(true);
        login->Usuario()->setText("JOAO");
        login->Senha()->setText("segredo");
        tecla(campo, Qt::Key_Escape);
        EXPECT_FALSE(login->conectou()) << campo->objectName().toStdString();
    }
    EXPECT_TRUE(dialogos.calls().empty());
}

TEST_F(ConfirmaLogin, AbreComOUsuarioDaSessao)
{
    banco.conexao().session().user = QStringLiteral("KORVA");
    // Called directly, as the dialog is never shown here; the name comes from the connection's
    // session, not from the USER NAME parameter.
    login->FormActivate();
    EXPECT_EQ(login->Usuario()->text(), "KORVA");
}

TEST_F(ConfirmaLogin, PermissaoDeDevolucaoNoRomaneioVemDoFuncionario)
{
    banco.conexao().execute(QStringLiteral("insert into korva_rh.funcionario values ('JOAO', 1)"));
    banco.conexao().execute(QStringLiteral("insert into korva_rh.funcionario values ('ANA', 0)"));
    // A user without an employee row is refused, just like one whose flag is 0.
    const std::pair<const char*, bool> casos[] = {{"JOAO", true}, {"ANA", false}, {"NINGUEM", false}};
    for (const auto& [usuario, permite] : casos) {
        // One dialog serves all three names, so the permission has to follow the current text of
        // the field and cannot be kept from the first answer.
        login->Usuario()->setText(usuario);
        EXPECT_EQ(login->permiteClienteDevRomaneio(), permite) << usuario;
    }
}

// On the business database as it is deployed, the file or a company's server: the user and
// password typed are proved on a second connection to that same database.
TEST(ConfirmaLoginNoBanco, UsuarioESenhaDoBancoConfirmamNoArquivoENoServidor)
{
    korva::test::BizDb bizdb;
    bizdb.connection().setUserPassword(QStringLiteral("JOAO"), 910, QStringLiteral("segredo"));
    korva::modulo::Inicializa();
    bizdb.connection().execute(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*SERVER NAME', :1, 1)"),
                               {bizdb.file()});
    korva::modulo::DBSync(&bizdb.connection());
    // Runs LibExit on every way out of the test, including an exception. It is declared after
    // bizdb and so destroyed before it, which lets the module go while its connection still
    // exists.
    struct Fim { ~Fim() { korva::modulo::LibExit(); } } fim;
    platform::ui::ScriptedDialogs dialogos;
    struct Caso { const char* senha; bool confere; };
    for (const Caso& c : {Caso{"segredo", true}, Caso{"errada", false}}) {
        // A fresh dialog for each case: the login accepted in the first pass must not count for
        // the wrong password in the second.
        TF_Login_Confirmacao login;
        login.Usuario()->setText(QStringLiteral("JOAO"));
        login.Senha()->setText(QString::fromUtf8(c.senha));
        if (!c.confere)
            dialogos.expect(MsgKind::Error, "Senha e usuário não combinam !").answer(ModalResult::Ok);
        login.B_OKClick();
        EXPECT_EQ(login.conectou(), c.confere) << c.senha;
        EXPECT_EQ(login.current_user(), c.confere ? QStringLiteral("JOAO") : QString()) << c.senha;
    }
    EXPECT_TRUE(dialogos.allAnswered());
    EXPECT_TRUE(dialogos.failures().isEmpty()) << dialogos.failures().join('\n').toStdString();
}

} // namespace
