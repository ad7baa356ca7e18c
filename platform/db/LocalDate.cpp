/*
 * Builds the local value first and falls back to a fixed offset when that is invalid.
 */
#include "platform/db/LocalDate.h"

namespace platform::db {

QDateTime localDateTime(qint64 julianDay, int msOfDay)
{
    const QDate date = QDate::fromJulianDay(julianDay);
    const QTime time = QTime::fromMSecsSinceStartOfDay(msOfDay);
    QDateTime local(date, time);
    // An invalid date or time also returns here, still invalid.
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    const QDateTime dayBefore(date.addDays(-1), time);
    return QDateTime(date, time, Qt::OffsetFromUTC, dayBefore.isValid() ? dayBefore.offsetFromUtc() : 0);
}

} // namespace platform::db
