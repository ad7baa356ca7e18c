/*
 * Asks for the number of the first form and accepts it only when it equals the number the caller
 * set. That number has to be set before the dialog is shown, as it starts at zero. The click
 * handler replaces the base one on the same button and calls it only after the check; a wrong
 * entry raises an abort, so the base closing step is not reached.
 */
#include "edoc/gerenciador/U_eDocValidaNumeroNota.h"

#include "shell/C_Comum.h"

#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QLayout>

namespace ui = platform::ui;

struct TF_eDocValidaNumeroNota::Private {
    ui::Edit* Edit1 = nullptr;   // the first form's number
    double v_numero_nota = 0;
};

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(QWidget* owner) : TFilter5(owner, QStringLiteral("F_eDocValidaNumeroNota")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Formulário de Confirmação"));
    auto* grupo = new ui::GroupBox(Cliente(), QStringLiteral("GroupBox1"), QStringLiteral("Informe o Número da Nota"));
    auto* l = new QHBoxLayout(grupo);
    l->addWidget(new ui::Label(grupo, QStringLiteral("Label1"), QStringLiteral("Número")));
    d->Edit1 = new ui::Edit(grupo, QStringLiteral("Edit1"));
    l->addWidget(d->Edit1);
    if (QLayout* corpo = Cliente()->layout())
        corpo->addWidget(grupo);
    // The tool bar's OK checks the number before the base behaviour.
    QObject::disconnect(SpeedButton2(), nullptr, this, nullptr);
    AoClicar(SpeedButton2(), this, [this] { SpeedButton2Click(); });
    finishCreate();
}

TF_eDocValidaNumeroNota::~TF_eDocValidaNumeroNota() = default;

double TF_eDocValidaNumeroNota::v_numero_nota() const
{
    return d->v_numero_nota;
}

void TF_eDocValidaNumeroNota::setV_numero_nota(double numero)
{
    d->v_numero_nota = numero;
}

void TF_eDocValidaNumeroNota::SpeedButton2Click()
{
    const QString digitado = d->Edit1->text().trimmed();
    if (digitado.isEmpty()) {
        ui::dialogs().error(QStringLiteral("É necessário informar o número da Nota!"));
        d->Edit1->setFocus();
        platform::db::abort();
    }
    bool ok = false;
    // Read in Brazilian notation, so "1.234" means 1234; text that is no number clears ok.
    const double numero = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(digitado, &ok);
    if (!ok || numero != d->v_numero_nota) {
        // Seventeen digits show a long number whole; the default six would turn 1234567 into
        // 1.23457e+06.
        ui::dialogs().error(QStringLiteral("O Número de Documento informado (") + d->Edit1->text()
                            + QStringLiteral(") não corresponde com a Sequencia correta de Numeração das Notas (")
                            + QString::number(d->v_numero_nota, 'g', 17) + QStringLiteral("). Por favor, verifique!"));
        d->Edit1->setFocus();
        platform::db::abort();
    }
    TFilter5::SpeedButton2Click();
}
