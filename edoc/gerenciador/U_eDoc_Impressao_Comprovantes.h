#pragma once
// TF_eDoc_Impressao_Comprovantes ("Impressão Comprovantes"): which delivery documents of the
// ticked NF-e the document manager prints or previews, the delivery receipt and the stub
// list. It closes with OK only when a box is ticked; vVisualiza() tells preview from print.
//
//     TF_eDoc_Impressao_Comprovantes escolha(this);
//     if (escolha.showModal() == ModalResult::Ok && escolha.comprovanteEntrega()) ...
#include "shell/C_Print_Form5.h"

#include <memory>

class TF_eDoc_Impressao_Comprovantes : public TF_Print_Form5 {
public:
    explicit TF_eDoc_Impressao_Comprovantes(QWidget* owner = nullptr);
    ~TF_eDoc_Impressao_Comprovantes() override;

    void FormShow();
    void B_ImprimeClick(QObject* Sender) override;
    void B_VisualizaClick(QObject* Sender) override;

    // The boxes ticked: the delivery receipt, the stub list.
    bool comprovanteEntrega() const;
    bool relacaoCanhotos() const;
    // Closed by "Visualiza" (preview) rather than "Imprime".
    bool vVisualiza() const;

private:
    void confirma(bool visualiza);
    struct Private;
    std::unique_ptr<Private> d;
};
