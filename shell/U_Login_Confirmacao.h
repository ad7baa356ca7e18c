#pragma once
// The login confirmation: a person (maybe not the session's user) types a database user
// name and password, which are proved against the database's users through a second
// connection to the same database. The caller shows it modally, reads `conectou` and the
// user name, and frees it.
//
//     TF_Login_Confirmacao login(this);
//     login.showModal();
//     if (login.conectou && permitido(login.current_user)) ...
#include "platform/ui/Form.h"

#include <QString>
#include <memory>

namespace platform::db { class Query; }
namespace platform::ui { class Edit; class SpeedButton; }

class TF_Login_Confirmacao : public platform::ui::Form {
public:
    explicit TF_Login_Confirmacao(QWidget* owner = nullptr);
    ~TF_Login_Confirmacao() override;

    bool conectou() const;   // the typed user and password were proved
    void setConectou(bool conectou);
    QString current_user() const;   // the confirmed user name (upper case)
    void setCurrent_user(const QString& usuario);

    platform::ui::Edit* Usuario() const;
    platform::ui::Edit* Senha() const;
    platform::ui::SpeedButton* B_OK() const;
    platform::ui::SpeedButton* B_Cancela() const;
    platform::db::Query& Query1();

    void FormShow();
    void FormActivate();
    void FormClose();
    void UsuarioExit();
    void UsuarioKeyDown(int& Key);
    void SenhaKeyDown(int& Key);
    void B_OKClick();
    void B_CancelaClick();
    void BitBtn2Click();

    // Whether korva_rh.funcionario lets the typed user accept a customer's return on a
    // shipping list.
    bool permiteClienteDevRomaneio();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Proves a database user and password on a second connection to the database of the
// shared connection "Data_Base" (its SERVER NAME, else the file or server address it has
// open; a server takes the installation's DATABASE_PASSWORD, else libpq's own). The
// database keeps salted digests only; false for a wrong pair or when the database cannot
// be reached.
bool ProvaLoginBanco(const QString& usuario, const QString& senha);
