/*
 * Builds and shows a modal warning that names, group by group, the tax rules missing for one
 * invoice item. The constructor binds most texts straight to the invoice and item data sources, so
 * they follow the current rows, and leaves the nature and enquadramento labels to be filled by
 * code. DefineClassificacao, when it is used, has to run before ChamaTela, which chooses the
 * visible groups, fills those labels, centres the window and opens it. The Private struct keeps
 * plain pointers to widgets that belong to their Qt parents.
 */
#include "invoice_items/U_MsgRegraNaoLocalizada.h"

#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

TF_MsgRegraNaoLocalizada* F_MsgRegraNaoLocalizada = nullptr;

using namespace platform;

namespace {

// Answers 0 when the source, its dataset or the field is missing, or the dataset is closed, so a
// caller cannot tell missing data from a stored 0.
double numeroDe(db::DataSource* ds, const char* campo)
{
    db::Dataset* q = ds ? ds->dataset() : nullptr;
    db::Field* f = q && q->active() ? q->findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->asFloat() : 0;
}

} // namespace

struct TF_MsgRegraNaoLocalizada::Private {
    explicit Private(db::DataSource* nota) : nota(nota) {}
    // Not owned. ChamaTela reads it after construction, so the data source has to outlive the
    // window.
    db::DataSource* nota;
    // Separates a classification given as 0 from none given: once true, the invoice row is no
    // longer consulted.
    bool classificacaoDefinida = false;
    int natureza = 0, enquadramento = 0;
    ui::GroupBox* GroupBoxICMS = nullptr;
    ui::GroupBox* GroupBoxIPI = nullptr;
    ui::GroupBox* GroupBoxPISCOFINS = nullptr;
    ui::Label* lbNaturezaICMS = nullptr;
    ui::Label* lbEnquadramentoICMS = nullptr;
    ui::Label* lbEnquadramentoPISCOFINS = nullptr;
    ui::Button* btnOK = nullptr;
};

TF_MsgRegraNaoLocalizada::TF_MsgRegraNaoLocalizada(QWidget* owner, db::DataSource* nota, db::DataSource* item)
    : Form(owner, QStringLiteral("F_MsgRegraNaoLocalizada")), d(std::make_unique<Private>(nota))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("ATENÇÃO"));
    setFixedSize(618, 498);
    // With CustomizeWindowHint only the listed decorations appear; the close button is not among
    // them, which leaves the OK button as the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    auto* raiz = new QVBoxLayout(this);

    auto* topo = new Panel(this, QStringLiteral("pnlTopo"));
    setBackground(topo, Qt::white);
    auto* lt = new QHBoxLayout(topo);
    auto* imagem = new Label(topo, QStringLiteral("imgAviso"));
    imagem->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    lt->addWidget(imagem);
    auto* aviso = new Label(topo, QStringLiteral("lbAviso"),
                            QStringLiteral("Não foram localizadas todas as Regras de Impostos necessárias para realizar"
                                           " a entrada desse produto."));
    aviso->setWordWrap(true);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSize(12);
    f.setBold(true);
    aviso->setFont(f);
    aviso->setStyleSheet(QStringLiteral("color: red"));
    lt->addWidget(aviso, 1);
    raiz->addWidget(topo);

    // Each bound text is a child of the group it is shown in, so Qt frees it with that group.
    auto texto = [](QWidget* pai, const char* nome, db::DataSource* ds, const char* campo) {
        auto* t = new DBText(pai, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    // The grid layout is installed by passing the group as its parent; linha depends on that when
    // it casts the group's layout.
    auto grupo = [&](const char* nome, const char* titulo) {
        auto* g = new GroupBox(this, QString::fromLatin1(nome), QString::fromUtf8(titulo));
        new QGridLayout(g);
        raiz->addWidget(g);
        return g;
    };
    // Appends one row: the caption in column 0 and the widgets from column 1 on, so a code and its
    // name land in columns 1 and 2.
    auto linha = [](GroupBox* g, const char* titulo, std::initializer_list<QWidget*> ws) {
        auto* l = static_cast<QGridLayout*>(g->layout());
        // Qt counts an empty grid as one row, so the first line goes to row 1 and the next to row
        // 2; taking the count before adding anything keeps the whole line on one row.
        const int r = l->rowCount();
        l->addWidget(new Label(g, {}, QString::fromUtf8(titulo)), r, 0);
        int c = 1;
        for (QWidget* w : ws)
            l->addWidget(w, r, c++);
    };

    auto* itemNota = grupo("GroupBoxItem", " Ítem da Nota Entrada ");
    linha(itemNota, "Data Entrada", {texto(itemNota, "DBTextDataEntrada", nota, "DATA_ENTRADA")});
    linha(itemNota, "Categoria", {texto(itemNota, "DBTextCategoria", nota, "SEQUENCIAL_CATEGORIA_ENTRADA"),
                                  texto(itemNota, "DBTextNomeCategoria", nota, "NOME_CATEGORIA")});
    linha(itemNota, "Produto", {texto(itemNota, "DBTextMaterial", item, "CODIGO_MATERIAL"),
                                texto(itemNota, "DBTextNomeMaterial", item, "NOME_MATERIAL")});

    d->GroupBoxICMS = grupo("GroupBoxICMS", " Regra de ICMS não localizada ");
    // These labels have no data field because the stored numbers must be turned into words;
    // ChamaTela writes them each time.
    d->lbNaturezaICMS = new Label(d->GroupBoxICMS, QStringLiteral("lbNaturezaICMS"));
    d->lbEnquadramentoICMS = new Label(d->GroupBoxICMS, QStringLiteral("lbEnquadramentoICMS"));
    linha(d->GroupBoxICMS, "UF Origem", {texto(d->GroupBoxICMS, "DBTextUfOrigem", nota, "UF_CLIENTE_FORNECEDOR")});
    linha(d->GroupBoxICMS, "UF Destino", {texto(d->GroupBoxICMS, "DBTextUfDestino", nota, "UF_EMPRESA")});
    linha(d->GroupBoxICMS, "NCM", {texto(d->GroupBoxICMS, "DBTextNcmICMS", item, "CODIGO_NCM")});
    linha(d->GroupBoxICMS, "Natureza", {d->lbNaturezaICMS});
    linha(d->GroupBoxICMS, "Enquadramento", {d->lbEnquadramentoICMS});

    d->GroupBoxIPI = grupo("GroupBoxIPI", " Regra de IPI não localizada ");
    linha(d->GroupBoxIPI, "NCM", {texto(d->GroupBoxIPI, "DBTextNcmIPI", item, "CODIGO_NCM")});
    linha(d->GroupBoxIPI, "Fornecedor", {texto(d->GroupBoxIPI, "DBTextFornecedorIPI", nota, "CODIGO_FORNECEDOR"),
                                      texto(d->GroupBoxIPI, "DBTextRazaoIPI", nota, "RAZAO_SOCIAL_FORNECEDOR")});

    d->GroupBoxPISCOFINS = grupo("GroupBoxPISCOFINS", " Regra de PIS/COFINS não localizada ");
    d->lbEnquadramentoPISCOFINS = new Label(d->GroupBoxPISCOFINS, QStringLiteral("lbEnquadramentoPISCOFINS"));
    linha(d->GroupBoxPISCOFINS, "NCM", {texto(d->GroupBoxPISCOFINS, "DBTextNcmPISCOFINS", item, "CODIGO_NCM")});
    linha(d->GroupBoxPISCOFINS, "Fornecedor",
          {texto(d->GroupBoxPISCOFINS, "DBTextFornecedorPISCOFINS", nota, "CODIGO_FORNECEDOR"),
           texto(d->GroupBoxPISCOFINS, "DBTextRazaoPISCOFINS", nota, "RAZAO_SOCIAL_FORNECEDOR")});
    linha(d->GroupBoxPISCOFINS, "Enquadramento", {d->lbEnquadramentoPISCOFINS});

    raiz->addStretch();
    d->btnOK = new Button(this, QStringLiteral("btnOK"), QStringLiteral("OK"));
    raiz->addWidget(d->btnOK, 0, Qt::AlignHCenter);
    connect(d->btnOK, &QPushButton::clicked, this, [this] { setModalResult(ui::ModalResult::Ok); });
    finishCreate();
}

// The global pointer is reset only when it refers to this instance, so destroying one window does
// not drop the pointer to another.
TF_MsgRegraNaoLocalizada::~TF_MsgRegraNaoLocalizada()
{
    if (F_MsgRegraNaoLocalizada == this)
        F_MsgRegraNaoLocalizada = nullptr;
}

// Stores the values for a later ChamaTela and does not touch labels already on screen.
void TF_MsgRegraNaoLocalizada::DefineClassificacao(int Natureza, int Enquadramento)
{
    d->classificacaoDefinida = true;
    d->natureza = Natureza;
    d->enquadramento = Enquadramento;
}

// Groups are hidden rather than removed, so the same window can be called again with other flags.
// The position is the centre of the screen area less half the window: at 618 x 498 on an area of
// 1920 x 1040 starting at 0, 0 that is 959 - 308 and 519 - 248, hence 651, 271.
void TF_MsgRegraNaoLocalizada::ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS)
{
    d->GroupBoxICMS->setVisible(FaltaICMS);
    d->GroupBoxIPI->setVisible(FaltaIPI);
    d->GroupBoxPISCOFINS->setVisible(FaltaPISCOFINS);
    // A nature outside 1 to 4, including the 0 that numeroDe gives for missing data, leaves the
    // label empty.
    switch (d->classificacaoDefinida ? d->natureza : int(numeroDe(d->nota, "NATUREZA_ESTABELECIMENTO"))) {
    case 1: d->lbNaturezaICMS->setText(QStringLiteral("Distribuidor")); break;
    case 2: d->lbNaturezaICMS->setText(QStringLiteral("Fabricante")); break;
    case 3: d->lbNaturezaICMS->setText(QStringLiteral("Operador Logístico")); break;
    case 4: d->lbNaturezaICMS->setText(QStringLiteral("Importador")); break;
    default: d->lbNaturezaICMS->clear(); break;
    }
    const int enquadramento = d->classificacaoDefinida ? d->enquadramento : int(numeroDe(d->nota, "ENQUADRAMENTO"));
    if (enquadramento == 1)
        d->lbEnquadramentoICMS->setText(QStringLiteral("Consumidor"));
    else if (enquadramento == 2)
        d->lbEnquadramentoPISCOFINS->setText(QStringLiteral("Simples Nacional"));
    else
        d->lbEnquadramentoPISCOFINS->clear();
    // Centred on the desktop.
    if (const QRect area = screenArea(this); area.isValid() && !area.isEmpty())
        move(area.center() - rect().center());
    showModal();
}
