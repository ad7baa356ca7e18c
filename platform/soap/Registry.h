#pragma once
// The invocation registry (interfaces, operations, parameters, SOAP actions, styles,
// return names) and the remotable type registry (classes, arrays, enumerations, external
// and item names) of the SOAP client. One Registry per module: the same XML name may be
// registered by several modules, each reading its own replies with its own classes.
//
// An interface is described by an InterfaceInfo (its operations and their parameters, in
// declaration order); the Register* calls add what travels on the wire. Attribute texts
// are those of the runtime: "[ReturnName=\"x\"]", "[Namespace=\"u\"]",
// "[Namespace=\"u\", ArrayItemName=\"i\"]", "[ArrayItemName=\"i\"]".
#include "platform/soap/Types.h"

#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::soap {

enum class Direction { In, InOut, Out };

struct ParamDecl {
    const char* name;
    const ValueType* type;
    Direction direction = Direction::In;
    bool secret = false;        // a credential: its value is kept out of every error text
};

struct OperationDecl {
    const char* name;
    std::vector<ParamDecl> params;
    const ValueType* result = nullptr;   // nullptr: no result
};

struct InterfaceInfo {
    const char* name;
    const char* module;                  // the Registry that holds its registrations
    std::vector<OperationDecl> operations;

    const OperationDecl* operation(std::string_view name) const;
};

template <class T>
ParamDecl param(const char* name, Direction d = Direction::In)
{
    return ParamDecl{name, &typeOf<T>(), d, false};
}
template <class T>
ParamDecl secretParam(const char* name)
{
    return ParamDecl{name, &typeOf<T>(), Direction::In, true};
}
template <class T>
const ValueType* result()
{
    return &typeOf<T>();
}

enum InvokeOption : int {
    ioDefault = 0,        // remote procedure style with SOAP encoding
    ioDocument = 1,       // document style, literal
    ioLiteral = 2,
};

enum class MultiRefOption { ocDefault, ocMultiRef, ocNoMultiRef };

struct MethodRegistration {
    QString externalName;
    QString returnName;
    int options = 0;
};

struct ParamRegistration {
    QString externalName;
    QString ns;
    QString itemName;
    int options = 0;
};

struct InterfaceRegistration {
    const InterfaceInfo* info = nullptr;
    QString ns;
    QString encoding;
    QString doc;
    QString externalName;
    QString defaultSoapAction;
    bool hasSoapAction = false;
    int invokeOptions = ioDefault;
    std::map<std::string, MethodRegistration> methods;
    std::map<std::pair<std::string, std::string>, ParamRegistration> params;   // (method, param)
};

struct TypeRegistration {
    const ClassInfo* cls = nullptr;      // a class, or
    const ValueType* info = nullptr;     // an array or an enumeration
    QString uri;
    QString name;
    QString externalName;
    bool isScalar = false;
    MultiRefOption multiRef = MultiRefOption::ocDefault;

    QString xmlName() const { return externalName.isEmpty() ? name : externalName; }
};

struct XmlName {
    QString uri;
    QString name;
};

// What a module registered, by kind (for the census of each module).
struct Census {
    int interfaces = 0;
    int operations = 0;          // declared by the registered interfaces
    int parameters = 0;          // declared by those operations
    int methodInfos = 0;
    int paramInfos = 0;
    int classes = 0;             // RegisterXSClass
    int arrays = 0;              // RegisterXSInfo of an array
    int enumerations = 0;        // RegisterXSInfo of an enumeration
    int itemNames = 0;           // RegisterExternalPropName
};

// Parses an attribute text; keys are "ReturnName", "Namespace", "ArrayItemName".
std::map<QString, QString> parseAttributeText(const QString& text);

class Registry {
public:
    explicit Registry(QString module);
    const QString& module() const { return m_module; }

    // invocation registry
    void RegisterInterface(const InterfaceInfo& Info, const QString& Namespace, const QString& WSDLEncoding,
                           const QString& Doc = {}, const QString& ExtName = {});
    void RegisterDefaultSOAPAction(const InterfaceInfo& Info, const QString& DefSOAPAction);
    void RegisterInvokeOptions(const InterfaceInfo& Info, int InvokeOption);
    void RegisterMethodInfo(const InterfaceInfo& Info, const char* InternalName, const QString& ExternalName,
                            const QString& ReturnName, int XMLOptions);
    void RegisterParamInfo(const InterfaceInfo& Info, const char* MethodName, const char* InternalParamName,
                           const QString& ExternalParamName, const QString& Namespace, int XMLOptions);

    // remotable type registry
    void RegisterXSClass(const ClassInfo& AClass, const QString& URI, const QString& Name,
                         const QString& ExtName = {}, bool IsScalar = false,
                         MultiRefOption MultiRefOpt = MultiRefOption::ocDefault);
    void RegisterXSInfo(const ValueType& Info, const QString& URI, const QString& Name, const QString& ExtName = {});
    void RegisterExternalPropName(const ClassInfo& Info, const QString& InternalName, const QString& ExternalName);
    void RegisterExternalPropName(const ValueType& Info, const QString& InternalName, const QString& ExternalName);

    // lookups
    const InterfaceRegistration* interfaceOf(const InterfaceInfo& info) const;
    // The namespace and XML name a class is written under (its first registration; the
    // external name when there is one); nullopt when the class is not registered.
    std::optional<XmlName> xmlNameOf(const ClassInfo& cls) const;
    std::optional<XmlName> xmlNameOf(const ValueType& arrayOrEnum) const;
    // The first registration whose namespace and XML name match.
    const ClassInfo* classOf(const QString& uri, const QString& xmlName) const;
    // The item name of an array property, looked up on the class and then on its bases.
    QString itemNameOf(const ClassInfo& cls, const char* property) const;
    QString itemNameOf(const ValueType& arrayType) const;   // registered on the array type itself

    Census census() const;
    const std::vector<TypeRegistration>& types() const { return m_types; }

private:
    InterfaceRegistration& entry(const InterfaceInfo& info);

    QString m_module;
    std::vector<InterfaceRegistration> m_interfaces;
    std::vector<TypeRegistration> m_types;
    std::map<std::pair<const void*, std::string>, QString> m_itemNames;
    int m_itemNameRecords = 0;
};

// The registry of a module, created on first use; it lives for the program's lifetime. The
// registrations made due for the module (registerOnFirstUse) are made before it is handed out.
Registry& registry(const QString& module);
// The registry of a module if one was made, else nullptr: makes none, nor the registrations
// made due for the module (what a module's start-up has registered by itself).
const Registry* existingRegistry(const QString& module);
// Registrations of a module made the first time its registry is asked for, not now (the
// generated modules register in their Initialization, when the library loads).
// `fill` runs once, on the module's registry, under the registries' lock (it must not ask for
// a registry itself).
void registerOnFirstUse(const QString& module, void (*fill)(Registry&));

// The initialisation counter of a module: initialize() answers true (register now) only
// when the counter was zero, and counts it down; finalize() counts it up again.
class ModuleCounter {
public:
    bool initialize() { return m_count-- == 0; }
    void finalize() { ++m_count; }
    int count() const { return m_count; }

private:
    int m_count = 0;
};

} // namespace platform::soap
