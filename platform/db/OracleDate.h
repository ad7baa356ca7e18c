#pragma once
// How the embedded database stores an Oracle DATE: a REAL number of days since
// 1899-12-30 00:00 (local time), the fraction being the time of day. Arithmetic on the
// stored numbers is Oracle's date arithmetic (d2 - d1 in days, SYSDATE - 1, + 1/24).
// Stored routines that receive a date as a number convert it with these.
#include <QDateTime>
#include <QVariant>

namespace platform::db {

double toDays(const QDateTime& dt);
QDateTime fromDays(double days);            // rounded to the millisecond
// The wall-clock date and time of stored days, the very ones fromDays(days) holds, without
// asking the system for the zone (which a local QDateTime does on every construction).
struct WallClock {
    QDate date;
    QTime time;
};
WallClock wallClockOfDays(double days);
// A value as a date: a QDateTime/QDate as it is, a number as stored days; null otherwise.
QDateTime asDate(const QVariant& v);

} // namespace platform::db
