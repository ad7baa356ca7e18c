// Oracle's column rules on the values an INSERT or UPDATE writes: a text written into a
// NUMBER or DATE column is converted with the session's settings (or refused, ORA-01722), a
// value written into NUMBER(p, s) is rounded to its scale and refused when too large for its
// precision (ORA-01438), a text longer than its VARCHAR2(n) column is refused (ORA-12899).
// SQLite keeps whatever it is given, so each value the statement writes goes through the
// store function of its column (OracleFunctions.cpp), from the column's declared type: the
// rules cost one function call per value written, and hold for every table, whichever
// version created it.
#include "platform/db/DialectTranslator.h"

namespace platform::db::dialect {

namespace {

StoreRule storeRuleOf(const QString& declared)
{
    StoreRule r;
    const QString t = upperCase(declared.trimmed());
    const qsizetype paren = t.indexOf(u'(');
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    std::vector<int> args;
    bool argsOk = true;
    if (paren >= 0) {
        const qsizetype close = t.indexOf(u')', paren);
        for (const QString& a : t.mid(paren + 1, close < 0 ? -1 : close - paren - 1).split(u',')) {
            bool ok = false;
            args.push_back(a.trimmed().section(u' ', 0, 0).toInt(&ok));
            argsOk = argsOk && ok;
        }
    }
    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")) {
        r.kind = 'N';
        if (argsOk && !args.empty() && args[0] > 0 && args[0] <= 38) {
            const int scale = args.size() > 1 ? args[1] : 0;
            if (scale >= -84 && scale <= 127) {
                r.kind = 'P';
                r.precision = args[0];
                r.scale = scale;
            }
        }
    } else if (base == QLatin1String("INTEGER") || base == QLatin1String("FLOAT")) {
        r.kind = 'N';
    } else if (base == QLatin1String("DATE") || base == QLatin1String("TIMESTAMP")) {
        r.kind = 'D';
    } else if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR2")
               || base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")) {
        if (argsOk && !args.empty() && args[0] > 0) {
            r.kind = 'T';
            r.length = args[0];
        }
    }
    return r;
}

// The name Oracle's errors give a column: unquoted names upper case.
QString shownIdentifier(const QString& name)
{
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#')) return name;
    return upperCase(name);
}

Node numberNode(int n) { return Node{Token{Token::Number, QString::number(n)}, false, {}}; }

// A literal the column takes as it is: NULL, a whole number into a number column without
// limits, a short enough text into a text column.
bool passesUnchanged(const Nodes& value, const StoreRule& r)
{
    if (value.size() != 1 || value[0].group) return false;
    const Token& t = value[0].tok;
    if (t.kind == Token::Word && t.isWord("NULL")) return true;
    if (r.kind == 'N' && t.kind == Token::Number) return true;
    if (r.kind == 'T' && t.kind == Token::String) return t.text.size() <= r.length && !t.text.isEmpty();
    return false;
}

// The value through its column's store function.
Nodes storedValue(const Nodes& value, const StoreRule& r)
{
    if (!r.kind || value.empty() || passesUnchanged(value, r)) return value;
    Nodes args = value;
    QString fn;
    switch (r.kind) {
    case 'P':
        fn = QStringLiteral("ORA_STORE_NUMBER");
        args.push_back(punct(QStringLiteral(",")));
        args.push_back(numberNode(r.precision));
        args.push_back(punct(QStringLiteral(",")));
        args.push_back(numberNode(r.scale));
        break;
    case 'N': fn = QStringLiteral("ORA_STORE_NUMBER"); break;
    case 'D': fn = QStringLiteral("ORA_STORE_DATE"); break;
    default:
        fn = QStringLiteral("ORA_STORE_TEXT");
        args.push_back(punct(QStringLiteral(",")));
        args.push_back(numberNode(r.length));
        args.push_back(punct(QStringLiteral(",")));
        args.push_back(str(r.shownName));
        break;
    }
    return Nodes{word(fn), group(std::move(args))};
}

bool isColumnName(const Nodes& n) { return n.size() == 1 && n[0].isName(); }

} // namespace

// The rule of each column of a table, by upper-case name, and the columns in order.
std::shared_ptr<const TableRules> Translator::tableRules(const Node& table)
{
    const QString name = table.tok.text;
    const QString key = (table.tok.kind == Token::Quoted ? u'"' : u'.') + name;
    if (const auto kept = m_ctx.tableRulesKept.constFind(key); kept != m_ctx.tableRulesKept.constEnd()) return *kept;
    auto made = std::make_shared<TableRules>();
    TableRules& out = *made;
    QString shownTable;
    for (const QString& part : name.split(u'.')) shownTable += u'"' + shownIdentifier(part) + QStringLiteral("\".");
    for (const auto& [column, declared] : m_ctx.tableColumns(table.tok.kind == Token::Quoted ? name : lowerCase(name))) {
        StoreRule r = storeRuleOf(declared);
        out.order.push_back(upperCase(column));
        if (!r.kind) continue;
        out.any = true;
        out.rules.insert(upperCase(column), {r.kind, r.precision, r.scale, r.length,
                                            shownTable + u'"' + shownIdentifier(column) + u'"'});
    }
    m_ctx.tableRulesKept.insert(key, made);
    return made;
}

// INSERT INTO t [(columns)] VALUES (...) | SELECT ... and UPDATE t SET column = value, ...:
// every value through the store function of its column.
void Translator::applyColumnRules(Nodes& nodes)
{
    if (nodes.size() > 3 && nodes[0].isWord("INSERT") && nodes[1].isWord("INTO") && nodes[2].isName())
        insertColumnRules(nodes);
    else if (nodes.size() > 3 && nodes[0].isWord("UPDATE") && nodes[1].isName())
        updateColumnRules(nodes);
}

void Translator::insertColumnRules(Nodes& nodes)
{
    if (nodes[3].isPunct(".")) return;   // a table of an attached file
    const auto kept = tableRules(nodes[2]);
    const TableRules& t = *kept;
    if (!t.any) return;
    size_t k = 3;
    // An alias of the target (INSERT INTO t a (...)).
    if (k < nodes.size() && nodes[k].isName() && !nodes[k].isWord("VALUES") && !nodes[k].isWord("SELECT")
        && !nodes[k].isWord("WITH") && !nodes[k].isWord("DEFAULT"))
        ++k;
    if (k < nodes.size() && nodes[k].isWord("AS")) k += 2;
    std::vector<QString> columns;
    if (k < nodes.size() && nodes[k].group) {
        for (const Nodes& c : splitCommas(nodes[k].kids)) {
            if (!isColumnName(c)) return;   // not a plain column list: left to SQLite
            columns.push_back(upperCase(c[0].tok.text));
        }
        ++k;
    } else {
        columns = t.order;
    }
    if (k >= nodes.size()) return;
    auto ruleOf = [&](size_t i) { return i < columns.size() ? t.rules.value(columns[i]) : StoreRule{}; };
    bool anyRule = false;
    for (size_t i = 0; i < columns.size(); ++i) anyRule = anyRule || ruleOf(i).kind;
    if (!anyRule) return;
    if (nodes[k].isWord("VALUES")) {
        for (size_t g = k + 1; g < nodes.size(); ++g) {
            if (!nodes[g].group) {
                if (nodes[g].isPunct(",")) continue;
                break;
            }
            std::vector<Nodes> values = splitCommas(nodes[g].kids);
            for (size_t i = 0; i < values.size(); ++i) values[i] = storedValue(values[i], ruleOf(i));
            nodes[g].kids = joinCommas(values);
        }
        return;
    }
    if (!(nodes[k].isWord("SELECT") || nodes[k].isWord("WITH") || nodes[k].group)) return;
    // INSERT ... SELECT: the select's rows as a named view whose columns go through the
    // rules: WITH "ora$rows"("1", ...) AS (select) INSERT INTO t (...) SELECT f("1"), ...
    const Node view{Token{Token::Quoted, QStringLiteral("ora$rows")}, false, {}};
    Nodes names, outer;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Node col{Token{Token::Quoted, QString::number(i + 1)}, false, {}};
        if (i) {
            names.push_back(punct(QStringLiteral(",")));
            outer.push_back(punct(QStringLiteral(",")));
        }
        names.push_back(col);
        const Nodes v = storedValue(Nodes{col}, ruleOf(i));
        outer.insert(outer.end(), v.begin(), v.end());
    }
    Nodes select(nodes.begin() + long(k), nodes.end());
    Nodes out{word(QStringLiteral("WITH")), view, group(names), word(QStringLiteral("AS")), group(select)};
    out.insert(out.end(), nodes.begin(), nodes.begin() + long(k));
    if (!nodes[k - 1].group) {   // no column list: name them, the select's order
        Nodes list;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) list.push_back(punct(QStringLiteral(",")));
            list.push_back(Node{Token{Token::Quoted, columns[i]}, false, {}});
        }
        out.push_back(group(list));
    }
    out.push_back(word(QStringLiteral("SELECT")));
    out.insert(out.end(), outer.begin(), outer.end());
    out.push_back(word(QStringLiteral("FROM")));
    out.push_back(view);
    nodes = std::move(out);
}

void Translator::updateColumnRules(Nodes& nodes)
{
    size_t set = 2;
    while (set < nodes.size() && !nodes[set].isWord("SET")) ++set;
    if (set >= nodes.size()) return;
    size_t end = set + 1;
    while (end < nodes.size() && !nodes[end].isWord("WHERE") && !nodes[end].isWord("RETURNING")) ++end;
    const auto kept = tableRules(nodes[1]);
    const TableRules& t = *kept;
    if (!t.any) return;
    std::vector<Nodes> assignments = splitCommas(Nodes(nodes.begin() + long(set + 1), nodes.begin() + long(end)));
    bool changed = false;
    for (Nodes& a : assignments) {
        // column = value; a row of columns set from a subquery is left to SQLite.
        if (a.size() < 3 || !a[0].isName() || !a[1].isPunct("=")) continue;
        const StoreRule r = t.rules.value(upperCase(a[0].tok.text));
        if (!r.kind) continue;
        const Nodes v = storedValue(Nodes(a.begin() + 2, a.end()), r);
        a.erase(a.begin() + 2, a.end());
        a.insert(a.end(), v.begin(), v.end());
        changed = true;
    }
    if (!changed) return;
    const Nodes joined = joinCommas(assignments);
    nodes.erase(nodes.begin() + long(set + 1), nodes.begin() + long(end));
    nodes.insert(nodes.begin() + long(set + 1), joined.begin(), joined.end());
}

} // namespace platform::db::dialect
