// korva_fis.pkg_inconsistencia_contabil: the accounting inconsistencies that the online
// accounting routines find during a session. They are kept as package state until the
// error dialog asks for them (grava_inconsistencia), and cleared afterwards
// (zera_inconsistencia).
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {
const QString kPending = QStringLiteral("korva_fis.pkg_inconsistencia_contabil.pendentes");
}

void registerInconsistenciaContabil(Connection& conn)
{
    // Rule: records one inconsistency (company, key, species, document, description).
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_fis.pkg_inconsistencia_contabil.registra_inconsistencia"),
                    std::vector<ParamDirection>(5, ParamDirection::In), false, false},
        [](RoutineCall& c) {
            QVariantList row;
            for (size_t i = 0; i < 5; ++i) row << arg(c, i);
            auto& state = c.connection.session().packageState;
            QVariantList pending = state.value(kPending).toList();
            pending << QVariant(row);
            state.insert(kPending, pending);
            return QVariant();
        });
    // Rule: writes the session's recorded inconsistencies into
    // korva_fis.inconsistencia_contabilizacao, dated now and signed by the user.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia"), {}, false, false},
        [](RoutineCall& c) {
            const QVariantList pending = c.connection.session().packageState.value(kPending).toList();
            for (const QVariant& r : pending) {
                const QVariantList row = r.toList();
                c.connection.execute(
                    QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao "
                                   "(codigo_empresa, data, chave, especie, documento, descricao_erro, usuario) "
                                   "VALUES (:1, SYSDATE, :2, :3, :4, :5, USER)"),
                    {row.value(0), row.value(1), row.value(2), row.value(3), row.value(4)});
            }
            return QVariant();
        });
    // Rule: forgets the recorded inconsistencies.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia"), {}, false, false},
        [](RoutineCall& c) {
            c.connection.session().packageState.remove(kPending);
            return QVariant();
        });
}

} // namespace bizdb::routines
