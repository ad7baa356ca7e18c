#pragma once
// Register windows opened by name. A window that offers a register of another folder, one
// it may not include (the payment-modality editor's "Cadastrar Bancos" buttons and the bank
// register of boletos/), opens it here; the folder that owns the register names it at the
// module's start-up.
//
//     RegistraJanelaCadastro(CadastroBancos, [](QWidget* dono) { TF_Banco banco(dono); banco.showModal(); });
//     AbreJanelaCadastro(CadastroBancos, this);
#include <QString>

#include <functional>

class QWidget;

// The registers known by name, and who registers each.
inline const QString CadastroBancos = QStringLiteral("Bancos");   // boletos/U_Banco.h: TF_Banco

// Shows the register modally, owned by dono; it returns when the register closes.
using AbreCadastro = std::function<void(QWidget* dono)>;

// Names the register; a second registration of a name replaces the first.
void RegistraJanelaCadastro(const QString& nome, AbreCadastro abre);
bool JanelaCadastroRegistrada(const QString& nome);
// Shows the register of that name and returns when it closes; a name nobody registered is
// a std::logic_error (the module's start-up left it out).
void AbreJanelaCadastro(const QString& nome, QWidget* dono);
