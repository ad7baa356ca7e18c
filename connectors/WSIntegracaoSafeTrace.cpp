/*
 * Gives a load report's objects their SOAP element names and describes the LeitorCarnesWS
 * interface to the module's registry. The field tables build up from the innermost object:
 * loteDesossa sits in caixa, caixa and entrada in pedido, pedido in romaneio. Initialization hands
 * the one static descriptor from LeitorCarnesWS_Info to the registry, behind a counter it shares
 * with Finalization. The single operation exchanges plain strings, so none of the mapped classes
 * appears in its signature and no type is registered here, unlike in WS_CEP and WS_MDE.
 */
#include "connectors/WSIntegracaoSafeTrace.h"

namespace WSIntegracaoSafeTrace {

using namespace platform::soap;

// Each entry ties a member pointer to an element name. The compiler checks the pointer but not the
// string, so renaming a member must leave the string as it is. The name loteDesossa stands for an
// owned object in caixa but for plain text in entrada.
KORVA_SOAP_FIELDS(loteDesossa, TRemotable, field<&loteDesossa::inter>("inter"))

KORVA_SOAP_FIELDS(caixa, TRemotable,
    field<&caixa::codigoArquivo>("codigoArquivo"),
    field<&caixa::numeroPedido>("numeroPedido"),
    field<&caixa::codigoProduto>("codigoProduto"),
    field<&caixa::nomeProduto>("nomeProduto"),
    field<&caixa::pesoLiquidoProduto>("pesoLiquidoProduto"),
    field<&caixa::idCaixa>("idCaixa"),
    field<&caixa::dataDesossa>("dataDesossa"),
    field<&caixa::loteDesossa>("loteDesossa"),
    field<&caixa::sifFrigorifico>("sifFrigorifico"),
    field<&caixa::numeroNota>("numeroNota"),
    field<&caixa::palete>("palete"),
    field<&caixa::cnpjDestino>("cnpjDestino"))

KORVA_SOAP_FIELDS(entrada, TRemotable,
    field<&entrada::codigoArquivo>("codigoArquivo"),
    field<&entrada::numeroPedido>("numeroPedido"),
    field<&entrada::dataAbate>("dataAbate"),
    field<&entrada::loteAbate>("loteAbate"),
    field<&entrada::sequencialAbateLote>("sequencialAbateLote"),
    field<&entrada::sexo>("sexo"),
    field<&entrada::idBanda>("idBanda"),
    field<&entrada::qtdeDentes>("qtdeDentes"),
    field<&entrada::acabamento>("acabamento"),
    field<&entrada::pesoCarcacaQuente>("pesoCarcacaQuente"),
    field<&entrada::dataDesossa>("dataDesossa"),
    field<&entrada::loteDesossa>("loteDesossa"),
    field<&entrada::nomeQuarto>("nomeQuarto"),
    field<&entrada::sifFrigorifico>("sifFrigorifico"),
    field<&entrada::razaosocialFrigorifico>("razaosocialFrigorifico"),
    field<&entrada::cnpjFrigorifico>("cnpjFrigorifico"),
    field<&entrada::ufFrigorifico>("ufFrigorifico"),
    field<&entrada::municipioFrigorifico>("municipioFrigorifico"),
    field<&entrada::nomePropriedade>("nomePropriedade"),
    field<&entrada::razaoSocialPropriedade>("razaoSocialPropriedade"),
    field<&entrada::cnpjPropriedade>("cnpjPropriedade"),
    field<&entrada::ufPropriedade>("ufPropriedade"),
    field<&entrada::nirfPropriedade>("nirfPropriedade"),
    field<&entrada::municipioPropriedade>("municipioPropriedade"),
    field<&entrada::latitudePropriedade>("latitudePropriedade"),
    field<&entrada::longitudePropriedade>("longitudePropriedade"),
    field<&entrada::CAR>("CAR"),
    field<&entrada::codPropriedade>("codPropriedade"),
    field<&entrada::nfPropriedade>("nfPropriedade"),
    field<&entrada::GTA>("GTA"),
    field<&entrada::sifDesossa>("sifDesossa"))

KORVA_SOAP_FIELDS(pedido, TRemotable,
    field<&pedido::tipoProteina>("tipoProteina"),
    field<&pedido::numeroPedido>("numeroPedido"),
    field<&pedido::emailRetorno>("emailRetorno"),
    field<&pedido::sifFrigorifico>("sifFrigorifico"),
    field<&pedido::siglaWebService>("siglaWebService"),
    field<&pedido::entradas>("entradas"),
    field<&pedido::caixas>("caixas"))

KORVA_SOAP_FIELDS(romaneio, TRemotable, field<&romaneio::pedidos>("pedidos"))

const InterfaceInfo& LeitorCarnesWS_Info()
{
    // Built on the first call and shared from then on. The first "xml" names the operation, the
    // second its first parameter; senha is the one declared with secretParam.
    static const InterfaceInfo info{
        "LeitorCarnesWS", Modulo,
        {
            {"xml", {param<QString>("xml"), param<QString>("codigoEmpresa"), secretParam<QString>("senha")},
             result<QString>()},
        }};
    return info;
}

namespace {
// Local to this source file; WS_CEP and WS_MDE each hold their own counter under the same name.
ModuleCounter contador;
}

void Initialization()
{
    // When the counter answers false, this call leaves the registry untouched.
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    r.RegisterInterface(LeitorCarnesWS_Info(), QString::fromUtf8(Namespace), QStringLiteral("UTF-8"));
    r.RegisterDefaultSOAPAction(LeitorCarnesWS_Info(), QString());
    // Sets document style for this interface; WS_CEP and WS_MDE register no invoke option.
    r.RegisterInvokeOptions(LeitorCarnesWS_Info(), ioDocument);
}

void Finalization()
{
    contador.finalize();
}

} // namespace WSIntegracaoSafeTrace
