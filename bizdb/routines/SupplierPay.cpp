// The Supplier Pay financing scheme's package korva_ven.pkg_supplier_pay as the document
// manager calls it: the pre-authorisation check before a send, the billing and the boletos of
// an authorised NF-e, and the un-billing of a cancelled one. The scheme itself is outside this
// database: each procedure answers from korva_ven.supplier_pay_recusa (a row refuses that step
// of that NF-e with its message) and records every accepted step in korva_ven.supplier_pay_etapa.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

#include <QDateTime>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

// Refused steps raise ORA-20850 with the scheme's message; an NF-e the database does not hold
// is refused by every step.
void etapaSupplierPay(RoutineCall& call, const QString& etapa)
{
    Connection& c = call.connection;
    const QVariant id = arg(call, 0);
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_nfe.nota_fiscal WHERE id_nota_fiscal = :1"), {id}).toInt() == 0)
        throw Error(QStringLiteral("ORA-20851: Supplier Pay: NF-e %1 não encontrada.").arg(id.toString()));
    const QVariant recusa = c.scalar(QStringLiteral("SELECT MAX(mensagem) FROM korva_ven.supplier_pay_recusa"
                                                    " WHERE id_nota_fiscal = :1 AND LOWER(etapa) = :2"),
                                     {id, etapa});
    if (recusa.isValid() && !recusa.isNull())
        throw Error(QStringLiteral("ORA-20850: ") + recusa.toString());
    c.execute(QStringLiteral("INSERT INTO korva_ven.supplier_pay_etapa (id_supplier_pay_etapa, id_nota_fiscal, etapa, data)"
                             " VALUES (korva_ven.sq_supplier_pay_etapa.NEXTVAL, :1, :2, :3)"),
              {id, etapa, QDateTime::currentDateTime()});
}

} // namespace

void registerSupplierPay(Connection& conn)
{
    // Rule: (NF-e) the scheme confirms that the pre-authorisation of the NF-e's order still
    // holds; a refusal stops the send.
    // Rule: (NF-e) the scheme bills the authorised NF-e.
    // Rule: (NF-e) the scheme issues the boletos of the billed NF-e.
    for (const char* etapa : {"revalidarpreautorizacao", "enviarfaturamento", "solicitarboletos"}) {
        const QString nome = QString::fromLatin1(etapa);
        conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_supplier_pay.") + nome, {ParamDirection::In}, false, false},
                             [nome](RoutineCall& call) {
            etapaSupplierPay(call, nome);
            return QVariant();
        });
    }

    // Rule: (NF-e) the scheme un-bills the cancelled NF-e; the NF-e keeps the day it was
    // un-billed (supplier_pay_data_cancelada), so it is not un-billed twice.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_ven.pkg_supplier_pay.cancelarfaturamento"), {ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        etapaSupplierPay(call, QStringLiteral("cancelarfaturamento"));
        call.connection.execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET supplier_pay_data_cancelada = :1 WHERE id_nota_fiscal = :2"),
                                {QDateTime::currentDateTime(), arg(call, 0)});
        return QVariant();
    });
}

} // namespace bizdb::routines
