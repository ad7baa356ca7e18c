#pragma once
// A query on a named database ("Data_Base" unless told otherwise): its SQL as a list of
// lines, the parameters found in it, and the rows it returns kept in a Dataset.
//
//   Query q;
//   q.sql().add("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM korva_fis.empresa");
//   q.sql().add("WHERE CODIGO_EMPRESA = :empresa");
//   q.paramByName("empresa").setAsInteger(1);
//   q.open();
//   QString nome = q.fieldByName("RAZAO_SOCIAL").asString();
//
// Changing the SQL closes the query and parses the parameters again; parameters that keep
// their name keep their value. ":name" and ":1" are parameters, "::" a literal colon, and
// nothing inside strings, quoted names or comments counts. A parameter never given a value
// fails the open with a clear error, unless a master data source supplies it.
#include "platform/db/Dataset.h"
#include "platform/db/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform::db {

class Database;
class DataSource;
class Statement;
class UpdateSql;

// SQL text edited line by line; every change is reported to the owner.
class SqlLines {
public:
    SqlLines() = default;
    explicit SqlLines(std::function<void()> changed) : m_changed(std::move(changed)) {}

    void add(const QString& line);                 // may hold several lines
    void append(const QString& line) { add(line); }
    void insert(int index, const QString& line);
    void removeAt(int index);
    void set(int index, const QString& line);
    void clear();
    QString text() const;                          // lines joined by "\n"
    void setText(const QString& text);             // split into lines
    int count() const { return static_cast<int>(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const QString& operator[](int index) const { return m_lines.at(index); }
    const QStringList& lines() const { return m_lines; }
    void setLines(const QStringList& lines);
    int indexOf(const QString& needle, int from = 0) const;   // first line containing it

private:
    void changed();
    QStringList m_lines;
    std::function<void()> m_changed;
};

// One parameter. Its kind decides how the value is bound; setAs...() set both.
class Param {
public:
    Param() = default;
    Param(const QString& name, FieldKind kind = FieldKind::Unknown,
          ParamDirection direction = ParamDirection::In)
        : m_name(name), m_kind(kind), m_direction(direction) {}

    const QString& name() const { return m_name; }          // upper case
    FieldKind kind() const { return m_kind; }
    void setKind(FieldKind kind) { m_kind = kind; }
    ParamDirection direction() const { return m_direction; }
    void setDirection(ParamDirection d) { m_direction = d; }

    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value);                     // kind from the value if unset
    bool isNull() const { return isNull(m_value); }
    bool bound() const { return m_bound; }                    // given a value (NULL counts)

    void setNull() { m_value = QVariant(); m_bound = true; }
    void clear() { setNull(); }
    void setAsInteger(qint64 v) { set(FieldKind::Integer, v); }
    void setAsFloat(double v) { set(FieldKind::Float, v); }
    void setAsString(const QString& v);                       // "" is NULL
    void setAsDateTime(const QDateTime& v) { set(FieldKind::DateTime, v.isValid() ? QVariant(v) : QVariant()); }
    void setAsBlob(const QByteArray& v) { set(FieldKind::Blob, v); }
    void setAsClob(const QString& v) { set(FieldKind::Clob, v.isEmpty() ? QVariant() : QVariant(v)); }

    qint64 asInteger() const;
    double asFloat() const;
    QString asString() const;
    QDateTime asDateTime() const;

    // Value, kind and direction of another parameter (the name stays).
    void assign(const Param& other);
    void unbind() { m_value = QVariant(); m_bound = false; }

private:
    static bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }
    void set(FieldKind kind, const QVariant& v) { m_kind = kind; m_value = v; m_bound = true; }
    QString m_name;
    FieldKind m_kind = FieldKind::Unknown;
    ParamDirection m_direction = ParamDirection::In;
    QVariant m_value;
    bool m_bound = false;
};

// Parameters in order of first appearance in the text.
class Params {
public:
    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    Param& operator[](int index);                       // Error when out of range
    const Param& operator[](int index) const;
    Param& paramByName(const QString& name);            // any case; Error when absent
    Param* findParam(const QString& name);
    const Param* findParam(const QString& name) const;
    int indexOf(const QString& name) const;
    Param& add(const QString& name, FieldKind kind = FieldKind::Unknown,
               ParamDirection direction = ParamDirection::In);
    void clear() { m_items.clear(); }
    // Copies value and kind of every parameter of `other` with a name found here.
    void assignValues(const Params& other);
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Param> m_items;
};

// Parameter names of an Oracle text, upper case, each once, in the statement's index order:
// named ones by first appearance, numbered ones (:1, :2) by their number.
QStringList parseParameterNames(const QString& sql);

class Query : public Dataset {
public:
    Query();
    explicit Query(const QString& sqlText);
    ~Query() override;

    SqlLines& sql() { return m_sql; }
    const SqlLines& sql() const { return m_sql; }
    void setSql(const QString& text) { m_sql.setText(text); }

    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& alias);

    Params& params() { return m_params; }
    const Params& params() const { return m_params; }
    Param& paramByName(const QString& name) { return m_params.paramByName(name); }
    Param& param(int index) { return m_params[index]; }
    int paramCount() const { return m_params.count(); }

    void prepare();                  // translates and prepares now (errors show early)
    void unprepare();
    bool prepared() const { return m_prepared; }
    // Runs a statement that returns no rows; OUT parameters receive their values.
    void execSQL();
    qint64 rowsAffected() const { return m_rowsAffected; }

    // The query is editable: through its update object when one is set (posts write at once
    // unless cached updates are on), else only in the cache with cached updates.
    bool requestLive() const { return m_requestLive; }
    void setRequestLive(bool on) { m_requestLive = on; }
    UpdateSql* updateObject() const { return m_updateObject; }
    void setUpdateObject(UpdateSql* update);

    // Master-detail: parameters not given a value take the master's current row field of the
    // same name; the query reopens whenever the master's current row changes.
    DataSource* dataSource() const { return m_master; }
    void setDataSource(DataSource* master);

    Database& resolveDatabase() const;     // Error when no database has that alias

protected:
    void doOpen() override;
    bool canModify() const override;
    void writeDirect(UpdateKind kind) override;
    void applyRecord(UpdateKind kind) override;
    Database* database() const override;

private:
    void sqlChanged();
    void bindParams(Statement& st);
    void masterChanged();
    void attachToDatabase();
    void detachFromDatabase();

    SqlLines m_sql;
    Params m_params;
    QString m_databaseName = QStringLiteral("Data_Base");
    bool m_prepared = false;
    qint64 m_rowsAffected = 0;
    bool m_requestLive = false;
    UpdateSql* m_updateObject = nullptr;
    DataSource* m_master = nullptr;
    int m_masterListener = 0;
    Database* m_attached = nullptr;
    QString m_attachedAlias;
    bool m_refreshing = false;
};

} // namespace platform::db
