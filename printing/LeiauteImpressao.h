#pragma once
// The description of an incoming-invoice print layout on a dot-matrix form, kept as data
// (printing/layouts/*.json, embedded as resources under :/printing/layouts/): the page,
// the header query's form, the company dispatch, the fields of the header and of the
// totals, the amount in words, the payable titles, the item area with its limit, the
// observations and, on paged forms, the carry-over lines and the starred boxes. Two
// skeletons read it: the fixed form and the paged form (ImpressaoNotaEntrada.h).
//
// Loading checks the description against its page: every field inside the page's lines
// and columns, and no two fields of one line sharing a column. A description that fails a
// check is refused with the place and the reason ("Leiaute velmora.json: campos[3] ...").
#include "printing/MascaraNumerica.h"

#include "platform/textprint/TextPage.h"
#include "platform/textprint/EscP.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace impressao {

// A description that cannot be used; the message names the file and the place.
class ErroLeiaute : public std::runtime_error {
public:
    explicit ErroLeiaute(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Fixed and paged forms read their description alone; the Sorvelha, Pelvatra and Fennaldo
// forms page their items by rules of their own (a named hook beside the two skeletons).
enum class Esqueleto { Fixo, Paginado, Sorvelha, Pelvatra, Fennaldo };
// Where the header query finds the supplier's entity: through the invoice's customer
// record (CODIGO_CLIENTE) or through its supplier (CODIGO_FORNECEDOR); or the sender as a
// customer record itself (the invoices a company issues for goods coming from a customer:
// korva_fin.cliente by the invoice's CODIGO_CLIENTE, the *_CLIENTE columns).
enum class FormaCabecalho { Entidade, Fornecedor, Cliente };

// When the printer set-up dialog shows: on the component's first print (Tag 0, before
// Fechar); at every print right after Abrir (its answer not used); at every print right
// after Abrir, a cancelled dialog ending the print before anything is printed or numbered;
// never.
enum class Preparacao { PrimeiraVez, Sempre, Cancelavel, Nunca };

// One printed field. Line 0 in the titles and the item area means the current line.
struct Campo {
    int linha = 0;
    int coluna = 0;
    QString valor;            // a column of the row; empty: the literal `texto`
    QString texto;
    QString prefixo;          // a literal put before the value (the cut counts it)
    // "" the value as text; "cpfCnpj" the CPF or CNPJ pattern; "numero" the number as plain
    // text; anything else a FormatFloat mask ("###,###,##0.00", "000000", "#0.0").
    QString formato;
    int largura = 0;          // right-aligned to this width with blanks (never cut)
    int corte = 0;            // only the first characters
    bool soPositivo = false;  // zero or negative values leave the field empty
    bool semAcentos = false;  // printed with plain letters (RemoveAcentos)
    platform::textprint::Fonte fonte;
    int tamanho = 0;          // the columns the field takes on the form (load check)
    QString formatoNulo;      // the mask a null value takes (a rate's "###%": the sign alone)
    // Printed only when the column `quandoValor` holds one of `quandoEm` (a number).
    QString quandoValor;
    std::vector<int> quandoEm;
    // `formato` read once by the loader when it is a plain digit mask (the printed text is
    // FormatFloat's); a field built by hand formats through FormatFloat.
    std::optional<MascaraNumerica> mascara;
};

// Consecutive pieces of a text cut to a fixed length, one a line.
struct Pecas {
    bool presente = false;
    int linha = 0;            // 0: the current line
    int coluna = 0;
    int tamanho = 0;          // characters a piece
    int maximo = 0;           // pieces printed at most; 0: until the text is used up
    bool aparaUltima = false; // the last piece printed without blanks at both ends
    bool juntaLinhas = true;  // the text's lines joined first; false: cut as stored
    bool porLinha = false;    // observations: one line per stored line, whole
    int saltaLinhas = 0;      // observations: blank lines left below the last item
    int ultimaLinha = 0;      // observations: a line past this one falls on the totals and refuses the print
};

// Where one payable title prints on a form that places each title by itself (a grid of
// titles on two columns): its line and its fields.
struct LugarTitulo {
    int linha = 0;
    std::vector<Campo> campos;
};

// Titles one after the other along a line: each the number, the due date and the value
// joined by `separador`, `entre` blanks between titles; a title that would end past
// `ateColuna` starts the next line at `coluna` (0: the line is never broken).
struct TitulosCorridos {
    bool presente = false;
    int linha = 0;
    int coluna = 1;
    QString separador;
    int entre = 0;
    int ateColuna = 0;
};

struct Titulos {
    bool presente = false;
    TitulosCorridos corridos;
    int linha = 0;            // 0: the line the amount in words ended on
    int maximo = 0;
    std::vector<Campo> campos;
    std::vector<LugarTitulo> lugares;   // when given: title N prints at lugares[N]; the rest are not printed
};

// A second list of the items lower on the fixed form (not counted against the limit).
struct SegundaLista {
    bool presente = false;
    int primeiraLinha = 0;
    std::vector<Campo> campos;
};

struct Itens {
    int primeiraLinha = 0;    // the first item's line on the (first) form
    int limite = 0;           // fixed: lines of items (and observations) allowed; paged: lines a form holds
    bool contaObservacoes = false;
    std::vector<Campo> campos;
    SegundaLista segundaLista;
    // Pelvatra: the services area (materials of type 'S'), from its own first line, `limite`
    // lines a pass; the product area above holds the other materials.
    int primeiraLinhaServicos = 0;
    int limiteServicos = 0;
    std::vector<Campo> camposServicos;
};

// How the printed invoice number is found: the invoice's own, or, on the first print of an
// invoice, the next free number of its company's series (stored with the mark).
// Or (Sorvelha, Fennaldo) the next number of the company's outgoing-invoice sequence
// (korva_mat.nota_saida_sequencia), taken under its lock and stored, with the mark and the
// items' stock rows, once the job was accepted.
enum class Numeracao { DaNota, ProximaDaSerie, SequenciaSaida };

struct Transporte {
    bool presente = false;
    int coluna = 0;
    QString aTransportar;     // the carry-over line's text, followed by the running total
    QString deTransporte;     // the brought-forward line's text
    QString formato;          // the running total's mask
    QString formatoDe;        // the brought-forward line's mask (the carry-over's when empty)
    int colunaDe = 0;         // the brought-forward line's column (the carry-over's when 0)
};

struct Leiaute {
    QString arquivo;          // the resource's name, for messages
    QString nome;
    Esqueleto esqueleto = Esqueleto::Fixo;
    FormaCabecalho cabecalho = FormaCabecalho::Entidade;
    QMap<int, QString> despacho;   // company -> the export that prints its invoices
    bool leEmpresa = false;        // the description has "despacho" (even empty): the company is read first
    int colunas = 80;
    int linhas = 66;
    platform::textprint::Linha lpp = platform::textprint::Linha::Seis;
    platform::textprint::Tamanho passo = platform::textprint::Tamanho::S10cpp;
    bool gerenciador = true;
    bool gerenciadorDoHost = false;   // the print-manager switch left as the host set it
    // The job goes to the component's preview; the host's switch is restored afterwards.
    bool preview = false;
    Preparacao preparacao = Preparacao::PrimeiraVez;
    std::vector<Campo> campos;     // fixed: the header block; paged: the header of every form
    Pecas extenso;
    Titulos titulos;
    Itens itens;
    Pecas observacoes;
    std::vector<Campo> totais;     // fixed: after the items; paged: on the invoice's last form
    Transporte transporte;
    std::vector<Campo> asteriscos; // paged: the starred boxes of a carried-over form
    Numeracao numeracao = Numeracao::DaNota;
    // The screen tag each statement of the form carries ("/*PRG#7783*/"; empty: none).
    struct Marcas {
        QString empresa;      // the company read of a dispatch
        QString cabecalho;
        QString titulos;
        QString itens;
        QString marcacao;     // the mark of a printed invoice
        QString numeracao;    // the outgoing-invoice numbering's next number and block
    } marcas;
    QString mensagemLimite = QStringLiteral("A nota possui mais itens que o permitido!");
};

// Reads and checks a description; `arquivo` names it in the messages. Throws ErroLeiaute.
Leiaute carregaLeiaute(const QByteArray& json, const QString& arquivo);
// The description embedded under that name (":/printing/layouts/<nome>.json"); nullptr
// when there is none. Loaded and checked once per process.
const Leiaute* leiauteEmbutido(const QString& nome);

} // namespace impressao
