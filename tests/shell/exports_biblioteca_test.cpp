// The built module loaded with QLibrary and driven through its C interface, exactly as
// korva-host does it.
#include "host/ModuleLoader.h"
#include "tests/shell/datamodule_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QPointer>
#include <QWidget>

namespace {

QWidget* janelaDeNome(const QString& nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome)
            return w;
    return nullptr;
}

TEST(ModuloCarregado, ExportacoesTransferemASessaoAbremAJanelaELiberamTudo)
{
    BancoShell banco;
    banco.insereSessao("*BDE*PASSWORD", "segredo", 1);
    banco.insereSessao("*BDE*USER NAME", "KORVA", 2);
    banco.insereSessao("*BDE*LANGUAGE", "1", 3);

    ModuleLoader modulo;
    ASSERT_TRUE(modulo.load(QStringLiteral(KORVA_MODULE_FILE))) << modulo.error().toStdString();
    ASSERT_TRUE(modulo.init()) << modulo.error().toStdString();
    EXPECT_NE(janelaDeNome("F_Erro"), nullptr) << "the error dialog exists from the start-up on";

    ASSERT_TRUE(modulo.dbSync(&banco.conexao())) << modulo.error().toStdString();
    EXPECT_EQ(banco.linhasSessao(), 0);

    EXPECT_FALSE(modulo.screenshot(QStringLiteral("/nonexistent/none.png"))) << "no window yet";
    ASSERT_TRUE(modulo.openInvoiceWindow(false)) << modulo.error().toStdString();
    QPointer<QWidget> janela = janelaDeNome("F_Nota_Entrada_Novo");
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->windowTitle(), "Notas de Entrada");

    korva::test::TempDir dir;
    ASSERT_TRUE(modulo.screenshot(dir.file("janela.png"))) << modulo.error().toStdString();
    EXPECT_FALSE(QImage(dir.file("janela.png")).isNull());

    EXPECT_TRUE(modulo.libExit()) << modulo.error().toStdString();
    EXPECT_EQ(janelaDeNome("F_Erro"), nullptr);
    EXPECT_TRUE(janela.isNull()) << "the module's windows go before its code";
    EXPECT_TRUE(modulo.libExit()) << "a second LibExit does nothing";

    modulo.unload();
    EXPECT_NO_THROW(banco.conexao().execute(QStringLiteral("select 1 from dual")));
}

TEST(ModuloCarregado, SoAInterfaceCEhExportada)
{
    // The layers inside the module must not bind to a host's own copies, nor the host's
    // to the module's.
    QLibrary lib(QStringLiteral(KORVA_MODULE_FILE));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    for (const char* c : {"DBSync", "Ex_F_Nota_Entrada_Novo", "LibExit", "KorvaModuleInit", "KorvaScreenshot", "KorvaLastError"})
        EXPECT_NE(lib.resolve(c), nullptr) << c;
    for (const char* interno : {"_ZN5korva6modulo6DBSyncEPN8platform2db10ConnectionE", "_ZN8platform2db8Database7byAliasERK7QString"})
        EXPECT_EQ(lib.resolve(interno), nullptr) << interno;
    lib.unload();
}

TEST(ModuloCarregado, FalhaDoDBSyncVoltaComoTextoSemExcecao)
{
    BancoShell banco;
    banco.conexao().execute(QStringLiteral("DROP TABLE korva.korva_session"));
    ModuleLoader modulo;
    ASSERT_TRUE(modulo.load(QStringLiteral(KORVA_MODULE_FILE))) << modulo.error().toStdString();
    EXPECT_FALSE(modulo.dbSync(&banco.conexao()));
    EXPECT_TRUE(modulo.error().contains("korva_session", Qt::CaseInsensitive)) << modulo.error().toStdString();
    EXPECT_FALSE(modulo.dbSync(nullptr));
    EXPECT_TRUE(modulo.libExit());
}

} // namespace
