// The shared data module: the session set-up when the module opens the connection itself,
// the company, and the caption file beside the executable.
#include "tests/shell/datamodule_fixture.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "bizdb/Session.h"

#include "shell/U_Datamodule_Library.h"

#include "platform/db/Database.h"
#include "platform/ui/Localizer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

const QString senhaPapel = QStringLiteral("K0RVAUSERPAPEL2026TESTE");

// Environment settings for one test, put back afterwards.
class Ambiente {
public:
    // Keeps the value found at the first call for a name, so setting it again does not overwrite
    // what must be put back. A variable that was not set is kept as nullopt, apart from one set to
    // an empty text.
    void define(const char* nome, const QString& valor)
    {
        if (!m_antes.contains(nome))
            m_antes.insert(nome, qEnvironmentVariableIsSet(nome) ? std::optional<QByteArray>(qgetenv(nome)) : std::nullopt);
        qputenv(nome, valor.toUtf8());
    }
    ~Ambiente()
    {
        for (auto it = m_antes.begin(); it != m_antes.end(); ++it)
            it.value() ? qputenv(it.key().constData(), *it.value()) : qunsetenv(it.key().constData());
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> m_antes;
};

// Opens the module's own connection to the fixture's file. Members are destroyed in reverse order,
// so the module goes first, then the environment is put back, and banco, which the registered
// routines point to, goes last.
class ConexaoPropria : public ::testing::Test {
protected:
    void SetUp() override
    {
        banco.conexao().setRolePassword(QStringLiteral("KORVA_USER"), senhaPapel);
        ambiente.define("KORVA_SERVER_NAME", banco.arquivo());
        ambiente.define("KORVA_ROLE_PASSWORD", senhaPapel);
        dm = std::make_unique<TDataModule_Library>();
        // The embedded database's routines on the module's own connection.
        dm->Database1().afterConnect = [this](platform::db::Database& db) {
            // The routines must be registered before the module's handler runs, because the
            // session set-up calls them on this new connection. Replacing the hook also means the
            // handler has to be called by hand here.
            banco.registraRotinas(db.connection());
            dm->Database1AfterConnect(db);
        };
    }

    BancoShell banco;
    Ambiente ambiente;
    std::unique_ptr<TDataModule_Library> dm;
};

TEST_F(ConexaoPropria, AtivaOPapelOsParametrosNacionaisEAEmpresaPadrao)
{
    struct Caso { const char* empresa; const char* esperada; };
    // A missing default company and one that is not a number both fall back to company 1.
    const Caso casos[] = {{"7", "7"}, {nullptr, "1"}, {"sete", "1"}};
    for (const Caso& c : casos) {
        dm->Database1().close();
        banco.empresasDefinidas.clear();
        QStringList params = TDataModule_Library::ParametrosProjeto();
        // Takes out the project's own default, so that the case without a company really has none.
        params.removeIf([](const QString& l) { return l.startsWith("DEFAULT COMPANY="); });
        if (c.empresa)
            params << QStringLiteral("DEFAULT COMPANY=") + c.empresa;
        dm->Database1().setParams(params);
        // Set after the whole list, so the connection goes to the test file whatever the list
        // says.
        dm->Database1().setParam(QStringLiteral("SERVER NAME"), banco.arquivo());

        dm->Database1().open();

        platform::db::Connection& propria = dm->Database1().connection();
        EXPECT_NE(&propria, &banco.conexao());
        EXPECT_TRUE(propria.session().roles.contains("KORVA_USER"));
        EXPECT_EQ(banco.empresasDefinidas, QStringList({c.esperada})) << (c.empresa ? c.empresa : "(none)");
        EXPECT_EQ(bizdb::sessionCompany(propria), QString(c.esperada).toInt());
    }
    // One call for each of the three openings: the session set-up is repeated on every new
    // connection.
    EXPECT_EQ(banco.chamadas["korva.set_nls_parameters"], 3);
}

// Opening must fail with a database error, and neither its message nor its SQL may carry the
// password. The text with a quote has to fail in the same way as a plain wrong one.
TEST_F(ConexaoPropria, SenhaDoPapelErradaOuAusenteFalhaSemMostrarASenha)
{
    struct Caso { QString senha; };
    const Caso casos[] = {{QStringLiteral("SENHAERRADA123")}, {QStringLiteral("X' OR 1=1; DROP TABLE")}, {QString()}};
    for (const Caso& c : casos) {
        dm->Database1().close();
        if (c.senha.isEmpty())
            qunsetenv("KORVA_ROLE_PASSWORD");
        else
            ambiente.define("KORVA_ROLE_PASSWORD", c.senha);
        try {
            dm->Database1().open();
            ADD_FAILURE() << "opened with " << c.senha.toStdString();
        } catch (const platform::db::Error& e) {
            // Every text contains the empty one, so the check would fail without reason for the
            // missing password.
            if (!c.senha.isEmpty()) {
                EXPECT_FALSE(e.message().contains(c.senha)) << e.message().toStdString();
                EXPECT_FALSE(e.sql().contains(c.senha)) << e.sql().toStdString();
            }
        }
        // The role comes before the national settings and the company, so a refused role must
        // leave both untouched.
        EXPECT_EQ(banco.chamadas["korva.set_nls_parameters"], 0) << "no later step runs";
        EXPECT_TRUE(banco.empresasDefinidas.isEmpty());
    }
}

TEST_F(ConexaoPropria, SetEmpresaTornaAEmpresaAtualDaSessao)
{
    dm->Database1().open();
    // Opening has already set the default company, which would otherwise stand in the list before
    // the 5.
    banco.empresasDefinidas.clear();
    dm->SetEmpresa(5);
    EXPECT_EQ(banco.empresasDefinidas, QStringList({"5"}));
    EXPECT_EQ(bizdb::sessionCompany(dm->Database1().connection()), 5);
}

TEST(LocalizadorDeLegendas, LeOArquivoAoLadoDoExecutavelQuandoEleExiste)
{
    // The file beside the executable is one for both engines' runs of this case, which run
    // side by side: one writing it while the other removes it failed both.
    KORVA_FILE_ONLY("the translation file beside the executable is shared by both engines' runs");
    // The localizer is shared by the whole process, so captions are cleared here and again at the
    // end to keep them out of other tests.
    platform::ui::localizer().clear();
    const QString arquivo = TDataModule_Library::ArquivoTraducao();
    // Stops the test before the removal below if the path is not beside the executable.
    ASSERT_EQ(QFileInfo(arquivo).absolutePath(), QDir(QCoreApplication::applicationDirPath()).absolutePath());
    QFile::remove(arquivo);
    {
        // The file is read when the module is constructed, so each half builds a module of its
        // own. Without the file, text() gives back the default passed to it.
        TDataModule_Library semArquivo;
        EXPECT_EQ(platform::ui::localizer().text("Grid", "NoData", "<No data to display>"), "<No data to display>");
    }
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Grid]\nNoData=<Nenhum registro>\n");
    // Closing writes out the buffered text before the next module reads the file.
    f.close();
    {
        TDataModule_Library comArquivo;
        EXPECT_EQ(platform::ui::localizer().text("Grid", "NoData", "<No data to display>"), "<Nenhum registro>");
    }
    QFile::remove(arquivo);
    platform::ui::localizer().clear();
}

} // namespace
