#pragma once
// A module-wide window built the first time it is used instead of when the module starts:
// the search dialogs are held this way, so a process that never searches (an unseen
// import, a print run) does not pay for their grids and controls.
//
// The holder reads as the pointer it replaces: `F_PesquisaGlobal->Open()`, `*F_Pesquisa...`,
// `TF_PesquisaGlobal* p = F_PesquisaGlobal` build the window when it is due and hand it out;
// `if (!F_PesquisaGlobal)` is true only while the module has not started it (`preparaSobDemanda`)
// and nothing was assigned, and never builds it. Assigning a pointer (tests hand in their
// own window) replaces what the holder owns without deleting it; `liberaSobDemanda` deletes
// the window it built, if any, and leaves the holder empty.
#include <functional>
#include <utility>

template <class T>
class SobDemanda {
public:
    SobDemanda() = default;
    SobDemanda(const SobDemanda&) = delete;
    SobDemanda& operator=(const SobDemanda&) = delete;

    // Someone else's window (or none): not deleted by the holder.
    SobDemanda& operator=(T* janela)
    {
        m_janela = janela;
        m_propria = false;
        m_devida = false;
        return *this;
    }

    // The window is due: built with no owner on first use, then handed to `aoConstruir`
    // (a window that must also be listed elsewhere, as the report search is with the
    // application's windows).
    void preparaSobDemanda(std::function<void(T*)> aoConstruir = {})
    {
        if (!m_janela) {
            m_devida = true;
            m_aoConstruir = std::move(aoConstruir);
        }
    }

    // Deletes the window the holder built; empties the holder.
    void liberaSobDemanda()
    {
        T* const janela = std::exchange(m_janela, nullptr);
        const bool propria = std::exchange(m_propria, false);
        m_devida = false;
        if (propria)
            delete janela;
    }

    // The window, built now when it is due and not built yet.
    T* get()
    {
        if (!m_janela && m_devida) {
            m_devida = false;
            m_janela = new T(nullptr);
            m_propria = true;
            if (m_aoConstruir)
                m_aoConstruir(m_janela);
        }
        return m_janela;
    }
    // The window if it exists, without building it.
    T* construida() const { return m_janela; }

    T* operator->() { return get(); }
    T& operator*() { return *get(); }
    operator T*() { return get(); }

    // Both forms, so that `if (holder)` on a non-const holder takes this one and not the
    // conversion to a pointer (which would build the window).
    explicit operator bool() { return m_janela || m_devida; }
    explicit operator bool() const { return m_janela || m_devida; }
    bool operator!() const { return !m_janela && !m_devida; }
    // Compares the window if it exists, without building it (a T*, not a const T*: the
    // conversion to a pointer would otherwise make the built-in comparison as good a match).
    friend bool operator==(const SobDemanda& a, T* b) { return a.m_janela == b; }

private:
    T* m_janela = nullptr;
    bool m_propria = false;
    bool m_devida = false;
    std::function<void(T*)> m_aoConstruir;
};
