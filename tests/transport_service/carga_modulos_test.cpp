// The transport-service modules register when the library starts them: the start-up routine,
// on the thread that runs it, leaves each module's registry complete before anything asks
// for it. Each case runs in a process of its own (nothing else may have asked first).
#include "transport_service/TransportService.h"

#include "platform/soap/Registry.h"

#include <gtest/gtest.h>

#include <thread>

using namespace platform::soap;

namespace {

struct Modulo {
    const char* nome;
    int operacoes, classes, arraysEEnumeracoes;
};

const Modulo Modulos[] = {
    {"WSCargas", 101, 468, 180},
    {"WSNFe", 34, 174, 80},
    {"WSCTe", 42, 238, 111},
    {"WSMDFe", 11, 94, 49},
};

TEST(TransportServiceCarga, InicializacaoRegistraCadaModuloNaHora)
{
    for (const Modulo& m : Modulos)
        if (existingRegistry(QString::fromLatin1(m.nome)))
            GTEST_SKIP() << "another case of this process asked for the " << m.nome << " registry first";
    std::thread carga([] { transport_service::InicializaModulos(); });
    carga.join();
    for (const Modulo& m : Modulos) {
        SCOPED_TRACE(m.nome);
        const Registry* r = existingRegistry(QString::fromLatin1(m.nome));
        ASSERT_NE(r, nullptr) << "the start-up made no registry of the module";
        const Census c = r->census();
        EXPECT_EQ(c.interfaces, 1);
        EXPECT_EQ(c.operations, m.operacoes);
        EXPECT_EQ(c.methodInfos, m.operacoes);
        EXPECT_EQ(c.classes, m.classes);
        EXPECT_EQ(c.arrays + c.enumerations, m.arraysEEnumeracoes);
    }
    transport_service::FinalizaModulos();
}

} // namespace
