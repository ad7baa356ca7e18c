/*
 * Drives the editor of one incoming invoice, from building its controls in code to saving its
 * header row. PreparaNota brings the window to the current row: it resets the state, applies
 * settings and category rules, locks by status and lets the feature tabs show last. After that the
 * exits of the header's edits do the work: they look codes up, write the descriptions into the
 * same row, recompute the total and mark the items' shares as pending. Grava writes pending shares
 * in the same transaction as the header. The window's state lives in Private, which the category
 * rules reach through EstadoDaCategoria and the Tela adapter.
 */
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaCategoriaNota.h"
#include "incoming_invoice/NotaEntradaContasReferenciadas.h"
#include "incoming_invoice/NotaEntradaValores.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "shell/CamposRegistro.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/PageControl.h"
#include "platform/text/TaxIds.h"

#include <cmath>

#include <QAbstractButton>
#include <QLabel>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

// The editor that other windows find. The constructor below leaves it alone, so whoever builds an
// editor sets it; the destructor clears it when it still points to the dying object.
TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;

using namespace platform;
using namespace nota_entrada;
using registro::campo;
using registro::valor;
using registro::texto;
using registro::numero;
using registro::define;

namespace {

// The operation box is a plain editable combo: its exit runs when the user leaves it (Tab, a
// click elsewhere), not when a message or a search window takes the focus for a moment.
// A grid's menu keys come before the window's own keys of the same combination (the record
// editor's Insert of "&Novo", Ctrl+Del of its delete): while the focus is in the grid, a key of
// one of its enabled entries is kept from the window's shortcuts and runs that entry.
class TeclasDaGradeNotaEntrada : public QObject {
public:
    // The grid is also the filter's parent, so the filter is destroyed with it and m_grade does
    // not outlive it.
    TeclasDaGradeNotaEntrada(QWidget* grade) : QObject(grade), m_grade(grade) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it turns
        // the key into a plain KeyPress, which passes through this same filter and then triggers
        // the entry. Without the first pass the window's shortcut of the same keys would win.
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        const QKeySequence tecla(static_cast<QKeyEvent*>(e)->keyCombination());
        for (QAction* a : m_grade->actions()) {
            // A disabled entry is passed over, so its key goes on to the window's own shortcut.
            if (a->shortcut().isEmpty() || a->shortcut() != tecla || !a->isEnabled())
                continue;
            if (e->type() == QEvent::ShortcutOverride)
                e->accept();
            else
                a->trigger();
            // True in both passes: the grid itself does not see the key, and the entry does not
            // run a second time through its shortcut.
            return true;
        }
        return false;
    }

private:
    QWidget* m_grade;
};

class SaidaDaNaturezaOperacao : public QObject {
public:
    // The combo is the filter's parent and so frees it.
    SaidaDaNaturezaOperacao(QWidget* combo, std::function<void()> saida) : QObject(combo), m_saida(std::move(saida)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            platform::ui::firewall([&] { m_saida(); });
        // The event is passed on in all cases, because the combo still has to process its own loss
        // of focus.
        return false;
    }

private:
    std::function<void()> m_saida;
};

} // namespace

namespace {

// The registered tab factories. A static inside a function is built at its first use, so a feature
// may register from a static initializer of its own source file, whatever order the files are
// initialized in.
std::vector<FabricaAba>& fabricas()
{
    static std::vector<FabricaAba> f;
    return f;
}


const QColor corJanela(Qt::white);
const QColor corMenu(240, 240, 240);

// One text for the button's creation, the lock by status and the analysis state, so that the
// caption is the same wherever the invoice can be closed.
const QString textoFechar = QStringLiteral("&Fechar Nota");

} // namespace

// The controls are raw pointers owned by their Qt parents. The other members are state that lasts
// from one show to the next unless IniciaEstadoDaNota, GuardaValoresDaNota or another step of
// PreparaNota sets it again, so a new flag tied to one invoice needs its reset there.
struct TF_Nota_Entrada_Detalhe_Novo::Private {
    platform::ui::Panel* Panel1 = nullptr;
    platform::ui::Panel* pnTopoEsquerdo = nullptr;
    platform::ui::Label* Label1 = nullptr;
    platform::ui::DBEdit* DBEdit1 = nullptr;
    platform::ui::DBEdit* DBEdtCNPJPessoa = nullptr;
    platform::ui::DBText* DBText1 = nullptr;
    platform::ui::SpeedButton* b_fornecedor = nullptr;
    // This edit and the next are placeholders that share the grid cells of the party's code and
    // CNPJ. AtualizaCamposFornecedorVazios shows them while both real edits are empty and neither
    // has the focus.
    platform::ui::Edit* edtCodTransparente = nullptr;
    platform::ui::Edit* edtCNPJTransparente = nullptr;
    platform::ui::DBEdit* DBEdit5 = nullptr;
    platform::ui::SpeedButton* b_empresa = nullptr;
    platform::ui::DBText* DBTextEmpresa = nullptr;
    platform::ui::DBEdit* DBEdit28 = nullptr;
    platform::ui::SpeedButton* b_categoria = nullptr;
    platform::ui::DBText* DBTextCategoria = nullptr;
    platform::ui::DBEdit* DBEdtModeloDocumento = nullptr;
    platform::ui::DBText* DBTextModelo = nullptr;
    platform::ui::DBEdit* DBEdit2 = nullptr;    // species
    platform::ui::DBEdit* DBEdit3 = nullptr;    // series
    platform::ui::DBEdit* DBEdit4 = nullptr;    // number
    platform::ui::DBEdit* DBEdit25 = nullptr;   // document
    platform::ui::DBEdit* DBEdit30 = nullptr;   // complement number
    platform::ui::Label* Label29 = nullptr;
    platform::ui::DBDateEdit* DBDateEdit1 = nullptr;
    platform::ui::DBDateEdit* dbDataEmissao = nullptr;
    platform::ui::Label* lbNFOrigem = nullptr;
    platform::ui::DBEdit* dbNFOrigem = nullptr;
    platform::ui::SpeedButton* b_NF_Origem = nullptr;
    platform::ui::Label* lbSerieOrigem = nullptr;
    platform::ui::DBEdit* dbSerieOrigem = nullptr;
    platform::ui::DBEdit* DBEdit31 = nullptr;   // index (currency)
    platform::ui::SpeedButton* b_moeda = nullptr;
    platform::ui::DBEdit* DBEdit_ChaveAcessoNFe = nullptr;
    platform::ui::Panel* PnConsultaChaveAcesso = nullptr;
    platform::ui::Label* LblResultadoSefaz = nullptr;
    QTimer* TimerSefaz = nullptr;   // hides the SEFAZ result line 6 s after it was shown
    platform::ui::DBEdit* DBEdit7 = nullptr;    // products
    platform::ui::DBEdit* DBEdit6 = nullptr;    // freight
    platform::ui::DBEdit* DBEdit9 = nullptr;    // accessory expenses
    platform::ui::DBEdit* DBEdit8 = nullptr;    // discounts
    platform::ui::DBEdit* DBEdit29 = nullptr;   // services
    platform::ui::DBEdit* DBEdit26 = nullptr;   // ICMS substitution
    platform::ui::DBEdit* DBEdit10 = nullptr;   // total
    platform::ui::DBEdit* DBEdit27 = nullptr;   // IPI value
    platform::ui::Panel* panel_propriedade = nullptr;
    platform::ui::DBEdit* DBEdit32 = nullptr;
    platform::ui::SpeedButton* b_propriedade = nullptr;
    platform::ui::DBText* DBText15 = nullptr;
    platform::ui::Panel* panel_Solicitante = nullptr;
    platform::ui::Panel* Panel13 = nullptr;      // hidden at every tab change; nothing shows it
    platform::ui::DBEdit* DBEdit11 = nullptr;
    platform::ui::SpeedButton* b_solicitante = nullptr;
    platform::ui::DBText* DBText16 = nullptr;
    platform::ui::Panel* PnRecepcao = nullptr;
    platform::ui::DBEdit* DBEdit16 = nullptr;
    platform::ui::SpeedButton* SpeedButton7 = nullptr;
    platform::ui::SpeedButton* SpeedButton5 = nullptr;   // the reception's second search
    platform::ui::Label* lbUFDestino = nullptr;
    platform::ui::DBComboBox* DBComboUFDestino = nullptr;   // the states and an empty entry
    platform::ui::GroupBox* GroupBox1 = nullptr;          // purchase orders
    platform::ui::GroupBox* GroupBox6 = nullptr;          // occurrence bulletin
    platform::ui::GroupBox* GRB_RegraFinanceira = nullptr;
    platform::ui::GroupBox* gbOrdemAbastecimento = nullptr;
    platform::ui::GroupBox* grbContratoDespesas = nullptr;
    platform::ui::GroupBox* gbCartaFrete = nullptr;
    platform::ui::GroupBox* groupOrdemCompraAnimais = nullptr;
    platform::ui::GroupBox* grpRecepcaoFisica = nullptr;
    platform::ui::Panel* PnlContaCorrente = nullptr;
    platform::ui::Panel* Pnl_FechamentoComissaEntidade = nullptr;
    platform::ui::Label* Lb_ComissaoEntidade = nullptr;
    platform::ui::SpeedButton* SpeedButton8 = nullptr;
    platform::ui::SpeedButton* SpeedButton9 = nullptr;
    platform::ui::SpeedButton* b_add_ordem = nullptr;
    platform::ui::SpeedButton* b_conferir_nota = nullptr;
    platform::ui::SpeedButton* b_baixar = nullptr;
    platform::ui::SpeedButton* b_reabrir = nullptr;
    platform::ui::SpeedButton* b_EnviarAnalise = nullptr;
    platform::ui::SpeedButton* b_protocolo = nullptr;
    platform::ui::MenuItem* FecharNota1 = nullptr;
    platform::ui::MenuItem* BaixarDivergencias1 = nullptr;
    platform::ui::MenuItem* ReabrirDivergencias1 = nullptr;
    platform::ui::MenuItem* Protocolo1 = nullptr;
    platform::ui::PageControl* PageControl1 = nullptr;
    platform::ui::TabSheet* TabSheetItens = nullptr;
    platform::ui::TabSheet* TabSheetImpostos = nullptr;
    platform::ui::TabSheet* TabSheetFrete = nullptr;
    platform::ui::TabSheet* TabSheetCusto = nullptr;
    platform::ui::TabSheet* TabSheetEquipamento = nullptr;
    platform::ui::TabSheet* TabInvoice = nullptr;
    platform::ui::TabSheet* tsDocumentosRelacionados = nullptr;
    platform::ui::TabSheet* tabAnexos = nullptr;
    platform::ui::TabSheet* TabSheetConferencia = nullptr;
    platform::ui::PageControl* pgcConferencia = nullptr;
    platform::ui::GroupBox* GrIcmsIpi = nullptr;
    platform::ui::GroupBox* GrOutrosImpostos = nullptr;
    platform::ui::ComboBox* Edit1 = nullptr;              // operation code ("Natureza Operação")
    platform::ui::SpeedButton* SpeedButton1 = nullptr;
    platform::ui::Label* Label32 = nullptr;
    platform::ui::Button* b_gera_tributacao = nullptr;
    platform::ui::Panel* pnDistribuicaoFinanceiraTopo = nullptr;
    platform::ui::GroupBox* GrCusto = nullptr;
    platform::ui::Panel* pnlPageControl2 = nullptr;
    platform::ui::PageControl* PageControl2 = nullptr;
    platform::ui::TabSheet* tbsTransporte = nullptr;
    platform::ui::TabSheet* tbsContabil = nullptr;
    platform::ui::TabSheet* tbsEnergia = nullptr;
    platform::ui::Panel* PnlTransporte = nullptr;
    platform::ui::Panel* PnlQuantVol = nullptr;
    platform::ui::DBEdit* DBEdit14 = nullptr;             // plate
    platform::ui::DBEdit* DBEdit19 = nullptr;             // freight origin
    platform::ui::SpeedButton* btnCidadeOrigem = nullptr;
    platform::ui::SpeedButton* btnCidadeDestino = nullptr;
    platform::ui::DBEdit* DBEdit22 = nullptr;             // freight destination
    platform::ui::DBEdit* DBEdit23 = nullptr;             // accounting account
    platform::ui::SpeedButton* b_empenho = nullptr;
    platform::ui::DBEdit* DBEdit24 = nullptr;             // cost object
    platform::ui::SpeedButton* b_objeto_custo = nullptr;
    platform::ui::Label* L_Empenho = nullptr;
    // state of the window's own steps
    double v_codigo_cliente_old = 0, v_codigo_fornecedor_old = 0;
    // Holds the supplier's code as text, not a CNPJ. LocalizaFornecedor skips its lookup while the
    // row's code equals it, so callers that need the lookup to run set it to "0" or clear it
    // first.
    QString vCGCFornecedorold;
    double codigo_fornecedor_pesquisa_lupa = 0;
    // The document model last applied to the window. A different model in the row means the
    // transport tab and its columns have to follow.
    QString v_codigo_modelo_documento_old;
    int utiliza_workflow = 0, utiliza_registroc100 = 0, tamanho_form = 0;
    // V_Carrega_CPF_CNPJ is false while an invoice is being prepared and true from
    // MostraEstadoDaNota on; until then LocalizaCliente does nothing. NFeEstorno keeps the
    // transport tab in view for a model that is not a transport one.
    bool V_Carrega_CPF_CNPJ = false, itemRecepcaoSelect = false, NFeEstorno = false;
    // The party edit that was left last. PorCnpj reads it to decide whether the lookup goes by
    // CNPJ or by code, so an exit sets it before calling LocalizaParte.
    QWidget* ctrl = nullptr;
    double m_ultimaNota = -1;      // the invoice of the last show
    QString m_cnpjAoEntrar;        // the party's CNPJ when its edit took the focus
    QString m_mascaraNumero;       // the list's document mask for the invoice number
    // The party's code and CNPJ (supplier, client) when a party edit was entered.
    QVariant m_parteAnterior[4];
    // false: the close asks nothing and drops a pending change (a picture of the window
    // that must close by itself).
    bool PerguntasAoFechar = true;
    // window state shared with the feature tabs and the mapping windows
    QString Tipo_Operacao = QStringLiteral("N");
    QString EnviaWebHooks = QStringLiteral("N");
    // Key of the invoice handed over by an automatic import. A divergence found for it before the
    // show is kept by IniciaEstadoDaNota.
    double SequenceNotaEntradaImportacao = 0;
    // Set by a refused operation code or by another window. While it is true, the next show opens
    // on the checking tab.
    bool encontrouDivergencia = false;
    double numero_antigo = 0;
    QString Log_Korva, Usuario;
    // 0 when the row was being inserted at the show, 1 when it was a stored one. It locks the
    // entry date and keeps the SEFAZ check to new invoices; within this class PreparaNota is what
    // sets it, so a save does not change it.
    int auxT = 0;
    // Pairs for the recalculation of the items' shares. The exits write the new_ values; entering
    // the products total or the expenses writes their old_ value, while the old discount comes
    // from GuardaValoresDaNota. Equal pairs mean that nothing changed.
    double new_total_produtos = 0, old_total_produtos = 0, new_descontos = 0, old_descontos = 0,
           new_despesas_acessorias = 0, old_despesas_acessorias = 0;
    // A header exit changed the items' shares (nota_entrada::RecalculaImpostoItens): the save
    // writes them, with the tax rows, in its own transaction.
    bool recalculoItensPendente = false;
    // The category last applied. AplicaRegrasTransporteModelo compares the row with it before it
    // overwrites the freight type and the modality.
    double v_sequencial_categoria_entrada_old = 0;
    // With 1, opening the items tab of an invoice that has no items generates them from its
    // purchase orders.
    int GERAR_ITEM_ENTRADA = 0;
    // With 1, the header's commitment edit takes accounting accounts: the label and the warnings
    // change, and verifica_conta_contabil decides whether the cost object may be typed.
    int plano_contas_unificado = 0;
    // Where the distribution's accounts come from (NotaEntradaContasReferenciadas.h), read at show.
    int referenciada = 0;
    // The header commitment's account as the account check (verifica_conta_contabil) last
    // read it.
    contabil::ContaContabil Q_ContaContabil;
    int obriga_ordem_compra = 1, contrato_despesa = 0, solicita_boletim_ocorrencia = 0, exige_ordem_abastecimento = 0,
        vObrigatorioTituloPagar = 0, vRealizaApontamentoRetornoNotaRemessa = 0;
    bool valida_comissao = false, valida_comissao_compra = false, valida_fechamento_frete_compra = false;
    bool valida_ordem_compra_animais = false;
    int v_larguracoluna = 193;
    int v_credito_icms_ativo_permanente = 0;
    int quebraPeso = 0, utilizaQuantidadeCaixa = 0, vNFE_Produtor_Rural = 0, SincronizaTecnoSpeed = 0;
    // ErroChaveAcessoSefaz goes back to "N" whenever the key has to be judged anew (show, change
    // of company or of model) and is handed to the checks before a save.
    QString ErroChaveAcessoSefaz = QStringLiteral("N"), v_ChaveAcessoNfe;
    bool nao_gravou_detalhe = false, vSelecao = false;
    int flag = 0;
    bool InsereDataVencimentoTitulo = false;
    bool v_atualiza_boletim = false, NFE_transferenciaICMS = false, Estoque = false;
    // With 1, the products value is tied to linked occurrence bulletins: DBEdit7Enter refuses
    // typing once one is linked, and the dates of an invoice the company prints turn read only.
    int FsolicitarBoletimOcorrencia = 0;
    int vInformarQtdeAuxMovEstoque = 0;
    bool v_nf_importacao_cat108 = false;
};

// Registration has to come before an editor is built: FormCreate walks the list once, so a later
// factory reaches later editors but not those already open.
void TF_Nota_Entrada_Detalhe_Novo::RegistraAba(FabricaAba fabrica) { fabricas().push_back(std::move(fabrica)); }
void RegistraAbaNotaEntrada(FabricaAba fabrica) { TF_Nota_Entrada_Detalhe_Novo::RegistraAba(std::move(fabrica)); }

void SalvaCabecalho(TF_Nota_Entrada_Detalhe_Novo& e, db::Dataset& h)
{
    h.edit();   // nothing when it is in edit already
    // Goes through the editor's own Grava, so items' shares still pending are written along with
    // the header. The edit() after it puts the row back into edit, because the exits of the header
    // do nothing on a row that is not being edited.
    e.Grava();
    h.edit();
}

// Builds the pop-up menu of a grid from its entries, each tied to a button, and returns the items
// in the order given. The menu has no lock of its own: an entry runs the click of its button, and
// does so only while that button is enabled, so locking the button is enough.
std::vector<ui::MenuItem*> MenuDaGrade(TF_Nota_Entrada_Detalhe_Novo& e, QWidget* grade, const char* nomeMenu,
                                       std::initializer_list<EntradaMenuGrade> entradas)
{
    QMenu* menu = MenuJanela(&e, QString::fromLatin1(nomeMenu));
    std::vector<ui::MenuItem*> itens;
    for (const EntradaMenuGrade& en : entradas) {
        ui::MenuItem* m = ItemMenu(&e, menu, QString::fromLatin1(en.nome), QString::fromUtf8(en.titulo), en.atalho);
        // The action is taken from the window and given to the grid; with the WidgetWithChildren
        // context its key then works while the focus is in the grid, and not from the rest of the
        // window.
        e.removeAction(m);
        grade->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A plain copy of the pointer is captured. The connection ends with the grid, so the
        // button has to live at least as long as the grid.
        QAbstractButton* botao = en.botao;
        QObject::connect(m, &QAction::triggered, grade, [botao] {
            if (botao->isEnabled())
                botao->click();
        });
        itens.push_back(m);
    }
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grade, &QWidget::customContextMenuRequested, grade, [menu](const QPoint&) { menu->popup(QCursor::pos()); });
    auto* teclas = new TeclasDaGradeNotaEntrada(grade);
    grade->installEventFilter(teclas);
    // The focus usually sits in an inner widget of the grid, so those get the filter as well. The
    // loop runs once: children the grid creates later are not covered.
    for (QWidget* w : grade->findChildren<QWidget*>())
        w->installEventFilter(teclas);
    return itens;
}

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(QWidget* owner, db::DataSource* lista)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Novo")), d(std::make_unique<Private>()), m_lista(lista)
{
    setCaption(QStringLiteral("Detalhes Nota Entrada"));
    setSizeGripEnabled(true);
    resize(1180, 760);
    // The controls come first because LigaEventos dereferences them, and the form's handlers are
    // set before finishCreate() ends the construction.
    MontaControles();
    LigaEventos();
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& a) { FormClose(a); };
    OnDestroy = [this] { FormDestroy(); };
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo()
{
    runDestroy();
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Novo::setPerguntasAoFechar(bool valor) { d->PerguntasAoFechar = valor; }
// This accessor and those that follow hand single fields of Private to the tabs and to other
// windows. A setter stores the value and does nothing else: no lock is refreshed and no total
// recomputed, so the caller starts whatever has to follow.
QString TF_Nota_Entrada_Detalhe_Novo::Tipo_Operacao() const { return d->Tipo_Operacao; }
void TF_Nota_Entrada_Detalhe_Novo::setTipo_Operacao(const QString& valor) { d->Tipo_Operacao = valor; }
QString TF_Nota_Entrada_Detalhe_Novo::EnviaWebHooks() const { return d->EnviaWebHooks; }
void TF_Nota_Entrada_Detalhe_Novo::setEnviaWebHooks(const QString& valor) { d->EnviaWebHooks = valor; }
double TF_Nota_Entrada_Detalhe_Novo::SequenceNotaEntradaImportacao() const { return d->SequenceNotaEntradaImportacao; }
void TF_Nota_Entrada_Detalhe_Novo::setSequenceNotaEntradaImportacao(double valor) { d->SequenceNotaEntradaImportacao = valor; }
bool TF_Nota_Entrada_Detalhe_Novo::encontrouDivergencia() const { return d->encontrouDivergencia; }
void TF_Nota_Entrada_Detalhe_Novo::setEncontrouDivergencia(bool valor) { d->encontrouDivergencia = valor; }
double TF_Nota_Entrada_Detalhe_Novo::numero_antigo() const { return d->numero_antigo; }
void TF_Nota_Entrada_Detalhe_Novo::setNumero_antigo(double valor) { d->numero_antigo = valor; }
QString TF_Nota_Entrada_Detalhe_Novo::Log_Korva() const { return d->Log_Korva; }
void TF_Nota_Entrada_Detalhe_Novo::setLog_Korva(const QString& valor) { d->Log_Korva = valor; }
QString TF_Nota_Entrada_Detalhe_Novo::Usuario() const { return d->Usuario; }
void TF_Nota_Entrada_Detalhe_Novo::setUsuario(const QString& valor) { d->Usuario = valor; }
int TF_Nota_Entrada_Detalhe_Novo::auxT() const { return d->auxT; }
double TF_Nota_Entrada_Detalhe_Novo::new_total_produtos() const { return d->new_total_produtos; }
void TF_Nota_Entrada_Detalhe_Novo::setNew_total_produtos(double valor) { d->new_total_produtos = valor; }
double TF_Nota_Entrada_Detalhe_Novo::old_total_produtos() const { return d->old_total_produtos; }
void TF_Nota_Entrada_Detalhe_Novo::setOld_total_produtos(double valor) { d->old_total_produtos = valor; }
double TF_Nota_Entrada_Detalhe_Novo::new_descontos() const { return d->new_descontos; }
void TF_Nota_Entrada_Detalhe_Novo::setNew_descontos(double valor) { d->new_descontos = valor; }
double TF_Nota_Entrada_Detalhe_Novo::old_descontos() const { return d->old_descontos; }
void TF_Nota_Entrada_Detalhe_Novo::setOld_descontos(double valor) { d->old_descontos = valor; }
double TF_Nota_Entrada_Detalhe_Novo::new_despesas_acessorias() const { return d->new_despesas_acessorias; }
void TF_Nota_Entrada_Detalhe_Novo::setNew_despesas_acessorias(double valor) { d->new_despesas_acessorias = valor; }
double TF_Nota_Entrada_Detalhe_Novo::old_despesas_acessorias() const { return d->old_despesas_acessorias; }
void TF_Nota_Entrada_Detalhe_Novo::setOld_despesas_acessorias(double valor) { d->old_despesas_acessorias = valor; }
bool TF_Nota_Entrada_Detalhe_Novo::recalculoItensPendente() const { return d->recalculoItensPendente; }
void TF_Nota_Entrada_Detalhe_Novo::setRecalculoItensPendente(bool valor) { d->recalculoItensPendente = valor; }
double TF_Nota_Entrada_Detalhe_Novo::v_sequencial_categoria_entrada_old() const { return d->v_sequencial_categoria_entrada_old; }
int TF_Nota_Entrada_Detalhe_Novo::GERAR_ITEM_ENTRADA() const { return d->GERAR_ITEM_ENTRADA; }
int TF_Nota_Entrada_Detalhe_Novo::plano_contas_unificado() const { return d->plano_contas_unificado; }
int TF_Nota_Entrada_Detalhe_Novo::referenciada() const { return d->referenciada; }
void TF_Nota_Entrada_Detalhe_Novo::setReferenciada(int valor) { d->referenciada = valor; }
const contabil::ContaContabil& TF_Nota_Entrada_Detalhe_Novo::Q_ContaContabil() const { return d->Q_ContaContabil; }
int TF_Nota_Entrada_Detalhe_Novo::obriga_ordem_compra() const { return d->obriga_ordem_compra; }
int TF_Nota_Entrada_Detalhe_Novo::contrato_despesa() const { return d->contrato_despesa; }
int TF_Nota_Entrada_Detalhe_Novo::solicita_boletim_ocorrencia() const { return d->solicita_boletim_ocorrencia; }
void TF_Nota_Entrada_Detalhe_Novo::setSolicita_boletim_ocorrencia(int valor) { d->solicita_boletim_ocorrencia = valor; }
int TF_Nota_Entrada_Detalhe_Novo::vObrigatorioTituloPagar() const { return d->vObrigatorioTituloPagar; }
void TF_Nota_Entrada_Detalhe_Novo::setVObrigatorioTituloPagar(int valor) { d->vObrigatorioTituloPagar = valor; }
int TF_Nota_Entrada_Detalhe_Novo::vRealizaApontamentoRetornoNotaRemessa() const { return d->vRealizaApontamentoRetornoNotaRemessa; }
void TF_Nota_Entrada_Detalhe_Novo::setVRealizaApontamentoRetornoNotaRemessa(int valor) { d->vRealizaApontamentoRetornoNotaRemessa = valor; }
bool TF_Nota_Entrada_Detalhe_Novo::valida_comissao() const { return d->valida_comissao; }
bool TF_Nota_Entrada_Detalhe_Novo::valida_comissao_compra() const { return d->valida_comissao_compra; }
bool TF_Nota_Entrada_Detalhe_Novo::valida_fechamento_frete_compra() const { return d->valida_fechamento_frete_compra; }
bool TF_Nota_Entrada_Detalhe_Novo::valida_ordem_compra_animais() const { return d->valida_ordem_compra_animais; }
void TF_Nota_Entrada_Detalhe_Novo::setValida_ordem_compra_animais(bool valor) { d->valida_ordem_compra_animais = valor; }
int TF_Nota_Entrada_Detalhe_Novo::v_larguracoluna() const { return d->v_larguracoluna; }
int TF_Nota_Entrada_Detalhe_Novo::v_credito_icms_ativo_permanente() const { return d->v_credito_icms_ativo_permanente; }
int TF_Nota_Entrada_Detalhe_Novo::quebraPeso() const { return d->quebraPeso; }
void TF_Nota_Entrada_Detalhe_Novo::setQuebraPeso(int valor) { d->quebraPeso = valor; }
int TF_Nota_Entrada_Detalhe_Novo::utilizaQuantidadeCaixa() const { return d->utilizaQuantidadeCaixa; }
void TF_Nota_Entrada_Detalhe_Novo::setUtilizaQuantidadeCaixa(int valor) { d->utilizaQuantidadeCaixa = valor; }
int TF_Nota_Entrada_Detalhe_Novo::SincronizaTecnoSpeed() const { return d->SincronizaTecnoSpeed; }
void TF_Nota_Entrada_Detalhe_Novo::setSincronizaTecnoSpeed(int valor) { d->SincronizaTecnoSpeed = valor; }
QString TF_Nota_Entrada_Detalhe_Novo::ErroChaveAcessoSefaz() const { return d->ErroChaveAcessoSefaz; }
void TF_Nota_Entrada_Detalhe_Novo::setErroChaveAcessoSefaz(const QString& valor) { d->ErroChaveAcessoSefaz = valor; }
QString TF_Nota_Entrada_Detalhe_Novo::v_ChaveAcessoNfe() const { return d->v_ChaveAcessoNfe; }
void TF_Nota_Entrada_Detalhe_Novo::setV_ChaveAcessoNfe(const QString& valor) { d->v_ChaveAcessoNfe = valor; }
void TF_Nota_Entrada_Detalhe_Novo::setNao_gravou_detalhe(bool valor) { d->nao_gravou_detalhe = valor; }
bool TF_Nota_Entrada_Detalhe_Novo::vSelecao() const { return d->vSelecao; }
void TF_Nota_Entrada_Detalhe_Novo::setVSelecao(bool valor) { d->vSelecao = valor; }
bool TF_Nota_Entrada_Detalhe_Novo::v_atualiza_boletim() const { return d->v_atualiza_boletim; }
bool TF_Nota_Entrada_Detalhe_Novo::NFE_transferenciaICMS() const { return d->NFE_transferenciaICMS; }
bool TF_Nota_Entrada_Detalhe_Novo::Estoque() const { return d->Estoque; }
void TF_Nota_Entrada_Detalhe_Novo::setEstoque(bool valor) { d->Estoque = valor; }
int TF_Nota_Entrada_Detalhe_Novo::FsolicitarBoletimOcorrencia() const { return d->FsolicitarBoletimOcorrencia; }
int TF_Nota_Entrada_Detalhe_Novo::vInformarQtdeAuxMovEstoque() const { return d->vInformarQtdeAuxMovEstoque; }
bool TF_Nota_Entrada_Detalhe_Novo::v_nf_importacao_cat108() const { return d->v_nf_importacao_cat108; }
void TF_Nota_Entrada_Detalhe_Novo::setV_nf_importacao_cat108(bool valor) { d->v_nf_importacao_cat108 = valor; }
void TF_Nota_Entrada_Detalhe_Novo::SetsolicitarBoletimOcorrencia(int valor) { d->FsolicitarBoletimOcorrencia = valor; }

// ---------------------------------------------------------------- controls

void TF_Nota_Entrada_Detalhe_Novo::MontaControles()
{
    // The order gives the layout from top to bottom, as each part appends itself to the client
    // area. The header also has to exist before setFirstTabField takes DBEdit1.
    MontaCabecalho();
    MontaBarra();
    MontaAbas();
    setFirstTabField(d->DBEdit1);
    // A description shown beside its code takes the width its place in the layout gives it,
    // whatever the name it holds: a long company or supplier name widened the window past a
    // 1366-pixel screen, and the window scrolled sideways under the user's click.
    for (QLabel* l : findChildren<QLabel*>())
        if (dynamic_cast<platform::ui::DBText*>(l))
            l->setMinimumWidth(40);
}

// The header: the fields of the invoice on the left, the groups the category shows on the right.
void TF_Nota_Entrada_Detalhe_Novo::MontaCabecalho()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The client area must already have a vertical box layout; the cast does not check it.
    auto* raiz = static_cast<QVBoxLayout*>(Cliente()->layout());

    d->Panel1 = new Panel(Cliente(), QStringLiteral("Panel1"));
    setClassIdentity(d->Panel1, "TPanel");
    auto* cab = new QHBoxLayout(d->Panel1);
    d->pnTopoEsquerdo = new Panel(d->Panel1, QStringLiteral("pnTopoEsquerdo"));
    auto* g = new QGridLayout(d->pnTopoEsquerdo);
    g->setContentsMargins(4, 4, 4, 4);
    // The fields take the stretch of the row, while the column of groups beside them keeps a fixed
    // width.
    cab->addWidget(d->pnTopoEsquerdo, 3);

    FormBuilder campos(d->pnTopoEsquerdo, g, m_lista);
    // Both calls fill the same grid: rows 0 to 5 here, rows 6 to 9 in MontaValoresEPaineis. Row 10
    // below takes the spare height, so a new row has to move it.
    MontaCamposDaNota(campos);
    MontaValoresEPaineis(campos);
    // The header keeps its places whatever the category shows or hides: a field that hides
    // keeps its room, the rows stay at the top, so that no edit moves under the user's click.
    g->setRowStretch(10, 1);
    g->setColumnStretch(8, 1);
    // Direct children only: an edit inside one of the nested panels gives up its room when hidden,
    // while the panel itself keeps its place.
    for (QWidget* w : d->pnTopoEsquerdo->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }

    MontaGruposDoCabecalho(cab);
    raiz->addWidget(d->Panel1);
}

// The header's fields: company, category and model, party, document, dates, currency and key.
void TF_Nota_Entrada_Detalhe_Novo::MontaCamposDaNota(platform::ui::FormBuilder& campos)
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The braces are row and column, then the rows and columns spanned. The names are used at run
    // time: component<>("DBEdit5"), findChild and the checks' focus callback look controls up by
    // them, so a renamed control compiles and then is not found. Two controls may share a cell, as
    // the party's placeholders do with the real edits.
    campos.add({
        //       name                      caption / field                  width   row col span
        label   ("lbEmpresa",              "Empresa",                               {0, 0}),
        dbEdit  ("DBEdit5",                "CODIGO_EMPRESA",                 60,    {0, 1}).to(d->DBEdit5),
        search  ("b_empresa",                                                       {0, 2}).to(d->b_empresa),
        dbText  ("DBTextEmpresa",          "RAZAO_SOCIAL_EMPRESA",                  {0, 3, 1, 5}).to(d->DBTextEmpresa),

        label   ("lbCategoria",            "Categoria",                             {1, 0}),
        dbEdit  ("DBEdit28",               "SEQUENCIAL_CATEGORIA_ENTRADA",   60,    {1, 1}).to(d->DBEdit28),
        search  ("b_categoria",                                                     {1, 2}).to(d->b_categoria),
        dbText  ("DBTextCategoria",        "NOME_CATEGORIA",                        {1, 3, 1, 2}).to(d->DBTextCategoria),
        label   ("lbModelo",               "Modelo",                                {1, 5}),
        dbEdit  ("DBEdtModeloDocumento",   "CODIGO_MODELO_DOCUMENTO",        40,    {1, 6}).to(d->DBEdtModeloDocumento),
        dbText  ("DBTextModelo",           "DESCRICAO_MODELO_DOCUMENTO",            {1, 7}).to(d->DBTextModelo),

        label   ("Label1",                 "Fornecedor",                            {2, 0}).to(d->Label1),
        dbEdit  ("DBEdit1",                "CODIGO_FORNECEDOR",              80,    {2, 1}).to(d->DBEdit1),
        search  ("b_fornecedor",                                                    {2, 2}).to(d->b_fornecedor),
        dbEdit  ("DBEdtCNPJPessoa",        "CGC_FORNECEDOR",                150,    {2, 3}).to(d->DBEdtCNPJPessoa),
        dbText  ("DBText1",                "RAZAO_SOCIAL_FORNECEDOR",               {2, 4, 1, 4}).to(d->DBText1),
        edit    ("edtCodTransparente",                                       80,    {2, 1}, "Código").to(d->edtCodTransparente),
        edit    ("edtCNPJTransparente",                                     150,    {2, 3}, "CNPJ").to(d->edtCNPJTransparente),

        label   ("lbEspecie",              "Espécie",                               {3, 0}),
        dbEdit  ("DBEdit2",                "ESPECIE",                        60,    {3, 1}).to(d->DBEdit2),
        label   ("lbSerie",                "Série",                                 {3, 2}),
        dbEdit  ("DBEdit3",                "SERIE",                          50,    {3, 3}).to(d->DBEdit3),
        label   ("lbNumero",               "Número",                                {3, 4}),
        dbEdit  ("DBEdit4",                "NOTA_ENTRADA",                  100,    {3, 5}).to(d->DBEdit4),
        dbEdit  ("DBEdit25",               "DOCUMENTO",                     100,    {3, 6}).to(d->DBEdit25),
        label   ("Label29",                "Nº Complemento",                        {3, 7}).to(d->Label29)
            .then([](Label& l) { l.setWordWrap(true); }),
        dbEdit  ("DBEdit30",               "NUMERO_COMPLEMENTO",             80,    {3, 8}).to(d->DBEdit30),

        label   ("lbDataEntrada",          "Data Entrada",                          {4, 0}),
        dbDate  ("DBDateEdit1",            "DATA_ENTRADA",                          {4, 1}).to(d->DBDateEdit1),
        label   ("lbDataEmissao",          "Data Emissão",                          {4, 2}),
        dbDate  ("dbDataEmissao",          "DATA_EMISSAO",                          {4, 3}).to(d->dbDataEmissao),
        label   ("lbNFOrigem",             "NF Origem",                             {4, 4}).to(d->lbNFOrigem),
        dbEdit  ("dbNFOrigem",             "NOTA_COMPLEMENTO",               90,    {4, 5}).to(d->dbNFOrigem),
        search  ("b_NF_Origem",                                                     {4, 6}).to(d->b_NF_Origem),
        label   ("lbSerieOrigem",          "Série NF Origem",                       {4, 7}).to(d->lbSerieOrigem)
            .then([](Label& l) { l.setWordWrap(true); }),
        dbEdit  ("dbSerieOrigem",          "SERIE_COMPLEMENTO",              50,    {4, 8}).to(d->dbSerieOrigem),

        label   ("lbMoeda",                "Moeda",                                 {5, 0}),
        dbEdit  ("DBEdit31",               "CODIGO_INDICE",                  50,    {5, 1}).to(d->DBEdit31),
        search  ("b_moeda",                                                         {5, 2}).to(d->b_moeda),
        label   ("lbChave",                "Chave de Acesso",                       {5, 3}),
        // The key, its SEFAZ check and the mark of a key the import validated (in the check's
        // place, which shows only for an invoice typed by hand; the list shows it for an
        // imported invoice) share the row's last columns: the key as its mask formats it shows
        // whole, and the check's buttons in a column of their own widened the header past a
        // 1366-pixel screen with larger fonts.
        panel   ("pnChaveAcesso",                                                   {5, 4, 1, 5}).row({
            dbEdit("DBEdit_ChaveAcessoNFe", "CHAVE_ACESSO_NFE",              0,    boxed()).to(d->DBEdit_ChaveAcessoNFe)
                .then([](DBEdit& e) {
                    // A sample in the shape of the key's mask: the edit is made wide enough for
                    // the 44 digits together with their separators.
                    ui::fitWidthToText(&e, QStringLiteral("00-0000-00.000.000/0000-00-00-000-000000000-000000000-0"));
                }),
            panel ("PnConsultaChaveAcesso",                                         boxed()).to(d->PnConsultaChaveAcesso)
                .then([this](Panel& p) {
                    // The label and the timer are made in this callback of the panel. FormCreate
                    // and the panel's refresh use both without a test, so they have to exist once
                    // the header is built.
                    d->LblResultadoSefaz = new Label(&p, QStringLiteral("LblResultadoSefaz"));
                    d->LblResultadoSefaz->setMinimumWidth(40);   // a long SEFAZ reply does not widen the window
                    d->TimerSefaz = new QTimer(this);
                    d->TimerSefaz->setObjectName(QStringLiteral("TimerSefaz"));
                    d->TimerSefaz->setInterval(6000);
                    QObject::connect(d->TimerSefaz, &QTimer::timeout, this, [this] { ui::firewall([&] { TimerSefazTimer(); }); });
                }),
            label ("imgChaveValidaSefaz",  "",                                      boxed()).hidden()
                .then([](Label& l) {
                    const int lado = l.style()->pixelMetric(QStyle::PM_SmallIconSize);
                    l.setPixmap(l.style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(lado, lado));
                }),
            spring(1),
        }),
    });
}

// The amounts, then the panels the category shows or hides.
void TF_Nota_Entrada_Detalhe_Novo::MontaValoresEPaineis(platform::ui::FormBuilder& campos)
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The total in DBEdit10 is derived: leaving one of the other amounts runs Valor_Total, which
    // writes VALOR_TOTAL. Rows 8 and 9 hold panels whose visibility depends on the party, the
    // category or the workflow.
    campos.add({
        label   ("lbDBEdit7",              "Valor Produtos",                        {6, 0}),
        dbEdit  ("DBEdit7",                "TOTAL_PRODUTOS",                100,    {6, 1}).to(d->DBEdit7),
        label   ("lbDBEdit6",              "Frete",                                 {6, 2}),
        dbEdit  ("DBEdit6",                "FRETE",                         100,    {6, 3}).to(d->DBEdit6).disabled(),
        label   ("lbDBEdit9",              "Despesas Acessórias",                   {6, 4})
            .then([](Label& l) { l.setWordWrap(true); }),   // two lines: the column stays a label's width
        dbEdit  ("DBEdit9",                "DESPESAS_ACESSORIAS",           100,    {6, 5}).to(d->DBEdit9),
        label   ("lbDBEdit8",              "Descontos",                             {6, 6}),
        dbEdit  ("DBEdit8",                "DESCONTOS",                     100,    {6, 7}).to(d->DBEdit8),
        label   ("lbDBEdit29",             "Valor Serviços",                        {7, 0}),
        dbEdit  ("DBEdit29",               "VALOR_SERVICO",                 100,    {7, 1}).to(d->DBEdit29),
        label   ("lbDBEdit26",             "ICMS Subst.",                           {7, 2}),
        dbEdit  ("DBEdit26",               "SUBSTITUICAO_ICMS",             100,    {7, 3}).to(d->DBEdit26),
        label   ("lbDBEdit10",             "Valor Total",                           {7, 4}),
        dbEdit  ("DBEdit10",               "VALOR_TOTAL",                   100,    {7, 5}).to(d->DBEdit10),
        label   ("lbDBEdit27",             "IPI",                                   {7, 6}),
        dbEdit  ("DBEdit27",               "VALOR_IPI",                     100,    {7, 7}).to(d->DBEdit27),

        panel   ("panel_propriedade",                                               {8, 0, 1, 4}).to(d->panel_propriedade).row({
            label ("lbPropriedade",        "Propriedade Rural",                     boxed()),
            dbEdit("DBEdit32",             "ID_PROPRIEDADE_RURAL",           70,    boxed()).to(d->DBEdit32),
            search("b_propriedade",                                                 boxed()).to(d->b_propriedade),
            dbText("DBText15",             "DESC_PROPRIEDADE_RURAL",                boxed(1)).to(d->DBText15),
        }),
        panel   ("panel_Solicitante",                                               {8, 4, 1, 4}).to(d->panel_Solicitante).row({
            label ("lbSolicitante",        "Solicitante",                           boxed()),
            dbEdit("DBEdit11",             "CODIGO_FUNCIONARIO",             70,    boxed()).to(d->DBEdit11),
            search("b_solicitante",                                                 boxed()).to(d->b_solicitante),
            dbText("DBText16",             "NOME",                                  boxed(1)).to(d->DBText16),
        }),
        panel   ("Panel13",                                                         {}).to(d->Panel13).hidden().unplaced(),
        panel   ("PnRecepcao",                                                      {9, 0, 1, 4}).to(d->PnRecepcao).row({
            label      ("lbRecepcao",      "Recepção Produto",                      boxed()),
            dbEdit     ("DBEdit16",        "ID_RECEPCAO_PRODUTO",            70,    boxed()).to(d->DBEdit16),
            search     ("SpeedButton7",                                             boxed()).to(d->SpeedButton7),
            // The panel's second search of the same receptions.
            speedButton("SpeedButton5",    "Pesquisar",                             boxed()).to(d->SpeedButton5)
                .hint(QStringLiteral("Pesquisa as recepções do fornecedor")),
            spring(1),
        }),
        label   ("lbUFDestino",            "UF Destino",                            {9, 4}).to(d->lbUFDestino),
        bound<ui::DBComboBox>("DBComboUFDestino", "UF_DESTINO",                {9, 5}).to(d->DBComboUFDestino),
    });
}

// The right-hand groups of the header, in a column of their own width.
void TF_Nota_Entrada_Detalhe_Novo::MontaGruposDoCabecalho(QHBoxLayout* cab)
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The column is fixed at 230 pixels, so a group that appears does not take width from the
    // fields. The groups with an empty column are frames here; AplicaGrupos shows or hides most of
    // them by category.
    FormBuilder(d->Panel1, cab, m_lista).add({
        container("pnlGruposCabecalho", boxed()).width(230).column({
            groupBox("GroupBox1",               "Ordens de Compra",             boxed()).to(d->GroupBox1).column({
                speedButton("b_add_ordem",      "Adiciona",                     boxed()).to(d->b_add_ordem),
            }, -1),
            groupBox("GroupBox6",               "Boletim Ocorrência",           boxed()).to(d->GroupBox6).column({
                speedButton("SpeedButton8",     "Adiciona",                     boxed()).to(d->SpeedButton8),
                speedButton("SpeedButton9",     "Exclui",                       boxed()).to(d->SpeedButton9),
            }, -1),
            groupBox("GRB_RegraFinanceira",     "Regra Financeira",             boxed()).to(d->GRB_RegraFinanceira).column({}, -1),
            groupBox("gbOrdemAbastecimento",    "Ordens de Abastecimento",      boxed()).to(d->gbOrdemAbastecimento).column({}, -1),
            groupBox("grbContratoDespesas",     "Contrato de Despesas",         boxed()).to(d->grbContratoDespesas).column({}, -1),
            groupBox("gbCartaFrete",            "Carta Frete",                  boxed()).to(d->gbCartaFrete).column({}, -1),
            groupBox("groupOrdemCompraAnimais", "Ordens de Compra de Animais",  boxed()).to(d->groupOrdemCompraAnimais).column({}, -1),
            groupBox("grpRecepcaoFisica",       "Recepção Física",              boxed()).to(d->grpRecepcaoFisica).column({}, -1),
            panel   ("PnlContaCorrente",                                        boxed()).to(d->PnlContaCorrente),
            panel   ("Pnl_FechamentoComissaEntidade",                           boxed()).to(d->Pnl_FechamentoComissaEntidade)
                .then([this](Panel& p) { d->Lb_ComissaoEntidade = new Label(&p, QStringLiteral("Lb_ComissaoEntidade")); }),
            spring(1),
        }),
    });
}

// The close, divergence and protocol buttons on the tool bar, their menu entries and the status.
void TF_Nota_Entrada_Detalhe_Novo::MontaBarra()
{
    using namespace platform::ui;
    d->b_conferir_nota = BotaoBarra(barra(), QStringLiteral("b_conferir_nota"), textoFechar, QStringLiteral("Fecha/Reabre a Nota"));
    d->b_baixar = BotaoBarra(barra(), QStringLiteral("b_baixar"), QStringLiteral("&Baixar Divergências"),
                          QStringLiteral("Baixa as divergências da nota"));
    d->b_reabrir = BotaoBarra(barra(), QStringLiteral("b_reabrir"), QStringLiteral("Rea&brir Divergências"),
                           QStringLiteral("Liberar alteração nota"));
    // The two buttons exclude each other: b_baixar is enabled by the status only while b_reabrir
    // is off. Both start off, until the status of an invoice is known.
    d->b_reabrir->setEnabled(false);
    d->b_baixar->setEnabled(false);
    d->b_EnviarAnalise = BotaoBarra(barra(), QStringLiteral("b_EnviarAnalise"), QStringLiteral("Enviar p/ Análise"), QString());
    d->b_protocolo = BotaoBarra(barra(), QStringLiteral("b_protocolo"), QStringLiteral("&Protocolo"), QString());
    // Each entry mirrors a button. The methods that change a button's state or caption change its
    // entry next to it, and a new rule has to do the same.
    d->FecharNota1 = ItemMenu(this, PopupMenu1(), QStringLiteral("FecharNota1"), QStringLiteral("Fechar Nota"), QKeySequence());
    d->BaixarDivergencias1 =
        ItemMenu(this, PopupMenu1(), QStringLiteral("BaixarDivergencias1"), QStringLiteral("Baixar Divergências"), QKeySequence());
    d->ReabrirDivergencias1 = ItemMenu(this, PopupMenu1(), QStringLiteral("ReabrirDivergencias1"),
                                    QStringLiteral("Reabrir Divergências"), QKeySequence());
    d->Protocolo1 = ItemMenu(this, PopupMenu1(), QStringLiteral("Protocolo1"), QStringLiteral("Protocolo"), QKeySequence());
    // The status the invoice is in, read from its row: closing, reopening and settling show
    // where they left it.
    {
        auto* rotuloSituacao = new Label(barra().ToolBar1, QStringLiteral("lbSituacaoNota"), QStringLiteral("Situação:"));
        auto* situacao = new DBText(barra().ToolBar1, QStringLiteral("DBTextSituacao"));
        situacao->setDataSource(m_lista);
        situacao->setDataField(QStringLiteral("DESCRICAO_SITUACAO"));
        QFont negrito = situacao->font();
        negrito.setBold(true);
        situacao->setFont(negrito);
        barra().ToolBar1->layout()->addWidget(rotuloSituacao);
        barra().ToolBar1->layout()->addWidget(situacao);
    }
}

// The main tabs, each filled by its feature, and the lower transport, accounting and energy tabs.
void TF_Nota_Entrada_Detalhe_Novo::MontaAbas()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // Pages are added in the order they appear. The main tabs are appended before the lower panel,
    // so they stand between the header and it.
    auto* raiz = static_cast<QVBoxLayout*>(Cliente()->layout());
    // main tabs: each feature fills its own page
    d->PageControl1 = new PageControl(Cliente(), QStringLiteral("PageControl1"));
    d->TabSheetItens = d->PageControl1->addPage(QStringLiteral("TabSheetItens"), QStringLiteral("I&tens"));
    d->TabSheetImpostos = d->PageControl1->addPage(QStringLiteral("TabSheetImpostos"), QStringLiteral("Imp&ostos"));
    d->TabSheetFrete = d->PageControl1->addPage(QStringLiteral("TabSheetFrete"), QStringLiteral("Rateio de Frete"));
    d->TabSheetCusto = d->PageControl1->addPage(QStringLiteral("TabSheetCusto"), QStringLiteral("Fin&anceiro"));
    d->TabSheetEquipamento = d->PageControl1->addPage(QStringLiteral("TabSheetEquipamento"), QStringLiteral("Histórico do Bem"));
    d->TabInvoice = d->PageControl1->addPage(QStringLiteral("TabInvoice"), QStringLiteral("Invoices"));
    d->tsDocumentosRelacionados =
        d->PageControl1->addPage(QStringLiteral("tsDocumentosRelacionados"), QStringLiteral("Documentos Relacionados"));
    d->tabAnexos = d->PageControl1->addPage(QStringLiteral("tabAnexos"), QStringLiteral("Anexos"));
    d->TabSheetConferencia = d->PageControl1->addPage(QStringLiteral("TabSheetConferencia"), QStringLiteral("Conferência"));
    // Each page needs its layout before content is added: the builders below ask the taxes and
    // financial pages for theirs, and a page without one would hand them null.
    for (TabSheet* t : {d->TabSheetItens, d->TabSheetImpostos, d->TabSheetFrete, d->TabSheetCusto, d->TabSheetEquipamento, d->TabInvoice,
                        d->tsDocumentosRelacionados, d->tabAnexos, d->TabSheetConferencia})
        new QVBoxLayout(t);
    d->pgcConferencia = new PageControl(d->TabSheetConferencia, QStringLiteral("pgcConferencia"));
    d->pgcConferencia->addPage(QStringLiteral("tbsDivergenciaNota"), QStringLiteral("Divergências Nota"));
    d->pgcConferencia->addPage(QStringLiteral("tbsDivergenciaCompra"), QStringLiteral("Divergências Compra"));
    d->pgcConferencia->addPage(QStringLiteral("tbsDivergenciaResolvida"), QStringLiteral("Divergências Resolvidas"));
    d->TabSheetConferencia->layout()->addWidget(d->pgcConferencia);
    // taxes tab: the operation code of the tax processing; the tax rows join with their tab
    FormBuilder(d->TabSheetImpostos, d->TabSheetImpostos->layout()).add({
        groupBox("GrIcmsIpi",           " ICMS/IPI/PIS/COFINS/ISS ",          boxed()).to(d->GrIcmsIpi).row({
            label      ("lbNatureza",   "Natureza Operação",                   boxed()),
            combo      ("Edit1",                                          0,   boxed()).to(d->Edit1).then([](ComboBox& c) {
                c.setEditable(true);
                // The entry "0" stands for no code chosen: Edit1Exit keeps "Processar" off for it.
                // PreencheNaturezas replaces the list with the invoice's own codes.
                c.addItem(QStringLiteral("0"));
                c.setFixedWidth(90);   // once editable, so that its edit takes the width
            }),
            search     ("SpeedButton1",                                        boxed()).to(d->SpeedButton1),
            label      ("Label32",      "",                                    boxed(1)).to(d->Label32),
            button     ("b_gera_tributacao", "Processar",                           boxed()).to(d->b_gera_tributacao).disabled(),
        }, -1),
        groupBox("GrOutrosImpostos",    "Outros Impostos",                     boxed()).to(d->GrOutrosImpostos).column({}, -1),
    });
    FormBuilder(d->TabSheetCusto, d->TabSheetCusto->layout()).add({
        panel   ("pnDistribuicaoFinanceiraTopo",                               boxed()).to(d->pnDistribuicaoFinanceiraTopo),
        groupBox("GrCusto",             "Distribuição Financeira",             boxed()).to(d->GrCusto).column({}, -1),
    });
    // Stretch 1 gives the main tabs the height that the header and the lower tabs leave.
    raiz->addWidget(d->PageControl1, 1);

    // lower tabs: transport, accounting, energy
    d->pnlPageControl2 = new Panel(Cliente(), QStringLiteral("pnlPageControl2"));
    auto* inferior = new QVBoxLayout(d->pnlPageControl2);
    inferior->setContentsMargins(0, 0, 0, 0);
    d->PageControl2 = new PageControl(d->pnlPageControl2, QStringLiteral("PageControl2"));
    inferior->addWidget(d->PageControl2);
    d->tbsTransporte = d->PageControl2->addPage(QStringLiteral("tbsTransporte"), QStringLiteral("Transporte"));
    d->tbsContabil = d->PageControl2->addPage(QStringLiteral("tbsContabil"), QStringLiteral("Contábil"));
    d->tbsEnergia = d->PageControl2->addPage(QStringLiteral("tbsEnergia"), QStringLiteral("Energia"));
    FormBuilder(d->tbsTransporte, new QHBoxLayout(d->tbsTransporte), m_lista).add({
        panel("PnlTransporte",                                                 boxed()).to(d->PnlTransporte).row({
            label ("lbPlaca",             "Placa",                             boxed()),
            dbEdit("DBEdit14",            "PLACA_VEICULO",               80,   boxed()).to(d->DBEdit14),
            label ("lbOrigemFrete",       "Município Origem",                  boxed()),
            dbEdit("DBEdit19",            "ORIGEM_FRETE",                70,   boxed()).to(d->DBEdit19),
            search("btnCidadeOrigem",                                          boxed()).to(d->btnCidadeOrigem),
            dbText("DBTextCidadeOrigem",  "CIDADE_ORIGEM_FRETE",               boxed()),
            label ("lbDestinoFrete",      "Município Destino",                 boxed()),
            dbEdit("DBEdit22",            "DESTINO_FRETE",               70,   boxed()).to(d->DBEdit22),
            search("btnCidadeDestino",                                         boxed()).to(d->btnCidadeDestino),
            dbText("DBTextCidadeDestino", "CIDADE_DESTINO_FRETE",              boxed()),
        }, -1),
        panel("PnlQuantVol",                                                   boxed()).to(d->PnlQuantVol),
    });
    FormBuilder(d->tbsContabil, new QHBoxLayout(d->tbsContabil), m_lista).add({
        label ("L_Empenho",               "Empenho",                           boxed()).to(d->L_Empenho),
        dbEdit("DBEdit23",                "CODIGO_EMPENHO",               0,   boxed()).to(d->DBEdit23),
        search("b_empenho",                                                    boxed()).to(d->b_empenho),
        label ("lbObjetoCusto",           "Código Objeto Custo",               boxed()),
        dbEdit("DBEdit24",                "CODIGO_OBJETO_CUSTO",          0,   boxed()).to(d->DBEdit24),
        search("b_objeto_custo",                                               boxed()).to(d->b_objeto_custo),
        dbText("DBTextObjetoCusto",       "DESCRICAO_OBJETO_CUSTO",            boxed(1)),
    });
    new QHBoxLayout(d->tbsEnergia);
    raiz->addWidget(d->pnlPageControl2);
}

void TF_Nota_Entrada_Detalhe_Novo::LigaEventos()
{
    using platform::ui::firewall;
    // Connects a button to a method of this class. The slot has the editor as its context, so Qt
    // drops the connection when the editor is destroyed.
    auto clique = [this](QAbstractButton* b, void (TF_Nota_Entrada_Detalhe_Novo::*h)()) {
        connect(b, &QAbstractButton::clicked, this, [this, h] { firewall([&] { (this->*h)(); }); });
    };
    clique(d->b_empresa, &TF_Nota_Entrada_Detalhe_Novo::b_empresaClick);
    clique(d->b_fornecedor, &TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick);
    clique(d->b_categoria, &TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick);
    clique(d->b_NF_Origem, &TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick);
    clique(d->SpeedButton1, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click);
    clique(d->b_solicitante, &TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick);
    clique(d->b_moeda, &TF_Nota_Entrada_Detalhe_Novo::b_moedaClick);
    clique(d->b_propriedade, &TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick);
    clique(d->SpeedButton7, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click);
    clique(d->SpeedButton5, &TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click);
    clique(d->btnCidadeOrigem, &TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick);
    clique(d->btnCidadeDestino, &TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick);
    // Ties each edit to the button whose search fills it. b_fornecedor serves both the code and
    // the CNPJ, and b_NF_Origem both the number and the series of the origin invoice.
    d->DBEdit11->setSearchButton(d->b_solicitante);
    d->DBEdit31->setSearchButton(d->b_moeda);
    d->DBEdit32->setSearchButton(d->b_propriedade);
    d->DBEdit16->setSearchButton(d->SpeedButton7);
    d->DBEdit19->setSearchButton(d->btnCidadeOrigem);
    d->DBEdit22->setSearchButton(d->btnCidadeDestino);
    d->DBEdit5->setSearchButton(d->b_empresa);
    d->DBEdit1->setSearchButton(d->b_fornecedor);
    d->DBEdtCNPJPessoa->setSearchButton(d->b_fornecedor);
    d->DBEdit28->setSearchButton(d->b_categoria);
    d->dbNFOrigem->setSearchButton(d->b_NF_Origem);
    d->dbSerieOrigem->setSearchButton(d->b_NF_Origem);
    d->DBEdit5->OnExit = [this] { DBEdit5Exit(); };
    d->DBEdit1->OnEnter = [this] { DBEdit1Enter(); };
    d->DBEdtCNPJPessoa->OnEnter = [this] {
        // The CNPJ is kept before anything is typed over it: the exit compares with it to see a
        // change and puts it back when the typed one is invalid.
        d->m_cnpjAoEntrar = d->DBEdtCNPJPessoa->field() ? d->DBEdtCNPJPessoa->field()->asString().trimmed() : QString();
        DBEdit1Enter();
    };
    d->DBEdit1->OnChange = [this] { DBEdit1Change(); };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    d->DBEdtCNPJPessoa->OnExit = [this] { DBEdtCNPJPessoaExit(); };
    d->DBEdit7->OnEnter = [this] { DBEdit7Enter(); };
    d->DBEdit7->OnExit = [this] { DBEdit7Exit(); };
    d->DBEdit29->OnExit = [this] { DBEdit29Exit(); };
    d->DBEdit26->OnExit = [this] { DBEdit29Exit(); };   // the ICMS substitution enters the total as the services do
    d->DBEdit8->OnExit = [this] { DBEdit8Exit(); };
    d->DBEdit6->OnExit = [this] { DBEdit6Exit(); };
    d->DBEdit27->OnExit = [this] { DBEdit27Exit(); };
    d->DBEdit9->OnEnter = [this] { DBEdit9Enter(); };
    d->DBEdit9->OnExit = [this] { DBEdit9Exit(); };
    d->DBEdit3->OnExit = [this] { DBEdit3Exit(); };
    d->DBDateEdit1->OnExit = [this] { DBDateEdit1Exit(); };
    d->DBDateEdit1->OnCloseUp = [this] { DBDateEdit1PropertiesCloseUp(); };
    d->DBDateEdit1->OnEnter = [this] { DBDateEdit1Enter(); };
    d->dbDataEmissao->OnEnter = [this] { dbDataEmissaoEnter(); };
    d->DBEdit10->OnEnter = [this] { DBEdit10Enter(); };
    d->DBEdit31->OnExit = [this] { DBEdit31Exit(); };
    // Leaving the category edit itself goes on to the party (its code, then its CNPJ) and the
    // invoice's number.
    d->DBEdit28->OnExit = [this] {
        // The move of the focus stays in this handler and out of DBEdit28Exit, because the
        // category search and PreparaNota call that method too and must not lose their own focus.
        // The rules run first, since they decide which of the edits below can take the focus.
        DBEdit28Exit();
        for (QWidget* w : {static_cast<QWidget*>(d->DBEdit1), static_cast<QWidget*>(d->DBEdtCNPJPessoa), static_cast<QWidget*>(d->DBEdit4),
                           static_cast<QWidget*>(d->DBEdit25), static_cast<QWidget*>(d->DBEdit30),
                           static_cast<QWidget*>(d->dbNFOrigem), static_cast<QWidget*>(d->dbSerieOrigem)})
            if (ui::canFocus(w)) {
                ui::focusControl(w);
                break;
            }
    };
    d->DBEdtModeloDocumento->OnExit = [this] { DBEdtModeloDocumentoExit(); };
    d->DBEdit11->OnExit = [this] { DBEdit11Exit(); };
    d->DBEdit19->OnExit = [this] { DBEdit19Exit(); };
    d->DBEdit22->OnExit = [this] { DBEdit22Exit(); };
    d->DBEdit23->OnExit = [this] { DBEdit23Exit(); };
    d->DBEdit24->OnExit = [this] { DBEdit24Exit(); };
    d->DBEdit32->OnExit = [this] { DBEdit32Exit(); };
    d->DBEdit16->OnExit = [this] { DBEdit16Exit(); };
    // Picking an entry and leaving the box both end in Edit1Exit, so one choice can run it twice;
    // it has to give the same result when repeated.
    connect(d->Edit1, &QComboBox::activated, this, [this] { platform::ui::firewall([&] { Edit1Exit(); }); });
    d->Edit1->installEventFilter(new SaidaDaNaturezaOperacao(d->Edit1, [this] { Edit1Exit(); }));
    platform::ui::connectSearchKey(d->Edit1, d->SpeedButton1);
    // The placeholders lie in front of the empty party edits: a click reaches the real edit.
    for (QWidget* w : {static_cast<QWidget*>(d->edtCodTransparente), static_cast<QWidget*>(d->edtCNPJTransparente)}) {
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        w->setFocusPolicy(Qt::NoFocus);
    }
    d->PageControl1->OnChange = [this] { PageControl1Change(); };
}

// ---------------------------------------------------------------- helpers of the header

namespace {

// The list's settings as they stand; the defaults for an editor no list owns.
ParametrosListaNotas parametrosListaDoEditor(const TF_Nota_Entrada_Detalhe_Novo& e)
{
    return e.ParametrosLista ? e.ParametrosLista() : ParametrosListaNotas{};
}

// A row being inserted counts as editing too. Places that compare state() with Edit instead mean a
// stored row and leave a new one out.
bool emEdicao(db::Dataset* d) { return d && d->isEditing(); }
bool emInsercao(db::Dataset* d) { return d && d->state() == db::DatasetState::Insert; }

// Enabled state and background go together, so that a locked edit is seen as locked.
void pinta(QWidget* w, bool habilitado)
{
    w->setEnabled(habilitado);
    ui::setBackground(w, habilitado ? corJanela : corMenu);
}

// The key-table entries of the editor's searches (korva.clausula_in).
constexpr int chavePesquisaEditor = 1810;

// The party columns of the header, kept aside by a lookup so that a code or CNPJ that finds
// nobody leaves the row as it was.
const char* const colunasParte[] = {
    "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "CGC_FORNECEDOR", "CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE",
    "CGC_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR", "ID_CONTRATO",
    "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA", "ID_ENTIDADE"};

// A copy of the party columns as they stood when the object was made. Columns the dataset does not
// have are skipped when reading and when writing back; restaura writes fields, so the row must
// still be in edit.
struct ParteGuardada {
    QVariantMap valores;
    explicit ParteGuardada(db::Dataset* h)
    {
        for (const char* c : colunasParte)
            if (const db::Field* f = campo(h, c))
                valores.insert(QString::fromLatin1(c), f->value());
    }
    void restaura(db::Dataset* h) const
    {
        for (auto i = valores.begin(); i != valores.end(); ++i)
            if (db::Field* f = h->findField(i.key()))
                f->setValue(i.value());
    }
};

// The operation-nature box lists the invoice's distinct operations of its tax rows and shows
// the first; without any, the operation's description is cleared.
void PreencheNaturezas(TF_Nota_Entrada_Detalhe_Novo& e)
{
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT DISTINCT CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"
        " AND CODIGO_NATUREZA_OPERACAO IS NOT NULL ORDER BY CODIGO_NATUREZA_OPERACAO"));
    q->bind(0, numero(e.Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA"));
    q->execute();
    QStringList codigos;
    while (q->next())
        codigos << q->asString(0);
    q.reset();
    // Clearing also removes the initial "0", so an invoice without operations shows an empty box.
    // Setting the index from code does not emit activated, so Edit1Exit does not run from here.
    e.component<platform::ui::ComboBox>("Edit1")->clear();
    e.component<platform::ui::ComboBox>("Edit1")->addItems(codigos);
    if (codigos.isEmpty())
        e.component<platform::ui::Label>("Label32")->clear();
    else
        e.component<platform::ui::ComboBox>("Edit1")->setCurrentIndex(0);
}

// An invoice of origin 'R' takes no titles or items added or deleted here (its title grid
// stays enabled); after the tabs set their buttons, at show and at every tab change.
void DesabilitaPorNome(TF_Nota_Entrada_Detalhe_Novo& e, std::initializer_list<const char*> nomes)
{
    // A name that is not found is passed over without a message, because the controls named belong
    // to feature tabs that may not be there.
    for (const char* nome : nomes) {
        if (auto* w = e.findChild<QWidget*>(QString::fromLatin1(nome)))
            w->setEnabled(false);
        else if (auto* a = e.findChild<QAction*>(QString::fromLatin1(nome), Qt::FindDirectChildrenOnly))
            a->setEnabled(false);   // the window's own menu items (a sub-dialog may use the same names)
    }
}

// An imported invoice (not being inserted) takes no item by hand; its IPI value stays
// editable until it is closed, cancelled, denied or sent for analysis.
void AplicaNotaImportada(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    // Runs after the tabs have set their buttons and at the end of ativaDesativaTela; called
    // earlier, its locks would be overwritten by those steps.
    if (numero(h, "IMPORTADA") != 1 || emInsercao(h))
        return;
    // The orders the document brought stay as they came (the buttons are described as
    // doing nothing; they are off instead of doing nothing when clicked).
    DesabilitaPorNome(e, {"b_add_item", "b_add_ordem", "b_exclui_ordem", "btnAdicionaOc", "btnExcluiOc"});
    const QString situacao = texto(h, "SITUACAO");
    if (!QStringList{"C", "F", "O", "R"}.contains(situacao)) {
        e.component<platform::ui::DBEdit>("DBEdit27")->setEnabled(true);
        // Both marks have to be lifted: an enabled edit that is still read only would take the
        // focus but no typing.
        ui::setReadOnly(e.component<platform::ui::DBEdit>("DBEdit27"), false);
    }
}

void AplicaOrigemRecebida(TF_Nota_Entrada_Detalhe_Novo& e)
{
    if (texto(e.Cabecalho(), "ORIGEM") != QLatin1String("R"))
        return;
    DesabilitaPorNome(e, {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento", "Adiciona2", "Modifica2",
                          "Exclui2", "b_add_item", "b_exclui_item"});
}

// The places of the document edit DBEdit25 and the complement number DBEdit30 on the
// header's number row: the first of the two stands right after the number and comes first
// in the tab order.
void OrdenaDocumentoEComplemento(TF_Nota_Entrada_Detalhe_Novo& e, bool documentoPrimeiro)
{
    auto* g = qobject_cast<QGridLayout*>(e.component<platform::ui::Panel>("pnTopoEsquerdo")->layout());
    if (!g)
        return;
    int linha = 0, coluna = 0, linhas = 0, colunas = 0;
    // The places are taken from the number edit, not written as constants. With DBEdit4 in row 3,
    // column 5, the first edit goes to column 6 and the second to column 8; column 7 keeps the
    // label of the complement number between them.
    g->getItemPosition(g->indexOf(e.component<platform::ui::DBEdit>("DBEdit4")), &linha, &coluna, &linhas, &colunas);
    QWidget* primeiro = documentoPrimeiro ? static_cast<QWidget*>(e.component<platform::ui::DBEdit>("DBEdit25")) : static_cast<QWidget*>(e.component<platform::ui::DBEdit>("DBEdit30"));
    QWidget* segundo = documentoPrimeiro ? static_cast<QWidget*>(e.component<platform::ui::DBEdit>("DBEdit30")) : static_cast<QWidget*>(e.component<platform::ui::DBEdit>("DBEdit25"));
    // Both edits leave the grid before either is placed again, so the method can be repeated at
    // each show without two entries for one widget. removeWidget takes a widget out of the layout
    // and does not delete it.
    g->removeWidget(primeiro);
    g->removeWidget(segundo);
    g->addWidget(primeiro, linha, coluna + 1);
    g->addWidget(segundo, linha, coluna + 3);
    QWidget::setTabOrder(e.component<platform::ui::DBEdit>("DBEdit4"), primeiro);
    QWidget::setTabOrder(primeiro, segundo);
}

// The access key is typed only for an electronic document model of an invoice the company
// does not number itself.
void ExibeChaveAcesso(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    // A row without a model finds no record, and a blank answer counts as not electronic, so the
    // key stays locked.
    const QVariant eletronico = db::mainConnection().scalar(
        QStringLiteral("SELECT ELETRONICO FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = :1"),
        {valor(h, "ID_MODELO_DOCUMENTO_EFD")});
    pinta(e.component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe"),
          numero(h, "IMPRIME_NOTA") == 0 && !platform::db::isBlank(eletronico) && eletronico.toInt() == 1);
}

} // namespace

// The editor's own main table comes first, else the dataset of the list's data source. Both may be
// missing, and then the result is null; callers that can run before an invoice is open test for
// it.
db::Dataset* TF_Nota_Entrada_Detalhe_Novo::Cabecalho() const
{
    if (MainTable())
        return MainTable();
    return m_lista ? m_lista->dataset() : nullptr;
}

QString TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(double sequencial_nota)
{
    const QVariant s = db::mainConnection().scalar(QStringLiteral("SELECT NFE.SITUACAO FROM KORVA_MAT.NOTA_ENTRADA N"
                                                       " JOIN KORVA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
                                                       " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"),
                                        {sequencial_nota});
    // "D" also stands for an invoice without an electronic document: the join finds no row and the
    // answer is empty.
    return s.isValid() && !s.isNull() ? s.toString() : QStringLiteral("D");
}

// True while the status is not a closed one.
bool TF_Nota_Entrada_Detalhe_Novo::ConferirFecha() const { return !NotaFechada(texto(Cabecalho(), "SITUACAO")); }

void TF_Nota_Entrada_Detalhe_Novo::CompletaEstadoGravacao(EstadoGravacao& e) const
{
    e.ErroChaveAcessoSefaz = d->ErroChaveAcessoSefaz;
    e.vNFE_Produtor_Rural = d->vNFE_Produtor_Rural;
    e.plano_contas_unificado = d->plano_contas_unificado;
    e.contrato_despesa = d->contrato_despesa;
    e.valida_ordem_compra_animais = d->valida_ordem_compra_animais;
    // SITUACAO_NOTA decides when it is filled; an empty one falls back to SITUACAO.
    e.notaFechada = NotaFechada(texto(Cabecalho(), "SITUACAO_NOTA").isEmpty() ? texto(Cabecalho(), "SITUACAO")
                                                                                : texto(Cabecalho(), "SITUACAO_NOTA"));
    e.codigoEmitente = d->DBEdit1->text();
    e.rotuloEmitente = d->Label1->text();
    e.editorVisivel = isVisible();
    e.chaveHabilitada = ui::enabledFlag(d->DBEdit_ChaveAcessoNFe);
    // These two are handed over as functions, not values, so their queries run when a check asks
    // for them and not before each save.
    e.numeroNFe = [](double empresa, const QString& tipo) { return NumeroNFe(empresa, tipo); };
    e.situacaoNfe = [](double sequencial) { return retornaSituacaoNfe(sequencial); };
    // The checks only move the focus through it, which a const method could not do. The callback
    // keeps this pointer, so the state must not be used after the editor is gone.
    auto* self = const_cast<TF_Nota_Entrada_Detalhe_Novo*>(this);
    e.foca = [self](const QString& nome) {
        // For the document model the items page is brought to the front before the focus is moved.
        // A name that finds no control, or one that cannot take the focus, is ignored.
        if (nome == QLatin1String("DBEdtModeloDocumento"))
            self->d->PageControl1->setActivePage(self->d->TabSheetItens);
        if (auto* w = self->findChild<QWidget*>(nome); w && ui::canFocus(w))
            ui::focusControl(w);
    };
}

// Tells each tab that the stored items changed. vSelecao is true for the duration, and the guard's
// destructor sets it back to false even when a tab throws, so the flag cannot stay set.
void TF_Nota_Entrada_Detalhe_Novo::ReabreItens()
{
    struct Selecao {
        bool& v;
        explicit Selecao(bool& f) : v(f) { v = true; }
        ~Selecao() { v = false; }
    } selecao(d->vSelecao);
    for (const auto& a : m_abas)
        a->ItensAlterados();
}

// Decides whether company papers can still change identity: one tab that says so is enough, and
// the stored items and titles are counted after that. A row without a key (0) has nothing stored,
// so the counts are skipped.
bool TF_Nota_Entrada_Detalhe_Novo::NotaTemItensOuTitulos() const
{
    for (const auto& a : m_abas)
        if (a->FixaIdentidade())
            return true;
    const double nota = numero(Cabecalho(), "SEQUENCIAL_NOTA_ENTRADA");
    if (nota == 0)
        return false;
    // The table names are literals of this list and may be put into the text; the key is bound.
    for (const char* tabela : {"KORVA_MAT.ITEM_ENTRADA", "KORVA_FIN.TITULO_PAGAR"})
        if (db::mainConnection()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA = :1")
                            .arg(QLatin1String(tabela)),
                        {nota})
                .toLongLong()
            > 0)
            return true;
    return false;
}

// ---------------------------------------------------------------- life cycle

void TF_Nota_Entrada_Detalhe_Novo::FormCreate()
{
    TF_DetailGridComum::FormCreate();
    d->LblResultadoSefaz->clear();
    // The tabs are built after the controls because each factory receives the finished editor. A
    // factory may return null, and the editor then goes without that tab.
    for (const FabricaAba& f : fabricas())
        if (auto aba = f(*this))
            m_abas.push_back(std::move(aba));
    d->tamanho_form = 0;
    d->codigo_fornecedor_pesquisa_lupa = 0;
    // Half the height the page has at creation is kept for the distribution, however much the
    // other parts of the page ask for.
    d->GrCusto->setMinimumHeight(d->TabSheetCusto->height() / 2);
}

// The tabs were built on this editor's controls, so they go first, while those controls still
// exist.
void TF_Nota_Entrada_Detalhe_Novo::FormDestroy() { m_abas.clear(); }

void TF_Nota_Entrada_Detalhe_Novo::FormShow()
{
    TF_DetailGridComum::FormShow();
    // The preparation is a method of its own so that an editor that is never shown can be brought
    // to the same state through nota_entrada::PreparaNota.
    PreparaNota();
}

// Brings the window to the current row of the dataset. The steps build on one another: reset,
// settings, category rules, locks, values for later comparison and, last, the tabs. It can be
// called again for another row; without an open dataset it leaves the window as it is.
void TF_Nota_Entrada_Detalhe_Novo::PreparaNota()
{
    db::Dataset* h = Cabecalho();
    if (!h || !h->active())
        return;
    // The reset has to come before the category's rules, which fill several of the fields it
    // clears, such as vObrigatorioTituloPagar and utilizaQuantidadeCaixa. After them it would wipe
    // their result.
    IniciaEstadoDaNota(*h);
    AplicaConfiguracoesDoCabecalho(*h);
    // The category's rules run as if its edit had been left. They come before the focus is placed,
    // because they show, hide and enable the fields it could go to.
    DBEdit28Exit();
    const bool insere = emInsercao(h);
    FocaPrimeiroCampo(insere);
    // Read after the category's rules and passed on, so that the steps below judge the same
    // status.
    const QString situacao = texto(h, "SITUACAO");
    AtualizaBotoesDaSituacao(*h, situacao);
    AplicaDistribuicaoEPlanoContas(*h, insere);
    LeRegrasDaCategoria(*h);
    AplicaPaineisContaCorrente();
    // Runs once the rules above have had their turn at the row, so the amounts kept for comparison
    // are those the user starts from.
    GuardaValoresDaNota(*h);
    MostraEstadoDaNota(*h, situacao);
    // The tabs come last because they set their own buttons; the locks laid over them then have
    // the final say.
    MostraAbasDaNota(*h, situacao, insere);
}

// Window state of a new show, the invoice's own settings and the first tabs.
void TF_Nota_Entrada_Detalhe_Novo::IniciaEstadoDaNota(db::Dataset& cabecalho)
{
    db::Dataset* h = &cabecalho;
    d->V_Carrega_CPF_CNPJ = false;
    // The flag is added to the present state, which leaves the other window states alone.
    setWindowState(windowState() | Qt::WindowMaximized);
    d->v_credito_icms_ativo_permanente = 0;
    d->nao_gravou_detalhe = false;
    d->v_larguracoluna = 193;
    d->utiliza_registroc100 = d->vObrigatorioTituloPagar = d->vRealizaApontamentoRetornoNotaRemessa = 0;
    // The code in the row counts as already looked up: leaving the party edit without a change
    // starts no query.
    d->vCGCFornecedorold = texto(h, "CODIGO_FORNECEDOR");
    // A divergence met for one invoice does not carry over to the next one shown.
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    // The exception is the invoice an automatic import has just handed over: its divergence was
    // found before this show and still has to open the checking tab.
    if (nota != d->m_ultimaNota && !(ModoImportacaoAutomatica() && nota == d->SequenceNotaEntradaImportacao))
        d->encontrouDivergencia = false;
    d->m_ultimaNota = nota;
    d->quebraPeso = d->utilizaQuantidadeCaixa = d->vNFE_Produtor_Rural = 0;
    // Recorded once per show. A later save does not touch it, so the entry date of an invoice
    // typed just now stays open until the next show.
    d->auxT = emInsercao(h) ? 0 : 1;
    // With both old codes equal to the row, the first exit of a party edit does not take the party
    // for changed and leaves the carrier alone.
    d->v_codigo_cliente_old = numero(h, "CODIGO_CLIENTE");
    d->v_codigo_fornecedor_old = numero(h, "CODIGO_FORNECEDOR");
    d->GERAR_ITEM_ENTRADA = LeConfiguracao(QStringLiteral("GERAR_ITEM_ENTRADA")).toInt();
    // The mask belongs to the company of the invoice. It is only kept here; LocalizaFornecedor
    // applies it when the supplier's entity asks for a masked number.
    d->m_mascaraNumero = db::mainConnection()
                          .scalar(QStringLiteral("SELECT MASCARA_NUMERO_DOCUMENTO FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS"
                                                 " WHERE CODIGO_EMPRESA = :1"),
                                  {numero(h, "CODIGO_EMPRESA")})
                          .toString();
    AplicaModeloEnergia();
    d->PageControl1->setActivePage(d->TabSheetItens);
    d->pgcConferencia->setActivePageIndex(0);
}

// Settings that shape the header.
void TF_Nota_Entrada_Detalhe_Novo::AplicaConfiguracoesDoCabecalho(db::Dataset& cabecalho)
{
    db::Dataset* h = &cabecalho;
    // Two settings decide between the document edit and the complement number. With the complement
    // on and the document off, DBEdit30 shows, its label does not, and OrdenaDocumentoEComplemento
    // puts the edit in column 6, right after the number.
    const bool complemento = LeConfiguracao(QStringLiteral("VISUALIZA_NUMERO_COMPLEMENTO")).toInt() == 1;
    d->DBEdit30->setVisible(complemento);
    d->Label29->setVisible(complemento);
    const bool documento = LeConfiguracao(QStringLiteral("DOCUMENTO_NOTA_ENTRADA")).toInt() == 1;
    d->DBEdit25->setVisible(documento);
    if (!documento)
        d->Label29->setVisible(false);
    OrdenaDocumentoEComplemento(*this, documento);
    d->tbsContabil->setTabVisible(LeConfiguracao(QStringLiteral("UTILIZA_OBJETO_CUSTO_ENTRADA")).toInt() == 1);
    // Invoices of origin 'R' keep their purchase orders
    d->GroupBox1->setEnabled(texto(h, "ORIGEM") != QLatin1String("R"));
}

// The category and currency open only on a new invoice; the focus on its first open field,
// else on the number.
void TF_Nota_Entrada_Detalhe_Novo::FocaPrimeiroCampo(bool insere)
{
    // The locks are set before the focus is chosen, as an edit that is about to be disabled would
    // otherwise be picked.
    for (QWidget* w : {static_cast<QWidget*>(d->DBEdit28), static_cast<QWidget*>(d->DBEdit31)})
        pinta(w, insere);
    d->b_categoria->setEnabled(insere);
    d->b_moeda->setEnabled(insere);
    if (insere) {
        for (QWidget* w : {static_cast<QWidget*>(d->DBEdit28), static_cast<QWidget*>(d->DBEdtCNPJPessoa),
                           static_cast<QWidget*>(d->DBEdit4), static_cast<QWidget*>(d->DBEdit25), static_cast<QWidget*>(d->DBEdit30),
                           static_cast<QWidget*>(d->dbNFOrigem), static_cast<QWidget*>(d->dbSerieOrigem)})
            if (ui::canFocus(w)) {
                ui::focusControl(w);
                break;
            }
    } else if (ui::canFocus(d->DBEdit4)) {
        ui::focusControl(d->DBEdit4);
    } else {
        d->PageControl1->setFocus();   // the "I&tens" tab, active already
    }
}

// Divergence, close and protocol buttons.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaBotoesDaSituacao(db::Dataset& cabecalho, const QString& situacao)
{
    db::Dataset* h = &cabecalho;
    const TravaSituacao trava = TravaDaSituacao(situacao);
    // The divergences can be settled when the status allows it and reopening is not on offer;
    // ativaDesativaTela applies the same rule, so both places change together.
    d->b_baixar->setEnabled(trava.baixarHabilitado && !d->b_reabrir->isEnabled());
    d->BaixarDivergencias1->setEnabled(trava.baixarHabilitado);
    d->ReabrirDivergencias1->setEnabled(false);
    d->b_conferir_nota->setEnabled(!(situacao == QLatin1String("C") || situacao == QLatin1String("R")));
    d->b_protocolo->setEnabled(trava.protocoloHabilitado);
    d->Protocolo1->setEnabled(trava.protocoloHabilitado);
    // A row being inserted leaves numero_antigo as it was; for a stored row it holds the number
    // before the user changes it.
    if (h->state() == db::DatasetState::Edit)
        d->numero_antigo = numero(h, "NOTA_ENTRADA");
}

// Cost distribution by the settings' start date; unified chart of accounts; the accounts the
// related documents leave open.
void TF_Nota_Entrada_Detalhe_Novo::AplicaDistribuicaoEPlanoContas(db::Dataset& cabecalho, bool insere)
{
    db::Dataset* h = &cabecalho;
    EstadoCategoria estado = EstadoDaCategoria();
    d->GrCusto->setVisible(PreparacaoNota(db::mainConnection(), cabecalho, estado).CustoSeAplica(insere));
    // Unified chart of accounts; the accounts the related documents leave open
    d->plano_contas_unificado = LeConfiguracao(QStringLiteral("PLANO_CONTAS_UNIFICADO")).toInt();
    // Read again at each tab change, since related documents can be added while the window is
    // open.
    d->referenciada = VerificaNotaReferenciada(valor(h, "SEQUENCIAL_NOTA_ENTRADA"));
    if (d->plano_contas_unificado == 1) {
        // With the unified chart the panel above the distribution stands in when the items tab is
        // hidden.
        d->pnDistribuicaoFinanceiraTopo->setVisible(!d->TabSheetItens->tabVisible());
        d->L_Empenho->setText(QStringLiteral("Conta Contábil"));
        // Restricted to a stored row in edit, because verifica_conta_contabil puts the row into
        // edit and writes the cost object. A new invoice gets the check when the account is typed.
        if (h->state() == db::DatasetState::Edit)
            verifica_conta_contabil(valor(h, "CODIGO_EMPENHO"));
    } else {
        d->pnDistribuicaoFinanceiraTopo->setVisible(false);
        d->L_Empenho->setText(QStringLiteral("Empenho"));
    }
}

// Category flags, the bulletin buttons and the requester panel by the divergence workflow.
void TF_Nota_Entrada_Detalhe_Novo::LeRegrasDaCategoria(db::Dataset& cabecalho)
{
    EstadoCategoria estado = EstadoDaCategoria();
    // The rules are read from the category and applied here to the bulletin buttons and the
    // requester's panel. They come after DBEdit28Exit and so replace what the category's exit set
    // on the same controls.
    const PreparacaoNota::Regras r = PreparacaoNota(db::mainConnection(), cabecalho, estado).LeRegrasDaCategoria();
    d->SpeedButton8->setEnabled(r.boletim);
    d->SpeedButton9->setEnabled(r.boletim);
    d->utiliza_workflow = r.workflow;
    d->panel_Solicitante->setVisible(r.solicitante);
    if (d->tbsTransporte->tabVisible())
        ExibePlacaVeiculo();
}

// Current-account panels.
void TF_Nota_Entrada_Detalhe_Novo::AplicaPaineisContaCorrente()
{
    // One enum value decides, so the current-account panel and the closing panel do not show
    // together; the two kinds of closing share one panel and differ by its label.
    const PainelComissao painel = PainelDeComissao(EstadoDaCategoria());
    d->PnlContaCorrente->setVisible(painel == PainelComissao::ContaCorrente);
    const bool fechamento = painel == PainelComissao::FechamentoComissaoCompra || painel == PainelComissao::FechamentoFreteCompra;
    d->Pnl_FechamentoComissaEntidade->setVisible(fechamento);
    if (fechamento)
        d->Lb_ComissaoEntidade->setText(painel == PainelComissao::FechamentoComissaoCompra ? QStringLiteral("Fechamento Comissão Compra")
                                                                                       : QStringLiteral("Fechamento Frete Compra"));
}

// The values the header's exits compare with, the tax group's title, the number mask.
void TF_Nota_Entrada_Detalhe_Novo::GuardaValoresDaNota(db::Dataset& cabecalho)
{
    // New and old amounts start equal and nothing is pending, so leaving an amount without typing
    // compares as unchanged. A recalculation still pending from the invoice shown before is
    // dropped here.
    db::Dataset* h = &cabecalho;
    d->valida_ordem_compra_animais = true;
    d->new_despesas_acessorias = d->old_despesas_acessorias = numero(h, "DESPESAS_ACESSORIAS");
    d->new_total_produtos = d->old_total_produtos = numero(h, "TOTAL_PRODUTOS");
    d->new_descontos = d->old_descontos = numero(h, "DESCONTOS");
    d->recalculoItensPendente = false;
    d->GrIcmsIpi->setTitle(LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt() == 5860
                            ? QStringLiteral("IVA")
                            : QStringLiteral("ICMS/IPI/PIS/COFINS/ISS"));
    EstadoCategoria estado = EstadoDaCategoria();
    PreparacaoNota(db::mainConnection(), cabecalho, estado).NumeroDeEntidadeEstrangeira();
    // Set from the row's own key after the category's groups were applied, so an invoice that has
    // a freight letter shows the group whatever its category says.
    d->gbCartaFrete->setVisible(!platform::db::isBlank(valor(h, "SEQUENCIAL_CARTA_FRETE")));
}

// The lock of the status, the lower tabs, the SEFAZ panel and the analysis state.
void TF_Nota_Entrada_Detalhe_Novo::MostraEstadoDaNota(db::Dataset& cabecalho, const QString& situacao)
{
    db::Dataset* h = &cabecalho;
    AtualizaCamposFornecedorVazios();
    // The identity lock looks at items and titles, the status lock below it at the status.
    // ativaDesativaTela runs the identity lock again when it opens the header, as it would
    // otherwise reopen edits that must stay shut.
    habilitaDesabilitaCampos();
    ativaDesativaTela(TravaDaSituacao(situacao).ativa);
    exibePageControlInferior();
    // From here on a model or a category counts as changed only against what the row holds now;
    // the category's exit above has already dealt with the earlier values.
    d->v_codigo_modelo_documento_old = texto(h, "CODIGO_MODELO_DOCUMENTO");
    d->v_sequencial_categoria_entrada_old = numero(h, "SEQUENCIAL_CATEGORIA_ENTRADA");
    // The result of a key check belongs to one invoice, so the error mark, the last key and the
    // synchronization flag start anew before the panel is refreshed.
    d->ErroChaveAcessoSefaz = QStringLiteral("N");
    d->v_ChaveAcessoNfe.clear();
    d->SincronizaTecnoSpeed = 0;
    AtualizaPainelConsultaSefaz();
    if (d->encontrouDivergencia) {
        d->PageControl1->setActivePage(d->TabSheetConferencia);
        // Called directly so that the steps of a tab change run for the checking tab as well.
        PageControl1Change();
    }
    // From now on leaving the party edit looks clients up. During the preparation that was off, so
    // the stored client columns were not cleared and read again.
    d->V_Carrega_CPF_CNPJ = true;
    if (situacao == QLatin1String("O")) {
        // For an invoice under analysis both locks apply: the first keeps the checking and items
        // pages reachable and turns off the save, the second locks the header and the tabs. The
        // order matters for the protocol button, which the second sets again by status.
        HabilitaTelaAnalise(false);
        ativaDesativaTela(false);
        d->b_conferir_nota->setText(textoFechar);
        d->FecharNota1->setText(QStringLiteral("Fechar Nota"));
    } else {
        HabilitaTelaAnalise(true);
    }
}

// The feature tabs' show, the lock of the status over them, the import and origin rules and
// the operation's description.
void TF_Nota_Entrada_Detalhe_Novo::MostraAbasDaNota(db::Dataset& cabecalho, const QString& situacao, bool insere)
{
    db::Dataset* h = &cabecalho;
    for (const auto& a : m_abas)
        a->FormShow();
    // The tabs opened their rows and set their buttons: the lock of the status has the last
    // word, whatever road opened the invoice.
    const bool ativa = TravaDaSituacao(situacao).ativa && situacao != QLatin1String("O");
    // Repeats the lock after the tabs' own show. Status "O" counts as locked here even if the
    // table of statuses were to call it open.
    for (const auto& a : m_abas)
        a->ativaDesativaTela(ativa);
    // Last of the locks on purpose: the tabs' ativaDesativaTela just above may have enabled the
    // buttons that an imported or received invoice must keep off.
    AplicaNotaImportada(*this);
    AplicaOrigemRecebida(*this);
    // A new invoice under the cost system makes its titles once its value is distributed.
    if (insere && ui::visibleFlag(d->GrCusto))
        DesabilitaPorNome(*this, {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento", "Adiciona2",
                                  "Modifica2", "Exclui2"});
    // The operation's description comes from the box's exit only for an invoice being edited
    // whose box takes the focus.
    if (!d->Edit1->currentText().trimmed().isEmpty() && h->state() == db::DatasetState::Edit) {
        if (ui::canFocus(d->Edit1))
            Edit1Exit();
        else
            d->Label32->clear();
    } else {
        d->Label32->clear();
    }
}

// Prepares the page just opened. The taxes, items and financial pages may need rows generated in
// the database first; then the locks and the tabs' own steps run, in the same order as at the
// show. The blocks it runs commit by themselves, so what they generate stays even if the user
// later drops the header's changes.
void TF_Nota_Entrada_Detalhe_Novo::PageControl1Change()
{
    db::Dataset* h = Cabecalho();
    const QString situacao = texto(h, "SITUACAO");
    const ui::TabSheet* aba = d->PageControl1->activePage();
    // Collects whether rows were generated, so the tabs are told once, after all of it, and do not
    // read half-finished rows.
    bool regerou = false;
    if (h && h->active()) {
        // The documents related since the show change which accounts the distribution takes.
        d->referenciada = VerificaNotaReferenciada(valor(h, "SEQUENCIAL_NOTA_ENTRADA"));
        db::Connection& c = db::mainConnection();
        // Reads the key when it is called, not once at the top: a new invoice saved by
        // SalvaCabecalho in between is then used with the key it has afterwards.
        const auto nota = [&] { return numero(h, "SEQUENCIAL_NOTA_ENTRADA"); };
        const auto conta = [&](const char* tabela) {
            return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SEQUENCIAL_NOTA_ENTRADA = :1").arg(QLatin1String(tabela)),
                            {nota()})
                .toLongLong();
        };
        // Taxes: an invoice without tax rows gets them generated; the operation-nature box
        // lists the invoice's operations.
        if (aba == d->TabSheetImpostos && ui::visibleFlag(d->GrIcmsIpi)) {
            // Generated only when not a single tax row exists. An invoice with rows, typed ones
            // included, is left alone; its rebuild is the job of "Processar".
            if (conta("KORVA_MAT.TRIBUTACAO_ENTRADA") == 0) {
                c.execute(QStringLiteral("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:1); COMMIT; END;"), {nota()});
                regerou = true;
            }
            PreencheNaturezas(*this);
        }
        // Items: with GERAR_ITEM_ENTRADA 1 an invoice without items gets those of its purchase
        // orders, the header saved first unless it is closed.
        if (aba == d->TabSheetItens && d->GERAR_ITEM_ENTRADA == 1 && conta("KORVA_MAT.ITEM_ENTRADA") == 0) {
            // The block reads the stored invoice, so the header on screen is saved first. A closed
            // invoice (F) is not written.
            if (situacao != QLatin1String("F"))
                SalvaCabecalho(*this, *h);
            c.execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.gera_item_entrada(:1); COMMIT; END;"), {nota()});
            regerou = true;
        }
        // Financial tab: its rows need the stored header; while the cost system applies to
        // the entry date a freight invoice is charged where the goods it carried were.
        if (aba == d->TabSheetCusto) {
            if (situacao != QLatin1String("F"))
                SalvaCabecalho(*this, *h);
            // Asked again at each visit, because the entry date may have changed since the show.
            d->GrCusto->setVisible(CustoSeAplicaNaEntrada(h));
            if (ui::visibleFlag(d->GrCusto))
                c.execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.Gera_Custo_Nota_Frete(:1); COMMIT; END;"),
                          {nota()});
        }
    }
    if (regerou)
        for (const auto& a : m_abas)
            a->NotaRecalculada();
    // The identity lock comes after the generation: items made a moment ago already lock the
    // party, the number and the dates.
    habilitaDesabilitaCampos();
    ativaDesativaTela(TravaDaSituacao(situacao).ativa);
    d->Panel13->setVisible(false);
    for (const auto& a : m_abas)
        a->PageControl1Change();
    // These two follow the tabs' change step for the same reason as at the show: a tab may have
    // enabled its buttons again.
    AplicaNotaImportada(*this);
    AplicaOrigemRecebida(*this);
}



// Closing runs in stages, and each may still keep the window open: the tabs, the warning about
// divergences, then the inherited close with its own questions. Timer, tabs and list are touched
// after the last stage has agreed, so a refused close leaves the window working.
void TF_Nota_Entrada_Detalhe_Novo::FormClose(ui::CloseAction& Action)
{
    db::Dataset* h = Cabecalho();
    const QString situacao = texto(h, "SITUACAO");
    // Without questions the changes are dropped before the inherited close looks at the row, so
    // there is nothing left for it to ask about.
    if (!d->PerguntasAoFechar) {
        if (h && h->isEditing())
            h->cancel();
        Cancela();
    }
    // A tab may keep the window open (the sales invoices' shares against the total)
    if (d->PerguntasAoFechar)
        for (const auto& a : m_abas)
            if (!a->FormCloseQuery()) {
                // One tab that refuses ends the close at once; the tabs after it are not asked.
                Action = ui::CloseAction::None;
                return;
            }
    // Leaving an invoice with divergences
    if (d->PerguntasAoFechar && situacao == QLatin1String("D") && !parametrosListaDoEditor(*this).v_AprovacaoTituloPagar
        && ui::dialogs().confirm(QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"),
                                 ui::Buttons::YesNo)
               != ui::ModalResult::Yes) {
        Action = ui::CloseAction::None;
        // The user stays to settle the divergences, so the row is put into edit again if it was
        // not.
        if (h && !h->isEditing())
            h->edit();
        return;
    }
    TF_DetailGridComum::FormClose(Action);
    // The inherited step may itself have refused, for instance after its question about unsaved
    // changes.
    if (Action == ui::CloseAction::None)
        return;
    // Stopped here so that the timer does not fire on a window that has been closed.
    d->TimerSefaz->stop();
    for (const auto& a : m_abas)
        a->FormClose();
    AtualizaListaAoFechar();
}

// The list reads its header query again, so that its row shows what was saved (status and
// mode texts of a new invoice included), and stays on the invoice that was open.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaListaAoFechar()
{
    db::Dataset* h = Cabecalho();
    if (!h || !h->active())
        return;
    // The key is read before the dataset closes, as it is gone afterwards.
    const QVariant chave = valor(h, "SEQUENCIAL_NOTA_ENTRADA");
    // An edit still open and cached changes not yet applied are thrown away: closing was agreed by
    // now, and the list must show what the database holds.
    if (h->isEditing())
        h->cancel();
    if (h->cachedUpdates() && h->updatesPending())
        h->cancelUpdates();
    h->close();
    h->open();
    // An invoice that was never saved may have no key; the list then stays where opening put it.
    if (!platform::db::isBlank(chave) && !h->isEmpty())
        h->locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chave);
}

// ---------------------------------------------------------------- locking by status

void TF_Nota_Entrada_Detalhe_Novo::ativaDesativaTela(bool Ativa)
{
    // Locks or opens the whole editor. Wide rules come first and exceptions after them: header and
    // tabs by Ativa, then the identity lock, the buttons by status, what an imported document
    // fixes, the tabs and, at the end, the rule for imported invoices. Moving a wide rule further
    // down would undo the exceptions above it.
    db::Dataset* h = Cabecalho();
    const QString situacao = texto(h, "SITUACAO");
    const TravaSituacao trava = TravaDaSituacao(situacao);
    // Caption of the close button
    const bool fechar = Ativa || situacao == QLatin1String("O");
    // An invoice under analysis is locked but not closed, so its button goes on offering the
    // close.
    d->b_conferir_nota->setText(fechar ? textoFechar : QStringLiteral("&Reabrir Nota"));
    d->FecharNota1->setText(fechar ? QStringLiteral("Fechar Nota") : QStringLiteral("Reabrir Nota"));
    // The header and the lockable tabs
    HabilitaControles(d->Panel1, Ativa);
    // The box stands on the taxes page, outside Panel1, and needs a line of its own. Edit1Exit
    // reads its state to decide about "Processar".
    d->Edit1->setEnabled(Ativa);
    HabilitaControles(d->PnlTransporte, Ativa);
    HabilitaControles(d->tbsContabil, Ativa);
    for (ui::TabSheet* t : {d->TabSheetConferencia, d->TabSheetEquipamento, d->TabInvoice})
        HabilitaControles(t, Ativa);
    // Related documents follow the category's manual typing
    if (situacao != QLatin1String("F")) {
        // A category without a value counts as not allowing manual typing. On a closed invoice
        // this page is left as it was.
        const QVariant manual = db::mainConnection().scalar(
            QStringLiteral("SELECT PERMITIR_DIGITACAO_MANUAL FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                           " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"),
            {numero(h, "SEQUENCIAL_CATEGORIA_ENTRADA")});
        d->tsDocumentosRelacionados->setEnabled(!platform::db::isBlank(manual) && manual.toInt() == 1);
    }
    d->pnTopoEsquerdo->setEnabled(Ativa);
    // Unlocking gives the date edits back to the header: the identity of an invoice with
    // items or titles, and the entry date of a stored one, stay locked all the same.
    if (Ativa)
        habilitaDesabilitaCampos();
    d->b_baixar->setEnabled(trava.baixarHabilitado && !d->b_reabrir->isEnabled());
    d->BaixarDivergencias1->setEnabled(trava.baixarHabilitado);
    d->ReabrirDivergencias1->setEnabled(false);
    d->b_protocolo->setEnabled(trava.protocoloHabilitado);
    d->Protocolo1->setEnabled(trava.protocoloHabilitado);
    // An imported invoice keeps what came from its document
    const bool importada = numero(h, "IMPORTADA") == 1 && !emInsercao(h);
    if (!importada) {
        // Orders can be added in status A or D only, whatever Ativa says.
        d->b_add_ordem->setEnabled(situacao == QLatin1String("A") || situacao == QLatin1String("D"));
    } else {
        // These panels are locked even on an open invoice, because their content came with the
        // document.
        for (QWidget* p : {static_cast<QWidget*>(d->panel_propriedade), static_cast<QWidget*>(d->PnConsultaChaveAcesso),
                           static_cast<QWidget*>(d->PnlTransporte), static_cast<QWidget*>(d->tbsContabil),
                           static_cast<QWidget*>(d->tbsEnergia), static_cast<QWidget*>(d->PnRecepcao),
                           static_cast<QWidget*>(d->PnlContaCorrente), static_cast<QWidget*>(d->PnlQuantVol)})
            HabilitaControles(p, false);
        ui::setReadOnly(d->DBEdit_ChaveAcessoNFe, true);
        d->b_add_ordem->setEnabled(false);
        // The order of animals is given back to the user as an exception to the lock.
        d->groupOrdemCompraAnimais->setEnabled(true);
    }
    for (const auto& a : m_abas)
        a->ativaDesativaTela(Ativa);
    // After the tabs, so that their own enabling does not bring back the item and order buttons.
    AplicaNotaImportada(*this);
}

// Switches the window between analysis (false) and normal work (true). The items and checking
// pages keep their state in either case, and the button that sends an invoice to analysis stays
// on.
void TF_Nota_Entrada_Detalhe_Novo::HabilitaTelaAnalise(bool Habilita)
{
    d->pnTopoEsquerdo->setEnabled(Habilita);
    B_Grava()->setEnabled(Habilita);
    // Leaving analysis does not enable the button by itself: the status has to allow it too.
    d->b_conferir_nota->setEnabled(Habilita && TravaDaSituacao(texto(Cabecalho(), "SITUACAO")).conferirHabilitado);
    // This can turn the button off but not on; whether it may be on was settled by the status lock
    // before.
    d->b_protocolo->setEnabled(Habilita && d->b_protocolo->isEnabled());
    for (int i = 0; i < d->PageControl1->pageCount(); ++i) {
        ui::TabSheet* t = d->PageControl1->page(i);
        if (t != d->TabSheetConferencia && t != d->TabSheetItens)
            t->setEnabled(Habilita);
    }
    // Takes in group boxes at any depth, those of the tabs included. It therefore belongs before
    // the finer locks, which the callers run afterwards.
    for (ui::GroupBox* g : findChildren<ui::GroupBox*>())
        g->setEnabled(Habilita);
    d->b_EnviarAnalise->setEnabled(true);
}

// Locks the identity of an invoice that has items or titles: party, currency, document, series,
// number and dates. The rows hanging on the invoice were made for that identity. With neither
// items nor titles the edits are opened again, so call it after a wide lock is lifted, not before.
void TF_Nota_Entrada_Detalhe_Novo::habilitaDesabilitaCampos()
{
    const bool fixa = NotaTemItensOuTitulos();
    for (QWidget* w : {static_cast<QWidget*>(d->DBEdit25), static_cast<QWidget*>(d->DBEdit30), static_cast<QWidget*>(d->DBEdit1),
                       static_cast<QWidget*>(d->DBEdtCNPJPessoa), static_cast<QWidget*>(d->DBEdit31),
                       static_cast<QWidget*>(d->DBEdit2), static_cast<QWidget*>(d->DBEdit3)})
        w->setEnabled(!fixa);
    // The number also follows the category edit: while the category is locked, as on a stored
    // invoice, the number is locked as well.
    d->DBEdit4->setEnabled(!fixa && ui::enabledFlag(d->DBEdit28));
    // The entry date of a stored invoice stays as it was saved (the list's alter button
    // locks it): only a new invoice without items or titles takes another one.
    const bool entradaFixa = fixa || d->auxT == 1;
    // Example: a stored invoice (auxT 1) without items has an open issue date and a locked entry
    // date; a new one (auxT 0) without items has both open.
    d->DBDateEdit1->setEnabled(!entradaFixa);
    d->DBDateEdit1->setReadOnly(entradaFixa);
    d->dbDataEmissao->setEnabled(!fixa);
    d->dbDataEmissao->setReadOnly(fixa);
}

void TF_Nota_Entrada_Detalhe_Novo::exibePageControlInferior()
{
    // The panel goes when none of its three tabs shows, which gives the height to the main tabs.
    // To be called after a lower tab changes its visibility.
    d->pnlPageControl2->setVisible(d->tbsTransporte->tabVisible() || d->tbsContabil->tabVisible() || d->tbsEnergia->tabVisible());
}

bool TF_Nota_Entrada_Detalhe_Novo::ConsultaChaveAcessoHabilitada() const
{
    db::Dataset* h = Cabecalho();
    // The check is offered for model 55 when the company's parameters turn it on. MAX with NVL
    // yields 0 for a company without a parameter row, so that case reads as off.
    return texto(h, "CODIGO_MODELO_DOCUMENTO") == QLatin1String("55")
           && db::mainConnection()
                      .scalar(QStringLiteral("SELECT NVL(MAX(CONSULTA_CHAVE_ACESSO_SEFAZ), 0)"
                                             " FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :1"),
                              {numero(h, "CODIGO_EMPRESA")})
                      .toInt()
                  > 0;
}

void TF_Nota_Entrada_Detalhe_Novo::AtualizaPainelConsultaSefaz()
{
    // The old answer is wiped before the conditions are looked at: it belongs to an earlier key,
    // company or model.
    d->LblResultadoSefaz->setVisible(false);
    d->LblResultadoSefaz->clear();
    d->TimerSefaz->stop();
    db::Dataset* h = Cabecalho();
    // All four have to hold: the company's setting for this model, an open key edit, an invoice
    // that was new at the show, and a document that was not imported.
    const bool mostra = ConsultaChaveAcessoHabilitada() && ui::enabledFlag(d->DBEdit_ChaveAcessoNFe) && d->auxT == 0
                        && numero(h, "IMPORTADA") == 0;
    d->PnConsultaChaveAcesso->setVisible(mostra);
    if (mostra)
        d->TimerSefaz->start();
}

void TF_Nota_Entrada_Detalhe_Novo::TimerSefazTimer()
{
    // The timer keeps firing every interval; with no answer on screen there is nothing to take
    // away.
    if (!d->LblResultadoSefaz->isVisible() && !ui::visibleFlag(d->LblResultadoSefaz))
        return;
    d->LblResultadoSefaz->clear();
    d->LblResultadoSefaz->setVisible(false);
    // Gives the label its default colours back, so that the next answer does not start in the
    // colours of the last.
    d->LblResultadoSefaz->setPalette(QPalette());
}

QTimer* TF_Nota_Entrada_Detalhe_Novo::TimerSefaz() const { return d->TimerSefaz; }


void TF_Nota_Entrada_Detalhe_Novo::AtualizaCamposFornecedorVazios()
{
    // The focus counts as well as the text: a placeholder over the edit in use would cover what is
    // being typed.
    const bool vazios = d->DBEdit1->text().trimmed().isEmpty() && d->DBEdtCNPJPessoa->text().trimmed().isEmpty()
                        && !d->DBEdit1->hasFocus() && !d->DBEdtCNPJPessoa->hasFocus();
    d->edtCodTransparente->setVisible(vazios);
    d->edtCNPJTransparente->setVisible(vazios);
    if (vazios) {
        // Both share a cell with the real edit, so they have to be lifted above it to be seen.
        d->edtCodTransparente->raise();
        d->edtCNPJTransparente->raise();
    }
    // The party may have changed on the roads that lead here, so the rural property panel is
    // judged again each time.
    VerificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe_Novo::ExibePlacaVeiculo()
{
    d->DBEdit14->setVisible(numero(Cabecalho(), "UTILIZA_PLACA") == 1);
}

// The same four controls serve a client (return, 1) or a supplier: their data fields are switched,
// not the controls. DBEdit1's field is what the rest of the class reads to know the kind of party,
// so it must not be bound elsewhere.
void TF_Nota_Entrada_Detalhe_Novo::HabilitaFornecedorOuCliente(int Devolucao)
{
    const bool cliente = Devolucao == 1;
    d->Label1->setText(cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"));
    d->DBEdit1->setDataField(cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"));
    d->DBEdtCNPJPessoa->setDataField(cliente ? QStringLiteral("CGC_CLIENTE") : QStringLiteral("CGC_FORNECEDOR"));
    d->DBText1->setDataField(cliente ? QStringLiteral("RAZAO_SOCIAL_CLIENTE") : QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
}

// Names the column the party edit is bound to now, CODIGO_CLIENTE or CODIGO_FORNECEDOR. Upper case
// makes the comparisons independent of how the field name was written.
QString TF_Nota_Entrada_Detalhe_Novo::CampoParte() const { return d->DBEdit1->dataField().toUpper(); }

bool TF_Nota_Entrada_Detalhe_Novo::PorCnpj() const
{
    // Looks at the edit left last, not at the one that has the focus: by the time the lookup runs,
    // the focus may already be elsewhere.
    return d->ctrl == d->DBEdtCNPJPessoa || d->ctrl == d->edtCNPJTransparente;
}

// ---------------------------------------------------------------- company

void TF_Nota_Entrada_Detalhe_Novo::b_empresaClick()
{
    ui::focusControl(d->DBEdit5);
    if (!F_PesquisaGlobal)
        return;
    // The search lists companies the session's user has permission for. DBEdit5Exit tests the
    // same, because a typed code does not pass through here.
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVA_FIS.EMPRESA"
        " WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1 ORDER BY CODIGO_EMPRESA"));
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!codigo.isValid() || db::isNull(codigo))
        return;
    define(Cabecalho(), "CODIGO_EMPRESA", codigo);
    // Setting the field does not leave the edit, so the exit is run by hand to fill name, state
    // and country.
    DBEdit5Exit();
}

// Checks the company and fills what depends on it. UF_EMPRESA is not mere display: the check of
// the operation code compares it with the state of the party.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E"
        "  LEFT JOIN KORVA_FIS.PAIS P ON P.CODIGO_PAIS = E.CODIGO_PAIS"
        " WHERE E.CODIGO_EMPRESA = :1 AND KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"));
    q->bind(0, numero(h, "CODIGO_EMPRESA"));
    q->execute();
    if (!q->next()) {
        q.reset();
        ui::dialogs().error(QStringLiteral("Empresa não permitida ou não cadastrada!"));
        // A company that is unknown or not permitted is removed from the row before the abort, so
        // that it cannot be saved; the abort stops the steps that would follow the exit.
        define(h, "CODIGO_EMPRESA", QVariant());
        ui::focusControl(d->DBEdit5);
        db::abort();
    }
    define(h, "RAZAO_SOCIAL_EMPRESA", q->value(0));
    define(h, "UF_EMPRESA", q->value(1));
    define(h, "CODIGO_PAIS", q->value(2));
    q.reset();
    AtualizaPainelConsultaSefaz();
    // The key is checked again for the company now in force, as when its edit is left.
    if (!texto(h, "CHAVE_ACESSO_NFE").isEmpty()) {
        d->v_ChaveAcessoNfe.clear();
        d->ErroChaveAcessoSefaz = QStringLiteral("N");
        if (d->DBEdit_ChaveAcessoNFe->OnExit)
            d->DBEdit_ChaveAcessoNFe->OnExit();
    }
}

// ---------------------------------------------------------------- party

void TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick()
{
    if (!ui::canFocus(d->DBEdit1) || !F_PesquisaGlobal5)
        return;
    ui::focusControl(d->DBEdit1);
    // Set after the focus moved, because entering the edit stores the present code here. "0"
    // differs from the codes in use, so the lookup runs even when the same supplier is chosen
    // again.
    d->vCGCFornecedorold = QStringLiteral("0");
    const bool cliente = CampoParte() == QLatin1String("CODIGO_CLIENTE");
    const QString sql =
        cliente ? QStringLiteral("SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\","
                                 " E.NOME \"Fantasia\", C.ID_ENTIDADE FROM KORVA_FIN.CLIENTE C"
                                 " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.ID_ENTIDADE")
                : QStringLiteral("SELECT F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\","
                                 " E.NOME \"Fantasia\", F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F"
                                 " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE");
    // The first number is the position of the result column: both statements have the code in
    // second place.
    const QVariant codigo = F_PesquisaGlobal5->Open(sql, 2, 1, 1, pgStyle::pgWordSearch, QStringLiteral("Razão Social"));
    if (!codigo.isValid() || db::isNull(codigo))
        return;
    db::Dataset* h = Cabecalho();
    d->codigo_fornecedor_pesquisa_lupa = codigo.toDouble();
    // Taken before the field is overwritten, to tell a change of party from a first choice.
    const QString digitado = d->DBEdit1->text().trimmed();
    if (db::Field* f = campo(h, cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR")) {
        if (!h->isEditing())
            h->edit();
        f->setValue(codigo);
    }
    d->ctrl = d->DBEdit1;
    // Changing the party makes the origin invoice doubtful. Example: 10 was in the edit and 25 is
    // chosen while the origin fields show; the user is warned, the new party is looked up, and the
    // number and series of the origin are emptied. With an empty edit, or the same code, they
    // stay.
    if (!digitado.isEmpty() && digitado != codigo.toString() && ui::visibleFlag(d->dbNFOrigem)) {
        ui::dialogs().warning(QStringLiteral("A Nota Fiscal de origem informada não pertence a esse fornecedor!"));
        DBEdit1Exit();
        define(h, "NOTA_COMPLEMENTO", QVariant());
        define(h, "SERIE_COMPLEMENTO", QVariant());
    } else {
        DBEdit1Exit();
    }
    // The header needs more height while the expense contracts show; PaineisDaCategoria uses the
    // same two values.
    d->Panel1->setMinimumHeight(ui::visibleFlag(d->grbContratoDespesas) ? 320 : 220);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Enter()
{
    d->vCGCFornecedorold = texto(Cabecalho(), "CODIGO_FORNECEDOR");
    // The row before typing, in the order that RestauraParteDigitada counts on: supplier code,
    // supplier CNPJ, client code, client CNPJ.
    d->m_parteAnterior[0] = valor(Cabecalho(), "CODIGO_FORNECEDOR");
    d->m_parteAnterior[1] = valor(Cabecalho(), "CGC_FORNECEDOR");
    d->m_parteAnterior[2] = valor(Cabecalho(), "CODIGO_CLIENTE");
    d->m_parteAnterior[3] = valor(Cabecalho(), "CGC_CLIENTE");
    AtualizaCamposFornecedorVazios();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Change()
{
    db::Dataset* h = Cabecalho();
    // The change also fires when code writes the field; with the focus test the accounts are
    // cleared only for typing by the user.
    if (!d->DBEdit1->hasFocus() || !emEdicao(h))
        return;
    if (d->valida_comissao)
        define(h, "ID_CONTA_CORRENTE_AGENTE", QVariant());
    if (d->valida_comissao_compra || d->valida_fechamento_frete_compra)
        define(h, "ID_CONTA_CORRENTE_ENTIDADE", QVariant());
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit()
{
    // Says that the lookup goes by code; PorCnpj would otherwise still answer for the edit left
    // before.
    d->ctrl = d->DBEdit1;
    LocalizaParte(true);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdtCNPJPessoaExit()
{
    d->ctrl = d->DBEdtCNPJPessoa;
    db::Dataset* h = Cabecalho();
    db::Field* f = d->DBEdtCNPJPessoa->field();
    const QString digitado = f ? f->asString().trimmed() : QString();
    // A CNPJ or CPF typed over the party's: its check digits first, then the party is looked
    // up by it even when the party's code was not touched.
    if (emEdicao(h) && !digitado.isEmpty()
        && platform::text::normalizeTaxId(digitado) != platform::text::normalizeTaxId(d->m_cnpjAoEntrar)) {
        // A mistyped number does not stay in the row: the one from before is put back first, then
        // the message is shown and the abort keeps the focus in the edit. Numbers that differ in
        // punctuation alone were sifted out by the comparison above and are not checked.
        if (!platform::text::isValidCpfCnpj(digitado)) {
            f->setValue(d->m_cnpjAoEntrar.isEmpty() ? QVariant() : QVariant(d->m_cnpjAoEntrar));
            ui::dialogs().error(QStringLiteral("CNPJ/CPF inválido!"));
            ui::focusControl(d->DBEdtCNPJPessoa);
            db::abort();
        }
        f->setValue(platform::text::formatCpfCnpj(digitado));
        // The supplier code in the row may still be the old one; with an empty text to compare
        // with, LocalizaFornecedor does not skip the lookup.
        d->vCGCFornecedorold.clear();
    }
    LocalizaParte(false);
    // The value found becomes the new base, so that leaving the edit once more without typing does
    // not count as a change.
    d->m_cnpjAoEntrar = f ? f->asString().trimmed() : QString();
}

// The common part of the two party exits: it keeps code and CNPJ in step, calls the lookup for the
// kind of party in use, then sets what follows from the party, the state and the carrier.
void TF_Nota_Entrada_Detalhe_Novo::LocalizaParte(bool porCodigo)
{
    db::Dataset* h = Cabecalho();
    // A guard, because the lookups can leave by an abort. Its destructor then still records the
    // code now in the row and refreshes the placeholders and the rural property.
    struct Fim {
        TF_Nota_Entrada_Detalhe_Novo* w;
        ~Fim()
        {
            w->d->vCGCFornecedorold = texto(w->Cabecalho(), "CODIGO_FORNECEDOR");
            w->AtualizaCamposFornecedorVazios();
        }
    } fim{this};
    if (!emEdicao(h)) {
        d->codigo_fornecedor_pesquisa_lupa = 0;
        return;
    }
    ui::DBEdit* saiu = porCodigo ? d->DBEdit1 : d->DBEdtCNPJPessoa;
    ui::DBEdit* outro = porCodigo ? d->DBEdtCNPJPessoa : d->DBEdit1;
    // Emptying one of the two edits empties the other. A CNPJ left beside an empty code would show
    // a party the row no longer has.
    if (saiu->field() && platform::db::isBlank(saiu->field()->value()) && outro->field())
        outro->field()->clear();
    if (CampoParte() == QLatin1String("CODIGO_FORNECEDOR"))
        LocalizaFornecedor();
    else
        LocalizaCliente();
    // The state of the rural property takes precedence over that of the party, which the lookup
    // has just written; hence the order.
    if (!platform::db::isBlank(valor(h, "ID_PROPRIEDADE_RURAL"))) {
        const QVariant uf = db::mainConnection().scalar(
            QStringLiteral("SELECT CI.UF FROM KORVA_VEN.V_PROPRIEDADE_RURAL PR JOIN KORVA_FIN.CEP C ON C.CEP = PR.CEP"
                           " JOIN KORVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = C.CODIGO_CIDADE WHERE PR.ID_PROPRIEDADE_RURAL = :1"),
            {numero(h, "ID_PROPRIEDADE_RURAL")});
        if (!platform::db::isBlank(uf))
            define(h, "UF_CLIENTE_FORNECEDOR", uf);
    }
    // Has to come before the two assignments below: AtualizaTransportadoraCTe makes the same
    // comparison itself and would find nothing changed after them.
    if (numero(h, "CODIGO_CLIENTE") != d->v_codigo_cliente_old || numero(h, "CODIGO_FORNECEDOR") != d->v_codigo_fornecedor_old)
        AtualizaTransportadoraCTe();
    d->v_codigo_cliente_old = numero(h, "CODIGO_CLIENTE");
    d->v_codigo_fornecedor_old = numero(h, "CODIGO_FORNECEDOR");
}

// Looks the supplier up by code or CNPJ and fills its columns. A single match is taken if its
// entity is active, several are offered for choice, and none puts the row back and aborts. Masks
// and the rural property follow from the entity found.
void TF_Nota_Entrada_Detalhe_Novo::LocalizaFornecedor()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    const QString codigoTexto = texto(h, "CODIGO_FORNECEDOR");
    // The lookup is skipped when the code is the one already known. Example: code 15 entered and
    // left as 15 costs no query, while an empty or zero code goes on, so that a party can be
    // emptied or found by its CNPJ.
    if (!(codigoTexto != d->vCGCFornecedorold || codigoTexto.isEmpty() || numero(h, "CODIGO_FORNECEDOR") == 0))
        return;
    // Taken before the first column is cleared; later it would save empty values.
    const ParteGuardada antes(h);
    // What depended on the previous party
    for (const char* f : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                          "UF_CLIENTE_FORNECEDOR", "ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO",
                          "VENCIMENTO_PARCELA"})
        define(h, f, QVariant());
    // By code or by CNPJ, always as bound values
    const bool porCnpj = PorCnpj();
    // One of the two keys is neutral: by CNPJ the code is 0, by code the CNPJ is empty. The other
    // edit's old content therefore cannot match.
    const QString cnpj = porCnpj ? texto(h, "CGC_FORNECEDOR") : QString();
    const double codigo = porCnpj ? 0 : numero(h, "CODIGO_FORNECEDOR");
    // An empty CNPJ is bound as null in the second parameter, which switches the CNPJ branch off.
    // The comparison of digits finds a number stored with other punctuation than the typed one.
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT /*PRG #1754*/ CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR"
        " WHERE CODIGO_FORNECEDOR = :1 OR (:2 IS NOT NULL AND (CGC = :3 OR KORVA.SO_NUMERO(CGC) = KORVA.SO_NUMERO(:4)))"
        " ORDER BY CODIGO_FORNECEDOR"));
    q->bind(0, codigo);
    q->bind(1, cnpj.isEmpty() ? QVariant() : QVariant(cnpj));
    q->bind(2, cnpj);
    q->bind(3, cnpj);
    q->execute();
    struct Linha {
        QVariant codigo, nome, cgc, uf, entidade;
    };
    // The rows are read into memory so that the statement can be released before a message or the
    // search window opens, and so that the entity of the chosen row is still at hand.
    std::vector<Linha> linhas;
    while (q->next())
        linhas.push_back({q->value(0), q->value(1), q->value(2), q->value(3), q->value(4)});
    q.reset();
    for (const char* f : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                          "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR", "CGC_FORNECEDOR"})
        define(h, f, QVariant());
    if (linhas.empty()) {
        // Nothing typed: the party is emptied. A code or CNPJ that finds nobody is refused
        // and the row stays as it was before it was typed.
        if ((porCnpj && cnpj.isEmpty()) || (!porCnpj && codigo == 0))
            return;
        // The snapshot still contains the wrong code or CNPJ, since it was taken after typing.
        // RestauraParteDigitada therefore puts that one column back to its value from when the
        // edit was entered.
        antes.restaura(h);
        RestauraParteDigitada(porCnpj ? "CGC_FORNECEDOR" : "CODIGO_FORNECEDOR");
        ui::dialogs().warning(QStringLiteral("Fornecedor não cadastrado"));
        db::abort();
    }
    QVariant entidade;
    if (linhas.size() == 1) {
        const Linha& l = linhas.front();
        // A supplier without an entity is treated like an inactive one: both are refused.
        if (platform::db::isBlank(l.entidade) || EntidadeAtiva(l.entidade.toDouble()) != 1) {
            ui::dialogs().error(
                QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
            db::abort();
        }
        define(h, "CODIGO_FORNECEDOR", l.codigo);
        define(h, "CODIGO_CLIENTE_FORNECEDOR", l.codigo);
        define(h, "RAZAO_SOCIAL_FORNECEDOR", l.nome);
        define(h, "NOME_CLIENTE_FORNECEDOR", l.nome);
        define(h, "UF_CLIENTE_FORNECEDOR", l.uf);
        define(h, "CGC_FORNECEDOR", l.cgc);
        entidade = l.entidade;
    } else {
        QString uf, nome;
        const QString cgc = linhas.front().cgc.toString();
        // Several suppliers share the CNPJ and the user picks one. 0 means that none was picked;
        // the columns were emptied above and stay so.
        const double escolhido = PesquisaFornecedorPorCNPJ(cgc, uf, nome);
        if (escolhido == 0)
            return;
        define(h, "CODIGO_FORNECEDOR", escolhido);
        define(h, "CODIGO_CLIENTE_FORNECEDOR", escolhido);
        define(h, "RAZAO_SOCIAL_FORNECEDOR", nome);
        define(h, "NOME_CLIENTE_FORNECEDOR", nome);
        define(h, "UF_CLIENTE_FORNECEDOR", uf);
        define(h, "CGC_FORNECEDOR", cgc);
        // The search returns no entity, so it is taken from the rows read before.
        for (const Linha& l : linhas)
            if (l.codigo.toDouble() == escolhido)
                entidade = l.entidade;
    }
    define(h, "ID_ENTIDADE", entidade);
    // Country and kind of the entity: rural property, plate and number masks
    auto e = db::mainConnection().prepare(QStringLiteral(
        "SELECT E.CODIGO_PAIS, E.TIPO_ENTIDADE, (SELECT MAX(PR.ID_PROPRIEDADE_RURAL) FROM KORVA_VEN.V_PROPRIEDADE_RURAL PR"
        "   JOIN KORVA_PEC.PECUARISTA P ON P.CODIGO_PECUARISTA = PR.CODIGO_PECUARISTA WHERE P.ID_ENTIDADE = E.ID_ENTIDADE)"
        "  FROM KORVA_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = :1"));
    // Without an entity the statement finds no row, and panel and masks stay as they are.
    e->bind(0, entidade);
    e->execute();
    if (e->next()) {
        ExibePropriedadeRural(!platform::db::isBlank(e->value(2)));
        const MascarasEntidade m = MascarasDaEntidade(e->value(0), e->asString(1));
        if (db::Field* placa = campo(h, "PLACA_VEICULO"))
            placa->editMask = m.placa;
        d->DBEdit14->setEditMask(m.placa);
        if (db::Field* n = campo(h, "NOTA_ENTRADA")) {
            // An empty mask removes that of the previous supplier; leaving it alone would format
            // this number by the other's rule.
            n->displayFormat = m.mascaraNumero ? d->m_mascaraNumero : QString();
            n->editMask = m.mascaraNumero ? d->m_mascaraNumero : QString();
        }
    }
}

void TF_Nota_Entrada_Detalhe_Novo::RestauraParteDigitada(const char* coluna)
{
    const QString c = QString::fromLatin1(coluna);
    // The positions are those DBEdit1Enter fills. A name that is none of the first three is taken
    // as CGC_CLIENTE.
    const int i = c == QLatin1String("CODIGO_FORNECEDOR") ? 0
                  : c == QLatin1String("CGC_FORNECEDOR")  ? 1
                  : c == QLatin1String("CODIGO_CLIENTE")  ? 2
                                                          : 3;
    define(Cabecalho(), coluna, d->m_parteAnterior[i]);
}

// Lets the user choose among suppliers that share a CNPJ. Returns the code, with state and name in
// the two out parameters, or 0 when nothing is chosen; both texts are emptied at the start, so a
// cancelled search leaves no old values in them.
double TF_Nota_Entrada_Detalhe_Novo::PesquisaFornecedorPorCNPJ(const QString& CNPJ, QString& UF, QString& RazaoSocial)
{
    UF.clear();
    RazaoSocial.clear();
    if (!F_PesquisaGlobal5)
        return 0;
    // The CNPJ reaches the search through the key table, never as text of the statement.
    LimpaClausulaIn(chavePesquisaEditor);
    InsereClausulaIn(chavePesquisaEditor, CNPJ);
    const QVariant codigo = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT F.CODIGO_FORNECEDOR \"Código\", F.RAZAO_SOCIAL \"Razão Social\", E.CIDADE \"Endereço\","
                       " F.UF \"UF\" FROM KORVA_MAT.FORNECEDOR F LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE"
                       " WHERE F.CGC IN (SELECT K.CARACTER FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = %1)")
            .arg(chavePesquisaEditor),
        1, 2, 3, pgStyle::pgWordSearch);
    // The entry is emptied before the answer is examined, so a cancelled search leaves nothing
    // behind in the key table.
    LimpaClausulaIn(chavePesquisaEditor);
    if (!codigo.isValid() || db::isNull(codigo))
        return 0;
    // The search gives back one column, so name and state are read here by the code.
    auto q = db::mainConnection().prepare(QStringLiteral("SELECT RAZAO_SOCIAL, UF FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :1"));
    q->bind(0, codigo.toDouble());
    q->execute();
    if (q->next()) {
        RazaoSocial = q->asString(0);
        UF = q->asString(1);
    }
    return codigo.toDouble();
}

// The client's counterpart of LocalizaFornecedor. It has no shortcut for an unchanged code and
// offers no choice: of several matches it takes the one with the lowest code.
void TF_Nota_Entrada_Detalhe_Novo::LocalizaCliente()
{
    db::Dataset* h = Cabecalho();
    // While the show is still preparing the invoice the stored client stays as it is.
    if (!d->V_Carrega_CPF_CNPJ || !emEdicao(h))
        return;
    // As for a supplier, the copy has to be made before the columns below are emptied.
    const ParteGuardada antes(h);
    for (const char* f : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                          "CODIGO_CLIENTE_FORNECEDOR", "UF_CLIENTE_FORNECEDOR"})
        define(h, f, QVariant());
    const bool porCnpj = PorCnpj();
    const QString cnpj = porCnpj ? texto(h, "CGC_CLIENTE") : QString();
    const double codigo = porCnpj ? 0 : numero(h, "CODIGO_CLIENTE");
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT CODIGO_CLIENTE, RAZAO_SOCIAL, UF, CGC, ID_ENTIDADE FROM KORVA_FIN.CLIENTE"
        " WHERE CODIGO_CLIENTE = :1 OR (:2 IS NOT NULL AND (CGC = :3 OR KORVA.SO_NUMERO(CGC) = KORVA.SO_NUMERO(:4)))"
        " ORDER BY CODIGO_CLIENTE"));
    q->bind(0, codigo);
    q->bind(1, cnpj.isEmpty() ? QVariant() : QVariant(cnpj));
    q->bind(2, cnpj);
    q->bind(3, cnpj);
    q->execute();
    if (q->next()) {
        // The values are copied because the statement is released before the entity check and a
        // possible message.
        const QVariant cod = q->value(0), nome = q->value(1), uf = q->value(2), cgc = q->value(3), ent = q->value(4);
        q.reset();
        if (platform::db::isBlank(ent) || EntidadeAtiva(ent.toDouble()) != 1) {
            ui::dialogs().error(
                QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
            db::abort();
        }
        define(h, "CODIGO_CLIENTE", cod);
        define(h, "CODIGO_CLIENTE_FORNECEDOR", cod);
        define(h, "RAZAO_SOCIAL_CLIENTE", nome);
        define(h, "NOME_CLIENTE_FORNECEDOR", nome);
        define(h, "UF_CLIENTE_FORNECEDOR", uf);
        define(h, "CGC_CLIENTE", cgc);
        define(h, "ID_ENTIDADE", ent);
    } else {
        q.reset();
        // Something was typed and nobody found: the row goes back and the exit is aborted. If
        // nothing was typed, the party is meant to be empty and its columns are cleared below.
        if (!((porCnpj && cnpj.isEmpty()) || (!porCnpj && codigo == 0))) {
            antes.restaura(h);
            RestauraParteDigitada(porCnpj ? "CGC_CLIENTE" : "CODIGO_CLIENTE");
            ui::dialogs().warning(QStringLiteral("Cliente não cadastrado"));
            db::abort();
        }
        for (const char* f : {"CODIGO_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR",
                              "UF_CLIENTE_FORNECEDOR", "CGC_CLIENTE"})
            define(h, f, QVariant());
    }
    VerificaPropriedadeRural();
}

void TF_Nota_Entrada_Detalhe_Novo::VerificaPropriedadeRural()
{
    db::Dataset* h = Cabecalho();
    if (!h || !h->active())
        return;
    const bool fornecedor = CampoParte() == QLatin1String("CODIGO_FORNECEDOR");
    // Without a party there is no property; code 0 answers that without a query.
    const double codigo = numero(h, fornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE");
    // A fragment from the table name to the end of the condition. It closes the subquery below,
    // and both variants bind the code as the same single parameter.
    const QString tabela = fornecedor ? QStringLiteral("KORVA_MAT.FORNECEDOR X WHERE X.CODIGO_FORNECEDOR = :1")
                                      : QStringLiteral("KORVA_FIN.CLIENTE X WHERE X.CODIGO_CLIENTE = :1");
    const bool existe =
        codigo != 0
        && db::mainConnection()
                   .scalar(QStringLiteral("SELECT /*PRG #6753*/ COUNT(*) FROM KORVA_VEN.V_PROPRIEDADE_RURAL PR"
                                          " JOIN KORVA_PEC.PECUARISTA P ON P.CODIGO_PECUARISTA = PR.CODIGO_PECUARISTA"
                                          " WHERE P.ID_ENTIDADE = (SELECT X.ID_ENTIDADE FROM ")
                               + tabela + u')',
                           {codigo})
                   .toLongLong()
               > 0;
    ExibePropriedadeRural(existe);
}

void TF_Nota_Entrada_Detalhe_Novo::ExibePropriedadeRural(bool Visivel)
{
    db::Dataset* h = Cabecalho();
    // A hidden panel must not keep a value the user cannot see but a save would write, so the
    // property is removed with it. This happens only on a row in edit; a row that is merely viewed
    // is not changed.
    if (!Visivel && emEdicao(h) && !platform::db::isBlank(valor(h, "ID_PROPRIEDADE_RURAL"))) {
        define(h, "ID_PROPRIEDADE_RURAL", QVariant());
        define(h, "DESC_PROPRIEDADE_RURAL", QVariant());
    }
    d->panel_propriedade->setVisible(Visivel);
    // An imported invoice shows its property but does not let it be changed.
    const bool livre = Visivel && numero(h, "IMPORTADA") == 0;
    d->DBEdit32->setEnabled(livre);
    d->b_propriedade->setEnabled(livre);
}

// Keeps the carrier of a freight document (model 57) in step with its party. It acts only if the
// transport tab shows and the party differs from the one known before; a carrier already stored is
// replaced after a question.
void TF_Nota_Entrada_Detalhe_Novo::AtualizaTransportadoraCTe()
{
    db::Dataset* h = Cabecalho();
    if (texto(h, "CODIGO_MODELO_DOCUMENTO") != QLatin1String("57") || !d->tbsTransporte->tabVisible())
        return;
    if (numero(h, "CODIGO_FORNECEDOR") == d->v_codigo_fornecedor_old && numero(h, "CODIGO_CLIENTE") == d->v_codigo_cliente_old)
        return;
    // The client counts when the row has one, otherwise the supplier.
    const double parte = texto(h, "CODIGO_CLIENTE").isEmpty() ? numero(h, "CODIGO_FORNECEDOR") : numero(h, "CODIGO_CLIENTE");
    if (parte <= 0) {
        // Without a party a new invoice loses its carrier; a stored one keeps the one it was saved
        // with.
        if (emInsercao(h) && !platform::db::isBlank(valor(h, "SEQUENCIAL_TRANSPORTADORA"))) {
            define(h, "SEQUENCIAL_TRANSPORTADORA", QVariant());
            define(h, "RAZAO_SOCIAL", QVariant());
        }
        return;
    }
    // The transport tab's carrier exit then fills (or clears) the carrier's name, plate and
    // plate state and checks its entity, as when the carrier is typed there.
    const auto saidaDaTransportadora = [this] {
        // The edit belongs to the transport feature and is found by name; if the feature is
        // absent, or has no exit, nothing runs.
        auto* edit = d->tbsTransporte->findChild<ui::DBEdit*>(QStringLiteral("DBEdit13"));
        if (edit && edit->OnExit)
            edit->OnExit();
    };
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT T.SEQUENCIAL_TRANSPORTADORA, T.RAZAO_SOCIAL FROM KORVA_VEN.TRANSPORTADORA T"
        "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE WHERE E.ID_ENTIDADE = :1"));
    q->bind(0, parte);
    q->execute();
    if (!q->next()) {
        q.reset();
        define(h, "SEQUENCIAL_TRANSPORTADORA", QVariant());
        saidaDaTransportadora();
        return;
    }
    const QVariant transportadora = q->value(0), nome = q->value(1);
    q.reset();
    if (numero(h, "SEQUENCIAL_TRANSPORTADORA") == transportadora.toDouble())
        return;
    const bool preenchida = !platform::db::isBlank(valor(h, "SEQUENCIAL_TRANSPORTADORA"));
    // Only a stored invoice that already has a carrier asks. A new one, or one without a carrier,
    // takes it silently. After a No the exit still runs, for the carrier that stays.
    if (h->state() == db::DatasetState::Edit && preenchida
        && ui::dialogs().confirm(QStringLiteral("Deseja alterar a Transportadora da aba de Transporte ?"), ui::Buttons::YesNo)
               != ui::ModalResult::Yes) {
        saidaDaTransportadora();
        return;
    }
    define(h, "SEQUENCIAL_TRANSPORTADORA", transportadora);
    define(h, "RAZAO_SOCIAL", nome);
    saidaDaTransportadora();
}

// ---------------------------------------------------------------- amounts, series, dates

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Enter()
{
    db::Dataset* h = Cabecalho();
    // Taken on entry, so the recalculation compares with the value just before this edit and not
    // with that of the show.
    d->old_total_produtos = numero(h, "TOTAL_PRODUTOS");
    if (d->FsolicitarBoletimOcorrencia != 1)
        return;
    // A category of occurrence bulletins takes its products value from the bulletins linked.
    const qint64 boletins = db::mainConnection()
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV"
                                                       " WHERE SEQUENCIAL_NOTA_ENTRADA = :1 AND NVL(OPERACAO, ' ') <> 'R'"),
                                        {numero(h, "SEQUENCIAL_NOTA_ENTRADA")})
                                .toLongLong();
    if (boletins > 0) {
        ui::dialogs().warning(QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia"
                                             " vinculado na Nota de Entrada "));
        // The abort on entry keeps the user out of the edit, so the value given by the bulletins
        // is not typed over.
        db::abort();
    }
    // A bulletin category without linked bulletins starts from nothing: both the old value and the
    // field become 0.
    d->old_total_produtos = 0;
    if (emEdicao(h))
        define(h, "TOTAL_PRODUTOS", 0);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Exit()
{
    if (!emEdicao(Cabecalho()))
        return;
    // The new value has to be in place before RecalculaValoresCabecalho, which compares it with
    // the old one.
    d->new_total_produtos = numero(Cabecalho(), "TOTAL_PRODUTOS");
    RecalculaValoresCabecalho();
}

// Leaving the services value or the ICMS substitution while the header is edited: the
// invoice total follows.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit29Exit()
{
    if (emEdicao(Cabecalho()))
        nota_entrada::Valor_Total(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit8Exit()
{
    if (!emEdicao(Cabecalho()))
        return;
    d->new_descontos = numero(Cabecalho(), "DESCONTOS");
    RecalculaValoresCabecalho();
}

// The exits of the products total, the discount and the expenses: the invoice total, then
// the items' shares.
void TF_Nota_Entrada_Detalhe_Novo::RecalculaValoresCabecalho()
{
    // With products at 0 or less the total stays as it stands, as on an invoice whose total was
    // typed, but the items' shares are judged all the same.
    if (numero(Cabecalho(), "TOTAL_PRODUTOS") > 0)
        nota_entrada::Valor_Total(*this);
    nota_entrada::RecalculaImpostoItens(*this);
}

// The items' shares a header exit left pending are written before the header, in the
// transaction the save commits (a step's COMMIT held by the unit of work): a failed save
// or "Não" to the save question leaves the items and tax rows as they were stored.
void TF_Nota_Entrada_Detalhe_Novo::Grava()
{
    // The usual road: nothing pending, so the inherited save does all the work.
    if (!d->recalculoItensPendente) {
        TF_DetailGrid2::Grava();
        return;
    }
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    // A transaction already open is used as it is; starting another would fail or split the work.
    if (!banco.inTransaction())
        banco.startTransaction();
    try {
        // The steps' own COMMITs are held by this object, so that the shares do not become final
        // before the header does.
        db::UnitOfWork passos(banco);
        nota_entrada::GravaRecalculoItens(*this);
        passos.commit();   // the transaction stays open for the header's save
    } catch (...) {
        // The failed shares are undone and the error goes on to the caller. The pending mark stays
        // set, so the next save tries again.
        if (banco.inTransaction())
            banco.rollback();
        throw;
    }
    TF_DetailGrid2::Grava();
    // Reached only when the save did not throw; the mark is thus cleared for shares that are
    // really stored.
    nota_entrada::RecalculoItensGravado(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit10Enter()
{
    // The total is brought up to date on entry, so the user reads or overtypes a value that fits
    // the other amounts.
    if (emEdicao(Cabecalho()))
        nota_entrada::Valor_Total(*this);
}

// The date edits of a bulletin's return: read only, with the system's warning, while a
// bulletin is linked to an invoice the company prints; else as the identity lock has them.
void TF_Nota_Entrada_Detalhe_Novo::TravaDataDoBoletim(ui::DBDateEdit* edit, const QString& nome)
{
    db::Dataset* h = Cabecalho();
    // The conditions are ordered by cost: the count is run only for a bulletin category and an
    // invoice the company prints.
    const bool boletim = d->FsolicitarBoletimOcorrencia == 1 && numero(h, "IMPRIME_NOTA") == 1
                         && db::mainConnection()
                                    .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN.BOLETIM_OCORRENCIA_DEV"
                                                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :1 AND NVL(OPERACAO, ' ') <> 'R'"),
                                            {numero(h, "SEQUENCIAL_NOTA_ENTRADA")})
                                    .toLongLong()
                                > 0;
    if (boletim) {
        ui::dialogs().warning(QStringLiteral("Não é possível alterar a \"%1\", pois existe Boletim de Ocorrencia vinculado na"
                                             " Nota de Entrada ")
                                  .arg(nome));
        edit->setReadOnly(true);
    } else {
        // Puts the edit back to what the identity lock says, in case a bulletin that locked it has
        // since been unlinked.
        habilitaDesabilitaCampos();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Enter() { TravaDataDoBoletim(d->DBDateEdit1, QStringLiteral("Data de Entrada")); }
void TF_Nota_Entrada_Detalhe_Novo::dbDataEmissaoEnter() { TravaDataDoBoletim(d->dbDataEmissao, QStringLiteral("Data de Emissão")); }

void TF_Nota_Entrada_Detalhe_Novo::DBEdit6Exit()
{
    if (emEdicao(Cabecalho()))
        nota_entrada::Valor_Total(*this);
}

// Leaving the IPI value while the header is edited: the invoice total follows.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit27Exit()
{
    if (emEdicao(Cabecalho()))
        nota_entrada::Valor_Total(*this);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Enter()
{
    d->old_despesas_acessorias = numero(Cabecalho(), "DESPESAS_ACESSORIAS");
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Exit()
{
    if (!emEdicao(Cabecalho()))
        return;
    // Together with the old value taken on entry this gives the change in expenses. Example: 50 on
    // entry and 80 on exit makes the items' shares due for recalculation; 50 and 50 does not.
    d->new_despesas_acessorias = numero(Cabecalho(), "DESPESAS_ACESSORIAS");
    RecalculaValoresCabecalho();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit3Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    const QString serie = texto(h, "SERIE");
    // Each document model may prescribe a format for the series; FormataSerie returns either the
    // series in that format or the text of an error.
    const QVariant formato = db::mainConnection().scalar(
        QStringLiteral("SELECT FORMATO_SERIE FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO_MODELO_DOCUMENTO = :1"),
        {texto(h, "CODIGO_MODELO_DOCUMENTO")});
    const SerieFormatada f = FormataSerie(serie, formato);
    if (!f.erro.isEmpty()) {
        ui::dialogs().warning(f.erro);
        ui::focusControl(d->DBEdit3);
        db::abort();
    }
    // Written only if the format changed something, so a series already right does not touch the
    // row.
    if (f.serie != serie)
        define(h, "SERIE", f.serie);
}

bool TF_Nota_Entrada_Detalhe_Novo::UsaNovaDevolucaoFinanceira()
{
    // Uses the entry date in the row. The other form takes a date from outside, for a day that has
    // not reached the row yet.
    return UsaNovaDevolucaoFinanceira(valor(Cabecalho(), "DATA_ENTRADA"));
}

bool TF_Nota_Entrada_Detalhe_Novo::UsaNovaDevolucaoFinanceira(const QVariant& entrada)
{
    return nota_entrada::UsaNovaDevolucaoFinanceira(entrada);
}

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit()
{
    // The group needs both: an entry date under the new rule of financial returns and a category
    // that asks for an occurrence bulletin. AplicaGrupos may have set it before, so a changed date
    // has to decide again.
    d->GRB_RegraFinanceira->setVisible(UsaNovaDevolucaoFinanceira() && d->solicita_boletim_ocorrencia == 1);
}

// The day picked in the calendar is still only in the edit: the group follows that day.
void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1PropertiesCloseUp()
{
    const QDate dia = d->DBDateEdit1->date();
    // The day is passed as midnight, and an emptied or invalid date as null.
    const QVariant entrada = dia.isValid() ? QVariant(QDateTime(dia, QTime(0, 0))) : QVariant();
    d->GRB_RegraFinanceira->setVisible(UsaNovaDevolucaoFinanceira(entrada) && d->solicita_boletim_ocorrencia == 1);
}

// ---------------------------------------------------------------- category and model

void TF_Nota_Entrada_Detalhe_Novo::b_categoriaClick()
{
    db::Dataset* h = Cabecalho();
    define(h, "CODIGO_FUNCIONARIO", QVariant());
    define(h, "NOME", QVariant());
    if (!ui::canFocus(d->DBEdit28) || !F_PesquisaGlobal)
        return;
    ui::focusControl(d->DBEdit28);
    // Offers active categories; those restricted by user appear only for users listed for them.
    // USER is the database user of the session, so the filter follows the login.
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT C.DESCRICAO \"Descrição\", C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\""
        "  FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.ATIVA = 1"
        "   AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0 OR (C.UTILIZA_PERMISSAO_USUARIO = 1 AND EXISTS (SELECT 1"
        "        FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO U WHERE U.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
        "         AND U.USERNAME = USER)))"
        " ORDER BY C.DESCRICAO"));
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!codigo.isValid() || db::isNull(codigo))
        return;
    if (!h->isEditing())
        h->edit();
    define(h, "SEQUENCIAL_CATEGORIA_ENTRADA", codigo);
    // A chosen category runs the same rules as a typed one.
    DBEdit28Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::DefineValoresEditaveis(bool editaveis)
{
    // Products, discount, expenses, services and total open or close as one block. Freight, ICMS
    // substitution and IPI are not among them.
    for (ui::DBEdit* e : {d->DBEdit7, d->DBEdit8, d->DBEdit9, d->DBEdit29, d->DBEdit10})
        pinta(e, editaveis);
    // The title buttons follow (the titles tab, when the module has it); their grid stays
    // enabled either way.
    const bool titulos = editaveis && d->v_credito_icms_ativo_permanente == 0;
    // The buttons are found by name, because they belong to the titles tab; one that is missing is
    // passed over.
    for (const char* nome : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento"})
        if (auto* b = findChild<QAbstractButton*>(QString::fromLatin1(nome)))
            b->setEnabled(titulos);
    if (auto* grade = findChild<QWidget*>(QStringLiteral("view_Titulo_Pagar")))
        grade->setEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Novo::AplicaGrupos(const GruposCategoria& g)
{
    // Applies the category's decision on what is shown. Plain flags are set either way, while the
    // optional ones change a control only if the category says something about it.
    d->TabSheetImpostos->setTabVisible(g.abaImpostos);
    d->GrIcmsIpi->setVisible(g.grIcmsIpi);
    d->GrOutrosImpostos->setVisible(g.grOutrosImpostos);
    d->TabSheetEquipamento->setTabVisible(g.abaHistoricoBem);
    d->TabInvoice->setTabVisible(g.abaInvoices);
    d->PnRecepcao->setVisible(g.pnRecepcao);
    d->lbUFDestino->setVisible(g.ufDestino);
    d->DBComboUFDestino->setVisible(g.ufDestino);
    // The list is rebuilt on each call and would grow without the clear. The refresh at the end
    // shows the row's state again, which clearing had taken from the box.
    d->DBComboUFDestino->clear();
    if (g.ufDestino) {
        // The destination state of a freight invoice: one of the states, or none.
        d->DBComboUFDestino->addItem(QString());
        auto q = db::mainConnection().prepare(QStringLiteral("SELECT UF FROM KORVA_MAT.ESTADO ORDER BY UF"));
        q->execute();
        while (q->next())
            d->DBComboUFDestino->addItem(q->asString(0));
        d->DBComboUFDestino->refresh();
    }
    if (g.ufDestino)
        d->pnDistribuicaoFinanceiraTopo->setVisible(true);
    // No value means no opinion: the group keeps the visibility it has. Treating it as false would
    // hide groups that another rule showed.
    auto aplica = [](QWidget* w, const std::optional<bool>& v) {
        if (v)
            w->setVisible(*v);
    };
    aplica(d->GroupBox6, g.GroupBox6);
    aplica(d->GroupBox1, g.GroupBox1);
    aplica(d->gbOrdemAbastecimento, g.gbOrdemAbastecimento);
    aplica(d->grbContratoDespesas, g.grbContratoDespesas);
    aplica(d->GRB_RegraFinanceira, g.GRB_RegraFinanceira);
    aplica(d->gbCartaFrete, g.gbCartaFrete);
    aplica(d->groupOrdemCompraAnimais, g.groupOrdemCompraAnimais);
    aplica(d->PnlQuantVol, g.pnlQuantVol);
    // The same principle for the state: without a value the flag of the earlier category stays.
    if (g.solicita_boletim_ocorrencia)
        d->solicita_boletim_ocorrencia = *g.solicita_boletim_ocorrencia;
    if (g.exige_ordem_abastecimento)
        d->exige_ordem_abastecimento = *g.exige_ordem_abastecimento;
    if (g.contrato_despesa)
        d->contrato_despesa = *g.contrato_despesa;
    d->tbsContabil->setTabVisible(g.abaContabil);
    d->tbsTransporte->setTabVisible(g.abaTransporte);
    d->DBEdit14->setEditMask(g.mascaraPlaca ? QStringLiteral("LLL 0A00") : QString());
    d->tsDocumentosRelacionados->setTabVisible(g.abaDocumentosRelacionados);
    d->grpRecepcaoFisica->setVisible(g.grpRecepcaoFisica);
    for (QWidget* w : {static_cast<QWidget*>(d->lbNFOrigem), static_cast<QWidget*>(d->dbNFOrigem),
                       static_cast<QWidget*>(d->b_NF_Origem), static_cast<QWidget*>(d->lbSerieOrigem),
                       static_cast<QWidget*>(d->dbSerieOrigem)})
        w->setVisible(g.origemVisivel);
}

// The editor's steps between the category's rules.
class TF_Nota_Entrada_Detalhe_Novo::Tela : public TelaCategoria {
public:
    // Keeps a reference, so it must not outlive the editor. SaidaCategoria decides about the
    // category and calls this class for what has to happen on screen, which keeps the rules free
    // of controls; being nested, the class may reach Private.
    explicit Tela(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e) {}
    void EscondeDocumentosRelacionados() override { m_e.d->tsDocumentosRelacionados->setTabVisible(false); }
    void ValoresEditaveis(bool editaveis) override { m_e.DefineValoresEditaveis(editaveis); }
    void EscondeFrete() override { m_e.d->TabSheetFrete->setTabVisible(false); }
    void AplicaGrupos(const GruposCategoria& g) override { m_e.AplicaGrupos(g); }
    void ParteDaNota(bool cliente) override { m_e.HabilitaFornecedorOuCliente(cliente ? 1 : 0); }
    void CamposDoNumero(bool abertos) override
    {
        // Opens or closes species, series, number, document and complement together. The identity
        // lock may close them again later for an invoice with items.
        Private& d = *m_e.d;
        for (QWidget* w : {static_cast<QWidget*>(d.DBEdit2), static_cast<QWidget*>(d.DBEdit3), static_cast<QWidget*>(d.DBEdit4),
                           static_cast<QWidget*>(d.DBEdit25), static_cast<QWidget*>(d.DBEdit30)})
            w->setEnabled(abertos);
    }
    void PaineisDaCategoria(int workflowAtivo, bool pedeSolicitante) override
    {
        Private& d = *m_e.d;
        // Shows the workflow's effect and sizes the header. The height depends on whether the
        // contracts group shows, and the bulletin buttons on a flag that AplicaGrupos may have
        // changed, so the groups belong before this step.
        d.utiliza_workflow = workflowAtivo;
        d.panel_Solicitante->setVisible(pedeSolicitante);
        d.Panel1->setMinimumHeight(ui::visibleFlag(d.grbContratoDespesas) ? 320 : 220);
        d.SpeedButton8->setEnabled(m_e.d->solicita_boletim_ocorrencia == 1);
        d.SpeedButton9->setEnabled(m_e.d->solicita_boletim_ocorrencia == 1);
    }
    void AplicaModelo() override
    {
        // The transport rules come last because they do nothing while the transport tab is hidden.
        m_e.AplicaModeloEnergia();
        m_e.exibePageControlInferior();
        m_e.AplicaRegrasTransporteModelo();
    }
    void MostraChaveAcesso() override
    {
        // The panel depends on whether the key edit is open, so the edit is set first.
        ExibeChaveAcesso(m_e);
        m_e.AtualizaPainelConsultaSefaz();
    }

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
};

EstadoCategoria TF_Nota_Entrada_Detalhe_Novo::EstadoDaCategoria()
{
    // The list is positional: its order has to match the members of EstadoCategoria. Many
    // neighbours have the same type, so two swapped entries would compile and mix up their
    // meaning.
    return EstadoCategoria{d->v_atualiza_boletim,
                           d->NFE_transferenciaICMS,
                           d->NFeEstorno,
                           d->vInformarQtdeAuxMovEstoque,
                           d->vNFE_Produtor_Rural,
                           d->utiliza_registroc100,
                           d->vObrigatorioTituloPagar,
                           d->vRealizaApontamentoRetornoNotaRemessa,
                           d->utilizaQuantidadeCaixa,
                           d->FsolicitarBoletimOcorrencia,
                           d->valida_comissao,
                           d->valida_comissao_compra,
                           d->valida_fechamento_frete_compra,
                           d->v_codigo_modelo_documento_old,
                           d->v_credito_icms_ativo_permanente,
                           d->Estoque,
                           d->v_nf_importacao_cat108,
                           d->obriga_ordem_compra,
                           d->contrato_despesa,
                           d->solicita_boletim_ocorrencia,
                           d->exige_ordem_abastecimento,
                           d->v_sequencial_categoria_entrada_old};
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit28Exit()
{
    db::Dataset* h = Cabecalho();
    // Does not ask for a row in edit, as the other exits do: the show calls it for viewed invoices
    // too, which need the category's layout.
    if (!h || !h->active())
        return;
    EstadoCategoria estado = EstadoDaCategoria();
    Tela tela(*this);
    // The billing method and the use of NF-e come from the list; an editor without a list goes by
    // the defaults.
    const ParametrosListaNotas p = parametrosListaDoEditor(*this);
    SaidaCategoria(db::mainConnection(), *h, estado, tela,
                   {p.vCalculoFaturamento == QLatin1String("METODO_M"), p.utiliza_nfe == 1})
        .Executa();
}

// Applies a typed document model: description and key first, then the energy and transport tabs,
// the carrier, the access key and its check. An empty model clears the description and skips the
// tabs.
void TF_Nota_Entrada_Detalhe_Novo::DBEdtModeloDocumentoExit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    const QString modelo = texto(h, "CODIGO_MODELO_DOCUMENTO");
    if (!modelo.isEmpty()) {
        auto q = db::mainConnection().prepare(QStringLiteral(
            "SELECT DESCRICAO, ID_MODELO_DOCUMENTO_EFD FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO_MODELO_DOCUMENTO = :1"));
        q->bind(0, modelo);
        q->execute();
        if (!q->next()) {
            q.reset();
            // An unknown model leaves neither description nor key in the row, so a save cannot
            // store those of the model before.
            define(h, "DESCRICAO_MODELO_DOCUMENTO", QString());
            define(h, "ID_MODELO_DOCUMENTO_EFD", QVariant());
            ui::dialogs().warning(QStringLiteral("Modelo do Documento inválido ou não cadastrado!"));
            ui::focusControl(d->DBEdtModeloDocumento);
            db::abort();
        }
        define(h, "DESCRICAO_MODELO_DOCUMENTO", q->value(0));
        define(h, "ID_MODELO_DOCUMENTO_EFD", q->value(1));
        q.reset();
        AplicaModeloEnergia();
        if (modelo != d->v_codigo_modelo_documento_old) {
            // Leaving the transport models hides the tab, unless the invoice is a reversal. The
            // freight columns are emptied only if the former model was a transport one, as they
            // would otherwise stay in the row unseen.
            if (!ModeloTransporte(modelo) && !d->NFeEstorno) {
                d->tbsTransporte->setTabVisible(false);
                if (ModeloTransporte(d->v_codigo_modelo_documento_old))
                    for (const char* f : {"TIPO_FRETE", "CODIGO_MODALIDADE_TRANSPORTE", "DESCRICAO_MODALIDADE_TRANSP"})
                        define(h, f, QVariant());
            } else if (!d->tbsTransporte->tabVisible()) {
                // The rules need a visible tab, hence this order.
                d->tbsTransporte->setTabVisible(true);
                AplicaRegrasTransporteModelo();
            }
            exibePageControlInferior();
        }
        AtualizaTransportadoraCTe();
        // Updated after everything that compares with it; done earlier, the transport rules would
        // see no change and skip the category's defaults.
        d->v_codigo_modelo_documento_old = modelo;
    } else {
        define(h, "DESCRICAO_MODELO_DOCUMENTO", QString());
        define(h, "ID_MODELO_DOCUMENTO_EFD", QVariant());
    }
    ExibeChaveAcesso(*this);
    AtualizaPainelConsultaSefaz();
    // The key is checked again for the model now in force, as when its edit is left.
    if (ui::visibleFlag(d->PnConsultaChaveAcesso)) {
        d->v_ChaveAcessoNfe.clear();
        d->ErroChaveAcessoSefaz = QStringLiteral("N");
        if (d->DBEdit_ChaveAcessoNFe->OnExit)
            d->DBEdit_ChaveAcessoNFe->OnExit();
    }
    // The error mark concerns keys of model 55; for another model it must not block the save.
    if (modelo != QLatin1String("55"))
        d->ErroChaveAcessoSefaz = QStringLiteral("N");
}

void TF_Nota_Entrada_Detalhe_Novo::AplicaRegrasTransporteModelo()
{
    if (!d->tbsTransporte->tabVisible())
        return;
    db::Dataset* h = Cabecalho();
    const QString modelo = texto(h, "CODIGO_MODELO_DOCUMENTO");
    // Opens the inner controls and the panel itself: either one left off would keep the edits
    // shut.
    auto libera = [this] {
        HabilitaControles(d->PnlTransporte, true);
        d->PnlTransporte->setEnabled(true);
    };
    // For a model outside transport the category prescribes nothing, so the panel is free.
    if (!ModeloTransporte(modelo)) {
        libera();
        return;
    }
    if (!emEdicao(h))
        return;
    // Closed first and opened again below when the rules allow it, so that a return on the way
    // leaves it locked.
    d->PnlTransporte->setEnabled(false);   // BloqueiaCamposTransporte
    // The condition drops a category with neither freight type nor modality, so no row means that
    // there are no defaults.
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT TIPO_FRETE, ID_MODALIDADE_TRANSPORTE FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"
        "   AND (TIPO_FRETE IS NOT NULL OR ID_MODALIDADE_TRANSPORTE IS NOT NULL)"));
    q->bind(0, numero(h, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    q->execute();
    const QString situacao = texto(h, "SITUACAO");
    if (!q->next()) {
        q.reset();
        if (situacao != QLatin1String("F"))
            libera();
        return;
    }
    const QString tipoFrete = q->asString(0).trimmed();
    const QVariant modalidade = q->value(1);
    q.reset();
    // The defaults are written when the category or the model is new to the window. On an
    // unchanged invoice they would overwrite what the user chose.
    const bool mudou = numero(h, "SEQUENCIAL_CATEGORIA_ENTRADA") != d->v_sequencial_categoria_entrada_old
                       || modelo != d->v_codigo_modelo_documento_old;
    if (!tipoFrete.isEmpty() && mudou)
        define(h, "TIPO_FRETE", tipoFrete);
    if (!platform::db::isBlank(modalidade)) {
        if (mudou) {
            // The category's modality by its code, looked up by the modality edit's exit as
            // typed (key, description, plate use), so that the transport tab shows it.
            define(h, "ID_MODALIDADE_TRANSPORTE", modalidade);
            define(h, "CODIGO_MODALIDADE_TRANSPORTE",
                   db::mainConnection().scalar(QStringLiteral("SELECT CODIGO_MODALIDADE_TRANSPORTE FROM KORVA_MAT.MODALIDADE_TRANSPORTE"
                                                              " WHERE ID_MODALIDADE_TRANSPORTE = :1"),
                                               {modalidade}));
            if (auto* edit = findChild<ui::DBEdit*>(QStringLiteral("DBEdit17")); edit && edit->OnExit)
                edit->OnExit();
        }
        // With a modality given, the panel opens unless the status begins with C, F or R.
        if (!(situacao.startsWith(u'C') || situacao.startsWith(u'F') || situacao.startsWith(u'R')))
            libera();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::AplicaModeloEnergia()
{
    db::Dataset* h = Cabecalho();
    if (!ModeloEnergia(texto(h, "CODIGO_MODELO_DOCUMENTO"))) {
        // The energy columns go back to 0 for another model, but only on a row in edit; for a
        // viewed one the tab is just hidden.
        if (emEdicao(h)) {
            define(h, "CODIGO_TIPO_LIGACAO", 0);
            define(h, "CODIGO_GRUPO_TENSAO", 0);
        }
        d->tbsEnergia->setTabVisible(false);
        return;
    }
    d->tbsEnergia->setTabVisible(true);
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :1"));
    q->bind(0, numero(h, "CODIGO_EMPRESA"));
    q->execute();
    // The company's parameters are defaults. Example: a connection type of 0 in the row and 3 in
    // the parameters gives 3, while a row that has 2 keeps 2; a parameter of 0 is not taken.
    if (!q->next() || !emEdicao(h))
        return;
    if (numero(h, "CODIGO_TIPO_LIGACAO") <= 0 && q->asDouble(0) > 0)
        define(h, "CODIGO_TIPO_LIGACAO", q->value(0));
    if (numero(h, "CODIGO_GRUPO_TENSAO") <= 0 && q->asDouble(1) > 0)
        define(h, "CODIGO_GRUPO_TENSAO", q->value(1));
}

// ---------------------------------------------------------------- other header lookups

void TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick()
{
    ui::focusControl(d->dbNFOrigem);
    if (!F_PesquisaGlobal5)
        return;
    db::Dataset* h = Cabecalho();
    const bool cliente = CampoParte() == QLatin1String("CODIGO_CLIENTE");
    const QString parte = texto(h, cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR");
    // Company and party travel through the key table (numbers 1 and 2 of the entry).
    LimpaClausulaIn(chavePesquisaEditor);
    InsereClausulaIn(chavePesquisaEditor, numero(h, "CODIGO_EMPRESA"));
    const QString filtroEmpresa = QStringLiteral(
        " N.CODIGO_EMPRESA IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = %1)")
                                      .arg(chavePesquisaEditor);
    QString filtroParte;
    if (!parte.isEmpty()) {
        // The party has an entry of its own, one above the company's. Without a party the filter
        // is left out and the search covers the whole company.
        LimpaClausulaIn(chavePesquisaEditor + 1);
        InsereClausulaIn(chavePesquisaEditor + 1, parte.toDouble());
        // An invoice may carry its party as client or as supplier. NVL takes the kind looked for
        // first and falls back to the other, so both are found.
        filtroParte = QStringLiteral(" AND %1 IN (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = %2)")
                          .arg(cliente ? QStringLiteral("NVL(N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)")
                                       : QStringLiteral("NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE)"))
                          .arg(chavePesquisaEditor + 1);
    }
    const QString base =
        cliente ? QStringLiteral("SELECT N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\","
                                 " NVL(N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) \"Cliente\","
                                 " NVL(C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) \"Razão Social\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\"")
                : QStringLiteral("SELECT N.NOTA_ENTRADA \"N° NF\", N.SERIE \"Série\","
                                 " NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) \"Fornecedor\","
                                 " NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) \"Razão Social\", N.SEQUENCIAL_NOTA_ENTRADA \"Chave NF\","
                                 " NVL(F.CGC, C.CGC) \"CGC\"");
    const QString sql = base
                        + QStringLiteral(" FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA T"
                                         " ON T.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                                         " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                                         " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR WHERE")
                        + filtroEmpresa + filtroParte;
    // Column 5 of either statement is the invoice's key. The number alone would not do, since
    // different parties can use the same one.
    const QVariant chave = F_PesquisaGlobal5->Open(sql, 5, 1, 1, pgStyle::pgWordSearch);
    // Both entries are emptied before the first possible return.
    LimpaClausulaIn(chavePesquisaEditor);
    LimpaClausulaIn(chavePesquisaEditor + 1);
    if (!chave.isValid() || db::isNull(chave))
        return;
    // The choice is read back by key, as the search returns just that one value.
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT N.NOTA_ENTRADA, N.SERIE, N.CODIGO_CLIENTE, NVL(N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE)"
        "  FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"));
    q->bind(0, chave.toDouble());
    q->execute();
    if (!q->next())
        return;
    if (!h->isEditing())
        h->edit();
    define(h, "NOTA_COMPLEMENTO", q->value(0));
    define(h, "SERIE_COMPLEMENTO", q->value(1));
    // The invoice chosen also decides the party of this one.
    if (cliente)
        define(h, "CODIGO_CLIENTE", q->value(2));
    else
        define(h, "CODIGO_FORNECEDOR", q->value(3));
    q.reset();
    // The party just written has only its code; the exit looks up name, CNPJ and state.
    DBEdit1Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    auto q = db::mainConnection().prepare(
        QStringLiteral("SELECT NOME, ID_ENTIDADE FROM KORVA_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :1"));
    q->bind(0, numero(h, "CODIGO_FUNCIONARIO"));
    q->execute();
    // Name and entity are copied before the statement is released. An unknown code is not refused
    // here: it just empties the name.
    const bool achou = q->next();
    define(h, "NOME", achou ? q->value(0) : QVariant());
    const QVariant entidade = achou ? q->value(1) : QVariant();
    q.reset();
    // A requester who exists but has no active entity is refused.
    if (achou && (platform::db::isBlank(entidade) || EntidadeAtiva(entidade.toDouble()) != 1)) {
        ui::dialogs().error(
            QStringLiteral("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
        db::abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit()
{
    // The city's name is a display column of the row, so it is written only while the row is in
    // edit.
    db::Dataset* h = Cabecalho();
    if (emEdicao(h))
        define(h, "CIDADE_ORIGEM_FRETE",
               db::mainConnection().scalar(QStringLiteral("SELECT NOME FROM KORVA_FIN.CIDADE WHERE CODIGO_CIDADE = :1"),
                                {numero(h, "ORIGEM_FRETE")}));
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit()
{
    db::Dataset* h = Cabecalho();
    if (emEdicao(h))
        define(h, "CIDADE_DESTINO_FRETE",
               db::mainConnection().scalar(QStringLiteral("SELECT NOME FROM KORVA_FIN.CIDADE WHERE CODIGO_CIDADE = :1"),
                                {numero(h, "DESTINO_FRETE")}));
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    // Without a property the description goes too, and the state of the party is left as it is.
    if (platform::db::isBlank(valor(h, "ID_PROPRIEDADE_RURAL"))) {
        define(h, "DESC_PROPRIEDADE_RURAL", QVariant());
        return;
    }
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT /*PRG #6753*/ PR.DESCRICAO, CI.UF FROM KORVA_VEN.V_PROPRIEDADE_RURAL PR"
        "  LEFT JOIN KORVA_FIN.CEP C ON C.CEP = PR.CEP LEFT JOIN KORVA_FIN.CIDADE CI ON CI.CODIGO_CIDADE = C.CODIGO_CIDADE"
        " WHERE PR.ID_PROPRIEDADE_RURAL = :1"));
    q->bind(0, numero(h, "ID_PROPRIEDADE_RURAL"));
    q->execute();
    if (q->next()) {
        // The property's state replaces the party's in the row, and the check of the operation
        // code then uses it. The outer joins find a property even when its postal code leads to no
        // city.
        define(h, "UF_CLIENTE_FORNECEDOR", q->value(1));
        define(h, "DESC_PROPRIEDADE_RURAL", q->value(0));
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit23Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    const QVariant codigo = valor(h, "CODIGO_EMPENHO");
    auto q = db::mainConnection().prepare(QStringLiteral(
        "SELECT DESCRICAO, ATIVO, TIPO_EMPENHO_FINANCEIRO FROM KORVA_GER.EMPENHO WHERE CODIGO_EMPENHO = :1"));
    q->bind(0, codigo.toString().trimmed());
    q->execute();
    const bool achou = q->next();
    // Written before the test for an empty code, so emptying the account also empties its
    // description.
    define(h, "DESCRICAO_EMPENHO", achou ? q->value(0) : QVariant());
    if (platform::db::isBlank(codigo))
        return;
    // An account that is not found passes as active and financial: the two refusals below are for
    // accounts that exist and are switched off.
    const int ativo = achou ? int(q->asDouble(1)) : 1;
    const int financeiro = achou ? int(q->asDouble(2)) : 1;
    q.reset();
    // Runs before the refusals and may change the cost object and its lock in the row.
    if (d->plano_contas_unificado == 1)
        verifica_conta_contabil(codigo);
    const bool unificado = d->plano_contas_unificado == 1;
    if (ativo == 0) {
        ui::dialogs().warning(unificado ? QStringLiteral("Conta Contábil Desativada!!") : QStringLiteral("Empenho Desativado!!"));
        ui::focusControl(d->DBEdit23);
        db::abort();
    }
    if (financeiro == 0) {
        ui::dialogs().warning(unificado ? QStringLiteral("Conta Contábil não ativada para Financeiro!!")
                                        : QStringLiteral("Empenho não ativado para Financeiro!!"));
        ui::focusControl(d->DBEdit23);
        db::abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit24Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    const double codigo = numero(h, "CODIGO_OBJETO_CUSTO");
    auto q = db::mainConnection().prepare(
        QStringLiteral("SELECT DESCRICAO, ATIVO FROM KORVA_GER.OBJETO_CUSTO WHERE CODIGO_OBJETO_CUSTO = :1"));
    q->bind(0, codigo);
    q->execute();
    const bool achou = q->next();
    define(h, "DESCRICAO_OBJETO_CUSTO", achou ? q->value(0) : QVariant());
    if (platform::db::isBlank(valor(h, "CODIGO_OBJETO_CUSTO")))
        return;
    // Here, unlike with the account, an unknown code is refused just as an inactive one.
    if (!achou || q->asDouble(1) == 0) {
        q.reset();
        ui::dialogs().warning(QStringLiteral("Objeto de Custo não esta Ativo!!"));
        ui::focusControl(d->DBEdit24);
        db::abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::verifica_conta_contabil(const QVariant& codigo_empenho)
{
    db::Dataset* h = Cabecalho();
    if (!h || !h->active())
        return;
    // The account is read for the invoice's company and kept in the window's state, where the tabs
    // can read it.
    d->Q_ContaContabil = LeContaContabil(codigo_empenho, numero(h, "CODIGO_EMPRESA"));
    const ContaContabil& c = d->Q_ContaContabil;
    // The next step writes into the row, which has to be in edit for that.
    if (!h->isEditing())
        h->edit();
    // AplicaObjetoCusto writes what the account prescribes and says whether the cost object is the
    // user's choice. Only then, and not on a closed invoice, may it be typed or searched.
    const bool livre = contabil::AplicaObjetoCusto(*h, c) == contabil::ObjetoDaConta::Escolhido
                       && texto(h, "SITUACAO") != QLatin1String("F");
    d->b_objeto_custo->setEnabled(livre);
    d->DBEdit24->setReadOnly(!livre);
}

// ---------------------------------------------------------------- operation code of the taxes

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton1Click()
{
    if (!F_PesquisaGlobal5)
        return;
    ui::focusControl(d->Edit1);
    db::Dataset* h = Cabecalho();
    QString sql = QStringLiteral(
        "SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E'");
    // Except for freight, only operations of the expected kind are offered. The kind follows from
    // the states of company and party, so both have to be filled before the search.
    if (numero(h, "EH_FRETE") != 1) {
        // the state type is one of three constants chosen here, never typed text
        sql += QStringLiteral(" AND TIPO_NATUREZA = '%1'")
                   .arg(TipoNaturezaEsperado(texto(h, "UF_EMPRESA"), texto(h, "UF_CLIENTE_FORNECEDOR")));
    }
    const QVariant codigo = F_PesquisaGlobal5->Open(sql, 2, 1, 1, pgStyle::pgWordSearch, QStringLiteral("Descrição"));
    if (!codigo.isValid() || db::isNull(codigo))
        return;
    d->Edit1->setCurrentText(codigo.toString());
    // Setting the text does not count as picking an entry, so the exit is called here.
    Edit1Exit();
}

// Judges the operation code in the box: it switches "Processar", shows the description or the
// refusal, and lets the tabs read the tax rows again. An empty box or "0" skips the check but
// still informs the tabs.
void TF_Nota_Entrada_Detalhe_Novo::Edit1Exit()
{
    const QString codigo = d->Edit1->currentText().trimmed();
    // the box is off on a locked invoice (ativaDesativaTela): its taxes are not generated again
    d->b_gera_tributacao->setEnabled(ui::enabledFlag(d->Edit1) && !codigo.isEmpty() && codigo != QLatin1String("0"));
    // "0" is the box's own first item: no code chosen yet.
    if (!codigo.isEmpty() && codigo != QLatin1String("0")) {
        db::Dataset* h = Cabecalho();
        const RegraCfop r = VerificaCfop(codigo, texto(h, "UF_EMPRESA"), texto(h, "UF_CLIENTE_FORNECEDOR"),
                                         numero(h, "EH_FRETE") == 1,
                                         LeConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA")).toInt());
        // The name is shown even for a code that is then refused, so the user sees what was typed.
        if (r.existe)
            d->Label32->setText(r.nome);
        if (!r.recusa.isEmpty()) {
            if (r.ativaAbaImpostos)
                d->PageControl1->setActivePage(d->TabSheetImpostos);
            // Remembered beyond the message: the next show of this invoice opens on the checking
            // tab.
            d->encontrouDivergencia = true;
            ui::dialogs().error(r.recusa);
            // The abort happens only if the focus can go back to the box. In an editor nobody
            // sees, the refusal is recorded and the work goes on to the tabs.
            if (ui::canFocus(d->Edit1)) {
                ui::focusControl(d->Edit1);
                db::abort();
            }
        }
    }
    // The invoice's tax rows are read again for the code that stands.
    for (const auto& a : m_abas)
        a->OperacaoConferida();
}

// ---------------------------------------------------------------- searches of the header

namespace {

// A short way to the simple search window. It gives an invalid value when that window does not
// exist or nothing is chosen; escolhido tells both cases apart from a real choice.
QVariant escolheEm(const QString& sql, int resultado, bool palavra)
{
    if (!F_PesquisaGlobal)
        return {};
    F_PesquisaGlobal->Query().setSql(sql);
    F_PesquisaGlobal->setResultField(resultado);
    F_PesquisaGlobal->setWordSearch(palavra);
    return F_PesquisaGlobal->Open();
}

bool escolhido(const QVariant& v) { return v.isValid() && !db::isNull(v); }

} // namespace

void TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick()
{
    ui::focusControl(d->DBEdit11);
    // The statement contains :WordSearch, so the word search has to be on for it: that is the true
    // at the end. 2 is the column of the code.
    const QVariant codigo = escolheEm(
        QStringLiteral("SELECT /*PRG #1754*/ F.NOME \"Nome\", F.CODIGO_FUNCIONARIO \"Código\" FROM KORVA_RH.FUNCIONARIO F"
                       "  JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE F.NOME LIKE :WordSearch"
                       " ORDER BY F.NOME"),
        2, true);
    if (!escolhido(codigo))
        return;
    db::Dataset* h = Cabecalho();
    if (!h->isEditing())
        h->edit();
    define(h, "CODIGO_FUNCIONARIO", codigo);
    // The exit fills the name and refuses an inactive requester, as for a typed code.
    DBEdit11Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::b_moedaClick()
{
    ui::focusControl(d->DBEdit31);
    const QVariant codigo = escolheEm(
        QStringLiteral("SELECT DESCRICAO \"Descrição\", CODIGO_INDICE \"Código\" FROM KORVA_FIN.INDICE ORDER BY DESCRICAO"), 2,
        false);
    if (!escolhido(codigo))
        return;
    db::Dataset* h = Cabecalho();
    if (!h->isEditing())
        h->edit();
    define(h, "CODIGO_INDICE", codigo);
    d->DBEdit31->refresh();
    // The description of the currency is filled by the exit, which needs the row in edit; that was
    // made sure of above.
    DBEdit31Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h))
        return;
    define(h, "DESCRICAO_INDICE",
           db::mainConnection().scalar(QStringLiteral("SELECT DESCRICAO FROM KORVA_FIN.INDICE WHERE CODIGO_INDICE = :1"),
                                       {valor(h, "CODIGO_INDICE")}));
}

// One search for both ends of the freight. Edit and column have to belong together, because the
// edit decides which exit fills the city's name.
void TF_Nota_Entrada_Detalhe_Novo::EscolheCidade(ui::DBEdit* edit, const char* coluna)
{
    ui::focusControl(edit);
    if (!F_PesquisaGlobal5)
        return;
    // 1 is the column of the city's code, the value stored; the name is not unique and serves the
    // search.
    const QVariant codigo = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT CODIGO_CIDADE \"Código\", NOME \"Cidade\", UF \"UF\" FROM KORVA_FIN.CIDADE"), 1, 2, 3,
        pgStyle::pgWordSearch, QStringLiteral("Cidade"));
    if (!escolhido(codigo))
        return;
    db::Dataset* h = Cabecalho();
    if (!h->isEditing())
        h->edit();
    define(h, coluna, codigo);
    if (edit == d->DBEdit19)
        DBEdit19Exit();
    else
        DBEdit22Exit();
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick() { EscolheCidade(d->DBEdit19, "ORIGEM_FRETE"); }
void TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick() { EscolheCidade(d->DBEdit22, "DESTINO_FRETE"); }

void TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick()
{
    ui::focusControl(d->DBEdit32);
    if (!F_PesquisaGlobal5)
        return;
    db::Dataset* h = Cabecalho();
    const bool fornecedor = CampoParte() == QLatin1String("CODIGO_FORNECEDOR");
    // The party's code reaches the search through the key table.
    LimpaClausulaIn(chavePesquisaEditor);
    InsereClausulaIn(chavePesquisaEditor, numero(h, fornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE"));
    // Ends in an open IN, which the subquery on the key table below completes. The kind of party
    // changes only this piece of the statement.
    const QString parte = fornecedor
        ? QStringLiteral("SELECT X.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR X WHERE X.CODIGO_FORNECEDOR IN")
        : QStringLiteral("SELECT X.ID_ENTIDADE FROM KORVA_FIN.CLIENTE X WHERE X.CODIGO_CLIENTE IN");
    const QVariant id = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG #6753*/ PR.ID_PROPRIEDADE_RURAL \"Código\", PR.CNPJ \"Inscrição\", PR.DESCRICAO \"Nome\","
                       " PR.CEP \"Endereço\" FROM KORVA_VEN.V_PROPRIEDADE_RURAL PR"
                       " JOIN KORVA_PEC.PECUARISTA P ON P.CODIGO_PECUARISTA = PR.CODIGO_PECUARISTA"
                       " WHERE P.ID_ENTIDADE IN (")
            + parte + QStringLiteral(" (SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = %1))").arg(chavePesquisaEditor),
        1, 4, 3, pgStyle::pgWordSearch);
    LimpaClausulaIn(chavePesquisaEditor);
    if (!escolhido(id))
        return;
    if (!h->isEditing())
        h->edit();
    define(h, "ID_PROPRIEDADE_RURAL", id);
    // The exit then takes description and state from the property chosen.
    DBEdit32Exit();
}

// Product receptions: receptions of the invoice's company and of its supplier's entity whose
// invoice (number and series of the reception) has not been entered, and that no invoice
// carries yet. The invoice on screen does not count against its own reception: a stored
// invoice keeps the reception it was saved with.
namespace {
// %1 is the company, %2 the supplier and %3 the invoice on screen. The text is used twice: the
// search fills the places with subqueries on the key table, DBEdit16Exit with parameter names, so
// that both go by the same rule.
const char* const recepcaoLivre =
    " FROM KORVA_VEN.RECEPCAO_PRODUTO R"
    " WHERE R.CODIGO_EMPRESA = %1 AND R.ID_ENTIDADE = (SELECT F.ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR F"
    "                                                 WHERE F.CODIGO_FORNECEDOR = %2)"
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.NOTA_ENTRADA = R.NUMERO_NOTA_ENTRADA"
    "                    AND N.SERIE = R.SERIE AND N.SEQUENCIAL_NOTA_ENTRADA <> %3)";
// Kept apart from the rule above because a stored invoice that keeps its reception must not be put
// to this test. %1 is the invoice on screen.
const char* const recepcaoNaoCarregada =
    "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA N WHERE N.ID_RECEPCAO_PRODUTO = R.ID_RECEPCAO_PRODUTO"
    "                    AND N.SEQUENCIAL_NOTA_ENTRADA <> %1)";
} // namespace

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click()
{
    ui::focusControl(d->DBEdit16);
    if (!F_PesquisaGlobal5)
        return;
    db::Dataset* h = Cabecalho();
    // Company, supplier and the invoice itself reach the search through the key table.
    const int chave = chavePesquisaEditor;
    const QString k = QStringLiteral("(SELECT K.NUMERO FROM KORVA.CLAUSULA_IN K WHERE K.CHAVE = %1)");
    // Three entries in a row are used, 1810 to 1812: company, supplier and invoice. Each is
    // emptied before it is filled, as a number left there would widen the search.
    for (int i = 0; i < 3; ++i)
        LimpaClausulaIn(chave + i);
    InsereClausulaIn(chave, numero(h, "CODIGO_EMPRESA"));
    InsereClausulaIn(chave + 1, numero(h, "CODIGO_FORNECEDOR"));
    InsereClausulaIn(chave + 2, numero(h, "SEQUENCIAL_NOTA_ENTRADA"));
    const QString sql =
        QStringLiteral("SELECT R.ID_RECEPCAO_PRODUTO \"Código Recepção\", R.DATA_RECEPCAO \"Data\","
                       " R.NUMERO_ROMANEIO \"Nº Romaneio\"")
        + QString::fromLatin1(recepcaoLivre).arg(k.arg(chave), k.arg(chave + 1), k.arg(chave + 2))
        + QString::fromLatin1(recepcaoNaoCarregada).arg(k.arg(chave + 2));
    const QVariant id = F_PesquisaGlobal5->Open(sql, 1, 1, 1, pgStyle::pgWordSearch);
    // Emptied before the answer is looked at, so a cancelled search cleans up too.
    for (int i = 0; i < 3; ++i)
        LimpaClausulaIn(chave + i);
    if (!escolhido(id))
        return;
    if (!h->isEditing())
        h->edit();
    define(h, "ID_RECEPCAO_PRODUTO", id);
    DBEdit16Exit();
}

// Checks a typed or chosen reception against the same conditions as the search. One that fails is
// taken out of the row, and the exit is aborted with the focus back in the edit.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit()
{
    db::Dataset* h = Cabecalho();
    if (!emEdicao(h) || platform::db::isBlank(valor(h, "ID_RECEPCAO_PRODUTO")))
        return;
    const double id = numero(h, "ID_RECEPCAO_PRODUTO");
    const double nota = numero(h, "SEQUENCIAL_NOTA_ENTRADA");
    // A new invoice, or a stored one whose reception changes, may only take a reception no
    // invoice carries.
    bool livre = true;
    if (!emInsercao(h)) {
        const QVariant gravada = db::mainConnection().scalar(
            QStringLiteral("SELECT ID_RECEPCAO_PRODUTO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :1"),
            {nota});
        // Example: an invoice stored with reception 7 and still on 7 gives false and skips the
        // second condition; changed to 9 it gives true, and 9 must not be carried by another
        // invoice. A stored invoice without a reception counts as changed.
        livre = platform::db::isBlank(gravada) || gravada.toDouble() != id;
    }
    // Parameters in order of first appearance: company, supplier, invoice, reception.
    QString sql = QStringLiteral("SELECT COUNT(*)")
                  + QString::fromLatin1(recepcaoLivre).arg(QStringLiteral(":EMPRESA"), QStringLiteral(":FORNECEDOR"),
                                                           QStringLiteral(":NOTA"))
                  + QStringLiteral(" AND R.ID_RECEPCAO_PRODUTO = :RECEPCAO");
    if (livre)
        sql += QString::fromLatin1(recepcaoNaoCarregada).arg(QStringLiteral(":NOTA"));
    // The reception is accepted as soon as one row meets all conditions; the count is not used
    // otherwise.
    const bool existe =
        db::mainConnection().scalar(sql, {numero(h, "CODIGO_EMPRESA"), numero(h, "CODIGO_FORNECEDOR"), nota, id}).toLongLong() > 0;
    if (existe)
        return;
    ui::dialogs().warning(QStringLiteral("Recepção do Produto não informada no Sistema!"));
    define(h, "ID_RECEPCAO_PRODUTO", QVariant());
    ui::focusControl(d->DBEdit16);
    db::abort();
}

// ---- what the callers that build, open or find the editor reach (EditorNotaEntrada.h)

void nota_entrada::ApagaEditorNotas::operator()(TF_Nota_Entrada_Detalhe_Novo* editor) const
{
    // Deleted here, where the class is complete, so that code that knows only its name can still
    // hold an editor in a smart pointer.
    delete editor;
}

nota_entrada::EditorNotasPtr nota_entrada::NovoEditorNotas(db::DataSource* lista)
{
    // No Qt parent is given: the smart pointer alone owns the editor, and a parent would delete it
    // a second time.
    return EditorNotasPtr(new TF_Nota_Entrada_Detalhe_Novo(nullptr, lista));
}

void nota_entrada::DefineParametrosLista(TF_Nota_Entrada_Detalhe_Novo& editor,
                                         std::function<ParametrosListaNotas()> parametros)
{
    // The function is kept and called at each use, so changes in the list's settings reach an open
    // editor. What it captures has to live as long as the editor.
    editor.ParametrosLista = std::move(parametros);
}

TF_DetailGrid2* nota_entrada::JanelaDoEditor(TF_Nota_Entrada_Detalhe_Novo* editor)
{
    // The conversion to the base class needs the full class and is done here for callers that see
    // only its declaration.
    return editor;
}

TF_Nota_Entrada_Detalhe_Novo* nota_entrada::EditorDaJanela(QWidget* janela)
{
    // Null for a window of another kind or a null pointer, so the result has to be tested.
    return dynamic_cast<TF_Nota_Entrada_Detalhe_Novo*>(janela);
}

void nota_entrada::FechaSemPerguntas(TF_Nota_Entrada_Detalhe_Novo& editor)
{
    // Stays in force for this editor until it is turned on again. Changes not saved by then are
    // lost without a message.
    editor.setPerguntasAoFechar(false);
}

void nota_entrada::HabilitaFornecedorOuCliente(TF_Nota_Entrada_Detalhe_Novo& editor, int devolucao)
{
    // Passes on to the editor's method: 1 for a client, any other value for a supplier.
    editor.HabilitaFornecedorOuCliente(devolucao);
}

void nota_entrada::CompletaEstadoGravacao(const TF_Nota_Entrada_Detalhe_Novo& editor, EstadoGravacao& e)
{
    editor.CompletaEstadoGravacao(e);
}

void nota_entrada::PreparaNota(TF_Nota_Entrada_Detalhe_Novo& editor)
{
    // Brings the editor to the current row without showing it. The dataset has to be open and on
    // the invoice beforehand, or nothing happens.
    editor.PreparaNota();
}

void nota_entrada::DefineNotaImportada(TF_Nota_Entrada_Detalhe_Novo& editor, double sequencial)
{
    // To be set before the preparation, which compares the row's key with it to keep a divergence
    // found by the import.
    editor.setSequenceNotaEntradaImportacao(sequencial);
}

void nota_entrada::DispensaBoletimOcorrencia(TF_Nota_Entrada_Detalhe_Novo& editor)
{
    // A later run of the category's rules can set the flag again through AplicaGrupos, so this
    // belongs after the preparation of the invoice.
    editor.setSolicita_boletim_ocorrencia(0);
}
