#pragma once
// Client side of the trip-monitoring service (interface SiviraFullWebServiceSoap, SOAP 1.1,
// document/literal): the trip message (Viagem with its stops, invoices and lines), the
// answer (Retorno2) and the operations, registered when the module loads. Shipped loads
// are reported to it as trips (U_IntegracaoMonitoramento.h).
#include "platform/soap/RemoteInterface.h"
#include "platform/soap/Types.h"

#include <QString>

#include <memory>
#include <vector>

namespace WSIntegracaoRavex {

inline constexpr const char* Modulo = "WSIntegracaoRavex";
// The service namespace, which is also the default endpoint.
inline constexpr const char* Namespace = "http://sivirafull.ravex.com.br/sivirafull/Service.asmx";

using platform::soap::Opt;
using platform::soap::TXSDateTime;
using platform::soap::TXSDecimal;
using Data = std::unique_ptr<TXSDateTime>;
using Decimal = std::unique_ptr<TXSDecimal>;

// One product line of an invoice. Sequencia counts the lines of the invoice as a whole
// number, so a line after the 255th keeps its own number.
class Item : public platform::soap::TRemotable {
public:
    int Sequencia = 0;
    Opt<QString> Codigo, Descricao, Unidade;
    Decimal Quantidade, ValorUnitario, PesoUnitario, PesoTotalBruto, PesoTotalLiquido, PesoLiquidoUnitario,
        CubagemUnitaria;
    Opt<QString> Lote;
    Data ValidoAte, FabricadoEm;
    int DiasValidade = 0;
    KORVA_SOAP_CLASS(Item)
};

// One invoice delivered at a stop (37 members in the service's order).
class NotaFiscal : public platform::soap::TRemotable {
public:
    int Sequencia = 0;       // 16 bits on the service's side
    Opt<QString> Numero;
    int Serie = 0;
    Opt<QString> TipoOperacao, Referencia;
    Data EstimativaInicio, EstimativaFim;
    Decimal Peso, PesoLiquido, Cubagem, Valor;
    Opt<QString> Observacoes, CodigoVendedor, CodigoPromotor, CodigoSupervisor, CodigoGerente, IdVendedor,
        NomeVendedor, FoneVendedor, EmailVendedor, NomeSupervisor, FoneSupervisor, EmailSupervisor, IdPromotor,
        NomePromotor, FonePromotor, EmailPromotor, IdGerente, NomeGerente, FoneGerente, EmailGerente;
    Opt<std::vector<std::unique_ptr<Item>>> Itens;
    int DivisaoEmpresarial = 0;
    Opt<QString> NumeroOrdem;
    int QtdCaixas = 0;
    bool OrdemEspecial = false;
    int NumeroPedido = 0;
    KORVA_SOAP_CLASS(NotaFiscal)
};

// One delivery stop of a trip.
class Entrega : public platform::soap::TRemotable {
public:
    int Sequencia = 0;       // 16 bits on the service's side
    Opt<QString> Codigo, Referencia;
    Decimal Latitude, Longitude;
    Data EstimativaInicio, EstimativaFim;
    Decimal Peso, Cubagem, Valor;
    Opt<QString> Endereco, Bairro, Cidade, TipoCliente;
    Opt<std::vector<std::unique_ptr<NotaFiscal>>> NotasFiscais;
    int QtdCaixas = 0;
    int TempoEntrega = 0;
    Opt<QString> IniRecebManha, FimRecebManha, IniRecebTarde, FimRecebTarde;
    KORVA_SOAP_CLASS(Entrega)
};

// A trip: the load with its stops.
class Viagem : public platform::soap::TRemotable {
public:
    Opt<QString> Identificador;
    Data EstimativaInicio, EstimativaFim;
    int IdCliente = 0, IdEmbarcador = 0, IdUnidade = 0;
    Opt<QString> CNPJUnidade;
    int IdCooperativa = 0, IdTransportadora = 0;
    Opt<QString> CodigoOrigem, Origem, CodigoDestino, Destino;
    int TemperaturaMinima = 0, TemperaturaMaxima = 0;
    Opt<QString> Produto, Observacoes, Motorista, Placa, FoneMotorista, Tipo;
    Decimal Peso, Valor, Cubagem;
    int ViagemPrioritaria = 0;
    Opt<std::vector<std::unique_ptr<Entrega>>> Entregas;
    Opt<QString> NumeroOrdemCarregamento;
    int QtdCaixas = 0;
    bool PossuiOrdemEspecial = false;
    Data InicioCarregamento, FimCarregamento, InicioPreFrio;
    KORVA_SOAP_CLASS(Viagem)
};

// The answer of most operations: the service's number (1 or more: accepted) and its text.
class Retorno2 : public platform::soap::TRemotable {
public:
    int Id = 0;
    Opt<QString> Mensagem, Identificador;
    KORVA_SOAP_CLASS(Retorno2)
};

class Retorno : public Retorno2 {
public:
    KORVA_SOAP_CLASS(Retorno)
};

class StatusVeiculo2 : public platform::soap::TRemotable {
public:
    Opt<QString> Placa, Status;
    int CodigoStatus = 0;
    KORVA_SOAP_CLASS(StatusVeiculo2)
};

class sgrCancelaProgramacaoResult2 : public platform::soap::TRemotable {
public:
    int Codigo = 0;
    Opt<QString> Mensagem;
    KORVA_SOAP_CLASS(sgrCancelaProgramacaoResult2)
};

// The service interface; every operation takes the login and the password first.
// Transport and SOAP failures raise platform::soap::Error (the password masked).
class SiviraFullWebServiceSoap {
public:
    virtual ~SiviraFullWebServiceSoap() = default;
    virtual std::unique_ptr<sgrCancelaProgramacaoResult2> sgrCancelaProgramacao(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade,
        const QString& cdProgramacao, const QString& cdMotivoCancelaProg, const QString& dsDetalhamentoCancela,
        const QString& dsEmail) = 0;
    virtual std::unique_ptr<Retorno2> Autenticar(const QString& Login, const QString& Senha) = 0;
    virtual std::unique_ptr<Retorno2> ImportarViagem(const QString& Login, const QString& Senha,
                                                     const std::unique_ptr<Viagem>& viagem) = 0;
    virtual void GravarLog(const QString& Login, const QString& Senha, const QString& Texto,
                           const QString& Arquivo) = 0;
    virtual std::unique_ptr<Retorno2> CancelarViagem(const QString& Login, const QString& Senha, int IdViagem,
                                                     const QString& Identificador, const QString& Cnpj,
                                                     const QString& Anomalia) = 0;
    virtual std::unique_ptr<StatusVeiculo2> RetornarStatusVeiculo(const QString& Login, const QString& Senha,
                                                                  const QString& Placa) = 0;
    virtual std::unique_ptr<StatusVeiculo2> ConsultarPlacaDisponivel(const QString& Login, const QString& Senha,
                                                                     const QString& Placa) = 0;
    virtual std::unique_ptr<Retorno2> ImportarViagemFaturada(const QString& Login, const QString& Senha,
                                                             const std::unique_ptr<Viagem>& viagem) = 0;
    virtual std::unique_ptr<Retorno2> CancelarViagemPlanejada(const QString& Login, const QString& Senha,
                                                              int IdViagem, const QString& Identificador,
                                                              const QString& Anomalia) = 0;
};

const platform::soap::InterfaceInfo& SiviraFullWebServiceSoap_Info();

// The interface bound to Addr (the default endpoint when empty; with UseWSDL the
// service description there, service "SiviraFullWebService", port
// "SiviraFullWebServiceSoap12"), through HTTPRIO when given, else a new transport.
std::shared_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(
    bool UseWSDL = false, const QString& Addr = {}, std::shared_ptr<platform::soap::RemoteInterface> HTTPRIO = {});

void Initialization();
void Finalization();

} // namespace WSIntegracaoRavex
