#include "shell/C_Form.h"

#include "platform/ui/Controls.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>

TF_Single_Form::TF_Single_Form(QWidget* owner, const QString& name) : TF_Global_Form(owner, name)
{
    setKeyPreview(true);
    setEnterRule(platform::ui::EnterRule::NextControl);
    B_Sair = BotaoBarra(barra(), QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Cerra la pantalla"));
    PopupMenu3 = MenuJanela(this, QStringLiteral("PopupMenu3"));
    Sair1 = ItemMenu(this, PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Salir"), QKeySequence(Qt::Key_Escape));
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    AoClicar(Sair1, this, [this] { Sair1Click(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
}

TF_Single_Form::~TF_Single_Form()
{
    runDestroy();
}

void TF_Single_Form::B_SairClick()
{
    // The inherited exit, then the close; the close protocol (its questions, OnClose) runs
    // once: a window that closed is not closed again, one whose close was refused is not
    // asked again.
    m_fechamentoTentado = false;
    TF_Global_Form::B_SairClick();
    if (!m_fechamentoTentado)
        closeForm();
}

void TF_Single_Form::Sair1Click()
{
    B_Sair->click();
}

void TF_Single_Form::FormCreate()
{
    QCoreApplication::processEvents();
    FormularioCriado = true;
}

void TF_Single_Form::FormShow()
{
    NomeFormularioAtual = name();
}

void TF_Single_Form::FormDestroy()
{
    NomeFormularioAtual.clear();
}
