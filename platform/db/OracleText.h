#pragma once
// Oracle's TO_CHAR, TO_DATE, LPAD, RPAD, LENGTH and TRIM as plain calls, for code that shapes
// many values with them (one statement per value costs a prepared statement's run each): the
// very texts the dialect's statements give on the embedded database. An empty text stands for
// NULL in and out, as in SQL; a failure raises Error with the message the statement gives.
//
//     const SessionState& s = mainConnection().session();
//     oracleTrim(oracleLpad(oracleToChar(12.5, QStringLiteral("FM000.00"), s), 6));   // "012.50"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace platform::db {

// TO_CHAR(n, mask) of a bound number: the number elements of the mask with the session's
// separators; a mask of date elements reads the number as stored days. A NaN (bound as NULL)
// or an empty mask gives an empty text; an infinity fails with ORA-01426.
QString oracleToChar(double number, const QString& mask, const SessionState& session);
// TO_CHAR(n, mask) with the mask read once, for a column of numbers shaped by one mask: the
// same text as oracleToChar(n, mask, session) for every n, the session's separators taken at
// construction.
//
//     const OracleNumberMask peso(QStringLiteral("FM0000000.000"), s);
//     for (...) linha += peso.toChar(valor);
class OracleNumberMask {
public:
    OracleNumberMask(const QString& mask, const SessionState& session);
    ~OracleNumberMask();
    OracleNumberMask(OracleNumberMask&&) noexcept;
    OracleNumberMask& operator=(OracleNumberMask&&) noexcept;
    QString toChar(double number) const;

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};
// TO_CHAR(date, mask) of a DATE (held to the millisecond, as stored): every element of the
// date masks, ORA-01821 for letters that form none. A null date or an empty mask: empty.
QString oracleToChar(const QDateTime& date, const QString& mask);
// TO_DATE(text, mask): a null date for an empty text; a text that does not match fails with
// Oracle's code, the text and the mask.
QDateTime oracleToDate(const QString& text, const QString& mask);
// LPAD / RPAD(text, length, fill): cut to or filled up to `length` characters (at most
// 4,000); empty for an empty text or fill or a length below 1.
QString oracleLpad(const QString& text, qint64 length, const QString& fill = QStringLiteral(" "));
QString oracleRpad(const QString& text, qint64 length, const QString& fill = QStringLiteral(" "));
// LENGTH(text): characters (code points) up to the first NUL; 0 for an empty text (NULL).
qint64 oracleLength(const QString& text);
// TRIM(text): blanks (U+0020 only) off both ends.
QString oracleTrim(const QString& text);

} // namespace platform::db
