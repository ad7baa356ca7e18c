#pragma once
// The unseen import of one processed supplier document into an incoming invoice, as the
// list's "Gerar Nota Entrada" generates it, with the mapping window of its layout never shown
// (the third for NF-e 4.00 and CT-e 3.00/4.00, whose invoice the editor then closes; the first
// for NF-e 2.00 and CT-e 1.04, whose invoice stays open, "A"): the window loads the document,
// maps every item from the mappings already recorded for the entry category and saves.
// `korva-host --import-xml` and the benchmarks use it.
//
//     auto r = xml_import::ImportaDocumento(texto, 1);
//     if (r.erros.isEmpty()) printf("%s %g", r.numero, r.sequencial);
//
// A document that cannot be imported writes nothing: r.erros holds the lines that say why
// (the list's own messages, or the window's failure: the third window's "Erro ao importar
// nota ...", the first window's failure as it is). The save and the editor's close are one
// unit of work: a failure anywhere in them (a refused close, a lost connection) leaves the
// document absent and says so; r.sequencial is set only for an invoice saved and closed.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace xml_import {

struct ResultadoImportacaoXml {
    double sequencial = 0;         // SEQUENCIAL_NOTA_ENTRADA of the new invoice, 0 when none
    QString numero;                // the document's number
    QString situacao;              // the invoice's SITUACAO after the close ('F', 'D', 'V', 'A')
    QStringList erros;             // red lines; empty when the import went through
    // Where the time went, in milliseconds: reading and loading the document, mapping the
    // items, the save up to its commit, the hand-over with the editor's close.
    double msCarga = 0, msMapeamento = 0, msGravacao = 0, msFechamento = 0;
};

// The entry category an unseen import maps a document with: the category of the supplier's
// last imported invoice in that company; 0 when the supplier has none.
double CategoriaDoFornecedor(double empresa, double fornecedor);

ResultadoImportacaoXml ImportaDocumento(const QString& texto, double empresa, double categoria = 0);

// The document text of a file (UTF-8 or with its own encoding declaration; read with the
// limits of LeArquivoDocumento: a regular file of at most 50 MB) or, for a 44-digit access
// key, the processed document stored for that key. Raises when neither.
QString TextoDoDocumento(const QString& arquivoOuChave);
// The text of a document's bytes, decoded by the encoding its XML declaration names: UTF-8
// (also without a declaration), ISO-8859-1 (and Windows-1252, read as ISO-8859-1) or UTF-16
// with its byte-order mark. Raises naming the file when the bytes are not valid in it, or
// when it names another encoding.
QString TextoPelaCodificacao(const QByteArray& bytes, const QString& origem);

// The list window's generation of entries gets the mapping windows (the first for NF-e 2.00
// and CT-e 1.04, GeracaoMapeamento::V1; the second, V2, for the Multi-CTe tab's CT-e 4.00;
// the third for NF-e 4.00, CT-e 3.00 and 4.00) from here, and its "Importar XML" the XML
// import dialog; called once at start-up.
void RegistraJanelasMapeamento();
// The invoice editor's close for every editor created afterwards (the module's start-up does
// it; an unseen import outside the module calls this first).
void RegistraFechamentoNota();

} // namespace xml_import
