// Stored routines of the orders an incoming invoice delivers: the invoice items generated
// from a purchase order (korva_mat.pkg_item_entrada.gera_item_entrada) and the payment
// term of an order (korva_mat.pkg_ordem_compra.concatena_forma_pagamento), where the
// accounts of an invoice's distribution come from (korva_mat.pkg_nota_entrada.verificanotareferenciada)
// and the distribution of a freight invoice (korva_mat.pkg_nota_entrada_custo.gera_custo_nota_frete).
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"

#include <QStringList>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

// Rule: every approved item of the order (or, with the invoice alone, of every order the
// invoice delivers) with a quantity still to receive becomes one item of the invoice,
// unless the invoice already has an item generated from that order item. The item takes
// the material, its default warehouse and units, the open quantity, the order's unit value,
// and the order item's discount, surcharge, freight, IPI and ICMS-ST in the proportion of
// the open quantity to the ordered one (cents, halves away from zero). Goods value = open
// quantity x unit value - discount; total = goods value + surcharge. The stock quantity
// (QUANTIDADE) is the open quantity converted from the purchase unit into the material's
// stock unit (the open quantity itself when it does not convert), as the item save computes
// it; the taxation is marked as not changed by hand. An unknown invoice is refused; the
// caller commits.
void geraItens(Connection& cn, const QVariant& nota, const QVariant& numeroOrdem)
{
    using platform::text::roundHalfAwayFromZero;
    const QVariant empresa = cn.scalar(
        QStringLiteral("SELECT codigo_empresa FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {nota});
    if (!empresa.isValid() || empresa.isNull())
        throw Error(QStringLiteral("Nota de Entrada %1 não encontrada!").arg(nota.toString()));
    QString sql = QStringLiteral(
        "SELECT i.id_item_compra, i.codigo_material, NVL(i.quantidade, 0), NVL(i.quantidade_recebida, 0),"
        " NVL(i.valor_unitario, 0), NVL(i.desconto_valor, 0), NVL(i.acrescimo_valor, 0), NVL(i.frete, 0),"
        " NVL(i.valor_ipi, 0), NVL(i.valor_icms_st, 0), m.codigo_almoxarifado, m.codigo_unidade_medida,"
        " NVL(m.unidade_compra, m.codigo_unidade_medida), m.id_classificacao_fiscal"
        " FROM korva_mat.item_compra i JOIN korva_mat.material m ON m.codigo_material = i.codigo_material"
        " WHERE NVL(i.aprovado, 0) = 1 AND NVL(i.quantidade, 0) > NVL(i.quantidade_recebida, 0)"
        "   AND NOT EXISTS (SELECT 1 FROM korva_mat.item_entrada e WHERE e.sequencial_nota_entrada = :1"
        "                   AND e.id_item_compra = i.id_item_compra)");
    if (numeroOrdem.isValid() && !numeroOrdem.isNull())
        sql += QStringLiteral(" AND i.numero_ordem_compra = :2");
    else
        sql += QStringLiteral(" AND i.numero_ordem_compra IN (SELECT o.numero_ordem_compra FROM korva_mat.ordem_compra_entregue o"
                              " WHERE o.sequencial_nota_entrada = :1)");
    sql += QStringLiteral(" ORDER BY i.numero_ordem_compra, i.id_item_compra");
    std::vector<std::vector<QVariant>> linhas;
    {
        auto st = cn.prepare(sql);
        st->bind(0, nota);
        if (numeroOrdem.isValid() && !numeroOrdem.isNull())
            st->bind(1, numeroOrdem);
        st->execute();
        while (st->next()) {
            std::vector<QVariant> l;
            for (int c = 0; c < 14; ++c)
                l.push_back(st->value(c));
            linhas.push_back(std::move(l));
        }
    }
    const auto cent = [](double v) { return roundHalfAwayFromZero(v, 2); };
    for (const auto& l : linhas) {
        const double pedida = l[2].toDouble(), aberta = pedida - l[3].toDouble(), unitario = l[4].toDouble();
        const double parte = pedida > 0 ? aberta / pedida : 0;
        const double desconto = cent(l[5].toDouble() * parte), acrescimo = cent(l[6].toDouble() * parte);
        const double mercadoria = cent(aberta * unitario) - desconto;
        const double convertida =
            cn.scalar(QStringLiteral("SELECT korva_mat.pkg_conta_corrente_estoque.quantidade_convertida(:1, :2, :3) FROM DUAL"),
                      {l[1], aberta, l[12]})
                .toDouble();
        cn.execute(QStringLiteral(
                       "INSERT INTO korva_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,"
                       " codigo_almoxarifado, codigo_empresa, codigo_unidade_medida, unidade_entrada, quantidade_conversao,"
                       " quantidade_und, valor_unitario_item, valor_desconto_item, valor_mercadoria, despesas_acessorias,"
                       " valor_total, valor_frete, valor_ipi, valor_icms_st, valor_unitario, id_classificacao_fiscal,"
                       " id_item_compra, quantidade, tributacao_alterada_manual)"
                       " VALUES (korva_mat.sq_item_entrada.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, :7, :8, :9, :10, :11, :12,"
                       " :13, :14, :15, :8, :16, :17, :18, 0)"),
                   {nota, l[1], l[10], empresa, l[11], l[12], aberta, unitario, desconto, mercadoria, acrescimo,
                    mercadoria + acrescimo, cent(l[7].toDouble() * parte), cent(l[8].toDouble() * parte),
                    cent(l[9].toDouble() * parte), l[13], l[0], convertida > 0 ? convertida : aberta});
    }
}

// Rule: a freight invoice (its category's EH_FRETE 1) without any distribution row of its own
// is charged where the goods it carried were charged: the distribution rows of the goods
// invoices it carries (korva_mat.frete_nota_entrada) and of the incoming invoices it relates
// (korva_mat.nota_entrada_documentos), summed by commitment, cost object and account, share
// the freight invoice's VALOR_TOTAL in their proportion, each share in cents (halves away from
// zero) and the residue on the last row, ORIGEM 'M' so that the user may still change them.
// Nothing is written for another invoice, one that has rows already (the user's, or an earlier
// run's), a total not above 0, or goods invoices without distribution; the caller commits.
void geraCustoNotaFrete(Connection& cn, const QVariant& nota)
{
    using platform::text::roundHalfAwayFromZero;
    const double total = cn.scalar(QStringLiteral("SELECT NVL(MAX(n.valor_total), 0) FROM korva_mat.nota_entrada n"
                                                  " JOIN korva_mat.categoria_nota_entrada c"
                                                  "   ON c.sequencial_categoria_entrada = n.sequencial_categoria_entrada"
                                                  " WHERE n.sequencial_nota_entrada = :1 AND NVL(c.eh_frete, 0) = 1"),
                                   {nota})
                             .toDouble();
    if (total <= 0)
        return;
    if (cn.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1"), {nota})
            .toLongLong()
        > 0)
        return;
    struct Destino {
        QVariant empenho, objeto, conta;
        double base = 0;
    };
    std::vector<Destino> destinos;
    double soma = 0;
    {
        auto st = cn.prepare(QStringLiteral(
            "SELECT c.codigo_empenho, c.codigo_objeto_custo, c.codigo_conta_contabil, SUM(c.valor)"
            " FROM korva_mat.nota_entrada_custo c"
            " WHERE c.sequencial_nota_entrada IN (SELECT f.sequencial_nota_entrada FROM korva_mat.frete_nota_entrada f"
            "                                     WHERE f.sequencial_nota_frete = :1 AND f.sequencial_nota_entrada IS NOT NULL"
            "                                     UNION SELECT d.nota_entrada_relacionada FROM korva_mat.nota_entrada_documentos d"
            "                                     WHERE d.sequencial_nota_entrada = :1 AND d.nota_entrada_relacionada IS NOT NULL)"
            "   AND c.sequencial_nota_entrada <> :1"
            " GROUP BY c.codigo_empenho, c.codigo_objeto_custo, c.codigo_conta_contabil"
            " HAVING SUM(c.valor) > 0"
            " ORDER BY c.codigo_empenho, c.codigo_objeto_custo, c.codigo_conta_contabil"));
        st->bind(0, nota);
        st->execute();
        while (st->next()) {
            destinos.push_back({st->value(0), st->value(1), st->value(2), st->value(3).toDouble()});
            soma += destinos.back().base;
        }
    }
    if (destinos.empty() || soma <= 0)
        return;
    double lancado = 0;
    for (size_t i = 0; i < destinos.size(); ++i) {
        const Destino& d = destinos[i];
        const double valor = i + 1 == destinos.size() ? roundHalfAwayFromZero(total - lancado, 2)
                                                      : roundHalfAwayFromZero(total * d.base / soma, 2);
        lancado += valor;
        cn.execute(QStringLiteral("INSERT INTO korva_mat.nota_entrada_custo (id_nota_entrada_custo, sequencial_nota_entrada,"
                                  " codigo_empenho, codigo_objeto_custo, codigo_conta_contabil, valor, origem)"
                                  " VALUES (korva_mat.sq_nota_entrada_custo.NEXTVAL, :1, :2, :3, :4, :5, 'M')"),
                   {nota, d.empenho, d.objeto, d.conta, valor});
    }
}

} // namespace

void registerCustosOrdensNotaEntrada(Connection& conn)
{
    // (invoice [, order year, order number]): the items, by the rule of geraItens.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.gera_item_entrada"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
                             geraItens(c.connection, arg(c, 0), c.args.size() >= 3 ? arg(c, 2) : QVariant());
                             return {};
                         });
    // (invoice): the freight invoice's distribution, by the rule of geraCustoNotaFrete.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada_custo.gera_custo_nota_frete"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
                             geraCustoNotaFrete(c.connection, arg(c, 0));
                             return {};
                         });
    // Rule: (order number, order year) the payment forms agreed for the order's purchase
    // process with the order's supplier (korva_mat.pagamento_compra), each once, by due date
    // then form, joined by " / "; NULL when the order has none.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_ordem_compra.concatena_forma_pagamento"), {}, true, false},
        [](RoutineCall& c) -> QVariant {
            auto st = c.connection.prepare(QStringLiteral(
                "SELECT f.descricao FROM korva_mat.ordem_compra o"
                " JOIN korva_mat.pagamento_compra p ON p.ano_processo = o.ano_processo AND p.numero_processo = o.numero_processo"
                "  AND p.codigo_fornecedor = o.codigo_fornecedor"
                " JOIN korva_mat.forma_pagamento f ON f.id_forma_pagamento = p.id_forma_pagamento"
                " WHERE o.numero_ordem_compra = :1 AND (:2 IS NULL OR NVL(o.ano_ordem_compra, :2) = :2)"
                " ORDER BY p.data_vencimento, f.dias, f.id_forma_pagamento"));
            st->bind(0, arg(c, 0));
            st->bind(1, arg(c, 1));
            st->execute();
            QStringList formas;
            while (st->next()) {
                const QString f = st->value(0).toString().trimmed();
                if (!f.isEmpty() && !formas.contains(f))
                    formas << f;
            }
            return formas.isEmpty() ? QVariant() : QVariant(formas.join(QStringLiteral(" / ")));
        });
    // Rule: (invoice) where the accounts of the invoice's financial distribution come from.
    // 1 when the invoice relates an incoming invoice (korva_mat.nota_entrada_documentos,
    // NOTA_ENTRADA_RELACIONADA) that has distribution rows: a complement or the freight of
    // goods already bought is charged to the accounts the goods were charged to. Else 2 when
    // a client's invoice (CODIGO_CLIENTE set: a return) relates an outgoing invoice
    // (NOTA_SAIDA_RELACIONADA): goods of a sale coming back return to stock, charged to the
    // stock-expense account of their material's group; a freight invoice relating the
    // outgoing invoices it carried is no return.
    // Else (also for an unknown invoice) 0: no restriction.
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.verificanotareferenciada"), {}, true, false},
        [](RoutineCall& c) -> QVariant {
            const QVariant nota = arg(c, 0);
            if (c.connection
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos d"
                                           " WHERE d.sequencial_nota_entrada = :1 AND EXISTS (SELECT 1 FROM"
                                           " korva_mat.nota_entrada_custo n WHERE n.sequencial_nota_entrada ="
                                           " d.nota_entrada_relacionada)"),
                            {nota})
                    .toLongLong()
                > 0)
                return qlonglong(1);
            if (c.connection
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada_documentos d"
                                           " JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = d.sequencial_nota_entrada"
                                           " WHERE d.sequencial_nota_entrada = :1 AND d.nota_saida_relacionada IS NOT NULL"
                                           " AND n.codigo_cliente IS NOT NULL"),
                            {nota})
                    .toLongLong()
                > 0)
                return qlonglong(2);
            return qlonglong(0);
        });
}

} // namespace bizdb::routines
