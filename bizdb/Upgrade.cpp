// The schema's version and its upgrade: the steps of bizdb/upgrade/ from the version a
// database holds up to this program's, the copy a file gets before its upgrade, the checks
// of a server's database at its open and the workstations' rights.
#include "bizdb/BizDb.h"

#include "bizdb/SchemaStatements.h"
#include "bizdb/ServerSchema.h"
#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <sqlite3.h>

namespace bizdb {

using platform::db::Connection;
using platform::db::Error;

namespace {

// Raised with every upgrade step added to bizdb/upgrade/ (versao_NNN.sql brings a database
// from version NNN - 1 to NNN).
constexpr int kSchemaVersion = 17;

QString upgradeSql(int version)
{
    const QString name = QStringLiteral("versao_%1.sql").arg(version, 3, 10, QLatin1Char('0'));
    QFile f(QStringLiteral(":/bizdb/upgrade/") + name);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Passo de atualização %1 não encontrado").arg(name));
    return QString::fromUtf8(f.readAll());
}

bool hasVersionTable(Connection& conn)
{
    if (!isServerDatabase(conn))
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'korva.versao_esquema'"))
                   .toInt() > 0;
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_tables"
                                      " WHERE schemaname = 'korva' AND tablename = 'versao_esquema'"))
               .toInt() > 0;
}

// The statement without its "--" comments.
QString withoutComments(QString statement)
{
    static const QRegularExpression comments(QStringLiteral("--[^\n]*"));
    return statement.remove(comments);
}

bool createsSequence(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+SEQUENCE\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(withoutComments(statement)).hasMatch();
}

// The tables of the side file (schema/autonomous.sql), in lower case.
const QSet<QString>& sideFileTables()
{
    static const QSet<QString> tables = [] {
        QSet<QString> t;
        static const QRegularExpression create(QStringLiteral("CREATE\\s+TABLE\\s+([A-Za-z0-9_$.]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        for (auto it = create.globalMatch(schemaSql(QStringLiteral("autonomous.sql"))); it.hasNext();)
            t.insert(it.next().captured(1).toLower());
        return t;
    }();
    return tables;
}

// A step's INSERT, UPDATE or DELETE of a side-file table: it runs on the layer's second
// connection, committed at once (so such a statement must give the same rows when run again).
// Inside the upgrade's transaction the side file is seen as it stood when the transaction
// first read it, and the layer's second connection (its sequences, its autonomous writes) may
// have moved it on since: a write there then fails at once as "database is locked".
bool writesSideFile(const QString& statement)
{
    static const QRegularExpression dml(QStringLiteral("^\\s*(?:UPDATE|INSERT\\s+INTO|DELETE\\s+FROM)\\s+([A-Za-z0-9_$.]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dml.match(withoutComments(statement));
    return m.hasMatch() && sideFileTables().contains(m.captured(1).toLower());
}

void runUpgradeSteps(Connection& conn, int from)
{
    for (int version = from + 1; version <= kSchemaVersion; ++version) {
        for (const QString& statement : schemaStatements(upgradeSql(version))) {
            try {
                if (writesSideFile(statement))
                    conn.executeAutonomous(statement);
                else
                    conn.execute(statement);
            } catch (const Error& e) {
                // A sequence outlives a rollback (Oracle's DDL commits by itself): an upgrade
                // that stopped half way left the ones it made.
                if (createsSequence(statement) && e.message().contains(QLatin1String("ORA-00955"))) continue;
                throw Error(QStringLiteral("Atualização do esquema para a versão %1: %2").arg(version).arg(e.message()), e.sql());
            }
        }
    }
}

QString newerThanProgram(int stored)
{
    return QStringLiteral("está na versão %1 do esquema, mais nova que a deste programa (versão %2); use um programa da "
                          "versão do banco")
        .arg(stored)
        .arg(kSchemaVersion);
}

int serverRoutinesVersionStored(Connection& conn)
{
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_proc WHERE proname = 'korva_rotinas_versao'")).toInt() == 0)
        return 0;
    return conn.scalar(QStringLiteral("SELECT korva_rotinas_versao() FROM dual")).toInt();
}

// A file's copy beside it that no earlier upgrade made.
QString backupPath(const QString& file, int version)
{
    const QString base = QStringLiteral("%1.versao-%2").arg(file).arg(version);
    QString path = base + QStringLiteral(".bak");
    for (int n = 2; QFile::exists(path) || QFile::exists(path + QStringLiteral(".autonomous")); ++n)
        path = QStringLiteral("%1-%2.bak").arg(base).arg(n);
    return path;
}

// A consistent copy of one database of the connection (main: the business file, aut: its
// side file) into a new file.
void copyInto(sqlite3* handle, const char* schema, const QString& target)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("VACUUM ") + schema + " INTO ?1";
    int rc = sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    const QByteArray path = QFile::encodeName(target);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(st, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
    }
    const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível copiar o banco de dados para %1 antes de atualizá-lo (%2); nada foi alterado nele")
                        .arg(target, why));
}

} // namespace

int schemaVersion() { return kSchemaVersion; }

int storedSchemaVersion(Connection& conn)
{
    if (!hasBusinessSchema(conn)) return 0;
    if (!hasVersionTable(conn)) return 1;
    const QVariant v = conn.scalar(QStringLiteral("SELECT MAX(versao) FROM korva.versao_esquema"));
    return platform::db::isNull(v) ? 1 : v.toInt();
}

void writeSchemaVersion(Connection& conn)
{
    conn.execute(QStringLiteral("DELETE FROM korva.versao_esquema"));
    conn.execute(QStringLiteral("INSERT INTO korva.versao_esquema (versao, data_versao) VALUES (:1, SYSDATE)"), {kSchemaVersion});
}

void createServerSchemas(Connection& conn)
{
    // On the layer's second connection, committed at once: the sequences and the autonomous
    // tables are made there, outside the creation's transaction.
    QString sql;
    for (const QString& s : schemaNames()) sql += QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1;\n").arg(s.toLower());
    platform::db::runServerScriptAutonomous(conn, sql);
}

int upgradeSchema(Connection& conn, const QString& workstationRole)
{
    const bool server = isServerDatabase(conn);
    const bool own = !conn.inTransaction();
    if (own) conn.startTransaction();
    try {
        // One upgrade at a time; the second one finds the version the first wrote.
        if (server) platform::db::runServerScript(conn, QStringLiteral("SELECT pg_advisory_xact_lock(726064)"));
        const int stored = storedSchemaVersion(conn);
        const QString shown = platform::db::addressForDisplay(conn.file());
        if (stored == 0)
            throw Error(server ? QStringLiteral("O banco de dados %1 não tem as tabelas do sistema; crie-o com scripts/create-server-db.sh")
                                     .arg(shown)
                               : QStringLiteral("O arquivo %1 não é um banco de dados do sistema").arg(shown));
        if (stored > kSchemaVersion)
            throw Error(QStringLiteral("O banco de dados %1 %2; nada foi alterado nele").arg(shown, newerThanProgram(stored)));
        if (server) {
            createServerSchemas(conn);
            platform::db::installServerSupport(conn);
            installServerRoutines(conn);
        }
        runUpgradeSteps(conn, stored);
        installWriteTriggers(conn);
        if (stored < kSchemaVersion) writeSchemaVersion(conn);
        if (server && !workstationRole.isEmpty()) grantWorkstationRights(conn, workstationRole);
        if (own) conn.commit();
        return stored;
    } catch (...) {
        if (own) conn.rollback();
        throw;
    }
}

QString upgradeFile(Connection& conn)
{
    if (isServerDatabase(conn)) return {};
    const int stored = storedSchemaVersion(conn);
    if (stored == 0 || stored == kSchemaVersion) return {};
    if (stored > kSchemaVersion)
        throw Error(QStringLiteral("O banco de dados %1 %2; nada foi alterado nele").arg(conn.file(), newerThanProgram(stored)));
    const QString backup = backupPath(conn.file(), stored);
    try {
        copyInto(conn.handle(), "main", backup);
        copyInto(conn.handle(), "aut", backup + QStringLiteral(".autonomous"));
        // Another program may have upgraded it meanwhile (the version is read again under
        // the write lock): then the copy is of no use.
        if (upgradeSchema(conn) == kSchemaVersion) {
            QFile::remove(backup);
            QFile::remove(backup + QStringLiteral(".autonomous"));
            return {};
        }
    } catch (...) {
        // The file is as it was: its copy would only mislead.
        QFile::remove(backup);
        QFile::remove(backup + QStringLiteral(".autonomous"));
        throw;
    }
    return backup;
}

QString serverRefusal(Connection& conn)
{
    if (!hasBusinessSchema(conn)) return QStringLiteral("não tem as tabelas do sistema; crie-o com scripts/create-server-db.sh");
    const int stored = storedSchemaVersion(conn);
    if (stored > kSchemaVersion) return newerThanProgram(stored);
    const QString upgrade = QStringLiteral("o administrador deve atualizá-lo com scripts/upgrade-server-db.sh, com o login dono "
                                           "do banco (docs/server-installation.md)");
    if (stored < kSchemaVersion)
        return QStringLiteral("está na versão %1 do esquema e este programa usa a versão %2; %3").arg(stored).arg(kSchemaVersion).arg(upgrade);
    if (platform::db::serverSupportVersion(conn) < platform::db::programServerSupportVersion()
        || serverRoutinesVersionStored(conn) < serverRoutinesVersion())
        return QStringLiteral("tem as funções do servidor de uma versão anterior deste programa; %1").arg(upgrade);
    return {};
}

void grantWorkstationRights(Connection& conn, const QString& role)
{
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plain.match(role).hasMatch())
        throw Error(QStringLiteral("O login das estações deve ter só letras minúsculas, dígitos e _: %1").arg(role));
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_roles WHERE rolname = :1"), {role}).toInt() == 0)
        throw Error(QStringLiteral("O login das estações %1 não existe no servidor; crie-o com: createuser --pwprompt %1").arg(role));
    QStringList schemas;
    for (const QString& s : schemaNames()) schemas << s.toLower();
    schemas << QStringLiteral("korva_ora") << QStringLiteral("public");
    const QString list = schemas.join(QStringLiteral(", "));
    platform::db::runServerScript(
        conn, QStringLiteral("DO $$ BEGIN EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO %I', current_database(), '%1'); END $$;\n"
                             "GRANT USAGE ON SCHEMA %2 TO %1;\n"
                             "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %2 TO %1;\n"
                             "GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %2 TO %1;\n"
                             "GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %2 TO %1;\n")
                  .arg(role, list));
}

} // namespace bizdb
