#include "platform/report/PdfViewer.h"

#include <QFileInfo>

#include <algorithm>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointF>
#include <QProcess>
#include <QVBoxLayout>

namespace platform::report {

namespace {

QString pdfLoadFailure(QPdfDocument::Error e)
{
    switch (e) {
    case QPdfDocument::Error::FileNotFound:
        return QStringLiteral("o arquivo não existe");
    case QPdfDocument::Error::InvalidFileFormat:
        return QStringLiteral("o conteúdo não é um PDF válido");
    case QPdfDocument::Error::IncorrectPassword:
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("o arquivo é protegido por senha");
    default:
        return QStringLiteral("erro desconhecido");
    }
}

} // namespace

PdfViewer::PdfViewer(QWidget* parent) : QWidget(parent)
{
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(this);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

PdfViewer::~PdfViewer()
{
    // The document announces its closing to the view and the view its page to whoever
    // listens: neither may reach widgets that are being destroyed.
    m_view->pageNavigator()->disconnect();
    m_view->setDocument(nullptr);
    m_document->disconnect();
}

void PdfViewer::load(const QString& file)
{
    const QPdfDocument::Error e = m_document->load(file);
    if (e != QPdfDocument::Error::None || m_document->pageCount() <= 0) {
        m_document->close();
        m_file.clear();
        throw Error(QStringLiteral("O arquivo \"%1\" não pôde ser aberto como PDF: %2.")
                        .arg(QFileInfo(file).fileName(),
                             e == QPdfDocument::Error::None ? QStringLiteral("o arquivo não tem páginas")
                                                            : pdfLoadFailure(e)));
    }
    m_file = file;
    gotoPage(1);
}

int PdfViewer::pageCount() const
{
    return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

int PdfViewer::currentPage() const
{
    return pageCount() > 0 ? m_view->pageNavigator()->currentPage() + 1 : 0;
}

void PdfViewer::gotoPage(int page)
{
    const int n = pageCount();
    if (n <= 0)
        return;
    page = std::clamp(page, 1, n);
    m_view->pageNavigator()->jump(page - 1, QPointF(), 0);
}

void PdfViewer::setFitToWidth(bool on)
{
    m_view->setZoomMode(on ? QPdfView::ZoomMode::FitToWidth : QPdfView::ZoomMode::FitInView);
}

QString lpRefusalMessage(const QString& printer, const QString& lpMessage)
{
    const QString detalhe = lpMessage.trimmed();
    QString texto;
    if (printer.isEmpty() && detalhe.contains(QLatin1String("No default destination"), Qt::CaseInsensitive))
        texto = QStringLiteral("Não há impressora padrão configurada neste computador; "
                               "escolha uma impressora ou configure uma impressora padrão.");
    else if (detalhe.contains(QLatin1String("does not exist"), Qt::CaseInsensitive)
             || detalhe.contains(QLatin1String("not found"), Qt::CaseInsensitive))
        texto = QStringLiteral("A impressora \"%1\" não existe neste computador.").arg(printer);
    else
        texto = QStringLiteral("A impressora \"%1\" recusou a impressão.")
                    .arg(printer.isEmpty() ? QStringLiteral("padrão") : printer);
    if (!detalhe.isEmpty())
        texto += QStringLiteral("\n(lp: %1)").arg(detalhe);
    return texto;
}

void sendToPrinter(const QString& file, const QString& printer, int copies)
{
    if (!QFileInfo::exists(file))
        throw Error(QStringLiteral("O arquivo \"%1\" não existe e não pode ser impresso.").arg(file));
    const QString queue = printer.trimmed();
    QStringList args;
    if (!queue.isEmpty())
        args << QStringLiteral("-d") << queue;
    if (copies > 1)
        args << QStringLiteral("-n") << QString::number(copies);
    args << QStringLiteral("--") << QFileInfo(file).absoluteFilePath();

    const QString queueName = queue.isEmpty() ? QStringLiteral("padrão") : queue;
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(10000))
        throw Error(QStringLiteral("Não foi possível executar o comando de impressão (lp) para a impressora \"%1\": %2")
                        .arg(queueName, lp.errorString()));
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw Error(QStringLiteral("A impressora \"%1\" não respondeu ao comando de impressão (lp).").arg(queueName));
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        QString mensagem = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        if (mensagem.isEmpty())
            mensagem = QString::fromLocal8Bit(lp.readAllStandardOutput()).trimmed();
        throw Error(lpRefusalMessage(queue, mensagem));
    }
}

} // namespace platform::report
