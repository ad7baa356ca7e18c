// korva-sql: the administrators' shell over a business database file, speaking Oracle SQL
// through the same layer as the screens.
//
//   korva-sql --database FILE|postgresql://user@host[:port]/db [--csv] [-c STATEMENT]...
//   korva-sql --database postgresql://user@host[:port]/db --create [--demo] [--estacao LOGIN]
//   korva-sql --database FILE|postgresql://user@host[:port]/db --upgrade [--estacao LOGIN]
//   korva-sql --database postgresql://user@host[:port]/db --database-link LINK
//
// --create makes the system's schema in an empty database of a server (with --demo, the
// demo data too), as scripts/create-server-db.sh does; the logins' passwords come from the
// environment (KORVA_OWNER_PASSWORD, KORVA_ROLE_PASSWORD; with --demo also
// KORVA_OPERADOR_PASSWORD and KORVA_SUPERVISOR_PASSWORD), never from the command line.
// --upgrade brings a database of an older schema version up to this program's, as
// scripts/upgrade-server-db.sh does. Both run as the database's owner; --estacao names the
// workstations' server login, which gets the rights the screens need (and no other).
// --database-link makes, once the administrator has made the link's schemas "schema$link",
// the server functions of the routines the screens call inside SQL over that link
// (bizdb::installDatabaseLinkRoutines); as the owner. A file needs nothing.
//
// On a server the password is libpq's (~/.pgpass, PGPASSFILE or PGPASSWORD), never an
// argument: a command line is seen by every user of the machine.
//
// Without -c the statements come from standard input: a statement ends with ';' at the end
// of a line, an anonymous block with a line holding only '/'. Errors go to standard error
// and end the run with exit status 1.
#include "bizdb/BizDb.h"

#include "platform/db/Errors.h"
#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

using platform::db::Error;
using platform::db::FieldKind;
using platform::db::Statement;

namespace {

QString csvField(const QString& s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
    QString q = s;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// A number with a decimal point and no exponent (0.00001, not 1e-05), to 15 significant
// digits as the database keeps them.
QString plainNumber(double v)
{
    QString s = QString::number(v, 'g', 15);
    if (!s.contains(u'e')) return s;
    const int exponent = v == 0 ? 0 : int(std::floor(std::log10(std::fabs(v))));
    s = QString::number(v, 'f', std::max(0, 14 - exponent));
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return s;
}

QString text(Statement& st, int col)
{
    const QVariant v = st.value(col);
    if (platform::db::isNull(v)) return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::Double: return plainNumber(v.toDouble());
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
    }
}

struct Shell {
    platform::db::Connection& conn;
    bool csv = false;
    QTextStream out{stdout};

    void run(const QString& sql)
    {
        auto st = conn.prepare(sql);
        st->execute();
        if (st->columnCount() == 0) {
            if (!csv) out << st->rowsAffected() << " linha(s) afetada(s)\n";
            out.flush();
            return;
        }
        QStringList header;
        for (int i = 0; i < st->columnCount(); ++i) header << st->columnName(i);
        const QString sep = csv ? QStringLiteral(",") : QStringLiteral(" | ");
        const QString eol = csv ? QStringLiteral("\r\n") : QStringLiteral("\n");
        auto line = [&](const QStringList& fields) {
            QStringList f = fields;
            if (csv)
                for (QString& s : f) s = csvField(s);
            out << f.join(sep) << eol;
        };
        line(header);
        qint64 rows = 0;
        while (st->next()) {
            QStringList fields;
            for (int i = 0; i < st->columnCount(); ++i) fields << text(*st, i);
            line(fields);
            ++rows;
        }
        if (!csv) out << rows << " linha(s)\n";
        out.flush();
    }
};

bool isBlockStart(const QString& buffer)
{
    const QString t = buffer.trimmed().toUpper();
    return t.startsWith(QLatin1String("BEGIN")) || t.startsWith(QLatin1String("DECLARE"));
}

// The schema (and the demo data) in an empty database of a server.
int createOnServer(const QString& address, bool demo, const QString& workstation)
{
    const QString owner = qEnvironmentVariable("KORVA_OWNER_PASSWORD");
    const QString role = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    const QString operador = qEnvironmentVariable("KORVA_OPERADOR_PASSWORD");
    const QString supervisor = qEnvironmentVariable("KORVA_SUPERVISOR_PASSWORD");
    if (owner.isEmpty() || role.isEmpty() || (demo && (operador.isEmpty() || supervisor.isEmpty()))) {
        std::cerr << "ERRO: defina as senhas em KORVA_OWNER_PASSWORD e KORVA_ROLE_PASSWORD"
                  << (demo ? " (e, com --demo, KORVA_OPERADOR_PASSWORD e KORVA_SUPERVISOR_PASSWORD)" : "") << "\n";
        return 2;
    }
    int shown = -1;
    const bizdb::BuildProgress progress = [&](int done, int total) {
        const int percent = total ? done * 100 / total : 100;
        if (percent / 10 != shown / 10) std::cerr << "criando o banco: " << percent << "%\n";
        shown = percent;
        return true;
    };
    if (demo) {
        bizdb::createDemoDatabase(address, {owner, operador, role, supervisor}, progress);
        if (!workstation.isEmpty()) {
            auto conn = bizdb::openServer(address, QString());
            conn->startTransaction();
            bizdb::grantWorkstationRights(*conn, workstation);
            conn->commit();
        }
        return 0;
    }
    auto conn = bizdb::open(address);
    conn->startTransaction();
    try {
        bizdb::createSchema(*conn, progress, 0);
        bizdb::createUser(*conn, QStringLiteral("KORVA"), 1, owner);
        conn->setRolePassword(QStringLiteral("KORVA_USER"), role);
        if (!workstation.isEmpty()) bizdb::grantWorkstationRights(*conn, workstation);
        conn->commit();
    } catch (...) {
        conn->rollback();
        throw;
    }
    return 0;
}

// A database of an older schema version brought up to this program's (a file: after its
// copy beside it).
int upgrade(const QString& address, const QString& workstation)
{
    std::unique_ptr<platform::db::Connection> conn;
    if (platform::db::isServerAddress(address)) {
        conn = bizdb::openServer(address, QString());
        const int before = bizdb::storedSchemaVersion(*conn);
        bizdb::upgradeSchema(*conn, workstation);
        std::cerr << "banco atualizado da versão " << before << " para a versão " << bizdb::schemaVersion() << " do esquema\n";
        return 0;
    }
    if (!workstation.isEmpty()) {
        std::cerr << "ERRO: --estacao é para um banco num servidor (postgresql://...)\n";
        return 2;
    }
    if (!QFile::exists(address)) throw Error(QStringLiteral("Banco de dados %1 não existe").arg(address));
    conn = platform::db::Connection::open(address);
    bizdb::registerRoutines(*conn);
    const int before = bizdb::storedSchemaVersion(*conn);
    const QString copy = bizdb::upgradeFile(*conn);
    if (copy.isEmpty()) std::cerr << "o banco já está na versão " << bizdb::schemaVersion() << " do esquema\n";
    else
        std::cerr << "banco atualizado da versão " << before << " para a versão " << bizdb::schemaVersion()
                  << " do esquema; a cópia de antes está em " << copy.toStdString() << "\n";
    return 0;
}

int usage()
{
    std::cerr << "uso: korva-sql --database ARQUIVO|postgresql://usuário@servidor/banco [--csv] [-c COMANDO]...\n"
                 "     korva-sql --database postgresql://usuário@servidor/banco --create [--demo] [--estacao LOGIN]\n"
                 "     korva-sql --database ARQUIVO|postgresql://usuário@servidor/banco --upgrade [--estacao LOGIN]\n"
                 "     korva-sql --database ARQUIVO --demo-central ARQUIVO_CENTRAL\n"
                 "     korva-sql --database postgresql://usuário@servidor/banco --database-link LINK\n"
                 "(a senha do servidor vem de ~/.pgpass ou PGPASSWORD, nunca da linha de comando)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString file;
    bool csv = false;
    bool create = false;
    bool demo = false;
    bool upgradeDb = false;
    QString workstation;
    QString demoCentral;
    QString link;
    QStringList commands;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--database") && i + 1 < args.size()) file = args[++i];
        else if (a.startsWith(QLatin1String("--database="))) file = a.mid(11);
        else if (a == QLatin1String("--csv")) csv = true;
        else if (a == QLatin1String("--create")) create = true;
        else if (a == QLatin1String("--demo")) demo = true;
        else if (a == QLatin1String("--upgrade")) upgradeDb = true;
        else if (a == QLatin1String("--estacao") && i + 1 < args.size()) workstation = args[++i];
        else if (a.startsWith(QLatin1String("--estacao="))) workstation = a.mid(10);
        else if (a == QLatin1String("--demo-central") && i + 1 < args.size()) demoCentral = args[++i];
        else if (a == QLatin1String("--database-link") && i + 1 < args.size()) link = args[++i];
        else if (a == QLatin1String("-c") && i + 1 < args.size()) commands << args[++i];
        else return usage();
    }
    if (file.isEmpty() || (demo && !create) || (create && (csv || !commands.isEmpty())) || (create && upgradeDb)
        || (upgradeDb && (csv || !commands.isEmpty())) || (!workstation.isEmpty() && !create && !upgradeDb))
        return usage();
    try {
        if (upgradeDb) return upgrade(file, workstation);
        if (create) {
            if (!platform::db::isServerAddress(file)) {
                std::cerr << "ERRO: --create é para um banco num servidor (postgresql://...); o arquivo embutido é criado pelo korva-host\n";
                return 2;
            }
            return createOnServer(file, demo, workstation);
        }
        if (!link.isEmpty()) {
            if (create || upgradeDb || csv || !commands.isEmpty() || !demoCentral.isEmpty()) return usage();
            if (!platform::db::isServerAddress(file)) {
                std::cerr << "num arquivo a conexão " << link.toStdString()
                          << " não precisa de funções: as rotinas rodam no banco da conexão por si\n";
                return 0;
            }
            auto conn = bizdb::open(file);
            bizdb::installDatabaseLinkRoutines(*conn, link);
            std::cerr << "funções da conexão " << link.toStdString() << " criadas sobre os esquemas \"<esquema>$"
                      << link.toLower().toStdString() << "\"\n";
            return 0;
        }
        if (!demoCentral.isEmpty()) {
            if (create || upgradeDb || csv || !commands.isEmpty()) return usage();
            auto conn = bizdb::open(file);
            bizdb::createDemoCentralDatabase(*conn, demoCentral);
            std::cerr << "banco central de demonstração criado em " << demoCentral.toStdString()
                      << "; o pedido 9612 está só nele. Defina DBLINK_MASTER=" << demoCentral.toStdString()
                      << " e abra korva-host --company 2 --transferencia-caixas 9611:9612\n";
            return 0;
        }
        auto conn = bizdb::open(file);
        // Whoever can open the file administers it: the session is the schema owner's.
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = conn->scalar(QStringLiteral("SELECT user_id FROM ora_user WHERE name = 'KORVA'")).toLongLong();
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        Shell shell{*conn, csv};
        if (!commands.isEmpty()) {
            for (const QString& c : commands) shell.run(c);
            return 0;
        }
        QString buffer;
        std::string raw;
        auto flush = [&] {
            if (!buffer.trimmed().isEmpty()) shell.run(buffer);
            buffer.clear();
        };
        while (std::getline(std::cin, raw)) {
            const QString line = QString::fromStdString(raw);
            const QString t = line.trimmed();
            if (t == QLatin1String("/")) {
                flush();
                continue;
            }
            buffer += line + u'\n';
            if (!isBlockStart(buffer) && t.endsWith(u';')) {
                buffer = buffer.trimmed();
                buffer.chop(1);
                flush();
            }
        }
        flush();
    } catch (const Error& e) {
        std::cerr << "ERRO: " << e.message().toStdString() << "\n";
        if (!e.sql().isEmpty()) std::cerr << "Comando: " << e.sql().toStdString() << "\n";
        return 1;
    }
    return 0;
}
