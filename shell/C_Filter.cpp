#include "shell/C_Filter.h"
#include "shell/C_Filter5.h"

#include "platform/ui/Controls.h"
#include "shell/C_Comum.h"

#include <QCoreApplication>

namespace ui = platform::ui;

TFilter::TFilter(QWidget* owner, const QString& name) : Form(owner, name)
{
    setCaption(QStringLiteral("Filter"));
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControlExceptMemo);
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    B_OK = BotaoBarra(barra, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString());
    B_Cancela = BotaoBarra(barra, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString());
    AoClicar(B_OK, this, [this] { B_OKClick(); });
    AoClicar(B_Cancela, this, [this] { B_CancelaClick(); });
}

TFilter::~TFilter() = default;

void TFilter::B_OKClick()
{
    closeForm();
}

void TFilter::B_CancelaClick()
{
    closeForm();
}

TFilter5::TFilter5(QWidget* owner, const QString& name) : Form(owner, name)
{
    setCaption(QStringLiteral("Filter5"));
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControl);
    const BarraJanela barra = MontaBarra(this);
    m_cliente = barra.Cliente;
    SpeedButton2 = BotaoBarra(barra, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"), QString());
    SpeedButton1 = BotaoBarra(barra, QStringLiteral("SpeedButton1"), QStringLiteral("&Cancela"), QString());
    AoClicar(SpeedButton2, this, [this] { SpeedButton2Click(); });
    AoClicar(SpeedButton1, this, [this] { SpeedButton1Click(); });
}

TFilter5::~TFilter5() = default;

void TFilter5::fecha(ui::ModalResult resultado)
{
    // The focused control's exit runs (a data-aware control writes its text) before closing.
    if (QWidget* w = activeControl())
        w->clearFocus();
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
