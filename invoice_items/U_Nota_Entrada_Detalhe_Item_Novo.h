#pragma once
// TF_Nota_Entrada_Detalhe_Item_Novo ("Detalhes Item Entrada"): the record editor of one item
// of the incoming invoice open in the invoice editor. It owns no item data: every control is
// bound to the invoice editor's DS_Item_Entrada and MainTable is its Q_Item_Entrada, so the
// window edits the current item row in place, in the dataset's cached updates. The invoice
// is the editor's header row.
//
// One instance per items tab, built the first time the tab uses it (ItensNotaEntrada::
// ItemEditor()) and living as long as the invoice editor (global F_Nota_Entrada_Detalhe_Item_Novo,
// the one built last); the items tab opens it with NovoRegistro / AlteraRegistro. The opening steps (FormShow)
// decide what can be edited; leaving the material code fills the item from the material and
// applies the entry-tax rules; leaving a quantity or a price recomputes the item.
#include "shell/C_DetailGrid2.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <exception>
#include <memory>

class ItensNotaEntrada;
class TributacaoItem;
class PatrimonioItem;
class LoteValidadeItem;
class ImportacaoItem;
class DistribuicaoItem;
class TF_Nota_Entrada_Detalhe_Novo;
struct ClassificacaoParte;
class TF_Nota_Entrada_Detalhe_Item_RegrasImposto;
class TF_MsgRegraNaoLocalizada;
class QCheckBox;
class QMoveEvent;
namespace platform::db {
class Dataset;
class Field;
class Query;
} // namespace platform::db
namespace platform::ui {
class Button;
class CheckBox;
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class DBRadioGroup;
class DBText;
class Edit;
class Grid;
class GridRow;
class GroupBox;
class Label;
class PageControl;
class Panel;
class RadioGroup;
class SpeedButton;
class TabSheet;
struct CellStyle;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Item_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner, ItensNotaEntrada& itens);
    ~TF_Nota_Entrada_Detalhe_Item_Novo() override;

    // ---- what the invoice editor and its items tab read or set
    bool ClickAdiciona() const;                 // a batch is being added
    void setClickAdiciona(bool valor);
    int controle_patrimonial() const;           // 1: the category controls fixed assets
    const QString& vOperacaoControlePatrimonial() const;   // 'A', 'R', 'T' or empty
    // false: the close asks nothing and drops pending changes (a picture of the window).
    void setPerguntasAoFechar(bool valor);

    platform::db::Query& Q_Categoria();
    platform::db::Query& Q_Unidade();
    platform::db::Query& Q_TotalLote();
    platform::db::Query& Q_Objeto_Custo_Empenho();
    platform::db::Query& Q_Bem();
    platform::db::Query& Q_SeriePlaca();
    platform::db::Dataset& Item() const;        // the item row (MainTable)
    platform::db::Dataset& Nota() const;        // the invoice row
    ItensNotaEntrada& Itens() const { return m_itens; }

    // ---- operations other windows call
    // VALOR_UNITARIO of the item row in edit (the item cost routine); nothing outside edit.
    void Valor_Unitario();
    // VALOR_TOTAL := VALOR_MERCADORIA + VALOR_IPI + VALOR_ICMS_ST (nulls as 0, unrounded).
    void Valor_Total();
    // The tax situation check of the item; runs only once the window has remembered the
    // row's values and never on a closed invoice.
    void verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                           const QString& situacao_pis_cofins, bool pergunta, bool atualiza_base,
                           bool atualiza_valor_imposto, bool atualiza_base_ipi, bool atualiza_valor_ipi,
                           bool atualiza_base_pis_cofins, bool atualiza_base_iss, bool atualiza_valor_pis,
                           bool atualiza_valor_cofins, bool atualiza_valor_iss, bool atualiza_valor_desoneracao);
    // The credit rate (a fraction) of the item row for PIS (Imposto 3) or COFINS (4).
    double BuscaAliquotaPisCofins(platform::db::Dataset* QueryItem, int Imposto);
    bool ValidaCFOPEntrada(double CFOP);
    bool ValidaBaseCredito(double Base, double CFOP);
    bool ValidaTipoCredito(double Tipo, double CFOP);
    bool ValidaPisCofinsPessoaFisica(const QString& Situacao, double Fornecedor);
    // The material's SITUACAO ("B" blocked, "D" unblocked); empty when it does not exist.
    QString SituacaoMaterial(const QString& codigo_material);
    void VerificaAplicacaoDireta();
    void PosicionaPaineisTopo();
    void ConfiguraImpostoEntradaAutomatico();
    void BloqueiaTributacaoItem();
    void LimpaTributacaoItem();
    void HabilitaIcmsDestacado(int tipo_tributacao);
    void AjustaForm();
    // A window moved off the screen comes back inside it (left and top at least 0, right and
    // bottom at most the screen's).
    void WMMove();
    // The database's ROUND (halves away from zero) and the in-memory rounding to even.
    double Redonda(double VR, int casasDecimais);
    static double RedondaValores(double Vr, int Casas);

    // ---- the assets tab (PatrimonioItem.h), for the invoice editor's item save
    PatrimonioItem& Patrimonio() const;
    LoteValidadeItem& Lotes() const;          // the batch tab (LoteValidadeItem.h)
    ImportacaoItem& Importacao() const;       // the import tab (ImportacaoItem.h)
    DistribuicaoItem& Distribuicao() const;   // the financial distribution tab (DistribuicaoItem.h)
    // The item's distribution rows follow a change of its invoice discount and expenses
    // shares from the given old ones to those of the saved item (DistribuicaoItem.h).
    void AtualizarDistribuicaoFinanceira(double descontoAnterior, double despesasAnteriores);
    // The item's material is a fuel of the company's fleet; the industrial maintenance orders
    // behind the invoice's purchase orders (DistribuicaoItem.h).
    bool MaterialFamiliaCombustivel() const;
    platform::db::Query& Q_VerificaOrdemServicoIndustrial();
    bool GerarBem();
    void atualizaDadosBemPatrimonio();
    void Base_Depreciacao_Bem();
    bool gravarItemSemEventos();
    bool validaSomaParcelaCIAPBem();
    void excluirCiapItem(double sequencialItemEntrada);
    // The invoice editor's check of the current item (BeforePostItemEntrada), run by the
    // quiet save of the sub-tabs; empty runs nothing.
    std::function<void()> BeforePostItemEntrada;
    // The item was stored by a quiet save (without its checks and asset generation): the
    // close asks to save it for good even when nothing changed since.
    bool GravadoSemEventos() const;
    void setGravadoSemEventos(bool valor);
    // A new item saved for a sub-tab (the full save), put back into edit; batches may be
    // inserted from then on.
    void GravaParaSubaba();
    // A page of the lower tabs shown: a new item is saved first, then the page's set-up.
    void PageControl1Change();
    void Grava() override;

    // ---- handlers
    void FormCreate();
    void FormShow();
    void FormClose(platform::ui::CloseAction& Action);
    void FormDestroy();
    void B_GravaClick();
    void B_NovoClick();
    void B_SairClick();
    void DBEdit1Exit();
    void DBEdit1KeyDown(int& Key);
    // The material search's painter: a blocked material's row in red, the current row of a
    // focused grid in white.
    static void CorGridPesquisa(const platform::ui::Grid& grade, const platform::ui::GridRow& linha,
                                platform::ui::CellStyle& estilo);
    void b_fornecedorClick();
    void Edit1Exit();
    void cbTipoAplicacaoClick();
    void b_almoxarifadoClick();
    // The remittance invoice of a return of goods kept in storage: the search of the issued
    // storage remittances of the supplier's entity that carry the item's material, and the
    // exit that finds the typed number among them (SEQUENCIAL_NOTA_SAIDA).
    void btnNotaRemessaClick();
    void edtNotaRemessaExit();
    // The item's warehouse against the product reception of the invoice's items: passes, or
    // shows the divergence and stops the operation.
    void ValidaNotaAlmoxarifado();
    void DBEdit11Exit();
    // On entering the purchase quantity, the unit price or the goods value of a category that
    // asks for an occurrence bulletin: with a bulletin on the invoice the three are locked
    // (with the warning), without one they are open.
    void verificaBoletimNotaEntrada();
    void DBEdit13Enter();
    void DBEdit13Exit();
    void DBEdit19Enter();
    void DBEdit19Exit();
    void DBEdit3Enter();
    void DBEdit3Exit();
    void DBEdit12Enter();
    void DBEdit12Exit();
    void DBEdit17Enter();
    void DBEdit17Exit();
    void DBEdit14Enter();
    void DBEdit14Exit();
    void DBEdit15Enter();
    void DBEdit15Exit();
    void DBEdit46Enter();
    void DBEdit46Exit();
    void DBEdit18Enter();
    void DBEdit18Exit();
    void btnVisualizaRegrasImpostosClick();

    // The tax areas (TributacaoItem.h): the situation check and the tax tabs' handlers.
    TributacaoItem& Tributacao() const;

    // ---- values the window remembers of its item (_Old on entry, _New on exit)
    double quantidade_Old() const;
    double quantidade_new() const;
    double valor_unitario_Old() const;
    double valor_unitario_new() const;
    // The unit average cost before and after the item cost routine (U_Custo_Item_Entrada.h).
    double Custo_medio_unit_old() const;
    void setCusto_medio_unit_old(double valor);
    double Custo_medio_unit_new() const;
    void setCusto_medio_unit_new(double valor);
    // The asset code on entering the assets tab's code and as typed since.
    const QString& codBemOld() const;
    const QString& codBemNew() const;
    void setCodBemNew(const QString& valor);
    // The situation check runs only once the opening has remembered the row's values.
    void setExecutaVerificaSituacao(bool valor);
    // false: the purchase quantity's exit leaves the stock quantity as typed (no unit conversion).
    void setVCalculaQtdeEstoque(bool valor);
    // The ICMS situation's kind of taxation (1: taxed) the last situation exit read; -1 none.
    int V_CodigoTipoTributacao() const;
    // The entry-tax rules fill and lock the item's taxes (not a return; entry date from the setting's start).
    bool vImpostoEntradaAutomatico() const;

protected:
    void moveEvent(QMoveEvent* event) override;

private:
    friend class TributacaoItem;
    // What the tax areas remember of the item's codes (_Old on entry, _New on exit).
    const QString& Cfop_Old() const;
    void setCfop_Old(const QString& valor);
    const QString& CFOP_new() const;
    void setCFOP_new(const QString& valor);
    const QString& sit_trib_Old() const;
    void setSit_trib_Old(const QString& valor);
    const QString& sit_trib_New() const;
    void setSit_trib_New(const QString& valor);
    const QString& sitTribIPIOld() const;
    void setSitTribIPIOld(const QString& valor);
    const QString& sitTribIPINew() const;
    void setSitTribIPINew(const QString& valor);
    const QString& sit_trib_pis_cofins_old() const;
    void setSit_trib_pis_cofins_old(const QString& valor);
    const QString& sit_trib_pis_cofins_new() const;
    void setSit_trib_pis_cofins_new(const QString& valor);
    bool executaVerificaSituacao() const;
    void setV_CodigoTipoTributacao(int valor);
    void MontaControles();
    void MontaTopo();
    void MontaPaginasImposto();
    void MontaAbasInferiores();
    void LigaEventos();
    // The show (FormShow), part by part, over what the show knows of its item.
    struct AberturaItem;
    void PreparaControlesDoItem(AberturaItem& a);
    void AplicaModoPais(AberturaItem& a);
    void GuardaValoresDoItem(AberturaItem& a);
    void HabilitaCamposDoItem(AberturaItem& a);
    void AbreConsultasDoItem(AberturaItem& a);
    void MostraAbasDoItem(AberturaItem& a);
    void AplicaTravaDoItem(AberturaItem& a);
    void AplicaQuantidadeEstoque(AberturaItem& a);
    void ConcluiAbertura(AberturaItem& a);
    // The material entry's stages (DBEdit1Exit).
    void EntradaMaterial();
    // The rules of the item's keys (RegrasImpostoItem.h), applied one tax at a time.
    void AplicaRegrasImposto();
    // The tax rules found for the item, one tax at a time; a failure while applying one shows
    // it, clears the item's taxes and aborts.
    void AplicaRegraICMS(const QVariantList& icms);
    void AplicaRegraIPI(const QVariantList& ipi);
    void AplicaRegraPISCOFINS(const QVariantList& pis);
    void FalhaRegraImposto(const QString& texto, const std::exception& e, bool foco);
    void MostraRegrasNaoLocalizadas(const ClassificacaoParte& parte, bool faltaICMS, bool faltaIPI, bool faltaPISCOFINS);
    // Sets a field through its edit: enter handler, value, exit handler, edit disabled.
    void DefinePorEdit(platform::ui::DBEdit* Edit, const char* Campo, const QVariant& Valor, bool SoSaida = false);
    // A value the tax rule gives is set through its edit and locks it with its search button
    // (when it has one); with none from the rule, both are open for the user.
    void DefinePorRegra(bool DaRegra, platform::ui::DBEdit* Edit, platform::ui::SpeedButton* Busca, const char* Campo,
                        const QVariant& Valor, bool SoSaida = false);
    void AplicaCredito(platform::ui::DBCheckBox* Caixa, const char* Campo, const QVariant& Valor);
    // What every value exit shares: the refusal of a quantity or price not above 0, the
    // releases withdrawn on change, the situation check.
    void RecusaNaoPositivo(platform::ui::DBEdit* Edit, const char* Campo, double Anterior);
    void RetiraLiberacoes(bool Desoneracao);
    void RetiraLiberacoesIpi();
    void VerificaSituacaoPadrao(bool Alterou, bool Reduzida);
    void HabilitaEdit(QWidget* Edit, bool Habilita);
    bool StatusFechado() const;            // C, F, O or R
    QString Situacao() const;
    double ValorCampo(const char* Campo) const;

    ItensNotaEntrada& m_itens;
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo;
