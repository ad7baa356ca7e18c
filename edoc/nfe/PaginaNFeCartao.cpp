// The card checks of the NF-e of orders paid through the card checkout: before a send, the
// pre-authorisation of each order must still hold, be paid or authorised, and cover the
// NF-e; after the authorisation the payment is captured. A refusal is logged and keeps the
// NF-e out of the send; a failed capture is logged and the authorised NF-e stays authorised.
#include "edoc/nfe/PaginaNFe.h"

#include "connectors/Cielo_API_Checkout.h"

#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QLocale>

namespace db = platform::db;
using platform::ui::ResultColor;

namespace {

// The selected NF-e (key 1) of orders whose charge species is paid through the card checkout:
// the ones about to be sent (:autorizadas 0) or the authorised ones (1).
const QString kSqlVendasCartaoEdoc = QStringLiteral(
    "SELECT DISTINCT N.ID_NOTA_FISCAL, N.ESPECIE || ' ' || N.NUMERO_DOCUMENTO DOCUMENTO, P.SEQUENCIAL_PEDIDO,"
    "       E.TIPO_INTEGRACAO_API, N.VALOR_TOTAL"
    "  FROM KORVA_NFE.NOTA_FISCAL N"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "  JOIN KORVA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    "  JOIN KORVA_FIN.ESPECIE_COBRANCA E ON E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA AND E.TIPO = 'CT'"
    " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1) AND NVL(E.TIPO_INTEGRACAO_API, 0) = 1"
    "   AND ((:autorizadas = 0 AND NVL(N.SITUACAO, 'D') NOT IN ('A', 'C')) OR (:autorizadas = 1 AND N.SITUACAO = 'A'))"
    " ORDER BY N.ID_NOTA_FISCAL");

// The order's payments confirmed by the checkout, newest first.
const QString kSqlHistoricoCartaoEdoc = QStringLiteral(
    "SELECT ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, DATA, VIGENCIA_AUTORIZACAO, VALOR, STATUS,"
    "       CASE STATUS WHEN 1 THEN 'Pendente' WHEN 2 THEN 'Pago' WHEN 3 THEN 'Negado' WHEN 4 THEN 'Expirado'"
    "                   WHEN 5 THEN 'Cancelado' WHEN 6 THEN 'Não Finalizado' WHEN 7 THEN 'Autorizado' ELSE 'Chargeback' END"
    "       DESCRICAO_STATUS, LINK_PREAUTORIZACAO, MOTIVO, BANDEIRA, CODIGO_AUTORIZACAO, DATA_EVENTO"
    "  FROM KORVA_VEN.HISTORICO_TRANSACAO_CARTAO WHERE SEQUENCIAL_PEDIDO = :pedido AND OPERACAO = 'F'"
    " ORDER BY DATA DESC, ID_HISTORICO_TRANSACAO_CARTAO DESC");

// Formats an amount the Brazilian way whatever the workstation's locale, so 1234.5 reads
// "1.234,50" in the refusal messages. For display only: the amounts are compared as numbers.
QString valorCartaoEdoc(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

} // namespace

namespace edoc {

// Both functions hold the same TCieloCheckout through a shared_ptr, so it lives as long as any
// copy of the returned struct. The JSON each call fills in is dropped; callers see only the
// returned text, where anything but "OK" is the reason.
PaginaNFe::ClienteCheckout PaginaNFe::checkoutPadrao()
{
    auto cliente = std::make_shared<Cielo_API_Checkout::TCieloCheckout>();
    ClienteCheckout c;
    c.consultar = [cliente](const QString& pedido) {
        QString json;
        return cliente->ConsultarPagamentoCheckoutOrderNumber(pedido, json);
    };
    c.capturar = [cliente](const QString& pedido) {
        QString json;
        return cliente->CapturarTransacao(pedido, json);
    };
    return c;
}

// Returns the ids of the refused NF-e and leaves the selection as it is; retiraRecusadasCartao
// does the removal. The query yields a row per order, so an NF-e with two refused orders appears
// twice in the list.
QList<double> PaginaNFe::consultarPagamentoCartao()
{
    db::Query vendas(kSqlVendasCartaoEdoc);
    // 0 picks the NF-e still to be sent: a null situation counts as 'D' and is included, while 'A'
    // and 'C' are left out.
    vendas.paramByName(QStringLiteral("autorizadas")).setAsInteger(0);
    vendas.open();
    QList<double> recusadas;
    if (vendas.isEmpty())
        return recusadas;
    // The default client is built only once there is a card sale to check, and replaces the whole
    // struct when `consultar` is empty.
    const ClienteCheckout cliente = clienteCheckout.consultar ? clienteCheckout : checkoutPadrao();
    db::Query historico(kSqlHistoricoCartaoEdoc);
    for (vendas.first(); !vendas.eof(); vendas.next()) {
        const double id = vendas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat();
        const QString pedido = vendas.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asString();
        // Refusing does not leave the loop: the id is kept, the reason goes out in red and the
        // next order is still checked.
        auto recusa = [&](const QString& motivo) {
            recusadas << id;
            g().exibirLog(motivo, ResultColor::Red);
        };
        try {
            g().exibirLog(QStringLiteral("Integração Vendas Cartão - Consultando Pagamento ...") + vendas.fieldByName(QStringLiteral("DOCUMENTO")).asString());
            const QString r = cliente.consultar(pedido);
            if (r != QLatin1String("OK"))
                throw db::Error(r);
            // One query object serves every order, so it is closed before the new order number is
            // bound and opened again. Opening it after the checkout has answered lets it see the
            // history as it stands by then.
            historico.close();
            historico.paramByName(QStringLiteral("pedido")).setAsString(pedido);
            historico.open();
            if (historico.isEmpty())
                throw db::Error(QStringLiteral("O Pedido ") + pedido + QStringLiteral(" não possui Pré Autorização do Cartão de Crédito paga!"));
            // Only the newest history row is read, as the query sorts by date descending. Amounts
            // are compared in whole cents so that floating-point noise cannot refuse equal values:
            // 150.00 against 149.99 is 15000 > 14999 and is refused, 150.00 against 150.00 passes.
            const double total = vendas.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
            const double autorizado = historico.fieldByName(QStringLiteral("VALOR")).asFloat();
            // 2 is "Pago" and 7 "Autorizado" in the query's CASE; any other status is refused. The
            // tests run in the order expiry, status, amount, and only the first that fails is
            // logged.
            const int status = int(historico.fieldByName(QStringLiteral("STATUS")).asInteger());
            if (DataHoraServidor() > historico.fieldByName(QStringLiteral("VIGENCIA_AUTORIZACAO")).asDateTime())
                recusa(QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" expirou!"));
            else if (status != 2 && status != 7)
                recusa(QStringLiteral("A Pré Autorização do Cartão de Crédito do Pedido ") + pedido + QStringLiteral(" está com status (")
                       + historico.fieldByName(QStringLiteral("DESCRICAO_STATUS")).asString() + QStringLiteral(")"));
            else if (qRound64(total * 100) > qRound64(autorizado * 100))
                recusa(QStringLiteral("O Valor da Nota Fiscal (") + valorCartaoEdoc(total)
                       + QStringLiteral(") ultrapassa o valor Pré Autorizado no Cartão de Crédito (") + valorCartaoEdoc(autorizado) + QStringLiteral(")"));
        } catch (const db::Abort&) {
            // An Abort ends the whole check, and the refusals gathered so far are not returned.
            throw;
        } catch (const std::exception& e) {
            // An order that could not be checked counts as refused: an answer other than "OK", an
            // empty history or a failed query all keep the NF-e out of the send.
            recusa(TraduzErroPacote(QString::fromUtf8(e.what())));
        }
    }
    return recusadas;
}

// Takes the NF-e of the selection already recorded as 'A', so it must run after the send has
// stored the verdicts; one not yet marked is skipped without a message.
void PaginaNFe::capturarPagamentoCartao()
{
    db::Query vendas(kSqlVendasCartaoEdoc);
    vendas.paramByName(QStringLiteral("autorizadas")).setAsInteger(1);
    vendas.open();
    if (vendas.isEmpty())
        return;
    // Here the fallback depends on `capturar`, so a client given with only `consultar` is replaced
    // by the default for this step.
    const ClienteCheckout cliente = clienteCheckout.capturar ? clienteCheckout : checkoutPadrao();
    for (vendas.first(); !vendas.eof(); vendas.next()) {
        try {
            g().exibirLog(QStringLiteral("Integração Vendas Cartão - Atualizando valor da transação ...")
                          + vendas.fieldByName(QStringLiteral("DOCUMENTO")).asString());
            // A refused capture is raised only to reach the handler below, which logs it and goes
            // on to the next order.
            const QString r = cliente.capturar(vendas.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).asString());
            if (r != QLatin1String("OK"))
                throw db::Error(r);
            g().exibirLog(QStringLiteral("Integração Vendas Cartão - Transação OK"), ResultColor::Green);
        } catch (const db::Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The NF-e is authorised at the tax authority: it stays A, the capture is retried later.
            g().exibirLog(TraduzErroPacote(QString::fromUtf8(e.what())), ResultColor::Red);
        }
    }
}

// Meant for before the send, since it runs the checks itself. With nothing refused, `notas` is not
// touched and keeps its cursor position.
void PaginaNFe::retiraRecusadasCartao(db::Query& notas)
{
    const QList<double> recusadas = consultarPagamentoCartao();
    if (recusadas.isEmpty())
        return;
    // An id listed twice does no harm, as the second DELETE finds no row.
    for (double id : recusadas)
        db::mainConnection().execute(QStringLiteral("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = :1"), {id});
    // An open query would still hold the rows fetched before the DELETE, so it is run again and
    // placed on its first row.
    notas.close();
    notas.open();
    notas.first();
}

} // namespace edoc
