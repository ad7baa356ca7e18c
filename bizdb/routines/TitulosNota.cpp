// Stored routines of an invoice's payable titles: the number of a new title of the
// invoice, the advance compensation and refund values read by the advance list, and the
// due date of an invoice's tax title after a title of the invoice is deleted.
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerTitulosNota(platform::db::Connection& conn)
{
    // Rule: (invoice, complement flag, invoice complement, OUT number) the number of the
    // invoice's next title: the invoice number (with the flag 1 and a complement, "number a
    // complement"), "-" and one more than the titles the invoice already has.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.complemento_titulo"),
                                     {ParamDirection::In, ParamDirection::In, ParamDirection::In, ParamDirection::Out}, false, false},
                         [](RoutineCall& c) -> QVariant {
        c.args.resize(4);
        const QVariant nota = c.args[0];
        QString numero = c.connection.scalar(QStringLiteral("SELECT TRIM(nota_entrada) FROM korva_mat.nota_entrada"
                                                            " WHERE sequencial_nota_entrada = :1"), {nota}).toString();
        const QVariant complemento = c.args[2];
        if (c.args[1].toInt() == 1 && complemento.isValid() && !complemento.isNull() && !complemento.toString().trimmed().isEmpty())
            numero += QStringLiteral(" a ") + complemento.toString().trimmed();
        const int existentes = c.connection.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar"
                                                                  " WHERE sequencial_nota_entrada = :1"), {nota}).toInt();
        c.args[3] = QStringLiteral("%1-%2").arg(numero).arg(existentes + 1);
        return {};
    });

    // Rule: (title) the part of an advance already used to pay other titles. This database
    // keeps the offsets of advances only in korva_mat.vencimentos_nota, which the callers
    // add themselves: 0.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.valorcompensacaoadiantamento"), {}, true, false},
                         [](RoutineCall&) -> QVariant { return 0.0; });

    // Rule: (advance) the part of a supplier advance refunded to the company: over the
    // receivable titles raised to reimburse it (korva_fin.adiantamento_resarcimento), each
    // title's value less its open value (korva_fin.pkg_titulo_receber.valor_aberto today);
    // 0 without any.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_adiantamento_fornecedor.valor_ressarcimento"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        return c.connection.scalar(QStringLiteral(
            "SELECT NVL(SUM(r.valor - NVL(korva_fin.pkg_titulo_receber.valor_aberto(r.sequencial_titulo_receber, SYSDATE), 0)), 0)"
            "  FROM korva_fin.adiantamento_resarcimento a"
            "  JOIN korva_fin.titulo_receber r ON r.sequencial_titulo_receber = a.sequencial_titulo_receber"
            " WHERE a.id_adiantamento_fornecedor = :1"), {arg(c, 0)}).toDouble();
    });

    // Rule: (commitment, company, cost object) the accounting account number a commitment is
    // booked to: the commitment's own account (korva_ger.empenho.codigo_conta_contabil);
    // null when it has none. Company and object do not change it here.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.procura_conta_empenho"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant conta = c.connection.scalar(QStringLiteral("SELECT codigo_conta_contabil FROM korva_ger.empenho"
                                                                  " WHERE codigo_empenho = :1"), {arg(c, 0)});
        return conta.isValid() && !conta.isNull() ? QVariant(conta.toString()) : QVariant();
    });

    // Rule: (invoice, tax row, company) after a title of the invoice is deleted, the open
    // title of that tax row takes the earliest due date of the invoice's other open titles;
    // without a tax row (0) or other titles nothing changes.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.atualizaimpostotitulodatapgto"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant nota = arg(c, 0), tributo = arg(c, 1);
        if (!tributo.isValid() || tributo.isNull() || tributo.toDouble() == 0) return {};
        c.connection.execute(QStringLiteral(
            "UPDATE korva_fin.titulo_pagar SET data_vencimento = (SELECT MIN(o.data_vencimento) FROM korva_fin.titulo_pagar o"
            "   WHERE o.sequencial_nota_entrada = :1 AND o.sequencial_tributacao_entrada IS NULL AND o.data_baixa IS NULL)"
            " WHERE sequencial_nota_entrada = :2 AND sequencial_tributacao_entrada = :3 AND data_baixa IS NULL"
            "   AND EXISTS (SELECT 1 FROM korva_fin.titulo_pagar o WHERE o.sequencial_nota_entrada = :4"
            "   AND o.sequencial_tributacao_entrada IS NULL AND o.data_baixa IS NULL)"),
            {nota, nota, tributo, nota});
        return {};
    });
}

} // namespace bizdb::routines
