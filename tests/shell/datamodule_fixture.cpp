/*
 * Builds a small database file with the tables and stored routines the shell's tests need. The
 * routines are C++ lambdas registered per connection, so a second connection to the same file sees
 * the tables but needs registraRotinas of its own. The lambdas share the fixture's public fields:
 * tests fill some to steer the answers and read others to see which calls were made. They hold a
 * pointer to the fixture, which must therefore outlive every connection they are registered on.
 */
#include "tests/shell/datamodule_fixture.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"

#include <QDateTime>

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

// arquivo() reads m_dir, so m_dir has to stay declared before m_conexao in the class.
BancoShell::BancoShell() : m_conexao(Connection::open(arquivo()))
{
    Connection& c = *m_conexao;
    c.registerSchemas(bizdb::schemaNames());
    c.execute(QStringLiteral("CREATE TABLE korva.korva_session (name VARCHAR2(200), c_value VARCHAR2(4000), n_value NUMBER)"));
    c.execute(QStringLiteral("CREATE TABLE korva_fis.empresa (codigo_empresa NUMBER(6), razao_social VARCHAR2(100))"));
    c.execute(QStringLiteral("CREATE TABLE korva_fis.inconsistencia_contabilizacao (codigo_empresa NUMBER(6), data DATE,"
                             " chave VARCHAR2(60), especie VARCHAR2(10), documento VARCHAR2(30), descricao_erro VARCHAR2(4000))"));
    c.execute(QStringLiteral("CREATE TABLE korva_rh.funcionario (username VARCHAR2(30), permite_cliente_dev_romaneio NUMBER(1))"));
    c.execute(QStringLiteral("insert into korva_fis.empresa values (1, 'Frigorífico Demonstração Ltda')"));
    registraRotinas(c);
}

BancoShell::~BancoShell() = default;

void BancoShell::registraRotinas(Connection& c)
{
    // Repeated from the constructor because this method also receives connections the constructor
    // never saw.
    c.registerSchemas(bizdb::schemaNames());
    // Counts under the exact name passed in, so a test must look up the same spelling; a missing
    // entry starts at 0.
    auto conta = [this](const char* nome) { ++chamadas[QString::fromLatin1(nome)]; };
    auto procedimento = [](const char* nome, std::vector<ParamDirection> params = {}) {
        RoutineInfo i;
        i.name = QString::fromLatin1(nome);
        i.params = std::move(params);
        i.isFunction = false;
        return i;
    };
    auto funcao = [](const char* nome) {
        RoutineInfo i;
        i.name = QString::fromLatin1(nome);
        return i;
    };

    c.registerRoutine(funcao("korva.pkg_erro.mensagem_erro"), [this, conta](RoutineCall& call) -> QVariant {
        conta("korva.pkg_erro.mensagem_erro");
        // The call is counted before the error is raised, so a failing call still shows in
        // chamadas.
        if (mensagemErroFalha)
            throw platform::db::Error(QStringLiteral("ORA-04068: o estado de pacotes foi descartado"));
        const auto it = mensagens.find(call.args.at(0).toString());
        return it == mensagens.end() ? QVariant() : QVariant(it->second);
    });
    c.registerRoutine(procedimento("korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia"), [this, conta](RoutineCall& call) {
        conta("korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia");
        // Writes through the caller's connection, so the rows belong to the caller's transaction.
        // The key is "CH" plus the document: document 10 gets CH10.
        for (const Inconsistencia& i : inconsistencias)
            call.connection.execute(QStringLiteral("insert into korva_fis.inconsistencia_contabilizacao"
                                                   " (codigo_empresa, data, chave, especie, documento, descricao_erro)"
                                                   " values (:1, SYSDATE, :2, :3, :4, :5)"),
                                    {i.empresa, QStringLiteral("CH") + i.documento, i.especie, i.documento, i.descricao});
        return QVariant();
    });
    // Counts the call and deletes nothing: rows already recorded stay in the table.
    c.registerRoutine(procedimento("korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia"), [conta](RoutineCall&) {
        conta("korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia");
        return QVariant();
    });
    c.registerRoutine(funcao("korva.pkg_korva.get_empresa"), [](RoutineCall& call) -> QVariant {
        return bizdb::sessionCompany(call.connection);
    });
    c.registerRoutine(procedimento("korva.pkg_korva.set_empresa", {ParamDirection::In}), [this, conta](RoutineCall& call) {
        conta("korva.pkg_korva.set_empresa");
        // Keeps the argument as text, then rounds it to a whole number for the session that
        // get_empresa reads.
        empresasDefinidas << call.args.at(0).toString();
        bizdb::setSessionCompany(call.connection, qRound64(call.args.at(0).toDouble()));
        return QVariant();
    });
    c.registerRoutine(procedimento("korva.set_nls_parameters"), [conta](RoutineCall&) {
        conta("korva.set_nls_parameters");
        return QVariant();
    });
}

void BancoShell::insereSessao(const QString& nome, const QString& valor, int ordem)
{
    m_conexao->execute(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:1, :2, :3)"),
                       {nome, valor, ordem});
}

int BancoShell::linhasSessao(const QString& prefixo)
{
    // The asterisks of the default prefix are plain characters to LIKE, but a % or _ in a prefix
    // would act as a wildcard.
    return m_conexao
        ->scalar(QStringLiteral("select count(*) from korva.korva_session where name like :1"), {prefixo + u'%'})
        .toInt();
}
