#pragma once
// TF_eDocCancelamento ("Cancelamento"): the modal window in which the user justifies the
// cancellation of the documents selected in the document manager. Each way out hands its
// data to the manager once (TF_eDoc::dadosCancelamento): OK, after its checks, with the
// cancellation confirmed; Sair unconfirmed; a window closed otherwise hands nothing, so the
// manager's cleared data (no cancellation) stays.
//
//     TF_eDocCancelamento dialogo(F_eDoc);
//     dialogo.showModal();
//     if (F_eDoc->cancelamento().confirmado) ...
#include "shell/C_Form5.h"

#include <memory>

class TF_eDoc;

class TF_eDocCancelamento : public TF_Single_Form5 {
public:
    explicit TF_eDocCancelamento(TF_eDoc* gerenciador);
    ~TF_eDocCancelamento() override;

    // A justification under 15 or over 255 characters: an error box and a silent abort.
    static void validaJustificativa(const QString& justificativa);

    int imprime = 0;   // the reprint choice set by the caller, handed back as reimprime

    // Handlers (also driven by tests).
    void FormShow();
    void SpeedButton3Click();   // OK
    void B_SairClick() override;   // Sair

private:
    struct Private;
    std::unique_ptr<Private> d;
};
