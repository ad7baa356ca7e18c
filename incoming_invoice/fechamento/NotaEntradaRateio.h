#pragma once
// The cost-distribution check of an invoice's items, run before payable titles are added:
// an item of a category that distributes costs per item (objeto_custo_item_nota_entrada 1)
// or of direct application must have cost-object rows (korva_mat.objeto_custo_item_entrada)
// that add up to its value.
//
//     if (!nota_entrada::verificaDivergenciaRateioItem(nota)) return;   // message shown
#include <QStringList>

namespace nota_entrada {

// The material codes of the invoice's items whose cost-object rows do not add up to the
// item's value (less its share of the invoice discount when the invoice has one, plus its
// freight and expenses), in item order. An item of value 0 is always divergent.
QStringList ItensComDivergenciaRateio(double nota);

// False after the information "Existem os itens (...) com divergência de rateio de custo..."
// when any item diverges.
bool verificaDivergenciaRateioItem(double nota);

} // namespace nota_entrada
