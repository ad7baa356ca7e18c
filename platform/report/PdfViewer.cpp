/*
 * Shows PDF files through a plugin loaded at run time and prints files through the lp command. The
 * plugin is loaded once per process, and each viewer asks it for its own pages; without it, the
 * viewer shows the loading error, and its other methods check for the missing pages. Printing does
 * not use the viewer or the plugin.
 */
#include "platform/report/PdfViewer.h"

#include "platform/files/OwnPlugin.h"

#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform::report {

namespace {

// The plugin PdfViewer draws with, loaded the first time a viewer is built; the error
// instead when it cannot be.
const std::pair<CreatePdfPages, QString>& pdfPagesPlugin()
{
    // The static is initialised once, and a caught Error is stored like a success: later viewers
    // get the same message, and loading is not tried again until the program restarts.
    static const std::pair<CreatePdfPages, QString> loaded = []() -> std::pair<CreatePdfPages, QString> {
        try {
            return {loadPdfPagesPlugin(pdfPagesPluginPlaces()), QString()};
        } catch (const Error& e) {
            return {nullptr, e.message()};
        }
    }();
    return loaded;
}

} // namespace

QStringList pdfPagesPluginPlaces()
{
    // The function's address identifies the library or program that this code is linked into,
    // beside which the plugin is looked for first.
    return files::ownPluginPlaces(QStringLiteral("libkorva_pdfpages.so"), QStringLiteral(KORVA_PDFPAGES_BUILD_FILE),
                                  reinterpret_cast<const void*>(&pdfPagesPluginPlaces));
}

CreatePdfPages loadPdfPagesPlugin(const QStringList& places)
{
    const files::OwnPlugin plugin = files::loadOwnPlugin(places, kCreatePdfPages, QStringLiteral("o visualizador de PDF do programa"),
                                                         QStringLiteral("libqt6pdfwidgets6"));
    if (!plugin.entry)
        throw Error(plugin.error);
    // The entry arrives untyped, so the cast relies on the plugin exporting exactly the
    // CreatePdfPages signature; change both together.
    return reinterpret_cast<CreatePdfPages>(plugin.entry);
}

PdfViewer::PdfViewer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto& [create, error] = pdfPagesPlugin();
    if (create) {
        // The pages belong to this widget as parent and are not deleted here.
        m_pages = create(this);
        layout->addWidget(m_pages->widget());
    } else {
        m_pluginError = error;
        auto* why = new QLabel(error, this);
        why->setObjectName(QStringLiteral("pdfViewError"));
        why->setWordWrap(true);
        why->setAlignment(Qt::AlignCenter);
        layout->addWidget(why);
    }
}

PdfViewer::~PdfViewer()
{
    // The pages are freed with the other children, after this: they may no longer call back.
    if (m_pages)
        m_pages->setPageChanged({});
}

void PdfViewer::load(const QString& file)
{
    if (!m_pages)
        throw Error(m_pluginError);
    const QString failure = m_pages->load(file);
    if (!failure.isEmpty()) {
        // A failed load leaves no document open, so the name of the earlier file must go too.
        m_file.clear();
        throw Error(QStringLiteral("O arquivo \"%1\" não pôde ser aberto como PDF: %2.")
                        .arg(QFileInfo(file).fileName(), failure));
    }
    m_file = file;
    gotoPage(1);
}

int PdfViewer::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

// The plugin counts pages from 0 and the viewer from 1. A count above zero also proves that
// m_pages is not null.
int PdfViewer::currentPage() const
{
    return pageCount() > 0 ? m_pages->currentPage() + 1 : 0;
}

void PdfViewer::gotoPage(int page)
{
    const int n = pageCount();
    // std::clamp needs its lower bound not above the upper one, so zero pages must leave first.
    // With 5 pages, nextPage() on the last asks for 6 and stays on 5.
    if (n <= 0)
        return;
    page = std::clamp(page, 1, n);
    m_pages->jump(page - 1);
}

void PdfViewer::setFitToWidth(bool on)
{
    if (m_pages)
        m_pages->setFitToWidth(on);
}

void PdfViewer::setPageChanged(std::function<void()> changed)
{
    if (m_pages)
        m_pages->setPageChanged(std::move(changed));
}

// Recognises lp's English wording; any other message gets the general refusal. With printer
// "caixa" and "The printer or class does not exist.", the text says that "caixa" does not exist on
// this computer. lp's own words, if there are any, follow on a second line.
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

// Blocks the calling thread until lp answers or a time limit passes. Success means that lp
// accepted the job, not that it has been printed.
void sendToPrinter(const QString& file, const QString& printer, int copies)
{
    if (!QFileInfo::exists(file))
        throw Error(QStringLiteral("O arquivo \"%1\" não existe e não pode ser impresso.").arg(file));
    const QString queue = printer.trimmed();
    QStringList args;
    if (!queue.isEmpty())
        args << QStringLiteral("-d") << queue;
    // One copy is lp's default, so 1, and also zero or a negative number, adds no option.
    if (copies > 1)
        args << QStringLiteral("-n") << QString::number(copies);
    // The double dash ends the options, so what follows is read as a file name.
    args << QStringLiteral("--") << QFileInfo(file).absoluteFilePath();

    const QString queueName = queue.isEmpty() ? QStringLiteral("padrão") : queue;
    QProcess lp;
    lp.start(QStringLiteral("lp"), args);
    if (!lp.waitForStarted(10000))
        throw Error(QStringLiteral("Não foi possível executar o comando de impressão (lp) para a impressora \"%1\": %2")
                        .arg(queueName, lp.errorString()));
    // After 60 seconds without an end, lp is killed; the short second wait lets the process finish
    // before the QProcess object is destroyed.
    if (!lp.waitForFinished(60000)) {
        lp.kill();
        lp.waitForFinished(1000);
        throw Error(QStringLiteral("A impressora \"%1\" não respondeu ao comando de impressão (lp).").arg(queueName));
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        QString mensagem = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        // Standard output is used only when the error stream said nothing.
        if (mensagem.isEmpty())
            mensagem = QString::fromLocal8Bit(lp.readAllStandardOutput()).trimmed();
        // Passes queue, not queueName: lpRefusalMessage needs the empty name to tell that the
        // default printer was meant.
        throw Error(lpRefusalMessage(queue, mensagem));
    }
}

} // namespace platform::report
