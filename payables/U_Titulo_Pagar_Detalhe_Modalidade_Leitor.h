#pragma once
// The port set-up dialog of the barcode reader ("Leitor CodBar") that the payment-modality
// editor's "&Leitor" button opens: port, rate, data bits, parity, stop bits and flow control,
// starting from the reader's current settings. What is chosen lasts until the next set-up
// from the peripheral parameters; it is not written back to them.
#include "payables/regras/LeitorCodBar.h"
#include "platform/ui/Form.h"

#include <memory>

class TF_ConfiguraPortaLeitor : public platform::ui::Form {
public:
    TF_ConfiguraPortaLeitor(QWidget* owner, const Leitor::ConfiguracaoPorta& atual);
    ~TF_ConfiguraPortaLeitor() override;
    // The settings as chosen: the port is the device of the chosen machine port (none
    // chosen keeps the current one).
    Leitor::ConfiguracaoPorta configuracao() const;

private:
    Leitor::ConfiguracaoPorta m_atual;
    struct Private;
    std::unique_ptr<Private> d;
};
