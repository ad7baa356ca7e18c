#include "tests/support/bizdb/BizDbFixture.h"
#include "bizdb/Session.h"
#include "platform/db/Server.h"

#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/bizdb/TestLogins.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QFileInfo>
#include <QDateTime>
#include <QSet>
#include <QUrl>
#include <sqlite3.h>

namespace korva::test {

namespace {

constexpr const char* kSuffixes[] = {"", "-wal", "-shm", ".autonomous", ".autonomous-wal", ".autonomous-shm"};

void removeDatabase(const QString& f)
{
    for (const char* suffix : kSuffixes)
        QFile::remove(f + QLatin1String(suffix));
}

// The SHA-256 of the demo builder, written by the build beside it (read every time: a build
// during a run names the builder that is there now).
QString builderKey()
{
    QFile f(QStringLiteral(KORVA_DEMO_KEY));
    if (!f.open(QIODevice::ReadOnly))
        throw platform::db::Error(QStringLiteral("Falta a chave do banco de demonstração (construa korva-test-demo): ")
                                  + f.fileName());
    const QString k = QString::fromLatin1(f.readAll()).trimmed();
    if (k.isEmpty())
        throw platform::db::Error(QStringLiteral("Chave do banco de demonstração vazia: ") + f.fileName());
    return k;
}

// Whether a template pair can be copied: the business file a database of this system (its
// header, the demo's tables, an intact structure) and its side file there. Checked once per
// process and file.
bool templateSound(const QString& f)
{
    static QSet<QString> checked;
    const QFileInfo info(f);
    const QString stamp = f + u'|' + QString::number(info.size()) + u'|'
                          + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (checked.contains(stamp)) return true;
    if (!QFile::exists(f + QStringLiteral(".autonomous"))) return false;
    QFile file(f);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16)) return false;
    file.close();
    sqlite3* h = nullptr;
    bool ok = false;
    // Immutable: read as it is, with no write-ahead log or shared memory created beside it.
    const QByteArray uri = "file:" + QUrl::fromLocalFile(QFileInfo(f).absoluteFilePath()).path(QUrl::FullyEncoded).toUtf8()
                           + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW
             && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
        sqlite3_finalize(st);
        ok = ok && sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master WHERE name IN ('ora_user', 'korva_fis.empresa')",
                                      -1, &st, nullptr) == SQLITE_OK
             && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 2;
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    if (ok) checked.insert(stamp);
    return ok;
}

// The database every test copies, shared by all the test executables and processes of the
// build folder: ctest runs each group of cases in a process of its own, and building the
// demo rows costs more than most groups. The demo one is named after the demo builder's
// content (its key) and the day, since its rows are dated from the day they are built
// (SYSDATE); the schema-only one after the key. The first process that misses it (or finds
// it damaged) builds it under a lock into a private name and renames it into place, the side
// file first: whoever sees the main file sees a complete pair. Older copies of the same
// kind (another key, an earlier day) are removed then.
QString templateFile(BizDb::Contents contents)
{
    // KORVA_TEST_TEMPLATES: another folder, for the tests of this mechanism.
    const QDir dir(qEnvironmentVariable("KORVA_TEST_TEMPLATES", binaryDir() + QStringLiteral("/test-templates")));
    const bool schemaOnly = contents == BizDb::Contents::SchemaOnly;
    const QString kind = schemaOnly ? QStringLiteral("schema-") : QStringLiteral("demo-");
    const QString name = kind + builderKey().left(16)
                         + (schemaOnly ? QString() : QLatin1Char('-') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))
                         + QStringLiteral(".db");
    const QString f = dir.filePath(name);
    if (QFile::exists(f) && templateSound(f))
        return f;
    if (!dir.mkpath(QStringLiteral(".")))
        throw platform::db::Error(QStringLiteral("Não foi possível criar a pasta ") + dir.path());

    QLockFile lock(dir.filePath(kind + QStringLiteral("lock")));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw platform::db::Error(QStringLiteral("Não foi possível travar o banco de teste em ") + dir.path());
    if (QFile::exists(f) && templateSound(f))
        return f;
    // A damaged or half-renamed pair, older copies of this kind and what a killed build left.
    for (const QString& old : dir.entryList({kind + QStringLiteral("*"), QStringLiteral("montando-") + kind + QStringLiteral("*")},
                                            QDir::Files))
        if (old != kind + QStringLiteral("lock"))
            QFile::remove(dir.filePath(old));

    const QString building = dir.filePath(QStringLiteral("montando-") + kind + QString::number(QCoreApplication::applicationPid())
                                          + QStringLiteral(".db"));
    QStringList args;
    if (schemaOnly) args << QStringLiteral("--schema");
    args << building;
    QProcess builder;
    builder.setProcessChannelMode(QProcess::MergedChannels);
    builder.start(QStringLiteral(KORVA_DEMO_BUILDER), args);
    const bool finished = builder.waitForFinished(15 * 60 * 1000);
    const QString output = QString::fromLocal8Bit(builder.readAll()).trimmed();
    if (!finished || builder.exitStatus() != QProcess::NormalExit || builder.exitCode() != 0
        || QFile::exists(building + QStringLiteral("-wal")) || QFile::exists(building + QStringLiteral(".autonomous-wal"))) {
        builder.kill();
        builder.waitForFinished();
        removeDatabase(building);   // leave nothing half built for the next test's attempt
        throw platform::db::Error(QStringLiteral("Não foi possível montar o banco de demonstração: ")
                                  + (output.isEmpty() ? builder.errorString() : output));
    }
    if (!QFile::rename(building + QStringLiteral(".autonomous"), f + QStringLiteral(".autonomous"))
        || !QFile::rename(building, f)) {
        removeDatabase(building);
        removeDatabase(f);
        throw platform::db::Error(QStringLiteral("Não foi possível gravar ") + f);
    }
    return f;
}

// Copies the shared template to `file`; a copy that a newer build removed under it (the day
// turned) is taken again.
void copyTemplate(const QString& file, BizDb::Contents contents)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QString t = templateFile(contents);
        if (QFile::copy(t + QStringLiteral(".autonomous"), file + QStringLiteral(".autonomous")) && QFile::copy(t, file))
            return;
        removeDatabase(file);
    }
    throw platform::db::Error(QStringLiteral("Não foi possível copiar o banco de teste"));
}

} // namespace

struct BizDb::Private {
    TempDir dir;
    std::unique_ptr<ServerDb> server;
    QString file;
    std::unique_ptr<platform::db::Connection> conn;
    std::unique_ptr<platform::db::Database> db;
};

bizdb::DemoLogins BizDb::logins() { return testLogins(); }

void BizDb::allowOwnSessions()
{
    d->db->setParam(QStringLiteral("SERVER NAME"), d->file);
    d->db->setParam(QStringLiteral("USER NAME"), QStringLiteral("KORVA"));
    d->db->setParam(QStringLiteral("PASSWORD"), testLogins().korvaPassword);
    qputenv("KORVA_ROLE_PASSWORD", testLogins().rolePassword.toUtf8());
    if (d->server && !ServerDb::password().isEmpty()) qputenv("KORVA_DATABASE_PASSWORD", ServerDb::password().toUtf8());
}

namespace {

// The cases that do not run on the server engine, and why: what only the file does, and the
// server's gaps still open (each named by what fails there).
struct ServerSkip {
    const char* test;   // "Suite.Case", or "Suite.*"
    const char* why;
};
constexpr ServerSkip kServerSkips[] = {
    {"FechamentoComFalhaDeEscrita.*", "só no arquivo: a escrita que falha é a do sistema de arquivos do SQLite (FailingVfs)"},
    {"FechamentoComWebhookEFalhaDeEscrita.*", "só no arquivo: a escrita que falha é a do sistema de arquivos do SQLite (FailingVfs)"},
    {"BizDbTest.KeyTableTakesNumbersDatesAndTextsAsText", "no servidor: um texto com vírgula decimal ligado a uma coluna"
                                                           " numérica ('12,5') é recusado (ORA-01722) em vez de lido com a vírgula da sessão"},
    {"ArquivoExportacaoTest.MaskRoutinesGiveWhatTheDatabaseStatementsGive",
     "só no arquivo: compara as rotinas de máscara (chamadas da camada, iguais nos dois motores) com as funções do Oracle que o"
     " arquivo registra; as do servidor são dele (TO_CHAR escreve '#######,###' para um número maior que a máscara, TO_DATE"
     " e RPAD recusam ou contam de outro modo)"},
};

// The reason the running case does not run on the server, or null.
const char* serverSkipReason()
{
    // KORVA_TEST_SERVER_SKIPS=0 runs them all the same, to see which are mended.
    if (qEnvironmentVariable("KORVA_TEST_SERVER_SKIPS") == QLatin1String("0")) return nullptr;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return nullptr;
    const QString suite = QString::fromUtf8(info->test_suite_name()).section(u'/', -1);
    const QString full = suite + u'.' + QString::fromUtf8(info->name());
    for (const ServerSkip& s : kServerSkips) {
        const QString t = QString::fromUtf8(s.test);
        if (t == full || (t.endsWith(QLatin1String(".*")) && t.chopped(2) == suite)) return s.why;
    }
    return nullptr;
}

} // namespace

bool BizDb::onServer()
{
    static const bool server = qEnvironmentVariable("KORVA_TEST_ENGINE").compare(QLatin1String("server"), Qt::CaseInsensitive) == 0;
    return server;
}

BizDb::BizDb(Contents contents) : d(std::make_unique<Private>())
{
    if (onServer()) {
        if (!ServerDb::available()) throw platform::db::Error(QString::fromUtf8(ServerDb::skipReason()));
        if (contents == Contents::SchemaOnly)
            throw platform::db::Error(QStringLiteral("O banco só com o esquema não existe no servidor de teste"));
        // A case that cannot run here is skipped before its body (a skip recorded while the
        // fixture is built keeps gtest from running the body); its fixture is still built.
        if (const char* why = serverSkipReason())
            ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, __FILE__, __LINE__, why) = ::testing::Message();
        d->server = std::make_unique<ServerDb>();
        d->file = d->server->address();
        d->conn = d->server->open();
    } else {
        d->file = d->dir.file(QStringLiteral("korva.db"));
        copyTemplate(d->file, contents);
        d->conn = bizdb::open(d->file);
        auto& s = d->conn->session();
        s.user = QStringLiteral("KORVA");
        s.uid = 1;
        bizdb::setSessionCompany(*d->conn, 1);
        d->conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    }
    d->db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
    d->db->setFile(d->file);
    d->db->adopt(d->conn.get());
}

BizDb::~BizDb()
{
    d->db.reset();
    d->conn.reset();
    d->server.reset();
}

void BizDb::dropTable(const QString& table)
{
    if (d->server) platform::db::runServerScript(*d->conn, QStringLiteral("DROP TABLE %1 CASCADE").arg(table));
    else d->conn->execute(QStringLiteral("DROP TABLE %1").arg(table));
}

void BizDb::renameTable(const QString& table, const QString& newName)
{
    if (d->server) {
        platform::db::runServerScript(*d->conn, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, newName));
        return;
    }
    // On the file "schema.table" is one name; the new one keeps the schema.
    const QString schema = table.section(u'.', 0, 0).toLower();
    const QByteArray sql = QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2.%3\"")
                               .arg(table.toLower(), schema, newName.toLower()).toUtf8();
    char* erro = nullptr;
    if (sqlite3_exec(d->conn->handle(), sql.constData(), nullptr, nullptr, &erro) != SQLITE_OK) {
        const QString message = QString::fromUtf8(erro ? erro : "");
        sqlite3_free(erro);
        throw platform::db::Error(message);
    }
}

void BizDb::limitLockWait(platform::db::Connection& c, int milliseconds)
{
    if (onServer()) platform::db::runServerScript(c, QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
    else c.execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds));
}

QString BizDb::file() const { return d->file; }
platform::db::Connection& BizDb::connection() { return *d->conn; }
platform::db::Database& BizDb::database() { return *d->db; }

std::unique_ptr<platform::db::Connection> BizDb::openAnother() const
{
    if (d->server) return bizdb::openServer(d->file, ServerDb::password());
    return bizdb::open(d->file);
}

} // namespace korva::test
