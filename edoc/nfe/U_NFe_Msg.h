#pragma once
// TF_NFe_Msg ("Atenção"): the requested invoices for which no NF-e text was written, with a
// hint about the usual causes. The export fills it through preencher_grid and shows it
// modally.
#include "platform/ui/Form.h"

#include <QString>

#include <array>
#include <memory>

// 200 rows of (sequence number, "Nota: ...", "Série: ...", "Destinatário: ...").
using TMnota = std::array<std::array<QString, 4>, 200>;

class TF_NFe_Msg : public platform::ui::Form {
public:
    explicit TF_NFe_Msg(QWidget* owner = nullptr);
    ~TF_NFe_Msg() override;

    // Rows 1..mtx_linha of mtx_nota, columns 2 to 4, into the grid (the sequence number is not shown).
    void preencher_grid(const TMnota& mtx_nota, int mtx_linha);

private:
    void FormShow();
    void BitBtn_DicaClick();
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_NFe_Msg* F_NFe_Msg;
