#pragma once
// The rows a report walks: a small cursor interface with a field value by name. A detail
// pipeline follows its master: the engine calls masterMoved() before walking it for each
// master row, and the pipeline selects the rows that belong to that row.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <utility>
#include <vector>

namespace platform::report {

class Pipeline {
public:
    virtual ~Pipeline() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;

    virtual QStringList fieldNames() const = 0;
    // Value of a field of the current row; invalid (null) past the end. Field names are
    // matched without regard to case, as the database reports them in upper case.
    virtual QVariant value(const QString& field) const = 0;
    virtual bool hasField(const QString& field) const;
    // The field's own display format, used by data elements that have none.
    virtual QString displayFormat(const QString& field) const { (void)field; return {}; }

    // Called on a detail pipeline when its master has moved to another row.
    virtual void masterMoved(const Pipeline& master) { (void)master; }
};

// Rows held in memory, in the order given. As a detail, it keeps the rows whose link
// fields equal the master's current values.
class MemoryPipeline : public Pipeline {
public:
    MemoryPipeline() = default;
    MemoryPipeline(QStringList fields, std::vector<QVariantList> rows);

    void setRows(QStringList fields, std::vector<QVariantList> rows);
    void addRow(QVariantList row);
    // Detail link: this pipeline's field `detailField` equals the master's `masterField`.
    void linkToMaster(const QString& masterField, const QString& detailField);

    void first() override;
    void next() override;
    bool eof() const override;
    QStringList fieldNames() const override { return m_fields; }
    QVariant value(const QString& field) const override;
    void masterMoved(const Pipeline& master) override;

    int rowCount() const { return static_cast<int>(m_rows.size()); }

private:
    int fieldIndex(const QString& field) const;
    bool selected(int row) const;

    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::vector<std::pair<QString, QString>> m_links;   // master field, detail field
    QVariantList m_masterValues;
    bool m_linked = false;
    int m_pos = 0;
};

} // namespace platform::report
