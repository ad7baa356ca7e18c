// The order in which the NF-e, CT-e and manifest modules register their types: a look-up by
// namespace and XML name answers the first record registered under that name, so the place of
// each record is part of what the service's clients see.
#include "transport_service/TransportService.h"
#include "transport_service/WSCargas.h"
#include "transport_service/WSCTe.h"
#include "transport_service/WSMDFe.h"
#include "transport_service/WSNFe.h"

#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace platform::soap;

namespace {

// Position is the content of this table: entry i must equal the name of the i-th record the module
// registered, so sorting it or grouping related names would make the order test fail. It holds 143
// names, which matches the 94 classes plus 49 arrays and enumerations that the start-up test
// expects of WSMDFe. Empresa stands at index 86 and Empresa2, which answers the same XML name, at
// index 122; swapping two such records in the module can change which one a look-up finds.
const char* const kOrdemRegistroMDFe[] = {
    "ArrayOfValePedagio", "ArrayOfVeiculo", "ArrayOfEquipamento", "ArrayOfCIOT", "ArrayOfMDFe",
    "TipoInclusaoPedagioBaseCalculoICMS", "TipoModalMDFe", "DirecaoViagemMultimodal", "TipoEmbarcacao",
    "ModoCompraValePedagioTarget", "TipoVeiculo", "TipoMotorista", "TipoCarroceria", "TipoRodado",
    "TipoPropriedadeVeiculo", "TipoProprietarioVeiculo", "StatusMDFe", "UnidadeMedida", "TipoCompraValePedagio",
    "TipoPessoa", "TipoModeloVeicularCarga", "TipoDocumentoRetorno", "ModalPropostaMultimodal",
    "TipoPropostaMultimodal", "TipoCobrancaMultimodal", "ArrayOfstring", "TipoComunicacaoRastreador2",
    "TipoComunicacaoRastreador", "CIOT2", "CIOT", "Banco2", "Banco", "Proprietario2", "Proprietario", "ArrayOfint",
    "Regiao2", "Pais2", "SegmentoVeiculo2", "SegmentoVeiculo", "TecnologiaRastreador2", "TecnologiaRastreador",
    "PaginacaoOfMDFeUBGeyIFJ2", "PaginacaoOfMDFeUBGeyIFJ", "ProtocoloMDFeManual2", "ProtocoloMDFeManual",
    "CentroResultado2", "CentroResultado", "ValePedagio2", "ValePedagio", "StreamBody", "MDFe2", "MDFe", "Empresa3",
    "Localidade2", "Localidade", "Equipamento2", "Equipamento", "Marca2", "Marca",
    "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU2", "RetornoOfPaginacaoOfMDFeUBGeyIFJ51p1vPsU",
    "RetornoOfStatusMDFeCgwIm_SdB2", "RetornoOfStatusMDFeCgwIm_SdB", "RetornoOfboolean2", "RetornoOfboolean",
    "RetornoOfstring2", "RetornoOfstring", "RetornoOfMDFeUBGeyIFJ2", "RetornoOfMDFeUBGeyIFJ",
    "RetornoOfProtocoloMDFeManualUBGeyIFJ2", "RetornoOfProtocoloMDFeManualUBGeyIFJ", "Certificado2", "Certificado",
    "Modelo2", "Modelo", "TipoContaBanco", "TipoPagamentoCIOT", "Escolaridade", "TipoParentesco", "EstadoCivil",
    "TipoFavorecidoCIOT", "IndicadorIE", "TipoServicoMultimodal", "ParametroRateioFormula",
    "TipoEmissaoCTeDocumentos", "RegimeTributario", "Empresa", "Pessoa2", "Pessoa", "Navio2", "Schedule2",
    "Schedule", "ArrayOfSchedule", "Viagem2", "TerminalPorto2", "ArrayOfAnexo", "MotoristaContato2", "Anexo2",
    "ArrayOfTerminalPorto", "MDFeAquaviario2", "MDFeAquaviario", "Porto2", "Porto", "Anexo", "TerminalPorto",
    "Navio", "Viagem", "MotoristaContato", "MesoRegiao2", "MesoRegiao", "OrgaoEmissorRG", "ArrayOfModeloVeicular",
    "EnderecoDadosComplementares2", "EnderecoDadosComplementares", "Endereco2", "Endereco", "Regiao", "Pais",
    "DadosBancarios2", "DadosBancarios", "ArrayOfMotoristaContato", "Empresa4", "Empresa2", "ArrayOfDadosBancarios",
    "Motorista2", "Motorista", "ArrayOfMotorista", "MDFeManual2", "MDFeManual", "Veiculo2", "Veiculo",
    "DivisaoCapacidadeModeloVeicular2", "DivisaoCapacidadeModeloVeicular", "ArrayOfDivisaoCapacidadeModeloVeicular",
    "ModeloVeicular2", "ModeloVeicular", "UnidadeDeMedida2", "UnidadeDeMedida", "TipoOperacao2", "TipoOperacao",
    "ArrayOfTipoOperacao", "GrupoPessoa2", "GrupoPessoa",
};

// Entries are the records' own names, not their XML names, so numbered variants appear as separate
// lines. ArrayOfNotaFiscal is at index 0 and ArrayOfNotaFiscal2, whose XML name is also
// ArrayOfNotaFiscal, at index 7; the distance between them is free to look odd, but their relative
// order is what a look-up by XML name depends on. A type added to the module has to be inserted
// here at the place where it is registered, not appended by habit.
const char* const kOrdemRegistroNFe[] = {
    "ArrayOfNotaFiscal", "ArrayOfNotaFiscalChave", "ArrayOfCanhoto", "ArrayOfVolume", "ArrayOfCanhotoAvulso",
    "ArrayOfTokenNF", "ArrayOfProtocolos", "ArrayOfNotaFiscal2", "ArrayOfComponenteAdicional",
    "ArrayOfDadosNotaFiscal", "TipoTomador", "TipoPropostaFeeder", "UnidadeMedida", "TipoPessoa", "StatusNfe",
    "TipoComponenteFrete", "RetornoSolicitacaoCancelamento", "TipoDocumentoAverbacao", "TipoPagamento",
    "FormaAverbacaoCTE", "TipoProprietarioVeiculo", "TipoCompraValePedagio", "ArrayOfDadosBancarios",
    "ArrayOfTipoOperacao", "ArrayOfModeloVeicular", "DirecaoViagemMultimodal", "TipoCobrancaMultimodal",
    "TipoPropostaMultimodal", "ModalPropostaMultimodal", "TipoContaBanco", "TipoModeloVeicularCarga",
    "RegimeTributario", "TipoEmissaoCTeDocumentos", "ParametroRateioFormula", "TipoServicoMultimodal", "IndicadorIE",
    "TipoPropriedadeContainer", "Certificado2", "Certificado", "StreamBody", "PaginacaoOfProtocolosVQbIXuKl2",
    "PaginacaoOfProtocolosVQbIXuKl", "PaginacaoOfNotaFiscal6G1AQy_Sx2", "PaginacaoOfNotaFiscal6G1AQy_Sx",
    "PaginacaoOfCanhoto6G1AQy_Sx2", "PaginacaoOfCanhoto6G1AQy_Sx", "PaginacaoOfCanhotoAvulso6G1AQy_Sx2",
    "PaginacaoOfCanhotoAvulso6G1AQy_Sx", "PaginacaoOfDadosNotaFiscalgj5B5PAD2", "PaginacaoOfDadosNotaFiscalgj5B5PAD",
    "DadosBancarios2", "DadosBancarios", "Banco2", "Banco", "GrupoPessoa2", "GrupoPessoa", "MesoRegiao2",
    "MesoRegiao", "Empresa3", "Empresa", "EnderecoDadosComplementares2", "EnderecoDadosComplementares", "Endereco2",
    "Endereco", "ArrayOfstring", "Localidade2", "Localidade", "Regiao2", "Regiao", "Pais2", "Pais",
    "TipoComunicacaoRastreador2", "TipoComunicacaoRastreador", "DadosNotaFiscal2", "DadosNotaFiscal",
    "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU2", "RetornoOfPaginacaoOfNotaFiscal6G1AQy_Sx51p1vPsU",
    "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU",
    "RetornoOfint2", "RetornoOfint", "RetornoOfstring2", "RetornoOfstring", "RetornoOfboolean2", "RetornoOfboolean",
    "Componente2", "Componente", "Protocolos4", "Protocolos", "RetornoOfCanhotoNotaFiscal6G1AQy_Sx2",
    "RetornoOfCanhotoNotaFiscal6G1AQy_Sx", "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX2",
    "RetornoOfRetornoSolicitacaoCancelamentoTRAZTvlX", "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU2",
    "RetornoOfPaginacaoOfCanhotoAvulso6G1AQy_Sx51p1vPsU", "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU2",
    "RetornoOfPaginacaoOfCanhoto6G1AQy_Sx51p1vPsU", "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU2",
    "RetornoOfPaginacaoOfDadosNotaFiscalgj5B5PAD51p1vPsU", "CanhotoNotaFiscal2", "CanhotoNotaFiscal",
    "NotaFiscalContabilizacao2", "NotaFiscalContabilizacao", "TipoCanhoto", "ClassificacaoNFe",
    "SituacaoDigitalizacaoCanhoto", "ComponenteAdicional2", "ComponenteAdicional", "FreteValor2", "FreteValor",
    "ValePedagio2", "ValePedagio", "ISS2", "ISS", "Lote2", "Lote", "Volume2", "Volume", "Equipamento2",
    "Equipamento", "ICMS2", "ICMS", "SituacaoCanhoto", "CanhotoAvulso2", "CanhotoAvulso", "Canhoto2", "Canhoto",
    "TipoPropriedadeVeiculo", "TipoRodado", "TipoCarroceria", "TipoParentesco", "TipoMotorista", "TipoServicoCarga",
    "TipoEmbarcacao", "TipoInclusaoPedagioBaseCalculoICMS", "Empresa4", "Empresa2", "ModoCompraValePedagioTarget",
    "TipoNotaFiscalIntegrada", "TokenNF2", "TokenNF", "NotaFiscalChave2", "NotaFiscalChave", "EstadoCivil",
    "TipoFilial", "SituacaoFilial", "ModalidadePagamentoFrete", "TipoFavorecidoCIOT", "TipoPagamentoCIOT", "Pessoa2",
    "Pessoa", "TipoVeiculo", "Marca2", "Marca", "Escolaridade", "TipoOperacaoNotaFiscal", "UsoMaterial",
    "SituacaoNFeSefaz", "Organizacao2", "Organizacao", "Filiais2", "Filiais", "ArrayOfOrganizacao", "ArrayOfProduto",
    "NotaFiscal3", "NotaFiscal", "PlanoDeConta2", "PlanoDeConta", "CentroResultado2", "CentroResultado",
    "ArrayOfFiliais", "EnderecoProduto2", "EnderecoProduto", "Filial2", "Filial", "ArrayOfEquipamento",
    "SegmentoVeiculo2", "SegmentoVeiculo", "TecnologiaRastreador2", "TecnologiaRastreador", "ArrayOfVeiculo",
    "Modelo2", "Modelo", "Proprietario2", "Proprietario", "MarcaProduto2", "MarcaProduto",
    "ArrayOfProdutoDivisaoCapacidade", "LinhaSeparacao2", "LinhaSeparacao", "FinalidadeProduto2",
    "FinalidadeProduto", "ProdutoDivisaoCapacidade2", "ProdutoDivisaoCapacidade", "ArrayOfLote", "Produto2",
    "Produto", "TipoEmbalagem2", "TipoEmbalagem", "ArrayOfMotoristaContato", "MotoristaContato2", "Anexo2",
    "ArrayOfMotorista", "ArrayOfCargaPedidoProduto", "CargaPedidoProduto2", "CargaPedidoProduto", "Porto2",
    "Averbacao2", "CentroCusto2", "ArrayOfAnexo", "Veiculo2", "Veiculo", "TipoContainer2", "Container2",
    "OrgaoEmissorRG", "Motorista2", "ArrayOfContainer", "NotaFiscal4", "NotaFiscal2", "TipoOperacao2",
    "TipoCargaEmbarcador2", "UnidadeDeMedida2", "ArrayOfDivisaoCapacidadeModeloVeicular", "ModeloVeicular2",
    "DivisaoCapacidadeModeloVeicular2", "TipoCargaEmbarcador", "Anexo", "TipoOperacao",
    "DivisaoCapacidadeModeloVeicular", "UnidadeDeMedida", "CentroCusto", "Porto", "Averbacao", "Motorista",
    "MotoristaContato", "ModeloVeicular", "Transbordo2", "Transbordo", "Navio2", "Navio", "ArrayOfTransbordo",
    "Pedido2", "Pedido", "PropostaComercial2", "PropostaComercial", "TerminalPorto2", "TerminalPorto", "Container",
    "TipoContainer", "Schedule2", "Schedule", "ArrayOfSchedule", "Viagem2", "Viagem",
};

// The group test further down cuts this same sequence after 100, 200 and 300 records, so the cuts
// fall between FaturasCTe2 and FaturasCTe, between Observacao3 and Observacao, and between
// ContaContabil and Viagem. A record added or moved here therefore also shifts the counts and the
// first and last names expected there; change both together.
const char* const kOrdemRegistroCTe[] = {
    "ArrayOfCTeAnterior", "ArrayOfDocumentosCTe", "ArrayOfCTeAnteriorNota", "ArrayOfCampoCCe",
    "ArrayOfCTeComplementar", "CamposCCe2", "ArrayOfCTeAverbacao", "ArrayOfCTe", "ArrayOfCTeFatura", "ArrayOfTitulo",
    "ArrayOfSituacaoCTe", "ArrayOfFaturas", "CamposCCe", "TipoImpressao", "TipoPagamento", "FormaAverbacaoCTE",
    "TipoAmbiente", "TipoDocumentoCTe", "TipoPropostaFeeder", "TipoSeguro", "OrgaoEmissorRG",
    "ArrayOfModeloVeicular", "IntegradoraAverbacao", "StatusAverbacaoCTe", "TipoAverbacaoCTe",
    "TipoDocumentoAnulacao", "UnidadeMedida2", "TipoPessoa", "StatusMDFe", "SeguradoraAverbacao",
    "SituacaoAverbacaoFechamento", "TipoCampoCCe", "StatusCCe", "OpcaoSimNao", "TipoProprietarioVeiculo", "TipoCTE",
    "TipoServico", "TipoTomador", "ArrayOfSchedule", "ArrayOfAnexo", "ArrayOfTipoOperacao", "ArrayOfContainer",
    "ArrayOfDivisaoCapacidadeModeloVeicular", "ArrayOfMotoristaContato", "ArrayOfDadosBancarios", "ArrayOfMotorista",
    "ResponsavelSeguro", "TipoContaBanco", "StreamBody", "TipoServicoMultimodal", "IndicadorIE",
    "ParametroRateioFormula", "TipoPropostaMultimodal", "TipoModeloVeicularCarga", "ModalPropostaMultimodal",
    "TipoCobrancaMultimodal", "ArrayOfMotorista2", "DadosBancarios2", "Anexo2", "MesoRegiao2", "MesoRegiao",
    "ArrayOfstring", "DadosDoMercante2", "DadosDoMercante", "CTeAnteriorNota2", "CTeAnteriorNota", "DocumentosCTe2",
    "DocumentosCTe", "TipoOperacao2", "TipoOperacao", "Schedule2", "Localidade2", "Regiao2", "Regiao", "Pais2",
    "TipoContainer2", "DivisaoCapacidadeModeloVeicular2", "DivisaoCapacidadeModeloVeicular", "ModeloVeicular2",
    "ModeloVeicular", "UnidadeDeMedida2", "UnidadeDeMedida", "TerminalPorto2", "Porto2", "ArrayOfint",
    "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTeComplementarpIzbOyUQ51p1vPsU",
    "PaginacaoOfCTepIzbOyUQ2", "PaginacaoOfCTepIzbOyUQ", "RetornoOfboolean2", "RetornoOfboolean",
    "PaginacaoOfCTeComplementarpIzbOyUQ2", "PaginacaoOfCTeComplementarpIzbOyUQ",
    "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTepIzbOyUQ51p1vPsU",
    "PaginacaoOfCTeAverbacaopIzbOyUQ2", "PaginacaoOfCTeAverbacaopIzbOyUQ",
    "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfCTeAverbacaopIzbOyUQ51p1vPsU",
    "FaturasCTe2", "FaturasCTe", "RequestAnulacaoGerencial2", "RequestAnulacaoGerencial",
    "RetornoIntegracaoPagamento2", "RetornoIntegracaoPagamento", "PaginacaoOfCTeFaturapIzbOyUQ2",
    "PaginacaoOfCTeFaturapIzbOyUQ", "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU2",
    "RetornoOfPaginacaoOfCTeFaturapIzbOyUQ51p1vPsU", "RetornoOfDocumentosCTepIzbOyUQ2",
    "RetornoOfDocumentosCTepIzbOyUQ", "RetornoOfFaturasCTepIzbOyUQ2", "RetornoOfFaturasCTepIzbOyUQ",
    "PaginacaoOfTitulopIzbOyUQ2", "PaginacaoOfTitulopIzbOyUQ", "RetornoOfPaginacaoOfint51p1vPsU2",
    "RetornoOfPaginacaoOfint51p1vPsU", "RetornoOfCTepIzbOyUQ2", "RetornoOfCTepIzbOyUQ",
    "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU2", "RetornoOfPaginacaoOfTitulopIzbOyUQ51p1vPsU", "PaginacaoOfint2",
    "PaginacaoOfint", "RetornoOfstring2", "RetornoOfstring", "RetornoOfArrayOfSituacaoCTepIzbOyUQ2",
    "RetornoOfArrayOfSituacaoCTepIzbOyUQ", "RetornoOfCTe_S2VakUsz2", "RetornoOfCTe_S2VakUsz", "CTeAverbacao2",
    "CTeAverbacao", "CCe2", "CCe", "CTeComplementar3", "CTeComplementar", "CampoCCe2", "CampoCCe", "CTeAnterior2",
    "CTeAnterior", "EnderecoDadosComplementares2", "EnderecoDadosComplementares", "Pais", "Endereco2", "Endereco",
    "Motorista3", "Localidade", "Motorista", "SituacaoFatura", "Faturas2", "Faturas", "CTeFatura2", "CTeFatura",
    "DirecaoViagemMultimodal", "Viagem2", "TipoEmbarcacao", "Navio2", "StatusTitulo", "Titulo2", "Titulo",
    "TipoPropriedadeVeiculo", "TipoRodado", "ModoCompraValePedagioTarget", "ModeloNotaFiscal", "TipoOutroDocumento",
    "UnidadeDeMedidaCTeAereo", "TipoTrafego", "SituacaoDocumento", "SituacaoCTe2", "SituacaoCTe",
    "InformacaoManuseio", "FerroviaResponsavel", "TipoCarroceria", "TipoDocumentoRetorno",
    "TipoPropriedadeContainer", "Container2", "Escolaridade", "TipoPagamentoCIOT", "RegimeTributario", "Empresa2",
    "TipoEmissaoCTeDocumentos", "TipoFavorecidoCIOT", "Pessoa2", "TipoModal", "TipoComponenteFrete", "TipoVeiculo",
    "SituacaoCTeSefaz", "EstadoCivil", "TipoParentesco", "MotoristaContato2", "TipoMotorista", "Motorista4",
    "Container", "ModalDutoviario2", "ModalDutoviario", "InformacaoModal2", "InformacaoModal",
    "ArrayOfOutroDocumento", "ArrayOfProdutoPerigoso", "ArrayOfQuantidadeCarga", "Observacao3", "Observacao",
    "ArrayOfNFe", "ArrayOfNotaFiscal", "ArrayOfObservacao", "InformacaoCarga2", "InformacaoCarga", "ArrayOfCTe2",
    "DadosCTes2", "DadosCTes", "ArrayOfPedido", "Ocorrencia2", "Ocorrencia", "Pedido2", "Pedido",
    "ArrayOfDocumentoAnterior", "ArrayOfDocumentoAnteriorPapel", "Duplicata2", "Duplicata",
    "ArrayOfModalAquaviarioContainer", "CTeAnulacao2", "CTeAnulacao", "CTeComplementar4", "CTeComplementar2",
    "CTeSubstituicao2", "CTeSubstituicao", "ProdutoPerigoso2", "ProdutoPerigoso", "QuantidadeCarga2",
    "QuantidadeCarga", "UnidadeMedida3", "UnidadeMedida", "OutroDocumento2", "OutroDocumento",
    "ModalMultimodalContainerDocumento2", "ModalMultimodalContainerDocumento", "NFe2", "NFe", "NotaFiscal2",
    "NotaFiscal", "ApoliceSeguro2", "ApoliceSeguro", "Seguradora2", "Seguradora", "ArrayOfDadosAverbacao",
    "RetornoOfArrayOfDadosAverbacao_S2VakUsz2", "RetornoOfArrayOfDadosAverbacao_S2VakUsz", "DadosAverbacao2",
    "DadosAverbacao", "Seguro2", "Seguro", "ArrayOfTokenCte", "TokenCte2", "TokenCte",
    "ArrayOfModalMultimodalContainerDocumento", "DocumentoAnterior2", "DocumentoAnterior", "DocumentoAnteriorPapel2",
    "DocumentoAnteriorPapel", "ArrayOfModalAereoManuseio", "ModalAereo2", "ModalAereo",
    "ModalAquaviarioContainerDocumento2", "ModalAquaviarioContainerDocumento", "ArrayOfSeguro", "CTe3", "CTe",
    "ArrayOfModalAquaviarioContainerDocumento", "ModalAquaviarioContainer2", "ModalAquaviarioContainer",
    "ModalFerroviarioFerrovia2", "ModalFerroviarioFerrovia", "ArrayOfModalMultimodalContainer", "ModalMultimodal2",
    "ModalMultimodal", "ModalMultimodalContainer2", "ModalMultimodalContainer", "ArrayOfModalFerroviarioFerrovia",
    "ModalFerroviario2", "ModalFerroviario", "ModalAereoManuseio2", "ModalAereoManuseio",
    "ArrayOfModalAquaviarioBalsa", "ModalAquaviario2", "ModalAquaviario", "ModalAquaviarioBalsa2",
    "ModalAquaviarioBalsa", "CentroResultado3", "ArrayOfContaContabil", "Protocolos2", "Protocolos", "Empresa",
    "Observacao4", "Observacao2", "ICMS2", "ArrayOfObservacao2", "CTe4", "CTe2", "ContaContabil2", "CentroResultado",
    "ContaContabil", "Viagem", "Navio", "Porto", "Anexo", "TipoContainer", "Motorista2", "MotoristaContato",
    "Certificado2", "Certificado", "Pessoa", "DadosBancarios", "Banco2", "Banco", "Schedule", "TerminalPorto",
    "GrupoPessoa2", "GrupoPessoa", "TipoComunicacaoRastreador2", "TipoComunicacaoRastreador", "Equipamento2",
    "Marca2", "TecnologiaRastreador2", "Proprietario2", "ArrayOfVeiculo", "ModalRodoviario2", "ModalRodoviario",
    "SegmentoVeiculo2", "Proprietario", "SegmentoVeiculo", "TecnologiaRastreador", "Marca", "Equipamento", "Modelo2",
    "Modelo", "ArrayOfComponenteAdicional", "ComponenteAdicional2", "Componente2", "FreteValor2", "ICMS", "ISS2",
    "ISS", "ArrayOfEquipamento", "Veiculo2", "Veiculo", "CentroResultado4", "CentroResultado2", "FreteValor",
    "ComponenteAdicional", "Componente",
};

// Gives the names of one module's records in registration order, one entry per record and without
// removing repeats, so the result can be compared index by index with the tables above.
QStringList nomesRegistrados(const QString& modulo)
{
    // The start-up has to run before the registry is read, so that a case run alone in its process
    // still finds the records. The order test calls this helper once per module, which repeats the
    // start-up three times in one process; its size comparison holds only while a repeated
    // start-up adds no second copy of the records.
    transport_service::InicializaModulos();
    QStringList nomes;
    for (const TypeRegistration& t : registry(modulo).types())
        nomes << t.name;
    return nomes;
}

// The array is taken by reference so that N is deduced from the initializer. A table can grow or
// shrink without a count to maintain, and the trailing comma in each table adds no element.
// Passing a plain pointer would lose the length and would not compile here.
template <size_t N>
QStringList lista(const char* const (&nomes)[N])
{
    QStringList l;
    for (const char* n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

// Counts the array-typed fields a record declares itself, and only for classes that derive
// directly from TRemotable. A class that extends another record counts as 0, even if it adds array
// fields, so what its base declares is not counted a second time through it.
int nomesDeItem(const TypeRegistration& t)
{
    // Array and enumeration records carry no class, so the null test must come first; the base
    // comparison would otherwise dereference a null pointer.
    if (!t.cls || t.cls->base != &TRemotable::staticClassInfo())
        return 0;
    int n = 0;
    // Looks at the kind of the field's type as declared, without following `inner` as the
    // reachability walk below does. A direct field list of two arrays and three strings gives 2.
    // Each field must have a type, since the pointer is not tested.
    for (const Field& f : t.cls->fields)
        n += f.type->kind == Kind::Array ? 1 : 0;
    return n;
}

} // namespace

TEST(TransportServiceOrdem, CadaModuloRegistraOsTiposNaOrdemDoServico)
{
    // Pairs a module with its expected sequence, already converted to QStringList so that both
    // sides of the comparison have the same type and a failure prints readable names.
    struct Caso {
        const char* modulo;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"WSMDFe", lista(kOrdemRegistroMDFe)},
        {"WSNFe", lista(kOrdemRegistroNFe)},
        {"WSCTe", lista(kOrdemRegistroCTe)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modulo);
        const QStringList nomes = nomesRegistrados(QString::fromLatin1(c.modulo));
        // The sizes must agree before the loop, because the loop indexes the expected list with
        // the bounds of the actual one. A mismatch ends the whole test here, so the modules that
        // follow in the table are not compared in that run.
        ASSERT_EQ(nomes.size(), c.esperado.size());
        // Differences are reported without stopping, each with its index. Two swapped neighbours
        // give two failures, while one record moved from index 10 to index 50 shifts those in
        // between and gives a run of failures from 10 to 50; the first index reported is the place
        // to start looking.
        for (qsizetype i = 0; i < nomes.size(); ++i)
            EXPECT_EQ(nomes[i], c.esperado[i]) << "registro " << i;
    }
}

// The numbered element classes that answer a plain XML name: registered under their own name
// with that XML name beside it, every other element class under its XML name alone.
TEST(TransportServiceOrdem, ClassesDeElementoNumeradasLevamONomeXmlAParte)
{
    // One expectation: in the registry of `modulo`, the record called `nome` must carry exactly
    // `externo` as its external name. The module is part of the key because the same record name,
    // such as Empresa2, is looked up in more than one registry.
    struct Caso {
        const char* modulo;
        const char* nome;
        const char* externo;
    };
    // The rows show that the XML name cannot be worked out by cutting trailing digits. Pedido4
    // answers to Pedido, so there the 4 is a numbering suffix, but the 5 that ends
    // PaginacaoOfProtocolosoGuvdyq5 belongs to the XML name itself. Code that strips digits
    // blindly would pass the first kind of row and break the second.
    const Caso casos[] = {
        {"WSMDFe", "Empresa2", "Empresa"},
        {"WSNFe", "NotaFiscal2", "NotaFiscal"},
        {"WSNFe", "Empresa2", "Empresa"},
        {"WSNFe", "ArrayOfNotaFiscal2", "ArrayOfNotaFiscal"},
        {"WSMDFe", "Motorista", ""},
        {"WSNFe", "NotaFiscal", ""},
        {"WSCargas", "Veiculo2", "Veiculo"},
        {"WSCargas", "Pedido4", "Pedido"},
        // XML names that end in a digit: the element class bears the XML name itself
        {"WSCargas", "PaginacaoOfProtocolosoGuvdyq5", ""},
        {"WSCargas", "RetornoOfArrayOfDocumentacaooGuvdyq5", ""},
        {"WSCargas", "RetornoOfArrayOfRateioFreteProdutoknUzgH84", ""},
    };
    transport_service::InicializaModulos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modulo) + " " + c.nome);
        const TypeRegistration* achado = nullptr;
        // A linear search by the record's own name; with no break, the last match would win if a
        // name occurred twice. The pointer kept in `achado` is used after the loop, so types()
        // must hand out the registry's own records and not a temporary copy, and nothing may
        // register more types in between.
        for (const TypeRegistration& t : registry(QString::fromLatin1(c.modulo)).types())
            if (t.name == QString::fromLatin1(c.nome))
                achado = &t;
        // Stops the test when the record is missing, before the next line dereferences the
        // pointer. The rows after it are then not checked in that run.
        ASSERT_TRUE(achado);
        EXPECT_EQ(achado->externalName, QString::fromLatin1(c.externo));
    }
}

// The CT-e types come in four groups: classes, enumerations or arrays and item names per group.
TEST(TransportServiceOrdem, CTeRegistraOsTiposEmQuatroGrupos)
{
    // A run of consecutive records: its length, how many of them are classes, the sum of
    // nomesDeItem over them, and the names at both ends. The arrays and enumerations are not
    // stored, being the remainder: 100 records with 43 classes leave 57.
    struct Grupo {
        int registros, classes, itens;
        const char* primeiro;
        const char* ultimo;
    };
    // The rows must stay in registration order, since each starts where the previous one ended.
    // The lengths add up to 349 and the classes to 43 + 68 + 81 + 46 = 238; the remainders 57, 32,
    // 19 and 3 give 111. Those are the totals the start-up test expects of WSCTe, so a change here
    // has to be matched there.
    const Grupo grupos[] = {
        {100, 43, 8, "ArrayOfCTeAnterior", "FaturasCTe2"},
        {100, 68, 9, "FaturasCTe", "Observacao3"},
        {100, 81, 27, "Observacao", "ContaContabil"},
        {49, 46, 9, "Viagem", "Componente"},
    };
    transport_service::InicializaModulos();
    const std::vector<TypeRegistration>& tipos = registry(QStringLiteral("WSCTe")).types();
    // Index of the current group's first record. It takes the values 0, 100, 200 and 300, and ends
    // at 349.
    size_t inicio = 0;
    for (const Grupo& g : grupos) {
        SCOPED_TRACE(g.primeiro);
        // Guards all the indexing below, including the first and last names read after the loop.
        // With too few records the test ends here instead of reading past the end of the vector.
        ASSERT_LE(inicio + g.registros, tipos.size());
        int classes = 0, itens = 0;
        for (size_t i = inicio; i < inicio + g.registros; ++i) {
            classes += tipos[i].cls ? 1 : 0;
            // Adds up array fields, not records: one class with three of them contributes 3, so
            // this total is independent of the class count and can change when only a field's type
            // changes.
            itens += nomesDeItem(tipos[i]);
        }
        EXPECT_EQ(classes, g.classes);
        EXPECT_EQ(itens, g.itens);
        EXPECT_EQ(tipos[inicio].name, QString::fromLatin1(g.primeiro));
        // The minus one is valid because each group holds at least one record. Checking both ends
        // as well as the counts catches a record that crossed a boundary in exchange for another
        // of the same sort, which would leave the counts equal.
        EXPECT_EQ(tipos[inicio + g.registros - 1].name, QString::fromLatin1(g.ultimo));
        inicio += g.registros;
    }
    // The check inside the loop only proves there are enough records. This one catches extra
    // records registered after the last group.
    EXPECT_EQ(inicio, tipos.size());
}

namespace {

// Every class, array and enumeration a value of type `t` can hold, through its properties.
void alcancaveis(const ValueType* t, std::set<const ClassInfo*>& classes, std::set<const ValueType*>& outros)
{
    // Wrapper types are peeled off until the type that has no `inner`, so it is the wrapped type
    // that gets recorded and later looked up, not the wrapper. The loop also accepts a null `t`,
    // which lets callers pass an absent result or item type without testing it.
    while (t && t->inner)
        t = t->inner;
    if (!t)
        return;
    if (t->kind == Kind::Object) {
        const ClassInfo* c = t->objectClass();
        // The class is inserted before its fields are walked, and a class already in the set ends
        // the branch. This is what makes the recursion finish on types that refer to themselves:
        // for a class holding an array of its own type, the second arrival returns at once.
        if (!c || !classes.insert(c).second)
            return;
        // Inherited fields count as well, so the walk climbs the bases up to TRemotable, or to the
        // end of the chain. The bases themselves are not put in the set: a base class is required
        // to be registered only if some field, parameter or result uses it directly.
        for (const ClassInfo* k = c; k && k != &TRemotable::staticClassInfo(); k = k->base)
            for (const Field& f : k->fields)
                alcancaveis(f.type, classes, outros);
    } else if (t->kind == Kind::Array || t->kind == Kind::Enumeration) {
        // The same guard against repeats, keyed by the address of the type description. For an
        // array the walk goes on to its element type. Kinds other than objects, arrays and
        // enumerations are left out, so plain values are not expected to have a registered name.
        if (outros.insert(t).second)
            alcancaveis(t->item, classes, outros);
    }
}

} // namespace

// Whatever an operation sends or receives, down to the last nested record, is registered: the
// serializer never meets a type of these modules it cannot name.
TEST(TransportServiceOrdem, TudoOQueUmaOperacaoAlcancaEstaRegistrado)
{
    // `info` points to the function that returns the interface description, so the description is
    // asked for inside the loop, after the start-up has run, and not while this table is being
    // built.
    struct Caso {
        const char* modulo;
        const InterfaceInfo& (*info)();
    };
    const Caso casos[] = {
        {"WSCargas", WSCargas::ICargas_Info},
        {"WSNFe", WSNFe::INFe_Info},
        {"WSCTe", WSCTe::ICTe_Info},
        {"WSMDFe", WSMDFe::IMDFe_Info},
    };
    transport_service::InicializaModulos();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modulo);
        // Both sets start empty for each module. Sharing them across modules would demand that one
        // module's registry name the types reached from another's operations.
        std::set<const ClassInfo*> classes;
        std::set<const ValueType*> outros;
        // Parameters and results are the starting points; anything else in the sets was reached
        // through their fields or array items. A registered type that no operation reaches is not
        // examined here, so this test finds missing registrations but not superfluous ones.
        for (const OperationDecl& op : c.info().operations) {
            for (const ParamDecl& p : op.params)
                alcancaveis(p.type, classes, outros);
            alcancaveis(op.result, classes, outros);
        }
        const Registry& r = registry(QString::fromLatin1(c.modulo));
        // Keeps the test from passing without checking anything: if the interface listed no
        // operations or the walk stopped early, the loops below would have nothing to look up and
        // would succeed. The bound is a loose floor, far below the 94 classes expected of WSMDFe,
        // the smallest module.
        EXPECT_GT(classes.size(), 10u);
        for (const ClassInfo* k : classes)
            EXPECT_TRUE(r.xmlNameOf(*k)) << k->name;
        // These types are reported by the number of their kind, which tells an array from an
        // enumeration but does not identify the type; the trace above narrows it down to the
        // module.
        for (const ValueType* t : outros)
            EXPECT_TRUE(r.xmlNameOf(*t)) << int(t->kind);
    }
}
