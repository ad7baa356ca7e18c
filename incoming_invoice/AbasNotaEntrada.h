#pragma once
// What the feature tabs of the invoice editor share:
// - RegistraAbaUmaVez<Aba>() gives every editor created afterwards a tab Aba (built with the
//   editor); a second call adds nothing, so each tab's Registra() may be called freely.
// - AbasPorEditor<Aba> is the tab Aba of each open editor: the tab's constructor enters it,
//   its destructor takes it out, and the tab's DoEditor(editor) asks for it (nullptr when the
//   editor has no such tab, e.g. the tab was not registered before the editor was made).
// - SalvaCabecalho(editor, header) saves the invoice header before a tab writes rows that
//   need the invoice's key.
//
//   void AbaFrete::Registra() { RegistraAbaUmaVez<AbaFrete>(); }
//   AbaFrete* AbaFrete::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaFrete>::Do(e); }
//   AbaFrete::AbaFrete(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e) { AbasPorEditor<AbaFrete>::Entra(e, this); ... }
//   AbaFrete::~AbaFrete() { AbasPorEditor<AbaFrete>::Sai(m_e); }
#include "incoming_invoice/AbaNotaEntrada.h"

#include "platform/db/Dataset.h"

#include <QHash>
#include <QKeySequence>

#include <initializer_list>
#include <memory>
#include <vector>

class QAbstractButton;
namespace platform::ui {
class MenuItem;
}

template <class Aba>
void RegistraAbaUmaVez()
{
    static bool registrada = false;
    if (registrada)
        return;
    registrada = true;
    RegistraAbaNotaEntrada(
        [](TF_Nota_Entrada_Detalhe_Novo& e) -> std::unique_ptr<AbaNotaEntrada> { return std::make_unique<Aba>(e); });
}

template <class Aba>
class AbasPorEditor {
public:
    static Aba* Do(const TF_Nota_Entrada_Detalhe_Novo& e) { return mapa().value(&e, nullptr); }
    static void Entra(const TF_Nota_Entrada_Detalhe_Novo& e, Aba* aba) { mapa().insert(&e, aba); }
    static void Sai(const TF_Nota_Entrada_Detalhe_Novo& e) { mapa().remove(&e); }

private:
    static QHash<const TF_Nota_Entrada_Detalhe_Novo*, Aba*>& mapa()
    {
        static QHash<const TF_Nota_Entrada_Detalhe_Novo*, Aba*> h;
        return h;
    }
};

// A grid's pop-up menu whose entries click buttons. Each entry acts on the grid alone (its
// key too, so that two grids of the editor may take the same keys) and clicks its button
// only when the button is enabled. The entries are returned in order.
struct EntradaMenuGrade {
    const char* nome;
    const char* titulo;
    QKeySequence atalho;
    QAbstractButton* botao;
};
std::vector<platform::ui::MenuItem*> MenuDaGrade(TF_Nota_Entrada_Detalhe_Novo& e, QWidget* grade, const char* nomeMenu,
                                                 std::initializer_list<EntradaMenuGrade> entradas);

// The editor's save of its header row h (its checks, then the write), the row put in edit
// first and left in edit again for the tab's rows.
void SalvaCabecalho(TF_Nota_Entrada_Detalhe_Novo& e, platform::db::Dataset& h);
