#pragma once
// The translator of one Oracle text into the steps of a Translation. Its passes live in
// their own files: names and literals (DialectNames.cpp), the rewrites of one nesting level
// (DialectLevel.cpp), implicit conversions of comparisons (DialectConversions.cpp), kinds
// of computed columns (DialectKinds.cpp) and statements and blocks (DialectStatements.cpp).
// Internal to the dialect.
#include "platform/db/Dialect.h"
#include "platform/db/DialectTree.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <atomic>

namespace platform::db::dialect {

inline Step stepOf(StepKind k)
{
    Step s;
    s.kind = k;
    return s;
}

// What the store function of a column checks on the values written into it
// (DialectColumnRules.cpp).
struct StoreRule {
    char kind = 0;         // 'P' NUMBER(p, s), 'N' another number, 'D' date, 'T' sized text
    int precision = 0;
    int scale = 0;
    int length = 0;
    QString shownName;     // "SCHEMA"."TABLE"."COLUMN", as ORA-12899 names it
};
struct TableRules {
    bool any = false;
    std::vector<QString> order;          // upper-case column names in table order
    QHash<QString, StoreRule> rules;     // by upper-case column name
};

class Translator {
public:
    Translator(Context& ctx) : m_ctx(ctx) {}

    Translation run(const QString& sql);

private:
    Context& m_ctx;
    Translation m_out;
    QSet<QString> m_tables;    // tables named in the text, for the kind hints
    QHash<QString, QString> m_aliases;   // upper-case alias -> table, of the tables named
    QHash<QString, QString> m_levelAliases;   // the same, of the query level being rewritten
    QHash<QString, QString> m_calls;   // SQL function name -> routine, of the calls written
    std::vector<Step> m_materialize;   // TABLE(...) steps of the statement being translated

    int paramIndex(const QString& name)
    {
        // A local variable of the block stands in its statements as a bind named " NAME".
        if (name.startsWith(u' ')) return m_locals.value(name.mid(1)).slot;
        int i = int(m_out.params.indexOf(name));
        if (i < 0) {
            m_out.params.push_back(name);
            i = int(m_out.params.size()) - 1;
        }
        return i;
    }

    std::vector<Token> significant(std::vector<Token> toks)
    {
        toks.erase(std::remove_if(toks.begin(), toks.end(), [](const Token& t) { return t.kind == Token::Space; }),
                   toks.end());
        return toks;
    }

    // Binds, literals and names (DialectNames.cpp).
    struct Path;
    std::vector<Token> rewriteNames(const std::vector<Token>& toks);
    Path readPath(const std::vector<Token>& in, size_t i);
    void noteAlias(const std::vector<Token>& in, size_t k, const QString& table);
    Token numberedBind(const Token& bind);
    void countRowSequences(const std::vector<Token>& in);
    void noteBareTableNames(const std::vector<Token>& in);
    QHash<QString, QString> m_bareTables;   // bare upper-case name -> "schema.table", of unaliased tables
    QHash<QString, int> m_rowSequences;   // sequence -> mentions, of the statement's NEXTVALs
    int m_rowSequenceId = 0;
    bool appendSequenceCall(std::vector<Token>& out, const Path& path);
    bool appendSchemaObject(std::vector<Token>& out, const std::vector<Token>& in, const Path& path);
    bool appendOracleWord(std::vector<Token>& out, const Path& path);
    void appendPlainPath(std::vector<Token>& out, const std::vector<Token>& in, size_t first, const Path& path);

    void rewriteLevel(Nodes& nodes);
    void rewriteConcat(Nodes& nodes);
    void rewriteDecimalComparisons(Nodes& nodes);
    void rewriteDivisions(Nodes& nodes);
    void rewriteTrimFrom(Node& name, Node& args);
    void rewriteListagg(Nodes& nodes, size_t i);
    void rewriteTargetAlias(Nodes& nodes);
    bool m_tableDefinition = false;   // CREATE or ALTER TABLE: its CHECKs and DEFAULTs stay plain SQL
    void rewriteOrderBy(Nodes& nodes);
    void rewriteRownum(Nodes& nodes);
    bool limitBeforeAggregation(Nodes& nodes, const Node& limit);
    void rewriteFetchFirst(Nodes& nodes);
    void rewriteDefaults(Nodes& nodes);
    // Texts compared with NUMBER and DATE columns (DialectConversions.cpp).
    void rewriteImplicitConversions(Nodes& nodes);
    void noteLevelAliases(const Nodes& nodes);
    bool isDateCallEndingAt(const Nodes& nodes, size_t last);
    size_t convertComparison(Nodes& nodes, size_t i);
    char classBefore(const Nodes& nodes, size_t i);
    void convertBetween(Nodes& nodes, size_t i, char cls);
    void convertInList(Nodes& nodes, size_t i, char cls);
    char referenceClass(const Nodes& nodes, size_t first, size_t last);
    std::vector<FieldKind> kindHints(const Nodes& nodes);
    std::vector<FieldKind> selectKinds(const Nodes& nodes, bool& known);
    std::vector<FieldKind> armKinds(const Nodes& arm, bool& known);
    void noteArmTables(const Nodes& arm);
    FieldKind columnReferenceKind(const Nodes& item);
    QStringList m_armTables;                  // tables of the select whose kinds are being found
    QHash<QString, QString> m_armAliases;     // and their aliases (upper case)
    void collectExpressionNames(const std::vector<Token>& toks);
    // Puts Oracle's names on the computed columns; a name the server would cut (longer than
    // its 63 bytes) gets a short alias there, and the whole name goes into longNames.
    void applyExpressionNames(Nodes& nodes, std::vector<QString>& longNames);
    std::vector<QString> m_exprNames;   // per top-level select item: Oracle's name, or empty
    bool isDateExpr(const Nodes& nodes);
    FieldKind inferKind(const Nodes& nodes);
    bool isDatePrimary(const Nodes& nodes, size_t& i);

    // Local variables of a block's DECLARE section (DialectLocals.cpp).
    struct Local {
        int slot = -1;
        bool constant = false;
        char kind = 0;        // 'N' number, 'D' date, 'T' text, 0 any value
        int precision = 0;    // NUMBER(p, s); 0: no precision
        int scale = 0;
        int length = 0;       // text; 0: no limit
    };
    QHash<QString, Local> m_locals;   // by upper-case name
    size_t declarations(const std::vector<Token>& toks);
    Local localType(const std::vector<Token>& type, const QString& name);
    std::vector<Token> withLocals(const std::vector<Token>& toks);
    bool isColumnOfStatement(const std::vector<Token>& toks, const QString& name);
    void convertLocals(size_t firstStep);
    bool selectInto(std::vector<Token>& toks, std::vector<int>& targets);

    QString translateExpressionList(const std::vector<Token>& toks);
    void statement(std::vector<Token> toks);       // one statement, no trailing ';'
    void block(const std::vector<Token>& toks);
    void createTable(Nodes& nodes);
    void columnDefinition(Nodes& c);
    // The values an INSERT or UPDATE writes, through the store functions of their columns
    // (DialectColumnRules.cpp).
    std::shared_ptr<const TableRules> tableRules(const Node& table);
    void applyColumnRules(Nodes& nodes);
    void insertColumnRules(Nodes& nodes);
    void updateColumnRules(Nodes& nodes);
    void createSequence(const std::vector<Token>& toks);
    void lockTable(const std::vector<Token>& toks);
    void sqlStep(Nodes nodes, bool ddl = false);
    void callStep(const std::vector<Token>& toks);
};

} // namespace platform::db::dialect
