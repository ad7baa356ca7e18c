#pragma once
// Route-planning service (interface VisiLog_Rotas_PRO_WSSoap): registered at start-up,
// called by no screen. Every parameter and result is a text.
#include "platform/soap/Registry.h"

#include <QString>

namespace U_RoterizacaoVisilogWS {

inline constexpr const char* Modulo = "U_RoterizacaoVisilogWS";
inline constexpr const char* Namespace = "http://tempuri.org/";

class VisiLog_Rotas_PRO_WSSoap {
public:
    virtual ~VisiLog_Rotas_PRO_WSSoap() = default;
    virtual QString getRotas(const QString& SeacAut, const QString& Lote, const QString& status,
                             const QString& codRota, const QString& date) = 0;
    virtual QString deletePedidosLote(const QString& SeacAut, const QString& Lote, const QString& Justificativa) = 0;
    virtual QString getRotasPer(const QString& SeacAut, const QString& Lote, const QString& status,
                                const QString& codRota, const QString& dateI, const QString& dateF) = 0;
};

const platform::soap::InterfaceInfo& VisiLog_Rotas_PRO_WSSoap_Info();

void Initialization();
void Finalization();

} // namespace U_RoterizacaoVisilogWS
