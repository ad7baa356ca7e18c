/*
 * Gives each test its own throwaway database and a logged-in session. The constructor does the
 * whole setup in order: open the file, register the schemas, set user, uid and company, create the
 * tables and one sequence, then register two stored routines as C++ callbacks. The tables start
 * empty, so a test inserts the rows it needs. Everything goes through the one connection of db:
 * conn() hands it out, and scalar() and exec() are shortcuts over it.
 */
#pragma once
// A small business database for the routine tests: the tables and stored routines the
// routine library reads, in a temporary SQLite file opened as "Data_Base".
#include "platform/db/Connection.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "platform/db/Database.h"
#include "tests/support/TestSupport.h"

#include <QString>
#include <memory>

class BancoRotinas {
public:
    BancoRotinas()
    {
        db.setFile(dir.file(QStringLiteral("rotinas.db")));
        db.open();
        auto& c = db.connection();
        // Comes ahead of the DDL because every name created below is qualified by a schema.
        c.registerSchemas(bizdb::schemaNames());
        c.session().user = QStringLiteral("JOAO");
        c.session().uid = 42;
        // Company 1 is what korva.pkg_korva.get_empresa answers until a test sets another on this
        // connection.
        bizdb::setSessionCompany(c, 1);
        for (const char* ddl : {
                 "CREATE TABLE korva.config_korva (ativa_log_auditoria NUMBER, codigo_pais_empresa NUMBER,"
                 " moeda_nacional NUMBER, texto_livre VARCHAR2(20))",
                 "CREATE TABLE korva.parameters (name VARCHAR2(40))",
                 "CREATE TABLE korva_fis.empresa (codigo_empresa NUMBER(5), razao_social VARCHAR2(60),"
                 " logotipo BLOB, ramo_atividade VARCHAR2(2))",
                 "CREATE TABLE korva_ven.entidade (id_entidade NUMBER(10), ativa NUMBER(1))",
                 "CREATE TABLE korva_mat.integracao_api (id_integracao_api NUMBER(10), nome VARCHAR2(60),"
                 " url VARCHAR2(200), ativa NUMBER(1) DEFAULT 1)",
                 "CREATE TABLE korva_mat.integracao_recurso (id_integracao_api NUMBER(10), nome_recurso VARCHAR2(60))",
                 "CREATE TABLE korva_mat.natureza_operacao (tipo_natureza VARCHAR2(2), codigo_natureza_operacao"
                 " VARCHAR2(10), operacao_st_dief VARCHAR2(10), operacao_st_dief_sem VARCHAR2(10))",
                 "CREATE TABLE korva_fis.situacao_tributaria (codigo_situacao_tributaria VARCHAR2(3),"
                 " diferimento NUMBER(1))",
                 "CREATE TABLE korva_fin.homologacao_boleto (id_especie_cobranca NUMBER(5),"
                 " sequencial_conta_corrente NUMBER(10), versao_patch VARCHAR2(10), homologado NUMBER(1),"
                 " chave_boleto VARCHAR2(100))",
                 "CREATE TABLE korva.clausula_in (chave NUMBER(10), numero NUMBER, data DATE, caracter VARCHAR2(4000))",
                 "CREATE TABLE korva.log_korva (usuario VARCHAR2(30), data DATE, form VARCHAR2(100),"
                 " action VARCHAR2(30), observacao VARCHAR2(4000))",
                 "CREATE TABLE korva_rh.funcionario (username VARCHAR2(30), cte_permitir_faturar NUMBER(1))",
                 "CREATE TABLE korva_mat.nota_entrada (sequencial_nota_entrada NUMBER(10), total_produtos NUMBER(15,2),"
                 " valor_servico NUMBER(15,2), codigo_indice NUMBER(5))",
                 "CREATE TABLE korva_mat.item_entrada (sequencial_nota_entrada NUMBER(10),"
                 " sequencial_item_entrada NUMBER(10), valor_total NUMBER(15,2), desconto_nota NUMBER(15,2),"
                 " despesas_acessorias NUMBER(15,2))",
                 "CREATE SEQUENCE korva.sq_teste START WITH 10"})
            c.execute(QString::fromUtf8(ddl));
        // Reads the company from the calling connection on each call, so the answer follows the
        // session instead of being fixed at registration.
        c.registerRoutine({QStringLiteral("korva.pkg_korva.get_empresa"), {}, true, false},
                          [](platform::db::RoutineCall& call) { return QVariant(bizdb::sessionCompany(call.connection)); });
        // Declares one input parameter, which is what lets the callback read args.at(0).
        c.registerRoutine({QStringLiteral("korva.pkg_erro.mensagem_pkg"), {platform::db::ParamDirection::In}, true, false},
                          [](platform::db::RoutineCall& call) {
                              // The match is on the start of the text and is case-sensitive:
                              // "ORA-20001: x" gives "Mensagem do pacote", while "ORA-00001" gives
                              // three blanks. That second answer is neither null nor empty, so a
                              // caller has to trim it to see that there is no message.
                              const QString t = call.args.at(0).toString();
                              return t.startsWith(QStringLiteral("ORA-20001"))
                                         ? QVariant(QStringLiteral("Mensagem do pacote"))
                                         : QVariant(QStringLiteral("   "));
                          });
    }

    platform::db::Connection& conn() { return db.connection(); }
    QVariant scalar(const QString& sql) { return conn().scalar(sql); }
    void exec(const QString& sql, const std::vector<QVariant>& values = {}) { conn().execute(sql, values); }

    // Must stay declared before db: members are destroyed in reverse order, so the database object
    // goes before the directory that holds its file.
    korva::test::TempDir dir;
    platform::db::Database db;
};
