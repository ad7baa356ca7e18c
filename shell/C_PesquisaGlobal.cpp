/*
 * Runs a modal search over a statement that the caller has put into Query beforehand. Open runs
 * the statement, shows the rows and, after OK, copies the chosen row before it closes the query.
 * Each opening of the query rebuilds the grid columns through afterOpen, so searches and title
 * sorts need no column code of their own. The result column and the word search mode are kept in
 * the dialog from one Open to the next, until their setters change them.
 */
#include "shell/C_PesquisaGlobal.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaComum.h"

#include <QLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>

namespace ui = platform::ui;

SobDemanda<TF_PesquisaGlobal> F_PesquisaGlobal;

// Query is declared before m_ds, so the data source, which was built on the query's pointer, is
// destroyed first.
struct TF_PesquisaGlobal::Private {
    QWidget* TableForm = nullptr;
    platform::ui::Grid* DBGrid1 = nullptr;
    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    platform::ui::SpeedButton* B_Tabela = nullptr;
    platform::ui::Panel* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    platform::ui::RadioButton* RadioButton1 = nullptr;
    platform::ui::RadioButton* RadioButton2 = nullptr;
    platform::ui::RadioButton* RadioButton3 = nullptr;
    platform::ui::Button* B_Pesquisa = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Pesquisar1 = nullptr;
    platform::ui::MenuItem* Cancela1 = nullptr;

    // Counts from 1, so by default Open returns the first column.
    int ResultField = 1;
    bool WordSearch = false;

    std::unique_ptr<platform::db::Query> Query;
    std::unique_ptr<platform::db::DataSource> m_ds;
};

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : Form(owner, QStringLiteral("F_PesquisaGlobal")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Pesquisa "));
    setKeyPreview(true);
    const BotoesPesquisa botoes = MontaBotoesPesquisa(this);
    const BarraJanela& barra = botoes.barra;
    d->B_OK = botoes.B_OK;
    d->B_Cancela = botoes.B_Cancela;
    d->B_Tabela = botoes.B_Tabela;

    d->Panel1 = new ui::Panel(barra.Cliente, QStringLiteral("Panel1"));
    auto* lb = new QHBoxLayout(d->Panel1);
    lb->addWidget(new ui::Label(d->Panel1, QStringLiteral("Label1"), QStringLiteral("Modo de Pesquisa:")));
    d->RadioButton1 = new ui::RadioButton(d->Panel1, QStringLiteral("RadioButton1"), QStringLiteral("Conteúdo"));
    d->RadioButton1->setToolTip(QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    d->RadioButton2 = new ui::RadioButton(d->Panel1, QStringLiteral("RadioButton2"), QStringLiteral("Iniciado por"));
    d->RadioButton2->setToolTip(QStringLiteral("Considera o início do campo para executar a pesquisa"));
    d->RadioButton3 = new ui::RadioButton(d->Panel1, QStringLiteral("RadioButton3"), QStringLiteral("Finalizado por"));
    d->RadioButton3->setToolTip(QStringLiteral("Considera o final do campo para executar a pesquisa"));
    d->RadioButton1->setChecked(true);
    d->Word_Search = new ui::Edit(d->Panel1, QStringLiteral("Word_Search"));
    d->B_Pesquisa = new ui::Button(d->Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"));
    for (QWidget* w : std::initializer_list<QWidget*>{d->RadioButton1, d->RadioButton2, d->RadioButton3, d->Word_Search, d->B_Pesquisa})
        lb->addWidget(w);
    // Added before the grid is made, because MontaGradePesquisa appends the grid to the same
    // layout and the bar has to come first.
    barra.Cliente->layout()->addWidget(d->Panel1);

    d->Query = std::make_unique<platform::db::Query>();
    d->m_ds = std::make_unique<platform::db::DataSource>(d->Query.get());
    d->DBGrid1 = MontaGradePesquisa(barra.Cliente, d->m_ds.get(), [this] { B_OKClick(); });

    const MenuPesquisa menu = MontaMenuPesquisa(this, [this] { B_PesquisaClick(); }, [this] { B_CancelaClick(); });
    d->PopupMenu1 = menu.PopupMenu1;
    d->Pesquisar1 = menu.Pesquisar1;
    d->Cancela1 = menu.Cancela1;

    AoClicar(d->B_OK, this, [this] { B_OKClick(); });
    AoClicar(d->B_Cancela, this, [this] { B_CancelaClick(); });
    connect(d->B_Pesquisa, &QPushButton::clicked, this, [this] { ui::firewall([&] { B_PesquisaClick(); }); });
    // After the search the focus moves to the grid, so that a second Enter chooses the current
    // row.
    connect(d->Word_Search, &QLineEdit::returnPressed, this, [this] {
        ui::firewall([&] { B_PesquisaClick(); });
        d->DBGrid1->setFocus();
    });
    d->DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OrdenaConsultaGrid(c); };
    // Set before any open, since the grid gets its columns only from this callback.
    d->Query->afterOpen = [this](platform::db::Dataset&) { montaColunas(); };
    finishCreate();
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    // The grid is a child widget and is deleted by the base class after d is gone, so it must let
    // go of the data source that d owns while that still exists.
    d->DBGrid1->setDataSource(nullptr);
}

void TF_PesquisaGlobal::setResultField(int campo) { d->ResultField = campo; }
void TF_PesquisaGlobal::setWordSearch(bool palavra) { d->WordSearch = palavra; }
platform::db::Query& TF_PesquisaGlobal::Query() { return *d->Query; }

// The old columns go first, otherwise each search or sort would add the same fields again. The
// field name also serves as the title.
void TF_PesquisaGlobal::montaColunas()
{
    d->DBGrid1->removeColumns();
    for (const QString& nome : d->Query->fieldNames())
        d->DBGrid1->addColumn(nome, nome);
}

// Needs the SQL in place, and with word search its WordSearch parameter too. The dialog then
// starts with an empty text, which gives the pattern "%%" or "%" depending on the mode, so the
// first list holds the rows whose searched text is not null. OK on an empty list returns a null
// QVariant, just like cancel.
QVariant TF_PesquisaGlobal::Open()
{
    // Cleared first, or an OK from the previous run would count as a choice in this one.
    m_ok = false;
    d->Pesquisar1->setEnabled(d->WordSearch);
    d->Word_Search->clear();
    d->Panel1->setVisible(d->WordSearch);
    d->Query->close();
    if (d->WordSearch)
        B_PesquisaClick();
    else
        d->Query->open();
    // Comes after the open, because the columns to be measured exist only from then on.
    AjustaColunasPesquisa(*this, *d->DBGrid1);
    if (d->WordSearch)
        d->Word_Search->setFocus();
    const ui::ModalResult r = showModal();
    QVariant valor;
    if ((m_ok || r == ui::ModalResult::Ok) && d->Query->active() && !d->Query->isEmpty()) {
        // Replaced only on a valid choice; after a cancel GetResults still gives the row chosen
        // before. The values are copied while the query is open, as it is closed just below.
        m_results.clear();
        for (int i = 0; i < d->Query->fieldCount(); ++i)
            m_results.push_back(d->Query->field(i).value());
        valor = d->Query->field(d->ResultField - 1).value();
    }
    d->Query->close();
    return valor;
}

// An index outside the stored row, such as 0 or 4 after a row of three columns, gives a null
// QVariant.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= int(m_results.size()) ? m_results[size_t(index - 1)] : QVariant();
}

// Turns the text into a LIKE pattern: " silva " becomes "SILVA%" with "Iniciado por", "%SILVA"
// with "Finalizado por" and "%SILVA%" otherwise. Only the value is upper-cased here, so the
// caller's statement has to compare it with upper-case text.
void TF_PesquisaGlobal::B_PesquisaClick()
{
    // Without word search the statement need not have the parameter that is bound below.
    if (!d->WordSearch)
        return;
    const QString texto = d->Word_Search->text().trimmed().toUpper();
    QString padrao;
    if (d->RadioButton2->isChecked())
        padrao = texto + QLatin1Char('%');
    else if (d->RadioButton3->isChecked())
        padrao = QLatin1Char('%') + texto;
    else
        padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    d->Query->close();
    d->Query->paramByName(QStringLiteral("WordSearch")).setAsString(padrao);
    d->Query->open();
}

void TF_PesquisaGlobal::B_OKClick()
{
    EscolhePesquisa(*this, m_ok, true);
}

void TF_PesquisaGlobal::B_CancelaClick()
{
    EscolhePesquisa(*this, m_ok, false);
}

void TF_PesquisaGlobal::OrdenaConsultaGrid(ui::GridColumn& Column)
{
    CursorEspera espera;
    // Holds the bound values while the text is replaced; they are put back after setText, on the
    // normal path and on the error path.
    platform::db::Params guardados = d->Query->params();
    const QString anterior = d->Query->sql().text();
    QString texto = anterior;
    if (texto.endsWith(QLatin1Char('\n')))
        texto.chop(1);
    const int onde = texto.indexOf(QStringLiteral("where"), 0, Qt::CaseInsensitive);
    const int ordem = texto.indexOf(QStringLiteral("order by"), 0, Qt::CaseInsensitive);
    QString base = onde >= 0 ? texto.left(onde) : ordem >= 0 ? texto.left(ordem) : texto;
    QString condicao;
    if (onde >= 0) {
        const int inicio = onde + 6;
        condicao = ordem > onde ? texto.mid(inicio, ordem - inicio) : texto.mid(inicio);
    }
    const QString antiga = ordem >= 0 ? texto.mid(ordem + 9) : QString();
    QString novo = base;
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();
    const QString coluna = NomeEntreAspas(Column.fieldName);
    const QString direcao = anterior.contains(QStringLiteral(" order by ") + coluna + QStringLiteral(" ASC /* ORDER ASC */"))
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");
    if (antiga != coluna)
        novo += QStringLiteral(" order by ") + coluna + direcao;
    try {
        d->Query->close();
        d->Query->sql().setText(novo);
        d->Query->params().assignValues(guardados);
        d->Query->open();
    } catch (const platform::db::Error&) {
        ui::dialogs().error(QStringLiteral("Erro no filtro!"));
        // Brings back the previous text and values and reopens, so the grid shows its earlier rows
        // again before abort() is called.
        d->Query->close();
        d->Query->sql().setText(anterior);
        d->Query->params().assignValues(guardados);
        d->Query->open();
        platform::db::abort();
    }
}
