// The template the fixture copies: built once, copied per fixture; a damaged one is built
// again, and the schema-only one holds the tables without rows. Run in a folder of their own
// (KORVA_TEST_TEMPLATES), so that the shared templates of the build stay untouched.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// Checks how the database fixture builds, reuses and repairs the template files it copies. The
// test class points KORVA_TEST_TEMPLATES at a new temporary folder before each test and restores
// the old value after it, so a test starts with no template; it then creates BizDb objects and
// looks at what they leave in the folder. templateOf returns the path of the one .db file whose
// name starts with the given kind, and an empty string when there is none or more than one, so a
// second template of the same kind fails the checks as well.
QString templateOf(const QString& dir, const QString& kind)
{
    const QStringList f = QDir(dir).entryList({kind + QStringLiteral("*.db")}, QDir::Files);
    return f.size() == 1 ? QDir(dir).filePath(f[0]) : QString();
}

class PastaDeModelos : public ::testing::Test {
protected:
    korva::test::TempDir pasta;
    // Read while the object is constructed, before SetUp overwrites the variable.
    QByteArray antes = qgetenv("KORVA_TEST_TEMPLATES");
    void SetUp() override { qputenv("KORVA_TEST_TEMPLATES", pasta.path().toLocal8Bit()); }
    void TearDown() override
    {
        // A null array means the variable was not set at all, which differs from set but empty, so
        // it is removed again.
        if (antes.isNull()) qunsetenv("KORVA_TEST_TEMPLATES");
        else qputenv("KORVA_TEST_TEMPLATES", antes);
    }
    int empresas(korva::test::BizDb& b)
    {
        return b.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.empresa")).toInt();
    }
};

TEST_F(PastaDeModelos, ModeloDanificadoEhMontadoDeNovo)
{
    KORVA_FILE_ONLY("a pasta de modelos é a dos arquivos de demonstração");
    {
        korva::test::BizDb b;
        EXPECT_EQ(empresas(b), 5);
    }
    const QString modelo = templateOf(pasta.path(), QStringLiteral("demo-"));
    ASSERT_FALSE(modelo.isEmpty());
    struct Dano {
        const char* nome;
        std::function<void(const QString&)> faz;
    };
    // The damages run in this order on the same path, each on the template that the round before
    // built again.
    const Dano danos[] = {
        {"sem o arquivo lateral", [](const QString& f) { QFile::remove(f + QStringLiteral(".autonomous")); }},
        {"cabeçalho trocado",
         [](const QString& f) {
             QFile a(f);
             a.open(QIODevice::ReadWrite);
             // Sixteen bytes, the length of the SQLite header string; ReadWrite does not truncate,
             // so the rest of the file and its size stay.
             a.write("nao e um banco!!");
         }},
        {"cortado ao meio",
         [](const QString& f) {
             QFile a(f);
             a.resize(a.size() / 2);
         }},
        {"apagado", [](const QString& f) { QFile::remove(f); }},
    };
    for (const Dano& d : danos) {
        SCOPED_TRACE(d.nome);
        d.faz(modelo);
        korva::test::BizDb b;
        EXPECT_EQ(empresas(b), 5);
        // Rebuilt under the same name, and still the only template of its kind.
        EXPECT_EQ(templateOf(pasta.path(), QStringLiteral("demo-")), modelo);
        EXPECT_TRUE(QFile::exists(modelo + QStringLiteral(".autonomous")));
        EXPECT_TRUE(QDir(pasta.path()).entryList({QStringLiteral("montando-*")}, QDir::Files).isEmpty());
    }
}

TEST_F(PastaDeModelos, ModeloSoDoEsquemaTemAsTabelasSemLinhas)
{
    KORVA_FILE_ONLY("o modelo só do esquema é um arquivo");
    korva::test::BizDb b(korva::test::BizDb::Contents::SchemaOnly);
    EXPECT_EQ(empresas(b), 0);
    EXPECT_EQ(b.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada")).toInt(), 0);
    b.connection().execute(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (9, 'NOVA')"));
    EXPECT_EQ(empresas(b), 1);
    // Its own template, beside and apart from the demo's.
    EXPECT_FALSE(templateOf(pasta.path(), QStringLiteral("schema-")).isEmpty());
    // Building the schema-only template must not leave a demo one behind as a by-product.
    EXPECT_TRUE(templateOf(pasta.path(), QStringLiteral("demo-")).isEmpty());
}

} // namespace
