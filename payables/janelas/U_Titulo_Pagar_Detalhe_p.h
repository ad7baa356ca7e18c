#pragma once
// The controls of the payable title's editor, shared by the editor's own source files
// (header, tabs, currency, distribution, payment instructions); no other unit includes it.
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"

class QWidget;
class TF_Titulo_Pagar_Detalhe_Modalidade;
class TF_GerarParcelasContasPagar;
class TF_Titulo_Pagar_Detalhe_Custo;
class TF_Titulo_Pagar_Detalhe_Ocorrencia;
class TF_Titulo_Pagar_Detalhe_Anexos;

struct TF_Titulo_Pagar_Detalhe::Private {
    explicit Private(TF_Titulo_Pagar& lista) : Lista(lista) {}

    TF_Titulo_Pagar& Lista;
    // the line editors and the instalment dialog, children of the editor
    TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
    TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar = nullptr;
    TF_Titulo_Pagar_Detalhe_Custo* F_Titulo_Pagar_Detalhe_Custo = nullptr;
    TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia = nullptr;
    TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos = nullptr;
    // header
    platform::ui::Panel* Panel1 = nullptr;
    platform::ui::DBText* DBText1 = nullptr;            // key
    platform::ui::DBEdit* DBEdit20 = nullptr;           // company
    platform::ui::SpeedButton* b_Empresa = nullptr;
    platform::ui::DBText* DBTextEmpresa = nullptr;
    platform::ui::DBEdit* DBEdit13 = nullptr;           // collecting place
    platform::ui::SpeedButton* B_Local = nullptr;
    platform::ui::DBText* DBTextLocal = nullptr;
    platform::ui::DBEdit* DBEdit15 = nullptr;           // species code
    platform::ui::SpeedButton* B_Especie = nullptr;
    platform::ui::DBText* DBTextEspecie = nullptr;
    platform::ui::DBEdit* DBEdit1 = nullptr;            // number
    platform::ui::DBEdit* DBEdit2 = nullptr;            // supplier
    platform::ui::SpeedButton* b_Fornecedor = nullptr;
    platform::ui::DBText* DBTextFornecedor = nullptr;
    platform::ui::DBText* DBTextCnpj = nullptr;
    platform::ui::DBRadioGroup* RG_Origem = nullptr;
    platform::ui::SpeedButton* b_parcela = nullptr;
    // The contract of a contract title (origin T), shown only for that origin.
    platform::ui::Label* Label40 = nullptr;
    platform::ui::Label* Label32 = nullptr;
    platform::ui::DBEdit* DBEdit18 = nullptr;
    platform::ui::SpeedButton* B_Contrato = nullptr;
    // The enrolment of an academic title (origin C), in DOCUMENTO.
    platform::ui::Label* lblDocumento = nullptr;
    platform::ui::DBEdit* dbdtDocumento = nullptr;
    platform::ui::SpeedButton* b_Matricula = nullptr;
    // tabs
    platform::ui::PageControl* PageControl1 = nullptr;
    platform::ui::TabSheet* TabSheet1 = nullptr;         // Documento
    platform::ui::TabSheet* TabSheet2 = nullptr;         // Distribuição Financeira
    platform::ui::TabSheet* TabSheet4 = nullptr;         // Modalidade Pagamento
    platform::ui::TabSheet* TabSheet5 = nullptr;         // Ocorrências
    platform::ui::TabSheet* tabAnexos = nullptr;
    // Documento
    platform::ui::DBDateEdit* DBDateEdit1 = nullptr;    // emission
    platform::ui::DBDateEdit* DBDateEdit2 = nullptr;    // original due date
    platform::ui::DBDateEdit* DBDateEdit3 = nullptr;    // due date
    platform::ui::DBEdit* DBEdit7 = nullptr;            // value
    platform::ui::DBEdit* DBEdit4 = nullptr;            // currency
    platform::ui::DBText* DBTextIndice = nullptr;
    platform::ui::DBEdit* AdrockDBCalcEdit4 = nullptr;  // discount
    platform::ui::DBComboBox* DBComboBox1 = nullptr;    // "%" or "$"
    platform::ui::DBDateEdit* DBDateEdit4 = nullptr;    // discount limit date
    platform::ui::DBEdit* DBEdit16 = nullptr;           // daily discount
    platform::ui::DBEdit* dbMultaPerc = nullptr;        // fine percent
    platform::ui::DBEdit* DBEdit8 = nullptr;            // fine
    platform::ui::DBEdit* dbMoraPerc = nullptr;         // daily-interest percent
    platform::ui::DBEdit* DBEdit9 = nullptr;            // daily interest
    platform::ui::DBEdit* DBEdit12 = nullptr;           // fixed interest
    platform::ui::DBEdit* DBEdit14 = nullptr;           // expenses
    platform::ui::DBText* DBText26 = nullptr;           // abatement
    platform::ui::DBEdit* dbEdtTaxaBoleto = nullptr;
    platform::ui::DBEdit* DBEdit11 = nullptr;           // bank's number of the title
    platform::ui::DBEdit* DBEdit10 = nullptr;           // bank
    platform::ui::SpeedButton* b_Banco = nullptr;
    platform::ui::SpeedButton* b_indice = nullptr;      // the currency's search
    platform::ui::DBText* DBTextBanco = nullptr;
    platform::ui::DBText* DBTextValorLiquido = nullptr;
    platform::ui::DBMemo* edmObservacao = nullptr;
    platform::ui::DBMemo* edmObservacaoPagEletronico = nullptr;   // OBSERVACAO_PAGFOR, 40 characters
    platform::ui::PageControl* pgObservacao = nullptr;            // "Observação", "Observação Pagamento Eletrônico"
    platform::ui::Grid* DBGrid2 = nullptr;
    platform::ui::DBText* DBText12 = nullptr;           // to distribute
    platform::ui::DBText* DBTextValorTitulo = nullptr;  // the title's value
    platform::ui::DBText* DBTextDistribuido = nullptr;  // distributed
    platform::ui::SpeedButton* b_adiciona = nullptr;
    platform::ui::SpeedButton* b_modifica = nullptr;
    platform::ui::SpeedButton* b_exclui = nullptr;
    // Distribution tables (unified chart of accounts): the table, its search, its
    // description and the button that fills the title's lines from it.
    platform::ui::Panel* Panel12 = nullptr;
    platform::ui::Edit* Edit2 = nullptr;
    platform::ui::SpeedButton* SpeedButton4 = nullptr;
    platform::ui::Label* Label44 = nullptr;
    platform::ui::SpeedButton* SpeedButton5 = nullptr;
    platform::ui::Grid* DBGrid3 = nullptr;
    platform::ui::SpeedButton* SpeedButton1 = nullptr;  // Ad&iciona
    platform::ui::SpeedButton* SpeedButton2 = nullptr;  // &Modifica
    platform::ui::SpeedButton* SpeedButton3 = nullptr;  // Excl&ui
    platform::ui::Grid* DBGrid4 = nullptr;
    platform::ui::Grid* DBGridAnexos = nullptr;
    platform::ui::SpeedButton* b_add_ocorrencia = nullptr;
    platform::ui::SpeedButton* b_del_ocorrencia = nullptr;
    platform::ui::SpeedButton* B_AdicionaAnexos = nullptr;
    platform::ui::SpeedButton* B_ModificaAnexos = nullptr;
    platform::ui::SpeedButton* B_ExcluiAnexos = nullptr;
    // Favorecido
    platform::ui::TabSheet* tbFavorecido = nullptr;
    platform::ui::DBEdit* edtFavorecido = nullptr;
    platform::ui::SpeedButton* btnFavorecido = nullptr;
    platform::ui::DBText* txtFavorecido = nullptr;
    platform::ui::Label* lblCNPJ = nullptr;
    platform::ui::DBText* txtCNPJ = nullptr;
    // Histórico Pagamento
    platform::ui::TabSheet* TabSheet3 = nullptr;
    platform::ui::Grid* DBGrid1 = nullptr;
    platform::ui::SpeedButton* b_imprimir = nullptr;
    platform::ui::Label* lbMoedaNacional = nullptr;
    platform::ui::Label* LbNacional = nullptr;
    // The foreign currency of the title ("US$ (US$) " once paid in one) and what was paid in
    // the first and second foreign currency; each row is shown by the currencies the
    // installation counts and the title was paid in (`payables::HistoricoPagamento::linhasMoeda`).
    platform::ui::Label* lbMoedaEstrangeira = nullptr;
    platform::ui::Label* LbEstrangeira1 = nullptr;
    platform::ui::DBText* DBTextEstrangeira1 = nullptr;
    platform::ui::Label* LbEstrangeira2 = nullptr;
    platform::ui::DBText* DBTextEstrangeira2 = nullptr;
    platform::ui::Label* DBText11 = nullptr;   // "Em Aberto"
    // Nota Entrada / Compensação
    platform::ui::TabSheet* TabSheet6 = nullptr;
    platform::ui::Grid* DBGridNotaEntrada = nullptr;
    platform::ui::SpeedButton* SpeedButton6 = nullptr;          // &Vencimentos
    platform::ui::SpeedButton* B_AnexosNotaEntrada = nullptr;
    platform::ui::Panel* p_Total = nullptr;
    platform::ui::GroupBox* gbNotaEntrada = nullptr;
    platform::ui::GroupBox* gbTipoBaixa = nullptr;
    platform::ui::Grid* DBGridTipoBaixa = nullptr;
    // Histórico Cancelamento PagFor, Conversão, Títulos de Adiantamento, Hist. Cancelamento Baixa
    platform::ui::TabSheet* TabSheet7 = nullptr;
    platform::ui::TabSheet* tbs_Conversao = nullptr;
    platform::ui::Grid* dbg_Origem = nullptr;
    platform::ui::Grid* dbg_Destino = nullptr;
    platform::ui::Label* lblConversao = nullptr;
    platform::ui::TabSheet* tabTitulosAdiantamento = nullptr;
    platform::ui::TabSheet* tbHistoricoCancelamentoBaixa = nullptr;
    // the title's currency: the day's quotation of the first tab, the exchange closing,
    // the currency panels of the payment history, the value exit with the rate and the
    // portfolio value of the payment instructions (U_Titulo_Pagar_Detalhe_Moeda.cpp)
    platform::ui::Label* Label45 = nullptr;               // "Cotação Dia"
    platform::ui::DBText* DBText28 = nullptr;             // COTACAO_DIA
    platform::ui::GroupBox* pnlFechamentoCambio = nullptr;   // "Fechamento Câmbio"
    platform::ui::DBDateEdit* cxDBDateEdit1 = nullptr;    // DATA_FECHAMENTO_CAMBIO
    platform::ui::DBEdit* DBEdit3 = nullptr;              // VALOR_FECHAMENTO_CAMBIO
    platform::ui::DBText* DBTextValorCarteira = nullptr;  // "Valor Carteira" of the instructions tab
    // The history tab's panels, placed by position in their strip: the legend, the
    // quotation, the foreign currency and the national one (built with the history tab).
    QWidget* pPaineisMoeda = nullptr;
    platform::ui::Panel* pLegenda = nullptr;
    platform::ui::Panel* pCotacao = nullptr;
    platform::ui::Panel* pMoedaEstrangeira = nullptr;
    platform::ui::Panel* pMoedaNacional = nullptr;

    // ---- state
    int gerou_parcela = 0;                 // 1 after instalments were made from this title
    QString numero;                        // the search text of the list refresh after instalments
    bool aprovacao = false;
    bool v_nota_entrada_fechado = false;   // the title's invoice is closed (or an automatic freight title)
    bool altera_distribuicao = false;
    int plano_contas_unificado = 0;
    bool nao_gravou = false;               // the user refused to save on closing
    bool AtivaOuDesativa = true;           // opened for change (true) or read-only
    bool AdiantamentoFornecedorDetalhe = false;

    // Distribuição Financeira
    platform::db::Query Q_Custo_Titulo_Pagar;
    platform::db::UpdateSql Upd_Custo_Titulo_Pagar;
    platform::db::DataSource DS_Custo_Titulo_Pagar{&Q_Custo_Titulo_Pagar};
    platform::db::Query Q_Total_Custo;
    platform::db::DataSource DS_Total_Custo{&Q_Total_Custo};

    // Modalidade Pagamento
    ConsultaTituloModalidade Modalidades;

    // Ocorrências, Anexos
    platform::db::Query Q_HistoricoOcorrencia;
    platform::db::DataSource DS_HistoricoOcorrencia{&Q_HistoricoOcorrencia};
    platform::db::Query Q_TituloPagarAnexos;
    platform::db::DataSource DS_TituloPagarAnexos{&Q_TituloPagarAnexos};

    platform::db::UpdateSql Upd_HistoricoOcorrencia;
    platform::db::UpdateSql UPD_TituloPagarAnexos;

    // Histórico Pagamento
    platform::db::Query Q_Baixa;
    platform::db::DataSource DS_Baixa{&Q_Baixa};
    platform::db::Query Q_Resumo;
    platform::db::DataSource DS_Resumo{&Q_Resumo};
    // The printout of the payment history (title, rows, totals by currency).
    platform::report::Report RB_Relatorio;
    platform::report::DatasetPipeline ppBaixa{Q_Baixa};
    platform::report::DatasetPipeline ppResumo{Q_Resumo};

    // Nota Entrada / Compensação
    platform::db::Query Q_NotaEntrada;
    platform::db::DataSource DS_NotaEntrada{&Q_NotaEntrada};
    platform::db::Query Q_TipoBaixa;
    platform::db::DataSource DS_TipoBaixa{&Q_TipoBaixa};
    // The advance's compensation (origin A): value, compensated, refunded, balance.
    platform::db::Query Q_Total;
    platform::db::DataSource DS_Total{&Q_Total};

    // Histórico Cancelamento PagFor, Conversão, Títulos de Adiantamento, Hist. Cancelamento Baixa
    platform::db::Query Q_HistoricoCancelamentoPagFor;
    platform::db::DataSource DS_HistoricoCancelamentoPagFor{&Q_HistoricoCancelamentoPagFor};
    platform::db::Query Q_ConversaoOrigem;
    platform::db::DataSource DS_ConversaoOrigem{&Q_ConversaoOrigem};
    platform::db::Query Q_ConversaoDestino;
    platform::db::DataSource DS_ConversaoDestino{&Q_ConversaoDestino};
    platform::db::Query Q_TitulosAdiantamento;
    platform::db::DataSource DS_TitulosAdiantamento{&Q_TitulosAdiantamento};
    platform::db::Query Q_HistoricoCancelamento;
    platform::db::DataSource DS_HistoricoCancelamento{&Q_HistoricoCancelamento};

    // VALOR_CAMBIO and COTACAO_HOJE of the title's currency on its emission date.
    platform::db::Query Q_Cotacao;
    platform::db::DataSource DS_Cotacao{&Q_Cotacao};
    QString sql_baixa;                                    // Q_Baixa's text as built

    // One row: VALOR_TOTAL (the instructions less those the bank rejected) and
    // VALOR_MODALIDADE_BAIXADA (those a payment already refers to).
    platform::db::Query Q_Total_Modalidade;
};
