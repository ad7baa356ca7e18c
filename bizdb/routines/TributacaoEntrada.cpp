// Stored routines of the tax rows and values of an incoming invoice: the automatic tax rows
// built from the items (korva_mat.pkg_tributacao_entrada), the cost distribution following
// an item's invoice shares (korva_mat.pkg_item_entrada), the average cost of a material, the
// cost amount of a material in an invoice and the stock quantity of a purchase quantity.
#include "bizdb/routines/Routines.h"

#include "platform/db/OracleDate.h"
#include "platform/text/Rounding.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

double centavos(double v) { return platform::text::roundHalfAwayFromZero(v, 2); }

// Taxation type of a tax of an item: the type of its situation code when that is 1 to 5;
// without one, taxed when the item carries a value of the tax, else "other" (3).
int tipoTributacao(const QVariant& tipoSituacao, double valor)
{
    const int t = int(numero(tipoSituacao));
    if (t >= 1 && t <= 5) return t;
    return valor > 0 ? 1 : 3;
}

struct Soma {
    double base = 0, valor = 0, diferencial = 0;
    double taxaMin = 0, taxaMax = 0;
    bool temTaxa = false;
};

// Rule: rebuilds the automatic tax rows (ORIGEM 'A' or null) of the invoice from its
// items; rows typed by the user (ORIGEM 'M') are kept. One row per tax kind, taxation
// type and CFOP, with the sums of the items' bases and values; the rate is the items'
// rate when they all share one, else value * 100 / base (4 decimals; 0 without a base):
//   1 ICMS: items with an ICMS situation; taxation type of the situation. A taxed row
//     sums BASE_CALCULO_ICMS and VALOR_ICMS_NFE; an exempt or other row sums the goods
//     value (VALOR_MERCADORIA) as its base, value 0. Items with a rate difference also
//     give a row of type 4 "Diferença" with BASE_DIFERENCIAL_ALIQUOTA,
//     VALOR_DIFERENCIAL_ALIQUOTA and the difference rate.
//   2 IPI, 3 PIS, 4 COFINS: items with that situation; taxation type of the situation;
//     the base is the tax base (the goods value when it is null), the value the tax
//     value of the item (taxed rows only); the IPI value never passes the IPI the
//     document charged (VALOR_IPI; none when it is empty), the rate following it.
//   11 ISS: items with an ISS base or value, taxed.
// Groups whose base and value are both 0 give no row.
void registerGeraTributacaoItem(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_tributacao_entrada.gera_tributacao_item"), {ParamDirection::In},
                    false, false},
        [](RoutineCall& c) -> QVariant {
            const QVariant nota = arg(c, 0);
            c.connection.execute(QStringLiteral("DELETE FROM korva_mat.tributacao_entrada"
                                                " WHERE sequencial_nota_entrada = :1 AND NVL(origem, 'A') = 'A'"),
                                 {nota});
            auto st = c.connection.prepare(QStringLiteral(
                "SELECT i.codigo_natureza_operacao, i.codigo_situacao_tributaria, s.codigo_tipo_tributacao,"
                "       i.base_calculo_icms, i.valor_icms_nfe, i.valor_mercadoria,"
                "       i.situacao_tributaria_ipi, si.codigo_tipo_tributacao, i.base_calculo_ipi,"
                "       i.valor_ipi_nfe,"
                "       i.situacao_tributaria_pis, sp.codigo_tipo_tributacao, i.base_calculo_pis, i.valor_pis_nfe,"
                "       i.situacao_tributaria_cofins, sc.codigo_tipo_tributacao, i.base_calculo_cofins,"
                "       i.valor_cofins_nfe, i.base_calculo_iss, i.valor_iss,"
                "       i.base_diferencial_aliquota, i.valor_diferencial_aliquota, i.diferencial_aliquota,"
                "       NVL(i.icms, 0), NVL(i.ipi, 0), NVL(i.aliquota_percentual_pis, 0),"
                "       NVL(i.aliquota_percentual_cofins, 0), NVL(i.aliquota_iss, 0), i.valor_ipi"
                "  FROM korva_mat.item_entrada i"
                "  LEFT JOIN korva_fis.situacao_tributaria s ON s.codigo_situacao_tributaria = i.codigo_situacao_tributaria"
                "  LEFT JOIN korva_fis.situacao_tributaria_ipi si ON si.codigo_situacao_ipi = i.situacao_tributaria_ipi"
                "  LEFT JOIN korva_fis.situacao_tributaria_pis_cofins sp"
                "         ON sp.codigo_situacao_pis_cofins = i.situacao_tributaria_pis"
                "  LEFT JOIN korva_fis.situacao_tributaria_pis_cofins sc"
                "         ON sc.codigo_situacao_pis_cofins = i.situacao_tributaria_cofins"
                " WHERE i.sequencial_nota_entrada = :1"));
            st->bind(0, nota);
            st->execute();
            // (tax kind, taxation type, CFOP) -> sums; QMap keeps the rows in a stable order.
            QMap<std::tuple<int, int, qint64>, Soma> grupos;
            const auto soma = [&](int imposto, int tipo, qint64 cfop, double base, double valor, double taxa,
                                  double dif = 0) {
                Soma& s = grupos[{imposto, tipo, cfop}];
                s.base += base;
                s.valor += valor;
                if (dif != 0) s.diferencial = dif;
                s.taxaMin = s.temTaxa ? std::min(s.taxaMin, taxa) : taxa;
                s.taxaMax = s.temTaxa ? std::max(s.taxaMax, taxa) : taxa;
                s.temTaxa = true;
            };
            while (st->next()) {
                const qint64 cfop = st->isNull(0) ? 0 : st->asInt64(0);
                const double mercadoria = st->asDouble(5);
                if (!st->isNull(1)) {
                    const int t = tipoTributacao(st->value(2), st->asDouble(4));
                    if (t == 1) soma(1, 1, cfop, st->asDouble(3), st->asDouble(4), st->asDouble(23));
                    else soma(1, t, cfop, mercadoria, 0, 0);
                }
                if (st->asDouble(21) > 0)
                    soma(1, 4, cfop, st->asDouble(20), st->asDouble(21), st->asDouble(22), st->asDouble(22));
                // IPI, PIS and COFINS: situation, its type, base, value, rate
                for (const auto& [imposto, col, taxa] : {std::tuple{2, 6, 24}, std::tuple{3, 10, 25}, std::tuple{4, 14, 26}}) {
                    if (st->isNull(col)) continue;
                    double valor = st->asDouble(col + 3);
                    double aliquota = st->asDouble(taxa);
                    const double base = st->isNull(col + 2) ? mercadoria : st->asDouble(col + 2);
                    if (imposto == 2) {
                        // The IPI the document charged (VALOR_IPI) caps the computed value: a
                        // rule's rate on an item without IPI, or with less, credits that only.
                        const double cobrado = std::max(0.0, st->asDouble(28));
                        if (st->isNull(col + 3)) valor = cobrado;
                        if (valor > cobrado) {
                            valor = cobrado;
                            aliquota = base > 0 ? platform::text::roundHalfAwayFromZero(valor * 100 / base, 4) : 0.0;
                        }
                    }
                    const int t = tipoTributacao(st->value(col + 1), valor);
                    soma(imposto, t, cfop, base, t == 1 ? valor : 0, t == 1 ? aliquota : 0);
                }
                if (st->asDouble(18) > 0 || st->asDouble(19) > 0)
                    soma(11, 1, cfop, st->asDouble(18), st->asDouble(19), st->asDouble(27));
            }
            st.reset();
            auto ins = c.connection.prepare(QStringLiteral(
                "INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                " codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota,"
                " imposto_creditado, imposto_calculado, reducao_base_icms, diferencial_aliquota, origem, destacado)"
                " VALUES (korva_mat.sq_tributacao_entrada.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, :7, 0, :8, 'A', 1)"));
            for (auto it = grupos.cbegin(); it != grupos.cend(); ++it) {
                const auto& [imposto, tipo, cfop] = it.key();
                const double base = centavos(it->base), valor = centavos(it->valor);
                if (base == 0 && valor == 0) continue;
                ins->reset();
                ins->bind(0, nota);
                ins->bind(1, imposto);
                ins->bind(2, tipo);
                ins->bind(3, cfop == 0 ? QVariant() : QVariant(cfop));
                ins->bind(4, base);
                // the items' rate when they share one, else the rate the sums give
                const double taxa = it->taxaMin == it->taxaMax ? it->taxaMin
                                    : base > 0 ? platform::text::roundHalfAwayFromZero(valor * 100 / base, 4)
                                               : 0.0;
                ins->bind(5, taxa);
                ins->bind(6, valor);
                ins->bind(7, it->diferencial == 0 ? QVariant() : QVariant(it->diferencial));
                ins->execute();
            }
            return {};
        });
}

// Rule: the cost distribution of an item (rows of korva_mat.objeto_custo_item_entrada of
// the item's invoice, material and warehouse) follows a change of its invoice shares
// (item, old discount share, old expenses share, new discount share, new expenses
// share): the change (new expenses - old expenses) - (new discount - old discount) is
// spread over the rows in proportion to their values, in cents; the rounding residue
// goes to the row of the largest value (the lowest id among equal values). Without
// rows, with a total of 0 or without a change nothing is written.
void registerAtualizarDistribuicaoFinanc(Connection& conn)
{
    conn.registerRoutine(
        RoutineInfo{QStringLiteral("korva_mat.pkg_item_entrada.atualizar_distribuicao_financ"),
                    {ParamDirection::In, ParamDirection::In, ParamDirection::In, ParamDirection::In, ParamDirection::In},
                    false, false},
        [](RoutineCall& c) -> QVariant {
            const double mudanca = (numero(arg(c, 4)) - numero(arg(c, 2))) - (numero(arg(c, 3)) - numero(arg(c, 1)));
            if (centavos(mudanca) == 0) return {};
            auto st = c.connection.prepare(QStringLiteral(
                "SELECT o.id_objeto_custo_item_entrada, NVL(o.valor, 0) FROM korva_mat.objeto_custo_item_entrada o"
                "  JOIN korva_mat.item_entrada i ON i.sequencial_nota_entrada = o.sequencial_nota_entrada"
                "   AND i.codigo_material = o.codigo_material AND i.codigo_almoxarifado = o.codigo_almoxarifado"
                " WHERE i.sequencial_item_entrada = :1 ORDER BY NVL(o.valor, 0) DESC, o.id_objeto_custo_item_entrada"));
            st->bind(0, arg(c, 0));
            st->execute();
            std::vector<std::pair<qint64, double>> linhas;
            double total = 0;
            while (st->next()) {
                linhas.emplace_back(st->asInt64(0), st->asDouble(1));
                total += st->asDouble(1);
            }
            st.reset();
            if (linhas.empty() || total == 0) return {};
            std::vector<double> parcelas;
            double distribuido = 0;
            for (const auto& l : linhas) {
                parcelas.push_back(centavos(mudanca * l.second / total));
                distribuido += parcelas.back();
            }
            parcelas.front() = centavos(parcelas.front() + centavos(mudanca) - centavos(distribuido));
            for (size_t i = 0; i < linhas.size(); ++i)
                if (parcelas[i] != 0)
                    c.connection.execute(QStringLiteral("UPDATE korva_mat.objeto_custo_item_entrada SET valor = NVL(valor, 0) + :1"
                                                        " WHERE id_objeto_custo_item_entrada = :2"),
                                         {parcelas[i], linhas[i].first});
            return {};
        });
}

// Rule: the average cost of a material at a date in a company (material, date,
// company): the unit costs (VALOR_UNITARIO) of its items in the company's invoices
// entered up to that day, weighted by their stock quantities (QUANTIDADE_UND), cut to 6
// decimals; invoices cancelled ('C') or refused ('R') do not count; 0 without items.
void registerCustoMedio(Connection& conn)
{
    // A query calls it once per row with the same date (SYSDATE): the end of that day is
    // worked out again only when the date given changes.
    struct Dia {
        bool lido = false;
        QVariant dado, fim;
    };
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.custo_medio"), {}, true, false},
                         [dia = Dia()](RoutineCall& c) mutable -> QVariant {
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT NVL(SUM(i.valor_unitario * i.quantidade_und), 0), NVL(SUM(i.quantidade_und), 0)"
            "  FROM korva_mat.item_entrada i"
            "  JOIN korva_mat.nota_entrada n ON n.sequencial_nota_entrada = i.sequencial_nota_entrada"
            " WHERE i.codigo_material = :1 AND n.codigo_empresa = :2 AND NVL(n.situacao, 'A') NOT IN ('C', 'R')"
            "   AND i.quantidade_und > 0 AND (n.data_entrada IS NULL OR n.data_entrada < :3)"));
        // up to the end of the given day
        const QVariant data = arg(c, 1);
        if (!dia.lido || data.typeId() != dia.dado.typeId() || data.isNull() != dia.dado.isNull() || data != dia.dado) {
            const QDateTime d = platform::db::asDate(data);
            dia = {true, data, d.isValid() ? QVariant(d.date().addDays(1).startOfDay()) : QVariant()};
        }
        st->bind(0, arg(c, 0));
        st->bind(1, arg(c, 2));
        st->bind(2, dia.fim);
        st->execute();
        if (!st->next() || st->asDouble(1) <= 0) return 0.0;
        return std::trunc(st->asDouble(0) / st->asDouble(1) * 1e6) / 1e6;
    });
}

// Rule: the cost amount of a material in an invoice (invoice, material, invoice
// discount, invoice products total): over the invoice's items of the material, the
// item total plus its expenses share, freight and ST, less its discount share and the
// ICMS and IPI it credits. The discount share is the item's DESCONTO_NOTA; an item
// without one takes total x discount / products total when both are above 0.
void registerCalculaValorUnitario(Connection& conn)
{
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.calcula_valor_unitario"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT NVL(valor_total, 0), desconto_nota, NVL(despesas_acessorias, 0), NVL(valor_frete, 0),"
            "       NVL(valor_icms_st, 0), CASE WHEN credita_icms = 1 THEN NVL(valor_icms_nfe, 0) ELSE 0 END,"
            "       CASE WHEN credita_ipi = 1 THEN NVL(valor_ipi, 0) ELSE 0 END"
            "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1 AND codigo_material = :2"));
        st->bind(0, arg(c, 0));
        st->bind(1, arg(c, 1));
        st->execute();
        const double descontos = numero(arg(c, 2)), produtos = numero(arg(c, 3));
        double custo = 0;
        while (st->next()) {
            const double total = st->asDouble(0);
            double desconto = st->asDouble(1);
            if (st->isNull(1) && descontos > 0 && produtos > 0) desconto = centavos(total * descontos / produtos);
            custo += total - desconto + st->asDouble(2) + st->asDouble(3) + st->asDouble(4) - st->asDouble(5)
                     - st->asDouble(6);
        }
        return centavos(custo);
    });
}

// Rule: a quantity of a material counted in a unit, in the material's stock unit
// (material, quantity, unit): the quantity times the unit's factor of
// korva_mat.material_unidade_compra (1 for the stock unit and a unit without a factor);
// 0 for a material that does not exist.
void registerQuantidadeConvertidaEstoque(Connection& conn)
{
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_conta_corrente_estoque.quantidade_convertida"), {},
                                     true, false},
                         [](RoutineCall& c) -> QVariant {
        const QVariant existe = c.connection.scalar(
            QStringLiteral("SELECT 1 FROM korva_mat.material WHERE codigo_material = :1"), {arg(c, 0)});
        if (!existe.isValid() || existe.isNull()) return 0.0;
        const QVariant fator = c.connection.scalar(
            QStringLiteral("SELECT fator_conversao FROM korva_mat.material_unidade_compra"
                           " WHERE codigo_material = :1 AND codigo_unidade_medida = :2"),
            {arg(c, 0), arg(c, 2)});
        return numero(arg(c, 1)) * ((fator.isValid() && !fator.isNull()) ? numero(fator) : 1.0);
    });
}

} // namespace

void registerTributacaoEntrada(Connection& conn)
{
    registerGeraTributacaoItem(conn);
    registerAtualizarDistribuicaoFinanc(conn);
    registerCustoMedio(conn);
    registerCalculaValorUnitario(conn);
    registerQuantidadeConvertidaEstoque(conn);
}

} // namespace bizdb::routines
