/*
 * Builds a warning dialog that lists invoices in a three-column grid, with a hint panel that folds
 * in and out below it. The constructor creates the widgets, held through Private, and connects the
 * handlers. The caller passes the rows to preencher_grid, which can be done before the dialog is
 * shown because the grid already exists. On show, FormShow folds the hint away, and from then on
 * BitBtn_DicaClick switches between the low and the tall layout.
 */
#include "edoc/nfe/U_NFe_Msg.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui = platform::ui;

TF_NFe_Msg* F_NFe_Msg = nullptr;

struct TF_NFe_Msg::Private {
    ui::Panel* Panel1 = nullptr;
    ui::Panel* Panel2 = nullptr;
    ui::Panel* Panel_Dica = nullptr;
    ui::Panel* Panel3 = nullptr;
    ui::Label* Image1 = nullptr;
    ui::Label* Label1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    ui::GroupBox* GroupBox1 = nullptr;
    ui::Memo* Memo_Dica = nullptr;
    ui::Button* BitBtn_Dica = nullptr;
    ui::Button* BitBtn_Ok = nullptr;
};

TF_NFe_Msg::TF_NFe_Msg(QWidget* owner) : Form(owner, QStringLiteral("F_NFe_Msg")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Atenção"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(516, 370);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    d->Panel1 = new ui::Panel(this, QStringLiteral("Panel1"));
    d->Panel1->setFixedHeight(47);
    auto* l1 = new QHBoxLayout(d->Panel1);
    d->Image1 = new ui::Label(d->Panel1, QStringLiteral("Image1"));
    d->Image1->setFixedSize(32, 32);
    d->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    d->Label1 = new ui::Label(d->Panel1, QStringLiteral("Label1"), QStringLiteral("Não foi gerado arquivo NF-e para a(s) nota(s) abaixo:"));
    l1->addWidget(d->Image1);
    l1->addWidget(d->Label1, 1);
    layout->addWidget(d->Panel1);

    d->Panel2 = new ui::Panel(this, QStringLiteral("Panel2"));
    d->Panel2->setFixedHeight(118);
    auto* l2 = new QVBoxLayout(d->Panel2);
    d->StringGrid1 = new QTableWidget(d->Panel2);
    d->StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    d->StringGrid1->setColumnCount(3);
    d->StringGrid1->horizontalHeader()->hide();
    d->StringGrid1->verticalHeader()->hide();
    d->StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    d->StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->StringGrid1->setShowGrid(true);
    // The horizontal bar is off, so the column widths set in preencher_grid have to fit the
    // dialog: 100 + 60 + 326 = 486 of its 516 pixels.
    d->StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    l2->addWidget(d->StringGrid1);
    layout->addWidget(d->Panel2);

    d->Panel_Dica = new ui::Panel(this, QStringLiteral("Panel_Dica"));
    auto* ld = new QVBoxLayout(d->Panel_Dica);
    d->GroupBox1 = new ui::GroupBox(d->Panel_Dica, QStringLiteral("GroupBox1"), QStringLiteral("Dica"));
    auto* lg = new QVBoxLayout(d->GroupBox1);
    d->Memo_Dica = new ui::Memo(d->GroupBox1, QStringLiteral("Memo_Dica"));
    d->Memo_Dica->setReadOnly(true);
    d->Memo_Dica->setPlainText(QStringList{
        QStringLiteral("Possivelmente as notas acima não foram geradas por ausência de dados obrigatórios para a Nota Fiscal "),
        QStringLiteral("Eletrônica, por favor, verifique as seguintes situações:"), QString(),
        QStringLiteral("- No cadastro de Empresa/Cliente/Fornecedor, verifique se o campo CEP está relacionado a um CEP "),
        QStringLiteral("cadastrado no sistema;"), QString(),
        QStringLiteral("- No cadastro de CEP verifique se o campo Cidade está preenchido;")}.join(u'\n'));
    lg->addWidget(d->Memo_Dica);
    ld->addWidget(d->GroupBox1);
    // Stretch 1 gives the hint the height that the fixed panels leave: 370 - (47 + 118 + 41) = 164
    // pixels in the tall layout.
    layout->addWidget(d->Panel_Dica, 1);

    d->Panel3 = new ui::Panel(this, QStringLiteral("Panel3"));
    d->Panel3->setFixedHeight(41);
    auto* l3 = new QHBoxLayout(d->Panel3);
    d->BitBtn_Dica = new ui::Button(d->Panel3, QStringLiteral("BitBtn_Dica"), QStringLiteral("Dica >>"));
    d->BitBtn_Ok = new ui::Button(d->Panel3, QStringLiteral("BitBtn_Ok"), QStringLiteral("OK"));
    l3->addWidget(d->BitBtn_Dica);
    l3->addStretch(1);
    l3->addWidget(d->BitBtn_Ok);
    layout->addWidget(d->Panel3);
    setTabOrder(d->BitBtn_Dica, d->BitBtn_Ok);

    OnShow = [this] { FormShow(); };
    connect(d->BitBtn_Dica, &QPushButton::clicked, this, [this] { ui::firewall([&] { BitBtn_DicaClick(); }); });
    connect(d->BitBtn_Ok, &QPushButton::clicked, this, [this] { ui::firewall([&] { closeForm(); }); });
    finishCreate();
}

TF_NFe_Msg::~TF_NFe_Msg()
{
    // The global is cleared just when it still points here, so destroying one dialog does not wipe
    // the pointer to another.
    if (F_NFe_Msg == this)
        F_NFe_Msg = nullptr;
}

void TF_NFe_Msg::preencher_grid(const TMnota& mtx_nota, int mtx_linha)
{
    // The count is clamped to the array: 250 gives 200 rows and -1 gives an empty grid, so the
    // loop never indexes past mtx_nota.
    const int linhas = std::clamp(mtx_linha, 0, int(mtx_nota.size()));
    d->StringGrid1->setRowCount(linhas);
    d->StringGrid1->setColumnWidth(0, 100);
    d->StringGrid1->setColumnWidth(1, 60);
    d->StringGrid1->setColumnWidth(2, 326);
    // Grid column c takes array column c + 1, so the row with i = 0 shows elements 1, 2 and 3 and
    // skips the sequence number in element 0. The grid takes ownership of the items and deletes
    // those that setItem replaces.
    for (int i = 0; i < linhas; ++i)
        for (int c = 0; c < 3; ++c)
            d->StringGrid1->setItem(i, c, new QTableWidgetItem(mtx_nota[size_t(i)][size_t(c + 1)]));
}

void TF_NFe_Msg::FormShow()
{
    d->BitBtn_Dica->setFocus();
    d->Panel_Dica->setVisible(false);
    // 233 pixels hold the three fixed panels, 206 together, once the hint is hidden; the width
    // stays as it is.
    resize(width(), 233);
}

void TF_NFe_Msg::BitBtn_DicaClick()
{
    // The panel's own hidden flag is the state, so no separate variable has to be kept in step. A
    // hidden panel gives mostrar = true, the caption "Dica <<" and height 370; the next click
    // gives "Dica >>" and 233.
    const bool mostrar = d->Panel_Dica->isHidden();
    d->Panel_Dica->setVisible(mostrar);
    d->BitBtn_Dica->setText(mostrar ? QStringLiteral("Dica <<") : QStringLiteral("Dica >>"));
    resize(width(), mostrar ? 370 : 233);
}
