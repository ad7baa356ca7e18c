#pragma once
// Class identity, own-state flags, walkers and the plain controls of the windows.
//
// Every control class keeps a stable identity string in the manner of the original
// controls ("TEdit", "TDBEdit", "TcxGrid"...), so that a walker can switch the controls
// of a container by kind, and logic can read a control's own Visible and Enabled flags
// on a window that is never shown.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QToolButton>
#include <functional>
#include <vector>

class QButtonGroup;
class QVBoxLayout;

namespace platform::ui {

// ---- identity -------------------------------------------------------------------------

void setClassIdentity(QObject* object, const char* identity);
// The identity set by our classes; for any other object its Qt class name.
QString classIdentity(const QObject* object);
bool isClass(const QObject* object, const QString& identity);
bool isAnyClass(const QObject* object, const QStringList& identities);

// The Tag of a component (0 unless set): a free integer windows use to order or mark controls,
// kept as the dynamic property "Tag" so that code reading the property directly agrees.
void setTag(QObject* object, int tag);
int tag(const QObject* object);

// ---- own state --------------------------------------------------------------------------

// Visible as the control's own flag: false only when the control itself was hidden.
bool visibleFlag(const QWidget* w);
// Enabled as the control's own flag, whatever its parents say.
bool enabledFlag(const QWidget* w);

// Controls with a read-only state of their own implement this (data-aware controls, grids).
class ReadOnlyControl {
public:
    virtual ~ReadOnlyControl() = default;
    virtual void setReadOnly(bool on) = 0;
    virtual bool isReadOnly() const = 0;
};

// Read-only for edits, memos, combos, item views and ReadOnlyControl; false elsewhere.
void setReadOnly(QWidget* w, bool on);
bool isReadOnly(const QWidget* w);
// Tab stop: a control without one is still focused by a click.
void setTabStop(QWidget* w, bool on);
bool tabStop(const QWidget* w);
void setBackground(QWidget* w, const QColor& color);
// The width a line edit needs to show `text` whole in its font, style, frame and margins.
int lineEditWidthFor(const QLineEdit* edit, const QString& text);
// Fixes the line edit's width to show `sample` whole (a value of fixed format: a formatted
// key, a date), again at each change of its font or style.
void fitWidthToText(QLineEdit* edit, const QString& sample);

// ---- walkers ----------------------------------------------------------------------------

// The widgets directly inside a container, in creation order.
std::vector<QWidget*> childControls(const QWidget* container);
// Every object owned by root (widgets, actions, datasets...), depth first, in creation order.
// A window owned by root is one of them, but its own components are not (pop-up menus are
// part of their window).
std::vector<QObject*> components(const QObject* root);
// The first component of root with that name (searched as QObject::findChild searches),
// without looking inside the windows root owns: each window finds only its own controls.
QObject* findComponent(const QObject* root, const QString& name);
// Calls f for every control inside the container, depth first (a container before its
// children); f returning false skips that control's children.
void walkControls(const QWidget* container, const std::function<bool(QWidget*)>& f);

// Enables or disables every control of the given identities inside the container
// (descendants included). Returns how many were switched.
int enableControls(QWidget* container, const QStringList& identities, bool enable);
// Makes every control of the given identities read-only or writable.
int setReadOnlyControls(QWidget* container, const QStringList& identities, bool readOnly);

// ---- focus --------------------------------------------------------------------------------

// Focuses a control. Inside an exit or enter handler the move is queued and made once
// the focus change under way is over (if the control still can take the focus).
void focusControl(QWidget* w);
// True while an exit or enter handler of a data-aware control runs.
bool inFocusHandler();
// Held by the controls while their enter and exit handlers run.
class FocusHandlerScope {
public:
    FocusHandlerScope();
    ~FocusHandlerScope();
};
// Can the control take the focus now (own and parents' visibility and enabled state)?
bool canFocus(const QWidget* w);

// ---- plain controls ---------------------------------------------------------------------

class Edit : public QLineEdit {
public:
    explicit Edit(QWidget* parent = nullptr, const QString& name = {});
};

class Memo : public QPlainTextEdit {
public:
    explicit Memo(QWidget* parent = nullptr, const QString& name = {});
    QStringList lines() const;
    void setLines(const QStringList& lines);
    // 0 is no limit; longer text typed or pasted is cut.
    void setMaxLength(int n);
    int maxLength() const { return m_maxLength; }

private:
    void enforceMaxLength();
    int m_maxLength = 0;
};

class Label : public QLabel {
public:
    explicit Label(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
};

class Button : public QPushButton {
public:
    explicit Button(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
};

// A tool-bar button: never takes the focus, so clicking it leaves the focus where it is.
class SpeedButton : public QToolButton {
public:
    explicit SpeedButton(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
};

// A check box whose OnClick runs whenever its state changes, by the user or by code (and,
// data-aware, by the data); isUserClick() tells the user's own click apart.
class CheckBox : public QCheckBox {
public:
    explicit CheckBox(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    std::function<void()> OnClick;
    bool isUserClick() const { return m_userClick; }

protected:
    void nextCheckState() override;
    // Held while a user's click changes the state.
    class UserClick {
    public:
        explicit UserClick(CheckBox* box) : m_box(box), m_was(box->m_userClick) { box->m_userClick = true; }
        ~UserClick() { m_box->m_userClick = m_was; }
    private:
        CheckBox* m_box;
        bool m_was;
    };

private:
    bool m_userClick = false;
};

class RadioButton : public QRadioButton {
public:
    explicit RadioButton(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
};

class ComboBox : public QComboBox {
public:
    explicit ComboBox(QWidget* parent = nullptr, const QString& name = {});
};

class Panel : public QFrame {
public:
    explicit Panel(QWidget* parent = nullptr, const QString& name = {});
};

class GroupBox : public QGroupBox {
public:
    explicit GroupBox(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
};

class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent = nullptr, const QString& name = {});
};

// A menu entry; its owner is the window (found by name like the controls).
class MenuItem : public QAction {
public:
    explicit MenuItem(QObject* owner, const QString& name = {}, const QString& caption = {},
                      const QKeySequence& shortcut = {});
};

// A group of radio buttons chosen by index (-1 is none); items can be enabled one by one.
class RadioGroup : public QGroupBox {
public:
    explicit RadioGroup(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    void setItems(const QStringList& items);
    QStringList items() const;
    int count() const { return int(m_buttons.size()); }
    int itemIndex() const;
    void setItemIndex(int index);
    void setItemEnabled(int index, bool enabled);
    bool itemEnabled(int index) const;
    QRadioButton* button(int index) const;

    // Runs after the chosen index changes: by the user, by code and, in a data-aware group,
    // by the record it follows (scrolling, a new row, a field set by code).
    std::function<void()> OnClick;
    // Runs only when the user picks an item (a click, Space, the arrow keys), also the one
    // already chosen, after OnClick and, in a data-aware group, after the value was written;
    // never for an index set by code or by the record, nor for a pick the field refused.
    std::function<void()> OnUserClick;

protected:
    virtual void indexChanged();

private:
    QVBoxLayout* m_layout;
    QButtonGroup* m_group;
    std::vector<QRadioButton*> m_buttons;
    bool m_settingIndex = false;
};

} // namespace platform::ui
