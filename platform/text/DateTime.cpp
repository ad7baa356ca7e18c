/*
 * Writes dates and times by a format of letter codes and reads day-first text back. Both
 * FormatDateTime overloads pass a separate date and time to formatInto, which walks the format and
 * calls itself for codes that stand for a whole format taken from formatSettings(). The four StrTo
 * functions share parseDate and differ on failure: two throw ConversionError, two return the
 * fallback. Giving parseDate no time pointer makes it refuse text that carries a time of day.
 */
#include "platform/text/Format.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace platform::text {

namespace {

QString pad(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

// pad(value, width) appended in place, for the values of up to four digits a date shows.
void appendPad(QString& out, int value, int width)
{
    // The buffer below holds four characters, so anything that might not fit goes through pad.
    if (value < 0 || value > 9999 || width > 4) {
        out += pad(value, width);
        return;
    }
    QChar digits[4];
    int n = 0;
    // Digits fill the buffer from its end. For 7 at width 2, '7' goes to slot 3, the next loop
    // puts '0' in slot 2, and the last two slots are appended. The n == 0 test makes zero produce
    // one digit. A value wider than width is not cut.
    for (int v = value; n == 0 || v > 0; v /= 10)
        digits[3 - n++] = QChar(u'0' + v % 10);
    for (; n < width; ++n)
        digits[3 - n] = u'0';
    out.append(digits + 4 - n, n);
}

bool twelveHourClock(const QString& format)
{
    // A cheap way out for formats without an "a", before making the lower-case copy.
    if (!format.contains(u'a', Qt::CaseInsensitive))
        return false;
    const QString lower = format.toLower();
    return lower.contains(u"am/pm"_s) || lower.contains(u"a/p"_s) || lower.contains(u"ampm"_s);
}

void formatInto(QString& out, const QString& format, const QDate& date, const QTime& time, int depth)
{
    const FormatSettings& fs = formatSettings();
    // Looked up over the whole format in advance, because the hour usually comes before the am/pm
    // mark. A nested format decides this for itself.
    const bool twelve = twelveHourClock(format);
    bool afterHour = false;   // an "m" right after an hour means minutes
    const int size = format.size();
    for (int i = 0; i < size;) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        int run = 1;
        // Counts repeats of the letter in either case, so "Dd" is a run of two.
        while (i + run < size && format[i + run].toLower() == lc)
            ++run;
        if (c == u'\'' || c == u'"') {
            // Quoted text is copied as it stands, up to the end of the format if the quote never
            // closes. The continue skips the afterHour update below, so "hh'h'mm" at 14:05 still
            // reads mm as minutes and gives "14h05".
            const int end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? size : end + 1;
            continue;
        }
        bool hour = false;
        if (lc == u'd') {
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                appendPad(out, date.day(), 2);
            else if (run == 3)
                out += fs.shortDayNames.value(date.dayOfWeek() % 7);
            else if (run == 4)
                out += fs.longDayNames.value(date.dayOfWeek() % 7);
            else if (depth < 2)
                formatInto(out, run == 5 ? fs.shortDateFormat : fs.longDateFormat, date, time, depth + 1);
            i += run;
        } else if (lc == u'm') {
            if (afterHour) {
                if (run == 1) out += QString::number(time.minute()); else appendPad(out, time.minute(), 2);
                // Minutes take at most two letters and the rest are read afresh: in "hhmmmm" the
                // first "mm" is minutes and the second the month.
                run = std::min(run, 2);
            } else if (run == 1) {
                out += QString::number(date.month());
            } else if (run == 2) {
                appendPad(out, date.month(), 2);
            } else if (run == 3) {
                out += fs.shortMonthNames.value(date.month() - 1);
            } else {
                out += fs.longMonthNames.value(date.month() - 1);
            }
            i += run;
        } else if (lc == u'y') {
            if (run <= 2) appendPad(out, date.year() % 100, 2); else appendPad(out, date.year(), 4);
            i += run;
        } else if (lc == u'h') {
            int h = time.hour();
            if (twelve) {
                // Hours 0 and 12 both show as 12, and 13 shows as 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            if (run == 1) out += QString::number(h); else appendPad(out, h, 2);
            hour = true;
            i += run;
        } else if (lc == u'n') {
            if (run == 1) out += QString::number(time.minute()); else appendPad(out, time.minute(), 2);
            i += run;
        } else if (lc == u's') {
            if (run == 1) out += QString::number(time.second()); else appendPad(out, time.second(), 2);
            i += run;
        } else if (lc == u'z') {
            // Seven milliseconds are "7" for one or two letters and "007" from three on.
            if (run < 3) out += QString::number(time.msec()); else appendPad(out, time.msec(), 3);
            i += run;
        } else if (lc == u't') {
            if (depth < 2)
                formatInto(out, run == 1 ? fs.shortTimeFormat : fs.longTimeFormat, date, time, depth + 1);
            i += run;
        } else if (lc == u'c') {
            if (depth < 2) {
                formatInto(out, fs.shortDateFormat, date, time, depth + 1);
                // Midnight is taken as a date without a time, so only the date is written.
                if (time != QTime(0, 0)) {
                    out += u' ';
                    formatInto(out, fs.longTimeFormat, date, time, depth + 1);
                }
            }
            i += run;
        } else if (lc == u'a') {
            const QStringView rest = QStringView(format).mid(i);
            const bool pm = time.hour() >= 12;
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                const QString word = pm ? u"pm"_s : u"am"_s;
                // The case of the mark's first letter in the format sets the case of the whole
                // word.
                out += rest[0].isUpper() ? word.toUpper() : word;
                i += 5;
            } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                const QString letter = pm ? u"p"_s : u"a"_s;
                out += rest[0].isUpper() ? letter.toUpper() : letter;
                i += 3;
            } else if (rest.startsWith(u"ampm", Qt::CaseInsensitive)) {
                out += pm ? fs.timePMString : fs.timeAMString;
                i += 4;
            } else {
                // An "a" that begins none of the marks is ordinary text; only that one letter is
                // consumed.
                out += c;
                ++i;
            }
        } else if (c == u'/') {
            out += fs.dateSeparator;
            ++i;
        } else if (c == u':') {
            out += fs.timeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
        if (hour)
            afterHour = true;
        else if (lc != u' ' && lc != u':')
            afterHour = false;
    }
}

int expandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    // Delphi's window of 50 years: the year lands within 50 years before today or after.
    const int centuryBase = QDate::currentDate().year() - 50;
    // With 2026 as the current year the base is 1976: 76 becomes 1976, while 75 gives 1975, falls
    // below the base and moves to 2075.
    int full = year + centuryBase / 100 * 100;
    if (full < centuryBase)
        full += 100;
    return full;
}

bool isDateDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int dateNumber(const QString& text, int from, int count)
{
    int n = 0;
    // The caller has already checked that these characters are digits.
    for (int i = from; i < from + count; ++i)
        n = n * 10 + (text[i].unicode() - u'0');
    return n;
}

bool parseDate(const QString& text, QDate& date, QTime* time)
{
    // "dd/mm/yyyy", what dates are written as, read without the expression.
    if (text.size() == 10 && text[2] == u'/' && text[5] == u'/' && isDateDigit(text[0]) && isDateDigit(text[1])
        && isDateDigit(text[3]) && isDateDigit(text[4]) && isDateDigit(text[6]) && isDateDigit(text[7])
        && isDateDigit(text[8]) && isDateDigit(text[9])) {
        date = QDate(dateNumber(text, 6, 4), dateNumber(text, 3, 2), dateNumber(text, 0, 2));
        if (!date.isValid())
            return false;
        if (time)
            *time = QTime(0, 0);
        return true;
    }
    static const QRegularExpression dateTimeRe(
        uR"(^\s*(\d{1,2})/(\d{1,2})/(\d{2}|\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"_s);
    const auto m = dateTimeRe.match(text);
    if (!m.hasMatch())
        return false;
    // Group 4 is the hour and has length 0 when the text has no time.
    if (!time && m.capturedLength(4) > 0)
        return false;
    const int year = expandYear(m.captured(3).toInt(), m.capturedLength(3));
    date = QDate(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return false;
    if (time) {
        *time = QTime(0, 0);
        if (m.capturedLength(4) > 0) {
            *time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            if (!time->isValid())
                return false;
        }
    }
    return true;
}

} // namespace

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    QString out;
    // An empty format means "c": the short date, then the long time unless it is midnight.
    formatInto(out, format.isEmpty() ? u"c"_s : format, value.date(), value.time(), 0);
    return out;
}

QString FormatDateTime(const QString& format, const QDate& value)
{
    // The day at midnight, with no local date-time between (none exists for a day whose
    // midnight the zone skips, and building one asks the system for the zone).
    if (!value.isValid())
        return {};
    QString out;
    formatInto(out, format.isEmpty() ? u"c"_s : format, value, QTime(0, 0), 0);
    return out;
}

QDate StrToDate(const QString& text)
{
    QDate d;
    if (!parseDate(text, d, nullptr))
        throw ConversionError(u'\'' + text + u"' não é uma data válida"_s);
    return d;
}

QDate StrToDateDef(const QString& text, const QDate& fallback)
{
    QDate d;
    // parseDate may leave an invalid date in d when it fails, so d is used only on success.
    return parseDate(text, d, nullptr) ? d : fallback;
}

QDateTime StrToDateTime(const QString& text)
{
    QDate d;
    QTime t;
    if (!parseDate(text, d, &t))
        throw ConversionError(u'\'' + text + u"' não é uma data e hora válida"_s);
    return QDateTime(d, t);
}

QDateTime StrToDateTimeDef(const QString& text, const QDateTime& fallback)
{
    QDate d;
    QTime t;
    return parseDate(text, d, &t) ? QDateTime(d, t) : fallback;
}

} // namespace platform::text
