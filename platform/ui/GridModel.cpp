/*
 * Presents a dataset as a table and maps between view rows and dataset rows. rebuild() works out
 * the shown columns, the field indexes and the row map; the other methods read these, so it has to
 * run after a change to columns, filters, sorting, grouping or expansion. Without such settings
 * view and dataset rows are the same and no map is kept. Otherwise m_rows holds one code per view
 * row: 0 and up is a dataset row, -1 a detail row, -2 and below a group header. Edits go through
 * setData, which moves the dataset to the row first.
 */
#include "platform/ui/GridParts.h"

#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"

#include <QMap>

#include <algorithm>

namespace platform::ui {

using db::DataChange;

// Looks at the stored type, not at whether the value could be converted: the text "12" is not a
// number here, so cellText applies no number format to it.
bool isNumber(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int
        || t == QMetaType::Float || t == QMetaType::ULongLong || t == QMetaType::UInt;
}

// ---- GridRow ---------------------------------------------------------------------------------

QVariant GridRow::value(const QString& field) const
{
    // An unknown field name or a row outside the dataset gives a null value, so hooks may ask for
    // either.
    db::Field* f = m_ds.findField(field);
    return f && m_row >= 0 && m_row < m_ds.rowCount() ? m_ds.valueAt(m_row, f->index()) : QVariant();
}

QString GridRow::text(const QString& field) const
{
    return db::valueToString(value(field));
}

// ---- GridModel -----------------------------------------------------------------------------

GridModel::GridModel(Grid& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows; Qt's model rules ask for 0 under a valid parent.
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

// Gives -1 for a column that is hidden or sits in a hidden band, since m_columns holds the shown
// ones.
int GridModel::viewColumn(const GridColumn* column) const
{
    const auto it = std::find(m_columns.begin(), m_columns.end(), column);
    return it == m_columns.end() ? -1 : int(it - m_columns.begin());
}

int GridModel::datasetRow(int viewRow) const
{
    if (viewRow < 0)
        return -1;
    if (m_identity)
        return viewRow < m_datasetRows ? viewRow : -1;
    // The max folds the group codes into -1, so callers test one value for "no dataset row". With
    // m_rows {-2, 4, -1}, view rows 0, 1 and 2 give -1, 4 and -1.
    return viewRow < int(m_rows.size()) ? std::max(-1, m_rows[size_t(viewRow)]) : -1;
}

int GridModel::viewRow(int datasetRow) const
{
    if (datasetRow < 0)
        return -1;
    if (m_identity)
        return datasetRow < m_datasetRows ? datasetRow : -1;
    // A row that is filtered out or lies in a collapsed group has -1 in m_viewOf.
    return datasetRow < int(m_viewOf.size()) ? m_viewOf[size_t(datasetRow)] : -1;
}

bool GridModel::isDetailRow(int viewRow) const
{
    return !m_identity && viewRow >= 0 && viewRow < int(m_rows.size()) && m_rows[size_t(viewRow)] == -1;
}

bool GridModel::isGroupRow(int viewRow) const
{
    return !m_identity && viewRow >= 0 && viewRow < int(m_rows.size()) && m_rows[size_t(viewRow)] <= -2;
}

QString GridModel::groupValue(int viewRow) const
{
    // Undoes the coding made in rebuild(): -2 is group 0, -3 is group 1.
    return isGroupRow(viewRow) ? m_groups.value(-2 - m_rows[size_t(viewRow)]) : QString();
}

// Gives the text for display and also the text that rebuild() compares with the column filters, so
// a change of formatting here changes which rows a filter lets through.
QString GridModel::cellText(const GridColumn& c, const QVariant& v) const
{
    // Check boxes come before the null test because a null value also has a text, the checked or
    // the unchecked one.
    if (c.kind == GridColumn::CheckBox)
        return matchesCheckValue(db::valueToString(v), c.valueChecked) ? c.displayChecked : c.displayUnchecked;
    if (db::isNull(v))
        return {};
    if (c.kind == GridColumn::Lookup)
        return c.m_lookup.value(db::valueToString(v));
    // The column's format wins over the field's. A format applies to numbers and date-times; other
    // values fall through to the plain text below.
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
    // Group rows are answered first: they have no dataset row, so the checks below would return
    // nothing for them.
    if (isGroupRow(index.row())) {
        const QString value = groupValue(index.row());
        if (role == Qt::DisplayRole && index.column() == 0) {
            const QString marker = m_grid.isGroupExpanded(value) ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ");
            return marker + (m_grid.m_groupCaption.isEmpty() ? value : m_grid.m_groupCaption + QStringLiteral(": ") + value);
        }
        if (role == Qt::FontRole) {
            QFont f = m_grid.m_view->font();
            f.setBold(true);
            return f;
        }
        return {};
    }
    const int r = datasetRow(index.row());
    GridColumn* c = columnAt(index.column());
    db::Dataset* ds = m_grid.dataset();
    if (r < 0 || !c || !ds)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        // Check boxes and icon columns return no text, since the check state and the decoration
        // stand in its place.
        if (c->kind == GridColumn::CheckBox || c->m_fieldIndex < 0 || c->onGetCellIcon)
            return {};
        return cellText(*c, ds->valueAt(r, c->m_fieldIndex));
    }
    case Qt::EditRole:
        if (c->m_fieldIndex < 0)
            return {};
        // Dates and lookups hand the editor the raw value, which it formats or matches as a key;
        // the rest are edited as text. setData makes the same split.
        if (c->kind == GridColumn::Date || c->kind == GridColumn::Lookup)
            return ds->valueAt(r, c->m_fieldIndex);
        return db::valueToString(ds->valueAt(r, c->m_fieldIndex));
    case Qt::CheckStateRole:
        if (c->kind != GridColumn::CheckBox)
            return {};
        return c->m_fieldIndex >= 0 && matchesCheckValue(db::valueToString(ds->valueAt(r, c->m_fieldIndex)), c->valueChecked)
            ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
        if (!c->onGetCellIcon)
            return {};
        QIcon icone;
        // If the hook fails before it returns, the icon stays null and the cell shows none.
        firewall([&] { icone = c->onGetCellIcon(GridRow(*ds, r)); });
        return icone.isNull() ? QVariant() : QVariant(icone);
    }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = c->shownAlignment();
        // A column of a field without a declared kind (an expression) aligns each number.
        if (!(c->alignment & Qt::AlignHorizontal_Mask) && c->m_fieldIndex >= 0
            && ds->field(c->m_fieldIndex).kind() == db::FieldKind::Unknown) {
            const int t = ds->valueAt(r, c->m_fieldIndex).typeId();
            // Only the horizontal part changes; the vertical alignment of the column is kept.
            if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
                a = Qt::AlignRight | (a & Qt::AlignVertical_Mask);
        }
        return int(a);
    }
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
        // Leaves early for plain cells, as these roles are asked for at each paint.
        if (!m_grid.onCustomDrawCell && c->kind != GridColumn::Hyperlink)
            return {};
        CellStyle s;
        s.font = m_grid.m_view->font();
        // The dataset's current row counts as selected even when the view's selection lies
        // elsewhere.
        s.selected = r == ds->currentRow()
                     || (m_grid.m_multiSelect && m_grid.view()->selectionModel()->isRowSelected(index.row(), {}));
        // The link look is set before the hook runs, so the hook can override it.
        if (c->kind == GridColumn::Hyperlink) {
            s.text = QColor(Qt::blue);
            s.font.setUnderline(true);
        }
        // The hook runs once for each of the three roles and just one part of its result is used
        // per call, so it should be quick and must not depend on how often it is called.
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
        // Fields read and write the current record, so the dataset must stand on the edited row
        // before the field is touched.
        if (ds->currentRow() != r)
            ds->moveBy(r - ds->currentRow());
        // If the dataset did not arrive at the row, going on would write the value into another
        // record.
        if (ds->currentRow() != r)
            db::abort();
        db::Field& f = ds->field(c->m_fieldIndex);
        const QVariant old = f.value();
        // An unchanged value returns before edit(), so opening and closing an editor does not put
        // the dataset into edit state. Nullness is compared as well, because a null and a non-null
        // value may share the same text.
        if (db::valueToString(old) == db::valueToString(value) && db::isNull(old) == db::isNull(value))
            return;
        QVariant value = valueIn;
        // Validation runs before edit(), so a hook that throws leaves a browsing dataset browsing.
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

// An explicit horizontal alignment is returned untouched. Otherwise number fields go right and the
// rest left, with the vertical part defaulting to centred.
Qt::Alignment GridColumn::shownAlignment() const
{
    if (alignment & Qt::AlignHorizontal_Mask)
        return alignment;
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask ? alignment & Qt::AlignVertical_Mask
                                                                    : Qt::Alignment(Qt::AlignVCenter);
    bool number = false;
    if ((kind == Text || kind == ButtonEdit) && m_grid && m_fieldIndex >= 0) {
        // The field index dates from the last rebuild(), so it is checked against the dataset's
        // present field count.
        if (const db::Dataset* ds = m_grid->dataset(); ds && m_fieldIndex < ds->fieldCount()) {
            const db::FieldKind k = ds->field(m_fieldIndex).kind();
            number = k == db::FieldKind::Integer || k == db::FieldKind::Float || k == db::FieldKind::Decimal;
        }
    }
    return (number ? Qt::AlignRight : Qt::AlignLeft) | vertical;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // The expander of a master row; detail and group rows have none.
        if (!m_grid.m_detailTemplate || role != Qt::DisplayRole)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        const int r = datasetRow(section);
        // Detail and group rows map to -1 and get an empty text instead of an arrow.
        if (r < 0)
            return QString();
        return m_grid.isExpanded(r) ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8");
    }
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
    // Group headers are enabled but cannot be selected or edited.
    if (isGroupRow(index.row()))
        return Qt::ItemIsEnabled;
    GridColumn* c = columnAt(index.column());
    db::Dataset* ds = m_grid.dataset();
    if (!c || !ds || isDetailRow(index.row()) || m_grid.m_readOnly || c->readOnly || c->m_fieldIndex < 0)
        return f;
    // Check boxes and links open no cell editor, so they are never flagged editable.
    if (c->kind == GridColumn::CheckBox || c->kind == GridColumn::Hyperlink)
        return f;
    if (ds->field(c->m_fieldIndex).readOnly)
        return f;
    return f | Qt::ItemIsEditable;
}

// Order matters here: columns and field indexes come first, since the filters need them; then the
// row map; then its inverse, m_viewOf. The whole runs between beginResetModel and endResetModel,
// so views drop their old indexes.
void GridModel::rebuild()
{
    beginResetModel();
    m_columns.clear();
    std::vector<GridColumn*> all;
    for (auto& c : m_grid.m_columns)
        all.push_back(c.get());
    // The stable sort brings the columns of a band together and keeps their order inside it: A, B,
    // C in bands 1, 0, 1 become B, A, C.
    std::stable_sort(all.begin(), all.end(), [](GridColumn* a, GridColumn* b) { return a->band < b->band; });
    db::Dataset* ds = m_grid.dataset();
    const bool active = ds && ds->active();
    for (GridColumn* c : all) {
        db::Field* f = active ? ds->findField(c->fieldName) : nullptr;
        // Hidden columns get their field index too; -1 stands for an unknown field or a closed
        // dataset.
        c->m_fieldIndex = f ? f->index() : -1;
        // A band number outside the existing bands does not hide the column.
        if (c->visible && (c->band < 0 || c->band >= m_grid.bandCount() || m_grid.m_bands[size_t(c->band)].visible))
            m_columns.push_back(c);
    }
    m_datasetRows = active ? ds->rowCount() : 0;
    db::Field* groupField = active && !m_grid.m_groupField.isEmpty() ? ds->findField(m_grid.m_groupField) : nullptr;
    // One of these settings is enough to need a row map. An expanded row counts because its detail
    // row shifts the rows below it.
    bool filtered = bool(m_grid.m_rowPredicate) || !m_grid.m_sortRows.empty() || !m_grid.m_expanded.isEmpty() || groupField;
    for (GridColumn* c : m_columns)
        filtered = filtered || c->m_filter.has_value();
    m_rows.clear();
    m_filtered.clear();
    m_groups.clear();
    m_identity = !filtered;
    if (filtered && active) {
        std::vector<int> order;
        // A sort order whose length differs from the row count no longer fits the dataset, so
        // dataset order is used instead.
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
            // The row must pass the filter of each shown column; a column without a field is not
            // tested.
            for (GridColumn* c : m_columns)
                if (c->m_filter && c->m_fieldIndex >= 0
                    && !c->m_filter->contains(cellText(*c, ds->valueAt(r, c->m_fieldIndex)))) {
                    shown = false;
                    break;
                }
            if (!shown)
                continue;
            if (groupField) {
                // With grouping the surviving rows are only collected here; they enter m_rows
                // below, under their headers.
                m_filtered.push_back(r);
                continue;
            }
            m_rows.push_back(r);
            if (m_grid.m_expanded.contains(r))
                m_rows.push_back(-1);   // the detail row under its master
        }
        if (groupField) {
            // One header per text, in ascending order; the rows keep their order inside.
            QMap<QString, std::vector<int>> groups;
            for (int r : m_filtered)
                groups[db::valueToString(ds->valueAt(r, groupField->index()))].push_back(r);
            // QMap orders its keys by character code, so the texts are sorted again by the user's
            // locale.
            QStringList texts = groups.keys();
            std::stable_sort(texts.begin(), texts.end(),
                             [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
            for (const QString& text : texts) {
                // The code is taken before the text is appended, so the first group gets -2 and
                // the second -3, matching their places in m_groups.
                m_rows.push_back(-2 - int(m_groups.size()));
                m_groups << text;
                // A collapsed group adds its header and nothing more.
                if (!m_grid.m_expandedGroups.contains(text))
                    continue;
                for (int r : groups[text]) {
                    m_rows.push_back(r);
                    if (m_grid.m_expanded.contains(r))
                        m_rows.push_back(-1);
                }
            }
        }
    }
    // The inverse map has one entry per dataset row and starts at -1, meaning not shown. With five
    // dataset rows and m_rows {-2, 4, 1}, entry 4 becomes 1, entry 1 becomes 2 and the rest stay
    // -1.
    m_viewOf.assign(m_identity ? 0 : size_t(m_datasetRows), -1);
    for (size_t i = 0; !m_identity && i < m_rows.size(); ++i)
        if (m_rows[i] >= 0)
            m_viewOf[size_t(m_rows[i])] = int(i);
    endResetModel();
}

} // namespace platform::ui
