/*
 * Runs external programs to open documents and convert them to PDF, and passes finished PDFs to
 * the printer queue or the built-in viewer. Callers reach the current implementation through
 * processadorTexto, which is a ProcessadorDesktop until trocaProcessadorTexto replaces it. Opening
 * and converting both go through executaEsperando, which blocks the caller but keeps the windows
 * repainting and turns a failed start or a timeout into std::runtime_error.
 */
#include "printing/documentos/ProcessadorTexto.h"

#include "platform/report/PdfViewer.h"
#include "printing/documentos/ImpressaoTexto.h"
#include "shell/U_KORVA.h"

#include <algorithm>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <stdexcept>

namespace documentos {

namespace {

std::unique_ptr<ProcessadorTexto>& processadorAtual()
{
    // Built on first use, so the default exists whenever the first caller asks, whatever the
    // start-up order.
    static std::unique_ptr<ProcessadorTexto> p = std::make_unique<ProcessadorDesktop>();
    return p;
}

// Runs the program and waits for it while the user interface keeps painting.
int executaEsperando(const QString& programa, const QStringList& argumentos, int limiteMs, QString& saida)
{
    QProcess p;
    // Error output is merged into the normal output, so the text returned in saida can explain a
    // failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&p, &QProcess::finished, &laco, &QEventLoop::quit);
    // Without this connection a program that crashes or fails would rely on the other two signals
    // to end the wait.
    QObject::connect(&p, &QProcess::errorOccurred, &laco, &QEventLoop::quit);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    p.start(programa, argumentos);
    if (!p.waitForStarted(10000))
        throw std::runtime_error(QStringLiteral("não foi possível executar %1").arg(programa).toStdString());
    limite.start(limiteMs);
    // A short program can finish during waitForStarted; its finished signal is then already spent,
    // and entering the loop would wait for the whole time limit.
    if (p.state() != QProcess::NotRunning)
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    // Still running after the loop means the limit fired, so the program is killed before the
    // error is raised.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
        throw std::runtime_error(QStringLiteral("%1 não respondeu a tempo").arg(programa).toStdString());
    }
    saida = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A crash has no meaningful exit code; -1 makes it a failure for callers that test for 0.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

ProcessadorTexto& processadorTexto() { return *processadorAtual(); }

std::unique_ptr<ProcessadorTexto> trocaProcessadorTexto(std::unique_ptr<ProcessadorTexto> novo)
{
    // The previous object leaves through the by-value parameter. The new one must not be null,
    // since processadorTexto dereferences it, and references taken earlier last only as long as
    // the returned pointer.
    std::swap(processadorAtual(), novo);
    return novo;
}

QString ProcessadorDesktop::conversor()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return p;
}

bool ProcessadorDesktop::podeAbrir() const
{
    return !QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty();
}

bool ProcessadorDesktop::podeConverter() const { return !conversor().isEmpty(); }

void ProcessadorDesktop::abre(const QString& arquivo)
{
    // xdg-open answers whether a program took the file (it stays running only while a
    // program it started holds it: taken as opened).
    QString saida;
    int codigo = 0;
    try {
        codigo = executaEsperando(QStringLiteral("xdg-open"), {arquivo}, 15000, saida);
    } catch (const std::runtime_error& e) {
        // Recognised by its wording, so this text must stay equal to the timeout message in
        // executaEsperando.
        if (QString::fromUtf8(e.what()).contains(QStringLiteral("não respondeu a tempo")))
            return;
        throw;
    }
    if (codigo != 0)
        throw std::runtime_error(QStringLiteral("nenhum programa abriu o documento%1")
                                     .arg(saida.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(saida.left(200)))
                                     .toStdString());
}

bool ProcessadorDesktop::abrePdf(const QString& pdf)
{
    return AbreArquivo(pdf);
}

QString ProcessadorDesktop::convertePdf(const QString& arquivo)
{
    const QFileInfo fi(arquivo);
    // Only the last suffix is replaced: contrato.v2.odt becomes contrato.v2.pdf in the same
    // folder.
    const QString pdf = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".pdf");
    // A PDF left by an earlier conversion would satisfy the existence test below even if this one
    // wrote nothing.
    QFile::remove(pdf);
    // A profile of its own, so that a LibreOffice the user has open does not take the job.
    const QString perfil = QDir(pastaPrivada()).filePath(QStringLiteral("conversor"));
    QString saida;
    const int codigo = executaEsperando(
        conversor(),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil).toString(), QStringLiteral("--headless"),
         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), fi.absolutePath(),
         fi.absoluteFilePath()},
        180000, saida);
    // The exit code alone is not relied on: the PDF must also be there.
    if (codigo != 0 || !QFileInfo::exists(pdf))
        throw std::runtime_error(QStringLiteral("a conversão para PDF falhou (%1)").arg(saida).toStdString());
    return pdf;
}

void ProcessadorDesktop::imprimePdf(const QString& pdf, const QString& impressora, int copias)
{
    // A count of zero or less still prints one copy.
    platform::report::sendToPrinter(pdf, impressora, std::max(1, copias));
}

} // namespace documentos
