// Registration of the transport-service modules: what each registers, under which names and
// namespaces, the parameter rule, member order and the release of what a record holds.
#include "transport_service/Namespaces.h"
#include "transport_service/TransportService.h"
#include "transport_service/WSCargas.h"
#include "transport_service/WSCTe.h"
#include "transport_service/WSMDFe.h"
#include "transport_service/WSNFe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform::soap;

namespace {

// Prefix shared by the expected contract namespaces. The tests append a dotted suffix straight to
// it, as in Contrato + "VOZ.WebService", so it has to end exactly where that suffix begins.
const QString Contrato = QStringLiteral(KORVA_TS_CONTRACT);

// Initialises the modules before handing out the registry, so a test that starts here does not
// depend on another test having run first. Each call is one more initialisation with no matching
// finalisation, which matters to a test that compares initialisation counters.
Registry& cargas()
{
    transport_service::InicializaModulos();
    return registry(QStringLiteral("WSCargas"));
}

// Like cargas(), this counts as one more initialisation of the modules on each call, not just a
// lookup.
Registry& nfe()
{
    transport_service::InicializaModulos();
    return registry(QStringLiteral("WSNFe"));
}

Registry& cte()
{
    transport_service::InicializaModulos();
    return registry(QStringLiteral("WSCTe"));
}

Registry& mdfe()
{
    transport_service::InicializaModulos();
    return registry(QStringLiteral("WSMDFe"));
}

// Expected figures of one module. The rows that fill it are positional, so the order of these
// members has to match the columns of the table in the test below.
struct Contagem {
    const char* modulo;
    // Arrays and enumerations share one figure here; the test checks how that sum splits in
    // separate lines after its loop.
    int operacoes, parametros, metodos, registrosParametro, classes, arraysEEnumeracoes, itens;
};

} // namespace

// The figures of each module: interfaces, operations and their declared parameters, method
// and parameter registrations, type and element classes, arrays and enumerations, item names.
TEST(TransportService, CadaModuloRegistraOQueDeclara)
{
    // The loop reads registry() directly instead of going through cargas() and its siblings, so
    // the modules have to be initialised here first.
    transport_service::InicializaModulos();
    // Classes come in pairs, a type class and its element class, so the classes column is even.
    // For WSCargas 468 classes are 234 pairs, and 468 + 180 arrays and enumerations make the 648
    // type records that the block test further down expects.
    const Contagem esperado[] = {
        {"WSCargas", 101, 157, 101, 187, 468, 180, 117},
        {"WSNFe", 34, 76, 34, 82, 174, 80, 32},
        {"WSCTe", 42, 115, 42, 110, 238, 111, 53},
        {"WSMDFe", 11, 30, 11, 28, 94, 49, 21},
    };
    for (const Contagem& e : esperado) {
        SCOPED_TRACE(e.modulo);
        const Census c = registry(QString::fromLatin1(e.modulo)).census();
        EXPECT_EQ(c.interfaces, 1);
        EXPECT_EQ(c.operations, e.operacoes);
        EXPECT_EQ(c.parameters, e.parametros);
        EXPECT_EQ(c.methodInfos, e.metodos);
        EXPECT_EQ(c.paramInfos, e.registrosParametro);
        EXPECT_EQ(c.classes, e.classes);
        EXPECT_EQ(c.arrays + c.enumerations, e.arraysEEnumeracoes);
        EXPECT_EQ(c.itemNames, e.itens);
    }
    // The loop only fixed the sum of arrays and enumerations. Here WSCargas splits 180 into 91 +
    // 89 and WSMDFe splits 49 into 32 + 17.
    const Census c = registry(QStringLiteral("WSCargas")).census();
    EXPECT_EQ(c.enumerations, 91);
    EXPECT_EQ(c.arrays, 89);
    const Census m = registry(QStringLiteral("WSMDFe")).census();
    EXPECT_EQ(m.enumerations, 32);
    EXPECT_EQ(m.arrays, 17);   // the stream body among them
    // One figure is enough for these two modules because the sum is already checked: 50
    // enumerations out of 80 leave 30 arrays in WSNFe, and 62 out of 111 leave 49 in WSCTe.
    EXPECT_EQ(registry(QStringLiteral("WSNFe")).census().enumerations, 50);
    EXPECT_EQ(registry(QStringLiteral("WSCTe")).census().enumerations, 62);
}

// A repeated initialisation may move the counter but must not add records; the matching
// finalisation has to bring the counter back to where it stood.
TEST(TransportService, SegundaInicializacaoNaoRegistraDeNovo)
{
    const Census antes = cargas().census();
    // Read after cargas(), which has itself just run an initialisation. Taken before that call,
    // the value would be off by one in the comparisons below.
    const int contador = WSCargas::InitializationCount();
    transport_service::InicializaModulos();
    // The counter goes down by one for an initialisation and up by one for a finalisation, hence
    // contador - 1 here and contador again after FinalizaModulos().
    EXPECT_EQ(WSCargas::InitializationCount(), contador - 1);
    // Uses registry() and not cargas(), since cargas() would initialise once more and the single
    // FinalizaModulos() below would no longer restore the counter.
    const Census depois = registry(QStringLiteral("WSCargas")).census();
    EXPECT_EQ(depois.classes, antes.classes);
    EXPECT_EQ(depois.paramInfos, antes.paramInfos);
    transport_service::FinalizaModulos();
    EXPECT_EQ(WSCargas::InitializationCount(), contador);
    // The other three modules are compared with the counter read from WSCargas. That holds only
    // while the four are initialised and finalised together; a test that initialised one module
    // alone would break these lines.
    EXPECT_EQ(WSMDFe::InitializationCount(), contador);
    EXPECT_EQ(WSNFe::InitializationCount(), contador);
    EXPECT_EQ(WSCTe::InitializationCount(), contador);
}

TEST(TransportService, InterfaceDocumentoComAcaoPorOperacao)
{
    // Holds functions instead of references, so the registry is fetched, and its modules
    // initialised, when the loop reaches the case and not while the table is being built.
    struct Caso {
        Registry& (*r)();
        const InterfaceInfo& (*info)();
        const char* acao;
    };
    // The %operationName% marker is part of the expected text: the registered action keeps it
    // literally, and one action string serves the whole interface.
    const Caso casos[] = {
        {cargas, WSCargas::ICargas_Info, KORVA_TS_DEFAULT "ICargas/%operationName%"},
        {nfe, WSNFe::INFe_Info, KORVA_TS_DEFAULT "INFe/%operationName%"},
        {cte, WSCTe::ICTe_Info, KORVA_TS_DEFAULT "ICTe/%operationName%"},
        {mdfe, WSMDFe::IMDFe_Info, KORVA_TS_DEFAULT "IMDFe/%operationName%"},
    };
    for (const Caso& c : casos) {
        const InterfaceRegistration* i = c.r().interfaceOf(c.info());
        // Stops the test before the pointer is used, because the lines below dereference it
        // without a further check.
        ASSERT_TRUE(i);
        EXPECT_EQ(i->ns, QStringLiteral(KORVA_TS_DEFAULT));
        EXPECT_EQ(i->encoding, QStringLiteral("utf-8"));
        EXPECT_EQ(i->defaultSoapAction, QString::fromLatin1(c.acao));
        EXPECT_EQ(i->invokeOptions, int(ioDocument));
        for (const OperationDecl& op : c.info().operations) {
            // Starts from the declared operations and looks up a registration for each, so an
            // operation that was declared but not registered fails here under its own name.
            const auto m = i->methods.find(op.name);
            ASSERT_NE(m, i->methods.end()) << op.name;
            EXPECT_EQ(m->second.returnName, QString::fromLatin1(op.name) + QStringLiteral("Result"));
            // The method record carries both flags, while the parameter record of the same return
            // value, checked below, carries only IsNillable.
            EXPECT_EQ(m->second.options, IsOptional | IsNillable);
            // Parameters are keyed by operation and parameter name together. The return value sits
            // in the same map under the operation name plus "Result", for example {"BuscarCTes",
            // "BuscarCTesResult"}.
            const auto ret = i->params.find({op.name, std::string(op.name) + "Result"});
            ASSERT_NE(ret, i->params.end()) << op.name;
            EXPECT_EQ(ret->second.ns, Contrato + QStringLiteral("VOZ.WebService"));
            EXPECT_EQ(ret->second.options, IsNillable);
        }
    }
}

// The parameter rule: Integers never registered; Booleans and decimals only where nillable;
// strings nillable without namespace; objects and arrays in their type's namespace;
// enumerations and stream bodies without the nillable flag.
TEST(TransportService, ParametrosRegistradosPelaRegra)
{
    // With registrado false only the absence of a record is checked, and ns, item and flags are
    // not looked at. With true, the three are compared with the record.
    struct Caso {
        Registry& (*r)();
        const InterfaceInfo& (*info)();
        const char* op;
        const char* param;
        bool registrado;
        QString ns;
        const char* item;
        int flags;
    };
    const QString arrays = QStringLiteral(KORVA_TS_ARRAYS);
    // The same parameter name can fall on either side of the rule, depending on the operation.
    // faixaInicial has no record in CriarFaixaTemperatura but a nillable one in
    // AtualizarFaixaTemperatura, and protocolo has none in InformarSeparacaoMercadoria but is an
    // object with a namespace in BuscarCTes.
    const Caso casos[] = {
        {cargas, WSCargas::ICargas_Info, "CriarFaixaTemperatura", "faixaInicial", false, {}, "", 0},
        {cargas, WSCargas::ICargas_Info, "AtualizarFaixaTemperatura", "faixaInicial", true, {}, "", IsNillable},
        {cargas, WSCargas::ICargas_Info, "AtualizarFaixaTemperatura", "codigoIntegracao", true, {}, "", IsNillable},
        {cargas, WSCargas::ICargas_Info, "BuscarCargasPorTransportadorV2", "naoRetornarCargasComplementares", true,
         {}, "", IsNillable},
        {cargas, WSCargas::ICargas_Info, "InformarSeparacaoMercadoria", "separacaoMercadoriaConfirmada", false, {},
         "", 0},
        {cargas, WSCargas::ICargas_Info, "InformarSeparacaoMercadoria", "protocolo", false, {}, "", 0},
        {cargas, WSCargas::ICargas_Info, "AverbarCarga", "forma", true, Contrato + "Dominio.Enumeradores", "", 0},
        {cargas, WSCargas::ICargas_Info, "AverbarCarga", "novoValorMercadoria", false, {}, "", 0},
        {cargas, WSCargas::ICargas_Info, "AgruparCargas", "ProtocoloCargas", true, arrays, "int", IsNillable},
        {cargas, WSCargas::ICargas_Info, "AtualizarPLPeObejtoPostalCorreios", "postagensCorreios", true,
         Contrato + "Dominio.ObjetosDeValor.WebService.Carga", "PostagemCorreios", IsNillable},
        {cargas, WSCargas::ICargas_Info, "AtualizarStatusPreCarga", "etapas", true,
         Contrato + "Dominio.ObjetosDeValor.WebService.GestaoPatio", "AtualizacaoStatusEtapa", IsNillable},
        {cargas, WSCargas::ICargas_Info, "VincularCargas", "protocolos", true,
         Contrato + "Dominio.ObjetosDeValor.WebService.Carga", "Protocolos", IsNillable},
        {cargas, WSCargas::ICargas_Info, "GerarEncaixeRetira", "carregamentoIntegracao", true,
         Contrato + "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "", IsNillable},
        {mdfe, WSMDFe::IMDFe_Info, "AtualizarSituacaoMDFeAquaviario", "dataEvento", false, {}, "", 0},
        {mdfe, WSMDFe::IMDFe_Info, "AtualizarSituacaoMDFeAquaviario", "statusMDFe", true,
         Contrato + "Dominio.Enumeradores", "", 0},
        {mdfe, WSMDFe::IMDFe_Info, "BuscarMDFes", "tipoDocumentoRetorno", true,
         Contrato + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "", 0},
        {mdfe, WSMDFe::IMDFe_Info, "EnviarArquivoXMLMDFe", "arquivo", true, QStringLiteral(KORVA_TS_MESSAGE), "", 0},
        {mdfe, WSMDFe::IMDFe_Info, "SolicitarEmissaoMDFe", "mdfeManual", true,
         Contrato + "Dominio.ObjetosDeValor.WebService.MDFe", "", IsNillable},
        {nfe, WSNFe::INFe_Info, "EnvioNFeColeta", "taraContainer", false, {}, "", 0},
        {nfe, WSNFe::INFe_Info, "EnvioNFeColeta", "listaLacres", true, arrays, "string", IsNillable},
        {nfe, WSNFe::INFe_Info, "EnviarStreamImagemCanhoto", "imagem", true, QStringLiteral(KORVA_TS_MESSAGE), "", 0},
        {nfe, WSNFe::INFe_Info, "InformarNotasFiscaisPorNumeroControle", "notasFiscais", true,
         Contrato + "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal", IsNillable},
        {cte, WSCTe::ICTe_Info, "BuscarCTes", "tipoDocumentoRetorno", true,
         Contrato + "Dominio.ObjetosDeValor.Embarcador.Enumeradores", "", 0},
        {cte, WSCTe::ICTe_Info, "BuscarCTes", "protocolo", true, Contrato + "Dominio.ObjetosDeValor.WebService.Carga",
         "", IsNillable},
        {cte, WSCTe::ICTe_Info, "VerificarSituacaoCTe", "chavesCTe", true, arrays, "string", IsNillable},
        {cte, WSCTe::ICTe_Info, "IntegrarDadosCTesAnteriores", "Ctes", true,
         Contrato + "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", IsNillable},
        {cte, WSCTe::ICTe_Info, "AnularCTe", "valorCTeSustituicao", false, {}, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.op) + "." + c.param);
        const InterfaceRegistration* i = c.r().interfaceOf(c.info());
        ASSERT_TRUE(i);
        const auto p = i->params.find({c.op, c.param});
        // Compares presence with the expectation in both directions, so a record that should not
        // exist fails just as a missing one does. It is an ASSERT because p is dereferenced below.
        ASSERT_EQ(p != i->params.end(), c.registrado);
        // For an unregistered parameter p is the end iterator here, so going on to the comparisons
        // would dereference it.
        if (!c.registrado)
            continue;
        EXPECT_EQ(p->second.ns, c.ns);
        EXPECT_EQ(p->second.itemName, QString::fromLatin1(c.item));
        EXPECT_EQ(p->second.options, c.flags);
    }
}

// Every type class answers its XML name and namespace, and that name read back gives the type
// class, never its element class; the element class answers the same name and item names.
TEST(TransportService, ClassesDeTipoEElementoPorNomeXml)
{
    // Two passes over the same records. The first takes the type classes, which derive directly
    // from TRemotable, and the second the element classes, which derive from a type class. The
    // base pointer is what tells them apart.
    for (Registry* r : {&cargas(), &nfe(), &cte(), &mdfe()}) {
        SCOPED_TRACE(r->module().toStdString());
        int pares = 0;
        for (const TypeRegistration& t : r->types()) {
            // Skips records without a class, which are the arrays and enumerations, then records
            // without an external name, then element classes.
            if (!t.cls || t.externalName.isEmpty() || t.cls->base != &TRemotable::staticClassInfo())
                continue;
            ++pares;
            const auto nome = r->xmlNameOf(*t.cls);
            ASSERT_TRUE(nome);
            // Compares addresses of ClassInfo objects, not names. Type and element class share one
            // XML name, so this shows which of the two the lookup prefers.
            EXPECT_EQ(r->classOf(nome->uri, nome->name), t.cls) << t.cls->name;
        }
        for (const TypeRegistration& t : r->types()) {
            if (!t.cls || t.cls->base == &TRemotable::staticClassInfo())
                continue;
            const auto nome = r->xmlNameOf(*t.cls);
            // An element class derives from its type class, so base leads straight to the type
            // whose name and namespace it must share.
            const auto doTipo = r->xmlNameOf(*t.cls->base);
            ASSERT_TRUE(nome && doTipo) << t.cls->name;
            EXPECT_EQ(nome->uri, doTipo->uri) << t.cls->name;
            EXPECT_EQ(nome->name, doTipo->name) << t.cls->name;
        }
        // Holds only if type and element classes exist in equal number. In WSCargas 234 counted
        // types give 468, the classes figure of the census. A type class skipped above for lack of
        // an external name would also make this fail.
        EXPECT_EQ(pares * 2, r->census().classes);
    }
}

// The number at the end of a C++ class name only keeps the classes apart in code; the registry has
// to find the right one from namespace and XML name together.
TEST(TransportService, MesmoNomeXmlEmNamespacesDiferentes)
{
    struct Caso {
        Registry& (*r)();
        const char* ns;
        const char* xml;
        const ClassInfo& (*esperado)();
    };
    // Pedido alone stands for four classes of WSCargas, Pedido5 to Pedido8, one for each of four
    // namespaces. A lookup that ignored the namespace could satisfy at most one of those rows.
    const Caso casos[] = {
        {cargas, "Dominio.ObjetosDeValor.WebService.Rest.Torvelle", "Pedido", WSCargas::Pedido5::staticClassInfo},
        {cargas, "Dominio.ObjetosDeValor.WebService.Carga.Resumo", "Pedido", WSCargas::Pedido6::staticClassInfo},
        {cargas, "Dominio.ObjetosDeValor.WebService.Carga", "Pedido", WSCargas::Pedido7::staticClassInfo},
        {cargas, "Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", "Pedido",
         WSCargas::Pedido8::staticClassInfo},
        {cargas, "Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida", WSCargas::UnidadeMedida3::staticClassInfo},
        {mdfe, "Dominio.ObjetosDeValor", "Empresa", WSMDFe::Empresa3::staticClassInfo},
        {mdfe, "Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa", WSMDFe::Empresa4::staticClassInfo},
        {mdfe, "Dominio.ObjetosDeValor.WebService.MDFe", "MDFe", WSMDFe::MDFe2::staticClassInfo},
        {nfe, "Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal", WSNFe::NotaFiscal4::staticClassInfo},
        {nfe, "Dominio.ObjetosDeValor.WebService.Carga", "NotaFiscal", WSNFe::NotaFiscal3::staticClassInfo},
        {nfe, "Dominio.ObjetosDeValor", "Empresa", WSNFe::Empresa4::staticClassInfo},
        {cte, "Dominio.ObjetosDeValor.WebService.CTe", "CTe", WSCTe::CTe4::staticClassInfo},
        {cte, "Dominio.ObjetosDeValor.Embarcador.CTe", "CTe", WSCTe::CTe3::staticClassInfo},
        {cte, "Dominio.ObjetosDeValor.Embarcador.CTe", "UnidadeMedida", WSCTe::UnidadeMedida3::staticClassInfo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ns) + " " + c.xml);
        EXPECT_EQ(c.r().classOf(Contrato + QString::fromLatin1(c.ns), QString::fromLatin1(c.xml)), &c.esperado());
    }
    // numbered element classes answer the plain XML name
    for (const ClassInfo* e : {&WSCargas::Veiculo2::staticClassInfo(), &WSCargas::Pedido3::staticClassInfo(),
                               &WSCargas::Carga2::staticClassInfo(), &WSCargas::Carregamento2::staticClassInfo()}) {
        const auto nome = cargas().xmlNameOf(*e);
        ASSERT_TRUE(nome) << e->name;
        // Testing for 2 and 3 is enough for the four classes in this list, which end in one of
        // those digits. Adding a class with another number means extending the condition.
        EXPECT_FALSE(nome->name.endsWith(u'2') || nome->name.endsWith(u'3')) << e->name;
    }
    // Enumerations and arrays have no class in their records, so they are looked up by typeOf<>
    // and not by staticClassInfo().
    EXPECT_EQ(cargas().xmlNameOf(typeOf<WSCargas::UnidadeMedida2>())->name, QStringLiteral("UnidadeMedida"));
    EXPECT_EQ(cargas().xmlNameOf(typeOf<WSCargas::ArrayOfPedido2>())->name, QStringLiteral("ArrayOfPedido"));
    // An array of objects lives in the namespace of its items, here the one expected for Pedido5
    // above, while an array of a primitive such as ArrayOfstring uses the shared arrays namespace.
    EXPECT_EQ(cargas().xmlNameOf(typeOf<WSCargas::ArrayOfPedido2>())->uri,
              Contrato + "Dominio.ObjetosDeValor.WebService.Rest.Torvelle");
    EXPECT_EQ(cargas().xmlNameOf(typeOf<WSCargas::ArrayOfstring>())->uri, QStringLiteral(KORVA_TS_ARRAYS));
    EXPECT_EQ(mdfe().xmlNameOf(typeOf<StreamBody>())->uri, QStringLiteral(KORVA_TS_MESSAGE));
    EXPECT_EQ(nfe().xmlNameOf(WSNFe::NotaFiscal2::staticClassInfo())->name, QStringLiteral("NotaFiscal"));
    EXPECT_EQ(nfe().xmlNameOf(typeOf<WSNFe::ArrayOfNotaFiscal2>())->name, QStringLiteral("ArrayOfNotaFiscal"));
    EXPECT_EQ(cte().xmlNameOf(typeOf<WSCTe::UnidadeMedida2>())->name, QStringLiteral("UnidadeMedida"));
    EXPECT_EQ(cte().xmlNameOf(typeOf<WSCTe::ArrayOfCTe2>())->name, QStringLiteral("ArrayOfCTe"));
}

// The cargo types are registered in seven blocks of a hundred records (the item names travel
// with their type class and are not counted): type and element classes, item names, and
// arrays or enumerations per block, with each block's first and last record.
TEST(TransportService, CargasRegistraOsTiposEmSeteBlocos)
{
    // Classes and arraysEEnumeracoes count records and add up to the block size, for example 97 +
    // 3 = 100 in the second block. Itens counts array members inside the type classes and stays
    // outside that sum.
    struct Bloco {
        int classes, itens, arraysEEnumeracoes;
        const char* primeiro;
        const char* ultimo;
    };
    // The columns agree with the census of WSCargas: the classes add up to 468 and the item names
    // to 117. The last block is short, with 43 + 5 = 48 records.
    const Bloco blocos[] = {
        {10, 0, 90, "ArrayOfDocumentacao", "Proprietario"},
        {97, 16, 3, "TipoComunicacaoRastreador2", "AlteracaoPedido"},
        {100, 22, 0, "RetornoOfPaginacaoOfProtocolosVQbIXuKl51p1vPsU2", "BookingPortageRoutingInformation"},
        {56, 9, 44, "BookingPortageFreight2", "StatusPedidoEmbarcador"},
        {74, 30, 26, "StatusEXP", "ModalAereoManuseio"},
        {88, 33, 12, "NotaFiscal6", "FreteValor"},
        {43, 7, 5, "ISS2", "Carregamento2"},
    };
    const std::vector<TypeRegistration>& tipos = cargas().types();
    // An ASSERT because the loop indexes by position: six full blocks and 48 more records make
    // 648, and with fewer records the first and last index of a block could fall outside the
    // vector.
    ASSERT_EQ(tipos.size(), 648u);
    // Derives the number of item names from the class itself, one for each member whose type is an
    // array.
    auto itensDe = [](const ClassInfo& c) {
        int n = 0;
        for (const Field& f : c.fields)
            n += f.type->kind == Kind::Array ? 1 : 0;
        return n;
    };
    size_t inicio = 0;
    for (const Bloco& b : blocos) {
        // Cuts the last block at the end of the vector: it starts at 600 and would otherwise run
        // to 700 instead of 648.
        const size_t fim = std::min(inicio + 100, tipos.size());
        SCOPED_TRACE(b.primeiro);
        int classes = 0, itens = 0, outros = 0;
        for (size_t i = inicio; i < fim; ++i) {
            if (!tipos[i].cls) {
                ++outros;
                continue;
            }
            ++classes;
            // Only type classes contribute item names. Counting the element class as well would
            // count the names of one type twice.
            if (tipos[i].cls->base == &TRemotable::staticClassInfo())
                itens += itensDe(*tipos[i].cls);
        }
        EXPECT_EQ(classes, b.classes);
        EXPECT_EQ(itens, b.itens);
        EXPECT_EQ(outros, b.arraysEEnumeracoes);
        EXPECT_EQ(tipos[inicio].name, QString::fromLatin1(b.primeiro));
        EXPECT_EQ(tipos[fim - 1].name, QString::fromLatin1(b.ultimo));
        // The next block starts where this one ended, so blocks neither overlap nor leave a gap.
        // The check after the loop confirms that the seven of them reach the last record.
        inicio = fim;
    }
    EXPECT_EQ(inicio, tipos.size());
    // what the blocks name: the pairs of the first block, the primitive arrays of the second, the
    // enumerations that close the fourth and the load types of the sixth
    auto posicao = [&](const char* nome) {
        // Linear search by registered name. Integer division turns the index into a block number
        // starting at 1, so index 99 gives 1 and index 100 gives 2.
        for (size_t i = 0; i < tipos.size(); ++i)
            if (tipos[i].name == QString::fromLatin1(nome))
                return int(i / 100) + 1;
        // Zero is not a block number, so a name that is not registered fails against whichever
        // block the table expects.
        return 0;
    };
    const std::pair<const char*, int> onde[] = {
        {"BookingPortage2", 1}, {"Certificado", 1}, {"OrgaoEmissorRG", 1}, {"ArrayOfDiaSemana", 1},
        {"ArrayOfstring", 2}, {"ArrayOfanyType", 2}, {"ArrayOfint", 2}, {"CargaIntegracaoCompleta2", 2},
        {"Carga3", 3}, {"Pedido6", 3}, {"TipoPessoa", 4}, {"UnidadeMedida2", 4}, {"ArrayOfMotorista3", 4},
        {"ArrayOfSubareaCliente", 4}, {"CTe3", 5}, {"CTe4", 5}, {"PostagemCorreios2", 5},
        {"CargaIntegracao2", 6}, {"Pedido7", 6}, {"FreteValor2", 6}, {"Carregamento4", 7}, {"Funcionario2", 7},
    };
    for (const auto& [nome, bloco] : onde)
        EXPECT_EQ(posicao(nome), bloco) << nome;
}

// Item names are held with the type class, so a question put to an element class has to be
// answered from its base.
TEST(TransportService, ElementoRespondeOsNomesDeItemDoTipo)
{
    Registry& r = cargas();
    EXPECT_EQ(r.itemNameOf(WSCargas::Carga2::staticClassInfo(), "Motoristas"), QStringLiteral("Motorista"));
    EXPECT_EQ(r.itemNameOf(WSCargas::Carga2::staticClassInfo(), "Pedidos"), QStringLiteral("Pedido"));
    // Arrays without an object class behind them answer the name of their item type: anyType here
    // and int for ProtocolosDeCTe below.
    EXPECT_EQ(r.itemNameOf(WSCargas::Cliente::staticClassInfo(), "Cidades"), QStringLiteral("anyType"));
    EXPECT_EQ(r.itemNameOf(WSCargas::CTe2::staticClassInfo(), "ObservacoesFisco"), QStringLiteral("Observacao"));
    EXPECT_EQ(mdfe().itemNameOf(WSMDFe::MDFe::staticClassInfo(), "ProtocolosDeCTe"), QStringLiteral("int"));
}

// Properties lie by character code, capitals first; the booking types keep their own order.
TEST(TransportService, OrdemDasPropriedades)
{
    // Returns the member names in the order of the class's field list, the order this test is
    // about.
    auto nomes = [](const ClassInfo& c) {
        std::vector<std::string> n;
        for (const Field& f : c.fields)
            n.emplace_back(f.name);
        return n;
    };
    for (Registry* r : {&cargas(), &nfe(), &cte(), &mdfe()}) {
        for (const TypeRegistration& t : r->types()) {
            // Leaves out arrays, enumerations and element classes, so the order is checked on the
            // type classes alone.
            if (!t.cls || t.cls->base != &TRemotable::staticClassInfo())
                continue;
            const std::string nome = t.cls->name;
            // rfind with position 0 can only match at the start of the string, which makes it a
            // prefix test. The two names excluded afterwards begin with Booking too, but do follow
            // the sorted order.
            const bool reserva = nome.rfind("Booking", 0) == 0 && nome != "BookingContainer2" &&
                                 nome != "BookingPortageCargoDetails2";
            const auto n = nomes(*t.cls);
            if (!reserva) {
                // std::string compares by character code, so capitals come before small letters
                // and "Z" sorts before "a". A case-insensitive order would not pass.
                EXPECT_TRUE(std::is_sorted(n.begin(), n.end())) << nome;
            }
        }
    }
    // Spelled out in full because this order cannot be derived: ProtocolReferenceIntegration
    // stands before ClientReference, and Container comes last.
    EXPECT_EQ(nomes(WSCargas::Booking2::staticClassInfo()),
              (std::vector<std::string>{"ProtocolReferenceIntegration", "ClientReference", "Reference",
                                        "ModeOfTransport", "TypeOfTransport", "Status", "Portage", "Container"}));
    const auto mot = nomes(WSMDFe::Motorista2::staticClassInfo());
    // The small initial puts tipoMotorista behind the members that start with a capital, a direct
    // example of the character-code order.
    EXPECT_EQ(mot.back(), "tipoMotorista");
}

namespace {

// Names of the marked objects in the order of their destruction. It is shared by the scenarios of
// the test below, so each one clears it before building its objects.
std::vector<std::string> liberados;

// Wraps a record class so that its destruction leaves a trace. The override on the destructor
// compiles only if Base has a virtual one, which is also what lets a unique_ptr to Base reach it.
template <class Base>
struct Marcado : Base {
    explicit Marcado(std::string n) : nome(std::move(n)) {}
    // This body runs before the destructor of Base releases what the record owns, so a marked
    // holder is logged ahead of its marked children.
    ~Marcado() override { liberados.push_back(nome); }
    std::string nome;
};

} // namespace

// Arrays of objects are released first, item by item in index order, then the objects, both
// in declaration order, whatever their place among the properties; empty slots are passed over.
TEST(TransportService, LiberacaoNaOrdemDasListasEDepoisDosObjetos)
{
    liberados.clear();
    {
        // The holder itself is not marked, so the log shows only what it releases.
        auto c = std::make_unique<WSCargas::CargaIntegracaoCompleta2>();
        // Set before Pedidos, yet expected last in the log: the order of assignment plays no part
        // in the order of release.
        c->Filial = std::make_unique<Marcado<WSCargas::Filial4>>("Filial");
        WSCargas::ArrayOfPedido pedidos;
        pedidos.push_back(std::make_unique<Marcado<WSCargas::Pedido7>>("Pedido 0"));
        // An empty slot between two objects; the release has to step over it and still reach
        // "Pedido 2".
        pedidos.push_back(nullptr);
        pedidos.push_back(std::make_unique<Marcado<WSCargas::Pedido7>>("Pedido 2"));
        c->Pedidos = std::move(pedidos);
    }
    EXPECT_EQ(liberados, (std::vector<std::string>{"Pedido 0", "Pedido 2", "Filial"}));

    // a vehicle owns its trailers (a tree of its own type) and its decimal
    liberados.clear();
    {
        // Marked this time, so "Cavalo" opens the log, followed by what the vehicle owns.
        auto v = std::make_unique<Marcado<WSCargas::Veiculo4>>("Cavalo");
        WSCargas::ArrayOfVeiculo2 reboques;
        reboques.push_back(std::make_unique<Marcado<WSCargas::Veiculo4>>("Reboque 1"));
        reboques.push_back(std::make_unique<Marcado<WSCargas::Veiculo4>>("Reboque 2"));
        v->Reboques = std::move(reboques);
        v->Proprietario = std::make_unique<Marcado<WSCargas::Proprietario2>>("Dono");
        // The decimal is not a marked type, so its release does not appear in the expected list.
        v->CapacidadeMaximaTanque = std::make_unique<TXSDecimal>(QStringLiteral("300.5"));
    }
    // "Dono" follows both trailers although Proprietario sorts before Reboques among the
    // properties, because arrays go before single objects.
    EXPECT_EQ(liberados, (std::vector<std::string>{"Cavalo", "Reboque 1", "Reboque 2", "Dono"}));

    // a replaced object or array is handed back to the caller, not released by the holder
    liberados.clear();
    auto v = std::make_unique<WSCargas::Veiculo4>();
    v->Proprietario = std::make_unique<Marcado<WSCargas::Proprietario2>>("Primeiro");
    // set() returns the previous owner, so "Primeiro" now belongs to antigo and outlives the
    // vehicle. Dropping the returned value would destroy it at once and put its name first in the
    // log.
    auto antigo = v->Proprietario.set(std::make_unique<Marcado<WSCargas::Proprietario2>>("Segundo"));
    WSCargas::ArrayOfVeiculo2 primeiros, novos;
    primeiros.push_back(std::make_unique<Marcado<WSCargas::Veiculo4>>("Reboque antigo"));
    novos.push_back(std::make_unique<Marcado<WSCargas::Veiculo4>>("Reboque novo"));
    v->Reboques = std::move(primeiros);
    // The array version hands back the whole previous list, so "Reboque antigo" is released only
    // when antigos is cleared.
    auto antigos = v->Reboques.set(std::move(novos));
    // Destroys the vehicle while antigo and antigos are still held, so the log may show only the
    // replacements, with the array ahead of the object.
    v.reset();
    EXPECT_EQ(liberados, (std::vector<std::string>{"Reboque novo", "Segundo"}));
    antigo.reset();
    antigos.clear();
    EXPECT_EQ(liberados, (std::vector<std::string>{"Reboque novo", "Segundo", "Primeiro", "Reboque antigo"}));
}

// Each module has its own registry and its own C++ classes, so the same namespace and XML name
// must give a different class in each. The numbers differ as well: Veiculo is Veiculo4 in WSCargas
// and Veiculo2 in the other three.
TEST(TransportService, RegistrosDoMesmoNomeSaoClassesDeCadaModulo)
{
    const QString frota = Contrato + "Dominio.ObjetosDeValor.Embarcador.Frota";
    EXPECT_EQ(cargas().classOf(frota, QStringLiteral("Veiculo")), &WSCargas::Veiculo4::staticClassInfo());
    EXPECT_EQ(mdfe().classOf(frota, QStringLiteral("Veiculo")), &WSMDFe::Veiculo2::staticClassInfo());
    EXPECT_EQ(nfe().classOf(frota, QStringLiteral("Veiculo")), &WSNFe::Veiculo2::staticClassInfo());
    EXPECT_EQ(cte().classOf(frota, QStringLiteral("Veiculo")), &WSCTe::Veiculo2::staticClassInfo());
    const QString carga = Contrato + "Dominio.ObjetosDeValor.WebService.Carga";
    EXPECT_EQ(cargas().classOf(carga, QStringLiteral("Protocolos")), &WSCargas::Protocolos4::staticClassInfo());
    EXPECT_EQ(nfe().classOf(carga, QStringLiteral("Protocolos")), &WSNFe::Protocolos4::staticClassInfo());
    EXPECT_EQ(cte().classOf(carga, QStringLiteral("Protocolos")), &WSCTe::Protocolos2::staticClassInfo());
    const QString voz = Contrato + "VOZ.WebService";
    EXPECT_EQ(cargas().classOf(voz, QStringLiteral("RetornoOfboolean")), &WSCargas::RetornoOfboolean2::staticClassInfo());
    EXPECT_EQ(mdfe().classOf(voz, QStringLiteral("RetornoOfboolean")), &WSMDFe::RetornoOfboolean2::staticClassInfo());
    EXPECT_EQ(nfe().classOf(voz, QStringLiteral("RetornoOfboolean")), &WSNFe::RetornoOfboolean2::staticClassInfo());
    EXPECT_EQ(cte().classOf(voz, QStringLiteral("RetornoOfboolean")), &WSCTe::RetornoOfboolean2::staticClassInfo());
}
