#pragma once
// TF_Nota_Entrada_Detalhe_Novo ("Detalhes Nota Entrada"): the record editor of one incoming
// invoice, opened by the list through NovoRegistro / AlteraRegistro with the list's
// Q_Nota_Entrada as MainTable. The header controls are bound to the list's DS_Nota_Entrada;
// the base save writes only that header row, detail rows are written by their own tabs as
// soon as they are posted.
//
// The tabs of the detail features (items, taxes, titles, costs, orders, documents, ...)
// join the window through AbaNotaEntrada: each registered factory gets the window once it
// is built and is told of every show, tab change and lock. The window itself owns the
// header, the locking by status, the category and model rules and the import modes.
//
// This header is for what reads the editor's shared state (its source, its tabs); a caller
// that only builds, opens or finds the editor includes EditorNotaEntrada.h.
#include "shell/C_DetailGrid2.h"

#include "incoming_invoice/AbaNotaEntrada.h"
#include "shell/ContaContabil.h"

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QHBoxLayout;
namespace nota_entrada {
struct EstadoCategoria;
struct EstadoGravacao;
struct GruposCategoria;
} // namespace nota_entrada
class QTimer;
namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::ui {
class DBDateEdit;
class DBEdit;
class DBText;
class FormBuilder;
class GroupBox;
class Label;
class PageControl;
class Panel;
class SpeedButton;
class Button;
class ComboBox;
class Edit;
class TabSheet;
class MenuItem;
} // namespace platform::ui


class TF_Nota_Entrada_Detalhe_Novo : public TF_DetailGrid2 {
public:
    // `lista` is the list window's data source of the header row.
    explicit TF_Nota_Entrada_Detalhe_Novo(QWidget* owner, platform::db::DataSource* lista);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // A detail tab for every editor created afterwards (the subsystems of the tabs call it
    // at start-up).
    static void RegistraAba(FabricaAba fabrica);

    // The settings of the list that owns the editor, as they stand when the editor asks
    // (the list switches company); unset: the defaults.
    std::function<ParametrosListaNotas()> ParametrosLista;

    // ---- window state shared with the feature tabs and the mapping windows
    // false: the close asks nothing and drops a pending change (a picture of the window
    // that must close by itself).
    void setPerguntasAoFechar(bool valor);
    QString Tipo_Operacao() const;
    void setTipo_Operacao(const QString& valor);
    QString EnviaWebHooks() const;
    void setEnviaWebHooks(const QString& valor);
    double SequenceNotaEntradaImportacao() const;
    void setSequenceNotaEntradaImportacao(double valor);
    bool encontrouDivergencia() const;
    void setEncontrouDivergencia(bool valor);
    double numero_antigo() const;
    void setNumero_antigo(double valor);
    QString Log_Korva() const;
    void setLog_Korva(const QString& valor);
    QString Usuario() const;
    void setUsuario(const QString& valor);
    int auxT() const;
    double new_total_produtos() const;
    void setNew_total_produtos(double valor);
    double old_total_produtos() const;
    void setOld_total_produtos(double valor);
    double new_descontos() const;
    void setNew_descontos(double valor);
    double old_descontos() const;
    void setOld_descontos(double valor);
    double new_despesas_acessorias() const;
    void setNew_despesas_acessorias(double valor);
    double old_despesas_acessorias() const;
    void setOld_despesas_acessorias(double valor);
    // A header exit changed the items' shares (nota_entrada::RecalculaImpostoItens): the save
    // writes them, with the tax rows, in its own transaction.
    bool recalculoItensPendente() const;
    void setRecalculoItensPendente(bool valor);
    double v_sequencial_categoria_entrada_old() const;
    int GERAR_ITEM_ENTRADA() const;
    int plano_contas_unificado() const;
    // Where the distribution's accounts come from (NotaEntradaContasReferenciadas.h), read at show.
    int referenciada() const;
    void setReferenciada(int valor);
    // The header commitment's account as the account check (verifica_conta_contabil) last
    // read it.
    const contabil::ContaContabil& Q_ContaContabil() const;
    int obriga_ordem_compra() const;
    int contrato_despesa() const;
    int solicita_boletim_ocorrencia() const;
    void setSolicita_boletim_ocorrencia(int valor);
    int vObrigatorioTituloPagar() const;
    void setVObrigatorioTituloPagar(int valor);
    int vRealizaApontamentoRetornoNotaRemessa() const;
    void setVRealizaApontamentoRetornoNotaRemessa(int valor);
    bool valida_comissao() const;
    bool valida_comissao_compra() const;
    bool valida_fechamento_frete_compra() const;
    bool valida_ordem_compra_animais() const;
    void setValida_ordem_compra_animais(bool valor);
    int v_larguracoluna() const;
    int v_credito_icms_ativo_permanente() const;
    int quebraPeso() const;
    void setQuebraPeso(int valor);
    int utilizaQuantidadeCaixa() const;
    void setUtilizaQuantidadeCaixa(int valor);
    int SincronizaTecnoSpeed() const;
    void setSincronizaTecnoSpeed(int valor);
    QString ErroChaveAcessoSefaz() const;
    void setErroChaveAcessoSefaz(const QString& valor);
    QString v_ChaveAcessoNfe() const;
    void setV_ChaveAcessoNfe(const QString& valor);
    void setNao_gravou_detalhe(bool valor);
    bool vSelecao() const;
    void setVSelecao(bool valor);
    bool v_atualiza_boletim() const;
    bool NFE_transferenciaICMS() const;
    bool Estoque() const;
    void setEstoque(bool valor);
    int FsolicitarBoletimOcorrencia() const;
    void SetsolicitarBoletimOcorrencia(int valor);
    int vInformarQtdeAuxMovEstoque() const;
    bool v_nf_importacao_cat108() const;
    void setV_nf_importacao_cat108(bool valor);

    // ---- handlers
    // The save protocol, with the items' pending recalculation in the same transaction.
    void Grava() override;
    void FormCreate();
    void FormShow();
    void FormClose(platform::ui::CloseAction& Action);
    void FormDestroy();
    void PageControl1Change();
    // The show steps on the current header row, without showing the window: the automatic
    // hand-over of a mapping window runs them so that an unshown window has the state of a
    // shown one.
    void PreparaNota();

    void ativaDesativaTela(bool Ativa);
    void HabilitaTelaAnalise(bool Habilita);
    void habilitaDesabilitaCampos();
    void exibePageControlInferior();
    // The SEFAZ panel of the access key shown (and its timer started) only when the check
    // applies to a new, typed invoice whose key can be edited; the result line hidden.
    void AtualizaPainelConsultaSefaz();
    // The SEFAZ check of a typed key applies: an NF-e (model 55) of a company whose entry
    // settings ask for it (korva_mat.nota_entrada_parametros.consulta_chave_acesso_sefaz).
    bool ConsultaChaveAcessoHabilitada() const;
    // A tick of TimerSefaz (6 s, stopped when the window closes): the result line, when
    // shown, is cleared, hidden and given its normal colour; the result icons stay.
    void TimerSefazTimer();
    QTimer* TimerSefaz() const;
    void AtualizaCamposFornecedorVazios();
    void ExibePlacaVeiculo();
    void HabilitaFornecedorOuCliente(int Devolucao);

    void b_empresaClick();
    void DBEdit5Exit();
    void b_fornecedorClick();
    void DBEdit1Enter();
    void DBEdit1Change();
    void DBEdit1Exit();
    void DBEdtCNPJPessoaExit();
    void LocalizaFornecedor();
    void LocalizaCliente();
    // The picker of the suppliers of one CNPJ: the chosen code, with its state and name.
    double PesquisaFornecedorPorCNPJ(const QString& CNPJ, QString& UF, QString& RazaoSocial);
    void VerificaPropriedadeRural();
    void ExibePropriedadeRural(bool Visivel);
    void AtualizaTransportadoraCTe();
    void DBEdit7Enter();
    void DBEdit7Exit();
    void DBEdit29Exit();   // services value: the invoice total
    void DBEdit8Exit();
    void DBEdit9Enter();
    void DBEdit9Exit();
    void DBEdit6Exit();
    void DBEdit27Exit();   // IPI value: the invoice total
    void AtualizaListaAoFechar();
    void RecalculaValoresCabecalho();
    void DBEdit3Exit();
    void DBDateEdit1Exit();
    void DBDateEdit1PropertiesCloseUp();
    void DBEdit10Enter();
    void DBEdit31Exit();   // currency: its description
    // The entry and issue dates of an invoice whose occurrence bulletin is linked and that
    // the company prints itself stay as the bulletin gave them.
    void DBDateEdit1Enter();
    void dbDataEmissaoEnter();
    void b_categoriaClick();
    void DBEdit28Exit();
    void DBEdtModeloDocumentoExit();
    void AplicaRegrasTransporteModelo();
    void AplicaModeloEnergia();
    bool UsaNovaDevolucaoFinanceira();
    bool UsaNovaDevolucaoFinanceira(const QVariant& entrada);
    void b_NF_OrigemClick();
    void DBEdit11Exit();
    void b_solicitanteClick();
    void b_moedaClick();
    void b_propriedadeClick();
    void btnCidadeOrigemClick();
    void btnCidadeDestinoClick();
    void DBEdit19Exit();
    void DBEdit22Exit();
    void DBEdit23Exit();
    void DBEdit24Exit();
    void DBEdit32Exit();
    void SpeedButton7Click();
    void DBEdit16Exit();
    void SpeedButton1Click();
    void Edit1Exit();
    void verifica_conta_contabil(const QVariant& codigo_empenho);
    // What the close button does for the invoice: close (true) an open one, reopen a
    // closed one; decided from the status, never from the caption of an earlier show.
    bool ConferirFecha() const;

    // What the list's checks before a save read from this window.
    void CompletaEstadoGravacao(nota_entrada::EstadoGravacao& e) const;

    // The rows of the invoice that fix its identity: its items and titles, which the header
    // counts itself, and the rows the feature tabs report.
    bool NotaTemItensOuTitulos() const;

    platform::db::Dataset* Cabecalho() const;    // the header row (MainTable, or the list's)
    // SITUACAO of the company's own NF-e of the invoice (korva_nfe.nota_fiscal by the
    // invoice's ID_NOTA_FISCAL); "D" when it has none.
    static QString retornaSituacaoNfe(double sequencial_nota);
    platform::db::DataSource* DS_Nota_Entrada() const { return m_lista; }
    const std::vector<std::unique_ptr<AbaNotaEntrada>>& Abas() const { return m_abas; }
    // The items tab reads the invoice's items again (ItensAlterados), vSelecao true meanwhile.
    void ReabreItens();

private:
    // PreparaNota, part by part.
    void IniciaEstadoDaNota(platform::db::Dataset& h);
    void AplicaConfiguracoesDoCabecalho(platform::db::Dataset& h);
    void FocaPrimeiroCampo(bool insere);
    void AtualizaBotoesDaSituacao(platform::db::Dataset& h, const QString& situacao);
    void AplicaDistribuicaoEPlanoContas(platform::db::Dataset& h, bool insere);
    void LeRegrasDaCategoria(platform::db::Dataset& h);
    void AplicaPaineisContaCorrente();
    void GuardaValoresDaNota(platform::db::Dataset& h);
    void MostraEstadoDaNota(platform::db::Dataset& h, const QString& situacao);
    void MostraAbasDaNota(platform::db::Dataset& h, const QString& situacao, bool insere);
    // The window's members the category's rules set (NotaEntradaCategoriaNota.h), and the
    // window's steps between those rules.
    nota_entrada::EstadoCategoria EstadoDaCategoria();
    class Tela;
    void MontaControles();
    void MontaCabecalho();
    void MontaCamposDaNota(platform::ui::FormBuilder& campos);
    void MontaValoresEPaineis(platform::ui::FormBuilder& campos);
    void MontaGruposDoCabecalho(QHBoxLayout* cab);
    void MontaBarra();
    void MontaAbas();
    void LigaEventos();
    void AplicaGrupos(const nota_entrada::GruposCategoria& g);
    void LocalizaParte(bool fornecedor);
    bool PorCnpj() const;
    QString CampoParte() const;
    void DefineValoresEditaveis(bool editaveis);
    void RestauraParteDigitada(const char* coluna);
    void TravaDataDoBoletim(platform::ui::DBDateEdit* edit, const QString& nome);
    void EscolheCidade(platform::ui::DBEdit* edit, const char* coluna);

    // The window's controls and what they show (the .cpp); callers find a control by its name,
    // component<T>("DBEdit5").
    struct Private;
    std::unique_ptr<Private> d;
    platform::db::DataSource* m_lista;
    std::vector<std::unique_ptr<AbaNotaEntrada>> m_abas;
};

extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;
