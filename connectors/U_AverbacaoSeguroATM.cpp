/*
 * Lets callers reach the cargo-endorsement web service through a plain C++ interface.
 * ATMWebSvrPortType_Info holds the table of operations and parameter names; Initialization hands
 * it to the SOAP registry, and the proxy passes it along with each call. GetATMWebSvrPortType is
 * the way in: it makes sure the interface is registered, works out the address, sets up the
 * transport object and returns a proxy that shares it. The proxy keeps no other state, so usuario,
 * senha and codatm travel with each request.
 */
#include "connectors/U_AverbacaoSeguroATM.h"

#include "connectors/EnderecoServico.h"

#include "platform/soap/Registry.h"

namespace U_AverbacaoSeguroATM {

using namespace platform::soap;

const InterfaceInfo& ATMWebSvrPortType_Info()
{
    // One table serves both the registration and the proxy. It holds the parameter names, while
    // the proxy passes bare values, so the order of each list has to equal the order of the
    // arguments in the matching proxy method. usuario and senha are marked secret in all seven
    // operations; a new operation needs the same marking to keep them out of error texts.
    static const InterfaceInfo info{
        "ATMWebSvrPortType", Modulo,
        {
            {"averbaCTe", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm"), param<QString>("xmlCTe")}, result<QString>()},
            {"averbaCTe20", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm"), param<QString>("xmlCTe")}, result<QString>()},
            {"averbaNFe", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm"), param<QString>("xmlNFe")}, result<QString>()},
            {"averbaNFe20", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm"), param<QString>("xmlNFe")}, result<QString>()},
            {"averbaATM", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm"), param<QString>("Serie"), param<QString>("Numero"), param<QString>("UFOrigem"), param<QString>("UFDestino"), param<QString>("Urbano"), param<QString>("TipoMercadoria"), param<QString>("ValorMercadoria"), param<QString>("Placa"), param<QString>("CodigoLiberacao"), param<QString>("CPFMotorista"), param<QString>("CNPJEmissor"), param<QString>("OCD"), param<QString>("IC"), param<QString>("RI"), param<QString>("TranspProprio"), param<QString>("DataEmissao"), param<QString>("TipoDocto"), param<QString>("TipoTransporte"), param<QString>("TipoMovimento"), param<QString>("TaxaRCFDC"), param<QString>("PercursoComplementar"), param<QString>("PercursoComplementarTransporte"), param<QString>("PercursoComplementarUFOrigem"), param<QString>("PercursoComplementarUFDestino"), param<QString>("RGMotorista"), param<QString>("Ramo"), param<QString>("Filial"), param<QString>("Rastreado"), param<QString>("Escolta"), param<QString>("Observacoes"), param<QString>("ValorContainner"), param<QString>("ValorAcessorios"), param<QString>("MeiosProprios"), param<QString>("DataEmbarque"), param<QString>("ValorFrete"), param<QString>("ValorDespesas"), param<QString>("ValorImpostos"), param<QString>("ValorLucrosEsperados"), param<QString>("ValorAvarias"), param<QString>("CodigoDaMercadoria"), param<QString>("HoraEmbarque"), param<QString>("CEPOrigem"), param<QString>("CEPDestino"), param<QString>("CNPJDDR"), param<QString>("MercadoriaNova"), param<QString>("TipoDeViagem")}, result<QString>()},
            {"listaErros", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm")}, result<QString>()},
            {"AddBackMail", {secretParam<QString>("usuario"), secretParam<QString>("senha"), param<QString>("codatm"), param<QString>("aplicacao"), param<QString>("assunto"), param<QString>("remetentes"), param<QString>("destinatarios"), param<QString>("corpo"), param<QString>("chave"), param<QString>("chaveresp")}, result<QString>()},
        }};
    return info;
}

namespace {

ModuleCounter contador;

// Each method only forwards: the operation name picks the row of the table, and the arguments
// follow in that row's order. A misspelt name is not noticed by the compiler, since it is plain
// text.
class ATMWebSvrPortTypeProxy final : public ATMWebSvrPortType {
public:
    // Takes shared ownership; the pointer must not be null, since the methods dereference it
    // without a test.
    explicit ATMWebSvrPortTypeProxy(std::shared_ptr<RemoteInterface> rio)
        : m_rio(std::move(rio))
    {
    }
    QString averbaCTe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) override
    {
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "averbaCTe", usuario, senha, codatm, xmlCTe);
    }
    QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe) override
    {
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "averbaCTe20", usuario, senha, codatm, xmlCTe);
    }
    QString averbaNFe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe) override
    {
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "averbaNFe", usuario, senha, codatm, xmlNFe);
    }
    QString averbaNFe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe) override
    {
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "averbaNFe20", usuario, senha, codatm, xmlNFe);
    }
    QString averbaATM(const QString& usuario, const QString& senha, const QString& codatm, const QString& Serie, const QString& Numero, const QString& UFOrigem, const QString& UFDestino, const QString& Urbano, const QString& TipoMercadoria, const QString& ValorMercadoria, const QString& Placa, const QString& CodigoLiberacao, const QString& CPFMotorista, const QString& CNPJEmissor, const QString& OCD, const QString& IC, const QString& RI, const QString& TranspProprio, const QString& DataEmissao, const QString& TipoDocto, const QString& TipoTransporte, const QString& TipoMovimento, const QString& TaxaRCFDC, const QString& PercursoComplementar, const QString& PercursoComplementarTransporte, const QString& PercursoComplementarUFOrigem, const QString& PercursoComplementarUFDestino, const QString& RGMotorista, const QString& Ramo, const QString& Filial, const QString& Rastreado, const QString& Escolta, const QString& Observacoes, const QString& ValorContainner, const QString& ValorAcessorios, const QString& MeiosProprios, const QString& DataEmbarque, const QString& ValorFrete, const QString& ValorDespesas, const QString& ValorImpostos, const QString& ValorLucrosEsperados, const QString& ValorAvarias, const QString& CodigoDaMercadoria, const QString& HoraEmbarque, const QString& CEPOrigem, const QString& CEPDestino, const QString& CNPJDDR, const QString& MercadoriaNova, const QString& TipoDeViagem) override
    {
        // A parameter added in the middle must go to the same place in the interface, the table,
        // the signature and this list. Every value is a QString, so a list shifted by one would
        // still compile.
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "averbaATM", usuario, senha, codatm, Serie, Numero, UFOrigem, UFDestino, Urbano, TipoMercadoria, ValorMercadoria, Placa, CodigoLiberacao, CPFMotorista, CNPJEmissor, OCD, IC, RI, TranspProprio, DataEmissao, TipoDocto, TipoTransporte, TipoMovimento, TaxaRCFDC, PercursoComplementar, PercursoComplementarTransporte, PercursoComplementarUFOrigem, PercursoComplementarUFDestino, RGMotorista, Ramo, Filial, Rastreado, Escolta, Observacoes, ValorContainner, ValorAcessorios, MeiosProprios, DataEmbarque, ValorFrete, ValorDespesas, ValorImpostos, ValorLucrosEsperados, ValorAvarias, CodigoDaMercadoria, HoraEmbarque, CEPOrigem, CEPDestino, CNPJDDR, MercadoriaNova, TipoDeViagem);
    }
    QString listaErros(const QString& usuario, const QString& senha, const QString& codatm) override
    {
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "listaErros", usuario, senha, codatm);
    }
    QString AddBackMail(const QString& usuario, const QString& senha, const QString& codatm, const QString& aplicacao, const QString& assunto, const QString& remetentes, const QString& destinatarios, const QString& corpo, const QString& chave, const QString& chaveresp) override
    {
        return call<QString>(*m_rio, ATMWebSvrPortType_Info(), "AddBackMail", usuario, senha, codatm, aplicacao, assunto, remetentes, destinatarios, corpo, chave, chaveresp);
    }

private:
    // May be the very object the caller passed as HTTPRIO; it stays alive at least as long as the
    // proxy.
    std::shared_ptr<RemoteInterface> m_rio;
};

} // namespace

void Initialization()
{
    // Later calls stop here, with the registration already in place.
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    r.RegisterInterface(ATMWebSvrPortType_Info(), QStringLiteral("urn:ATMWebSvr"), QStringLiteral("ISO-8859-1"));
    // The operation name is joined to the service name with #, so averbaCTe gets the action
    // urn:ATMWebSvr#averbaCTe.
    r.RegisterDefaultSOAPAction(ATMWebSvrPortType_Info(), QStringLiteral("urn:ATMWebSvr#%operationName%"));
}

void Finalization()
{
    contador.finalize();
}

std::shared_ptr<ATMWebSvrPortType> GetATMWebSvrPortType(bool UseWSDL, const QString& Addr,
                                                        std::shared_ptr<RemoteInterface> HTTPRIO)
{
    // Covers callers that arrive before start-up has run; a later start-up call then finds the
    // counter used and does not register again.
    if (!registry(QString::fromUtf8(Modulo)).interfaceOf(ATMWebSvrPortType_Info()))
        Initialization();
    // A given address is taken as it stands. An empty one is put together from the host setting
    // and a path: UseWSDL false gives CaminhoSoap, true gives CaminhoWsdl, so the built address
    // fits the mode chosen below.
    QString endereco = Addr;
    if (endereco.isEmpty())
        endereco = connectors::EnderecoServico(QStringLiteral("AVERBACAO_ATM_HOST"),
                                               QString::fromUtf8(UseWSDL ? CaminhoWsdl : CaminhoSoap));
    // A passed object is configured in place, so the caller's own copy of the pointer sees the
    // address set below; without one, a fresh object is made for this proxy.
    std::shared_ptr<RemoteInterface> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<RemoteInterface>();
    if (UseWSDL) {
        // The direct address is emptied so that the WSDL is the source of the endpoint; service
        // and port then name the entry to use in it.
        rio->setUrl({});
        rio->setWsdlLocation(endereco);
        rio->setService(QStringLiteral("ATMWebSvr"));
        rio->setPort(QStringLiteral("ATMWebSvrPort"));
    } else {
        rio->setUrl(endereco);
    }
    return std::make_shared<ATMWebSvrPortTypeProxy>(std::move(rio));
}

} // namespace U_AverbacaoSeguroATM
