/*
 * Runs the list window of incoming invoices, where three tabs (stored invoices, documents
 * addressed to the company, CT-e with no invoice yet) share one search bar and one reused editor
 * window. FormCreate keeps the untouched SQL texts and FormShow fills dates, captions, colours and
 * company settings before the list opens. A search goes through btnLocalizaClick, which restores
 * the tab's original SQL, inserts the condition, sets the parameters and reopens the query. The
 * events of Q_Nota_Entrada tie list and editor together: insert, scroll, post and delete pass the
 * current row and the state held in Private to the functions of nota_entrada.
 */
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "edoc/gerenciador/U_eDoc.h"

#include "incoming_invoice/AbaNotaEntrada.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/ModosImportacao.h"

#include "shell/C_Comum.h"
#include "shell/C_DetailGrid2.h"
#include "shell/C_PesquisaGlobal5Report.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "platform/db/UpdateSql.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultPanel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

// The destructor resets this pointer only when it still points to the window being destroyed, so
// the end of one instance does not clear a pointer to another.
TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

using namespace platform;
using nota_entrada::Aba;

namespace {

const QString MensagemTelaDesativada = QStringLiteral(
    "É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro \"Ativa Nota de Entrada "
    "Unificada\" nas Configurações do Sistema! ");
const QString EmpresaNaoSelecionada = QStringLiteral("Empresa não foi selecionada.");
const QString Informacao = QStringLiteral("Informação");
// Shared by the amount columns of the grids and by the amount fields set in
// Q_Nota_EntradaAfterOpen, so a value looks the same in both places.
const QString FormatoValor = QStringLiteral("###,###,##0.00");

// A static inside a function is built at its first use, so a subsystem can register its factory
// during start-up without depending on the order in which global objects of different source units
// are built.
std::vector<FabricaExtensaoLista>& fabricasExtensao()
{
    static std::vector<FabricaExtensaoLista> f;
    return f;
}

// One grid column as designed. The field name must match the query's column and is read as
// Latin-1; the title is read as UTF-8 because it may hold accents. The width is in pixels and is a
// lower bound, since the Ajusta functions below only widen.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};
// The order here is the order on screen, as MontaGradeNotas adds the columns one after another.
// That method also picks out VALOR_TOTAL, DATA_EMISSAO, DATA_ENTRADA and ULTIMO_EVENTO by name for
// their format or button, so renaming one of them here means changing the comparison there too.
constexpr Coluna colunasNotas[] = {
    {"CODIGO_EMPRESA", "Emp.", 40},
    {"CODIGO_MODELO_DOCUMENTO", "Mod.", 40},
    {"ESPECIE", "Esp.", 45},
    {"SERIE", "Série", 45},
    {"NOTA_ENTRADA", "Documento", 75},
    {"DESC_SITUACAO", "Situação", 95},
    {"DESC_FORMA_EMISSAO", "Modo", 70},
    {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria", 65},
    {"CODIGO_CLIENTE_FORNECEDOR", "Remetente", 70},
    {"NOME_CLIENTE_FORNECEDOR", "Razão Social", 230},
    {"DATA_EMISSAO", "Emissão", 82},
    {"DATA_ENTRADA", "Entrada", 82},
    {"VALOR_TOTAL", "Valor Total", 95},
    {"CHAVE_ACESSO_NFE", "Chave de Acesso", 300},
    {"IMPORTADA_D", "Importada", 65},
    {"CRIACAO", "Criação", 150},
    {"ULTIMO_EVENTO", "MDe", 150},
    {"MultiCte", "Multi Cte", 60},
};

// Delphi colour names as the database gives them for the status captions.
QColor CorPorNome(const QString& nome)
{
    // The table is built once and its keys are lower case, because the name is trimmed and lowered
    // before the lookup: " clNavy " becomes "clnavy" and gives (0, 0, 128).
    static const QHash<QString, QColor> cores = {
        {"clblack", QColor(0, 0, 0)},       {"clmaroon", QColor(128, 0, 0)}, {"clgreen", QColor(0, 128, 0)},
        {"clolive", QColor(128, 128, 0)},   {"clnavy", QColor(0, 0, 128)},   {"clpurple", QColor(128, 0, 128)},
        {"clteal", QColor(0, 128, 128)},    {"clgray", QColor(128, 128, 128)}, {"clsilver", QColor(192, 192, 192)},
        {"clred", QColor(255, 0, 0)},       {"cllime", QColor(0, 255, 0)},   {"clyellow", QColor(255, 255, 0)},
        {"clblue", QColor(0, 0, 255)},      {"clfuchsia", QColor(255, 0, 255)}, {"claqua", QColor(0, 255, 255)},
        {"clwhite", QColor(255, 255, 255)},
    };
    const QString chave = nome.trimmed().toLower();
    if (cores.contains(chave)) return cores.value(chave);
    // A name outside the table goes to QColor's own parser, which takes forms such as "#RRGGBB" or
    // "orange". What that cannot read either ends as black, so a caption always gets a usable
    // colour.
    const QColor c(nome.trimmed());
    return c.isValid() ? c : QColor(Qt::black);
}

// Sets the three text roles together, because widgets and styles differ in the role they paint
// their text with. CorFonte reads WindowText back, so that role must stay among them for the grid
// to find the status colours.
void DefineCorFonte(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::ButtonText, cor);
    p.setColor(QPalette::Text, cor);
    w->setPalette(p);
}

QColor CorFonte(const QWidget* w)
{
    return w->palette().color(QPalette::WindowText);
}

// Each column at least as wide as its title with the sort arrow beside it.
void AjustaTitulos(platform::ui::Grid& g)
{
    const QFontMetrics fm(g.view()->horizontalHeader()->font());
    const QStyle* st = g.style();
    // Room for the sort arrow, the header margins and a little air. With a mark size of 16 and a
    // margin of 4, extra is 16 + 4 * 4 + 8 = 40, so a title 50 pixels wide asks for a column of at
    // least 90.
    const int extra = st->pixelMetric(QStyle::PM_HeaderMarkSize) + 4 * st->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    for (int i = 0; i < g.columnCount(); ++i) {
        platform::ui::GridColumn* c = g.column(i);
        c->width = qMax(c->width, fm.horizontalAdvance(c->caption) + extra);
    }
}

// The columns of a fixed-format value show it whole in the font the window has: their widths
// are given for the toolkit's smallest font, and a larger desktop font cut the dates, the
// access key and the totals.
void AjustaColunasDeFormatoFixo(platform::ui::Grid& g)
{
    // Each sample has the shape of the longest value the column is expected to show. Its width in
    // the grid's font, plus 12 pixels for the cell's padding, is the minimum: a sample measuring
    // 80 raises a column of 75 to 92 and leaves one of 95 alone.
    static const std::pair<const char*, const char*> amostras[] = {
        {"NOTA_ENTRADA", "000000000"},
        {"DATA_EMISSAO", "00/00/0000"},
        {"DATA_ENTRADA", "00/00/0000"},
        {"VALOR_TOTAL", "000.000.000,00"},
        {"CHAVE_ACESSO_NFE", "00000000000000000000000000000000000000000000"},
    };
    const QFontMetrics fm(g.view()->font());
    for (int i = 0; i < g.columnCount(); ++i) {
        platform::ui::GridColumn* c = g.column(i);
        for (const auto& [campo, amostra] : amostras)
            if (c->fieldName == QLatin1String(campo))
                c->width = qMax(c->width, fm.horizontalAdvance(QLatin1String(amostra)) + 12);
    }
}

// The status column as wide as the widest status the list holds (the database gives the
// texts), never narrower than designed.
void AjustaColunaSituacao(platform::ui::Grid& g, const db::Dataset& q)
{
    const db::Field* f = q.findField(QStringLiteral("DESC_SITUACAO"));
    if (!f)
        return;
    // valueAt wants a column number while findField gives the field itself, so the number is found
    // by comparing addresses with the dataset's own fields.
    int coluna = -1;
    for (int i = 0; i < q.fieldCount(); ++i)
        if (&q.field(i) == f)
            coluna = i;
    const QFontMetrics fm(g.view()->font());
    // The list repeats a handful of status texts over many rows. Remembering those already
    // measured keeps the font measuring down to once for each distinct text.
    QSet<QString> vistos;
    int maior = 0;
    // Rows are read by number through a const reference, without moving the current record. This
    // runs inside the query's afterOpen, where moving the cursor would set off the scroll handler
    // for every row.
    for (int r = 0; r < q.rowCount() && coluna >= 0; ++r) {
        const QString t = q.valueAt(r, coluna).toString();
        if (!vistos.contains(t)) {
            vistos.insert(t);
            maior = std::max(maior, fm.horizontalAdvance(t) + 12);
        }
    }
    for (int i = 0; i < g.columnCount(); ++i)
        if (g.column(i)->fieldName == QLatin1String("DESC_SITUACAO") && g.view()->columnWidth(i) < maior) {
            // The width is written to the column description and to the view as well, so the wider
            // column shows at once and both agree. The test above compares with the width on
            // screen, so a column that is already wide enough, for instance widened by the user,
            // is left alone.
            g.column(i)->width = maior;
            g.view()->setColumnWidth(i, maior);
        }
}

} // namespace

// Everything the window owns apart from the base's parts. Members are destroyed in reverse order
// of declaration, so the extensions and the editor go before the queries and data sources they
// were given; keep the editor declared after DS_Nota_Entrada, whose address it holds. Control
// pointers start null because query events can arrive before the controls are built.
struct TF_Nota_Entrada_Novo::Private {
    db::Query Q_Nota_Entrada;
    db::UpdateSql Upd_Nota_Entrada;
    db::DataSource DS_Nota_Entrada{&Q_Nota_Entrada};
    db::Query Q_Empresa;
    db::Query Q_NotaEntradaParametro;
    db::Query Q_ConfigKorva;
    db::Query qryFluxoEntrada;
    db::StoredProc SP_DESCRICAO_SITUACAO_TELAS;
    db::Query Q_ImportaXML;
    db::DataSource DS_ImportaXML{&Q_ImportaXML};
    db::Query Q_MultiCTE;
    db::DataSource DS_MultiCTE{&Q_MultiCTE};
    QList<std::pair<double, QString>> empresas;   // the rows of Q_Empresa as the box shows them
    nota_entrada::EditorNotasPtr editor;   // F_Nota_Entrada_Detalhe_Novo
    // Imediata builds the editor inside FormCreate. Any other value leaves it to the first call of
    // EditorNotas, which FormShow schedules for when the event loop is next free.
    TF_Nota_Entrada_Novo::CriacaoEditor criacaoEditor = TF_Nota_Entrada_Novo::CriacaoEditor::Imediata;
    std::vector<std::unique_ptr<ExtensaoListaNotas>> extensoes;
    // Read from the configuration at each show. Until then it is 0, so Q_Nota_EntradaAfterOpen
    // leaves the document number without the company's mask.
    int codigoPaisEmpresa = 0;

    // search bar
    ui::ComboBox* Combo_Empresa = nullptr;
    ui::ComboBox* ComboCampo = nullptr;
    ui::ComboBox* ComboOperador = nullptr;
    ui::Edit* Word_Search = nullptr;
    ui::Label* lbEmitente = nullptr;
    ui::SpeedButton* btnPesquisaEmitente = nullptr;
    ui::Button* btnLocaliza = nullptr;
    // tool bar and the window's menu
    ui::SpeedButton* BtneDoc = nullptr;
    ui::MenuItem* eDoc1 = nullptr;
    ui::MenuItem* ImportaXML1 = nullptr;
    QMenu* mnImpressao = nullptr;                        // "Impressão"
    ui::MenuItem* ImprimirNota1 = nullptr;
    ui::MenuItem* ReciboMateriais1 = nullptr;
    ui::MenuItem* NotaEntrada1 = nullptr;
    ui::MenuItem* CancelaNota1 = nullptr;                // "Cancelar nota"
    // tabs
    ui::PageControl* pgPrincipal = nullptr;
    ui::TabSheet* tsNotasEntrada = nullptr;
    ui::TabSheet* tsImportacaoXML = nullptr;
    ui::TabSheet* tsMultiCte = nullptr;
    // "Notas de Entrada": status boxes, entry period, grid
    ui::Label* lbSituacao = nullptr;
    ui::CheckBox* CkbAbertas = nullptr;
    ui::CheckBox* CkbAdvertencia = nullptr;
    ui::CheckBox* CkbDivergentes = nullptr;
    ui::CheckBox* CkbCanceladas = nullptr;
    ui::CheckBox* CkbDenegadas = nullptr;
    ui::CheckBox* CkbFechadas = nullptr;
    ui::CheckBox* ChkAgAnalise = nullptr;
    ui::CheckBox* ChkAnalisado = nullptr;
    ui::Label* lbPeriodoEntrada = nullptr;
    ui::DateEdit* DataInicialEd = nullptr;
    ui::DateEdit* DataFinalEd = nullptr;
    ui::SpeedButton* btn_ExportaExcelNotaEntrada = nullptr;
    ui::Grid* view_NotasEntrada = nullptr;
    // "Importação XML": emission period, grid, result log
    ui::Label* lbPeriodoEmissao = nullptr;
    ui::DateEdit* cxDataInicial = nullptr;
    ui::DateEdit* cxDataFinal = nullptr;
    ui::SpeedButton* b_Exporta_Xml = nullptr;
    ui::SpeedButton* btnExportaExcel = nullptr;
    ui::Grid* view_ImportacaoXml = nullptr;
    ui::ResultPanel* redtResultado = nullptr;
    // "Multi CTe": emission period, grid
    ui::DateEdit* cxDataInicialMultiCTE = nullptr;
    ui::DateEdit* cxDataFinalMultiCTE = nullptr;
    ui::Grid* view_MultiCTE = nullptr;
    // Each tab's search (field, operator, text) and the tab whose search the bar shows.
    TF_Nota_Entrada_Novo::Pesquisa pesquisas[3] = {{QStringLiteral("Documento"), QStringLiteral("="), {}},
                                                   {QStringLiteral("Documento"), QStringLiteral("="), {}},
                                                   {QStringLiteral("Documento"), QStringLiteral("="), {}}};
    // Names the tab whose search the bar's controls hold, which may differ from the active tab
    // after the program switches pages. For this tab the controls are the truth and its entry in
    // pesquisas may be stale; for the others the entry counts. PesquisaDaAbaAtiva brings the two
    // tabs back together.
    nota_entrada::Aba abaDaBarra = nota_entrada::Aba::NotasEntrada;
    // state other windows read and set
    bool vAtivaCadNotaEntrada = false;
    // The texts as they were before any search condition went in. btnLocalizaClick starts from
    // them each time, otherwise the conditions of successive searches would pile up in the query.
    QString SQLOriginalNotaEntrada, SQLOriginalImportaXML, SQLOriginalMultiCTE;
    QString vFluxoEntrada;
    QString vCalculoFaturamento;
    bool v_AprovacaoTituloPagar = false;
    // These three are read for the current company at each show and can be replaced by other
    // windows through the setters. b_cancela_notaClick combines them to decide whether a
    // cancellation belongs to the emitter, and EstadoGravacao passes the first two on to the
    // checks before a save.
    int utiliza_nfe = 0;
    int tipo_ambiente = 0;
    int tipo_emissor = 0;
    bool geraCustoMedio = false;
    double id_categoria_MultiCTe = 0;
    QVariant codEmpresa;
    QString ServerURL, e_delimitador;
};

// The order matters. The grid must exist before cxGridTV can refer to it, and the three handlers
// are assigned before finishCreate so that they are in place when the creation steps run. The
// handlers capture this and use d, which the initialiser list has already built.
TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(QWidget* owner, CriacaoEditor criacaoEditor)
    : TF_EntryGrid2(owner, QStringLiteral("F_Nota_Entrada_Novo")), d(std::make_unique<Private>())
{
    d->criacaoEditor = criacaoEditor;
    setCaption(QStringLiteral("Notas Entrada"));
    setSizeGripEnabled(true);
    resize(1280, 720);
    MontaConsultas();
    MontaControles();
    setMainTable(&d->Q_Nota_Entrada);
    cxGridTV() = d->view_NotasEntrada;
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnDestroy = [this] { FormDestroy(); };
    finishCreate();
}

// Factories are read in FormCreate, so one registered later takes effect in the next list window
// and not in those already open.
void TF_Nota_Entrada_Novo::RegistraExtensao(FabricaExtensaoLista fabrica)
{
    fabricasExtensao().push_back(std::move(fabrica));
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo()
{
    // QDialog's destructor hides the window, which takes the focus from the search text and
    // emits its editingFinished when this window's own part is gone already.
    d->Word_Search->disconnect(this);
    // Runs while this class is still whole: FormDestroy uses d and the controls, which would be
    // gone by the time a base destructor ran.
    runDestroy();
    if (F_Nota_Entrada_Novo == this)
        F_Nota_Entrada_Novo = nullptr;
}

bool TF_Nota_Entrada_Novo::vAtivaCadNotaEntrada() const { return d->vAtivaCadNotaEntrada; }
// Replaces the text the tab's next search starts from; the query itself does not change until
// then. The new text must keep the place for the search condition and the parameters
// btnLocalizaClick fills. FormCreate writes these texts from the queries, so a replacement has to
// come after the window is created.
void TF_Nota_Entrada_Novo::setSQLOriginalImportaXML(const QString& sql) { d->SQLOriginalImportaXML = sql; }
void TF_Nota_Entrada_Novo::setSQLOriginalMultiCTE(const QString& sql) { d->SQLOriginalMultiCTE = sql; }
QString TF_Nota_Entrada_Novo::vFluxoEntrada() const { return d->vFluxoEntrada; }
QString TF_Nota_Entrada_Novo::vCalculoFaturamento() const { return d->vCalculoFaturamento; }
bool TF_Nota_Entrada_Novo::v_AprovacaoTituloPagar() const { return d->v_AprovacaoTituloPagar; }
int TF_Nota_Entrada_Novo::utiliza_nfe() const { return d->utiliza_nfe; }
void TF_Nota_Entrada_Novo::setUtiliza_nfe(int valor) { d->utiliza_nfe = valor; }
int TF_Nota_Entrada_Novo::tipo_ambiente() const { return d->tipo_ambiente; }
void TF_Nota_Entrada_Novo::setTipo_ambiente(int valor) { d->tipo_ambiente = valor; }
void TF_Nota_Entrada_Novo::setTipo_emissor(int valor) { d->tipo_emissor = valor; }
double TF_Nota_Entrada_Novo::id_categoria_MultiCTe() const { return d->id_categoria_MultiCTe; }
void TF_Nota_Entrada_Novo::setId_categoria_MultiCTe(double valor) { d->id_categoria_MultiCTe = valor; }
QVariant TF_Nota_Entrada_Novo::codEmpresa() const { return d->codEmpresa; }
void TF_Nota_Entrada_Novo::setCodEmpresa(const QVariant& valor) { d->codEmpresa = valor; }
QString TF_Nota_Entrada_Novo::ServerURL() const { return d->ServerURL; }
void TF_Nota_Entrada_Novo::setServerURL(const QString& valor) { d->ServerURL = valor; }
QString TF_Nota_Entrada_Novo::e_delimitador() const { return d->e_delimitador; }
void TF_Nota_Entrada_Novo::setE_delimitador(const QString& valor) { d->e_delimitador = valor; }

db::Query& TF_Nota_Entrada_Novo::Q_Nota_Entrada() { return d->Q_Nota_Entrada; }
db::DataSource& TF_Nota_Entrada_Novo::DS_Nota_Entrada() { return d->DS_Nota_Entrada; }
db::UpdateSql& TF_Nota_Entrada_Novo::Upd_Nota_Entrada() { return d->Upd_Nota_Entrada; }
db::Query& TF_Nota_Entrada_Novo::Q_Empresa() { return d->Q_Empresa; }
db::Query& TF_Nota_Entrada_Novo::Q_ImportaXML() { return d->Q_ImportaXML; }
db::Query& TF_Nota_Entrada_Novo::Q_MultiCTE() { return d->Q_MultiCTE; }
db::StoredProc& TF_Nota_Entrada_Novo::SP_DESCRICAO_SITUACAO_TELAS() { return d->SP_DESCRICAO_SITUACAO_TELAS; }

ui::Grid& TF_Nota_Entrada_Novo::GradeAba(Aba aba)
{
    return *(aba == Aba::ImportacaoXML ? d->view_ImportacaoXml : aba == Aba::MultiCte ? d->view_MultiCTE : d->view_NotasEntrada);
}

ui::TabSheet& TF_Nota_Entrada_Novo::PaginaAba(Aba aba)
{
    return *(aba == Aba::ImportacaoXML ? d->tsImportacaoXML : aba == Aba::MultiCte ? d->tsMultiCte : d->tsNotasEntrada);
}

// Gives the search that belongs to the active tab even when the bar still shows another tab's: in
// that case the stored entry is the right one and the controls are not.
TF_Nota_Entrada_Novo::Pesquisa TF_Nota_Entrada_Novo::PesquisaAtual() const
{
    // A tab made active by the program (no change handler) shows its own at its next search.
    if (AbaAtiva() != d->abaDaBarra)
        return d->pesquisas[int(AbaAtiva())];
    return {d->ComboCampo->currentText(), d->ComboOperador->currentText(), d->Word_Search->text()};
}

void TF_Nota_Entrada_Novo::DefinePesquisa(const Pesquisa& p)
{
    // The bar must belong to the active tab first. Otherwise the new values would be written over
    // the controls of the tab left, and the next exchange would store them as that tab's search.
    PesquisaDaAbaAtiva();
    d->ComboCampo->setCurrentText(p.campo);
    d->ComboOperador->setCurrentText(p.operador);
    d->Word_Search->setText(p.texto);
}

TF_Nota_Entrada_Novo::Pesquisa TF_Nota_Entrada_Novo::PesquisaDaAba(Aba aba) const
{
    if (aba != d->abaDaBarra)
        return d->pesquisas[int(aba)];
    return {d->ComboCampo->currentText(), d->ComboOperador->currentText(), d->Word_Search->text()};
}

// Lets another part of the program show one document by its access key: it switches the tab, fills
// the bar and searches.
void TF_Nota_Entrada_Novo::LocalizaChaveNaAba(Aba aba, const QString& chave)
{
    const auto mudanca = d->pgPrincipal->OnChange;
    // The change handler is taken out during the switch, because pgPrincipalChange would run a
    // search of its own with the tab's old text before the key is in the bar. It is put back
    // before the bar is filled, so later changes of tab work as usual.
    d->pgPrincipal->OnChange = nullptr;
    d->pgPrincipal->setActivePage(&PaginaAba(aba));
    d->pgPrincipal->OnChange = mudanca;
    PesquisaDaAbaAtiva();
    DefinePesquisa({QStringLiteral("Chave de Acesso"), QStringLiteral("="), chave});
    Word_SearchChange();
    btnLocalizaClick();
}

// Swaps the bar's contents when the active tab is no longer the one it shows: the controls are
// saved for the tab left and filled from the stored search of the tab entered. When both are the
// same it does nothing, so callers can use it freely before reading or writing the bar.
void TF_Nota_Entrada_Novo::PesquisaDaAbaAtiva()
{
    const Aba aba = AbaAtiva();
    if (aba == d->abaDaBarra)
        return;
    // Must come before abaDaBarra changes, since PesquisaDaAba reads the controls only for the tab
    // that the bar still belongs to.
    d->pesquisas[int(d->abaDaBarra)] = PesquisaDaAba(d->abaDaBarra);
    d->abaDaBarra = aba;
    const Pesquisa& p = d->pesquisas[int(aba)];
    d->ComboCampo->setCurrentText(p.campo);
    d->ComboOperador->setCurrentText(p.operador);
    d->Word_Search->setText(p.texto);
    const bool codigo = p.campo == QStringLiteral("Código Emitente");
    d->lbEmitente->setVisible(codigo);
    d->btnPesquisaEmitente->setVisible(codigo);
    d->Word_Search->setFixedWidth(codigo ? 50 : 280);
    // Values set by the program raise neither textEdited nor editingFinished, so the supplier's
    // name and the enabled state of the filters are brought up to date by hand.
    Word_SearchExit();
    Word_SearchChange();
}

void TF_Nota_Entrada_Novo::EscreveResultado(const QString& texto, ui::ResultColor cor)
{
    d->redtResultado->appendLine(texto, cor);
}

void TF_Nota_Entrada_Novo::LimpaResultado()
{
    d->redtResultado->clearLines();
}

void TF_Nota_Entrada_Novo::MontaConsultas()
{
    d->Q_Nota_Entrada.setSql(nota_entrada::SQLNotaEntrada());
    nota_entrada::MontaUpdNotaEntrada(d->Upd_Nota_Entrada);
    d->Q_Nota_Entrada.setUpdateObject(&d->Upd_Nota_Entrada);
    // With cached updates a posted or removed row stays in memory until applyUpdates sends it
    // through Upd_Nota_Entrada. This lets the write and its commit or rollback be handled
    // together, as B_ExcluiClick does.
    d->Q_Nota_Entrada.setCachedUpdates(true);
    d->Q_Nota_Entrada.afterOpen = [this](db::Dataset&) { Q_Nota_EntradaAfterOpen(); };
    d->Q_Nota_Entrada.afterScroll = [this](db::Dataset&) { Q_Nota_EntradaAfterScroll(); };
    d->Q_Nota_Entrada.afterInsert = [this](db::Dataset&) { Q_Nota_EntradaAfterInsert(); };
    d->Q_Nota_Entrada.beforePost = [this](db::Dataset&) { Q_Nota_EntradaBeforePost(); };
    d->Q_Nota_Entrada.afterPost = [this](db::Dataset&) { Q_Nota_EntradaAfterPost(); };
    d->Q_Nota_Entrada.beforeDelete = [this](db::Dataset&) { Q_Nota_EntradaBeforeDelete(); };

    // The companies the user may see, plus a row with code 0 that stands for all of them.
    // EmpresaSelecionada returns that 0, which the first tab accepts as a filter and the other two
    // tabs and the insertion refuse.
    d->Q_Empresa.setSql(QStringLiteral(
        "SELECT * FROM (SELECT CODIGO_EMPRESA, '(' || TO_CHAR(CODIGO_EMPRESA, '09') || ') ' || RAZAO_SOCIAL DESCRICAO"
        "  FROM KORVA_FIS.EMPRESA WHERE KORVA.PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1"
        " UNION ALL SELECT 0 CODIGO_EMPRESA, '<Todas>' DESCRICAO FROM DUAL) X ORDER BY DESCRICAO"));
    d->Q_NotaEntradaParametro.setSql(QStringLiteral(
        "SELECT MASCARA_NUMERO_DOCUMENTO, PERMITE_VARIAS_ORDENS_COMPRA, UTILIZA_CONSOLE_DIVERGENCIA"
        "  FROM KORVA_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    d->Q_ConfigKorva.setSql(QStringLiteral("SELECT CODIGO_PAIS_EMPRESA, CALCULO_FATURAMENTO FROM KORVA.CONFIG_KORVA"));
    d->qryFluxoEntrada.setSql(QStringLiteral(
        "SELECT FLUXO_ENTRADA FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :P_CODIGO_EMPRESA"));
    d->SP_DESCRICAO_SITUACAO_TELAS.setStoredProcName(QStringLiteral("KORVA_NFE.DESCRICAO_SITUACAO_TELAS"));
    // SITUACAO goes in as a status code and comes back as the caption, so it has to be set again
    // before every execution; a second run without that would send the caption as the code.
    d->SP_DESCRICAO_SITUACAO_TELAS.params().add(QStringLiteral("SITUACAO"), db::FieldKind::Text, db::ParamDirection::InOut);
    d->SP_DESCRICAO_SITUACAO_TELAS.params().add(QStringLiteral("COR_LABEL"), db::FieldKind::Text, db::ParamDirection::Out);

    // Documents addressed to the company (recipient manifestation).
    d->Q_ImportaXML.setSql(QStringLiteral(
        "SELECT MDE.*, NVL(F.CODIGO_FORNECEDOR, C.CODIGO_CLIENTE) CODIGO_EMITENTE"
        "  FROM KORVA_FIS.MDE_CONSULTARETORNO MDE"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON KORVA.SO_NUMERO(F.CGC) = MDE.CNPJ_EMITENTE"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON F.CODIGO_FORNECEDOR IS NULL AND KORVA.SO_NUMERO(C.CGC) = MDE.CNPJ_EMITENTE"
        " WHERE MDE.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "   /*FILTRO*/"
        "   AND (MDE.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999 OR :ELIMINAR_FILTRO_DATA = 1)"
        " ORDER BY MDE.DATA_EMISSAO DESC, MDE.NNF DESC"));
    // CT-e of the Multi-CTe integration: the document (N) and its access-key row (I) are one row here.
    d->Q_MultiCTE.setSql(QStringLiteral(
        "SELECT N.*, DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_EMITENTE"
        "  FROM KORVA_VEN.ITEM_MULTICTE N"
        "  JOIN KORVA_VEN.ITEM_MULTICTE I ON I.ID_ITEM_MULTICTE = N.ID_ITEM_MULTICTE"
        "  LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
        " WHERE N.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA NE WHERE NE.CHAVE_ACESSO_NFE = I.CTE_CHAVE_ACESSO)"
        "   /*FILTRO*/"
        "   AND (N.DATA_EMISSAO BETWEEN :DATA_INICIAL AND :DATA_FINAL + 0.99999 OR :ELIMINAR_FILTRO_DATA = 1)"
        " ORDER BY N.DATA_EMISSAO DESC"));
}

void TF_Nota_Entrada_Novo::MontaControles()
{
    MontaBarraFerramentas();
    auto* raiz = new QVBoxLayout;
    raiz->setContentsMargins(4, 4, 4, 4);
    // The cast relies on the base giving its client area a QVBoxLayout. Should the base use
    // another kind of layout, this line must change with it, as the cast itself checks nothing.
    static_cast<QVBoxLayout*>(Cliente()->layout())->addLayout(raiz, 1);
    raiz->addLayout(MontaBarraPesquisa());

    d->pgPrincipal = new ui::PageControl(Cliente(), QStringLiteral("pgPrincipal"));
    raiz->addWidget(d->pgPrincipal, 1);
    d->tsNotasEntrada = d->pgPrincipal->addPage(QStringLiteral("tsNotasEntrada"), QStringLiteral("Notas de Entrada"));
    d->tsImportacaoXML = d->pgPrincipal->addPage(QStringLiteral("tsImportacaoXML"), QStringLiteral("Importação XML"));
    d->tsMultiCte = d->pgPrincipal->addPage(QStringLiteral("tsMultiCte"), QStringLiteral("Multi CTe"));
    MontaAbaNotasEntrada();
    MontaAbaImportacaoXML();
    MontaAbaMultiCte();
    // Comes last because it connects controls of the tool bar, the search bar and the three tabs,
    // and connecting through a pointer that is still null would fail.
    LigaEventos();
}

// The tool bar and the window's menu: the base's buttons without printing, plus eDoc.
void TF_Nota_Entrada_Novo::MontaBarraFerramentas()
{
    B_Print->setVisible(false);
    Imprime1->setVisible(false);
    Permisses1()->setVisible(false);
    d->BtneDoc = BotaoBarra(barra(), QStringLiteral("BtneDoc"), QStringLiteral("e&Doc"), QStringLiteral("Abrir gerenciador eDoc"));
    d->eDoc1 = ItemMenu(this, PopupMenu1, QStringLiteral("eDoc1"), QStringLiteral("eDoc"), QKeySequence());
    d->ImportaXML1 = ItemMenu(this, PopupMenu1, QStringLiteral("ImportaXML1"), QStringLiteral("Importa XML"), QKeySequence());
    d->mnImpressao = PopupMenu1->addMenu(QStringLiteral("Impressão"));
    d->mnImpressao->setObjectName(QStringLiteral("mnImpressao"));
    d->mnImpressao->menuAction()->setObjectName(QStringLiteral("Impressao1"));
    d->ImprimirNota1 = ItemMenu(this, d->mnImpressao, QStringLiteral("ImprimirNota1"), QStringLiteral("Imprimir nota"), QKeySequence());
    d->ReciboMateriais1 = ItemMenu(this, d->mnImpressao, QStringLiteral("ReciboMateriais1"), QStringLiteral("Recibo de materiais"),
                                QKeySequence());
    d->NotaEntrada1 = ItemMenu(this, d->mnImpressao, QStringLiteral("NotaEntrada1"), QStringLiteral("Nota de entrada"), QKeySequence());
    // The items take their state here once, while the window is being built. An operation must
    // therefore be installed before the window is created for its item to be enabled; the click
    // handlers test it again before calling it.
    d->ImprimirNota1->setEnabled(bool(OperacaoImprimeNota));
    d->ReciboMateriais1->setEnabled(bool(OperacaoReciboMateriais));
    d->NotaEntrada1->setEnabled(bool(OperacaoNotaEntradaUnica));
    d->CancelaNota1 = ItemMenu(this, PopupMenu1, QStringLiteral("CancelaNota1"), QStringLiteral("Cancelar nota"), QKeySequence());
}

void TF_Nota_Entrada_Novo::b_imprime_notaClick()
{
    if (OperacaoImprimeNota)
        OperacaoImprimeNota(*this);
}

void TF_Nota_Entrada_Novo::b_reciboClick()
{
    if (OperacaoReciboMateriais)
        OperacaoReciboMateriais(*this);
}

void TF_Nota_Entrada_Novo::BtnImprime1Click()
{
    if (OperacaoNotaEntradaUnica)
        OperacaoNotaEntradaUnica(*this);
}

// Cancels the current invoice in the database after two checks: an invoice whose NF-e was issued
// by the company through the emitter is sent there, and the user has to confirm. With a closed or
// empty list the key is null, no NF-e is looked up and the method ends without a question.
void TF_Nota_Entrada_Novo::b_cancela_notaClick()
{
    db::Query& q = d->Q_Nota_Entrada;
    const bool vazia = !q.active() || q.isEmpty();
    const QVariant chave = vazia ? QVariant() : q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value();
    // The NF-e the company issued itself through the Korva emitter is cancelled there.
    const QVariant emitente = vazia ? QVariant()
                                    : db::mainConnection().scalar(
                                          QStringLiteral("SELECT EMITENTE FROM KORVA_NFE.NOTA_FISCAL WHERE SEQUENCIAL_NOTA = :1"),
                                          {chave});
    // An invoice without an NF-e row, or with a null EMITENTE, counts as 1 and so can be cancelled
    // here. The message appears only for the full combination: utiliza_nfe, tipo_ambiente and
    // tipo_emissor all 1 and EMITENTE 0. With tipo_ambiente 2, for example, the same invoice goes
    // on to the question.
    const int emitenteNFe = emitente.isValid() && !emitente.isNull() ? emitente.toInt() : 1;
    if (d->utiliza_nfe == 1 && d->tipo_ambiente == 1 && d->tipo_emissor == 1 && emitenteNFe == 0) {
        ui::dialogs().information(QStringLiteral("Para cancelar a(s) nota(s) selecionada(s) utilize o Emissor Korva."));
        return;
    }
    if (vazia || ui::dialogs().confirm(QStringLiteral("Confirma o cancelamento da Nota de Entrada? "), ui::Buttons::YesNo)
                     != ui::ModalResult::Yes)
        return;
    // The block commits by itself, so nothing on this side can undo it afterwards. The change is
    // made behind the dataset's back, which is why the list is read again, keeping its place.
    db::mainConnection().execute(
        QStringLiteral("BEGIN korva_mat.pkg_nota_entrada.cancela_nota_suprimentos(:1); COMMIT; END;"), {chave});
    AtualizaMantendoPosicao(q);
}

// Company box and the search bar shared by the three tabs. The text, the supplier search
// button and the supplier's name share a box of one width, so that "Localiza" keeps its
// place whichever field is chosen.
QHBoxLayout* TF_Nota_Entrada_Novo::MontaBarraPesquisa()
{
    using namespace platform::ui;
    auto* barraPesquisa = new QHBoxLayout;
    barraPesquisa->addWidget(new Label(Cliente(), QStringLiteral("lbEmpresa"), QStringLiteral("Empresa")));
    d->Combo_Empresa = new ComboBox(Cliente(), QStringLiteral("Combo_Empresa"));
    d->Combo_Empresa->setMinimumWidth(320);
    barraPesquisa->addWidget(d->Combo_Empresa);
    barraPesquisa->addSpacing(12);
    barraPesquisa->addWidget(new Label(Cliente(), QStringLiteral("lbCampo"), QStringLiteral("Pesquisar por")));
    d->ComboCampo = new ComboBox(Cliente(), QStringLiteral("ComboCampo"));
    d->ComboCampo->addItems(nota_entrada::CamposPesquisa());
    barraPesquisa->addWidget(d->ComboCampo);
    d->ComboOperador = new ComboBox(Cliente(), QStringLiteral("ComboOperador"));
    d->ComboOperador->addItems(nota_entrada::OperadoresPesquisa());
    d->ComboOperador->setCurrentText(QStringLiteral("="));
    barraPesquisa->addWidget(d->ComboOperador);

    auto* texto = new QWidget(Cliente());
    texto->setObjectName(QStringLiteral("pnTextoPesquisa"));
    auto* linha = new QHBoxLayout(texto);
    linha->setContentsMargins(0, 0, 0, 0);
    d->Word_Search = new Edit(texto, QStringLiteral("Word_Search"));
    d->Word_Search->setFixedWidth(280);
    linha->addWidget(d->Word_Search);
    d->btnPesquisaEmitente = new SpeedButton(texto, QStringLiteral("btnPesquisaEmitente"), QStringLiteral("..."));
    d->btnPesquisaEmitente->setToolTip(QStringLiteral("Pesquisar Emitente"));
    linha->addWidget(d->btnPesquisaEmitente);
    d->lbEmitente = new Label(texto, QStringLiteral("lbEmitente"));
    d->lbEmitente->setMinimumWidth(220);
    linha->addWidget(d->lbEmitente);
    linha->addStretch(1);
    // Wide enough for the larger of the two layouts: the 280-pixel text alone, or the 50-pixel
    // code with the button, the 220-pixel name and two gaps. With a button of 24 and a spacing of
    // 6 that is 50 + 24 + 220 + 12 = 306, so the box is 306 wide in both cases.
    texto->setFixedWidth(qMax(280, 50 + d->btnPesquisaEmitente->sizeHint().width() + 220 + 2 * linha->spacing()));
    barraPesquisa->addWidget(texto);

    d->btnLocaliza = new Button(Cliente(), QStringLiteral("btnLocaliza"), QStringLiteral("&Localiza"));
    barraPesquisa->addWidget(d->btnLocaliza);
    barraPesquisa->addStretch(1);
    return barraPesquisa;
}

// First tab: the status boxes (evenly spaced, "Fechadas" last), the entry period, the
// export and the invoice grid.
void TF_Nota_Entrada_Novo::MontaAbaNotasEntrada()
{
    using namespace platform::ui;
    auto* l = new QVBoxLayout(d->tsNotasEntrada);
    auto* filtros = new Panel(d->tsNotasEntrada, QStringLiteral("pnFiltrosNotas"));
    auto* colunaFiltros = new QVBoxLayout(filtros);
    colunaFiltros->setContentsMargins(8, 4, 8, 4);
    d->lbSituacao = new Label(filtros, QStringLiteral("lbSituacao"), QStringLiteral("Situação"));
    colunaFiltros->addWidget(d->lbSituacao);
    auto* caixasLinha = new QHBoxLayout;
    // Holds the address of the member pointer, so the loop below can create each box and store it
    // in Private. The titles here only last until FormShow, which replaces them with the
    // database's texts.
    struct Caixa { CheckBox** caixa; const char* nome; const char* titulo; bool marcada; };
    // The marks a new window starts with: cancelled, denied and closed invoices are off, the rest
    // on. The boxes have no handler in LigaEventos, so a changed mark counts from the next search
    // onwards.
    const Caixa caixas[] = {
        {&d->CkbAbertas, "CkbAbertas", "Abertas", true},
        {&d->CkbAdvertencia, "CkbAdvertencia", "Advertências", true},
        {&d->CkbDivergentes, "CkbDivergentes", "Divergentes", true},
        {&d->CkbCanceladas, "CkbCanceladas", "Canceladas", false},
        {&d->CkbDenegadas, "CkbDenegadas", "Denegadas", false},
        {&d->ChkAgAnalise, "ChkAgAnalise", "Ag. Análise", true},
        {&d->ChkAnalisado, "ChkAnalisado", "Analisado", true},
        {&d->CkbFechadas, "CkbFechadas", "Fechadas", false},
    };
    for (const Caixa& c : caixas) {
        *c.caixa = new CheckBox(filtros, QString::fromLatin1(c.nome), QString::fromUtf8(c.titulo));
        (*c.caixa)->setChecked(c.marcada);
        // An equal stretch spaces the boxes evenly, and a layout gives hidden widgets no room, so
        // the row closes up when AplicaParametrosEmpresa hides the two analysis boxes.
        caixasLinha->addWidget(*c.caixa, 1);
    }
    colunaFiltros->addLayout(caixasLinha);

    auto* periodo = new QHBoxLayout;
    d->lbPeriodoEntrada = new Label(d->tsNotasEntrada, QStringLiteral("lbPeriodoEntrada"), QStringLiteral("Período Entrada"));
    d->DataInicialEd = new DateEdit(d->tsNotasEntrada, QStringLiteral("DataInicialEd"));
    d->DataFinalEd = new DateEdit(d->tsNotasEntrada, QStringLiteral("DataFinalEd"));
    d->btn_ExportaExcelNotaEntrada = new SpeedButton(d->tsNotasEntrada, QStringLiteral("btn_ExportaExcelNotaEntrada"),
                                                  QStringLiteral("Excel"));
    d->btn_ExportaExcelNotaEntrada->setToolTip(QStringLiteral("Exportar para Excel"));
    d->btn_ExportaExcelNotaEntrada->setFocusPolicy(Qt::TabFocus);   // Tab reaches it, Enter passes over it
    for (QWidget* w : std::initializer_list<QWidget*>{d->lbPeriodoEntrada, d->DataInicialEd, d->DataFinalEd})
        periodo->addWidget(w);
    d->DataInicialEd->setFixedWidth(d->DataInicialEd->fittingWidth());
    d->DataFinalEd->setFixedWidth(d->DataFinalEd->fittingWidth());
    periodo->addStretch(1);
    periodo->addWidget(d->btn_ExportaExcelNotaEntrada);
    l->addWidget(filtros);
    l->addLayout(periodo);
    MontaGradeNotas();
    l->addWidget(d->view_NotasEntrada, 1);
}

// Second tab: documents addressed to the company. The stored-XML export opens its own
// dialog; without it the button stays off, with its hint.
void TF_Nota_Entrada_Novo::MontaAbaImportacaoXML()
{
    using namespace platform::ui;
    auto* l = new QVBoxLayout(d->tsImportacaoXML);
    auto* periodo = new QHBoxLayout;
    d->lbPeriodoEmissao = new Label(d->tsImportacaoXML, QStringLiteral("lbPeriodoEmissao"), QStringLiteral("Período Emissão"));
    d->cxDataInicial = new DateEdit(d->tsImportacaoXML, QStringLiteral("cxDataInicial"));
    d->cxDataFinal = new DateEdit(d->tsImportacaoXML, QStringLiteral("cxDataFinal"));
    d->b_Exporta_Xml = new SpeedButton(d->tsImportacaoXML, QStringLiteral("b_Exporta_Xml"), QStringLiteral("XML"));
    d->b_Exporta_Xml->setToolTip(QStringLiteral("Exportar XML em pasta local"));
    d->b_Exporta_Xml->setEnabled(bool(AbreExportacaoXml));
    d->btnExportaExcel = new SpeedButton(d->tsImportacaoXML, QStringLiteral("btnExportaExcel"), QStringLiteral("Excel"));
    d->btnExportaExcel->setToolTip(QStringLiteral("Exportar para Excel"));
    d->btnExportaExcel->setFocusPolicy(Qt::TabFocus);
    for (QWidget* w : std::initializer_list<QWidget*>{d->lbPeriodoEmissao, d->cxDataInicial, d->cxDataFinal})
        periodo->addWidget(w);
    periodo->addStretch(1);
    periodo->addWidget(d->b_Exporta_Xml);
    periodo->addWidget(d->btnExportaExcel);
    l->addLayout(periodo);
    d->view_ImportacaoXml = new platform::ui::Grid(d->tsImportacaoXML, QStringLiteral("view_ImportacaoXml"));
    d->view_ImportacaoXml->setDataSource(&d->DS_ImportaXML);
    d->view_ImportacaoXml->addColumn(QStringLiteral("NNF"), QStringLiteral("Documento"));
    d->view_ImportacaoXml->addColumn(QStringLiteral("SERIE"), QStringLiteral("Série"));
    d->view_ImportacaoXml->addColumn(QStringLiteral("CNPJ_EMITENTE"), QStringLiteral("CNPJ / CPF"));
    d->view_ImportacaoXml->addColumn(QStringLiteral("NOME_EMITENTE"), QStringLiteral("Emitente"))->width = 260;
    d->view_ImportacaoXml->addColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"));
    d->view_ImportacaoXml->addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"))->displayFormat = FormatoValor;
    d->view_ImportacaoXml->addColumn(QStringLiteral("CHAVE"), QStringLiteral("Chave de Acesso"))->width = 300;
    // The widths are written straight into the column descriptions, first the designed ones and
    // then the minimum for the titles. columnsChanged comes after both, so the view takes up the
    // final values.
    AjustaTitulos(*d->view_ImportacaoXml);
    d->view_ImportacaoXml->columnsChanged();
    l->addWidget(d->view_ImportacaoXml, 1);
    d->redtResultado = new ResultPanel(d->tsImportacaoXML, QStringLiteral("redtResultado"));
    d->redtResultado->setFixedHeight(90);
    l->addWidget(d->redtResultado);
}

// Third tab: CT-e of the Multi-CTe integration.
void TF_Nota_Entrada_Novo::MontaAbaMultiCte()
{
    using namespace platform::ui;
    auto* l = new QVBoxLayout(d->tsMultiCte);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new Label(d->tsMultiCte, QStringLiteral("lbPeriodoEmissaoMultiCTE"), QStringLiteral("Período Emissão")));
    d->cxDataInicialMultiCTE = new DateEdit(d->tsMultiCte, QStringLiteral("cxDataInicialMultiCTE"));
    d->cxDataFinalMultiCTE = new DateEdit(d->tsMultiCte, QStringLiteral("cxDataFinalMultiCTE"));
    periodo->addWidget(d->cxDataInicialMultiCTE);
    periodo->addWidget(d->cxDataFinalMultiCTE);
    periodo->addStretch(1);
    l->addLayout(periodo);
    d->view_MultiCTE = new platform::ui::Grid(d->tsMultiCte, QStringLiteral("view_MultiCTE"));
    d->view_MultiCTE->setDataSource(&d->DS_MultiCTE);
    d->view_MultiCTE->addColumn(QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("Documento"));
    d->view_MultiCTE->addColumn(QStringLiteral("NOME_EMITENTE"), QStringLiteral("Emitente"))->width = 260;
    d->view_MultiCTE->addColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"));
    d->view_MultiCTE->addColumn(QStringLiteral("CTE_CHAVE_ACESSO"), QStringLiteral("Chave de Acesso"))->width = 300;
    AjustaTitulos(*d->view_MultiCTE);
    d->view_MultiCTE->columnsChanged();
    l->addWidget(d->view_MultiCTE, 1);
}

// Every handler of the window's controls, in one place.
void TF_Nota_Entrada_Novo::LigaEventos()
{
    using platform::ui::firewall;
    AoClicar(d->eDoc1, this, [this] { BtneDocClick(); });
    AoClicar(d->ImportaXML1, this, [this] { btnLocalizaClick(); });
    AoClicar(d->ImprimirNota1, this, [this] { b_imprime_notaClick(); });
    AoClicar(d->ReciboMateriais1, this, [this] { b_reciboClick(); });
    AoClicar(d->NotaEntrada1, this, [this] { BtnImprime1Click(); });
    AoClicar(d->CancelaNota1, this, [this] { b_cancela_notaClick(); });
    AoClicar(d->BtneDoc, this, [this] { BtneDocClick(); });
    AoClicar(d->btnPesquisaEmitente, this, [this] { btnPesquisaEmitenteClick(); });
    AoClicar(d->btn_ExportaExcelNotaEntrada, this, [this] { btn_ExportaExcelNotaEntradaClick(); });
    AoClicar(d->btnExportaExcel, this, [this] { btnExportaExcelClick(); });
    AoClicar(d->b_Exporta_Xml, this, [this] { if (AbreExportacaoXml) AbreExportacaoXml(*this); });
    connect(d->btnLocaliza, &QPushButton::clicked, this, [this] { firewall([&] { btnLocalizaClick(); }); });
    // activated is raised only by a choice of the user, not by setCurrentText. This matters:
    // ComboCampoCloseUp clears the search text, and with a signal for every change
    // PesquisaDaAbaAtiva would lose the text it is restoring. The other two boxes follow the same
    // rule, so filling the company box does not start a search.
    connect(d->ComboCampo, qOverload<int>(&QComboBox::activated), this, [this](int) { firewall([&] { ComboCampoCloseUp(); }); });
    connect(d->ComboOperador, qOverload<int>(&QComboBox::activated), this,
            [this](int) { firewall([&] { ComboOperadorCloseUp(); }); });
    connect(d->Combo_Empresa, qOverload<int>(&QComboBox::activated), this,
            [this](int) { firewall([&] { Combo_EmpresaCloseUp(); }); });
    connect(d->Word_Search, &QLineEdit::textEdited, this, [this](const QString& t) {
        firewall([&] {
            // Searches are typed in upper case. setText puts the cursor at the end, so its
            // position is kept and restored for edits in the middle of the text; it does not raise
            // textEdited, so this handler does not call itself.
            if (t != t.toUpper()) {
                const int pos = d->Word_Search->cursorPosition();
                d->Word_Search->setText(t.toUpper());
                d->Word_Search->setCursorPosition(pos);
            }
            Word_SearchChange();
        });
    });
    connect(d->Word_Search, &QLineEdit::returnPressed, this, [this] {
        firewall([&] {
            if (d->btnLocaliza->isEnabled())
                btnLocalizaClick();
        });
    });
    connect(d->Word_Search, &QLineEdit::editingFinished, this, [this] { firewall([&] { Word_SearchExit(); }); });
    // Enter in the search text, or on a focused "Localiza", searches (when "Localiza" is
    // enabled); anywhere else it moves to the next control.
    OnKeyPress = [this](QChar& tecla) {
        if (tecla != QChar(u'\r'))
            return;
        QWidget* foco = activeControl();
        if (foco != d->Word_Search && foco != d->btnLocaliza)
            return;
        // The key is used up before the enabled test, so Enter on these two controls does not move
        // the focus even while "Localiza" is disabled.
        tecla = QChar();
        if (d->btnLocaliza->isEnabled()) {
            // Refreshes the supplier's name first, since Enter starts the search without the text
            // losing the focus.
            Word_SearchExit();
            btnLocalizaClick();
        }
    };
    d->pgPrincipal->OnChange = [this] { pgPrincipalChange(); };
}

void TF_Nota_Entrada_Novo::MontaGradeNotas()
{
    using namespace platform::ui;
    d->view_NotasEntrada = new platform::ui::Grid(d->tsNotasEntrada, QStringLiteral("view_NotasEntrada"));
    d->view_NotasEntrada->setDataSource(&d->DS_Nota_Entrada);
    d->view_NotasEntrada->setReadOnly(true);
    for (const Coluna& c : colunasNotas) {
        const bool mde = qstrcmp(c.campo, "ULTIMO_EVENTO") == 0;
        GridColumn* col = d->view_NotasEntrada->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo),
                                                       mde ? GridColumn::ButtonEdit : GridColumn::Text);
        col->width = c.largura;
        if (qstrcmp(c.campo, "VALOR_TOTAL") == 0) {
            col->displayFormat = FormatoValor;
            col->alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        if (qstrcmp(c.campo, "DATA_EMISSAO") == 0 || qstrcmp(c.campo, "DATA_ENTRADA") == 0)
            col->displayFormat = QStringLiteral("dd/mm/yyyy");
        if (mde) {
            // The button appears on rows already imported or with a confirmed manifestation. MDE
            // is one of the hidden columns added below.
            col->showButton = [](const GridRow& r) {
                return r.text(QStringLiteral("IMPORTADA_D")) == QLatin1String("Sim")
                    || r.text(QStringLiteral("MDE")) == QLatin1String("Sim/Confirmado");
            };
            col->onGetCellHint = [](const GridRow&) { return QStringLiteral("Histórico de Manifesto"); };
            // The manifestation history has no dialog in this module yet: the button shows
            // disabled, with its hint.
            col->buttonEnabled = false;
        }
    }
    // Not shown, but used: SITUACAO chooses the colour of the row and MDE decides about the button
    // in the manifestation column.
    for (const char* oculta : {"SITUACAO", "SEQUENCIAL_NOTA_ENTRADA", "MDE"})
        d->view_NotasEntrada->addColumn(QString::fromLatin1(oculta))->visible = false;
    AjustaTitulos(*d->view_NotasEntrada);
    AjustaColunasDeFormatoFixo(*d->view_NotasEntrada);
    d->view_NotasEntrada->columnsChanged();
    // A title click sorts the list's query, so that the export and the filter see that order.
    d->view_NotasEntrada->onTitleClick = [this](GridColumn& c) { OnCliqueTitulo(c); };
    d->view_NotasEntrada->onCustomDrawCell = [this](const GridRow& r, const GridColumn&, CellStyle& s) {
        s.text = QColor(Qt::black);
        s.font.setBold(false);
        s.font.setItalic(false);
        // The row takes the colour of its status box, so list and filter always agree. A selected
        // row drops it for white on navy, where several of the status colours could not be read.
        s.text = CorSituacao(r.text(QStringLiteral("SITUACAO")));
        if (s.selected) {
            s.text = QColor(Qt::white);
            s.background = QColor(0, 0, 128);
        }
    };
    // Goes through the button instead of calling B_AlteraClick, so a double click follows the same
    // path and the same enabled state as the tool bar.
    d->view_NotasEntrada->onDblClick = [this] {
        if (B_Altera->isEnabled())
            B_Altera->click();
    };
}

// Maps the status letter of an invoice row to its box; only the first character counts. An empty
// or unknown status gives null, which CorSituacao turns into black. These are the letters of the
// SITUACAO column and not the codes FormShow sends to the description procedure: 'D' is divergent
// here, while there "D" asks for the caption of the open ones.
platform::ui::CheckBox* TF_Nota_Entrada_Novo::CaixaSituacao(const QString& situacao) const
{
    if (situacao.isEmpty()) return nullptr;
    switch (situacao.at(0).unicode()) {
    case 'D': return d->CkbDivergentes;
    case 'A': return d->CkbAbertas;
    case 'F': return d->CkbFechadas;
    case 'V': return d->CkbAdvertencia;
    case 'C': return d->CkbCanceladas;
    case 'R': return d->CkbDenegadas;
    case 'O': return d->ChkAgAnalise;
    case 'L': return d->ChkAnalisado;
    default: return nullptr;
    }
}

QColor TF_Nota_Entrada_Novo::CorSituacao(const QString& situacao) const
{
    const platform::ui::CheckBox* caixa = CaixaSituacao(situacao);
    return caixa ? CorFonte(caixa) : QColor(Qt::black);
}

// Turns a date box into a query parameter. An empty or unreadable date becomes today by this
// computer's clock, so a search never runs with a null limit. The time is midnight because the
// queries add the rest of the last day themselves.
QDateTime TF_Nota_Entrada_Novo::DiaDoEdit(const platform::ui::DateEdit* edit) const
{
    QDate dia;
    try {
        dia = edit->date();
    } catch (const std::exception&) {
        dia = QDate();
    }
    if (!dia.isValid())
        dia = QDate::currentDate();
    return QDateTime(dia, QTime(0, 0));
}

// Fills the box and d->empresas in step, so that position i in one is position i in the other;
// EmpresaSelecionada depends on this. Refilling loses the user's choice, so a caller that needs a
// given company selects it afterwards with SelecionaEmpresa.
void TF_Nota_Entrada_Novo::AbreEmpresas()
{
    d->Q_Empresa.close();
    d->Q_Empresa.open();
    d->empresas.clear();
    QStringList itens;
    for (d->Q_Empresa.first(); !d->Q_Empresa.eof(); d->Q_Empresa.next()) {
        d->empresas.append({d->Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
                            d->Q_Empresa.fieldByName(QStringLiteral("DESCRICAO")).asString()});
        itens << d->empresas.last().second;
    }
    d->Combo_Empresa->clear();
    d->Combo_Empresa->addItems(itens);
}

// The codes are whole numbers, which a double holds exactly, so comparing with == is sound here. A
// company that is not in the list, for instance one the user has no permission for, leaves the
// selection as it was.
void TF_Nota_Entrada_Novo::SelecionaEmpresa(double empresa)
{
    for (int i = 0; i < d->empresas.size(); ++i)
        if (d->empresas.at(i).first == empresa) {
            d->Combo_Empresa->setCurrentIndex(i);
            return;
        }
}

// Returns 0 both for "<Todas>" and for no selection at all, so a single test for <= 0 covers the
// two wherever one company is required.
double TF_Nota_Entrada_Novo::EmpresaSelecionada() const
{
    const int i = d->Combo_Empresa->currentIndex();
    return i >= 0 && i < d->empresas.size() ? d->empresas.at(i).first : 0;
}

Aba TF_Nota_Entrada_Novo::AbaAtiva() const
{
    const auto* pagina = d->pgPrincipal->activePage();
    if (pagina == d->tsImportacaoXML) return Aba::ImportacaoXML;
    if (pagina == d->tsMultiCte) return Aba::MultiCte;
    // Also the answer for any page other than the two tested, so the first tab is the default.
    return Aba::NotasEntrada;
}

void TF_Nota_Entrada_Novo::AplicaParametrosEmpresa(double empresa)
{
    d->Q_NotaEntradaParametro.close();
    d->Q_NotaEntradaParametro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    d->Q_NotaEntradaParametro.open();
    const bool console =
        d->Q_NotaEntradaParametro.fieldByName(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA")).asInteger() == 1;
    // "Fechadas" stays last: after "Analisado", or after "Denegadas" when the two hide.
    d->ChkAgAnalise->setVisible(console);
    d->ChkAnalisado->setVisible(console);
}

// Prepares the window once. When the setting turns the screen off, it shows the message and skips
// the SQL texts, the editor and the extensions; vAtivaCadNotaEntrada then stays false and makes
// FormShow, FormDestroy, EditorNotas and AbreNotaNoEditor do nothing.
void TF_Nota_Entrada_Novo::FormCreate()
{
    TF_EntryGrid2::FormCreate();
    d->vAtivaCadNotaEntrada = true;
    const QVariant ativa = LeConfiguracao(QStringLiteral("ATIVA_NOTA_ENTRADA_UNIFICADA"));
    // A missing setting counts as active; only an explicit 0 turns the screen off.
    if (!db::isNull(ativa) && ativa.toInt() == 0) {
        d->vAtivaCadNotaEntrada = false;
        ui::dialogs().error(MensagemTelaDesativada);
        // The close is put off to the next turn of the event loop, because this runs while the
        // window is still being created.
        QTimer::singleShot(0, this, [this] { closeForm(); });
    } else {
        // Taken before the first search, while the texts still have the place for the condition.
        // Reading them later would freeze one search's condition into every following one.
        d->SQLOriginalNotaEntrada = d->Q_Nota_Entrada.sql().text();
        d->SQLOriginalImportaXML = d->Q_ImportaXML.sql().text();
        d->SQLOriginalMultiCTE = d->Q_MultiCTE.sql().text();
        setMainTable(&d->Q_Nota_Entrada);
        // The invoice editor lives as long as the list; the XML import dialog
        // (F_Dados_XML_Novo) is created here when its subsystem joins the module.
        if (d->criacaoEditor == CriacaoEditor::Imediata)
            CriaEditorNotas();
        for (const FabricaExtensaoLista& f : fabricasExtensao())
            if (auto e = f(*this))
                d->extensoes.push_back(std::move(e));
    }
    AbreEmpresas();
    // The first row may be the code 0 of "<Todas>", and the list may be empty; in both cases the
    // parameters of the user's current company are read instead.
    double empresa = d->empresas.isEmpty() ? 0 : d->empresas.first().first;
    if (empresa <= 0)
        empresa = EmpresaAtual().toDouble();
    AplicaParametrosEmpresa(empresa);
    d->Q_Empresa.close();
    d->Q_NotaEntradaParametro.close();
}

void TF_Nota_Entrada_Novo::CriaEditorNotas()
{
    d->editor = nota_entrada::NovoEditorNotas(&d->DS_Nota_Entrada);
    // The settings are handed over as a function, not as values. The editor can be built in
    // FormCreate, before FormShow has read them, and so it still gets the values that hold at the
    // moment it asks.
    nota_entrada::DefineParametrosLista(*d->editor, [this] {
        return ParametrosListaNotas{d->vCalculoFaturamento, d->v_AprovacaoTituloPagar, d->utiliza_nfe};
    });
    F_Nota_Entrada_Detalhe_Novo = d->editor.get();
}

// The way to reach the editor from this window: it builds it on first need and returns the same
// one afterwards. The result is null while the screen is turned off, so callers must test it.
TF_Nota_Entrada_Detalhe_Novo* TF_Nota_Entrada_Novo::EditorNotas()
{
    if (!d->editor && d->vAtivaCadNotaEntrada)
        CriaEditorNotas();
    return d->editor.get();
}

// Brings the window to its starting state on every show: first tab, dates, status captions and
// colours, company, parameters of the list, then the opening and the company settings.
// AbreNotaNoEditor calls it too, to get the same state before going straight to one invoice.
void TF_Nota_Entrada_Novo::FormShow()
{
    if (!d->vAtivaCadNotaEntrada)
        return;
    OrganizaBotoesBarra(barra().ToolBar1);
    d->pgPrincipal->setActivePageIndex(0);
    PesquisaDaAbaAtiva();
    d->lbEmitente->setVisible(false);
    d->btnPesquisaEmitente->setVisible(false);
    d->Word_Search->setFixedWidth(280);

    const QDate hoje = DataHoraServidor().date();
    // The limits come from the server's date, so a wrong clock on the workstation does not shift
    // them. Invoices start with the last 60 days, the other two tabs with today alone.
    d->DataInicialEd->setDate(hoje.addDays(-60));
    d->DataFinalEd->setDate(hoje);
    for (ui::DateEdit* e : {d->cxDataInicial, d->cxDataFinal, d->cxDataInicialMultiCTE, d->cxDataFinalMultiCTE})
        e->setDate(hoje);
    d->ComboCampo->setCurrentText(QStringLiteral("Documento"));

    d->Q_ConfigKorva.close();
    d->Q_ConfigKorva.open();
    d->vCalculoFaturamento = d->Q_ConfigKorva.fieldByName(QStringLiteral("CALCULO_FATURAMENTO")).asString();
    d->codigoPaisEmpresa = int(d->Q_ConfigKorva.fieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).asInteger());

    const std::pair<ui::CheckBox*, const char*> codigos[] = {
        {d->CkbAbertas, "D"},   {d->CkbAdvertencia, "V"}, {d->CkbDivergentes, "I"}, {d->CkbCanceladas, "C"},
        {d->CkbDenegadas, "R"}, {d->CkbFechadas, "F"},    {d->ChkAgAnalise, "O"},   {d->ChkAnalisado, "L"},
    };
    for (const auto& [caixa, codigo] : codigos) {
        // The code goes in and the caption comes back through the same parameter, with the colour
        // in COR_LABEL. The colour is stored in the box's palette, and CorSituacao reads it from
        // there for the rows, so this loop also decides the colours of the grid.
        d->SP_DESCRICAO_SITUACAO_TELAS.paramByName(QStringLiteral("SITUACAO")).setAsString(QString::fromLatin1(codigo));
        d->SP_DESCRICAO_SITUACAO_TELAS.execProc();
        caixa->setText(d->SP_DESCRICAO_SITUACAO_TELAS.paramByName(QStringLiteral("SITUACAO")).asString());
        DefineCorFonte(caixa, CorPorNome(d->SP_DESCRICAO_SITUACAO_TELAS.paramByName(QStringLiteral("COR_LABEL")).asString()));
    }

    AbreEmpresas();
    SelecionaEmpresa(EmpresaAtual().toDouble());

    db::Query& q = d->Q_Nota_Entrada;
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(EmpresaSelecionada());
    // The first opening passes a default set of statuses and not the marks of the boxes; the marks
    // are read from the first search onwards.
    for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, false))
        q.paramByName(nome).setAsString(valor);
    q.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
    q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(0);
    q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(DiaDoEdit(d->DataInicialEd));
    q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(DiaDoEdit(d->DataFinalEd));
    // The parameter is sent as a null with a declared type, meaning no particular invoice.
    // AbreNotaNoEditor puts a number in the same parameter to open just one.
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setKind(db::FieldKind::Float);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).clear();
    // Follows all the parameter settings, since it reads CHAVE to choose the filter block, and
    // comes before the base's FormShow, after which the rows are used.
    PreparaAberturaNotas();

    TF_EntryGrid2::FormShow();
    AtualizaAcoes();

    ExecutaBloco(1);

    d->qryFluxoEntrada.close();
    d->qryFluxoEntrada.paramByName(QStringLiteral("P_CODIGO_EMPRESA"))
        .setAsFloat(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    d->qryFluxoEntrada.open();
    d->vFluxoEntrada = d->qryFluxoEntrada.fieldByName(QStringLiteral("FLUXO_ENTRADA")).asString();
    d->qryFluxoEntrada.close();
    d->v_AprovacaoTituloPagar = false;

    db::Query p;
    // Settings of the user's current company, not of the company in the box. NVL turns an
    // integration that was never configured into 0, so the Multi CTe tab shows only for an
    // explicit 1.
    p.setSql(QStringLiteral("SELECT UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR,"
                            " NVL(ATIVAR_INTEGRACAO_MULTI_CTE, 0) ATIVAR_INTEGRACAO_MULTI_CTE"
                            " FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
    p.paramByName(QStringLiteral("EMPRESA")).setAsFloat(EmpresaAtual().toDouble());
    p.open();
    d->utiliza_nfe = int(p.fieldByName(QStringLiteral("UTILIZA_NFE")).asInteger());
    d->tipo_ambiente = int(p.fieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).asInteger());
    d->tipo_emissor = int(p.fieldByName(QStringLiteral("TIPO_EMISSOR")).asInteger());
    d->tsMultiCte->setTabVisible(p.fieldByName(QStringLiteral("ATIVAR_INTEGRACAO_MULTI_CTE")).asInteger() == 1);
    // The rows are up: the editor is built as soon as the event loop is free.
    if (!d->editor)
        QTimer::singleShot(0, this, [this] { EditorNotas(); });
}

// Undoes what FormCreate and FormShow set up. The extensions are released while the editor still
// exists, and the global pointer is cleared before the editor is destroyed: after reset, get()
// would return null and the comparison would no longer recognise the old pointer.
void TF_Nota_Entrada_Novo::FormDestroy()
{
    if (!d->vAtivaCadNotaEntrada)
        return;
    TF_EntryGrid2::FormDestroy();
    d->extensoes.clear();
    if (F_Nota_Entrada_Detalhe_Novo == d->editor.get())
        F_Nota_Entrada_Detalhe_Novo = nullptr;
    d->editor.reset();
    try {
        ExecutaBloco(0);
    } catch (const std::exception&) {
        // The connection may already be gone when the module unloads; the mode ends with it.
    }
}

// Switches the package's mode: FormShow passes 1 and FormDestroy 0. The number is written into the
// text as an int, so the block needs no parameter.
void TF_Nota_Entrada_Novo::ExecutaBloco(int modo)
{
    db::Query bloco;
    bloco.setSql(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada.set_nota_suprimento(%1); COMMIT; END;").arg(modo));
    bloco.execSQL();
}

// Chooses the filter block of the invoice query. Call it after the parameters are set and before
// the query opens. CHAVE = 0 selects the period block, any other value the block for that key;
// FormShow and btnLocalizaClick both pass 0 and so open by period.
void TF_Nota_Entrada_Novo::PreparaAberturaNotas()
{
    db::Query& q = d->Q_Nota_Entrada;
    // Switching a block off drops its parameters from the text: their values are kept
    // aside and given back once the text is final.
    db::Params valores;
    for (const db::Param& p : q.params())
        valores.add(p.name(), p.kind()).assign(p);
    // The period block is switched off first, whatever state it was in, so that the text starts
    // from a known point and only the chosen block is switched on.
    AlternaTrechoSQL(q, {QStringLiteral("DATA")}, false);
    if (q.paramByName(QStringLiteral("CHAVE")).asFloat() == 0)
        AlternaTrechoSQL(q, {QStringLiteral("DATA")}, true);
    else
        AlternaTrechoSQL(q, {QStringLiteral("CHAVE")}, true);
    // Restores what the rebuilt parameter list lost. The kind of SEQUENCIAL_NOTA_ENTRADA is then
    // declared again, because it is often null and a null value says nothing about its type.
    q.params().assignValues(valores);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setKind(db::FieldKind::Float);
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterOpen()
{
    db::Query& q = d->Q_Nota_Entrada;
    // Only with this country code does the document number take the company's mask, for display
    // and for typing. With "<Todas>" selected there is no single company to ask, so the mask of
    // the user's current company is used.
    if (d->codigoPaisEmpresa == 5860) {
        double empresa = EmpresaSelecionada();
        if (empresa <= 0)
            empresa = EmpresaAtual().toDouble();
        d->Q_NotaEntradaParametro.close();
        d->Q_NotaEntradaParametro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        d->Q_NotaEntradaParametro.open();
        const QString mascara = d->Q_NotaEntradaParametro.fieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO")).asString();
        db::Field& numero = q.fieldByName(QStringLiteral("NOTA_ENTRADA"));
        numero.displayFormat = mascara;
        numero.editMask = mascara;
    }
    // Formats are set again after each opening. findField is used so that a column missing from
    // the query is passed over.
    for (const char* f : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL", "VALOR_IPI",
                          "VALOR_SERVICO", "VALOR_TITULO"})
        if (db::Field* campo = q.findField(QString::fromLatin1(f)))
            campo->displayFormat = FormatoValor;
    for (const char* f : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        if (db::Field* campo = q.findField(QString::fromLatin1(f)))
            campo->displayFormat = QStringLiteral(",0.00");
    // The groups add up to the 44 digits of an access key: 2 + 4 + 14 + 2 + 3 + 9 + 9 + 1. In
    // Delphi's mask notation the ";0" keeps the separators out of the stored value and "_" marks
    // the empty places.
    if (db::Field* chave = q.findField(QStringLiteral("CHAVE_ACESSO_NFE")))
        chave->editMask = QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_");
    if (d->view_NotasEntrada)
        AjustaColunaSituacao(*d->view_NotasEntrada, q);
}

// The search of all three tabs. It makes sure the bar belongs to the active tab, rebuilds that
// tab's query from its original text, puts in the condition made from field, operator and text,
// fills the tab's own parameters and opens. It starts with the query closed, so a search with an
// invalid text leaves the grid without rows until the next valid one.
void TF_Nota_Entrada_Novo::btnLocalizaClick()
{
    PesquisaDaAbaAtiva();
    const Aba aba = AbaAtiva();
    const bool outraAba = aba != Aba::NotasEntrada;
    // The other two queries compare the company with =, so 0 for "<Todas>" would find nothing. The
    // user's own company is selected and the search is left for the user to start again.
    if (outraAba && EmpresaSelecionada() <= 0) {
        ui::dialogs().information(EmpresaNaoSelecionada, Informacao);
        SelecionaEmpresa(EmpresaAtual().toDouble());
        ui::focusControl(d->Combo_Empresa);
        return;
    }
    // The wait cursor belongs to the two document tabs only. Being optional, it can be created on
    // a condition and still last to the end of the method, including the opening of the query and
    // any early return.
    std::optional<CursorEspera> espera;
    if (outraAba)
        espera.emplace();

    db::Query& q = aba == Aba::NotasEntrada ? d->Q_Nota_Entrada : aba == Aba::ImportacaoXML ? d->Q_ImportaXML : d->Q_MultiCTE;
    const QString& original = aba == Aba::NotasEntrada ? d->SQLOriginalNotaEntrada
                              : aba == Aba::ImportacaoXML ? d->SQLOriginalImportaXML
                                                          : d->SQLOriginalMultiCTE;
    q.close();
    q.setSql(original.isEmpty() ? q.sql().text() : original);
    // Clears values left by the previous search, so a parameter that is not set below is null and
    // not an old value.
    for (auto& p : q.params())
        p.clear();

    const nota_entrada::CondicaoPesquisa c = nota_entrada::MontaCondicaoPesquisa(
        aba, d->ComboCampo->currentText(), d->ComboOperador->currentText(), d->Word_Search->text());
    if (!c.valida) {
        ui::dialogs().information(c.mensagem, Informacao);
        ui::focusControl(d->Word_Search);
        return;
    }
    SubstituiTextoSQL(q, nota_entrada::MarcadorFiltro, c.sql);
    // The search parameter exists only once a condition has been put into the text, so an empty
    // search must not ask for it. Numeric fields bind as numbers and the rest as text, according
    // to the value the condition was built with.
    if (!c.sql.isEmpty()) {
        db::Param& p = q.paramByName(nota_entrada::ParametroPesquisa);
        if (c.valor.typeId() == QMetaType::Double) p.setAsFloat(c.valor.toDouble());
        else p.setAsString(c.valor.toString());
    }
    // A search by access key names one document, so period and status must not hide it. The 1
    // satisfies the OR in the queries' date condition, and the same flag goes to
    // ParametrosSituacao for the invoices.
    const double semFiltroData = c.pesquisaChave ? 1 : 0;
    switch (aba) {
    case Aba::NotasEntrada: {
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(EmpresaSelecionada());
        q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(semFiltroData);
        nota_entrada::SituacoesMarcadas s;
        s.abertas = d->CkbAbertas->isChecked();
        s.advertencia = d->CkbAdvertencia->isChecked();
        s.divergentes = d->CkbDivergentes->isChecked();
        s.canceladas = d->CkbCanceladas->isChecked();
        s.denegadas = d->CkbDenegadas->isChecked();
        s.fechadas = d->CkbFechadas->isChecked();
        s.agAnalise = d->ChkAgAnalise->isChecked();
        s.analisado = d->ChkAnalisado->isChecked();
        for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao(s, c.pesquisaChave))
            q.paramByName(nome).setAsString(valor);
        // 0 means no key filter, and it has to be set before PreparaAberturaNotas below, which
        // tests it.
        q.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
        q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(DiaDoEdit(d->DataInicialEd));
        q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(DiaDoEdit(d->DataFinalEd));
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setKind(db::FieldKind::Float);
        q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).clear();
        PreparaAberturaNotas();
        break;
    }
    case Aba::ImportacaoXML:
        // The log describes work on the rows listed before, so it is emptied when a new list is
        // read.
        d->redtResultado->clearLines();
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(EmpresaSelecionada());
        q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(DiaDoEdit(d->cxDataInicial));
        q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(DiaDoEdit(d->cxDataFinal));
        q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(semFiltroData);
        break;
    case Aba::MultiCte:
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(EmpresaSelecionada());
        q.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(DiaDoEdit(d->cxDataInicialMultiCTE));
        q.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(DiaDoEdit(d->cxDataFinalMultiCTE));
        q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(semFiltroData);
        break;
    }
    q.open();
    if (outraAba)
        ui::focusControl(aba == Aba::ImportacaoXML ? static_cast<QWidget*>(d->view_ImportacaoXml) : d->view_MultiCTE);
}

// Changing the field drops the text and the supplier's name, as they were typed for another field.
// The name and its button appear only for a supplier code, where the text narrows to 50 pixels to
// make room, and a search by name starts with "Contendo" so that part of a name is enough.
void TF_Nota_Entrada_Novo::ComboCampoCloseUp()
{
    d->Word_Search->clear();
    d->lbEmitente->clear();
    const bool codigo = d->ComboCampo->currentText() == QStringLiteral("Código Emitente");
    d->lbEmitente->setVisible(codigo);
    d->btnPesquisaEmitente->setVisible(codigo);
    d->Word_Search->setFixedWidth(codigo ? 50 : 280);
    d->ComboOperador->setCurrentText(d->ComboCampo->currentText() == QLatin1String("Nome Emitente") ? QStringLiteral("Contendo")
                                                                                               : QStringLiteral("="));
    ui::focusControl(d->Word_Search);
}

void TF_Nota_Entrada_Novo::ComboOperadorCloseUp()
{
    ui::focusControl(d->Word_Search);
}

void TF_Nota_Entrada_Novo::Combo_EmpresaCloseUp()
{
    btnLocalizaClick();
}

// While an access key is typed, the period and the listed status boxes are disabled, because that
// search ignores them. An empty text enables them again, even with the key field chosen.
void TF_Nota_Entrada_Novo::Word_SearchChange()
{
    const bool chave = !d->Word_Search->text().trimmed().isEmpty() && d->ComboCampo->currentText() == QLatin1String("Chave de Acesso");
    for (QWidget* w : std::initializer_list<QWidget*>{d->CkbAbertas, d->CkbAdvertencia, d->CkbDivergentes, d->CkbCanceladas,
                                                      d->CkbDenegadas, d->CkbFechadas, d->DataInicialEd, d->DataFinalEd, d->cxDataInicial,
                                                      d->cxDataFinal, d->cxDataInicialMultiCTE, d->cxDataFinalMultiCTE,
                                                      d->lbPeriodoEmissao, d->lbSituacao, d->lbPeriodoEntrada})
        w->setEnabled(!chave);
}

// Looks up the supplier's name for a typed code. An empty or unknown code gives a null value,
// whose text is empty, so the name of an earlier code does not stay beside a new one.
void TF_Nota_Entrada_Novo::Word_SearchExit()
{
    if (d->ComboCampo->currentText() != QStringLiteral("Código Emitente"))
        return;
    const QString codigo = d->Word_Search->text().trimmed();
    const QVariant nome = codigo.isEmpty() ? QVariant()
                                           : BuscaValor(QStringLiteral("korva_mat.fornecedor"), QStringLiteral("razao_social"),
                                                        QStringLiteral("codigo_fornecedor"), {}, codigo);
    d->lbEmitente->setText(nome.toString());
}

void TF_Nota_Entrada_Novo::pgPrincipalChange()
{
    // The tab's own search, never the one typed for the tab left.
    PesquisaDaAbaAtiva();
    const Aba aba = AbaAtiva();
    // Invoices and CT-e are searched again at every visit, so they show what has changed
    // meanwhile. The XML list is searched only while it is empty; coming back to it keeps its rows
    // and its result log.
    if (aba == Aba::NotasEntrada || aba == Aba::MultiCte || (aba == Aba::ImportacaoXML && d->Q_ImportaXML.isEmpty()))
        btnLocalizaClick();
    AtualizaAcoes();
}

// Sets what can be done on the active tab with the user's rights. The record actions work on the
// invoice list, so the other two tabs disable them. Altera needs no update right here, while the
// cancellation does.
void TF_Nota_Entrada_Novo::AtualizaAcoes()
{
    const bool notas = AbaAtiva() == Aba::NotasEntrada;
    B_Novo->setEnabled(notas && !NO_Insert());
    B_Altera->setEnabled(notas);
    B_Exclui->setEnabled(notas && !NO_Delete());
    B_Filtro->setEnabled(notas);
    d->BtneDoc->setEnabled(notas);
    d->CancelaNota1->setEnabled(notas && !NO_Update());
    const std::pair<QAction*, QWidget*> itens[] = {
        {Novo1, B_Novo}, {Altera1, B_Altera}, {Exclui1, B_Exclui}, {Filtro1, B_Filtro}, {d->eDoc1, d->BtneDoc},
    };
    // Each menu item copies the state of its button, after the buttons have been set, so menu and
    // tool bar cannot disagree.
    for (const auto& [item, botao] : itens)
        item->setEnabled(ui::enabledFlag(botao));
}

// Runs at every change of the current row. It tests d->editor and does not call EditorNotas, so
// that moving through the list never builds the editor; BtneDoc is tested because the query can
// raise this event before the controls exist.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterScroll()
{
    if (d->BtneDoc)
        AtualizaAcoes();
    // The editor's mark of a validated key follows the current invoice.
    if (d->editor)
        if (QWidget* marca = nota_entrada::JanelaDoEditor(d->editor.get())->findChild<QWidget*>(QStringLiteral("imgChaveValidaSefaz")))
            marca->setVisible(d->Q_Nota_Entrada.active() && !d->Q_Nota_Entrada.isEmpty()
                              && d->Q_Nota_Entrada.fieldByName(QStringLiteral("IMPORTADA")).asInteger() == 1);
}

void TF_Nota_Entrada_Novo::B_NovoClick()
{
    if (EmpresaSelecionada() <= 0) {
        ui::dialogs().information(EmpresaNaoSelecionada, Informacao);
        SelecionaEmpresa(EmpresaAtual().toDouble());
        ui::focusControl(d->Combo_Empresa);
        return;
    }
    TF_DetailGrid2* editor = nota_entrada::JanelaDoEditor(EditorNotas());
    if (!editor)
        return;
    // The same editor serves new and existing invoices, and B_AlteraClick leaves company and entry
    // date locked. They are released here before the new record opens.
    for (QWidget* w : {static_cast<QWidget*>(editor->component<platform::ui::DBEdit>("DBEdit5")), static_cast<QWidget*>(editor->component<platform::ui::SpeedButton>("b_empresa")),
                       static_cast<QWidget*>(editor->component<platform::ui::DBDateEdit>("DBDateEdit1")), static_cast<QWidget*>(editor->component<platform::ui::DBDateEdit>("dbDataEmissao"))})
        w->setEnabled(true);
    ui::setBackground(editor->component<platform::ui::DBEdit>("DBEdit5"), Qt::white);
    editor->NovoRegistro(d->Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::B_AlteraClick()
{
    db::Query& q = d->Q_Nota_Entrada;
    TF_Nota_Entrada_Detalhe_Novo* detalhe = EditorNotas();
    TF_DetailGrid2* editor = nota_entrada::JanelaDoEditor(detalhe);
    if (!editor || !q.active() || q.isEmpty())
        return;
    // Company and entry date are fixed once the invoice exists, and the grey background shows it.
    // B_NovoClick reverses this.
    for (QWidget* w : {static_cast<QWidget*>(editor->component<platform::ui::DBEdit>("DBEdit5")), static_cast<QWidget*>(editor->component<platform::ui::SpeedButton>("b_empresa")),
                       static_cast<QWidget*>(editor->component<platform::ui::DBDateEdit>("DBDateEdit1"))})
        w->setEnabled(false);
    ui::setBackground(editor->component<platform::ui::DBEdit>("DBEdit5"), QColor(240, 240, 240));
    editor->component<platform::ui::PageControl>("PageControl1")->setActivePage(editor->component<platform::ui::TabSheet>("TabSheetItens"));
    // Opening an invoice by hand ends an automatic import mode that may still be on, before the
    // record is opened, since EstadoGravacao passes that mode to the checks of a save.
    nota_entrada::EncerraImportacaoAutomatica();
    d->geraCustoMedio = false;
    // Chooses supplier or customer by the invoice's own DEVOLUCAO, because the shared editor may
    // still be set up for the record opened before.
    nota_entrada::HabilitaFornecedorOuCliente(*detalhe, int(q.fieldByName(QStringLiteral("DEVOLUCAO")).asInteger()));
    editor->AlteraRegistro(q);
}

void TF_Nota_Entrada_Novo::B_ExcluiClick()
{
    db::Query& q = d->Q_Nota_Entrada;
    if (!q.active() || q.isEmpty())
        return;
    if (NO_Delete())
        RecusaSemDireito(QStringLiteral("excluir"));
    // The record editor's delete protocol: the question, then delete, apply and commit.
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"), ui::Buttons::YesNo) != ui::ModalResult::Yes)
        return;
    db::Database& banco = *db::Database::byAlias(QStringLiteral("Data_Base"));
    db::TransactionIfNone tx(banco);
    // remove raises the beforeDelete check and only marks the row in the cache; applyUpdates sends
    // the DELETE. A failure in any of the steps rolls back, brings the row back into the list by
    // cancelling the cached change, and passes the error on to be shown.
    try {
        q.remove();
        q.applyUpdates();
        tx.commit();
    } catch (...) {
        if (banco.inTransaction())
            banco.rollback();
        q.cancelUpdates();
        throw;
    }
    // Empties the cache only after the commit has succeeded, so the pending deletion is still
    // there to be cancelled if the commit fails.
    q.commitUpdates();
}

void TF_Nota_Entrada_Novo::BtneDocClick()
{
    db::Query& q = d->Q_Nota_Entrada;
    const db::Field* nfe = q.active() ? q.findField(QStringLiteral("ID_NOTA_FISCAL")) : nullptr;
    if (!nfe || nfe->isNull()) {
        ui::dialogs().information(
            QStringLiteral("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!"));
        return;
    }
    // The document manager on the invoice's NF-e; the list is reopened afterwards so that it
    // shows the NF-e's new situation.
    F_eDoc = new TF_eDoc(nullptr);
    // Destroys the manager and clears the global pointer however the method ends, also when an
    // exception leaves it.
    struct Libera {
        ~Libera()
        {
            delete F_eDoc;
            F_eDoc = nullptr;
        }
    } libera;
    // The field is read before the list is refreshed and not touched afterwards, as the refresh
    // reads the query again.
    F_eDoc->gerenciarNFe(int(nfe->asInteger()));
    AtualizaMantendoPosicao(q);
}

void TF_Nota_Entrada_Novo::btn_ExportaExcelNotaEntradaClick()
{
    if (d->Q_Nota_Entrada.active() && !d->Q_Nota_Entrada.isEmpty())
        ExportaGridExcel(d->view_NotasEntrada);
}

void TF_Nota_Entrada_Novo::btnExportaExcelClick()
{
    if (d->Q_ImportaXML.active() && !d->Q_ImportaXML.isEmpty())
        ExportaGridExcel(d->view_ImportacaoXml);
}

void TF_Nota_Entrada_Novo::btnPesquisaEmitenteClick()
{
    ui::focusControl(d->Word_Search);
    if (!F_PesquisaGlobal5Report)
        return;
    // CODIGO_FORNECEDOR must stay the first column, because the first item of the answer is taken
    // as the supplier code.
    F_PesquisaGlobal5Report->parametrosPesquisa().Sql = QStringLiteral(
        "SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CNPJ\" FROM KORVA_MAT.FORNECEDOR");
    const std::unique_ptr<QStringList> escolha = F_PesquisaGlobal5Report->Open();
    if (escolha && !escolha->isEmpty()) {
        d->Word_Search->setText(escolha->first());
        // Text set by the program raises no editing signal, so the name is looked up explicitly.
        Word_SearchExit();
    }
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterInsert()
{
    // Gives the inserted row its starting values, with the company chosen in the box. The 0 then
    // sets the editor up for an invoice that is not a return, undoing what an earlier record may
    // have left.
    nota_entrada::ValoresNovaNota(d->Q_Nota_Entrada, EmpresaSelecionada());
    if (TF_Nota_Entrada_Detalhe_Novo* editor = EditorNotas())
        nota_entrada::HabilitaFornecedorOuCliente(*editor, 0);
}

// Collects what the checks before a save need, from the editor and from this list. The editor
// fills its part first, so the fields assigned here hold the list's values whatever it wrote. The
// const_cast is there because EditorNotas may have to build the editor.
nota_entrada::EstadoGravacao TF_Nota_Entrada_Novo::EstadoGravacao() const
{
    nota_entrada::EstadoGravacao e;
    if (TF_Nota_Entrada_Detalhe_Novo* editor = const_cast<TF_Nota_Entrada_Novo*>(this)->EditorNotas())
        nota_entrada::CompletaEstadoGravacao(*editor, e);
    e.modoImportacaoAutomatica = nota_entrada::ModoImportacaoAutomatica();
    e.vFluxoEntrada = d->vFluxoEntrada;
    e.utiliza_nfe = d->utiliza_nfe;
    e.tipo_ambiente = d->tipo_ambiente;
    const double empresa = EmpresaSelecionada();
    // Digits only, so that it can be compared with a number stored without punctuation:
    // "00.000.000/0001-00" becomes "00000000000100". With "<Todas>" there is no single company and
    // the field keeps its default.
    if (empresa > 0)
        e.cnpjEmpresaLista = SomenteNumeros(
            BuscaValor(QStringLiteral("korva_fis.empresa"), QStringLiteral("cgc"), QStringLiteral("codigo_empresa"), {}, empresa)
                .toString());
    return e;
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforePost()
{
    // The state is collected anew at each post, so the checks see the editor and the settings as
    // they are at that moment.
    nota_entrada::VerificaGravacao(d->Q_Nota_Entrada, EstadoGravacao());
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterPost()
{
    // The header is locked first, while the row just posted is current, and then the follow-up
    // steps of the save run on the same row.
    if (TF_Nota_Entrada_Detalhe_Novo* editor = EditorNotas())
        nota_entrada::TravaCabecalhoGravado(*editor, d->Q_Nota_Entrada);
    nota_entrada::DepoisGravacao(d->Q_Nota_Entrada);
}

void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeDelete()
{
    nota_entrada::VerificaExclusao(d->Q_Nota_Entrada);
}

// Opens one invoice for another window, or a new one when sequencial is 0 or less, without the
// user going through the list. It runs the show steps, narrows the query to the one invoice and
// goes on through the same click handlers as the tool bar.
void TF_Nota_Entrada_Novo::AbreNotaNoEditor(double sequencial, const std::function<void(QWidget*)>& aberto)
{
    if (!d->vAtivaCadNotaEntrada)
        return;
    FormShow();
    TF_Nota_Entrada_Detalhe_Novo* editor = EditorNotas();
    if (!editor)
        return;
    if (sequencial <= 0) {
        if (LeDireitosJanela().NO_Insert)
            throw db::Error(QStringLiteral("Usuário sem permissão para incluir registros nesta tela!"));
        // The caller receives the editor window before the record is opened in it, here and in the
        // branch for an existing invoice.
        if (aberto)
            aberto(nota_entrada::JanelaDoEditor(editor));
        B_NovoClick();
        return;
    }
    db::Query& q = d->Q_Nota_Entrada;
    q.close();
    // Every other filter is opened up so that only the number decides: company 0, the status
    // parameters used for a key search, and the period switched off. The period set by FormShow
    // remains in the query but no longer restricts it.
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(0);
    for (const auto& [nome, valor] : nota_entrada::ParametrosSituacao({}, true))
        q.paramByName(nome).setAsString(valor);
    q.paramByName(QStringLiteral("ELIMINAR_FILTRO_DATA")).setAsFloat(1);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencial);
    q.open();
    // Without this the user would see nothing at all, because B_AlteraClick simply returns on an
    // empty list.
    if (q.isEmpty())
        throw db::Error(QStringLiteral("Nota de entrada %1 não encontrada!").arg(qlonglong(sequencial)));
    if (aberto)
        aberto(nota_entrada::JanelaDoEditor(editor));
    B_AlteraClick();
}

TRetornoNFOrigem TF_Nota_Entrada_Novo::BuscaNFOrigem(const TRetornoNFOrigem& NF)
{
    return nota_entrada::BuscaNFOrigem(NF);
}
