#pragma once
// TF_Copia_Config_Boleto ("Copiar Configuração do Boleto de um Banco para Outro"): copies a
// barcode type with its whole field layout to a destination bank, all or nothing.
//
//   TF_Copia_Config_Boleto copia(this);
//   copia.setCodigoBancoOrigem(237);
//   copia.setIdTipoCodBarOrigem(2);
//   copia.showModal();   // "&OK" copies into the bank typed in "Banco Destino"
#include "shell/C_Filter.h"

#include <memory>

class TF_Copia_Config_Boleto : public TFilter {
public:
    explicit TF_Copia_Config_Boleto(QWidget* owner = nullptr);
    ~TF_Copia_Config_Boleto() override;

    void setCodigoBancoOrigem(double banco);
    void setIdTipoCodBarOrigem(double tipoCodBar);
    // The captions of the source: "code - name" of the bank and "id - description" of the type.
    void MostraOrigem(const QString& banco, const QString& tipoCodBar);

    void btnPesquisaBancoClick();
    void edtBancoDestinoExit();
    void B_OKClick() override;
    // The copy itself into the destination bank (one block, one transaction).
    void CopiaTipo();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Copia_Config_Boleto* F_Copia_Config_Boleto;
