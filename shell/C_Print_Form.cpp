/*
 * Sets up the base print dialog: button hints, a pop-up menu with shortcuts, and a permission
 * check tied to the moment the window shows. The constructor has the base build the buttons
 * through montaBotoes, and FormShow later enables or disables two of them.
 */
#include "shell/C_Print_Form.h"

#include "platform/ui/Controls.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QMenu>

namespace ui = platform::ui;

struct TF_Print_Form::Private {
    QMenu* PopupMenu1 = nullptr;
};

TF_Print_Form::TF_Print_Form(QWidget* owner, const QString& name)
    : TPrintFormComum(owner, name, ui::EnterRule::NextControl), d(std::make_unique<Private>())
{
    VariantePrint v;
    v.dicaVisualiza = QStringLiteral("Exibe o relatório no vídeo");
    v.dicaImprime = QStringLiteral("Imprime o relatório");
    v.dicaSair = QStringLiteral("Fecha a tela");
    montaBotoes(v);
    d->PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    ItemMenu(this, d->PopupMenu1, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"), QKeySequence(Qt::CTRL | Qt::Key_L));
    ItemMenu(this, d->PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    ItemMenu(this, d->PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    OnShow = [this] { FormShow(); };
}

TF_Print_Form::~TF_Print_Form() = default;

void TF_Print_Form::FormShow()
{
    // The permission is looked up under the form's own name, so the name a derived dialog passes
    // to the constructor decides which right applies. It is asked again whenever OnShow runs.
    const bool pode = VerificaPermissao(name(), QStringLiteral("print"));
    B_Imprime()->setEnabled(pode);
    B_Visualiza()->setEnabled(pode);
}
