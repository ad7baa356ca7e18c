// The supplier's tax codes mapped by the entry category's tables without a window, on the
// demo database's mapping rows: each table by category and code, the IPI code as the table
// keys it, the CFOP that is no number in each window's way, the PIS/COFINS default rates by
// the company's incidence, and a row read once for a whole mapping pass.
#include "xml_import/MapeamentoCategoria.h"
#include "xml_import/RespostasDaPassagem.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <gtest/gtest.h>

namespace {

using xml_import::MapeamentoCategoria;

class MapeamentoCategoriaTest : public korva::test::BizDbTest {
protected:
    static MapeamentoCategoria terceira(int categoria) { return MapeamentoCategoria(QVariant(categoria), {.cfopSoNumeros = true}); }
    static MapeamentoCategoria primeira(int categoria) { return MapeamentoCategoria(QVariant(categoria), {.cfopSoNumeros = false}); }
};

std::string mostra(const std::optional<QString>& v) { return v ? v->toStdString() : std::string("(nenhum)"); }

TEST(CodigosDoFornecedor, SemMenosUmECodigoIpiDaTabela)
{
    for (const auto& [de, para] : std::initializer_list<std::pair<const char*, const char*>>{
             {"040-1", "040"}, {"-1-1", ""}, {"00", "00"}, {"1-10", "10"}})
        EXPECT_EQ(xml_import::codigoSemMenosUm(QString::fromLatin1(de)), QString::fromLatin1(para)) << de;
    for (const auto& [de, para] : std::initializer_list<std::pair<const char*, const char*>>{
             {"5.3", "053"}, {"50", "050"}, {"0", "000"}, {"", "000"}, {"0503", "0503"}, {"05.3", "053"}})
        EXPECT_EQ(xml_import::codigoIpiDaTabela(QString::fromLatin1(de)), QString::fromLatin1(para)) << de;
}

TEST_F(MapeamentoCategoriaTest, CadaTabelaPorCategoriaECodigo)
{
    struct Caso {
        int categoria;
        const char* tabela;
        const char* de;
        std::optional<QString> para;
    };
    const std::optional<QString> nenhum;
    for (const Caso& c : {Caso{1, "icms", "000", QStringLiteral("051")}, Caso{2, "icms", "000", QStringLiteral("000")},
                          Caso{3, "icms", "00", QStringLiteral("000")}, Caso{1, "icms", "00", nenhum},
                          // The document's IPI code padded to the table's three characters.
                          Caso{1, "ipi", "0", QStringLiteral("002")}, Caso{2, "ipi", "53", QStringLiteral("003")},
                          Caso{2, "ipi", "9.9", QStringLiteral("000")}, Caso{1, "ipi", "53", nenhum},
                          Caso{1, "pis", "01", QStringLiteral("50")}, Caso{2, "pis", "07", QStringLiteral("70")},
                          Caso{1, "pis", "07", nenhum}, Caso{4, "pis", "01", nenhum}}) {
        for (const MapeamentoCategoria& m : {primeira(c.categoria), terceira(c.categoria)}) {
            const QString de = QString::fromLatin1(c.de);
            const std::string tabela = c.tabela;
            const std::optional<QString> achado = tabela == "icms" ? m.icms(de) : tabela == "ipi" ? m.ipi(de) : m.pisCofins(de);
            EXPECT_EQ(achado, c.para) << c.categoria << " " << c.tabela << " " << c.de << ": " << mostra(achado);
        }
    }
}

TEST_F(MapeamentoCategoriaTest, CfopComoNumeroDaTabelaESoDigitosNaTerceira)
{
    const auto cfop = terceira(1).cfop(QStringLiteral("5101"));
    ASSERT_TRUE(cfop.has_value());
    EXPECT_EQ(cfop->toLongLong(), 1101);
    EXPECT_EQ(cfop->toString(), QStringLiteral("1101"));
    EXPECT_FALSE(terceira(3).cfop(QStringLiteral("5101")).has_value());
    EXPECT_EQ(primeira(2).cfop(QStringLiteral("5101")).value_or(QVariant()).toString(), QStringLiteral("1101"));
    // The first window looks a CFOP up as the text it is, which the database reads as the
    // number 5101; the third finds no row for what is not digits alone.
    EXPECT_EQ(primeira(1).cfop(QStringLiteral("5101.0")).value_or(QVariant()).toString(), QStringLiteral("1101"));
    for (const char* naoNumero : {"5101.0", "51O1", "", "5101 "})
        EXPECT_FALSE(terceira(1).cfop(QString::fromLatin1(naoNumero)).has_value()) << naoNumero;
}

TEST_F(MapeamentoCategoriaTest, PisCofinsComAliquotasPelaIncidenciaDaEmpresa)
{
    struct Caso {
        double empresa;
        double pis, cofins;
    };
    // Company 1 non-cumulative (1), 2 cumulative (2), 4 without incidence: non-cumulative.
    for (const Caso& c : {Caso{1, 1.65, 7.6}, Caso{2, 0.65, 3}, Caso{4, 1.65, 7.6}}) {
        const auto r = terceira(1).pisCofinsComAliquotas(QStringLiteral("01"), c.empresa);
        ASSERT_TRUE(r.has_value()) << c.empresa;
        EXPECT_EQ(r->codigo, QStringLiteral("50"));
        EXPECT_DOUBLE_EQ(r->aliquotaPis, c.pis) << c.empresa;
        EXPECT_DOUBLE_EQ(r->aliquotaCofins, c.cofins) << c.empresa;
    }
    // A situation without default rates gives 0; a code the category does not map, nothing.
    const auto semAliquota = terceira(2).pisCofinsComAliquotas(QStringLiteral("07"), 1);
    ASSERT_TRUE(semAliquota.has_value());
    EXPECT_EQ(semAliquota->codigo, QStringLiteral("70"));
    EXPECT_EQ(semAliquota->aliquotaPis, 0);
    EXPECT_EQ(semAliquota->aliquotaCofins, 0);
    EXPECT_FALSE(terceira(1).pisCofinsComAliquotas(QStringLiteral("07"), 1).has_value());
}

TEST_F(MapeamentoCategoriaTest, UmaLinhaLidaUmaVezPorPassagemENovaForaDela)
{
    const auto muda = [this](const char* para) {
        conn().execute(QStringLiteral("UPDATE korva_mat.depara_situacao_tributaria SET codigo_st_para = '%1'"
                                      " WHERE sequencial_categoria_entrada = 1 AND codigo_st_de = '000'")
                           .arg(QString::fromLatin1(para)));
    };
    {
        const xml_import::PassagemDeMapeamento passagem;
        const MapeamentoCategoria m = terceira(1);
        EXPECT_EQ(m.icms(QStringLiteral("000")), QStringLiteral("051"));
        muda("090");
        EXPECT_EQ(m.icms(QStringLiteral("000")), QStringLiteral("051"));
        // Another category's row is its own key.
        EXPECT_EQ(terceira(2).icms(QStringLiteral("000")), QStringLiteral("000"));
    }
    EXPECT_EQ(terceira(1).icms(QStringLiteral("000")), QStringLiteral("090"));
    muda("020");
    EXPECT_EQ(primeira(1).icms(QStringLiteral("000")), QStringLiteral("020"));
}

} // namespace
