// Stored routines read by the payable-title editor's occurrence tab.
#include "bizdb/routines/Routines.h"

#include <QStringList>

namespace bizdb::routines {

using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerTituloPagarAbas(platform::db::Connection& conn)
{
    // Rule: (occurrence kind) 1 when the connected user may record and delete occurrences of
    // that kind, 0 when korva_fin.ocorrencia_pagar_restrita lists the kind with the user.
    // Rule: (invoice) the numbers of the purchase orders the invoice delivered
    // (korva_mat.ordem_compra_entregue), in ascending order, joined by ", "; null without one.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_ordem_compra_entregue.concatena_ordem_compra"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        auto st = c.connection.prepare(QStringLiteral("SELECT DISTINCT numero_ordem_compra FROM korva_mat.ordem_compra_entregue"
                                                      " WHERE sequencial_nota_entrada = :1 AND numero_ordem_compra IS NOT NULL ORDER BY 1"));
        st->bind(0, arg(c, 0));
        st->execute();
        QStringList numeros;
        while (st->next()) numeros << QString::number(st->value(0).toLongLong());
        return numeros.isEmpty() ? QVariant() : QVariant(numeros.join(QStringLiteral(", ")));
    });

    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_ocorrencia_pagar.permissao_usuario"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QString usuario = c.connection.session().user.trimmed().toUpper();
        const int restrita = c.connection.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.ocorrencia_pagar_restrita"
                                                                " WHERE id_ocorrencia_pagar = :1 AND UPPER(usuario) = :2"),
                                                 {arg(c, 0), usuario}).toInt();
        return restrita > 0 ? 0 : 1;
    });
}

} // namespace bizdb::routines
