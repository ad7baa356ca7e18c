/*
 * Gives every test case fresh doubles for dialogs and modal windows and turns what they leave
 * unresolved into test failures. A hook registered during static initialisation runs before()
 * ahead of each case and after() behind it. Both work on one process-wide State, which dialogs(),
 * modal() and takeErrors() reach into in between. The remaining functions drive or measure widgets
 * and leave that state alone.
 */
#include "tests/support/ui/UiTestSupport.h"

#include "platform/ui/Firewall.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <algorithm>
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
    // A function-local static exists from its first use, whatever the order in which other files
    // are initialised.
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
    // The handler only collects messages, so a case can provoke an error and claim it with
    // takeErrors(); what is still listed when after() runs becomes a failure.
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
    // The doubles are released last, so they still exist while the deferred deletions below
    // destroy windows.
    platform::ui::setExceptionHandler(std::move(s.previousHandler));
    // Windows a case left behind are gone before the next one starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.modal.reset();
    s.dialogs.reset();
}

// The initialiser does the registering, before main() starts running the cases.
const int registered = korva::test::registerHook({before, after});

} // namespace

// Usable from the fixture's constructor to its destructor. Outside a case the pointer is empty, so
// SetUpTestSuite must not call this.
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

QStringList captionFaults(QWidget& window)
{
    QStringList faults;
    const auto rect = [&](const QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    for (QLabel* l : window.findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().trimmed().isEmpty() || l->textFormat() == Qt::RichText)
            continue;
        const QString name = l->objectName().isEmpty() ? l->text() : l->objectName() + u' ' + l->text();
        if (l->text().contains(u'&') && !l->buddy())
            faults << name + QStringLiteral(": shows its \"&\"");
        if (l->width() < l->sizeHint().width())
            faults << name + QStringLiteral(": cut");
        const QRect r = rect(l);
        const QWidget* next = nullptr;
        for (QWidget* w : widgets) {
            // Containers of the caption and its own children overlap it by nature and are no
            // neighbours.
            if (w == l || !w->isVisible() || w->isAncestorOf(l) || l->isAncestorOf(w) || w->isWindow())
                continue;
            const QRect o = rect(w);
            // on the caption's line: the control spans the middle of the caption
            if (o.left() < r.left() || r.center().y() < o.top() || r.center().y() > o.bottom())
                continue;
            // Only the nearest control to the right matters for the gap.
            if (!next || o.left() < rect(next).left())
                next = w;
        }
        // where the caption's text ends (a caption may be wider than its text)
        const int fim = (l->alignment() & Qt::AlignRight) ? r.right() : r.left() + std::min(l->width(), l->sizeHint().width()) - 1;
        // A text ending at x = 59 with a control starting at 62 leaves 2 pixels and is reported;
        // starting at 64 leaves 4 and passes. An overlap gives a negative gap and is reported too.
        if (next && rect(next).left() - fim - 1 < 4)
            faults << name + QStringLiteral(": touches ") + next->objectName();
    }
    return faults;
}

} // namespace korva::test::ui
