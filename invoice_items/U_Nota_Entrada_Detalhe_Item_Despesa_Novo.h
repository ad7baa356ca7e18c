#pragma once
// TF_Nota_Entrada_Detalhe_Item_Despesa_Novo ("Distribuição Financiera de Despesa"): the trip
// expenses of the invoice's supplier (korva_fis.cte_viagem_despesa) not yet charged, of
// accounts of the invoice's company. The user ticks some (and may change the value charged)
// and saves: every ticked expense becomes one row of the item's financial distribution and
// is linked to it, all in one transaction: a failure charges nothing. Opened by the
// "Despesa" button of the item's distribution tab (DistribuicaoItem.h).
#include "shell/C_EntryGrid2.h"

#include <memory>

namespace platform::db { class Query; }

class TF_Nota_Entrada_Detalhe_Item_Novo;

class TF_Nota_Entrada_Detalhe_Item_Despesa_Novo : public TF_EntryGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(QWidget* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item);
    ~TF_Nota_Entrada_Detalhe_Item_Despesa_Novo() override;

    // The expenses listed: of this supplier and of accounts of this company.
    void Parametros(const QVariant& codigo_empresa, const QVariant& codigo_fornecedor);

    void FormShow();
    void btnLocalizarClick();
    void btnMarcarTodosImportarClick();
    void btnDesmarcarTodosImportarClick();
    void btnInverterTodosImportarClick();
    void ds_ViagemDespesaUpdateData();
    void btnGravarClick();

    // The expenses listed, with their SELECIONADO tick and the value charged.
    platform::db::Query& Q_ViagemDespesa();

private:
    void marca(int modo);   // 1 tick, 0 untick, -1 flip
    struct Private;
    std::unique_ptr<Private> d;
};
