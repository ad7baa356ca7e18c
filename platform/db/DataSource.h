#pragma once
// The link between one dataset and everything that shows or follows it: data-aware
// controls, grid models, detail queries. Any number of data sources may name one dataset,
// and any number of listeners may hear one data source.
//
// What a listener hears (DataChange::event):
//   StateChanged   the dataset's state changed (opened, closed, edit, insert, browse)
//   RowsReset      everything may have changed: reread rowCount() and every row
//   RowInserted    a row appeared at `row` (a new row being inserted, or a cancelled
//                  delete coming back)
//   RowRemoved     the row at `row` went away (deleted, insert cancelled, filtered out)
//   RowChanged     the row at `row` holds other values (posted, cancelled, reverted)
//   CurrentChanged the cursor moved to `row`
//   FieldChanged   `field` of the current row was written
//   UpdateData     the dataset is about to post: controls write their pending text now
//   Destroyed      the data source is going away: forget it
// Nothing is heard between Dataset::disableControls() and the matching enableControls(),
// which then sends RowsReset and StateChanged.
#include "platform/db/Dataset.h"

#include <functional>
#include <vector>

namespace platform::db {

struct DataChange {
    enum Event { StateChanged, RowsReset, RowInserted, RowRemoved, RowChanged, CurrentChanged,
                 FieldChanged, UpdateData, Destroyed };
    Event event;
    int row = -1;
    Field* field = nullptr;
};

class DataSource {
public:
    explicit DataSource(Dataset* dataset = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);

    // A disabled data source passes nothing on (its controls show nothing).
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);

    DatasetState state() const;   // Inactive when there is no dataset or it is disabled

    using Listener = std::function<void(const DataChange&)>;
    int connect(Listener listener);          // returns an id for disconnect
    void disconnect(int id);

    // The original platform's three events, for windows that react to them.
    std::function<void(DataSource&)> onStateChange;
    std::function<void(DataSource&, Field*)> onDataChange;   // nullptr: the row, not a field
    std::function<void(DataSource&)> onUpdateData;

    // Called by the dataset.
    void deliver(const DataChange& change);

private:
    friend class Dataset;
    void forward(const DataChange& change);
    Dataset* m_dataset = nullptr;
    bool m_enabled = true;
    int m_nextId = 1;
    std::vector<std::pair<int, Listener>> m_listeners;
};

} // namespace platform::db
