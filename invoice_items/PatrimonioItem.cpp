/*
 * Runs the asset tab of an invoice item: it builds the controls, opens the rows that hang from the
 * item (cost-object locations, series and plate rows, CIAP instalments) and creates or updates the
 * item's assets in the database. The item's dataset belongs to the item editor and is shared; the
 * exit handlers fill the ids and descriptions beside the typed codes in it. The constructor builds
 * the controls, Prepara adapts them to the operation, and Fecha checks instalments and locations
 * before the window may close. Child rows refer to the item's id, so several handlers save the
 * item before they touch them.
 */
#include "invoice_items/PatrimonioItem.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Custo_Item_Entrada.h"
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
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QMenu>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

using namespace platform;

// achaBem binds the parameter by the name CODIGO_BEM, so a query handed to it has to carry that
// name. AtualizaAgregadoDoItem reads both columns of the result.
const char* const SqlBemPorCodigo =
    "SELECT /*PRG #1757*/ B.ID_BEM, B.DESCRICAO FROM KORVA_FIS.BEM B WHERE B.CODIGO_BEM = :CODIGO_BEM";

namespace {

// The alias Data_Base has to be registered before this is called, since the pointer is
// dereferenced directly. GerarBem opens its transaction on it.
db::Database& banco() { return *db::Database::byAlias(QStringLiteral("Data_Base")); }
// Reads a number from a field value or from typed text. The comma becomes a point, so "12,5" gives
// 12.5; blank or unreadable text gives 0. A grouped "1.234,50" becomes "1.234.50", which is no
// number and also gives 0, so text meant to be read back must carry no thousands separator.
double numero(const QVariant& v)
{
    if (platform::db::isBlank(v))
        return 0;
    bool ok = false;
    const double d = v.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? d : 0;
}

// Enabled state and background change together, so a locked edit can be told from an open one by
// its grey colour.
void habilita(QWidget* w, bool sim)
{
    w->setEnabled(sim);
    ui::setBackground(w, sim ? QColor(Qt::white) : QColor(240, 240, 240));
}

// The asset query (SqlBemPorCodigo) on the asset of that code; false when there is none.
bool achaBem(db::Query& q, const QString& codigo)
{
    // The query is closed first so that the new code takes effect when it opens again. It stays
    // open on the row found, and the callers read the columns from it straight afterwards.
    q.close();
    q.paramByName(QStringLiteral("CODIGO_BEM")).setAsString(codigo);
    q.open();
    return !q.isEmpty();
}

// Only the first letter, in upper case, is kept, so callers compare with a single letter such as F
// or O. Without the column the text is empty and matches neither.
QString situacao(TF_Nota_Entrada_Detalhe_Item_Novo& j)
{
    db::Field* f = j.Nota().findField(QStringLiteral("SITUACAO"));
    return f ? f->asString().left(1).toUpper() : QString();
}

// For messages only: the grouping makes the text unfit for numero, which is why DefineValorParcela
// uses a format of its own.
QString moeda(double v) { return text::FormatFloat(QStringLiteral("#,##0.00"), v); }

// The invoice editor's item dataset without its save events for the length of a scope.
class SemEventos {
public:
    // The two handlers are copied before they are switched off. The destructor puts them back, so
    // they return on a normal end of the scope and also when a post inside it throws.
    explicit SemEventos(db::Dataset& ds) : m_ds(ds), m_antes(ds.beforePost), m_depois(ds.afterPost)
    {
        ds.beforePost = nullptr;
        ds.afterPost = nullptr;
    }
    ~SemEventos()
    {
        m_ds.beforePost = m_antes;
        m_ds.afterPost = m_depois;
    }

private:
    // Held by reference: the dataset has to outlive the guard.
    db::Dataset& m_ds;
    db::Dataset::Event m_antes, m_depois;
};

} // namespace

// Holds what the tab owns by value (queries, update statements, data sources) and plain pointers
// to its controls, which nothing here deletes. The queries are declared before the data sources
// that take their addresses, so the sources are also destroyed first.
struct PatrimonioItem::Private {
    db::Query Q_Localizacao_Bem, Q_Bens, Q_CiapBem;
    db::UpdateSql Upd_Localizacao_Bem, upd_CiapBem;
    db::DataSource DS_Localizacao_Bem{&Q_Localizacao_Bem}, DS_CiapBem{&Q_CiapBem};
    db::DataSource DS_SeriePlaca;
    db::UpdateSql UPD_SeriePlaca;
    // True while Prepara applies the CIAP rules. The box's click handler tests it, so a change
    // made by the set-up does not count as the user's.
    bool montando = false;
    platform::ui::PageControl* pcPatrimonio = nullptr;
    platform::ui::TabSheet* TabSheet2 = nullptr;       // "Geral"
    platform::ui::TabSheet* TabSheet4 = nullptr;       // "Depreciação"
    platform::ui::TabSheet* TabSheet5 = nullptr;       // "Localização"
    platform::ui::TabSheet* TabSheet6 = nullptr;       // "Complemento"
    platform::ui::TabSheet* TabSheet7 = nullptr;       // "Agregado"
    platform::ui::TabSheet* TabSheetSerie = nullptr;   // "Série e Placa (Registro)"
    platform::ui::TabSheet* TabSheetCiap = nullptr;    // "CIAP"
    platform::ui::PageControl* pcLocalizacao = nullptr;
    platform::ui::TabSheet* TabSheet8 = nullptr;       // "Geral"
    platform::ui::TabSheet* TabSheet9 = nullptr;       // "Objeto Custo"
    platform::ui::DBEdit* DBEdit34 = nullptr;          // first asset code
    platform::ui::DBEdit* DBEdit29 = nullptr;          // asset received back
    platform::ui::SpeedButton* SpeedButton8 = nullptr;
    platform::ui::DBEdit* DBEdit21 = nullptr;          // description
    platform::ui::Panel* PnlPatrimonioGeral = nullptr;
    platform::ui::DBEdit* DBEdit22 = nullptr;          // category
    platform::ui::SpeedButton* SpeedButton3 = nullptr;
    platform::ui::DBEdit* DBEdit25 = nullptr;          // brand
    platform::ui::SpeedButton* B_Marca = nullptr;
    platform::ui::DBEdit* DBEdit24 = nullptr;          // model
    platform::ui::SpeedButton* SpeedButton4 = nullptr;
    platform::ui::Panel* PnlPatrimonioDepreciacao = nullptr;
    platform::ui::DBEdit* DBEdit26 = nullptr;          // depreciation base
    platform::ui::DBEdit* DBEdit31 = nullptr;          // rate
    platform::ui::DBEdit* DBEdit27 = nullptr;          // useful life
    platform::ui::DBEdit* DBEdit32 = nullptr;          // accumulated depreciation
    platform::ui::Label* lbDepreciacaoAcumulada = nullptr;
    platform::ui::Panel* PnlLocalizacaoObjetoGeral = nullptr;
    platform::ui::DBEdit* DBEdit23 = nullptr;          // cost object
    platform::ui::SpeedButton* SpeedButton7 = nullptr;
    platform::ui::DBEdit* DBEdit28 = nullptr;          // place
    platform::ui::SpeedButton* SpeedButton5 = nullptr;
    platform::ui::DBEdit* DBEdit33 = nullptr;          // person responsible
    platform::ui::SpeedButton* SpeedButton6 = nullptr;
    platform::ui::DBMemo* DBMemo3 = nullptr;           // place notes
    platform::ui::DBMemo* DBMemo2 = nullptr;           // complement
    platform::ui::DBEdit* DBEdit35 = nullptr;          // aggregated asset
    platform::ui::SpeedButton* SpeedButton9 = nullptr;
    platform::ui::Grid* cxGrid1 = nullptr;             // locations
    platform::ui::SpeedButton* b_AdicionaHistorico = nullptr;
    platform::ui::SpeedButton* b_ExcluiHistorico = nullptr;
    // The locations grid's menu: "Adiciona" (Insert) and "Exclui" (Ctrl+Del), open with the buttons.
    QMenu* PopupMenu4 = nullptr;
    platform::ui::MenuItem *AdicionaLocalizacao1 = nullptr, *ExcluiLocalizacao1 = nullptr;
    platform::ui::Grid* dbgSeriePlaca = nullptr;
    platform::ui::Panel* PnlPatrimonioCiap = nullptr;
    platform::ui::DBCheckBox* cbGerarCIAP = nullptr;
    platform::ui::DBEdit* DBValorCredito = nullptr;
    // The list index is the number of instalments itself: 0 is the blank entry, 1 to 48 the
    // numbers.
    QComboBox* cbNumeroParcela = nullptr;
    // Bound to no field: the amount lives only in this text, written by DefineValorParcela and
    // read by ValorParcela.
    platform::ui::Edit* edtValorParcela = nullptr;
    platform::ui::DBEdit* dbeValorOriginalCiap = nullptr;
    platform::ui::Button* bGerarParcelas = nullptr;
    platform::ui::Grid* cxgCiap = nullptr;
};

// Statements and dataset events are set before the controls are built, because the grids are
// attached to these queries in MontaControles. No query is opened here; Prepara and the page
// handlers do that once the item is known.
PatrimonioItem::PatrimonioItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : m_janela(janela), d(std::make_unique<Private>())
{
    // The left join keeps a location whose cost object has no match. Its DESCRICAO is for display
    // and is left out of the insert and update statements.
    d->Q_Localizacao_Bem.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ L.ID_LOCALIZACAO_BEM, L.SEQUENCIAL_ITEM_ENTRADA, L.CODIGO_OBJETO_CUSTO, L.QUANTIDADE,"
        " O.DESCRICAO FROM KORVA_FIS.LOCALIZACAO_BEM L"
        " LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = L.CODIGO_OBJETO_CUSTO"
        " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA ORDER BY L.ID_LOCALIZACAO_BEM"));
    // The select joins two tables, so writing goes through explicit statements: changes wait in
    // the cache and afterPost or afterDelete sends them with the update object set here.
    d->Q_Localizacao_Bem.setCachedUpdates(true);
    d->Q_Localizacao_Bem.setUpdateObject(&d->Upd_Localizacao_Bem);
    d->Upd_Localizacao_Bem.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE)"
        " VALUES (:ID_LOCALIZACAO_BEM, :SEQUENCIAL_ITEM_ENTRADA, :CODIGO_OBJETO_CUSTO, :QUANTIDADE)"));
    // The OLD_ parameter carries the id as it was read, so the row is found by its stored key. The
    // item's id is not changed: a location stays with its item.
    d->Upd_Localizacao_Bem.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_FIS.LOCALIZACAO_BEM SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, QUANTIDADE = :QUANTIDADE"
        " WHERE ID_LOCALIZACAO_BEM = :OLD_ID_LOCALIZACAO_BEM"));
    d->Upd_Localizacao_Bem.deleteSQL().add(
        QStringLiteral("DELETE FROM KORVA_FIS.LOCALIZACAO_BEM WHERE ID_LOCALIZACAO_BEM = :OLD_ID_LOCALIZACAO_BEM"));
    // Just the ids, in ascending order; DistribuiObjetosCusto walks them in that order when it
    // hands out cost objects.
    d->Q_Bens.sql().add(QStringLiteral("SELECT /*PRG #1757*/ B.ID_BEM FROM KORVA_FIS.BEM B"
                                       " WHERE B.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA ORDER BY B.ID_BEM"));
    // The instalments with the year and month they fall in: the invoice's entry date moved
    // by the instalment's position minus one month.
    d->Q_CiapBem.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ X.*, TO_CHAR(ADD_MONTHS(:DATA_ENTRADA, ROWNUM - 1), 'YYYY') ANO,"
        " TO_CHAR(ADD_MONTHS(:DATA_ENTRADA, ROWNUM - 1), 'MM') MES,"
        " (SELECT SUM(C.VALOR) FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP C"
        "   WHERE C.SEQUENCIAL_ITEM_ENTRADA = X.SEQUENCIAL_ITEM_ENTRADA) TOTAL_PARCELAS"
        " FROM (SELECT C.ID_ITEM_ENTRADA_BEM_CIAP, C.SEQUENCIAL_ITEM_ENTRADA, C.NUMERO_PARCELA, C.VALOR"
        "       FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP C WHERE C.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
        "       ORDER BY C.NUMERO_PARCELA) X"));
    // In the select above the ORDER BY sits in the inner query because ROWNUM is given to rows as
    // they come out of it; the position thus follows the instalment number. With an entry date in
    // November, the third instalment moves two months and falls in January of the next year.
    d->Q_CiapBem.setCachedUpdates(true);
    d->Q_CiapBem.setUpdateObject(&d->upd_CiapBem);
    // The amount is the one column written back; year, month and total are computed by the select.
    d->upd_CiapBem.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_BEM_CIAP SET VALOR = :VALOR WHERE ID_ITEM_ENTRADA_BEM_CIAP = :OLD_ID_ITEM_ENTRADA_BEM_CIAP"));
    // Series rows: the five columns changed by id; never inserted nor deleted here.
    db::Query& serie = m_janela.Q_SeriePlaca();
    serie.setCachedUpdates(true);
    serie.setUpdateObject(&d->UPD_SeriePlaca);
    d->UPD_SeriePlaca.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_BEM SET ID_ITEM_ENTRADA_BEM = :ID_ITEM_ENTRADA_BEM,"
        " SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, ID_BEM = :ID_BEM, NUMERO_SERIE = :NUMERO_SERIE,"
        " NUMERO_PLACA_REGISTRO = :NUMERO_PLACA_REGISTRO WHERE ID_ITEM_ENTRADA_BEM = :OLD_ID_ITEM_ENTRADA_BEM"));
    d->DS_SeriePlaca.setDataset(&serie);
    // Throwing Abort here stops the insert or delete that the grid would otherwise start by
    // itself, for example when the cursor moves below the last row.
    serie.beforeInsert = [](db::Dataset&) { throw db::Abort(); };
    serie.beforeDelete = [](db::Dataset&) { throw db::Abort(); };
    // The parent id is set again at each post, because the update statement writes that column too
    // and it has to match the item on screen.
    serie.beforePost = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(Valor("SEQUENCIAL_ITEM_ENTRADA"));
    };
    // Applied at once after the post, so a series or plate number is in the database as soon as
    // the row is left and does not depend on the item being saved later.
    serie.afterPost = [](db::Dataset& ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };
    d->Q_CiapBem.afterPost = [](db::Dataset& ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };
    db::Query& loc = d->Q_Localizacao_Bem;
    // Besides writing the row, this recalculates the total of the locations, which Fecha later
    // compares with the item's quantity.
    loc.afterPost = [this](db::Dataset& ds) {
        ds.applyUpdates();
        ds.commitUpdates();
        SomaLocalizacao();
    };
    // A deletion needs the same two steps, writing and adding up again, so the same handler serves
    // both.
    loc.afterDelete = loc.afterPost;
    MontaControles();
}

PatrimonioItem::~PatrimonioItem() = default;

// Finds a control by its name with a linear search and returns null for an unknown one. The table
// is static and shared by all instances, so each entry holds a captureless function that receives
// the Private of the instance asked. A control added to Private is found here only after it gets a
// row in the table.
QObject* PatrimonioItem::objetoControle(const QString& nome) const
{
    struct Controle {
        const char* nome;
        QObject* (*de)(const Private&);
    };
    static const Controle controles[] = {
        {"pcPatrimonio", [](const Private& p) -> QObject* { return p.pcPatrimonio; }},
        {"TabSheet2", [](const Private& p) -> QObject* { return p.TabSheet2; }},
        {"TabSheet4", [](const Private& p) -> QObject* { return p.TabSheet4; }},
        {"TabSheet5", [](const Private& p) -> QObject* { return p.TabSheet5; }},
        {"TabSheet6", [](const Private& p) -> QObject* { return p.TabSheet6; }},
        {"TabSheet7", [](const Private& p) -> QObject* { return p.TabSheet7; }},
        {"TabSheetSerie", [](const Private& p) -> QObject* { return p.TabSheetSerie; }},
        {"TabSheetCiap", [](const Private& p) -> QObject* { return p.TabSheetCiap; }},
        {"pcLocalizacao", [](const Private& p) -> QObject* { return p.pcLocalizacao; }},
        {"TabSheet8", [](const Private& p) -> QObject* { return p.TabSheet8; }},
        {"TabSheet9", [](const Private& p) -> QObject* { return p.TabSheet9; }},
        {"DBEdit34", [](const Private& p) -> QObject* { return p.DBEdit34; }},
        {"DBEdit29", [](const Private& p) -> QObject* { return p.DBEdit29; }},
        {"SpeedButton8", [](const Private& p) -> QObject* { return p.SpeedButton8; }},
        {"DBEdit21", [](const Private& p) -> QObject* { return p.DBEdit21; }},
        {"PnlPatrimonioGeral", [](const Private& p) -> QObject* { return p.PnlPatrimonioGeral; }},
        {"DBEdit22", [](const Private& p) -> QObject* { return p.DBEdit22; }},
        {"SpeedButton3", [](const Private& p) -> QObject* { return p.SpeedButton3; }},
        {"DBEdit25", [](const Private& p) -> QObject* { return p.DBEdit25; }},
        {"B_Marca", [](const Private& p) -> QObject* { return p.B_Marca; }},
        {"DBEdit24", [](const Private& p) -> QObject* { return p.DBEdit24; }},
        {"SpeedButton4", [](const Private& p) -> QObject* { return p.SpeedButton4; }},
        {"PnlPatrimonioDepreciacao", [](const Private& p) -> QObject* { return p.PnlPatrimonioDepreciacao; }},
        {"DBEdit26", [](const Private& p) -> QObject* { return p.DBEdit26; }},
        {"DBEdit31", [](const Private& p) -> QObject* { return p.DBEdit31; }},
        {"DBEdit27", [](const Private& p) -> QObject* { return p.DBEdit27; }},
        {"DBEdit32", [](const Private& p) -> QObject* { return p.DBEdit32; }},
        {"lbDepreciacaoAcumulada", [](const Private& p) -> QObject* { return p.lbDepreciacaoAcumulada; }},
        {"PnlLocalizacaoObjetoGeral", [](const Private& p) -> QObject* { return p.PnlLocalizacaoObjetoGeral; }},
        {"DBEdit23", [](const Private& p) -> QObject* { return p.DBEdit23; }},
        {"SpeedButton7", [](const Private& p) -> QObject* { return p.SpeedButton7; }},
        {"DBEdit28", [](const Private& p) -> QObject* { return p.DBEdit28; }},
        {"SpeedButton5", [](const Private& p) -> QObject* { return p.SpeedButton5; }},
        {"DBEdit33", [](const Private& p) -> QObject* { return p.DBEdit33; }},
        {"SpeedButton6", [](const Private& p) -> QObject* { return p.SpeedButton6; }},
        {"DBMemo3", [](const Private& p) -> QObject* { return p.DBMemo3; }},
        {"DBMemo2", [](const Private& p) -> QObject* { return p.DBMemo2; }},
        {"DBEdit35", [](const Private& p) -> QObject* { return p.DBEdit35; }},
        {"SpeedButton9", [](const Private& p) -> QObject* { return p.SpeedButton9; }},
        {"cxGrid1", [](const Private& p) -> QObject* { return p.cxGrid1; }},
        {"b_AdicionaHistorico", [](const Private& p) -> QObject* { return p.b_AdicionaHistorico; }},
        {"b_ExcluiHistorico", [](const Private& p) -> QObject* { return p.b_ExcluiHistorico; }},
        {"PopupMenu4", [](const Private& p) -> QObject* { return p.PopupMenu4; }},
        {"AdicionaLocalizacao1", [](const Private& p) -> QObject* { return p.AdicionaLocalizacao1; }},
        {"ExcluiLocalizacao1", [](const Private& p) -> QObject* { return p.ExcluiLocalizacao1; }},
        {"dbgSeriePlaca", [](const Private& p) -> QObject* { return p.dbgSeriePlaca; }},
        {"PnlPatrimonioCiap", [](const Private& p) -> QObject* { return p.PnlPatrimonioCiap; }},
        {"cbGerarCIAP", [](const Private& p) -> QObject* { return p.cbGerarCIAP; }},
        {"DBValorCredito", [](const Private& p) -> QObject* { return p.DBValorCredito; }},
        {"cbNumeroParcela", [](const Private& p) -> QObject* { return p.cbNumeroParcela; }},
        {"edtValorParcela", [](const Private& p) -> QObject* { return p.edtValorParcela; }},
        {"dbeValorOriginalCiap", [](const Private& p) -> QObject* { return p.dbeValorOriginalCiap; }},
        {"bGerarParcelas", [](const Private& p) -> QObject* { return p.bGerarParcelas; }},
        {"cxgCiap", [](const Private& p) -> QObject* { return p.cxgCiap; }},
    };
    for (const Controle& c : controles)
        if (nome == QLatin1String(c.nome)) return c.de(*d);
    return nullptr;
}

db::Query& PatrimonioItem::Q_Localizacao_Bem() { return d->Q_Localizacao_Bem; }
db::Query& PatrimonioItem::Q_Bens() { return d->Q_Bens; }
db::Query& PatrimonioItem::Q_CiapBem() { return d->Q_CiapBem; }

db::Dataset& PatrimonioItem::Item() const { return m_janela.Item(); }
// Tolerates a dataset without the column, giving an invalid value, whereas Define goes through
// fieldByName and expects the column to exist.
QVariant PatrimonioItem::Valor(const char* campo) const
{
    db::Field* f = Item().findField(QString::fromLatin1(campo));
    return f ? f->value() : QVariant();
}
// A missing column, a null and unreadable text all come out as 0, so a test against 0 does not
// tell "empty" from "zero". Code that needs the difference uses Valor with isBlank or isNull.
double PatrimonioItem::Numero(const char* campo) const { return numero(Valor(campo)); }
// The row has to accept changes at this moment, which is why handlers such as DBEdit31Exit test
// Editando before they call it.
void PatrimonioItem::Define(const char* campo, const QVariant& valor)
{
    Item().fieldByName(QString::fromLatin1(campo)).setValue(valor);
}
bool PatrimonioItem::Editando() const { return Item().isEditing(); }
// The condition under which an item creates assets: asset control on, and operation A or T.
// GerarBem, the generation of instalments and their check at closing all end early without it.
// Prepara shows the matching controls by the same two letters.
bool PatrimonioItem::OperacaoComBens() const
{
    return m_janela.controle_patrimonial() == 1
           && (m_janela.vOperacaoControlePatrimonial() == u"A" || m_janela.vOperacaoControlePatrimonial() == u"T");
}

// ---------------------------------------------------------------- controls

void PatrimonioItem::MontaControles()
{
    using namespace platform::ui;
    // The pages are created first because the three building methods put their controls into them.
    // LigaEventos comes last since it dereferences controls made by all three.
    TabSheet* aba = m_janela.component<platform::ui::TabSheet>("TS_Patrimonio");
    d->pcPatrimonio = new PageControl(aba, QStringLiteral("pcPatrimonio"));
    aba->layout()->addWidget(d->pcPatrimonio);
    d->TabSheet2 = d->pcPatrimonio->addPage(QStringLiteral("TabSheet2"), QStringLiteral("Geral"));
    d->TabSheet4 = d->pcPatrimonio->addPage(QStringLiteral("TabSheet4"), QStringLiteral("Depreciação"));
    d->TabSheet5 = d->pcPatrimonio->addPage(QStringLiteral("TabSheet5"), QStringLiteral("Localização"));
    d->TabSheet6 = d->pcPatrimonio->addPage(QStringLiteral("TabSheet6"), QStringLiteral("Complemento"));
    d->TabSheet7 = d->pcPatrimonio->addPage(QStringLiteral("TabSheet7"), QStringLiteral("Agregado"));
    d->TabSheetSerie = d->pcPatrimonio->addPage(QStringLiteral("TabSheetSerie"), QStringLiteral("Série e Placa (Registro)"));
    d->TabSheetCiap = d->pcPatrimonio->addPage(QStringLiteral("TabSheetCiap"), QStringLiteral("CIAP"));
    MontaGeralDepreciacao();
    MontaLocalizacao();
    MontaComplementoSerieCiap();
    LigaEventos(aba);
}

// Geral and Depreciação: the asset's code, description and lookups; its depreciation.
void PatrimonioItem::MontaGeralDepreciacao()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    // Every bound control of these pages works on the item editor's own data source, so a value
    // typed here is at once part of the item row that the other tabs see.
    db::DataSource* ds = m_janela.Itens().DS_Item_Entrada();
    // The two code edits sit side by side but serve different operations: Prepara shows DBEdit34
    // when assets are created and DBEdit29 when an existing one is named.
    FormBuilder(d->TabSheet2, new QGridLayout(d->TabSheet2), ds).add({
        //     name                    caption / field                width  row col span
        label ("",                     "Código Bem",                         {0, 0}),
        dbEdit("DBEdit34",             "CODIGO_BEM_INICIAL",          90,    {0, 1}).to(d->DBEdit34),
        dbEdit("DBEdit29",             "CODIGO_BEM",                  90,    {0, 2}).to(d->DBEdit29),
        search("SpeedButton8",                                               {0, 3}).to(d->SpeedButton8),
        label ("",                     "Descrição",                          {1, 0}),
        dbEdit("DBEdit21",             "DESCRICAO_BEM",               360,   {1, 1, 1, 4}).to(d->DBEdit21),
        panel ("PnlPatrimonioGeral",                                         {2, 0, 1, 5}).to(d->PnlPatrimonioGeral).grid({
            label ("",                 "Categoria",                          {0, 0}),
            dbEdit("DBEdit22",         "ID_CATEGORIA_BEM",            90,    {0, 1}).to(d->DBEdit22),
            search("SpeedButton3",                                           {0, 2}).to(d->SpeedButton3),
            dbText("",                 "DESC_CATEGORIA",                     {0, 3}),
            label ("",                 "Marca",                              {1, 0}),
            dbEdit("DBEdit25",         "CODIGO_MARCA_BEM",            90,    {1, 1}).to(d->DBEdit25),
            search("B_Marca",                                                {1, 2}).to(d->B_Marca).hint(QStringLiteral("Pesquisa Objeto Custo")),
            dbText("",                 "DESC_MARCA_BEM",                     {1, 3}),
            label ("",                 "Modelo",                             {2, 0}),
            dbEdit("DBEdit24",         "CODIGO_MODELO_BEM",           90,    {2, 1}).to(d->DBEdit24),
            search("SpeedButton4",                                           {2, 2}).to(d->SpeedButton4),
            dbText("",                 "DESC_MODELO_BEM",                    {2, 3}),
        }, -1),
    });
    FormBuilder(d->TabSheet4, new QVBoxLayout(d->TabSheet4), ds).add({
        panel ("PnlPatrimonioDepreciacao",                                   boxed()).to(d->PnlPatrimonioDepreciacao).grid({
            dbEdit("DBEdit26",         "VALOR_BASE_DEPRECIACAO_BEM",  90,    {0, 1}).to(d->DBEdit26),
            dbEdit("DBEdit31",         "TAXA_DEPRECIACAO_BEM",        90,    {1, 1}).to(d->DBEdit31),
            dbEdit("DBEdit27",         "VIDA_UTIL_BEM",               90,    {2, 1}).to(d->DBEdit27),
            dbEdit("DBEdit32",         "VALOR_DEPRECIACAO_ACUMULADA", 90,    {3, 1}).to(d->DBEdit32),
            label ("",                 "Depreciação Acumulada",              {3, 0}).to(d->lbDepreciacaoAcumulada),
            label ("",                 "Valor Base Depreciação",             {0, 0}),
            label ("",                 "Taxa Depreciação (%)",               {1, 0}),
            label ("",                 "Vida Útil (anos)",                   {2, 0}),
        }, -1),
    });
}

// Localização: the cost object, place and person in charge; the cost objects' history grid.
void PatrimonioItem::MontaLocalizacao()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    db::DataSource* ds = m_janela.Itens().DS_Item_Entrada();
    auto* ll = new QVBoxLayout(d->TabSheet5);
    d->pcLocalizacao = new PageControl(d->TabSheet5, QStringLiteral("pcLocalizacao"));
    ll->addWidget(d->pcLocalizacao);
    d->TabSheet8 = d->pcLocalizacao->addPage(QStringLiteral("TabSheet8"), QStringLiteral("Geral"));
    d->TabSheet9 = d->pcLocalizacao->addPage(QStringLiteral("TabSheet9"), QStringLiteral("Objeto Custo"));
    // The cost object has a panel of its own because Prepara hides it when assets are created; the
    // item's cost objects then come from the grid of the other page.
    FormBuilder(d->TabSheet8, new QGridLayout(d->TabSheet8), ds).add({
        panel ("PnlLocalizacaoObjetoGeral",                                  {0, 0, 1, 4}).to(d->PnlLocalizacaoObjetoGeral).grid({
            label ("",                 "Objeto Custo",                       {0, 0}),
            dbEdit("DBEdit23",         "CODIGO_OBJETO_CUSTO_BEM",     90,    {0, 1}).to(d->DBEdit23),
            search("SpeedButton7",                                           {0, 2}).to(d->SpeedButton7),
            dbText("",                 "DESC_OBJETO_CUSTO",                  {0, 3}),
        }, -1),
        label ("",                     "Local",                              {1, 0}),
        dbEdit("DBEdit28",             "ID_LOCAL_BEM",                90,    {1, 1}).to(d->DBEdit28),
        search("SpeedButton5",                                               {1, 2}).to(d->SpeedButton5),
        dbText("",                     "DESC_LOCAL",                         {1, 3}),
        label ("",                     "Responsável",                        {2, 0}),
        dbEdit("DBEdit33",             "RESPONSAVEL_BEM",             90,    {2, 1}).to(d->DBEdit33),
        search("SpeedButton6",                                               {2, 2}).to(d->SpeedButton6),
        dbMemo("DBMemo3",              "OBSERVACAO_LOCAL_BEM",               {3, 0, 1, 4}).to(d->DBMemo3),
    });
    auto* lo = new QVBoxLayout(d->TabSheet9);
    auto* barra = new QHBoxLayout;
    d->b_AdicionaHistorico = new SpeedButton(d->TabSheet9, QStringLiteral("b_AdicionaHistorico"), QStringLiteral("Adiciona"));
    d->b_ExcluiHistorico = new SpeedButton(d->TabSheet9, QStringLiteral("b_ExcluiHistorico"), QStringLiteral("Exclui"));
    barra->addWidget(d->b_AdicionaHistorico);
    barra->addWidget(d->b_ExcluiHistorico);
    barra->addStretch();
    lo->addLayout(barra);
    d->cxGrid1 = new Grid(d->TabSheet9, QStringLiteral("cxGrid1"));
    d->cxGrid1->setDataSource(&d->DS_Localizacao_Bem);
    GridColumn* objeto = d->cxGrid1->addColumn(QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("Objeto Custo"),
                                            GridColumn::ButtonEdit);
    objeto->onButtonClick = [this](GridColumn&) {
        if (!F_PesquisaGlobal2)
            return;
        // The search returns the second column, the code; the description comes first for reading.
        // A null result is a cancelled search and leaves the row as it was.
        const QVariant codigo = F_PesquisaGlobal2->Open(
            QStringLiteral("SELECT DESCRICAO, CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO WHERE ATIVO = 1"), 2, 1, 0,
            pgStyle::pgWordSearch);
        if (db::isNull(codigo))
            return;
        db::Query& q = d->Q_Localizacao_Bem;
        if (!q.isEditing())
            q.edit();
        q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).setValue(codigo);
    };
    // Refreshes the description beside the typed code, looking among active cost objects. The
    // field exists just for display, so nothing of it reaches the table.
    objeto->onValidate = [this](GridColumn&, QVariant& valor) {
        d->Q_Localizacao_Bem.fieldByName(QStringLiteral("DESCRICAO"))
            .setValue(BuscaValor(QStringLiteral("KORVA_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("ATIVO = 1"), valor.toString()));
    };
    d->cxGrid1->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"))->readOnly = true;
    GridColumn* qtde = d->cxGrid1->addColumn(QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"));
    qtde->footer = {GridSummary::Sum, QStringLiteral("0")};
    AlinhaValoresDaGrade(*d->cxGrid1, {QStringLiteral("QUANTIDADE")});
    lo->addWidget(d->cxGrid1);
    d->PopupMenu4 = MenuJanela(&m_janela, QStringLiteral("PopupMenu4"));
    d->cxGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    const std::tuple<MenuItem**, const char*, const char*, QKeySequence, SpeedButton*> menu[] = {
        {&d->AdicionaLocalizacao1, "AdicionaLocalizacao1", "Adiciona", QKeySequence(Qt::Key_Insert), d->b_AdicionaHistorico},
        {&d->ExcluiLocalizacao1, "ExcluiLocalizacao1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), d->b_ExcluiHistorico}};
    for (const auto& [destino, nome, titulo, tecla, botao] : menu) {
        MenuItem* m = ItemMenu(&m_janela, d->PopupMenu4, QString::fromLatin1(nome), QString::fromLatin1(titulo), tecla);
        // Insert and Ctrl+Del are taken off the window and given to the grid with a context
        // limited to it and its children. On the window they would also fire while another control
        // has the focus.
        m_janela.removeAction(m);
        d->cxGrid1->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A plain copy is needed because a lambda cannot capture a structured binding before
        // C++20.
        SpeedButton* b = botao;
        // The menu goes through the button's click, which does nothing while the button is
        // disabled, so both ways obey the same lock and run the same handler.
        QObject::connect(m, &QAction::triggered, b, [b] { b->click(); });
        *destino = m;
    }
    // Both keys are filled as soon as the row is inserted, because the insert statement sends them
    // and the grid has no column for either. The id comes from the database sequence, so two users
    // get different numbers.
    d->Q_Localizacao_Bem.afterInsert = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("ID_LOCALIZACAO_BEM"))
            .setAsFloat(ProximoSequencial(QStringLiteral("korva_fis.sq_localizacao_bem")));
        ds.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(Valor("SEQUENCIAL_ITEM_ENTRADA"));
    };
}

// Complemento, Agregado, Série e Placa and CIAP (the credit, its instalments and their grid).
void PatrimonioItem::MontaComplementoSerieCiap()
{
    using namespace platform::ui;
    using namespace platform::ui::form;
    db::DataSource* ds = m_janela.Itens().DS_Item_Entrada();
    FormBuilder(d->TabSheet6, new QVBoxLayout(d->TabSheet6), ds).add({
        dbMemo("DBMemo2",              "COMPLEMENTO_BEM",                    boxed()).to(d->DBMemo2),
    });
    FormBuilder(d->TabSheet7, new QGridLayout(d->TabSheet7), ds).add({
        label ("",                     "Bem Agregado",                       {0, 0}),
        dbEdit("DBEdit35",             "CODIGO_AGREGADO",             90,    {0, 1}).to(d->DBEdit35),
        search("SpeedButton9",                                               {0, 2}).to(d->SpeedButton9),
        dbText("",                     "DESC_AGREGADO",                      {0, 3}),
    });

    auto* sl = new QVBoxLayout(d->TabSheetSerie);
    d->dbgSeriePlaca = new Grid(d->TabSheetSerie, QStringLiteral("dbgSeriePlaca"));
    d->dbgSeriePlaca->setDataSource(&d->DS_SeriePlaca);
    // Sequence and asset code are read-only; the serial number and the plate are what the user
    // fills in, and the update statement set in the constructor writes both.
    d->dbgSeriePlaca->addColumn(QStringLiteral("SEQ"), QStringLiteral("Seq"))->readOnly = true;
    d->dbgSeriePlaca->addColumn(QStringLiteral("CODIGO_BEM"), QStringLiteral("Código Bem"))->readOnly = true;
    d->dbgSeriePlaca->addColumn(QStringLiteral("NUMERO_SERIE"), QStringLiteral("Número de Série"));
    d->dbgSeriePlaca->addColumn(QStringLiteral("NUMERO_PLACA_REGISTRO"), QStringLiteral("Número Placa (Registro)"));
    d->dbgSeriePlaca->columnsChanged();
    sl->addWidget(d->dbgSeriePlaca);

    auto* cil = new QVBoxLayout(d->TabSheetCiap);
    FormBuilder(d->TabSheetCiap, cil, ds).add({
        panel ("PnlPatrimonioCiap",                                          boxed()).to(d->PnlPatrimonioCiap).grid({
            dbCheck("cbGerarCIAP",     "Gerar CIAP", "GERAR_CIAP_BEM",       {0, 0}).to(d->cbGerarCIAP).then([](DBCheckBox& c) {
                // The box stores 1 and 0, the values the rest of the class compares GERAR_CIAP_BEM
                // with.
                c.valueChecked = QStringLiteral("1");
                c.valueUnchecked = QStringLiteral("0");
            }),
            label  ("",                "Valor ICMS Unitário",                {1, 0}),
            dbEdit ("DBValorCredito",  "VALOR_BASE_CIAP_BEM",         90,    {1, 1}).to(d->DBValorCredito),
            label  ("",                "Nº Parcelas",                        {1, 2}),
            combo  ("cbNumeroParcela",                                0,     {1, 3}).then([this](ComboBox& c) {
                d->cbNumeroParcela = &c;
                // The empty first entry shifts the numbers by one, so index 12 means 12
                // instalments and index 0 means none chosen. The code that reads currentIndex
                // relies on this.
                c.addItem(QString());
                for (int n = 1; n <= 48; ++n)
                    c.addItem(QString::number(n));
            }),
            label  ("",                "Valor Parcela",                      {1, 4}),
            edit   ("edtValorParcela",                                0,     {1, 5}).to(d->edtValorParcela),
            label  ("",                "Valor Original CIAP",                {2, 0}),
            dbEdit ("dbeValorOriginalCiap", "VALOR_ORIGINAL_CIAP_BEM",90,    {2, 1}).to(d->dbeValorOriginalCiap),
            button ("bGerarParcelas",  "Gerar Parcelas",                     {2, 2}).to(d->bGerarParcelas),
        }, -1),
    });
    d->cxgCiap = new Grid(d->TabSheetCiap, QStringLiteral("cxgCiap"));
    d->cxgCiap->setDataSource(&d->DS_CiapBem);
    d->cxgCiap->addColumn(QStringLiteral("NUMERO_PARCELA"), QStringLiteral("Parcela"))->readOnly = true;
    d->cxgCiap->addColumn(QStringLiteral("ANO"), QStringLiteral("Ano"))->readOnly = true;
    d->cxgCiap->addColumn(QStringLiteral("MES"), QStringLiteral("Mês"))->readOnly = true;
    GridColumn* valor = d->cxgCiap->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"));
    valor->displayFormat = QStringLiteral("R$ ,0.000;-R$ ,0.000");
    valor->footer = {GridSummary::Sum, QStringLiteral("R$ ,0.000;-R$ ,0.000")};
    AlinhaValoresDaGrade(*d->cxgCiap, {QStringLiteral("NUMERO_PARCELA"), QStringLiteral("ANO"), QStringLiteral("MES")});
    cil->addWidget(d->cxgCiap);
    // Instalments are created by the database procedure called in bGerarParcelasClick and removed
    // by excluirCiapItem. The grid may change their amounts, so inserting and deleting rows
    // through the dataset is stopped here.
    d->Q_CiapBem.beforeInsert = [](db::Dataset&) { throw db::Abort(); };
    d->Q_CiapBem.beforeDelete = [](db::Dataset&) { throw db::Abort(); };
}

// Connects the controls to the handlers. It dereferences nearly every pointer of Private, so it
// has to run after all the pages are built.
void PatrimonioItem::LigaEventos(platform::ui::TabSheet* aba)
{
    using namespace platform::ui;
    // The button is also the context object of the connection, which therefore ends with the
    // button. The handler is given as a member pointer and runs inside ui::firewall, like the
    // other slots Qt calls.
    const auto clique = [this](QAbstractButton* b, void (PatrimonioItem::*f)()) {
        QObject::connect(b, &QAbstractButton::clicked, b, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    // events
    aba->OnShow = [this] { ui::firewall([&] { TabSheet1Enter(); }); };
    d->pcPatrimonio->OnChange = [this] { ui::firewall([&] { pcPatrimonioChange(); }); };
    // The edit callbacks are set without ui::firewall, so an Abort thrown in one of them, as
    // DBEdit34Exit does for a code already taken, travels back to the edit that called it.
    d->DBEdit34->OnEnter = [this] { DBEdit34Enter(); };
    d->DBEdit34->OnExit = [this] { DBEdit34Exit(); };
    d->DBEdit29->OnExit = [this] { DBEdit29Exit(); };
    d->DBEdit22->OnExit = [this] { DBEdit22Exit(); };
    d->DBEdit25->OnExit = [this] { DBEdit25Exit(); };
    d->DBEdit24->OnExit = [this] { DBEdit24Exit(); };
    d->DBEdit23->OnExit = [this] { DBEdit23Exit(); };
    d->DBEdit28->OnExit = [this] { DBEdit28Exit(); };
    d->DBEdit31->OnExit = [this] { DBEdit31Exit(); };
    d->DBEdit35->OnExit = [this] { DBEdit35Exit(); };
    d->DBValorCredito->OnEnter = [this] { DBValorCreditoEnter(); };
    d->DBValorCredito->OnExit = [this] { DBValorCreditoExit(); };
    d->DBEdit29->setSearchButton(d->SpeedButton8);
    d->DBEdit22->setSearchButton(d->SpeedButton3);
    d->DBEdit25->setSearchButton(d->B_Marca);
    d->DBEdit24->setSearchButton(d->SpeedButton4);
    d->DBEdit23->setSearchButton(d->SpeedButton7);
    d->DBEdit28->setSearchButton(d->SpeedButton5);
    d->DBEdit33->setSearchButton(d->SpeedButton6);
    d->DBEdit35->setSearchButton(d->SpeedButton9);
    clique(d->SpeedButton8, &PatrimonioItem::SpeedButton8Click);
    clique(d->SpeedButton3, &PatrimonioItem::SpeedButton3Click);
    clique(d->B_Marca, &PatrimonioItem::B_MarcaClick);
    clique(d->SpeedButton4, &PatrimonioItem::SpeedButton4Click);
    clique(d->SpeedButton7, &PatrimonioItem::SpeedButton7Click);
    clique(d->SpeedButton5, &PatrimonioItem::SpeedButton5Click);
    clique(d->SpeedButton6, &PatrimonioItem::SpeedButton6Click);
    clique(d->SpeedButton9, &PatrimonioItem::SpeedButton9Click);
    clique(d->b_AdicionaHistorico, &PatrimonioItem::b_AdicionaHistoricoClick);
    clique(d->b_ExcluiHistorico, &PatrimonioItem::b_ExcluiHistoricoClick);
    clique(d->bGerarParcelas, &PatrimonioItem::bGerarParcelasClick);
    // Only the user's click: a row shown or defaulted with the box unticked must not clear
    // (and commit away) the instalments of the item.
    d->cbGerarCIAP->OnClick = [this] {
        if (!d->montando && d->cbGerarCIAP->isUserClick())
            cbGerarCIAPClick();
    };
    // This signal fires for changes made by code too, so the index set in RegrasCaixaCiap also
    // recalculates the instalment amount. It does not fire when the index stays the same.
    QObject::connect(d->cbNumeroParcela, &QComboBox::currentIndexChanged, d->cbNumeroParcela,
                     [this] { ui::firewall([&] { cbNumeroParcelaChange(); }); });
    // The user's choice also settles the original value, as leaving the drop-down does.
    QObject::connect(d->cbNumeroParcela, &QComboBox::activated, d->cbNumeroParcela,
                     [this] { ui::firewall([&] { cbNumeroParcelaExit(); }); });
}

// ---------------------------------------------------------------- set-up and close

void PatrimonioItem::Prepara()
{
    // Adapts the tab to the operation and loads what belongs to the current item. Visibility is
    // first set roughly for controlled and uncontrolled items, then refined for the operation, so
    // later lines deliberately override earlier ones.
    const QString op = m_janela.vOperacaoControlePatrimonial();
    const bool controle = m_janela.controle_patrimonial() == 1;
    d->TabSheet7->setTabVisible(controle);
    d->TabSheet9->setTabVisible(controle);
    if (controle) {
        const bool geraBens = op == u"A" || op == u"T";
        d->DBEdit34->setVisible(geraBens);
        // A first code already present is locked; an item without one gets an open edit, which
        // proposes a number when it is entered.
        habilita(d->DBEdit34, platform::db::isBlank(Valor("CODIGO_BEM_INICIAL")));
        d->DBEdit29->setVisible(!geraBens);
        d->SpeedButton8->setVisible(!geraBens);
        if (!geraBens)
            habilita(d->DBEdit29, platform::db::isBlank(Valor("CODIGO_BEM")));
        // When an existing asset is named, its description is copied from the asset and must not
        // be typed over.
        d->DBEdit21->setReadOnly(!geraBens);
        ui::setBackground(d->DBEdit21, geraBens ? QColor(Qt::white) : QColor(240, 240, 240));
        d->PnlPatrimonioGeral->setVisible(geraBens);
        d->TabSheet4->setTabVisible(geraBens);
        d->PnlPatrimonioDepreciacao->setVisible(geraBens);
        const bool acumulada = op != u"A";
        d->DBEdit32->setVisible(acumulada);
        d->lbDepreciacaoAcumulada->setVisible(acumulada);
        // An aggregated asset can be named for operation A with a converted quantity of exactly 1;
        // with 2 units the page disappears again.
        d->TabSheet7->setTabVisible(op == u"A" && Numero("QUANTIDADE_CONVERSAO") == 1);
        d->TabSheet9->setTabVisible(geraBens);
        d->PnlLocalizacaoObjetoGeral->setVisible(!geraBens);
        d->DBEdit23->setEnabled(!geraBens);
        d->SpeedButton7->setEnabled(!geraBens);
        d->TabSheetSerie->setTabVisible(geraBens);
        d->TabSheetCiap->setTabVisible(geraBens);
        d->PnlPatrimonioCiap->setVisible(geraBens);
        d->pcPatrimonio->setActivePageIndex(0);
        if (geraBens) {
            // The depreciation page, shown above for each operation that creates assets, stays
            // only if the category calculates depreciation.
            if (Numero("CALCULAR_DEPRECIACAO") == 1) {
                d->TabSheet4->setTabVisible(true);
                const double taxa = numero(BuscaValor(QStringLiteral("KORVA_FIS.CATEGORIA"), QStringLiteral("TAXA_DEPRECIACAO"),
                                                      QStringLiteral("ID_CATEGORIA"), QString(),
                                                      Valor("ID_CATEGORIA_BEM").toString()));
                // A rate set in the category governs the item, so rate and useful life are locked.
                // With no rate there, which reads as 0, both are open for typing.
                habilita(d->DBEdit27, taxa == 0);
                habilita(d->DBEdit31, taxa == 0);
            } else {
                d->TabSheet4->setTabVisible(false);
                d->PnlPatrimonioDepreciacao->setVisible(false);
            }
            // The flag covers only the call and is lowered on both ways out. Left raised after an
            // exception, it would make the box ignore the user's clicks for the rest of the
            // window's life.
            d->montando = true;
            try {
                RegrasCaixaCiap(true);
            } catch (...) {
                d->montando = false;
                throw;
            }
            d->montando = false;
        }
    }
    // Armed after the rules have run for the set-up: from here on, unticking the box may clear the
    // item's CIAP values and delete its instalments.
    LimpezaCiapArmada = true;
    // The number of instalments as stored (0 for an item not stored yet).
    db::Dataset& item = Item();
    if (item.isEditing()) {
        // Read from the table instead of the field, because RegrasCaixaCiap above may have just
        // replaced the field by 48 or by null. A stored 36 thus comes back as 36.
        const QVariant n = db::mainConnection().scalar(QStringLiteral("SELECT NUMERO_PARCELA_CIAP_BEM FROM KORVA_MAT.ITEM_ENTRADA"
                                                           " WHERE SEQUENCIAL_ITEM_ENTRADA = :1"),
                                            {Valor("SEQUENCIAL_ITEM_ENTRADA")});
        Define("NUMERO_PARCELA_CIAP_BEM", item.state() == db::DatasetState::Insert ? QVariant(0) : n);
    }
    // A new item is not in the table yet, so its series rows are left closed; they are opened when
    // their page is chosen.
    if (item.state() != db::DatasetState::Insert)
        AbreSeriePlaca();
    if (d->TabSheet9->tabVisible())
        d->pcLocalizacao->setActivePage(d->TabSheet9);
    db::Query& loc = d->Q_Localizacao_Bem;
    loc.close();
    // The sum has to be taken after the rows of this item are read; otherwise Fecha would compare
    // the quantity with the total of the rows loaded before.
    loc.params()[0].setValue(Valor("SEQUENCIAL_ITEM_ENTRADA"));
    loc.open();
    SomaLocalizacao();
    // Situations F and O lock adding and deleting locations. Buttons and menu entries are switched
    // together so that neither offers what the other refuses.
    const bool travado = situacao(m_janela) == u"F" || situacao(m_janela) == u"O";
    d->b_AdicionaHistorico->setEnabled(!travado);
    d->b_ExcluiHistorico->setEnabled(!travado);
    d->AdicionaLocalizacao1->setEnabled(!travado);
    d->ExcluiLocalizacao1->setEnabled(!travado);
}

// Returns false to keep the window open. The instalments are checked first, so nothing has been
// written to the assets when that check fails.
bool PatrimonioItem::Fecha()
{
    if (!validaSomaParcelaCIAPBem())
        return false;
    // The locations of a stored item (a new one has none yet, nor assets to give them to).
    if (m_janela.component<platform::ui::TabSheet>("TS_Patrimonio")->tabVisible() && d->TabSheet9->tabVisible() && Item().state() == db::DatasetState::Edit) {
        const QVariant compra = Valor("QUANTIDADE_CONVERSAO");
        // The difference is a question, not a refusal. With a quantity of 10 and locations adding
        // up to 8, Yes goes on and the distribution covers eight assets; any other answer keeps
        // the window open. A null quantity skips the question.
        if (!db::isNull(compra) && qtde_objeto != numero(compra)
            && ui::dialogs().confirm(QStringLiteral("A soma das quantidades informada na aba Patrimônio->Localização->Objeto"
                                                    " Custo deverá ser igual a quantidade Compra do Item da Nota! Deseja"
                                                    " continuar?"))
                   != ui::ModalResult::Yes)
            return false;
        DistribuiObjetosCusto();
    }
    // The CIAP box's clearing guard stays armed: the window's later close steps may still keep
    // it open (the window disarms it once it closes).
    return true;
}

// Each location row gives its cost object to as many of the item's assets as its quantity
// (a whole number), in the database's order; a row of quantity 0 takes every asset left.
void PatrimonioItem::DistribuiObjetosCusto()
{
    const QVariant item = Valor("SEQUENCIAL_ITEM_ENTRADA");
    // The rows are copied out first and the statement ends with its block, so no reading cursor is
    // open while the updates run. They come from the table, which the locations' afterPost has
    // already brought up to date.
    std::vector<std::pair<QVariant, double>> locais;
    {
        auto st = db::mainConnection().prepare(QStringLiteral("SELECT CODIGO_OBJETO_CUSTO, QUANTIDADE FROM KORVA_FIS.LOCALIZACAO_BEM"
                                                   " WHERE SEQUENCIAL_ITEM_ENTRADA = :1 ORDER BY ID_LOCALIZACAO_BEM"));
        st->bind(0, item);
        st->execute();
        while (st->next())
            locais.emplace_back(st->value(0), numero(st->value(1)));
    }
    db::Query& bens = d->Q_Bens;
    bens.close();
    bens.params()[0].setValue(item);
    bens.open();
    bens.first();
    for (const auto& [objeto, quantidade] : locais) {
        // Fractions are cut, not rounded: 2.9 gives two assets.
        const int vezes = int(std::trunc(quantidade));
        // With five assets and rows of quantity 3 and 0, the first row takes three and the second
        // the remaining two. The asset cursor is not reset between rows, so each asset gets one
        // cost object, and a row of quantity 0 leaves nothing for the rows after it.
        for (int n = 0; !bens.eof() && (quantidade == 0 || n < vezes); ++n) {
            db::mainConnection().execute(QStringLiteral("UPDATE KORVA_FIS.BEM SET CODIGO_OBJETO_CUSTO = :1 WHERE ID_BEM = :2"),
                              {objeto, bens.fieldByName(QStringLiteral("ID_BEM")).value()});
            bens.next();
        }
        if (bens.eof())
            break;
    }
}

void PatrimonioItem::SomaLocalizacao()
{
    // Adds the rows up by index, without moving the grid's current row. A closed query counts as
    // 0.
    db::Query& q = d->Q_Localizacao_Bem;
    double soma = 0;
    for (int r = 0; q.active() && r < q.rowCount(); ++r)
        soma += numero(q.valueAt(r, q.fieldByName(QStringLiteral("QUANTIDADE")).index()));
    // Kept before the limit is tested, so Fecha sees the real total even when it is too high.
    qtde_objeto = soma;
    // The excess is reported and the focus goes to the grid for correction; the row is already
    // written when afterPost calls this. A total equal to the quantity passes: 10 of 10 is
    // accepted, 11 is not.
    if (soma > 0 && soma > Numero("QUANTIDADE_CONVERSAO")) {
        ui::dialogs().error(QStringLiteral("A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! "));
        if (ui::canFocus(d->cxGrid1))
            d->cxGrid1->setFocus();
    }
}

// ---------------------------------------------------------------- tab and pages

void PatrimonioItem::TabSheet1Enter()
{
    // A new item with none of the asset data filled is handed to the window's GravaParaSubaba when
    // the tab is shown, because the rows of the sub-pages need an item to belong to. A single
    // filled field of the five is enough to leave the item alone.
    db::Dataset& item = Item();
    if (item.state() != db::DatasetState::Insert)
        return;
    for (const char* c : {"CODIGO_BEM_INICIAL", "DESCRICAO_BEM", "ID_CATEGORIA_BEM", "CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM"})
        if (!platform::db::isBlank(Valor(c)))
            return;
    m_janela.GravaParaSubaba();
}

void PatrimonioItem::pcPatrimonioChange()
{
    if (d->pcPatrimonio->activePage() != d->TabSheetSerie)
        return;
    AbreSeriePlaca();
    // An item being edited that has no series rows is saved, and the rows are read again after it.
    // If the save is refused over the CIAP amount, the page stays empty.
    if (m_janela.Q_SeriePlaca().isEmpty() && Editando()) {
        if (!gravarItemSemEventos())
            return;
        AbreSeriePlaca();
    }
    d->dbgSeriePlaca->setReadOnly(situacao(m_janela) == u"F");
}

void PatrimonioItem::AbreSeriePlaca()
{
    // The query is closed and opened again even if the item is the same, so rows created in the
    // database since the last reading appear. GerarBem relies on this after its package calls.
    db::Query& q = m_janela.Q_SeriePlaca();
    q.close();
    q.params()[0].setValue(Valor("SEQUENCIAL_ITEM_ENTRADA"));
    q.open();
}

void PatrimonioItem::AbreCiap()
{
    db::Query& q = d->Q_CiapBem;
    q.close();
    // Without an entry date the parameter is null and ADD_MONTHS gives null, so the instalments
    // still appear, but with year and month empty.
    const QVariant entrada = m_janela.Nota().findField(QStringLiteral("DATA_ENTRADA"))
                                 ? m_janela.Nota().fieldByName(QStringLiteral("DATA_ENTRADA")).value()
                                 : QVariant();
    q.paramByName(QStringLiteral("DATA_ENTRADA")).setValue(entrada);
    q.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setValue(Valor("SEQUENCIAL_ITEM_ENTRADA"));
    q.open();
    // "Valor" is typed only for a transfer on an invoice not closed.
    if (ui::GridColumn* c = d->cxgCiap->column(QStringLiteral("VALOR"))) {
        c->readOnly = !(m_janela.vOperacaoControlePatrimonial() == u"T" && situacao(m_janela) != u"F");
        d->cxgCiap->columnsChanged();
    }
}

// ---------------------------------------------------------------- first asset code

qint64 PatrimonioItem::ProximoCodigoBem()
{
    // The codes are compared as numbers, since as text "9" would come after "12"; with codes 9 and
    // 12 the next is 13, and a company without assets starts at 1. The number is a proposal and
    // not reserved, so GerarBem tests it again inside its transaction.
    return db::mainConnection()
        .scalar(QStringLiteral("SELECT NVL(MAX(TO_NUMBER(CODIGO_BEM)), 0) + 1 FROM KORVA_FIS.BEM WHERE CODIGO_EMPRESA = :1"),
                {Valor("CODIGO_EMPRESA")})
        .toLongLong();
}

void PatrimonioItem::DBEdit34Enter()
{
    // A code is proposed only into an empty edit and only while the row can be changed, so passing
    // through the field does not replace a code already given.
    if (d->DBEdit34->text().trimmed().isEmpty() && Editando()) {
        Define("CODIGO_BEM_INICIAL", QString::number(ProximoCodigoBem()));
    }
    m_janela.setCodBemNew(d->DBEdit34->text().trimmed());
}

// Keeps the typed code in the window for GerarBem and refuses one that an asset outside this item
// uses.
void PatrimonioItem::DBEdit34Exit()
{
    m_janela.setCodBemNew(d->DBEdit34->text().trimmed());
    // Assets of this same item do not count, so leaving the field unchanged is accepted. NVL gives
    // assets without an item the value -1; a plain comparison with null would leave them out and
    // let their codes be used twice.
    const int usados = db::mainConnection()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :1"
                                                  " AND CODIGO_EMPRESA = :2 AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :3"),
                                   {m_janela.codBemNew(), Valor("CODIGO_EMPRESA"), Valor("SEQUENCIAL_ITEM_ENTRADA")})
                           .toInt();
    if (usados > 0) {
        ui::dialogs().information(QStringLiteral("O Código do Bem informado já existe! Por favor verifique"));
        if (ui::canFocus(d->DBEdit34))
            d->DBEdit34->setFocus();
        // The focus is set first and the abort then ends the exit, so the user stays on the code.
        throw db::Abort();
    }
    // A changed code on a stored item is saved at once and the series rows are read again, as they
    // show the asset code. For an item still being inserted this waits for its first save.
    if (m_janela.codBemNew() != m_janela.codBemOld() && Item().state() == db::DatasetState::Edit) {
        gravarItemSemEventos();
        AbreSeriePlaca();
    }
}

// ---------------------------------------------------------------- look-ups

void PatrimonioItem::DBEdit29Exit()
{
    // Copies the data of the named asset into the item row. An empty or unknown code changes
    // nothing.
    const QString codigo = Valor("CODIGO_BEM").toString().trimmed();
    if (codigo.isEmpty() || !Editando())
        return;
    db::Query& q = m_janela.Q_Bem();
    if (!achaBem(q, codigo))
        return;
    // Null columns are copied as well, so a value left by an asset chosen earlier does not survive
    // in the row. The query of the window has to supply each source column named below.
    const auto copia = [&](const char* para, const char* de) {
        Define(para, q.fieldByName(QString::fromLatin1(de)).value());
    };
    copia("DESCRICAO_BEM", "DESCRICAO");
    copia("ID_BEM", "ID_BEM");
    copia("COMPLEMENTO_BEM", "COMPLEMENTO");
    copia("ID_CATEGORIA_BEM", "ID_CATEGORIA");
    copia("ID_MARCA_BEM", "ID_MARCA_BEM");
    copia("ID_MODELO_BEM", "ID_MODELO_BEM");
    copia("NUMERO_SERIE_BEM", "NUMERO_SERIE");
    copia("VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_DEPRECIACAO");
    copia("VIDA_UTIL_BEM", "VIDA_UTIL");
    copia("TAXA_DEPRECIACAO_BEM", "TAXA_DEPRECIACAO");
    copia("VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA");
    copia("CODIGO_OBJETO_CUSTO_BEM", "CODIGO_OBJETO_CUSTO");
    copia("ID_LOCAL_BEM", "ID_LOCAL");
    copia("RESPONSAVEL_BEM", "RESPONSAVEL");
    // These descriptions and codes have the same name in the query and in the item row, so one
    // name serves as source and target.
    for (const char* c : {"DESC_CATEGORIA", "CODIGO_MARCA_BEM", "DESC_MARCA_BEM", "CODIGO_MODELO_BEM", "DESC_MODELO_BEM",
                          "DESC_OBJETO_CUSTO", "DESC_LOCAL"})
        copia(c, c);
}

// Brings the category's description and depreciation rules into the item. An unknown category
// clears the description, and its null calculation flag counts as 0, which hides the depreciation
// page.
void PatrimonioItem::DBEdit22Exit()
{
    if (!Editando())
        return;
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO, VIDA_UTIL, DESCRICAO"
                                               " FROM KORVA_FIS.CATEGORIA WHERE ID_CATEGORIA = :1"));
    st->bind(0, Valor("ID_CATEGORIA_BEM"));
    st->execute();
    const bool achou = st->next();
    const QVariant calcular = achou ? st->value(0) : QVariant();
    const double taxa = achou ? numero(st->value(1)) : 0;
    Define("DESC_CATEGORIA", achou ? st->value(3) : QVariant());
    Define("CALCULAR_DEPRECIACAO", calcular);
    // The statement is released here, after its last value is read and before the controls are
    // changed.
    st.reset();
    if (numero(calcular) != 1) {
        d->TabSheet4->setTabVisible(false);
        return;
    }
    d->TabSheet4->setTabVisible(true);
    d->PnlPatrimonioDepreciacao->setVisible(true);
    if (taxa != 0) {
        Define("TAXA_DEPRECIACAO_BEM", taxa);
        // The life follows from the annual rate in percent: 20 gives 100 / 20 = 5 years. A
        // category rate of 0 skips both assignments, which keeps typed values and avoids the
        // division.
        Define("VIDA_UTIL_BEM", 100 / taxa);
    }
    habilita(d->DBEdit27, taxa == 0);
    habilita(d->DBEdit31, taxa == 0);
}

void PatrimonioItem::DBEdit31Exit()
{
    if (!Editando())
        return;
    const double taxa = Numero("TAXA_DEPRECIACAO_BEM");
    // The same conversion for a typed rate: 10 gives 10 years, and an empty or zero rate gives 0
    // instead of dividing by it.
    Define("VIDA_UTIL_BEM", taxa != 0 ? 100 / taxa : 0.0);
}

void PatrimonioItem::DBEdit25Exit()
{
    // Resolves the typed brand code to its id and description. The id matters beyond this field,
    // since the model search and DBEdit24Exit filter by it.
    const QString codigo = Valor("CODIGO_MARCA_BEM").toString().trimmed();
    if (codigo.isEmpty() || !Editando())
        return;
    const auto linha = [&](const char* campo) {
        return BuscaValor(QStringLiteral("KORVA_FIS.MARCA_BEM"), QString::fromLatin1(campo),
                          QStringLiteral("CODIGO_MARCA_BEM"), QString(), codigo);
    };
    Define("ID_MARCA_BEM", linha("ID_MARCA_BEM"));
    Define("DESC_MARCA_BEM", linha("DESCRICAO"));
}

void PatrimonioItem::DBEdit24Exit()
{
    const QString codigo = Valor("CODIGO_MODELO_BEM").toString().trimmed();
    // A model code is looked up within its brand, so the brand has to be filled first; without a
    // brand id the exit does nothing.
    if (codigo.isEmpty() || platform::db::isBlank(Valor("ID_MARCA_BEM")) || !Editando())
        return;
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT ID_MODELO_BEM, DESCRICAO FROM KORVA_FIS.MODELO_BEM"
                                               " WHERE CODIGO_MODELO_BEM = :1 AND ID_MARCA_BEM = :2"));
    st->bind(0, codigo);
    st->bind(1, Valor("ID_MARCA_BEM"));
    st->execute();
    const bool achou = st->next();
    // A code that the brand does not have clears both fields, so the item does not keep the id of
    // the previous model beside the new code.
    Define("ID_MODELO_BEM", achou ? st->value(0) : QVariant());
    Define("DESC_MODELO_BEM", achou ? st->value(1) : QVariant());
}

void PatrimonioItem::DBEdit23Exit()
{
    if (platform::db::isBlank(Valor("CODIGO_OBJETO_CUSTO_BEM")) || !Editando())
        return;
    // Only active cost objects are looked up, the same condition the search button uses.
    Define("DESC_OBJETO_CUSTO", BuscaValor(QStringLiteral("KORVA_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"),
                                           QStringLiteral("CODIGO_OBJETO_CUSTO"), QStringLiteral("ATIVO = 1"),
                                           Valor("CODIGO_OBJETO_CUSTO_BEM").toString()));
}

void PatrimonioItem::DBEdit28Exit() { CompletaLocalDoItem(Item()); }

void PatrimonioItem::DBEdit35Exit()
{
    if (!Editando())
        return;
    AtualizaAgregado();
}

void PatrimonioItem::AtualizaAgregado() { AtualizaAgregadoDoItem(Item()); }

void PatrimonioItem::CompletaMarcaModelo() { CompletaMarcaModeloDoItem(Item()); }

namespace {
// The same tolerant reading as the class's Valor, for the functions below, which work on a dataset
// passed to them and need no window.
QVariant valorDoItem(db::Dataset& item, const char* campo)
{
    db::Field* f = item.findField(QString::fromLatin1(campo));
    return f ? f->value() : QVariant();
}
void defineNoItem(db::Dataset& item, const char* campo, const QVariant& valor)
{
    item.fieldByName(QString::fromLatin1(campo)).setValue(valor);
}
} // namespace

// An empty code removes the link to the aggregated asset together with its description. The
// function does not test the dataset's state, so the caller must have the row in edit, as
// DBEdit35Exit checks.
void AtualizaAgregadoDoItem(db::Dataset& item)
{
    const QString codigo = valorDoItem(item, "CODIGO_AGREGADO").toString().trimmed();
    if (codigo.isEmpty()) {
        defineNoItem(item, "DESC_AGREGADO", QVariant());
        defineNoItem(item, "ID_AGREGADO", QVariant());
        return;
    }
    db::Query q(QString::fromLatin1(SqlBemPorCodigo));
    if (!achaBem(q, codigo))
        return;
    defineNoItem(item, "DESC_AGREGADO", q.fieldByName(QStringLiteral("DESCRICAO")).value());
    defineNoItem(item, "ID_AGREGADO", q.fieldByName(QStringLiteral("ID_BEM")).value());
}

// Tests the editing state itself, which lets DBEdit28Exit pass the row on without a check of its
// own.
void CompletaLocalDoItem(db::Dataset& item)
{
    const QVariant local = valorDoItem(item, "ID_LOCAL_BEM");
    if (platform::db::isBlank(local) || !item.isEditing())
        return;
    defineNoItem(item, "DESC_LOCAL", BuscaValor(QStringLiteral("KORVA_FIS.LOCAL"), QStringLiteral("DESCRICAO"),
                                                QStringLiteral("ID_LOCAL"), QString(), local.toString()));
}

// Fills the ids of brand and model from their codes. The brand comes first because the model's
// look-up below reads the brand id just written.
void CompletaMarcaModeloDoItem(db::Dataset& item)
{
    const auto valor = [&](const char* campo) { return valorDoItem(item, campo); };
    if (!platform::db::isBlank(valor("CODIGO_MARCA_BEM")))
        defineNoItem(item, "ID_MARCA_BEM", BuscaValor(QStringLiteral("KORVA_FIS.MARCA_BEM"), QStringLiteral("ID_MARCA_BEM"),
                                                      QStringLiteral("CODIGO_MARCA_BEM"), QString(), valor("CODIGO_MARCA_BEM").toString()));
    // A model without a brand has to be searched with IS NULL, as a comparison with null matches
    // no row. With brand id 7 the condition becomes "ID_MARCA_BEM = 7", the number written as a
    // whole one.
    if (!platform::db::isBlank(valor("CODIGO_MODELO_BEM")))
        defineNoItem(item, "ID_MODELO_BEM",
                     BuscaValor(QStringLiteral("KORVA_FIS.MODELO_BEM"), QStringLiteral("ID_MODELO_BEM"), QStringLiteral("CODIGO_MODELO_BEM"),
                                platform::db::isBlank(valor("ID_MARCA_BEM")) ? QStringLiteral("ID_MARCA_BEM IS NULL")
                                                                 : QStringLiteral("ID_MARCA_BEM = %1").arg(qlonglong(numero(valor("ID_MARCA_BEM")))),
                                valor("CODIGO_MODELO_BEM").toString()));
}

// Opens or locks the code of an existing asset by whether the row already has one, edit and search
// button together. It then refreshes the category's depreciation flag and sets the CIAP credit to
// 0 when the item generates no CIAP. The row must be in edit, since Define is called without a
// test.
void PatrimonioItem::LiberaCodigoBem()
{
    const bool livre = platform::db::isBlank(Valor("CODIGO_BEM"));
    habilita(d->DBEdit29, livre);
    d->SpeedButton8->setEnabled(livre);
    if (!platform::db::isBlank(Valor("ID_CATEGORIA_BEM")))
        Define("CALCULAR_DEPRECIACAO", BuscaValor(QStringLiteral("KORVA_FIS.CATEGORIA"), QStringLiteral("CALCULAR_DEPRECIACAO"),
                                                  QStringLiteral("ID_CATEGORIA"), QString(), Valor("ID_CATEGORIA_BEM").toString()));
    if (Numero("GERAR_CIAP_BEM") == 0)
        Define("VALOR_BASE_CIAP_BEM", 0);
}

namespace {
// The search dialog's choice into the item row, then the edit's exit.
void escolhe(db::Dataset& item, const QString& sql, int coluna, const char* campo, const std::function<void()>& saida)
{
    // The column number tells which column of the select is the result, counted from 1; with the
    // asset list below, 2 is the asset code.
    const QVariant valor = F_PesquisaGlobal2->Open(sql, coluna, 1, 0, pgStyle::pgWordSearch);
    if (db::isNull(valor))
        return;
    if (!item.isEditing())
        item.edit();
    item.fieldByName(QString::fromLatin1(campo)).setValue(valor);
    // A value set by code does not trigger the edit's exit, so the exit handler is passed in and
    // called here; without it the ids and descriptions would stay those of the old code.
    if (saida)
        saida();
}
// Assets with a write-off date are not offered, neither as the asset received nor as the
// aggregated one.
const char* const sqlBensAtivos = "SELECT DESCRICAO, CODIGO_BEM FROM KORVA_FIS.BEM WHERE DATA_BAIXA IS NULL";
} // namespace

void PatrimonioItem::SpeedButton8Click()
{
    escolhe(Item(), QString::fromLatin1(sqlBensAtivos), 2, "CODIGO_BEM", [this] { DBEdit29Exit(); });
}
void PatrimonioItem::SpeedButton3Click()
{
    escolhe(Item(), QStringLiteral("SELECT ID_CATEGORIA, DESCRICAO FROM KORVA_FIS.CATEGORIA"), 1, "ID_CATEGORIA_BEM",
            [this] { DBEdit22Exit(); });
}
void PatrimonioItem::B_MarcaClick()
{
    escolhe(Item(), QStringLiteral("SELECT CODIGO_MARCA_BEM, DESCRICAO FROM KORVA_FIS.MARCA_BEM"), 1, "CODIGO_MARCA_BEM",
            [this] { DBEdit25Exit(); });
}
// The list is limited to the item's brand. With no brand chosen the number is 0, so the search
// runs for brand id 0.
void PatrimonioItem::SpeedButton4Click()
{
    // The brand is a number the statement compares, never text put into it.
    escolhe(Item(),
            QStringLiteral("SELECT CODIGO_MODELO_BEM, DESCRICAO FROM KORVA_FIS.MODELO_BEM WHERE ID_MARCA_BEM = %1")
                .arg(qlonglong(Numero("ID_MARCA_BEM"))),
            1, "CODIGO_MODELO_BEM", [this] { DBEdit24Exit(); });
}
void PatrimonioItem::SpeedButton7Click()
{
    escolhe(Item(), QStringLiteral("SELECT DESCRICAO, CODIGO_OBJETO_CUSTO FROM KORVA_GER.OBJETO_CUSTO WHERE ATIVO = 1"), 2,
            "CODIGO_OBJETO_CUSTO_BEM", [this] { DBEdit23Exit(); });
}
void PatrimonioItem::SpeedButton5Click()
{
    // With the asset's own cost object open (a return from repair) the places of that cost
    // object; otherwise those of the item's location rows; places of no cost object always.
    const QString filtro = d->DBEdit23->isEnabled()
                               ? QStringLiteral("CODIGO_OBJETO_CUSTO = %1").arg(qlonglong(Numero("CODIGO_OBJETO_CUSTO_BEM")))
                               : QStringLiteral("CODIGO_OBJETO_CUSTO IN (SELECT CODIGO_OBJETO_CUSTO FROM KORVA_FIS.LOCALIZACAO_BEM"
                                                " WHERE SEQUENCIAL_ITEM_ENTRADA = %1)")
                                     .arg(qlonglong(Numero("SEQUENCIAL_ITEM_ENTRADA")));
    escolhe(Item(), QStringLiteral("SELECT DESCRICAO, ID_LOCAL FROM KORVA_FIS.LOCAL WHERE CODIGO_OBJETO_CUSTO IS NULL OR ") + filtro,
            2, "ID_LOCAL_BEM", [this] { DBEdit28Exit(); });
}
// No exit handler is passed, because the responsible person has no description or id to fill in
// the row.
void PatrimonioItem::SpeedButton6Click()
{
    escolhe(Item(), QStringLiteral("SELECT CODIGO_FUNCIONARIO, NOME FROM KORVA_RH.FUNCIONARIO"), 1, "RESPONSAVEL_BEM", {});
}
void PatrimonioItem::SpeedButton9Click()
{
    escolhe(Item(), QString::fromLatin1(sqlBensAtivos), 2, "CODIGO_AGREGADO", [this] { DBEdit35Exit(); });
}

// ---------------------------------------------------------------- locations

void PatrimonioItem::b_AdicionaHistoricoClick()
{
    // The button's state is tested again for calls that do not come from a click.
    if (!d->b_AdicionaHistorico->isEnabled())
        return;
    // The new location will carry the item's id, so an item being edited is saved before the row
    // is added.
    if (Editando())
        m_janela.GravaParaSubaba();
    if (ui::canFocus(d->cxGrid1))
        d->cxGrid1->setFocus();
    // append triggers afterInsert, which gives the row its own id and the item's; it is written
    // when it is posted.
    d->Q_Localizacao_Bem.append();
}

void PatrimonioItem::b_ExcluiHistoricoClick()
{
    if (!d->b_ExcluiHistorico->isEnabled())
        return;
    if (Editando())
        m_janela.GravaParaSubaba();
    db::Query& q = d->Q_Localizacao_Bem;
    if (q.isEmpty())
        return;
    // The removal triggers afterDelete, which applies the deletion to the table and adds the
    // quantities up again.
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?")) == ui::ModalResult::Yes)
        q.remove();
}

// ---------------------------------------------------------------- assets

void PatrimonioItem::Base_Depreciacao_Bem()
{
    // Recalculates the depreciation base from the unit value and the CIAP credit, for items under
    // asset control.
    if (m_janela.controle_patrimonial() != 1)
        return;
    const QVariant base = Valor("VALOR_BASE_DEPRECIACAO_BEM");
    const TF_Nota_Entrada_Detalhe_Item_Novo& j = m_janela;
    // A base that is already filled is kept as long as unit value, quantity, CIAP credit and
    // average cost are the same before and after, so a base typed by hand survives. A change in
    // one of them, or an empty or zero base, leads to the calculation.
    if (!platform::db::isBlank(base) && numero(base) != 0 && j.valor_unitario_Old() == j.valor_unitario_new()
        && j.quantidade_Old() == j.quantidade_new() && valorBaseCiapOld == valorBaseCiapNew
        && j.Custo_medio_unit_old() == j.Custo_medio_unit_new())
        return;
    // The credit is not depreciated: a unit value of 1000 with a credit of 120 gives a base of
    // 880.
    if (Editando())
        Define("VALOR_BASE_DEPRECIACAO_BEM", Numero("VALOR_UNITARIO") - Numero("VALOR_BASE_CIAP_BEM"));
}

// Stores the item in the middle of editing, without the dataset's own save events, and leaves the
// row in edit again. It returns false, after a message, when the CIAP credit is too high; errors
// of the database go on to the caller.
bool PatrimonioItem::gravarItemSemEventos()
{
    const double ciap = Numero("VALOR_BASE_CIAP_BEM"), unitario = Numero("VALOR_UNITARIO_ITEM");
    // The credit has to be strictly smaller, so 100 against a unit value of 100 is refused as
    // well.
    if (ciap >= unitario) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO! O valor ICMS unitário do CIAP ") + moeda(ciap)
                            + QStringLiteral(" (Aba Patrimônio) deve ser menor que o valor unitário do item ") + moeda(unitario));
        return false;
    }
    db::Dataset& item = Item();
    {
        // The inner block sets how long the events are off: they are back before the row is opened
        // for editing again below.
        SemEventos semEventos(item);
        try {
            // The dataset's beforePost is switched off at this point, so the window's own
            // preparation, if set, is called by hand and must come before the post.
            if (m_janela.BeforePostItemEntrada)
                m_janela.BeforePostItemEntrada();
            item.post();
            item.applyUpdates();
            item.commitUpdates();
        } catch (...) {
            // After a failed save the row may already have left edit state; it is reopened so that
            // the user can correct it, and the error is passed on.
            if (!item.isEditing())
                item.edit();
            throw;
        }
    }
    // The callers go on changing fields after the save, and Define needs a row in edit.
    item.edit();
    m_janela.setGravadoSemEventos(true);
    return true;
}

// Creates the assets of the item through the database package. True also stands for "nothing to
// do", so a caller does not learn from the result whether assets were made; failures come as
// exceptions.
bool PatrimonioItem::GerarBem()
{
    if (!OperacaoComBens())
        return true;
    // Description, category, brand and model all empty with the CIAP box unticked means that no
    // asset data was typed, and no asset is made. The test reads the controls, so it sees what is
    // on screen.
    if (d->DBEdit21->text().trimmed().isEmpty() && d->DBEdit22->text().trimmed().isEmpty()
        && d->DBEdit25->text().trimmed().isEmpty() && d->DBEdit24->text().trimmed().isEmpty() && !d->cbGerarCIAP->isChecked())
        return true;
    const QVariant item = Valor("SEQUENCIAL_ITEM_ENTRADA");
    try {
        // The code is checked and taken under the write lock the transaction holds, so no
        // other user can take it in between.
        db::TransactionIfNone tx(banco());
        db::Connection& c = db::mainConnection();
        // The three package calls depend on this order and share one transaction, committed once
        // after the last of them.
        c.execute(QStringLiteral("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA,"
                                 " :QUANTIDADE_NEW); END;"),
                  {item, Valor("QUANTIDADE_UND")});
        c.execute(QStringLiteral("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA); END;"), {item});
        QString codigo = m_janela.codBemNew();
        // A code is replaced when it is empty or held by an asset outside this item. The item's
        // own assets are not counted, so saving the item again can keep its code.
        const bool ocupado =
            codigo.trimmed().isEmpty()
            || c.scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.BEM WHERE CODIGO_BEM = :1 AND CODIGO_EMPRESA = :2"
                                       " AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :3"),
                        {codigo.trimmed(), Valor("CODIGO_EMPRESA"), item})
                       .toInt()
                   > 0;
        if (ocupado) {
            codigo = QString::number(ProximoCodigoBem());
            // The window learns the replacement code too, so that a later save starts from the
            // number really used and not from the one typed.
            m_janela.setCodBemNew(codigo);
        }
        // Passes a value as text but keeps null as null: 7 becomes "7", while an empty column does
        // not become an empty string.
        const auto texto = [&](const char* campo) {
            const QVariant v = Valor(campo);
            return db::isNull(v) ? QVariant() : QVariant(v.toString());
        };
        c.execute(QStringLiteral(
                      "BEGIN KORVA_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE,"
                      " :SEQUENCIAL_ITEM_ENTRADA, :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, :ID_MARCA_BEM,"
                      " :ID_MODELO_BEM, :VALOR_TOTAL, :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, :TAXA_DEPRECIACAO_BEM,"
                      " :VALOR_DEPRECIACAO_ACUMULADA, :CODIGO_OBJETO_CUSTO_BEM, :ID_LOCAL_BEM, :RESPONSAVEL_BEM, :ID_BEM,"
                      " :OBSERVACAO_LOCAL_BEM, :CODIGO_BEM_INICIAL, :VALOR_BASE_CIAP, :CREDITA_PIS, :ALIQUOTA_PIS,"
                      " :CREDITA_COFINS, :ALIQUOTA_COFINS, :ID_AGREGADO, :NUMERO_PARCELA_CIAP_BEM,"
                      " :VALOR_ORIGINAL_CIAP_BEM); END;"),
                  {Valor("SEQUENCIAL_NOTA_ENTRADA"), Valor("QUANTIDADE_UND"), item, texto("DESCRICAO_BEM"),
                   texto("COMPLEMENTO_BEM"), Valor("ID_CATEGORIA_BEM"), Valor("ID_MARCA_BEM"), Valor("ID_MODELO_BEM"),
                   Valor("VALOR_UNITARIO_ITEM"), Valor("VALOR_BASE_DEPRECIACAO_BEM"), Valor("VIDA_UTIL_BEM"),
                   Valor("TAXA_DEPRECIACAO_BEM"), Valor("VALOR_DEPRECIACAO_ACUMULADA"), texto("CODIGO_OBJETO_CUSTO_BEM"),
                   texto("ID_LOCAL_BEM"), texto("RESPONSAVEL_BEM"), Valor("ID_BEM"), texto("OBSERVACAO_LOCAL_BEM"), codigo,
                   Valor("VALOR_BASE_CIAP_BEM"), Valor("CREDITA_PIS"), Valor("ALIQUOTA_PIS"), Valor("CREDITA_COFINS"),
                   Valor("ALIQUOTA_COFINS"), texto("ID_AGREGADO"), Valor("NUMERO_PARCELA_CIAP_BEM"),
                   Valor("VALOR_ORIGINAL_CIAP_BEM")});
        // The code may have been replaced above, so the one sent to the database is written back
        // to the item row if it can take it.
        if (Editando())
            Define("CODIGO_BEM_INICIAL", codigo);
        tx.commit();
    } catch (...) {
        // The series rows are read again on failure as well, so the grid shows what the table
        // holds and not what the interrupted calls were about to make.
        AbreSeriePlaca();
        throw;
    }
    AbreSeriePlaca();
    return true;
}

void PatrimonioItem::atualizaDadosBemPatrimonio()
{
    // An item first stored before its asset data was typed (a sub-tab saves a new item
    // early) has no assets yet: this save makes them.
    if (OperacaoComBens()
        && db::mainConnection()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :1"),
                           {Valor("SEQUENCIAL_ITEM_ENTRADA")})
                   .toInt()
               == 0) {
        GerarBem();
        return;
    }
    // Assets exist already, or the operation creates none: just the data of the asset with the
    // item's first code is updated.
    AtualizaBemDoItem(Item());
}

// Copies the item's asset data to one asset, the one whose code is the item's first code within
// the company. Other assets of the same item are not touched here.
void AtualizaBemDoItem(db::Dataset& item)
{
    const auto Valor = [&](const char* campo) { return valorDoItem(item, campo); };
    // An item without an asset code has no asset to bring up to date ('' is null: no asset
    // has it); the statements below would look for one and update none.
    const QString codigo = Valor("CODIGO_BEM_INICIAL").toString().trimmed();
    if (codigo.isEmpty())
        return;
    // The aggregate returns a row in any case, and NVL turns "no such asset" into 0, so the update
    // below then looks for id 0.
    const QVariant id = db::mainConnection().scalar(QStringLiteral("SELECT NVL(MAX(ID_BEM), 0) FROM KORVA_FIS.BEM"
                                                        " WHERE CODIGO_EMPRESA = :1 AND CODIGO_BEM = :2"),
                                         {Valor("CODIGO_EMPRESA"), codigo});
    // The values are tied to the placeholders by position, so a column added to the statement
    // needs its value at the same place in the list. The asset's id is last, as :22.
    db::mainConnection().execute(
        QStringLiteral(
            "UPDATE KORVA_FIS.BEM SET DESCRICAO = :1, COMPLEMENTO = :2, ID_CATEGORIA = :3, ID_MARCA_BEM = :4,"
            " ID_MODELO_BEM = :5, VALOR_AQUISICAO = :6, VALOR_BASE_DEPRECIACAO = :7, VALOR_DEPRECIACAO_ACUMULADA = :8,"
            " VIDA_UTIL = :9, TAXA_DEPRECIACAO = :10, CODIGO_OBJETO_CUSTO = :11, ID_LOCAL = :12, RESPONSAVEL = :13,"
            " OBSERVACAO_LOCAL = :14, VALOR_BASE_CIAP = :15, CREDITA_PIS = :16, ALIQUOTA_PIS = :17, CREDITA_COFINS = :18,"
            " ALIQUOTA_COFINS = :19, NUMERO_PARCELA_CIAP = :20, VALOR_ORIGINAL_CIAP = :21 WHERE ID_BEM = :22"),
        {Valor("DESCRICAO_BEM"), Valor("COMPLEMENTO_BEM"), Valor("ID_CATEGORIA_BEM"), Valor("ID_MARCA_BEM"),
         Valor("ID_MODELO_BEM"), Valor("VALOR_UNITARIO_ITEM"), Valor("VALOR_BASE_DEPRECIACAO_BEM"),
         Valor("VALOR_DEPRECIACAO_ACUMULADA"), Valor("VIDA_UTIL_BEM"), Valor("TAXA_DEPRECIACAO_BEM"),
         Valor("CODIGO_OBJETO_CUSTO_BEM"), Valor("ID_LOCAL_BEM"), Valor("RESPONSAVEL_BEM"), Valor("OBSERVACAO_LOCAL_BEM"),
         Valor("VALOR_BASE_CIAP_BEM"), Valor("CREDITA_PIS"), Valor("ALIQUOTA_PIS"), Valor("CREDITA_COFINS"),
         Valor("ALIQUOTA_COFINS"), Valor("NUMERO_PARCELA_CIAP_BEM"), Valor("VALOR_ORIGINAL_CIAP_BEM"), id});
}

// ---------------------------------------------------------------- CIAP

double PatrimonioItem::ValorParcela() const { return numero(d->edtValorParcela->text()); }

// Three decimals and no grouping, so that numero can read the text back: 1234.5 is written with
// its digits together, and a thousands separator would make it read as 0.
void PatrimonioItem::DefineValorParcela(double valor)
{
    d->edtValorParcela->setText(text::FormatFloat(QStringLiteral("0.000"), valor));
}

// Brings controls and values in line with the CIAP box. With montagem true it is the set-up
// speaking, and nothing stored is cleared; with false it is the user's click, which may delete the
// instalments.
void PatrimonioItem::RegrasCaixaCiap(bool montagem)
{
    db::Dataset& item = Item();
    const bool transferencia = m_janela.vOperacaoControlePatrimonial() == u"T";
    const bool marcado = Numero("GERAR_CIAP_BEM") == 1;
    if (marcado && item.isEditing()) {
        for (QWidget* w : {static_cast<QWidget*>(d->DBValorCredito), static_cast<QWidget*>(d->dbeValorOriginalCiap),
                           static_cast<QWidget*>(d->bGerarParcelas)})
            w->setVisible(true);
        d->cxgCiap->setEnabled(true);
        // Number of instalments, instalment amount and original value can be chosen for operation
        // T, where part of the credit may already be used; for the other operations they are
        // hidden and the number is fixed.
        d->cbNumeroParcela->setVisible(transferencia);
        d->edtValorParcela->setVisible(transferencia);
        d->dbeValorOriginalCiap->setVisible(transferencia);
        // Outside a transfer the credit is spread over 48 instalments. For a transfer the number
        // is emptied and the user has to choose it; Prepara puts the stored number back into the
        // field afterwards.
        if (!transferencia)
            Define("NUMERO_PARCELA_CIAP_BEM", 48);
        else
            Define("NUMERO_PARCELA_CIAP_BEM", QVariant());
        // Null reads as 0 and selects the blank entry, and a number outside the list does the
        // same; 48 selects entry 48. Each change of the index also recalculates the instalment
        // amount.
        const int n = int(Numero("NUMERO_PARCELA_CIAP_BEM"));
        d->cbNumeroParcela->setCurrentIndex(n >= 1 && n <= 48 ? n : 0);
        AbreCiap();
    } else {
        for (QWidget* w : {static_cast<QWidget*>(d->DBValorCredito), static_cast<QWidget*>(d->dbeValorOriginalCiap),
                           static_cast<QWidget*>(d->bGerarParcelas), static_cast<QWidget*>(d->cbNumeroParcela),
                           static_cast<QWidget*>(d->edtValorParcela)})
            w->setVisible(false);
        DefineValorParcela(0);
        // Three conditions protect the stored data: the call comes from the user, the guard is
        // armed and the row can be changed. Without them, merely showing an item with the box
        // unticked would delete its instalments.
        if (!montagem && LimpezaCiapArmada && item.isEditing()) {
            Define("GERAR_CIAP_BEM", 0);
            // The old credit is noted before it is set to 0. The difference between old and new
            // makes Base_Depreciacao_Bem, called at the end, add the credit back to the
            // depreciation base.
            valorBaseCiapOld = Numero("VALOR_BASE_CIAP_BEM");
            Define("VALOR_BASE_CIAP_BEM", 0);
            valorBaseCiapNew = 0;
            Define("VALOR_ORIGINAL_CIAP_BEM", 0);
            Define("NUMERO_PARCELA_CIAP_BEM", 0);
            // The item is stored with its CIAP values at zero first, and then its instalments are
            // deleted, a step that commits by itself.
            gravarItemSemEventos();
            excluirCiapItem(Numero("SEQUENCIAL_ITEM_ENTRADA"));
        }
        d->Q_CiapBem.close();
        d->cxgCiap->setEnabled(false);
    }
    // Opening a stored item leaves its values as they are.
    if (item.isEditing() && !(montagem && item.state() == db::DatasetState::Edit))
        Base_Depreciacao_Bem();
}

void PatrimonioItem::cbGerarCIAPClick() { RegrasCaixaCiap(false); }

// Remembers the credit on entering, so the exit can tell whether it was really changed.
void PatrimonioItem::DBValorCreditoEnter() { valorBaseCiapOld = Numero("VALOR_BASE_CIAP_BEM"); }

void PatrimonioItem::DBValorCreditoExit()
{
    if (!Editando())
        return;
    const double valor = Numero("VALOR_BASE_CIAP_BEM");
    // A credit without a number of instalments gets 48; no credit means no number, so it is
    // emptied.
    if (valor != 0 && Numero("NUMERO_PARCELA_CIAP_BEM") == 0)
        Define("NUMERO_PARCELA_CIAP_BEM", 48);
    else if (valor == 0)
        Define("NUMERO_PARCELA_CIAP_BEM", QVariant());
    valorBaseCiapNew = valor;
    // With the full 48 instalments nothing of the credit has been used yet, so the original value
    // equals the credit.
    if (Numero("NUMERO_PARCELA_CIAP_BEM") == 48)
        Define("VALOR_ORIGINAL_CIAP_BEM", valor);
    // An unchanged credit ends here, which keeps an instalment amount the user typed and a
    // depreciation base set by hand.
    if (valorBaseCiapOld == valorBaseCiapNew)
        return;
    // The amount belonged to the old credit. It is set to 0, which bGerarParcelasClick takes as
    // "calculate it", and for a transfer it is worked out again below from the number chosen.
    DefineValorParcela(0);
    Base_Depreciacao_Bem();
    if (m_janela.vOperacaoControlePatrimonial() == u"T")
        cbNumeroParcelaChange();
}

void PatrimonioItem::cbNumeroParcelaChange()
{
    const int n = d->cbNumeroParcela->currentIndex();
    // The blank entry does not touch the field, so a number set there by other code remains.
    if (Editando() && n > 0)
        Define("NUMERO_PARCELA_CIAP_BEM", n);
    // The credit is divided evenly: 4800 in 48 instalments gives 100, and 1000 in 3 shows as
    // 333.333. Without a number the amount is 0, which avoids the division.
    DefineValorParcela(n > 0 ? Numero("VALOR_BASE_CIAP_BEM") / n : 0);
}

void PatrimonioItem::cbNumeroParcelaExit()
{
    if (!Editando())
        return;
    // With fewer than 48 instalments part of the credit was used before, so the original value has
    // to be typed. One equal to the remaining credit is reset to 0, since it is just the copy made
    // for the case of 48.
    if (Numero("NUMERO_PARCELA_CIAP_BEM") != 48) {
        habilita(d->dbeValorOriginalCiap, true);
        if (Numero("VALOR_ORIGINAL_CIAP_BEM") == Numero("VALOR_BASE_CIAP_BEM"))
            Define("VALOR_ORIGINAL_CIAP_BEM", 0);
    } else {
        // With 48 the two values are the same by definition, so the field is locked and filled
        // from the credit.
        habilita(d->dbeValorOriginalCiap, false);
        Define("VALOR_ORIGINAL_CIAP_BEM", Valor("VALOR_BASE_CIAP_BEM"));
    }
}

void PatrimonioItem::bGerarParcelasClick()
{
    if (!OperacaoComBens())
        return;
    // The number may come from the list or from the field, as outside a transfer the list is
    // hidden. Both empty is refused here, before the division below.
    if (d->cbNumeroParcela->currentIndex() <= 0 && Numero("NUMERO_PARCELA_CIAP_BEM") <= 0) {
        ui::dialogs().error(QStringLiteral("O número de parcelas do CIAP deve ser informado. Por favor verifique!"));
        throw db::Abort();
    }
    if (Numero("VALOR_BASE_CIAP_BEM") <= 0) {
        ui::dialogs().error(QStringLiteral("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!"));
        throw db::Abort();
    }
    // The procedure works on the stored item, so the item has to be in the table before it runs. A
    // refused save ends the generation, after its own message.
    if (!gravarItemSemEventos())
        throw db::Abort();
    double parcela = ValorParcela();
    // A hidden edit may still hold an old text, so its amount counts only when it is shown.
    // isHidden asks whether the edit itself was hidden; it does not become true merely because its
    // page is not in front. Otherwise the amount is the even share, 4800 / 48 = 100.
    if (parcela == 0 || d->edtValorParcela->isHidden())
        parcela = Numero("VALOR_BASE_CIAP_BEM") / Numero("NUMERO_PARCELA_CIAP_BEM");
    db::mainConnection().execute(QStringLiteral("BEGIN KORVA_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA("
                                     ":SEQUENCIAL_ITEM_ENTRADA, :NUMERO_PARCELAS, :VALOR_CREDITO, :VALOR_PARCELA); END;"),
                      {Valor("SEQUENCIAL_ITEM_ENTRADA"), Valor("NUMERO_PARCELA_CIAP_BEM"), Valor("VALOR_BASE_CIAP_BEM"),
                       parcela});
    gravarItemSemEventos();
    AbreCiap();
    // The first instalment is opened for editing, which is possible only if the procedure made
    // rows.
    if (!d->Q_CiapBem.isEmpty())
        d->Q_CiapBem.edit();
}

// Tells whether the stored instalments fit the item; Fecha keeps the window open on false. Items
// that create no assets pass at once.
bool PatrimonioItem::validaSomaParcelaCIAPBem()
{
    if (!OperacaoComBens())
        return true;
    // Read afresh, so the comparison is made with what the table holds. This happens before the
    // box is tested, so the grid is filled even for an item without CIAP.
    AbreCiap();
    if (Numero("GERAR_CIAP_BEM") != 1)
        return true;
    db::Query& q = d->Q_CiapBem;
    if (q.isEmpty()) {
        ui::dialogs().information(QStringLiteral("As parcelas do CIAP não foram geradas. \nPor favor, verifique na aba CIAP dentro"
                                                 " da aba Patrimônio!"));
        return false;
    }
    // Catches a number of instalments changed after they were generated, for instance 36 chosen
    // while 48 rows exist.
    if (q.recordCount() != int(Numero("NUMERO_PARCELA_CIAP_BEM"))) {
        ui::dialogs().information(QStringLiteral("A quantidade de parcelas do CIAP não confere com o número de parcelas"
                                                 " informado. \nPor favor, verifique na aba CIAP dentro da aba Patrimônio!"));
        return false;
    }
    // The select repeats the item's total on each row, so the current row is enough and no loop is
    // needed.
    const double total = numero(q.fieldByName(QStringLiteral("TOTAL_PARCELAS")).value());
    const double credito = Numero("VALOR_BASE_CIAP_BEM");
    // Rounding to four decimals removes the noise of binary fractions without hiding a real
    // difference: three instalments of 333.333 add up to 999.999 and do not match a credit of
    // 1000, so one of them has to carry the rest.
    if (Redonda(total, 4) != Redonda(credito, 4)) {
        ui::dialogs().information(QStringLiteral("A Soma das parcelas do CIAP (R$ ") + moeda(total)
                                  + QStringLiteral(") não confere com o valor do Crédito (R$ ") + moeda(credito)
                                  + QStringLiteral("). \nPor favor, verifique os valores na aba CIAP dentro da aba Patrimônio!"));
        return false;
    }
    return true;
}

void PatrimonioItem::excluirCiapItem(double sequencialItemEntrada)
{
    // The block commits on its own, so the deletion cannot be rolled back, and work still open on
    // the same connection is committed with it. It must not be called inside a transaction that
    // may have to be undone.
    db::mainConnection().execute(QStringLiteral("BEGIN DELETE FROM KORVA_MAT.ITEM_ENTRADA_BEM_CIAP"
                                     " WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA; COMMIT; END;"),
                      {sequencialItemEntrada});
}
