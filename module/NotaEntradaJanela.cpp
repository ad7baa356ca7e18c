// The incoming-invoice list window as the module's exports create it. Until the list
// window TF_Nota_Entrada_Novo joins the module, a plain window of the same name and
// caption stands in for it; the list window replaces this function's body.
#include "module/Library.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QVBoxLayout>

namespace korva::modulo {

platform::ui::Form* CriaF_Nota_Entrada_Novo()
{
    auto* janela = new platform::ui::Form(nullptr, QStringLiteral("F_Nota_Entrada_Novo"));
    janela->setCaption(QStringLiteral("Notas de Entrada"));
    auto* titulo = new platform::ui::Label(janela, QStringLiteral("Label1"), QStringLiteral("Notas de Entrada"));
    titulo->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(janela);
    layout->addWidget(titulo);
    janela->resize(1024, 700);
    RegistraNaAplicacao(janela);
    janela->finishCreate();
    return janela;
}

} // namespace korva::modulo
