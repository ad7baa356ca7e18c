/*
 * Splits the value of one invoice item into rows, each charged to an account and, where given, a
 * cost object, an asset or a maintenance order. The constructor wires the window's list query, its
 * write statements and row events, then builds the tab's buttons and grid. The add, change and
 * expense buttons first store the item through GravaItemAntes, because the totals are read from
 * the database, and then hand over to a dialog. Posting a row runs AntesDeGravar, which refuses it
 * by throwing db::Abort. AbreLista and AbreTotal reread the rows and the balance with the item's
 * current keys.
 */
#include "invoice_items/DistribuicaoItem.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "incoming_invoice/NotaEntradaContasReferenciadas.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"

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
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <tuple>

using namespace platform;

namespace {


// Cents as the machine holds the value, halves to the even neighbour.
double centavos(double v) { return text::roundHalfEvenBinary(v, 2); }

// The rows of one item, found by invoice, material and warehouse together. The join to EMPENHO is
// an inner one, so a row whose account is not in that table is not listed, while the cost object,
// the asset and both kinds of order may be absent. NUM_OS_SERVICO shows the fleet order when there
// is one, else the industrial order, so the grid needs one column for both.
const char* const sqlLista =
    "SELECT /*PRG #1757*/ O.ID_OBJETO_CUSTO_ITEM_ENTRADA, O.SEQUENCIAL_NOTA_ENTRADA, O.CODIGO_MATERIAL,"
    " O.CODIGO_ALMOXARIFADO, O.CODIGO_OBJETO_CUSTO, O.CODIGO_EMPENHO, O.VALOR, O.ID_BEM, O.QUANTIDADE_COMBUSTIVEL,"
    " O.KM_ATUAL, O.NUM_OS_MANUTENCAO_INDUSTRIAL, O.NUM_OS_FROTAS, O.QUANTIDADE_OS_MANUTENCAO,"
    " OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, E.DESCRICAO DESCRICAO_EMPENHO, B.CODIGO_BEM, B.DESCRICAO DESCRICAO_BEM,"
    " CAST(SUBSTR(NVL(TO_CHAR(FO.DATA_ABERTURA, 'DD/MM/YYYY'), MO.DESCRICAO_ORDEM_SERVICO), 1, 255) AS VARCHAR2(255))"
    "   DESC_ORDEM_SERVICO,"
    " NVL(O.NUM_OS_FROTAS, O.NUM_OS_MANUTENCAO_INDUSTRIAL) NUM_OS_SERVICO"
    " FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
    " JOIN KORVA_GER.EMPENHO E ON E.CODIGO_EMPENHO = O.CODIGO_EMPENHO"
    " LEFT JOIN KORVA_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
    " LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = O.ID_BEM"
    " LEFT JOIN KORVA_FRO.ORDEM_SERVICO FO ON FO.SEQUENCIAL_ORDEM_SERVICO = O.NUM_OS_FROTAS"
    " LEFT JOIN KORVA_MAN.ORDEM_SERVICO MO ON MO.SEQUENCIAL_ORDEM_SERVICO = O.NUM_OS_MANUTENCAO_INDUSTRIAL"
    " WHERE O.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND O.CODIGO_MATERIAL = :CODIGO_MATERIAL"
    "   AND O.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO ORDER BY O.ID_OBJETO_CUSTO_ITEM_ENTRADA";

// The stored item's totals. What is left to distribute: the item's total, expenses and
// freight, less its share of the invoice discount when the invoice (not its items) carries
// a discount, less what the rows of the invoice and material hold.
const char* const sqlTotal =
    "SELECT /*PRG #1757*/ Y.VALOR_DISTRIBUIDO, Y.VALOR_TOTAL, Y.VALOR_MERCADORIA,"
    " NVL(ROUND(Y.BRUTO - CASE WHEN Y.TAXA <> 0 THEN Y.PARTE ELSE 0 END, 2) - Y.VALOR_DISTRIBUIDO, 0) A_DISTRIBUIR"
    " FROM (SELECT X.*,"
    "   CASE WHEN X.DESCONTO_ITENS > 0 OR X.TP = 0 OR NVL(X.DESCONTOS, 0) = 0 THEN 0 ELSE X.DESCONTOS * 100 / X.TP END TAXA,"
    "   CASE WHEN X.DESCONTO_ITENS > 0 OR X.TP = 0 THEN 0"
    "        ELSE ROUND(NVL(X.DESCONTOS, 0) * (X.VALOR_MERCADORIA * 100 / X.TP) / 100, 2) END PARTE"
    "   FROM (SELECT NVL((SELECT SUM(O.VALOR) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA O"
    "                     WHERE O.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
    "                       AND O.CODIGO_MATERIAL = I.CODIGO_MATERIAL), 0) VALOR_DISTRIBUIDO,"
    "         NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) VALOR_TOTAL, NVL(I.VALOR_MERCADORIA, 0) VALOR_MERCADORIA,"
    "         NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) + NVL(I.VALOR_FRETE, 0) BRUTO,"
    "         NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0) TP, N.DESCONTOS,"
    "         NVL((SELECT SUM(NVL(D.VALOR_DESCONTO_ITEM, 0)) FROM KORVA_MAT.ITEM_ENTRADA D"
    "              WHERE D.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND D.CODIGO_MATERIAL <> :MATERIAL), 0)"
    "           + NVL(:VALOR_DESCONTO, 0) DESCONTO_ITENS"
    "         FROM KORVA_MAT.ITEM_ENTRADA I JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA"
    "         WHERE I.CODIGO_MATERIAL = :MATERIAL AND I.SEQUENCIAL_NOTA_ENTRADA = :NOTA_ENTRADA"
    "         ORDER BY I.SEQUENCIAL_ITEM_ENTRADA) X) Y";

// The industrial maintenance orders behind the invoice's purchase orders: the orders of the
// purchase requests gathered by the purchase processes that gave the orders delivered on the
// invoice; :OS 0 lists them all, another number only that order.
const char* const sqlOrdensServicoIndustrial =
    "SELECT DISTINCT /*PRG #1757*/ S.SEQUENCIAL_ORDEM_SERVICO FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE E"
    " JOIN KORVA_MAT.ORDEM_COMPRA OC ON OC.NUMERO_ORDEM_COMPRA = E.NUMERO_ORDEM_COMPRA"
    " JOIN KORVA_MAT.PROCESSO_COMPRA P ON P.ANO_PROCESSO = OC.ANO_PROCESSO AND P.NUMERO_PROCESSO = OC.NUMERO_PROCESSO"
    " JOIN KORVA_MAT.SOLICITACAO_COMPRA S ON S.ANO_PROCESSO = P.ANO_PROCESSO AND S.NUMERO_PROCESSO = P.NUMERO_PROCESSO"
    " WHERE E.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND S.SEQUENCIAL_ORDEM_SERVICO IS NOT NULL"
    "   AND (:OS = 0 OR S.SEQUENCIAL_ORDEM_SERVICO = :OS)"
    " ORDER BY S.SEQUENCIAL_ORDEM_SERVICO";

} // namespace

// Members are destroyed in reverse order of declaration, so the dialog in detalhe, declared last,
// goes before the queries and data sources it can reach. Keep it last when adding members.
struct DistribuicaoItem::Private {
    db::UpdateSql UPD_Objeto_Custo_Empenho;
    db::DataSource DS_Objeto_Custo_Empenho;
    db::Query Q_Total_Custo;
    db::DataSource DS_Total_Custo{&Q_Total_Custo};
    db::Query Q_VerificaOrdemServicoIndustrial;
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo> detalhe;
};

// Takes over the window's list query instead of owning one, so the rows shown here and those the
// window handles are the same dataset. The row events and the button connections capture this, so
// the object has to live as long as they can fire.
DistribuicaoItem::DistribuicaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : m_janela(janela), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    db::Query& q = m_janela.Q_Objeto_Custo_Empenho();
    q.sql().clear();
    q.sql().add(QString::fromLatin1(sqlLista));
    // The list joins several tables, so the writes do not follow from its SELECT: they are the
    // three statements built below, which touch OBJETO_CUSTO_ITEM_ENTRADA alone.
    q.setCachedUpdates(true);
    q.setUpdateObject(&d->UPD_Objeto_Custo_Empenho);
    // The table's own columns, without the descriptions that sqlLista joins in. This one array
    // feeds both INSERT and UPDATE: VALOR becomes ":VALOR" in the first and "VALOR = :VALOR" in
    // the second. A new stored column must be added here and to sqlLista, since the parameters
    // carry the names of the list's fields.
    static const char* const colunas[] = {
        "ID_OBJETO_CUSTO_ITEM_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO",
        "CODIGO_OBJETO_CUSTO", "CODIGO_EMPENHO", "VALOR", "ID_BEM", "QUANTIDADE_COMBUSTIVEL", "KM_ATUAL",
        "NUM_OS_MANUTENCAO_INDUSTRIAL", "NUM_OS_FROTAS", "QUANTIDADE_OS_MANUTENCAO"};
    QStringList nomes, valores, atribuicoes;
    for (const char* c : colunas) {
        const QString n = QString::fromLatin1(c);
        nomes << n;
        valores << QStringLiteral(":") + n;
        atribuicoes << n + QStringLiteral(" = :") + n;
    }
    d->UPD_Objeto_Custo_Empenho.insertSQL().add(
        QStringLiteral("INSERT /*PRG #1757*/ INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (%1) VALUES (%2)")
            .arg(nomes.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // The key has two parameters here: the plain one belongs to the SET list built from the array,
    // the OLD_ one finds the row.
    d->UPD_Objeto_Custo_Empenho.modifySQL().add(
        QStringLiteral("UPDATE /*PRG #1757*/ KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET %1"
                       " WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA")
            .arg(atribuicoes.join(QStringLiteral(", "))));
    d->UPD_Objeto_Custo_Empenho.deleteSQL().add(QStringLiteral(
        "DELETE /*PRG #1757*/ FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
        " WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :OLD_ID_OBJETO_CUSTO_ITEM_ENTRADA"));
    d->DS_Objeto_Custo_Empenho.setDataset(&q);
    d->Q_Total_Custo.sql().add(QString::fromLatin1(sqlTotal));
    d->Q_VerificaOrdemServicoIndustrial.sql().add(QString::fromLatin1(sqlOrdensServicoIndustrial));

    // Prepares a new row before the dialog shows it. The key comes from the sequence at once, not
    // at the post, so AntesDeGravar can already use it to leave the row out of the sum of the
    // others.
    q.afterInsert = [this](db::Dataset& ds) {
        db::Dataset& item = m_janela.Item();
        ds.fieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"))
            .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.sq_objeto_custo_item_entrada")));
        // The suggested value is the balance left by the last AbreTotal, so that has to run before
        // the insertion; with the totals closed or empty the row starts at 0.
        db::Query& t = d->Q_Total_Custo;
        ds.fieldByName(QStringLiteral("VALOR"))
            .setValue(t.active() && !t.isEmpty() ? t.fieldByName(QStringLiteral("A_DISTRIBUIR")).value() : QVariant(0));
        // These are the three keys AbreLista filters by. Copying them from the item makes the new
        // row appear in the same list when it is reopened.
        for (const char* c : {"CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO", "SEQUENCIAL_NOTA_ENTRADA"})
            ds.fieldByName(QString::fromLatin1(c)).setValue(item.fieldByName(QString::fromLatin1(c)).value());
    };
    // The checks throw db::Abort from inside this event, which keeps the row from being posted.
    q.beforePost = [this](db::Dataset&) { AntesDeGravar(); };
    // A row made from a trip expense gives the expense back, inside the deletion's transaction.
    q.beforeDelete = [](db::Dataset& ds) {
        // The block has no COMMIT, unlike the package calls further down: if the deletion is
        // rolled back, the expense gets its link to the row back too. The link must go first,
        // while the row's key can still be read.
        db::mainConnection().execute(QStringLiteral("BEGIN UPDATE KORVA_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = NULL"
                                         " WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :1; END;"),
                          {ds.fieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).value().toString()});
    };

    TabSheet* aba = m_janela.component<platform::ui::TabSheet>("TS_DistribuicaoFinanceira");
    auto* barra = new QHBoxLayout;
    b_add_obj_custo_empenho = new SpeedButton(aba, QStringLiteral("b_add_obj_custo_empenho"), QStringLiteral("Adiciona"));
    b_modify_obj_custo_empenho = new SpeedButton(aba, QStringLiteral("b_modify_obj_custo_empenho"), QStringLiteral("Modifica"));
    b_exc_obj_custo_empenho = new SpeedButton(aba, QStringLiteral("b_exc_obj_custo_empenho"), QStringLiteral("Exclui   "));
    btnDespesa = new SpeedButton(aba, QStringLiteral("btnDespesa"), QStringLiteral("Despesa"));
    for (SpeedButton* b : {b_add_obj_custo_empenho, b_modify_obj_custo_empenho, b_exc_obj_custo_empenho, btnDespesa})
        barra->addWidget(b);
    barra->addSpacing(20);
    barra->addWidget(new Label(aba, QString(), QStringLiteral("Tabela")));
    Edit2 = new Edit(aba, QStringLiteral("Edit2"));
    Edit2->setFixedWidth(70);
    SpeedButton1 = new SpeedButton(aba, QStringLiteral("SpeedButton1"), QStringLiteral("..."));
    SpeedButton2 = new SpeedButton(aba, QStringLiteral("SpeedButton2"), QStringLiteral("Incluir"));
    Label29 = new Label(aba, QStringLiteral("Label29"), QString());
    for (QWidget* w : {static_cast<QWidget*>(Edit2), static_cast<QWidget*>(SpeedButton1),
                       static_cast<QWidget*>(SpeedButton2), static_cast<QWidget*>(Label29)})
        barra->addWidget(w);
    barra->addStretch();
    // The cast is unchecked, so the tab must come with a box layout already set; the button bar
    // goes in first and the grid below it.
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    Grid* g = cxGridDistribuicaoDBTableView1 = new Grid(aba, QStringLiteral("cxGridDistribuicaoDBTableView1"));
    g->setDataSource(&d->DS_Objeto_Custo_Empenho);
    struct Coluna {
        const char* campo;
        const char* titulo;
        const char* formato;
        bool visivel;
    };
    // The last four columns start hidden. TabSheet2Show switches them on in pairs, by field name,
    // according to the invoice's category and the material, so a renamed field has to change there
    // as well.
    constexpr Coluna grade[] = {{"CODIGO_OBJETO_CUSTO", "Objeto Custo", "", true},
                                {"DESCRICAO_OBJETO_CUSTO", "Descrição", "", true},
                                {"CODIGO_EMPENHO", "Empenho", "", true},
                                {"DESCRICAO_EMPENHO", "Descrição", "", true},
                                {"CODIGO_BEM", "Bem", "", true},
                                {"VALOR", "Valor", ",0.00", true},
                                {"QUANTIDADE_COMBUSTIVEL", "Qtde. Comb", "##,###,##0.00", false},
                                {"KM_ATUAL", "Km Atual", "##,###,##0", false},
                                {"NUM_OS_SERVICO", "OS", "", false},
                                {"QUANTIDADE_OS_MANUTENCAO", "Qtde. OS", "###,###,##0.00", false}};
    for (const Coluna& c : grade) {
        // Titles carry accents and are read as UTF-8; the field names and formats are plain ASCII,
        // for which Latin-1 is enough.
        GridColumn* col = g->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        col->displayFormat = QString::fromLatin1(c.formato);
        col->visible = c.visivel;
        // The footer adds up the listed rows, so rows of 100.00 and 50.50 show a total of 150.50
        // under the column.
        if (QLatin1String(c.campo) == QLatin1String("VALOR"))
            col->footer = {GridSummary::Sum, QStringLiteral(",0.00")};
    }
    AlinhaValoresDaGrade(*g);
    // Values are not typed into the grid: changes go through the dialog, which a double click
    // opens just as the Modifica button does.
    g->setReadOnly(true);
    aba->layout()->addWidget(g);
    g->onDblClick = [this] { ui::firewall([&] { b_modify_obj_custo_empenhoClick(); }); };
    // The grid's menu presses the buttons, so it acts exactly while they are enabled.
    PopupMenu2 = MenuJanela(&m_janela, QStringLiteral("PopupMenu2"));
    g->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Ties each menu entry to its key and to the button it presses. The first element is the
    // address of the member that receives the created entry, filled at the end of the loop.
    const std::tuple<MenuItem**, const char*, const char*, QKeySequence, SpeedButton*> menu[] = {
        {&Adiciona1, "Adiciona1", "Adiciona", QKeySequence(Qt::Key_Insert), b_add_obj_custo_empenho},
        {&Modifica1, "Modifica1", "Modifica", QKeySequence(Qt::ALT | Qt::Key_Return), b_modify_obj_custo_empenho},
        {&Exclui1, "Exclui1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_exc_obj_custo_empenho},
        {&Despesa1, "Despesa1", "Despesa", QKeySequence(), btnDespesa}};
    for (const auto& [destino, nome, titulo, tecla, botao] : menu) {
        MenuItem* m = ItemMenu(&m_janela, PopupMenu2, QString::fromLatin1(nome), QString::fromLatin1(titulo), tecla);
        // The action moves from the window to the grid, and its shortcut then works while the grid
        // or a child of it has the focus. Left on the window, Insert or Ctrl+Delete would also act
        // while the user is typing in one of the item's other fields.
        m_janela.removeAction(m);
        g->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A plain copy, because a C++17 lambda cannot capture a structured binding.
        SpeedButton* b = botao;
        // QAbstractButton::click() does nothing on a disabled button, so the menu needs no
        // enabling logic of its own. The button is also the connection's context object, which
        // ends the connection when the button is destroyed.
        QObject::connect(m, &QAction::triggered, b, [b] { b->click(); });
        *destino = m;
    }
    // The handlers leave by throwing db::Abort or db::Error, and Qt does not support exceptions
    // passing through its signal delivery, so each call runs inside ui::firewall. A new button
    // should be connected through this helper too.
    const auto clique = [this](QAbstractButton* b, void (DistribuicaoItem::*f)()) {
        QObject::connect(b, &QAbstractButton::clicked, b, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(b_add_obj_custo_empenho, &DistribuicaoItem::b_add_obj_custo_empenhoClick);
    clique(b_modify_obj_custo_empenho, &DistribuicaoItem::b_modify_obj_custo_empenhoClick);
    clique(b_exc_obj_custo_empenho, &DistribuicaoItem::b_exc_obj_custo_empenhoClick);
    clique(SpeedButton1, &DistribuicaoItem::SpeedButton1Click);
    clique(SpeedButton2, &DistribuicaoItem::SpeedButton2Click);
    clique(btnDespesa, &DistribuicaoItem::btnDespesaClick);
    // Qt emits editingFinished on Return and when the edit loses the focus, so the table's
    // description is looked up in both cases.
    QObject::connect(Edit2, &QLineEdit::editingFinished, Edit2, [this] { ui::firewall([&] { Edit2Exit(); }); });
    ui::connectSearchKey(Edit2, SpeedButton1);   // F3 searches the tables
    // Built last because it receives this object: by now the list query, its data source, the
    // totals and the controls are ready.
    d->detalhe = std::make_unique<TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo>(nullptr, m_janela, *this);
}

// Defined here because deleting through the unique_ptr needs the complete Private, which this
// source defines.
DistribuicaoItem::~DistribuicaoItem() = default;

db::Query& DistribuicaoItem::Q_Objeto_Custo_Empenho() { return m_janela.Q_Objeto_Custo_Empenho(); }
db::DataSource* DistribuicaoItem::DS_Objeto_Custo_Empenho() { return &d->DS_Objeto_Custo_Empenho; }
db::Query& DistribuicaoItem::Q_Total_Custo() { return d->Q_Total_Custo; }
TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& DistribuicaoItem::Detalhe() const { return *d->detalhe; }

// Closes the list, binds the item's present keys and opens it again. Call it after anything that
// writes rows straight into the table, as the apportionment package and the expense dialog do,
// since the open dataset does not see those rows by itself.
void DistribuicaoItem::AbreLista()
{
    db::Dataset& item = m_janela.Item();
    db::Query& q = Q_Objeto_Custo_Empenho();
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setValue(item.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    q.paramByName(QStringLiteral("CODIGO_MATERIAL")).setValue(item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
    q.paramByName(QStringLiteral("CODIGO_ALMOXARIFADO")).setValue(item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value());
    q.open();
}

// Recomputes the balance that sqlTotal describes. With invoice products of 1000, an invoice
// discount of 50 and an item of 200 with expenses of 10 and freight of 5, the item's share of the
// discount is 50 * 20 / 100 = 10. Of 215 - 10 = 205, rows holding 105 leave 100 to distribute. Any
// item discount above zero on the invoice makes the share 0, and the balance would be 110.
void DistribuicaoItem::AbreTotal()
{
    db::Dataset& item = m_janela.Item();
    db::Query& t = d->Q_Total_Custo;
    t.close();
    // The discount of this item comes from the row being edited, while those of the other
    // materials are summed from the database. The remaining amounts are the stored ones, so the
    // item should be stored before this runs.
    t.paramByName(QStringLiteral("VALOR_DESCONTO")).setAsFloat(item.fieldByName(QStringLiteral("VALOR_DESCONTO_ITEM")).asFloat());
    t.paramByName(QStringLiteral("MATERIAL")).setValue(item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value());
    t.paramByName(QStringLiteral("NOTA_ENTRADA")).setValue(item.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    t.open();
}

// Reopens the one shared query and returns a reference to it, so a second call replaces the rows
// an earlier caller is still holding. An order number narrows the result to that order, and an
// empty result then means it is not among the invoice's.
db::Query& DistribuicaoItem::AbreOrdensServicoIndustrial(double ordem)
{
    db::Query& q = d->Q_VerificaOrdemServicoIndustrial;
    q.close();
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    q.paramByName(QStringLiteral("OS")).setAsFloat(ordem);
    q.open();
    return q;
}

db::Query& DistribuicaoItem::Q_VerificaOrdemServicoIndustrial() { return d->Q_VerificaOrdemServicoIndustrial; }

// Compares the material's family and group, both at once, with the fuel family and group in the
// fleet parameters of the invoice's company. A material not yet typed matches nothing, as an SQL
// comparison with null is not true, and the answer is false.
bool DistribuicaoItem::MaterialFamiliaCombustivel() const
{
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_MAT.MATERIAL M JOIN KORVA_FRO.PARAMETRO_EMPRESA P"
                                      " ON P.CODIGO_FAMILIA_COMBUSTIVEL = M.CODIGO_FAMILIA AND P.CODIGO_GRUPO_COMBUSTIVEL = M.CODIGO_GRUPO"
                                      " WHERE M.CODIGO_MATERIAL = :1 AND P.CODIGO_EMPRESA = :2"),
                       {m_janela.Item().fieldByName(QStringLiteral("CODIGO_MATERIAL")).value(),
                        m_janela.Nota().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()})
               .toInt()
           > 0;
}

// Tells whether the current row came from a trip expense, by the same link that beforeDelete
// clears. With the list closed or empty there is no current row, and the answer is false without a
// query.
bool DistribuicaoItem::LinhaDeDespesa()
{
    db::Query& q = Q_Objeto_Custo_Empenho();
    if (!q.active() || q.isEmpty())
        return false;
    return db::mainConnection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.CTE_VIAGEM_DESPESA WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = :1"),
                       {q.fieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).value()})
               .toInt()
           > 0;
}

// Refreshes the tab when it is shown: rows, balance, the optional columns and the lock on the
// material. The lock comes after AbreLista because it depends on whether the list is empty.
void DistribuicaoItem::TabSheet2Show()
{
    AbreLista();
    AbreTotal();
    // The category is reached through the stored invoice, and an unset flag counts as 0. The
    // material's family is looked up below just when the flag is 1, which saves a query for the
    // other categories.
    const QVariant informarEquipamento = db::mainConnection().scalar(
        QStringLiteral("SELECT NVL(C.INFORMAR_EQUIPAMENTO_ITEM, 0) FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C"
                       " JOIN KORVA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
                       " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"),
        {m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value()});
    // Fuel and odometer belong to a fuel of a category that asks for the vehicle; the orders
    // to an invoice that demands maintenance orders.
    const bool frotas = informarEquipamento.toInt() == 1 && MaterialFamiliaCombustivel();
    const bool ordens = m_janela.Nota().fieldByName(QStringLiteral("EXIGE_OS_MNT_APLICACAO_DIRETA")).asInteger() == 1;
    for (const char* c : {"QUANTIDADE_COMBUSTIVEL", "KM_ATUAL"})
        cxGridDistribuicaoDBTableView1->column(QString::fromLatin1(c))->visible = frotas;
    for (const char* c : {"NUM_OS_SERVICO", "QUANTIDADE_OS_MANUTENCAO"})
        cxGridDistribuicaoDBTableView1->column(QString::fromLatin1(c))->visible = ordens;
    // Setting visible changes the column's description; this call, after both loops, makes the
    // grid take it in once.
    cxGridDistribuicaoDBTableView1->columnsChanged();
    LiberaMaterial();
}

// Lets the material be changed while the item has no rows or is still being inserted. The rows
// carry the material's code, so changing it under existing rows would drop them out of the list. A
// closed list does not count as empty: an existing item then stays locked.
void DistribuicaoItem::LiberaMaterial()
{
    const bool semLinhas = Q_Objeto_Custo_Empenho().active() && Q_Objeto_Custo_Empenho().isEmpty();
    m_janela.component<platform::ui::DBEdit>("DBEdit1")->setEnabled(semLinhas || m_janela.Item().state() == db::DatasetState::Insert);
    m_janela.component<platform::ui::SpeedButton>("b_fornecedor")->setEnabled(m_janela.component<platform::ui::DBEdit>("DBEdit1")->isEnabled());
}

// Stores the item and leaves it in edit mode, so that the totals and the database packages see
// what is on the screen and the user can go on typing. For the duration of the store the item's
// beforePost is replaced by one that calls the window's BeforePostItemEntrada, if set. When Grava
// throws, the caller stops there, before touching any row.
void DistribuicaoItem::GravaItemAntes()
{
    db::Dataset& item = m_janela.Item();
    if (!item.isEditing())
        item.edit();
    // A copy, not a reference, because the next statement overwrites the event.
    const db::Dataset::Event eventoBefore = item.beforePost;
    item.beforePost = [this](db::Dataset&) {
        if (m_janela.BeforePostItemEntrada)
            m_janela.BeforePostItemEntrada();
    };
    try {
        m_janela.Grava();
    } catch (...) {
        // The previous event has to return on this path as well; otherwise later posts of the item
        // would keep running the replacement. The exception then goes on to the caller.
        item.beforePost = eventoBefore;
        if (!item.isEditing())
            item.edit();
        throw;
    }
    item.beforePost = eventoBefore;
    // Grava may leave the item out of edit mode, and callers go on writing to it or showing it as
    // editable.
    if (!item.isEditing())
        item.edit();
}

// Adds a row in a fixed order: check the warehouse, store the item, read the balance, check the
// invoice, then open the dialog. The balance must be read after the store and before NovoRegistro,
// since it both decides whether a row may be added and becomes the suggested value.
void DistribuicaoItem::b_add_obj_custo_empenhoClick()
{
    if (!b_add_obj_custo_empenho->isEnabled())
        return;
    db::Dataset& item = m_janela.Item();
    // An item without a warehouse skips this check. An empty name from ValidaAlmoxarifado means
    // the warehouse does not serve the material in this company: the focus goes to the material,
    // direct application is switched off and nothing is stored.
    if (item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() > 0) {
        const QString nome = m_janela.Itens().ValidaAlmoxarifado(
            item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
            m_janela.Nota().fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat(),
            item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat());
        if (nome.isEmpty()) {
            if (ui::canFocus(m_janela.component<platform::ui::DBEdit>("DBEdit1")))
                m_janela.component<platform::ui::DBEdit>("DBEdit1")->setFocus();
            if (item.isEditing())
                item.fieldByName(QStringLiteral("APLICACAO_DIRETA")).setAsFloat(0);
            throw db::Abort();
        }
    }
    GravaItemAntes();
    AbreTotal();
    // Both conditions are needed. An item of 100 with rows of 100 has nothing left and is refused,
    // while an item worth 0 with no rows has the same zero balance and may still get its first
    // row.
    if (d->Q_Total_Custo.fieldByName(QStringLiteral("A_DISTRIBUIR")).asFloat() == 0
        && d->Q_Total_Custo.fieldByName(QStringLiteral("VALOR_DISTRIBUIDO")).asFloat() > 0) {
        ui::dialogs().warning(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"));
        throw db::Abort();
    }
    m_janela.ValidaNotaAlmoxarifado();
    // Opens the list if the tab has not done it yet, because NovoRegistro inserts into this
    // dataset.
    if (!Q_Objeto_Custo_Empenho().active())
        AbreLista();
    d->detalhe->NovoRegistro(Q_Objeto_Custo_Empenho());
    LiberaMaterial();
}

void DistribuicaoItem::b_modify_obj_custo_empenhoClick()
{
    // The grid's double click calls this method directly, without passing through the button, so
    // the disabled state has to be tested here.
    if (!b_modify_obj_custo_empenho->isEnabled())
        return;
    GravaItemAntes();
    db::Query& q = Q_Objeto_Custo_Empenho();
    // Tested again because storing the item runs the window's own code in between, and the dialog
    // needs a current row to edit.
    if (b_modify_obj_custo_empenho->isEnabled() && q.active() && !q.isEmpty())
        d->detalhe->AlteraRegistro(q);
}

// Unlike adding and changing, this does not store the item first. Deleting the last row empties
// the list, and LiberaMaterial then unlocks the material.
void DistribuicaoItem::b_exc_obj_custo_empenhoClick()
{
    db::Query& q = Q_Objeto_Custo_Empenho();
    if (!b_exc_obj_custo_empenho->isEnabled() || !q.active() || q.isEmpty())
        return;
    d->detalhe->ExcluiRegistro(q);
    LiberaMaterial();
}

void DistribuicaoItem::SpeedButton1Click()
{
    Edit2->setFocus();
    const QVariant tabela = F_PesquisaGlobal2->Open(
        QStringLiteral("SELECT /*PRG #1757*/ ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" FROM KORVA_GER.TABELA_RATEIO"), 1,
        2, 0, pgStyle::pgWordSearch);
    // A null result means no table was chosen, and the code already typed stays.
    if (db::isNull(tabela))
        return;
    // QLineEdit::setText does not emit editingFinished, so the description has to be looked up by
    // an explicit call.
    Edit2->setText(tabela.toString());
    Edit2Exit();
}

// Puts the table's description in Label29, the text SpeedButton2Click quotes when it asks for
// confirmation.
void DistribuicaoItem::Edit2Exit()
{
    if (Edit2->text().trimmed().isEmpty())
        return;
    Label29->setText(BuscaValor(QStringLiteral("KORVA_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"),
                                QStringLiteral("ID_TABELA_RATEIO"), QString(), Edit2->text().trimmed())
                         .toString());
}

// Creates the item's rows from an apportionment table. The item is stored first because the
// package gets just its keys and works in the database.
void DistribuicaoItem::SpeedButton2Click()
{
    GravaItemAntes();
    if (Edit2->text().trimmed().isEmpty())
        return;
    if (ui::dialogs().confirm(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + Label29->text()
                              + QStringLiteral("?"))
        != ui::ModalResult::Yes)
        return;
    bool ok = false;
    const double tabela = Edit2->text().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok)
        throw db::Error(QStringLiteral("'%1' não é um valor numérico válido").arg(Edit2->text()));
    db::Dataset& item = m_janela.Item();
    // The values follow the order of the placeholders. The COMMIT inside the block makes the new
    // rows permanent at once, together with anything else pending in the same transaction, so
    // cancelling the item afterwards does not remove them.
    db::mainConnection().execute(QStringLiteral("BEGIN /*PRG #1757*/ korva_ger.pkg_tabela_rateio_item.incluir_distribuicao_entrada("
                                     ":p_id_tabela_rateio, :p_codigo_almoxarifado, :p_codigo_material,"
                                     " :p_sequencial_nota_entrada); COMMIT; END;"),
                      {tabela, item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value(),
                       item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value(),
                       item.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value()});
    AbreLista();
    LiberaMaterial();
}

// Has the database adjust the rows after the item's discount or expenses change. The caller must
// take both previous amounts before changing the item, because the store below replaces them; the
// new amounts are read from the item itself. This block commits too, and the list is reopened to
// show the adjusted values.
void DistribuicaoItem::AtualizarDistribuicaoFinanceira(double descontoAnterior, double despesasAnteriores)
{
    GravaItemAntes();
    db::Dataset& item = m_janela.Item();
    db::mainConnection().execute(QStringLiteral("BEGIN /*PRG #1757*/ korva_mat.pkg_item_entrada.atualizar_distribuicao_financ("
                                     ":1, :2, :3, :4, :5); COMMIT; END;"),
                      {item.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value(), descontoAnterior,
                       despesasAnteriores, item.fieldByName(QStringLiteral("DESCONTO_NOTA")).asFloat(),
                       item.fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).asFloat()});
    AbreLista();
}

void DistribuicaoItem::btnDespesaClick()
{
    if (!btnDespesa->isEnabled())
        return;
    GravaItemAntes();
    // The rows show what the dialog charged, also when it failed half-way.
    const auto reabre = [this] {
        AbreLista();
        AbreTotal();
        LiberaMaterial();
    };
    try {
        TF_Nota_Entrada_Detalhe_Item_Despesa_Novo despesas(nullptr, m_janela);
        // The company and the supplier have to be given before the dialog is shown.
        despesas.Parametros(m_janela.Nota().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value(),
                            m_janela.Nota().fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
        despesas.showModal();
    } catch (...) {
        // By the time the handler runs, the dialog, local to the try block, has been destroyed, so
        // the reload cannot disturb it.
        reabre();
        throw;
    }
    reabre();
}

// Checks the row about to be posted, in this order: balance, asset, account, fuel, maintenance
// order. The first failure shows its message and throws db::Abort, so the later checks do not run.
// It also changes the row: it fills ID_BEM from the typed code and may clear the cost object.
void DistribuicaoItem::AntesDeGravar()
{
    db::Query& q = Q_Objeto_Custo_Empenho();
    db::Dataset& item = m_janela.Item();
    const auto valorItem = [&](const char* c) { return item.fieldByName(QString::fromLatin1(c)).asFloat(); };
    const auto campo = [&](const char* c) -> db::Field& { return q.fieldByName(QString::fromLatin1(c)); };
    // The item's other rows and this one stay within the item's value
    const double outras = db::mainConnection()
                              .scalar(QStringLiteral("SELECT NVL(SUM(VALOR), 0) FROM KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA"
                                                     " WHERE CODIGO_MATERIAL = :1 AND CODIGO_ALMOXARIFADO = :2"
                                                     " AND SEQUENCIAL_NOTA_ENTRADA = :3 AND ID_OBJETO_CUSTO_ITEM_ENTRADA <> :4"),
                                      {campo("CODIGO_MATERIAL").value(), campo("CODIGO_ALMOXARIFADO").value(),
                                       campo("SEQUENCIAL_NOTA_ENTRADA").value(), campo("ID_OBJETO_CUSTO_ITEM_ENTRADA").value()})
                              .toDouble();
    // The amounts come from the item being edited. The row's own key is left out of the other
    // rows' sum, so changing a row does not count its stored value against it. With goods 100,
    // expenses 10, IPI 5, freight 3, ICMS ST 2 and other rows of 70, the balance is 50: a row of
    // 50.00 passes and one of 50.01 is refused.
    const double saldo = centavos(valorItem("VALOR_MERCADORIA") + valorItem("DESPESAS_ACESSORIAS") + valorItem("VALOR_IPI")
                                  + valorItem("VALOR_FRETE") - outras + valorItem("VALOR_ICMS_ST"));
    // Both sides are rounded to cents because binary fractions drift: 1.00 less 0.90 gives
    // 0.0999..., which unrounded would refuse a row of 0.10.
    if (saldo < centavos(campo("VALOR").asFloat())) {
        ui::dialogs().warning(QStringLiteral("Valor maior que saldo a ser Distribuído!!!"));
        throw db::Abort();
    }
    // The asset, where the category asks for one
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo& dlg = *d->detalhe;
    if (dlg.InformarEquipamento()) {
        const QString codigo = campo("CODIGO_BEM").asString().trimmed();
        // The user types CODIGO_BEM but the table stores ID_BEM, so the key is looked up again at
        // each post. An empty code makes it null, which the next check refuses together with a
        // code whose lookup gives null.
        campo("ID_BEM").setValue(codigo.isEmpty() ? QVariant()
                                                  : BuscaValor(QStringLiteral("KORVA_FIS.BEM"), QStringLiteral("ID_BEM"),
                                                               QStringLiteral("CODIGO_BEM"), QString(), codigo));
        if (campo("ID_BEM").isNull()) {
            ui::dialogs().warning(QStringLiteral("É obrigatório a escolha um patrimônio.!"));
            dlg.FocaBem();
            throw db::Abort();
        }
        // A filled DATA_BAIXA marks an asset that was written off, and such an asset takes no more
        // costs.
        if (!db::isNull(db::mainConnection().scalar(QStringLiteral("SELECT DATA_BAIXA FROM KORVA_FIS.BEM WHERE ID_BEM = :1"),
                                         {campo("ID_BEM").value()}))) {
            ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Bem informado já foi baixado. Por favor verifique."));
            throw db::Abort();
        }
        // The cost object may itself belong to an asset. Just the first one by ID_BEM is looked
        // at, and a cost object tied to no asset passes.
        if (!campo("CODIGO_OBJETO_CUSTO").isNull()) {
            auto st = db::mainConnection().prepare(QStringLiteral("SELECT DATA_BAIXA FROM KORVA_FIS.BEM WHERE CODIGO_OBJETO_CUSTO = :1"
                                                       " ORDER BY ID_BEM"));
            st->bind(0, campo("CODIGO_OBJETO_CUSTO").value());
            st->execute();
            if (st->next() && !db::isNull(st->value(0))) {
                ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! O Objeto de Custo informado está vinculado a um Bem"
                                                   " que já foi baixado. Por favor verifique."));
                throw db::Abort();
            }
        }
    }
    // The unified chart of accounts
    if (dlg.plano_contas_unificado() == 1) {
        // Let the dialog examine the account before ObjetosDaConta, EmpresaDaConta and
        // CentroDeCusto are asked about it below.
        dlg.verifica_conta_contabil(campo("CODIGO_EMPENHO").asString());
        const QVariant empresa = m_janela.Nota().fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        const QString conta = campo("CODIGO_EMPENHO").asString().trimmed();
        const int objetos = dlg.ObjetosDaConta();
        // An account with cost objects of its own accepts an active one among them, in the company
        // the dialog gives for the account, which is not read from the invoice here. With none
        // registered, objetos is 0 and the query is skipped.
        if (objetos >= 1
            && db::mainConnection()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                                              " JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO"
                                              " WHERE CO.CONTA = :1 AND CO.CODIGO_OBJETO_CUSTO = :2 AND O.ATIVO = 1"
                                              " AND CO.CODIGO_EMPRESA = :3"),
                               {conta, campo("CODIGO_OBJETO_CUSTO").value(), dlg.EmpresaDaConta()})
                       .toInt()
                   == 0) {
            ui::dialogs().error(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "));
            throw db::Abort();
        }
        // An account that takes no cost centre is stored without a cost object, whatever was
        // typed. This comes after the check above, which needs the typed value.
        if (dlg.CentroDeCusto() == 0)
            campo("CODIGO_OBJETO_CUSTO").clear();
        // The account must be active, of a group of type D or I, without child accounts, and
        // belong to the invoice's company or to one that has it as a branch. ContaAberta is asked
        // only when that query finds the account, because || stops at the first true side. An
        // empty account skips both tests.
        if (!conta.isEmpty()
            && (db::mainConnection()
                       .scalar(QStringLiteral(
                                   "SELECT COUNT(*) FROM KORVA_GER.EMPENHO E"
                                   " JOIN KORVA_GER.GRUPO_EMPENHO G ON G.CODIGO_GRUPO_EMPENHO = E.CODIGO_GRUPO_EMPENHO"
                                   " JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = E.CODIGO_EMPENHO"
                                   // an account without a group (stored before accounts had one) takes any
                                   " AND NVL(CC.CODIGO_GRUPO_EMPENHO, E.CODIGO_GRUPO_EMPENHO) = E.CODIGO_GRUPO_EMPENHO"
                                   " WHERE E.CODIGO_EMPENHO = :1 AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"
                                   " AND G.TIPO IN ('D', 'I')"
                                   " AND (CC.CODIGO_EMPRESA = :2 OR CC.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA"
                                   "      FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :2))"
                                   " AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_EMPRESA, CC.CONTA) = 0"),
                               {conta, empresa})
                           .toInt()
                       == 0
                   // the accounts the invoice's related documents leave open to the item
                   || !nota_entrada::ContaAberta(m_janela.Itens().Editor.referenciada(), conta,
                                                 campo("SEQUENCIAL_NOTA_ENTRADA").value(), campo("CODIGO_MATERIAL").value()))) {
            ui::dialogs().error(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo"
                                               " Financeiro! É necessário configurá-la no cadastro de Plano de Contas! "));
            throw db::Abort();
        }
    }
    // A fuel's quantity and odometer
    if (dlg.MostraFrotas() && (campo("QUANTIDADE_COMBUSTIVEL").asFloat() <= 0 || campo("KM_ATUAL").asFloat() < 1)) {
        // Reached when either value is missing: a quantity of 40 with the odometer at 0 is refused
        // just like a quantity of 0.
        ui::dialogs().warning(QStringLiteral("O Material pertence a um Grupo da Família combustível. \r\n"
                                             "Os campos Quantidade e KM Atual são obrigatórios!"));
        throw db::Abort();
    }
    // The industrial maintenance order the category demands, one of those behind the
    //    invoice's purchase orders when it has any (a closed invoice is left as it is)
    if (dlg.MostraManutencaoIndustrial() && m_janela.Nota().fieldByName(QStringLiteral("SITUACAO")).asString() != u"F") {
        if (campo("NUM_OS_MANUTENCAO_INDUSTRIAL").asFloat() == 0) {
            ui::dialogs().warning(
                QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item!"));
            throw db::Abort();
        }
        if (campo("QUANTIDADE_OS_MANUTENCAO").asFloat() == 0) {
            ui::dialogs().warning(QStringLiteral("Atenção! A categoria exige que seja informada a quantidade executada da ordem"
                                                 " de serviço na distribuição financeira do item!"));
            throw db::Abort();
        }
        // Passing 0 lists all orders linked to the invoice, so an empty result means there are
        // none at all, not that the typed one is wrong.
        db::Query& ordens = AbreOrdensServicoIndustrial(0);
        // With no linked orders any typed number is accepted. With orders 501 and 502 behind the
        // invoice, 502 passes and 503 is refused.
        if (!ordens.isEmpty()
            && !ordens.locate(QStringLiteral("SEQUENCIAL_ORDEM_SERVICO"), campo("NUM_OS_MANUTENCAO_INDUSTRIAL").value())) {
            ui::dialogs().warning(QStringLiteral(
                "Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do item que esteja"
                " relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!"));
            throw db::Abort();
        }
    }
}
