/*
 * Edits one row of DS_Frete_Nota, which ties a goods invoice to a freight invoice. The supplier is
 * typed or searched for first; leaving that edit fills in the name and enables the invoice search,
 * which offers that supplier's invoices. The user works with the invoice number, and Grava turns
 * it into SEQUENCIAL_NOTA_ENTRADA by a query before handing over to the base save. The search and
 * the query both filter on d->Empresa, so setEmpresa has to be called before either of them runs.
 */
#include "incoming_invoice/documentos/U_Nota_Entrada_Frete_Novo.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

struct TF_Nota_Entrada_Frete_Novo::Private {
    ui::DBEdit* DBEdit1 = nullptr;
    ui::SpeedButton* b_fornecedor = nullptr;
    ui::DBText* DBText1 = nullptr;
    ui::DBEdit* DBEdit2 = nullptr;
    ui::SpeedButton* b_Nota = nullptr;
    double Empresa = 0;                  // the freight invoice's company
};

TF_Nota_Entrada_Frete_Novo::TF_Nota_Entrada_Frete_Novo(QWidget* owner, db::DataSource* DS_Frete_Nota)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Frete_Novo"))
    , d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Rateio de Frete"));
    auto* form = new QFormLayout;
    // A form inside the window's layout gets no spacing of its own: each caption stands apart
    // from its value.
    form->setHorizontalSpacing(8);
    auto* l1 = new QHBoxLayout;
    d->DBEdit1 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit1"));
    d->DBEdit1->setDataSource(DS_Frete_Nota);
    d->DBEdit1->setDataField(QStringLiteral("CODIGO_FORNECEDOR"));
    d->b_fornecedor = new ui::SpeedButton(Cliente(), QStringLiteral("b_fornecedor"), QStringLiteral("..."));
    d->DBEdit1->setSearchButton(d->b_fornecedor);
    d->DBText1 = new ui::DBText(Cliente(), QStringLiteral("DBText1"));
    d->DBText1->setDataSource(DS_Frete_Nota);
    d->DBText1->setDataField(QStringLiteral("RAZAO_SOCIAL"));
    l1->addWidget(d->DBEdit1);
    l1->addWidget(d->b_fornecedor);
    l1->addWidget(d->DBText1, 1);
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Fornecedor")), l1);
    auto* l2 = new QHBoxLayout;
    d->DBEdit2 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit2"));
    d->DBEdit2->setDataSource(DS_Frete_Nota);
    d->DBEdit2->setDataField(QStringLiteral("NOTA_ENTRADA"));
    d->b_Nota = new ui::SpeedButton(Cliente(), QStringLiteral("b_Nota"), QStringLiteral("..."));
    l2->addWidget(d->DBEdit2);
    l2->addWidget(d->b_Nota);
    l2->addStretch();
    form->addRow(new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Nota Entrada")), l2);
    Cliente()->layout()->addItem(form);
    setFirstTabField(d->DBEdit1);
    OnShow = [this] { FormShow(); };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    AoClicar(d->b_fornecedor, this, [this] { b_fornecedorClick(); });
    AoClicar(d->b_Nota, this, [this] { b_NotaClick(); });
    finishCreate();
}

TF_Nota_Entrada_Frete_Novo::~TF_Nota_Entrada_Frete_Novo()
{
    // Called in this destructor's own body because d, and with it the control pointers, is
    // destroyed as soon as the body ends.
    runDestroy();
}

void TF_Nota_Entrada_Frete_Novo::setEmpresa(double empresa) { d->Empresa = empresa; }

void TF_Nota_Entrada_Frete_Novo::FormShow()
{
    TF_DetailGridComum::FormShow();
    // The invoice search needs a supplier, so it starts disabled. Focus goes to DBEdit1 next, and
    // leaving that edit runs DBEdit1Exit, which enables the button, also for a row that already
    // has its supplier.
    d->b_Nota->setEnabled(false);
    ui::focusControl(d->DBEdit1);
}

void TF_Nota_Entrada_Frete_Novo::b_fornecedorClick()
{
    if (!F_PesquisaGlobal2 || !MainTable()) return;
    // The first number after the SQL is the column whose value comes back, counted from 1: here 2,
    // the supplier's code, although the list starts with the name.
    const QVariant codigo = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT RAZAO_SOCIAL \"Razão Social\", CODIGO_FORNECEDOR \"Código\", CGC \"CGC\", NOME_FANTASIA \"Fantasia\""
                       "  FROM korva_mat.fornecedor"),
        2, 1, 1, pgStyle::pgWordSearch);
    if (!codigo.isValid() || db::isNull(codigo)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setValue(codigo);
    // Setting the field from code does not move the focus out of the edit, so the exit handler is
    // called directly to bring the name and the invoice button up to date.
    DBEdit1Exit();
}

// Keeps the supplier's name in step with the code. The name is written only while the row is being
// edited, so passing through the edit does not put a browsed row into edit state; an empty code
// empties the name.
void TF_Nota_Entrada_Frete_Novo::DBEdit1Exit()
{
    if (!MainTable()) return;
    const db::Field& codigo = MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    if (MainTable()->isEditing()) {
        const QVariant nome = codigo.isNull() ? QVariant()
                                              : BuscaValor(QStringLiteral("korva_mat.fornecedor"), QStringLiteral("Razao_Social"),
                                                           QStringLiteral("CODIGO_FORNECEDOR"), QString(), codigo.value());
        MainTable()->fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(nome);
    }
    d->b_Nota->setEnabled(!d->DBEdit1->text().trimmed().isEmpty());
}

void TF_Nota_Entrada_Frete_Novo::b_NotaClick()
{
    if (!F_PesquisaGlobal2 || !MainTable()) return;
    const double fornecedor = MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    // Returns column 1, the invoice number and not its key. Two invoices of the supplier can share
    // a number, so ObtemSequencialNota still has to resolve it when saving.
    const QVariant numero = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\""
                       "  FROM korva_mat.nota_entrada WHERE CODIGO_FORNECEDOR = :fornecedor AND CODIGO_EMPRESA = :empresa"
                       " ORDER BY DATA_EMISSAO DESC"),
        {{QStringLiteral("fornecedor"), fornecedor}, {QStringLiteral("empresa"), d->Empresa}}, 1, 1, 1, pgStyle::pgWordSearch);
    if (!numero.isValid() || db::isNull(numero)) return;
    if (!MainTable()->isEditing()) MainTable()->edit();
    MainTable()->fieldByName(QStringLiteral("NOTA_ENTRADA")).setValue(numero);
}

void TF_Nota_Entrada_Frete_Novo::ObtemSequencialNota()
{
    if (!MainTable()) return;
    // Comes before the fields are read, so that an edit still holding the focus has its exit
    // handled first.
    ui::runPendingExit(*this);
    const QString texto = MainTable()->fieldByName(QStringLiteral("NOTA_ENTRADA")).asString().trimmed();
    // A text that is not an integer stops here with the conversion error, before the query and
    // before the row is touched.
    const qint64 numero = text::StrToInt64(texto);
    const double fornecedor = MainTable()->fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asFloat();
    // Number, supplier and company do not identify a single invoice, so the cases of none, one and
    // several rows are told apart below.
    db::Query q(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA FROM korva_mat.nota_entrada"
                               " WHERE NOTA_ENTRADA = :NUMERO AND CODIGO_FORNECEDOR = :FORNECEDOR AND CODIGO_EMPRESA = :EMPRESA"));
    q.paramByName(QStringLiteral("NUMERO")).setAsInteger(numero);
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(fornecedor);
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(d->Empresa);
    q.open();
    if (!MainTable()->isEditing()) MainTable()->edit();
    db::Field& chave = MainTable()->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    // If number 1500 exists in series 1 and series 2, two rows come back and the user picks one;
    // the list returns column 6, the key. With a single row its key is taken without asking.
    if (q.recordCount() > 1) {
        ui::dialogs().warning(QStringLiteral("Existe  mais de uma Nota de Entrada com o Número %1 cadastrada para este Fornecedor\r"
                                             "Por favor clique em OK e selecione a Nota desejada").arg(numero),
                              QStringLiteral("Atenção"));
        if (!F_PesquisaGlobal2) return;
        const QVariant escolhida = F_PesquisaGlobal2->Open(
            QStringLiteral("SELECT NOTA_ENTRADA \"Nota Entrada\", SERIE \"Série\", ESPECIE \"Espécie\", DATA_ENTRADA \"Data Entrada\","
                           " DATA_EMISSAO \"Data Emissão\", SEQUENCIAL_NOTA_ENTRADA \"Sequencial\" FROM korva_mat.nota_entrada"
                           " WHERE NOTA_ENTRADA = :numero AND CODIGO_FORNECEDOR = :fornecedor AND CODIGO_EMPRESA = :empresa"
                           " ORDER BY DATA_EMISSAO DESC"),
            {{QStringLiteral("numero"), numero}, {QStringLiteral("fornecedor"), fornecedor}, {QStringLiteral("empresa"), d->Empresa}},
            6, 1, 1, pgStyle::pgWordSearch);
        if (escolhida.isValid() && !db::isNull(escolhida)) chave.setValue(escolhida);
    } else if (q.recordCount() == 1) {
        chave.setAsFloat(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    } else {
        // No such invoice: the key is emptied, so that a key resolved earlier for another number
        // does not stay in the row.
        chave.clear();
    }
}

void TF_Nota_Entrada_Frete_Novo::Grava()
{
    // The key has to be in the row before the base save runs. A conversion error raised here also
    // keeps that save from starting.
    ObtemSequencialNota();
    TF_DetailGrid2::Grava();
}
