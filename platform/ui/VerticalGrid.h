#pragma once
// One record as rows (TcxDBVerticalGrid): each row shows a caption and its field's value in
// the current row of a data source; the values can be edited where the field allows it.
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"

#include <QTableView>

namespace platform::ui {

// One record as rows: a caption and its field's value on each row (TcxDBVerticalGrid).
class VerticalGrid : public QTableView, public ReadOnlyControl {
public:
    explicit VerticalGrid(QWidget* parent = nullptr, const QString& name = {});
    ~VerticalGrid() override;
    void setDataSource(db::DataSource* source);
    void addRow(const QString& fieldName, const QString& caption, const QString& displayFormat = {});
    int rowCountShown() const;
    QString valueText(int row) const;
    void setReadOnly(bool on) override;
    bool isReadOnly() const override { return m_readOnly; }

private:
    class Model;
    Model* m_model;
    bool m_readOnly = false;
};

} // namespace platform::ui
