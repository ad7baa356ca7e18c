#include "platform/db/OracleDate.h"

#include "platform/db/LocalDate.h"

#include <cmath>

namespace platform::db {

static constexpr qint64 kEpochJulian = 2415019;   // 1899-12-30
static constexpr double kMsPerDay = 86400000.0;

double toDays(const QDateTime& dt)
{
    const qint64 day = dt.date().toJulianDay() - kEpochJulian;
    return double(day) + double(dt.time().msecsSinceStartOfDay()) / kMsPerDay;
}

namespace {

struct DayAndMs {
    qint64 julianDay;
    int ms;
};

DayAndMs splitDays(double days)
{
    const qint64 totalMs = qint64(std::llround(days * kMsPerDay));
    qint64 day = totalMs / qint64(kMsPerDay);
    qint64 ms = totalMs % qint64(kMsPerDay);
    if (ms < 0) {
        ms += qint64(kMsPerDay);
        --day;
    }
    return {day + kEpochJulian, int(ms)};
}

} // namespace

QDateTime fromDays(double days)
{
    // Building a local date-time asks the system for the zone every time; a column often
    // repeats its dates, so the last one is kept.
    thread_local double lastDays = -1e300;
    thread_local QDateTime last;
    if (days == lastDays) return last;
    const DayAndMs at = splitDays(days);
    last = localDateTime(at.julianDay, at.ms);
    lastDays = days;
    return last;
}

WallClock wallClockOfDays(double days)
{
    // localDateTime keeps the date and the time it is given, also at a time the zone skips.
    const DayAndMs at = splitDays(days);
    return {QDate::fromJulianDay(at.julianDay), QTime::fromMSecsSinceStartOfDay(at.ms)};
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
