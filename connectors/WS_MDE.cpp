/*
 * Client side of the ISDM service, which answers queries about fiscal notes and whether their XML
 * is stored. GetISDM registers the interface if needed, chooses the address, sets up a
 * RemoteInterface and wraps it in an ISDMProxy. Each proxy method then passes the addresses of its
 * arguments and of a result variable to invoke, along with the descriptor from ISDM_Info and the
 * operation's name. Descriptor and proxy must therefore agree on names, parameter order and types.
 */
#include "connectors/WS_MDE.h"

#include "connectors/DataProvider.h"
#include "connectors/EnderecoServico.h"

#include "platform/soap/Registry.h"

namespace WS_MDE {

using namespace platform::soap;

// The strings are the element names and are not checked against the members, so a renamed member
// must keep its string.
KORVA_SOAP_FIELDS(NFeStruct, TRemotable,
    field<&NFeStruct::chave>("chave"),
    field<&NFeStruct::situacao>("situacao"),
    field<&NFeStruct::serie>("serie"),
    field<&NFeStruct::dtautorizacao>("dtautorizacao"),
    field<&NFeStruct::dtemissao>("dtemissao"),
    field<&NFeStruct::dtcancelamento>("dtcancelamento"),
    field<&NFeStruct::docdestinatario>("docdestinatario"),
    field<&NFeStruct::nomedestinatario>("nomedestinatario"),
    field<&NFeStruct::cnpj>("cnpj"),
    field<&NFeStruct::nnf>("nnf"),
    field<&NFeStruct::codnf>("codnf"),
    field<&NFeStruct::xmldestinatario>("xmldestinatario"),
    field<&NFeStruct::eventos>("eventos"),
    field<&NFeStruct::email>("email"))

const InterfaceInfo& ISDM_Info()
{
    static const InterfaceInfo info = [] {
        InterfaceInfo i{"ISDM", Modulo, connectors::OperacoesDataProvider()};
        // The proxy passes arguments by position. For ConsultaNotasDestinadas both sides hold six
        // in the order grupo, cnpj, datainicial, datafinal, limit, customwhere; a parameter added
        // or moved here must change there too.
        i.operations.insert(i.operations.end(), {
            {"XmlArmazenado", {param<QString>("grupo"), param<QString>("chave")}, result<quint8>()},
            {"ConsultaNotasDestinadas",
             {param<QString>("grupo"), param<QString>("cnpj"), param<QString>("datainicial"),
              param<QString>("datafinal"), param<int>("limit"), param<QString>("customwhere")},
             result<NFeStructArray>()},
        });
        return i;
    }();
    return info;
}

namespace {

ModuleCounter contador;

// The argument list takes untyped, non-const pointers, so constness is cast away for inputs. The
// pointer refers to the caller's own object, not a copy, and must be used only while that object
// lives.
void* arg(const QString& s) { return const_cast<QString*>(&s); }
void* arg(const QVariant& v) { return const_cast<QVariant*>(&v); }

// Turns each ISDM method into one invoke call. The pointers carry no type, so the compiler cannot
// notice a variable that differs from the type declared in ISDM_Info.
class ISDMProxy final : public ISDM {
public:
    explicit ISDMProxy(std::shared_ptr<RemoteInterface> rio)
        : m_rio(std::move(rio))
    {
    }

    QVariant AS_ApplyUpdates(const QString& ProviderName, const QVariant& Delta, int MaxErrors, QVariant& OwnerData,
                             int& ErrorCount) override
    {
        QVariant r;
        // MaxErrors is a by-value parameter, so its address is that of a local copy. OwnerData and
        // ErrorCount are references, so their addresses are the caller's variables and anything
        // written there reaches the caller.
        m_rio->invoke(ISDM_Info(), "AS_ApplyUpdates",
                      {arg(ProviderName), arg(Delta), &MaxErrors, &OwnerData, &ErrorCount}, &r);
        return r;
    }
    QVariant AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                           QVariant& Params, QVariant& OwnerData, int& RecsOut) override
    {
        QVariant r;
        m_rio->invoke(ISDM_Info(), "AS_GetRecords",
                      {arg(ProviderName), &Count, &Options, arg(CommandText), &Params, &OwnerData, &RecsOut}, &r);
        return r;
    }
    QVariant AS_DataRequest(const QString& ProviderName, const QVariant& Data) override
    {
        QVariant r;
        m_rio->invoke(ISDM_Info(), "AS_DataRequest", {arg(ProviderName), arg(Data)}, &r);
        return r;
    }
    QVariant AS_GetProviderNames() override
    {
        QVariant r;
        m_rio->invoke(ISDM_Info(), "AS_GetProviderNames", {}, &r);
        return r;
    }
    QVariant AS_GetParams(const QString& ProviderName, QVariant& OwnerData) override
    {
        QVariant r;
        m_rio->invoke(ISDM_Info(), "AS_GetParams", {arg(ProviderName), &OwnerData}, &r);
        return r;
    }
    QVariant AS_RowRequest(const QString& ProviderName, const QVariant& Row, int RequestType,
                           QVariant& OwnerData) override
    {
        QVariant r;
        m_rio->invoke(ISDM_Info(), "AS_RowRequest", {arg(ProviderName), arg(Row), &RequestType, &OwnerData}, &r);
        return r;
    }
    void AS_Execute(const QString& ProviderName, const QString& CommandText, QVariant& Params,
                    QVariant& OwnerData) override
    {
        // The method returns nothing, hence the null result pointer; Params and OwnerData are the
        // ways back to the caller.
        m_rio->invoke(ISDM_Info(), "AS_Execute", {arg(ProviderName), arg(CommandText), &Params, &OwnerData}, nullptr);
    }
    quint8 XmlArmazenado(const QString& grupo, const QString& chave) override
    {
        // quint8 matches the result type declared in ISDM_Info; the zero is what the caller gets
        // if invoke returns without writing a value.
        quint8 r = 0;
        m_rio->invoke(ISDM_Info(), "XmlArmazenado", {arg(grupo), arg(chave)}, &r);
        return r;
    }
    NFeStructArray ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj, const QString& datainicial,
                                           const QString& datafinal, int limit, const QString& customwhere) override
    {
        NFeStructArray r;
        m_rio->invoke(ISDM_Info(), "ConsultaNotasDestinadas",
                      {arg(grupo), arg(cnpj), arg(datainicial), arg(datafinal), &limit, arg(customwhere)}, &r);
        return r;
    }

private:
    // Shared ownership keeps the connection object alive as long as the proxy, even after the
    // caller of GetISDM drops its own pointer.
    std::shared_ptr<RemoteInterface> m_rio;
};

} // namespace

void Initialization()
{
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    r.RegisterInterface(ISDM_Info(), QStringLiteral("urn:U_SDM-ISDM"), QStringLiteral("utf-8"));
    // One default action serves the whole interface: the text is registered with the
    // %operationName% placeholder still in it.
    r.RegisterDefaultSOAPAction(ISDM_Info(), QStringLiteral("urn:U_SDM-ISDM#%operationName%"));
    r.RegisterXSClass(NFeStruct::staticClassInfo(), QStringLiteral("urn:U_SDM"), QStringLiteral("NFeStruct"));
    r.RegisterXSInfo(typeOf<NFeStructArray>(), QStringLiteral("urn:U_SDM"), QStringLiteral("NFeStructArray"));
}

void Finalization()
{
    contador.finalize();
}

std::shared_ptr<ISDM> GetISDM(bool UseWSDL, const QString& Addr, std::shared_ptr<RemoteInterface> HTTPRIO)
{
    // Registers on demand, so a caller may get here before start-up has run Initialization.
    if (!registry(QString::fromUtf8(Modulo)).interfaceOf(ISDM_Info()))
        Initialization();
    QString endereco = Addr;
    // A given address is used as it stands, so with UseWSDL it has to be that of the WSDL. With an
    // empty Addr and UseWSDL false, the address is built from the ARMAZENAMENTO_XML_HOST setting
    // and CaminhoSoap.
    if (endereco.isEmpty())
        endereco = connectors::EnderecoServico(QStringLiteral("ARMAZENAMENTO_XML_HOST"),
                                               QString::fromUtf8(UseWSDL ? CaminhoWsdl : CaminhoSoap));
    // An object passed in is used directly, not copied: the settings below change it for everyone
    // else who holds it.
    std::shared_ptr<RemoteInterface> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<RemoteInterface>();
    if (UseWSDL) {
        // The direct URL is cleared because the endpoint is now described by the WSDL location,
        // service and port; a reused object may still carry a URL from earlier.
        rio->setUrl({});
        rio->setWsdlLocation(endereco);
        rio->setService(QStringLiteral("ISDMservice"));
        rio->setPort(QStringLiteral("ISDMPort"));
    } else {
        rio->setUrl(endereco);
    }
    return std::make_shared<ISDMProxy>(std::move(rio));
}

} // namespace WS_MDE
