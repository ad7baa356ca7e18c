#pragma once
// A stored routine of the business database called by its qualified name, with in, out and
// in/out parameters; a routine that returns rows is opened like a query.
//
//   StoredProc sp;
//   sp.setStoredProcName("korva.pkg_exemplo.calcula");
//   sp.params().add("P_VALOR", FieldKind::Float, ParamDirection::In).setAsFloat(10);
//   sp.params().add("P_TOTAL", FieldKind::Float, ParamDirection::Out);
//   sp.execProc();
//   double total = sp.paramByName("P_TOTAL").asFloat();
//
// The routine is called as "BEGIN name(:P1, :P2, ...); END;" with the parameters in the
// order they were added. A parameter named RESULT with direction Out makes it a function
// call: the function's value lands there.
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

namespace platform::db {

class StoredProc : public Dataset {
public:
    StoredProc() = default;
    ~StoredProc() override;

    const QString& storedProcName() const { return m_name; }
    void setStoredProcName(const QString& name);

    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& alias);

    Params& params() { return m_params; }
    Param& paramByName(const QString& name) { return m_params.paramByName(name); }
    int paramCount() const { return m_params.count(); }

    void execProc();
    // The statement that calls the routine (for messages and tests).
    QString callText() const;

    Database& resolveDatabase() const;

protected:
    void doOpen() override;
    bool canModify() const override { return false; }
    Database* database() const override;

private:
    std::unique_ptr<Statement> run();
    void attachToDatabase();

    QString m_name;
    QString m_databaseName = QStringLiteral("Data_Base");
    Params m_params;
    Database* m_attached = nullptr;
    QString m_attachedAlias;
};

} // namespace platform::db
