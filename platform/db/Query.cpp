/*
 * Runs a SQL text with named parameters on a database found by alias and hands the rows to
 * Dataset. An edit in SqlLines calls back into sqlChanged(), which closes the rows and parses the
 * parameters again. doOpen() and execSQL() both prepare, bind through bindParams(), run and reset
 * a statement; execSQL() also brings OUT values back. A master data source fills parameters left
 * without a value, and masterChanged() reopens the rows when it moves. The master, the update
 * object and the database are linked to the query by pointer, so the destructor undoes these
 * links.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Dialect.h"
#include "platform/db/UpdateSql.h"

namespace platform::db {

// --- SqlLines -------------------------------------------------------------------------

void SqlLines::changed()
{
    // A default-constructed list has no callback, and calling an empty std::function would throw.
    if (m_changed)
        m_changed();
}

void SqlLines::add(const QString& line)
{
    // An empty string still adds one empty line, because split() returns a single empty entry for
    // it.
    m_lines << line.split(QLatin1Char('\n'));
    changed();
}

// The index is clamped, so -3 inserts at the top and 99 in a list of four appends. Unlike add(),
// the text is not split and stays one entry even with a line break in it.
void SqlLines::insert(int index, const QString& line)
{
    m_lines.insert(std::clamp(index, 0, count()), line);
    changed();
}

void SqlLines::removeAt(int index)
{
    // An index out of range is ignored without reporting a change, so an open query stays open.
    if (index < 0 || index >= count())
        return;
    m_lines.removeAt(index);
    changed();
}

// Throws on a bad index, where removeAt() ignores it; the list is then untouched and no change is
// reported.
void SqlLines::set(int index, const QString& line)
{
    if (index < 0 || index >= count())
        throw Error(QStringLiteral("Linha %1 do SQL não existe").arg(index));
    m_lines[index] = line;
    changed();
}

void SqlLines::clear()
{
    m_lines.clear();
    changed();
}

QString SqlLines::text() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void SqlLines::setText(const QString& text)
{
    // Splitting an empty text would give one empty line; it has to give none for isEmpty() to
    // hold.
    m_lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    changed();
}

void SqlLines::setLines(const QStringList& lines)
{
    m_lines = lines;
    changed();
}

// Case-sensitive, and looks inside one line at a time: a needle that spans a line break is not
// found. A negative start counts as 0.
int SqlLines::indexOf(const QString& needle, int from) const
{
    for (int i = std::max(0, from); i < count(); ++i)
        if (m_lines[i].contains(needle))
            return i;
    return -1;
}

// --- parameters -----------------------------------------------------------------------

void Param::setValue(const QVariant& value)
{
    // An empty string is NULL, as in Oracle, and as setAsString() treats it.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        m_value = QVariant();
    else
        m_value = value;
    m_bound = true;
    // The kind is inferred once, from the first value that is not NULL. After setValue(5) the kind
    // is Integer, and a later setValue("abc") keeps it; setKind() or a setAs call changes it.
    if (m_kind != FieldKind::Unknown || isNull(m_value))
        return;
    switch (m_value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt:
    case QMetaType::ULongLong: case QMetaType::Bool:
        m_kind = FieldKind::Integer;
        break;
    case QMetaType::Double: case QMetaType::Float:
        m_kind = FieldKind::Float;
        break;
    case QMetaType::QDateTime: case QMetaType::QDate:
        m_kind = FieldKind::DateTime;
        break;
    case QMetaType::QByteArray:
        m_kind = FieldKind::Blob;
        break;
    default:
        m_kind = FieldKind::Text;
        break;
    }
}

void Param::setAsString(const QString& v)
{
    set(FieldKind::Text, v.isEmpty() ? QVariant() : QVariant(v));
}

// NULL reads as 0 here and in asFloat(), and as an invalid date in asDateTime(); isNull() tells
// them apart.
qint64 Param::asInteger() const
{
    return m_value.toLongLong();
}

double Param::asFloat() const
{
    return m_value.toDouble();
}

QString Param::asString() const
{
    return valueToString(m_value);
}

QDateTime Param::asDateTime() const
{
    return m_value.toDateTime();
}

void Param::assign(const Param& other)
{
    m_kind = other.m_kind;
    m_direction = other.m_direction;
    m_value = other.m_value;
    // The flag goes along with the value, so assigning from a parameter without a value leaves
    // this one without a value too.
    m_bound = other.m_bound;
}

Param& Params::operator[](int index)
{
    if (index < 0 || index >= count())
        throw Error(QStringLiteral("Parâmetro de índice %1 não existe").arg(index));
    return m_items[size_t(index)];
}

const Param& Params::operator[](int index) const
{
    if (index < 0 || index >= count())
        throw Error(QStringLiteral("Parâmetro de índice %1 não existe").arg(index));
    return m_items[size_t(index)];
}

int Params::indexOf(const QString& name) const
{
    // Blanks around the name and one leading colon are dropped, so " :empresa" finds EMPRESA.
    QStringView key = QStringView(name).trimmed();
    if (key.startsWith(u':'))
        key = key.mid(1);
    // Names of another length never match: a statement of sixty parameters looks each of
    // them up by name when it is filled and again when it is bound.
    for (size_t i = 0; i < m_items.size(); ++i) {
        const QString& candidato = m_items[i].name();
        if (candidato.size() == key.size() && QStringView(candidato).compare(key, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// The pointer leads into the vector: add() may move the items, and a change of the SQL replaces
// them all, so it must not be kept across either. The same goes for the reference from
// paramByName().
Param* Params::findParam(const QString& name)
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[size_t(i)];
}

const Param* Params::findParam(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &m_items[size_t(i)];
}

Param& Params::paramByName(const QString& name)
{
    Param* p = findParam(name);
    if (!p)
        throw Error(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
    return *p;
}

// Does not look for an existing name. With duplicates, indexOf() would find the first and hide the
// rest; sqlChanged() avoids this by adding names that parseParameterNames() has made unique.
Param& Params::add(const QString& name, FieldKind kind, ParamDirection direction)
{
    m_items.emplace_back(name.toUpper(), kind, direction);
    return m_items.back();
}

// Names not found here are skipped. Since assign() copies the whole state, a parameter without a
// value in the other list also clears the value of ours.
void Params::assignValues(const Params& other)
{
    for (const Param& p : other.m_items)
        if (Param* mine = findParam(p.name()))
            mine->assign(p);
}

// Walks the text once, jumping over whole strings, quoted names and comments so that colons in
// them don't count. For "SELECT ':x' FROM t WHERE a = :emp OR b = :EMP" the string is skipped and
// both names fold to EMP, giving one entry.
QStringList parseParameterNames(const QString& sql)
{
    QStringList names;
    const int n = sql.size();
    auto isNameChar = [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')
               || c == QLatin1Char('#');
    };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Strings and quoted names; a doubled quote stays inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            // Without a closing quote j ends at n and i at n + 1, which ends the loop.
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const int j = sql.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int j = sql.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && (sql[i + 1] == QLatin1Char(':') || sql[i + 1] == QLatin1Char('='))) {
                i += 2;   // "::" is a colon, ":=" an assignment
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A colon with no name after it is passed over; i still moves by one, so the loop goes
            // on.
            if (j > i + 1) {
                const QString name = sql.mid(i + 1, j - i - 1).toUpper();
                if (!names.contains(name))
                    names << name;
            }
            i = j;
        } else {
            ++i;
        }
    }
    return dialect::orderParameters(names);
}

// --- Query ----------------------------------------------------------------------------

Query::Query()
    : m_sql([this] { sqlChanged(); })
{
}

// The text is set after the delegated constructor has built the members, because setText() runs
// sqlChanged(), which uses them.
Query::Query(const QString& sqlText)
    : Query()
{
    m_sql.setText(sqlText);
}

Query::~Query()
{
    // The listener captures this query, so it must be gone from the master before the query is.
    // The update object is released only if it still points here; another query may have taken it
    // over.
    if (m_master)
        m_master->disconnect(m_masterListener);
    if (m_updateObject && m_updateObject->dataset() == this)
        m_updateObject->setDataset(nullptr);
    detachFromDatabase();
}

// Values are carried over by name from the previous text only. Going from ":A :B" to ":B :C" keeps
// B and leaves C without a value. Clearing the lines and adding them again passes through an empty
// text and loses all values, while setText() replaces it in one step.
void Query::sqlChanged()
{
    close();
    unprepare();
    Params fresh;
    for (const QString& name : parseParameterNames(m_sql.text())) {
        Param& p = fresh.add(name);
        if (const Param* old = m_params.findParam(name))
            p.assign(*old);
    }
    m_params = std::move(fresh);
}

void Query::setDatabaseName(const QString& alias)
{
    // An alias that differs only in case is the same database, so an open query is left open.
    if (alias.compare(m_databaseName, Qt::CaseInsensitive) == 0)
        return;
    close();
    unprepare();
    detachFromDatabase();
    m_databaseName = alias;
}

// The alias is looked up at each use, so the database may be registered after the query was given
// its name. database() does the same but returns null instead of throwing.
Database& Query::resolveDatabase() const
{
    Database* db = Database::byAlias(m_databaseName);
    if (!db)
        throw Error(QStringLiteral("Banco de dados '%1' não encontrado").arg(m_databaseName));
    return *db;
}

Database* Query::database() const
{
    return Database::byAlias(m_databaseName);
}

void Query::attachToDatabase()
{
    Database& db = resolveDatabase();
    if (m_attached == &db)
        return;
    detachFromDatabase();
    db.attach(this);
    m_attached = &db;
    // Kept apart from m_databaseName, since detaching has to look up the alias this database was
    // attached under.
    m_attachedAlias = db.alias();
}

void Query::detachFromDatabase()
{
    // The database may be gone already; only one that still answers to the alias is told.
    if (m_attached && Database::byAlias(m_attachedAlias) == m_attached)
        m_attached->detach(this);
    m_attached = nullptr;
}

void Query::prepare()
{
    // The connection keeps prepared statements by text; holding one here would outlive a
    // connection that is closed under the query.
    Database& db = resolveDatabase();
    db.connection().prepare(m_sql.text());
    // doOpen() and execSQL() do not consult this flag; they ask the connection for the statement
    // again.
    m_prepared = true;
    attachToDatabase();
}

void Query::unprepare()
{
    m_prepared = false;
}

// Each parameter takes its own value first, then the master's field of that name, then NULL if it
// is OUT; otherwise the run fails. An explicit NULL counts as a value, so setNull() shuts the
// master out and unbind() lets it in again.
void Query::bindParams(Statement& st)
{
    Dataset* master = m_master ? m_master->dataset() : nullptr;
    for (int i = 0; i < st.parameterCount(); ++i) {
        const QString name = st.parameterName(i);
        const Param* p = m_params.findParam(name);
        if (p && p->bound()) {
            st.bind(i, p->value(), p->kind(), p->direction());
            continue;
        }
        if (master) {
            if (Field* f = master->findField(name)) {
                // The master's value goes to the statement and not into m_params: stored there it
                // would count as given, and later reopens would keep the first master row. A
                // closed master supplies NULL.
                st.bind(i, master->active() ? f->value() : QVariant(), f->kind());
                continue;
            }
        }
        if (p && p->direction() == ParamDirection::Out) {
            st.bind(i, QVariant(), p->kind(), p->direction());
            continue;
        }
        throw Error(QStringLiteral("Parâmetro '%1' sem valor").arg(name), m_sql.text());
    }
}

void Query::doOpen()
{
    Database& db = resolveDatabase();
    const QString text = m_sql.text();
    if (text.trimmed().isEmpty())
        throw Error(QStringLiteral("Consulta sem comando SQL"));
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    bindParams(*st);
    st->execute();
    // The rows must be read before reset(), which ends the run they come from.
    fetchAll(*st);
    st->reset();
    attachToDatabase();
}

void Query::execSQL()
{
    Database& db = resolveDatabase();
    const QString text = m_sql.text();
    if (text.trimmed().isEmpty())
        throw Error(QStringLiteral("Consulta sem comando SQL"));
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    bindParams(*st);
    st->execute();
    m_rowsAffected = st->rowsAffected();
    for (int i = 0; i < st->parameterCount(); ++i) {
        Param* p = m_params.findParam(st->parameterName(i));
        if (p && p->direction() != ParamDirection::In) {
            const FieldKind kind = p->kind();
            // setValue() marks the parameter as bound, so the next execSQL() passes the returned
            // value in again. The values are read before reset().
            p->setValue(st->outValue(i));
            // A declared kind is kept; an unknown one takes what setValue() inferred, and stays
            // unknown after NULL.
            p->setKind(kind == FieldKind::Unknown ? p->kind() : kind);
        }
    }
    st->reset();
    attachToDatabase();
}

void Query::setUpdateObject(UpdateSql* update)
{
    if (m_updateObject == update)
        return;
    // The old object is told only while it still points to this query, so a link it has since made
    // to another query survives.
    if (m_updateObject && m_updateObject->dataset() == this)
        m_updateObject->setDataset(nullptr);
    m_updateObject = update;
    if (m_updateObject)
        m_updateObject->setDataset(this);
}

bool Query::canModify() const
{
    // The live flag alone allows editing, but writeDirect() and applyRecord() still need an update
    // object and throw without one.
    return cachedUpdates() || m_updateObject || m_requestLive;
}

void Query::writeDirect(UpdateKind kind)
{
    if (!m_updateObject)
        throw Error(QStringLiteral("A consulta não tem objeto de atualização para gravar o registro"));
    m_updateObject->apply(kind);
    // A write the server queued is sent now: a refused one leaves the row being edited.
    if (Database& db = resolveDatabase(); db.connected())
        db.connection().sendQueuedWrites();
}

// Unlike writeDirect(), this does not send the queued writes itself.
void Query::applyRecord(UpdateKind kind)
{
    if (!m_updateObject)
        throw Error(QStringLiteral("A consulta não tem objeto de atualização para gravar as alterações"));
    m_updateObject->apply(kind);
}

void Query::setDataSource(DataSource* master)
{
    if (master == m_master)
        return;
    if (master && master->dataset() == this)
        throw Error(QStringLiteral("Uma consulta não pode ser detalhe de si mesma"));
    if (m_master)
        m_master->disconnect(m_masterListener);
    m_master = master;
    m_masterListener = 0;
    if (m_master)
        m_masterListener = m_master->connect([this](const DataChange& change) {
            switch (change.event) {
            case DataChange::Destroyed:
                // The master is going away, so the pointer is dropped without disconnecting; the
                // rows already read stay.
                m_master = nullptr;
                m_masterListener = 0;
                break;
            case DataChange::FieldChanged:
            case DataChange::UpdateData:
            // These events leave the master on the same row, so the detail is not run again for
            // them.
            case DataChange::StateChanged:
                break;
            default:
                masterChanged();
                break;
            }
        });
    // An open detail follows its new master at once. With the master removed, a parameter that
    // relied on it has no value and the reopen throws.
    if (active())
        masterChanged();
}

void Query::masterChanged()
{
    // A closed detail ignores the master until it is opened again. The flag stops a notification
    // raised by the close and open below from starting a second refresh.
    if (!active() || m_refreshing)
        return;
    // Clears the flag on the exception path too; left set, it would block later refreshes.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{m_refreshing = true};
    disableControls();
    try {
        close();
        open();
    } catch (...) {
        // Must balance disableControls() when the reopen fails as well, before the error goes on
        // to the caller.
        enableControls();
        throw;
    }
    enableControls();
}

} // namespace platform::db
