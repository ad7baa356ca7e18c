/*
 * Writes and reads SOAP 1.1 envelopes for registered interfaces, guided by type descriptions
 * instead of code per operation. A request or response goes through checkArgs and contextOf, then
 * a Writer builds a pugixml tree and encoded turns it into bytes; readResponse uses a Reader,
 * which raises a fault if there is one and otherwise fills the caller's variables. Both classes
 * recurse over the kind of each value, with pointers to the storage to read or fill. RPC style
 * marks types and uses namespace prefixes, document style relies on default namespaces. Errors of
 * kind Usage concern the calling program, those of kind Reply the text received.
 */
#include "platform/soap/Envelope.h"

#include "platform/soap/Errors.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace platform::soap {

namespace {

// Compared as exact strings when reading. This is the SOAP 1.1 namespace, so an envelope of SOAP
// 1.2 is refused by Reader.
constexpr const char* kEnvNs = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
// Limits recursion when writing, when reading and when collecting ids. Objects that contain each
// other, or references that form a circle in a reply, would otherwise recurse until the stack is
// exhausted. Depth 200 still passes, 201 does not.
constexpr int kMaxDepth = 200;

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString qstr(const char* s)
{
    return QString::fromUtf8(s);
}

// Gives null for kinds without a fixed schema type, such as objects, arrays and enumerations, so
// callers must test the result before building a name from it.
const char* xsdNameOf(Kind k)
{
    switch (k) {
    case Kind::String: return "string";
    case Kind::Integer: return "int";
    case Kind::Int64: return "long";
    case Kind::Double: return "double";
    case Kind::Boolean: return "boolean";
    case Kind::Short: return "short";
    case Kind::Byte: return "unsignedByte";
    case Kind::DateTime: return "dateTime";
    case Kind::Decimal: return "decimal";
    case Kind::StreamBody: return "base64Binary";
    case Kind::Variant: return "anyType";
    default: return nullptr;
    }
}

// Called without a precision, to_chars gives the shortest text that reads back as the same double,
// independent of the locale: 0.1 becomes "0.1". It writes no terminating zero, hence the end
// pointer. NaN and the infinities are handled first because XML Schema has its own spellings for
// them.
std::string doubleText(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "INF" : "-INF";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
}

// Any other name, an empty one included, makes encoded produce UTF-8.
bool isLatin1(const QString& encoding)
{
    const QString e = encoding.trimmed().toLower();
    return e == u"iso-8859-1" || e == u"latin1" || e == u"latin-1";
}

// The envelope text in the interface's encoding. Characters outside ISO-8859-1 become
// character references (element names are ASCII, so they only occur in text and values).
QByteArray encoded(const pugi::xml_document& doc, const QString& encoding)
{
    // The tree is saved as UTF-8 without a declaration, since the declaration depends on the
    // encoding chosen below. The raw format adds no indentation, which would otherwise end up as
    // whitespace between elements.
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string text = out.str();
    if (!isLatin1(encoding))
        return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + QByteArray::fromStdString(text);
    QByteArray r("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    r.reserve(qsizetype(text.size()) + r.size());
    // Going through UCS-4 makes a character outside the basic plane one code point, not two
    // surrogates. The letter é (0xE9) becomes one byte, the euro sign (0x20AC) becomes "&#8364;".
    for (char32_t c : QString::fromStdString(text).toUcs4()) {
        if (c < 0x100)
            r.append(char(c));
        else
            r.append("&#" + QByteArray::number(uint(c)) + ';');
    }
    return r;
}

// What one call needs to know about its interface. It holds references to registry entries and
// copies nothing, so it is meant to live no longer than the call. The flag rpc is true unless the
// interface was registered with ioDocument.
struct InterfaceContext {
    const Registry& reg;
    const InterfaceRegistration& itf;
    bool rpc;
};

// Finds the registry by the module of the interface, then the interface in it. An unregistered
// interface stops the call here, before any XML is produced.
InterfaceContext contextOf(const InterfaceInfo& info)
{
    const Registry& reg = registry(qstr(info.module));
    const InterfaceRegistration* itf = reg.interfaceOf(info);
    if (!itf)
        throw Error(Error::Kind::Usage,
                    QStringLiteral("A interface %1 não foi registrada.").arg(qstr(info.name)));
    return {reg, *itf, (itf->invokeOptions & ioDocument) == 0};
}

// A registered name wins. Otherwise RPC style uses "return" and document style the operation name
// plus "Result", so GetUser answers with GetUserResult. Writer and reader both ask here, which
// keeps the two sides in agreement.
QString returnNameOf(const InterfaceContext& c, const OperationDecl& op)
{
    if (auto it = c.itf.methods.find(op.name); it != c.itf.methods.end() && !it->second.returnName.isEmpty())
        return it->second.returnName;
    return c.rpc ? QStringLiteral("return") : qstr(op.name) + QStringLiteral("Result");
}

QString operationNameOf(const InterfaceContext& c, const OperationDecl& op)
{
    if (auto it = c.itf.methods.find(op.name); it != c.itf.methods.end() && !it->second.externalName.isEmpty())
        return it->second.externalName;
    return qstr(op.name);
}

// Registrations are keyed by operation and parameter together, so equal parameter names in
// different operations do not mix. The pointer leads into the registry, null meaning nothing was
// registered. writeResponse also uses it with the name of the return value.
const ParamRegistration* paramRegOf(const InterfaceContext& c, const OperationDecl& op, const char* name)
{
    auto it = c.itf.params.find({op.name, name});
    return it == c.itf.params.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    // Keeps a reference to the context, which must outlive the writer. The encoding namespace and
    // encodingStyle are added in RPC style only, where arrays refer to them.
    Writer(const InterfaceContext& c)
        : m_c(c)
    {
        m_env = m_doc.append_child("SOAP-ENV:Envelope");
        m_env.append_attribute("xmlns:SOAP-ENV") = kEnvNs;
        m_env.append_attribute("xmlns:xsd") = kXsdNs;
        m_env.append_attribute("xmlns:xsi") = kXsiNs;
        if (c.rpc)
            m_env.append_attribute("xmlns:SOAP-ENC") = kEncNs;
        m_body = m_env.append_child("SOAP-ENV:Body");
        if (c.rpc)
            m_body.append_attribute("SOAP-ENV:encodingStyle") = kEncNs;
    }

    pugi::xml_node body() const { return m_body; }
    const pugi::xml_document& doc() const { return m_doc; }

    // The operation element (or its response) with the interface namespace.
    pugi::xml_node operationElement(const QString& name)
    {
        // The prefix NS1 is recorded in m_prefixes, so types from the interface's own namespace
        // reuse it. It is declared on this element and is valid only inside it, which is where the
        // values are written.
        if (m_c.rpc) {
            pugi::xml_node e = m_body.append_child(("NS1:" + utf8(name)).c_str());
            e.append_attribute("xmlns:NS1") = utf8(m_c.itf.ns).c_str();
            m_prefixes[m_c.itf.ns] = "NS1";
            return e;
        }
        // In document style the interface namespace becomes the default one. paramPlace and
        // writeResponse start from the same assumption, so the parameters need no xmlns of their
        // own.
        pugi::xml_node e = m_body.append_child(utf8(name).c_str());
        e.append_attribute("xmlns") = utf8(m_c.itf.ns).c_str();
        return e;
    }

    // Where an element stands: the default namespace in force around it (document style),
    // the namespace its own content goes in, whether it and all it holds are unqualified.
    struct Place {
        // Must match what is really in force in the tree, because value compares against it to
        // decide whether an xmlns is needed.
        QString defaultNs;
        // The namespace the element itself should be in; it plays no part in RPC style.
        QString elementNs;
        QString contentNs;      // empty: by the value's type
        QString itemName;       // arrays
        bool unqualified = false;
        // Grows by one with each object or array entered and is checked against kMaxDepth.
        int depth = 0;
    };

    // Appends one element for the value at p, whose storage type describes. Scalars are written
    // here, while objects, arrays and variants go to their own functions, the first two of which
    // call back for each member or item.
    void value(pugi::xml_node parent, const QString& name, const ValueType& type, const void* p, const Place& at)
    {
        if (at.depth > kMaxDepth)
            throw Error(Error::Kind::Usage, QStringLiteral("Objeto aninhado demais para ser enviado (%1).").arg(name));
        // An optional is unwrapped in place, with the same name and depth. For members of an
        // object, unset optionals have already been skipped by then.
        if (type.inner) {
            value(parent, name, *type.inner, type.optValue(p), at);
            return;
        }
        pugi::xml_node e = parent.append_child(utf8(name).c_str());
        QString here = at.defaultNs;
        if (!m_c.rpc) {
            const QString want = at.unqualified ? QString() : at.elementNs;
            // An xmlns appears only where the namespace changes. An element wanted in "urn:b"
            // under a default of "urn:a" gets xmlns="urn:b" and hands that on as the new default;
            // an unqualified one gets xmlns="" and its children, wanting the same, get nothing.
            if (want != at.defaultNs) {
                e.append_attribute("xmlns") = utf8(want).c_str();
                here = want;
            }
        }
        switch (type.kind) {
        case Kind::String:
            setType(e, "xsd:string");
            e.text().set(utf8(*static_cast<const QString*>(p)).c_str());
            break;
        case Kind::Integer:
            setType(e, "xsd:int");
            e.text().set(std::to_string(*static_cast<const int*>(p)).c_str());
            break;
        case Kind::Int64:
            setType(e, "xsd:long");
            e.text().set(std::to_string(*static_cast<const qint64*>(p)).c_str());
            break;
        case Kind::Double:
            setType(e, "xsd:double");
            e.text().set(doubleText(*static_cast<const double*>(p)).c_str());
            break;
        case Kind::Boolean:
            setType(e, "xsd:boolean");
            e.text().set(*static_cast<const bool*>(p) ? "true" : "false");
            break;
        case Kind::Short:
            setType(e, "xsd:short");
            e.text().set(std::to_string(int(*static_cast<const qint16*>(p))).c_str());
            break;
        case Kind::Byte:
            setType(e, "xsd:unsignedByte");
            e.text().set(std::to_string(unsigned(*static_cast<const quint8*>(p))).c_str());
            break;
        case Kind::Enumeration: {
            // Enumerations travel by name. A number without a name is refused, because the
            // receiver would have nothing to match it with.
            const int v = type.enumGet(p);
            const char* n = type.enumInfo->nameOf(v);
            if (!n)
                throw Error(Error::Kind::Usage, QStringLiteral("Valor %1 fora da enumeração %2 em %3.")
                                                    .arg(v).arg(qstr(type.enumInfo->name), name));
            // Only a registered enumeration has a schema name; without one the element goes out
            // with no type.
            if (m_c.rpc)
                if (auto xn = m_c.reg.xmlNameOf(type))
                    setType(e, (prefixFor(xn->uri) + ":" + utf8(xn->name)).c_str());
            e.text().set(n);
            break;
        }
        case Kind::Variant:
            variant(e, *static_cast<const QVariant*>(p));
            break;
        case Kind::DateTime:
        case Kind::Decimal: {
            // These two kinds are reached through a pointer that may be null. Null is sent as
            // xsi:nil, which keeps "no date" apart from an empty text.
            const void* v = type.ptrGet(p);
            if (!v) {
                setNil(e);
                break;
            }
            setType(e, type.kind == Kind::DateTime ? "xsd:dateTime" : "xsd:decimal");
            const QString t = type.kind == Kind::DateTime ? static_cast<const TXSDateTime*>(v)->text()
                                                          : static_cast<const TXSDecimal*>(v)->text();
            e.text().set(utf8(t).c_str());
            break;
        }
        case Kind::StreamBody:
            setType(e, "xsd:base64Binary");
            e.text().set(static_cast<const StreamBody*>(p)->bytes.toBase64().constData());
            break;
        case Kind::XmlText: {
            const std::string xml = utf8(static_cast<const XmlText*>(p)->xml);
            // The string is inserted as child nodes, not as text. When append_buffer reports an
            // error, as it does for plain text with no element in it, the string is set as escaped
            // text. An empty string leaves the element empty.
            if (!xml.empty() && e.append_buffer(xml.data(), xml.size()).status != pugi::status_ok)
                e.text().set(xml.c_str());
            break;
        }
        case Kind::Object:
            object(e, type, type.objGet(p), here, at);
            break;
        case Kind::Array:
            array(e, type, p, here, at);
            break;
        }
    }

    // Works from the object's real class, not the declared one, so a derived object sends its own
    // fields and, in RPC style, its own xsi:type. Reader::classFor uses that type to create the
    // same class again.
    void object(pugi::xml_node e, const ValueType& type, const TRemotable* o, const QString& here, const Place& at)
    {
        if (!o) {
            setNil(e);
            return;
        }
        const ClassInfo& cls = o->classInfo();
        const auto xn = m_c.reg.xmlNameOf(cls);
        if (m_c.rpc && xn)
            setType(e, (prefixFor(xn->uri) + ":" + utf8(xn->name)).c_str());
        (void)type;
        Place inner;
        inner.defaultNs = here;
        inner.unqualified = at.unqualified;
        // The members take the namespace registered for the parameter if there is one, then that
        // of the class, then the one in force. contentNs itself is not copied to inner, so such an
        // override reaches one level down and no further.
        inner.elementNs = !at.contentNs.isEmpty() ? at.contentNs : (xn ? xn->uri : here);
        inner.depth = at.depth + 1;
        for (const Field* f : cls.allFields()) {
            const void* fp = f->get(*o);
            // An unset optional is left out altogether; xsi:nil is kept for null objects, dates
            // and decimals.
            if (f->optional() && !f->type->optStored(fp))
                continue;
            // This field gets no element of its own: its XML goes straight into the element of the
            // object. A field of this name with a kind other than XmlText is passed over.
            if (std::strcmp(f->name, AnyContent) == 0) {
                const ValueType& at2 = f->type->inner ? *f->type->inner : *f->type;
                const void* vp = f->type->inner ? f->type->optValue(fp) : fp;
                if (at2.kind == Kind::XmlText) {
                    const std::string xml = utf8(static_cast<const XmlText*>(vp)->xml);
                    if (!xml.empty() && e.append_buffer(xml.data(), xml.size()).status != pugi::status_ok)
                        e.text().set(xml.c_str());
                }
                continue;
            }
            Place fieldAt = inner;
            const ValueType& ft = f->type->inner ? *f->type->inner : *f->type;
            // The item name can depend on the class and field that hold the array, which array
            // cannot see, so it is looked up here and passed along.
            if (ft.kind == Kind::Array)
                fieldAt.itemName = m_c.reg.itemNameOf(cls, f->name);
            value(e, qstr(f->name), *f->type, fp, fieldAt);
        }
    }

    // The item name comes from the place, then from the registered array type. Failing both, RPC
    // style uses "item", and document style the item's registered name or its schema name, so a
    // list of strings contains "string" elements.
    void array(pugi::xml_node e, const ValueType& type, const void* p, const QString& here, const Place& at)
    {
        const ValueType& item = *type.item;
        const size_t n = type.arrSize(p);
        QString itemName = at.itemName;
        if (itemName.isEmpty())
            itemName = m_c.reg.itemNameOf(type);
        std::optional<XmlName> itemXml;
        if (item.kind == Kind::Object)
            itemXml = m_c.reg.xmlNameOf(*item.objectClass());
        else if (item.kind == Kind::Enumeration)
            itemXml = m_c.reg.xmlNameOf(item);
        if (itemName.isEmpty())
            itemName = m_c.rpc ? QStringLiteral("item")
                               : (itemXml ? itemXml->name : qstr(xsdNameOf(item.kind) ? xsdNameOf(item.kind) : "item"));
        if (m_c.rpc) {
            setType(e, "SOAP-ENC:Array");
            std::string itemType;
            if (itemXml)
                itemType = prefixFor(itemXml->uri) + ":" + utf8(itemXml->name);
            else
                itemType = std::string("xsd:") + (xsdNameOf(item.kind) ? xsdNameOf(item.kind) : "anyType");
            // SOAP encoding wants type and length together: three integers are announced as
            // "xsd:int[3]".
            e.append_attribute("SOAP-ENC:arrayType") = (itemType + "[" + std::to_string(n) + "]").c_str();
        }
        Place inner;
        inner.defaultNs = here;
        inner.unqualified = at.unqualified;
        const auto arrayXml = m_c.reg.xmlNameOf(type);
        // The same order as for objects: an explicit content namespace, then the one of the array
        // type, then that of the item type, and last the one in force.
        inner.elementNs = !at.contentNs.isEmpty() ? at.contentNs
                          : arrayXml             ? arrayXml->uri
                          : itemXml              ? itemXml->uri
                                                 : here;
        inner.depth = at.depth + 1;
        // An empty array still leaves its element in the envelope, just without children, so it
        // differs from a missing one.
        for (size_t i = 0; i < n; ++i)
            value(e, itemName, item, type.arrAt(p, i), inner);
    }

    // The type comes from what the variant holds at run time. Types not listed are sent as the
    // string QVariant makes of them.
    void variant(pugi::xml_node e, const QVariant& v)
    {
        if (v.isNull() || !v.isValid()) {
            setNil(e);
            return;
        }
        const char* t = "xsd:string";
        std::string text;
        switch (v.typeId()) {
        case QMetaType::Bool:
            t = "xsd:boolean";
            text = v.toBool() ? "true" : "false";
            break;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
            t = "xsd:int";
            text = std::to_string(v.toInt());
            break;
        // Unsigned integers go with the 64-bit ones because their upper half, up to 4294967295,
        // does not fit xsd:int.
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Long:
            t = "xsd:long";
            text = std::to_string(v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            t = "xsd:double";
            text = doubleText(v.toDouble());
            break;
        case QMetaType::QDateTime:
            t = "xsd:dateTime";
            text = utf8(v.toDateTime().toString(Qt::ISODateWithMs));
            break;
        case QMetaType::QDate:
            t = "xsd:date";
            text = utf8(v.toDate().toString(Qt::ISODate));
            break;
        default:
            text = utf8(v.toString());
            break;
        }
        e.append_attribute("xsi:type") = t;   // anyType: the type always travels
        e.text().set(text.c_str());
    }

private:
    // Document style leaves types to the schema, so this does nothing there. Variants bypass it
    // and write the attribute themselves.
    void setType(pugi::xml_node e, const char* t)
    {
        if (m_c.rpc)
            e.append_attribute("xsi:type") = t;
    }
    static void setNil(pugi::xml_node e) { e.append_attribute("xsi:nil") = "true"; }

    // Gives one prefix per namespace and declares a new one on the envelope. There it is in scope
    // for all elements, even when it is first needed deep inside a value.
    std::string prefixFor(const QString& uri)
    {
        auto it = m_prefixes.find(uri);
        if (it != m_prefixes.end())
            return it->second;
        // The number follows the count of known namespaces and never yields NS1. With the
        // interface's NS1 recorded the count is 1, so the first new prefix is NS3 and the next
        // NS4.
        const std::string p = "NS" + std::to_string(m_prefixes.size() + 2);
        m_env.append_attribute(("xmlns:" + p).c_str()) = utf8(uri).c_str();
        m_prefixes[uri] = p;
        return p;
    }

    const InterfaceContext& m_c;
    pugi::xml_document m_doc;
    // Handles into m_doc, which owns the nodes; they are of no use once the document is gone.
    pugi::xml_node m_env, m_body;
    std::map<QString, std::string> m_prefixes;
};

// Where a parameter starts. In RPC style both namespaces stay empty, since the parameter elements
// are unqualified; in document style the default is the one operationElement has declared.
// Registered options for the parameter are laid over that.
Writer::Place paramPlace(const InterfaceContext& c, const OperationDecl& op, const ParamDecl& p,
                         const QString& elementNs)
{
    Writer::Place at;
    at.defaultNs = c.rpc ? QString() : c.itf.ns;
    at.elementNs = c.rpc ? QString() : elementNs;
    if (const ParamRegistration* r = paramRegOf(c, op, p.name)) {
        at.contentNs = r->ns;
        at.itemName = r->itemName;
        at.unqualified = (r->options & IsUnqualified) != 0;
    }
    return at;
}

// Used for writing and for reading, so a registered external name applies to requests and
// responses alike.
QString paramNameOf(const InterfaceContext& c, const OperationDecl& op, const ParamDecl& p)
{
    if (const ParamRegistration* r = paramRegOf(c, op, p.name); r && !r->externalName.isEmpty())
        return r->externalName;
    return qstr(p.name);
}

// ---------------------------------------------------------------------------------------
// Reading

std::string_view localName(const char* name)
{
    std::string_view n(name);
    // Returns a view into the given name, which must outlive it. "SOAP-ENV:Body" gives "Body", and
    // a name without a colon comes back whole.
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// "xsd:int" gives "xsd" and "int" gives an empty view, which namespaceOf takes as the default
// namespace.
std::string_view prefixOf(const char* name)
{
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? std::string_view() : n.substr(0, colon);
}

// The namespace bound to a prefix at a node (the default one for an empty prefix).
std::string namespaceOf(pugi::xml_node node, std::string_view prefix)
{
    // Climbs from the node to the root, so the nearest declaration wins, as XML scoping demands.
    // An undeclared prefix gives an empty string, the same as xmlns="".
    const std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str()))
            return a.value();
    return {};
}

// Steps over text and comments. Without any element it returns a null node, which tests false.
pugi::xml_node firstElement(pugi::xml_node n)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

// Compares local names only, so the prefix the service chose does not matter. With several matches
// the first is taken.
pugi::xml_node childNamed(pugi::xml_node n, std::string_view name)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && localName(c.name()) == name)
            return c;
    return {};
}

// Looks at the namespace, not at the usual prefix "xsi", since a service may bind another one.
// Attributes without a prefix are skipped: in XML they belong to no namespace, not to the default
// one.
pugi::xml_attribute xsiAttribute(pugi::xml_node e, std::string_view local)
{
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view p = prefixOf(a.name());
        if (!p.empty() && localName(a.name()) == local && namespaceOf(e, p) == kXsiNs)
            return a;
    }
    return {};
}

bool isNil(pugi::xml_node e)
{
    const pugi::xml_attribute a = xsiAttribute(e, "nil");
    if (!a)
        return false;
    const std::string_view v = a.value();
    return v == "true" || v == "1";
}

// Joins all direct text and CDATA pieces, so "ab<![CDATA[c]]>" gives "abc". Text inside child
// elements is not included, and a null node gives an empty string.
std::string textOf(pugi::xml_node e)
{
    std::string r;
    for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            r += c.value();
    return r;
}

// Gives the place for error messages, for example "Envelope/Body/AddResponse/return". For a
// multi-reference it is the path of the element that was referred to.
QString pathOf(pugi::xml_node e)
{
    QStringList parts;
    for (pugi::xml_node n = e; n && n.type() == pugi::node_element; n = n.parent())
        parts.prepend(qstr(std::string(localName(n.name())).c_str()));
    return parts.join(u'/');
}

// Quotes at most 40 characters of the offending text. The three arguments are filled in one step,
// so a "%1" in the service's text stays as it is.
[[noreturn]] void badValue(pugi::xml_node e, const std::string& text, const char* kind)
{
    QString shown = QString::fromStdString(text);
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("...");
    throw Error(Error::Kind::Reply, QStringLiteral("Valor inválido na resposta do serviço em %1: \"%2\" não é %3.")
                                        .arg(pathOf(e), shown, qstr(kind)));
}

// from_chars takes neither leading blanks nor a plus sign, both of which may occur in XML, so they
// are removed first: " +5 " gives 5.
template <class T>
T parseInteger(pugi::xml_node e, const std::string& raw, const char* kind)
{
    std::string_view t(raw);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    T v{};
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The end pointer must reach the end of the text, otherwise "12a" would pass as 12. A number
    // too large for T is reported through ec and refused as well.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        badValue(e, raw, kind);
    return v;
}

double parseDouble(pugi::xml_node e, const std::string& raw)
{
    const QString t = QString::fromStdString(raw).trimmed();
    if (t == u"INF")
        return INFINITY;
    if (t == u"-INF")
        return -INFINITY;
    if (t == u"NaN")
        return NAN;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        badValue(e, raw, "um número");
    return d;
}

// Accepts the four spellings of XML Schema and no others; "True" is an error.
bool parseBool(pugi::xml_node e, const std::string& raw)
{
    const QString t = QString::fromStdString(raw).trimmed();
    if (t == u"true" || t == u"1")
        return true;
    if (t == u"false" || t == u"0")
        return false;
    badValue(e, raw, "um valor lógico");
}

// Parses one envelope and owns its tree. The context may be null when only a fault is looked for;
// object types named in the text are then ignored.
class Reader {
public:
    Reader(const InterfaceContext* c, const QByteArray& body)
        : m_c(c)
    {
        // Whitespace is kept where it is the only content of an element, so a string of blanks
        // survives, while indentation between elements is dropped. The parser works on its own
        // copy of the body.
        const pugi::xml_parse_result r = m_doc.load_buffer(body.constData(), size_t(body.size()),
                                                           pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!r)
            throw Error(Error::Kind::Reply, QStringLiteral("A resposta do serviço não é um envelope SOAP: %1 (posição %2).")
                                                .arg(qstr(r.description()))
                                                .arg(qlonglong(r.offset)));
        const pugi::xml_node env = m_doc.document_element();
        // The envelope may use any prefix, but it has to be in the SOAP 1.1 namespace.
        if (localName(env.name()) != "Envelope" || namespaceOf(env, prefixOf(env.name())) != kEnvNs)
            throw Error(Error::Kind::Reply, QStringLiteral("A resposta do serviço não é um envelope SOAP."));
        m_body = childNamed(env, "Body");
        if (!m_body)
            throw Error(Error::Kind::Reply, QStringLiteral("A resposta do serviço não tem corpo (Body)."));
    }

    pugi::xml_node body() const { return m_body; }

    // Looks only at the first element in the body. A missing faultcode or faultstring gives an
    // empty text, and the content of "detail" is handed over as raw XML without the detail element
    // itself.
    void raiseIfFault() const
    {
        const pugi::xml_node f = firstElement(m_body);
        if (!f || localName(f.name()) != "Fault")
            return;
        QString detail;
        if (pugi::xml_node d = childNamed(f, "detail")) {
            std::ostringstream out;
            for (pugi::xml_node c = d.first_child(); c; c = c.next_sibling())
                c.print(out, "", pugi::format_raw);
            detail = QString::fromStdString(out.str());
        }
        throw Fault(QString::fromStdString(textOf(childNamed(f, "faultcode"))),
                    QString::fromStdString(textOf(childNamed(f, "faultstring"))), detail);
    }

    // Follows a multi-reference (href="#id") to the element it names.
    pugi::xml_node resolve(pugi::xml_node e)
    {
        const pugi::xml_attribute href = e.attribute("href");
        // Only references into this document are followed. An empty href is left alone too, since
        // its first character is the terminating zero.
        if (!href || href.value()[0] != '#')
            return e;
        // The index is built at the first reference, so replies without any do not pay for it. It
        // covers the whole body, because the elements referred to usually stand beside the
        // response and not inside it.
        if (!m_idsBuilt) {
            for (pugi::xml_node n = m_body.first_child(); n; n = n.next_sibling())
                collectIds(n, 0);
            m_idsBuilt = true;
        }
        // Skips the '#', so "#id1" looks up "id1".
        auto it = m_ids.find(href.value() + 1);
        if (it == m_ids.end())
            throw Error(Error::Kind::Reply, QStringLiteral("A resposta do serviço refere um elemento que não traz (%1 em %2).")
                                                .arg(qstr(href.value()), pathOf(e)));
        return it->second;
    }

    // The mirror of Writer::value: reads e into the storage at p, which must be of the kind that
    // type describes. On an error it throws, and what was filled before stays filled.
    void value(pugi::xml_node e, const ValueType& type, void* p, int depth)
    {
        if (depth > kMaxDepth)
            throw Error(Error::Kind::Reply, QStringLiteral("A resposta do serviço está aninhada demais em %1.").arg(pathOf(e)));
        // Must come before the nil test and any reading of content, because the referring element
        // itself is empty. Circular references end at the depth limit, since every object and
        // array adds one.
        e = resolve(e);
        if (type.inner) {
            // optAssign gives the address of the contained value, which is then filled like any
            // other. Unwrapping does not count as a level.
            value(e, *type.inner, type.optAssign(p), depth);
            return;
        }
        // A nil element overwrites the target with zero, empty or null according to its kind; it
        // does not leave the old value in place.
        const bool nil = isNil(e);
        switch (type.kind) {
        case Kind::String:
            *static_cast<QString*>(p) = nil ? QString() : QString::fromStdString(textOf(e));
            break;
        case Kind::Integer:
            *static_cast<int*>(p) = nil ? 0 : parseInteger<int>(e, textOf(e), "um número inteiro");
            break;
        case Kind::Int64:
            *static_cast<qint64*>(p) = nil ? 0 : parseInteger<qint64>(e, textOf(e), "um número inteiro");
            break;
        case Kind::Short:
            if (nil) {
                *static_cast<qint16*>(p) = 0;
            } else {
                // Parsed as int and checked before narrowing, so 40000 is refused and does not
                // turn into -25536.
                const int v = parseInteger<int>(e, textOf(e), "um número inteiro curto");
                if (v < -32768 || v > 32767)
                    badValue(e, textOf(e), "um número inteiro curto");
                *static_cast<qint16*>(p) = qint16(v);
            }
            break;
        case Kind::Byte:
            if (nil) {
                *static_cast<quint8*>(p) = 0;
            } else {
                // The same detour through int as above: -1 and 256 are both refused.
                const int v = parseInteger<int>(e, textOf(e), "um byte");
                if (v < 0 || v > 255)
                    badValue(e, textOf(e), "um byte");
                *static_cast<quint8*>(p) = quint8(v);
            }
            break;
        case Kind::Double:
            *static_cast<double*>(p) = nil ? 0.0 : parseDouble(e, textOf(e));
            break;
        case Kind::Boolean:
            *static_cast<bool*>(p) = nil ? false : parseBool(e, textOf(e));
            break;
        case Kind::Enumeration: {
            if (nil) {
                type.enumSet(p, 0);
                break;
            }
            std::string t = textOf(e);
            // Blanks around the name are ignored for the lookup, but the error message shows the
            // text as received.
            const QString trimmed = QString::fromStdString(t).trimmed();
            int v = 0;
            if (!type.enumInfo->valueOf(trimmed.toStdString(), v))
                badValue(e, t, (std::string("um valor de ") + type.enumInfo->name).c_str());
            type.enumSet(p, v);
            break;
        }
        case Kind::Variant:
            *static_cast<QVariant*>(p) = nil ? QVariant() : variant(e);
            break;
        case Kind::DateTime:
            if (nil) {
                type.ptrClear(p);
            } else {
                // ptrMake supplies the object that is then filled from the text; for nil the
                // pointer is cleared instead, matching how Writer sends null.
                auto* dt = static_cast<TXSDateTime*>(type.ptrMake(p));
                if (!dt->setText(QString::fromStdString(textOf(e))))
                    badValue(e, textOf(e), "uma data e hora");
            }
            break;
        case Kind::Decimal:
            if (nil) {
                type.ptrClear(p);
            } else {
                auto* d = static_cast<TXSDecimal*>(type.ptrMake(p));
                if (!d->setText(QString::fromStdString(textOf(e))))
                    badValue(e, textOf(e), "um número decimal");
            }
            break;
        case Kind::StreamBody: {
            const auto r = QByteArray::fromBase64Encoding(QByteArray::fromStdString(textOf(e)).trimmed());
            if (!r)
                badValue(e, textOf(e), "um texto base64");
            static_cast<StreamBody*>(p)->bytes = nil ? QByteArray() : *r;
            break;
        }
        case Kind::XmlText: {
            // Collects the markup of the children, not the element around them, which is the form
            // Writer inserts again.
            std::ostringstream out;
            for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
                c.print(out, "", pugi::format_raw);
            static_cast<XmlText*>(p)->xml = nil ? QString() : QString::fromStdString(out.str());
            break;
        }
        case Kind::Object:
            if (nil) {
                type.objSet(p, nullptr);
                break;
            }
            type.objSet(p, object(e, *type.objectClass(), depth));
            break;
        case Kind::Array:
            // Cleared even for nil, so a variable used for several calls does not keep old items.
            type.arrClear(p);
            if (nil)
                break;
            // Every child element counts as an item, whatever its name. Each new item is filled
            // before the next is appended, so its address is not used after the array has grown.
            for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element)
                    value(c, *type.item, type.arrAppend(p), depth + 1);
            break;
        }
    }

private:
    // The first element with a given id wins, since emplace does not overwrite. Elements beyond
    // the depth limit are not indexed.
    void collectIds(pugi::xml_node n, int depth)
    {
        if (n.type() != pugi::node_element || depth > kMaxDepth)
            return;
        if (pugi::xml_attribute id = n.attribute("id"))
            m_ids.emplace(id.value(), n);
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            collectIds(c, depth + 1);
    }

    // Takes the class named by xsi:type only if it is registered and inherits the declared one;
    // otherwise the declared class is used. That check keeps an object of an unrelated class out
    // of a field that cannot hold it.
    const ClassInfo& classFor(pugi::xml_node e, const ClassInfo& declared) const
    {
        if (!m_c)
            return declared;
        const pugi::xml_attribute t = xsiAttribute(e, "type");
        if (!t)
            return declared;
        const std::string_view prefix = prefixOf(t.value());
        // The prefix stands in the attribute's value, so it has to be resolved by hand at this
        // element. Without a prefix the default namespace applies.
        const QString uri = QString::fromStdString(namespaceOf(e, prefix));
        const QString name = QString::fromStdString(std::string(localName(t.value())));
        const ClassInfo* found = m_c->reg.classOf(uri, name);
        return found && found->inherits(declared) ? *found : declared;
    }

    TRemotable* object(pugi::xml_node e, const ClassInfo& declared, int depth)
    {
        const ClassInfo& cls = classFor(e, declared);
        if (!cls.create)
            throw Error(Error::Kind::Usage, QStringLiteral("A classe %1 não pode ser criada.").arg(qstr(cls.name)));
        // Held by a smart pointer while the members are read, so an exception in one of them frees
        // the object. The caller gets the raw pointer only when all went well.
        std::unique_ptr<TRemotable> o(cls.create());
        // A class with this field takes the whole element as its content, so the children are not
        // matched against other fields.
        if (const Field* any = cls.field(AnyContent)) {
            value(e, *any->type, any->access(o.get()), depth + 1);
            return o.release();
        }
        for (pugi::xml_node c = e.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            const std::string name(localName(c.name()));
            // Members are found by local name, so their order is free. Fields that do not occur
            // keep what the new object came with, and a repeated one is read into the same field
            // again.
            const Field* f = cls.field(name);
            if (!f)
                continue;   // a member this client does not know
            value(c, *f->type, f->access(o.get()), depth + 1);
        }
        return o.release();
    }

    // With no declared type to go by, the local name of xsi:type decides. Types not listed here,
    // and elements without one, come back as strings.
    QVariant variant(pugi::xml_node e) const
    {
        const std::string text = textOf(e);
        const pugi::xml_attribute t = xsiAttribute(e, "type");
        const std::string_view type = t ? localName(t.value()) : std::string_view();
        if (type == "int" || type == "short" || type == "byte" || type == "unsignedShort" || type == "unsignedByte")
            return parseInteger<int>(e, text, "um número inteiro");
        // These need 64 bits: unsignedInt reaches 4294967295. An xsd:integer beyond the 64-bit
        // range is an error.
        if (type == "long" || type == "unsignedInt" || type == "integer")
            return qlonglong(parseInteger<qint64>(e, text, "um número inteiro"));
        if (type == "double" || type == "float" || type == "decimal")
            return parseDouble(e, text);
        if (type == "boolean")
            return parseBool(e, text);
        if (type == "dateTime") {
            const QDateTime d = QDateTime::fromString(QString::fromStdString(text).trimmed(), Qt::ISODateWithMs);
            if (!d.isValid())
                badValue(e, text, "uma data e hora");
            return d;
        }
        return QString::fromStdString(text);
    }

    const InterfaceContext* m_c;
    pugi::xml_document m_doc;
    pugi::xml_node m_body;
    // Nodes by id, as handles into m_doc. The transparent comparison allows a lookup by character
    // pointer without making a string first.
    std::map<std::string, pugi::xml_node, std::less<>> m_ids;
    bool m_idsBuilt = false;
};

// One pointer is expected for each declared parameter, output ones included: an operation with two
// inputs and one output takes three. The loops that follow index args by parameter number and
// depend on this.
void checkArgs(const OperationDecl& op, std::span<void* const> args)
{
    if (args.size() != op.params.size())
        throw Error(Error::Kind::Usage, QStringLiteral("A operação %1 recebe %2 parâmetros, não %3.")
                                            .arg(qstr(op.name))
                                            .arg(op.params.size())
                                            .arg(args.size()));
}

} // namespace

// Sends the parameters in declared order. Output parameters are skipped but keep their slot in
// args, so the indexes stay aligned.
QByteArray writeRequest(const InterfaceInfo& itf, const OperationDecl& op, std::span<void* const> args)
{
    checkArgs(op, args);
    const InterfaceContext c = contextOf(itf);
    Writer w(c);
    pugi::xml_node opElement = w.operationElement(operationNameOf(c, op));
    for (size_t i = 0; i < op.params.size(); ++i) {
        const ParamDecl& p = op.params[i];
        if (p.direction == Direction::Out)
            continue;
        w.value(opElement, paramNameOf(c, op, p), *p.type, args[i], paramPlace(c, op, p, c.itf.ns));
    }
    return encoded(w.doc(), c.itf.encoding);
}

// The service's side: the element is named after the operation plus "Response" and holds the
// result first, then each parameter that is not purely input.
QByteArray writeResponse(const InterfaceInfo& itf, const OperationDecl& op, std::span<void* const> args,
                         const void* result)
{
    checkArgs(op, args);
    const InterfaceContext c = contextOf(itf);
    Writer w(c);
    pugi::xml_node response = w.operationElement(operationNameOf(c, op) + QStringLiteral("Response"));
    // A null result pointer leaves the return element out without complaint, though readResponse
    // insists on it when the operation declares a result.
    if (op.result && result) {
        Writer::Place at;
        at.defaultNs = c.rpc ? QString() : c.itf.ns;
        at.elementNs = at.defaultNs;
        const QString returnName = returnNameOf(c, op);
        // The return value can have options of its own, registered like a parameter under the name
        // it has in the envelope.
        if (const ParamRegistration* r = paramRegOf(c, op, returnName.toStdString().c_str())) {
            at.contentNs = r->ns;
            at.itemName = r->itemName;
            at.unqualified = (r->options & IsUnqualified) != 0;
        }
        w.value(response, returnName, *op.result, result, at);
    }
    for (size_t i = 0; i < op.params.size(); ++i) {
        const ParamDecl& p = op.params[i];
        if (p.direction != Direction::In)
            w.value(response, paramNameOf(c, op, p), *p.type, args[i], paramPlace(c, op, p, c.itf.ns));
    }
    return encoded(w.doc(), c.itf.encoding);
}

// The fault test comes first, because a fault stands in the same place as the response and would
// otherwise be reported as a missing result. The name of the response element is not compared with
// the operation.
void readResponse(const InterfaceInfo& itf, const OperationDecl& op, const QByteArray& body,
                  std::span<void* const> args, void* result)
{
    checkArgs(op, args);
    const InterfaceContext c = contextOf(itf);
    Reader r(&c, body);
    r.raiseIfFault();
    const pugi::xml_node response = firstElement(r.body());
    if (!response)
        throw Error(Error::Kind::Reply,
                    QStringLiteral("A resposta do serviço não traz a resposta da operação %1.").arg(qstr(op.name)));
    if (op.result) {
        const QString returnName = returnNameOf(c, op);
        const pugi::xml_node e = childNamed(response, returnName.toStdString());
        if (!e)
            throw Error(Error::Kind::Reply,
                        QStringLiteral("A resposta do serviço não traz o resultado \"%1\" da operação %2.")
                            .arg(returnName, qstr(op.name)));
        // A null pointer means the caller does not want the result; that the element exists has
        // been checked all the same.
        if (result)
            r.value(e, *op.result, result, 0);
    }
    for (size_t i = 0; i < op.params.size(); ++i) {
        const ParamDecl& p = op.params[i];
        if (p.direction == Direction::In)
            continue;
        // A missing output parameter is no error, unlike a missing result: the caller's variable
        // just keeps its value.
        if (const pugi::xml_node e = childNamed(response, paramNameOf(c, op, p).toStdString()))
            r.value(e, *p.type, args[i], 0);
    }
}

// Needs no interface, so it always uses UTF-8. The detail is set as text, so markup in it arrives
// escaped. The inner elements have no prefix, as SOAP 1.1 prescribes for the parts of a fault.
QByteArray writeFault(const QString& faultCode, const QString& faultString, const QString& detail)
{
    pugi::xml_document doc;
    pugi::xml_node env = doc.append_child("SOAP-ENV:Envelope");
    env.append_attribute("xmlns:SOAP-ENV") = kEnvNs;
    pugi::xml_node fault = env.append_child("SOAP-ENV:Body").append_child("SOAP-ENV:Fault");
    fault.append_child("faultcode").text().set(utf8(faultCode).c_str());
    fault.append_child("faultstring").text().set(utf8(faultString).c_str());
    if (!detail.isEmpty())
        fault.append_child("detail").text().set(utf8(detail).c_str());
    return encoded(doc, QStringLiteral("utf-8"));
}

// For callers that have a reply but no operation to read it with. Returns quietly when there is no
// fault, but a body that is no SOAP envelope still throws from the Reader constructor.
void raiseIfFault(const QByteArray& body)
{
    Reader r(nullptr, body);
    r.raiseIfFault();
}

} // namespace platform::soap
