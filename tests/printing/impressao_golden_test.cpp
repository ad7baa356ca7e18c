// The pages of both skeletons compared with text fixtures (tests/printing/golden/), on the
// Velmora main (fixed form) and continuous (paged form) layouts and invoices made for each
// case. KORVA_REGRAVA_GOLDEN=1 writes the fixtures anew (to be read before committing).
#include "tests/printing/NotasImpressao.h"

#include "printing/ImpressaoNotaEntrada.h"
#include "platform/textprint/TextPrinter.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace korva::test::impressao;
using platform::textprint::TextPrinter;

namespace {

QString arquivoGolden(const QString& nome)
{
    return QStringLiteral(KORVA_SOURCE_DIR "/tests/printing/golden/") + nome;
}

QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The pages as the fixtures keep them: "=== página N" before each, lines right-trimmed.
QByteArray textoDasPaginas(const TextPrinter& rd)
{
    QByteArray r;
    for (int p = 1; p <= rd.pageCount(); ++p)
        r += "=== página " + QByteArray::number(p) + '\n' + rd.pageLines(p).join(u'\n').toUtf8() + '\n';
    return r;
}

void comparaComFixture(const QString& nome, const QByteArray& obtido)
{
    const QString caminho = arquivoGolden(nome);
    if (qEnvironmentVariableIntValue("KORVA_REGRAVA_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(obtido);
        return;
    }
    const QByteArray esperado = leArquivo(caminho);
    ASSERT_FALSE(esperado.isEmpty()) << "fixture missing: " << caminho.toStdString();
    EXPECT_EQ(obtido, esperado) << "pages differ from " << caminho.toStdString();
}

struct CasoGolden {
    const char* nome;
    const char* leiaute;
    NotaPedida nota;
};

void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nome; }

class PaginasDouradas : public korva::test::BizDbTest, public ::testing::WithParamInterface<CasoGolden> {};
class BizDbTestEscP : public korva::test::BizDbTest {};

} // namespace

TEST_P(PaginasDouradas, PaginasIguaisAFixture)
{
    const CasoGolden& caso = GetParam();
    const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(caso.leiaute));
    ASSERT_NE(l, nullptr);
    const double seq = criaNota(conn(), caso.nota);
    const impressao::ContextoImpressao ctx = contextoFixo(*l, seq);
    TextPrinter rd;
    impressao::AbrePagina(*l, rd);
    impressao::MontaPaginas(*l, ctx, rd);
    EXPECT_TRUE(rd.check().empty()) << rd.check().front().message().toStdString();
    comparaComFixture(QLatin1String(caso.nome) + QStringLiteral(".txt"), textoDasPaginas(rd));
}

const CasoGolden kCasosGolden[] = {
    CasoGolden{"fixo_1_item_cnpj_transportadora", "velmora", {.itens = 1, .titulos = 0, .observacoes = "Entrega parcial."}},
        CasoGolden{"fixo_20_itens_quatro_titulos_sem_transportadora", "velmora",
                   {.itens = 20, .titulos = 4, .transportadora = false, .zeroNoPrimeiroItem = true}},
        CasoGolden{"fixo_cpf_textos_longos", "velmora", {.itens = 2, .titulos = 2, .cpf = true, .textosLongos = true}},
        CasoGolden{"paginado_1_item", "velmora_continuo", {.itens = 1, .observacoes = "Entrega parcial."}},
        CasoGolden{"paginado_21_itens_quatro_titulos", "velmora_continuo", {.itens = 21, .titulos = 4}},
        CasoGolden{"paginado_26_itens_cpf_sem_transportadora", "velmora_continuo",
                   {.itens = 26, .transportadora = false, .cpf = true}},
        CasoGolden{"paginado_25_itens_textos_longos", "velmora_continuo", {.itens = 25, .textosLongos = true}}};

INSTANTIATE_TEST_SUITE_P(Leiautes, PaginasDouradas, ::testing::ValuesIn(kCasosGolden),
                         [](const auto& info) { return std::string(info.param.nome); });

// The job a dot-matrix printer receives for one form, byte for byte.
TEST_F(BizDbTestEscP, TrabalhoDoFormularioFixoIgualAFixture)
{
    const impressao::Leiaute* l = impressao::leiauteEmbutido(QStringLiteral("velmora"));
    ASSERT_NE(l, nullptr);
    const double seq = criaNota(conn(), {.itens = 3, .titulos = 1});
    TextPrinter rd;
    impressao::AbrePagina(*l, rd);
    impressao::MontaPaginas(*l, contextoFixo(*l, seq), rd);
    comparaComFixture(QStringLiteral("fixo_3_itens.prn"), rd.escP());
}
