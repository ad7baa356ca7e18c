// The number of arguments of Oracle's functions, checked before the text runs: SQLite would
// read an argument that is not there or quietly give NULL.
#include "platform/db/DialectTree.h"

#include "platform/db/Errors.h"

#include <QHash>
#include <climits>

namespace platform::db::dialect {

namespace {

// Inclusive bounds on how many arguments a function takes; when min equals max the count is fixed,
// which also decides the error raised.
struct Arity {
    int min;
    int max;   // INT_MAX: any number
};

const QHash<QString, Arity>& arities()
{
    constexpr int any = INT_MAX;
    // Built once, on the first call. Keys are upper case because the lookup upper-cases the name
    // first; a function missing here goes unchecked, so a new entry makes its calls subject to
    // refusal.
    static const QHash<QString, Arity> table = {
        {QStringLiteral("NVL"), {2, 2}},          {QStringLiteral("NVL2"), {3, 3}},
        {QStringLiteral("DECODE"), {3, any}},     {QStringLiteral("GREATEST"), {1, any}},
        {QStringLiteral("LEAST"), {1, any}},      {QStringLiteral("COALESCE"), {2, any}},
        {QStringLiteral("NULLIF"), {2, 2}},       {QStringLiteral("CONCAT"), {2, 2}},
        {QStringLiteral("TRUNC"), {1, 2}},        {QStringLiteral("ROUND"), {1, 2}},
        {QStringLiteral("TO_CHAR"), {1, 3}},      {QStringLiteral("TO_NUMBER"), {1, 3}},
        {QStringLiteral("TO_DATE"), {1, 3}},      {QStringLiteral("ADD_MONTHS"), {2, 2}},
        {QStringLiteral("LAST_DAY"), {1, 1}},     {QStringLiteral("MONTHS_BETWEEN"), {2, 2}},
        {QStringLiteral("INSTR"), {2, 4}},        {QStringLiteral("SUBSTR"), {2, 3}},
        {QStringLiteral("LPAD"), {2, 3}},         {QStringLiteral("RPAD"), {2, 3}},
        {QStringLiteral("TRANSLATE"), {3, 3}},    {QStringLiteral("LTRIM"), {1, 2}},
        {QStringLiteral("RTRIM"), {1, 2}},        {QStringLiteral("TRIM"), {1, 1}},
        {QStringLiteral("UPPER"), {1, 1}},        {QStringLiteral("LOWER"), {1, 1}},
        {QStringLiteral("INITCAP"), {1, 1}},      {QStringLiteral("REPLACE"), {2, 3}},
        {QStringLiteral("MOD"), {2, 2}},          {QStringLiteral("REMAINDER"), {2, 2}},
        {QStringLiteral("FLOOR"), {1, 1}},        {QStringLiteral("CEIL"), {1, 1}},
        {QStringLiteral("SIGN"), {1, 1}},         {QStringLiteral("SQRT"), {1, 1}},
        {QStringLiteral("ABS"), {1, 1}},          {QStringLiteral("POWER"), {2, 2}},
        {QStringLiteral("CHR"), {1, 1}},          {QStringLiteral("ASCII"), {1, 1}},
        {QStringLiteral("LENGTH"), {1, 1}},       {QStringLiteral("LISTAGG"), {1, 2}},
    };
    return table;
}

} // namespace

// Oracle's errors: ORA-00909 for a function of a fixed number of arguments, else ORA-00938
// (too few) or ORA-00939 (too many).
void checkArgumentCounts(const Nodes& nodes)
{
    // Depth first over the tree: a call's own count is tested at its name, and the next turn
    // enters its parentheses, so nested calls are checked after the outer one.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.group) {
            checkArgumentCounts(n.kids);
            continue;
        }
        if (n.tok.kind != Token::Word || i + 1 >= nodes.size() || !nodes[i + 1].group) continue;
        // After a dot the name belongs to something else: pkg.TRUNC(a, b, c) must not be held to
        // the limits of the built-in TRUNC.
        if (i > 0 && nodes[i - 1].isPunct(".")) continue;   // a routine of a package
        const auto it = arities().constFind(upperCase(n.tok.text));
        if (it == arities().constEnd()) continue;
        const Nodes& kids = nodes[i + 1].kids;
        // Commas inside nested parentheses sit in their own group and do not count: NVL(TRUNC(a,
        // 1), b) has two arguments. Empty parentheses give zero.
        const int count = kids.empty() ? 0 : int(splitCommas(kids).size());
        bool star = false;
        // Only a lone * counts as a star; in ABS(a * b) it is a multiplication. A star is refused
        // even where a count of one would fit.
        for (const Node& k : kids)
            if (k.isPunct("*") && kids.size() == 1) star = true;
        if (count >= it->min && count <= it->max && !star) continue;
        const QString name = upperCase(n.tok.text);
        // NVL(a) ends here, since NVL takes exactly two. SUBSTR takes two or three, so SUBSTR(a)
        // gives ORA-00938 and SUBSTR(a, 1, 2, 3) gives ORA-00939.
        if (it->min == it->max)
            throw Error(QStringLiteral("ORA-00909: número de argumentos inválido (%1)").arg(name));
        if (count < it->min || star)
            throw Error(QStringLiteral("ORA-00938: argumentos insuficientes para a função (%1)").arg(name));
        throw Error(QStringLiteral("ORA-00939: argumentos demais para a função (%1)").arg(name));
    }
}

} // namespace platform::db::dialect
