#pragma once
// TF_TipoCodBar ("Tipo de CodBar"): one barcode type of a bank (description and whether it is
// the bank's standard one, bound to the bank editor's type list) with its field layout: which
// characters of the barcode ("Código Barra") or of the typed line ("Linha Digitável") go into
// which column of a payable title's payment instructions. The layout rows are edited in
// TF_Config_Boleto and written at once; a bank has at most one standard type.
//
// The bank editor owns it (TF_Banco_Detalhe::TipoCodBar()) and runs it on its type list from
// the "Tipos de Códigos de Barra" tab: "Adiciona" NovoRegistro(Q_TipoCodBar), "Modifica"
// AlteraRegistro(Q_TipoCodBar) on the current type. It owns the layout row editor and hands
// it its rows (LeiauteTipoCodBar), so that editor knows no barcode-type window.
#include "platform/db/Query.h"
#include "shell/C_DetailGrid2.h"

#include <memory>

namespace platform::ui {
class SpeedButton;
} // namespace platform::ui

class TF_Banco_Detalhe;
class TF_Config_Boleto;

class TF_TipoCodBar : public TF_DetailGrid2 {
public:
    TF_TipoCodBar(QWidget* owner, TF_Banco_Detalhe& banco);
    ~TF_TipoCodBar() override;

    platform::db::Query& Q_ConfigBoleto();   // the type's layout (v_config_boleto)

    void FormShowTipo();
    // "Adiciona", "Modifica" and "Exclui" of the layout, told apart by the sender.
    void ChamaCadastroConfigBoleto(platform::ui::SpeedButton* Sender);
    // A new type: its id, the bank being edited, not standard.
    void Q_TipoCodBarAfterInsert();
    // A second standard type of the bank is refused.
    void Q_TipoCodBarBeforePost();
    void abreConfig();
    platform::db::Query& Tipo() const;   // the bank editor's type list
    TF_Config_Boleto& ConfigBoleto() const;   // the layout row editor, owned by this window

private:
    TF_Banco_Detalhe& m_banco;
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_TipoCodBar* F_TipoCodBar;
