#pragma once
// The dialog service and the modal runner: every message box, input box, file, folder and
// printer choice of a window goes through dialogs(), every modal window through
// modalRunner(). Tests and batch modes install a scripted double (ScriptedDialogs.h).
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::ui {

class Form;

// Modal results with the values the system compares against (mrYes is 6).
enum class ModalResult : int {
    None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8
};

enum class MsgKind { Warning, Error, Information, Confirmation };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// Shared captions of the system's message boxes.
inline const QString captionWarning = QStringLiteral(".:: Advertência ::.");
inline const QString captionConfirmation = QStringLiteral(".:: Confirmação ::.");
QString defaultCaption(MsgKind kind);   // warning and confirmation: the captions above

QString toString(MsgKind kind);          // "warning", "error", "information", "confirmation"
QString toString(ModalResult result);    // "Ok", "Yes", ...

class DialogService {
public:
    virtual ~DialogService() = default;

    // A message box; an empty caption takes defaultCaption(kind). Returns the button
    // chosen (closing the box counts as Cancel, or No for Yes/No). defaultButton names the
    // button Enter presses (None: the first one, Yes or OK).
    virtual ModalResult message(MsgKind kind, const QString& text, Buttons buttons,
                                const QString& caption = {},
                                ModalResult defaultButton = ModalResult::None) = 0;
    // An input box; nothing when cancelled.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& value = {}) = 0;
    // File and folder choices; an empty text when cancelled. filter as in Qt ("XML (*.xml)").
    // saveFile never asks about overwriting an existing file: callers that care ask themselves.
    virtual QString openFile(const QString& caption, const QString& dir = {},
                             const QString& filter = {}) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir = {},
                             const QString& filter = {}) = 0;
    virtual QString folder(const QString& caption, const QString& dir = {}) = 0;
    // A printer by name; an empty text when cancelled.
    virtual QString printer(const QString& caption = {}) = 0;
    // A printer by name with the copies asked for in the same dialog; an empty name when
    // cancelled. A service whose dialog asks no copies gives one.
    struct PrinterChoice {
        QString name;
        int copies = 1;
        QString outputFile;   // the dialog's print to a PDF file was chosen: that file (name then unused)
    };
    virtual PrinterChoice printerWithCopies(const QString& caption = {}) { return {printer(caption), 1}; }

    // Shorthands.
    void warning(const QString& text, const QString& caption = {})
    { message(MsgKind::Warning, text, Buttons::Ok, caption); }
    void error(const QString& text, const QString& caption = {})
    { message(MsgKind::Error, text, Buttons::Ok, caption); }
    void information(const QString& text, const QString& caption = {})
    { message(MsgKind::Information, text, Buttons::Ok, caption); }
    ModalResult confirm(const QString& text, Buttons buttons = Buttons::YesNo,
                        const QString& caption = {})
    { return message(MsgKind::Confirmation, text, buttons, caption); }
};

// Runs a form modally and returns its modal result.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    virtual ModalResult runModal(Form& form) = 0;
};

DialogService& dialogs();
ModalRunner& modalRunner();
// Install an implementation (not owned; nullptr puts the Qt one back); returns the previous.
DialogService* setDialogs(DialogService* service);
ModalRunner* setModalRunner(ModalRunner* runner);

// The implementations on screen, in use unless something else is installed.
class QtDialogs final : public DialogService {
public:
    ModalResult message(MsgKind kind, const QString& text, Buttons buttons,
                        const QString& caption = {},
                        ModalResult defaultButton = ModalResult::None) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& value = {}) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString folder(const QString& caption, const QString& dir) override;
    QString printer(const QString& caption) override;
    PrinterChoice printerWithCopies(const QString& caption) override;
};

class QtModalRunner final : public ModalRunner {
public:
    ModalResult runModal(Form& form) override;
};

} // namespace platform::ui
