/*
 * Fills the read-only grids that show an invoice's divergences, in a tab of the invoice editor and
 * in a separate list window, and runs the dialog that asks for a justification. The tab registers
 * itself under its editor, so DoEditor can find it later. Its constructor builds queries and
 * controls without reading anything; FormShow or Reabre then binds the invoice number and opens
 * the queries. The list window works the same way, with Abre as the step that reads. Both
 * divergence grids share one set of columns and one painter. The company's console setting decides
 * which rows and pages the tab shows.
 */
#include "incoming_invoice/NotaEntradaDivergencias.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QHash>
#include <QVBoxLayout>

namespace db = platform::db;
namespace ui = platform::ui;
using namespace Qt::StringLiterals;

namespace {

// Obligatory rows in red, the focused row white on dark blue, the rest black.
void pintaDivergencia(const ui::GridRow& row, const ui::GridColumn&, ui::CellStyle& s)
{
    if (s.selected) {
        s.background = QColor(10, 36, 106);
        s.text = Qt::white;
    } else {
        // TIPO is read from the row, not from the cell being drawn, so the colour covers the whole
        // row.
        s.text = row.text(u"TIPO"_s) == u"O"_s ? QColor(Qt::red) : QColor(Qt::black);
    }
}

// Used by the tab and by the list window, so both queries must return TIPO, OCORRENCIA, VALOR_A
// and VALOR_B under these names. OCORRENCIA is an alias of the DESCRICAO column in both.
void colunasDivergencia(ui::Grid* g)
{
    g->addColumn(u"TIPO"_s, u"Tipo"_s)->width = 40;
    g->addColumn(u"OCORRENCIA"_s, u"Ocorrência"_s)->width = 360;
    g->addColumn(u"VALOR_A"_s, u"Valor A"_s)->width = 110;
    g->addColumn(u"VALOR_B"_s, u"Valor B"_s)->width = 110;
    g->onCustomDrawCell = pintaDivergencia;
}

// Maps an editor to its tab. The constructor of AbaConferencia adds the entry and its destructor
// removes it, so a pointer found here belongs to a tab that still exists. The map does not own the
// tabs.
QHash<const TF_Nota_Entrada_Detalhe_Novo*, AbaConferencia*>& abas()
{
    static QHash<const TF_Nota_Entrada_Detalhe_Novo*, AbaConferencia*> h;
    return h;
}

// utiliza_console_divergencia of the invoice's company: 1 sends divergences to the
// purchasing console.
bool usaConsole(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    // Without a header or without the company field, company 0 is bound. MAX makes the query
    // return one row even when the company has no parameters, and NVL turns that null into 0,
    // which means no console.
    const db::Field* empresa = h ? h->findField(u"CODIGO_EMPRESA"_s) : nullptr;
    return db::Database::byAlias(u"Data_Base"_s)
               ->connection()
               .scalar(u"SELECT NVL(MAX(utiliza_console_divergencia), 0) FROM korva_mat.nota_entrada_parametros"
                       " WHERE codigo_empresa = :1"_s,
                       {empresa ? empresa->asFloat() : 0.0})
               .toInt()
        == 1;
}

double sequencial(TF_Nota_Entrada_Detalhe_Novo& e)
{
    // Gives 0 when there is no header dataset or the field is not in it. Reabre checks for an
    // active header before it relies on this number.
    db::Dataset* h = e.Cabecalho();
    const db::Field* f = h ? h->findField(u"SEQUENCIAL_NOTA_ENTRADA"_s) : nullptr;
    return f ? f->asFloat() : 0;
}

// The weight-difference cell: a negative difference (less received than invoiced) in red
// and bold; the focused row white on dark blue.
void pintaDiferencaPeso(const ui::GridRow& row, const ui::GridColumn& col, ui::CellStyle& s)
{
    // A focused cell must also drop the bold, otherwise a negative difference would stay bold on
    // the dark blue. The return keeps the colours below from replacing the white text.
    if (s.selected) {
        s.background = QColor(10, 36, 106);
        s.text = Qt::white;
        s.font.setBold(false);
        return;
    }
    if (col.fieldName != u"DIFERENCA_PESO"_s) return;
    // The cell text is in Brazilian format, so the thousands dots are removed before the comma
    // becomes a decimal point: "-1.234,5600" turns into "-1234.5600". The cast then keeps -1234,
    // and the cell is painted red and bold. In the opposite order the new decimal point would be
    // removed too.
    const bool negativa = int(row.text(u"DIFERENCA_PESO"_s).remove(u'.').replace(u',', u'.').toDouble()) < 0;
    s.text = negativa ? QColor(Qt::red) : QColor(Qt::black);
    s.font.setBold(negativa);
}

} // namespace

// ---------------------------------------------------------------- the "Conferência" tab

struct AbaConferencia::Private {
    // Each data source takes the address of the query declared just before it. Keep that order:
    // members are destroyed in reverse, so a source goes before the query it points to.
    db::Query Q_Compra;
    db::DataSource DS_Compra{&Q_Compra};
    db::Query qryWorkflow;
    db::DataSource DS_Workflow{&qryWorkflow};
    db::Query Q_DivergenciaRecepcaoFisica;
    db::DataSource DS_RecepcaoFisica{&Q_DivergenciaRecepcaoFisica};
};

// Null when the editor has no such tab, so the caller must test the result.
AbaConferencia* AbaConferencia::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return abas().value(&e, nullptr); }

AbaConferencia::AbaConferencia(TF_Nota_Entrada_Detalhe_Novo& e) : d(std::make_unique<Private>()), m_e(e)
{
    abas().insert(&e, this);
    // Console 1: only the rows not sent to the purchasing console. The situation of a row
    // is 'R' while the invoice is F, C or R.
    d->Q_Compra.setSql(u"SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B,"
                       "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') THEN 'R' ELSE 'P' END SITUACAO"
                       "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                       "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                       " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                       "   AND (:CONSOLE = 0 OR NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM O"
                       "        WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA))"
                       " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA"_s);
    // The highest workflow id comes first. A situation other than R, A or V, null included, is
    // shown as "Pendente".
    d->qryWorkflow.setSql(u"SELECT W.DATA, W.USUARIO,"
                          "       DECODE(W.SITUACAO, 'R', 'Reprovado', 'A', 'Aprovado', 'V', 'Vistado', 'Pendente') SITUACAO,"
                          "       W.JUSTIFICATIVA"
                          "  FROM KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W"
                          " WHERE W.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          " ORDER BY W.ID_APROVACAO_DIVERG_WORKFLOW DESC"_s);
    // The physical-reception comparison of the invoice, product by product.
    d->Q_DivergenciaRecepcaoFisica.setSql(
        u"SELECT T.*, SUBSTR(T.CODIGO_MATERIAL || ' - ' || T.DESCRICAO, 1, 255) PRODUTO,"
        "       LPAD(REPLACE(TO_CHAR(T.TOLERANCIA, 'FM9999990.00'), '.', ',') || '%', 9) TOLERANCIA_DESC"
        "  FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA_ENTRADA)) T"
        " ORDER BY T.CODIGO_MATERIAL"_s);
    // The controls go on the first page when the tab has a page control of its own, otherwise
    // straight on the tab sheet. FormShow counts on this: it hides pages from the second on and
    // leaves the first alone.
    QWidget* pagina = e.pgcConferencia ? static_cast<QWidget*>(e.pgcConferencia->page(0)) : e.TabSheetConferencia;
    auto* l = qobject_cast<QVBoxLayout*>(pagina->layout());
    if (!l) l = new QVBoxLayout(pagina);
    grd_Conferencia = new ui::Grid(pagina, u"grd_Conferencia"_s);
    grd_Conferencia->setDataSource(&d->DS_Compra);
    colunasDivergencia(grd_Conferencia);
    grd_Conferencia->setReadOnly(true);
    l->addWidget(grd_Conferencia, 1);
    l->addWidget(new ui::Label(pagina, u"lbJustificativa"_s, u"Justificativa da baixa"_s));
    MemoJustificativa = new ui::Memo(pagina, u"MemoJustificativa"_s);
    MemoJustificativa->setReadOnly(true);
    MemoJustificativa->setMaximumHeight(60);
    l->addWidget(MemoJustificativa);
    Panel36 = new ui::Panel(pagina, u"Panel36"_s);
    l->addWidget(Panel36);
    pnlWorkflow = new ui::Panel(pagina, u"pnlWorkflow"_s);
    auto* lw = new QVBoxLayout(pnlWorkflow);
    grdWorkflow = new ui::Grid(pnlWorkflow, u"grdWorkflow"_s);
    grdWorkflow->setDataSource(&d->DS_Workflow);
    grdWorkflow->addColumn(u"DATA"_s, u"Data"_s)->width = 120;
    grdWorkflow->addColumn(u"USUARIO"_s, u"Usuário"_s)->width = 100;
    grdWorkflow->addColumn(u"SITUACAO"_s, u"Situação"_s)->width = 90;
    grdWorkflow->addColumn(u"JUSTIFICATIVA"_s, u"Justificativa"_s)->width = 300;
    grdWorkflow->setReadOnly(true);
    lw->addWidget(grdWorkflow);
    l->addWidget(pnlWorkflow);
    // The panel starts hidden, but Reabre reads its rows all the same, so whoever shows it later
    // finds them loaded.
    pnlWorkflow->setVisible(false);
    grpDetalhesRecepcao = new ui::GroupBox(pagina, u"grpDetalhesRecepcao"_s, u"Detalhes da Recepção Física"_s);
    auto* lr = new QVBoxLayout(grpDetalhesRecepcao);
    view_RecepcaoFisica = new ui::Grid(grpDetalhesRecepcao, u"view_RecepcaoFisica"_s);
    view_RecepcaoFisica->setDataSource(&d->DS_RecepcaoFisica);
    const std::pair<const char*, const char*> colunas[] = {
        {"PRODUTO", "Produto"}, {"PESO_NOTA", "Nota Fiscal"}, {"PESO_RECEPCAO", "Recepção"},
        {"PESO_REFATURAMENTO", "Refaturamento"}, {"AJUSTE_ENTRADA", "Ajus.Entrada(-)"}, {"AJUSTE_SAIDA", "Ajus.Saída(+)"},
        {"PESO_SAIDA", "NF Saída"}, {"PESO_NF_COMPLEMENTO", "NF Compl."}, {"PESO_NF_DEVOLUCAO", "NF Dev."},
        {"DIFERENCA_PESO", "Diferença"}, {"DIFERENCA_QTDE", "Diferença Qtde"}, {"TOLERANCIA_DESC", "Tolerância"}};
    // Only PRODUTO has an R as its second letter, so it gets width 240 and the others 95. A new
    // column whose name has R in that place would also become wide. Titles are decoded as UTF-8
    // because they carry accents; the field names are plain ASCII.
    for (const auto& [campo, titulo] : colunas)
        view_RecepcaoFisica->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo))->width = campo[1] == 'R' ? 240 : 95;
    view_RecepcaoFisica->onCustomDrawCell = pintaDiferencaPeso;
    view_RecepcaoFisica->setReadOnly(true);
    lr->addWidget(view_RecepcaoFisica);
    l->addWidget(grpDetalhesRecepcao);
}

// Without this removal DoEditor would return a pointer to a destroyed tab.
AbaConferencia::~AbaConferencia() { abas().remove(&m_e); }

db::Query& AbaConferencia::Q_Compra() { return d->Q_Compra; }
db::Query& AbaConferencia::qryWorkflow() { return d->qryWorkflow; }
db::Query& AbaConferencia::Q_DivergenciaRecepcaoFisica() { return d->Q_DivergenciaRecepcaoFisica; }

void AbaConferencia::FormShow()
{
    // The purchasing console's tabs only where the console is used.
    const bool console = usaConsole(m_e);
    // Starts at 1 because page 0 holds the grids built by the constructor and must stay visible
    // whatever the setting.
    if (m_e.pgcConferencia)
        for (int i = 1; i < m_e.pgcConferencia->pageCount(); ++i) m_e.pgcConferencia->page(i)->setTabVisible(console);
    Reabre();
}

// Nothing to switch: the grids and the memo are read-only from the start, whether the invoice is
// locked or not.
void AbaConferencia::ativaDesativaTela(bool) {}

void AbaConferencia::Reabre()
{
    db::Dataset* h = m_e.Cabecalho();
    // With no open header there is no invoice to read, and the rows already on screen stay as they
    // are.
    if (!h || !h->active()) return;
    const double nota = sequencial(m_e);
    // Each query is closed before its parameters change and opened again afterwards, so the new
    // invoice number takes effect.
    d->Q_Compra.close();
    d->Q_Compra.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    // With 0 the first half of the SQL condition is true and every divergence is listed; with 1
    // the rows that have an entry in NOTA_ENTRADA_OCORR_ITEM drop out.
    d->Q_Compra.paramByName(u"CONSOLE"_s).setAsInteger(usaConsole(m_e) ? 1 : 0);
    d->Q_Compra.open();
    d->Q_DivergenciaRecepcaoFisica.close();
    d->Q_DivergenciaRecepcaoFisica.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->Q_DivergenciaRecepcaoFisica.open();
    // Formats are set after the open, when the result's fields can be looked up, and again at each
    // read. A column the database function does not return is skipped. Most weights get four
    // decimals, PESO_SAIDA three and quantities two.
    for (const char* peso : {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_NF_DEVOLUCAO", "PESO_NF_COMPLEMENTO",
                             "AJUSTE_ENTRADA", "AJUSTE_SAIDA", "DIFERENCA_PESO"})
        if (db::Field* f = d->Q_DivergenciaRecepcaoFisica.findField(QString::fromLatin1(peso))) f->displayFormat = u"#,###,###,##0.0000"_s;
    if (db::Field* f = d->Q_DivergenciaRecepcaoFisica.findField(u"PESO_SAIDA"_s)) f->displayFormat = u"#,###,###,##0.000"_s;
    for (const char* qtde : {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_REFATURAMENTO", "QTDE_NF_DEVOLUCAO", "QTDE_NF_COMPLEMENTO",
                             "DIFERENCA_QTDE", "QUANTIDADE_SAIDA", "AJUSTE_SAIDA_PC", "AJUSTE_ENTRADA_PC"})
        if (db::Field* f = d->Q_DivergenciaRecepcaoFisica.findField(QString::fromLatin1(qtde))) f->displayFormat = u"#,###,###,##0.00"_s;
    d->qryWorkflow.close();
    d->qryWorkflow.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->qryWorkflow.open();
    const db::Field* justificativa = h->findField(u"JUSTIFICATIVA_BAIXA_DIVERGEN"_s);
    // The memo is cleared when the header lacks the field, so the text of the invoice shown before
    // does not remain.
    MemoJustificativa->setPlainText(justificativa ? justificativa->asString() : QString());
}

// ---------------------------------------------------------------- divergence list

struct TF_Consulta_Divergencia_Detalhe_Novo::Private {
    db::Query Query1;
    db::DataSource DataSource1{&Query1};
};

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner)
    : TF_Single_Form(owner, u"F_Consulta_Divergencia_Detalhe_Novo"_s), d(std::make_unique<Private>())
{
    setCaption(u"Detalhes Divergências"_s);
    // Here a row's own SITUACAO decides, with null counted as pending, while the tab derives the
    // situation from the invoice. Rows on the console are left out whatever the company's setting.
    d->Query1.setSql(u"SELECT D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                     " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(D.SITUACAO, 'P') <> 'R'"
                     "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM O"
                     "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)"
                     " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA"_s);
    Grid1 = new ui::Grid(Cliente(), u"Grid1"_s);
    Grid1->setDataSource(&d->DataSource1);
    colunasDivergencia(Grid1);
    Grid1->setReadOnly(true);
    Cliente()->layout()->addWidget(Grid1);
    resize(680, 300);
    // The focus moves only when the grid can take it at that moment, hence the test before the
    // call.
    OnShow = [this] {
        FormShow();
        if (ui::canFocus(Grid1)) ui::focusControl(Grid1);
    };
}

TF_Consulta_Divergencia_Detalhe_Novo::~TF_Consulta_Divergencia_Detalhe_Novo() = default;

db::Query& TF_Consulta_Divergencia_Detalhe_Novo::Query1() { return d->Query1; }

// The constructor only sets the SQL, so the window lists nothing until this is called. It can be
// called again for another invoice.
void TF_Consulta_Divergencia_Detalhe_Novo::Abre(double nota)
{
    d->Query1.close();
    d->Query1.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->Query1.open();
}

// ---------------------------------------------------------------- justification

TF_Consulta_Divergencia_Baixar::TF_Consulta_Divergencia_Baixar(QWidget* owner)
    : TFilter(owner, u"F_Consulta_Divergencia_Baixar"_s)
{
    setCaption(u"Informe uma Justificativa..."_s);
    Memo1 = new ui::Memo(Cliente(), u"Memo1"_s);
    Memo1->setMaxLength(250);
    Cliente()->layout()->addWidget(Memo1);
    resize(420, 180);
}

void TF_Consulta_Divergencia_Baixar::B_OKClick()
{
    // Only the test uses the trimmed text, so spaces and line breaks alone are refused. The early
    // return leaves the modal result unset and the dialog open.
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        ui::dialogs().error(u"Justificativa inválida !"_s);
        ui::focusControl(Memo1);
        return;
    }
    // The result is set before closing, so that the code that opened the dialog can tell OK from
    // cancel.
    setModalResult(ui::ModalResult::Ok);
    closeForm();
}

void TF_Consulta_Divergencia_Baixar::B_CancelaClick()
{
    setModalResult(ui::ModalResult::Cancel);
    closeForm();
}

// Returns the text as typed, including blanks at either end.
QString TF_Consulta_Divergencia_Baixar::Justificativa() const { return Memo1->toPlainText(); }
