// The schema of a new database as few schema changes as possible. The schema files create a
// table in one file and add columns to it in later ones (ALTER TABLE t ADD ...); SQLite
// reparses the whole schema after every added column, which made a new database cost tens
// of seconds. Folded, every column of a table created by the schema files is in its CREATE
// TABLE, placed before the table's constraints, and the ALTER TABLE ... ADD disappears; the
// rest of each file stays as written, in its order. The result is the same tables.
#include "bizdb/SchemaFold.h"

#include <QHash>

namespace bizdb {

namespace {

// A statement of a schema file: its text without the closing ';'.
struct SchemaStatement {
    QString text;
    bool dropped = false;
};

// Splits a file at the ';' outside strings, quoted names, comments and parentheses.
std::vector<SchemaStatement> splitStatements(const QString& sql)
{
    std::vector<SchemaStatement> out;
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
            out.push_back({sql.mid(start, i - start)});
            start = i + 1;
        }
    }
    if (!sql.mid(start).trimmed().isEmpty()) out.push_back({sql.mid(start)});
    return out;
}

// The words of the start of a statement (upper case), skipping blanks and comments, up to
// `count` words; a name keeps its dots ("KORVA_MAT.ITEM_ENTRADA"). `end` receives where the
// last word read ends.
QStringList leadingWords(const QString& s, int count, qsizetype* end)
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
    if (end) *end = i;
    return words;
}

// The parts of a parenthesised list at its top-level commas (each trimmed), from `open` (the
// '(') to its ')'; *close receives the index of the ')'. Empty when unbalanced.
QStringList listParts(const QString& s, qsizetype open, qsizetype* close)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            for (++i; i < s.size() && s[i] != c; ++i) {}
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0) {
                parts << s.mid(start, i - start).trimmed();
                if (close) *close = i;
                return parts;
            }
        } else if (c == u',' && depth == 1) {
            parts << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return {};
}

// The statement without its comments (strings and quoted names kept), so that its parts can
// be moved and joined.
QString withoutComments(const QString& s)
{
    QString out;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype b = i;
            for (++i; i < n && s[i] != c; ++i) {}
            out += s.mid(b, i - b + 1);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
            out += u'\n';
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 1;
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

bool isConstraint(const QString& part)
{
    const QStringList w = leadingWords(part, 1, nullptr);
    static const char* const words[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
    for (const char* c : words)
        if (!w.isEmpty() && w[0] == QLatin1String(c)) return true;
    return false;
}

struct CreatedTable {
    size_t file = 0;
    size_t statement = 0;
    QStringList columns;       // column definitions, as written
    QStringList constraints;   // table constraints, as written
    QString head;              // "CREATE TABLE name "
    QString tail;              // what follows the column list
};

} // namespace

QStringList foldSchema(const QStringList& files)
{
    std::vector<std::vector<SchemaStatement>> statements;
    QHash<QString, CreatedTable> tables;
    for (const QString& f : files) statements.push_back(splitStatements(f));
    for (size_t fi = 0; fi < statements.size(); ++fi)
        for (size_t si = 0; si < statements[fi].size(); ++si) {
            SchemaStatement& st = statements[fi][si];
            qsizetype end = 0;
            QStringList w = leadingWords(st.text, 3, &end);
            if (w.size() == 3 && (w[0] == QLatin1String("CREATE") || w[0] == QLatin1String("ALTER")) && w[1] == QLatin1String("TABLE")) {
                st.text = withoutComments(st.text);
                w = leadingWords(st.text, 3, &end);
            }
            if (w.size() == 3 && w[0] == QLatin1String("CREATE") && w[1] == QLatin1String("TABLE")) {
                const qsizetype open = st.text.indexOf(u'(', end);
                qsizetype close = -1;
                const QStringList parts = open < 0 || !st.text.mid(end, open - end).trimmed().isEmpty()
                                              ? QStringList() : listParts(st.text, open, &close);
                if (parts.isEmpty() || tables.contains(w[2])) continue;
                CreatedTable t{fi, si, {}, {}, st.text.left(open), st.text.mid(close + 1)};
                for (const QString& p : parts) (isConstraint(p) ? t.constraints : t.columns) << p;
                tables.insert(w[2], t);
                continue;
            }
            if (w.size() != 3 || w[0] != QLatin1String("ALTER") || w[1] != QLatin1String("TABLE")) continue;
            auto table = tables.find(w[2]);
            if (table == tables.end()) continue;
            qsizetype after = 0;
            const QStringList add = leadingWords(st.text.mid(end), 1, &after);
            if (add.isEmpty() || add[0] != QLatin1String("ADD")) continue;
            const QString rest = st.text.mid(end + after).trimmed();
            QStringList added;
            if (rest.startsWith(u'(')) {
                qsizetype close = -1;
                added = listParts(rest, 0, &close);
                if (added.isEmpty() || !rest.mid(close + 1).trimmed().isEmpty()) continue;
            } else {
                added << rest;
            }
            bool columnsOnly = true;
            for (const QString& a : added) columnsOnly = columnsOnly && !a.isEmpty() && !isConstraint(a);
            if (!columnsOnly) continue;
            table->columns << added;
            st.dropped = true;
        }
    for (const CreatedTable& t : std::as_const(tables)) {
        QStringList parts = t.columns;
        parts << t.constraints;
        statements[t.file][t.statement].text = t.head + QStringLiteral("(\n  ") + parts.join(QStringLiteral(",\n  "))
                                               + QStringLiteral("\n)") + t.tail;
    }
    QStringList out;
    for (const auto& file : statements) {
        QString text;
        for (const SchemaStatement& st : file)
            if (!st.dropped && !st.text.trimmed().isEmpty()) text += st.text + QStringLiteral(";\n");
        out << text;
    }
    return out;
}

QStringList schemaStatements(const QString& text)
{
    QStringList out;
    for (const SchemaStatement& st : splitStatements(text))
        if (!st.text.trimmed().isEmpty()) out << st.text;
    return out;
}

bool isViewStatement(const QString& statement)
{
    const QStringList w = leadingWords(statement, 4, nullptr);
    if (w.size() >= 2 && w[0] == QLatin1String("DROP")) return w[1] == QLatin1String("VIEW");
    if (w.size() < 2 || w[0] != QLatin1String("CREATE")) return false;
    if (w[1] == QLatin1String("VIEW")) return true;
    return w.size() >= 4 && w[1] == QLatin1String("OR") && w[2] == QLatin1String("REPLACE") && w[3] == QLatin1String("VIEW");
}

} // namespace bizdb
