/*
 * Works out in one pass what a title costs on the given day, from its two arguments alone; charges
 * and discounts are computed independently and meet in the final sum, where an abatement decides
 * which discounts count.
 */
#include "payables/titulos/ValorLiquido.h"

namespace payables {

double apuraValorLiquido(const ValoresTitulo& t, const QDate& hoje)
{
    if (t.dataBaixa.isValid()) return 0.0;
    const double base = t.abatimento > 0 ? t.valor - t.abatimento : t.valor;

    double multa = 0, mora = 0;
    if (t.vencimentoOriginal.isValid()) {
        QDate vence = t.vencimentoOriginal;
        // Due on a Saturday and paid that Monday, atraso is 0 and nothing is charged; on the
        // Tuesday the date is not moved and atraso is 3.
        if (hoje.dayOfWeek() == Qt::Monday) {
            if (vence.dayOfWeek() == Qt::Saturday) vence = vence.addDays(2);
            else if (vence.dayOfWeek() == Qt::Sunday) vence = vence.addDays(1);
        }
        const qint64 atraso = vence.daysTo(hoje);
        if (atraso > 0 && t.multa > 0) multa = t.multa;
        if (atraso > 0 && t.moraDiaria > 0) mora = static_cast<double>(atraso) * t.moraDiaria;
    }
    const double juros = t.valorJuros > 0 ? t.valorJuros : 0.0;

    // A percentage is taken on the full valor, not on base: 2% of 1000 is 20 even with an
    // abatement of 100.
    double desconto = 0;
    if (t.dataDesconto.isValid() && t.dataDesconto >= hoje && t.desconto > 0)
        desconto = t.tipoDesconto == QLatin1String("%") ? t.desconto / 100.0 * t.valor : t.desconto;

    double descontoDiario = 0;
    if (t.vencimentoOriginal.isValid() && t.descontoDiario > 0) {
        const qint64 antes = hoje.daysTo(t.vencimentoOriginal);
        if (antes > 0) descontoDiario = t.descontoDiario * static_cast<double>(antes);
    }

    double soma = base + multa + mora + juros;
    if (t.abatimento <= 0) soma -= desconto + descontoDiario;
    else soma -= desconto > 0 ? desconto : descontoDiario;
    return soma + t.taxaBoleto;
}

} // namespace payables
