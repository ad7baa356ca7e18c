#pragma once
// The beef-traceability report of a shipped load: the load (romaneio) holds its sales
// orders (pedido); an order holds the slaughter entries that fed the deboning of its boxes
// (entrada) and its shipped boxes (caixa); a box holds the slaughter date of its raw
// material (loteDesossa). Element names and order are the service's. The service's SOAP
// interface LeitorCarnesWS is registered when the module loads; the report itself goes
// through the traceability library (U_IntegracaoSafeTrace.h).
#include "platform/soap/Registry.h"
#include "platform/soap/Types.h"

#include <QString>

#include <memory>
#include <vector>

namespace WSIntegracaoSafeTrace {

inline constexpr const char* Modulo = "WSIntegracaoSafeTrace";
inline constexpr const char* Namespace = "http://ws.safetrace.com.br/";

using platform::soap::Opt;

class loteDesossa : public platform::soap::TRemotable {
public:
    QString inter;   // slaughter date of the raw material
    KORVA_SOAP_CLASS(loteDesossa)
};

// Tax numbers (CNPJ/CPF) travel as their digits, leading zeros kept.
class caixa : public platform::soap::TRemotable {
public:
    int codigoArquivo = 0;
    QString numeroPedido;
    qint64 codigoProduto = 0;
    QString nomeProduto, pesoLiquidoProduto, idCaixa, dataDesossa;
    std::unique_ptr<WSIntegracaoSafeTrace::loteDesossa> loteDesossa;
    QString sifFrigorifico, numeroNota, palete;
    QString cnpjDestino;
    KORVA_SOAP_CLASS(caixa)
};

class entrada : public platform::soap::TRemotable {
public:
    int codigoArquivo = 0;
    QString numeroPedido, dataAbate, loteAbate, sequencialAbateLote, sexo, idBanda;
    int qtdeDentes = 0;
    QString acabamento, pesoCarcacaQuente, dataDesossa, loteDesossa, nomeQuarto, sifFrigorifico,
        razaosocialFrigorifico;
    QString cnpjFrigorifico;
    QString ufFrigorifico, municipioFrigorifico, nomePropriedade, razaoSocialPropriedade;
    QString cnpjPropriedade;
    QString ufPropriedade, nirfPropriedade, municipioPropriedade, latitudePropriedade, longitudePropriedade, CAR,
        codPropriedade, nfPropriedade, GTA, sifDesossa;
    KORVA_SOAP_CLASS(entrada)
};

using ArrayOfEntrada = std::vector<std::unique_ptr<entrada>>;
using ArrayOfCaixa = std::vector<std::unique_ptr<caixa>>;

class pedido : public platform::soap::TRemotable {
public:
    QString tipoProteina, numeroPedido, emailRetorno, sifFrigorifico, siglaWebService;
    Opt<ArrayOfEntrada> entradas;
    Opt<ArrayOfCaixa> caixas;
    KORVA_SOAP_CLASS(pedido)
};

using ArrayOfPedido = std::vector<std::unique_ptr<pedido>>;

class romaneio : public platform::soap::TRemotable {
public:
    Opt<ArrayOfPedido> pedidos;
    KORVA_SOAP_CLASS(romaneio)
};

// The service interface (one operation, xml); registered, never called.
const platform::soap::InterfaceInfo& LeitorCarnesWS_Info();

void Initialization();
void Finalization();

} // namespace WSIntegracaoSafeTrace
