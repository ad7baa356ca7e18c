/*
 * Connects the Qt events of three platform controls to the callbacks of the forms that use them.
 * Both fields offer a key to the exit protocol before the base control sees it, but report focus
 * changes only after the base has handled them. OnChange and OnEnter are optional and run inside
 * the firewall.
 */
#pragma once
// The unbound controls of the model printer's parameters: a text field and a list field
// with the edit controls' enter, exit and key events, and the parameter group that hands
// its focus on.
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace documentos {

class CampoTexto : public platform::ui::Edit, public platform::ui::ExitProtocol {
public:
    explicit CampoTexto(QWidget* parent, const QString& name) : Edit(parent, name)
    {
        // textChanged also fires when code sets the text, so filling the field from the program
        // runs OnChange too. The callback is tested at each change and may be assigned after
        // construction.
        connect(this, &QLineEdit::textChanged, this, [this] {
            if (OnChange)
                platform::ui::firewall([&] { OnChange(); });
        });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // True means the key has been dealt with, so the base control must not act on it as well.
        if (previewKey(e))
            return;
        Edit::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Edit::focusInEvent(e);
        entered(this, e, [] {});
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Edit::focusOutEvent(e);
        left(this, e, [] {}, [] {});
    }
};

class CampoLista : public platform::ui::Memo, public platform::ui::ExitProtocol {
public:
    explicit CampoLista(QWidget* parent, const QString& name) : Memo(parent, name) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (previewKey(e))
            return;
        // Ctrl with Return or the keypad's Enter inserts the line break here, replacing any
        // selected text. This comes after previewKey, which may therefore take the key first.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ControlModifier)) {
            insertPlainText(QStringLiteral("\n"));
            return;
        }
        Memo::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Memo::focusInEvent(e);
        entered(this, e, [] {});
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Memo::focusOutEvent(e);
        left(this, e, [] {}, [] {});
    }
};

class GrupoParametros : public platform::ui::GroupBox {
public:
    GrupoParametros(QWidget* parent, const QString& name, const QString& caption) : GroupBox(parent, name, caption) {}
    std::function<void()> OnEnter;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // The base goes first so that a focus change made by OnEnter is the last one.
        GroupBox::focusInEvent(e);
        if (OnEnter)
            platform::ui::firewall([&] { OnEnter(); });
    }
};

} // namespace documentos
