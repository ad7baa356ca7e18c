#pragma once
// Invoice-data service (interface InvoiceCareServicesSoap): registered at start-up,
// called by no screen. Its results are free XML content.
#include "platform/soap/Registry.h"
#include "platform/soap/Types.h"

#include <QString>

#include <memory>

namespace InvoiceCareServices1 {

inline constexpr const char* Modulo = "InvoiceCareServices1";
// The placeholder namespace of the toolkit that generated the service's description.
inline constexpr const char* Namespace = "http://tempuri.org/";

class ObterDadosNFeResult : public platform::soap::TRemotable {
public:
    platform::soap::XmlText Conteudo;   // the XML the service returns
    KORVA_SOAP_CLASS(ObterDadosNFeResult)
};

class ObterListagemNFeResult : public platform::soap::TRemotable {
public:
    platform::soap::XmlText Conteudo;
    KORVA_SOAP_CLASS(ObterListagemNFeResult)
};

class InvoiceCareServicesSoap {
public:
    virtual ~InvoiceCareServicesSoap() = default;
    virtual std::unique_ptr<ObterDadosNFeResult> ObterDadosNFe(const QString& userName, const QString& Password,
                                                               const QString& chaveNFe) = 0;
    virtual std::unique_ptr<ObterListagemNFeResult> ObterListagemNFe(const QString& userName, const QString& Password,
                                                                     int tipoNfe, const QString& PeriodoMesAno) = 0;
};

const platform::soap::InterfaceInfo& InvoiceCareServicesSoap_Info();

void Initialization();
void Finalization();

} // namespace InvoiceCareServices1
