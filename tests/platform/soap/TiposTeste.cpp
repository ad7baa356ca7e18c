/*
 * Describes the test types, operations and interfaces to the SOAP runtime. The field tables tie
 * C++ members to XML names, the InterfaceInfo functions list operations, and registra adds
 * namespaces, styles and external names to the module's registry. Two interfaces share one
 * operation list, so what differs between their envelopes comes from registration alone. Tests
 * call registra before they write or read anything.
 */
#include "tests/platform/soap/TiposTeste.h"

#include <mutex>

using namespace platform::soap;

// Values travel by these names, not by number: VermelhoEscuro is written as that text and not as
// 2.
KORVA_SOAP_ENUM(teste_soap::Cor,
    {int(teste_soap::Cor::Azul), "Azul"},
    {int(teste_soap::Cor::Verde), "Verde"},
    {int(teste_soap::Cor::VermelhoEscuro), "VermelhoEscuro"})

namespace teste_soap {

// IsNillable marks members that may take the nil form. The derived Endereco, like Pessoa further
// down, lists no fields of its own and only names its base.
KORVA_SOAP_FIELDS(Endereco2, TRemotable,
    field<&Endereco2::Cidade>("Cidade", IsNillable),
    field<&Endereco2::UF>("UF", IsNillable))
KORVA_SOAP_FIELDS(Endereco, Endereco2)

KORVA_SOAP_FIELDS(Pessoa2, TRemotable,
    field<&Pessoa2::Ativo>("Ativo"),
    field<&Pessoa2::Apelidos>("Apelidos", IsNillable),
    field<&Pessoa2::CorFavorita>("CorFavorita"),
    field<&Pessoa2::Documento>("Documento"),
    field<&Pessoa2::Endereco>("Endereco", IsNillable),
    field<&Pessoa2::Enderecos>("Enderecos", IsNillable),
    field<&Pessoa2::Extra>("Extra", IsNillable),
    field<&Pessoa2::Filhos>("Filhos"),
    field<&Pessoa2::Idade>("Idade"),
    field<&Pessoa2::Nascimento>("Nascimento"),
    field<&Pessoa2::Nome>("Nome", IsNillable),
    field<&Pessoa2::Peso>("Peso"),
    field<&Pessoa2::Saldo>("Saldo"))
KORVA_SOAP_FIELDS(Pessoa, Pessoa2)

KORVA_SOAP_FIELDS(Reserva2, TRemotable,
    field<&Reserva2::Codigo>("Codigo", IsNillable),
    field<&Reserva2::Destino>("Destino", IsNillable))

KORVA_SOAP_FIELDS(No2, TRemotable,
    field<&No2::Nome>("Nome"),
    field<&No2::Filho>("Filho", IsNillable))

namespace {

// Parameter order matters: callers pass an array of untyped pointers in this same order, each to a
// variable of exactly the declared type. Contar has no result (nullptr) and gives its answer
// through the out parameter total.
std::vector<OperationDecl> operacoes()
{
    return {
        {"Gravar", {param<std::unique_ptr<Pessoa2>>("pessoa"), secretParam<QString>("senha")}, result<QString>()},
        {"Buscar", {param<int>("codigo")}, result<std::unique_ptr<Pessoa2>>()},
        {"Listar", {param<Cor>("cor"), param<std::vector<QString>>("nomes")}, result<Pessoas>()},
        {"Reservar", {param<std::unique_ptr<Reserva2>>("reserva")}, result<bool>()},
        {"Contar", {param<QString>("filtro"), param<int>("total", Direction::Out)}, nullptr},
    };
}

} // namespace

// The static local is built on the first call and keeps one address for the rest of the run, so
// the registrations and the tests refer to the same object.
const InterfaceInfo& IPessoasDoc_Info()
{
    static const InterfaceInfo info{"IPessoasDoc", Modulo, operacoes()};
    return info;
}

// Same operations as the document interface but a separate object, so it can be registered with
// its own namespace and style.
const InterfaceInfo& IPessoasRpc_Info()
{
    static const InterfaceInfo info{"IPessoasRpc", Modulo, operacoes()};
    return info;
}

const InterfaceInfo& IArvoreDoc_Info()
{
    static const InterfaceInfo info{"IArvoreDoc", Modulo, {{"Arvore", {}, result<std::unique_ptr<No2>>()}}};
    return info;
}

void registra()
{
    // Tests may call this in any order and any number of times; call_once lets the registrations
    // run a single time, even with several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        Registry& r = registry(QString::fromUtf8(Modulo));
        const InterfaceInfo& d = IPessoasDoc_Info();
        r.RegisterInterface(d, QString::fromUtf8(NsServico), QStringLiteral("utf-8"));
        r.RegisterDefaultSOAPAction(d, QString::fromUtf8(NsServico) + QStringLiteral("IPessoasDoc/%operationName%"));
        r.RegisterInvokeOptions(d, ioDocument);
        // The result element is named after the operation, such as BuscarResult for Buscar. Contar
        // is left out because it returns nothing.
        for (const char* op : {"Gravar", "Buscar", "Listar", "Reservar"})
            r.RegisterMethodInfo(d, op, QString(), QStringLiteral("[ReturnName=\"%1Result\"]").arg(QString::fromUtf8(op)),
                                 IsOptional | IsNillable);
        // The namespace applies to the content of pessoa: its members go out in Dominio.Pessoas
        // while the pessoa element stays in the service namespace.
        r.RegisterParamInfo(d, "Gravar", "pessoa", QString(), QStringLiteral("[Namespace=\"Dominio.Pessoas\"]"), IsNillable);
        r.RegisterParamInfo(d, "Listar", "cor", QString(), QStringLiteral("[Namespace=\"Dominio.Pessoas\"]"), 0);
        r.RegisterParamInfo(d, "Listar", "nomes", QString(),
                            QStringLiteral("[Namespace=\"%1\", ArrayItemName=\"string\"]").arg(QString::fromUtf8(NsArrays)),
                            IsNillable);
        // The result is addressed by the name the loop above gave it, ListarResult.
        r.RegisterParamInfo(d, "Listar", "ListarResult", QString(),
                            QStringLiteral("[Namespace=\"Dominio.Pessoas\", ArrayItemName=\"Pessoa\"]"), IsNillable);

        r.RegisterInterface(IArvoreDoc_Info(), QString::fromUtf8(NsServico), QStringLiteral("utf-8"));
        r.RegisterInvokeOptions(IArvoreDoc_Info(), ioDocument);
        r.RegisterXSClass(No2::staticClassInfo(), QString::fromUtf8(NsPessoas), QStringLiteral("No2"), QStringLiteral("No"));

        const InterfaceInfo& p = IPessoasRpc_Info();
        // No ioDocument here, so this interface keeps the encoded style, with type attributes on
        // the elements.
        r.RegisterInterface(p, QString::fromUtf8(NsRpc), QStringLiteral("utf-8"));
        r.RegisterDefaultSOAPAction(p, QString::fromUtf8(NsRpc) + QStringLiteral("#%operationName%"));

        // The type class goes by the XML name Endereco, the same name its derived element class is
        // registered under. Pessoa2 and Pessoa are paired in the same way, so a reply that says
        // Pessoa is read into a Pessoa2.
        r.RegisterXSClass(Endereco2::staticClassInfo(), QString::fromUtf8(NsEnderecos), QStringLiteral("Endereco2"),
                          QStringLiteral("Endereco"));
        r.RegisterXSClass(Endereco::staticClassInfo(), QString::fromUtf8(NsEnderecos), QStringLiteral("Endereco"));
        r.RegisterXSClass(Pessoa2::staticClassInfo(), QString::fromUtf8(NsPessoas), QStringLiteral("Pessoa2"),
                          QStringLiteral("Pessoa"));
        // Names the items inside the member's array; without a registered item name the string and
        // Endereco elements the tests look for would have no source.
        r.RegisterExternalPropName(Pessoa2::staticClassInfo(), QStringLiteral("Apelidos"),
                                   QStringLiteral("[ArrayItemName=\"string\"]"));
        r.RegisterExternalPropName(Pessoa2::staticClassInfo(), QStringLiteral("Enderecos"),
                                   QStringLiteral("[ArrayItemName=\"Endereco\"]"));
        r.RegisterXSClass(Pessoa::staticClassInfo(), QString::fromUtf8(NsPessoas), QStringLiteral("Pessoa"));
        r.RegisterXSClass(Reserva2::staticClassInfo(), QString::fromUtf8(NsPessoas), QStringLiteral("Reserva2"),
                          QStringLiteral("Reserva"));
        r.RegisterXSInfo(typeOf<Cor>(), QString::fromUtf8(NsPessoas), QStringLiteral("Cor"));
        r.RegisterXSInfo(typeOf<std::vector<QString>>(), QString::fromUtf8(NsArrays), QStringLiteral("ArrayOfstring"));
        r.RegisterXSInfo(typeOf<Pessoas>(), QString::fromUtf8(NsPessoas), QStringLiteral("ArrayOfPessoa"));
    });
}

} // namespace teste_soap
