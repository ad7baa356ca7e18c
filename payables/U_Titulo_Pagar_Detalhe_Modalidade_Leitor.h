#pragma once
// The port set-up dialog of the barcode reader ("Leitor CodBar") that the payment-modality
// editor's "&Leitor" button opens: port, rate, data bits, parity, stop bits and flow control,
// starting from the reader's current settings. What is chosen lasts until the next set-up
// from the peripheral parameters; it is not written back to them.
#include "payables/regras/LeitorCodBar.h"
#include "platform/ui/Form.h"

namespace platform::ui {
class ComboBox;
}

class TF_ConfiguraPortaLeitor : public platform::ui::Form {
public:
    TF_ConfiguraPortaLeitor(QWidget* owner, const Leitor::ConfiguracaoPorta& atual);
    // The settings as chosen: the port is the device of the chosen machine port (none
    // chosen keeps the current one).
    Leitor::ConfiguracaoPorta configuracao() const;

    platform::ui::ComboBox* cbPorta = nullptr;   // the machine's serial ports (Qt Serial Port's list)
    platform::ui::ComboBox* cbVelocidade = nullptr;
    platform::ui::ComboBox* cbBitsDados = nullptr;
    platform::ui::ComboBox* cbParidade = nullptr;
    platform::ui::ComboBox* cbBitsParada = nullptr;
    platform::ui::ComboBox* cbFluxo = nullptr;

private:
    Leitor::ConfiguracaoPorta m_atual;
};
