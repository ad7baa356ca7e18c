/*
 * Settles a widget's style, hidden grids, layout and size, in that order, before grabbing it; the
 * PNG variant turns an empty image or a failed save into an exception.
 */
#include "platform/ui/Screenshot.h"

#include "platform/ui/GridParts.h"

#include <QLayout>
#include <QPixmap>
#include <QWidget>
#include <stdexcept>

namespace platform::ui {

QImage renderToImage(QWidget* widget)
{
    widget->ensurePolished();
    placeHiddenGrids(widget);
    if (QLayout* l = widget->layout())
        l->activate();
    // A hidden widget that nobody resized has no size worth keeping; one with WA_Resized was given
    // its size and keeps it.
    if (widget->size().isEmpty() || (!widget->isVisible() && !widget->testAttribute(Qt::WA_Resized)))
        widget->adjustSize();
    return widget->grab().toImage();
}

void renderToPng(QWidget* widget, const QString& file)
{
    const QImage image = renderToImage(widget);
    if (image.isNull())
        throw std::runtime_error(QStringLiteral("Não foi possível desenhar a janela %1").arg(widget->objectName()).toStdString());
    if (!image.save(file, "PNG"))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar a imagem em %1").arg(file).toStdString());
}

} // namespace platform::ui
