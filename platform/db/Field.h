#pragma once
// One column of a dataset, seen through the dataset's current row.
//
// A Field holds no value of its own: value() reads the current row (the edit buffer while
// the dataset edits or inserts), setValue() writes the edit buffer. Field objects live as
// long as their dataset and survive a close and reopen when the column comes back under the
// same name, so pointers and handlers attached to them stay valid.
//
// Conversions follow the Brazilian settings whatever the machine's locale: asString() of a
// number uses the decimal comma without thousands separator, of a date-time "dd/mm/yyyy"
// followed by " hh:nn:ss" when the time is not midnight; setAsString() parses the same.
// An empty text is NULL, as in Oracle.
#include "platform/db/Types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform::db {

class Dataset;

// Where a column's value comes from: the database (or the memory table's definition), or
// only the cache (joined or computed values written by code, never written back).
enum class FieldOrigin { Data, Calculated };

class Field {
public:
    Field(Dataset& dataset, const QString& name, FieldKind kind, int size, FieldOrigin origin);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Dataset& dataset() const { return m_dataset; }
    const QString& fieldName() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    int size() const { return m_size; }            // text columns: characters kept; 0 unlimited
    FieldOrigin origin() const { return m_origin; }
    bool isCalculated() const { return m_origin == FieldOrigin::Calculated; }
    int index() const { return m_index; }          // position in the dataset; -1 when absent
    bool isBlob() const { return m_kind == FieldKind::Blob || m_kind == FieldKind::Clob; }

    // The current row's value; invalid QVariant for NULL.
    QVariant value() const;
    QVariant asVariant() const { return value(); }
    // The stored value: before the row's cached changes, NULL for a row being inserted.
    QVariant oldValue() const;
    bool isNull() const;

    QString asString() const;          // "" for NULL
    double asFloat() const;            // 0 for NULL
    qint64 asInteger() const;          // 0 for NULL; a float rounds half to even
    QDateTime asDateTime() const;      // invalid for NULL
    QByteArray asBytes() const;        // blobs; text as UTF-8

    // Writes the edit buffer: the dataset must be editing or inserting. The value is
    // converted to the field's kind (Error on text that is not a number or a date), text is
    // cut to size(), OnValidate may refuse it (the buffer keeps the former value), then
    // OnChange runs and the data sources hear of it.
    void setValue(const QVariant& value);
    void setAsString(const QString& text);
    void setAsFloat(double v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void setAsBytes(const QByteArray& v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // The value as shown: displayFormat applied as Delphi's FormatFloat to numbers
    // ("###,###,##0.00", ",0.0000") and FormatDateTime to dates ("dd/mm/yyyy hh:nn");
    // asString() without one.
    QString displayText() const;

    QString displayFormat;
    QString editMask;
    bool readOnly = false;
    bool required = false;
    bool visible = true;
    QString displayLabel;                 // caption; the field name when empty
    QString displayName() const { return displayLabel.isEmpty() ? m_name : displayLabel; }

    // Blob and clob fields: set when the current edit wrote the field; cleared when the
    // dataset leaves the edit.
    bool blobModified() const { return m_blobModified; }

    // Runs with the new value already readable through value(); throwing refuses it.
    std::function<void(Field&)> onValidate;
    // Runs after a value was accepted.
    std::function<void(Field&)> onChange;

    // Conversion of a value to this field's kind (Error when it cannot be converted).
    QVariant convert(const QVariant& value) const;

private:
    friend class Dataset;
    const QVariant& cell() const;
    Dataset& m_dataset;
    QString m_name;
    FieldKind m_kind;
    int m_size;
    FieldOrigin m_origin;
    int m_index = -1;
    bool m_blobModified = false;
};

// Text of a value in the Brazilian settings (the rules of Field::asString()).
QString valueToString(const QVariant& value);
} // namespace platform::db
