#pragma once
// Client of the XML-storage and destined-documents service (interface ISDM): the NF-e
// documents addressed to each company, kept by the business system's own storage service.
// The service's host is the installation setting ARMAZENAMENTO_XML_HOST ("https://host" or
// "host:port"; https when no scheme is given); the paths are the service's own.
#include "platform/soap/RemoteInterface.h"
#include "platform/soap/Types.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace WS_MDE {

// One NF-e addressed to the company. Every member is always sent and read.
class NFeStruct : public platform::soap::TRemotable {
public:
    QString chave;              // access key
    QString situacao;           // situation at SEFAZ ("AUTORIZADA" when authorised)
    QString serie;
    QString dtautorizacao;
    QString dtemissao;
    QString dtcancelamento;
    QString docdestinatario;
    QString nomedestinatario;
    QString cnpj;               // CNPJ the document was stored under
    int nnf = 0;                // document number
    int codnf = 0;              // numeric code of the access key
    QString xmldestinatario;    // the document's XML
    int eventos = 0;
    QString email;
    KORVA_SOAP_CLASS(NFeStruct)
};

using NFeStructArray = std::vector<std::unique_ptr<NFeStruct>>;

// The service interface. Transport and SOAP failures raise platform::soap::Error.
class ISDM {
public:
    virtual ~ISDM() = default;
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
    virtual quint8 XmlArmazenado(const QString& grupo, const QString& chave) = 0;
    // The destined NF-e of the company of `cnpj` in the group and dates ("dd/mm/yyyy"),
    // at most `limit`, narrowed by `customwhere`; an empty array when none.
    virtual NFeStructArray ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj,
                                                   const QString& datainicial, const QString& datafinal, int limit,
                                                   const QString& customwhere) = 0;
};

const platform::soap::InterfaceInfo& ISDM_Info();

// The interface through a remote-interface object: HTTPRIO when given (it is the one
// used, and stays the caller's), else a new one. UseWSDL false: calls post to Addr, or
// with an empty Addr to the service's endpoint on the configured host; UseWSDL true: the
// WSDL at Addr (or on the configured host) gives the address of service "ISDMservice",
// port "ISDMPort". Raises platform::soap::Error when no host is configured.
std::shared_ptr<ISDM> GetISDM(bool UseWSDL = false, const QString& Addr = {},
                              std::shared_ptr<platform::soap::RemoteInterface> HTTPRIO = {});

// The unit's registration (run at module start-up; a second run registers nothing).
void Initialization();
void Finalization();

inline constexpr const char* Modulo = "WS_MDE";
inline constexpr const char* CaminhoSoap = "/XmlDbWS.dll/soap/ISDM";
inline constexpr const char* CaminhoWsdl = "/XmlDbWS.dll/wsdl/ISDM";

} // namespace WS_MDE
