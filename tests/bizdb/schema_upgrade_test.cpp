// A database made with the earliest schema the upgrade takes (version 1: the schema files as
// they stood before the database kept its version, in tests/bizdb/data/esquema-v1), filled
// with every demo row that fits it, brought up to this program's version: every row is
// there again, and the tables, columns and sequences are those of a database made new. A
// file gets its copy beside it first and is upgraded at its open; a server's database is
// refused by the open, untouched, and upgraded by the owner's command. A database of a newer
// version is refused; a step that fails leaves the database as it was.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/SchemaV1.h"
#include "tests/support/bizdb/ServerDb.h"

#include "bizdb/BizDb.h"
#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <unistd.h>

using korva::test::ServerDb;
using platform::db::Connection;
using platform::db::Error;

namespace {

// The system's tables of a database with their columns (sorted: a column an upgrade adds
// comes last in its table, a new database has it where the file declares it), and its
// sequences as "sequence:<name>".
using Structure = std::map<QString, QStringList>;

QStringList rowsOf(Connection& c, const QString& sql)
{
    auto st = c.prepare(sql);
    st->execute();
    QStringList out;
    while (st->next()) {
        QStringList cells;
        for (int i = 0; i < st->columnCount(); ++i) cells << (st->isNull(i) ? QStringLiteral("<null>") : st->asString(i));
        out << cells.join(u'\x1f');
    }
    return out;
}

Structure structureOf(Connection& c)
{
    Structure s;
    if (!bizdb::isServerDatabase(c)) {
        sqlite3* h = c.handle();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name LIKE 'korva%.%'", -1, &st, nullptr);
        QStringList tables;
        while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& t : tables) {
            const QByteArray sql = "PRAGMA main.table_info(\"" + t.toUtf8() + "\")";
            sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr);
            QStringList cols;
            while (sqlite3_step(st) == SQLITE_ROW) cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toLower();
            sqlite3_finalize(st);
            cols.sort();
            s[t.toLower()] = cols;
        }
        sqlite3_prepare_v2(h, "SELECT lower(name) FROM aut.ora_sequence", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            s[QStringLiteral("sequence:") + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))] = {};
        sqlite3_finalize(st);
        return s;
    }
    for (const QString& row : rowsOf(c, QStringLiteral("SELECT n.nspname || '.' || k.relname, a.attname FROM pg_catalog.pg_class k"
                                                       " JOIN pg_catalog.pg_namespace n ON n.oid = k.relnamespace"
                                                       " JOIN pg_catalog.pg_attribute a ON a.attrelid = k.oid"
                                                       " WHERE k.relkind = 'r' AND n.nspname LIKE 'korva%' AND n.nspname <> 'korva_ora'"
                                                       " AND a.attnum > 0 AND NOT a.attisdropped")))
        s[row.section(u'\x1f', 0, 0)] << row.section(u'\x1f', 1, 1);
    for (auto& [table, cols] : s) cols.sort();
    for (const QString& row : rowsOf(c, QStringLiteral("SELECT n.nspname || '.' || k.relname FROM pg_catalog.pg_class k"
                                                       " JOIN pg_catalog.pg_namespace n ON n.oid = k.relnamespace"
                                                       " WHERE k.relkind = 'S' AND n.nspname LIKE 'korva%'")))
        s[QStringLiteral("sequence:") + row] = {};
    return s;
}

// Every row of every table, by the columns of `structure` (a digest per table with its count).
std::map<QString, QString> contentsOf(Connection& c, const Structure& structure)
{
    std::map<QString, QString> out;
    for (const auto& [table, cols] : structure) {
        if (table.startsWith(QLatin1String("sequence:"))) continue;
        QStringList rows = rowsOf(c, QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), table));
        rows.sort();
        out[table] = QStringLiteral("%1 linhas %2").arg(rows.size()).arg(
            QString::fromLatin1(QCryptographicHash::hash(rows.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex().left(16)));
    }
    return out;
}

// The demo's rows copied into the tables of the older database, column by column as that
// one has them; returns how many.
qint64 copyRows(Connection& from, Connection& to)
{
    const Structure target = structureOf(to);
    if (bizdb::isServerDatabase(to)) platform::db::runServerScript(to, QStringLiteral("SET session_replication_role = replica"));
    else sqlite3_exec(to.handle(), "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    qint64 copied = 0;
    to.startTransaction();
    for (const auto& [table, cols] : target) {
        if (table.startsWith(QLatin1String("sequence:"))) continue;
        auto read = from.prepare(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), table));
        read->execute();
        QStringList marks;
        for (qsizetype i = 0; i < cols.size(); ++i) marks << QStringLiteral(":%1").arg(i + 1);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        while (read->next()) {
            std::vector<QVariant> values;
            for (int i = 0; i < read->columnCount(); ++i) values.push_back(read->value(i));
            to.execute(insert, values);
            ++copied;
        }
    }
    to.commit();
    if (bizdb::isServerDatabase(to)) platform::db::runServerScript(to, QStringLiteral("SET session_replication_role = origin"));
    else sqlite3_exec(to.handle(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    return copied;
}

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(sem erro)");
}

// What the steps add: each new column readable, each new sequence giving values.
void expectTheNewStructureWorks(Connection& c)
{
    EXPECT_EQ(bizdb::storedSchemaVersion(c), bizdb::schemaVersion());
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_fornecedor WHERE sequencial_material_fornecedor IS NULL"
                                      " AND descricao IS NULL AND codigo_unidade_medida IS NULL"))
                  .toInt(),
              0);
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_unidade_compra WHERE unidade_default = 0")).toInt(), 0)
        << "the stored purchase units take the column's default";
    for (const char* sequence : {"sq_material_fornecedor", "sq_depara_natureza_operacao", "sq_depara_situacao_tributaria",
                                 "sq_depara_st_ipi", "sq_depara_st_pis_cofins"})
        EXPECT_GT(c.scalar(QStringLiteral("SELECT korva_mat.%1.NEXTVAL FROM dual").arg(QLatin1String(sequence))).toLongLong(), 0)
            << sequence;
    // Version 4: the suppliers' person type; the unit conversions written as a table.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.fornecedor WHERE tipo_pessoa IS NULL")).toInt(), 0);
    c.execute(QStringLiteral("INSERT INTO korva_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao,"
                             " unidade_default) VALUES (1002, 'FD', 25, 0)"));
    c.execute(QStringLiteral("UPDATE korva_mat.conversao_unidade SET fator_conversao = 30 WHERE codigo_material = 1002"
                             " AND unidade_medida_conversao = 'FD'"));
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("SELECT fator_conversao FROM korva_mat.material_unidade_compra WHERE codigo_material = 1002"
                                             " AND codigo_unidade_medida = 'FD'")).toDouble(), 30);
    // Version 7: the category's description and the entity's Simples Nacional option, the
    // stored rows' own values, and following their columns when those change.
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.categoria_nota_entrada")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.categoria_nota_entrada"
                                      " WHERE descricao IS NULL OR descricao <> nome_categoria")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.entidade WHERE NVL(simples_nacional, -1) <> NVL(optante_simples, -1)")).toInt(), 0);
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.entidade WHERE simples_nacional = 0")).toInt(), 0);
    c.execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET nome_categoria = 'COMPRA DE GADO' WHERE sequencial_categoria_entrada = 1"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT C.DESCRICAO FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = 1")).toString(),
              QStringLiteral("COMPRA DE GADO"));
    c.execute(QStringLiteral("UPDATE korva_ven.entidade SET optante_simples = 1 WHERE id_entidade = 4"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT E.SIMPLES_NACIONAL FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = 4")).toInt(), 1);
    // The accounts: their code is their number; the group of an account stored before is unknown.
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.conta_contabil")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.conta_contabil WHERE codigo_conta_contabil IS NULL"
                                      " OR codigo_conta_contabil <> conta OR codigo_grupo_empenho IS NOT NULL")).toInt(), 0);
    // Version 10: the city's key and name under the names the forms' header statements use.
    EXPECT_GT(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.cidade")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.cidade C"
                                      " WHERE C.ID_CIDADE IS NULL OR C.ID_CIDADE <> C.CODIGO_CIDADE OR C.DESCRICAO <> C.NOME")).toInt(), 0);
}

} // namespace

TEST(SchemaUpgrade, AFileOfTheFirstVersionKeepsEveryRowGetsTheNewStructureAndItsCopyBeside)
{
    KORVA_FILE_ONLY("compares an upgraded file with a new demo file; the server's upgrade has its own case below");
    korva::test::BizDb demo;
    korva::test::TempDir dir;
    const QString path = dir.file("escritorio.db");
    Structure before;
    std::map<QString, QString> rows;
    {
        auto v1 = korva::test::newVersion1File(path);
        ASSERT_EQ(bizdb::storedSchemaVersion(*v1), 1);
        ASSERT_GT(copyRows(demo.connection(), *v1), 1000);
        before = structureOf(*v1);
        rows = contentsOf(*v1, before);
    }
    ASSERT_NE(structureOf(demo.connection()), before) << "the fixture must be an older schema than the program's";

    auto upgraded = bizdb::open(path);
    EXPECT_EQ(structureOf(*upgraded), structureOf(demo.connection()));
    EXPECT_EQ(contentsOf(*upgraded, before), rows);
    expectTheNewStructureWorks(*upgraded);

    // The copy of before opens as the version-1 database it was, with its side file.
    const QString copy = path + QStringLiteral(".versao-1.bak");
    ASSERT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(QFile::exists(copy + QStringLiteral(".autonomous")));
    {
        auto old = Connection::open(copy);
        bizdb::registerRoutines(*old);
        EXPECT_EQ(bizdb::storedSchemaVersion(*old), 1);
        EXPECT_EQ(structureOf(*old), before);
        EXPECT_EQ(contentsOf(*old, before), rows);
    }
    // Opened again: nothing more to do, no second copy.
    upgraded.reset();
    upgraded = bizdb::open(path);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.bak")}).size(), 1);
}

// An entity's kind held 'N' national or 'E' foreign beside its person type: upgraded, it holds
// the person type ('F', 'J', or 'E' for a foreign one), and whether the entity is foreign is a
// column of its own that follows the kind. On a file and on a server.
TEST(SchemaUpgrade, AnEntitysKindBecomesItsPersonTypeAndBeingForeignGetsItsOwnColumn)
{
    struct Caso {
        int id;
        const char* tipoPessoa;
        const char* tipoAntes;     // nullptr: none stored
        const char* tipoDepois;
        const char* nacionalidade;
    };
    const Caso casos[] = {
        {1, "J", "N", "J", "N"}, {2, "F", "N", "F", "N"}, {3, "J", "E", "E", "E"},
        {4, "F", nullptr, "F", "N"}, {5, "F", "E", "E", "E"},
    };
    const auto confere = [&](Connection& c) {
        for (const Caso& k : casos)
            c.execute(QStringLiteral("INSERT INTO korva_ven.entidade (id_entidade, nome, tipo_pessoa, tipo_entidade)"
                                     " VALUES (:1, 'ENTIDADE', :2, :3)"),
                      {k.id, QString::fromLatin1(k.tipoPessoa), k.tipoAntes ? QVariant(QString::fromLatin1(k.tipoAntes)) : QVariant()});
        EXPECT_EQ(bizdb::upgradeSchema(c), 1);
        EXPECT_EQ(bizdb::storedSchemaVersion(c), bizdb::schemaVersion());
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.id);
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT tipo_entidade || '/' || nacionalidade || '/' || tipo_pessoa"
                                              " FROM korva_ven.entidade WHERE id_entidade = :1"), {k.id}).toString(),
                      QStringLiteral("%1/%2/%3").arg(QLatin1String(k.tipoDepois), QLatin1String(k.nacionalidade),
                                                    QLatin1String(k.tipoPessoa)));
        }
        c.execute(QStringLiteral("UPDATE korva_ven.entidade SET tipo_entidade = 'E' WHERE id_entidade = 1"));
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT nacionalidade FROM korva_ven.entidade WHERE id_entidade = 1")).toString(),
                  QStringLiteral("E")) << "the column follows the kind";
    };
    {
        SCOPED_TRACE("arquivo");
        korva::test::TempDir dir;
        auto v1 = korva::test::newVersion1File(dir.file("escritorio.db"));
        confere(*v1);
    }
    if (!ServerDb::available())
        return;
    SCOPED_TRACE("servidor");
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    const QString name = QStringLiteral("korva_v1_entidade_%1").arg(getpid());
    auto admin = platform::db::openServer(url, ServerDb::password());
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    {
        auto v1 = bizdb::openServer(url.left(url.lastIndexOf(u'/') + 1) + name, ServerDb::password());
        korva::test::createSchemaVersion1(*v1);
        confere(*v1);
    }
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

TEST(SchemaUpgrade, AStepThatFailsLeavesTheFileAsItWasAndANewerFileIsRefused)
{
    korva::test::TempDir dir;
    const QString path = dir.file("escritorio.db");
    {
        auto v1 = korva::test::newVersion1File(path);
        // A column the step adds, there already: the step fails half way.
        v1->execute(QStringLiteral("ALTER TABLE korva_mat.material_fornecedor ADD (descricao VARCHAR2(100))"));
        v1->execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor)"
                                   " VALUES (1, 2, 'X-1')"));
    }
    const QString failed = errorOf([&] { bizdb::open(path); });
    EXPECT_TRUE(failed.contains(QStringLiteral("versão 2"))) << failed.toStdString();
    {
        auto c = Connection::open(path);
        bizdb::registerRoutines(*c);
        EXPECT_EQ(bizdb::storedSchemaVersion(*c), 1);
        const Structure s = structureOf(*c);
        EXPECT_FALSE(s.at(QStringLiteral("korva_mat.material_unidade_compra")).contains(QStringLiteral("unidade_default")))
            << "the columns added before the failure are undone";
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_fornecedor")).toInt(), 1);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.bak*")}).isEmpty()) << "no copy of a file left unchanged";

    // A file of a newer program: refused with both versions, untouched.
    korva::test::BizDb demo;
    demo.connection().execute(QStringLiteral("UPDATE korva.versao_esquema SET versao = :1"), {bizdb::schemaVersion() + 1});
    const QString newer = errorOf([&] { bizdb::open(demo.file()); });
    EXPECT_TRUE(newer.contains(QStringLiteral("versão %1 do esquema").arg(bizdb::schemaVersion() + 1))) << newer.toStdString();
    EXPECT_TRUE(newer.contains(QStringLiteral("(versão %1)").arg(bizdb::schemaVersion()))) << newer.toStdString();
    EXPECT_EQ(demo.connection().scalar(QStringLiteral("SELECT versao FROM korva.versao_esquema")).toInt(), bizdb::schemaVersion() + 1);
    EXPECT_FALSE(QFile::exists(demo.file() + QStringLiteral(".versao-%1.bak").arg(bizdb::schemaVersion() + 1)));
}

// The server: the workstation's open refuses an older database and writes nothing; the
// owner's command upgrades it in one go.
TEST(SchemaUpgrade, AServerDatabaseOfTheFirstVersionIsRefusedByTheOpenAndUpgradedByTheOwnersCommand)
{
    if (!ServerDb::available()) GTEST_SKIP() << ServerDb::skipReason();
    ServerDb demo;
    const QString url = qEnvironmentVariable("KORVA_PG_URL");
    const QString name = QStringLiteral("korva_v1_%1").arg(getpid());
    const QString address = url.left(url.lastIndexOf(u'/') + 1) + name;
    auto admin = platform::db::openServer(url, ServerDb::password());
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    platform::db::runServerScript(*admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name));
    auto source = demo.open();
    Structure before;
    std::map<QString, QString> rows;
    {
        auto v1 = bizdb::openServer(address, ServerDb::password());
        korva::test::createSchemaVersion1(*v1);
        ASSERT_GT(copyRows(*source, *v1), 1000);
        before = structureOf(*v1);
        rows = contentsOf(*v1, before);
    }
    const QString refused = errorOf([&] { bizdb::open(address); });
    EXPECT_TRUE(refused.contains(QStringLiteral("está na versão 1 do esquema e este programa usa a versão %1").arg(bizdb::schemaVersion())))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("scripts/upgrade-server-db.sh"))) << refused.toStdString();
    {
        auto c = bizdb::openServer(address, ServerDb::password());
        EXPECT_EQ(structureOf(*c), before);
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!ServerDb::password().isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), ServerDb::password());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(korva::test::binaryDir() + QStringLiteral("/bizdb/tools/korva-sql"), {"--database", address, "--upgrade"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();

    auto upgraded = bizdb::open(address);
    EXPECT_EQ(bizdb::serverRefusal(*upgraded), QString());
    EXPECT_EQ(structureOf(*upgraded), structureOf(*source));
    EXPECT_EQ(contentsOf(*upgraded, before), rows);
    expectTheNewStructureWorks(*upgraded);
    upgraded.reset();

    // A newer database: the open refuses it naming both versions.
    {
        auto c = demo.open();
        c->execute(QStringLiteral("UPDATE korva.versao_esquema SET versao = :1"), {bizdb::schemaVersion() + 1});
        EXPECT_TRUE(bizdb::serverRefusal(*c).contains(
            QStringLiteral("versão %1 do esquema, mais nova que a deste programa (versão %2)").arg(bizdb::schemaVersion() + 1).arg(bizdb::schemaVersion())))
            << bizdb::serverRefusal(*c).toStdString();
    }
    source.reset();
    platform::db::runServerScript(*admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}
