// The statements of a schema file: split at the ';' that ends each, and the views told from
// the tables (the views run after every table of every file).
#include "bizdb/SchemaStatements.h"

namespace bizdb {

namespace {

// Splits a file at the ';' outside strings, quoted names, comments and parentheses.
QStringList splitStatements(const QString& sql)
{
    QStringList out;
    qsizetype start = 0;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            for (++i; i < n && sql[i] != c; ++i) {}
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u';' && depth == 0) {
            out << sql.mid(start, i - start);
            start = i + 1;
        }
    }
    if (!sql.mid(start).trimmed().isEmpty()) out << sql.mid(start);
    return out;
}

// The words of the start of a statement (upper case), skipping blanks and comments, up to
// `count` words; a name keeps its dots ("KORVA_MAT.ITEM_ENTRADA").
QStringList leadingWords(const QString& s, int count)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && words.size() < count) {
        if (s[i].isSpace()) {
            ++i;
        } else if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
        } else if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$' || s[i] == u'#') {
            const qsizetype b = i;
            while (i < n && (s[i].isLetterOrNumber() || s[i] == u'_' || s[i] == u'$' || s[i] == u'#' || s[i] == u'.')) ++i;
            words << s.mid(b, i - b).toUpper();
        } else {
            break;
        }
    }
    return words;
}

} // namespace

QStringList schemaStatements(const QString& text)
{
    QStringList out;
    for (const QString& st : splitStatements(text))
        if (!st.trimmed().isEmpty()) out << st;
    return out;
}

bool isViewStatement(const QString& statement)
{
    const QStringList w = leadingWords(statement, 4);
    if (w.size() >= 2 && w[0] == QLatin1String("DROP")) return w[1] == QLatin1String("VIEW");
    if (w.size() < 2 || w[0] != QLatin1String("CREATE")) return false;
    if (w[1] == QLatin1String("VIEW")) return true;
    return w.size() >= 4 && w[1] == QLatin1String("OR") && w[2] == QLatin1String("REPLACE") && w[3] == QLatin1String("VIEW");
}

} // namespace bizdb
