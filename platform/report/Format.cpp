/*
 * Turns a field value into display text. An edit mask is recognised by its shape and applied to
 * the value's plain text; other formats are applied according to the value's type, and an empty
 * format gives the plain text itself.
 */
#include "platform/report/Format.h"

#include "platform/text/EditMask.h"
#include "platform/text/Format.h"

#include <QDateTime>

namespace platform::report {

// "00000-000;0;_" qualifies; "0.00;-0.00;0" does not, because its second section is a number
// format for negatives.
bool isEditMask(const QString& displayFormat)
{
    const QStringList sections = displayFormat.split(u';');
    return sections.size() == 3 && (sections[1] == u"0" || sections[1] == u"1");
}

namespace {

QString plainText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return platform::text::FloatToStr(value.toDouble());
    case QMetaType::QDate:
        return platform::text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), value.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight is taken as a date without a time, so only the date is shown.
        return platform::text::FormatDateTime(dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                                       : QStringLiteral("dd/mm/yyyy hh:nn:ss"), dt);
    }
    default:
        return value.toString();
    }
}

} // namespace

QString formatValue(const QVariant& value, const QString& displayFormat)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (displayFormat.isEmpty())
        return plainText(value);
    // Must come before the switch, or an integer under an edit mask would go to FormatFloat.
    if (isEditMask(displayFormat))
        return platform::text::FormatMaskText(displayFormat, plainText(value));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return platform::text::FormatFloat(displayFormat, value.toDouble());
    case QMetaType::QDate:
        return platform::text::FormatDateTime(displayFormat, value.toDate());
    case QMetaType::QDateTime:
        return platform::text::FormatDateTime(displayFormat, value.toDateTime());
    default:
        return value.toString();
    }
}

} // namespace platform::report
