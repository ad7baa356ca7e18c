/*
 * Describes the invoice service to the SOAP registry: its two operations with their parameters,
 * and the two result classes that carry the reply. InvoiceCareServicesSoap_Info supplies the
 * description, and the first Initialization registers it together with text encoding, action and
 * calling style. Nothing here creates a proxy or sends a request.
 */
#include "connectors/InvoiceCareServices1.h"

namespace InvoiceCareServices1 {

using namespace platform::soap;

KORVA_SOAP_FIELDS(ObterDadosNFeResult, TRemotable, field<&ObterDadosNFeResult::Conteudo>(AnyContent))
KORVA_SOAP_FIELDS(ObterListagemNFeResult, TRemotable, field<&ObterListagemNFeResult::Conteudo>(AnyContent))

const InterfaceInfo& InvoiceCareServicesSoap_Info()
{
    // Built on the first call and shared afterwards; only Password is marked secret.
    static const InterfaceInfo info{
        "InvoiceCareServicesSoap", Modulo,
        {
            {"ObterDadosNFe",
             {param<QString>("userName"), secretParam<QString>("Password"), param<QString>("chaveNFe")},
             result<std::unique_ptr<ObterDadosNFeResult>>()},
            {"ObterListagemNFe",
             {param<QString>("userName"), secretParam<QString>("Password"), param<int>("tipoNfe"),
              param<QString>("PeriodoMesAno")},
             result<std::unique_ptr<ObterListagemNFeResult>>()},
        }};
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
    const QString ns = QString::fromUtf8(Namespace);
    r.RegisterInterface(InvoiceCareServicesSoap_Info(), ns, QStringLiteral("utf-8"));
    // The namespace ends in a slash, so the operation name can follow it directly.
    r.RegisterDefaultSOAPAction(InvoiceCareServicesSoap_Info(), ns + QStringLiteral("%operationName%"));
    r.RegisterInvokeOptions(InvoiceCareServicesSoap_Info(), ioDocument);
    r.RegisterXSClass(ObterDadosNFeResult::staticClassInfo(), ns, QStringLiteral("ObterDadosNFeResult"));
    r.RegisterXSClass(ObterListagemNFeResult::staticClassInfo(), ns, QStringLiteral("ObterListagemNFeResult"));
}

void Finalization()
{
    contador.finalize();
}

} // namespace InvoiceCareServices1
