#pragma once
// The group " Títulos a Pagar " of the invoice editor's tab "Fin&anceiro": the invoice's
// own titles and the advances offset against it, added, changed and deleted through the
// payable-title list and editor (payables/U_Titulo_Pagar.h), so that their rights and
// checks apply. Registered once at start-up with AbaTitulosPagar::Registra().
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace platform::ui {
class Grid;
class GroupBox;
class SpeedButton;
} // namespace platform::ui

class TF_Titulo_Pagar;

class AbaTitulosPagar : public AbaNotaEntrada {
public:
    explicit AbaTitulosPagar(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaTitulosPagar() override;

    // Adds the tab to every invoice editor created afterwards (once, whatever the calls).
    static void Registra();
    // The tab of an editor (nullptr when it has none).
    static AbaTitulosPagar* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void PageControl1Change() override;
    void NotaConferida() override { PageControl1Change(); }
    void ativaDesativaTela(bool Ativa) override;
    bool FixaIdentidade() const override;

    void b_add_vencimentoClick();
    void b_modifica_vencimentoClick();
    void b_exclui_vencimentoClick();
    void Q_Titulo_PagarAfterScroll();
    void controlaBotoesTitulosPagar();
    void AbreTitulos();
    // The invoice's titles against its total, for a category that requires titles: when the
    // two values, formatted, differ, the error "O total dos vencimentos ( ... ) não confere
    // com o valor total da nota ( ... ) !", the header put in edit and the step aborted. The
    // titles' total is that of the invoice's own titles, or, with titles offset through
    // korva_mat.vencimentos_nota, the smaller of their values and the offsets. Nothing in the
    // window calls it.
    void Verifica_Vencimento();

    platform::db::Query Q_Titulo_Pagar;
    platform::db::UpdateSql Upd_Titulo_Pagar;
    platform::db::DataSource DS_Titulo_Pagar{&Q_Titulo_Pagar};
    platform::ui::GroupBox* gbTitulos = nullptr;
    platform::ui::SpeedButton* b_add_vencimento = nullptr;
    platform::ui::SpeedButton* b_modifica_vencimento = nullptr;
    platform::ui::SpeedButton* b_exclui_vencimento = nullptr;
    platform::ui::Grid* view_Titulo_Pagar = nullptr;

    QString flag;                        // "Adiciona", "Modifica" while the title windows work
    bool InsereDataVencimentoTitulo = false;
    // Called with the title list before its editor is shown (tests drive the editor here).
    std::function<void(TF_Titulo_Pagar&)> AntesDoEditor;

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads none of its rows.
    const bool m_semTela;
    platform::db::Dataset& cabecalho() const;
    double nota() const;
    void salvaCabecalho();
    void adicionaPelaLista(double restante);
};
