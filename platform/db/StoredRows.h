#pragma once
// Rows a backend statement holds in memory (an in-SQL routine's result, a call's rows) instead
// of reading them from the engine, and the kind of one of their columns.
#include "platform/db/Types.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace platform::db {

struct StoredRows {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    size_t pos = 0;
};

// The kind of column `col` by its first non-null value; Unknown when every value is null.
inline FieldKind storedColumnKind(const StoredRows& r, int col)
{
    for (const auto& row : r.rows) {
        if (size_t(col) >= row.size() || isNull(row[size_t(col)])) continue;
        switch (row[size_t(col)].typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: return FieldKind::Integer;
        case QMetaType::Double: return FieldKind::Float;
        case QMetaType::QDateTime:
        case QMetaType::QDate: return FieldKind::DateTime;
        case QMetaType::QByteArray: return FieldKind::Blob;
        default: return FieldKind::Text;
        }
    }
    return FieldKind::Unknown;
}

} // namespace platform::db
