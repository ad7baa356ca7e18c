#pragma once
// The invoice header records of the incoming-invoice list: the defaults of a new header,
// the checks that run before every save, the refusal of a delete, the origin walk of
// complement invoices and the statements of the update object Upd_Nota_Entrada. Each
// works on the list's query (any Dataset with its columns), so that the list window, the
// invoice editor and the mapping windows share them.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace platform::db {
class Dataset;
class UpdateSql;
} // namespace platform::db

// One invoice reference of the complement-origin walk.
struct TRetornoNFOrigem {
    double codigo_empresa = 0;
    double sequencial_nota_entrada = 0;
    double cod_cli_for = 0;       // the supplier, or the client for a return category
    int devolucao = 0;            // the category's DEVOLUCAO
    double Nota_Entrada = 0;
    QString Serie;
    double Nota_Complemento = 0;
    QString Serie_Complemento;
};

namespace nota_entrada {

// What the checks read from the invoice editor and the list window. The editor fills it
// from its own controls; tests and automatic imports fill it directly.
struct EstadoGravacao {
    // editor
    QString ErroChaveAcessoSefaz;
    int vNFE_Produtor_Rural = 0;
    int plano_contas_unificado = 0;         // 1: the commitment's account and cost object are checked
    int contrato_despesa = 0;
    bool valida_ordem_compra_animais = false;
    bool ordensCompraAnimaisVazia = true;   // qryOrdCompAnimais is empty
    bool notaFechada = false;               // b_conferir_nota reads "&Reabrir Nota"
    QString codigoEmitente;                 // the text of DBEdit1
    QString rotuloEmitente = QStringLiteral("Fornecedor");   // the caption of Label1
    bool editorVisivel = false;
    bool chaveHabilitada = true;            // the key edit is enabled
    bool validarEmissaoCompra = false;      // validar_emissao_compra answered true
    // retornaSituacaoNfe of the editor for the invoice key; empty when it has none.
    std::function<QString(double)> situacaoNfe;
    // Q_NumeroNFe of the editor: the next number for the company and TIPO_NOTA.
    std::function<QVariant(double, const QString&)> numeroNFe;
    // Focus a control of the editor by name, when it can take focus.
    std::function<void(const QString&)> foca;
    // list window
    bool modoImportacaoAutomatica = false;
    QString vFluxoEntrada;
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    QString cnpjEmpresaLista;               // digits of the company of the company box
};

// Q_Nota_EntradaAfterInsert: the defaults of a new header. `empresaLista` is the company
// of the company box (0 for "<Todas>", then the session company).
void ValoresNovaNota(platform::db::Dataset& nota, double empresaLista);

// Q_Nota_EntradaBeforePost: the checks in order; a failed one shows its message and ends
// with the silent abort (the row stays in Edit or Insert). Some checks complete the row
// (origin of a return, status of a cancelled NF-e, the number of a printed invoice, ...).
void VerificaGravacao(platform::db::Dataset& nota, const EstadoGravacao& estado);

// The names of the checks of VerificaGravacao, in the order they run.
QStringList VerificacoesGravacao();

// Q_Nota_EntradaAfterPost: a closed invoice of a return bulletin closes the bulletin.
void DepoisGravacao(platform::db::Dataset& nota);

// Q_Nota_EntradaBeforeDelete: an invoice with a delivered purchase order is not deleted.
void VerificaExclusao(platform::db::Dataset& nota);

// The reference of a row of the list.
TRetornoNFOrigem ReferenciaNota(platform::db::Dataset& nota);

// The origin of a complement invoice: follows the complement references while they lead
// to an invoice; a chain that comes back to an invoice already visited stops there.
TRetornoNFOrigem BuscaNFOrigem(const TRetornoNFOrigem& NF);

// The statements of Upd_Nota_Entrada.
void MontaUpdNotaEntrada(platform::db::UpdateSql& upd);

} // namespace nota_entrada
