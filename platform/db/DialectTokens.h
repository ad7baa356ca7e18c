#pragma once
// Tokens of an Oracle SQL or PL/SQL text. The translator works on these, never on raw text,
// so that strings, quoted identifiers and comments are never mistaken for code.
#include <QString>
#include <QStringList>
#include <vector>

namespace platform::db::dialect {

// Qt's toUpper and toLower, with the text that is all ASCII (nearly every name and keyword
// of a statement) mapped in place of Qt's case tables; a text that changes nothing comes
// back shared.
QString upperCase(const QString& s);
QString lowerCase(const QString& s);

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
    // Word equal to upper (any case). The translator asks this of nearly every token: a
    // first ASCII character that differs answers at once, the rest is compared out of line.
    bool isWord(const char* upper) const
    {
        if (kind != Word) return false;
        if (text.isEmpty()) return upper[0] == 0;
        const char16_t c = text.front().unicode();
        const auto w = static_cast<unsigned char>(upper[0]);
        if (c < 0x80 && w < 0x80 && asciiLower(c) != asciiLower(w)) return false;
        return sameWord(upper);
    }
    // Punct spelled p.
    bool isPunct(const char* p) const
    {
        if (kind != Punct) return false;
        const qsizetype n = text.size();
        const QChar* t = text.constData();
        for (qsizetype i = 0; i < n; ++i)
            if (p[i] == 0 || t[i].unicode() != static_cast<unsigned char>(p[i])) return false;
        return p[n] == 0;
    }
    // Word equal to one of the upper-case words (any case): isWord of each, with the token's
    // text folded once.
    template <size_t N>
    bool isAnyWord(const char* const (&words)[N]) const
    {
        return kind == Word && anyWord(words, N);
    }
    QString upper() const { return upperCase(text); }

private:
    static char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
    bool sameWord(const char* upper) const;
    bool anyWord(const char* const* words, size_t count) const;
};


// Splits the text. "::" outside strings and comments stands for one literal colon and comes
// back as a Punct ":". Comments become Space tokens (`blockComments`, when given, gets each
// "/* ... */" whole, in order). An unterminated string, quoted name or comment throws Error.
std::vector<Token> tokenize(const QString& sql, QStringList* blockComments = nullptr);

// A query's program marks: the block comments of `source` that hold a program's number
// ("SELECT /*9038*/ ...", "/*PRG #1754*/"; the tokens read comments as blanks) written again after the first word of `translated` when that is a
// SELECT or WITH, so that the statement the engine runs carries them (a database's statement
// log shows which program ran it). Other statements and texts without comments unchanged.
QString withProgramMarks(const QString& source, const QString& translated);

// The SQLite spelling of a token.
QString render(const Token& t);
QString quoteIdentifier(const QString& name);
QString quoteString(const QString& text);

} // namespace platform::db::dialect
