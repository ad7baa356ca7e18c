/*
 * Shows the stored invoice layouts in a read-only grid and sends new, changed and deleted rows to
 * a child editor that works on the same dataset. The constructor sets the SQL, the grid and the
 * event hooks; FormCreate builds the editor and links it to DS_MainTable, so both windows share
 * one current row. The button handlers call FormCreate first, so the editor exists by the time
 * they use it. The two paper-form methods just pass their arguments on.
 */
#include "printing/U_LayoutNotaFiscal.h"

#include "printing/FormularioPapel.h"
#include "printing/U_LayoutNotaFiscalDetalhe.h"

#include "shell/U_KORVA.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QLayout>

namespace db = platform::db;
namespace ui = platform::ui;

struct TF_LayoutNotaFiscal::Private {
    ui::Grid* cxGrid1 = nullptr;
    TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;   // child window, owned by the list
};

TF_LayoutNotaFiscal::TF_LayoutNotaFiscal(QWidget* owner)
    : TF_EntryGrid5(owner, QStringLiteral("F_LayoutNotaFiscal")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Layout Nota Fiscal"));
    MainTable()->setSql(QStringLiteral("SELECT * FROM KORVA_FIS.LAYOUT_NOTA_FISCAL ORDER BY ID_LAYOUT_NOTA_FISCAL"));
    // The LAYOUT column is left out of this INSERT and of the UPDATE below, so saving a row does
    // not overwrite its template; the editor stores that with an UPDATE of its own.
    UPD_MainTable().insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO) VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)"));
    UPD_MainTable().modifySQL().add(QStringLiteral(
        "UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL"));
    UPD_MainTable().deleteSQL().add(QStringLiteral(
        "DELETE FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL"));
    d->cxGrid1 = new ui::Grid(Cliente(), QStringLiteral("cxGrid1"));
    d->cxGrid1->setDataSource(&DS_MainTable());
    d->cxGrid1->addColumn(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"), QStringLiteral("Código"))->width = 80;
    d->cxGrid1->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"))->width = 320;
    d->cxGrid1->setReadOnly(true);
    d->cxGrid1->onDblClick = [this] { B_AlteraClick(); };
    Cliente()->layout()->addWidget(d->cxGrid1);
    cxGridTV() = d->cxGrid1;
    B_Localiza()->setVisible(false);
    B_Print->setVisible(false);
    MainTable()->afterInsert = [this](db::Dataset&) { MainTableAfterInsert(); };
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    finishCreate();
}

TF_LayoutNotaFiscal::~TF_LayoutNotaFiscal()
{
    // Called in this destructor's body because d and the other members still exist here; they are
    // gone once the body ends.
    runDestroy();
}

void TF_LayoutNotaFiscal::FormCreate()
{
    TF_EntryGrid5::FormCreate();
    // FormCreate runs again on each button click, and this test keeps it from building a second
    // editor.
    if (!d->F_LayoutNotaFiscalDetalhe) {
        d->F_LayoutNotaFiscalDetalhe = new TF_LayoutNotaFiscalDetalhe(this);
        d->F_LayoutNotaFiscalDetalhe->LigaLista(&DS_MainTable());
    }
}

void TF_LayoutNotaFiscal::FormShow()
{
    TF_EntryGrid5::FormShow();
    MainTable()->close();
    MainTable()->open();
}

void TF_LayoutNotaFiscal::MainTableAfterInsert()
{
    // The id is set at insert, before the save, so the editor can show it and its check for
    // duplicate descriptions can tell this row from the others.
    MainTable()->fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))
        .setValue(ProximoSequencial(QStringLiteral("KORVA_FIS.SQ_LAYOUT_NOTA_FISCAL")));
}

void TF_LayoutNotaFiscal::B_NovoClick()
{
    FormCreate();
    d->F_LayoutNotaFiscalDetalhe->NovoRegistro(*MainTable());
}

void TF_LayoutNotaFiscal::B_AlteraClick()
{
    FormCreate();
    d->F_LayoutNotaFiscalDetalhe->AlteraRegistro(*MainTable());
}

void TF_LayoutNotaFiscal::B_ExcluiClick()
{
    FormCreate();
    d->F_LayoutNotaFiscalDetalhe->ExcluiRegistro(*MainTable(), true, ui::ModalResult::None);
}

void TF_LayoutNotaFiscal::SetCustomForm(const QString& FormName, int ax, int ay)
{
    impressao::DefineFormularioDoTrabalho(FormName, ax, ay);
}

void TF_LayoutNotaFiscal::SetFormToPrinter(const QString& FormName)
{
    impressao::DefineFormularioPadraoDoUsuario(FormName);
}
