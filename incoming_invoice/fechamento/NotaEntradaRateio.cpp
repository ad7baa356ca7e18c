/*
 * Finds the items of an invoice whose cost-object rows do not add up to the amount the item should
 * carry, and turns that list into a yes or no with a message for the user. One query brings each
 * item's amounts, the invoice's discount and base, and the sum already distributed; the comparison
 * is then made row by row in memory. Nothing is written to the database, so both functions can be
 * called again after the user corrects the rows.
 */
#include "incoming_invoice/fechamento/NotaEntradaRateio.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"

namespace nota_entrada {

namespace {

// The amounts as the check compares them: to the cent, as "##,###,###,##0.00" shows them.
QString centavos(double v) { return QString::number(v, 'f', 2); }

} // namespace

QStringList ItensComDivergenciaRateio(double nota)
{
    auto& c = platform::db::mainConnection();
    // The category is left-joined: an item of an invoice without a category is still read when it
    // has direct application. The NVL around the subquery's sum makes an item without cost rows
    // count as 0 distributed.
    auto st = c.prepare(QStringLiteral(
        "SELECT i.codigo_material, NVL(i.valor_total, 0), NVL(i.desconto_nota, 0), NVL(i.valor_frete, 0),"
        "       NVL(i.despesas_acessorias, 0), NVL(n.descontos, 0), NVL(n.total_produtos, 0) + NVL(n.valor_servico, 0),"
        "       (SELECT NVL(SUM(o.valor), 0) FROM korva_mat.objeto_custo_item_entrada o"
        "         WHERE o.sequencial_nota_entrada = i.sequencial_nota_entrada AND o.codigo_material = i.codigo_material"
        "           AND o.codigo_almoxarifado = i.codigo_almoxarifado)"
        "  FROM korva_mat.item_entrada i"
        "  JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada"
        "  LEFT JOIN korva_mat.categoria_nota_entrada ce ON ce.sequencial_categoria_entrada = n.sequencial_categoria_entrada"
        " WHERE i.sequencial_nota_entrada = :1"
        "   AND (NVL(ce.objeto_custo_item_nota_entrada, 0) = 1 OR NVL(i.aplicacao_direta, 0) = 1)"
        " ORDER BY i.sequencial_item_entrada"));
    st->bind(0, nota);
    st->execute();
    QStringList divergentes;
    while (st->next()) {
        const double valorTotal = st->asDouble(1), descontoItem = st->asDouble(2);
        const double descontoNota = st->asDouble(5), base = st->asDouble(6);
        // The item's discount is taken off only when the invoice has a discount and a positive
        // base. With value 100, item discount 10, freight 5 and expenses 2, the expected sum is
        // 97.00 under a discounted invoice and 107.00 otherwise.
        const double esperado = (descontoNota <= 0 || base <= 0 ? valorTotal : valorTotal - descontoItem) + st->asDouble(3)
                                + st->asDouble(4);
        // An item of value 0 has no expected amount: it never agrees with its rows.
        const QString textoEsperado = valorTotal != 0 ? centavos(esperado) : QString();
        // Comparing texts of two decimals keeps binary residue out: 33.3333 agrees with 33.33. For
        // an item of value 0 the expected text is empty, which differs even from "0.00".
        if (textoEsperado != centavos(st->asDouble(7))) divergentes << st->asString(0);
    }
    return divergentes;
}

bool verificaDivergenciaRateioItem(double nota)
{
    const QStringList itens = ItensComDivergenciaRateio(nota);
    // An invoice with no item subject to distribution also gives an empty list and passes
    // silently.
    if (itens.isEmpty()) return true;
    platform::ui::dialogs().information(QStringLiteral("Existem os itens (") + itens.join(u',')
                                        + QStringLiteral(") com divergência de rateio de custo. Necessário ajustar antes de"
                                                         " adicionar os títulos a pagar!"));
    return false;
}

} // namespace nota_entrada
