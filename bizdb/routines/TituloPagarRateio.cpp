// Stored routine of a payable title's cost distribution: the lines a distribution table
// gives a title (korva_ger.pkg_tabela_rateio_item.incluir_custo_titulo_pagar).
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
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
            using platform::text::roundHalfAwayFromZero;
            Connection& cn = c.connection;
            const QVariant tabela = arg(c, 0), titulo = arg(c, 1);
            std::vector<std::vector<QVariant>> linhas;
            double soma = 0;
            {
                auto st = cn.prepare(QStringLiteral("SELECT codigo_objeto_custo, codigo_empenho, percentual"
                                                    " FROM korva_ger.tabela_rateio_item WHERE id_tabela_rateio = :1"
                                                    " ORDER BY id_tabela_rateio_item"));
                st->bind(0, tabela);
                st->execute();
                while (st->next()) {
                    linhas.push_back({st->value(0), st->value(1), st->value(2)});
                    soma += st->asDouble(2);
                }
            }
            if (roundHalfAwayFromZero(soma, 4) > 100)
                throw Error(QStringLiteral("A Tabela de Rateio %1 distribui mais de 100%% do valor (%2%%)! Verifique a tabela.")
                                .arg(tabela.toString())
                                .arg(soma));
            const double base =
                cn.scalar(QStringLiteral("SELECT NVL(MAX(valor), 0) FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1"), {titulo})
                    .toDouble()
                - cn.scalar(QStringLiteral("SELECT NVL(SUM(valor), 0) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1"),
                            {titulo})
                      .toDouble();
            if (linhas.empty() || roundHalfAwayFromZero(base, 2) <= 0)
                return {};
            double distribuido = 0;
            for (size_t i = 0; i < linhas.size(); ++i) {
                double valor = roundHalfAwayFromZero(base * linhas[i][2].toDouble() / 100, 2);
                if (i + 1 == linhas.size() && roundHalfAwayFromZero(soma, 4) == 100)
                    valor = roundHalfAwayFromZero(base - distribuido, 2);
                distribuido += valor;
                cn.execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                                          " codigo_objeto_custo, codigo_empenho, valor) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL,"
                                          " :1, :2, :3, :4)"),
                           {titulo, linhas[i][0], linhas[i][1], valor});
            }
            return {};
        });
}

} // namespace bizdb::routines
