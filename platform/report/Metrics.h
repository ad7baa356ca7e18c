#pragma once
// Text measurement shared by the layout and the painters. Both work in hundredths of a
// millimetre with pixel-sized fonts, so a text measured for the layout is drawn with the
// same line breaks and widths on every device.
#include "platform/report/Document.h"

#include <QFont>
#include <QStringList>

namespace platform::report::metrics {

inline constexpr double kUnitsPerMm = 100.0;

QFont qfont(const Font& font);                       // pixel size in hundredths of a mm
double lineHeightMm(const Font& font);
double textWidthMm(const QString& text, const Font& font);
// The lines of a text broken at words to fit the width; explicit line breaks are kept.
QStringList breakLines(const QString& text, const Font& font, double widthMm);

} // namespace platform::report::metrics
