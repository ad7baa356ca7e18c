#pragma once
// Data-aware controls: each shows one field of the current row of a data source's dataset
// and writes what the user changes back into it.
//
// Edits (DBEdit, DBMemo, DBDateEdit) keep the typed text until the focus leaves, then
// write it into the field and run OnExit. A write that fails or an OnExit that throws
// keeps the focus on the control (the silent abort refuses without a message). The
// dataset's UpdateData (before a post) writes a pending text too. The first keystroke
// that changes the text puts the dataset into Edit; a field or control that cannot be
// changed refuses the keystroke. Check boxes, combos, radio groups and lookup combos
// write the field at once when the user chooses.
//
// Enter and exit handlers may ask for focus moves with focusControl(): they happen once
// the focus change under way is over.
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <QLineEdit>
#include <QPointer>
#include <functional>
#include <memory>

class QAbstractButton;
class QCalendarWidget;

namespace platform::text { class EditMask; }

namespace platform::ui {

// The link of one control to one field.
class FieldBinding {
public:
    using Handler = std::function<void(const db::DataChange&)>;
    explicit FieldBinding(Handler handler);
    ~FieldBinding();
    FieldBinding(const FieldBinding&) = delete;
    FieldBinding& operator=(const FieldBinding&) = delete;

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }

    db::Dataset* dataset() const;    // nullptr without a data source or when it is disabled
    db::Field* field() const;        // nullptr unless the dataset is open and has the field
    bool canModify() const;          // an open dataset, the field there and not read-only
    // Puts a browsing dataset into Edit; false (after the handler's message) when it cannot.
    bool edit();

private:
    Handler m_handler;
    db::DataSource* m_source = nullptr;
    int m_listener = 0;
    QString m_fieldName;
};

// Converts a Delphi edit mask ("000.000.000-00;0;_") into a Qt input mask.
QString qtInputMask(const QString& delphiMask);

// True when value is one of the ';'-separated alternatives of a check box's or a check
// column's valueChecked or valueUnchecked ("S;1"), without regard to case.
bool matchesCheckValue(const QString& value, const QString& alternatives);

// F3 in the field clicks the button when the button is enabled (own flag and parents').
void connectSearchKey(QWidget* field, QAbstractButton* button);

// Shared by the edit-like controls: the enter/exit protocol with the veto.
class ExitProtocol {
public:
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
    std::function<void(QChar& key)> OnKeyPress;
    std::function<void()> OnChange;

protected:
    virtual ~ExitProtocol() = default;
    // Called by the controls from their focus events; false from exit() keeps the focus.
    void entered(QWidget* self, QFocusEvent* e, const std::function<void()>& refresh);
    void left(QWidget* self, QFocusEvent* e, const std::function<void()>& write,
              const std::function<void()>& refresh);
    // Runs OnKeyDown and OnKeyPress; true when a handler swallowed the key.
    bool previewKey(QKeyEvent* e);
    bool m_entered = false;
    bool m_refocusing = false;
};

// Shared by the data-aware controls: the link to their field, the read-only flag and the
// state of what is shown. Changes of the data source redisplay the field unless a control
// reacts otherwise.
class DataControl : public ReadOnlyControl {
public:
    void setDataSource(db::DataSource* source) { m_binding.setDataSource(source); refresh(); }
    db::DataSource* dataSource() const { return m_binding.dataSource(); }
    void setDataField(const QString& name) { m_binding.setFieldName(name); refresh(); }
    QString dataField() const { return m_binding.fieldName(); }
    db::Field* field() const { return m_binding.field(); }
    void setReadOnly(bool on) override { m_readOnly = on; }
    bool isReadOnly() const override { return m_readOnly; }
    virtual void refresh() = 0;   // shows the field again

protected:
    DataControl();
    virtual void dataChanged(const db::DataChange& c);
    // True when the user may change the field now: not read-only, the field can be changed
    // and the dataset is (put) in Edit.
    bool beginChange();

    FieldBinding m_binding;
    bool m_readOnly = false;
    bool m_modified = false;   // changed by the user and not yet written
    bool m_showing = false;    // the field is being shown (no write back)
};

// Shared by the edits that keep the typed value until the focus leaves: the write of the
// pending value and its reaction to the data source.
class DataEdit : public DataControl {
public:
    // Writes a pending value into the field (the pending exit of a save calls it).
    virtual void updateRecord() = 0;

protected:
    void dataChanged(const db::DataChange& c) override;
    // Called on StateChanged while a typed value is pending (it stays).
    virtual void keptPending() {}
    bool pending() const { return m_modified && field(); }
    // Puts the dataset into Edit (the silent abort when it cannot) and writes with set.
    void writeField(const std::function<void(db::Field&)>& set);
    // The read-only state the widget shows: own flag, no field or a read-only field.
    bool locked() const;

    bool m_writing = false;
};

// The data-aware edit over a text widget (a line edit or a memo): DBEdit, DBMemo and
// DBDateEdit share its refresh, read-only state, write-back, key and focus handling, and
// say only how they show the field and what they write back.
//
// A key that changes the text first goes through OnKeyDown and OnKeyPress, then puts the
// dataset into Edit; when it cannot (read-only control or field, no field) the key is
// refused with a beep. Going into Edit keeps the caret and the selection of a line edit.
template <class Widget>
class DataEditor : public Widget, public ExitProtocol, public DataEdit {
public:
    void setReadOnly(bool on) final;
    bool isReadOnly() const final { return m_readOnly; }
    void refresh() final;          // shows the field again
    void updateRecord() final;     // writes a pending value into the field
    bool modified() const { return m_modified; }

protected:
    DataEditor(QWidget* parent, const QString& name, const char* identity);
    virtual void showField(db::Field* f) = 0;    // f is null when there is no field to show
    virtual void writeValue(db::Field& f) = 0;   // throws when the value does not fit the field
    virtual void checkLeave() {}                 // throws when the text may not leave as it is

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void keptPending() final;
};

// A line edit with the "dd/mm/yyyy" mask; empty is a valid state (null date).
//
// The button at its right end, Alt+Down and F4 drop a calendar down on the edit's date
// (today when it is empty or not a date). Clicking a day, or Enter on it, puts that date
// into the edit as if it were typed and closes the calendar; Esc or a click outside closes
// it unchanged. An edit that is read-only or disabled does not open it.
class DateLineEdit : public QLineEdit {
public:
    explicit DateLineEdit(QWidget* parent = nullptr);
    ~DateLineEdit() override;
    QDate date() const;            // null when empty; throws text::ConversionError when invalid
    void setDate(const QDate& d);  // a null date empties it
    bool isEmpty() const;

    void showCalendar();
    QCalendarWidget* calendar() const;   // the calendar while it is open, else null
    // The narrowest width that shows a whole "dd/mm/yyyy" beside the calendar button in the
    // edit's font and style, for windows that give their date boxes a fixed width.
    int fittingWidth() const;
    QAction* calendarButton() const { return m_calendarButton; }
    // The calendar closed up with a day taken into the edit (PropertiesCloseUp): runs after
    // the date is in the edit's text, before the focus leaves (a data-aware edit's field
    // still holds the old date). Not run when Esc or a click elsewhere closes it.
    std::function<void()> OnCloseUp;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Takes the date chosen in the calendar; false when the edit may not change now.
    virtual bool takeCalendarDate(const QDate& d);

private:
    void chooseFromCalendar(const QDate& d);

    QAction* m_calendarButton = nullptr;
    QPointer<QWidget> m_popup;
};

extern template class DataEditor<QLineEdit>;
extern template class DataEditor<Memo>;
extern template class DataEditor<DateLineEdit>;

class DBEdit : public DataEditor<QLineEdit> {
public:
    explicit DBEdit(QWidget* parent = nullptr, const QString& name = {});
    ~DBEdit() override;

    // A Delphi edit mask; empty takes the field's editMask.
    void setEditMask(const QString& mask);
    void setSearchButton(QAbstractButton* button) { connectSearchKey(this, button); }

protected:
    // Unfocused the field's display text, focused (or masked) its plain text.
    void showField(db::Field* f) override;
    void writeValue(db::Field& f) override;

private:
    void applyMask();
    QString valueText() const;   // what goes into the field

    QString m_mask;
    std::unique_ptr<text::EditMask> m_editMask;
};

// A masked edit without a field (TMaskEdit).
class MaskEdit : public QLineEdit {
public:
    explicit MaskEdit(QWidget* parent = nullptr, const QString& name = {});
    ~MaskEdit() override;
    void setEditMask(const QString& delphiMask);
    QString editText() const;      // as shown, blanks included
    QString value() const;         // what a field would keep (literals per the mask)

private:
    std::unique_ptr<text::EditMask> m_mask;
};

class DBMemo : public DataEditor<Memo> {
public:
    explicit DBMemo(QWidget* parent = nullptr, const QString& name = {});

protected:
    void showField(db::Field* f) override;
    void writeValue(db::Field& f) override;
    void insertFromMimeData(const QMimeData* source) override;
};

class DBCheckBox : public CheckBox, public DataControl {
public:
    explicit DBCheckBox(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    // Values written for checked and unchecked ("1"/"0"; defaults "True"/"False"). A field
    // value equal to neither (or NULL) shows unchecked.
    QString valueChecked = QStringLiteral("True");
    QString valueUnchecked = QStringLiteral("False");
    void refresh() override;

protected:
    void nextCheckState() override;
};

// Combo box over a field; the field keeps the item's text exactly.
class DBComboBox : public QComboBox, public ExitProtocol, public DataControl {
public:
    explicit DBComboBox(QWidget* parent = nullptr, const QString& name = {});
    // Writes the text typed into an editable combo into the field (the pending exit calls it).
    void updateRecord() { writeTyped(); }
    void refresh() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    void dataChanged(const db::DataChange& c) override;

private:
    void chosen(int index);
    void writeTyped();             // an editable combo's typed text into the field
};

// Lookup combo: the field keeps the key of a row of the list dataset; the list field shows.
class DBLookupComboBox : public QComboBox, public ExitProtocol, public DataControl {
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr, const QString& name = {});
    ~DBLookupComboBox() override;
    void setListSource(db::DataSource* source);
    void setKeyField(const QString& name) { m_keyField = name; reload(); }
    void setListField(const QString& name) { m_listField = name; reload(); }
    void setDropDownRows(int rows) { setMaxVisibleItems(rows); }
    QVariant keyValue() const;     // of the item shown; null when none
    void refresh() override;
    void reload();                 // rereads the list dataset

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void chosen(int index);
    FieldBinding m_list;
    QString m_keyField;
    QString m_listField;
};

// Radio group over a field: item i stands for values[i] (or the item's caption when no
// values are given).
class DBRadioGroup : public RadioGroup, public DataControl {
public:
    explicit DBRadioGroup(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});
    void setValues(const QStringList& values) { m_values = values; refresh(); }
    QStringList values() const { return m_values; }
    void refresh() override;

protected:
    void indexChanged() override;

private:
    QString valueOf(int index) const;
    QStringList m_values;
};

// Date edit ("dd/mm/yyyy"); empty is a valid state (null date). A text that is not a date
// refuses to leave with "'<text>' não é uma data válida".
class DateEdit : public DateLineEdit, public ExitProtocol {
public:
    explicit DateEdit(QWidget* parent = nullptr, const QString& name = {});

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

// The date edit over a field, with the same refusal of a text that is not a date.
class DBDateEdit : public DataEditor<DateLineEdit> {
public:
    explicit DBDateEdit(QWidget* parent = nullptr, const QString& name = {});

protected:
    void showField(db::Field* f) override;
    void writeValue(db::Field& f) override;
    void checkLeave() override { (void)date(); }
    // A chosen date is pending as a typed one: the dataset goes into Edit first.
    bool takeCalendarDate(const QDate& d) override;
};

// The pending exit of the window's active control, as a save runs it before writing: a
// data-aware edit writes its text into its field without its exit handler, the handler then
// runs once, and the control gets the focus back (when it can take it). With anyControl
// any active control loses and regains the focus; without it only data-aware edits take
// part. A write that fails stops with the silent abort after its message; what the
// handler throws reaches the caller. The handler stays attached in every case. On a window
// that is not the active one (a batch drives it, another window is on top) the text is
// written all the same, although no focus change can happen there.
void runPendingExit(Form& form, bool anyControl = false);

// A label showing a field's display text (TDBText).
class DBText : public QLabel {
public:
    explicit DBText(QWidget* parent = nullptr, const QString& name = {});
    void setDataSource(db::DataSource* source) { m_binding.setDataSource(source); refresh(); }
    void setDataField(const QString& name) { m_binding.setFieldName(name); refresh(); }
    QString dataField() const { return m_binding.fieldName(); }
    void refresh();

private:
    FieldBinding m_binding;
};

} // namespace platform::ui
