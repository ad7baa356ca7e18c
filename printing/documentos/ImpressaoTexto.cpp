/*
 * Turns a document model into files on disk and takes those files to the screen, a printer or a
 * single PDF. geraDocumentos returns the list of paths that the open, print and save functions
 * receive. Those three share one pattern: ask the progress object before each file, handle it,
 * note a failure as "file: reason" and go on with the next. Cancelling therefore takes effect only
 * between files, and files not reached are normally not reported as failures.
 */
#include "printing/documentos/ImpressaoTexto.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "printing/documentos/MesclaDocumento.h"
#include "printing/documentos/ModeloDocumento.h"
#include "printing/documentos/ProcessadorTexto.h"
#include "platform/files/PdfMerge.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>

namespace documentos {

QString mensagemSemSoftware()
{
    return QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!\r"
                          "Verifique a instalação do Microsoft Office ou OpenOffice");
}

QString mensagemModeloInvalido(double idModelo)
{
    // Format 'f' without decimals keeps a large id readable: 1234567 would otherwise come out as
    // 1.23457e+06.
    return QStringLiteral("O modelo %1 não é um arquivo ODT ou DOCX válido.").arg(QString::number(idModelo, 'f', 0));
}

QString mensagemAcessoModelo()
{
    return QStringLiteral("Não foi possível acessar o modelo do OpenOffice.\r\n"
                          "Verifique se existe layout do modelo cadastrado ou se o mesmo não está sendo visualizado!");
}

QString pastaPrivada()
{
    // The user's own data folder, readable by the user alone: the merged documents carry
    // customers' data and never go to the shared temporary folder.
    QString t = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (t.isEmpty())
        t = QDir::homePath() + QStringLiteral("/.local/share/korva");
    QDir().mkpath(t);
    // Applied on each call, so a folder that already existed with wider permissions is narrowed
    // too.
    QFile::setPermissions(t, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return t;
}

QString diretorioTemporario()
{
    const QString pasta = QDir(pastaPrivada()).filePath(QStringLiteral("documentos"));
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return pasta;
}

namespace {

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure at any step
// leaves an earlier file of that name as it was. The permissions are set before the first byte is
// written.
void gravaArquivo(const QString& caminho, const QByteArray& dados)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || f.write(dados) != dados.size() || !f.commit())
        throw FalhaDocumento(mensagemAcessoModelo());
}

} // namespace

QStringList geraDocumentos(const LinhaModelo& modelo, ConsultasModelo& consultas, const QString& pasta,
                           const QString& nomeArquivo, bool semMestreDaModelo)
{
    // The model is parsed before anything is written, so an invalid one leaves no file behind.
    std::unique_ptr<ModeloTexto> texto;
    try {
        texto = std::make_unique<ModeloTexto>(modelo.modelo);
    } catch (const ModeloInvalido&) {
        throw FalhaDocumento(mensagemModeloInvalido(modelo.id));
    }
    if (!QDir().mkpath(pasta))
        throw FalhaDocumento(mensagemAcessoModelo());
    // Keeps only the last part of the name, so "a/b.odt" becomes "b.odt" inside `pasta`. An empty
    // name falls back to the id and the model's extension, such as "modelo12.odt".
    QString nome = QFileInfo(nomeArquivo).fileName();
    if (nome.isEmpty())
        nome = QStringLiteral("modelo%1%2").arg(QString::number(modelo.id, 'f', 0), texto->extensao());
    const QString arquivoModelo = QDir(pasta).filePath(nome);
    gravaArquivo(arquivoModelo, modelo.modelo);

    const std::vector<ConsultaModelo*> mestres = consultas.mestres();
    if (mestres.empty())
        return semMestreDaModelo ? QStringList{arquivoModelo} : QStringList{};
    // Removes only the last extension: "contrato.v2.odt" gives "contrato.v2". A name like ".odt"
    // would leave nothing, so it is used whole.
    QString base = QFileInfo(nome).completeBaseName();
    if (base.isEmpty())
        base = nome;
    QStringList documentos;
    for (ConsultaModelo* m : mestres) {
        // Closed and opened again so that the merge reads current rows even if the query was
        // already open.
        m->qry->close();
        ConsultasModelo::abre(*m);
        platform::db::Query& q = *m->qry;
        for (q.first(); !q.eof(); q.next()) {
            CamposMescla campos;
            for (int i = 0; i < q.fieldCount(); ++i)
                campos.append({q.field(i).fieldName(), q.field(i).asString()});
            // The number counts on across the master queries: with 2 rows in the first and 3 in
            // the second, the files end in -1 to -5 and none overwrites another. A later run with
            // the same name and folder does replace them.
            const QString doc = QDir(pasta).filePath(
                QStringLiteral("%1-%2%3").arg(base).arg(documentos.size() + 1).arg(texto->extensao()));
            gravaArquivo(doc, texto->mescla(campos));
            documentos << doc;
        }
    }
    return documentos;
}

struct ProgressoDocumentos::Private {
    // Stays null for fewer than two documents; continua then always answers true and the run
    // cannot be cancelled.
    std::unique_ptr<QProgressDialog> dialogo;
    Acao acao = Acao::Impressao;
    int total = 0;
    int tratados = -1;   // -1: not stopped
};

ProgressoDocumentos::ProgressoDocumentos(QWidget* dono, const QString& titulo, Acao acao, int total) : d(std::make_unique<Private>())
{
    d->acao = acao;
    d->total = total;
    if (total < 2)
        return;
    auto* dialogo = new QProgressDialog(dono);
    d->dialogo.reset(dialogo);
    dialogo->setObjectName(QStringLiteral("F_ProgressoDocumentos"));
    dialogo->setWindowTitle(titulo);
    dialogo->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Over a shown printer it blocks that window; a window-less call has none to block, so it
    // blocks every window (a second click elsewhere would write the same documents again).
    dialogo->setWindowModality(dono && dono->window()->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), dialogo);
    cancelar->setObjectName(QStringLiteral("B_Cancelar"));
    dialogo->setCancelButton(cancelar);
    // Without these two calls the dialog would reset and hide itself on reaching its maximum; here
    // it is hidden by a cancel or goes away with this object.
    dialogo->setAutoClose(false);
    dialogo->setAutoReset(false);
    dialogo->setMinimumDuration(0);
    dialogo->setMinimumWidth(420);
    dialogo->setRange(0, total);
    dialogo->setValue(0);
    dialogo->show();
}

ProgressoDocumentos::~ProgressoDocumentos() = default;

bool ProgressoDocumentos::continua(int indice, const QString& arquivo)
{
    if (!d->dialogo)
        return true;
    // Delivers a click on the cancel button made while the previous document held the thread;
    // without it wasCanceled would not see that click yet.
    QApplication::processEvents();
    if (d->dialogo->wasCanceled()) {
        // The index equals the number of documents already handled: a stop before index 3 means
        // that 0, 1 and 2 are done.
        d->tratados = indice;
        d->dialogo->hide();
        return false;
    }
    const QString verbo = d->acao == Acao::Impressao ? QStringLiteral("Imprimindo")
                          : d->acao == Acao::Visualizacao ? QStringLiteral("Abrindo") : QStringLiteral("Convertendo");
    d->dialogo->setLabelText(QStringLiteral("%1 documento %2 de %3: %4").arg(verbo).arg(indice + 1).arg(d->total).arg(QFileInfo(arquivo).fileName()));
    d->dialogo->setValue(indice);
    // Paints the new text before the caller starts on a document that may block for a while.
    QApplication::processEvents();
    return true;
}

bool ProgressoDocumentos::cancelado() const { return d->tratados >= 0; }
int ProgressoDocumentos::total() const { return d->total; }
int ProgressoDocumentos::tratados() const { return d->tratados >= 0 ? d->tratados : d->total; }

QString ProgressoDocumentos::mensagemCancelado(int falhas) const
{
    const QString nome = d->acao == Acao::Impressao ? QStringLiteral("Impressão") : d->acao == Acao::Visualizacao ? QStringLiteral("Visualização")
                                                                                                             : QStringLiteral("Gravação do PDF");
    const QString feito = d->acao == Acao::Impressao ? QStringLiteral("impresso(s)") : d->acao == Acao::Visualizacao ? QStringLiteral("aberto(s)")
                                                                                                                  : QStringLiteral("salvo(s) em PDF");
    // Stopped at 5 of 10 with 2 failures, it reports 3. The floor of zero matters when a PDF
    // cannot be written: salvaDocumentosPdf then lists every document as failed, which can be more
    // than were handled.
    return QStringLiteral("%1 cancelada: %2 de %3 documento(s) %4.").arg(nome).arg(std::max(0, tratados() - falhas)).arg(d->total).arg(feito);
}

QStringList abreDocumentos(const QStringList& arquivos, QStringList* emPdf, ProgressoDocumentos* progresso)
{
    QStringList falhas;
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        const QString& a = arquivos[i];
        if (progresso && !progresso->continua(int(i), a))
            break;
        try {
            processadorTexto().abre(a);
        } catch (const std::exception& e) {
            // Holds the reason the editor failed. An error in the PDF attempt below is dropped, so
            // the user sees this first reason in either list.
            const QString motivo = QStringLiteral("%1: %2").arg(QFileInfo(a).fileName(), QString::fromUtf8(e.what()));
            // No program took it: its PDF in the program's own viewer, where it prints or is saved.
            bool mostrado = false;
            if (processadorTexto().podeConverter()) {
                try {
                    mostrado = processadorTexto().abrePdf(processadorTexto().convertePdf(a));
                } catch (const std::exception&) {
                }
            }
            // With a null `emPdf`, a document shown as PDF is not reported anywhere; it does not
            // count as a failure.
            if (mostrado && emPdf)
                *emPdf << motivo;
            else if (!mostrado)
                falhas << motivo;
        }
    }
    return falhas;
}

QString mensagemEmPdf(const QStringList& emPdf)
{
    return QStringLiteral("Não foi possível abrir o(s) documento(s) no editor de textos:\r\n") + emPdf.join(QStringLiteral("\r\n"))
        + QStringLiteral("\r\nEle(s) é(são) mostrado(s) em PDF, de onde pode(m) ser impresso(s) ou salvo(s).");
}

QStringList imprimeDocumentos(const QStringList& arquivos, const QString& impressora, int copias, ProgressoDocumentos* progresso)
{
    QStringList falhas;
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        const QString& a = arquivos[i];
        if (progresso && !progresso->continua(int(i), a))
            break;
        try {
            // Conversion and printing share one try, so either failing costs only this document.
            processadorTexto().imprimePdf(processadorTexto().convertePdf(a), impressora, copias);
        } catch (const std::exception& e) {
            falhas << QStringLiteral("%1: %2").arg(QFileInfo(a).fileName(), QString::fromUtf8(e.what()));
        }
    }
    return falhas;
}

QStringList salvaDocumentosPdf(const QStringList& arquivos, const QString& pdf, ProgressoDocumentos* progresso)
{
    QStringList falhas, pdfs;
    for (qsizetype i = 0; i < arquivos.size(); ++i) {
        const QString& a = arquivos[i];
        if (progresso && !progresso->continua(int(i), a))
            break;
        try {
            pdfs << processadorTexto().convertePdf(a);
        } catch (const std::exception& e) {
            falhas << QStringLiteral("%1: %2").arg(QFileInfo(a).fileName(), QString::fromUtf8(e.what()));
        }
    }
    // Reached when every conversion failed, when the list is empty or when the run was cancelled
    // before the first document; in the last two cases the returned list is empty although no file
    // was written.
    if (pdfs.isEmpty())
        return falhas;
    try {
        // Merges only what was converted: if one of three fails, the file holds the other two and
        // the list names the missing one.
        platform::files::mergePdf(pdfs, pdf);
    } catch (const std::exception& e) {
        // Not written: every document failed, for the file's reason.
        falhas.clear();
        for (const QString& a : arquivos)
            falhas << QStringLiteral("%1: %2").arg(QFileInfo(a).fileName(), QString::fromUtf8(e.what()));
    }
    return falhas;
}

// An empty list would still give the heading line, so call it only when something failed.
QString mensagemFalhas(const QStringList& falhas, bool impressao)
{
    return (impressao ? QStringLiteral("Não foi possível imprimir o(s) documento(s):\r\n")
                      : QStringLiteral("Não foi possível abrir o(s) documento(s):\r\n"))
        + falhas.join(QStringLiteral("\r\n"));
}

} // namespace documentos
