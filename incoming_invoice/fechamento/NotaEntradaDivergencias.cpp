/*
 * Fills an invoice editor's check tab: divergences still on the invoice, those sent to the
 * purchasing console, those already resolved there, and the comparison with the physical
 * reception. The tab object prepares its SQL at construction, builds its controls once when there
 * is a screen to show them, and binds the invoice's sequence number each time rows are read.
 * Without a screen a read is just marked pending, and the query accessors that depend on it carry
 * it out on demand. Two small windows complete the unit: a list of open divergences and a prompt
 * for the justification text.
 */
#include "incoming_invoice/fechamento/NotaEntradaDivergencias.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QVBoxLayout>

#include <optional>
#include <string_view>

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
        s.text = row.text(u"TIPO"_s) == u"O"_s ? QColor(Qt::red) : QColor(Qt::black);
    }
}

// Shared by four grids, so each of their queries has to return TIPO, OCORRENCIA, VALOR_A and
// VALOR_B under these names; that is why the SQL aliases DESCRICAO as OCORRENCIA. The painter
// installed at the end reads TIPO from the row.
void colunasDivergencia(ui::Grid* g)
{
    g->addColumn(u"TIPO"_s, u"Tipo"_s)->width = 40;
    g->addColumn(u"OCORRENCIA"_s, u"Ocorrência"_s)->width = 360;
    g->addColumn(u"VALOR_A"_s, u"Valor A"_s)->width = 110;
    g->addColumn(u"VALOR_B"_s, u"Valor B"_s)->width = 110;
    g->onCustomDrawCell = pintaDivergencia;
}

// utiliza_console_divergencia of the invoice's company: 1 sends divergences to the
// purchasing console.
bool usaConsole(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    // With no header, or a header without the field, company 0 is asked for. MAX over no rows
    // still returns one row holding null, which NVL turns into 0, so a company without parameters
    // counts as not using the console.
    const db::Field* empresa = h ? h->findField(u"CODIGO_EMPRESA"_s) : nullptr;
    return db::mainConnection()
               .scalar(u"SELECT NVL(MAX(utiliza_console_divergencia), 0) FROM korva_mat.nota_entrada_parametros"
                       " WHERE codigo_empresa = :1"_s,
                       {empresa ? empresa->asFloat() : 0.0})
               .toInt()
        == 1;
}

// The invoice key bound to the tab's queries. It falls back to 0 when there is no header or the
// field is missing, so callers need no null test.
double sequencial(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    const db::Field* f = h ? h->findField(u"SEQUENCIAL_NOTA_ENTRADA"_s) : nullptr;
    return f ? f->asFloat() : 0;
}

// The weight-difference cell: a negative difference (less received than invoiced) in red
// and bold; the focused row white on dark blue.
void pintaDiferencaPeso(const ui::GridRow& row, const ui::GridColumn& col, ui::CellStyle& s)
{
    if (s.selected) {
        s.background = QColor(10, 36, 106);
        s.text = Qt::white;
        // Bold is cleared here because the return below skips the line that would set it from the
        // value.
        s.font.setBold(false);
        return;
    }
    if (col.fieldName != u"DIFERENCA_PESO"_s) return;
    // The sign is taken from the displayed text, with a point for thousands and a comma for
    // decimals: "-1.234,5678" becomes "-1234.5678", truncates to -1234 and is red. The cast drops
    // the fraction, so "-0,7500" becomes 0 and stays black. Changing the display format of
    // DIFERENCA_PESO means checking this conversion too.
    const bool negativa = int(row.text(u"DIFERENCA_PESO"_s).remove(u'.').replace(u',', u'.').toDouble()) < 0;
    s.text = negativa ? QColor(Qt::red) : QColor(Qt::black);
    s.font.setBold(negativa);
}

} // namespace

// ---------------------------------------------------------------- the "Conferência" tab

namespace {

// Sets a display format on the fields of a dataset that has them.
void formata(db::Dataset& q, std::initializer_list<const char*> campos, const QString& formato)
{
    // A name the dataset does not have is skipped, so a list may be wider than the columns the
    // statement returns.
    for (const char* campo : campos)
        if (db::Field* f = q.findField(QString::fromLatin1(campo))) f->displayFormat = formato;
}

// Bands of the reception grid, in order, with the quantity and weight columns of each.
struct BandaRecepcao {
    // The caption is also the band's identity: AjustaBandasRecepcao finds bands by comparing this
    // text.
    const char* titulo;
    const char* qtde;
    const char* peso;
};
// Order here is the order on screen. Renaming "NF Saída", "NF Compl." or "NF Dev." needs the same
// change in AjustaBandasRecepcao, or those bands would no longer be switched.
constexpr BandaRecepcao kBandas[] = {
    {"Nota Fiscal", "QTDE_NOTA", "PESO_NOTA"},
    {"Recepção", "QTDE_RECEPCAO", "PESO_RECEPCAO"},
    {"Refaturamento", "QTDE_REFATURAMENTO", "PESO_REFATURAMENTO"},
    {"Ajus.Entrada(-)", "AJUSTE_ENTRADA_PC", "AJUSTE_ENTRADA"},
    {"Ajus.Saída(+)", "AJUSTE_SAIDA_PC", "AJUSTE_SAIDA"},
    {"NF Saída", "QUANTIDADE_SAIDA", "PESO_SAIDA"},
    {"NF Compl.", "QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO"},
    {"NF Dev.", "QTDE_NF_DEVOLUCAO", "PESO_NF_DEVOLUCAO"},
    {"Diferença", "DIFERENCA_QTDE", "DIFERENCA_PESO"},
};

// A page of the inner page control with a vertical layout.
QVBoxLayout* layoutDe(QWidget* pagina)
{
    // A widget holds one layout, so an existing vertical one is reused and a new one is made just
    // when the cast finds none. Repeated calls for a page therefore add to the same layout.
    auto* l = qobject_cast<QVBoxLayout*>(pagina->layout());
    return l ? l : new QVBoxLayout(pagina);
}

} // namespace

// Each data source takes the address of the query declared just before it. Keep that order:
// members are destroyed in reverse, so a source goes before the query it points to.
struct AbaConferencia::Private {
    db::Query Q_Compra;
    db::DataSource DS_Compra{&Q_Compra};
    db::Query qryWorkflow;
    db::DataSource DS_Workflow{&qryWorkflow};
    db::Query Q_DivergenciaCompra;
    db::DataSource DS_DivergenciaCompra{&Q_DivergenciaCompra};
    db::Query Q_ItensOcorencias;
    db::DataSource DS_ItensOcorencias{&Q_ItensOcorencias};
    db::Query Q_DivergenciaRecepcaoFisica;
    db::DataSource DS_RecepcaoFisica{&Q_DivergenciaRecepcaoFisica};
    db::Query Q_DivergenciaRecepcaoFisicaDet;
    db::DataSource DS_RecepcaoFisicaDet{&Q_DivergenciaRecepcaoFisicaDet};
    // Set by ReabreRecepcao from existemItensCompostos; the detail query's after-open step reads
    // it to decide whether to expand the materials.
    bool nivelProduto = false;   // lvl_RecepcaoFisica2 shown
    // Built for an editor nobody sees: the controls are built, and the rows read, at the
    // first step the editor runs on screen.
    bool semTela = false;
    // Keeps Monta from building the controls a second time.
    bool montada = false;
    bool pendente = false;            // the rows not read for the editor's invoice
    // The choice can arrive before the panels exist. It is kept here and applied by Monta, and an
    // empty value leaves the panels as they were built.
    std::optional<bool> workflow;     // pnlWorkflow shown instead of Panel36, once decided
};

// Finds the tab through the per-editor registry that the constructor enters and the destructor
// leaves.
AbaConferencia* AbaConferencia::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaConferencia>::Do(e); }

// The queries are prepared before any control is built, because the grids are attached to their
// data sources. Events are connected even when nothing was built, since the handlers that need
// controls call Monta or test for them.
AbaConferencia::AbaConferencia(TF_Nota_Entrada_Detalhe_Novo& e) : d(std::make_unique<Private>()), m_e(e)
{
    AbasPorEditor<AbaConferencia>::Entra(e, this);
    d->semTela = nota_entrada::ConstruindoSemTela();
    PreparaConsultas();
    if (!d->semTela) Monta();
    if (!e.component<platform::ui::PageControl>("pgcConferencia")) return;
    LigaEventos();
}

bool AbaConferencia::SemTela() const { return nota_entrada::SemTela(m_e, d->semTela); }

void AbaConferencia::Monta()
{
    if (d->montada) return;
    // Set before the building starts, so a call to Monta made from inside it returns at once.
    d->montada = true;
    MontaDivergenciasNota();
    // Has to follow MontaDivergenciasNota, which creates both panels; a choice made earlier could
    // not be applied until now.
    if (d->workflow) MostraWorkflow(*d->workflow);
    if (!m_e.component<platform::ui::PageControl>("pgcConferencia")) return;
    MontaDivergenciasConsole();
}

void AbaConferencia::MostraWorkflow(bool workflow)
{
    // Remembered before the null test, so a call made before the controls exist is not lost. Both
    // panels are created together, which is why testing one is enough.
    d->workflow = workflow;
    if (!Panel36) return;
    Panel36->setVisible(!workflow);
    pnlWorkflow->setVisible(workflow);
}

// Sets statements and hooks without opening anything. The two console lists do not overlap: one
// takes occurrences other than 'R', with a null situation counted as 'P', and the other takes 'R'
// alone. In the first, the item and its occurrence are judged apart: an approved item of a pending
// occurrence gives SITUACAO 'R' beside the text "Pendente".
void AbaConferencia::PreparaConsultas()
{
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
    // Applies while setFiltered is on and keeps the rows whose derived situation is 'P'. As that
    // value comes from the invoice, an invoice in F, C or R leaves the filtered list empty.
    d->Q_Compra.setFilter([](db::Dataset& q) {
        const db::Field* f = q.findField(u"SITUACAO"_s);
        return f && f->asString() == u"P"_s;
    });
    // The divergences on the console whose occurrence is not resolved: 'R' while the invoice
    // is F, C or R or once the console approved the item.
    d->Q_DivergenciaCompra.setSql(
        u"SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B,"
        "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') OR I.SITUACAO = 'A' THEN 'R' ELSE 'P' END SITUACAO,"
        "       DECODE(I.TIPO_DIVERGENCIA, 'NO', 'Nota Entrada x Ordem Compra', 'NF', 'Nota Entrada x Físico',"
        "              I.TIPO_DIVERGENCIA) TIPO_DIVERGENCIA,"
        "       DECODE(O.SITUACAO, 'P', 'Pendente', 'A', 'Aguardando Aprovação', 'R', 'Resolvida', 'Pendente')"
        "         SITUACAO_OCORRENCIA,"
        "       I.JUSTIFICATIVA"
        "  FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D"
        "  JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM I ON I.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORRENCIA O ON O.ID_NOTA_ENTRADA_OCORRENCIA = I.ID_NOTA_ENTRADA_OCORRENCIA"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(O.SITUACAO, 'P') <> 'R'"
        " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA"_s);
    // The console's items of the invoice's resolved occurrences, with the texts of the
    // occurrence, the divergence, the buyer's justification and the approval.
    d->Q_ItensOcorencias.setSql(
        u"SELECT O.ID_NOTA_ENTRADA_OCORRENCIA, C.DESCRICAO DESCRICAO_OCORRENCIA, D.TIPO, D.DESCRICAO OCORRENCIA,"
        "       D.VALOR_A, D.VALOR_B,"
        "       DECODE(I.TIPO_DIVERGENCIA, 'NO', 'Nota Entrada x Ordem Compra', 'NF', 'Nota Entrada x Físico',"
        "              I.TIPO_DIVERGENCIA) TIPO_DIVERGENCIA,"
        "       DECODE(I.SITUACAO, 'P', 'Pendente', 'N', 'Aguardando Aprovação', 'A', 'Aprovada', 'R', 'Reprovada',"
        "              I.SITUACAO) SITUACAO,"
        "       I.JUSTIFICATIVA, I.USUARIO_JUSTIFICATIVA, I.DATA_JUSTIFICATIVA,"
        "       I.USUARIO_APROVACAO, I.DATA_APROVACAO, I.JUSTIFICATIVA_APROVACAO"
        "  FROM KORVA_MAT.NOTA_ENTRADA_OCORRENCIA O"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM I ON I.ID_NOTA_ENTRADA_OCORRENCIA = O.ID_NOTA_ENTRADA_OCORRENCIA"
        "  JOIN KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D ON D.ID_NOTA_ENTRADA_DIVERGENCIA = I.ID_NOTA_ENTRADA_DIVERGENCIA"
        "  LEFT JOIN KORVA_MAT.OCORRENCIAS_COMPRAS C ON C.ID_OCORRENCIAS_COMPRAS = O.ID_OCORRENCIAS_COMPRAS"
        " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.SITUACAO = 'R'"
        " ORDER BY O.ID_NOTA_ENTRADA_OCORRENCIA, I.ID_NOTA_ENTRADA_OCORR_ITEM"_s);
    // Q_CompraBeforeOpen: whoever opens the list, the console flag is the invoice's
    // company's (the list window's invoice parameters of that company).
    d->Q_Compra.beforeOpen = [this](db::Dataset&) {
        // Bound in the hook so that those who open the query need to supply the invoice alone.
        // With 0 the first half of the OR is true and every divergence of the invoice is listed;
        // with 1 a divergence that has a console item is left out.
        d->Q_Compra.paramByName(u"CONSOLE"_s).setAsInteger(usaConsole(m_e) ? 1 : 0);
    };
    // Newest step first, by descending id. A situation other than R, A or V, null included, reads
    // "Pendente".
    d->qryWorkflow.setSql(u"SELECT W.DATA, W.USUARIO,"
                          "       DECODE(W.SITUACAO, 'R', 'Reprovado', 'A', 'Aprovado', 'V', 'Vistado', 'Pendente') SITUACAO,"
                          "       W.JUSTIFICATIVA"
                          "  FROM KORVA_MAT.APROVACAO_DIVERGENCIA_WORKFLOW W"
                          " WHERE W.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          " ORDER BY W.ID_APROVACAO_DIVERG_WORKFLOW DESC"_s);
    // The physical-reception comparison of the invoice, material by material, and product by
    // product of the reception below each material.
    d->Q_DivergenciaRecepcaoFisica.setSql(
        u"SELECT T.*, SUBSTR(T.CODIGO_MATERIAL || ' - ' || T.DESCRICAO, 1, 255) PRODUTO,"
        "       LPAD(REPLACE(TO_CHAR(T.TOLERANCIA, 'FM9999990.00'), '.', ',') || '%', 9) TOLERANCIA_DESC"
        "  FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA_ENTRADA)) T"
        " ORDER BY T.CODIGO_MATERIAL"_s);
    // Returns the products of the whole invoice, not of one material. The grid's detail level
    // picks each material's rows by CODIGO_MATERIAL, so this query is not reopened when the user
    // moves between materials.
    d->Q_DivergenciaRecepcaoFisicaDet.setSql(
        u"SELECT T.*, SUBSTR(T.CODIGO_MATERIAL_PRODUTO || ' - ' || T.DESCRICAO, 1, 255) PRODUTO"
        "  FROM TABLE(KORVA_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA_PRODUTO(:SEQUENCIAL_NOTA_ENTRADA)) T"
        " ORDER BY T.CODIGO_MATERIAL, T.SEQUENCIAL_PRODUTO"_s);
    // Run from the hooks so that the display formats are applied at each open, whichever method
    // caused it.
    d->Q_DivergenciaRecepcaoFisica.afterOpen = [this](db::Dataset&) { Q_DivergenciaRecepcaoFisicaAfterOpen(); };
    d->Q_DivergenciaRecepcaoFisicaDet.afterOpen = [this](db::Dataset&) { Q_DivergenciaRecepcaoFisicaDetAfterOpen(); };
}

// "Divergências Nota": the rows, the settlement's justification, the workflow and the
// physical reception; the table is the tab order.
void AbaConferencia::MontaDivergenciasNota()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // An editor without the inner page control gets these controls straight on the tab sheet;
    // otherwise they go on its first page.
    QWidget* pagina = m_e.component<platform::ui::PageControl>("pgcConferencia")
        ? static_cast<QWidget*>(m_e.component<platform::ui::PageControl>("pgcConferencia")->page(0))
        : m_e.component<platform::ui::TabSheet>("TabSheetConferencia");
    // The builder stores the controls in the members that other methods test for null to know
    // whether the screen exists. The workflow panel starts hidden until MostraWorkflow chooses it.
    ui::FormBuilder(pagina, layoutDe(pagina)).add({
        control<ui::Grid>("grd_Conferencia", boxed(1)).to(grd_Conferencia).then([this](ui::Grid& g) {
            g.setDataSource(&d->DS_Compra);
            colunasDivergencia(&g);
            g.setReadOnly(true);
        }),
        label("lbJustificativa", "Justificativa da baixa", boxed()),
        control<ui::Memo>("MemoJustificativa", boxed()).to(MemoJustificativa).then([](ui::Memo& m) {
            m.setReadOnly(true);
            m.setMaximumHeight(60);
        }),
        panel("Panel36", boxed()).to(Panel36),
        panel("pnlWorkflow", boxed()).to(pnlWorkflow).hidden().column({
            dataGrid("grdWorkflow", {{"DATA", "Data", 120}, {"USUARIO", "Usuário", 100}, {"SITUACAO", "Situação", 90},
                                     {"JUSTIFICATIVA", "Justificativa", 300}}, boxed())
                .source(&d->DS_Workflow).to(grdWorkflow),
        }, -1),
        groupBox("grpDetalhesRecepcao", "Detalhes da Recepção Física", boxed(2)).to(grpDetalhesRecepcao).column({
            control<ui::Grid>("view_RecepcaoFisica", boxed()).to(view_RecepcaoFisica).then([this](ui::Grid& g) {
                MontaGradeRecepcao(g);
            }),
        }, -1),
    });
}

// The reception grid: its bands, the product level of each material.
void AbaConferencia::MontaGradeRecepcao(ui::Grid& g)
{
    g.setDataSource(&d->DS_RecepcaoFisica);
    const int produto = g.addBand(u"Produto"_s);
    g.moveColumnToBand(g.addColumn(u"PRODUTO"_s, u"Produto"_s), produto);
    // A text composed by the SQL, not a number: a tolerance of 2.5 arrives as "2,50%", padded on
    // the left to nine characters.
    g.moveColumnToBand(g.addColumn(u"TOLERANCIA_DESC"_s, u"Tolerância"_s), produto);
    g.column(u"TOLERANCIA_DESC"_s)->width = 70;
    // Nine bands of two columns join the product band, which makes ten bands and twenty columns.
    for (const BandaRecepcao& b : kBandas) {
        const int banda = g.addBand(QString::fromUtf8(b.titulo));
        g.moveColumnToBand(g.addColumn(QString::fromLatin1(b.qtde), u"Qtde"_s), banda);
        g.moveColumnToBand(g.addColumn(QString::fromLatin1(b.peso), u"Peso"_s), banda);
    }
    // Runs after all columns exist. Everything except the two text columns holds figures and gets
    // the same width and right alignment.
    for (int i = 0; i < g.columnCount(); ++i) {
        ui::GridColumn* c = g.column(i);
        if (c->fieldName != u"PRODUTO"_s && c->fieldName != u"TOLERANCIA_DESC"_s) {
            c->width = 95;
            c->alignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }
    // The base width comes from the editor; AjustaBandasRecepcao starts again from this same value
    // when it shows or hides the tolerance.
    g.column(u"PRODUTO"_s)->width = m_e.v_larguracoluna();
    // Widths and alignment were written directly into the column objects, so the grid is told
    // once, after the last change.
    g.columnsChanged();
    g.onCustomDrawCell = pintaDiferencaPeso;
    g.setReadOnly(true);
    // The product level: the products of the reception of each material.
    view_RecepcaoFisicaDet = g.setDetailLevel(&d->DS_RecepcaoFisicaDet, u"CODIGO_MATERIAL"_s, u"CODIGO_MATERIAL"_s);
    const std::pair<const char*, const char*> colunasProduto[] = {
        {"PRODUTO", "Produto"}, {"QTDE_NOTA", "Qtde Nota"}, {"PESO_NOTA", "Peso Nota"},
        {"QTDE_RECEPCAO", "Qtde Recepção"}, {"PESO_RECEPCAO", "Peso Recepção"},
        {"QTDE_REFATURAMENTO", "Qtde Refat."}, {"PESO_REFATURAMENTO", "Peso Refat."},
        {"AJUSTE_ENTRADA", "Ajus.Entrada(-)"}, {"AJUSTE_SAIDA", "Ajus.Saída(+)"},
        {"PESO_NF_COMPLEMENTO", "NF Compl."}, {"PESO_NF_DEVOLUCAO", "NF Dev."},
        {"DIFERENCA_QTDE", "Dif. Qtde"}, {"DIFERENCA_PESO", "Dif. Peso"}};
    for (const auto& [campo, titulo] : colunasProduto) {
        ui::GridColumn* c = view_RecepcaoFisicaDet->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        // Compared as a string_view because campo is a plain pointer: == between two char pointers
        // would compare addresses, not characters.
        const bool produto = campo == std::string_view("PRODUTO");
        c->width = produto ? 240 : 90;
        if (!produto) c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    view_RecepcaoFisicaDet->setReadOnly(true);
}

// Needs the inner page control with at least three pages; Monta checks that the control exists
// before calling. The grids are built whether or not the company uses the console, as
// TabSheetConferenciaShow decides just the visibility of the tabs.
void AbaConferencia::MontaDivergenciasConsole()
{
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    // "Divergências Compra": the divergences on the console; "Divergências Resolvidas": those
    // of its resolved occurrences.
    ui::TabSheet* compra = e.component<platform::ui::PageControl>("pgcConferencia")->page(1);
    grd_DivergenciaCompra = new ui::Grid(compra, u"grd_DivergenciaCompra"_s);
    grd_DivergenciaCompra->setDataSource(&d->DS_DivergenciaCompra);
    colunasDivergencia(grd_DivergenciaCompra);
    grd_DivergenciaCompra->addColumn(u"TIPO_DIVERGENCIA"_s, u"Tipo Divergência"_s)->width = 170;
    grd_DivergenciaCompra->addColumn(u"SITUACAO_OCORRENCIA"_s, u"Situação Ocorrência"_s)->width = 130;
    grd_DivergenciaCompra->addColumn(u"JUSTIFICATIVA"_s, u"Justificativa"_s)->width = 250;
    grd_DivergenciaCompra->setReadOnly(true);
    layoutDe(compra)->addWidget(grd_DivergenciaCompra, 1);
    QWidget* resolvida = e.component<platform::ui::PageControl>("pgcConferencia")->page(2);
    grd_DivergenciaResolvida = new ui::Grid(resolvida, u"grd_DivergenciaResolvida"_s);
    grd_DivergenciaResolvida->setDataSource(&d->DS_ItensOcorencias);
    // Added ahead of the shared columns so that it comes first in the grid.
    grd_DivergenciaResolvida->addColumn(u"DESCRICAO_OCORRENCIA"_s, u"Ocorrência Compras"_s)->width = 220;
    colunasDivergencia(grd_DivergenciaResolvida);
    // The shared caption "Ocorrência" would be confused with the purchasing occurrence in the
    // first column, so here the same field is headed "Divergência".
    grd_DivergenciaResolvida->column(u"OCORRENCIA"_s)->caption = u"Divergência"_s;
    const std::pair<const char*, const char*> colunasResolvidas[] = {
        {"TIPO_DIVERGENCIA", "Tipo Divergência"}, {"SITUACAO", "Situação"}, {"JUSTIFICATIVA", "Justificativa"},
        {"USUARIO_APROVACAO", "Aprovador"}, {"DATA_APROVACAO", "Data Aprovação"},
        {"JUSTIFICATIVA_APROVACAO", "Justificativa Aprovação"}};
    for (const auto& [campo, titulo] : colunasResolvidas)
        grd_DivergenciaResolvida->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo))->width = 140;
    grd_DivergenciaResolvida->column(u"DATA_APROVACAO"_s)->kind = ui::GridColumn::Date;
    grd_DivergenciaResolvida->columnsChanged();
    grd_DivergenciaResolvida->setReadOnly(true);
    layoutDe(resolvida)->addWidget(grd_DivergenciaResolvida, 1);

}

// Pages are addressed by position: 0 holds the invoice's divergences, 1 those on the console and 2
// the resolved ones. Reordering them means changing these indexes, those in
// MontaDivergenciasConsole and the branches of pgcConferenciaChange.
void AbaConferencia::LigaEventos()
{
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    ui::TabSheet* compra = e.component<platform::ui::PageControl>("pgcConferencia")->page(1);
    e.component<platform::ui::TabSheet>("TabSheetConferencia")->OnShow = [this] { TabSheetConferenciaShow(); };
    e.component<platform::ui::PageControl>("pgcConferencia")->page(0)->OnShow = [this] { tbsDivergenciaNotaShow(); };
    compra->OnShow = [this] { tbsDivergenciaCompraShow(); };
    e.component<platform::ui::PageControl>("pgcConferencia")->page(2)->OnShow = [this] { tbsDivergenciaResolvidaShow(); };
    e.component<platform::ui::PageControl>("pgcConferencia")->OnChange = [this] { pgcConferenciaChange(); };
}

// Leaves the registry so that DoEditor no longer finds a destroyed tab.
AbaConferencia::~AbaConferencia() { AbasPorEditor<AbaConferencia>::Sai(m_e); }

// Whoever reads the rows gets those of the editor's invoice, read now when the tab left them.
db::Query& AbaConferencia::Q_Compra() { LePendentes(); return d->Q_Compra; }
db::Query& AbaConferencia::qryWorkflow() { LePendentes(); return d->qryWorkflow; }
// This query and the next are not part of the pending read: LeLinhas does not open them. They are
// loaded by pgcConferenciaChange when their page becomes active.
db::Query& AbaConferencia::Q_DivergenciaCompra() { return d->Q_DivergenciaCompra; }
db::Query& AbaConferencia::Q_ItensOcorencias() { return d->Q_ItensOcorencias; }
db::Query& AbaConferencia::Q_DivergenciaRecepcaoFisica() { LePendentes(); return d->Q_DivergenciaRecepcaoFisica; }
db::Query& AbaConferencia::Q_DivergenciaRecepcaoFisicaDet() { LePendentes(); return d->Q_DivergenciaRecepcaoFisicaDet; }
// Stays false until the reception has been read once, because ReabreRecepcao is what sets it.
bool AbaConferencia::lvl_RecepcaoFisica2Visivel() const { return d->nivelProduto; }

void AbaConferencia::LePendentes()
{
    if (d->pendente) LeLinhas();
}

void AbaConferencia::FormShow()
{
    TabSheetConferenciaShow();
    Reabre();
}

void AbaConferencia::TabSheetConferenciaShow()
{
    // The purchasing console's tabs only where the console is used.
    const bool console = usaConsole(m_e);
    // Starts at 1 so that the invoice's own divergences keep their tab whatever the company's
    // setting.
    if (m_e.component<platform::ui::PageControl>("pgcConferencia"))
        for (int i = 1; i < m_e.component<platform::ui::PageControl>("pgcConferencia")->pageCount(); ++i) m_e.component<platform::ui::PageControl>("pgcConferencia")->page(i)->setTabVisible(console);
}

// This page lists settled rows too, so the filter on pending ones is lifted.
void AbaConferencia::tbsDivergenciaNotaShow() { d->Q_Compra.setFiltered(false); }

void AbaConferencia::tbsDivergenciaCompraShow()
{
    d->Q_Compra.setFiltered(true);
    m_e.component<platform::ui::SpeedButton>("b_EnviarAnalise")->setEnabled(true);
}

// Nothing to prepare here: pgcConferenciaChange reloads the resolved items when the page becomes
// active.
void AbaConferencia::tbsDivergenciaResolvidaShow() {}

void AbaConferencia::pgcConferenciaChange()
{
    // An editor first created without a screen may still have no controls when its page changes,
    // so they are built before the branches below use them.
    if (!SemTela()) Monta();
    d->Q_Compra.setFiltered(false);
    // Without the console there is nothing further to reload on a page change.
    if (!usaConsole(m_e)) return;
    ui::TabSheet* ativa = m_e.component<platform::ui::PageControl>("pgcConferencia")->activePage();
    // With no active page the index is -1, which matches none of the branches.
    const int pagina = ativa ? ativa->pageIndex() : -1;
    if (pagina == 0) {
        Reabre();
    } else if (pagina == 1) {
        ReabreConsole(d->Q_DivergenciaCompra);
        // Rows on the console enable the button; an empty list leaves its state as it was.
        if (!d->Q_DivergenciaCompra.isEmpty()) m_e.component<platform::ui::SpeedButton>("b_EnviarAnalise")->setEnabled(true);
        db::Dataset* h = m_e.Cabecalho();
        const db::Field* situacao = h ? h->findField(u"SITUACAO_NOTA"_s) : nullptr;
        // The same button sends and takes back: situation 'O' offers "Desfazer Envio", and any
        // other value, or a missing field, offers "Enviar para Análise".
        m_e.component<platform::ui::SpeedButton>("b_EnviarAnalise")->setText(situacao && situacao->asString() == u"O"_s ? u"Desfazer Envio"_s
                                                                                  : u"Enviar para Análise"_s);
    } else if (pagina == 2) {
        ReabreConsole(d->Q_ItensOcorencias);
        // The grid is null while the controls have not been built, although the query above is
        // opened all the same.
        if (grd_DivergenciaResolvida) grd_DivergenciaResolvida->update();
    }
}

// Closes first so that the open runs with the newly bound key and not with the rows of an earlier
// invoice. q must have the SEQUENCIAL_NOTA_ENTRADA parameter.
void AbaConferencia::ReabreConsole(db::Query& q)
{
    q.close();
    q.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(sequencial(m_e));
    q.open();
}

// True when at least one item's material belongs to a product flagged 1 for composition, or
// flagged 0 or null but with rows in composicao. For example, a product with a null flag and one
// composition row counts, while the same product without such rows does not.
bool AbaConferencia::existemItensCompostos(double nota)
{
    return db::mainConnection()
               .scalar(u"SELECT COUNT(*) FROM korva_mat.item_entrada i"
                       "  JOIN korva_ven.produto p ON p.codigo_material = i.codigo_material"
                       " WHERE i.sequencial_nota_entrada = :1"
                       "   AND (NVL(p.romaneio_composicao, 0) = 1"
                       "        OR (NVL(p.romaneio_composicao, 0) = 0"
                       "            AND EXISTS (SELECT 1 FROM korva_ven.composicao k WHERE k.sequencial_produto = p.sequencial_produto)))"_s,
                       {nota})
               .toLongLong()
        > 0;
}

void AbaConferencia::PageControl1Change()
{
    // The bands are adjusted on every change of the outer page, but the rows are read again just
    // when this tab is the one now active.
    AjustaBandasRecepcao();
    if (m_e.component<platform::ui::PageControl>("PageControl1")->activePage() == m_e.component<platform::ui::TabSheet>("TabSheetConferencia")) Reabre();
}

void AbaConferencia::AjustaBandasRecepcao()
{
    // With the occurrence bulletin of a return, the reception is compared with the outgoing
    // invoice: "NF Saída" shows, the complement and return notes and the tolerance hide.
    if (SemTela()) return;
    // The grid is used below without a null test, so the controls must exist by this point.
    Monta();
    // Both conditions are needed: on another page the grid goes back to its normal bands even if
    // the bulletin is requested.
    const bool boletim = m_e.solicita_boletim_ocorrencia() == 1 && m_e.component<platform::ui::PageControl>("PageControl1")->activePage() == m_e.component<platform::ui::TabSheet>("TabSheetConferencia");
    ui::Grid* g = view_RecepcaoFisica;
    for (int b = 0; b < g->bandCount(); ++b) {
        const QString titulo = g->band(b).caption;
        const bool saida = titulo == u"NF Saída"_s;
        const bool notas = titulo == u"NF Compl."_s || titulo == u"NF Dev."_s;
        if (!saida && !notas) continue;
        // The two groups are opposites: with the bulletin "NF Saída" shows and the other two hide,
        // without it the reverse.
        const bool visivel = saida ? boletim : !boletim;
        g->band(b).visible = visivel;
        // The columns are switched together with their band, so that no column is left showing
        // under a hidden heading.
        for (ui::GridColumn* c : g->bandColumns(b)) c->visible = visivel;
    }
    ui::GridColumn* tolerancia = g->column(u"TOLERANCIA_DESC"_s);
    tolerancia->visible = !boletim;
    // The product column takes over the space of the hidden tolerance: a base of 300 and a
    // tolerance of 70 give 370, and 300 again once it is back. Starting from the base each time
    // keeps repeated calls from adding up.
    g->column(u"PRODUTO"_s)->width = m_e.v_larguracoluna() + (boletim ? tolerancia->width : 0);
    g->columnsChanged();
}

// Ignores the flag: the divergence and reception grids and the justification memo are made
// read-only when they are built.
void AbaConferencia::ativaDesativaTela(bool) {}

void AbaConferencia::Reabre()
{
    db::Dataset* h = m_e.Cabecalho();
    // With no open header there is no invoice to read, so the rows already loaded stay as they
    // are.
    if (!h || !h->active()) return;
    // Nobody sees the rows: they are read at the editor's show, or by whoever asks for them.
    if (SemTela()) {
        d->pendente = true;
        return;
    }
    // Built before reading, because the detail query's after-open step expands rows of the grid,
    // and the memo filled below must exist.
    Monta();
    LeLinhas();
    const db::Field* justificativa = h->findField(u"JUSTIFICATIVA_BAIXA_DIVERGEN"_s);
    // The text comes from the header and not from the queries; a header without the field clears
    // what an earlier invoice left.
    MemoJustificativa->setPlainText(justificativa ? justificativa->asString() : QString());
}

void AbaConferencia::LeLinhas()
{
    // Cleared before the queries open, so an accessor called during the read does not start it
    // again.
    d->pendente = false;
    db::Dataset* h = m_e.Cabecalho();
    if (!h || !h->active()) return;
    const double nota = sequencial(m_e);
    d->Q_Compra.close();
    d->Q_Compra.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->Q_Compra.open();
    // Goes through its own method because its two queries depend on each other's order.
    ReabreRecepcao();
    d->qryWorkflow.close();
    d->qryWorkflow.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->qryWorkflow.open();
}

void AbaConferencia::ReabreRecepcao()
{
    const double nota = sequencial(m_e);
    // Decided before anything opens, since the detail's after-open step tests it. The materials
    // are then opened before their products for the same reason: that step walks the material rows
    // to expand them. The grid is collapsed first, while its old rows still exist.
    d->nivelProduto = existemItensCompostos(nota);
    if (view_RecepcaoFisica) view_RecepcaoFisica->collapseAll();
    d->Q_DivergenciaRecepcaoFisica.close();
    d->Q_DivergenciaRecepcaoFisica.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->Q_DivergenciaRecepcaoFisica.open();
    d->Q_DivergenciaRecepcaoFisicaDet.close();
    d->Q_DivergenciaRecepcaoFisicaDet.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->Q_DivergenciaRecepcaoFisicaDet.open();
}

void AbaConferencia::Q_DivergenciaRecepcaoFisicaAfterOpen()
{
    db::Query& q = d->Q_DivergenciaRecepcaoFisica;
    formata(q, {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_NF_DEVOLUCAO", "PESO_NF_COMPLEMENTO", "AJUSTE_ENTRADA",
                "AJUSTE_SAIDA", "DIFERENCA_PESO"},
            u"#,###,###,##0.0000"_s);
    // Outgoing weight has three decimals where the other weights have four: 1234.5 shows as
    // 1.234,500 here and 1.234,5000 there, with the separators of a Portuguese locale.
    formata(q, {"PESO_SAIDA"}, u"#,###,###,##0.000"_s);
    formata(q, {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_REFATURAMENTO", "QTDE_NF_DEVOLUCAO", "QTDE_NF_COMPLEMENTO", "DIFERENCA_QTDE",
                "QUANTIDADE_SAIDA", "AJUSTE_SAIDA_PC", "AJUSTE_ENTRADA_PC"},
            u"#,###,###,##0.00"_s);
    // The formats are set after the rows have arrived, so the grid is repainted to show them.
    // Without a screen there is no grid and the step is skipped.
    if (view_RecepcaoFisica) view_RecepcaoFisica->view()->viewport()->update();
}

void AbaConferencia::Q_DivergenciaRecepcaoFisicaDetAfterOpen()
{
    db::Query& det = d->Q_DivergenciaRecepcaoFisicaDet;
    // The product level uses three decimals for all its weights, one fewer than most weights of
    // the material level.
    formata(det, {"PESO_NOTA", "PESO_RECEPCAO", "PESO_REFATURAMENTO", "PESO_NF_DEVOLUCAO", "PESO_NF_COMPLEMENTO", "AJUSTE_ENTRADA",
                  "AJUSTE_SAIDA", "DIFERENCA_PESO"},
            u"#,###,###,##0.000"_s);
    formata(det, {"QTDE_NOTA", "QTDE_RECEPCAO", "QTDE_NF_DEVOLUCAO", "QTDE_NF_COMPLEMENTO", "DIFERENCA_QTDE", "AJUSTE_SAIDA_PC",
                  "AJUSTE_ENTRADA_PC"},
            u"#,###,###,##0.00"_s);
    // Unlike the other quantities, this one is shown without decimals at product level.
    formata(det, {"QTDE_REFATURAMENTO"}, u"#,###,###,##0"_s);
    db::Query& mestre = d->Q_DivergenciaRecepcaoFisica;
    // Expanding needs a grid, composed items and rows at both levels; in any other case the
    // materials stay closed.
    if (!view_RecepcaoFisica || !d->nivelProduto || !mestre.active() || mestre.isEmpty() || det.isEmpty()) return;
    // Every material open on its products; a row that cannot be expanded stays closed.
    for (int r = 0; r < mestre.rowCount(); ++r) {
        // Inside the loop, so a row that throws does not keep the following ones from opening.
        try {
            view_RecepcaoFisica->setExpanded(r, true);
        } catch (const std::exception&) {
        }
    }
    // Leaves the first material as the current row once the expansion is done.
    mestre.first();
}

// ---------------------------------------------------------------- divergence list

struct TF_Consulta_Divergencia_Detalhe_Novo::Private {
    // Declared before its data source, which keeps its address.
    db::Query Query1;
    db::DataSource DataSource1{&Query1};
    ui::Grid* Grid1 = nullptr;
};

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner)
    : TF_Single_Form(owner, u"F_Consulta_Divergencia_Detalhe_Novo"_s), d(std::make_unique<Private>())
{
    setCaption(u"Detalhes Divergências"_s);
    // Here a divergence is open by its own stored situation, with null read as 'P', unlike the
    // tab, which derives it from the invoice. Rows with a console item are left out whatever the
    // company's console setting.
    d->Query1.setSql(u"SELECT D.TIPO, D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B FROM KORVA_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                     " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND NVL(D.SITUACAO, 'P') <> 'R'"
                     "   AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.NOTA_ENTRADA_OCORR_ITEM O"
                     "                    WHERE O.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)"
                     " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA"_s);
    d->Grid1 = new ui::Grid(Cliente(), u"Grid1"_s);
    d->Grid1->setDataSource(&d->DataSource1);
    colunasDivergencia(d->Grid1);
    d->Grid1->setReadOnly(true);
    Cliente()->layout()->addWidget(d->Grid1);
    resize(680, 300);
    // The grid is given the focus after FormShow, and just when it can take it at that moment.
    OnShow = [this] {
        FormShow();
        if (ui::canFocus(d->Grid1)) ui::focusControl(d->Grid1);
    };
}

TF_Consulta_Divergencia_Detalhe_Novo::~TF_Consulta_Divergencia_Detalhe_Novo() = default;

db::Query& TF_Consulta_Divergencia_Detalhe_Novo::Query1() { return d->Query1; }

// Loads the list for one invoice without showing the window; that is left to the caller. Closing
// first makes a second call read again with the new key.
void TF_Consulta_Divergencia_Detalhe_Novo::Abre(double nota)
{
    d->Query1.close();
    d->Query1.paramByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).setAsFloat(nota);
    d->Query1.open();
}

// ---------------------------------------------------------------- justification

struct TF_Consulta_Divergencia_Baixar::Private {
    ui::Memo* Memo1 = nullptr;
};

TF_Consulta_Divergencia_Baixar::TF_Consulta_Divergencia_Baixar(QWidget* owner)
    : TFilter(owner, u"F_Consulta_Divergencia_Baixar"_s)
    , d(std::make_unique<Private>())
{
    setCaption(u"Informe uma Justificativa..."_s);
    d->Memo1 = new ui::Memo(Cliente(), u"Memo1"_s);
    // The limit is enforced while typing, so B_OKClick has no length to check.
    d->Memo1->setMaxLength(250);
    Cliente()->layout()->addWidget(d->Memo1);
    resize(420, 180);
}

TF_Consulta_Divergencia_Baixar::~TF_Consulta_Divergencia_Baixar() = default;

// Accepts the text unless it is empty or made up of spaces and line breaks. On refusal no modal
// result is set and the window stays open with the cursor back in the memo.
void TF_Consulta_Divergencia_Baixar::B_OKClick()
{
    if (d->Memo1->toPlainText().trimmed().isEmpty()) {
        ui::dialogs().error(u"Justificativa inválida !"_s);
        ui::focusControl(d->Memo1);
        return;
    }
    // The result is set before closing, so it is already in place when the window goes away.
    setModalResult(ui::ModalResult::Ok);
    closeForm();
}

// Closes without checking the memo. Whatever was typed can still be read through Justificativa, so
// the caller has to look at the modal result before using it.
void TF_Consulta_Divergencia_Baixar::B_CancelaClick()
{
    setModalResult(ui::ModalResult::Cancel);
    closeForm();
}

// Returns the text exactly as typed: the trimming in B_OKClick serves its test alone, so " ok "
// keeps its spaces.
QString TF_Consulta_Divergencia_Baixar::Justificativa() const { return d->Memo1->toPlainText(); }
