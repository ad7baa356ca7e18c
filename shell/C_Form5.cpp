/*
 * Provides the exit button, Esc shortcut and window-name upkeep for windows built on
 * TF_Global_Form5. Esc triggers Sair1, which clicks B_Sair and so reaches closeForm; the hooks set
 * in the constructor maintain FormularioCriado and NomeFormularioAtual.
 */
#include "shell/C_Form5.h"

#include "platform/ui/Controls.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>

struct TF_Single_Form5::Private {
    platform::ui::SpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Sair1 = nullptr;
};

TF_Single_Form5::TF_Single_Form5(QWidget* owner, const QString& name) : TF_Global_Form5(owner, name), d(std::make_unique<Private>())
{
    setKeyPreview(true);
    // Enter stays with a memo, where it is needed to type a new line.
    setEnterRule(platform::ui::EnterRule::NextControlExceptMemo);
    d->B_Sair = BotaoBarra(barra(), QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    d->PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    d->Sair1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    AoClicar(d->B_Sair, this, [this] { B_SairClick(); });
    AoClicar(d->Sair1, this, [this] { Sair1Click(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
}

TF_Single_Form5::~TF_Single_Form5()
{
    // The destroy hook captures this object and calls FormDestroy, so it has to run before this
    // class's part is gone.
    runDestroy();
}

platform::ui::SpeedButton* TF_Single_Form5::B_Sair() const { return d->B_Sair; }
QMenu* TF_Single_Form5::PopupMenu1() const { return d->PopupMenu1; }
platform::ui::MenuItem* TF_Single_Form5::Sair1() const { return d->Sair1; }

void TF_Single_Form5::B_SairClick()
{
    // Closes directly, without calling an inherited exit first as TF_Single_Form does.
    closeForm();
}

void TF_Single_Form5::Sair1Click()
{
    d->B_Sair->click();
}

void TF_Single_Form5::FormCreate()
{
    // Lets waiting events finish before the window is flagged as created.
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
