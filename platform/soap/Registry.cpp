/*
 * Keeps one Registry per module and answers lookups on the interfaces, types and item names
 * registered in it. Registration functions are queued by registerOnFirstUse and run when
 * registry() is next called for that module, so lookups see their entries only after that call.
 * Interfaces, classes and value types are recognised by the address of their descriptor, not by
 * name, so each descriptor must be a single object that outlives its registration. The mutex
 * covers the module map, the queue and the running of queued functions; the Registry methods
 * themselves take no lock.
 */
#include "platform/soap/Registry.h"

#include <QMutex>

#include <map>
#include <memory>
#include <vector>

namespace platform::soap {

// The match is exact and case-sensitive; if a name occurs twice, the first declaration wins, and
// an unknown name gives null.
const OperationDecl* InterfaceInfo::operation(std::string_view name) const
{
    for (const OperationDecl& op : operations)
        if (name == op.name)
            return &op;
    return nullptr;
}

// Text without an equals sign gives an empty map, which callers use to tell a bare name from an
// attribute list. A repeated key keeps its last value.
std::map<QString, QString> parseAttributeText(const QString& text)
{
    // [Key="value", Key2="value2"]; a value ends at the next double quote.
    std::map<QString, QString> r;
    QString t = text.trimmed();
    if (t.startsWith(u'['))
        t.remove(0, 1);
    if (t.endsWith(u']'))
        t.chop(1);
    qsizetype i = 0;
    // Each round moves i past at least one equals sign, so the loop ends even on malformed text.
    while (i < t.size()) {
        while (i < t.size() && (t[i] == u',' || t[i].isSpace()))
            ++i;
        const qsizetype eq = t.indexOf(u'=', i);
        if (eq < 0)
            break;
        const QString key = t.mid(i, eq - i).trimmed();
        qsizetype v = eq + 1;
        while (v < t.size() && t[v].isSpace())
            ++v;
        QString value;
        if (v < t.size() && t[v] == u'"') {
            const qsizetype end = t.indexOf(u'"', v + 1);
            // For A="xy" the quotes are at 2 and 5, so mid(3, 2) gives xy and i becomes 6. Without
            // a closing quote the value runs to the end of the text.
            value = t.mid(v + 1, (end < 0 ? t.size() : end) - v - 1);
            i = end < 0 ? t.size() : end + 1;
        } else {
            // An unquoted value ends at the next comma, so it cannot contain one.
            qsizetype end = t.indexOf(u',', v);
            if (end < 0)
                end = t.size();
            value = t.mid(v, end - v).trimmed();
            i = end;
        }
        r[key] = value;
    }
    return r;
}

Registry::Registry(QString module)
    : m_module(std::move(module))
{
}

// Finds or creates the record of an interface, so the Register calls for one interface may come in
// any order and all fill the same record.
InterfaceRegistration& Registry::entry(const InterfaceInfo& info)
{
    for (InterfaceRegistration& r : m_interfaces)
        if (r.info == &info)
            return r;
    InterfaceRegistration& r = m_interfaces.emplace_back();
    r.info = &info;
    return r;
}

void Registry::RegisterInterface(const InterfaceInfo& Info, const QString& Namespace, const QString& WSDLEncoding,
                                 const QString& Doc, const QString& ExtName)
{
    InterfaceRegistration& r = entry(Info);
    r.ns = Namespace;
    r.encoding = WSDLEncoding;
    r.doc = Doc;
    r.externalName = ExtName;
}

void Registry::RegisterDefaultSOAPAction(const InterfaceInfo& Info, const QString& DefSOAPAction)
{
    InterfaceRegistration& r = entry(Info);
    r.defaultSoapAction = DefSOAPAction;
    // The flag is set even for an empty action, which keeps "registered as empty" apart from "not
    // registered".
    r.hasSoapAction = true;
}

void Registry::RegisterInvokeOptions(const InterfaceInfo& Info, int InvokeOption)
{
    entry(Info).invokeOptions = InvokeOption;
}

void Registry::RegisterMethodInfo(const InterfaceInfo& Info, const char* InternalName, const QString& ExternalName,
                                  const QString& ReturnName, int XMLOptions)
{
    MethodRegistration& m = entry(Info).methods[InternalName];
    m.externalName = ExternalName;
    const auto attrs = parseAttributeText(ReturnName);
    const auto it = attrs.find(QStringLiteral("ReturnName"));
    // Both forms are accepted: [ReturnName="Res"] yields Res, while plain Res parses to no
    // attributes and is taken as it stands.
    m.returnName = it != attrs.end() ? it->second : ReturnName;
    m.options = XMLOptions;
}

void Registry::RegisterParamInfo(const InterfaceInfo& Info, const char* MethodName, const char* InternalParamName,
                                 const QString& ExternalParamName, const QString& Namespace, int XMLOptions)
{
    ParamRegistration& p = entry(Info).params[{MethodName, InternalParamName}];
    p.externalName = ExternalParamName;
    // Namespace holds attribute text here, not a bare URI. [ArrayItemName="item"] sets only
    // itemName and leaves ns as it was, and text without either key changes neither.
    const auto attrs = parseAttributeText(Namespace);
    if (auto it = attrs.find(QStringLiteral("Namespace")); it != attrs.end())
        p.ns = it->second;
    if (auto it = attrs.find(QStringLiteral("ArrayItemName")); it != attrs.end())
        p.itemName = it->second;
    p.options = XMLOptions;
}

// Each call appends a record without looking for an earlier one. The lookups scan from the front,
// so the first registration of a type decides its name.
void Registry::RegisterXSClass(const ClassInfo& AClass, const QString& URI, const QString& Name,
                               const QString& ExtName, bool IsScalar, MultiRefOption MultiRefOpt)
{
    TypeRegistration& t = m_types.emplace_back();
    t.cls = &AClass;
    t.uri = URI;
    t.name = Name;
    t.externalName = ExtName;
    t.isScalar = IsScalar;
    t.multiRef = MultiRefOpt;
}

void Registry::RegisterXSInfo(const ValueType& Info, const QString& URI, const QString& Name, const QString& ExtName)
{
    TypeRegistration& t = m_types.emplace_back();
    t.info = &Info;
    t.uri = URI;
    t.name = Name;
    t.externalName = ExtName;
}

namespace {

QString itemNameIn(const QString& externalName)
{
    const auto attrs = parseAttributeText(externalName);
    const auto it = attrs.find(QStringLiteral("ArrayItemName"));
    return it != attrs.end() ? it->second : QString();
}

} // namespace

void Registry::RegisterExternalPropName(const ClassInfo& Info, const QString& InternalName, const QString& ExternalName)
{
    // A later call for the same property replaces the name, yet the counter still rises, so the
    // census reports calls rather than distinct entries.
    m_itemNames[{&Info, InternalName.toStdString()}] = itemNameIn(ExternalName);
    ++m_itemNameRecords;
}

void Registry::RegisterExternalPropName(const ValueType& Info, const QString& InternalName, const QString& ExternalName)
{
    // For an array type, itemNameOf looks under the empty string, so its item name is found only
    // if InternalName is empty.
    m_itemNames[{&Info, InternalName.toStdString()}] = itemNameIn(ExternalName);
    ++m_itemNameRecords;
}

const InterfaceRegistration* Registry::interfaceOf(const InterfaceInfo& info) const
{
    for (const InterfaceRegistration& r : m_interfaces)
        if (r.info == &info)
            return &r;
    return nullptr;
}

std::optional<XmlName> Registry::xmlNameOf(const ClassInfo& cls) const
{
    for (const TypeRegistration& t : m_types)
        if (t.cls == &cls)
            return XmlName{t.uri, t.xmlName()};
    return std::nullopt;
}

std::optional<XmlName> Registry::xmlNameOf(const ValueType& info) const
{
    for (const TypeRegistration& t : m_types)
        if (t.info == &info)
            return XmlName{t.uri, t.xmlName()};
    return std::nullopt;
}

const ClassInfo* Registry::classOf(const QString& uri, const QString& xmlName) const
{
    // Records made by RegisterXSInfo have no class and are skipped, even when their URI and name
    // match.
    for (const TypeRegistration& t : m_types)
        if (t.cls && t.uri == uri && t.xmlName() == xmlName)
            return t.cls;
    return nullptr;
}

QString Registry::itemNameOf(const ClassInfo& cls, const char* property) const
{
    // Walks from the class towards its bases, so an inherited property finds the name registered
    // on the base. The nearest record wins even if its name is empty.
    for (const ClassInfo* c = &cls; c; c = c->base)
        if (auto it = m_itemNames.find({c, property}); it != m_itemNames.end())
            return it->second;
    return {};
}

QString Registry::itemNameOf(const ValueType& arrayType) const
{
    if (auto it = m_itemNames.find({&arrayType, std::string()}); it != m_itemNames.end())
        return it->second;
    return {};
}

Census Registry::census() const
{
    Census c;
    for (const InterfaceRegistration& r : m_interfaces) {
        ++c.interfaces;
        c.operations += int(r.info->operations.size());
        for (const OperationDecl& op : r.info->operations)
            c.parameters += int(op.params.size());
        c.methodInfos += int(r.methods.size());
        c.paramInfos += int(r.params.size());
    }
    for (const TypeRegistration& t : m_types) {
        // A record has either cls or info set, which makes reading info valid once cls is null.
        // What is neither a class nor an enumeration counts as an array.
        if (t.cls)
            ++c.classes;
        else if (t.info->kind == Kind::Enumeration)
            ++c.enumerations;
        else
            ++c.arrays;
    }
    c.itemNames = m_itemNameRecords;
    return c;
}

namespace {

// Never destroyed: registrations live as long as the program.
struct Registries {
    QMutex mutex;
    std::map<QString, std::unique_ptr<Registry>> byModule;
    // Functions waiting for the next registry() call of their module.
    std::map<QString, std::vector<void (*)(Registry&)>> due;
};

Registries& registries()
{
    // Created on first call, so registration from static initialisers works whatever their order.
    static auto* r = new Registries;
    return *r;
}

} // namespace

// The returned reference stays valid, since entries of byModule are never removed.
Registry& registry(const QString& module)
{
    Registries& all = registries();
    QMutexLocker lock(&all.mutex);
    auto& r = all.byModule[module];
    if (!r)
        r = std::make_unique<Registry>(module);
    if (auto it = all.due.find(module); it != all.due.end()) {
        // The list is taken out of the queue before it runs, so each queued entry runs once. The
        // mutex is still held and is not recursive: a fill must use the Registry it is given and
        // never call registry(), existingRegistry() or registerOnFirstUse(), or it would deadlock.
        const std::vector<void (*)(Registry&)> fills = std::move(it->second);
        all.due.erase(it);
        for (auto fill : fills)
            fill(*r);
    }
    return *r;
}

// Neither creates a registry nor runs waiting functions, so a module that has only queued
// registrations gives null.
const Registry* existingRegistry(const QString& module)
{
    Registries& all = registries();
    QMutexLocker lock(&all.mutex);
    const auto it = all.byModule.find(module);
    return it == all.byModule.end() ? nullptr : it->second.get();
}

// Queues without running. A function added after the module's registry exists takes effect at the
// next registry() call.
void registerOnFirstUse(const QString& module, void (*fill)(Registry&))
{
    Registries& all = registries();
    QMutexLocker lock(&all.mutex);
    all.due[module].push_back(fill);
}

} // namespace platform::soap
