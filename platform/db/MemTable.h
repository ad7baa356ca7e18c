#pragma once
// A table held in memory, on the same event core as a query: typed field definitions,
// indexes on one or more fields, the predicate filter, empty/close/reopen.
//
//   MemTable t;
//   t.addFieldDef("ProdutoPara", FieldKind::Text);        // text without a size: 20
//   t.addFieldDef("ProdutoDescricao", FieldKind::Text, 40);
//   t.addFieldDef("ProdutoQtde", FieldKind::Float);
//   t.open();
//   t.append(); t["ProdutoPara"].setAsString("123"); t.post();
//   t.setIndexFieldNames("ProdutoPara");                   // sorted view
//   t.findKey({QStringLiteral("123")});
//
// Posts and deletes take effect at once (no cached updates). Closing drops the rows and
// keeps the definitions; the next open starts empty. A text longer than its field's size
// is cut to it.
#include "platform/db/Dataset.h"

#include <QString>
#include <vector>

namespace platform::db {

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;
    bool required = false;
};

struct IndexDef {
    QString name;
    QString fields;                 // "A;B"
    bool caseInsensitive = false;
};

class MemTable : public Dataset {
public:
    static constexpr int DefaultTextSize = 20;

    MemTable() = default;
    ~MemTable() override;

    // Definitions, while closed (Error when open). Text and clob sizes: 0 takes
    // DefaultTextSize for text, unlimited for clob.
    void addFieldDef(const QString& name, FieldKind kind, int size = 0, bool required = false);
    void clearFieldDefs();
    const std::vector<FieldDef>& fieldDefs() const { return m_defs; }
    void createDataset() { open(); }

    // Indexes: named ones, or an ad-hoc list of fields. "" shows the insertion order.
    void addIndex(const QString& name, const QString& fields, bool caseInsensitive = false);
    void setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return m_indexFields; }

    // Goes to the first row whose index fields equal the values (fewer values match a
    // prefix of the index). Needs an active index; false leaves the cursor where it was.
    bool findKey(const std::vector<QVariant>& values);

    void emptyTable();

protected:
    void doOpen() override;

private:
    void applyIndex();
    std::vector<FieldDef> m_defs;
    std::vector<IndexDef> m_indexes;
    QString m_indexName;
    QString m_indexFields;
    bool m_indexCaseInsensitive = false;
};

} // namespace platform::db
