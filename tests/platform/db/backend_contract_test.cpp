// The contract of the two backends: the same Oracle SQL gives the same values and the same
// Oracle errors on the embedded file and on a PostgreSQL server. The server cases run when
// KORVA_PG_URL names a server ("postgresql://user@127.0.0.1:port/db", the password, when
// one is needed, in KORVA_PG_PASSWORD); without it they are skipped. Each process works in a
// schema of its own, dropped at the end.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/db/Server.h"
#include "platform/db/ServerAddress.h"
#include "platform/db/UpdateSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace platform::db;

namespace {

enum class Engine { Sqlite, Postgres };

std::string engineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

QString serverUrl() { return qEnvironmentVariable("KORVA_PG_URL"); }

// Deletes the query's row, or edits it with `altera` and posts it, and saves (applies and
// commits the cached updates): the text of the refusal of another user's change, empty when
// none.
QString alteraOuExclui(Query& q, bool remove, bool cached, const std::function<void()>& altera)
{
    try {
        if (remove) {
            q.remove();
        } else {
            q.edit();
            altera();
            q.post();
        }
        if (cached) {
            q.applyUpdates();
            q.commitUpdates();
        }
    } catch (const ChangedByAnotherUser& e) {
        return e.message();
    }
    return {};
}

class BackendContract : public ::testing::TestWithParam<Engine> {
protected:
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    QString schema = QStringLiteral("KT%1").arg(getpid());

    std::unique_ptr<Connection> open()
    {
        std::unique_ptr<Connection> c = GetParam() == Engine::Postgres
                                            ? openServer(serverUrl(), qEnvironmentVariable("KORVA_PG_PASSWORD"))
                                            : Connection::open(dir.filePath(QStringLiteral("contrato.db")));
        // The open writes nothing on a server: its support objects come from the setup.
        if (GetParam() == Engine::Postgres && serverSupportVersion(*c) < programServerSupportVersion()) installServerSupport(*c);
        c->registerSchemas({schema});
        c->session().user = QStringLiteral("KORVA");
        c->session().uid = 7;
        return c;
    }

    void SetUp() override
    {
        if (GetParam() == Engine::Postgres && serverUrl().isEmpty())
            GTEST_SKIP() << "KORVA_PG_URL não definido: os casos do servidor PostgreSQL ficam de fora";
        conn = open();
        if (GetParam() == Engine::Postgres) {
            conn->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
            runServerScript(*conn, QStringLiteral("CREATE SCHEMA %1").arg(schema.toLower()));
        }
        conn->registerSchemas({schema});
        conn->execute(t("CREATE TABLE S.NOTA (ID NUMBER(10) NOT NULL, NOME VARCHAR2(10), VALOR NUMBER(15,2),"
                        " DATA DATE, CONSTRAINT PK_NOTA PRIMARY KEY (ID), CONSTRAINT CK_NOTA CHECK (VALOR >= 0))"));
        conn->execute(t("CREATE TABLE S.ITEM (NOTA NUMBER(10) NOT NULL, ITEM NUMBER(5) NOT NULL, QTDE NUMBER(15,3),"
                        " CONSTRAINT PK_ITEM PRIMARY KEY (NOTA, ITEM),"
                        " CONSTRAINT FK_ITEM_NOTA FOREIGN KEY (NOTA) REFERENCES S.NOTA (ID))"));
        conn->execute(t("INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (1, 'Alfa', 10.5, DATE '2024-03-31')"));
        conn->execute(t("INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (2, 'Beta', 0.1, DATE '2024-02-29')"));
        conn->execute(t("INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (3, NULL, NULL, NULL)"));
        conn->execute(t("INSERT INTO S.ITEM (NOTA, ITEM, QTDE) VALUES (1, 1, 2)"));
        conn->execute(t("INSERT INTO S.ITEM (NOTA, ITEM, QTDE) VALUES (1, 2, 3.5)"));
        conn->execute(t("CREATE TABLE S.TIPO (COD VARCHAR2(2))"));
        for (const char* cod : {"1", "2", "3"}) conn->execute(t("INSERT INTO S.TIPO (COD) VALUES (:1)"), {QString::fromLatin1(cod)});
    }

    void TearDown() override
    {
        if (conn && GetParam() == Engine::Postgres) {
            conn->rollback();
            conn->execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        }
    }

    // The text with its schema: S.NOTA is this process's schema.
    QString t(const char* sql) const { return QString::fromUtf8(sql).replace(QLatin1String("S."), schema + u'.'); }

    QString text(const char* sql, const std::vector<QVariant>& values = {})
    {
        return conn->scalar(t(sql), values).toString();
    }

    QString errorOf(const char* sql, const std::vector<QVariant>& values = {})
    {
        try {
            conn->execute(t(sql), values);
        } catch (const Error& e) {
            return e.message();
        }
        return QStringLiteral("(sem erro)");
    }
};

TEST_P(BackendContract, OracleSemanticsOfTheDialect)
{
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        // Empty text is NULL, literal and bound.
        {"SELECT COUNT(*) FROM S.NOTA WHERE NOME IS NULL", "1"},
        {"SELECT NVL('', 'vazio') FROM DUAL", "vazio"},
        {"SELECT 'a' || NULL || 'b' FROM DUAL", "ab"},
        // Decimal division, and decimals compared.
        {"SELECT 1/4 FROM DUAL", "0.25"},
        {"SELECT COUNT(*) FROM DUAL WHERE 0.1 + 0.2 = 0.3", "1"},
        // GREATEST and LEAST are NULL when an argument is.
        {"SELECT NVL(TO_CHAR(GREATEST(1, NULL, 3)), 'nulo') FROM DUAL", "nulo"},
        {"SELECT GREATEST(1, 5, 3) FROM DUAL", "5"},
        {"SELECT LEAST(4, 2, 3) FROM DUAL", "2"},
        // ROWNUM numbers the rows before they are sorted.
        {"SELECT COUNT(*) FROM S.NOTA WHERE ROWNUM <= 2", "2"},
        {"SELECT COUNT(*) FROM S.NOTA WHERE ROWNUM = 2", "0"},
        {"SELECT ID FROM (SELECT ID FROM S.NOTA ORDER BY ID DESC) WHERE ROWNUM = 1", "3"},
        // MINUS, LISTAGG, DECODE with NULL, NVL2.
        {"SELECT COUNT(*) FROM (SELECT ID FROM S.NOTA MINUS SELECT NOTA FROM S.ITEM)", "2"},
        {"SELECT LISTAGG(ITEM, ';') WITHIN GROUP (ORDER BY ITEM DESC) FROM S.ITEM", "2;1"},
        {"SELECT DECODE(NOME, NULL, 'sem nome', 'com nome') FROM S.NOTA WHERE ID = 3", "sem nome"},
        {"SELECT NVL2(NOME, 'sim', 'não') FROM S.NOTA WHERE ID = 1", "sim"},
        // CAST to Oracle's types.
        {"SELECT CAST('N' AS VARCHAR2(1)) || CAST(7 AS NUMBER(10)) || CAST(NULL AS VARCHAR2(30)) FROM DUAL", "N7"},
        {"SELECT TO_CHAR(CAST(DATA AS DATE), 'DD/MM/YYYY') FROM S.NOTA WHERE ID = 1", "31/03/2024"},
        // ROUND to a count of places of any type, TRIM of a number.
        {"SELECT ROUND(VALOR, CAST(0 AS NUMBER(10))) || '/' || TRIM(ID) FROM S.NOTA WHERE ID = 1", "11/1"},
        {"SELECT COUNT(*) FROM S.NOTA WHERE UPPER(VALOR) LIKE '10%' AND LOWER(ID) = '1'", "1"},
        // Dates: arithmetic in days, Oracle's functions, the Brazilian masks.
        {"SELECT TO_CHAR(DATA + 1, 'DD/MM/YYYY') FROM S.NOTA WHERE ID = 2", "01/03/2024"},
        {"SELECT DATA - DATE '2024-03-01' FROM S.NOTA WHERE ID = 1", "30"},
        {"SELECT TO_CHAR(ADD_MONTHS(DATA, 1), 'DD/MM/YYYY') FROM S.NOTA WHERE ID = 2", "31/03/2024"},
        {"SELECT TO_CHAR(LAST_DAY(DATE '2024-02-10'), 'DD/MM/YYYY') FROM DUAL", "29/02/2024"},
        {"SELECT TO_CHAR(TRUNC(DATA, 'MM'), 'DD/MM/YYYY') FROM S.NOTA WHERE ID = 1", "01/03/2024"},
        {"SELECT TO_CHAR(1234567.891, 'FM9G999G990D00') FROM DUAL", "1.234.567,89"},
        // The currency symbol next to the number's first digit.
        {"SELECT '|' || TO_CHAR(2800, 'L999G999D00') || '|' || TO_CHAR(5, 'FML990D00') FROM DUAL", "|   R$2.800,00|R$5,00"},
        // A literal point and comma in the mask print as written, whatever the session.
        {"SELECT TO_CHAR(1234567.5, 'FM9,999,990.00') FROM DUAL", "1,234,567.50"},
        {"SELECT TO_CHAR(450, 'FM999990.00') FROM DUAL", "450.00"},
        {"SELECT TO_CHAR(VALOR) FROM S.NOTA WHERE ID = 1", "10,5"},
        {"SELECT 'Total: ' || VALOR FROM S.NOTA WHERE ID = 1", "Total: 10,5"},
        // Texts.
        {"SELECT SUBSTR('abcdef', -3, 2) FROM DUAL", "de"},
        {"SELECT INSTR('a;b;c', ';', 1, 2) FROM DUAL", "4"},
        {"SELECT LPAD(7, 3, '0') FROM DUAL", "007"},
        {"SELECT TRIM('  x  ') FROM DUAL", "x"},
        {"SELECT UPPER('ação') FROM DUAL", "AÇÃO"},
        // Binds: a text with a decimal comma compared with a NUMBER column.
        {"SELECT ID FROM S.NOTA WHERE VALOR = :1", "1"},
        // A value named only in a null test; a quoted upper-case name is the unquoted one.
        {"SELECT COUNT(*) FROM S.NOTA WHERE (:1 IS NOT NULL AND NOME IS NOT NULL)", "2"},
        {"SELECT COUNT(*) FROM S.NOTA WHERE (:1 IS NULL OR TO_CHAR(VALOR) = :1)", "1"},
        {"SELECT COUNT(*) FROM S.NOTA WHERE DATA < TRUNC(SYSDATE) + :1", "2"},
        {"SELECT Y.\"NOME\" FROM (SELECT NOME FROM S.NOTA WHERE ID = 1) Y ORDER BY \"NOME\"", "Alfa"},
        {"SELECT MIN(Y.\"Nome\") FROM (SELECT NOME \"Nome\" FROM S.NOTA WHERE ID = 1) Y", "Alfa"},
        // NULL in the first arms of a union, a number after them.
        {"SELECT SUM(V) FROM (SELECT NULL V FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT VALOR FROM S.NOTA"
         " WHERE ID = 1 ORDER BY 1)", "10.5"},
        // The arms after those NULLs keep the translation of their calls.
        {"SELECT MAX(V) FROM (SELECT NULL V FROM DUAL UNION ALL SELECT NULL FROM DUAL UNION ALL SELECT 'x' || NOME"
         " FROM S.NOTA WHERE ID = 1 UNION ALL SELECT TRIM(ID) FROM S.NOTA WHERE ID = 1)", "xAlfa"},
        // NVL of a column and a number has the column's type: a text for a text column.
        {"SELECT NVL(NOME, 0) || '/' || NVL(N.NOME, -1) FROM S.NOTA N WHERE ID = 3", "0/-1"},
        {"SELECT NVL(N.NOME, 0) || '/' || (NVL(VALOR, 0) + 1) FROM S.NOTA N WHERE ID = 1", "Alfa/11,5"},
        // REPLACE without a replacement (or with NULL) removes; NULL to look for changes nothing.
        {"SELECT REPLACE('01310-100', '-', NULL) || '/' || REPLACE('a-b', '-') || '/' || REPLACE('ab', NULL, 'x') || '/'"
         " || NVL(REPLACE('--', '-'), 'nulo') || '/' || REPLACE(NOME, 'f', NULL) FROM S.NOTA WHERE ID = 1", "01310100/ab/ab/nulo/Ala"},
        // A text function that leaves no character gives NULL.
        {"SELECT NVL(TRIM(NOME || ' ' || NOME), '-') || NVL(TRIM('  '), '+') || NVL(LTRIM('xx', 'x'), '+')"
         " || NVL(RTRIM(' '), '+') || NVL(TRANSLATE('aa', 'xa', 'x'), '+') FROM S.NOTA WHERE ID = 3", "-++++"},
        // A text column compared with numbers, as Oracle converts it; a number column as before.
        {"SELECT COUNT(*) FROM S.TIPO WHERE COD IN (1, 2)", "2"},
        {"SELECT COUNT(*) FROM S.TIPO T WHERE T.COD = 3 OR 1 = T.COD", "2"},
        {"SELECT COUNT(*) FROM S.TIPO WHERE COD NOT IN (1) AND COD <> -1", "2"},
        {"SELECT COUNT(*) FROM S.NOTA N WHERE N.ID IN (1, 2) AND VALOR > 0 AND ID + 1 > 1", "2"},
        // The session.
        {"SELECT USER FROM DUAL", "KORVA"},
        {"SELECT UID FROM DUAL", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::vector<QVariant> values;
        if (QByteArray(c.sql).contains(":1")) values.push_back(QStringLiteral("10,5"));
        try {
            EXPECT_EQ(text(c.sql, values), QString::fromUtf8(c.expected));
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST_P(BackendContract, ColumnNamesAndKinds)
{
    auto st = conn->prepare(t("SELECT id, nome, valor, data, COUNT(*) OVER () total FROM S.NOTA WHERE id = 1"));
    st->execute();
    ASSERT_TRUE(st->next());
    EXPECT_EQ(st->columnName(0), QStringLiteral("ID"));
    EXPECT_EQ(st->columnName(4), QStringLiteral("TOTAL"));
    EXPECT_EQ(st->columnKind(0), FieldKind::Integer);
    EXPECT_EQ(st->columnKind(1), FieldKind::Text);
    EXPECT_EQ(st->columnSize(1), 10);
    EXPECT_EQ(st->columnKind(2), FieldKind::Decimal);
    EXPECT_EQ(st->columnKind(3), FieldKind::DateTime);
    EXPECT_EQ(st->value(3).toDateTime(), QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(st->asDouble(2), 10.5);
    EXPECT_EQ(st->asInt64(4), 1);
    EXPECT_FALSE(st->next());

    // A number read as a text is the number as it is, whatever scale its column declares.
    conn->execute(t("INSERT INTO S.ITEM (NOTA, ITEM, QTDE) VALUES (2, 1, 50)"));
    auto q = conn->prepare(t("SELECT QTDE, CAST(-0.5 AS NUMBER(15,4)) FROM S.ITEM WHERE NOTA = :1 ORDER BY ITEM"));
    q->bind(0, 1);
    q->execute();
    QStringList texts;
    while (q->next()) texts << q->asString(0) + u'/' + q->asString(1);
    EXPECT_EQ(texts, QStringList({QStringLiteral("2/-0.5"), QStringLiteral("3.5/-0.5")}));
    q->bind(0, 2);
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->asString(0), QStringLiteral("50"));
}

// A column computed from the row's others (GENERATED ALWAYS AS (...) VIRTUAL, in a table or
// added to one holding rows): read with its declared kind, following its column, written by
// no statement (Oracle's codes for a write of it), and left out of an INSERT without a list.
TEST_P(BackendContract, AGeneratedColumnIsReadFollowingItsColumnAndNeverWritten)
{
    conn->execute(t("CREATE TABLE S.CATEGORIA (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(40) NOT NULL, OPTANTE NUMBER(1) DEFAULT 0,"
                    " DESCRICAO VARCHAR2(40) GENERATED ALWAYS AS (NOME) VIRTUAL)"));
    conn->execute(t("INSERT INTO S.CATEGORIA (ID, NOME) VALUES (1, 'COMPRA DE GADO')"));
    conn->execute(t("INSERT INTO S.CATEGORIA VALUES (2, 'FRETE', 1)"));
    conn->execute(t("ALTER TABLE S.CATEGORIA ADD (SIMPLES NUMBER(1) GENERATED ALWAYS AS (OPTANTE) VIRTUAL)"));
    conn->execute(t("UPDATE S.CATEGORIA SET NOME = 'COMPRA DE BOVINOS' WHERE ID = 1"));
    auto st = conn->prepare(t("SELECT C.DESCRICAO, C.SIMPLES FROM S.CATEGORIA C ORDER BY C.ID"));
    st->execute();
    QStringList rows;
    while (st->next()) {
        EXPECT_EQ(st->columnKind(0), FieldKind::Text);
        EXPECT_EQ(st->columnKind(1), FieldKind::Integer);
        rows << st->asString(0) + u'/' + st->asString(1);
    }
    EXPECT_EQ(rows, QStringList({QStringLiteral("COMPRA DE BOVINOS/0"), QStringLiteral("FRETE/1")}));
    struct Case {
        const char* sql;
        const char* prefix;
    };
    const Case cases[] = {
        {"INSERT INTO S.CATEGORIA (ID, NOME, DESCRICAO) VALUES (3, 'X', 'Y')", "ORA-54013"},
        {"UPDATE S.CATEGORIA SET DESCRICAO = 'Y' WHERE ID = 1", "ORA-54017"},
        {"UPDATE S.CATEGORIA SET SIMPLES = 1 WHERE ID = 1", "ORA-54017"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString e = errorOf(c.sql);
        EXPECT_TRUE(e.startsWith(QLatin1String(c.prefix))) << e.toStdString();
    }
    EXPECT_EQ(text("SELECT DESCRICAO FROM S.CATEGORIA WHERE ID = 1"), QStringLiteral("COMPRA DE BOVINOS"));
}

TEST_P(BackendContract, BrokenRulesComeBackWithOracleCodes)
{
    struct Case {
        const char* sql;
        const char* prefix;
    };
    const Case cases[] = {
        {"INSERT INTO S.NOTA (ID, NOME) VALUES (1, 'Dup')", "ORA-00001"},
        {"INSERT INTO S.NOTA (ID, NOME) VALUES (NULL, 'Nulo')", "ORA-01400"},
        {"UPDATE S.NOTA SET ID = NULL WHERE ID = 2", "ORA-01407"},
        {"INSERT INTO S.NOTA (ID, NOME) VALUES (9, 'Nome longo demais')", "ORA-12899"},
        {"INSERT INTO S.NOTA (ID, VALOR) VALUES (9, 12345678901234567)", "ORA-01438"},
        {"INSERT INTO S.NOTA (ID, VALOR) VALUES (9, -1)", "ORA-02290"},
        {"INSERT INTO S.ITEM (NOTA, ITEM) VALUES (99, 1)", "ORA-02291"},
        {"DELETE FROM S.NOTA WHERE ID = 1", "ORA-02292"},
        {"SELECT 1 / 0 FROM DUAL", "ORA-01476"},
        {"SELECT TO_NUMBER('abc') FROM DUAL", "ORA-01722"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_TRUE(errorOf(c.sql).startsWith(QLatin1String(c.prefix))) << errorOf(c.sql).toStdString();
    }
    // The constraint is named as declared, with its schema.
    EXPECT_EQ(errorOf("INSERT INTO S.NOTA (ID) VALUES (2)"),
              QStringLiteral("ORA-00001: restrição exclusiva (%1.PK_NOTA) violada").arg(schema));
}

TEST_P(BackendContract, AFailedStatementInATransactionIsUndoneAlone)
{
    conn->startTransaction();
    conn->execute(t("UPDATE S.NOTA SET NOME = 'Gama' WHERE ID = 3"));
    EXPECT_TRUE(errorOf("INSERT INTO S.NOTA (ID) VALUES (1)").startsWith(QLatin1String("ORA-00001")));
    conn->execute(t("UPDATE S.NOTA SET VALOR = 2 WHERE ID = 3"));
    // A text the server refuses (a column it lacks), twice, and a statement that fails at its
    // second run only: each undone alone, each time with its own error.
    const QString refused = errorOf("UPDATE S.NOTA SET SEM_COLUNA = 1 WHERE ID = 3");
    EXPECT_TRUE(refused.contains(QLatin1String("SEM_COLUNA"), Qt::CaseInsensitive)) << refused.toStdString();
    EXPECT_EQ(errorOf("UPDATE S.NOTA SET SEM_COLUNA = 1 WHERE ID = 3"), refused);
    conn->execute(t("INSERT INTO S.NOTA (ID, NOME) VALUES (:1, 'Nova')"), {7});
    EXPECT_TRUE(errorOf("INSERT INTO S.NOTA (ID, NOME) VALUES (:1, 'Nova')", {7}).startsWith(QLatin1String("ORA-00001")));
    conn->commit();
    EXPECT_EQ(text("SELECT NOME || '/' || VALOR FROM S.NOTA WHERE ID = 3"), QStringLiteral("Gama/2"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM S.NOTA WHERE ID = 7"), QStringLiteral("1"));

    // A block is one unit: its failure undoes all it wrote.
    EXPECT_FALSE(errorOf("BEGIN UPDATE S.NOTA SET NOME = 'Delta' WHERE ID = 3; INSERT INTO S.NOTA (ID) VALUES (1); END;")
                     .startsWith(QLatin1String("(sem")));
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 3"), QStringLiteral("Gama"));
    // ... unless its handler takes the error.
    conn->execute(t("BEGIN UPDATE S.NOTA SET NOME = 'Delta' WHERE ID = 3; INSERT INTO S.NOTA (ID) VALUES (1);"
                    " EXCEPTION WHEN OTHERS THEN NULL; END;"));
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 3"), QStringLiteral("Delta"));

    // Inside a transaction, statements and blocks that go well or fail one after another:
    // each failure undoes itself alone, whatever went well just before it.
    conn->startTransaction();
    conn->execute(t("UPDATE S.NOTA SET NOME = 'Eps' WHERE ID = 3"));
    EXPECT_FALSE(errorOf("BEGIN UPDATE S.NOTA SET VALOR = 5 WHERE ID = 3; INSERT INTO S.NOTA (ID) VALUES (1); END;")
                     .startsWith(QLatin1String("(sem")));
    conn->execute(t("BEGIN UPDATE S.NOTA SET VALOR = 6 WHERE ID = 3; END;"));
    EXPECT_TRUE(errorOf("INSERT INTO S.NOTA (ID) VALUES (1)").startsWith(QLatin1String("ORA-00001")));
    EXPECT_TRUE(errorOf("INSERT INTO S.NOTA (ID) VALUES (2)").startsWith(QLatin1String("ORA-00001")));
    conn->execute(t("UPDATE S.NOTA SET VALOR = VALOR + 1 WHERE ID = 3"));
    conn->commit();
    EXPECT_EQ(text("SELECT NOME || '/' || VALOR FROM S.NOTA WHERE ID = 3"), QStringLiteral("Eps/7"));
}

// A unit of work over parts that each commit (a save's commit(), a block's COMMIT;, a
// TransactionIfNone) ends whole or not at all; a part that rolls back undoes the whole unit at
// its end, and what runs after that part stays inside the unit instead of committing alone.
TEST_P(BackendContract, AUnitOfWorkOverPartsThatCommitEndsWholeOrNotAtAll)
{
    const auto parts = [&] {
        conn->execute(t("UPDATE S.NOTA SET NOME = 'Um' WHERE ID = 3"));
        conn->commit();
        conn->execute(t("BEGIN UPDATE S.NOTA SET VALOR = 7 WHERE ID = 3; COMMIT; END;"));
        TransactionIfNone tx(*conn);
        conn->execute(t("UPDATE S.NOTA SET NOME = 'Dois' WHERE ID = 3"));
        tx.commit();
        EXPECT_TRUE(conn->inTransaction());
    };
    auto other = open();
    const QString row = t("SELECT NVL(NOME, '-') || '/' || NVL(VALOR, -1) FROM S.NOTA WHERE ID = 3");
    {
        UnitOfWork unit(*conn);
        parts();
        EXPECT_EQ(other->scalar(row).toString(), QStringLiteral("-/-1")) << "nothing is seen before the unit's end";
    }
    EXPECT_EQ(text(row.toUtf8().constData()), QStringLiteral("-/-1"));
    {
        UnitOfWork unit(*conn);
        parts();
        unit.commit();
    }
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(other->scalar(row).toString(), QStringLiteral("Dois/7"));
    {
        UnitOfWork unit(*conn);
        {
            UnitOfWork inner(*conn);   // joins
            conn->execute(t("UPDATE S.NOTA SET NOME = 'Tres' WHERE ID = 3"));
            inner.commit();
        }
        conn->rollback();
        EXPECT_TRUE(unit.undone());
        conn->execute(t("UPDATE S.NOTA SET VALOR = 9 WHERE ID = 3"));
        EXPECT_THROW(unit.commit(), Error);
    }
    EXPECT_EQ(other->scalar(row).toString(), QStringLiteral("Dois/7"));
}

// On a server: the connection lost inside a unit (after a part that committed, as the close
// of an imported invoice does) fails every statement of the unit and its commit; the layer
// reconnects only once the unit has ended, and nothing of it was kept.
TEST_P(BackendContract, AConnectionLostInsideAUnitOfWorkFailsTheUnitAndIsNotResumed)
{
    if (GetParam() != Engine::Postgres) GTEST_SKIP() << "um arquivo não tem conexão a perder";
    auto admin = open();
    const qint64 pid = conn->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    {
        UnitOfWork unit(*conn);
        conn->execute(t("UPDATE S.NOTA SET NOME = 'Um' WHERE ID = 3"));
        conn->execute(t("BEGIN UPDATE S.NOTA SET VALOR = 7 WHERE ID = 3; COMMIT; END;"));
        runServerScript(*admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        for (int i = 0; i < 2; ++i)
            EXPECT_THROW(conn->execute(t("UPDATE S.NOTA SET NOME = 'Dois' WHERE ID = 3")), ConnectionLost);
        try {
            unit.commit();
            ADD_FAILURE() << "the unit committed over a lost connection";
        } catch (const ConnectionLost& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("nada foi gravado"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(text("SELECT NVL(NOME, '-') || '/' || NVL(VALOR, -1) FROM S.NOTA WHERE ID = 3"), QStringLiteral("-/-1"));
    EXPECT_NE(conn->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong(), pid);
}

// On a server: a query's program mark ("SELECT /*9038*/ ...") reaches the server, whose
// statement views and log show which program ran it.
TEST_P(BackendContract, AQuerysProgramMarkReachesTheServer)
{
    if (GetParam() != Engine::Postgres) GTEST_SKIP() << "o arquivo não tem registro de comandos";
    const QString visto = conn->scalar(QStringLiteral("SELECT /*9038*/ query FROM pg_stat_activity WHERE pid = pg_backend_pid()")).toString();
    EXPECT_TRUE(visto.contains(QStringLiteral("/*9038*/"))) << visto.toStdString();
    // A comment that is no mark stays behind, even one the server would read as nested.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT /* a /* b */ 1 X FROM DUAL")).toInt(), 1);
}

// On a server: a statement past the connection's time limit fails as a lost connection does,
// and so does the rest of its transaction, which can only be rolled back.
TEST_P(BackendContract, AStatementPastItsTimeLimitFailsItsTransaction)
{
    if (GetParam() != Engine::Postgres) GTEST_SKIP() << "o limite de tempo é o do servidor";
    setServerStatementTimeout(1);
    auto limited = open();
    setServerStatementTimeout(kDefaultServerStatementTimeout);
    limited->startTransaction();
    limited->execute(t("UPDATE S.NOTA SET NOME = 'Um' WHERE ID = 3"));
    try {
        runServerScript(*limited, QStringLiteral("SELECT pg_sleep(3)"));
        ADD_FAILURE() << "no time limit";
    } catch (const ConnectionLost& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no limite de tempo de 1 s"))) << e.message().toStdString();
    }
    EXPECT_THROW(limited->execute(t("UPDATE S.NOTA SET VALOR = 7 WHERE ID = 3")), ConnectionLost);
    EXPECT_THROW(limited->commit(), ConnectionLost);
    EXPECT_EQ(text("SELECT NVL(NOME, '-') FROM S.NOTA WHERE ID = 3"), QStringLiteral("-"));
    EXPECT_EQ(limited->scalar(t("SELECT COUNT(*) FROM S.NOTA")).toInt(), 3) << "the next unit goes on";
}

TEST_P(BackendContract, ABlockThatFailsInsideATransactionIsUndoneAloneAndTheTransactionGoesOn)
{
    conn->startTransaction();
    conn->execute(t("UPDATE S.NOTA SET NOME = 'Eps' WHERE ID = 2"));
    EXPECT_FALSE(errorOf("BEGIN UPDATE S.NOTA SET NOME = 'Zeta' WHERE ID = 3; UPDATE S.NOTA SET VALOR = 4 WHERE ID = 2;"
                         " INSERT INTO S.NOTA (ID) VALUES (1); END;")
                     .startsWith(QLatin1String("(sem")));
    conn->execute(t("UPDATE S.NOTA SET VALOR = 3 WHERE ID = 2"));
    conn->commit();
    EXPECT_EQ(text("SELECT NOME || '/' || VALOR FROM S.NOTA WHERE ID = 2"), QStringLiteral("Eps/3"));
    EXPECT_EQ(text("SELECT NVL(NOME, '-') FROM S.NOTA WHERE ID = 3"), QStringLiteral("-"));
}

// The session's user changed inside a unit that is then undone (a transaction rolled back, a
// block that fails) is still the user afterwards: the server takes back the settings given
// inside a transaction when it rolls back, and they must travel again.
TEST_P(BackendContract, TheSessionChangedInsideAnUndoneUnitHoldsAfterIt)
{
    conn->startTransaction();
    conn->session().user = QStringLiteral("OPERADOR");
    EXPECT_EQ(text("SELECT USER FROM DUAL"), QStringLiteral("OPERADOR"));
    conn->rollback();
    EXPECT_EQ(text("SELECT USER FROM DUAL"), QStringLiteral("OPERADOR"));

    conn->session().user = QStringLiteral("SUPERVISOR");
    EXPECT_FALSE(errorOf("BEGIN INSERT INTO S.NOTA (ID, NOME) VALUES (9, USER); INSERT INTO S.NOTA (ID) VALUES (1); END;")
                     .startsWith(QLatin1String("(sem")));
    EXPECT_EQ(text("SELECT USER FROM DUAL"), QStringLiteral("SUPERVISOR"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM S.NOTA WHERE ID = 9"), QStringLiteral("0"));
}

// The server keeps the statements a connection runs prepared; a table another workstation
// changes under them (a column added) is read with its new columns, in a transaction too.
TEST_P(BackendContract, ATableChangedByAnotherConnectionIsReadAsItIsNow)
{
    auto read = [&] {
        auto st = conn->prepare(t("SELECT * FROM S.NOTA WHERE ID = :1"));
        st->bind(0, 1);
        st->execute();
        EXPECT_TRUE(st->next());
        return st->columnCount();
    };
    const int before = read();
    EXPECT_EQ(read(), before);
    auto other = open();
    other->execute(t("ALTER TABLE S.NOTA ADD (OBS VARCHAR2(20))"));
    EXPECT_EQ(read(), before + 1);
    other->execute(t("ALTER TABLE S.NOTA ADD (OBS2 VARCHAR2(20))"));
    conn->startTransaction();
    conn->execute(t("UPDATE S.NOTA SET NOME = 'Kappa' WHERE ID = 1"));
    EXPECT_EQ(read(), before + 2);
    conn->commit();
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 1"), QStringLiteral("Kappa"));
}

TEST_P(BackendContract, SequencesAndAutonomousWritesOutliveARollback)
{
    conn->execute(t("CREATE SEQUENCE S.SEQ_NOTA START WITH 10 INCREMENT BY 5"));
    conn->executeAutonomous(t("CREATE TABLE S.LOG (ID NUMBER(10), TEXTO VARCHAR2(40))"));
    conn->startTransaction();
    EXPECT_EQ(conn->scalar(t("SELECT S.SEQ_NOTA.NEXTVAL FROM DUAL")).toLongLong(), 10);
    conn->execute(t("INSERT INTO S.NOTA (ID, NOME) VALUES (S.SEQ_NOTA.NEXTVAL, 'Seq')"));
    EXPECT_EQ(conn->scalar(t("SELECT S.SEQ_NOTA.CURRVAL FROM DUAL")).toLongLong(), 15);
    conn->executeAutonomous(t("INSERT INTO S.LOG (ID, TEXTO) VALUES (:1, :2)"), {1, QStringLiteral("chamada")});
    conn->rollback();
    EXPECT_EQ(text("SELECT COUNT(*) FROM S.NOTA WHERE NOME = 'Seq'"), QStringLiteral("0"));
    EXPECT_EQ(text("SELECT TEXTO FROM S.LOG"), QStringLiteral("chamada"));
    EXPECT_EQ(conn->scalar(t("SELECT S.SEQ_NOTA.NEXTVAL FROM DUAL")).toLongLong(), 20);
    // One value per row however often the row names it.
    conn->execute(t("INSERT INTO S.ITEM (NOTA, ITEM, QTDE) SELECT 1, S.SEQ_NOTA.NEXTVAL, S.SEQ_NOTA.NEXTVAL FROM DUAL"));
    EXPECT_EQ(text("SELECT COUNT(*) FROM S.ITEM WHERE ITEM = QTDE"), QStringLiteral("1"));
    // Each row of each run its own value: two rows, run twice (the count restarts every run).
    auto twice = conn->prepare(t("INSERT INTO S.ITEM (NOTA, ITEM, QTDE) SELECT 2, S.SEQ_NOTA.NEXTVAL, S.SEQ_NOTA.NEXTVAL"
                                 " FROM S.NOTA WHERE ID IN (1, 2)"));
    for (int run = 0; run < 2; ++run) {
        twice->execute();
        twice->reset();
    }
    EXPECT_EQ(text("SELECT COUNT(*) || '/' || COUNT(DISTINCT ITEM) || '/' || (MAX(ITEM) - MIN(ITEM)) FROM S.ITEM"
                   " WHERE NOTA = 2 AND ITEM = QTDE"),
              QStringLiteral("4/4/15"));
}

// Another database behind a link (schema.object@CENTRAL): its tables written in this
// connection's one transaction (a rollback undoes both sides, a commit keeps both), with its
// column rules; its routines (schema.routine@CENTRAL) run there, with its own package state
// and its own sequences; a missing link or object is said plainly. The central side is a
// file of its own, or the schema "<schema>$central" of the server.
TEST_P(BackendContract, ALinkedDatabaseIsWrittenInTheTransactionAndItsRoutinesRunThere)
{
    const QString central = schema + QStringLiteral("$CENTRAL");
    QString address = QStringLiteral("CENTRAL");
    if (GetParam() == Engine::Postgres) {
        conn->execute(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(central.toLower()));
        runServerScript(*conn, QStringLiteral("CREATE SCHEMA \"%1\"").arg(central.toLower()));
        conn->attachDatabaseLink(QStringLiteral("CENTRAL"), address);   // on a server: the schemas' names
    } else {
        address = dir.filePath(QStringLiteral("central.db"));
        auto c = Connection::open(address);
        c->registerSchemas({schema});
    }
    const auto centralSide = [&](const char* sql) {
        if (GetParam() == Engine::Postgres) {
            conn->execute(t(sql).replace(schema + u'.', central + u'.'));
        } else {
            auto c = Connection::open(address);
            c->registerSchemas({schema});
            c->execute(t(sql));
        }
    };
    centralSide("CREATE TABLE S.NOTA (ID NUMBER(10) NOT NULL, NOME VARCHAR2(10), VALOR NUMBER(15,2),"
                " DATA DATE, CONSTRAINT PK_NOTA PRIMARY KEY (ID), CONSTRAINT CK_NOTA CHECK (VALOR >= 0))");
    centralSide("CREATE SEQUENCE S.SQ_NOTA START WITH 500");
    conn->execute(t("CREATE SEQUENCE S.SQ_NOTA START WITH 1"));
    conn->attachDatabaseLink(QStringLiteral("CENTRAL"), address);   // again on a server: harmless

    const QString modo = schema.toLower() + QStringLiteral(".pkg_contrato.modo");
    const QString s = schema;
    conn->registerRoutine({schema.toLower() + QStringLiteral(".pkg_contrato.liga"), {}, false, false}, [modo](RoutineCall& c) {
        c.connection.session().packageState.insert(modo, 1);
        return QVariant();
    });
    conn->registerRoutine({schema.toLower() + QStringLiteral(".pkg_contrato.marca"), {ParamDirection::In}, false, false},
                          [modo, s](RoutineCall& c) {
        c.connection.execute(QStringLiteral("UPDATE %1.NOTA SET NOME = :1 WHERE ID = :2").arg(s),
                             {QStringLiteral("modo %1").arg(c.connection.session().packageState.value(modo, 0).toInt()), c.args.at(0)});
        return QVariant();
    });
    conn->registerRoutine({schema.toLower() + QStringLiteral(".pkg_contrato.proxima"), {ParamDirection::Out}, false, false},
                          [s](RoutineCall& c) {
        c.args.at(0) = c.connection.scalar(QStringLiteral("SELECT %1.SQ_NOTA.NEXTVAL FROM DUAL").arg(s));
        return QVariant();
    });

    const auto move = [&] {
        conn->startTransaction();
        conn->execute(t("INSERT INTO S.NOTA@CENTRAL (ID, NOME, VALOR, DATA) SELECT S.SQ_NOTA.NEXTVAL@CENTRAL, NOME, VALOR, DATA"
                        " FROM S.NOTA WHERE ID = 1"));
        conn->execute(t("DELETE FROM S.ITEM WHERE NOTA = 1"));
        EXPECT_EQ(conn->execute(t("DELETE FROM S.NOTA WHERE ID = 1")), 1);
    };
    const auto both = [&] {
        return text("SELECT (SELECT COUNT(*) FROM S.NOTA WHERE ID = 1) || '/' || NVL((SELECT MAX(ID || ' ' || NOME || ' ' || VALOR"
                    " || ' ' || TO_CHAR(DATA, 'DD/MM/YYYY')) FROM S.NOTA@CENTRAL), '-') FROM DUAL");
    };
    move();
    conn->rollback();
    EXPECT_EQ(both(), QStringLiteral("1/-"));
    move();
    conn->commit();
    EXPECT_EQ(both(), QStringLiteral("0/501 Alfa 10,5 31/03/2024"));
    EXPECT_EQ(conn->execute(t("UPDATE S.NOTA@CENTRAL SET VALOR = VALOR + 1 WHERE ID = 501")), 1);
    EXPECT_EQ(errorOf("UPDATE S.NOTA@CENTRAL SET NOME = 'longo demais' WHERE ID = 501").left(9), QStringLiteral("ORA-12899"));
    EXPECT_EQ(errorOf("UPDATE S.NOTA@CENTRAL SET VALOR = -1 WHERE ID = 501").left(9), QStringLiteral("ORA-02290"));

    // Routines over the link: their statements, package state and sequences are the central side's.
    conn->execute(t("BEGIN S.PKG_CONTRATO.LIGA@CENTRAL; S.PKG_CONTRATO.MARCA@CENTRAL(501); S.PKG_CONTRATO.MARCA(2); END;"));
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA@CENTRAL WHERE ID = 501") + u'|' + text("SELECT NOME FROM S.NOTA WHERE ID = 2"),
              QStringLiteral("modo 1|modo 0"));
    EXPECT_FALSE(conn->session().packageState.contains(modo));
    conn->execute(t("BEGIN S.PKG_CONTRATO.LIGA; END;"));
    conn->execute(t("BEGIN S.PKG_CONTRATO.MARCA(2); END;"));
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 2"), QStringLiteral("modo 1"));
    auto proxima = conn->prepare(t("BEGIN S.PKG_CONTRATO.PROXIMA@CENTRAL(:v); END;"));
    proxima->execute();
    EXPECT_EQ(proxima->outValue(0).toLongLong(), 502);
    auto local = conn->prepare(t("BEGIN S.PKG_CONTRATO.PROXIMA(:v); END;"));
    local->execute();
    EXPECT_EQ(local->outValue(0).toLongLong(), 1);
    EXPECT_EQ(conn->nextValues(t("S.SQ_NOTA@CENTRAL"), 1).at(0), 503);

    struct Case {
        const char* sql;
        const char* starts;
    };
    const Case refused[] = {
        {"SELECT COUNT(*) FROM S.NOTA@NENHUM", "ORA-02019"},
        {"BEGIN S.PKG_CONTRATO.LIGA@NENHUM; END;", "ORA-02019"},
        {"SELECT S.SQ_NOTA.NEXTVAL@NENHUM FROM DUAL", "ORA-02019"},
        {"SELECT COUNT(*) FROM S.NAO_HA@CENTRAL", "ORA-00942"},
        {"BEGIN S.PKG_CONTRATO.NAO_HA@CENTRAL; END;", "Rotina "},
        {"SELECT S.SQ_NAO_HA.NEXTVAL@CENTRAL FROM DUAL", "ORA-02289"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.sql);
        const QString e = errorOf(c.sql);
        EXPECT_TRUE(e.startsWith(QString::fromLatin1(c.starts))) << e.toStdString();
    }
    if (GetParam() == Engine::Postgres) conn->execute(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(central.toLower()));
}

TEST_P(BackendContract, TwoWorkstationsLockingTheSameRow)
{
    if (GetParam() == Engine::Sqlite) GTEST_SKIP() << "o arquivo embutido tranca o banco inteiro na transação";
    auto other = open();
    conn->startTransaction();
    conn->execute(t("SELECT ID FROM S.NOTA WHERE ID = 1 FOR UPDATE"));
    other->startTransaction();
    try {
        other->execute(t("SELECT ID FROM S.NOTA WHERE ID = 1 FOR UPDATE NOWAIT"));
        ADD_FAILURE() << "a segunda estação trancou a mesma linha";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00054"))) << e.message().toStdString();
    }
    // Another row is free.
    other->execute(t("SELECT ID FROM S.NOTA WHERE ID = 2 FOR UPDATE NOWAIT"));
    other->rollback();
    conn->rollback();
}

// The other workstation of LockTableKeepsASecondWorkstationOut, a process of its own: locks the
// table of KORVA_LOCK_SCHEMA in its transaction, says so, and commits a moment after it is
// told to let go.
TEST(ServerLockHolder, DISABLED_HoldsTheTable)
{
    const QString schema = qEnvironmentVariable("KORVA_LOCK_SCHEMA");
    if (serverUrl().isEmpty() || schema.isEmpty()) GTEST_SKIP() << "só como a outra estação do teste de LOCK TABLE";
    auto c = openServer(serverUrl(), qEnvironmentVariable("KORVA_PG_PASSWORD"));
    c->registerSchemas({schema});
    c->startTransaction();
    c->execute(QStringLiteral("LOCK TABLE %1.NOTA IN EXCLUSIVE MODE").arg(schema));
    std::cout << "trancada" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    c->commit();
}

// LOCK TABLE keeps a second workstation out until the first one's transaction ends: with
// NOWAIT it is refused at once, otherwise it waits (its wait bounded by its statement time
// limit) and is refused with a message that names the table, its transaction going on; once
// the first one commits it has the lock.
TEST_P(BackendContract, LockTableKeepsASecondWorkstationOut)
{
    if (GetParam() == Engine::Sqlite) GTEST_SKIP() << "o arquivo embutido tranca o banco inteiro na transação";
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_LOCK_SCHEMA"), schema);
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=ServerLockHolder.DISABLED_HoldsTheTable"), QStringLiteral("--gtest_also_run_disabled_tests")});
    QByteArray said;
    QElapsedTimer started;
    started.start();
    while (!said.contains("trancada") && started.elapsed() < 30000 && holder.state() != QProcess::NotRunning)
        if (holder.waitForReadyRead(1000)) said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("trancada")) << said.toStdString() << holder.readAllStandardError().toStdString();

    const int limit = serverStatementTimeout();
    setServerStatementTimeout(3);   // its lock wait: 2 s
    auto other = open();
    setServerStatementTimeout(limit);
    other->startTransaction();
    struct Case {
        const char* sql;
        const char* tables;   // as the message names them
        qint64 fromMs, toMs;
    };
    const Case cases[] = {
        {"LOCK TABLE S.NOTA IN EXCLUSIVE MODE NOWAIT", "S.NOTA", 0, 1000},
        {"LOCK TABLE S.NOTA IN EXCLUSIVE MODE", "S.NOTA", 1500, 2900},
        {"LOCK TABLE S.ITEM, S.NOTA IN SHARE MODE", "S.ITEM, S.NOTA", 1500, 2900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QElapsedTimer waited;
        waited.start();
        try {
            other->execute(t(c.sql));
            ADD_FAILURE() << "a segunda estação trancou a tabela que a primeira tem";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Outra estação está gravando em %1; tente de novo.").arg(t(c.tables).toUpper()));
        }
        EXPECT_GE(waited.elapsed(), c.fromMs);
        EXPECT_LT(waited.elapsed(), c.toMs);
    }
    EXPECT_TRUE(other->inTransaction());
    EXPECT_EQ(other->scalar(t("SELECT COUNT(*) FROM S.NOTA")).toInt(), 3);

    // The first one lets go while the second waits: the second has the lock, its own lock
    // timeout given back.
    holder.write("solta\n");
    holder.waitForBytesWritten(1000);
    QElapsedTimer waited;
    waited.start();
    other->execute(t("LOCK TABLE S.NOTA IN EXCLUSIVE MODE"));
    EXPECT_GE(waited.elapsed(), 400);
    EXPECT_LT(waited.elapsed(), 2000);
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT current_setting('lock_timeout') FROM DUAL")).toString(), QStringLiteral("0"));
    other->rollback();
    EXPECT_TRUE(holder.waitForFinished(10000));
    EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardOutput().toStdString();
}

TEST_P(BackendContract, LoginsAndRoles)
{
    conn->setUserPassword(QStringLiteral("maria"), 12, QStringLiteral("segredo"));
    EXPECT_TRUE(conn->proveLogin(QStringLiteral("MARIA"), QStringLiteral("segredo")));
    EXPECT_FALSE(conn->proveLogin(QStringLiteral("MARIA"), QStringLiteral("errada")));
    EXPECT_FALSE(conn->proveLogin(QStringLiteral("NINGUEM"), QStringLiteral("segredo")));
}

// TABLE(routine(args)) in a FROM: the rows a routine registered in C++ yields, read like a
// table on both engines (joined, filtered, typed, run again with other values), also when the
// routine yields no row, as a list with nothing to show does.
TEST_P(BackendContract, TheRowsOfARoutineAreReadLikeATable)
{
    conn->registerRoutine({schema.toLower() + QStringLiteral(".pkg_contrato.parcelas"), {}, true, false}, [](RoutineCall& c) {
        c.columns = {QStringLiteral("NOTA"), QStringLiteral("PARCELA"), QStringLiteral("VALOR"), QStringLiteral("VENCIMENTO"),
                     QStringLiteral("OBS")};
        c.kinds = {FieldKind::Integer, FieldKind::Integer, FieldKind::Decimal, FieldKind::DateTime, FieldKind::Text};
        const qint64 nota = c.args.at(0).toLongLong();
        const qint64 parcelas = c.args.at(1).toLongLong();
        for (qint64 i = 1; i <= parcelas; ++i)
            c.rows.push_back({QVariant(nota), QVariant(i), QVariant(10.5 * double(i)),
                              QVariant(QDateTime(QDate(2024, 1, 31).addMonths(int(i)), QTime(0, 0))),
                              i == 1 ? QVariant() : QVariant(QStringLiteral("parcela %1").arg(i))});
        return QVariant();
    });
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) || '/' || SUM(P.VALOR) FROM TABLE(S.PKG_CONTRATO.PARCELAS(1, 3)) P", "3/63"},
        {"SELECT LISTAGG(N.NOME || ':' || P.PARCELA, ';') WITHIN GROUP (ORDER BY P.PARCELA DESC)"
         " FROM S.NOTA N, TABLE(S.PKG_CONTRATO.PARCELAS(:1 + 1, 2)) P WHERE P.NOTA = N.ID",
         "Beta:2;Beta:1"},
        {"SELECT TO_CHAR(P.VENCIMENTO, 'DD/MM/YYYY') || ' ' || TO_CHAR(P.VALOR, 'FM990D00') || ' ' || NVL(P.OBS, '-')"
         " FROM TABLE(S.PKG_CONTRATO.PARCELAS(1, 3)) P WHERE P.PARCELA = 2",
         "31/03/2024 21,00 parcela 2"},
        {"SELECT COUNT(*) FROM TABLE(S.PKG_CONTRATO.PARCELAS(1, 3)) P WHERE P.OBS IS NULL AND P.VENCIMENTO < DATE '2024-03-01'", "1"},
        // No row: the columns still compare with numbers, dates and texts.
        {"SELECT COUNT(*) FROM S.NOTA N, TABLE(S.PKG_CONTRATO.PARCELAS(1, 0)) P"
         " WHERE P.NOTA = N.ID AND P.VALOR > 0 AND P.VENCIMENTO > N.DATA AND P.OBS <> N.NOME",
         "0"},
        {"SELECT NVL(MAX(TO_CHAR(P.VALOR, 'FM990D00') || TO_CHAR(P.VENCIMENTO, 'DD/MM/YYYY')), 'nenhuma')"
         " FROM TABLE(S.PKG_CONTRATO.PARCELAS(1, 0)) P",
         "nenhuma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        std::vector<QVariant> values;
        if (QByteArray(c.sql).contains(":1")) values.push_back(1);
        try {
            EXPECT_EQ(text(c.sql, values), QString::fromUtf8(c.expected));
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    // The same statement again with other values reads the routine's new rows, named and typed alike.
    auto st = conn->prepare(t("SELECT * FROM TABLE(S.PKG_CONTRATO.PARCELAS(:1, :2)) ORDER BY 2"));
    for (int run : {2, 0, 4}) {
        SCOPED_TRACE(run);
        st->bind(0, 7);
        st->bind(1, run);
        st->execute();
        ASSERT_EQ(st->columnCount(), 5);
        EXPECT_EQ(st->columnName(0), QStringLiteral("NOTA"));
        EXPECT_EQ(st->columnName(3), QStringLiteral("VENCIMENTO"));
        int rows = 0;
        while (st->next()) {
            ++rows;
            EXPECT_EQ(st->columnKind(1), FieldKind::Integer);
            EXPECT_EQ(st->columnKind(3), FieldKind::DateTime);
            EXPECT_EQ(st->asInt64(0), 7);
            EXPECT_EQ(st->asInt64(1), rows);
            EXPECT_DOUBLE_EQ(st->asDouble(2), 10.5 * rows);
            EXPECT_EQ(st->value(3).toDateTime(), QDateTime(QDate(2024, 1, 31).addMonths(rows), QTime(0, 0)));
        }
        EXPECT_EQ(rows, run);
        st->reset();
    }
}

// A computed column without alias is named by its text, however long: the server keeps only
// 63 bytes of a name, so a long one was cut there and fieldByName of its text failed, and two
// that differ only after those bytes came back with one name.
TEST_P(BackendContract, LongComputedColumnsKeepTheirWholeText)
{
    struct Case {
        const char* expression;
        const char* name;
        const char* value;   // of note 1
    };
    const Case cases[] = {
        {"NVL(NOME, 'sem nome informado pelo usuário') || ' / ' || TO_CHAR(VALOR, 'FM9G990D00')",
         "NVL(NOME,'sem nome informado pelo usuário')||' / '||TO_CHAR(VALOR,'FM9G990D00')", "Alfa / 10,50"},
        // The same first 63 bytes as the one before.
        {"NVL(NOME, 'sem nome informado pelo usuário') || ' / ' || TO_CHAR(VALOR, 'FM9G990D000')",
         "NVL(NOME,'sem nome informado pelo usuário')||' / '||TO_CHAR(VALOR,'FM9G990D000')", "Alfa / 10,500"},
        // 61 characters, 68 bytes.
        {"DECODE(NOME, 'Alfa', 'Ação', 'Beta', 'Atenção é', 'Não é nenhuma')",
         "DECODE(NOME,'Alfa','Ação','Beta','Atenção é','Não é nenhuma')", "Ação"},
        {"NVL(NOME, '-')", "NVL(NOME,'-')", "Alfa"},
    };
    QStringList columns{QStringLiteral("ID")};
    for (const Case& c : cases) columns << QString::fromUtf8(c.expression);
    const QString sql = t("SELECT %1 FROM S.NOTA WHERE ID = 1").arg(columns.join(QLatin1String(", ")));

    auto st = conn->prepare(sql);
    st->execute();
    ASSERT_TRUE(st->next());
    ASSERT_EQ(st->columnCount(), int(std::size(cases)) + 1);
    EXPECT_EQ(st->columnName(0), QStringLiteral("ID"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].expression);
        EXPECT_EQ(st->columnName(int(i) + 1), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(st->asString(int(i) + 1), QString::fromUtf8(cases[i].value));
    }
    st.reset();

    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    Query q;
    q.setDatabaseName(db.alias());
    q.setSql(sql);
    q.open();
    ASSERT_FALSE(q.eof());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        try {
            EXPECT_EQ(q.fieldByName(QString::fromUtf8(c.name)).asString(), QString::fromUtf8(c.value));
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    q.close();
    db.close();
}

// A query keeps the rows packed; what it gives back is what the statement gives, cell by cell.
TEST_P(BackendContract, AQueryReadsWhatTheStatementReads)
{
    conn->execute(t("INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (4, 'Ção ü', 123456789012.25,"
                    " TO_DATE('29/02/2024 23:59:58', 'DD/MM/YYYY HH24:MI:SS'))"));
    conn->execute(t("INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (5, ' ', 3, DATE '1899-12-30')"));
    const char* sql = "SELECT ID, NOME, VALOR, DATA, NOME || '/' || ID JUNTO, DATA + 1 AMANHA FROM S.NOTA ORDER BY ID";
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    Query q;
    q.setDatabaseName(db.alias());
    q.setSql(t(sql));
    q.open();
    auto st = conn->prepare(t(sql));
    st->execute();
    int rows = 0;
    for (q.first(); !q.eof(); q.next(), ++rows) {
        ASSERT_TRUE(st->next());
        for (int c = 0; c < st->columnCount(); ++c) {
            SCOPED_TRACE(QStringLiteral("linha %1, coluna %2").arg(rows).arg(st->columnName(c)).toStdString());
            const Field& f = q.fieldByName(st->columnName(c));
            EXPECT_EQ(f.isNull(), st->isNull(c));
            EXPECT_EQ(f.value(), st->value(c));
            EXPECT_EQ(f.asString(), q.fieldByName(st->columnName(c)).asString());
        }
    }
    EXPECT_FALSE(st->next());
    EXPECT_EQ(rows, 5);
    q.locate(QStringLiteral("ID"), 4);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Ção ü"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("VALOR")).asFloat(), 123456789012.25);
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("AMANHA")).asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(23, 59, 58)));
    q.close();
    db.close();
}

// A parameter given no value but a kind (a list's optional filter): "all rows" on both
// engines, never a server that cannot tell the NULL's type.
TEST_P(BackendContract, ANullParameterOfAKnownKindFiltersNothing)
{
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    struct Case {
        FieldKind kind;
        const char* column;
    };
    for (const Case& c : {Case{FieldKind::Float, "ID"}, Case{FieldKind::Integer, "VALOR"}, Case{FieldKind::DateTime, "DATA"}}) {
        SCOPED_TRACE(c.column);
        Query q;
        q.setDatabaseName(db.alias());
        q.setSql(t("SELECT ID FROM S.NOTA WHERE (:P IS NULL OR %1 = :P) ORDER BY ID").arg(QString::fromLatin1(c.column)));
        q.paramByName(QStringLiteral("P")).setKind(c.kind);
        q.paramByName(QStringLiteral("P")).clear();
        q.open();
        EXPECT_EQ(q.recordCount(), 3);
        q.close();
    }
    db.close();
}

// Two workstations read one invoice; the first saves. What the second's save does depends on
// what the first changed: another user's change is never overwritten in silence.
TEST_P(BackendContract, ASaveOverAChangeOfAnotherUserIsRefused)
{
    struct Case {
        const char* name;
        const char* otherUser;   // what the first workstation wrote meanwhile (nothing: "")
        bool refused;
        const char* message;
    };
    const Case cases[] = {
        {"ninguém mexeu", "", false, ""},
        {"o mesmo campo", "UPDATE S.NOTA SET VALOR = 99 WHERE ID = 1", true, "alterado por outro usuário depois de lido (campo VALOR)"},
        {"outro campo que a gravação escreve", "UPDATE S.NOTA SET NOME = 'Outro' WHERE ID = 1", true, "(campo NOME)"},
        {"o mesmo valor que esta gravação escreve", "UPDATE S.NOTA SET VALOR = 20 WHERE ID = 1", false, ""},
        {"um campo que a gravação não escreve", "UPDATE S.NOTA SET DATA = DATE '2025-01-01' WHERE ID = 1", false, ""},
        {"a nota excluída", "BEGIN DELETE FROM S.ITEM WHERE NOTA = 1; DELETE FROM S.NOTA WHERE ID = 1; END;", true,
         "excluído por outro usuário"},
    };
    auto other = open();
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->execute(t("BEGIN DELETE FROM S.ITEM WHERE NOTA = 1; DELETE FROM S.NOTA WHERE ID = 1;"
                        " INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (1, 'Alfa', 10.5, DATE '2024-03-31'); END;"));
        Query q;
        UpdateSql up;
        q.setDatabaseName(db.alias());
        q.setSql(t("SELECT ID, NOME, VALOR, DATA FROM S.NOTA WHERE ID = 1"));
        up.modifySQL().setText(t("UPDATE S.NOTA SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
        up.checkSQL().setText(t("SELECT NOME, VALOR FROM S.NOTA WHERE ID = :OLD_ID FOR UPDATE"));
        q.setUpdateObject(&up);
        q.setCachedUpdates(true);
        q.open();
        if (*c.otherUser) other->execute(t(c.otherUser));
        q.edit();
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(20);
        QString error;
        try {
            q.applyUpdates();
            q.commitUpdates();
        } catch (const ChangedByAnotherUser& e) {
            error = e.message();
        }
        EXPECT_EQ(!error.isEmpty(), c.refused) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_FALSE(conn->inTransaction());
        if (c.refused) {
            // Nothing written, and the change stays pending for the user.
            EXPECT_TRUE(q.updatesPending());
            if (QString::fromUtf8(c.otherUser).startsWith(QLatin1String("UPDATE"))) {
                EXPECT_NE(text("SELECT VALOR FROM S.NOTA WHERE ID = 1"), QStringLiteral("20"));
            }
        } else {
            EXPECT_EQ(text("SELECT VALOR FROM S.NOTA WHERE ID = 1"), QStringLiteral("20"));
        }
        q.close();
    }
    db.close();
}

// No check statement: every column the modify statement writes is compared, whatever the
// expression it is written with, for a save through the cache and for a post written at once.
TEST_P(BackendContract, EveryColumnASaveWritesIsCheckedWhateverItsExpression)
{
    struct Case {
        const char* name;
        const char* modify;      // the update object's (S.NOTA read as ID, NOME, VALOR, DATA)
        const char* otherUser;   // what another workstation wrote meanwhile
        bool remove;             // the save deletes the row instead of typing NOME
        const char* refusedField;   // "": saved
    };
    const Case cases[] = {
        {"NVL com outro valor", "UPDATE S.NOTA SET NOME = :NOME, VALOR = NVL(:VALOR, 0) WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET VALOR = 11 WHERE ID = 1", false, "VALOR"},
        {"ROUND com outro valor", "UPDATE S.NOTA N SET N.NOME = :NOME, N.VALOR = ROUND(:VALOR, 2) WHERE N.ID = :OLD_ID",
         "UPDATE S.NOTA SET VALOR = 11 WHERE ID = 1", false, "VALOR"},
        {"constante sobre outra data", "UPDATE S.NOTA SET NOME = :NOME, DATA = DATE '2025-01-01' WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET DATA = DATE '2024-06-01' WHERE ID = 1", false, "DATA"},
        {"NVL: o outro gravou o que esta gravação escreve", "UPDATE S.NOTA SET NOME = :NOME, VALOR = NVL(:VALOR, 0) WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET VALOR = 10.5, NOME = 'Novo' WHERE ID = 1", false, ""},
        {"DECODE de um campo mudado", "UPDATE S.NOTA SET NOME = DECODE(:NOME, 'x', NULL, :NOME), VALOR = :VALOR WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET NOME = 'Gama' WHERE ID = 1", false, "NOME"},
        {"coluna que a gravação não escreve", "UPDATE S.NOTA SET NOME = :NOME, VALOR = NVL(:VALOR, 0) WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET DATA = DATE '2024-06-01' WHERE ID = 1", false, ""},
        {"exclusão de uma linha mudada", "UPDATE S.NOTA SET NOME = :NOME, VALOR = NVL(:VALOR, 0) WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET VALOR = 11 WHERE ID = 1", true, "VALOR"},
        {"exclusão sem mudança", "UPDATE S.NOTA SET NOME = :NOME, VALOR = NVL(:VALOR, 0) WHERE ID = :OLD_ID",
         "UPDATE S.NOTA SET DATA = DATE '2024-06-01' WHERE ID = 1", true, ""},
    };
    auto other = open();
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    for (const bool cached : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cached ? " (cache)" : " (direto)"));
            conn->execute(t("BEGIN DELETE FROM S.ITEM WHERE NOTA = 1; DELETE FROM S.NOTA WHERE ID = 1;"
                            " INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (1, 'Alfa', 10.5, DATE '2024-03-31'); END;"));
            Query q;
            UpdateSql up;
            q.setDatabaseName(db.alias());
            q.setSql(t("SELECT ID, NOME, VALOR, DATA FROM S.NOTA WHERE ID = 1"));
            up.modifySQL().setText(t(c.modify));
            up.deleteSQL().setText(t("DELETE FROM S.NOTA WHERE ID = :OLD_ID"));
            q.setUpdateObject(&up);
            q.setCachedUpdates(cached);
            q.open();
            other->execute(t(c.otherUser));
            const QString error = alteraOuExclui(q, c.remove, cached, [&q] {
                q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Novo"));
            });
            EXPECT_FALSE(conn->inTransaction());
            const QString stored = text("SELECT NVL(NOME, '-') || '/' || COUNT(*) OVER () FROM S.NOTA WHERE ID = 1");
            if (!*c.refusedField) {
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                EXPECT_EQ(stored, c.remove ? QString() : QStringLiteral("Novo/1"));
                continue;
            }
            EXPECT_TRUE(error.startsWith(QStringLiteral("O registro foi alterado por outro usuário depois de lido (campo %1);")
                                             .arg(QString::fromLatin1(c.refusedField))))
                << error.toStdString();
            EXPECT_FALSE(stored.startsWith(QLatin1String("Novo"))) << "nothing written";
            EXPECT_FALSE(stored.isEmpty()) << "nothing deleted";
            if (c.remove)
                continue;
            // The user's typing stays: pending in the cache, or the row still in edit.
            if (cached)
                EXPECT_TRUE(q.updatesPending());
            else
                EXPECT_EQ(q.state(), DatasetState::Edit);
            EXPECT_EQ(q.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Novo"));
        }
    }
    db.close();
}

// A column read with a default for its stored null (NVL of the row's and another table's value):
// declared so, the stored null is what was read and the row saves and deletes; undeclared, the
// default reads as another user's value; declared, a value another user stored is still refused.
TEST_P(BackendContract, AFieldReadWithADefaultForItsNullIsNotAnotherUsersChange)
{
    struct Case {
        const char* name;
        bool declared;
        const char* otherUser;   // what another workstation wrote meanwhile ("": nothing)
        bool remove;
        const char* refusedField;   // "": saved
    };
    const Case cases[] = {
        {"declarado, alteração", true, "", false, ""},
        {"declarado, exclusão", true, "", true, ""},
        {"não declarado, alteração", false, "", false, "NOME"},
        {"não declarado, exclusão", false, "", true, "NOME"},
        {"declarado, outro gravou um nome", true, "UPDATE S.NOTA SET NOME = 'Outro' WHERE ID = 1", false, "NOME"},
    };
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    auto other = open();
    for (const bool cached : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (cached ? " (cache)" : " (direto)"));
            conn->execute(t("BEGIN DELETE FROM S.ITEM WHERE NOTA = 1; DELETE FROM S.NOTA WHERE ID = 1;"
                            " INSERT INTO S.NOTA (ID, NOME, VALOR, DATA) VALUES (1, NULL, 10.5, DATE '2024-03-31'); END;"));
            Query q;
            UpdateSql up;
            q.setDatabaseName(db.alias());
            q.setSql(t("SELECT ID, NVL(NOME, 'Padrão') NOME, VALOR, DATA FROM S.NOTA WHERE ID = 1"));
            up.modifySQL().setText(t("UPDATE S.NOTA SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
            up.deleteSQL().setText(t("DELETE FROM S.NOTA WHERE ID = :OLD_ID"));
            if (c.declared) up.setDefaultedFields({QStringLiteral("nome")});
            q.setUpdateObject(&up);
            q.setCachedUpdates(cached);
            q.open();
            if (*c.otherUser) other->execute(t(c.otherUser));
            const QString error = alteraOuExclui(q, c.remove, cached, [&q] {
                q.fieldByName(QStringLiteral("VALOR")).setAsFloat(20);
            });
            EXPECT_FALSE(conn->inTransaction());
            const QString stored = text("SELECT NVL(NOME, '-') || '/' || VALOR FROM S.NOTA WHERE ID = 1");
            if (!*c.refusedField) {
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
                EXPECT_EQ(stored, c.remove ? QString() : QStringLiteral("Padrão/20"));
                continue;
            }
            EXPECT_TRUE(error.contains(QStringLiteral("(campo %1)").arg(QString::fromLatin1(c.refusedField)))) << error.toStdString();
            EXPECT_FALSE(stored.isEmpty()) << "nothing deleted";
            EXPECT_FALSE(stored.endsWith(QLatin1String("/20"))) << "nothing written";
        }
    }
    db.close();
}

// A window saving its row again after its own save: the cache holds NULL where NVL(:X, 0)
// stored 0 and the value as typed where ROUND stored it rounded, which is no other user's change.
TEST_P(BackendContract, SavingAgainOverWhatTheExpressionsStoredIsNoConflict)
{
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    Query q;
    UpdateSql up;
    q.setDatabaseName(db.alias());
    q.setSql(t("SELECT ID, NOME, VALOR, DATA FROM S.NOTA WHERE ID = 3"));
    up.modifySQL().setText(t("UPDATE S.NOTA SET NOME = NVL(:NOME, 'sem nome'), VALOR = ROUND(NVL(:VALOR, 0) * 3, 2),"
                             " DATA = NVL(:DATA, DATE '2024-01-01') WHERE ID = :OLD_ID"));
    q.setUpdateObject(&up);
    q.setCachedUpdates(true);
    q.open();
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        q.edit();
        if (save == 0)
            q.fieldByName(QStringLiteral("VALOR")).setAsFloat(1.111);
        else
            q.fieldByName(QStringLiteral("NOME")).setAsString(save == 1 ? QString() : QStringLiteral("Nome"));
        EXPECT_NO_THROW(q.applyUpdates());
        q.commitUpdates();
    }
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 3"), QStringLiteral("Nome"));
    EXPECT_DOUBLE_EQ(conn->scalar(t("SELECT VALOR FROM S.NOTA WHERE ID = 3")).toDouble(), 3.33);
    q.close();
    db.close();
}

// The window saves the same invoice again: what the columns did to its last values (a
// NUMBER(15,2) rounds, a DATE drops the milliseconds) is no other user's change.
TEST_P(BackendContract, SavingTheSameRowAgainIsNoConflict)
{
    Database db(QStringLiteral("Contrato_%1").arg(getpid()));
    db.adopt(conn.get());
    Query q;
    UpdateSql up;
    q.setDatabaseName(db.alias());
    q.setSql(t("SELECT ID, NOME, VALOR, DATA FROM S.NOTA WHERE ID = 1"));
    up.modifySQL().setText(t("UPDATE S.NOTA SET NOME = :NOME, VALOR = :VALOR, DATA = :DATA WHERE ID = :OLD_ID"));
    up.checkSQL().setText(t("SELECT NOME, VALOR, DATA FROM S.NOTA WHERE ID = :OLD_ID FOR UPDATE"));
    q.setUpdateObject(&up);
    q.setCachedUpdates(true);
    q.open();
    for (int save = 0; save < 3; ++save) {
        SCOPED_TRACE(save);
        q.edit();
        q.fieldByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Nome %1").arg(save));
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(20.004 + save);
        q.fieldByName(QStringLiteral("DATA")).setAsDateTime(QDateTime(QDate(2024, 5, 2), QTime(10, 11, 12, 987)));
        EXPECT_NO_THROW(q.applyUpdates());
        q.commitUpdates();
    }
    EXPECT_EQ(text("SELECT NOME || '/' || VALOR FROM S.NOTA WHERE ID = 1"), QStringLiteral("Nome 2/22"));
    q.close();
    db.close();
}

// On the server the check locks the row: a second save waits for the first and then sees its
// change, instead of both reading the old row and the last one winning.
TEST_P(BackendContract, TwoSavesAtOnceOnTheServerOneWaitsAndIsRefused)
{
    if (GetParam() == Engine::Sqlite) GTEST_SKIP() << "o arquivo embutido tranca o banco inteiro na transação";
    auto other = open();
    Database first(QStringLiteral("Primeira_%1").arg(getpid())), second(QStringLiteral("Segunda_%1").arg(getpid()));
    first.adopt(conn.get());
    second.adopt(other.get());
    auto editor = [&](Database& db, Query& q, UpdateSql& up, double valor) {
        q.setDatabaseName(db.alias());
        q.setSql(t("SELECT ID, NOME, VALOR FROM S.NOTA WHERE ID = 1"));
        up.modifySQL().setText(t("UPDATE S.NOTA SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
        up.checkSQL().setText(t("SELECT NOME, VALOR FROM S.NOTA WHERE ID = :OLD_ID FOR UPDATE"));
        q.setUpdateObject(&up);
        q.setCachedUpdates(true);
        q.open();
        q.edit();
        q.fieldByName(QStringLiteral("VALOR")).setAsFloat(valor);
    };
    Query q1, q2;
    UpdateSql up1, up2;
    editor(first, q1, up1, 30);
    editor(second, q2, up2, 40);
    first.startTransaction();
    q1.applyUpdates();   // holds the row until the commit
    QString secondError;
    std::thread secondSave([&] {
        try {
            q2.applyUpdates();
        } catch (const Error& e) {
            secondError = e.message();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    first.commit();
    secondSave.join();
    EXPECT_TRUE(secondError.contains(QStringLiteral("alterado por outro usuário"))) << secondError.toStdString();
    EXPECT_EQ(text("SELECT VALOR FROM S.NOTA WHERE ID = 1"), QStringLiteral("30"));
    q1.close();
    q2.close();
    first.close();
    second.close();
}

// Reads over tables the caller does not write (Connection::KnownReads): on a server the same
// read is answered once, and never after the connection wrote the table (at once, queued, or
// undone by a rollback); on the file every read runs. Both engines give the same rows.
TEST_P(BackendContract, KnownReadsAnswerOnceUntilTheirTableIsWritten)
{
    const bool server = GetParam() == Engine::Postgres;
    const auto trips = [&] { return server ? serverRoundTrips(*conn) : 0; };
    const char* const nome = "SELECT NOME FROM S.NOTA WHERE ID = :1";
    Connection::KnownReads known(*conn, {schema.toLower() + QStringLiteral(".nota")});
    EXPECT_EQ(text(nome, {1}), QStringLiteral("Alfa"));
    qint64 before = trips();
    EXPECT_EQ(text(nome, {1}), QStringLiteral("Alfa"));
    EXPECT_EQ(text(nome, {2}), QStringLiteral("Beta")) << "other values, another read";
    EXPECT_EQ(text("SELECT COUNT(*) FROM S.ITEM WHERE NOTA = :1", {1}), QStringLiteral("2"));
    conn->execute(t("UPDATE S.ITEM SET QTDE = 4 WHERE NOTA = 1 AND ITEM = 1"));   // not a known table
    EXPECT_EQ(text(nome, {2}), QStringLiteral("Beta"));
    if (server) EXPECT_EQ(trips() - before, 3) << "the second reads of 1 and of 2 answered without the server";

    conn->execute(t("UPDATE S.NOTA SET NOME = 'Alfa2' WHERE ID = 1"));
    EXPECT_EQ(text(nome, {1}), QStringLiteral("Alfa2")) << "a write to the table drops what was read";
    conn->startTransaction();
    EXPECT_EQ(text(nome, {1}), QStringLiteral("Alfa2"));
    auto queued = conn->prepare(t("UPDATE S.NOTA SET NOME = 'Fila' WHERE ID = 1"));
    queued->executeQueued();
    EXPECT_EQ(text(nome, {1}), QStringLiteral("Fila")) << "a queued write drops it too";
    conn->rollback();
    EXPECT_EQ(text(nome, {1}), QStringLiteral("Alfa2")) << "and so does a rollback";
    conn->execute(t("BEGIN UPDATE S.NOTA SET NOME = 'Bloco' WHERE ID = 2; END;"));
    EXPECT_EQ(text(nome, {2}), QStringLiteral("Bloco")) << "a block";
    before = trips();
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = :1 FOR UPDATE", {2}), QStringLiteral("Bloco"));
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = :1 FOR UPDATE", {2}), QStringLiteral("Bloco"));
    if (server) EXPECT_EQ(trips() - before, 2) << "a read that locks is sent each time";
}

// Statements queued to travel with the next one (Statement::executeQueued): read by what runs
// after them, one round trip on a server for many, and a failure or a refused answer fails the
// statement they travelled with and undoes them all, while the transaction goes on.
TEST_P(BackendContract, QueuedStatementsTravelWithTheNextAndFailTogether)
{
    const bool server = GetParam() == Engine::Postgres;
    const auto queue = [&](const char* sql, const std::vector<QVariant>& values, std::function<void(Statement&)> answered = {}) {
        auto st = conn->prepare(t(sql));
        for (size_t i = 0; i < values.size(); ++i) st->bind(int(i), values[i]);
        st->executeQueued(std::move(answered));   // the statement goes at once: the queue keeps what it needs
    };
    const auto exactlyOne = [](Statement& written) {
        if (written.rowsAffected() != 1) throw ChangedByAnotherUser(QStringLiteral("linha não encontrada"), written.sql());
    };
    const QString count = t("SELECT COUNT(*) FROM S.NOTA WHERE ID BETWEEN 10 AND 29");

    // Outside a transaction a queued statement runs at once, and is answered before it returns.
    bool answered = false;
    queue("UPDATE S.NOTA SET NOME = 'Fora' WHERE ID = 3", {}, [&](Statement& w) { answered = w.rowsAffected() == 1; });
    EXPECT_TRUE(answered);

    conn->startTransaction();
    conn->execute(t("UPDATE S.NOTA SET NOME = 'Antes' WHERE ID = 2"));
    const qint64 before = server ? serverRoundTrips(*conn) : 0;
    for (int id = 10; id < 13; ++id) queue("INSERT INTO S.NOTA (ID, NOME) VALUES (:1, 'Fila')", {id}, exactlyOne);
    QVariant read;
    queue("SELECT NOME FROM S.NOTA WHERE ID = 1 FOR UPDATE", {}, [&](Statement& row) {
        if (row.next()) read = row.value(0);
    });
    EXPECT_EQ(conn->scalar(count).toInt(), 3) << "what runs next reads what was queued before it";
    EXPECT_EQ(read.toString(), QStringLiteral("Alfa"));
    if (server) EXPECT_EQ(serverRoundTrips(*conn) - before, 1) << "the queued statements and the read in one round trip";

    // An answer refused at the send (a row another workstation deleted): the writes sent with
    // it are undone (on the file each ran at once, and the refusal came from it), what ran
    // before them stays, and the transaction goes on.
    EXPECT_THROW(
        {
            queue("UPDATE S.NOTA SET NOME = 'Nova' WHERE ID = 11", {}, exactlyOne);
            queue("UPDATE S.NOTA SET NOME = 'Nova' WHERE ID = 999", {}, exactlyOne);
            conn->sendQueuedWrites();
        },
        ChangedByAnotherUser);
    if (server) EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 11"), QStringLiteral("Fila"));
    conn->execute(t("UPDATE S.NOTA SET NOME = 'Fila' WHERE ID = 11"));
    EXPECT_EQ(text("SELECT NOME FROM S.NOTA WHERE ID = 2"), QStringLiteral("Antes"));

    // The commit sends what is queued; a rollback drops it.
    queue("INSERT INTO S.NOTA (ID, NOME) VALUES (13, 'Fila')", {}, exactlyOne);
    conn->commit();
    EXPECT_EQ(conn->scalar(count).toInt(), 4);
    conn->startTransaction();
    queue("INSERT INTO S.NOTA (ID, NOME) VALUES (14, 'Fila')", {}, exactlyOne);
    conn->rollback();
    EXPECT_EQ(conn->scalar(count).toInt(), 4);

    // A queued write that fails in the round trip of another statement: that statement fails
    // with the write's error (on the file the write itself, run at once). Its caller may take
    // the error for its own and go on: on the server every later statement and the commit of
    // the transaction fail until it is rolled back, so nothing of it is committed without the write.
    conn->startTransaction();
    conn->execute(t("INSERT INTO S.NOTA (ID, NOME) VALUES (15, 'Fila')"));
    QString error;
    try {
        queue("INSERT INTO S.NOTA (ID, NOME) VALUES (20, 'Fila')", {}, exactlyOne);
        queue("INSERT INTO S.NOTA (ID, NOME) VALUES (1, 'Repetida')", {}, exactlyOne);
        conn->scalar(count);
    } catch (const Error& e) {
        error = e.message();
    }
    EXPECT_TRUE(error.startsWith(QLatin1String("ORA-00001"))) << error.toStdString();
    if (server) {
        try {
            conn->scalar(count);
            ADD_FAILURE() << "a transaction that lost a write went on";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Uma gravação anterior desta transação falhou"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("ORA-00001"))) << e.message().toStdString();
        }
        EXPECT_THROW(conn->commit(), Error);
        EXPECT_FALSE(conn->inTransaction());
    }
    conn->rollback();
    EXPECT_EQ(conn->scalar(count).toInt(), 4);

    // A refused answer at the commit leaves the transaction open, to be rolled back.
    conn->startTransaction();
    conn->execute(t("INSERT INTO S.NOTA (ID, NOME) VALUES (16, 'Fila')"));
    EXPECT_THROW(
        {
            queue("UPDATE S.NOTA SET NOME = 'Nova' WHERE ID = 999", {}, exactlyOne);
            conn->commit();
        },
        ChangedByAnotherUser);
    EXPECT_TRUE(conn->inTransaction());
    conn->rollback();
    EXPECT_EQ(conn->scalar(count).toInt(), 4);

    // Values of a sequence taken at once: distinct, increasing, never given back.
    conn->execute(t("CREATE SEQUENCE S.SQ_FILA START WITH 5"));
    conn->startTransaction();
    const std::vector<qint64> values = conn->nextValues(t("S.SQ_FILA"), 4);
    conn->rollback();
    ASSERT_EQ(values.size(), 4u);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_GT(values[i], values[i - 1]);
    EXPECT_GT(conn->scalar(t("SELECT S.SQ_FILA.NEXTVAL FROM DUAL")).toLongLong(), values.back());
}

// No server needed: the address is refused before any connection is tried.
TEST(ServerAddress, APasswordInTheAddressIsRefused)
{
    for (const char* address : {"postgresql://korva:segredo@127.0.0.1:1/korva", "postgresql://korva@127.0.0.1:1/korva?password=segredo"}) {
        SCOPED_TRACE(address);
        try {
            openServer(QString::fromLatin1(address));
            ADD_FAILURE() << "aberto";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não pode conter a senha"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String("segredo")));
        }
    }
    EXPECT_FALSE(isServerAddress(QStringLiteral("/tmp/korva.db")));
    EXPECT_TRUE(isServerAddress(QStringLiteral("postgresql://korva@servidor/empresa1")));
}

// A password in any shape of address is refused and never shown, neither by the refusal nor
// by the address as shown: one holding "/", "@", "?" or "%", unencoded or encoded.
TEST(ServerAddress, NoShapeOfAddressShowsItsPassword)
{
    const char* const addresses[] = {
        "postgresql://korva:se/gredo@127.0.0.1:1/korva",      "postgresql://korva:se@gredo@127.0.0.1:1/korva",
        "postgresql://korva:se?gredo@127.0.0.1:1/korva",      "postgresql://korva:se%gredo@127.0.0.1:1/korva",
        "postgresql://korva:se%2Fgredo@127.0.0.1:1/korva",    "postgres://korva:segredo@[::1]:1/korva",
        "postgresql://korva@127.0.0.1:1/korva?password=se%gredo", "postgresql://korva@127.0.0.1:1/korva?sslmode=disable&PASSWORD=segredo",
    };
    for (const char* a : addresses) {
        SCOPED_TRACE(a);
        const QString address = QString::fromLatin1(a);
        EXPECT_FALSE(addressForDisplay(address).contains(QLatin1String("gredo"))) << addressForDisplay(address).toStdString();
        try {
            openServer(address);
            ADD_FAILURE() << "aberto";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("não pode conter a senha"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String("gredo"))) << e.message().toStdString();
        }
    }
    // A stray "%" elsewhere is an invalid address, said in Portuguese.
    try {
        openServer(QStringLiteral("postgresql://korva@127.0.0.1:1/ko%rva"));
        ADD_FAILURE() << "aberto";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Endereço de servidor inválido: postgresql://korva@127.0.0.1:1/ko%rva")))
            << e.message().toStdString();
    }
    // The port's colon and an "@" in a parameter are no password.
    EXPECT_EQ(addressForDisplay(QStringLiteral("postgresql://korva@servidor:5432/empresa1")),
              QStringLiteral("postgresql://korva@servidor:5432/empresa1"));
}

// Failures at the start said in Portuguese with what to do, libpq's words after them.
TEST(ServerAddress, FailuresAtTheStartSayWhatToDo)
{
    struct Case {
        const char* libpq;
        const char* says;
    };
    const Case cases[] = {
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server running on that host and "
         "accepting TCP/IP connections?",
         "nenhum servidor respondeu nesse endereço e porta"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication failed for user \"korva\"",
         "o servidor recusou a senha do usuário korva; confira a senha da instalação (DATABASE_PASSWORD)"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  database \"empresa9\" does not exist",
         "o banco de dados empresa9 não existe nesse servidor"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: server does not support SSL, but SSL was required",
         "o servidor não aceita conexões cifradas (SSL)"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: fe_sendauth: no password supplied",
         "o servidor pede uma senha e nenhuma foi dada"},
        {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  role \"outro\" does not exist",
         "o usuário outro não existe nesse servidor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.libpq);
        const QString m = connectionFailure(QStringLiteral("postgresql://korva@127.0.0.1/empresa9"), QString::fromUtf8(c.libpq));
        EXPECT_TRUE(m.startsWith(QStringLiteral("Não foi possível conectar ao servidor de banco de dados "
                                                "postgresql://korva@127.0.0.1/empresa9: ")
                                 + QString::fromUtf8(c.says)))
            << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral("Mensagem do servidor, para o administrador: ") + QString::fromUtf8(c.libpq).simplified()))
            << m.toStdString();
    }
}

// The same, from the server itself: a port nobody listens on, a database that does not exist,
// SSL asked of a server without it.
TEST(ServerAddress, FailuresOfARealServerAreSaidInPortuguese)
{
    if (serverUrl().isEmpty()) GTEST_SKIP() << "KORVA_PG_URL não definido: os casos do servidor PostgreSQL ficam de fora";
    const QString url = serverUrl();
    const qsizetype slash = url.lastIndexOf(u'/');
    struct Case {
        QString address;
        const char* says;
    };
    const Case cases[] = {
        {QStringLiteral("postgresql://korva@127.0.0.1:1/korva"), "nenhum servidor respondeu nesse endereço e porta"},
        {url.left(slash + 1) + QStringLiteral("korva_nao_existe"), "o banco de dados korva_nao_existe não existe nesse servidor"},
        {url + (url.contains(u'?') ? u'&' : u'?') + QStringLiteral("sslmode=require"), "o servidor não aceita conexões cifradas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        try {
            openServer(c.address, qEnvironmentVariable("KORVA_PG_PASSWORD"));
            ADD_FAILURE() << "aberto";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Mensagem do servidor, para o administrador: "))) << e.message().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, BackendContract, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName);

} // namespace
