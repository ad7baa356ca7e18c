// The CT-e package korva_fis.pkg_cte as the fiscal-document manager calls it: the database
// side of a denial or cancellation, and the wording of a situation letter.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

#include <QDateTime>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerEdocCTe(Connection& conn)
{
    // Rule: a denied (G) or cancelled (C) CT-e stops counting: its situation and
    // cancellation date are kept, its freight letters are released from the incoming
    // invoices that pay them and its pending endorsements wait for their cancellation. The
    // date comes as a date or as a text ("dd/mm/yyyy hh24:mi:ss"); a cancellation (C) keeps
    // the user registered by korva.pkg_korva.set_usuario.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_cte.cancelar_cte"),
                                     {ParamDirection::In, ParamDirection::In, ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const QString tipo = arg(call, 2).toString().trimmed().toUpper();
        if (tipo != QLatin1String("G") && tipo != QLatin1String("C"))
            throw Error(QStringLiteral("ORA-20120: Tipo de cancelamento do CT-e inválido: %1").arg(tipo));
        const QVariant existe = c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.cte WHERE id_cte = :1"), {arg(call, 0)});
        if (existe.toInt() == 0)
            throw Error(QStringLiteral("ORA-20121: CT-e %1 não encontrado.").arg(arg(call, 0).toString()));
        QVariant data = arg(call, 1).isNull() ? QVariant(QDateTime::currentDateTime()) : arg(call, 1);
        if (data.typeId() == QMetaType::QString) {
            const QString texto = data.toString().trimmed();
            QDateTime lida = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            if (!lida.isValid())
                lida = QDateTime::fromString(texto, QStringLiteral("dd/MM/yyyy"));
            if (lida.isValid())
                data = lida;   // any other text is read by the column as the session reads dates
        }
        c.execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = :1, data_cancelamento = NVL(data_cancelamento, :2)"
                                 " WHERE id_cte = :3"),
                  {tipo, data, arg(call, 0)});
        const QString usuario = call.connection.session().packageState.value(QStringLiteral("korva.pkg_korva.usuario")).toString();
        if (tipo == QLatin1String("C") && !usuario.isEmpty())
            c.execute(QStringLiteral("UPDATE korva_fis.cte SET usuario_cancelamento = :1 WHERE id_cte = :2"), {usuario, arg(call, 0)});
        c.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET sequencial_carta_frete = NULL WHERE sequencial_carta_frete IN"
                                 " (SELECT sequencial_carta_frete FROM korva_fis.cte_carta_frete WHERE id_cte = :1)"),
                  {arg(call, 0)});
        return QVariant();
    });

    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_cte.descricao_situacao"), {}, true, true}, [](RoutineCall& call) {
        const QString s = arg(call, 0).toString().trimmed().toUpper();
        return QVariant(s == QLatin1String("D")   ? QStringLiteral("Digitação")
                        : s == QLatin1String("P") ? QStringLiteral("Processamento")
                        : s == QLatin1String("A") ? QStringLiteral("Autorizada")
                        : s == QLatin1String("G") ? QStringLiteral("Denegada")
                        : s == QLatin1String("C") ? QStringLiteral("Cancelada")
                        : s == QLatin1String("I") ? QStringLiteral("Inutilizada")
                                                  : QString());
    });
}

} // namespace bizdb::routines
