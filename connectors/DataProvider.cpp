/*
 * Builds, afresh on each call and with no shared state, a table that describes remote operations
 * as data: the name, the parameters in order with their types and directions, and the result type.
 * Nothing is carried out here; the caller receives the declarations by value.
 */
#include "connectors/DataProvider.h"

#include <QString>
#include <QVariant>

namespace connectors {

using namespace platform::soap;

std::vector<OperationDecl> OperacoesDataProvider()
{
    // The last entry, AS_Execute, has nullptr in place of a result type, so what it hands back can
    // travel only in its InOut parameters, Params and OwnerData.
    return {
        {"AS_ApplyUpdates",
         {param<QString>("ProviderName"), param<QVariant>("Delta"), param<int>("MaxErrors"),
          param<QVariant>("OwnerData", Direction::InOut), param<int>("ErrorCount", Direction::Out)},
         result<QVariant>()},
        {"AS_GetRecords",
         {param<QString>("ProviderName"), param<int>("Count"), param<int>("Options"), param<QString>("CommandText"),
          param<QVariant>("Params", Direction::InOut), param<QVariant>("OwnerData", Direction::InOut),
          param<int>("RecsOut", Direction::Out)},
         result<QVariant>()},
        {"AS_DataRequest", {param<QString>("ProviderName"), param<QVariant>("Data")}, result<QVariant>()},
        {"AS_GetProviderNames", {}, result<QVariant>()},
        {"AS_GetParams", {param<QString>("ProviderName"), param<QVariant>("OwnerData", Direction::InOut)},
         result<QVariant>()},
        {"AS_RowRequest",
         {param<QString>("ProviderName"), param<QVariant>("Row"), param<int>("RequestType"),
          param<QVariant>("OwnerData", Direction::InOut)},
         result<QVariant>()},
        {"AS_Execute",
         {param<QString>("ProviderName"), param<QString>("CommandText"), param<QVariant>("Params", Direction::InOut),
          param<QVariant>("OwnerData", Direction::InOut)},
         nullptr},
    };
}

} // namespace connectors
