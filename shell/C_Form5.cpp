#include "shell/C_Form5.h"

#include "platform/ui/Controls.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>

TF_Single_Form5::TF_Single_Form5(QWidget* owner, const QString& name) : TF_Global_Form5(owner, name)
{
    setKeyPreview(true);
    setEnterRule(platform::ui::EnterRule::NextControlExceptMemo);
    B_Sair = BotaoBarra(barra(), QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    Sair1 = ItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    AoClicar(Sair1, this, [this] { Sair1Click(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
}

TF_Single_Form5::~TF_Single_Form5()
{
    runDestroy();
}

void TF_Single_Form5::B_SairClick()
{
    closeForm();
}

void TF_Single_Form5::Sair1Click()
{
    B_Sair->click();
}

void TF_Single_Form5::FormCreate()
{
    QCoreApplication::processEvents();
    FormularioCriado = true;
}

void TF_Single_Form5::FormShow()
{
    NomeFormularioAtual = name();
}

void TF_Single_Form5::FormDestroy()
{
    NomeFormularioAtual.clear();
}
