/*
 * Maps the messages of a trip and delivery web service to C++ types and gives callers a client
 * object for it. Field tables bind class members to message names, and a table of operations lists
 * names, parameters and results. GetSiviraFullWebServiceSoap makes sure Initialization has entered
 * these in the module's registry, sets up a RemoteInterface and wraps it in a Proxy. Each Proxy
 * method then passes its arguments with the operation's name to call, so table, method and
 * registrations have to agree. HTTP GET and POST descriptions are registered too, but no proxy is
 * built for them.
 */
#include "connectors/WSIntegracaoRavex.h"

#include "platform/soap/Registry.h"

namespace WSIntegracaoRavex {

using namespace platform::soap;

// The names in quotes are separate from the C++ member names, so renaming a member leaves the
// message alone, while editing a string changes it; spellings such as Orderm and CubagemDevolida
// stand in both. The second macro argument names the base: Retorno gives Retorno2 there and lists
// no fields, so it adds none of its own. IsNillable marks fields that may be without a value:
// ValidoAte and FabricadoEm have it here, Quantidade and DiasValidade do not.
KORVA_SOAP_FIELDS(Item, TRemotable,
    field<&Item::Sequencia>("Sequencia"),
    field<&Item::Codigo>("Codigo"),
    field<&Item::Descricao>("Descricao"),
    field<&Item::Unidade>("Unidade"),
    field<&Item::Quantidade>("Quantidade"),
    field<&Item::ValorUnitario>("ValorUnitario"),
    field<&Item::PesoUnitario>("PesoUnitario"),
    field<&Item::PesoTotalBruto>("PesoTotalBruto"),
    field<&Item::PesoTotalLiquido>("PesoTotalLiquido"),
    field<&Item::PesoLiquidoUnitario>("PesoLiquidoUnitario"),
    field<&Item::CubagemUnitaria>("CubagemUnitaria"),
    field<&Item::Lote>("Lote"),
    field<&Item::ValidoAte>("ValidoAte", IsNillable),
    field<&Item::FabricadoEm>("FabricadoEm", IsNillable),
    field<&Item::DiasValidade>("DiasValidade"))

KORVA_SOAP_FIELDS(NotaFiscal, TRemotable,
    field<&NotaFiscal::Sequencia>("Sequencia"),
    field<&NotaFiscal::Numero>("Numero"),
    field<&NotaFiscal::Serie>("Serie", IsNillable),
    field<&NotaFiscal::TipoOperacao>("TipoOperacao"),
    field<&NotaFiscal::Referencia>("Referencia"),
    field<&NotaFiscal::EstimativaInicio>("EstimativaInicio"),
    field<&NotaFiscal::EstimativaFim>("EstimativaFim"),
    field<&NotaFiscal::Peso>("Peso", IsNillable),
    field<&NotaFiscal::PesoLiquido>("PesoLiquido", IsNillable),
    field<&NotaFiscal::Cubagem>("Cubagem", IsNillable),
    field<&NotaFiscal::Valor>("Valor", IsNillable),
    field<&NotaFiscal::Observacoes>("Observacoes"),
    field<&NotaFiscal::CodigoVendedor>("CodigoVendedor"),
    field<&NotaFiscal::CodigoPromotor>("CodigoPromotor"),
    field<&NotaFiscal::CodigoSupervisor>("CodigoSupervisor"),
    field<&NotaFiscal::CodigoGerente>("CodigoGerente"),
    field<&NotaFiscal::IdVendedor>("IdVendedor"),
    field<&NotaFiscal::NomeVendedor>("NomeVendedor"),
    field<&NotaFiscal::FoneVendedor>("FoneVendedor"),
    field<&NotaFiscal::EmailVendedor>("EmailVendedor"),
    field<&NotaFiscal::NomeSupervisor>("NomeSupervisor"),
    field<&NotaFiscal::FoneSupervisor>("FoneSupervisor"),
    field<&NotaFiscal::EmailSupervisor>("EmailSupervisor"),
    field<&NotaFiscal::IdPromotor>("IdPromotor"),
    field<&NotaFiscal::NomePromotor>("NomePromotor"),
    field<&NotaFiscal::FonePromotor>("FonePromotor"),
    field<&NotaFiscal::EmailPromotor>("EmailPromotor"),
    field<&NotaFiscal::IdGerente>("IdGerente"),
    field<&NotaFiscal::NomeGerente>("NomeGerente"),
    field<&NotaFiscal::FoneGerente>("FoneGerente"),
    field<&NotaFiscal::EmailGerente>("EmailGerente"),
    field<&NotaFiscal::Itens>("Itens"),
    field<&NotaFiscal::DivisaoEmpresarial>("DivisaoEmpresarial", IsNillable),
    field<&NotaFiscal::NumeroOrdem>("NumeroOrdem"),
    field<&NotaFiscal::QtdCaixas>("QtdCaixas"),
    field<&NotaFiscal::OrdemEspecial>("OrdemEspecial"),
    field<&NotaFiscal::NumeroPedido>("NumeroPedido", IsNillable))

KORVA_SOAP_FIELDS(Entrega, TRemotable,
    field<&Entrega::Sequencia>("Sequencia"),
    field<&Entrega::Codigo>("Codigo"),
    field<&Entrega::Referencia>("Referencia"),
    field<&Entrega::Latitude>("Latitude", IsNillable),
    field<&Entrega::Longitude>("Longitude", IsNillable),
    field<&Entrega::EstimativaInicio>("EstimativaInicio"),
    field<&Entrega::EstimativaFim>("EstimativaFim"),
    field<&Entrega::Peso>("Peso", IsNillable),
    field<&Entrega::Cubagem>("Cubagem", IsNillable),
    field<&Entrega::Valor>("Valor", IsNillable),
    field<&Entrega::Endereco>("Endereco"),
    field<&Entrega::Bairro>("Bairro"),
    field<&Entrega::Cidade>("Cidade"),
    field<&Entrega::TipoCliente>("TipoCliente"),
    field<&Entrega::NotasFiscais>("NotasFiscais"),
    field<&Entrega::QtdCaixas>("QtdCaixas"),
    field<&Entrega::TempoEntrega>("TempoEntrega", IsNillable),
    field<&Entrega::IniRecebManha>("IniRecebManha"),
    field<&Entrega::FimRecebManha>("FimRecebManha"),
    field<&Entrega::IniRecebTarde>("IniRecebTarde"),
    field<&Entrega::FimRecebTarde>("FimRecebTarde"))

KORVA_SOAP_FIELDS(Viagem, TRemotable,
    field<&Viagem::Identificador>("Identificador"),
    field<&Viagem::EstimativaInicio>("EstimativaInicio"),
    field<&Viagem::EstimativaFim>("EstimativaFim"),
    field<&Viagem::IdCliente>("IdCliente", IsNillable),
    field<&Viagem::IdEmbarcador>("IdEmbarcador", IsNillable),
    field<&Viagem::IdUnidade>("IdUnidade", IsNillable),
    field<&Viagem::CNPJUnidade>("CNPJUnidade"),
    field<&Viagem::IdCooperativa>("IdCooperativa", IsNillable),
    field<&Viagem::IdTransportadora>("IdTransportadora", IsNillable),
    field<&Viagem::CodigoOrigem>("CodigoOrigem"),
    field<&Viagem::Origem>("Origem"),
    field<&Viagem::CodigoDestino>("CodigoDestino"),
    field<&Viagem::Destino>("Destino"),
    field<&Viagem::TemperaturaMinima>("TemperaturaMinima", IsNillable),
    field<&Viagem::TemperaturaMaxima>("TemperaturaMaxima", IsNillable),
    field<&Viagem::Produto>("Produto"),
    field<&Viagem::Observacoes>("Observacoes"),
    field<&Viagem::Motorista>("Motorista"),
    field<&Viagem::Placa>("Placa"),
    field<&Viagem::FoneMotorista>("FoneMotorista"),
    field<&Viagem::Tipo>("Tipo"),
    field<&Viagem::Peso>("Peso", IsNillable),
    field<&Viagem::Valor>("Valor", IsNillable),
    field<&Viagem::Cubagem>("Cubagem", IsNillable),
    field<&Viagem::ViagemPrioritaria>("ViagemPrioritaria"),
    field<&Viagem::Entregas>("Entregas"),
    field<&Viagem::NumeroOrdemCarregamento>("NumeroOrdemCarregamento"),
    field<&Viagem::QtdCaixas>("QtdCaixas"),
    field<&Viagem::PossuiOrdemEspecial>("PossuiOrdemEspecial"),
    field<&Viagem::InicioCarregamento>("InicioCarregamento", IsNillable),
    field<&Viagem::FimCarregamento>("FimCarregamento", IsNillable),
    field<&Viagem::InicioPreFrio>("InicioPreFrio", IsNillable))

KORVA_SOAP_FIELDS(Retorno2, TRemotable,
    field<&Retorno2::Id>("Id"),
    field<&Retorno2::Mensagem>("Mensagem"),
    field<&Retorno2::Identificador>("Identificador"))

KORVA_SOAP_FIELDS(Retorno, Retorno2)

KORVA_SOAP_FIELDS(StatusVeiculo2, TRemotable,
    field<&StatusVeiculo2::Placa>("Placa"),
    field<&StatusVeiculo2::Status>("Status"),
    field<&StatusVeiculo2::CodigoStatus>("CodigoStatus"))

KORVA_SOAP_FIELDS(sgrCancelaProgramacaoResult2, TRemotable,
    field<&sgrCancelaProgramacaoResult2::Codigo>("Codigo"),
    field<&sgrCancelaProgramacaoResult2::Mensagem>("Mensagem"))

KORVA_SOAP_FIELDS(Pessoa, TRemotable,
    field<&Pessoa::Cargo>("Cargo"),
    field<&Pessoa::Celular>("Celular"),
    field<&Pessoa::Codigo>("Codigo"),
    field<&Pessoa::Email>("Email"),
    field<&Pessoa::Fone>("Fone"),
    field<&Pessoa::Nome>("Nome"))

KORVA_SOAP_FIELDS(Motorista, TRemotable,
    field<&Motorista::Apelido>("Apelido"),
    field<&Motorista::Nome>("Nome"),
    field<&Motorista::Endereco>("Endereco"),
    field<&Motorista::Complemento>("Complemento"),
    field<&Motorista::Cep>("Cep"),
    field<&Motorista::Cidade>("Cidade"),
    field<&Motorista::Estado>("Estado"),
    field<&Motorista::RG>("RG"),
    field<&Motorista::CPF>("CPF"),
    field<&Motorista::CNH>("CNH"),
    field<&Motorista::Categoria>("Categoria"),
    field<&Motorista::TelefoneCasa>("TelefoneCasa"),
    field<&Motorista::Celular>("Celular"),
    field<&Motorista::Email>("Email"),
    field<&Motorista::DataAdmissao>("DataAdmissao", IsNillable),
    field<&Motorista::DataDemissao>("DataDemissao", IsNillable),
    field<&Motorista::Ativo>("Ativo"),
    field<&Motorista::LicencaMotoristaVencimento>("LicencaMotoristaVencimento", IsNillable),
    field<&Motorista::DataLicenca>("DataLicenca", IsNillable),
    field<&Motorista::NomePai>("NomePai"),
    field<&Motorista::NomeMae>("NomeMae"),
    field<&Motorista::TempoServico>("TempoServico"),
    field<&Motorista::DataValidadeCNH>("DataValidadeCNH", IsNillable),
    field<&Motorista::TelefoneTrabalho>("TelefoneTrabalho"))

KORVA_SOAP_FIELDS(Cliente, TRemotable,
    field<&Cliente::Latitude>("Latitude"),
    field<&Cliente::Longitude>("Longitude"),
    field<&Cliente::Nome>("Nome"),
    field<&Cliente::Cidade>("Cidade"),
    field<&Cliente::Codigo>("Codigo"),
    field<&Cliente::Endereco>("Endereco"),
    field<&Cliente::Email>("Email"),
    field<&Cliente::Telefone>("Telefone"),
    field<&Cliente::Cep>("Cep"),
    field<&Cliente::Bairro>("Bairro"))

KORVA_SOAP_FIELDS(Transportadora, TRemotable,
    field<&Transportadora::Nome>("Nome"),
    field<&Transportadora::NomeFantasia>("NomeFantasia"),
    field<&Transportadora::CNPJ>("CNPJ"),
    field<&Transportadora::Endereco>("Endereco"),
    field<&Transportadora::Complemento>("Complemento"),
    field<&Transportadora::CEP>("CEP"),
    field<&Transportadora::Cidade>("Cidade"),
    field<&Transportadora::Estado>("Estado"),
    field<&Transportadora::Fone>("Fone"),
    field<&Transportadora::Fax>("Fax"),
    field<&Transportadora::Celular>("Celular"),
    field<&Transportadora::Fone2>("Fone2"),
    field<&Transportadora::Email>("Email"),
    field<&Transportadora::Skype>("Skype"),
    field<&Transportadora::Email2>("Email2"),
    field<&Transportadora::EmailsPanico>("EmailsPanico"),
    field<&Transportadora::Observacoes>("Observacoes"),
    field<&Transportadora::Website>("Website"),
    field<&Transportadora::Unidade>("Unidade"),
    field<&Transportadora::Cooperativa>("Cooperativa"))

KORVA_SOAP_FIELDS(Produto, TRemotable,
    field<&Produto::Codigo>("Codigo"),
    field<&Produto::Descricao>("Descricao"),
    field<&Produto::Peso>("Peso", IsNillable),
    field<&Produto::Cubagem>("Cubagem", IsNillable),
    field<&Produto::Valor>("Valor", IsNillable),
    field<&Produto::Unidade>("Unidade"),
    field<&Produto::Status>("Status"))

KORVA_SOAP_FIELDS(CoordenadaRoteiro, TRemotable,
    field<&CoordenadaRoteiro::Latitude>("Latitude"),
    field<&CoordenadaRoteiro::Longitude>("Longitude"),
    field<&CoordenadaRoteiro::Orderm>("Orderm"))

KORVA_SOAP_FIELDS(RoteiroViagem, TRemotable,
    field<&RoteiroViagem::Identificador>("Identificador"),
    field<&RoteiroViagem::Placa>("Placa"),
    field<&RoteiroViagem::Coordenadas>("Coordenadas"),
    field<&RoteiroViagem::Observacoes>("Observacoes"))

KORVA_SOAP_FIELDS(DestinatarioProgramacao, TRemotable,
    field<&DestinatarioProgramacao::nrCGCCPFLocalDescarga>("nrCGCCPFLocalDescarga"),
    field<&DestinatarioProgramacao::dsCliDestino>("dsCliDestino"),
    field<&DestinatarioProgramacao::cdCidDestino>("cdCidDestino"),
    field<&DestinatarioProgramacao::dtPrevChegada>("dtPrevChegada"),
    field<&DestinatarioProgramacao::cdProdutoDestinatario>("cdProdutoDestinatario"),
    field<&DestinatarioProgramacao::vlProdutoDestinatario>("vlProdutoDestinatario", IsNillable),
    field<&DestinatarioProgramacao::nrControleProgramacao1>("nrControleProgramacao1"),
    field<&DestinatarioProgramacao::Observacao>("Observacao"),
    field<&DestinatarioProgramacao::flTrocaNota>("flTrocaNota"))

KORVA_SOAP_FIELDS(programacao, TRemotable,
    field<&programacao::nrProgramacao>("nrProgramacao"),
    field<&programacao::cdProduto>("cdProduto"),
    field<&programacao::vlPeso>("vlPeso", IsNillable),
    field<&programacao::cdTipoCarga>("cdTipoCarga"),
    field<&programacao::nrCGCCPFLocalCarregamento>("nrCGCCPFLocalCarregamento"),
    field<&programacao::dtPrevIniCarreg>("dtPrevIniCarreg"),
    field<&programacao::dtPrevFimCarreg>("dtPrevFimCarreg"),
    field<&programacao::dtConfirmacao>("dtConfirmacao"),
    field<&programacao::destinatarios>("destinatarios"))

KORVA_SOAP_FIELDS(ReturnDataset, TRemotable,
    field<&ReturnDataset::AnyContent>(platform::soap::AnyContent))

KORVA_SOAP_FIELDS(ReturnDataset2, TRemotable,
    field<&ReturnDataset2::AnyContent>(platform::soap::AnyContent))

KORVA_SOAP_FIELDS(sgrAdicionarProgramacaoResult, TRemotable,
    field<&sgrAdicionarProgramacaoResult::ReturnID>("ReturnID"),
    field<&sgrAdicionarProgramacaoResult::ReturnDescription>("ReturnDescription"),
    field<&sgrAdicionarProgramacaoResult::ReturnDataset>("ReturnDataset"))

KORVA_SOAP_FIELDS(sgrEditarProgramacaoResult, TRemotable,
    field<&sgrEditarProgramacaoResult::ReturnID>("ReturnID"),
    field<&sgrEditarProgramacaoResult::ReturnDescription>("ReturnDescription"),
    field<&sgrEditarProgramacaoResult::ReturnDataset>("ReturnDataset"))

KORVA_SOAP_FIELDS(Table1, TRemotable,
    field<&Table1::CDMONIT>("CDMONIT"),
    field<&Table1::CDPROGRAMACAO>("CDPROGRAMACAO"),
    field<&Table1::NRPLACA>("NRPLACA"),
    field<&Table1::CARRETA1>("CARRETA1"),
    field<&Table1::NRCPFMOT>("NRCPFMOT"),
    field<&Table1::DSMOT>("DSMOT"),
    field<&Table1::FLSITUACAO>("FLSITUACAO"),
    field<&Table1::DSFLSITUACAO>("DSFLSITUACAO"),
    field<&Table1::CDCIDORIG>("CDCIDORIG"),
    field<&Table1::DSNOMECIDORIG>("DSNOMECIDORIG"),
    field<&Table1::CDCIDDEST>("CDCIDDEST"),
    field<&Table1::DSNOMECIDDEST>("DSNOMECIDDEST"),
    field<&Table1::NRCONTROLEPROGRAMACAO1>("NRCONTROLEPROGRAMACAO1"),
    field<&Table1::NRCONTROLEPROGRAMACAO2>("NRCONTROLEPROGRAMACAO2"),
    field<&Table1::NRCONTROLEPROGRAMACAO3>("NRCONTROLEPROGRAMACAO3"),
    field<&Table1::NRCONTROLEPROGRAMACAO4>("NRCONTROLEPROGRAMACAO4"),
    field<&Table1::NRCONTROLEPROGRAMACAO6>("NRCONTROLEPROGRAMACAO6"),
    field<&Table1::DTINCL>("DTINCL"),
    field<&Table1::CARACTERISTICAVEICULO>("CARACTERISTICAVEICULO"),
    field<&Table1::DSNOMEDESTINATARIO>("DSNOMEDESTINATARIO"),
    field<&Table1::DTPREVORIG>("DTPREVORIG"),
    field<&Table1::DTPREVCHEGADA>("DTPREVCHEGADA"),
    field<&Table1::DTULTPOS>("DTULTPOS"),
    field<&Table1::PROGRAMADORINCLUSAO>("PROGRAMADORINCLUSAO"))

KORVA_SOAP_FIELDS(sgrRetornaReservasCliente, TRemotable,
    field<&sgrRetornaReservasCliente::Table>("Table"))

KORVA_SOAP_FIELDS(sgrRetornaReservasClienteResult2, TRemotable,
    field<&sgrRetornaReservasClienteResult2::sgrRetornaReservasCliente>("sgrRetornaReservasCliente"))

KORVA_SOAP_FIELDS(ItemDevolucao, TRemotable,
    field<&ItemDevolucao::Codigo>("Codigo"),
    field<&ItemDevolucao::QtdeDevolvida>("QtdeDevolvida", IsNillable),
    field<&ItemDevolucao::ValorDevolvido>("ValorDevolvido", IsNillable),
    field<&ItemDevolucao::PesoBrutoDevolvido>("PesoBrutoDevolvido", IsNillable),
    field<&ItemDevolucao::PesoLiquidoDevolvido>("PesoLiquidoDevolvido", IsNillable),
    field<&ItemDevolucao::CubagemDevolida>("CubagemDevolida", IsNillable),
    field<&ItemDevolucao::NFDevolucao>("NFDevolucao"),
    field<&ItemDevolucao::SerieNFDevolucao>("SerieNFDevolucao"))

KORVA_SOAP_FIELDS(RetornoDevolucao, TRemotable,
    field<&RetornoDevolucao::TipoRetorno>("TipoRetorno"),
    field<&RetornoDevolucao::SenhaControle>("SenhaControle"),
    field<&RetornoDevolucao::CodigoMotivo>("CodigoMotivo"),
    field<&RetornoDevolucao::Motivo>("Motivo"),
    field<&RetornoDevolucao::NumeroViagem>("NumeroViagem"),
    field<&RetornoDevolucao::CNPJUnidade>("CNPJUnidade"),
    field<&RetornoDevolucao::NumeroNF>("NumeroNF"),
    field<&RetornoDevolucao::Placa>("Placa"),
    field<&RetornoDevolucao::IdViagem>("IdViagem"),
    field<&RetornoDevolucao::ItensDevolvidos>("ItensDevolvidos"))

KORVA_SOAP_FIELDS(Indicadores, TRemotable,
    field<&Indicadores::TripId>("TripId"),
    field<&Indicadores::EfetividadeNF>("EfetividadeNF"),
    field<&Indicadores::Devolucao>("Devolucao"),
    field<&Indicadores::Reentrega>("Reentrega"),
    field<&Indicadores::ViagensAprovadasFrio>("ViagensAprovadasFrio"),
    field<&Indicadores::Homologacao>("Homologacao"),
    field<&Indicadores::Largada>("Largada"),
    field<&Indicadores::Motivo>("Motivo"))

KORVA_SOAP_FIELDS(ItemAnomalia, TRemotable,
    field<&ItemAnomalia::Codigo>("Codigo"),
    field<&ItemAnomalia::QtdeDevolvida>("QtdeDevolvida", IsNillable),
    field<&ItemAnomalia::PesoBrutoDevolvido>("PesoBrutoDevolvido", IsNillable),
    field<&ItemAnomalia::PesoLiquidoDevolvido>("PesoLiquidoDevolvido", IsNillable),
    field<&ItemAnomalia::NFDevolucao>("NFDevolucao"),
    field<&ItemAnomalia::SerieNFDevolucao>("SerieNFDevolucao"),
    field<&ItemAnomalia::CodigoMotivo>("CodigoMotivo"),
    field<&ItemAnomalia::Motivo>("Motivo"),
    field<&ItemAnomalia::IdSetor>("IdSetor"),
    field<&ItemAnomalia::Setor>("Setor"),
    field<&ItemAnomalia::IdArea>("IdArea"),
    field<&ItemAnomalia::Area>("Area"))

KORVA_SOAP_FIELDS(Anomalia, TRemotable,
    field<&Anomalia::TipoRetorno>("TipoRetorno"),
    field<&Anomalia::SenhaControle>("SenhaControle"),
    field<&Anomalia::CodigoMotivo>("CodigoMotivo"),
    field<&Anomalia::Motivo>("Motivo"),
    field<&Anomalia::IdSetor>("IdSetor"),
    field<&Anomalia::Setor>("Setor"),
    field<&Anomalia::IdArea>("IdArea"),
    field<&Anomalia::Area>("Area"),
    field<&Anomalia::Observacao>("Observacao"),
    field<&Anomalia::IdUsuario>("IdUsuario"),
    field<&Anomalia::IdOperador>("IdOperador"),
    field<&Anomalia::LoginUsuario>("LoginUsuario"),
    field<&Anomalia::Operador>("Operador"),
    field<&Anomalia::NumeroViagem>("NumeroViagem"),
    field<&Anomalia::CNPJUnidade>("CNPJUnidade"),
    field<&Anomalia::NumeroNF>("NumeroNF"),
    field<&Anomalia::SerieNF>("SerieNF"),
    field<&Anomalia::Placa>("Placa"),
    field<&Anomalia::IdViagem>("IdViagem"),
    field<&Anomalia::DevolucaoContabil>("DevolucaoContabil"),
    field<&Anomalia::ItensDevolvidos>("ItensDevolvidos"))

KORVA_SOAP_FIELDS(NotaEntregue, TRemotable,
    field<&NotaEntregue::Identificador>("Identificador"),
    field<&NotaEntregue::IdViagem>("IdViagem"),
    field<&NotaEntregue::Placa>("Placa"),
    field<&NotaEntregue::NotaFiscal>("NotaFiscal"),
    field<&NotaEntregue::Serie>("Serie"),
    field<&NotaEntregue::InicioEntrega>("InicioEntrega"),
    field<&NotaEntregue::ConclusaoEntrega>("ConclusaoEntrega"),
    field<&NotaEntregue::EntregaManual>("EntregaManual"),
    field<&NotaEntregue::IdOperador>("IdOperador"),
    field<&NotaEntregue::Operador>("Operador"))

KORVA_SOAP_FIELDS(EntregaPlanejada, TRemotable,
    field<&EntregaPlanejada::Id>("Id"),
    field<&EntregaPlanejada::DataCriacao>("DataCriacao"),
    field<&EntregaPlanejada::CodigoCliente>("CodigoCliente"),
    field<&EntregaPlanejada::IdReferencia>("IdReferencia"),
    field<&EntregaPlanejada::PesoTotal>("PesoTotal"),
    field<&EntregaPlanejada::PesoLiquidoTotal>("PesoLiquidoTotal"),
    field<&EntregaPlanejada::CubagemTotal>("CubagemTotal"),
    field<&EntregaPlanejada::ValorTotal>("ValorTotal"),
    field<&EntregaPlanejada::QtdCaixas>("QtdCaixas"),
    field<&EntregaPlanejada::Sequencia>("Sequencia"),
    field<&EntregaPlanejada::Observacoes>("Observacoes"),
    field<&EntregaPlanejada::Status>("Status"),
    field<&EntregaPlanejada::EstimativaInicio>("EstimativaInicio"),
    field<&EntregaPlanejada::EstimativaFim>("EstimativaFim"))

KORVA_SOAP_FIELDS(ViagemPlanejada, TRemotable,
    field<&ViagemPlanejada::Id>("Id"),
    field<&ViagemPlanejada::Identificador>("Identificador"),
    field<&ViagemPlanejada::DataCriacao>("DataCriacao"),
    field<&ViagemPlanejada::DataEstimada>("DataEstimada"),
    field<&ViagemPlanejada::CodigoRota>("CodigoRota"),
    field<&ViagemPlanejada::IdVeiculo>("IdVeiculo"),
    field<&ViagemPlanejada::PesoTotal>("PesoTotal"),
    field<&ViagemPlanejada::PesoLiquidoTotal>("PesoLiquidoTotal"),
    field<&ViagemPlanejada::CubagemTotal>("CubagemTotal"),
    field<&ViagemPlanejada::ValorTotal>("ValorTotal"),
    field<&ViagemPlanejada::QtdCaixas>("QtdCaixas"),
    field<&ViagemPlanejada::QtdEntregas>("QtdEntregas"),
    field<&ViagemPlanejada::DataConfirmacao>("DataConfirmacao", IsNillable),
    field<&ViagemPlanejada::Observacoes>("Observacoes"),
    field<&ViagemPlanejada::IdEmbarcador>("IdEmbarcador", IsNillable),
    field<&ViagemPlanejada::IdUnidade>("IdUnidade", IsNillable),
    field<&ViagemPlanejada::IdCooperativa>("IdCooperativa", IsNillable),
    field<&ViagemPlanejada::IdTransportadora>("IdTransportadora", IsNillable),
    field<&ViagemPlanejada::Status>("Status"),
    field<&ViagemPlanejada::Placa>("Placa"),
    field<&ViagemPlanejada::CNPJUnidade>("CNPJUnidade"),
    field<&ViagemPlanejada::OrdemEmbarque>("OrdemEmbarque"),
    field<&ViagemPlanejada::Doca>("Doca"),
    field<&ViagemPlanejada::Entregas>("Entregas"))

KORVA_SOAP_FIELDS(sgrCancelaProgramacaoResult, sgrCancelaProgramacaoResult2)
KORVA_SOAP_FIELDS(sgrRetornaReservasClienteResult, sgrRetornaReservasClienteResult2)
KORVA_SOAP_FIELDS(StatusVeiculo, StatusVeiculo2)

const InterfaceInfo& SiviraFullWebServiceSoap_Info()
{
    // The table is built on the first call and then kept. An entry holds the operation's name, its
    // parameters in calling order and its result type; the Proxy methods refer to it by name.
    // Nothing ties these strings to the methods at compile time, so a new operation needs an entry
    // here and a method with the same name, order and types. Senha goes through secretParam
    // instead of param in each entry. GravarLog has nullptr in place of a result because it
    // returns nothing.
    static const InterfaceInfo info{
        "SiviraFullWebServiceSoap", Modulo,
        {
            {"sgrCancelaProgramacao",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJUnidade"),
              param<int>("IdUnidade"), param<QString>("cdProgramacao"), param<QString>("cdMotivoCancelaProg"),
              param<QString>("dsDetalhamentoCancela"), param<QString>("dsEmail")},
             result<std::unique_ptr<sgrCancelaProgramacaoResult2>>()},
            {"sgrImportarProgramacao",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJUnidade"), param<int>("IdUnidade"), param<std::unique_ptr<programacao>>("programacao")},
             result<std::unique_ptr<sgrAdicionarProgramacaoResult>>()},
            {"sgrAdicionarProgramacao",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJUnidade"), param<int>("IdUnidade"), param<std::unique_ptr<programacao>>("programacao")},
             result<std::unique_ptr<sgrAdicionarProgramacaoResult>>()},
            {"sgrEditarProgramacao",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJUnidade"), param<int>("IdUnidade"), param<std::unique_ptr<programacao>>("programacao")},
             result<std::unique_ptr<sgrEditarProgramacaoResult>>()},
            {"sgrRetornaReservasCliente",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJUnidade"), param<int>("IdUnidade"), param<Data>("dtInicial"), param<Data>("dtFinal")},
             result<std::unique_ptr<sgrRetornaReservasClienteResult2>>()},
            {"RetornarViagemDevolucao",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJEmissor"), param<bool>("viagemFechadas"), param<bool>("viagensCanceladas"), param<int>("periodoHoras")},
             result<std::vector<std::unique_ptr<RetornoDevolucao>>>()},
            {"ConsultaIndicadores",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<int>("IdUnidade"), param<QString>("TipoRetorno"), param<QString>("CNPJTransportadora"), param<Data>("InicioPeriodo"), param<Data>("FimPeriodo")},
             result<std::vector<std::unique_ptr<Indicadores>>>()},
            {"RetornarAnomalias",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJEmissor"), param<bool>("viagemFechadas"), param<bool>("viagensCanceladas"), param<int>("periodoHoras")},
             result<std::vector<std::unique_ptr<Anomalia>>>()},
            {"RetornarNFsEntregues",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJEmissor"), param<bool>("viagemFechadas"), param<int>("periodoHoras")},
             result<std::vector<std::unique_ptr<NotaEntregue>>>()},
            {"ImportarViagemPlanejada",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<ViagemPlanejada>>("ViagemPlanejada")},
             result<std::unique_ptr<Retorno2>>()},
            {"Autenticar", {param<QString>("Login"), secretParam<QString>("Senha")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarViagem",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Viagem>>("Viagem")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarVendedor",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Pessoa>>("Vendedor")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarGerente",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Pessoa>>("Gerente")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarSupervisor",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Pessoa>>("Supervisor")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarPromotor",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Pessoa>>("Promotor")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarMotorista",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Motorista>>("Motorista")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarCliente",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Cliente>>("Cliente")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarTransportadora",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Transportadora>>("Transportadora")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarProduto",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Produto>>("Produto")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarRoteiroViagem",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<RoteiroViagem>>("Roteiro")},
             result<std::unique_ptr<Retorno2>>()},
            {"GravarLog",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("Texto"),
              param<QString>("Arquivo")},
             nullptr},
            {"CancelarViagem",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<int>("IdViagem"),
              param<QString>("Identificador"), param<QString>("Cnpj"), param<QString>("Anomalia")},
             result<std::unique_ptr<Retorno2>>()},
            {"RetornarStatusVeiculo", {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("Placa")},
             result<std::unique_ptr<StatusVeiculo2>>()},
            {"ConsultarPlacaDisponivel",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("Placa")},
             result<std::unique_ptr<StatusVeiculo2>>()},
            {"ImportarViagemFaturada",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Viagem>>("Viagem")},
             result<std::unique_ptr<Retorno2>>()},
            {"CancelarViagemPlanejada",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<int>("IdViagem"),
              param<QString>("Identificador"), param<QString>("Anomalia")},
             result<std::unique_ptr<Retorno2>>()},
        }};
    // The same object comes back at each call, so registration, lookup and remote calls all work
    // on one description, and callers may hold on to the reference.
    return info;
}

namespace {

// The operations of the HTTP GET and POST bindings: the SOAP interface's parameters, each a text.
std::vector<OperationDecl> operacoesHttp()
{
    // GET query strings and form posts carry text, so numbers, flags and dates are declared as
    // QString too. IdUnidade is param<int> in the SOAP table but param<QString> here, and
    // dtInicial changes from Data to QString in the same way.
    auto texto = [](const char* nome) { return param<QString>(nome); };
    // Made once and copied into each of the entries below; being const, it cannot be moved from by
    // one entry and found empty by the next.
    const ParamDecl login = texto("Login");
    // Made with secretParam and not with texto, because texto yields a plain param and Senha would
    // lose the mark it has in the SOAP table.
    const ParamDecl senha = secretParam<QString>("Senha");
    // Eleven of the SOAP operations are repeated. Those that take an object, such as
    // ImportarViagem with its Viagem, have no entry, and neither has ConsultaIndicadores. The
    // results name the types without the suffix 2: Autenticar gives Retorno here and Retorno2 in
    // the SOAP table, and RetornarAnomalias gives ArrayOfAnomalia here and a vector written out in
    // full there. Changing a parameter of a shared operation therefore means editing both lists.
    return {
        {"sgrCancelaProgramacao",
         {login, senha, texto("CNPJUnidade"), texto("IdUnidade"), texto("cdProgramacao"), texto("cdMotivoCancelaProg"),
          texto("dsDetalhamentoCancela"), texto("dsEmail")},
         result<std::unique_ptr<sgrCancelaProgramacaoResult>>()},
        {"sgrRetornaReservasCliente",
         {login, senha, texto("CNPJUnidade"), texto("IdUnidade"), texto("dtInicial"), texto("dtFinal")},
         result<std::unique_ptr<sgrRetornaReservasClienteResult>>()},
        {"Autenticar", {login, senha}, result<std::unique_ptr<Retorno>>()},
        {"GravarLog", {login, senha, texto("Texto"), texto("Arquivo")}, nullptr},
        {"RetornarViagemDevolucao",
         {login, senha, texto("CNPJEmissor"), texto("viagemFechadas"), texto("viagensCanceladas"), texto("periodoHoras")},
         result<ArrayOfRetornoDevolucao>()},
        {"CancelarViagem",
         {login, senha, texto("IdViagem"), texto("Identificador"), texto("Cnpj"), texto("Anomalia")},
         result<std::unique_ptr<Retorno>>()},
        {"RetornarAnomalias",
         {login, senha, texto("CNPJEmissor"), texto("viagemFechadas"), texto("viagensCanceladas"), texto("periodoHoras")},
         result<ArrayOfAnomalia>()},
        {"RetornarNFsEntregues", {login, senha, texto("CNPJEmissor"), texto("viagemFechadas"), texto("periodoHoras")},
         result<ArrayOfNotaEntregue>()},
        {"RetornarStatusVeiculo", {login, senha, texto("Placa")}, result<std::unique_ptr<StatusVeiculo>>()},
        {"ConsultarPlacaDisponivel", {login, senha, texto("Placa")}, result<std::unique_ptr<StatusVeiculo>>()},
        {"CancelarViagemPlanejada", {login, senha, texto("IdViagem"), texto("Identificador"), texto("Anomalia")},
         result<std::unique_ptr<Retorno>>()},
    };
}

} // namespace

// Describes the GET binding for the registry. It is made once, on the first call, and holds its
// own result of operacoesHttp; later calls return the same object.
const InterfaceInfo& SiviraFullWebServiceHttpGet_Info()
{
    static const InterfaceInfo info{"SiviraFullWebServiceHttpGet", Modulo, operacoesHttp()};
    return info;
}

// Offers the same operations as the GET binding under another interface name. operacoesHttp runs
// once for each of the two, so they share no data, yet a change to that function reaches both.
const InterfaceInfo& SiviraFullWebServiceHttpPost_Info()
{
    static const InterfaceInfo info{"SiviraFullWebServiceHttpPost", Modulo, operacoesHttp()};
    return info;
}

namespace {

// Shared by Initialization and Finalization. The anonymous namespace gives it internal linkage, so
// a contador in another connector is a different counter even though the name is the same.
ModuleCounter contador;

// Turns each method of the SOAP interface into one remote call. It keeps nothing but the
// RemoteInterface: Login and Senha are passed anew each time and not remembered. Because it sits
// in the anonymous namespace, other code obtains one through GetSiviraFullWebServiceSoap and sees
// just the interface. The override keywords make the compiler compare each signature with that
// interface, but not with the operation table.
class Proxy final : public SiviraFullWebServiceSoap {
public:
    // rio must not be null, since the methods dereference m_rio without a test.
    // GetSiviraFullWebServiceSoap meets this by making a RemoteInterface when it was given none.
    explicit Proxy(std::shared_ptr<RemoteInterface> rio) : m_rio(std::move(rio)) {}

    // IdUnidade is the one int among eight arguments. The other seven are QString, so two of them
    // swapped still compile and arrive under each other's parameter names: the sixth argument goes
    // out as cdMotivoCancelaProg, whatever text it holds.
    std::unique_ptr<sgrCancelaProgramacaoResult2> sgrCancelaProgramacao(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade,
        const QString& cdProgramacao, const QString& cdMotivoCancelaProg, const QString& dsDetalhamentoCancela,
        const QString& dsEmail) override
    {
        // This is the pattern of all the methods. The template argument is the type to read from
        // the reply and has to equal the entry's result type, the string selects the entry, and
        // the arguments follow in the entry's order. They are passed without names, so position is
        // what links an argument to its parameter. The returned unique_ptr makes the caller the
        // owner of the result.
        return call<std::unique_ptr<sgrCancelaProgramacaoResult2>>(
            *m_rio, SiviraFullWebServiceSoap_Info(), "sgrCancelaProgramacao", Login, Senha, CNPJUnidade, IdUnidade,
            cdProgramacao, cdMotivoCancelaProg, dsDetalhamentoCancela, dsEmail);
    }
    // The result type is sgrAdicionarProgramacaoResult, shared with sgrAdicionarProgramacao; no
    // type is named after this operation. The parameter programacao has the name of its own type
    // and hides it in the body, so code added there that needs the type has to qualify it with the
    // namespace.
    std::unique_ptr<sgrAdicionarProgramacaoResult> sgrImportarProgramacao(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const std::unique_ptr<programacao>& programacao) override
    {
        // The unique_ptr is handed on by const reference, so ownership stays with the caller, who
        // has to keep the object alive until the call returns.
        return call<std::unique_ptr<sgrAdicionarProgramacaoResult>>(*m_rio, SiviraFullWebServiceSoap_Info(), "sgrImportarProgramacao", Login, Senha, CNPJUnidade, IdUnidade, programacao);
    }
    // Differs from sgrImportarProgramacao just in the operation name that is sent. Arguments and
    // result type are the same, so using one in place of the other is not caught by the compiler.
    std::unique_ptr<sgrAdicionarProgramacaoResult> sgrAdicionarProgramacao(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const std::unique_ptr<programacao>& programacao) override
    {
        return call<std::unique_ptr<sgrAdicionarProgramacaoResult>>(*m_rio, SiviraFullWebServiceSoap_Info(), "sgrAdicionarProgramacao", Login, Senha, CNPJUnidade, IdUnidade, programacao);
    }
    // Has a result type of its own, although its three fields carry the same names as those of
    // sgrAdicionarProgramacaoResult. Both classes derive directly from TRemotable, so a result of
    // one cannot be stored in a pointer to the other.
    std::unique_ptr<sgrEditarProgramacaoResult> sgrEditarProgramacao(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const std::unique_ptr<programacao>& programacao) override
    {
        return call<std::unique_ptr<sgrEditarProgramacaoResult>>(*m_rio, SiviraFullWebServiceSoap_Info(), "sgrEditarProgramacao", Login, Senha, CNPJUnidade, IdUnidade, programacao);
    }
    // The rows lie two levels down: the result holds a sgrRetornaReservasCliente, whose Table
    // holds the Table1 objects. That class and this method share a name, and inside Proxy the
    // plain name means the method.
    std::unique_ptr<sgrRetornaReservasClienteResult2> sgrRetornaReservasCliente(const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade, const Data& dtInicial, const Data& dtFinal) override
    {
        // The period is sent as given: the two dates are not compared, and as both are of type
        // Data, the compiler accepts them in either order.
        return call<std::unique_ptr<sgrRetornaReservasClienteResult2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "sgrRetornaReservasCliente", Login, Senha, CNPJUnidade, IdUnidade, dtInicial, dtFinal);
    }
    // The two flags and periodoHoras convert into each other silently, so a wrong order compiles.
    // The returned vector can be moved but not copied, since its elements are unique_ptr. Each
    // RetornoDevolucao in it has its own list, ItensDevolvidos, made of ItemDevolucao objects.
    std::vector<std::unique_ptr<RetornoDevolucao>> RetornarViagemDevolucao(const QString& Login, const QString& Senha, const QString& CNPJEmissor, bool viagemFechadas, bool viagensCanceladas, int periodoHoras) override
    {
        return call<std::vector<std::unique_ptr<RetornoDevolucao>>>(*m_rio, SiviraFullWebServiceSoap_Info(), "RetornarViagemDevolucao", Login, Senha, CNPJEmissor, viagemFechadas, viagensCanceladas, periodoHoras);
    }
    // IdUnidade follows Senha directly here, without the CNPJUnidade that stands between them in
    // the sgr methods. The CNPJTransportadora that comes later is a different parameter. The GET
    // and POST lists have no such operation, so it is described for SOAP alone.
    std::vector<std::unique_ptr<Indicadores>> ConsultaIndicadores(const QString& Login, const QString& Senha, int IdUnidade, const QString& TipoRetorno, const QString& CNPJTransportadora, const Data& InicioPeriodo, const Data& FimPeriodo) override
    {
        return call<std::vector<std::unique_ptr<Indicadores>>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ConsultaIndicadores", Login, Senha, IdUnidade, TipoRetorno, CNPJTransportadora, InicioPeriodo, FimPeriodo);
    }
    // Takes the same arguments as RetornarViagemDevolucao but reads the reply as Anomalia objects.
    // Their ItensDevolvidos holds ItemAnomalia, which has CodigoMotivo and Motivo for each item;
    // ItemDevolucao lacks these but has ValorDevolvido and CubagemDevolida. Code that handles one
    // kind of item does not fit the other unchanged.
    std::vector<std::unique_ptr<Anomalia>> RetornarAnomalias(const QString& Login, const QString& Senha, const QString& CNPJEmissor, bool viagemFechadas, bool viagensCanceladas, int periodoHoras) override
    {
        return call<std::vector<std::unique_ptr<Anomalia>>>(*m_rio, SiviraFullWebServiceSoap_Info(), "RetornarAnomalias", Login, Senha, CNPJEmissor, viagemFechadas, viagensCanceladas, periodoHoras);
    }
    // Has one flag fewer than RetornarAnomalias: viagensCanceladas is not sent. A six-argument
    // call copied from there does not compile, but exchanging the last two arguments does: 24 and
    // true would arrive as true and 1.
    std::vector<std::unique_ptr<NotaEntregue>> RetornarNFsEntregues(const QString& Login, const QString& Senha, const QString& CNPJEmissor, bool viagemFechadas, int periodoHoras) override
    {
        return call<std::vector<std::unique_ptr<NotaEntregue>>>(*m_rio, SiviraFullWebServiceSoap_Info(), "RetornarNFsEntregues", Login, Senha, CNPJEmissor, viagemFechadas, periodoHoras);
    }
    // The C++ parameter starts with a small letter and so does not hide the type ViagemPlanejada.
    // The name in the message is the one in the operation table, with a capital.
    std::unique_ptr<Retorno2> ImportarViagemPlanejada(const QString& Login, const QString& Senha, const std::unique_ptr<ViagemPlanejada>& viagemPlanejada) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarViagemPlanejada", Login, Senha, viagemPlanejada);
    }
    // Nothing from the answer is stored. The other methods send Login and Senha themselves, so on
    // this side none of them needs a prior call to this one.
    std::unique_ptr<Retorno2> Autenticar(const QString& Login, const QString& Senha) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "Autenticar", Login, Senha);
    }
    // One Viagem carries a whole tree: Entregas holds Entrega objects, these hold NotasFiscais,
    // and these hold Itens. The caller fills all levels before the call, since no operation here
    // adds an Entrega or an Item to a Viagem that was already sent.
    std::unique_ptr<Retorno2> ImportarViagem(const QString& Login, const QString& Senha,
                                             const std::unique_ptr<Viagem>& viagem) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarViagem", Login,
                                               Senha, viagem);
    }
    // The parameter is called objeto here but goes out as Vendedor, the name in the operation
    // table. ImportarGerente, ImportarSupervisor and ImportarPromotor take the same Pessoa type,
    // so the operation string in the body is what separates the four. A copied body that kept the
    // old string would compile and address the wrong operation.
    std::unique_ptr<Retorno2> ImportarVendedor(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Pessoa>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarVendedor", Login, Senha, objeto);
    }
    // Follows ImportarVendedor except for the entry it selects, under which the Pessoa goes out as
    // Gerente.
    std::unique_ptr<Retorno2> ImportarGerente(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Pessoa>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarGerente", Login, Senha, objeto);
    }
    std::unique_ptr<Retorno2> ImportarSupervisor(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Pessoa>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarSupervisor", Login, Senha, objeto);
    }
    std::unique_ptr<Retorno2> ImportarPromotor(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Pessoa>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarPromotor", Login, Senha, objeto);
    }
    // Five fields of Motorista are marked IsNillable and may go without a value: DataAdmissao,
    // DataDemissao, LicencaMotoristaVencimento, DataLicenca and DataValidadeCNH. The others, such
    // as Ativo, have no such mark.
    std::unique_ptr<Retorno2> ImportarMotorista(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Motorista>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarMotorista", Login, Senha, objeto);
    }
    // No field of Cliente is nillable, not even Latitude and Longitude, which are nillable in
    // Entrega. A Cliente with no known position therefore cannot be marked as such by a nil
    // coordinate.
    std::unique_ptr<Retorno2> ImportarCliente(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Cliente>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarCliente", Login, Senha, objeto);
    }
    std::unique_ptr<Retorno2> ImportarTransportadora(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Transportadora>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarTransportadora", Login, Senha, objeto);
    }
    // Peso, Cubagem and Valor are nillable in Produto, so a value that is not known can be kept
    // apart from a true 0.
    std::unique_ptr<Retorno2> ImportarProduto(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<Produto>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarProduto", Login, Senha, objeto);
    }
    // Each CoordenadaRoteiro has its own Orderm besides its place in the list Coordenadas. Nothing
    // here derives one from the other, so the caller has to fill Orderm before the call.
    std::unique_ptr<Retorno2> ImportarRoteiroViagem(const QString& Login, const QString& Senha,
                                 const std::unique_ptr<RoteiroViagem>& objeto) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarRoteiroViagem", Login, Senha, objeto);
    }
    // The one method without a return value: the caller gets no Retorno2 from which to read an Id
    // or Mensagem.
    void GravarLog(const QString& Login, const QString& Senha, const QString& Texto, const QString& Arquivo) override
    {
        // The void template argument corresponds to the nullptr result in the table entry. If the
        // operation is ever given a result, both have to change together.
        call<void>(*m_rio, SiviraFullWebServiceSoap_Info(), "GravarLog", Login, Senha, Texto, Arquivo);
    }
    // The parameter Anomalia is a text and hides the class of the same name inside this method.
    // IdViagem and Identificador are both sent with whatever they hold; no choice between them is
    // made here.
    std::unique_ptr<Retorno2> CancelarViagem(const QString& Login, const QString& Senha, int IdViagem,
                                             const QString& Identificador, const QString& Cnpj,
                                             const QString& Anomalia) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "CancelarViagem", Login,
                                               Senha, IdViagem, Identificador, Cnpj, Anomalia);
    }
    // Returns StatusVeiculo2, while the GET and POST lists name StatusVeiculo for the same
    // operation. The registrations give both classes one external name.
    std::unique_ptr<StatusVeiculo2> RetornarStatusVeiculo(const QString& Login, const QString& Senha,
                                                          const QString& Placa) override
    {
        return call<std::unique_ptr<StatusVeiculo2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "RetornarStatusVeiculo",
                                                     Login, Senha, Placa);
    }
    // The reply is not a yes or no but a StatusVeiculo2, with the same arguments and type as
    // RetornarStatusVeiculo, so the caller has to judge by Status and CodigoStatus.
    std::unique_ptr<StatusVeiculo2> ConsultarPlacaDisponivel(const QString& Login, const QString& Senha,
                                                             const QString& Placa) override
    {
        return call<std::unique_ptr<StatusVeiculo2>>(*m_rio, SiviraFullWebServiceSoap_Info(),
                                                     "ConsultarPlacaDisponivel", Login, Senha, Placa);
    }
    // Takes the same Viagem tree as ImportarViagem and differs in the operation addressed. Neither
    // method takes ownership, so one Viagem object can be passed to both.
    std::unique_ptr<Retorno2> ImportarViagemFaturada(const QString& Login, const QString& Senha,
                                                     const std::unique_ptr<Viagem>& viagem) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarViagemFaturada",
                                               Login, Senha, viagem);
    }
    // Has no Cnpj parameter, unlike CancelarViagem, so a call copied from there has one argument
    // too many and does not compile. IdViagem is an int here and a text in the GET and POST lists.
    std::unique_ptr<Retorno2> CancelarViagemPlanejada(const QString& Login, const QString& Senha, int IdViagem,
                                                      const QString& Identificador, const QString& Anomalia) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "CancelarViagemPlanejada",
                                               Login, Senha, IdViagem, Identificador, Anomalia);
    }

private:
    // Shared, because a caller may pass in its own RemoteInterface and go on using it. Settings
    // the caller changes later are made on the very object this Proxy uses.
    std::shared_ptr<RemoteInterface> m_rio;
};

} // namespace

// Gives a client ready for calls, with a new Proxy each time. With an empty Addr, UseWSDL false
// leads to Namespace as the URL, and UseWSDL true leads to Namespace followed by ?WSDL as the
// location of the description. A RemoteInterface that is passed in is configured in place and not
// copied, so the URL it had is replaced even when Addr is empty.
std::shared_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(bool UseWSDL, const QString& Addr,
                                                                      std::shared_ptr<RemoteInterface> HTTPRIO)
{
    // Covers a caller that arrives before the module has been registered, as the interface, its
    // SOAP action and its types have to be in the registry for the calls that follow. Once the
    // interface is found, Initialization is skipped, so the module counter is not raised again for
    // each client.
    if (!registry(QString::fromUtf8(Modulo)).interfaceOf(SiviraFullWebServiceSoap_Info()))
        Initialization();
    // Works on a copy because Addr is a const reference and the default may have to take its
    // place.
    QString endereco = Addr;
    // The default applies to an empty Addr alone. An Addr that is given is used as it stands: with
    // UseWSDL true, ?WSDL is not appended to it, so the caller has to pass the complete location.
    if (endereco.isEmpty())
        endereco = QString::fromUtf8(Namespace) + (UseWSDL ? QStringLiteral("?WSDL") : QString());
    // The test on HTTPRIO is evaluated before the move, and after the move HTTPRIO is empty, so
    // the code from here on must use rio. When nothing was passed, the new RemoteInterface belongs
    // to the Proxy alone once this function has returned.
    std::shared_ptr<RemoteInterface> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<RemoteInterface>();
    // There are two ways to name the endpoint. Either a WSDL description is given, from which
    // service and port select it, or the URL states it directly.
    if (UseWSDL) {
        // A RemoteInterface that was passed in may still hold a direct URL. Emptying it leaves the
        // WSDL location as the one address set by this branch.
        rio->setUrl({});
        rio->setWsdlLocation(endereco);
        // A WSDL document can describe several services, each with several ports, so both names
        // are needed to pick one, and they have to be spelled as in that document.
        rio->setService(QStringLiteral("SiviraFullWebService"));
        // The port's name ends in Soap12 and the interface's in Soap; the two are separate names,
        // and this one is looked for in the WSDL and not in the registry.
        rio->setPort(QStringLiteral("SiviraFullWebServiceSoap12"));
    } else {
        // WSDL location, service and port are not touched on this path, so a RemoteInterface that
        // arrives with such settings is not reset here.
        rio->setUrl(endereco);
    }
    // The caller receives the interface type and never the Proxy type. The Proxy shares ownership
    // of the RemoteInterface, so that object lives at least as long as the client does.
    return std::make_shared<Proxy>(std::move(rio));
}

// Fills the module's registry in a fixed sequence: the interfaces with their settings, then
// classes and arrays, and at the end the item names for list members. GetSiviraFullWebServiceSoap
// calls it on demand, so it has to tolerate being called when the work is already done.
void Initialization()
{
    // When the counter answers false, the function ends before it touches the registry, so
    // repeated calls do not enter everything again.
    if (!contador.initialize())
        return;
    // Modulo is the key under which GetSiviraFullWebServiceSoap looks for the interface. With
    // another key here, its test would look in a different registry.
    Registry& r = registry(QString::fromUtf8(Modulo));
    const QString ns = QString::fromUtf8(Namespace);
    // The description the Proxy methods pass to call is this same object, so the settings made
    // below and the calls refer to one interface.
    const InterfaceInfo& i = SiviraFullWebServiceSoap_Info();
    r.RegisterInterface(i, ns, QStringLiteral("utf-8"));
    // The word between percent signs stays in the string as a placeholder for the name of the
    // operation called: for Autenticar the action is Namespace, a slash and Autenticar. The slash
    // comes from this literal, so it must not be dropped on the model of a connector whose
    // Namespace ends in one.
    r.RegisterDefaultSOAPAction(i, ns + QStringLiteral("/%operationName%"));
    // Selects document style in place of RPC style for the messages. It is set for the interface
    // as a whole and so holds for all its operations.
    r.RegisterInvokeOptions(i, ioDocument);
    // the HTTP bindings: same namespace, no SOAP action, no invoke options
    r.RegisterInterface(SiviraFullWebServiceHttpGet_Info(), ns, QStringLiteral("utf-8"));
    r.RegisterInterface(SiviraFullWebServiceHttpPost_Info(), ns, QStringLiteral("utf-8"));
    // Links a C++ class to its schema name within ns, so that objects can be written and read by
    // type. The name is a string of its own and does not follow a renamed class. Classes used
    // inside others, such as Entrega within Viagem, get their own entries.
    r.RegisterXSClass(Viagem::staticClassInfo(), ns, QStringLiteral("Viagem"));
    r.RegisterXSClass(Entrega::staticClassInfo(), ns, QStringLiteral("Entrega"));
    r.RegisterXSClass(NotaFiscal::staticClassInfo(), ns, QStringLiteral("NotaFiscal"));
    r.RegisterXSClass(Item::staticClassInfo(), ns, QStringLiteral("Item"));
    // Two C++ classes stand for one schema type. The third argument is the registered name, which
    // differs between the two; the fourth is the external name used in messages. Retorno2
    // therefore appears as Retorno, the name that the derived class registers next. The SOAP
    // operations return the class with the suffix, the GET and POST lists the one without it.
    r.RegisterXSClass(Retorno2::staticClassInfo(), ns, QStringLiteral("Retorno2"), QStringLiteral("Retorno"));
    r.RegisterXSClass(Retorno::staticClassInfo(), ns, QStringLiteral("Retorno"));
    // Uses the same arrangement as Retorno2. The partners of this class and of
    // sgrCancelaProgramacaoResult2 are entered further down, after the other classes.
    r.RegisterXSClass(StatusVeiculo2::staticClassInfo(), ns, QStringLiteral("StatusVeiculo2"),
                      QStringLiteral("StatusVeiculo"));
    r.RegisterXSClass(sgrCancelaProgramacaoResult2::staticClassInfo(), ns,
                      QStringLiteral("sgrCancelaProgramacaoResult2"), QStringLiteral("sgrCancelaProgramacaoResult"));
    // Vectors are identified through typeOf, as they have no staticClassInfo, and are entered with
    // RegisterXSInfo. The type has to be that of the member itself: a vector of Entrega and a
    // vector of EntregaPlanejada are different types and have separate entries.
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<Entrega>>>(), ns, QStringLiteral("ArrayOfEntrega"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<NotaFiscal>>>(), ns, QStringLiteral("ArrayOfNotaFiscal"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<Item>>>(), ns, QStringLiteral("ArrayOfItem"));
    // One entry serves four operations, as ImportarVendedor, ImportarGerente, ImportarSupervisor
    // and ImportarPromotor all send a Pessoa.
    r.RegisterXSClass(Pessoa::staticClassInfo(), ns, QStringLiteral("Pessoa"));
    r.RegisterXSClass(Motorista::staticClassInfo(), ns, QStringLiteral("Motorista"));
    r.RegisterXSClass(Cliente::staticClassInfo(), ns, QStringLiteral("Cliente"));
    r.RegisterXSClass(Transportadora::staticClassInfo(), ns, QStringLiteral("Transportadora"));
    r.RegisterXSClass(Produto::staticClassInfo(), ns, QStringLiteral("Produto"));
    // A list member takes three registrations: the element class, the vector type and the item
    // name on the owning property. For Coordenadas these are CoordenadaRoteiro,
    // ArrayOfCoordenadaRoteiro and the ArrayItemName below. The other list members follow the same
    // scheme, with their item names gathered at the end of the function.
    r.RegisterXSClass(CoordenadaRoteiro::staticClassInfo(), ns, QStringLiteral("CoordenadaRoteiro"));
    r.RegisterXSClass(RoteiroViagem::staticClassInfo(), ns, QStringLiteral("RoteiroViagem"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<CoordenadaRoteiro>>>(), ns, QStringLiteral("ArrayOfCoordenadaRoteiro"));
    // The bracketed text is an option attached to the property, not a new name for it: the entries
    // of Coordenadas are elements called CoordenadaRoteiro. The inner quotes are part of the
    // string and have to stay.
    r.RegisterExternalPropName(RoteiroViagem::staticClassInfo(), QStringLiteral("Coordenadas"),
                               QStringLiteral("[ArrayItemName=\"CoordenadaRoteiro\"]"));
    r.RegisterXSClass(DestinatarioProgramacao::staticClassInfo(), ns, QStringLiteral("DestinatarioProgramacao"));
    // Class and schema name both begin with a small letter. XML names are case-sensitive, so a
    // capital in the string would name a different type.
    r.RegisterXSClass(programacao::staticClassInfo(), ns, QStringLiteral("programacao"));
    // The field table of this class binds its single member through AnyContent and not through an
    // element name. The layout of the content is therefore not fixed here, and whoever uses it has
    // to interpret it.
    r.RegisterXSClass(ReturnDataset::staticClassInfo(), ns, QStringLiteral("ReturnDataset"));
    // This class is the reply of two operations, sgrImportarProgramacao and
    // sgrAdicionarProgramacao, so a change to its fields affects both.
    r.RegisterXSClass(sgrAdicionarProgramacaoResult::staticClassInfo(), ns, QStringLiteral("sgrAdicionarProgramacaoResult"));
    r.RegisterXSClass(sgrEditarProgramacaoResult::staticClassInfo(), ns, QStringLiteral("sgrEditarProgramacaoResult"));
    // One row of the reply to sgrRetornaReservasCliente. Its NRCONTROLEPROGRAMACAO fields are
    // numbered 1 to 4 and then 6; there is none for 5, so code must not assume an unbroken run.
    r.RegisterXSClass(Table1::staticClassInfo(), ns, QStringLiteral("Table1"));
    // The name belongs to both an operation and a class. What is entered here is the class, the
    // wrapper around the list Table.
    r.RegisterXSClass(sgrRetornaReservasCliente::staticClassInfo(), ns, QStringLiteral("sgrRetornaReservasCliente"));
    r.RegisterXSClass(ItemDevolucao::staticClassInfo(), ns, QStringLiteral("ItemDevolucao"));
    r.RegisterXSClass(RetornoDevolucao::staticClassInfo(), ns, QStringLiteral("RetornoDevolucao"));
    r.RegisterXSClass(Indicadores::staticClassInfo(), ns, QStringLiteral("Indicadores"));
    r.RegisterXSClass(ItemAnomalia::staticClassInfo(), ns, QStringLiteral("ItemAnomalia"));
    r.RegisterXSClass(Anomalia::staticClassInfo(), ns, QStringLiteral("Anomalia"));
    r.RegisterXSClass(NotaEntregue::staticClassInfo(), ns, QStringLiteral("NotaEntregue"));
    // EntregaPlanejada has no list of its own, so the tree under ViagemPlanejada ends one level
    // down, whereas Viagem goes on from Entrega to NotaFiscal and Item. The two delivery classes
    // are not interchangeable.
    r.RegisterXSClass(EntregaPlanejada::staticClassInfo(), ns, QStringLiteral("EntregaPlanejada"));
    r.RegisterXSClass(ViagemPlanejada::staticClassInfo(), ns, QStringLiteral("ViagemPlanejada"));
    // Shares the external name ReturnDataset with the class entered above. Unlike Retorno and
    // Retorno2, these two are not related by inheritance: each derives directly from TRemotable
    // and has its own AnyContent member.
    r.RegisterXSClass(ReturnDataset2::staticClassInfo(), ns, QStringLiteral("ReturnDataset2"), QStringLiteral("ReturnDataset"));
    r.RegisterXSClass(sgrRetornaReservasClienteResult2::staticClassInfo(), ns, QStringLiteral("sgrRetornaReservasClienteResult2"),
                      QStringLiteral("sgrRetornaReservasClienteResult"));
    // This class and the next two derive from the ones with the suffix 2 and add no fields, so
    // both halves of a pair have the same content. The GET and POST lists name them as result
    // types, which is why they are entered although the Proxy methods do not return them.
    r.RegisterXSClass(sgrCancelaProgramacaoResult::staticClassInfo(), ns, QStringLiteral("sgrCancelaProgramacaoResult"));
    r.RegisterXSClass(sgrRetornaReservasClienteResult::staticClassInfo(), ns, QStringLiteral("sgrRetornaReservasClienteResult"));
    r.RegisterXSClass(StatusVeiculo::staticClassInfo(), ns, QStringLiteral("StatusVeiculo"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<Table1>>>(), ns, QStringLiteral("ArrayOfTable1"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<DestinatarioProgramacao>>>(), ns, QStringLiteral("ArrayOfDestinatarioProgramacao"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<ItemAnomalia>>>(), ns, QStringLiteral("ArrayOfItemAnomalia"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<EntregaPlanejada>>>(), ns, QStringLiteral("ArrayOfEntregaPlanejada"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<ItemDevolucao>>>(), ns, QStringLiteral("ArrayOfItemDevolucao"));
    // This vector is a member of none of the classes; it is itself the result of
    // ConsultaIndicadores. That is why no ArrayItemName entry for it follows below.
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<Indicadores>>>(), ns, QStringLiteral("ArrayOfIndicadores"));
    // From here on the array types come in pairs that share one external name, in the manner of
    // Retorno and Retorno2. The types without the suffix are the results named in the GET and POST
    // lists.
    r.RegisterXSInfo(typeOf<ArrayOfAnomalia>(), ns, QStringLiteral("ArrayOfAnomalia"));
    r.RegisterXSInfo(typeOf<ArrayOfAnomalia2>(), ns, QStringLiteral("ArrayOfAnomalia2"), QStringLiteral("ArrayOfAnomalia"));
    r.RegisterXSInfo(typeOf<ArrayOfNotaEntregue>(), ns, QStringLiteral("ArrayOfNotaEntregue"));
    r.RegisterXSInfo(typeOf<ArrayOfNotaEntregue2>(), ns, QStringLiteral("ArrayOfNotaEntregue2"), QStringLiteral("ArrayOfNotaEntregue"));
    r.RegisterXSInfo(typeOf<ArrayOfRetornoDevolucao>(), ns, QStringLiteral("ArrayOfRetornoDevolucao"));
    r.RegisterXSInfo(typeOf<ArrayOfRetornoDevolucao2>(), ns, QStringLiteral("ArrayOfRetornoDevolucao2"),
                     QStringLiteral("ArrayOfRetornoDevolucao"));
    // The property name has to be spelled as in the field table of its class, since the option is
    // attached by that text and a wrong spelling still compiles.
    r.RegisterExternalPropName(sgrRetornaReservasCliente::staticClassInfo(), QStringLiteral("Table"), QStringLiteral("[ArrayItemName=\"Table1\"]"));
    r.RegisterExternalPropName(programacao::staticClassInfo(), QStringLiteral("destinatarios"), QStringLiteral("[ArrayItemName=\"DestinatarioProgramacao\"]"));
    // Item names are set for a class and property together, because one property name can hold
    // different items. ItensDevolvidos contains ItemAnomalia elements in Anomalia but
    // ItemDevolucao elements in RetornoDevolucao, and Entregas contains EntregaPlanejada in
    // ViagemPlanejada but Entrega in Viagem.
    r.RegisterExternalPropName(Anomalia::staticClassInfo(), QStringLiteral("ItensDevolvidos"), QStringLiteral("[ArrayItemName=\"ItemAnomalia\"]"));
    r.RegisterExternalPropName(ViagemPlanejada::staticClassInfo(), QStringLiteral("Entregas"), QStringLiteral("[ArrayItemName=\"EntregaPlanejada\"]"));
    r.RegisterExternalPropName(RetornoDevolucao::staticClassInfo(), QStringLiteral("ItensDevolvidos"), QStringLiteral("[ArrayItemName=\"ItemDevolucao\"]"));
    // With the two entries that follow, this gives the nested form of a Viagem: Entregas contains
    // Entrega elements, their NotasFiscais contains NotaFiscal elements, and their Itens contains
    // Item elements.
    r.RegisterExternalPropName(Viagem::staticClassInfo(), QStringLiteral("Entregas"), QStringLiteral("[ArrayItemName=\"Entrega\"]"));
    r.RegisterExternalPropName(Entrega::staticClassInfo(), QStringLiteral("NotasFiscais"),
                               QStringLiteral("[ArrayItemName=\"NotaFiscal\"]"));
    r.RegisterExternalPropName(NotaFiscal::staticClassInfo(), QStringLiteral("Itens"), QStringLiteral("[ArrayItemName=\"Item\"]"));
}

// Counterpart of Initialization that works on the counter alone. The function itself withdraws no
// interface, class or array from the registry.
void Finalization()
{
    contador.finalize();
}

} // namespace WSIntegracaoRavex
