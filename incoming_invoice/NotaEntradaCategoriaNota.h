#pragma once
// The rules the invoice editor applies to the header row when it prepares an invoice for
// edit (its show) and when the category field is left, with no window inside: what the
// category sets in the editor's state, what it writes into the header row (its name, the
// values it locks, the party it clears, the numbering and species of the invoice), which
// current-account panel and which requester panel the category asks for, and whether the
// cost distribution applies to the invoice.
//
// The editor's steps between the rules (its groups, the party's fields, the model's tabs)
// stay the window's: the rules call them through TelaCategoria, in the order the editor has
// always run them.
//
//   nota_entrada::SaidaCategoria(conn, *Cabecalho(), estado, tela, contexto).Executa();
#include "incoming_invoice/NotaEntradaCabecalho.h"

#include <QString>
#include <QVariant>

namespace platform::db {
class Connection;
class Dataset;
} // namespace platform::db

namespace nota_entrada {

// The editor's state the category's rules set: references to the editor's own members, which
// its tabs and other rules read (and may read while the rules run).
struct EstadoCategoria {
    bool& atualizaBoletim;               // IMPRIME_NOTA_DEVOLUCAO = 0
    bool& transferenciaIcms;             // NOTA_TRANSFERENCIA_ICMS
    bool& estorno;                       // NFE_ESTORNO
    int& informarQtdeAuxMovEstoque;      // INFORMAR_QTDE_AUX_MOV_ESTOQUE, only under the METODO_M billing
    int& produtorRural;                  // NFE_PRODUTOR_RURAL
    int& registroC100;                   // EFD_REGISTROC100
    int& obrigatorioTituloPagar;         // OBRIGATORIO_TITULO_PAGAR
    int& apontamentoRetornoRemessa;      // REALIZAR_APONTAMENTO_RET_REM
    int& quantidadeCaixa;                // UTILIZA_QUANTIDADE_CAIXA
    int& solicitarBoletim;               // SOLICITAR_BOLETIM_OCORRENCIA, as the category exit read it
    bool& validaComissao;                // VALIDA_COMISSAO
    bool& validaComissaoCompra;          // VALIDA_COMISSAO_COMPRA
    bool& validaFechamentoFreteCompra;   // VALIDA_FECHAMENTO_FRETE_COMPRA
    QString& modeloAnterior;             // the model the model's exit compares with
    int& creditoIcmsAtivoPermanente;     // CREDITO_ICMS_ATIVO_PERMANENTE
    bool& estoque;                       // ESTOQUE
    bool& importacaoCat108;              // IMPORTACAO and PORTARIA_CAT108_2013
    int& obrigaOrdemCompra;              // OBRIGATORIO_ORDEM_COMPRA (1 when null)
    int& contratoDespesa;                // CONTRATO_DESPESA
    int& solicitaBoletimOcorrencia;      // SOLICITAR_BOLETIM_OCORRENCIA, as the show read it
    int& exigeOrdemAbastecimento;        // EXIGE_ORDEM_ABASTECIMENTO
    double& categoriaAnterior;           // the category the next exit compares with
};

// The editor's steps between the category's rules.
class TelaCategoria {
public:
    virtual ~TelaCategoria() = default;
    virtual void EscondeDocumentosRelacionados() = 0;
    virtual void ValoresEditaveis(bool editaveis) = 0;   // the amounts and the title buttons
    virtual void EscondeFrete() = 0;
    // The groups, tabs and panels of the category; the state they carry (bulletin, fuelling
    // order, expense contract) with them.
    virtual void AplicaGrupos(const GruposCategoria& g) = 0;
    virtual void ParteDaNota(bool cliente) = 0;           // the party's fields: client or supplier
    virtual void CamposDoNumero(bool abertos) = 0;        // species, series, number, document, complement
    // The requester panel (workflowAtivo as WorkflowAtivo answered, pedeSolicitante), the
    // header's height, the bulletin buttons.
    virtual void PaineisDaCategoria(int workflowAtivo, bool pedeSolicitante) = 0;
    virtual void AplicaModelo() = 0;                      // the model's energy, lower tabs and transport rules
    virtual void MostraChaveAcesso() = 0;                 // the access key and its SEFAZ panel
};

// The divergence workflow of invoices is active (korva_ger.grupo_workflow, base table 1): 1, else 0.
int WorkflowAtivo(platform::db::Connection& c);

// The requester panel shows under an active workflow for a category that asks for no purchase
// order and no expense contract.
bool PedeSolicitante(int workflowAtivo, int obrigaOrdemCompra, int contratoDespesa);

// The cost system (setting DATA_SISTEMA_CUSTO_NE) applies to an invoice entered on or after
// its start date.
bool CustoSeAplicaNaEntrada(const platform::db::Dataset* h);

// The new financial return applies (setting INICIO_NOVA_DEV_FINANCEIRA) to an invoice entered
// on or after its start day; a blank setting or entry date: it does not.
bool UsaNovaDevolucaoFinanceira(const QVariant& entrada);

// Leaving the category of the header row. In any state the category's ICMS and return flags;
// in edit (insert or change) the name of a new or changed category (only an active one open
// to the user), the category's flags and header defaults, the values it locks at 0, the
// destination state and the other party it clears, the return the company numbers, the
// origin invoice it hides, the own numbering through the NF-e generator or the typed number
// with the category's species, and the species of a new NF-e.
class SaidaCategoria {
public:
    struct Contexto {
        bool metodoM = false;      // the list's billing calculation is METODO_M
        bool utilizaNfe = false;   // the list's setting utiliza_nfe = 1
    };
    SaidaCategoria(platform::db::Connection& c, platform::db::Dataset& h, EstadoCategoria& e, TelaCategoria& t,
                   Contexto ctx);
    void Executa();

private:
    void LeFlags(const CategoriaEntrada& c);
    void AplicaGrupos(const CategoriaEntrada& c, bool insere);
    void NumeraNotaPropria(bool devolucao);
    void AtualizaPaineis(bool insere, double sequencial);
    platform::db::Connection& m_c;
    platform::db::Dataset& m_h;
    EstadoCategoria& m_e;
    TelaCategoria& m_t;
    Contexto m_ctx;
};

// The current-account panel the category's commission rules ask for: the current account for
// the sales commission, else the closing of the purchase commission or of the purchase freight.
enum class PainelComissao { Nenhum, ContaCorrente, FechamentoComissaoCompra, FechamentoFreteCompra };
PainelComissao PainelDeComissao(const EstadoCategoria& e);

// Preparing the header row for edit (the editor's show).
class PreparacaoNota {
public:
    PreparacaoNota(platform::db::Connection& c, platform::db::Dataset& h, EstadoCategoria& e);

    // The cost distribution shows: on a new invoice when the cost system has a start date
    // (setting DATA_SISTEMA_CUSTO_NE), else when the invoice was entered on or after it.
    bool CustoSeAplica(bool insere) const;

    // The category's flags of the show (a category that is missing reads as one whose columns
    // are all null: purchase orders required, nothing else). The bulletin buttons open for an
    // invoice in edit whose category asks for the bulletin.
    struct Regras {
        bool boletim = false;
        int workflow = 0;          // WorkflowAtivo
        bool solicitante = false;  // PedeSolicitante
    };
    Regras LeRegrasDaCategoria();

    // A foreign entity's invoice number has no mask (NOTA_ENTRADA without display format and mask).
    void NumeroDeEntidadeEstrangeira();

private:
    platform::db::Connection& m_c;
    platform::db::Dataset& m_h;
    EstadoCategoria& m_e;
};

} // namespace nota_entrada
