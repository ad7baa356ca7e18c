// A 200-item invoice on the paged form (the Velmora continuous layout read from its
// description) against the same form written by a loop of its own: the same context read,
// each value formatted there the plain way (snprintf, the decimal comma and the thousands
// dots) and written with Imp/ImpF. Both end in the ESC/P job and must give the same bytes.
// Measured interleaved in the same run: median of 15 repetitions of 40 prints with the
// spread, and the ratio (target: at most 1.5; exit status 1 above it). Printed beside them:
// the finished texts of the skeleton's pages written straight into the printer, which
// formats nothing, and the skeleton's ratio to it.
#include "bench/Medida.h"
#include "printing/ImpressaoNotaEntrada.h"
#include "platform/textprint/TextPrinter.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using platform::textprint::Fonte;
using platform::textprint::TextPrinter;

namespace {

// Builds the context in memory, so this measurement needs no database. The value types matter:
// textoDe prints strings as they are and cuts numbers to whole ones. The header amounts agree
// among themselves: 12% of 20100 is 2412, and 20100 plus 35.5 of FRETE gives 20135.5.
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
    // Row i has quantity i + 1 at 100.5, so the last one is worth 100.5 * 200 = 20100. The
    // quantities 1 to 200 also add up to 20100, the QUANTIDADE_VOLUMES of the header. No amount is
    // zero, so no item cell stays blank.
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

// Page, line and column count from 1, as Imp takes them, so a run can be written back without
// conversion.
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
            // The loop head has no increment: a blank cell moves i by one and a run moves it past
            // its end. Cells count from 0 and columns from 1, hence i + 1.
            for (int i = 0; i < int(cells.size());) {
                if (!cells[i].written) {
                    ++i;
                    continue;
                }
                Celula c{p, l, i + 1, QString(), cells[i].fonte};
                // The run ends at a blank cell, a change of font or the end of the line. Spaces
                // that were written count as text, so the padding of right-aligned amounts is
                // kept.
                while (i < int(cells.size()) && cells[i].written && cells[i].fonte == c.fonte)
                    c.texto += cells[i++].ch;
                r.push_back(std::move(c));
            }
        }
    }
    return r;
}

// The three roads open the printer here with the same layout, so their jobs start from the same
// page settings and can be compared byte by byte.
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
        // celulasDe lists the runs in page order, so a counter that moves only forward is enough.
        // The loop also steps over a page with no text between two others.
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

// ------------------------------------------------------------------ the form written by hand

// Amounts as the form prints them, the plain way: snprintf's rounding to the decimals, a dot
// every three integer digits and the decimal comma.
QString valorBr(double v, int decimais)
{
    // The digits come from the absolute value and the sign is added later. snprintf cuts the text
    // to 63 characters, and with at most 20 dots and a sign that needs 84 of saida's 96.
    char numero[64];
    std::snprintf(numero, sizeof numero, "%.*f", decimais, std::fabs(v));
    const char* ponto = std::strchr(numero, '.');
    const int inteiros = ponto ? int(ponto - numero) : int(std::strlen(numero));
    char saida[96];
    int n = 0;
    // strspn covers the whole text when it holds nothing but zeros and the point, so an amount
    // that rounds to zero gets no minus: -0.004 with two decimals gives 0,00.
    if (v < 0 && std::strspn(numero, "0.") != std::strlen(numero))
        saida[n++] = '-';
    for (int i = 0; i < inteiros; ++i) {
        // A dot goes in where the integer digits left are a multiple of three: 1234567.5 has
        // seven, so dots fall before the second and the fifth digit, giving 1.234.567,50. The test
        // on i keeps a dot from leading 123456.
        if (i > 0 && (inteiros - i) % 3 == 0)
            saida[n++] = '.';
        saida[n++] = numero[i];
    }
    if (ponto) {
        saida[n++] = ',';
        for (const char* d = ponto + 1; *d; ++d)
            saida[n++] = *d;
    }
    return QString::fromLatin1(saida, n);
}

// A quantity with at least three integer digits and up to three decimals, trailing zeros dropped.
QString quantidadeBr(double v)
{
    char numero[64];
    std::snprintf(numero, sizeof numero, "%07.3f", v);
    int n = int(std::strlen(numero));
    // The trimming stops at the point, so zeros of the integer part stay: 100.000 ends as 100, not
    // 1. The point goes too if no decimal is left. 12.5 is first 012.500 and ends as 012,5.
    while (numero[n - 1] == '0')
        --n;
    if (numero[n - 1] == '.')
        --n;
    for (int i = 0; i < n; ++i)
        if (numero[i] == '.')
            numero[i] = ',';
    return QString::fromLatin1(numero, n);
}

QString aDireita(const QString& t, int largura)
{
    // A text already as wide as the column is returned whole, not cut. 100,50 has six characters
    // and gets four spaces in a width of 10.
    return t.size() >= largura ? t : QString(largura - t.size(), u' ') + t;
}

QString cpfCnpjDe(const QString& d)
{
    // Without this return an empty number would print its separators alone. 45723174000110 has 14
    // digits and becomes 45.723.174/0001-10.
    if (d.isEmpty())
        return {};
    if (d.size() > 11)
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

// A column of the row as text: whole numbers without decimals, texts as they are.
QString textoDe(const QVariantMap& linha, const QString& coluna)
{
    // The stored type decides, not the column. A number loses its fraction, so 20100.0 gives 20100
    // and 2150.5 would give 2150; amounts with decimals go through valor instead. A column not in
    // the map gives an invalid QVariant and so the text 0.
    const QVariant v = linha.value(coluna);
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    return QString::number(qlonglong(v.toDouble()));
}

// The Velmora continuous form written by a loop of its own: the same context read, every
// value formatted here (snprintf), the header on every form, the carry-over and
// brought-forward lines with the starred boxes, the observations and the totals, the job.
QByteArray aMao(const impressao::Leiaute& l, const impressao::ContextoImpressao& ctx)
{
    using platform::textprint::TipoFonte;
    const QVariantMap& c = ctx.cabecalho;
    auto valor = [&](const char* coluna) { return c.value(QLatin1String(coluna)).toDouble(); };
    auto texto = [&](const char* coluna) { return textoDe(c, QLatin1String(coluna)); };
    char numero[32];
    std::snprintf(numero, sizeof numero, "%06.0f", valor("NOTA_ENTRADA"));
    const QString numeroNota = QString::fromLatin1(numero);
    // The header texts are made once and reused by cabecalho on each form, which for 200 items
    // means nine times.
    const QString natureza = texto("DESCRICAO_NATUREZA_OPERACAO").left(40), codigoNatureza = texto("CODIGO_NATUREZA_OPERACAO"),
                  razao = texto("RAZAO_SOCIAL_FORNECEDOR"), cnpj = cpfCnpjDe(texto("CGC_FORNECEDOR")),
                  emissao = texto("DATA_EMISSAO"), endereco = texto("ENDERECO_FORNECEDOR"), cep = texto("CEP_FORNECEDOR"),
                  entrada = texto("DATA_ENTRADA"), cidade = texto("CIDADE_FORNECEDOR"), fone = texto("FONE_FORNECEDOR"),
                  uf = texto("UF_FORNECEDOR"), ie = texto("IE_FORNECEDOR"), hora = texto("HORA_ENTRADA");

    TextPrinter rd;
    abre(rd, l);
    int linha = 0, noFormulario = 0;
    auto cabecalho = [&] {
        rd.Imp(3, 122, QStringLiteral("XX"));
        rd.ImpF(4, 147, numeroNota, {TipoFonte::expandido});
        rd.ImpF(84, 147, numeroNota, {TipoFonte::expandido});
        rd.Imp(10, 2, natureza);
        rd.Imp(10, 55, codigoNatureza);
        rd.Imp(13, 2, razao);
        rd.Imp(13, 104, cnpj);
        rd.Imp(13, 150, emissao);
        rd.Imp(15, 2, endereco);
        rd.Imp(15, 119, cep);
        rd.Imp(15, 150, entrada);
        rd.Imp(17, 2, cidade);
        rd.Imp(17, 64, fone);
        rd.Imp(17, 93, uf);
        rd.Imp(17, 103, ie);
        rd.Imp(17, 150, hora);
        linha = 27;
        noFormulario = 0;
    };
    cabecalho();
    // Line breaks in the observations become spaces, so the text can be cut into pieces by length
    // alone.
    QStringList linhasObs = c.value(QStringLiteral("OBSERVACOES")).toString().split(u'\n');
    for (QString& s : linhasObs)
        s = s.trimmed();
    const QString obs = linhasObs.join(u' ').trimmed();
    // Rounds up to pieces of 130 characters: the 64 of contexto200 give 193 / 130 = 1, and an
    // empty text gives 0.
    const int pecasObs = (int(obs.size()) + 129) / 130;
    const int total = int(ctx.itens.size());
    int impressos = 0;
    double acumulado = 0;
    // Closes the current form at linha and opens the next. It leaves linha on the brought-forward
    // line, 28, so a caller must add one before writing. The sum carried leaves out the current
    // item when the item itself moves, and includes it when the observations overflow.
    auto transporta = [&] {
        rd.Imp(linha, 10, QStringLiteral("A TRANSPORTAR....           ") + valorBr(acumulado, 2));
        for (int l : {57, 59})
            for (int col : {17, 50, 85, 115, 145})
                rd.Imp(l, col, QStringLiteral("********"));
        for (int col : {2, 107, 133})
            rd.Imp(63, col, QStringLiteral("********"));
        rd.Imp(63, 99, QStringLiteral("*"));
        for (int col : {2, 96, 133})
            rd.Imp(65, col, QStringLiteral("********"));
        rd.Imp(65, 126, QStringLiteral("**"));
        for (int col : {5, 23, 126, 151})
            rd.Imp(67, col, QStringLiteral("********"));
        rd.Novapagina();
        cabecalho();
        ++linha;
        rd.Imp(linha, 10, QStringLiteral("DE TRANSPORTE....           ") + valorBr(acumulado, 2));
    };
    for (const QVariantMap& item : ctx.itens) {
        ++linha;
        ++impressos;
        ++noFormulario;
        if (noFormulario > 25 || (impressos == total && noFormulario + pecasObs > 25 && 2 + pecasObs <= 25)) {
            transporta();
            noFormulario = 2;
            ++linha;
        }
        rd.Imp(linha, 2, textoDe(item, QStringLiteral("CODIGO_MATERIAL")));
        rd.Imp(linha, 14, textoDe(item, QStringLiteral("DESCRICAO")).left(40));
        rd.Imp(linha, 89, textoDe(item, QStringLiteral("UNIDADE_ENTRADA")));
        const double q = item.value(QStringLiteral("QUANTIDADE_UND")).toDouble(), u = item.value(QStringLiteral("VALOR_UNITARIO")).toDouble(),
                     t = item.value(QStringLiteral("VALOR_TOTAL")).toDouble(), icms = item.value(QStringLiteral("ALIQUOTA_ICMS")).toDouble();
        if (q > 0)
            rd.Imp(linha, 100, quantidadeBr(q));
        if (u > 0)
            rd.Imp(linha, 120, aDireita(valorBr(u, 2), 10));
        if (t > 0)
            rd.Imp(linha, 140, aDireita(valorBr(t, 2), 10));
        if (icms > 0)
            rd.Imp(linha, 153, valorBr(icms, 1));
        acumulado += t;
        if (impressos == total)
            for (int p = 0; p < pecasObs; ++p) {
                if (++linha > 52) {
                    transporta();
                    ++linha;
                }
                rd.Imp(linha, 11, obs.mid(p * 130, 130));
            }
    }
    // The current page is now the last form, the one whose boxes have no stars.
    rd.Imp(57, 17, valorBr(valor("BASE_CALCULO_ICMS"), 2));
    rd.Imp(57, 50, valorBr(valor("VALOR_ICMS"), 2));
    rd.Imp(57, 85, QStringLiteral("0,00"));
    rd.Imp(57, 115, QStringLiteral("0,00"));
    rd.Imp(57, 145, aDireita(valorBr(valor("TOTAL_PRODUTOS"), 2), 10));
    rd.Imp(59, 17, valorBr(valor("FRETE"), 2));
    rd.Imp(59, 50, QStringLiteral("0,00"));
    rd.Imp(59, 85, QStringLiteral("0,00"));
    rd.Imp(59, 115, valorBr(valor("VALOR_IPI"), 2));
    rd.Imp(59, 145, aDireita(valorBr(valor("VALOR_TOTAL"), 2), 10));
    rd.Imp(63, 3, texto("RAZAO_SOCIAL_TRANSPORTADORA"));
    rd.Imp(63, 99, texto("TIPO_FRETE"));
    rd.ImpF(63, 107, texto("PLACA_CAMINHAO"), {TipoFonte::comp12});
    rd.Imp(63, 133, cpfCnpjDe(texto("CGC_TRANSPORTADORA")));
    rd.Imp(65, 2, texto("ENDERECO_TRANSPORTADORA"));
    rd.Imp(65, 96, texto("CIDADE_TRANSPORTADORA"));
    rd.Imp(65, 126, texto("UF_TRANSPORTADORA"));
    rd.Imp(65, 133, texto("IE_TRANSPORTADORA"));
    rd.Imp(67, 11, texto("QUANTIDADE_VOLUMES"));
    rd.Imp(67, 23, texto("ESPECIE_VOLUMES"));
    // Weights keep two decimals in a width of ten: 2150.5 gives 2.150,50 behind two spaces.
    rd.Imp(67, 125, aDireita(valorBr(valor("PESO_BRUTO"), 2), 10));
    rd.Imp(67, 149, aDireita(valorBr(valor("PESO_LIQUIDO"), 2), 10));
    return rd.escP();
}

// The milliseconds of one call, the mean of `vezes` calls in a row.
template <class F>
double umaVez(F&& f, int vezes)
{
    return bench::mede(1, [&] {
               for (int i = 0; i < vezes; ++i)
                   f();
           }).mediana / vezes;
}

bench::Medida medidaDe(std::vector<double> ms)
{
    // ms is a copy, so the caller's samples keep their order. It must not be empty. With 15
    // samples the median is index 7, the middle one; an even count would take the upper of the two
    // middle values.
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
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
    const QByteArray job = pelaDescricao(*l, ctx);
    // The runs in celulas come from the skeleton's own pages, while aMao works from ctx and is the
    // independent check. Nothing is timed until the three jobs agree, or the ratios would compare
    // different work.
    if (job != direto(*l, celulas) || job != aMao(*l, ctx)) {
        std::fprintf(stderr, "the three roads do not give the same job\n");
        return 2;
    }
    constexpr int repeticoes = 15;
    constexpr int vezes = 40;
    std::vector<double> a, b, c, razoes;
    // Interleaved, so that the three see the same machine.
    for (int r = 0; r < repeticoes; ++r) {
        a.push_back(umaVez([&] { pelaDescricao(*l, ctx); }, vezes));
        b.push_back(umaVez([&] { aMao(*l, ctx); }, vezes));
        c.push_back(umaVez([&] { direto(*l, celulas); }, vezes));
        // a and b of one round are measured next to each other. These ratios give the printed
        // spread; the exit status rests on the ratio of the two medians.
        razoes.push_back(a.back() / b.back());
    }
    const bench::Medida ma = medidaDe(a), mb = medidaDe(b), mc = medidaDe(c), mr = medidaDe(razoes);
    std::printf("200 items, %d forms, %zu texts, median of %d repetitions of %d prints [spread]\n", referencia.pageCount(),
                celulas.size(), repeticoes, vezes);
    std::printf("paged skeleton from the description:           %.3f ms [%.3f-%.3f]\n", ma.mediana, ma.menor, ma.maior);
    std::printf("the form by hand (values formatted, snprintf):  %.3f ms [%.3f-%.3f]\n", mb.mediana, mb.menor, mb.maior);
    std::printf("the finished texts straight into the printer:   %.3f ms [%.3f-%.3f]\n", mc.mediana, mc.menor, mc.maior);
    const double razao = ma.mediana / mb.mediana;
    std::printf("ratio to the form by hand: %.2f (per repetition %.2f-%.2f; target at most 1.5)\n", razao, mr.menor, mr.maior);
    std::printf("ratio to the finished texts: %.2f (no formatting at all)\n", ma.mediana / mc.mediana);
    return razao <= 1.5 ? 0 : 1;
}
