#pragma once
// The event core shared by Query, MemTable and StoredProc: a cache of rows with a cursor,
// the states Inactive/Browse/Edit/Insert, the record operations and their events, bookmarks,
// locate, a predicate filter, cached updates and the data sources bound to the dataset.
//
// Events are plain std::function members, replaceable at any time, and fire whether a
// control or code starts the operation. An event that throws (Abort for a silent refusal)
// stops the operation; the dataset is left as the original platform left it:
//   BeforeInsert/BeforeEdit/BeforeDelete/BeforeScroll/BeforeCancel: nothing changed;
//   OnNewRecord: the insert is undone, the dataset is back in Browse;
//   BeforePost, a required field or the write itself: the row stays in Edit or Insert.
// Navigation, Insert, Edit on another row, Locate and ApplyUpdates first post a row being
// edited (when it was changed; an unchanged one is cancelled).
//
// Storage: the rows a query read stay packed in a RowStore (typed 8-byte cells, texts as
// UTF-8, dates as day numbers) until one is written; written and added rows are values in
// fixed blocks (growing never moves what was read). Fields read the current row by
// position, so reading is O(1) and a name is a hash lookup once (keep the Field&).
#include "platform/db/DatasetBase.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/RowStore.h"

#include <QHash>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform::db {

class Database;
class DataSource;
class Statement;

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class UpdateKind { Modify, Insert, Delete };

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// A row kept for a later return. Stays usable across a close and reopen (it names the
// n-th row read), as bookmarks of the original platform did.
struct Bookmark {
    int record = -1;
    bool isNull() const { return record < 0; }
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

class Dataset : public DatasetBase {
public:
    using Event = std::function<void(Dataset&)>;

    ~Dataset() override;
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    // --- state
    DatasetState state() const { return m_state; }
    bool active() const override { return m_state != DatasetState::Inactive; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }
    // The current row was written since Edit/Insert (OnNewRecord's defaults do not count).
    bool modified() const { return m_modified; }

    void open();
    void close() override;
    void setActive(bool on) { on ? open() : close(); }

    // --- record operations
    void insert();          // a new row before the current one
    void append();          // a new row at the end
    void edit();            // an empty dataset inserts instead
    void post();            // nothing to do outside Edit/Insert
    void cancel();
    void remove();          // Delete: the current row (cancels a row being inserted)
    void deleteRecord() { remove(); }

    // --- navigation
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);            // rows actually moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const;                   // 1-based; 0 when empty
    void setRecNo(int recNo);
    int recordCount() const;             // visible rows, the row being inserted not counted
    bool isEmpty() const;

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b) const;
    void gotoBookmark(const Bookmark& b);   // Error when the row is no longer there

    // Fields named in "A;B" (any case) equal to values. Partial and case-insensitive apply to
    // text fields; other kinds compare by value. Moves (with the scroll events) when found.
    bool locate(const QString& fieldNames, const std::vector<QVariant>& values,
                LocateOptions options = {});
    bool locate(const QString& fieldName, const QVariant& value, LocateOptions options = {})
    {
        return locate(fieldName, std::vector<QVariant>{value}, options);
    }

    // Rows for which the predicate answers true; it reads the candidate row through the
    // fields. Changing it while filtered re-filters and goes to the first row.
    void setFilter(std::function<bool(Dataset&)> predicate);
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void refilter();                    // re-run the filter (rows changed by code)

    // Data sources hear nothing between these; the last enable tells them everything changed.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- fields
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    Field& field(int index) const;               // Error when out of range
    Field& fieldByName(const QString& name) const;  // any case; Error when absent
    Field* findField(const QString& name) const;    // nullptr when absent
    QStringList fieldNames() const;
    Field& operator[](const QString& name) const { return fieldByName(name); }
    // A column that exists only in the cache (joined or computed values written by code);
    // kept across close and reopen, placed after the columns of the result.
    Field& addCalculatedField(const QString& name, FieldKind kind, int size = 0);

    // --- random access for grid models (no cursor move, no events). Row numbers count the
    // row being inserted, which sits at currentRow().
    int rowCount() const;
    int currentRow() const;
    QVariant valueAt(int row, int column) const;
    UpdateStatus updateStatusAt(int row) const;

    // --- cached updates
    bool cachedUpdates() const { return m_cachedUpdates; }
    void setCachedUpdates(bool on);
    bool updatesPending() const;
    UpdateStatus updateStatus() const;          // of the current row
    // Writes every pending change through the dataset's writer (a Query's update object),
    // in row order, inside the database's open transaction or one of its own. On failure
    // nothing is marked applied: the changes stay pending and the error is raised.
    // A row being edited is posted first.
    void applyUpdates();
    void commitUpdates();                       // the applied changes become the stored rows
    void cancelUpdates();                       // back to the stored rows
    void revertRecord();                        // the current row back to its stored values

    // The current row differs from what is stored: a blob written in this edit; in Edit a
    // field whose text differs from its old value's; in Insert a field that is not NULL.
    bool recordDiffersFromStored() const;

    // --- events
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    // Runs for each row as it is read or posted, with the row's fields writable; for
    // calculated fields.
    Event onCalcFields;

    // --- for Field and DataSource
    const QVariant& currentValue(int column) const
    {
        // The common case (browsing a row) inline: fields are read in tight loops.
        if (m_probe < 0 && m_state == DatasetState::Browse && column >= 0 && column < m_width
            && !m_view.empty())
            return recordCells(m_view[size_t(m_cur)])[column];
        return currentValueSlow(column);
    }
    // The current row's position in rowStore() while the dataset browses a row still packed
    // there; -1 otherwise (then read currentValue()).
    int packedCurrentRow() const
    {
        if (m_probe >= 0 || m_state != DatasetState::Browse || m_view.empty())
            return -1;
        const int r = m_view[size_t(m_cur)];
        return size_t(r) < m_packed.size() && m_packed[size_t(r)] ? r : -1;
    }
    const RowStore& rowStore() const { return m_store; }
    QVariant storedValue(int column) const;
    void writeField(Field& field, const QVariant& value);
    void attachDataSource(DataSource* ds);
    void detachDataSource(DataSource* ds);

protected:
    Dataset();

    // Subclass hooks.
    virtual void doOpen() = 0;        // defineFields(...) then appendRow(...) for each row
    virtual void doClose() {}
    virtual bool canModify() const { return true; }
    // A post or delete outside cached updates: write it now (fields show the row). Throwing
    // leaves the row as it was.
    virtual void writeDirect(UpdateKind) {}
    // Writes one cached change (fields show the row, oldValue its stored values).
    virtual void applyRecord(UpdateKind kind);
    virtual Database* database() const { return nullptr; }

    // Field layout, called from doOpen(): a field of the same name keeps its object.
    void beginFields();
    Field& defineField(const QString& name, FieldKind kind, int size);
    void endFields();

    // Rows, called from doOpen(): newRow() gives width() null values to fill (calculated
    // columns included), rowAppended() takes the row in.
    int width() const { return m_width; }
    QVariant* newRow();
    void rowAppended();
    // The result of an executed statement: its columns become the fields, its rows the cache.
    void fetchAll(Statement& st);

    // Sorted view (memory-table indexes): rows ordered by these fields, nulls first.
    void setSortFields(const std::vector<int>& columns, bool caseInsensitive);
    const std::vector<int>& sortFields() const { return m_sort; }
    bool findKeyInView(const std::vector<QVariant>& values, int* position) const;
    void emptyRows();                 // drop every row (state Browse), data sources told
    void moveToRow(int position);     // with the scroll events

    void checkActive() const;
    void checkBrowseMode();
    void notify(int event, int row = -1, Field* field = nullptr);
    void rebuildView(int keepRecord);

private:
    friend class Field;
    friend class DataSource;
    struct RecordInfo {
        UpdateStatus status = UpdateStatus::Unmodified;
        bool deleted = false;
        int original = -1;            // slot in m_originals holding the stored values
    };
    struct ProbeScope;

    void checkEditing() const;
    const QVariant& currentValueSlow(int column) const;
    void checkNotEmpty() const;
    void beginInsert(bool append);
    void resetBlobFlags();
    void setState(DatasetState s);
    int currentRecord() const;         // record index of the current row; -1 when none
    // The cells of a record, unpacked from the store first when it is still there.
    QVariant* recordCells(int record) const
    {
        if (size_t(record) < m_packed.size() && m_packed[size_t(record)])
            unpack(record);
        return m_blocks[size_t(record) / m_rowsPerBlock].get() + (size_t(record) % m_rowsPerBlock) * m_width;
    }
    // One value of a record, leaving a packed record packed.
    QVariant recordValue(int record, int column) const;
    void unpack(int record) const;
    QVariant* blockCells(int record) const;
    bool accepts(int record);
    int sortedPosition(int record, int excludePos) const;
    int compareRecords(int a, int b) const;
    void placeAfterPost(int record, int pos);
    void runCalcFields(int record);
    void commitBuffer(int record);
    void finishOpen();
    void clearRows();

    DatasetState m_state = DatasetState::Inactive;
    std::vector<std::unique_ptr<Field>> m_allFields;  // every field ever made, kept
    std::vector<Field*> m_fields;                     // the current layout
    QHash<QString, Field*> m_byName;                  // upper-case names
    std::vector<Field*> m_calculated;                 // persistent cache-only fields
    int m_width = 0;

    // Rows in fixed blocks, so that growing never moves the values already read; a block is
    // made when one of its rows is first written or unpacked.
    mutable std::vector<std::unique_ptr<QVariant[]>> m_blocks;
    size_t m_rowsPerBlock = 1;
    RowStore m_store;                                 // the rows read, record r at row r
    mutable std::vector<std::uint8_t> m_packed;       // per record: still only in m_store
    std::vector<RecordInfo> m_records;
    std::vector<std::vector<QVariant>> m_originals;
    std::vector<int> m_order;                         // every record in base order
    std::vector<int> m_view;                          // visible records
    int m_cur = 0;                                    // position in m_view
    bool m_bof = true;
    bool m_eof = true;

    std::vector<QVariant> m_buffer;                   // Edit/Insert row
    int m_insertPos = -1;
    bool m_modified = false;
    int m_probe = -1;                                 // record read by filters and applies
    bool m_inCalc = false;

    bool m_cachedUpdates = false;
    bool m_filtered = false;
    std::function<bool(Dataset&)> m_filter;
    std::vector<int> m_sort;
    bool m_sortCaseInsensitive = false;

    int m_disableCount = 0;
    bool m_changedWhileDisabled = false;
    std::vector<DataSource*> m_sources;
};

} // namespace platform::db
