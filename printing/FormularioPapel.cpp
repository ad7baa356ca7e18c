/*
 * Keeps the paper form for print jobs in one process-wide value and writes a user's default form
 * into the CUPS options file. DefineFormularioDoTrabalho fills the value and FormularioDoTrabalho
 * returns it until it is replaced or cleared; DefineFormularioPadraoDoUsuario does not touch it
 * and works on the lpoptions file alone.
 */
#include "printing/FormularioPapel.h"

#include "platform/db/Errors.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QSaveFile>

namespace impressao {

namespace {

std::optional<FormularioPapel>& formularioAtual()
{
    static std::optional<FormularioPapel> f;
    return f;
}

QString numeroMm(double v)
{
    // Up to ten significant digits without trailing zeros: 180.0 gives "180".
    return QString::number(v, 'g', 10);
}

} // namespace

QPageSize FormularioPapel::tamanho() const
{
    // ExactMatch keeps the given size instead of taking a standard paper close to it.
    return QPageSize(QSizeF(larguraMm, alturaMm), QPageSize::Millimeter, nome, QPageSize::ExactMatch);
}

QString FormularioPapel::midiaCups() const
{
    return QStringLiteral("Custom.%1x%2mm").arg(numeroMm(larguraMm), numeroMm(alturaMm));
}

std::optional<FormularioPapel> DefineFormularioDoTrabalho(const QString& nome, int ax, int ay, std::optional<QStringList> impressoras)
{
    const QStringList lista = impressoras ? *impressoras : QPrinterInfo::availablePrinterNames();
    if (lista.isEmpty())
        return std::nullopt;
    // Centimetres to millimetres: 18 by 18 is stored as 180 by 180.
    formularioAtual() = FormularioPapel{nome, ax * 10.0, ay * 10.0};
    return formularioAtual();
}

std::optional<FormularioPapel> FormularioDoTrabalho()
{
    return formularioAtual();
}

void LimpaFormularioDoTrabalho()
{
    formularioAtual().reset();
}

void DefineFormularioPadraoDoUsuario(const QString& nome, const QString& impressora)
{
    const QString destino = impressora.trimmed().isEmpty() ? QPrinterInfo::defaultPrinterName() : impressora.trimmed();
    // A blank inside a name would split it in lpoptions, whose fields are separated by blanks.
    if (destino.isEmpty() || destino.contains(u' ') || nome.trimmed().isEmpty() || nome.contains(u' '))
        throw platform::db::Error(QStringLiteral("OpenPrinter() failed."));
    const QString pasta = QDir::homePath() + QStringLiteral("/.cups");
    const QString arquivo = pasta + QStringLiteral("/lpoptions");
    QStringList linhas;
    {
        QFile f(arquivo);
        if (f.open(QIODevice::ReadOnly))
            linhas = QString::fromUtf8(f.readAll()).split(u'\n');
    }
    while (!linhas.isEmpty() && linhas.last().trimmed().isEmpty())
        linhas.removeLast();
    bool achou = false;
    for (QString& linha : linhas) {
        QStringList partes = linha.split(u' ', Qt::SkipEmptyParts);
        // An instance counts as its printer: a line for nome/rascunho matches nome.
        if (partes.size() < 2 || (partes[0] != QLatin1String("Dest") && partes[0] != QLatin1String("Default"))
            || partes[1].section(u'/', 0, 0) != destino)
            continue;
        // The first two words name the destination and stay; only earlier media options go.
        partes.erase(std::remove_if(partes.begin() + 2, partes.end(),
                                    [](const QString& p) { return p.startsWith(QStringLiteral("media=")); }),
                     partes.end());
        partes << QStringLiteral("media=") + nome.trimmed();
        linha = partes.join(u' ');
        achou = true;
    }
    if (!achou)
        linhas << QStringLiteral("Dest %1 media=%2").arg(destino, nome.trimmed());
    QDir().mkpath(pasta);
    // QSaveFile replaces the old file only on commit, so a failed write leaves it as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write((linhas.join(u'\n') + u'\n').toUtf8()) < 0 || !f.commit())
        throw platform::db::Error(QStringLiteral("Falha no WinSpool.SetPrinter()."));
}

} // namespace impressao
