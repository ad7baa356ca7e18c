// Statements, anonymous blocks, DDL and the translation of a whole text.
#include "platform/db/DialectTranslator.h"

#include "platform/db/Errors.h"

namespace platform::db::dialect {

// Turns one statement's nodes into a step. The nodes are taken by value because the rewrites edit
// them in place. Rewriting comes first, then the result column names, and rendering last, so that
// the text carries both.
void Translator::sqlStep(Nodes nodes, bool ddl)
{
    // Holds just while rewriteLevel runs, for DDL whose second word is TABLE (CREATE, ALTER or
    // DROP), and is cleared before anything else is translated.
    m_tableDefinition = ddl && nodes.size() > 1 && nodes[1].isWord("TABLE");
    rewriteLevel(nodes);
    m_tableDefinition = false;
    // Steps the rewrite asked for go ahead of the statement itself. The statement must stay the
    // last step pushed, because statement() reaches it through steps.back() to turn it into a
    // SelectInto.
    for (Step& m : m_materialize) m_out.steps.push_back(std::move(m));
    m_materialize.clear();
    Step s;
    s.kind = StepKind::Sql;
    s.ddl = ddl;
    if (!ddl) {
        // Edits the nodes and uses up the names collected from the written text, so it has to come
        // before renderNodes. DDL skips it: a view's columns get no labels here.
        applyExpressionNames(nodes, s.longNames);
        s.kinds = kindHints(nodes);
        // A server's column types keep the rules themselves.
        if (m_ctx.target() == Target::Sqlite) applyColumnRules(nodes);
    }
    s.sql = renderNodes(nodes);
    m_out.steps.push_back(std::move(s));
}

// The top-level select list of the text as written.
static std::vector<std::vector<Token>> selectItems(const std::vector<Token>& toks, size_t* listStart = nullptr)
{
    // Gives one token list per item: "SELECT a, f(b, c) FROM t" gives two, since the comma inside
    // f( ) is at depth 1. Without a SELECT outside parentheses the result is empty and listStart
    // is not written.
    std::vector<std::vector<Token>> items;
    int depth = 0;
    size_t i = 0;
    for (; i < toks.size(); ++i) {
        // Subqueries of a WITH clause sit in parentheses, so counting depth passes over their
        // SELECTs and stops at the main one.
        if (toks[i].isPunct("(")) ++depth;
        else if (toks[i].isPunct(")")) --depth;
        else if (depth == 0 && toks[i].isWord("SELECT")) break;
    }
    if (i == toks.size()) return items;
    ++i;
    if (i < toks.size() && (toks[i].isWord("DISTINCT") || toks[i].isWord("ALL") || toks[i].isWord("UNIQUE"))) ++i;
    if (listStart) *listStart = i;
    // From here on there is at least one item, possibly empty.
    items.emplace_back();
    for (; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        // INTO ends the list as well as FROM, so the variables of a SELECT ... INTO are not taken
        // for columns.
        if (depth == 0 && (t.isWord("FROM") || t.isWord("INTO"))) break;
        if (depth == 0 && t.isPunct(",")) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(t);
    }
    return items;
}

// Oracle names a computed column by its text, upper case and without blanks
// ("COUNT(*)", "NVL(VALOR,0)", "SYSDATE"); SQLite would show the translated text.
void Translator::collectExpressionNames(const std::vector<Token>& toks)
{
    // Leaves one entry per select item, in order. An empty entry means the item keeps the name it
    // has, by alias or as a plain column. applyExpressionNames pairs entries with columns by
    // position, so no item may be skipped.
    m_exprNames.clear();
    for (const std::vector<Token>& item : selectItems(toks)) {
        QString name;
        const size_t n = item.size();
        // An alias is a final name that follows something able to end an expression: in "NVL(a,0)
        // total" the token before total is ")". In "t.a" it is a dot and in "a + b" an operator,
        // so neither has an alias. A final END closes a CASE and is no alias either.
        const bool aliased = n >= 2 && (item[n - 1].kind == Token::Word || item[n - 1].kind == Token::Quoted)
            && !item[n - 2].isPunct(".") && !item[n - 1].isWord("NEXTVAL") && !item[n - 1].isWord("CURRVAL")
            && !item[n - 1].isWord("END")
            && (item[n - 2].kind == Token::Word || item[n - 2].kind == Token::Quoted || item[n - 2].isPunct(")")
                || item[n - 2].kind == Token::String || item[n - 2].kind == Token::Number || item[n - 2].kind == Token::Bind);
        // A plain column is names at even positions and dots at odd ones: "a", "t.a", "t.*". Any
        // other token makes the item an expression.
        bool plainColumn = n > 0;
        for (size_t k = 0; k < n; ++k) {
            const Token& t = item[k];
            const bool namePart = k % 2 == 0 ? (t.kind == Token::Word || t.kind == Token::Quoted || t.isPunct("*")) : t.isPunct(".");
            if (!namePart) plainColumn = false;
        }
        if (plainColumn) {
            const Token& last = item[n - 1];
            // These have the shape of a column but are computed, so they need a label like any
            // other expression.
            if (last.isWord("NEXTVAL") || last.isWord("CURRVAL") || last.isWord("SYSDATE") || last.isWord("USER")
                || last.isWord("UID") || last.isWord("ROWNUM") || last.isWord("SYSTIMESTAMP") || last.isWord("CURRENT_DATE"))
                plainColumn = false;
            else if (n >= 3 && item[0].kind == Token::Word && m_ctx.isSchema(item[0].text)) {
                // A dotted name that begins with a registered schema may be a function called
                // without parentheses. The whole path is looked up, and with three or more names
                // also its first three, so a.b.c.d is tried as a.b.c too.
                QStringList path;
                for (size_t k = 0; k < n; k += 2) path << lowerCase(item[k].text);
                if (m_ctx.routine(path.join(u'.')) || (n >= 5 && m_ctx.routine(path.mid(0, 3).join(u'.'))))
                    plainColumn = false;
            }
        }
        // Must be tested before the general case: by its shape ROWID is a plain column and would
        // otherwise get no label.
        if (!aliased && n > 0 && item[n - 1].isWord("ROWID")) {
            m_exprNames.push_back(QStringLiteral("ROWID"));   // SQLite would say "rowid"
            continue;
        }
        // Words and binds are put in upper case. Other tokens go through render, so a string
        // literal keeps its case and its apostrophes.
        if (!aliased && !plainColumn && n > 0) {
            for (const Token& t : item) {
                switch (t.kind) {
                case Token::Word: name += upperCase(t.text); break;
                case Token::Bind: name += u':' + t.text; break;
                default: name += render(t); break;
                }
            }
        }
        m_exprNames.push_back(name);
    }
}

// The longest name a PostgreSQL server keeps (NAMEDATALEN - 1 bytes); a longer one is cut.
constexpr qsizetype kServerNameBytes = 63;

void Translator::applyExpressionNames(Nodes& nodes, std::vector<QString>& longNames)
{
    // Adds AS "label" to the columns that collectExpressionNames gave a name. It leaves the nodes
    // alone when there is nothing to name, no SELECT at this level, or a different number of
    // columns.
    if (m_exprNames.empty()) return;
    std::vector<QString> names;
    // The swap empties the member, so names left from this statement cannot reach a later one,
    // even on the early returns below.
    names.swap(m_exprNames);
    size_t i = 0;
    while (i < nodes.size() && !nodes[i].isWord("SELECT")) ++i;
    if (i == nodes.size()) return;
    ++i;
    if (i < nodes.size() && (nodes[i].isWord("DISTINCT") || nodes[i].isWord("ALL") || nodes[i].isWord("UNIQUE"))) ++i;
    // A parenthesised part is a single node here, so the search for FROM needs no depth count,
    // unlike the token version in selectItems.
    size_t end = i;
    while (end < nodes.size() && !nodes[end].isWord("FROM") && !nodes[end].isWord("INTO")) ++end;
    std::vector<Nodes> items = splitCommas(Nodes(nodes.begin() + long(i), nodes.begin() + long(end)));
    if (items.size() != names.size()) return;   // the statement was restructured (ROWNUM)
    bool any = false;
    for (size_t k = 0; k < items.size(); ++k) {
        if (names[k].isEmpty()) continue;
        QString label = names[k];
        // The limit is in bytes, not characters: 40 accented letters of two bytes each make 80
        // bytes and go over 63.
        if (m_ctx.target() == Target::Postgres && label.toUtf8().size() > kServerNameBytes) {
            // Sized to all the columns so that the index is the column's position, with empty
            // entries for labels that fit. The third column (k = 2) gets the short label ora$col3,
            // and its full name is kept in longNames[2].
            longNames.resize(items.size());
            longNames[k] = label;
            label = QStringLiteral("ora$col%1").arg(k + 1);
        }
        items[k].push_back(word(QStringLiteral("AS")));
        // A quoted token, so blanks, parentheses and case in the label come through, and render
        // doubles any quote inside it.
        items[k].push_back(Node{Token{Token::Quoted, label}, false, {}});
        any = true;
    }
    if (!any) return;
    Nodes joined = joinCommas(items);
    nodes.erase(nodes.begin() + long(i), nodes.begin() + long(end));
    nodes.insert(nodes.begin() + long(i), joined.begin(), joined.end());
}

// Makes "SELECT e1, e2" without a FROM out of comma-separated expressions, so that one query
// yields all the values. callStep uses it for arguments and statement() for the right side of an
// assignment. Argument counts are checked on the tokens as written, before rewriteNames changes
// them.
QString Translator::translateExpressionList(const std::vector<Token>& toks)
{
    checkArgumentCounts(tree(toks));
    Nodes nodes = tree(rewriteNames(toks));
    rewriteLevel(nodes);
    return QStringLiteral("SELECT ") + renderNodes(nodes);
}

// Oracle DEFAULT takes any expression; SQLite wants anything but a literal in parentheses.
void Translator::rewriteDefaults(Nodes& nodes)
{
    static const char* const stops[] = {"NOT", "NULL", "CONSTRAINT", "PRIMARY", "UNIQUE",
                                        "CHECK", "REFERENCES", "COLLATE"};
    // The expression runs to the next comma or stop word. In "DEFAULT 0 NOT NULL" it is one number
    // and stays. In "DEFAULT SYSDATE NOT NULL" it is one word and gets parentheses, and "DEFAULT
    // -1" is two nodes, so it becomes (-1).
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("DEFAULT")) continue;
        size_t end = i + 1;
        while (end < nodes.size() && !nodes[end].isPunct(",")) {
            if (nodes[end].isAnyWord(stops)) break;
            ++end;
        }
        if (end == i + 2 && (nodes[i + 1].tok.kind == Token::Number || nodes[i + 1].tok.kind == Token::String
                             || nodes[i + 1].isWord("NULL") || nodes[i + 1].group))
            continue;
        Nodes expr(nodes.begin() + long(i + 1), nodes.begin() + long(end));
        nodes.erase(nodes.begin() + long(i + 1), nodes.begin() + long(end));
        nodes.insert(nodes.begin() + long(i + 1), group(expr));
    }
}

// Cleans the column definitions inside the parentheses, then hands the whole statement to sqlStep
// as DDL.
void Translator::createTable(Nodes& nodes)
{
    // CREATE TABLE name ( columns )
    size_t g = 0;
    while (g < nodes.size() && !nodes[g].group) ++g;
    // In "CREATE TABLE name (...)" the group is at index 3 or later. With no group, or one too
    // early, there is no column list to read and the statement goes on as it is.
    if (g == nodes.size() || g < 3) {
        sqlStep(nodes, true);
        return;
    }
    std::vector<Nodes> cols = splitCommas(nodes[g].kids);
    for (Nodes& c : cols) {
        if (c.empty()) continue;
        static const char* const constraintWords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};
        // An item that starts with one of these words is a constraint of the table, not a column,
        // and keeps its text.
        if (c[0].isAnyWord(constraintWords)) continue;
        columnDefinition(c);
    }
    nodes[g].kids = joinCommas(cols);
    sqlStep(nodes, true);
}

// A column definition: drops what SQLite does not take. The declared type stays as written
// (NUMBER(15,2), VARCHAR2(60)): the kinds of fields and the rules of the values written into
// the column (DialectColumnRules.cpp) are read from it.
void Translator::columnDefinition(Nodes& c)
{
    // The definition is read by position: c[0] is the name, c[1] the type and c[2] the type's
    // arguments, if any. A lone name has nothing to adapt.
    if (c.size() < 2) return;
    // VARCHAR2(60 CHAR) / (60 BYTE): SQLite takes only the number.
    if (c.size() >= 3 && c[2].group && c[2].kids.size() == 2 && (c[2].kids[1].isWord("CHAR") || c[2].kids[1].isWord("BYTE")))
        c[2].kids.pop_back();
    rewriteDefaults(c);
    // GENERATED ALWAYS AS (expr) VIRTUAL: a column computed from the row's others, read only.
    // SQLite computes it when read (and adds it by ALTER TABLE only so); the server keeps only
    // stored ones (PostgreSQL 12 to 17), written by itself with the row.
    if (m_ctx.target() == Target::Postgres)
        for (size_t i = 0; i + 3 < c.size(); ++i)
            if (c[i].isWord("GENERATED") && c[i + 1].isWord("ALWAYS") && c[i + 2].isWord("AS") && c[i + 3].group
                && i + 4 < c.size() && c[i + 4].isWord("VIRTUAL"))
                c[i + 4].tok.text = QStringLiteral("STORED");
}

// Reads the sequence into a step of its own instead of SQL text. Clauses that are absent leave the
// step's own start and increment values in place.
void Translator::createSequence(const std::vector<Token>& toks)
{
    // CREATE SEQUENCE name [START WITH n] [INCREMENT BY n] [anything else ignored]
    Step s;
    s.kind = StepKind::CreateSequence;
    size_t i = 2;
    QStringList name;
    // The name ends where two names meet without a dot. In "a.b START WITH 5" the loop passes a,
    // the dot and b, then stops at START because neither it nor the token before it is a dot.
    while (i < toks.size() && (toks[i].kind == Token::Word || toks[i].kind == Token::Quoted || toks[i].isPunct("."))) {
        if (!toks[i].isPunct(".")) name << lowerCase(toks[i].text);
        ++i;
        if (i < toks.size() && !toks[i].isPunct(".") && !toks[i - 1].isPunct(".")) break;
    }
    s.name = name.join(u'.');
    if (s.name.isEmpty()) throw Error(QStringLiteral("CREATE SEQUENCE sem o nome da sequência"));
    for (; i < toks.size(); ++i) {
        // Reads a number with an optional minus, so INCREMENT BY -1 gives -1. Anything else after
        // the keyword, or the end of the text, throws.
        auto number = [&](size_t k) -> qint64 {
            qint64 sign = 1;
            if (k < toks.size() && toks[k].isPunct("-")) { sign = -1; ++k; }
            if (k >= toks.size() || toks[k].kind != Token::Number)
                throw Error(QStringLiteral("Número esperado em CREATE SEQUENCE"));
            return sign * toks[k].text.toLongLong();
        };
        if (toks[i].isWord("START") && i + 1 < toks.size() && toks[i + 1].isWord("WITH")) s.start = number(i + 2);
        if (toks[i].isWord("INCREMENT") && i + 1 < toks.size() && toks[i + 1].isWord("BY")) s.increment = number(i + 2);
    }
    m_out.steps.push_back(s);
}

// Translates a routine call. Statements that start with no known keyword also end here, so a
// misspelt verb is normally reported as a routine that does not exist.
void Translator::callStep(const std::vector<Token>& toks)
{
    // name[.name[.name]] [ ( args ) ]
    QStringList path;
    size_t i = 0;
    while (i < toks.size() && (toks[i].kind == Token::Word || toks[i].kind == Token::Quoted)) {
        path << lowerCase(toks[i].text);
        ++i;
        if (i < toks.size() && toks[i].isPunct(".")) ++i;
        else break;
    }
    QString name = path.join(u'.');
    // schema.routine@LINK: the routine registered under its name runs at the link's site.
    LinkedName linked = linkedName(path.isEmpty() ? QString() : path[0]);
    if (!linked.link.isEmpty()) {
        // tokenize() has already moved "@LINK" into the first name as schema$LINK. If that full
        // name is registered, the routine is looked up without the link and the step keeps the
        // link. If just the bare schema is known, the link itself is unknown and the call fails.
        if (m_ctx.isSchema(path[0])) name = withoutLink(name);
        else if (m_ctx.isSchema(linked.schema)) throw Error(unknownLinkMessage(linked.link));
        else linked = {};   // a name of its own with a '$', no link
    }
    const RoutineInfo* info = m_ctx.routine(name);
    if (!info)
        throw Error(QStringLiteral("Rotina %1 não existe no banco de dados")
                        .arg(upperCase(name) + (linked.link.isEmpty() ? QString() : u'@' + linked.link)));
    Step s;
    s.kind = StepKind::Call;
    s.routine = name;
    s.link = linked.link;
    std::vector<std::vector<Token>> args;
    if (i < toks.size()) {
        // The closing parenthesis must be the last token, which is why the loop below can stop one
        // short of the end.
        if (!toks[i].isPunct("(") || !toks.back().isPunct(")"))
            throw Error(QStringLiteral("Chamada de rotina mal formada: %1").arg(upperCase(name)));
        int depth = 0;
        args.emplace_back();
        for (size_t k = i + 1; k + 1 < toks.size(); ++k) {
            const Token& t = toks[k];
            if (t.isPunct("(")) ++depth;
            if (t.isPunct(")")) --depth;
            if (depth == 0 && t.isPunct(",")) {
                args.emplace_back();
                continue;
            }
            args.back().push_back(t);
        }
        // "p()" leaves one empty argument behind, which means no arguments at all.
        if (args.size() == 1 && args[0].empty()) args.clear();
    }
    std::vector<Token> exprs;
    int exprCount = 0;
    for (auto& a : args) {
        // Named notation "p => value": the value, in the order written.
        if (a.size() >= 3 && a[1].isPunct("=>")) a.erase(a.begin(), a.begin() + 2);
        // argBind and argExpr run side by side, one entry per argument. A lone bind is passed by
        // its parameter index, and anything else by its column in the step's query. For "p(:A,
        // 1+2, :B, x)" argExpr is -1, 0, -1, 1 and the query selects two values.
        if (a.size() == 1 && a[0].kind == Token::Bind) {
            s.argBind.push_back(paramIndex(a[0].text));
            s.argExpr.push_back(-1);
            continue;
        }
        s.argBind.push_back(-1);
        s.argExpr.push_back(exprCount++);
        if (!exprs.empty()) exprs.push_back(Token{Token::Punct, QStringLiteral(",")});
        exprs.insert(exprs.end(), a.begin(), a.end());
    }
    // With binds alone, or no arguments, the step's SQL stays empty.
    if (exprCount) s.sql = translateExpressionList(exprs);
    m_out.steps.push_back(std::move(s));
}

// LOCK TABLE t[, t...] IN mode MODE [NOWAIT] for a server, which locks the tables itself (on
// the file the transaction already holds the write lock of the whole file).
void Translator::lockTable(const std::vector<Token>& toks)
{
    // The scan finds IN and then MODE, with the tables between LOCK TABLE and IN. Either index may
    // run past the end on a malformed text; the check below rejects that before the names are cut
    // out.
    size_t in = 2;
    while (in < toks.size() && !toks[in].isWord("IN")) ++in;
    size_t modeAt = in + 1;
    while (modeAt < toks.size() && !toks[modeAt].isWord("MODE")) ++modeAt;
    const bool nowait = modeAt + 2 == toks.size() && toks[modeAt + 1].isWord("NOWAIT");
    QStringList mode;
    // Joined with single blanks and in upper case, so the spacing and case of the written mode do
    // not matter when it is looked up in the list.
    for (size_t k = in + 1; k < modeAt && k < toks.size(); ++k) mode << upperCase(toks[k].text);
    static const QStringList modes{QStringLiteral("ROW SHARE"), QStringLiteral("ROW EXCLUSIVE"), QStringLiteral("SHARE UPDATE"),
                                   QStringLiteral("SHARE"), QStringLiteral("SHARE ROW EXCLUSIVE"), QStringLiteral("EXCLUSIVE")};
    if (in <= 2 || in >= toks.size() || modeAt >= toks.size() || !(modeAt + 1 == toks.size() || nowait)
        || !modes.contains(mode.join(u' ')))
        throw Error(QStringLiteral("ORA-00900: comando LOCK TABLE inválido (esperado LOCK TABLE tabela IN modo MODE [NOWAIT])"));
    // The tables, each named as the statements name them.
    std::vector<Token> names(toks.begin() + 2, toks.begin() + long(in));
    QStringList shown;
    QString written;
    for (const Token& t : names) {
        if (t.isPunct(",")) {
            shown << written;
            written.clear();
        } else {
            written += t.kind == Token::Word ? upperCase(t.text) : t.text;
        }
    }
    shown << written;
    // A made-up "SELECT 1 FROM tables" lets rewriteLevel resolve the table names as in a query.
    // The first three nodes are dropped afterwards, so the rewrite has to leave them in place.
    std::vector<Token> select{Token{Token::Word, QStringLiteral("SELECT")}, Token{Token::Number, QStringLiteral("1")},
                              Token{Token::Word, QStringLiteral("FROM")}};
    select.insert(select.end(), names.begin(), names.end());
    // The names through the translation of a FROM: "schema.table" of a registered schema.
    Nodes nodes = tree(select);
    rewriteLevel(nodes);
    Nodes tables(nodes.begin() + 3, nodes.end());
    Step s;
    s.kind = StepKind::LockTable;
    s.sql = QStringLiteral("LOCK TABLE ") + renderNodes(tables) + QStringLiteral(" IN ") + mode.join(u' ')
            + QStringLiteral(" MODE") + (nowait ? QStringLiteral(" NOWAIT") : QString());
    // The tables as the user wrote them, unquoted words in upper case, next to the translated
    // names in the SQL.
    s.name = shown.join(QStringLiteral(", "));
    m_out.steps.push_back(std::move(s));
}

// Sorts one statement by its first words and adds its steps to the result. The order of the tests
// matters: whatever is left after the special forms and the SQL verbs is taken for a routine call.
// An empty statement adds nothing, so callers may pass what follows the last ';'.
void Translator::statement(std::vector<Token> toks)
{
    while (!toks.empty() && toks.back().isPunct(";")) toks.pop_back();
    if (toks.empty()) return;
    const Token& first = toks[0];
    auto second = [&](const char* w) { return toks.size() > 1 && toks[1].isWord(w); };
    if (first.isWord("BEGIN") || first.isWord("DECLARE")) {
        block(toks);
        return;
    }
    if (first.isWord("COMMIT") && (toks.size() == 1 || second("WORK"))) {
        m_out.steps.push_back(stepOf(StepKind::Commit));
        return;
    }
    if (first.isWord("ROLLBACK") && (toks.size() == 1 || second("WORK"))) {
        m_out.steps.push_back(stepOf(StepKind::Rollback));
        return;
    }
    // The empty statement of PL/SQL. It still adds a step, though one that does nothing.
    if (first.isWord("NULL") && toks.size() == 1) {
        m_out.steps.push_back(stepOf(StepKind::Noop));
        return;
    }
    // Must precede the next test, which turns LOCK TABLE into a step without effect for the other
    // target.
    if (first.isWord("LOCK") && second("TABLE") && m_ctx.target() == Target::Postgres) {
        lockTable(toks);
        return;
    }
    if ((first.isWord("LOCK") && second("TABLE")) || first.isWord("GRANT") || first.isWord("REVOKE")
        || (first.isWord("COMMENT") && second("ON"))) {
        // SQLite's own locking serialises writers; a transaction holds the write lock.
        m_out.steps.push_back(stepOf(StepKind::Noop));
        return;
    }
    if (first.isWord("CREATE") && second("SEQUENCE")) {
        createSequence(toks);
        return;
    }
    if (first.isWord("DROP") && second("SEQUENCE")) {
        Step s;
        s.kind = StepKind::DropSequence;
        QStringList name;
        for (size_t k = 2; k < toks.size(); ++k)
            if (!toks[k].isPunct(".")) name << lowerCase(toks[k].text);
        // Lower case and joined by dots, as createSequence builds it, so both forms name the same
        // sequence.
        s.name = name.join(u'.');
        m_out.steps.push_back(s);
        return;
    }
    // ":X := expr" becomes a query for the one value plus the index of the parameter that receives
    // it.
    if (toks.size() >= 2 && toks[0].kind == Token::Bind && toks[1].isPunct(":=")) {
        Step s;
        s.kind = StepKind::Assign;
        s.target = paramIndex(toks[0].text);
        s.sql = translateExpressionList(std::vector<Token>(toks.begin() + 2, toks.end()));
        m_out.steps.push_back(s);
        return;
    }
    static const char* const sqlStarts[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "CREATE",
                                            "DROP", "ALTER", "REPLACE", "PRAGMA", "VALUES", "EXPLAIN",
                                            "ANALYZE", "VACUUM", "REINDEX", "SAVEPOINT", "RELEASE"};
    const bool isSql = first.isPunct("(") || first.isAnyWord(sqlStarts);
    if (!isSql) {
        callStep(toks);
        return;
    }
    // In a block, SELECT ... INTO reads one row into variables or binds.
    std::vector<int> into;
    const bool selectsInto = m_out.block && selectInto(toks, into);
    // Taken from the tokens before rewriteNames, since the labels must show the text as written.
    // sqlStep puts them on the columns later.
    if (first.isWord("SELECT") || first.isWord("WITH")) collectExpressionNames(toks);
    checkArgumentCounts(tree(toks));
    Nodes nodes = tree(rewriteNames(toks));
    if (first.isWord("CREATE")) {
        bool orReplace = false;
        if (toks.size() > 3 && toks[1].isWord("OR") && toks[2].isWord("REPLACE")) {
            orReplace = true;
            // Without OR REPLACE the kind of object is at nodes[1], as in a plain CREATE, so the
            // tests below serve both forms.
            nodes.erase(nodes.begin() + 1, nodes.begin() + 3);
        }
        if (nodes.size() > 2 && nodes[1].isWord("TABLE")) {
            createTable(nodes);
            return;
        }
        if (nodes.size() > 2 && (nodes[1].isWord("VIEW") || (nodes[1].isWord("FORCE") && nodes.size() > 3))) {
            // FORCE has to go before the DROP is built, so that nodes[2] is the name of the view.
            if (nodes[1].isWord("FORCE")) nodes.erase(nodes.begin() + 1);
            // CREATE OR REPLACE VIEW becomes two steps: DROP VIEW IF EXISTS with the same name,
            // then the plain CREATE VIEW.
            if (orReplace)
                sqlStep(Nodes{word(QStringLiteral("DROP")), word(QStringLiteral("VIEW")),
                              word(QStringLiteral("IF")), word(QStringLiteral("EXISTS")), nodes[2]},
                        true);
            sqlStep(nodes, true);
            return;
        }
        sqlStep(nodes, true);
        return;
    }
    if (first.isWord("DROP") || first.isWord("ALTER")) {
        // ALTER TABLE t ADD (a type, b type) / ADD a type: one ADD COLUMN each.
        if (first.isWord("ALTER") && nodes.size() > 4 && nodes[1].isWord("TABLE") && nodes[3].isWord("ADD")) {
            std::vector<Nodes> cols;
            if (nodes[4].group) cols = splitCommas(nodes[4].kids);
            else cols.push_back(Nodes(nodes.begin() + 4, nodes.end()));
            for (Nodes& c : cols) {
                columnDefinition(c);
                // Repeats "ALTER TABLE t" for each column: "ALTER TABLE t ADD (a NUMBER, b DATE)"
                // gives one step that adds a and another that adds b.
                Nodes st{nodes[0], nodes[1], nodes[2], word(QStringLiteral("ADD")), word(QStringLiteral("COLUMN"))};
                st.insert(st.end(), c.begin(), c.end());
                sqlStep(st, true);
            }
            return;
        }
        sqlStep(nodes, true);
        return;
    }
    sqlStep(nodes);
    if (selectsInto) {
        // sqlStep pushes the statement after any preparatory steps, so the last step is the SELECT
        // whose row fills the targets.
        m_out.steps.back().kind = StepKind::SelectInto;
        m_out.steps.back().targets = into;
    }
}

// Splits a block into statements and translates them in order into one list of steps. bodyFrom and
// handlerFrom are indexes into that list: steps before bodyFrom come from the declarations, and
// those from handlerFrom on belong to the error handler.
void Translator::block(const std::vector<Token>& toks)
{
    m_out.block = true;
    // DECLARE ... : the block's variables (DialectLocals.cpp), then its BEGIN.
    size_t i = toks[0].isWord("DECLARE") ? declarations(toks) : 0;
    m_out.bodyFrom = int(m_out.steps.size());
    ++i;   // BEGIN
    // Each statement of the body reads and writes the variables through their slots.
    auto statement = [this](const std::vector<Token>& current) {
        // One statement may add several steps, so convertLocals is told where they begin. The call
        // needs this->, because the lambda has the same name as the method.
        const size_t first = m_out.steps.size();
        this->statement(withLocals(current));
        convertLocals(first);
    };
    size_t end = toks.size();
    // The block ends at its END (optionally followed by ';' or a label).
    while (end > i && !toks[end - 1].isWord("END")) --end;
    // The search ran backwards, so the END found is the last one. After the decrement below, end
    // is the index of that END and the body lies before it.
    if (end <= i) throw Error(QStringLiteral("Bloco sem END"));
    --end;
    std::vector<Token> current;
    int depth = 0;
    for (size_t k = i; k < end; ++k) {
        const Token& t = toks[k];
        if (t.isPunct("(")) ++depth;
        if (t.isPunct(")")) --depth;
        if (depth == 0 && t.isPunct(";")) {
            statement(current);
            current.clear();
            continue;
        }
        // EXCEPTION counts as the handler's start only where a statement could begin, and only the
        // first time.
        if (t.isWord("EXCEPTION") && depth == 0 && current.empty() && m_out.handlerFrom < 0) {
            // One handler for every error: WHEN OTHERS THEN statements...
            bool others = k + 4 <= end && toks[k + 1].isWord("WHEN") && toks[k + 2].isWord("OTHERS")
                && toks[k + 3].isWord("THEN");
            // Another handler, or RAISE, at the start of a handler statement.
            for (size_t h = k + 4; others && h < end; ++h) {
                const bool starts = h == k + 4 || toks[h - 1].isPunct(";");
                if (starts && (toks[h].isWord("WHEN") || toks[h].isWord("RAISE") || toks[h].isWord("EXCEPTION")))
                    others = false;
            }
            if (!others)
                throw Error(QStringLiteral("Blocos com EXCEPTION só são suportados com um único WHEN OTHERS THEN"));
            m_out.handlerFrom = int(m_out.steps.size());
            // Skips WHEN OTHERS THEN, and the loop's own increment moves past THEN: with EXCEPTION
            // at 10, k becomes 13 and reading goes on at 14.
            k += 3;
            continue;
        }
        current.push_back(t);
    }
    // Whatever follows the last ';'. It is normally empty, and then adds no step.
    statement(current);
}

// "SET ROLE name [IDENTIFIED BY password]", read from the raw text so that no character of
// the password is ever taken for SQL (a quote, a ';') or shown in an error.
static bool setRole(const QString& sql, Step* out)
{
    // Returns false, with out untouched, unless the text starts with SET ROLE. After that a
    // malformed text throws, with messages that quote none of it.
    int i = 0;
    const int n = int(sql.size());
    auto skipBlanks = [&] {
        while (i < n && sql[i].isSpace()) ++i;
    };
    auto word = [&] {
        skipBlanks();
        const int start = i;
        while (i < n && (sql[i].isLetterOrNumber() || sql[i] == u'_' || sql[i] == u'$' || sql[i] == u'#')) ++i;
        return sql.mid(start, i - start);
    };
    if (word().compare(QLatin1String("SET"), Qt::CaseInsensitive) != 0) return false;
    if (word().compare(QLatin1String("ROLE"), Qt::CaseInsensitive) != 0) return false;
    out->kind = StepKind::SetRole;
    out->name = word().toUpper();
    if (out->name.isEmpty()) throw Error(QStringLiteral("SET ROLE sem o papel"));
    const QString identified = word();
    // No further word means a role without a password; a ';' right after the role gives an empty
    // word too.
    if (identified.isEmpty()) return true;
    if (identified.compare(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) != 0
        || word().compare(QLatin1String("BY"), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("SET ROLE mal formado"));
    skipBlanks();
    // Trailing ';' and '/' are cut before the quotes are removed, so a quoted password may end in
    // one: "ab;"; loses the outer ';' and then its quotes, leaving ab;.
    QString secret = sql.mid(i).trimmed();
    while (secret.endsWith(u';') || secret.endsWith(u'/')) secret = secret.chopped(1).trimmed();
    if (secret.size() >= 2 && secret.startsWith(u'"') && secret.endsWith(u'"')) secret = secret.mid(1, secret.size() - 2);
    out->secret = secret;
    return true;
}

// Translates a whole text. The result is moved out of m_out at the end, so a Translator serves one
// text and not a second.
Translation Translator::run(const QString& sql)
{
    Step role;
    if (setRole(sql, &role)) {
        // SET ROLE is handled before tokenize, which could fail on a quote in the password. The
        // step carries the secret, so the translation is marked as not cacheable and safeSql shows
        // asterisks instead.
        m_out.cacheable = false;
        m_out.safeSql = QStringLiteral("SET ROLE %1 IDENTIFIED BY ********").arg(role.name);
        m_out.steps.push_back(std::move(role));
        return std::move(m_out);
    }
    std::vector<Token> toks = significant(tokenize(sql));
    // The parameters' indexes: named ones by first appearance, numbered ones by number.
    QStringList binds;
    for (const Token& t : toks)
        if (t.kind == Token::Bind && !binds.contains(t.text)) binds << t.text;
    // Settled over the whole text before any statement is translated, so that a bind used in
    // several statements keeps one index.
    m_out.params = orderParameters(binds);
    // A trailing "/" line of SQL*Plus ends a block.
    if (!toks.empty() && toks.back().isPunct("/")) toks.pop_back();
    // Several statements separated by ';' outside a block run in order (schema scripts).
    if (!toks.empty() && !(toks[0].isWord("BEGIN") || toks[0].isWord("DECLARE"))) {
        std::vector<Token> current;
        int depth = 0;
        for (const Token& t : toks) {
            if (t.isPunct("(")) ++depth;
            if (t.isPunct(")")) --depth;
            if (depth == 0 && t.isPunct(";")) {
                statement(std::move(current));
                // The vector was moved from; clear() brings it back to a known empty state before
                // the next statement.
                current.clear();
                continue;
            }
            current.push_back(t);
        }
        statement(std::move(current));
    } else {
        // A block goes in whole, since the ';' inside it separate its own statements and block()
        // splits them.
        statement(std::move(toks));
    }
    if (m_out.safeSql.isEmpty()) m_out.safeSql = sql;
    if (m_ctx.target() == Target::Sqlite) {
        QSet<QString> linked;
        // m_tables is complete only after all statements are translated, so the linked tables are
        // picked out here and replaced in the steps' SQL afterwards.
        for (const QString& table : std::as_const(m_tables))
            if (!linkedName(table.section(u'.', 0, 0)).link.isEmpty()) linked.insert(table);
        if (!linked.isEmpty())
            for (Step& st : m_out.steps) st.sql = linkedTablesAsAttached(st.sql, linked);
    }
    return std::move(m_out);
}

} // namespace platform::db::dialect
