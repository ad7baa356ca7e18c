/*
 * Declares the messages and operations used to talk to the trip-monitoring service. A caller
 * builds a tree of message objects from the leaves up, hands its root to an operation by const
 * reference and gets back an answer that it then owns. Ownership inside a tree runs strictly
 * downwards through unique_ptr, so destroying a Viagem also destroys its stops, invoices and
 * lines. The SOAP interface takes typed numbers, flags and dates, while the two plain HTTP
 * interfaces take text and answer with sibling types. Only the SOAP interface has a factory, which
 * yields the object to call.
 */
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

// Being inline constexpr, this and the constant below have one definition for the whole program,
// however many sources include the header.
inline constexpr const char* Modulo = "WSIntegracaoRavex";
// The service namespace, which is also the default endpoint.
inline constexpr const char* Namespace = "http://sivirafull.ravex.com.br/sivirafull/Service.asmx";

using platform::soap::Opt;
using platform::soap::TXSDateTime;
using platform::soap::TXSDecimal;
using Data = std::unique_ptr<TXSDateTime>;
using Decimal = std::unique_ptr<TXSDecimal>;

// One product line of an invoice. Sequencia is the service's unsigned byte: a line after
// the 255th keeps only the low 8 bits of its number (the 256th travels as 0).
class Item : public platform::soap::TRemotable {
public:
    quint8 Sequencia = 0;
    Opt<QString> Codigo, Descricao, Unidade;
    // These are owning pointers that start out null, so an amount that was never given differs
    // from an amount of zero. Test the pointer before reading through it. Unit and total weights
    // are separate fields, and nothing here multiplies one by Quantidade to get the other.
    Decimal Quantidade, ValorUnitario, PesoUnitario, PesoTotalBruto, PesoTotalLiquido, PesoLiquidoUnitario,
        CubagemUnitaria;
    Opt<QString> Lote;
    // Dates are owning pointers too, null until one is assigned. DiasValidade below is a plain int
    // and is not worked out from these two dates.
    Data ValidoAte, FabricadoEm;
    int DiasValidade = 0;
    KORVA_SOAP_CLASS(Item)
};

// One invoice delivered at a stop (37 members in the service's order).
class NotaFiscal : public platform::soap::TRemotable {
public:
    // Signed 16 bits, so the highest number that fits is 32767. This is wider than the quint8 of
    // Item, and the two numberings are independent.
    qint16 Sequencia = 0;    // the service's short
    Opt<QString> Numero;
    int Serie = 0;
    Opt<QString> TipoOperacao, Referencia;
    Data EstimativaInicio, EstimativaFim;
    Decimal Peso, PesoLiquido, Cubagem, Valor;
    // Four sales roles share this list, but not evenly: Vendedor, Promotor and Gerente have a
    // code, an Id, a name, a phone and an e-mail, while Supervisor has no Id. Keep that gap when
    // adding or copying fields by role, since the order of the members follows the service.
    Opt<QString> Observacoes, CodigoVendedor, CodigoPromotor, CodigoSupervisor, CodigoGerente, IdVendedor,
        NomeVendedor, FoneVendedor, EmailVendedor, NomeSupervisor, FoneSupervisor, EmailSupervisor, IdPromotor,
        NomePromotor, FonePromotor, EmailPromotor, IdGerente, NomeGerente, FoneGerente, EmailGerente;
    // The invoice owns its lines. As unique_ptr cannot be copied, a line is moved into the vector,
    // and an invoice cannot be duplicated by plain assignment; a second one has to be built field
    // by field.
    Opt<std::vector<std::unique_ptr<Item>>> Itens;
    int DivisaoEmpresarial = 0;
    Opt<QString> NumeroOrdem;
    int QtdCaixas = 0;
    // Describes this invoice only. The trip has its own flag, PossuiOrdemEspecial, and nothing in
    // these classes sets one from the other, so whoever fills the message must keep them in step.
    bool OrdemEspecial = false;
    int NumeroPedido = 0;
    KORVA_SOAP_CLASS(NotaFiscal)
};

// One delivery stop of a trip.
class Entrega : public platform::soap::TRemotable {
public:
    // Signed 16 bits as in NotaFiscal, whereas EntregaPlanejada keeps its Sequencia in an int. A
    // planned stop numbered 40000 would not fit here, because the limit is 32767.
    qint16 Sequencia = 0;    // the service's short
    Opt<QString> Codigo, Referencia;
    // Null pointers mean that no position was given. That matters for coordinates, because 0 and 0
    // is a real point on the map and could not serve as a marker for a missing one.
    Decimal Latitude, Longitude;
    Data EstimativaInicio, EstimativaFim;
    // Weight, volume and value appear again on the invoice and on the trip. No level adds up the
    // one below: for two invoices of 100 and 50, the 150 has to be computed and stored here by the
    // code that builds the stop.
    Decimal Peso, Cubagem, Valor;
    Opt<QString> Endereco, Bairro, Cidade, TipoCliente;
    Opt<std::vector<std::unique_ptr<NotaFiscal>>> NotasFiscais;
    int QtdCaixas = 0;
    int TempoEntrega = 0;
    // Two receiving windows, morning and afternoon, each as a start and an end. They are text
    // rather than Data, so the type checks neither the format nor that the start comes before the
    // end.
    Opt<QString> IniRecebManha, FimRecebManha, IniRecebTarde, FimRecebTarde;
    KORVA_SOAP_CLASS(Entrega)
};

// A trip: the load with its stops.
class Viagem : public platform::soap::TRemotable {
public:
    Opt<QString> Identificador;
    Data EstimativaInicio, EstimativaFim;
    // Plain ints starting at 0, unlike the text and pointer fields around them. Once the message
    // is built, an Id left alone cannot be told from one set to 0.
    int IdCliente = 0, IdEmbarcador = 0, IdUnidade = 0;
    Opt<QString> CNPJUnidade;
    int IdCooperativa = 0, IdTransportadora = 0;
    Opt<QString> CodigoOrigem, Origem, CodigoDestino, Destino;
    // 0 is both the starting value and a possible temperature, so a trip without limits looks the
    // same as one with both limits at 0.
    int TemperaturaMinima = 0, TemperaturaMaxima = 0;
    // Produto and Motorista are texts here. Inside this class the names mean these fields and hide
    // the message classes Motorista and Produto of the namespace, which need the
    // WSIntegracaoRavex:: prefix if ever used in a member.
    Opt<QString> Produto, Observacoes, Motorista, Placa, FoneMotorista, Tipo;
    Decimal Peso, Valor, Cubagem;
    // An int, not a bool like PossuiOrdemEspecial, so the type admits values other than 0 and 1.
    int ViagemPrioritaria = 0;
    // Root of the owned tree: stops here, invoices in Entrega::NotasFiscais, lines in
    // NotaFiscal::Itens. Fill a stop completely or keep a raw pointer to it before moving it in,
    // since the local unique_ptr is null after the move.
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
    // Starts at 0, which lies below the accepted range, so an answer whose number was never filled
    // in reads as not accepted. A refusal therefore shows up here and not as an exception: test Id
    // >= 1 after a call that returned normally, and take the reason from Mensagem.
    int Id = 0;
    Opt<QString> Mensagem, Identificador;
    KORVA_SOAP_CLASS(Retorno2)
};

// Adds no field to Retorno2 but is a type of its own, used as the answer of the HTTP GET and POST
// interfaces. Code that reads a Retorno2 by reference accepts a Retorno as well, though not the
// other way round.
class Retorno : public Retorno2 {
public:
    KORVA_SOAP_CLASS(Retorno)
};

// Answers two different questions of the SOAP interface, RetornarStatusVeiculo and
// ConsultarPlacaDisponivel. The object does not record which one was asked, so the caller has to
// remember it when reading CodigoStatus.
class StatusVeiculo2 : public platform::soap::TRemotable {
public:
    Opt<QString> Placa, Status;
    int CodigoStatus = 0;
    KORVA_SOAP_CLASS(StatusVeiculo2)
};

// Not related to Retorno2: the number is called Codigo and there is no Identificador. Code that
// checks Retorno2::Id cannot be reused for this answer.
class sgrCancelaProgramacaoResult2 : public platform::soap::TRemotable {
public:
    int Codigo = 0;
    Opt<QString> Mensagem;
    KORVA_SOAP_CLASS(sgrCancelaProgramacaoResult2)
};

// One shape for four imports: salesman, manager, supervisor and promoter. The role is chosen by
// the operation called, ImportarVendedor, ImportarGerente, ImportarSupervisor or ImportarPromotor,
// so passing a person to the wrong one still compiles.
class Pessoa : public platform::soap::TRemotable {
public:
    Opt<QString> Cargo, Celular, Codigo, Email, Fone, Nome;
    KORVA_SOAP_CLASS(Pessoa)
};

// The full driver record sent by ImportarMotorista. A trip does not point to it; Viagem carries
// the driver only as the texts Motorista and FoneMotorista.
class Motorista : public platform::soap::TRemotable {
public:
    Opt<QString> Apelido, Nome, Endereco, Complemento, Cep, Cidade, Estado, RG, CPF, CNH, Categoria, TelefoneCasa,
        Celular, Email;
    Data DataAdmissao, DataDemissao;
    // False until set, so a record built without touching this field describes an inactive driver.
    bool Ativo = false;
    Data LicencaMotoristaVencimento, DataLicenca;
    Opt<QString> NomePai, NomeMae;
    int TempoServico = 0;
    Data DataValidadeCNH;
    Opt<QString> TelefoneTrabalho;
    KORVA_SOAP_CLASS(Motorista)
};

// The customer record for ImportarCliente. Stops do not refer to this object: Entrega repeats
// address, district, city and position in fields of its own, so a change here does not reach a
// stop already built.
class Cliente : public platform::soap::TRemotable {
public:
    Decimal Latitude, Longitude;
    Opt<QString> Nome, Cidade, Codigo, Endereco, Email, Telefone, Cep, Bairro;
    KORVA_SOAP_CLASS(Cliente)
};

class Transportadora : public platform::soap::TRemotable {
public:
    Opt<QString> Nome, NomeFantasia, CNPJ, Endereco, Complemento, CEP, Cidade, Estado, Fone, Fax, Celular, Fone2,
        Email, Skype, Email2, EmailsPanico, Observacoes, Website;
    // Two independent flags, both false at first. The type allows both to be true at once.
    bool Unidade = false, Cooperativa = false;
    KORVA_SOAP_CLASS(Transportadora)
};

// The product master record, with weight, volume and value as single figures. An invoice line does
// not link to it but repeats code, description and unit in Item, where weights are split into
// gross and net.
class Produto : public platform::soap::TRemotable {
public:
    Opt<QString> Codigo, Descricao;
    Decimal Peso, Cubagem, Valor;
    Opt<QString> Unidade;
    int Status = 0;
    KORVA_SOAP_CLASS(Produto)
};

class CoordenadaRoteiro : public platform::soap::TRemotable {
public:
    Decimal Latitude, Longitude;
    // The position has to be stored explicitly. Adding a point to Coordenadas does not number it,
    // and points left alone share the value 0.
    int Orderm = 0;
    KORVA_SOAP_CLASS(CoordenadaRoteiro)
};

// A route as a list of points, sent by ImportarRoteiroViagem. It has no pointer to a Viagem and
// names its trip and vehicle only by the texts Identificador and Placa.
class RoteiroViagem : public platform::soap::TRemotable {
public:
    Opt<QString> Identificador, Placa;
    Opt<std::vector<std::unique_ptr<CoordenadaRoteiro>>> Coordenadas;
    Opt<QString> Observacoes;
    KORVA_SOAP_CLASS(RoteiroViagem)
};

// One destination of a programacao, which owns its destinations through the destinatarios vector.
class DestinatarioProgramacao : public platform::soap::TRemotable {
public:
    Opt<QString> nrCGCCPFLocalDescarga;
    Opt<QString> dsCliDestino;
    Opt<QString> cdCidDestino;
    Data dtPrevChegada;
    Opt<QString> cdProdutoDestinatario;
    Decimal vlProdutoDestinatario;
    Opt<QString> nrControleProgramacao1;
    Opt<QString> Observacao;
    Opt<QString> flTrocaNota;
    KORVA_SOAP_CLASS(DestinatarioProgramacao)
};

// The argument of the import, add and edit operations. Those methods also call their parameter
// programacao, so within an implementation the bare name means the pointer; write
// WSIntegracaoRavex::programacao for the type.
class programacao : public platform::soap::TRemotable {
public:
    Opt<QString> nrProgramacao;
    Opt<QString> cdProduto;
    Decimal vlPeso;
    Opt<QString> cdTipoCarga;
    Opt<QString> nrCGCCPFLocalCarregamento;
    Data dtPrevIniCarreg;
    Data dtPrevFimCarreg;
    Data dtConfirmacao;
    Opt<std::vector<std::unique_ptr<DestinatarioProgramacao>>> destinatarios;
    KORVA_SOAP_CLASS(programacao)
};

// Has no typed fields: the content is kept as XML text, so a reader has to parse it to get at
// single values.
class ReturnDataset : public platform::soap::TRemotable {
public:
    platform::soap::XmlText AnyContent;
    KORVA_SOAP_CLASS(ReturnDataset)
};

// Same layout as ReturnDataset yet unrelated to it in C++. Adding a schedule answers with
// ReturnDataset and editing one with this class, so a helper for both needs an overload or a
// template.
class ReturnDataset2 : public platform::soap::TRemotable {
public:
    platform::soap::XmlText AnyContent;
    KORVA_SOAP_CLASS(ReturnDataset2)
};

class sgrAdicionarProgramacaoResult : public platform::soap::TRemotable {
public:
    int ReturnID = 0;
    Opt<QString> ReturnDescription;
    // The qualified name is needed because the member is called like its type. Without the prefix,
    // ReturnDataset would mean the class first and the member afterwards within one class scope,
    // which C++ does not allow.
    Opt<std::unique_ptr<WSIntegracaoRavex::ReturnDataset>> ReturnDataset;
    KORVA_SOAP_CLASS(sgrAdicionarProgramacaoResult)
};

// Mirrors sgrAdicionarProgramacaoResult except for the dataset type, and has no common base with
// it beyond TRemotable.
class sgrEditarProgramacaoResult : public platform::soap::TRemotable {
public:
    int ReturnID = 0;
    Opt<QString> ReturnDescription;
    Opt<std::unique_ptr<WSIntegracaoRavex::ReturnDataset2>> ReturnDataset;
    KORVA_SOAP_CLASS(sgrEditarProgramacaoResult)
};

// One row of the reservation list. Apart from the four dates, the columns are texts, including
// codes and situation flags, so comparing or sorting them as numbers needs a conversion first.
class Table1 : public platform::soap::TRemotable {
public:
    Opt<QString> CDMONIT;
    Opt<QString> CDPROGRAMACAO;
    Opt<QString> NRPLACA;
    Opt<QString> CARRETA1;
    Opt<QString> NRCPFMOT;
    Opt<QString> DSMOT;
    Opt<QString> FLSITUACAO;
    Opt<QString> DSFLSITUACAO;
    Opt<QString> CDCIDORIG;
    Opt<QString> DSNOMECIDORIG;
    Opt<QString> CDCIDDEST;
    Opt<QString> DSNOMECIDDEST;
    Opt<QString> NRCONTROLEPROGRAMACAO1;
    Opt<QString> NRCONTROLEPROGRAMACAO2;
    Opt<QString> NRCONTROLEPROGRAMACAO3;
    Opt<QString> NRCONTROLEPROGRAMACAO4;
    // The run of control numbers goes 1, 2, 3, 4, 6. There is no field 5, so a loop or a copy by
    // number must skip it.
    Opt<QString> NRCONTROLEPROGRAMACAO6;
    Data DTINCL;
    Opt<QString> CARACTERISTICAVEICULO;
    Opt<QString> DSNOMEDESTINATARIO;
    Data DTPREVORIG;
    Data DTPREVCHEGADA;
    Data DTULTPOS;
    Opt<QString> PROGRAMADORINCLUSAO;
    KORVA_SOAP_CLASS(Table1)
};

class sgrRetornaReservasCliente : public platform::soap::TRemotable {
public:
    Opt<std::vector<std::unique_ptr<Table1>>> Table;
    KORVA_SOAP_CLASS(sgrRetornaReservasCliente)
};

// Outer layer of a nested answer: this object holds a sgrRetornaReservasCliente, which holds the
// Table vector, which holds the rows. Check the two optional layers in turn before walking the
// rows.
class sgrRetornaReservasClienteResult2 : public platform::soap::TRemotable {
public:
    Opt<std::unique_ptr<WSIntegracaoRavex::sgrRetornaReservasCliente>> sgrRetornaReservasCliente;
    KORVA_SOAP_CLASS(sgrRetornaReservasClienteResult2)
};

// A returned line with quantity, value, weights and volume. The reason for the return is not
// stored per line but once, in the RetornoDevolucao that owns it.
class ItemDevolucao : public platform::soap::TRemotable {
public:
    Opt<QString> Codigo;
    Decimal QtdeDevolvida;
    Decimal ValorDevolvido;
    Decimal PesoBrutoDevolvido;
    Decimal PesoLiquidoDevolvido;
    Decimal CubagemDevolida;
    Opt<QString> NFDevolucao;
    Opt<QString> SerieNFDevolucao;
    KORVA_SOAP_CLASS(ItemDevolucao)
};

// One return, tied to its trip by IdViagem and NumeroViagem and to its invoice by NumeroNF. These
// are plain values, not pointers, so matching it with a local trip or invoice is up to the caller.
class RetornoDevolucao : public platform::soap::TRemotable {
public:
    int TipoRetorno = 0;
    Opt<QString> SenhaControle;
    Opt<QString> CodigoMotivo;
    Opt<QString> Motivo;
    Opt<QString> NumeroViagem;
    Opt<QString> CNPJUnidade;
    Opt<QString> NumeroNF;
    Opt<QString> Placa;
    int IdViagem = 0;
    Opt<std::vector<std::unique_ptr<ItemDevolucao>>> ItensDevolvidos;
    KORVA_SOAP_CLASS(RetornoDevolucao)
};

// The figures are pointers and may be null, which keeps an indicator without a value apart from
// one of 0. Check each before using it in a sum or an average.
class Indicadores : public platform::soap::TRemotable {
public:
    int TripId = 0;
    Decimal EfetividadeNF;
    Decimal Devolucao;
    Decimal Reentrega;
    Decimal ViagensAprovadasFrio;
    Decimal Homologacao;
    Decimal Largada;
    Opt<QString> Motivo;
    KORVA_SOAP_CLASS(Indicadores)
};

// Unlike ItemDevolucao, this line has its own reason, sector and area, but no returned value and
// no volume. The lines of one Anomalia can therefore give different reasons.
class ItemAnomalia : public platform::soap::TRemotable {
public:
    Opt<QString> Codigo;
    Decimal QtdeDevolvida;
    Decimal PesoBrutoDevolvido;
    Decimal PesoLiquidoDevolvido;
    Opt<QString> NFDevolucao;
    Opt<QString> SerieNFDevolucao;
    Opt<QString> CodigoMotivo;
    Opt<QString> Motivo;
    int IdSetor = 0;
    Opt<QString> Setor;
    int IdArea = 0;
    Opt<QString> Area;
    KORVA_SOAP_CLASS(ItemAnomalia)
};

// Has the fields of RetornoDevolucao by name and adds invoice series, sector, area, user, operator
// and the accounting flag. The two are separate classes, and ItensDevolvidos holds ItemAnomalia
// here, so one cannot stand in for the other.
class Anomalia : public platform::soap::TRemotable {
public:
    int TipoRetorno = 0;
    Opt<QString> SenhaControle;
    Opt<QString> CodigoMotivo;
    Opt<QString> Motivo;
    int IdSetor = 0;
    Opt<QString> Setor;
    int IdArea = 0;
    Opt<QString> Area;
    Opt<QString> Observacao;
    int IdUsuario = 0;
    int IdOperador = 0;
    Opt<QString> LoginUsuario;
    Opt<QString> Operador;
    Opt<QString> NumeroViagem;
    Opt<QString> CNPJUnidade;
    Opt<QString> NumeroNF;
    Opt<QString> SerieNF;
    Opt<QString> Placa;
    int IdViagem = 0;
    bool DevolucaoContabil = false;
    Opt<std::vector<std::unique_ptr<ItemAnomalia>>> ItensDevolvidos;
    KORVA_SOAP_CLASS(Anomalia)
};

class NotaEntregue : public platform::soap::TRemotable {
public:
    Opt<QString> Identificador;
    int IdViagem = 0;
    Opt<QString> Placa;
    // The invoice as a text, not an object. Inside this class the name hides the message class
    // NotaFiscal.
    Opt<QString> NotaFiscal;
    // An int, as in NotaFiscal, while Anomalia::SerieNF is a text. Convert one side before
    // comparing series across these messages.
    int Serie = 0;
    Data InicioEntrega;
    Data ConclusaoEntrega;
    bool EntregaManual = false;
    int IdOperador = 0;
    Opt<QString> Operador;
    KORVA_SOAP_CLASS(NotaEntregue)
};

// A planned stop carries only totals and a customer code. It has no list of invoices, unlike
// Entrega.
class EntregaPlanejada : public platform::soap::TRemotable {
public:
    int Id = 0;
    Data DataCriacao;
    Opt<QString> CodigoCliente;
    int IdReferencia = 0;
    Decimal PesoTotal;
    Decimal PesoLiquidoTotal;
    Decimal CubagemTotal;
    Decimal ValorTotal;
    int QtdCaixas = 0;
    int Sequencia = 0;
    Opt<QString> Observacoes;
    int Status = 0;
    Data EstimativaInicio;
    Data EstimativaFim;
    KORVA_SOAP_CLASS(EntregaPlanejada)
};

// A trip at planning stage, sent by ImportarViagemPlanejada. It is not a base of Viagem, so
// turning a plan into a trip means copying the fields across.
class ViagemPlanejada : public platform::soap::TRemotable {
public:
    int Id = 0;
    Opt<QString> Identificador;
    Data DataCriacao;
    Data DataEstimada;
    Opt<QString> CodigoRota;
    int IdVeiculo = 0;
    Decimal PesoTotal;
    Decimal PesoLiquidoTotal;
    Decimal CubagemTotal;
    Decimal ValorTotal;
    int QtdCaixas = 0;
    // Kept apart from Entregas: adding a stop does not raise it. With three planned stops, the
    // sender must store 3 here as well, and must likewise fill the totals above.
    int QtdEntregas = 0;
    Data DataConfirmacao;
    Opt<QString> Observacoes;
    int IdEmbarcador = 0;
    int IdUnidade = 0;
    int IdCooperativa = 0;
    int IdTransportadora = 0;
    int Status = 0;
    Opt<QString> Placa;
    Opt<QString> CNPJUnidade;
    Opt<QString> OrdemEmbarque;
    Opt<QString> Doca;
    Opt<std::vector<std::unique_ptr<EntregaPlanejada>>> Entregas;
    KORVA_SOAP_CLASS(ViagemPlanejada)
};

class sgrCancelaProgramacaoResult : public sgrCancelaProgramacaoResult2 {
public:
    KORVA_SOAP_CLASS(sgrCancelaProgramacaoResult)
};

class sgrRetornaReservasClienteResult : public sgrRetornaReservasClienteResult2 {
public:
    KORVA_SOAP_CLASS(sgrRetornaReservasClienteResult)
};

class StatusVeiculo : public StatusVeiculo2 {
public:
    KORVA_SOAP_CLASS(StatusVeiculo)
};

// The array types. The further interfaces answer ArrayOfAnomalia, ArrayOfNotaEntregue and
// ArrayOfRetornoDevolucao, arrays of their own beside the "2" arrays of the SOAP interface
// (registered under the same XML name).
using ArrayOfEntrega = std::vector<std::unique_ptr<Entrega>>;
using ArrayOfNotaFiscal = std::vector<std::unique_ptr<NotaFiscal>>;
using ArrayOfItem = std::vector<std::unique_ptr<Item>>;
using ArrayOfTable1 = std::vector<std::unique_ptr<Table1>>;
using ArrayOfDestinatarioProgramacao = std::vector<std::unique_ptr<DestinatarioProgramacao>>;
using ArrayOfItemAnomalia = std::vector<std::unique_ptr<ItemAnomalia>>;
using ArrayOfCoordenadaRoteiro = std::vector<std::unique_ptr<CoordenadaRoteiro>>;
using ArrayOfEntregaPlanejada = std::vector<std::unique_ptr<EntregaPlanejada>>;
using ArrayOfIndicadores = std::vector<std::unique_ptr<Indicadores>>;
using ArrayOfItemDevolucao = std::vector<std::unique_ptr<ItemDevolucao>>;
using ArrayOfAnomalia2 = std::vector<std::unique_ptr<Anomalia>>;
using ArrayOfNotaEntregue2 = std::vector<std::unique_ptr<NotaEntregue>>;
using ArrayOfRetornoDevolucao2 = std::vector<std::unique_ptr<RetornoDevolucao>>;
// A derived struct rather than an alias, because an alias would be the very same C++ type as the
// "2" array and the two could not be told apart. std::vector has no virtual destructor, so do not
// delete one of these through a pointer to its base.
struct ArrayOfAnomalia : ArrayOfAnomalia2 {};
struct ArrayOfNotaEntregue : ArrayOfNotaEntregue2 {};
struct ArrayOfRetornoDevolucao : ArrayOfRetornoDevolucao2 {};

// The service interface; every operation takes the login and the password first.
// Transport and SOAP failures raise platform::soap::Error (the password masked).
class SiviraFullWebServiceSoap {
public:
    // Virtual, so that an implementation is destroyed completely when it is deleted through a
    // pointer to this interface.
    virtual ~SiviraFullWebServiceSoap() = default;
    virtual std::unique_ptr<sgrCancelaProgramacaoResult2> sgrCancelaProgramacao(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade,
        const QString& cdProgramacao, const QString& cdMotivoCancelaProg, const QString& dsDetalhamentoCancela,
        const QString& dsEmail) = 0;
    // Import and add share one answer type, while edit has its own. The schedule is only borrowed:
    // a const reference to a unique_ptr cannot be moved from, so the caller still owns the object
    // after the call.
    virtual std::unique_ptr<sgrAdicionarProgramacaoResult> sgrImportarProgramacao(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const std::unique_ptr<programacao>& programacao) = 0;
    virtual std::unique_ptr<sgrAdicionarProgramacaoResult> sgrAdicionarProgramacao(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const std::unique_ptr<programacao>& programacao) = 0;
    virtual std::unique_ptr<sgrEditarProgramacaoResult> sgrEditarProgramacao(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const std::unique_ptr<programacao>& programacao) = 0;
    // From here on, the bare name sgrRetornaReservasCliente inside this interface means the method
    // and hides the message class.
    virtual std::unique_ptr<sgrRetornaReservasClienteResult2> sgrRetornaReservasCliente(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const Data& dtInicial, const Data& dtFinal) = 0;
    // The two flags stand side by side, so swapping them compiles without complaint.
    // RetornarNFsEntregues takes only viagemFechadas, so an argument list cannot be carried over
    // unchanged between the two.
    virtual std::vector<std::unique_ptr<RetornoDevolucao>> RetornarViagemDevolucao(const QString& Login, const QString& Senha, const QString& CNPJEmissor, bool viagemFechadas, bool viagensCanceladas, int periodoHoras) = 0;
    // TipoRetorno is a text here, although the field of that name in RetornoDevolucao and Anomalia
    // is an int.
    virtual std::vector<std::unique_ptr<Indicadores>> ConsultaIndicadores(const QString& Login, const QString& Senha, int IdUnidade, const QString& TipoRetorno, const QString& CNPJTransportadora, const Data& InicioPeriodo, const Data& FimPeriodo) = 0;
    virtual std::vector<std::unique_ptr<Anomalia>> RetornarAnomalias(const QString& Login, const QString& Senha, const QString& CNPJEmissor, bool viagemFechadas, bool viagensCanceladas, int periodoHoras) = 0;
    virtual std::vector<std::unique_ptr<NotaEntregue>> RetornarNFsEntregues(const QString& Login, const QString& Senha, const QString& CNPJEmissor, bool viagemFechadas, int periodoHoras) = 0;
    virtual std::unique_ptr<Retorno2> ImportarViagemPlanejada(const QString& Login, const QString& Senha, const std::unique_ptr<ViagemPlanejada>& viagemPlanejada) = 0;
    virtual std::unique_ptr<Retorno2> Autenticar(const QString& Login, const QString& Senha) = 0;
    // The caller keeps the trip tree and can send the same object again after a failure.
    // ImportarViagemFaturada takes the same Viagem type, so only the method chosen separates the
    // two reports.
    virtual std::unique_ptr<Retorno2> ImportarViagem(const QString& Login, const QString& Senha,
                                                     const std::unique_ptr<Viagem>& viagem) = 0;
    virtual std::unique_ptr<Retorno2> ImportarVendedor(const QString& Login, const QString& Senha,
                                                       const std::unique_ptr<Pessoa>& Vendedor) = 0;
    virtual std::unique_ptr<Retorno2> ImportarGerente(const QString& Login, const QString& Senha,
                                                      const std::unique_ptr<Pessoa>& Gerente) = 0;
    virtual std::unique_ptr<Retorno2> ImportarSupervisor(const QString& Login, const QString& Senha,
                                                         const std::unique_ptr<Pessoa>& Supervisor) = 0;
    virtual std::unique_ptr<Retorno2> ImportarPromotor(const QString& Login, const QString& Senha,
                                                       const std::unique_ptr<Pessoa>& Promotor) = 0;
    virtual std::unique_ptr<Retorno2> ImportarMotorista(const QString& Login, const QString& Senha,
                                                        const std::unique_ptr<Motorista>& motorista) = 0;
    virtual std::unique_ptr<Retorno2> ImportarCliente(const QString& Login, const QString& Senha,
                                                      const std::unique_ptr<Cliente>& cliente) = 0;
    virtual std::unique_ptr<Retorno2> ImportarTransportadora(const QString& Login, const QString& Senha,
                                                             const std::unique_ptr<Transportadora>& transportadora) = 0;
    virtual std::unique_ptr<Retorno2> ImportarProduto(const QString& Login, const QString& Senha,
                                                      const std::unique_ptr<Produto>& produto) = 0;
    virtual std::unique_ptr<Retorno2> ImportarRoteiroViagem(const QString& Login, const QString& Senha,
                                                            const std::unique_ptr<RoteiroViagem>& Roteiro) = 0;
    // Returns nothing, so there is no Id to test: a failure can be noticed only through an
    // exception.
    virtual void GravarLog(const QString& Login, const QString& Senha, const QString& Texto,
                           const QString& Arquivo) = 0;
    // The trip can be named by number and by text, and a CNPJ is passed too.
    // CancelarViagemPlanejada has no Cnpj parameter, so its last text moves up one place.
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

// The service's HTTP GET and HTTP POST bindings: eleven operations each, every parameter a
// text. Registered and callable through platform::soap::call with their Info; no factory.
class SiviraFullWebServiceHttpGet {
public:
    virtual ~SiviraFullWebServiceHttpGet() = default;
    // IdUnidade is a QString here but an int in the SOAP interface. The caller does the
    // conversion, so unit 7 is passed as "7".
    virtual std::unique_ptr<sgrCancelaProgramacaoResult> sgrCancelaProgramacao(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, const QString& IdUnidade,
        const QString& cdProgramacao, const QString& cdMotivoCancelaProg, const QString& dsDetalhamentoCancela,
        const QString& dsEmail) = 0;
    // The period limits are texts instead of Data, so the compiler no longer ensures that they are
    // dates.
    virtual std::unique_ptr<sgrRetornaReservasClienteResult> sgrRetornaReservasCliente(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, const QString& IdUnidade,
        const QString& dtInicial, const QString& dtFinal) = 0;
    virtual std::unique_ptr<Retorno> Autenticar(const QString& Login, const QString& Senha) = 0;
    virtual void GravarLog(const QString& Login, const QString& Senha, const QString& Texto,
                           const QString& Arquivo) = 0;
    // Flags and hours arrive as texts as well, which leaves four adjacent QString parameters whose
    // order the compiler cannot check. The elements of the answer are the same RetornoDevolucao
    // objects as in the SOAP interface; only the array type differs.
    virtual ArrayOfRetornoDevolucao RetornarViagemDevolucao(const QString& Login, const QString& Senha,
                                                            const QString& CNPJEmissor, const QString& viagemFechadas,
                                                            const QString& viagensCanceladas,
                                                            const QString& periodoHoras) = 0;
    virtual std::unique_ptr<Retorno> CancelarViagem(const QString& Login, const QString& Senha, const QString& IdViagem,
                                                    const QString& Identificador, const QString& Cnpj,
                                                    const QString& Anomalia) = 0;
    virtual ArrayOfAnomalia RetornarAnomalias(const QString& Login, const QString& Senha, const QString& CNPJEmissor,
                                              const QString& viagemFechadas, const QString& viagensCanceladas,
                                              const QString& periodoHoras) = 0;
    virtual ArrayOfNotaEntregue RetornarNFsEntregues(const QString& Login, const QString& Senha,
                                                     const QString& CNPJEmissor, const QString& viagemFechadas,
                                                     const QString& periodoHoras) = 0;
    virtual std::unique_ptr<StatusVeiculo> RetornarStatusVeiculo(const QString& Login, const QString& Senha,
                                                                 const QString& Placa) = 0;
    virtual std::unique_ptr<StatusVeiculo> ConsultarPlacaDisponivel(const QString& Login, const QString& Senha,
                                                                    const QString& Placa) = 0;
    virtual std::unique_ptr<Retorno> CancelarViagemPlanejada(const QString& Login, const QString& Senha,
                                                             const QString& IdViagem, const QString& Identificador,
                                                             const QString& Anomalia) = 0;
};


// The same operations over HTTP POST.
class SiviraFullWebServiceHttpPost {
public:
    // Has the same methods as the GET interface but no common base with it, so an object of one
    // cannot be used as the other. A changed signature has to be made in both classes.
    virtual ~SiviraFullWebServiceHttpPost() = default;
    virtual std::unique_ptr<sgrCancelaProgramacaoResult> sgrCancelaProgramacao(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, const QString& IdUnidade,
        const QString& cdProgramacao, const QString& cdMotivoCancelaProg, const QString& dsDetalhamentoCancela,
        const QString& dsEmail) = 0;
    virtual std::unique_ptr<sgrRetornaReservasClienteResult> sgrRetornaReservasCliente(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, const QString& IdUnidade,
        const QString& dtInicial, const QString& dtFinal) = 0;
    virtual std::unique_ptr<Retorno> Autenticar(const QString& Login, const QString& Senha) = 0;
    virtual void GravarLog(const QString& Login, const QString& Senha, const QString& Texto,
                           const QString& Arquivo) = 0;
    virtual ArrayOfRetornoDevolucao RetornarViagemDevolucao(const QString& Login, const QString& Senha,
                                                            const QString& CNPJEmissor, const QString& viagemFechadas,
                                                            const QString& viagensCanceladas,
                                                            const QString& periodoHoras) = 0;
    virtual std::unique_ptr<Retorno> CancelarViagem(const QString& Login, const QString& Senha, const QString& IdViagem,
                                                    const QString& Identificador, const QString& Cnpj,
                                                    const QString& Anomalia) = 0;
    virtual ArrayOfAnomalia RetornarAnomalias(const QString& Login, const QString& Senha, const QString& CNPJEmissor,
                                              const QString& viagemFechadas, const QString& viagensCanceladas,
                                              const QString& periodoHoras) = 0;
    virtual ArrayOfNotaEntregue RetornarNFsEntregues(const QString& Login, const QString& Senha,
                                                     const QString& CNPJEmissor, const QString& viagemFechadas,
                                                     const QString& periodoHoras) = 0;
    virtual std::unique_ptr<StatusVeiculo> RetornarStatusVeiculo(const QString& Login, const QString& Senha,
                                                                 const QString& Placa) = 0;
    virtual std::unique_ptr<StatusVeiculo> ConsultarPlacaDisponivel(const QString& Login, const QString& Senha,
                                                                    const QString& Placa) = 0;
    virtual std::unique_ptr<Retorno> CancelarViagemPlanejada(const QString& Login, const QString& Senha,
                                                             const QString& IdViagem, const QString& Identificador,
                                                             const QString& Anomalia) = 0;
};

// Pass the descriptor that belongs to the binding wanted: both functions return the same C++ type,
// so mixing up GET and POST is not caught at compile time.
const platform::soap::InterfaceInfo& SiviraFullWebServiceHttpGet_Info();
const platform::soap::InterfaceInfo& SiviraFullWebServiceHttpPost_Info();

// The interface bound to Addr (the default endpoint when empty; with UseWSDL the
// service description there, service "SiviraFullWebService", port
// "SiviraFullWebServiceSoap12"), through HTTPRIO when given, else a new transport.
std::shared_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(
    bool UseWSDL = false, const QString& Addr = {}, std::shared_ptr<platform::soap::RemoteInterface> HTTPRIO = {});

void Initialization();
void Finalization();

} // namespace WSIntegracaoRavex
