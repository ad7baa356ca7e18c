#pragma once
// TF_Relatorio_Default5: the variant-5 template (see U_Relatorio_Default.h).
#include "shell/U_Relatorio_Default.h"

class TF_Relatorio_Default5 : public TF_Relatorio_Default {
public:
    TF_Relatorio_Default5() : TF_Relatorio_Default(true) {}
};
