#pragma once
// The group " Distribuição Financeira " of the invoice editor's tab "Fin&anceiro": how the
// invoice's value is spread over commitments, cost objects and accounting accounts, one
// row of korva_mat.nota_entrada_custo per destination, before its payable titles are made.
// Rows are added and changed through the dialog U_Nota_Entrada_Detalhe_Custo_Novo.h and
// deleted through its delete, each in a transaction of its own; rows made from the items'
// distribution (ORIGEM 'A') are not changed here. While the cost system applies to the
// invoice's entry date, the titles can only be made once the whole value is distributed.
// Also the searches of the header's commitment and cost object on the tab "Contábil".
// Registered once at start-up with AbaCustoNota::Registra().
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <memory>

namespace platform::ui {
class Grid;
class SpeedButton;
class MenuItem;
class DBText;
class Edit;
class Label;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Custo_Novo;

class AbaCustoNota : public AbaNotaEntrada {
public:
    explicit AbaCustoNota(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaCustoNota() override;

    static void Registra();
    static AbaCustoNota* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;

    void b_AdicionaCustoClick();
    void b_ModificaCustoClick();
    void b_ExcluiCustoClick();
    void Q_DistribuicaoCustoAfterScroll();
    void Q_DistribuicaoCustoBeforePost();
    void Q_Total_CustoAfterOpen();
    void AbreDistribuicao();
    void AbreTotal();
    // Searches of the header's commitment and cost object (tab "Contábil").
    void b_empenhoClick();
    void b_objeto_custoClick();
    // The distribution-table row: the table's search (F3 in Edit2), its description beside
    // the number and the inclusion of the invoice's distribution by that table.
    void SpeedButton2Click();
    void Edit2Exit();
    void SpeedButton3Click();

    TF_Nota_Entrada_Detalhe_Novo& Editor() const { return m_e; }
    platform::db::Dataset& Cabecalho() const;
    // The dialog of a row, built the first time it is used.
    TF_Nota_Entrada_Detalhe_Custo_Novo& Detalhe() const;

    platform::db::Query Q_DistribuicaoCusto;
    platform::db::UpdateSql Upd_DistribuicaoCusto;
    platform::db::DataSource DS_DistribuicaoCusto{&Q_DistribuicaoCusto};
    platform::db::Query Q_Total_Custo;
    platform::db::DataSource DS_Total_Custo{&Q_Total_Custo};

    // Built with the tab, or in an editor nobody sees at its first show (null until then).
    platform::ui::SpeedButton* b_AdicionaCusto = nullptr;
    platform::ui::SpeedButton* b_ModificaCusto = nullptr;
    platform::ui::SpeedButton* b_ExcluiCusto = nullptr;
    platform::ui::MenuItem* MenuItem2 = nullptr;
    platform::ui::MenuItem* MenuItem4 = nullptr;
    platform::ui::MenuItem* MenuItem5 = nullptr;
    platform::ui::Grid* view_DistribuicaoCusto = nullptr;
    platform::ui::DBText* DBTextValorNota = nullptr;
    platform::ui::DBText* DBTextDistribuido = nullptr;
    platform::ui::DBText* DBTextADistribuir = nullptr;
    platform::ui::Edit* Edit2 = nullptr;
    platform::ui::SpeedButton* SpeedButton2 = nullptr;
    platform::ui::Label* lbDescricaoTabelaRateio = nullptr;
    platform::ui::SpeedButton* SpeedButton3 = nullptr;

private:
    // The user's right (a column of korva_rh.funcionario); missing: no row for the user.
    QVariant direito(const char* coluna, const char* tela) const;
    // An approved or checked title of the invoice whose origin is not 'P'.
    bool temTituloAprovado() const;
    void salvaCabecalho();
    void Monta();   // the group's buttons, totals, distribution-table row, grid and menu, once

    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads neither the distribution nor its total.
    const bool m_semTela;
    mutable std::unique_ptr<TF_Nota_Entrada_Detalhe_Custo_Novo> m_detalhe;
};
