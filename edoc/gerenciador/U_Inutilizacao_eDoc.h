#pragma once
// TF_Inutilizacao_eDoc ("Inutilização"): voids a range of NF-e numbers of the session company
// at the tax authority through the fiscal-document manager and lists the voided ranges with
// their protocols. A range is stored only when the manager confirms it ("|102|").
//
//     TF_Inutilizacao_eDoc dialogo(this);
//     dialogo.showModal();
#include "shell/C_Form5.h"

#include <memory>

class TF_Inutilizacao_eDoc : public TF_Single_Form5 {
public:
    explicit TF_Inutilizacao_eDoc(QWidget* owner = nullptr);
    ~TF_Inutilizacao_eDoc() override;

    // A reply is a voiding only when it holds "|102|" and neither "EXCEPTION" nor a rejection
    // ("Rejeição", "REJEICAO"); otherwise raises the reply's words.
    static void validaException(const QString& retorno);

    // Service mode (not 0, set by the caller before showing it): NFS-e numbers, posted to the
    // NFS-e path, and only the voidings of the company's NFS-e series listed.
    int vNotaServicoEletronica() const;
    void setarTipoInutilizacao(double pnota_servico_eletronica);

    // Handlers (also driven by tests).
    void FormShow();
    void B_GravaClick();   // asks, then inutiliza()
    void inutiliza();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
