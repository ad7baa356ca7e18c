/*
 * Builds a four-row table and an open query over it for tests that need real data. SetUp creates
 * and fills the table, writes the window rights, and gives the update object its statements before
 * q opens with cached updates. The helpers work straight on the connection, so they see the stored
 * rows and not the edits q may hold. Row counts and statement texts expected by the tests depend
 * on these rows and on q's text.
 */
#pragma once
// A small table of records on the business database, with the rights of the window
// "TF_Teste" for the session user, for the base-window tests.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class BaseJanelas : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        exec("CREATE TABLE korva.teste_registro (id NUMBER(10) PRIMARY KEY, nome VARCHAR2(40),"
             " valor NUMBER(12,2), data DATE, ativo NUMBER(1))");
        exec("INSERT INTO korva.teste_registro VALUES (1, 'ALFA LTDA', 10.5, TO_DATE('01/02/2026','DD/MM/YYYY'), 1)");
        exec("INSERT INTO korva.teste_registro VALUES (2, 'BETA O''HARA', 20, TO_DATE('15/02/2026','DD/MM/YYYY'), 0)");
        exec("INSERT INTO korva.teste_registro VALUES (3, 'gama minúscula', 30, TO_DATE('01/03/2026','DD/MM/YYYY'), 1)");
        // The NULLs matter: this row matches no comparison on VALOR or DATA, and only IS NULL
        // finds it.
        exec("INSERT INTO korva.teste_registro VALUES (4, 'DELTA ALFA', NULL, NULL, 1)");
        direitos(0, 0, 0);
        up.modifySQL().setText(QStringLiteral("UPDATE korva.teste_registro SET NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
        up.insertSQL().setText(QStringLiteral("INSERT INTO korva.teste_registro (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)"));
        up.deleteSQL().setText(QStringLiteral("DELETE FROM korva.teste_registro WHERE ID = :OLD_ID"));
        q.setSql(QStringLiteral("SELECT ID, NOME, VALOR, DATA, ATIVO FROM korva.teste_registro ORDER BY ID"));
        q.setUpdateObject(&up);
        q.setCachedUpdates(true);
        q.open();
    }

    void exec(const char* sql) { conn().execute(QString::fromUtf8(sql)); }
    QVariant scalar(const QString& sql) { return conn().scalar(sql); }
    int linhas(const QString& condicao = QStringLiteral("1 = 1"))
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM korva.teste_registro WHERE ") + condicao).toInt();
    }
    // Rights of the session user in the window TF_Teste; -1 writes NULL.
    void direitos(int noInsert, int noUpdate, int noDelete)
    {
        auto v = [](int n) { return n < 0 ? QStringLiteral("NULL") : QString::number(n); };
        // The old row is deleted first, so a test can call this again after SetUp and still have a
        // single row for the window.
        exec("DELETE FROM korva.permissao_janela WHERE janela = 'TF_Teste'");
        conn().execute(QStringLiteral("INSERT INTO korva.permissao_janela (username, janela, no_insert, no_update, no_delete)"
                                      " VALUES ('KORVA', 'TF_Teste', %1, %2, %3)")
                           .arg(v(noInsert), v(noUpdate), v(noDelete)));
        exec("BEGIN korva.pkg_korva.set_janela('TF_Teste'); END;");
    }

    // Declared before q, so it is destroyed after it and the query never points to a dead update
    // object.
    platform::db::UpdateSql up;
    platform::db::Query q;
};
