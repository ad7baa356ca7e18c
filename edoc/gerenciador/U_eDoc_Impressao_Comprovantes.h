#pragma once
// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): which delivery documents of the
// ticked NF-e the document manager prints or previews, the delivery receipt and the stub
// list. It closes with OK only when a box is ticked; vVisualiza tells preview from print.
//
//     TF_eDoc_Impressao_Comprovantes escolha(this);
//     if (escolha.showModal() == ModalResult::Ok && escolha.cbxComprovanteEntrega->isChecked()) ...
#include "shell/C_Print_Form5.h"

namespace platform::ui { class CheckBox; }

class TF_eDoc_Impressao_Comprovantes : public TF_Print_Form5 {
public:
    explicit TF_eDoc_Impressao_Comprovantes(QWidget* owner = nullptr);
    ~TF_eDoc_Impressao_Comprovantes() override;

    void FormShow();
    void B_ImprimeClick(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;

    platform::ui::CheckBox* cbxComprovanteEntrega = nullptr;
    platform::ui::CheckBox* cbxRelacaoCanhotos = nullptr;
    bool vVisualiza = false;

private:
    void confirma(bool visualiza);
};
