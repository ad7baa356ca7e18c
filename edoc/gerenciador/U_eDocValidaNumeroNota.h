#pragma once
// TF_eDocValidaNumeroNota ("Formulário de Confirmação"): before invoices are printed on
// pre-numbered forms the user types the number of the first one; "&OK" closes with OK only
// when it is v_numero_nota() (compared as numbers), "&Cancela" closes without OK.
//
//     TF_eDocValidaNumeroNota dialogo(this);
//     dialogo.setV_numero_nota(proximoNumero);
//     if (dialogo.showModal() == platform::ui::ModalResult::Ok) ...
#include "shell/C_Filter5.h"

#include <memory>

class TF_eDocValidaNumeroNota : public TFilter5 {
public:
    explicit TF_eDocValidaNumeroNota(QWidget* owner = nullptr);
    ~TF_eDocValidaNumeroNota() override;

    // The number the first form must carry.
    double v_numero_nota() const;
    void setV_numero_nota(double numero);

    // An empty or other number: an error box, the dialog stays open (silent abort).
    void SpeedButton2Click();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
