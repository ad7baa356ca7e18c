/*
 * Shows a dataset as a column of widgets, one panel per row, made and filled by two callbacks from
 * the window. Events of the data source lead to refresh(), which first matches the number of
 * panels to the rows and then refills them, so a panel belongs to a row position and not to a
 * record.
 */
#include "platform/ui/ControlGrid.h"

#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"

#include <QVBoxLayout>

namespace platform::ui {

using db::DataChange;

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
    // Surplus panels go from the end: with 5 panels and 3 rows the last two are deleted and the
    // first three are reused.
    while (int(d->panels.size()) > rows) {
        delete d->panels.back();
        d->panels.pop_back();
    }
    while (int(d->panels.size()) < rows) {
        QWidget* p = d->make(this);
        d->layout->addWidget(p);
        d->panels.push_back(p);
    }
    // Each fill has its own firewall, so one that raises does not stop the later rows.
    for (int r = 0; r < rows; ++r)
        firewall([&] { d->fill(d->panels[size_t(r)], GridRow(*ds, r)); });
}

} // namespace platform::ui
