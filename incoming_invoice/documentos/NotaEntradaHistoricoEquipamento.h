#pragma once
// The tab "Histórico do Bem" of the invoice editor: the notes the invoice leaves in the
// history of the assets its items charged (korva_mat.historico_nota_equipamento), added,
// changed and deleted through TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo. The
// editor shows the tab for categories with INFORMAR_EQUIPAMENTO_ITEM 1.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace platform::ui {
class Grid;
class SpeedButton;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo;

class AbaHistoricoEquipamento : public AbaNotaEntrada {
public:
    explicit AbaHistoricoEquipamento(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaHistoricoEquipamento() override;

    static void Registra();
    static AbaHistoricoEquipamento* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;

    void b_AdicionaHistoricoClick();
    void b_ModificaHistClick();
    void b_ExcluiHistoricoClick();
    void Q_HistoricoEquipAfterInsert();
    void Q_HistoricoEquipBeforePost();
    void AbreHistorico();

    platform::db::Query Q_HistoricoEquip;
    platform::db::UpdateSql Upd_HistoricoEquip;
    platform::db::DataSource DS_HistoricoEquip{&Q_HistoricoEquip};
    // Built with the tab, or in an editor nobody sees at its first show (null until then).
    platform::ui::SpeedButton* b_AdicionaHistorico = nullptr;
    platform::ui::SpeedButton* b_ModificaHist = nullptr;
    platform::ui::SpeedButton* b_ExcluiHistorico = nullptr;
    platform::ui::Grid* view_HistoricoEquip = nullptr;
    TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads none of its rows.
    const bool m_semTela;
    double nota() const;
    void Monta();   // the buttons, the grid, the dialog and the grid's menu, once
};
