#include "platform/db/OracleDate.h"

#include <cmath>

namespace platform::db {

static constexpr qint64 kEpochJulian = 2415019;   // 1899-12-30
static constexpr double kMsPerDay = 86400000.0;

double toDays(const QDateTime& dt)
{
    const qint64 day = dt.date().toJulianDay() - kEpochJulian;
    return double(day) + double(dt.time().msecsSinceStartOfDay()) / kMsPerDay;
}

QDateTime fromDays(double days)
{
    const qint64 totalMs = qint64(std::llround(days * kMsPerDay));
    qint64 day = totalMs / qint64(kMsPerDay);
    qint64 ms = totalMs % qint64(kMsPerDay);
    if (ms < 0) {
        ms += qint64(kMsPerDay);
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day + kEpochJulian), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime asDate(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt: return fromDays(v.toDouble());
    default: break;
    }
    return {};
}

} // namespace platform::db
