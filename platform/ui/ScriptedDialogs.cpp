/*
 * Answers dialogs and modal windows from queues of prepared steps instead of showing them. A
 * dialog call is described in a DialogCall and handed to take(), which pops and checks the front
 * step; the step becomes the return value, and the call is recorded with its answer. A failure is
 * recorded and passed to onFailure, but the call still returns a fallback value, so the calling
 * code runs on. The modal runner has a queue of its own, matched by form name.
 */
#include "platform/ui/ScriptedDialogs.h"

#include "platform/ui/Form.h"

namespace platform::ui {

QString toString(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Message: return QStringLiteral("message box");
    case DialogKind::Input: return QStringLiteral("input box");
    case DialogKind::OpenFile: return QStringLiteral("open-file dialog");
    case DialogKind::SaveFile: return QStringLiteral("save-file dialog");
    case DialogKind::Folder: return QStringLiteral("folder dialog");
    case DialogKind::Printer: return QStringLiteral("printer dialog");
    case DialogKind::Modal: return QStringLiteral("modal window");
    }
    return {};
}

ScriptedDialogs::ScriptedDialogs(bool install) : m_installed(install)
{
    if (install)
        m_previous = setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Puts the predecessor back only while this double is still the one in place; a service
    // installed over it meanwhile is left alone.
    if (m_installed && &dialogs() == this)
        setDialogs(m_previous);
}

ScriptedDialogs::Step& ScriptedDialogs::Step::answer(ModalResult r)
{
    result = r;
    return *this;
}

ScriptedDialogs::Step& ScriptedDialogs::Step::answerText(const QString& t)
{
    text = t;
    return *this;
}

ScriptedDialogs::Step& ScriptedDialogs::Step::answerCopies(int n)
{
    copies = n;
    return *this;
}

ScriptedDialogs::Step& ScriptedDialogs::Step::answerPdfFile(const QString& f)
{
    pdfFile = f;
    return *this;
}

// Serves both sorts of step: a message box reads the result, the other dialogs read the text,
// where an absent value means cancelled.
ScriptedDialogs::Step& ScriptedDialogs::Step::cancel()
{
    text.reset();
    result = ModalResult::Cancel;
    return *this;
}

// The returned reference points into the deque, so an answer can be chained to the step just
// queued. Later expect() calls leave it valid; it ends when the step is taken or the script
// cleared. Without a chained answer the box gets Ok.
ScriptedDialogs::Step& ScriptedDialogs::expect(MsgKind kind, const QString& textPart)
{
    Step s;
    s.dialog = DialogKind::Message;
    s.kind = kind;
    s.textPart = textPart;
    m_steps.push_back(s);
    return m_steps.back();
}

ScriptedDialogs::Step& ScriptedDialogs::expect(DialogKind dialog, const QString& textPart)
{
    Step s;
    s.dialog = dialog;
    s.textPart = textPart;
    // Present but empty: without answerText() an input box counts as confirmed with an empty
    // string, not as cancelled.
    s.text = QString();
    m_steps.push_back(s);
    return m_steps.back();
}

// Leaves the message kind and text part unset, so take() checks just that a message box is shown.
// It returns the double, not the step, so answer(Yes).answer(No) scripts two boxes.
ScriptedDialogs& ScriptedDialogs::answer(ModalResult result)
{
    Step s;
    s.dialog = DialogKind::Message;
    s.result = result;
    m_steps.push_back(s);
    return *this;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const DialogCall& c : m_calls)
        if (c.dialog == DialogKind::Message)
            out << c.text;
    return out;
}

// Drops script and records alike; the auto-answer setting, onFailure and the installation stay as
// they are.
void ScriptedDialogs::clear()
{
    m_steps.clear();
    m_calls.clear();
    m_failures.clear();
}

void ScriptedDialogs::fail(const QString& text)
{
    m_failures << text;
    if (onFailure)
        onFailure(text);
}

static QString describe(const DialogCall& call)
{
    QString d = toString(call.dialog);
    if (call.dialog == DialogKind::Message)
        d += QStringLiteral(" (%1)").arg(toString(call.kind));
    return QStringLiteral("%1 \"%2\" [%3]").arg(d, call.text, call.caption);
}

// Gives the step for this call, or nothing when the script is empty or the front step is for
// another kind. A step of the wrong kind is used up all the same, so the next call meets the step
// after it.
std::optional<ScriptedDialogs::Step> ScriptedDialogs::take(const DialogCall& call)
{
    if (m_steps.empty()) {
        fail(QStringLiteral("unexpected %1: no answer scripted").arg(describe(call)));
        return std::nullopt;
    }
    Step s = m_steps.front();
    m_steps.pop_front();
    if (s.dialog != call.dialog || (s.kind && *s.kind != call.kind)) {
        fail(QStringLiteral("%1 shown where a %2%3 was scripted")
                 .arg(describe(call), toString(s.dialog),
                      s.kind ? QStringLiteral(" (%1)").arg(toString(*s.kind)) : QString()));
        return std::nullopt;
    }
    // A wrong text is a failure too, but the step still answers, since the dialog itself was the
    // expected one.
    if (!s.textPart.isEmpty() && !call.text.contains(s.textPart))
        fail(QStringLiteral("%1 does not contain the expected \"%2\"").arg(describe(call), s.textPart));
    return s;
}

ModalResult ScriptedDialogs::message(MsgKind kind, const QString& text, Buttons buttons,
                                     const QString& caption, ModalResult defaultButton)
{
    DialogCall call;
    call.dialog = DialogKind::Message;
    call.kind = kind;
    call.buttons = buttons;
    call.defaultButton = defaultButton;
    call.caption = caption.isEmpty() ? defaultCaption(kind) : caption;
    call.text = text;
    ModalResult result;
    // A scripted message step goes before the automatic Ok. With an input step at the front, an
    // OK-only box passes automatically and the input step stays queued.
    if (m_autoOk && buttons == Buttons::Ok && (m_steps.empty() || m_steps.front().dialog != DialogKind::Message))
        result = ModalResult::Ok;
    else if (auto s = take(call))
        result = s->result;
    else
        result = buttons == Buttons::Ok ? ModalResult::Ok
               : buttons == Buttons::YesNo ? ModalResult::No : ModalResult::Cancel;
    call.answer = toString(result);
    // Recorded once the answer is known; onFailure, called from within take(), therefore does not
    // find this call in calls() yet.
    m_calls.push_back(call);
    return result;
}

// Common path of the dialogs that return a plain string: a missing step, a cancelled one and an
// empty text all come out as an empty string.
QString ScriptedDialogs::textCall(DialogKind dialog, const QString& caption, const QString& prompt)
{
    DialogCall call;
    call.dialog = dialog;
    call.caption = caption;
    call.text = prompt;
    QString result;
    if (auto s = take(call))
        result = s->text.value_or(QString());
    call.answer = result;
    m_calls.push_back(call);
    return result;
}

std::optional<QString> ScriptedDialogs::input(const QString& caption, const QString& prompt,
                                              const QString&)
{
    DialogCall call;
    call.dialog = DialogKind::Input;
    call.caption = caption;
    call.text = prompt;
    std::optional<QString> result;
    if (auto s = take(call))
        result = s->text;
    // Keeps a cancelled box apart from one confirmed with an empty text, which is recorded as an
    // empty answer.
    call.answer = result.value_or(QStringLiteral("<cancelled>"));
    m_calls.push_back(call);
    return result;
}

QString ScriptedDialogs::openFile(const QString& caption, const QString&, const QString&)
{
    // The caption also stands in as the text, so the text part given to expect() is checked
    // against the caption.
    return textCall(DialogKind::OpenFile, caption, caption);
}

QString ScriptedDialogs::saveFile(const QString& caption, const QString&, const QString&)
{
    return textCall(DialogKind::SaveFile, caption, caption);
}

QString ScriptedDialogs::folder(const QString& caption, const QString&)
{
    return textCall(DialogKind::Folder, caption, caption);
}

QString ScriptedDialogs::printer(const QString& caption)
{
    return textCall(DialogKind::Printer, caption, caption);
}

DialogService::PrinterChoice ScriptedDialogs::printerWithCopies(const QString& caption)
{
    DialogCall call;
    call.dialog = DialogKind::Printer;
    call.caption = caption;
    call.text = caption;
    PrinterChoice result;
    // Name, copies and PDF file come from the same step; when none fits, the choice keeps its
    // defaults.
    if (auto s = take(call)) {
        result.name = s->text.value_or(QString());
        result.copies = s->copies;
        result.outputFile = s->pdfFile;
    }
    call.answer = result.name;
    m_calls.push_back(call);
    return result;
}

ScriptedModalRunner::ScriptedModalRunner(bool install) : m_installed(install)
{
    if (install)
        m_previous = setModalRunner(this);
}

ScriptedModalRunner::~ScriptedModalRunner()
{
    if (m_installed && &modalRunner() == this)
        setModalRunner(m_previous);
}

ScriptedModalRunner& ScriptedModalRunner::when(const QString& formName, Action action)
{
    m_steps.push_back({formName, std::move(action)});
    return *this;
}

ScriptedModalRunner& ScriptedModalRunner::when(const QString& formName, ModalResult result)
{
    // Wrapped as an action, so that runModal() has a single way of playing a step.
    return when(formName, [result](Form&) { return result; });
}

ScriptedModalRunner& ScriptedModalRunner::runReal(const QString& formName)
{
    m_real << formName;
    return *this;
}

// A front step with the form's name wins over runReal(). Unlike take(), a mismatch leaves the
// front step queued for the form it names.
ModalResult ScriptedModalRunner::runModal(Form& form)
{
    const QString name = form.objectName();
    m_shown << name;
    if (!m_steps.empty() && m_steps.front().name == name) {
        // Off the queue before anything runs: the show steps or the action may open another modal
        // window, which must find the next step at the front.
        Scripted s = std::move(m_steps.front());
        m_steps.pop_front();
        // The window's show steps run as in a real modal run, then the action in the user's place.
        form.runShowSteps();
        return s.action(form);
    }
    if (m_real.contains(name))
        return form.execModal();
    const QString text = m_steps.empty()
        ? QStringLiteral("unexpected modal window \"%1\": no answer scripted").arg(name)
        : QStringLiteral("modal window \"%1\" shown where \"%2\" was scripted").arg(name, m_steps.front().name);
    m_failures << text;
    if (onFailure)
        onFailure(text);
    return ModalResult::Cancel;
}

} // namespace platform::ui
