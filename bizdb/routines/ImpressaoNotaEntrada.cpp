// Stored routines the incoming-invoice prints call: the nature of operation, the ICMS base
// and value, the ICMS rate and the IPI value of an invoice (korva_mat.F_NATUREZA_OPERACAO,
// NATUREZA_DEVOLUCAO, F_BASE_ICMS, F_VALOR_ICMS, F_ALIQUOTA_ICMS, F_VALOR_IPI), and the
// approval level of a purchase order (korva_mat.Tipo_Alcada, Sequencial_Alcada) that the
// materials receipt reads.
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

QVariant primeiroValor(RoutineCall& c, const QString& sql, const std::vector<QVariant>& valores)
{
    auto st = c.connection.prepare(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    if (!st->next())
        return {};
    return st->value(0);
}

// The invoice's main item: the one of largest total, the first typed among equals.
const QString itemPrincipal = QStringLiteral(
    "SELECT %1 FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
    " ORDER BY NVL(valor_total, 0) DESC, sequencial_item_entrada FETCH FIRST 1 ROWS ONLY");

} // namespace

void registerImpressaoNotaEntrada(Connection& conn)
{
    // Rule: the nature-of-operation code of an invoice is its main item's
    // CODIGO_NATUREZA_OPERACAO (the item of largest total; the first typed among equals);
    // null for an invoice without items.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_natureza_operacao"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, itemPrincipal.arg(QStringLiteral("codigo_natureza_operacao")), {arg(c, 0)});
    });
    // Rule: the code whose name the form prints: the nature of the invoice's main item; for a
    // return (category DEVOLUCAO = 1) without items, the category's first nature of
    // operation of kind 'D' when there is one. Null otherwise.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.natureza_devolucao"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant v = primeiroValor(c, itemPrincipal.arg(QStringLiteral("codigo_natureza_operacao")), {arg(c, 0)});
        if (v.isValid() && !v.isNull())
            return v;
        return primeiroValor(c, QStringLiteral(
            "SELECT MIN(nop.codigo_natureza_operacao) FROM korva_mat.nota_entrada ne"
            "  JOIN korva_mat.categoria_nota_entrada cat ON cat.sequencial_categoria_entrada = ne.sequencial_categoria_entrada"
            "  JOIN korva_mat.natureza_operacao nop ON nop.tipo_natureza = 'D'"
            " WHERE ne.sequencial_nota_entrada = :1 AND cat.devolucao = 1"), {arg(c, 0)});
    });
    // Rule: the ICMS base of an invoice is the sum of its items' BASE_CALCULO_ICMS; 0
    // without items.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_base_icms"), {}, true, false}, [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, QStringLiteral("SELECT NVL(SUM(base_calculo_icms), 0) FROM korva_mat.item_entrada"
                                               " WHERE sequencial_nota_entrada = :1"), {arg(c, 0)});
    });
    // Rule: the ICMS value of an invoice is the sum over its items of the base times the
    // item's rate (ICMS, in percent), each rounded to the cent half away from zero.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_valor_icms"), {}, true, false}, [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, QStringLiteral("SELECT NVL(SUM(ROUND(NVL(base_calculo_icms, 0) * NVL(icms, 0) / 100, 2)), 0)"
                                               "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"), {arg(c, 0)});
    });
    // Rule: the ICMS rate of an invoice is its main item's rate (ICMS); 0 without items.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_aliquota_icms"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant v = primeiroValor(c, itemPrincipal.arg(QStringLiteral("NVL(icms, 0)")), {arg(c, 0)});
        return v.isValid() && !v.isNull() ? v : QVariant(0.0);
    });
    // Rule: the IPI value of an invoice is the sum of its items' VALOR_IPI; 0 without items.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_valor_ipi"), {}, true, false}, [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, QStringLiteral("SELECT NVL(SUM(valor_ipi), 0) FROM korva_mat.item_entrada"
                                               " WHERE sequencial_nota_entrada = :1"), {arg(c, 0)});
    });
    // Rule: a purchase order (year, number) is approved by a special approval level ('E')
    // when its ALCADA_ESPECIAL is 1, by a normal one ('N') otherwise; null for an order that
    // does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.tipo_alcada"), {}, true, false}, [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, QStringLiteral("SELECT DECODE(NVL(alcada_especial, 0), 1, 'E', 'N') FROM korva_mat.ordem_compra"
                                               " WHERE ano_ordem_compra = :1 AND numero_ordem_compra = :2"),
                             {arg(c, 0), arg(c, 1)});
    });
    // Rule: the approval level of a purchase order (year, number) is its ID_ALCADA; null
    // when the order has none or does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.sequencial_alcada"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, QStringLiteral("SELECT id_alcada FROM korva_mat.ordem_compra"
                                               " WHERE ano_ordem_compra = :1 AND numero_ordem_compra = :2"),
                             {arg(c, 0), arg(c, 1)});
    });
}

} // namespace bizdb::routines
