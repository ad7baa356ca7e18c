// Local variables of an anonymous block: "DECLARE v NUMBER(15,2) := 0; ... BEGIN ... END;".
//
// Each variable is a value slot of the statement after the text's own parameters; in the
// block's statements its name becomes a bind of that slot, so that SQL, routine calls (IN and
// OUT arguments), "v := expression" and "SELECT ... INTO v" read and write it. A value
// written into a typed variable is converted as PL/SQL does: NUMBER(p, s) rounds to its scale
// and refuses a value too large (ORA-01438), a text given to a NUMBER or DATE is read with the
// session's settings, a VARCHAR2(n) refuses a longer text (ORA-06502). In SQL statements a
// column of a table the statement names takes precedence over a variable of the same name, as
// on Oracle.
#include "platform/db/DialectTranslator.h"

#include "platform/db/Errors.h"

namespace platform::db::dialect {

namespace {

bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }

QString nameOf(const Token& t) { return t.kind == Token::Quoted ? t.text : upperCase(t.text); }

QString joined(const std::vector<Token>& toks)
{
    QStringList parts;
    for (const Token& t : toks) parts << render(t);
    return parts.join(u' ');
}

} // namespace

// The type of a variable: NUMBER[(p[, s])] and the other numeric names, DATE, TIMESTAMP,
// VARCHAR2(n [CHAR | BYTE]) and the other text names, CLOB, BLOB, RAW, and name%TYPE of a
// column (table.column, schema.table.column) or of a variable declared before.
Translator::Local Translator::localType(const std::vector<Token>& type, const QString& name)
{
    if (type.empty()) throw Error(QStringLiteral("PLS-00103: a variável %1 não tem tipo").arg(name));
    const size_t n = type.size();
    if (n >= 3 && type[n - 2].isPunct("%") && (type[n - 1].isWord("TYPE") || type[n - 1].isWord("ROWTYPE"))) {
        if (type[n - 1].isWord("ROWTYPE"))
            throw Error(QStringLiteral("Variáveis %ROWTYPE não são suportadas (%1)").arg(name));
        QStringList parts;
        for (size_t k = 0; k + 2 < n; ++k) {
            if (k % 2 == 1) {
                if (!type[k].isPunct(".")) throw Error(QStringLiteral("Tipo mal formado para a variável %1: %2").arg(name, joined(type)));
                continue;
            }
            if (!isName(type[k])) throw Error(QStringLiteral("Tipo mal formado para a variável %1: %2").arg(name, joined(type)));
            parts << type[k].text;
        }
        if (parts.size() == 1 && m_locals.contains(nameOf(type[0]))) return m_locals.value(nameOf(type[0]));
        QString table, column;
        if (parts.size() == 3 && m_ctx.isSchema(parts[0])) {
            table = (parts[0] + u'.' + parts[1]).toLower();
            column = parts[2];
        } else if (parts.size() == 2) {
            table = parts[0];
            column = parts[1];
        }
        const QString declared = table.isEmpty() ? QString() : m_ctx.columnType(table, column);
        if (declared.isEmpty())
            throw Error(QStringLiteral("PLS-00302: %1 não foi declarado (tipo da variável %2)").arg(parts.join(u'.').toUpper(), name));
        return localType(significant(tokenize(declared)), name);
    }

    const QString w = type[0].upper();
    size_t k = 1;
    if (w == QLatin1String("DOUBLE") && k < n && type[k].isWord("PRECISION")) ++k;
    // The sizes in parentheses: numbers, and CHAR or BYTE after a text length.
    std::vector<int> sizes;
    if (k < n && type[k].isPunct("(")) {
        for (++k; k < n && !type[k].isPunct(")"); ++k) {
            if (type[k].kind == Token::Number) sizes.push_back(type[k].text.toInt());
            else if (!(type[k].isPunct(",") || type[k].isWord("CHAR") || type[k].isWord("BYTE")))
                throw Error(QStringLiteral("Tipo mal formado para a variável %1: %2").arg(name, joined(type)));
        }
        if (k == n) throw Error(QStringLiteral("Tipo mal formado para a variável %1: %2").arg(name, joined(type)));
        ++k;
    }
    if (k != n)
        throw Error(QStringLiteral("Declaração não suportada para a variável %1: %2").arg(name, joined(type)));

    static const char* const numbers[] = {"NUMBER", "NUMERIC", "DECIMAL", "DEC"};
    static const char* const reals[] = {"FLOAT", "REAL", "DOUBLE", "BINARY_FLOAT", "BINARY_DOUBLE"};
    static const char* const integers[] = {"INTEGER", "INT", "SMALLINT", "PLS_INTEGER", "BINARY_INTEGER",
                                           "NATURAL", "POSITIVE", "SIMPLE_INTEGER"};
    static const char* const texts[] = {"VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "STRING", "CHARACTER"};
    static const char* const longTexts[] = {"CLOB", "NCLOB", "LONG"};
    static const char* const anything[] = {"BLOB", "RAW"};
    auto among = [&w](const auto& list) {
        for (const char* e : list)
            if (w == QLatin1String(e)) return true;
        return false;
    };
    Local l;
    if (among(numbers)) {
        l.kind = 'N';
        if (!sizes.empty()) {
            l.precision = sizes[0];
            l.scale = sizes.size() > 1 ? sizes[1] : 0;
        }
    } else if (among(reals)) {
        l.kind = 'N';
    } else if (among(integers)) {
        l.kind = 'N';
        l.precision = 38;
    } else if (w == QLatin1String("DATE") || w == QLatin1String("TIMESTAMP")) {
        l.kind = 'D';
    } else if (among(texts)) {
        l.kind = 'T';
        l.length = sizes.empty() ? (w.startsWith(u'V') || w.startsWith(u'N') || w == QLatin1String("STRING") ? 0 : 1)
                                 : sizes[0];
    } else if (among(longTexts)) {
        l.kind = 'T';
    } else if (!among(anything)) {
        throw Error(QStringLiteral("Tipo %1 não suportado para a variável %2").arg(w, name));
    }
    return l;
}

// The DECLARE section of toks (toks[0] is DECLARE): notes the variables and adds the steps
// that give each its initial value (NULL without one). Returns the index of the BEGIN.
size_t Translator::declarations(const std::vector<Token>& toks)
{
    size_t begin = 1;
    int depth = 0;
    for (; begin < toks.size(); ++begin) {
        if (toks[begin].isPunct("(")) ++depth;
        else if (toks[begin].isPunct(")")) --depth;
        else if (depth == 0 && toks[begin].isWord("BEGIN")) break;
    }
    if (begin == toks.size()) throw Error(QStringLiteral("Bloco com DECLARE sem BEGIN"));

    std::vector<std::vector<Token>> decls(1);
    depth = 0;
    for (size_t k = 1; k < begin; ++k) {
        if (toks[k].isPunct("(")) ++depth;
        if (toks[k].isPunct(")")) --depth;
        if (depth == 0 && toks[k].isPunct(";")) decls.emplace_back();
        else decls.back().push_back(toks[k]);
    }
    static const char* const unsupported[] = {"CURSOR", "TYPE", "SUBTYPE", "PROCEDURE", "FUNCTION", "PRAGMA"};
    for (const std::vector<Token>& d : decls) {
        if (d.empty()) continue;
        bool plain = isName(d[0]) && d.size() >= 2 && !d[1].isWord("EXCEPTION") && !d[1].isWord("CURSOR");
        for (const char* u : unsupported)
            if (d[0].isWord(u)) plain = false;
        if (!plain) throw Error(QStringLiteral("Declaração não suportada em bloco: %1").arg(joined(d)));
        const QString name = nameOf(d[0]);
        size_t k = 1;
        const bool constant = d[k].isWord("CONSTANT");
        if (constant) ++k;
        size_t assign = k;
        depth = 0;
        for (; assign < d.size(); ++assign) {
            if (d[assign].isPunct("(")) ++depth;
            if (d[assign].isPunct(")")) --depth;
            if (depth == 0 && (d[assign].isPunct(":=") || d[assign].isWord("DEFAULT"))) break;
        }
        const std::vector<Token> type(d.begin() + long(k), d.begin() + long(assign));
        const std::vector<Token> initial(d.begin() + long(std::min(assign + 1, d.size())), d.end());
        if (assign < d.size() && initial.empty())
            throw Error(QStringLiteral("PLS-00103: falta o valor inicial da variável %1").arg(name));
        if (constant && initial.empty())
            throw Error(QStringLiteral("PLS-00322: a declaração da constante %1 deve ter um valor inicial").arg(name));
        if (m_locals.contains(name))
            throw Error(QStringLiteral("PLS-00371: no máximo uma declaração de %1 é permitida").arg(name));
        Local l = localType(type, name);
        l.constant = constant;
        l.slot = int(m_out.params.size()) + m_out.localCount++;
        // The initial value may use the variables declared before, not this one.
        Step s;
        s.kind = StepKind::Assign;
        s.target = l.slot;
        s.sql = initial.empty() ? QStringLiteral("SELECT NULL") : translateExpressionList(withLocals(initial));
        m_out.steps.push_back(std::move(s));
        m_locals.insert(name, l);
        if (!initial.empty()) {
            l.constant = false;   // its own first value
            m_locals.insert(name, l);
            convertLocals(m_out.steps.size() - 1);
            m_locals[name].constant = constant;
        }
    }
    return begin;
}

// True when a table that toks names ("schema.table" of a registered schema, or a plain
// name) has a column of that name.
bool Translator::isColumnOfStatement(const std::vector<Token>& toks, const QString& name)
{
    for (size_t j = 0; j < toks.size(); ++j) {
        if (!isName(toks[j]) || (j > 0 && toks[j - 1].isPunct("."))) continue;
        QString table;
        if (j + 2 < toks.size() && toks[j + 1].isPunct(".") && isName(toks[j + 2])) {
            if (!m_ctx.isSchema(toks[j].text)) continue;
            table = (toks[j].text + u'.' + toks[j + 2].text).toLower();
        } else {
            table = toks[j].text;
        }
        if (!m_ctx.columnType(table, name).isEmpty()) return true;
    }
    return false;
}

// toks with every name of a variable turned into the bind of its slot; in SQL a column of
// the statement's tables keeps its name.
std::vector<Token> Translator::withLocals(const std::vector<Token>& toks)
{
    if (m_locals.isEmpty() || toks.empty()) return toks;
    static const char* const sqlStarts[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "MERGE"};
    bool sql = false;
    if (toks[0].isAnyWord(sqlStarts)) sql = true;
    std::vector<Token> out = toks;
    QHash<QString, bool> columns;
    for (size_t i = 0; i < out.size(); ++i) {
        const Token& t = out[i];
        if (!isName(t) || !m_locals.contains(nameOf(t))) continue;
        if ((i > 0 && out[i - 1].isPunct(".")) || (i + 1 < out.size() && (out[i + 1].isPunct(".") || out[i + 1].isPunct("=>"))))
            continue;
        const QString name = nameOf(t);
        if (sql) {
            auto it = columns.find(name);
            if (it == columns.end()) it = columns.insert(name, isColumnOfStatement(toks, name));
            if (*it) continue;
        }
        out[i] = Token{Token::Bind, u' ' + name};
    }
    return out;
}

// The steps from firstStep on write variables (an assignment, SELECT ... INTO, a routine's
// OUT argument): a constant refuses it, and a typed variable gets a step converting what was
// written.
void Translator::convertLocals(size_t firstStep)
{
    if (m_locals.isEmpty()) return;
    std::vector<int> written;
    const size_t end = m_out.steps.size();
    for (size_t i = firstStep; i < end; ++i) {
        const Step& s = m_out.steps[i];
        if (s.kind == StepKind::Assign) written.push_back(s.target);
        if (s.kind == StepKind::SelectInto) written.insert(written.end(), s.targets.begin(), s.targets.end());
        if (s.kind == StepKind::Call) {
            const RoutineInfo* info = m_ctx.routine(s.routine);
            for (size_t a = 0; info && a < s.argBind.size() && a < info->params.size(); ++a)
                if (s.argBind[a] >= 0 && info->params[a] != ParamDirection::In) written.push_back(s.argBind[a]);
        }
    }
    for (int slot : written) {
        for (auto it = m_locals.cbegin(); it != m_locals.cend(); ++it) {
            const Local& l = it.value();
            if (l.slot != slot) continue;
            if (l.constant)
                throw Error(QStringLiteral("PLS-00363: a constante %1 não pode receber valor").arg(it.key()));
            if (!l.kind) continue;
            Step c;
            c.kind = StepKind::Assign;
            c.target = slot;
            const QString v = u'?' + QString::number(slot + 1);
            if (l.kind == 'N' && l.precision > 0)
                c.sql = QStringLiteral("SELECT ORA_NUMBER_IN(%1, %2, %3)").arg(v).arg(l.precision).arg(l.scale);
            else if (l.kind == 'N')
                c.sql = QStringLiteral("SELECT ORA_NUMBER_IN(%1)").arg(v);
            else if (l.kind == 'D')
                c.sql = QStringLiteral("SELECT ORA_DATE_IN(%1)").arg(v);
            else
                c.sql = QStringLiteral("SELECT ORA_TEXT_IN(%1, %2)").arg(v).arg(l.length);
            m_out.steps.push_back(std::move(c));
        }
    }
}

// "SELECT items INTO targets FROM ...": takes the INTO clause out of toks and gives its
// targets' slots. False for any other statement.
bool Translator::selectInto(std::vector<Token>& toks, std::vector<int>& targets)
{
    if (toks.empty() || !toks[0].isWord("SELECT")) return false;
    int depth = 0;
    size_t into = 0;
    for (size_t i = 1; i < toks.size() && !into; ++i) {
        if (toks[i].isPunct("(")) ++depth;
        else if (toks[i].isPunct(")")) --depth;
        else if (depth == 0 && toks[i].isWord("FROM")) return false;
        else if (depth == 0 && toks[i].isWord("INTO")) into = i;
    }
    if (!into) return false;
    if (toks[into - 1].isWord("COLLECT")) throw Error(QStringLiteral("BULK COLLECT INTO não é suportado"));
    size_t k = into + 1;
    for (;; k += 2) {
        if (k >= toks.size() || toks[k].kind != Token::Bind)
            throw Error(QStringLiteral("SELECT ... INTO pede variáveis ou parâmetros: %1").arg(joined(toks)));
        targets.push_back(paramIndex(toks[k].text));
        if (k + 1 >= toks.size() || !toks[k + 1].isPunct(",")) break;
    }
    ++k;
    if (k < toks.size() && !toks[k].isWord("FROM"))
        throw Error(QStringLiteral("SELECT ... INTO pede variáveis ou parâmetros: %1").arg(joined(toks)));
    toks.erase(toks.begin() + long(into), toks.begin() + long(k));
    return true;
}

} // namespace platform::db::dialect
