// The point-of-sale functions of korva_pdv that the NFC-e and CF-e texts of the
// fiscal-document manager call: amounts and dates as the TX2 writes them, digits of a
// document, the wording of a coupon's situation, the payment indicator of layout 3.10 and
// the contingency date of a point of sale.
#include "bizdb/routines/Routines.h"

#include "platform/db/OracleDate.h"

#include <QDateTime>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

QDateTime dataPdv(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // A DATE column of the file database arrives as its day number.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return platform::db::asDate(v);
    const QString t = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "dd/MM/yyyy HH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return v.toDateTime();
}

} // namespace

void registerPdv(Connection& conn)
{
    // Rule: a number with n decimals (rounded half away from zero), a full stop as the
    // decimal separator, no grouping, a minus sign for negatives; null for null.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.format_valor_nfce"), {}, true, true}, [](RoutineCall& call) {
        const QVariant v = arg(call, 0);
        if (vazio(v))
            return QVariant();
        const int casas = vazio(arg(call, 1)) ? 2 : arg(call, 1).toInt();
        const double escala = std::pow(10.0, casas);
        double n = QLocale::c().toDouble(v.toString().trimmed().replace(u',', u'.'));
        n = std::round(n * escala + (n >= 0 ? 1e-9 : -1e-9)) / escala;
        return QVariant(QString::number(n, 'f', casas));
    });
    // Rule: the emission date and time as the NFC-e layout writes it, with the offset of
    // Brasília: 2026-12-17T10:15:00-03:00.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.format_date_nfce"), {}, true, true}, [](RoutineCall& call) {
        const QVariant v = arg(call, 0);
        if (vazio(v))
            return QVariant();
        return QVariant(dataPdv(v).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QStringLiteral("-03:00"));
    });
    // Rule: a date and time written as "dd/mm/yyyy hh:mi:ss" (or ISO) read back as a date.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.format_date_pdv"), {}, true, true}, [](RoutineCall& call) {
        const QVariant v = arg(call, 0);
        return vazio(v) ? QVariant() : QVariant(dataPdv(v));
    });
    // Rule: the digits of a text, in order; null when it has none.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.so_numero"), {}, true, true}, [](RoutineCall& call) {
        QString d;
        for (const QChar c : arg(call, 0).toString())
            if (c >= u'0' && c <= u'9')
                d += c;
        return d.isEmpty() ? QVariant() : QVariant(d);
    });
    // Rule: the wording of a coupon's situation letter.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.descricao_situacao"), {}, true, true}, [](RoutineCall& call) {
        const QString s = arg(call, 0).toString().trimmed().toUpper();
        const char* t = s == u"D"   ? "Em Digitação"
                        : s == u"P" ? "Processamento"
                        : s == u"A" ? "Autorizada"
                        : s == u"G" ? "Denegada"
                        : s == u"C" ? "Cancelada"
                        : s == u"R" ? "Rejeitada"
                                    : nullptr;
        return t ? QVariant(QString::fromUtf8(t)) : QVariant();
    });
    // Rule: the payment indicator of layout 3.10: 0 cash sale (every receipt in cash, or
    // none), 1 otherwise.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_pdv.retorna_forma_pgto_nfce"), {}, true, false}, [](RoutineCall& call) {
        const QVariant outros = call.connection.scalar(
            QStringLiteral("SELECT COUNT(*) FROM korva_pdv.cupom_recebimento R JOIN korva_pdv.forma_pagamento F"
                           " ON F.id_forma_pagamento = R.id_forma_pagamento WHERE R.id_cupom = :1"
                           " AND NVL(F.codigo_forma_pgto_sefaz, '99') <> '01'"),
            {arg(call, 0)});
        return QVariant(outros.toInt() > 0 ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

} // namespace bizdb::routines
