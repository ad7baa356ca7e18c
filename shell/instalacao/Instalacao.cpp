#include "shell/instalacao/Instalacao.h"

#include <QFile>
#include <QStandardPaths>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// A value in double quotes loses them; inside, \" and \\ stand for the characters.
QString semAspas(const QString& valor)
{
    if (valor.size() < 2 || !valor.startsWith(u'"') || !valor.endsWith(u'"'))
        return valor;
    QString r;
    const QString dentro = valor.mid(1, valor.size() - 2);
    for (qsizetype i = 0; i < dentro.size(); ++i) {
        if (dentro[i] == u'\\' && i + 1 < dentro.size())
            ++i;
        r += dentro[i];
    }
    return r;
}

// The value of `chave` in the group `grupo` of the installation file, exactly as written
// after the first "=" (blanks around it dropped). Passwords and keys hold commas,
// semicolons and "#": a generic INI reader would take them for lists or comments. Lines
// that start with ";" or "#" are comments; names compare in any letter case.
QString valorDoArquivo(const QString& arquivo, const QString& grupo, const QString& chave)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QString grupoAtual;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        if (linha.isEmpty() || linha.startsWith(u';') || linha.startsWith(u'#'))
            continue;
        if (linha.startsWith(u'[') && linha.endsWith(u']')) {
            grupoAtual = linha.mid(1, linha.size() - 2).trimmed();
            continue;
        }
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0 || grupoAtual.compare(grupo, Qt::CaseInsensitive) != 0
            || linha.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) != 0)
            continue;
        return semAspas(linha.mid(igual + 1).trimmed());
    }
    return {};
}

QString arquivoInstalacao()
{
    const QString arquivo = qEnvironmentVariable("KORVA_CONFIG");
    if (!arquivo.isEmpty())
        return arquivo;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/korva/korva.ini");
}

} // namespace

QString ConfiguracaoInstalacao(const QString& Nome)
{
    const QByteArray variavel = "KORVA_" + Nome.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(variavel.constData()))
        return qEnvironmentVariable(variavel.constData());
    return valorDoArquivo(arquivoInstalacao(), QStringLiteral("instalacao"), Nome.toLower());
}

QString SenhaServidorInstalacao()
{
    const QString nome = QStringLiteral("DATABASE_PASSWORD");
    if (qEnvironmentVariableIsSet("KORVA_DATABASE_PASSWORD"))
        return ConfiguracaoInstalacao(nome);
    const QString arquivo = arquivoInstalacao();
    const QString senha = valorDoArquivo(arquivo, QStringLiteral("instalacao"), nome.toLower());
    struct stat st {};
    if (!senha.isEmpty() && ::stat(QFile::encodeName(arquivo).constData(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)))
        throw std::runtime_error(
            QStringLiteral("o arquivo de instalação %1 guarda a senha do servidor de banco de dados (database_password) e "
                           "outros usuários desta máquina podem lê-lo ou alterá-lo (permissões %2); a senha não foi usada. Deixe-o só "
                           "para o seu dono (chmod 600 %1) e abra de novo")
                .arg(arquivo, QString::number(st.st_mode & 0777, 8).rightJustified(4, u'0'))
                .toStdString());
    return senha;
}
