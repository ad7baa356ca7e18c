// Stored routines the incoming-invoice prints call: the nature of operation, the ICMS base
// and value, the ICMS rate and the IPI value of an invoice (korva_mat.F_NATUREZA_OPERACAO,
// F_BASE_ICMS, F_VALOR_ICMS, F_ALIQUOTA_ICMS, F_VALOR_IPI), and the
// approval level of a purchase order (korva_mat.Tipo_Alcada, Sequencial_Alcada) that the
// materials receipt reads; the amount in Spanish and English words (korva.extenso_espanhol,
// korva.extenso_ingles) and the
// titles of a VAT-withholding receipt that the invoice-form layouts print.
#include "bizdb/routines/Routines.h"

#include <QStringList>

#include <cmath>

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

// A number of 1 to 999 in Spanish words; `apocope` shortens a final "uno" before a noun
// ("un mil" is never said: the caller writes "mil"; "veintiún mil", "treinta y un millones").
QString centenaEspanhol(int n, bool apocope)
{
    static const char* const unidades[] = {"", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez",
                                           "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete", "dieciocho",
                                           "diecinueve", "veinte", "veintiuno", "veintidós", "veintitrés", "veinticuatro",
                                           "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
    static const char* const dezenas[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
    static const char* const centenas[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                                           "seiscientos", "setecientos", "ochocientos", "novecientos"};
    if (n == 100)
        return QStringLiteral("cien");
    QStringList partes;
    if (n >= 100)
        partes << QString::fromUtf8(centenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 30)
        partes << QString::fromUtf8(dezenas[resto / 10]) + (resto % 10 ? QStringLiteral(" y ") + QString::fromUtf8(unidades[resto % 10]) : QString());
    else if (resto > 0)
        partes << QString::fromUtf8(unidades[resto]);
    QString t = partes.join(QLatin1Char(' '));
    if (apocope) {
        if (t.endsWith(QStringLiteral("veintiuno")))
            t = t.left(t.size() - 3) + QStringLiteral("ún");
        else if (t.endsWith(QStringLiteral("uno")))
            t.chop(1);
    }
    return t;
}

// A whole number of 1 to 999 999 in Spanish words.
QString milharEspanhol(qint64 n, bool apocope)
{
    const int milhares = int(n / 1000);
    const int resto = int(n % 1000);
    QString t;
    if (milhares > 0)
        t = milhares == 1 ? QStringLiteral("mil") : centenaEspanhol(milhares, true) + QStringLiteral(" mil");
    if (resto > 0)
        t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + centenaEspanhol(resto, apocope);
    return t;
}

// A whole number in Spanish words, the long scale ("mil millones" for 10^9).
QString inteiroEspanhol(qint64 n, bool apocope)
{
    if (n == 0)
        return QStringLiteral("cero");
    const qint64 milhoes = n / 1000000;
    const qint64 resto = n % 1000000;
    QString t;
    if (milhoes > 0)
        t = milhoes == 1 ? QStringLiteral("un millón") : inteiroEspanhol(milhoes, true) + QStringLiteral(" millones");
    if (resto > 0)
        t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + milharEspanhol(resto, apocope);
    return t;
}

// A number of 1 to 999 in English words ("one hundred five", "forty-two").
QString centenaIngles(int n)
{
    static const char* const unidades[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                                           "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
                                           "eighteen", "nineteen"};
    static const char* const dezenas[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    QStringList partes;
    if (n >= 100)
        partes << QString::fromLatin1(unidades[n / 100]) + QStringLiteral(" hundred");
    const int resto = n % 100;
    if (resto >= 20)
        partes << QString::fromLatin1(dezenas[resto / 10]) + (resto % 10 ? QStringLiteral("-") + QString::fromLatin1(unidades[resto % 10]) : QString());
    else if (resto > 0)
        partes << QString::fromLatin1(unidades[resto]);
    return partes.join(QLatin1Char(' '));
}

// A whole number in English words, the short scale (thousand, million, billion, trillion).
QString inteiroIngles(qint64 n)
{
    if (n == 0)
        return QStringLiteral("zero");
    static const struct {
        qint64 valor;
        const char* nome;
    } escalas[] = {{1000000000000LL, " trillion"}, {1000000000LL, " billion"}, {1000000, " million"}, {1000, " thousand"}, {1, ""}};
    QStringList partes;
    for (const auto& e : escalas) {
        const qint64 q = n / e.valor;
        n %= e.valor;
        if (q > 0)
            partes << (q >= 1000 ? inteiroIngles(q) : centenaIngles(int(q))) + QString::fromLatin1(e.nome);
    }
    return partes.join(QLatin1Char(' '));
}

} // namespace

void registerImpressaoNotaEntrada(Connection& conn)
{
    // Rule: (value) the amount in English words: the whole part in words (the short scale,
    // "forty-two", "one hundred five"), then, when it has cents, " and NN/100"; the sign is
    // dropped; null gives null.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva.extenso_ingles"), {}, true, true}, [](RoutineCall& c) -> QVariant {
        const QVariant v = arg(c, 0);
        if (!v.isValid() || v.isNull())
            return {};
        const qint64 centavos = qRound64(std::abs(v.toDouble()) * 100.0);
        QString t = inteiroIngles(centavos / 100);
        if (centavos % 100)
            t += QStringLiteral(" and %1/100").arg(int(centavos % 100), 2, 10, QLatin1Char('0'));
        return t;
    });
    // Rule: (value) the amount in Spanish words: the whole part in words (the long scale:
    // "mil millones" for a thousand million; "un" before "mil" and "millón"), then, when it
    // has cents, " con NN/100"; the sign is dropped; null gives null.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva.extenso_espanhol"), {}, true, true}, [](RoutineCall& c) -> QVariant {
        const QVariant v = arg(c, 0);
        if (!v.isValid() || v.isNull())
            return {};
        const qint64 centavos = qRound64(std::abs(v.toDouble()) * 100.0);
        QString t = inteiroEspanhol(centavos / 100, false);
        if (centavos % 100)
            t += QStringLiteral(" con %1/100").arg(int(centavos % 100), 2, 10, QLatin1Char('0'));
        return t;
    });
    // Rule: (relationship) the titles a VAT-withholding receipt covers: their NUMERO_TITULO
    // in the order of the titles' keys, joined with ", "; null for a receipt without titles.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_comprovante_retencao_iva.retorna_titulos_comprovante"), {}, true,
                                     false},
                         [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, QStringLiteral(
            "SELECT LISTAGG(t.numero_titulo, ', ') WITHIN GROUP (ORDER BY t.sequencial_titulo_pagar)"
            "  FROM korva_fis.comprovante_retencao_iva_tit r"
            "  JOIN korva_fin.titulo_pagar t ON t.sequencial_titulo_pagar = r.sequencial_titulo_pagar"
            " WHERE r.id_relacionamento_retencao_iva = :1"), {arg(c, 0)});
    });
    // Rule: the nature-of-operation code of an invoice is its main item's
    // CODIGO_NATUREZA_OPERACAO (the item of largest total; the first typed among equals);
    // null for an invoice without items.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.f_natureza_operacao"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        return primeiroValor(c, itemPrincipal.arg(QStringLiteral("codigo_natureza_operacao")), {arg(c, 0)});
    });
    // The code whose name the forms print, korva_mat.NATUREZA_DEVOLUCAO, is the NF-e text's
    // routine (routines/EdocExportacao.cpp): one rule for both.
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
