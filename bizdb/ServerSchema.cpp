// The schema files on a PostgreSQL server: tables first, views after them.
#include "bizdb/ServerSchema.h"

#include "bizdb/SchemaStatements.h"

#include "platform/db/Errors.h"

#include <QHash>
#include <optional>

namespace bizdb {

using platform::db::Error;

namespace {

// The name of the view a statement creates (upper case), "-name" for one it drops, or
// empty when it does neither.
QString serverViewName(const QString& statement)
{
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = statement.size();
    while (i < n && words.size() < 6) {
        const QChar c = statement[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && statement[i + 1] == u'-') {
            while (i < n && statement[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && statement[i + 1] == u'*') {
            const qsizetype e = statement.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'"') {
            const qsizetype b = i;
            while (i < n && (statement[i].isLetterOrNumber() || statement[i] == u'_' || statement[i] == u'$'
                             || statement[i] == u'#' || statement[i] == u'.' || statement[i] == u'"'))
                ++i;
            words << statement.mid(b, i - b).toUpper().remove(u'"');
        } else {
            break;
        }
    }
    if (words.size() >= 3 && words[0] == QLatin1String("DROP") && words[1] == QLatin1String("VIEW"))
        return QStringLiteral("-") + words[2];
    if (words.size() < 3 || words[0] != QLatin1String("CREATE")) return {};
    int k = 1;
    if (words[k] == QLatin1String("OR") && k + 1 < words.size() && words[k + 1] == QLatin1String("REPLACE")) k += 2;
    if (k < words.size() && (words[k] == QLatin1String("FORCE") || words[k] == QLatin1String("NOFORCE"))) ++k;
    if (k + 1 < words.size() && words[k] == QLatin1String("VIEW")) return words[k + 1];
    return {};
}

bool blankServerStatement(const QString& s)
{
    for (const QString& line : s.split(u'\n')) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) return false;
    }
    return true;
}

// A view waiting to be created: its last definition and the file it came from.
struct ServerView {
    QString name;
    QString text;
    qsizetype file = 0;
};

} // namespace

void runSchemaOnServer(platform::db::Connection& conn, const QStringList& files, const QStringList& texts,
                       const std::function<void(qsizetype)>& fileDone)
{
    std::vector<ServerView> views;
    QHash<QString, size_t> viewAt;
    for (qsizetype f = 0; f < texts.size(); ++f) {
        for (const QString& statement : schemaStatements(texts[f])) {
            if (blankServerStatement(statement)) continue;
            if (const QString view = serverViewName(statement); view.startsWith(u'-')) {
                // Dropped: only the views defined after it are made.
                if (auto it = viewAt.constFind(view.mid(1)); it != viewAt.constEnd()) {
                    views[*it].name.clear();
                    viewAt.erase(it);
                }
                continue;
            } else if (!view.isEmpty() && statement.contains(QLatin1String("sqlite_master"), Qt::CaseInsensitive)) {
                // A view over the embedded file's catalogue: the server's own is in
                // server/rotinas.sql.
                continue;
            } else if (!view.isEmpty()) {
                // A later definition replaces the earlier one and takes its turn.
                if (auto it = viewAt.constFind(view); it != viewAt.constEnd()) views[*it].name.clear();
                viewAt.insert(view, views.size());
                views.push_back({view, statement, f});
                continue;
            }
            try {
                conn.execute(statement);
            } catch (const Error& e) {
                throw Error(QStringLiteral("%1: %2").arg(files[f], e.message()), e.sql());
            }
        }
        if (fileDone) fileDone(f);
    }
    // A view that reads one created later waits for the next round; a round that creates
    // nothing ends with the first failure.
    std::vector<const ServerView*> pending;
    for (const ServerView& v : views)
        if (!v.name.isEmpty()) pending.push_back(&v);
    while (!pending.empty()) {
        std::vector<const ServerView*> failed;
        std::optional<Error> first;
        const ServerView* firstView = nullptr;
        for (const ServerView* v : pending) {
            try {
                conn.execute(v->text);
            } catch (const Error& e) {
                if (!first) {
                    first = e;
                    firstView = v;
                }
                failed.push_back(v);
            }
        }
        if (failed.size() == pending.size())
            throw Error(QStringLiteral("%1: %2").arg(files[firstView->file], first->message()), first->sql());
        pending = std::move(failed);
    }
}

} // namespace bizdb
