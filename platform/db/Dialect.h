#pragma once
// The Oracle dialect: turns an Oracle statement or anonymous block into the steps that the
// connection runs on SQLite. Internal to the layer (Connection.cpp drives it).
//
// Storage rules the translation relies on:
// - `schema.object` of a registered schema is the one table `"schema.object"` (lower case).
// - A DATE is a REAL number of days since 1899-12-30 00:00, fractions for the time of day;
//   `d2 - d1`, `SYSDATE - 1` and comparisons are then plain arithmetic, and TRUNC/ROUND
//   of a date are the same as of the number.
// - Sequences are rows of the autonomous side file, taken through ORA_NEXTVAL. A statement
//   that names seq.NEXTVAL takes one value per row however many times the row names it
//   (ORA_ROWSEQ(name, occurrences, statement id)); its seq.CURRVAL is that value.
#include "platform/db/Connection.h"
#include "platform/db/Types.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace platform::db::dialect {

enum class StepKind {
    Sql,             // one SQLite statement
    Call,            // a registered routine called from a block
    Assign,          // :target := expression
    Commit,
    Rollback,
    Noop,            // NULL; LOCK TABLE on the file; COMMENT ON; GRANT
    LockTable,       // LOCK TABLE on a server: `sql` the server's statement, `name` the tables as written
    SetRole,
    CreateSequence,
    DropSequence,
    Materialize,     // TABLE(routine(args)) in a FROM: the routine's rows into a temp table
    SelectInto,      // SELECT ... INTO targets: exactly one row into the targets
};

struct Step {
    StepKind kind = StepKind::Sql;
    // Sql: the statement. Call and Assign: a SELECT computing the argument expressions that
    // are not plain binds (empty when there is none).
    QString sql;
    // Call: the routine (lower-case qualified name) and, per argument, either the parameter
    // it is bound to (argBind) or the column of `sql` computing it (argExpr); -1 otherwise.
    QString routine;
    std::vector<int> argBind;
    std::vector<int> argExpr;
    int target = -1;                    // Assign: parameter index
    std::vector<int> targets;           // SelectInto: parameter index per column
    // Sql SELECT: kind hints per result column. A compound select's come from all its arms
    // and widen the declared types, which SQLite takes from the first arm only.
    std::vector<FieldKind> kinds;
    // Sql SELECT for a server: per result column, Oracle's name of a computed column longer
    // than the server keeps (the statement names it with a short alias); empty otherwise.
    std::vector<QString> longNames;
    QString name;                       // SetRole: role; sequences: lower-case name;
                                        // Materialize: the temp table
    QString link;                       // Call: the routine runs at the site of this link
    QString secret;                     // SetRole: the password (never logged or cached)
    qint64 start = 1;
    qint64 increment = 1;
    bool ddl = false;                   // changes the schema

    // Kept by the connection: prepared statements of `sql` free for reuse, and the kinds of
    // the result columns from their declared types (the same at every run).
    mutable std::vector<sqlite3_stmt*> pool;
    mutable std::vector<FieldKind> declaredKinds;
    mutable bool declaredKindsKnown = false;
};

struct Translation {
    QStringList params;          // upper-case names without ':', in order of first appearance
    // Local variables of the block's DECLARE section: value slots after the parameters
    // (indexes params.size() ...), never bound from outside.
    int localCount = 0;
    std::vector<Step> steps;
    bool block = false;
    bool cacheable = true;       // false when the text carries a secret
    // The block ends with "EXCEPTION WHEN OTHERS THEN ...": steps from handlerFrom on are the
    // handler. A failing statement of the body is undone and the rest of the body skipped,
    // what ran before it stays, the handler runs and no error is raised. -1: no handler.
    int handlerFrom = -1;
    // Steps before bodyFrom (the first values of DECLARE) are outside the handler's reach:
    // a failure there fails the block, as on Oracle.
    int bodyFrom = 0;
    QString safeSql;             // the text to show in errors (secrets masked)
    // Statements that take sequence values per row (ORA_ROWSEQ): their counters start anew
    // at every run.
    std::vector<int> rowSequenceIds;

    Translation() = default;
    Translation(Translation&&) = default;
    Translation& operator=(Translation&&) = default;
    ~Translation();              // finalizes the pooled statements
};

// The engine the translation is for. The statements are written for SQLite; for PostgreSQL
// the backend finishes them (PgDialect.cpp) and the translator keeps what the server does
// itself: the row locks of FOR UPDATE, the table locks of LOCK TABLE and the rules of the
// column types.
enum class Target { Sqlite, Postgres };

struct TableRules;

// What the translator asks of the connection.
class Context {
public:
    virtual ~Context() = default;
    virtual Target target() const { return Target::Sqlite; }
    // The registered routine of that lower-case qualified name, or nullptr.
    virtual const RoutineInfo* routine(const QString& qualifiedLower) const = 0;
    // True for a registered schema (any case): its objects are the tables "schema.object".
    virtual bool isSchema(const QString& name) const = 0;
    // Declared type of a column ("DATE", "NUMBER(10)"), empty when unknown.
    virtual QString columnType(const QString& table, const QString& column) = 0;
    // The columns of a table in their order, each with its declared type; empty when the
    // table is unknown.
    virtual std::vector<std::pair<QString, QString>> tableColumns(const QString& table) = 0;

    // The column rules the translator made of tableColumns (DialectColumnRules.cpp), by the
    // table as the text names it. They hold while tableColumns gives the same answers: a
    // connection that forgets its columns forgets them too.
    QHash<QString, std::shared_ptr<const TableRules>> tableRulesKept;
};

// Throws Error for what it cannot translate.
Translation translate(const QString& oracleSql, Context& ctx);

// The statements of a translation finished for PostgreSQL (PgDialect.cpp): binds $n, the
// registered schemas as the server's schemas (upper-case names), the DDL types, and the
// constructs the server spells otherwise.
QString postgresSql(const QString& sql, const QSet<QString>& schemas);
void finishForPostgres(Translation& t, const QSet<QString>& schemas);

// The SQLite function name under which a routine is reachable inside statements.
QString sqlFunctionName(const QString& qualifiedName);

// Names over a database link: the schema word "schema$LINK" is the object of `schema` in
// the database of LINK (upper case; empty for a name of this database).
struct LinkedName {
    QString schema;
    QString link;
};
LinkedName linkedName(const QString& schemaWord);
// "korva_ven$master.pkg.fn" -> "korva_ven.pkg.fn" (the name registered on the connection).
QString withoutLink(const QString& qualifiedLower);
// The link of a qualified name, upper case, or empty.
QString linkOf(const QString& qualifiedName);
// ORA-02019 for a link the connection does not know.
QString unknownLinkMessage(const QString& link);
// The statement as run at the site of a link: every schema.object of a registered schema
// (`schemas`, upper case, without a link) named without a link names the link's object.
QString atLinkSite(const QString& oracleSql, const QString& link, const QSet<QString>& schemas);
// The SQLite statement with the tables of linked schemas as the attached databases' own
// tables: "schema$link.object" -> "ora$link_link"."schema.object".
QString linkedTablesAsAttached(const QString& sql, const QSet<QString>& linkedTables);

// Kind of a declared column type, and its declared size (text columns).
FieldKind kindOfDeclaredType(const QString& declared, int* size = nullptr);

// The parameters of a text in the order a statement lists them (its index order), from the
// names in order of first appearance: named ones keep that order, and numbered ones
// (":1", ":2", ...) take the places the numbered ones hold, in the order of their numbers,
// so that ":1" comes before ":2" whatever the text uses first.
QStringList orderParameters(QStringList names);

// The kind of a column fed by values of kinds a and b (the arms of a UNION): an unknown
// kind adds nothing, a real number in either makes it real (Float over Decimal over
// Integer), text stays text (Clob over Text); otherwise the first.
FieldKind widerKind(FieldKind a, FieldKind b);

} // namespace platform::db::dialect
