#pragma once
// Local wall-clock dates as QDateTime.
//
// A stored DATE is a local wall-clock date and time without zone. Most of them are plain
// Qt::LocalTime values. A time that the local zone skips (the hour lost when daylight saving
// starts, in some zones at midnight) has no Qt::LocalTime value; it keeps its date and time,
// with the offset from UTC in force the day before.
#include <QDateTime>

namespace platform::db {

// The local wall-clock time julianDay + msOfDay (0 <= msOfDay < 86400000).
QDateTime localDateTime(qint64 julianDay, int msOfDay);

} // namespace platform::db
