/*
 * Describes the WSTransacional SOAP service to the registry: the element names under which fieldTO
 * and requestTO members travel, and the signature of its one operation, execute. Initialization
 * hands that description over, guarded by a counter that it shares with Finalization. The
 * interface description itself is built on first use and reused, and sending a request is no part
 * of this code.
 */
#include "connectors/WS_PamCard.h"

namespace WS_PamCard {

using namespace platform::soap;

KORVA_SOAP_FIELDS(fieldTO, TRemotable,
    field<&fieldTO::key>("key"),
    field<&fieldTO::value>("value"))

KORVA_SOAP_FIELDS(requestTO, TRemotable,
    field<&requestTO::context>("context"),
    field<&requestTO::fields>("fields"))

const InterfaceInfo& WSTransacional_Info()
{
    static const InterfaceInfo info{
        "WSTransacional", Modulo,
        {
            {"execute", {param<std::unique_ptr<requestTO>>("arg0")}, result<responseTO>()},
        }};
    return info;
}

namespace {
ModuleCounter contador;
}

void Initialization()
{
    // When the counter declines, the registrations below are not repeated.
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    const QString ns = QString::fromUtf8(Namespace);
    const InterfaceInfo& i = WSTransacional_Info();
    r.RegisterInterface(i, ns, QString());
    r.RegisterInvokeOptions(i, ioDocument);
    r.RegisterMethodInfo(i, "execute", QString(), QStringLiteral("[ReturnName=\"return\"]"), IsOptional | IsUnqualified);
    r.RegisterParamInfo(i, "execute", "arg0", QString(), QString(), IsUnqualified);
    r.RegisterParamInfo(i, "execute", "return", QString(), QString(), IsOptional | IsUnqualified);
    r.RegisterXSClass(requestTO::staticClassInfo(), ns, QStringLiteral("requestTO"));
    r.RegisterExternalPropName(requestTO::staticClassInfo(), QStringLiteral("fields"),
                               QStringLiteral("[ArrayItemName=\"fields\"]"));
    r.RegisterXSClass(fieldTO::staticClassInfo(), ns, QStringLiteral("fieldTO"));
    // responseTO is an alias of a vector and has no staticClassInfo, so it is registered through
    // typeOf.
    r.RegisterXSInfo(typeOf<responseTO>(), ns, QStringLiteral("responseTO"));
    r.RegisterExternalPropName(typeOf<responseTO>(), QString(), QStringLiteral("[ArrayItemName=\"fields\"]"));
}

void Finalization()
{
    contador.finalize();
}

} // namespace WS_PamCard
