/*
 * Lists a supplier's travel expenses not yet linked to an invoice item, lets the user tick them,
 * and charges the ticked ones to the item being edited. Parametros has to set company and supplier
 * before the window is shown, because FormShow opens the query. Ticks and edited values live in
 * the query's cached updates, and each post recomputes the selected total. btnGravarClick then
 * inserts one cost row per ticked expense and writes its key back to the expense, all in one
 * transaction, and closes the window.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Despesa_Novo.h"
#include "invoice_items/AlinhamentoGrade.h"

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
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"

#include <QComboBox>
#include <QHBoxLayout>

using namespace platform;

namespace {


// The outer SELECT lets a search condition use aliases such as X.DESPESA_VALOR, which a WHERE
// beside the joins could not. The test on CC.CODIGO_EMPRESA in the WHERE drops expenses whose
// account does not exist in the company, although the join is a left one. SELECIONADO is a
// constant 0, so every expense arrives unticked.
const char* const sqlDespesas =
    "SELECT * FROM ("
    " SELECT D.ID_CTE_VIAGEM, D.ID_CTE_VIAGEM_DESPESA, D.ID_OBJETO_CUSTO_ITEM_ENTRADA, D.QUANTIDADE,"
    " D.VALOR DESPESA_VALOR, D.ID_BEM, B.DESCRICAO DESCRICAO_BEM, D.CODIGO_CONTA_CONTABIL, CC.CONTA CONTA_CONTABIL,"
    " CC.DESCRICAO DESCRICAO_CONTA, D.CODIGO_OBJETO_CUSTO, O.DESCRICAO DESCRICAO_OBJ_CUSTO, CAST(0 AS NUMBER(1)) SELECIONADO"
    " FROM KORVA_FIS.CTE_VIAGEM_DESPESA D"
    " LEFT JOIN KORVA_FIS.BEM B ON B.ID_BEM = D.ID_BEM"
    " LEFT JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = D.CODIGO_CONTA_CONTABIL AND CC.CODIGO_EMPRESA = :codigo_empresa"
    " LEFT JOIN KORVA_GER.OBJETO_CUSTO O ON O.CODIGO_OBJETO_CUSTO = D.CODIGO_OBJETO_CUSTO"
    " WHERE D.CODIGO_FORNECEDOR = :codigo_fornecedor AND CC.CODIGO_EMPRESA = :codigo_empresa"
    "   AND D.ID_OBJETO_CUSTO_ITEM_ENTRADA IS NULL) X";

// The caption, field and editability of the grid's columns, band by band.
struct Coluna {
    // Index into the bands the constructor adds, 0 to 4 from left to right; adding or removing a
    // band means renumbering the columns.
    int banda;
    const char* titulo;
    const char* campo;
    bool editavel;
};
// Captions must stay distinct, because the search finds its column by the caption chosen in the
// combo. The order matters too: FormShow preselects index 2, the vehicle code.
constexpr Coluna colunas[] = {
    {0, "Selecionado", "SELECIONADO", true},
    {0, "Viagem", "ID_CTE_VIAGEM", false},
    {1, "Cód. Veiculo", "ID_BEM", false},
    {1, "Descrição Veiculo", "DESCRICAO_BEM", false},
    {2, "Conta", "CONTA_CONTABIL", false},
    {2, "Descrição Conta", "DESCRICAO_CONTA", false},
    {3, "Cód. Obj. Custo", "CODIGO_OBJETO_CUSTO", false},
    {3, "Descrição Objeto Custo", "DESCRICAO_OBJ_CUSTO", false},
    {4, "Valor Despesa", "DESPESA_VALOR", true},
};
// Columns whose search text is taken as typed, in capitals. The others must parse as a number, so
// a new text column left out of this list would refuse letters as invalid.
const char* const textos[] = {"DESCRICAO_BEM", "CONTA_CONTABIL", "DESCRICAO_CONTA", "DESCRICAO_OBJ_CUSTO"};

} // namespace

struct TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::Private {
    explicit Private(TF_Nota_Entrada_Detalhe_Item_Novo& item) : item(item) {}
    TF_Nota_Entrada_Detalhe_Item_Novo& item;
    QString sqlBase;
    // Declared before its data source, which takes its address on construction and is destroyed
    // first.
    db::Query Q_ViagemDespesa;
    db::UpdateSql UpdateSQL1;
    db::DataSource ds_ViagemDespesa{&Q_ViagemDespesa};
    ui::Grid* grdClientesDBBandedTableView1 = nullptr;
    ui::SpeedButton* btnGravar = nullptr;
    ui::SpeedButton* btnLocalizar = nullptr;
    QComboBox* ComboCampo = nullptr;
    QComboBox* ComboBox2 = nullptr;
    ui::Edit* edPesquisa = nullptr;
    ui::Label* lblTotal = nullptr;
    ui::Button* btnMarcarTodosImportar = nullptr;
    ui::Button* btnDesmarcarTodosImportar = nullptr;
    ui::Button* btnInverterTodosImportar = nullptr;
};

TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::TF_Nota_Entrada_Detalhe_Item_Despesa_Novo(QWidget* owner,
                                                                                   TF_Nota_Entrada_Detalhe_Item_Novo& item)
    : TF_EntryGrid2(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Despesa_Novo")), d(std::make_unique<Private>(item))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Distribuição Financiera de Despesa"));
    resize(900, 480);
    for (QWidget* b : std::initializer_list<QWidget*>{B_Novo, B_Altera, B_Exclui, B_Filtro, B_Print})
        if (b)
            b->setVisible(false);
    d->btnGravar = BotaoBarra(barra(), QStringLiteral("btnGravar"), QStringLiteral("&Grava"), QString());
    d->btnLocalizar = BotaoBarra(barra(), QStringLiteral("btnLocalizar"), QStringLiteral("&Localizar"), QString());

    d->sqlBase = QString::fromLatin1(sqlDespesas);
    d->Q_ViagemDespesa.sql().add(d->sqlBase);
    // Posts stay in memory until btnGravarClick applies them, so closing without saving leaves the
    // expenses untouched.
    d->Q_ViagemDespesa.setCachedUpdates(true);
    // Only the link is written back. The tick has no table column, and an edited DESPESA_VALOR
    // goes into the inserted cost row while the expense keeps its own value.
    d->UpdateSQL1.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_FIS.CTE_VIAGEM_DESPESA SET ID_OBJETO_CUSTO_ITEM_ENTRADA = :ID_OBJETO_CUSTO_ITEM_ENTRADA"
        " WHERE ID_CTE_VIAGEM_DESPESA = :OLD_ID_CTE_VIAGEM_DESPESA"));
    d->Q_ViagemDespesa.setUpdateObject(&d->UpdateSQL1);
    d->Q_ViagemDespesa.afterOpen = [](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("DESPESA_VALOR")).displayFormat = QStringLiteral("0.00");
    };
    // Each post refreshes the selected total, whether it comes from a click in the grid, from
    // marca or from the save.
    d->Q_ViagemDespesa.afterPost = [this](db::Dataset&) { ds_ViagemDespesaUpdateData(); };
    setMainTable(&d->Q_ViagemDespesa);
    SetMaintableFiltro(&d->Q_ViagemDespesa);   // the search's filter runs on the list
    // The search starts from the same text the query opens with, so both have to come from
    // sqlBase.
    setSQL_INICIAL_Filtro(d->sqlBase);

    auto* raiz = static_cast<QBoxLayout*>(Cliente()->layout());
    auto* busca = new QHBoxLayout;
    busca->addWidget(new Label(Cliente(), QString(), QStringLiteral("&Campo")));
    d->ComboCampo = new QComboBox(Cliente());
    d->ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    busca->addWidget(d->ComboCampo);
    busca->addWidget(new Label(Cliente(), QString(), QStringLiteral("&Operador")));
    d->ComboBox2 = new QComboBox(Cliente());
    d->ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    d->ComboBox2->addItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
                         QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    busca->addWidget(d->ComboBox2);
    busca->addWidget(new Label(Cliente(), QString(), QStringLiteral("Co&nteúdo")));
    d->edPesquisa = new Edit(Cliente(), QStringLiteral("edPesquisa"));
    busca->addWidget(d->edPesquisa, 1);
    raiz->addLayout(busca);

    platform::ui::Grid* g = d->grdClientesDBBandedTableView1 = new platform::ui::Grid(Cliente(), QStringLiteral("grdClientesDBBandedTableView1"));
    g->setDataSource(&d->ds_ViagemDespesa);
    for (const char* banda : {"", "Veículo", "Conta contábil", "Objeto de Custo", ""})
        g->addBand(QString::fromUtf8(banda));
    for (const Coluna& c : colunas) {
        GridColumn* col = g->addColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo));
        // The tick and the value are the editable columns: an expense can be charged with an
        // amount other than the recorded one.
        col->readOnly = !c.editavel;
        if (QLatin1String(c.campo) == QLatin1String("SELECIONADO")) {
            col->kind = GridColumn::CheckBox;
            col->valueChecked = QStringLiteral("1");
        }
        if (QLatin1String(c.campo) == QLatin1String("DESPESA_VALOR"))
            col->footer = {GridSummary::Sum, QStringLiteral(" ,0.00;- ,0.00")};
        g->moveColumnToBand(col, c.banda);
    }
    g->setFooterVisible(true);
    AlinhaValoresDaGrade(*g, {QStringLiteral("DESPESA_VALOR")});
    raiz->addWidget(g, 1);
    cxGridBandTV() = g;

    auto* selecao = new QHBoxLayout;
    selecao->addWidget(new Label(Cliente(), QString(), QStringLiteral("Total Selecionado:")));
    d->lblTotal = new Label(Cliente(), QStringLiteral("lblTotal"), QString());
    selecao->addWidget(d->lblTotal);
    selecao->addStretch();
    d->btnMarcarTodosImportar = new Button(Cliente(), QStringLiteral("btnMarcarTodosImportar"), QStringLiteral("Selecionar Todos"));
    d->btnDesmarcarTodosImportar = new Button(Cliente(), QStringLiteral("btnDesmarcarTodosImportar"), QStringLiteral("Desmarcar Todos"));
    d->btnInverterTodosImportar = new Button(Cliente(), QStringLiteral("btnInverterTodosImportar"), QStringLiteral("Inverter Seleção"));
    for (QWidget* w : std::initializer_list<QWidget*>{d->btnMarcarTodosImportar, d->btnDesmarcarTodosImportar, d->btnInverterTodosImportar})
        selecao->addWidget(w);
    raiz->addLayout(selecao);

    // Gives each button the same wiring: the member function runs inside ui::firewall, so a
    // database error does not leave the Qt slot.
    const auto clique = [this](QAbstractButton* b, void (TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::*f)()) {
        connect(b, &QAbstractButton::clicked, this, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(d->btnGravar, &TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnGravarClick);
    clique(d->btnLocalizar, &TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnLocalizarClick);
    clique(d->btnMarcarTodosImportar, &TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnMarcarTodosImportarClick);
    clique(d->btnDesmarcarTodosImportar, &TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnDesmarcarTodosImportarClick);
    clique(d->btnInverterTodosImportar, &TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnInverterTodosImportarClick);
    // Qt emits editingFinished on Enter and on leaving the field, so tabbing through a blank field
    // must not search. A search with blank text therefore comes only from the button.
    connect(d->edPesquisa, &QLineEdit::editingFinished, this, [this] {
        if (!d->edPesquisa->text().trimmed().isEmpty())
            ui::firewall([&] { btnLocalizarClick(); });
    });
    OnShow = [this] { FormShow(); };
    finishCreate();
}

// Runs in the destructor body, while the query and its data source in d still exist.
TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::~TF_Nota_Entrada_Detalhe_Item_Despesa_Novo() { runDestroy(); }

db::Query& TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::Q_ViagemDespesa() { return d->Q_ViagemDespesa; }

// Only binds the values and does not reopen the list; a query already open keeps its rows.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::Parametros(const QVariant& codigo_empresa, const QVariant& codigo_fornecedor)
{
    d->Q_ViagemDespesa.paramByName(QStringLiteral("codigo_empresa")).setValue(codigo_empresa);
    d->Q_ViagemDespesa.paramByName(QStringLiteral("codigo_fornecedor")).setValue(codigo_fornecedor);
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::FormShow()
{
    // A list opened earlier is kept, along with its ticks.
    if (!d->Q_ViagemDespesa.active())
        d->Q_ViagemDespesa.open();
    d->ComboCampo->clear();
    for (const Coluna& c : colunas)
        d->ComboCampo->addItem(QString::fromUtf8(c.titulo));
    d->ComboCampo->setCurrentIndex(2);
    d->ComboBox2->setCurrentIndex(0);
    d->lblTotal->setText(text::FormatFloat(QStringLiteral(",0000000000.00"), 0));
}

// Builds a condition on the chosen column and hands it to the list's filter. The column name comes
// from the fixed table above, while the typed text is passed as the value VALOR_PESQUISA, in the
// form Predicado returns through ligado. A blank text yields an empty condition and no values.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnLocalizarClick()
{
    CursorEspera espera;
    const Coluna* coluna = nullptr;
    for (const Coluna& c : colunas)
        if (QString::fromUtf8(c.titulo) == d->ComboCampo->currentText())
            coluna = &c;
    if (!coluna)
        return;
    const QString campo = QString::fromLatin1(coluna->campo);
    QString valor = d->edPesquisa->text().trimmed();
    QString condicao, ligado;
    if (!valor.isEmpty()) {
        const bool texto = std::find_if(std::begin(textos), std::end(textos), [&](const char* t) {
                               return campo == QLatin1String(t);
                           }) != std::end(textos);
        if (texto) {
            valor = valor.toUpper();
        } else {
            bool ok = false;
            // NaN is the fallback because 0 is a valid search value: "0" passes, "abc" gives NaN
            // and is refused.
            const double n = text::StrToFloatDef(valor, std::numeric_limits<double>::quiet_NaN());
            ok = !std::isnan(n);
            if (!ok) {
                ui::dialogs().error(QStringLiteral("Valor Inválido!"));
                return;
            }
            // The number is written back as text so that different spellings of one value search
            // alike; the value is bound as text below.
            valor = text::FloatToStr(n);
        }
        valor = valor.toUpper().trimmed();
        condicao = QStringLiteral("UPPER(X.%1) ").arg(campo) + Predicado(d->ComboBox2->currentText(), valor, &ligado);
    }
    // Through the list's hidden filter: the last criterion and order stay, supplier and
    // company keep their values, and the same search again keeps the list and its ticks.
    std::vector<TParametroFiltro> valores;
    if (!condicao.isEmpty())
        valores.push_back({ligado, QStringLiteral("VALOR_PESQUISA"), db::FieldKind::Text});
    AplicaFiltro(condicao, valores);
}

// Sets the tick of the rows shown in the grid to modo, or flips it when modo is negative. Rows the
// grid does not show keep their tick.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::marca(int modo)
{
    db::Query& q = d->Q_ViagemDespesa;
    if (!q.active())
        return;
    // The keys are gathered before anything is changed, because posting a row walks the whole
    // dataset for the total and would disturb the grid's own walk.
    QList<QVariant> chaves;
    d->grdClientesDBBandedTableView1->forEachShownRow(
        [&] { chaves << q.fieldByName(QStringLiteral("ID_CTE_VIAGEM_DESPESA")).value(); });
    for (const QVariant& chave : chaves) {
        // A key that can no longer be found is skipped, and the rest are still marked.
        if (!q.locate(QStringLiteral("ID_CTE_VIAGEM_DESPESA"), chave))
            continue;
        const int atual = int(q.fieldByName(QStringLiteral("SELECIONADO")).asInteger());
        // With modo -1, a tick of 0 becomes 1 - 0 = 1 and a tick of 1 becomes 0.
        const int novo = modo < 0 ? 1 - atual : modo;
        // Unchanged rows are not posted, which spares a recount of the total and a needless
        // pending update.
        if (novo == atual)
            continue;
        q.edit();
        q.fieldByName(QStringLiteral("SELECIONADO")).setAsInteger(novo);
        q.post();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnMarcarTodosImportarClick() { marca(1); }
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnDesmarcarTodosImportarClick() { marca(0); }
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnInverterTodosImportarClick() { marca(-1); }

// Sums DESPESA_VALOR over the ticked rows: with 100.00 and 50.50 ticked and 30.00 not, the label
// shows 150.50. It posts nothing, so it cannot trigger itself.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::ds_ViagemDespesaUpdateData()
{
    db::Query& q = d->Q_ViagemDespesa;
    // The callers are in the middle of their own work on the current row. Without the return to
    // this bookmark the save loop would find the cursor at the end after its first post and stop
    // there.
    const db::Bookmark atual = q.bookmark();
    double total = 0;
    for (q.first(); !q.eof(); q.next())
        if (q.fieldByName(QStringLiteral("SELECIONADO")).asInteger() == 1)
            total += q.fieldByName(QStringLiteral("DESPESA_VALOR")).asFloat();
    if (q.bookmarkValid(atual))
        q.gotoBookmark(atual);
    d->lblTotal->setText(text::FormatFloat(QStringLiteral(",00000000.00"), total));
}

// Charges each ticked expense to the invoice item. With nothing ticked no cost row is inserted.
// The window closes on success and on failure alike, and an error is passed on after the close.
void TF_Nota_Entrada_Detalhe_Item_Despesa_Novo::btnGravarClick()
{
    db::Query& q = d->Q_ViagemDespesa;
    db::Dataset& item = d->item.Item();
    db::Connection& c = db::mainConnection();
    const auto fecha = [this] { close(); };
    try {
        // A tick or value still being edited is posted first, otherwise the loop would not count
        // it.
        if (q.isEditing())
            q.post();
        // The inner block fixes the order on failure: tx is destroyed while the exception leaves
        // the block, before the handler discards the cached changes.
        try {
            // All the rows and every expense's link are one transaction: a failure half-way
            // charges nothing, neither rows nor links; it is undone before the pending rows are.
            db::TransactionIfNone tx(c);
            for (q.first(); !q.eof(); q.next()) {
                if (q.fieldByName(QStringLiteral("SELECIONADO")).asInteger() != 1)
                    continue;
                // The key is drawn before the insert because it is needed twice, in the new cost
                // row and in the expense's link.
                const double chave = ProximoSequencial(QStringLiteral("korva_mat.sq_objeto_custo_item_entrada"));
                // The commitment code is looked up by the expense's account code, row by row,
                // since each expense can have its own account.
                const QVariant empenho = BuscaValor(QStringLiteral("KORVA_GER.EMPENHO"), QStringLiteral("CODIGO_EMPENHO"),
                                                    QStringLiteral("CODIGO_CONTA_CONTABIL"), QString(),
                                                    q.fieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL")).value());
                c.execute(QStringLiteral(
                              "INSERT INTO KORVA_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA,"
                              " CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO, VALOR, ID_BEM,"
                              " QUANTIDADE_COMBUSTIVEL) VALUES (:1, :2, :3, :4, :5, :6, :7, :8, :9)"),
                          {chave, item.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value(),
                           item.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value(),
                           item.fieldByName(QStringLiteral("CODIGO_ALMOXARIFADO")).value(),
                           q.fieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")).value(), empenho,
                           q.fieldByName(QStringLiteral("DESPESA_VALOR")).value(), q.fieldByName(QStringLiteral("ID_BEM")).value(),
                           q.fieldByName(QStringLiteral("QUANTIDADE")).value()});
                // The link goes through the cached row, not straight to the table. This post also
                // recomputes the total, which returns the cursor here so that next() moves on
                // correctly.
                q.edit();
                q.fieldByName(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA")).setAsFloat(chave);
                q.post();
            }
            // Sends the links with the UPDATE of UpdateSQL1 before the commit, so that cost rows
            // and links become permanent together.
            q.applyUpdates();
            tx.commit();
        } catch (...) {
            q.cancelUpdates();
            throw;
        }
        // The cache is cleared only after the commit; earlier, cancelUpdates would have nothing
        // left to restore if the commit failed.
        q.commitUpdates();
    } catch (...) {
        // The ticks do not outlive a failure: the window closes and the rethrown error reaches the
        // click's firewall.
        fecha();
        throw;
    }
    fecha();
}
