/*
 * Shows and edits the taxes of an incoming invoice in the editor's tax tab, in two grids over one
 * database table: the main taxes, and the other or withheld ones. Each grid has a query with
 * cached updates, a set of write statements and a detail window whose controls are bound to the
 * same query. The operation box and the header of the editor are shared state: posted rows take
 * their operation and invoice from there. Rows of origin "A" are protected from deletion in the
 * cases the button handlers test, and typed rows have origin "M". Changes of tab, row or lock
 * state set the buttons again, so the order of those steps matters.
 */
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaValores.h"
#include "shell/CamposRegistro.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QBoxLayout>
#include <QCursor>
#include <QMenu>
#include <QColor>
#include <QFormLayout>
#include <utility>

using namespace platform;
using registro::texto;
using registro::numero;

namespace {


// Goes through fieldByName, so it is for columns the query is known to return; formata uses
// findField instead because it accepts that a column is absent.
void define(db::Dataset& d, const char* nome, const QVariant& v) { d.fieldByName(QString::fromLatin1(nome)).setValue(v); }

// The rows of the tax grid: ICMS (IVA for a company of country 5860), IPI, PIS, COFINS and,
// except on a freight invoice, ISS; taxation types 1 to 5.
const char* const sqlGrid =
    "SELECT /*PRG #1754*/ T.*, CASE T.CODIGO_TIPO_IMPOSTO WHEN 1 THEN CASE WHEN C.CODIGO_PAIS_EMPRESA = 5860 THEN 'IVA'"
    " ELSE 'ICMS' END WHEN 2 THEN 'IPI' WHEN 3 THEN 'PIS' WHEN 4 THEN 'COFINS' WHEN 11 THEN 'ISS' END TIPO_IMPOSTO"
    " FROM KORVA_MAT.V_TRIBUTACAO_ENTRADA T, KORVA.CONFIG_KORVA C"
    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
    "   AND ((:frete = 0 AND T.CODIGO_TIPO_IMPOSTO IN (1, 2, 3, 4, 11)) OR (:frete = 1 AND T.CODIGO_TIPO_IMPOSTO IN (1, 2, 3, 4)))"
    "   AND T.CODIGO_TIPO_TRIBUTACAO IN (1, 2, 3, 4, 5)"
    " ORDER BY TIPO_IMPOSTO, T.SEQUENCIAL_TRIBUTACAO_ENTRADA";

// Other and withheld taxes: taxation type 1; in Brazil the kinds other than the grid's, on a
// freight invoice also ISS; elsewhere every kind.
const char* const sqlOutra =
    "SELECT /*PRG #1754*/ T.*, TI.DESCRICAO NOME_IMPOSTO, TI.RETENCAO_FONTE, TI.BASE_CALCULO_CUMULATIVA,"
    " TI.TIPO_ALIQUOTA_IMP_RETENCAO FROM KORVA_MAT.V_TRIBUTACAO_ENTRADA T"
    " JOIN KORVA_FIS.TIPO_IMPOSTO TI ON TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
    " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada AND T.CODIGO_TIPO_TRIBUTACAO = 1"
    "   AND ((:codigo_pais = 55 AND T.CODIGO_TIPO_IMPOSTO NOT IN (1, 2, 3, 4, 11)) OR :codigo_pais <> 55"
    "        OR (:frete = 1 AND T.CODIGO_TIPO_IMPOSTO NOT IN (1, 2, 3, 4)))"
    " ORDER BY T.SEQUENCIAL_TRIBUTACAO_ENTRADA";

// The position plus one is the taxation code: index 1, "Isentas", is code 2. The radio group of
// the detail window pairs this list with the values 1 to 5, so a change of order would attach
// labels to the wrong codes.
const char* const textosTributacao[] = {"Tributado", "Isentas", "Outras", "Diferença", "Substituição Tributária"};

// Called from afterOpen of both queries, because the fields can be looked up once the query is
// open. Base and tax value share one format and the rate has its own with more decimals. Columns
// that are absent are skipped.
void formata(db::Dataset& d, const QString& valores, const QString& taxa)
{
    for (const char* c : {"BASE_CALCULO", "IMPOSTO_CREDITADO"})
        if (db::Field* f = d.findField(QString::fromLatin1(c)))
            f->displayFormat = valores;
    if (db::Field* f = d.findField(QStringLiteral("ALIQUOTA")))
        f->displayFormat = taxa;
}

// The code typed in the operation-nature box of the tab (0 when empty or not a number).
double naturezaDigitada(TF_Nota_Entrada_Detalhe_Novo& e)
{
    bool ok = false;
    const double n = e.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed().toDouble(&ok);
    return ok ? n : 0;
}

// Builds one labelled edit bound to a dataset column and hands it back so the window can enable,
// paint or focus it later. The parent widget owns it. Only the label is read as UTF-8, since it
// may carry accents.
ui::DBEdit* editDe(QWidget* pai, QFormLayout* l, const char* nome, const char* rotulo, db::DataSource* ds,
                   const char* campo)
{
    auto* e = new ui::DBEdit(pai, QString::fromLatin1(nome));
    e->setDataSource(ds);
    e->setDataField(QString::fromLatin1(campo));
    l->addRow(QString::fromUtf8(rotulo), e);
    return e;
}

// The given colour counts only for an enabled control; a disabled one turns grey, so both signs of
// the state stay together.
void pinta(QWidget* w, bool habilitado, const QColor& cor = Qt::white)
{
    w->setEnabled(habilitado);
    ui::setBackground(w, habilitado ? cor : QColor(0xF0, 0xF0, 0xF0));
}

} // namespace

// ---------------------------------------------------------------- the tab

ImpostosNotaEntrada::ImpostosNotaEntrada(TF_Nota_Entrada_Detalhe_Novo& editor)
    : Editor(editor), m_construidaSemTela(nota_entrada::ConstruindoSemTela())
{
    // The order matters: the queries get their SQL and events before grids are bound to them, and
    // the click can be linked only after MontaGrupoTributacao has created view_Tributacao. An
    // editor built without a screen skips the link, and FormShow makes it when the window is
    // really shown.
    PreparaTributacao();
    MontaGrupoTributacao();
    if (!m_construidaSemTela)
        ligaCliqueDaGrade();
    PreparaOutraTributacao();
    MontaGrupoOutrosImpostos();
}

// The ICMS/IPI/PIS/COFINS/ISS rows of the invoice.
void ImpostosNotaEntrada::PreparaTributacao()
{
    Q_Grid_Tributacao.sql().add(QString::fromLatin1(sqlGrid));
    // The query reads a view joined to a configuration table, so its rows cannot be written back
    // directly. Changes are held in the dataset and go to TRIBUTACAO_ENTRADA through the three
    // statements of UpdateSQL1.
    Q_Grid_Tributacao.setCachedUpdates(true);
    Q_Grid_Tributacao.setUpdateObject(&UpdateSQL1);
    UpdateSQL1.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO,"
        " OBSERVACOES, REDUCAO_BASE_ICMS, ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP, ORIGEM) VALUES"
        " (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :CODIGO_TIPO_TRIBUTACAO,"
        " :CODIGO_NATUREZA_OPERACAO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :OBSERVACOES, :REDUCAO_BASE_ICMS,"
        " :ID_TRIBUTACAO_BASE, :ALIQUOTA_ICMS_CORRESP, :ORIGEM)"));
    // ORIGEM is written by the insert and is not in this list, so editing a row does not change
    // whether it counts as typed or automatic.
    UpdateSQL1.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.TRIBUTACAO_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO,"
        " CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA,"
        " IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO, OBSERVACOES = :OBSERVACOES, REDUCAO_BASE_ICMS = :REDUCAO_BASE_ICMS,"
        " ID_TRIBUTACAO_BASE = :ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP,"
        " IMPOSTO_CALCULADO = :IMPOSTO_CALCULADO"
        " WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    UpdateSQL1.deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    Q_Grid_Tributacao.afterOpen = [](db::Dataset& d) {
        formata(d, QStringLiteral("#,###,###,##0.00"), QStringLiteral("#,###,###,##0.0000"));
    };
    // Prepares a new row: key from the sequence, the invoice's key, zero amounts and origin "M".
    // The origin has effects later: HabilitaCampos lets an "M" row be edited, and the delete
    // button is switched off for "A".
    Q_Grid_Tributacao.afterInsert = [this](db::Dataset& d) {
        define(d, "SEQUENCIAL_TRIBUTACAO_ENTRADA", ProximoSequencial(QStringLiteral("korva_mat.sq_tributacao_entrada")));
        define(d, "SEQUENCIAL_NOTA_ENTRADA", ChaveNota());
        for (const char* c : {"IMPOSTO_CREDITADO", "ALIQUOTA", "BASE_CALCULO", "REDUCAO_BASE_ICMS", "IMPOSTO_CALCULADO"})
            define(d, c, 0);
        define(d, "ORIGEM", QStringLiteral("M"));
    };
    Q_Grid_Tributacao.beforePost = [this](db::Dataset& d) {
        // The operation and its name come from the editor on every post, not only on insert, so an
        // edited row takes the operation shown in the box at that moment.
        define(d, "CODIGO_NATUREZA_OPERACAO", naturezaDigitada(Editor));
        define(d, "DESCRICAO_NATUREZA_OPERACAO", Editor.component<platform::ui::Label>("Label32")->text());
        const int tipo = int(numero(&d, "CODIGO_TIPO_TRIBUTACAO"));
        // TRIBUTACAO is the text the grid shows for the code. Code 3 takes index 2, "Outras". The
        // range test keeps the index inside the array when the row has no valid code.
        if (tipo >= 1 && tipo <= 4)
            define(d, "TRIBUTACAO", QString::fromUtf8(textosTributacao[tipo - 1]));
        // The standard observation is only a default: a text already typed on a new row stays, and
        // an existing row is not touched even if its observation was emptied.
        if (d.state() == db::DatasetState::Insert && d.fieldByName(QStringLiteral("OBSERVACOES")).isNull())
            define(d, "OBSERVACOES",
                   Observacao_Imposto(naturezaDigitada(Editor), numero(&d, "CODIGO_TIPO_IMPOSTO"), tipo,
                                      numero(Editor.Cabecalho(), "CODIGO_EMPRESA")));
    };
    // Moving to another row, or changing one, sets the delete button again, because it depends on
    // the origin of the current row.
    ds_grid_tributacao.onDataChange = [this](db::DataSource&, db::Field*) { ds_grid_tributacaoDataChange(); };
}

// Group "GrIcmsIpi": the operation-nature line the editor made stays on top, the buttons and
// the grid of the rows under it.
void ImpostosNotaEntrada::MontaGrupoTributacao()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    ui::TabSheet* aba = Editor.component<platform::ui::TabSheet>("TabSheetImpostos");
    ui::GroupBox* grupo = Editor.component<platform::ui::GroupBox>("GrIcmsIpi");
    auto* linha = new QWidget(grupo);
    auto* linhaLayout = new QHBoxLayout(linha);
    linhaLayout->setContentsMargins(0, 0, 0, 0);
    // A widget can hold only one layout, so the line the editor made is emptied into a new row
    // widget and its old layout deleted before the vertical layout is created. Otherwise Qt would
    // refuse the second layout and the grid would have no place under the line.
    if (QLayout* antigo = grupo->layout()) {
        // takeAt hands over the layout item, which must be deleted here. That does not delete the
        // widget inside it, which now belongs to the new row. A spacer goes away with its item, so
        // a stretch replaces it.
        while (QLayoutItem* it = antigo->takeAt(0)) {
            if (QWidget* w = it->widget())
                linhaLayout->addWidget(w);
            else if (it->spacerItem())
                linhaLayout->addStretch();
            delete it;
        }
        delete antigo;
    }
    auto* raiz = new QVBoxLayout(grupo);
    raiz->addWidget(linha);
    ui::FormBuilder(grupo, raiz, &ds_grid_tributacao).add({
        cells(Arrange::Row, boxed(), {
            speedButton("b_adiciona_tributacao", "Adiciona registro", boxed()).to(b_adiciona_tributacao),
            speedButton("b_exclui_tributacao",   "Exclui registro",   boxed()).to(b_exclui_tributacao),
            spring(0),
        }, -1),
        dataGrid("view_Tributacao", {
            {"TIPO_IMPOSTO", "Tipo Imposto"}, {"CODIGO_NATUREZA_OPERACAO", "Natureza"},
            {"DESCRICAO_NATUREZA_OPERACAO", "Descrição"}, {"TRIBUTACAO", "Tipo"}, {"BASE_CALCULO", "Base Cálculo"},
            {"ALIQUOTA", "Alíquota"}, {"IMPOSTO_CREDITADO", "Valor Imposto"}, {"OBSERVACOES", "Observações"},
        }, boxed()).to(view_Tributacao),
    });
    // The tab sheet is the context object of these connections: Qt drops them when the sheet is
    // destroyed, and no click reaches a handler after that.
    QObject::connect(Editor.component<platform::ui::Button>("b_gera_tributacao"), &QPushButton::clicked, aba, [this] { ui::firewall([&] { b_gera_tributacaoClick(); }); });
    QObject::connect(b_adiciona_tributacao, &QToolButton::clicked, aba,
                     [this] { ui::firewall([&] { b_adiciona_tributacaoClick(); }); });
    QObject::connect(b_exclui_tributacao, &QToolButton::clicked, aba,
                     [this] { ui::firewall([&] { b_exclui_tributacaoClick(); }); });
    // The tax grid's menu clicks the two buttons, with the keys of the window's grid menus.
    const std::vector<ui::MenuItem*> itensTributacao =
        MenuDaGrade(Editor, view_Tributacao, "PopupTributacao",
                    {{"MenuItem1", "Adiciona", QKeySequence(Qt::Key_Insert), b_adiciona_tributacao},
                     {"MenuItem3", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_exclui_tributacao}});
    // The two items are picked by their position in the list just above: index 0 is "Adiciona" and
    // index 1 is "Exclui". An entry added in front would shift both, and the wrong item would be
    // enabled or disabled with the buttons.
    MenuItem1 = itensTributacao[0];
    MenuItem3 = itensTributacao[1];
}

// Other taxes and withholdings.
void ImpostosNotaEntrada::PreparaOutraTributacao()
{
    Q_Outra_Tributacao.sql().add(QString::fromLatin1(sqlOutra));
    Q_Outra_Tributacao.setCachedUpdates(true);
    Q_Outra_Tributacao.setUpdateObject(&Upd_Outra_Tributacao);
    // Taxation type 1 and origin "M" are fixed in the statement, which matches the filter of
    // sqlOutra: a row saved with another type would vanish from this grid at the next read.
    // Amounts left empty are stored as 0. The withholding code itself is not written, only the id
    // that the before-post step finds for it.
    Upd_Outra_Tributacao.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, CODIGO_NATUREZA_OPERACAO,"
        " DESTACADO, ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO, ORIGEM) VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA,"
        " :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, 1, NVL(:BASE_CALCULO, 0), NVL(:ALIQUOTA, 0),"
        " NVL(:IMPOSTO_CREDITADO, 0), :CODIGO_NATUREZA_OPERACAO, :DESTACADO, :ID_TIPO_RETENCAO_IRRF,"
        " :LIBERADO_IMPOSTO_CREDITADO, 'M')"));
    // The operation, the taxation type and the origin are absent here, so an edited row keeps
    // those it was created with.
    Upd_Outra_Tributacao.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.TRIBUTACAO_ENTRADA SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA,"
        " CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = NVL(:BASE_CALCULO, 0), ALIQUOTA = NVL(:ALIQUOTA, 0),"
        " IMPOSTO_CREDITADO = NVL(:IMPOSTO_CREDITADO, 0), DESTACADO = :DESTACADO,"
        " ID_TIPO_RETENCAO_IRRF = :ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO = :LIBERADO_IMPOSTO_CREDITADO"
        " WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    Upd_Outra_Tributacao.deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    Q_Outra_Tributacao.afterOpen = [](db::Dataset& d) {
        formata(d, QStringLiteral("##,###,##0.00"), QStringLiteral("##,###,##0.0000"));
    };
    Q_Outra_Tributacao.afterInsert = [this](db::Dataset& d) {
        // The same sequence as in the main tax grid, because both grids write to the same table
        // and share its key.
        define(d, "SEQUENCIAL_TRIBUTACAO_ENTRADA",
               db::mainConnection().scalar(QStringLiteral("SELECT KORVA_MAT.SQ_TRIBUTACAO_ENTRADA.NEXTVAL FROM DUAL")));
        define(d, "SEQUENCIAL_NOTA_ENTRADA", ChaveNota());
        // With an empty box the operation stays null; naturezaDigitada would give 0, which would
        // be stored as if it were a code.
        if (!Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed().isEmpty())
            define(d, "CODIGO_NATUREZA_OPERACAO", naturezaDigitada(Editor));
        // A new tax starts as highlighted; the before-post step sets it to 0 when the kind is
        // withheld at source.
        define(d, "DESTACADO", 1);
        define(d, "LIBERADO_IMPOSTO_CREDITADO", 0);
    };
    Q_Outra_Tributacao.beforePost = [this](db::Dataset&) { Q_Outra_TributacaoBeforePost(); };
    Q_Outra_Tributacao.afterPost = [this](db::Dataset&) { Q_Outra_TributacaoAfterPost(); };
    // Each row has its own origin, so the modify and delete buttons are set again at every move.
    Q_Outra_Tributacao.afterScroll = [this](db::Dataset&) { habilitaEdicaoOutra(); };
}

// Group "GrOutrosImpostos": the buttons and the grid of the other taxes.
void ImpostosNotaEntrada::MontaGrupoOutrosImpostos()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    ui::TabSheet* aba = Editor.component<platform::ui::TabSheet>("TabSheetImpostos");
    ui::GroupBox* outros = Editor.component<platform::ui::GroupBox>("GrOutrosImpostos");
    ui::FormBuilder(outros, outros->layout(), &DS_Outra_Tributacao).add({
        cells(Arrange::Row, boxed(), {
            speedButton("b_add_tributacao",      "Adiciona registro ",  boxed()).to(b_add_tributacao),
            speedButton("b_modifica_tributacao", "Modifica registro ",  boxed()).to(b_modifica_tributacao),
            speedButton("b_del_tributacao",      "Exclui registro ",    boxed()).to(b_del_tributacao),
            spring(0),
        }, -1),
        dataGrid("view_OutrosImpostos", {
            {"NOME_IMPOSTO", "Imposto"}, {"BASE_CALCULO", "Base Cálculo"}, {"ALIQUOTA", "Alíquota"},
            {"IMPOSTO_CREDITADO", "Valor"},
        }, boxed()).to(view_OutrosImpostos),
    });
    // A double click obeys the same lock as the button, so an automatic row does not open this way
    // either.
    view_OutrosImpostos->onDblClick = [this] {
        if (b_modifica_tributacao->isEnabled())
            b_modifica_tributacaoClick();
    };
    MenuDaGrade(Editor, view_OutrosImpostos, "PopupOutrosImpostos",
                {{"AdicionaOutroImposto1", "Adiciona", QKeySequence(Qt::Key_Insert), b_add_tributacao},
                 {"ModificaOutroImposto1", "Modifica", QKeySequence(Qt::Key_Return), b_modifica_tributacao},
                 {"ExcluiOutroImposto1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_del_tributacao}});
    QObject::connect(b_add_tributacao, &QToolButton::clicked, aba, [this] { ui::firewall([&] { b_add_tributacaoClick(); }); });
    QObject::connect(b_modifica_tributacao, &QToolButton::clicked, aba,
                     [this] { ui::firewall([&] { b_modifica_tributacaoClick(); }); });
    QObject::connect(b_del_tributacao, &QToolButton::clicked, aba, [this] { ui::firewall([&] { b_del_tributacaoClick(); }); });
}

ImpostosNotaEntrada::~ImpostosNotaEntrada() = default;

// Looks through the editor's tabs by their real type and returns the first match, or null when the
// editor has no tax tab.
ImpostosNotaEntrada* ImpostosNotaEntrada::De(const TF_Nota_Entrada_Detalhe_Novo& editor)
{
    for (const auto& a : editor.Abas())
        if (auto* i = dynamic_cast<ImpostosNotaEntrada*>(a.get()))
            return i;
    return nullptr;
}

double ImpostosNotaEntrada::ChaveNota() const
{
    return nota_entrada::ChaveNotaTributacao(Editor);
}

// Reads the country of the invoice's company and turns code 1058 into 55, so that the queries and
// tests here compare with one value: 1058 gives 55, while 5860 stays 5860. The code that searches
// the table of allowed kinds has to undo this.
int ImpostosNotaEntrada::PaisNota() const
{
    const int pais = db::mainConnection()
                         .scalar(QStringLiteral("SELECT E.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :1"),
                                 {numero(Editor.Cabecalho(), "CODIGO_EMPRESA")})
                         .toInt();
    return pais == 1058 ? 55 : pais;
}

// Asks the database at each call, so methods that need the answer more than once keep it in a
// local. A category that is not found counts as not freight.
bool ImpostosNotaEntrada::NotaDeFrete() const
{
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT NVL(EH_FRETE, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA"
                                      " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :1"),
                       {numero(Editor.Cabecalho(), "SEQUENCIAL_CATEGORIA_ENTRADA")})
               .toInt()
           != 0;
}

// Takes the rows of the given company and those without a company. Oracle sorts nulls last in
// ascending order, so a company's own text wins: with one row for company 3 and one with null,
// company 3 gets its own and company 7 the general one.
QVariant ImpostosNotaEntrada::Observacao_Imposto(double cfop, double Tipo_Imposto, double Tipo_Tributacao, double Codigo_empresa)
{
    const QVariant o = db::mainConnection().scalar(
        QStringLiteral("SELECT OBSERVACAO FROM KORVA_MAT.OBSERVACAO_IMPOSTO WHERE SEQUENCIAL_NATUREZA_OPERACAO = :1"
                       " AND CODIGO_TIPO_IMPOSTO = :2 AND CODIGO_TIPO_TRIBUTACAO = :3"
                       " AND NVL(CODIGO_EMPRESA, :4) = :4 ORDER BY CODIGO_EMPRESA FETCH FIRST 1 ROWS ONLY"),
        {cfop, Tipo_Imposto, Tipo_Tributacao, Codigo_empresa});
    // No match gives an empty text rather than null, so callers can store the result directly.
    return db::isNull(o) ? QVariant(QString()) : o;
}

void ImpostosNotaEntrada::AtualizaGridTributacao()
{
    // Without an operation nothing is read and the rows on screen stay. Callers that need the grid
    // open must make sure the box is filled first, as the add button does.
    if (Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed().isEmpty())
        return;
    AbreTributacoes();
    // The generation needs a real operation, so the button stays off for "0" and while the editor
    // is locked. It is set before the box may be rewritten below.
    Editor.component<platform::ui::Button>("b_gera_tributacao")->setEnabled(m_ativa && Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed() != u"0");
    // When rows exist, the box takes the operation of the current one and the editor's exit step
    // runs for it. When there are none, the typed code stays, ready for the generation.
    if (!Q_Grid_Tributacao.eof()) {
        Editor.component<platform::ui::ComboBox>("Edit1")->setCurrentText(texto(&Q_Grid_Tributacao, "CODIGO_NATUREZA_OPERACAO"));
        Editor.Edit1Exit();
        if (!Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed().isEmpty())
            Editor.Edit1Exit();
    }
}

void ImpostosNotaEntrada::AbreTributacoes() { abreTributacoes(true); }

// Reads both grids for the invoice; the key and the freight answer are fetched once and used for
// both. With outros false only the main taxes are opened.
void ImpostosNotaEntrada::abreTributacoes(bool outros)
{
    const double nota = ChaveNota();
    const int frete = NotaDeFrete() ? 1 : 0;
    Q_Grid_Tributacao.close();
    Q_Grid_Tributacao.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota);
    Q_Grid_Tributacao.paramByName(QStringLiteral("frete")).setAsFloat(frete);
    Q_Grid_Tributacao.open();
    // Closed before the early return, so the other taxes of the invoice shown before cannot
    // remain. A closed query is also what tells b_add_tributacaoClick that it has to read them.
    Q_Outra_Tributacao.close();
    if (!outros)
        return;
    Q_Outra_Tributacao.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(nota);
    Q_Outra_Tributacao.paramByName(QStringLiteral("codigo_pais")).setAsFloat(PaisNota());
    Q_Outra_Tributacao.paramByName(QStringLiteral("frete")).setAsFloat(frete);
    Q_Outra_Tributacao.open();
}

void ImpostosNotaEntrada::b_gera_tributacaoClick()
{
    nota_entrada::GeraTributacaoEditor(Editor);   // the grid reads the rows again (TributacaoGerada)
}

void ImpostosNotaEntrada::view_TributacaoCellClick()
{
    if (!Q_Grid_Tributacao.active() || Q_Grid_Tributacao.isEmpty())
        return;
    const QString codigo = texto(&Q_Grid_Tributacao, "CODIGO_NATUREZA_OPERACAO");
    // The codes are compared as numbers, so a difference in how they are written does not count. A
    // click on a row of the operation already shown costs no database access.
    if (codigo.isEmpty() || codigo.toDouble() == naturezaDigitada(Editor))
        return;
    Editor.component<platform::ui::ComboBox>("Edit1")->setCurrentText(codigo);
    Editor.component<platform::ui::Label>("Label32")->setText(db::mainConnection()
                                .scalar(QStringLiteral("SELECT NOME FROM KORVA_MAT.NATUREZA_OPERACAO"
                                                       " WHERE CODIGO_NATUREZA_OPERACAO = :1"),
                                        {codigo.toDouble()})
                                .toString());
}

void ImpostosNotaEntrada::ds_grid_tributacaoDataChange()
{
    // A locked editor has its buttons switched off by ativaDesativaTela; without this return a
    // mere move between rows would switch them on again.
    if (!m_ativa)
        return;
    const bool itensVisivel = Editor.component<platform::ui::TabSheet>("TabSheetItens")->tabVisible();
    // With no row there is nothing automatic, so an empty grid leaves the delete button on in the
    // branch below; its handler then shows a warning instead.
    const bool automatica = Q_Grid_Tributacao.active() && !Q_Grid_Tributacao.isEmpty()
                            && texto(&Q_Grid_Tributacao, "ORIGEM") == u"A";
    if (itensVisivel) {
        b_exclui_tributacao->setEnabled(!automatica);
        MenuItem3->setEnabled(!automatica);
    } else {
        // Without the items tab even automatic rows may be deleted. Adding is switched on only
        // when the grid is empty; with rows present its state is left as it was.
        b_exclui_tributacao->setEnabled(true);
        MenuItem3->setEnabled(true);
        if (!Q_Grid_Tributacao.active() || Q_Grid_Tributacao.isEmpty()) {
            b_adiciona_tributacao->setEnabled(true);
            MenuItem1->setEnabled(true);
        }
    }
}

void ImpostosNotaEntrada::b_adiciona_tributacaoClick()
{
    // The button's state is tested again because the handler is an ordinary method and can be
    // called without going through the button.
    if (!b_adiciona_tributacao->isEnabled())
        return;
    if (Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("Informe a Natureza de Operação!"));
        ui::focusControl(Editor.component<platform::ui::ComboBox>("Edit1"));
        db::abort();
    }
    // The header is saved first, so that afterInsert has the key of a stored invoice to put in the
    // new row.
    SalvaCabecalho(Editor, *Editor.Cabecalho());
    // The box was checked above, so this call does not leave early and the query is open for the
    // insert that follows.
    if (!Q_Grid_Tributacao.active())
        AtualizaGridTributacao();
    F_Tributacao->AbreTipoImposto();
    F_Tributacao->NovoRegistro(Q_Grid_Tributacao);
    Editor.PageControl1Change();
}

void ImpostosNotaEntrada::b_exclui_tributacaoClick()
{
    if (!b_exclui_tributacao->isEnabled())
        return;
    if (!Q_Grid_Tributacao.active() || Q_Grid_Tributacao.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não existe Tributação gerada para ser removida!"), ui::captionWarning);
        return;
    }
    // After the deletion the rows are read again and the page-change step runs, because the
    // buttons depend on whether any tax row is left and on the origin of the current one.
    F_Tributacao->ExcluiRegistro(Q_Grid_Tributacao);
    AtualizaGridTributacao();
    Editor.PageControl1Change();
}

// ---------------------------------------------------------------- other taxes

void ImpostosNotaEntrada::habilitaEdicaoOutra()
{
    // Modify depends only on the origin, not on the lock, while delete also needs an unlocked
    // editor and an invoice that is neither C nor F. For a typed row on an invoice with situation
    // F, modify is on and delete is off.
    const bool automatica = texto(&Q_Outra_Tributacao, "ORIGEM") == u"A";
    const QString situacao = texto(Editor.Cabecalho(), "SITUACAO");
    b_modifica_tributacao->setEnabled(!automatica);
    b_del_tributacao->setEnabled(m_ativa && !automatica && situacao != u"C" && situacao != u"F");
}

void ImpostosNotaEntrada::b_add_tributacaoClick()
{
    if (!b_add_tributacao->isEnabled())
        return;
    SalvaCabecalho(Editor, *Editor.Cabecalho());
    // The query may be closed because FormShow leaves it so for an editor without a screen. When
    // it is already open it is kept, without reading again.
    if (!Q_Outra_Tributacao.active()) {
        Q_Outra_Tributacao.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(ChaveNota());
        Q_Outra_Tributacao.paramByName(QStringLiteral("codigo_pais")).setAsFloat(PaisNota());
        Q_Outra_Tributacao.paramByName(QStringLiteral("frete")).setAsFloat(NotaDeFrete() ? 1 : 0);
        Q_Outra_Tributacao.open();
    }
    F_Outra_Tributacao->NovoRegistro(Q_Outra_Tributacao);
}

void ImpostosNotaEntrada::b_modifica_tributacaoClick()
{
    if (!b_modifica_tributacao->isEnabled() || !Q_Outra_Tributacao.active() || Q_Outra_Tributacao.isEmpty())
        return;
    nota_entrada::EncerraImportacaoAutomatica();
    F_Outra_Tributacao->AlteraRegistro(Q_Outra_Tributacao);
}

void ImpostosNotaEntrada::b_del_tributacaoClick()
{
    if (!b_del_tributacao->isEnabled() || !Q_Outra_Tributacao.active() || Q_Outra_Tributacao.isEmpty())
        return;
    F_Outra_Tributacao->ExcluiRegistro(Q_Outra_Tributacao);
}

// Checks a row before it is posted: first the kind, then the withholding code, then the base. Each
// failure shows a message and calls db::abort, which stops the post. On the way it fills columns
// the user does not type, DESTACADO and the withholding id.
void ImpostosNotaEntrada::Q_Outra_TributacaoBeforePost()
{
    db::Query& q = Q_Outra_Tributacao;
    db::Dataset* nota = Editor.Cabecalho();
    db::Connection& c = db::mainConnection();
    // PaisNota has already turned 1058 into 55, so the condition below accepts both: for 55 the
    // list is 55 and 1058, for 5860 it is 5860 twice.
    const int pais = PaisNota();
    const double tipo = numero(&q, "CODIGO_TIPO_IMPOSTO");
    // A kind the country and the category allow on an entry
    const QVariant permitido = c.scalar(
        QStringLiteral("SELECT 1 FROM KORVA_FIS.PAIS_TIPO_IMPOSTO PT JOIN KORVA_FIS.TIPO_IMPOSTO T"
                       " ON T.CODIGO_TIPO_IMPOSTO = PT.CODIGO_TIPO_IMPOSTO"
                       " WHERE PT.CODIGO_PAIS IN (:1, CASE WHEN :1 = 55 THEN 1058 ELSE :1 END)"
                       "   AND PT.CODIGO_TIPO_IMPOSTO = :2 AND T.ENTRADA = 1"
                       "   AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1 OR EXISTS (SELECT 1 FROM"
                       "        KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TC WHERE TC.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
                       "        AND TC.SEQUENCIAL_CATEGORIA_ENTRADA = :3))"
                       " FETCH FIRST 1 ROWS ONLY"),
        {pais, tipo, numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")});
    const bool frete = NotaDeFrete();
    // Kind 11 passes on a freight invoice because the main grid leaves it out there and the query
    // of this grid includes it. The numbers are tested only for country 55; elsewhere the table of
    // allowed kinds decides alone.
    const bool reservado = pais == 55
                           && (tipo == 1 || tipo == 2 || tipo == 3 || tipo == 4 || tipo == 8 || (tipo == 11 && !frete));
    if (db::isNull(permitido) || reservado) {
        ui::dialogs().error(QStringLiteral("Tipo imposto inválido !"));
        F_Outra_Tributacao->FocaTipoImposto();
        db::abort();
    }
    auto st = c.prepare(QStringLiteral("SELECT NVL(RETENCAO_FONTE, 0), NVL(BASE_CALCULO_CUMULATIVA, 0)"
                                       " FROM KORVA_FIS.TIPO_IMPOSTO WHERE CODIGO_TIPO_IMPOSTO = :1"));
    st->bind(0, tipo);
    st->execute();
    // A row is sure to come: the check above found this same kind in TIPO_IMPOSTO.
    st->next();
    const bool retido = st->asDouble(0) == 1, cumulativa = st->asDouble(1) == 1;
    // The statement is released before the messages and further queries that follow.
    st.reset();
    if (retido)
        define(q, "DESTACADO", 0);
    // The withholding code
    if (F_Outra_Tributacao->PedeCodigoRetencao() && q.fieldByName(QStringLiteral("CODIGO_RETENCAO")).isNull()) {
        ui::dialogs().warning(QStringLiteral("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."));
        db::abort();
    }
    // The code is what the user sees, the id is what the table stores. Clearing the id together
    // with the code keeps an old id from being saved on a row that no longer has a code.
    if (q.fieldByName(QStringLiteral("CODIGO_RETENCAO")).isNull()) {
        define(q, "ID_TIPO_RETENCAO_IRRF", QVariant());
    } else {
        // The search needs both the code and the kind, so a code that exists but is not linked to
        // this kind gives null and stops the post.
        const QVariant id = c.scalar(
            QStringLiteral("SELECT R.ID_TIPO_RETENCAO_IRRF FROM KORVA_FIS.TIPO_RETENCAO_IRRF R"
                           " JOIN KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P ON P.ID_TIPO_RETENCAO_IRRF = R.ID_TIPO_RETENCAO_IRRF"
                           " WHERE R.CODIGO_RETENCAO = :1 AND P.CODIGO_TIPO_IMPOSTO = :2"),
            {numero(&q, "CODIGO_RETENCAO"), tipo});
        if (db::isNull(id)) {
            ui::dialogs().warning(QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique"
                                                 " o cadastro de Tipo Imposto!"));
            db::abort();
        }
        define(q, "ID_TIPO_RETENCAO_IRRF", id);
    }
    // A base above the invoice total, unless the kind's base is cumulative
    if (!cumulativa) {
        // Both values are rounded to cents before the comparison, so noise beyond the second
        // decimal does not block a row. With a total of 1000.00, a base of 1000.004 passes and
        // 1000.01 is refused. An equal base is accepted.
        const auto arredonda = [](double v) { return text::roundHalfEven(v, 2); };
        const double base = arredonda(numero(&q, "BASE_CALCULO")), total = arredonda(numero(nota, "VALOR_TOTAL"));
        if (base > total) {
            const QString formato = QStringLiteral("#.00########");
            ui::dialogs().warning(QStringLiteral("ATENÇÃO: a base de cálculo informada (%1) está maior que o total da nota (%2)")
                                      .arg(text::FormatFloat(formato, base), text::FormatFloat(formato, total)));
            F_Outra_Tributacao->FocaBaseCalculo();
            db::abort();
        }
    }
}

void ImpostosNotaEntrada::Q_Outra_TributacaoAfterPost()
{
    db::Dataset* nota = Editor.Cabecalho();
    const QVariant custo = LeConfiguracao(QStringLiteral("Data_Sistema_Custo_NE"));
    // The entry date can be changed unless the configured cost date is later than it. With the
    // cost date on the 15th, an entry on the 10th is locked and one on the 15th is not, since the
    // test is strict. If either date is absent the field stays enabled.
    db::Field* entrada = nota ? nota->findField(QStringLiteral("DATA_ENTRADA")) : nullptr;
    Editor.component<platform::ui::DBDateEdit>("DBDateEdit1")->setEnabled(db::isNull(custo) || !entrada || entrada->isNull()
                                   || !(custo.toDateTime() > entrada->asDateTime()));
    // The taxes per item are generated again in the database after each post. The block commits,
    // so anything else pending on this connection is committed with it and can no longer be rolled
    // back.
    db::mainConnection().execute(QStringLiteral("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:sequencial_nota); COMMIT; END;"),
                      {ChaveNota()});
}

// True when each withheld kind of the invoice that generates a payable has its title parameters
// for the invoice's company. Otherwise one warning lists the kinds that lack them and the result
// is false. An invoice without such kinds passes.
bool ImpostosNotaEntrada::Valida_GeracaoTitPagar_ImpostosRetidos(double Sequencial_Nota_Entrada)
{
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT T.CODIGO_TIPO_IMPOSTO, TI.DESCRICAO, SUM(T.IMPOSTO_CREDITADO) FROM KORVA_MAT.TRIBUTACAO_ENTRADA T"
        " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
        " JOIN KORVA_FIS.TIPO_IMPOSTO TI ON TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :1 AND TI.RETENCAO_FONTE = 1 AND TI.GERA_TITULO_PAGAR = 1"
        "   AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.TIPO_IMPOSTO_TITULO P WHERE P.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
        "                   AND P.CODIGO_EMPRESA = N.CODIGO_EMPRESA)"
        " GROUP BY T.CODIGO_TIPO_IMPOSTO, TI.DESCRICAO ORDER BY T.CODIGO_TIPO_IMPOSTO"));
    st->bind(0, Sequencial_Nota_Entrada);
    st->execute();
    QString tipos;
    // Each kind is added as a line break, its code, a hyphen and its name. An empty text after the
    // loop therefore means nothing is missing.
    while (st->next())
        tipos += QStringLiteral("\r%1-%2").arg(st->asString(0), st->asString(1));
    if (tipos.isEmpty())
        return true;
    ui::dialogs().warning(QStringLiteral("Configure os parâmetros para Geração do Título a Pagar Em Detalhes do Cadastro Tipo"
                                         " Imposto!\rTipo Imposto: ")
                              + tipos,
                          QStringLiteral("Atenção"));
    return false;
}

void ImpostosNotaEntrada::ligaCliqueDaGrade()
{
    // The exchange sets the flag and returns its former value, so only the first call connects.
    // Constructor and FormShow may both call this, and a second connection would run the handler
    // twice per click.
    if (std::exchange(m_cliqueLigado, true))
        return;
    QObject::connect(view_Tributacao->view(), &QAbstractItemView::clicked,
                     Editor.component<platform::ui::TabSheet>("TabSheetImpostos"),
                     [this] { ui::firewall([&] { view_TributacaoCellClick(); }); });
}

// The invoice shown: its tax rows and other taxes, and in the operation box the operation of
// its first tax row (the window runs the box's exit afterwards).
void ImpostosNotaEntrada::FormShow()
{
    // Covers an editor built without a screen and shown later: the click is linked now. For an
    // editor still unseen the link waits.
    const bool semTela = nota_entrada::SemTela(Editor, m_construidaSemTela);
    if (!semTela)
        ligaCliqueDaGrade();
    // The other taxes fill only their own grid and buttons (each step that uses them reads
    // them when they are not read): an editor nobody sees leaves them for its show.
    abreTributacoes(!semTela);
    // An invoice without tax rows shows no operation (not the one of the invoice shown before).
    Editor.component<platform::ui::ComboBox>("Edit1")->setCurrentText(
        Q_Grid_Tributacao.isEmpty() ? QString() : texto(&Q_Grid_Tributacao, "CODIGO_NATUREZA_OPERACAO"));
}

// Every tab change sets the tax buttons by the items tab and the tax rows; without the items
// tab an invoice with tax rows gets the items of its purchase orders (committed). Entering
// "Imp&ostos" reads the tax rows of the operation shown and the other taxes again.
void ImpostosNotaEntrada::PageControl1Change()
{
    if (!Editor.Cabecalho())
        return;
    // Taken before the reads further down, so the buttons are set by the rows that were open when
    // the page changed.
    const bool linhas = Q_Grid_Tributacao.active() && !Q_Grid_Tributacao.isEmpty();
    // A locked invoice (closed, cancelled, denied, under analysis) keeps its buttons off.
    const QString situacao = texto(Editor.Cabecalho(), "SITUACAO");
    const bool travada = situacao == u"F" || situacao == u"C" || situacao == u"R" || situacao == u"O";
    if (!travada && Editor.component<platform::ui::TabSheet>("TabSheetItens")->tabVisible()) {
        // With the items tab visible and no tax rows, the buttons keep the state they already
        // have.
        if (linhas) {
            const bool automatica = texto(&Q_Grid_Tributacao, "ORIGEM") == u"A";
            b_exclui_tributacao->setEnabled(!automatica);
            MenuItem3->setEnabled(!automatica);
        }
    } else if (!travada && linhas) {
        b_exclui_tributacao->setEnabled(true);
        MenuItem3->setEnabled(true);
        // Runs at each page change that meets this condition, not just the first, and commits what
        // is pending on the connection.
        db::mainConnection().execute(QStringLiteral("BEGIN korva_mat.pkg_item_entrada.gera_item_entrada(:1); COMMIT; END;"),
                                     {ChaveNota()});
    } else if (!travada) {
        // Neither items nor tax rows: the user has to start by typing one, so both buttons and
        // both menu items are switched on.
        for (QWidget* b : std::initializer_list<QWidget*>{b_adiciona_tributacao, b_exclui_tributacao})
            b->setEnabled(true);
        MenuItem1->setEnabled(true);
        MenuItem3->setEnabled(true);
    }
    // Setting the buttons concerns every page; the reads below are needed only when the tax page
    // is the one in front.
    if (Editor.component<platform::ui::PageControl>("PageControl1")->activePage() != Editor.component<platform::ui::TabSheet>("TabSheetImpostos"))
        return;
    // AtualizaGridTributacao opens the other taxes too, so the return avoids reading them a second
    // time. It needs an operation in the box, hence the second test.
    if (ui::visibleFlag(Editor.component<platform::ui::GroupBox>("GrIcmsIpi")) && !Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed().isEmpty()) {
        AtualizaGridTributacao();
        return;
    }
    // Reached when the main group is hidden or no operation is chosen: only the other taxes are
    // read and the main grid stays as it was.
    Q_Outra_Tributacao.close();
    Q_Outra_Tributacao.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(ChaveNota());
    Q_Outra_Tributacao.paramByName(QStringLiteral("codigo_pais")).setAsFloat(PaisNota());
    Q_Outra_Tributacao.paramByName(QStringLiteral("frete")).setAsFloat(NotaDeFrete() ? 1 : 0);
    Q_Outra_Tributacao.open();
}

void ImpostosNotaEntrada::ativaDesativaTela(bool Ativa)
{
    // Stored before any control changes, because the row-change handlers and
    // AtualizaGridTributacao read it when they set their own buttons.
    m_ativa = Ativa;
    // The generation line (operation and "Processar"), the tax rows with their buttons, the
    // other taxes with theirs.
    auto* processar = Editor.component<platform::ui::Button>("b_gera_tributacao");
    HabilitaControles(processar->parentWidget(), Ativa);
    for (QWidget* w : std::initializer_list<QWidget*>{view_Tributacao, view_OutrosImpostos})
        HabilitaControles(w, Ativa);
    for (QWidget* b : std::initializer_list<QWidget*>{b_adiciona_tributacao, b_exclui_tributacao, b_add_tributacao,
                                                      b_modifica_tributacao, b_del_tributacao})
        b->setEnabled(Ativa);
    MenuItem1->setEnabled(Ativa);
    MenuItem3->setEnabled(Ativa);
    // The general switch above has enabled the whole line, so the button is narrowed again: it
    // stays on only with an operation other than "0".
    if (Ativa) {
        const QString codigo = Editor.component<platform::ui::ComboBox>("Edit1")->currentText().trimmed();
        processar->setEnabled(!codigo.isEmpty() && codigo != u"0");
    }
    // A typed other tax can be opened (to be seen when locked); an automatic one neither
    // opens nor goes.
    if (Q_Outra_Tributacao.active() && !Q_Outra_Tributacao.isEmpty()) {
        const bool automatica = texto(&Q_Outra_Tributacao, "ORIGEM") == u"A";
        b_modifica_tributacao->setEnabled(!automatica);
        // The delete button's present state is part of the test, so this step can only switch it
        // off. On a locked editor it stays off even for a typed row.
        b_del_tributacao->setEnabled(b_del_tributacao->isEnabled() && !automatica);
    }
}

void ImpostosNotaEntrada::NotaRecalculada()
{
    AtualizaGridTributacao();
}

void ImpostosNotaEntrada::TributacaoGerada()
{
    AtualizaGridTributacao();
}

// Reads only the main taxes again. Unlike AtualizaGridTributacao, it neither writes to the
// operation box nor runs its exit step, and it leaves the other taxes alone.
void ImpostosNotaEntrada::OperacaoConferida()
{
    Q_Grid_Tributacao.close();
    Q_Grid_Tributacao.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(ChaveNota());
    Q_Grid_Tributacao.paramByName(QStringLiteral("frete")).setAsFloat(NotaDeFrete() ? 1 : 0);
    Q_Grid_Tributacao.open();
}

void ImpostosNotaEntrada::FormClose()
{
    Q_Grid_Tributacao.close();
    Q_Outra_Tributacao.close();
}

// ---------------------------------------------------------------- the typed tax row

struct TF_Nota_Entrada_Detalhe_Tributacao_Novo::Private {
    // The controls belong to their Qt parents; these pointers only give the methods access to
    // them. The radio group for the kind offers just the codes 1 and 2.
    ui::DBRadioGroup* rtipoimposto = nullptr;
    ui::DBRadioGroup* cx = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;   // base
    ui::DBEdit* DBEdit2 = nullptr;   // rate
    ui::DBEdit* DBEdit3 = nullptr;   // value
    ui::DBEdit* DBEdit4 = nullptr;   // corresponding rate
    ui::DBEdit* DBEdit5 = nullptr;   // observations
    ui::Panel* Panel1 = nullptr;
};

// The controls are bound to the data source of the tab's grid, so the window works on the grid's
// current row and needs no copying in either direction. The tab is kept by reference and must
// outlive the window.
TF_Nota_Entrada_Detalhe_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* owner, ImpostosNotaEntrada& aba)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Tributacao_Novo"))
    , m_aba(aba)
    , d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Nota Entrada Tributação Detalhe "));
    db::DataSource* ds = &aba.ds_grid_tributacao;
    d->Panel1 = new Panel(Cliente(), QStringLiteral("Panel1"));
    auto* l = new QFormLayout(d->Panel1);
    d->rtipoimposto = new DBRadioGroup(d->Panel1, QStringLiteral("rtipoimposto"), QStringLiteral("Tipo Imposto"));
    d->rtipoimposto->setItems({QStringLiteral("ICMS"), QStringLiteral("IPI")});
    d->rtipoimposto->setValues({QStringLiteral("1"), QStringLiteral("2")});
    d->rtipoimposto->setDataSource(ds);
    d->rtipoimposto->setDataField(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
    l->addRow(d->rtipoimposto);
    d->cx = new DBRadioGroup(d->Panel1, QStringLiteral("cx"), QStringLiteral("Tipo Tributação"));
    QStringList tipos;
    for (const char* t : textosTributacao)
        tipos << QString::fromUtf8(t);
    d->cx->setItems(tipos);
    d->cx->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    d->cx->setDataSource(ds);
    d->cx->setDataField(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"));
    l->addRow(d->cx);
    d->DBEdit1 = editDe(d->Panel1, l, "DBEdit1", "Base Cálculo", ds, "BASE_CALCULO");
    d->DBEdit2 = editDe(d->Panel1, l, "DBEdit2", "Alíquota", ds, "ALIQUOTA");
    d->DBEdit3 = editDe(d->Panel1, l, "DBEdit3", "Valor Imposto", ds, "IMPOSTO_CREDITADO");
    d->DBEdit4 = editDe(d->Panel1, l, "DBEdit4", "Alíquota Correspondente", ds, "ALIQUOTA_ICMS_CORRESP");
    d->DBEdit5 = editDe(d->Panel1, l, "DBEdit5", "Observações", ds, "OBSERVACOES");
    Cliente()->layout()->addWidget(d->Panel1);
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->rtipoimposto->OnClick = [this] { HabilitaCampos(); };
    // Choosing a taxation type replaces the observation, so this is done only while inserting; on
    // an existing row the saved text stays.
    d->cx->OnClick = [this] {
        if (MainTable() && MainTable()->state() == db::DatasetState::Insert)
            cxExit();
    };
    setFirstTabField(d->DBEdit1);
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Tributacao_Novo::~TF_Nota_Entrada_Detalhe_Tributacao_Novo()
{
    // Called in the destructor's body, while the members of this class are still alive.
    runDestroy();
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::FormShow()
{
    TF_DetailGrid2::FormShow();
    db::Query& q = m_aba.Q_Grid_Tributacao;
    const double tipo = numero(&q, "CODIGO_TIPO_IMPOSTO");
    // A new row has no kind yet, so it starts as kind 1, taxation 1. HabilitaCampos, called next,
    // then moves the taxation of a new row to 2 when the fields are editable.
    if (q.isEditing() && tipo != 1 && tipo != 2) {
        define(q, "CODIGO_TIPO_IMPOSTO", 1);
        define(q, "CODIGO_TIPO_TRIBUTACAO", 1);
    }
    HabilitaCampos();
}

void TF_Nota_Entrada_Detalhe_Tributacao_Novo::HabilitaCampos()
{
    db::Query& q = m_aba.Q_Grid_Tributacao;
    const bool frete = m_aba.NotaDeFrete();
    // On a freight invoice nothing is editable. Elsewhere a new row is, and an existing one only
    // if it was typed; an automatic row is shown with its fields grey.
    const bool editavel = !frete
                          && (q.state() == db::DatasetState::Insert
                              || (q.state() == db::DatasetState::Edit && texto(&q, "ORIGEM") == u"M"));
    if (editavel) {
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit1, d->rtipoimposto, d->cx})
            pinta(w, true);
        // This method also runs when the kind is clicked, so on a new row each such click puts the
        // taxation back to 2.
        if (q.state() == db::DatasetState::Insert)
            define(q, "CODIGO_TIPO_TRIBUTACAO", 2);
        // Only the positions 1 and 2 can be chosen, which are the codes 2 "Isentas" and 3
        // "Outras". The rate and the value are switched off just below, so a typed row of this
        // window carries a base but no tax entered by hand.
        for (int i = 0; i < d->cx->count(); ++i)
            d->cx->setItemEnabled(i, i == 1 || i == 2);
        pinta(d->DBEdit2, false);
        pinta(d->DBEdit3, false);
        pinta(d->DBEdit4, true);
        pinta(d->DBEdit5, true);
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit1, d->rtipoimposto, d->cx, d->DBEdit2, d->DBEdit3, d->DBEdit4})
            pinta(w, false);
    }
}

// The value follows from the rate as a percentage of the base: 12 on a base of 1000 gives 12 *
// 1000 / 100 = 120. The result is not rounded here. Outside insert or edit the row is left alone.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::DBEdit2Exit()
{
    db::Query& q = m_aba.Q_Grid_Tributacao;
    if (q.isEditing())
        define(q, "IMPOSTO_CREDITADO", numero(&q, "ALIQUOTA") * numero(&q, "BASE_CALCULO") / 100);
}

// Called by the add button before the new row is created, because an earlier visit to a locked row
// may have left the kind disabled.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::AbreTipoImposto()
{
    d->rtipoimposto->setEnabled(true);
    d->Panel1->setVisible(true);
}

// Replaces the observation with the standard text for the present choice, even when something was
// typed; with no standard text it becomes empty. The before-post step is milder and fills only an
// empty one.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::cxExit()
{
    db::Query& q = m_aba.Q_Grid_Tributacao;
    define(q, "OBSERVACOES",
           m_aba.Observacao_Imposto(naturezaDigitada(m_aba.Editor), numero(&q, "CODIGO_TIPO_IMPOSTO"),
                                    numero(&q, "CODIGO_TIPO_TRIBUTACAO"), numero(m_aba.Editor.Cabecalho(), "CODIGO_EMPRESA")));
}

// ---------------------------------------------------------------- the other tax

struct TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::Private {
    // The old values are the base and rate at the last exit or at the opening of the window. A
    // difference from the new ones means the user changed the figure, and a value typed by hand is
    // then given up.
    double baseCalculo_Old = 0, baseCalculo_New = 0, aliquota_Old = 0, aliquota_New = 0;
    ui::DBEdit* DBEdit4 = nullptr;   // tax kind
    ui::SpeedButton* b_imposto = nullptr;
    ui::DBText* DBTextImposto = nullptr;
    ui::Panel* PanelCodigoRetencao = nullptr;
    ui::DBEdit* DBEdit5 = nullptr;   // withholding code
    ui::SpeedButton* b_CodigoRetencao = nullptr;
    ui::DBText* DBTextRetencao = nullptr;
    ui::DBEdit* DBEdit1 = nullptr;   // base
    ui::DBEdit* DBEdit2 = nullptr;   // rate
    ui::DBEdit* DBEdit3 = nullptr;   // value
    ui::DBCheckBox* chkLiberadoImposto = nullptr;
};

// The controls work directly on the current row of the tab's second grid. The withholding code
// sits in a panel of its own, so that it can appear and disappear as a whole with the kind of tax.
TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* owner,
                                                                                             ImpostosNotaEntrada& aba)
    : TF_DetailGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"))
    , m_aba(aba)
    , d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Detalhes Imposto"));
    db::DataSource* ds = &aba.DS_Outra_Tributacao;
    auto* painel = new Panel(Cliente(), QStringLiteral("Panel1"));
    auto* l = new QFormLayout(painel);
    auto* linhaImposto = new QHBoxLayout;
    d->DBEdit4 = new DBEdit(painel, QStringLiteral("DBEdit4"));
    d->DBEdit4->setDataSource(ds);
    d->DBEdit4->setDataField(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
    d->b_imposto = new SpeedButton(painel, QStringLiteral("b_imposto"), QStringLiteral("..."));
    d->DBEdit4->setSearchButton(d->b_imposto);
    d->DBTextImposto = new DBText(painel, QStringLiteral("DBTextImposto"));
    d->DBTextImposto->setDataSource(ds);
    d->DBTextImposto->setDataField(QStringLiteral("NOME_IMPOSTO"));
    linhaImposto->addWidget(d->DBEdit4);
    linhaImposto->addWidget(d->b_imposto);
    linhaImposto->addWidget(d->DBTextImposto);
    l->addRow(QStringLiteral("Imposto"), linhaImposto);
    d->PanelCodigoRetencao = new Panel(painel, QStringLiteral("PanelCodigoRetencao"));
    auto* linhaRetencao = new QHBoxLayout(d->PanelCodigoRetencao);
    linhaRetencao->addWidget(new Label(d->PanelCodigoRetencao, QStringLiteral("lbCodigoRetencao"), QStringLiteral("Código Retenção")));
    d->DBEdit5 = new DBEdit(d->PanelCodigoRetencao, QStringLiteral("DBEdit5"));
    d->DBEdit5->setDataSource(ds);
    d->DBEdit5->setDataField(QStringLiteral("CODIGO_RETENCAO"));
    d->b_CodigoRetencao = new SpeedButton(d->PanelCodigoRetencao, QStringLiteral("b_CodigoRetencao"), QStringLiteral("..."));
    d->DBEdit5->setSearchButton(d->b_CodigoRetencao);
    d->DBTextRetencao = new DBText(d->PanelCodigoRetencao, QStringLiteral("DBTextRetencao"));
    d->DBTextRetencao->setDataSource(ds);
    d->DBTextRetencao->setDataField(QStringLiteral("DESCRICAO_CODIGO_RETENCAO"));
    linhaRetencao->addWidget(d->DBEdit5);
    linhaRetencao->addWidget(d->b_CodigoRetencao);
    linhaRetencao->addWidget(d->DBTextRetencao);
    l->addRow(d->PanelCodigoRetencao);
    d->DBEdit1 = editDe(painel, l, "DBEdit1", "Base Cálculo", ds, "BASE_CALCULO");
    d->DBEdit2 = editDe(painel, l, "DBEdit2", "Alíquota", ds, "ALIQUOTA");
    d->DBEdit3 = editDe(painel, l, "DBEdit3", "Valor", ds, "IMPOSTO_CREDITADO");
    d->chkLiberadoImposto = new DBCheckBox(painel, QStringLiteral("chkLiberadoImposto"), QString());
    // These texts match the 1 and 0 that the insert defaults and chkLiberadoImpostoClick write to
    // the column.
    d->chkLiberadoImposto->valueChecked = QStringLiteral("1");
    d->chkLiberadoImposto->valueUnchecked = QStringLiteral("0");
    d->chkLiberadoImposto->setDataSource(ds);
    d->chkLiberadoImposto->setDataField(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO"));
    d->chkLiberadoImposto->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    l->addRow(d->chkLiberadoImposto);
    Cliente()->layout()->addWidget(painel);
    AoClicar(d->b_imposto, this, [this] { b_impostoClick(); });
    AoClicar(d->b_CodigoRetencao, this, [this] { b_CodigoRetencaoClick(); });
    d->DBEdit4->OnExit = [this] { DBEdit4Exit(); };
    d->DBEdit5->OnExit = [this] { DBEdit5Exit(); };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    d->DBEdit2->OnExit = [this] { DBEdit2Exit(); };
    d->chkLiberadoImposto->OnClick = [this] { chkLiberadoImpostoClick(); };
    setFirstTabField(d->DBEdit4);
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::~TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo()
{
    runDestroy();
}

// Only F and C count as closed here. The page-change step of the tab has a wider rule that also
// includes R and O.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::Fechada() const
{
    const QString s = texto(m_aba.Editor.Cabecalho(), "SITUACAO");
    return s == u"F" || s == u"C";
}

// The panel's visibility is the stored answer, set by DBEdit4Exit from the kind of tax. isHidden
// tells whether the panel itself was hidden; isVisible would also be false while the window is
// closed, and the check at post would then be skipped.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::PedeCodigoRetencao() const
{
    return !d->PanelCodigoRetencao->isHidden();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FocaTipoImposto()
{
    ui::focusControl(d->DBEdit4);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FocaBaseCalculo()
{
    ui::focusControl(d->DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FormShow()
{
    TF_DetailGrid2::FormShow();
    db::Query& q = m_aba.Q_Outra_Tributacao;
    // An existing row already has a kind, so its exit step runs at once to show or hide the
    // withholding panel. A new row waits until the user enters one.
    if (numero(&q, "CODIGO_TIPO_IMPOSTO") > 0)
        DBEdit4Exit();
    const bool fechada = Fechada();
    const bool inserindo = q.state() == db::DatasetState::Insert;
    B_Novo()->setEnabled(!fechada);
    B_Grava()->setEnabled(!fechada);
    for (platform::ui::MenuItem* m : {Adiciona1(), Novo1(), Grava1(), Modifica1()})
        m->setEnabled(!fechada);
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit1, d->DBEdit2, d->DBEdit3, d->chkLiberadoImposto})
        pinta(w, !fechada);
    // The kind and its withholding code can be chosen only while inserting; on an existing row
    // they are fixed and just the figures can change.
    for (QWidget* w : std::initializer_list<QWidget*>{d->DBEdit4, d->DBEdit5, d->b_imposto, d->b_CodigoRetencao})
        pinta(w, !fechada && inserindo);
    // The loop above enabled the rate again, so a kind with a fixed rate has to lock it once more.
    // This must stay after the loop.
    if (!fechada && !inserindo && texto(&q, "TIPO_ALIQUOTA_IMP_RETENCAO") == u"F")
        pinta(d->DBEdit2, false);
    // On an existing row the kind is disabled and cannot take the focus, so the base gets it.
    ui::focusControl(d->DBEdit4->isEnabled() ? static_cast<QWidget*>(d->DBEdit4) : static_cast<QWidget*>(d->DBEdit1));
    // Starting from the row's own figures, a user who only passes through the fields changes
    // nothing, and a value typed by hand survives.
    d->baseCalculo_Old = numero(&q, "BASE_CALCULO");
    d->aliquota_Old = numero(&q, "ALIQUOTA");
    d->baseCalculo_New = d->aliquota_New = 0;
    // Brings the value field in line with the row's mark: read-only and grey, or open and yellow.
    chkLiberadoImpostoClick();
}

namespace {
// The kinds an entry may carry, for the country and the category; a freight invoice may also
// carry PIS, COFINS, the kind 8 and ISS.
QString sqlTiposPermitidos(bool frete)
{
    return QStringLiteral("SELECT T.CODIGO_TIPO_IMPOSTO \"Código\", T.DESCRICAO \"Nome\" FROM KORVA_FIS.PAIS_TIPO_IMPOSTO PT"
                          " JOIN KORVA_FIS.TIPO_IMPOSTO T ON T.CODIGO_TIPO_IMPOSTO = PT.CODIGO_TIPO_IMPOSTO"
                          " WHERE T.ENTRADA = 1 AND PT.CODIGO_PAIS = :pais"
                          "   AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1 OR EXISTS (SELECT 1 FROM"
                          "        KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TC WHERE TC.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"
                          "        AND TC.SEQUENCIAL_CATEGORIA_ENTRADA = :categoria))"
                          "   AND T.CODIGO_TIPO_IMPOSTO NOT IN (%1) ORDER BY T.CODIGO_TIPO_IMPOSTO")
        .arg(frete ? QStringLiteral("1, 2") : QStringLiteral("1, 2, 3, 4, 8, 11"));
}
} // namespace

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_impostoClick()
{
    if (!d->b_imposto->isEnabled() || !F_PesquisaGlobal)
        return;
    db::Dataset* nota = m_aba.Editor.Cabecalho();
    const int pais = m_aba.PaisNota();
    F_PesquisaGlobal->Query().setSql(sqlTiposPermitidos(m_aba.NotaDeFrete()));
    // Undoes the mapping of PaisNota, because this list compares with a single country code: 55 is
    // searched as 1058 and other codes go unchanged.
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("pais")).setAsFloat(pais == 55 ? 1058 : pais);
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("categoria")).setAsFloat(numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant codigo = F_PesquisaGlobal->Open();
    // A search closed without a choice gives no value, and the row keeps its kind.
    if (!codigo.isValid() || db::isNull(codigo))
        return;
    // The picked code goes through the same exit step as a typed one, so name, fixed rate and
    // withholding panel are set in both cases.
    define(m_aba.Q_Outra_Tributacao, "CODIGO_TIPO_IMPOSTO", codigo);
    DBEdit4Exit();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit4Exit()
{
    db::Query& q = m_aba.Q_Outra_Tributacao;
    // Browse is accepted as well because FormShow calls this for rows that are only looked at. The
    // writes below test isEditing one by one for that reason.
    if (!q.isEditing() && q.state() != db::DatasetState::Browse)
        return;
    db::Dataset* nota = m_aba.Editor.Cabecalho();
    const bool frete = m_aba.NotaDeFrete();
    const double tipo = numero(&q, "CODIGO_TIPO_IMPOSTO");
    const bool excluido = frete ? (tipo == 1 || tipo == 2)
                                : (tipo == 1 || tipo == 2 || tipo == 3 || tipo == 4 || tipo == 8 || tipo == 11);
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT T.DESCRICAO, NVL(T.INCLUIR_DIRF, 0), T.TIPO_ALIQUOTA_IMP_RETENCAO, T.ALIQUOTA_FIXA_IMP_RETENCAO,"
        " NVL(T.PERMITIR_TODAS_CATEGORIAS, 1), (SELECT COUNT(*) FROM KORVA_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TC"
        "  WHERE TC.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO AND TC.SEQUENCIAL_CATEGORIA_ENTRADA = :2)"
        " FROM KORVA_FIS.TIPO_IMPOSTO T WHERE T.CODIGO_TIPO_IMPOSTO = :1"));
    st->bind(0, tipo);
    st->bind(1, numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    st->execute();
    bool dirf = false;
    // For an excluded or unknown kind the block is skipped: no message here, no name filled in,
    // and the withholding panel ends up hidden. The refusal comes when the row is posted.
    if (!excluido && st->next()) {
        if (q.isEditing())
            define(q, "NOME_IMPOSTO", st->value(0));
        // A kind is refused when it is not open to all categories and has no link to this
        // invoice's category.
        if (st->asDouble(4) != 1 && st->asDouble(5) == 0) {
            ui::dialogs().warning(QStringLiteral("Atenção! Este tipo de imposto não é permitido para esta operação de entrada!"
                                                 " Verifique o cadastro de Tipo Imposto!"));
            db::abort();
        }
        // Type "F" means the rate comes from the table of kinds: the field is locked and its value
        // filled in. For other kinds the field is opened again, but not on a closed invoice.
        if (st->asString(2) == u"F") {
            pinta(d->DBEdit2, false);
            if (q.isEditing())
                define(q, "ALIQUOTA", st->value(3));
        } else if (!Fechada()) {
            pinta(d->DBEdit2, true);
        }
        dirf = st->asDouble(1) == 1;
    }
    st.reset();
    d->PanelCodigoRetencao->setVisible(dirf);
    // A code left from the previous kind would be saved although its panel can no longer be seen,
    // so it is cleared.
    if (!dirf && q.isEditing() && !q.fieldByName(QStringLiteral("CODIGO_RETENCAO")).isNull())
        define(q, "CODIGO_RETENCAO", QVariant());
    // The focus goes to the next field to fill, the withholding code if it is needed or else the
    // base. It does not leave the check box when the user has just gone there.
    if (!d->chkLiberadoImposto->hasFocus())
        ui::focusControl(dirf ? static_cast<QWidget*>(d->DBEdit5) : static_cast<QWidget*>(d->DBEdit1));
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_CodigoRetencaoClick()
{
    if (!d->b_CodigoRetencao->isEnabled() || !F_PesquisaGlobal)
        return;
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT R.CODIGO_RETENCAO \"Código Retenção\", R.DESCRICAO \"Descrição\" FROM KORVA_FIS.TIPO_RETENCAO_IRRF R"
        " JOIN KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P ON P.ID_TIPO_RETENCAO_IRRF = R.ID_TIPO_RETENCAO_IRRF"
        " WHERE P.CODIGO_TIPO_IMPOSTO = :tipo ORDER BY R.CODIGO_RETENCAO"));
    // The list is limited to the codes linked to the kind now in the row. For a row without a kind
    // it has nothing to match.
    F_PesquisaGlobal->Query().paramByName(QStringLiteral("tipo")).setAsFloat(numero(&m_aba.Q_Outra_Tributacao, "CODIGO_TIPO_IMPOSTO"));
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!codigo.isValid() || db::isNull(codigo))
        return;
    define(m_aba.Q_Outra_Tributacao, "CODIGO_RETENCAO", codigo);
    DBEdit5Exit();
}

// Checks the code as soon as the field is left and fills in its description. The id is not set
// here but by the before-post step, which uses the same pair of code and kind.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit5Exit()
{
    db::Query& q = m_aba.Q_Outra_Tributacao;
    if (!q.isEditing())
        return;
    // An empty or zero code stops here, before the database is asked.
    if (numero(&q, "CODIGO_RETENCAO") <= 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Código Retenção não localizado. Por favor verifique."));
        db::abort();
    }
    const QVariant descricao = db::mainConnection().scalar(
        QStringLiteral("SELECT R.DESCRICAO FROM KORVA_FIS.TIPO_RETENCAO_IRRF R"
                       " JOIN KORVA_FIS.TIPO_IMPOSTO_RET_PERMITIDO P ON P.ID_TIPO_RETENCAO_IRRF = R.ID_TIPO_RETENCAO_IRRF"
                       " WHERE R.CODIGO_RETENCAO = :1 AND P.CODIGO_TIPO_IMPOSTO = :2"),
        {numero(&q, "CODIGO_RETENCAO"), numero(&q, "CODIGO_TIPO_IMPOSTO")});
    // The code may exist and still fail: it must be linked to the kind of tax in this row.
    if (db::isNull(descricao)) {
        ui::dialogs().warning(QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o"
                                             " cadastro de Tipo Imposto!"));
        db::abort();
    }
    define(q, "DESCRICAO_CODIGO_RETENCAO", descricao);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit1Exit()
{
    db::Query& q = m_aba.Q_Outra_Tributacao;
    if (!q.isEditing())
        return;
    d->baseCalculo_New = numero(&q, "BASE_CALCULO");
    // A new base makes the value typed by hand out of date, so the mark is taken off and the value
    // is calculated again below. An unchanged base leaves both as they are.
    if (d->baseCalculo_New != d->baseCalculo_Old && d->chkLiberadoImposto->isChecked())
        d->chkLiberadoImposto->setChecked(false);
    // A rate of 1.5 on a base of 2000 gives 1.5 / 100 * 2000 = 30. With a zero rate the value
    // already in the row is kept rather than replaced by 0.
    if (numero(&q, "ALIQUOTA") != 0 && !d->chkLiberadoImposto->isChecked())
        define(q, "IMPOSTO_CREDITADO", numero(&q, "ALIQUOTA") / 100 * numero(&q, "BASE_CALCULO"));
    // The next exit compares with this figure, so one change is counted once.
    d->baseCalculo_Old = d->baseCalculo_New;
}

// The same rule as for the base, triggered by the rate. It also serves chkLiberadoImpostoClick as
// the way to calculate the value again.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit2Exit()
{
    db::Query& q = m_aba.Q_Outra_Tributacao;
    if (!q.isEditing())
        return;
    d->aliquota_New = numero(&q, "ALIQUOTA");
    if (d->aliquota_New != d->aliquota_Old && d->chkLiberadoImposto->isChecked())
        d->chkLiberadoImposto->setChecked(false);
    if (numero(&q, "ALIQUOTA") != 0 && !d->chkLiberadoImposto->isChecked())
        define(q, "IMPOSTO_CREDITADO", numero(&q, "ALIQUOTA") / 100 * numero(&q, "BASE_CALCULO"));
    d->aliquota_Old = d->aliquota_New;
}

// The mark decides who sets the tax value. When it is on, the value field opens, turns yellow and
// takes the focus; when it is off, the field is read-only and the calculation rules. A row that is
// not being edited keeps the look it has.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::chkLiberadoImpostoClick()
{
    db::Query& q = m_aba.Q_Outra_Tributacao;
    if (!q.isEditing())
        return;
    const bool marcado = d->chkLiberadoImposto->isChecked();
    define(q, "LIBERADO_IMPOSTO_CREDITADO", marcado ? 1 : 0);
    d->DBEdit3->setReadOnly(!marcado);
    ui::setBackground(d->DBEdit3, marcado ? QColor(0xFF, 0xFF, 0x80) : QColor(0xF0, 0xF0, 0xF0));
    // Taking the mark off discards the typed value: with rate 5 and base 200, a typed 11 goes back
    // to 10. The box is already clear at that point, so DBEdit2Exit does not change it again.
    if (marcado)
        ui::focusControl(d->DBEdit3);
    else
        DBEdit2Exit();
}

void RegistraImpostosNotaEntrada() { RegistraAbaUmaVez<ImpostosNotaEntrada>(); }
