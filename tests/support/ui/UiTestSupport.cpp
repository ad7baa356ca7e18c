#include "tests/support/ui/UiTestSupport.h"

#include "platform/ui/Firewall.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

namespace korva::test::ui {

namespace {

struct State {
    std::unique_ptr<platform::ui::ScriptedDialogs> dialogs;
    std::unique_ptr<platform::ui::ScriptedModalRunner> modal;
    platform::ui::ExceptionHandler previousHandler;
    QStringList errors;
};

State& state()
{
    static State s;
    return s;
}

void before()
{
    State& s = state();
    s.dialogs = std::make_unique<platform::ui::ScriptedDialogs>();
    s.modal = std::make_unique<platform::ui::ScriptedModalRunner>();
    s.dialogs->onFailure = [](const QString& f) { ADD_FAILURE() << "dialog double: " << f.toStdString(); };
    s.modal->onFailure = [](const QString& f) { ADD_FAILURE() << "modal runner double: " << f.toStdString(); };
    s.errors.clear();
    s.previousHandler = platform::ui::setExceptionHandler([](std::exception_ptr e) {
        state().errors << platform::ui::exceptionMessage(e);
    });
}

void after()
{
    State& s = state();
    if (s.dialogs && !s.dialogs->allAnswered())
        ADD_FAILURE() << "dialog double: " << s.dialogs->pending() << " scripted answer(s) never asked for";
    if (s.modal && !s.modal->allAnswered())
        ADD_FAILURE() << "modal runner double: scripted modal window(s) never shown";
    for (const QString& e : s.errors)
        ADD_FAILURE() << "exception reached the application's handler: " << e.toStdString();
    s.errors.clear();
    platform::ui::setExceptionHandler(std::move(s.previousHandler));
    // Windows a case left behind are gone before the next one starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.modal.reset();
    s.dialogs.reset();
}

const int registered = korva::test::registerHook({before, after});

} // namespace

platform::ui::ScriptedDialogs& dialogs()
{
    (void)registered;
    return *state().dialogs;
}

platform::ui::ScriptedModalRunner& modal()
{
    return *state().modal;
}

QStringList takeErrors()
{
    QStringList out = state().errors;
    state().errors.clear();
    return out;
}

void showActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        ADD_FAILURE() << "window " << window->objectName().toStdString() << " did not become active";
}

void typeText(QWidget* w, const QString& text)
{
    QTest::keyClicks(w, text);
}

} // namespace korva::test::ui
