/*
 * Creates, opens and prepares the business database on either engine, an embedded SQLite file or a
 * PostgreSQL server, with isServerDatabase choosing the branch. Each connection opened here has
 * the routines registered before it is used further. A new database goes from the DDL texts in the
 * program's resources through buildSchema, then the write triggers and the autonomous script;
 * createSchema records the version last, and create puts it all in one transaction. Opening a file
 * may upgrade it, while a server database is only checked. Failures found here are thrown as
 * Error.
 */
#include "bizdb/BizDb.h"

#include "bizdb/SchemaStatements.h"
#include "bizdb/ServerSchema.h"
#include "bizdb/routines/Routines.h"
#include "platform/db/Database.h"
#include "platform/db/Server.h"

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace bizdb {

using platform::db::Connection;
using platform::db::Error;

QStringList schemaFiles()
{
    // One file per database schema; referenced schemas first (the KORVA views read the
    // companies of KORVA_FIS), the dictionary views of SYS after the business schemas.
    return {
            QStringLiteral("korva_fis.sql"), QStringLiteral("korva_ven.sql"), QStringLiteral("korva_rh.sql"),
            QStringLiteral("korva_pec.sql"), QStringLiteral("korva_mat.sql"), QStringLiteral("korva_fin.sql"),
            QStringLiteral("korva_pcp.sql"), QStringLiteral("korva_ger.sql"), QStringLiteral("korva_nfe.sql"),
            QStringLiteral("korva.sql"), QStringLiteral("korva_acad.sql"), QStringLiteral("korva_fro.sql"),
            QStringLiteral("korva_man.sql"), QStringLiteral("korva_pdv.sql"),
            QStringLiteral("korva_coop.sql"), QStringLiteral("sys.sql")};
}

// Reads one DDL file whole, as UTF-8, from the Qt resources under :/bizdb/schema/, so the name
// must be one that was built into the program; an unknown name throws instead of giving an empty
// schema.
QString schemaSql(const QString& fileName)
{
    QFile f(QStringLiteral(":/bizdb/schema/") + fileName);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Arquivo de esquema %1 não encontrado").arg(fileName));
    return QString::fromUtf8(f.readAll());
}

// Fifteen names for the sixteen entries of schemaFiles: SYS has a file but is not listed, so a
// link's functions keep their references to sys as they are.
QStringList schemaNames()
{
    return {QStringLiteral("KORVA"),     QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_FIN"), QStringLiteral("KORVA_FIS"),
            QStringLiteral("KORVA_VEN"), QStringLiteral("KORVA_NFE"), QStringLiteral("KORVA_GER"), QStringLiteral("KORVA_PDV"),
            QStringLiteral("KORVA_PEC"), QStringLiteral("KORVA_RH"),  QStringLiteral("KORVA_PCP"), QStringLiteral("KORVA_FRO"),
            QStringLiteral("KORVA_COOP"), QStringLiteral("KORVA_MAN"), QStringLiteral("KORVA_ACAD")};
}

// Registration belongs to the connection, not to the database: open, openServer and create each
// call this, and a connection obtained in another way has to do the same before it runs SQL that
// uses the routines.
void registerRoutines(Connection& conn)
{
    conn.registerSchemas(schemaNames());
    routines::registerKorva(conn);
    routines::registerInconsistenciaContabil(conn);
    routines::registerNotaEntrada(conn);
    routines::registerItemEntrada(conn);
    routines::registerNotaEntradaEditor(conn);
    routines::registerTituloPagar(conn);
    routines::registerTitulosNota(conn);
    routines::registerTituloPagarAbas(conn);
    routines::registerBemLoteItemEntrada(conn);
    routines::registerDistribuicaoItemEntrada(conn);
    routines::registerCustosOrdensNotaEntrada(conn);
    routines::registerTituloPagarRateio(conn);
    routines::registerBoletos(conn);
    routines::registerManifestacao(conn);
    routines::registerTributacaoEntrada(conn);
    routines::registerCheckoutCartao(conn);
    routines::registerNotaEntradaFechamento(conn);
    routines::registerImportacaoXml(conn);
    routines::registerImpressaoNotaEntrada(conn);
    routines::registerEdocNFe(conn);
    routines::registerEdocCTe(conn);
    routines::registerEdocMDFe(conn);
    routines::registerEdocFaturamento(conn);
    routines::registerEdocExportacao(conn);
    routines::registerPdv(conn);
    routines::registerItemPedidoLote(conn);
    routines::registerSupplierPay(conn);
}

namespace {

// Raised with every change of server/rotinas.sql (its function korva_rotinas_versao).
constexpr int kServerRoutinesVersion = 17;

QString serverRoutinesSql()
{
    QFile f(QStringLiteral(":/bizdb/server/rotinas.sql"));
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Arquivo das rotinas do servidor não encontrado"));
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Gives the other sources the number, which itself stays private to this file.
int serverRoutinesVersion() { return kServerRoutinesVersion; }

// The server functions of the routines called inside SQL, created or brought up to date by
// the owner's creation and upgrade; one at a time (the transaction-level lock waits for the
// other).
void installServerRoutines(Connection& conn)
{
    // The lock request leads the script, so no definition runs before the lock is held. PostgreSQL
    // releases it when the transaction ends, which is why no unlock follows.
    platform::db::runServerScript(conn, QStringLiteral("SELECT pg_advisory_xact_lock(726062);\n") + serverRoutinesSql());
}

// Cuts the text of each listed routine out of the server script, renames the function and its
// schemas for the link, and runs the result. For link MASTER, public.korva_mat__composicao_virtual
// becomes public."korva_mat$master__composicao_virtual".
void installDatabaseLinkRoutines(Connection& conn, const QString& link)
{
    if (!isServerDatabase(conn)) return;
    // The name ends up inside quoted identifiers, so only lower-case letters, digits and
    // underscores pass. At most 31 characters also keeps the longest name whole: korva_mat (9) + $
    // (1) + link (31) + __composicao_virtual (20) is 61, within PostgreSQL's usual 63 bytes.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]{0,30}$"));
    const QString l = link.trimmed().toLower();
    if (!plain.match(l).hasMatch()) throw Error(QStringLiteral("ORA-02019: nome de conexão com banco de dados remoto inválido: %1").arg(link));
    QStringList lower;
    for (const QString& s : schemaNames()) lower << s.toLower();
    const QString all = serverRoutinesSql();
    QString script;
    // A routine added here must be written in the server script with exactly this head, and its
    // name needs the double underscore between schema and routine, where the link is inserted.
    for (const char* routine : {"korva_mat__composicao_virtual"}) {
        const QString head = QStringLiteral("CREATE OR REPLACE FUNCTION public.") + QLatin1String(routine) + u'(';
        const qsizetype from = all.indexOf(head);
        // The definition is taken to end at the first "END $$;" after its head, so a body must not
        // contain that text earlier. A missing head or end leaves -1 and throws before any SQL is
        // sent.
        const qsizetype to = from < 0 ? -1 : all.indexOf(QStringLiteral("END $$;"), from);
        if (to < 0) throw Error(QStringLiteral("Rotina %1 não encontrada nas rotinas do servidor").arg(QLatin1String(routine)));
        // The 7 is the length of "END $$;", so the closing mark and its semicolon are part of the
        // copy.
        QString def = all.mid(from, to + 7 - from);
        const QString name = QLatin1String(routine);
        const qsizetype sep = name.indexOf(QStringLiteral("__"));
        def.replace(head, QStringLiteral("CREATE OR REPLACE FUNCTION public.\"%1$%2%3\"(").arg(name.left(sep), l, name.mid(sep)));
        // The body's tables are the link's: schema.table -> "schema$link".table.
        for (const QString& schema : std::as_const(lower)) {
            // The word boundary and the dot make the match exact: the pattern for korva finds
            // "korva." but not "korva_mat.". A name already rewritten is followed by $ and no
            // longer matches, so the order of the schemas does not matter.
            const QRegularExpression ref(QStringLiteral("\\b%1\\.").arg(schema));
            def.replace(ref, QStringLiteral("\"%1$%2\".").arg(schema, l));
        }
        script += def + u'\n';
    }
    platform::db::runServerScript(conn, script);
}

// Copies both files first and only then changes each side: the copy has to be made while the demo
// still holds order 9612. SQLite refuses VACUUM inside a transaction, so `demo` must have none
// open on entry.
void createDemoCentralDatabase(Connection& demo, const QString& centralFile)
{
    if (isServerDatabase(demo) || !demo.handle())
        throw Error(QStringLiteral("O banco central de demonstração é um arquivo; no servidor o administrador cria os esquemas \"<esquema>$master\""));
    // VACUUM INTO does not write over a file that has content. Both targets are checked before the
    // first copy, so an existing side file does not leave a new main file behind.
    if (QFile::exists(centralFile) || QFile::exists(centralFile + QStringLiteral(".autonomous")))
        throw Error(QStringLiteral("O arquivo %1 já existe; escolha outro para o banco central").arg(centralFile));
    // "main" is the database file itself and "aut" the attached side file; each is copied to the
    // name that opening `centralFile` expects beside it.
    for (const auto& [schema, target] : {std::pair<const char*, QString>{"main", centralFile},
                                         std::pair<const char*, QString>{"aut", centralFile + QStringLiteral(".autonomous")}}) {
        sqlite3_stmt* st = nullptr;
        // The schema name is one of the two constants above and can be joined into the text; the
        // path is bound as a parameter, so quotes or accents in it need no escaping.
        const QByteArray sql = QByteArray("VACUUM ") + schema + " INTO ?1";
        const QByteArray file = target.toUtf8();
        int rc = sqlite3_prepare_v2(demo.handle(), sql.constData(), -1, &st, nullptr);
        if (rc == SQLITE_OK) sqlite3_bind_text(st, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        // Finalizing is harmless when the prepare failed, because the statement is then null.
        // Success of the step is SQLITE_DONE, not SQLITE_OK, so the test below covers prepare and
        // step together.
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            throw Error(QStringLiteral("Não foi possível copiar o banco para %1: %2").arg(target, QString::fromUtf8(sqlite3_errmsg(demo.handle()))));
    }
    {
        // Opened through open so that the routines are registered as on any other business file;
        // the block closes this connection before the demo is changed.
        auto central = open(centralFile);
        central->execute(QStringLiteral("UPDATE korva_ven.item_pedido_lote SET sequencial_item_pedido = 96122 WHERE id_item_pedido_lote = 96113"));
        central->execute(QStringLiteral("DELETE FROM korva_pcp.lote_entrada"));
        // The sequence is dropped and made again to move its start: the next box key taken in the
        // central copy is 700000.
        central->execute(QStringLiteral("DROP SEQUENCE korva_ven.sq_item_pedido_lote"));
        central->execute(QStringLiteral("CREATE SEQUENCE korva_ven.sq_item_pedido_lote START WITH 700000"));
    }
    // Items go before their order, so no item is left pointing at an order already deleted.
    demo.execute(QStringLiteral("DELETE FROM korva_ven.item_pedido WHERE sequencial_pedido = 9612"));
    demo.execute(QStringLiteral("DELETE FROM korva_ven.pedido WHERE sequencial_pedido = 9612"));
}

// The INSTEAD OF triggers need the view korva_mat.conversao_unidade to exist already. Each trigger
// is dropped if present and made again, which is what allows repeated runs.
void installWriteTriggers(Connection& conn)
{
    if (isServerDatabase(conn)) {
        // PostgreSQL takes no column list on an INSTEAD OF UPDATE trigger, so here any update of
        // the view fires it, yet only fator_conversao is written. The row is found by the OLD
        // material and unit, so an update cannot move a factor to another unit. The missing order
        // key is filled in NEW before the row is stored.
        platform::db::runServerScript(conn, QStringLiteral(R"(
CREATE OR REPLACE FUNCTION public.korva_mat__conversao_unidade__grava() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        INSERT INTO korva_mat.material_unidade_compra (codigo_material, codigo_unidade_medida, fator_conversao, unidade_default)
        VALUES (NEW.codigo_material, NEW.unidade_medida_conversao, NEW.fator_conversao, COALESCE(NEW.unidade_default, 0));
    ELSE
        UPDATE korva_mat.material_unidade_compra SET fator_conversao = NEW.fator_conversao
         WHERE codigo_material = OLD.codigo_material AND codigo_unidade_medida = OLD.unidade_medida_conversao;
    END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS conversao_unidade_grava ON korva_mat.conversao_unidade;
CREATE TRIGGER conversao_unidade_grava INSTEAD OF INSERT OR UPDATE ON korva_mat.conversao_unidade
    FOR EACH ROW EXECUTE FUNCTION public.korva_mat__conversao_unidade__grava();
CREATE OR REPLACE FUNCTION public.korva_mat__ordem_compra_entregue__chave() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.id_ordem_compra_entregue IS NULL THEN
        NEW.id_ordem_compra_entregue := nextval('korva_mat.sq_ordem_compra_entregue');
    END IF;
    RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS ordem_compra_entregue_chave ON korva_mat.ordem_compra_entregue;
CREATE TRIGGER ordem_compra_entregue_chave BEFORE INSERT ON korva_mat.ordem_compra_entregue
    FOR EACH ROW EXECUTE FUNCTION public.korva_mat__ordem_compra_entregue__chave();
)"));
        return;
    }
    // Here schema and table form one quoted name with a dot inside. A SQLite trigger cannot assign
    // to NEW, so the order key is filled after the insert by updating the same rowid. ORA_NEXTVAL
    // is not a SQLite function: the connection that inserts must have it registered.
    static const char* const sql = R"(
DROP TRIGGER IF EXISTS main."korva_mat.conversao_unidade$insere";
DROP TRIGGER IF EXISTS main."korva_mat.conversao_unidade$altera";
CREATE TRIGGER main."korva_mat.conversao_unidade$insere" INSTEAD OF INSERT ON "korva_mat.conversao_unidade"
BEGIN
    INSERT INTO "korva_mat.material_unidade_compra" (codigo_material, codigo_unidade_medida, fator_conversao, unidade_default)
    VALUES (NEW.codigo_material, NEW.unidade_medida_conversao, NEW.fator_conversao, COALESCE(NEW.unidade_default, 0));
END;
CREATE TRIGGER main."korva_mat.conversao_unidade$altera" INSTEAD OF UPDATE OF fator_conversao ON "korva_mat.conversao_unidade"
BEGIN
    UPDATE "korva_mat.material_unidade_compra" SET fator_conversao = NEW.fator_conversao
     WHERE codigo_material = OLD.codigo_material AND codigo_unidade_medida = OLD.unidade_medida_conversao;
END;
DROP TRIGGER IF EXISTS main."korva_mat.ordem_compra_entregue$chave";
CREATE TRIGGER main."korva_mat.ordem_compra_entregue$chave" AFTER INSERT ON "korva_mat.ordem_compra_entregue"
WHEN NEW.id_ordem_compra_entregue IS NULL
BEGIN
    UPDATE "korva_mat.ordem_compra_entregue" SET id_ordem_compra_entregue = ORA_NEXTVAL('korva_mat.sq_ordem_compra_entregue')
     WHERE rowid = NEW.rowid;
END;
)";
    char* erro = nullptr;
    if (sqlite3_exec(conn.handle(), sql, nullptr, nullptr, &erro) != SQLITE_OK) {
        // The message is copied before it is freed, and a null message becomes an empty text.
        const QString texto = QString::fromUtf8(erro ? erro : "");
        sqlite3_free(erro);
        throw Error(QStringLiteral("Não foi possível criar as regras de gravação das conversões de unidade: %1").arg(texto));
    }
}

bool isServerDatabase(Connection& conn)
{
    return conn.engine() == QLatin1String("postgresql");
}

// Looks for the single table korva_fis.empresa as the sign of the whole schema; it tells nothing
// about the version or completeness. In a file the table's name includes the schema and the dot.
bool hasBusinessSchema(Connection& conn)
{
    if (!isServerDatabase(conn))
        return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'korva_fis.empresa'"))
                   .toInt() > 0;
    // The catalogue, not information_schema: a login without rights on the tables sees them too.
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_tables"
                                      " WHERE schemaname = 'korva_fis' AND tablename = 'empresa'"))
               .toInt() > 0;
}

// The existence check comes before connecting because create uses the same Connection::open for
// new databases: a mistyped path has to be an error here, not the start of an empty file.
std::unique_ptr<Connection> open(const QString& path)
{
    // A server address (postgresql://...) names a database on a server, not a file.
    if (!platform::db::isServerAddress(path) && !QFile::exists(path))
        throw Error(QStringLiteral("Banco de dados %1 não existe").arg(path));
    auto conn = Connection::open(path);
    registerRoutines(*conn);
    // A server database without the system's tables passes both branches and is returned
    // unchecked, so a caller that needs the tables asks hasBusinessSchema.
    if (!isServerDatabase(*conn)) {
        upgradeFile(*conn);
    } else if (hasBusinessSchema(*conn)) {
        // The server's schema is the administrator's: the open only checks it.
        const QString why = serverRefusal(*conn);
        if (!why.isEmpty())
            throw Error(QStringLiteral("O banco de dados %1 %2; nada foi alterado nele").arg(platform::db::addressForDisplay(path), why));
    }
    return conn;
}

std::unique_ptr<Connection> openServer(const QString& address, const QString& password)
{
    auto conn = platform::db::openServer(address, password);
    registerRoutines(*conn);
    return conn;
}

namespace {

// Runs the DDL texts, then the triggers, then the autonomous script, on either engine. `files` and
// `texts` go together by index and must have the same length; `files` is a copy, since the server
// branch empties it. No transaction is opened here, so undoing a failed or cancelled build is the
// caller's task.
void buildSchema(Connection& conn, QStringList files, const QStringList& texts, const QString& autonomousSql,
                 const BuildProgress& progress, int extraSteps)
{
    // Counted before the server branch empties the list. The 1 is the autonomous script: sixteen
    // files and no extra steps make 17.
    const int total = int(files.size()) + 1 + extraSteps;
    auto step = [&](int done) {
        // Without a callback nothing can cancel; with one, false becomes an Error that leaves the
        // build like any other failure.
        if (progress && !progress(done, total)) throw Error(QStringLiteral("Criação do banco de dados cancelada"));
    };
    int done = 0;
    if (isServerDatabase(conn)) {
        if (hasBusinessSchema(conn)) throw Error(QStringLiteral("O banco de dados %1 já tem as tabelas do sistema").arg(conn.file()));
        // The schemas, the layer's support objects and the routines called inside SQL, there
        // before the views that call them.
        createServerSchemas(conn);
        platform::db::installServerSupport(conn);
        installServerRoutines(conn);
        runSchemaOnServer(conn, files, texts, [&](qsizetype) { step(++done); });
        // The server has run the files already, so with an empty list the loop below does nothing
        // and collects no views.
        files.clear();
    }
    // Statement by statement, the views after every table: a statement is translated when it
    // runs, against the tables already made (a view's TO_CHAR of a date column formats a date
    // only when the column is known), and a view may read the tables of any schema file.
    QList<std::pair<QString, QString>> views;   // (file, statement)
    auto run = [&](const QString& file, const QString& statement) {
        try {
            conn.execute(statement);
        } catch (const Error& e) {
            // Names the schema file in front of the message and keeps the failing SQL, since the
            // same kind of statement occurs in many files.
            throw Error(QStringLiteral("%1: %2").arg(file, e.message()), e.sql());
        }
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        for (const QString& statement : schemaStatements(texts[i])) {
            if (isViewStatement(statement)) views.append({files[i], statement});
            else run(files[i], statement);
        }
        // A file counts as done once its tables are made; its views are still waiting, so they add
        // no step of their own.
        step(++done);
    }
    for (const auto& [file, statement] : std::as_const(views)) run(file, statement);
    installWriteTriggers(conn);
    try {
        conn.executeAutonomous(autonomousSql);
    } catch (const Error& e) {
        throw Error(QStringLiteral("autonomous.sql: %1").arg(e.message()), e.sql());
    }
    step(++done);
}

} // namespace

// All the texts are read before the first statement runs, so a missing resource fails with the
// database untouched. The version is written only after the whole build succeeded.
void createSchema(Connection& conn, const BuildProgress& progress, int extraSteps)
{
    const QStringList files = schemaFiles();
    QStringList texts;
    for (const QString& file : files) texts << schemaSql(file);
    buildSchema(conn, files, texts, schemaSql(QStringLiteral("autonomous.sql")), progress, extraSteps);
    writeSchemaVersion(conn);
}

void createSchemaOfTexts(Connection& conn, const QStringList& files, const QStringList& texts, const QString& autonomousSql)
{
    // The empty callback means no progress reports and no way to cancel.
    buildSchema(conn, files, texts, autonomousSql, {}, 0);
}

std::unique_ptr<Connection> create(const QString& path, const BuildProgress& progress)
{
    auto conn = Connection::open(path);
    registerRoutines(*conn);
    // One transaction: the file is written once, at the commit.
    conn->startTransaction();
    try {
        createSchema(*conn, progress, 0);
        conn->commit();
    } catch (...) {
        // Also reached when the progress callback cancels; the original exception goes on to the
        // caller after the rollback.
        conn->rollback();
        throw;
    }
    return conn;
}

void createUser(Connection& conn, const QString& user, qint64 uid, const QString& password)
{
    if (password.isEmpty()) throw Error(QStringLiteral("O usuário %1 precisa de uma senha").arg(user.toUpper()));
    conn.setUserPassword(user, uid, password);
}

// Stores the digest as given: the check for an empty password belongs to the other overload, since
// here the password is not known.
void createUser(Connection& conn, const QString& user, qint64 uid, const platform::db::PasswordDigest& digest)
{
    conn.setUserDigest(user, uid, digest);
}

} // namespace bizdb
