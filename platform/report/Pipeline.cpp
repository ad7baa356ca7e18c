/*
 * Walks a table held in memory with a cursor that can be narrowed to the rows matching a master's
 * current row. masterMoved() stores the master's link values and rewinds; first() and next() then
 * step over the rows selected() refuses, so value() reads a matching row or, at the end, null.
 * Until masterMoved() has run, links have no effect.
 */
#include "platform/report/Pipeline.h"

namespace platform::report {

bool Pipeline::hasField(const QString& field) const
{
    return fieldNames().contains(field, Qt::CaseInsensitive);
}

MemoryPipeline::MemoryPipeline(QStringList fields, std::vector<QVariantList> rows)
{
    setRows(std::move(fields), std::move(rows));
}

void MemoryPipeline::setRows(QStringList fields, std::vector<QVariantList> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_pos = 0;
}

void MemoryPipeline::addRow(QVariantList row)
{
    m_rows.push_back(std::move(row));
}

void MemoryPipeline::linkToMaster(const QString& masterField, const QString& detailField)
{
    m_links.emplace_back(masterField, detailField);
}

int MemoryPipeline::fieldIndex(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool MemoryPipeline::selected(int row) const
{
    if (!m_linked)
        return true;
    // m_masterValues runs parallel to m_links, so links are added before masterMoved(), not
    // between it and the walk.
    for (size_t i = 0; i < m_links.size(); ++i) {
        const int col = fieldIndex(m_links[i].second);
        const QVariant v = col >= 0 && col < m_rows[row].size() ? m_rows[row][col] : QVariant();
        // Null matches nothing, not even another null.
        if (v.isNull() || m_masterValues[i].isNull() || v != m_masterValues[i])
            return false;
    }
    return true;
}

void MemoryPipeline::first()
{
    m_pos = 0;
    while (m_pos < rowCount() && !selected(m_pos))
        ++m_pos;
}

void MemoryPipeline::next()
{
    if (m_pos >= rowCount())
        return;
    ++m_pos;
    while (m_pos < rowCount() && !selected(m_pos))
        ++m_pos;
}

bool MemoryPipeline::eof() const
{
    return m_pos >= rowCount();
}

QVariant MemoryPipeline::value(const QString& field) const
{
    const int col = fieldIndex(field);
    // A row may be shorter than the field list; its missing cells read as null.
    if (eof() || col < 0 || col >= m_rows[m_pos].size())
        return {};
    return m_rows[m_pos][col];
}

void MemoryPipeline::masterMoved(const Pipeline& master)
{
    m_masterValues.clear();
    for (const auto& [masterField, detailField] : m_links)
        m_masterValues.push_back(master.value(masterField));
    m_linked = !m_links.empty();
    first();
}

} // namespace platform::report
