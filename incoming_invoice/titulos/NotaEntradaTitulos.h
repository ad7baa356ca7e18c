#pragma once
// The payable titles of an invoice without widgets: what is still to be titled, the
// withheld taxes, the collecting place and the supplier of the titles, the carrier's
// automatic freight instalments and the advances offset against the invoice.
//
//   const nota_entrada::SaldoTitulos s = nota_entrada::SaldoParaTitulos(conn, nota);
//   if (!s.aviso.isEmpty()) return dialogs().warning(s.aviso);
//   if (s.valorTitulos() <= 0) return;                 // covered: nothing to generate
#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace nota_entrada {

struct SaldoTitulos {
    double total = 0;        // VALOR_TOTAL of the invoice
    double compensado = 0;   // advances and other titles already offset (korva_mat.vencimentos_nota)
    double restante = 0;     // total - compensado
    double retido = 0;       // withheld taxes that the supplier's titles do not pay
    QString aviso;           // the refusal (zero total, offsets above the total)
    // What the titles of the invoice carry: the remainder less the withheld taxes, both
    // rounded to the cent (0 or less: nothing is generated).
    double valorTitulos() const;
};

SaldoTitulos SaldoParaTitulos(platform::db::Connection& conn, qint64 nota);

// The collecting place of the invoice's titles: the finance parameter of the session
// company, else the user's collecting place for the invoice's company, else the session
// company.
QVariant LocalCobrancaTitulos(platform::db::Connection& conn, const QVariant& empresaAtual,
                              const QVariant& empresaNota, const QString& usuario);

// The supplier code of the titles: the invoice's supplier, or the client of a return when
// its entity is also a supplier (entity type 3); null with `erro` set otherwise.
QVariant FornecedorDosTitulos(platform::db::Connection& conn, const QVariant& fornecedor, const QVariant& cliente,
                              QString* erro);

struct ParcelaFrete {
    int numero = 0;
    double percentual = 0;
    int dias = 0;
};

struct RegraFrete {
    bool geraAutomatico = false;   // freight category, a carrier with a rule, the setting on
    QString criterio = QStringLiteral("T");
    int ultima = 0;
    QList<ParcelaFrete> parcelas;  // empty: one title of the whole amount on the entry date
};

RegraFrete LeRegraFrete(platform::db::Connection& conn, qint64 nota);

// The value of each freight instalment: each a share of `restante` rounded to the cent,
// the last the remainder; the withheld taxes are shared the same way, so the values add
// up to restante - retido.
QList<double> ValoresParcelasFrete(const QList<ParcelaFrete>& parcelas, int ultima, double restante, double retido);

struct PedidoFrete {
    qint64 nota = 0;
    QVariant fornecedor;        // supplier of the titles
    QVariant empresaLocal;      // collecting place
    QString usuario;            // the session user (species rights)
    double restante = 0;
    double retido = 0;
};

// Writes the freight instalments of the invoice in one transaction: titles, their cost
// lines and, with the approval criterion 'S', the first one approved. The refusal comes
// back as the user's message with nothing written; a database error rolls back and is
// raised again. Returns the keys written.
QList<qint64> GeraTitulosFrete(platform::db::Connection& conn, const PedidoFrete& pedido, QString* erro);

// Links the chosen advance titles to the invoice: each must be settled (the refusal names
// the first one that is not; those linked before it stay linked). Each link also records
// the offset (korva_mat.vencimentos_nota): the advance's open value, at most what the
// invoice still has to title, so that the titles added afterwards carry only the rest.
QString VinculaAdiantamentos(platform::db::Connection& conn, qint64 nota, const QList<qint64>& titulos);

// The SQL of the advance and contract titles that may be offset against the invoice of a
// supplier's CNPJ and company (parameters CGC_FORNECEDOR, CODIGO_EMPRESA).
QString SqlTitulosAdiantamento();

// The SQL of the invoice's titles (parameter SEQUENCIAL_NOTA_ENTRADA): its own titles and
// those offset through korva_mat.vencimentos_nota, by due date.
QString SqlTitulosDaNota();

// The due date a payment condition proposes for the invoice's title, empty when none:
// - compra: the payment schedule (korva_mat.pagamento_compra) of the purchase processes and
//   supplier of the purchase orders the invoice delivered, each at the invoice's emission
//   plus its payment form's days, by the schedule's own due date, not before the emission;
//   without one, the emission plus the company's minimum term when that is above 0;
// - otherwise: the sales orders stored under key 70 of korva.clausula_in, the emission
//   plus the days of their payment condition's instalments, fewest days first.
QDate VencimentoCondicaoPagamento(platform::db::Connection& conn, qint64 nota, bool compra);

// The sales orders (their keys) of the invoice's occurrence bulletin (a return), empty when
// it has none.
QList<qint64> PedidosDoBoletim(platform::db::Connection& conn, qint64 nota);
// Whether the invoice delivered purchase orders.
bool TemOrdemCompraEntregue(platform::db::Connection& conn, qint64 nota);

// The contractual discount (percent) of the invoice's title: the highest of the items of
// its bulletin's sales orders, when the company grants it
// (korva_mat.parametro_materiais.gera_desc_tit_acordo_comercial = 1); else 0.
double DescontoContratual(platform::db::Connection& conn, qint64 nota);

// The cost row of an invoice's title saved at once: the company's cost object, the expense
// account of the first delivered purchase order that has one, and the order's share of the
// invoice (order total in the invoice's currency / invoice total) of the title's value.
// Only from the cost system's start date (Data_Sistema_Custo_NE) on, for an invoice with a
// total; at most one row. True when written.
bool GravaCustoTituloDaNota(platform::db::Connection& conn, qint64 nota, qint64 titulo);

} // namespace nota_entrada
