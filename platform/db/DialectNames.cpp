// Flat passes over tokens: binds, names, literals.
#include "platform/db/DialectTranslator.h"

namespace platform::db::dialect {

namespace {

bool isNamePart(const std::vector<Token>& in, size_t k)
{
    return k < in.size() && (in[k].kind == Token::Word || in[k].kind == Token::Quoted);
}

Token wordToken(const QString& w) { return Token{Token::Word, w}; }
Token punctToken(const QString& p) { return Token{Token::Punct, p}; }

// name ( ): a call without arguments.
void appendCall(std::vector<Token>& out, const QString& function)
{
    out.push_back(wordToken(function));
    out.push_back(punctToken(QStringLiteral("(")));
    out.push_back(punctToken(QStringLiteral(")")));
}

// Oracle's '' is NULL.
Token emptyStringAsNull(const Token& t)
{
    return t.text.isEmpty() ? wordToken(QStringLiteral("NULL")) : t;
}

// Oracle divides decimals; SQLite would truncate integer by integer.
void appendDecimalDivision(std::vector<Token>& out, const Token& slash)
{
    out.push_back(punctToken(QStringLiteral("*")));
    out.push_back(Token{Token::Number, QStringLiteral("1.0")});
    out.push_back(slash);
}

// ANSI literals DATE 'yyyy-mm-dd' and TIMESTAMP 'yyyy-mm-dd hh:mi:ss' at in[i].
bool isAnsiDateLiteral(const std::vector<Token>& in, size_t i)
{
    return (in[i].isWord("DATE") || in[i].isWord("TIMESTAMP")) && i + 1 < in.size() && in[i + 1].kind == Token::String;
}

void appendAnsiDateLiteral(std::vector<Token>& out, const std::vector<Token>& in, size_t i)
{
    const bool date = in[i].isWord("DATE");
    out.push_back(wordToken(QStringLiteral("TO_DATE")));
    out.push_back(punctToken(QStringLiteral("(")));
    out.push_back(in[i + 1]);
    out.push_back(punctToken(QStringLiteral(",")));
    out.push_back(Token{Token::String, date ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("YYYY-MM-DD HH24:MI:SS")});
    out.push_back(punctToken(QStringLiteral(")")));
}

// The words that may follow a table name without being its alias.
bool endsTableName(const Token& t)
{
    static const char* const notAlias[] = {
        "WHERE", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER", "ON", "USING", "SET",
        "VALUES", "SELECT", "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "EXCEPT",
        "CONNECT", "START", "FOR", "FETCH", "OFFSET", "WITH", "DEFAULT", "RETURNING", "NATURAL"};
    return t.isAnyWord(notAlias);
}

} // namespace

// A dotted path a.b.c of the text, with what stands around it.
struct Translator::Path {
    std::vector<Token> parts;
    size_t last = 0;             // index of its last token in the input
    bool precededByDot = false;
    bool callFollows = false;

    QString lower(size_t count) const
    {
        QStringList s;
        for (size_t k = 0; k < count && k < parts.size(); ++k) s << lowerCase(parts[k].text);
        return s.join(u'.');
    }
};

Translator::Path Translator::readPath(const std::vector<Token>& in, size_t i)
{
    Path p;
    p.parts.push_back(in[i]);
    size_t j = i;
    while (j + 2 < in.size() && in[j + 1].isPunct(".") && isNamePart(in, j + 2)) {
        p.parts.push_back(in[j + 2]);
        j += 2;
    }
    p.last = j;
    p.precededByDot = i > 0 && in[i - 1].isPunct(".");
    p.callFollows = j + 1 < in.size() && in[j + 1].isPunct("(");
    return p;
}

// "table alias" or "table AS alias" at in[k], after a table name.
void Translator::noteAlias(const std::vector<Token>& in, size_t k, const QString& table)
{
    const size_t n = in.size();
    if (k < n && in[k].isWord("AS")) ++k;
    if (k >= n || in[k].kind != Token::Word || (k + 1 < n && in[k + 1].isPunct("."))) return;
    if (endsTableName(in[k])) return;
    // An alias given to two tables (in two subqueries) names neither for certain.
    const QString alias = upperCase(in[k].text);
    auto it = m_aliases.find(alias);
    if (it == m_aliases.end()) m_aliases.insert(alias, table);
    else if (*it != table) it->clear();
}

Token Translator::numberedBind(const Token& bind)
{
    return wordToken(u'?' + QString::number(paramIndex(bind.text) + 1));
}

namespace {

bool isSequencePath(const std::vector<Token>& parts)
{
    const Token& last = parts.back();
    return parts.size() >= 2 && last.kind == Token::Word && (last.isWord("NEXTVAL") || last.isWord("CURRVAL"));
}

} // namespace

// The sequences whose NEXTVAL the statement names, with how often it names each of them
// (NEXTVAL or CURRVAL).
void Translator::countRowSequences(const std::vector<Token>& in)
{
    m_rowSequences.clear();
    QHash<QString, int> named;
    for (size_t i = 0; i < in.size(); ++i) {
        if (!isNamePart(in, i) || (i > 0 && in[i - 1].isPunct("."))) continue;
        const Path p = readPath(in, i);
        i = p.last;
        if (!isSequencePath(p.parts)) continue;
        const QString seq = p.lower(p.parts.size() - 1);
        ++named[seq];
        if (p.parts.back().isWord("NEXTVAL")) m_rowSequences.insert(seq, 0);
    }
    for (auto it = m_rowSequences.begin(); it != m_rowSequences.end(); ++it) it.value() = named.value(it.key());
    if (!m_rowSequences.isEmpty()) {
        static std::atomic<int> counter{0};
        m_rowSequenceId = ++counter;
        m_out.rowSequenceIds.push_back(m_rowSequenceId);
    }
}

// seq.NEXTVAL and seq.CURRVAL: the sequence functions of the side file; in a statement that
// takes seq.NEXTVAL, every mention of seq is the row's one value.
bool Translator::appendSequenceCall(std::vector<Token>& out, const Path& path)
{
    if (!isSequencePath(path.parts)) return false;
    const LinkedName linked = linkedName(path.parts[0].text);
    if (!linked.link.isEmpty() && m_ctx.isSchema(linked.schema) && !m_ctx.isSchema(path.parts[0].text))
        throw Error(unknownLinkMessage(linked.link));
    const QString seq = path.lower(path.parts.size() - 1);
    const auto row = m_rowSequences.constFind(seq);
    if (row != m_rowSequences.constEnd()) {
        out.push_back(wordToken(QStringLiteral("ORA_ROWSEQ")));
        out.push_back(punctToken(QStringLiteral("(")));
        out.push_back(Token{Token::String, seq});
        out.push_back(punctToken(QStringLiteral(",")));
        out.push_back(Token{Token::Number, QString::number(row.value())});
        out.push_back(punctToken(QStringLiteral(",")));
        out.push_back(Token{Token::Number, QString::number(m_rowSequenceId)});
        out.push_back(punctToken(QStringLiteral(")")));
        return true;
    }
    out.push_back(wordToken(path.parts.back().isWord("NEXTVAL") ? QStringLiteral("ORA_NEXTVAL") : QStringLiteral("ORA_CURRVAL")));
    out.push_back(punctToken(QStringLiteral("(")));
    out.push_back(Token{Token::String, seq});
    out.push_back(punctToken(QStringLiteral(")")));
    return true;
}

// schema.routine / schema.package.routine: the routine's SQL function (a call without
// parentheses gets them); schema.table[.column]: the table "schema.table".
bool Translator::appendSchemaObject(std::vector<Token>& out, const std::vector<Token>& in, const Path& path)
{
    const std::vector<Token>& parts = path.parts;
    if (parts.size() < 2 || !(parts[0].kind == Token::Word || parts[0].text == upperCase(parts[0].text)))
        return false;
    const LinkedName linked = linkedName(parts[0].text);
    if (!linked.link.isEmpty() && m_ctx.isSchema(linked.schema) && !m_ctx.isSchema(parts[0].text))
        throw Error(unknownLinkMessage(linked.link));
    if (!m_ctx.isSchema(parts[0].text)) return false;
    auto emitCall = [&](const QString& routine) {
        m_calls.insert(sqlFunctionName(routine), routine);
        if (path.callFollows) out.push_back(wordToken(sqlFunctionName(routine)));
        else appendCall(out, sqlFunctionName(routine));
    };
    // A routine over a link (schema.routine@LINK): the registered routine of that name, run
    // with the link as its site.
    const auto isRoutine = [&](size_t n) {
        return m_ctx.routine(linked.link.isEmpty() ? path.lower(n) : withoutLink(path.lower(n)));
    };
    if (parts.size() >= 3 && isRoutine(3)) {
        emitCall(path.lower(3));
        return true;
    }
    if (isRoutine(2)) {
        emitCall(path.lower(2));
        return true;
    }
    const QString table = path.lower(2);
    m_tables.insert(table);
    if (parts.size() == 2) noteAlias(in, path.last + 1, table);
    out.push_back(Token{Token::Quoted, table});
    for (size_t k = 2; k < parts.size(); ++k) {
        out.push_back(punctToken(QStringLiteral(".")));
        Token p = parts[k];
        if (p.kind == Token::Word) p.text = upperCase(p.text);
        out.push_back(p);
    }
    return true;
}

// A single word that Oracle gives a meaning of its own: SYSDATE, USER, UID, MINUS, NVL(.
bool Translator::appendOracleWord(std::vector<Token>& out, const Path& path)
{
    if (path.parts.size() != 1 || path.precededByDot || path.parts[0].kind != Token::Word) return false;
    const QString up = upperCase(path.parts[0].text);
    if (up == QLatin1String("SYSDATE") || up == QLatin1String("SYSTIMESTAMP") || up == QLatin1String("CURRENT_DATE")) {
        appendCall(out, QStringLiteral("ORA_SYSDATE"));
        return true;
    }
    if ((up == QLatin1String("USER") || up == QLatin1String("UID")) && !path.callFollows) {
        appendCall(out, QStringLiteral("ORA_") + up);
        return true;
    }
    if (up == QLatin1String("MINUS")) {
        out.push_back(wordToken(QStringLiteral("EXCEPT")));
        return true;
    }
    if (up == QLatin1String("NVL") && path.callFollows) {
        out.push_back(wordToken(QStringLiteral("COALESCE")));
        return true;
    }
    return false;
}

// Any other name: unquoted parts upper case (Oracle's names), '#' quoted; a table after
// FROM, JOIN, UPDATE or INTO is noted with its alias.
void Translator::appendPlainPath(std::vector<Token>& out, const std::vector<Token>& in, size_t first, const Path& path)
{
    size_t from = 0;
    if (path.parts.size() >= 2 && !path.precededByDot && !path.callFollows && path.parts[0].kind == Token::Word) {
        const QString table = m_bareTables.value(upperCase(path.parts[0].text));
        if (!table.isEmpty()) {
            out.push_back(Token{Token::Quoted, table});   // nota_entrada.col: "korva_mat.nota_entrada".COL
            from = 1;
        }
    }
    for (size_t k = from; k < path.parts.size(); ++k) {
        if (k) out.push_back(punctToken(QStringLiteral(".")));
        Token p = path.parts[k];
        if (p.kind == Token::Word) {
            const QString up = upperCase(p.text);
            p.text = up;
            if (up.contains(u'#')) p.kind = Token::Quoted;
            if (k == 0 && path.parts.size() == 1 && first > 0
                && (in[first - 1].isWord("FROM") || in[first - 1].isWord("JOIN") || in[first - 1].isWord("UPDATE")
                    || in[first - 1].isWord("INTO"))) {
                m_tables.insert(lowerCase(up));
                noteAlias(in, first + 1, lowerCase(up));
            }
        }
        out.push_back(p);
    }
}

// Oracle lets a column be qualified by the bare name of a table named "schema.table"
// without an alias (FROM korva_mat.nota_entrada ... ORDER BY nota_entrada.nota_entrada).
// The tables the statement names so, by upper-case bare name; a name two such tables share,
// or that is also an alias of the statement, qualifies nothing.
void Translator::noteBareTableNames(const std::vector<Token>& in)
{
    m_bareTables.clear();
    QSet<QString> aliases;
    for (size_t i = 1; i < in.size(); ++i) {
        if (!(in[i - 1].isWord("FROM") || in[i - 1].isWord("JOIN") || in[i - 1].isWord("UPDATE") || in[i - 1].isPunct(","))
            || !isNamePart(in, i))
            continue;
        const Path p = readPath(in, i);
        size_t k = p.last + 1;
        if (k < in.size() && in[k].isWord("AS")) ++k;
        const bool aliased = k < in.size() && in[k].kind == Token::Word && !(k + 1 < in.size() && in[k + 1].isPunct("."))
            && !endsTableName(in[k]);
        if (aliased) aliases.insert(upperCase(in[k].text));
        if (aliased || p.callFollows || p.parts.size() != 2 || p.parts[0].kind != Token::Word
            || !m_ctx.isSchema(p.parts[0].text) || m_ctx.routine(p.lower(2)))
            continue;
        const QString bare = upperCase(p.parts[1].text);
        auto it = m_bareTables.find(bare);
        if (it == m_bareTables.end()) m_bareTables.insert(bare, p.lower(2));
        else if (*it != p.lower(2)) it->clear();
    }
    for (const QString& a : std::as_const(aliases)) m_bareTables.remove(a);
}

std::vector<Token> Translator::rewriteNames(const std::vector<Token>& in)
{
    std::vector<Token> out;
    out.reserve(in.size() + 8);
    countRowSequences(in);
    noteBareTableNames(in);
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        if (t.kind == Token::Bind) {
            out.push_back(numberedBind(t));
        } else if (t.kind == Token::String) {
            out.push_back(emptyStringAsNull(t));
        } else if (t.isPunct("/")) {
            appendDecimalDivision(out, t);
        } else if (isAnsiDateLiteral(in, i)) {
            appendAnsiDateLiteral(out, in, i);
            ++i;
        } else if (!isNamePart(in, i)) {
            out.push_back(t);
        } else {
            const Path path = readPath(in, i);
            const size_t first = i;
            i = path.last;
            if (appendSequenceCall(out, path) || appendSchemaObject(out, in, path) || appendOracleWord(out, path))
                continue;
            appendPlainPath(out, in, first, path);
        }
    }
    return out;
}

} // namespace platform::db::dialect
