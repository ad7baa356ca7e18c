/*
 * Shows the rows of a dataset in a table view and keeps the view's current cell and the dataset's
 * current row on the same record. Changes of the data arrive in dataChanged, which repaints a row
 * or rebuilds the model's rows and then calls syncCurrentFromDataset; moves made in the view go
 * the other way, through currentChangedInView to the dataset. m_syncing marks the moves the code
 * makes itself, so that neither direction answers the other. Three row numberings meet here:
 * dataset rows, view rows (detail and group rows included) and shown rows (view rows without
 * those). Callbacks run inside firewall, and where a callback may refuse a move, a false result
 * from firewall counts as the refusal. The view gets its model late, so code that needs a
 * selection model goes through view() or attachView.
 */
#include "platform/ui/Grid.h"

#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/GridParts.h"
#include "platform/ui/Localizer.h"

#include <QScopeGuard>
#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QFontMetrics>
#include <QHash>
#include <QStyle>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

using db::DataChange;

namespace {

// Texts sort as Portuguese readers expect, without regard to case and whatever the locale
// of the process: "Ábaco", "alfa", "Beta".
const QCollator& textCollator()
{
    // Built at the first call and shared from then on: a sort compares many pairs, and setting up
    // a collator for each would cost more than the comparison.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Nulls come before values and equal one another, so they lead an ascending sort and trail a
// descending one. Two values are compared by the kind they share; a mixed pair, such as a number
// and a text, falls through to the comparison of their texts.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = db::isNull(a), bn = db::isNull(b);
    if (an || bn)
        return an == bn ? 0 : an ? -1 : 1;
    // As numbers 9 comes before 10; as texts "10" would come first. The test needs both sides to
    // be numbers, because a conversion of a text that is no number gives 0 and would place it
    // among the zeros.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return textCollator().compare(db::valueToString(a), db::valueToString(b));
}

} // namespace

// ---- Grid ------------------------------------------------------------------------------------

QString Grid::caption(const QString& key, const QString& fallback)
{
    return localizer().text(QStringLiteral("Grid"), key, fallback);
}

// The model is made here but not handed to the view; attachView does that later. The band header
// and the footer take their places in the layout at once but stay hidden until addBand and
// setFooterVisible show them.
Grid::Grid(QWidget* parent, const QString& name)
    : QWidget(parent), m_view(new GridView(this)), m_model(new GridModel(*this)),
      m_bandHeader(new BandHeader(*this)), m_footer(new Footer(*this)), m_delegate(new Delegate(*this))
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TcxGrid");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bandHeader);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    m_bandHeader->hide();
    m_footer->hide();
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    // The view delivers the keys and its viewport the mouse; the header's viewport is watched for
    // mouse releases. eventFilter tells them apart by the watched object.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    setFocusProxy(m_view);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { headerClicked(s); });
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        GridColumn* c = m_model->columnAt(m_view->horizontalHeader()->logicalIndexAt(pos));
        if (!c || !c->filterable)
            return;
        // The menu is deleted when exec returns. Its parent alone would keep one more menu alive
        // for each right click until the grid goes.
        std::unique_ptr<QMenu> menu(filterMenu(c, this));
        menu->exec(m_view->horizontalHeader()->mapToGlobal(pos));
    });
    // A width dragged by the user is stored in the column, from where layoutColumns gives it back
    // after a rebuild. The widths layoutColumns sets come through here too. The bands and the
    // footer are drawn apart from the view, so they must be repainted to stay in line with the
    // sections.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int i, int, int size) {
        if (GridColumn* c = m_model->columnAt(i))
            c->width = size;
        m_bandHeader->update();
        m_footer->update();
        placeDetails();
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_bandHeader->update();
        m_footer->update();
    });
}

// Giving a view its model connects a few dozen of the model's signals and makes a selection
// model, and a view with a model places its header sections, widths, spans and current cell
// at every change of the rows: windows nobody sees (an unseen import's editor holds a dozen
// grids) would pay that for views never drawn. The model follows the dataset all along; the
// view takes it at its first show (GridView::showEvent), when a picture of a hidden window
// is taken, or when anyone asks for the view.
QTableView* Grid::view() const
{
    attachView();
    return m_view;
}

// Const because view() is: asking for the view changes nothing the caller set, it just completes
// it. Calls after the first return at once.
void Grid::attachView() const
{
    if (m_viewAttached)
        return;
    // Set before the work starts, since the functions called below test it, and a call to view()
    // from inside them must not attach a second time.
    m_viewAttached = true;
    auto* self = const_cast<Grid*>(this);
    // The selection model exists only from here on, so the connections to it must come after this
    // line.
    m_view->setModel(m_model);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, self,
            [self](const QModelIndex& current, const QModelIndex&) { self->currentChangedInView(current); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentColumnChanged, self,
            [self](const QModelIndex& current, const QModelIndex& previous) { self->columnChangedInView(current, previous); });
    // Placing columns and rows can move the view's current cell. With m_syncing set such a move is
    // not taken for the user's and does not move the dataset. The earlier value is put back, not
    // false, so that an outer caller's guard survives; the sync that follows then does nothing if
    // that guard is still on.
    const bool wasSyncing = m_syncing;
    self->m_syncing = true;
    self->layoutColumns();
    self->placeGroups();
    self->placeDetails();
    self->showSortIndicator();
    self->m_syncing = wasSyncing;
    self->syncCurrentFromDataset();
}

Grid::~Grid()
{
    // The listener holds a pointer to this grid, so it must be gone from the source before the
    // grid is.
    if (m_source)
        m_source->disconnect(m_listener);
}

// Null without a source, with a disabled source or with a source that has no dataset. A disabled
// source therefore makes the grid behave as if it had no data, and callers must test the result
// before using it.
db::Dataset* Grid::dataset() const
{
    return m_source && m_source->enabled() ? m_source->dataset() : nullptr;
}

// The old listener goes first, so that one grid never listens to two sources. A null source is
// accepted and leaves the grid without data.
void Grid::setDataSource(db::DataSource* source)
{
    if (m_source)
        m_source->disconnect(m_listener);
    m_source = source;
    if (m_source)
        m_listener = m_source->connect([this](const DataChange& c) { dataChanged(c); });
    rebuildRows();
}

// The grid owns the column. The returned pointer stays good when more columns are added or this
// one moves to another band, since the vector holds pointers and not the columns themselves;
// removeColumns ends it. What the caller sets on the column afterwards, a lookup's source for
// instance, comes too late for the columnsChanged run here.
GridColumn* Grid::addColumn(const QString& fieldName, const QString& caption, GridColumn::Kind kind,
                            const QString& name)
{
    auto c = std::make_unique<GridColumn>();
    c->fieldName = fieldName;
    c->caption = caption;
    c->kind = kind;
    c->name = name.isEmpty() ? fieldName : name;
    c->m_grid = this;
    if (kind == GridColumn::CheckBox)
        c->alignment = Qt::AlignCenter;
    m_columns.push_back(std::move(c));
    GridColumn* raw = m_columns.back().get();
    columnsChanged();
    return raw;
}

GridColumn* Grid::column(int index) const
{
    return index >= 0 && index < columnCount() ? m_columns[size_t(index)].get() : nullptr;
}

// All names are tried before any field name, so two columns on the same field can be told apart by
// name, even when one is named after the field. Names must match exactly; field names match
// without regard to case, and the first match wins.
GridColumn* Grid::column(const QString& nameOrField) const
{
    for (auto& c : m_columns)
        if (c->name == nameOrField)
            return c.get();
    for (auto& c : m_columns)
        if (c->fieldName.compare(nameOrField, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void Grid::removeColumns()
{
    m_columns.clear();
    // These two point into the columns just destroyed. They must be cleared before columnsChanged,
    // which rebuilds the rows and may look at them.
    m_sortColumn = nullptr;
    m_lastColumn = nullptr;
    columnsChanged();
}

// The returned index is the number that a column's band field and moveColumnToBand expect.
int Grid::addBand(const QString& caption)
{
    m_bands.push_back({caption, true, 0});
    m_bandHeader->show();
    return int(m_bands.size()) - 1;
}

std::vector<GridColumn*> Grid::bandColumns(int band) const
{
    std::vector<GridColumn*> out;
    for (auto& c : m_columns)
        if (c->band == band)
            out.push_back(c.get());
    return out;
}

// Nothing happens for a column of another grid or a band that does not exist. The column object
// itself is kept and only changes its place, so pointers to it and its settings survive.
void Grid::moveColumnToBand(GridColumn* column, int band, int position)
{
    auto it = std::find_if(m_columns.begin(), m_columns.end(), [&](auto& c) { return c.get() == column; });
    if (it == m_columns.end() || band < 0 || band >= bandCount())
        return;
    std::unique_ptr<GridColumn> owned = std::move(*it);
    m_columns.erase(it);
    owned->band = band;
    // Place it before the position-th column of the band, or after the band's last one.
    auto insertAt = m_columns.end();
    // The position counts the band's columns without the moved one, which is already out of the
    // list. With A, B, C in the band, moving A to position 1 passes B and stops before C: B, A, C.
    // A position past the end, or a negative one, never matches and leaves insertAt after the
    // band's last column; an empty band leaves it at the end of the list.
    int seen = 0;
    for (auto i = m_columns.begin(); i != m_columns.end(); ++i)
        if ((*i)->band == band) {
            if (seen == position) {
                insertAt = i;
                break;
            }
            ++seen;
            insertAt = i + 1;
        }
    m_columns.insert(insertAt, std::move(owned));
    columnsChanged();
}

// Lookup texts are read before the rows are rebuilt, so the rebuilt rows meet the new texts.
// Changes of the grid's own data go to rebuildRows without this step and keep the texts already
// loaded.
void Grid::columnsChanged()
{
    reloadLookups();
    rebuildRows();
}

// The width of a caption in a header's font. Rows are rebuilt on every change of a grid's
// dataset, hidden grids too, and measuring a text shapes it anew each time: each caption is
// measured once per font. A font's key is a text made of all its attributes, dearer than the
// lookup itself: it is made again only for a font other than the last one asked for.
static const QString& gridFontKey(const QFont& font)
{
    // Kept for the life of the process: a font outlives no application object safely.
    static QFont* const ultima = new QFont;
    static QString chave;
    // The key always ends in a separator, so it is empty just before the first call. The separator
    // also keeps the end of a font's key from running into the start of a caption. The reference
    // returned is overwritten by the next call with another font, so callers must copy the text at
    // once.
    if (chave.isEmpty() || !(font == *ultima)) {
        *ultima = font;
        chave = font.key() + QChar(u'\x1f');
    }
    return chave;
}

// The cache has one entry per font and caption and is never emptied. It has no lock, which suits
// code that runs in the GUI thread like the rest of the widget.
static int gridCaptionWidth(const QFont& font, const QString& caption)
{
    static QHash<QString, int> larguras;
    const QString chave = gridFontKey(font) + caption;
    auto it = larguras.constFind(chave);
    if (it == larguras.constEnd())
        it = larguras.insert(chave, QFontMetrics(font).horizontalAdvance(caption));
    return it.value();
}

void Grid::layoutColumns()
{
    const QFont fonte = m_view->horizontalHeader()->font();
    const QStyle* st = m_view->horizontalHeader()->style();
    const int margens = st->pixelMetric(QStyle::PM_HeaderMarkSize) + 4 * st->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        GridColumn* c = m_model->columnAt(i);
        int w = c->width;
        // Only a column still at the default width grows to fit its caption: a caption of 80
        // pixels with margins of 40 asks for 120, while a column set to 50 stays at 50. Once the
        // wider value is stored the column no longer counts as default and is not measured again.
        if (w == GridColumn::kDefaultWidth && !c->caption.isEmpty())
            w = std::max(w, gridCaptionWidth(fonte, c->caption) + margens);
        // Without the model the view has no sections: the column takes the width its
        // section would have passed back to it (sectionResized).
        if (m_viewAttached)
            m_view->setColumnWidth(i, w);
        else
            c->width = w;
    }
    m_bandHeader->setVisible(!m_bands.empty());
    m_bandHeader->update();
}

// Brings model, widths, spans, details and footer up to date after a change of rows, columns,
// filters or order. Rebuilding can throw the view's current cell about, so m_syncing is held
// meanwhile and the cell is set from the dataset at the end. When called during the grid's own
// move of the dataset, the guard stays on and that move does the final sync itself.
void Grid::rebuildRows()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    m_model->rebuild();
    layoutColumns();
    // The totals are only marked stale; footerValue computes them when next asked, so several
    // rebuilds in a row cost one computation.
    m_footerDirty = true;
    m_footer->update();
    if (m_viewAttached) {
        placeGroups();
        placeDetails();
    }
    m_syncing = wasSyncing;
    syncCurrentFromDataset();
}

// Fills each lookup column's table from key to text. Both are stored as texts, so a numeric key
// and the same key held as text meet. The table is cleared first and stays empty if the list is
// closed or lacks one of the two fields. Values are read by row number, without moving the list's
// current row.
void Grid::reloadLookups()
{
    for (auto& c : m_columns) {
        if (c->kind != GridColumn::Lookup)
            continue;
        c->m_lookup.clear();
        db::Dataset* list = c->lookupSource ? c->lookupSource->dataset() : nullptr;
        db::Field* key = list && list->active() ? list->findField(c->lookupKeyField) : nullptr;
        db::Field* text = list && list->active() ? list->findField(c->lookupListField) : nullptr;
        if (!key || !text)
            continue;
        for (int r = 0; r < list->rowCount(); ++r)
            c->m_lookup.insert(db::valueToString(list->valueAt(r, key->index())),
                               db::valueToString(list->valueAt(r, text->index())));
    }
}

void Grid::dataChanged(const DataChange& c)
{
    switch (c.event) {
    // Dropping the pointer first makes dataset() return null, so the rebuild works without data
    // and the destructor does not reach for a source that is gone.
    case DataChange::Destroyed:
        m_source = nullptr;
        rebuildRows();
        break;
    // The dataset wants pending input written now: what is still in an open cell editor is
    // committed before this returns.
    case DataChange::UpdateData:
        if (m_delegate->m_editor && static_cast<GridView*>(m_view)->editing())
            static_cast<GridView*>(m_view)->commitEditor(m_delegate->m_editor);
        break;
    case DataChange::CurrentChanged:
        syncCurrentFromDataset();
        break;
    case DataChange::RowChanged:
    case DataChange::FieldChanged: {
        // A field change concerns the dataset's current row, so the row is taken from there and
        // not from the notice. A row that is not in view, filtered out for example, has no view
        // row and needs no repaint, but it still makes the footer stale. The row is only
        // repainted: it keeps its place in the sort until the rows are next rebuilt.
        const int row = c.event == DataChange::FieldChanged && dataset() ? dataset()->currentRow() : c.row;
        const int vr = m_model->viewRow(row);
        if (vr >= 0 && m_model->columnCount() > 0)
            emit m_model->dataChanged(m_model->index(vr, 0), m_model->index(vr, m_model->columnCount() - 1));
        m_footerDirty = true;
        m_footer->update();
        break;
    }
    case DataChange::StateChanged: {
        // Edit and post on the same rows keep the rows, the selection and the scroll position.
        db::Dataset* ds = dataset();
        const bool active = ds && ds->active();
        // An equal, nonzero row count is taken as the sign that the rows are the same. Editing one
        // of 20 rows leaves 20 and is a repaint; a state change that comes with 21 falls through
        // to the full rebuild.
        const bool sameRows = active && m_model->m_identity && m_model->m_datasetRows > 0
                              && ds->rowCount() == m_model->m_datasetRows;
        if (sameRows) {
            const int vr = m_model->viewRow(ds->currentRow());
            if (vr >= 0)
                emit m_model->dataChanged(m_model->index(vr, 0), m_model->index(vr, m_model->columnCount() - 1));
            m_footerDirty = true;
            m_footer->update();
            syncCurrentFromDataset();
            break;
        }
        [[fallthrough]];
    }
    default:
        // Expanded masters are dataset rows: they follow the rows that come and go, a dataset
        // opened again starts collapsed, and a refresh keeps the rows still there.
        if (!m_expanded.isEmpty()) {
            QSet<int> kept;
            const int rows = dataset() && dataset()->active() ? dataset()->rowCount() : 0;
            for (int r : std::as_const(m_expanded)) {
                // With rows 2 and 5 expanded, an insertion at 3 gives 2 and 6, the removal of row
                // 2 leaves 4, and a reset to 4 rows leaves 2. Other events match none of the
                // branches, so kept stays empty and the masters collapse.
                if (c.event == DataChange::RowInserted)
                    kept.insert(r >= c.row ? r + 1 : r);
                else if (c.event == DataChange::RowRemoved && r != c.row)
                    kept.insert(r > c.row ? r - 1 : r);
                else if (c.event == DataChange::RowsReset && r < rows)
                    kept.insert(r);
            }
            m_expanded = kept;
        }
        // The stored order consists of dataset row numbers, which mean other rows after the
        // change, so it is made again by a new sort. sortBy rebuilds the rows itself, hence the
        // else.
        m_sortRows.clear();
        if (m_sortColumn && dataset() && dataset()->active())
            sortBy(m_sortColumn, m_sortColumn->m_sortOrder);
        else
            rebuildRows();
    }
}

// Puts the view's current cell on the dataset's current row. It does nothing while m_syncing is
// set or the view has no model yet; attachView calls it again then. If the current row is not in
// view, the view keeps the cell it has.
void Grid::syncCurrentFromDataset()
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || m_syncing || !m_viewAttached)
        return;
    const int vr = m_model->viewRow(ds->currentRow());
    if (vr < 0)
        return;
    // A model reset (the dataset read again, a row added) leaves the view without a current
    // cell: the user's column is kept, not the first one.
    int col = m_view->currentIndex().column();
    if (col < 0)
        col = m_lastColumn ? m_model->viewColumn(m_lastColumn) : 0;
    // viewColumn may answer with a negative number for a column the model does not show, and a
    // rebuild may leave fewer columns than before: the column is brought back into range at both
    // ends.
    col = std::max(0, col);
    const QModelIndex idx = m_model->index(vr, std::min(col, std::max(0, m_model->columnCount() - 1)));
    if (idx == m_view->currentIndex())
        return;
    m_syncing = true;
    // With multiple selection the current cell moves without touching the selection, so a run over
    // the selected rows, which moves the dataset, does not undo what the user selected. With
    // single selection the selected row follows the current one.
    const auto flags = m_multiSelect ? QItemSelectionModel::NoUpdate
                                     : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(idx, flags);
    m_syncing = false;
}

// Carries a move of the user to the dataset. Group and detail rows have no dataset row, and a
// change of column alone stays on the same one; both end here without a move. onCanFocusRecord may
// refuse beforehand and the dataset may refuse in moveBy, and either way the view returns to the
// dataset's row.
void Grid::currentChangedInView(const QModelIndex& current)
{
    if (m_syncing || !current.isValid())
        return;
    db::Dataset* ds = dataset();
    const int r = m_model->datasetRow(current.row());
    if (!ds || r < 0 || r == ds->currentRow())
        return;
    bool allow = true;
    if (onCanFocusRecord && !firewall([&] { onCanFocusRecord(GridRow(*ds, r), allow); }))
        allow = false;
    if (!allow) {
        syncCurrentFromDataset();
        return;
    }
    // moveBy takes a distance: from row 7 to row 4 is -3. The dataset reports the move while it
    // runs, and with m_syncing set that report does not move the view halfway; the sync after the
    // guard does it once.
    m_syncing = true;
    firewall([&] { ds->moveBy(r - ds->currentRow()); });
    m_syncing = false;
    syncCurrentFromDataset();   // a refused move puts the grid back on the dataset's row
}

void Grid::columnChangedInView(const QModelIndex& current, const QModelIndex& previous)
{
    if (current.isValid())
        m_lastColumn = m_model->columnAt(current.column());
    // m_lastColumn is recorded before this test, so moves made by the code count for it too, but
    // those moves do not ask onColExit. Without that, putting the cell back after a refusal would
    // ask again about leaving the other column.
    if (m_columnByCode || m_syncing || !onColExit || !previous.isValid() || !current.isValid())
        return;
    GridColumn* leaving = m_model->columnAt(previous.column());
    if (!leaving)
        return;
    if (firewall([&] { onColExit(*leaving); }))
        return;
    // Refused: the current cell goes back to the column left, on the row now current.
    const int row = m_view->currentIndex().isValid() ? m_view->currentIndex().row() : current.row();
    m_columnByCode = true;
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, previous.column()), QItemSelectionModel::NoUpdate);
    m_columnByCode = false;
}

// The first click sorts ascending, the next descending, then ascending again. With onTitleClick
// set the handler does the sorting, and the grid only marks the column. The marks change after the
// handler, so inside it isSortedAscending still tells the state before the click.
void Grid::headerClicked(int section)
{
    GridColumn* c = m_model->columnAt(section);
    if (!c)
        return;
    const Qt::SortOrder next = c->m_sorted && c->m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                 : Qt::AscendingOrder;
    if (onTitleClick) {
        firewall([&] { onTitleClick(*c); });
        for (auto& other : m_columns)
            other->m_sorted = false;
        c->m_sorted = true;
        c->m_sortOrder = next;
        return;
    }
    sortBy(c, next);
}

// Sorts the display, not the dataset: m_sortRows lists dataset rows in the order to show them, so
// values b, a, c ascending give 1, 0, 2. A null column removes the sort. A column without a field
// in the dataset is marked as sorted but leaves the list empty.
void Grid::sortBy(GridColumn* column, Qt::SortOrder order)
{
    db::Dataset* ds = dataset();
    for (auto& other : m_columns)
        other->m_sorted = false;
    m_sortColumn = column;
    m_sortRows.clear();
    if (column) {
        column->m_sorted = true;
        column->m_sortOrder = order;
        if (ds && ds->active() && column->m_fieldIndex >= 0) {
            const int n = ds->rowCount();
            m_sortRows.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                m_sortRows[size_t(i)] = i;
            const int fi = column->m_fieldIndex;
            // The sort is stable and a descending one compares with "greater" instead of reversing
            // the result, so rows with equal values keep their dataset order in both directions.
            std::stable_sort(m_sortRows.begin(), m_sortRows.end(), [&](int a, int b) {
                const int cmp = compareValues(ds->valueAt(a, fi), ds->valueAt(b, fi));
                return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
            });
        }
    }
    rebuildRows();
    showSortIndicator();
}

void Grid::showSortIndicator()
{
    if (!m_viewAttached)
        return;
    // The section is searched in the model, whose column numbers are the view's. If there is no
    // sort column, or the model does not show it, the result is -1 and the arrow is hidden.
    const int section = [&] {
        for (int i = 0; i < m_model->columnCount(); ++i)
            if (m_sortColumn && m_model->columnAt(i) == m_sortColumn)
                return i;
        return -1;
    }();
    m_view->horizontalHeader()->setSortIndicatorShown(section >= 0);
    if (section >= 0)
        m_view->horizontalHeader()->setSortIndicator(section, m_sortColumn->m_sortOrder);
}

bool Grid::isSortedAscending(GridColumn* column) const
{
    return column && column->m_sorted && column->m_sortOrder == Qt::AscendingOrder;
}

// Counts rows of data and leaves out group and detail rows. Two masters with the first one
// expanded make three view rows but two shown rows.
int Grid::shownRowCount() const
{
    if (m_expanded.isEmpty() && m_groupField.isEmpty())
        return m_model->rowCount();   // no detail or group rows among them
    int n = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->datasetRow(i) >= 0)
            ++n;
    return n;
}

// The inverse of that count: with the first of two masters expanded, shown row 1 is view row 2,
// since view row 1 holds the detail. Returns -1 past the end. With groups or details present it
// walks the view rows, so calling it in a loop over many rows is slow.
int Grid::datasetRow(int shownRow) const
{
    if (m_expanded.isEmpty() && m_groupField.isEmpty())
        return m_model->datasetRow(shownRow);
    int n = -1;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->datasetRow(i) >= 0 && ++n == shownRow)
            return m_model->datasetRow(i);
    return -1;
}

QString Grid::cellText(int shownRow, GridColumn* column) const
{
    db::Dataset* ds = dataset();
    const int r = datasetRow(shownRow);
    if (!ds || r < 0 || !column || column->m_fieldIndex < 0)
        return {};
    return m_model->cellText(*column, ds->valueAt(r, column->m_fieldIndex));
}

// Makes each listed row current and calls f, which reads the dataset as usual. A row the dataset
// refuses to move to is skipped. The starting row is made current again afterwards, also when f
// throws. The numbers were collected beforehand, so f must not add or remove rows.
static void visitRows(db::Dataset* ds, const std::vector<int>& rows, const std::function<void()>& f)
{
    if (!ds || !ds->active())
        return;
    const int start = ds->currentRow();
    try {
        for (int r : rows) {
            ds->moveBy(r - ds->currentRow());
            if (ds->currentRow() == r)
                f();
        }
    } catch (...) {
        ds->moveBy(start - ds->currentRow());
        throw;
    }
    ds->moveBy(start - ds->currentRow());
}

// The rows are collected before the visit, in display order, because moving the dataset can lead
// to a rebuild of the model while the loop would still be walking it.
void Grid::forEachShownRow(const std::function<void()>& f)
{
    std::vector<int> rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (int r = m_model->datasetRow(i); r >= 0)
            rows.push_back(r);
    visitRows(dataset(), rows, f);
}

void Grid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Sorted by dataset row, whatever order the user clicked in; selectedRowsInSelectionOrder keeps
// that order. forEachSelectedRow visits in this one.
std::vector<int> Grid::selectedRows() const
{
    std::vector<int> out = selectedRowsInSelectionOrder();
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> Grid::selectedRowsInSelectionOrder() const
{
    // The selection model keeps its ranges in the order they were selected.
    std::vector<int> out;
    // view() and not m_view: without its model the view has no selection model to ask.
    for (const QModelIndex& i : view()->selectionModel()->selectedRows())
        if (int r = m_model->datasetRow(i.row()); r >= 0)
            out.push_back(r);
    return out;
}

void Grid::forEachSelectedRow(const std::function<void()>& f)
{
    visitRows(dataset(), selectedRows(), f);
}

void Grid::selectAll()
{
    view()->selectAll();
}

void Grid::clearSelection()
{
    view()->clearSelection();
}

void Grid::setColumnFilter(GridColumn* column, const QStringList& shownTexts)
{
    if (!column)
        return;
    // An empty list is not the absence of a filter. It stores an empty set, with which filterMenu
    // ticks no text, whereas clearColumnFilter removes the set and has them all ticked.
    column->m_filter = QSet<QString>(shownTexts.begin(), shownTexts.end());
    rebuildRows();
}

void Grid::clearColumnFilter(GridColumn* column)
{
    if (!column)
        return;
    column->m_filter.reset();
    rebuildRows();
}

void Grid::clearFilters()
{
    for (auto& c : m_columns)
        c->m_filter.reset();
    rebuildRows();
}

// Goes over all rows of the dataset, not those in view, so that texts hidden by a filter can still
// be ticked again in the menu. The texts are made as the cells make them, and two values that look
// alike in the grid count as one.
QStringList Grid::distinctTexts(GridColumn* column) const
{
    QStringList out;
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || !column || column->m_fieldIndex < 0)
        return out;
    QSet<QString> seen;
    for (int r = 0; r < ds->rowCount(); ++r) {
        const QString t = m_model->cellText(*column, ds->valueAt(r, column->m_fieldIndex));
        if (!seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) { return textCollator().compare(a, b) < 0; });
    return out;
}

// The caller deletes the menu, directly or through the parent. The actions hold the column's
// pointer, so the column must outlive the menu.
QMenu* Grid::filterMenu(GridColumn* column, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("FilterMenu"));
    menu->addAction(caption(QStringLiteral("FilterAll"), QStringLiteral("(Todos)")), this,
                    [this, column] { clearColumnFilter(column); });
    menu->addSeparator();
    const QStringList texts = distinctTexts(column);
    for (const QString& t : texts) {
        // Only the label changes for blank cells; the filter works with the empty text itself.
        QAction* a = menu->addAction(t.isEmpty() ? caption(QStringLiteral("FilterBlanks"), QStringLiteral("(Vazios)")) : t);
        a->setCheckable(true);
        a->setChecked(!column->m_filter || column->m_filter->contains(t));
        connect(a, &QAction::toggled, this, [this, column, t, texts](bool on) {
            // Without a filter the starting point is all texts. With A, B and C, unticking B
            // stores A and C; ticking it again makes three of three, and the filter is removed
            // instead of being kept as a list of everything.
            QSet<QString> shown = column->m_filter.value_or(QSet<QString>(texts.begin(), texts.end()));
            if (on)
                shown.insert(t);
            else
                shown.remove(t);
            if (shown.size() == texts.size())
                clearColumnFilter(column);
            else
                setColumnFilter(column, QStringList(shown.begin(), shown.end()));
        });
    }
    return menu;
}

void Grid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    m_footer->setVisible(on);
}

void Grid::recomputeFooter()
{
    // One entry per column, in the order of m_columns; those without a summary keep a null. With
    // the dataset closed the function ends early and the values stay marked as stale, so they are
    // computed once it is open.
    m_footerValues.assign(m_columns.size(), QVariant());
    db::Dataset* ds = dataset();
    if (!ds || !ds->active())
        return;
    std::vector<int> rows;
    if (!m_groupField.isEmpty() && !m_model->m_identity)
        rows = m_model->m_filtered;   // collapsed groups count too
    else
        for (int i = 0; i < m_model->rowCount(); ++i)
            if (int r = m_model->datasetRow(i); r >= 0)
                rows.push_back(r);
    for (size_t ci = 0; ci < m_columns.size(); ++ci) {
        GridColumn& c = *m_columns[ci];
        if (c.footer.kind == GridSummary::None)
            continue;
        // Count counts rows, the other kinds only values that are not null: 10, null and 20 give a
        // count of 3, a sum of 30 and an average of 15. With no values at all the sum is 0, while
        // minimum, maximum and average are null.
        if (c.footer.kind == GridSummary::Count) {
            m_footerValues[ci] = qlonglong(rows.size());
            continue;
        }
        if (c.m_fieldIndex < 0)
            continue;
        double sum = 0, min = 0, max = 0;
        int n = 0;
        for (int r : rows) {
            const QVariant v = ds->valueAt(r, c.m_fieldIndex);
            if (db::isNull(v))
                continue;
            const double d = v.toDouble();
            sum += d;
            // The first value replaces the initial 0; otherwise the minimum of 5 and 8 would come
            // out as 0.
            min = n == 0 ? d : std::min(min, d);
            max = n == 0 ? d : std::max(max, d);
            ++n;
        }
        switch (c.footer.kind) {
        case GridSummary::Sum: m_footerValues[ci] = sum; break;
        case GridSummary::Min: m_footerValues[ci] = n ? QVariant(min) : QVariant(); break;
        case GridSummary::Max: m_footerValues[ci] = n ? QVariant(max) : QVariant(); break;
        case GridSummary::Average: m_footerValues[ci] = n ? QVariant(sum / n) : QVariant(); break;
        default: break;
        }
    }
    m_footerDirty = false;
}

// Reading is what triggers the computation, hence the cast in a const function. A column that is
// not in the grid gives a null value.
QVariant Grid::footerValue(GridColumn* column) const
{
    if (m_footerDirty)
        const_cast<Grid*>(this)->recomputeFooter();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column)
            return i < m_footerValues.size() ? m_footerValues[i] : QVariant();
    return {};
}

// A count without a format is written as a whole number; other values use the column's format or
// the plain conversion. onGetFooterText runs last and can replace the text, also when the value is
// null and the text empty.
QString Grid::footerText(GridColumn* column) const
{
    const QVariant v = footerValue(column);
    QString t;
    if (!db::isNull(v))
        t = column->footer.kind == GridSummary::Count && column->footer.format.isEmpty()
            ? QString::number(v.toLongLong())
            : column->footer.format.isEmpty() ? text::FloatToStr(v.toDouble())
                                              : text::FormatFloat(column->footer.format, v.toDouble());
    if (column->onGetFooterText)
        firewall([&] { column->onGetFooterText(*column, v, t); });
    return t;
}

// The returned grid is a template and is not shown itself: the caller adds columns to it, and
// placeDetails copies them into a new grid for each expanded row. The grid owns the template, and
// a second call replaces it, which ends the pointer returned before.
Grid* Grid::setDetailLevel(db::DataSource* detail, const QString& masterKeyField, const QString& detailKeyField)
{
    m_detailSource = detail;
    m_masterKey = masterKeyField;
    m_detailKey = detailKeyField;
    m_detailTemplate = std::make_unique<Grid>(nullptr, objectName() + QStringLiteral("_Detail"));
    // The expanders live in the row header at the left of the rows.
    QHeaderView* rows = m_view->verticalHeader();
    rows->show();
    rows->setSectionsClickable(true);
    rows->setHighlightSections(false);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setMinimumWidth(18);
    // The expander moves the row itself (and a detail row's header moves nothing): the
    // view's own selection of the row under a header press goes.
    disconnect(rows, &QHeaderView::sectionPressed, m_view, nullptr);
    disconnect(rows, &QHeaderView::sectionEntered, m_view, nullptr);
    // Connected once even if the level is set again: with two connections a press would expand the
    // row and collapse it at once.
    if (!m_expanderConnected) {
        m_expanderConnected = true;
        connect(rows, &QHeaderView::sectionPressed, this, [this](int viewRow) { toggleExpandedAt(viewRow); });
    }
    return m_detailTemplate.get();
}

void Grid::toggleExpandedAt(int viewRow)
{
    db::Dataset* ds = dataset();
    const int r = m_model->datasetRow(viewRow);
    if (!m_detailTemplate || !ds || r < 0)
        return;
    // The move goes through the view's current cell, so onCanFocusRecord and the dataset can both
    // refuse it like a move by the user. The dataset's row, read again afterwards, tells whether
    // they did.
    if (ds->currentRow() != r) {
        const QModelIndex cur = m_view->currentIndex();
        m_view->setCurrentIndex(m_model->index(viewRow, cur.isValid() ? cur.column() : 0));
        if (ds->currentRow() != r)
            return;   // the move was refused
    }
    // The move may have collapsed rows above it (a window that collapses at each scroll):
    // the row is read again by its dataset row.
    setExpanded(r, !isExpanded(r));
}

// Takes a dataset row, and does nothing without a detail level or if the row already is as asked.
// The callbacks come after the rebuild, so with the view attached the detail grid already exists
// when onExpanded runs.
void Grid::setExpanded(int datasetRow, bool on)
{
    if (!m_detailTemplate || on == m_expanded.contains(datasetRow))
        return;
    if (on)
        m_expanded.insert(datasetRow);
    else
        m_expanded.remove(datasetRow);
    rebuildRows();
    if (on && onExpanded)
        firewall([&] { onExpanded(datasetRow); });
    if (!on && onCollapsed)
        firewall([&] { onCollapsed(datasetRow); });
}

bool Grid::isExpanded(int datasetRow) const
{
    return m_expanded.contains(datasetRow);
}

void Grid::collapseAll()
{
    // Detail rows (and the grids inside them) exist only under expanded rows: with none
    // there is nothing to collapse, and a dataset's scroll need not look at every row (the
    // items grid collapses on each scroll of its items, so a run over them grew with the
    // square of the rows).
    if (m_expanded.isEmpty())
        return;
    // A copy, because setExpanded takes the rows out of m_expanded while the loop below runs. The
    // grids inside the detail rows are collapsed first, while they still exist.
    const QList<int> rows = m_expanded.values();
    for (Grid* d : [&] {
             std::vector<Grid*> out;
             for (int i = 0; i < m_model->rowCount(); ++i)
                 if (m_model->isDetailRow(i))
                     if (auto* g = dynamic_cast<Grid*>(m_view->indexWidget(m_model->index(i, 0))))
                         out.push_back(g);
             return out;
         }())
        d->collapseAll();
    for (int r : rows)
        setExpanded(r, false);
}

// An empty field name turns grouping off.
void Grid::setGroupField(const QString& fieldName, const QString& caption)
{
    m_groupField = fieldName;
    m_groupCaption = caption;
    rebuildRows();
}

QStringList Grid::groupValues() const
{
    return m_groupField.isEmpty() ? QStringList() : m_model->m_groups;
}

// Open groups are remembered by their value and not by row number, so unlike expanded masters they
// need no renumbering when rows come and go.
void Grid::setGroupExpanded(const QString& value, bool on)
{
    if (on == m_expandedGroups.contains(value))
        return;
    if (on)
        m_expandedGroups.insert(value);
    else
        m_expandedGroups.remove(value);
    rebuildRows();
}

void Grid::expandAllGroups()
{
    for (const QString& g : m_model->m_groups)
        m_expandedGroups.insert(g);
    rebuildRows();
}

void Grid::placeGroups()
{
    if (m_groupField.isEmpty())
        return;
    // Spans stay on their row numbers when the rows change: put them again.
    m_view->clearSpans();
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->isGroupRow(i))
            m_view->setSpan(i, 0, 1, std::max(1, m_model->columnCount()));
}

// Gives each detail row its grid and its height. A grid already in place is kept and only measured
// again, so calling this after a column is resized loses nothing inside it.
void Grid::placeDetails()
{
    db::Dataset* ds = dataset();
    if (!m_detailTemplate || !ds || !ds->active())
        return;
    db::Field* masterKey = ds->findField(m_masterKey);
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (!m_model->isDetailRow(i))
            continue;
        // A detail row lies directly under its master, so the row above tells which master it
        // belongs to.
        const int master = m_model->datasetRow(i - 1);
        m_view->setSpan(i, 0, 1, std::max(1, m_model->columnCount()));
        auto* detail = dynamic_cast<Grid*>(m_view->indexWidget(m_model->index(i, 0)));
        if (!detail) {
            detail = new Grid(nullptr, m_detailTemplate->objectName());
            for (auto& tc : m_detailTemplate->m_columns) {
                // addColumn makes the column, and the assignment below then copies the template's
                // settings over it. That copy brings along the template's m_grid, which must be
                // pointed back to the new grid.
                GridColumn* c = detail->addColumn(tc->fieldName, tc->caption, tc->kind, tc->name);
                *c = *tc;
                c->m_grid = detail;
            }
            const QString key = masterKey ? db::valueToString(ds->valueAt(master, masterKey->index())) : QString();
            const QString detailKey = m_detailKey;
            db::DataSource* source = m_detailSource;
            // Shows the detail rows whose key has the same text as the master's. It must be set
            // before setDataSource, which builds the rows. The key is read once, when the grid is
            // made, and the lambda holds copies, so it does not depend on this grid's later state.
            // A closed or missing key field lets no row through.
            detail->m_rowPredicate = [source, detailKey, key](int r) {
                db::Dataset* d = source ? source->dataset() : nullptr;
                db::Field* f = d ? d->findField(detailKey) : nullptr;
                return f && db::valueToString(d->valueAt(r, f->index())) == key;
            };
            detail->setDataSource(m_detailSource);
            // The view takes ownership of the widget and deletes it when its row goes.
            m_view->setIndexWidget(m_model->index(i, 0), detail);
        }
        const int rows = detail->m_model->rowCount();
        // Room for the rows and one more line, up to 400 pixels: with lines of 20, 5 rows give
        // 150, while 30 rows would give 650 and are held at 400.
        m_view->setRowHeight(i, std::min(400, 30 + (rows + 1) * m_view->verticalHeader()->defaultSectionSize()));
    }
}

// Sets each width to the widest of the caption and the texts of the rows in view, so columns can
// shrink as well as grow. The width is also stored in the column, because a view without its model
// has no sections to keep it.
void Grid::bestFitColumns()
{
    db::Dataset* ds = dataset();
    const QFontMetrics fm(m_view->font());
    for (int i = 0; i < m_model->columnCount(); ++i) {
        GridColumn* c = m_model->columnAt(i);
        int w = fm.horizontalAdvance(c->caption) + 16;
        if (ds && ds->active() && c->m_fieldIndex >= 0)
            for (int vr = 0; vr < m_model->rowCount(); ++vr) {
                const int r = m_model->datasetRow(vr);
                if (r >= 0)
                    w = std::max(w, fm.horizontalAdvance(m_model->cellText(*c, ds->valueAt(r, c->m_fieldIndex))) + 12);
            }
        if (c->kind == GridColumn::ButtonEdit)
            w += buttonWidth;
        c->width = w;
        m_view->setColumnWidth(i, w);
    }
}

void Grid::setReadOnly(bool on)
{
    // toggleCheck tests this flag itself, since a click on a check box does not pass through the
    // edit triggers.
    m_readOnly = on;
    m_view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
    // A browse grid leaves with Tab like any control; an editable one walks its cells.
    m_view->setTabKeyNavigation(!on);
}

GridColumn* Grid::focusedColumn() const
{
    return m_model->columnAt(view()->currentIndex().column());
}

// Keeps the row and the selection and, being a move by code, does not ask onColExit. A column the
// model does not show is ignored.
void Grid::setFocusedColumn(GridColumn* column)
{
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (m_model->columnAt(i) != column)
            continue;
        const QModelIndex cur = view()->currentIndex();
        m_columnByCode = true;
        m_view->selectionModel()->setCurrentIndex(m_model->index(cur.isValid() ? cur.row() : 0, i), QItemSelectionModel::NoUpdate);
        m_columnByCode = false;
        return;
    }
}

// Placing the parts of a hidden view is put off and noted in m_placementDue. showEvent or
// placeHiddenGrids does it later through placeNow, which sets m_placing to get past this test.
void GridView::updateGeometries()
{
    if (!isVisible() && !m_placing) {
        m_placementDue = true;
        return;
    }
    m_placementDue = false;
    QTableView::updateGeometries();
}

void GridView::placeNow()
{
    const bool was = std::exchange(m_placing, true);
    updateGeometries();
    m_placing = was;
}

void placeHiddenGrids(QWidget* root)
{
    // Views get their models first, since that brings in the rows and makes the placement due that
    // the second loop carries out.
    for (GridView* v : root->findChildren<GridView*>())
        v->m_grid.attachView();
    for (GridView* v : root->findChildren<GridView*>())
        if (v->m_placementDue) {
            v->placeNow();
            // The scroll bars follow their new ranges through a queued call, which a
            // picture taken now would not wait for.
            QCoreApplication::sendPostedEvents(v, QEvent::MetaCall);
        }
}

void GridView::showEvent(QShowEvent* e)
{
    m_grid.attachView();
    if (m_placementDue)
        placeNow();
    QTableView::showEvent(e);
}

void GridView::resizeEvent(QResizeEvent* e)
{
    // The base class updates the geometries while it handles a resize, and with m_placing set that
    // update goes ahead even if the view is hidden.
    const bool was = std::exchange(m_placing, true);
    QTableView::resizeEvent(e);
    m_placing = was;
}

// Looks from the given column in the direction of step, around the ends, for one that takes the
// focus. Of 4 columns, 3 with step 1 starts at 0, and 0 with step -1 starts at 3; the second
// addition of n keeps negative remainders in range. A start of -1 begins at column 0. If none is
// focusable the column comes back unchanged.
int GridView::focusableColumn(int column, int step) const
{
    const int n = m_grid.model()->columnCount();
    for (int i = 1; i <= n; ++i) {
        const int c = ((column + step * i) % n + n) % n;
        if (const GridColumn* gc = m_grid.model()->columnAt(c); gc && gc->focusable)
            return c;
    }
    return column;
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    // Tab and Shift+Tab arrive as MoveNext and MovePrevious; the other movements stay with the
    // view, as do these two when every column takes the focus.
    if ((action != MoveNext && action != MovePrevious) || !cur.isValid())
        return QTableView::moveCursor(action, modifiers);
    bool todas = true;
    for (int i = 0; i < m_grid.model()->columnCount(); ++i)
        if (const GridColumn* gc = m_grid.model()->columnAt(i); gc && !gc->focusable)
            todas = false;
    if (todas)
        return QTableView::moveCursor(action, modifiers);
    // Row by row as the view does, over the focusable cells only.
    const int step = action == MoveNext ? 1 : -1;
    const int col = focusableColumn(cur.column(), step);
    const int rows = m_grid.model()->rowCount();
    int row = cur.row();
    // A column not beyond the current one means the search went around the end, so the row changes
    // too. With columns 0 and 2 focusable, next from row 4, column 2 goes to row 5, column 0.
    // Equality counts, for a grid with a single focusable column. The last row leads to the first,
    // and the reverse.
    if (rows > 0 && ((step > 0 && col <= cur.column()) || (step < 0 && col >= cur.column())))
        row = ((row + step) % rows + rows) % rows;
    return m_grid.model()->index(row, col);
}

// Stays on the same row: after the last focusable column comes the first one again.
void Grid::nextColumnWrapping()
{
    if (m_model->columnCount() == 0)
        return;
    QModelIndex cur = view()->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    const int col = static_cast<GridView*>(m_view)->focusableColumn(cur.isValid() ? cur.column() : -1, 1);
    m_view->setCurrentIndex(m_model->index(row, col));
}

void Grid::toggleCheck(const QModelIndex& index)
{
    GridColumn* c = m_model->columnAt(index.column());
    db::Dataset* ds = dataset();
    const int r = m_model->datasetRow(index.row());
    if (!c || !ds || r < 0 || m_readOnly || c->readOnly || c->m_fieldIndex < 0)
        return;
    firewall([&] {
        // The edit below acts on the dataset's current row, so the clicked row must become current
        // first. If the move was refused, the block ends here and no other row is changed.
        if (ds->currentRow() != r)
            ds->moveBy(r - ds->currentRow());
        if (ds->currentRow() != r)
            db::abort();
        db::Field& f = ds->field(c->m_fieldIndex);
        if (f.readOnly)
            return;
        // Read before edit, as it decides which value is written. The settings may list several
        // values separated by semicolons, and the first is the one written: with "S;Y" as the
        // checked value, ticking stores S.
        const bool checked = matchesCheckValue(f.asString(), c->valueChecked);
        ds->edit();
        f.setAsString(checked ? c->valueUnchecked.section(QLatin1Char(';'), 0, 0)
                              : c->valueChecked.section(QLatin1Char(';'), 0, 0));
        if (c->immediatePost)
            ds->post();
        if (onCheckChanged)
            onCheckChanged(*c);
    });
}

void Grid::clickButton(GridColumn* column)
{
    if (column && column->buttonEnabled && column->onButtonClick)
        firewall([&] { column->onButtonClick(*column); });
}

// Returning true keeps the event from the view, false lets it pass on. Releases are reported to
// onMouseUp and always passed on.
bool Grid::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease
        && (watched == m_view->viewport() || watched == m_view->horizontalHeader()->viewport())) {
        if (onMouseUp)
            firewall([&] { onMouseUp(); });
        return false;
    }
    if (watched == m_view->horizontalHeader()->viewport())
        return false;
    if (watched == m_view->viewport()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QModelIndex idx = m_view->indexAt(me->position().toPoint());
            GridColumn* c = m_model->columnAt(idx.column());
            if (idx.isValid() && me->button() == Qt::LeftButton && m_model->isGroupRow(idx.row())) {
                // The first press of a double click has already toggled the group, so the double
                // click is swallowed without toggling it back.
                if (e->type() == QEvent::MouseButtonPress) {
                    const QString value = m_model->groupValue(idx.row());
                    setGroupExpanded(value, !isGroupExpanded(value));
                }
                return true;
            }
            if (!idx.isValid() || !c || me->button() != Qt::LeftButton || m_model->isDetailRow(idx.row()))
                return false;
            m_view->setFocus(Qt::MouseFocusReason);
            // The row under the mouse becomes current without scrolling the view, as the
            // view's own press does: a half-hidden row scrolled up would put the next row
            // under the mouse for the rest of this click and for a double click.
            const bool rolagem = m_view->hasAutoScroll();
            m_view->setAutoScroll(false);
            const auto volta = qScopeGuard([&] { m_view->setAutoScroll(rolagem); });
            if (!c->focusable) {
                // Only the row moves: the current cell stays in a column that takes the focus.
                const QModelIndex cur = m_view->currentIndex();
                const GridColumn* atual = m_model->columnAt(cur.column());
                const int coluna = cur.isValid() && atual && atual->focusable
                                       ? cur.column()
                                       : static_cast<GridView*>(m_view)->focusableColumn(idx.column(), 1);
                m_view->setCurrentIndex(m_model->index(idx.row(), coluna));
                return true;
            }
            // Both change handlers run inside this call, so the two tests below can already see
            // whether the row or the column was refused. Without a dataset, -2 matches no row and
            // the click ends there.
            m_view->setCurrentIndex(idx);
            if (m_model->datasetRow(idx.row()) != (dataset() ? dataset()->currentRow() : -2))
                return true;   // the move was refused
            if (m_view->currentIndex().column() != idx.column())
                return true;   // the column's exit refused to leave it
            if (e->type() == QEvent::MouseButtonDblClick && onDblClick) {
                firewall([&] { onDblClick(); });
                return true;
            }
            // A double click without a handler goes on to the view, where it can open the cell's
            // editor.
            if (e->type() != QEvent::MouseButtonPress)
                return false;
            // The click acts at once on check boxes, buttons and links and is then swallowed, so
            // the view does not handle the same press again. Elsewhere in the cell the press
            // passes on.
            if (c->kind == GridColumn::CheckBox) {
                toggleCheck(idx);
                return true;
            }
            if (c->kind == GridColumn::ButtonEdit && m_delegate->hasButton(*c, idx.row())
                && Delegate::buttonRect(m_view->visualRect(idx)).contains(me->position().toPoint())) {
                clickButton(c);
                return true;
            }
            if (c->kind == GridColumn::Hyperlink && c->onHyperlinkClick) {
                firewall([&] { c->onHyperlinkClick(*c); });
                return true;
            }
        }
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (onKeyDown) {
            // The handler works on a copy of the key and sets it to 0 to say the key is used up,
            // which ends the handling here.
            int key = ke->key();
            firewall([&] { onKeyDown(key, ke->modifiers()); });
            if (key == 0)
                return true;
        }
        GridColumn* c = focusedColumn();
        if (ke->key() == Qt::Key_F3 && ke->modifiers() == Qt::NoModifier && c && c->kind == GridColumn::ButtonEdit
            && m_delegate->hasButton(*c, m_view->currentIndex().row())) {
            clickButton(c);
            return true;
        }
        // Plus and minus expand and collapse the current master, but not while a cell is being
        // edited, when they are characters to type.
        if (watched == m_view && m_detailTemplate && (ke->key() == Qt::Key_Plus || ke->key() == Qt::Key_Minus)
            && !static_cast<GridView*>(m_view)->editing() && dataset() && dataset()->active() && !dataset()->isEmpty()) {
            setExpanded(dataset()->currentRow(), ke->key() == Qt::Key_Plus);
            return true;
        }
        if (watched == m_view && ke->key() == Qt::Key_Space && c && c->kind == GridColumn::CheckBox) {
            toggleCheck(m_view->currentIndex());
            return true;
        }
    }
    return false;
}

} // namespace platform::ui
