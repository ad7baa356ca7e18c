/*
 * Prints an incoming invoice on a form: an export name picks a layout, LeContexto reads header,
 * titles and items into maps keyed by upper-case column names, MontaPaginas places their texts by
 * line and column, and the invoice is then marked as printed. ImprimeComLeiaute drives this order
 * and holds the transaction in which a first print gets its number, so that the number is kept
 * only with a job that was accepted. The rural property set through
 * DefinePropriedadeRuralImpressao is process-wide and must be set before the print starts.
 */
#include "printing/ImpressaoNotaEntrada.h"
#include "printing/PaginasProprias.h"

#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Words.h"
#include "platform/textprint/TextPrinter.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QRegularExpression>

namespace impressao {

namespace db = platform::db;
using platform::textprint::TextPrinter;

// ---------------------------------------------------------------- the exports

const std::vector<Exportacao>& Exportacoes()
{
    // Each row ties an export name to the key of its built-in layout, which leiauteDaExportacao
    // hands to leiauteEmbutido. The table is static, built on the first call and kept for the
    // program's life, so the pointers ExportacaoPorNome returns into it stay valid. A new export
    // needs its row here to be found by name.
    static const std::vector<Exportacao> tabela = {
        {5, "ex_imprime_nota_entrada_fennaldo", "fennaldo"},
        {6, "ex_imprime_nota_entrada_trevisco", "trevisco"},
        {7, "ex_imprime_nota_entrada_castrevo", "castrevo"},
        {8, "ex_ImprimeNotaEntradaOlsperi", "olsperi"},
        {9, "ex_imprime_nota_entrada_trelvinor", "trelvinor"},
        {10, "ex_imprime_nota_entrada_branquedo", "branquedo"},
        {11, "ex_imprime_nota_entrada_tarunelCP", "tarunel_cp"},
        {12, "ex_imprime_nota_entrada_velmora_jiparana", "velmora_jiparana"},
        {13, "ex_imprime_nota_entrada_velmora_itajai", "velmora_itajai"},
        {14, "ex_imprime_nota_entrada_velmora_iguatemi", "velmora_iguatemi"},
        {15, "ex_imprime_nota_entrada_velmora_ibiuna", "velmora_ibiuna"},
        {16, "ex_imprime_nota_entrada_velmora_continuo", "velmora_continuo"},
        {17, "ex_imprime_nota_entrada_velmora", "velmora"},
        {18, "ex_ImprimeNotaEntradaSorvelhaNovo", "sorvelha_ipi"},
        {19, "ex_imprime_nota_entrada_sorvelha", "sorvelha"},
        {20, "ex_ImpressaoNotaEntradaHostavelTaviremo", "hostavel_taviremo"},
        {21, "ex_imprime_nota_entrada_pelvatra", "pelvatra"},
        {22, "ex_ImpressaoNotaEntradaDranquel", "dranquel"},
    };
    return tabela;
}

const Exportacao* ExportacaoPorNome(const QString& nome)
{
    // Outer blanks are dropped, but the comparison is case-sensitive, so a name in other letter
    // case is not found. A blank name gives null just as an unknown one does, and the refusal is
    // left to the callers.
    const QString procurado = nome.trimmed();
    if (procurado.isEmpty())
        return nullptr;
    for (const Exportacao& e : Exportacoes())
        if (procurado == QLatin1String(e.nome))
            return &e;
    return nullptr;
}

// ---------------------------------------------------------------- texts

QString FormataCpfCnpj(const QString& documento)
{
    // The separators are placed by position on the digits (and letters of an alphanumeric
    // CNPJ) alone: a number stored with punctuation is cleaned first, and no number gives an
    // empty box instead of bare separators.
    QString d;
    for (const QChar ch : documento)
        if (ch.isLetterOrNumber())
            d += ch;
    if (d.isEmpty())
        return {};
    // More than 11 characters are grouped as a CNPJ, up to 11 as a CPF: 12345678000195 becomes
    // 12.345.678/0001-95 and 12345678901 becomes 123.456.789-01. Characters past the fourteenth
    // are dropped; a number that is too short keeps the separators with fewer digits around them.
    if (d.size() > 11)
        return d.mid(0, 2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    return d.mid(0, 3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QStringList CortaEmPecas(const QString& texto, int tamanho, int maximo)
{
    // The text is cut at fixed widths, without regard to word ends. The two modes differ in how
    // many pieces come back: a positive maximo gives exactly that count, zero or less gives as
    // many as the text needs.
    QStringList pecas;
    if (tamanho < 1)
        return pecas;
    // Ten characters cut by 4 with maximo 5 give pieces of 4, 4 and 2 and then two empty ones,
    // since mid past the end returns an empty text; with maximo 2 the last two characters are
    // dropped. Callers therefore have to expect empty pieces at the end.
    if (maximo > 0) {
        for (int i = 0; i < maximo; ++i)
            pecas << texto.mid(i * tamanho, tamanho);
        return pecas;
    }
    QString resto = texto;
    // The rest is tested trimmed, so a tail of blanks yields no piece: "abcd" followed by four
    // blanks, cut by 4, gives one piece. Blanks inside the text stay in their pieces.
    while (!resto.trimmed().isEmpty()) {
        pecas << resto.left(tamanho);
        resto = resto.mid(tamanho);
    }
    return pecas;
}

QString ValorPorExtenso(double valor)
{
    return platform::text::amountInWords(valor).toUpper();
}

namespace {

// LeContexto copies this value into each context it reads. Nothing here resets it after a print,
// so it holds for later prints too until it is set again; 0 means that no property was chosen.
double PropriedadeRural = 0;

// Only the floating and integer types listed count as numbers. A number the database delivers as a
// string is printed by comoTexto just as it is stored.
bool ehNumero(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QString comoTexto(const QVariant& v)
{
    // Null and absent columns become an empty text, which ImprimeCampos skips unless the field
    // adds a prefix to it.
    if (!v.isValid() || v.isNull())
        return {};
    if (ehNumero(v)) {
        // The 1e15 bound stays inside the range where a double holds whole numbers exactly and
        // where the cast to qlonglong cannot overflow: 42.0 prints as 42, while 12.5 goes on to
        // FloatToStr.
        const double d = v.toDouble();
        // Whole numbers (codes, counts) print as FloatToStr prints them, without its decimal work.
        if (d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qlonglong(d));
        return platform::text::FloatToStr(d);
    }
    return v.toString();
}

} // namespace

namespace {

// EspacosEsquerda in one allocation: blanks for the width the text lacks (its length counted
// before trimming), then the text without its outer blanks.
QString campoAlinhadoADireita(const QString& texto, int largura)
{
    // The width is measured on the text as it came: " 12 " has 4 characters, so a width of 6 adds
    // 2 blanks and the result has 4 characters, not 6. Only blanks are trimmed, no tabs, and a
    // text wider than the field stays whole, because cutting is the job of corte before this call.
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio] == u' ')
        ++inicio;
    while (fim > inicio && texto[fim - 1] == u' ')
        --fim;
    const qsizetype brancos = std::max<qsizetype>(0, largura - texto.size());
    // With nothing to add or trim, the implicitly shared text goes back without a new allocation.
    if (brancos == 0 && inicio == 0 && fim == texto.size())
        return texto;
    QString r;
    r.reserve(brancos + fim - inicio);
    r.resize(brancos, u' ');
    r.append(QStringView(texto).mid(inicio, fim - inicio));
    return r;
}

} // namespace

// The text of a field for one row, as the layouts print it.
QString TextoDoCampo(const Campo& c, const QVariantMap& linha)
{
    // The condition comes first and covers fixed texts too. An absent or null column counts as 0,
    // so the field then prints only when quandoEm contains 0; rounding makes a stored 1.9999999
    // count as 2.
    if (!c.quandoValor.isEmpty()) {
        const int valor = int(std::lround(linha.value(c.quandoValor).toDouble()));
        if (std::find(c.quandoEm.begin(), c.quandoEm.end(), valor) == c.quandoEm.end())
            return {};
    }
    // A field without a column prints its fixed text as it stands: the prefix, accent removal, cut
    // and alignment below do not apply to it.
    if (c.valor.isEmpty())
        return c.texto;
    // Looking the column up by reference avoids copying the value out of the map; a column the row
    // lacks is treated like a null one.
    static const QVariant semValor;
    const auto achado = linha.constFind(c.valor);
    const QVariant& v = achado != linha.cend() ? *achado : semValor;
    // A null converts to 0 and is left out here, before formatoNulo could print something for it.
    if (c.soPositivo && !(v.toDouble() > 0))
        return {};
    const bool nulo = !v.isValid() || v.isNull();
    QString t;
    // formatoNulo formats 0 with a pattern of its own when the value is null. Without it a null
    // goes on to the branches below, where a text format gives nothing but a numeric one receives
    // 0.
    if (nulo && !c.formatoNulo.isEmpty()) {
        t = c.prefixo + platform::text::FormatFloat(c.formatoNulo, 0);
    } else if (c.mascara) {
        // formata writes into the same buffer behind the prefix, so the prefix has to be in place
        // first. The 24 is only reserved room, not a limit on the number's length.
        t.reserve(c.prefixo.size() + 24);
        t += c.prefixo;
        c.mascara->formata(v.toDouble(), t);
    } else {
        // The words cpfCnpj, numero and ultimos6 are tested before the format is taken as a
        // FormatFloat pattern, so a new special word has to be added ahead of that last branch.
        // ultimos6 keeps the end of a long number: 1234567 prints as 234567.
        if (c.formato.isEmpty())
            t = comoTexto(v);
        else if (c.formato == QLatin1String("cpfCnpj"))
            t = FormataCpfCnpj(comoTexto(v));
        else if (c.formato == QLatin1String("numero"))
            t = comoTexto(v);
        else if (c.formato == QLatin1String("ultimos6"))
            t = comoTexto(v).right(6);
        else
            t = platform::text::FormatFloat(c.formato, v.toDouble());
        if (!c.prefixo.isEmpty())
            t.prepend(c.prefixo);
    }
    // The order of the three steps matters: the cut counts characters after the accents are
    // removed and with the prefix included, and the alignment pads what the cut left. Aligning
    // first would let the cut take away characters on the right.
    if (c.semAcentos)
        t = RemoveAcentos(t);
    if (c.corte > 0 && t.size() > c.corte)
        t.truncate(c.corte);
    if (c.largura > 0)
        t = campoAlinhadoADireita(t, c.largura);
    return t;
}

void ImprimeCampos(TextPrinter& rd, const std::vector<Campo>& campos, const QVariantMap& valores, int linhaCorrente)
{
    for (const Campo& c : campos) {
        const QString t = TextoDoCampo(c, valores);
        if (t.isEmpty())
            continue;
        // A positive line in the layout is fixed; otherwise the field goes on the caller's line,
        // which is how one set of item fields serves successive rows.
        const int linha = c.linha > 0 ? c.linha : linhaCorrente;
        if (c.fonte.empty())
            rd.Imp(linha, c.coluna, t);
        else
            rd.ImpF(linha, c.coluna, t, c.fonte);
    }
}

QStringList LinhasDasObservacoes(const Pecas& p, const QString& texto)
{
    if (p.porLinha) {
        QString t = texto;
        // A CR LF pair becomes one break first and a lone CR after that; in the other order one
        // stored line end would count twice. Empty lines survive the split, and in the fixed form
        // they keep their place on the paper.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        if (t.isEmpty())
            return {};
        return t.split(u'\n');
    }
    // Here the pieces have a fixed width and ignore stored lines, apart from what JuntaLinhas
    // makes of them when juntaLinhas is set. With a positive maximo the number of pieces is fixed,
    // so some may be empty.
    QStringList pecas = CortaEmPecas(p.juntaLinhas ? JuntaLinhas(texto) : texto, p.tamanho, p.maximo);
    if (p.aparaUltima && !pecas.isEmpty())
        pecas.last() = pecas.last().trimmed();
    return pecas;
}

namespace {

// The default line of 0 is for blocks such as the header and the totals, whose fields have to name
// their own lines.
void imprimeCampos(TextPrinter& rd, const std::vector<Campo>& campos, const QVariantMap& valores, int linhaCorrente = 0)
{
    ImprimeCampos(rd, campos, valores, linhaCorrente);
}

// The texts of fields placed at fixed lines, worked out once and printed on every form
// that repeats them (the paged form's header and starred boxes).
struct TextosFixos {
    // TextoDoCampo runs once for each field, and empty results are kept as well: textos[i] belongs
    // to campos[i], which is what imprime relies on.
    TextosFixos(const std::vector<Campo>& c, const QVariantMap& valores) : campos(c)
    {
        textos.reserve(campos.size());
        for (const Campo& campo : campos)
            textos.push_back(TextoDoCampo(campo, valores));
    }
    void imprime(TextPrinter& rd) const
    {
        // There is no current line to fall back on here, so the fields must carry positive lines
        // of their own.
        for (size_t i = 0; i < campos.size(); ++i) {
            if (textos[i].isEmpty())
                continue;
            if (campos[i].fonte.empty())
                rd.Imp(campos[i].linha, campos[i].coluna, textos[i]);
            else
                rd.ImpF(campos[i].linha, campos[i].coluna, textos[i], campos[i].fonte);
        }
    }
    // This is a reference, not a copy: the field list has to outlive the object and stay unchanged
    // while it is in use.
    const std::vector<Campo>& campos;
    std::vector<QString> textos;
};

// Titles one after another along a line: the number, the due date and the value joined by
// the separator, the given blanks between two titles, a title that would end past the last
// column starting the next line.
void imprimeTitulosCorridos(TextPrinter& rd, const TitulosCorridos& tc, const std::vector<QVariantMap>& titulos)
{
    int linha = tc.linha;
    int coluna = tc.coluna;
    for (const QVariantMap& t : titulos) {
        const QString texto = comoTexto(t.value(QStringLiteral("NUMERO_TITULO"))) + tc.separador
                              + comoTexto(t.value(QStringLiteral("DATA_VENCIMENTO"))) + tc.separador
                              + platform::text::FormatFloat(QStringLiteral("###,###,##0.00"), t.value(QStringLiteral("VALOR")).toDouble());
        // The first title of a line is printed even when it is too wide, otherwise the wrap would
        // repeat without end of use. With coluna 10, entre 2, ateColuna 80 and texts of 30
        // characters, titles stand at 10 and 42; the third would run from 74 to 104 and so starts
        // the next line at 10. An ateColuna of 0 switches wrapping off.
        if (tc.ateColuna > 0 && coluna > tc.coluna && coluna + int(texto.size()) > tc.ateColuna) {
            ++linha;
            coluna = tc.coluna;
        }
        rd.Imp(linha, coluna, texto);
        coluna += int(texto.size()) + tc.entre;
    }
}

// The fixed form: header block, amount in words, titles, items and observations from the
// first item line, the limit, the totals.
void montaFormularioFixo(const Leiaute& l, const ContextoImpressao& ctx, TextPrinter& rd)
{
    const QVariantMap& cab = ctx.cabecalho;
    imprimeCampos(rd, l.campos, cab);
    int linha = l.titulos.linha;
    if (l.extenso.presente) {
        const QStringList pecas = CortaEmPecas(ValorPorExtenso(cab.value(QStringLiteral("VALOR_TOTAL")).toDouble()),
                                               l.extenso.tamanho, l.extenso.maximo);
        linha = l.extenso.linha;
        for (int i = 0; i < pecas.size(); ++i) {
            // The first empty piece ends the words, since CortaEmPecas fills the list up with
            // empty pieces when maximo is set.
            if (pecas[i].isEmpty())
                break;
            rd.Imp(l.extenso.linha + i, l.extenso.coluna, RemoveAcentos(pecas[i]));
            linha = l.extenso.linha + i;
        }
        if (l.titulos.linha > 0)
            linha = l.titulos.linha;
    }
    if (l.titulos.corridos.presente)
        imprimeTitulosCorridos(rd, l.titulos.corridos, ctx.titulos);
    else if (l.titulos.presente) {
        // Titles beyond maximo are left off without a message. With lugares each title has its own
        // block of fields and its own line, so a layout that uses it must define at least maximo
        // places.
        for (int t = 0; t < int(ctx.titulos.size()) && t < l.titulos.maximo; ++t) {
            if (l.titulos.lugares.empty())
                imprimeCampos(rd, l.titulos.campos, ctx.titulos[t], linha + t);
            else
                imprimeCampos(rd, l.titulos.lugares[t].campos, ctx.titulos[t], l.titulos.lugares[t].linha);
        }
    }

    // corrente stands one line above the first item because the loop advances before it prints:
    // with primeiraLinha 30 and three items the rows are 30, 31 and 32, and the step after the
    // loop leaves it at 33.
    int corrente = l.itens.primeiraLinha - 1;
    // These are the rows that count against limite: the items and, with contaObservacoes, the
    // observation lines that follow them.
    int contadas = 0;
    for (const QVariantMap& item : ctx.itens) {
        ++corrente;
        ++contadas;
        imprimeCampos(rd, l.itens.campos, item, corrente);
    }
    ++corrente;
    bool sobreOsTotais = false;
    if (l.observacoes.presente) {
        const QStringList pecas = LinhasDasObservacoes(l.observacoes, cab.value(QStringLiteral("OBSERVACOES")).toString());
        if (!pecas.isEmpty())
            corrente += l.observacoes.saltaLinhas;
        for (int i = 0; i < pecas.size(); ++i) {
            const QString& peca = pecas[i];
            // Observations at fixed lines neither move corrente nor add to contadas, so they
            // cannot push the form over its limit.
            if (l.observacoes.linha > 0) {
                // Observations at fixed lines of their own, whatever the number of items.
                if (!peca.isEmpty())
                    rd.Imp(l.observacoes.linha + i, l.observacoes.coluna, peca);
                continue;
            }
            // A stored line break keeps its (empty) line; an empty piece takes none.
            if (peca.isEmpty() && !l.observacoes.porLinha)
                continue;
            // A line that would fall on the totals refuses the print as too many lines do.
            if (l.observacoes.ultimaLinha > 0 && corrente > l.observacoes.ultimaLinha)
                sobreOsTotais = true;
            else if (!peca.isEmpty())
                rd.Imp(corrente, l.observacoes.coluna, peca);
            // The line advances also when the piece was held back from the totals or is an empty
            // stored line, so corrente and contadas reflect the full room the text needs.
            ++corrente;
            if (l.itens.contaObservacoes)
                ++contadas;
        }
    }
    // The test comes after the rows were sent to rd, so the print must be discarded as a whole:
    // the catch in ImprimeComLeiaute shows the layout's message and aborts the job. limite itself
    // still fits: with a limit of 10, ten rows print and eleven are refused.
    if (contadas > l.itens.limite || sobreOsTotais)
        throw LimiteItens{};
    imprimeCampos(rd, l.totais, cab);
    if (l.itens.segundaLista.presente) {
        // The same items are printed once more with other fields at another place of the form;
        // this pass adds nothing to the count against limite.
        int linhaLista = l.itens.segundaLista.primeiraLinha - 1;
        for (const QVariantMap& item : ctx.itens)
            imprimeCampos(rd, l.itens.segundaLista.campos, item, ++linhaLista);
    }
}

// The paged form: every form repeats the header; a form that does not hold the rest ends
// with the carry-over line and the starred boxes, the next opens with the brought-forward
// line; the observations follow the last item, the totals stand on the last form.
void montaFormularioPaginado(const Leiaute& l, const ContextoImpressao& ctx, TextPrinter& rd)
{
    const QVariantMap& cab = ctx.cabecalho;
    // Both sets come from the header alone and so stay the same on each form. The references they
    // keep point into l, which outlives this call.
    const TextosFixos textosCabecalho(l.campos, cab);
    const TextosFixos textosAsteriscos(l.asteriscos, cab);
    int corrente = 0;
    int itensFormulario = 0;
    // Starts a form by printing the header and setting the two counters of the form back, with
    // corrente one line above the first item. The running amount and the count of printed items
    // are not reset, because they go on across forms.
    auto cabecalho = [&] {
        textosCabecalho.imprime(rd);
        corrente = l.itens.primeiraLinha - 1;
        itensFormulario = 0;
    };
    cabecalho();
    const QString obs = JuntaLinhas(cab.value(QStringLiteral("OBSERVACOES")).toString());
    const int tamanhoObs = l.observacoes.presente ? l.observacoes.tamanho : 1;
    // The lines the observations will take, rounded up: 130 characters at 60 to a line need 3.
    // This has to be known before the last item prints, as it decides which form that item goes
    // on.
    const int linhasObs = l.observacoes.presente ? int(std::ceil(double(obs.size()) / tamanhoObs)) : 0;
    const int total = int(ctx.itens.size());
    const int limite = l.itens.limite;
    int impressos = 0;
    double acumulado = 0;
    // With primeiraLinha 30 and limite 20 the last item line is 49. The carry-over line of a full
    // form then stands on 50, just below the items.
    const int ultimaLinhaDeItem = l.itens.primeiraLinha + limite - 1;
    // The carry-over at the current line, the starred boxes, the next form with its header
    // and the brought-forward line; the current line ends on that line.
    auto transporta = [&] {
        // The amount covers the items printed so far: an item that moves to the next form is not
        // in it yet, because acumulado grows only after an item is printed. The same figure is
        // repeated on the next form, so both lines agree.
        rd.Imp(corrente, l.transporte.coluna, l.transporte.aTransportar + platform::text::FormatFloat(l.transporte.formato, acumulado));
        textosAsteriscos.imprime(rd);
        rd.Novapagina();
        cabecalho();
        ++corrente;
        rd.Imp(corrente, l.transporte.coluna, l.transporte.deTransporte + platform::text::FormatFloat(l.transporte.formato, acumulado));
    };
    for (const QVariantMap& item : ctx.itens) {
        ++corrente;
        ++impressos;
        // With limite 20 and 3 observation lines, a last item in row 18 would need 21 rows and
        // moves on, since 2 + 3 rows fit on the next form. With 19 observation lines it stays,
        // because 2 + 19 would not fit there either. The 2 stands for the brought-forward line and
        // the item itself.
        ++itensFormulario;
        // The last item moves to the next form with its observations when they do not fit
        // here but do fit there; observations longer than a form stay with it and run on.
        const bool cabe = itensFormulario <= limite
                          && (impressos != total || itensFormulario + linhasObs <= limite || 2 + linhasObs > limite);
        if (!cabe) {
            transporta();
            // The brought-forward line counts as the first row of the new form and the moved item
            // as the second, so with limite 20 a following form holds 19 items where the first one
            // held 20.
            itensFormulario = 2;
            ++corrente;
        }
        imprimeCampos(rd, l.itens.campos, item, corrente);
        acumulado += item.value(QStringLiteral("VALOR_TOTAL")).toDouble();
        if (impressos == total && l.observacoes.presente)
            for (const QString& peca : CortaEmPecas(obs, l.observacoes.tamanho, l.observacoes.maximo)) {
                ++corrente;
                // Observations longer than the rest of the form go on to the next form
                // instead of running into its totals.
                if (corrente > ultimaLinhaDeItem) {
                    // transporta leaves corrente on the brought-forward line, so the text goes on
                    // one line further down. The last item is already in acumulado at this point,
                    // and the amount carried is that of the whole item list.
                    transporta();
                    ++corrente;
                }
                rd.Imp(corrente, l.observacoes.coluna, peca);
            }
    }
    // Only the form that is open at the end gets the totals; the earlier ones received the starred
    // boxes from transporta.
    imprimeCampos(rd, l.totais, cab);
}

QVariantMap linhaAtual(const db::Query& q)
{
    // The keys are upper-cased so that the layouts find a column whatever letter case the database
    // returns its name in. Of two columns with the same name the later value stays.
    QVariantMap m;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const db::Field& f = q.field(i);
        m.insert(f.fieldName().toUpper(), f.value());
    }
    return m;
}

std::vector<QVariantMap> todasAsLinhas(db::Query& q)
{
    std::vector<QVariantMap> r;
    // The names are taken once before the rows are read, rather than again for each row, and must
    // stay in the order of the fields because the loop pairs them by index.
    QStringList nomes;
    for (int i = 0; i < q.fieldCount(); ++i)
        nomes << q.field(i).fieldName().toUpper();
    for (q.first(); !q.eof(); q.next()) {
        QVariantMap m;
        for (int i = 0; i < nomes.size(); ++i)
            m.insert(nomes[i], q.field(i).value());
        r.push_back(std::move(m));
    }
    return r;
}

// The sender as a customer record of its own (the invoices a company issues for goods that
// come from a customer): the customer and the carrier the invoice row names; postal code,
// state and inscription empty for a foreign customer (state EX); freight type 2.
QString sqlCabecalhoCliente()
{
    // The inner join drops an invoice whose customer is missing, which LeContexto then reports
    // through recusaDoCabecalho; the left joins let a missing carrier or operation pass, the
    // carrier reading 'O Mesmo'. Some values come under two names, such as BASE_ICMS and
    // BASE_CALCULO_ICMS, so dropping one can empty a field of a layout. The HORA_DATA_ columns
    // feed the date texts LeContexto builds.
    return QStringLiteral(
        "SELECT /*PRG #7653*/ NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA,\n"
        "  NE.CODIGO_CLIENTE, NE.ESPECIE, NE.SERIE, NE.USO_INTERNO, NE.ID_PROPRIEDADE_RURAL, NE.SITUACAO,\n"
        "  TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO, TO_CHAR(NE.DATA_ENTRADA, 'DD/MM/YYYY') DATA_ENTRADA,\n"
        "  TO_CHAR(NE.DATA_ENTRADA, 'HH24:MI:SS') HORA_DATA_ENTRADA, TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_ENTRADA,\n"
        "  TO_CHAR(NE.DATA_EMISSAO, 'HH24:MI:SS') HORA_DATA_EMISSAO,\n"
        "  NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL, NE.FRETE, NE.OBSERVACOES, NE.OBSERVACOES OBSERVACOES_CORPO,\n"
        "  NE.DESCONTOS DESCONTO, NE.DESPESAS_ACESSORIAS,\n"
        "  CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.CGC CGC_CLIENTE, CL.TIPO_PESSOA, CL.NOME_FANTAZIA,\n"
        "  CL.ENDERECO || ' ' || CL.NUMERO ENDERECO_CLIENTE, CL.BAIRRO BAIRRO_CLIENTE, CL.CIDADE CIDADE_CLIENTE,\n"
        "  CL.FONE FONE_CLIENTE, CL.UF UF_CADASTRO_CLIENTE,\n"
        "  CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.CEP END CEP_CLIENTE,\n"
        "  CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.UF END UF_CLIENTE,\n"
        "  CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.INSCRICAO_ESTADUAL END IE_CLIENTE,\n"
        "  CASE WHEN CL.UF = 'EX' THEN NULL ELSE CL.INSCRICAO_ESTADUAL END INSCRICAO_ESTADUAL_CLIENTE,\n"
        "  NVL(T.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA, T.CGC CGC_TRANSPORTADORA,\n"
        "  T.INSCRICAO_ESTADUAL IE_TRANSPORTADORA, T.INSCRICAO_ESTADUAL INSCRICAO_ESTADUAL_TRANSP,\n"
        "  T.ENDERECO || ' ' || T.NUMERO ENDERECO_TRANSPORTADORA, T.BAIRRO BAIRRO_TRANSPORTADORA,\n"
        "  T.CIDADE CIDADE_TRANSPORTADORA, T.UF UF_TRANSPORTADORA, '2' TIPO_FRETE,\n"
        "  (SELECT SUM(IE.QUANTIDADE_UND) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
        "    WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,\n"
        "  NE.ESPECIE_VOLUMES, NE.PESO_BRUTO, NE.PESO_LIQUIDO,\n"
        "  KORVA_MAT.F_NATUREZA_OPERACAO(NE.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,\n"
        "  NOP.NOME DESCRICAO_NATUREZA_OPERACAO,\n"
        "  KORVA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_ICMS,\n"
        "  KORVA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_CALCULO_ICMS,\n"
        "  KORVA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,\n"
        "  KORVA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) IMPOSTO_ICMS,\n"
        "  KORVA_MAT.F_ALIQUOTA_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) ALIQUOTA_ICMS,\n"
        "  KORVA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI,\n"
        "  KORVA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL_IPI\n"
        "FROM KORVA_MAT.NOTA_ENTRADA NE\n"
        "  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA\n"
        "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NOP\n"
        "    ON NOP.CODIGO_NATUREZA_OPERACAO = (SELECT KORVA_MAT.NATUREZA_DEVOLUCAO(:SEQUENCIAL_NOTA_ENTRADA) FROM DUAL)\n"
        "WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
}

QString sqlCabecalho(FormaCabecalho forma)
{
    if (forma == FormaCabecalho::Cliente)
        return sqlCabecalhoCliente();
    // Both variants give the sender the alias E, through the customer or through the supplier, so
    // the rest of the statement serves either form. They are inner joins, so an invoice without
    // that record returns no row.
    const QString juncaoEntidade = forma == FormaCabecalho::Entidade
        ? QStringLiteral("  JOIN KORVA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE\n"
                         "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE\n")
        : QStringLiteral("  JOIN KORVA_MAT.FORNECEDOR FO ON FO.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR\n"
                         "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = FO.ID_ENTIDADE\n");
    // NVL prefers the rural property's data to the entity's, and the left joins keep the invoice
    // when there is no property. Company and category are inner joins, which faltaNoCabecalho has
    // to mirror. TIPO_FRETE is 1 only for a carrier named 'PROPRIO' and 2 otherwise, also when
    // there is no carrier.
    return QStringLiteral(
               "SELECT /*PRG#7783*/ NE.SEQUENCIAL_NOTA_ENTRADA, NE.NOTA_ENTRADA, NE.CODIGO_FORNECEDOR, NE.CODIGO_EMPRESA,\n"
               "  NE.ESPECIE, NE.SERIE, TO_CHAR(NE.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,\n"
               "  TO_CHAR(NE.DATA_ENTRADA, 'DD/MM/YYYY') DATA_ENTRADA, TO_CHAR(SYSDATE, 'HH24:MI:SS') HORA_ENTRADA,\n"
               "  NE.TOTAL_PRODUTOS, NE.VALOR_TOTAL, NE.FRETE, NE.OBSERVACOES, NE.DESCONTOS DESCONTO,\n"
               "  NE.DESPESAS_ACESSORIAS, NE.USO_INTERNO, E.TIPO_ENTIDADE TIPO_PESSOA, E.ID_ENTIDADE,\n"
               "  TO_CHAR(E.CODIGO_ENTIDADE, '00000000') || ' - ' || E.NOME RAZAO_SOCIAL_FORNECEDOR,\n"
               "  REPLACE(REPLACE(REPLACE(E.CPF_CNPJ, '.', ''), '-', ''), '/', '') CGC_FORNECEDOR,\n"
               "  NVL(PR.INSCRICAO_PRODUTOR, E.RG_INSCRICAO) IE_FORNECEDOR,\n"
               "  NVL(PR.DESCRICAO, E.ENDERECO || ' ' || E.NUMERO) ENDERECO_FORNECEDOR,\n"
               "  NVL(PR.BAIRRO, E.BAIRRO) BAIRRO_FORNECEDOR, NVL(C.DESCRICAO, E.CIDADE) CIDADE_FORNECEDOR,\n"
               "  NVL(PR.CEP, E.CEP) CEP_FORNECEDOR, E.FONE FONE_FORNECEDOR, NVL(C.UF, E.UF) UF_FORNECEDOR,\n"
               "  E.REGIME_ESPECIAL, EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA,\n"
               "  SUBSTR(CAT.DESCRICAO, 1, 40) NOME_CATEGORIA, CAT.FRETE EH_FRETE,\n"
               "  NVL(T.RAZAO_SOCIAL, 'O Mesmo') RAZAO_SOCIAL_TRANSPORTADORA, T.CGC CGC_TRANSPORTADORA,\n"
               "  T.INSCRICAO_ESTADUAL IE_TRANSPORTADORA, T.ENDERECO || ' ' || T.NUMERO ENDERECO_TRANSPORTADORA,\n"
               "  T.BAIRRO BAIRRO_TRANSPORTADORA, T.CIDADE CIDADE_TRANSPORTADORA, T.UF UF_TRANSPORTADORA,\n"
               "  (SELECT SUM(IE.QUANTIDADE_UND) FROM KORVA_MAT.ITEM_ENTRADA IE\n"
               "    WHERE IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA) QUANTIDADE_VOLUMES,\n"
               "  NVL(T.PLACA_VEICULO, NVL(NE.PLACA_VEICULO, 'DVS')) PLACA_CAMINHAO,\n"
               "  NE.ESPECIE_VOLUMES, NE.PESO_BRUTO, NE.PESO_LIQUIDO,\n"
               "  DECODE(T.RAZAO_SOCIAL, 'PROPRIO', 1, 2) TIPO_FRETE,\n"
               "  KORVA_MAT.F_NATUREZA_OPERACAO(NE.SEQUENCIAL_NOTA_ENTRADA) CODIGO_NATUREZA_OPERACAO,\n"
               "  NOP.NOME DESCRICAO_NATUREZA_OPERACAO,\n"
               "  KORVA_MAT.F_BASE_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) BASE_CALCULO_ICMS,\n"
               "  KORVA_MAT.F_VALOR_ICMS(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_ICMS,\n"
               "  KORVA_MAT.F_VALOR_IPI(NE.SEQUENCIAL_NOTA_ENTRADA) VALOR_IPI,\n"
               "  (SELECT MAX(PV.IMPRIME_TIPO_NOTA) FROM KORVA_VEN.PARAMETROS PV WHERE PV.CODIGO_EMPRESA = NE.CODIGO_EMPRESA) IMPRIME_TIPO_NOTA\n"
               "FROM KORVA_MAT.NOTA_ENTRADA NE\n"
               "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = NE.CODIGO_EMPRESA\n"
               "  JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA\n")
        + juncaoEntidade
        + QStringLiteral(
               "  LEFT JOIN KORVA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = NE.ID_PROPRIEDADE_RURAL\n"
               "  LEFT JOIN KORVA_FIN.CEP CP ON CP.CEP = PR.CEP\n"
               "  LEFT JOIN KORVA_FIN.CIDADE C ON C.ID_CIDADE = CP.CODIGO_CIDADE\n"
               "  LEFT JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = NE.SEQUENCIAL_TRANSPORTADORA\n"
               "  LEFT JOIN KORVA_MAT.NATUREZA_OPERACAO NOP\n"
               "    ON NOP.CODIGO_NATUREZA_OPERACAO = (SELECT KORVA_MAT.NATUREZA_DEVOLUCAO(:SEQUENCIAL_NOTA_ENTRADA) FROM DUAL)\n"
               "WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA");
}

// What keeps an invoice out of the header query, for the message.
QString faltaNoCabecalho(FormaCabecalho forma, double sequencial)
{
    db::Query q;
    // The records behind the header's inner joins are counted in subselects, so the row comes back
    // even when they are missing. A join added to or taken from the header queries needs the same
    // change here, or the message names the wrong cause.
    q.setSql(QStringLiteral(
        "SELECT NE.SEQUENCIAL_NOTA_ENTRADA,\n"
        "  (SELECT COUNT(*) FROM KORVA_FIS.EMPRESA EMP WHERE EMP.CODIGO_EMPRESA = NE.CODIGO_EMPRESA) EMPRESA,\n"
        "  (SELECT COUNT(*) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT\n"
        "    WHERE CAT.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA) CATEGORIA,\n"
        "  (SELECT COUNT(*) FROM KORVA_FIN.CLIENTE CL JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = CL.ID_ENTIDADE\n"
        "    WHERE CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE) CLIENTE,\n"
        "  (SELECT COUNT(*) FROM KORVA_MAT.FORNECEDOR FO JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = FO.ID_ENTIDADE\n"
        "    WHERE FO.CODIGO_FORNECEDOR = NE.CODIGO_FORNECEDOR) FORNECEDOR,\n"
        "  (SELECT COUNT(*) FROM KORVA_FIN.CLIENTE CL WHERE CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE) CLIENTE_REMETENTE\n"
        "FROM KORVA_MAT.NOTA_ENTRADA NE WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencial);
    q.open();
    // A missing invoice gives the same empty text as one that lacks nothing. recusaDoCabecalho
    // asks only after the header query found no row, and so reads the empty text as not found.
    if (q.eof())
        return {};
    QStringList faltam;
    if (forma == FormaCabecalho::Entidade && q.fieldByName(QStringLiteral("CLIENTE")).asInteger() == 0)
        faltam << QStringLiteral("cliente");
    if (forma == FormaCabecalho::Fornecedor && q.fieldByName(QStringLiteral("FORNECEDOR")).asInteger() == 0)
        faltam << QStringLiteral("fornecedor");
    // The customer form's query joins neither company nor category, so this branch returns before
    // those two are tested.
    if (forma == FormaCabecalho::Cliente) {
        if (q.fieldByName(QStringLiteral("CLIENTE_REMETENTE")).asInteger() == 0)
            faltam << QStringLiteral("cliente");
        return faltam.join(QStringLiteral(", "));
    }
    if (q.fieldByName(QStringLiteral("EMPRESA")).asInteger() == 0)
        faltam << QStringLiteral("empresa");
    if (q.fieldByName(QStringLiteral("CATEGORIA")).asInteger() == 0)
        faltam << QStringLiteral("categoria");
    return faltam.join(QStringLiteral(", "));
}

QString numeroChave(double sequencial)
{
    // Keys and invoice numbers are doubles here. A whole number has to come out without decimals,
    // as ProximoNumeroSemSeisZeros looks at the last digits of this text.
    return platform::text::FloatToStr(sequencial);
}

// The refusal of an invoice the header query does not find: "não encontrada" only when there
// is no such invoice; one that exists is named by its number and told what it lacks.
QString recusaDoCabecalho(FormaCabecalho forma, double sequencial)
{
    const QString falta = faltaNoCabecalho(forma, sequencial);
    if (falta.isEmpty())
        return QStringLiteral("Nota de entrada %1 não encontrada para impressão.").arg(numeroChave(sequencial));
    // The invoice is known to exist at this point, since faltaNoCabecalho returned something for
    // it, so its own number can be read and shown next to the key.
    const QVariant numero = db::mainConnection().scalar(
        QStringLiteral("SELECT NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {sequencial});
    QString msg = QStringLiteral("A nota de entrada %1 (sequencial %2) não pode ser impressa: falta %3.")
                      .arg(numero.toString(), numeroChave(sequencial), falta);
    // The advice depends on the word faltaNoCabecalho puts in its list; a change of that word has
    // to be made in both places.
    if (falta.contains(QStringLiteral("cliente")))
        msg += QStringLiteral(" Escolha o cliente nas opções de impressão.");
    return msg;
}

// The company of the invoice (0 when it is not found).
double empresaDaNota(const Leiaute& leiaute, double sequencial)
{
    // The company is read with a small statement of its own because the layout, and with it the
    // header query to use, is settled only once the company is known.
    db::Query q;
    q.setSql(SqlEmpresaImpressao(leiaute));
    q.paramByName(QStringLiteral("nota_entrada")).setAsFloat(sequencial);
    q.open();
    return q.eof() ? 0 : q.field(0).asFloat();
}

void preparaNaPrimeiraVez(TextPrinter& rd)
{
    // Tag on the printer object records that the set-up was done, so later prints with the same rd
    // skip it. The Sempre preparation leaves the same mark.
    if (rd.Tag == 0) {
        rd.Setup();
        rd.Tag = 1;
    }
}

// The layout an export runs; a company dispatch may also name a layout no export runs (the
// Branquedo company-3 form).
const Leiaute& leiauteDaExportacao(const QString& exportacao, bool aceitaLeiaute = false)
{
    // A known export gives the layout of its table row. With aceitaLeiaute another non-blank name
    // is tried as a layout key itself. A null after that ends in the refusal. ImprimeNotaEntrada
    // leaves aceitaLeiaute off, so its callers cannot reach a layout by its key.
    const Exportacao* e = ExportacaoPorNome(exportacao);
    const Leiaute* l = e ? leiauteEmbutido(QLatin1String(e->leiaute))
                         : aceitaLeiaute && !exportacao.trimmed().isEmpty() ? leiauteEmbutido(exportacao.trimmed()) : nullptr;
    if (!l)
        throw db::Error(MensagemImpressaoIndisponivel);
    return *l;
}

// The number the form prints: the invoice's own once it was printed (USO_INTERNO 'I'); on a
// first print the next number of the company's series: with CONTROLA_NUMERACAO_NOTA 1 the
// invoices of the species and series of its sales parameters, otherwise all its invoices of
// species 'NF'; invoices of origin 'D' never count; an empty series starts at 1. A company
// without sales parameters cannot number the invoice.
void numeraNaPrimeiraImpressao(ContextoImpressao& ctx)
{
    QVariantMap& cab = ctx.cabecalho;
    // A printed invoice keeps its number and returns before the lock is taken. numeroNovo stays
    // untouched, so the later mark is written without a number.
    if (cab.value(QStringLiteral("USO_INTERNO")).toString() == QLatin1String("I")) {
        cab.insert(QStringLiteral("NUMERO_IMPRESSO"), cab.value(QStringLiteral("NOTA_ENTRADA")));
        return;
    }
    const double empresa = cab.value(QStringLiteral("CODIGO_EMPRESA")).toDouble();
    // FOR UPDATE holds the company's parameter row until the transaction ends, so a second station
    // numbering for the same company waits here until the first has stored its number. This
    // depends on the transaction ImprimeComLeiaute opens before LeContexto; without it the lock
    // would not last up to the mark.
    db::Query trava;
    trava.setSql(QStringLiteral("SELECT /*PRG #7591*/ CODIGO_EMPRESA FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :empresa FOR UPDATE"));
    trava.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    trava.open();
    db::Query proxima;
    // This has to be read after the lock, as a greatest number read earlier could be taken by the
    // time it is stored. With 41 the greatest number counted the result is 42.
    proxima.setSql(QStringLiteral(
        "SELECT /*PRG #7591*/\n"
        "  CASE WHEN NVL(P.CONTROLA_NUMERACAO_NOTA, 0) = 1 THEN\n"
        "    (SELECT NVL(MAX(N.NOTA_ENTRADA), 0) + 1 FROM KORVA_MAT.NOTA_ENTRADA N\n"
        "      WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ESPECIE = P.ESPECIE AND N.SERIE = P.SERIE\n"
        "        AND NVL(N.ORIGEM, ' ') <> 'D')\n"
        "  ELSE\n"
        "    (SELECT NVL(MAX(N.NOTA_ENTRADA), 0) + 1 FROM KORVA_MAT.NOTA_ENTRADA N\n"
        "      WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ESPECIE = 'NF' AND NVL(N.ORIGEM, ' ') <> 'D')\n"
        "  END NOTA_ENTRADA,\n"
        "  CASE WHEN NVL(P.CONTROLA_NUMERACAO_NOTA, 0) = 1 THEN\n"
        "    (SELECT NVL(MAX(N.DATA_EMISSAO), TRUNC(SYSDATE)) FROM KORVA_MAT.NOTA_ENTRADA N\n"
        "      WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ESPECIE = P.ESPECIE AND N.SERIE = P.SERIE\n"
        "        AND NVL(N.ORIGEM, ' ') <> 'D')\n"
        "  ELSE\n"
        "    (SELECT NVL(MAX(N.DATA_EMISSAO), TRUNC(SYSDATE)) FROM KORVA_MAT.NOTA_ENTRADA N\n"
        "      WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ESPECIE = 'NF' AND NVL(N.ORIGEM, ' ') <> 'D')\n"
        "  END ULTIMA_DATA_FATURAMENTO\n"
        "FROM KORVA_VEN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :empresa"));
    proxima.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    proxima.open();
    // A company without a parameter row returns nothing and leaves 0, which the next test refuses.
    // For a company that has the row, NVL keeps the number from being null.
    const double numero = proxima.eof() ? 0 : proxima.fieldByName(QStringLiteral("NOTA_ENTRADA")).asFloat();
    if (numero <= 0)
        throw db::Error(QStringLiteral("A empresa %1 não tem parâmetros de vendas para numerar a nota.").arg(numeroChave(empresa)));
    cab.insert(QStringLiteral("NUMERO_IMPRESSO"), numero);
    // numeroNovo tells ImprimeComLeiaute that the number has still to be written to the invoice;
    // NUMERO_IMPRESSO only puts it on the paper.
    ctx.numeroNovo = numero;
}

// Sorvelha: the sender's address block from the rural property the print options confirmed
// (korva_coop.propriedade_rural), when it names one; the tax number printed is the property's
// CNPJ when it has one; the entry date split into its date and time; the fiscal post's text
// from the installation's setting.
void completaSorvelha(ContextoImpressao& ctx)
{
    QVariantMap& cab = ctx.cabecalho;
    // The customer's tax number is the default; the property's CNPJ replaces it further down when
    // it is not blank.
    cab.insert(QStringLiteral("CGC_IMPRESSO"), cab.value(QStringLiteral("CGC_CLIENTE")));
    cab.insert(QStringLiteral("REMETENTE"), comoTexto(cab.value(QStringLiteral("CODIGO_CLIENTE"))) + QStringLiteral("- ")
                                                + cab.value(QStringLiteral("RAZAO_SOCIAL_CLIENTE")).toString());
    const QString hora = cab.value(QStringLiteral("HORA_DATA_ENTRADA")).toString();
    // Midnight is taken as a date stored without a time, so 00:00:00 prints nothing. Another hour
    // gets a blank in front so that it can follow the date directly.
    cab.insert(QStringLiteral("HORA_ENTRADA_NOTA"), hora.isEmpty() || hora == QLatin1String("00:00:00") ? QString() : u' ' + hora);
    // When the row is found, its address replaces the customer's as a whole, empty columns
    // included, so the block does not mix two addresses. When there is no property or no row for
    // it, the customer's data stays.
    if (ctx.propriedadeRural > 0) {
        db::Query pr;
        pr.setSql(QStringLiteral(
            "SELECT /*PRG# 1688*/ ID_PROPRIEDADE_RURAL, ENDERECO, BAIRRO, CIDADE, UF, CEP, CNPJ,\n"
            "  NVL(INSCRICAO_ESTADUAL, INSCRICAO_PRODUTOR) INSCRICAO_PRODUTOR\n"
            "FROM KORVA_COOP.PROPRIEDADE_RURAL WHERE ID_PROPRIEDADE_RURAL = :propriedade"));
        pr.paramByName(QStringLiteral("propriedade")).setAsFloat(ctx.propriedadeRural);
        pr.open();
        if (!pr.eof()) {
            auto texto = [&](const char* coluna) { return pr.fieldByName(QLatin1String(coluna)).asString(); };
            cab.insert(QStringLiteral("ENDERECO_CLIENTE"), texto("ENDERECO"));
            cab.insert(QStringLiteral("BAIRRO_CLIENTE"), texto("BAIRRO"));
            cab.insert(QStringLiteral("CIDADE_CLIENTE"), texto("CIDADE"));
            cab.insert(QStringLiteral("UF_CLIENTE"), texto("UF"));
            cab.insert(QStringLiteral("CEP_CLIENTE"), texto("CEP"));
            cab.insert(QStringLiteral("INSCRICAO_ESTADUAL_CLIENTE"), texto("INSCRICAO_PRODUTOR"));
            cab.insert(QStringLiteral("CNPJ_PROPRIEDADE"), texto("CNPJ"));
            if (!texto("CNPJ").trimmed().isEmpty())
                cab.insert(QStringLiteral("CGC_IMPRESSO"), texto("CNPJ"));
            // Set only when the row was found. ImprimeComLeiaute hands it to
            // NumeraNotaPelaSequencia, where an absent value becomes 0 and leaves the property
            // stored on the invoice as it was.
            cab.insert(QStringLiteral("ID_PROPRIEDADE_IMPRESSA"), pr.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).asFloat());
        }
    }
    // This follows the property block so that it works on the postal code finally printed:
    // 12345678 becomes 12345-678. CEP_CLIENTE itself keeps its stored form.
    const QString cep = cab.value(QStringLiteral("CEP_CLIENTE")).toString();
    cab.insert(QStringLiteral("CEP_CLIENTE_SEGUINTE"), cep.isEmpty() ? QString() : cep.left(5) + u'-' + cep.mid(5, 3));
    db::Query posto;
    // MAX returns a single row whether the table is empty or holds several codes. Without a code
    // the text is not added to the header at all, so its label does not print alone.
    posto.setSql(QStringLiteral("SELECT MAX(CODIGO_POSTO_FISCAL) FROM KORVA.CONFIG_KORVA"));
    posto.open();
    const QString codigo = posto.eof() ? QString() : posto.field(0).asString().trimmed();
    if (!codigo.isEmpty())
        cab.insert(QStringLiteral("TEXTO_POSTO_FISCAL"), QStringLiteral("CODIGO DO POSTO FISCAL: ") + codigo);
}

// The outgoing-invoice sequence's lock is busy elsewhere: the database's own refusal after
// its wait (SQLite's busy timeout, the server's lock timeout).
bool ehTravaOcupada(const db::Error& e)
{
    // The type is tested first and the message after it, because a general db::Error can report a
    // busy lock as well. The message is compared in small letters, so ORA-00054 is recognised. A
    // refusal not listed here reaches the caller unchanged.
    if (dynamic_cast<const db::TableBusy*>(&e)) return true;
    const QString m = e.message().toLower();
    return m.contains(QLatin1String("locked")) || m.contains(QLatin1String("busy")) || m.contains(QLatin1String("ora-00054"))
           || m.contains(QLatin1String("lock timeout")) || m.contains(QLatin1String("could not obtain lock"));
}

// The number an unprinted invoice receives from its company's outgoing-invoice sequence,
// read under the sequence's lock (the transaction the caller holds): the greatest
// SEQUENCIA_NOTA plus 1, a number whose last six digits are all zero skipped. A company
// without a sequence row cannot number the invoice.
double proximoNumeroDaSequencia(const Leiaute& leiaute, double empresa)
{
    // The company's sequence rows locked as well as the table: the rows a station holds
    // without the table's lock (its own FOR UPDATE) are refused at once on a server.
    db::Query trava, linhas;
    // The locks last as long as the caller's transaction, which therefore has to be open before
    // this call and may end only after the number is stored.
    trava.setSql(SqlTravaSequencia(leiaute));
    linhas.setSql(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVA_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = :empresa"
                                 " FOR UPDATE NOWAIT"));
    linhas.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    // The table lock comes before the row locks, and both before the number is read. A busy lock
    // becomes MensagemNumeracaoOcupada, while other errors pass on as they are.
    try {
        trava.execSQL();
        linhas.open();
    } catch (const db::Error& e) {
        if (ehTravaOcupada(e))
            throw db::Error(MensagemNumeracaoOcupada);
        throw;
    }
    db::Query proxima;
    proxima.setSql(SqlProximoNumeroSequencia(leiaute));
    proxima.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    proxima.open();
    // An aggregate without GROUP BY returns one row even for a company that has no sequence rows;
    // LINHAS is then 0 and PROXIMA_NOTA null, so testing eof alone would not notice it.
    if (proxima.eof() || proxima.fieldByName(QStringLiteral("LINHAS")).asInteger() == 0
        || proxima.fieldByName(QStringLiteral("PROXIMA_NOTA")).isNull())
        throw db::Error(QStringLiteral("A empresa %1 não tem sequência de notas de saída para numerar a nota.").arg(numeroChave(empresa)));
    return ProximoNumeroSemSeisZeros(proxima.fieldByName(QStringLiteral("PROXIMA_NOTA")).asFloat());
}

} // namespace

double PropriedadeRuralImpressao()
{
    return PropriedadeRural;
}

void DefinePropriedadeRuralImpressao(double propriedade)
{
    // Takes effect with the next LeContexto; a context already read keeps its own copy. Setting 0
    // goes back to the customer's own address.
    PropriedadeRural = propriedade;
}

namespace {

// A statement with the layout's screen tag in place of the one it was written with (or
// without one, when the layout's program has none).
QString comMarca(QString sql, const QString& marca)
{
    // The statement has to open with SELECT or UPDATE in capitals, followed by a blank. With an
    // empty marca the old PRG tag just disappears; otherwise the new one stands right after the
    // verb. Statements that open differently, such as LOCK TABLE, put in their tag themselves.
    static const QRegularExpression escrita(QStringLiteral("^(SELECT|UPDATE) (/\\*PRG ?#[^*]*\\*/ )?"));
    const QRegularExpressionMatch m = escrita.match(sql);
    return sql.replace(0, m.capturedLength(), m.captured(1) + u' ' + (marca.isEmpty() ? QString() : marca + u' '));
}

} // namespace

QString SqlCabecalhoImpressao(const Leiaute& leiaute)
{
    return comMarca(sqlCabecalho(leiaute.cabecalho), leiaute.marcas.cabecalho);
}

QString SqlItensImpressao(const Leiaute& leiaute)
{
    // CLASSIFICACAO_PRODUTO takes the MIN in a subselect because a join would repeat the item for
    // each product of its material. DETALHES, when filled, replaces the material's name in
    // DESCRICAO, but the rows are still sorted by that name; the item key behind it keeps equal
    // names in a fixed order from one print to the next.
    return comMarca(QStringLiteral(
        "SELECT /*PRG#7783*/ I.QUANTIDADE_UND, I.UNIDADE_ENTRADA, I.VALOR_UNITARIO_ITEM VALOR_UNITARIO, I.VALOR_TOTAL,\n"
        "  I.CODIGO_MATERIAL, NVL(I.DETALHES, M.NOME) DESCRICAO, M.NOME, M.TIPO_MATERIAL, CF.CODIGO_NCM,\n"
        "  CF.CODIGO_CLASSIFICACAO, I.CODIGO_SITUACAO_TRIBUTARIA, I.VALOR_UNITARIO VALOR_UNITARIO_NOTA,\n"
        "  (SELECT MIN(CFP.CODIGO_CLASSIFICACAO) FROM KORVA_VEN.PRODUTO P\n"
        "     JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CFP ON CFP.ID_CLASSIFICACAO_FISCAL = P.ID_CLASSIFICACAO_FISCAL\n"
        "    WHERE P.CODIGO_MATERIAL = I.CODIGO_MATERIAL) CLASSIFICACAO_PRODUTO,\n"
        "  0 DESCONTO, I.ICMS ALIQUOTA_ICMS, I.IPI ALIQUOTA_IPI, I.VALOR_IPI, COUNT(1) OVER() QTD_ITENS\n"
        "FROM KORVA_MAT.ITEM_ENTRADA I\n"
        "  JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        "  LEFT JOIN KORVA_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL\n"
        "WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "ORDER BY M.NOME, I.SEQUENCIAL_ITEM_ENTRADA"), leiaute.marcas.itens);
}

QString SqlTitulosImpressao(const Leiaute& leiaute)
{
    // Only titles of species 'TIT' come back, sorted by their key. This order decides which place
    // on the form a title takes and, past maximo, which titles are left off.
    return comMarca(QStringLiteral(
        "SELECT TP.NUMERO_TITULO, TO_CHAR(TP.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO, TP.VALOR\n"
        "FROM KORVA_FIN.TITULO_PAGAR TP\n"
        "  JOIN KORVA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = TP.SEQUENCIAL_NOTA_ENTRADA\n"
        "  JOIN KORVA_FIN.ESPECIE_TITULO ESPECIE_TITULO ON ESPECIE_TITULO.SEQUENCIAL_ESPECIE_TITULO = TP.SEQUENCIAL_ESPECIE_TITULO\n"
        "WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND ESPECIE_TITULO.CODIGO_ESPECIE = 'TIT'\n"
        "ORDER BY TP.SEQUENCIAL_TITULO_PAGAR"), leiaute.marcas.titulos);
}

QString SqlEmpresaImpressao(const Leiaute& leiaute)
{
    return comMarca(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :nota_entrada"),
                    leiaute.marcas.empresa);
}

QString SqlMarcaImpressao(const Leiaute& leiaute, bool comNumero)
{
    // The two texts differ in the parameter NOTA_ENTRADA, so MarcaNotaImpressa binds it under the
    // same test that it passes as comNumero.
    return comMarca(comNumero ? QStringLiteral("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I', NOTA_ENTRADA = :NOTA_ENTRADA\n"
                                      "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                              : QStringLiteral("UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I'\n"
                                               "WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                    leiaute.marcas.marcacao);
}

ContextoImpressao LeContexto(const Leiaute& leiaute, double sequencialNotaEntrada)
{
    // The data is read before a page is opened, so an invoice that is refused fails before the job
    // begins. With Numeracao::ProximaDaSerie the read also takes a lock, and the caller needs an
    // open transaction.
    ContextoImpressao ctx;
    ctx.sequencialNotaEntrada = sequencialNotaEntrada;
    ctx.propriedadeRural = PropriedadeRural;

    db::Query cabecalho;
    cabecalho.setSql(SqlCabecalhoImpressao(leiaute));
    cabecalho.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    cabecalho.open();
    if (cabecalho.eof())
        throw db::Error(recusaDoCabecalho(leiaute.cabecalho, sequencialNotaEntrada));
    ctx.cabecalho = linhaAtual(cabecalho);
    // Adds DATA_EMISSAO_HORA and DATA_ENTRADA_HORA to the header: a day with 14:30:00 gives both,
    // a day with 00:00:00 stands alone. The loop relies on the HORA_DATA_ columns, which only the
    // customer form's query returns.
    if (leiaute.cabecalho == FormaCabecalho::Cliente) {
        // A date as the form prints a stored date: its day, then its time when it has one.
        for (const char* data : {"DATA_EMISSAO", "DATA_ENTRADA"}) {
            const QString nome = QLatin1String(data);
            const QString hora = ctx.cabecalho.value(QStringLiteral("HORA_") + nome).toString();
            QString texto = ctx.cabecalho.value(nome).toString();
            if (!texto.isEmpty() && !hora.isEmpty() && hora != QLatin1String("00:00:00"))
                texto += u' ' + hora;
            ctx.cabecalho.insert(nome + QStringLiteral("_HORA"), texto);
        }
    }
    if (leiaute.numeracao == Numeracao::ProximaDaSerie)
        numeraNaPrimeiraImpressao(ctx);
    // For now this is the number the invoice already has. When the invoice is still unprinted,
    // ImprimeComLeiaute replaces it with the sequence's next number after the printer set-up.
    if (leiaute.numeracao == Numeracao::SequenciaSaida)
        ctx.cabecalho.insert(QStringLiteral("NUMERO_IMPRESSO"), ctx.cabecalho.value(QStringLiteral("NOTA_ENTRADA")));
    // This replaces values of the header, so it has to follow the lines that fill it.
    if (leiaute.esqueleto == Esqueleto::Sorvelha)
        completaSorvelha(ctx);
    if (leiaute.esqueleto == Esqueleto::Pelvatra) {
        // The ISS box: the tax credited of type 11 on the invoice.
        db::Query iss;
        iss.setSql(QStringLiteral("SELECT /*PRG #8153*/ SUM(NVL(T.IMPOSTO_CREDITADO, 0)) VALOR_ISS FROM KORVA_MAT.TRIBUTACAO_ENTRADA T\n"
                                  "WHERE T.CODIGO_TIPO_IMPOSTO = 11 AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
        iss.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
        iss.open();
        ctx.cabecalho.insert(QStringLiteral("VALOR_ISS"), iss.eof() ? 0.0 : iss.field(0).asFloat());
    }

    // Boxed and running titles share one query; a layout with neither skips it and leaves
    // ctx.titulos empty.
    if (leiaute.titulos.presente || leiaute.titulos.corridos.presente) {
        db::Query titulos;
        titulos.setSql(SqlTitulosImpressao(leiaute));
        titulos.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
        titulos.open();
        ctx.titulos = todasAsLinhas(titulos);
    }

    db::Query itens;
    itens.setSql(SqlItensImpressao(leiaute));
    itens.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    itens.open();
    ctx.itens = todasAsLinhas(itens);
    return ctx;
}

void AbrePagina(const Leiaute& l, TextPrinter& rd)
{
    // Font pitch, page size and line spacing are set before Abrir so that the job opens with them.
    // With gerenciadorDoHost the printer-manager switch stays at what the host set on rd.
    rd.FonteTamanhoPadrao = l.passo;
    rd.TamanhoQteColunas = l.colunas;
    rd.TamanhoQteLinhas = l.linhas;
    rd.TamanhoQteLPP = l.lpp;
    if (!l.gerenciadorDoHost)
        rd.UsaGerenciadorImpr = l.gerenciador;
    rd.Abrir();
}

void MontaPaginas(const Leiaute& l, const ContextoImpressao& ctx, TextPrinter& rd)
{
    // The skeleton alone decides how the pages are built. The fixed form can leave by throwing
    // LimiteItens with rows already placed, so the call belongs in a try that aborts the job. A
    // new skeleton needs its case here, as a value without one builds no page.
    switch (l.esqueleto) {
    case Esqueleto::Fixo: montaFormularioFixo(l, ctx, rd); break;
    case Esqueleto::Paginado: montaFormularioPaginado(l, ctx, rd); break;
    case Esqueleto::Sorvelha: MontaSorvelha(l, ctx, rd); break;
    case Esqueleto::Pelvatra: MontaPelvatra(l, ctx, rd); break;
    case Esqueleto::Fennaldo: MontaFennaldo(l, ctx, rd); break;
    }
}

double ProximoNumeroSemSeisZeros(double numero)
{
    // 1000000 becomes 1000001 and 12000000 becomes 12000001; 1000005 is kept, and so is 100000,
    // which has only six digits. The caller passes the greatest number plus 1, so one step further
    // is still unused in the sequence.
    const QString texto = numeroChave(numero);
    if (texto.size() > 6 && texto.right(6).toLongLong() == 0)
        return numero + 1;
    return numero;
}

QString SqlTravaSequencia(const Leiaute& leiaute)
{
    // The tag is put in here because comMarca handles only SELECT and UPDATE. Exclusive mode keeps
    // other sessions from changing the table or taking the same lock until the transaction ends.
    const QString marca = leiaute.marcas.numeracao.isEmpty() ? QString() : leiaute.marcas.numeracao + u' ';
    return QStringLiteral("LOCK TABLE %1KORVA_MAT.NOTA_SAIDA_SEQUENCIA IN EXCLUSIVE MODE").arg(marca);
}

QString SqlProximoNumeroSequencia(const Leiaute& leiaute)
{
    // COUNT lets proximoNumeroDaSequencia tell a company without sequence rows from one that can
    // be numbered. A greatest SEQUENCIA_NOTA of 150 gives 151.
    return comMarca(QStringLiteral("SELECT MAX(SEQUENCIA_NOTA) + 1 PROXIMA_NOTA, COUNT(*) LINHAS\n"
                                   "FROM KORVA_MAT.NOTA_SAIDA_SEQUENCIA WHERE CODIGO_EMPRESA = :empresa"),
                    leiaute.marcas.numeracao);
}

QString SqlNumeraNotaPelaSequencia(const Leiaute& leiaute)
{
    const QString marca = leiaute.marcas.numeracao.isEmpty() ? QString() : leiaute.marcas.numeracao + u' ';
    // One block carries the three updates: the sequence moves to the new number, the invoice takes
    // it together with its printed mark, and the stock entries of its items get it as their
    // document. It does not commit; that is left to the caller. A property of 0 or less keeps the
    // one already stored.
    return QStringLiteral(
        "BEGIN\n"
        "  UPDATE %1KORVA_MAT.NOTA_SAIDA_SEQUENCIA SET SEQUENCIA_NOTA = :nota WHERE CODIGO_EMPRESA = :empresa;\n"
        "  UPDATE KORVA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I', NOTA_ENTRADA = :nota,\n"
        "    ID_PROPRIEDADE_RURAL = CASE WHEN :propriedade > 0 THEN :propriedade ELSE ID_PROPRIEDADE_RURAL END\n"
        "  WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada;\n"
        "  UPDATE KORVA_MAT.CONTA_CORRENTE_ESTOQUE SET DOCUMENTO = :documento\n"
        "  WHERE SEQUENCIAL_MATERIAL IN (SELECT I.SEQUENCIAL_MATERIAL FROM KORVA_MAT.ITEM_ENTRADA I\n"
        "                                 WHERE I.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada);\n"
        "END;").arg(marca);
}

void NumeraNotaPelaSequencia(const Leiaute& leiaute, double sequencialNotaEntrada, double empresa, double numero, double propriedade)
{
    db::Query bloco;
    bloco.setSql(SqlNumeraNotaPelaSequencia(leiaute));
    bloco.paramByName(QStringLiteral("nota")).setAsFloat(numero);
    // nota and documento are two parameters for the same number and have to stay equal, or the
    // stock entries would name another document than the invoice.
    bloco.paramByName(QStringLiteral("documento")).setAsFloat(numero);
    bloco.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    bloco.paramByName(QStringLiteral("propriedade")).setAsFloat(propriedade);
    bloco.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNotaEntrada);
    bloco.execSQL();
}

void MarcaNotaImpressa(const Leiaute& leiaute, double sequencialNotaEntrada, double numeroNovo)
{
    db::Query marca;
    // The number is written only when this print assigned one. An invoice that had its number
    // already gets just the 'I', the mark by which a later print reuses the number.
    marca.setSql(SqlMarcaImpressao(leiaute, numeroNovo > 0));
    if (numeroNovo > 0)
        marca.paramByName(QStringLiteral("NOTA_ENTRADA")).setAsFloat(numeroNovo);
    marca.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    // A transaction that is already open is joined, otherwise one is started. With ProximaDaSerie
    // the one from ImprimeComLeiaute is open, so the lock on the numbering lasts until that caller
    // commits.
    db::TransactionIfNone tx(marca.resolveDatabase());
    marca.execSQL();
    tx.commit();
}

void ImprimeComLeiaute(const Leiaute& l, TextPrinter& rd, double sequencialNotaEntrada)
{
    // The company dispatch: the invoice prints through its company's layout. A form that
    // dispatches no company (an empty "despacho") still reads it, as its guard shows.
    if (l.leEmpresa) {
        double empresa = 0;
        try {
            empresa = empresaDaNota(l, sequencialNotaEntrada);
        } catch (const db::Error&) {
            // Only the paged form goes on after a failed read, with the warning shown and empresa
            // still 0; for the other forms the error ends the print.
            if (l.esqueleto != Esqueleto::Paginado)
                throw;
            platform::ui::dialogs().warning(QStringLiteral("Nota Fiscal não encontrada para impressão."), platform::ui::captionWarning);
        }
        const auto it = l.despacho.constFind(int(empresa));
        // The whole-number test is needed because the table is keyed by int: a company read as 3.5
        // would otherwise be cut to 3 and print on the layout of company 3.
        if (empresa == std::floor(empresa) && it != l.despacho.constEnd()) {
            const Leiaute& daEmpresa = leiauteDaExportacao(*it, true);
            // The dispatch is cleared on a copy, so the call below prints directly and is not sent
            // on again, even when the target layout names companies itself. The built-in layout
            // stays as it is.
            Leiaute semDespacho = daEmpresa;
            semDespacho.despacho.clear();
            semDespacho.leEmpresa = false;
            ImprimeComLeiaute(semDespacho, rd, sequencialNotaEntrada);
            return;
        }
    }

    // A layout that numbers the invoice on its first print holds the write lock from reading
    // the series' next number until that number is stored with the mark, so that two first
    // prints never show one number; a refused or failed print stores nothing.
    std::optional<db::TransactionIfNone> numeracao;
    // This has to precede LeContexto, which takes the lock and reads the next number inside this
    // transaction. The SequenciaSaida numbering opens its transaction later, after the set-up.
    if (l.numeracao == Numeracao::ProximaDaSerie) {
        db::Query banco;
        numeracao.emplace(banco.resolveDatabase());
    }
    ContextoImpressao ctx = LeContexto(l, sequencialNotaEntrada);
    // A layout that shows its own preview restores the host's switch after the job.
    const bool previewDoHost = rd.OpcoesPreview.Preview;
    // The destructor runs on the early return and on exceptions too, so the host gets its preview
    // value back on each way out.
    struct RestauraPreview {
        TextPrinter& impressora;
        bool valor;
        ~RestauraPreview() { impressora.OpcoesPreview.Preview = valor; }
    } restaura{rd, previewDoHost};
    if (l.preview)
        rd.OpcoesPreview.Preview = true;
    AbrePagina(l, rd);
    // True when the number is to be written before Fechar. It stays false when a host's
    // transaction was joined, because a number written ahead of a refused job could not be rolled
    // back here.
    bool numeroAntesDoEnvio = false;
    try {
        // Sempre goes on whatever the set-up answers and marks rd as prepared; Cancelavel stops
        // when it answers false. PrimeiraVez is dealt with after the pages are built.
        if (l.preparacao == Preparacao::Sempre) {
            rd.Setup();
            rd.Tag = 1;
        } else if (l.preparacao == Preparacao::Cancelavel && !rd.Setup()) {
            // The set-up cancelled: nothing is printed or numbered.
            rd.Abortar();
            db::abort();
        }
        // This comes after the set-up, so the sequence is not locked while that runs, and before
        // MontaPaginas, because the pages show NUMERO_IMPRESSO. An invoice already marked 'I'
        // keeps the number LeContexto put there.
        if (l.numeracao == Numeracao::SequenciaSaida
            && ctx.cabecalho.value(QStringLiteral("USO_INTERNO")).toString() != QLatin1String("I")) {
            // The outgoing-invoice sequence's next number, under its lock until the number is
            // stored once the job was accepted (a host's transaction is joined and left open).
            db::Query banco;
            try {
                numeracao.emplace(banco.resolveDatabase());
            } catch (const db::Error& e) {
                if (ehTravaOcupada(e))
                    throw db::Error(MensagemNumeracaoOcupada);
                throw;
            }
            ctx.numeroNovo = proximoNumeroDaSequencia(l, ctx.cabecalho.value(QStringLiteral("CODIGO_EMPRESA")).toDouble());
            ctx.cabecalho.insert(QStringLiteral("NUMERO_IMPRESSO"), ctx.numeroNovo);
            // started() tells whether the transaction was opened here. Only then does giving it up
            // undo this print's work without touching the host's.
            numeroAntesDoEnvio = numeracao->started();
        }
        MontaPaginas(l, ctx, rd);
        // montaFormularioFixo calls no page break of its own, so the form is ended here.
        if (l.esqueleto == Esqueleto::Fixo)
            rd.Novapagina();
        if (l.preparacao == Preparacao::PrimeiraVez)
            preparaNaPrimeiraVez(rd);
        if (numeroAntesDoEnvio) {
            // In a transaction of its own the number is written before the job goes out and
            // committed only once it was accepted: a failing write prints nothing, and a
            // refused job rolls it back.
            NumeraNotaPelaSequencia(l, sequencialNotaEntrada, ctx.cabecalho.value(QStringLiteral("CODIGO_EMPRESA")).toDouble(),
                                    ctx.numeroNovo, ctx.cabecalho.value(QStringLiteral("ID_PROPRIEDADE_IMPRESSA")).toDouble());
        }
        rd.Fechar();
    } catch (const LimiteItens&) {
        // The rows already placed are discarded with the job. Nothing was stored yet, as the
        // number is written only after the pages are built, so the invoice stays unmarked.
        platform::ui::dialogs().information(l.mensagemLimite, QStringLiteral(".:: Aviso ::."));
        rd.Abortar();
        db::abort();
    } catch (...) {
        // A print that fails half-way (a field, the set-up, the queue) is discarded: nothing
        // of it reaches the printer and nothing is marked.
        rd.Abortar();
        throw;
    }
    // For this numbering the mark is stored together with the number in NumeraNotaPelaSequencia,
    // so MarcaNotaImpressa is not called. A reprint draws no number and writes nothing.
    if (l.numeracao == Numeracao::SequenciaSaida) {
        if (!rd.jobAccepted())
            return;   // a number written before the job is rolled back with the transaction
        // This is the case of a joined host transaction: the write waits until the job was
        // accepted, and the commit stays with the host.
        if (ctx.numeroNovo > 0 && !numeroAntesDoEnvio)
            NumeraNotaPelaSequencia(l, sequencialNotaEntrada, ctx.cabecalho.value(QStringLiteral("CODIGO_EMPRESA")).toDouble(),
                                    ctx.numeroNovo, ctx.cabecalho.value(QStringLiteral("ID_PROPRIEDADE_IMPRESSA")).toDouble());
    } else if (rd.jobAccepted()) {
        // A number drawn by numeraNaPrimeiraImpressao is stored together with the mark. A job that
        // was not accepted leaves the invoice as it was, so its next print works out the number
        // anew.
        MarcaNotaImpressa(l, sequencialNotaEntrada, ctx.numeroNovo);
    }
    // The commit comes last and releases the numbering lock. Leaving earlier by return or
    // exception destroys the object without it, and a transaction started here is rolled back.
    if (numeracao)
        numeracao->commit();
}

void ImprimeNotaEntrada(const QString& exportacao, TextPrinter& rd, double sequencialNotaEntrada)
{
    // The name must be that of an export; a layout without one can still be reached from here
    // through the company dispatch.
    ImprimeComLeiaute(leiauteDaExportacao(exportacao), rd, sequencialNotaEntrada);
}

QString RecusaImpressao(const QString& exportacao, double sequencialNotaEntrada)
{
    // The check runs without printing: an empty answer means that the header can be read. It draws
    // no number and takes no numbering lock, and a form with too many items is found out only by
    // the print itself.
    if (!ExportacaoPorNome(exportacao))
        return MensagemImpressaoIndisponivel;
    const Leiaute* l = &leiauteDaExportacao(exportacao);
    // The dispatch is followed one step, as in ImprimeComLeiaute, because the company's layout may
    // use another header form and so depend on other records.
    if (l->leEmpresa) {
        const auto it = l->despacho.constFind(int(empresaDaNota(*l, sequencialNotaEntrada)));
        if (it != l->despacho.constEnd())
            l = &leiauteDaExportacao(*it, true);
    }
    db::Query cabecalho;
    // The layout's tag is left out here; the joins, which decide whether a row comes back, are the
    // same as in the print.
    cabecalho.setSql(sqlCabecalho(l->cabecalho));
    cabecalho.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNotaEntrada);
    cabecalho.open();
    return cabecalho.eof() ? recusaDoCabecalho(l->cabecalho, sequencialNotaEntrada) : QString();
}

void ExigeImpressaoAceita(const TextPrinter& rd, double sequencialNotaEntrada)
{
    // ImprimeComLeiaute raises no error for a job that was not accepted, so a caller that needs
    // one calls this afterwards with the same rd. The format with 0 decimals writes a key such as
    // 1234567 in full instead of as 1.23457e+06.
    if (!rd.jobAccepted())
        throw db::Error(QStringLiteral("A nota de entrada de sequencial %1 não foi impressa: nenhuma impressora recebeu o trabalho.")
                            .arg(sequencialNotaEntrada, 0, 'f', 0));
}

} // namespace impressao
