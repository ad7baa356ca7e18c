// The incoming-invoice list window as the module's exports create it.
#include "module/Library.h"

#include "incoming_invoice/U_Nota_Entrada_Novo.h"

namespace korva::modulo {

platform::ui::Form* CriaF_Nota_Entrada_Novo()
{
    auto* janela = new TF_Nota_Entrada_Novo(nullptr);
    F_Nota_Entrada_Novo = janela;
    RegistraNaAplicacao(janela);
    return janela;
}

} // namespace korva::modulo
