#pragma once
// The rules of the invoice editor's header that do not depend on its widgets: what an
// entry category shows and hides, what each status locks, the party masks by country and
// entity type, the CFOP state rules, the own numbering of a document the company issues
// and the accounting account of a commitment. The editor (U_Nota_Entrada_Detalhe_Novo)
// applies them to its controls; tests read them directly.
#include "shell/ContaContabil.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace platform::db { class Dataset; }

namespace nota_entrada {

// ---- entry category

// One row of korva_mat.categoria_nota_entrada with the default document model of the
// category (CODIGO_MODELO_DOCUMENTO_EFD, DESC_MODELO_DOCUMENTO_EFD, SERIE_PADRAO formatted
// by the model's FORMATO_SERIE, ESPECIE_PADRAO). Column names in upper case.
struct CategoriaEntrada {
    QVariantMap colunas;
    QVariant valor(const char* coluna) const;
    bool liga(const char* coluna) const;   // the column is 1
    int inteiro(const char* coluna, int seNulo = 0) const;
    QString texto(const char* coluna) const;
};

// The category with its default model; nothing when the key is unknown.
std::optional<CategoriaEntrada> LeCategoria(double sequencial);

// The category is active and open to the database user.
bool CategoriaPermitida(double sequencial);

// What the category decides on the window. The right-hand groups are set only by the case
// that names them (nothing: keep what an earlier category left).
struct GruposCategoria {
    bool abaImpostos = false, grIcmsIpi = false, grOutrosImpostos = false;
    bool abaHistoricoBem = false, abaInvoices = false, abaDocumentosRelacionados = false;
    bool abaContabil = false;
    bool abaTransporte = false, mascaraPlaca = false;
    std::optional<bool> pnlQuantVol;
    bool pnRecepcao = false;
    bool ufDestino = false;                  // the category is a freight invoice
    bool valoresTravados = false;            // CREDITO_ICMS_ATIVO_PERMANENTE: values at 0, edits locked
    bool cliente = false;                    // DEVOLUCAO: the party is a client
    bool origemVisivel = false;              // NOTA_COMPLEMENTO: origin-invoice fields
    bool grpRecepcaoFisica = false;
    bool colunasQuantidade = true;           // the physical reception shows quantities (else weights as "Quantidade")
    std::optional<bool> GroupBox6, GroupBox1, gbOrdemAbastecimento, grbContratoDespesas, GRB_RegraFinanceira,
        gbCartaFrete, groupOrdemCompraAnimais;
    std::optional<int> solicita_boletim_ocorrencia, exige_ordem_abastecimento, contrato_despesa;
};

struct ContextoCategoria {
    QString modelo;                          // CODIGO_MODELO_DOCUMENTO of the header
    bool utilizaObjetoCustoEntrada = false;  // setting UTILIZA_OBJETO_CUSTO_ENTRADA = 1
    bool novaDevolucaoFinanceira = false;    // UsaNovaDevolucaoFinanceira
};

GruposCategoria GruposDaCategoria(const CategoriaEntrada& c, const ContextoCategoria& ctx);

// What the header row takes from its category (the category's code exit): a new invoice
// its freight, CIAP and maintenance-order flags and the category's default model (code,
// description, key) and series; any invoice whether the company prints it (IMPRIME_NOTA).
void DefineCabecalhoDaCategoria(platform::db::Dataset& h, const CategoriaEntrada& c, bool insere);
// A category of rural producers' NF-e: the species and series of the company's sales
// parameters (korva_ven.parametros); other categories leave them.
void DefineEspecieProdutorRural(platform::db::Dataset& h, const CategoriaEntrada& c);
// A return the company numbers itself (CONTROLA_NUMERACAO_NOTA 1 in its sales parameters):
// the raw-material series and species of those parameters and, when the number is empty,
// ProximoNumeroDevolucao. Without that setting the row is left as it is.
void NumeraDevolucaoDaEmpresa(platform::db::Dataset& h);

bool ModeloTransporte(const QString& modelo);   // 57, 63, 67
bool ModeloEnergia(const QString& modelo);      // 06, 28, 29

// ---- own numbering

// The kind of note the NF-e number generator numbers: NEP for a rural producer's NF-e,
// else DS for a return, else NE.
QString TipoNotaNumeracao(bool devolucao, bool produtorRural);

// Next number of a return the company numbers itself (CONTROLA_NUMERACAO_NOTA 1): one more
// than the highest of its outgoing invoices and of its own incoming invoices (ORIGEM 'D')
// of that company, species and series; 1 when there is none.
double ProximoNumeroDevolucao(double empresa, const QString& especie, const QString& serie);

// korva_mat.gerar_numero_nfe for the company and kind of note.
QVariant NumeroNFe(double empresa, const QString& tipoNota);

// A default series formatted by the model's number format (LTRIM(TO_CHAR(TO_NUMBER(s), f)));
// the series unchanged when there is no format or it is empty; an error message when the
// series is not a number.
struct SerieFormatada {
    QString serie;
    QString erro;
};
SerieFormatada FormataSerie(const QString& serie, const QVariant& formato);

// ---- locking by status

struct TravaSituacao {
    bool ativa = true;                 // argument of ativaDesativaTela at show
    bool analise = false;              // HabilitaTelaAnalise(false) after it
    QString legendaConferir;           // caption of b_conferir_nota
    bool conferirHabilitado = true;    // b_conferir_nota enabled
    bool protocoloHabilitado = false;  // protocol button (status F)
    bool baixarHabilitado = false;     // b_baixar (status V)
    bool contratoHabilitado = false;   // contract fields (A or D)
};
TravaSituacao TravaDaSituacao(const QString& situacao);

// The invoice counts as closed for the save checks and for the choice between closing and
// reopening: F, C or R (the close button reads "&Reabrir Nota"). Decided from the status,
// so that a window never shown decides as a shown one.
bool NotaFechada(const QString& situacao);

// ---- party

struct MascarasEntidade {
    QString placa;                     // edit mask of PLACA_VEICULO
    bool mascaraNumero = true;         // the invoice number takes the list's document mask
};
MascarasEntidade MascarasDaEntidade(const QVariant& codigoPais, const QString& tipoEntidade);

// ---- operation code (CFOP) of the tax processing

struct RegraCfop {
    bool existe = false;
    QString nome;                      // NOME of the code
    QString recusa;                    // the refusal message; empty when accepted
    bool ativaAbaImpostos = false;     // the "Fora do Estado" refusal shows the taxes tab
};
// The code's state type against the company's and the party's states; freight invoices
// and companies of country 5860 skip the state rules.
RegraCfop VerificaCfop(const QString& codigo, const QString& ufEmpresa, const QString& ufParte, bool frete,
                       int paisEmpresa);
// The state type an entry code must have for these states.
QString TipoNaturezaEsperado(const QString& ufEmpresa, const QString& ufParte);

// ---- accounting account of a commitment (shell/ContaContabil.h, the one check)

using contabil::ContaContabil;
using contabil::LeContaContabil;

// The commitment is an active financial one whose account belongs to the company (or to a
// company whose branch it is) and has no child accounts.
bool EmpenhoValidoParaEmpresa(const QVariant& codigoEmpenho, double empresa);
// The cost object is active and linked to the commitment's account.
bool ObjetoCustoPermitido(const QVariant& codigoEmpenho, const QVariant& objetoCusto, double empresa);

} // namespace nota_entrada
