#pragma once
// Invoices made for the print tests in the test database: a header of company 1 with the
// entity the Velmora forms print (its customer record), the items, titles, carrier and
// texts a case asks for, and the fixed dates and time the golden pages hold.
#include "printing/ImpressaoNotaEntrada.h"

#include "platform/db/Connection.h"

#include <QString>

namespace korva::test::impressao {

struct NotaPedida {
    int itens = 1;
    int titulos = 0;
    bool transportadora = true;
    bool cpf = false;                  // the supplier is a person (CPF) instead of a company (CNPJ)
    bool textosLongos = false;         // a long name, long item descriptions, three observation pieces
    QString observacoes = {};
    bool zeroNoPrimeiroItem = false;   // the first item's quantity, unit value and total are 0
    int empresa = 1;
    double valorTotal = 0;             // the invoice total when given (the amount in words), else the items'
    QString usoInterno = {};           // "I": printed before
    int servicos = 0;                  // service items (material 1011) after the products
    bool remetenteExterior = false;    // the sender is a customer record of state EX
    double valorTitulo = 0;            // each title's value when given, else the total split
    int imprimeTipoNota = -1;          // the company's IMPRIME_TIPO_NOTA when given
    bool estoque = false;              // each item names a stock lot with its stock-account row
};

// Creates the invoice and returns its SEQUENCIAL_NOTA_ENTRADA.
double criaNota(platform::db::Connection& c, const NotaPedida& pedido);
// The context the print reads, with the clock's time and the invoice number replaced by fixed
// ones (7001; a number found for a first print, 7002).
::impressao::ContextoImpressao contextoFixo(const ::impressao::Leiaute& l, double sequencial);
// USO_INTERNO of the invoice as another connection sees it (committed only).
QString marcaGravada(platform::db::Connection& outra, double sequencial);

} // namespace korva::test::impressao
