#include "platform/db/UpdateSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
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
// give it: '' is NULL, a number read as an integer equals its decimal, a field's number equals
// the stored one rounded to the decimals it was stored with (a NUMBER(p,s) column rounds what
// it is given), a date equals itself to the second (a DATE keeps no fraction), a CHAR(n) text
// equals it without its padding blanks.
bool checkedSameValue(const QVariant& stored, const QVariant& field)
{
    const bool nullA = isNull(stored) || (stored.typeId() == QMetaType::QString && stored.toString().isEmpty());
    const bool nullB = isNull(field) || (field.typeId() == QMetaType::QString && field.toString().isEmpty());
    if (nullA || nullB)
        return nullA == nullB;
    if (checkedIsNumber(stored) && checkedIsNumber(field)) {
        const double x = stored.toDouble(), y = field.toDouble();
        if (std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)}))
            return true;
        const QString text = QString::number(x, 'f', 9);
        qsizetype decimals = 9;
        while (decimals > 0 && text.at(text.size() - 10 + decimals) == u'0')
            --decimals;
        const double scale = std::pow(10.0, double(decimals));
        return std::abs(std::round(y * scale) / scale - x) <= 1e-9 * std::max(1.0, std::abs(x));
    }
    if (checkedIsDate(stored) && checkedIsDate(field))
        return std::abs(toDays(stored.toDateTime()) - toDays(field.toDateTime())) < 1.0 / 86400.0;
    if (stored.typeId() == QMetaType::QByteArray || field.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == field.toByteArray();
    return checkedTrimmedRight(stored.toString()) == checkedTrimmedRight(field.toString());
}

} // namespace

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
    if (kind != UpdateKind::Insert && !m_check.text().trimmed().isEmpty()) {
        tx.emplace(m_dataset->resolveDatabase());
        checkStored(kind);
    }
    std::unique_ptr<Statement> st = prepareBound(text, kind);
    st->execute();
    const qint64 rows = st->rowsAffected();
    st->reset();
    // The row must be there exactly once: none means another user changed it (a statement
    // that names the values it read) or deleted it meanwhile.
    if (!isBlock(text) && rows == 0 && kind != UpdateKind::Insert)
        throw ChangedByAnotherUser(QStringLiteral("O registro foi alterado ou excluído por outro usuário depois de lido;"
                                                  " nada foi gravado. Abra o registro de novo para ver o que foi gravado."),
                                   text);
    if (!isBlock(text) && rows != 1)
        throw Error(QStringLiteral("Falha na %1 do registro: %2 linhas afetadas em vez de uma")
                        .arg(kindName(kind))
                        .arg(rows),
                    text);
    if (tx)
        tx->commit();
    return rows;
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
