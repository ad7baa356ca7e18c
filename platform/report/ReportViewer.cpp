/*
 * Shows a laid-out Document page by page and wraps that view in a modal preview dialog. A report's
 * run() yields the Document, setDocument() stores it and goes to page 1, and paintEvent() draws
 * the current page. Zoom mode, viewport size and page size together give one pixels-per-millimetre
 * scale, which is recomputed on demand and shared by painting and scroll ranges. Page, zoom and
 * size changes therefore have to refresh the scroll bars. The dialog drives the viewer through its
 * public methods and hears back through the statusChanged and pageChanged callbacks.
 */
#include "platform/report/ReportViewer.h"

#include "platform/report/Report.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform::report {

ReportViewer::ReportViewer(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ReportViewer"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // One scroll step is 20 pixels, so stepDown(3) moves the view by 60.
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), [this] { viewport()->update(); });
}

void ReportViewer::setReport(Report* report)
{
    // Only the pointer is kept, so the report must outlive every later generate().
    m_report = report;
}

void ReportViewer::generate()
{
    if (!m_report)
        return;
    setStatus(QStringLiteral("Gerando o relatório..."));
    setDocument(m_report->run());
}

// Replaces the pages and restarts at page 1. An empty document leaves m_page at 0, which the
// painting and size code treat as "no page", and pageChanged is not called.
void ReportViewer::setDocument(Document document)
{
    m_document = std::move(document);
    // Reset first, otherwise gotoPage(1) would return early when page 1 of the old document was
    // showing.
    m_page = 0;
    if (m_document.pages.empty()) {
        updateScrollBars();
        viewport()->update();
        setStatus(QStringLiteral("Nenhuma página para exibir."));
        return;
    }
    gotoPage(1);
}

void ReportViewer::gotoPage(int page)
{
    if (m_document.pages.empty())
        return;
    // Clamping lets priorPage() and nextPage() pass 0 or pageCount() + 1: at the ends the result
    // equals m_page and nothing is notified.
    page = std::clamp(page, 1, pageCount());
    if (page == m_page)
        return;
    m_page = page;
    // Pages may differ in size, so the ranges are worked out again for each page.
    updateScrollBars();
    viewport()->update();
    setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
    if (pageChanged)
        pageChanged(m_page);
}

void ReportViewer::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (statusChanged)
        statusChanged(m_status);
}

QSizeF ReportViewer::pageSizeMm() const
{
    // Without a page an A4 portrait size stands in, so the scale and the scroll ranges can still
    // be computed.
    if (m_page < 1)
        return QSizeF(210, 297);
    const Page& p = m_document.pages[m_page - 1];
    return QSizeF(p.width, p.height);
}

// With a viewport 690 pixels wide and a deadSpace of 30, 630 pixels remain; a 210 mm page in
// PageWidth mode then gets 3 pixels per mm. WholePage takes the smaller of the two ratios so that
// both dimensions fit.
double ReportViewer::pixelsPerMm() const
{
    const QSizeF mm = pageSizeMm();
    // The floor of 50 keeps the scale positive when the viewport is narrower than the two margins.
    const double available = std::max(50, viewport()->width() - 2 * deadSpace);
    const double availableHeight = std::max(50, viewport()->height() - 2 * deadSpace);
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return available / mm.width();
    case ZoomMode::WholePage:
        return std::min(available / mm.width(), availableHeight / mm.height());
    case ZoomMode::Percentage:
        break;
    }
    // 25.4 mm make an inch, so at 96 dpi and 100 percent this is about 3.78 pixels per mm.
    return logicalDpiX() / 25.4 * m_percent / 100.0;
}

// Inverts the percentage formula for whichever mode is active: 3 pixels per mm at 96 dpi reports
// 79.
int ReportViewer::zoomPercent() const
{
    return int(std::lround(pixelsPerMm() / (logicalDpiX() / 25.4) * 100.0));
}

void ReportViewer::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercent(int percent)
{
    // The percentage is stored before the mode switch, because setZoomMode() already uses it for
    // the scroll ranges.
    m_percent = std::clamp(percent, 5, 1000);
    setZoomMode(ZoomMode::Percentage);
}

void ReportViewer::updateScrollBars()
{
    const double s = pixelsPerMm();
    const QSizeF mm = pageSizeMm();
    const int w = int(mm.width() * s) + 2 * deadSpace;
    const int h = int(mm.height() * s) + 2 * deadSpace;
    // The range is the overhang beyond the viewport: 853 pixels of content in a 690 pixel viewport
    // scroll from 0 to 163, and content that fits gets a range of 0.
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::paintEvent(QPaintEvent*)
{
    if (m_page < 1)
        return;
    QPainter p(viewport());
    const double s = pixelsPerMm();
    const QSizeF mm = pageSizeMm();
    const QSizeF px(mm.width() * s, mm.height() * s);
    double x = deadSpace - horizontalScrollBar()->value();
    // A page narrower than the viewport is centred: 600 pixels in 1000 start at x = 200.
    // Vertically the page stays at the top margin.
    if (px.width() + 2 * deadSpace < viewport()->width())
        x = (viewport()->width() - px.width()) / 2.0;
    const double y = deadSpace - verticalScrollBar()->value();
    // The shadow goes first; the page then covers all but a 3 pixel strip at the right and bottom.
    p.fillRect(QRectF(QPointF(x + 3, y + 3), px), Qt::black);
    p.fillRect(QRectF(QPointF(x, y), px), palette().base());
    p.translate(x, y);
    paintPage(p, m_document.pages[m_page - 1], s);
}

void ReportViewer::scrollBySteps(int vertical, int horizontal)
{
    verticalScrollBar()->setValue(verticalScrollBar()->value() + vertical * verticalScrollBar()->singleStep());
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + horizontal * horizontalScrollBar()->singleStep());
}

bool ReportViewer::atTop() const
{
    return verticalScrollBar()->value() <= verticalScrollBar()->minimum();
}

bool ReportViewer::atBottom() const
{
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

void ReportViewer::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void ReportViewer::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ReportViewer::stepDown(int steps)
{
    // A page that fits the viewport is at its top and bottom at once, so each call turns the page.
    // Otherwise the scroll bar stops at its maximum, and only the next call moves on.
    if (atBottom()) {
        if (m_page < pageCount()) {
            nextPage();
            scrollToTop();
        }
        return;
    }
    scrollBySteps(steps);
}

void ReportViewer::stepUp(int steps)
{
    if (atTop()) {
        if (m_page > 1) {
            priorPage();
            // Runs after priorPage(), which has set the scroll maximum for the page now showing.
            scrollToBottom();
        }
        return;
    }
    scrollBySteps(-steps);
}

void ReportViewer::print()
{
    if (m_document.pages.empty())
        return;
    if (printHandler) {
        printHandler(m_document);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    setStatus(QStringLiteral("Imprimindo..."));
    // Qualified because a plain print would find the member function.
    report::print(m_document, printer);
    setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
}

// ---------------------------------------------------------------------------------------

PreviewWindow::PreviewWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Visualização"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    auto* close = button(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    auto* print = button(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    auto* first = button(QStringLiteral("B_Primeira"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    auto* prior = button(QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    auto* next = button(QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    auto* last = button(QStringLiteral("B_Ultima"), QStringLiteral(">|"), QStringLiteral("Última página"));
    bar->addWidget(new QLabel(QStringLiteral("Paginação"), this));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("E_Pagina"));
    m_pageBox->setAlignment(Qt::AlignCenter);
    m_pageBox->setRange(1, 1);
    m_pageBox->setToolTip(QStringLiteral("Ir para a página ..."));
    bar->addWidget(m_pageBox);
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("E_Zoom"));
    // applyZoom() depends on this order: the first three entries go by index, the others by their
    // number.
    m_zoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                      QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                      QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")});
    bar->addWidget(m_zoom);
    bar->addStretch();
    layout->addLayout(bar);
    m_viewer = new ReportViewer(this);
    layout->addWidget(m_viewer, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    layout->addWidget(m_status);

    m_viewer->statusChanged = [this](const QString& s) { m_status->setText(s); };
    m_viewer->pageChanged = [this](int page) {
        // The maximum is raised before the value is set, since the spin box would clamp the page
        // to the old maximum.
        m_pageBox->setMaximum(std::max(1, m_viewer->pageCount()));
        m_pageBox->setValue(page);
    };
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, [this] { m_viewer->print(); });
    connect(first, &QPushButton::clicked, this, [this] { m_viewer->firstPage(); });
    connect(prior, &QPushButton::clicked, this, [this] { m_viewer->priorPage(); });
    connect(next, &QPushButton::clicked, this, [this] { m_viewer->nextPage(); });
    connect(last, &QPushButton::clicked, this, [this] { m_viewer->lastPage(); });
    // setValue() does not emit editingFinished, so the update from pageChanged does not loop back
    // into gotoPage().
    connect(m_pageBox, &QSpinBox::editingFinished, this, [this] { m_viewer->gotoPage(m_pageBox->value()); });
    // Connected after the list is filled, so that adding the items does not call applyZoom().
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this](int index) { applyZoom(index); });
    resize(1000, 800);
}

void PreviewWindow::applyZoom(int index)
{
    switch (index) {
    case 0: m_viewer->setZoomMode(ZoomMode::PageWidth); break;
    case 1: m_viewer->setZoomMode(ZoomMode::WholePage); break;
    case 2: m_viewer->setZoomPercent(100); break;
    // Drops the percent sign, so "75%" becomes 75.
    default: m_viewer->setZoomPercent(m_zoom->itemText(index).chopped(1).toInt()); break;
    }
}

void PreviewWindow::execute(Report& report)
{
    setWindowTitle(QStringLiteral("Visualização - %1").arg(report.name));
    m_zoom->setCurrentIndex(0);
    m_viewer->setReport(&report);
    // Runs before exec(), so an Error thrown by the layout reaches the caller without the window
    // being shown.
    m_viewer->generate();
    // Covers a report without pages, for which pageChanged is not called: the box goes back to a
    // maximum of 1.
    m_pageBox->setMaximum(std::max(1, m_viewer->pageCount()));
    setWindowState(Qt::WindowMaximized);
    exec();
}

} // namespace platform::report
