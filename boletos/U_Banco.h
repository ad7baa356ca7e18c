#pragma once
// TF_Banco: the bank register's list (korva_fin.banco by code: "Código", "Nome", "Home
// Page"), with its record editor TF_Banco_Detalhe. The payment-modality editor's
// "Cadastrar Bancos" buttons create it as F_Banco and show it modally; the detail editor
// reaches the current bank through F_Banco while it shows. The payment-modality editor opens
// it by name (RegistraCadastroBancos, at the module's start-up):
//
//   AbreJanelaCadastro(CadastroBancos, this);
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "shell/C_EntryGrid2.h"

#include <memory>

class TF_Banco_Detalhe;

class TF_Banco : public TF_EntryGrid2 {
public:
    explicit TF_Banco(QWidget* owner = nullptr);
    ~TF_Banco() override;

    platform::db::Query& Q_Banco();   // the list of banks
    platform::db::DataSource& DS_Banco();
    TF_Banco_Detalhe& Detalhe() const;   // the record editor, owned by this window

    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    // A new bank's defaults (layout "CNAB 240", first remittance 1, cheque layout zeros, ...).
    void Q_BancoAfterInsert();
    // An empty, zero or negative first remittance number is stored as 1; the file settings
    // in lower case.
    void Q_BancoBeforePost();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The register while it is shown (the detail editor reads the current bank through it).
extern TF_Banco* F_Banco;

// Names the register CadastroBancos among the register windows (shell/JanelasCadastro.h):
// opened there, it shows modally as F_Banco, and F_Banco is back to what it was after.
void RegistraCadastroBancos();
