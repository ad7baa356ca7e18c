#pragma once
// The demo's central database behind the link MASTER for the shipped-box tests.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"

#include "bizdb/BizDb.h"
#include "platform/db/Connection.h"
#include "platform/db/Server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace korva::test {

// The replacement order 9612 is the central database's: a copy of this one (a file of its
// own on the file engine, the schemas "<schema>$master" on the server) in which it holds the
// box 000960003, and it is gone from here. The central copy has no entry batches: the
// box's S.I.F. is read here. The central sequence of boxes starts at 700000.
class BancoCentralDemo {
public:
    void prepara(platform::db::Connection& c0)
    {
        if (korva::test::BizDb::onServer()) {
            QString sql;
            for (const char* esquema : {"korva_ven", "korva_fin", "korva_mat"})
                sql += QStringLiteral("CREATE SCHEMA \"%1$master\";").arg(QString::fromLatin1(esquema));
            for (const char* t : {"korva_ven.pedido", "korva_ven.item_pedido", "korva_ven.item_pedido_lote", "korva_ven.produto",
                                  "korva_ven.composicao", "korva_ven.grupo_produto", "korva_ven.consistencia_item_recepcao",
                                  "korva_fin.cliente", "korva_mat.material"}) {
                const QString tabela = QString::fromLatin1(t);
                const qsizetype ponto = tabela.indexOf(u'.');
                sql += QStringLiteral("CREATE TABLE \"%1$master\".%2 AS SELECT * FROM %3;").arg(tabela.left(ponto), tabela.mid(ponto + 1), tabela);
            }
            sql += QStringLiteral("ALTER TABLE \"korva_ven$master\".item_pedido_lote ADD PRIMARY KEY (id_item_pedido_lote);"
                                  "CREATE SEQUENCE \"korva_ven$master\".sq_item_pedido_lote START 700000;"
                                  "UPDATE \"korva_ven$master\".item_pedido_lote SET sequencial_item_pedido = 96122 WHERE id_item_pedido_lote = 96113;");
            platform::db::runServerScript(c0, sql);
            ::bizdb::installDatabaseLinkRoutines(c0, QStringLiteral("MASTER"));
            endereco = std::make_unique<Variavel>("KORVA_DBLINK_MASTER", QStringLiteral("MASTER"));
            c0.execute(QStringLiteral("DELETE FROM korva_ven.item_pedido WHERE sequencial_pedido = 9612"));
            c0.execute(QStringLiteral("DELETE FROM korva_ven.pedido WHERE sequencial_pedido = 9612"));
        } else {
            // The demo's central file (bizdb::createDemoCentralDatabase), with its side file.
            const QString arquivo = pasta.filePath(QStringLiteral("central.db"));
            ::bizdb::createDemoCentralDatabase(c0, arquivo);
            endereco = std::make_unique<Variavel>("KORVA_DBLINK_MASTER", arquivo);
        }
    }

    QTemporaryDir pasta;
    std::unique_ptr<Variavel> endereco;
};

} // namespace korva::test
