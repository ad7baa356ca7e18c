#include "printing/PaginasProprias.h"

#include "platform/text/Format.h"
#include "platform/textprint/TextPrinter.h"

#include <algorithm>

namespace impressao {

using platform::textprint::TextPrinter;

namespace {

const QString kValorTotalPaginas = QStringLiteral("VALOR_TOTAL");

// The carry-over and brought-forward lines of a description, with the running total.
void imprimeATransportarProprio(TextPrinter& rd, const Transporte& t, int linha, double acumulado)
{
    rd.Imp(linha, t.coluna, t.aTransportar + platform::text::FormatFloat(t.formato, acumulado));
}

void imprimeDeTransporteProprio(TextPrinter& rd, const Transporte& t, int linha, double acumulado)
{
    rd.Imp(linha, t.colunaDe, t.deTransporte + platform::text::FormatFloat(t.formatoDe, acumulado));
}

bool temTextoProprio(const QStringList& linhas)
{
    return std::any_of(linhas.begin(), linhas.end(), [](const QString& s) { return !s.trimmed().isEmpty(); });
}

} // namespace

void MontaSorvelha(const Leiaute& l, const ContextoImpressao& ctx, TextPrinter& rd)
{
    const QVariantMap& primeira = ctx.cabecalho;
    // A following page prints the postal code as 99999-999.
    QVariantMap seguinte = primeira;
    seguinte.insert(QStringLiteral("CEP_CLIENTE"), primeira.value(QStringLiteral("CEP_CLIENTE_SEGUINTE")));

    const QStringList observacoes = l.observacoes.presente
        ? LinhasDasObservacoes(l.observacoes, primeira.value(QStringLiteral("OBSERVACOES")).toString())
        : QStringList();
    // Items of a page that goes on stand on lines primeiraLinha to this one; the carry-over
    // takes the next. Only an invoice that fits on one page uses that next line for an item;
    // the closing page of several keeps it, and the closing page keeps the observation lines
    // free of items.
    const int ultimaQueContinua = l.itens.primeiraLinha + l.itens.limite - 1;
    const int total = int(ctx.itens.size());
    const bool umaPagina = total <= l.itens.limite + 1;
    const int ultimaDoFechamento = l.observacoes.presente && l.observacoes.linha > 0 && temTextoProprio(observacoes)
        ? std::min(l.observacoes.linha - 1, umaPagina ? ultimaQueContinua + 1 : ultimaQueContinua)
        : (umaPagina ? ultimaQueContinua + 1 : ultimaQueContinua);

    ImprimeCampos(rd, l.campos, primeira);
    int linha = l.itens.primeiraLinha - 1;
    double acumulado = 0;
    bool transportando = false;
    for (int k = 0; k < total; ++k) {
        const QVariantMap& item = ctx.itens[size_t(k)];
        ++linha;
        if (transportando && acumulado != 0) {
            imprimeDeTransporteProprio(rd, l.transporte, linha, acumulado);
            transportando = false;
            ++linha;
        }
        const int restantes = total - k;
        const bool restoCabe = linha + restantes - 1 <= ultimaDoFechamento;
        // A page is broken only while items remain for the next one: before an item past the
        // page's item lines, or before the last item when it would fall on the observations.
        if (!restoCabe && (linha > ultimaQueContinua || restantes == 1)) {
            imprimeATransportarProprio(rd, l.transporte, linha, acumulado);
            ImprimeCampos(rd, l.asteriscos, seguinte);
            rd.Novapagina();
            ImprimeCampos(rd, l.campos, seguinte);
            linha = l.itens.primeiraLinha;
            transportando = true;
            if (acumulado != 0) {
                imprimeDeTransporteProprio(rd, l.transporte, linha, acumulado);
                transportando = false;
                ++linha;
            }
        }
        ImprimeCampos(rd, l.itens.campos, item, linha);
        acumulado += item.value(kValorTotalPaginas).toDouble();
    }
    const QVariantMap& fechamento = rd.pageCount() > 1 ? seguinte : primeira;
    for (int i = 0; i < observacoes.size(); ++i)
        if (!observacoes[i].isEmpty())
            rd.Imp(l.observacoes.linha + i, l.observacoes.coluna, observacoes[i]);
    ImprimeCampos(rd, l.totais, fechamento);
}

void MontaFennaldo(const Leiaute& l, const ContextoImpressao& ctx, TextPrinter& rd)
{
    const QVariantMap& cab = ctx.cabecalho;
    const QStringList observacoes = l.observacoes.presente
        ? LinhasDasObservacoes(l.observacoes, cab.value(QStringLiteral("OBSERVACOES")).toString())
        : QStringList();
    const int limiteObservacoes = l.observacoes.ultimaLinha > 0 ? l.observacoes.ultimaLinha : l.linhas;
    double acumulado = 0;
    bool transportando = false;
    int reducao = 0;
    int naPagina = 0;
    int linha = l.itens.primeiraLinha - 1;
    auto novaPagina = [&](int linhaDoTransporte) {
        transportando = true;
        imprimeATransportarProprio(rd, l.transporte, linhaDoTransporte, acumulado);
        ImprimeCampos(rd, l.asteriscos, cab);
        rd.Novapagina();
        ImprimeCampos(rd, l.campos, cab);
        linha = l.itens.primeiraLinha - 1;
        naPagina = 0;
    };
    ImprimeCampos(rd, l.campos, cab);
    const int total = int(ctx.itens.size());
    for (int k = 0; k < total; ++k) {
        const QVariantMap& item = ctx.itens[size_t(k)];
        ++linha;
        if (transportando && acumulado != 0) {
            imprimeDeTransporteProprio(rd, l.transporte, linha, acumulado);
            reducao = 1;
            transportando = false;
            ++linha;
        }
        ++naPagina;
        ImprimeCampos(rd, l.itens.campos, item, linha);
        acumulado += item.value(kValorTotalPaginas).toDouble();
        // A full page goes on to the next only while items remain.
        if (naPagina >= l.itens.limite - reducao && k + 1 < total)
            novaPagina(linha + 1);
    }
    // The observations below the items, above the totals; what does not fit goes on to a
    // next page below its brought-forward line.
    int linhaObs = linha + 1;
    for (int i = 0; i < observacoes.size(); ++i) {
        const bool ultima = i + 1 == observacoes.size();
        if (linhaObs > limiteObservacoes || (!ultima && linhaObs == limiteObservacoes)) {
            novaPagina(linhaObs);
            linhaObs = l.itens.primeiraLinha;
            if (acumulado != 0) {
                imprimeDeTransporteProprio(rd, l.transporte, linhaObs, acumulado);
                transportando = false;
                ++linhaObs;
            }
        }
        if (!observacoes[i].isEmpty())
            rd.Imp(linhaObs, l.observacoes.coluna, observacoes[i]);
        ++linhaObs;
    }
    ImprimeCampos(rd, l.totais, cab);
}

void MontaPelvatra(const Leiaute& l, const ContextoImpressao& ctx, TextPrinter& rd)
{
    QVariantMap cab = ctx.cabecalho;
    std::vector<const QVariantMap*> produtos;
    std::vector<const QVariantMap*> servicos;
    double totalServicos = 0;
    for (const QVariantMap& item : ctx.itens) {
        if (item.value(QStringLiteral("TIPO_MATERIAL")).toString() == QLatin1String("S")) {
            servicos.push_back(&item);
            totalServicos += item.value(kValorTotalPaginas).toDouble();
        } else {
            produtos.push_back(&item);
        }
    }
    cab.insert(QStringLiteral("TEM_SERVICOS"), servicos.empty() ? 0 : 1);
    cab.insert(QStringLiteral("TOTAL_SERVICO"), totalServicos);

    const int primeiraProduto = l.itens.primeiraLinha;
    const int primeiraServico = l.itens.primeiraLinhaServicos;
    const int linhasProdutos = l.itens.limite;          // a page's product lines, the brought-forward one counted
    const int linhasServicos = l.itens.limiteServicos;  // a pass's service lines
    int linhaProduto = primeiraProduto;
    int linhaServico = primeiraServico;
    int produtosNaPagina = 0;
    size_t p = 0;
    size_t s = 0;
    double produtosTransportados = 0;
    double servicosTransportados = 0;

    auto quebraPagina = [&](int linhaTransporteProdutos) {
        if (produtosTransportados > 0)
            imprimeATransportarProprio(rd, l.transporte, linhaTransporteProdutos, produtosTransportados);
        if (servicosTransportados > 0)
            imprimeATransportarProprio(rd, l.transporte, linhaServico, servicosTransportados);
        ImprimeCampos(rd, l.asteriscos, cab);
        rd.Novapagina();
        ImprimeCampos(rd, l.campos, cab);
        linhaProduto = primeiraProduto;
        linhaServico = primeiraServico;
        produtosNaPagina = 0;
        if (produtosTransportados > 0) {
            imprimeDeTransporteProprio(rd, l.transporte, linhaProduto, produtosTransportados);
            produtosNaPagina = 1;
            ++linhaProduto;
        }
        if (servicosTransportados > 0) {
            imprimeDeTransporteProprio(rd, l.transporte, linhaServico, servicosTransportados);
            ++linhaServico;
        }
    };

    ImprimeCampos(rd, l.campos, cab);
    while (p < produtos.size() || s < servicos.size()) {
        const size_t produtosRestantes = produtos.size() - p;
        const size_t servicosRestantes = servicos.size() - s;
        // The last product waits for the page whose services pass ends the services.
        bool imprimiuProduto = false;
        if (produtosRestantes > 1 || (produtosRestantes == 1 && servicosRestantes + 1 <= size_t(linhasServicos))) {
            ImprimeCampos(rd, l.itens.campos, *produtos[p], linhaProduto);
            produtosTransportados += produtos[p]->value(kValorTotalPaginas).toDouble();
            ++p;
            ++linhaProduto;
            ++produtosNaPagina;
            imprimiuProduto = true;
        }
        // The services pass: when the products are done, when the page's product lines are
        // used up, or when the last product waits (it runs then so that the services left
        // come down to what one pass holds, and the print always goes on).
        if (p == produtos.size() || produtosNaPagina >= linhasProdutos || !imprimiuProduto) {
            int noPasso = 0;
            while (s < servicos.size() && noPasso < linhasServicos) {
                if (p < produtos.size() && servicos.size() - s == 1)
                    break;   // the last service waits for the last product's page
                ImprimeCampos(rd, l.itens.camposServicos, *servicos[s], linhaServico);
                servicosTransportados += servicos[s]->value(kValorTotalPaginas).toDouble();
                ++s;
                ++linhaServico;
                ++noPasso;
            }
            if (p < produtos.size() || s < servicos.size())
                quebraPagina(linhaProduto);
        }
    }

    // The observations below the last product line, above the services area; what does not
    // fit goes on to a next form.
    const QStringList observacoes = l.observacoes.presente
        ? LinhasDasObservacoes(l.observacoes, cab.value(QStringLiteral("OBSERVACOES")).toString())
        : QStringList();
    const int limiteObservacoes = primeiraServico - 1;
    int linhaObs = linhaProduto;
    for (int i = 0; i < observacoes.size(); ++i) {
        const bool ultima = i + 1 == observacoes.size();
        if (linhaObs > limiteObservacoes || (!ultima && linhaObs == limiteObservacoes)) {
            quebraPagina(linhaObs);
            linhaObs = linhaProduto;
        }
        if (!observacoes[i].isEmpty())
            rd.Imp(linhaObs, l.observacoes.coluna, observacoes[i]);
        ++linhaObs;
    }
    ImprimeCampos(rd, l.totais, cab);
}

} // namespace impressao
