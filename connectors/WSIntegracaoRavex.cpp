#include "connectors/WSIntegracaoRavex.h"

#include "platform/soap/Registry.h"

namespace WSIntegracaoRavex {

using namespace platform::soap;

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

const InterfaceInfo& SiviraFullWebServiceSoap_Info()
{
    static const InterfaceInfo info{
        "SiviraFullWebServiceSoap", Modulo,
        {
            {"sgrCancelaProgramacao",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<QString>("CNPJUnidade"),
              param<int>("IdUnidade"), param<QString>("cdProgramacao"), param<QString>("cdMotivoCancelaProg"),
              param<QString>("dsDetalhamentoCancela"), param<QString>("dsEmail")},
             result<std::unique_ptr<sgrCancelaProgramacaoResult2>>()},
            {"Autenticar", {param<QString>("Login"), secretParam<QString>("Senha")},
             result<std::unique_ptr<Retorno2>>()},
            {"ImportarViagem",
             {param<QString>("Login"), secretParam<QString>("Senha"), param<std::unique_ptr<Viagem>>("Viagem")},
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
    return info;
}

namespace {

ModuleCounter contador;

class Proxy final : public SiviraFullWebServiceSoap {
public:
    explicit Proxy(std::shared_ptr<RemoteInterface> rio) : m_rio(std::move(rio)) {}

    std::unique_ptr<sgrCancelaProgramacaoResult2> sgrCancelaProgramacao(
        const QString& Login, const QString& Senha, const QString& CNPJUnidade, int IdUnidade,
        const QString& cdProgramacao, const QString& cdMotivoCancelaProg, const QString& dsDetalhamentoCancela,
        const QString& dsEmail) override
    {
        return call<std::unique_ptr<sgrCancelaProgramacaoResult2>>(
            *m_rio, SiviraFullWebServiceSoap_Info(), "sgrCancelaProgramacao", Login, Senha, CNPJUnidade, IdUnidade,
            cdProgramacao, cdMotivoCancelaProg, dsDetalhamentoCancela, dsEmail);
    }
    std::unique_ptr<Retorno2> Autenticar(const QString& Login, const QString& Senha) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "Autenticar", Login, Senha);
    }
    std::unique_ptr<Retorno2> ImportarViagem(const QString& Login, const QString& Senha,
                                             const std::unique_ptr<Viagem>& viagem) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarViagem", Login,
                                               Senha, viagem);
    }
    void GravarLog(const QString& Login, const QString& Senha, const QString& Texto, const QString& Arquivo) override
    {
        call<void>(*m_rio, SiviraFullWebServiceSoap_Info(), "GravarLog", Login, Senha, Texto, Arquivo);
    }
    std::unique_ptr<Retorno2> CancelarViagem(const QString& Login, const QString& Senha, int IdViagem,
                                             const QString& Identificador, const QString& Cnpj,
                                             const QString& Anomalia) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "CancelarViagem", Login,
                                               Senha, IdViagem, Identificador, Cnpj, Anomalia);
    }
    std::unique_ptr<StatusVeiculo2> RetornarStatusVeiculo(const QString& Login, const QString& Senha,
                                                          const QString& Placa) override
    {
        return call<std::unique_ptr<StatusVeiculo2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "RetornarStatusVeiculo",
                                                     Login, Senha, Placa);
    }
    std::unique_ptr<StatusVeiculo2> ConsultarPlacaDisponivel(const QString& Login, const QString& Senha,
                                                             const QString& Placa) override
    {
        return call<std::unique_ptr<StatusVeiculo2>>(*m_rio, SiviraFullWebServiceSoap_Info(),
                                                     "ConsultarPlacaDisponivel", Login, Senha, Placa);
    }
    std::unique_ptr<Retorno2> ImportarViagemFaturada(const QString& Login, const QString& Senha,
                                                     const std::unique_ptr<Viagem>& viagem) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "ImportarViagemFaturada",
                                               Login, Senha, viagem);
    }
    std::unique_ptr<Retorno2> CancelarViagemPlanejada(const QString& Login, const QString& Senha, int IdViagem,
                                                      const QString& Identificador, const QString& Anomalia) override
    {
        return call<std::unique_ptr<Retorno2>>(*m_rio, SiviraFullWebServiceSoap_Info(), "CancelarViagemPlanejada",
                                               Login, Senha, IdViagem, Identificador, Anomalia);
    }

private:
    std::shared_ptr<RemoteInterface> m_rio;
};

} // namespace

std::shared_ptr<SiviraFullWebServiceSoap> GetSiviraFullWebServiceSoap(bool UseWSDL, const QString& Addr,
                                                                      std::shared_ptr<RemoteInterface> HTTPRIO)
{
    if (!registry(QString::fromUtf8(Modulo)).interfaceOf(SiviraFullWebServiceSoap_Info()))
        Initialization();
    QString endereco = Addr;
    if (endereco.isEmpty())
        endereco = QString::fromUtf8(Namespace) + (UseWSDL ? QStringLiteral("?WSDL") : QString());
    std::shared_ptr<RemoteInterface> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<RemoteInterface>();
    if (UseWSDL) {
        rio->setUrl({});
        rio->setWsdlLocation(endereco);
        rio->setService(QStringLiteral("SiviraFullWebService"));
        rio->setPort(QStringLiteral("SiviraFullWebServiceSoap12"));
    } else {
        rio->setUrl(endereco);
    }
    return std::make_shared<Proxy>(std::move(rio));
}

void Initialization()
{
    if (!contador.initialize())
        return;
    Registry& r = registry(QString::fromUtf8(Modulo));
    const QString ns = QString::fromUtf8(Namespace);
    const InterfaceInfo& i = SiviraFullWebServiceSoap_Info();
    r.RegisterInterface(i, ns, QStringLiteral("utf-8"));
    r.RegisterDefaultSOAPAction(i, ns + QStringLiteral("/%operationName%"));
    r.RegisterInvokeOptions(i, ioDocument);
    r.RegisterXSClass(Viagem::staticClassInfo(), ns, QStringLiteral("Viagem"));
    r.RegisterXSClass(Entrega::staticClassInfo(), ns, QStringLiteral("Entrega"));
    r.RegisterXSClass(NotaFiscal::staticClassInfo(), ns, QStringLiteral("NotaFiscal"));
    r.RegisterXSClass(Item::staticClassInfo(), ns, QStringLiteral("Item"));
    r.RegisterXSClass(Retorno2::staticClassInfo(), ns, QStringLiteral("Retorno2"), QStringLiteral("Retorno"));
    r.RegisterXSClass(Retorno::staticClassInfo(), ns, QStringLiteral("Retorno"));
    r.RegisterXSClass(StatusVeiculo2::staticClassInfo(), ns, QStringLiteral("StatusVeiculo2"),
                      QStringLiteral("StatusVeiculo"));
    r.RegisterXSClass(sgrCancelaProgramacaoResult2::staticClassInfo(), ns,
                      QStringLiteral("sgrCancelaProgramacaoResult2"), QStringLiteral("sgrCancelaProgramacaoResult"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<Entrega>>>(), ns, QStringLiteral("ArrayOfEntrega"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<NotaFiscal>>>(), ns, QStringLiteral("ArrayOfNotaFiscal"));
    r.RegisterXSInfo(typeOf<std::vector<std::unique_ptr<Item>>>(), ns, QStringLiteral("ArrayOfItem"));
    r.RegisterExternalPropName(Viagem::staticClassInfo(), QStringLiteral("Entregas"), QStringLiteral("[ArrayItemName=\"Entrega\"]"));
    r.RegisterExternalPropName(Entrega::staticClassInfo(), QStringLiteral("NotasFiscais"),
                               QStringLiteral("[ArrayItemName=\"NotaFiscal\"]"));
    r.RegisterExternalPropName(NotaFiscal::staticClassInfo(), QStringLiteral("Itens"), QStringLiteral("[ArrayItemName=\"Item\"]"));
}

void Finalization()
{
    contador.finalize();
}

} // namespace WSIntegracaoRavex
