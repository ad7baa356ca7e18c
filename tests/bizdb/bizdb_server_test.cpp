// The business database on a PostgreSQL server beside the embedded file: the same demo
// rows, the routines called inside SQL giving the same values on both, two workstations on
// one invoice, a connection lost in a save, and korva-sql creating a company's database.
// The server's cases need KORVA_PG_URL (scripts/pg-test-server.sh) and are skipped without it.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "tests/support/bizdb/TestLogins.h"

#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <thread>

using korva::test::ServerDb;
using platform::db::Connection;
using platform::db::Error;

namespace {

#define SKIP_WITHOUT_SERVER() \
    if (!ServerDb::available()) GTEST_SKIP() << ServerDb::skipReason()

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(sem erro)");
}

// An invoice of company 1 with an access key, as an import writes its header.
void insertInvoice(Connection& c, qint64 sequencial, const QString& chave)
{
    c.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,"
                             " nota_entrada, serie, data_emissao, data_entrada, valor_total, situacao, chave_acesso_nfe)"
                             " VALUES (:1, 1, 102, 990001, '1', TRUNC(SYSDATE), TRUNC(SYSDATE), 10, 'A', :2)"),
              {sequencial, chave});
}

const QString kChave = QStringLiteral("50261233444555000172550010009900011400099001");

} // namespace

TEST(ServerDatabase, DemoRowsAreTheFilesAndTheRoutinesInsideSqlAgree)
{
    SKIP_WITHOUT_SERVER();
    korva::test::BizDb file;
    ServerDb server;
    auto pg = server.open();

    // The demo database of a new user, table by table.
    for (const char* table : {"korva_fis.empresa", "korva_mat.nota_entrada", "korva_mat.item_entrada", "korva_fin.titulo_pagar",
                              "korva_ven.entidade", "korva_mat.material", "korva.usuario_empresa", "korva.permissao_janela",
                              "korva_mat.categoria_nota_entrada", "korva_nfe.historico_manifesto", "korva_fis.mde_consultaretorno",
                              "all_users"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table));
        EXPECT_EQ(pg->scalar(sql).toLongLong(), file.connection().scalar(sql).toLongLong()) << table;
    }
    EXPECT_TRUE(pg->proveLogin(QStringLiteral("OPERADOR"), korva::test::testLogins().operadorPassword));
    EXPECT_FALSE(pg->proveLogin(QStringLiteral("OPERADOR"), QStringLiteral("outra")));

    // The routines called inside SQL, in the session of a user, a company and a window.
    struct Case {
        const char* user;
        const char* window;
        int company;
        const char* sql;
    };
    const Case cases[] = {
        {"KORVA", "", 1, "SELECT korva.so_numero('11.222.333/0001-81') FROM dual"},
        {"KORVA", "", 1, "SELECT NVL(korva.so_numero('sem dígitos'), 'nulo') FROM dual"},
        {"KORVA", "", 1, "SELECT korva.formata_cnpj('11222333000181') || ' ' || korva.formata_cnpj('12345678909') FROM dual"},
        {"KORVA", "", 1, "SELECT korva.formata_cnpj('12ABC34501DE35') FROM dual"},
        {"KORVA", "", 1, "SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.permissao_empresa(codigo_empresa) = 1"},
        {"OPERADOR", "", 1, "SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.permissao_empresa(codigo_empresa) = 1"},
        {"", "", 1, "SELECT COUNT(*) FROM korva_fis.empresa WHERE korva.permissao_empresa(codigo_empresa) = 1"},
        {"KORVA", "", 2, "SELECT korva.pkg_korva.get_empresa FROM dual"},
        {"OPERADOR", "TF_Nota_Entrada_Novo", 1,
         "SELECT korva.pkg_korva.get_no_delete || korva.pkg_korva.get_no_insert || korva.pkg_korva.get_no_update FROM dual"},
        {"OPERADOR", "", 1, "SELECT korva.pkg_korva.get_no_delete FROM dual"},
        {"KORVA", "", 1, "SELECT korva.pkg_rpl.replication_mode FROM dual"},
        {"KORVA", "", 1,
         "SELECT LISTAGG(korva_nfe.descricao_situacao(situacao, 'NE'), ',') WITHIN GROUP (ORDER BY situacao)"
         " FROM (SELECT DISTINCT situacao FROM korva_mat.nota_entrada)"},
        {"KORVA", "", 1, "SELECT korva_nfe.descricao_situacao('A') || '/' || korva_nfe.descricao_forma_emissao(9) FROM dual"},
        {"KORVA", "", 1, "SELECT korva_nfe.descricao_forma_emissao('3', 'NE') FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva_mat.pkg_item_entrada.calcula_base_dif_aliquota('D', 1000, 6, 12, 18, 0, 0) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_base_dif_aliquota('U', 1000, 6, 12, 18, 0, 0) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_base_dif_aliquota('D', 1000, 6, 12, 18, 1, 777) FROM dual"},
        {"KORVA", "", 1,
         "SELECT korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota('D', 1000, 1073.17, 6, 18, 12) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota('U', 1000, 1000, 6, 18, 12) || ';'"
         " || korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota('D', 1000, 10, 6, 18, 12) FROM dual"},
        {"KORVA", "", 1,
         "SELECT COUNT(*) || ';' || SUM(korva_mat.f_fator_conversao_compra(i.codigo_material, i.codigo_unidade_medida))"
         " || ';' || MIN(korva_mat.f_unidade_compra(i.sequencial_nota_entrada, i.codigo_material))"
         " || ';' || NVL(korva_mat.f_unidade_compra(0, -1), 'nula') FROM korva_mat.item_entrada i"},
    };
    for (const Case& k : cases) {
        for (Connection* c : {pg.get(), &file.connection()}) {
            c->session().user = QString::fromUtf8(k.user);
            c->session().window = QString::fromUtf8(k.window);
            bizdb::setSessionCompany(*c, k.company);
        }
        const QString sql = QString::fromUtf8(k.sql);
        const QString onFile = file.connection().scalar(sql).toString();
        EXPECT_FALSE(onFile.isEmpty()) << k.sql;
        EXPECT_EQ(pg->scalar(sql).toString().toStdString(), onFile.toStdString()) << k.sql << " (" << k.user << ")";
    }
}

TEST(ServerDatabase, TwoWorkstationsOnOneInvoice)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto a = server.open();
    auto b = server.open();

    // Two imports of one key: the second waits for the first and is refused; one invoice.
    a->startTransaction();
    insertInvoice(*a, 990001, kChave);
    QString second;
    std::thread other([&] { second = errorOf([&] { insertInvoice(*b, 990002, kChave); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    a->commit();
    other.join();
    EXPECT_TRUE(second.startsWith(QLatin1String("ORA-00001"))) << second.toStdString();
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada WHERE chave_acesso_nfe = :1"), {kChave}).toInt(), 1);

    // A row one workstation holds for its save: the other, asking without waiting, is told.
    a->startTransaction();
    a->execute(QStringLiteral("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 990001 FOR UPDATE"));
    const QString locked = errorOf([&] {
        b->execute(QStringLiteral("SELECT situacao FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 990001 FOR UPDATE NOWAIT"));
    });
    EXPECT_TRUE(locked.startsWith(QLatin1String("ORA-00054"))) << locked.toStdString();
    a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'primeira' WHERE sequencial_nota_entrada = 990001"));
    a->commit();
    // Different invoices never wait on each other.
    a->startTransaction();
    a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'a' WHERE sequencial_nota_entrada = 990001"));
    b->startTransaction();
    insertInvoice(*b, 990003, QString());
    b->commit();
    a->commit();
    EXPECT_EQ(b->scalar(QStringLiteral("SELECT observacoes FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 990001")).toString(),
              QStringLiteral("a"));
}

TEST(ServerDatabase, ALostConnectionInASaveUndoesItAndSaysSo)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto a = server.open();
    auto admin = server.open();
    const qint64 pid = a->scalar(QStringLiteral("SELECT pg_backend_pid() FROM dual")).toLongLong();
    const QString before =
        a->scalar(QStringLiteral("SELECT NVL(observacoes, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9")).toString();

    a->startTransaction();
    a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'perdida' WHERE sequencial_nota_entrada = 9"));
    platform::db::runServerScript(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    const QString lost = errorOf([&] {
        a->execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET valor_total = 1 WHERE sequencial_nota_entrada = 9"));
    });
    EXPECT_TRUE(lost.contains(QStringLiteral("conexão com o servidor de banco de dados foi perdida"))) << lost.toStdString();
    EXPECT_TRUE(lost.contains(QLatin1String("nada foi gravado"))) << lost.toStdString();
    a->rollback();
    // The next statement reconnects; nothing of the save is there.
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT NVL(observacoes, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9"))
                  .toString(),
              before);
    EXPECT_EQ(a->scalar(QStringLiteral("SELECT korva.pkg_korva.get_empresa FROM dual")).toInt(), 1);
}

TEST(ServerDatabase, KorvaSqlCreatesACompanyDatabaseOnce)
{
    SKIP_WITHOUT_SERVER();
    ServerDb server;
    auto run = [&](const QStringList& args, const QProcessEnvironment& env) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(korva::test::binaryDir() + QStringLiteral("/bizdb/korva-sql"), args);
        p.waitForFinished(120000);
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!ServerDb::password().isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), ServerDb::password());
    const QStringList create{QStringLiteral("--database"), server.address(), QStringLiteral("--create")};
    // Without the logins' passwords nothing is made.
    env.remove(QStringLiteral("KORVA_OWNER_PASSWORD"));
    auto [code, err] = run(create, env);
    EXPECT_EQ(code, 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("KORVA_OWNER_PASSWORD")));
    // A database that has the system's tables already is left as it was.
    env.insert(QStringLiteral("KORVA_OWNER_PASSWORD"), QStringLiteral("dono-teste"));
    env.insert(QStringLiteral("KORVA_ROLE_PASSWORD"), QStringLiteral("papel-teste"));
    std::tie(code, err) = run(create, env);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(err.contains(QStringLiteral("já tem as tabelas do sistema"))) << err.toStdString();
    EXPECT_GT(server.open()->scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")).toInt(), 0);
    // An address that carries a password is refused before anything connects.
    std::tie(code, err) = run({QStringLiteral("--database"), QStringLiteral("postgresql://korva:segredo@127.0.0.1/x"), QStringLiteral("-c"),
                               QStringLiteral("SELECT 1 FROM dual")},
                              env);
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(err.contains(QLatin1String("segredo"))) << err.toStdString();
}
