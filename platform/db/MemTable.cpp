/*
 * Keeps field and index definitions apart from the open rows and turns them into the base
 * dataset's fields and sort order. Field definitions change only while closed, and doOpen() builds
 * the fields from them. The index setters store a field list, which applyIndex() resolves to
 * column positions, and findKey() searches the view sorted by it.
 */
#include "platform/db/MemTable.h"

#include "platform/db/Errors.h"

namespace platform::db {

MemTable::~MemTable() = default;

void MemTable::addFieldDef(const QString& name, FieldKind kind, int size, bool required)
{
    if (active())
        throw Error(QStringLiteral("Não é possível definir o campo '%1' com a tabela aberta").arg(name));
    for (const FieldDef& d : m_defs)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw Error(QStringLiteral("Campo '%1' já definido").arg(name));
    // Text with size 0 or -1 gets 20 here; for other kinds a negative size becomes 0 below.
    if (kind == FieldKind::Text && size <= 0)
        size = DefaultTextSize;
    m_defs.push_back({name, kind, std::max(0, size), required});
}

void MemTable::clearFieldDefs()
{
    if (active())
        throw Error(QStringLiteral("Não é possível alterar a definição com a tabela aberta"));
    m_defs.clear();
}

void MemTable::doOpen()
{
    if (m_defs.empty())
        throw Error(QStringLiteral("Tabela em memória sem campos definidos"));
    beginFields();
    for (const FieldDef& d : m_defs) {
        Field& f = defineField(d.name, d.kind, d.size);
        f.required = d.required;
    }
    endFields();
    // An index chosen while closed takes effect here, once the fields its names are looked up in
    // exist.
    applyIndex();
}

void MemTable::addIndex(const QString& name, const QString& fields, bool caseInsensitive)
{
    for (IndexDef& d : m_indexes)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Redefining the index in use leaves the current order alone, because setIndexName()
            // copied its fields; select it again to apply the change.
            d = {name, fields, caseInsensitive};
            return;
        }
    m_indexes.push_back({name, fields, caseInsensitive});
}

void MemTable::setIndexName(const QString& name)
{
    if (name.isEmpty()) {
        m_indexName.clear();
        m_indexFields.clear();
        m_indexCaseInsensitive = false;
    } else {
        const IndexDef* found = nullptr;
        for (const IndexDef& d : m_indexes)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                found = &d;
        // Thrown before any member is assigned, so an unknown name keeps the former index.
        if (!found)
            throw Error(QStringLiteral("Índice '%1' não encontrado").arg(name));
        m_indexName = found->name;
        m_indexFields = found->fields;
        m_indexCaseInsensitive = found->caseInsensitive;
    }
    if (active())
        applyIndex();
}

void MemTable::setIndexFieldNames(const QString& fields)
{
    m_indexName.clear();
    m_indexFields = fields;
    m_indexCaseInsensitive = false;
    if (active())
        applyIndex();
}

void MemTable::applyIndex()
{
    std::vector<int> columns;
    // "A; B;" yields the columns of A and B; an empty list yields none, which clears the sort.
    for (const QString& n : m_indexFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            columns.push_back(fieldByName(n.trimmed()).index());
    setSortFields(columns, m_indexCaseInsensitive);
}

bool MemTable::findKey(const std::vector<QVariant>& values)
{
    checkBrowseMode();
    if (sortFields().empty())
        throw Error(QStringLiteral("Nenhum índice ativo na tabela"));
    int pos = 0;
    if (!findKeyInView(values, &pos))
        return false;
    moveToRow(pos);
    return true;
}

void MemTable::emptyTable()
{
    if (active())
        emptyRows();
}

} // namespace platform::db
