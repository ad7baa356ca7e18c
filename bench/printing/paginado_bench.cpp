// A 200-item invoice on the paged form (the Velmora continuous layout read from its
// description) against the same cells written straight into the text printer with Imp/ImpF,
// both ending in the ESC/P job, measured in the same run: median of 15 repetitions with the
// spread, and the ratio. Target: at most 1.5.
#include "printing/ImpressaoNotaEntrada.h"
#include "platform/textprint/TextPrinter.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using platform::textprint::Fonte;
using platform::textprint::TextPrinter;

namespace {

impressao::ContextoImpressao contexto200()
{
    impressao::ContextoImpressao ctx;
    ctx.sequencialNotaEntrada = 17;
    QVariantMap& c = ctx.cabecalho;
    c[QStringLiteral("NOTA_ENTRADA")] = 4148;
    c[QStringLiteral("DESCRICAO_NATUREZA_OPERACAO")] = QStringLiteral("COMPRA PARA INDUSTRIALIZACAO");
    c[QStringLiteral("CODIGO_NATUREZA_OPERACAO")] = 1101;
    c[QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")] = QStringLiteral(" 00000003 - AGROPECUARIA BOA ESPERANCA LTDA");
    c[QStringLiteral("CGC_FORNECEDOR")] = QStringLiteral("11222333000181");
    c[QStringLiteral("DATA_EMISSAO")] = QStringLiteral("10/12/2026");
    c[QStringLiteral("DATA_ENTRADA")] = QStringLiteral("14/12/2026");
    c[QStringLiteral("HORA_ENTRADA")] = QStringLiteral("10:15:00");
    c[QStringLiteral("ENDERECO_FORNECEDOR")] = QStringLiteral("RODOVIA BR 163 KM 12");
    c[QStringLiteral("CEP_FORNECEDOR")] = QStringLiteral("79100000");
    c[QStringLiteral("CIDADE_FORNECEDOR")] = QStringLiteral("DOURADOS");
    c[QStringLiteral("FONE_FORNECEDOR")] = QStringLiteral("(67) 3321-4455");
    c[QStringLiteral("UF_FORNECEDOR")] = QStringLiteral("MS");
    c[QStringLiteral("IE_FORNECEDOR")] = QStringLiteral("283456789");
    c[QStringLiteral("OBSERVACOES")] = QStringLiteral("Carga recebida em duas etapas; volumes conferidos pela portaria.");
    c[QStringLiteral("BASE_CALCULO_ICMS")] = 20100.0;
    c[QStringLiteral("VALOR_ICMS")] = 2412.0;
    c[QStringLiteral("TOTAL_PRODUTOS")] = 20100.0;
    c[QStringLiteral("FRETE")] = 35.5;
    c[QStringLiteral("VALOR_IPI")] = 0.0;
    c[QStringLiteral("VALOR_TOTAL")] = 20135.5;
    c[QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")] = QStringLiteral("TRANSPORTES RIO PARDO LTDA");
    c[QStringLiteral("TIPO_FRETE")] = 2;
    c[QStringLiteral("PLACA_CAMINHAO")] = QStringLiteral("HRT4B21");
    c[QStringLiteral("CGC_TRANSPORTADORA")] = QStringLiteral("45723174000110");
    c[QStringLiteral("ENDERECO_TRANSPORTADORA")] = QStringLiteral("AV. DUQUE DE CAXIAS 1500");
    c[QStringLiteral("CIDADE_TRANSPORTADORA")] = QStringLiteral("CAMPO GRANDE");
    c[QStringLiteral("UF_TRANSPORTADORA")] = QStringLiteral("MS");
    c[QStringLiteral("IE_TRANSPORTADORA")] = QStringLiteral("284112233");
    c[QStringLiteral("QUANTIDADE_VOLUMES")] = 20100.0;
    c[QStringLiteral("ESPECIE_VOLUMES")] = QStringLiteral("CAIXAS");
    c[QStringLiteral("PESO_BRUTO")] = 2150.5;
    c[QStringLiteral("PESO_LIQUIDO")] = 2098.0;
    for (int i = 0; i < 200; ++i) {
        QVariantMap item;
        item[QStringLiteral("CODIGO_MATERIAL")] = 1901 + i % 3;
        item[QStringLiteral("DESCRICAO")] = QStringLiteral("ITEM %1 CARCACA BOVINA RESFRIADA").arg(i + 1, 3, 10, QLatin1Char('0'));
        item[QStringLiteral("UNIDADE_ENTRADA")] = QStringLiteral("KG");
        item[QStringLiteral("QUANTIDADE_UND")] = double(i + 1);
        item[QStringLiteral("VALOR_UNITARIO")] = 100.5;
        item[QStringLiteral("VALOR_TOTAL")] = 100.5 * (i + 1);
        item[QStringLiteral("ALIQUOTA_ICMS")] = 12.0;
        ctx.itens.push_back(item);
    }
    return ctx;
}

struct Celula {
    int pagina, linha, coluna;
    QString texto;
    Fonte fonte;
};

// The written runs of the pages, one per text of one font set.
std::vector<Celula> celulasDe(const TextPrinter& rd)
{
    std::vector<Celula> r;
    for (int p = 1; p <= rd.pageCount(); ++p) {
        const auto& pagina = rd.pages()[p - 1];
        for (int l = 1; l <= pagina.lineCount(); ++l) {
            const auto& cells = pagina.line(l);
            for (int i = 0; i < int(cells.size());) {
                if (!cells[i].written) {
                    ++i;
                    continue;
                }
                Celula c{p, l, i + 1, QString(), cells[i].fonte};
                while (i < int(cells.size()) && cells[i].written && cells[i].fonte == c.fonte)
                    c.texto += cells[i++].ch;
                r.push_back(std::move(c));
            }
        }
    }
    return r;
}

void abre(TextPrinter& rd, const impressao::Leiaute& l)
{
    impressao::AbrePagina(l, rd);
}

QByteArray pelaDescricao(const impressao::Leiaute& l, const impressao::ContextoImpressao& ctx)
{
    TextPrinter rd;
    abre(rd, l);
    impressao::MontaPaginas(l, ctx, rd);
    return rd.escP();
}

QByteArray direto(const impressao::Leiaute& l, const std::vector<Celula>& celulas)
{
    TextPrinter rd;
    abre(rd, l);
    int pagina = 1;
    for (const Celula& c : celulas) {
        while (pagina < c.pagina) {
            rd.Novapagina();
            ++pagina;
        }
        if (c.fonte.empty())
            rd.Imp(c.linha, c.coluna, c.texto);
        else
            rd.ImpF(c.linha, c.coluna, c.texto, c.fonte);
    }
    return rd.escP();
}

template <class F>
std::vector<double> mede(F&& f, int repeticoes, int vezes)
{
    std::vector<double> ms;
    for (int r = 0; r < repeticoes; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < vezes; ++i)
            f();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count() / vezes);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const impressao::Leiaute* l = impressao::leiauteEmbutido(QStringLiteral("velmora_continuo"));
    if (!l) {
        std::fprintf(stderr, "layout velmora_continuo missing\n");
        return 2;
    }
    const impressao::ContextoImpressao ctx = contexto200();
    TextPrinter referencia;
    abre(referencia, *l);
    impressao::MontaPaginas(*l, ctx, referencia);
    const std::vector<Celula> celulas = celulasDe(referencia);
    if (pelaDescricao(*l, ctx) != direto(*l, celulas)) {
        std::fprintf(stderr, "the two roads do not give the same job\n");
        return 2;
    }
    constexpr int repeticoes = 15;
    constexpr int vezes = 40;
    std::vector<double> a, b;
    // Interleaved, so that both see the same machine.
    for (int r = 0; r < repeticoes; ++r) {
        a.push_back(mede([&] { pelaDescricao(*l, ctx); }, 1, vezes).front());
        b.push_back(mede([&] { direto(*l, celulas); }, 1, vezes).front());
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double ma = a[repeticoes / 2], mb = b[repeticoes / 2];
    std::printf("200 items, %d forms, %zu texts\n", referencia.pageCount(), celulas.size());
    std::printf("paged skeleton from the description: %.3f ms [%.3f-%.3f]\n", ma, a.front(), a.back());
    std::printf("same cells straight into the printer: %.3f ms [%.3f-%.3f]\n", mb, b.front(), b.back());
    std::printf("ratio: %.2f (target at most 1.5)\n", ma / mb);
    return ma / mb <= 1.5 ? 0 : 1;
}
