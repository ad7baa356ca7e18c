#pragma once
// TF_Nota_Entrada_Detalhe_OC_Novo ("Notas de Entrada vinculadas ao Item da Ordem de Compra"):
// an item of a purchase order (what was bought, received and is still open) and the
// incoming invoices that delivered that order with the item's material. Shown by the
// button "Histórico OC" of the invoice editor's purchase orders (NotaEntradaOrdens.h).
#include "shell/C_DetailGrid5.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

namespace platform::ui {
class Grid;
class Label;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_OC_Novo : public TF_DetailGrid5 {
public:
    // `item`: the order item shown (its current row).
    TF_Nota_Entrada_Detalhe_OC_Novo(QWidget* owner, platform::db::Query& item);
    ~TF_Nota_Entrada_Detalhe_OC_Novo() override;

    // The invoices of the order (year, number) that carry the material.
    void AbreNotas(const QVariant& ano, const QVariant& numero, const QVariant& material);

    platform::db::Query Q_Notas;
    platform::db::DataSource DS_Notas{&Q_Notas};
    platform::ui::Label* lbMaterial = nullptr;
    platform::ui::Grid* view_Notas = nullptr;

private:
    platform::db::DataSource m_item;
};
