#pragma once
// Scripted doubles of the dialog service and the modal runner, for tests and batch modes.
//
// Answers are given in order and consumed one per call; every call is recorded. A call
// with no answer left, or of another kind than the next answer expects, is a failure:
// it is recorded, reported to onFailure, and answered safely (Cancel, No, nothing).
//
//     ScriptedDialogs d;                                  // installs itself
//     d.expect(MsgKind::Confirmation, "Deseja excluir").answer(ModalResult::Yes);
//     window.B_ExcluiClick();
//     EXPECT_TRUE(d.failures().isEmpty());
#include "platform/ui/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace platform::ui {

enum class DialogKind { Message, Input, OpenFile, SaveFile, Folder, Printer, Modal };
QString toString(DialogKind kind);

struct DialogCall {
    DialogKind dialog = DialogKind::Message;
    MsgKind kind = MsgKind::Information;   // message boxes
    Buttons buttons = Buttons::Ok;         // message boxes
    ModalResult defaultButton = ModalResult::None;   // message boxes: the button Enter presses
    QString caption;                       // the caption shown (default captions filled in)
    QString text;                          // message text, prompt, or the modal form's name
    QString answer;                        // what the double answered, as text
};

class ScriptedDialogs final : public DialogService {
public:
    // Installs itself as dialogs() and puts the previous service back when destroyed.
    explicit ScriptedDialogs(bool install = true);
    ~ScriptedDialogs() override;

    // One scripted step; the next call must match its dialog kind (and, when given, the
    // message kind and a part of the text).
    class Step {
    public:
        Step& answer(ModalResult result);                 // message boxes
        Step& answerText(const QString& text);            // input, files, folder, printer
        Step& answerCopies(int copies);                   // printer with copies (default 1)
        Step& answerPdfFile(const QString& file);         // printer with copies: print to this PDF file
        Step& cancel();                                   // input: nothing; files: empty
    private:
        friend class ScriptedDialogs;
        Step() = default;
        DialogKind dialog = DialogKind::Message;
        std::optional<MsgKind> kind;
        QString textPart;
        ModalResult result = ModalResult::Ok;
        std::optional<QString> text;
        int copies = 1;
        QString pdfFile;
    };

    Step& expect(MsgKind kind, const QString& textPart = {});
    Step& expect(DialogKind dialog, const QString& textPart = {});
    // Shorthand: the next message box, whatever it says, gets this answer.
    ScriptedDialogs& answer(ModalResult result);

    // Message boxes with only an OK button are answered without a script (still recorded).
    void setAutoAnswerOk(bool on) { m_autoOk = on; }

    const std::vector<DialogCall>& calls() const { return m_calls; }
    QStringList messages() const;          // texts of the message boxes shown, in order
    const QStringList& failures() const { return m_failures; }
    bool allAnswered() const { return m_steps.empty(); }
    int pending() const { return int(m_steps.size()); }
    void clear();

    std::function<void(const QString&)> onFailure;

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

private:
    std::optional<Step> take(const DialogCall& call);
    QString textCall(DialogKind dialog, const QString& caption, const QString& prompt);
    void fail(const QString& text);

    std::deque<Step> m_steps;
    std::vector<DialogCall> m_calls;
    QStringList m_failures;
    DialogService* m_previous = nullptr;
    bool m_installed = false;
    bool m_autoOk = false;
};

class ScriptedModalRunner final : public ModalRunner {
public:
    using Action = std::function<ModalResult(Form&)>;

    explicit ScriptedModalRunner(bool install = true);
    ~ScriptedModalRunner() override;

    // The next modal run must be of the form of that name (objectName): its show steps run
    // (OnCreate the first time, OnShow, OnActivate, as a real modal run shows it), then the
    // action runs in the user's place (the form is never put on screen) and gives the modal
    // result. A form whose show steps fail or abort still gets its action, as on screen.
    ScriptedModalRunner& when(const QString& formName, Action action);
    ScriptedModalRunner& when(const QString& formName, ModalResult result);
    // Forms of that name are run for real (exec), however often.
    ScriptedModalRunner& runReal(const QString& formName);

    const QStringList& shown() const { return m_shown; }
    const QStringList& failures() const { return m_failures; }
    bool allAnswered() const { return m_steps.empty(); }

    std::function<void(const QString&)> onFailure;

    ModalResult runModal(Form& form) override;

private:
    struct Scripted { QString name; Action action; };
    std::deque<Scripted> m_steps;
    QStringList m_real;
    QStringList m_shown;
    QStringList m_failures;
    ModalRunner* m_previous = nullptr;
    bool m_installed = false;
};

} // namespace platform::ui
