#pragma once
// The material step of a mapping pass asks, item by item, the supplier's link of the item's
// code, whether the material is free and its units, its direct application and warehouse and
// its conversion factors: statements that differ from one item to the next only in their
// values. `antecipaMateriais` reads them for all the document's items at once (one statement
// each) and puts the answers into the pass's answers under the keys the item steps ask, so
// each step finds there what its own statement would have given. An answer the reading up
// front cannot give exactly as the item's statement would (a code with two links, a material
// and unit with two conversions, a code without link, a code that is no plain number) is left
// out: that item's step runs its own statement, as without the reading.
//
//     PassagemDeMapeamento passagem;
//     antecipaMateriais(*respostasDaPassagem(), fornecedores, itens, empresa, unidadeMaiuscula);
//     primeiraLinha(respostasDaPassagem(), sqlMaterialLivre(), {unidade, codigo});   // from memory
#include "xml_import/RespostasDaPassagem.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace xml_import {

// The statements of the material step, as the item steps run them.
QString sqlVinculoMaterial(int fornecedores);   // :1 the supplier's code, :2.. the suppliers
const QString& sqlMaterialLivre();              // :1 the document's unit, :2 the material
const QString& sqlAplicacaoDireta();            // :1 the material
const QString& sqlDestinoMaterial();            // :1 the material, :2 the company
const QString& sqlFatorConversao();             // :1 the material, :2 the unit
const QString& sqlUnidadeDoMaterial();          // :1 the material, :2 the unit (a count)

// An item as its material step looks it up: the supplier's code and the document's unit.
struct MaterialDoItem {
    QString codigo, unidade;
};

// The rows of `sql` for every run of `codigos` (in order, distinct): its last two values are
// the ends of a run (":n+1" and ":n+2" after the n values of `antes`). A run's codes lie close
// together, so that the rows between them it reads besides are few.
std::vector<QVariantMap> emFaixas(const QString& sql, const std::vector<QVariant>& antes, const std::vector<qlonglong>& codigos);

// A material's code as a number when the text is that number written plainly ("1002", not
// "01002" or "1002.0"): the statements compare the text converted to a number.
std::optional<qlonglong> numeroDoCodigo(const QString& codigo);

void antecipaMateriais(RespostasDaPassagem& respostas, const std::vector<QVariant>& fornecedores,
                       const std::vector<MaterialDoItem>& itens, double empresa, bool unidadeMaiuscula);

} // namespace xml_import
