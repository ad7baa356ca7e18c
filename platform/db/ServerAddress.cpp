#include "platform/db/ServerAddress.h"
#include "platform/db/Server.h"

#include <QRegularExpression>

namespace platform::db {

namespace {

// Where the password of "scheme://user:password@host..." sits: from the first ":" up to the
// last "@". libpq ends the user part at the first "/" (then "u:pa/ss@host" reads as the host
// "u" with the port "pa"), so the place is read more widely than libpq reads it: a password
// holding "/", "@", "?" or "%" is found all the same. A ":" after the first "@" is the port's.
struct Span {
    qsizetype from = -1;
    qsizetype to = -1;
};

Span passwordSpan(const QString& address)
{
    const qsizetype scheme = address.indexOf(QLatin1String("://"));
    if (scheme < 0) return {};
    const qsizetype start = scheme + 3;
    const qsizetype firstAt = address.indexOf(u'@', start);
    const qsizetype colon = address.indexOf(u':', start);
    if (firstAt < 0 || colon < 0 || colon > firstAt) return {};
    return {colon + 1, address.lastIndexOf(u'@')};
}

const QRegularExpression& passwordParameter()
{
    static const QRegularExpression p(QStringLiteral("([?&]\\s*password\\s*=)[^&]*"), QRegularExpression::CaseInsensitiveOption);
    return p;
}

QString quoted(const QString& text, const char* pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

bool isServerAddress(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

bool addressCarriesPassword(const QString& address)
{
    return passwordSpan(address).from >= 0 || passwordParameter().match(address).hasMatch();
}

QString addressForDisplay(const QString& address)
{
    QString shown = address;
    const Span s = passwordSpan(shown);
    if (s.from >= 0) shown.replace(s.from - 1, s.to - s.from + 1, QString());
    shown.replace(passwordParameter(), QStringLiteral("\\1********"));
    return shown;
}

QString connectionFailure(const QString& shown, const QString& libpqMessage)
{
    QString server = libpqMessage.simplified();
    const QString m = server.toLower();
    QString what;
    if (m.contains(QLatin1String("password authentication failed")))
        what = QStringLiteral("o servidor recusou a senha do usuário %1; confira a senha da instalação (DATABASE_PASSWORD) "
                              "ou o ~/.pgpass desta estação com o administrador do servidor")
                   .arg(quoted(server, "for user \"([^\"]*)\""));
    else if (m.contains(QLatin1String("no password supplied")) || m.contains(QLatin1String("password is required")))
        what = QStringLiteral("o servidor pede uma senha e nenhuma foi dada; defina DATABASE_PASSWORD na configuração da "
                              "instalação ou uma linha no ~/.pgpass desta estação");
    else if (m.contains(QLatin1String("database \"")) && m.contains(QLatin1String("does not exist")))
        what = QStringLiteral("o banco de dados %1 não existe nesse servidor; confira o nome no endereço ou crie-o com "
                              "scripts/create-server-db.sh")
                   .arg(quoted(server, "database \"([^\"]*)\""));
    else if (m.contains(QLatin1String("role \"")) && m.contains(QLatin1String("does not exist")))
        what = QStringLiteral("o usuário %1 não existe nesse servidor; confira o usuário no endereço ou peça ao "
                              "administrador que o crie (createuser)")
                   .arg(quoted(server, "role \"([^\"]*)\""));
    else if (m.contains(QLatin1String("does not support ssl")))
        what = QStringLiteral("o servidor não aceita conexões cifradas (SSL) e o endereço as exige (sslmode); peça ao "
                              "administrador que ative ssl no postgresql.conf do servidor");
    else if (m.contains(QLatin1String("no pg_hba.conf entry")))
        what = QStringLiteral("o servidor não admite conexões desta estação; peça ao administrador uma linha hostssl para "
                              "esta rede no pg_hba.conf do servidor");
    else if (m.contains(QLatin1String("connection refused")) || m.contains(QLatin1String("no such file or directory")))
        what = QStringLiteral("nenhum servidor respondeu nesse endereço e porta; confira o endereço e se o PostgreSQL está "
                              "em execução no servidor e aceita conexões da rede (listen_addresses no postgresql.conf)");
    else if (m.contains(QLatin1String("could not translate host name")) || m.contains(QLatin1String("name or service not known")))
        what = QStringLiteral("o nome do servidor não foi encontrado na rede; confira o endereço");
    else if (m.contains(QLatin1String("timeout expired")) || m.contains(QLatin1String("timed out")))
        what = QStringLiteral("o servidor não respondeu a tempo; confira a rede desta estação e o endereço");
    else if (m.contains(QLatin1String("too many connections")) || m.contains(QLatin1String("connection slots")))
        what = QStringLiteral("o servidor atingiu o seu limite de conexões; tente de novo em instantes ou peça ao "
                              "administrador que aumente max_connections");
    else if (m.contains(QLatin1String("starting up")) || m.contains(QLatin1String("shutting down"))
             || m.contains(QLatin1String("in recovery mode")))
        what = QStringLiteral("o servidor está iniciando ou parando; tente de novo em instantes");
    else
        what = QStringLiteral("o servidor recusou a conexão; mostre a mensagem abaixo ao administrador do servidor");
    return QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: %2. Mensagem do servidor, para o "
                          "administrador: %3")
        .arg(shown, what, server);
}

} // namespace platform::db
