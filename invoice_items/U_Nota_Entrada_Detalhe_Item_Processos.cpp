/*
 * Keeps the list of amounts of one invoice item that are not withheld because of an administrative
 * or court process, and lets the user add, edit and delete them. The constructor prepares the
 * query, its write statements and the grid; FormShow binds the item, kind and company and opens
 * the query. An added row gets its keys on append, its process from a search and its amount from
 * the grid. Posting runs the amount check and then writes the row to the database at once, as a
 * delete does. The total reads the rows held by the same query, so it needs the query open.
 */
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;

// The query stands before the data source because the data source takes its address while being
// built; in reverse order of destruction the data source also goes first.
struct TF_Nota_Entrada_Detalhe_Item_Processos::Private {
    Private(double sequencialItemEntrada, const QString& tipo, double codigoEmpresa)
        : FSequencialItemEntrada(sequencialItemEntrada), FTipo(tipo), FCodigoEmpresa(codigoEmpresa) {}
    // Item, kind and company are fixed for the life of the window. FormShow binds them as the
    // filter and onNewRecord stamps the first two on new rows, so an added row matches the list it
    // was added to.
    double FSequencialItemEntrada = 0;
    QString FTipo;
    double FCodigoEmpresa = 0;
    ui::Grid* grdProcessosItemEntrada = nullptr;
    ui::Button* btnAdiciona = nullptr;
    ui::Button* btnExclui = nullptr;
    db::Query qryItemProcesso;
    db::UpdateSql updItemProcesso;
    db::DataSource dsItemProcesso{&qryItemProcesso};
};

TF_Nota_Entrada_Detalhe_Item_Processos::TF_Nota_Entrada_Detalhe_Item_Processos(QWidget* AOwner,
                                                                               double pSequencialItemEntrada,
                                                                               const QString& pTipo,
                                                                               double pCodigoEmpresa)
    : TF_Single_Form5(AOwner, QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos")),
      d(std::make_unique<Private>(pSequencialItemEntrada, pTipo, pCodigoEmpresa))
{
    using namespace platform::ui;
    setCaption(QStringLiteral("Valores não retidos por Processos Administrativos/Judiciais"));
    // The left joins keep a row whose process is not found. Example for company 12: a FILIAL row
    // (10, 12) with COLIGADA 0 or null admits the processes of 10 and shuts out those of 12
    // itself; with COLIGADA 1, or with no FILIAL row, the processes of 12 are admitted.
    db::Query& q = d->qryItemProcesso;
    // The item's rows of the kind, restricted to processes of the company's group: the head
    // company of a non-affiliated branch, or the company itself when it is no such branch.
    q.sql().add(QStringLiteral(
        "SELECT P.ID_ITEM_ENTRADA_PROCESSO, P.SEQUENCIAL_ITEM_ENTRADA, P.TIPO, P.ID_REINF_PROCESSO_SUSPENSAO, P.VALOR,"
        " R.NUMERO_PROCESSO, R.CODIGO_TIPO_PROCESSO, T.DESCRICAO DESCRICAO_TIPO_PROCESSO, S.CODIGO_SUSPENSAO,"
        " S.CODIGO_INDICATIVO_SUSPENSAO, I.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO, S.DATA_DECISAO"
        " FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO P"
        " LEFT JOIN KORVA_FIS.REINF_PROCESSO_SUSPENSAO S ON S.ID_REINF_PROCESSO_SUSPENSAO = P.ID_REINF_PROCESSO_SUSPENSAO"
        " LEFT JOIN KORVA_FIS.REINF_PROCESSO R ON R.ID_REINF_PROCESSO = S.ID_REINF_PROCESSO"
        " LEFT JOIN KORVA_FIS.V_REINF_TIPO_PROCESSO T ON T.CODIGO = R.CODIGO_TIPO_PROCESSO"
        " LEFT JOIN KORVA_FIS.V_REINF_INDICATIVO_SUSPENSAO I ON I.CODIGO = S.CODIGO_INDICATIVO_SUSPENSAO"
        " WHERE P.SEQUENCIAL_ITEM_ENTRADA = :sequencial_item_entrada AND P.TIPO = :tipo"
        " AND (R.ID_REINF_PROCESSO IS NULL"
        "   OR R.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F"
        "     WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa AND NVL(F.COLIGADA, 0) = 0)"
        "   OR (R.CODIGO_EMPRESA = :codigo_empresa_grupo AND NOT EXISTS (SELECT 1 FROM KORVA_FIS.FILIAL F"
        "     WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa_filial AND NVL(F.COLIGADA, 0) = 0"
        "     AND F.CODIGO_EMPRESA <> F.CODIGO_EMPRESA_FILIAL)))"
        " ORDER BY P.ID_ITEM_ENTRADA_PROCESSO"));
    // The select joins five tables, so writing goes through the update object, whose statements
    // name just the columns of ITEM_ENTRADA_PROCESSO. The joined columns are for display and are
    // not saved.
    q.setCachedUpdates(true);
    q.setUpdateObject(&d->updItemProcesso);
    d->updItemProcesso.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO,"
        " ID_REINF_PROCESSO_SUSPENSAO, VALOR) VALUES (:ID_ITEM_ENTRADA_PROCESSO, :SEQUENCIAL_ITEM_ENTRADA, :TIPO,"
        " :ID_REINF_PROCESSO_SUSPENSAO, :VALOR)"));
    // The row is found by the OLD_ value of its key, and the key itself is not among the columns
    // set. A field added to the table must go into both the insert and this statement to be saved.
    d->updItemProcesso.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_PROCESSO SET VALOR = :VALOR, ID_REINF_PROCESSO_SUSPENSAO = :ID_REINF_PROCESSO_SUSPENSAO,"
        " TIPO = :TIPO, SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
        " WHERE ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO"));
    d->updItemProcesso.deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_MAT.ITEM_ENTRADA_PROCESSO WHERE ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO"));
    // Runs on append, before the user enters anything, so the key and the filter columns are
    // already filled when the insert statement needs them.
    q.onNewRecord = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("ID_ITEM_ENTRADA_PROCESSO"))
            .setAsFloat(ProximoSequencial(QStringLiteral("KORVA_MAT.SQ_ITEM_ENTRADA_PROCESSO")));
        ds.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).setAsFloat(d->FSequencialItemEntrada);
        ds.fieldByName(QStringLiteral("TIPO")).setAsString(d->FTipo);
    };
    // A row with a process needs an amount above zero: 0 or -5 is refused, 0.01 passes. A row
    // without a process is not checked. The abort leaves the post, so afterPost does not write the
    // row and the code after the caller's post() does not run.
    q.beforePost = [](db::Dataset& ds) {
        if (ds.fieldByName(QStringLiteral("VALOR")).asFloat() <= 0
            && !ds.fieldByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).isNull()) {
            ui::dialogs().error(QStringLiteral("O valor retido não foi informado"));
            db::abort();
        }
    };
    // Sends the cached change right after the post or delete instead of collecting changes until
    // the window closes. The updates must be applied before they are committed: if applying
    // throws, commitUpdates is not reached.
    const auto grava = [](db::Dataset& ds) {
        ds.applyUpdates();
        ds.commitUpdates();
    };
    q.afterPost = grava;
    q.afterDelete = grava;

    auto* barra = new QHBoxLayout;
    d->btnAdiciona = new Button(Cliente(), QStringLiteral("btnAdiciona"), QStringLiteral("Adiciona"));
    d->btnAdiciona->setToolTip(QStringLiteral("Adiciona um novo registro"));
    d->btnExclui = new Button(Cliente(), QStringLiteral("btnExclui"), QStringLiteral("Exclui"));
    d->btnExclui->setToolTip(QStringLiteral("Exclui o registro corrente"));
    barra->addWidget(d->btnAdiciona);
    barra->addWidget(d->btnExclui);
    barra->addStretch();
    // The cast is unchecked and relies on the base window giving Cliente() a QVBoxLayout. The
    // button bar is added before the grid, which places it above.
    auto* raiz = static_cast<QVBoxLayout*>(Cliente()->layout());
    raiz->addLayout(barra);
    d->grdProcessosItemEntrada = new Grid(Cliente(), QStringLiteral("grdProcessosItemEntrada"));
    d->grdProcessosItemEntrada->setDataSource(&d->dsItemProcesso);
    GridColumn* processo =
        d->grdProcessosItemEntrada->addColumn(QStringLiteral("NUMERO_PROCESSO"), QStringLiteral("Processo"), GridColumn::ButtonEdit);
    // The number cannot be typed; it changes through the button's search, which sets the process
    // id and the columns shown for it together.
    processo->readOnly = true;
    processo->onButtonClick = [this](GridColumn&) { ui::firewall([&] { PesquisaProcesso(); }); };
    // The field names are plain ASCII, but the titles have accents and must be read as UTF-8; as
    // Latin-1, "Código" would come out garbled. The columns are read-only because they belong to
    // the joined tables.
    for (const auto& [campo, titulo] : {std::pair{"DESCRICAO_TIPO_PROCESSO", "Tipo"},
                                        std::pair{"CODIGO_INDICATIVO_SUSPENSAO", "Código Indicativo"},
                                        std::pair{"DESCRICAO_INDICATIVO_SUSPENSAO", "Indicativo de Suspensão"},
                                        std::pair{"DATA_DECISAO", "Data Decisão"}})
        d->grdProcessosItemEntrada->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo))->readOnly = true;
    GridColumn* valor = d->grdProcessosItemEntrada->addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor Retido"));
    valor->displayFormat = QStringLiteral("R$ ,0.00");
    valor->footer = {GridSummary::Sum, QStringLiteral("R$ ,0.00")};
    d->grdProcessosItemEntrada->setFooterVisible(true);
    AlinhaValoresDaGrade(*d->grdProcessosItemEntrada);
    raiz->addWidget(d->grdProcessosItemEntrada, 1);
    // Qt does not support exceptions leaving a slot, and these handlers can throw, for instance
    // when a post is aborted, so they run through ui::firewall.
    QObject::connect(d->btnAdiciona, &QPushButton::clicked, this, [this] { ui::firewall([&] { btnAdicionaClick(); }); });
    QObject::connect(d->btnExclui, &QPushButton::clicked, this, [this] { ui::firewall([&] { btnExcluiClick(); }); });
    resize(800, 360);
    OnShow = [this] { FormShow(); };
    finishCreate();
}

// Defined here because the unique_ptr needs the complete Private type to delete it.
TF_Nota_Entrada_Detalhe_Item_Processos::~TF_Nota_Entrada_Detalhe_Item_Processos() = default;

db::Query& TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcesso() { return d->qryItemProcesso; }

// Closes and reopens the query, so every showing reads the rows again with the parameters bound
// anew.
void TF_Nota_Entrada_Detalhe_Item_Processos::FormShow()
{
    TF_Single_Form5::FormShow();
    db::Query& q = d->qryItemProcesso;
    q.close();
    q.paramByName(QStringLiteral("sequencial_item_entrada")).setAsFloat(d->FSequencialItemEntrada);
    q.paramByName(QStringLiteral("tipo")).setAsString(d->FTipo);
    // The SQL names the company in three places under three parameter names; all take the same
    // value.
    for (const char* p : {"codigo_empresa", "codigo_empresa_grupo", "codigo_empresa_filial"})
        q.paramByName(QString::fromLatin1(p)).setAsFloat(d->FCodigoEmpresa);
    q.open();
    // The mask groups 20 digits as 7, 2, 4, 1, 2 and 4, and its 0 part keeps the dots out of the
    // stored value: 00012345620208260100 shows as 0001234.56.2020.8.26.0100.
    q.fieldByName(QStringLiteral("NUMERO_PROCESSO")).editMask = QStringLiteral("9999999\\.99\\.9999\\.9\\.99\\.9999;0;_");
}

// Reads the rows by index, so the current row and an edit in progress stay where they are. With
// the query closed, as before the first showing, the total is 0. Amounts of 100.00 and 50.25 give
// 150.25.
double TF_Nota_Entrada_Detalhe_Item_Processos::valorTotalDosProcessos()
{
    db::Query& q = d->qryItemProcesso;
    double total = 0;
    if (!q.active())
        return 0;
    const int coluna = q.fieldByName(QStringLiteral("VALOR")).index();
    for (int i = 0; i < q.recordCount(); ++i)
        total += q.valueAt(i, coluna).toDouble();
    return total;
}

// A pending edit is posted first, so its amount is checked; if that check aborts, no new row is
// appended. The search then opens on the new row, and leaving it without a choice withdraws the
// row.
void TF_Nota_Entrada_Detalhe_Item_Processos::btnAdicionaClick()
{
    db::Query& q = d->qryItemProcesso;
    if (q.isEditing())
        q.post();
    q.append();
    PesquisaProcesso();
}

// Serves both a row just appended and an existing one, through the grid's button. The chosen
// process is put in the row but not posted: the amount is still to be typed, and posting here
// would run the check too early.
void TF_Nota_Entrada_Detalhe_Item_Processos::PesquisaProcesso()
{
    db::Query& q = d->qryItemProcesso;
    QVariant escolha;
    if (F_PesquisaGlobal5)
        escolha = F_PesquisaGlobal5->Open(
            QStringLiteral("SELECT S.ID_REINF_PROCESSO_SUSPENSAO \"ID\", R.NUMERO_PROCESSO \"Numero Processo\","
                           " I.DESCRICAO \"Indicativo Suspensão\","
                           " DECODE(R.CODIGO_TIPO_PROCESSO, 1, 'Administrativo', 2, 'Judicial') \"Tipo Processo\","
                           " R.INICIO_VALIDADE \"Inicio Validade\", R.FIM_VALIDADE \"Fim Validade\""
                           " FROM KORVA_FIS.REINF_PROCESSO R"
                           " JOIN KORVA_FIS.REINF_PROCESSO_SUSPENSAO S ON S.ID_REINF_PROCESSO = R.ID_REINF_PROCESSO"
                           " LEFT JOIN KORVA_FIS.V_REINF_INDICATIVO_SUSPENSAO I ON I.CODIGO = S.CODIGO_INDICATIVO_SUSPENSAO"),
            1, 2, 0, pgStyle::pgSingle);
    // A missing search window ends here as well, like a search left without a choice. The cancel
    // removes a row just appended; on an existing row in edit it drops its other unposted changes,
    // a typed amount included.
    if (db::isNull(escolha)) {
        if (q.isEditing())
            q.cancel();
        return;
    }
    // The row's joined columns were filled when the query opened, so those of the newly chosen
    // process are read separately to show them without reopening the query.
    const auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT R.NUMERO_PROCESSO, T.DESCRICAO, S.CODIGO_SUSPENSAO, S.CODIGO_INDICATIVO_SUSPENSAO, I.DESCRICAO,"
        " S.DATA_DECISAO, R.CODIGO_TIPO_PROCESSO FROM KORVA_FIS.REINF_PROCESSO_SUSPENSAO S"
        " JOIN KORVA_FIS.REINF_PROCESSO R ON R.ID_REINF_PROCESSO = S.ID_REINF_PROCESSO"
        " LEFT JOIN KORVA_FIS.V_REINF_TIPO_PROCESSO T ON T.CODIGO = R.CODIGO_TIPO_PROCESSO"
        " LEFT JOIN KORVA_FIS.V_REINF_INDICATIVO_SUSPENSAO I ON I.CODIGO = S.CODIGO_INDICATIVO_SUSPENSAO"
        " WHERE S.ID_REINF_PROCESSO_SUSPENSAO = :1"));
    st->bind(0, escolha);
    st->execute();
    if (!st->next())
        return;
    // A row just appended is already being edited; an existing one may still need to enter edit
    // before its fields are set.
    if (!q.isEditing())
        q.edit();
    q.fieldByName(QStringLiteral("ID_REINF_PROCESSO_SUSPENSAO")).setValue(escolha);
    // The names follow the column order of the select above: value 1, T.DESCRICAO, goes to
    // DESCRICAO_TIPO_PROCESSO and value 4, I.DESCRICAO, to DESCRICAO_INDICATIVO_SUSPENSAO. A
    // column added or moved must change the select, this list and the loop's 7 together.
    const char* campos[] = {"NUMERO_PROCESSO", "DESCRICAO_TIPO_PROCESSO", "CODIGO_SUSPENSAO",
                            "CODIGO_INDICATIVO_SUSPENSAO", "DESCRICAO_INDICATIVO_SUSPENSAO", "DATA_DECISAO",
                            "CODIGO_TIPO_PROCESSO"};
    for (int i = 0; i < 7; ++i)
        q.fieldByName(QString::fromLatin1(campos[i])).setValue(st->value(i));
}

// The removal reaches the database at once through afterDelete. The focus returns to the grid even
// when there was nothing to delete.
void TF_Nota_Entrada_Detalhe_Item_Processos::btnExcluiClick()
{
    db::Query& q = d->qryItemProcesso;
    if (q.active() && !q.isEmpty())
        q.remove();
    d->grdProcessosItemEntrada->setFocus();
}

// Posts a changed row before the base window closes, since an edit left open would not have been
// written. An edit without changes is not posted, so it does not meet the amount check.
void TF_Nota_Entrada_Detalhe_Item_Processos::B_SairClick()
{
    db::Query& q = d->qryItemProcesso;
    if (q.isEditing() && q.modified())
        q.post();   // the value check may keep the window open
    TF_Single_Form5::B_SairClick();
}
