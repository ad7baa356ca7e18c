#pragma once
// The freight side of the invoice editor. AbaFrete fills the tab "Rateio de Frete": the
// goods invoices a freight invoice carries (korva_mat.frete_nota_entrada), linked through
// TF_Nota_Entrada_Frete_Novo. AbaTransporte completes the lower tab "Transporte": the
// NF-e freight modality, the transport modality and the transporter with their lookups.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

namespace platform::ui {
class DBEdit;
class DBLookupComboBox;
class DBText;
class Grid;
class SpeedButton;
} // namespace platform::ui

class TF_Nota_Entrada_Frete_Novo;

namespace nota_entrada {
// The freight modalities offered for an NF-e layout version ("3.10" when empty): codes 0,
// 1, 2, 3, 4 and 9 unless its first character is a digit above 3, then every code; key
// 'C' for 0, 'F' for 1, else the code as text; text "<code> - <description>" cut to 120.
QString SqlModalidadesFrete();
} // namespace nota_entrada

class AbaFrete : public AbaNotaEntrada {
public:
    explicit AbaFrete(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaFrete() override;
    static void Registra();
    static AbaFrete* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void ativaDesativaTela(bool Ativa) override;

    void B_Adiciona_NotaClick();
    void B_Exclui_NotaClick();
    void Q_Frete_NotaAfterInsert();
    void Q_Frete_NotaBeforePost();
    void AbreFretes();

    platform::db::Query Q_Frete_Nota;
    platform::db::UpdateSql Upd_Frete_Nota;
    platform::db::DataSource DS_Frete_Nota{&Q_Frete_Nota};
    // Built with the tab, or in an editor nobody sees at its first show (null until then).
    platform::ui::SpeedButton* B_Adiciona_Nota = nullptr;
    platform::ui::SpeedButton* B_Exclui_Nota = nullptr;
    platform::ui::Grid* view_FreteNota = nullptr;
    TF_Nota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;

private:
    void Monta();   // the buttons, the grid, the dialog and the grid's menu, once

    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads none of its rows.
    bool m_semTela = false;
};

class AbaTransporte : public AbaNotaEntrada {
public:
    explicit AbaTransporte(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaTransporte() override;
    static void Registra();
    static AbaTransporte* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;

    void b_modalidadeClick();
    void DBEdit17Exit();
    void b_transportadoraClick();
    void DBEdit13Exit();
    void AbreModalidadesFrete();

    platform::db::Query Q_ModalidadeFrete;
    platform::db::DataSource DS_ModalidadeFrete{&Q_ModalidadeFrete};
    platform::ui::DBLookupComboBox* cbTipoFrete = nullptr;
    platform::ui::DBEdit* DBEdit17 = nullptr;
    platform::ui::SpeedButton* b_modalidade = nullptr;
    platform::ui::DBText* DBTextModalidade = nullptr;
    platform::ui::DBEdit* DBEdit13 = nullptr;
    platform::ui::SpeedButton* b_transportadora = nullptr;
    platform::ui::DBText* DBTextTransportadora = nullptr;
    platform::ui::DBEdit* DBEditUFPlaca = nullptr;
    platform::ui::DBEdit* DBEditQuantidadeVolumes = nullptr;
    platform::ui::DBEdit* DBEditEspecieVolumes = nullptr;

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    bool m_semTela = false;   // built for an editor nobody sees (EditorSemTela.h)
};
