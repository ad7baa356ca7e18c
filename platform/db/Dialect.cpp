/*
 * Turns Oracle SQL into steps for SQLite and supplies the naming and typing rules that go with it.
 * The translation itself is run by a Translator made for each call; the other functions are free
 * helpers that work on names, tokens or type spellings. A link travels inside the schema word
 * after a dollar sign: one helper adds it to the text, others read or drop it, and another turns
 * the linked table names into attached-database names. The only state kept between calls is a
 * per-thread cache of declared types.
 */
#include "platform/db/Dialect.h"

#include "platform/db/DialectTranslator.h"
#include "platform/db/DialectTokens.h"
#include "platform/db/Errors.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>

namespace platform::db::dialect {

Translation::~Translation()
{
    // The translation owns the prepared statements in its pools. It must die before its connection
    // is closed, because sqlite3_close refuses while statements are unfinalized.
    for (Step& s : steps)
        for (sqlite3_stmt* st : s.pool) sqlite3_finalize(st);
}

Translation translate(const QString& oracleSql, Context& ctx)
{
    Translator t(ctx);
    Translation out = t.run(oracleSql);
    // Only a lone plain SQL step gets the marks; blocks and translations of several steps go out
    // as the translator left them.
    if (!out.block && out.steps.size() == 1 && out.steps[0].kind == StepKind::Sql)
        out.steps[0].sql = withProgramMarks(oracleSql, out.steps[0].sql);
    return out;
}

QString sqlFunctionName(const QString& qualifiedName)
{
    QString s = upperCase(qualifiedName);
    s.replace(u'.', QLatin1String("__"));
    return s;
}

LinkedName linkedName(const QString& schemaWord)
{
    const qsizetype dollar = schemaWord.indexOf(u'$');
    // Both sides of the dollar need at least one character: hr$x gives hr and X, while $x and hr$
    // give an empty result.
    if (dollar <= 0 || dollar + 1 >= schemaWord.size()) return {};
    return {schemaWord.left(dollar), upperCase(schemaWord.mid(dollar + 1))};
}

QString withoutLink(const QString& qualifiedLower)
{
    const qsizetype dot = qualifiedLower.indexOf(u'.');
    const qsizetype dollar = qualifiedLower.indexOf(u'$');
    // A dollar after the first dot belongs to the object's own name and stays: hr$x.emp becomes
    // hr.emp, but hr.a$b is returned unchanged.
    if (dollar <= 0 || (dot >= 0 && dollar > dot)) return qualifiedLower;
    return qualifiedLower.left(dollar) + (dot < 0 ? QString() : qualifiedLower.mid(dot));
}

QString linkOf(const QString& qualifiedName)
{
    const qsizetype dot = qualifiedName.indexOf(u'.');
    return linkedName(dot < 0 ? qualifiedName : qualifiedName.left(dot)).link;
}

QString unknownLinkMessage(const QString& link)
{
    return QStringLiteral("ORA-02019: a conexão com o banco de dados remoto %1 não existe").arg(upperCase(link));
}

QString atLinkSite(const QString& oracleSql, const QString& link, const QSet<QString>& schemas)
{
    std::vector<Token> toks = tokenize(oracleSql);
    QString out;
    out.reserve(oracleSql.size() + 32);
    for (size_t i = 0; i < toks.size(); ++i) {
        Token& t = toks[i];
        // Only the leading word of a dotted name can be a schema, so hr in a.hr.c is left alone.
        // With link X and HR among the schemas, hr.emp becomes hr$X.emp. A word that already holds
        // a dollar is skipped, so no second link is added. The set must hold upper-case names.
        if (t.kind == Token::Word && i + 1 < toks.size() && toks[i + 1].isPunct(".") && !t.text.contains(u'$')
            && (i == 0 || !toks[i - 1].isPunct(".")) && schemas.contains(upperCase(t.text)))
            t.text += u'$' + link;
        // "::" comes back as one ':' Punct: written back as it was.
        out += t.kind == Token::Punct && t.text == QLatin1String(":") ? QStringLiteral("::") : render(t);
    }
    return out;
}

QString linkedTablesAsAttached(const QString& sql, const QSet<QString>& linkedTables)
{
    if (sql.isEmpty() || linkedTables.isEmpty()) return sql;
    const std::vector<Token> toks = tokenize(sql);
    QString out;
    out.reserve(sql.size() + 32);
    const Token* previous = nullptr;   // the last token that is not a blank
    for (const Token& t : toks) {
        // A quoted name right after AS or a closing parenthesis is taken as an alias and kept,
        // even when it equals a linked table's name. The lookup is case-sensitive.
        if (t.kind == Token::Quoted && linkedTables.contains(t.text)
            && !(previous && (previous->isWord("AS") || previous->isPunct(")")))) {
            // Names in the set need the form schema$link.table. For hr$X.emp the dollar is at 2
            // and the dot at 4, giving "ora$link_X"."hr.emp": the table's name in the attached
            // database keeps its schema and dot.
            const qsizetype dollar = t.text.indexOf(u'$');
            const qsizetype dot = t.text.indexOf(u'.');
            out += quoteIdentifier(QStringLiteral("ora$link_") + t.text.mid(dollar + 1, dot - dollar - 1)) + u'.'
                   + quoteIdentifier(t.text.left(dollar) + t.text.mid(dot));
        } else {
            out += t.kind == Token::Punct && t.text == QLatin1String(":") ? QStringLiteral("::") : render(t);
        }
        if (t.kind != Token::Space) previous = &t;
    }
    return out;
}

namespace {

FieldKind readDeclaredType(const QString& declared, int* size);

} // namespace

FieldKind kindOfDeclaredType(const QString& declared, int* size)
{
    if (size) *size = 0;
    if (declared.isEmpty()) return FieldKind::Unknown;
    // A schema spells its types a few dozen ways and the translator and the column
    // descriptions ask them again and again: each spelling is read once per thread.
    struct Lido {
        FieldKind kind;
        int size;
    };
    thread_local QHash<QString, Lido> lidos;
    auto it = lidos.constFind(declared);
    if (it == lidos.constEnd()) {
        // Emptying the whole cache at the limit bounds its memory; the iterator is taken again
        // from the insert below.
        if (lidos.size() >= 4096) lidos.clear();
        // The size is read even when this caller passes null, since the cached entry also serves
        // later callers that want it.
        int n = 0;
        const FieldKind k = readDeclaredType(declared, &n);
        it = lidos.insert(declared, Lido{k, n});
    }
    if (size) *size = it->size;
    return it->kind;
}

namespace {

FieldKind readDeclaredType(const QString& declared, int* size)
{
    const QString t = upperCase(declared.trimmed());
    const int paren = int(t.indexOf(u'('));
    const QString base = (paren < 0 ? t : t.left(paren)).trimmed();
    QStringList args;
    if (paren >= 0) {
        const int close = int(t.indexOf(u')', paren));
        args = t.mid(paren + 1, close - paren - 1).split(u',');
        // Drops a length unit, so the argument of VARCHAR2(20 CHAR) becomes 20.
        for (QString& a : args) a = a.trimmed().section(u' ', 0, 0);
    }
    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC") || base == QLatin1String("DECIMAL")) {
        // Without a fixed precision the value is a Float, unless the scale is 0: NUMBER and
        // NUMBER(*,2) are Float, NUMBER(*,0) is Integer.
        if (args.isEmpty() || args[0] == QLatin1String("*")) {
            if (args.size() == 2 && args[1].toInt() == 0) return FieldKind::Integer;
            return FieldKind::Float;
        }
        // NUMBER(10) and NUMBER(10,0) are Integer, NUMBER(12,2) is Decimal.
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
        // Text is the only kind that reports a size; it stays 0 when no length is declared.
        if (size && !args.isEmpty()) *size = args[0].toInt();
        return FieldKind::Text;
    }
    return FieldKind::Unknown;
}

} // namespace

// Sorts the all-digit names by value among the places they already hold; other names do not move.
// For example 10, a, 2 becomes 2, a, 10.
QStringList orderParameters(QStringList names)
{
    auto numbered = [](const QString& n) {
        if (n.isEmpty()) return false;
        for (QChar c : n)
            if (!c.isDigit()) return false;
        return true;
    };
    std::vector<qsizetype> places;
    QStringList numbers;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (numbered(names[i])) {
            places.push_back(i);
            numbers << names[i];
        }
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const QString& a, const QString& b) { return a.toULongLong() < b.toULongLong(); });
    for (size_t k = 0; k < places.size(); ++k) names[places[k]] = numbers[qsizetype(k)];
    return names;
}

// Finds one kind for two values, with Unknown giving way to the other. Two numeric kinds take the
// higher rank, so Integer with Float gives Float. Text or Clob wins over a kind that is neither.
// For remaining pairs, such as DateTime with Integer, the first argument wins, so argument order
// matters.
FieldKind widerKind(FieldKind a, FieldKind b)
{
    if (a == FieldKind::Unknown) return b;
    if (b == FieldKind::Unknown || a == b) return a;
    auto numberRank = [](FieldKind k) {
        switch (k) {
        case FieldKind::Integer: return 1;
        case FieldKind::Decimal: return 2;
        case FieldKind::Float: return 3;
        default: return 0;
        }
    };
    if (numberRank(a) && numberRank(b)) return numberRank(a) >= numberRank(b) ? a : b;
    const bool textA = a == FieldKind::Text || a == FieldKind::Clob;
    const bool textB = b == FieldKind::Text || b == FieldKind::Clob;
    // Equal kinds have already returned, so this pair is one Text and one Clob.
    if (textA && textB) return FieldKind::Clob;
    if (textA || textB) return textA ? a : b;
    return a;
}

} // namespace platform::db::dialect
