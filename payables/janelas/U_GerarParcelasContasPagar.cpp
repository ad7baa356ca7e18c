/*
 * Splits the title open in the editor into instalments. Prepara reads the title's value and due
 * date and sets the count and the term mode, showing the dialog resets the result, and OK turns
 * the controls into a PedidoParcelas for geraParcelas. Contract mode has no flag of its own: the
 * visibility of Label6, set by Prepara, tells Edit1Exit and B_OKClick which mode is in force.
 * Prepara has to run before the dialog is shown and needs an open MainTable in the editor. The
 * outcome goes back through v_new_sequencial.
 */
#include "payables/janelas/U_GerarParcelasContasPagar.h"
#include "payables/ApoioJanelas.h"

#include "payables/titulos/GeracaoParcelas.h"
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <cmath>

using namespace platform;
namespace ui = platform::ui;

namespace {
using payables::apoio::conexao;
QString formataValor(double v) { return platform::text::FormatFloat(QStringLiteral("##,###,##0.00"), v); }
} // namespace

struct TF_GerarParcelasContasPagar::Private {
    ui::Edit* Edit1 = nullptr;                     // count
    ui::Label* Label4 = nullptr;
    ui::Label* Label7 = nullptr;                   // instalment value
    ui::RadioGroup* AdrockRadioGroup1 = nullptr;   // Prazo
    ui::DateEdit* cxDateEdit1 = nullptr;           // start date
    ui::Edit* edtDiaFixo = nullptr;
    ui::Edit* Edit2 = nullptr;                     // day step
    ui::RadioGroup* cxRadioGroup1 = nullptr;       // origin of the new titles
    ui::Panel* Panel2 = nullptr;
    ui::Edit* EditEmpresaLocal = nullptr;
    ui::SpeedButton* B_Local = nullptr;
    ui::Label* Label10 = nullptr;
    ui::DateEdit* cxDateEdit2 = nullptr;           // emission of forecasts
    ui::Label* Label5 = nullptr;                   // "Valor Total Parcela"
    ui::Label* Label8 = nullptr;
    ui::Label* Label6 = nullptr;                   // "Valor Contrato"
    ui::Label* DBText1 = nullptr;
    ui::SpeedButton* B_OK = nullptr;
    // Read from the title by Prepara and put back into cxDateEdit1 each time "Data Fixa" is
    // selected.
    QDate m_vencimentoOriginal;

    QString v_numero_titulo;
    // A double like the other keys here, which travel through asFloat. It stays 0 on a refusal or
    // an exception, so the caller can take any other value as a series made.
    double v_new_sequencial = 0;
};

double TF_GerarParcelasContasPagar::v_new_sequencial() const { return d->v_new_sequencial; }
void TF_GerarParcelasContasPagar::setV_new_sequencial(double v) { d->v_new_sequencial = v; }

// Builds the controls in code, then connects the handlers, and calls finishCreate last, when
// everything the handlers touch exists. The editor is kept by reference and has to outlive this
// dialog.
TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(QWidget* owner, TF_Titulo_Pagar_Detalhe& editor)
    : TF_Single_Form(owner, QStringLiteral("F_GerarParcelasContasPagar")), m_editor(editor), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Gerar Parcelas Contas Pagar"));
    QWidget* c = Cliente();
    auto* f = new QFormLayout;
    c->layout()->addItem(f);
    // A caption and its value stand apart (the style's spacing here is none: "Valor Parcela625,00").
    f->setHorizontalSpacing(8);
    d->Edit1 = new ui::Edit(c, QStringLiteral("Edit1"));
    // The caption is made in the window: one made by the form layout before the layout has its
    // widget is a window of its own, never shown.
    f->addRow(new ui::Label(c, QStringLiteral("lbParcelas"), QStringLiteral("Parcelas")), d->Edit1);
    d->Label4 = new ui::Label(c, QStringLiteral("Label4"), QStringLiteral("Valor Parcela"));
    d->Label7 = new ui::Label(c, QStringLiteral("Label7"));
    f->addRow(d->Label4, d->Label7);
    d->AdrockRadioGroup1 = new ui::RadioGroup(c, QStringLiteral("AdrockRadioGroup1"), QStringLiteral("Prazo"));
    // The order of these items is a contract: AdrockRadioGroup1Click tests the index as 0, 1 and
    // 2, and B_OKClick casts it straight to payables::ModoPrazo. Moving an item changes the term
    // mode of the series.
    d->AdrockRadioGroup1->setItems({QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
    f->addRow(d->AdrockRadioGroup1);
    d->cxDateEdit1 = new ui::DateEdit(c, QStringLiteral("cxDateEdit1"));
    d->edtDiaFixo = new ui::Edit(c, QStringLiteral("edtDiaFixo"));
    d->Edit2 = new ui::Edit(c, QStringLiteral("Edit2"));
    d->Edit2->setText(QStringLiteral("30"));
    auto* entradas = new QHBoxLayout;
    entradas->addWidget(d->cxDateEdit1);
    entradas->addWidget(d->edtDiaFixo);
    entradas->addWidget(d->Edit2);
    f->addRow(entradas);
    d->cxRadioGroup1 = new ui::RadioGroup(c, QStringLiteral("cxRadioGroup1"), QString());
    // Index 1 means forecast in both cxRadioGroup1Click and B_OKClick.
    d->cxRadioGroup1->setItems({QStringLiteral("Manter  Origem"), QStringLiteral("Previsão")});
    f->addRow(d->cxRadioGroup1);
    d->Panel2 = new ui::Panel(c, QStringLiteral("Panel2"));
    auto* p = new QHBoxLayout(d->Panel2);
    d->EditEmpresaLocal = new ui::Edit(d->Panel2, QStringLiteral("EditEmpresaLocal"));
    d->B_Local = new ui::SpeedButton(d->Panel2, QStringLiteral("B_Local"), QStringLiteral("..."));
    d->Label10 = new ui::Label(d->Panel2, QStringLiteral("Label10"));
    d->cxDateEdit2 = new ui::DateEdit(d->Panel2, QStringLiteral("cxDateEdit2"));
    p->addWidget(d->EditEmpresaLocal);
    p->addWidget(d->B_Local);
    p->addWidget(d->Label10);
    p->addWidget(new ui::Label(d->Panel2, QString(), QStringLiteral("Emissão")));
    p->addWidget(d->cxDateEdit2);
    f->addRow(d->Panel2);
    d->Label5 = new ui::Label(c, QStringLiteral("Label5"), QStringLiteral("Valor Total Parcela"));
    d->Label8 = new ui::Label(c, QStringLiteral("Label8"));
    d->Label6 = new ui::Label(c, QStringLiteral("Label6"), QStringLiteral("Valor Contrato"));
    d->DBText1 = new ui::Label(c, QStringLiteral("DBText1"));
    f->addRow(d->Label5, d->Label8);
    f->addRow(d->Label6, d->DBText1);
    d->B_OK = BotaoBarra(barra(), QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Grava e fecha a tela"));

    AoClicar(d->B_OK, this, [this] { B_OKClick(); });
    AoClicar(d->B_Local, this, [this] { B_LocalClick(); });
    d->AdrockRadioGroup1->OnClick = [this] { AdrockRadioGroup1Click(); };
    d->cxRadioGroup1->OnClick = [this] { cxRadioGroup1Click(); };
    // Qt sends editingFinished on Enter and when the field loses the focus. The handler can end in
    // db::abort, so it runs inside the firewall instead of leaving the Qt slot directly.
    connect(d->Edit1, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { Edit1Exit(); }); });
    ui::connectSearchKey(d->EditEmpresaLocal, d->B_Local);
    connect(d->EditEmpresaLocal, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { EditEmpresaLocalExit(); }); });
    // The handler set so far is kept and called first, so this dialog adds its reset to the base
    // behaviour instead of replacing it.
    const auto mostra = OnShow;
    OnShow = [this, mostra] {
        if (mostra) mostra();
        FormShowParcelas();
    };
    d->Panel2->setVisible(false);
    finishCreate();
}

TF_GerarParcelasContasPagar::~TF_GerarParcelasContasPagar()
{
    // Runs in the destructor's body, while the private struct and its controls' pointers still
    // exist; members are destroyed only after it.
    runDestroy();
}

// Sets the starting state of either mode. In contract mode the count is the contract's value over
// the title's, rounded to the nearest whole: 10000 over 2500 gives 4, and 1000 over 333.33 gives
// 3.
void TF_GerarParcelasContasPagar::Prepara(bool contrato)
{
    db::Query& t = *m_editor.MainTable();
    const double valor = t.fieldByName(QStringLiteral("VALOR")).asFloat();
    d->m_vencimentoOriginal = t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDateTime().date();
    d->Label7->setText(formataValor(valor));
    d->cxDateEdit1->setDate(d->m_vencimentoOriginal);
    // Besides showing the totals, this records the mode: Edit1Exit and B_OKClick read it back from
    // Label6. Hiding Label6 for another reason would turn a contract series into a normal one.
    for (QWidget* w : std::initializer_list<QWidget*>{d->Label5, d->Label8, d->Label6, d->DBText1}) w->setVisible(contrato);
    if (contrato) {
        // A title of value 0 has no count: the user types it.
        d->Edit1->setText(valor > 0 ? QString::number(std::round(m_editor.Lista().v_ValorContrato() / valor)) : QString());
        d->DBText1->setText(formataValor(m_editor.Lista().v_ValorContrato()));
        d->AdrockRadioGroup1->setItemIndex(0);
    } else {
        d->Edit1->setText(QStringLiteral("1"));
        d->AdrockRadioGroup1->setItemIndex(2);
    }
    // Called by hand so that the three term inputs match the index just set, whether or not
    // setItemIndex raises OnClick.
    AdrockRadioGroup1Click();
}

// Runs at each showing, after Prepara. It rewrites the count as a plain integer (" 03 " becomes
// "3"), leaves text that is not an integer as it is, and clears the key of an earlier series so
// that it can't be read as the result of this one.
void TF_GerarParcelasContasPagar::FormShowParcelas()
{
    bool ok = false;
    const int n = d->Edit1->text().trimmed().toInt(&ok);
    if (ok) d->Edit1->setText(QString::number(n));
    d->v_new_sequencial = 0;
    d->cxRadioGroup1->setItemIndex(0);
    d->Panel2->setVisible(false);
}

// Refuses an empty count and, in contract mode, refreshes the total. The abort ends the handler
// before the labels are touched.
void TF_GerarParcelasContasPagar::Edit1Exit()
{
    if (d->Edit1->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Digite a quantidade de parcelas !"));
        ui::focusControl(d->Edit1);
        db::abort();
    }
    d->Label4->setVisible(true);
    if (ui::visibleFlag(d->Label6)) {
        // Text that is not a number converts to 0, and the total then shows 0,00. For a contract
        // of 1000 and a title of 333.33, a count of 3 gives 999.99 plus a difference of 0.01, so
        // 1.000,00 is shown.
        const int n = d->Edit1->text().trimmed().toInt();
        const double valor = m_editor.MainTable()->fieldByName(QStringLiteral("VALOR")).asFloat();
        const double diferenca = m_editor.Lista().v_ValorContrato() - n * valor;
        // The series' total once the last instalment takes the difference: the contract's value.
        d->Label8->setText(formataValor(n > 0 ? n * valor + diferenca : 0));
    }
}

// Shows just the input that belongs to the chosen mode. Going back to "Data Fixa" reloads the
// title's due date, so a date typed before is replaced.
void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click()
{
    const int modo = d->AdrockRadioGroup1->itemIndex();
    d->cxDateEdit1->setVisible(modo == 0);
    d->edtDiaFixo->setVisible(modo == 1);
    d->Edit2->setVisible(modo == 2);
    if (modo == 0) d->cxDateEdit1->setDate(d->m_vencimentoOriginal);
}

// Choosing the forecast opens the panel and fills it from the current title on each click, which
// overwrites what was typed there. Without a MainTable the panel still follows the choice but
// isn't filled.
void TF_GerarParcelasContasPagar::cxRadioGroup1Click()
{
    const bool previsao = d->cxRadioGroup1->itemIndex() == 1;
    d->Panel2->setVisible(previsao);
    if (!previsao || !m_editor.MainTable()) return;
    db::Query& t = *m_editor.MainTable();
    d->EditEmpresaLocal->setText(t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asString());
    d->Label10->setText(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).asString());
    d->cxDateEdit2->setDate(t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date());
}

void TF_GerarParcelasContasPagar::B_LocalClick()
{
    if (!F_PesquisaGlobal2) return;
    const QVariant r = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM korva.empresas_permitidas"), 1, 2, 1,
        pgStyle::pgWordSearch);
    // A null result means nothing was picked, and the company already in the field stays.
    if (r.isNull() || !r.isValid()) return;
    d->EditEmpresaLocal->setText(r.toString());
    // setText does not raise editingFinished, so the company's name has to be looked up by an
    // explicit call.
    EditEmpresaLocalExit();
}

void TF_GerarParcelasContasPagar::EditEmpresaLocalExit()
{
    const QString codigo = d->EditEmpresaLocal->text().trimmed();
    if (codigo.isEmpty()) return;
    d->Label10->setText(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                QString(), codigo)
                         .toString());
}

// Confirms, stores what is pending in the editor, checks the distribution and only then generates.
// The order matters: the request names the title by its key, so changes still in the edit buffer
// have to be stored first.
void TF_GerarParcelasContasPagar::B_OKClick()
{
    const bool contrato = ui::visibleFlag(d->Label6);
    if (ui::dialogs().message(ui::MsgKind::Information, QStringLiteral("Confirma a criação das parcelas?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    db::Query& t = *m_editor.MainTable();
    // Saves only when the editor is open for change, the title isn't settled and the record is
    // being edited. If Grava leaves the edit state, it is entered again so that the user can go on
    // in the editor.
    if (m_editor.AtivaOuDesativa() && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && t.isEditing()) {
        m_editor.Grava();
        if (!t.isEditing()) t.edit();
    }
    // The count is tested again because OK can't rely on Edit1Exit having run. A plain return is
    // enough here, with nothing to abort.
    if (d->Edit1->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Digite a quantidade de parcelas !"));
        ui::focusControl(d->Edit1);
        return;
    }
    payables::PedidoParcelas p;
    p.titulo = qint64(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat());
    // The text goes over as typed; the number parsed further down only decides whether the
    // distribution is checked.
    p.quantidade = d->Edit1->text();
    p.modo = static_cast<payables::ModoPrazo>(d->AdrockRadioGroup1->itemIndex());
    p.inicio = d->cxDateEdit1->date();
    p.passoDias = d->Edit2->text().trimmed().toInt();
    p.previsao = d->cxRadioGroup1->itemIndex() == 1;
    // Company and emission date are filled for forecasts only. An empty company field travels as a
    // null value, not as an empty string.
    if (p.previsao) {
        p.empresaLocal = d->EditEmpresaLocal->text().trimmed().isEmpty() ? QVariant() : QVariant(d->EditEmpresaLocal->text().trimmed());
        p.emissao = d->cxDateEdit2->date();
    }
    p.contrato = contrato;
    p.valorContrato = m_editor.Lista().v_ValorContrato();
    // The distribution is checked as the editor checks it (only on a title opened for change),
    // before any instalment is made: its refusal shows its message and stops the series.
    bool ok = false;
    const int quantidade = p.quantidade.trimmed().toInt(&ok);
    // In contract mode one instalment is taken off the count: a count of 1 leaves 0 and skips the
    // check, while in normal mode a count of 1 still runs it.
    if (ok && quantidade - (contrato ? 1 : 0) > 0) {
        d->v_new_sequencial = 0;
        m_editor.Verifica_Rateio();
    }
    // The check has just been made through the editor, so geraParcelas is told not to repeat it.
    p.conferirRateio = false;
    p.usuario = UsuarioAtual();
    p.codigoUsuario = CodigoUsuarioAtual();
    d->v_new_sequencial = 0;
    payables::ResultadoParcelas r;
    try {
        r = payables::geraParcelas(conexao(), p);
    } catch (...) {
        d->v_new_sequencial = 0;
        throw;
    }
    // The kind of dialog depends on how the message begins. Rewording "Operação não permitida" in
    // the rules would turn that warning into an error.
    if (!r.erro.isEmpty()) {
        if (r.erro.startsWith(QStringLiteral("Operação não permitida"))) ui::dialogs().warning(r.erro);
        else ui::dialogs().error(r.erro);
        return;
    }
    d->v_new_sequencial = double(r.ultimaChave());
    if (!r.chaves.isEmpty()) {
        // The value is read back from the database because the last instalment can differ from the
        // others when it takes the difference of the contract.
        const double ultimo = conexao().scalar(QStringLiteral("SELECT VALOR FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                                               {d->v_new_sequencial}).toDouble();
        d->Label7->setText(formataValor(ultimo));
    }
    ui::dialogs().information(QStringLiteral("Parcelas geradas com sucesso !"));
    ui::focusControl(d->Edit1);
}
