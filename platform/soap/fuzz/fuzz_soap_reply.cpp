// libFuzzer over the reading of a reply: any bytes either give values or raise
// platform::soap::Error, in both styles, through objects, arrays, enumerations, dates,
// decimals, variants, multi-references and a type that holds itself.
#include "platform/soap/Envelope.h"
#include "platform/soap/Errors.h"
#include "platform/soap/Registry.h"

#include <cstdint>
#include <mutex>

namespace fuzz_soap {

enum class Estado : int { Ativo, Inativo };

}

// These macros stand at global scope and take the enum by its full name, so the namespace closes
// before them and opens again after.
KORVA_SOAP_DECLARE_ENUM(fuzz_soap::Estado)
KORVA_SOAP_ENUM(fuzz_soap::Estado, {int(fuzz_soap::Estado::Ativo), "Ativo"}, {int(fuzz_soap::Estado::Inativo), "Inativo"})

namespace fuzz_soap {

using namespace platform::soap;

// No two fields share a type, so one object covers many conversions. The table below the class
// pairs each member with its element name, and a new field needs an entry there too.
class No : public TRemotable {
public:
    Opt<QString> Texto;
    Opt<int> Inteiro;
    Opt<qint64> Longo;
    Opt<double> Real;
    Opt<bool> Logico;
    Opt<quint8> Byte;
    Opt<Estado> Situacao;
    Opt<QVariant> Qualquer;
    Opt<std::unique_ptr<TXSDateTime>> Data;
    Opt<std::unique_ptr<TXSDecimal>> Valor;
    Opt<StreamBody> Bytes;
    Opt<std::vector<QString>> Textos;
    Opt<std::vector<std::unique_ptr<No>>> Filhos;
    // Held by pointer because No is still incomplete here and could not contain itself by value.
    Opt<std::unique_ptr<No>> Filho;
    KORVA_SOAP_CLASS(No)
};

KORVA_SOAP_FIELDS(No, TRemotable,
    field<&No::Texto>("Texto"), field<&No::Inteiro>("Inteiro"), field<&No::Longo>("Longo"),
    field<&No::Real>("Real"), field<&No::Logico>("Logico"), field<&No::Byte>("Byte"),
    field<&No::Situacao>("Situacao"), field<&No::Qualquer>("Qualquer"), field<&No::Data>("Data"),
    field<&No::Valor>("Valor"), field<&No::Bytes>("Bytes"), field<&No::Textos>("Textos"),
    field<&No::Filhos>("Filhos"), field<&No::Filho>("Filho"))

const InterfaceInfo& rpc()
{
    // A function-local static, so registration and each later read work on the same object.
    static const InterfaceInfo i{"IFuzzRpc", "Fuzz",
                                 {{"Ler", {param<QVariant>("x", Direction::InOut)}, result<std::unique_ptr<No>>()}}};
    return i;
}

const InterfaceInfo& doc()
{
    static const InterfaceInfo i{"IFuzzDoc", "Fuzz",
                                 {{"Ler", {param<QVariant>("x", Direction::InOut)}, result<std::vector<std::unique_ptr<No>>>()}}};
    return i;
}

} // namespace fuzz_soap

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzz_soap;
    static std::once_flag once;
    // libFuzzer calls this function many times in one process, while the registration must happen
    // just once.
    std::call_once(once, [] {
        Registry& r = registry(QStringLiteral("Fuzz"));
        r.RegisterInterface(rpc(), QStringLiteral("urn:fuzz"), QStringLiteral("utf-8"));
        r.RegisterInterface(doc(), QStringLiteral("urn:fuzz"), QStringLiteral("utf-8"));
        // Only doc() gets this option, which is what makes the two reads below differ in style.
        r.RegisterInvokeOptions(doc(), ioDocument);
        r.RegisterXSClass(No::staticClassInfo(), QStringLiteral("urn:fuzz"), QStringLiteral("No"));
    });
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        QVariant x;
        // One entry for each declared parameter. A void pointer carries no type, so x must be the
        // QVariant that param declares, and r must likewise match the declared result.
        void* args[] = {&x};
        std::unique_ptr<No> r;
        // Only Error is caught: another exception escapes and libFuzzer reports it as a crash.
        readResponse(rpc(), *rpc().operation("Ler"), body, args, &r);
    } catch (const Error&) {
    }
    // A separate try with fresh variables, so bytes the first read refuses still reach the second.
    try {
        QVariant x;
        void* args[] = {&x};
        std::vector<std::unique_ptr<No>> r;
        readResponse(doc(), *doc().operation("Ler"), body, args, &r);
    } catch (const Error&) {
    }
    return 0;
}
