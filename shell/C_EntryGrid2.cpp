/*
 * Runs the common behaviour of a browse window: it opens the list's query, then filters, sorts,
 * prints and reloads it. FormShow sets the state the rest relies on: the query to filter, its
 * starting statement and the user's rights. Both filter entry points end in filtra, which rebuilds
 * the statement from that starting text and records the criterion, order and extra condition for
 * the next filter. Title clicks rewrite the text after the order marker and leave the field name
 * in the same state, so a later filter starts from it. The queries and grids are held as plain
 * pointers that this code does not delete.
 */
#include "shell/C_EntryGrid2.h"

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/C_FiltroGlobal.h"
#include "shell/U_KORVA.h"
#include "shell/U_Listagem.h"
#include "shell/U_Preview.h"

#include <QCoreApplication>
#include <QMenu>

namespace ui = platform::ui;
using platform::db::Query;

namespace {

// OnCliqueTitulo looks for this exact text, trailing SQL comment included, to know that a column
// is already sorted ascending, so the sort and the test must share the constant.
const QString Asc = QStringLiteral(" ASC /* ORDER ASC */");
const QString Desc = QStringLiteral(" DESC /* ORDER DESC */");

// The sort of a title click: the text before the marker (or the whole text wrapped), the
// marker line, then "ORDER BY" + the quoted field + direcao.
void reordena(Query& q, const QString& campo, const QString& direcao)
{
    // For a field NOME, "SELECT * FROM T" without a marker becomes "SELECT * FROM (SELECT * FROM
    // T) X", the marker line and the ORDER BY line. On the next click the marker is found, so the
    // text before it is kept as it is and the wrapping is not repeated; whatever followed the
    // marker is dropped.
    CursorEspera espera;
    const QString texto = q.sql().text();
    const int marcador = texto.indexOf(MarcadorOrderBy);
    QString base = marcador >= 0 ? texto.left(marcador) : QStringLiteral("SELECT * FROM (") + texto + QStringLiteral(") X");
    // The text cut at the marker still ends in the line break before it. Left there, it would
    // become an empty line in the split, and the statement would grow by one line at each click.
    while (base.endsWith(QLatin1Char('\n')))
        base.chop(1);
    QStringList linhas = base.split(QLatin1Char('\n'));
    linhas << MarcadorOrderBy << QStringLiteral("ORDER BY ") + NomeEntreAspas(campo) + direcao;
    q.sql().setLines(linhas);
    q.open();
}

// Keeps the clicked field as the order of the next filter. It takes effect when the grid sits in a
// TF_EntryGrid2 and q is the query that window filters; otherwise nothing is stored. The name is
// kept without its direction.
void lembraOrdem(const ui::Grid& grade, Query& q, const QString& campo)
{
    if (auto* janela = dynamic_cast<TF_EntryGrid2*>(grade.window()))
        if (janela->MainTableFiltro() == &q)
            janela->setULTIMO_ORDER_BY_Filtro(NomeEntreAspas(campo));
}

// The parameters of the query already hold these values (same kinds aside).
bool mesmosParametros(const Query& q, const std::vector<TParametroFiltro>& valores)
{
    // The counts are compared first because the loop looks up just the names in valores, and an
    // extra parameter in the query would otherwise go unnoticed.
    if (q.params().count() != int(valores.size()))
        return false;
    for (const TParametroFiltro& p : valores) {
        const platform::db::Param* atual = q.params().findParam(p.Nome);
        if (!atual || atual->value() != p.Valor)
            return false;
    }
    return true;
}

} // namespace

struct TF_EntryGrid2::Private {
    platform::ui::Grid* Grid = nullptr;
    platform::ui::Grid* cxGridTV = nullptr;
    platform::ui::Grid* cxGridBandTV = nullptr;
    platform::ui::MenuItem* Permisses1 = nullptr;

    // The statement each filter and AtualizaValueFields build on. FormShow takes it from the
    // filter query, which replaces a text set earlier through setSQL_INICIAL_Filtro.
    QString SQL_INICIAL_Filtro;
    QString ULTIMO_CRITERIO_Filtro;
    QString ULTIMO_ORDER_BY_Filtro;
    // Condition of the last accepted hidden filter. A filter made through the dialog passes it on
    // again, so the user's criterion adds to it instead of replacing it.
    QString ULTIMA_CONDICAO_EXTRA;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    platform::db::Query* MainTableFiltro = nullptr;
    platform::report::Report* Report = nullptr;
    platform::db::Query* MainTable = nullptr;
    QStringList ReportFields;
    QString Log_Korva;
};

TF_EntryGrid2::TF_EntryGrid2(QWidget* owner, const QString& name) : Form(owner, name), d(std::make_unique<Private>())
{
    setKeyPreview(true);
    setEnterRule(ui::EnterRule::NextControl);
    VarianteNavegacao v;
    v.dicaSair = QStringLiteral("Fechar a tela");
    v.separadores = true;
    v.imprimeIniciaDesabilitado = true;
    montaBotoes(this, v);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    d->Permisses1 = ItemMenu(this, PopupMenu1, QStringLiteral("Permisses1"), QStringLiteral("Permissões"), QKeySequence());
    // The window's menu opens on a right click anywhere in it (the grid included) that no
    // control takes for a menu of its own (text boxes keep theirs).
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // The handlers are called through this at click time, so a derived window's overrides of the
    // virtual ones run although the connection is made in the base constructor.
    AoClicar(B_Novo, this, [this] { B_NovoClick(); });
    AoClicar(B_Altera, this, [this] { B_AlteraClick(); });
    AoClicar(B_Exclui, this, [this] { B_ExcluiClick(); });
    AoClicar(B_Filtro, this, [this] { B_FiltroClick(); });
    AoClicar(B_Print, this, [this] { B_PrintClick(); });
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
}

TF_EntryGrid2::~TF_EntryGrid2() = default;
// Returned by reference so that a derived window can assign its grid, which B_PrintClick then
// reads.
platform::ui::Grid*& TF_EntryGrid2::Grid() { return d->Grid; }
platform::ui::Grid*& TF_EntryGrid2::cxGridTV() { return d->cxGridTV; }
platform::ui::Grid*& TF_EntryGrid2::cxGridBandTV() { return d->cxGridBandTV; }
platform::ui::MenuItem* TF_EntryGrid2::Permisses1() const { return d->Permisses1; }
QString TF_EntryGrid2::GetCriterioFiltro() const { return d->ULTIMO_CRITERIO_Filtro; }
QString TF_EntryGrid2::GetSQLPrincipal() const { return d->SQL_INICIAL_Filtro; }
void TF_EntryGrid2::setSQL_INICIAL_Filtro(const QString& sql) { d->SQL_INICIAL_Filtro = sql; }
QString TF_EntryGrid2::ULTIMO_CRITERIO_Filtro() const { return d->ULTIMO_CRITERIO_Filtro; }
void TF_EntryGrid2::setULTIMO_CRITERIO_Filtro(const QString& criterio) { d->ULTIMO_CRITERIO_Filtro = criterio; }
QString TF_EntryGrid2::ULTIMO_ORDER_BY_Filtro() const { return d->ULTIMO_ORDER_BY_Filtro; }
void TF_EntryGrid2::setULTIMO_ORDER_BY_Filtro(const QString& ordem) { d->ULTIMO_ORDER_BY_Filtro = ordem; }
QString TF_EntryGrid2::ULTIMA_CONDICAO_EXTRA() const { return d->ULTIMA_CONDICAO_EXTRA; }
bool TF_EntryGrid2::NO_Insert() const { return d->NO_Insert; }
bool TF_EntryGrid2::NO_Update() const { return d->NO_Update; }
bool TF_EntryGrid2::NO_Delete() const { return d->NO_Delete; }
platform::db::Query* TF_EntryGrid2::MainTableFiltro() const { return d->MainTableFiltro; }
platform::db::Query* TF_EntryGrid2::MainTable() const { return d->MainTable; }
void TF_EntryGrid2::setMainTable(platform::db::Query* tabela) { d->MainTable = tabela; }

QString TF_EntryGrid2::JanelaDireitos() const
{
    // With the default name F_EntryGrid2 this gives TF_EntryGrid2.
    return QLatin1Char('T') + name();
}

void TF_EntryGrid2::SetMaintableFiltro(Query* Query)
{
    // A window that filters a query other than MainTable calls this before it is shown, since
    // FormShow falls back to MainTable when nothing is set.
    d->MainTableFiltro = Query;
}

void TF_EntryGrid2::FormCreate()
{
    LogAuditoriaAtivo = true;
    FormularioCriado = true;
}

void TF_EntryGrid2::FormShow()
{
    if (!d->MainTableFiltro)
        d->MainTableFiltro = d->MainTable;
    // Read before the table is opened and before a filter of this showing changes the text.
    if (d->MainTableFiltro)
        d->SQL_INICIAL_Filtro = d->MainTableFiltro->sql().text();
    NomeFormularioAtual = name();
    // Lets pending events, such as painting, run before the rights are read and the table is
    // opened.
    QCoreApplication::processEvents();
    const DireitosJanela direitos = DireitosNavegacao(JanelaDireitos());
    d->NO_Insert = direitos.NO_Insert;
    d->NO_Update = direitos.NO_Update;
    d->NO_Delete = direitos.NO_Delete;
    B_Novo->setEnabled(!d->NO_Insert);
    // Without the update right the button is renamed, not disabled: it still runs B_AlteraClick,
    // and the derived window has to respect NO_Update there.
    B_Altera->setText(d->NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->setEnabled(!d->NO_Delete);
    Novo1->setEnabled(ui::enabledFlag(B_Novo));
    Altera1->setEnabled(ui::enabledFlag(B_Altera));
    Exclui1->setEnabled(ui::enabledFlag(B_Exclui));
    if (d->MainTable)
        d->MainTable->open();
}

void TF_EntryGrid2::FormDestroy()
{
    // MainTable must still exist here, so a derived window that owns the query has to run the
    // destroy step before its own members are gone.
    if (d->MainTable)
        d->MainTable->close();
    NomeFormularioAtual.clear();
}

void TF_EntryGrid2::filtra(bool oculto, const QString& condicao, const std::vector<TParametroFiltro>& valores)
{
    if (!d->MainTableFiltro)
        return;
    // Kept both to detect that nothing changed and to restore the list if the new statement fails.
    const QString anterior = d->MainTableFiltro->sql().text();
    auto F_FiltroGlobal = std::make_unique<TF_FiltroGlobal>();
    // The filter starts from the initial statement, not from the current one, so a new criterion
    // replaces the previous one and filters do not nest.
    F_FiltroGlobal->setSQL_MAINTABLE(d->SQL_INICIAL_Filtro);
    F_FiltroGlobal->DefineCriterio(d->ULTIMO_CRITERIO_Filtro);
    F_FiltroGlobal->setCONDICAO_EXTRA(oculto ? condicao : d->ULTIMA_CONDICAO_EXTRA);
    F_FiltroGlobal->DefineOrdemEscolhida(d->ULTIMO_ORDER_BY_Filtro);
    F_FiltroGlobal->setParametrosCondicao(valores);
    const QString novo = F_FiltroGlobal->Filtro(*d->MainTableFiltro, oculto);
    // The results are copied out while the filter window exists; it is destroyed before the list
    // is reopened.
    const std::vector<TParametroFiltro> parametros = F_FiltroGlobal->ParametersValues();
    const QString criterio = F_FiltroGlobal->Criterio();
    const QString ordem = F_FiltroGlobal->OrdemEscolhida();
    const QString extra = F_FiltroGlobal->CONDICAO_EXTRA();
    const bool aceito = F_FiltroGlobal->Aceito();
    F_FiltroGlobal.reset();
    // A filter that differs only in letter case (or only in its values) is a new filter;
    // a cancelled dialog changes nothing.
    if (!aceito || (novo == anterior && mesmosParametros(*d->MainTableFiltro, parametros)))
        return;
    CursorEspera espera;
    // A criterion can pass the dialog's proof and still fail on the rows themselves (a text
    // compared with a number column): then the list goes back to its statement, values and
    // rows, the last criterion stays the one in force, and the error reaches the user.
    const platform::db::Params valoresAnteriores = d->MainTableFiltro->params();
    const bool aberta = d->MainTableFiltro->active();
    d->MainTableFiltro->close();
    d->MainTableFiltro->sql().setText(novo);
    // Runs after setText, as the names are looked up among the parameters of the new statement. A
    // value whose name is not there is skipped.
    for (const TParametroFiltro& p : parametros)
        if (platform::db::Param* alvo = d->MainTableFiltro->params().findParam(p.Nome)) {
            alvo->setKind(p.Tipo);
            alvo->setValue(p.Valor);
        }
    try {
        d->MainTableFiltro->open();
    } catch (...) {
        d->MainTableFiltro->close();
        d->MainTableFiltro->sql().setText(anterior);
        d->MainTableFiltro->params().assignValues(valoresAnteriores);
        // A list that was closed before the filter stays closed. If this reopening fails too, its
        // error is the one that reaches the caller.
        if (aberta)
            d->MainTableFiltro->open();
        throw;
    }
    d->ULTIMO_CRITERIO_Filtro = criterio;
    d->ULTIMO_ORDER_BY_Filtro = ordem;
    // A dialog filter leaves the stored condition alone; just a hidden one replaces it.
    if (oculto)
        d->ULTIMA_CONDICAO_EXTRA = extra;
}

void TF_EntryGrid2::B_FiltroClick()
{
    filtra(false, QString());
}

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao, const std::vector<TParametroFiltro>& Valores)
{
    filtra(true, Condicao, Valores);
}

void TF_EntryGrid2::OnCliqueTitulo(ui::GridColumn& Column)
{
    ui::Grid* grade = Column.grid();
    Query* q = ConsultaDaGrade(grade);
    if (!q)
        return;
    const QString campo = Column.fieldName;
    // Clicks on the same title alternate: ascending, descending, ascending. A column that is not
    // the current ascending sort starts with ascending.
    const bool ascendente = q->sql().text().contains(QStringLiteral("ORDER BY ") + NomeEntreAspas(campo) + Asc);
    reordena(*q, campo, ascendente ? Desc : Asc);
    lembraOrdem(*grade, *q, campo);
}

void CliqueTituloGrid(ui::Grid& Grid, ui::GridColumn& Column)
{
    Query* q = ConsultaDaGrade(&Grid);
    if (!q)
        return;
    // The empty direction leaves the database default, ascending, so a second click on the title
    // builds the same statement again.
    reordena(*q, Column.fieldName, QString());
    lembraOrdem(Grid, *q, Column.fieldName);
}

void ImprimeListagemGrade(ui::Grid* plana, ui::Grid* tabela, ui::Grid* bandas, const QString& titulo, bool variante5)
{
    std::unique_ptr<TF_Listagem> listagem;
    // A plain grid outside variant 5 gets TF_Listagem. Everything else goes to TF_Listagem5 with
    // the first grid present, in the order plana, tabela, bandas; with none of them there is no
    // preview.
    if (!variante5 && plana) {
        listagem = std::make_unique<TF_Listagem>();
        listagem->CriaRelatorio(*plana);
    } else if (plana || tabela || bandas) {
        auto l5 = std::make_unique<TF_Listagem5>();
        if (plana)
            l5->CriaRelatorio(*plana, VisaoGrade::Plana);
        else if (tabela)
            l5->CriaRelatorio(*tabela, VisaoGrade::Tabela);
        else
            l5->CriaRelatorio(*bandas, VisaoGrade::Bandas);
        listagem = std::move(l5);
    } else {
        return;
    }
    listagem->QRLabel1().text = titulo;
    if (!listagem->ColunasOmitidas().isEmpty())
        ui::dialogs().warning(QStringLiteral("As colunas a seguir não cabem na página e ficam fora da listagem: %1.")
                                  .arg(listagem->ColunasOmitidas().join(QStringLiteral(", "))));
    TF_Preview F_Preview;
    // listagem owns the report being shown and lives until the function returns, after the
    // preview.
    F_Preview.Execute(listagem->Relatorio());
}

void TF_EntryGrid2::B_PrintClick()
{
    // Hands over one grid at most: Grid first, then cxGridTV, then cxGridBandTV.
    ImprimeListagemGrade(d->Grid, d->Grid ? nullptr : d->cxGridTV, d->Grid || d->cxGridTV ? nullptr : d->cxGridBandTV,
                         QStringLiteral("Listagem ") + caption(), false);
}

void TF_EntryGrid2::B_SairClick()
{
    closeForm();
}

// The menu entries click the tool-bar buttons, so both ways lead to the same handler.
void TF_EntryGrid2::Novo1Click() { B_Novo->click(); }
void TF_EntryGrid2::Altera1Click() { B_Altera->click(); }
void TF_EntryGrid2::Exclui1Click() { B_Exclui->click(); }
void TF_EntryGrid2::Filtro1Click() { B_Filtro->click(); }
void TF_EntryGrid2::Imprime1Click() { B_Print->click(); }
void TF_EntryGrid2::Sair1Click() { B_Sair->click(); }

// Reloads the current row of MainTable: it selects that row again by its key and copies the values
// into the open list, without reopening it.
void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    if (!d->MainTable)
        return;
    platform::db::UpdateSql* up = d->MainTable->updateObject();
    const QString modifica = up ? up->modifySQL().text() : QString();
    Query q;
    q.sql().add(QStringLiteral("SELECT * FROM ( ") + d->SQL_INICIAL_Filtro + QStringLiteral(" )"));
    q.sql().add(QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica"));
    for (int i = 0; i < q.paramCount(); ++i) {
        platform::db::Param& p = q.param(i);
        if (p.name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            const platform::db::Field& f = d->MainTable->fieldByName(pChaveUnica);
            p.setKind(f.kind());
            p.setValue(f.value());
        } else if (i < d->MainTable->paramCount()) {
            // The list's own parameters are matched by position. This works because the key
            // condition is appended last, so its parameter follows those of the initial statement.
            p.assign(d->MainTable->param(i));
        }
    }
    // Puts the real update statement back on every exit, the early return and exceptions included.
    struct Restaura {
        platform::db::UpdateSql* up;
        QString texto;
        ~Restaura()
        {
            if (up)
                up->modifySQL().setText(texto);
        }
    } restaura{up, modifica};
    q.open();
    if (q.isEmpty() || !up || !d->MainTable->cachedUpdates())
        return;
    up->modifySQL().setText(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY"));
    d->MainTable->edit();
    // Fields are paired by position, so both queries need the same column order. With 5 fields
    // read and 7 in the list, the first 5 are copied.
    for (int i = 0; i < q.fieldCount() && i < d->MainTable->fieldCount(); ++i)
        d->MainTable->field(i).setValue(q.field(i).value());
    d->MainTable->applyUpdates();
    d->MainTable->commitUpdates();
}
