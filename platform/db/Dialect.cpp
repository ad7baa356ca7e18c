#include "platform/db/Dialect.h"

#include "platform/db/DialectTokens.h"
#include "platform/db/Errors.h"

#include <QSet>
#include <atomic>
#include <sqlite3.h>

namespace platform::db::dialect {

namespace {

// ---------------------------------------------------------------------------------------
// A token tree: parentheses become groups, so that every rewrite sees one nesting level.

struct Node {
    Token tok;
    bool group = false;
    std::vector<Node> kids;

    bool isWord(const char* w) const { return !group && tok.isWord(w); }
    bool isPunct(const char* p) const { return !group && tok.isPunct(p); }
    bool isName() const { return !group && (tok.kind == Token::Word || tok.kind == Token::Quoted); }
};
using Nodes = std::vector<Node>;

Node word(const QString& w) { return Node{Token{Token::Word, w}, false, {}}; }
Node punct(const QString& p) { return Node{Token{Token::Punct, p}, false, {}}; }
Node str(const QString& s) { return Node{Token{Token::String, s}, false, {}}; }
Node group(Nodes kids) { return Node{Token{Token::Punct, QStringLiteral("(")}, true, std::move(kids)}; }

Nodes buildTree(const std::vector<Token>& toks, size_t& i, bool nested)
{
    Nodes out;
    while (i < toks.size()) {
        const Token& t = toks[i];
        if (t.isPunct("(")) {
            ++i;
            out.push_back(group(buildTree(toks, i, true)));
            continue;
        }
        if (t.isPunct(")")) {
            ++i;
            if (nested) return out;
            throw Error(QStringLiteral("Parêntese fechado sem abertura"));
        }
        out.push_back(Node{t, false, {}});
        ++i;
    }
    if (nested) throw Error(QStringLiteral("Parêntese aberto sem fechamento"));
    return out;
}

Nodes tree(const std::vector<Token>& toks)
{
    size_t i = 0;
    return buildTree(toks, i, false);
}

void renderInto(const Nodes& nodes, QString& out)
{
    for (const Node& n : nodes) {
        if (!out.isEmpty() && !out.endsWith(u'(')) out += u' ';
        if (n.group) {
            out += u'(';
            renderInto(n.kids, out);
            out += u')';
        } else {
            out += render(n.tok);
        }
    }
}

QString renderNodes(const Nodes& nodes)
{
    QString out;
    renderInto(nodes, out);
    return out;
}

// Splits a level at top-level commas.
std::vector<Nodes> splitCommas(const Nodes& nodes)
{
    std::vector<Nodes> parts(1);
    for (const Node& n : nodes) {
        if (n.isPunct(",")) parts.emplace_back();
        else parts.back().push_back(n);
    }
    if (parts.size() == 1 && parts[0].empty()) parts.clear();
    return parts;
}

Nodes joinCommas(const std::vector<Nodes>& parts)
{
    Nodes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out.push_back(punct(QStringLiteral(",")));
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

const QSet<QString>& schemaNames()
{
    static const QSet<QString> names = {
        QStringLiteral("KORVA"),      QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"),
        QStringLiteral("KORVA_FIS"),  QStringLiteral("KORVA_VEN"), QStringLiteral("KORVA_NFE"),
        QStringLiteral("KORVA_GER"),  QStringLiteral("KORVA_PDV"), QStringLiteral("KORVA_PEC"),
        QStringLiteral("KORVA_RH"),   QStringLiteral("KORVA_PCP"), QStringLiteral("KORVA_FRO"),
        QStringLiteral("KORVA_COOP"), QStringLiteral("KORVA_MAN"), QStringLiteral("KORVA_ACAD"),
    };
    return names;
}

// Words that end an expression or clause when scanning a level.
bool isClauseWord(const Node& n)
{
    static const char* const words[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                        "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "FETCH",
                                        "FOR", "INTO", "VALUES", "SET", "RETURNING", "WINDOW"};
    for (const char* w : words)
        if (n.isWord(w)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Flat passes over tokens: binds, names, literals.

Step stepOf(StepKind k)
{
    Step s;
    s.kind = k;
    return s;
}

class Translator {
public:
    Translator(Context& ctx) : m_ctx(ctx) {}

    Translation run(const QString& sql);

private:
    Context& m_ctx;
    Translation m_out;
    QSet<QString> m_tables;    // tables named in the text, for the kind hints
    QHash<QString, QString> m_aliases;   // upper-case alias -> table, of the tables named
    QHash<QString, QString> m_levelAliases;   // the same, of the query level being rewritten
    QHash<QString, QString> m_calls;   // SQL function name -> routine, of the calls written
    std::vector<Step> m_materialize;   // TABLE(...) steps of the statement being translated

    int paramIndex(const QString& name)
    {
        int i = int(m_out.params.indexOf(name));
        if (i < 0) {
            m_out.params.push_back(name);
            i = int(m_out.params.size()) - 1;
        }
        return i;
    }

    std::vector<Token> significant(const std::vector<Token>& toks)
    {
        std::vector<Token> out;
        out.reserve(toks.size());
        for (const Token& t : toks)
            if (t.kind != Token::Space) out.push_back(t);
        return out;
    }

    std::vector<Token> rewriteNames(const std::vector<Token>& toks);
    void rewriteLevel(Nodes& nodes);
    void rewriteConcat(Nodes& nodes);
    void rewriteOrderBy(Nodes& nodes);
    void rewriteRownum(Nodes& nodes);
    void rewriteFetchFirst(Nodes& nodes);
    void rewriteDefaults(Nodes& nodes);
    void rewriteImplicitConversions(Nodes& nodes);
    char referenceClass(const Nodes& nodes, size_t first, size_t last);
    std::vector<FieldKind> kindHints(const Nodes& nodes);
    void collectExpressionNames(const std::vector<Token>& toks);
    void applyExpressionNames(Nodes& nodes);
    std::vector<QString> m_exprNames;   // per top-level select item: Oracle's name, or empty
    bool isDateExpr(const Nodes& nodes);
    FieldKind inferKind(const Nodes& nodes);
    bool isDatePrimary(const Nodes& nodes, size_t& i);

    QString translateExpressionList(const std::vector<Token>& toks);
    void statement(std::vector<Token> toks);       // one statement, no trailing ';'
    void block(const std::vector<Token>& toks);
    void createTable(Nodes& nodes);
    void columnDefinition(Nodes& c, QStringList& numbers, QStringList& dates);
    void conversionTriggers(const Node& tableName, const QStringList& numbers, const QStringList& dates,
                            const QString& suffix);
    void createSequence(const std::vector<Token>& toks);
    void sqlStep(Nodes nodes, bool ddl = false);
    void callStep(const std::vector<Token>& toks);
};

std::vector<Token> Translator::rewriteNames(const std::vector<Token>& in)
{
    std::vector<Token> out;
    out.reserve(in.size() + 8);
    const size_t n = in.size();
    auto isPart = [&](size_t k) {
        return k < n && (in[k].kind == Token::Word || in[k].kind == Token::Quoted);
    };
    // "table alias" or "table AS alias" after a table name at in[k - 1].
    auto noteAlias = [&](size_t k, const QString& table) {
        if (k < n && in[k].isWord("AS")) ++k;
        if (k >= n || in[k].kind != Token::Word || (k + 1 < n && in[k + 1].isPunct("."))) return;
        static const char* const notAlias[] = {
            "WHERE", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER", "ON", "USING", "SET",
            "VALUES", "SELECT", "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT",
            "CONNECT", "START", "FOR", "FETCH", "OFFSET", "WITH", "DEFAULT", "RETURNING", "NATURAL"};
        for (const char* w : notAlias)
            if (in[k].isWord(w)) return;
        // An alias given to two tables (in two subqueries) names neither for certain.
        const QString alias = in[k].text.toUpper();
        auto it = m_aliases.find(alias);
        if (it == m_aliases.end()) m_aliases.insert(alias, table);
        else if (*it != table) it->clear();
    };
    for (size_t i = 0; i < n; ++i) {
        const Token& t = in[i];
        if (t.kind == Token::Bind) {
            out.push_back(Token{Token::Word, u'?' + QString::number(paramIndex(t.text) + 1)});
            continue;
        }
        if (t.kind == Token::String) {
            if (t.text.isEmpty()) out.push_back(Token{Token::Word, QStringLiteral("NULL")});
            else out.push_back(t);
            continue;
        }
        if (t.isPunct("/")) {
            // Oracle divides decimals; SQLite would truncate integer by integer.
            out.push_back(Token{Token::Punct, QStringLiteral("*")});
            out.push_back(Token{Token::Number, QStringLiteral("1.0")});
            out.push_back(t);
            continue;
        }
        // ANSI literals DATE 'yyyy-mm-dd' and TIMESTAMP 'yyyy-mm-dd hh:mi:ss'
        if ((t.isWord("DATE") || t.isWord("TIMESTAMP")) && i + 1 < n && in[i + 1].kind == Token::String) {
            const bool date = t.isWord("DATE");
            out.push_back(Token{Token::Word, QStringLiteral("TO_DATE")});
            out.push_back(Token{Token::Punct, QStringLiteral("(")});
            out.push_back(in[i + 1]);
            out.push_back(Token{Token::Punct, QStringLiteral(",")});
            out.push_back(Token{Token::String, date ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("YYYY-MM-DD HH24:MI:SS")});
            out.push_back(Token{Token::Punct, QStringLiteral(")")});
            ++i;
            continue;
        }
        if (!isPart(i)) {
            out.push_back(t);
            continue;
        }
        // A dotted path: a.b.c
        std::vector<Token> parts{t};
        size_t j = i;
        while (j + 2 < n && in[j + 1].isPunct(".") && isPart(j + 2)) {
            parts.push_back(in[j + 2]);
            j += 2;
        }
        const bool preceededByDot = i > 0 && in[i - 1].isPunct(".");
        const bool callFollows = j + 1 < n && in[j + 1].isPunct("(");
        i = j;
        auto lowerPath = [&](size_t count) {
            QStringList s;
            for (size_t k = 0; k < count; ++k) s << parts[k].text.toLower();
            return s.join(u'.');
        };
        auto emitCall = [&](const QString& routine) {
            m_calls.insert(sqlFunctionName(routine), routine);
            out.push_back(Token{Token::Word, sqlFunctionName(routine)});
            if (!callFollows) {
                out.push_back(Token{Token::Punct, QStringLiteral("(")});
                out.push_back(Token{Token::Punct, QStringLiteral(")")});
            }
        };
        const Token& last = parts.back();
        if (parts.size() >= 2 && last.kind == Token::Word
            && (last.isWord("NEXTVAL") || last.isWord("CURRVAL"))) {
            out.push_back(Token{Token::Word, last.isWord("NEXTVAL") ? QStringLiteral("ORA_NEXTVAL")
                                                                     : QStringLiteral("ORA_CURRVAL")});
            out.push_back(Token{Token::Punct, QStringLiteral("(")});
            out.push_back(Token{Token::String, lowerPath(parts.size() - 1)});
            out.push_back(Token{Token::Punct, QStringLiteral(")")});
            continue;
        }
        if (parts.size() >= 2 && isSchemaName(parts[0].text)
            && (parts[0].kind == Token::Word || parts[0].text == parts[0].text.toUpper())) {
            if (parts.size() >= 3 && m_ctx.routine(lowerPath(3))) {
                emitCall(lowerPath(3));
                continue;
            }
            if (m_ctx.routine(lowerPath(2))) {
                emitCall(lowerPath(2));
                continue;
            }
            const QString table = lowerPath(2);
            m_tables.insert(table);
            if (parts.size() == 2) noteAlias(j + 1, table);
            out.push_back(Token{Token::Quoted, table});
            for (size_t k = 2; k < parts.size(); ++k) {
                out.push_back(Token{Token::Punct, QStringLiteral(".")});
                Token p = parts[k];
                if (p.kind == Token::Word) p.text = p.text.toUpper();
                out.push_back(p);
            }
            continue;
        }
        for (size_t k = 0; k < parts.size(); ++k) {
            if (k) out.push_back(Token{Token::Punct, QStringLiteral(".")});
            Token p = parts[k];
            if (p.kind == Token::Word) {
                const QString up = p.text.toUpper();
                if (parts.size() == 1 && !preceededByDot) {
                    if (up == QLatin1String("SYSDATE") || up == QLatin1String("SYSTIMESTAMP")
                        || up == QLatin1String("CURRENT_DATE")) {
                        out.push_back(Token{Token::Word, QStringLiteral("ORA_SYSDATE")});
                        out.push_back(Token{Token::Punct, QStringLiteral("(")});
                        out.push_back(Token{Token::Punct, QStringLiteral(")")});
                        continue;
                    }
                    if ((up == QLatin1String("USER") || up == QLatin1String("UID")) && !callFollows) {
                        out.push_back(Token{Token::Word, QStringLiteral("ORA_") + up});
                        out.push_back(Token{Token::Punct, QStringLiteral("(")});
                        out.push_back(Token{Token::Punct, QStringLiteral(")")});
                        continue;
                    }
                    if (up == QLatin1String("MINUS")) {
                        out.push_back(Token{Token::Word, QStringLiteral("EXCEPT")});
                        continue;
                    }
                    if (up == QLatin1String("NVL") && callFollows) {
                        out.push_back(Token{Token::Word, QStringLiteral("COALESCE")});
                        continue;
                    }
                }
                p.text = up;
                if (up.contains(u'#')) p.kind = Token::Quoted;
                if (k == 0 && parts.size() == 1 && i > 0
                    && (in[i - 1].isWord("FROM") || in[i - 1].isWord("JOIN")
                        || in[i - 1].isWord("UPDATE") || in[i - 1].isWord("INTO"))) {
                    m_tables.insert(up.toLower());
                    noteAlias(i + 1, up.toLower());
                }
            }
            out.push_back(p);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Structural passes over one nesting level.

// Extent of the operand that ends at index `end` (inclusive), scanning left.
size_t operandStart(const Nodes& nodes, size_t end)
{
    size_t i = end;
    if (nodes[i].isWord("END")) {
        int depth = 0;
        for (size_t k = i + 1; k-- > 0;) {
            if (nodes[k].isWord("END")) ++depth;
            else if (nodes[k].isWord("CASE") && --depth == 0) return k;
        }
        return i;
    }
    // A function call; a keyword before a parenthesis ("SELECT (subquery) || ...") is not one.
    static const char* const keywords[] = {"SELECT", "WHERE", "AND", "OR", "NOT", "THEN", "ELSE", "WHEN",
                                           "ON", "IN", "BY", "AS", "SET", "VALUES", "DISTINCT", "ALL",
                                           "HAVING", "RETURN", "IS", "LIKE", "BETWEEN", "UNION"};
    bool call = nodes[i].group && i > 0 && nodes[i - 1].isName();
    for (const char* k : keywords)
        if (call && nodes[i - 1].isWord(k)) call = false;
    if (call) --i;
    while (i >= 2 && nodes[i - 1].isPunct(".") && nodes[i - 2].isName()) i -= 2;
    if (i >= 1 && (nodes[i - 1].isPunct("-") || nodes[i - 1].isPunct("+"))
        && (i == 1 || nodes[i - 2].isPunct("||") || nodes[i - 2].isPunct("(")))
        --i;
    return i;
}

// Extent of the operand that starts at `start`, scanning right; returns one past its end.
size_t operandEnd(const Nodes& nodes, size_t start)
{
    size_t i = start;
    const size_t n = nodes.size();
    if (i < n && (nodes[i].isPunct("-") || nodes[i].isPunct("+"))) ++i;
    if (i < n && nodes[i].isWord("CASE")) {
        int depth = 0;
        for (size_t k = i; k < n; ++k) {
            if (nodes[k].isWord("CASE")) ++depth;
            else if (nodes[k].isWord("END") && --depth == 0) return k + 1;
        }
        return n;
    }
    if (i >= n) return n;
    if (nodes[i].isName()) {
        while (i + 2 < n && nodes[i + 1].isPunct(".") && nodes[i + 2].isName()) i += 2;
        if (i + 1 < n && nodes[i + 1].group) ++i;
    }
    return i + 1;
}

void Translator::rewriteConcat(Nodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isPunct("||") || i == 0) continue;
        const size_t begin = operandStart(nodes, i - 1);
        std::vector<Nodes> args;
        args.emplace_back(nodes.begin() + long(begin), nodes.begin() + long(i));
        size_t pos = i;
        while (pos < nodes.size() && nodes[pos].isPunct("||")) {
            const size_t e = operandEnd(nodes, pos + 1);
            args.emplace_back(nodes.begin() + long(pos + 1), nodes.begin() + long(e));
            pos = e;
        }
        // A DATE joined to a text prints with the session's date format, as Oracle does.
        for (Nodes& a : args)
            if (isDateExpr(a)) a = Nodes{word(QStringLiteral("ORA_DATE_TO_CHAR")), group(a)};
        Nodes call{word(QStringLiteral("ORA_CONCAT")), group(joinCommas(args))};
        nodes.erase(nodes.begin() + long(begin), nodes.begin() + long(pos));
        nodes.insert(nodes.begin() + long(begin), call.begin(), call.end());
        i = begin + 1;
    }
}

void Translator::rewriteOrderBy(Nodes& nodes)
{
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!(nodes[i].isWord("ORDER") && nodes[i + 1].isWord("BY"))) continue;
        size_t end = i + 2;
        while (end < nodes.size() && !nodes[end].isPunct(";")
               && !(isClauseWord(nodes[end]) && !nodes[end].isWord("FROM")))
            ++end;
        Nodes items(nodes.begin() + long(i + 2), nodes.begin() + long(end));
        std::vector<Nodes> parts = splitCommas(items);
        for (Nodes& p : parts) {
            bool hasNulls = false;
            for (const Node& n : p)
                if (n.isWord("NULLS")) hasNulls = true;
            if (hasNulls || p.empty()) continue;
            const bool desc = p.back().isWord("DESC");
            p.push_back(word(QStringLiteral("NULLS")));
            p.push_back(word(desc ? QStringLiteral("FIRST") : QStringLiteral("LAST")));
        }
        Nodes joined = joinCommas(parts);
        nodes.erase(nodes.begin() + long(i + 2), nodes.begin() + long(end));
        nodes.insert(nodes.begin() + long(i + 2), joined.begin(), joined.end());
        i += 1 + joined.size();
    }
}

// Oracle's ROWNUM filter in the forms the screens use: a WHERE term "ROWNUM = 1",
// "ROWNUM <= n" or "ROWNUM < n" joined by AND. Oracle takes the rows before sorting, so with
// an ORDER BY on the same level the limited rows are sorted afterwards.
void Translator::rewriteRownum(Nodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isWord("ROWNUM")) continue;
        const bool inWhere = i > 0 && (nodes[i - 1].isWord("WHERE") || nodes[i - 1].isWord("AND"));
        if (!inWhere || i + 2 >= nodes.size()) {
            Nodes rn{word(QStringLiteral("ROW_NUMBER")), group({}), word(QStringLiteral("OVER")), group({})};
            nodes.erase(nodes.begin() + long(i));
            nodes.insert(nodes.begin() + long(i), rn.begin(), rn.end());
            i += rn.size() - 1;
            continue;
        }
        const Node& op = nodes[i + 1];
        const Node& value = nodes[i + 2];
        Node limit;
        if (value.tok.kind == Token::Number && !value.group) {
            const qint64 v = value.tok.text.toLongLong();
            qint64 l = v;
            if (op.isPunct("=")) l = v == 1 ? 1 : 0;
            else if (op.isPunct("<")) l = v - 1;
            else if (!op.isPunct("<=")) throw Error(QStringLiteral("Forma de ROWNUM não suportada"));
            limit = Node{Token{Token::Number, QString::number(std::max<qint64>(l, 0))}, false, {}};
        } else if (op.isPunct("<=")) {
            limit = value;
        } else {
            throw Error(QStringLiteral("Forma de ROWNUM não suportada"));
        }
        // Remove the term with its AND.
        size_t from = i, to = i + 3;
        if (nodes[i - 1].isWord("AND")) from = i - 1;
        else if (to < nodes.size() && nodes[to].isWord("AND")) ++to;
        else from = i - 1;   // the WHERE goes with its only term
        nodes.erase(nodes.begin() + long(from), nodes.begin() + long(to));
        // Where this level's query ends.
        size_t orderAt = nodes.size();
        for (size_t k = from; k + 1 < nodes.size(); ++k)
            if (nodes[k].isWord("ORDER") && nodes[k + 1].isWord("BY")) {
                orderAt = k;
                break;
            }
        if (orderAt == nodes.size()) {
            nodes.push_back(word(QStringLiteral("LIMIT")));
            nodes.push_back(limit);
        } else {
            Nodes inner(nodes.begin(), nodes.begin() + long(orderAt));
            inner.push_back(word(QStringLiteral("LIMIT")));
            inner.push_back(limit);
            // An OFFSET keeps SQLite from flattening the limited subquery into the sort.
            inner.push_back(word(QStringLiteral("OFFSET")));
            inner.push_back(word(QStringLiteral("0")));
            Nodes order(nodes.begin() + long(orderAt), nodes.end());
            // The outer sort sees the inner result: keep only the column of "x.col".
            Nodes stripped;
            for (size_t k = 0; k < order.size(); ++k) {
                if (k + 2 < order.size() && order[k].isName() && order[k + 1].isPunct(".")) {
                    ++k;
                    continue;
                }
                stripped.push_back(order[k]);
            }
            Nodes outer{word(QStringLiteral("SELECT")), punct(QStringLiteral("*")),
                        word(QStringLiteral("FROM")), group(inner)};
            outer.insert(outer.end(), stripped.begin(), stripped.end());
            nodes = outer;
        }
        i = 0;
    }
}

// The class of the column that nodes[first..last] names ("col", "alias.col", "schema.table"
// quoted then ".col"): 'N' for a NUMBER column, 'D' for a DATE, 0 when unknown or when the
// tables of the statement disagree.
char Translator::referenceClass(const Nodes& nodes, size_t first, size_t last)
{
    auto classOf = [](FieldKind k) -> char {
        switch (k) {
        case FieldKind::Integer:
        case FieldKind::Float:
        case FieldKind::Decimal: return 'N';
        case FieldKind::DateTime: return 'D';
        default: return 0;
        }
    };
    const QString column = nodes[last].tok.text;
    if (last >= first + 2) {
        const Node& q = nodes[last - 2];
        QString table;
        if (q.tok.kind == Token::Quoted && m_tables.contains(q.tok.text)) table = q.tok.text;
        else if (m_levelAliases.contains(q.tok.text.toUpper())) table = m_levelAliases.value(q.tok.text.toUpper());
        else table = m_aliases.value(q.tok.text.toUpper());
        if (!table.isEmpty()) {
            const QString type = m_ctx.columnType(table, column);
            if (!type.isEmpty()) return classOf(kindOfDeclaredType(type));
        }
    }
    // Unqualified, or a qualifier of a subquery: every table of the statement that has the
    // column must agree on its class.
    char found = 0;
    bool any = false;
    for (const QString& t : std::as_const(m_tables)) {
        const QString type = m_ctx.columnType(t, column);
        if (type.isEmpty()) continue;
        const char c = classOf(kindOfDeclaredType(type));
        if (any && c != found) return 0;
        found = c;
        any = true;
    }
    return found;
}

// Oracle compares a NUMBER or DATE column with a text by converting the text with the
// session's settings ("12,5", "31/12/2023"); SQLite would compare a text with a number and
// never match. A bind or text literal compared with such a column (=, <>, <, <=, >, >=,
// BETWEEN, IN) goes through the same conversion as a text written into the column: a
// number or date passes unchanged, a text that is not one fails with Oracle's error.
void Translator::rewriteImplicitConversions(Nodes& nodes)
{
    auto isValue = [](const Node& n) {
        return !n.group && (n.tok.kind == Token::String || (n.tok.kind == Token::Word && n.tok.text.startsWith(u'?')));
    };
    auto isOperator = [](const Node& n) {
        static const char* const ops[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
        for (const char* o : ops)
            if (n.isPunct(o)) return true;
        return false;
    };
    auto continues = [](const Node& n) {
        static const char* const ops[] = {"+", "-", "*", "/", "||", "."};
        for (const char* o : ops)
            if (n.isPunct(o)) return true;
        return n.group;
    };
    // The column reference that ends at `last`: its first node, or npos.
    auto referenceEndingAt = [&](size_t last) -> size_t {
        if (!nodes[last].isName() || nodes[last].tok.text.startsWith(u'?')) return std::string::npos;
        size_t first = last;
        while (first >= 2 && nodes[first - 1].isPunct(".") && nodes[first - 2].isName()) first -= 2;
        // Part of a product or a concatenation: not the column alone.
        if (first > 0 && (nodes[first - 1].isPunct("*") || nodes[first - 1].isPunct("/")
                          || nodes[first - 1].isPunct("||")))
            return std::string::npos;
        return first;
    };
    // The column reference that starts at `first`: its last node, or npos.
    auto referenceStartingAt = [&](size_t first) -> size_t {
        if (first >= nodes.size() || !nodes[first].isName() || nodes[first].tok.text.startsWith(u'?')) return std::string::npos;
        size_t last = first;
        while (last + 2 < nodes.size() && nodes[last + 1].isPunct(".") && nodes[last + 2].isName()) last += 2;
        if (last + 1 < nodes.size() && continues(nodes[last + 1])) return std::string::npos;
        return last;
    };
    // Aliases of the tables in this level's FROM: a subquery's own tables come first.
    m_levelAliases.clear();
    for (size_t k = 1; k + 1 < nodes.size(); ++k) {
        const Node& t = nodes[k];
        const bool table = !t.group
            && ((t.tok.kind == Token::Quoted && m_tables.contains(t.tok.text))
                || (t.tok.kind == Token::Word && (nodes[k - 1].isWord("FROM") || nodes[k - 1].isWord("JOIN"))
                    && m_tables.contains(t.tok.text.toLower())));
        if (!table || (k + 1 < nodes.size() && nodes[k + 1].isPunct("."))) continue;
        size_t a = k + 1;
        if (nodes[a].isWord("AS")) ++a;
        if (a >= nodes.size() || nodes[a].group || nodes[a].tok.kind != Token::Word) continue;
        if (a + 1 < nodes.size() && (nodes[a + 1].isPunct(".") || nodes[a + 1].group)) continue;
        const QString alias = nodes[a].tok.text.toUpper();
        if (m_aliases.value(alias).isNull() && !m_aliases.contains(alias)) continue;   // not an alias
        m_levelAliases.insert(alias, t.tok.kind == Token::Quoted ? t.tok.text : t.tok.text.toLower());
    }
    // A call giving a DATE that ends at `last` (TRUNC(d), SYSDATE, ADD_MONTHS(d, 1)), alone.
    auto dateCallEndingAt = [&](size_t last) {
        if (last < 1 || !nodes[last].group || !nodes[last - 1].isName()) return false;
        if (last >= 2 && (nodes[last - 2].isPunct(".") || nodes[last - 2].isPunct("*") || nodes[last - 2].isPunct("/")
                          || nodes[last - 2].isPunct("||") || nodes[last - 2].isPunct("+") || nodes[last - 2].isPunct("-")))
            return false;
        return isDateExpr(Nodes{nodes[last - 1], nodes[last]});
    };
    auto wrap = [&](size_t at, char cls) {
        Node call = word(cls == 'D' ? QStringLiteral("ORA_DATE_CMP") : QStringLiteral("ORA_NUMBER_CMP"));
        Node arg = group({nodes[at]});
        nodes[at] = arg;
        nodes.insert(nodes.begin() + long(at), call);
    };
    for (size_t i = 1; i < nodes.size(); ++i) {
        if (isOperator(nodes[i])) {
            if (i + 1 >= nodes.size()) continue;
            // column op value
            if (isValue(nodes[i + 1]) && (i + 2 >= nodes.size() || !continues(nodes[i + 2]))) {
                if (dateCallEndingAt(i - 1)) {
                    wrap(i + 1, 'D');
                    ++i;
                    continue;
                }
                const size_t first = referenceEndingAt(i - 1);
                if (first == std::string::npos) continue;
                if (const char cls = referenceClass(nodes, first, i - 1)) {
                    wrap(i + 1, cls);
                    ++i;
                }
                continue;
            }
            // value op column
            if (isValue(nodes[i - 1]) && (i < 2 || !continues(nodes[i - 2]))) {
                if (i + 2 < nodes.size() && nodes[i + 1].isName() && nodes[i + 2].group
                    && (i + 3 >= nodes.size() || !continues(nodes[i + 3]))
                    && isDateExpr(Nodes{nodes[i + 1], nodes[i + 2]})) {
                    wrap(i - 1, 'D');
                    ++i;
                    continue;
                }
                const size_t last = referenceStartingAt(i + 1);
                if (last == std::string::npos) continue;
                if (const char cls = referenceClass(nodes, i + 1, last)) {
                    wrap(i - 1, cls);
                    ++i;
                }
            }
            continue;
        }
        // column [NOT] BETWEEN a AND b, column [NOT] IN (a, b, ...)
        const bool between = nodes[i].isWord("BETWEEN");
        const bool in = nodes[i].isWord("IN") && i + 1 < nodes.size() && nodes[i + 1].group;
        if (!between && !in) continue;
        size_t refLast = i - 1;
        if (nodes[refLast].isWord("NOT")) {
            if (refLast == 0) continue;
            --refLast;
        }
        const size_t first = referenceEndingAt(refLast);
        if (first == std::string::npos) continue;
        const char cls = referenceClass(nodes, first, refLast);
        if (!cls) continue;
        if (between) {
            // column BETWEEN low AND high; the high end first, so that the low one keeps its place
            if (i + 3 < nodes.size() && nodes[i + 2].isWord("AND")) {
                const bool highPlain = i + 4 >= nodes.size() || !continues(nodes[i + 4]);
                if (isValue(nodes[i + 3]) && highPlain) wrap(i + 3, cls);
                if (isValue(nodes[i + 1])) wrap(i + 1, cls);
            }
            continue;
        }
        std::vector<Nodes> items = splitCommas(nodes[i + 1].kids);
        bool changed = false;
        for (Nodes& item : items)
            if (item.size() == 1 && isValue(item[0])) {
                item = Nodes{word(cls == 'D' ? QStringLiteral("ORA_DATE_CMP") : QStringLiteral("ORA_NUMBER_CMP")),
                             group({item[0]})};
                changed = true;
            }
        if (changed) nodes[i + 1].kids = joinCommas(items);
    }
}

void Translator::rewriteFetchFirst(Nodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node offset;
        bool hasOffset = false;
        size_t start = i;
        if (nodes[i].isWord("OFFSET") && i + 2 < nodes.size()
            && (nodes[i + 2].isWord("ROWS") || nodes[i + 2].isWord("ROW"))) {
            offset = nodes[i + 1];
            hasOffset = true;
            i += 3;
            if (i >= nodes.size() || !nodes[i].isWord("FETCH")) {
                Nodes repl{word(QStringLiteral("LIMIT")), word(QStringLiteral("-1")),
                           word(QStringLiteral("OFFSET")), offset};
                nodes.erase(nodes.begin() + long(start), nodes.begin() + long(i));
                nodes.insert(nodes.begin() + long(start), repl.begin(), repl.end());
                i = start + repl.size() - 1;
                continue;
            }
        }
        if (!nodes[i].isWord("FETCH") || i + 4 >= nodes.size()) {
            i = start;
            continue;
        }
        // FETCH FIRST|NEXT n ROW|ROWS ONLY
        if (!(nodes[i + 1].isWord("FIRST") || nodes[i + 1].isWord("NEXT")) || !nodes[i + 4].isWord("ONLY")) {
            i = start;
            continue;
        }
        Nodes repl{word(QStringLiteral("LIMIT")), nodes[i + 2]};
        if (hasOffset) {
            repl.push_back(word(QStringLiteral("OFFSET")));
            repl.push_back(offset);
        }
        nodes.erase(nodes.begin() + long(start), nodes.begin() + long(i + 5));
        nodes.insert(nodes.begin() + long(start), repl.begin(), repl.end());
        i = start + repl.size() - 1;
    }
}

void Translator::rewriteLevel(Nodes& nodes)
{
    // TABLE(routine(args)): the rows the routine yields, put into a temp table first.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("TABLE") || !nodes[i + 1].group) continue;
        const Nodes& inner = nodes[i + 1].kids;
        if (inner.size() != 2 || !inner[0].isName() || !inner[1].group || !m_calls.contains(inner[0].tok.text)) continue;
        static std::atomic<int> counter{0};
        Step s;
        s.kind = StepKind::Materialize;
        s.routine = m_calls.value(inner[0].tok.text);
        s.name = QStringLiteral("ora_tab_%1").arg(++counter);
        std::vector<Nodes> args = splitCommas(inner[1].kids);
        for (size_t a = 0; a < args.size(); ++a) {
            s.argBind.push_back(-1);
            s.argExpr.push_back(int(a));
        }
        if (!args.empty()) {
            Nodes list = joinCommas(args);
            rewriteLevel(list);
            s.sql = QStringLiteral("SELECT ") + renderNodes(list);
        }
        Nodes repl{word(QStringLiteral("temp")), punct(QStringLiteral(".")), Node{Token{Token::Quoted, s.name}, false, {}}};
        m_materialize.push_back(std::move(s));
        nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i + 2));
        nodes.insert(nodes.begin() + long(i), repl.begin(), repl.end());
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (!n.group) continue;
        // EXTRACT(YEAR FROM x)
        if (i > 0 && nodes[i - 1].isWord("EXTRACT") && n.kids.size() >= 3 && n.kids[1].isWord("FROM")) {
            nodes[i - 1].tok.text = QStringLiteral("ORA_EXTRACT");
            Nodes kids{str(n.kids[0].tok.text.toUpper()), punct(QStringLiteral(","))};
            kids.insert(kids.end(), n.kids.begin() + 2, n.kids.end());
            n.kids = kids;
        }
        rewriteLevel(n.kids);
    }
    // DELETE t WHERE ... : Oracle lets the FROM out.
    if (!nodes.empty() && nodes[0].isWord("DELETE") && (nodes.size() < 2 || !nodes[1].isWord("FROM")))
        nodes.insert(nodes.begin() + 1, word(QStringLiteral("FROM")));
    // SELECT ... FOR UPDATE [OF ...] [NOWAIT]: SQLite's write lock is the whole database.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i].isWord("FOR") && nodes[i + 1].isWord("UPDATE")) {
            nodes.erase(nodes.begin() + long(i), nodes.end());
            break;
        }
    // TO_CHAR of a DATE formats a date, whatever its mask looks like.
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("TO_CHAR") || !nodes[i + 1].group) continue;
        const std::vector<Nodes> args = splitCommas(nodes[i + 1].kids);
        if (!args.empty() && args.size() <= 2 && isDateExpr(args[0]))
            nodes[i].tok.text = QStringLiteral("ORA_DATE_TO_CHAR");
    }
    rewriteConcat(nodes);
    rewriteImplicitConversions(nodes);
    rewriteFetchFirst(nodes);
    rewriteRownum(nodes);
    rewriteOrderBy(nodes);
}

// ---------------------------------------------------------------------------------------
// Kinds of computed select columns (SQLite gives a declared type only for plain columns).

bool isDateFunction(const QString& up)
{
    return up == QLatin1String("ORA_SYSDATE") || up == QLatin1String("TO_DATE")
        || up == QLatin1String("ADD_MONTHS") || up == QLatin1String("LAST_DAY")
        || up == QLatin1String("NEXT_DAY");
}

bool passesDate(const QString& up)
{
    return up == QLatin1String("TRUNC") || up == QLatin1String("ROUND") || up == QLatin1String("COALESCE")
        || up == QLatin1String("NVL") || up == QLatin1String("GREATEST") || up == QLatin1String("LEAST")
        || up == QLatin1String("MAX") || up == QLatin1String("MIN");
}

bool Translator::isDatePrimary(const Nodes& nodes, size_t& i)
{
    const Node& n = nodes[i];
    if (n.group) {
        ++i;
        return isDateExpr(n.kids);
    }
    if (!n.isName()) {
        ++i;
        return false;
    }
    if (i + 1 < nodes.size() && nodes[i + 1].group) {
        const QString up = n.tok.text.toUpper();
        const Nodes& args = nodes[i + 1].kids;
        i += 2;
        if (isDateFunction(up)) return true;
        if (passesDate(up)) {
            std::vector<Nodes> parts = splitCommas(args);
            size_t k = 0;
            // NVL(NULL, d): the first value that is not a NULL literal.
            while (k + 1 < parts.size() && parts[k].size() == 1 && parts[k][0].isWord("NULL")) ++k;
            return k < parts.size() && isDateExpr(parts[k]);
        }
        return false;
    }
    // column reference: [qualifier .] column
    size_t j = i;
    while (j + 2 < nodes.size() && nodes[j + 1].isPunct(".") && nodes[j + 2].isName()) j += 2;
    const QString column = nodes[j].tok.text;
    i = j + 1;
    for (const QString& t : std::as_const(m_tables))
        if (kindOfDeclaredType(m_ctx.columnType(t, column)) == FieldKind::DateTime) return true;
    return false;
}

bool Translator::isDateExpr(const Nodes& nodes)
{
    // A sum of terms: a date plus or minus numbers is a date; a date minus a date is a number.
    // A term with '*' or '/' is a number.
    int dates = 0;
    int sign = 1;
    size_t i = 0;
    while (i < nodes.size()) {
        if (nodes[i].isPunct("+")) { sign = 1; ++i; continue; }
        if (nodes[i].isPunct("-")) { sign = -1; ++i; continue; }
        if (nodes[i].isWord("CASE")) return false;
        const bool date = isDatePrimary(nodes, i);
        bool product = false;
        while (i < nodes.size() && (nodes[i].isPunct("*") || nodes[i].isPunct("/"))) {
            product = true;
            ++i;
            if (i < nodes.size()) isDatePrimary(nodes, i);
        }
        if (date && !product) dates += sign;
        if (i < nodes.size() && !nodes[i].isPunct("+") && !nodes[i].isPunct("-")) return false;
    }
    return dates == 1;
}

// Kind of a computed column before any row is read (an empty result still has its kinds).
FieldKind Translator::inferKind(const Nodes& item)
{
    if (item.empty()) return FieldKind::Unknown;
    if (isDateExpr(item)) return FieldKind::DateTime;
    if (item.size() == 1 && !item[0].group) {
        if (item[0].tok.kind == Token::String) return FieldKind::Text;
        if (item[0].tok.kind == Token::Number)
            return item[0].tok.text.contains(u'.') || item[0].tok.text.contains(u'e', Qt::CaseInsensitive)
                ? FieldKind::Float : FieldKind::Integer;
    }
    if (item.size() == 3 && item[1].isPunct(".") && item[0].isName() && item[2].isName()) {
        for (const QString& t : std::as_const(m_tables)) {
            const FieldKind k = kindOfDeclaredType(m_ctx.columnType(t, item[2].tok.text));
            if (k != FieldKind::Unknown) return k;
        }
    }
    if (item.size() == 1 && item[0].isName()) {
        for (const QString& t : std::as_const(m_tables)) {
            const FieldKind k = kindOfDeclaredType(m_ctx.columnType(t, item[0].tok.text));
            if (k != FieldKind::Unknown) return k;
        }
        return FieldKind::Unknown;
    }
    if (item.size() == 2 && item[0].isName() && item[1].group) {
        static const QSet<QString> text = {
            QStringLiteral("ORA_CONCAT"), QStringLiteral("CONCAT"), QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"),
            QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("LPAD"),
            QStringLiteral("RPAD"), QStringLiteral("TRIM"), QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),
            QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"), QStringLiteral("CHR"), QStringLiteral("ORA_USER"),
            QStringLiteral("ORA_DATE_TO_CHAR")};
        static const QSet<QString> integer = {QStringLiteral("COUNT"), QStringLiteral("LENGTH"), QStringLiteral("INSTR"),
                                              QStringLiteral("ORA_NEXTVAL"), QStringLiteral("ORA_CURRVAL"),
                                              QStringLiteral("ORA_UID"), QStringLiteral("ASCII"), QStringLiteral("ORA_EXTRACT")};
        static const QSet<QString> real = {QStringLiteral("AVG"), QStringLiteral("TO_NUMBER"), QStringLiteral("MONTHS_BETWEEN"),
                                           QStringLiteral("ROUND"), QStringLiteral("TRUNC"), QStringLiteral("MOD"),
                                           QStringLiteral("POWER"), QStringLiteral("SQRT"), QStringLiteral("FLOOR"),
                                           QStringLiteral("CEIL"), QStringLiteral("ABS"), QStringLiteral("SIGN")};
        static const QSet<QString> firstArg = {QStringLiteral("SUM"), QStringLiteral("MAX"), QStringLiteral("MIN"),
                                               QStringLiteral("COALESCE"), QStringLiteral("NVL"), QStringLiteral("GREATEST"),
                                               QStringLiteral("LEAST")};
        const QString up = item[0].tok.text.toUpper();
        if (text.contains(up)) return FieldKind::Text;
        if (integer.contains(up)) return FieldKind::Integer;
        if (real.contains(up)) return FieldKind::Float;
        const std::vector<Nodes> args = splitCommas(item[1].kids);
        // The first of the candidate values that is not a NULL literal gives the kind.
        auto firstKnown = [&](size_t from, size_t step) {
            for (size_t k = from; k < args.size(); k += step) {
                if (args[k].size() == 1 && args[k][0].isWord("NULL")) continue;
                return inferKind(args[k]);
            }
            return FieldKind::Unknown;
        };
        if (firstArg.contains(up)) return firstKnown(0, 1);
        if (up == QLatin1String("DECODE") && args.size() >= 3) {
            // DECODE(x, s1, r1, s2, r2, ..., default): results at 2, 4, ... and the default last.
            FieldKind k = firstKnown(2, 2);
            if (k == FieldKind::Unknown && args.size() % 2 == 0) k = inferKind(args.back());
            return k;
        }
        if (up == QLatin1String("NVL2") && args.size() >= 2) return firstKnown(1, 1);
        return FieldKind::Unknown;
    }
    for (const Node& n : item)
        if (n.isPunct("+") || n.isPunct("-") || n.isPunct("*") || n.isPunct("/")) return FieldKind::Float;
    return FieldKind::Unknown;
}

std::vector<FieldKind> Translator::kindHints(const Nodes& nodes)
{
    std::vector<FieldKind> kinds;
    size_t i = 0;
    while (i < nodes.size() && !nodes[i].isWord("SELECT")) ++i;
    if (i == nodes.size()) return kinds;
    ++i;
    if (i < nodes.size() && (nodes[i].isWord("DISTINCT") || nodes[i].isWord("ALL"))) ++i;
    size_t end = i;
    while (end < nodes.size() && !nodes[end].isWord("FROM")) ++end;
    bool any = false;
    for (Nodes item : splitCommas(Nodes(nodes.begin() + long(i), nodes.begin() + long(end)))) {
        // Drop the alias.
        if (item.size() >= 2 && item[item.size() - 2].isWord("AS")) item.resize(item.size() - 2);
        else if (item.size() >= 2 && item.back().isName() && !item[item.size() - 2].isPunct(".")
                 && !item[item.size() - 2].isPunct("+") && !item[item.size() - 2].isPunct("-")
                 && !item[item.size() - 2].isPunct("*") && !item[item.size() - 2].isPunct("/"))
            item.pop_back();
        const bool plainColumn = (item.size() == 1 && item[0].isName()) || (item.size() == 3 && item[1].isPunct("."));
        FieldKind k = FieldKind::Unknown;
        if (!plainColumn) k = inferKind(item);
        any = any || k != FieldKind::Unknown;
        kinds.push_back(k);
    }
    if (!any) kinds.clear();
    return kinds;
}

// ---------------------------------------------------------------------------------------
// Statements.

void Translator::sqlStep(Nodes nodes, bool ddl)
{
    rewriteLevel(nodes);
    for (Step& m : m_materialize) m_out.steps.push_back(std::move(m));
    m_materialize.clear();
    Step s;
    s.kind = StepKind::Sql;
    s.ddl = ddl;
    if (!ddl) {
        applyExpressionNames(nodes);
        s.kinds = kindHints(nodes);
    }
    s.sql = renderNodes(nodes);
    m_out.steps.push_back(std::move(s));
}

// The top-level select list of the text as written.
static std::vector<std::vector<Token>> selectItems(const std::vector<Token>& toks, size_t* listStart = nullptr)
{
    std::vector<std::vector<Token>> items;
    int depth = 0;
    size_t i = 0;
    for (; i < toks.size(); ++i) {
        if (toks[i].isPunct("(")) ++depth;
        else if (toks[i].isPunct(")")) --depth;
        else if (depth == 0 && toks[i].isWord("SELECT")) break;
    }
    if (i == toks.size()) return items;
    ++i;
    if (i < toks.size() && (toks[i].isWord("DISTINCT") || toks[i].isWord("ALL") || toks[i].isWord("UNIQUE"))) ++i;
    if (listStart) *listStart = i;
    items.emplace_back();
    for (; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        if (depth == 0 && (t.isWord("FROM") || t.isWord("INTO"))) break;
        if (depth == 0 && t.isPunct(",")) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(t);
    }
    return items;
}

// Oracle names a computed column by its text, upper case and without blanks
// ("COUNT(*)", "NVL(VALOR,0)", "SYSDATE"); SQLite would show the translated text.
void Translator::collectExpressionNames(const std::vector<Token>& toks)
{
    m_exprNames.clear();
    for (const std::vector<Token>& item : selectItems(toks)) {
        QString name;
        const size_t n = item.size();
        const bool aliased = n >= 2 && (item[n - 1].kind == Token::Word || item[n - 1].kind == Token::Quoted)
            && !item[n - 2].isPunct(".") && !item[n - 1].isWord("NEXTVAL") && !item[n - 1].isWord("CURRVAL")
            && !item[n - 1].isWord("END")
            && (item[n - 2].kind == Token::Word || item[n - 2].kind == Token::Quoted || item[n - 2].isPunct(")")
                || item[n - 2].kind == Token::String || item[n - 2].kind == Token::Number || item[n - 2].kind == Token::Bind);
        bool plainColumn = n > 0;
        for (size_t k = 0; k < n; ++k) {
            const Token& t = item[k];
            const bool namePart = k % 2 == 0 ? (t.kind == Token::Word || t.kind == Token::Quoted || t.isPunct("*")) : t.isPunct(".");
            if (!namePart) plainColumn = false;
        }
        if (plainColumn) {
            const Token& last = item[n - 1];
            if (last.isWord("NEXTVAL") || last.isWord("CURRVAL") || last.isWord("SYSDATE") || last.isWord("USER")
                || last.isWord("UID") || last.isWord("ROWNUM") || last.isWord("SYSTIMESTAMP") || last.isWord("CURRENT_DATE"))
                plainColumn = false;
            else if (n >= 3 && item[0].kind == Token::Word && isSchemaName(item[0].text)) {
                QStringList path;
                for (size_t k = 0; k < n; k += 2) path << item[k].text.toLower();
                if (m_ctx.routine(path.join(u'.')) || (n >= 5 && m_ctx.routine(path.mid(0, 3).join(u'.'))))
                    plainColumn = false;
            }
        }
        if (!aliased && n > 0 && item[n - 1].isWord("ROWID")) {
            m_exprNames.push_back(QStringLiteral("ROWID"));   // SQLite would say "rowid"
            continue;
        }
        if (!aliased && !plainColumn && n > 0) {
            for (const Token& t : item) {
                switch (t.kind) {
                case Token::Word: name += t.text.toUpper(); break;
                case Token::Bind: name += u':' + t.text; break;
                default: name += render(t); break;
                }
            }
        }
        m_exprNames.push_back(name);
    }
}

void Translator::applyExpressionNames(Nodes& nodes)
{
    if (m_exprNames.empty()) return;
    std::vector<QString> names;
    names.swap(m_exprNames);
    size_t i = 0;
    while (i < nodes.size() && !nodes[i].isWord("SELECT")) ++i;
    if (i == nodes.size()) return;
    ++i;
    if (i < nodes.size() && (nodes[i].isWord("DISTINCT") || nodes[i].isWord("ALL") || nodes[i].isWord("UNIQUE"))) ++i;
    size_t end = i;
    while (end < nodes.size() && !nodes[end].isWord("FROM") && !nodes[end].isWord("INTO")) ++end;
    std::vector<Nodes> items = splitCommas(Nodes(nodes.begin() + long(i), nodes.begin() + long(end)));
    if (items.size() != names.size()) return;   // the statement was restructured (ROWNUM)
    bool any = false;
    for (size_t k = 0; k < items.size(); ++k) {
        if (names[k].isEmpty()) continue;
        items[k].push_back(word(QStringLiteral("AS")));
        items[k].push_back(Node{Token{Token::Quoted, names[k]}, false, {}});
        any = true;
    }
    if (!any) return;
    Nodes joined = joinCommas(items);
    nodes.erase(nodes.begin() + long(i), nodes.begin() + long(end));
    nodes.insert(nodes.begin() + long(i), joined.begin(), joined.end());
}

QString Translator::translateExpressionList(const std::vector<Token>& toks)
{
    Nodes nodes = tree(rewriteNames(toks));
    rewriteLevel(nodes);
    return QStringLiteral("SELECT ") + renderNodes(nodes);
}

// Oracle DEFAULT takes any expression; SQLite wants anything but a literal in parentheses.
void Translator::rewriteDefaults(Nodes& nodes)
{
    static const char* const stops[] = {"NOT", "NULL", "CONSTRAINT", "PRIMARY", "UNIQUE",
                                        "CHECK", "REFERENCES", "COLLATE"};
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("DEFAULT")) continue;
        size_t end = i + 1;
        while (end < nodes.size() && !nodes[end].isPunct(",")) {
            bool stop = false;
            for (const char* w : stops)
                if (nodes[end].isWord(w)) stop = true;
            if (stop) break;
            ++end;
        }
        if (end == i + 2 && (nodes[i + 1].tok.kind == Token::Number || nodes[i + 1].tok.kind == Token::String
                             || nodes[i + 1].isWord("NULL") || nodes[i + 1].group))
            continue;
        Nodes expr(nodes.begin() + long(i + 1), nodes.begin() + long(end));
        nodes.erase(nodes.begin() + long(i + 1), nodes.begin() + long(end));
        nodes.insert(nodes.begin() + long(i + 1), group(expr));
    }
}

void Translator::createTable(Nodes& nodes)
{
    // CREATE TABLE name ( columns )
    size_t g = 0;
    while (g < nodes.size() && !nodes[g].group) ++g;
    if (g == nodes.size() || g < 3) {
        sqlStep(nodes, true);
        return;
    }
    const Node tableName = nodes[g - 1];
    std::vector<Nodes> cols = splitCommas(nodes[g].kids);
    QStringList numbers, dates;
    for (Nodes& c : cols) {
        if (c.empty()) continue;
        static const char* const constraintWords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
        bool constraint = false;
        for (const char* w : constraintWords)
            if (c[0].isWord(w)) constraint = true;
        if (constraint) continue;
        columnDefinition(c, numbers, dates);
    }
    nodes[g].kids = joinCommas(cols);
    sqlStep(nodes, true);
    conversionTriggers(tableName, numbers, dates, QString());
}

// Oracle converts a text written into a NUMBER or DATE column, or refuses it; SQLite would
// keep the text. These triggers convert with the session's settings or fail the statement.
void Translator::conversionTriggers(const Node& tableName, const QStringList& numbers, const QStringList& dates,
                                    const QString& suffix)
{
    if (numbers.isEmpty() && dates.isEmpty()) return;
    const QString table = render(tableName.tok);
    const QString bare = tableName.tok.text;
    QStringList when, sets, names;
    for (const QString& c : numbers) {
        when << QStringLiteral("typeof(NEW.%1) = 'text'").arg(c);
        sets << QStringLiteral("%1 = ORA_NUMBER_IN(%1)").arg(c);
        names << c;
    }
    for (const QString& c : dates) {
        when << QStringLiteral("typeof(NEW.%1) = 'text'").arg(c);
        sets << QStringLiteral("%1 = ORA_DATE_IN(%1)").arg(c);
        names << c;
    }
    const QString body = QStringLiteral(" WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = NEW.rowid; END")
                             .arg(when.join(QLatin1String(" OR ")), table, sets.join(QLatin1String(", ")));
    Step ins;
    ins.ddl = true;
    ins.sql = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2")
                  .arg(quoteIdentifier(bare + QStringLiteral("$conv_i") + suffix), table) + body;
    m_out.steps.push_back(ins);
    Step upd;
    upd.ddl = true;
    upd.sql = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3")
                  .arg(quoteIdentifier(bare + QStringLiteral("$conv_u") + suffix), names.join(QLatin1String(", ")), table) + body;
    m_out.steps.push_back(upd);
}

// A column definition: drops what SQLite does not take and notes the columns that convert.
void Translator::columnDefinition(Nodes& c, QStringList& numbers, QStringList& dates)
{
    if (c.size() < 2) return;
    // VARCHAR2(60 CHAR) / (60 BYTE): SQLite takes only the number.
    if (c.size() >= 3 && c[2].group && c[2].kids.size() == 2 && (c[2].kids[1].isWord("CHAR") || c[2].kids[1].isWord("BYTE")))
        c[2].kids.pop_back();
    const QString type = c[1].tok.text.toUpper();
    const QString col = render(c[0].tok);
    if (type == QLatin1String("NUMBER") || type == QLatin1String("INTEGER") || type == QLatin1String("FLOAT")
        || type == QLatin1String("DECIMAL") || type == QLatin1String("NUMERIC"))
        numbers << col;
    else if (type == QLatin1String("DATE") || type == QLatin1String("TIMESTAMP"))
        dates << col;
    rewriteDefaults(c);
}

void Translator::createSequence(const std::vector<Token>& toks)
{
    // CREATE SEQUENCE name [START WITH n] [INCREMENT BY n] [anything else ignored]
    Step s;
    s.kind = StepKind::CreateSequence;
    size_t i = 2;
    QStringList name;
    while (i < toks.size() && (toks[i].kind == Token::Word || toks[i].kind == Token::Quoted || toks[i].isPunct("."))) {
        if (!toks[i].isPunct(".")) name << toks[i].text.toLower();
        ++i;
        if (i < toks.size() && !toks[i].isPunct(".") && !toks[i - 1].isPunct(".")) break;
    }
    s.name = name.join(u'.');
    if (s.name.isEmpty()) throw Error(QStringLiteral("CREATE SEQUENCE sem o nome da sequência"));
    for (; i < toks.size(); ++i) {
        auto number = [&](size_t k) -> qint64 {
            qint64 sign = 1;
            if (k < toks.size() && toks[k].isPunct("-")) { sign = -1; ++k; }
            if (k >= toks.size() || toks[k].kind != Token::Number)
                throw Error(QStringLiteral("Número esperado em CREATE SEQUENCE"));
            return sign * toks[k].text.toLongLong();
        };
        if (toks[i].isWord("START") && i + 1 < toks.size() && toks[i + 1].isWord("WITH")) s.start = number(i + 2);
        if (toks[i].isWord("INCREMENT") && i + 1 < toks.size() && toks[i + 1].isWord("BY")) s.increment = number(i + 2);
    }
    m_out.steps.push_back(s);
}

void Translator::callStep(const std::vector<Token>& toks)
{
    // name[.name[.name]] [ ( args ) ]
    QStringList path;
    size_t i = 0;
    while (i < toks.size() && (toks[i].kind == Token::Word || toks[i].kind == Token::Quoted)) {
        path << toks[i].text.toLower();
        ++i;
        if (i < toks.size() && toks[i].isPunct(".")) ++i;
        else break;
    }
    const QString name = path.join(u'.');
    const RoutineInfo* info = m_ctx.routine(name);
    if (!info)
        throw Error(QStringLiteral("Rotina %1 não existe no banco de dados").arg(name.toUpper()));
    Step s;
    s.kind = StepKind::Call;
    s.routine = name;
    std::vector<std::vector<Token>> args;
    if (i < toks.size()) {
        if (!toks[i].isPunct("(") || !toks.back().isPunct(")"))
            throw Error(QStringLiteral("Chamada de rotina mal formada: %1").arg(name.toUpper()));
        int depth = 0;
        args.emplace_back();
        for (size_t k = i + 1; k + 1 < toks.size(); ++k) {
            const Token& t = toks[k];
            if (t.isPunct("(")) ++depth;
            if (t.isPunct(")")) --depth;
            if (depth == 0 && t.isPunct(",")) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(t);
        }
        if (args.size() == 1 && args[0].empty()) args.clear();
    }
    std::vector<Token> exprs;
    int exprCount = 0;
    for (auto& a : args) {
        // Named notation "p => value": the value, in the order written.
        if (a.size() >= 3 && a[1].isPunct("=>")) a.erase(a.begin(), a.begin() + 2);
        if (a.size() == 1 && a[0].kind == Token::Bind) {
            s.argBind.push_back(paramIndex(a[0].text));
            s.argExpr.push_back(-1);
            continue;
        }
        s.argBind.push_back(-1);
        s.argExpr.push_back(exprCount++);
        if (!exprs.empty()) exprs.push_back(Token{Token::Punct, QStringLiteral(",")});
        exprs.insert(exprs.end(), a.begin(), a.end());
    }
    if (exprCount) s.sql = translateExpressionList(exprs);
    m_out.steps.push_back(std::move(s));
}

void Translator::statement(std::vector<Token> toks)
{
    while (!toks.empty() && toks.back().isPunct(";")) toks.pop_back();
    if (toks.empty()) return;
    const Token& first = toks[0];
    auto second = [&](const char* w) { return toks.size() > 1 && toks[1].isWord(w); };
    if (first.isWord("BEGIN") || first.isWord("DECLARE")) {
        block(toks);
        return;
    }
    if (first.isWord("COMMIT") && (toks.size() == 1 || second("WORK"))) {
        m_out.steps.push_back(stepOf(StepKind::Commit));
        return;
    }
    if (first.isWord("ROLLBACK") && (toks.size() == 1 || second("WORK"))) {
        m_out.steps.push_back(stepOf(StepKind::Rollback));
        return;
    }
    if (first.isWord("NULL") && toks.size() == 1) {
        m_out.steps.push_back(stepOf(StepKind::Noop));
        return;
    }
    if ((first.isWord("LOCK") && second("TABLE")) || first.isWord("GRANT") || first.isWord("REVOKE")
        || (first.isWord("COMMENT") && second("ON"))) {
        // SQLite's own locking serialises writers; a transaction holds the write lock.
        m_out.steps.push_back(stepOf(StepKind::Noop));
        return;
    }
    if (first.isWord("CREATE") && second("SEQUENCE")) {
        createSequence(toks);
        return;
    }
    if (first.isWord("DROP") && second("SEQUENCE")) {
        Step s;
        s.kind = StepKind::DropSequence;
        QStringList name;
        for (size_t k = 2; k < toks.size(); ++k)
            if (!toks[k].isPunct(".")) name << toks[k].text.toLower();
        s.name = name.join(u'.');
        m_out.steps.push_back(s);
        return;
    }
    if (toks.size() >= 2 && toks[0].kind == Token::Bind && toks[1].isPunct(":=")) {
        Step s;
        s.kind = StepKind::Assign;
        s.target = paramIndex(toks[0].text);
        s.sql = translateExpressionList(std::vector<Token>(toks.begin() + 2, toks.end()));
        m_out.steps.push_back(s);
        return;
    }
    static const char* const sqlStarts[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "CREATE",
                                            "DROP", "ALTER", "REPLACE", "PRAGMA", "VALUES", "EXPLAIN",
                                            "ANALYZE", "VACUUM", "REINDEX", "SAVEPOINT", "RELEASE"};
    bool isSql = first.isPunct("(");
    for (const char* w : sqlStarts)
        if (first.isWord(w)) isSql = true;
    if (!isSql) {
        callStep(toks);
        return;
    }
    if (first.isWord("SELECT") || first.isWord("WITH")) collectExpressionNames(toks);
    Nodes nodes = tree(rewriteNames(toks));
    if (first.isWord("CREATE")) {
        bool orReplace = false;
        if (toks.size() > 3 && toks[1].isWord("OR") && toks[2].isWord("REPLACE")) {
            orReplace = true;
            nodes.erase(nodes.begin() + 1, nodes.begin() + 3);
        }
        if (nodes.size() > 2 && nodes[1].isWord("TABLE")) {
            createTable(nodes);
            return;
        }
        if (nodes.size() > 2 && (nodes[1].isWord("VIEW") || (nodes[1].isWord("FORCE") && nodes.size() > 3))) {
            if (nodes[1].isWord("FORCE")) nodes.erase(nodes.begin() + 1);
            if (orReplace)
                sqlStep(Nodes{word(QStringLiteral("DROP")), word(QStringLiteral("VIEW")),
                              word(QStringLiteral("IF")), word(QStringLiteral("EXISTS")), nodes[2]},
                        true);
            sqlStep(nodes, true);
            return;
        }
        sqlStep(nodes, true);
        return;
    }
    if (first.isWord("DROP") || first.isWord("ALTER")) {
        // ALTER TABLE t ADD (a type, b type) / ADD a type: one ADD COLUMN each.
        if (first.isWord("ALTER") && nodes.size() > 4 && nodes[1].isWord("TABLE") && nodes[3].isWord("ADD")) {
            std::vector<Nodes> cols;
            if (nodes[4].group) cols = splitCommas(nodes[4].kids);
            else cols.push_back(Nodes(nodes.begin() + 4, nodes.end()));
            for (Nodes& c : cols) {
                QStringList numbers, dates;
                columnDefinition(c, numbers, dates);
                Nodes st{nodes[0], nodes[1], nodes[2], word(QStringLiteral("ADD")), word(QStringLiteral("COLUMN"))};
                st.insert(st.end(), c.begin(), c.end());
                sqlStep(st, true);
                if (!c.empty()) conversionTriggers(nodes[2], numbers, dates, u'_' + c[0].tok.text.toUpper());
            }
            return;
        }
        sqlStep(nodes, true);
        return;
    }
    sqlStep(nodes);
}

void Translator::block(const std::vector<Token>& toks)
{
    m_out.block = true;
    size_t i = 0;
    if (toks[0].isWord("DECLARE"))
        throw Error(QStringLiteral("Blocos com DECLARE não são suportados"));
    ++i;   // BEGIN
    size_t end = toks.size();
    // The block ends at its END (optionally followed by ';' or a label).
    while (end > i && !toks[end - 1].isWord("END")) --end;
    if (end <= i) throw Error(QStringLiteral("Bloco sem END"));
    --end;
    std::vector<Token> current;
    int depth = 0;
    for (size_t k = i; k < end; ++k) {
        const Token& t = toks[k];
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        if (depth == 0 && t.isPunct(";")) {
            statement(current);
            current.clear();
            continue;
        }
        if (t.isWord("EXCEPTION") && depth == 0 && current.empty() && m_out.handlerFrom < 0) {
            // One handler for every error: WHEN OTHERS THEN statements...
            bool others = k + 4 <= end && toks[k + 1].isWord("WHEN") && toks[k + 2].isWord("OTHERS")
                && toks[k + 3].isWord("THEN");
            // Another handler, or RAISE, at the start of a handler statement.
            for (size_t h = k + 4; others && h < end; ++h) {
                const bool starts = h == k + 4 || toks[h - 1].isPunct(";");
                if (starts && (toks[h].isWord("WHEN") || toks[h].isWord("RAISE") || toks[h].isWord("EXCEPTION")))
                    others = false;
            }
            if (!others)
                throw Error(QStringLiteral("Blocos com EXCEPTION só são suportados com um único WHEN OTHERS THEN"));
            m_out.handlerFrom = int(m_out.steps.size());
            k += 3;
            continue;
        }
        current.push_back(t);
    }
    statement(current);
}

// "SET ROLE name [IDENTIFIED BY password]", read from the raw text so that no character of
// the password is ever taken for SQL (a quote, a ';') or shown in an error.
static bool setRole(const QString& sql, Step* out)
{
    int i = 0;
    const int n = int(sql.size());
    auto skipBlanks = [&] {
        while (i < n && sql[i].isSpace()) ++i;
    };
    auto word = [&] {
        skipBlanks();
        const int start = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$' || sql[i] == u'#')) ++i;
        return sql.mid(start, i - start);
    };
    if (word().compare(QLatin1String("SET"), Qt::CaseInsensitive) != 0) return false;
    if (word().compare(QLatin1String("ROLE"), Qt::CaseInsensitive) != 0) return false;
    out->kind = StepKind::SetRole;
    out->name = word().toUpper();
    if (out->name.isEmpty()) throw Error(QStringLiteral("SET ROLE sem o papel"));
    const QString identified = word();
    if (identified.isEmpty()) return true;
    if (identified.compare(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) != 0
        || word().compare(QLatin1String("BY"), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("SET ROLE mal formado"));
    skipBlanks();
    QString secret = sql.mid(i).trimmed();
    while (secret.endsWith(u';') || secret.endsWith(u'/')) secret = secret.chopped(1).trimmed();
    if (secret.size() >= 2 && secret.startsWith(u'"') && secret.endsWith(u'"')) secret = secret.mid(1, secret.size() - 2);
    out->secret = secret;
    return true;
}

Translation Translator::run(const QString& sql)
{
    Step role;
    if (setRole(sql, &role)) {
        m_out.cacheable = false;
        m_out.safeSql = QStringLiteral("SET ROLE %1 IDENTIFIED BY ********").arg(role.name);
        m_out.steps.push_back(std::move(role));
        return std::move(m_out);
    }
    std::vector<Token> toks = significant(tokenize(sql));
    // A trailing "/" line of SQL*Plus ends a block.
    if (!toks.empty() && toks.back().isPunct("/")) toks.pop_back();
    // Several statements separated by ';' outside a block run in order (schema scripts).
    if (!toks.empty() && !(toks[0].isWord("BEGIN") || toks[0].isWord("DECLARE"))) {
        std::vector<Token> current;
        int depth = 0;
        for (const Token& t : toks) {
            if (t.isPunct("(")) ++depth;
            if (t.isPunct(")")) --depth;
            if (depth == 0 && t.isPunct(";")) {
                statement(current);
                current.clear();
                continue;
            }
            current.push_back(t);
        }
        statement(current);
    } else {
        statement(toks);
    }
    if (m_out.safeSql.isEmpty()) m_out.safeSql = sql;
    return std::move(m_out);
}

} // namespace

Translation::~Translation()
{
    for (Step& s : steps)
        for (sqlite3_stmt* st : s.pool) sqlite3_finalize(st);
}

Translation translate(const QString& oracleSql, Context& ctx)
{
    Translator t(ctx);
    return t.run(oracleSql);
}

QString sqlFunctionName(const QString& qualifiedName)
{
    QString s = qualifiedName.toUpper();
    s.replace(u'.', QLatin1String("__"));
    return s;
}

bool isSchemaName(const QString& w)
{
    return schemaNames().contains(w.toUpper());
}

FieldKind kindOfDeclaredType(const QString& declared, int* size)
{
    if (size) *size = 0;
    if (declared.isEmpty()) return FieldKind::Unknown;
    const QString t = declared.trimmed().toUpper();
    const int paren = int(t.indexOf(u'('));
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    QStringList args;
    if (paren >= 0) {
        const int close = int(t.indexOf(u')', paren));
        args = t.mid(paren + 1, close - paren - 1).split(u',');
        for (QString& a : args) a = a.trimmed().section(u' ', 0, 0);
    }
    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")) {
        if (args.isEmpty() || args[0] == QLatin1String("*")) {
            if (args.size() == 2 && args[1].toInt() == 0) return FieldKind::Integer;
            return FieldKind::Float;
        }
        if (args.size() == 1 || args[1].toInt() == 0) return FieldKind::Integer;
        return FieldKind::Decimal;
    }
    if (base.contains(QLatin1String("INT"))) return FieldKind::Integer;
    if (base == QLatin1String("FLOAT") || base == QLatin1String("REAL") || base == QLatin1String("DOUBLE")
        || base.startsWith(QLatin1String("BINARY_")))
        return FieldKind::Float;
    if (base == QLatin1String("DATE") || base.startsWith(QLatin1String("TIMESTAMP"))
        || base == QLatin1String("DATETIME"))
        return FieldKind::DateTime;
    if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB") || base == QLatin1String("LONG"))
        return FieldKind::Clob;
    if (base == QLatin1String("BLOB") || base == QLatin1String("RAW") || base == QLatin1String("LONG RAW"))
        return FieldKind::Blob;
    if (base.contains(QLatin1String("CHAR")) || base == QLatin1String("TEXT")) {
        if (size && !args.isEmpty()) *size = args[0].toInt();
        return FieldKind::Text;
    }
    return FieldKind::Unknown;
}

} // namespace platform::db::dialect
