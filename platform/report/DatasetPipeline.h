#pragma once
// A pipeline over a dataset of the database layer (Query, MemTable, StoredProc). The
// report walks the dataset's own cursor, so it ends past the last row.
//
// As a detail pipeline it follows its master in one of two ways:
//   - linkToMaster(): the dataset's filter keeps the rows whose link fields equal the
//     master's values (for memory tables and queries that read every detail row);
//   - onMasterMoved: the caller re-selects the rows, typically binding the master's key to
//     the detail query's parameter and reopening it.
#include "platform/report/Pipeline.h"

#include <functional>
#include <utility>
#include <vector>

namespace platform::db {
class Dataset;
}

namespace platform::report {

class DatasetPipeline : public Pipeline {
public:
    explicit DatasetPipeline(platform::db::Dataset& dataset);

    void linkToMaster(const QString& masterField, const QString& detailField);
    std::function<void(platform::db::Dataset& detail, const Pipeline& master)> onMasterMoved;

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override;
    QVariant value(const QString& field) const override;
    QString displayFormat(const QString& field) const override;
    void masterMoved(const Pipeline& master) override;

    platform::db::Dataset& dataset() const { return m_dataset; }

private:
    platform::db::Dataset& m_dataset;
    std::vector<std::pair<QString, QString>> m_links;
    QVariantList m_masterValues;
};

} // namespace platform::report
