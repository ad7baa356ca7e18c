#pragma once
// The window base with the life cycle of the system's forms.
//
// Life cycle, each step an assignable event run behind the firewall:
//   OnCreate   once, by finishCreate() at the end of the concrete window's constructor
//              (and, if forgotten, before the first showing);
//   OnShow     each time the window is shown, then OnActivate;
//   OnActivate each time it becomes the active window again;
//   OnCloseQuery(canClose), OnClose(action) on every close: a false canClose or the action
//              None keeps the window open; Hide (default) hides it; Free releases it;
//   OnDestroy  once, by freeForm() or by runDestroy() in a derived destructor.
// showModal() runs the window through the modal runner and returns its modal result;
// setting a modal result while it runs modally closes it (through the close protocol).
//
// Keys: with keyPreview the window's OnKeyDown and OnKeyPress see every key of its
// controls first (a handler that sets the key to 0 swallows it). The Enter rule moves the
// focus to the next control (in a grid to the next column, wrapping), leaving Enter to
// memos when asked; with escCloses, Esc closes the window.
//
// Screen: a window never opens larger than the screen's available area nor off it, its title
// bar and borders counted (a centred window once opened with its title bar above the screen). When
// its content needs more room than the area gives, the content is put into a scroll area
// the first time it is shown (the controls keep their names, order and tab order), so that
// every control can still be reached.
#include "platform/ui/Dialogs.h"

#include <QDialog>
#include <QRect>

class QScrollArea;
#include <functional>
#include <stdexcept>
#include <unordered_set>

namespace platform::ui {

QObject* findComponent(const QObject* root, const QString& name);   // Controls.h

enum class CloseAction { None, Hide, Free, Minimize };
enum class EnterRule { Off, NextControl, NextControlExceptMemo };

// Controls in which Enter moves to the next column instead of the next control (grids).
class ColumnNavigation {
public:
    virtual ~ColumnNavigation() = default;
    virtual void nextColumnWrapping() = 0;
};

class Form : public QDialog {
public:
    explicit Form(QWidget* owner = nullptr, const QString& name = {});
    ~Form() override;

    QString name() const { return objectName(); }
    void setName(const QString& name) { setObjectName(name); }
    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // A component of the window by name; throws std::logic_error naming the window and the
    // component when there is none of that type.
    template <class T = QObject>
    T* component(const QString& name) const
    {
        T* c = findComponent<T>(name);
        if (!c)
            throw std::logic_error(missingComponent(name).toStdString());
        return c;
    }
    template <class T = QObject>
    T* findComponent(const QString& name) const
    {
        return dynamic_cast<T*>(platform::ui::findComponent(this, name));
    }

    void finishCreate();
    bool created() const { return m_created; }
    // The steps of a showing without putting the window on screen, as a scripted modal run
    // does: OnCreate when it has not run yet, OnShow, then OnActivate.
    void runShowSteps();

    ModalResult showModal();             // through modalRunner()
    ModalResult execModal();             // the real modal loop (used by the runners)
    void showForm();                     // non-modal
    bool closeForm();                    // the close protocol; true when the window closed
    void freeForm();                     // OnDestroy, then released
    void runDestroy();                   // OnDestroy once

    bool runningModal() const { return m_inModal; }
    ModalResult modalResult() const { return m_modalResult; }
    void setModalResult(ModalResult result);

    void setDefaultCloseAction(CloseAction a) { m_defaultAction = a; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    bool keyPreview() const { return m_keyPreview; }
    void setEnterRule(EnterRule rule) { m_enterRule = rule; }
    EnterRule enterRule() const { return m_enterRule; }
    void setEscCloses(bool on) { m_escCloses = on; }

    // The control with the focus inside the window (also on a window not shown yet).
    QWidget* activeControl() const;
    // Moves the focus to the next (or previous) control that takes a tab stop. Tool
    // buttons (tool bars, "Excel") are passed over: Tab reaches them, Enter never does.
    bool moveToNextControl(bool forward = true);
    // The Enter rule applied to a key sent to w; true when it took the key.
    bool applyEnterRule(QWidget* w);

    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void()> OnActivate;
    std::function<void()> OnHide;
    std::function<void()> OnDestroy;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void(CloseAction& action)> OnClose;
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(QChar& key)> OnKeyPress;

    void reject() override;              // Esc and the title-bar close go through closeForm()

    // The area windows must fit in; an invalid rectangle (the default) means the available
    // area of the window's screen, and no fitting at all on the offscreen platform (headless
    // tests and renders). For tests of a given screen size.
    static void setScreenAreaOverride(const QRect& area);
    static QRect screenArea(const QWidget* window);
    // The scroll area the content was put into, or null while the content fits.
    QScrollArea* contentScrollArea() const { return m_scroll; }
    // Sizes and places the window inside the screen area (done before every showing).
    void fitToScreen();
    // Moves the window, its frame included (title bar and borders: the window manager's
    // once known, else the assumed ones), inside the screen area; done at every showing,
    // after the window was centred and its show steps ran.
    void placeFrameInsideScreen();
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString missingComponent(const QString& name) const;
    bool previewKey(QWidget* receiver, class QKeyEvent* e);
    void putContentIntoScrollArea();

    bool m_jaNaTela = false;              // shown before: the window manager's frame is known
    bool m_semRolagemAinda = false;       // the fitting before the show steps: no scroll area yet
    bool m_ajustarDepoisDoShow = false;   // a showing under way: fitted again after its show steps
    bool m_created = false;
    bool m_destroyed = false;
    bool m_inModal = false;
    bool m_freeAfterModal = false;
    bool m_closing = false;
    bool m_activated = false;
    bool m_keyPreview = false;
    bool m_escCloses = false;
    EnterRule m_enterRule = EnterRule::Off;
    CloseAction m_defaultAction = CloseAction::Hide;
    ModalResult m_modalResult = ModalResult::None;
    std::unordered_set<const QEvent*> m_passing;
    QScrollArea* m_scroll = nullptr;
};

} // namespace platform::ui
