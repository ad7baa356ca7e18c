#pragma once
// The IPI, PIS/COFINS and ISS bases and values of an invoice item, as the tax situation check
// writes them into the item row after its ICMS: from the goods value (VALOR_MERCADORIA), the
// item's shares of the invoice's expenses and discount and its freight (VALOR_FRETE), each
// computed value rounded to the cent, half to even. No window inside.
//
// Only values that differ from what the row holds are written (null counts as 0), so a
// consistent stored item is left unchanged.
#include "invoice_items/AtualizaSituacao.h"

#include <functional>

namespace platform::db {
class Dataset;
} // namespace platform::db

// The item's situations as their taxation types (korva_fis codigo_tipo_tributacao):
// 1 taxed; PIS/COFINS 1 or 3 computed from their rates.
struct TributacaoSituacoesItem {
    int ipiTipo = 0;
    int pisTipo = 0;
};

struct ParcelasNotaItem {
    double despesas = 0;            // the item's share of the invoice's expenses
    double desconto = 0;            // the item's share of the invoice's discount
    bool ignoraDesconto = false;    // "Não Considerar Desconto nos Impostos": IPI and ISS without the discount
    bool notaComplemento = false;   // a complement invoice keeps its PIS/COFINS bases
};

// The court-order exception of the PIS/COFINS base (goods, expenses, discount, freight), run
// when the item states an ICMS value of the supplier's NF-e.
using ExcecaoBasePisCofins = std::function<void(double mercadoria, double despesas, double desconto, double frete)>;

void AplicaBasesImpostosItem(platform::db::Dataset& item, const TributacaoSituacoesItem& situacoes, const AtualizaSituacao& flags,
                             const ParcelasNotaItem& parcelas, const ExcecaoBasePisCofins& excecao);
