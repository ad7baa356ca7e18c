#pragma once
// A tab's row dialog built the first time it is used instead of with the tab. Every invoice
// editor carries every tab, and an editor that only shows an invoice, or the one an import
// builds for its close, opens few of their dialogs or none. The holder reads as the pointer it
// replaces (`F_Dialogo->NovoRegistro(q)`, `*F_Dialogo`); `construido()` gives the dialog only
// when it was built, without building it.
//
//     DialogoSobDemanda<TF_Detalhe, MinhaAba> F_Detalhe{*this};   // a member of the tab
#include <memory>

template <class Dialogo, class Aba>
class DialogoSobDemanda {
public:
    explicit DialogoSobDemanda(Aba& aba) : m_aba(aba) {}
    DialogoSobDemanda(const DialogoSobDemanda&) = delete;
    DialogoSobDemanda& operator=(const DialogoSobDemanda&) = delete;

    Dialogo* get()
    {
        if (!m_dialogo)
            m_dialogo = std::make_unique<Dialogo>(nullptr, m_aba);
        return m_dialogo.get();
    }
    Dialogo* operator->() { return get(); }
    Dialogo& operator*() { return *get(); }
    Dialogo* construido() const { return m_dialogo.get(); }

private:
    Aba& m_aba;
    std::unique_ptr<Dialogo> m_dialogo;
};
