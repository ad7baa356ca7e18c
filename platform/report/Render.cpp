/*
 * Paints laid-out pages, whose items are in millimetres, on a QPainter, a PDF file or a printer.
 * paintPage() scales the painter so that item coordinates become a fixed number of units per
 * millimetre, whatever the device resolution. writePdf() and print() choose the page range and
 * resolution, then share paintPages(), which calls back for each further page so that the size of
 * the coming page can be set before it starts. Failures are reported by throwing Error.
 */
#include "platform/report/Render.h"

#include "platform/report/Metrics.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace platform::report {

namespace {

QPageLayout layoutOf(const Page& page)
{
    // QPageSize takes the portrait size and the orientation turns it: a 297 x 210 page becomes 210
    // x 297 plus Landscape. A square page counts as portrait.
    const bool landscape = page.width > page.height;
    const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

QRectF units(const QRectF& mm)
{
    const double k = metrics::kUnitsPerMm;
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
}

QPen penOf(const PageItem& item)
{
    QPen pen(Qt::black);
    // At least one unit wide, because Qt draws a width of 0 as a one-pixel cosmetic pen that
    // ignores the scale.
    pen.setWidthF(std::max(1.0, item.penWidth * metrics::kUnitsPerMm));
    pen.setStyle(item.dashed ? Qt::DashLine : Qt::SolidLine);
    return pen;
}

void paintText(QPainter& p, const PageItem& item)
{
    const QRectF rect = units(item.rect);
    if (item.fill.isValid())
        p.fillRect(rect, item.fill);
    if (!item.text.isEmpty()) {
        const QFont font = metrics::qfont(item.font);
        p.setFont(font);
        p.setPen(item.font.color);
        // Measured in the same units as rect, so line i starts exactly i * lineHeight below the
        // top, without depending on the device.
        const double lineHeight = QFontMetricsF(font).lineSpacing();
        Qt::Alignment align = Qt::AlignTop;
        align |= item.align == Align::Right ? Qt::AlignRight
               : item.align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        p.save();
        // One unit of slack on each side keeps glyph edges that slightly overhang the box from
        // being cut.
        p.setClipRect(rect.adjusted(-1, -1, 1, 1));
        const QStringList lines = item.text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF lineRect(rect.left(), rect.top() + i * lineHeight, rect.width(), lineHeight);
            p.drawText(lineRect, int(align) | Qt::TextDontClip | Qt::TextSingleLine, lines[i]);
        }
        p.restore();
    }
    // Drawn after the text and outside its clip, so the border keeps its full pen width.
    if (item.frame) {
        p.setPen(penOf(item));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect);
    }
}

void paintImage(QPainter& p, const PageItem& item)
{
    const QRectF rect = units(item.rect);
    QRectF target = rect;
    if (item.fit == ImageFit::KeepAspect) {
        // The largest size of the same proportions that fits, then centred: a 200 x 100 image in a
        // 50 x 50 box becomes 50 x 25, with 12.5 free above and below.
        QSizeF size = QSizeF(item.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), size);
        target.moveCenter(rect.center());
    } else if (item.fit == ImageFit::None) {
        // Natural size at 96 pixels per inch: 96 pixels take 25.4 mm. What exceeds the box is
        // clipped below.
        const double mmPerPixel = 25.4 / 96.0;
        target = QRectF(rect.topLeft(), QSizeF(item.image.width() * mmPerPixel * metrics::kUnitsPerMm,
                                               item.image.height() * mmPerPixel * metrics::kUnitsPerMm));
    }
    p.save();
    p.setClipRect(rect);
    p.drawImage(target, item.image);
    p.restore();
}

void paintPages(const Document& document, QPaintDevice& device, double devicePerMm,
                int from, int to, int copies, const std::function<bool()>& newPage)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão do relatório \"%1\".").arg(document.title));
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (int n = from; n <= to; ++n) {
            // The device already has its first page once the painter has begun, so newPage() runs
            // only between pages, including between two copies.
            if (!first && !newPage()) {
                painter.end();
                throw Error(QStringLiteral("Falha ao gerar a página %1 do relatório \"%2\".").arg(n).arg(document.title));
            }
            first = false;
            painter.save();
            // n counts from 1, the vector from 0.
            paintPage(painter, document.pages[n - 1], devicePerMm);
            painter.restore();
        }
    }
    painter.end();
}

} // namespace

void paintPage(QPainter& painter, const Page& page, double devicePerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // With this scale, kUnitsPerMm painter units cover devicePerMm device units, which is one
    // millimetre. The caller's own translation or zoom still applies on top of it.
    painter.scale(devicePerMm / metrics::kUnitsPerMm, devicePerMm / metrics::kUnitsPerMm);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            paintText(painter, item);
            break;
        case PageItem::Kind::Line:
            painter.setPen(penOf(item));
            painter.drawLine(units(item.rect).topLeft(), units(item.rect).bottomRight());
            break;
        case PageItem::Kind::Rect:
            if (item.fill.isValid())
                painter.fillRect(units(item.rect), item.fill);
            if (item.frame) {
                painter.setPen(penOf(item));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(units(item.rect));
            }
            break;
        case PageItem::Kind::Image:
            paintImage(painter, item);
            break;
        }
    }
    painter.restore();
}

void writePdf(const Document& document, const QString& path)
{
    if (document.pages.empty())
        throw Error(QStringLiteral("O relatório \"%1\" não tem páginas para exportar.").arg(document.title));
    QFile probe(path);
    // Opening the file first turns a bad path into an Error with the system's reason. It also
    // creates the file, or empties an existing one.
    if (!probe.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(path, probe.errorString()));
    probe.close();

    QPdfWriter writer(path);
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Korva"));
    writer.setResolution(1200);
    // The first page's size must be set before painting begins; later sizes are set in the
    // callback, ahead of newPage(), since a layout applies from the next page on.
    writer.setPageLayout(layoutOf(document.pages.front()));
    // Zero-based index of the page about to start: page 1 is already open, so the first callback
    // uses pages[1].
    int next = 1;
    paintPages(document, writer, writer.resolution() / 25.4, 1, document.pageCount(), 1, [&] {
        writer.setPageLayout(layoutOf(document.pages[next++]));
        return writer.newPage();
    });
}

void print(const Document& document, QPrinter& printer)
{
    if (document.pages.empty())
        return;
    int from = 1;
    int to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        // An end of 0 means the last page, and an end past the document is cut to it. A range
        // starting beyond the document leaves from > to and prints nothing.
        to = printer.toPage() > 0 ? std::min(to, printer.toPage()) : to;
    }
    if (from > to)
        return;
    // Puts the origin at the paper's corner instead of the printable area's, as the items already
    // include the report's margins.
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(document.title);
    printer.setPageLayout(layoutOf(document.pages[from - 1]));
    // The copies are painted here when the driver cannot collate them itself.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    int next = from;
    const int pagesPerCopy = to - from + 1;
    paintPages(document, printer, printer.resolution() / 25.4, from, to, copies, [&] {
        ++next;
        // Wraps to the first page of the range when a new copy starts. For pages 2 to 4, next runs
        // 3, 4, 5, 6 and n gives 3, 4, 2, 3.
        const int n = from + (next - from) % pagesPerCopy;
        printer.setPageLayout(layoutOf(document.pages[n - 1]));
        return printer.newPage();
    });
}

void print(const Document& document, const PrintOptions& options)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!options.outputFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.outputFile);
    } else if (!options.printerName.isEmpty()) {
        printer.setPrinterName(options.printerName);
        if (!printer.isValid())
            throw Error(QStringLiteral("Impressora \"%1\" não encontrada.").arg(options.printerName));
    }
    printer.setCopyCount(std::max(1, options.copies));
    if (options.fromPage > 0 || options.toPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        // Giving only one end is enough: the other becomes the first or the last page.
        printer.setFromTo(std::max(1, options.fromPage), options.toPage > 0 ? options.toPage : document.pageCount());
    }
    if (!options.jobName.isEmpty())
        printer.setDocName(options.jobName);
    print(document, printer);
}

} // namespace platform::report
