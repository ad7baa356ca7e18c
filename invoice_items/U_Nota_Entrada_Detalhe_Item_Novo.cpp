/*
 * Runs the window that edits one item of an incoming invoice. The item and invoice rows belong to
 * ItensNotaEntrada and its editor; the window binds controls to them and keeps its own state in
 * Private. The constructor builds the controls, then the tab helpers, then the wiring, and
 * FormShow prepares one item in a fixed chain of steps. Value edits work in pairs: entering
 * remembers the old value, leaving recalculates totals, cost and taxes. Leaving the material edit
 * loads the material and applies the tax rules. A refused entry ends in db::abort, and closing
 * checks assets and batches before asking about unsaved changes.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/AberturaItemEntrada.h"
#include "invoice_items/DadosMaterialItem.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/LoteValidadeItem.h"
#include "invoice_items/PatrimonioItem.h"
#include "invoice_items/RegrasImpostoItem.h"
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/U_Custo_Item_Entrada.h"
#include "invoice_items/U_MsgRegraNaoLocalizada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoice_items/U_Regras_Imposto_Entrada.h"
#include "invoice_items/U_Valida_Item_Entrada.h"

#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFrame>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Borrowed pointer to the window, not an owner. The destructor resets it, and only when it still
// names the window being destroyed.
TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;

using namespace platform;

namespace {


// White marks an edit that can be typed in, grey one that is locked. HabilitaEdit paints with
// corJanela and corMenu; the tax locks paint with corBotao, which has the same grey, so both kinds
// of lock look alike.
const QColor corJanela(Qt::white);
const QColor corMenu(240, 240, 240);
const QColor corBotao(240, 240, 240);

// Brazil is the country of an invoice's company under the dialling code 55 the tax rules
// name and under the central bank's code 1058 the company register keeps.
bool PaisBrasil(int codigo) { return codigo == 55 || codigo == 1058; }

// The first row of a statement, or nothing.
std::optional<std::vector<QVariant>> primeiraLinha(const QString& sql, const std::vector<QVariant>& valores)
{
    // Reads at most one row, so the SQL need not be unique, but without an ORDER BY the row it
    // gets is the database's choice. An empty result is nullopt, which callers must test before
    // indexing. Values are bound by position from 0, so the vector follows the order of the
    // placeholders in the text.
    auto st = db::mainConnection().prepare(sql);
    for (size_t i = 0; i < valores.size(); ++i)
        st->bind(int(i), valores[i]);
    st->execute();
    if (!st->next())
        return std::nullopt;
    // The values are copied into a vector because the statement is destroyed when the function
    // returns. Positions follow the SELECT list: for "SELECT NVL(APLICACAO_DIRETA, 0),
    // TIPO_MATERIAL" the flag is [0] and the type is [1].
    std::vector<QVariant> linha;
    for (int c = 0; c < st->columnCount(); ++c)
        linha.push_back(st->value(c));
    return linha;
}

// Lenient whole number for flags and codes: null, blank or unreadable text gives 0, a decimal
// comma is accepted and the fraction is cut, so " 1,9 " gives 1. Thousands separators are not
// understood: "1.234,5" becomes "1.234.5", which does not parse and gives 0.
int inteiro(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? int(d) : 0;
}

} // namespace

// State, controls and helpers behind the d pointer. Members are destroyed in reverse order of
// declaration, so the tab helpers go first, then the queries, and Tributacao last; moving a member
// changes what its destructor can still reach.
struct TF_Nota_Entrada_Detalhe_Item_Novo::Private {
    // The tax areas and the remembered values come first: they outlive the queries and the
    // tabs below, as they did as the window's own members.
    std::unique_ptr<TributacaoItem> Tributacao;
    // ---- what the window reads or sets of its item
    bool ClickAdiciona = false;                 // a batch is being added
    int controle_patrimonial = 0;               // 1: the category controls fixed assets
    QString vOperacaoControlePatrimonial;       // 'A', 'R', 'T' or empty
    // false: the close asks nothing and drops pending changes (a picture of the window).
    bool PerguntasAoFechar = true;
    // Cleared at each showing of an item and after each successful Grava of this window; the
    // setter is how other code raises it.
    bool GravadoSemEventos = false;
    // ---- remembered values: _Old on entry, _New on exit
    double valor_total_Old = 0, valor_total_New = 0, valor_frete_Old = 0, valor_frete_New = 0;
    // quantidade_Old and qtd_compra_old both follow QUANTIDADE_CONVERSAO, the purchase quantity;
    // the stock quantity QUANTIDADE_UND has its own pair below. An exit counts as a change when
    // the two halves of its pair differ.
    double quantidade_Old = 0, quantidade_new = 0, valor_ipi_Old = 0, valor_ipi_New = 0;
    double valor_unitario_Old = 0, valor_unitario_new = 0, Custo_medio_unit_old = 0, Custo_medio_unit_new = 0;
    // desconto_ is the percentage (PERCENTUAL_DESCONTO_ITEM, DBEdit12) and valorDesconto is the
    // amount (VALOR_DESCONTO_ITEM, DBEdit17). They have separate pairs because each edit detects
    // its own change.
    double desconto_Old = 0, desconto_New = 0, valorDescontoOld = 0, valorDescontoNew = 0;
    double qtde_caixas_Old = 0, qtde_caixas_New = 0, qtd_compra_old = 0, qtd_compra_new = 0;
    double qtd_estoque_old = 0, qtd_estoque_new = 0, old_total_item = 0, new_total_item = 0;
    QString Cfop_Old, CFOP_new, codBemOld, codBemNew;
    QString sit_trib_Old, sit_trib_New, sitTribIPIOld, sitTribIPINew, sit_trib_pis_cofins_old, sit_trib_pis_cofins_new;
    // Qtde_Conv is the purchase quantity times the unit's conversion factor. ValorUnitarioAntigo
    // holds the unit cost VALOR_UNITARIO, not the typed price VALOR_UNITARIO_ITEM.
    double Qtde_Conv = 0, Qtde_Old = 0, ValorUnitarioAntigo = 0, ValorAntigo = 0;
    // The last purchase unit that was accepted. DBEdit13Exit puts it back when a unit outside the
    // material's list is chosen, so it has to follow the row whenever the material changes.
    QString UNIDADE_MEDIDA_OLD;
    // vCalculaQtdeEstoque false means the user types the stock quantity, and DBEdit13Exit then
    // leaves QUANTIDADE_UND alone. executaVerificaSituacao is false while a showing loads its
    // first values and true once they are in.
    bool executaVerificaSituacao = false, vCalculaQtdeEstoque = true, total_alterado = false;
    bool NovoItem = false;                      // the window's own "&Novo" is running
    // -1 stands for an item without an ICMS situation code. It must not be confused with 0, which
    // HabilitaIcmsDestacado treats as a real taxation type.
    int plano_contas_unificado = 0, V_CodigoTipoTributacao = -1;
    bool vImpostoEntradaAutomatico = false;
    QVariant vDataImpostoEntradaAutomatico;
    // ---- controls
    platform::ui::Panel* Panel1 = nullptr;
    platform::ui::Panel* pnlCodigo = nullptr;
    platform::ui::Panel* pnlCodigoProduto = nullptr;
    platform::ui::Panel* pnlNotaSaida = nullptr;
    platform::ui::Panel* pnlFabricante = nullptr;
    platform::ui::Panel* pnlAplicacaoDireta = nullptr;
    platform::ui::DBEdit* DBEdit1 = nullptr;            // material
    platform::ui::SpeedButton* b_fornecedor = nullptr;  // material search
    platform::ui::DBEdit* edtNotaRemessa = nullptr;
    platform::ui::SpeedButton* btnNotaRemessa = nullptr;
    platform::ui::Edit* Edit1 = nullptr;                // manufacturer's code
    platform::ui::DBCheckBox* cbTipoAplicacao = nullptr;
    platform::ui::DBText* DBTextNomeMaterial = nullptr;
    platform::ui::DBMemo* DBMemoDetalhes = nullptr;
    platform::ui::Panel* pnlValores = nullptr;
    platform::ui::DBEdit* DBEdit11 = nullptr;           // warehouse
    platform::ui::SpeedButton* b_almoxarifado = nullptr;
    platform::ui::DBText* DBText3 = nullptr;
    platform::ui::Label* lbQuantidadeCaixa = nullptr;
    platform::ui::DBEdit* DBEdit19 = nullptr;           // boxes
    platform::ui::DBEdit* DBEdit13 = nullptr;           // purchase quantity
    platform::ui::DBLookupComboBox* DBLookupComboBox1 = nullptr;
    platform::ui::DBEdit* DBTxtQdtEstoque = nullptr;    // stock quantity
    platform::ui::DBText* DBTxtDescUnidadeEntrada = nullptr;
    platform::ui::DBEdit* DBEdit3 = nullptr;            // unit price
    platform::ui::DBEdit* DBEdit17 = nullptr;           // discount value
    platform::ui::DBEdit* DBEdit12 = nullptr;           // discount percent
    platform::ui::DBEdit* DBEdit14 = nullptr;           // goods value
    platform::ui::DBEdit* DBEdit15 = nullptr;           // IPI value
    platform::ui::DBEdit* DBEdit46 = nullptr;           // freight
    platform::ui::DBText* DBTextTotalItem = nullptr;
    platform::ui::DBText* DBTextDespesas = nullptr;
    platform::ui::DBText* DBTextDescontoNota = nullptr;
    platform::ui::GroupBox* GroupBox2 = nullptr;        // "Estoque"
    platform::ui::Label* lbCustoMedio = nullptr;
    platform::ui::DBEdit* DBEditCustoMedio = nullptr;
    platform::ui::DBCheckBox* cbIcms = nullptr;
    platform::ui::DBCheckBox* cbIpi = nullptr;
    platform::ui::DBCheckBox* cbPis = nullptr;
    platform::ui::DBCheckBox* cbCofins = nullptr;
    platform::ui::DBCheckBox* CBICMSST = nullptr;
    platform::ui::DBCheckBox* cbxDifAliquota = nullptr;
    platform::ui::GroupBox* GroupBox1 = nullptr;        // "Tributação"
    platform::ui::DBEdit* DBEdit18 = nullptr;           // CFOP
    platform::ui::SpeedButton* b_cfop = nullptr;
    platform::ui::DBText* DBTextCfop = nullptr;
    platform::ui::DBText* DBTextNcm = nullptr;
    platform::ui::Button* btnVisualizaRegrasImpostos = nullptr;
    platform::ui::PageControl* PageControl4 = nullptr;  // tax pages
    platform::ui::TabSheet* TSICMS = nullptr;
    platform::ui::TabSheet* TSICMSST = nullptr;
    platform::ui::TabSheet* TSIPI = nullptr;
    platform::ui::TabSheet* TabSheet13 = nullptr;
    platform::ui::TabSheet* TabSheet14 = nullptr;
    platform::ui::TabSheet* TabIVA = nullptr;
    platform::ui::TabSheet* tbDifal = nullptr;
    platform::ui::TabSheet* TSPrevidencia = nullptr;
    // The tax fields the entry-tax rules fill and lock.
    platform::ui::DBEdit* DBEdit20 = nullptr;           // ICMS situation
    platform::ui::SpeedButton* b_STributaria = nullptr;
    platform::ui::DBEdit* DBEdit4 = nullptr;            // ICMS rate
    platform::ui::DBEdit* DBEdit16 = nullptr;           // ICMS base reduction
    platform::ui::DBEdit* DBEdit43 = nullptr;           // ICMS base
    platform::ui::DBEdit* DBEdit44 = nullptr;           // ICMS value
    platform::ui::DBEdit* edtIcmsDiferido = nullptr;
    platform::ui::DBEdit* DBEdit45 = nullptr;           // rate difference
    platform::ui::DBEdit* DBEdit37 = nullptr;           // internal ICMS rate
    platform::ui::DBEdit* Edt_AliquotaEstadoOrigem = nullptr;
    platform::ui::DBEdit* Edt_ValorIcmsDestacadoNfe = nullptr;
    platform::ui::DBEdit* DbEdtAliquotaAproveitamentoICMSST = nullptr;
    platform::ui::DBEdit* DbEdtAliquotaRedAproveitamentoICMSST = nullptr;
    platform::ui::DBLookupComboBox* DBLCBFormatoICMSST = nullptr;
    platform::ui::DBEdit* DBEdit38 = nullptr;           // IPI situation
    platform::ui::SpeedButton* SpeedButton11 = nullptr;
    platform::ui::DBEdit* DBEdit5 = nullptr;            // IPI rate
    platform::ui::DBEdit* DBEdit49 = nullptr;           // PIS/COFINS credit base
    platform::ui::SpeedButton* b_base_credito = nullptr;
    platform::ui::DBEdit* DBEdit50 = nullptr;           // PIS/COFINS credit type
    platform::ui::SpeedButton* b_tipo_credito = nullptr;
    platform::ui::DBEdit* DBEdit51 = nullptr;           // PIS/COFINS situation
    platform::ui::SpeedButton* b_sit_pis_cofins = nullptr;
    platform::ui::DBEdit* DBEdit53 = nullptr;           // PIS rate
    platform::ui::DBEdit* DBEdit54 = nullptr;           // COFINS rate
    platform::ui::DBEdit* DBEdit55 = nullptr;           // presumed credit
    platform::ui::DBCheckBox* chkLiberadaBaseICMS = nullptr;
    platform::ui::DBCheckBox* chkLiberadoICMS = nullptr;
    platform::ui::DBCheckBox* chkLiberadoIPI = nullptr;
    platform::ui::DBCheckBox* chkLiberadoCOFINS = nullptr;
    platform::ui::DBCheckBox* chkLiberadoPIS = nullptr;
    platform::ui::DBCheckBox* chkLiberadoISS = nullptr;
    platform::ui::DBCheckBox* chkLiberadaValorDesoneracao = nullptr;
    platform::ui::PageControl* PageControl1 = nullptr;  // lower tabs
    platform::ui::TabSheet* TS_DistribuicaoFinanceira = nullptr;
    platform::ui::TabSheet* TS_LoteValidade = nullptr;
    platform::ui::TabSheet* TS_Patrimonio = nullptr;
    platform::ui::TabSheet* TS_Importacao = nullptr;
    platform::ui::RadioGroup* rgTipoIntermediador = nullptr;
    platform::ui::DBRadioGroup* cxDBRadioGroup2 = nullptr;
    // ---- queries and helpers
    db::Query Q_Categoria, Q_Unidade, Q_TotalLote, Q_Objeto_Custo_Empenho, Q_Bem, Q_SeriePlaca;
    // Takes the address of Q_Unidade, so it has to stay declared after the query; it then also
    // goes before it on destruction.
    db::DataSource DS_Unidade{&Q_Unidade};
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_RegrasImposto> regras;
    // The four tab helpers are created with a reference to the window after its controls exist.
    // The window's public methods for assets, batches, import and distribution forward to them.
    std::unique_ptr<PatrimonioItem> patrimonio;
    std::unique_ptr<LoteValidadeItem> lotes;
    std::unique_ptr<ImportacaoItem> importacao;
    std::unique_ptr<DistribuicaoItem> distribuicao;
    // The purchase quantity and price of the field when its edit was entered: a refused
    // value puts them back.
    QVariant valorNaEntrada;
};

// The order of the body matters: SQL texts, controls, tab helpers, tab event, control events, then
// Tributacao. The helpers receive a window that is only partly built, so their constructors may
// use controls and queries but not a helper that is created further down.
TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner, ItensNotaEntrada& itens)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo")), m_itens(itens),
      d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Item Entrada"));
    setFixedSize(1018, 671);
    // Options of the invoice's category, with a single parameter that GuardaValoresDoItem fills at
    // each showing. NVL turns missing special-regime and CIAP flags into 0. The other columns can
    // still come back null.
    d->Q_Categoria.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ C.CONTROLE_PATRIMONIAL, C.OPERACAO_CONTROLE_PATRIMONIAL, C.SOLICITAR_BOLETIM_OCORRENCIA,"
        " C.NOTA_COMPLEMENTO, C.IMPORTACAO, C.NOTA_TRANSFERENCIA_ICMS, NVL(C.POSSUI_REGIME_ESPECIAL, 0) POSSUI_REGIME_ESPECIAL,"
        " C.OBJETO_CUSTO_ITEM_NOTA_ENTRADA, C.UTILIZA_QUANTIDADE_CAIXA, C.DEVOLUCAO, NVL(C.CREDITO_CIAP, 0) CREDITO_CIAP"
        " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"));
    // Lists only units that have a conversion row for the material. It feeds the unit combo and is
    // also the test of validity in DBEdit13Exit, so a unit missing from CONVERSAO_UNIDADE cannot
    // be used for a purchase.
    d->Q_Unidade.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ U.CODIGO_UNIDADE_MEDIDA, U.DESCRICAO, C.FATOR_CONVERSAO"
        " FROM KORVA_MAT.UNIDADE_MEDIDA U JOIN KORVA_MAT.CONVERSAO_UNIDADE C"
        "   ON C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA"
        " WHERE C.CODIGO_MATERIAL = :material ORDER BY U.CODIGO_UNIDADE_MEDIDA"));
    d->Q_TotalLote.sql().add(QString::fromLatin1(SqlTotalLote));
    // The distribution rows are found by invoice, material and warehouse, not by the item's own
    // number. Changing the material or the warehouse of an item therefore changes which rows
    // belong to it; cbTipoAplicacaoClick deletes by the same three columns.
    d->Q_Objeto_Custo_Empenho.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ O.* FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
        " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_MATERIAL = :CODIGO_MATERIAL"
        "   AND O.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO ORDER BY O.ID_OBJETO_CUSTO_ITEM_ENTRADA"));
    d->Q_Bem.sql().add(QString::fromLatin1(SqlBemPorCodigo));
    // ROWNUM is taken in the outer SELECT so that SEQ counts 1, 2, 3 after the inner ORDER BY; in
    // the inner query it would be assigned before sorting. The LEFT JOIN keeps serial and plate
    // rows that have no asset yet, with a null CODIGO_BEM.
    d->Q_SeriePlaca.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ ROWNUM SEQ, X.* FROM (SELECT S.ID_ITEM_ENTRADA_BEM, S.SEQUENCIAL_ITEM_ENTRADA, S.ID_BEM,"
        " S.NUMERO_SERIE, S.NUMERO_PLACA_REGISTRO, B.CODIGO_BEM FROM KORVA_MAT.ITEM_ENTRADA_BEM S"
        " LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = S.ID_BEM"
        " WHERE S.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA ORDER BY S.ID_ITEM_ENTRADA_BEM) X"));
    MontaControles();
    // From here to the creation of Tributacao, d->Tributacao is still null and Tributacao() would
    // dereference it. A helper's constructor must not call that accessor, nor the accessor of a
    // helper built after it.
    d->patrimonio = std::make_unique<PatrimonioItem>(*this);
    d->lotes = std::make_unique<LoteValidadeItem>(*this);
    d->importacao = std::make_unique<ImportacaoItem>(*this);
    d->distribuicao = std::make_unique<DistribuicaoItem>(*this);
    // Connected only now, after the pages were added and the helpers created: PageControl1Change
    // uses d->lotes, so a page change during construction must not reach it.
    d->PageControl1->OnChange = [this] { ui::firewall([&] { PageControl1Change(); }); };
    LigaEventos();
    // The tax areas come after LigaEventos. The CFOP handlers wired there call d->Tributacao when
    // they run, not when they are wired, so the pointer may still be null at that moment.
    d->Tributacao = std::make_unique<TributacaoItem>(*this);
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
    OnDestroy = [this] { FormDestroy(); };
    // Last, so that the base finishes creation on a window whose controls, helpers and life-cycle
    // handlers are in place.
    finishCreate();
}

// The global is reset only when it names this instance. If another instance has taken its place,
// destroying this one leaves that pointer valid.
TF_Nota_Entrada_Detalhe_Item_Novo::~TF_Nota_Entrada_Detalhe_Item_Novo()
{
    runDestroy();
    if (F_Nota_Entrada_Detalhe_Item_Novo == this)
        F_Nota_Entrada_Detalhe_Item_Novo = nullptr;
}

db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_Categoria() { return d->Q_Categoria; }
db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_Unidade() { return d->Q_Unidade; }
db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_TotalLote() { return d->Q_TotalLote; }
db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_Objeto_Custo_Empenho() { return d->Q_Objeto_Custo_Empenho; }
db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_Bem() { return d->Q_Bem; }
db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_SeriePlaca() { return d->Q_SeriePlaca; }
// The item row lives in ItensNotaEntrada, so this window edits the same dataset the item list
// uses. Saving, cancelling or moving the row here is seen there at once.
db::Dataset& TF_Nota_Entrada_Detalhe_Item_Novo::Item() const { return m_itens.Q_Item_Entrada(); }
// Dereferences the editor's header dataset, so an invoice has to be open in the editor before
// anything that reads the header is called.
db::Dataset& TF_Nota_Entrada_Detalhe_Item_Novo::Nota() const { return *m_itens.Editor.Cabecalho(); }

bool TF_Nota_Entrada_Detalhe_Item_Novo::ClickAdiciona() const { return d->ClickAdiciona; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setClickAdiciona(bool valor) { d->ClickAdiciona = valor; }
int TF_Nota_Entrada_Detalhe_Item_Novo::controle_patrimonial() const { return d->controle_patrimonial; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::vOperacaoControlePatrimonial() const { return d->vOperacaoControlePatrimonial; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setPerguntasAoFechar(bool valor) { d->PerguntasAoFechar = valor; }
bool TF_Nota_Entrada_Detalhe_Item_Novo::GravadoSemEventos() const { return d->GravadoSemEventos; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setGravadoSemEventos(bool valor) { d->GravadoSemEventos = valor; }
// Valid once the constructor has finished; it dereferences the pointer without a test.
TributacaoItem& TF_Nota_Entrada_Detalhe_Item_Novo::Tributacao() const { return *d->Tributacao; }
double TF_Nota_Entrada_Detalhe_Item_Novo::quantidade_Old() const { return d->quantidade_Old; }
double TF_Nota_Entrada_Detalhe_Item_Novo::quantidade_new() const { return d->quantidade_new; }
double TF_Nota_Entrada_Detalhe_Item_Novo::valor_unitario_Old() const { return d->valor_unitario_Old; }
double TF_Nota_Entrada_Detalhe_Item_Novo::valor_unitario_new() const { return d->valor_unitario_new; }
double TF_Nota_Entrada_Detalhe_Item_Novo::Custo_medio_unit_old() const { return d->Custo_medio_unit_old; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setCusto_medio_unit_old(double valor) { d->Custo_medio_unit_old = valor; }
double TF_Nota_Entrada_Detalhe_Item_Novo::Custo_medio_unit_new() const { return d->Custo_medio_unit_new; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setCusto_medio_unit_new(double valor) { d->Custo_medio_unit_new = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::codBemOld() const { return d->codBemOld; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::codBemNew() const { return d->codBemNew; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setCodBemNew(const QString& valor) { d->codBemNew = valor; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setExecutaVerificaSituacao(bool valor) { d->executaVerificaSituacao = valor; }
// A value set from outside lasts until the next showing at most: PreparaControlesDoItem and
// AplicaQuantidadeEstoque both decide it again for the item being opened.
void TF_Nota_Entrada_Detalhe_Item_Novo::setVCalculaQtdeEstoque(bool valor) { d->vCalculaQtdeEstoque = valor; }
int TF_Nota_Entrada_Detalhe_Item_Novo::V_CodigoTipoTributacao() const { return d->V_CodigoTipoTributacao; }
bool TF_Nota_Entrada_Detalhe_Item_Novo::vImpostoEntradaAutomatico() const { return d->vImpostoEntradaAutomatico; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::Cfop_Old() const { return d->Cfop_Old; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setCfop_Old(const QString& valor) { d->Cfop_Old = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::CFOP_new() const { return d->CFOP_new; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setCFOP_new(const QString& valor) { d->CFOP_new = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::sit_trib_Old() const { return d->sit_trib_Old; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setSit_trib_Old(const QString& valor) { d->sit_trib_Old = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::sit_trib_New() const { return d->sit_trib_New; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setSit_trib_New(const QString& valor) { d->sit_trib_New = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::sitTribIPIOld() const { return d->sitTribIPIOld; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setSitTribIPIOld(const QString& valor) { d->sitTribIPIOld = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::sitTribIPINew() const { return d->sitTribIPINew; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setSitTribIPINew(const QString& valor) { d->sitTribIPINew = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::sit_trib_pis_cofins_old() const { return d->sit_trib_pis_cofins_old; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setSit_trib_pis_cofins_old(const QString& valor) { d->sit_trib_pis_cofins_old = valor; }
const QString& TF_Nota_Entrada_Detalhe_Item_Novo::sit_trib_pis_cofins_new() const { return d->sit_trib_pis_cofins_new; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setSit_trib_pis_cofins_new(const QString& valor) { d->sit_trib_pis_cofins_new = valor; }
bool TF_Nota_Entrada_Detalhe_Item_Novo::executaVerificaSituacao() const { return d->executaVerificaSituacao; }
void TF_Nota_Entrada_Detalhe_Item_Novo::setV_CodigoTipoTributacao(int valor) { d->V_CodigoTipoTributacao = valor; }

// ---------------------------------------------------------------- controls

namespace {

// A check box of the item that writes "1" and "0".
ui::FormControl<ui::DBCheckBox> caixaItemEntrada(const char* nome, const char* titulo, const char* campo, ui::Cell at)
{
    return ui::form::dbCheck(nome, titulo, campo, at).values(QStringLiteral("1"), QStringLiteral("0"));
}

} // namespace

// The order is fixed. MontaPaginasImposto adds pages to the PageControl4 that MontaTopo creates,
// and MontaAbasInferiores looks up the scrolled content widget by the name MontaTopo gave it.
void TF_Nota_Entrada_Detalhe_Item_Novo::MontaControles()
{
    MontaTopo();
    MontaPaginasImposto();
    MontaAbasInferiores();
}

// The code row, details, values, stock and taxation groups of the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::MontaTopo()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    db::DataSource* ds = m_itens.DS_Item_Entrada();
    // The window keeps its designed size; what does not fit scrolls.
    auto* rolagem = new QScrollArea(Cliente());
    rolagem->setObjectName(QStringLiteral("rolagemItem"));
    // Lets the content widget grow with the view, so the panels use the full width. When the view
    // is smaller than the content's minimum, scroll bars appear instead.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    auto* conteudo = new QWidget;
    // MontaAbasInferiores finds this widget by exactly this name and appends the lower tabs to its
    // layout; renaming it here alone breaks that lookup.
    conteudo->setObjectName(QStringLiteral("conteudoItem"));
    auto* raiz = new QVBoxLayout(conteudo);
    raiz->setContentsMargins(0, 0, 0, 0);
    rolagem->setWidget(conteudo);
    // Stretch 1 gives the scroll area the height the rest of the client area does not need.
    static_cast<QVBoxLayout*>(Cliente()->layout())->addWidget(rolagem, 1);
    // The sub-panels of the code row: a caption over its controls.
    const auto margensSubpainel = [](Panel& p) { p.layout()->setContentsMargins(2, 0, 2, 0); };

    // ---- top area
    d->Panel1 = new Panel(conteudo, QStringLiteral("Panel1"));
    auto* topo = new QVBoxLayout(d->Panel1);
    topo->setContentsMargins(2, 2, 2, 2);
    raiz->addWidget(d->Panel1);

    // One table describes the whole top area. A cell in braces is row, column, row span and column
    // span; .to() stores the created control in its Private pointer. The control names matter
    // beyond this table, because camposTributacao and botoesTributacao fetch edits and buttons
    // through component() by these strings.
    FormBuilder(d->Panel1, topo, ds).add({
        //          name                        caption / field                 width  row col span
        panel      ("pnlCodigo",                                                       boxed()).to(d->pnlCodigo).row({
            panel  ("pnlCodigoProduto",                                                boxed()).to(d->pnlCodigoProduto).grid({
                label  ("",                     "Código Produto",                      {0, 0, 1, 2}),
                dbEdit ("DBEdit1",              "CODIGO_MATERIAL",               90,   {1, 0}).to(d->DBEdit1),
                search ("b_fornecedor",                                                {1, 1}).to(d->b_fornecedor),
            }).then(margensSubpainel),
            panel  ("pnlNotaSaida",                                                    boxed()).to(d->pnlNotaSaida).grid({
                label  ("",                     "Nota Remessa",                        {0, 0, 1, 2}),
                dbEdit ("edtNotaRemessa",       "NOTA_REMESSA",                  90,   {1, 0}).to(d->edtNotaRemessa),
                search ("btnNotaRemessa",                                              {1, 1}).to(d->btnNotaRemessa),
            }).then(margensSubpainel),
            panel  ("pnlFabricante",                                                   boxed()).to(d->pnlFabricante).grid({
                label  ("",                     "Código Fabricante",                   {0, 0, 1, 2}),
                edit   ("Edit1",                                                120,   {1, 0}).to(d->Edit1),
            }).then(margensSubpainel),
            panel  ("pnlAplicacaoDireta",                                              boxed()).to(d->pnlAplicacaoDireta).grid({
                label  ("",                     "",                                    {0, 0, 1, 2}),
                caixaItemEntrada("cbTipoAplicacao",      "Aplicação Direta", "APLICACAO_DIRETA",{1, 0}).to(d->cbTipoAplicacao),
            }).then(margensSubpainel),
            cells(Arrange::Grid, boxed(1), {
                label  ("",                     "Descrição",                           {0, 0}),
                dbText ("DBTextNomeMaterial",   "NOME_MATERIAL",                       {1, 0}).to(d->DBTextNomeMaterial)
                    .minimumWidth(260),
            }, -1),
        }),
        cells(Arrange::Row, boxed(), {
            label  ("",                         "Detalhes",                            boxed()),
            dbMemo ("DBMemoDetalhes",           "DETALHES",                            boxed(1)).to(d->DBMemoDetalhes).height(34),
        }, -1),
        panel      ("pnlValores",                                                      boxed()).to(d->pnlValores).grid({
            label  ("",                         "Almoxarifado",                        {0, 0}),
            cells(Arrange::Row, {1, 0, 1, 2}, {
                dbEdit("DBEdit11",              "CODIGO_ALMOXARIFADO",           60,   boxed()).to(d->DBEdit11),
                search("b_almoxarifado",                                               boxed()).to(d->b_almoxarifado),
                dbText("DBText3",               "NOME_ALMOXARIFADO",                   boxed(1)).to(d->DBText3),
            }, -1),
            label  ("lbQuantidadeCaixa",        "Quantidade Caixas / Peças",           {0, 2}).to(d->lbQuantidadeCaixa),
            dbEdit ("DBEdit19",                 "QUANTIDADE_CAIXA",              90,   {1, 2}).to(d->DBEdit19),
            label  ("",                         "Quantidade Compra",                   {0, 3, 1, 2}),
            dbEdit ("DBEdit13",                 "QUANTIDADE_CONVERSAO",          90,   {1, 3}).to(d->DBEdit13),
            bound<DBLookupComboBox>("DBLookupComboBox1", "CODIGO_UNIDADE_MEDIDA",      {1, 4}).to(d->DBLookupComboBox1)
                .then([this](DBLookupComboBox& c) {
                    // The combo writes the unit's code into the item but shows its description.
                    // Its list is that of Q_Unidade, so code that reopens the query for another
                    // material also calls reload().
                    c.setListSource(&d->DS_Unidade);
                    c.setKeyField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
                    c.setListField(QStringLiteral("DESCRICAO"));
                    c.setMinimumWidth(110);
                }),
            label  ("",                         "Quantidade Estoque",                  {0, 5, 1, 2}),
            dbEdit ("DBTxtQdtEstoque",          "QUANTIDADE_UND",                90,   {1, 5}).to(d->DBTxtQdtEstoque),
            dbText ("DBTxtDescUnidadeEntrada",  "DESC_UNIDADE_ENTRADA",                {1, 6}).to(d->DBTxtDescUnidadeEntrada),
            label  ("",                         "Valor Unitário",                      {2, 0}),
            dbEdit ("DBEdit3",                  "VALOR_UNITARIO_ITEM",           90,   {3, 0}).to(d->DBEdit3),
            label  ("",                         "Desconto",                            {2, 1}),
            dbEdit ("DBEdit17",                 "VALOR_DESCONTO_ITEM",           90,   {3, 1}).to(d->DBEdit17),
            label  ("",                         "%",                                   {2, 2}),
            dbEdit ("DBEdit12",                 "PERCENTUAL_DESCONTO_ITEM",      90,   {3, 2}).to(d->DBEdit12),
            label  ("",                         "Valor Total",                         {2, 3}),
            dbEdit ("DBEdit14",                 "VALOR_MERCADORIA",              90,   {3, 3}).to(d->DBEdit14),
            label  ("",                         "Valor IPI",                           {2, 4}),
            dbEdit ("DBEdit15",                 "VALOR_IPI",                     90,   {3, 4}).to(d->DBEdit15),
            label  ("",                         "Frete",                               {2, 5}),
            dbEdit ("DBEdit46",                 "VALOR_FRETE",                   90,   {3, 5}).to(d->DBEdit46),
            label  ("",                         "Total Item",                          {2, 6}),
            dbText ("DBTextTotalItem",          "VALOR_TOTAL",                         {3, 6}).to(d->DBTextTotalItem),
            label  ("",                         "Despesas Acessórias",                 {4, 0}),
            dbText ("DBTextDespesas",           "DESPESAS_ACESSORIAS",                 {4, 1}).to(d->DBTextDespesas),
            label  ("",                         "Desconto Nota",                       {4, 2}),
            dbText ("DBTextDescontoNota",       "DESCONTO_NOTA",                       {4, 3}).to(d->DBTextDescontoNota),
        }, 2).then([](Panel& p) { static_cast<QGridLayout*>(p.layout())->setColumnStretch(7, 1); }),
        // The stock group over the taxation group: side by side, the tax pages took the window
        // wider than a 1366-pixel screen.
        cells(Arrange::Column, boxed(), {
            groupBox("GroupBox2",               "Estoque",                             boxed()).to(d->GroupBox2).aligned(Qt::AlignLeft).grid({
                label  ("lbCustoMedio",         "Custo Médio Unitário",                {0, 0, 1, 2}).to(d->lbCustoMedio),
                dbEdit ("DBEditCustoMedio",     "VALOR_UNITARIO",               110,   {0, 2}).to(d->DBEditCustoMedio)
                    .then([](DBEdit& e) { e.setReadOnly(true); }),
                caixaItemEntrada("cbIcms",               "ICMS (-)",     "CREDITA_ICMS",        {1, 0}).to(d->cbIcms),
                caixaItemEntrada("cbIpi",                "IPI (-)",      "CREDITA_IPI",         {1, 1}).to(d->cbIpi),
                caixaItemEntrada("cbPis",                "PIS (-)",      "CREDITA_PIS",         {1, 2}).to(d->cbPis),
                caixaItemEntrada("cbCofins",             "COFINS (-)",   "CREDITA_COFINS",      {2, 0}).to(d->cbCofins),
                caixaItemEntrada("CBICMSST",             "ICMS ST (+)",  "CREDITA_ICMS_ST",     {2, 1}).to(d->CBICMSST),
                caixaItemEntrada("cbxDifAliquota",       "DIF (+)",      "CREDITA_DIFERENCIAL_ALIQUOTA", {2, 2}).to(d->cbxDifAliquota),
            }, -1).then([](GroupBox& g) { static_cast<QGridLayout*>(g.layout())->setRowStretch(3, 1); }),
            groupBox("GroupBox1",               "Tributação",                          boxed(1)).to(d->GroupBox1).column({
                cells(Arrange::Row, boxed(), {
                    label  ("",                 "CFOP",                                boxed()),
                    dbEdit ("DBEdit18",         "CODIGO_NATUREZA_OPERACAO",      70,   boxed()).to(d->DBEdit18),
                    search ("b_cfop",                                                  boxed()).to(d->b_cfop),
                    dbText ("DBTextCfop",       "DESCRICAO_NATUREZA_OPERACAO",         boxed(1)).to(d->DBTextCfop),
                    label  ("",                 "NCM",                                 boxed()),
                    dbText ("DBTextNcm",        "CODIGO_NCM",                          boxed()).to(d->DBTextNcm),
                    button ("btnVisualizaRegrasImpostos", "Visualizar Regras de Impostos", boxed())
                        .to(d->btnVisualizaRegrasImpostos),
                }, -1),
                control<PageControl>("PageControl4",                                   boxed()).to(d->PageControl4),
            }, -1),
        }, -1),
    });
}

// The pages of the taxation group: the fields each entry-tax rule fills, with their release boxes.
void TF_Nota_Entrada_Detalhe_Item_Novo::MontaPaginasImposto()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    db::DataSource* ds = m_itens.DS_Item_Entrada();
    // The pages are created in the order the user sees them. Which of them are visible depends on
    // the country and is decided at each showing by AplicaModoPais.
    d->TSICMS = d->PageControl4->addPage(QStringLiteral("TSICMS"), QStringLiteral("ICMS"));
    d->TSICMSST = d->PageControl4->addPage(QStringLiteral("TSICMSST"), QStringLiteral("ICMS ST"));
    d->TSIPI = d->PageControl4->addPage(QStringLiteral("TSIPI"), QStringLiteral("IPI"));
    d->TabSheet13 = d->PageControl4->addPage(QStringLiteral("TabSheet13"), QStringLiteral("PIS/COFINS"));
    d->TabSheet14 = d->PageControl4->addPage(QStringLiteral("TabSheet14"), QStringLiteral("ISS"));
    d->TabIVA = d->PageControl4->addPage(QStringLiteral("TabIVA"), QStringLiteral("IVA"));
    d->tbDifal = d->PageControl4->addPage(QStringLiteral("tbDifal"), QStringLiteral("DIFAL"));
    d->TSPrevidencia = d->PageControl4->addPage(QStringLiteral("TSPrevidencia"), QStringLiteral("Previdência"));
    // The fields of each tax page that the entry-tax rules fill, with their release boxes: a
    // caption over its edit (and its search button).
    const auto pagina = [ds](TabSheet* t) {
        // Row 10 and column 10 lie beyond the cells used on these pages, so the empty stretch
        // collects there. A page that grows to ten rows or columns needs a higher number.
        auto* g = new QGridLayout(t);
        g->setContentsMargins(4, 4, 4, 4);
        g->setRowStretch(10, 1);      // the fields stay at the top left of the page
        g->setColumnStretch(10, 1);
        return FormBuilder(t, g, ds);
    };
    // Besides the fields, this page holds release boxes. A ticked box keeps its figure out of the
    // recalculation in VerificaSituacaoPadrao; RetiraLiberacoes resets the boxes when a value of
    // the item changes. DBEdit45 starts disabled and is opened by none of the rule code below.
    pagina(d->TSICMS).add({
        //       name                                  caption / field                width  row col
        label   ("",                                   "Sit. Tributária",                     {0, 0}),
        cells(Arrange::Row, {1, 0}, {
            dbEdit("DBEdit20",                         "CODIGO_SITUACAO_TRIBUTARIA",   80,    boxed()).to(d->DBEdit20),
            search("b_STributaria",                                                           boxed()).to(d->b_STributaria),
        }, -1),
        label   ("",                                   "Alíquota",                            {0, 1}),
        dbEdit  ("DBEdit4",                            "ICMS",                         80,    {1, 1}).to(d->DBEdit4),
        label   ("",                                   "Aliquota Redução",                    {0, 2}),
        dbEdit  ("DBEdit16",                           "REDUCAO_ICMS",                 80,    {1, 2}).to(d->DBEdit16),
        label   ("",                                   "Base Cálculo",                        {0, 3}),
        dbEdit  ("DBEdit43",                           "BASE_CALCULO_ICMS",            80,    {1, 3}).to(d->DBEdit43),
        label   ("",                                   "Valor Imposto",                       {0, 4}),
        dbEdit  ("DBEdit44",                           "VALOR_ICMS_NFE",               80,    {1, 4}).to(d->DBEdit44),
        label   ("",                                   "ICMS Diferido",                       {0, 5}),
        dbEdit  ("edtIcmsDiferido",                    "ICMS_DIFERIDO",                80,    {1, 5}).to(d->edtIcmsDiferido),
        // the three rates of the difference, placed in its group "Diferencial de Alíquota"
        label   ("lbDiferencialAliquota",              "Diferencial Aliquota",                {2, 0}).unplaced(),
        dbEdit  ("DBEdit45",                           "DIFERENCIAL_ALIQUOTA",         80,    {3, 0}).to(d->DBEdit45)
            .disabled().unplaced(),
        label   ("lbAliquotaIcmsInterno",              "Aliq. ICMS Interno",                  {2, 1}).unplaced(),
        dbEdit  ("DBEdit37",                           "ALIQUOTA_ICMS_INTERNO",        80,    {3, 1}).to(d->DBEdit37).unplaced(),
        label   ("lbAliquotaEstadoOrigem",             "Alíquota Origem",                     {2, 2}).unplaced(),
        dbEdit  ("Edt_AliquotaEstadoOrigem",           "ALIQUOTA_ESTADO_ORIGEM",       80,    {3, 2}).to(d->Edt_AliquotaEstadoOrigem)
            .unplaced(),
        label   ("",                                   "ICMS Destacado Nota",                 {2, 3}),
        dbEdit  ("Edt_ValorIcmsDestacadoNfe",          "VALOR_ICMS_DESTACADO_NFE",     80,    {3, 3}).to(d->Edt_ValorIcmsDestacadoNfe),
        caixaItemEntrada("chkLiberadaBaseICMS",        "Alterar o valor da base",    "TRIBUTACAO_ALTERADA_MANUAL", {4, 3})
            .to(d->chkLiberadaBaseICMS),
        caixaItemEntrada("chkLiberadoICMS",            "Alterar o valor",            "LIBERADO_VALOR_ICMS_NFE1",   {4, 4})
            .to(d->chkLiberadoICMS),
        caixaItemEntrada("chkLiberadaValorDesoneracao","Alterar o valor desonerado", "LIBERA_VALOR_DESONERACAO1",  {4, 5})
            .to(d->chkLiberadaValorDesoneracao),
    });
    // The ICMS rule fills these by its own column names: ALIQUOTA_ICMS_ST receives perc_st_mva and
    // ALIQUOTA_REDUCAO_ICMS_ST receives perc_st_reducao. The format combo is bound to the item
    // here, without a list source in this table.
    pagina(d->TSICMSST).add({
        label   ("",                                   "Alíquota",                            {0, 0}),
        dbEdit  ("DbEdtAliquotaAproveitamentoICMSST",  "ALIQUOTA_ICMS_ST",             80,    {1, 0})
            .to(d->DbEdtAliquotaAproveitamentoICMSST),
        label   ("",                                   "Alíquota Redução",                    {0, 1}),
        dbEdit  ("DbEdtAliquotaRedAproveitamentoICMSST", "ALIQUOTA_REDUCAO_ICMS_ST",   80,    {1, 1})
            .to(d->DbEdtAliquotaRedAproveitamentoICMSST),
        label   ("",                                   "Formato",                             {0, 2}),
        bound<DBLookupComboBox>("DBLCBFormatoICMSST",  "FORMATO_ICMS_ST_RETIDO",              {1, 2}).to(d->DBLCBFormatoICMSST),
    });
    pagina(d->TSIPI).add({
        label   ("",                                   "Sit. Tributária",                     {0, 0}),
        cells(Arrange::Row, {1, 0}, {
            dbEdit("DBEdit38",                         "SITUACAO_TRIBUTARIA_IPI",      80,    boxed()).to(d->DBEdit38),
            search("SpeedButton11",                                                           boxed()).to(d->SpeedButton11),
        }, -1),
        label   ("",                                   "Alíquota",                            {0, 1}),
        dbEdit  ("DBEdit5",                            "IPI",                          80,    {1, 1}).to(d->DBEdit5),
        caixaItemEntrada("chkLiberadoIPI",             "Alterar o valor",            "LIBERADO_VALOR_IPI_NFE1",    {1, 2})
            .to(d->chkLiberadoIPI),
    });
    // There is one situation edit for both taxes. It is bound to SITUACAO_TRIBUTARIA_PIS, and
    // AplicaRegraPISCOFINS copies the code to the COFINS column itself, since no control here
    // writes it.
    pagina(d->TabSheet13).add({
        label   ("",                                   "Base Crédito",                        {0, 0}),
        cells(Arrange::Row, {1, 0}, {
            dbEdit("DBEdit49",                         "CODIGO_BASE_CREDITO",          80,    boxed()).to(d->DBEdit49),
            search("b_base_credito",                                                          boxed()).to(d->b_base_credito),
        }, -1),
        label   ("",                                   "Tipo Crédito",                        {0, 1}),
        cells(Arrange::Row, {1, 1}, {
            dbEdit("DBEdit50",                         "CODIGO_TIPO_CREDITO",          80,    boxed()).to(d->DBEdit50),
            search("b_tipo_credito",                                                          boxed()).to(d->b_tipo_credito),
        }, -1),
        label   ("",                                   "Sit. Tributária",                     {0, 2}),
        cells(Arrange::Row, {1, 2}, {
            dbEdit("DBEdit51",                         "SITUACAO_TRIBUTARIA_PIS",      80,    boxed()).to(d->DBEdit51),
            search("b_sit_pis_cofins",                                                        boxed()).to(d->b_sit_pis_cofins),
        }, -1),
        label   ("",                                   "Alíquota PIS",                        {0, 3}),
        dbEdit  ("DBEdit53",                           "ALIQUOTA_PERCENTUAL_PIS",      80,    {1, 3}).to(d->DBEdit53),
        label   ("",                                   "Alíquota COFINS",                     {0, 4}),
        dbEdit  ("DBEdit54",                           "ALIQUOTA_PERCENTUAL_COFINS",   80,    {1, 4}).to(d->DBEdit54),
        label   ("",                                   "Crédito Presumido",                   {0, 5}),
        dbEdit  ("DBEdit55",                           "CREDITO_PRESUMIDO_PIS_COFINS", 80,    {1, 5}).to(d->DBEdit55),
        caixaItemEntrada("chkLiberadoPIS",             "Alterar o valor PIS",        "LIBERADO_VALOR_PIS_NFE1",    {2, 3})
            .to(d->chkLiberadoPIS),
        caixaItemEntrada("chkLiberadoCOFINS",          "Alterar o valor COFINS",     "LIBERADO_VALOR_COFINS_NFE1", {2, 4})
            .to(d->chkLiberadoCOFINS),
    });
    pagina(d->TabSheet14).add({
        caixaItemEntrada("chkLiberadoISS",             "Alterar o valor",            "LIBERADO_VALOR_ISS1",        {0, 0})
            .to(d->chkLiberadoISS),
    });
    // These three pages receive just the empty grid layout here, in the same shape as the others;
    // their fields are not created in this method.
    for (TabSheet* t : {d->TabIVA, d->tbDifal, d->TSPrevidencia})
        pagina(t);

}

// The lower tabs: financial distribution, lots, assets and import.
void TF_Nota_Entrada_Detalhe_Item_Novo::MontaAbasInferiores()
{
    using namespace platform::ui;
    db::DataSource* ds = m_itens.DS_Item_Entrada();
    // Depends on MontaTopo having run. The result is used without a null test, so calling this
    // method first would fail on the next line.
    QWidget* conteudo = Cliente()->findChild<QWidget*>(QStringLiteral("conteudoItem"));
    auto* raiz = static_cast<QVBoxLayout*>(conteudo->layout());
    // ---- lower tabs
    d->PageControl1 = new PageControl(conteudo, QStringLiteral("PageControl1"));
    d->TS_DistribuicaoFinanceira =
        d->PageControl1->addPage(QStringLiteral("TS_DistribuicaoFinanceira"), QStringLiteral("Distribuição Financeira"));
    d->TS_LoteValidade = d->PageControl1->addPage(QStringLiteral("TS_LoteValidade"), QStringLiteral("Lote Validade"));
    d->TS_Patrimonio = d->PageControl1->addPage(QStringLiteral("TS_Patrimonio"), QStringLiteral("Patrimônio"));
    d->TS_Importacao = d->PageControl1->addPage(QStringLiteral("TS_Importacao"), QStringLiteral("Importação"));
    // Gives each lower tab a vertical layout before anything is put on it; the two radio groups
    // below are added through layout(), which would otherwise be null.
    for (TabSheet* t : {d->TS_DistribuicaoFinanceira, d->TS_LoteValidade, d->TS_Patrimonio, d->TS_Importacao})
        new QVBoxLayout(t);
    // This group is not bound to a field, unlike the document type below it. Its choice reaches
    // the item only through code that reads and writes it.
    d->rgTipoIntermediador = new RadioGroup(d->TS_Importacao, QStringLiteral("rgTipoIntermediador"), QStringLiteral("Intermediador"));
    d->rgTipoIntermediador->setItems({QStringLiteral("Por conta própria"), QStringLiteral("Por conta e ordem"),
                                   QStringLiteral("Por encomenda")});
    d->cxDBRadioGroup2 = new DBRadioGroup(d->TS_Importacao, QStringLiteral("cxDBRadioGroup2"), QStringLiteral("Tipo Documento"));
    d->cxDBRadioGroup2->setItems({QStringLiteral("Declaração de Importação"), QStringLiteral("Declaração Simplificada")});
    // The values pair with the items by position: the first choice stores "0" in TIPO_DI and the
    // second "1". Reordering the captions without the values would change the meaning of stored
    // rows.
    d->cxDBRadioGroup2->setValues({QStringLiteral("0"), QStringLiteral("1")});
    d->cxDBRadioGroup2->setDataSource(ds);
    d->cxDBRadioGroup2->setDataField(QStringLiteral("TIPO_DI"));
    d->TS_Importacao->layout()->addWidget(d->rgTipoIntermediador);
    d->TS_Importacao->layout()->addWidget(d->cxDBRadioGroup2);
    raiz->addWidget(d->PageControl1, 1);

    // Ties each edit to the button that searches for its value, so this comes after MontaTopo has
    // created both.
    d->DBEdit1->setSearchButton(d->b_fornecedor);
    d->DBEdit11->setSearchButton(d->b_almoxarifado);
    d->edtNotaRemessa->setSearchButton(d->btnNotaRemessa);
    // A starting value. HabilitaCamposDoItem chooses again at each showing, since the material
    // edit is closed for many stored items.
    setFirstTabField(d->DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::LigaEventos()
{
    // Qt does not support exceptions leaving a slot, and these handlers may end in db::abort or a
    // database error, so signals connected directly run inside ui::firewall. The OnEnter and
    // OnExit callbacks below are assigned without that wrapper.
    const auto clique = [this](QAbstractButton* b, void (TF_Nota_Entrada_Detalhe_Item_Novo::*f)()) {
        connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    // The window's own tool-bar actions replace the base's.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(B_Novo()), static_cast<QAbstractButton*>(B_Grava()),
                               static_cast<QAbstractButton*>(B_Sair())})
        disconnect(b, nullptr, this, nullptr);
    // The disconnect above must come first: it drops the connections from these buttons to this
    // window. Without it a click would run the base's handler as well as this one, for instance
    // saving twice.
    clique(B_Novo(), &TF_Nota_Entrada_Detalhe_Item_Novo::B_NovoClick);
    clique(B_Grava(), &TF_Nota_Entrada_Detalhe_Item_Novo::B_GravaClick);
    clique(B_Sair(), &TF_Nota_Entrada_Detalhe_Item_Novo::B_SairClick);
    clique(d->b_fornecedor, &TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick);
    clique(d->b_almoxarifado, &TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick);
    clique(d->btnNotaRemessa, &TF_Nota_Entrada_Detalhe_Item_Novo::btnNotaRemessaClick);
    d->edtNotaRemessa->OnExit = [this] { edtNotaRemessaExit(); };
    clique(d->btnVisualizaRegrasImpostos, &TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick);
    // Reacts to the user's click alone. The handler and VerificaAplicacaoDireta write
    // APLICACAO_DIRETA themselves, and the box follows the field; without this test those writes
    // would start the handler again.
    d->cbTipoAplicacao->OnClick = [this] {
        if (d->cbTipoAplicacao->isUserClick())
            cbTipoAplicacaoClick();
    };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    // The key arrives by reference, so the handler can set it to 0 to mark it as used.
    d->DBEdit1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { DBEdit1KeyDown(key); };
    // Edit1 is a plain edit without a field, so it uses Qt's editingFinished, which comes on Enter
    // and on losing focus. The handler therefore has to tolerate running twice for the same text.
    connect(d->Edit1, &QLineEdit::editingFinished, this, [this] { ui::firewall([&] { Edit1Exit(); }); });
    d->DBEdit11->OnExit = [this] { DBEdit11Exit(); };
    d->DBEdit13->OnEnter = [this] { DBEdit13Enter(); };
    d->DBEdit13->OnExit = [this] { DBEdit13Exit(); };
    // Changing the unit changes the conversion factor, so the combo shares the exit of the
    // quantity edit. There is no matching Enter call for the combo, which is why DBEdit13Exit
    // moves its remembered quantity forward when it ends.
    d->DBLookupComboBox1->OnExit = [this] { DBEdit13Exit(); };
    // activated is emitted for a choice made by the user, not for a change made by code, so
    // reloading the list does not start a recalculation. The stock quantity follows the new unit
    // at once instead of waiting for the focus to leave.
    connect(d->DBLookupComboBox1, &QComboBox::activated, this, [this] { ui::firewall([&] { DBEdit13Exit(); }); });
    d->DBEdit19->OnEnter = [this] { DBEdit19Enter(); };
    d->DBEdit19->OnExit = [this] { DBEdit19Exit(); };
    d->DBEdit3->OnEnter = [this] { DBEdit3Enter(); };
    d->DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    d->DBEdit12->OnEnter = [this] { DBEdit12Enter(); };
    d->DBEdit12->OnExit = [this] { DBEdit12Exit(); };
    d->DBEdit17->OnEnter = [this] { DBEdit17Enter(); };
    d->DBEdit17->OnExit = [this] { DBEdit17Exit(); };
    d->DBEdit14->OnEnter = [this] { DBEdit14Enter(); };
    d->DBEdit14->OnExit = [this] { DBEdit14Exit(); };
    d->DBEdit15->OnEnter = [this] { DBEdit15Enter(); };
    d->DBEdit15->OnExit = [this] { DBEdit15Exit(); };
    d->DBEdit46->OnEnter = [this] { DBEdit46Enter(); };
    d->DBEdit46->OnExit = [this] { DBEdit46Exit(); };
    d->DBEdit18->OnEnter = [this] { DBEdit18Enter(); };
    d->DBEdit18->OnExit = [this] { DBEdit18Exit(); };
}

// ---------------------------------------------------------------- small helpers

QString TF_Nota_Entrada_Detalhe_Item_Novo::Situacao() const { return AberturaItemEntrada::SituacaoDaNota(Nota()); }

// Asks the invoice row again on each call, so it reflects a change of situation made while the
// window is open. The showing itself works with the copy held in AberturaItem.
bool TF_Nota_Entrada_Detalhe_Item_Novo::StatusFechado() const { return AberturaItemEntrada::SituacaoFechada(Situacao()); }

// Tolerant read: 0 when the item query is closed or has no such field. Code that must fail on a
// missing column uses campoDe instead, which goes through fieldByName.
double TF_Nota_Entrada_Detalhe_Item_Novo::ValorCampo(const char* Campo) const
{
    db::Field* f = Item().active() ? Item().findField(QString::fromLatin1(Campo)) : nullptr;
    return f ? f->asFloat() : 0;
}

// Switches the state and the colour together. Calling setEnabled alone on an edit would leave it
// with the background of its former state.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaEdit(QWidget* Edit, bool Habilita)
{
    Edit->setEnabled(Habilita);
    ui::setBackground(Edit, Habilita ? corJanela : corMenu);
}

namespace {
db::Field& campoDe(db::Dataset& q, const char* nome) { return q.fieldByName(QString::fromLatin1(nome)); }
// For header columns that may be absent from the open query: a missing field gives an invalid
// QVariant, which reads as 0, an empty string or a null date in the conversions used below.
QVariant valorNota(db::Dataset& n, const char* nome)
{
    db::Field* f = n.findField(QString::fromLatin1(nome));
    return f ? f->value() : QVariant();
}
} // namespace

// The leading :: selects the free function; without it the method would call itself endlessly.
double TF_Nota_Entrada_Detalhe_Item_Novo::Redonda(double VR, int casasDecimais) { return ::Redonda(VR, casasDecimais); }

// In memory: VR x 10^Casas to the nearest integer with halves to even, back to Casas places.
double TF_Nota_Entrada_Detalhe_Item_Novo::RedondaValores(double Vr, int Casas)
{
    // nearbyint follows the current rounding mode, which by default sends halves to the even
    // neighbour. With 2 places, 0.125 becomes 12.5, then 12, giving 0.12, while 0.375 becomes
    // 37.5, then 38, giving 0.38.
    const double fator = std::pow(10.0, Casas);
    return std::nearbyint(Vr * fator) / fator;
}

// ---------------------------------------------------------------- life cycle

void TF_Nota_Entrada_Detalhe_Item_Novo::FormCreate()
{
    TF_DetailGridComum::FormCreate();
    // Created without a parent, so the unique_ptr is its one owner. The global set next only
    // borrows it, and btnVisualizaRegrasImpostosClick tests that global before using it.
    d->regras = std::make_unique<TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
    F_Nota_Entrada_Detalhe_Item_RegrasImposto = d->regras.get();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::FormDestroy()
{
    d->regras.reset();
}

// What one show of the editor knows of its item and invoice, shared by the show's parts.
struct TF_Nota_Entrada_Detalhe_Item_Novo::AberturaItem {
    // Belongs to one run of FormShow: the references point at live rows and are not kept
    // afterwards. The struct is filled as an aggregate, so the first eight members must keep the
    // order in which FormShow lists them. Situation and flags are read once, so the steps agree on
    // them even if a step touches the row.
    db::Dataset& item;
    db::Dataset& nota;
    TF_Nota_Entrada_Detalhe_Novo& editor;
    bool existente;
    bool novoItem;
    QString situacao;
    bool fechado;
    AberturaItemEntrada regras;         // what the rows decide, read when asked
    // Set by PreparaControlesDoItem, the first step, and acted on by AplicaQuantidadeEstoque near
    // the end, after the steps that would otherwise show the boxes field again.
    bool qtdeEstoqueDigitada = false;   // a category that lets the stock quantity be typed
    bool iva = false;                   // the company's country works with IVA
    // Decided in HabilitaCamposDoItem and needed again in AplicaTravaDoItem, so that the discount
    // edits it closes are not reopened there.
    bool soValor = false;               // an item of value only
    bool travado = false;               // nothing can be saved
    QWidget* foco = nullptr;            // the first focus when the material edit is closed
    db::Field& campo(const char* nome) const { return campoDe(item, nome); }
};

namespace {
// What a rule's column gives: a number above 0, a value at all.
bool regraPositiva(const QVariant& v) { return !db::isNull(v) && v.toDouble() > 0; }
// Used where a code may legitimately read as zero. The ICMS situation "00" is a real value:
// regraPositiva would reject it because it converts to 0, while this test accepts it. Rates and
// numeric codes use regraPositiva, so for them a 0 means that the rule says nothing.
bool regraPreenchida(const QVariant& v) { return !platform::db::isBlank(v); }
} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::FormShow()
{
    // The steps feed one another. GuardaValoresDoItem opens the category before a.regras is asked
    // about boxes or tabs, HabilitaCamposDoItem sets soValor for AplicaTravaDoItem, and the lock
    // must follow the steps that open controls. AplicaQuantidadeEstoque runs after
    // MostraAbasDoItem because it may hide the boxes field that step showed. Reordering them
    // silently changes what can be typed.
    const AberturaItemEntrada regras(Item(), Nota(), d->Q_Categoria);
    AberturaItem a{Item(), Nota(), m_itens.Editor, regras.Guardado(), regras.Novo(), regras.Situacao(), regras.Fechada(), regras};
    PreparaControlesDoItem(a);
    AplicaModoPais(a);
    GuardaValoresDoItem(a);
    HabilitaCamposDoItem(a);
    // The base's showing runs in the middle, when the edits are already opened or closed and the
    // first tab field is chosen, but before the item's own lists are opened.
    TF_DetailGridComum::FormShow();
    AbreConsultasDoItem(a);
    MostraAbasDoItem(a);
    AplicaTravaDoItem(a);
    AplicaQuantidadeEstoque(a);
    ConcluiAbertura(a);
}

// The invoice's lists, the edit state of the panels of an imported or open invoice.
void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaControlesDoItem(AberturaItem& a)
{
    // First of the steps, because later ones read lists of the invoice, such as the delivered
    // orders and the bulletin in HabilitaCamposDoItem.
    m_itens.AbreConsultasNota();
    d->ValorUnitarioAntigo = a.campo("VALOR_UNITARIO").asFloat();
    // Down while the row's values are loaded; GuardaValoresDoItem raises it again once the
    // remembered pairs are filled.
    d->executaVerificaSituacao = false;
    d->vCalculaQtdeEstoque = true;
    // A category that lets the stock quantity be typed, without bulletin items in mode "L"
    if (a.editor.vInformarQtdeAuxMovEstoque() == 1) {
        // The category option is 1, so the stock quantity may be typed, but only if this query
        // finds no row for the invoice. With rows the quantity stays computed from the purchase
        // unit.
        db::Query& bo = m_itens.Q_ItemPedidoBO();
        bo.close();
        bo.params()[0].setAsFloat(valorNota(a.nota, "SEQUENCIAL_NOTA_ENTRADA").toDouble());
        bo.open();
        if (bo.isEmpty()) {
            d->vCalculaQtdeEstoque = false;
            a.qtdeEstoqueDigitada = true;
        }
    }
    // For an open imported invoice the two panels are locked as a whole and then three controls
    // are reopened: unit, boxes and IPI value. Both the enabled state and the read-only state are
    // set on those three. A closed invoice takes neither branch and is locked later by
    // AplicaTravaDoItem.
    if (valorNota(a.nota, "IMPORTADA").toInt() == 1 && !a.fechado) {
        HabilitaControles(d->pnlCodigo, false);
        HabilitaControles(d->pnlValores, false);
        for (QWidget* w : {static_cast<QWidget*>(d->DBLookupComboBox1), static_cast<QWidget*>(d->DBEdit19),
                           static_cast<QWidget*>(d->DBEdit15)}) {
            w->setEnabled(true);
            ui::setReadOnly(w, false);
        }
    } else if (!a.fechado) {
        // Controls keep their state between showings, so an open invoice has to reopen what a
        // locked or imported one closed. The steps that follow close again what this item does not
        // allow.
        HabilitaControles(d->Panel1, true);
        HabilitaControles(d->PageControl1, true);
        HabilitaControles(d->pnlCodigo, true);
        HabilitaControles(d->pnlValores, true);
        d->DBLCBFormatoICMSST->setEnabled(true);
    }
    d->DBEditCustoMedio->setReadOnly(true);   // the unit cost is computed, never typed
}

// Country mode.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaModoPais(AberturaItem& a)
{
    using namespace platform::ui;
    // The same country test appears in EntradaMaterial, where it decides whether the material's
    // IVA parameters are loaded. The two must change together, or the pages shown and the fields
    // filled would disagree.
    a.iva = LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860;
    for (DBCheckBox* b : {d->cbIcms, d->cbIpi, d->cbPis, d->cbCofins, d->CBICMSST, d->cbxDifAliquota})
        b->setVisible(!a.iva);
    for (TabSheet* t : {d->TSICMS, d->TSICMSST, d->TSIPI, d->TabSheet13, d->TabSheet14})
        t->setTabVisible(!a.iva);
    // The IVA page is the opposite of the five tax pages above it; the DIFAL and social security
    // pages are not touched here.
    d->TabIVA->setTabVisible(a.iva);
    // Chosen after the visibility is set, so that the page control does not stay on a page that
    // has just been hidden.
    d->PageControl4->setActivePage(a.iva ? d->TabIVA : d->TSICMS);
}

// The remembered pairs from the row, the category and the situation check of a stored item.
void TF_Nota_Entrada_Detalhe_Item_Novo::GuardaValoresDoItem(AberturaItem& a)
{
    // Both halves of each pair start equal, so no comparison reports a change until the user
    // enters an edit and leaves a different value.
    d->valor_total_Old = d->valor_total_New = a.campo("VALOR_MERCADORIA").asFloat();
    d->valor_frete_Old = d->valor_frete_New = a.campo("VALOR_FRETE").asFloat();
    d->quantidade_Old = d->quantidade_new = a.campo("QUANTIDADE_CONVERSAO").asFloat();
    d->valor_ipi_Old = d->valor_ipi_New = a.campo("VALOR_IPI").asFloat();
    d->valor_unitario_Old = d->valor_unitario_new = a.campo("VALOR_UNITARIO_ITEM").asFloat();
    d->Custo_medio_unit_old = d->Custo_medio_unit_new = a.campo("VALOR_UNITARIO").asFloat();
    d->desconto_Old = d->desconto_New = a.campo("PERCENTUAL_DESCONTO_ITEM").asFloat();
    d->valorDescontoOld = d->valorDescontoNew = a.campo("VALOR_DESCONTO_ITEM").asFloat();
    d->qtde_caixas_Old = d->qtde_caixas_New = a.campo("QUANTIDADE_CAIXA").asFloat();
    d->qtd_compra_old = d->qtd_compra_new = a.campo("QUANTIDADE_CONVERSAO").asFloat();
    d->qtd_estoque_old = d->qtd_estoque_new = a.campo("QUANTIDADE_UND").asFloat();
    d->sit_trib_Old = d->sit_trib_New = a.campo("CODIGO_SITUACAO_TRIBUTARIA").asString();
    d->sitTribIPIOld = d->sitTribIPINew = a.campo("SITUACAO_TRIBUTARIA_IPI").asString();
    d->sit_trib_pis_cofins_old = d->sit_trib_pis_cofins_new = a.campo("SITUACAO_TRIBUTARIA_PIS").asString();
    // Without a situation code the type is -1, not the 0 an empty field could be read as.
    // HabilitaIcmsDestacado, called next, keeps the highlighted ICMS closed for -1 but opens it
    // for 0.
    d->V_CodigoTipoTributacao =
        d->sit_trib_Old.trimmed().isEmpty() ? -1 : int(a.campo("CODIGO_TIPO_TRIBUTACAO").asInteger());
    HabilitaIcmsDestacado(d->V_CodigoTipoTributacao);
    d->executaVerificaSituacao = true;
    // A parameter takes effect only when the query is opened again. This must precede the
    // situation check below and the later questions to a.regras, which was built on this same
    // query.
    d->Q_Categoria.close();
    d->Q_Categoria.params()[0].setAsFloat(valorNota(a.nota, "SEQUENCIAL_CATEGORIA_ENTRADA").toDouble());
    d->Q_Categoria.open();
    // The stored codes go through the situation check with the question flag and the ten update
    // flags all false, so opening a stored item requests no recalculation of its figures.
    if (a.existente)
        verifica_situacao(a.campo("CODIGO_SITUACAO_TRIBUTARIA").asString(), a.campo("SITUACAO_TRIBUTARIA_IPI").asString(),
                          a.campo("SITUACAO_TRIBUTARIA_PIS").asString(), false, false, false, false, false, false, false,
                          false, false, false, false);
    d->Cfop_Old = d->CFOP_new = a.campo("CODIGO_NATUREZA_OPERACAO").asString();
    d->codBemOld = d->codBemNew = a.campo("CODIGO_BEM_INICIAL").asString();
    // Read once per showing; ConcluiAbertura uses it to choose the caption of the distribution's
    // commitment column.
    d->plano_contas_unificado = LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
}

// What the item lets be typed, and the first focus.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaCamposDoItem(AberturaItem& a)
{
    // A new item may start with the direct application box open. MostraAbasDoItem then runs
    // VerificaAplicacaoDireta, which can close it again according to the material.
    if (a.novoItem)
        d->cbTipoAplicacao->setEnabled(true);
    d->DBEdit1->setEnabled(true);
    // The warehouse can be changed on a new item only, unless the invoice works with a bulletin,
    // in which case its state is left as the panels set it. Distribution rows are looked up by
    // warehouse, so those of a stored item would no longer be found after a change.
    if (a.editor.solicita_boletim_ocorrencia() == 0) {
        HabilitaEdit(d->DBEdit11, a.novoItem);
        d->b_almoxarifado->setEnabled(a.novoItem);
    }
    // Items of value only: a category without stock, no delivered order, no bulletin.
    // Only a new item is zeroed: opening a stored item never changes what it holds.
    a.soValor = AberturaItemEntrada::SoValor(a.editor.Estoque(), !m_itens.Q_Ordem_Compra_Entregue().isEmpty(), !m_itens.Q_BO().isEmpty());
    // For an item of value only, boxes, quantity, unit price and both discounts are closed. The
    // goods value DBEdit14 is not in the list, so it remains the place where such an item gets its
    // amount.
    for (QWidget* w : {static_cast<QWidget*>(d->DBEdit19), static_cast<QWidget*>(d->DBEdit13), static_cast<QWidget*>(d->DBEdit3),
                       static_cast<QWidget*>(d->DBEdit12), static_cast<QWidget*>(d->DBEdit17)})
        HabilitaEdit(w, !a.soValor);
    a.regras.ZeraItemSoValor(a.soValor);
    // Material edit and first focus
    const bool semDistribuicao = d->Q_Objeto_Custo_Empenho.active() ? d->Q_Objeto_Custo_Empenho.isEmpty() : true;
    // With COMPRA_GRADE at 1 the material of a stored item is closed outright. Otherwise it
    // depends on there being no distribution rows and, for the search button, on the field's
    // read-only state.
    if (LeConfiguracao(QStringLiteral("COMPRA_GRADE")).toInt() == 1) {
        if (a.novoItem) {
            HabilitaEdit(d->DBEdit1, semDistribuicao);
            d->b_fornecedor->setEnabled(true);
            a.foco = d->DBEdit1;
        } else {
            HabilitaEdit(d->DBEdit1, false);
            d->b_fornecedor->setEnabled(false);
            // The warehouse edit was opened or closed a few lines above; when it is closed the
            // focus falls on the purchase quantity instead.
            a.foco = d->DBEdit11->isEnabled() ? static_cast<QWidget*>(d->DBEdit11) : d->DBEdit13;
        }
    } else {
        HabilitaEdit(d->DBEdit1, semDistribuicao);
        d->b_fornecedor->setEnabled(!a.campo("CODIGO_MATERIAL").readOnly);
        // Overrides the distribution test for a new item: its material must be typable, as nothing
        // else can be filled in sensibly without it.
        if (a.novoItem) {
            d->DBEdit1->setEnabled(true);
            d->b_fornecedor->setEnabled(true);
            a.foco = d->DBEdit1;
        } else if (a.regras.UsaCaixas()) {
            // The first focus follows the order of typing: the boxes when the category uses them,
            // otherwise the purchase quantity. If the category does not move stock it is the unit
            // combo in both cases.
            a.foco = a.editor.Estoque() ? static_cast<QWidget*>(d->DBEdit19) : d->DBLookupComboBox1;
        } else {
            a.foco = a.editor.Estoque() ? static_cast<QWidget*>(d->DBEdit13) : d->DBLookupComboBox1;
        }
    }
    // The base's first field
    setFirstTabField(d->DBEdit1->isEnabled() ? static_cast<QWidget*>(d->DBEdit1)
                    : d->DBEdit11->isEnabled() ? static_cast<QWidget*>(d->DBEdit11)
                                            : static_cast<QWidget*>(d->DBEdit13));
}

// The row's defaults and the lists of its material.
void TF_Nota_Entrada_Detalhe_Item_Novo::AbreConsultasDoItem(AberturaItem& a)
{
    a.regras.UtilizacaoPadrao();
    // The unit list belongs to one material, so it is opened again with the row's code. The combo
    // is reloaded afterwards, once the new rows are there.
    d->Q_Unidade.close();
    d->Q_Unidade.params()[0].setAsFloat(a.campo("CODIGO_MATERIAL").asFloat());
    d->Q_Unidade.open();
    d->DBLookupComboBox1->reload();
    // Rounded to 4 places, for example 2.00004 becomes 2.0, so that noise in later digits does not
    // look like another quantity.
    d->Qtde_Old = Redonda(a.campo("QUANTIDADE_CONVERSAO").asFloat(), 4);
    d->UNIDADE_MEDIDA_OLD = a.campo("CODIGO_UNIDADE_MEDIDA").asString();
    d->Q_Objeto_Custo_Empenho.close();
    // The three values come straight from the row. On a new item some are still null, and an SQL
    // comparison with null matches nothing, so the distribution simply opens empty.
    d->Q_Objeto_Custo_Empenho.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(a.campo("SEQUENCIAL_NOTA_ENTRADA").value());
    d->Q_Objeto_Custo_Empenho.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(a.campo("CODIGO_MATERIAL").value());
    d->Q_Objeto_Custo_Empenho.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(a.campo("CODIGO_ALMOXARIFADO").value());
    d->Q_Objeto_Custo_Empenho.open();
    d->ValorAntigo = 0;
    d->NovoItem = false;
}

// The lower tabs the item and its category show.
void TF_Nota_Entrada_Detalhe_Item_Novo::MostraAbasDoItem(AberturaItem& a)
{
    // Distribution tab
    d->TS_DistribuicaoFinanceira->setTabVisible(a.regras.AbaDistribuicao());
    // The distribution loads its content only when its tab is shown; cbTipoAplicacaoClick makes
    // the same call when it brings the tab up later.
    if (d->TS_DistribuicaoFinanceira->tabVisible())
        d->distribuicao->TabSheet2Show();
    // Batch tab
    d->TS_LoteValidade->setTabVisible(a.regras.AbaLotes());
    d->Q_TotalLote.close();
    d->Q_TotalLote.params()[0].setValue(a.campo("SEQUENCIAL_ITEM_ENTRADA").value());
    d->Q_TotalLote.open();
    // A batch insertion left unfinished in an earlier showing must not carry over to this item, so
    // the flag falls before the batch tab is prepared.
    d->ClickAdiciona = false;
    d->lotes->Prepara();
    const bool caixas = a.regras.UsaCaixas();
    d->lbQuantidadeCaixa->setVisible(caixas);
    d->DBEdit19->setVisible(caixas);
    // Free-text details can be typed only for a material of type "S". EntradaMaterial marks the
    // same type for direct application. A new item has no stored material to ask about, so the
    // memo is left as it is.
    if (a.existente) {
        const QVariant tipo = BuscaValor(QStringLiteral("KORVA_MAT.MATERIAL"), QStringLiteral("TIPO_MATERIAL"),
                                         QStringLiteral("CODIGO_MATERIAL"), QString(), a.campo("CODIGO_MATERIAL").asString());
        HabilitaEdit(d->DBMemoDetalhes, tipo.toString() == u"S");
    }
    PosicionaPaineisTopo();
    VerificaAplicacaoDireta();
    d->GroupBox1->setVisible(PaisBrasil(valorNota(a.nota, "CODIGO_PAIS").toInt()) || a.iva);
    // Assets
    d->controle_patrimonial = a.regras.ControlePatrimonial();
    // Only the value 1 shows the asset tab. The field is set before patrimonio->Prepara() below,
    // because the helper sees it through the window's accessors, as it does the operation letter.
    d->TS_Patrimonio->setTabVisible(d->controle_patrimonial == 1);
    d->vOperacaoControlePatrimonial = a.regras.OperacaoPatrimonial();
    d->patrimonio->Prepara();
    d->GravadoSemEventos = false;
    // A tab used for the previous item could stay in front; the distribution is preferred when
    // visible, and ConcluiAbertura may still move on to the batches.
    if (d->TS_DistribuicaoFinanceira->tabVisible())
        d->PageControl1->setActivePage(d->TS_DistribuicaoFinanceira);
    d->TS_Importacao->setTabVisible(a.regras.AbaImportacao());
    d->importacao->Prepara();
}

// A closed invoice or one awaiting analysis: nothing can be saved; the discount is the
// invoice's or the items'.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaTravaDoItem(AberturaItem& a)
{
    a.travado = a.regras.Travada();
    // Undoes what the earlier steps opened, which is why it runs after them. The unit cost, the
    // values and the lower tabs are closed as whole areas, and the ICMS ST format combo is closed
    // by name.
    if (a.travado) {
        HabilitaControles(d->Panel1, false);
        HabilitaControles(d->PageControl1, false);
        d->DBLCBFormatoICMSST->setEnabled(false);
    }
    for (QObject* o : {static_cast<QObject*>(B_Novo()), static_cast<QObject*>(B_Grava())})
        static_cast<QWidget*>(o)->setEnabled(!a.travado);
    // The menu entries follow the toolbar buttons, otherwise a locked item could still be saved
    // from the menu. The exit button is not touched; B_SairClick reads the disabled save button as
    // the sign that changes are to be dropped.
    Novo1()->setEnabled(!a.travado);
    Grava1()->setEnabled(!a.travado);
    // Serial and plate rows hang on the item's stored number, so they are opened for a stored item
    // only.
    if (a.existente) {
        d->Q_SeriePlaca.close();
        d->Q_SeriePlaca.params()[0].setValue(a.campo("SEQUENCIAL_ITEM_ENTRADA").value());
        d->Q_SeriePlaca.open();
    }
    // The height depends on whether a lower tab is visible, so this waits until their visibility
    // has been decided.
    AjustaForm();
    // The discount is the invoice's or the items'
    const bool descontoItem = !a.editor.component<platform::ui::DBEdit>("DBEdit8")->isEnabled() || valorNota(a.nota, "DESCONTOS").toDouble() == 0;
    // An item takes a discount when the invoice's own discount edit is closed or holds 0. If that
    // edit is open and the invoice has a discount of 50, both item discount edits are locked. A
    // value-only item keeps them closed either way.
    if (!a.travado) {
        HabilitaEdit(d->DBEdit12, descontoItem && !a.soValor);
        HabilitaEdit(d->DBEdit17, descontoItem && !a.soValor);
    }
    d->old_total_item = d->new_total_item = a.novoItem ? 0 : a.campo("VALOR_MERCADORIA").asFloat();
}

// Stock quantity typed or computed.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaQuantidadeEstoque(AberturaItem& a)
{
    using namespace platform::ui;
    // Whichever branch runs has to undo the other, since the same control served the previous
    // item: read-only state, tab stop and style sheet are set on both sides.
    if (a.qtdeEstoqueDigitada) {
        d->DBTxtQdtEstoque->setReadOnly(false);
        setTabStop(d->DBTxtQdtEstoque, true);
        setBackground(d->DBTxtQdtEstoque, corJanela);
        d->DBTxtQdtEstoque->setStyleSheet(QString());
        d->lbQuantidadeCaixa->setVisible(false);
        d->DBEdit19->setVisible(false);
        // The boxes are cleared because their field has just been hidden. The remembered pair is
        // then read again from the row, so that the clearing itself is not taken for a change by
        // the user.
        a.regras.LimpaCaixas();
        d->qtde_caixas_Old = d->qtde_caixas_New = a.campo("QUANTIDADE_CAIXA").asFloat();
        d->vCalculaQtdeEstoque = false;
    } else {
        // A computed quantity is shown as plain bold text and left out of the tab order, so it
        // does not look like something to type.
        d->DBTxtQdtEstoque->setReadOnly(true);
        setTabStop(d->DBTxtQdtEstoque, false);
        d->DBTxtQdtEstoque->setStyleSheet(QStringLiteral("background: rgb(240,240,240); border: none; color: navy;"
                                                      " font-weight: bold"));
        d->vCalculaQtdeEstoque = true;
    }
}

// The distribution's column and button, the tax areas, the first focus.
void TF_Nota_Entrada_Detalhe_Item_Novo::ConcluiAbertura(AberturaItem& a)
{
    using namespace platform::ui;
    // The commitment of a distribution row is an accounting account with the unified chart
    if (GridColumn* empenho = d->distribuicao->cxGridDistribuicaoDBTableView1->column(QStringLiteral("CODIGO_EMPENHO"))) {
        empenho->caption = d->plano_contas_unificado == 1 ? QStringLiteral("Conta Contábil") : QStringLiteral("Empenho");
        d->distribuicao->cxGridDistribuicaoDBTableView1->columnsChanged();
    }
    // Trip expenses are charged while rows can be deleted
    d->distribuicao->btnDespesa->setEnabled(d->distribuicao->b_exc_obj_custo_empenho->isEnabled());
    // the tax areas' opening
    d->Tributacao->AbreJanela();
    // A stored item of a returned invoice (origin "R") without boxes starts on its batches
    if (a.regras.ComecaNosLotes(d->TS_LoteValidade->tabVisible())) {
        // Puts the batch grid forward as the focus, but the lines below use a.foco only when the
        // material edit cannot take it.
        d->PageControl1->setActivePage(d->TS_LoteValidade);
        a.foco = d->lotes->DBGrid2;
    }
    // The material edit wins whenever it is open, which covers a new item. The widget chosen by
    // the earlier steps is the fallback for a closed one.
    if (canFocus(d->DBEdit1) && d->DBEdit1->isEnabled())
        d->DBEdit1->setFocus();
    else if (a.foco && canFocus(a.foco))
        a.foco->setFocus();
    // Last on purpose: when taxation is automatic it locks the tax edits, and an earlier call
    // would be undone by the steps that open whole panels.
    ConfiguraImpostoEntradaAutomatico();
}

// Setting Action to None keeps the window open. The checks run from the assets to the batches to
// the unsaved row, and the first one that refuses stops the rest, so the user solves one problem
// at a time.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormClose(ui::CloseAction& Action)
{
    using ui::ModalResult;
    db::Query& item = m_itens.Q_Item_Entrada();
    if (!item.active())
        return;
    // Silent close: the row's edit is cancelled first, then the cached updates, so nothing of this
    // item is left to be written by a later save. The asset and batch checks are skipped too.
    if (!d->PerguntasAoFechar) {
        if (item.isEditing())
            item.cancel();
        item.cancelUpdates();
        d->patrimonio->LimpezaCiapArmada = false;
        return;
    }
    // The CIAP instalments, then the locations of the assets
    if (!d->patrimonio->Fecha()) {
        Action = ui::CloseAction::None;
        return;
    }
    // The batches must add up to the stock quantity; empty batches go
    if (!d->lotes->Fecha()) {
        Action = ui::CloseAction::None;
        return;
    }
    // Pending changes, or the row in edit or insert (a stored item opened for edit too, changed
    // or not); a value typed into the focused edit is taken first, so that "Yes" saves it.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
        if (auto* edit = dynamic_cast<platform::ui::DataEdit*>(w)) {
            // The focus may sit on a widget inside the edit, so the loop climbs through the
            // parents to the nearest DataEdit and stops at the window itself. Without this step
            // the text would not have reached the field, and the test for pending changes below
            // could miss it.
            edit->updateRecord();
            break;
        }
    // NO_Update() true suppresses the question. isEditing is tested as well as updatesPending
    // because a row still in edit has not yet become a pending update.
    if (!NO_Update() && (item.updatesPending() || item.isEditing())) {
        switch (ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                      ui::Buttons::YesNoCancel)) {
        case ModalResult::Cancel:
            Action = ui::CloseAction::None;
            return;
        case ModalResult::Yes:
            Grava();
            break;
        default:
            // The distribution rows are stored already: discarding the item's changes still
            // needs a distribution that agrees with it.
            if ((item.updatesPending() || item.state() == db::DatasetState::Edit)
                && ((Q_Categoria().active() && !Q_Categoria().isEmpty()
                     && Q_Categoria().fieldByName(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA")).asInteger() == 1)
                    || campoDe(item, "APLICACAO_DIRETA").asInteger() == 1)
                && !m_itens.Verifica_RateioItem()) {
                // The refusal keeps the window open and puts the row back in edit, so the user can
                // correct the item or its distribution and close again.
                if (!item.isEditing())
                    item.edit();
                Action = ui::CloseAction::None;
                return;
            }
            // Cancela is the base's own cancel; the test after it makes sure the dataset does not
            // stay in edit behind a closed window.
            Cancela();
            if (item.isEditing())
                item.cancel();
            break;
        }
    }
    // The window closes: the CIAP box's clearing guard waits for the next showing.
    d->patrimonio->LimpezaCiapArmada = false;
}

// Total and unit cost are recalculated before saving, so that a save by button stores current
// figures. If the row carries a social security contribution, tax type and service type are both
// required: one of them at 0 is enough to stop with a warning, and nothing is saved.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_GravaClick()
{
    // The pending exit of the focused edit runs once, inside the save.
    Valor_Total();
    Valor_Unitario();
    m_itens.AbreConsultasNota();
    db::Dataset& item = Item();
    if (item.fieldByName(QStringLiteral("PREV_POSSUI_CONTRIBUICAO")).asInteger() == 1
        && (item.fieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).asFloat() == 0
            || item.fieldByName(QStringLiteral("CODIGO_TIPO_SERVICO")).asFloat() == 0)) {
        ui::dialogs().warning(QStringLiteral("Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço"
                                             " do item da Nota de Entrada!"));
        return;
    }
    TF_DetailGridComum::B_GravaClick();
}

// The four accessors dereference pointers set in the constructor, so they are usable as soon as
// construction has passed that point.
PatrimonioItem& TF_Nota_Entrada_Detalhe_Item_Novo::Patrimonio() const { return *d->patrimonio; }
LoteValidadeItem& TF_Nota_Entrada_Detalhe_Item_Novo::Lotes() const { return *d->lotes; }
ImportacaoItem& TF_Nota_Entrada_Detalhe_Item_Novo::Importacao() const { return *d->importacao; }
DistribuicaoItem& TF_Nota_Entrada_Detalhe_Item_Novo::Distribuicao() const { return *d->distribuicao; }

// The window forwards distribution calls so that other code needs only the window; the work and
// its queries are in DistribuicaoItem.
void TF_Nota_Entrada_Detalhe_Item_Novo::AtualizarDistribuicaoFinanceira(double descontoAnterior, double despesasAnteriores)
{
    d->distribuicao->AtualizarDistribuicaoFinanceira(descontoAnterior, despesasAnteriores);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::MaterialFamiliaCombustivel() const { return d->distribuicao->MaterialFamiliaCombustivel(); }

db::Query& TF_Nota_Entrada_Detalhe_Item_Novo::Q_VerificaOrdemServicoIndustrial()
{
    return d->distribuicao->Q_VerificaOrdemServicoIndustrial();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl1Change()
{
    // The lower tabs hold rows that refer to the stored item, so a new item is saved as soon as
    // the user changes tab. GravaParaSubaba leaves the row in edit rather than insert, so later
    // tab changes do not save again.
    if (Item().state() == db::DatasetState::Insert)
        GravaParaSubaba();
    // Comes after the save above, so the batch page opens on an item that already has its stored
    // number.
    if (d->PageControl1->activePage() == d->TS_LoteValidade)
        d->lotes->AbrePagina();
}
bool TF_Nota_Entrada_Detalhe_Item_Novo::GerarBem() { return d->patrimonio->GerarBem(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaDadosBemPatrimonio() { d->patrimonio->atualizaDadosBemPatrimonio(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::Base_Depreciacao_Bem() { d->patrimonio->Base_Depreciacao_Bem(); }
bool TF_Nota_Entrada_Detalhe_Item_Novo::gravarItemSemEventos() { return d->patrimonio->gravarItemSemEventos(); }
bool TF_Nota_Entrada_Detalhe_Item_Novo::validaSomaParcelaCIAPBem() { return d->patrimonio->validaSomaParcelaCIAPBem(); }
void TF_Nota_Entrada_Detalhe_Item_Novo::excluirCiapItem(double sequencialItemEntrada)
{
    d->patrimonio->excluirCiapItem(sequencialItemEntrada);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Grava()
{
    // The flag is lowered after the base's save returns. A save that throws leaves it as it was.
    TF_DetailGrid2::Grava();
    d->GravadoSemEventos = false;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::GravaParaSubaba()
{
    db::Dataset& item = Item();
    // Saves first and then reopens the row for editing if the save closed it, so the user can go
    // on typing while the tab works on stored data. Batches may be inserted only after that.
    Grava();
    if (!item.isEditing())
        item.edit();
    d->lotes->PermiteInsercao();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_NovoClick()
{
    // While the flag is up cbTipoAplicacaoClick does not refuse an unticked box, since the
    // distribution rows still loaded belong to the item before. It has to fall again once the base
    // has made the new row.
    d->NovoItem = true;
    TF_DetailGridComum::B_NovoClick();
    d->NovoItem = false;
    // The previous item may have closed the warehouse, the material field and its search. They are
    // opened after the base's step, which shows the new row.
    d->DBEdit11->setEnabled(true);
    d->b_almoxarifado->setEnabled(true);
    Item().fieldByName(QStringLiteral("CODIGO_MATERIAL")).readOnly = false;
    d->b_fornecedor->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_SairClick()
{
    // A disabled save button means a locked item. Its edit and cached updates are dropped before
    // closing, so FormClose finds nothing pending and does not offer to save what cannot be saved.
    if (!B_Grava()->isEnabled()) {
        db::Query& item = m_itens.Q_Item_Entrada();
        if (item.isEditing())
            item.cancel();
        item.cancelUpdates();
    }
    closeForm();
}

// ---------------------------------------------------------------- size and position

namespace {

// The screen area the window keeps inside: the one the windows fit in, else the primary
// screen's (the window keeps its own size rules on a headless run).
QRect AreaDaTela(const QWidget* janela)
{
    // Three steps down: the area the forms agree on, then the primary screen without its task bar,
    // then a fixed 1920 by 1080 when there is no screen, so the callers get a usable size in each
    // case.
    const QRect area = ui::Form::screenArea(janela);
    if (area.isValid())
        return area;
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1920, 1080);
}

} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::AjustaForm()
{
    // One visible tab is enough for the tall layout of 742; without any the page control is hidden
    // and the window shrinks to 515, which leaves no empty band below.
    bool abas = false;
    for (ui::TabSheet* t : {d->TS_DistribuicaoFinanceira, d->TS_LoteValidade, d->TS_Patrimonio, d->TS_Importacao})
        abas = abas || t->tabVisible();
    d->PageControl1->setVisible(abas);
    // With an area of 1366 by 768 and a tab visible the height is min(742, 768 - 30) = 738, while
    // the width stays 1018. Without tabs it is 515. The 30 is kept free at the bottom, here and in
    // the position below.
    const QRect tela = AreaDaTela(this);
    // A screen lower than the design gets a window that fits it; the contents scroll.
    setFixedSize(std::min(1018, tela.width()), std::min(abas ? 742 : 515, tela.height() - 30));
    // The new size may push the window over an edge, so it is moved back in. On a 1366-wide area a
    // window 1018 wide goes no further right than x = 348.
    QPoint p = pos();
    if (p.x() < 0)
        p.setX(0);
    if (p.y() < 0)
        p.setY(0);
    if (p.x() + width() > tela.width())
        p.setX(tela.width() - width());
    if (p.y() + height() > tela.height() - 30)
        p.setY(tela.height() - height() - 30);
    move(p);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::WMMove()
{
    // Keeps a dragged window on the screen. Unlike AjustaForm it leaves no margin at the bottom,
    // and max(0, ...) pins a window larger than the area to the top left, where its title bar can
    // still be reached.
    const QRect tela = AreaDaTela(this);
    QPoint p = pos();
    if (p.x() < 0)
        p.setX(0);
    if (p.y() < 0)
        p.setY(0);
    if (p.x() + width() > tela.width())
        p.setX(std::max(0, tela.width() - width()));
    if (p.y() + height() > tela.height())
        p.setY(std::max(0, tela.height() - height()));
    // move() raises another moveEvent, which comes back here. The second pass finds the window
    // already inside and does not move it, and that ends the recursion.
    if (p != pos())
        move(p);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::moveEvent(QMoveEvent* event)
{
    TF_DetailGrid2::moveEvent(event);
    // Moves made while the window is still hidden, such as the placing during FormShow, are left
    // alone.
    if (isVisible())
        WMMove();
}

// ---------------------------------------------------------------- automatic entry taxation

void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraImpostoEntradaAutomatico()
{
    // The return flag is read from the category table by the invoice's current category, not from
    // d->Q_Categoria. inteiro() turns a missing flag into 0, which counts as not being a return.
    const QVariant devolucao = BuscaValor(QStringLiteral("KORVA_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("DEVOLUCAO"),
                                          QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QString(),
                                          valorNota(Nota(), "SEQUENCIAL_CATEGORIA_ENTRADA").toString());
    d->vDataImpostoEntradaAutomatico = InicioImpostoEntradaAutomatico();
    // Automatic taxation needs both conditions: the category is no return and the invoice's entry
    // date qualifies. DBEdit1Exit asks again for each new material, so a date corrected in between
    // is respected.
    d->vImpostoEntradaAutomatico =
        inteiro(devolucao) == 0 && ImpostoEntradaAutomaticoAplicavel(valorNota(Nota(), "DATA_ENTRADA").toDateTime());
    d->btnVisualizaRegrasImpostos->setVisible(d->vImpostoEntradaAutomatico);
    // This method locks but does not unlock. Fields are opened again one by one when the rules are
    // applied and have no value for them.
    if (d->vImpostoEntradaAutomatico)
        BloqueiaTributacaoItem();
}

namespace {
// The edits the entry-tax rules own, fetched by name. BloqueiaTributacaoItem and
// LimpaTributacaoItem both use this list, so an edit added to the rules but not here would stay
// open while the rest is locked.
std::vector<QWidget*> camposTributacao(TF_Nota_Entrada_Detalhe_Item_Novo& w)
{
    return {w.component<platform::ui::DBEdit>("DBEdit18"), w.component<platform::ui::DBEdit>("DBEdit20"), w.component<platform::ui::DBEdit>("DBEdit4"), w.component<platform::ui::DBEdit>("DBEdit16"), w.component<platform::ui::DBEdit>("edtIcmsDiferido"), w.component<platform::ui::DBEdit>("DBEdit45"), w.component<platform::ui::DBEdit>("DBEdit37"),
            w.component<platform::ui::DBEdit>("DbEdtAliquotaRedAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DbEdtAliquotaAproveitamentoICMSST"), w.component<platform::ui::DBEdit>("DBEdit38"), w.component<platform::ui::DBEdit>("DBEdit5"),
            w.component<platform::ui::DBEdit>("DBEdit49"), w.component<platform::ui::DBEdit>("DBEdit50"), w.component<platform::ui::DBEdit>("DBEdit51"), w.component<platform::ui::DBEdit>("DBEdit53"), w.component<platform::ui::DBEdit>("DBEdit54"), w.component<platform::ui::DBEdit>("DBEdit55"), w.component<platform::ui::DBEdit>("Edt_AliquotaEstadoOrigem")};
}
// The search buttons of those edits, plus the ICMS ST format combo. The combo is in this list
// because its members are disabled without having their background changed.
std::vector<QWidget*> botoesTributacao(TF_Nota_Entrada_Detalhe_Item_Novo& w)
{
    return {w.component<platform::ui::SpeedButton>("b_cfop"), w.component<platform::ui::SpeedButton>("b_STributaria"), w.component<platform::ui::SpeedButton>("SpeedButton11"), w.component<platform::ui::SpeedButton>("b_base_credito"), w.component<platform::ui::SpeedButton>("b_tipo_credito"), w.component<platform::ui::SpeedButton>("b_sit_pis_cofins"),
            w.component<platform::ui::DBLookupComboBox>("DBLCBFormatoICMSST")};
}
} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::BloqueiaTributacaoItem()
{
    for (QWidget* w : camposTributacao(*this)) {
        w->setEnabled(false);
        ui::setBackground(w, corBotao);
    }
    for (QWidget* w : botoesTributacao(*this))
        w->setEnabled(false);
    // The credit boxes are locked here as well, so that the user cannot contradict the rule.
    // LimpaTributacaoItem does not include them in its lock.
    for (QWidget* b : {static_cast<QWidget*>(d->cbIcms), static_cast<QWidget*>(d->cbIpi), static_cast<QWidget*>(d->cbPis),
                       static_cast<QWidget*>(d->cbCofins), static_cast<QWidget*>(d->CBICMSST),
                       static_cast<QWidget*>(d->cbxDifAliquota)})
        b->setEnabled(false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::LimpaTributacaoItem()
{
    // The columns are cleared only while the row is being edited, but the controls are locked in
    // either case. The list includes the rule numbers, so that no rule is shown as applied, and
    // the descriptions beside the codes. A column absent from the query is skipped.
    db::Dataset& item = Item();
    if (item.isEditing()) {
        for (const char* f : {"CODIGO_NATUREZA_OPERACAO", "DESCRICAO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA", "ICMS",
                              "REDUCAO_ICMS", "ICMS_DIFERIDO", "DIFERENCIAL_ALIQUOTA", "ALIQUOTA_ICMS_INTERNO",
                              "ALIQUOTA_REDUCAO_ICMS_ST", "ALIQUOTA_ICMS_ST", "SITUACAO_TRIBUTARIA_IPI", "IPI",
                              "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "SITUACAO_TRIBUTARIA_PIS",
                              "SITUACAO_TRIBUTARIA_COFINS", "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS",
                              "CREDITO_PRESUMIDO_PIS_COFINS", "ALIQUOTA_ESTADO_ORIGEM", "FORMATO_ICMS_ST_RETIDO",
                              "ID_PARAMETRO_IMP_ENT_ICMS", "ID_PARAMETRO_IMP_ENT_IPI", "ID_PARAMETRO_IMP_ENT_PISCOFINS",
                              "DESCRICAO_SITUACAO_TRIBUTARIA", "DESCRICAO_SITUACAO_IPI", "DESCRICAO_BASE_CREDITO",
                              "DESCRICAO_TIPO_CREDITO", "DESCRICAO_SITUACAO_PIS_COFINS"})
            if (db::Field* c = item.findField(QString::fromLatin1(f)))
                c->clear();
    }
    for (QWidget* w : camposTributacao(*this)) {
        w->setEnabled(false);
        ui::setBackground(w, corBotao);
    }
    for (QWidget* w : botoesTributacao(*this))
        w->setEnabled(false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaIcmsDestacado(int tipo_tributacao)
{
    // Open only for an invoice that is not closed and a type other than 1. So -1 (no code) and 1
    // are closed, while 0 and 2 are open. The read-only state is set as well as the enabled one,
    // so the two cannot disagree.
    const bool habilita = !StatusFechado() && tipo_tributacao >= 0 && tipo_tributacao != 1;
    d->Edt_ValorIcmsDestacadoNfe->setEnabled(habilita);
    d->Edt_ValorIcmsDestacadoNfe->setReadOnly(!habilita);
    ui::setBackground(d->Edt_ValorIcmsDestacadoNfe, habilita ? corJanela : corMenu);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnVisualizaRegrasImpostosClick()
{
    if (!F_Nota_Entrada_Detalhe_Item_RegrasImposto)
        return;
    // The three rule numbers were stored on the item when the rules were applied, so the window
    // shows the rules used for this item. A missing number is passed as 0.
    F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(ValorCampo("ID_PARAMETRO_IMP_ENT_ICMS"),
                                                         ValorCampo("ID_PARAMETRO_IMP_ENT_IPI"),
                                                         ValorCampo("ID_PARAMETRO_IMP_ENT_PISCOFINS"));
}

// ---------------------------------------------------------------- checks other windows call

bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaCFOPEntrada(double CFOP) { return ::ValidaCFOPEntrada(CFOP); }

// The argument order turns round: this method takes base then CFOP, the free function takes the
// description field, CFOP and then base. Both are doubles, so a swap would compile without
// complaint.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaBaseCredito(double Base, double CFOP)
{
    return ::ValidaBaseCredito(Item().findField(QStringLiteral("DESCRICAO_BASE_CREDITO")), CFOP, Base);
}

// Same reversal as in ValidaBaseCredito: type and CFOP come in, CFOP and type go out.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaTipoCredito(double Tipo, double CFOP)
{
    return ::ValidaTipoCredito(Item().findField(QStringLiteral("DESCRICAO_TIPO_CREDITO")), CFOP, Tipo);
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::ValidaPisCofinsPessoaFisica(const QString& Situacao, double Fornecedor)
{
    return ::ValidaPisCofinsPessoaFisica(Situacao, Fornecedor);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verifica_situacao(const QString& situacao_icms, const QString& situacao_ipi,
                                                          const QString& situacao_pis_cofins, bool pergunta,
                                                          bool atualiza_base, bool atualiza_valor_imposto,
                                                          bool atualiza_base_ipi, bool atualiza_valor_ipi,
                                                          bool atualiza_base_pis_cofins, bool atualiza_base_iss,
                                                          bool atualiza_valor_pis, bool atualiza_valor_cofins,
                                                          bool atualiza_valor_iss, bool atualiza_valor_desoneracao)
{
    // Packs the positional flags into the structure TributacaoItem works with. Copying by name is
    // what protects against mixing up ten neighbouring booleans; callers within this class that
    // can should build the structure themselves, as VerificaSituacaoPadrao does.
    AtualizaSituacao f;
    f.pergunta = pergunta;
    f.atualiza_base = atualiza_base;
    f.atualiza_valor_imposto = atualiza_valor_imposto;
    f.atualiza_base_ipi = atualiza_base_ipi;
    f.atualiza_valor_ipi = atualiza_valor_ipi;
    f.atualiza_base_pis_cofins = atualiza_base_pis_cofins;
    f.atualiza_base_iss = atualiza_base_iss;
    f.atualiza_valor_pis = atualiza_valor_pis;
    f.atualiza_valor_cofins = atualiza_valor_cofins;
    f.atualiza_valor_iss = atualiza_valor_iss;
    f.atualiza_valor_desoneracao = atualiza_valor_desoneracao;
    d->Tributacao->verifica_situacao(situacao_icms, situacao_ipi, situacao_pis_cofins, f);
}

double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaPisCofins(db::Dataset* QueryItem, int Imposto)
{
    return d->Tributacao->BuscaAliquotaPisCofins(QueryItem, Imposto);
}

// Returns the raw letter from the material's register. "B" is the blocked one, which
// EntradaMaterial reports to the user.
QString TF_Nota_Entrada_Detalhe_Item_Novo::SituacaoMaterial(const QString& codigo_material)
{
    return BuscaValor(QStringLiteral("KORVA_MAT.MATERIAL"), QStringLiteral("SITUACAO"), QStringLiteral("CODIGO_MATERIAL"),
                      QString(), codigo_material)
        .toString();
}

// ---------------------------------------------------------------- item values

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Total()
{
    db::Dataset& item = Item();
    if (!item.isEditing())
        return;
    // Goods plus IPI plus ICMS ST: 100 + 10 + 5 gives 115. Freight, accessory expenses and
    // discounts are not added here. Outside an edit the method returns early, because writing to
    // the field needs an editable row.
    const double total = ValorCampo("VALOR_MERCADORIA") + ValorCampo("VALOR_IPI") + ValorCampo("VALOR_ICMS_ST");
    item.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(total);
    // The pair shifts at each call, so old_total_item is the total before the latest
    // recalculation, not the one the item was opened with.
    d->old_total_item = d->new_total_item;
    d->new_total_item = total;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Valor_Unitario()
{
    // The free function does the calculation and receives a callback that refreshes the
    // depreciation base of the asset. An empty result leaves the remembered cost pair untouched.
    if (const auto custo = ::Valor_Unitario(&Item(), Nota(), {{}, [this] { Base_Depreciacao_Bem(); }})) {
        d->Custo_medio_unit_old = custo->anterior;
        d->Custo_medio_unit_new = custo->atual;
    }
}

// ---------------------------------------------------------------- top panel

void TF_Nota_Entrada_Detalhe_Item_Novo::PosicionaPaineisTopo()
{
    d->pnlNotaSaida->setVisible(m_itens.Editor.vRealizaApontamentoRetornoNotaRemessa() == 1);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaAplicacaoDireta()
{
    db::Dataset& item = Item();
    // A row without a material, or with a code that does not exist, gives no result and the box is
    // left alone. Both values come in one query: the material's own direct application flag and
    // its type.
    const auto m = primeiraLinha(QStringLiteral("SELECT NVL(APLICACAO_DIRETA, 0), TIPO_MATERIAL FROM KORVA_MAT.MATERIAL"
                                                " WHERE CODIGO_MATERIAL = :1"),
                                 {campoDe(item, "CODIGO_MATERIAL").value()});
    if (!m)
        return;
    const QString tipo = (*m)[1].toString();
    if (tipo == u"P" && campoDe(item, "APLICACAO_DIRETA").asInteger() == 1) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO! Não é possível selecionar a opção Aplicação Direta pois se trata de um"
                                           " produto e Aplicação Direta somente é permitido para Material e Serviço. Por"
                                           " favor verifique."));
        // Type "P" does not allow direct application, so the tick is taken back after the message.
        // The callers read the field again afterwards rather than trusting the value they had
        // before.
        campoDe(item, "APLICACAO_DIRETA").setAsFloat(0);
        return;
    }
    if (tipo == u"M" && item.isEditing()) {
        // The material on an approved item of an order the invoice delivers keeps the box as it is.
        const bool ordemCompra =
            !db::isNull(db::mainConnection().scalar(
                QStringLiteral("SELECT 1 FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE O"
                               " JOIN KORVA_MAT.ITEM_COMPRA IC ON IC.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                               "  AND IC.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
                               " WHERE IC.APROVADO = 1 AND IC.CODIGO_MATERIAL = :1 AND O.SEQUENCIAL_NOTA_ENTRADA = :2"
                               " AND ROWNUM = 1"),
                {campoDe(item, "CODIGO_MATERIAL").value(), campoDe(item, "SEQUENCIAL_NOTA_ENTRADA").value()}));
        // When an approved order item delivered by this invoice has the material, neither the
        // field nor the box is changed.
        if (ordemCompra)
            return;
        // A material flagged for direct application forces the tick and closes the box. Without
        // the flag the box is opened but its present value is kept.
        if ((*m)[0].toInt() == 1) {
            campoDe(item, "APLICACAO_DIRETA").setAsFloat(1);
            d->cbTipoAplicacao->setEnabled(false);
        } else {
            d->cbTipoAplicacao->setEnabled(true);
        }
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::cbTipoAplicacaoClick()
{
    // The field already holds the new value when this runs. Unticking is refused while
    // distribution rows exist: the tick is written back, the user told, and db::abort ends the
    // click. During "&Novo", or while the window is hidden, the check is left out.
    db::Dataset& item = Item();
    if (!d->Q_Objeto_Custo_Empenho.isEmpty() && isVisible() && !d->NovoItem
        && campoDe(item, "APLICACAO_DIRETA").asInteger() != 1) {
        campoDe(item, "APLICACAO_DIRETA").setAsFloat(1);
        ui::dialogs().error(QStringLiteral("Não é possível desabilitar esta opção, pois existe uma ou mais distribuições"
                                           " financeiras relacionadas !"));
        db::abort();
    }
    VerificaAplicacaoDireta();
    // Read after VerificaAplicacaoDireta, which may have changed the field, so the tab follows the
    // final value and not the click.
    const bool marcado = campoDe(item, "APLICACAO_DIRETA").asInteger() == 1;
    // porItem is the category's demand for a distribution on the item itself. A closed or empty
    // category counts as no demand.
    const bool porItem = d->Q_Categoria.active() && !d->Q_Categoria.isEmpty()
                         && d->Q_Categoria.fieldByName(QStringLiteral("OBJETO_CUSTO_ITEM_NOTA_ENTRADA")).asInteger() != 0;
    // Either reason shows the distribution tab. The details memo is opened only when the tick is
    // the sole reason; with a per-item category its state stays as it was.
    if (porItem || marcado) {
        d->TS_DistribuicaoFinanceira->setTabVisible(true);
        d->distribuicao->TabSheet2Show();
        if (!porItem)
            HabilitaEdit(d->DBMemoDetalhes, true);
    } else {
        d->TS_DistribuicaoFinanceira->setTabVisible(false);
        HabilitaEdit(d->DBMemoDetalhes, false);
        // The item's distribution rows go at once, whatever happens to the item afterwards.
        db::mainConnection().execute(QStringLiteral("DELETE FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"
                                         " AND CODIGO_MATERIAL = :2 AND CODIGO_ALMOXARIFADO = :3"),
                          {campoDe(item, "SEQUENCIAL_NOTA_ENTRADA").value(), campoDe(item, "CODIGO_MATERIAL").value(),
                           campoDe(item, "CODIGO_ALMOXARIFADO").value()});
        // The rows were deleted by a direct statement, which the open query does not notice, so it
        // is reopened with the same parameters to show the distribution empty.
        d->Q_Objeto_Custo_Empenho.close();
        d->Q_Objeto_Custo_Empenho.open();
    }
    // Showing or hiding the tab can change whether the lower area exists at all, and with it the
    // window's height.
    AjustaForm();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_fornecedorClick()
{
    // The method is also reached from code paths other than a mouse click, such as F3, so it
    // checks the button's state itself. Without the shared search window there is nothing to open.
    if (!d->b_fornecedor->isEnabled() || !F_PesquisaGlobal2)
        return;
    ui::focusControl(d->DBEdit1);
    const bool porFornecedor = LeConfiguracao(QStringLiteral("UTILIZA_MATERIAL_FORNECEDOR")).toInt() == 1
                               && valorNota(Nota(), "CODIGO_FORNECEDOR").toDouble() > 0;
    // The three markers are filled in two steps: %1 is an extra column, %2 the supplier filter and
    // %3 the bulletin filter. Unused ones are replaced by an empty string, and "WHERE 1 = 1" lets
    // each filter begin with AND.
    QString sql = QStringLiteral(
        "SELECT M.NOME \"Nome\", M.CODIGO_MATERIAL \"Código\",%1"
        " (SELECT MAX(P.SEQUENCIAL_PRODUTO) FROM KORVA_VEN.PRODUTO P WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)"
        "   \"Código Produto\","
        " DECODE(M.SITUACAO, 'B', 'Bloqueado', 'Desbloqueado') \"Situação\""
        " FROM KORVA_MAT.MATERIAL M WHERE 1 = 1%2%3 ORDER BY M.NOME");
    // Converted to a whole number first: QString::number on a double keeps 6 significant digits,
    // so a supplier 1234567 would be written as 1.23457e+06.
    const QString fornecedor = QString::number(qlonglong(valorNota(Nota(), "CODIGO_FORNECEDOR").toDouble()));
    // With the supplier option on, a material is offered if it has no supplier code at all or has
    // one for this supplier. A material registered only for other suppliers is hidden. The inner
    // arg calls insert the supplier number before the pieces join the outer text, so their %1 does
    // not clash with its %1.
    sql = sql.arg(porFornecedor ? QStringLiteral(
                                      " (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM KORVA_MAT.MATERIAL_FORNECEDOR MF"
                                      "   WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = %1)"
                                      "   \"Código Fornecedor\",")
                                      .arg(fornecedor)
                                : QString(),
                  porFornecedor ? QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR MF"
                                                 "   WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL)"
                                                 " OR EXISTS (SELECT 1 FROM KORVA_MAT.MATERIAL_FORNECEDOR MF"
                                                 "   WHERE MF.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = %1))")
                                      .arg(fornecedor)
                                : QString());
    // A category that asks for an occurrence bulletin offers the materials of bulletin items
    const bool boletim = !d->Q_Categoria.active() || d->Q_Categoria.isEmpty()
                             ? false
                             : d->Q_Categoria.fieldByName(QStringLiteral("SOLICITAR_BOLETIM_OCORRENCIA")).asInteger() == 1;
    // By now %3 is the lowest marker left, so this single arg fills it.
    sql = sql.arg(boletim ? QStringLiteral(" AND EXISTS (SELECT 1 FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI"
                                           "   JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO"
                                           "  WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL)")
                          : QString());
    // While the search is open a blocked material's row is red, the current row white in a
    // focused grid (CorGridPesquisa); the painter goes when it closes.
    ui::Grid* grade = F_PesquisaGlobal2->DBGrid1();
    // The grid belongs to the shared search window and outlives this call. The destructor takes
    // the painter off on each way out, including an exception from Open, so the next search does
    // not inherit the colours.
    struct Pintor {
        ui::Grid* g;
        ~Pintor() { g->onCustomDrawCell = nullptr; }
    } pintor{grade};
    grade->onCustomDrawCell = [grade](const ui::GridRow& linha, const ui::GridColumn&, ui::CellStyle& estilo) {
        CorGridPesquisa(*grade, linha, estilo);
    };
    const QVariant codigo = F_PesquisaGlobal2->Open(sql, 2, 1, 0, pgStyle::pgWordSearch);
    db::Field& mat = campoDe(Item(), "CODIGO_MATERIAL");
    // A null code means that nothing was chosen. The field may also be read-only although the
    // search was allowed to open, and then the choice is dropped.
    if (db::isNull(codigo) || mat.readOnly)
        return;
    if (!Item().isEditing())
        Item().edit();
    mat.setValue(codigo);
    // The value was set by code, so the work of leaving the edit is started by hand: loading the
    // material, then the tax rules.
    DBEdit1Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::CorGridPesquisa(const ui::Grid& grade, const ui::GridRow& linha,
                                                         ui::CellStyle& estilo)
{
    // The order decides the colour. A blocked material is red, but on the selected row of a
    // focused grid the second test overrides it with white, which stays readable on the selection.
    if (linha.text(QStringLiteral("Situação")) == u"Bloqueado")
        estilo.text = QColor(Qt::red);
    if (estilo.selected && grade.hasFocus())
        estilo.text = QColor(Qt::white);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1KeyDown(int& Key)
{
    // F3 is swallowed even when the search button is disabled, so the key does not fall through to
    // another handler.
    if (Key == Qt::Key_F3) {
        if (d->b_fornecedor->isEnabled())
            d->b_fornecedor->click();
        Key = 0;
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edit1Exit()
{
    // Finds the item's material by the code the invoice's supplier uses for it. An empty edit is
    // ignored, which also covers leaving the field without having typed anything.
    const QString codigo = d->Edit1->text().trimmed();
    if (codigo.isEmpty())
        return;
    db::Dataset& item = Item();
    if (!item.isEditing())
        item.edit();
    db::Field& mat = campoDe(item, "CODIGO_MATERIAL");
    const auto m = primeiraLinha(QStringLiteral("SELECT M.CODIGO_MATERIAL, M.NOME FROM KORVA_MAT.MATERIAL M"
                                                " JOIN KORVA_MAT.MATERIAL_FORNECEDOR F ON F.CODIGO_MATERIAL = M.CODIGO_MATERIAL"
                                                " WHERE F.CODIGO_FORNECEDOR = :1 AND F.CODIGO_MATERIAL_FORNECEDOR = :2"),
                                 {valorNota(Nota(), "CODIGO_FORNECEDOR"), codigo});
    if (m) {
        // A material field closed for editing keeps its value; the name is set together with the
        // code so that the two do not drift apart.
        if (!mat.readOnly) {
            campoDe(item, "NOME_MATERIAL").setValue((*m)[1]);
            mat.setValue((*m)[0]);
        }
        campoDe(item, "CODIGO_MATERIAL_FORNECEDOR").setAsString(codigo);
        // Goes to the next field to be filled: the boxes when the category shows them, otherwise
        // the purchase quantity.
        ui::focusControl(d->DBEdit19->isVisible() ? static_cast<QWidget*>(d->DBEdit19) : d->DBEdit13);
    } else {
        ui::dialogs().error(QStringLiteral("Código Material Fornecedor não Cadastrado !"));
        ui::focusControl(d->DBEdit1);
    }
    // The stock unit and its description are a convenience, so a database error here is not
    // allowed to stop the entry.
    try {
        const QVariant unidade = BuscaValor(QStringLiteral("KORVA_MAT.MATERIAL"), QStringLiteral("CODIGO_UNIDADE_MEDIDA"),
                                            QStringLiteral("CODIGO_MATERIAL"), QString(), mat.asString());
        campoDe(item, "UNIDADE_ENTRADA").setValue(unidade);
        campoDe(item, "DESC_UNIDADE_ENTRADA")
            .setValue(BuscaValor(QStringLiteral("KORVA_MAT.UNIDADE_MEDIDA"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_UNIDADE_MEDIDA"), QString(), unidade.toString()));
        campoDe(item, "CODIGO_MATERIAL_FORNECEDOR").setAsString(codigo);
    } catch (const db::Error&) {
        // the units stay as they were
    }
    try {
        const QVariant compra = db::mainConnection().scalar(QStringLiteral("SELECT KORVA_MAT.F_UNIDADE_COMPRA(:1, :2) FROM DUAL"),
                                                 {campoDe(item, "SEQUENCIAL_NOTA_ENTRADA").value(), mat.value()});
        // Proposes the purchase unit only for an empty field; a unit already on the row is kept.
        if (campoDe(item, "CODIGO_UNIDADE_MEDIDA").isNull())
            campoDe(item, "CODIGO_UNIDADE_MEDIDA").setValue(compra);
    } catch (const db::Error&) {
        // the purchase unit stays as it was
    }
    d->Q_Unidade.close();
    d->Q_Unidade.params()[0].setValue(mat.value());
    d->Q_Unidade.open();
    d->DBLookupComboBox1->reload();
    // A new item takes the warehouse from the material's register. A stored item keeps the one it
    // was saved with.
    if (item.state() == db::DatasetState::Insert && mat.asFloat() != 0) {
        const auto alm = primeiraLinha(QStringLiteral("SELECT CODIGO_ALMOXARIFADO FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :1"),
                                       {mat.value()});
        if (!alm) {
            ui::dialogs().error(QStringLiteral("Este material não possui almoxarifado !"));
            // db::abort does not come back, and the line after this block relies on that: it
            // dereferences alm without another test.
            db::abort();
        }
        campoDe(item, "CODIGO_ALMOXARIFADO").setValue((*alm)[0]);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_almoxarifadoClick()
{
    if (!d->b_almoxarifado->isEnabled() || !F_PesquisaGlobal)
        return;
    ui::focusControl(d->DBEdit11);
    db::Dataset& item = Item();
    // The search window's query is shared by its users, so the former text is closed and cleared
    // first. The parameters exist only once the new SQL is in place, hence their position after
    // it.
    F_PesquisaGlobal->Query().close();
    F_PesquisaGlobal->Query().sql().clear();
    // Offers the warehouses of the invoice's company in which the material has an active stock
    // record, so the list is empty while the item has no material.
    F_PesquisaGlobal->Query().sql().add(QStringLiteral(
        "SELECT A.NOME \"Nome\", A.CODIGO_ALMOXARIFADO \"Código\" FROM KORVA_MAT.V_ALMOXARIFADO A"
        " WHERE A.CODIGO_EMPRESA = :empresa"
        "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ESTOQUE E WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO"
        "               AND E.CODIGO_MATERIAL = :material AND E.ATIVO = '1')"
        " ORDER BY A.NOME"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("empresa")).setValue(valorNota(Nota(), "CODIGO_EMPRESA"));
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("material")).setValue(campoDe(item, "CODIGO_MATERIAL").value());
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (db::isNull(codigo))
        return;
    if (!item.isEditing())
        item.edit();
    campoDe(item, "CODIGO_ALMOXARIFADO").setValue(codigo);
    // Runs the check of the exit at once, which also fills the warehouse's name beside the code.
    DBEdit11Exit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit11Exit()
{
    // A closed edit is not validated, and this holds too when EntradaMaterial or the search calls
    // the method directly.
    if (!d->DBEdit11->isEnabled() || d->DBEdit11->isReadOnly())
        return;
    db::Dataset& item = Item();
    db::Field& alm = campoDe(item, "CODIGO_ALMOXARIFADO");
    // A positive code is validated for the material and company. An empty name means refusal: the
    // focus returns and db::abort stops the caller as well. Without a code the old name is
    // cleared, so it does not stand beside an empty edit.
    if (alm.asFloat() > 0) {
        const QString nome = m_itens.ValidaAlmoxarifado(campoDe(item, "CODIGO_MATERIAL").asFloat(),
                                                valorNota(Nota(), "CODIGO_EMPRESA").toDouble(), alm.asFloat());
        if (nome.isEmpty()) {
            ui::focusControl(d->DBEdit11);
            db::abort();
        }
        campoDe(item, "NOME_ALMOXARIFADO").setAsString(nome);
    } else {
        campoDe(item, "NOME_ALMOXARIFADO").clear();
    }
}

// ---------------------------------------------------------------- quantities and prices

namespace {
// The value an edit shows for its field, 0 for an empty one.
double valorEdit(platform::ui::DBEdit* e)
{
    db::Field* f = e->field();
    return f ? f->asFloat() : 0;
}
// The exits below begin with this test, so leaving a locked edit recalculates nothing. An edit
// without a field counts as not editable.
bool editavel(platform::ui::DBEdit* e)
{
    return e->isEnabled() && !e->isReadOnly() && e->field() && !e->field()->readOnly;
}
} // namespace

void TF_Nota_Entrada_Detalhe_Item_Novo::RecusaNaoPositivo(ui::DBEdit* Edit, const char* Campo, double Anterior)
{
    // A value is refused only when it is not positive and also differs from the one found on
    // entry. Going from 5 to 0 is refused, while an item that already held 0 can be passed through
    // without being trapped.
    db::Field& f = campoDe(Item(), Campo);
    if (f.asFloat() > 0 || f.asFloat() == Anterior)
        return;
    ui::dialogs().error(qstrcmp(Campo, "QUANTIDADE_CONVERSAO") == 0
                            ? QStringLiteral("A quantidade de compra deve ser maior que zero!")
                            : QStringLiteral("O valor unitário deve ser maior que zero!"));
    // Put back as a QVariant, so a field that was empty becomes empty again and not 0.
    // valorNaEntrada is shared by the quantity and the price, so the Enter handler of the edit
    // must have filled it first.
    f.setValue(d->valorNaEntrada);
    ui::focusControl(Edit);
    db::abort();
}

// Each release box is reset: a ticked one is unticked, an unticked one has its click handling
// run all the same, so that its edit takes the locked state again.
void TF_Nota_Entrada_Detalhe_Item_Novo::RetiraLiberacoes(bool Desoneracao)
{
    for (ui::DBCheckBox* b : {d->chkLiberadaBaseICMS, d->chkLiberadoICMS, d->chkLiberadoIPI, d->chkLiberadoCOFINS, d->chkLiberadoPIS,
                              d->chkLiberadoISS})
        d->Tributacao->ReiniciaLiberacao(b);
    // Only a changed unit price, in DBEdit3Exit, also withdraws the release of the exempted value;
    // the quantity, discount, goods value and freight exits pass false.
    if (Desoneracao)
        d->Tributacao->ReiniciaLiberacao(d->chkLiberadaValorDesoneracao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::RetiraLiberacoesIpi()
{
    for (ui::DBCheckBox* b : {d->chkLiberadaBaseICMS, d->chkLiberadoICMS, d->chkLiberadoIPI})
        d->Tributacao->ReiniciaLiberacao(b);
}

// The situation check after a value changed: "standard" or, for the IPI value, "reduced"
// (nothing of PIS/COFINS or ISS recomputed). The boxes are read after the withdrawal.
void TF_Nota_Entrada_Detalhe_Item_Novo::VerificaSituacaoPadrao(bool Alterou, bool Reduzida)
{
    // A ticked release box means that the figure is typed by hand, so its update flag is false.
    // The base flags for IPI, PIS/COFINS and ISS depend on whether the value changed. After a
    // changed quantity the boxes have been reset, so their figures are recalculated; when nothing
    // changed, a released figure survives.
    AtualizaSituacao f;
    f.atualiza_base = !d->chkLiberadaBaseICMS->isChecked();
    f.atualiza_valor_imposto = !d->chkLiberadoICMS->isChecked();
    f.atualiza_base_ipi = Alterou;
    f.atualiza_valor_ipi = !d->chkLiberadoIPI->isChecked();
    // With Reduzida the five PIS/COFINS and ISS flags are false whatever their boxes say. This
    // matches RetiraLiberacoesIpi, which does not reset those boxes.
    f.atualiza_base_pis_cofins = !Reduzida && Alterou;
    f.atualiza_base_iss = !Reduzida && Alterou;
    f.atualiza_valor_pis = !Reduzida && !d->chkLiberadoPIS->isChecked();
    f.atualiza_valor_cofins = !Reduzida && !d->chkLiberadoCOFINS->isChecked();
    f.atualiza_valor_iss = !Reduzida && !d->chkLiberadoISS->isChecked();
    d->Tributacao->VerificaSituacaoItem(f);   // the item's own three codes
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verificaBoletimNotaEntrada()
{
    // Applies only to an editor that asks for a bulletin. Otherwise the three edits keep the state
    // given when the item was shown.
    if (m_itens.Editor.FsolicitarBoletimOcorrencia() != 1)
        return;
    db::Query& bo = m_itens.Q_BO();
    const bool boletim = bo.active() && !bo.isEmpty();
    if (boletim)
        ui::dialogs().warning(QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de"
                                             " Ocorrencia vinculado na Nota de Entrada "));
    // Works in both directions: with a bulletin on the invoice the quantity, unit price and goods
    // value are closed, without one they are opened. It runs on entering one of them, so the edit
    // just entered may be disabled right away.
    for (QWidget* e : {static_cast<QWidget*>(d->DBEdit13), static_cast<QWidget*>(d->DBEdit3), static_cast<QWidget*>(d->DBEdit14)})
        HabilitaEdit(e, !boletim);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Enter()
{
    verificaBoletimNotaEntrada();
    // An empty edit counts as 0, which lets DBEdit13Exit see the first quantity typed on a new
    // item as a change.
    d->quantidade_Old = d->DBEdit13->text().trimmed().isEmpty() ? 0 : valorEdit(d->DBEdit13);
    d->qtd_compra_old = d->quantidade_Old;
    d->qtd_estoque_old = ValorCampo("QUANTIDADE_UND");
    // Keeps the value in its raw form for RecusaNaoPositivo; quantidade_Old cannot tell an empty
    // field from 0.
    d->valorNaEntrada = campoDe(Item(), "QUANTIDADE_CONVERSAO").value();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit13Exit()
{
    if (!editavel(d->DBEdit13))
        return;
    db::Dataset& item = Item();
    if (!item.isEditing())
        return;
    // Stands before anything derived is written, so a refused quantity leaves stock, totals and
    // taxes as they were.
    RecusaNaoPositivo(d->DBEdit13, "QUANTIDADE_CONVERSAO", d->quantidade_Old);
    // A unit the material is not bought in goes back to the unit it had.
    db::Field& unidade = campoDe(item, "CODIGO_UNIDADE_MEDIDA");
    if (!unidade.isNull() && d->Q_Unidade.active()
        && !d->Q_Unidade.locate(QStringLiteral("CODIGO_UNIDADE_MEDIDA"), unidade.value())) {
        // The refused unit is copied before the field is put back, because the message names the
        // refused one. The database error route is not used: the test is a lookup in the list the
        // combo shows.
        const QString u = unidade.asString();
        unidade.setAsString(d->UNIDADE_MEDIDA_OLD);
        ui::dialogs().error(QStringLiteral("Unidade %1 não é uma unidade de compra do material %2!")
                                .arg(u, campoDe(item, "CODIGO_MATERIAL").asString()));
        ui::focusControl(d->DBLookupComboBox1);
        db::abort();
    }
    d->UNIDADE_MEDIDA_OLD = unidade.asString();
    // The stock quantity from the unit's conversion factor
    if (d->vCalculaQtdeEstoque) {
        // The factor comes from the database for this material and unit. With a factor of 12, a
        // purchase of 5 gives a stock quantity of 60. If the function returns nothing the factor,
        // and with it the stock quantity, is 0.
        const double fator = db::mainConnection()
                                 .scalar(QStringLiteral("SELECT KORVA_MAT.F_FATOR_CONVERSAO_COMPRA(:1, :2) FATOR_CONVERSAO"
                                                        " FROM DUAL"),
                                         {campoDe(item, "CODIGO_MATERIAL").asInteger(), unidade.asString()})
                                 .toDouble();
        d->Qtde_Conv = fator * ValorCampo("QUANTIDADE_CONVERSAO");
        campoDe(item, "QUANTIDADE_UND").setAsFloat(d->Qtde_Conv);
    }
    ::Valor_Total_Item(item, 0, nullptr);
    // Both run after the goods value has been refreshed by Valor_Total_Item, as they start from
    // the item's current figures.
    Valor_Unitario();
    Valor_Total();
    d->qtd_estoque_new = ValorCampo("QUANTIDADE_UND");
    d->qtd_compra_new = d->DBEdit13->text().trimmed().isEmpty() ? 0 : ValorCampo("QUANTIDADE_CONVERSAO");
    d->quantidade_new = ValorCampo("QUANTIDADE_CONVERSAO");
    const bool alterou = d->quantidade_Old != d->quantidade_new;
    // A change withdraws the manual releases before the check below reads the boxes. In the other
    // order the old ticks would still protect figures of the former quantity.
    if (alterou)
        RetiraLiberacoes(false);
    VerificaSituacaoPadrao(alterou, false);
    // One asset acquired can be aggregated to another
    const QString operacao = Q_Categoria().active() && !Q_Categoria().isEmpty()
                                 ? Q_Categoria().fieldByName(QStringLiteral("OPERACAO_CONTROLE_PATRIMONIAL")).asString()
                                 : QString();
    // Aggregating to another asset makes sense for a single unit only, so the page needs a
    // quantity of exactly 1 and an operation that begins with "A". A closed category gives an
    // empty operation and hides it.
    d->patrimonio->controle<platform::ui::TabSheet>("TabSheet7")->setTabVisible(ValorCampo("QUANTIDADE_CONVERSAO") == 1 && operacao.startsWith(u'A'));
    // The unit combo runs this method without an Enter before it. Moving the old value forward
    // keeps a second run from seeing the same change again and withdrawing releases given in the
    // meantime.
    d->quantidade_Old = d->quantidade_new;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit19Enter() { d->qtde_caixas_Old = ValorCampo("QUANTIDADE_CAIXA"); }

// The count of boxes is only remembered; it takes no part in the totals, so no recalculation
// follows.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit19Exit()
{
    if (editavel(d->DBEdit19))
        d->qtde_caixas_New = ValorCampo("QUANTIDADE_CAIXA");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Enter()
{
    verificaBoletimNotaEntrada();
    d->valor_unitario_Old = ValorCampo("VALOR_UNITARIO_ITEM");
    d->valorNaEntrada = campoDe(Item(), "VALOR_UNITARIO_ITEM").value();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit3Exit()
{
    if (!editavel(d->DBEdit3) || !Item().isEditing())
        return;
    RecusaNaoPositivo(d->DBEdit3, "VALOR_UNITARIO_ITEM", d->valor_unitario_Old);
    // Read before the recalculation, so the comparison further down is between the price found on
    // entry and the price typed.
    d->valor_unitario_new = ValorCampo("VALOR_UNITARIO_ITEM");
    ::Valor_Total_Item(Item(), 0, nullptr);
    Valor_Total();
    Valor_Unitario();
    const bool alterou = d->valor_unitario_Old != d->valor_unitario_new;
    if (alterou)
        RetiraLiberacoes(true);
    VerificaSituacaoPadrao(alterou, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Enter() { d->desconto_Old = ValorCampo("PERCENTUAL_DESCONTO_ITEM"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit12Exit()
{
    if (!editavel(d->DBEdit12) || !Item().isEditing())
        return;
    ::Valor_Total_Item(Item(), 0, nullptr);
    Valor_Total();
    Valor_Unitario();
    // Read after Valor_Total_Item, unlike the unit price above, so the comparison uses what that
    // calculation left in the field.
    d->desconto_New = ValorCampo("PERCENTUAL_DESCONTO_ITEM");
    const bool alterou = d->desconto_Old != d->desconto_New;
    if (alterou)
        RetiraLiberacoes(false);
    VerificaSituacaoPadrao(alterou, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Enter() { d->valorDescontoOld = ValorCampo("VALOR_DESCONTO_ITEM"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit17Exit()
{
    if (!editavel(d->DBEdit17) || !Item().isEditing())
        return;
    d->valorDescontoNew = ValorCampo("VALOR_DESCONTO_ITEM");
    const bool alterou = d->valorDescontoOld != d->valorDescontoNew;
    if (alterou) {
        // The typed amount is registered for the item before the totals, and Valor_Total_Item gets
        // the amount and the edit itself, where the other exits pass 0 and null. An unchanged
        // amount skips this block, so merely passing through the field does not alter the
        // discount; the situation check still runs.
        m_itens.configurarCampoDesconto(ValorCampo("SEQUENCIAL_ITEM_ENTRADA"), d->valorDescontoNew, QStringLiteral("S"));
        ::Valor_Total_Item(Item(), d->valorDescontoNew, d->DBEdit17);
        Valor_Total();
        Valor_Unitario();
        RetiraLiberacoes(false);
    }
    VerificaSituacaoPadrao(alterou, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Enter()
{
    verificaBoletimNotaEntrada();
    d->valor_total_Old = ValorCampo("VALOR_MERCADORIA");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit14Exit()
{
    if (!editavel(d->DBEdit14) || !Item().isEditing())
        return;
    Valor_Total();
    // Here the goods value is the input and the unit price is derived from it, the reverse of
    // DBEdit3Exit. Without stock there is no meaningful price per unit, so that part is left out.
    if (m_itens.Editor.Estoque()) {
        Valor_Unitario();
        ::Valor_Unitario_Item(Item());
    }
    d->valor_total_New = ValorCampo("VALOR_MERCADORIA");
    const bool alterou = d->valor_total_Old != d->valor_total_New;
    if (alterou)
        RetiraLiberacoes(false);
    VerificaSituacaoPadrao(alterou, false);
    d->ValorUnitarioAntigo = ValorCampo("VALOR_UNITARIO");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Enter() { d->valor_ipi_Old = ValorCampo("VALOR_IPI"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit15Exit()
{
    if (!editavel(d->DBEdit15) || !Item().isEditing())
        return;
    Valor_Total();
    Valor_Unitario();
    d->valor_ipi_New = ValorCampo("VALOR_IPI");
    const bool alterou = d->valor_ipi_Old != d->valor_ipi_New;
    // A changed IPI value resets the ICMS and IPI releases only, and the check is asked for in its
    // reduced form, so PIS/COFINS and ISS are not recalculated.
    if (alterou)
        RetiraLiberacoesIpi();
    VerificaSituacaoPadrao(alterou, true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Enter() { d->valor_frete_Old = ValorCampo("VALOR_FRETE"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit46Exit()
{
    if (!editavel(d->DBEdit46) || !Item().isEditing())
        return;
    // Freight is not part of the sum in Valor_Total, so the total comes out the same here unless
    // another figure changed. A changed freight still withdraws the releases, because the tax
    // figures are checked again.
    Valor_Total();
    Valor_Unitario();
    d->valor_frete_New = ValorCampo("VALOR_FRETE");
    const bool alterou = d->valor_frete_Old != d->valor_frete_New;
    if (alterou)
        RetiraLiberacoes(false);
    VerificaSituacaoPadrao(alterou, false);
}

// ---------------------------------------------------------------- CFOP

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Enter() { d->Tributacao->DBEdit18Enter(); }

// Leaving the CFOP is handled by the tax areas. EntradaMaterial calls this directly after filling
// the code, so the handler has to work without the edit ever having had the focus.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Exit() { d->Tributacao->DBEdit18Exit(); }

// ---------------------------------------------------------------- material entry

void TF_Nota_Entrada_Detalhe_Item_Novo::DefinePorEdit(ui::DBEdit* Edit, const char* Campo, const QVariant& Valor,
                                                      bool SoSaida)
{
    // Imitates the user: enter, change the value, leave. The enter handler remembers the old value
    // and the exit handler does its usual checks and calculations. With SoSaida the enter step is
    // left out. The edit is locked at the end, since the rule now owns the value.
    if (!SoSaida && Edit->OnEnter)
        Edit->OnEnter();
    campoDe(Item(), Campo).setValue(Valor);
    if (Edit->OnExit)
        Edit->OnExit();
    Edit->setEnabled(false);
    ui::setBackground(Edit, corBotao);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DefinePorRegra(bool DaRegra, ui::DBEdit* Edit, ui::SpeedButton* Busca,
                                                       const char* Campo, const QVariant& Valor, bool SoSaida)
{
    // Two outcomes for one field: the rule gives a value, which is written and locked together
    // with its search button, or it gives none, and the field is opened for typing with the value
    // it already has.
    if (DaRegra)
        DefinePorEdit(Edit, Campo, Valor, SoSaida);
    else
        HabilitaEdit(Edit, true);
    if (Busca)
        Busca->setEnabled(!DaRegra);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaCredito(ui::DBCheckBox* Caixa, const char* Campo, const QVariant& Valor)
{
    // The flag is written in both cases, so a credit from an earlier rule falls back to 0. Only a
    // positive one recalculates the unit cost and closes the box here.
    const int credito = inteiro(Valor);
    campoDe(Item(), Campo).setAsFloat(credito);
    if (credito > 0) {
        Valor_Unitario();
        Caixa->setEnabled(false);
    }
}

// The central step of item entry. It loads the material when the row changed, applies the tax
// rules when the material is new to the item, then refreshes tabs, size and rate difference. A
// db::abort inside EntradaMaterial or the rules leaves the method there, so the closing steps do
// not run.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit1Exit()
{
    db::Query& item = m_itens.Q_Item_Entrada();
    if (!item.active())
        return;
    db::Field& mat = campoDe(item, "CODIGO_MATERIAL");
    // A material already stored on the item: the rules are applied again only when the
    // material changes, so a stored item keeps the taxation it was saved with.
    const bool guardado = item.state() == db::DatasetState::Edit;
    // On a new item this is true whenever the edit is left. On a stored one the field is compared
    // with its value before editing, so passing through the edit does not touch the saved
    // taxation.
    const bool materialMudou = !guardado || mat.value() != mat.oldValue();
    if (!mat.isNull() && RegistroAlterado(&item))
        EntradaMaterial();
    if (item.isEditing() && !d->DBEdit1->text().trimmed().isEmpty() && materialMudou) {
        // Locks the tax fields and refreshes the flag tested next, so that the rules then open
        // just the fields they have no value for.
        ConfiguraImpostoEntradaAutomatico();
        if (d->vImpostoEntradaAutomatico) {
            AplicaRegrasImposto();
        }
    }
    // closing step
    VerificaAplicacaoDireta();
    // EntradaMaterial may have shown or hidden the batch tab, so the height is worked out again.
    AjustaForm();
    if (item.state() == db::DatasetState::Insert && d->TS_DistribuicaoFinanceira->tabVisible()) {
        d->PageControl1->setActivePage(d->TS_DistribuicaoFinanceira);
        // The serial and plate rows loaded belong to the item shown before; a new item has none
        // yet.
        d->Q_SeriePlaca.close();
    }
    d->ValorUnitarioAntigo = ValorCampo("VALOR_UNITARIO");
    // After the rules, because both steps work with the rates just filled in.
    d->Tributacao->AtualizaDiferencialAliquota();
    d->Tributacao->MarcaDiferencialAutomatico();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::EntradaMaterial()
{
    db::Query& item = m_itens.Q_Item_Entrada();
    db::Field& mat = campoDe(item, "CODIGO_MATERIAL");
    const auto campo = [&](const char* nome) -> db::Field& { return campoDe(item, nome); };
    // A code that is no material: the row goes back to the material it had
    if (!primeiraLinha(QStringLiteral("SELECT 1 FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :P_CODIGO_MATERIAL"),
                       {mat.value()})) {
        // The abort after this message ends the whole exit, so neither taxes nor units are touched
        // for a code that does not exist.
        ui::dialogs().error(QStringLiteral("Código Informado não é um material cadastrado!"));
        if (ui::canFocus(d->DBEdit1))
            ui::focusControl(d->DBEdit1);
        db::abort();
    }
    // A blocked material is only reported; the entry goes on. The refusals in this method are an
    // unknown code and a missing warehouse.
    if (SituacaoMaterial(mat.asString()) == u"B")
        ui::dialogs().information(QStringLiteral("Código informado pertence a um material Bloqueado, verifique!"));
    // The material's data; with a return bulletin on the invoice its product's descriptions
    {
        db::Query& bo = m_itens.Q_BO();
        // A return bulletin counts only when its query is open, has a row and carries a number
        // above 0. It decides where CompletaDadosMaterial takes the descriptions from.
        const bool boletim = bo.active() && !bo.isEmpty()
                             && bo.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).asFloat() > 0;
        CompletaDadosMaterial(item, mat.value(), boletim);
    }
    // IVA mode
    if (LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860) {
        // The five IS NOT NULL conditions mean that a single missing IVA parameter gives no row at
        // all, so the material counts as not configured. The positions used below follow this
        // SELECT list.
        const auto ivaRow = primeiraLinha(
            QStringLiteral("SELECT IVA_CODIGO_CFOP, IVA_RUBRO, IVA_INCISO, IVA_CAIXA, IVA_ALIQUOTA FROM KORVA_MAT.MATERIAL"
                           " WHERE CODIGO_MATERIAL = :1 AND IVA_CODIGO_CFOP IS NOT NULL AND IVA_RUBRO IS NOT NULL"
                           " AND IVA_INCISO IS NOT NULL AND IVA_CAIXA IS NOT NULL AND IVA_ALIQUOTA IS NOT NULL"),
            {mat.value()});
        if (ivaRow) {
            // IVA reuses columns of the Brazilian taxes: the rubro goes into the ICMS situation
            // code and the IVA rate into ICMS. Both exits are run after the five values are in
            // place, so that they do not work on a half-filled row.
            campo("CODIGO_NATUREZA_OPERACAO").setValue((*ivaRow)[0]);
            campo("CODIGO_SITUACAO_TRIBUTARIA").setValue((*ivaRow)[1]);
            campo("IVA_INCISO").setValue((*ivaRow)[2]);
            campo("IVA_CAIXA").setValue((*ivaRow)[3]);
            campo("ICMS").setValue((*ivaRow)[4]);
            DBEdit18Exit();
            d->Tributacao->DBEditRubroExit();
            // The material's own IVA parameters: CFOP, rubro and the figures are not typed.
            HabilitaEdit(d->DBEdit18, false);
            d->b_cfop->setEnabled(false);
            for (const char* nome : {"DBEditRubro", "DBEditInciso", "DBEditCasilla", "DBEditBaseIVA", "DBEditAliquotaIVA",
                                     "DBEditImpostoIVA"})
                HabilitaEdit(component<ui::DBEdit>(nome), false);
            component<ui::SpeedButton>("B_Rubro")->setEnabled(false);
        } else {
            // The message does not abort. The material remains on the item and the rest of the
            // entry goes on, with the IVA fields as they were.
            ui::dialogs().error(QStringLiteral("ATENÇÃO! \rO Produto informado ") + mat.asString() + QStringLiteral(" - ")
                                + campo("NOME_MATERIAL").asString() + QStringLiteral("\r")
                                + QStringLiteral(" não possui Parametros IVA cadastrado para o mesmo! Por favor, verifique!"));
            ui::focusControl(d->DBEdit1);
        }
    }
    // The purchase unit; its failures leave the unit as it was
    try {
        const QVariant compra = db::mainConnection().scalar(QStringLiteral("SELECT KORVA_MAT.F_UNIDADE_COMPRA(:1, :2) FROM DUAL"),
                                                 {campo("SEQUENCIAL_NOTA_ENTRADA").value(), mat.value()});
        // As in Edit1Exit, the proposed unit fills an empty field only, so a unit chosen before is
        // kept.
        if (campo("CODIGO_UNIDADE_MEDIDA").isNull())
            campo("CODIGO_UNIDADE_MEDIDA").setValue(compra);
    } catch (const db::Error&) {
    }
    // The fallback unit must belong to the new material; otherwise DBEdit13Exit could restore a
    // unit of the former one.
    d->UNIDADE_MEDIDA_OLD = campo("CODIGO_UNIDADE_MEDIDA").asString();
    d->Q_Unidade.close();
    d->Q_Unidade.params()[0].setValue(mat.value());
    d->Q_Unidade.open();
    d->DBLookupComboBox1->reload();
    const bool insere = item.state() == db::DatasetState::Insert;
    const QVariant empresa = valorNota(Nota(), "CODIGO_EMPRESA");
    // The warehouse of a new item
    if (insere && mat.asFloat() != 0) {
        // Three results: no warehouse, which stops the entry; a code, which is written and
        // validated; or neither, in which case the field is left for the user to fill.
        const AlmoxarifadoItem almoxarifado = AlmoxarifadoDoItem(mat.value(), empresa);
        if (almoxarifado.falta) {
            ui::dialogs().error(QStringLiteral("Este material não possui almoxarifado !"));
            ui::focusControl(d->DBEdit1);
            db::abort();
        }
        if (!db::isNull(almoxarifado.codigo)) {
            campo("CODIGO_ALMOXARIFADO").setValue(almoxarifado.codigo);
            DBEdit11Exit();
        }
    }
    // The automatic cost discount of a new item
    if (insere)
        if (const std::optional<QVariant> desconto = DescontoAutomaticoCusto(mat.value(), empresa))
            campo("PERCENTUAL_DESCONTO").setValue(*desconto);
    // Batches and direct application
    if (item.isEditing() && valorNota(Nota(), "TRANSFERENCIA").toInt() == 0) {
        // Skipped for transfer invoices by the test above. The batch tab is shown only when the
        // material's flag is "S", and the flag is copied to the item so that later steps need not
        // ask the material again.
        const auto lote = primeiraLinha(QStringLiteral("SELECT UTILIZA_LOTE_VALIDADE, TIPO_MATERIAL FROM KORVA_MAT.MATERIAL"
                                                       " WHERE CODIGO_MATERIAL = :1"),
                                        {mat.value()});
        if (lote) {
            d->TS_LoteValidade->setTabVisible((*lote)[0].toString() == u"S");
            campo("UTILIZA_LOTE_VALIDADE").setValue((*lote)[0]);
            // A material of type "S" is direct application by nature, so the flag is set. The box
            // is then closed whenever the flag is 1, for this reason or an earlier one.
            if ((*lote)[1].toString() == u"S")
                campo("APLICACAO_DIRETA").setAsFloat(1);
            d->cbTipoAplicacao->setEnabled(campo("APLICACAO_DIRETA").asInteger() != 1);
        }
    }
}

// Each tax is looked up and, if found, applied at once; the next lookup comes after that. Missing
// taxes are collected and reported together at the end. That report clears the taxes of the item,
// including those just applied, so the item does not keep a partial set.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaRegrasImposto()
{
    const RegrasImpostoItem regras(Nota(), Item());
    const TRetornaRegra icms = regras.ICMS();
    const bool faltaICMS = !RegraEncontrada(icms);
    if (!faltaICMS)
        AplicaRegraICMS(icms);
    const TRetornaRegra ipi = regras.IPI();
    const bool faltaIPI = !RegraEncontrada(ipi);
    if (!faltaIPI)
        AplicaRegraIPI(ipi);
    const TRetornaRegra pis = regras.PISCOFINS();
    const bool faltaPISCOFINS = !RegraEncontrada(pis);
    if (!faltaPISCOFINS)
        AplicaRegraPISCOFINS(pis);
    if (faltaICMS || faltaIPI || faltaPISCOFINS)
        MostraRegrasNaoLocalizadas(regras.Parte(), faltaICMS, faltaIPI, faltaPISCOFINS);
}

// A rule found but not applied: the message with the failure, the item's taxes cleared.
void TF_Nota_Entrada_Detalhe_Item_Novo::FalhaRegraImposto(const QString& texto, const std::exception& e, bool foco)
{
    // Shared end of the three rule methods, called from their catch blocks. The taxes are cleared
    // because a rule that failed half way leaves a mixture of old and new values; db::abort then
    // ends the material's exit.
    ui::dialogs().error(texto + QString::fromUtf8(e.what()));
    LimpaTributacaoItem();
    if (foco)
        ui::focusControl(d->DBEdit1);
    db::abort();
}

// The ICMS rule found: operation code, situation, rates, credits and the ST format.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaRegraICMS(const QVariantList& icms)
{
    db::Dataset& item = Item();
    const auto campo = [&](const char* nome) -> db::Field& { return campoDe(item, nome); };
    try {
        using namespace RegraICMS;
        // Keeps the number of the rule used, which btnVisualizaRegrasImpostosClick later passes on
        // to show it.
        campo("ID_PARAMETRO_IMP_ENT_ICMS").setValue(icms[id_parametro_imp_ent_icms]);
        DefinePorRegra(regraPositiva(icms[codigo_natureza_operacao]), d->DBEdit18, d->b_cfop, "CODIGO_NATUREZA_OPERACAO",
                       icms[codigo_natureza_operacao]);
        // Tested with regraPreenchida, because a situation such as "00" is a valid code that a
        // test for a positive number would discard.
        DefinePorRegra(regraPreenchida(icms[codigo_situacao_tributaria]), d->DBEdit20, d->b_STributaria,
                       "CODIGO_SITUACAO_TRIBUTARIA", icms[codigo_situacao_tributaria]);
        // For rates that behave like typed values. A rule rate of 18 is written through the edit's
        // handlers and locked; a rate of 0 or null counts as not given and, when abreSeNao is
        // true, opens the edit.
        const auto taxa = [&](int pos, ui::DBEdit* e, const char* f, bool soSaida, bool abreSeNao) {
            if (regraPositiva(icms[pos]))
                DefinePorEdit(e, f, icms[pos], soSaida);
            else if (abreSeNao)
                HabilitaEdit(e, true);
        };
        taxa(aliquota, d->DBEdit4, "ICMS", false, true);
        taxa(aliquota_reducao, d->DBEdit16, "REDUCAO_ICMS", false, true);
        taxa(aliquota_diferimento, d->edtIcmsDiferido, "ICMS_DIFERIDO", true, true);
        // The rate difference is not opened when the rule has none: its edit is created disabled.
        taxa(aliquota_diferencial, d->DBEdit45, "DIFERENCIAL_ALIQUOTA", true, false);
        // Writes the field without running the edit's enter and exit handlers, unlike taxa, and
        // then locks or opens it in the same way.
        const auto direto = [&](int pos, ui::DBEdit* e, const char* f, bool abreSeNao) {
            if (regraPositiva(icms[pos])) {
                campo(f).setValue(icms[pos]);
                HabilitaEdit(e, false);
            } else if (abreSeNao) {
                HabilitaEdit(e, true);
            }
        };
        direto(perc_st_reducao, d->DbEdtAliquotaRedAproveitamentoICMSST, "ALIQUOTA_REDUCAO_ICMS_ST", true);
        direto(perc_st_mva, d->DbEdtAliquotaAproveitamentoICMSST, "ALIQUOTA_ICMS_ST", true);
        AplicaCredito(d->cbIcms, "CREDITA_ICMS", icms[credita_icms]);
        AplicaCredito(d->CBICMSST, "CREDITA_ICMS_ST", icms[credita_icms_st]);
        AplicaCredito(d->cbxDifAliquota, "CREDITA_DIFERENCIAL_ALIQUOTA", icms[credita_diferencial_aliquota]);
        campo("FORMATO_ICMS_ST_RETIDO").setValue(icms[formato_icms_st_retido]);
        // The format is stored above even when it is empty, which removes one from an earlier
        // rule. Only a filled one runs the combo's own handling, as if the user had chosen it, and
        // closes the combo.
        if (regraPreenchida(icms[formato_icms_st_retido])) {
            d->Tributacao->DBLCBFormatoICMSSTCloseUp();
            d->DBLCBFormatoICMSST->setEnabled(false);
        }
        // Without a value in the rule these two stay closed, since BloqueiaTributacaoItem has
        // locked them and abreSeNao is false.
        direto(aliquota_origem, d->Edt_AliquotaEstadoOrigem, "ALIQUOTA_ESTADO_ORIGEM", false);
        direto(aliquota_icms_interno, d->DBEdit37, "ALIQUOTA_ICMS_INTERNO", false);
    } catch (const std::exception& e) {
        FalhaRegraImposto(QStringLiteral("Ocorreu um erro ao buscar as Regras de Impostos de ICMS para entrada desse produto: \r"),
                          e, true);
    }
}

// The IPI rule found: situation, rate and credit.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaRegraIPI(const QVariantList& ipi)
{
    db::Dataset& item = Item();
    const auto campo = [&](const char* nome) -> db::Field& { return campoDe(item, nome); };
    try {
        using namespace RegraIPI;
        campo("ID_PARAMETRO_IMP_ENT_IPI").setValue(ipi[id_parametro_imp_ent_ipi]);
        // The situation is applied before the rate, and like the ICMS code it only has to be
        // filled in, not positive.
        DefinePorRegra(regraPreenchida(ipi[codigo_situacao_tributaria]), d->DBEdit38, d->SpeedButton11,
                       "SITUACAO_TRIBUTARIA_IPI", ipi[codigo_situacao_tributaria]);
        // The rate has no search button, hence the null; DefinePorRegra tests for it.
        DefinePorRegra(regraPositiva(ipi[aliquota]), d->DBEdit5, nullptr, "IPI", ipi[aliquota]);
        AplicaCredito(d->cbIpi, "CREDITA_IPI", ipi[credita_ipi]);
    } catch (const std::exception& e) {
        // The focus is left where it is for IPI; the ICMS and PIS/COFINS failures send it back to
        // the material.
        FalhaRegraImposto(QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \r"),
                          e, false);
    }
}

// The PIS/COFINS rule found: credit base and kind, situation, rates and credits.
void TF_Nota_Entrada_Detalhe_Item_Novo::AplicaRegraPISCOFINS(const QVariantList& pis)
{
    db::Dataset& item = Item();
    const auto campo = [&](const char* nome) -> db::Field& { return campoDe(item, nome); };
    try {
        using namespace RegraPISCOFINS;
        campo("ID_PARAMETRO_IMP_ENT_PISCOFINS").setValue(pis[id_parametro_imp_ent_piscofins]);
        // Base and type of credit run the exit handler alone; no old value is remembered for them
        // first.
        DefinePorRegra(regraPositiva(pis[codigo_base_credito]), d->DBEdit49, d->b_base_credito, "CODIGO_BASE_CREDITO",
                       pis[codigo_base_credito], true);
        DefinePorRegra(regraPositiva(pis[codigo_tipo_credito]), d->DBEdit50, d->b_tipo_credito, "CODIGO_TIPO_CREDITO",
                       pis[codigo_tipo_credito], true);
        // Kept in a variable because it decides twice: for the PIS edit and for the COFINS column
        // below.
        const bool situacaoDaRegra = regraPreenchida(pis[codigo_situacao_tributaria]);
        DefinePorRegra(situacaoDaRegra, d->DBEdit51, d->b_sit_pis_cofins, "SITUACAO_TRIBUTARIA_PIS",
                       pis[codigo_situacao_tributaria]);
        // The edit writes only the PIS column, so the same code is copied to COFINS by hand.
        // Without a code in the rule the COFINS column is left as it is.
        if (situacaoDaRegra)
            campo("SITUACAO_TRIBUTARIA_COFINS").setValue(pis[codigo_situacao_tributaria]);
        DefinePorRegra(regraPositiva(pis[aliquota_pis]), d->DBEdit53, nullptr, "ALIQUOTA_PERCENTUAL_PIS", pis[aliquota_pis]);
        DefinePorRegra(regraPositiva(pis[aliquota_cofins]), d->DBEdit54, nullptr, "ALIQUOTA_PERCENTUAL_COFINS",
                       pis[aliquota_cofins]);
        AplicaCredito(d->cbPis, "CREDITA_PIS", pis[credita_pis]);
        AplicaCredito(d->cbCofins, "CREDITA_COFINS", pis[credita_cofins]);
    } catch (const std::exception& e) {
        FalhaRegraImposto(QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de PIS/COFINS para entrada desse produto:"
                                         " \r"),
                          e, true);
    }
}

// Some rule was not found: the window that says which, then the item's taxes cleared and
// the material edit focused.
void TF_Nota_Entrada_Detalhe_Item_Novo::MostraRegrasNaoLocalizadas(const ClassificacaoParte& parte, bool faltaICMS, bool faltaIPI,
                                                                    bool faltaPISCOFINS)
{
    {
        // Freed, and the global cleared, also when showing it fails.
        struct Libera {
            // Declared before the window, so it is destroyed after it: the window goes first and
            // then the global is cleared, on a normal end and on an exception alike.
            ~Libera() { F_MsgRegraNaoLocalizada = nullptr; }
        } libera;
        // The window has this one as its parent but is owned by the unique_ptr, which deletes it
        // at the end of the block; Qt then removes it from the parent's children, so it is not
        // deleted twice.
        auto janela = std::make_unique<TF_MsgRegraNaoLocalizada>(this, m_itens.Editor.DS_Nota_Entrada(),
                                                                 m_itens.DS_Item_Entrada());
        F_MsgRegraNaoLocalizada = janela.get();
        janela->DefineClassificacao(parte.natureza, parte.enquadramento);
        janela->ChamaTela(faltaICMS, faltaIPI, faltaPISCOFINS);
    }
    // Done after the message window has closed, so it could still show the item's data. The
    // clearing also wipes the rules that were found and applied.
    LimpaTributacaoItem();
    ui::focusControl(d->DBEdit1);
    // Ends DBEdit1Exit as well: the direct application check, the resizing and the rate difference
    // that follow there do not run for an item without complete rules.
    db::abort();
}
