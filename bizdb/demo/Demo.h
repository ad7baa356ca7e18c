#pragma once
// Demo rows kept by subject, each called once from createDemoDatabase.
#include "platform/db/Connection.h"
#include "platform/db/PasswordDigest.h"

#include <QDate>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

namespace bizdb::demo {

// Runs the statements (UTF-8 texts) one after the other.
inline void executaLinhas(platform::db::Connection& c, std::initializer_list<const char*> linhas)
{
    for (const char* l : linhas)
        c.execute(QString::fromUtf8(l));
}

// An access key of 43 digits with its check digit (modulo 11, weights 2 to 9 from the right).
QString completaChaveAcesso(const QString& chave43);
// Invoice `numero` of company 1: a copy of the header of invoice `origem`, under the next
// sequence, without the password of the original; its access key is the original's with the
// new number and check digit.
void copiaCabecalhoNota(platform::db::Connection& c, int origem, int numero);

// Materials, fiscal classifications, tax situation codes, PIS/COFINS credits and the
// entry-tax rules of the demo companies.
void impostosEntrada(platform::db::Connection& c);

// Banks, barcode types and their field layout, the per-bank launch-form lists, suppliers'
// accounts and PIX keys, INSS payment codes, a payment instruction and a barcode reader.
void pagamentos(platform::db::Connection& c);

// Category flags, model defaults, numbering, operation codes by state, entities' countries
// and the unified chart of accounts read by the invoice editor.
void notaEntradaEditor(platform::db::Connection& c);

// SUPERVISOR: every right in the incoming-invoice list of both companies, and its login.
void supervisor(platform::db::Connection& c, const platform::db::PasswordDigest& digest);

// Title species, the dollar and its quotes, finance parameters and payable titles open,
// paid, in advance and in dollars, with cost rows, a visa, payments and occurrences.
void titulosPagar(platform::db::Connection& c);

// Units, warehouses and stock rows, the materials' names, warehouses and suppliers' codes,
// a blocked material and the categories' credit flags, read by the item editor.
void itemEntradaEditor(platform::db::Connection& c);

// Default species, withheld-tax kinds, an expense account and the carrier's instalment rule
// read by the titles of an invoice.
void titulosNota(platform::db::Connection& c);

// Occurrence kinds with their complements, an invoice attachment, a conversion, a title paid
// with the advance, cancelled payments and settlements, and a favoured party's account, read
// by the title editor's tabs.
void titulosPagarAbas(platform::db::Connection& c);
void titulosPagarCabecalho(platform::db::Connection& c);
// A supplier with an inactive entity and the payment history of the demo titles.
void titulosPagarHistorico(platform::db::Connection& c);
// A payment run that paid two titles of the feed supplier, a title paid in two runs, an
// advance partly reimbursed through a receivable title and one compensated by occurrence.
void titulosPagarTransacoes(platform::db::Connection& c);

// One shipped load (two orders of two clients, invoices, boxes traced to the slaughtered
// quarters and their farm), the trip-monitoring and traceability settings of company 1,
// notification processes with their ready-made texts and the entities' e-mail lists.
void conectores(platform::db::Connection& c);
// Boleto settings of two banks' accounts (Banco do Brasil numbering per account, Bradesco per
// bank), wallets, collection species, a customer with its address, two outgoing invoices and
// their open receivable titles.
void boletos(platform::db::Connection& c);

// Tax situations' consequences, PIS/COFINS rates and court orders, ST formats, observation
// rates and withholding tax types and processes read by the item editor's tax tabs.
void tributacaoItem(platform::db::Connection& c);

// Batch-controlled seasoning with its products and an item with batches, asset categories,
// brands, models and places, an asset acquisition invoice with its item and assets, and an
// import invoice with its declaration and additions.
void bemLoteItemEntrada(platform::db::Connection& c);

// A direct-application item with a distribution row, distribution tables (one over 100 %)
// and a supplier's trip expenses.
void distribuicaoItemEntrada(platform::db::Connection& c);

// The integration webhook API on this machine and its reclassification resource, switched off.
void integracao(platform::db::Connection& c);

// The manager settings of company 1, documents addressed to it (NF-e 4.00 and 3.10,
// CT-e 3.00 and 4.00, stored as received, one not XML) with their suppliers and events, and
// Multi-CTe rows with their parameters.
void manifestacao(platform::db::Connection& c);

// Attachments, protocol titles, suppliers' addresses, stored XML and its export folder, the
// NF-e freight modalities and a freight invoice's goods, read by the editor's document tabs.
void documentosNotaEntrada(platform::db::Connection& c);
// Tax kinds, withholding codes and observations, invoice 4149 with three items, its shares,
// automatic and manual tax rows, sales orders with invoices and the category that links them.
void tributacaoEntrada(platform::db::Connection& c);

// The card-checkout API (switched off), the charge species paid through it and sales order
// 7101 with a paid payment link and a smaller invoice title.
void checkoutCartao(platform::db::Connection& c);
// The cheque forms of two banks, the bank-history codes of credits and debits with their
// movement kinds, and a bank's statement texts, read by the bank register's pages.
void bancoPaginas(platform::db::Connection& c);
// The composite products, a composite item and the gate reception of an open invoice that
// closes with a physical-reception warning, read by the close, the settlement and the webhook.
void fechamento(platform::db::Connection& c);
void refaturamentoFechamento(platform::db::Connection& c);   // after every other demo invoice
// The invoices' financial distribution, commission and freight closings, purchase orders with
// their items, cattle and fuelling orders and the trips' expenses of the demo suppliers.
void custosOrdensNotaEntrada(platform::db::Connection& c);

// The suppliers' product codes of the documents addressed to company 1, the categories'
// mapping tables, a freight material with its CT-e import parameter and freight's
// entry-tax rules, read by the XML import's mapping window.
void importacaoXml(platform::db::Connection& c);
// Invoices relating outgoing invoices and romaneios, incoming invoices by hand
// apportionment, CT-e, cattle receipts and producer notes, with the documents to relate.
void documentosRelacionados(platform::db::Connection& c);
// The fuel family of company 1's fleet with its vehicles and fleet orders, the plant's
// industrial objects and maintenance orders, a fuel invoice and an invoice of bearings
// bought for a maintenance order.
void frotasManutencao(platform::db::Connection& c);

// Items for every invoice that has none, worth its products value, headers that add up to
// their items, and the storage remittance that a return of stored goods names.
void itensNotas(platform::db::Connection& c);

// The first mapping window's demo: accented supplier codes, the mappings of its documents, a
// carrier with its last imported CT-e; and the NF-e 2.00 and CT-e 1.04 themselves, written
// into xml-demo/ beside the database file (the paths written are answered).
void importacaoXmlPrimeira(platform::db::Connection& c);
void conhecimentoAnteriorRioPardo(platform::db::Connection& c);   // last of the demo rows
QStringList escreveDocumentosXmlDemo(const QString& caminhoBanco);
// The second mapping window's documents (NF-e 3.10, CT-e 2.00) of that emission date: file names and texts.
std::vector<std::pair<QString, QString>> documentosXmlSegunda(const QDate& emissao);

// Document models (a report and an ODT declaration of the office's folder, a model of a
// folder nobody uses, the CT-e contract and carrier declaration), three CT-e on two
// subcontracted trips and an outgoing invoice with certified products.
void documentosModelo(platform::db::Connection& c);
// The prints of an incoming invoice: invoice 4148 with its client record, carrier, two
// titles, observations and a delivered purchase order; the print setting; one form layout;
// companies 4 and 5 and the species and series of company 1's sales parameters.
void impressaoNotaEntrada(platform::db::Connection& c);
// The print layouts' invoices: one of company 4, one of company 5, and invoices of 1, 20, 26
// and 33 items of company 1. Run last, so that the keys other demo rows draw stay as they were.
void impressaoNotaEntradaLeiautes(platform::db::Connection& c);
// Company 3, the outgoing-invoice sequences and the unprinted invoice the Sorvelha and
// Fennaldo forms number (run by impressaoNotaEntradaLeiautes).
void impressaoNotaEntradaNumeracao(platform::db::Connection& c);

// NF-e of company 1 issued by the company behind listed invoices, for the document manager:
// one in typing (three items, one with an import declaration, two instalments, a
// referenced key), the return in processing, one authorised with its XML, one cancelled;
// the manager settings of the company and the technical note of the responsible's hash.
void edocNFe(platform::db::Connection& c);
// Company 2 on the NF-e text emitter, one invoice of every type of the text export, the
// customers' shipping-file layouts (docs/edoc.md).
void edocExportacao(platform::db::Connection& c);
// The point of sale: points of sale 1 (NFC-e on the demo manager) and 2 (SAT), coupons in
// typing, for a CPF of eleven zeros and authorised (docs/edoc-pdv.md).
void pdv(platform::db::Connection& c);

// The CT-e road of the document manager: categories, parties with billing e-mails, an insurer,
// CT-e 7701 (typing), 7702 (authorised, freight letter), 7703 (paper CT) and trip 7711.
void edocCTe(platform::db::Connection& c);
// Company 1's manifests of its loads (5801 in typing over load 5001's NF-e, 5802
// authorised), and the carrier e-mail of load 5001.
void edocMDFe(platform::db::Connection& c);
// Loads 5901 and 5902's NF-e in typing whose titles get boletos after the send: the local road
// (account of remittance SM) and the platform road (PA), and a customer financed by Supplier Pay.
void boletosNFe(platform::db::Connection& c);
// The document manager's "Documentos": duplicata, boleto, return voucher, stubs not returned.
void edocDocumentos(platform::db::Connection& c);
// Load 5001's monitored carrier and the withheld ICMS-ST units its invoices used
// (korva_ven.controle_icmsst_retido).
void edocRomaneio(platform::db::Connection& c);
// Company 2 (no NF-e) prints its return invoice 8851 (NF-e row 9851, in typing) on the form
// layout 9851 of the order category 9851.
void edocFormulario(platform::db::Connection& c);
// Company 1's service invoice 861 (outgoing invoice and NF-e row 9861, in typing) with its
// service item and receivable title, for the NFS-e page.
void edocNFSe(platform::db::Connection& c);
// Load 5621 whose billing can be undone: an order in typing, one authorised, a redelivery.
void edocFaturamento(platform::db::Connection& c);
// The load a new user sends: load 5960 with two NF-e in typing, titles, Supplier Pay and traceability.
void edocEnvioRomaneio(platform::db::Connection& c);
// Shipped load 5970 of company 1 whose authorised NF-e (number 15970) billed boxes read with the
// box reader, and order 5971 approved on an unshipped load to take them: the cancellation for
// a new billing ("Novo Faturamento") with its box transfer.
void edocCancelamentoLeitor(platform::db::Connection& c);

} // namespace bizdb::demo
