// The cancellation reason window of the document manager: the justification of the
// cancellation and the two ways out that hand it to the manager.
#include "edoc/U_eDocCancelamento.h"

#include "edoc/U_eDoc.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;

// Collects the justification of a cancellation and turns it into one DadosCancelamento for the
// manager. FormShow() resets the state at each showing, SpeedButton3Click() validates the text,
// settles the reprint flag and hands over confirmed data, and B_SairClick() hands over unconfirmed
// data. Both hand over before closeForm(), so the caller finds the result in the manager once the
// modal window returns.
struct TF_eDocCancelamento::Private {
    TF_eDoc* gerenciador = nullptr;
    ui::SpeedButton* SpeedButton3 = nullptr;
    ui::Panel* pnlJustificativa = nullptr;
    ui::Memo* MemoJustificativaCancelamento = nullptr;
    QString vMotivoCancelamento = QStringLiteral("D");
    int vRecepcaoFisica = 0, vPedidoDestino = 0;
    bool vConfirma = false;

    DadosCancelamento dados(bool confirmado, int reimprime) const
    {
        DadosCancelamento r;
        r.confirmado = confirmado;
        // The text goes out as typed; the trimming in validaJustificativa() serves only its length
        // check.
        r.justificativa = MemoJustificativaCancelamento->toPlainText();
        r.motivo = vMotivoCancelamento;
        r.id_recepcao_produto = vRecepcaoFisica;
        r.sequencial_pedido_destino = vPedidoDestino;
        r.reimprime = reimprime;
        return r;
    }
};

TF_eDocCancelamento::TF_eDocCancelamento(TF_eDoc* gerenciador)
    : TF_Single_Form5(gerenciador, QStringLiteral("F_eDocCancelamento")), d(std::make_unique<Private>())
{
    d->gerenciador = gerenciador;
    setCaption(QStringLiteral("Cancelamento"));
    resize(460, 200);
    // The tool bar's first button confirms; "Sair" leaves unconfirmed; Esc closes handing nothing.
    QObject::disconnect(B_Sair, nullptr, this, nullptr);
    // The existing connections to this window are cut before the new handlers are attached;
    // otherwise one click could run the old handler as well as the new one.
    QObject::disconnect(Sair1, nullptr, this, nullptr);
    B_Sair->setText(QStringLiteral("&OK"));
    B_Sair->setToolTip(QStringLiteral("Confirma os dados"));
    d->SpeedButton3 = BotaoBarra(barra(), QStringLiteral("SpeedButton3"), QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"));
    // The names cross over: B_Sair is now the OK button and runs SpeedButton3Click(), while
    // SpeedButton3 is "Sair" and runs B_SairClick().
    AoClicar(B_Sair, this, [this] { SpeedButton3Click(); });
    AoClicar(d->SpeedButton3, this, [this] { B_SairClick(); });
    AoClicar(Sair1, this, [this] { closeForm(); });

    auto* corpo = static_cast<QVBoxLayout*>(barra().Cliente->layout());
    d->pnlJustificativa = new ui::Panel(barra().Cliente, QStringLiteral("pnlJustificativa"));
    auto* lj = new QVBoxLayout(d->pnlJustificativa);
    lj->addWidget(new ui::Label(d->pnlJustificativa, QStringLiteral("Label1"), QStringLiteral("Justificativa")));
    d->MemoJustificativaCancelamento = new ui::Memo(d->pnlJustificativa, QStringLiteral("MemoJustificativaCancelamento"));
    lj->addWidget(d->MemoJustificativaCancelamento);
    corpo->addWidget(d->pnlJustificativa);
    OnShow = [this] {
        TF_Single_Form5::FormShow();
        FormShow();
    };
    finishCreate();
}

TF_eDocCancelamento::~TF_eDocCancelamento() = default;

void TF_eDocCancelamento::validaJustificativa(const QString& justificativa)
{
    // Blanks at the ends do not count: 14 letters followed by five spaces measure 14 and are
    // refused. Lengths of 15 and 255 both pass.
    const qsizetype n = justificativa.trimmed().size();
    if (n < 15) {
        ui::dialogs().error(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"));
        db::abort();
    }
    if (n > 255) {
        ui::dialogs().error(QStringLiteral("A justificativa deve conter no máximo 255 caracteres!"));
        db::abort();
    }
}

void TF_eDocCancelamento::FormShow()
{
    // Clears what an earlier showing left, but not the memo text or `imprime`, which the caller
    // sets.
    d->vConfirma = false;
    d->vMotivoCancelamento = QStringLiteral("D");
    d->vRecepcaoFisica = d->vPedidoDestino = 0;
}

void TF_eDocCancelamento::SpeedButton3Click()
{
    // Has to come first: it leaves by exception on a bad length, so the window stays open and the
    // manager receives nothing.
    validaJustificativa(d->MemoJustificativaCancelamento->toPlainText());
    // A company that issues NF-e reprints nothing on a cancellation.
    int reimprime = imprime;
    if (d->gerenciador) {
        db::Query& sel = d->gerenciador->Q_NFeSelecionada();
        // The selection must be open and hold a row before its field is read; with no selection
        // the caller's `imprime` stands.
        if (sel.active() && !sel.isEmpty() && sel.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger() == 1)
            reimprime = 0;
    }
    if (d->gerenciador)
        d->gerenciador->dadosCancelamento(d->dados(true, reimprime));
    d->vConfirma = true;
    closeForm();
}

void TF_eDocCancelamento::B_SairClick()
{
    // Leaving unconfirmed asks for no reprint, whatever `imprime` says, and the justification is
    // not checked.
    if (d->gerenciador)
        d->gerenciador->dadosCancelamento(d->dados(false, 0));
    closeForm();
}
