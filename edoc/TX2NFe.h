#pragma once
// The TX2 text the fiscal-document manager receives, with no window: the generic writer of
// one query row, the batch header and the NF-e builder with its tag queries (each group of
// fields is one query whose column names are the TX2 field names; the last column is the
// row's key and is never written).
//
//     QStringList lote;
//     const qint64 numero = edoc::gerarNumeroLote(lote);     // "NumLote=..."
//     lote << "Formato=tx2";
//     edoc::GeradorTX2NFe gerador;
//     TX2NFe nfe = gerador.gera(id, parametros);             // raises with the system's messages
//     lote << nfe.linhas;
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace platform::db { class Dataset; }

namespace edoc {

// Appends "name=value" for every column of the current row but the last one; a Null
// column writes nothing, a value's lines are joined (JuntaLinhas) and trimmed. The row is
// not moved. A dataset of fewer than two columns writes nothing.
void escreverTagsTX2(QStringList& lista, const platform::db::Dataset& consulta);

// Draws the next batch number (korva_nfe.sq_numero_lote), appends "NumLote=" + number.
qint64 gerarNumeroLote(QStringList& lista);

// What the builder takes from the window.
struct ParametrosTX2NFe {
    QString ambiente = QStringLiteral("P");   // first letter of the environment label, upper case
    QString impressora;                        // the user's manager printer, empty for the default
    int naoEnviaTransportadora = 0;            // NAO_ENVIAR_TRANSP_OP_INTERMUN of the company
    QString hashCSRT;                          // technical responsible's hash, empty when not sent
    QString tipoPessoa = QStringLiteral("J");  // the company's person type (F: series 920 to 969)
    int identificacaoAmbiente = 2;             // IDENTIFICACAO_AMBIENTE_NFE of the company
    // Set when the window shows no environment: the payment groups take the letter the
    // manager's NFC-e status reports ("P" when it reports none) instead of `ambiente`.
    std::function<QString()> ambienteStatusNFCe;
};

struct TX2NFe {
    QStringList linhas;     // "INCLUIR" ... "SALVAR"
    QString chaveAcesso;    // the 44 digits of ID_A03
};

class GeradorTX2NFe {
public:
    GeradorTX2NFe();
    ~GeradorTX2NFe();
    GeradorTX2NFe(const GeradorTX2NFe&) = delete;
    GeradorTX2NFe& operator=(const GeradorTX2NFe&) = delete;

    // Progress lines ("Validando Categoria da Nota de Entrada", ...), black.
    std::function<void(const QString&)> log;
    // Warnings the user must read (the payment codes not yet in force), red.
    std::function<void(const QString&)> alerta;

    // The TX2 of the NF-e `id`, stored in korva_nfe.nota_fiscal.arquivo_tx2 (a failure to
    // store it is not an error). Raises "Atenção! A Chave de acesso não foi gerada
    // corretamente!", the entry-category and the natural-person series messages; the text
    // built until then is in `parcial` when given.
    TX2NFe gera(qint64 id, const ParametrosTX2NFe& p, TX2NFe* parcial = nullptr);

    // Each group on its own, as the builder writes it (also for the other builders).
    void gerarItensNFe(QStringList& lista, qint64 id, const ParametrosTX2NFe& p);
    void gerarReferenciasNFe(QStringList& lista, qint64 id);
    void gerarCobrancaNFe(QStringList& lista, qint64 id, const ParametrosTX2NFe& p);
    void gerarExportacaoNFe(QStringList& lista, qint64 id);
    void gerarObsContribuinteNFe(QStringList& lista, qint64 id);
    void gerarDeclaracaoImportacao(QStringList& lista, qint64 idItem);
    void validarCategoriaNotaEntrada(qint64 id);

    // The parties authorised to download the XML: one "AUTXML" group each (CNPJ_GA02 for a
    // 14-digit document, CPF_GA03 for a shorter one).
    void adicionarAutorizadosXML(QStringList& lista, qint64 id);
    // The export fields of an item's container product, inside the item without a group.
    void adicionarTagsItemExportacao(QStringList& lista, qint64 idItem);
    // The "detExport" groups of an item: one per indirect-export row (with its drawback and
    // an "ExportInd" group), or one with the drawback alone.
    void adicionarDetalheExportacao(QStringList& lista, qint64 idItem);
    // The payment groups "YA" (card data, or the NF-e's payment form) and "YB" (the payment
    // intermediary). A payment code 16 to 19 before its technical note is in force puts the
    // NF-e back in typing, warns through `alerta` and aborts silently (db::Abort). Without
    // card rows and before the intermediary's note, the "indIntermed_B25c" line is taken
    // out of `lista`.
    void adicionarPagamentoCartao(QStringList& lista, qint64 id, const ParametrosTX2NFe& p);

private:
    struct Private;
    std::unique_ptr<Private> d;
    struct Grupos;
    struct ApagaGrupos {
        void operator()(Grupos* g) const;
    };
    std::unique_ptr<Grupos, ApagaGrupos> g;
    Grupos& grupos();
};

// The brand code of a card (TBAND_YA06) by its brand name in upper case: "VISA" 01,
// "MASTERCARD" 02, "AMERICAN EXPRESS" 03 ... "TICKET" 27; any other "99".
QString codigoBandeiraCartaoNFe(const QString& bandeira);

// Raises "Atenção! Série <serie> não permitida para emitente Pessoa Física. Para este tipo de
// emitente utilize série entre 920 e 969" for a natural person outside 920 to 969.
void validarSeriePessoaFisica(int serie, bool pessoaFisica);

// Stores the TX2 lines, joined by line breaks, in arquivo_tx2 of the NF-e; errors are swallowed.
void gravarTX2NFe(qint64 id, const QStringList& linhas);

} // namespace edoc
