// Stored routines of the payable titles: the value of a currency index on a date, the
// updated, liquidated and open values of a title (korva_fin.pkg_titulo_pagar), the text
// that describes a title and the cost distribution of an invoice's title.
#include "bizdb/routines/Routines.h"
#include "platform/db/OracleDate.h"

#include <QDateTime>
#include <cmath>
#include <vector>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

QDate toDate(const QVariant& v)
{
    const QDateTime dt = platform::db::asDate(v);
    return dt.isValid() ? dt.date() : QDate();
}

double round2(double v) { return std::round(v * 100.0) / 100.0; }

double num(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toDouble() : 0.0; }

// The title's lines from the invoice items' cost distribution rows (see the rule of
// gera_custo_titulo_pagar); nothing when the items have none or they add up to 0.
QVariant custoTituloPelosItens(platform::db::Connection& conn, const QVariant& nota, const QVariant& titulo, double valor)
{
    auto st = conn.prepare(QStringLiteral(
        "SELECT codigo_empenho, codigo_objeto_custo, SUM(valor) + 0.0 FROM korva_mat.objeto_custo_item_entrada"
        " WHERE sequencial_nota_entrada = :1 AND codigo_empenho IS NOT NULL"
        " GROUP BY codigo_empenho, codigo_objeto_custo ORDER BY 1, 2"));
    st->bind(0, nota);
    st->execute();
    struct Linha {
        QVariant empenho, objeto;
        double valor;
    };
    std::vector<Linha> linhas;
    double total = 0;
    while (st->next()) {
        linhas.push_back({st->value(0), st->value(1), num(st->value(2))});
        total += linhas.back().valor;
    }
    st.reset();
    if (linhas.empty() || total == 0)
        return {};
    conn.execute(QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1 AND origem = 'M'"),
                 {titulo});
    double restante = round2(valor);
    for (size_t i = 0; i < linhas.size(); ++i) {
        const double parte = i + 1 == linhas.size() ? restante : round2(valor * linhas[i].valor / total);
        restante = round2(restante - parte);
        conn.execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar,"
                                    " sequencial_titulo_pagar, codigo_objeto_custo, valor, codigo_empenho, origem)"
                                    " VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, :2, :3, :4, 'M')"),
                     {titulo, linhas[i].objeto, parte, linhas[i].empenho});
    }
    return {};
}

QVariant dateArg(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// The index value on a day: 1 for the national currency (and for a title without
// currency), else the latest quote on or before the day; null when there is none.
QVariant valorIndice(Connection& conn, const QVariant& indice, const QDate& dia)
{
    if (!indice.isValid() || indice.isNull()) return 1.0;
    const QVariant nacional = conn.scalar(QStringLiteral("SELECT moeda_nacional FROM korva.config_korva"));
    if (nacional.isValid() && !nacional.isNull() && nacional.toLongLong() == indice.toLongLong()) return 1.0;
    if (!dia.isValid()) return {};
    return conn.scalar(QStringLiteral("SELECT valor FROM korva_fin.indice_valor WHERE codigo_indice = :1 AND data <= :2"
                                      " ORDER BY data DESC FETCH FIRST 1 ROWS ONLY"),
                       {indice, dateArg(dia)});
}

struct Titulo {
    bool existe = false;
    double valor = 0, abatimento = 0, desconto = 0, despesas = 0, multa = 0, mora = 0;
    QDate vencimento, dataDesconto, baixa;
    QVariant indice;
};

Titulo leTitulo(Connection& conn, const QVariant& chave)
{
    Titulo t;
    auto st = conn.prepare(QStringLiteral(
        "SELECT valor, abatimento, desconto, despesas, multa, mora_diaria, data_vencimento, data_desconto,"
        " data_baixa, codigo_indice FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1"));
    st->bind(0, chave);
    st->execute();
    if (!st->next()) return t;
    t.existe = true;
    t.valor = num(st->value(0));
    t.abatimento = num(st->value(1));
    t.desconto = num(st->value(2));
    t.despesas = num(st->value(3));
    t.multa = num(st->value(4));
    t.mora = num(st->value(5));
    t.vencimento = toDate(st->value(6));
    t.dataDesconto = toDate(st->value(7));
    t.baixa = toDate(st->value(8));
    t.indice = st->value(9);
    return t;
}

// Sum of the payments made up to the day, in the title's currency: the direct payments and
// the statement payments (a statement payment still waiting for approval does not count).
double liquidado(Connection& conn, const QVariant& chave, const QDate& dia)
{
    const QVariant ate = dateArg(dia.isValid() ? dia : QDate(9999, 12, 31));
    return num(conn.scalar(QStringLiteral("SELECT SUM(valor) FROM korva_fin.pagamento_titulo"
                                          " WHERE sequencial_titulo_pagar = :1 AND data_pagamento <= :2"),
                           {chave, ate}))
         + num(conn.scalar(QStringLiteral("SELECT SUM(valor) FROM korva_fin.pagamento_fatura"
                                          " WHERE sequencial_titulo_pagar = :1 AND data_pagamento <= :2"),
                           {chave, ate}));
}

bool liquidadoAte(const Titulo& t, const QDate& dia)
{
    return t.baixa.isValid() && (!dia.isValid() || t.baixa <= dia);
}

} // namespace

void registerTituloPagar(Connection& conn)
{
    // Rule: (index, date) the value of the currency index on the date: 1 for the national
    // currency (korva.config_korva.moeda_nacional), else its latest quote in
    // korva_fin.indice_valor on or before the date; null when it has none.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.valor_indice"), {}, true, false}, [](RoutineCall& c) {
        return valorIndice(c.connection, arg(c, 0), toDate(arg(c, 1)));
    });

    // Rule: (title, date, index) the payments of the title up to the date (all of them
    // without a date), in the title's currency; with an index other than the title's the
    // sum is converted through both index values on the date. 0 without payments; null
    // for a title that does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.valor_liquidado"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const Titulo t = leTitulo(c.connection, arg(c, 0));
        if (!t.existe) return {};
        const QDate dia = toDate(arg(c, 1));
        double soma = liquidado(c.connection, arg(c, 0), dia);
        const QVariant alvo = arg(c, 2);
        if (alvo.isValid() && !alvo.isNull() && t.indice.isValid() && !t.indice.isNull()
            && alvo.toLongLong() != t.indice.toLongLong()) {
            const QVariant de = valorIndice(c.connection, t.indice, dia);
            const QVariant para = valorIndice(c.connection, alvo, dia);
            if (de.isNull() || para.isNull() || para.toDouble() == 0.0) return {};
            soma = soma * de.toDouble() / para.toDouble();
        }
        return round2(soma);
    });

    // Rule: (supplier) the supplier's situation letter: "B" while it is blocked, else its
    // situation ("A" active, "I" inactive); null for a supplier that does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.situacao_fornecedor"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT situacao, NVL(bloqueado, 0) FROM korva_mat.fornecedor WHERE codigo_fornecedor = :1"));
        st->bind(0, arg(c, 0));
        st->execute();
        if (!st->next()) return {};
        return st->asInt64(1) == 1 ? QVariant(QStringLiteral("B")) : st->value(0);
    });

    // Rule: (title) every payment of the title, in the title's currency: the direct and the
    // statement payments. 0 without payments; null for a title that does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.valor_pago"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const Titulo t = leTitulo(c.connection, arg(c, 0));
        if (!t.existe) return {};
        return round2(liquidado(c.connection, arg(c, 0), QDate()));
    });

    // Rule: (title, date) what is still owed: the value less the payments up to the date,
    // never below 0; 0 for a title liquidated on or before the date.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.valor_aberto"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const Titulo t = leTitulo(c.connection, arg(c, 0));
        if (!t.existe) return {};
        const QDate dia = toDate(arg(c, 1));
        if (liquidadoAte(t, dia)) return 0.0;
        return std::max(0.0, round2(t.valor - liquidado(c.connection, arg(c, 0), dia)));
    });

    // Rule: (title, date) the amount to pay on the date: the value less the abatement, less
    // the discount while the date is not after the discount date (no discount date: no
    // discount), plus the expenses; after the due date also the fine and the daily
    // interest times the days late. A title without due date is never late. The payments
    // up to the date are taken off; 0 for a title liquidated on or before the date; never
    // below 0.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_pagar.valor_atualizado"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        const Titulo t = leTitulo(c.connection, arg(c, 0));
        if (!t.existe) return {};
        const QDate dia = toDate(arg(c, 1));
        if (liquidadoAte(t, dia)) return 0.0;
        double v = t.valor - t.abatimento + t.despesas;
        if (t.dataDesconto.isValid() && dia.isValid() && dia <= t.dataDesconto) v -= t.desconto;
        if (t.vencimento.isValid() && dia.isValid() && dia > t.vencimento)
            v += t.multa + t.mora * static_cast<double>(t.vencimento.daysTo(dia));
        v -= liquidado(c.connection, arg(c, 0), dia);
        return std::max(0.0, round2(v));
    });

    // Rule: (invoice, title[, due date]) the cost distribution of an invoice's title: its
    // lines of origin 'M' are written again as one line of the title's whole value on the
    // invoice's cost object and expense account. An invoice without account whose items
    // carry cost distribution rows (korva_mat.objeto_custo_item_entrada) shares the title's
    // value over those rows' accounts and cost objects in proportion to their values, in
    // cents, the last line taking the remainder; an invoice with neither writes none and
    // leaves the title's lines as they are. The due date is not used.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar"), {}, false, false},
                         [](RoutineCall& c) -> QVariant {
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT n.codigo_objeto_custo, n.codigo_empenho, t.valor FROM korva_mat.nota_entrada n, korva_fin.titulo_pagar t"
            " WHERE n.sequencial_nota_entrada = :1 AND t.sequencial_titulo_pagar = :2"));
        st->bind(0, arg(c, 0));
        st->bind(1, arg(c, 1));
        st->execute();
        if (!st->next()) return {};
        if (st->isNull(1) || st->asString(1).trimmed().isEmpty()) {
            const double titulo = num(st->value(2));
            st.reset();
            return custoTituloPelosItens(c.connection, arg(c, 0), arg(c, 1), titulo);
        }
        const QVariant objeto = st->value(0), empenho = st->value(1), valor = st->value(2);
        st.reset();
        c.connection.execute(QStringLiteral("DELETE FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1"
                                            " AND origem = 'M'"), {arg(c, 1)});
        c.connection.execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar,"
                                            " sequencial_titulo_pagar, codigo_objeto_custo, valor, codigo_empenho, origem)"
                                            " VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, :2, NVL(:3, 0), :4, 'M')"),
                             {arg(c, 1), objeto, valor, empenho});
        return {};
    });

    // Rule: (title) the text that names a title: species code, number and supplier, as
    // "DUP 1234-1 - AGROPECUARIA BOA ESPERANCA LTDA"; null for a title that does not exist.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.descricao_titulo"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT e.codigo_especie, t.numero_titulo, NVL(f.razao_social, l.razao_social)"
            " FROM korva_fin.titulo_pagar t"
            " LEFT JOIN korva_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo"
            " LEFT JOIN korva_mat.fornecedor f ON f.codigo_fornecedor = t.codigo_fornecedor"
            " LEFT JOIN korva_fin.cliente l ON l.codigo_cliente = t.codigo_cliente"
            " WHERE t.sequencial_titulo_pagar = :1"));
        st->bind(0, arg(c, 0));
        st->execute();
        if (!st->next()) return {};
        QStringList partes;
        for (int i = 0; i < 2; ++i)
            if (!st->isNull(i) && !st->asString(i).trimmed().isEmpty()) partes << st->asString(i).trimmed();
        QString texto = partes.join(QLatin1Char(' '));
        if (!st->isNull(2)) texto += (texto.isEmpty() ? QString() : QStringLiteral(" - ")) + st->asString(2).trimmed();
        return texto;
    });
}

} // namespace bizdb::routines
