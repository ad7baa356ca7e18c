// Implicit conversions of the texts compared with NUMBER and DATE columns.
#include "platform/db/DialectTranslator.h"

namespace platform::db::dialect {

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
        else if (m_levelAliases.contains(upperCase(q.tok.text))) table = m_levelAliases.value(upperCase(q.tok.text));
        else table = m_aliases.value(upperCase(q.tok.text));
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

namespace {

constexpr size_t npos = std::string::npos;

// A bind or a text literal.
bool isValue(const Node& n)
{
    return !n.group && (n.tok.kind == Token::String || (n.tok.kind == Token::Word && n.tok.text.startsWith(u'?')));
}

bool isComparison(const Node& n)
{
    static const char* const ops[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
    for (const char* o : ops)
        if (n.isPunct(o)) return true;
    return false;
}

// A node after an operand that makes it part of a larger expression.
bool continuesOperand(const Node& n)
{
    static const char* const ops[] = {"+", "-", "*", "/", "||", "."};
    for (const char* o : ops)
        if (n.isPunct(o)) return true;
    return n.group;
}

// The column reference that ends at `last`: its first node, or npos.
size_t referenceEndingAt(const Nodes& nodes, size_t last)
{
    if (!nodes[last].isName() || nodes[last].tok.text.startsWith(u'?')) return npos;
    size_t first = last;
    while (first >= 2 && nodes[first - 1].isPunct(".") && nodes[first - 2].isName()) first -= 2;
    // Part of a product or a concatenation: not the column alone.
    if (first > 0 && (nodes[first - 1].isPunct("*") || nodes[first - 1].isPunct("/") || nodes[first - 1].isPunct("||")))
        return npos;
    return first;
}

// The column reference that starts at `first`: its last node, or npos.
size_t referenceStartingAt(const Nodes& nodes, size_t first)
{
    if (first >= nodes.size() || !nodes[first].isName() || nodes[first].tok.text.startsWith(u'?')) return npos;
    size_t last = first;
    while (last + 2 < nodes.size() && nodes[last + 1].isPunct(".") && nodes[last + 2].isName()) last += 2;
    if (last + 1 < nodes.size() && continuesOperand(nodes[last + 1])) return npos;
    return last;
}

// The value at `at` goes through the conversion of a DATE ('D') or NUMBER ('N') column.
Nodes conversionOf(const Node& value, char cls)
{
    return Nodes{word(cls == 'D' ? QStringLiteral("ORA_DATE_CMP") : QStringLiteral("ORA_NUMBER_CMP")), group({value})};
}

void wrapConversion(Nodes& nodes, size_t at, char cls)
{
    Nodes call = conversionOf(nodes[at], cls);
    nodes[at] = call[1];
    nodes.insert(nodes.begin() + long(at), call[0]);
}

} // namespace

// Aliases of the tables in this level's FROM: a subquery's own tables come first.
void Translator::noteLevelAliases(const Nodes& nodes)
{
    m_levelAliases.clear();
    for (size_t k = 1; k + 1 < nodes.size(); ++k) {
        const Node& t = nodes[k];
        const bool table = !t.group
            && ((t.tok.kind == Token::Quoted && m_tables.contains(t.tok.text))
                || (t.tok.kind == Token::Word && (nodes[k - 1].isWord("FROM") || nodes[k - 1].isWord("JOIN"))
                    && m_tables.contains(lowerCase(t.tok.text))));
        if (!table || (k + 1 < nodes.size() && nodes[k + 1].isPunct("."))) continue;
        size_t a = k + 1;
        if (nodes[a].isWord("AS")) ++a;
        if (a >= nodes.size() || nodes[a].group || nodes[a].tok.kind != Token::Word) continue;
        if (a + 1 < nodes.size() && (nodes[a + 1].isPunct(".") || nodes[a + 1].group)) continue;
        const QString alias = upperCase(nodes[a].tok.text);
        if (m_aliases.value(alias).isNull() && !m_aliases.contains(alias)) continue;   // not an alias
        m_levelAliases.insert(alias, t.tok.kind == Token::Quoted ? t.tok.text : lowerCase(t.tok.text));
    }
}

// A call giving a DATE that ends at `last` (TRUNC(d), SYSDATE, ADD_MONTHS(d, 1)), alone.
bool Translator::isDateCallEndingAt(const Nodes& nodes, size_t last)
{
    if (last < 1 || !nodes[last].group || !nodes[last - 1].isName()) return false;
    if (last >= 2 && (nodes[last - 2].isPunct(".") || nodes[last - 2].isPunct("*") || nodes[last - 2].isPunct("/")
                      || nodes[last - 2].isPunct("||") || nodes[last - 2].isPunct("+") || nodes[last - 2].isPunct("-")))
        return false;
    return isDateExpr(Nodes{nodes[last - 1], nodes[last]});
}

// "column op value" or "value op column" around the comparison at i; returns the index to
// go on from.
size_t Translator::convertComparison(Nodes& nodes, size_t i)
{
    if (i + 1 >= nodes.size()) return i;
    // column op value
    if (isValue(nodes[i + 1]) && (i + 2 >= nodes.size() || !continuesOperand(nodes[i + 2]))) {
        if (isDateCallEndingAt(nodes, i - 1)) {
            wrapConversion(nodes, i + 1, 'D');
            return i + 1;
        }
        const size_t first = referenceEndingAt(nodes, i - 1);
        if (first == npos) return i;
        if (const char cls = referenceClass(nodes, first, i - 1)) {
            wrapConversion(nodes, i + 1, cls);
            return i + 1;
        }
        return i;
    }
    // value op column
    if (isValue(nodes[i - 1]) && (i < 2 || !continuesOperand(nodes[i - 2]))) {
        if (i + 2 < nodes.size() && nodes[i + 1].isName() && nodes[i + 2].group
            && (i + 3 >= nodes.size() || !continuesOperand(nodes[i + 3]))
            && isDateExpr(Nodes{nodes[i + 1], nodes[i + 2]})) {
            wrapConversion(nodes, i - 1, 'D');
            return i + 1;
        }
        const size_t last = referenceStartingAt(nodes, i + 1);
        if (last == npos) return i;
        if (const char cls = referenceClass(nodes, i + 1, last)) {
            wrapConversion(nodes, i - 1, cls);
            return i + 1;
        }
    }
    return i;
}

// The class of the column before "[NOT] BETWEEN" or "[NOT] IN" at i, or 0.
char Translator::classBefore(const Nodes& nodes, size_t i)
{
    size_t refLast = i - 1;
    if (nodes[refLast].isWord("NOT")) {
        if (refLast == 0) return 0;
        --refLast;
    }
    const size_t first = referenceEndingAt(nodes, refLast);
    if (first == npos) return 0;
    return referenceClass(nodes, first, refLast);
}

// column BETWEEN low AND high; the high end first, so that the low one keeps its place.
void Translator::convertBetween(Nodes& nodes, size_t i, char cls)
{
    if (i + 3 >= nodes.size() || !nodes[i + 2].isWord("AND")) return;
    const bool highPlain = i + 4 >= nodes.size() || !continuesOperand(nodes[i + 4]);
    if (isValue(nodes[i + 3]) && highPlain) wrapConversion(nodes, i + 3, cls);
    if (isValue(nodes[i + 1])) wrapConversion(nodes, i + 1, cls);
}

// column IN (a, b, ...): each value alone.
void Translator::convertInList(Nodes& nodes, size_t i, char cls)
{
    std::vector<Nodes> items = splitCommas(nodes[i + 1].kids);
    bool changed = false;
    for (Nodes& item : items)
        if (item.size() == 1 && isValue(item[0])) {
            item = conversionOf(item[0], cls);
            changed = true;
        }
    if (changed) nodes[i + 1].kids = joinCommas(items);
}

// Oracle compares a NUMBER or DATE column with a text by converting the text with the
// session's settings ("12,5", "31/12/2023"); SQLite would compare a text with a number and
// never match. A bind or text literal compared with such a column (=, <>, <, <=, >, >=,
// BETWEEN, IN) goes through the same conversion as a text written into the column: a
// number or date passes unchanged, a text that is not one fails with Oracle's error.
void Translator::rewriteImplicitConversions(Nodes& nodes)
{
    noteLevelAliases(nodes);
    for (size_t i = 1; i < nodes.size(); ++i) {
        if (isComparison(nodes[i])) {
            i = convertComparison(nodes, i);
            continue;
        }
        const bool between = nodes[i].isWord("BETWEEN");
        const bool in = nodes[i].isWord("IN") && i + 1 < nodes.size() && nodes[i + 1].group;
        if (!between && !in) continue;
        const char cls = classBefore(nodes, i);
        if (!cls) continue;
        if (between) convertBetween(nodes, i, cls);
        else convertInList(nodes, i, cls);
    }
}

} // namespace platform::db::dialect
