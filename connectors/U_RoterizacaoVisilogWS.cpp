/*
 * Describes a SOAP interface of three text-only operations and enters it in the module's registry.
 * The description is one static object, built on first use, that Initialization passes to the
 * registry for the interface, its SOAP action and its invoke options. A module counter decides
 * whether a call does that work or returns at once.
 */
#include "connectors/U_RoterizacaoVisilogWS.h"

namespace U_RoterizacaoVisilogWS {

using namespace platform::soap;

const InterfaceInfo& VisiLog_Rotas_PRO_WSSoap_Info()
{
    static const InterfaceInfo info{
        "VisiLog_Rotas_PRO_WSSoap", Modulo,
        {
            {"getRotas",
             {secretParam<QString>("SeacAut"), param<QString>("Lote"), param<QString>("status"),
              param<QString>("codRota"), param<QString>("date")},
             result<QString>()},
            {"deletePedidosLote",
             {secretParam<QString>("SeacAut"), param<QString>("Lote"), param<QString>("Justificativa")},
             result<QString>()},
            {"getRotasPer",
             {secretParam<QString>("SeacAut"), param<QString>("Lote"), param<QString>("status"),
              param<QString>("codRota"), param<QString>("dateI"), param<QString>("dateF")},
             result<QString>()},
        }};
    return info;
}

namespace {
ModuleCounter contador;
}

void Initialization()
{
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    const QString ns = QString::fromUtf8(Namespace);
    r.RegisterInterface(VisiLog_Rotas_PRO_WSSoap_Info(), ns, QStringLiteral("utf-8"));
    // Namespace already ends in a slash, so the operation name follows it directly.
    r.RegisterDefaultSOAPAction(VisiLog_Rotas_PRO_WSSoap_Info(), ns + QStringLiteral("%operationName%"));
    r.RegisterInvokeOptions(VisiLog_Rotas_PRO_WSSoap_Info(), ioDocument);
}

void Finalization()
{
    contador.finalize();
}

} // namespace U_RoterizacaoVisilogWS
