#pragma once
// TF_CupomPDV ("Cupom"): a stand-in of the point of sale for one coupon: its tape (the
// coupon, its items and payments, then the progress lines of each operation) and a button
// per public point-of-sale operation of the document manager (edoc/pdv/PontoDeVenda.h).
//
//     TF_CupomPDV f(6001);      // korva-host --cupom 6001
//     f.showModal();
#include "shell/C_Form5.h"

#include <memory>

namespace edoc { class OperacoesPDV; }

class TF_CupomPDV : public TF_Single_Form5 {
public:
    explicit TF_CupomPDV(double idCupom, QWidget* owner = nullptr);
    ~TF_CupomPDV() override;

    edoc::OperacoesPDV& operacoes();
    // Runs the operation of a button by its name ("btnEnviarNFCe", ...), as its click does.
    void executa(const QString& botao);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
