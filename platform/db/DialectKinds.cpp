// Kinds of computed select columns (SQLite gives a declared type only for plain columns).
#include "platform/db/DialectTranslator.h"

namespace platform::db::dialect {

namespace {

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

bool isSetOperator(const Node& n)
{
    return n.isWord("UNION") || n.isWord("INTERSECT") || n.isWord("EXCEPT") || n.isWord("MINUS");
}

bool hasSelect(const Nodes& nodes)
{
    for (const Node& n : nodes)
        if (n.isWord("SELECT")) return true;
    return false;
}

// The arms of a compound select, split at its set operators (one arm for a plain select).
std::vector<Nodes> armsOf(const Nodes& nodes)
{
    std::vector<Nodes> arms(1);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (isSetOperator(nodes[i])) {
            arms.emplace_back();
            if (i + 1 < nodes.size() && (nodes[i + 1].isWord("ALL") || nodes[i + 1].isWord("DISTINCT"))) ++i;
            continue;
        }
        arms.back().push_back(nodes[i]);
    }
    return arms;
}

// The items of the top-level select list, each without its alias.
std::vector<Nodes> selectList(const Nodes& nodes)
{
    size_t i = 0;
    while (i < nodes.size() && !nodes[i].isWord("SELECT")) ++i;
    if (i == nodes.size()) return {};
    ++i;
    if (i < nodes.size() && (nodes[i].isWord("DISTINCT") || nodes[i].isWord("ALL") || nodes[i].isWord("UNIQUE"))) ++i;
    size_t end = i;
    while (end < nodes.size() && !nodes[end].isWord("FROM")) ++end;
    std::vector<Nodes> items = splitCommas(Nodes(nodes.begin() + long(i), nodes.begin() + long(end)));
    for (Nodes& item : items) {
        if (item.size() >= 2 && item[item.size() - 2].isWord("AS")) item.resize(item.size() - 2);
        else if (item.size() >= 2 && item.back().isName() && !item[item.size() - 2].isPunct(".")
                 && !item[item.size() - 2].isPunct("+") && !item[item.size() - 2].isPunct("-")
                 && !item[item.size() - 2].isPunct("*") && !item[item.size() - 2].isPunct("/"))
            item.pop_back();
    }
    return items;
}

bool isPlainColumn(const Nodes& item)
{
    return (item.size() == 1 && item[0].isName()) || (item.size() == 3 && item[1].isPunct("."));
}

// "SELECT * FROM (subquery) [alias] ...": the subquery, else nullptr.
const Nodes* starOverSubquery(const Nodes& nodes, const std::vector<Nodes>& items)
{
    if (items.size() != 1) return nullptr;
    const Nodes& star = items[0];
    const bool isStar = (star.size() == 1 && star[0].isPunct("*"))
        || (star.size() == 3 && star[0].isName() && star[1].isPunct(".") && star[2].isPunct("*"));
    if (!isStar) return nullptr;
    size_t i = 0;
    while (i < nodes.size() && !nodes[i].isWord("FROM")) ++i;
    if (i + 1 >= nodes.size() || !nodes[i + 1].group || !hasSelect(nodes[i + 1].kids)) return nullptr;
    size_t k = i + 2;
    if (k < nodes.size() && nodes[k].isWord("AS")) ++k;
    if (k < nodes.size() && nodes[k].isName() && !isClauseWord(nodes[k])) ++k;
    // Joined with another table the columns are not the subquery's alone.
    if (k < nodes.size() && !isClauseWord(nodes[k])) return nullptr;
    return &nodes[i + 1].kids;
}

} // namespace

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
        const QString up = upperCase(n.tok.text);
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
        const FieldKind k = columnReferenceKind(item);
        if (k != FieldKind::Unknown) return k;
    }
    if (item.size() == 1 && item[0].isName()) return columnReferenceKind(item);
    // A scalar subquery: the kind of its column.
    if (item.size() == 1 && item[0].group && hasSelect(item[0].kids)) {
        bool known = true;
        const std::vector<FieldKind> kinds = selectKinds(item[0].kids, known);
        return kinds.empty() ? FieldKind::Unknown : kinds[0];
    }
    if (item.size() == 2 && item[0].isName() && item[1].group) {
        static const QSet<QString> text = {
            QStringLiteral("ORA_CONCAT"), QStringLiteral("CONCAT"), QStringLiteral("TO_CHAR"), QStringLiteral("SUBSTR"),
            QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("LPAD"),
            QStringLiteral("RPAD"), QStringLiteral("TRIM"), QStringLiteral("LTRIM"), QStringLiteral("RTRIM"),
            QStringLiteral("REPLACE"), QStringLiteral("TRANSLATE"), QStringLiteral("CHR"), QStringLiteral("ORA_USER"),
            QStringLiteral("ORA_DATE_TO_CHAR"), QStringLiteral("ORA_LISTAGG")};
        static const QSet<QString> integer = {QStringLiteral("COUNT"), QStringLiteral("LENGTH"), QStringLiteral("INSTR"),
                                              QStringLiteral("ORA_NEXTVAL"), QStringLiteral("ORA_CURRVAL"), QStringLiteral("ORA_ROWSEQ"),
                                              QStringLiteral("ORA_UID"), QStringLiteral("ASCII"), QStringLiteral("ORA_EXTRACT")};
        static const QSet<QString> real = {QStringLiteral("AVG"), QStringLiteral("TO_NUMBER"), QStringLiteral("MONTHS_BETWEEN"),
                                           QStringLiteral("ROUND"), QStringLiteral("TRUNC"), QStringLiteral("MOD"),
                                           QStringLiteral("POWER"), QStringLiteral("SQRT"), QStringLiteral("FLOOR"),
                                           QStringLiteral("CEIL"), QStringLiteral("ABS"), QStringLiteral("SIGN"),
                                           QStringLiteral("REMAINDER")};
        static const QSet<QString> firstArg = {QStringLiteral("SUM"), QStringLiteral("MAX"), QStringLiteral("MIN"),
                                               QStringLiteral("COALESCE"), QStringLiteral("NVL"), QStringLiteral("GREATEST"),
                                               QStringLiteral("LEAST")};
        const QString up = upperCase(item[0].tok.text);
        if (up == QLatin1String("CAST")) {
            // CAST(x AS type): the kind of the type named.
            const Nodes& inner = item[1].kids;
            for (size_t k = 1; k + 1 < inner.size(); ++k)
                if (inner[k].isWord("AS"))
                    return kindOfDeclaredType(renderNodes(Nodes(inner.begin() + long(k) + 1, inner.end())));
            return FieldKind::Unknown;
        }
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
    if (item.size() >= 2 && item.front().isWord("CASE") && item.back().isWord("END")) {
        // CASE ... END: the kind of its results (after THEN and ELSE), never of its
        // conditions: "WHEN NVL(x, -1) = -1 THEN 'A'" is a text.
        std::vector<Nodes> results;
        Nodes* current = nullptr;
        int depth = 0;
        for (size_t k = 1; k + 1 < item.size(); ++k) {
            const Node& n = item[k];
            if (n.isWord("CASE")) ++depth;
            if (n.isWord("END") && depth > 0) {
                --depth;
                if (current) current->push_back(n);
                continue;
            }
            if (depth == 0 && (n.isWord("THEN") || n.isWord("ELSE"))) {
                results.emplace_back();
                current = &results.back();
                continue;
            }
            if (depth == 0 && n.isWord("WHEN")) {
                current = nullptr;
                continue;
            }
            if (current) current->push_back(n);
        }
        for (const Nodes& r : results) {
            if (r.size() == 1 && r[0].isWord("NULL")) continue;
            const FieldKind k = inferKind(r);
            if (k != FieldKind::Unknown) return k;
        }
        return FieldKind::Unknown;
    }
    for (const Node& n : item)
        if (n.isPunct("+") || n.isPunct("-") || n.isPunct("*") || n.isPunct("/")) return FieldKind::Float;
    return FieldKind::Unknown;
}

// The declared kind of a column reference ("col", "alias.col", "schema.table" quoted then
// ".col"): through the alias or the tables of the select it stands in, else the tables of the
// statement that have such a column, when they agree.
FieldKind Translator::columnReferenceKind(const Nodes& item)
{
    const QString column = item.back().tok.text;
    if (item.size() == 3) {
        const Node& q = item[0];
        const QString up = upperCase(q.tok.text);
        const QString table = q.tok.kind == Token::Quoted && m_tables.contains(q.tok.text)
            ? q.tok.text : m_armAliases.value(up, m_aliases.value(up));
        if (!table.isEmpty()) {
            const FieldKind k = kindOfDeclaredType(m_ctx.columnType(table, column));
            if (k != FieldKind::Unknown) return k;
        }
    } else {
        for (const QString& t : std::as_const(m_armTables)) {
            const FieldKind k = kindOfDeclaredType(m_ctx.columnType(t, column));
            if (k != FieldKind::Unknown) return k;
        }
    }
    // Else every table of the statement that has such a column must agree on its kind: a column
    // of a derived table, named in two tables of different kinds, stays unknown rather than
    // taking the kind of whichever table the set happens to give first.
    FieldKind found = FieldKind::Unknown;
    for (const QString& t : std::as_const(m_tables)) {
        const FieldKind k = kindOfDeclaredType(m_ctx.columnType(t, column));
        if (k == FieldKind::Unknown) continue;
        if (found != FieldKind::Unknown && k != found) return FieldKind::Unknown;
        found = k;
    }
    return found;
}

// The tables a select (one arm) reads at its own level, with their aliases.
void Translator::noteArmTables(const Nodes& arm)
{
    m_armTables.clear();
    m_armAliases.clear();
    for (size_t k = 0; k < arm.size(); ++k) {
        const Node& t = arm[k];
        if (t.group) continue;
        QString table;
        if (t.tok.kind == Token::Quoted && m_tables.contains(t.tok.text)) table = t.tok.text;
        else if (t.tok.kind == Token::Word && k > 0
                 && (arm[k - 1].isWord("FROM") || arm[k - 1].isWord("JOIN") || arm[k - 1].isPunct(","))
                 && m_tables.contains(lowerCase(t.tok.text)))
            table = lowerCase(t.tok.text);
        if (table.isEmpty() || (k + 1 < arm.size() && arm[k + 1].isPunct("."))) continue;
        m_armTables << table;
        size_t a = k + 1;
        if (a < arm.size() && arm[a].isWord("AS")) ++a;
        if (a < arm.size() && !arm[a].group && arm[a].tok.kind == Token::Word && m_aliases.contains(upperCase(arm[a].tok.text)))
            m_armAliases.insert(upperCase(arm[a].tok.text), table);
    }
}

// The kinds of every column of one select, plain columns included.
std::vector<FieldKind> Translator::armKinds(const Nodes& arm, bool& known)
{
    const std::vector<Nodes> items = selectList(arm);
    if (const Nodes* sub = starOverSubquery(arm, items)) return selectKinds(*sub, known);
    const QStringList savedTables = m_armTables;
    const QHash<QString, QString> savedAliases = m_armAliases;
    noteArmTables(arm);
    std::vector<FieldKind> kinds;
    for (const Nodes& item : items) {
        if (!item.empty() && item.back().isPunct("*")) known = false;   // columns not counted here
        kinds.push_back(inferKind(item));
    }
    m_armTables = savedTables;
    m_armAliases = savedAliases;
    return kinds;
}

// The kinds of the columns of a select, from every arm of a compound one: a column is as
// wide as the widest of its arms (widerKind). `known` turns false when an arm's columns
// cannot be counted (a '*' over a table).
std::vector<FieldKind> Translator::selectKinds(const Nodes& nodes, bool& known)
{
    std::vector<FieldKind> kinds;
    bool first = true;
    for (const Nodes& arm : armsOf(nodes)) {
        std::vector<FieldKind> k = armKinds(arm, known);
        if (first) kinds = std::move(k);
        else
            for (size_t c = 0; c < kinds.size() && c < k.size(); ++c) kinds[c] = widerKind(kinds[c], k[c]);
        first = false;
    }
    return kinds;
}

std::vector<FieldKind> Translator::kindHints(const Nodes& nodes)
{
    std::vector<FieldKind> kinds;
    if (armsOf(nodes).size() > 1) {
        // SQLite declares the types of the first arm only.
        bool known = true;
        kinds = selectKinds(nodes, known);
        if (!known) kinds.clear();
    } else {
        const std::vector<Nodes> items = selectList(nodes);
        if (const Nodes* sub = starOverSubquery(nodes, items)) return kindHints(*sub);
        // Plain columns have their declared types; a '*' gives columns not counted here, so
        // the hints stop before it.
        noteArmTables(nodes);
        for (const Nodes& item : items) {
            if (!item.empty() && item.back().isPunct("*")) break;
            kinds.push_back(isPlainColumn(item) ? FieldKind::Unknown : inferKind(item));
        }
        m_armTables.clear();
        m_armAliases.clear();
    }
    bool any = false;
    for (FieldKind k : kinds) any = any || k != FieldKind::Unknown;
    if (!any) kinds.clear();
    return kinds;
}

} // namespace platform::db::dialect
