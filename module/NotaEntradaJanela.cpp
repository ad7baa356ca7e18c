// The incoming-invoice list window as the module's exports create it.
#include "module/Library.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

namespace korva::modulo {

platform::ui::Form* CriaF_Nota_Entrada_Novo()
{
    auto* janela = new TF_Nota_Entrada_Novo(nullptr);
    F_Nota_Entrada_Novo = janela;
    RegistraNaAplicacao(janela);
    return janela;
}

void FechaSemPerguntas(QWidget* janela)
{
    if (auto* editor = dynamic_cast<TF_Nota_Entrada_Detalhe_Novo*>(janela))
        editor->PerguntasAoFechar = false;
}

void AbreNotaNoEditor(platform::ui::Form* lista, double sequencial, const std::function<void(QWidget*)>& aberto)
{
    auto* janela = dynamic_cast<TF_Nota_Entrada_Novo*>(lista);
    if (!janela)
        return;
    janela->AbreNotaNoEditor(sequencial, aberto);
}

} // namespace korva::modulo
