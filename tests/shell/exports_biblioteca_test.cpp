// The built module loaded with QLibrary and driven through its C interface, exactly as
// korva-host does it.
#include "host/loader/ModuleLoader.h"
#include "tests/shell/datamodule_fixture.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* janelaDeNome(const QString& nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == nome)
            return w;
    return nullptr;
}

// The module's dialogs are its own (the test's scripted dialogs do not reach inside the
// loaded library): one that opens while the test runs would wait for a user forever. The
// watch closes it and keeps its texts for the failure message.
class VigiaDeDialogos {
public:
    VigiaDeDialogos()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                QString texto = w->objectName();
                for (const QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
                    texto += u' ' + e->toPlainText();
                abertos << texto;
                w->close();
            }
        });
        m_timer.start(200);
    }
    QStringList abertos;

private:
    QTimer m_timer;
};

int linhasSessao(platform::db::Connection& c)
{
    return c.scalar(QStringLiteral("select count(*) from korva.korva_session where name like '*BDE*%'")).toInt();
}

TEST(ModuloCarregado, ExportacoesTransferemASessaoAbremAJanelaELiberamTudo)
{
    // The invoice window reads the business database as the system ships it.
    korva::test::BizDb bizdb;
    platform::db::Connection& conexao = bizdb.connection();
    int ordem = 0;
    for (const auto& [nome, valor] : {std::pair{"*BDE*PASSWORD", "segredo"}, {"*BDE*USER NAME", "KORVA"}, {"*BDE*LANGUAGE", "1"}})
        conexao.execute(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:1, :2, :3)"),
                        {QString::fromUtf8(nome), QString::fromUtf8(valor), ++ordem});
    VigiaDeDialogos vigia;

    ModuleLoader modulo;
    ASSERT_TRUE(modulo.load(QStringLiteral(KORVA_MODULE_FILE))) << modulo.error().toStdString();
    ASSERT_TRUE(modulo.init()) << modulo.error().toStdString();
    EXPECT_NE(janelaDeNome("F_Erro"), nullptr) << "the error dialog exists from the start-up on";
    for (const char* nome : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5"})
        EXPECT_EQ(janelaDeNome(nome), nullptr) << nome << " is built when a search first needs it";

    ASSERT_TRUE(modulo.dbSync(&conexao)) << modulo.error().toStdString();
    EXPECT_EQ(linhasSessao(conexao), 0);

    EXPECT_FALSE(modulo.screenshot(QStringLiteral("/nonexistent/none.png"))) << "no window yet";
    ASSERT_TRUE(modulo.openInvoiceWindow(false)) << modulo.error().toStdString();
    QPointer<QWidget> janela = janelaDeNome("F_Nota_Entrada_Novo");
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isVisible());

    korva::test::TempDir dir;
    ASSERT_TRUE(modulo.screenshot(dir.file("janela.png"))) << modulo.error().toStdString();
    EXPECT_FALSE(QImage(dir.file("janela.png")).isNull());

    EXPECT_TRUE(modulo.libExit()) << modulo.error().toStdString();
    for (const char* nome : {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_Erro"})
        EXPECT_EQ(janelaDeNome(nome), nullptr) << nome;
    EXPECT_TRUE(janela.isNull()) << "the module's windows go before its code";
    EXPECT_TRUE(modulo.libExit()) << "a second LibExit does nothing";

    modulo.unload();
    EXPECT_NO_THROW(conexao.execute(QStringLiteral("select 1 from dual")));
    EXPECT_TRUE(vigia.abertos.isEmpty()) << vigia.abertos.join('\n').toStdString();
}

TEST(ModuloCarregado, SoAInterfaceCEhExportada)
{
    // The layers inside the module must not bind to a host's own copies, nor the host's
    // to the module's.
    QLibrary lib(QStringLiteral(KORVA_MODULE_FILE));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    for (const char* c : {"DBSync", "Ex_F_Nota_Entrada_Novo", "LibExit", "KorvaModuleInit", "KorvaScreenshot", "KorvaLastError",
                          "KorvaOpenInvoiceEditor"})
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
