/*
 * Splits SQL text into tokens and turns tokens back into text. tokenize() removes the quotes from
 * strings and quoted names, and render() puts them back through quoteString and quoteIdentifier,
 * so code in between works on the bare text. Keywords are compared without regard to case, with a
 * quick path for ASCII and Qt's rules for the rest. Comments become blanks on the way, and
 * withProgramMarks reads the source again to put the numbered ones back into a translated query.
 */
#include "platform/db/DialectTokens.h"

#include <QRegularExpression>

#include "platform/db/Errors.h"

#include <array>

namespace platform::db::dialect {

// upperText must end in a zero. The loop returns at that zero if the keyword is the shorter one,
// so it does not read beyond it.
bool Token::sameWord(const char* upperText) const
{
    // ASCII text is compared in place; any other character takes Qt's case folding.
    const qsizetype n = text.size();
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const auto w = static_cast<unsigned char>(upperText[i]);
        const char16_t c = t[i].unicode();
        if (c >= 0x80 || w >= 0x80)
            return text.compare(QLatin1String(upperText), Qt::CaseInsensitive) == 0;
        if (w == 0 || asciiLower(c) != asciiLower(w))
            return false;
    }
    // The keyword has to end here too: the token IN matches the first two letters of INTO but is
    // not the same word.
    return upperText[n] == 0;
}

bool Token::anyWord(const char* const* words, size_t count) const
{
    // The text folded to lower case once; a text with a character beyond ASCII, or longer
    // than any keyword, asks each word in turn.
    char folded[32];
    const qsizetype n = text.size();
    // Up to 31 characters fit. The buffer gets no closing zero, so the comparison below goes by n.
    bool ascii = n < qsizetype(sizeof folded);
    for (qsizetype i = 0; ascii && i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) ascii = false;
        else folded[i] = char(asciiLower(c));
    }
    for (size_t k = 0; k < count; ++k) {
        const char* w = words[k];
        if (!ascii) {
            if (sameWord(w)) return true;
            continue;
        }
        qsizetype i = 0;
        for (; i < n; ++i) {
            const auto c = static_cast<unsigned char>(w[i]);
            if (c >= 0x80) break;
            if (c == 0 || char(asciiLower(c)) != folded[i]) break;
        }
        if (i == n && w[n] == 0) return true;
        // A keyword with a character beyond ASCII cannot be settled against the folded copy, so
        // sameWord decides.
        if (i < n && static_cast<unsigned char>(w[i]) >= 0x80 && sameWord(w)) return true;
    }
    return false;
}

namespace {

// Shifts the letters From..To to the other case, 32 apart in ASCII ('a' is 97, 'A' is 65). One
// character beyond ASCII hands the whole text to the Qt method passed in. A text with nothing to
// change is returned as it is, without a new buffer.
template <char16_t From, char16_t To>
QString asciiCase(const QString& s, QString (QString::*qt)() const &)
{
    const qsizetype n = s.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    qsizetype first = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c >= 0x80) return (s.*qt)();
        if (first < 0 && c >= From && c <= To) first = i;
    }
    if (first < 0) return s;
    // Built from the characters, so it has its own buffer and the writes below cannot reach s.
    QString out(s.constData(), n);
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = first; i < n; ++i)
        if (q[i] >= From && q[i] <= To) q[i] = char16_t(q[i] + (From == u'a' ? -32 : 32));
    return out;
}

} // namespace

QString upperCase(const QString& s)
{
    return asciiCase<u'a', u'z'>(s, &QString::toUpper);
}

QString lowerCase(const QString& s)
{
    return asciiCase<u'A', u'Z'>(s, &QString::toLower);
}

static bool isIdentStart(QChar c)
{
    // Digits, '$' and '#' may continue a name but not begin one.
    return c.isLetter() || c == u'_';
}

static bool isIdentChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'$' || u == u'#';
    return c.isLetterOrNumber();
}

namespace {

// The text of a one-character Punct: shared copies of ASCII ones, made once.
QString punctText(QChar c)
{
    // A static local is initialised once, even with several threads; callers get a QString that
    // shares its data.
    static const std::array<QString, 128> ascii = [] {
        std::array<QString, 128> a;
        for (int k = 0; k < 128; ++k) a[size_t(k)] = QString(QChar(k));
        return a;
    }();
    return c.unicode() < 0x80 ? ascii[c.unicode()] : QString(c);
}

// The two-character Punct starting with a and b, or empty.
QString punctPair(QChar a, QChar b)
{
    const char16_t x = a.unicode(), y = b.unicode();
    if (x == u'|' && y == u'|') return QStringLiteral("||");
    if (x == u'<' && y == u'=') return QStringLiteral("<=");
    if (x == u'>' && y == u'=') return QStringLiteral(">=");
    if (x == u'<' && y == u'>') return QStringLiteral("<>");
    // Both other spellings of "not equal" become <>, so later code has one form to look for.
    if ((x == u'!' || x == u'^') && y == u'=') return QStringLiteral("<>");
    if (x == u'=' && y == u'>') return QStringLiteral("=>");
    return QString();
}

} // namespace

std::vector<Token> tokenize(const QString& sql, QStringList* blockComments)
{
    std::vector<Token> out;
    const int n = int(sql.size());
    out.reserve(size_t(n / 3 + 4));
    int i = 0;
    auto push = [&](Token::Kind k, QString text) { out.push_back(Token{k, std::move(text)}); };
    const QString space = QStringLiteral(" ");
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && sql[j].isSpace()) ++j;
            push(Token::Space, space);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = i;
            while (j < n && sql[j] != u'\n') ++j;
            push(Token::Space, space);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0) throw Error(QStringLiteral("Comentário sem o fechamento */"));
            if (blockComments) blockComments->push_back(sql.mid(i, end + 2 - i));
            push(Token::Space, space);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            // The text up to the closing apostrophe, '' standing for one.
            int j = i + 1;
            bool doubled = false;
            for (;;) {
                if (j >= n) throw Error(QStringLiteral("Texto sem o apóstrofo de fechamento"));
                if (sql[j] == u'\'') {
                    // A doubled apostrophe belongs to the text, so 'it''s' is read to its last
                    // apostrophe and yields it's.
                    if (j + 1 < n && sql[j + 1] == u'\'') {
                        doubled = true;
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            QString text = sql.mid(i + 1, j - i - 1);
            if (doubled) text.replace(QLatin1String("''"), QLatin1String("'"));
            push(Token::String, std::move(text));
            i = j + 1;
        } else if (c == u'"') {
            // "" inside stands for one " (the name of an expression that quotes a name).
            int j = i + 1;
            bool doubled = false;
            while (j < n) {
                if (sql[j] == u'"') {
                    if (j + 1 < n && sql[j + 1] == u'"') {
                        doubled = true;
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n) throw Error(QStringLiteral("Nome sem as aspas de fechamento"));
            QString text = sql.mid(i + 1, j - i - 1);
            if (doubled) text.replace(QLatin1String("\"\""), QLatin1String("\""));
            push(Token::Quoted, std::move(text));
            i = j + 1;
        } else if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') {
                push(Token::Punct, punctText(u':'));
                i += 2;
            } else if (i + 1 < n && sql[i + 1] == u'=') {
                push(Token::Punct, QStringLiteral(":="));
                i += 2;
            } else if (i + 1 < n && (isIdentChar(sql[i + 1]))) {
                // A digit may come first, so :1 is a bind as well. The name is put in upper case,
                // which makes :id and :ID the same parameter.
                int j = i + 1;
                while (j < n && isIdentChar(sql[j])) ++j;
                push(Token::Bind, upperCase(sql.mid(i + 1, j - i - 1)));
                i = j;
            } else {
                push(Token::Punct, punctText(u':'));
                ++i;
            }
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit()) ++j;
            if (j < n && sql[j] == u'.' && !(j + 1 < n && sql[j + 1] == u'.')) {
                ++j;
                while (j < n && sql[j].isDigit()) ++j;
            }
            // The E belongs to the number only if digits follow, after an optional sign: 2E-3 is
            // one token, while in 2em the number ends before the e.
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
            QString pair = i + 1 < n ? punctPair(c, sql[i + 1]) : QString();
            if (!pair.isEmpty()) {
                push(Token::Punct, std::move(pair));
                i += 2;
            } else {
                push(Token::Punct, punctText(c));
                ++i;
            }
        }
    }
    // A database link names the object of the schema schema$LINK: schema.object@LINK, and so
    // schema.package.routine@LINK and schema.sequence.NEXTVAL@LINK (the link after the whole
    // dotted name, as Oracle writes it).
    for (size_t k = 2; k + 1 < out.size(); ++k) {
        // In "s.t@L" the '@' is at 3 and the walk back over dots reaches s at 0, which becomes s$L
        // while '@' and L are removed. The tokens must touch, because a Space between them breaks
        // the pattern.
        if (!out[k].isPunct("@") || out[k + 1].kind != Token::Word || out[k - 1].kind != Token::Word) continue;
        size_t first = k - 1;
        while (first >= 2 && out[first - 1].isPunct(".") && out[first - 2].kind == Token::Word) first -= 2;
        // A name without a schema, as in "t@L", has no first part to carry the link and is left
        // alone.
        if (first == k - 1 || (first > 0 && out[first - 1].isPunct("."))) continue;
        out[first].text += u'$' + out[k + 1].text;
        out.erase(out.begin() + qsizetype(k), out.begin() + qsizetype(k) + 2);
        // The erased tokens moved the rest down, so the same index is looked at again.
        --k;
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

QString withProgramMarks(const QString& source, const QString& translated)
{
    if (!source.contains(QLatin1String("/*"))) return translated;
    QStringList comments;
    tokenize(source, &comments);
    // A mark is a program's number, bare or after "PRG" ("/*9038*/", "/*PRG #1754*/"); the
    // statements' other comments (the placeholders a filter replaces) stay behind.
    static const QRegularExpression mark(QStringLiteral("^/\\*\\s*(PRG\\s*#?\\s*)?\\d+\\s*\\*/$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList marks;
    for (const QString& c : comments)
        if (mark.match(c).hasMatch()) marks.push_back(c);
    if (marks.isEmpty()) return translated;
    int first = 0;
    while (first < translated.size() && translated[first].isSpace()) ++first;
    int end = first;
    while (end < translated.size() && (translated[end].isLetter())) ++end;
    const QStringView word = QStringView(translated).mid(first, end - first);
    // Marks go only into queries; any other statement comes back without them.
    if (word.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0
        && word.compare(QLatin1String("WITH"), Qt::CaseInsensitive) != 0)
        return translated;
    return translated.left(end) + u' ' + marks.join(u' ') + translated.mid(end);
}

// Restores what tokenize() took off: quotes, with inner ones doubled again, and the colon of a
// bind. Other kinds hold their text complete.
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
