/*
 * Gives a single window its exit button, an Esc shortcut and the upkeep of two shared values,
 * FormularioCriado and NomeFormularioAtual. The constructor wires the controls and the create,
 * show and destroy hooks; Esc goes through Sair1 to the button, so both end in B_SairClick.
 */
#include "shell/C_Form.h"

#include "platform/ui/Controls.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>

struct TF_Single_Form::Private {
    platform::ui::SpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu3 = nullptr;
    platform::ui::MenuItem* Sair1 = nullptr;
};

TF_Single_Form::TF_Single_Form(QWidget* owner, const QString& name) : TF_Global_Form(owner, name), d(std::make_unique<Private>())
{
    setKeyPreview(true);
    setEnterRule(platform::ui::EnterRule::NextControl);
    d->B_Sair = BotaoBarra(barra(), QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Cerra la pantalla"));
    d->PopupMenu3 = MenuJanela(this, QStringLiteral("PopupMenu3"));
    d->Sair1 = ItemMenu(this, d->PopupMenu3, QStringLiteral("Sair1"), QStringLiteral("&Salir"), QKeySequence(Qt::Key_Escape));
    AoClicar(d->B_Sair, this, [this] { B_SairClick(); });
    AoClicar(d->Sair1, this, [this] { Sair1Click(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
}

TF_Single_Form::~TF_Single_Form()
{
    // Run here, while this class's part of the object still exists, because OnDestroy calls
    // FormDestroy on it.
    runDestroy();
}

platform::ui::SpeedButton* TF_Single_Form::B_Sair() const { return d->B_Sair; }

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
    // Goes through the button so that Esc and a mouse click share one path.
    d->B_Sair->click();
}

void TF_Single_Form::FormCreate()
{
    // Pending events are handled before FormularioCriado is set, so their handlers do not yet see
    // this window as created.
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
