/*
 * Runs a search dialog set up through a parameter record: it wraps the caller's statement in an
 * outer SELECT, maps its fields onto a fixed set of grid columns and hands back the chosen values.
 * The caller fills parametrosPesquisa and calls Open, which opens the query to learn its fields,
 * lays out the columns, runs a first search and shows the window modally. Later searches go
 * through the same pesquisa and may close the dialog on a single row. Open and the click handlers
 * share one query, so its cursor position decides the result of a single choice.
 */
#include "shell/C_PesquisaGlobal5Report.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaComum.h"
#include "shell/C_PesquisaGlobal5.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>

namespace ui = platform::ui;

SobDemanda<TF_PesquisaGlobal5Report> F_PesquisaGlobal5Report;

namespace {
const QString ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");
// Text columns that follow the tick column, so the data loops in Open cover indexes 0 to 9. The
// hidden grdAtivo, added after them, has index 10 and stays out of those loops.
constexpr int ColunasDeDados = 9;
} // namespace

struct TF_PesquisaGlobal5Report::Private {
    platform::ui::Grid* cxGrid1 = nullptr;   // the table view cxGrid1DBTableView1
    platform::ui::GridColumn* grdColunSelecionado = nullptr;
    platform::ui::GridColumn* grdAtivo = nullptr;
    platform::ui::Panel* pnlAtivo = nullptr;
    platform::ui::CheckBox* chkAtivos = nullptr;
    platform::ui::CheckBox* chkInativos = nullptr;
    platform::ui::Panel* pnlMultiplasSelecao = nullptr;
    platform::ui::Button* b_SelecionarTodos = nullptr;
    platform::ui::Button* b_DesmarcarTodos = nullptr;
    platform::ui::Button* b_InverterSelecao = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    platform::ui::SpeedButton* B_Localiza = nullptr;
    platform::ui::SpeedButton* B_Tabela = nullptr;
    platform::ui::MenuItem* Localizar1 = nullptr;

    TParametrosPesquisa parametrosPesquisa;

    // Declared before m_ds, which holds a pointer to it: members are destroyed in reverse order,
    // so the data source goes first.
    std::unique_ptr<platform::db::Query> Query;
    std::unique_ptr<platform::db::DataSource> m_ds;
};

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* owner)
    : Form(owner, QStringLiteral("F_PesquisaGlobal5Report")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Pesquisa "));
    setKeyPreview(true);
    const BotoesPesquisa botoes = MontaBotoesPesquisa(this, [this](const BarraJanela& b) {
        d->B_Localiza = BotaoBarra(b, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                QStringLiteral("Localiza um registro"));
        d->B_Localiza->setEnabled(false);
    });
    const BarraJanela& barra = botoes.barra;
    d->B_OK = botoes.B_OK;
    d->B_Cancela = botoes.B_Cancela;
    d->B_Tabela = botoes.B_Tabela;

    // Assigns the PainelPorColuna part of this object, which supplies Panel1, Word_Search and the
    // combo boxes. It must come before the first use of any of them below.
    static_cast<PainelPorColuna&>(*this) = MontaPainelPorColuna(barra.Cliente, OperadoresPesquisa5());
    auto* lb = Panel1->layout();
    d->pnlAtivo = new ui::Panel(Panel1, QStringLiteral("pnlAtivo"));
    auto* la = new QHBoxLayout(d->pnlAtivo);
    d->chkAtivos = new ui::CheckBox(d->pnlAtivo, QStringLiteral("chkAtivos"), QStringLiteral("Ativos"));
    d->chkInativos = new ui::CheckBox(d->pnlAtivo, QStringLiteral("chkInativos"), QStringLiteral("Inativos"));
    la->addWidget(d->chkAtivos);
    la->addWidget(d->chkInativos);
    lb->addWidget(d->pnlAtivo);
    barra.Cliente->layout()->addWidget(Panel1);
    d->pnlMultiplasSelecao = new ui::Panel(barra.Cliente, QStringLiteral("pnlMultiplasSelecao"));
    auto* lm = new QHBoxLayout(d->pnlMultiplasSelecao);
    d->b_SelecionarTodos = new ui::Button(d->pnlMultiplasSelecao, QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"));
    d->b_DesmarcarTodos = new ui::Button(d->pnlMultiplasSelecao, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    d->b_InverterSelecao = new ui::Button(d->pnlMultiplasSelecao, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"));
    lm->addWidget(d->b_SelecionarTodos);
    lm->addWidget(d->b_DesmarcarTodos);
    lm->addWidget(d->b_InverterSelecao);
    barra.Cliente->layout()->addWidget(d->pnlMultiplasSelecao);

    d->Query = std::make_unique<platform::db::Query>();
    d->Query->setCachedUpdates(true);   // ticks live in memory only; nothing is applied
    d->m_ds = std::make_unique<platform::db::DataSource>(d->Query.get());
    d->cxGrid1 = new ui::Grid(barra.Cliente, QStringLiteral("cxGrid1"));
    d->cxGrid1->setDataSource(d->m_ds.get());
    // The order of the addColumn calls fixes the indexes that Open uses: the tick column is 0, the
    // data columns are 1 to 9.
    d->grdColunSelecionado = d->cxGrid1->addColumn(QString(), QString(), ui::GridColumn::CheckBox,
                                             QStringLiteral("grdColunSelecionado"));
    for (int i = 1; i <= ColunasDeDados; ++i) {
        ui::GridColumn* c = d->cxGrid1->addColumn(QString(), QString(), ui::GridColumn::Text,
                                               QStringLiteral("cxGrid1DBTableView1Column%1").arg(i));
        c->readOnly = true;
    }
    d->grdAtivo = d->cxGrid1->addColumn(QString(), QString(), ui::GridColumn::Text, QStringLiteral("grdAtivo"));
    // Never shown; it carries the name of the active field, which the drawing code below reads to
    // colour the row.
    d->grdAtivo->visible = false;
    barra.Cliente->layout()->addWidget(d->cxGrid1);
    d->cxGrid1->onCustomDrawCell = [this](const ui::GridRow& linha, const ui::GridColumn&, ui::CellStyle& estilo) {
        if (estilo.selected) {
            estilo.background = QColor(10, 36, 106);
            estilo.text = Qt::white;
            return;
        }
        // A row is drawn red just when the active filter is in use, the field name is known and
        // its text is not "1". The selected cell has returned earlier with its own colours.
        const bool ativa = !ui::visibleFlag(d->pnlAtivo) || d->grdAtivo->fieldName.isEmpty() ||
                           linha.text(d->grdAtivo->fieldName) == QLatin1String("1");
        estilo.text = ativa ? QColor(Qt::black) : QColor(Qt::red);
    };

    auto* menu = MenuJanela(this, QStringLiteral("PopupMenu1"));
    d->Localizar1 = ItemMenu(this, menu, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3));
    AoClicar(d->B_OK, this, [this] { B_OKClick(); });
    AoClicar(d->B_Cancela, this, [this] { B_CancelaClick(); });
    AoClicar(d->B_Localiza, this, [this] { B_LocalizaClick(); });
    AoClicar(d->Localizar1, this, [this] { B_LocalizaClick(); });
    EscCancela(this, [this] { B_CancelaClick(); });
    connect(Word_Search, &QLineEdit::returnPressed, this, [this] {
        ui::firewall([&] { B_LocalizaClick(); });
        d->cxGrid1->setFocus();
    });
    // The boxes react to clicked, which Qt emits for the user's action and not for setChecked, so
    // the defaults that Open sets do not start a search.
    connect(d->chkAtivos, &QCheckBox::clicked, this, [this] { ui::firewall([&] { B_LocalizaClick(); }); });
    connect(d->chkInativos, &QCheckBox::clicked, this, [this] { ui::firewall([&] { B_LocalizaClick(); }); });
    connect(d->b_SelecionarTodos, &QPushButton::clicked, this, [this] { ui::firewall([&] { b_SelecionarTodosClick(); }); });
    connect(d->b_DesmarcarTodos, &QPushButton::clicked, this, [this] { ui::firewall([&] { b_DesmarcarTodosClick(); }); });
    connect(d->b_InverterSelecao, &QPushButton::clicked, this, [this] { ui::firewall([&] { b_InverterSelecaoClick(); }); });
    d->cxGrid1->onDblClick = [this] { cxGrid1DblClick(); };
    // Showing: the text takes the focus with its text selected.
    OnShow = [this] {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    };
    RestauraParametrosPesquisa();
    finishCreate();
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    // The grid is a child widget and outlives d, since Qt deletes children in the base destructor.
    // Detaching it here keeps it from holding a pointer to a destroyed data source.
    d->cxGrid1->setDataSource(nullptr);
}

TParametrosPesquisa& TF_PesquisaGlobal5Report::parametrosPesquisa() { return d->parametrosPesquisa; }
platform::db::Query& TF_PesquisaGlobal5Report::Query() { return *d->Query; }

void TF_PesquisaGlobal5Report::RestauraParametrosPesquisa()
{
    d->parametrosPesquisa = TParametrosPesquisa{};
}

// Puts the caller's statement in parentheses as T, so that conditions can name its result fields
// whatever joins it has inside. Writing the lines anew also restores both markers, which drops the
// conditions of the previous search.
void TF_PesquisaGlobal5Report::MontaConsultaPesquisa()
{
    d->Query->close();
    d->Query->sql().setLines({QStringLiteral("SELECT T.*  FROM ("), d->parametrosPesquisa.Sql, QStringLiteral(") T "),
                           MarcadorWhere, MarcadorOrderBy});
    d->Query->open();
}

// Sets up, shows and reads out the dialog in one call. A null result means cancel or an exception;
// an accepted dialog with no rows, or with several rows and none ticked, gives an empty list
// instead.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> lista;
    try {
        m_ok = false;
        m_multipla = d->parametrosPesquisa.utilizaMultiplasSelecao;
        d->pnlMultiplasSelecao->setVisible(m_multipla);
        d->grdColunSelecionado->visible = m_multipla;
        // With no field named by the caller, a statement that contains ATIVO in any case turns the
        // active filter on under that name. If the name stays empty, the panel is hidden and no
        // filter is added.
        if (d->parametrosPesquisa.nomeCampoAtivo.isEmpty() && d->parametrosPesquisa.Sql.toUpper().contains(QStringLiteral("ATIVO")))
            d->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");
        const QString ativo = d->parametrosPesquisa.nomeCampoAtivo.toUpper();
        d->pnlAtivo->setVisible(!ativo.isEmpty());
        d->grdAtivo->fieldName = ativo;
        // Opened before the layout work, because the combo box and the columns are filled from the
        // open query's field names.
        MontaConsultaPesquisa();
        Panel1->setVisible(true);
        d->B_Localiza->setVisible(true);
        d->B_Localiza->setEnabled(true);
        d->Localizar1->setEnabled(true);

        const QStringList campos = d->Query->fieldNames();
        ComboBox1->clear();
        ComboBox1->addItems(campos);
        // Field names set by an earlier Open are cleared first, or a statement with fewer fields
        // would leave old ones in the columns to the right.
        for (int c = 0; c <= ColunasDeDados; ++c)
            d->cxGrid1->column(c)->fieldName.clear();
        for (int i = 0; i < int(campos.size()); ++i) {
            // With ticks, field 0 is SEL and belongs in tick column 0; without them, column 0 is
            // skipped. Field 2 thus lands in column 2 or in column 3. Fields that would pass
            // column 9 are not shown in the grid.
            const int coluna = m_multipla ? i : i + 1;
            if (coluna <= ColunasDeDados) {
                d->cxGrid1->column(coluna)->fieldName = campos[i];
                d->cxGrid1->column(coluna)->caption = campos[i];   // the column's title is its field's name
            }
        }
        d->grdColunSelecionado->kind = m_multipla ? ui::GridColumn::CheckBox : ui::GridColumn::Text;
        // The active field leaves the combo box because the check boxes filter on it. The search
        // ignores case, and a name that is not among the fields changes nothing.
        if (!ativo.isEmpty()) {
            int i = 0;
            for (; i < int(campos.size()); ++i)
                if (campos[i].toUpper() == ativo)
                    break;
            if (i < int(campos.size()))
                ComboBox1->removeItem(ComboBox1->findText(campos[i], Qt::MatchFixedString));
        }
        // Counted after the active field is gone, so that last field falls into the hidden range.
        // For CODIGO, NOME, ATIVO without ticks n is 2: columns 1 and 2 show, and column 3, which
        // holds ATIVO, is hidden. With SEL in front n is 3, and columns 1 and 2 show beside the
        // ticks.
        const int n = ComboBox1->count();
        for (int c = m_multipla ? n : n + 1; c <= ColunasDeDados; ++c)
            d->cxGrid1->column(c)->visible = false;
        for (int c = 1; c < (m_multipla ? n : n + 1) && c <= ColunasDeDados; ++c)
            d->cxGrid1->column(c)->visible = true;
        if (m_multipla)
            d->grdColunSelecionado->caption.clear();
        d->cxGrid1->columnsChanged();
        m_poucasColunas = n <= 3;
        if (m_multipla) {
            // SEL goes from the combo box only now, because the column arithmetic above needs it
            // in n. From here on the list holds just the fields that can be searched.
            const int sel = ComboBox1->findText(QStringLiteral("SEL"), Qt::MatchFixedString);
            if (sel >= 0)
                ComboBox1->removeItem(sel);
        }
        // Both defaults count from 1 and the combo boxes from 0, so the field default of 2 selects
        // index 1. The position refers to the list without SEL and the active field.
        ComboBox1->setCurrentIndex(d->parametrosPesquisa.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(d->parametrosPesquisa.DefaultOperator.toInt() - 1);

        Word_Search->selectAll();
        d->chkInativos->setChecked(false);
        d->chkAtivos->setChecked(true);
        // Must follow the default field, operator and check boxes, since the search reads them.
        // Passing true keeps a single row from pressing OK before the window is shown.
        pesquisa(true);
        AjustaColunas();
        const ui::ModalResult r = showModal();
        if (m_ok || r == ui::ModalResult::Ok) {
            lista = std::make_unique<QStringList>();
            // ResultField counts from 1 without SEL. With ticks, SEL at index 0 makes up the
            // difference, so 1 reads field 1; without ticks, 1 reads field 0.
            const int campo = d->parametrosPesquisa.ResultField.toInt();
            if (m_multipla) {
                if (!d->Query->isEmpty()) {
                    // A lone row is taken whether or not it is ticked, so a search that closes the
                    // dialog by itself still returns its value.
                    if (d->Query->recordCount() == 1) {
                        d->Query->first();
                        *lista << d->Query->field(campo).asString();
                    } else {
                        platform::db::Field& sel = d->Query->fieldByName(QStringLiteral("SEL"));
                        for (d->Query->first(); !d->Query->eof(); d->Query->next())
                            if (sel.asInteger() == 1)
                                *lista << d->Query->field(campo).asString();
                    }
                }
            } else if (!d->Query->isEmpty()) {
                *lista << d->Query->field(campo - 1).asString();
            }
        }
        RestauraParametrosPesquisa();
        d->Query->close();
    } catch (...) {
        // The same clean-up as on the normal path, so that a failed call does not pass its
        // parameters on to the next one.
        RestauraParametrosPesquisa();
        d->Query->close();
        return nullptr;
    }
    return lista;
}

void TF_PesquisaGlobal5Report::AjustaColunas()
{
    // Every column gets the width of its title and values; up to three columns also share
    // the grid's whole width, the widest taking what is left over.
    d->cxGrid1->bestFitColumns();
    QHeaderView* h = d->cxGrid1->view()->horizontalHeader();
    int larga = -1;
    for (int i = 0; i < h->count(); ++i) {
        // A column may still be in Stretch mode from an earlier Open, so each one goes back to
        // Interactive before the widest visible one is chosen.
        h->setSectionResizeMode(i, QHeaderView::Interactive);
        if (!h->isSectionHidden(i) && (larga < 0 || h->sectionSize(i) > h->sectionSize(larga)))
            larga = i;
    }
    if (m_poucasColunas && larga >= 0)
        h->setSectionResizeMode(larga, QHeaderView::Stretch);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick()
{
    pesquisa(false);
}

// Rebuilds the statement, adds the column condition and the active filter, and opens it. When
// mostrando is false, a search that finds one row accepts it at once.
void TF_PesquisaGlobal5Report::pesquisa(bool mostrando)
{
    const QString ativo = d->parametrosPesquisa.nomeCampoAtivo;
    const bool comAtivo = ui::visibleFlag(d->pnlAtivo);
    // Leaves before the query is touched, so the rows of the last search stay on screen.
    if (comAtivo && !d->chkAtivos->isChecked() && !d->chkInativos->isChecked()) {
        ui::dialogs().information(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    // Starts from the bare statement with its markers; without this the conditions would pile up
    // from one search to the next.
    MontaConsultaPesquisa();
    CursorEspera espera;
    QStringList linhas = d->Query->sql().lines();
    const QString ligado = CondicaoPorColuna(linhas, *this);   // the statement holds the WHERE marker
    if (comAtivo) {
        const QString campoAtivo = NomeEntreAspas(ativo.toUpper());
        // One box alone adds a test for 1 or 0. Both boxes mean no restriction, and an empty line
        // is added in place of the test.
        if (d->chkAtivos->isChecked() && !d->chkInativos->isChecked())
            linhas << QStringLiteral(" AND ") + campoAtivo + QStringLiteral(" = 1 ");
        else if (!d->chkAtivos->isChecked() && d->chkInativos->isChecked())
            linhas << QStringLiteral(" AND ") + campoAtivo + QStringLiteral(" = 0 ");
        else
            linhas << QString();
    }
    d->Query->close();
    d->Query->sql().setLines(linhas);
    // The parameter belongs to the new text, so it is set after setLines and before open.
    d->Query->paramByName(ParametroPesquisa).setAsString(ligado);
    d->Query->open();
    if (d->Query->isEmpty())
        return;
    d->Query->first();
    d->Query->next();
    // True when the step past the first row reached the end, that is, for exactly one row. The
    // cursor then returns to the first row, from which Open reads a single choice.
    const bool uma = d->Query->eof();
    d->Query->first();
    if (uma && !mostrando)
        B_OKClick();
}

void TF_PesquisaGlobal5Report::B_OKClick()
{
    // Open tests m_ok as well as the modal result to decide whether there is a choice to return.
    EscolhePesquisa(*this, m_ok, true);
}

void TF_PesquisaGlobal5Report::B_CancelaClick()
{
    EscolhePesquisa(*this, m_ok, false);
}

void TF_PesquisaGlobal5Report::cxGrid1DblClick()
{
    if (!d->Query->active() || d->Query->isEmpty())
        return;
    // The double-clicked row is ticked before accepting, as Open collects ticked rows. Rows ticked
    // earlier stay in the result too.
    if (m_multipla) {
        d->Query->edit();
        d->Query->fieldByName(QStringLiteral("SEL")).setAsInteger(1);
        d->Query->post();
    }
    B_OKClick();
}

// Sets SEL on every row of the current result: modo 1 ticks, 0 clears, 2 inverts. The bookmark
// brings the user back to the row they were on.
void TF_PesquisaGlobal5Report::marca(int modo)
{
    if (!d->Query->active() || d->Query->isEmpty())
        return;
    const platform::db::Bookmark atual = d->Query->bookmark();
    platform::db::Field& sel = d->Query->fieldByName(QStringLiteral("SEL"));
    for (d->Query->first(); !d->Query->eof(); d->Query->next()) {
        d->Query->edit();
        // When inverting, 1 becomes 0 and any other value becomes 1.
        sel.setAsInteger(modo == 1 ? 1 : modo == 0 ? 0 : (sel.asInteger() == 1 ? 0 : 1));
        d->Query->post();
    }
    if (d->Query->bookmarkValid(atual))
        d->Query->gotoBookmark(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick()
{
    marca(1);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick()
{
    marca(0);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick()
{
    marca(2);
}
