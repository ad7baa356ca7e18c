/*
 * Keeps databases by alias, each with at most one live connection, either opened and owned here or
 * lent by a caller. Settings flow from the "NAME=value" lines into open(), which keeps a
 * connection only once the login is accepted; connection() opens on demand. Attached datasets are
 * closed before their connection is dropped or replaced. The guards at the end tie a transaction
 * or unit of work to a scope, so leaving without commit() undoes what the guard began.
 */
#include "platform/db/Database.h"
#include "platform/db/Server.h"

#include "platform/db/DatasetBase.h"

#include <QFileInfo>
#include <QHash>

namespace platform::db {

namespace {

// Built on first use, so a Database constructed during another source's static initialization
// finds it ready. Keys are lower-cased aliases; the pointers are not owned.
QHash<QString, Database*>& registry()
{
    static QHash<QString, Database*> r;
    return r;
}

} // namespace

struct Database::Private {
    QString alias;
    QStringList params;
    QString file;
    std::unique_ptr<Connection> owned;
    // Not owned: whoever passed it to adopt() must keep it alive until close(), another adopt() or
    // destruction.
    Connection* adopted = nullptr;
    std::vector<DatasetBase*> datasets;

    // At most one of the two is set: adopt() drops the owned connection, and open() returns early
    // while one is adopted.
    Connection* live() const { return owned ? owned.get() : adopted; }
};

Database::Database(const QString& alias) : d(std::make_unique<Private>())
{
    d->alias = alias;
    // A later object with the same alias replaces the earlier one in lookups.
    registry().insert(alias.toLower(), this);
}

Database::~Database()
{
    closeDatasets();
    auto it = registry().find(d->alias.toLower());
    // Erases the entry only if it is still this object's; when a second Database took the alias,
    // destroying the first leaves the second findable.
    if (it != registry().end() && *it == this) registry().erase(it);
}

Database* Database::byAlias(const QString& alias)
{
    return registry().value(alias.toLower(), nullptr);
}

Connection& mainConnection()
{
    Database* d = Database::byAlias(QStringLiteral("Data_Base"));
    if (!d) throw Error(QStringLiteral("O banco de dados Data_Base não está registrado"));
    return d->connection();
}

const QString& Database::alias() const { return d->alias; }

const QStringList& Database::params() const { return d->params; }

void Database::setParams(const QStringList& lines) { d->params = lines; }

QString Database::param(const QString& name) const
{
    for (const QString& line : d->params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) continue;
        // Splits at the first '=' and returns the value untrimmed: "PASSWORD=a=b" gives "a=b". The
        // first matching line wins.
        if (line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

void Database::setParam(const QString& name, const QString& value)
{
    for (QString& line : d->params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            // Keeps the name and its spacing as written: "User Name =x" set to "y" becomes "User
            // Name =y".
            line = line.left(eq + 1) + value;
            return;
        }
    }
    d->params << name + u'=' + value;
}

void Database::setFile(const QString& file) { d->file = file; }

bool Database::connected() const { return d->live() != nullptr; }

void Database::open()
{
    if (connected()) return;
    const QString file = d->file.isEmpty() ? param(QStringLiteral("SERVER NAME")) : d->file;
    if (file.isEmpty()) throw Error(QStringLiteral("O banco de dados %1 não tem arquivo configurado").arg(d->alias));
    // The business database named by the parameter list must exist: a wrong "SERVER NAME"
    // would otherwise leave a new, empty database file behind.
    if (d->file.isEmpty() && !isServerAddress(file) && !QFileInfo::exists(file))
        throw Error(QStringLiteral("O banco de dados %1 não existe: %2").arg(d->alias, file));
    // Held locally until the login passes, so a throw closes it and leaves this object
    // unconnected.
    auto conn = Connection::open(file);
    const QString user = param(QStringLiteral("USER NAME")).trimmed().toUpper();
    // A database that has users takes no connection without a login.
    if (user.isEmpty() && conn->scalar(QStringLiteral("SELECT COUNT(*) FROM ora_user")).toLongLong() > 0)
        throw Error(QStringLiteral("ORA-01017: nome de usuário/senha inválido; logon negado"));
    if (!user.isEmpty()) {
        // The login is proved against the database's users, as the server would.
        if (!conn->proveLogin(user, param(QStringLiteral("PASSWORD"))))
            throw Error(QStringLiteral("ORA-01017: nome de usuário/senha inválido; logon negado"));
        conn->session().user = user;
        conn->session().uid = conn->scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = :1"), {user}).toLongLong();
    }
    // Stored before afterConnect runs, so a callback using connection() gets this connection
    // instead of opening again.
    d->owned = std::move(conn);
    // The after-connect steps run only when this object opened the file itself; a failure
    // leaves the connection open with the steps that succeeded.
    if (afterConnect) afterConnect(*this);
}

void Database::close()
{
    closeDatasets();
    d->owned.reset();
    d->adopted = nullptr;
}

void Database::adopt(Connection* handle)
{
    closeDatasets();
    d->owned.reset();
    d->adopted = handle;
}

Connection* Database::handle() const { return d->live(); }

Connection& Database::connection()
{
    // May throw whatever open() throws. The reference lasts only until close(), adopt() or
    // destruction.
    if (!connected()) open();
    return *d->live();
}

void Database::closeDatasets()
{
    // Closing may detach; walk a copy.
    const std::vector<DatasetBase*> list = d->datasets;
    for (DatasetBase* ds : list)
        if (ds->active()) ds->close();
}

bool Database::inTransaction() const { return connected() && d->live()->inTransaction(); }
void Database::startTransaction() { connection().startTransaction(); }
void Database::commit()
{
    // A closed database is not opened just to commit nothing.
    if (connected()) d->live()->commit();
}
void Database::rollback()
{
    if (connected()) d->live()->rollback();
}

SessionState& Database::session() { return connection().session(); }

void Database::attach(DatasetBase* ds)
{
    if (std::find(d->datasets.begin(), d->datasets.end(), ds) == d->datasets.end()) d->datasets.push_back(ds);
}

void Database::detach(DatasetBase* ds)
{
    d->datasets.erase(std::remove(d->datasets.begin(), d->datasets.end(), ds), d->datasets.end());
}

TransactionIfNone::TransactionIfNone(Database& db) : m_db(&db)
{
    // With a transaction already open, m_started stays false, and both commit() and the destructor
    // leave that transaction to its owner.
    if (!db.inTransaction()) {
        db.startTransaction();
        m_started = true;
    }
}

TransactionIfNone::TransactionIfNone(Connection& conn) : m_conn(&conn)
{
    if (!conn.inTransaction()) {
        conn.startTransaction();
        m_started = true;
    }
}

TransactionIfNone::~TransactionIfNone()
{
    if (m_started && !m_done) {
        try {
            if (m_db)
                m_db->rollback();
            else if (m_conn->inTransaction())
                m_conn->rollback();
        } catch (...) {
            // A destructor must not throw; the rollback failure leaves nothing committed.
        }
    }
}

void TransactionIfNone::commit()
{
    if (m_started && !m_done) {
        if (m_db)
            m_db->commit();
        else
            m_conn->commit();
    }
    // Reached only when the commit did not throw; otherwise the destructor still rolls back.
    m_done = true;
}

UnitOfWork::UnitOfWork(Database& db) : UnitOfWork(db.connection()) {}

UnitOfWork::UnitOfWork(Connection& conn) : m_conn(&conn) { conn.beginUnit(); }

UnitOfWork::~UnitOfWork()
{
    if (m_done) return;
    try {
        m_conn->endUnit(false);
    } catch (...) {
        // A destructor must not throw; a failed rollback leaves nothing committed.
    }
}

void UnitOfWork::commit()
{
    if (m_done) return;
    // Set before endUnit(), which throws if a part rolled back; the destructor must not end the
    // same unit twice.
    m_done = true;
    m_conn->endUnit(true);
}

bool UnitOfWork::undone() const { return !m_done && m_conn->unitUndone(); }

} // namespace platform::db
