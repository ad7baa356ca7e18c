// Stored routines of the financial distribution by table: the rows a distribution table gives
// an item or a whole invoice (korva_ger.pkg_tabela_rateio_item).
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

void registerDistribuicaoItemEntrada(Connection& conn)
{
    // Rule: (table, warehouse, material, invoice) the item's value still to distribute (its
    // total plus expenses and freight, less what its rows of the invoice and material already
    // hold) split by the table's percentages, one row per table line, each rounded to the
    // cent and the rounding residue on the last line when the table adds up to 100 %. A
    // table whose percentages add up to more than 100 % is refused; an unknown table, or
    // nothing left to distribute, adds nothing.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_ger.pkg_tabela_rateio_item.incluir_distribuicao_entrada"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            Connection& cn = c.connection;
            const QVariant tabela = arg(c, 0), almoxarifado = arg(c, 1), material = arg(c, 2), nota = arg(c, 3);
            reparteTabelaRateio(
                cn, tabela,
                [&] {
                    return cn.scalar(QStringLiteral(
                                         "SELECT NVL(SUM(NVL(valor_total, 0) + NVL(despesas_acessorias, 0) + NVL(valor_frete, 0)), 0)"
                                         " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1"
                                         " AND codigo_material = :2 AND codigo_almoxarifado = :3"),
                                     {nota, material, almoxarifado})
                               .toDouble()
                           - cn.scalar(QStringLiteral("SELECT NVL(SUM(valor), 0) FROM korva_mat.objeto_custo_item_entrada"
                                                      " WHERE sequencial_nota_entrada = :1 AND codigo_material = :2"),
                                       {nota, material})
                                 .toDouble();
                },
                [&](const QVariant& objeto, const QVariant& empenho, double valor) {
                    cn.execute(QStringLiteral("INSERT INTO korva_mat.objeto_custo_item_entrada (id_objeto_custo_item_entrada,"
                                              " sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_objeto_custo,"
                                              " codigo_empenho, valor) VALUES (korva_mat.sq_objeto_custo_item_entrada.NEXTVAL,"
                                              " :1, :2, :3, :4, :5, :6)"),
                               {nota, material, almoxarifado, objeto, empenho, valor});
                });
            return {};
        });
    // Rule: (table, invoice) the invoice's value still to distribute (its VALOR_TOTAL less
    // what its distribution rows already hold) split by the table's percentages, one row of
    // korva_mat.nota_entrada_custo per table line (its cost object and commitment, the
    // commitment also as the row's account, as the unified chart reads it), ORIGEM 'M', by
    // the same rounding and refusal as the items' distribution. The caller commits.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_ger.pkg_tabela_rateio_item.incluir_nota_entrada_custo"), {}, false, false},
        [](RoutineCall& c) -> QVariant {
            Connection& cn = c.connection;
            const QVariant tabela = arg(c, 0), nota = arg(c, 1);
            reparteTabelaRateio(
                cn, tabela,
                [&] {
                    return cn.scalar(QStringLiteral("SELECT NVL(MAX(valor_total), 0) FROM korva_mat.nota_entrada"
                                                    " WHERE sequencial_nota_entrada = :1"),
                                     {nota})
                               .toDouble()
                           - cn.scalar(QStringLiteral("SELECT NVL(SUM(valor), 0) FROM korva_mat.nota_entrada_custo"
                                                      " WHERE sequencial_nota_entrada = :1"),
                                       {nota})
                                 .toDouble();
                },
                [&](const QVariant& objeto, const QVariant& empenho, double valor) {
                    cn.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo,"
                                              " sequencial_nota_entrada, codigo_empenho, codigo_objeto_custo,"
                                              " codigo_conta_contabil, valor, origem) VALUES"
                                              " (korva_mat.sq_nota_entrada_custo.NEXTVAL, :1, :2, :3, :2, :4, 'M')"),
                               {nota, empenho, objeto, valor});
                });
            return {};
        });
}

void reparteTabelaRateio(Connection& cn, const QVariant& tabela, const std::function<double()>& base,
                         const std::function<void(const QVariant& objeto, const QVariant& empenho, double valor)>& grava)
{
    using platform::text::roundHalfAwayFromZero;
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
    if (linhas.empty())
        return;
    const double valorBase = base();
    if (roundHalfAwayFromZero(valorBase, 2) <= 0)
        return;
    double distribuido = 0;
    for (size_t i = 0; i < linhas.size(); ++i) {
        double valor = roundHalfAwayFromZero(valorBase * linhas[i][2].toDouble() / 100, 2);
        if (i + 1 == linhas.size() && roundHalfAwayFromZero(soma, 4) == 100)
            valor = roundHalfAwayFromZero(valorBase - distribuido, 2);
        distribuido += valor;
        grava(linhas[i][0], linhas[i][1], valor);
    }
}

} // namespace bizdb::routines
