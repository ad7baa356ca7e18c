#pragma once
// The prints of one incoming invoice on a customer's dot-matrix form: the eighteen exports
// by name, each bound to the layout description it runs (a fixed table: nothing is looked
// up among the module's symbols), the print context read from the database, the two
// skeletons that place a context on the printer's pages, and the marking of the invoice.
//
//   TextPrinter rd;                                   // the host's component
//   impressao::ImprimeNotaEntrada("ex_imprime_nota_entrada_velmora", rd, 17);
//
// A print runs: the company dispatch (a company the layout hands over prints through the
// layout of that company, and the call returns normally), the header, titles and item
// queries, the page set-up, the fields, the printer set-up on the component's first print
// (Tag 0), Fechar, and the mark USO_INTERNO = 'I' once the job was taken by the queue, the
// device, the file or the preview's print button. The mark joins a transaction the caller
// holds (it never commits the caller's pending work) and commits by itself otherwise.
#include "printing/LeiauteImpressao.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <vector>

namespace platform::textprint {
class TextPrinter;
}

namespace impressao {

struct Exportacao {
    int ordinal;
    const char* nome;        // the exported function's name
    const char* leiaute;     // the layout description it runs (printing/layouts/<leiaute>.json)
};
// The eighteen exports in the order of their ordinals (5 to 22).
const std::vector<Exportacao>& Exportacoes();
// The export of that name (blanks around ignored, case kept); nullptr when none.
const Exportacao* ExportacaoPorNome(const QString& nome);

// The message of a print that cannot run: an unknown export, or one whose layout is missing.
inline const QString MensagemImpressaoIndisponivel = QStringLiteral("Não foi possível executar a impressão da nota!");

// What one print reads: the key, the invoice's header row (its client and carrier as the
// invoice row holds them), its payable titles and items, and the rural property the print
// options confirmed (0: none).
struct ContextoImpressao {
    double sequencialNotaEntrada = 0;
    QVariantMap cabecalho;                 // upper-case column names of the header query
    std::vector<QVariantMap> titulos;
    std::vector<QVariantMap> itens;
    double propriedadeRural = 0;
    // A layout that numbers on the first print: the number it prints (NUMERO_IMPRESSO of the
    // header), stored as the invoice's NOTA_ENTRADA with the mark; 0 when the invoice keeps its own.
    double numeroNovo = 0;
};

// Reads the context of the invoice for that layout's header form. An invoice that does not
// exist, or lacks what the header joins (client, supplier, company, category), raises
// "Nota de entrada N não encontrada para impressão" naming what is missing. A layout that
// numbers on the first print also finds the number it prints (NUMERO_IMPRESSO); a company
// without sales parameters raises "A empresa N não tem parâmetros de vendas para numerar a nota.".
ContextoImpressao LeContexto(const Leiaute& leiaute, double sequencialNotaEntrada);
// The header and item statements LeContexto runs for a layout (each with the layout's screen
// tag).
QString SqlCabecalhoImpressao(const Leiaute& leiaute);
QString SqlItensImpressao(const Leiaute& leiaute);
QString SqlTitulosImpressao(const Leiaute& leiaute);
// The invoice's company, read before a company dispatch (parameter :nota_entrada).
QString SqlEmpresaImpressao(const Leiaute& leiaute);
// The mark of a printed invoice (with its new number when `comNumero`).
QString SqlMarcaImpressao(const Leiaute& leiaute, bool comNumero);

// The rural property of the next prints, as the print-options dialog leaves it (0: none).
double PropriedadeRuralImpressao();
void DefinePropriedadeRuralImpressao(double propriedade);

// Places a context on the printer (already opened with the layout's page): the fixed form or
// the paged form. The fixed form throws LimiteItens when its counted lines pass the limit,
// after placing them.
struct LimiteItens {};
void MontaPaginas(const Leiaute& leiaute, const ContextoImpressao& contexto, platform::textprint::TextPrinter& RDprint);
// Writes the layout's page properties into the component and opens the report.
void AbrePagina(const Leiaute& leiaute, platform::textprint::TextPrinter& RDprint);

// Runs the export's layout for the invoice. Unknown export or missing layout:
// MensagemImpressaoIndisponivel (platform::db::Error). Item limit: the layout's information
// message, the report discarded, nothing marked, the silent abort.
void ImprimeNotaEntrada(const QString& exportacao, platform::textprint::TextPrinter& RDprint, double sequencialNotaEntrada);
// The same for a layout already loaded (tests, benchmarks).
void ImprimeComLeiaute(const Leiaute& leiaute, platform::textprint::TextPrinter& RDprint, double sequencialNotaEntrada);
// Why the export cannot print the invoice, before anything is shown (empty when it can): an
// unknown export, an invoice that does not exist, or what the layout's header lacks (the
// client the print options choose). The print itself refuses with the same text.
QString RecusaImpressao(const QString& exportacao, double sequencialNotaEntrada);
// For a caller that must say whether the invoice was printed (the host's --print-invoice):
// platform::db::Error naming the invoice when the last print reached no printer (the preview
// closed unprinted, or its print refused and shown there).
void ExigeImpressaoAceita(const platform::textprint::TextPrinter& RDprint, double sequencialNotaEntrada);

// The outgoing-invoice sequence is being numbered by another connection (its lock did not
// come free within the database's wait).
inline const QString MensagemNumeracaoOcupada = QStringLiteral("Numeração de notas em uso por outra estação. Tente novamente.");
// The number after `numero` is used unless its last six digits are all zero (1000000 gives 1000001).
double ProximoNumeroSemSeisZeros(double numero);
// Stores the outgoing-invoice number of a first print as one block: the company's sequence
// rows, the invoice's NOTA_ENTRADA with USO_INTERNO 'I' (and the rural property printed, when
// above 0), DOCUMENTO of the stock-account rows of the invoice's items. No commit of its own.
void NumeraNotaPelaSequencia(const Leiaute& leiaute, double sequencialNotaEntrada, double empresa, double numero, double propriedade);
// The statements of that numbering (with the layout's tag): the sequence's lock, the company's
// next number, the block.
QString SqlTravaSequencia(const Leiaute& leiaute);
QString SqlProximoNumeroSequencia(const Leiaute& leiaute);
QString SqlNumeraNotaPelaSequencia(const Leiaute& leiaute);

// Sets USO_INTERNO = 'I' on the invoice (and NOTA_ENTRADA = numeroNovo when given): inside
// the caller's transaction when one is open (left for the caller to commit), else in a
// transaction of its own, committed.
void MarcaNotaImpressa(const Leiaute& leiaute, double sequencialNotaEntrada, double numeroNovo = 0);

// Texts as the layouts print them.
QString FormataCpfCnpj(const QString& documento);
// The text cut into consecutive pieces of `tamanho` characters, at most `maximo` (0: all).
QStringList CortaEmPecas(const QString& texto, int tamanho, int maximo);
// The invoice total in words, upper-cased, for the amount-in-words pieces.
QString ValorPorExtenso(double valor);

} // namespace impressao
