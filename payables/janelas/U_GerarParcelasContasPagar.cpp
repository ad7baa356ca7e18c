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

#include <QFormLayout>
#include <QHBoxLayout>
#include <cmath>

using namespace platform;
namespace ui = platform::ui;

namespace {
using payables::apoio::conexao;
QString formataValor(double v) { return platform::text::FormatFloat(QStringLiteral("##,###,##0.00"), v); }
} // namespace

TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar(QWidget* owner, TF_Titulo_Pagar_Detalhe& editor)
    : TF_Single_Form(owner, QStringLiteral("F_GerarParcelasContasPagar")), m_editor(editor)
{
    setCaption(QStringLiteral("Gerar Parcelas Contas Pagar"));
    QWidget* c = Cliente();
    auto* f = new QFormLayout;
    c->layout()->addItem(f);
    Edit1 = new ui::Edit(c, QStringLiteral("Edit1"));
    f->addRow(QStringLiteral("Parcelas"), Edit1);
    Label4 = new ui::Label(c, QStringLiteral("Label4"), QStringLiteral("Valor Parcela"));
    Label7 = new ui::Label(c, QStringLiteral("Label7"));
    f->addRow(Label4, Label7);
    AdrockRadioGroup1 = new ui::RadioGroup(c, QStringLiteral("AdrockRadioGroup1"), QStringLiteral("Prazo"));
    AdrockRadioGroup1->setItems({QStringLiteral("Data Fixa"), QStringLiteral("Dia Fixo"), QStringLiteral("Projeção Dias")});
    f->addRow(AdrockRadioGroup1);
    cxDateEdit1 = new ui::DateEdit(c, QStringLiteral("cxDateEdit1"));
    edtDiaFixo = new ui::Edit(c, QStringLiteral("edtDiaFixo"));
    Edit2 = new ui::Edit(c, QStringLiteral("Edit2"));
    Edit2->setText(QStringLiteral("30"));
    auto* entradas = new QHBoxLayout;
    entradas->addWidget(cxDateEdit1);
    entradas->addWidget(edtDiaFixo);
    entradas->addWidget(Edit2);
    f->addRow(entradas);
    cxRadioGroup1 = new ui::RadioGroup(c, QStringLiteral("cxRadioGroup1"), QString());
    cxRadioGroup1->setItems({QStringLiteral("Manter  Origem"), QStringLiteral("Previsão")});
    f->addRow(cxRadioGroup1);
    Panel2 = new ui::Panel(c, QStringLiteral("Panel2"));
    auto* p = new QHBoxLayout(Panel2);
    EditEmpresaLocal = new ui::Edit(Panel2, QStringLiteral("EditEmpresaLocal"));
    B_Local = new ui::SpeedButton(Panel2, QStringLiteral("B_Local"), QStringLiteral("..."));
    Label10 = new ui::Label(Panel2, QStringLiteral("Label10"));
    cxDateEdit2 = new ui::DateEdit(Panel2, QStringLiteral("cxDateEdit2"));
    p->addWidget(EditEmpresaLocal);
    p->addWidget(B_Local);
    p->addWidget(Label10);
    p->addWidget(new ui::Label(Panel2, QString(), QStringLiteral("Emissão")));
    p->addWidget(cxDateEdit2);
    f->addRow(Panel2);
    Label5 = new ui::Label(c, QStringLiteral("Label5"), QStringLiteral("Valor Total Parcela"));
    Label8 = new ui::Label(c, QStringLiteral("Label8"));
    Label6 = new ui::Label(c, QStringLiteral("Label6"), QStringLiteral("Valor Contrato"));
    DBText1 = new ui::Label(c, QStringLiteral("DBText1"));
    f->addRow(Label5, Label8);
    f->addRow(Label6, DBText1);
    B_OK = BotaoBarra(barra(), QStringLiteral("B_OK"), QStringLiteral("&OK"), QStringLiteral("Grava e fecha a tela"));

    AoClicar(B_OK, this, [this] { B_OKClick(); });
    AoClicar(B_Local, this, [this] { B_LocalClick(); });
    AdrockRadioGroup1->OnClick = [this] { AdrockRadioGroup1Click(); };
    cxRadioGroup1->OnClick = [this] { cxRadioGroup1Click(); };
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { Edit1Exit(); }); });
    connect(EditEmpresaLocal, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { EditEmpresaLocalExit(); }); });
    const auto mostra = OnShow;
    OnShow = [this, mostra] {
        if (mostra) mostra();
        FormShowParcelas();
    };
    Panel2->setVisible(false);
    finishCreate();
}

TF_GerarParcelasContasPagar::~TF_GerarParcelasContasPagar()
{
    runDestroy();
}

void TF_GerarParcelasContasPagar::Prepara(bool contrato)
{
    db::Query& t = *m_editor.MainTable;
    const double valor = t.fieldByName(QStringLiteral("VALOR")).asFloat();
    m_vencimentoOriginal = t.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).asDateTime().date();
    Label7->setText(formataValor(valor));
    cxDateEdit1->setDate(m_vencimentoOriginal);
    for (QWidget* w : std::initializer_list<QWidget*>{Label5, Label8, Label6, DBText1}) w->setVisible(contrato);
    if (contrato) {
        // A title of value 0 has no count: the user types it.
        Edit1->setText(valor > 0 ? QString::number(std::round(m_editor.Lista.v_ValorContrato / valor)) : QString());
        DBText1->setText(formataValor(m_editor.Lista.v_ValorContrato));
        AdrockRadioGroup1->setItemIndex(0);
    } else {
        Edit1->setText(QStringLiteral("1"));
        AdrockRadioGroup1->setItemIndex(2);
    }
    AdrockRadioGroup1Click();
}

void TF_GerarParcelasContasPagar::FormShowParcelas()
{
    bool ok = false;
    const int n = Edit1->text().trimmed().toInt(&ok);
    if (ok) Edit1->setText(QString::number(n));
    v_new_sequencial = 0;
    cxRadioGroup1->setItemIndex(0);
    Panel2->setVisible(false);
}

void TF_GerarParcelasContasPagar::Edit1Exit()
{
    if (Edit1->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Digite a quantidade de parcelas !"));
        ui::focusControl(Edit1);
        db::abort();
    }
    Label4->setVisible(true);
    if (ui::visibleFlag(Label6)) {
        const int n = Edit1->text().trimmed().toInt();
        const double valor = m_editor.MainTable->fieldByName(QStringLiteral("VALOR")).asFloat();
        const double diferenca = m_editor.Lista.v_ValorContrato - n * valor;
        // The series' total once the last instalment takes the difference: the contract's value.
        Label8->setText(formataValor(n > 0 ? n * valor + diferenca : 0));
    }
}

void TF_GerarParcelasContasPagar::AdrockRadioGroup1Click()
{
    const int modo = AdrockRadioGroup1->itemIndex();
    cxDateEdit1->setVisible(modo == 0);
    edtDiaFixo->setVisible(modo == 1);
    Edit2->setVisible(modo == 2);
    if (modo == 0) cxDateEdit1->setDate(m_vencimentoOriginal);
}

void TF_GerarParcelasContasPagar::cxRadioGroup1Click()
{
    const bool previsao = cxRadioGroup1->itemIndex() == 1;
    Panel2->setVisible(previsao);
    if (!previsao || !m_editor.MainTable) return;
    db::Query& t = *m_editor.MainTable;
    EditEmpresaLocal->setText(t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asString());
    Label10->setText(t.fieldByName(QStringLiteral("RAZAO_SOCIAL_LOCAL")).asString());
    cxDateEdit2->setDate(t.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().date());
}

void TF_GerarParcelasContasPagar::B_LocalClick()
{
    if (!F_PesquisaGlobal2) return;
    const QVariant r = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM korva.empresas_permitidas"), 1, 2, 1,
        pgStyle::pgWordSearch);
    if (r.isNull() || !r.isValid()) return;
    EditEmpresaLocal->setText(r.toString());
    EditEmpresaLocalExit();
}

void TF_GerarParcelasContasPagar::EditEmpresaLocalExit()
{
    const QString codigo = EditEmpresaLocal->text().trimmed();
    if (codigo.isEmpty()) return;
    Label10->setText(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("Razao_social"), QStringLiteral("Codigo_Empresa"),
                                QString(), codigo)
                         .toString());
}

void TF_GerarParcelasContasPagar::B_OKClick()
{
    const bool contrato = ui::visibleFlag(Label6);
    if (ui::dialogs().confirm(QStringLiteral("Confirma a criação das parcelas?"), ui::Buttons::YesNo) != ui::ModalResult::Yes) return;
    db::Query& t = *m_editor.MainTable;
    if (m_editor.AtivaOuDesativa && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull() && t.isEditing()) {
        m_editor.Grava();
        if (!t.isEditing()) t.edit();
    }
    if (Edit1->text().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Digite a quantidade de parcelas !"));
        ui::focusControl(Edit1);
        return;
    }
    payables::PedidoParcelas p;
    p.titulo = qint64(t.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat());
    p.quantidade = Edit1->text();
    p.modo = static_cast<payables::ModoPrazo>(AdrockRadioGroup1->itemIndex());
    p.inicio = cxDateEdit1->date();
    p.passoDias = Edit2->text().trimmed().toInt();
    p.previsao = cxRadioGroup1->itemIndex() == 1;
    if (p.previsao) {
        p.empresaLocal = EditEmpresaLocal->text().trimmed().isEmpty() ? QVariant() : QVariant(EditEmpresaLocal->text().trimmed());
        p.emissao = cxDateEdit2->date();
    }
    p.contrato = contrato;
    p.valorContrato = m_editor.Lista.v_ValorContrato;
    p.usuario = UsuarioAtual();
    p.codigoUsuario = CodigoUsuarioAtual();
    v_new_sequencial = 0;
    payables::ResultadoParcelas r;
    try {
        r = payables::geraParcelas(conexao(), p);
    } catch (...) {
        v_new_sequencial = 0;
        throw;
    }
    if (!r.erro.isEmpty()) {
        if (r.erro.startsWith(QStringLiteral("Operação não permitida"))) ui::dialogs().warning(r.erro);
        else ui::dialogs().error(r.erro);
        return;
    }
    v_new_sequencial = double(r.ultimaChave());
    if (!r.chaves.isEmpty()) {
        const double ultimo = conexao().scalar(QStringLiteral("SELECT VALOR FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                                               {v_new_sequencial}).toDouble();
        Label7->setText(formataValor(ultimo));
    }
    ui::dialogs().information(QStringLiteral("Parcelas geradas com sucesso !"));
    ui::focusControl(Edit1);
}
