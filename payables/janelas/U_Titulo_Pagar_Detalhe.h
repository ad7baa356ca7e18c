#pragma once
// TF_Titulo_Pagar_Detalhe ("Título Pagar Detalhe"): the record editor of one payable
// title. It edits no dataset of its own: its MainTable is the list's Q_TituloPagar and its
// header and "Documento" controls are bound to the list's DS_TituloPagar. The list creates
// it and opens it with NovoRegistro, AlteraRegistro or a read-only show.
//
// Tabs: "Documento" (dates, value, charges, discount, bank, currency, observation, the net
// value), "Distribuição Financeira" (cost lines and their totals, the line editor),
// "Favorecido" (the favoured party and its account), "Modalidade Pagamento" (the payment
// instructions and their editor), "Histórico Pagamento" (payments and what is still open),
// "Ocorrências" and "Anexos" (with their line editors), "Nota Entrada" (or "Compensação"
// for an advance), and, when they have rows, the cancelled electronic payments, the
// conversion, the advances that paid the title and the cancelled settlements.
#include "payables/ConsultaTituloModalidade.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"
#include "shell/C_DetailGrid2.h"

#include <memory>

namespace platform::ui {
class DBDateEdit;
class DBEdit;
class DBMemo;
class DBRadioGroup;
class DBText;
class DBComboBox;
class Edit;
class Grid;
class GroupBox;
class Label;
class PageControl;
class Panel;
class SpeedButton;
class TabSheet;
} // namespace platform::ui

class TF_Titulo_Pagar;
namespace payables {
class AberturaTitulo;
struct EstadoAberturaTitulo;
} // namespace payables

class TF_Titulo_Pagar_Detalhe : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe(QWidget* owner, TF_Titulo_Pagar& lista);
    ~TF_Titulo_Pagar_Detalhe() override;

    // The list whose Q_TituloPagar the editor edits.
    TF_Titulo_Pagar& Lista() const;

    // ---- state (the controls are in the private struct; callers and tests find a
    // control by its name, component<T>("DBEdit20"))
    void setAprovacao(bool);
    // The title's invoice is closed (or an automatic freight title).
    bool v_nota_entrada_fechado() const;
    void setV_nota_entrada_fechado(bool);
    bool altera_distribuicao() const;
    void setAltera_distribuicao(bool);
    void setPlano_contas_unificado(int);
    // The user refused to save on closing.
    bool nao_gravou() const;
    // Opened for change (true) or read-only.
    bool AtivaOuDesativa() const;
    void setAtivaOuDesativa(bool);
    bool AdiantamentoFornecedorDetalhe() const;
    void setAdiantamentoFornecedorDetalhe(bool);

    // ---- the datasets of the tabs
    // Distribuição Financeira
    platform::db::Query& Q_Custo_Titulo_Pagar();
    platform::db::DataSource& DS_Custo_Titulo_Pagar();
    platform::db::Query& Q_Total_Custo();
    platform::db::DataSource& DS_Total_Custo();
    // Modalidade Pagamento
    ConsultaTituloModalidade& Modalidades();
    // Ocorrências, Anexos
    platform::db::Query& Q_HistoricoOcorrencia();
    platform::db::DataSource& DS_HistoricoOcorrencia();
    platform::db::Query& Q_TituloPagarAnexos();
    platform::db::DataSource& DS_TituloPagarAnexos();
    // Histórico Pagamento, and its printout (title, rows, totals by currency)
    platform::db::Query& Q_Baixa();
    platform::db::Query& Q_Resumo();
    platform::report::Report& RB_Relatorio();
    const QString& sql_baixa() const;   // Q_Baixa's text as built
    // Nota Entrada / Compensação (the advance's compensation, origin A: value, compensated,
    // refunded, balance, in Q_Total)
    platform::db::Query& Q_NotaEntrada();
    platform::db::Query& Q_TipoBaixa();
    platform::db::Query& Q_Total();
    // Histórico Cancelamento PagFor, Conversão, Títulos de Adiantamento, Hist. Cancelamento Baixa
    platform::db::Query& Q_HistoricoCancelamentoPagFor();
    platform::db::Query& Q_ConversaoOrigem();
    platform::db::Query& Q_ConversaoDestino();
    platform::db::Query& Q_TitulosAdiantamento();
    platform::db::Query& Q_HistoricoCancelamento();
    // VALOR_CAMBIO and COTACAO_HOJE of the title's currency on its emission date.
    platform::db::Query& Q_Cotacao();
    // One row: VALOR_TOTAL (the instructions less those the bank rejected) and
    // VALOR_MODALIDADE_BAIXADA (those a payment already refers to).
    platform::db::Query& Q_Total_Modalidade();

    // ---- operations
    void FormShowTitulo();
    void FormCloseTitulo(platform::ui::CloseAction& Action);
    void B_GravaClickTitulo();
    void B_NovoClickTitulo();
    // Posts, applies and clears the cached updates without a transaction, then back in edit.
    void Gravar(platform::db::Query& Tabela);
    void AtivaDesativaControle();
    void desabilita_origem_avulso();
    void habilitaDataEmissao();
    void b_parcelaClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void b_adicionaClick();
    void b_modificaClick();
    void b_excluiClick();
    // The user may add (0), change (1) or delete (2) cost lines; else the information and
    // the silent abort.
    void verificaPermissaoDistribuicao(int acao);
    void Q_Custo_Titulo_PagarAfterInsert();
    void Q_Custo_Titulo_PagarAfterScroll();
    void travaCabecalhoRecarregado();
    // The totals' formats, and the "A Distribuir" texts of the tab and of the cost-line
    // editor: the amount still to distribute, or the title's value when it has no line.
    void Q_Total_CustoAfterOpen();
    void Q_Custo_Titulo_PagarBeforePost();
    void Q_Custo_Titulo_PagarBeforeDelete();
    // The cost lines of an invoice's title are changed through the invoice (the refusal is
    // raised as the error).
    void verificaRegraNota(bool exclusao);
    void PageControl1Change();

    // ---- the cost line's checks, in the order the line is stored
    // Unified chart: the user's account (1) and object (1, 2nd part), the objects the account
    // takes (2), the user's object for the account (3); each refusal aborts.
    void verificaLinhaUnificada(int passo);
    // The number of cost objects of an account (the title's company or its head office).
    int objetosDaConta(const QVariant& empenho) const;
    void verificaObjetoDoUsuarioNaConta();
    // The shortest term between emission and due date, the account's own when it has one.
    void verificaPrazoMinimoDaLinha();
    // Unified chart: the account's object rule and its visibility to the financial module.
    void verificaContaDaLinha();
    // The distribution tables and the account column's title by the chart in use.
    void ajustaPlanoUnificado();
    void SpeedButton4Click();
    void Edit2Exit();
    void SpeedButton5Click();

    // Cost lines of an invoice's title generated again from the invoice (when needed).
    void GeraCustoTituloPagar();
    // The cost lines must add up to the value when the species demands a distribution;
    // the refusal is shown and ends with the silent abort.
    void Verifica_Rateio();
    // The stored row taken into the dataset without writing the title.
    void recarregaTitulo();
    // The lines and totals of the current title.
    void AbreCustos();

    // ---- header searches (a choice goes into the field and its exit runs; F3 in the
    // field clicks its button)
    void b_EmpresaClick();
    void B_LocalClick();
    void B_EspecieClick();
    void b_FornecedorClick();
    void b_BancoClick();
    void b_indiceClick();
    void B_ContratoClick();
    void b_MatriculaClick();
    void DBEdit18Exit();
    // The collecting place of the user for an invoice's title (origin M).
    void ajustaLocalCobranca();

    // ---- origin group
    void RG_OrigemEnter();
    void RG_OrigemClick();
    void RG_OrigemChange();
    void RG_OrigemExit();
    // A forecast title (P) still pending or visaed opens for change.
    void habilita_origem_previsao();
    // Billing method "METODO_C": the collecting place of an integrated or not yet due title.
    void aplicaMetodoC();
    // A working-capital title: only its due date may change.
    void travaCapitalGiro();
    // A payroll title (origin L): only its electronic-payment observation may change.
    void travaFolhaPagamento();

    // ---- field exits
    void DBEdit20Exit();
    void DBEdit13Exit();
    void DBEdit15Exit();
    void DBEdit1Exit();
    void DBEdit2Exit();
    void DBEdit4Exit();
    void DBEdit10Exit();
    void DBDateEdit2Exit();
    void DBDateEdit3Exit();
    // The net value of the title today, into VALOR_LIQUIDO.
    void CalculaValorLiquido();
    // VALOR_ATUALIZADO of a stored national-currency title refreshed from the stored routine.
    void atualizaValorAtualizado();

    // ---- the title's currency: the day's quotation of the first tab, the exchange closing,
    // the currency panels of the payment history, the value exit with the rate and the
    // portfolio value of the payment instructions (U_Titulo_Pagar_Detalhe_Moeda.cpp)
    // The closing panel shows for a foreign-currency title; a national one has its closing
    // emptied. A database error reading the national currency hides the panel.
    void ajustaFechamentoCambio();
    // The history tab's panels: legend and national always, quotation and foreign by `Value`.
    void ajustaPaineisMoeda(bool Value);
    // The panels by the title's currency (foreign = other than MOEDA_NACIONAL), with its symbol.
    void ajustaPaineisDaMoedaDoTitulo();
    // "Cotação Dia" shown for a currency that is neither the national nor the first foreign one.
    void ajustaCotacaoDia(bool recalcula);
    // Show steps of the currency: the day's quotation, the currency locked once the title has
    // payment-history rows, the exchange closing.
    void ajustaMoedaNaAbertura();
    void DBEdit7Exit();
    void Q_CotacaoBeforeOpen();
    // The index's value today (server date); 1 when it has none.
    double retornaValorIndice(const QVariant& indice);
    QString retornaCifra(const QVariant& indice);
    // What the title's payments not tied to an instruction paid (gross, reversals subtracted).
    double calculaValorBaixado();
    // The net value of the record today (payables::apuraValorLiquido on its fields).
    double apuraValorLiquido() const;
    // The instructions' list opened: the add button by what is still to schedule and the
    // title's VALOR_CARTEIRA (what no live instruction covers yet), saved when it changed.
    void Q_Titulo_ModalidadeAfterOpen();

    // ---- the payment instructions of the title (U_Titulo_Pagar_Detalhe_ModalidadeTitulo.cpp)
    void reabreTotalModalidade();
    // A new instruction: what is still to schedule and the supplier's account type.
    void Q_Titulo_ModalidadeAfterInsert();
    // The checks of an instruction before it is stored; each refusal shows its message and
    // aborts the post silently, the row staying in edit.
    void Q_Titulo_ModalidadeBeforePost();
    // The favoured party's CNPJ or CPF, when the setting validar_cnpj_cpf is 1.

    // ---- occurrences and attachments
    void b_add_ocorrenciaClick();
    void b_del_ocorrenciaClick();
    void Q_HistoricoOcorrenciaAfterInsert();
    void Q_HistoricoOcorrenciaBeforePost();
    void Q_HistoricoOcorrenciaBeforeDelete();
    // A click in column `coluna` (0-based) of the occurrence grid: a long observation is shown.
    void DBGrid4CellClick(int coluna);
    void AbreAnexos();
    void Q_TituloPagarAnexosAfterInsert();
    void Q_TituloPagarAnexosBeforePost();
    void Q_TituloPagarAnexosAfterPost();
    // The bytes of the file chosen in the attachment editor, into the row just saved.
    void GravaArquivoAnexado();
    void B_AdicionaAnexosClick();
    void B_ModificaAnexosClick();
    void B_ExcluiAnexosClick();
    void cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick();
    void B_AnexosNotaEntradaClick();
    void SpeedButton6Click();

    // ---- the other tabs
    // Reopens the title's payments, invoices, advance compensation, cancellations, conversion
    // and advances, and shows the tabs that have rows.
    void AbreAbasDoTitulo();
    void Q_NotaEntradaAfterOpen();
    // The favoured party: its search and its account's exit; the CNPJ/CPF label and mask.
    void btnFavorecidoClick();
    void edtFavorecidoExit();
    void ajustaRotuloFavorecido();
    void b_imprimirClick();
    // Lays the payment-history report out (RB_Relatorio) and previews it.
    void ImprimeHistoricoPagamento();

    // The shortest term between emission and due date (korva_fin.parametros of the collecting
    // place, or the smallest of the commitments of the title's cost lines); checked on
    // closing while the record still holds unsaved changes. True when the close may go on.
    bool VerificaPrazoMinimo();

    // ---- charges kept consistent (discount versus daily discount, daily versus fixed
    // interest, the percents), each ending with the net value.
    void dbMultaPercExit();
    void dbMoraPercExit();
    void DBEdit12Exit();
    void AdrockDBCalcEdit4Exit();
    void DBComboBox1Exit();
    void DBEdit16Exit();
    void DBDateEdit4Exit();

    // Position of an origin letter in the group (-1 when absent) and the letters in order.
    int PosicaoOrigem(QChar letra) const;
    QStringList LetrasOrigem() const { return m_letras; }

    // The number as the title keeps it: symbols become ".", accented vowels plain ones.
    static QString LimpaNumero(const QString& numero);

private:
    // The steps of FormShowTitulo: the first field, the base's show and the money formats;
    // the title's lists; its state for the opening rules (payables/janelas/AberturaTitulo.h);
    // then what a new title, the approval, an invoice's or a return title, the origin and the
    // locks of a closed invoice or a contract make of the controls.
    void preparaAbertura();
    void abreListasDoTitulo();
    payables::EstadoAberturaTitulo estadoNaAbertura(bool insercao, bool edicao, const QString& origem) const;
    void abreInsercao(const payables::AberturaTitulo& abertura);
    void aplicaAprovacao(const payables::AberturaTitulo& abertura);
    void preparaTituloDaNotaNaAbertura();
    void preparaTituloDevolucaoNaAbertura();
    void aplicaOrigensNaAbertura(const payables::AberturaTitulo& abertura, bool edicao);
    void aplicaTravasNaAbertura(const payables::AberturaTitulo& abertura);

    void montaCabecalho();
    void montaDocumento();
    void montaDistribuicao();
    void montaModalidade();
    void montaOcorrencias();
    void montaFavorecido();
    void montaHistoricoPagamento();
    void montaNotaEntrada();
    void montaHistoricos();
    void montaRelatorioHistorico();
    void montaMoeda();
    void montaModalidadeTitulo();
    // Q_Baixa from the history statement for the title and today, `filtro` put at its "/*FILTRO*/" mark.
    void reabreBaixa(const QString& filtro = {});
    void montaPesquisasCabecalho();
    void montaTabelaRateio();
    // The minimum term of the collecting place, or the smallest of the accounts named by
    // `empenhos` (a condition on PE.CODIGO_EMPENHO; :1 the title's key) when they have one;
    // `prazo` gets the title's term between emission and due date.
    int PrazoMinimo(const QString& empenhos, const std::vector<QVariant>& valores, double& prazo);
    int oldOrigem = -1;                    // the origin group's position when it got the focus
    double chave() const;
    bool emAlteracao() const;
    QStringList m_letras;
    QVariant m_anexoGravado;

    struct Private;
    std::unique_ptr<Private> d;
};
