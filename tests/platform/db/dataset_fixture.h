/*
 * Gives a test its own database file, with companies and products filled in, and takes it down
 * afterwards. SetUp opens the database before exec sends the statements through its connection, so
 * a derived fixture must call it first. Tests count on these rows: companies 1 and 2 have two
 * products each, company 3 has none.
 */
#pragma once
// A database "Data_Base" in a temporary SQLite file with a few small tables of our own.
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace korva::test {

class DatasetDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<platform::db::Database>(QStringLiteral("Data_Base"));
        db->setFile(dir.file(QStringLiteral("dados.db")));
        db->open();
        db->connection().registerSchemas({QStringLiteral("KORVA"), QStringLiteral("KORVA_MAT")});
        exec("CREATE TABLE produto (ID NUMBER(10) NOT NULL PRIMARY KEY, NOME VARCHAR2(40), "
             "PRECO NUMBER(15,2), CADASTRO DATE, EMPRESA NUMBER(5))");
        exec("CREATE TABLE empresa (EMPRESA NUMBER(5) PRIMARY KEY, RAZAO VARCHAR2(60))");
        exec("INSERT INTO empresa VALUES (1, 'Frigorífico Norte')");
        exec("INSERT INTO empresa VALUES (2, 'Frigorífico Sul')");
        exec("INSERT INTO empresa VALUES (3, 'Sem produtos')");
        exec("INSERT INTO produto VALUES (1, 'Alcatra', 39.9, NULL, 1)");
        exec("INSERT INTO produto VALUES (2, 'Picanha', 79.5, NULL, 1)");
        exec("INSERT INTO produto VALUES (3, 'Costela', 25, NULL, 2)");
        // Lower case and accented, which feeds the tests on case and sorting.
        exec("INSERT INTO produto VALUES (4, 'acém', 22.1, NULL, 2)");
    }
    void TearDown() override
    {
        // Runs before the members of a derived fixture are destroyed, so a query held there
        // outlives the database.
        db.reset();
    }

    void exec(const char* sql) { db->connection().execute(QString::fromUtf8(sql)); }
    QVariant scalar(const QString& sql) { return db->connection().scalar(sql); }

    TempDir dir;
    std::unique_ptr<platform::db::Database> db;
};

} // namespace korva::test
