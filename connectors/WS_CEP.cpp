/*
 * Describes the ISDMCep address lookup to the SOAP registry and names the elements of its
 * CepStruct records. ISDMCep_Info joins the shared data-provider operations with the two lookups,
 * and Initialization registers that description together with the record and array types the
 * lookups return. No proxy is built here, so the module ends at registration.
 */
#include "connectors/WS_CEP.h"

#include "connectors/DataProvider.h"

namespace WS_CEP {

using namespace platform::soap;

KORVA_SOAP_FIELDS(CepStruct, TRemotable,
    field<&CepStruct::cod_munic>("cod_munic"),
    field<&CepStruct::cep>("cep"),
    field<&CepStruct::endereco>("endereco"),
    field<&CepStruct::uf>("uf"),
    field<&CepStruct::nome_munic>("nome_munic"),
    field<&CepStruct::bairro>("bairro"))

const InterfaceInfo& ISDMCep_Info()
{
    // The lambda lets the operation list be extended before the descriptor becomes const. The
    // shared operations come first and the two lookups after them; it runs once, on the first
    // call.
    static const InterfaceInfo info = [] {
        InterfaceInfo i{"ISDMCep", Modulo, connectors::OperacoesDataProvider()};
        i.operations.insert(i.operations.end(), {
            {"ConsultaCep", {secretParam<QString>("pHashAut"), param<QString>("cep"), param<QString>("pInfo")},
             result<CepStructArray>()},
            {"ConsultaEndereco",
             {secretParam<QString>("pHashAut"), param<QString>("endereco"), param<QString>("bairro"),
              param<QString>("nome_munic"), param<QString>("uf"), param<int>("limit"), param<QString>("pInfo")},
             result<CepStructArray>()},
        });
        return i;
    }();
    return info;
}

namespace {
ModuleCounter contador;
}

void Initialization()
{
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    r.RegisterInterface(ISDMCep_Info(), QStringLiteral("urn:U_SDM-ISDMCep"), QStringLiteral("utf-8"));
    r.RegisterDefaultSOAPAction(ISDMCep_Info(), QStringLiteral("urn:U_SDM-ISDMCep#%operationName%"));
    // Both lookups return CepStructArray, so the element class and the array type are each
    // registered, under a namespace other than the interface's own.
    r.RegisterXSClass(CepStruct::staticClassInfo(), QStringLiteral("urn:ActionWebService"), QStringLiteral("CepStruct"));
    r.RegisterXSInfo(typeOf<CepStructArray>(), QStringLiteral("urn:ActionWebService"), QStringLiteral("CepStructArray"));
}

void Finalization()
{
    contador.finalize();
}

} // namespace WS_CEP
