/*
 * Reads one column of a dataset's current row as text, number, date or bytes, and brings values to
 * the type that the column's kind holds. The typed getters first ask the dataset whether the
 * current row is still packed; if so they take the cell straight from the row store, otherwise
 * they fetch a QVariant through cell() and convert it. Both routes share the same conversion
 * helpers, so a change to one route must keep the results of the other. A negative m_index means
 * the field has no column, and reading or writing it throws. Writes do not touch the cell here:
 * they are handed to the dataset.
 */
#include "platform/db/Field.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/OracleDate.h"
#include "platform/text/Format.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::db {

namespace {

// A date as a number is the stored day number: days since 1899-12-30 on the local wall
// clock, the fraction being the time of day (as the database keeps it).
double dateTimeToNumber(const QDateTime& dt)
{
    return toDays(dt);
}

QDateTime numberToDateTime(double days)
{
    return fromDays(days);
}

// Goes by the stored type, not the content: a bool counts as a number, while a text such as "12"
// does not and has to be parsed.
bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Bool: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// The numeric types that can become a qint64 without rounding, bool included.
bool isIntegral(const QVariant& v)
{
    return isNumeric(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// A failed conversion becomes nullopt, so that each caller can throw its own Error with the text
// in the message.
std::optional<double> parseNumber(const QString& text)
{
    try {
        return platform::text::StrToFloat(text);
    } catch (const platform::text::ConversionError&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> parseDateTime(const QString& text)
{
    try {
        return platform::text::StrToDateTime(text);
    } catch (const platform::text::ConversionError&) {
        return std::nullopt;
    }
}

std::optional<qint64> parseInteger(const QString& text)
{
    try {
        return platform::text::StrToInt64(text);
    } catch (const platform::text::ConversionError&) {
        return std::nullopt;
    }
}

// Half to even, as the integer fields of the original platform round.
qint64 roundToInteger(double d)
{
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    return qint64(std::nearbyint(d));
}

// A plain date gets midnight; a value of any other type gives an invalid QDateTime, so callers
// test the type first.
QDateTime toDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return {};
}

void appendDigits(QString& out, int value, int width)
{
    // Filled from the right and padded with zeros: 7 in width 2 gives "07". The buffer limits
    // width to 4, and value must not be negative.
    QChar digits[4];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = QChar(u'0' + value % 10);
    out.append(digits, width);
}

// The text valueToString gives a stored date ("dd/MM/yyyy", with " HH:mm:ss" unless it is
// midnight), written by hand for the years of four digits; null for any other.
std::optional<QString> textOfStoredDays(double days)
{
    const WallClock w = wallClockOfDays(days);
    // Years outside 1 to 9999 do not fit the four digits written below; for them nullopt sends
    // asString to the general conversion.
    if (!w.date.isValid() || !w.time.isValid() || w.date.year() < 1 || w.date.year() > 9999)
        return std::nullopt;
    QString out;
    out.reserve(19);
    appendDigits(out, w.date.day(), 2);
    out += u'/';
    appendDigits(out, w.date.month(), 2);
    out += u'/';
    appendDigits(out, w.date.year(), 4);
    // The same midnight test as in valueToString, so packed and unpacked rows show the same text.
    // 45000 gives "15/03/2023" and 45000.5 gives "15/03/2023 12:00:00".
    if (w.time != QTime(0, 0)) {
        out += u' ';
        appendDigits(out, w.time.hour(), 2);
        out += u':';
        appendDigits(out, w.time.minute(), 2);
        out += u':';
        appendDigits(out, w.time.second(), 2);
    }
    return out;
}

} // namespace

// NULL gives an empty text, and bytes are read as UTF-8. The typed conversions below also use this
// text, both to parse values that are neither numbers nor dates and to name the bad value in their
// errors.
QString valueToString(const QVariant& v)
{
    if (isNull(v))
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return platform::text::FloatToStr(v.toDouble());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = toDateTime(v);
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

Field::Field(Dataset& dataset, const QString& name, FieldKind kind, int size, FieldOrigin origin)
    : m_dataset(dataset), m_name(name), m_kind(kind), m_size(size), m_origin(origin)
{
}

const QVariant& Field::cell() const
{
    if (m_index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(m_name));
    return m_dataset.currentValue(m_index);
}

QVariant Field::value() const
{
    // A column past the end of the row store reads as NULL. With a negative m_index the packed
    // branch is skipped, so that cell() throws the not-found error.
    const int row = m_dataset.packedCurrentRow();
    if (row >= 0 && m_index >= 0)
        return m_index < m_dataset.rowStore().columns() ? m_dataset.rowStore().value(row, m_index) : QVariant();
    return cell();
}

QVariant Field::oldValue() const
{
    if (m_index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(m_name));
    // Always asks the dataset, with no shortcut for packed rows.
    return m_dataset.storedValue(m_index);
}

bool Field::isNull() const
{
    const int row = m_dataset.packedCurrentRow();
    // Looks at the cell's type alone, without building a QVariant. The column check has to come
    // first, as it keeps type() from being asked for a column the store lacks.
    if (row >= 0 && m_index >= 0)
        return m_index >= m_dataset.rowStore().columns()
               || m_dataset.rowStore().type(row, m_index) == RowStore::Cell::Null;
    // The qualified name is needed: inside the class a bare isNull means this method, which takes
    // no argument.
    return platform::db::isNull(cell());
}

namespace {

QString stringOf(const QVariant& v)
{
    // The exact type match is what makes the cast valid; the text is then copied directly, without
    // a conversion.
    if (v.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(v.constData());
    return valueToString(v);
}

double floatOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<double>())
        return *static_cast<const double*>(v.constData());
    if (platform::db::isNull(v))
        return 0;
    if (isNumeric(v))
        return v.toDouble();
    // Dates become their day number before text is tried, because a text like "15/03/2023" does
    // not parse as a number.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return dateTimeToNumber(toDateTime(v));
    if (const auto d = parseNumber(valueToString(v)))
        return *d;
    throw Error(QStringLiteral("'%1' não é um valor numérico válido").arg(valueToString(v)));
}

qint64 integerOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<qlonglong>())
        return *static_cast<const qlonglong*>(v.constData());
    if (platform::db::isNull(v))
        return 0;
    // Integers are kept away from double, which cannot hold every whole number above 2^53.
    if (isIntegral(v))
        return v.toLongLong();
    if (isNumeric(v))
        return roundToInteger(v.toDouble());
    if (const auto i = parseInteger(valueToString(v)))
        return *i;
    throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(valueToString(v)));
}

QDateTime dateTimeOf(const QVariant& v)
{
    if (platform::db::isNull(v))
        return {};
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return toDateTime(v);
    // A number is taken as a day number: 45000.5 is 15/03/2023 at 12:00.
    if (isNumeric(v))
        return numberToDateTime(v.toDouble());
    if (const auto dt = parseDateTime(valueToString(v)))
        return *dt;
    throw Error(QStringLiteral("'%1' não é uma data válida").arg(valueToString(v)));
}

// The typed getters read a row still packed in the dataset's store without building a
// QVariant: packed takes the cells of its own type (nullopt for any other), NULL and a
// column the store lacks give T's empty value, and any other cell goes through convert.
// Any other row is read by unpacked.
template<class T, class Packed, class Convert, class Unpacked>
T readTyped(const Dataset& ds, int index, Packed packed, Convert convert, Unpacked unpacked)
{
    const int row = ds.packedCurrentRow();
    if (row >= 0 && index >= 0) {
        const RowStore& s = ds.rowStore();
        // Has to come before s.cell, which would otherwise be asked for a column that the store
        // does not have.
        if (index >= s.columns())
            return T{};
        const RowStore::Ref c = s.cell(row, index);
        // T's empty value is 0 for numbers, so only isNull tells a NULL from a stored zero.
        if (c.type == RowStore::Cell::Null)
            return T{};
        if (std::optional<T> v = packed(c))
            return *std::move(v);
        return convert(s.value(row, index));
    }
    // Also reached with a negative index; the getters' callbacks then call cell(), which throws.
    return unpacked();
}

} // namespace

QString Field::asString() const
{
    return readTyped<QString>(
        m_dataset, m_index,
        [](const RowStore::Ref& c) -> std::optional<QString> {
            if (c.type == RowStore::Cell::Text)
                return RowStore::text(c);
            // May itself return nullopt, and the cell then goes through valueToString like any
            // other type.
            if (c.type == RowStore::Cell::Days)
                return textOfStoredDays(RowStore::real(c));
            return std::nullopt;
        },
        [](const QVariant& v) { return valueToString(v); }, [this] { return stringOf(cell()); });
}

double Field::asFloat() const
{
    return readTyped<double>(
        m_dataset, m_index,
        [](const RowStore::Ref& c) -> std::optional<double> {
            if (c.type == RowStore::Cell::Real)
                return RowStore::real(c);
            if (c.type == RowStore::Cell::Integer)
                return double(RowStore::integer(c));
            return std::nullopt;
        },
        [](const QVariant& v) { return floatOf(v); }, [this] { return floatOf(cell()); });
}

qint64 Field::asInteger() const
{
    return readTyped<qint64>(
        m_dataset, m_index,
        [](const RowStore::Ref& c) -> std::optional<qint64> {
            if (c.type == RowStore::Cell::Integer)
                return RowStore::integer(c);
            // Real cells are left to integerOf as well, which rounds a fraction half to even.
            return std::nullopt;
        },
        [](const QVariant& v) { return integerOf(v); }, [this] { return integerOf(cell()); });
}

QDateTime Field::asDateTime() const
{
    return readTyped<QDateTime>(
        m_dataset, m_index,
        [](const RowStore::Ref& c) -> std::optional<QDateTime> {
            if (c.type == RowStore::Cell::Days)
                return RowStore::dateTime(c);
            return std::nullopt;
        },
        [](const QVariant& v) { return dateTimeOf(v); }, [this] { return dateTimeOf(cell()); });
}

QByteArray Field::asBytes() const
{
    // Reads through cell() even when the row is packed. Anything but bytes is given as the UTF-8
    // of its text, so NULL gives an empty array.
    const QVariant& v = cell();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return valueToString(v).toUtf8();
}

// Brings a value to the type this field's kind holds: text, qlonglong, double, QDateTime or bytes.
// An empty QVariant stands for NULL, and a text that does not parse throws Error.
QVariant Field::convert(const QVariant& v) const
{
    if (platform::db::isNull(v))
        return {};
    switch (m_kind) {
    case FieldKind::Text:
    case FieldKind::Clob: {
        QString s = valueToString(v);
        // The limit counts UTF-16 units, not bytes, and the excess is cut without an error: with
        // size 3, "ABCDE" becomes "ABC". A size of 0 means no limit.
        if (m_size > 0 && s.size() > m_size)
            s.truncate(m_size);
        // Empty text becomes NULL, as in Oracle. Blanks are not trimmed here, so a text of spaces
        // stays.
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldKind::Integer: {
        if (isIntegral(v))
            return QVariant(qlonglong(v.toLongLong()));
        if (isNumeric(v))
            return QVariant(qlonglong(roundToInteger(v.toDouble())));
        const QString s = valueToString(v);
        // Blank text means NULL rather than a bad number. The trimming serves this test only; the
        // parser gets the text as it was.
        if (s.trimmed().isEmpty())
            return {};
        if (const auto i = parseInteger(s))
            return QVariant(qlonglong(*i));
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(s));
    }
    case FieldKind::Float:
    // Decimal shares the double of Float, so it has no more precision than that.
    case FieldKind::Decimal: {
        if (isNumeric(v))
            return QVariant(v.toDouble());
        const QString s = valueToString(v);
        if (s.trimmed().isEmpty())
            return {};
        if (const auto d = parseNumber(s))
            return QVariant(*d);
        throw Error(QStringLiteral("'%1' não é um valor numérico válido").arg(s));
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            dt = toDateTime(v);
        else if (isNumeric(v))
            dt = numberToDateTime(v.toDouble());
        else {
            const QString s = valueToString(v);
            if (s.trimmed().isEmpty())
                return {};
            const auto parsed = parseDateTime(s);
            if (!parsed)
                throw Error(QStringLiteral("'%1' não é uma data válida").arg(s));
            dt = *parsed;
        }
        // A date value or day number that yields no valid date is written as NULL, whereas text
        // that does not parse has already thrown.
        if (!dt.isValid())
            return {};
        // Done last, so the time is dropped whatever the source was: 45000.5 becomes 15/03/2023 at
        // midnight.
        if (m_kind == FieldKind::Date)
            dt.setTime(QTime(0, 0));
        return dt;
    }
    case FieldKind::Blob:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return QVariant(valueToString(v).toUtf8());
    case FieldKind::Unknown:
        // With no known kind the value keeps its own type; just the rule that empty text is NULL
        // still holds.
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            return {};
        return v;
    }
    return v;
}

void Field::setValue(const QVariant& v)
{
    if (m_index < 0)
        throw Error(QStringLiteral("Campo '%1' não encontrado").arg(m_name));
    // The value is passed on as given; convert is not applied at this point.
    m_dataset.writeField(*this, v);
}

void Field::setAsString(const QString& text)
{
    // Clearing the text writes NULL, not an empty string.
    setValue(text.isEmpty() ? QVariant() : QVariant(text));
}

QString Field::displayText() const
{
    const QVariant& v = cell();
    if (platform::db::isNull(v))
        return {};
    if (displayFormat.isEmpty())
        return valueToString(v);
    // The format applies to numbers and dates only. Text ignores it, and integers are formatted as
    // doubles.
    if (isNumeric(v))
        return platform::text::FormatFloat(displayFormat, v.toDouble());
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return platform::text::FormatDateTime(displayFormat, toDateTime(v));
    return valueToString(v);
}

} // namespace platform::db
