#pragma once
// Remotable types of the SOAP client: every complex type is a class derived from
// TRemotable whose members are plain C++ values, described once by a field table
// (name, kind deduced from the member's type, occurrence flags). The envelope writer and
// reader walk those tables; no class carries serialisation code of its own.
//
//   class CepStruct : public platform::soap::TRemotable {
//   public:
//       QString cep;                                    // required: always written
//       platform::soap::Opt<QString> bairro;            // optional: written once assigned
//       KORVA_SOAP_CLASS(CepStruct)
//   };
//   // in the .cpp
//   KORVA_SOAP_FIELDS(CepStruct, platform::soap::TRemotable,
//       platform::soap::field<&CepStruct::cep>("cep"),
//       platform::soap::field<&CepStruct::bairro>("bairro", platform::soap::IsNillable))
//
// Kinds by member type: QString (string), int (int), qint64 (long), double (double),
// bool (boolean), qint16 (short), quint8 (unsignedByte), an enum class declared with
// KORVA_SOAP_DECLARE_ENUM (the value's name), QVariant (anyType; a null QVariant is nil),
// std::unique_ptr<TXSDateTime> / <TXSDecimal> (owned, empty is nil),
// std::unique_ptr<T> for T a type class (owned, empty is nil), std::vector<X> of any of
// these (an array; a class derived from such a vector is an array type of its own),
// StreamBody (base64) and XmlText (the raw XML content of an element).
// Opt<X> makes a member optional: it carries the assigned ("specified") flag, which every
// assignment sets, whatever the value.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace platform::soap {

// Occurrence flags of a property or a parameter (the values the registrations use).
enum : int {
    IsOptional = 1,
    IsUnbounded = 2,
    IsNillable = 4,
    IsUnqualified = 8,
};

enum class Kind {
    String, Integer, Int64, Double, Boolean, Short, Byte, Enumeration, Variant,
    DateTime, Decimal, Object, Array, StreamBody, XmlText,
};

struct ClassInfo;
struct EnumInfo;
class TRemotable;

// How a C++ value of one kind is reached by the engine. One static instance per C++ type.
struct ValueType {
    Kind kind = Kind::String;
    // Object: the declared class, asked for when first needed (types refer to one another in
    // cycles, so a class's description may still be under construction here)
    const ClassInfo& (*objectClassOf)() = nullptr;
    const ClassInfo* objectClass() const { return objectClassOf ? &objectClassOf() : nullptr; }
    const EnumInfo* enumInfo = nullptr;       // Enumeration
    const ValueType* item = nullptr;          // Array: the item type
    const ValueType* inner = nullptr;         // set when the storage is an Opt<> around `inner`

    // Opt<>
    bool (*optStored)(const void*) = nullptr;
    const void* (*optValue)(const void*) = nullptr;
    void* (*optAssign)(void*) = nullptr;      // marks assigned, gives the value to fill

    // Enumeration
    int (*enumGet)(const void*) = nullptr;
    void (*enumSet)(void*, int) = nullptr;

    // Object, DateTime, Decimal (a unique_ptr)
    const TRemotable* (*objGet)(const void*) = nullptr;
    void (*objSet)(void*, TRemotable*) = nullptr;    // takes ownership (nullptr clears)
    const void* (*ptrGet)(const void*) = nullptr;    // DateTime / Decimal value or nullptr
    void* (*ptrMake)(void*) = nullptr;               // DateTime / Decimal: a fresh owned value
    void (*ptrClear)(void*) = nullptr;

    // Array (a std::vector)
    size_t (*arrSize)(const void*) = nullptr;
    const void* (*arrAt)(const void*, size_t) = nullptr;
    void* (*arrAppend)(void*) = nullptr;
    void (*arrClear)(void*) = nullptr;
};

// One property of a type class: its element name, kind, flags and where it lives.
struct Field {
    const char* name;
    const ValueType* type;
    int flags;
    void* (*access)(TRemotable*);

    bool optional() const { return type->inner != nullptr; }
    const void* get(const TRemotable& o) const { return access(const_cast<TRemotable*>(&o)); }
};

struct ClassInfo {
    const char* name;                      // the C++ class name
    const ClassInfo* base;                 // nullptr for TRemotable
    std::span<const Field> fields;         // declared by this class, in order
    TRemotable* (*create)();

    bool inherits(const ClassInfo& other) const;
    std::vector<const Field*> allFields() const;   // the bases' first
    const Field* field(std::string_view elementName) const;
};

struct EnumValue {
    int value;
    const char* name;
};

struct EnumInfo {
    const char* name;
    std::span<const EnumValue> values;
    const char* nameOf(int value) const;       // nullptr when not declared
    bool valueOf(std::string_view name, int& value) const;
};

// The remotable base class. Held objects are released with their holder.
class TRemotable {
public:
    virtual ~TRemotable();
    static const ClassInfo& staticClassInfo();
    virtual const ClassInfo& classInfo() const;
};

// XML Schema dateTime. The text is kept as received; value() reads it.
class TXSDateTime {
public:
    TXSDateTime() = default;
    explicit TXSDateTime(const QDateTime& value);
    QDateTime value() const;
    QString text() const { return m_text; }
    bool setText(const QString& text);       // false (and unchanged) when not a dateTime
private:
    QString m_text;
};

// XML Schema decimal, kept as its exact text ("-12.50").
class TXSDecimal {
public:
    TXSDecimal() = default;
    explicit TXSDecimal(const QString& text);   // must be a decimal text; else stays "0"
    QString text() const { return m_text; }
    double toDouble() const { return m_text.toDouble(); }
    bool setText(const QString& text);
private:
    QString m_text = QStringLiteral("0");
};

// Bytes sent as base64 (the stream body of upload operations).
struct StreamBody {
    QByteArray bytes;
};

// The XML content of an element, kept as text ("<a>1</a><b/>"). A class whose content is
// free XML has one field of this kind named by AnyContent: it takes the element's
// whole content.
struct XmlText {
    QString xml;
};

inline constexpr const char* AnyContent = "#any";

// An optional member: a value and the flag that says it was assigned.
template <class T>
class Opt {
public:
    Opt() = default;
    Opt& operator=(T value)
    {
        m_value = std::move(value);
        m_specified = true;
        return *this;
    }
    // Replaces the value and hands back the earlier one, which the caller keeps.
    T set(T value)
    {
        T old = std::move(m_value);
        m_value = std::move(value);
        m_specified = true;
        return old;
    }
    const T& value() const { return m_value; }
    T& value() { return m_value; }
    const T& operator*() const { return m_value; }
    const T* operator->() const { return &m_value; }
    bool specified() const { return m_specified; }
    T& assign()
    {
        m_specified = true;
        return m_value;
    }

private:
    T m_value{};
    bool m_specified = false;
};

template <class E>
const EnumInfo& enumInfo();   // specialised by KORVA_SOAP_ENUM for each enumeration

namespace detail {

template <class T> struct IsOpt : std::false_type {};
template <class T> struct IsOpt<Opt<T>> : std::true_type {};
// A std::vector, or a class derived from one: a named array type of its own, which a module
// registers apart from another array of the same items.
template <class T, class = void> struct IsVector : std::false_type {};
template <class T>
struct IsVector<T, std::void_t<typename T::value_type>> : std::is_base_of<std::vector<typename T::value_type>, T> {};
template <class T> struct IsUnique : std::false_type {};
template <class T> struct IsUnique<std::unique_ptr<T>> : std::true_type {};

template <class M> struct MemberOf;
template <class C, class T> struct MemberOf<T C::*> {
    using Class = C;
    using Type = T;
};

template <class T> ValueType makeType();

} // namespace detail

// The engine's description of the C++ type T.
template <class T>
const ValueType& typeOf()
{
    static const ValueType type = detail::makeType<T>();
    return type;
}

namespace detail {

template <class T>
ValueType makeType()
{
    ValueType t;
    if constexpr (IsOpt<T>::value) {
        using V = std::remove_cvref_t<decltype(std::declval<T>().value())>;
        t = makeType<V>();
        t.inner = &typeOf<V>();
        t.optStored = [](const void* p) { return static_cast<const T*>(p)->specified(); };
        t.optValue = [](const void* p) -> const void* { return &static_cast<const T*>(p)->value(); };
        t.optAssign = [](void* p) -> void* { return &static_cast<T*>(p)->assign(); };
    } else if constexpr (std::is_same_v<T, QString>) {
        t.kind = Kind::String;
    } else if constexpr (std::is_same_v<T, int>) {
        t.kind = Kind::Integer;
    } else if constexpr (std::is_same_v<T, qint64>) {
        t.kind = Kind::Int64;
    } else if constexpr (std::is_same_v<T, double>) {
        t.kind = Kind::Double;
    } else if constexpr (std::is_same_v<T, bool>) {
        t.kind = Kind::Boolean;
    } else if constexpr (std::is_same_v<T, qint16>) {
        t.kind = Kind::Short;
    } else if constexpr (std::is_same_v<T, quint8>) {
        t.kind = Kind::Byte;
    } else if constexpr (std::is_same_v<T, QVariant>) {
        t.kind = Kind::Variant;
    } else if constexpr (std::is_same_v<T, StreamBody>) {
        t.kind = Kind::StreamBody;
    } else if constexpr (std::is_same_v<T, XmlText>) {
        t.kind = Kind::XmlText;
    } else if constexpr (std::is_enum_v<T>) {
        t.kind = Kind::Enumeration;
        t.enumInfo = &enumInfo<T>();
        t.enumGet = [](const void* p) { return int(*static_cast<const T*>(p)); };
        t.enumSet = [](void* p, int v) { *static_cast<T*>(p) = T(v); };
    } else if constexpr (IsUnique<T>::value) {
        using O = typename T::element_type;
        if constexpr (std::is_same_v<O, TXSDateTime> || std::is_same_v<O, TXSDecimal>) {
            t.kind = std::is_same_v<O, TXSDateTime> ? Kind::DateTime : Kind::Decimal;
            t.ptrGet = [](const void* p) -> const void* { return static_cast<const T*>(p)->get(); };
            t.ptrMake = [](void* p) -> void* {
                auto* u = static_cast<T*>(p);
                *u = std::make_unique<O>();
                return u->get();
            };
            t.ptrClear = [](void* p) { static_cast<T*>(p)->reset(); };
        } else {
            static_assert(std::is_base_of_v<TRemotable, O>, "an owned object must be a TRemotable");
            t.kind = Kind::Object;
            t.objectClassOf = &O::staticClassInfo;
            t.objGet = [](const void* p) -> const TRemotable* { return static_cast<const T*>(p)->get(); };
            t.objSet = [](void* p, TRemotable* o) { static_cast<T*>(p)->reset(static_cast<O*>(o)); };
        }
    } else if constexpr (IsVector<T>::value) {
        using I = typename T::value_type;
        t.kind = Kind::Array;
        t.item = &typeOf<I>();
        t.arrSize = [](const void* p) { return static_cast<const T*>(p)->size(); };
        t.arrAt = [](const void* p, size_t i) -> const void* { return &(*static_cast<const T*>(p))[i]; };
        t.arrAppend = [](void* p) -> void* { return &static_cast<T*>(p)->emplace_back(); };
        t.arrClear = [](void* p) { static_cast<T*>(p)->clear(); };
    } else {
        static_assert(sizeof(T) == 0, "type not supported by the SOAP engine");
    }
    return t;
}

} // namespace detail

// A field-table entry for the member M. An Opt<> member is optional by itself.
template <auto M>
Field field(const char* name, int flags = 0)
{
    using Info = detail::MemberOf<decltype(M)>;
    using C = typename Info::Class;
    using T = typename Info::Type;
    if constexpr (detail::IsOpt<T>::value)
        flags |= IsOptional;
    return Field{name, &typeOf<T>(), flags,
                 [](TRemotable* o) -> void* { return &(static_cast<C*>(o)->*M); }};
}

} // namespace platform::soap

// Inside a type class: its description and the virtual that reports it.
#define KORVA_SOAP_CLASS(Class)                                                  \
public:                                                                          \
    static const ::platform::soap::ClassInfo& staticClassInfo();                 \
    const ::platform::soap::ClassInfo& classInfo() const override;

// In the .cpp: the field table of Class, derived from Base.
#define KORVA_SOAP_FIELDS(Class, Base, ...)                                      \
    const ::platform::soap::ClassInfo& Class::staticClassInfo()                  \
    {                                                                            \
        static const std::vector<::platform::soap::Field> fields{__VA_ARGS__};   \
        static const ::platform::soap::ClassInfo info{                           \
            #Class, &Base::staticClassInfo(), fields,                            \
            []() -> ::platform::soap::TRemotable* { return new Class; }};        \
        return info;                                                             \
    }                                                                            \
    const ::platform::soap::ClassInfo& Class::classInfo() const { return staticClassInfo(); }

// Beside an enum class (in the header), and its value names in the .cpp.
#define KORVA_SOAP_DECLARE_ENUM(Enum)                                            \
    template <> const ::platform::soap::EnumInfo& platform::soap::enumInfo<Enum>();

#define KORVA_SOAP_ENUM(Enum, ...)                                               \
    template <> const ::platform::soap::EnumInfo& platform::soap::enumInfo<Enum>() \
    {                                                                            \
        static const std::vector<::platform::soap::EnumValue> values{__VA_ARGS__}; \
        static const ::platform::soap::EnumInfo info{#Enum, values};             \
        return info;                                                             \
    }
