#pragma once
// The forms that page their items by rules of their own, beside the fixed and the paged
// skeletons (ImpressaoNotaEntrada.cpp), and the pieces of the skeletons they share: a
// field's text, the fields of a row at a line, the observation lines of a description.
#include "printing/ImpressaoNotaEntrada.h"

#include <QStringList>

namespace platform::textprint {
class TextPrinter;
}

namespace impressao {

// The text of a field for one row ("" when it prints nothing).
QString TextoDoCampo(const Campo& c, const QVariantMap& linha);
// Prints the fields of a row; a field of line 0 goes to `linhaCorrente`.
void ImprimeCampos(platform::textprint::TextPrinter& rd, const std::vector<Campo>& campos, const QVariantMap& valores,
                   int linhaCorrente = 0);
// The observation lines as the description cuts them (pieces, or the stored lines whole).
QStringList LinhasDasObservacoes(const Pecas& p, const QString& texto);

// Sorvelha (and its IPI variant): 19 items on the first page, 18 below the brought-forward
// line on the next ones, a page broken only while items remain, the closing page's
// observation lines kept free of items.
void MontaSorvelha(const Leiaute& l, const ContextoImpressao& ctx, platform::textprint::TextPrinter& rd);
// Pelvatra: a products area and a services area on each form, every item printed once, the
// last form carrying the totals and the services boxes, observations kept above the
// services area (carried to a next form when they do not fit).
void MontaPelvatra(const Leiaute& l, const ContextoImpressao& ctx, platform::textprint::TextPrinter& rd);
// Fennaldo: 14 items on the first page, 13 below the brought-forward line on the next ones,
// the observations below the items and above the totals (carried when they do not fit).
void MontaFennaldo(const Leiaute& l, const ContextoImpressao& ctx, platform::textprint::TextPrinter& rd);

} // namespace impressao
