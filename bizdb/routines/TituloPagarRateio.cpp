// Stored routine of a payable title's cost distribution: the lines a distribution table
// gives a title (korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar).
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerTituloPagarRateio(Connection& conn)
{
    // Rule: (table, title) the title's value still to distribute (its stored value less what
    // its lines already hold) split by the table's percentages, one line per table line
    // (object and account of the table line), each rounded to the cent, the rounding residue
    // on the last line when the table adds up to 100 %. A table adding up to more than 100 %
    // is refused; an unknown table, or nothing left to distribute, adds nothing. The caller
    // commits.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            Connection& cn = c.connection;
            const QVariant tabela = arg(c, 0), titulo = arg(c, 1);
            reparteTabelaRateio(
                cn, tabela,
                [&] {
                    return cn.scalar(QStringLiteral("SELECT NVL(MAX(valor), 0) FROM korva_fin.titulo_pagar"
                                                    " WHERE sequencial_titulo_pagar = :1"),
                                     {titulo})
                               .toDouble()
                           - cn.scalar(QStringLiteral("SELECT NVL(SUM(valor), 0) FROM korva_fin.custo_titulo_pagar"
                                                      " WHERE sequencial_titulo_pagar = :1"),
                                       {titulo})
                                 .toDouble();
                },
                [&](const QVariant& objeto, const QVariant& empenho, double valor) {
                    cn.execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                                              " codigo_objeto_custo, codigo_empenho, valor) VALUES"
                                              " (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, :2, :3, :4)"),
                               {titulo, objeto, empenho, valor});
                });
            return {};
        });
}

} // namespace bizdb::routines
