#pragma once
// TF_EntryGridBotoes: the tool bar and pop-up menu that the browse windows TF_EntryGrid2
// and TF_EntryGrid5 share ("&Novo", "&Altera", "&Exclui", "&Filtro", "&Imprime", "&Sair"
// and their menu entries, each entry clicking its button). VarianteNavegacao names where
// the two differ; the window wires the buttons to its own handlers.
#include "shell/C_Comum.h"

#include <functional>

class QMenu;
namespace platform::ui {
class Form;
}

struct VarianteNavegacao {
    QString dicaSair;                      // hint of "&Sair"
    bool separadores = false;              // ToolButton5/6 on the bar, N1/N2 in the menu
    bool imprimeIniciaDesabilitado = false;   // "&Imprime" off until the window enables it
    // Buttons the window puts on the bar after "&Exclui" (before "&Filtro").
    std::function<void()> aposExclui;
};

class TF_EntryGridBotoes {
public:
    QWidget* Cliente() const { return m_barra.Cliente; }

    platform::ui::SpeedButton* B_Novo = nullptr;
    platform::ui::SpeedButton* B_Altera = nullptr;
    platform::ui::SpeedButton* B_Exclui = nullptr;
    platform::ui::SpeedButton* B_Filtro = nullptr;
    platform::ui::SpeedButton* B_Print = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Novo1 = nullptr;
    platform::ui::MenuItem* Altera1 = nullptr;
    platform::ui::MenuItem* Exclui1 = nullptr;
    platform::ui::MenuItem* Filtro1 = nullptr;
    platform::ui::MenuItem* Imprime1 = nullptr;
    platform::ui::MenuItem* Sair1 = nullptr;

protected:
    TF_EntryGridBotoes() = default;
    ~TF_EntryGridBotoes() = default;

    // Builds the bar and the menu on janela; each menu entry clicks its button.
    void montaBotoes(platform::ui::Form* janela, const VarianteNavegacao& variante);
    const BarraJanela& barra() const { return m_barra; }

private:
    BarraJanela m_barra;
};

// Makes janela the session package's current window and reads the user's rights on it.
DireitosJanela DireitosNavegacao(const QString& janela);
