// Net value of a payable title on a day.
#include "payables/titulos/ValorLiquido.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using payables::ValoresTitulo;

TEST(ValorLiquido, EncargosDescontosEAbatimento)
{
    const QDate quarta(2026, 3, 4);          // a Wednesday
    const QDate segunda(2026, 3, 9);         // a Monday
    const QDate sabado(2026, 3, 7);
    struct Caso { const char* nome; std::function<void(ValoresTitulo&)> monta; QDate hoje; double esperado; };
    const Caso casos[] = {
        {"dez dias de atraso: multa e mora", [&](ValoresTitulo& t) { t.multa = 20; t.moraDiaria = 1; t.vencimentoOriginal = quarta; },
         quarta.addDays(10), 1030.0},
        {"atraso com juros fixos e tarifa", [&](ValoresTitulo& t) {
             t.multa = 20; t.moraDiaria = 1; t.vencimentoOriginal = quarta; t.valorJuros = 4; t.taxaBoleto = 2.5; },
         quarta.addDays(10), 1036.5},
        {"vence sabado, hoje segunda: em dia", [&](ValoresTitulo& t) { t.multa = 20; t.moraDiaria = 1; t.vencimentoOriginal = sabado; },
         segunda, 1000.0},
        {"vence domingo, hoje segunda: em dia", [&](ValoresTitulo& t) {
             t.multa = 20; t.moraDiaria = 1; t.vencimentoOriginal = sabado.addDays(1); }, segunda, 1000.0},
        {"vence sabado, hoje terca: tres dias", [&](ValoresTitulo& t) {
             t.multa = 20; t.moraDiaria = 1; t.vencimentoOriginal = sabado; }, segunda.addDays(1), 1023.0},
        {"sem vencimento original nunca atrasa", [&](ValoresTitulo& t) { t.multa = 20; t.moraDiaria = 1; },
         quarta, 1000.0},
        {"desconto de 5% ate hoje", [&](ValoresTitulo& t) { t.desconto = 5; t.dataDesconto = quarta; }, quarta, 950.0},
        {"desconto de 5% ate ontem", [&](ValoresTitulo& t) { t.desconto = 5; t.dataDesconto = quarta.addDays(-1); }, quarta, 1000.0},
        {"desconto em valor", [&](ValoresTitulo& t) { t.desconto = 35; t.tipoDesconto = QStringLiteral("$"); t.dataDesconto = quarta; },
         quarta, 965.0},
        {"desconto diario 5 dias antes", [&](ValoresTitulo& t) { t.descontoDiario = 2; t.vencimentoOriginal = quarta.addDays(5); },
         quarta, 990.0},
        {"desconto diario no vencimento", [&](ValoresTitulo& t) { t.descontoDiario = 2; t.vencimentoOriginal = quarta; },
         quarta, 1000.0},
        {"abatimento leva so o desconto", [&](ValoresTitulo& t) {
             t.abatimento = 100; t.desconto = 50; t.tipoDesconto = QStringLiteral("$"); t.dataDesconto = quarta;
             t.descontoDiario = 2; t.vencimentoOriginal = quarta.addDays(5); }, quarta, 850.0},
        {"abatimento sem desconto leva o diario", [&](ValoresTitulo& t) {
             t.abatimento = 100; t.descontoDiario = 2; t.vencimentoOriginal = quarta.addDays(5); }, quarta, 890.0},
        {"sem abatimento os dois descontos", [&](ValoresTitulo& t) {
             t.desconto = 50; t.tipoDesconto = QStringLiteral("$"); t.dataDesconto = quarta;
             t.descontoDiario = 2; t.vencimentoOriginal = quarta.addDays(5); }, quarta, 940.0},
        {"titulo liquidado", [&](ValoresTitulo& t) { t.multa = 20; t.vencimentoOriginal = quarta; t.dataBaixa = quarta; },
         quarta.addDays(3), 0.0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ValoresTitulo t;
        t.valor = 1000;
        c.monta(t);
        EXPECT_NEAR(payables::apuraValorLiquido(t, c.hoje), c.esperado, 1e-9);
    }
}

} // namespace
