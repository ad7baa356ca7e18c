/*
 * Puts message boxes, text input, file, folder and printer choices on screen with Qt, and decides
 * which implementation callers get. Callers reach a service through dialogs() or modalRunner(),
 * which return the installed object or, with none installed, a Qt one built on first use. The
 * installed pointers are process-wide state, changed only by the two setters, which hand back the
 * old pointer so that it can be restored. Cancelled choices come back as empty values rather than
 * as errors.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <algorithm>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace platform::ui {

QString defaultCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return captionWarning;
    case MsgKind::Confirmation: return captionConfirmation;
    case MsgKind::Error: return QStringLiteral("Erro");
    case MsgKind::Information: return QStringLiteral("Informação");
    }
    // Reached only by a value that matches no enumerator, since each case above returns; the
    // caption is then a null QString.
    return {};
}

QString toString(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return QStringLiteral("warning");
    case MsgKind::Error: return QStringLiteral("error");
    case MsgKind::Information: return QStringLiteral("information");
    case MsgKind::Confirmation: return QStringLiteral("confirmation");
    }
    return {};
}

QString toString(ModalResult result)
{
    switch (result) {
    case ModalResult::None: return QStringLiteral("None");
    case ModalResult::Ok: return QStringLiteral("Ok");
    case ModalResult::Cancel: return QStringLiteral("Cancel");
    case ModalResult::Abort: return QStringLiteral("Abort");
    case ModalResult::Retry: return QStringLiteral("Retry");
    case ModalResult::Ignore: return QStringLiteral("Ignore");
    case ModalResult::Yes: return QStringLiteral("Yes");
    case ModalResult::No: return QStringLiteral("No");
    case ModalResult::All: return QStringLiteral("All");
    }
    return {};
}

namespace {

// Built on the first call and kept until the program ends, so the reference handed out stays
// usable between calls.
QtDialogs& qtDialogs()
{
    static QtDialogs d;
    return d;
}
QtModalRunner& qtRunner()
{
    static QtModalRunner r;
    return r;
}
// Returns a reference to the pointer itself, so the setter can assign through it while the getter
// reads the same slot. Null means that nothing is installed.
DialogService*& currentDialogs()
{
    static DialogService* d = nullptr;
    return d;
}
ModalRunner*& currentRunner()
{
    static ModalRunner* r = nullptr;
    return r;
}

} // namespace

// The slot is read again on each call, so a newly installed service takes effect at the next
// dialogs(). A reference kept from earlier goes on naming the old service.
DialogService& dialogs()
{
    return currentDialogs() ? *currentDialogs() : qtDialogs();
}

ModalRunner& modalRunner()
{
    return currentRunner() ? *currentRunner() : qtRunner();
}

// The service must stay alive while installed, as only its address is kept. Swaps nest: with
// nothing installed, setting A returns null and then setting B returns A; passing A and then null
// back undoes both.
DialogService* setDialogs(DialogService* service)
{
    DialogService* previous = currentDialogs();
    currentDialogs() = service;
    return previous;
}

ModalRunner* setModalRunner(ModalRunner* runner)
{
    ModalRunner* previous = currentRunner();
    currentRunner() = runner;
    return previous;
}

// Builds one table of choices from the button set and uses it three times: to create the buttons,
// to label them, and to turn the pressed button back into a ModalResult.
ModalResult QtDialogs::message(MsgKind kind, const QString& text, Buttons buttons,
                               const QString& caption, ModalResult defaultButton)
{
    // With no active window the parent is null and the box opens as a top-level window of its own.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption.isEmpty() ? defaultCaption(kind) : caption);
    box.setText(text);
    switch (kind) {
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
    }
    // One row ties Qt's button, its label and the result together, so a new button set needs only
    // new rows here, plus a look at the fallback at the end.
    struct Choice { QMessageBox::StandardButton button; const char* text; ModalResult result; };
    std::vector<Choice> choices;
    switch (buttons) {
    case Buttons::Ok: choices = {{QMessageBox::Ok, "OK", ModalResult::Ok}}; break;
    case Buttons::OkCancel:
        choices = {{QMessageBox::Ok, "OK", ModalResult::Ok},
                   {QMessageBox::Cancel, "Cancelar", ModalResult::Cancel}};
        break;
    case Buttons::YesNo:
        choices = {{QMessageBox::Yes, "&Sim", ModalResult::Yes}, {QMessageBox::No, "&Não", ModalResult::No}};
        break;
    case Buttons::YesNoCancel:
        choices = {{QMessageBox::Yes, "&Sim", ModalResult::Yes},
                   {QMessageBox::No, "&Não", ModalResult::No},
                   {QMessageBox::Cancel, "Cancelar", ModalResult::Cancel}};
        break;
    }
    QMessageBox::StandardButtons set;
    for (const Choice& c : choices)
        set |= c.button;
    box.setStandardButtons(set);
    // Runs after setStandardButtons(), because button() returns null for a button the box doesn't
    // have yet. The labels go through fromUtf8 for the accented "Não". A defaultButton without a
    // row, such as None, matches nothing and leaves the default to Qt.
    for (const Choice& c : choices) {
        box.button(c.button)->setText(QString::fromUtf8(c.text));
        if (c.result == defaultButton)
            box.setDefaultButton(c.button);
    }
    const auto chosen = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& c : choices)
        if (c.button == chosen)
            return c.result;
    // Used when exec() reports a button outside the table. The answer is one the caller's set can
    // produce: No for YesNo, Ok for Ok, Cancel for the two sets that have it.
    return buttons == Buttons::YesNo ? ModalResult::No
         : buttons == Buttons::Ok    ? ModalResult::Ok
                                     : ModalResult::Cancel;
}

// The ok flag separates the two empty cases: accepting an empty field gives an empty string,
// cancelling gives nullopt.
std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt,
                                        const QString& value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt,
                                               QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString QtDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    // Like the save dialogs of the system's windows, it does not ask about an existing file:
    // the callers that care ask themselves, in their own words.
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::folder(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

QString QtDialogs::printer(const QString& caption)
{
    // Declared before the dialog, which keeps a pointer to it, so it is destroyed after the
    // dialog. Accepting the dialog writes the user's choice into this object.
    QPrinter printer;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return printer.printerName();
}

// Cancelling returns a default PrinterChoice: empty name, one copy, empty outputFile. Callers must
// look at outputFile as well as name, since printing to a file is reported there.
DialogService::PrinterChoice QtDialogs::printerWithCopies(const QString& caption)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // The copy count is kept at one or more: 0 becomes 1, 3 stays 3.
    return {printer.printerName(), std::max(1, printer.copyCount()), printer.outputFileName()};
}

// Must call execModal() and not showModal(): showModal() goes through modalRunner() and would come
// straight back here without end.
ModalResult QtModalRunner::runModal(Form& form)
{
    return form.execModal();
}

} // namespace platform::ui
