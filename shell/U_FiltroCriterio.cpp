/*
 * Turns a condition typed by the user into SQL text plus parameters, or refuses it with
 * ErroCriterio. separa cuts the text into tokens, and Leitor reads them by recursive descent from
 * condicao down to primario, each method returning the SQL of the part it read. The user's text is
 * not passed through: literals become parameters, columns are written from the given list, and
 * operators, keywords and functions come from fixed sets. Position, nesting level and parameters
 * are the state the methods share, and predicado rewinds all three when it tries a second reading.
 */
#include "shell/U_FiltroCriterio.h"

#include <QDateTime>
#include <QSet>

namespace {

// Quoted names have their own kind because ehPalavra looks at Nome only: a column written as "AND"
// in quotes is never taken for the keyword.
enum class Tipo { Fim, Nome, NomeAspas, Texto, Numero, Simbolo };

struct Token {
    Tipo tipo = Tipo::Fim;
    QString texto;     // names upper-cased for bare names; literal contents for texts
    int posicao = 0;   // 1-based character position, for the messages
};

// Only the ASCII digits make numbers: digits of other scripts would not read as the value
// the user sees.
bool digito(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A piece of the user's text as the messages quote it: long texts cut, so that the
// message stays readable.
QString resumo(const QString& texto)
{
    constexpr int Maximo = 40;
    return texto.size() <= Maximo ? texto : texto.left(Maximo) + QStringLiteral("...");
}

// Does not return, so callers may end on it without a value. A refusal is not always final:
// predicado catches it to try another reading.
[[noreturn]] void recusa(const QString& detalhe)
{
    throw ErroCriterio(QStringLiteral("Critério de seleção inválido: %1.").arg(detalhe));
}

// Each pass of the loop either moves i forward or refuses. "VALOR >= 10" gives a name at 1, a
// symbol at 7, a number at 10 and the end mark at 12.
std::vector<Token> separa(const QString& s)
{
    std::vector<Token> tokens;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.posicao = i + 1;
        // Digits, $ and # are accepted only after the first character, so a name cannot start with
        // them.
        if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'$' || s[j] == u'#'))
                ++j;
            t.tipo = Tipo::Nome;
            t.texto = s.mid(i, j - i).toUpper();
            i = j;
        } else if (digito(c) || (c == u'.' && i + 1 < n && digito(s[i + 1]))) {
            int j = i;
            // Only one point belongs to a number. "1.2.3" becomes 1.2 followed by .3, and the
            // reader then refuses the second number.
            bool ponto = false;
            while (j < n && (digito(s[j]) || (s[j] == u'.' && !ponto))) {
                ponto = ponto || s[j] == u'.';
                ++j;
            }
            // Refuses "10A" and also "1e5": exponents are not read, and without this test the
            // letter would start a separate name.
            if (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                recusa(QStringLiteral("número mal formado na posição %1").arg(t.posicao));
            t.tipo = Tipo::Numero;
            t.texto = s.mid(i, j - i);
            i = j;
        } else if (c == u'\'' || c == u'"') {
            const QChar aspa = c;
            QString conteudo;
            int j = i + 1;
            bool fechou = false;
            while (j < n) {
                if (s[j] == aspa) {
                    // A doubled quote stands for one quote of the content: 'D''AGUA' is read as
                    // D'AGUA. The same holds for names in double quotes.
                    if (j + 1 < n && s[j + 1] == aspa) {
                        conteudo += aspa;
                        j += 2;
                        continue;
                    }
                    fechou = true;
                    ++j;
                    break;
                }
                conteudo += s[j++];
            }
            if (!fechou)
                recusa(aspa == u'\'' ? QStringLiteral("texto sem aspas de fechamento na posição %1").arg(t.posicao)
                                     : QStringLiteral("nome sem aspas de fechamento na posição %1").arg(t.posicao));
            t.tipo = aspa == u'\'' ? Tipo::Texto : Tipo::NomeAspas;
            t.texto = conteudo;
            i = j;
        } else {
            static const QStringList duplos = {QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<="),
                                               QStringLiteral(">="), QStringLiteral("||")};
            // Pairs are tried before single characters, otherwise "<=" would be split into "<" and
            // "=". At the last character mid gives one character, which matches no pair.
            const QString dois = s.mid(i, 2);
            if (duplos.contains(dois)) {
                t.tipo = Tipo::Simbolo;
                // Both spellings of "different" become one, so comparacao has to know only "<>".
                t.texto = dois == QLatin1String("!=") ? QStringLiteral("<>") : dois;
                i += 2;
            } else if (QStringLiteral("=<>(),+-*/").contains(c)) {
                // Two minus signs in a row are refused even as arithmetic: "5--3" fails here,
                // while "5 - -3" is read.
                if (c == u'-' && i + 1 < n && s[i + 1] == u'-')
                    recusa(QStringLiteral("comentários não são permitidos (posição %1)").arg(t.posicao));
                if (c == u'/' && i + 1 < n && s[i + 1] == u'*')
                    recusa(QStringLiteral("comentários não são permitidos (posição %1)").arg(t.posicao));
                t.tipo = Tipo::Simbolo;
                t.texto = c;
                ++i;
            } else {
                recusa(QStringLiteral("caractere não permitido \"%1\" na posição %2").arg(c).arg(t.posicao));
            }
        }
        tokens.push_back(t);
    }
    // The end mark is pushed even for an empty text, so the list always has a token for atual to
    // return.
    Token fim;
    fim.posicao = n + 1;
    tokens.push_back(fim);
    return tokens;
}

// Bare words that primario does not accept as a column; a column with such a name must be written
// in quotes.
const QSet<QString>& reservadas()
{
    static const QSet<QString> r = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                    QStringLiteral("LIKE"), QStringLiteral("BETWEEN"), QStringLiteral("IN"),
                                    QStringLiteral("IS"), QStringLiteral("NULL")};
    return r;
}

// The only functions that funcao lets through. The number of arguments is not checked against the
// function; a wrong count is left for the database to refuse.
const QSet<QString>& funcoes()
{
    static const QSet<QString> f = {QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("TRIM"),
                                    QStringLiteral("LTRIM"), QStringLiteral("RTRIM"), QStringLiteral("NVL"),
                                    QStringLiteral("SUBSTR"), QStringLiteral("LENGTH"), QStringLiteral("TRUNC"),
                                    QStringLiteral("ROUND"), QStringLiteral("ABS"), QStringLiteral("TO_CHAR"),
                                    QStringLiteral("TO_NUMBER"), QStringLiteral("TO_DATE")};
    return f;
}

// Oracle date formats of TO_DATE literals (DD, MM, YYYY, YY, HH24, HH, MI, SS) as Qt's;
// the separators of the text are read loosely, as Oracle does.
QDateTime leData(const QString& valor, const QString& formato)
{
    // The order matters: HH24 is shortened first, or its "24" would remain as literal text, and
    // YYYY goes before YY. MM stays in capitals, which is the month in Qt, while MI becomes mm,
    // the minutes. "DD/MM/YYYY HH24:MI" ends as "dd/MM/yyyy HH:mm".
    QString f = formato.toUpper();
    f.replace(QStringLiteral("HH24"), QStringLiteral("HH"));
    f.replace(QStringLiteral("YYYY"), QStringLiteral("yyyy"));
    f.replace(QStringLiteral("YY"), QStringLiteral("yy"));
    f.replace(QStringLiteral("DD"), QStringLiteral("dd"));
    f.replace(QStringLiteral("MI"), QStringLiteral("mm"));
    f.replace(QStringLiteral("SS"), QStringLiteral("ss"));
    // Applied to value and format alike, so "31-12-2024" reads with DD/MM/YYYY.
    auto normaliza = [](QString t) {
        for (QChar& c : t)
            if (c == u'-' || c == u'/' || c == u'.')
                c = u'/';
        return t;
    };
    QDateTime d = QDateTime::fromString(normaliza(valor.trimmed()), normaliza(f));
    // A value with a date alone counts as midnight. When neither reading works, the invalid result
    // goes back and funcao refuses it.
    if (!d.isValid()) {
        const QDate so = QDate::fromString(normaliza(valor.trimmed()), normaliza(f));
        if (so.isValid())
            d = QDateTime(so, QTime(0, 0));
    }
    return d;
}

// One object reads one text. The methods follow the precedence from the loosest to the tightest:
// OR, AND, NOT, comparison, then + - ||, then * /, then the minus sign. Each starts at atual() and
// leaves m_pos on the first token it did not use.
class Leitor {
public:
    Leitor(const QString& texto, const QStringList& colunas, const QString& prefixo)
        : m_tokens(separa(texto)), m_prefixo(prefixo)
    {
        // The key is in capitals for searching and the value keeps the real spelling. Of two
        // columns that differ only in case, the later one wins.
        for (const QString& c : colunas)
            m_colunas.insert(c.toUpper(), c);
    }

    CriterioSeguro le()
    {
        CriterioSeguro r;
        // A blank text is no error: the result goes back untouched, without condition or
        // parameters.
        if (atual().tipo == Tipo::Fim)
            return r;
        // The outer condition gets no parentheses of its own, so "A = 1 OR B = 2" must be wrapped
        // before it is joined to other conditions with AND.
        r.Sql = condicao();
        // Whatever is left over refuses the whole text: "VALOR = 1 2" is not cut down to its valid
        // beginning.
        if (atual().tipo != Tipo::Fim)
            recusa(QStringLiteral("texto inesperado \"%1\" na posição %2").arg(mostra(atual())).arg(atual().posicao));
        // The list is moved out, so le serves for one call per object.
        r.Parametros = std::move(m_parametros);
        return r;
    }

private:
    // These three keep the index inside the list: seguinte stops at the end mark and avanca does
    // not move past it, so a reader at the end needs no bounds check.
    const Token& atual() const { return m_tokens[m_pos]; }
    const Token& seguinte() const { return m_tokens[std::min(m_pos + 1, m_tokens.size() - 1)]; }
    Token avanca() { return m_tokens[m_pos < m_tokens.size() - 1 ? m_pos++ : m_pos]; }
    bool ehPalavra(const QString& p) const { return atual().tipo == Tipo::Nome && atual().texto == p; }
    bool ehSimbolo(const QString& s) const { return atual().tipo == Tipo::Simbolo && atual().texto == s; }

    static QString mostra(const Token& t)
    {
        return t.tipo == Tipo::Fim ? QStringLiteral("fim do texto") : resumo(t.texto);
    }
    void espera(const QString& simbolo)
    {
        if (!ehSimbolo(simbolo))
            recusa(QStringLiteral("esperado \"%1\" na posição %2, encontrado \"%3\"")
                       .arg(simbolo).arg(atual().posicao).arg(mostra(atual())));
        avanca();
    }
    void esperaPalavra(const QString& p)
    {
        if (!ehPalavra(p))
            recusa(QStringLiteral("esperado %1 na posição %2, encontrado \"%3\"")
                       .arg(p).arg(atual().posicao).arg(mostra(atual())));
        avanca();
    }
    // Limits the recursion so that a deeply nested text cannot exhaust the stack. The outermost
    // condition already counts as 1. Callers lower m_nivel again on success; after a refusal
    // predicado restores it.
    void profundidade()
    {
        if (++m_nivel > 64)
            recusa(QStringLiteral("expressão aninhada demais"));
    }

    // Numbers start at 1 and follow the order of the literals in the SQL: with the prefix "P" the
    // first one is written as :P1. The value goes to the list and only the placeholder to the
    // text.
    QString parametro(const QVariant& valor, platform::db::FieldKind tipo)
    {
        ParametroFiltro p;
        p.Nome = m_prefixo + QString::number(m_parametros.size() + 1);
        p.Valor = valor;
        p.Tipo = tipo;
        m_parametros.push_back(p);
        return QLatin1Char(':') + p.Nome;
    }

    // No parentheses are added around the parts, because the output keeps the user's order and SQL
    // also binds AND tighter than OR.
    QString condicao()
    {
        profundidade();
        QString s = conjuncao();
        while (ehPalavra(QStringLiteral("OR"))) {
            avanca();
            s += QStringLiteral(" OR ") + conjuncao();
        }
        --m_nivel;
        return s;
    }
    QString conjuncao()
    {
        QString s = negacao();
        while (ehPalavra(QStringLiteral("AND"))) {
            avanca();
            s += QStringLiteral(" AND ") + negacao();
        }
        return s;
    }
    QString negacao()
    {
        if (ehPalavra(QStringLiteral("NOT"))) {
            avanca();
            // Counted because NOT calls itself: a long row of NOTs nests as deep as parentheses
            // do.
            profundidade();
            QString s = QStringLiteral("NOT ") + negacao();
            --m_nivel;
            return s;
        }
        return predicado();
    }
    QString predicado()
    {
        // A parenthesis opens a grouped condition or, when that does not read, a grouped
        // expression: "(VALOR + 1) * 2 > 3". Of two refusals the one that read farther is
        // reported.
        if (ehSimbolo(QStringLiteral("("))) {
            // Everything the first attempt may change is saved. If its parameters stayed in the
            // list, they would have no placeholder in the SQL and the numbering would skip.
            const size_t inicio = m_pos;
            const size_t nParametros = m_parametros.size();
            const int nivel = m_nivel;
            try {
                avanca();
                QString s = QStringLiteral("( ") + condicao() + QStringLiteral(" )");
                espera(QStringLiteral(")"));
                return s;
            } catch (const ErroCriterio& comoCondicao) {
                // In "(VALOR + 1) * 2 > 3" the first attempt creates :P1 and stops at ")", where
                // it wants a comparison. After the rewind the second reading starts again from :P1
                // and gives ( "VALOR" + :P1 ) * :P2 > :P3.
                const size_t alcance = m_pos;
                m_pos = inicio;
                m_parametros.resize(nParametros);
                m_nivel = nivel;
                try {
                    return comparacao(expressao());
                } catch (const ErroCriterio&) {
                    // On a tie the refusal of the condition is the one reported.
                    if (m_pos > alcance)
                        throw;
                    throw comoCondicao;
                }
            }
        }
        return comparacao(expressao());
    }
    // Completes a condition whose left side was already read. An expression on its own, such as
    // "VALOR", is refused, since Oracle takes no bare value as a condition.
    QString comparacao(const QString& esquerda)
    {
        if (atual().tipo == Tipo::Simbolo) {
            static const QStringList comparacoes = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                                    QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
            if (comparacoes.contains(atual().texto)) {
                const QString op = avanca().texto;
                return esquerda + QLatin1Char(' ') + op + QLatin1Char(' ') + expressao();
            }
        }
        if (ehPalavra(QStringLiteral("IS"))) {
            avanca();
            QString s = esquerda + QStringLiteral(" IS ");
            if (ehPalavra(QStringLiteral("NOT"))) {
                avanca();
                s += QStringLiteral("NOT ");
            }
            esperaPalavra(QStringLiteral("NULL"));
            return s + QStringLiteral("NULL");
        }
        // NOT is held back until the next word is known. If that is not LIKE, BETWEEN or IN, the
        // refusal at the end is reached.
        QString nao;
        if (ehPalavra(QStringLiteral("NOT"))) {
            avanca();
            nao = QStringLiteral("NOT ");
        }
        if (ehPalavra(QStringLiteral("LIKE"))) {
            avanca();
            return esquerda + QLatin1Char(' ') + nao + QStringLiteral("LIKE ") + expressao();
        }
        if (ehPalavra(QStringLiteral("BETWEEN"))) {
            avanca();
            // expressao stops at AND, so the first AND belongs to BETWEEN and only the next one
            // reaches conjuncao. "VALOR BETWEEN 1 AND 5 AND ATIVO = 1" gives "VALOR" BETWEEN :P1
            // AND :P2 AND "ATIVO" = :P3.
            const QString de = expressao();
            esperaPalavra(QStringLiteral("AND"));
            return esquerda + QLatin1Char(' ') + nao + QStringLiteral("BETWEEN ") + de + QStringLiteral(" AND ") +
                   expressao();
        }
        if (ehPalavra(QStringLiteral("IN"))) {
            avanca();
            espera(QStringLiteral("("));
            if (ehPalavra(QStringLiteral("SELECT")))
                recusa(QStringLiteral("sub-consultas não são permitidas (posição %1)").arg(atual().posicao));
            // At least one item is required: "IN ()" is refused by primario, which finds ")"
            // instead of a value.
            QStringList itens{expressao()};
            while (ehSimbolo(QStringLiteral(","))) {
                avanca();
                itens << expressao();
            }
            espera(QStringLiteral(")"));
            return esquerda + QLatin1Char(' ') + nao + QStringLiteral("IN ( ") + itens.join(QStringLiteral(", ")) +
                   QStringLiteral(" )");
        }
        recusa(QStringLiteral("esperada uma comparação na posição %1, encontrado \"%2\"")
                   .arg(atual().posicao).arg(mostra(atual())));
    }
    QString expressao()
    {
        QString s = termo();
        while (ehSimbolo(QStringLiteral("+")) || ehSimbolo(QStringLiteral("-")) || ehSimbolo(QStringLiteral("||"))) {
            const QString op = avanca().texto;
            s += QLatin1Char(' ') + op + QLatin1Char(' ') + termo();
        }
        return s;
    }
    QString termo()
    {
        QString s = unario();
        while (ehSimbolo(QStringLiteral("*")) || ehSimbolo(QStringLiteral("/"))) {
            const QString op = avanca().texto;
            s += QLatin1Char(' ') + op + QLatin1Char(' ') + unario();
        }
        return s;
    }
    QString unario()
    {
        if (ehSimbolo(QStringLiteral("-"))) {
            avanca();
            profundidade();
            // The space after the sign matters: "5 - -3" comes out as :P1 - - :P2, while two signs
            // side by side would start an SQL comment.
            QString s = QStringLiteral("- ") + unario();
            --m_nivel;
            return s;
        }
        return primario();
    }
    QString primario()
    {
        const Token t = atual();
        switch (t.tipo) {
        case Tipo::Texto:
            avanca();
            // An empty text is sent as null, which is how Oracle itself reads ''.
            return parametro(t.texto.isEmpty() ? QVariant() : QVariant(t.texto), platform::db::FieldKind::Text);
        case Tipo::Numero: {
            avanca();
            if (t.texto.contains(u'.'))
                return parametro(t.texto.toDouble(), platform::db::FieldKind::Float);
            // Whole numbers up to 9223372036854775807 stay integers. Larger ones fail the
            // conversion and go as floating point, which may lose their last digits.
            bool ok = false;
            const qlonglong v = t.texto.toLongLong(&ok);
            return ok ? parametro(v, platform::db::FieldKind::Integer)
                      : parametro(t.texto.toDouble(), platform::db::FieldKind::Float);
        }
        case Tipo::NomeAspas:
            avanca();
            return coluna(t.texto, t);
        case Tipo::Nome:
            // Tested before the reserved words and the columns, so a bare name followed by "(" is
            // always taken as a function, even when a column has that name.
            if (seguinte().tipo == Tipo::Simbolo && seguinte().texto == QLatin1String("("))
                return funcao();
            if (t.texto == QLatin1String("SELECT"))
                recusa(QStringLiteral("sub-consultas não são permitidas (posição %1)").arg(t.posicao));
            // Leaves the switch for the refusal at the end, as in "NOME = AND".
            if (reservadas().contains(t.texto))
                break;
            avanca();
            return coluna(t.texto, t);
        case Tipo::Simbolo:
            if (t.texto == QLatin1String("(") && seguinte().tipo == Tipo::Nome && seguinte().texto == QLatin1String("SELECT"))
                recusa(QStringLiteral("sub-consultas não são permitidas (posição %1)").arg(t.posicao));
            if (t.texto == QLatin1String("(")) {
                avanca();
                profundidade();
                QString s = QStringLiteral("( ") + expressao() + QStringLiteral(" )");
                espera(QStringLiteral(")"));
                --m_nivel;
                return s;
            }
            break;
        default:
            break;
        }
        recusa(QStringLiteral("esperado um campo ou um valor na posição %1, encontrado \"%2\"")
                   .arg(t.posicao).arg(mostra(t)));
    }
    QString coluna(const QString& nome, const Token& t)
    {
        // The search ignores case even for names in quotes. What is written is the spelling of the
        // list: for a column "Valor", the text VALOR gives "Valor".
        const auto it = m_colunas.constFind(nome.toUpper());
        if (it == m_colunas.constEnd())
            recusa(QStringLiteral("o campo \"%1\" (posição %2) não pertence à consulta").arg(resumo(nome)).arg(t.posicao));
        QString n = it.value();
        // A quote inside the column's name is doubled, or it would end the quoted name early.
        n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }
    QString funcao()
    {
        const Token nome = avanca();
        if (!funcoes().contains(nome.texto))
            recusa(QStringLiteral("a função %1 (posição %2) não é permitida").arg(resumo(nome.texto)).arg(nome.posicao));
        espera(QStringLiteral("("));
        profundidade();
        // TO_DATE of a text and a format, both literal: one date parameter.
        if (nome.texto == QLatin1String("TO_DATE") && atual().tipo == Tipo::Texto) {
            // Where to come back to when the argument turns out not to be a plain text, as in
            // TO_DATE('31/12/' || '2024', 'DD/MM/YYYY'). No parameter has been created by then, so
            // restoring the position is enough.
            const size_t volta = m_pos;
            const Token valor = avanca();
            QString formato = QStringLiteral("DD/MM/YYYY");
            bool literal = true;
            if (ehSimbolo(QStringLiteral(","))) {
                avanca();
                if (atual().tipo == Tipo::Texto)
                    formato = avanca().texto;
                else
                    literal = false;
            }
            if (literal && ehSimbolo(QStringLiteral(")"))) {
                avanca();
                // This path returns early, so it has to undo the level counted above by itself.
                --m_nivel;
                const QDateTime d = leData(valor.texto, formato);
                if (!d.isValid())
                    recusa(QStringLiteral("data inválida '%1' na posição %2").arg(resumo(valor.texto)).arg(valor.posicao));
                return parametro(d, platform::db::FieldKind::DateTime);
            }
            m_pos = volta;
        }
        QStringList args;
        // An empty argument list is accepted here: "TRIM()" is passed on for the database to
        // judge.
        if (!ehSimbolo(QStringLiteral(")"))) {
            args << expressao();
            while (ehSimbolo(QStringLiteral(","))) {
                avanca();
                args << expressao();
            }
        }
        espera(QStringLiteral(")"));
        --m_nivel;
        return nome.texto + QStringLiteral("( ") + args.join(QStringLiteral(", ")) + QStringLiteral(" )");
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_nivel = 0;
    QString m_prefixo;
    QHash<QString, QString> m_colunas;
    std::vector<ParametroFiltro> m_parametros;
};

} // namespace

// Numbering starts again at 1 on each call, so two criteria in one statement need different
// prefixes. With the prefix "P", nome like 'AB%' over a column NOME gives "NOME" LIKE :P1 and the
// text AB% as its value.
CriterioSeguro AnalisaCriterio(const QString& texto, const QStringList& colunas, const QString& prefixo)
{
    return Leitor(texto, colunas, prefixo).le();
}
