#pragma once
// Values that cross the database layer.
//
// A value is a QVariant: an invalid (null) QVariant is SQL NULL; otherwise qlonglong,
// double, QString, QDateTime or QByteArray. An empty text is NULL, as in Oracle.
#include <QString>
#include <QVariant>

namespace platform::db {

// Oracle-like kind of a column or parameter, from the declared type
// (NUMBER(n) / NUMBER(p,0) integer, NUMBER(p,s) decimal, NUMBER / FLOAT float,
// VARCHAR2/CHAR text, DATE date-time, CLOB, BLOB).
enum class FieldKind { Unknown, Integer, Float, Decimal, Text, Date, DateTime, Blob, Clob };

enum class ParamDirection { In, Out, InOut };

inline bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }
// Null, invalid, or a text of blanks only: the "nothing typed" test of fields and parameters.
inline bool isBlank(const QVariant& v) { return isNull(v) || v.toString().trimmed().isEmpty(); }

} // namespace platform::db
