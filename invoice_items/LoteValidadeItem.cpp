/*
 * Keeps the batches of one invoice item: it builds the batch page of the item editor, edits the
 * rows in a grid and holds their total against the item's stock quantity. Posting a row runs
 * AntesDeGravar, which may refuse it, and then DepoisDeGravar, which applies it at once and reads
 * the total again with SQL. Adding a batch posts a row with quantity 0 that the user completes in
 * the grid, where leaving certain columns posts it again. The editor's ClickAdiciona flag lets
 * that first row past the field checks. Prepara has to run before rows are modified, because it
 * supplies the update statement.
 */
#include "invoice_items/LoteValidadeItem.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Custo_Item_Entrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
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
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>

using namespace platform;

namespace {


// The item's batches: its own (unless a transfer row moves them to the item itself) and
// the batches transferred to it, with the transferred quantity.
const char* const sqlLotes =
    "SELECT /*PRG #1757*/ L.ID_LOTE_VALIDADE, L.SEQUENCIAL_ITEM_ENTRADA, L.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO,"
    " P.DESCRICAO, U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, L.QUANTIDADE, L.DATA_VALIDADE, L.NUMERO_LOTE_FABRICA,"
    " L.DOCUMENTO, L.REFERENCIA, L.REFERENCIA2, L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA"
    " FROM KORVA_MAT.LOTE_VALIDADE L LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
    " LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA"
    " WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND NOT EXISTS (SELECT 1"
    "   FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE"
    "   AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)"
    " UNION ALL"
    " SELECT L.ID_LOTE_VALIDADE, NVL(L.SEQUENCIAL_ITEM_ENTRADA, T.SEQUENCIAL_ITEM_ENTRADA), L.SEQUENCIAL_PRODUTO,"
    " P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO, T.QUANTIDADE, L.DATA_VALIDADE, L.NUMERO_LOTE_FABRICA, L.DOCUMENTO,"
    " L.REFERENCIA, L.REFERENCIA2, L.ID_ITEM_COMPRA, L.ID_DEVOLUCAO_CLIENTE_ITEM, L.ETIQUETA_IMPRESSA"
    " FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE"
    " LEFT JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"
    " LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA"
    " WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
    " ORDER BY 1";

// The converted quantity of the item's batches other than the given one.
const char* const sqlTotalSemLote =
    "SELECT NVL(SUM(KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(X.SEQUENCIAL_PRODUTO, X.QUANTIDADE)), 0)"
    " FROM (SELECT L.ID_LOTE_VALIDADE, L.SEQUENCIAL_PRODUTO, L.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE L"
    "       WHERE L.SEQUENCIAL_ITEM_ENTRADA = :1 AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T"
    "         WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)"
    "       UNION ALL"
    "       SELECT L.ID_LOTE_VALIDADE, L.SEQUENCIAL_PRODUTO, T.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T"
    "       JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE WHERE T.SEQUENCIAL_ITEM_ENTRADA = :1) X"
    " WHERE X.ID_LOTE_VALIDADE <> :2";

} // namespace

// The total of an item's batches in its stock unit, each batch counted once: the rows of
// the batch list (an own batch moved to the item itself counts by its transfer).
extern const char* const SqlTotalLote;
// A const at namespace scope is private to its source file by default; the extern declaration
// before it is what lets other sources link to this text. As an example of the counting, an own
// batch of 10 with a transfer row of 6 to the same item adds 6, not 10 or 16.
const char* const SqlTotalLote =
    "SELECT /*PRG #1757*/ NVL(SUM(KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(X.SEQUENCIAL_PRODUTO,"
    " X.QUANTIDADE)), 0) QUANTIDADE"
    " FROM (SELECT L.SEQUENCIAL_PRODUTO, L.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE L"
    "       WHERE L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND NOT EXISTS (SELECT 1"
    "         FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T WHERE T.ID_LOTE_VALIDADE = L.ID_LOTE_VALIDADE"
    "         AND T.SEQUENCIAL_ITEM_ENTRADA = L.SEQUENCIAL_ITEM_ENTRADA)"
    "       UNION ALL"
    "       SELECT L.SEQUENCIAL_PRODUTO, T.QUANTIDADE FROM KORVA_MAT.LOTE_VALIDADE_TRANSFERENCIA T"
    "       JOIN KORVA_MAT.LOTE_VALIDADE L ON L.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE"
    "       WHERE T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA) X";

// Declaration order matters: the data source takes the address of the query, so the query is built
// before it and destroyed after it.
struct LoteValidadeItem::Private {
    db::Query Q_LoteValidade;
    db::UpdateSql Upd_LoteValidade;
    db::DataSource DS_LoteValidade{&Q_LoteValidade};
};

// Wires the query, the grid, the buttons and the menu once per window. The handlers capture this
// object, including the one placed on the window's Q_TotalLote, so it has to be alive whenever
// that query opens. The update statement is left to Prepara, as it depends on the invoice.
LoteValidadeItem::LoteValidadeItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : m_janela(janela), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    db::Query& q = d->Q_LoteValidade;
    q.sql().add(QString::fromLatin1(sqlLotes));
    // Posted rows wait in the cache until applyUpdates, which the after-post and after-delete
    // handlers call. The statements are given by hand because the list is a union with joins, not
    // one table.
    q.setCachedUpdates(true);
    q.setUpdateObject(&d->Upd_LoteValidade);
    // The product code, the description and the unit are left out: they belong to the joined
    // tables and are in the row only for display.
    d->Upd_LoteValidade.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE,"
        " DATA_VALIDADE, NUMERO_LOTE_FABRICA, DOCUMENTO, REFERENCIA, REFERENCIA2) VALUES (:ID_LOTE_VALIDADE,"
        " :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, :QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA, :DOCUMENTO,"
        " :REFERENCIA, :REFERENCIA2)"));
    d->Upd_LoteValidade.deleteSQL().add(
        QStringLiteral("DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    // Until b_AdicionaLoteClick sets m_insercao, any insert ends here, so a row cannot start in
    // the grid before the add button has been used.
    q.beforeInsert = [this](db::Dataset&) {
        if (!m_insercao)
            throw db::Abort();
    };
    q.beforePost = [this](db::Dataset&) { AntesDeGravar(); };
    q.afterPost = [this](db::Dataset&) { DepoisDeGravar(); };
    // The deletion reaches the database here, but the total is not read again; b_ExcluiLoteClick
    // does that after remove().
    q.afterDelete = [this](db::Dataset& ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };

    TabSheet* aba = m_janela.component<platform::ui::TabSheet>("TS_LoteValidade");
    auto* barra = new QHBoxLayout;
    b_AdicionaLote = new SpeedButton(aba, QStringLiteral("b_AdicionaLote"), QStringLiteral("Adiciona"));
    b_ModificaLote = new SpeedButton(aba, QStringLiteral("b_ModificaLote"), QStringLiteral("Modifica"));
    b_ExcluiLote = new SpeedButton(aba, QStringLiteral("b_ExcluiLote"), QStringLiteral("Exclui"));
    for (SpeedButton* b : {b_AdicionaLote, b_ModificaLote, b_ExcluiLote})
        barra->addWidget(b);
    barra->addStretch();
    // The batches' total in the stock unit, beside the item's unit, as the total query reads it.
    barra->addWidget(new Label(aba, QStringLiteral("lbTotalLote"), QStringLiteral("Total do Lote")));
    lblTotalLote = new Label(aba, QStringLiteral("lblTotalLote"));
    barra->addWidget(lblTotalLote);
    // Every opening of the total query refreshes the label, so callers only need to reopen it. No
    // row, or no QUANTIDADE field, shows as 0.
    m_janela.Q_TotalLote().afterOpen = [this](db::Dataset& t) {
        const db::Field* q = t.isEmpty() ? nullptr : t.findField(QStringLiteral("QUANTIDADE"));
        lblTotalLote->setText(platform::text::FormatFloat(QStringLiteral("###,###,##0.000"), q ? q->asFloat() : 0) + u' '
                              + m_janela.Item().fieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).asString());
    };
    // The cast relies on the page having a box layout. The button bar is added before the grid and
    // so stands above it.
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    DBGrid2 = new Grid(aba, QStringLiteral("DBGrid2"));
    DBGrid2->setDataSource(&d->DS_LoteValidade);
    struct Coluna {
        const char* campo;
        const char* titulo;
        const char* formato;
        bool leitura;
    };
    // The order is used elsewhere: Prepara treats the columns from index 4 on as the ones a user
    // may edit, so the four read-only ones must stay first.
    constexpr Coluna colunas[] = {
        {"ID_LOTE_VALIDADE", "Nº Lote", "", true},      {"CODIGO_PRODUTO", "Código", "", true},
        {"DESCRICAO", "Produto", "", true},             {"DESCRICAO_UNIDADE_MEDIDA", "Unidade", "", true},
        {"QUANTIDADE", "Qtde", "###,###,##0.000", false}, {"DATA_VALIDADE", "Validade", "dd/mm/yyyy", false},
        {"NUMERO_LOTE_FABRICA", "N° Lote Fábrica", "", false}, {"DOCUMENTO", "At./Cert.", "", false},
        {"REFERENCIA", "Pureza", "", false},            {"REFERENCIA2", "Germinação", "", false}};
    for (const Coluna& c : colunas) {
        // The titles carry accents and are read as UTF-8; field names and formats are plain ASCII,
        // for which Latin-1 is enough.
        GridColumn* col = DBGrid2->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        col->displayFormat = QString::fromLatin1(c.formato);
        col->readOnly = c.leitura;
    }
    DBGrid2->column(QStringLiteral("DATA_VALIDADE"))->editMask = QStringLiteral("!99/99/0000;1;_");
    AlinhaValoresDaGrade(*DBGrid2);
    DBGrid2->onColExit = [this](GridColumn& c) { DBGrid2ColExit(c); };
    aba->layout()->addWidget(DBGrid2);
    PopupMenu3 = MenuJanela(&m_janela, QStringLiteral("PopupMenu3"));
    MenuItem* adiciona = ItemMenu(&m_janela, PopupMenu3, QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"),
                                  QKeySequence(Qt::Key_Insert));
    MenuItem* exclui = ItemMenu(&m_janela, PopupMenu3, QStringLiteral("Exclui2"), QStringLiteral("Exclui"),
                                QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (MenuItem* m : {adiciona, exclui}) {
        // Moving the action from the window to the grid, with a shortcut limited to the grid and
        // its children, keeps Insert and Ctrl+Delete from acting on batches while the focus is
        // elsewhere in the window.
        m_janela.removeAction(m);
        DBGrid2->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Connects a button or a menu action to the same kind of handler; the cast that succeeds picks
    // the signal, and an object of another type is left unconnected.
    const auto clique = [this](QObject* b, void (LoteValidadeItem::*f)()) {
        if (auto* botao = qobject_cast<QAbstractButton*>(b))
            QObject::connect(botao, &QAbstractButton::clicked, botao, [this, f] { ui::firewall([&] { (this->*f)(); }); });
        else if (auto* acao = qobject_cast<QAction*>(b))
            QObject::connect(acao, &QAction::triggered, acao, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(b_AdicionaLote, &LoteValidadeItem::b_AdicionaLoteClick);
    clique(b_ModificaLote, &LoteValidadeItem::b_ModificaLoteClick);
    clique(b_ExcluiLote, &LoteValidadeItem::b_ExcluiLoteClick);
    // The menu items share the buttons' handlers. Those test whether their button is enabled, so a
    // shortcut does nothing while Prepara has the button switched off.
    clique(adiciona, &LoteValidadeItem::b_AdicionaLoteClick);
    clique(exclui, &LoteValidadeItem::b_ExcluiLoteClick);
}

// Defined here and not in the header because destroying the unique_ptr needs the complete Private
// type.
LoteValidadeItem::~LoteValidadeItem() = default;

db::Query& LoteValidadeItem::Q_LoteValidade() { return d->Q_LoteValidade; }

// Only the first letter counts, in upper case; without the field the result is empty and matches
// none of the letters tested by the callers.
QString LoteValidadeItem::Situacao() const
{
    db::Field* f = m_janela.Nota().findField(QStringLiteral("SITUACAO"));
    return f ? f->asString().left(1).toUpper() : QString();
}

// Tells whether the item works with batches at all: its material must use them, and the invoice
// must be neither a transfer nor in SITUACAO C or R. A missing TRANSFERENCIA field counts as no
// transfer.
bool LoteValidadeItem::Disponivel() const
{
    db::Field* t = m_janela.Nota().findField(QStringLiteral("TRANSFERENCIA"));
    const QString s = Situacao();
    return m_janela.Item().fieldByName(QStringLiteral("UTILIZA_LOTE_VALIDADE")).asString() == u"S"
           && (!t || t->asInteger() == 0) && s != u"C" && s != u"R";
}

// Reads the item's batches from the database again; closing first makes the new item key take
// effect.
void LoteValidadeItem::AbreLotes()
{
    db::Query& q = d->Q_LoteValidade;
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
        .setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    q.open();
}

// Reopens the window's total query for the current item, which also redraws the label through its
// afterOpen. The total covers stored rows only, so a batch has to be applied before this is
// called.
void LoteValidadeItem::AbreTotal()
{
    db::Query& t = m_janela.Q_TotalLote();
    t.close();
    t.params()[0].setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    t.open();
}

// Reads the total afresh on each call and does not reuse the figure on the label.
double LoteValidadeItem::Total()
{
    AbreTotal();
    return m_janela.Q_TotalLote().fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
}

// Sets the page up for the current invoice and item: the update statement, the buttons and columns
// open to editing, and the first reading of list and total. It can be called repeatedly, since the
// old statement is cleared before the new one is added.
void LoteValidadeItem::Prepara()
{
    // Lowered so that the next post goes through the full field checks.
    m_janela.setClickAdiciona(false);
    const bool retorno = m_janela.Nota().findField(QStringLiteral("ORIGEM"))
                         && m_janela.Nota().fieldByName(QStringLiteral("ORIGEM")).asString() == u"R";
    // A returned invoice changes the validity of its batches only.
    d->Upd_LoteValidade.modifySQL().clear();
    if (retorno)
        d->Upd_LoteValidade.modifySQL().add(QStringLiteral(
            "UPDATE KORVA_MAT.LOTE_VALIDADE SET DATA_VALIDADE = :DATA_VALIDADE WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    else
        d->Upd_LoteValidade.modifySQL().add(QStringLiteral(
            "UPDATE KORVA_MAT.LOTE_VALIDADE SET SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE,"
            " DATA_VALIDADE = :DATA_VALIDADE, NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA, DOCUMENTO = :DOCUMENTO,"
            " REFERENCIA = :REFERENCIA, REFERENCIA2 = :REFERENCIA2 WHERE ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    // With ORIGEM R batches can be neither added nor deleted; modifying stays possible because the
    // validity date may still change.
    b_AdicionaLote->setEnabled(!retorno);
    b_ExcluiLote->setEnabled(!retorno);
    b_ModificaLote->setEnabled(true);
    for (int i = 0; i < DBGrid2->columnCount(); ++i) {
        ui::GridColumn* c = DBGrid2->column(i);
        // The first four columns keep the read-only state given in the constructor. From index 4
        // on, a returned invoice locks all but DATA_VALIDADE, and other invoices unlock them
        // again.
        if (i >= 4)
            c->readOnly = retorno && c->fieldName != u"DATA_VALIDADE";
    }
    DBGrid2->columnsChanged();
    // The list is not read for an item still being inserted; the total is read in both cases.
    if (m_janela.Item().state() != db::DatasetState::Insert)
        AbreLotes();
    AbreTotal();
}

// Opens the batch page and has the database generate batches when the item has none. SITUACAO O is
// excluded here in addition to the cases of Disponivel, so nothing is generated for it.
void LoteValidadeItem::AbrePagina()
{
    const QString s = Situacao();
    if (!Disponivel() || s == u"O")
        return;
    DBGrid2->setEnabled(true);
    AbreLotes();
    db::Field& item = m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"));
    if (d->Q_LoteValidade.isEmpty()) {
        // The block commits by itself, so the generated batches remain even if the edit of the
        // item is given up afterwards.
        db::mainConnection().execute(QStringLiteral("BEGIN korva_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item,"
                                         " :codigo_material); COMMIT; END;"),
                          {item.value(), m_janela.Item().fieldByName(QStringLiteral("CODIGO_MATERIAL")).value()});
        // The rows were written by the database procedure, so the list and the total have to be
        // read again to show them.
        AbreLotes();
        AbreTotal();
    }
    if (!d->Q_LoteValidade.isEmpty() && ui::canFocus(DBGrid2)) {
        DBGrid2->setFocusedColumn(DBGrid2->column(0));
        DBGrid2->setFocus();
    }
}

// Counts the material's products that are sold in its own stock unit with one unit per box.
// b_AdicionaLoteClick uses the count to decide which products the search offers.
int LoteValidadeItem::ContaProdutoCaixaUnitaria(double codigo_material)
{
    return db::mainConnection()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN.PRODUTO U"
                               " JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = U.CODIGO_MATERIAL"
                               " WHERE U.CODIGO_MATERIAL = :1"
                               " AND U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA AND U.QUANTIDADE_CAIXA = 1"),
                {codigo_material})
        .toInt();
}

// Adds a batch in two stages: the product is chosen in the search window and stored with quantity
// 0, then the user fills in the rest in the grid. If the search returns nothing, no row is
// created.
void LoteValidadeItem::b_AdicionaLoteClick()
{
    if (!b_AdicionaLote->isEnabled())
        return;
    // Raised before the row is posted, since AntesDeGravar would otherwise refuse its zero
    // quantity and missing date.
    m_janela.setClickAdiciona(true);
    db::Dataset& item = m_janela.Item();
    if (!item.isEditing())
        return;
    // The item goes through GravaParaSubaba before its key is read for the new batch; m_insercao
    // then opens beforeInsert for the append further down.
    m_janela.GravaParaSubaba();
    m_insercao = true;
    const double material = item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat();
    QString sql = QStringLiteral("SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\","
                                 " U.DESCRICAO \"Unidade\""
                                 " FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U"
                                 " ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA WHERE P.CODIGO_MATERIAL = :material");
    // With two or more such products, all those in the material's own unit are left out of the
    // search; with one or none, every product of the material is offered.
    if (ContaProdutoCaixaUnitaria(material) > 1)
        sql += QStringLiteral(" AND P.CODIGO_UNIDADE_MEDIDA <> (SELECT M.CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.MATERIAL M"
                              " WHERE M.CODIGO_MATERIAL = :material)");
    if (!F_PesquisaGlobal)
        return;
    // Added last because ORDER BY has to close the statement, after the optional unit filter.
    sql += QStringLiteral(" AND UPPER(P.DESCRICAO) LIKE :WordSearch ORDER BY P.DESCRICAO");
    db::Query& pq = F_PesquisaGlobal->Query();
    pq.close();
    pq.sql().clear();
    pq.sql().add(sql);
    pq.paramByName(QStringLiteral("material")).setAsFloat(material);
    // The value returned is used below as SEQUENCIAL_PRODUTO, which is the first column of the
    // search.
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant produto = F_PesquisaGlobal->Open();
    db::Query& q = d->Q_LoteValidade;
    if (!db::isNull(produto)) {
        // Reads the product's display values and draws the batch id in one query. The id is needed
        // before the post: AntesDeGravar leaves this batch out of the sum by its id, and in SQL a
        // comparison with null would leave out every row.
        auto st = db::mainConnection().prepare(QStringLiteral(
            "SELECT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO, KORVA_MAT.SQ_LOTE_VALIDADE.NEXTVAL"
            " FROM KORVA_VEN.PRODUTO P LEFT JOIN KORVA_MAT.UNIDADE_MEDIDA U"
            " ON U.CODIGO_UNIDADE_MEDIDA = P.CODIGO_UNIDADE_MEDIDA WHERE P.SEQUENCIAL_PRODUTO = :1"));
        st->bind(0, produto);
        st->execute();
        if (st->next()) {
            // The five values are copied before the statement is released; index 4 is the new id.
            std::vector<QVariant> linha;
            for (int c = 0; c < 5; ++c)
                linha.push_back(st->value(c));
            st.reset();
            q.append();
            const auto define = [&](const char* campo, const QVariant& v) {
                q.fieldByName(QString::fromLatin1(campo)).setValue(v);
            };
            define("SEQUENCIAL_ITEM_ENTRADA", item.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
            define("ID_LOTE_VALIDADE", linha[4]);
            define("SEQUENCIAL_PRODUTO", linha[0]);
            define("CODIGO_PRODUTO", linha[1]);
            define("DESCRICAO", linha[2]);
            define("DESCRICAO_UNIDADE_MEDIDA", linha[3]);
            // A batch that never gets its quantity stays at 0, adds nothing to the total and is
            // deleted by Fecha.
            define("QUANTIDADE", 0);
            // Runs AntesDeGravar and then DepoisDeGravar, so the row is stored before the list is
            // read again.
            q.post();
            AbreLotes();
            // The list is ordered by batch id, so a freshly drawn sequence number normally puts
            // the new batch last.
            q.last();
        }
    }
    if (!q.isEmpty()) {
        DBGrid2->setFocusedColumn(DBGrid2->column(QStringLiteral("QUANTIDADE")));   // the quantity comes next
        if (ui::canFocus(DBGrid2))
            DBGrid2->setFocus();
    }
}

// Puts the current batch in edit with ClickAdiciona lowered, so its post must pass the checks on
// quantity, validity and factory number.
void LoteValidadeItem::b_ModificaLoteClick()
{
    if (!b_ModificaLote->isEnabled())
        return;
    m_janela.setClickAdiciona(false);
    if (!d->Q_LoteValidade.isEmpty())
        d->Q_LoteValidade.edit();
}

void LoteValidadeItem::b_ExcluiLoteClick()
{
    if (!b_ExcluiLote->isEnabled() || d->Q_LoteValidade.isEmpty())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?")) != ui::ModalResult::Yes)
        return;
    d->Q_LoteValidade.remove();
    // By now afterDelete has applied the deletion, so the total no longer includes the batch.
    AbreTotal();
}

// Refuses a batch by throwing db::Abort, which stops the post before anything is applied. The
// field checks stop at the first failure, so the user sees one message at a time.
void LoteValidadeItem::AntesDeGravar()
{
    db::Query& q = d->Q_LoteValidade;
    const auto recusa = [&](const QString& mensagem, const char* coluna) {
        ui::dialogs().error(mensagem);
        // The grid shows the row still in edit, on the column to fix.
        if (ui::GridColumn* c = DBGrid2->column(QString::fromLatin1(coluna)))
            DBGrid2->setFocusedColumn(c);
        throw db::Abort();
    };
    // Skipped while adding, because the row is first posted with only its product and quantity 0.
    if (!m_janela.ClickAdiciona()) {
        const double quantidade = q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        const QVariant validade = q.fieldByName(QStringLiteral("DATA_VALIDADE")).value();
        if (quantidade == 0)
            recusa(QStringLiteral("Quantidade do Lote não pode ser zero! "), "QUANTIDADE");
        if (db::isNull(validade))
            recusa(QStringLiteral("Data de Validade não pode ser nula! "), "DATA_VALIDADE");
        if (platform::db::isBlank(q.fieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).value()))
            recusa(QStringLiteral("Número do Lote não pode ser nulo! "), "NUMERO_LOTE_FABRICA");
        // An expiry equal to the server's moment is refused as well, not only an earlier one.
        if (validade.toDateTime() <= DataHoraServidor())
            recusa(QStringLiteral("Data de Validade tem que ser maior que a Data Atual !"), "DATA_VALIDADE");
    }
    // Tested while adding too: without the item key the batch would belong to no item and appear
    // in no list.
    if (platform::db::isBlank(q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value())) {
        ui::dialogs().error(QStringLiteral("Sequencial Item Entrada não pode ser nulo !"));
        throw db::Abort();
    }
    // A batch that would take the total above the item's stock quantity is refused before
    // it is written.
    if (!platform::db::isBlank(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).value())) {
        const QVariant item = m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value();
        // The batch being posted is left out because its stored quantity is about to be replaced.
        // With 100 on the item, 60 in other batches and this one changed from 30 to 40, the sum is
        // 60 + 40 = 100 and passes; counting the stored 30 as well would give 130.
        const double outros = db::mainConnection()
                                  .scalar(QString::fromLatin1(sqlTotalSemLote),
                                          {item, q.fieldByName(QStringLiteral("ID_LOTE_VALIDADE")).value()})
                                  .toDouble();
        // The new quantity is not stored yet, so it is converted separately, by the same database
        // function that the sum of the others uses.
        const double este = db::mainConnection()
                                .scalar(QStringLiteral("SELECT KORVA_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(:1, :2)"
                                                       " FROM DUAL"),
                                        {q.fieldByName(QStringLiteral("SEQUENCIAL_PRODUTO")).value(),
                                         q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat()})
                                .toDouble();
        // Both sides are rounded to 4 decimals, so a binary remainder such as 0.1 + 0.2 against
        // 0.3 does not refuse a batch that fits exactly.
        if (Redonda(outros + este, 4) > Redonda(m_janela.Item().fieldByName(QStringLiteral("QUANTIDADE_UND")).asFloat(), 4)) {
            ui::dialogs().error(QStringLiteral("Quantidade do Lote não pode ser maior que a Quantidade da Nota !"));
            throw db::Abort();
        }
    }
}

// Leaving a column is what posts a row in the grid. NUMERO_LOTE_FABRICA and REFERENCIA2 post
// whatever is there and leave the verdict to AntesDeGravar, while QUANTIDADE and DATA_VALIDADE
// post only a complete row.
void LoteValidadeItem::DBGrid2ColExit(ui::GridColumn& coluna)
{
    db::Query& q = d->Q_LoteValidade;
    if (!q.active() || q.isEmpty())
        throw db::Abort();   // nothing to leave
    const QString campo = coluna.fieldName;
    if (campo == QLatin1String("NUMERO_LOTE_FABRICA") || campo == QLatin1String("REFERENCIA2")) {
        // A row appended in the grid without a product goes again.
        if (platform::db::isBlank(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).value())) {
            // A row still being inserted was never stored, so cancelling is enough; an existing
            // one has to be removed, which also applies the deletion through afterDelete.
            if (q.state() == db::DatasetState::Insert)
                q.cancel();
            else
                q.remove();
            throw db::Abort();
        }
        if (q.isEditing())
            q.post();
    } else if ((campo == QLatin1String("QUANTIDADE") || campo == QLatin1String("DATA_VALIDADE"))
               && q.state() == db::DatasetState::Edit) {
        // An incomplete row stays in edit without a message: with quantity 5 typed and no date
        // yet, the user can go on to the date column undisturbed.
        if (!db::isNull(q.fieldByName(QStringLiteral("DATA_VALIDADE")).value())
            && q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat() != 0
            && !platform::db::isBlank(q.fieldByName(QStringLiteral("NUMERO_LOTE_FABRICA")).value()))
            q.post();
    }
}

// Sends the posted row to the database. A row without a product is removed instead, and the abort
// keeps the caller from going on as if it had been stored.
void LoteValidadeItem::DepoisDeGravar()
{
    db::Query& q = d->Q_LoteValidade;
    if (platform::db::isBlank(q.fieldByName(QStringLiteral("CODIGO_PRODUTO")).value())) {
        q.remove();
        throw db::Abort();
    }
    // Has to come before AbreTotal, which sums the stored rows and would otherwise show the total
    // from before this change.
    q.applyUpdates();
    q.commitUpdates();
    AbreTotal();
}

// Tells whether the item may be closed as far as its batches go. Items that do not work with
// batches pass without a check; for the others the stored total must equal QUANTIDADE_UND.
bool LoteValidadeItem::Fecha()
{
    if (!Disponivel())
        return true;
    db::Dataset& item = m_janela.Item();
    if (Total() != item.fieldByName(QStringLiteral("QUANTIDADE_UND")).asFloat()) {
        ui::dialogs().error(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"));
        // The item goes back into edit so that the user can correct its quantity or its batches
        // after the refusal.
        if (!item.isEditing())
            item.edit();
        return false;
    }
    if (d->Q_LoteValidade.isEditing())
        d->Q_LoteValidade.post();
    // Clears batches left at quantity 0, such as one added and never completed. They count for
    // nothing in the total, so the comparison above still holds.
    db::mainConnection().execute(QStringLiteral("DELETE FROM KORVA_MAT.LOTE_VALIDADE WHERE QUANTIDADE = 0"
                                     " AND SEQUENCIAL_ITEM_ENTRADA = :1"),
                      {item.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value()});
    return true;
}
