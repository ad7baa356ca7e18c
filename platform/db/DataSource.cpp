#include "platform/db/DataSource.h"

#include <QVarLengthArray>

#include <algorithm>

namespace platform::db {

DataSource::DataSource(Dataset* dataset)
{
    setDataset(dataset);
}

DataSource::~DataSource()
{
    forward({DataChange::Destroyed});
    if (m_dataset)
        m_dataset->detachDataSource(this);
}

void DataSource::setDataset(Dataset* dataset)
{
    if (m_dataset == dataset)
        return;
    if (m_dataset)
        m_dataset->detachDataSource(this);
    m_dataset = dataset;
    if (m_dataset)
        m_dataset->attachDataSource(this);
    const int row = m_dataset ? m_dataset->currentRow() : -1;
    deliver({DataChange::RowsReset, row});
    deliver({DataChange::StateChanged, row});
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    const int row = m_dataset ? m_dataset->currentRow() : -1;
    forward({DataChange::RowsReset, row});
    forward({DataChange::StateChanged, row});
}

DatasetState DataSource::state() const
{
    return m_dataset && m_enabled ? m_dataset->state() : DatasetState::Inactive;
}

int DataSource::connect(Listener listener)
{
    const int id = m_nextId++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void DataSource::disconnect(int id)
{
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto& l) { return l.first == id; }),
                      m_listeners.end());
}

void DataSource::deliver(const DataChange& change)
{
    if (m_enabled || change.event == DataChange::Destroyed)
        forward(change);
}

void DataSource::forward(const DataChange& change)
{
    switch (change.event) {
    case DataChange::StateChanged:
        if (onStateChange)
            onStateChange(*this);
        break;
    case DataChange::FieldChanged:
        if (onDataChange)
            onDataChange(*this, change.field);
        break;
    case DataChange::UpdateData:
        if (onUpdateData)
            onUpdateData(*this);
        break;
    case DataChange::Destroyed:
        break;
    default:
        if (onDataChange)
            onDataChange(*this, nullptr);
        break;
    }
    // A listener may disconnect itself (or another) while hearing, and one connected while
    // hearing hears from the next change on: the ids of those listening now are taken first,
    // and each is found again before it hears. The list stays in the order of its ids
    // (connect appends a larger one), so finding one is a binary search: a window's data
    // source has hundreds of bound controls, and every field written tells each of them.
    QVarLengthArray<int, 128> ids;
    ids.reserve(qsizetype(m_listeners.size()));
    for (const auto& l : m_listeners)
        ids.append(l.first);
    for (const int id : ids) {
        const auto it = std::lower_bound(m_listeners.begin(), m_listeners.end(), id,
                                         [](const auto& l, int wanted) { return l.first < wanted; });
        if (it == m_listeners.end() || it->first != id)
            continue;
        const Listener listener = it->second;   // the list may change while it runs
        listener(change);
    }
}

} // namespace platform::db
