#pragma once
// TF_Inutilizacao_CTe ("Inutilização CTe"): voids a range of CT-e numbers of an issuing carrier
// (an entity of a carrier that emits CT-e; by default the chosen company's own) at the tax
// authority through the fiscal-document manager, and lists that issuer's voided ranges with
// their protocols. A range is stored only when the manager confirms it ("|102|").
//
//     TF_Inutilizacao_CTe dialogo(this);
//     dialogo.showModal();
#include "shell/C_Form5.h"

#include <QVariant>

#include <functional>
#include <memory>

class TF_Inutilizacao_CTe : public TF_Single_Form5 {
public:
    explicit TF_Inutilizacao_CTe(QWidget* owner = nullptr);
    ~TF_Inutilizacao_CTe() override;

    // The issuer search of "sbEmitente" (its entity id, or Null); empty: the global search over
    // the carriers that emit CT-e.
    std::function<QVariant()> pesquisaEmitente;

    // Handlers (also driven by tests).
    void FormShow();
    void B_GravaClick();   // asks, then inutiliza()
    void inutiliza();
    void setarEmitenteDefault();
    void edtEmitenteExit();
    void sbEmitenteClick();
    void DBLookupComboBox1CloseUp();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
