#pragma once
// Oracle's number and date texts: TO_CHAR masks, TO_NUMBER, TO_DATE, and the decimal
// roundings of ROUND and TRUNC. Internal to the layer.
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace platform::db {
struct SqliteBackend;
}

namespace platform::db {

// ROUND(x, digits): half away from zero on the decimal value (2.675 -> 2.68), as Oracle's
// NUMBER does; TRUNC(x, digits): toward zero. Digits may be negative.
double roundHalfAway(double x, int digits);
double truncDigits(double x, int digits);
// x as Oracle's NUMBER holds it: its 15 significant decimal digits (434.99999999999994 is
// 435, 0.30000000000000004 is 0.3).
double decimalValue(double x);

// The longest text value of SQL, in characters.
constexpr int kMaxText = 4000;

// TO_CHAR(n) without a mask: "12,5", ",5" (Oracle drops the leading zero), "-3".
QString oracleNumberText(double v, QChar decimal);
// TO_CHAR(n, mask) with 9 0 G D , . FM S MI $; '#' filled when the number does not fit.
QString formatOracleNumber(double v, const QString& mask, const SessionState& s);
// A number mask read once (its modifiers and digit places), for many numbers under it.
struct NumberMask {
    bool fm = false, signLeading = false, signTrailing = false, dollar = false, localCurrency = false;
    int point = -1;        // position of D or '.', -1 without
    QChar pointChar;
    QString intMask, fracMask;
    int size = 0;          // the mask without its modifiers
    int fracDigits = 0, intDigits = 0, firstZero = -1;
};
NumberMask parseNumberMask(const QString& mask);
QString formatOracleNumber(double v, const NumberMask& mask, const SessionState& s);
// TO_NUMBER(text) with the session's decimal separator (a '.' is also taken when the text
// holds no separator of the session's); ok false when it is not a number.
double parseOracleNumber(const QString& text, const SessionState& s, bool* ok, const QString& mask = {});
// A number as the layer's value: integer when it has no fraction.
QVariant numberVariant(double v);

// True for a mask of date elements (TO_CHAR of a value the dialect does not know is a date).
bool isDateMask(const QString& mask);
// TO_CHAR(date, mask) with every element of Oracle's date masks; a mask with letters that
// form none throws ORA-01821.
QString formatOracleDate(const QDateTime& dt, const QString& mask);
// TO_DATE(text, mask); an empty mask takes dd/mm/yyyy [hh24:mi[:ss]] and ISO texts.
// Invalid when the text does not match; `error` then gets Oracle's reason with its code
// ("ORA-01839: ...").
QDateTime parseOracleDate(const QString& text, const QString& mask, QString* error = nullptr);

void registerOracleLibrary(sqlite3* db, SqliteBackend* d);

} // namespace platform::db
