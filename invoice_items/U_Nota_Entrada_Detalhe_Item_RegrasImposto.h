#pragma once
// TF_Nota_Entrada_Detalhe_Item_RegrasImposto ("Regras de Impostos de Entrada"): the ICMS, IPI
// and PIS/COFINS entry-tax rules applied to an item, side by side, read only. The item editor
// opens it with the three rule ids stored on the item; a rule id that matches no row leaves
// its grid empty.
#include "shell/C_Form5.h"

#include <memory>

namespace platform::db { class Query; }

class TF_Nota_Entrada_Detalhe_Item_RegrasImposto : public TF_Single_Form5 {
public:
    explicit TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* owner);
    ~TF_Nota_Entrada_Detalhe_Item_RegrasImposto() override;

    // Stores the ids, shows the viewer modally and closes it when the display ends.
    void ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS);
    void FormShow();
    void FormResize();

    // The rule ids of the last ChamaTela.
    double vID_ParametroICMS() const;
    double vID_ParametroIPI() const;
    double vID_ParametroPISCOFINS() const;

    platform::db::Query& Q_ICMS();
    platform::db::Query& Q_IPI();
    platform::db::Query& Q_PISCOFINS();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto;
