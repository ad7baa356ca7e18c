/*
 * Offers two check boxes and turns the choice into a modal result plus a preview flag. The print
 * and preview buttons both end in confirma(), which refuses when neither box is ticked and
 * otherwise stores the flag before setting OK. FormShow() resets the flag on each showing, so an
 * earlier preview does not carry over. The caller reads the boxes and the flag after the dialog
 * closes.
 */
#include "edoc/gerenciador/U_eDoc_Impressao_Comprovantes.h"

#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QVBoxLayout>

namespace ui = platform::ui;

struct TF_eDoc_Impressao_Comprovantes::Private {
    ui::CheckBox* cbxComprovanteEntrega = nullptr;
    ui::CheckBox* cbxRelacaoCanhotos = nullptr;
    bool vVisualiza = false;
};

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(QWidget* owner)
    : TF_Print_Form5(owner, QStringLiteral("F_eDoc_Impressao_Comprovantes")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Impressão Comprovantes"));
    B_Imprime()->setText(QStringLiteral("Im&prime"));
    // The cast relies on the base form giving its client area a vertical box layout; addStretch
    // needs that type.
    auto* layout = static_cast<QVBoxLayout*>(Cliente()->layout());
    d->cbxComprovanteEntrega = new ui::CheckBox(Cliente(), QStringLiteral("cbxComprovanteEntrega"), QStringLiteral("Comprovante de Entrega"));
    d->cbxRelacaoCanhotos = new ui::CheckBox(Cliente(), QStringLiteral("cbxRelacaoCanhotos"), QStringLiteral("Relação de Canhotos"));
    layout->addWidget(d->cbxComprovanteEntrega);
    layout->addWidget(d->cbxRelacaoCanhotos);
    layout->addStretch(1);
    resize(320, 160);
    OnShow = [this] { FormShow(); };
    finishCreate();
}

TF_eDoc_Impressao_Comprovantes::~TF_eDoc_Impressao_Comprovantes() = default;

bool TF_eDoc_Impressao_Comprovantes::comprovanteEntrega() const { return d->cbxComprovanteEntrega->isChecked(); }
bool TF_eDoc_Impressao_Comprovantes::relacaoCanhotos() const { return d->cbxRelacaoCanhotos->isChecked(); }
bool TF_eDoc_Impressao_Comprovantes::vVisualiza() const { return d->vVisualiza; }

// Closed any other way (its window button, "Sair"), the chooser answers Cancel.
void TF_eDoc_Impressao_Comprovantes::FormShow()
{
    d->vVisualiza = false;
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(QObject*)
{
    confirma(false);
}

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(QObject*)
{
    confirma(true);
}

void TF_eDoc_Impressao_Comprovantes::confirma(bool visualiza)
{
    if (!d->cbxComprovanteEntrega->isChecked() && !d->cbxRelacaoCanhotos->isChecked()) {
        ui::dialogs().warning(QStringLiteral("Não foi selecionado uma opção para impressão!"));
        // The exception leaves before a modal result is set, so the dialog stays open for another
        // try.
        throw platform::db::Abort();
    }
    d->vVisualiza = visualiza;
    setModalResult(ui::ModalResult::Ok);
}
