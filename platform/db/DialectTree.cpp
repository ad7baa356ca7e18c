/*
 * Turns a flat token list into nested groups, and nested groups back into SQL text. tree checks
 * the depth first and then lets buildTree consume the tokens through one index shared by all
 * levels; renderNodes walks the result the other way, adding to one string. Between the two,
 * splitCommas and joinCommas take a single level apart and put it together again without looking
 * inside its groups.
 */
#include "platform/db/DialectTree.h"

#include "platform/db/Errors.h"

namespace platform::db::dialect {

namespace {

// Reads one level, starting after its opening parenthesis. Since i is shared, the nested call
// leaves it just past the matching ")" and the caller goes on from there. nested tells whether a
// ")" ends this level or has no partner, and whether running out of tokens is an error.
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

// render(t) appended to out, without a text of its own.
void appendRendered(QString& out, const Token& t)
{
    // Doubles the quote character inside the text, as tokens hold it undoubled: the string O'Brien
    // is written 'O''Brien'.
    auto quoted = [&](char16_t q) {
        out += QChar(q);
        if (t.text.contains(QChar(q))) {
            for (QChar c : t.text) {
                out += c;
                if (c == QChar(q)) out += c;
            }
        } else {
            out += t.text;
        }
        out += QChar(q);
    };
    switch (t.kind) {
    case Token::Quoted: quoted(u'"'); break;
    case Token::String: quoted(u'\''); break;
    case Token::Bind:
        out += u':';
        out += t.text;
        break;
    default: out += t.text; break;
    }
}

void renderInto(const Nodes& nodes, QString& out)
{
    for (const Node& n : nodes) {
        // One space goes before each node except at the start and right after "(", so f(a,b) comes
        // out as "f (a , b)". The test works across levels because the recursion adds to the same
        // string.
        if (!out.isEmpty() && !out.endsWith(u'(')) out += u' ';
        if (n.group) {
            out += u'(';
            renderInto(n.kids, out);
            out += u')';
        } else {
            appendRendered(out, n.tok);
        }
    }
}

} // namespace

Nodes tree(const std::vector<Token>& toks)
{
    // Every pass of the translator recurses once per level: a text nested deeper is refused
    // before any of them runs.
    int depth = 0;
    // The 101st parenthesis open at once throws, before buildTree recurses into it.
    for (const Token& t : toks) {
        if (t.isPunct("(") && ++depth > kMaxNesting)
            throw Error(QStringLiteral("Expressão aninhada demais: mais de %1 níveis de parênteses").arg(kMaxNesting));
        if (t.isPunct(")")) --depth;
    }
    size_t i = 0;
    return buildTree(toks, i, false);
}

QString renderNodes(const Nodes& nodes)
{
    QString out;
    renderInto(nodes, out);
    return out;
}


std::vector<Nodes> splitCommas(const Nodes& nodes)
{
    // Starts with one empty part so that back() is valid. "a,,b" keeps its empty middle part,
    // while an empty level gives no parts instead of one empty part.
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

// Words that end an expression or clause when scanning a level.
bool isClauseWord(const Node& n)
{
    // Only unquoted words match: a column written "FROM" in quotes is a Quoted token and does not
    // end a clause.
    static const char* const words[] = {"FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION",
                                        "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "FETCH",
                                        "FOR", "INTO", "VALUES", "SET", "RETURNING", "WINDOW"};
    return n.isAnyWord(words);
}

} // namespace platform::db::dialect
