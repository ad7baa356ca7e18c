/*
 * Shows a report on screen and edits the printer's output settings, both working directly on a
 * TextPrinter held by reference, which must outlive the windows. The view keeps just a page number
 * and a zoom and reads the cells from the printer at each paint. In the preview window the
 * navigation buttons all go through gotoPage, which keeps the number in range and the view and
 * label in step. Printing and saving catch Error and hand its message to onError. The set-up
 * dialog copies the settings into its fields when built and writes them back in apply.
 */
#include "platform/textprint/TextPreview.h"

#include "platform/textprint/TextPdf.h"
#include "platform/textprint/TextPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace platform::textprint {

// ---------------------------------------------------------------------------------------
// Page view

TextPageView::TextPageView(const TextPrinter& printer, QWidget* parent)
    : QWidget(parent), m_printer(printer)
{
    // paintEvent fills the whole widget itself.
    setAutoFillBackground(false);
}

// sizeHint and paintEvent both measure this font, so the widget's size and the drawn grid agree.
// Zoom 100 gives 12 pixels and 400 gives 48; at 25 the result would be 3, which the floor raises
// to 4.
QFont TextPageView::cellFont() const
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(std::max(4, 12 * m_zoom / 100));
    return f;
}

// Takes the number unchecked: gotoPage does the clamping, and a page that does not exist is
// painted as empty paper. updateGeometry does not resize a widget in a scroll area that leaves its
// size alone, so the caller must also resize the view to sizeHint, as after setZoom.
void TextPageView::setPage(int page)
{
    m_page = page;
    updateGeometry();
    update();
}

void TextPageView::setZoom(int percent)
{
    m_zoom = std::clamp(percent, 25, 400);
    updateGeometry();
    update();
}

// Grows past the page size when the current page holds longer lines or more of them, so that
// misplaced text can be scrolled to. The extra 40 is the 20-pixel margin of paintEvent on both
// sides; the two must change together. With an advance of 7 pixels, 80 columns need 560 + 40 =
// 600.
QSize TextPageView::sizeHint() const
{
    const QFontMetrics fm(cellFont());
    int columns = m_printer.TamanhoQteColunas;
    int lines = m_printer.TamanhoQteLinhas;
    if (m_page >= 1 && m_page <= m_printer.pageCount()) {
        const TextPage& page = m_printer.pages()[m_page - 1];
        lines = std::max(lines, page.lineCount());
        for (int n = 1; n <= page.lineCount(); ++n)
            columns = std::max(columns, int(page.line(n).size()));
    }
    return QSize(columns * fm.horizontalAdvance(u'M') + 40, lines * fm.height() + 40);
}

void TextPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QFont base = cellFont();
    const QFontMetrics fm(base);
    const int cw = fm.horizontalAdvance(u'M');
    const int lh = fm.height();
    const int margin = 20;
    const int pageWidth = m_printer.TamanhoQteColunas * cw;
    const int pageHeight = m_printer.TamanhoQteLinhas * lh;
    p.fillRect(QRect(margin, margin, pageWidth, pageHeight), Qt::white);
    p.setPen(Qt::gray);
    p.drawRect(QRect(margin, margin, pageWidth, pageHeight));
    // Without a valid page, as in an empty report, the blank sheet drawn above is the whole
    // picture.
    if (m_page < 1 || m_page > m_printer.pageCount())
        return;
    const TextPage& page = m_printer.pages()[m_page - 1];
    for (int n = 1; n <= page.lineCount(); ++n) {
        const auto& cells = page.line(n);
        for (int i = 0; i < int(cells.size()); ++i) {
            const Cell& c = cells[i];
            if (!c.written || c.ch == u' ')
                continue;
            QFont f = base;
            f.setBold(c.fonte.has(TipoFonte::negrito));
            f.setItalic(c.fonte.has(TipoFonte::italico));
            f.setUnderline(c.fonte.has(TipoFonte::sublinhado));
            p.setFont(f);
            // The cell index i counts from 0 and the line n from 1, hence the different
            // comparisons. On an 80-column page i = 79 is the last black cell and i = 80, column
            // 81, is red.
            const bool outside = i >= m_printer.TamanhoQteColunas || n > m_printer.TamanhoQteLinhas;
            p.setPen(outside ? Qt::red : Qt::black);
            p.drawText(QRect(margin + i * cw, margin + (n - 1) * lh, cw, lh), Qt::AlignCenter, QString(c.ch));
        }
    }
}

// ---------------------------------------------------------------------------------------
// Preview window

TextPreviewWindow::TextPreviewWindow(TextPrinter& printer, QWidget* parent)
    : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Visualização"));
    setObjectName(QStringLiteral("TextPreviewWindow"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Adds to the bar at once, so the order of the calls is the order on screen; the label and the
    // zoom box are added between calls for the same reason.
    auto button = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    auto* first = button(QStringLiteral("B_Primeira"), QStringLiteral("<<"), QStringLiteral("Primeira página"));
    auto* prev = button(QStringLiteral("B_Anterior"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("L_Pagina"));
    bar->addWidget(m_pageLabel);
    auto* next = button(QStringLiteral("B_Proxima"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    auto* last = button(QStringLiteral("B_Ultima"), QStringLiteral(">>"), QStringLiteral("Última página"));
    auto* zoom = new QSpinBox(this);
    zoom->setObjectName(QStringLiteral("E_Zoom"));
    zoom->setRange(25, 400);
    zoom->setSingleStep(25);
    zoom->setValue(100);
    zoom->setSuffix(QStringLiteral(" %"));
    bar->addWidget(zoom);
    bar->addStretch();
    auto* print = button(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    auto* pdf = button(QStringLiteral("B_SalvaPdf"), QStringLiteral("Salvar PDF"), QStringLiteral("Salvar as páginas em um arquivo PDF"));
    auto* close = button(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    layout->addLayout(bar);

    m_view = new TextPageView(printer, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    // The view keeps its own size and the area scrolls over it. The price is that each change of
    // page or zoom has to resize the view explicitly.
    scroll->setWidgetResizable(false);
    layout->addWidget(scroll, 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_Status"));
    layout->addWidget(m_status);

    // Set as a plain member, like askPdfFile below, so the owner can replace it once the window is
    // built; the slots look it up at the time of the call.
    onError = [this](const QString& message) { QMessageBox::warning(this, QStringLiteral(".:: Advertência ::."), message); };
    connect(first, &QPushButton::clicked, this, [this] { gotoPage(1); });
    connect(prev, &QPushButton::clicked, this, [this] { gotoPage(currentPage() - 1); });
    connect(next, &QPushButton::clicked, this, [this] { gotoPage(currentPage() + 1); });
    connect(last, &QPushButton::clicked, this, [this] { gotoPage(m_printer.pageCount()); });
    connect(zoom, &QSpinBox::valueChanged, this, [this](int value) {
        m_view->setZoom(value);
        m_view->resize(m_view->sizeHint());
    });
    connect(print, &QPushButton::clicked, this, [this] { printJob(); });
    connect(pdf, &QPushButton::clicked, this, [this] { savePdf(); });
    askPdfFile = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"), QString(), QStringLiteral("PDF (*.pdf)"));
    };
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Taken once, while the window is built. The status line gives the number of misplaced texts
    // and spells out just the first.
    const auto misplaced = printer.check();
    m_status->setText(misplaced.empty() ? QString()
                                     : QStringLiteral("%1 texto(s) fora da página. %2")
                                           .arg(misplaced.size()).arg(misplaced.front().message()));
    resize(900, 700);
    // Comes last because it needs the view and the label. The view already stands on page 1, so
    // this fills in the size and the label without a pageChanged call.
    gotoPage(1);
}

int TextPreviewWindow::currentPage() const
{
    return m_view->page();
}

void TextPreviewWindow::gotoPage(int page)
{
    // The floor of 1 keeps the bounds valid for std::clamp when the report has no pages.
    const int count = std::max(1, m_printer.pageCount());
    page = std::clamp(page, 1, count);
    // Compared before setPage overwrites the old number. "Next" on page 3 of 3 asks for 4, is
    // clamped to 3 and does not call pageChanged.
    const bool changed = page != m_view->page();
    m_view->setPage(page);
    m_view->resize(m_view->sizeHint());
    m_pageLabel->setText(QStringLiteral("Página %1 de %2").arg(page).arg(m_printer.pageCount()));
    if (changed && pageChanged)
        pageChanged(page);
}

void TextPreviewWindow::printJob()
{
    // send reports failure by throwing, and an exception must not travel out of a slot into Qt's
    // event loop.
    try {
        m_printer.send();
    } catch (const Error& e) {
        if (onError)
            onError(e.message());
    }
}

bool TextPreviewWindow::savePdf()
{
    // A blank path, which is also what a cancelled file dialog gives, ends the save quietly with
    // false and no onError call.
    QString path = askPdfFile ? askPdfFile() : QString();
    if (path.trimmed().isEmpty())
        return false;
    // "vendas" becomes "vendas.pdf", while "vendas.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    try {
        writeTextPdf(m_printer, path);
    } catch (const Error& e) {
        if (onError)
            onError(e.message());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Set-up dialog

TextSetupDialog::TextSetupDialog(TextPrinter& printer, QWidget* parent)
    : QDialog(parent), m_printer(printer)
{
    setWindowTitle(QStringLiteral("Configurar impressão"));
    setObjectName(QStringLiteral("TextSetupDialog"));
    auto* form = new QFormLayout(this);
    m_spooler = new QCheckBox(QStringLiteral("Usar o gerenciador de impressão"), this);
    m_spooler->setObjectName(QStringLiteral("C_Gerenciador"));
    m_spooler->setChecked(printer.UsaGerenciadorImpr);
    form->addRow(m_spooler);
    m_queue = new QComboBox(this);
    m_queue->setObjectName(QStringLiteral("E_Impressora"));
    // Editable, so a queue that lpstat does not list can still be typed.
    m_queue->setEditable(true);
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-e")});
    // Blocks for at most three seconds. If lpstat is absent or too slow, the list stays empty and
    // the dialog still opens.
    if (lpstat.waitForFinished(3000))
        for (const QString& name : QString::fromLocal8Bit(lpstat.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            m_queue->addItem(name.trimmed());
    // Must follow the addItem calls, since the first item added to an empty combo box becomes
    // current. An empty Impressora thus shows as empty, not as the first queue.
    m_queue->setCurrentText(printer.Impressora);
    form->addRow(QStringLiteral("Impressora"), m_queue);
    m_port = new QLineEdit(printer.PortaComunicacao, this);
    m_port->setObjectName(QStringLiteral("E_Porta"));
    form->addRow(QStringLiteral("Porta / arquivo"), m_port);
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("E_Copias"));
    m_copies->setRange(1, 99);
    // A stored count below 1 is shown as 1, the lowest value sendJob would use too.
    m_copies->setValue(std::max(1, printer.NumerodeCopias));
    form->addRow(QStringLiteral("Cópias"), m_copies);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The one place where the dialog changes the printer, so Cancel leaves the settings as they were.
// Trimming turns a queue of blanks into an empty name, which sendJob takes as the default
// destination.
void TextSetupDialog::apply()
{
    m_printer.UsaGerenciadorImpr = m_spooler->isChecked();
    m_printer.Impressora = m_queue->currentText().trimmed();
    m_printer.PortaComunicacao = m_port->text().trimmed();
    m_printer.NumerodeCopias = m_copies->value();
}

bool runSetupDialog(TextPrinter& printer)
{
    TextSetupDialog dialog(printer);
    return dialog.exec() == QDialog::Accepted;
}

// Modal: returns when the window closes, so after it the caller can ask jobAccepted whether the
// report was printed meanwhile.
void runPreview(TextPrinter& printer)
{
    TextPreviewWindow window(printer);
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

} // namespace platform::textprint
