/*
 * Lets a report walk a dataset through the Pipeline interface, with the dataset's own cursor as
 * the position. As a detail, masterMoved() narrows the rows to the master's current one and then
 * rewinds through first(). The dataset is held by reference and must outlive the pipeline.
 */
#include "platform/report/DatasetPipeline.h"

#include "platform/db/Dataset.h"

namespace platform::report {

DatasetPipeline::DatasetPipeline(platform::db::Dataset& dataset) : m_dataset(dataset) {}

void DatasetPipeline::linkToMaster(const QString& masterField, const QString& detailField)
{
    m_links.emplace_back(masterField, detailField);
}

void DatasetPipeline::first()
{
    if (!m_dataset.active())
        m_dataset.open();
    m_dataset.first();
}

void DatasetPipeline::next()
{
    m_dataset.next();
}

// A closed or empty dataset counts as ended, so value() answers with an invalid variant instead of
// reading a row.
bool DatasetPipeline::eof() const
{
    return !m_dataset.active() || m_dataset.isEmpty() || m_dataset.eof();
}

QStringList DatasetPipeline::fieldNames() const
{
    return m_dataset.active() ? m_dataset.fieldNames() : QStringList();
}

QVariant DatasetPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    const platform::db::Field* f = m_dataset.findField(field);
    return f ? f->value() : QVariant();
}

QString DatasetPipeline::displayFormat(const QString& field) const
{
    const platform::db::Field* f = m_dataset.active() ? m_dataset.findField(field) : nullptr;
    return f ? f->displayFormat : QString();
}

void DatasetPipeline::masterMoved(const Pipeline& master)
{
    // The callback takes precedence: when it is set, links added by linkToMaster() are ignored.
    if (onMasterMoved) {
        onMasterMoved(m_dataset, master);
        first();
        return;
    }
    if (m_links.empty()) {
        first();
        return;
    }
    // The master's values are copied once per move, in the order of m_links, because the filter
    // compares them by the same index.
    m_masterValues.clear();
    for (const auto& [masterField, detailField] : m_links)
        m_masterValues.push_back(master.value(masterField));
    m_dataset.setFilter([this](platform::db::Dataset& d) {
        for (size_t i = 0; i < m_links.size(); ++i) {
            const platform::db::Field* f = d.findField(m_links[i].second);
            const QVariant v = f ? f->value() : QVariant();
            // A null on either side, or a missing detail field, matches nothing, so a master
            // without a key gets no detail rows.
            if (v.isNull() || m_masterValues[i].isNull() || v != m_masterValues[i])
                return false;
        }
        return true;
    });
    m_dataset.setFiltered(true);
    first();
}

} // namespace platform::report
