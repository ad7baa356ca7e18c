/*
 * Shows the current record of a data source as a table of one column, a row for each added field,
 * with the captions in the vertical header. The nested model keeps the row definitions but no
 * values: it asks the dataset again whenever a cell is read, tested or edited. Changes reported by
 * the binding reset the model, and edits go back through that binding. The model is a Qt child of
 * the view, which deletes it.
 */
#include "platform/ui/VerticalGrid.h"

#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"

#include <QHeaderView>

namespace platform::ui {

using db::DataChange;

class VerticalGrid::Model : public QAbstractTableModel {
public:
    struct Row { QString field; QString caption; QString format; };
    explicit Model(VerticalGrid& grid)
        : QAbstractTableModel(&grid), m_grid(grid), m_binding([this](const DataChange& c) {
              // A reset makes the view read every value again, but it also drops an open cell
              // editor, so it is not done for UpdateData.
              if (c.event != DataChange::UpdateData) {
                  beginResetModel();
                  endResetModel();
              }
          })
    {
    }
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 1; }
    // Looks the field up by name on each call, so no field pointer is kept while the dataset
    // closes or reopens. Callers must expect null: no dataset, an inactive one or a row out of
    // range.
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
        // The row's format counts for numeric kinds only; other fields with a format still show
        // their own display text. A null was returned as empty above, so it never appears as a
        // formatted zero.
        if (!format.isEmpty() && (f->kind() == db::FieldKind::Float || f->kind() == db::FieldKind::Decimal
                                  || f->kind() == db::FieldKind::Integer))
            return text::FormatFloat(format, f->asFloat());
        return f->displayText();
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role == Qt::DisplayRole)
            return text(i.row());
        // The editor starts from the unformatted text, the same one setData() compares with.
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
            // Leaving an editor without a change returns here, before edit() is called.
            if (f->asString() == v.toString())
                return;
            if (!m_binding.edit())
                db::abort();
            f->setAsString(v.toString());
        });
    }
    // Qt requires a change of the rows to stand between these two calls; both the rows and the
    // data source are changed through here.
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
    // Needs no model reset, since flags() reads this member on each query.
    m_readOnly = on;
}

} // namespace platform::ui
