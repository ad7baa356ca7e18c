#include "platform/db/UpdateSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/DialectTokens.h"
#include "platform/db/OracleDate.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform::db {

namespace {

bool isBlock(const QString& text)
{
    const QString head = text.trimmed().left(8).toUpper();
    return head.startsWith(QLatin1String("BEGIN")) || head.startsWith(QLatin1String("DECLARE"));
}

QString kindName(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return QStringLiteral("inclusão");
    case UpdateKind::Modify: return QStringLiteral("alteração");
    case UpdateKind::Delete: return QStringLiteral("exclusão");
    }
    return {};
}

bool checkedIsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

bool checkedIsDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

QString checkedTrimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

// The same value, the stored one and the field's, whichever way the engine and the field
// give it: '' is NULL, a number read as an integer equals its decimal, a date equals itself to
// the second (a DATE keeps no fraction), a CHAR(n) text equals it without its padding blanks,
// a NULL number equals 0.
// With `asStored` a field's number that went through a column's rounding (a value typed or
// computed, not read) equals the stored one rounded to the cents, or to the places the
// stored one shows when it shows more: the column's scale is not known here, and a stored
// 11 is as much NUMBER(15,2) as NUMBER(15,0) (rounding 10.5 to the places of 11 took another
// user's 11,00 for this save's 10,50). A value read is compared as read.
bool checkedSameValue(const QVariant& stored, const QVariant& field, bool asStored = true)
{
    const bool nullA = isNull(stored) || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty());
    const bool nullB = isNull(field) || (field.typeId() == QMetaType::QString && field.toString().isEmpty());
    // A NULL number and 0 are one amount: the screens read amounts as NVL(col, 0), and write
    // them as NVL(:X, 0) on one road and :X on another.
    if (nullA != nullB && (nullA ? checkedIsNumber(field) : checkedIsNumber(stored)))
        return (nullA ? field : stored).toDouble() == 0;
    if (nullA || nullB)
        return nullA == nullB;
    if (checkedIsNumber(stored) && checkedIsNumber(field)) {
        const double x = stored.toDouble(), y = field.toDouble();
        if (std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))
            return true;
        if (!asStored)
            return false;
        const QString text = QString::number(x, 'f', 9);
        qsizetype decimals = 9;
        while (decimals > 2 && text.at(text.size() - 10 + decimals) == u'0')
            --decimals;
        const double scale = std::pow(10.0, double(decimals));
        return std::abs(std::round(y * scale) / scale - x) <= 1e-9 * std::max(1.0, std::abs(x));
    }
    if (checkedIsDate(stored) && checkedIsDate(field))
        return std::abs(toDays(stored.toDateTime()) - toDays(field.toDateTime())) < 1.0 / 86400.0;
    // An expression the engine could not type gives a date as its day number.
    if (checkedIsDate(stored) != checkedIsDate(field) && (checkedIsNumber(stored) || checkedIsNumber(field))) {
        const double a = checkedIsDate(stored) ? toDays(stored.toDateTime()) : stored.toDouble();
        const double b = checkedIsDate(field) ? toDays(field.toDateTime()) : field.toDouble();
        return std::abs(a - b) < 1.0 / 86400.0;
    }
    // A number held as text on one side (a text field over a NUMBER column, or the reverse).
    if (checkedIsNumber(stored) != checkedIsNumber(field) && !checkedIsDate(stored) && !checkedIsDate(field)
        && stored.typeId() != QMetaType::QByteArray && field.typeId() != QMetaType::QByteArray) {
        QString text = (checkedIsNumber(stored) ? field : stored).toString().trimmed();
        if (!text.contains(u'.'))
            text.replace(u',', u'.');
        bool ok = false;
        const double asNumber = text.toDouble(&ok);
        if (ok)
            return checkedIsNumber(stored) ? checkedSameValue(stored, asNumber, asStored)
                                           : checkedSameValue(asNumber, field, asStored);
    }
    if (stored.typeId() == QMetaType::QByteArray || field.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == field.toByteArray();
    return checkedTrimmedRight(stored.toString()) == checkedTrimmedRight(field.toString());
}

// Oracle text of tokens [from, to), blanks and comments as one blank; with `readBinds` every
// ":X" becomes ":OLD_X", the value the row was read with.
QString oracleText(const std::vector<dialect::Token>& tokens, size_t from, size_t to, bool readBinds)
{
    using dialect::Token;
    QString out;
    for (size_t i = from; i < to; ++i) {
        const Token& t = tokens[i];
        if (t.is(Token::Space)) {
            if (!out.isEmpty() && !out.endsWith(u' '))
                out += u' ';
        } else if (t.is(Token::Punct) && t.text == QLatin1String(":")) {
            out += QLatin1String("::");
        } else if (t.is(Token::Bind) && readBinds && !t.upper().startsWith(QLatin1String("OLD_"))) {
            out += QLatin1String(":OLD_") + t.text;
        } else {
            out += dialect::render(t);
        }
    }
    return out.trimmed();
}

} // namespace

// What a modify or delete statement writes, read from its text: the table (with its alias),
// the condition that finds the row and, for a modify, each column of its SET list with the
// expression written into it. `known` is false for anything else (a block, a SET of a row of
// columns, RETURNING): such a statement is checked only by the rows it affects.
struct UpdateSql::WriteShape {
    struct Assignment {
        QString column;             // the field's name: upper case, or as quoted
        QString columnSql;          // the column as the check names it
        QString expression;         // as written
        QString expressionOfRead;   // its binds named for the values read
        QString bind;               // the one bind when the expression is just ":X"
        bool repeatable = true;     // gives the same value when evaluated again
    };
    bool known = false;
    QString table;                  // upper case, without the alias
    QString from;                   // table and alias as written
    QString where;                  // without WHERE
    std::vector<Assignment> sets;
};

std::shared_ptr<const UpdateSql::WriteShape> UpdateSql::shapeOf(const QString& text)
{
    using dialect::Token;
    if (auto it = m_shapes.constFind(text); it != m_shapes.constEnd())
        return *it;
    if (m_shapes.size() >= 32)   // statements rebuilt row by row (a write of the columns that changed)
        m_shapes.clear();
    auto shape = std::make_shared<WriteShape>();
    m_shapes.insert(text, shape);

    std::vector<Token> tk;
    try {
        tk = dialect::tokenize(text);
    } catch (const Error&) {
        return shape;   // the statement itself says what is wrong when it runs
    }
    std::vector<size_t> pos;
    for (size_t i = 0; i < tk.size(); ++i)
        if (!tk[i].is(Token::Space))
            pos.push_back(i);
    size_t n = pos.size();
    if (n > 0 && tk[pos[n - 1]].isPunct(";"))
        --n;
    auto at = [&](size_t j) -> const Token* { return j < n ? &tk[pos[j]] : nullptr; };
    auto isName = [&](size_t j) { return at(j) && (at(j)->is(Token::Word) || at(j)->is(Token::Quoted)); };
    auto nameOf = [&](size_t j) { return at(j)->is(Token::Word) ? at(j)->upper() : at(j)->text; };
    if (!at(0))
        return shape;
    const bool update = at(0)->isWord("UPDATE");
    if (!update && !at(0)->isWord("DELETE"))
        return shape;
    size_t k = 1;
    if (!update && at(k) && at(k)->isWord("FROM"))
        ++k;
    if (!isName(k))
        return shape;
    const size_t tableStart = k++;
    while (at(k) && at(k)->isPunct(".") && isName(k + 1))
        k += 2;
    const QString table = oracleText(tk, pos[tableStart], pos[k - 1] + 1, false).toUpper();
    QString qualifier;
    if (isName(k) && !at(k)->isWord("SET") && !at(k)->isWord("WHERE")) {
        qualifier = oracleText(tk, pos[k], pos[k] + 1, false);
        ++k;
    }
    const QString from = oracleText(tk, pos[tableStart], pos[k - 1] + 1, false);
    std::vector<WriteShape::Assignment> sets;
    if (update) {
        if (!at(k) || !at(k)->isWord("SET"))
            return shape;
        ++k;
        for (;;) {
            if (!isName(k))
                return shape;
            size_t nameAt = k++;
            if (at(k) && at(k)->isPunct(".") && isName(k + 1)) {
                nameAt = k + 1;
                k += 2;
            }
            if (!at(k) || !at(k)->isPunct("="))
                return shape;
            ++k;
            const size_t start = k;
            int depth = 0;
            bool repeatable = true;
            for (; at(k); ++k) {
                const Token* t = at(k);
                if (t->isPunct("("))
                    ++depth;
                else if (t->isPunct(")") && --depth < 0)
                    return shape;
                else if (depth == 0 && (t->isPunct(",") || t->isWord("WHERE")))
                    break;
                else if (t->isWord("RETURNING"))
                    return shape;
                else if (t->isAnyWord({"NEXTVAL", "CURRVAL", "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE",
                                       "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "DBMS_RANDOM"}))
                    repeatable = false;
            }
            if (k == start || depth != 0)
                return shape;
            WriteShape::Assignment a;
            a.column = nameOf(nameAt);
            a.columnSql = oracleText(tk, pos[nameAt], pos[nameAt] + 1, false);
            if (!qualifier.isEmpty())
                a.columnSql = qualifier + u'.' + a.columnSql;
            a.expression = oracleText(tk, pos[start], pos[k - 1] + 1, false);
            a.expressionOfRead = oracleText(tk, pos[start], pos[k - 1] + 1, true);
            if (k == start + 1 && at(start)->is(Token::Bind))
                a.bind = at(start)->upper();
            a.repeatable = repeatable;
            sets.push_back(std::move(a));
            if (!at(k) || !at(k)->isPunct(","))
                break;
            ++k;
        }
    }
    QString where;
    if (at(k)) {
        if (!at(k)->isWord("WHERE") || !at(k + 1))
            return shape;
        where = oracleText(tk, pos[k + 1], pos[n - 1] + 1, false);
    }
    shape->table = table;
    shape->from = from;
    shape->where = where;
    shape->sets = std::move(sets);
    shape->known = true;
    return shape;
}

UpdateSql::~UpdateSql()
{
    if (m_dataset && m_dataset->updateObject() == this)
        m_dataset->setUpdateObject(nullptr);
}

SqlLines& UpdateSql::sql(UpdateKind kind)
{
    switch (kind) {
    case UpdateKind::Insert: return m_insert;
    case UpdateKind::Modify: return m_modify;
    case UpdateKind::Delete: return m_delete;
    }
    return m_modify;
}

qint64 UpdateSql::apply(UpdateKind kind)
{
    if (!m_dataset)
        throw Error(QStringLiteral("Objeto de atualização sem consulta"));
    const QString text = sql(kind).text();
    if (text.trimmed().isEmpty())
        throw Error(QStringLiteral("Objeto de atualização sem comando de %1").arg(kindName(kind)));

    // The check and the write in one transaction (the one open, or one of their own), so
    // that no other save comes between them.
    std::optional<TransactionIfNone> tx;
    if (kind != UpdateKind::Insert) {
        tx.emplace(m_dataset->resolveDatabase());
        checkWritten(kind, text);
        if (!m_check.text().trimmed().isEmpty())
            checkStored(kind);
    }
    std::unique_ptr<Statement> st = prepareBound(text, kind);
    if (isBlock(text)) {
        st->execute();
        const qint64 rows = st->rowsAffected();
        if (tx)
            tx->commit();
        return rows;
    }
    // The row must be there exactly once: none means another user changed it (a statement
    // that names the values it read) or deleted it meanwhile. On a server the write travels
    // with the next statement (the next row's check), and the dataset sends what is left
    // before it takes the rows for written (Dataset::applyUpdates, Query::writeDirect).
    const QString name = kindName(kind);
    st->executeQueued([text, kind, name](Statement& written) {
        const qint64 rows = written.rowsAffected();
        if (rows == 0 && kind != UpdateKind::Insert)
            throw ChangedByAnotherUser(QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido;"
                                                      " nada foi gravado. Abra o registro de novo para ver o que foi gravado."),
                                       text);
        if (rows != 1)
            throw Error(QStringLiteral("Falha na %1 do registro: %2 linhas afetadas em vez de uma").arg(name).arg(rows), text);
    });
    st->reset();
    if (tx)
        tx->commit();
    return 1;
}

std::unique_ptr<Statement> UpdateSql::prepareBound(const QString& text, UpdateKind kind)
{
    Database& db = m_dataset->resolveDatabase();
    std::unique_ptr<Statement> st = db.connection().prepare(text);
    for (int i = 0; i < st->parameterCount(); ++i) {
        const QString name = st->parameterName(i);
        const bool old = name.startsWith(QLatin1String("OLD_"));
        Field* f = m_dataset->findField(old ? name.mid(4) : name);
        if (!f && old)
            f = m_dataset->findField(name);   // a column really named OLD_...
        // A name that matches no field is a mistake in the statement: writing NULL there
        // would corrupt the row silently.
        if (!f)
            throw Error(QStringLiteral("Parâmetro '%1' do comando de %2 não corresponde a nenhum campo")
                            .arg(name, kindName(kind)),
                        text);
        const bool useOld = old && f->fieldName().compare(name, Qt::CaseInsensitive) != 0;
        st->bind(i, useOld ? f->oldValue() : f->value(), f->kind());
    }
    return st;
}

// Every column the save writes, as stored now, against the value it was read with: another
// user's change is never overwritten in silence. A stored value is no other user's change
// when it is the one read, the one this save writes, or the one the values read would have
// written (the cache keeps a field NULL where NVL(:X, 0) stored 0). A column no field read,
// and one written from the clock or a sequence, cannot be told apart and is not compared.
void UpdateSql::checkWritten(UpdateKind kind, const QString& text)
{
    const std::shared_ptr<const WriteShape> shape = shapeOf(text);
    const WriteShape& statement = *shape;
    if (!statement.known)
        return;
    std::shared_ptr<const WriteShape> written = shape;
    if (kind == UpdateKind::Delete) {
        // A delete removes what the modify statement would write: those columns are checked.
        written = shapeOf(m_modify.text());
        if (!written->known || written->table != statement.table)
            return;
    }
    // A delete naming its table otherwise than the modify (another alias) reads only the
    // columns written from plain binds, which need no qualifier of the modify's.
    const bool sameFrom = written->from.compare(statement.from, Qt::CaseInsensitive) == 0;

    struct Checked {
        Field* field;          // the field read
        Field* bound;          // a plain ":X": its field; else the expression is read back
        bool boundOld;         // ":OLD_X"
        int stored, writes, writesOfRead;
    };
    std::vector<Checked> checked;
    QStringList select;
    for (const WriteShape::Assignment& a : written->sets) {
        Field* f = m_dataset->findField(a.column);
        if (!f || f->isCalculated() || !a.repeatable)
            continue;
        Checked c{f, nullptr, false, -1, -1, -1};
        if (!a.bind.isEmpty()) {
            if (a.bind.startsWith(QLatin1String("OLD_")) && (c.bound = m_dataset->findField(a.bind.mid(4))))
                c.boundOld = true;
            else
                c.bound = m_dataset->findField(a.bind);
            if (!c.bound)
                continue;   // the statement itself refuses a bind that names no field
        } else if (!sameFrom) {
            continue;
        }
        c.stored = int(select.size());
        select << (sameFrom ? a.columnSql : a.column);
        if (!c.bound) {
            if (kind == UpdateKind::Modify) {
                c.writes = int(select.size());
                select << a.expression;
            }
            c.writesOfRead = int(select.size());
            select << a.expressionOfRead;
        }
        checked.push_back(c);
    }
    if (checked.empty())
        return;
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + statement.from;
    if (!statement.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + statement.where;
    sql += QStringLiteral(" FOR UPDATE");

    // The values to compare, as they are now: on a server the read travels queued with the
    // write after it (Statement::executeQueued, FOR UPDATE before the write), and is compared
    // when its answer comes, before the rows count as written.
    struct Compared {
        QString field;
        bool defaulted;       // read with a default for a stored null
        QVariant read;        // the field's value as read
        QVariant ofRead;      // a plain bind's value read (else the column `writesOfRead`)
        QVariant writes;      // a plain bind's value written (else the column `writes`)
        bool bound;
        int stored, writesIndex, writesOfReadIndex;
    };
    std::vector<Compared> compared;
    for (const Checked& c : checked)
        compared.push_back({c.field->fieldName(), m_defaulted.contains(c.field->fieldName().toUpper()), c.field->oldValue(), c.bound ? c.bound->oldValue() : QVariant(),
                            c.bound ? (c.boundOld ? c.bound->oldValue() : c.bound->value()) : QVariant(), c.bound != nullptr,
                            c.stored, c.writes, c.writesOfRead});
    const bool modify = kind == UpdateKind::Modify;
    std::unique_ptr<Statement> st = prepareBound(sql, kind);
    st->executeQueued([compared = std::move(compared), modify, text](Statement& row) {
        if (!row.next())
            throw ChangedByAnotherUser(QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido;"
                                                      " nada foi gravado. Abra o registro de novo para ver o que foi gravado."),
                                       text);
        for (const Compared& c : compared) {
            const QVariant stored = row.value(c.stored);
            if (checkedSameValue(stored, c.read, false))
                continue;
            if (c.defaulted && checkedSameValue(stored, QVariant(), false))
                continue;
            if (checkedSameValue(stored, c.bound ? c.ofRead : row.value(c.writesOfReadIndex)))
                continue;
            if (modify && checkedSameValue(stored, c.bound ? c.writes : row.value(c.writesIndex)))
                continue;
            throw ChangedByAnotherUser(QStringLiteral("O registro foi alterado por outro usuário depois de lido (campo %1);"
                                                      " nada foi gravado. Abra o registro de novo para ver o que foi gravado.")
                                           .arg(c.field),
                                       text);
        }
    });
    st->reset();
}

void UpdateSql::setDefaultedFields(const QStringList& fields)
{
    m_defaulted.clear();
    for (const QString& f : fields)
        m_defaulted.insert(f.toUpper());
}

// The row as stored now against the row as it was read: another user's change is never
// overwritten in silence.
void UpdateSql::checkStored(UpdateKind kind)
{
    const QString text = m_check.text();
    std::unique_ptr<Statement> st = prepareBound(text, kind);
    st->execute();
    if (!st->next())
        throw ChangedByAnotherUser(
            QStringLiteral("O registro foi excluído por outro usuário depois de lido; nada foi gravado."), text);
    for (int col = 0; col < st->columnCount(); ++col) {
        const QString name = st->columnName(col);
        Field* f = m_dataset->findField(name);
        if (!f)
            throw Error(QStringLiteral("Coluna '%1' do comando de conferência não corresponde a nenhum campo").arg(name),
                        text);
        const QVariant stored = st->value(col);
        if (checkedSameValue(stored, f->oldValue()))
            continue;
        if (m_defaulted.contains(f->fieldName().toUpper()) && checkedSameValue(stored, QVariant(), false))
            continue;
        // Already what this save writes (a routine of this session wrote it too): nothing lost.
        if (kind == UpdateKind::Modify && checkedSameValue(stored, f->value()))
            continue;
        throw ChangedByAnotherUser(QStringLiteral("O registro foi alterado por outro usuário depois de lido (campo %1);"
                                                  " nada foi gravado. Abra o registro de novo para ver o que foi gravado.")
                                       .arg(f->fieldName()),
                                   text);
    }
}

} // namespace platform::db
