#pragma once
// TF_Copia_Config_Boleto ("Copiar Configuração do Boleto de um Banco para Outro"): copies a
// barcode type with its whole field layout to a destination bank, all or nothing.
//
//   TF_Copia_Config_Boleto copia(this);
//   copia.codigoBancoOrigem = 237;
//   copia.idTipoCodBarOrigem = 2;
//   copia.showModal();   // "&OK" copies into the bank typed in "Banco Destino"
#include "shell/C_Filter.h"

namespace platform::ui {
class Label;
class SpeedButton;
class TNumEdit;
} // namespace platform::ui

class TF_Copia_Config_Boleto : public TFilter {
public:
    explicit TF_Copia_Config_Boleto(QWidget* owner = nullptr);
    ~TF_Copia_Config_Boleto() override;

    double codigoBancoOrigem = 0;
    double idTipoCodBarOrigem = 0;
    platform::ui::Label* L_BancoOrigem = nullptr;
    platform::ui::Label* L_TipoCodBarOrigem = nullptr;
    platform::ui::TNumEdit* edtBancoDestino = nullptr;
    platform::ui::SpeedButton* btnPesquisaBanco = nullptr;
    platform::ui::Label* L_NomeBancoDestino = nullptr;

    void btnPesquisaBancoClick();
    void edtBancoDestinoExit();
    void B_OKClick() override;
    // The copy itself into the destination bank (one block, one transaction).
    void CopiaTipo();
};

extern TF_Copia_Config_Boleto* F_Copia_Config_Boleto;
