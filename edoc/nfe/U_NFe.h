#pragma once
// TF_NFe (" Nota Fiscal Eletrônica"): the progress window of the NF-e text-layout export.
// gerarNFe writes up to 200 invoices of one type for the company's emitter, shows what was
// not generated, the check print of the marked NF-e and, for the web emitter, offers to
// open it. The caller creates the window, points F_NFe to it and releases it afterwards:
//
//     TNronf notas{};
//     notas[0] = sequencial;
//     F_NFe = new TF_NFe(this);
//     F_NFe->gerarNFe(notas, 1, QStringLiteral("ES"), -1, 1);
//     delete F_NFe;
#include "platform/ui/Form.h"

#include <array>
#include <memory>

namespace platform::report { class Report; }

using TNronf = std::array<int, 200>;

class TF_NFe : public platform::ui::Form {
public:
    explicit TF_NFe(QWidget* owner = nullptr);
    ~TF_NFe() override;

    // nronf[0..count-1]: sequence numbers of invoices of type tpnf ("F", "A", "DE", "DS",
    // "FE", "ES", "EC"); nfini > -1 numbers type "F" from it in homologation; funcaoEmissor
    // 1 shows the window, the check print and the transmit question.
    void gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor);

    // The check print of the NF-e under key 2 (korva.clausula_in), with its band events;
    // rows() after a run is how many NF-e it printed.
    platform::report::Report& Relatorio();
    int linhasRelatorio() const;
    // Shows the check print in the preview window (modal).
    void mostrarConferencia();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_NFe* F_NFe;
