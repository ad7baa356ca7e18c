/*
 * Keeps a dataset's rows in memory behind a cursor, with an edit buffer, a filter, a sort and
 * optional caching of unwritten changes. Rows have fixed record numbers: m_order lists them in
 * base order, m_view holds those that pass the filter, sorted, and m_cur is a position in m_view.
 * edit() and insert() prepare m_buffer, and post() hands it to writeDirect() and then moves it
 * into the record. With cached updates a status and a copy of the original row wait instead, until
 * applyUpdates() writes the changes and commitUpdates() forgets them. Attached data sources hear
 * of changes through notify().
 */
#include "platform/db/Dataset.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/VectorState.h"

#include <QTime>
#include <algorithm>
#include <optional>

namespace platform::db {

namespace {

// currentValueSlow() returns a reference, so "no value" needs an object that outlives the call.
const QVariant& nullValue()
{
    static const QVariant v;
    return v;
}

bool numericType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Order of two values for sorted views: NULL first, numbers by value, dates by time,
// everything else as text.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    // Two NULLs compare equal, which lets the next sort column decide between them.
    const bool an = isNull(a), bn = isNull(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Both sides must be numeric for this branch; a number against a text falls through to the
    // text comparison, where "10" sorts before "9".
    if (numericType(a) && numericType(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = QString::compare(valueToString(a), valueToString(b),
                                   caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Blank parts are dropped, so "A; ;B;" gives A and B. locate() compares this count with the number
// of values it received.
QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

// Points the fields at one record (filters, applies, calculated fields) for a while.
struct Dataset::ProbeScope {
    // The previous probe is saved, not assumed to be absent, so scopes can nest. The destructor
    // puts it back even when a filter, a calculation or a write throws.
    ProbeScope(Dataset& ds, int record, bool calc = false)
        : ds(ds), savedProbe(ds.m_probe), savedCalc(ds.m_inCalc)
    {
        ds.m_probe = record;
        // With calc set, writeField() writes straight into the probed record's cells and takes
        // calculated fields only; without it, writes follow the normal editing rules.
        ds.m_inCalc = calc;
    }
    ~ProbeScope()
    {
        ds.m_probe = savedProbe;
        ds.m_inCalc = savedCalc;
    }
    Dataset& ds;
    int savedProbe;
    bool savedCalc;
};

Dataset::Dataset() = default;

// The list is moved out first, so a source that detaches itself while handling the notice does not
// disturb the loop. Each source loses its dataset pointer before it is notified, so nothing
// reaches back into an object under destruction.
Dataset::~Dataset()
{
    // Views bound to the data sources must drop their rows now, not at their next repaint.
    const std::vector<DataSource*> sources = std::move(m_sources);
    for (DataSource* ds : sources) {
        ds->m_dataset = nullptr;
        ds->deliver({DataChange::RowsReset});
        ds->deliver({DataChange::StateChanged});
    }
}

// --- state ----------------------------------------------------------------------------

void Dataset::checkActive() const
{
    if (!active())
        throw Error(QStringLiteral("Operação não permitida em um conjunto de dados fechado"));
}

void Dataset::checkEditing() const
{
    if (!isEditing())
        throw Error(QStringLiteral("Conjunto de dados não está em modo de edição ou inserção"));
}

void Dataset::checkNotEmpty() const
{
    if (m_view.empty())
        throw Error(QStringLiteral("Operação não permitida em um conjunto de dados vazio"));
}

// Reports real changes only. Methods that must announce a row event before the state event set
// m_state directly and send both notices themselves.
void Dataset::setState(DatasetState s)
{
    if (m_state == s)
        return;
    m_state = s;
    notify(DataChange::StateChanged, currentRow());
}

void Dataset::notify(int event, int row, Field* field)
{
    // While controls are disabled the event itself is lost and only the fact that something
    // changed is kept; enableControls() makes up for it with a full reset. This also holds for
    // UpdateData requests.
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    if (m_sources.empty())
        return;
    const DataChange change{static_cast<DataChange::Event>(event), row, field};
    // A listener may attach or detach sources while it handles the event, so the loop runs over a
    // copy and checks that each source is still attached before delivering to it.
    const std::vector<DataSource*> sources = m_sources;
    for (DataSource* ds : sources)
        if (std::find(m_sources.begin(), m_sources.end(), ds) != m_sources.end())
            ds->deliver(change);
}

void Dataset::attachDataSource(DataSource* ds)
{
    if (std::find(m_sources.begin(), m_sources.end(), ds) == m_sources.end())
        m_sources.push_back(ds);
}

void Dataset::detachDataSource(DataSource* ds)
{
    m_sources.erase(std::remove(m_sources.begin(), m_sources.end(), ds), m_sources.end());
}

void Dataset::disableControls()
{
    ++m_disableCount;
}

// Calls nest: after two disableControls() only the second enableControls() notifies, once for the
// rows and once for the state, however many events were held back. A surplus call is ignored, so
// the count cannot go below zero.
void Dataset::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        notify(DataChange::RowsReset, currentRow());
        notify(DataChange::StateChanged, currentRow());
    }
}

// The state stays Inactive until the rows are loaded and the view is built. If either step throws,
// the partial rows are dropped and the dataset is still closed, so open() can be called again.
void Dataset::open()
{
    if (active())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    clearRows();
    try {
        doOpen();
        finishOpen();
    } catch (...) {
        clearRows();
        throw;
    }
    m_buffer.clear();
    m_insertPos = -1;
    m_modified = false;
    setState(DatasetState::Browse);
    notify(DataChange::RowsReset, currentRow());
    if (afterOpen)
        afterOpen(*this);
    if (!m_view.empty() && afterScroll)
        afterScroll(*this);
    // Opening looked names up in string hashes; the rows are usually read next.
    clearUpperVectorState();
}

// The first view is built while the state is still Inactive; the filter can read fields all the
// same, because currentRecord() looks at the probe before the state.
void Dataset::finishOpen()
{
    rebuildView(-1);
}

// An insert or edit still in the buffer is dropped here, not posted, and so are cached changes
// that were not applied. A caller that wants them kept must post and apply first.
void Dataset::close()
{
    if (!active())
        return;
    if (beforeClose)
        beforeClose(*this);
    doClose();
    clearRows();
    m_buffer.clear();
    m_insertPos = -1;
    m_modified = false;
    resetBlobFlags();
    setState(DatasetState::Inactive);
    notify(DataChange::RowsReset);
    if (afterClose)
        afterClose(*this);
}

// Record numbers start again from zero after this, so bookmarks and original-row indexes taken
// earlier no longer mean anything. The field definitions and m_width stay.
void Dataset::clearRows()
{
    m_blocks.clear();
    m_store.clear();
    m_packed.clear();
    // A block holds about 8192 cells in whole rows: 10 columns give 819 rows per block. The inner
    // max avoids a division by zero when there are no columns, and the outer one keeps at least
    // one row for very wide results.
    m_rowsPerBlock = std::max<size_t>(1, 8192 / std::max<size_t>(1, size_t(m_width)));
    m_records.clear();
    m_originals.clear();
    m_order.clear();
    m_view.clear();
    m_cur = 0;
    m_bof = m_eof = true;
}

// --- fields ---------------------------------------------------------------------------

void Dataset::beginFields()
{
    for (auto& f : m_allFields)
        f->m_index = -1;
    m_fields.clear();
    m_byName.clear();
}

Field& Dataset::defineField(const QString& givenName, FieldKind kind, int size)
{
    // Repeated names (joins) become NAME_1, NAME_2, as the original platform named them.
    QString name = givenName;
    // Three result columns called ID become ID, ID_1 and ID_2: the third finds ID taken, then
    // ID_1, and settles on ID_2.
    for (int n = 1; m_byName.contains(name.toUpper()); ++n)
        name = givenName + QLatin1Char('_') + QString::number(n);
    const QString key = name.toUpper();
    Field* field = nullptr;
    // Only data fields not yet placed in this round are reused, so two columns never share one
    // object. Kind and size are refreshed below, because the new result may differ from the last
    // one.
    for (auto& f : m_allFields)
        if (f->m_origin == FieldOrigin::Data && f->m_index < 0 && f->m_name.toUpper() == key) {
            field = f.get();
            break;
        }
    if (!field) {
        m_allFields.push_back(std::make_unique<Field>(*this, name, kind, size, FieldOrigin::Data));
        field = m_allFields.back().get();
    }
    field->m_kind = kind;
    field->m_size = size;
    field->m_index = static_cast<int>(m_fields.size());
    m_fields.push_back(field);
    m_byName.insert(key, field);
    return *field;
}

// Calculated fields go after the result columns, so column numbers below the result's column count
// match the statement and the packed store. This must run before the first row is stored, since
// m_width and m_rowsPerBlock fix where a cell lies.
void Dataset::endFields()
{
    for (Field* f : m_calculated) {
        const QString key = f->m_name.toUpper();
        if (m_byName.contains(key))
            continue;   // a result column of the same name wins
        f->m_index = static_cast<int>(m_fields.size());
        m_fields.push_back(f);
        m_byName.insert(key, f);
    }
    m_width = static_cast<int>(m_fields.size());
    m_rowsPerBlock = std::max<size_t>(1, 8192 / std::max<size_t>(1, size_t(m_width)));
}

Field& Dataset::addCalculatedField(const QString& name, FieldKind kind, int size)
{
    // The row width is fixed when the dataset opens, so a new column can only be added while it is
    // closed.
    if (active())
        throw Error(QStringLiteral("Não é possível criar o campo '%1' com o conjunto de dados aberto").arg(name));
    // Asking again for an existing name returns the first field and ignores the new kind and size.
    for (Field* f : m_calculated)
        if (f->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    m_allFields.push_back(std::make_unique<Field>(*this, name, kind, size, FieldOrigin::Calculated));
    Field* f = m_allFields.back().get();
    m_calculated.push_back(f);
    // The name is registered at once so that findField() works before the first open; endFields()
    // registers it again after beginFields() has cleared the names.
    if (!m_byName.contains(name.toUpper()))
        m_byName.insert(name.toUpper(), f);
    return *f;
}

Field& Dataset::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Campo de índice %1 não existe").arg(index));
    return *m_fields[size_t(index)];
}

// A name already as the fields are kept (upper case ASCII, no blank at either end): the
// lookup needs no copy of it.
static bool isFieldKey(const QString& name)
{
    // An empty name counts as a key, because trimming and upper-casing would not change it.
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace())
        return name.isEmpty();
    for (QChar c : name)
        if (c.unicode() >= 0x80 || (c.unicode() >= 'a' && c.unicode() <= 'z'))
            return false;
    return true;
}

// The key of an ASCII name without blank at either end ("ProdutoPara"): its upper case written
// into `buffer`, which the returned string only views. Empty when the name needs the full
// trimming and upper-casing.
static QString asciiFieldKey(const QString& name, char16_t* buffer, qsizetype capacity)
{
    const qsizetype n = name.size();
    // A null result means "take the slow path", for names too long for the buffer as well as for
    // blank edges. The caller has to keep the buffer alive as long as it uses the returned string.
    if (n == 0 || n > capacity || name.front().unicode() <= ' ' || name.back().unicode() <= ' ')
        return QString();
    const char16_t* c = reinterpret_cast<const char16_t*>(name.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] >= 0x80)
            return QString();
        buffer[i] = c[i] >= 'a' && c[i] <= 'z' ? char16_t(c[i] - ('a' - 'A')) : c[i];
    }
    return QString::fromRawData(reinterpret_cast<const QChar*>(buffer), n);
}

Field* Dataset::findField(const QString& name) const
{
    // Every bound control looks its field up on every change of its dataset, and reading
    // loops row after row: the name is trimmed and upper-cased only when it needs it (that
    // copy was a tenth of a 500-item import), and an ASCII name in mixed case is upper-cased
    // on the stack. The vector state is left clean for the reads.
    // A name that neither starts nor ends with a blank or a lower-case letter is first looked
    // up as it is: found, it is a key (keys are upper case), which is what its upper case
    // finds; not found, it is searched as before, without repeating the same lookup.
    Field* f = nullptr;
    // Set once the name has been tried as it stands. "Total_2" starts and ends without a
    // lower-case letter, so it is tried, missed, found not to be a key and then looked up as
    // "TOTAL_2"; a missed "TOTAL_2" is not looked up twice.
    bool comoEsta = false;
    if (!name.isEmpty()) {
        const char16_t a = name.front().unicode(), z = name.back().unicode();
        if (a > ' ' && z > ' ' && !(a >= 'a' && a <= 'z') && !(z >= 'a' && z <= 'z')) {
            f = m_byName.value(name, nullptr);
            comoEsta = true;
        }
    }
    if (!f) {
        if (isFieldKey(name)) {
            if (!comoEsta)
                f = m_byName.value(name, nullptr);
        } else {
            // The buffer must live in this scope, since the key made from it is only a view on it.
            // Names over 64 characters are trimmed and upper-cased the ordinary way.
            char16_t buffer[64];
            const QString ascii = asciiFieldKey(name, buffer, 64);
            f = m_byName.value(ascii.isNull() ? name.trimmed().toUpper() : ascii, nullptr);
        }
    }
    clearUpperVectorState();
    return f;
}

Field& Dataset::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return *f;
}

QStringList Dataset::fieldNames() const
{
    QStringList out;
    for (Field* f : m_fields)
        out << f->fieldName();
    return out;
}

// Runs over m_allFields rather than m_fields, so objects not in the current result are reset too.
void Dataset::resetBlobFlags()
{
    for (auto& f : m_allFields)
        f->m_blobModified = false;
}

// --- values ---------------------------------------------------------------------------

int Dataset::currentRecord() const
{
    // The probe comes first, ahead of the state, so filters and calculated fields work while the
    // dataset is still opening or has an edit in progress.
    if (m_probe >= 0)
        return m_probe;
    // A row being inserted has no record number until post() creates it; its values exist only in
    // m_buffer.
    if (m_state == DatasetState::Inactive || m_state == DatasetState::Insert || m_view.empty())
        return -1;
    return m_view[size_t(m_cur)];
}

// The order of the sources matters: a probed record wins over the edit buffer, so a filter or a
// delete reads the stored row even during an edit, and the buffer wins over the current record.
const QVariant& Dataset::currentValueSlow(int column) const
{
    if (column < 0 || column >= m_width)
        return nullValue();
    if (m_probe >= 0)
        return recordCells(m_probe)[column];
    if (isEditing())
        return m_buffer[size_t(column)];
    const int r = currentRecord();
    return r < 0 ? nullValue() : recordCells(r)[column];
}

// Gives the value as it was before the change. An inserted row has none, a row changed under
// cached updates has its saved copy, and otherwise the record still holds the old value because an
// edit lives in m_buffer until post().
QVariant Dataset::storedValue(int column) const
{
    if (column < 0 || column >= m_width)
        return {};
    const int r = currentRecord();
    if (r < 0)
        return {};
    const RecordInfo& info = m_records[size_t(r)];
    if (info.status == UpdateStatus::Inserted)
        return {};
    if (info.original >= 0)
        return m_originals[size_t(info.original)][size_t(column)];
    return recordValue(r, column);
}

void Dataset::writeField(Field& field, const QVariant& value)
{
    const int col = field.m_index;
    // Inside onCalcFields the value goes straight into the record, past the editing check,
    // validation and notifications, and m_modified stays as it was. Data fields are refused here,
    // so a calculation cannot alter what was read.
    if (m_inCalc && m_probe >= 0) {
        if (!field.isCalculated())
            throw Error(QStringLiteral("O campo '%1' não pode ser modificado").arg(field.fieldName()));
        recordCells(m_probe)[col] = field.convert(value);
        return;
    }
    checkEditing();
    if (field.readOnly)
        throw Error(QStringLiteral("O campo '%1' não pode ser modificado").arg(field.fieldName()));
    QVariant converted = field.convert(value);
    // The new value is in the buffer before onValidate runs, so the handler reads it through the
    // field. If the handler throws, the old value returns and neither m_modified nor the blob flag
    // is touched.
    QVariant previous = std::exchange(m_buffer[size_t(col)], std::move(converted));
    if (field.onValidate) {
        try {
            field.onValidate(field);
        } catch (...) {
            m_buffer[size_t(col)] = std::move(previous);
            throw;
        }
    }
    m_modified = true;
    if (field.isBlob())
        field.m_blobModified = true;
    // An exception from onChange does not undo the write, unlike one from onValidate.
    if (field.onChange)
        field.onChange(field);
    notify(DataChange::FieldChanged, currentRow(), &field);
}

// --- rows -----------------------------------------------------------------------------

QVariant* Dataset::blockCells(int record) const
{
    const size_t block = size_t(record) / m_rowsPerBlock;
    if (block >= m_blocks.size())
        m_blocks.resize(block + 1);
    if (!m_blocks[block])
        m_blocks[block].reset(new QVariant[m_rowsPerBlock * size_t(std::max(1, m_width))]);
    return m_blocks[block].get() + (size_t(record) % m_rowsPerBlock) * size_t(m_width);
}

// Copies one row from the packed store into cells and clears its mark, so later reads and changes
// use the cells. Columns beyond the store, such as calculated ones, are left as they are.
void Dataset::unpack(int record) const
{
    QVariant* cells = blockCells(record);
    for (int c = 0; c < m_store.columns() && c < m_width; ++c)
        cells[c] = m_store.value(record, c);
    m_packed[size_t(record)] = 0;
}

// Reads a packed row directly from the store without turning it into cells, which keeps scans and
// painting from unpacking rows. A column the store does not have reads as null.
QVariant Dataset::recordValue(int record, int column) const
{
    if (size_t(record) < m_packed.size() && m_packed[size_t(record)])
        return column < m_store.columns() ? m_store.value(record, column) : QVariant();
    return recordCells(record)[column];
}

// Gives the cells of the next record number without registering the record. The caller must fill
// them and then add the entry to m_records, or the next call returns the same row.
QVariant* Dataset::newRow()
{
    return blockCells(int(m_records.size()));
}

// The record has to be registered before its calculated fields run, because the probe addresses it
// by number.
void Dataset::rowAppended()
{
    const int r = static_cast<int>(m_records.size());
    m_records.emplace_back();
    m_order.push_back(r);
    if (onCalcFields)
        runCalcFields(r);
}

// The fields must be complete before the first row, since calculated columns add to the row width.
// The kinds are collected in column order because the store is laid out by them.
void Dataset::fetchAll(Statement& st)
{
    const int columns = st.columnCount();
    beginFields();
    std::vector<FieldKind> kinds;
    for (int c = 0; c < columns; ++c) {
        kinds.push_back(st.columnKind(c));
        defineField(st.columnName(c), kinds.back(), st.columnSize(c));
    }
    endFields();

    // Rows stay packed in the store; a dataset that already holds rows takes them as cells.
    const bool packed = m_records.empty();
    // The store is about to be reset, so rows still packed in it are first copied into cells.
    if (!packed)
        for (size_t r = 0; r < m_packed.size(); ++r)
            if (m_packed[r])
                unpack(int(r));
    m_store.reset(kinds);
    while (st.next()) {
        m_store.append(st);
        if (packed) {
            m_packed.push_back(1);
        } else {
            QVariant* row = newRow();
            // Each new row is appended to the store first and then copied out from its last
            // position, so both paths convert values the same way.
            for (int c = 0; c < columns; ++c)
                row[c] = m_store.value(m_store.rows() - 1, c);
        }
        rowAppended();
    }
}

void Dataset::runCalcFields(int record)
{
    if (!onCalcFields)
        return;
    ProbeScope probe(*this, record, true);
    onCalcFields(*this);
}

// A record passes unless filtering is switched on and a predicate is set. The probe lets the
// predicate read fields as if this record were current, without moving the cursor.
bool Dataset::accepts(int record)
{
    if (!m_filtered || !m_filter)
        return true;
    ProbeScope probe(*this, record);
    return m_filter(*this);
}

// The first sort column that differs decides; zero means equal on all of them, or that no sort is
// set.
int Dataset::compareRecords(int a, int b) const
{
    for (int col : m_sort) {
        const int c = compareValues(recordCells(a)[col], recordCells(b)[col], m_sortCaseInsensitive);
        if (c != 0)
            return c;
    }
    return 0;
}

// Rebuilds from m_order, so without sort fields the rows return to their base order. Deleted
// records are left out, and the cursor goes to keepRecord if it is still visible, otherwise to the
// first row.
void Dataset::rebuildView(int keepRecord)
{
    m_view.clear();
    m_view.reserve(m_order.size());
    for (int r : m_order)
        if (!m_records[size_t(r)].deleted && accepts(r))
            m_view.push_back(r);
    // The sort has to be stable so that rows with equal keys stay in base order.
    if (!m_sort.empty())
        std::stable_sort(m_view.begin(), m_view.end(),
                         [this](int a, int b) { return compareRecords(a, b) < 0; });
    m_cur = 0;
    if (keepRecord >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), keepRecord);
        if (it != m_view.end())
            m_cur = static_cast<int>(it - m_view.begin());
    }
    m_bof = m_view.empty() || m_cur == 0;
    m_eof = m_view.empty();
}

int Dataset::sortedPosition(int record, int excludePos) const
{
    // After the last row that does not sort after it: equal keys keep their order.
    int lo = 0, hi = static_cast<int>(m_view.size());
    // Searches as if the row at excludePos were already taken out. With keys 1, 3, 5 and the first
    // changed to 4, the search sees 3 and 5 and returns 1, its place once the old entry is erased.
    // The changed row must be left out because its new key may break the order the binary search
    // relies on.
    auto at = [&](int i) { return m_view[size_t(i >= excludePos && excludePos >= 0 ? i + 1 : i)]; };
    if (excludePos >= 0)
        --hi;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareRecords(at(mid), record) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Expects the record to be at pos in m_view already. A row the filter now rejects leaves the view,
// though it stays in m_records and m_order, and the cursor takes the row that moved into its
// place.
void Dataset::placeAfterPost(int record, int pos)
{
    if (!accepts(record)) {
        m_view.erase(m_view.begin() + pos);
        m_cur = std::clamp(pos, 0, std::max(0, static_cast<int>(m_view.size()) - 1));
        notify(DataChange::RowRemoved, pos);
        return;
    }
    if (!m_sort.empty()) {
        const int target = sortedPosition(record, pos);
        if (target != pos) {
            m_view.erase(m_view.begin() + pos);
            m_view.insert(m_view.begin() + target, record);
            m_cur = target;
            notify(DataChange::RowsReset, m_cur);
            return;
        }
    }
    m_cur = pos;
    notify(DataChange::RowChanged, pos);
}

// Drops the rows from memory without writing anything, and the dataset stays open with its fields.
// Cached changes not yet applied go with them.
void Dataset::emptyRows()
{
    checkActive();
    m_buffer.clear();
    m_insertPos = -1;
    m_modified = false;
    clearRows();
    setState(DatasetState::Browse);
    notify(DataChange::RowsReset);
}

// --- record operations ----------------------------------------------------------------

void Dataset::checkBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    // The request goes out before m_modified is read, so a value that a listener writes in reply
    // still counts and the row is posted instead of cancelled.
    notify(DataChange::UpdateData, currentRow());
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::insert()
{
    beginInsert(false);
}

void Dataset::append()
{
    beginInsert(true);
}

void Dataset::beginInsert(bool atEnd)
{
    checkBrowseMode();
    if (!canModify())
        throw Error(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    m_buffer.assign(size_t(m_width), QVariant());
    resetBlobFlags();
    // With three rows and the cursor on position 1, insert() uses position 1 and append() position
    // 3. Nothing enters m_view yet; the position is kept apart until post().
    m_insertPos = atEnd || m_view.empty() ? static_cast<int>(m_view.size()) : m_cur;
    // The state is set directly so that listeners hear of the new row before the change of state.
    m_state = DatasetState::Insert;
    notify(DataChange::RowInserted, m_insertPos);
    notify(DataChange::StateChanged, m_insertPos);
    try {
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // A failing onNewRecord takes the row back: the position is saved before it is cleared, so
        // the removal notice names the row announced above.
        const int pos = m_insertPos;
        m_buffer.clear();
        m_insertPos = -1;
        m_modified = false;
        m_state = DatasetState::Browse;
        notify(DataChange::RowRemoved, pos);
        notify(DataChange::StateChanged, currentRow());
        throw;
    }
    // Defaults set by onNewRecord do not count as changes, so leaving an untouched new row cancels
    // it. Changes made in afterInsert do count.
    m_modified = false;
    m_bof = m_eof = false;
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void Dataset::edit()
{
    checkActive();
    if (isEditing())
        return;
    // With no row to edit, the call starts an insert instead.
    if (m_view.empty()) {
        insert();
        return;
    }
    if (!canModify())
        throw Error(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
    if (beforeEdit)
        beforeEdit(*this);
    const int r = m_view[size_t(m_cur)];
    // The record itself stays unchanged during the edit, which is what lets cancel() simply drop
    // the buffer and storedValue() find the old values.
    m_buffer.assign(recordCells(r), recordCells(r) + m_width);
    resetBlobFlags();
    m_modified = false;
    setState(DatasetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

// Moves the values out, so the buffer is spent afterwards and has to be cleared.
void Dataset::commitBuffer(int record)
{
    QVariant* cells = recordCells(record);
    for (int c = 0; c < m_width; ++c)
        cells[c] = std::move(m_buffer[size_t(c)]);
}

void Dataset::post()
{
    if (!isEditing()) {
        checkActive();
        return;
    }
    notify(DataChange::UpdateData, currentRow());
    if (beforePost)
        beforePost(*this);
    if (!isEditing())
        return;   // the event settled the row itself
    // Checked after beforePost, which may still fill in a value. A failure leaves the row in edit
    // mode with its buffer intact.
    for (Field* f : m_fields)
        if (f->required && !f->isCalculated() && isNull(m_buffer[size_t(f->m_index)]))
            throw Error(QStringLiteral("Campo '%1' deve ter um valor").arg(f->displayName()));

    const bool inserting = m_state == DatasetState::Insert;
    // The write comes before any change in memory: if it throws, the dataset is still editing and
    // the user can correct the row or cancel.
    if (!m_cachedUpdates)
        writeDirect(inserting ? UpdateKind::Insert : UpdateKind::Modify);

    int record = -1;
    int pos = 0;
    if (inserting) {
        record = static_cast<int>(m_records.size());
        pos = m_insertPos;
        // In the base order the new row goes before the row it was inserted in front of.
        auto orderAt = m_order.end();
        // Translates a view position into a base-order position. With order 0, 1, 2, 3 and a
        // filtered view of 1, 3, an insert at view position 1 becomes record 4 and the order
        // becomes 0, 1, 2, 4, 3. An insert past the last visible row goes to the end.
        if (pos < static_cast<int>(m_view.size()))
            orderAt = std::find(m_order.begin(), m_order.end(), m_view[size_t(pos)]);
        QVariant* cells = newRow();
        for (int c = 0; c < m_width; ++c)
            cells[c] = std::move(m_buffer[size_t(c)]);
        m_records.emplace_back();
        // Without cached updates the row has already been written, so nothing is left pending.
        m_records.back().status = m_cachedUpdates ? UpdateStatus::Inserted : UpdateStatus::Unmodified;
        m_order.insert(orderAt, record);
        m_view.insert(m_view.begin() + pos, record);
    } else {
        record = m_view[size_t(m_cur)];
        pos = m_cur;
        RecordInfo& info = m_records[size_t(record)];
        // The original is saved on the first change only; a second edit keeps the first copy, the
        // one that matches the database. A row still marked Inserted stays so and needs no copy.
        if (m_cachedUpdates && info.status == UpdateStatus::Unmodified) {
            m_originals.emplace_back(recordCells(record), recordCells(record) + m_width);
            info.original = static_cast<int>(m_originals.size()) - 1;
            info.status = UpdateStatus::Modified;
        }
        commitBuffer(record);
    }
    m_buffer.clear();
    m_insertPos = -1;
    m_modified = false;
    resetBlobFlags();
    m_state = DatasetState::Browse;
    // Calculated fields are refreshed before the row is placed, because the filter and the sort
    // may use them.
    runCalcFields(record);
    m_bof = m_eof = false;
    placeAfterPost(record, pos);
    notify(DataChange::StateChanged, currentRow());
    if (afterPost)
        afterPost(*this);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    if (!isEditing())
        return;
    // Read before the buffer and state are reset, since the cursor and the notice depend on which
    // operation is being given up.
    const bool inserting = m_state == DatasetState::Insert;
    const int pos = inserting ? m_insertPos : m_cur;
    m_buffer.clear();
    m_insertPos = -1;
    m_modified = false;
    resetBlobFlags();
    // Cancelling an append to three rows leaves position 3, which is clamped to 2, the last row.
    // With no rows the cursor rests at 0.
    if (inserting)
        m_cur = std::clamp(pos, 0, std::max(0, static_cast<int>(m_view.size()) - 1));
    m_state = DatasetState::Browse;
    notify(inserting ? DataChange::RowRemoved : DataChange::RowChanged, pos);
    notify(DataChange::StateChanged, currentRow());
    if (afterCancel)
        afterCancel(*this);
}

void Dataset::remove()
{
    checkActive();
    // The row being inserted was never stored, so deleting it means cancelling the insert.
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    checkNotEmpty();
    if (!canModify())
        throw Error(QStringLiteral("Não é possível modificar um conjunto de dados somente leitura"));
    if (beforeDelete)
        beforeDelete(*this);
    if (beforeScroll)
        beforeScroll(*this);
    // The handlers above may have removed the last row themselves.
    if (m_view.empty())
        return;
    const int pos = m_cur;
    const int record = m_view[size_t(pos)];
    if (!m_cachedUpdates) {
        ProbeScope probe(*this, record);   // the stored row, not an edit in progress
        writeDirect(UpdateKind::Delete);
    }
    // The record keeps its slot in m_records, marked deleted, because other records are known by
    // their numbers. rebuildView() skips it from then on.
    RecordInfo& info = m_records[size_t(record)];
    info.deleted = true;
    // A row inserted and deleted before any applyUpdates() never reached the database, so it ends
    // as Unmodified and is not written.
    if (m_cachedUpdates && info.status != UpdateStatus::Inserted)
        info.status = UpdateStatus::Deleted;
    else
        info.status = UpdateStatus::Unmodified;   // nothing left to write
    m_buffer.clear();
    m_modified = false;
    resetBlobFlags();
    m_view.erase(m_view.begin() + pos);
    m_cur = std::clamp(pos, 0, std::max(0, static_cast<int>(m_view.size()) - 1));
    m_bof = m_view.empty();
    m_eof = m_view.empty();
    const bool wasEditing = m_state == DatasetState::Edit;
    m_state = DatasetState::Browse;
    notify(DataChange::RowRemoved, pos);
    if (wasEditing)
        notify(DataChange::StateChanged, currentRow());
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

// --- navigation -----------------------------------------------------------------------

void Dataset::first()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    m_cur = 0;
    m_bof = true;
    m_eof = m_view.empty();
    notify(DataChange::CurrentChanged, currentRow());
    if (afterScroll)
        afterScroll(*this);
}

// The mirror of first(): m_eof is set even though the cursor rests on a valid row.
void Dataset::last()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    m_cur = std::max(0, static_cast<int>(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
    notify(DataChange::CurrentChanged, currentRow());
    if (afterScroll)
        afterScroll(*this);
}

// Returns the rows really moved. With five rows and the cursor on position 3, moving by 4 stops at
// position 4, sets m_eof and returns 1.
int Dataset::moveBy(int distance)
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof)))
        return 0;
    m_bof = m_eof = false;
    int target = m_cur + distance;
    const int lastPos = static_cast<int>(m_view.size()) - 1;
    // The end flag is set only by trying to pass the last row. A next() on that row moves nothing
    // but sets m_eof, which is what lets a loop until the end handle the last row first.
    if (target > lastPos) {
        target = std::max(0, lastPos);
        m_eof = true;
    }
    if (target < 0) {
        target = 0;
        m_bof = true;
    }
    const int moved = target - m_cur;
    m_cur = target;
    if (moved != 0)
        notify(DataChange::CurrentChanged, currentRow());
    if (afterScroll)
        afterScroll(*this);
    return moved;
}

void Dataset::next()
{
    moveBy(1);
}

void Dataset::prior()
{
    moveBy(-1);
}

// Out-of-range positions are clamped, not refused. Landing on the first or last row sets neither
// flag while there are rows.
void Dataset::moveToRow(int position)
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    m_cur = std::clamp(position, 0, std::max(0, static_cast<int>(m_view.size()) - 1));
    m_bof = m_eof = m_view.empty();
    notify(DataChange::CurrentChanged, currentRow());
    if (afterScroll)
        afterScroll(*this);
}

// Counts from 1; zero means closed or empty. During an insert it is the place the new row would
// take.
int Dataset::recNo() const
{
    if (!active())
        return 0;
    if (m_state == DatasetState::Insert)
        return m_insertPos + 1;
    return m_view.empty() ? 0 : m_cur + 1;
}

void Dataset::setRecNo(int recNo)
{
    checkActive();
    if (recNo < 1 || recNo > static_cast<int>(m_view.size()))
        throw Error(QStringLiteral("Registro %1 não existe").arg(recNo));
    moveToRow(recNo - 1);
}

// Counts stored visible rows; rowCount() also counts the row being inserted.
int Dataset::recordCount() const
{
    return active() ? static_cast<int>(m_view.size()) : 0;
}

bool Dataset::isEmpty() const
{
    return m_view.empty() && m_state != DatasetState::Insert;
}

int Dataset::rowCount() const
{
    if (!active())
        return 0;
    return static_cast<int>(m_view.size()) + (m_state == DatasetState::Insert ? 1 : 0);
}

int Dataset::currentRow() const
{
    if (!active())
        return -1;
    if (m_state == DatasetState::Insert)
        return m_insertPos;
    return m_view.empty() ? -1 : m_cur;
}

QVariant Dataset::valueAt(int row, int column) const
{
    if (!active() || column < 0 || column >= m_width || row < 0 || row >= rowCount())
        return {};
    // The row being inserted is not in m_view, so rows after it are one off. With an insert at
    // position 1, row 1 comes from the buffer and row 2 from m_view[1].
    if (m_state == DatasetState::Insert) {
        if (row == m_insertPos)
            return m_buffer[size_t(column)];
        if (row > m_insertPos)
            --row;
    } else if (m_state == DatasetState::Edit && row == m_cur) {
        return m_buffer[size_t(column)];
    }
    return recordValue(m_view[size_t(row)], column);
}

UpdateStatus Dataset::updateStatusAt(int row) const
{
    if (!active() || row < 0 || row >= rowCount())
        return UpdateStatus::Unmodified;
    // Uses the same shift as valueAt(), so both agree on which row a number means.
    if (m_state == DatasetState::Insert) {
        if (row == m_insertPos)
            return UpdateStatus::Inserted;
        if (row > m_insertPos)
            --row;
    }
    return m_records[size_t(m_view[size_t(row)])].status;
}

// --- bookmarks, locate, filter --------------------------------------------------------

Bookmark Dataset::bookmark() const
{
    return Bookmark{currentRecord()};
}

bool Dataset::bookmarkValid(const Bookmark& b) const
{
    if (!active() || b.record < 0 || b.record >= static_cast<int>(m_records.size()))
        return false;
    if (m_records[size_t(b.record)].deleted)
        return false;
    // A record hidden by the filter still exists but cannot be the current row.
    return std::find(m_view.begin(), m_view.end(), b.record) != m_view.end();
}

void Dataset::gotoBookmark(const Bookmark& b)
{
    // Settled before the lookup, because posting can move or hide rows and change the positions.
    checkBrowseMode();
    if (!bookmarkValid(b))
        throw Error(QStringLiteral("Registro não encontrado"));
    const auto it = std::find(m_view.begin(), m_view.end(), b.record);
    moveToRow(static_cast<int>(it - m_view.begin()));
}

// Scans the view from its first row and moves to the first match. On failure the cursor is not
// moved, but an edit in progress has already been posted or cancelled.
bool Dataset::locate(const QString& fieldNames, const std::vector<QVariant>& values,
                     LocateOptions options)
{
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    if (names.size() != static_cast<int>(values.size()))
        throw Error(QStringLiteral("Localizar: %1 campos e %2 valores").arg(names.size()).arg(values.size()));
    struct Key {
        Field* field;
        QVariant wanted;
        bool text;
    };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        Field& f = fieldByName(names[i]);
        const bool text = f.kind() == FieldKind::Text || f.kind() == FieldKind::Clob
                          || f.kind() == FieldKind::Unknown;
        QVariant wanted = values[size_t(i)];
        // Wanted values are converted once, before the scan, to the type of their field. Texts
        // skip this and are compared as strings.
        if (!text && !isNull(wanted)) {
            try {
                wanted = f.convert(wanted);
            } catch (const Error&) {
                return false;   // a text that is no number matches no number
            }
        }
        keys.push_back({&f, wanted, text});
    }
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        bool all = true;
        for (const Key& k : keys) {
            const QVariant have = recordValue(m_view[pos], k.field->index());
            // A null asks for null: it matches empty columns only, and a real value never matches
            // one.
            if (isNull(k.wanted)) {
                all = isNull(have);
            } else if (isNull(have)) {
                all = false;
            } else if (k.text) {
                const QString a = valueToString(have), b = valueToString(k.wanted);
                // A partial key matches the start of the text, so "Mar" finds "Maria". Other kinds
                // of fields ignore both options.
                all = options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
            } else {
                all = compareValues(have, k.wanted, false) == 0;
            }
            if (!all)
                break;
        }
        if (all) {
            moveToRow(static_cast<int>(pos));
            return true;
        }
    }
    return false;
}

void Dataset::setFilter(std::function<bool(Dataset&)> predicate)
{
    m_filter = std::move(predicate);
    if (active() && m_filtered)
        refilter();
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    // A pending edit is settled under the old filter setting, before the switch can hide its row.
    if (active())
        checkBrowseMode();
    m_filtered = on;
    if (active())
        refilter();
}

void Dataset::refilter()
{
    checkBrowseMode();
    if (beforeScroll)
        beforeScroll(*this);
    // The cursor goes to the first visible row, not back to the earlier record.
    rebuildView(-1);
    notify(DataChange::RowsReset, currentRow());
    if (afterScroll)
        afterScroll(*this);
}

// Takes column indexes, first key first; an empty list restores the base order. The cursor stays
// on the same record, so no scroll events run.
void Dataset::setSortFields(const std::vector<int>& columns, bool caseInsensitive)
{
    m_sort = columns;
    m_sortCaseInsensitive = caseInsensitive;
    if (active()) {
        checkBrowseMode();
        // The record is read after checkBrowseMode(), so a row just inserted and posted is the one
        // kept.
        rebuildView(currentRecord());
        notify(DataChange::RowsReset, currentRow());
    }
}

// Binary search that needs the view sorted by m_sort. Fewer values than sort columns are allowed
// and compare the leading ones. It only reports the position, and *position is untouched when
// nothing is found.
bool Dataset::findKeyInView(const std::vector<QVariant>& values, int* position) const
{
    const size_t n = std::min(values.size(), m_sort.size());
    std::vector<QVariant> keys;
    for (size_t i = 0; i < n; ++i) {
        Field& f = *m_fields[size_t(m_sort[i])];
        try {
            keys.push_back(f.convert(values[i]));
        } catch (const Error&) {
            return false;
        }
    }
    auto cmp = [&](int record) {
        for (size_t i = 0; i < n; ++i) {
            const int c = compareValues(recordCells(record)[m_sort[i]], keys[i], m_sortCaseInsensitive);
            if (c != 0)
                return c;
        }
        return 0;
    };
    int lo = 0, hi = static_cast<int>(m_view.size());
    // Finds the first row not below the key, so duplicates give the earliest one: for keys 10, 20,
    // 20, 30 a search for 20 ends at position 1.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (cmp(m_view[size_t(mid)]) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < static_cast<int>(m_view.size()) && cmp(m_view[size_t(lo)]) == 0) {
        *position = lo;
        return true;
    }
    return false;
}

// --- cached updates -------------------------------------------------------------------

void Dataset::setCachedUpdates(bool on)
{
    // Pending changes would be stranded if caching were switched off, since applyUpdates() refuses
    // to run without it.
    if (m_cachedUpdates == on)
        return;
    if (!on && active() && updatesPending())
        throw Error(QStringLiteral("Há alterações pendentes no conjunto de dados"));
    m_cachedUpdates = on;
}

// Looks through m_records, not the view, so deleted and filtered-out rows count. An edit not yet
// posted does not.
bool Dataset::updatesPending() const
{
    for (const RecordInfo& info : m_records)
        if (info.status != UpdateStatus::Unmodified)
            return true;
    return false;
}

UpdateStatus Dataset::updateStatus() const
{
    if (m_state == DatasetState::Insert)
        return UpdateStatus::Inserted;
    const int r = currentRecord();
    return r < 0 ? UpdateStatus::Unmodified : m_records[size_t(r)].status;
}

void Dataset::applyRecord(UpdateKind)
{
    throw Error(QStringLiteral("Não há objeto de atualização para gravar as alterações"));
}

// Writes the pending rows but leaves their statuses alone; commitUpdates() clears them once the
// caller knows the changes hold. After a failure they are still pending and can be applied again.
void Dataset::applyUpdates()
{
    checkActive();
    if (!m_cachedUpdates)
        throw Error(QStringLiteral("Operação disponível somente com atualizações em cache"));
    if (isEditing())
        post();
    // Every change or none: inside the open transaction, or one of its own.
    std::optional<TransactionIfNone> tx;
    // Declared outside the loop so that an exception from a write reaches its destructor, which
    // rolls back a transaction it started.
    if (Database* db = database())
        tx.emplace(*db);
    // Goes through the base order, so rows hidden by the filter are written too. The loop uses a
    // copy, which stays valid if a write handler changes m_order.
    for (int r : std::vector<int>(m_order)) {
        const RecordInfo info = m_records[size_t(r)];
        std::optional<UpdateKind> kind;
        if (info.status == UpdateStatus::Modified && !info.deleted)
            kind = UpdateKind::Modify;
        else if (info.status == UpdateStatus::Inserted && !info.deleted)
            kind = UpdateKind::Insert;
        else if (info.status == UpdateStatus::Deleted)
            kind = UpdateKind::Delete;
        if (!kind)
            continue;
        // Makes the fields read record r, while storedValue() gives its original values, without
        // moving the cursor.
        ProbeScope probe(*this, r);
        applyRecord(*kind);
    }
    // Writes a server queued (Statement::executeQueued) are sent before any row counts as written.
    if (Database* db = database(); db && db->connected())
        db->connection().sendQueuedWrites();
    if (tx)
        tx->commit();
}

// Writes nothing itself: it accepts the present rows as the stored ones, after which
// cancelUpdates() has nothing to restore. Deleted rows leave m_order, but their slots in m_records
// stay so that the numbers hold.
void Dataset::commitUpdates()
{
    for (RecordInfo& info : m_records) {
        info.status = UpdateStatus::Unmodified;
        info.original = -1;
    }
    m_originals.clear();
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [this](int r) { return m_records[size_t(r)].deleted; }),
                  m_order.end());
}

void Dataset::cancelUpdates()
{
    if (isEditing())
        cancel();
    // Taken after cancel(), because there is no current record during an insert.
    const int keep = currentRecord();
    for (size_t r = 0; r < m_records.size(); ++r) {
        RecordInfo& info = m_records[r];
        switch (info.status) {
        case UpdateStatus::Modified:
            if (info.original >= 0) {
                // The saved copy has the full row width, so calculated values come back with the
                // data and need no new calculation.
                std::vector<QVariant>& orig = m_originals[size_t(info.original)];
                std::move(orig.begin(), orig.end(), recordCells(int(r)));
            }
            break;
        case UpdateStatus::Inserted:
            // A row that was only added in memory is hidden by the mark; rebuildView() then leaves
            // it out.
            info.deleted = true;
            break;
        case UpdateStatus::Deleted:
            info.deleted = false;
            break;
        case UpdateStatus::Unmodified:
            break;
        }
        info.status = UpdateStatus::Unmodified;
        info.original = -1;
    }
    m_originals.clear();
    if (active()) {
        rebuildView(keep);
        notify(DataChange::RowsReset, currentRow());
    }
}

// Undoes the cached change of the current row alone. A deleted row is not in the view, so only
// cancelUpdates() can bring one back.
void Dataset::revertRecord()
{
    checkActive();
    if (isEditing())
        cancel();
    const int r = currentRecord();
    if (r < 0)
        return;
    RecordInfo& info = m_records[size_t(r)];
    if (info.status == UpdateStatus::Modified && info.original >= 0) {
        std::vector<QVariant>& orig = m_originals[size_t(info.original)];
        // The copy stays in m_originals, without an owner, because removing it would shift the
        // indexes other records hold.
        std::copy(orig.begin(), orig.end(), recordCells(r));
        info.original = -1;
        info.status = UpdateStatus::Unmodified;
        notify(DataChange::RowChanged, m_cur);
    } else if (info.status == UpdateStatus::Inserted) {
        info.deleted = true;
        info.status = UpdateStatus::Unmodified;
        const int pos = m_cur;
        m_view.erase(m_view.begin() + pos);
        m_cur = std::clamp(pos, 0, std::max(0, static_cast<int>(m_view.size()) - 1));
        m_bof = m_eof = m_view.empty();
        notify(DataChange::RowRemoved, pos);
    }
}

// Tells whether the row being edited holds anything to save. Blobs are judged by their flag, which
// avoids comparing their content; for a new row one non-null field is enough.
bool Dataset::recordDiffersFromStored() const
{
    if (!active() || isEmpty())
        return false;
    for (Field* f : m_fields) {
        if (f->isBlob()) {
            if (f->blobModified())
                return true;
            continue;
        }
        // Compared as text, so a value that changed its type but reads the same does not count as
        // a difference.
        if (m_state == DatasetState::Edit
            && valueToString(f->value()) != valueToString(f->oldValue()))
            return true;
        if (m_state == DatasetState::Insert && !f->isNull())
            return true;
    }
    return false;
}

} // namespace platform::db
