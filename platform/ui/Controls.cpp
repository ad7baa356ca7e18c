/*
 * Gives widgets a class name and state flags that logic can read without showing the window, and
 * builds the plain controls on top of them. The walkers go through a container's children and pick
 * controls by that class name, which each control's constructor stores as a dynamic property.
 * Focus moves go through focusControl(), which shares a depth counter with FocusHandlerScope to
 * know whether it must wait. Handlers set by the window are called through firewall(), so an
 * exception in one does not travel into Qt's event code.
 */
#include "platform/ui/Controls.h"

#include "platform/ui/Firewall.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::ui {

static const char* const identityProperty = "korvaClass";

void setClassIdentity(QObject* object, const char* identity)
{
    object->setProperty(identityProperty, QString::fromLatin1(identity));
}

QString classIdentity(const QObject* object)
{
    if (!object)
        return {};
    // An object that was never given an identity has no such property, and the invalid variant
    // leads to its Qt class name, for example "QLineEdit".
    const QVariant v = object->property(identityProperty);
    if (v.isValid())
        return v.toString();
    return QString::fromLatin1(object->metaObject()->className());
}

bool isClass(const QObject* object, const QString& identity)
{
    return classIdentity(object) == identity;
}

bool isAnyClass(const QObject* object, const QStringList& identities)
{
    return identities.contains(classIdentity(object));
}

void setTag(QObject* object, int tag)
{
    object->setProperty("Tag", tag);
}

int tag(const QObject* object)
{
    return object ? object->property("Tag").toInt() : 0;
}

bool visibleFlag(const QWidget* w)
{
    return w && !w->isHidden();
}

// Looks at the widget's own attribute because isEnabled() is also false when a parent is disabled.
bool enabledFlag(const QWidget* w)
{
    // WA_ForceDisabled is set only by the widget's own setEnabled(false).
    return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

// ReadOnlyControl is tried first because a control can be both that and a Qt edit:
// QLineEdit::setReadOnly is not virtual, so the branch for edits would go past the control's own
// version. On an item view, switching read-only off sets one fixed group of edit triggers,
// whatever the view had before.
void setReadOnly(QWidget* w, bool on)
{
    if (auto* r = dynamic_cast<ReadOnlyControl*>(w))
        r->setReadOnly(on);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setReadOnly(on);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setReadOnly(on);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->setReadOnly(on);
    else if (auto* v = qobject_cast<QAbstractItemView*>(w))
        v->setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    else if (w)
        w->setProperty("korvaReadOnly", on);
}

// Asks in the same order as setReadOnly, so both look at the same state of a widget.
bool isReadOnly(const QWidget* w)
{
    if (auto* r = dynamic_cast<const ReadOnlyControl*>(w))
        return r->isReadOnly();
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return t->isReadOnly();
    // A view with no edit triggers counts as read-only, even if setReadOnly was never called on
    // it.
    if (auto* v = qobject_cast<const QAbstractItemView*>(w))
        return v->editTriggers() == QAbstractItemView::NoEditTriggers;
    return w && w->property("korvaReadOnly").toBool();
}

// Switching off goes to ClickFocus, and only from a policy that had some focus: a control with
// NoFocus, such as a SpeedButton, must not become clickable into focus. Switching on gives
// StrongFocus in every case.
void setTabStop(QWidget* w, bool on)
{
    if (on)
        w->setFocusPolicy(Qt::StrongFocus);
    else if (w->focusPolicy() != Qt::NoFocus)
        w->setFocusPolicy(Qt::ClickFocus);
}

bool tabStop(const QWidget* w)
{
    // The policy is a set of bits, so StrongFocus and WheelFocus, which contain TabFocus, count as
    // tab stops too.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

int lineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    // The text, the 2 pixels a side the line edit keeps around it, its cursor, its text and
    // contents margins; then the style's frame around them.
    const QFontMetrics fm(edit->font());
    const QMargins t = edit->textMargins();
    const QMargins c = edit->contentsMargins();
    // The 4 is 2 pixels on each side and the 2 is the cursor: a text of 70 pixels without margins
    // needs 76.
    const int largura = fm.horizontalAdvance(text) + 4 + 2 + t.left() + t.right() + c.left() + c.right();
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QSize tamanho = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(largura, fm.height()), edit);
    // The style's answer is used unless it leaves less room than the frame takes: for 76 pixels
    // and a frame of 1, the result is never under 78.
    return std::max(tamanho.width(), largura + 2 * opt.lineWidth);
}

namespace {
// Keeps one line edit as wide as its sample text. It is a child of the edit, so it lives as long
// as the edit does and needs no owner elsewhere.
class LarguraDoTexto : public QObject {
public:
    LarguraDoTexto(QLineEdit* edit, const QString& amostra) : QObject(edit), m_edit(edit), m_amostra(amostra) { ajusta(); }
    void ajusta() { m_edit->setFixedWidth(lineEditWidthFor(m_edit, m_amostra)); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_edit && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange))
            ajusta();
        // The event is only observed; returning true would keep the edit from handling its own
        // font or style change.
        return false;
    }

private:
    QLineEdit* m_edit;
    QString m_amostra;
};
} // namespace

void fitWidthToText(QLineEdit* edit, const QString& sample)
{
    auto* f = new LarguraDoTexto(edit, sample);
    edit->installEventFilter(f);
}

// Sets both roles because edits and lists paint their background with Base, while panels and plain
// widgets use Window.
void setBackground(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    w->setPalette(p);
}

// Windows and dialogs parented to the container are left out: they are its children in Qt but are
// not shown inside it. A null container gives an empty list.
std::vector<QWidget*> childControls(const QWidget* container)
{
    std::vector<QWidget*> out;
    if (!container)
        return out;
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            out.push_back(w);
    return out;
}

// A window owned by another one has components of its own; a pop-up menu does not.
static bool ownsItsComponents(const QObject* o)
{
    auto* w = qobject_cast<const QWidget*>(o);
    return w && w->isWindow() && !qobject_cast<const QMenu*>(w);
}

static void collect(const QObject* root, std::vector<QObject*>& out)
{
    for (QObject* o : root->children()) {
        if (ownsItsComponents(o))
            continue;
        out.push_back(o);
        collect(o, out);
    }
}

// All direct children are compared before any of them is searched inside, so a name directly under
// root wins over the same name deeper down, even when the deeper one belongs to an earlier child.
// A window can be found by its own name, but the search does not enter it.
QObject* findComponent(const QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    const QObjectList& children = root->children();
    for (QObject* o : children)
        if (o->objectName() == name)
            return o;
    for (QObject* o : children)
        if (!ownsItsComponents(o))
            if (QObject* found = findComponent(o, name))
                return found;
    return nullptr;
}

std::vector<QObject*> components(const QObject* root)
{
    std::vector<QObject*> out;
    if (root)
        collect(root, out);
    return out;
}

// Goes over a copy of the child list, so f may hide, move or add controls; it must not delete one
// that is still to be visited, since the copy holds plain pointers.
void walkControls(const QWidget* container, const std::function<bool(QWidget*)>& f)
{
    for (QWidget* w : childControls(container))
        if (f(w))
            walkControls(w, f);
}

// The walk goes on inside a control that matched, so nested matches are switched as well. The
// count is of controls matched, including those already in the wanted state.
int enableControls(QWidget* container, const QStringList& identities, bool enable)
{
    int n = 0;
    walkControls(container, [&](QWidget* w) {
        if (isAnyClass(w, identities)) {
            w->setEnabled(enable);
            ++n;
        }
        return true;
    });
    return n;
}

int setReadOnlyControls(QWidget* container, const QStringList& identities, bool readOnly)
{
    int n = 0;
    walkControls(container, [&](QWidget* w) {
        if (isAnyClass(w, identities)) {
            // The free function picks the right call for the widget's type, so data-aware controls
            // also keep their own flag.
            setReadOnly(w, readOnly);
            ++n;
        }
        return true;
    });
    return n;
}

namespace {
// A counter and not a flag, because a handler can cause another control's handler to run inside
// it: the inner scope ending must not report that the outer one is over. It has no lock and
// belongs to the GUI thread.
int g_focusHandlerDepth = 0;
}

FocusHandlerScope::FocusHandlerScope()
{
    ++g_focusHandlerDepth;
}

FocusHandlerScope::~FocusHandlerScope()
{
    --g_focusHandlerDepth;
}

bool inFocusHandler()
{
    return g_focusHandlerDepth > 0;
}

// Uses the own flags of the control and its parents instead of isVisible() and isEnabled(), so the
// answer also holds on a window that was never shown.
bool canFocus(const QWidget* w)
{
    if (!w || w->focusPolicy() == Qt::NoFocus)
        return false;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (!enabledFlag(p))
            return false;
        // The window's enabled flag has been checked by now, but its hidden flag is not: a window
        // not yet shown does not rule the control out.
        if (p->isWindow())
            break;
        if (!visibleFlag(p))
            return false;
    }
    return true;
}

void focusControl(QWidget* w)
{
    if (!w)
        return;
    // A radio group takes the focus on its chosen item, or on its first enabled one.
    if (auto* grupo = dynamic_cast<RadioGroup*>(w)) {
        // With item 2 chosen but disabled and item 0 enabled, the loop ends on item 0. When no
        // item is enabled it ends on the last one, and an empty group keeps the focus request for
        // itself.
        QWidget* item = grupo->itemIndex() >= 0 ? grupo->button(grupo->itemIndex()) : nullptr;
        for (int i = 0; (!item || !item->isEnabled()) && i < grupo->count(); ++i)
            item = grupo->button(i);
        if (item)
            w = item;
    }
    if (!inFocusHandler()) {
        w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // By the time the timer fires, the handler may have deleted, hidden or disabled the control,
    // so both the pointer and canFocus are checked again.
    QPointer<QWidget> target(w);
    QTimer::singleShot(0, w, [target] {
        if (target && canFocus(target))
            target->setFocus(Qt::OtherFocusReason);
    });
}

// Called from each constructor here. A class derived from one of these sets its identity
// afterwards, and the later value replaces this one.
static void named(QObject* o, const QString& name, const char* identity)
{
    if (!name.isEmpty())
        o->setObjectName(name);
    setClassIdentity(o, identity);
}

Edit::Edit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    named(this, name, "TEdit");
}

Memo::Memo(QWidget* parent, const QString& name) : QPlainTextEdit(parent)
{
    named(this, name, "TMemo");
    // Qt's plain text edit has no length limit, so the text is checked after every change, however
    // it was made.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { enforceMaxLength(); });
}

QStringList Memo::lines() const
{
    const QString t = toPlainText();
    // Splitting an empty text would give one empty line; an empty memo must have no lines.
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

void Memo::setLines(const QStringList& lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

void Memo::setMaxLength(int n)
{
    m_maxLength = n;
    enforceMaxLength();
}

// Cuts from the end of the whole text, not at the caret: with a limit of 5, typing x after the a
// of "abcde" gives "axbcde" and then "axbcd". Line breaks count as one character each.
void Memo::enforceMaxLength()
{
    if (m_maxLength <= 0)
        return;
    const QString t = toPlainText();
    if (t.size() <= m_maxLength)
        return;
    QTextCursor c = textCursor();
    // Replacing the text sends the caret to the start, so its place is kept, but no further than
    // the new end: position 7 with a limit of 5 becomes 5.
    const int pos = std::min(c.position(), m_maxLength);
    // Without the blocker, setPlainText would emit textChanged and come back into this method.
    QSignalBlocker block(this);
    setPlainText(t.left(m_maxLength));
    c = textCursor();
    c.setPosition(pos);
    setTextCursor(c);
}

Label::Label(QWidget* parent, const QString& name, const QString& caption) : QLabel(caption, parent)
{
    named(this, name, "TLabel");
}

Button::Button(QWidget* parent, const QString& name, const QString& caption) : QPushButton(caption, parent)
{
    named(this, name, "TButton");
    setAutoDefault(false);   // Enter belongs to the window's navigation, not to a default button
}

SpeedButton::SpeedButton(QWidget* parent, const QString& name, const QString& caption) : QToolButton(parent)
{
    named(this, name, "TSpeedButton");
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

CheckBox::CheckBox(QWidget* parent, const QString& name, const QString& caption) : QCheckBox(caption, parent)
{
    named(this, name, "TCheckBox");
    // toggled comes only when the state really changes, so setting the same state again does not
    // run OnClick.
    connect(this, &QCheckBox::toggled, this, [this](bool) {
        if (OnClick)
            firewall([&] { OnClick(); });
    });
}

// Qt calls this for a click, while setChecked goes past it. The toggled signal is emitted inside
// the base call, so OnClick still finds isUserClick() true.
void CheckBox::nextCheckState()
{
    UserClick scope(this);
    QCheckBox::nextCheckState();
}

RadioButton::RadioButton(QWidget* parent, const QString& name, const QString& caption)
    : QRadioButton(caption, parent)
{
    named(this, name, "TRadioButton");
}

ComboBox::ComboBox(QWidget* parent, const QString& name) : QComboBox(parent)
{
    named(this, name, "TComboBox");
}

Panel::Panel(QWidget* parent, const QString& name) : QFrame(parent)
{
    named(this, name, "TPanel");
}

GroupBox::GroupBox(QWidget* parent, const QString& name, const QString& caption) : QGroupBox(caption, parent)
{
    named(this, name, "TGroupBox");
}

ProgressBar::ProgressBar(QWidget* parent, const QString& name) : QProgressBar(parent)
{
    named(this, name, "TProgressBar");
}

MenuItem::MenuItem(QObject* owner, const QString& name, const QString& caption, const QKeySequence& shortcut)
    : QAction(caption, owner)
{
    named(this, name, "TMenuItem");
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
}

RadioGroup::RadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(caption, parent), m_layout(new QVBoxLayout(this)), m_group(new QButtonGroup(this))
{
    named(this, name, "TRadioGroup");
    m_group->setExclusive(true);
    // A change of choice toggles two buttons, one off and one on; only the one going on is
    // reported. While setItemIndex works the signal is ignored, because that method reports the
    // change itself.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !m_settingIndex)
            indexChanged();
    });
}

// Buttons are rebuilt from nothing and their group ids are their positions in the list, so
// itemIndex() is -1 until an item is chosen again.
void RadioGroup::setItems(const QStringList& items)
{
    for (QRadioButton* b : m_buttons)
        delete b;
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // A button's click is the user's alone (code sets the index through setItemIndex).
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            // The toggle was handled before this signal. If a derived group refused the pick and
            // moved the index back, the index is no longer i and the user's click is not reported.
            if (itemIndex() == i && OnUserClick)
                firewall([&] { OnUserClick(); });
        });
        m_group->addButton(b, i);
        m_layout->addWidget(b);
        m_buttons.push_back(b);
    }
}

QStringList RadioGroup::items() const
{
    QStringList out;
    for (QRadioButton* b : m_buttons)
        out << b->text();
    return out;
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    {
        m_settingIndex = true;
        if (index < 0 || index >= count()) {
            // An exclusive group does not let its checked button be unchecked, so the rule is
            // lifted for a moment. Any index outside the list, such as 7 among 3 items, clears the
            // choice this way.
            m_group->setExclusive(false);
            if (QAbstractButton* b = m_group->checkedButton())
                b->setChecked(false);
            m_group->setExclusive(true);
        } else {
            m_buttons[size_t(index)]->setChecked(true);
        }
        // The flag goes down before indexChanged(), so that an index set by a handler through a
        // button is seen again.
        m_settingIndex = false;
    }
    indexChanged();
}

void RadioGroup::setItemEnabled(int index, bool enabled)
{
    if (QRadioButton* b = button(index))
        b->setEnabled(enabled);
}

bool RadioGroup::itemEnabled(int index) const
{
    QRadioButton* b = button(index);
    // Reads the item's own flag, so the answer stays true while the whole group is disabled.
    return b && enabledFlag(b);
}

QRadioButton* RadioGroup::button(int index) const
{
    return index >= 0 && index < count() ? m_buttons[size_t(index)] : nullptr;
}

// Derived groups override this to do their work before OnClick, and call it last.
void RadioGroup::indexChanged()
{
    if (OnClick)
        firewall([&] { OnClick(); });
}

} // namespace platform::ui
