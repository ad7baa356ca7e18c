/*
 * Checks the tables that tie XML names to C++ classes, and the small types that the generated SOAP
 * classes build on. Each module name has one registry that lives on between calls, so the tests
 * share state. Those that look up the common module call registra() first, and those that add
 * entries use module names of their own, which keeps one test's entries out of another's look-ups.
 * The last tests need no registry: they check that a field remembers being assigned, that
 * replacing an owned object hands the old one back, and that an element class inherits its type
 * class.
 */
#include "tests/platform/soap/TiposTeste.h"

#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

using namespace platform::soap;
using namespace teste_soap;

namespace {

// One attribute text, the key looked up in it and the value expected, which comes back without its
// quotes.
struct CasoAtributo {
    const char* texto;
    const char* chave;
    const char* valor;
};

class TextoDeAtributo : public ::testing::TestWithParam<CasoAtributo> {};

TEST_P(TextoDeAtributo, DaOValorDaChave)
{
    const auto& c = GetParam();
    const auto attrs = parseAttributeText(QString::fromUtf8(c.texto));
    const auto it = attrs.find(QString::fromUtf8(c.chave));
    // Stops the test here when the key is missing, because the next line dereferences the
    // iterator.
    ASSERT_NE(it, attrs.end());
    EXPECT_EQ(it->second, QString::fromUtf8(c.valor));
}

// The same two-pair text appears twice, once for each key, so both sides of the comma are checked.
// The last row has colons and slashes inside the quotes, which must stay part of the value.
INSTANTIATE_TEST_SUITE_P(Registry, TextoDeAtributo, ::testing::ValuesIn(std::vector<CasoAtributo>{
    {"[ReturnName=\"BuscarResult\"]", "ReturnName", "BuscarResult"},
    {"[Namespace=\"VOZ.WebService\"]", "Namespace", "VOZ.WebService"},
    {"[Namespace=\"Dominio.Carga\", ArrayItemName=\"Pedido\"]", "Namespace", "Dominio.Carga"},
    {"[Namespace=\"Dominio.Carga\", ArrayItemName=\"Pedido\"]", "ArrayItemName", "Pedido"},
    {"[ArrayItemName=\"string\"]", "ArrayItemName", "string"},
    {"[Namespace=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\"]", "Namespace",
     "http://schemas.microsoft.com/2003/10/Serialization/Arrays"},
}));

// Endereco and Endereco2 share one XML name and one namespace, so going from class to name is
// plain but going back has two candidates. classOf must answer with the type class, Endereco2.
TEST(Registry, ONomeXmlEONamespaceDaoSempreAClasseDeTipoNuncaADeElemento)
{
    registra();
    const Registry& r = registry(QString::fromUtf8(Modulo));
    EXPECT_EQ(r.classOf(QString::fromUtf8(NsEnderecos), QStringLiteral("Endereco")), &Endereco2::staticClassInfo());
    EXPECT_EQ(r.classOf(QString::fromUtf8(NsPessoas), QStringLiteral("Pessoa")), &Pessoa2::staticClassInfo());
    // The namespace is part of the key: Pessoa is known in NsPessoas, yet the same name under
    // NsEnderecos gives null.
    EXPECT_EQ(r.classOf(QString::fromUtf8(NsEnderecos), QStringLiteral("Pessoa")), nullptr);

    const auto tipo = r.xmlNameOf(Endereco2::staticClassInfo());
    const auto elemento = r.xmlNameOf(Endereco::staticClassInfo());
    ASSERT_TRUE(tipo && elemento);
    EXPECT_EQ(tipo->name, QStringLiteral("Endereco"));   // the external name
    EXPECT_EQ(elemento->name, QStringLiteral("Endereco"));
    EXPECT_EQ(tipo->uri, elemento->uri);
}

// The item name is registered per class and field. Pessoa inherits Pessoa2, so a question about
// the derived class has to find what its base answers.
TEST(Registry, AClasseDeElementoRespondeOsNomesDeItemDaClasseDeTipo)
{
    registra();
    const Registry& r = registry(QString::fromUtf8(Modulo));
    EXPECT_EQ(r.itemNameOf(Pessoa2::staticClassInfo(), "Enderecos"), QStringLiteral("Endereco"));
    EXPECT_EQ(r.itemNameOf(Pessoa::staticClassInfo(), "Enderecos"), QStringLiteral("Endereco"));
    EXPECT_EQ(r.itemNameOf(Pessoa::staticClassInfo(), "Apelidos"), QStringLiteral("string"));
    // A field with no item name gives an empty string, not an error.
    EXPECT_EQ(r.itemNameOf(Pessoa::staticClassInfo(), "Nome"), QString());
}

TEST(Registry, OMesmoNomeXmlViveEmModulosDiferentesComClassesDiferentes)
{
    registra();
    Registry& outro = registry(QStringLiteral("OutroModuloDeTeste"));
    // The last argument is the external name. In this module "Pessoa" leads to Reserva2, while the
    // check on the common module below still finds Pessoa2.
    outro.RegisterXSClass(Reserva2::staticClassInfo(), QString::fromUtf8(NsPessoas), QStringLiteral("Reserva2"),
                          QStringLiteral("Pessoa"));
    EXPECT_EQ(outro.classOf(QString::fromUtf8(NsPessoas), QStringLiteral("Pessoa")), &Reserva2::staticClassInfo());
    EXPECT_EQ(registry(QString::fromUtf8(Modulo)).classOf(QString::fromUtf8(NsPessoas), QStringLiteral("Pessoa")),
              &Pessoa2::staticClassInfo());
}

// Registrations made due are made when the module's registry is first asked for, once, and
// only on that module's registry.
int preenchimentos = 0;

TEST(Registry, RegistrosDevidosSaoFeitosNaPrimeiraConsultaDoModulo)
{
    const QString modulo = QStringLiteral("ModuloDevidoDeTeste");
    // The callback captures nothing, so it counts its runs in a variable at namespace scope.
    registerOnFirstUse(modulo, [](Registry& r) {
        ++preenchimentos;
        // No external name is passed here, so the class is found under its own name, Reserva2.
        r.RegisterXSClass(Reserva2::staticClassInfo(), QString::fromUtf8(NsPessoas), QStringLiteral("Reserva2"));
    });
    EXPECT_EQ(preenchimentos, 0) << "nothing is registered when made due";
    EXPECT_EQ(registry(QStringLiteral("OutroModuloDeTeste2")).classOf(QString::fromUtf8(NsPessoas), QStringLiteral("Reserva2")),
              nullptr);
    EXPECT_EQ(preenchimentos, 0) << "another module's registry fills nothing of this one";
    EXPECT_EQ(registry(modulo).classOf(QString::fromUtf8(NsPessoas), QStringLiteral("Reserva2")), &Reserva2::staticClassInfo());
    // By now the registry has been asked for twice. One class and one run of the callback show
    // that the second request did not fill it again.
    EXPECT_EQ(registry(modulo).census().classes, 1);
    EXPECT_EQ(preenchimentos, 1) << "made once";
}

// The count runs downwards: each initialize takes one away and each finalize gives one back. Only
// an initialize that starts from 0 returns true: 0 to -1 is true, -1 to -2 is false.
TEST(Registry, ContadorRegistraSoNaPrimeiraInicializacaoEFinalizacaoDevolveUmaContagem)
{
    ModuleCounter c;
    EXPECT_TRUE(c.initialize());
    EXPECT_EQ(c.count(), -1);
    EXPECT_FALSE(c.initialize());
    EXPECT_EQ(c.count(), -2);
    c.finalize();
    c.finalize();
    EXPECT_EQ(c.count(), 0);
    // Back at 0, the next initialize counts as a first one again.
    EXPECT_TRUE(c.initialize());
}

// Being assigned is kept apart from the value. A null string, 0, false and a null pointer all
// count as assigned, which lets a caller send an empty value on purpose instead of leaving the
// field out.
TEST(TiposRemotos, ObjetoNovoNaoTemNadaAtribuidoEAtribuirMarcaMesmoValorVazio)
{
    Pessoa2 p;
    EXPECT_FALSE(p.Nome.specified());
    EXPECT_FALSE(p.Idade.specified());
    EXPECT_FALSE(p.Endereco.specified());
    p.Nome = QString();
    p.Idade = 0;
    p.Ativo = false;
    p.Endereco = nullptr;
    EXPECT_TRUE(p.Nome.specified());
    EXPECT_TRUE(p.Idade.specified());
    EXPECT_TRUE(p.Ativo.specified());
    EXPECT_TRUE(p.Endereco.specified());
}

TEST(TiposRemotos, TrocarUmObjetoDevolveOAnteriorAoChamador)
{
    Pessoa2 p;
    auto primeiro = std::make_unique<Endereco2>();
    // Keeps the address for the comparisons below, since ownership moves away on the next line.
    Endereco2* bruto = primeiro.get();
    p.Endereco = std::move(primeiro);
    // set returns the object it replaces, so the caller now owns it. Both objects are alive during
    // the comparisons, so equal addresses can only mean the same object.
    std::unique_ptr<Endereco2> devolvido = p.Endereco.set(std::make_unique<Endereco2>());
    EXPECT_EQ(devolvido.get(), bruto);
    EXPECT_NE(p.Endereco.value().get(), bruto);
}

TEST(TiposRemotos, AClasseDeElementoTemOsCamposDaClasseDeTipo)
{
    const auto campos = Pessoa::staticClassInfo().allFields();
    // Equal counts show that the element class adds no field of its own to those it inherits.
    ASSERT_EQ(campos.size(), Pessoa2::staticClassInfo().allFields().size());
    EXPECT_STREQ(campos.front()->name, "Ativo");
    // Inheritance runs one way only, from the element class to the type class.
    EXPECT_TRUE(Pessoa::staticClassInfo().inherits(Pessoa2::staticClassInfo()));
    EXPECT_FALSE(Pessoa2::staticClassInfo().inherits(Pessoa::staticClassInfo()));
}

} // namespace
