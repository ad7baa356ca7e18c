#include "platform/ui/Grid.h"

#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Localizer.h"

#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

using db::DataChange;

namespace {

constexpr int buttonWidth = 18;

bool matchesValue(const QString& value, const QString& alternatives)
{
    for (const QString& v : alternatives.split(QLatin1Char(';')))
        if (v.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isNumber(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int
        || t == QMetaType::Float || t == QMetaType::ULongLong || t == QMetaType::UInt;
}

// Texts sort as Portuguese readers expect, without regard to case and whatever the locale
// of the process: "Ábaco", "alfa", "Beta".
const QCollator& textCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

int compareValues(const QVariant& a, const QVariant& b)
{
    const bool an = db::isNull(a), bn = db::isNull(b);
    if (an || bn)
        return an == bn ? 0 : an ? -1 : 1;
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

// The table view with the editor commit reachable from the grid.
class GridView : public QTableView {
public:
    using QTableView::QTableView;
    void commitEditor(QWidget* editor) { commitData(editor); }
    bool editing() const { return state() == EditingState; }
};

} // namespace

// ---- GridRow ---------------------------------------------------------------------------------

QVariant GridRow::value(const QString& field) const
{
    db::Field* f = m_ds.findField(field);
    return f && m_row >= 0 && m_row < m_ds.rowCount() ? m_ds.valueAt(m_row, f->index()) : QVariant();
}

QString GridRow::text(const QString& field) const
{
    return db::valueToString(value(field));
}

// ---- the delegate: cell styles, buttons, editors ----------------------------------------------

class Grid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(Grid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        GridColumn* c = m_grid.m_model->columnAt(index.column());
        if (!c || c->kind != GridColumn::ButtonEdit || !hasButton(*c, index.row()))
            return;
        const QRect r = buttonRect(option.rect);
        QStyleOptionButton b;
        b.rect = r;
        b.text = QStringLiteral("…");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
    }

    // The style paints a selected cell in the highlight colours; colours a hook chose for
    // the selected row (the focused row in white on navy) take their place.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(o, index);
        if (!(o->state & QStyle::State_Selected))
            return;
        const QVariant bg = index.data(Qt::BackgroundRole);
        const QVariant fg = index.data(Qt::ForegroundRole);
        for (auto group : {QPalette::Active, QPalette::Inactive}) {
            if (bg.canConvert<QColor>() && bg.value<QColor>().isValid())
                o->palette.setColor(group, QPalette::Highlight, bg.value<QColor>());
            if (fg.canConvert<QColor>() && fg.value<QColor>().isValid())
                o->palette.setColor(group, QPalette::HighlightedText, fg.value<QColor>());
        }
    }

    static QRect buttonRect(const QRect& cell)
    {
        return QRect(cell.right() - buttonWidth + 1, cell.top(), buttonWidth, cell.height());
    }

    bool hasButton(const GridColumn& c, int viewRow) const
    {
        if (!c.showButton)
            return true;
        const int r = m_grid.m_model->datasetRow(viewRow);
        db::Dataset* ds = m_grid.dataset();
        return ds && r >= 0 && c.showButton(GridRow(*ds, r));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        GridColumn* c = m_grid.m_model->columnAt(index.column());
        QWidget* editor = nullptr;
        if (c && c->kind == GridColumn::Memo) {
            editor = new QPlainTextEdit(parent);
        } else if (c && c->kind == GridColumn::Date) {
            auto* line = new QLineEdit(parent);
            line->setObjectName(QStringLiteral("DateEditor"));
            line->setInputMask(QStringLiteral("00/00/0000;_"));
            editor = line;
        } else if (c && c->kind == GridColumn::Lookup) {
            auto* combo = new QComboBox(parent);
            db::Dataset* list = c->lookupSource ? c->lookupSource->dataset() : nullptr;
            db::Field* key = list && list->active() ? list->findField(c->lookupKeyField) : nullptr;
            db::Field* text = list && list->active() ? list->findField(c->lookupListField) : nullptr;
            if (key && text)
                for (int r = 0; r < list->rowCount(); ++r)
                    combo->addItem(db::valueToString(list->valueAt(r, text->index())), list->valueAt(r, key->index()));
            editor = combo;
        } else {
            editor = QStyledItemDelegate::createEditor(parent, option, index);
        }
        if (editor) {
            editor->installEventFilter(&m_grid);
            m_editor = editor;
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
            memo->setPlainText(v.toString());
        else if (editor->objectName() == QLatin1String("DateEditor"))
            static_cast<QLineEdit*>(editor)->setText(
                v.toDateTime().isValid() ? v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
        else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString key = db::valueToString(v);
            for (int i = 0; i < combo->count(); ++i)
                if (db::valueToString(combo->itemData(i)) == key)
                    combo->setCurrentIndex(i);
        } else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(v.toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QVariant v;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
            v = memo->toPlainText();
        else if (editor->objectName() == QLatin1String("DateEditor")) {
            const QString t = static_cast<QLineEdit*>(editor)->text();
            QDate d;
            if (t.contains(QRegularExpression(QStringLiteral("\\d"))) && !firewall([&] { d = text::StrToDate(t); }))
                return;   // not a date: shown, the field keeps its value
            v = d.isNull() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0)));
        } else if (auto* combo = qobject_cast<QComboBox*>(editor))
            v = combo->currentIndex() >= 0 ? combo->itemData(combo->currentIndex()) : QVariant();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            v = line->text();
        model->setData(index, v, Qt::EditRole);
    }

    Grid& m_grid;
    mutable QPointer<QWidget> m_editor;
};

// ---- band row and footer -------------------------------------------------------------------

class Grid::BandHeader : public QWidget {
public:
    explicit BandHeader(Grid& grid) : QWidget(&grid), m_grid(grid) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QHeaderView* h = m_grid.m_view->horizontalHeader();
        const int offset = m_grid.m_view->verticalHeader()->isVisible() ? m_grid.m_view->verticalHeader()->width() : 0;
        for (int b = 0; b < m_grid.bandCount(); ++b) {
            if (!m_grid.m_bands[size_t(b)].visible)
                continue;
            int left = INT_MAX, right = INT_MIN;
            for (int i = 0; i < m_grid.m_model->columnCount(); ++i)
                if (m_grid.m_model->columnAt(i)->band == b) {
                    left = std::min(left, h->sectionViewportPosition(i));
                    right = std::max(right, h->sectionViewportPosition(i) + h->sectionSize(i));
                }
            if (left > right)
                continue;
            QStyleOptionHeader o;
            o.rect = QRect(offset + m_grid.m_view->frameWidth() + left, 0, right - left, height());
            o.text = m_grid.m_bands[size_t(b)].caption;
            o.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &o, &p, this);
        }
    }

private:
    Grid& m_grid;
};

class Grid::Footer : public QWidget {
public:
    explicit Footer(Grid& grid) : QWidget(&grid), m_grid(grid) { setFixedHeight(22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        QHeaderView* h = m_grid.m_view->horizontalHeader();
        const int offset = (m_grid.m_view->verticalHeader()->isVisible() ? m_grid.m_view->verticalHeader()->width() : 0)
                           + m_grid.m_view->frameWidth();
        for (int i = 0; i < m_grid.m_model->columnCount(); ++i) {
            GridColumn* c = m_grid.m_model->columnAt(i);
            if (c->footer.kind == GridSummary::None)
                continue;
            const QRect r(offset + h->sectionViewportPosition(i) + 2, 0, h->sectionSize(i) - 4, height());
            p.drawText(r, int(Qt::AlignRight | Qt::AlignVCenter), m_grid.footerText(c));
        }
    }

private:
    Grid& m_grid;
};

// ---- GridModel -----------------------------------------------------------------------------

GridModel::GridModel(Grid& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_identity ? m_datasetRows : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

GridColumn* GridModel::columnAt(int modelColumn) const
{
    return modelColumn >= 0 && modelColumn < int(m_columns.size()) ? m_columns[size_t(modelColumn)] : nullptr;
}

int GridModel::datasetRow(int viewRow) const
{
    if (viewRow < 0)
        return -1;
    if (m_identity)
        return viewRow < m_datasetRows ? viewRow : -1;
    return viewRow < int(m_rows.size()) ? m_rows[size_t(viewRow)] : -1;
}

int GridModel::viewRow(int datasetRow) const
{
    if (datasetRow < 0)
        return -1;
    if (m_identity)
        return datasetRow < m_datasetRows ? datasetRow : -1;
    return datasetRow < int(m_viewOf.size()) ? m_viewOf[size_t(datasetRow)] : -1;
}

bool GridModel::isDetailRow(int viewRow) const
{
    return !m_identity && viewRow >= 0 && viewRow < int(m_rows.size()) && m_rows[size_t(viewRow)] < 0;
}

QString GridModel::cellText(const GridColumn& c, const QVariant& v) const
{
    if (c.kind == GridColumn::CheckBox)
        return matchesValue(db::valueToString(v), c.valueChecked) ? c.displayChecked : c.displayUnchecked;
    if (db::isNull(v))
        return {};
    if (c.kind == GridColumn::Lookup)
        return c.m_lookup.value(db::valueToString(v));
    QString format = c.displayFormat;
    if (format.isEmpty()) {
        db::Dataset* ds = m_grid.dataset();
        if (ds && c.m_fieldIndex >= 0)
            format = ds->field(c.m_fieldIndex).displayFormat;
    }
    if (!format.isEmpty()) {
        if (isNumber(v))
            return text::FormatFloat(format, v.toDouble());
        if (v.typeId() == QMetaType::QDateTime)
            return text::FormatDateTime(format, v.toDateTime());
    }
    if (c.kind == GridColumn::Date && v.typeId() == QMetaType::QDateTime)
        return text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), v.toDateTime());
    return db::valueToString(v);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const int r = datasetRow(index.row());
    GridColumn* c = columnAt(index.column());
    db::Dataset* ds = m_grid.dataset();
    if (r < 0 || !c || !ds)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        if (c->kind == GridColumn::CheckBox || c->m_fieldIndex < 0)
            return {};
        return cellText(*c, ds->valueAt(r, c->m_fieldIndex));
    }
    case Qt::EditRole:
        if (c->m_fieldIndex < 0)
            return {};
        if (c->kind == GridColumn::Date || c->kind == GridColumn::Lookup)
            return ds->valueAt(r, c->m_fieldIndex);
        return db::valueToString(ds->valueAt(r, c->m_fieldIndex));
    case Qt::CheckStateRole:
        if (c->kind != GridColumn::CheckBox)
            return {};
        return c->m_fieldIndex >= 0 && matchesValue(db::valueToString(ds->valueAt(r, c->m_fieldIndex)), c->valueChecked)
            ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int(c->alignment);
    case Qt::ToolTipRole: {
        QString hint;
        if (c->onGetCellHint)
            firewall([&] { hint = c->onGetCellHint(GridRow(*ds, r)); });
        if (hint.isEmpty() && c->kind == GridColumn::ButtonEdit)
            hint = c->buttonHint;
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!m_grid.onCustomDrawCell && c->kind != GridColumn::Hyperlink)
            return {};
        CellStyle s;
        s.font = m_grid.m_view->font();
        s.selected = r == ds->currentRow()
                     || (m_grid.m_multiSelect && m_grid.m_view->selectionModel()->isRowSelected(index.row(), {}));
        if (c->kind == GridColumn::Hyperlink) {
            s.text = QColor(Qt::blue);
            s.font.setUnderline(true);
        }
        if (m_grid.onCustomDrawCell)
            firewall([&] { m_grid.onCustomDrawCell(GridRow(*ds, r), *c, s); });
        if (role == Qt::BackgroundRole)
            return s.background.isValid() ? QVariant(s.background) : QVariant();
        if (role == Qt::ForegroundRole)
            return s.text.isValid() ? QVariant(s.text) : QVariant();
        return s.font;
    }
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& valueIn, int role)
{
    const QVariant& value = valueIn;
    GridColumn* c = columnAt(index.column());
    const int r = datasetRow(index.row());
    db::Dataset* ds = m_grid.dataset();
    if (!c || r < 0 || !ds || role != Qt::EditRole || c->m_fieldIndex < 0)
        return false;
    return firewall([&] {
        if (ds->currentRow() != r)
            ds->moveBy(r - ds->currentRow());
        if (ds->currentRow() != r)
            db::abort();
        db::Field& f = ds->field(c->m_fieldIndex);
        const QVariant old = f.value();
        if (db::valueToString(old) == db::valueToString(value) && db::isNull(old) == db::isNull(value))
            return;
        QVariant value = valueIn;
        if (c->onValidate)
            c->onValidate(*c, value);
        if (!ds->isEditing())
            ds->edit();
        if (c->kind == GridColumn::Date || c->kind == GridColumn::Lookup)
            f.setValue(value);
        else
            f.setAsString(value.toString());
    });
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    GridColumn* c = columnAt(section);
    if (!c)
        return {};
    if (role == Qt::DisplayRole)
        return c->caption;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    GridColumn* c = columnAt(index.column());
    db::Dataset* ds = m_grid.dataset();
    if (!c || !ds || isDetailRow(index.row()) || m_grid.m_readOnly || c->readOnly || c->m_fieldIndex < 0)
        return f;
    if (c->kind == GridColumn::CheckBox || c->kind == GridColumn::Hyperlink)
        return f;
    if (ds->field(c->m_fieldIndex).readOnly)
        return f;
    return f | Qt::ItemIsEditable;
}

void GridModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    std::vector<GridColumn*> all;
    for (auto& c : m_grid.m_columns)
        all.push_back(c.get());
    std::stable_sort(all.begin(), all.end(), [](GridColumn* a, GridColumn* b) { return a->band < b->band; });
    db::Dataset* ds = m_grid.dataset();
    const bool active = ds && ds->active();
    for (GridColumn* c : all) {
        db::Field* f = active ? ds->findField(c->fieldName) : nullptr;
        c->m_fieldIndex = f ? f->index() : -1;
        if (c->visible && (c->band < 0 || c->band >= m_grid.bandCount() || m_grid.m_bands[size_t(c->band)].visible))
            m_columns.push_back(c);
    }
    m_datasetRows = active ? ds->rowCount() : 0;
    bool filtered = bool(m_grid.m_rowPredicate) || !m_grid.m_sortRows.empty() || !m_grid.m_expanded.isEmpty();
    for (GridColumn* c : m_columns)
        filtered = filtered || c->m_filter.has_value();
    m_rows.clear();
    m_identity = !filtered;
    if (filtered && active) {
        std::vector<int> order;
        if (!m_grid.m_sortRows.empty() && int(m_grid.m_sortRows.size()) == m_datasetRows)
            order = m_grid.m_sortRows;
        else {
            order.resize(size_t(m_datasetRows));
            for (int i = 0; i < m_datasetRows; ++i)
                order[size_t(i)] = i;
        }
        for (int r : order) {
            if (m_grid.m_rowPredicate && !m_grid.m_rowPredicate(r))
                continue;
            bool shown = true;
            for (GridColumn* c : m_columns)
                if (c->m_filter && c->m_fieldIndex >= 0
                    && !c->m_filter->contains(cellText(*c, ds->valueAt(r, c->m_fieldIndex)))) {
                    shown = false;
                    break;
                }
            if (!shown)
                continue;
            m_rows.push_back(r);
            if (m_grid.m_expanded.contains(r))
                m_rows.push_back(-1);   // the detail row under its master
        }
    }
    m_viewOf.assign(m_identity ? 0 : size_t(m_datasetRows), -1);
    for (size_t i = 0; !m_identity && i < m_rows.size(); ++i)
        if (m_rows[i] >= 0)
            m_viewOf[size_t(m_rows[i])] = int(i);
    endResetModel();
}

// ---- Grid ------------------------------------------------------------------------------------

QString Grid::caption(const QString& key, const QString& fallback)
{
    return localizer().text(QStringLiteral("Grid"), key, fallback);
}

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
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    setFocusProxy(m_view);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int s) { headerClicked(s); });
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        GridColumn* c = m_model->columnAt(m_view->horizontalHeader()->logicalIndexAt(pos));
        if (!c)
            return;
        std::unique_ptr<QMenu> menu(filterMenu(c, this));
        menu->exec(m_view->horizontalHeader()->mapToGlobal(pos));
    });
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
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { currentChangedInView(current); });
}

Grid::~Grid()
{
    if (m_source)
        m_source->disconnect(m_listener);
}

db::Dataset* Grid::dataset() const
{
    return m_source && m_source->enabled() ? m_source->dataset() : nullptr;
}

void Grid::setDataSource(db::DataSource* source)
{
    if (m_source)
        m_source->disconnect(m_listener);
    m_source = source;
    if (m_source)
        m_listener = m_source->connect([this](const DataChange& c) { dataChanged(c); });
    rebuildRows();
}

GridColumn* Grid::addColumn(const QString& fieldName, const QString& caption, GridColumn::Kind kind,
                            const QString& name)
{
    auto c = std::make_unique<GridColumn>();
    c->fieldName = fieldName;
    c->caption = caption.isEmpty() ? fieldName : caption;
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
    m_sortColumn = nullptr;
    columnsChanged();
}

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

void Grid::columnsChanged()
{
    reloadLookups();
    rebuildRows();
}

void Grid::layoutColumns()
{
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_view->setColumnWidth(i, m_model->columnAt(i)->width);
    m_bandHeader->setVisible(!m_bands.empty());
    m_bandHeader->update();
}

void Grid::rebuildRows()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    m_model->rebuild();
    layoutColumns();
    m_footerDirty = true;
    m_footer->update();
    placeDetails();
    m_syncing = wasSyncing;
    syncCurrentFromDataset();
}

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
    case DataChange::Destroyed:
        m_source = nullptr;
        rebuildRows();
        break;
    case DataChange::UpdateData:
        if (m_delegate->m_editor && static_cast<GridView*>(m_view)->editing())
            static_cast<GridView*>(m_view)->commitEditor(m_delegate->m_editor);
        break;
    case DataChange::CurrentChanged:
        syncCurrentFromDataset();
        break;
    case DataChange::RowChanged:
    case DataChange::FieldChanged: {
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
                if (c.event == DataChange::RowInserted)
                    kept.insert(r >= c.row ? r + 1 : r);
                else if (c.event == DataChange::RowRemoved && r != c.row)
                    kept.insert(r > c.row ? r - 1 : r);
                else if (c.event == DataChange::RowsReset && r < rows)
                    kept.insert(r);
            }
            m_expanded = kept;
        }
        m_sortRows.clear();
        if (m_sortColumn && dataset() && dataset()->active())
            sortBy(m_sortColumn, m_sortColumn->m_sortOrder);
        else
            rebuildRows();
    }
}

void Grid::syncCurrentFromDataset()
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || m_syncing)
        return;
    const int vr = m_model->viewRow(ds->currentRow());
    if (vr < 0)
        return;
    const int col = std::max(0, m_view->currentIndex().column());
    const QModelIndex idx = m_model->index(vr, std::min(col, std::max(0, m_model->columnCount() - 1)));
    if (idx == m_view->currentIndex())
        return;
    m_syncing = true;
    const auto flags = m_multiSelect ? QItemSelectionModel::NoUpdate
                                     : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    m_view->selectionModel()->setCurrentIndex(idx, flags);
    m_syncing = false;
}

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
    m_syncing = true;
    firewall([&] { ds->moveBy(r - ds->currentRow()); });
    m_syncing = false;
    syncCurrentFromDataset();   // a refused move puts the grid back on the dataset's row
}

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
            std::stable_sort(m_sortRows.begin(), m_sortRows.end(), [&](int a, int b) {
                const int cmp = compareValues(ds->valueAt(a, fi), ds->valueAt(b, fi));
                return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
            });
        }
    }
    rebuildRows();
    const int section = [&] {
        for (int i = 0; i < m_model->columnCount(); ++i)
            if (m_model->columnAt(i) == column)
                return i;
        return -1;
    }();
    m_view->horizontalHeader()->setSortIndicatorShown(section >= 0);
    if (section >= 0)
        m_view->horizontalHeader()->setSortIndicator(section, order);
}

bool Grid::isSortedAscending(GridColumn* column) const
{
    return column && column->m_sorted && column->m_sortOrder == Qt::AscendingOrder;
}

int Grid::shownRowCount() const
{
    if (m_expanded.isEmpty())
        return m_model->rowCount();   // no detail rows among them
    int n = 0;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (!m_model->isDetailRow(i))
            ++n;
    return n;
}

int Grid::datasetRow(int shownRow) const
{
    if (m_expanded.isEmpty())
        return m_model->datasetRow(shownRow);
    int n = -1;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (!m_model->isDetailRow(i) && ++n == shownRow)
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

void Grid::forEachShownRow(const std::function<void()>& f)
{
    std::vector<int> rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (!m_model->isDetailRow(i))
            rows.push_back(m_model->datasetRow(i));
    visitRows(dataset(), rows, f);
}

void Grid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

std::vector<int> Grid::selectedRows() const
{
    std::vector<int> out;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        if (int r = m_model->datasetRow(i.row()); r >= 0)
            out.push_back(r);
    std::sort(out.begin(), out.end());
    return out;
}

void Grid::forEachSelectedRow(const std::function<void()>& f)
{
    visitRows(dataset(), selectedRows(), f);
}

void Grid::selectAll()
{
    m_view->selectAll();
}

void Grid::clearSelection()
{
    m_view->clearSelection();
}

void Grid::setColumnFilter(GridColumn* column, const QStringList& shownTexts)
{
    if (!column)
        return;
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

QMenu* Grid::filterMenu(GridColumn* column, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("FilterMenu"));
    menu->addAction(caption(QStringLiteral("FilterAll"), QStringLiteral("(Todos)")), this,
                    [this, column] { clearColumnFilter(column); });
    menu->addSeparator();
    const QStringList texts = distinctTexts(column);
    for (const QString& t : texts) {
        QAction* a = menu->addAction(t.isEmpty() ? caption(QStringLiteral("FilterBlanks"), QStringLiteral("(Vazios)")) : t);
        a->setCheckable(true);
        a->setChecked(!column->m_filter || column->m_filter->contains(t));
        connect(a, &QAction::toggled, this, [this, column, t, texts](bool on) {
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
    m_footerValues.assign(m_columns.size(), QVariant());
    db::Dataset* ds = dataset();
    if (!ds || !ds->active())
        return;
    std::vector<int> rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (!m_model->isDetailRow(i))
            rows.push_back(m_model->datasetRow(i));
    for (size_t ci = 0; ci < m_columns.size(); ++ci) {
        GridColumn& c = *m_columns[ci];
        if (c.footer.kind == GridSummary::None)
            continue;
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

QVariant Grid::footerValue(GridColumn* column) const
{
    if (m_footerDirty)
        const_cast<Grid*>(this)->recomputeFooter();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column)
            return i < m_footerValues.size() ? m_footerValues[i] : QVariant();
    return {};
}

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

Grid* Grid::setDetailLevel(db::DataSource* detail, const QString& masterKeyField, const QString& detailKeyField)
{
    m_detailSource = detail;
    m_masterKey = masterKeyField;
    m_detailKey = detailKeyField;
    m_detailTemplate = std::make_unique<Grid>(nullptr, objectName() + QStringLiteral("_Detail"));
    return m_detailTemplate.get();
}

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

struct Grid::DetailRow {};

void Grid::placeDetails()
{
    db::Dataset* ds = dataset();
    if (!m_detailTemplate || !ds || !ds->active())
        return;
    db::Field* masterKey = ds->findField(m_masterKey);
    for (int i = 0; i < m_model->rowCount(); ++i) {
        if (!m_model->isDetailRow(i))
            continue;
        const int master = m_model->datasetRow(i - 1);
        m_view->setSpan(i, 0, 1, std::max(1, m_model->columnCount()));
        auto* detail = dynamic_cast<Grid*>(m_view->indexWidget(m_model->index(i, 0)));
        if (!detail) {
            detail = new Grid(nullptr, m_detailTemplate->objectName());
            for (auto& tc : m_detailTemplate->m_columns) {
                GridColumn* c = detail->addColumn(tc->fieldName, tc->caption, tc->kind, tc->name);
                *c = *tc;
                c->m_grid = detail;
            }
            const QString key = masterKey ? db::valueToString(ds->valueAt(master, masterKey->index())) : QString();
            const QString detailKey = m_detailKey;
            db::DataSource* source = m_detailSource;
            detail->m_rowPredicate = [source, detailKey, key](int r) {
                db::Dataset* d = source ? source->dataset() : nullptr;
                db::Field* f = d ? d->findField(detailKey) : nullptr;
                return f && db::valueToString(d->valueAt(r, f->index())) == key;
            };
            detail->setDataSource(m_detailSource);
            m_view->setIndexWidget(m_model->index(i, 0), detail);
        }
        const int rows = detail->m_model->rowCount();
        m_view->setRowHeight(i, std::min(400, 30 + (rows + 1) * m_view->verticalHeader()->defaultSectionSize()));
    }
}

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
    m_readOnly = on;
    m_view->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                               : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);
}

GridColumn* Grid::focusedColumn() const
{
    return m_model->columnAt(m_view->currentIndex().column());
}

void Grid::nextColumnWrapping()
{
    if (m_model->columnCount() == 0)
        return;
    QModelIndex cur = m_view->currentIndex();
    const int row = cur.isValid() ? cur.row() : 0;
    const int col = cur.isValid() ? (cur.column() + 1) % m_model->columnCount() : 0;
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
        if (ds->currentRow() != r)
            ds->moveBy(r - ds->currentRow());
        if (ds->currentRow() != r)
            db::abort();
        db::Field& f = ds->field(c->m_fieldIndex);
        if (f.readOnly)
            return;
        const bool checked = matchesValue(f.asString(), c->valueChecked);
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
    if (column && column->onButtonClick)
        firewall([&] { column->onButtonClick(*column); });
}

bool Grid::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_view->viewport()) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QModelIndex idx = m_view->indexAt(me->position().toPoint());
            GridColumn* c = m_model->columnAt(idx.column());
            if (!idx.isValid() || !c || me->button() != Qt::LeftButton || m_model->isDetailRow(idx.row()))
                return false;
            m_view->setFocus(Qt::MouseFocusReason);
            m_view->setCurrentIndex(idx);
            if (m_model->datasetRow(idx.row()) != (dataset() ? dataset()->currentRow() : -2))
                return true;   // the move was refused
            if (e->type() == QEvent::MouseButtonDblClick && onDblClick) {
                firewall([&] { onDblClick(); });
                return true;
            }
            if (e->type() != QEvent::MouseButtonPress)
                return false;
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
        if (watched == m_view && ke->key() == Qt::Key_Space && c && c->kind == GridColumn::CheckBox) {
            toggleCheck(m_view->currentIndex());
            return true;
        }
    }
    return false;
}

// ---- VerticalGrid ------------------------------------------------------------------------------

class VerticalGrid::Model : public QAbstractTableModel {
public:
    struct Row { QString field; QString caption; QString format; };
    explicit Model(VerticalGrid& grid)
        : QAbstractTableModel(&grid), m_grid(grid), m_binding([this](const DataChange& c) {
              if (c.event != DataChange::UpdateData) {
                  beginResetModel();
                  endResetModel();
              }
          })
    {
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 1; }
    db::Field* field(int row) const
    {
        db::Dataset* ds = m_binding.dataset();
        return ds && ds->active() && row >= 0 && row < int(rows.size()) ? ds->findField(rows[size_t(row)].field) : nullptr;
    }
    QString text(int row) const
    {
        db::Field* f = field(row);
        if (!f || f->isNull())
            return {};
        const QString& format = rows[size_t(row)].format;
        if (!format.isEmpty() && (f->kind() == db::FieldKind::Float || f->kind() == db::FieldKind::Decimal
                                  || f->kind() == db::FieldKind::Integer))
            return text::FormatFloat(format, f->asFloat());
        return f->displayText();
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole)
            return text(i.row());
        if (role == Qt::EditRole)
            return field(i.row()) ? field(i.row())->asString() : QString();
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        if (o == Qt::Vertical)
            return section < int(rows.size()) ? rows[size_t(section)].caption : QString();
        return QString();
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override
    {
        db::Field* f = field(i.row());
        Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return f && !f->readOnly && !m_grid.m_readOnly ? fl | Qt::ItemIsEditable : fl;
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        db::Field* f = field(i.row());
        if (!f || role != Qt::EditRole)
            return false;
        return firewall([&] {
            if (f->asString() == v.toString())
                return;
            if (!m_binding.edit())
                db::abort();
            f->setAsString(v.toString());
        });
    }
    void reset(const std::function<void()>& change)
    {
        beginResetModel();
        change();
        endResetModel();
    }
    VerticalGrid& m_grid;
    FieldBinding m_binding;
    std::vector<Row> rows;
};

VerticalGrid::VerticalGrid(QWidget* parent, const QString& name) : QTableView(parent), m_model(new Model(*this))
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TcxDBVerticalGrid");
    setModel(m_model);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

VerticalGrid::~VerticalGrid() = default;

void VerticalGrid::setDataSource(db::DataSource* source)
{
    m_model->reset([&] { m_model->m_binding.setDataSource(source); });
}

void VerticalGrid::addRow(const QString& fieldName, const QString& caption, const QString& displayFormat)
{
    m_model->reset([&] { m_model->rows.push_back({fieldName, caption, displayFormat}); });
}

int VerticalGrid::rowCountShown() const
{
    return m_model->rowCount();
}

QString VerticalGrid::valueText(int row) const
{
    return m_model->text(row);
}

void VerticalGrid::setReadOnly(bool on)
{
    m_readOnly = on;
}

// ---- ControlGrid -------------------------------------------------------------------------------

struct ControlGrid::Private {
    MakePanel make;
    FillPanel fill;
    std::unique_ptr<FieldBinding> binding;
    QVBoxLayout* layout = nullptr;
    std::vector<QWidget*> panels;
};

ControlGrid::ControlGrid(QWidget* parent, const QString& name, MakePanel make, FillPanel fill)
    : QWidget(parent), d(std::make_unique<Private>())
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TDBCtrlGrid");
    d->make = std::move(make);
    d->fill = std::move(fill);
    d->layout = new QVBoxLayout(this);
    d->binding = std::make_unique<FieldBinding>([this](const DataChange& c) {
        if (c.event != DataChange::UpdateData && c.event != DataChange::CurrentChanged)
            refresh();
    });
}

ControlGrid::~ControlGrid() = default;

void ControlGrid::setDataSource(db::DataSource* source)
{
    d->binding->setDataSource(source);
    refresh();
}

int ControlGrid::panelCount() const
{
    return int(d->panels.size());
}

QWidget* ControlGrid::panel(int index) const
{
    return index >= 0 && index < panelCount() ? d->panels[size_t(index)] : nullptr;
}

void ControlGrid::refresh()
{
    db::Dataset* ds = d->binding->dataset();
    const int rows = ds && ds->active() ? ds->rowCount() : 0;
    while (int(d->panels.size()) > rows) {
        delete d->panels.back();
        d->panels.pop_back();
    }
    while (int(d->panels.size()) < rows) {
        QWidget* p = d->make(this);
        d->layout->addWidget(p);
        d->panels.push_back(p);
    }
    for (int r = 0; r < rows; ++r)
        firewall([&] { d->fill(d->panels[size_t(r)], GridRow(*ds, r)); });
}

} // namespace platform::ui
