#pragma once
// Oracle's number and date texts: TO_CHAR masks, TO_NUMBER, TO_DATE, and the decimal
// roundings of ROUND and TRUNC. Internal to the layer.
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace platform::db {

// ROUND(x, digits): half away from zero on the decimal value (2.675 -> 2.68), as Oracle's
// NUMBER does; TRUNC(x, digits): toward zero. Digits may be negative.
double roundHalfAway(double x, int digits);
double truncDigits(double x, int digits);

// TO_CHAR(n) without a mask: "12,5", ",5" (Oracle drops the leading zero), "-3".
QString oracleNumberText(double v, QChar decimal);
// TO_CHAR(n, mask) with 9 0 G D , . FM S MI $; '#' filled when the number does not fit.
QString formatOracleNumber(double v, const QString& mask, const SessionState& s);
// TO_NUMBER(text) with the session's decimal separator (a '.' is also taken when the text
// holds no separator of the session's); ok false when it is not a number.
double parseOracleNumber(const QString& text, const SessionState& s, bool* ok, const QString& mask = {});
// A number as the layer's value: integer when it has no fraction.
QVariant numberVariant(double v);

bool isDateMask(const QString& mask);
QString formatOracleDate(const QDateTime& dt, const QString& mask);
// TO_DATE(text, mask); an empty mask takes dd/mm/yyyy [hh24:mi[:ss]] and ISO texts.
// Invalid when the text does not match.
QDateTime parseOracleDate(const QString& text, const QString& mask);

void registerOracleLibrary(sqlite3* db, Connection::Private* d);

} // namespace platform::db
