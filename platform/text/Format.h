#pragma once
// Number and date texts as the system shows and reads them: Delphi's format masks and
// conversions with the Brazilian settings (decimal comma, thousands dot, "dd/mm/yyyy"),
// fixed whatever the locale of the process.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace platform::text {

// The library-wide format settings. They never follow the machine's locale.
struct FormatSettings {
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames;   // "jan" ... "dez"
    QStringList longMonthNames;    // "janeiro" ... "dezembro"
    QStringList shortDayNames;     // "dom" ... "sáb", Sunday first
    QStringList longDayNames;      // "domingo" ... "sábado"
};
const FormatSettings& formatSettings();

// A text that is not the number or date asked for; the message is the user's.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Delphi FormatFloat. Placeholders '0' (digit or zero) and '#' (digit or nothing), '.'
// (the first one: decimal comma), ',' (anywhere in the integer part: thousands dots),
// literals between quotes or as they stand. Up to three sections "positive;negative;zero":
// an empty or missing negative section uses the positive one with a leading "-"; the zero
// section applies to values that round to zero; an empty format or first section gives
// FloatToStr. Values round half away from zero on their 15-digit decimal; a value that
// rounds to zero shows no minus sign. Scientific placeholders (E+) are not supported.
QString FormatFloat(const QString& format, double value);

// Delphi FloatToStr: up to 15 significant digits, decimal comma, scientific ("1,5E-7",
// "1E20") below 0,00001 and from 16 integer digits on.
QString FloatToStr(double value);

// Texts to numbers with the decimal comma ("1234,56", "-0,5", "1,5E3"); blanks around
// are ignored; a thousands dot or a decimal point is refused, as Delphi refuses them.
double StrToFloat(const QString& text);                 // throws ConversionError
double StrToFloatDef(const QString& text, double fallback);
int StrToInt(const QString& text);                      // decimal or "$" hex; throws
int StrToIntDef(const QString& text, int fallback);
qint64 StrToInt64(const QString& text);
qint64 StrToInt64Def(const QString& text, qint64 fallback);

// An amount read from fiscal XML ("1234.56"): every "." becomes "," before StrToFloat,
// as the system converts them. Throws ConversionError for a text that is no number.
double XmlAmountToFloat(const QString& xmlText);
double XmlAmountToFloatDef(const QString& xmlText, double fallback);

// Delphi FormatDateTime: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (minutes right after
// an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm a/p ampm (12-hour clock), c, t tt,
// "/" and ":" separators, quoted literals. An invalid (null) date gives an empty text.
QString FormatDateTime(const QString& format, const QDateTime& value);
QString FormatDateTime(const QString& format, const QDate& value);

// "dd/mm/yyyy" (d/m/yy accepted: a two-digit year falls within 50 years of today);
// optional time "hh:nn[:ss]" for the date-time forms.
QDate StrToDate(const QString& text);                   // throws ConversionError
QDate StrToDateDef(const QString& text, const QDate& fallback);
QDateTime StrToDateTime(const QString& text);           // throws ConversionError
QDateTime StrToDateTimeDef(const QString& text, const QDateTime& fallback);

} // namespace platform::text
