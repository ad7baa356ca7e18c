#pragma once
// A named connection in the manner of the business system's data module: an alias
// ("Data_Base", any case), an ordered NAME=value parameter list, an after-connect hook,
// and the datasets opened through it.
//
// A Database either opens its file itself (then the after-connect hook runs), or adopts a
// Connection already opened by the host (the hook does not run). Queries name it by
// alias; Database::byAlias finds it.
#include "platform/db/Connection.h"

#include <QStringList>
#include <functional>

namespace platform::db {

class DatasetBase;   // DatasetBase.h: every dataset kind registers with its database

// The connection of the business database, the one registered as "Data_Base" that every
// screen and routine queries; opened on demand. Throws Error when no database has that alias.
Connection& mainConnection();

class Database {
public:
    explicit Database(const QString& alias = QStringLiteral("Data_Base"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The registered database of that alias (any case); nullptr when none.
    static Database* byAlias(const QString& alias);

    const QString& alias() const;

    // NAME=value lines in order; replaced whole by setParams.
    const QStringList& params() const;
    void setParams(const QStringList& lines);
    QString param(const QString& name) const;     // value of NAME (any case), empty when absent
    void setParam(const QString& name, const QString& value);

    // The file the database opens by itself (its "SERVER NAME" for the embedded backend).
    void setFile(const QString& file);

    std::function<void(Database&)> afterConnect;

    bool connected() const;
    void open();                       // opens setFile()'s file itself; runs afterConnect
    void close();                      // closes every dataset, then drops the connection
    void adopt(Connection* handle);    // plugs a connection opened elsewhere; no afterConnect
    Connection* handle() const;        // the live connection (opened on demand), or nullptr
    Connection& connection();          // opens on demand; throws Error when it cannot

    void closeDatasets();              // closes every dataset opened through this database

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();

    SessionState& session();

    // Bookkeeping of the datasets (called by the dataset classes).
    void attach(DatasetBase* ds);
    void detach(DatasetBase* ds);

    struct Private;
private:
    std::unique_ptr<Private> d;
};

// Takes a transaction only when none is open, and rolls back what it started unless
// committed. Joins an open transaction without touching it. Over a named database or
// straight over a connection (routines that are handed one).
class TransactionIfNone {
public:
    explicit TransactionIfNone(Database& db);
    explicit TransactionIfNone(Connection& conn);
    ~TransactionIfNone();
    TransactionIfNone(const TransactionIfNone&) = delete;
    TransactionIfNone& operator=(const TransactionIfNone&) = delete;
    void commit();
    bool started() const { return m_started; }

private:
    Database* m_db = nullptr;
    Connection* m_conn = nullptr;
    bool m_started = false;
    bool m_done = false;
};

// One unit of work over parts that each commit (saves that end with commit(), blocks with
// COMMIT;): the transaction is held from here to the unit's commit(), so the whole ends
// committed or not at all. Inside it commit() commits nothing; rollback() undoes nothing yet
// but marks the unit undone, and its commit() then rolls back and throws. A unit inside a
// unit joins it; over a transaction already open it joins that one and leaves its end to
// its owner. Rolls back unless committed. On a server a connection lost inside the unit
// fails it (ConnectionLost), and the layer never reconnects before the unit ends.
class UnitOfWork {
public:
    explicit UnitOfWork(Database& db);
    explicit UnitOfWork(Connection& conn);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;
    void commit();
    bool undone() const;   // a part rolled back: the unit's commit will refuse

private:
    Connection* m_conn = nullptr;
    bool m_done = false;
};

} // namespace platform::db
