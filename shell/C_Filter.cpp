/*
 * Implements two base dialogs with an OK and a Cancel button on a bar and a client area for
 * derived dialogs. They differ in how they end: TFilter just closes the form from either button,
 * while TFilter5 sends both through fecha, which settles the focused control and then sets a modal
 * result.
 */
#include "shell/C_Filter.h"
#include "shell/C_Filter5.h"

#include "platform/ui/Controls.h"
#include "shell/C_Comum.h"

#include <QCoreApplication>

namespace ui = platform::ui;

struct TFilter::Private {
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
};

TFilter::TFilter(QWidget* owner, const QString& name) : Form(owner, name), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Filter"));
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControlExceptMemo);
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    d->B_OK = BotaoBarra(barra, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    d->B_Cancela = BotaoBarra(barra, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    // Virtual call at click time: a derived dialog that overrides B_OKClick gets the click without
    // attaching anything itself.
    AoClicar(d->B_OK, this, [this] { B_OKClick(); });
    AoClicar(d->B_Cancela, this, [this] { B_CancelaClick(); });
}

TFilter::~TFilter() = default;

// Sets no modal result, so after a plain close the caller can't tell OK from Cancel by it.
void TFilter::B_OKClick()
{
    closeForm();
}

void TFilter::B_CancelaClick()
{
    closeForm();
}

struct TFilter5::Private {
    platform::ui::SpeedButton* SpeedButton2 = nullptr;
    platform::ui::SpeedButton* SpeedButton1 = nullptr;
};

TFilter5::TFilter5(QWidget* owner, const QString& name) : Form(owner, name), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Filter5"));
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControl);
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    d->SpeedButton2 = BotaoBarra(barra, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QString());
    d->SpeedButton1 = BotaoBarra(barra, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"), QString());
    AoClicar(d->SpeedButton2, this, [this] { SpeedButton2Click(); });
    AoClicar(d->SpeedButton1, this, [this] { SpeedButton1Click(); });
}

TFilter5::~TFilter5() = default;
platform::ui::SpeedButton* TFilter5::SpeedButton2() const { return d->SpeedButton2; }

void TFilter5::fecha(ui::ModalResult resultado)
{
    // The focused control's exit runs (a data-aware control writes its text) before closing.
    if (QWidget* w = activeControl())
        w->clearFocus();
    // Lets events queued by the loss of focus run while the dialog is still up; the result is set
    // last because it ends the modal loop.
    QCoreApplication::processEvents();
    setModalResult(resultado);
}

void TFilter5::SpeedButton2Click()
{
    fecha(ui::ModalResult::Ok);
}

void TFilter5::SpeedButton1Click()
{
    fecha(ui::ModalResult::Cancel);
}
