#include "platform/db/UpdateSql.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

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
    st->execute();
    const qint64 rows = st->rowsAffected();
    st->reset();
    // The row must be there exactly once: none means it changed or vanished meanwhile.
    if (!isBlock(text) && rows != 1)
        throw Error(QStringLiteral("Falha na %1 do registro: %2 linhas afetadas em vez de uma")
                        .arg(kindName(kind))
                        .arg(rows),
                    text);
    return rows;
}

} // namespace platform::db
