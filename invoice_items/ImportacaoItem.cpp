/*
 * Builds the import tab of the item editor and keeps its dependent fields in step with what the
 * user types or picks. Three pages edit columns of the editor's item row, while the fourth lists
 * the additions from a cached query owned here, whose rows are added, changed and deleted through
 * a dialog also owned here. The constructor prepares that query, builds the pages, wires the
 * events and creates the dialog, and the wiring needs the controls the page step stored. Each
 * search button writes the picked key into the row and then runs the field's exit handler, so
 * typed and picked values go through the same lookup.
 */
#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioColumns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace platform;

// A const at namespace scope has internal linkage by default, so this declaration must come before
// the definition for other source files to be able to link to the text.
extern const char* const SqlFornecedoresAtivos;
const char* const SqlFornecedoresAtivos =
    "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, NOME_FANTASIA FROM KORVA_MAT.FORNECEDOR WHERE SITUACAO = 'A'"
    " ORDER BY RAZAO_SOCIAL";

namespace {


// "por conta e ordem" and "por encomenda" name an intermediary.
bool comIntermediador(int tipo) { return tipo == 2 || tipo == 3; }

// "Via Transporte" of the intermediary: item n stands for the route code n.
platform::ui::DBRadioGroup* ViaTransporteIntermediador(QWidget* parent, db::DataSource* ds)
{
    // Has the parameters FormBuilder's FormControl calls for (parent and data source), so the
    // group can stand in the page table like the ready-made controls.
    auto* r = new platform::ui::DBRadioGroup(parent, QStringLiteral("rgViaTransporteIntermediador"), QStringLiteral("Via Transporte"));
    r->setItems({QStringLiteral("Marítima"), QStringLiteral("Fluvial"), QStringLiteral("Lacustre"), QStringLiteral("Aérea"),
                 QStringLiteral("Postar"), QStringLiteral("Ferroviária"), QStringLiteral("Rodoviária"),
                 QStringLiteral("Conduto / Rede Transmissão"), QStringLiteral("Meios Próprios"), QStringLiteral("Entrada / Saída Ficta"),
                 QStringLiteral("Courier"), QStringLiteral("Em mãos"), QStringLiteral("Por reboque")});
    // The values run parallel to the captions above: 13 captions, codes "1" to "13". Aérea is at
    // index 3 and gets "4". A caption added or moved must keep this pairing, or rows already
    // stored would show another route.
    QStringList vias;
    for (int n = 1; n <= 13; ++n)
        vias << QString::number(n);
    r->setValues(vias);
    platform::ui::arrangeRadioColumns(*r, 2);
    r->setDataSource(ds);
    r->setDataField(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO"));
    return r;
}

} // namespace

// Members are destroyed in reverse order, so the dialog goes first and the query last. The query
// must stay declared before DS_Adicao, which takes its address when it is initialised. The dialog
// has no parent widget, so this pointer is its only owner.
struct ImportacaoItem::Private {
    db::Query Q_Adicao;
    db::UpdateSql Upd_Adiciao;
    db::DataSource DS_Adicao{&Q_Adicao};
    std::unique_ptr<TF_NotaEntradaDetalheItemAdicao_Novo> dialogo;
};

ImportacaoItem::ImportacaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : m_janela(janela), d(std::make_unique<Private>())
{
    // The order matters: LigaEventos dereferences controls that MontaPaginas creates. The dialog
    // comes last and receives this object with its query and pages already in place.
    PreparaAdicoes();
    MontaPaginas();
    LigaEventos();
    d->dialogo = std::make_unique<TF_NotaEntradaDetalheItemAdicao_Novo>(nullptr, *this);
}

// The additions of the item (korva_mat.item_entrada_adicao) and their checks before a post.
void ImportacaoItem::PreparaAdicoes()
{
    db::Query& q = d->Q_Adicao;
    // CODIGO_FABRICANTE holds an entity id, not a supplier code, so the name and code of the
    // manufacturer are looked up by ID_ENTIDADE. MAX and MIN keep each subquery to one row when
    // several suppliers share an entity, and give null when there is none.
    q.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ A.ID_ITEM_ENTRADA_ADICAO, A.SEQUENCIAL_ITEM_ENTRADA, A.NUMERO_ADICAO, A.CODIGO_FABRICANTE,"
        " A.DESCONTO,"
        " (SELECT MAX(F.RAZAO_SOCIAL) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = A.CODIGO_FABRICANTE)"
        "   RAZAO_SOCIAL_FABRICANTE,"
        " (SELECT MIN(F.CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = A.CODIGO_FABRICANTE)"
        "   CODIGO_FORNECEDOR"
        " FROM KORVA_MAT.ITEM_ENTRADA_ADICAO A WHERE A.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
        " ORDER BY A.ID_ITEM_ENTRADA_ADICAO"));
    // With cached updates a post changes only the rows in memory; the three statements below write
    // them when the updates are applied.
    q.setCachedUpdates(true);
    q.setUpdateObject(&d->Upd_Adiciao);
    // RAZAO_SOCIAL_FABRICANTE and CODIGO_FORNECEDOR are computed by the select and are not columns
    // of the table, so neither this statement nor the update names them.
    d->Upd_Adiciao.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO,"
        " CODIGO_FABRICANTE, DESCONTO) VALUES (:ID_ITEM_ENTRADA_ADICAO, :SEQUENCIAL_ITEM_ENTRADA, :NUMERO_ADICAO,"
        " :CODIGO_FABRICANTE, :DESCONTO)"));
    // The row is located by the key it had when read (the OLD_ parameter), since the key column is
    // itself among those assigned.
    d->Upd_Adiciao.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_ADICAO SET ID_ITEM_ENTRADA_ADICAO = :ID_ITEM_ENTRADA_ADICAO,"
        " SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO = :NUMERO_ADICAO,"
        " CODIGO_FABRICANTE = :CODIGO_FABRICANTE, DESCONTO = :DESCONTO"
        " WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    d->Upd_Adiciao.deleteSQL().add(
        QStringLiteral("DELETE FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    // A new addition gets its key from the sequence at once and takes the key of the item the
    // editor is on. The item's key must therefore be known before the insert, which is why
    // SpeedButton12Click deals with an item in edit first.
    q.afterInsert = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("ID_ITEM_ENTRADA_ADICAO"))
            .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.sq_item_entrada_adicao")));
        ds.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
            .setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    };
    q.beforePost = [this](db::Dataset& ds) {
        // Ends by throwing, so the post stops and a check further down is not reached once one has
        // refused. The dialog pointer is tested because it stays null until the end of the
        // constructor, and the focus goes back only to a dialog that is on screen.
        const auto recusa = [&](const QString& texto) {
            ui::dialogs().warning(texto);
            if (d->dialogo && d->dialogo->isVisible())
                d->dialogo->setFocus();
            throw db::Abort();
        };
        // Trimmed first, so a number made of blanks is refused like an empty one.
        if (ds.fieldByName(QStringLiteral("NUMERO_ADICAO")).asString().trimmed().isEmpty())
            recusa(QStringLiteral("O campo número adição deve ser informado!"));
        if (ds.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).isNull())
            recusa(QStringLiteral("Código do Fabricante inválido ou não informado!"));
    };
}

// The tab's pages, each a table of the item row's controls; the tables are the tab order.
void ImportacaoItem::MontaPaginas()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // The tab itself, and the two radio groups adopted below, are looked up by name in the
    // editor's window, so they have to exist there before this object is constructed.
    TabSheet* aba = m_janela.component<platform::ui::TabSheet>("TS_Importacao");
    // The first three pages are bound to the item row through this source; what is typed there
    // changes the item itself.
    db::DataSource* ds = m_janela.Itens().DS_Item_Entrada();
    PageControl2 = new PageControl(aba, QStringLiteral("PageControl2"));
    aba->layout()->addWidget(PageControl2);
    TabSheet3 = PageControl2->addPage(QStringLiteral("TabSheet3"), QStringLiteral("Declaração de Importação"));
    TabSheet11 = PageControl2->addPage(QStringLiteral("TabSheet11"), QStringLiteral("Valores"));
    TS_Geral = PageControl2->addPage(QStringLiteral("TS_Geral"), QStringLiteral("Intermediador"));
    TS_Adicao = PageControl2->addPage(QStringLiteral("TS_Adicao"), QStringLiteral("Adição"));


    // Each to(...) stores the created control in a member of this class. LigaEventos uses those
    // members without a null check, so a control dropped from a table must also lose its wiring
    // there.
    FormBuilder(TabSheet3, new QGridLayout(TabSheet3), ds).add({
        adopt(m_janela.component<DBRadioGroup>("cxDBRadioGroup2"), {0, 0, 1, 4}).then([](DBRadioGroup& r) {
            r.setItems({QStringLiteral("Declaração de Importação"), QStringLiteral("Declaração Simplificada de Importação")});
        }),
        //     name                    caption / field                   width  row col span
        label ("",                     "Número DI",                             {1, 0}),
        dbEdit("DBEditNumeroDI",       "NUMERO_DI",                      110,   {1, 1}),
        label ("",                     "Ato Concessório Drawback",              {1, 2}),
        dbEdit("DBEditNumeroACDraw",   "NUMERO_ACDRAW",                  110,   {1, 3}),
        label ("",                     "Data Registro DI",                      {2, 0}),
        dbDate("DBDateEdit1",          "DATA_REGISTRO_DI",                      {2, 1}),
        label ("",                     "UF Desembaraço",                        {3, 0}),
        cells(Arrange::Row, {3, 1, 1, 3}, {
            dbEdit("DBEdit66",         "UF_DESEMBARACO",                 40,    boxed()).to(DBEdit66),
            search("B_UF_Desembaracao",                                         boxed()).to(B_UF_Desembaracao),
            dbText("",                 "UF_DESEMBARACO_DESCRICAO",              boxed()),
        }, -1),
        label ("",                     "Local Desembaraço",                     {4, 0}),
        dbEdit("DBEdit67",             "LOCAL_DESEMBARACO",              260,   {4, 1, 1, 3}),
        label ("",                     "Data Desembaraço",                      {5, 0}),
        dbDate("DBDateEdit2",          "DATA_DESEMBARACO",                      {5, 1}),
        label ("",                     "Exportador",                            {6, 0}),
        cells(Arrange::Row, {6, 1, 1, 3}, {
            dbEdit("DBEdtExportador",  "CODIGO_FORNECEDOR_EXPORTADOR",   110,   boxed()).to(DBEdtExportador),
            search("B_exportador",                                              boxed()).to(B_exportador),
            dbText("",                 "RAZAO_FORNECEDOR_EXPORTADOR",           boxed()),
        }, -1),
    });

    FormBuilder(TabSheet11, new QGridLayout(TabSheet11), ds).add({
        label ("",                         "Base Cálculo Imposto",              {0, 0}),
        dbEdit("DBEditBaseImportacao",     "BASE_CALCULO_IMPORTACAO",    110,   {0, 1}),
        label ("",                         "Despesas Aduaneiras",               {1, 0}),
        dbEdit("DBEditDespesasAduaneiras", "DESPESAS_ADUANEIRAS",        110,   {1, 1}),
        label ("",                         "Valor Imposto Importação",          {2, 0}),
        dbEdit("DBEditImpostoImportacao",  "VALOR_IMPOSTO_IMPORTACAO",   110,   {2, 1}),
        label ("",                         "Valor IOF",                         {3, 0}),
        dbEdit("DBEdit61",                 "IOF",                        110,   {3, 1}),
    });

    // The type group is a plain RadioGroup without a field: Prepara loads it from
    // IMPORT_TIPO_INTERMEDIADOR and rgTipoIntermediadorClick writes it back. The additional value
    // and its label start hidden, because they apply to the maritime route alone.
    FormBuilder(TS_Geral, new QGridLayout(TS_Geral), ds).add({
        adopt(m_janela.component<RadioGroup>("rgTipoIntermediador"), {0, 0, 1, 4}).then([](RadioGroup& r) {
            // The order carries meaning: index 0, 1 and 2 stand for the stored types 1, 2 and 3,
            // and comIntermediador tests those types.
            r.setItems({QStringLiteral("Importação por conta própria"), QStringLiteral("Importação por conta e ordem"),
                        QStringLiteral("Importação por encomenda")});
        }),
        label ("",                "Intermediador",                              {1, 0}).to(lbIntermediador),
        dbEdit("DBIntermediador", "IMPORT_ID_ENTIDADE_INTER",            110,   {1, 1}).to(DBIntermediador),
        search("b_Intermediador",                                               {1, 2}).to(b_Intermediador),
        dbText("",                "NOME_INTERMEDIADOR",                         {1, 3}).to(DBTextIntermediador),
        FormControl<DBRadioGroup>(ViaTransporteIntermediador, {2, 0, 1, 4}).to(rgViaTransporteIntermediador),
        label ("",                "Valor Adicional Renovação M. Mercante",      {3, 0, 1, 2}).hidden().to(lbValorAdicionalRenovacao),
        dbEdit("DBEValorAdicionalRenovacao", "IMPORT_VALOR_ADICIONAL_RENOV", 110, {3, 2, 1, 2}).hidden()
            .to(DBEValorAdicionalRenovacao),
    });

    // Unlike the other pages, this one is built on the additions' own source instead of the item
    // row.
    FormBuilder(TS_Adicao, new QVBoxLayout(TS_Adicao), &d->DS_Adicao).add({
        cells(Arrange::Row, boxed(), {
            speedButton("SpeedButton12", "Adiciona", boxed()).to(SpeedButton12),
            speedButton("SpeedButton13", "Modifica", boxed()).to(SpeedButton13),
            speedButton("SpeedButton14", "Exclui",   boxed()).to(SpeedButton14),
            spring(0),
        }, -1),
        control<Grid>("cxGrid2", boxed()).to(cxGrid2).then([this](Grid& g) {
            g.setDataSource(&d->DS_Adicao);
            g.addColumn(QStringLiteral("NUMERO_ADICAO"), QStringLiteral("Número Adição"));
            g.addColumn(QStringLiteral("CODIGO_FABRICANTE"), QStringLiteral("Código Fabricante"));
            g.addColumn(QStringLiteral("DESCONTO"), QStringLiteral("Desconto"))->displayFormat = QStringLiteral("###,###,##0.00");
            AlinhaValoresDaGrade(g, {QStringLiteral("NUMERO_ADICAO")});
            // Rows are changed in the dialog, not in the cells, which leaves the double click and
            // the Return key free to mean "change".
            g.setReadOnly(true);
        }),
    });
}

// The menu of the additions' grid, the buttons, the search keys and the exits.
void ImportacaoItem::LigaEventos()
{
    using namespace platform::ui;
    cxGrid2->onDblClick = [this] { ui::firewall([&] { SpeedButton13Click(); }); };
    PopupMenu6 = MenuJanela(&m_janela, QStringLiteral("PopupMenu6"));
    struct Entrada {
        const char* nome;
        const char* titulo;
        QKeySequence tecla;
        void (ImportacaoItem::*acao)();
    };
    // One table drives the three menu entries; each calls the same method as its button, so both
    // ways share the checks made there.
    const Entrada entradas[] = {{"Adiciona3", "Adiciona", QKeySequence(Qt::Key_Insert), &ImportacaoItem::SpeedButton12Click},
                                {"Modifica3", "Modifica", QKeySequence(Qt::Key_Return), &ImportacaoItem::SpeedButton13Click},
                                {"Exclui3", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), &ImportacaoItem::SpeedButton14Click}};
    for (const Entrada& e : entradas) {
        MenuItem* m = ItemMenu(&m_janela, PopupMenu6, QString::fromLatin1(e.nome), QString::fromLatin1(e.titulo), e.tecla);
        // The action moves from the window to the grid, and with the context set below its key
        // works only while the grid or a child of it has the focus. Left on the window, Return,
        // Insert or Ctrl+Del pressed in an edit box of the editor could act on an addition.
        m_janela.removeAction(m);
        cxGrid2->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Copied because the handler outlives this function, while e refers to the local table.
        auto acao = e.acao;
        QObject::connect(m, &QAction::triggered, m, [this, acao] { ui::firewall([&] { (this->*acao)(); }); });
    }
    const auto clique = [this](QAbstractButton* b, void (ImportacaoItem::*f)()) {
        // The button is also the context object of the connection, so the handler is dropped
        // together with the button.
        QObject::connect(b, &QAbstractButton::clicked, b, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(SpeedButton12, &ImportacaoItem::SpeedButton12Click);
    clique(SpeedButton13, &ImportacaoItem::SpeedButton13Click);
    clique(SpeedButton14, &ImportacaoItem::SpeedButton14Click);
    clique(B_UF_Desembaracao, &ImportacaoItem::B_UF_DesembaracaoClick);
    clique(B_exportador, &ImportacaoItem::B_exportadorClick);
    clique(b_Intermediador, &ImportacaoItem::b_IntermediadorClick);
    DBEdit66->setSearchButton(B_UF_Desembaracao);
    DBEdtExportador->setSearchButton(B_exportador);
    DBIntermediador->setSearchButton(b_Intermediador);
    // Leaving one of these fields looks up the description that goes with its code; the search
    // buttons reach the same methods through escolhe.
    DBEdit66->OnExit = [this] { DBEdit66Exit(); };
    DBEdtExportador->OnExit = [this] { DBEdtExportadorExit(); };
    DBIntermediador->OnExit = [this] { DBIntermediadorExit(); };
    // The flag is read when the click arrives, not when it is wired. While Prepara loads the
    // groups from the item, a click raised by that loading must not write back to the row or clear
    // fields.
    m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->OnClick = [this] {
        if (!m_montando)
            ui::firewall([&] { rgTipoIntermediadorClick(); });
    };
    rgViaTransporteIntermediador->OnClick = [this] {
        if (!m_montando)
            ui::firewall([&] { rgViaTransporteIntermediadorClick(); });
    };
}

// Defined here because the header only declares Private and the dialog's class; the unique_ptr
// members need both complete to delete them.
ImportacaoItem::~ImportacaoItem() = default;

db::Query& ImportacaoItem::Q_Adicao() { return d->Q_Adicao; }
db::DataSource* ImportacaoItem::DS_Adicao() { return &d->DS_Adicao; }
// Valid only after the constructor has finished, since the dialog is the last thing it creates.
TF_NotaEntradaDetalheItemAdicao_Novo& ImportacaoItem::DialogoAdicao() const { return *d->dialogo; }

// Reads the additions again for the item the editor is on now. The query is closed first so that
// the new key takes effect on opening. A null key equals nothing in SQL, so an item without one
// gives an empty list.
void ImportacaoItem::AbreAdicoes()
{
    db::Query& q = d->Q_Adicao;
    q.close();
    q.params()[0].setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    q.open();
}

// Loads the controls that do not simply follow a field. It works under m_montando so that loading
// does not count as a user's choice, and reads the additions afterwards.
void ImportacaoItem::Prepara()
{
    db::Dataset& item = m_janela.Item();
    m_montando = true;
    try {
        const int tipo = int(item.fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).asInteger());
        // Type 3 selects index 2. Anything outside 1 to 3, such as 0, shows as index 0, the import
        // on own account; the row keeps its stored value, because the click handler is held off
        // here.
        m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setItemIndex(tipo >= 1 && tipo <= 3 ? tipo - 1 : 0);
        MostraIntermediador();
        // Code 1 is Marítima, the item the click handler knows as index 0. That handler does not
        // act during loading, so the two controls are shown directly.
        if (item.fieldByName(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO")).asInteger() == 1) {
            lbValorAdicionalRenovacao->setVisible(true);
            DBEValorAdicionalRenovacao->setVisible(true);
        }
    } catch (...) {
        // The flag must come down on failure too, or both radio groups would ignore every later
        // click.
        m_montando = false;
        throw;
    }
    m_montando = false;
    AbreAdicoes();
}

void ImportacaoItem::MostraIntermediador()
{
    const bool mostra = comIntermediador(m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->itemIndex() + 1);
    // The controls have different classes, and the list needs one common element type, hence the
    // casts to QWidget.
    for (QWidget* w : {static_cast<QWidget*>(lbIntermediador), static_cast<QWidget*>(DBIntermediador),
                       static_cast<QWidget*>(b_Intermediador), static_cast<QWidget*>(DBTextIntermediador)})
        w->setVisible(mostra);
}

// The choice is stored, then the fields are shown or hidden, then cleared where they no longer
// apply. Outside edit the row is left alone and only the visibility follows the click.
void ImportacaoItem::rgTipoIntermediadorClick()
{
    db::Dataset& item = m_janela.Item();
    const int tipo = m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->itemIndex() + 1;
    if (item.isEditing())
        item.fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).setAsFloat(tipo);
    MostraIntermediador();
    // Going back to type 1 empties the intermediary, so that a hidden one is not saved with the
    // item. Changing between types 2 and 3 keeps it, as both name one.
    if (!comIntermediador(tipo) && item.isEditing()) {
        item.fieldByName(QStringLiteral("NOME_INTERMEDIADOR")).clear();
        item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).clear();
    }
}

void ImportacaoItem::rgViaTransporteIntermediadorClick()
{
    db::Dataset& item = m_janela.Item();
    // Index 0 is Marítima, stored as code 1.
    const bool maritima = rgViaTransporteIntermediador->itemIndex() == 0;
    lbValorAdicionalRenovacao->setVisible(maritima);
    DBEValorAdicionalRenovacao->setVisible(maritima);
    // Another route sets the additional value to zero, not null, and the amount typed before is
    // lost: returning to Marítima starts again from 0.
    if (!maritima && item.isEditing())
        item.fieldByName(QStringLiteral("IMPORT_VALOR_ADICIONAL_RENOV")).setAsFloat(0);
}

void ImportacaoItem::DBEdit66Exit()
{
    db::Dataset& item = m_janela.Item();
    // Blanks and case are evened out before the lookup: " sp" becomes "SP". The field is written
    // only when this changes it, so leaving an already clean value does not touch it.
    const QString uf = item.fieldByName(QStringLiteral("UF_DESEMBARACO")).asString().trimmed().toUpper();
    db::Field& nome = item.fieldByName(QStringLiteral("UF_DESEMBARACO_DESCRICAO"));
    if (uf.isEmpty()) {
        nome.clear();
        return;
    }
    // The state is entered upper case.
    if (item.isEditing() && item.fieldByName(QStringLiteral("UF_DESEMBARACO")).asString() != uf)
        item.fieldByName(QStringLiteral("UF_DESEMBARACO")).setAsString(uf);
    // The 'EX' entry is kept out here as in the search list, so typing it does not bring up a
    // name.
    nome.setValue(BuscaValor(QStringLiteral("KORVA_MAT.ESTADO"), QStringLiteral("NOME"), QStringLiteral("UF"),
                             QStringLiteral("UF <> 'EX'"), uf));
}

// Resolves the typed supplier code to a name and an entity id. Both are set together, so the item
// does not keep the entity of an earlier exporter beside a new code. Outside edit nothing can be
// written, so nothing is looked up.
void ImportacaoItem::DBEdtExportadorExit()
{
    db::Dataset& item = m_janela.Item();
    if (!item.isEditing())
        return;
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT RAZAO_SOCIAL, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE SITUACAO = 'A' AND CODIGO_FORNECEDOR = :1"));
    const QString codigo = item.fieldByName(QStringLiteral("CODIGO_FORNECEDOR_EXPORTADOR")).asString().trimmed();
    st->bind(0, codigo);
    st->execute();
    // An empty code counts as not found without fetching a row. When nothing is found, for example
    // because the supplier is not active, name and entity id become null while the typed code
    // stays in its field.
    const bool achou = !codigo.isEmpty() && st->next();
    item.fieldByName(QStringLiteral("RAZAO_FORNECEDOR_EXPORTADOR")).setValue(achou ? st->value(0) : QVariant());
    item.fieldByName(QStringLiteral("ID_ENTIDADE_EXPORTADOR")).setValue(achou ? st->value(1) : QVariant());
}

// Here the typed value is itself the entity id. If no entity has it, the id is cleared along with
// the name, whereas DBEdtExportadorExit leaves an unknown code standing. An empty id matches no
// row and ends the same way.
void ImportacaoItem::DBIntermediadorExit()
{
    db::Dataset& item = m_janela.Item();
    if (!item.isEditing())
        return;
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT NOME, ID_ENTIDADE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :1"));
    st->bind(0, item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).value());
    st->execute();
    const bool achou = st->next();
    item.fieldByName(QStringLiteral("NOME_INTERMEDIADOR")).setValue(achou ? st->value(0) : QVariant());
    item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).setValue(achou ? st->value(1) : QVariant());
}

namespace {
// Shared path of the three search buttons: campo is the item field that receives the pick, and
// saida is that field's exit handler. Each caller's select has the key that campo stores as its
// first column.
void escolhe(db::Dataset& item, const QString& sql, const char* campo, const std::function<void()>& saida)
{
    const QVariant valor = F_PesquisaGlobal2->Open(sql, 1, 2, 0, pgStyle::pgWordSearch);
    // Without a pick the row is left as it was and is not put into edit.
    if (db::isNull(valor))
        return;
    // Must come before saida: the exporter and intermediary handlers return at once when the item
    // is not in edit, which would leave the old name beside the new key.
    if (!item.isEditing())
        item.edit();
    item.fieldByName(QString::fromLatin1(campo)).setValue(valor);
    // Setting the field from code does not make the control lose focus, so the lookup of the
    // description is started by hand.
    saida();
}
} // namespace

void ImportacaoItem::B_UF_DesembaracaoClick()
{
    escolhe(m_janela.Item(), QStringLiteral("SELECT UF, NOME FROM KORVA_MAT.ESTADO WHERE UF <> 'EX' ORDER BY UF"),
            "UF_DESEMBARACO", [this] { DBEdit66Exit(); });
}

void ImportacaoItem::B_exportadorClick()
{
    // Lists active suppliers only, the same condition DBEdtExportadorExit applies, so a supplier
    // picked here is also found there.
    escolhe(m_janela.Item(), QString::fromLatin1(SqlFornecedoresAtivos), "CODIGO_FORNECEDOR_EXPORTADOR",
            [this] { DBEdtExportadorExit(); });
}

void ImportacaoItem::b_IntermediadorClick()
{
    // No status filter, in line with the lookup in DBIntermediadorExit, which accepts any entity.
    escolhe(m_janela.Item(), QStringLiteral("SELECT ID_ENTIDADE, NOME FROM KORVA_VEN.ENTIDADE ORDER BY NOME"),
            "IMPORT_ID_ENTIDADE_INTER", [this] { DBIntermediadorExit(); });
}

void ImportacaoItem::SpeedButton12Click()
{
    // The menu entry and its key arrive here without passing through the button, so a disabled
    // button has to be honoured in the method as well.
    if (!SpeedButton12->isEnabled())
        return;
    // An addition refers to its item by key, so an item still in edit goes through the editor's
    // GravaParaSubaba before the new row copies that key.
    if (m_janela.Item().isEditing())
        m_janela.GravaParaSubaba();
    // Opened only if it is not yet active; a list already read is kept.
    if (!d->Q_Adicao.active())
        AbreAdicoes();
    d->dialogo->NovoRegistro(d->Q_Adicao);
}

// Reached from the button, the menu, Return and a double click on the grid, which can also happen
// on an empty list; without a current row there is nothing to hand to the dialog.
void ImportacaoItem::SpeedButton13Click()
{
    if (!SpeedButton13->isEnabled() || !d->Q_Adicao.active() || d->Q_Adicao.isEmpty())
        return;
    d->dialogo->AlteraRegistro(d->Q_Adicao);
}

// Has the same guards as the change, since Ctrl+Del can be pressed on an empty grid; the deletion
// itself is left to the dialog, like the other two operations.
void ImportacaoItem::SpeedButton14Click()
{
    if (!SpeedButton14->isEnabled() || !d->Q_Adicao.active() || d->Q_Adicao.isEmpty())
        return;
    d->dialogo->ExcluiRegistro(d->Q_Adicao);
}
