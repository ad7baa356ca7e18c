/*
 * Builds two SQL statements as text, hands them to two datasets owned by the caller and turns what
 * they return into amounts and labels. prepara runs first: abreResumo relies on the text set
 * there, while abreBaixas can restore its own. After that a title key and a day go in. abreBaixas
 * opens the rows that valorBaixado adds up and emAberto reads; moedas finds the currencies that
 * abreResumo takes as parameters and linhasMoeda turns into labels. The datasets are shared state,
 * so reopening the history for one purpose changes what the next reader sees.
 */
#include "payables/janelas/HistoricoPagamentoTitulo.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "shell/U_KORVA.h"

using platform::db::Field;
using platform::db::Query;

namespace payables {

namespace {

// A name that the open dataset lacks is passed over, so a missing column costs its format and not
// the opening.
void formataColunas(Query& q, std::initializer_list<const char*> campos, const QString& formato)
{
    for (const char* c : campos)
        if (Field* f = q.findField(QString::fromLatin1(c))) f->displayFormat = formato;
}

// The title's payment history, five kinds of rows:
//  - direct payments (korva_fin.pagamento_titulo): bank, agency and account of the bank
//    movement that paid them ("0" without one), "*" when that movement is reconciled, the
//    document as "(movement species) document";
//  - statement payments (korva_fin.pagamento_fatura) and those still waiting for approval
//    (korva_ger.pagamento_fatura_wf, "P"): no bank, the document "(title species) title
//    number" or "(DEV-NF: number)" when a return invoice gave them, in the title's currency
//    when that is the installation's first foreign one, else in the national one;
//  - a reversed payment (korva_fin.estorno_pagamento_titulo) as it was paid, and its reversal
//    (ESTORNO 1, drawn red) with the movement that gave the money back.
// Every row carries the open value by the title's currency and the liquidated value: the
// direct and the approved statement payments (a reversed payment and its reversal cancel).
// The money columns add 0.0 so that the union keeps their decimals.
QString sqlHistoricoPagamentoTitulo()
{
    // MAX without a GROUP BY yields one value even from an empty configuration table. That value
    // is then NULL, the comparison is not true and the CASE below takes its ELSE branch.
    const QString nacional = QStringLiteral("(T.CODIGO_INDICE = (SELECT MAX(K.MOEDA_NACIONAL) FROM korva.config_korva K))");
    // The text is filled in two steps: arg(nacional) takes %1 here, and each SELECT later gives
    // its table for %2 and its alias for %3. For a title not in the national currency the open
    // value is what remains, rounded to the cent and then converted: VALOR 1000 with 400
    // liquidated and an index value of 5.20 gives 600 * 5.20 = 3120. An index without a value on
    // :HOJE counts as 1.
    const QString emTodas = QStringLiteral(
        " CASE WHEN %1 THEN korva_fin.pkg_titulo_pagar.valor_aberto(T.SEQUENCIAL_TITULO_PAGAR, :HOJE) + 0.0"
        "  ELSE ROUND(T.VALOR - korva_fin.pkg_titulo_pagar.valor_liquidado(T.SEQUENCIAL_TITULO_PAGAR, :HOJE, T.CODIGO_INDICE), 2)"
        "  * NVL(korva_fin.valor_indice(T.CODIGO_INDICE, :HOJE), 1) + 0.0 END VALOR_ABERTO,"
        " NVL((SELECT SUM(P2.VALOR + NVL(P2.JUROS, 0) - NVL(P2.DESCONTO, 0)) FROM korva_fin.pagamento_titulo P2"
        "  WHERE P2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)"
        " + NVL((SELECT SUM(F2.VALOR + NVL(F2.JUROS, 0) - NVL(F2.DESCONTO, 0)) FROM korva_fin.pagamento_fatura F2"
        "  WHERE F2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) + 0.0 VALOR_LIQUIDADO"
        " FROM %2 JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = %3.SEQUENCIAL_TITULO_PAGAR"
        " JOIN korva_fin.indice I ON I.CODIGO_INDICE = T.CODIGO_INDICE").arg(nacional);
    // The values of a payment row `a` (direct, statement or reversed payment).
    const auto valores = [](const char* a) {
        // Interest adds to and discount takes from the net value, and a null in either counts as
        // zero: VALOR 500, JUROS 10 and DESCONTO 5 give VALOR_LIQUIDO 505 while VALOR_BRUTO stays
        // 500. DESCONTO_DIARIO comes from the title T, so it repeats on the title's rows.
        return QStringLiteral(" %1.CODIGO_TIPO_BAIXA, %1.USUARIO, %1.DATA_CRIACAO, NVL(%1.JUROS, 0) + 0.0 ACRESCIMOS,"
                              " NVL(%1.DESCONTO, 0) + 0.0 DESCONTOS, %1.VALOR + NVL(%1.JUROS, 0) - NVL(%1.DESCONTO, 0) + 0.0 VALOR_LIQUIDO,"
                              " %1.VALOR + 0.0 VALOR_BRUTO, NVL(T.DESCONTO_DIARIO, 0) + 0.0 DESCONTO_DIARIO,")
            .arg(QLatin1String(a));
    };
    // Bank, agency and account of movement `m`; its species and document (`documento` when it has none).
    const auto movimento = [](const char* m, const QString& documento) {
        // The aliases are built from the movement's letter (M, CCM, AGM), so the same letter has
        // to go to contaDo in that SELECT. Species 12 with document 345 reads "(12) 345". Both
        // arguments go into one arg call, so the text of `documento` is not searched again for
        // place marks.
        return QStringLiteral(" NVL(AG%1.CODIGO_BANCO, 0) CODIGO_BANCO, NVL(AG%1.CODIGO_AGENCIA, '0') CODIGO_AGENCIA,"
                              " NVL(CC%1.NUMERO_CONTA, '0') NUMERO_CONTA,"
                              " CASE WHEN %1.SEQUENCIAL_MOVIMENTO IS NULL THEN %2"
                              "  ELSE '(' || NVL(TO_CHAR(%1.CODIGO_ESPECIE_MOVIMENTO), '0') || ') ' || NVL(%1.DOCUMENTO, '0') END DOCUMENTO,")
            .arg(QLatin1String(m), documento);
    };
    // LEFT JOINs all the way, because a payment without a movement must still give a row; its
    // bank, agency and account then fall to the zeros set in movimento.
    const auto contaDo = [](const char* m, const char* chave) {
        return QStringLiteral(" LEFT JOIN korva_fin.movimento_bancario %1 ON %1.SEQUENCIAL_MOVIMENTO = %2"
                              " LEFT JOIN korva_fin.conta_corrente CC%1 ON CC%1.SEQUENCIAL_CONTA_CORRENTE = %1.SEQUENCIAL_CONTA_CORRENTE"
                              " LEFT JOIN korva_fin.agencia AG%1 ON AG%1.SEQUENCIAL_AGENCIA = CC%1.SEQUENCIAL_AGENCIA")
            .arg(QLatin1String(m), QLatin1String(chave));
    };
    // Statement payments: the document of the title or of the return invoice; the currency.
    const auto fatura = [&](const char* a, const char* situacao, const char* ligacao) {
        // `ligacao` names the key column that the payment table shares with the return invoices,
        // and it differs between approved and waiting payments. The constants and typed NULLs
        // stand where the direct payments have real columns, since the SELECTs of a union must
        // agree in number, order and type of columns. MAX keeps the subquery to one value when
        // several return invoices share the payment.
        return QStringLiteral("SELECT %1.DATA_PAGAMENTO DATA,").arg(QLatin1String(a)) + valores(a)
             + QStringLiteral(" CAST(NULL AS VARCHAR2(1)) CONCILIADO,"
                              " CASE WHEN T.CODIGO_INDICE = (SELECT MAX(K.MOEDA_ESTRANGEIRA1) FROM korva.config_korva K) THEN I.CIFRA"
                              "  ELSE (SELECT MAX(N.CIFRA) FROM korva_fin.indice N JOIN korva.config_korva K ON K.MOEDA_NACIONAL = N.CODIGO_INDICE) END CIFRA,"
                              " 0.0 VALOR_COTACAO, %1.OBSERVACAO, 0 ESTORNO, '%2' SITUACAO, 0 CODIGO_BANCO, '0' CODIGO_AGENCIA, '0' NUMERO_CONTA,"
                              " CASE WHEN (SELECT MAX(D.NUMERO_NOTA) FROM korva_mat.nota_devolucao_abatimento D WHERE D.%3 = %1.%3) IS NOT NULL"
                              "  THEN '(DEV-NF: ' || (SELECT MAX(D.NUMERO_NOTA) FROM korva_mat.nota_devolucao_abatimento D WHERE D.%3 = %1.%3) || ')'"
                              "  ELSE '(' || NVL((SELECT E.CODIGO_ESPECIE FROM korva_fin.especie_titulo E"
                              "  WHERE E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO), '0') || ') ' || NVL(T.NUMERO_TITULO, '0') END DOCUMENTO,"
                              " CAST(NULL AS NUMBER(10)) ID_TITULO_PAGAR_MODALIDADE,")
                   .arg(QLatin1String(a), QString::fromUtf8(situacao), QLatin1String(ligacao));
    };
    // Both halves of a reversal read the same row X: once dated DATA_PAGAMENTO with ESTORNO 0 and
    // the movement that paid, once dated DATA_ESTORNO with ESTORNO 1 and the movement that
    // returned the money. The amounts are positive in both, so whoever adds them up must take the
    // sign from ESTORNO.
    const auto estorno = [&](const char* m, const char* data, int sinal) {
        return QStringLiteral("SELECT X.%1 DATA,").arg(QLatin1String(data)) + valores("X")
             + QStringLiteral(" CAST(NULL AS VARCHAR2(1)) CONCILIADO, I.CIFRA, 0.0 VALOR_COTACAO, X.OBSERVACAO, %1 ESTORNO,"
                              " 'Aprovado' SITUACAO,").arg(sinal)
             + movimento(m, QStringLiteral("'0'")) + QStringLiteral(" CAST(NULL AS NUMBER(10)) ID_TITULO_PAGAR_MODALIDADE,");
    };
    // The column names come from this first SELECT and the others match it by position, so a new
    // column belongs at the same place in all of them. UNION ALL keeps two payments that look
    // alike, which UNION would merge. ORDER BY 1, 4 means DATA, then DATA_CRIACAO; a column
    // inserted before the fourth would change the order. The filter mark stands in this SELECT
    // alone, so a filter narrows the direct payments and leaves the other rows in.
    return QStringLiteral("SELECT P.DATA_PAGAMENTO DATA,") + valores("P")
        + QStringLiteral(" CASE WHEN M.SITUACAO = 'C' THEN '*' END CONCILIADO, I.CIFRA, 0.0 VALOR_COTACAO, P.OBSERVACAO, 0 ESTORNO,"
                         " 'Aprovado' SITUACAO,")
        + movimento("M", QStringLiteral("NVL(P.DOCUMENTO, '0')")) + QStringLiteral(" P.ID_TITULO_PAGAR_MODALIDADE,")
        + emTodas.arg(QStringLiteral("korva_fin.pagamento_titulo P"), QStringLiteral("P")) + contaDo("M", "P.SEQUENCIAL_MOVIMENTO")
        + QStringLiteral(" WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL /*FILTRO*/")
        + QStringLiteral(" UNION ALL ") + fatura("F", "Aprovado", "ID_PAGAMENTO_FATURA")
        + emTodas.arg(QStringLiteral("korva_fin.pagamento_fatura F"), QStringLiteral("F"))
        + QStringLiteral(" WHERE F.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL")
        + QStringLiteral(" UNION ALL ") + fatura("W", "Aguardando Aprovação", "ID_PAGAMENTO_FATURA_WF")
        + emTodas.arg(QStringLiteral("korva_ger.pagamento_fatura_wf W"), QStringLiteral("W"))
        + QStringLiteral(" WHERE W.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL AND W.SITUACAO = 'P'")
        + QStringLiteral(" UNION ALL ") + estorno("M", "DATA_PAGAMENTO", 0)
        + emTodas.arg(QStringLiteral("korva_fin.estorno_pagamento_titulo X"), QStringLiteral("X")) + contaDo("M", "X.SEQUENCIAL_MOVIMENTO")
        + QStringLiteral(" WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL")
        + QStringLiteral(" UNION ALL ") + estorno("R", "DATA_ESTORNO", 1)
        + emTodas.arg(QStringLiteral("korva_fin.estorno_pagamento_titulo X"), QStringLiteral("X")) + contaDo("R", "X.SEQUENCIAL_MOVIMENTO_ESTORNO")
        + QStringLiteral(" WHERE X.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL ORDER BY 1, 4");
}

// Totals paid per currency. A direct payment counts in its own currency (the title's when
// it names none); a statement payment in the title's currency when that is the
// installation's first foreign one, else in the national one. A foreign total is, while
// conta_moeda_internacional is 0, what was paid in the installation's foreign currency
// (MOEDA_ESTRANGEIRA1 or 2) or, when nothing was, in the title's first (second) foreign
// payment currency (:MI1, :MI2); otherwise always the latter.
QString sqlTotaisPagosPorMoeda()
{
    // Gross statement payments, zero when there are none. They carry no currency here; the
    // statements that embed this text decide by the title's currency where the sum belongs.
    const QString pagoPorFatura = QStringLiteral(
        "NVL((SELECT SUM(F.VALOR) FROM korva_fin.pagamento_fatura F WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)");
    // A NULL currency equals nothing in SQL, so both parts come to zero. That is how an unset :MI1
    // or :MI2, or an installation without a second foreign currency, yields 0 and not NULL.
    const auto pagoEm = [&pagoPorFatura](const QString& moeda) {
        return QStringLiteral("(NVL((SELECT SUM(P.VALOR) FROM korva_fin.pagamento_titulo P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
                              " AND NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) = %1), 0)"
                              " + CASE WHEN T.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1 AND %1 = K.MOEDA_ESTRANGEIRA1 THEN %2 ELSE 0 END + 0.0)")
            .arg(moeda, pagoPorFatura);
    };
    // With CONTA_MOEDA_INTERNACIONAL 0 and 300 paid in the installation's currency the total is
    // 300, whatever was paid in the title's own. If that first sum is 0, or the setting is not 0,
    // the sum for :MI1 (:MI2) is taken.
    const auto estrangeira = [&pagoEm](const char* daInstalacao, const char* doTitulo) {
        const QString instalacao = pagoEm(QString::fromLatin1(daInstalacao));
        return QStringLiteral("CASE WHEN NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) = 0 AND %1 <> 0 THEN %1 ELSE %2 END")
            .arg(instalacao, pagoEm(QString::fromLatin1(doTitulo)));
    };
    // NVL(..., -1) matters when no first foreign currency is configured: a comparison with NULL
    // would not be true and the statement payments would drop out of the national total. The join
    // on 1 = 1 puts the configuration columns beside the title, so without a configuration row the
    // result is empty.
    return QStringLiteral(
        "SELECT NVL((SELECT SUM(P.VALOR) FROM korva_fin.pagamento_titulo P WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        " AND NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) = K.MOEDA_NACIONAL), 0)"
        " + CASE WHEN T.CODIGO_INDICE <> NVL(K.MOEDA_ESTRANGEIRA1, -1) THEN %1 ELSE 0 END + 0.0 VALOR_LIQUIDADO_N,"
        " %2 VALOR_LIQUIDADO1_E, %3 VALOR_LIQUIDADO2_E"
        " FROM korva_fin.titulo_pagar T JOIN korva.config_korva K ON 1 = 1"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL")
        .arg(pagoPorFatura, estrangeira("K.MOEDA_ESTRANGEIRA1", ":MI1"), estrangeira("K.MOEDA_ESTRANGEIRA2", ":MI2"));
}

} // namespace

HistoricoPagamento::HistoricoPagamento(Query& baixas, Query& resumo) : m_baixas(baixas), m_resumo(resumo) {}

QString HistoricoPagamento::sqlBaixas()
{
    // Built once, on the first call, and kept for the life of the program. abreBaixas compares the
    // dataset's text with it, so it must stay free of any filter.
    static const QString sql = sqlHistoricoPagamentoTitulo();
    return sql;
}

QString HistoricoPagamento::sqlResumo()
{
    static const QString sql = sqlTotaisPagosPorMoeda();
    return sql;
}

// The callbacks capture the datasets and not this object, so they need the datasets to live but
// not the HistoricoPagamento. Formatting in afterOpen puts the masks back when the history is
// reopened with another filter.
void HistoricoPagamento::prepara()
{
    Query& b = m_baixas;
    b.setSql(sqlBaixas());
    b.afterOpen = [&b](platform::db::Dataset&) {
        formataColunas(b, {"ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "DESCONTO_DIARIO", "VALOR_ABERTO", "VALOR_COTACAO"},
                QStringLiteral("##,###,##0.00"));
        formataColunas(b, {"VALOR_LIQUIDADO"}, QStringLiteral("##,###,##0.00"));
    };
    Query& r = m_resumo;
    r.setSql(sqlResumo());
    r.afterOpen = [&r](platform::db::Dataset&) {
        formataColunas(r, {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"}, QStringLiteral(",0.00"));
    };
}

// `filtro` is appended to a finished WHERE condition, so it has to begin with its own AND, as the
// one in valorBaixado does. It may name columns of P, of the title T or of the joined movement.
void HistoricoPagamento::abreBaixas(double chave, const QDateTime& hoje, const QString& filtro)
{
    Query& b = m_baixas;
    b.close();
    // An earlier filter has replaced the mark. Without restoring the text, the old condition would
    // stay and the new one would find no place to go.
    if (b.sql().text() != sqlBaixas()) b.setSql(sqlBaixas());
    // With no filter the mark remains in the text, where the database reads it as an empty
    // comment.
    if (!filtro.isEmpty()) SubstituiTextoSQL(b, QStringLiteral("/*FILTRO*/"), filtro);
    b.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(chave);
    b.paramByName(QStringLiteral("HOJE")).setValue(hoje);
    b.open();
}

// Adds VALOR_BRUTO, so interest and discount do not count. A reversed payment of 200 comes as +200
// and its reversal as -200, which leaves a direct payment of 500 at 500. The loop ends past the
// last row, so to show the full history afterwards call abreBaixas again.
double HistoricoPagamento::valorBaixado(double chave, const QDateTime& hoje)
{
    abreBaixas(chave, hoje, QStringLiteral(" AND P.ID_TITULO_PAGAR_MODALIDADE IS NULL"));
    Query& b = m_baixas;
    double baixado = 0;
    for (b.first(); !b.eof(); b.next()) {
        const double bruto = b.fieldByName(QStringLiteral("VALOR_BRUTO")).asFloat();
        baixado += b.fieldByName(QStringLiteral("ESTORNO")).asInteger() != 0 ? -bruto : bruto;
    }
    return baixado;
}

// Works with two queries of its own, so it can run while the history and the totals are open
// without moving their cursors.
MoedasHistorico HistoricoPagamento::moedas(double chave) const
{
    MoedasHistorico m;
    Query c;
    c.setSql(QStringLiteral(
        "SELECT NVL(K.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL,"
        " (SELECT I.CIFRA FROM korva_fin.indice I WHERE I.CODIGO_INDICE = K.MOEDA_NACIONAL) CIFRA_NACIONAL,"
        " (SELECT I.CIFRA FROM korva_fin.indice I WHERE I.CODIGO_INDICE = K.MOEDA_ESTRANGEIRA1) CIFRA_ESTRANGEIRA1"
        " FROM korva.config_korva K"));
    c.open();
    // Returns with `lida` false, on which linhasMoeda shows nothing.
    if (c.isEmpty()) return m;
    m.lida = true;
    m.contaMoedaInternacional = c.fieldByName(QStringLiteral("CONTA_MOEDA_INTERNACIONAL")).asInteger();
    m.cifraNacional = c.fieldByName(QStringLiteral("CIFRA_NACIONAL")).asString();
    m.cifraEstrangeira1 = c.fieldByName(QStringLiteral("CIFRA_ESTRANGEIRA1")).asString();
    Query p;
    // A payment without a currency takes the title's. The -1 stands in for a missing national
    // currency, since <> NULL would reject the rows. The sort goes by movement first, then date
    // and key, and so decides which foreign currency becomes the first one.
    p.setSql(QStringLiteral(
        "SELECT NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) MOEDA, I.CIFRA FROM korva_fin.pagamento_titulo P"
        " JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR"
        " LEFT JOIN korva_fin.indice I ON I.CODIGO_INDICE = NVL(P.CODIGO_INDICE, T.CODIGO_INDICE)"
        " WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL"
        " AND NVL(P.CODIGO_INDICE, T.CODIGO_INDICE) <> NVL((SELECT MAX(K.MOEDA_NACIONAL) FROM korva.config_korva K), -1)"
        " ORDER BY P.SEQUENCIAL_MOVIMENTO, P.DATA_PAGAMENTO, P.ID_PAGAMENTO_TITULO"));
    p.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(chave);
    p.open();
    for (p.first(); !p.eof(); p.next()) {
        const QVariant moeda = p.fieldByName(QStringLiteral("MOEDA")).value();
        const QString cifra = p.fieldByName(QStringLiteral("CIFRA")).asString();
        // Payments in USD, USD, EUR and GBP give USD and EUR: the repeat is skipped, the first
        // different currency fills the second place and ends the loop.
        if (m.moedaInternacional1.isNull()) {
            m.moedaInternacional1 = moeda;
            m.cifraInternacional1 = cifra;
        } else if (moeda.toLongLong() != m.moedaInternacional1.toLongLong()) {
            m.moedaInternacional2 = moeda;
            m.cifraInternacional2 = cifra;
            break;
        }
    }
    return m;
}

// Expects the statement from prepara, since it does not set the text itself. A title without
// foreign payments passes null for both currencies, and those parts of the totals then come to 0.
void HistoricoPagamento::abreResumo(double chave, const MoedasHistorico& m)
{
    Query& r = m_resumo;
    r.close();
    r.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(chave);
    r.paramByName(QStringLiteral("MI1")).setValue(m.moedaInternacional1);
    r.paramByName(QStringLiteral("MI2")).setValue(m.moedaInternacional2);
    r.open();
}

// VALOR_ABERTO depends on the title and the day alone, so it is the same on each row and the
// cursor's place does not matter. The history must have been opened for this title first.
QString HistoricoPagamento::emAberto(const Field& valorAtualizado) const
{
    return m_baixas.isEmpty() ? valorAtualizado.displayText() : m_baixas.fieldByName(QStringLiteral("VALOR_ABERTO")).displayText();
}

LinhasMoedaHistorico HistoricoPagamento::linhasMoeda(const MoedasHistorico& m)
{
    LinhasMoedaHistorico l;
    if (!m.lida) return l;
    const auto linha = [](const QString& cifra) { return LinhasMoedaHistorico::Linha{true, QStringLiteral("Liquidado (%1) ").arg(cifra)}; };
    l.moedaNacional = QStringLiteral("Moeda Nacional (%1) ").arg(m.cifraNacional);
    const bool pagoEmEstrangeira = !m.moedaInternacional1.isNull();
    // The installation has no foreign currency and the title was not paid in one, so the national
    // label stands alone.
    if (m.cifraEstrangeira1.isEmpty() && m.contaMoedaInternacional == 0 && !pagoEmEstrangeira) return l;
    // Nothing paid in a foreign currency yet: the line shows the installation's own symbol. With
    // contaMoedaInternacional 1 this is skipped and, as the title has no foreign currency to name,
    // no foreign line shows.
    if (m.contaMoedaInternacional != 1 && !pagoEmEstrangeira) {
        l.estrangeira1 = linha(m.cifraEstrangeira1);
        return l;
    }
    // Once paid in a foreign currency the title's symbols win over the installation's. Payments in
    // EUR and then GBP give the suffix " (EUR) " and the lines "Liquidado (EUR) " and "Liquidado
    // (GBP) ".
    if (pagoEmEstrangeira) {
        l.sufixoMoedaEstrangeira = QStringLiteral(" (%1) ").arg(m.cifraInternacional1);
        l.estrangeira1 = linha(m.cifraInternacional1);
    }
    if (!m.moedaInternacional2.isNull()) l.estrangeira2 = linha(m.cifraInternacional2);
    return l;
}

} // namespace payables
