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

} // namespace platform::db::dialect
