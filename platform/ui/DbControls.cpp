/*
 * Ties Qt widgets to a field of a dataset and carries values both ways. A FieldBinding listens to
 * the data source and finds the field; most events make the control redisplay, while UpdateData
 * asks it to write what is pending. Typing puts the dataset into Edit, but the text waits in the
 * control until UpdateData comes or the focus leaves; a pick in a list, check box or radio group
 * is written at once. ExitProtocol gives an exit its order: write, run OnExit, redisplay, or take
 * the focus back when a step raises.
 */
#include "platform/ui/DbControls.h"

#include "platform/db/Field.h"
#include "platform/text/EditMask.h"
#include "platform/text/Format.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Keys.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform::ui {

using db::DataChange;

// ---- FieldBinding -------------------------------------------------------------------------

FieldBinding::FieldBinding(Handler handler) : m_handler(std::move(handler)) {}

// The listener captures this object, so it must be gone from the source before the binding is.
FieldBinding::~FieldBinding()
{
    if (m_source)
        m_source->disconnect(m_listener);
}

// Moves the listener from the old source to the new one. It does not call the handler, so an owner
// that must show the new data at once refreshes itself, as ControlGrid::setDataSource does.
void FieldBinding::setDataSource(db::DataSource* source)
{
    if (source == m_source)
        return;
    if (m_source)
        m_source->disconnect(m_listener);
    m_source = source;
    if (m_source)
        m_listener = m_source->connect([this](const DataChange& c) {
            // Cleared before the handler runs: a control refreshing on this event then finds no
            // dataset and shows itself empty, and the destructor will not touch the dead source.
            if (c.event == DataChange::Destroyed)
                m_source = nullptr;
            if (m_handler)
                m_handler(c);
        });
}

void FieldBinding::setFieldName(const QString& name)
{
    // Only stored; the control shows the new field at its next refresh.
    m_fieldName = name;
}

db::Dataset* FieldBinding::dataset() const
{
    // A disabled source counts as no dataset, so the controls on it go blank and cannot edit.
    return m_source && m_source->enabled() ? m_source->dataset() : nullptr;
}

// Looked up by name at each call, so no field pointer is kept here while a dataset closes and
// opens again. The result is null without an active dataset or a field name, and callers must
// expect that.
db::Field* FieldBinding::field() const
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

// Tells only that a field exists and is not read-only. Whether the dataset accepts an edit is
// known after edit() has tried.
bool FieldBinding::canModify() const
{
    db::Field* f = field();
    return f && !f->readOnly;
}

bool FieldBinding::edit()
{
    db::Dataset* ds = dataset();
    if (!ds || !ds->active())
        return false;
    if (ds->isEditing())
        return true;
    // Two things can go wrong: the call raises, which the firewall turns into false, or it returns
    // without the dataset being in Edit. True means that a field can be set now.
    return firewall([&] { ds->edit(); }) && ds->isEditing();
}

// ---- helpers ------------------------------------------------------------------------------

QString qtInputMask(const QString& delphiMask)
{
    if (delphiMask.isEmpty())
        return {};
    // The mask has up to three parts split by semicolons; the first is the pattern and the third
    // gives the blank character, "_" when absent. For example "!99/99/0000;1;_" becomes
    // "00/00/9999;_".
    const QStringList parts = delphiMask.split(QLatin1Char(';'));
    const QString mask = parts[0];
    const QChar blank = parts.size() > 2 && !parts[2].isEmpty() ? parts[2][0] : QChar(u'_');
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < mask.size()) {
                const QChar lit = mask[++i];
                // An escaped character is a literal, and it keeps a backslash only if Qt would
                // read it as a mask character: "\A" stays "\A", but "\-" becomes "-". A backslash
                // at the very end is dropped.
                out += qtSpecial.contains(lit) ? QStringLiteral("\\") + lit : QString(lit);
            }
            break;
        case '>':
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('<')) {
                out += QLatin1Char('!');
                ++i;
            } else {
                out += QLatin1Char('>');
            }
            break;
        case '<': out += QLatin1Char('<'); break;
        // Dropped because Qt gives the same sign another meaning: it ends case conversion.
        case '!': break;
        // The two digit signs swap: in the source mask 0 is a required digit and 9 an optional
        // one, and in Qt it is the other way round.
        case '0': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case '#': out += QLatin1Char('#'); break;
        case 'L': out += QLatin1Char('A'); break;
        case 'l': out += QLatin1Char('a'); break;
        case 'A': out += QLatin1Char('N'); break;
        case 'a': out += QLatin1Char('n'); break;
        case 'C': out += QLatin1Char('X'); break;
        case 'c': out += QLatin1Char('x'); break;
        case '_': out += QLatin1Char(' '); break;
        default:
            // A plain letter such as D means nothing in the source mask but is a mask character
            // for Qt, so it is escaped to remain a literal.
            if (qtSpecial.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out + QLatin1Char(';') + blank;
}

namespace {

// Makes F3 in a field press its search button. The filter is a child of the field, and the button
// is held through a QPointer because it may be deleted first.
class SearchKeyFilter : public QObject {
public:
    SearchKeyFilter(QWidget* field, QAbstractButton* button) : QObject(field), m_button(button) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() != Qt::Key_F3 || ke->modifiers() != Qt::NoModifier)
            return false;
        if (m_button && m_button->isEnabled())
            m_button->click();
        // F3 is taken even when the button is disabled or gone, so it does not reach the field
        // with another effect.
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

// Tells keys that change the text from those that only move or copy, so that moving through a
// field does not put the row into Edit.
bool isModifyingKey(QKeyEvent* e)
{
    // Tested before the modifiers, since Ctrl+V would otherwise be turned away below together with
    // Ctrl+C.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo))
        return true;
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        break;
    }
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

QString firstValue(const QString& alternatives)
{
    // Several values may count as checked, but only the first is written: "S;Y" writes "S".
    return alternatives.section(QLatin1Char(';'), 0, 0);
}

// Going to another window or opening a pop-up takes the keyboard away but is not an exit from the
// control.
bool lostToAnotherWindow(QFocusEvent* e)
{
    return e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
}

} // namespace

// Compares without regard to case and against each alternative as a whole: with "S;Y", the value
// "y" matches and "SY" does not.
bool matchesCheckValue(const QString& value, const QString& alternatives)
{
    for (const QString& v : alternatives.split(QLatin1Char(';')))
        if (v.compare(value, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void connectSearchKey(QWidget* field, QAbstractButton* button)
{
    field->installEventFilter(new SearchKeyFilter(field, button));
}

// ---- ExitProtocol ---------------------------------------------------------------------------

void ExitProtocol::entered(QWidget*, QFocusEvent*, const std::function<void()>& refresh)
{
    if (m_entered)
        return;   // back from another window: the focus never left this control
    // Set before the refresh because DBEdit::showField reads it to choose between the plain and
    // the formatted text.
    m_entered = true;
    refresh();
    // The focus coming back after a refused exit is not a new entry, so OnEnter stays silent.
    if (m_refocusing || !OnEnter)
        return;
    // While this scope lives, a focusControl call from the handler is queued instead of moving the
    // focus in the middle of the present change.
    FocusHandlerScope scope;
    firewall([&] { OnEnter(); });
}

void ExitProtocol::left(QWidget* self, QFocusEvent* e, const std::function<void()>& write,
                        const std::function<void()>& refresh)
{
    // A control that was never entered has no exit to run, and a switch of window keeps the entry
    // open until the focus really moves to another control.
    if (!m_entered || lostToAnotherWindow(e))
        return;
    bool ok;
    {
        FocusHandlerScope scope;
        ok = firewall([&] {
            // The field is written first, so OnExit sees the new value. If the write raises,
            // OnExit does not run.
            write();
            if (OnExit)
                OnExit();
        });
    }
    // Cleared before either path: the refused one needs it so that the returning focus counts as
    // an entry again, and the accepted one so that the redisplay shows the formatted text.
    m_entered = false;
    if (!ok) {
        // The exit refused: the focus comes back, without a second OnEnter.
        m_refocusing = true;
        self->setFocus(Qt::OtherFocusReason);
        m_refocusing = false;
        if (auto* le = qobject_cast<QLineEdit*>(self))
            le->selectAll();
        return;
    }
    refresh();
}

// Runs OnKeyDown and OnKeyPress; true when a handler swallowed the key or, as in the
// original's message loop, raised (the key is then not processed further).
bool ExitProtocol::previewKey(QKeyEvent* e)
{
    if (OnKeyDown) {
        int key = e->key();
        // The handler swallows the key by setting it to 0. Another changed value has no effect,
        // since the caller goes on with the event itself.
        if (!firewall([&] { OnKeyDown(key, e->modifiers()); }) || key == 0)
            return true;
    }
    QChar ch = keyChar(e);
    if (OnKeyPress && !ch.isNull()) {
        if (!firewall([&] { OnKeyPress(ch); }) || ch.isNull())
            return true;
    }
    return false;
}

// ---- DataControl, DataEdit -----------------------------------------------------------------

DataControl::DataControl() : m_binding([this](const DataChange& c) { dataChanged(c); }) {}

void DataControl::dataChanged(const DataChange& c)
{
    // UpdateData asks for pending input, and a control of this kind has none: refreshing here
    // would only repeat work.
    if (c.event != DataChange::UpdateData)
        refresh();
}

// The tests run in this order so that a read-only control or field never puts the dataset into
// Edit. After true, field() is not null, and callers use it without a test.
bool DataControl::beginChange()
{
    return !m_readOnly && m_binding.canModify() && m_binding.edit();
}

void DataEdit::dataChanged(const DataChange& c)
{
    switch (c.event) {
    case DataChange::UpdateData:
        updateRecord();
        break;
    case DataChange::FieldChanged:
        // A write by this control also comes back as a field change; showing it again in the
        // middle of the write would disturb the text. Changes to other fields are ignored.
        if (!m_writing && c.field && c.field == field())
            refresh();
        break;
    case DataChange::StateChanged:
        // The first key typed puts the dataset into Edit, and that event arrives here. Text
        // already pending must survive it, so only the lock is read again.
        if (!m_modified)
            refresh();
        else
            keptPending();
        break;
    default:
        // Other events, such as a move to another row, replace what is shown, including text still
        // pending.
        if (!m_writing)
            refresh();
    }
}

// Puts the dataset into Edit, then sets the field with m_writing up. A refusal or an exception
// leaves m_modified true, so the text stays pending and the exit is refused. A bound field is
// required.
void DataEdit::writeField(const std::function<void(db::Field&)>& set)
{
    db::Field* f = field();
    if (!m_binding.edit())
        db::abort();
    m_writing = true;
    try {
        set(*f);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    m_modified = false;
}

bool DataEdit::locked() const
{
    db::Field* f = field();
    // Without a field there is nowhere to write, so the control is locked as well.
    return m_readOnly || !f || f->readOnly;
}

// ---- DataEditor ----------------------------------------------------------------------------

template <class Widget>
DataEditor<Widget>::DataEditor(QWidget* parent, const QString& name, const char* identity) : Widget(parent)
{
    if (!name.isEmpty())
        this->setObjectName(name);
    setClassIdentity(this, identity);
    // QLineEdit has a signal for the user's typing alone, so textEdited marks the text as
    // modified. The memo has only textChanged, so m_showing must tell a redisplay from typing. As
    // a result OnChange also runs in a line edit when a record is shown, but not in a memo.
    if constexpr (std::is_base_of_v<QLineEdit, Widget>) {
        QObject::connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
        QObject::connect(this, &QLineEdit::textChanged, this, [this] {
            if (OnChange)
                firewall([&] { OnChange(); });
        });
    } else {
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (m_showing)
                return;
            m_modified = true;
            if (OnChange)
                firewall([&] { OnChange(); });
        });
    }
}

// Shows the field again and drops any pending text, so callers that want to keep typed text must
// test m_modified first.
template <class Widget>
void DataEditor<Widget>::refresh()
{
    m_showing = true;
    showField(field());
    m_modified = false;
    // Calls the widget's version by name: this class's own setReadOnly would store a lock that
    // comes from the field as if the window had asked for it.
    Widget::setReadOnly(locked());
    m_showing = false;
}

template <class Widget>
void DataEditor<Widget>::setReadOnly(bool on)
{
    m_readOnly = on;
    Widget::setReadOnly(locked());
}

template <class Widget>
void DataEditor<Widget>::keptPending()
{
    Widget::setReadOnly(locked());
}

// Reached from the UpdateData event, from the exit and from runPendingExit. Without pending text
// it does nothing, so calling it twice is harmless.
template <class Widget>
void DataEditor<Widget>::updateRecord()
{
    if (pending())
        writeField([&](db::Field& f) { writeValue(f); });
}

template <class Widget>
void DataEditor<Widget>::keyPressEvent(QKeyEvent* e)
{
    // The window's handlers see the key before the dataset is touched, so a swallowed key does not
    // start an edit.
    if (previewKey(e))
        return;
    if (isModifyingKey(e)) {
        if constexpr (std::is_base_of_v<QLineEdit, Widget>) {
            // Going into Edit redisplays the field; the caret and the selection stay as they were.
            const QString before = this->text();
            const int caret = this->cursorPosition(), selStart = this->selectionStart(),
                      selLength = int(this->selectedText().size());
            // A key that would change the text is dropped with a beep when the row cannot be
            // edited.
            if (!beginChange()) {
                QApplication::beep();
                return;
            }
            // If the redisplay brought another text, the old positions no longer fit it and are
            // left alone.
            if (this->text() == before) {
                if (selStart >= 0)
                    this->setSelection(selStart, selLength);
                else
                    this->setCursorPosition(caret);
                // A caret at the start of the selection means it was made backwards. Selecting
                // from 5 back to 2 gives start 2 and length 3, restored as setSelection(5, -3), so
                // Shift with an arrow goes on from the right end.
                if (selStart >= 0 && caret == selStart)
                    this->setSelection(selStart + selLength, -selLength);
            }
        } else if (!beginChange()) {
            QApplication::beep();
            return;
        }
    }
    Widget::keyPressEvent(e);
}

template <class Widget>
void DataEditor<Widget>::focusInEvent(QFocusEvent* e)
{
    Widget::focusInEvent(e);
    // After a refused exit the text is still pending, and a refresh here would lose what the user
    // has to correct.
    entered(this, e, [this] { if (!m_modified) refresh(); });
}

template <class Widget>
void DataEditor<Widget>::focusOutEvent(QFocusEvent* e)
{
    Widget::focusOutEvent(e);
    left(this, e, [this] {
        // Runs before the write, so an exception from it leaves the field untouched and brings the
        // focus back.
        checkLeave();
        updateRecord();
    }, [this] { refresh(); });
}

// The template's bodies are in this file, so other files can use DataEditor only with the widgets
// instantiated here.
template class DataEditor<QLineEdit>;
template class DataEditor<Memo>;
template class DataEditor<DateLineEdit>;

// ---- DBEdit ---------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent, const QString& name) : DataEditor(parent, name, "TDBEdit")
{
    // Called here and not in DataEditor's constructor, where a virtual call would not yet reach
    // this class's showField.
    refresh();
}

DBEdit::~DBEdit() = default;

void DBEdit::setEditMask(const QString& mask)
{
    m_mask = mask;
    refresh();
}

void DBEdit::applyMask()
{
    db::Field* f = field();
    // A mask set on the control wins over the one the field brings.
    const QString mask = !m_mask.isEmpty() ? m_mask : f ? f->editMask : QString();
    const QString qt = qtInputMask(mask);
    if (qt != inputMask()) {
        setInputMask(qt);
        m_editMask = mask.isEmpty() ? nullptr : std::make_unique<text::EditMask>(mask);
    }
    // The field's size limits typing only for unmasked text. In the other cases 0 leads to 32767,
    // Qt's own default.
    const int size = f && f->kind() == db::FieldKind::Text && mask.isEmpty() ? f->size() : 0;
    // Qt sets the whole text again on every setMaxLength, even to the same length: on each
    // row shown, that was a third of a bound edit's refresh.
    if (maxLength() != (size > 0 ? size : 32767))
        setMaxLength(size > 0 ? size : 32767);
}

QString DBEdit::valueText() const
{
    // displayText() keeps the blanks of unfilled places, which strip() needs to find each
    // character at its position; text() has them removed.
    return m_editMask ? m_editMask->strip(displayText()) : text();
}

void DBEdit::showField(db::Field* f)
{
    // The mask comes first: it decides below which form of the value is shown, and Qt fits the
    // text set afterwards into it.
    applyMask();
    QString t;
    // While the control is being edited it shows the plain value, and at rest the formatted one. A
    // masked edit shows the plain value in both cases, since the mask does the formatting.
    if (f)
        t = m_editMask || (m_entered && hasFocus()) ? f->asString() : f->displayText();
    // An equal text is not set again, because setText moves the caret to the end.
    if (t != text() || (m_editMask && valueText() != t))
        setText(t);
}

void DBEdit::writeValue(db::Field& f)
{
    f.setAsString(valueText());
}

// ---- MaskEdit -------------------------------------------------------------------------------

MaskEdit::MaskEdit(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TMaskEdit");
}

MaskEdit::~MaskEdit() = default;

// The two masks are set together: Qt's guides the typing, and the EditMask is what value() uses to
// take the text apart.
void MaskEdit::setEditMask(const QString& delphiMask)
{
    m_mask = delphiMask.isEmpty() ? nullptr : std::make_unique<text::EditMask>(delphiMask);
    setInputMask(qtInputMask(delphiMask));
}

QString MaskEdit::editText() const
{
    return displayText();
}

QString MaskEdit::value() const
{
    return m_mask ? m_mask->strip(displayText()) : text();
}

// ---- DBMemo ---------------------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent, const QString& name) : DataEditor(parent, name, "TDBMemo")
{
    refresh();
}

void DBMemo::showField(db::Field* f)
{
    const QString t = f ? f->asString() : QString();
    // Setting the same text again would lose the caret, the scroll position and the undo history.
    if (t != toPlainText())
        setPlainText(t);
}

void DBMemo::writeValue(db::Field& f)
{
    f.setAsString(toPlainText());
}

// Pasting from the context menu and dropping text come here without a key press, so the dataset
// must be put into Edit here too. After Ctrl+V it already is, and beginChange just returns true.
void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (!beginChange())
        return;
    Memo::insertFromMimeData(source);
}

// ---- DBCheckBox -----------------------------------------------------------------------------

DBCheckBox::DBCheckBox(QWidget* parent, const QString& name, const QString& caption)
    : CheckBox(parent, name, caption)
{
    setClassIdentity(this, "TDBCheckBox");
    refresh();
}

// A null field, no field or a value outside valueChecked all show as unchecked. The change made
// here still runs OnClick, with isUserClick() false when the data caused it.
void DBCheckBox::refresh()
{
    db::Field* f = field();
    const bool checked = f && !f->isNull() && matchesCheckValue(f->asString(), valueChecked);
    if (checked != isChecked())
        setChecked(checked);
}

// The base version is not called: the click writes the opposite value to the field, and the box
// then follows the field. If the edit or the write is refused, the box has not moved.
void DBCheckBox::nextCheckState()
{
    if (m_readOnly || !m_binding.canModify())
        return;
    firewall([&] {
        if (!m_binding.edit())
            return;
        // Held over both the write and the refresh, since either can toggle the box and run
        // OnClick, which must see a user's click.
        UserClick scope(this);
        field()->setAsString(firstValue(isChecked() ? valueUnchecked : valueChecked));
        refresh();
    });
}

// ---- DBComboBox -----------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TDBComboBox");
    // activated comes only from the user's choice, not from setCurrentIndex, so a redisplay does
    // not write back.
    connect(this, &QComboBox::activated, this, [this](int i) { chosen(i); });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_showing && isEditable())
            m_modified = true;
    });
    refresh();
}

void DBComboBox::dataChanged(const DataChange& c)
{
    if (c.event == DataChange::UpdateData) {
        writeTyped();
        return;
    }
    if (c.event == DataChange::StateChanged && m_modified)
        return;   // going into Edit keeps what the user typed
    refresh();
}

// Writes what was typed into an editable combo. A text equal to the field's does not put the
// dataset into Edit, and when Edit is refused the abort leaves m_modified true, so the text is
// still pending.
void DBComboBox::writeTyped()
{
    if (!m_modified || !isEditable())
        return;
    db::Field* f = field();
    if (!f)
        return;
    // Going into Edit redisplays the field: the typed text is taken first.
    const QString typed = currentText();
    if (typed != f->asString()) {
        if (!m_binding.edit())
            db::abort();
        f->setAsString(typed);
    }
    m_modified = false;
}

void DBComboBox::refresh()
{
    m_showing = true;
    m_modified = false;
    db::Field* f = field();
    const QString t = f ? f->asString() : QString();
    if (isEditable()) {
        if (currentText() != t)
            setEditText(t);
    } else {
        // The value must be in the list with the same case. One that is not there shows as no
        // choice and does not change the field.
        const int i = t.isEmpty() ? -1 : findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i != currentIndex())
            setCurrentIndex(i);
    }
    m_showing = false;
}

void DBComboBox::chosen(int index)
{
    if (m_showing)
        return;
    firewall([&] {
        if (!beginChange()) {
            // Qt has already moved the selection when this is called, so a refusal must put the
            // field's value back on screen.
            refresh();
            return;
        }
        // Uses the index it was given, not currentIndex(): going into Edit redisplays the old
        // value and moves the selection back.
        field()->setAsString(index >= 0 ? itemText(index) : QString());
        if (OnChange)
            OnChange();
    });
}

void DBComboBox::keyPressEvent(QKeyEvent* e)
{
    if (previewKey(e))
        return;
    // Tab and Shift+Tab must still get through, or the user could not leave a read-only combo with
    // the keyboard.
    if (m_readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab)
        return;
    // Typing into an editable combo puts the row into Edit, as an edit does.
    if (isEditable() && isModifyingKey(e) && (!m_binding.canModify() || !m_binding.edit())) {
        QApplication::beep();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Nothing is refreshed on entry, since the combo shows the same text with and without the
    // focus.
    entered(this, e, [] {});
}

void DBComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    left(this, e, [this] { writeTyped(); }, [this] { refresh(); });
}

// ---- DBLookupComboBox -----------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget* parent, const QString& name)
    : QComboBox(parent),
      m_list([this](const DataChange& c) {
          // The list is rebuilt when rows or the state of the list dataset change. A move of its
          // current row is not among these events, because the choice follows the field and not
          // that row.
          switch (c.event) {
          case DataChange::StateChanged:
          case DataChange::RowsReset:
          case DataChange::RowInserted:
          case DataChange::RowRemoved:
          case DataChange::RowChanged:
          case DataChange::Destroyed:
              reload();
              break;
          default:
              break;
          }
      })
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TDBLookupComboBox");
    connect(this, &QComboBox::activated, this, [this](int i) { chosen(i); });
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::setListSource(db::DataSource* source)
{
    m_list.setDataSource(source);
    reload();
}

// Fills the combo with the text as the label and the key as the item's data. With m_listField
// empty, the key itself is shown. If either field is missing, the list stays empty.
void DBLookupComboBox::reload()
{
    m_showing = true;
    clear();
    db::Dataset* ds = m_list.dataset();
    db::Field* key = ds && ds->active() ? ds->findField(m_keyField) : nullptr;
    db::Field* text = ds && ds->active() ? ds->findField(m_listField.isEmpty() ? m_keyField : m_listField) : nullptr;
    if (key && text) {
        const int rows = ds->rowCount();
        for (int r = 0; r < rows; ++r)
            addItem(db::valueToString(ds->valueAt(r, text->index())), ds->valueAt(r, key->index()));
    }
    m_showing = false;
    // Adding the first item can make Qt select it, so the choice is set again from the field.
    refresh();
}

void DBLookupComboBox::refresh()
{
    m_showing = true;
    db::Field* f = field();
    int found = -1;
    if (f && !f->isNull()) {
        const QString k = f->asString();
        // Keys are compared as strings, so the number 7 and the text "7" agree. With duplicate
        // keys the first row wins; a key not in the list shows as no choice.
        for (int i = 0; i < count(); ++i)
            if (db::valueToString(itemData(i)) == k) {
                found = i;
                break;
            }
    }
    if (found != currentIndex())
        setCurrentIndex(found);
    m_showing = false;
}

QVariant DBLookupComboBox::keyValue() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupComboBox::chosen(int index)
{
    if (m_showing)
        return;
    firewall([&] {
        if (!beginChange()) {
            refresh();
            return;
        }
        // Writes the key and not the label. A negative index writes an invalid variant.
        field()->setValue(index >= 0 ? itemData(index) : QVariant());
        if (OnChange)
            OnChange();
    });
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* e)
{
    if (previewKey(e))
        return;
    if (m_readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab)
        return;
    QComboBox::keyPressEvent(e);
}

void DBLookupComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    entered(this, e, [] {});
}

void DBLookupComboBox::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // There is nothing to write on exit because chosen() has already set the field.
    left(this, e, [] {}, [this] { refresh(); });
}

// ---- DBRadioGroup ---------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : RadioGroup(parent, name, caption)
{
    setClassIdentity(this, "TDBRadioGroup");
}

// Items without a value of their own stand for their caption: with the values {"A"} and the items
// {"Alta", "Baixa"}, index 1 gives "Baixa".
QString DBRadioGroup::valueOf(int index) const
{
    if (index < 0)
        return {};
    if (index < m_values.size())
        return m_values[index];
    return index < count() ? items()[index] : QString();
}

void DBRadioGroup::refresh()
{
    // While this is up, indexChanged() runs OnClick for the new index but does not write the value
    // back to the field.
    m_showing = true;
    db::Field* f = field();
    int index = -1;
    if (f && !f->isNull()) {
        const QString v = f->asString();
        for (int i = 0; i < count(); ++i)
            if (valueOf(i) == v) {
                index = i;
                break;
            }
    }
    if (index != itemIndex())
        setItemIndex(index);
    m_showing = false;
}

void DBRadioGroup::indexChanged()
{
    if (!m_showing) {
        // Taken before the edit starts, since going into Edit can refresh the group and move the
        // index back to the old value.
        const int chosen = itemIndex();
        bool ok = false;
        firewall([&] {
            if (!beginChange())
                return;
            field()->setAsString(valueOf(chosen));
            ok = true;
        });
        if (!ok) {
            // Goes back to the record's item. The button's click handler then finds another index
            // and does not run OnUserClick.
            refresh();
            return;
        }
    }
    RadioGroup::indexChanged();
}

// ---- DateEdit -------------------------------------------------------------------------------

namespace {
// A small calendar sheet for the drop-down button.
QIcon calendarIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(80, 80, 80));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(2, 3, 12, 3, QColor(170, 40, 40));
    // Three rows of four small marks stand for the days: y is 8, 10 and 12, and x is 3, 6, 9 and
    // 12.
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            g.fillRect(x, y, 2, 1, QColor(80, 80, 80));
    return QIcon(p);
}
} // namespace

DateLineEdit::DateLineEdit(QWidget* parent) : QLineEdit(parent)
{
    // All the digits are optional for Qt, so an unfinished date can be typed; date() judges it
    // later.
    setInputMask(QStringLiteral("00/00/0000;_"));
    m_calendarButton = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    m_calendarButton->setObjectName(QStringLiteral("calendario"));
    m_calendarButton->setToolTip(QStringLiteral("Calendário (Alt+Seta para baixo)"));
    connect(m_calendarButton, &QAction::triggered, this, [this] { showCalendar(); });
}

DateLineEdit::~DateLineEdit()
{
    // The pointer is null if the pop-up has already deleted itself, and deleting null does
    // nothing.
    delete m_popup.data();
}

int DateLineEdit::fittingWidth() const
{
    // The widest date the mask takes (eight of the widest digit), the line edit's text
    // margins (2 px a side) and a space for the cursor; then the trailing button: the icon,
    // the 6 px QLineEdit puts around a side widget and 4 px between it and the text.
    const QFontMetrics fm(font());
    int digito = 0;
    for (char c = '0'; c <= '9'; ++c)
        digito = std::max(digito, fm.horizontalAdvance(QLatin1Char(c)));
    // With digits 7 pixels wide and slash and space 4 each, this is 56 + 8 + 4 + 4 = 72; a 16
    // pixel icon then adds 26, for 98 before the frame.
    const int texto = 8 * digito + 2 * fm.horizontalAdvance(QLatin1Char('/')) + 4 + fm.horizontalAdvance(QLatin1Char(' '));
    const int botao = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 6 + 4;
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(texto + botao, fm.height()), this).width();
}

void DateLineEdit::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier)
        || (e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// A pop-up that was closed but not yet deleted does not count, so the calendar can be opened again
// at once.
QCalendarWidget* DateLineEdit::calendar() const
{
    return m_popup && m_popup->isVisible() ? m_popup->findChild<QCalendarWidget*>() : nullptr;
}

void DateLineEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled() || calendar())
        return;
    delete m_popup.data();   // one closed, not yet deleted
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendarioPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    auto* l = new QVBoxLayout(popup);
    l->setContentsMargins(1, 1, 1, 1);
    auto* cal = new QCalendarWidget(popup);
    cal->setObjectName(QStringLiteral("calendario"));
    cal->setGridVisible(true);
    cal->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    cal->setFirstDayOfWeek(Qt::Sunday);
    l->addWidget(cal);
    QDate d = text::StrToDateDef(text(), QDate());
    // An empty or unfinished text opens the calendar on today.
    cal->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    // A mouse click is reported by clicked, and the Enter key by activated; both end in the same
    // choice.
    connect(cal, &QCalendarWidget::clicked, this, [this](const QDate& c) { chooseFromCalendar(c); });
    connect(cal, &QCalendarWidget::activated, this, [this](const QDate& c) { chooseFromCalendar(c); });
    m_popup = popup;
    popup->adjustSize();
    // Below the edit, kept on its screen.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        // If it would pass the bottom of the screen, it goes above the edit: at y 900 with height
        // 200 and bottom 1039 it would end at 1100, so for an edit 24 high it moves to 676.
        if (at.y() + popup->height() > r.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup->height());
        // The inner max keeps the upper limit from falling below the lower one, which std::clamp
        // does not allow, when the pop-up is wider than the screen.
        at.setX(std::clamp(at.x(), r.left(), std::max(r.left(), r.right() - popup->width())));
    }
    popup->move(at);
    popup->show();
    cal->setFocus(Qt::PopupFocusReason);
}

void DateLineEdit::chooseFromCalendar(const QDate& d)
{
    // Closing the pop-up and moving the focus run handlers that may delete this edit, so it is
    // checked again after each.
    QPointer<DateLineEdit> self(this);
    if (m_popup)
        m_popup->close();
    if (!self)
        return;
    // The chosen date is typed into the edit: it holds the focus, and its exit runs when
    // the focus leaves it.
    setFocus(Qt::OtherFocusReason);
    firewall([&] {
        if (self && takeCalendarDate(d)) {
            selectAll();
            if (OnCloseUp)
                OnCloseUp();
        }
    });
}

// Virtual so that a data-aware edit can first put its row into Edit. False means that nothing was
// set, and OnCloseUp is then not run.
bool DateLineEdit::takeCalendarDate(const QDate& d)
{
    if (isReadOnly())
        return false;
    setDate(d);
    return true;
}

// The mask's slashes are part of the text, so an edit left blank is recognised by having no digit.
bool DateLineEdit::isEmpty() const
{
    for (QChar c : text())
        if (c.isDigit())
            return false;
    return true;
}

// An edit left blank gives a null date without an error; any other text must be a date, or
// StrToDate raises.
QDate DateLineEdit::date() const
{
    if (isEmpty())
        return {};
    return text::StrToDate(text());
}

void DateLineEdit::setDate(const QDate& d)
{
    if (d.isNull())
        clear();
    else
        setText(d.toString(QStringLiteral("dd/MM/yyyy")));
}

DateEdit::DateEdit(QWidget* parent, const QString& name) : DateLineEdit(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TcxDateEdit");
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            firewall([&] { OnChange(); });
    });
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    if (previewKey(e))
        return;
    DateLineEdit::keyPressEvent(e);
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    entered(this, e, [] {});
}

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    left(this, e, [this] { (void)date(); }, [] {});   // a text that is no date refuses to leave
}

DBDateEdit::DBDateEdit(QWidget* parent, const QString& name) : DataEditor(parent, name, "TcxDBDateEdit")
{
    refresh();
}

void DBDateEdit::showField(db::Field* f)
{
    const QDate d = f && !f->isNull() ? f->asDateTime().date() : QDate();
    // A text that already reads as this date is left alone, which keeps the caret where it is.
    if (isEmpty() || d.isNull() || text::StrToDateDef(text(), QDate()) != d)
        setDate(d);
}

// Edit comes first because it redisplays the old date and would overwrite the new one. setText
// does not emit textEdited, so the change is marked as pending by hand.
bool DBDateEdit::takeCalendarDate(const QDate& d)
{
    if (!beginChange()) {
        QApplication::beep();
        return false;
    }
    setDate(d);
    m_modified = true;
    return true;
}

// An empty edit writes null and a date is written with the time set to midnight. When date()
// raises, the field is not touched.
void DBDateEdit::writeValue(db::Field& f)
{
    const QDate d = date();
    f.setValue(d.isNull() ? QVariant() : QVariant(QDateTime(d, QTime(0, 0))));
}

// ---- pending exit ---------------------------------------------------------------------------

namespace {
// What a data-aware edit writes when the focus leaves it.
void writePendingText(QWidget* w)
{
    // Only these controls hold typed text back; the others write at the moment of the choice.
    if (auto* e = dynamic_cast<DataEdit*>(w))
        e->updateRecord();
    else if (auto* c = dynamic_cast<DBComboBox*>(w))
        c->updateRecord();
}
} // namespace

// Runs the active control's exit as if the focus had left it, for an action that starts without
// moving the focus. The text is written first and OnExit runs after it, outside any firewall here,
// so an exception from either reaches the caller and can stop the action.
void runPendingExit(Form& form, bool anyControl)
{
    QPointer<QWidget> w = form.activeControl();
    if (!w)
        return;
    auto* exit = dynamic_cast<ExitProtocol*>(w.data());
    if (!exit && !anyControl)
        return;
    std::function<void()> handler;
    // Taken off so that the focus change below only writes the text; left in place, OnExit would
    // run there under a firewall and its exception would not reach the caller.
    if (exit)
        handler = std::exchange(exit->OnExit, nullptr);
    // In every case the handler is attached again and the control gets the focus back.
    struct Restore {
        ExitProtocol* exit;
        std::function<void()>& handler;
        QPointer<QWidget>& w;
        ~Restore()
        {
            // A handler that was newly set in the meantime is kept, not overwritten by the old
            // one.
            if (exit && handler && !exit->OnExit)
                exit->OnExit = std::move(handler);
            if (w && !w->hasFocus() && canFocus(w))
                w->setFocus(Qt::OtherFocusReason);
        }
    } restore{exit, handler, w};
    // Clearing the focus goes through ExitProtocol::left, which takes the focus back when the
    // write fails. Still having it afterwards is therefore the sign of a refusal.
    if (w->hasFocus()) {
        w->clearFocus();
        if (w && w->hasFocus())
            db::abort();   // the text could not be written: its message was shown, the focus stayed
    } else if (!firewall([&] { writePendingText(w); })) {
        db::abort();       // no focus to take away on an inactive window: the text is written here
    }
    if (handler)
        handler();
}

// ---- DBText ---------------------------------------------------------------------------------

DBText::DBText(QWidget* parent, const QString& name)
    : QLabel(parent), m_binding([this](const DataChange& c) {
          if (c.event != DataChange::UpdateData)
              refresh();
      })
{
    if (!name.isEmpty())
        setObjectName(name);
    setClassIdentity(this, "TDBText");
}

void DBText::refresh()
{
    db::Field* f = m_binding.field();
    // Without a field the label is blanked, so it does not go on showing the last record.
    setText(f ? f->displayText() : QString());
}

} // namespace platform::ui
