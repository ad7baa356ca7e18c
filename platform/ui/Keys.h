#pragma once
// The character a key press stands for, as OnKeyPress handlers see it.
#include <QChar>

class QKeyEvent;

namespace platform::ui {

// Enter (either key) is '\r', Esc is 27 and Backspace is 8, whatever text the platform
// sends with them; any other key gives the first character of its text, a key without
// text (F3, arrows, Shift) the null character.
QChar keyChar(const QKeyEvent* e);

} // namespace platform::ui
