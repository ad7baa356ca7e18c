/*
 * Runs searches by column over a caller's statement wrapped as a subquery. abre builds the wrapped
 * lines, opens them, prepares the bar and runs the dialog; Pesquisa and CliqueTitulo later take
 * the query's current lines and change only the part after their marker, so a search keeps the
 * sort and a sort keeps the search. All three go through poeTexto, which replaces the text and
 * binds the values again, and then open the query themselves. TF_PesquisaGlobal2 adds a search
 * button and the public Open calls.
 */
#include "shell/C_PesquisaGlobal2.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaComum.h"
#include "shell/C_PesquisaGlobal5.h"

#include <QLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

#include <stdexcept>

namespace ui = platform::ui;

SobDemanda<TF_PesquisaGlobal2> F_PesquisaGlobal2;

namespace {
// Must match the name that Predicado writes after the colon, or the bar's value finds no parameter
// to bind to.
const QString ParametroPesquisa = QStringLiteral("VALOR_PESQUISA");
}

// The order matters, because DefaultOperator is a position in this list counted from 1: 1 is
// "Contendo" and 4 is "=". The names must also be the ones that Predicado knows, since it treats
// others as "=".
const QStringList& OperadoresPesquisa2()
{
    static const QStringList l = {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                                  QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                  QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return l;
}

// Differs from the list above only in its first three places: here 1 is "Iniciado" and 3 is
// "Contendo", so a default operator number cannot be carried over from one dialog to the other.
const QStringList& OperadoresPesquisa5()
{
    static const QStringList l = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                  QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                  QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return l;
}

struct TPesquisaPorColuna::Private {
    QWidget* TableForm = nullptr;
    platform::ui::Grid* DBGrid1 = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    platform::ui::SpeedButton* B_Tabela = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Pesquisar1 = nullptr;
    platform::ui::MenuItem* Cancela1 = nullptr;

    int ResultField = 1;
    bool WordSearch = false;

    // The data source is built on this query, so it is declared after it and destroyed before it.
    std::unique_ptr<platform::db::Query> Query;
    std::unique_ptr<platform::db::DataSource> m_ds;
};

// Does not call finishCreate; the derived constructor does so once its own controls exist.
TPesquisaPorColuna::TPesquisaPorColuna(QWidget* owner, const QString& name, const QStringList& operadores)
    : Form(owner, name), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Pesquisa "));
    setKeyPreview(true);
    const BotoesPesquisa botoes = MontaBotoesPesquisa(this);
    const BarraJanela& barra = botoes.barra;
    m_cliente = barra.Cliente;
    d->B_OK = botoes.B_OK;
    d->B_Cancela = botoes.B_Cancela;
    d->B_Tabela = botoes.B_Tabela;

    // Copies the panel's pointers into the base part, so the controls become members and *this can
    // be passed to CondicaoPorColuna as the bar.
    static_cast<PainelPorColuna&>(*this) = MontaPainelPorColuna(barra.Cliente, operadores);
    barra.Cliente->layout()->addWidget(Panel1);

    d->Query = std::make_unique<platform::db::Query>();
    d->m_ds = std::make_unique<platform::db::DataSource>(d->Query.get());
    d->DBGrid1 = MontaGradePesquisa(barra.Cliente, d->m_ds.get(), [this] { B_OKClick(); });

    const MenuPesquisa menu = MontaMenuPesquisa(this, [this] { Pesquisa(); }, [this] { B_CancelaClick(); });
    d->PopupMenu1 = menu.PopupMenu1;
    d->Pesquisar1 = menu.Pesquisar1;
    d->Cancela1 = menu.Cancela1;
    AoClicar(d->B_OK, this, [this] { B_OKClick(); });
    AoClicar(d->B_Cancela, this, [this] { B_CancelaClick(); });
    connect(Word_Search, &QLineEdit::returnPressed, this, [this] {
        ui::firewall([&] { Pesquisa(); });
        d->DBGrid1->setFocus();
    });
    d->DBGrid1->onTitleClick = [this](ui::GridColumn& c) { CliqueTitulo(c); };
    d->Query->afterOpen = [this](platform::db::Dataset&) { montaColunas(); };
    OnShow = [this] { FormShow(); };
}

// abre does not clear the text of an earlier search; in the mode that hides ROWID it is selected,
// so that typing replaces it. Without the bar, that mode sends the focus to the grid.
void TPesquisaPorColuna::FormShow()
{
    if (ui::visibleFlag(Panel1) && ui::canFocus(Word_Search)) {
        Word_Search->setFocus();
        if (m_ocultaRowid)
            Word_Search->selectAll();
    } else if (m_ocultaRowid) {
        d->DBGrid1->setFocus();
    }
}

TPesquisaPorColuna::~TPesquisaPorColuna()
{
    // Must run while d still owns the data source: the grid, a child widget, is deleted only later
    // by the base class.
    d->DBGrid1->setDataSource(nullptr);
}

platform::db::Query& TPesquisaPorColuna::Query() { return *d->Query; }
platform::ui::Grid* TPesquisaPorColuna::DBGrid1() const { return d->DBGrid1; }
platform::ui::SpeedButton* TPesquisaPorColuna::B_OK() const { return d->B_OK; }

// Runs from afterOpen at each opening, so ROWID has to be hidden again each time. It stays a field
// of the query and can still be the result column.
void TPesquisaPorColuna::montaColunas()
{
    d->DBGrid1->removeColumns();
    for (const QString& nome : d->Query->fieldNames()) {
        ui::GridColumn* c = d->DBGrid1->addColumn(nome, nome);
        if (m_ocultaRowid && nome.toUpper() == QLatin1String("ROWID"))
            c->visible = false;
    }
    d->DBGrid1->columnsChanged();
}

// Leaves the query closed, with its text and values set, for the caller to open. The text goes in
// first because the parameters are looked up in it by name. A null valorPesquisa means that the
// statement has no condition from the bar.
void TPesquisaPorColuna::poeTexto(const QStringList& linhas, const QString* valorPesquisa)
{
    d->Query->close();
    d->Query->sql().setLines(linhas);
    // Nothing of an earlier search stays bound: a parameter the caller did not give fails.
    for (platform::db::Param& p : d->Query->params())
        p.unbind();
    for (const auto& [nome, valor] : m_parametros)
        d->Query->paramByName(nome).setValue(valor);
    if (valorPesquisa)
        d->Query->paramByName(ParametroPesquisa).setAsString(*valorPesquisa);
}

// Opens the statement once without a condition, since the names for ComboBox1 come from the open
// query. resultField and defaultField count the statement's fields from 1, with ROWID included
// even when it is hidden.
QVariant TPesquisaPorColuna::abre(const QString& sql, int resultField, int defaultField, int defaultOperator,
                                  pgStyle style, const QString& orderField, bool ocultaRowid,
                                  const ParametrosPesquisa& parametros)
{
    m_ok = false;
    // Set before the query opens, because montaColunas reads it during that open.
    m_ocultaRowid = ocultaRowid;
    // The name is reserved in any letter case, because poeTexto binds the bar's value to it after
    // the caller's values. The check comes before the query is touched.
    for (const auto& p : parametros)
        if (p.first.compare(ParametroPesquisa, Qt::CaseInsensitive) == 0)
            throw std::invalid_argument("the search's own parameter VALOR_PESQUISA is given by the bar");
    m_parametros = parametros;
    // Both markers are there from the start, as the places where later searches and sorts put
    // their lines.
    QStringList linhas = {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"), MarcadorWhere, MarcadorOrderBy};
    if (!orderField.isEmpty())
        linhas << QStringLiteral("ORDER BY ") + NomeEntreAspas(orderField.trimmed());
    poeTexto(linhas, nullptr);
    d->Query->open();
    AjustaColunasPesquisa(*this, *d->DBGrid1);
    const bool barra = style == pgStyle::pgWordSearch;
    Panel1->setVisible(barra);
    d->Pesquisar1->setEnabled(barra);
    if (barra) {
        ComboBox1->clear();
        ComboBox1->addItems(d->Query->fieldNames());
        // Selected before ROWID is removed, so that the position still counts all fields. With
        // ROWID, CODIGO, NOME and defaultField 3, NOME is selected and stays so after the removal.
        // The loop runs backwards so that a removal does not shift the items still to be checked.
        ComboBox1->setCurrentIndex(defaultField - 1);
        if (ocultaRowid)
            for (int i = ComboBox1->count() - 1; i >= 0; --i)
                if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID"))
                    ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(defaultOperator - 1);
    }
    const ui::ModalResult r = showModal();
    QVariant valor;
    // The value is read before the query closes; OK with no rows gives a null QVariant, as a
    // cancel does.
    if ((m_ok || r == ui::ModalResult::Ok) && d->Query->active() && !d->Query->isEmpty())
        valor = d->Query->field(resultField - 1).value();
    d->Query->close();
    return valor;
}

// F3, Enter in the text and the search button all come here, so this one test keeps them from
// searching when abre has hidden the bar.
void TPesquisaPorColuna::Pesquisa()
{
    if (!d->Pesquisar1->isEnabled())
        return;
    CursorEspera espera;
    QStringList linhas = d->Query->sql().lines();
    const QString ligado = CondicaoPorColuna(linhas, *this);
    poeTexto(linhas, &ligado);
    d->Query->open();
    // Called only after the query has opened, so an override can look at the rows found.
    depoisDaPesquisa();
}

// Cuts the lines from the ORDER BY marker on and writes a new order, so sorts replace each other
// and the condition above the marker stays. The order is ascending at every click.
void TPesquisaPorColuna::CliqueTitulo(ui::GridColumn& Column)
{
    CursorEspera espera;
    QStringList linhas = d->Query->sql().lines();
    const int ordem = PrimeiraLinhaCom(linhas, MarcadorOrderBy);
    if (ordem >= 0)
        linhas = linhas.mid(0, ordem);
    linhas << MarcadorOrderBy << QStringLiteral("ORDER BY ") + NomeEntreAspas(Column.fieldName);
    // The bar's value, when it searched, stays as it was bound.
    const platform::db::Param* pesquisa = d->Query->params().findParam(ParametroPesquisa);
    // Taken out before poeTexto, which replaces the text and unbinds the parameters.
    const QString valor = pesquisa ? pesquisa->asString() : QString();
    poeTexto(linhas, pesquisa ? &valor : nullptr);
    d->Query->open();
}

void TPesquisaPorColuna::B_OKClick()
{
    EscolhePesquisa(*this, m_ok, true);
}

void TPesquisaPorColuna::B_CancelaClick()
{
    EscolhePesquisa(*this, m_ok, false);
}

struct TF_PesquisaGlobal2::Private {
    platform::ui::Button* B_Pesquisa = nullptr;
};

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TPesquisaPorColuna(owner, QStringLiteral("F_PesquisaGlobal2"), OperadoresPesquisa2()), d(std::make_unique<Private>())
{
    // Created on the Panel1 that the base constructor built, so it joins the end of the bar's row.
    d->B_Pesquisa = new ui::Button(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    Panel1->layout()->addWidget(d->B_Pesquisa);
    connect(d->B_Pesquisa, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_PesquisaClick(); }); });
    finishCreate();
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2() = default;

// Passes no order field and keeps ROWID visible, so the rows come in the statement's own order
// until a title is clicked.
QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField_, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    d->B_Pesquisa->setVisible(Style == pgStyle::pgWordSearch);
    return abre(SQL, ResultField_, DefaultField, DefaultOperator, Style, QString(), false);
}

// The values in Parametros are kept by abre and bound again at each search and sort, so the caller
// gives them only once.
QVariant TF_PesquisaGlobal2::Open(const QString& SQL, const ParametrosPesquisa& Parametros, int ResultField_,
                                  int DefaultField, int DefaultOperator, pgStyle Style)
{
    d->B_Pesquisa->setVisible(Style == pgStyle::pgWordSearch);
    return abre(SQL, ResultField_, DefaultField, DefaultOperator, Style, QString(), false, Parametros);
}
