#pragma once
// The token tree the Oracle translator rewrites: parentheses become groups, so that every
// rewrite sees one nesting level. Internal to the dialect.
#include "platform/db/DialectTokens.h"

#include <QString>
#include <vector>

namespace platform::db::dialect {

struct Node {
    Token tok;
    bool group = false;
    std::vector<Node> kids;

    bool isWord(const char* w) const { return !group && tok.isWord(w); }
    template <size_t N>
    bool isAnyWord(const char* const (&words)[N]) const
    {
        return !group && tok.isAnyWord(words);
    }
    bool isPunct(const char* p) const { return !group && tok.isPunct(p); }
    bool isName() const { return !group && (tok.kind == Token::Word || tok.kind == Token::Quoted); }
};
using Nodes = std::vector<Node>;

inline Node word(const QString& w) { return Node{Token{Token::Word, w}, false, {}}; }
inline Node punct(const QString& p) { return Node{Token{Token::Punct, p}, false, {}}; }
inline Node str(const QString& s) { return Node{Token{Token::String, s}, false, {}}; }
inline Node group(Nodes kids) { return Node{Token{Token::Punct, QStringLiteral("(")}, true, std::move(kids)}; }

// The deepest nesting of parentheses a text may have.
constexpr int kMaxNesting = 100;

// The tree of a token list; an unbalanced parenthesis or a nesting deeper than kMaxNesting
// throws Error.
Nodes tree(const std::vector<Token>& toks);
// The SQLite text of a tree.
QString renderNodes(const Nodes& nodes);
// Splits a level at top-level commas, and joins parts with commas.
std::vector<Nodes> splitCommas(const Nodes& nodes);
Nodes joinCommas(const std::vector<Nodes>& parts);
// Refuses a call of one of Oracle's functions with a wrong number of arguments, with
// Oracle's error (DialectArguments.cpp).
void checkArgumentCounts(const Nodes& nodes);
// Words that end an expression or clause when scanning a level.
bool isClauseWord(const Node& n);

} // namespace platform::db::dialect
