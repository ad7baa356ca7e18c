/*
 * Asks for a destination company and shows or prints a report of the invoice on the caller's
 * current row. FormShow fills the invoice and origin fields; EmpresaDestinoIDExit checks the
 * destination and records the verdict in EmpresaDestinoOK. B_VisualizaClick serves both preview
 * and print: it relies on that verdict, builds a new report, hands it the destination and passes
 * it to one of two replaceable functions.
 */
#include "printing/U_Rel_Nota_Entrada_Unica.h"

#include "printing/U_Relatorio_Nota_Entrada_Unica.h"

#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_Preview.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Render.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace db = platform::db;
namespace ui = platform::ui;

// State of the dialog. The invoice dataset is held by reference and is read both here and by the
// report, so it must outlive the dialog and stay on the same row while it is open.
struct TF_Rel_Nota_Entrada_Unica::Private {
    ui::Edit* NotaEntradaID = nullptr;
    ui::Edit* EmpresaOrigemID = nullptr;
    ui::Edit* EmpresaOrigemRazaoSocial = nullptr;
    ui::Edit* EmpresaDestinoID = nullptr;
    ui::Edit* EmpresaDestinoRazaoSocial = nullptr;
    ui::SpeedButton* BtnPesquisaEmpresaDestino = nullptr;
    explicit Private(db::Dataset& n) : nota(n) {}
    db::Dataset& nota;
    // Kept as a member so that the destination lookup is prepared once and run again with another
    // code; preparada records that this was done.
    db::Query BuscaEmpresa;
    bool preparada = false;
    // Replaced at each preview or print, so a pointer got from UltimoRelatorio is good until the
    // next one.
    std::unique_ptr<TF_Relatorio_Nota_Entrada_Unica> relatorio;
    // Starts false, so preview and print are refused until a lookup has found the company.
    bool EmpresaDestinoOK = false;
};

TF_Rel_Nota_Entrada_Unica::TF_Rel_Nota_Entrada_Unica(db::Dataset& nota, QWidget* owner)
    : TF_Print_Form(owner, QStringLiteral("F_Rel_Nota_Entrada_Unica")), d(std::make_unique<Private>(nota))
{
    setCaption(QStringLiteral("Nota de Entrada"));
    d->BuscaEmpresa.setSql(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CodEmpresa"));
    // As the cast is unchecked, the layout the base class gives Cliente() must be a QBoxLayout.
    auto* raiz = static_cast<QBoxLayout*>(Cliente()->layout());
    auto* linhaNota = new QHBoxLayout;
    linhaNota->addWidget(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Nota")));
    d->NotaEntradaID = new ui::Edit(Cliente(), QStringLiteral("NotaEntradaID"));
    d->NotaEntradaID->setEnabled(false);
    d->NotaEntradaID->setReadOnly(true);
    linhaNota->addWidget(d->NotaEntradaID);
    linhaNota->addStretch(1);
    raiz->addLayout(linhaNota);
    auto* grupo = new ui::GroupBox(Cliente(), QStringLiteral("GroupBox1"), QStringLiteral("Empresa"));
    auto* g = new QGridLayout(grupo);
    auto* origem = new ui::Label(grupo, QStringLiteral("Label2"), QStringLiteral("&Origem"));
    g->addWidget(origem, 0, 0);
    d->EmpresaOrigemID = new ui::Edit(grupo, QStringLiteral("EmpresaOrigemID"));
    origem->setBuddy(d->EmpresaOrigemID);   // the "&" marks the shortcut letter, not a character shown
    d->EmpresaOrigemID->setEnabled(false);
    d->EmpresaOrigemRazaoSocial = new ui::Edit(grupo, QStringLiteral("EmpresaOrigemRazaoSocial"));
    d->EmpresaOrigemRazaoSocial->setEnabled(false);
    g->addWidget(d->EmpresaOrigemID, 0, 1);
    g->addWidget(d->EmpresaOrigemRazaoSocial, 0, 3);
    auto* destino = new ui::Label(grupo, QStringLiteral("Label3"), QStringLiteral("&Destino"));
    g->addWidget(destino, 1, 0);
    d->EmpresaDestinoID = new ui::Edit(grupo, QStringLiteral("EmpresaDestinoID"));
    destino->setBuddy(d->EmpresaDestinoID);
    d->BtnPesquisaEmpresaDestino = new ui::SpeedButton(grupo, QStringLiteral("BtnPesquisaEmpresaDestino"), QStringLiteral("..."));
    d->EmpresaDestinoRazaoSocial = new ui::Edit(grupo, QStringLiteral("EmpresaDestinoRazaoSocial"));
    d->EmpresaDestinoRazaoSocial->setEnabled(false);
    g->addWidget(d->EmpresaDestinoID, 1, 1);
    g->addWidget(d->BtnPesquisaEmpresaDestino, 1, 2);
    g->addWidget(d->EmpresaDestinoRazaoSocial, 1, 3);
    g->setColumnStretch(3, 1);
    raiz->addWidget(grupo);
    raiz->addStretch(1);

    // Both buttons lead to the same handler, which tells them apart by the sender, so the checks
    // on the destination exist once.
    EventoVisualizaFilho = [this](QObject* s) { B_VisualizaClick(s); };
    EventoImprimeFilho = [this](QObject* s) { B_VisualizaClick(s); };
    connect(d->BtnPesquisaEmpresaDestino, &QToolButton::clicked, this,
            [this] { ui::firewall([&] { BtnPesquisaEmpresaDestinoClick(); }); });
    connect(d->EmpresaDestinoID, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { EmpresaDestinoIDExit(); }); });
    // The base class's own FormShow runs first. FormShow in this class hides that one, hence the
    // qualified call.
    OnShow = [this] {
        TF_Print_Form::FormShow();
        FormShow();
    };
    // Both functions receive the report with its destination set. The preview gets the report
    // itself, while printing runs it and sends the pages to the printer named.
    mostraPreview = [this](TF_Relatorio_Nota_Entrada_Unica& r) {
        TF_Preview preview(this);
        preview.Execute(r.Relatorio());
    };
    imprime = [](TF_Relatorio_Nota_Entrada_Unica& r, const QString& impressora) {
        platform::report::PrintOptions o;
        o.printerName = impressora;
        platform::report::print(r.Relatorio().run(), o);
    };
    resize(560, 170);
}

TF_Rel_Nota_Entrada_Unica::~TF_Rel_Nota_Entrada_Unica() = default;

bool TF_Rel_Nota_Entrada_Unica::EmpresaDestinoOK() const { return d->EmpresaDestinoOK; }

TF_Relatorio_Nota_Entrada_Unica* TF_Rel_Nota_Entrada_Unica::UltimoRelatorio() const
{
    return d->relatorio.get();
}

// Copies the invoice number and origin company from the current row into disabled fields. The
// company's name is looked up by code; if there is no such company, the name stays blank and the
// dialog still opens.
void TF_Rel_Nota_Entrada_Unica::FormShow()
{
    d->NotaEntradaID->setText(d->nota.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString());
    const QString empresa = d->nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asString();
    d->EmpresaOrigemID->setText(empresa);
    db::Query q;
    q.setSql(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CodEmpresa"));
    q.paramByName(QStringLiteral("CodEmpresa")).setAsInteger(d->nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger());
    q.open();
    d->EmpresaOrigemRazaoSocial->setText(q.eof() ? QString() : q.field(0).asString());
}

// Lets the user pick the destination from a list; closing the list without a choice keeps what was
// typed.
void TF_Rel_Nota_Entrada_Unica::BtnPesquisaEmpresaDestinoClick()
{
    if (d->EmpresaDestinoID->isEnabled())
        d->EmpresaDestinoID->setFocus();
    const QVariant v = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM korva_fis.empresa"), 1, 2, 1,
        pgStyle::pgWordSearch);
    if (v.isNull() || !v.isValid())
        return;
    d->EmpresaDestinoID->setText(v.toString());
    // setText does not fire editingFinished, so the check is called here; without it
    // EmpresaDestinoOK would still hold the verdict on the previous code.
    EmpresaDestinoIDExit();
}

// Validates the destination and shows its name. Three results are possible: empty clears the name
// quietly, a text that is no int raises an error, and a number is looked up.
void TF_Rel_Nota_Entrada_Unica::EmpresaDestinoIDExit()
{
    // Cleared before anything else, so that the early return, the error and a failing query all
    // leave the destination unconfirmed.
    d->EmpresaDestinoOK = false;
    const QString texto = d->EmpresaDestinoID->text().trimmed();
    if (texto.isEmpty()) {
        d->EmpresaDestinoRazaoSocial->clear();
        return;
    }
    bool ok = false;
    // toInt refuses "12x" and also numbers beyond the range of int, such as 3000000000; both end
    // in the same message.
    const int codigo = texto.toInt(&ok);
    if (!ok) {
        d->EmpresaDestinoRazaoSocial->clear();
        d->EmpresaDestinoID->setFocus();
        throw db::Error(QStringLiteral("O código da empresa destino \"%1\" não é um número.").arg(texto));
    }
    if (!d->preparada) {
        d->BuscaEmpresa.prepare();
        d->preparada = true;
    }
    // The query is closed before its parameter changes and opened again, so that it runs with the
    // new code.
    d->BuscaEmpresa.close();
    d->BuscaEmpresa.paramByName(QStringLiteral("CodEmpresa")).setAsInteger(codigo);
    d->BuscaEmpresa.open();
    d->EmpresaDestinoRazaoSocial->setText(d->BuscaEmpresa.eof() ? QString() : d->BuscaEmpresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    // eof() has to be read before close(): an open result with no row is what shows that the
    // company does not exist.
    d->EmpresaDestinoOK = !d->BuscaEmpresa.eof();
    d->BuscaEmpresa.close();
}

// Refuses to go on without a confirmed destination, then builds the report and previews or prints
// it.
void TF_Rel_Nota_Entrada_Unica::B_VisualizaClick(QObject* Sender)
{
    const QString destino = d->EmpresaDestinoID->text().trimmed();
    // An empty destination leaves EmpresaDestinoOK false too, so it is tested first to get its own
    // message.
    if (destino.isEmpty()) {
        ui::dialogs().error(QStringLiteral("A empresa destino deve ser informada!"));
        d->EmpresaDestinoID->setFocus();
        db::abort();
    }
    if (!d->EmpresaDestinoOK) {
        ui::dialogs().warning(QStringLiteral("A empresa %1 não existe.").arg(d->EmpresaDestinoID->text()));
        d->EmpresaDestinoID->setFocus();
        db::abort();
    }
    // A new report for each request, so no destination or item data carries over from the last
    // one. SetEmpresaDestino must come before the report runs, since the text is copied into the
    // page at that moment.
    d->relatorio = std::make_unique<TF_Relatorio_Nota_Entrada_Unica>(d->nota);
    d->relatorio->SetEmpresaDestino(d->EmpresaDestinoID->text());
    if (Sender == B_Visualiza()) {
        mostraPreview(*d->relatorio);
        return;
    }
    // An empty name means no printer was chosen: nothing is printed and the dialog stays open.
    const QString impressora = ui::dialogs().printer();
    if (!impressora.isEmpty())
        imprime(*d->relatorio, impressora);
}

void TF_Rel_Nota_Entrada_Unica::BtnCloseClick()
{
    closeForm();
}
