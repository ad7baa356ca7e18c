/*
 * Reduces a Qt key event to one character, looking at the event's text only for keys without a
 * fixed character.
 */
#include "platform/ui/Keys.h"

#include <QKeyEvent>

namespace platform::ui {

QChar keyChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(0x1b);
    case Qt::Key_Backspace:
        return QChar(0x08);
    default:
        return e->text().isEmpty() ? QChar() : e->text().at(0);
    }
}

} // namespace platform::ui
