/*
 * Measures and breaks text in hundredths of a millimetre. Every function takes its font from
 * qfont(), so line heights, widths and breaks agree with each other; results go back to the caller
 * in millimetres.
 */
#include "platform/report/Metrics.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <cmath>

namespace platform::report::metrics {

QFont qfont(const Font& font)
{
    QFont f(font.family);
    // Points become units of 1/100 mm: 8 pt is 8 * 25.4 / 72 * 100 = 282.2, so 282 pixels. Qt
    // needs a pixel size above zero, hence the minimum of 1.
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * 25.4 / 72.0 * kUnitsPerMm))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Hinting, optional shaping and kerning would adjust glyph positions; without them, widths
    // stay proportional to the text size.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferNoShaping));
    f.setKerning(false);
    return f;
}

double lineHeightMm(const Font& font)
{
    return QFontMetricsF(qfont(font)).lineSpacing() / kUnitsPerMm;
}

double textWidthMm(const QString& text, const Font& font)
{
    const QFontMetricsF fm(qfont(font));
    double widest = 0.0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest / kUnitsPerMm;
}

QStringList breakLines(const QString& text, const Font& font, double widthMm)
{
    QStringList lines;
    const QFont f = qfont(font);
    const double width = std::max(1.0, widthMm * kUnitsPerMm);
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // Blank lines survive: "a\n\nb" gives three lines, and an empty text gives one empty line.
    for (const QString& paragraph : normalised.split(u'\n')) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, f);
        QTextOption option;
        // A single word wider than the width is broken inside the word instead of running over.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Spaces left at the break would shift right-aligned and centred lines.
            while (piece.endsWith(u' '))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace platform::report::metrics
