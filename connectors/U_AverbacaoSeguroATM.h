#pragma once
// Cargo-insurance endorsement service (interface ATMWebSvrPortType). Every parameter and
// result is a text; the user and password travel as message fields and are kept out of
// every error text. The service's host is the installation setting AVERBACAO_ATM_HOST.
#include "platform/soap/RemoteInterface.h"

#include <QString>

#include <memory>

namespace U_AverbacaoSeguroATM {

inline constexpr const char* Modulo = "U_AverbacaoSeguroATM";
inline constexpr const char* CaminhoSoap = "/index.soap";
inline constexpr const char* CaminhoWsdl = "/index.soap?wsdl/averbaCTeRequest";

class ATMWebSvrPortType {
public:
    virtual ~ATMWebSvrPortType() = default;
    virtual QString averbaCTe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) = 0;
    virtual QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) = 0;
    virtual QString averbaNFe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe) = 0;
    virtual QString averbaNFe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe) = 0;
    virtual QString averbaATM(const QString& usuario, const QString& senha, const QString& codatm, const QString& Serie, const QString& Numero, const QString& UFOrigem, const QString& UFDestino, const QString& Urbano, const QString& TipoMercadoria, const QString& ValorMercadoria, const QString& Placa, const QString& CodigoLiberacao, const QString& CPFMotorista, const QString& CNPJEmissor, const QString& OCD, const QString& IC, const QString& RI, const QString& TranspProprio, const QString& DataEmissao, const QString& TipoDocto, const QString& TipoTransporte, const QString& TipoMovimento, const QString& TaxaRCFDC, const QString& PercursoComplementar, const QString& PercursoComplementarTransporte, const QString& PercursoComplementarUFOrigem, const QString& PercursoComplementarUFDestino, const QString& RGMotorista, const QString& Ramo, const QString& Filial, const QString& Rastreado, const QString& Escolta, const QString& Observacoes, const QString& ValorContainner, const QString& ValorAcessorios, const QString& MeiosProprios, const QString& DataEmbarque, const QString& ValorFrete, const QString& ValorDespesas, const QString& ValorImpostos, const QString& ValorLucrosEsperados, const QString& ValorAvarias, const QString& CodigoDaMercadoria, const QString& HoraEmbarque, const QString& CEPOrigem, const QString& CEPDestino, const QString& CNPJDDR, const QString& MercadoriaNova, const QString& TipoDeViagem) = 0;
    virtual QString listaErros(const QString& usuario, const QString& senha, const QString& codatm) = 0;
    virtual QString AddBackMail(const QString& usuario, const QString& senha, const QString& codatm, const QString& aplicacao, const QString& assunto, const QString& remetentes, const QString& destinatarios, const QString& corpo, const QString& chave, const QString& chaveresp) = 0;
};

const platform::soap::InterfaceInfo& ATMWebSvrPortType_Info();

// Like WS_MDE::GetISDM: UseWSDL false posts to Addr (empty: the endpoint on the configured
// host); UseWSDL true reads the WSDL at Addr (empty: on the configured host) and binds
// service "ATMWebSvr", port "ATMWebSvrPort". HTTPRIO, when given, is the object used.
std::shared_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(bool UseWSDL = false, const QString& Addr = {},
                                                        std::shared_ptr<platform::soap::RemoteInterface> HTTPRIO = {});

void Initialization();
void Finalization();

} // namespace U_AverbacaoSeguroATM
