#pragma once
// What the mapping passes of the mapping windows share, whatever the layout they read: a
// CT-e's freight lines and each line's share of its ICMS, an NF-e item's document values in
// its row, and the issuer's supplier codes the material links are looked up under.
//
//     const auto linhas = componentesCte(inf);                  // "FRETE" when none
//     const auto partes = partesIcmsCte(valores, base, icms, prestacao);
//     valoresItemNFe(campos, itemNFe(doc, i), idItem, membro);
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/LeituraNFe.h"

#include <QVariant>

#include <vector>

namespace xml_import {

// A freight line of a CT-e: its name, its value as the document gives it, and the member an
// error names.
struct ComponenteCte {
    QString nome, valor, membro;
};

// One line per component of vPrest, or one "FRETE" of the whole service when it lists none.
template <class InfCte>
std::vector<ComponenteCte> componentesCte(InfCte* inf)
{
    auto* componentes = inf->Get_vPrest()->Get_Comp();
    std::vector<ComponenteCte> linhas;
    if (componentes->Count() == 0)
        linhas.push_back({QStringLiteral("FRETE"), t(inf->Get_vPrest()->Get_vTPrest()), QStringLiteral("vPrest / vTPrest")});
    for (int i = 0; i < componentes->Count(); ++i) {
        auto* c = componentes->Get_Item(i);
        linhas.push_back({t(c->Get_xNome()), t(c->Get_vComp()), QStringLiteral("vPrest / Comp %1 / vComp").arg(i + 1)});
    }
    return linhas;
}

// Each line's share of the CT-e's ICMS base and value, which belong to the whole service: by
// the line's value over the sum of the values (over `semSoma` when they add up to nothing),
// in cents, the last line the remainder, so the rows add up to the document.
struct PartesIcmsCte {
    std::vector<double> base, valor;
};
PartesIcmsCte partesIcmsCte(const std::vector<double>& valores, double baseTotal, double valorTotal, double semSoma);

// The document's values of an NF-e item into the row in hand: the supplier's code and
// description as given, the item's number, quantity, unit, unit price and value, and its
// freight, discount and other expenses when it has them. `item` names the det in errors. An
// empty quantity, unit price or value is 0, or refused as no number when `vazioRecusado`.
void valoresItemNFe(CamposDoConjunto& campos, const ItemNFe& prod, qint64 idItem, const QString& item,
                    bool vazioRecusado = false);

// The codes of the suppliers whose CNPJ has the issuer's digits, read once per pass.
std::vector<QVariant> fornecedoresDoEmitente(const QString& cnpj);

// " IN (:n, :n+1, ...)" of `quantos` bound values from the n-th.
QString listaDeValores(int quantos, int primeiro);

} // namespace xml_import
