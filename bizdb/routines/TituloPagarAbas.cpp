// Stored routines read by the payable-title editor's occurrence tab.
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerTituloPagarAbas(platform::db::Connection& conn)
{
    // Rule: (occurrence kind) 1 when the connected user may record and delete occurrences of
    // that kind, 0 when korva_fin.ocorrencia_pagar_restrita lists the kind with the user.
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
