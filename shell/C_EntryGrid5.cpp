/*
 * Runs a browse window over one query: tool bar, pop-up menu, filter, listing and sorting by
 * column title. The constructor makes the data objects, has montaBotoes build the bar and menu,
 * and then ties handlers to the buttons and to the query's events. Showing the window opens the
 * criteria table, reads the rights and opens MainTable; an open, post or delete then leads back to
 * Ativa_Desativa_Botoes. The base handlers for new, change and delete do nothing, so a derived
 * window supplies them.
 */
#include "shell/C_EntryGrid5.h"

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Language.h"
#include "shell/C_EntryGrid2.h"
#include "shell/C_FiltroGlobal2.h"
#include "shell/U_KORVA.h"

#include <QCoreApplication>
#include <QMenu>

namespace ui = platform::ui;

struct TF_EntryGrid5::Private {
    // The three grid pointers stay null until a derived window assigns them through the accessors,
    // which return references to these fields for that purpose.
    platform::ui::Grid* Grid = nullptr;
    platform::ui::Grid* cxGridTV = nullptr;
    platform::ui::Grid* cxGridBandTV = nullptr;
    platform::ui::SpeedButton* B_Localiza = nullptr;
    platform::ui::SpeedButton* B_Pesquisa_Principal = nullptr;

    std::unique_ptr<platform::db::Query> MainTable;
    std::unique_ptr<platform::db::UpdateSql> UPD_MainTable;
    // Holds a pointer to MainTable. Members are destroyed in reverse order, so keep it declared
    // after MainTable: the data source then goes first.
    std::unique_ptr<platform::db::DataSource> DS_MainTable;
    std::unique_ptr<platform::db::MemTable> Q_Criterio_Filtro2;
    platform::report::Report* Report = nullptr;
    QStringList ReportFields;
    QString Log_Korva;

    platform::ui::LanguageTable* siLang_F_EntryGrid5 = nullptr;
};

TF_EntryGrid5::TF_EntryGrid5(QWidget* owner, const QString& name) : Form(owner, name), d(std::make_unique<Private>())
{
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControl);
    d->MainTable = std::make_unique<platform::db::Query>();
    d->UPD_MainTable = std::make_unique<platform::db::UpdateSql>();
    d->MainTable->setUpdateObject(d->UPD_MainTable.get());
    d->MainTable->setCachedUpdates(true);
    d->DS_MainTable = std::make_unique<platform::db::DataSource>(d->MainTable.get());
    d->Q_Criterio_Filtro2 = std::make_unique<platform::db::MemTable>();
    DefineTabelaCriterios(*d->Q_Criterio_Filtro2);

    VarianteNavegacao v;
    v.dicaSair = QStringLiteral("Fechar a janela");
    // Runs inside montaBotoes, after m_barra is set, so barra() is already usable here and
    // B_Localiza exists by the time its handler is attached below.
    v.aposExclui = [this] {
        d->B_Localiza = BotaoBarra(barra(), QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"),
                                QStringLiteral("Localiza um registro"));
        d->B_Pesquisa_Principal =
            BotaoBarra(barra(), QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"), QString());
        d->B_Pesquisa_Principal->setVisible(false);
    };
    montaBotoes(this, v);
    d->siLang_F_EntryGrid5 = new ui::LanguageTable(this, QStringLiteral("siLang_F_EntryGrid5"));
    d->siLang_F_EntryGrid5->setString(0, QStringLiteral("Listagem "), QStringLiteral("Listado"), QStringLiteral("Report"));

    // The lambda makes a virtual call at click time, so an override in a derived window runs
    // although the base constructor attached it.
    AoClicar(B_Novo, this, [this] { B_NovoClick(); });
    AoClicar(B_Altera, this, [this] { B_AlteraClick(); });
    AoClicar(B_Exclui, this, [this] { B_ExcluiClick(); });
    AoClicar(d->B_Localiza, this, [this] { B_LocalizaClick(); });
    AoClicar(B_Filtro, this, [this] { B_FiltroClick(); });
    AoClicar(B_Print, this, [this] { B_PrintClick(); });
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    d->MainTable->afterOpen = [this](platform::db::Dataset&) { Ativa_Desativa_Botoes(); };
    d->MainTable->afterPost = [this](platform::db::Dataset&) { Ativa_Desativa_Botoes(); };
    d->MainTable->afterDelete = [this](platform::db::Dataset&) { Ativa_Desativa_Botoes(); };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
    OnDestroy = [this] { FormDestroy(); };
}

// Defined here because unique_ptr needs the complete Private to destroy it, and the header only
// declares that type.
TF_EntryGrid5::~TF_EntryGrid5() = default;
platform::ui::Grid*& TF_EntryGrid5::Grid() { return d->Grid; }
platform::ui::Grid*& TF_EntryGrid5::cxGridTV() { return d->cxGridTV; }
platform::ui::Grid*& TF_EntryGrid5::cxGridBandTV() { return d->cxGridBandTV; }
platform::ui::SpeedButton* TF_EntryGrid5::B_Localiza() const { return d->B_Localiza; }
platform::db::Query* TF_EntryGrid5::MainTable() const { return d->MainTable.get(); }
platform::db::MemTable& TF_EntryGrid5::Q_Criterio_Filtro2() { return *d->Q_Criterio_Filtro2; }
platform::db::UpdateSql& TF_EntryGrid5::UPD_MainTable() { return *d->UPD_MainTable; }
platform::db::DataSource& TF_EntryGrid5::DS_MainTable() { return *d->DS_MainTable; }

// Window name under which the rights are looked up: "F_EntryGrid5" gives "TF_EntryGrid5". A
// derived window overrides it to use the rights of another name.
QString TF_EntryGrid5::JanelaDireitos() const
{
    return QLatin1Char('T') + name();
}

void TF_EntryGrid5::FormCreate()
{
    LogAuditoriaAtivo = true;
}

// The rights must be read before MainTable opens, since its afterOpen already runs
// Ativa_Desativa_Botoes, which uses the NO_ flags.
void TF_EntryGrid5::FormShow()
{
    NomeFormularioAtual = name();
    d->Q_Criterio_Filtro2->open();
    QCoreApplication::processEvents();
    const DireitosJanela direitos = DireitosNavegacao(JanelaDireitos());
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
    d->MainTable->open();
    Ativa_Desativa_Botoes();
}

// Novo depends on the right alone, so an empty table can still receive its first record. With no
// rows, or with the table closed, the visible Altera, Exclui and Print go off; a hidden button
// keeps the state it had.
void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    B_Novo->setEnabled(!NO_Insert);
    const bool linhas = d->MainTable->active() && !d->MainTable->isEmpty();
    if (ui::visibleFlag(B_Altera))
        B_Altera->setEnabled(linhas);
    if (ui::visibleFlag(B_Exclui))
        B_Exclui->setEnabled(linhas && !NO_Delete);
    if (ui::visibleFlag(B_Print))
        B_Print->setEnabled(linhas);
    // The menu entries copy the state of their buttons, so these lines have to follow the button
    // updates.
    Novo1->setEnabled(ui::enabledFlag(B_Novo));
    Altera1->setEnabled(ui::enabledFlag(B_Altera));
    Exclui1->setEnabled(ui::enabledFlag(B_Exclui));
    Imprime1->setEnabled(ui::enabledFlag(B_Print));
}

// The dialog lives only for this call, so its criteria are copied in before it runs and copied
// back after OK. On cancel the previously accepted criteria remain for the next time.
void TF_EntryGrid5::B_FiltroClick()
{
    auto F_FiltroGlobal2 = std::make_unique<TF_FiltroGlobal2>(this);
    CopiaCriterios(*d->Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio());
    F_FiltroGlobal2->Filtro(*d->MainTable);
    if (F_FiltroGlobal2->OK())
        CopiaCriterios(F_FiltroGlobal2->Q_Criterio(), *d->Q_Criterio_Filtro2);
}

void TF_EntryGrid5::B_PrintClick()
{
    ImprimeListagemGrade(d->Grid, d->cxGridTV, d->cxGridBandTV, d->siLang_F_EntryGrid5->string(0) + caption(), true);
}

void TF_EntryGrid5::B_LocalizaClick()
{
    if (QWidget* w = activeControl())
        w->clearFocus();
}

void TF_EntryGrid5::B_SairClick()
{
    closeForm();
}

// Closing drops the criteria but leaves MainTable open; that one closes in FormDestroy.
void TF_EntryGrid5::FormClose(ui::CloseAction&)
{
    d->Q_Criterio_Filtro2->close();
}

void TF_EntryGrid5::FormDestroy()
{
    d->MainTable->close();
}

void TF_EntryGrid5::CliqueTitulo(ui::GridColumn& Column)
{
    if (platform::db::Query* q = ConsultaDaGrade(Column.grid()))
        OrdenaPeloTitulo5(*q, Column.fieldName, RegraMarcadorWhere::SemMarcadorWhere);
}

// Sorts by the grid's focused column, not by the column passed in. A column now ascending goes to
// DESC, any other state to ASC. Without a focused column or a query behind the grid, the click
// does nothing.
void TF_EntryGrid5::CliqueTituloCxGrid(ui::Grid& pGrid, ui::GridColumn*)
{
    ui::GridColumn* coluna = pGrid.focusedColumn();
    platform::db::Query* q = ConsultaDaGrade(&pGrid);
    if (!coluna || !q)
        return;
    OrdenaPeloTitulo5(*q, coluna->fieldName, RegraMarcadorWhere::SemMarcadorWhere,
                      pGrid.isSortedAscending(coluna) ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}
