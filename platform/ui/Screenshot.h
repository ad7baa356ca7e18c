#pragma once
// Renders a window (or any widget) to an image or a PNG file, also when it was never shown:
// the layout is settled first, and an unsized window takes its preferred size.
#include <QImage>
#include <QString>

class QWidget;

namespace platform::ui {

QImage renderToImage(QWidget* widget);
// Throws std::runtime_error with the reason when the file cannot be written.
void renderToPng(QWidget* widget, const QString& file);

} // namespace platform::ui
