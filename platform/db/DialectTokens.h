#pragma once
// Tokens of an Oracle SQL or PL/SQL text. The translator works on these, never on raw text,
// so that strings, quoted identifiers and comments are never mistaken for code.
#include <QString>
#include <vector>

namespace platform::db::dialect {

struct Token {
    enum Kind {
        Word,        // identifier or keyword, as written
        Quoted,      // "identifier", text without the quotes
        String,      // 'text', text without the quotes and with '' undoubled
        Number,      // 12, 1.5, .5, 1e3
        Bind,        // :name or :1, text is the name without ':'
        Punct,       // ( ) , ; . + - * / || := => <= >= <> != = < > and the rest
        Space,       // blanks, line breaks and comments
    };
    Kind kind = Punct;
    QString text;

    bool is(Kind k) const { return kind == k; }
    bool isWord(const char* upper) const;          // Word equal to upper (any case)
    bool isPunct(const char* p) const { return kind == Punct && text == QLatin1String(p); }
    QString upper() const { return text.toUpper(); }
};

// Splits the text. "::" outside strings and comments stands for one literal colon and comes
// back as a Punct ":". Comments become Space tokens. An unterminated string, quoted name or
// comment throws Error.
std::vector<Token> tokenize(const QString& sql);

// The SQLite spelling of a token.
QString render(const Token& t);
QString quoteIdentifier(const QString& name);
QString quoteString(const QString& text);

} // namespace platform::db::dialect
