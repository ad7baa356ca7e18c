/*
 * Declares the address record, the abstract lookup interface and the registration entry points of
 * the module. Lookups hand back a vector that owns its CepStruct objects through unique_ptr, so a
 * result can be moved but not copied. The interface has no implementation here; its signatures
 * mirror the operations that ISDMCep_Info describes.
 */
#pragma once
// Postal-code service (interface ISDMCep): registered at start-up, called by no screen.
#include "platform/soap/Registry.h"
#include "platform/soap/Types.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace WS_CEP {

// One address of a postal code; every member always sent and read.
class CepStruct : public platform::soap::TRemotable {
public:
    QString cod_munic;
    QString cep;
    QString endereco;
    QString uf;
    QString nome_munic;
    QString bairro;
    // Goes with the KORVA_SOAP_FIELDS table in WS_CEP.cpp: a new member needs an entry there too,
    // or it has no element name.
    KORVA_SOAP_CLASS(CepStruct)
};

using CepStructArray = std::vector<std::unique_ptr<CepStruct>>;

class ISDMCep {
public:
    virtual ~ISDMCep() = default;
    // OwnerData and ErrorCount are non-const references, so an implementation can write back to
    // the caller's variables; MaxErrors only goes in.
    virtual QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& Delta, int MaxErrors,
                                     QVariant& OwnerData, int& ErrorCount) = 0;
    virtual QVariant AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                                   QVariant& Params, QVariant& OwnerData, int& RecsOut) = 0;
    virtual QVariant AS_DataRequest(const QString& ProviderName, const QVariant& Data) = 0;
    virtual QVariant AS_GetProviderNames() = 0;
    virtual QVariant AS_GetParams(const QString& ProviderName, QVariant& OwnerData) = 0;
    virtual QVariant AS_RowRequest(const QString& ProviderName, const QVariant& Row, int RequestType,
                                   QVariant& OwnerData) = 0;
    virtual void AS_Execute(const QString& ProviderName, const QString& CommandText, QVariant& Params,
                            QVariant& OwnerData) = 0;
    virtual CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) = 0;
    // The parameters stand in the same order as in ISDMCep_Info, which declares pHashAut with
    // secretParam; change both together.
    virtual CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                            const QString& nome_munic, const QString& uf, int limit,
                                            const QString& pInfo) = 0;
};

const platform::soap::InterfaceInfo& ISDMCep_Info();

void Initialization();
void Finalization();

// Key under which Initialization fetches its registry, and also the module name stored in the
// descriptor.
inline constexpr const char* Modulo = "WS_CEP";

} // namespace WS_CEP
