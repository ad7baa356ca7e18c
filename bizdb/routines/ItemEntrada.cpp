// Stored routines of the invoice items: the interstate rate difference (DIFAL) and the
// social-security withholding of korva_mat.pkg_item_entrada, the purchase unit of a
// material in an invoice and the conversion factor of a purchase unit.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

double numero(const RoutineCall& c, size_t i) { return routines::numero(arg(c, i)); }

// ROUND(x, 2) of the database: halves away from zero on the decimal value.
double arredonda(double v) { return platform::text::roundHalfAwayFromZero(v, 2); }

bool baseDupla(const RoutineCall& c) { return arg(c, 0).toString().trimmed().toUpper() == QLatin1String("D"); }

} // namespace

void registerItemEntrada(Connection& conn)
{
    // Rule: the base of the rate difference (form, goods value, difference rate, origin
    // rate, internal rate, base release, base). A released base (1) is kept as given. The
    // single base ("U" or any form but "D") is the goods value. The double base ("D",
    // tax inside the price) takes the origin state's ICMS out of the goods value and puts
    // the internal ICMS in: (goods - goods x origin / 100) / (1 - internal / 100), rounded
    // to the cent; an internal rate of 100 or more leaves the goods value.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.calcula_base_dif_aliquota"), {}, true, true},
                         [](RoutineCall& c) -> QVariant {
        const double mercadoria = numero(c, 1);
        const double origem = numero(c, 3);
        const double interno = numero(c, 4);
        if (numero(c, 5) == 1) return numero(c, 6);
        if (!baseDupla(c) || interno >= 100) return mercadoria;
        return arredonda((mercadoria - mercadoria * origem / 100) / (1 - interno / 100));
    });
    // Rule: the value of the difference (form, goods value, base, difference rate, internal
    // rate, origin rate). Single base: base x difference rate / 100. Double base: the
    // internal ICMS on the base less the origin ICMS on the goods value, never below 0.
    // Both rounded to the cent.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.calcula_valor_dif_aliquota"), {}, true, true},
                         [](RoutineCall& c) -> QVariant {
        const double mercadoria = numero(c, 1);
        const double base = numero(c, 2);
        const double diferencial = numero(c, 3);
        const double interno = numero(c, 4);
        const double origem = numero(c, 5);
        if (!baseDupla(c)) return arredonda(base * diferencial / 100);
        return std::max(0.0, arredonda(base * interno / 100 - mercadoria * origem / 100));
    });
    // Rule: the social-security withholding of a service item (base, rate, principal,
    // bases and rates of 15, 20 and 25 years, additional): principal := base x rate / 100;
    // additional := the sum of each special base times its rate / 100; both rounded to
    // the cent.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.calcular_impostos_previdencia"),
                    {ParamDirection::In, ParamDirection::In, ParamDirection::InOut, ParamDirection::In,
                     ParamDirection::In, ParamDirection::In, ParamDirection::In, ParamDirection::In,
                     ParamDirection::In, ParamDirection::InOut},
                    false, false},
        [](RoutineCall& c) -> QVariant {
            c.args.resize(10);
            const double principal = arredonda(numero(c, 0) * numero(c, 1) / 100);
            const double adicional = arredonda(numero(c, 3) * numero(c, 4) / 100 + numero(c, 5) * numero(c, 6) / 100
                                               + numero(c, 7) * numero(c, 8) / 100);
            c.args[2] = principal;
            c.args[9] = adicional;
            return {};
        });
    // Rule: the purchase unit of a material in an invoice: the unit of the invoice's first
    // item of that material, else the material's usual purchase unit, else its stock unit;
    // null for a material that does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_unidade_compra"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant item = c.connection.scalar(
            QStringLiteral("SELECT codigo_unidade_medida FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                           " AND codigo_material = :2 AND codigo_unidade_medida IS NOT NULL"
                           " ORDER BY sequencial_item_entrada FETCH FIRST 1 ROWS ONLY"),
            {arg(c, 0), arg(c, 1)});
        if (item.isValid() && !item.isNull()) return item;
        return c.connection.scalar(
            QStringLiteral("SELECT NVL(unidade_compra, codigo_unidade_medida) FROM korva_mat.material"
                           " WHERE codigo_material = :1"),
            {arg(c, 1)});
    });
    // Rule: how many stock units one purchase unit of the material holds (material, unit):
    // the factor of korva_mat.material_unidade_compra; 1 for the stock unit itself and for a
    // unit without a factor.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_fator_conversao_compra"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant fator = c.connection.scalar(
            QStringLiteral("SELECT fator_conversao FROM korva_mat.material_unidade_compra"
                           " WHERE codigo_material = :1 AND codigo_unidade_medida = :2"),
            {arg(c, 0), arg(c, 1)});
        if (fator.isValid() && !fator.isNull()) return fator;
        return 1.0;
    });
}

} // namespace bizdb::routines
