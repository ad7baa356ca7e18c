// Stored routines the supplier XML import calls inside its save: the box count of the
// transfer orders an imported invoice receives, and the received quantities of the purchase
// orders it delivers.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

namespace bizdb::routines {

using platform::db::Error;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

void exigeNota(RoutineCall& c, const QVariant& nota)
{
    const int existe = c.connection.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada"
                                                          " WHERE sequencial_nota_entrada = :1"), {nota}).toInt();
    if (existe == 0)
        throw Error(QStringLiteral("ORA-20001: Nota de entrada %1 não encontrada.").arg(nota.toString()));
}

} // namespace

void registerImportacaoXml(platform::db::Connection& conn)
{
    // Rule: (invoice) the boxes of the transfer orders an invoice receives from another
    // plant. This database keeps no transfer orders between plants, so there is nothing to
    // recount: the call checks that the invoice exists (ORA-20001 otherwise) and changes
    // nothing.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pcp.pkg_ordem_transferencia.atualiza_qtde_cx_nota_entrada"), {},
                                     false, false},
                         [](RoutineCall& c) -> QVariant {
        exigeNota(c, arg(c, 0));
        return {};
    });

    // Rule: (invoice) the purchase orders the invoice delivered (korva_mat.ordem_compra_entregue)
    // have, item by item, as received quantity the quantity of that material in every
    // invoice that delivered the order (QUANTIDADE_UND of its items, the stock quantity);
    // items of other materials and other orders keep theirs. An unknown invoice is refused
    // (ORA-20001).
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.atualizaordemcompra"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant nota = arg(c, 0);
        exigeNota(c, nota);
        c.connection.execute(QStringLiteral(
            "UPDATE korva_mat.item_compra ic SET quantidade_recebida = ("
            "  SELECT NVL(SUM(ie.quantidade_und), 0) FROM korva_mat.item_entrada ie"
            "   WHERE ie.codigo_material = ic.codigo_material"
            "     AND ie.sequencial_nota_entrada IN (SELECT oe.sequencial_nota_entrada FROM korva_mat.ordem_compra_entregue oe"
            "                                          WHERE oe.numero_ordem_compra = ic.numero_ordem_compra))"
            " WHERE ic.numero_ordem_compra IN (SELECT o.numero_ordem_compra FROM korva_mat.ordem_compra_entregue o"
            "                                   WHERE o.sequencial_nota_entrada = :1)"
            "   AND ic.codigo_material IN (SELECT i.codigo_material FROM korva_mat.item_entrada i"
            "                               WHERE i.sequencial_nota_entrada = :2)"),
            {nota, nota});
        return {};
    });
}

} // namespace bizdb::routines
