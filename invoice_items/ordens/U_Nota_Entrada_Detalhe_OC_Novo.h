#pragma once
// TF_Nota_Entrada_Detalhe_OC_Novo ("Notas de Entrada vinculadas ao Item da Ordem de Compra"):
// an item of a purchase order (what was bought, received and is still open) and the
// incoming invoices that delivered that order with the item's material. Shown by the
// button "Histórico OC" of the invoice editor's purchase orders (NotaEntradaOrdens.h).
#include "shell/C_DetailGrid5.h"

#include <memory>

namespace platform::db { class Query; }

class TF_Nota_Entrada_Detalhe_OC_Novo : public TF_DetailGrid5 {
public:
    // `item`: the order item shown (its current row).
    TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* owner, platform::db::Query& item);
    ~TF_Nota_Entrada_Detalhe_OC_Novo() override;

    // The invoices of the order (year, number) that carry the material; the caption shows the
    // item's CODIGO_DESCRICAO_MATERIAL.
    void AbreNotas(const QVariant& ano, const QVariant& numero, const QVariant& material);
    platform::db::Query& Q_Notas();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
