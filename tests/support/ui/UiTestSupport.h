#pragma once
// Test helper of the user-interface layer: before every case it installs the scripted
// dialog double, the scripted modal runner and an exception handler that keeps what it
// receives; after the case it reports unscripted dialogs, answers left over and
// exceptions nobody took as test failures.
//
//     korva::test::ui::dialogs().expect(MsgKind::Confirmation).answer(ModalResult::Yes);
//     korva::test::ui::modal().when("F_Filtro", ModalResult::Ok);
//     EXPECT_EQ(korva::test::ui::takeErrors(), QStringList{"Falhou"});
#include "platform/ui/ScriptedDialogs.h"

#include <QStringList>

class QWidget;

namespace korva::test::ui {

platform::ui::ScriptedDialogs& dialogs();
platform::ui::ScriptedModalRunner& modal();

// Messages of the exceptions that reached the application's handler, cleared by the call.
QStringList takeErrors();

// Shows a window and waits until it is active, so that focus moves behave as on screen.
void showActive(QWidget* window);
// Types a text into a widget key by key.
void typeText(QWidget* w, const QString& text);
// What a shown window's captions look like on screen: one line for each visible caption
// that shows its "&" (no control takes its shortcut), is cut, or touches the control to its
// right on the same line (less than 4 pixels between them). Empty when all is well.
QStringList captionFaults(QWidget& window);

} // namespace korva::test::ui

#include <ostream>
// Readable QStrings in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
