#include "platform/db/DialectTokens.h"

#include "platform/db/Errors.h"

namespace platform::db::dialect {

bool Token::isWord(const char* upperText) const
{
    if (kind != Word)
        return false;
    // The translator asks this of nearly every token: ASCII text is compared in place; any
    // other character takes Qt's case folding.
    const auto minuscula = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    const qsizetype n = text.size();
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const auto w = static_cast<unsigned char>(upperText[i]);
        const char16_t c = t[i].unicode();
        if (c >= 0x80 || w >= 0x80)
            return text.compare(QLatin1String(upperText), Qt::CaseInsensitive) == 0;
        if (w == 0 || minuscula(c) != minuscula(w))
            return false;
    }
    return upperText[n] == 0;
}

static bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

static bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](Token::Kind k, QString text) { out.push_back(Token{k, std::move(text)}); };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && sql[j].isSpace()) ++j;
            push(Token::Space, QStringLiteral(" "));
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = i;
            while (j < n && sql[j] != u'\n') ++j;
            push(Token::Space, QStringLiteral(" "));
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0) throw Error(QStringLiteral("Comentário sem o fechamento */"));
            push(Token::Space, QStringLiteral(" "));
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            QString text;
            int j = i + 1;
            for (;;) {
                if (j >= n) throw Error(QStringLiteral("Texto sem o apóstrofo de fechamento"));
                if (sql[j] == u'\'') {
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        text += u'\'';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                text += sql[j++];
            }
            push(Token::String, text);
            i = j;
        } else if (c == u'"') {
            int j = i + 1;
            QString text;
            while (j < n && sql[j] != u'"') text += sql[j++];
            if (j >= n) throw Error(QStringLiteral("Nome sem as aspas de fechamento"));
            push(Token::Quoted, text);
            i = j < n ? j + 1 : n;
        } else if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {
                push(Token::Punct, QStringLiteral(":"));
                i += 2;
            } else if (i + 1 < n && sql[i + 1] == u'=') {
                push(Token::Punct, QStringLiteral(":="));
                i += 2;
            } else if (i + 1 < n && (isIdentChar(sql[i + 1]))) {
                int j = i + 1;
                while (j < n && isIdentChar(sql[j])) ++j;
                push(Token::Bind, sql.mid(i + 1, j - i - 1).toUpper());
                i = j;
            } else {
                push(Token::Punct, QStringLiteral(":"));
                ++i;
            }
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == u'.' && !(j + 1 < n && sql[j + 1] == u'.')) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                int k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-')) ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit()) ++k;
                    j = k;
                }
            }
            push(Token::Number, sql.mid(i, j - i));
            i = j;
        } else if (isIdentStart(c)) {
            int j = i;
            while (j < n && isIdentChar(sql[j])) ++j;
            push(Token::Word, sql.mid(i, j - i));
            i = j;
        } else {
            static const char* const two[] = {"||", "<=", ">=", "<>", "!=", "=>", "^="};
            QString p(c);
            if (i + 1 < n) {
                const QString pair = sql.mid(i, 2);
                for (const char* t : two)
                    if (pair == QLatin1String(t)) p = pair;
            }
            i += int(p.size());
            if (p == QLatin1String("^=") || p == QLatin1String("!=")) p = QStringLiteral("<>");
            push(Token::Punct, p);
        }
    }
    return out;
}

QString quoteIdentifier(const QString& name)
{
    QString s = name;
    s.replace(u'"', QLatin1String("\"\""));
    return u'"' + s + u'"';
}

QString quoteString(const QString& text)
{
    QString s = text;
    s.replace(u'\'', QLatin1String("''"));
    return u'\'' + s + u'\'';
}

QString render(const Token& t)
{
    switch (t.kind) {
    case Token::Quoted: return quoteIdentifier(t.text);
    case Token::String: return quoteString(t.text);
    case Token::Bind: return u':' + t.text;
    default: return t.text;
    }
}

} // namespace platform::db::dialect
