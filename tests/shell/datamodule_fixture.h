#pragma once
// A small business database for the shell's own tests: a real SQLite file with the tables
// the module shell reads (session hand-over, accounting inconsistencies, companies), and
// the stored routines it calls, registered so that each call is counted.
#include "tests/support/TestSupport.h"

#include "platform/db/Connection.h"

#include <QStringList>
#include <map>
#include <memory>

class BancoShell {
public:
    BancoShell();
    ~BancoShell();

    platform::db::Connection& conexao() { return *m_conexao; }
    QString arquivo() const { return m_dir.file(QStringLiteral("korva.db")); }

    // Registers the routines on another connection to the same file.
    void registraRotinas(platform::db::Connection& c);

    // Text korva.pkg_erro.mensagem_erro gives for a message (none: null).
    std::map<QString, QString> mensagens;
    bool mensagemErroFalha = false;          // the function raises instead
    // Rows grava_inconsistencia records (codigo_empresa, especie, documento, descricao).
    struct Inconsistencia { int empresa; QString especie; QString documento; QString descricao; };
    std::vector<Inconsistencia> inconsistencias;

    // Calls of each routine, by lower-case qualified name.
    std::map<QString, int> chamadas;
    QStringList empresasDefinidas;           // set_empresa arguments, as text

    void insereSessao(const QString& nome, const QString& valor, int ordem);
    int linhasSessao(const QString& prefixo = QStringLiteral("*BDE*"));

private:
    korva::test::TempDir m_dir;
    std::unique_ptr<platform::db::Connection> m_conexao;
};
