/*
 * Turns the pages held by a TextPrinter into a PDF whose paper is sized from the character grid,
 * not from a standard format. A first pass over the pages finds the widest and longest extent, a
 * trial open catches a path that cannot be written, and a second pass paints character by
 * character. Pitch and line spacing are those the report was opened with.
 */
#include "platform/textprint/TextPdf.h"

#include "platform/textprint/TextPrinter.h"

#include <QFile>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace platform::textprint {

namespace {

double charactersPerInch(Tamanho pitch)
{
    switch (pitch) {
    case Tamanho::S05cpp: return 5;
    case Tamanho::S10cpp: return 10;
    case Tamanho::S12cpp: return 12;
    case Tamanho::S15cpp: return 15;
    case Tamanho::S17cpp: return 17.14;
    case Tamanho::S20cpp: return 20;
    }
    return 10;
}

} // namespace

void writeTextPdf(const TextPrinter& printer, const QString& path)
{
    if (printer.pageCount() == 0)
        throw Error(QStringLiteral("Não há páginas para gravar no PDF."));
    const double cpi = charactersPerInch(printer.reportPitch());
    const double lpi = printer.reportLinesPerInch() == Linha::Oito ? 8 : 6;
    // The paper starts at the size given to Abrir and grows when a page holds more, so text past
    // the edge still appears. One size serves the whole file: 160 columns at 20 cpi and 86 lines
    // at 8 lpi give 576 by 774 points.
    int columns = printer.reportColumns();
    int lines = printer.reportLines();
    for (const TextPage& page : printer.pages()) {
        lines = std::max(lines, page.lineCount());
        for (int n = 1; n <= page.lineCount(); ++n)
            columns = std::max(columns, int(page.line(n).size()));
    }
    // Points: 72 a inch.
    const QSizeF sizePt(columns * 72.0 / cpi, lines * 72.0 / lpi);
    {
        // QFile can give the reason for a failure. The inner block closes it before QPdfWriter
        // opens the same path; an existing file is already emptied here.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Error(QStringLiteral("Não foi possível gravar o PDF \"%1\": %2").arg(path, probe.errorString()));
    }
    QPdfWriter writer(path);
    writer.setResolution(720);
    // ExactMatch keeps the computed size from being swapped for a nearby standard one.
    writer.setPageSize(QPageSize(sizePt, QPageSize::Point, QString(), QPageSize::ExactMatch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("Impressão"));
    QPainter p;
    if (!p.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o PDF \"%1\".").arg(path));
    // Must use the same 720 as setResolution. At 10 cpi and 6 lpi a cell is 72 by 120 units, and
    // the font gets min(108, 120) = 108 pixels.
    const double cell = 720.0 / cpi;        // device units (720 a inch)
    const double lineHeight = 720.0 / lpi;
    QFont base = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    base.setStyleHint(QFont::Monospace);
    // The font fits the cell: a monospaced glyph is about 0.6 of its size wide.
    base.setPixelSize(std::max(1, int(std::min(lineHeight * 0.9, cell / 0.6))));
    for (int pg = 1; pg <= printer.pageCount(); ++pg) {
        if (pg > 1)
            writer.newPage();
        const TextPage& page = printer.pages()[pg - 1];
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
                p.drawText(QRectF(i * cell, (n - 1) * lineHeight, cell, lineHeight), Qt::AlignHCenter | Qt::AlignBottom, QString(c.ch));
            }
        }
    }
    if (!p.end())
        throw Error(QStringLiteral("Não foi possível gravar o PDF \"%1\".").arg(path));
}

} // namespace platform::textprint
