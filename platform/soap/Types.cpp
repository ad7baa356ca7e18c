/*
 * Implements the lookups over the static class and enumeration tables, and the date and decimal
 * values that keep their XML text. Class lookups follow the base pointers up to TRemotable, whose
 * null base ends the walk. The setText() methods trim and check the text before storing it.
 */
#include "platform/soap/Types.h"

#include <QRegularExpression>

namespace platform::soap {

TRemotable::~TRemotable() = default;

const ClassInfo& TRemotable::staticClassInfo()
{
    static const ClassInfo info{"TRemotable", nullptr, {}, nullptr};
    return info;
}

const ClassInfo& TRemotable::classInfo() const
{
    return staticClassInfo();
}

bool ClassInfo::inherits(const ClassInfo& other) const
{
    // Descriptions are compared by address, which relies on each class having one static
    // ClassInfo.
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other)
            return true;
    return false;
}

std::vector<const Field*> ClassInfo::allFields() const
{
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->base)
        chain.push_back(c);
    // The chain was gathered from derived to base, so it is read backwards to put base fields
    // first.
    std::vector<const Field*> r;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const Field& f : (*it)->fields)
            r.push_back(&f);
    return r;
}

const Field* ClassInfo::field(std::string_view elementName) const
{
    // The derived class is searched first, so its field hides a base field of the same name, while
    // allFields() returns both.
    for (const ClassInfo* c = this; c; c = c->base)
        for (const Field& f : c->fields)
            if (elementName == f.name)
                return &f;
    return nullptr;
}

const char* EnumInfo::nameOf(int value) const
{
    for (const EnumValue& v : values)
        if (v.value == value)
            return v.name;
    return nullptr;
}

bool EnumInfo::valueOf(std::string_view name, int& value) const
{
    for (const EnumValue& v : values)
        if (name == v.name) {
            value = v.value;
            return true;
        }
    return false;
}

TXSDateTime::TXSDateTime(const QDateTime& value)
    : m_text(value.toString(Qt::ISODateWithMs))
{
}

QDateTime TXSDateTime::value() const
{
    return QDateTime::fromString(m_text, Qt::ISODateWithMs);
}

bool TXSDateTime::setText(const QString& text)
{
    const QString t = text.trimmed();
    if (!QDateTime::fromString(t, Qt::ISODateWithMs).isValid())
        return false;
    m_text = t;
    return true;
}

namespace {

bool isDecimalText(const QString& t)
{
    // Accepts "12", "12.", ".5" and "-12.50"; rejects empty text, a lone "." and exponents such as
    // "1e3".
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(t).hasMatch();
}

} // namespace

TXSDecimal::TXSDecimal(const QString& text)
{
    setText(text);
}

bool TXSDecimal::setText(const QString& text)
{
    const QString t = text.trimmed();
    if (!isDecimalText(t))
        return false;
    m_text = t;
    return true;
}

} // namespace platform::soap
