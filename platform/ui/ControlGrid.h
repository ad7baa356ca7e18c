#pragma once
// Record panels one under another (TDBCtrlGrid): the window makes a panel per row of the
// data source and fills it from that row.
#include "platform/db/DataSource.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace platform::ui {

class GridRow;

// Record panels one under another, each filled from one row (TDBCtrlGrid).
class ControlGrid : public QWidget {
public:
    using MakePanel = std::function<QWidget*(QWidget* parent)>;
    using FillPanel = std::function<void(QWidget* panel, const GridRow& row)>;
    ControlGrid(QWidget* parent, const QString& name, MakePanel make, FillPanel fill);
    ~ControlGrid() override;
    void setDataSource(db::DataSource* source);
    int panelCount() const;
    QWidget* panel(int index) const;
    void refresh();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::ui
