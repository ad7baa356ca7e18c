/*
 * Turns the JSON description of a printed form into a Leiaute, and refuses with ErroLeiaute a
 * description that is malformed or does not fit its own page. carregaLeiaute parses the bytes and
 * hands one Leiaute through a chain of reading steps, each filling its part, then through checking
 * steps that compare the parts with the page and with one another. The reading order matters,
 * because several steps use what earlier ones stored: the page size, the words' line, the header
 * form. leiauteEmbutido feeds it the descriptions held in the program's resources and keeps each
 * loaded layout in a cache shared under a mutex.
 */
#include <QRegularExpression>
#include "printing/LeiauteImpressao.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>

namespace impressao {

namespace {

using Json = nlohmann::ordered_json;
using platform::textprint::Fonte;
using platform::textprint::TipoFonte;

// The reader keeps the path of what it reads, so that every refusal names its place.
class LeitorLeiaute {
public:
    // The name serves the messages alone; the reader opens no file and holds no JSON, so each
    // method gets the node it reads from the caller.
    explicit LeitorLeiaute(QString arquivo) : m_arquivo(std::move(arquivo)) {}

    // The way out of every refusal in this class. Being marked as not returning, it lets the
    // callers go straight on to use the value after their test, without an else branch or a dummy
    // return.
    [[noreturn]] void recusa(const QString& onde, const QString& porque) const
    {
        // The three texts go in with a single arg call, so a "%1" that happens to stand in a key
        // or a file name is not taken for a place marker, as it would be with chained calls.
        throw ErroLeiaute(QStringLiteral("Leiaute %1: %2: %3").arg(m_arquivo, onde, porque));
    }

    // The reference returned points into `o`, so it lives as long as the parsed tree does. A key
    // present with null passes here; the caller's own type test has to catch it.
    const Json& exige(const Json& o, const char* chave, const QString& onde) const
    {
        if (!o.is_object() || !o.contains(chave))
            recusa(onde, QStringLiteral("falta \"%1\"").arg(QLatin1String(chave)));
        return o.at(chave);
    }

    // Without `padrao` the key is compulsory; with it, a missing key gives the default. A key
    // present with the wrong type is refused in both cases, so null does not count as missing.
    int inteiro(const Json& o, const char* chave, const QString& onde, std::optional<int> padrao = std::nullopt) const
    {
        // The JSON library answers false here for a node that is not an object, so a section
        // written as a list or a number ends up as "missing key" for its compulsory entries.
        if (!o.contains(chave)) {
            if (padrao)
                return *padrao;
            recusa(onde, QStringLiteral("falta \"%1\"").arg(QLatin1String(chave)));
        }
        const Json& v = o.at(chave);
        // A number written with a decimal point, such as 12.0, is stored as floating point and
        // refused, even though its value is whole.
        if (!v.is_number_integer())
            recusa(onde + u'.' + QLatin1String(chave), QStringLiteral("deve ser um número inteiro"));
        return v.get<int>();
    }

    // A missing key gives `padrao`, empty unless the caller says otherwise. Nothing is compulsory
    // here: callers that need a text test the result, or find the empty one absent from their
    // table of accepted names.
    QString texto(const Json& o, const char* chave, const QString& onde, const QString& padrao = {}) const
    {
        if (!o.contains(chave))
            return padrao;
        const Json& v = o.at(chave);
        if (!v.is_string())
            recusa(onde + u'.' + QLatin1String(chave), QStringLiteral("deve ser um texto"));
        return QString::fromStdString(v.get<std::string>());
    }

    // Takes JSON true and false alone: 0, 1 or "true" in quotes are refused instead of being
    // converted.
    bool logico(const Json& o, const char* chave, const QString& onde, bool padrao) const
    {
        if (!o.contains(chave))
            return padrao;
        const Json& v = o.at(chave);
        if (!v.is_boolean())
            recusa(onde + u'.' + QLatin1String(chave), QStringLiteral("deve ser true ou false"));
        return v.get<bool>();
    }

    // Collects the listed styles into one Fonte, so that "negrito" and "comp17" can be combined.
    // Without the key the field gets a default-built Fonte.
    Fonte fonte(const Json& o, const QString& onde) const
    {
        Fonte f;
        if (!o.contains("fonte"))
            return f;
        const Json& v = o.at("fonte");
        if (!v.is_array())
            recusa(onde + QStringLiteral(".fonte"), QStringLiteral("deve ser uma lista"));
        static const QHash<QString, TipoFonte> tipos = {
            {QStringLiteral("negrito"), TipoFonte::negrito},   {QStringLiteral("italico"), TipoFonte::italico},
            {QStringLiteral("sublinhado"), TipoFonte::sublinhado}, {QStringLiteral("expandido"), TipoFonte::expandido},
            {QStringLiteral("normal"), TipoFonte::normal},     {QStringLiteral("comp12"), TipoFonte::comp12},
            {QStringLiteral("comp17"), TipoFonte::comp17},     {QStringLiteral("comp20"), TipoFonte::comp20},
            {QStringLiteral("comp15"), TipoFonte::comp15}};
        for (const Json& t : v) {
            // An entry that is not a text becomes an empty name, which the table lacks, so it
            // falls into the same refusal as an unknown style.
            const QString nome = t.is_string() ? QString::fromStdString(t.get<std::string>()) : QString();
            if (!tipos.contains(nome))
                recusa(onde + QStringLiteral(".fonte"), QStringLiteral("tipo de fonte desconhecido \"%1\"").arg(nome));
            f.add(tipos.value(nome));
        }
        return f;
    }

    // Reads one field and settles the width it occupies. With `linhaCorrente` the line may be left
    // out and stays 0, meaning the line of the list being printed; confereCampos later puts the
    // real line in its place. Without it the key is compulsory, and a written 0 passes here but is
    // refused by confereCampos.
    Campo campo(const Json& o, const QString& onde, bool linhaCorrente) const
    {
        if (!o.is_object())
            recusa(onde, QStringLiteral("deve ser um objeto"));
        Campo c;
        c.linha = linhaCorrente ? inteiro(o, "linha", onde, 0) : inteiro(o, "linha", onde);
        c.coluna = inteiro(o, "coluna", onde);
        // Upper-cased because the print context keeps its columns under upper-case names, so a
        // description may write the name in either case.
        c.valor = texto(o, "valor", onde).trimmed().toUpper();
        c.texto = texto(o, "texto", onde);
        c.prefixo = texto(o, "prefixo", onde);
        // The test is on the key's presence, not its content: an empty "texto" passes, but its
        // derived width is 0, so it then needs a "tamanho" of its own.
        if (c.valor.isEmpty() && !o.contains("texto"))
            recusa(onde, QStringLiteral("falta \"valor\" ou \"texto\""));
        c.formato = texto(o, "formato", onde);
        c.largura = inteiro(o, "largura", onde, 0);
        c.corte = inteiro(o, "corte", onde, 0);
        c.soPositivo = logico(o, "soPositivo", onde, false);
        c.semAcentos = logico(o, "semAcentos", onde, false);
        c.fonte = fonte(o, onde);
        c.tamanho = inteiro(o, "tamanho", onde, 0);
        c.formatoNulo = texto(o, "formatoNulo", onde);
        // The three named formats are words, not masks, and must not reach the mask compiler. Any
        // other non-empty format is compiled here, once per load. A new named format has to be
        // added to this list and to the width rules in tamanhoDerivado.
        if (!c.formato.isEmpty() && c.formato != QLatin1String("cpfCnpj") && c.formato != QLatin1String("numero")
            && c.formato != QLatin1String("ultimos6"))
            c.mascara = MascaraNumerica::compila(c.formato);
        if (o.contains("quando")) {
            const Json& q = o.at("quando");
            // If "quando" is not an object, this read gives an empty text and the next test
            // refuses it. The column name is normalised like "valor" above.
            c.quandoValor = texto(q, "valor", onde + QStringLiteral(".quando")).trimmed().toUpper();
            // The list "em" must be there but may be empty. The condition is just stored with the
            // field; loading does not evaluate it.
            if (c.quandoValor.isEmpty() || !q.contains("em") || !q.at("em").is_array())
                recusa(onde + QStringLiteral(".quando"), QStringLiteral("deve ter \"valor\" e a lista \"em\""));
            for (const Json& v : q.at("em")) {
                if (!v.is_number_integer())
                    recusa(onde + QStringLiteral(".quando.em"), QStringLiteral("deve ser uma lista de números inteiros"));
                c.quandoEm.push_back(v.get<int>());
            }
        }
        // Has to come after the text, prefix, format, width and cut are read, since the derived
        // size is worked out from them. A written size of zero or less is treated as not given.
        if (c.tamanho <= 0)
            c.tamanho = tamanhoDerivado(c);
        // Reached by a column value with no cut, alignment width or mask, for instance one with
        // the format "numero". Its printed length cannot be known beforehand, and the overlap
        // check needs a definite width.
        if (c.tamanho <= 0)
            recusa(onde, QStringLiteral("falta \"tamanho\" (as colunas que o campo ocupa)"));
        // tamanhoDerivado ignores negative values instead of reporting them, so a field whose size
        // came from elsewhere would otherwise carry them on.
        if (c.largura < 0 || c.corte < 0)
            recusa(onde, QStringLiteral("largura e corte não podem ser negativos"));
        return c;
    }

    // Reads a list of fields in the order of the description; a missing list is an empty one.
    // `onde` is a prefix that brings its own final dot, as in "itens.", so a refusal names
    // "itens.campos[2]"; for lists at the root it is empty.
    std::vector<Campo> campos(const Json& o, const char* chave, const QString& onde, bool linhaCorrente) const
    {
        std::vector<Campo> r;
        if (!o.contains(chave))
            return r;
        const Json& lista = o.at(chave);
        if (!lista.is_array())
            recusa(onde + QLatin1String(chave), QStringLiteral("deve ser uma lista"));
        for (size_t i = 0; i < lista.size(); ++i)
            r.push_back(campo(lista[i], QStringLiteral("%1%2[%3]").arg(onde, QLatin1String(chave)).arg(i), linhaCorrente));
        return r;
    }

    // Reads how a long text is cut and where its pieces go. Without the key `presente` is left as
    // Pecas sets it up, and the checks against the page skip the text.
    Pecas pecas(const Json& o, const char* chave, bool linhaCorrente) const
    {
        Pecas p;
        if (!o.contains(chave))
            return p;
        const QString onde = QLatin1String(chave);
        const Json& v = o.at(chave);
        p.presente = true;
        // With `linhaCorrente` (the notes) the line may be left out and becomes 0, in which case
        // the check of the bottom of the page is skipped for it.
        p.linha = linhaCorrente ? inteiro(v, "linha", onde, 0) : inteiro(v, "linha", onde);
        p.coluna = inteiro(v, "coluna", onde);
        p.porLinha = logico(v, "porLinha", onde, false);
        // Line by line, the piece size may be left out: the default of 1 is there to pass the test
        // below, and conferePecasLeiaute does not look at it in that mode.
        p.tamanho = p.porLinha ? inteiro(v, "tamanho", onde, 1) : inteiro(v, "tamanho", onde);
        // The key "pecas" gives the maximum number of pieces; 0, the default, sets no maximum.
        p.maximo = inteiro(v, "pecas", onde, 0);
        p.aparaUltima = logico(v, "aparaUltima", onde, false);
        p.juntaLinhas = logico(v, "juntaLinhas", onde, true);
        p.saltaLinhas = inteiro(v, "saltaLinhas", onde, 0);
        p.ultimaLinha = inteiro(v, "ultimaLinha", onde, 0);
        if (p.tamanho < 1)
            recusa(onde + QStringLiteral(".tamanho"), QStringLiteral("deve ser maior que zero"));
        return p;
    }

private:
    // The width a field takes when its description says it: a literal's length, its cut,
    // its alignment width, a mask's digits.
    static int tamanhoDerivado(const Campo& c)
    {
        // The rules from here on go by precedence, and the first that applies gives the width. A
        // literal takes its number of characters: "ISENTO" takes 6 columns.
        if (c.valor.isEmpty())
            return int(c.texto.size());
        // The cut comes before the alignment width: with corte 10 and largura 15 the field counts
        // as 10 columns.
        if (c.corte > 0)
            return c.corte;
        if (c.largura > 0)
            return c.largura;
        // The prefix is added to the mask's first section, without its quotation marks: "R$ " (3)
        // before "##,###,##0.00" (13) gives 16 columns.
        if (!c.prefixo.isEmpty() && !c.formato.isEmpty() && c.formato != QLatin1String("numero")
            && c.formato != QLatin1String("cpfCnpj"))
            return int(c.prefixo.size() + c.formato.section(u';', 0, 0).remove(u'"').size());
        // The length of a CNPJ with its punctuation, 00.000.000/0000-00. A punctuated CPF has 14
        // characters and so fits in the same space.
        if (c.formato == QLatin1String("cpfCnpj"))
            return 18;
        // Sections after the first semicolon do not count, and quotation marks are not printed
        // positions: "#,##0.00;-#,##0.00" gives 8 columns.
        if (!c.formato.isEmpty() && c.formato != QLatin1String("numero")) {
            QString mascara = c.formato.section(u';', 0, 0);
            mascara.remove(u'"');
            return int(mascara.size());
        }
        // Zero tells campo that the width is unknown, and campo refuses the field.
        return 0;
    }

    QString m_arquivo;
};

} // namespace

namespace {

// Fields of one line must not share a column; fields must lie on the page.
void confereCampos(const std::vector<Campo>& campos, const QString& onde, int linhas, int colunas, const QString& arquivo,
                   int linhaCorrente = 0)
{
    // Throws, so the first field at fault ends the whole check, and the message describes that one
    // field.
    auto recusa = [&](const QString& texto) { throw ErroLeiaute(QStringLiteral("Leiaute %1: %2: %3").arg(arquivo, onde, texto)); };
    for (size_t i = 0; i < campos.size(); ++i) {
        const Campo& c = campos[i];
        // A field without a line of its own is judged on the line the caller passes. For lists
        // with fixed lines that is 0, so a field left at 0 fails the next test.
        const int linha = c.linha > 0 ? c.linha : linhaCorrente;
        const QString nome = c.valor.isEmpty() ? QStringLiteral("\"%1\"").arg(c.texto) : c.valor;
        if (linha < 1 || linha > linhas)
            recusa(QStringLiteral("o campo %1 está na linha %2, fora da página de %3 linhas").arg(nome).arg(linha).arg(linhas));
        // The last column taken is coluna + tamanho - 1: a field at column 70 with 11 columns ends
        // at 80 and fits a page of 80, while one of 12 does not.
        if (c.coluna < 1 || c.coluna + c.tamanho - 1 > colunas)
            recusa(QStringLiteral("o campo %1 (coluna %2, %3 colunas) não cabe na página de %4 colunas")
                       .arg(nome).arg(c.coluna).arg(c.tamanho).arg(colunas));
        // Compares with the earlier fields alone, which tests each pair once. The conditions of
        // "quando" play no part: two fields in the same place are refused even if their conditions
        // exclude each other.
        for (size_t j = 0; j < i; ++j) {
            const Campo& o = campos[j];
            const int linhaOutro = o.linha > 0 ? o.linha : linhaCorrente;
            if (linhaOutro != linha)
                continue;
            // Two ranges overlap when each begins before the other ends. A field at column 10 with
            // 5 columns takes 10 to 14: a neighbour at 15 is accepted, one at 14 is refused.
            if (c.coluna < o.coluna + o.tamanho && o.coluna < c.coluna + c.tamanho)
                recusa(QStringLiteral("na linha %1 o campo %2 (colunas %3 a %4) sobrepõe o campo %5 (colunas %6 a %7)")
                           .arg(linha).arg(nome).arg(c.coluna).arg(c.coluna + c.tamanho - 1)
                           .arg(o.valor.isEmpty() ? QStringLiteral("\"%1\"").arg(o.texto) : o.valor)
                           .arg(o.coluna).arg(o.coluna + o.tamanho - 1));
        }
    }
}

} // namespace

namespace {

// The file's kind and version, the layout's name, skeleton, header form and the
// companies' exports.
void leIdentidadeLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    if (!raiz.is_object())
        ler.recusa(QStringLiteral("raiz"), QStringLiteral("deve ser um objeto"));
    // The kind and version are tested before anything else is read, so a JSON file of another kind
    // is refused for what it is and not for some missing key.
    if (ler.texto(raiz, "formato", QStringLiteral("raiz")) != QLatin1String("korva-leiaute-nota"))
        ler.recusa(QStringLiteral("formato"), QStringLiteral("deve ser \"korva-leiaute-nota\""));
    if (ler.inteiro(raiz, "versao", QStringLiteral("raiz")) != 1)
        ler.recusa(QStringLiteral("versao"), QStringLiteral("versão não suportada"));

    l.nome = ler.texto(raiz, "nome", QStringLiteral("raiz"));
    const QString esqueleto = ler.texto(raiz, "esqueleto", QStringLiteral("raiz"));
    static const QHash<QString, Esqueleto> esqueletos = {
        {QStringLiteral("fixo"), Esqueleto::Fixo},         {QStringLiteral("paginado"), Esqueleto::Paginado},
        {QStringLiteral("sorvelha"), Esqueleto::Sorvelha}, {QStringLiteral("pelvatra"), Esqueleto::Pelvatra},
        {QStringLiteral("fennaldo"), Esqueleto::Fennaldo}};
    // A missing "esqueleto" arrives as an empty text, which the table lacks, so the key is in
    // effect compulsory, unlike "cabecalho" below, which falls back to "entidade".
    if (!esqueletos.contains(esqueleto))
        ler.recusa(QStringLiteral("esqueleto"), QStringLiteral("deve ser \"fixo\", \"paginado\", \"sorvelha\", \"pelvatra\" ou \"fennaldo\""));
    l.esqueleto = esqueletos.value(esqueleto);
    const QString cabecalho = ler.texto(raiz, "cabecalho", QStringLiteral("raiz"), QStringLiteral("entidade"));
    if (cabecalho == QLatin1String("entidade"))
        l.cabecalho = FormaCabecalho::Entidade;
    else if (cabecalho == QLatin1String("fornecedor"))
        l.cabecalho = FormaCabecalho::Fornecedor;
    else if (cabecalho == QLatin1String("cliente"))
        l.cabecalho = FormaCabecalho::Cliente;
    else
        ler.recusa(QStringLiteral("cabecalho"), QStringLiteral("deve ser \"entidade\", \"fornecedor\" ou \"cliente\""));
    // The presence of the key alone, even with an empty object, marks that the invoice's company
    // must be read.
    if (raiz.contains("despacho")) {
        l.leEmpresa = true;
        const Json& d = raiz.at("despacho");
        if (!d.is_object())
            ler.recusa(QStringLiteral("despacho"), QStringLiteral("deve ser um objeto empresa: exportação"));
        for (auto it = d.begin(); it != d.end(); ++it) {
            // JSON keys are texts, so the company code is converted here; a key such as "17a"
            // leaves `ok` false and is refused. The export's name is not looked up at this point:
            // a misspelt one passes the load.
            bool ok = false;
            const int empresa = QString::fromStdString(it.key()).toInt(&ok);
            if (!ok || !it.value().is_string())
                ler.recusa(QStringLiteral("despacho.%1").arg(QString::fromStdString(it.key())),
                           QStringLiteral("deve ligar o código de uma empresa ao nome de uma exportação"));
            l.despacho.insert(empresa, QString::fromStdString(it.value().get<std::string>()));
        }
    }
}

// The page: its size, lines per inch, pitch, the print manager and the preparation.
void lePaginaLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    const Json& pagina = ler.exige(raiz, "pagina", QStringLiteral("raiz"));
    l.colunas = ler.inteiro(pagina, "colunas", QStringLiteral("pagina"));
    l.linhas = ler.inteiro(pagina, "linhas", QStringLiteral("pagina"));
    // Later steps compare lines and columns with these two numbers, so they are settled and
    // bounded before any section that has a place on the page is read.
    if (l.colunas < 1 || l.colunas > 255 || l.linhas < 1 || l.linhas > 127)
        ler.recusa(QStringLiteral("pagina"), QStringLiteral("tamanho de página inválido: %1 linhas e %2 colunas").arg(l.linhas).arg(l.colunas));
    // Lines per inch has no default, whereas the pitch falls back to S10cpp. The two accepted
    // values match the two Linha settings chosen below.
    const int lpp = ler.inteiro(pagina, "lpp", QStringLiteral("pagina"));
    if (lpp != 6 && lpp != 8)
        ler.recusa(QStringLiteral("pagina.lpp"), QStringLiteral("deve ser 6 ou 8 linhas por polegada"));
    l.lpp = lpp == 8 ? platform::textprint::Linha::Oito : platform::textprint::Linha::Seis;
    static const QHash<QString, platform::textprint::Tamanho> passos = {
        {QStringLiteral("S05cpp"), platform::textprint::Tamanho::S05cpp}, {QStringLiteral("S10cpp"), platform::textprint::Tamanho::S10cpp},
        {QStringLiteral("S12cpp"), platform::textprint::Tamanho::S12cpp}, {QStringLiteral("S17cpp"), platform::textprint::Tamanho::S17cpp},
        {QStringLiteral("S20cpp"), platform::textprint::Tamanho::S20cpp}, {QStringLiteral("S15cpp"), platform::textprint::Tamanho::S15cpp}};
    const QString passo = ler.texto(pagina, "passo", QStringLiteral("pagina"), QStringLiteral("S10cpp"));
    if (!passos.contains(passo))
        ler.recusa(QStringLiteral("pagina.passo"), QStringLiteral("passo desconhecido \"%1\"").arg(passo));
    l.passo = passos.value(passo);
    l.gerenciador = ler.logico(pagina, "gerenciador", QStringLiteral("pagina"), true);
    l.preview = ler.logico(pagina, "preview", QStringLiteral("pagina"), false);
    l.gerenciadorDoHost = ler.logico(pagina, "gerenciadorDoHost", QStringLiteral("pagina"), false);
    static const QHash<QString, Preparacao> preparacoes = {
        {QStringLiteral("primeiraVez"), Preparacao::PrimeiraVez}, {QStringLiteral("sempre"), Preparacao::Sempre},
        {QStringLiteral("cancelavel"), Preparacao::Cancelavel},   {QStringLiteral("nunca"), Preparacao::Nunca}};
    const QString preparacao = ler.texto(pagina, "preparacao", QStringLiteral("pagina"), QStringLiteral("primeiraVez"));
    if (!preparacoes.contains(preparacao))
        ler.recusa(QStringLiteral("pagina.preparacao"),
                   QStringLiteral("deve ser \"primeiraVez\", \"sempre\", \"cancelavel\" ou \"nunca\""));
    l.preparacao = preparacoes.value(preparacao);
}

// The titles: their line, the running line, their fields and their places.
void leTitulosLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    if (raiz.contains("titulos")) {
        const Json& t = raiz.at("titulos");
        l.titulos.presente = true;
        l.titulos.linha = ler.inteiro(t, "linha", QStringLiteral("titulos"), 0);
        if (t.contains("corridos")) {
            const Json& c = t.at("corridos");
            const QString onde = QStringLiteral("titulos.corridos");
            TitulosCorridos& tc = l.titulos.corridos;
            tc.presente = true;
            tc.linha = ler.inteiro(c, "linha", onde);
            tc.coluna = ler.inteiro(c, "coluna", onde, 1);
            tc.separador = ler.texto(c, "separador", onde, QStringLiteral("  "));
            tc.entre = ler.inteiro(c, "entre", onde, 0);
            // 0, the default, means that no last column was given, which is why the test below
            // holds this value against the page's width but sets no lower bound for it.
            tc.ateColuna = ler.inteiro(c, "ateColuna", onde, 0);
            if (tc.linha < 1 || tc.linha > l.linhas || tc.coluna < 1 || tc.coluna > l.colunas || tc.ateColuna > l.colunas)
                ler.recusa(onde, QStringLiteral("a linha dos títulos não cabe na página de %1 linhas e %2 colunas").arg(l.linhas).arg(l.colunas));
        }
        l.titulos.campos = ler.campos(t, "campos", QStringLiteral("titulos."), true);
        if (t.contains("lugares")) {
            const Json& lugares = t.at("lugares");
            if (!lugares.is_array())
                ler.recusa(QStringLiteral("titulos.lugares"), QStringLiteral("deve ser uma lista"));
            // Each place has its own line, and its fields may leave theirs out to use it. The
            // position in the list is the index named in refusals.
            for (size_t i = 0; i < lugares.size(); ++i) {
                const QString onde = QStringLiteral("titulos.lugares[%1]").arg(i);
                LugarTitulo lugar;
                lugar.linha = ler.inteiro(lugares[i], "linha", onde);
                lugar.campos = ler.campos(lugares[i], "campos", onde + u'.', true);
                l.titulos.lugares.push_back(std::move(lugar));
            }
        }
        // The default depends on the form: with places it is their number (three places give 3),
        // with running titles it is a figure high enough not to limit them, and otherwise the key
        // is compulsory, since nothing else tells how many lines the titles may fill.
        l.titulos.maximo = ler.inteiro(t, "maximo", QStringLiteral("titulos"),
                                       !l.titulos.lugares.empty() ? std::optional<int>(int(l.titulos.lugares.size()))
                                       : l.titulos.corridos.presente ? std::optional<int>(1000000) : std::nullopt);
        // Fewer titles than places is accepted; more would leave a title without a place to go.
        if (!l.titulos.lugares.empty() && l.titulos.maximo > int(l.titulos.lugares.size()))
            ler.recusa(QStringLiteral("titulos.maximo"), QStringLiteral("há mais títulos que lugares para eles"));
        // Relies on `extenso` having been read already: carregaLeiaute reads it just before the
        // titles, and moving it after them would make this test refuse layouts that are in order.
        if (l.titulos.linha == 0 && l.titulos.lugares.empty() && !l.extenso.presente && !l.titulos.corridos.presente)
            ler.recusa(QStringLiteral("titulos.linha"), QStringLiteral("sem valor por extenso os títulos precisam da sua linha"));
    }
}

// The items' area, its second list and the services' area.
void leItensLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    const Json& itens = ler.exige(raiz, "itens", QStringLiteral("raiz"));
    l.itens.primeiraLinha = ler.inteiro(itens, "primeiraLinha", QStringLiteral("itens"));
    // The limit is counted in lines from the first one, not given as the number of the last line.
    // confereAreasLeiaute tests both values against the page.
    l.itens.limite = ler.inteiro(itens, "limite", QStringLiteral("itens"));
    l.itens.contaObservacoes = ler.logico(itens, "contaObservacoes", QStringLiteral("itens"), false);
    l.itens.campos = ler.campos(itens, "campos", QStringLiteral("itens."), true);
    if (itens.contains("segundaLista")) {
        const Json& s2 = itens.at("segundaLista");
        // The second list has a first line and fields but no limit of its own:
        // confereTitulosLeiaute measures it with the limit of the main list.
        l.itens.segundaLista.presente = true;
        l.itens.segundaLista.primeiraLinha = ler.inteiro(s2, "primeiraLinha", QStringLiteral("itens.segundaLista"));
        l.itens.segundaLista.campos = ler.campos(s2, "campos", QStringLiteral("itens.segundaLista."), true);
    }
    if (itens.contains("servicos")) {
        const Json& sv = itens.at("servicos");
        l.itens.primeiraLinhaServicos = ler.inteiro(sv, "primeiraLinha", QStringLiteral("itens.servicos"));
        l.itens.limiteServicos = ler.inteiro(sv, "limite", QStringLiteral("itens.servicos"));
        l.itens.camposServicos = ler.campos(sv, "campos", QStringLiteral("itens.servicos."), true);
        // The services' area is tested while it is being read, so the page must come first; its
        // fields are tested later, along with those of the items.
        if (l.itens.limiteServicos < 1 || l.itens.primeiraLinhaServicos < 1
            || l.itens.primeiraLinhaServicos + l.itens.limiteServicos > l.linhas)
            ler.recusa(QStringLiteral("itens.servicos"), QStringLiteral("a área de serviços não cabe na página de %1 linhas").arg(l.linhas));
    }
}

// The carried-over lines of a paged form.
void leTransporteLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    if (raiz.contains("transporte")) {
        const Json& t = raiz.at("transporte");
        l.transporte.presente = true;
        l.transporte.coluna = ler.inteiro(t, "coluna", QStringLiteral("transporte"));
        l.transporte.aTransportar = ler.texto(t, "aTransportar", QStringLiteral("transporte"));
        l.transporte.deTransporte = ler.texto(t, "deTransporte", QStringLiteral("transporte"));
        l.transporte.formato = ler.texto(t, "formato", QStringLiteral("transporte"), QStringLiteral("##,###,##0.00"));
        // The line that opens a page takes the format and the column of the line that closes one,
        // unless it has its own, so `formato` and `coluna` must be read before these two. With
        // "coluna" 50 and no "colunaDe", both lines start at column 50.
        l.transporte.formatoDe = ler.texto(t, "formatoDe", QStringLiteral("transporte"), l.transporte.formato);
        l.transporte.colunaDe = ler.inteiro(t, "colunaDe", QStringLiteral("transporte"), l.transporte.coluna);
    }
}

// Where the printed number comes from.
void leNumeracaoLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    // A missing key means that the invoice keeps its own number. An unknown word is refused rather
    // than taken as that default, which would silently change how invoices are numbered.
    const QString numeracao = ler.texto(raiz, "numeracao", QStringLiteral("raiz"), QStringLiteral("daNota"));
    if (numeracao == QLatin1String("daNota"))
        l.numeracao = Numeracao::DaNota;
    else if (numeracao == QLatin1String("proximaDaSerie"))
        l.numeracao = Numeracao::ProximaDaSerie;
    else if (numeracao == QLatin1String("sequenciaSaida"))
        l.numeracao = Numeracao::SequenciaSaida;
    else
        ler.recusa(QStringLiteral("numeracao"), QStringLiteral("deve ser \"daNota\", \"proximaDaSerie\" ou \"sequenciaSaida\""));
}

// The statements' screen tags: "marcas" {"empresa", "cabecalho", "titulos", "itens",
// "marcacao", "numeracao"}, each the comment text ("PRG#7921") or "" for none. Without them
// the header carries PRG#7783 (PRG #7653 when the sender is a customer record), the items and
// the mark PRG#7783, the company read, the titles and the numbering none.
void leMarcasLeiaute(const LeitorLeiaute& ler, const Json& raiz, Leiaute& l)
{
    // Depends on the header form, which leIdentidadeLeiaute has to have stored by now.
    const QString padraoCabecalho = l.cabecalho == FormaCabecalho::Cliente ? QStringLiteral("PRG #7653") : QStringLiteral("PRG#7783");
    // A named object, so that the reference below has something lasting to refer to when the key
    // is missing; every mark then takes its default.
    const Json vazio = Json::object();
    const Json& m = raiz.contains("marcas") ? raiz.at("marcas") : vazio;
    if (!m.is_object())
        ler.recusa(QStringLiteral("marcas"), QStringLiteral("deve ser um objeto"));
    static const QRegularExpression valida(QStringLiteral("^PRG ?# ?[0-9]+$"));
    auto marca = [&](const char* chave, const QString& padrao) {
        const QString texto = ler.texto(m, chave, QStringLiteral("marcas"), padrao);
        // An empty text written in the description turns a mark off, while a missing key takes the
        // default; the statement then carries no comment at all, not an empty one.
        if (texto.isEmpty())
            return QString();
        if (!valida.match(texto).hasMatch())
            ler.recusa(QStringLiteral("marcas.%1").arg(QLatin1String(chave)), QStringLiteral("deve ser \"PRG#N\" ou vazio"));
        return QStringLiteral("/*%1*/").arg(texto);
    };
    l.marcas.empresa = marca("empresa", {});
    l.marcas.cabecalho = marca("cabecalho", padraoCabecalho);
    l.marcas.titulos = marca("titulos", {});
    l.marcas.itens = marca("itens", QStringLiteral("PRG#7783"));
    l.marcas.marcacao = marca("marcacao", QStringLiteral("PRG#7783"));
    l.marcas.numeracao = marca("numeracao", {});
}

// The items' area and the fixed fields against the page.
void confereAreasLeiaute(const LeitorLeiaute& ler, const Leiaute& l, const QString& arquivo)
{
    if (l.itens.limite < 1)
        ler.recusa(QStringLiteral("itens.limite"), QStringLiteral("deve ser maior que zero"));
    const int ultimaItem = l.itens.primeiraLinha + l.itens.limite - 1 + (l.esqueleto == Esqueleto::Paginado ? 1 : 0);
    if (l.itens.primeiraLinha < 1 || ultimaItem > l.linhas)
        ler.recusa(QStringLiteral("itens"), QStringLiteral("a área de itens (linhas %1 a %2) não cabe na página de %3 linhas")
                                               .arg(l.itens.primeiraLinha).arg(ultimaItem).arg(l.linhas));
    // Every skeleton except Fixo counts as paged here, so a new one added to the enumeration will
    // need the section too unless this test changes.
    if (l.esqueleto != Esqueleto::Fixo && !l.transporte.presente)
        ler.recusa(QStringLiteral("transporte"), QStringLiteral("um formulário paginado precisa das linhas de transporte"));
    // Each list is checked by itself: overlaps are found within a list, not between, say, a fixed
    // field and a total on the same line.
    confereCampos(l.campos, QStringLiteral("campos"), l.linhas, l.colunas, arquivo);
    confereCampos(l.totais, QStringLiteral("totais"), l.linhas, l.colunas, arquivo);
    confereCampos(l.asteriscos, QStringLiteral("asteriscos"), l.linhas, l.colunas, arquivo);
    // Testing the first line is enough for fields that follow the running line: their columns are
    // the same on the lines below, and the bottom of the area was tested above.
    confereCampos(l.itens.campos, QStringLiteral("itens.campos"), l.linhas, l.colunas, arquivo, l.itens.primeiraLinha);
    if (!l.itens.camposServicos.empty())
        confereCampos(l.itens.camposServicos, QStringLiteral("itens.servicos.campos"), l.linhas, l.colunas, arquivo,
                      l.itens.primeiraLinhaServicos);
}

// The titles' fields and the second list against the page.
void confereTitulosLeiaute(const LeitorLeiaute& ler, const Leiaute& l, const QString& arquivo)
{
    if (l.titulos.presente) {
        // Titles from the words' line run over the next lines, one a line.
        const int primeira = l.titulos.linha > 0 ? l.titulos.linha : l.extenso.linha;
        for (int t = 0; l.titulos.lugares.empty() && t < std::max(1, l.titulos.maximo); ++t)
            confereCampos(l.titulos.campos, QStringLiteral("titulos.campos"), l.linhas, l.colunas, arquivo, primeira + t);
        // Fields of different places are not compared with each other, so two places may share a
        // line.
        for (size_t i = 0; i < l.titulos.lugares.size(); ++i)
            confereCampos(l.titulos.lugares[i].campos, QStringLiteral("titulos.lugares[%1]").arg(i), l.linhas, l.colunas, arquivo,
                          l.titulos.lugares[i].linha);
    }
    if (l.itens.segundaLista.presente) {
        const SegundaLista& s2 = l.itens.segundaLista;
        const int ultima = s2.primeiraLinha + l.itens.limite - 1;
        if (s2.primeiraLinha < 1 || ultima > l.linhas)
            ler.recusa(QStringLiteral("itens.segundaLista"), QStringLiteral("a segunda lista (linhas %1 a %2) não cabe na página de %3 linhas")
                                                              .arg(s2.primeiraLinha).arg(ultima).arg(l.linhas));
        confereCampos(s2.campos, QStringLiteral("itens.segundaLista.campos"), l.linhas, l.colunas, arquivo, s2.primeiraLinha);
    }
}

// The words' and notes' pieces and the carried-over lines against the page.
void conferePecasLeiaute(const LeitorLeiaute& ler, const Leiaute& l)
{
    for (const auto& [nome, p] : {std::pair{QStringLiteral("extenso"), l.extenso}, std::pair{QStringLiteral("observacoes"), l.observacoes}}) {
        if (!p.presente)
            continue;
        // In this mode the text has no fixed piece width, so the start column and the last line
        // are all that can be tested, and the tests below are skipped.
        if (p.porLinha) {
            if (p.coluna < 1 || p.coluna > l.colunas || p.ultimaLinha > l.linhas)
                ler.recusa(nome, QStringLiteral("as linhas a partir da coluna %1 não cabem na página de %2 linhas e %3 colunas")
                                     .arg(p.coluna).arg(l.linhas).arg(l.colunas));
            continue;
        }
        // Pieces of 76 columns from column 5 end exactly at column 80.
        if (p.coluna < 1 || p.coluna + p.tamanho - 1 > l.colunas)
            ler.recusa(nome, QStringLiteral("as peças de %1 colunas a partir da coluna %2 não cabem na página de %3 colunas")
                                 .arg(p.tamanho).arg(p.coluna).arg(l.colunas));
        if (p.linha > 0 && p.linha + std::max(1, p.maximo) - 1 > l.linhas)
            ler.recusa(nome, QStringLiteral("as linhas %1 a %2 não cabem na página de %3 linhas")
                                 .arg(p.linha).arg(p.linha + std::max(1, p.maximo) - 1).arg(l.linhas));
    }
    if (l.transporte.presente) {
        // The amount follows the text directly, so the line's width is the two lengths together:
        // column 50, a text of 14 characters and a mask of 13 end at column 76.
        const int fim = l.transporte.coluna + int(l.transporte.aTransportar.size()) + int(l.transporte.formato.size()) - 1;
        const int fimDe = l.transporte.colunaDe + int(l.transporte.deTransporte.size()) + int(l.transporte.formatoDe.size()) - 1;
        if (l.transporte.coluna < 1 || l.transporte.colunaDe < 1 || fim > l.colunas || fimDe > l.colunas)
            ler.recusa(QStringLiteral("transporte"), QStringLiteral("as linhas de transporte não cabem na página de %1 colunas").arg(l.colunas));
    }
}

} // namespace

// `json` is the whole description and `arquivo` the name used in messages. A refusal leaves by
// exception, so a caller never receives a half-filled layout.
Leiaute carregaLeiaute(const QByteArray& json, const QString& arquivo)
{
    Json raiz;
    try {
        raiz = Json::parse(json.constData(), json.constData() + json.size());
    } catch (const Json::parse_error& e) {
        // Turns the library's syntax error into ErroLeiaute, so that callers meet bad syntax and
        // bad content as the same type; the position is the byte where parsing stopped.
        throw ErroLeiaute(QStringLiteral("Leiaute %1: JSON inválido (posição %2)").arg(arquivo).arg(e.byte));
    }
    LeitorLeiaute ler(arquivo);
    Leiaute l;
    l.arquivo = arquivo;
    leIdentidadeLeiaute(ler, raiz, l);
    lePaginaLeiaute(ler, raiz, l);
    l.campos = ler.campos(raiz, "campos", QString(), false);
    l.extenso = ler.pecas(raiz, "extenso", false);
    leTitulosLeiaute(ler, raiz, l);
    leItensLeiaute(ler, raiz, l);
    l.observacoes = ler.pecas(raiz, "observacoes", true);
    l.totais = ler.campos(raiz, "totais", QString(), false);
    leTransporteLeiaute(ler, raiz, l);
    l.asteriscos = ler.campos(raiz, "asteriscos", QString(), false);
    // The message that Leiaute already holds serves as the default, so the key is needed just to
    // replace it.
    l.mensagemLimite = ler.texto(raiz, "mensagemLimite", QStringLiteral("raiz"), l.mensagemLimite);
    leNumeracaoLeiaute(ler, raiz, l);
    leMarcasLeiaute(ler, raiz, l);

    // The checks wait until everything is read because they cross sections: the titles may start
    // on the words' line, and the second list uses the items' limit.
    confereAreasLeiaute(ler, l, arquivo);
    confereTitulosLeiaute(ler, l, arquivo);
    conferePecasLeiaute(ler, l);
    return l;
}

// The layout of that name from the program's resources, or nullptr when there is none. The pointer
// belongs to the cache, which drops no entry, so callers may keep it while the program runs and
// must not delete it.
const Leiaute* leiauteEmbutido(const QString& nome)
{
    static QMutex trava;
    static QHash<QString, std::shared_ptr<const Leiaute>> carregados;
    // Held through reading and parsing as well, so two threads asking for the same new layout load
    // it once; a thread asking for another layout waits meanwhile.
    QMutexLocker guarda(&trava);
    if (auto it = carregados.constFind(nome); it != carregados.constEnd())
        return it->get();
    QFile f(QStringLiteral(":/printing/layouts/%1.json").arg(nome));
    // A missing layout is not remembered: the next call with that name tries the resource again.
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    // If the description is refused, the exception passes to the caller before the insertion: the
    // guard frees the mutex, nothing is cached, and the next call reports the same refusal.
    auto l = std::make_shared<const Leiaute>(carregaLeiaute(f.readAll(), nome + QStringLiteral(".json")));
    carregados.insert(nome, l);
    // The cache holds shared pointers, so when the table grows and moves its entries the layout
    // itself stays at the same address.
    return l.get();
}

} // namespace impressao
