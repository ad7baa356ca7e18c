#pragma once
// The "Distribuição Financeira" tab of the item editor: how the item's value is spread over
// cost objects and commitments (with the unified chart of accounts, accounting accounts),
// assets with a vehicle's fuel and odometer, and maintenance orders, one row of
// korva_mat.objeto_custo_item_entrada per destination. Rows are added and
// changed through the detail dialog (U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h),
// deleted at once, or filled from a distribution table; every check a row must pass when it
// is stored runs on the list itself (before its post).
#include <QString>
#include <QVariant>
#include <memory>

class TF_Nota_Entrada_Detalhe_Item_Novo;
class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;
namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class Edit;
class Grid;
class Label;
class MenuItem;
class SpeedButton;
} // namespace platform::ui
class QMenu;

class DistribuicaoItem {
public:
    explicit DistribuicaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela);
    ~DistribuicaoItem();

    // The item's rows read, the totals read and the columns arranged (the item editor's
    // show and "Aplicação Direta").
    void TabSheet2Show();

    platform::db::Query& Q_Objeto_Custo_Empenho();
    platform::db::DataSource* DS_Objeto_Custo_Empenho();
    // The stored item's totals: VALOR_DISTRIBUIDO, VALOR_TOTAL, VALOR_MERCADORIA, A_DISTRIBUIR.
    platform::db::Query& Q_Total_Custo();
    void AbreTotal();
    void AbreLista();
    // The trip expenses linked to the current row.
    bool LinhaDeDespesa();
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& Detalhe() const;
    // The item's material is of the fuel family and group of the invoice company's fleet
    // (korva_fro.parametro_empresa).
    bool MaterialFamiliaCombustivel() const;
    // Q_VerificaOrdemServicoIndustrial: the industrial maintenance orders
    // (SEQUENCIAL_ORDEM_SERVICO) of the purchase requests behind the purchase orders the
    // item's invoice delivers, read again for `ordem` (0: all of them).
    platform::db::Query& AbreOrdensServicoIndustrial(double ordem);
    platform::db::Query& Q_VerificaOrdemServicoIndustrial();

    void b_add_obj_custo_empenhoClick();
    void b_modify_obj_custo_empenhoClick();
    void b_exc_obj_custo_empenhoClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void Edit2Exit();
    // "Despesa": the supplier's trip expenses picked and charged to the item.
    void btnDespesaClick();
    // The item saved first, then its rows follow the change of its invoice discount and
    // expenses shares (korva_mat.pkg_item_entrada.atualizar_distribuicao_financ: from the
    // given old shares to the saved item's DESCONTO_NOTA and DESPESAS_ACESSORIAS), committed,
    // and the list read again.
    void AtualizarDistribuicaoFinanceira(double descontoAnterior, double despesasAnteriores);

    platform::ui::Grid* cxGridDistribuicaoDBTableView1 = nullptr;
    platform::ui::SpeedButton* b_add_obj_custo_empenho = nullptr;
    platform::ui::SpeedButton* b_modify_obj_custo_empenho = nullptr;
    platform::ui::SpeedButton* b_exc_obj_custo_empenho = nullptr;
    platform::ui::Edit* Edit2 = nullptr;
    platform::ui::SpeedButton* SpeedButton1 = nullptr;
    platform::ui::SpeedButton* SpeedButton2 = nullptr;
    platform::ui::Label* Label29 = nullptr;
    platform::ui::SpeedButton* btnDespesa = nullptr;
    // The grid's menu: "Adiciona" (Insert), "Modifica" (Alt+Enter), "Exclui" (Ctrl+Del), "Despesa".
    QMenu* PopupMenu2 = nullptr;
    platform::ui::MenuItem *Adiciona1 = nullptr, *Modifica1 = nullptr, *Exclui1 = nullptr, *Despesa1 = nullptr;

private:
    // Rows refer to a stored item: the item is saved with the invoice editor's item check in
    // place of its full save, and returned to edit.
    void GravaItemAntes();
    void AntesDeGravar();
    void LiberaMaterial();

    TF_Nota_Entrada_Detalhe_Item_Novo& m_janela;
    struct Private;
    std::unique_ptr<Private> d;
};
