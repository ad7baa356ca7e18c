#pragma once
// The net value of a payable title on a day: what paying it that day costs, with its
// charges and discounts, in the title's currency.
#include <QDate>
#include <QString>

namespace payables {

struct ValoresTitulo {
    double valor = 0;
    double abatimento = 0;
    double multa = 0;
    double moraDiaria = 0;
    double valorJuros = 0;
    double desconto = 0;
    QString tipoDesconto = QStringLiteral("%");   // "%" percent of the value, else an amount
    QDate dataDesconto;                          // discount limit date
    double descontoDiario = 0;
    double taxaBoleto = 0;
    QDate vencimentoOriginal;
    QDate dataBaixa;                             // settled when filled
};

// 0 for a settled title. Otherwise the value less the abatement, plus — when late — the
// fine and the daily interest per day late, plus the fixed interest; a due date on
// Saturday or Sunday counts as the following Monday when today is that Monday. The
// discount (until its limit date, percent or amount) and the daily discount (per day
// before the due date) are taken off: both without abatement, only the discount (or, when
// there is none, the daily discount) with an abatement. The boleto fee is added last.
// A title without original due date is never late. Nothing is rounded.
double apuraValorLiquido(const ValoresTitulo& t, const QDate& hoje);

} // namespace payables
