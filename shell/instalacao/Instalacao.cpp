#include "shell/instalacao/Instalacao.h"

#include <QFile>
#include <QStandardPaths>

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

} // namespace

QString ConfiguracaoInstalacao(const QString& Nome)
{
    const QByteArray variavel = "KORVA_" + Nome.toUpper().toLatin1();
    if (qEnvironmentVariableIsSet(variavel.constData()))
        return qEnvironmentVariable(variavel.constData());
    QString arquivo = qEnvironmentVariable("KORVA_CONFIG");
    if (arquivo.isEmpty())
        arquivo = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/korva/korva.ini");
    return valorDoArquivo(arquivo, QStringLiteral("instalacao"), Nome.toLower());
}
