// The pages of every layout compared with text fixtures (tests/printing/golden/), one table
// of layout, invoice made for the case and fixture, over the forms' edge cases: the item
// limits, the carry-overs, the titles' places, the closing lines and the numbering.
// KORVA_REGRAVA_GOLDEN=1 writes the fixtures anew (to be read before committing).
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
    const char* nome;      // the fixture tests/printing/golden/<nome>.txt
    const char* leiaute;
    NotaPedida nota;
    bool recusa = false;   // the item limit refuses it: no fixture, nothing to compare
    // An amount of a billion or more runs past the form's last column in its right-aligned
    // boxes (the words of 161 characters need one): those tails are all check() reports.
    bool alemDaLargura = false;
    double numeroImpresso = 0;   // the number a numbering form prints, when the case gives one
};

void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nome; }

class PaginasDouradas : public korva::test::BizDbTest, public ::testing::WithParamInterface<CasoGolden> {};
class BizDbTestEscP : public korva::test::BizDbTest {};

const QString kDuasPecas80 = QString(120, u'o');                       // two observation pieces of 80
const QString kUmaPeca130 = QStringLiteral("Observacao de uma linha.");  // one piece of 130
const QString kMaisQueUmFormulario = QString(24 * 130, u'p');          // 24 pieces of 130: more than a form holds
const QString kTresLinhas = QStringLiteral("Primeira linha da observacao.\nSegunda linha.\nTerceira linha.");
const QString kDozeLinhas = QStringLiteral("l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12");
const QString k100 = QString(100, u'o');
const QString k150 = QString(150, u'q');
const QString k200 = QString(200, u'r');
const QString k400 = QString(133, u'a') + QString(133, u'b') + QString(133, u'c') + QStringLiteral("Z");
const QString k250 = QString(80, u'a') + QString(80, u'b') + QStringLiteral("  ") + QString(78, u'c') + QString(10, u'd');

} // namespace

TEST_P(PaginasDouradas, PaginasIguaisAFixture)
{
    const CasoGolden& caso = GetParam();
    const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(caso.leiaute));
    ASSERT_NE(l, nullptr);
    const double seq = criaNota(conn(), caso.nota);
    impressao::ContextoImpressao ctx = contextoFixo(*l, seq);
    if (caso.numeroImpresso > 0)
        ctx.cabecalho.insert(QStringLiteral("NUMERO_IMPRESSO"), caso.numeroImpresso);
    TextPrinter rd;
    impressao::AbrePagina(*l, rd);
    if (caso.recusa) {
        EXPECT_THROW(impressao::MontaPaginas(*l, ctx, rd), impressao::LimiteItens);
        return;
    }
    impressao::MontaPaginas(*l, ctx, rd);
    if (caso.alemDaLargura) {
        EXPECT_FALSE(rd.check().empty());
        for (const auto& fora : rd.check())
            EXPECT_EQ(fora.column, l->colunas + 1) << fora.message().toStdString();
    } else {
        EXPECT_TRUE(rd.check().empty()) << rd.check().front().message().toStdString();
    }
    comparaComFixture(QLatin1String(caso.nome) + QStringLiteral(".txt"), textoDasPaginas(rd));
}

const CasoGolden kCasosGolden[] = {
    // Velmora main, fixed form.
    {"fixo_1_item_cnpj_transportadora", "velmora", {.itens = 1, .titulos = 0, .observacoes = "Entrega parcial."}},
    {"fixo_20_itens_quatro_titulos_sem_transportadora", "velmora",
     {.itens = 20, .titulos = 4, .transportadora = false, .zeroNoPrimeiroItem = true}},
    {"fixo_cpf_textos_longos", "velmora", {.itens = 2, .titulos = 2, .cpf = true, .textosLongos = true}},
    {"fixo_18_itens_2_observacoes", "velmora", {.itens = 18, .observacoes = kDuasPecas80}},
    {"fixo_19_itens_2_observacoes", "velmora", {.itens = 19, .observacoes = kDuasPecas80}, true},
    {"fixo_extenso_tres_linhas_tres_titulos", "velmora", {.itens = 1, .titulos = 3, .valorTotal = 987654321987.65}, false, true},
    // Velmora Ibiuna and Itajai.
    {"ibiuna_5_titulos", "velmora_ibiuna", {.itens = 2, .titulos = 5, .observacoes = "Entrega parcial."}},
    {"ibiuna_6_titulos", "velmora_ibiuna", {.itens = 2, .titulos = 6}},
    {"ibiuna_20_itens", "velmora_ibiuna", {.itens = 20, .transportadora = false}},
    {"ibiuna_21_itens", "velmora_ibiuna", {.itens = 21}, true},
    {"itajai_5_titulos", "velmora_itajai", {.itens = 2, .titulos = 5, .observacoes = "Entrega parcial."}},
    {"itajai_18_itens", "velmora_itajai", {.itens = 18}},
    {"itajai_17_itens_2_observacoes", "velmora_itajai", {.itens = 17, .observacoes = QString(130, u'o')}, true},
    // Velmora continuous form.
    {"paginado_1_item", "velmora_continuo", {.itens = 1, .observacoes = "Entrega parcial."}},
    {"paginado_21_itens_quatro_titulos", "velmora_continuo", {.itens = 21, .titulos = 4}},
    {"paginado_26_itens_cpf_sem_transportadora", "velmora_continuo", {.itens = 26, .transportadora = false, .cpf = true}},
    {"paginado_25_itens_textos_longos", "velmora_continuo", {.itens = 25, .textosLongos = true}},
    {"paginado_25_itens", "velmora_continuo", {.itens = 25}},
    {"paginado_25_itens_1_observacao", "velmora_continuo", {.itens = 25, .observacoes = kUmaPeca130}},
    {"paginado_24_itens_1_observacao", "velmora_continuo", {.itens = 24, .observacoes = kUmaPeca130}},
    {"paginado_sem_itens", "velmora_continuo", {.itens = 0, .observacoes = kUmaPeca130}},
    {"paginado_observacoes_alem_do_formulario", "velmora_continuo", {.itens = 22, .observacoes = kMaisQueUmFormulario}},
    // Velmora Iguatemi and Jiparana.
    {"iguatemi_24_itens", "velmora_iguatemi", {.itens = 24}},
    {"iguatemi_25_itens", "velmora_iguatemi", {.itens = 25}},
    {"iguatemi_24_itens_1_observacao", "velmora_iguatemi", {.itens = 24, .observacoes = kUmaPeca130}},
    {"jiparana_25_itens", "velmora_jiparana", {.itens = 25}},
    {"jiparana_26_itens", "velmora_jiparana", {.itens = 26, .observacoes = kUmaPeca130}},
    // Hostavel Taviremo.
    {"hostavel_32_itens", "hostavel_taviremo", {.itens = 32}},
    {"hostavel_33_itens", "hostavel_taviremo", {.itens = 33}},
    {"hostavel_32_itens_1_observacao", "hostavel_taviremo", {.itens = 32, .observacoes = kUmaPeca130}},
    {"hostavel_cliente_de_60_caracteres", "hostavel_taviremo", {.itens = 2, .textosLongos = true}},
    // Tarunel CP.
    {"tarunel_primeira_impressao", "tarunel_cp", {.itens = 2, .observacoes = "Entrega parcial."}},
    {"tarunel_segunda_impressao", "tarunel_cp", {.itens = 2, .observacoes = "Entrega parcial.", .usoInterno = "I"}},
    {"tarunel_13_itens_250_caracteres", "tarunel_cp", {.itens = 13, .observacoes = k250, .usoInterno = "I"}},
    {"tarunel_14_itens", "tarunel_cp", {.itens = 14, .usoInterno = "I"}, true},
    // Sorvelha and its IPI columns: pages broken only while items remain, the closing page's
    // observation lines free of items.
    {"sorvelha_sem_itens", "sorvelha", {.itens = 0, .observacoes = "Sem itens."}},
    {"sorvelha_20_itens", "sorvelha", {.itens = 20}},
    {"sorvelha_20_itens_observacoes", "sorvelha", {.itens = 20, .observacoes = k250}},
    {"sorvelha_21_itens", "sorvelha", {.itens = 21}},
    {"sorvelha_37_itens", "sorvelha", {.itens = 37}},
    {"sorvelha_38_itens", "sorvelha", {.itens = 38}},
    {"sorvelha_39_itens", "sorvelha", {.itens = 39}},
    {"sorvelha_sem_transportadora", "sorvelha", {.itens = 2, .transportadora = false}},
    {"sorvelha_199_itens", "sorvelha", {.itens = 199}},
    {"sorvelha_reimpressao_sete_digitos", "sorvelha", {.itens = 2, .usoInterno = "I"}, false, false, 1234567},
    {"sorvelha_remetente_exterior", "sorvelha", {.itens = 2, .remetenteExterior = true}},
    {"sorvelha_ipi_21_itens", "sorvelha_ipi", {.itens = 21, .zeroNoPrimeiroItem = true}},
    // Dranquel.
    {"dranquel_cinco_titulos_de_25", "dranquel", {.itens = 1, .titulos = 5, .valorTitulo = 100.5}},
    {"dranquel_13_itens", "dranquel", {.itens = 13}},
    {"dranquel_12_itens_2_observacoes", "dranquel", {.itens = 12, .observacoes = k100}, true},
    {"dranquel_11_itens_2_observacoes", "dranquel", {.itens = 11, .observacoes = k100}},
    // Branquedo, Olsperi and company 3's form.
    {"branquedo_20_itens", "branquedo", {.itens = 20}},
    {"branquedo_18_itens_150_caracteres", "branquedo", {.itens = 18, .observacoes = k150}},
    {"branquedo_21_itens", "branquedo", {.itens = 21}, true},
    {"branquedo_400_caracteres", "branquedo", {.itens = 2, .observacoes = k400}},
    {"olsperi_20_itens", "olsperi", {.itens = 20}},
    {"olsperi_21_itens", "olsperi", {.itens = 21}, true},
    {"olsperi_400_caracteres", "olsperi", {.itens = 2, .observacoes = k400}},
    {"branquedo_empresa3_17_itens_200_caracteres", "branquedo_empresa3", {.itens = 17, .titulos = 3, .observacoes = k200, .empresa = 3}},
    {"branquedo_empresa3_18_itens_200_caracteres", "branquedo_empresa3", {.itens = 18, .observacoes = k200, .empresa = 3}, true},
    // Trelvinor and Castrevo: observation lines that would fall on the totals refuse.
    {"trelvinor_11_itens", "trelvinor", {.itens = 11, .observacoes = kTresLinhas}},
    {"trelvinor_12_itens", "trelvinor", {.itens = 12}, true},
    {"trelvinor_11_itens_12_linhas", "trelvinor", {.itens = 11, .observacoes = kDozeLinhas}, true},
    {"trelvinor_remetente_exterior", "trelvinor", {.itens = 5, .transportadora = false, .remetenteExterior = true}},
    {"castrevo_20_itens", "castrevo", {.itens = 20, .observacoes = "Uma linha."}},
    {"castrevo_21_itens", "castrevo", {.itens = 21}, true},
    {"castrevo_20_itens_8_linhas", "castrevo", {.itens = 20, .observacoes = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8"}},
    {"castrevo_20_itens_9_linhas", "castrevo", {.itens = 20, .observacoes = "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9"}, true},
    {"castrevo_3_itens_2_linhas", "castrevo", {.itens = 3, .observacoes = "Primeira.\nSegunda."}},
    // Trevisco: the entry box by IMPRIME_TIPO_NOTA, the titles along their line.
    {"trevisco_tipo_0", "trevisco", {.itens = 2, .imprimeTipoNota = 0}},
    {"trevisco_tipo_1", "trevisco", {.itens = 2, .imprimeTipoNota = 1}},
    {"trevisco_tipo_2_dois_titulos_de_500", "trevisco", {.itens = 2, .titulos = 2, .observacoes = k250, .valorTitulo = 500, .imprimeTipoNota = 2}},
    {"trevisco_tipo_3", "trevisco", {.itens = 13, .zeroNoPrimeiroItem = true, .imprimeTipoNota = 3}},
    {"trevisco_14_itens", "trevisco", {.itens = 14}, true},
    // Pelvatra: products and services areas.
    {"pelvatra_11_produtos", "pelvatra", {.itens = 11, .observacoes = kTresLinhas}},
    {"pelvatra_12_produtos_13_servicos", "pelvatra", {.itens = 12, .servicos = 13}},
    {"pelvatra_5_produtos_13_servicos", "pelvatra", {.itens = 5, .servicos = 13}},
    {"pelvatra_observacoes_alem_da_area", "pelvatra", {.itens = 8, .observacoes = kDozeLinhas, .servicos = 2}},
    // Fennaldo: pages of 14 and 13, observations below the items.
    {"fennaldo_14_itens", "fennaldo", {.itens = 14, .observacoes = kTresLinhas}},
    {"fennaldo_15_itens", "fennaldo", {.itens = 15}},
    {"fennaldo_28_itens_observacoes", "fennaldo", {.itens = 28, .observacoes = kDozeLinhas}},
};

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

// A stored date with a time prints whole where the form has room for it (Castrevo's two
// dates, Fennaldo's issue date); Fennaldo's entry date is cut to the day, and on the narrow
// Trelvinor form the day alone stands at column 73 of 83.
TEST_F(BizDbTestEscP, DataComHoraSaiInteiraOndeOFormularioTemLugar)
{
    const double seq = criaNota(conn(), {.itens = 1});
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET data_emissao = TO_DATE('2026-12-10 08:05:00', 'YYYY-MM-DD HH24:MI:SS'),"
                                  " data_entrada = TO_DATE('2026-12-14 10:35:20', 'YYYY-MM-DD HH24:MI:SS')"
                                  " WHERE sequencial_nota_entrada = :1"),
                   {seq});
    struct Caso {
        const char* leiaute;
        int linha, coluna;
        const char* esperado;
    };
    const Caso casos[] = {
        {"castrevo", 15, 151, "10/12/2026 08:05:00"}, {"castrevo", 17, 151, "14/12/2026 10:35:20"},
        {"fennaldo", 10, 86, "10/12/2026 08:05:00"},  {"fennaldo", 12, 86, "14/12/2026"},
        {"trelvinor", 14, 73, "10/12/2026"},         {"trelvinor", 16, 73, "14/12/2026"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.leiaute) + " line " + std::to_string(caso.linha));
        const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(caso.leiaute));
        ASSERT_NE(l, nullptr);
        TextPrinter rd;
        impressao::AbrePagina(*l, rd);
        impressao::MontaPaginas(*l, contextoFixo(*l, seq), rd);
        EXPECT_TRUE(rd.check().empty()) << rd.check().front().message().toStdString();
        const QString linha = rd.pageLines(1).value(caso.linha - 1);
        EXPECT_EQ(linha.mid(caso.coluna - 1, int(strlen(caso.esperado))).toStdString(), caso.esperado) << linha.toStdString();
        if (!strchr(caso.esperado, ':'))
            EXPECT_FALSE(linha.mid(caso.coluna - 1).contains(u':')) << "the time is left out: " << linha.toStdString();
    }
}

// Sorvelha over several pages: a following page opens with "DE TRANSPORTE" only when the
// running total is not 0 (items of value 0 carry nothing over).
TEST_F(BizDbTestEscP, SorvelhaSoTransportaUmTotalQueNaoEZero)
{
    const impressao::Leiaute* l = impressao::leiauteEmbutido(QStringLiteral("sorvelha"));
    ASSERT_NE(l, nullptr);
    const double seq = criaNota(conn(), {.itens = 21});
    for (const bool zerados : {false, true}) {
        SCOPED_TRACE(zerados ? "totais 0" : "totais");
        impressao::ContextoImpressao ctx = contextoFixo(*l, seq);
        if (zerados)
            for (QVariantMap& item : ctx.itens)
                item.insert(QStringLiteral("VALOR_TOTAL"), 0.0);
        TextPrinter rd;
        impressao::AbrePagina(*l, rd);
        impressao::MontaPaginas(*l, ctx, rd);
        ASSERT_EQ(rd.pageCount(), 2);
        const QStringList segunda = rd.pageLines(2);
        EXPECT_EQ(segunda.filter(QStringLiteral("DE TRANSPORTE")).size(), zerados ? 0 : 1);
        EXPECT_EQ(rd.pageLines(1).filter(QStringLiteral("A TRANSPORTAR")).size(), 1);
    }
}
