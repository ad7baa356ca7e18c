/*
 * Asks for a user name and password and proves them against the database. The buttons, the keys
 * caught by EventosControle and the menu's Cancel item all lead to B_OKClick or B_CancelaClick,
 * which record the outcome in the shared Private data and close the window. ProvaLoginBanco does
 * the checking on a connection of its own, so the program's open session is left alone. After the
 * dialog closes, callers read conectou() first and current_user() only if it is true.
 */
#include "shell/U_Login_Confirmacao.h"

#include "shell/U_Datamodule_Library.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"
#include "shell/instalacao/Instalacao.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Key and focus events of one control, handed to the window's handlers.
class EventosControle : public QObject {
public:
    // The control becomes the parent and deletes this object along with itself, which is why the
    // constructor of the window can create these without keeping a pointer.
    EventosControle(QWidget* control, std::function<void(int&)> keyDown, std::function<void()> exit = {})
        : QObject(control), m_keyDown(std::move(keyDown)), m_exit(std::move(exit))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The handler gets the key by reference and sets it to 0 to consume it. Escape in the user
        // field, for example, comes back as 0, the filter returns true and the edit never sees the
        // key. Any other key passes on unchanged.
        if (e->type() == QEvent::KeyPress && m_keyDown) {
            int key = static_cast<QKeyEvent*>(e)->key();
            platform::ui::firewall([&] { m_keyDown(key); });
            return key == 0;
        }
        if (e->type() == QEvent::FocusOut && m_exit)
            platform::ui::firewall([&] { m_exit(); });
        return false;
    }

private:
    std::function<void(int&)> m_keyDown;
    std::function<void()> m_exit;
};

// The edit converts every letter as it is typed (upper or lower case).
void converteAoDigitar(QLineEdit* edit, bool maiusculas)
{
    // textEdited reports typing only and not setText, so the correction below does not trigger
    // this handler again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maiusculas](const QString& texto) {
        const QString convertido = maiusculas ? texto.toUpper() : texto.toLower();
        if (convertido != texto) {
            // setText moves the cursor to the end. Typing "a" inside "JOO" gives "JOaO" with the
            // cursor at 3; the text becomes "JOAO" and the cursor goes back to 3, so typing
            // continues in place.
            const int cursor = edit->cursorPosition();
            edit->setText(convertido);
            edit->setCursorPosition(cursor);
        }
    });
}

QString arquivoDoBanco()
{
    if (!DataModule_Library)
        return {};
    platform::db::Database& db = DataModule_Library->Database1();
    // A configured server name wins over the file of the open connection. With neither, the result
    // is empty and ProvaLoginBanco refuses the login.
    const QString servidor = db.param(QStringLiteral("SERVER NAME"));
    if (!servidor.isEmpty())
        return servidor;
    platform::db::Connection* conexao = db.handle();
    return conexao ? conexao->file() : QString();
}

} // namespace

// Every failure gives the same false, be it a wrong password, a missing file or a server that does
// not answer, so the caller cannot tell them apart.
bool ProvaLoginBanco(const QString& usuario, const QString& senha)
{
    try {
        const QString arquivo = arquivoDoBanco();
        if (arquivo.isEmpty())
            return false;
        // Database_Login: the company's server takes the workstation's server password, as
        // the host's own connection does; a file must exist (no new, empty one is made).
        std::unique_ptr<platform::db::Connection> conexao;
        if (platform::db::isServerAddress(arquivo))
            conexao = platform::db::openServer(arquivo, SenhaServidorInstalacao());
        else if (QFileInfo::exists(arquivo))
            conexao = platform::db::Connection::open(arquivo);
        else
            return false;
        // The connection belongs to this function and is released on return, whatever the answer.
        return conexao->proveLogin(usuario, senha);
    } catch (const std::exception&) {
        return false;
    }
}

struct TF_Login_Confirmacao::Private {
    platform::ui::Edit* Usuario = nullptr;
    platform::ui::Edit* Senha = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::db::Query Query1{QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL")};

    bool conectou = false;
    // Set by B_OKClick only after a proven login. A later failure or cancel does not clear it, so
    // it means something only together with conectou.
    QString current_user;
    double codigo_user = 0;   // not set by the dialog
};

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget* owner)
    : Form(owner, QStringLiteral("F_Login_Confirmacao")), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Login"));

    auto* toolBar = new Panel(this, QStringLiteral("Panel_ToolBar"));
    d->B_OK = new SpeedButton(toolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"));
    d->B_Cancela = new SpeedButton(toolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));
    auto* barra = new QHBoxLayout(toolBar);
    barra->addWidget(d->B_OK);
    barra->addWidget(d->B_Cancela);
    barra->addStretch(1);

    auto* Label1 = new Label(this, QStringLiteral("Label1"), QStringLiteral("Digite o nome do usuário e a senha"));
    auto* Label2 = new Label(this, QStringLiteral("Label2"), QStringLiteral("Usuário"));
    auto* Label3 = new Label(this, QStringLiteral("Label3"), QStringLiteral("Senha"));
    d->Usuario = new Edit(this, QStringLiteral("Usuario"));
    d->Senha = new Edit(this, QStringLiteral("Senha"));
    d->Senha->setEchoMode(QLineEdit::Password);
    converteAoDigitar(d->Usuario, true);
    // The password is proved in lower case: typing "Segredo" sends "segredo". Text put in by code
    // through Senha() is not converted.
    converteAoDigitar(d->Senha, false);

    d->PopupMenu1 = new QMenu(this);
    d->PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto* Ok1 = new MenuItem(this, QStringLiteral("Ok1"), QStringLiteral("Ok"), QKeySequence(Qt::Key_Return));
    auto* Cancel1 = new MenuItem(this, QStringLiteral("Cancel1"), QStringLiteral("Cancel"), QKeySequence(Qt::Key_Escape));
    d->PopupMenu1->addAction(Ok1);
    d->PopupMenu1->addAction(Cancel1);

    auto* campos = new QGridLayout;
    campos->addWidget(Label1, 0, 0, 1, 2);
    campos->addWidget(Label2, 1, 0);
    campos->addWidget(d->Usuario, 1, 1);
    campos->addWidget(Label3, 2, 0);
    campos->addWidget(d->Senha, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addLayout(campos);

    // The key handlers press these buttons with click() instead of calling the handlers directly,
    // so mouse and keyboard take the same path.
    connect(d->B_OK, &QToolButton::clicked, this, [this] { firewall([&] { B_OKClick(); }); });
    connect(d->B_Cancela, &QToolButton::clicked, this, [this] { firewall([&] { B_CancelaClick(); }); });
    connect(Cancel1, &QAction::triggered, this, [this] { firewall([&] { BitBtn2Click(); }); });
    new EventosControle(d->Usuario, [this](int& key) { UsuarioKeyDown(key); }, [this] { UsuarioExit(); });
    new EventosControle(d->Senha, [this](int& key) { SenhaKeyDown(key); });

    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](platform::ui::CloseAction&) { FormClose(); };
    // Comes last, when the controls, the layout and the event handlers are all in place.
    finishCreate();
}

// Private is a complete type only in this source file, and unique_ptr needs that to delete it, so
// the destructor cannot be defaulted in the header.
TF_Login_Confirmacao::~TF_Login_Confirmacao() = default;

platform::ui::Edit* TF_Login_Confirmacao::Usuario() const { return d->Usuario; }
platform::ui::Edit* TF_Login_Confirmacao::Senha() const { return d->Senha; }
platform::ui::SpeedButton* TF_Login_Confirmacao::B_OK() const { return d->B_OK; }
platform::ui::SpeedButton* TF_Login_Confirmacao::B_Cancela() const { return d->B_Cancela; }
platform::db::Query& TF_Login_Confirmacao::Query1() { return d->Query1; }
bool TF_Login_Confirmacao::conectou() const { return d->conectou; }
void TF_Login_Confirmacao::setConectou(bool conectou) { d->conectou = conectou; }
QString TF_Login_Confirmacao::current_user() const { return d->current_user; }
void TF_Login_Confirmacao::setCurrent_user(const QString& usuario) { d->current_user = usuario; }

void TF_Login_Confirmacao::FormShow()
{
    // Closing first makes each showing of the window run the query afresh instead of keeping the
    // earlier result.
    d->Query1.close();
    d->Query1.open();
}

void TF_Login_Confirmacao::FormActivate()
{
    // Runs at each activation, so a name typed before is replaced by the session's user when the
    // window becomes active again.
    d->Usuario->setText(UsuarioAtual());
}

void TF_Login_Confirmacao::FormClose()
{
    // The proving connection lives only while B_OKClick runs; the typed password goes
    // with the edit.
    d->Senha->clear();
}

void TF_Login_Confirmacao::UsuarioExit()
{
    // Covers text that code placed in the field, which the conversion during typing does not see.
    d->Usuario->setText(d->Usuario->text().toUpper());
}

void TF_Login_Confirmacao::UsuarioKeyDown(int& Key)
{
    if (Key == Qt::Key_Escape) {
        Key = 0;
        d->B_Cancela->click();
    }
}

void TF_Login_Confirmacao::SenhaKeyDown(int& Key)
{
    // Qt reports the main key as Return and the one on the numeric pad as Enter, so both are
    // tested.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        d->B_OK->click();
    } else if (Key == Qt::Key_Escape) {
        Key = 0;
        d->B_Cancela->click();
    }
}

void TF_Login_Confirmacao::B_OKClick()
{
    bool provado = false;
    try {
        // If the query cannot be opened, the exception is caught below and the attempt counts as
        // not proven.
        if (!d->Query1.active())
            d->Query1.open();
        provado = ProvaLoginBanco(d->Usuario->text(), d->Senha->text());
    } catch (const std::exception&) {
        provado = false;
    }
    if (provado) {
        d->current_user = d->Usuario->text();
        d->conectou = true;
        setModalResult(platform::ui::ModalResult::Ok);
        // Run modally, the result just set ends the dialog. Shown any other way, nothing waits for
        // that result, so the window must close itself.
        if (!runningModal())
            closeForm();
        return;
    }
    // A failed attempt also withdraws an earlier success. The window stays open with the focus on
    // the password for another try.
    d->conectou = false;
    platform::ui::dialogs().error(QStringLiteral("Senha e usuário não combinam !"));
    platform::ui::focusControl(d->Senha);
}

void TF_Login_Confirmacao::B_CancelaClick()
{
    // Cancelling resets the flag even if a login was proven before, so callers cannot mistake an
    // old success for a new one.
    d->conectou = false;
    setModalResult(platform::ui::ModalResult::Cancel);
    if (!runningModal())
        closeForm();
}

void TF_Login_Confirmacao::BitBtn2Click()
{
    B_CancelaClick();
}

bool TF_Login_Confirmacao::permiteClienteDevRomaneio()
{
    platform::db::Query q;
    q.sql().add(QStringLiteral("SELECT PERMITE_CLIENTE_DEV_ROMANEIO") + QStringLiteral("  FROM KORVA_RH.FUNCIONARIO")
                + QStringLiteral(" WHERE USERNAME = :USUARIO"));
    // Asks about the name now in the edit, not about current_user, so the answer is of use only
    // after the login was proven.
    q.paramByName(QStringLiteral("USUARIO")).setAsString(d->Usuario->text());
    q.open();
    // A user without a row is refused, and so is any stored value other than 1.
    return !q.isEmpty() && q.fieldByName(QStringLiteral("PERMITE_CLIENTE_DEV_ROMANEIO")).asInteger() == 1;
}
