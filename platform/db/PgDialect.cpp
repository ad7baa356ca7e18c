// The dialect's second target: the statements the translator writes, finished for
// PostgreSQL. The translator's output speaks SQLite with the layer's functions (ORA_...);
// here its binds, names, limits, DDL types and the few constructs the server spells
// otherwise are rewritten on the token tree. The layer's functions themselves live on the
// server in the schema korva_ora (PgSupport.cpp), found through the search path.
#include "platform/db/Dialect.h"
#include "platform/db/DialectTree.h"

#include <algorithm>

namespace platform::db::dialect {

namespace {

bool startsWith(const Nodes& nodes, std::initializer_list<const char*> words)
{
    size_t i = 0;
    for (const char* w : words) {
        if (i >= nodes.size() || !nodes[i].isWord(w)) return false;
        ++i;
    }
    return true;
}

// Oracle's column types as the server's.
void rewriteTypes(Nodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (n.group) {
            // VARCHAR2(n CHAR | BYTE): the server counts characters.
            if (!n.kids.empty() && (n.kids.back().isWord("CHAR") || n.kids.back().isWord("BYTE")) && n.kids.size() == 2)
                n.kids.pop_back();
            rewriteTypes(n.kids);
            continue;
        }
        const bool sized = i + 1 < nodes.size() && nodes[i + 1].group;
        if (n.isWord("VARCHAR2") || n.isWord("NVARCHAR2")) n.tok.text = QStringLiteral("VARCHAR");
        else if (n.isWord("NUMBER")) n.tok.text = QStringLiteral("NUMERIC");
        else if (n.isWord("DATE")) n.tok.text = QStringLiteral("TIMESTAMP(0)");
        else if (n.isWord("CLOB") || n.isWord("NCLOB") || n.isWord("LONG")) n.tok.text = QStringLiteral("TEXT");
        else if (n.isWord("BLOB")) n.tok.text = QStringLiteral("BYTEA");
        else if (n.isWord("RAW") && sized) {
            n.tok.text = QStringLiteral("BYTEA");
            nodes.erase(nodes.begin() + long(i + 1));
        } else if (n.isWord("INTEGER") || n.isWord("INT")) n.tok.text = QStringLiteral("NUMERIC(38)");
        else if (n.isWord("FLOAT") && !sized) n.tok.text = QStringLiteral("DOUBLE PRECISION");
    }
}

Nodes parenthesized(Nodes inner) { return Nodes{group(std::move(inner))}; }

void rewriteLevel(Nodes& nodes);
Node* bindAt(Nodes& nodes, size_t i);

// A column named alone: "col", "alias.col", "schema"."table".col (no bind, no literal).
bool columnReference(const Nodes& x)
{
    auto name = [](const Node& n) {
        return n.isName() && !(n.tok.kind == Token::Word && (n.tok.text.startsWith(u'$') || n.isWord("NULL") || isClauseWord(n)));
    };
    if (x.size() == 1) return name(x[0]);
    if (x.size() != 3 && x.size() != 5) return false;
    for (size_t k = 0; k < x.size(); ++k)
        if (k % 2 ? !x[k].isPunct(".") : !name(x[k])) return false;
    return true;
}

void rewriteCalls(Nodes& nodes)
{
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        Node& name = nodes[i];
        Node& args = nodes[i + 1];
        if (name.group || name.tok.kind != Token::Word || !args.group) continue;
        if (i > 0 && nodes[i - 1].isPunct(".")) continue;
        if (name.isWord("CAST")) {
            // CAST(x AS VARCHAR2(n)), AS NUMBER(p,s), AS DATE: Oracle's types as the server's.
            for (size_t k = 0; k < args.kids.size(); ++k)
                if (args.kids[k].isWord("AS")) {
                    Nodes type(args.kids.begin() + long(k + 1), args.kids.end());
                    rewriteTypes(type);
                    args.kids.erase(args.kids.begin() + long(k + 1), args.kids.end());
                    args.kids.insert(args.kids.end(), type.begin(), type.end());
                    break;
                }
            continue;
        }
        std::vector<Nodes> a = splitCommas(args.kids);
        if (name.isWord("DECODE") && a.size() >= 3) {
            // null matches null, as Oracle's DECODE does.
            Nodes c{word(QStringLiteral("CASE"))};
            size_t k = 1;
            for (; k + 1 < a.size(); k += 2) {
                c.push_back(word(QStringLiteral("WHEN")));
                c.push_back(group(a[0]));
                c.push_back(word(QStringLiteral("IS NOT DISTINCT FROM")));
                c.push_back(group(a[k]));
                c.push_back(word(QStringLiteral("THEN")));
                c.push_back(group(a[k + 1]));
            }
            if (k < a.size()) {
                c.push_back(word(QStringLiteral("ELSE")));
                c.push_back(group(a[k]));
            }
            c.push_back(word(QStringLiteral("END")));
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i + 2));
            const Nodes g = parenthesized(c);
            nodes.insert(nodes.begin() + long(i), g.begin(), g.end());
            continue;
        }
        if ((name.isWord("GREATEST") || name.isWord("LEAST")) && a.size() >= 2) {
            // Oracle's GREATEST and LEAST are NULL when any argument is.
            Nodes c{word(QStringLiteral("CASE")), word(QStringLiteral("WHEN"))};
            for (size_t k = 0; k < a.size(); ++k) {
                if (k) c.push_back(word(QStringLiteral("OR")));
                c.push_back(group(a[k]));
                c.push_back(word(QStringLiteral("IS NULL")));
            }
            c.push_back(word(QStringLiteral("THEN NULL ELSE")));
            c.push_back(word(name.tok.text.toUpper()));
            std::vector<Nodes> wrapped;
            for (const Nodes& x : a) wrapped.push_back(Nodes{group(x)});
            c.push_back(group(joinCommas(wrapped)));
            c.push_back(word(QStringLiteral("END")));
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i + 2));
            const Nodes g = parenthesized(c);
            nodes.insert(nodes.begin() + long(i), g.begin(), g.end());
            continue;
        }
        if (name.isWord("TRIM") && a.size() == 2) {
            name.tok.text = QStringLiteral("BTRIM");
            a[0] = Nodes{word(QStringLiteral("ORA_TXT")), group(a[0])};
            args.kids = joinCommas(a);
            continue;
        }
        if (name.isWord("TRIM") && a.size() == 1
            && std::none_of(a[0].begin(), a[0].end(), [](const Node& n) { return n.isWord("FROM"); })) {
            // TRIM(number): Oracle trims the number's text.
            args.kids = Nodes{word(QStringLiteral("ORA_TXT")), group(a[0])};
            continue;
        }
        if ((name.isWord("UPPER") || name.isWord("LOWER") || name.isWord("INITCAP")) && a.size() == 1) {
            // UPPER(number): Oracle converts the number to its text first (a search by any
            // column of a list, "UPPER(col) LIKE ..."); of a text, ORA_TXT is the text itself.
            args.kids = Nodes{word(QStringLiteral("ORA_TXT")), group(a[0])};
            continue;
        }
        if (name.isWord("ROUND") && a.size() == 2 && !(a[1].size() == 1 && a[1][0].tok.kind == Token::String)) {
            // ROUND(x, n): the server rounds a numeric to an integer count of places only
            // (round(numeric, bigint) and round(double precision, integer) do not exist).
            args.kids = Nodes{word(QStringLiteral("CAST")), group(Nodes{group(a[0]), word(QStringLiteral("AS NUMERIC"))}),
                              punct(QStringLiteral(",")), word(QStringLiteral("CAST")),
                              group(Nodes{group(a[1]), word(QStringLiteral("AS INTEGER"))})};
            continue;
        }
        if (name.isWord("COALESCE") && a.size() >= 2 && columnReference(a[0])) {
            // NVL(column, 0): Oracle gives the column's type, converting the number to a text
            // for a text column; the server refuses to match the two ("COALESCE types
            // character varying and integer cannot be matched"). Written as a literal of no
            // type, the number takes the column's type: the same number for a number column.
            for (size_t k = 1; k < a.size(); ++k) {
                const bool minus = a[k].size() == 2 && a[k][0].isPunct("-");
                if (a[k].size() != (minus ? 2u : 1u) || a[k].back().group || a[k].back().tok.kind != Token::Number) continue;
                a[k] = Nodes{str((minus ? QStringLiteral("-") : QString()) + a[k].back().tok.text)};
            }
            args.kids = joinCommas(a);
            continue;
        }
        if (name.isWord("REPLACE") && (a.size() == 2 || a.size() == 3)) {
            // Oracle's REPLACE: no replacement (or NULL) removes the text, a NULL text to look
            // for leaves the value as it is, and an empty result is NULL; the server's gives
            // NULL for a NULL argument ("REPLACE(cep, '-', NULL)" joined no postal code).
            auto text = [](const Nodes& x) { return Nodes{word(QStringLiteral("ORA_TXT")), group(x)}; };
            const bool literal = a[1].size() == 1 && !a[1][0].group && a[1][0].tok.kind == Token::String && !a[1][0].tok.text.isEmpty();
            Nodes with{str(QString())};
            if (a.size() == 3)
                with = Nodes{word(QStringLiteral("COALESCE")), group(Nodes{group(text(a[2])), punct(QStringLiteral(",")), str(QString())})};
            Nodes core{word(QStringLiteral("REPLACE")),
                       group(joinCommas({text(a[0]), literal ? a[1] : text(a[1]), with}))};
            if (!literal)
                core = Nodes{word(QStringLiteral("COALESCE")), group(Nodes{group(core), punct(QStringLiteral(",")), group(text(a[0]))})};
            const Nodes c{word(QStringLiteral("NULLIF")), group(Nodes{group(core), punct(QStringLiteral(",")), str(QString())})};
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i + 2));
            nodes.insert(nodes.begin() + long(i), c.begin(), c.end());
            continue;
        }
        if (name.isWord("ORA_CONCAT")) {
            // '||' treats NULL as an empty text, and an empty result is NULL.
            std::vector<Nodes> texts;
            for (const Nodes& x : a) texts.push_back(Nodes{word(QStringLiteral("ORA_TXT")), group(x)});
            Nodes c{word(QStringLiteral("NULLIF")),
                    group(Nodes{word(QStringLiteral("CONCAT")), group(joinCommas(texts)), punct(QStringLiteral(",")),
                                str(QString())})};
            nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i + 2));
            nodes.insert(nodes.begin() + long(i), c.begin(), c.end());
            continue;
        }
        if (name.isWord("ORA_LISTAGG") && a.size() >= 2) {
            // ORA_LISTAGG(x, sep, key, 'A' | 'D', ...): STRING_AGG with its ORDER BY.
            Nodes inner{word(QStringLiteral("ORA_TXT")), group(a[0]), punct(QStringLiteral(",")),
                        word(QStringLiteral("COALESCE")), group(Nodes{group(a[1]), punct(QStringLiteral(",")), str(QString())})};
            for (size_t k = 2; k + 1 < a.size(); k += 2) {
                inner.push_back(k == 2 ? word(QStringLiteral("ORDER BY")) : punct(QStringLiteral(",")));
                inner.push_back(group(a[k]));
                const bool desc = a[k + 1].size() == 1 && a[k + 1][0].tok.text == QLatin1String("D");
                inner.push_back(word(desc ? QStringLiteral("DESC NULLS FIRST") : QStringLiteral("ASC NULLS LAST")));
            }
            name.tok.text = QStringLiteral("STRING_AGG");
            args.kids = inner;
            continue;
        }
    }
}

// TRIM('  '), LTRIM, RTRIM and TRANSLATE that leave no character: Oracle's empty text is
// NULL, the server's is a text ("NVL(TRIM(endereco || ' ' || numero), ' ')" gave '' for a
// carrier without an address, where Oracle and the file give ' ').
void nullWhenEmpty(Nodes& nodes)
{
    static const char* const functions[] = {"TRIM", "BTRIM", "LTRIM", "RTRIM", "TRANSLATE"};
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isAnyWord(functions) || !nodes[i + 1].group || (i > 0 && nodes[i - 1].isPunct("."))) continue;
        const Nodes c{word(QStringLiteral("NULLIF")),
                      group(Nodes{nodes[i], nodes[i + 1], punct(QStringLiteral(",")), str(QString())})};
        nodes.erase(nodes.begin() + long(i), nodes.begin() + long(i + 2));
        nodes.insert(nodes.begin() + long(i), c.begin(), c.end());
    }
}

// A number literal, signed or not, at nodes[i] ("7", "-", "7"): its length in nodes, or 0.
size_t numberAt(const Nodes& nodes, size_t i)
{
    if (i < nodes.size() && !nodes[i].group && nodes[i].tok.kind == Token::Number) return 1;
    if (i + 1 < nodes.size() && nodes[i].isPunct("-") && !nodes[i + 1].group && nodes[i + 1].tok.kind == Token::Number)
        return 2;
    return 0;
}

Node untypedNumber(const Nodes& nodes, size_t i, size_t length)
{
    return str(length == 2 ? u'-' + nodes[i + 1].tok.text : nodes[i].tok.text);
}

// The column named by nodes[first..last] alone: not part of a longer name or expression.
bool columnBetween(const Nodes& nodes, size_t first, size_t last)
{
    if (first > 0 && (nodes[first - 1].isPunct(".") || nodes[first - 1].isPunct("-") || nodes[first - 1].isPunct("+")
                      || nodes[first - 1].isPunct("*") || nodes[first - 1].isPunct("/") || nodes[first - 1].isPunct("||")))
        return false;
    if (last + 1 < nodes.size() && (nodes[last + 1].isPunct(".") || nodes[last + 1].group)) return false;
    return columnReference(Nodes(nodes.begin() + long(first), nodes.begin() + long(last + 1)));
}

// A column compared with numbers ("tipo_natureza IN (1, 2)", "codigo = 3"): Oracle converts a
// text column to a number; the server refused the comparison ("operator does not exist:
// character varying = integer"). The numbers go as literals of no type, which take the
// column's type: the same comparison for a number column, the texts compared for a text one.
void typeNumbersByTheirColumn(Nodes& nodes)
{
    static const char* const comparisons[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
    auto columnEndingAt = [&](size_t last) -> bool {
        for (size_t len : {size_t(5), size_t(3), size_t(1)})
            if (last + 1 >= len && columnBetween(nodes, last + 1 - len, last)) return true;
        return false;
    };
    auto columnStartingAt = [&](size_t first) -> bool {
        for (size_t len : {size_t(5), size_t(3), size_t(1)})
            if (first + len <= nodes.size() && columnBetween(nodes, first, first + len - 1)) return true;
        return false;
    };
    for (size_t i = 1; i + 1 < nodes.size(); ++i) {
        const Node& op = nodes[i];
        bool comparison = false;
        for (const char* c : comparisons)
            if (op.isPunct(c)) comparison = true;
        if (comparison) {
            if (const size_t n = numberAt(nodes, i + 1); n && columnEndingAt(i - 1)
                && !(i + 1 + n < nodes.size() && (nodes[i + 1 + n].isPunct("+") || nodes[i + 1 + n].isPunct("-")
                                                  || nodes[i + 1 + n].isPunct("*") || nodes[i + 1 + n].isPunct("/")
                                                  || nodes[i + 1 + n].isPunct("||")))) {
                const Node lit = untypedNumber(nodes, i + 1, n);
                nodes.erase(nodes.begin() + long(i + 1), nodes.begin() + long(i + 1 + n));
                nodes.insert(nodes.begin() + long(i + 1), lit);
            } else if (i >= 1 && !nodes[i - 1].group && nodes[i - 1].tok.kind == Token::Number && columnStartingAt(i + 1)
                       && (i < 2 || !(nodes[i - 2].isPunct("-") || nodes[i - 2].isPunct("+") || nodes[i - 2].isPunct("*")
                                      || nodes[i - 2].isPunct("/") || nodes[i - 2].isPunct("||") || nodes[i - 2].isPunct(".")))) {
                nodes[i - 1] = str(nodes[i - 1].tok.text);
            }
            continue;
        }
        if (op.isWord("IN") && nodes[i + 1].group && columnEndingAt(i - (i >= 2 && nodes[i - 1].isWord("NOT") ? 2 : 1))) {
            const std::vector<Nodes> items = splitCommas(nodes[i + 1].kids);
            bool numbers = !items.empty();
            for (const Nodes& x : items) numbers = numbers && numberAt(x, 0) == x.size();
            if (!numbers) continue;
            std::vector<Nodes> quoted;
            for (const Nodes& x : items) quoted.push_back(Nodes{untypedNumber(x, 0, x.size())});
            nodes[i + 1].kids = joinCommas(quoted);
        }
    }
}

bool startsSelect(const Node& n)
{
    return n.group && !n.kids.empty() && (n.kids[0].isWord("SELECT") || n.kids[0].isWord("WITH"));
}

// A subquery in a FROM without an alias gets one: the server wants it.
void nameSubqueries(Nodes& nodes)
{
    static int counter = 0;
    bool inFrom = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.isWord("FROM") || n.isWord("JOIN")) inFrom = true;
        else if (n.isWord("WHERE") || n.isWord("GROUP") || n.isWord("ORDER") || n.isWord("HAVING") || n.isWord("UNION")
                 || n.isWord("EXCEPT") || n.isWord("INTERSECT") || n.isWord("LIMIT") || n.isWord("SET") || n.isWord("ON"))
            inFrom = false;
        if (!inFrom || !startsSelect(n) || i == 0) continue;
        const Node& before = nodes[i - 1];
        if (!(before.isWord("FROM") || before.isWord("JOIN") || before.isPunct(","))) continue;
        const bool named = i + 1 < nodes.size() && !nodes[i + 1].group
                           && (nodes[i + 1].tok.kind == Token::Quoted
                               || (nodes[i + 1].tok.kind == Token::Word && !isClauseWord(nodes[i + 1])
                                   && !nodes[i + 1].isWord("JOIN") && !nodes[i + 1].isWord("LEFT")
                                   && !nodes[i + 1].isWord("RIGHT") && !nodes[i + 1].isWord("INNER")
                                   && !nodes[i + 1].isWord("CROSS") && !nodes[i + 1].isWord("FULL")
                                   && !nodes[i + 1].isWord("NATURAL") && !nodes[i + 1].isWord("ON")
                                   && !nodes[i + 1].isWord("MINUS")));
        if (!named) nodes.insert(nodes.begin() + long(i + 1), Node{Token{Token::Quoted, QStringLiteral("ora$q%1").arg(++counter)}, false, {}});
    }
}

// A date function's result plus a value of no type of its own ("TRUNC(SYSDATE) + :dias"):
// the server finds two operators, timestamp + interval and the layer's timestamp + numeric
// ("operator is not unique"); Oracle adds days, and a date plus a date is no Oracle. (Minus
// stays: date - date are days.)
void typeDaysAfterDates(Nodes& nodes)
{
    static const char* const dateFunctions[] = {"ORA_SYSDATE", "SYSDATE", "TRUNC", "TO_DATE", "ADD_MONTHS", "LAST_DAY"};
    for (size_t i = 0; i + 3 < nodes.size(); ++i) {
        if (!nodes[i].isAnyWord(dateFunctions) || !nodes[i + 1].group) continue;
        if (!nodes[i + 2].isPunct("+")) continue;
        // A number as the session writes it ('10,5'), as Oracle reads a text added to a date.
        if (Node* b = bindAt(nodes, i + 3); b && !b->tok.text.contains(u':'))
            b->tok.text = QStringLiteral("ORA_NUMBER_CMP(%1)").arg(b->tok.text);
    }
}

// The items of the select list of an arm "SELECT [DISTINCT] a, b FROM ...".
std::vector<Nodes> selectItems(const Nodes& arm)
{
    size_t i = 0;
    if (arm.empty() || !arm[0].isWord("SELECT")) return {};
    ++i;
    if (i < arm.size() && (arm[i].isWord("DISTINCT") || arm[i].isWord("ALL") || arm[i].isWord("UNIQUE"))) ++i;
    size_t end = i;
    while (end < arm.size() && !arm[end].isWord("FROM")) ++end;
    return splitCommas(Nodes(arm.begin() + long(i), arm.begin() + long(end)));
}

bool bareNull(const Nodes& item) { return !item.empty() && item[0].isWord("NULL") && item.size() <= 3; }

// SELECT NULL x ... UNION ALL SELECT NULL ... UNION ALL SELECT 5 ...: the server settles a
// union's column types pair by pair from the left, two NULLs making a text that the number
// then does not match ("UNION types text and numeric cannot be matched"), where Oracle takes
// the type of the first arm that has one. Nested from the right, A UNION ALL (B UNION ALL C),
// each NULL meets the type of the arms after it; a chain of one operator gives the same rows
// in the same order. Only where the first two arms have a NULL in the same place.
void nestUnionsFromTheRight(Nodes& nodes)
{
    std::vector<size_t> ops;
    bool all = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isWord("INTERSECT") || nodes[i].isWord("EXCEPT") || nodes[i].isWord("MINUS")) return;
        if (!nodes[i].isWord("UNION")) continue;
        const bool a = i + 1 < nodes.size() && nodes[i + 1].isWord("ALL");
        if (!ops.empty() && a != all) return;
        all = a;
        ops.push_back(i);
    }
    if (ops.size() < 2) return;
    size_t end = nodes.size();
    for (size_t i = ops.back(); i < nodes.size(); ++i)
        if (nodes[i].isWord("ORDER") || nodes[i].isWord("LIMIT") || nodes[i].isWord("OFFSET") || nodes[i].isWord("FETCH")
            || nodes[i].isWord("FOR")) {
            end = i;
            break;
        }
    const size_t opLength = all ? 2 : 1;
    std::vector<Nodes> arms;
    size_t from = 0;
    for (size_t op : ops) {
        arms.emplace_back(nodes.begin() + long(from), nodes.begin() + long(op));
        from = op + opLength;
    }
    arms.emplace_back(nodes.begin() + long(from), nodes.begin() + long(end));
    const std::vector<Nodes> first = selectItems(arms[0]);
    const std::vector<Nodes> second = selectItems(arms[1]);
    bool needed = false;
    for (size_t k = 0; k < first.size() && k < second.size() && !needed; ++k)
        needed = bareNull(first[k]) && bareNull(second[k]);
    if (!needed) return;
    const Nodes op(nodes.begin() + long(ops[0]), nodes.begin() + long(ops[0] + opLength));
    Nodes tail = arms.back();
    for (size_t k = arms.size() - 1; k-- > 1;) {
        Nodes t = arms[k];
        t.insert(t.end(), op.begin(), op.end());
        t.push_back(group(tail));
        tail = std::move(t);
    }
    Nodes out = arms[0];
    out.insert(out.end(), op.begin(), op.end());
    out.push_back(group(tail));
    out.insert(out.end(), nodes.begin() + long(end), nodes.end());
    nodes = std::move(out);
}

void rewriteLevel(Nodes& nodes)
{
    // The unions nested first: the groups the nesting makes hold arms of this level, whose
    // calls are rewritten with the groups below (nested after them, the arms after the first
    // kept Oracle's calls, "function ora_concat(...) does not exist").
    nestUnionsFromTheRight(nodes);
    for (Node& n : nodes)
        if (n.group) rewriteLevel(n.kids);
    rewriteCalls(nodes);
    nullWhenEmpty(nodes);
    typeNumbersByTheirColumn(nodes);
    typeDaysAfterDates(nodes);
    nameSubqueries(nodes);
    for (size_t i = 0; i + 2 < nodes.size(); ++i) {
        // LIMIT -1 (no limit, before an OFFSET).
        if (nodes[i].isWord("LIMIT") && nodes[i + 1].isPunct("-") && nodes[i + 2].tok.text == QLatin1String("1")) {
            nodes[i + 1] = word(QStringLiteral("ALL"));
            nodes.erase(nodes.begin() + long(i + 2));
        }
    }
    for (size_t i = 0; i + 2 < nodes.size(); ++i) {
        // FOR UPDATE OF a.col: the server names the table (a); OF col alone locks them all.
        if (!(nodes[i].isWord("FOR") && nodes[i + 1].isWord("UPDATE") && nodes[i + 2].isWord("OF"))) continue;
        size_t k = i + 3;
        Nodes tables;
        while (k < nodes.size() && !nodes[k].isWord("NOWAIT") && !nodes[k].isWord("SKIP") && !nodes[k].isWord("WAIT")) {
            if (nodes[k].isName() && k + 1 < nodes.size() && nodes[k + 1].isPunct(".")) {
                if (!tables.empty()) tables.push_back(punct(QStringLiteral(",")));
                tables.push_back(nodes[k]);
            }
            ++k;
        }
        nodes.erase(nodes.begin() + long(i + 2), nodes.begin() + long(k));
        if (!tables.empty()) {
            tables.insert(tables.begin(), word(QStringLiteral("OF")));
            nodes.insert(nodes.begin() + long(i + 2), tables.begin(), tables.end());
        }
        break;
    }
}

// CREATE INDEX ... ON t (CASE ... END, col): the server wants an expression among the
// indexed columns in parentheses of its own.
void parenthesizeIndexExpressions(Nodes& nodes)
{
    for (size_t i = 0; i + 2 < nodes.size(); ++i) {
        if (!nodes[i].isWord("ON")) continue;
        size_t g = i + 1;
        while (g < nodes.size() && !nodes[g].group) ++g;
        if (g >= nodes.size()) return;
        std::vector<Nodes> items = splitCommas(nodes[g].kids);
        bool changed = false;
        for (Nodes& item : items) {
            // A column: name[.name...], perhaps with ASC or DESC.
            size_t names = 0;
            if (!item.empty() && item[0].isName()) {
                names = 1;
                while (names + 1 < item.size() && item[names].isPunct(".") && item[names + 1].isName()) names += 2;
            }
            const bool plain = names > 0
                               && (names == item.size()
                                   || (names + 1 == item.size() && (item[names].isWord("ASC") || item[names].isWord("DESC"))));
            if (plain || (item.size() == 1 && item[0].group)) continue;
            item = Nodes{group(item)};
            changed = true;
        }
        if (changed) nodes[g].kids = joinCommas(items);
        return;
    }
}

// What an unquoted Oracle name is: upper-case letters, digits, _, $ and #, starting with a letter.
bool upperCaseName(const QString& name)
{
    if (name.isEmpty() || !(name.front() >= u'A' && name.front() <= u'Z')) return false;
    for (QChar c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#')) return false;
    return true;
}

bool isBind(const Node& n) { return !n.group && n.tok.kind == Token::Word && n.tok.text.startsWith(u'$'); }

// nodes[i] is IS followed by NULL or NOT NULL.
bool isNullTest(const Nodes& nodes, size_t i)
{
    if (i >= nodes.size() || !nodes[i].isWord("IS")) return false;
    if (i + 1 < nodes.size() && nodes[i + 1].isWord("NULL")) return true;
    return i + 2 < nodes.size() && nodes[i + 1].isWord("NOT") && nodes[i + 2].isWord("NULL");
}

// The bind at nodes[i], alone or alone in parentheses.
Node* bindAt(Nodes& nodes, size_t i)
{
    Node& n = nodes[i];
    if (isBind(n)) return &n;
    return n.group && n.kids.size() == 1 && isBind(n.kids[0]) ? &n.kids[0] : nullptr;
}

void typeNullTested(Nodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (Node* b = bindAt(nodes, i)) {
            if (isNullTest(nodes, i + 1)) b->tok.text += QStringLiteral("::text");
        } else if (nodes[i].group) {
            typeNullTested(nodes[i].kids);
        }
    }
}

// "$n IS [NOT] NULL" gives the server nothing to tell the value's type by, and where it
// comes first the server gives up on the value ("could not determine data type of
// parameter"), whatever follows (":x IS NULL OR TO_CHAR(col) = :x"): Oracle asks none. The
// test reads the value as text, null exactly when it is; a value of no type of its own is
// then a text everywhere (the comparisons with number columns convert it, ORA_NUMBER_CMP).
void typeLoneNullTests(Nodes& nodes)
{
    typeNullTested(nodes);
}

} // namespace

QString postgresSql(const QString& sql, const QSet<QString>& schemas)
{
    if (sql.isEmpty()) return sql;
    std::vector<Token> toks;
    for (const Token& t : tokenize(sql))
        if (t.kind != Token::Space) toks.push_back(t);
    std::vector<Token> out;
    out.reserve(toks.size());
    for (size_t i = 0; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.isPunct("?") && i + 1 < toks.size() && toks[i + 1].kind == Token::Number) {
            out.push_back(Token{Token::Word, u'$' + toks[++i].text});
            continue;
        }
        if (t.kind == Token::Quoted) {
            const qsizetype dot = t.text.indexOf(u'.');
            const bool label = i > 0 && toks[i - 1].isWord("AS");   // a column's name, as written
            if (dot > 0 && !label && schemas.contains(t.text.left(dot).toUpper())) {
                // The table "schema.table" is the server's schema.table; as the qualifier of
                // a column or the alias of a subquery the table's bare name, which the server
                // accepts for a table named without an alias.
                const bool bare = (i + 1 < toks.size() && toks[i + 1].isPunct(".")) || (i > 0 && toks[i - 1].isPunct(")"));
                if (!bare) {
                    out.push_back(Token{Token::Quoted, t.text.left(dot)});
                    out.push_back(Token{Token::Punct, QStringLiteral(".")});
                }
                out.push_back(Token{Token::Quoted, t.text.mid(dot + 1)});
                continue;
            }
        }
        if (t.kind == Token::Quoted && upperCaseName(t.text)) {
            // "NOME" is Oracle's NOME: the name an unquoted alias or column has there. The
            // server folds unquoted names to lower case, so it names them "nome".
            out.push_back(Token{Token::Quoted, t.text.toLower()});
            continue;
        }
        if (t.isWord("temp") && i + 1 < toks.size() && toks[i + 1].isPunct(".")) {
            out.push_back(Token{Token::Word, QStringLiteral("pg_temp")});
            continue;
        }
        out.push_back(t);
    }
    Nodes nodes = tree(out);
    const bool tableDefinition = startsWith(nodes, {"CREATE", "TABLE"}) || startsWith(nodes, {"ALTER", "TABLE"})
                                 || startsWith(nodes, {"CREATE", "GLOBAL", "TEMPORARY", "TABLE"});
    if (tableDefinition) rewriteTypes(nodes);
    // CREATE [UNIQUE] INDEX schema.name ON ...: the index lives in its table's schema.
    const size_t indexName = startsWith(nodes, {"CREATE", "UNIQUE", "INDEX"}) ? 3 : startsWith(nodes, {"CREATE", "INDEX"}) ? 2 : 0;
    if (indexName && indexName + 2 < nodes.size() && nodes[indexName + 1].isPunct(".") && nodes[indexName + 2].isName())
        nodes.erase(nodes.begin() + long(indexName), nodes.begin() + long(indexName + 2));
    if (indexName) parenthesizeIndexExpressions(nodes);
    rewriteLevel(nodes);
    typeLoneNullTests(nodes);
    return renderNodes(nodes);
}

void finishForPostgres(Translation& t, const QSet<QString>& schemas)
{
    for (Step& s : t.steps) s.sql = withProgramMarks(s.sql, postgresSql(s.sql, schemas));
}

} // namespace platform::db::dialect
