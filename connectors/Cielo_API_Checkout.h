#pragma once
// Card payment of one sales order through the checkout service: the order gets a payment
// link, the customer pays (the card is pre-authorised), and once the order is invoiced the
// company captures the authorised amount, limited to the invoice's titles. Every answer is
// recorded on the order (korva_ven.pedido: id_link, url_link, order_number_link, situacao,
// cartao_situacao) and in its card-transaction history (korva_ven.historico_transacao_cartao).
//
// The order's charge species (korva_fin.especie_cobranca, tipo_integracao_api 1) names the
// integration API; its resources ("CriarLinkPagamento", ..., "Token") give the paths. Every
// call goes through BrivantoCheckout_API_Conn and is logged there; a resource that is not
// configured skips the call (and the result is "OK").
//
//   TCieloCheckout checkout;
//   QString retorno;
//   const QString r = checkout.CapturarTransacao(u"7101"_s, retorno);   // "OK" or the reason
#include <QString>

namespace Cielo_API_Checkout {

// Checkout status code of a status text (ASCII letters in any case): PENDENTE/PENDING 1,
// PAGO/PAID 2, NEGADO/DENIED 3, EXPIRADO/EXPIRED 4, CANCELADO/CANCELED/ANULADO/VOIDED 5,
// NÃO FINALIZADO/NOT FINISHED 6, AUTORIZADO/AUTHORIZED 7, CHARGEBACK 8, anything else 0.
int CodigoStatusCielo(const QString& status);

// The order query behind every operation (parameter :SEQUENCIAL_PEDIDO, one row per order):
// the order's link columns, its charge species, VALOR_ENVIADO, VALOR_TOTAL_NOTA and
// VALOR_TOTAL in cents, PESO in thousandths (texts of digits), DESCRICAO_PRODUTOS and
// PARCELAS, the instalments of its payment condition (of a condition of tipo_pagamento 'D',
// those whose emission-day range holds the day of the order's emission).
QString SqlPedido();

class TCieloCheckout {
public:
    // Each operation takes the order's sequencial_pedido as text, returns "OK" or the message
    // of the failure, never raises, and leaves the service's reply in AJsonRetorno.
    QString CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno);
    QString ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno);
    // Captures (or voids) the authorised amount; when the invoice's titles add up to less
    // than what was sent, only their amount ("?amount=" in cents).
    QString CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno);
    QString CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno);

    // The text value of the first member called value (any case, names trimmed), searched
    // depth first through objects and the first element of arrays; empty when there is none
    // or the text is not a JSON object. Characters outside ASCII become "?" first.
    static QString getCamposJsonString(const QString& json, const QString& value);

    // True when the order has pre-authorisation rows (operacao 'A') and the latest of their
    // validities (the order's delivery date when none is set) is not before the database's
    // current date and time.
    static bool AutorizacaoVigente(const QString& AIdPedido);
};

} // namespace Cielo_API_Checkout
