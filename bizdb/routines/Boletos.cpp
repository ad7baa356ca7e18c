// Stored routines of the boletos of receivable titles: the own number (nosso número) of a
// title, its open and updated values, and the beneficiary code as the remittance files write it.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"
#include "platform/db/OracleDate.h"

#include <QDateTime>

#include <cmath>

namespace bizdb::routines {

using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Digits of the own number each bank's boleto layout carries (prefix included). The one
// table of these lengths: the numbering below pads to it and the boleto road asks it through
// korva_fin.pkg_titulo_receber.tamanho_nosso_numero.
int tamanhoNossoNumero(int banco)
{
    switch (banco) {
    case 1: return 17;     // 7-digit agreement followed by a 10-digit sequence
    case 104: return 17;
    case 237: case 107: case 741: return 11;
    case 341: return 8;
    case 756: return 7;
    case 33: return 12;
    default: return 10;
    }
}


// An amount in Portuguese words, as cheques and duplicatas print it.
QString centenaPorExtenso(int n)
{
    static const char* const unidades[] = {"", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez",
                                           "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
    static const char* const dezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
    static const char* const centenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos", "seiscentos",
                                           "setecentos", "oitocentos", "novecentos"};
    if (n == 100) return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100) partes << QString::fromUtf8(centenas[n / 100]);
    const int resto = n % 100;
    if (resto >= 20) {
        partes << QString::fromUtf8(dezenas[resto / 10]);
        if (resto % 10) partes << QString::fromUtf8(unidades[resto % 10]);
    } else if (resto > 0) {
        partes << QString::fromUtf8(unidades[resto]);
    }
    return partes.join(QStringLiteral(" e "));
}

QString inteiroPorExtenso(qint64 n)
{
    if (n == 0) return QStringLiteral("zero");
    struct Grupo { qint64 valor; const char* singular; const char* plural; };
    const Grupo grupos[] = {{1000000000LL, "bilhão", "bilhões"}, {1000000, "milhão", "milhões"}, {1000, "mil", "mil"}, {1, "", ""}};
    QStringList partes;
    QList<int> valores;
    for (const Grupo& g : grupos) {
        const int q = int(n / g.valor);
        n %= g.valor;
        if (q == 0) continue;
        QString texto = (g.valor == 1000 && q == 1) ? QString() : centenaPorExtenso(q);
        if (g.valor > 1)
            texto = (texto.isEmpty() ? QString() : texto + QLatin1Char(' ')) + QString::fromUtf8(q == 1 ? g.singular : g.plural);
        partes << texto;
        valores << q;
    }
    // A group joins the one before it with " e " when it is under a hundred or a round
    // hundred ("mil e cem", "dois mil e cinquenta"), else with ", " ("mil, duzentos e trinta").
    QString r = partes.first();
    for (int i = 1; i < partes.size(); ++i)
        r += (valores[i] < 100 || valores[i] % 100 == 0 ? QStringLiteral(" e ") : QStringLiteral(", ")) + partes[i];
    return r;
}

QString valorPorExtenso(double valor)
{
    const qint64 centavosTotal = qRound64(std::abs(valor) * 100.0);
    const qint64 inteiro = centavosTotal / 100;
    const int centavos = int(centavosTotal % 100);
    QString r;
    if (inteiro > 0) {
        r = inteiroPorExtenso(inteiro);
        const bool redondoMilhao = inteiro >= 1000000 && inteiro % 1000000 == 0;
        r += redondoMilhao ? QStringLiteral(" de reais") : inteiro == 1 ? QStringLiteral(" real") : QStringLiteral(" reais");
    }
    if (centavos > 0) {
        if (!r.isEmpty()) r += QStringLiteral(" e ");
        r += centenaPorExtenso(centavos) + (centavos == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    return r.isEmpty() ? QStringLiteral("zero real") : r;
}

} // namespace

void registerBoletos(platform::db::Connection& conn)
{
    // Rule: (title) gives the title its own number. A title that has one keeps it (a lone "."
    // is the mark of a title still without one, as the registration platform's road reads it). Otherwise
    // the counter of its bank (banco.tipo_numeracao_boleto 'B' or null: banco.numero_boleto)
    // or of its account ('C': conta_corrente.numero_boleto; the title's account, else the
    // bank's default one) goes up by one in the caller's transaction — the UPDATE holds the
    // write lock until the caller commits, so two users never get the same value — and the
    // number is the account's PREFIXO_BOLETO followed by the counter, zero-filled to the
    // length of the bank's layout (tamanho_nosso_numero below). A counter beyond the account's NOSSO_NUMERO_FIM is refused
    // (ORA-20601) before anything is written: the bank would refuse a number outside its range.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_receber.geranossonumero"), {ParamDirection::In}, false, false},
                         [](RoutineCall& c) -> QVariant {
        auto& db = c.connection;
        const QVariant titulo = arg(c, 0);
        auto st = db.prepare(QStringLiteral(
            "SELECT t.numero_titulo_banco, t.codigo_banco, NVL(t.sequencial_conta_corrente, b.sequencial_conta_corrente),"
            "       NVL(b.tipo_numeracao_boleto, 'B')"
            "  FROM korva_fin.titulo_receber t LEFT JOIN korva_fin.banco b ON b.codigo_banco = t.codigo_banco"
            " WHERE t.sequencial_titulo_receber = :1"));
        st->bind(0, titulo);
        st->execute();
        if (!st->next())
            throw Error(QStringLiteral("ORA-20600: Título a receber %1 não encontrado.").arg(titulo.toString()));
        const QString atualNumero = st->asString(0).trimmed();
        if (!atualNumero.isEmpty() && atualNumero != QLatin1String("."))
            return {};
        const QVariant banco = st->value(1), conta = st->value(2);
        const QString tipo = st->asString(3);
        if (nulo(banco))
            throw Error(QStringLiteral("ORA-20600: O título %1 não está relacionado a nenhum banco.").arg(titulo.toString()));
        st.reset();

        QString prefixo;
        QVariant fim;
        if (!nulo(conta)) {
            auto cc = db.prepare(QStringLiteral("SELECT prefixo_boleto, nosso_numero_fim FROM korva_fin.conta_corrente"
                                                " WHERE sequencial_conta_corrente = :1"));
            cc->bind(0, conta);
            cc->execute();
            if (cc->next()) {
                prefixo = cc->asString(0).trimmed();
                fim = cc->value(1);
            }
        }
        const bool porConta = tipo == QLatin1String("C");
        if (porConta && nulo(conta))
            throw Error(QStringLiteral("ORA-20600: O título %1 não tem conta corrente para numerar o boleto.").arg(titulo.toString()));
        const QString atual = porConta
            ? QStringLiteral("SELECT NVL(numero_boleto, 0) FROM korva_fin.conta_corrente WHERE sequencial_conta_corrente = :1")
            : QStringLiteral("SELECT NVL(numero_boleto, 0) FROM korva_fin.banco WHERE codigo_banco = :1");
        const QVariant chave = porConta ? conta : banco;
        const qint64 proximo = db.scalar(atual, {chave}).toLongLong() + 1;
        if (!nulo(fim) && proximo > fim.toLongLong())
            throw Error(QStringLiteral("ORA-20601: A faixa de nosso-número acabou (limite %1). Entre em contato com o banco para obter uma nova faixa.")
                            .arg(fim.toLongLong()));
        db.execute(porConta ? QStringLiteral("UPDATE korva_fin.conta_corrente SET numero_boleto = :1 WHERE sequencial_conta_corrente = :2")
                            : QStringLiteral("UPDATE korva_fin.banco SET numero_boleto = :1 WHERE codigo_banco = :2"),
                   {proximo, chave});
        const int tamanho = std::max<int>(tamanhoNossoNumero(banco.toInt()) - int(prefixo.size()), 1);
        const QString numero = prefixo + QString::number(proximo).rightJustified(tamanho, QLatin1Char('0'));
        db.execute(QStringLiteral("UPDATE korva_fin.titulo_receber SET numero_titulo_banco = :1 WHERE sequencial_titulo_receber = :2"),
                   {numero, titulo});
        return {};
    });

    // Rule: (bank code) the digits of the bank's own number (prefix included): 17 for banks 1
    // and 104, 11 for 237 and the banks printing on its layout (107, 741), 8 for 341, 7 for
    // 756, 12 for 33, 10 otherwise.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_receber.tamanho_nosso_numero"), {}, true, true},
                         [](RoutineCall& c) -> QVariant {
        const QVariant banco = arg(c, 0);
        return nulo(banco) ? QVariant() : QVariant(tamanhoNossoNumero(banco.toInt()));
    });

    // Rule: (title, date) the open value of a receivable title: its value while it is not
    // settled (data_baixa null), 0 after; the date does not change it (no partial receipts
    // are kept here).
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_receber.valor_aberto"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        return c.connection.scalar(QStringLiteral("SELECT CASE WHEN data_baixa IS NULL THEN valor ELSE 0 END"
                                                  "  FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = :1"),
                                   {arg(c, 0)});
    });

    // Rule: (title, date) the value of an open title paid on that date: when the date is
    // after the due date, the value plus the fine (MULTA % of the value) and the daily
    // interest (MORA_DIARIA per day late), rounded to the cent; on or before it, the value.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_titulo_receber.valor_atualizado"), {}, true, false},
                         [](RoutineCall& c) -> QVariant {
        auto st = c.connection.prepare(QStringLiteral(
            "SELECT valor, data_vencimento, NVL(multa, 0), NVL(mora_diaria, 0), data_baixa"
            "  FROM korva_fin.titulo_receber WHERE sequencial_titulo_receber = :1"));
        st->bind(0, arg(c, 0));
        st->execute();
        if (!st->next())
            return {};
        const double valor = st->asDouble(0);
        if (!nulo(st->value(4)))
            return 0.0;
        const QDate vencimento = platform::db::asDate(st->value(1)).date();
        const QDate data = platform::db::asDate(arg(c, 1)).date();
        if (!vencimento.isValid() || !data.isValid() || data <= vencimento)
            return valor;
        const qint64 dias = vencimento.daysTo(data);
        return std::round((valor + valor * st->asDouble(2) / 100.0 + st->asDouble(3) * double(dias)) * 100.0) / 100.0;
    });

    // Rule: (value) the amount in words, reais and centavos: a group of thousands joins the one
    // before it with " e " when it is under a hundred or a round hundred, else with ", "
    // (1234.78: "mil, duzentos e trinta e quatro reais e setenta e oito centavos"; 1100: "mil e
    // cem reais"); a round million takes "de reais"; null gives null.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva.extenso"), {}, true, true}, [](RoutineCall& c) -> QVariant {
        const QVariant v = arg(c, 0);
        if (nulo(v)) return {};
        return valorPorExtenso(v.toDouble());
    });

    // Rule: (bank, code and digit) the beneficiary code as the remittance files and the
    // boleto print it: the digits with the last one apart after a "-" ("1234567-8"); a
    // single digit or no digit comes back as given. The bank does not change it here.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fin.pkg_remessa.formata_codigo_cedente"), {}, true, true},
                         [](RoutineCall& c) -> QVariant {
        const QString texto = arg(c, 1).toString().trimmed();
        QString digitos;
        for (QChar ch : texto)
            if (ch.isDigit()) digitos += ch;
        if (digitos.size() < 2)
            return texto;
        return digitos.left(digitos.size() - 1) + QLatin1Char('-') + digitos.right(1);
    });
}

} // namespace bizdb::routines
