// Structural passes over one nesting level: concatenation, ORDER BY, ROWNUM, FETCH FIRST and
// the level's own rewrites.
#include "platform/db/DialectTranslator.h"

#include "platform/db/Errors.h"

#include <atomic>
#include <cmath>

namespace platform::db::dialect {

namespace {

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
    // A window function's "OVER (...)" or "OVER w" belongs to the call before it.
    if (i >= 3 && (nodes[i].group || nodes[i].isName()) && nodes[i - 1].isWord("OVER") && nodes[i - 2].group)
        i -= 2;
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
        if (i + 1 < n && nodes[i + 1].group) {
            ++i;
            // A window function: its "OVER (...)" or "OVER w" is part of the operand.
            if (i + 2 < n && nodes[i + 1].isWord("OVER") && (nodes[i + 2].group || nodes[i + 2].isName())) i += 2;
        }
    }
    return i + 1;
}

bool isComparisonOperator(const Node& n)
{
    static const char* const ops[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
    for (const char* o : ops)
        if (n.isPunct(o)) return true;
    return false;
}

// Where an operand of a comparison ends, scanning either way.
bool endsComparisonOperand(const Node& n)
{
    static const char* const words[] = {
        "AND", "OR", "NOT", "WHERE", "WHEN", "THEN", "ELSE", "ON", "HAVING", "SELECT", "SET", "CASE", "END", "BY",
        "RETURN", "IS", "LIKE", "BETWEEN", "IN", "FROM", "GROUP", "ORDER", "UNION", "INTERSECT", "EXCEPT", "LIMIT",
        "OFFSET", "FETCH", "FOR", "ESCAPE", "VALUES", "DISTINCT", "ALL", "AS", "INTO", "NULLS", "ASC", "DESC"};
    if (n.isAnyWord(words)) return true;
    return n.isPunct(",") || n.isPunct(";") || isComparisonOperator(n);
}

bool isArithmetic(const Node& n)
{
    return n.isPunct("+") || n.isPunct("-") || n.isPunct("*") || n.isPunct("/");
}

// A binary + - * / among nodes[from, to) (a sign in front is not one).
bool hasArithmetic(const Nodes& nodes, size_t from, size_t to)
{
    for (size_t k = from + 1; k < to; ++k)
        if (isArithmetic(nodes[k]) && !isArithmetic(nodes[k - 1])) return true;
    return false;
}

// nodes[from, to) become ORA_DECIMAL((...)); returns how many nodes the range grew by.
long wrapDecimal(Nodes& nodes, size_t from, size_t to)
{
    Nodes inner(nodes.begin() + long(from), nodes.begin() + long(to));
    nodes.erase(nodes.begin() + long(from), nodes.begin() + long(to));
    const Nodes call{word(QStringLiteral("ORA_DECIMAL")), group(inner)};
    nodes.insert(nodes.begin() + long(from), call.begin(), call.end());
    return 2 - long(to - from);
}

bool isAggregateCall(const Nodes& nodes, size_t i)
{
    static const char* const names[] = {"COUNT", "SUM", "MIN", "MAX", "AVG", "ORA_LISTAGG", "GROUP_CONCAT"};
    if (i + 1 >= nodes.size() || !nodes[i + 1].group) return false;
    for (const char* n : names)
        if (nodes[i].isWord(n)) return true;
    return false;
}

} // namespace

// Oracle computes in decimal; SQLite in binary, so that 0.1 + 0.2 = 0.3 would be false and
// 4.35 * 100 < 435 true. A side of a comparison holding arithmetic is compared by its
// decimal value.
void Translator::rewriteDecimalComparisons(Nodes& nodes)
{
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        if (!isComparisonOperator(nodes[i])) continue;
        size_t right = i + 1;
        while (right < nodes.size() && !endsComparisonOperand(nodes[right])) ++right;
        if (hasArithmetic(nodes, i + 1, right)) wrapDecimal(nodes, i + 1, right);
        size_t left = i;
        while (left > 0 && !endsComparisonOperand(nodes[left - 1])) --left;
        if (hasArithmetic(nodes, left, i)) i = size_t(long(i) + wrapDecimal(nodes, left, i));
    }
}

// Oracle refuses a division by zero (ORA-01476); SQLite would give NULL. The divisor of
// every '/' goes through ORA_DIVISOR.
void Translator::rewriteDivisions(Nodes& nodes)
{
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isPunct("/")) continue;
        const size_t end = operandEnd(nodes, i + 1);
        if (end <= i + 1) continue;
        Nodes divisor(nodes.begin() + long(i + 1), nodes.begin() + long(end));
        nodes.erase(nodes.begin() + long(i + 1), nodes.begin() + long(end));
        const Nodes call{word(QStringLiteral("ORA_DIVISOR")), group(divisor)};
        nodes.insert(nodes.begin() + long(i + 1), call.begin(), call.end());
        ++i;
    }
}

// TRIM([LEADING | TRAILING | BOTH] [c] FROM s): LTRIM(s, c), RTRIM(s, c) or TRIM(s, c).
void Translator::rewriteTrimFrom(Node& name, Node& args)
{
    size_t from = 0;
    while (from < args.kids.size() && !args.kids[from].isWord("FROM")) ++from;
    if (from == args.kids.size()) return;
    size_t k = 0;
    QString function = QStringLiteral("TRIM");
    if (k < from && args.kids[k].isWord("LEADING")) { function = QStringLiteral("LTRIM"); ++k; }
    else if (k < from && args.kids[k].isWord("TRAILING")) { function = QStringLiteral("RTRIM"); ++k; }
    else if (k < from && args.kids[k].isWord("BOTH")) ++k;
    Nodes set(args.kids.begin() + long(k), args.kids.begin() + long(from));
    Nodes source(args.kids.begin() + long(from + 1), args.kids.end());
    if (source.empty()) throw Error(QStringLiteral("ORA-00936: expressão ausente em TRIM"));
    name.tok.text = function;
    if (!set.empty()) {
        source.push_back(punct(QStringLiteral(",")));
        source.insert(source.end(), set.begin(), set.end());
    }
    args.kids = source;
}

// LISTAGG(x [, sep]) WITHIN GROUP (ORDER BY k [ASC | DESC], ...) at nodes[i]:
// ORA_LISTAGG(x, sep, k, 'A' | 'D', ...).
void Translator::rewriteListagg(Nodes& nodes, size_t i)
{
    std::vector<Nodes> args = splitCommas(nodes[i + 1].kids);
    if (args.size() == 1) args.push_back(Nodes{str(QString())});
    std::vector<Nodes> keys;
    size_t end = i + 2;
    if (i + 4 < nodes.size() && nodes[i + 2].isWord("WITHIN") && nodes[i + 3].isWord("GROUP") && nodes[i + 4].group) {
        const Nodes& order = nodes[i + 4].kids;
        if (order.size() >= 2 && order[0].isWord("ORDER") && order[1].isWord("BY"))
            keys = splitCommas(Nodes(order.begin() + 2, order.end()));
        end = i + 5;
    }
    for (Nodes& key : keys) {
        bool descending = false;
        if (!key.empty() && (key.back().isWord("ASC") || key.back().isWord("DESC"))) {
            descending = key.back().isWord("DESC");
            key.pop_back();
        }
        args.push_back(key);
        args.push_back(Nodes{str(descending ? QStringLiteral("D") : QStringLiteral("A"))});
    }
    const Nodes call{word(QStringLiteral("ORA_LISTAGG")), group(joinCommas(args))};
    nodes.erase(nodes.begin() + long(i), nodes.begin() + long(end));
    nodes.insert(nodes.begin() + long(i), call.begin(), call.end());
}

// UPDATE t alias SET ... and DELETE FROM t alias WHERE ...: SQLite wants the AS.
void Translator::rewriteTargetAlias(Nodes& nodes)
{
    size_t at = 0;
    if (nodes.size() > 3 && nodes[0].isWord("UPDATE")) at = 2;
    else if (nodes.size() > 3 && nodes[0].isWord("DELETE") && nodes[1].isWord("FROM")) at = 3;
    if (!at || at >= nodes.size() || !nodes[at - 1].isName() || nodes[at].tok.kind != Token::Word || nodes[at].group) return;
    static const char* const notAlias[] = {"SET", "WHERE", "AS", "RETURNING", "INDEXED", "NOT"};
    if (nodes[at].isAnyWord(notAlias)) return;
    if (at + 1 < nodes.size() && nodes[at + 1].isPunct(".")) return;
    nodes.insert(nodes.begin() + long(at), word(QStringLiteral("AS")));
    if (!nodes[0].isWord("UPDATE")) return;
    // SET alias.column = ...: SQLite names the columns it sets without the alias.
    const Node alias = nodes[at + 1];
    for (size_t k = at + 2; k + 2 < nodes.size(); ++k) {
        if (nodes[k].isWord("WHERE") || nodes[k].isWord("RETURNING")) break;
        const bool target = nodes[k - 1].isWord("SET") || nodes[k - 1].isPunct(",");
        if (target && nodes[k].isWord(alias.tok.text.toUtf8().constData()) && nodes[k + 1].isPunct(".")) nodes.erase(nodes.begin() + long(k), nodes.begin() + long(k + 2));
    }
}

// SELECT aggregates FROM f WHERE w [GROUP BY ...]: the rows limited first,
// SELECT aggregates FROM (SELECT * FROM f WHERE w LIMIT n) alias [GROUP BY ...]. False when
// the level does not aggregate.
bool Translator::limitBeforeAggregation(Nodes& nodes, const Node& limit)
{
    if (nodes.empty() || !nodes[0].isWord("SELECT")) return false;
    size_t from = 0;
    while (from < nodes.size() && !nodes[from].isWord("FROM")) ++from;
    if (from == nodes.size()) return false;
    bool aggregates = nodes.size() > 1 && (nodes[1].isWord("DISTINCT") || nodes[1].isWord("UNIQUE"));
    for (size_t k = 1; k < from && !aggregates; ++k) aggregates = isAggregateCall(nodes, k);
    size_t end = from + 1;   // where the FROM and WHERE end
    while (end < nodes.size() && !nodes[end].isWord("GROUP") && !nodes[end].isWord("HAVING") && !nodes[end].isWord("ORDER")
           && !nodes[end].isWord("UNION") && !nodes[end].isWord("INTERSECT") && !nodes[end].isWord("EXCEPT")
           && !nodes[end].isWord("LIMIT"))
        ++end;
    if (end < nodes.size() && nodes[end].isWord("GROUP")) aggregates = true;
    if (!aggregates) return false;
    size_t where = from + 1;
    while (where < end && !nodes[where].isWord("WHERE")) ++where;
    // One table, with or without its alias, keeps its name for the select list.
    Node alias;
    bool named = false;
    if (where == from + 2 && nodes[from + 1].isName()) {
        alias = nodes[from + 1];
        named = true;
    } else if (where == from + 3 && nodes[from + 1].isName() && nodes[from + 2].isName()) {
        alias = nodes[from + 2];
        named = true;
    } else if (where == from + 4 && nodes[from + 1].isName() && nodes[from + 2].isWord("AS") && nodes[from + 3].isName()) {
        alias = nodes[from + 3];
        named = true;
    }
    Nodes inner{word(QStringLiteral("SELECT")), punct(QStringLiteral("*"))};
    inner.insert(inner.end(), nodes.begin() + long(from), nodes.begin() + long(end));
    inner.push_back(word(QStringLiteral("LIMIT")));
    inner.push_back(limit);
    Nodes out(nodes.begin(), nodes.begin() + long(from + 1));
    out.push_back(group(inner));
    if (named) out.push_back(alias);
    out.insert(out.end(), nodes.begin() + long(end), nodes.end());
    nodes = out;
    return true;
}

void Translator::rewriteConcat(Nodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isPunct("||") || i == 0) continue;
        // '*' and '/' bind closer than '||': their product is one operand.
        size_t begin = operandStart(nodes, i - 1);
        while (begin >= 2 && (nodes[begin - 1].isPunct("*") || nodes[begin - 1].isPunct("/")))
            begin = operandStart(nodes, begin - 2);
        std::vector<Nodes> args;
        args.emplace_back(nodes.begin() + long(begin), nodes.begin() + long(i));
        size_t pos = i;
        while (pos < nodes.size() && nodes[pos].isPunct("||")) {
            size_t e = operandEnd(nodes, pos + 1);
            while (e + 1 < nodes.size() && (nodes[e].isPunct("*") || nodes[e].isPunct("/"))) e = operandEnd(nodes, e + 1);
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

// Oracle's ROWNUM filter: a WHERE term "ROWNUM = 1", "ROWNUM <= n", "ROWNUM < n",
// "ROWNUM > n" or "ROWNUM >= n" joined by AND. Oracle numbers the rows that pass the WHERE
// before it aggregates or sorts them: with an aggregate, GROUP BY or DISTINCT the limited
// rows are aggregated afterwards ("SELECT COUNT(*) ... AND ROWNUM = 1" is 0 or 1), and with
// an ORDER BY on the same level they are sorted afterwards. ROWNUM = n for n > 1 and
// ROWNUM > n for n >= 1 keep no row, as no row is ever numbered 2 first.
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
        bool unlimited = false;
        if (value.tok.kind == Token::Number && !value.group) {
            const double v = value.tok.text.toDouble();
            qint64 l = 0;
            if (op.isPunct("=")) l = v == 1 ? 1 : 0;
            else if (op.isPunct("<")) l = qint64(std::ceil(v)) - 1;
            else if (op.isPunct("<=")) l = qint64(std::floor(v));
            else if (op.isPunct(">")) unlimited = v < 1;
            else if (op.isPunct(">=")) unlimited = v <= 1;
            else throw Error(QStringLiteral("Forma de ROWNUM não suportada"));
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
        if (unlimited) {
            i = 0;
            continue;
        }
        if (limitBeforeAggregation(nodes, limit)) {
            i = 0;
            continue;
        }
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
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i].isWord("LISTAGG") && nodes[i + 1].group && (i == 0 || !nodes[i - 1].isPunct(".")))
            rewriteListagg(nodes, i);
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (!n.group) continue;
        if (i > 0 && nodes[i - 1].isWord("TRIM")) rewriteTrimFrom(nodes[i - 1], n);
        // EXTRACT(YEAR FROM x)
        if (i > 0 && nodes[i - 1].isWord("EXTRACT") && n.kids.size() >= 3 && n.kids[1].isWord("FROM")) {
            nodes[i - 1].tok.text = QStringLiteral("ORA_EXTRACT");
            Nodes kids{str(upperCase(n.kids[0].tok.text)), punct(QStringLiteral(","))};
            kids.insert(kids.end(), n.kids.begin() + 2, n.kids.end());
            n.kids = kids;
        }
        rewriteLevel(n.kids);
    }
    // DELETE t WHERE ... : Oracle lets the FROM out.
    if (!nodes.empty() && nodes[0].isWord("DELETE") && (nodes.size() < 2 || !nodes[1].isWord("FROM")))
        nodes.insert(nodes.begin() + 1, word(QStringLiteral("FROM")));
    rewriteTargetAlias(nodes);
    // SELECT ... FOR UPDATE [OF ...] [NOWAIT]: SQLite's write lock is the whole database; a
    // server locks the rows.
    for (size_t i = 0; m_ctx.target() == Target::Sqlite && i + 1 < nodes.size(); ++i)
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
    if (!m_tableDefinition) rewriteDivisions(nodes);
    rewriteConcat(nodes);
    rewriteImplicitConversions(nodes);
    if (!m_tableDefinition) rewriteDecimalComparisons(nodes);
    rewriteFetchFirst(nodes);
    rewriteRownum(nodes);
    rewriteOrderBy(nodes);
}

} // namespace platform::db::dialect
