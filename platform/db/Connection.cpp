// The connection's public face: it opens the backend of a file or a server address and
// keeps what every backend shares (routines, schemas, session, clock, the logins' proofs).
#include "platform/db/Connection.h"

#include "platform/db/Backend.h"
#include "platform/db/Dialect.h"
#include "platform/db/FileCheck.h"
#include "platform/db/LoginProof.h"
#include "platform/db/PasswordDigest.h"
#include "platform/db/Server.h"
#include "platform/db/SqliteBackend.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRandomGenerator>
#include <sqlite3.h>
#include <algorithm>
#include <future>
#include <utility>

namespace platform::db {

// ---------------------------------------------------------------------------------------
// Connection

Connection::Connection(std::unique_ptr<Backend> backend) : d(std::move(backend)) { d->q = this; }

// Defined here, where Backend is a complete type, so that destroying d can run the backend's
// destructor.
Connection::~Connection() = default;

namespace {
// The password openServer hands to the open it makes (the constructor is private).
thread_local const QString* serverPassword = nullptr;
// The check openCheckedFile hands to the open it makes, and the handle of the file opened
// already (EarlyFileOpen), which that open owns from then on.
thread_local const FileCheck* fileCheck = nullptr;
// These variables are per thread, so opens running at once on different threads cannot pick up
// each other's arguments. Each is set just before the open that reads it.
thread_local sqlite3* fileHandle = nullptr;
} // namespace

// Passes the password to Connection::open through serverPassword, which points at the caller's
// string. It is cleared on success and on failure alike, since the pointer must not outlive this
// call.
std::unique_ptr<Connection> openServer(const QString& address, const QString& password)
{
    if (!isServerAddress(address))
        throw Error(QStringLiteral("Endereço de servidor inválido: %1 (esperado postgresql://usuário@servidor/banco)").arg(address));
    serverPassword = &password;
    try {
        auto c = Connection::open(address);
        serverPassword = nullptr;
        return c;
    } catch (...) {
        serverPassword = nullptr;
        throw;
    }
}

// Tells two failures apart: a file the check refuses gives nullptr with the reason in `refusal`,
// while any other error is thrown on. `refusal` is emptied first, so a text left from an earlier
// call cannot be taken for this one's.
std::unique_ptr<Connection> openCheckedFile(const QString& file, const FileCheck& check, QString& refusal,
                                            EarlyFileOpen* early)
{
    refusal.clear();
    fileCheck = &check;
    // The early handle is taken only when it was opened for exactly this path; otherwise it stays
    // with `early` and the backend gets a null handle.
    fileHandle = early && early->file() == file ? early->take() : nullptr;
    try {
        auto c = Connection::open(file);
        fileCheck = nullptr;
        return c;
    } catch (const SqliteBackend::Refused& r) {
        fileCheck = nullptr;
        refusal = r.why;
        return nullptr;
    } catch (...) {
        fileCheck = nullptr;
        throw;
    }
}

std::unique_ptr<Connection> Connection::open(const QString& location)
{
    if (isServerAddress(location)) {
        // The password is copied before the pointer is dropped. A server address opened without
        // openServer goes to the backend with an empty password.
        const QString password = serverPassword ? *serverPassword : QString();
        serverPassword = nullptr;
        return std::unique_ptr<Connection>(new Connection(openPgBackend(location, password)));
    }
    // Both values are taken out of the thread's variables before the backend opens, so another
    // open on this thread cannot use the same check or handle a second time.
    const FileCheck* check = std::exchange(fileCheck, nullptr);
    sqlite3* handle = std::exchange(fileHandle, nullptr);
    return std::unique_ptr<Connection>(new Connection(SqliteBackend::open(location, check, handle)));
}

const QString& Connection::file() const { return d->location(); }
sqlite3* Connection::handle() const { return d->sqliteHandle(); }
QString Connection::autonomousFile() const { return d->autonomousLocation(); }
QString Connection::engine() const { return QString::fromLatin1(d->engine()); }
Backend& Connection::backend() const { return *d; }

std::unique_ptr<Statement> Connection::prepare(const QString& oracleSql)
{
    // At a link's site the statement is rewritten before it reaches the backend. Schemas with a $
    // are left out of the set because that is the form attachDatabaseLink gives the schemas of a
    // link, such as VEN$FILIAL for VEN.
    if (!d->linkSite.isEmpty()) {
        QSet<QString> own;
        for (const QString& schema : std::as_const(d->schemas))
            if (!schema.contains(u'$')) own.insert(schema);
        return d->prepare(dialect::atLinkSite(oracleSql, d->linkSite, own));
    }
    return d->prepare(oracleSql);
}

namespace {

// The package state of the site `to` takes the place of that of `from` in the session.
void moveSite(Backend& b, const QString& from, const QString& to)
{
    // The first swap parks the current state under `from`, the second brings in the state kept
    // under `to`. A link visited for the first time starts with the empty entry that operator[]
    // creates. Both swaps are needed, or one site's package variables would show up at the other.
    std::swap(b.session.packageState, b.linkPackageState[from]);
    std::swap(b.session.packageState, b.linkPackageState[to]);
    b.linkSite = to;
}

} // namespace

Connection::AtLink::AtLink(Connection& c, const QString& link) : m_conn(c), m_previous(c.d->linkSite)
{
    const QString name = link.trimmed().toUpper();
    // An unknown link throws before anything has moved, so the session keeps its site and package
    // state. Naming the site already current moves nothing.
    if (!c.hasDatabaseLink(name)) throw Error(dialect::unknownLinkMessage(name));
    if (name != m_previous) moveSite(*c.d, m_previous, name);
}

Connection::AtLink::~AtLink()
{
    // Goes back to the site found at construction, so nested AtLink objects must end in the
    // reverse order of their creation, as scoped variables do.
    if (m_conn.d->linkSite != m_previous) moveSite(*m_conn.d, m_conn.d->linkSite, m_previous);
}

QString Connection::linkSite() const { return d->linkSite; }

void Connection::lockDatabaseLinkForWrite(const QString& link)
{
    const QString name = link.trimmed().toUpper();
    if (!hasDatabaseLink(name)) throw Error(dialect::unknownLinkMessage(name));
    d->lockDatabaseLinkForWrite(name);
}

static void bindPositional(Statement& st, const std::vector<QVariant>& values)
{
    // Too many values are refused before the first is bound. Fewer values than parameters are let
    // through, and the remaining parameters are not bound here.
    if (int(values.size()) > st.parameterCount())
        throw Error(QStringLiteral("O comando tem %1 parâmetro(s) e recebeu %2 valor(es)").arg(st.parameterCount()).arg(values.size()),
                    st.sql());
    for (size_t i = 0; i < values.size(); ++i) st.bind(int(i), values[i]);
}

qint64 Connection::execute(const QString& oracleSql, const std::vector<QVariant>& values)
{
    auto st = prepare(oracleSql);
    bindPositional(*st, values);
    st->execute();
    return st->rowsAffected();
}

QVariant Connection::scalar(const QString& oracleSql, const std::vector<QVariant>& values)
{
    auto st = prepare(oracleSql);
    bindPositional(*st, values);
    st->execute();
    // A query without rows gives an invalid QVariant. Only the first column of the first row is
    // read.
    if (!st->next() || st->columnCount() == 0) return {};
    return st->value(0);
}

std::vector<qint64> Connection::nextValues(const QString& sequence, int count)
{
    if (count <= 0) return {};
    QString name = sequence.toLower();
    // sequence@link, and at a link's site a sequence named without one: the link's.
    const qsizetype at = name.indexOf(u'@');
    // An explicit link wins over the current site. The link's name then goes into the schema part:
    // ven.seq_x@filial becomes ven$filial.seq_x, while a name without a schema is passed on
    // without the link.
    QString link = at > 0 ? name.mid(at + 1).toUpper() : d->linkSite;
    if (at > 0) name.truncate(at);
    if (!link.isEmpty() && dialect::linkOf(name).isEmpty()) {
        if (!hasDatabaseLink(link)) throw Error(dialect::unknownLinkMessage(link));
        const qsizetype dot = name.indexOf(u'.');
        if (dot > 0) name = name.left(dot) + u'$' + link.toLower() + name.mid(dot);
    }
    return d->nextvals(name, count);
}

void Connection::sendQueuedWrites() { d->sendQueuedWrites(); }

// The end of the guard sets an empty list rather than the list that was there before, so a guard
// opened inside another ends the known reads of both.
Connection::KnownReads::KnownReads(Connection& c, const QStringList& tables) : m_conn(c) { c.d->setKnownReads(tables); }
Connection::KnownReads::~KnownReads() { m_conn.d->setKnownReads({}); }

bool Connection::inTransaction() const { return d->inTransaction(); }
void Connection::startTransaction() { d->startTransaction(); }
void Connection::commit()
{
    // Inside a unit of work the unit's end commits.
    if (d->heldUnits > 0) return;
    d->commit();
}
void Connection::rollback()
{
    // Inside a unit of work a part that gives up undoes the whole unit, at its end: nothing
    // the unit wrote is committed, and what runs after the rollback stays in the transaction
    // instead of committing by itself.
    if (d->heldUnits > 0) {
        d->unitUndone = true;
        return;
    }
    d->rollback();
}

void Connection::beginUnit()
{
    // Only the outermost unit looks at the transaction: it starts one when none is open and
    // remembers that it did. The count rises last, so a failing start leaves no unit held.
    if (d->heldUnits == 0) {
        d->unitUndone = false;
        d->unitStartedTransaction = !d->inTransaction();
        if (d->unitStartedTransaction) d->startTransaction();
    }
    ++d->heldUnits;
}

// Inner units only lower the count and may mark the whole as undone; the outermost one acts. With
// an inner endUnit(false) followed by an outer endUnit(true), the outer call rolls back and
// throws, so its caller cannot take the work for stored.
void Connection::endUnit(bool commit)
{
    if (d->heldUnits == 0) return;
    if (!commit) d->unitUndone = true;
    if (--d->heldUnits > 0) return;
    // The flags are reset before the backend is called, so an exception from its commit or
    // rollback does not carry them into the next unit.
    const bool undone = std::exchange(d->unitUndone, false);
    const bool own = std::exchange(d->unitStartedTransaction, false);
    if (undone) {
        d->rollback();
        if (commit) throw Error(QStringLiteral("Uma etapa da operação desistiu dela e a desfez: nada foi gravado."));
        return;
    }
    // A caller's transaction stays the caller's to end.
    if (own) d->commit();
}

bool Connection::unitUndone() const { return d->heldUnits > 0 && d->unitUndone; }

qint64 Connection::executeAutonomous(const QString& oracleSql, const std::vector<QVariant>& values)
{
    return d->executeAutonomous(oracleSql, values);
}

bool Connection::proveLogin(const QString& user, const QString& password)
{
    const std::optional<PasswordDigest> stored = d->readDigest(SecretTable::Users, user);
    const PasswordProof proof = stored ? provePassword(stored->salt, stored->hash, password) : PasswordProof::Wrong;
    // The plain password is at hand only during a login, so this is where a digest in the old form
    // can be replaced. An unknown user counts as a wrong password.
    if (proof == PasswordProof::ProvenOldForm)
        d->replaceOldDigest(SecretTable::Users, user, password);
    return proof != PasswordProof::Wrong;
}

// Reads the digest now, lets the slow derivation run elsewhere and returns a function that waits
// for the answer. That function keeps a reference to the backend, so it must be called while the
// connection still exists.
std::function<bool()> startLoginProof(Connection& connection, const QString& user, const QString& password,
                                      const StartedDerivation* started)
{
    Backend& backend = connection.backend();
    const std::optional<PasswordDigest> stored = backend.readDigest(SecretTable::Users, user);
    if (!stored)
        return [] { return false; };
    // Runs on the thread that calls the returned function, not on the deriving one, so the worker
    // never touches the backend.
    auto answer = [&backend, user, password](PasswordProof result) {
        if (result == PasswordProof::ProvenOldForm)
            backend.replaceOldDigest(SecretTable::Users, user, password);
        return result != PasswordProof::Wrong;
    };
    // A derivation begun earlier is considered only for the same user and the same password;
    // started->user is compared with the upper-case name.
    if (started && started->outcome.valid() && started->user == user.toUpper() && started->password == password)
        return [answer, outcome = started->outcome, digest = *stored, password] {
            const StartedDerivation::Outcome& o = outcome.get();
            const QByteArray derivation = digestDerivation(digest.hash);
            // The finished key counts only if it was made with the salt and derivation of the
            // stored digest. Otherwise, or when it came out empty, the password is derived again
            // here, on the caller's thread.
            if (!derivation.isEmpty() && o.derivation == derivation && o.salt == digest.salt && !o.key.isEmpty())
                return answer(proofOfKey(o.key, digest.hash));
            return answer(provePassword(digest.salt, digest.hash, password));
        };
    // The worker gets copies of the salt, hash and password, so it depends on nothing of the
    // caller's. The future is shared because std::function needs a copyable callable.
    const std::shared_future<PasswordProof> proof =
        std::async(std::launch::async, provePassword, stored->salt, stored->hash, password).share();
    return [answer, proof] { return answer(proof.get()); };
}

// Gives the salt and derivation that startLoginProof compares with a started outcome; both are
// empty for an unknown user.
std::pair<QByteArray, QByteArray> derivationOf(Connection& connection, const QString& user)
{
    const std::optional<PasswordDigest> stored = connection.backend().readDigest(SecretTable::Users, user);
    return stored ? std::pair{stored->salt, digestDerivation(stored->hash)} : std::pair{QByteArray(), QByteArray()};
}

void Connection::setUserPassword(const QString& user, qint64 uid, const QString& password)
{
    d->storeDigest(SecretTable::Users, user, uid, digestPassword(password));
}

void Connection::setRolePassword(const QString& role, const QString& password)
{
    d->storeDigest(SecretTable::Roles, role, -1, digestPassword(password));
}

void Connection::setUserDigest(const QString& user, qint64 uid, const PasswordDigest& digest)
{
    d->storeDigest(SecretTable::Users, user, uid, digest);
}

void Connection::setRoleDigest(const QString& role, const PasswordDigest& digest)
{
    d->storeDigest(SecretTable::Roles, role, -1, digest);
}

void Connection::registerRoutine(const RoutineInfo& info, Routine routine)
{
    // The routine is keyed in lower case, and a second registration under the same name replaces
    // the first in the table. The backend shares ownership of the entry.
    auto r = std::make_shared<RegisteredRoutine>(RegisteredRoutine{info, std::move(routine), this});
    d->routines.insert(info.name.toLower(), r);
    d->routineRegistered(r);
}

void Connection::registerSchemas(const QStringList& names)
{
    for (const QString& n : names) d->schemas.insert(n.toUpper());
    d->schemasRegistered();
}

void Connection::registerLike(const Connection& other)
{
    // Registering from itself would insert into the routine table while walking it. For another
    // connection, each routine is registered anew so that its entry points to this connection.
    if (&other == this) return;
    const QStringList schemas(other.d->schemas.cbegin(), other.d->schemas.cend());
    registerSchemas(schemas);
    for (const auto& r : std::as_const(other.d->routines)) registerRoutine(r->info, r->fn);
}

bool Connection::hasDatabaseLink(const QString& link) const
{
    return d->databaseLinks.contains(link.trimmed().toUpper());
}

void Connection::attachDatabaseLink(const QString& link, const QString& address)
{
    const QString name = link.trimmed().toUpper();
    // The name becomes part of schema names and of a quoted SQL alias, so only A to Z, digits and
    // the underscore are accepted after upper-casing.
    if (name.isEmpty() || !std::all_of(name.cbegin(), name.cend(), [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
        }))
        throw Error(QStringLiteral("ORA-02019: nome de conexão com banco de dados remoto inválido: %1").arg(link));
    // Attaching a known link again does nothing, even with a different address.
    if (hasDatabaseLink(name)) return;
    // Each schema of this database gets a twin for the link, VEN giving VEN$FILIAL; those that
    // already carry a $ are skipped, so no VEN$A$B arises. Schemas registered later get no twin
    // here.
    QStringList linked;
    for (const QString& schema : std::as_const(d->schemas))
        if (!schema.contains(u'$')) linked << schema + u'$' + name;
    if (sqlite3* h = d->sqliteHandle()) {
        if (inTransaction()) throw Error(QStringLiteral("Não é possível ligar o banco de dados %1 durante uma transação").arg(name));
        // Checked before the ATTACH because SQLite can create a database at a path where no file
        // exists, and a mistyped address would then pass as an empty one.
        if (address.isEmpty() || !QFileInfo::exists(address))
            throw Error(QStringLiteral("ORA-02019: o banco de dados da conexão remota %1 não foi encontrado: %2").arg(name, address));
        const QByteArray alias = "ora$link_" + name.toLower().toUtf8();
        // Runs a single step, enough for ATTACH and the count. The statement is finalized before
        // the result is checked, so the exception does not leak it.
        const auto exec = [&](const QByteArray& sql, const QByteArray& bound = {}) {
            sqlite3_stmt* st = nullptr;
            int rc = sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr);
            if (rc == SQLITE_OK && !bound.isNull()) sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
            if (rc == SQLITE_OK) rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW)
                throw Error(QStringLiteral("ORA-02019: não foi possível ligar o banco de dados %1: %2")
                                .arg(name, QString::fromUtf8(sqlite3_errmsg(h))));
        };
        exec("ATTACH DATABASE ?1 AS \"" + alias + "\"", QFileInfo(address).absoluteFilePath().toUtf8());
        // The first read of the attached file: a file that is no database fails here.
        try {
            exec("SELECT count(*) FROM \"" + alias + "\".sqlite_master");
        } catch (...) {
            // Frees the alias again, so a later attempt under the same link name does not collide
            // with it.
            sqlite3_exec(h, ("DETACH DATABASE \"" + alias + "\"").constData(), nullptr, nullptr, nullptr);
            throw;
        }
    }
    // Recorded only once the file has answered, so a failed attach can be tried again. The schemas
    // are registered before databaseLinkAttached, which expects them to be there.
    d->databaseLinks.insert(name, address);
    registerSchemas(linked);
    d->databaseLinkAttached(name, address);
}

bool Connection::hasRoutine(const QString& qualifiedName) const
{
    return d->routines.contains(qualifiedName.toLower());
}

SessionState& Connection::session() { return d->session; }

void Connection::setClockOffset(double days) { d->clockOffset = days; }

// The offset is in days: -0.5 goes back 43,200,000 ms, twelve hours. Milliseconds are cut off, not
// rounded, so 10:15:07.890 gives 10:15:07.
QDateTime Connection::now() const
{
    const QDateTime t = QDateTime::currentDateTime();
    const QDateTime shifted = d->clockOffset == 0 ? t : t.addMSecs(qint64(d->clockOffset * 86400000.0));
    // Oracle DATE keeps whole seconds.
    return shifted.addMSecs(-shifted.time().msec());
}

} // namespace platform::db
