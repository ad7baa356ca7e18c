/*
 * Edits one barcode type in a window whose head fields are bound to a dataset borrowed from the
 * bank editor, while the grid below shows rows from a query the window owns. The constructor
 * builds the controls and SQL, hooks the insert and post events of the borrowed dataset, and
 * leaves the row editor to be created in OnCreate. Showing the window loads the rows of the
 * current type. Adding or changing a row first saves a type that is being edited, then opens the
 * row editor and reloads the grid; deleting a row takes a shorter path.
 */
#include "boletos/U_TipoCodBar.h"

#include "boletos/U_Banco_Detalhe.h"
#include "boletos/U_Config_Boleto.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;

TF_TipoCodBar* F_TipoCodBar = nullptr;

namespace {
// The layout columns written back (DESCRICAO_TIPO is the view's text of TIPO).
const QStringList kColunasConfig = {"SEQUENCIAL_CONFIG_BOLETO", "CODIGO_BANCO", "ID_TIPO_CODBAR", "ORDEM", "DESCRICAO",
                                    "NOME_CAMPO", "POSICAO", "TAMANHO", "TIPO"};
} // namespace

struct TF_TipoCodBar::Private {
    platform::ui::DBEdit* DBEditCodigo = nullptr;   // ID_TIPO_CODBAR (display only)
    platform::ui::DBEdit* DBEditDescricao = nullptr;   // DESCRICAO
    platform::ui::DBCheckBox* cbPadrao = nullptr;   // CODIGO_BARRA_PADRAO
    platform::ui::Grid* cxGridConfig = nullptr;
    platform::ui::SpeedButton* b_Adiciona = nullptr;
    platform::ui::SpeedButton* b_Modifica = nullptr;
    platform::ui::SpeedButton* b_Exclui = nullptr;
    TF_Config_Boleto* F_Config_Boleto = nullptr;   // owned by this window
    db::Query Q_ConfigBoleto;   // the type's layout (v_config_boleto)
    db::UpdateSql Upd_ConfigBoleto;
    // Declared after the query it points at, so it is destroyed first, while that query still
    // exists.
    db::DataSource DS_ConfigBoleto{&Q_ConfigBoleto};
};

// The bank editor is kept by reference and its type dataset is used throughout, so it has to
// outlive this window.
TF_TipoCodBar::TF_TipoCodBar(QWidget* owner, TF_Banco_Detalhe& banco)
    : TF_DetailGrid2(owner, QStringLiteral("F_TipoCodBar")), m_banco(banco), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Tipo de CodBar"));
    db::DataSource* ds = &banco.DS_TipoCodBar();
    auto* topo = new QFormLayout;
    Cliente()->layout()->addItem(topo);
    d->DBEditCodigo = new ui::DBEdit(Cliente(), QStringLiteral("DBEditCodigo"));
    d->DBEditCodigo->setDataSource(ds);
    d->DBEditCodigo->setDataField(QStringLiteral("ID_TIPO_CODBAR"));
    // The id comes from a sequence when the type is inserted, so the user can see it but neither
    // edit it nor tab into it.
    ui::setReadOnly(d->DBEditCodigo, true);
    ui::setTabStop(d->DBEditCodigo, false);
    topo->addRow(QStringLiteral("Código"), d->DBEditCodigo);
    d->DBEditDescricao = new ui::DBEdit(Cliente(), QStringLiteral("DBEditDescricao"));
    d->DBEditDescricao->setDataSource(ds);
    d->DBEditDescricao->setDataField(QStringLiteral("DESCRICAO"));
    topo->addRow(QStringLiteral("Descrição"), d->DBEditDescricao);
    d->cbPadrao = new ui::DBCheckBox(Cliente(), QStringLiteral("cbPadrao"), QStringLiteral("Padrão"));
    // These texts match the numbers used elsewhere: a new type starts with 0, and the check before
    // posting compares the field with 1.
    d->cbPadrao->valueChecked = QStringLiteral("1");
    d->cbPadrao->valueUnchecked = QStringLiteral("0");
    d->cbPadrao->setDataSource(ds);
    d->cbPadrao->setDataField(QStringLiteral("CODIGO_BARRA_PADRAO"));
    topo->addRow(d->cbPadrao);

    auto* barra = new QHBoxLayout;
    d->b_Adiciona = new ui::SpeedButton(Cliente(), QStringLiteral("b_Adiciona"), QStringLiteral("Adiciona"));
    d->b_Modifica = new ui::SpeedButton(Cliente(), QStringLiteral("b_Modifica"), QStringLiteral("Modifica"));
    d->b_Exclui = new ui::SpeedButton(Cliente(), QStringLiteral("b_Exclui"), QStringLiteral("Exclui"));
    for (ui::SpeedButton* b : {d->b_Adiciona, d->b_Modifica, d->b_Exclui}) {
        barra->addWidget(b);
        // The three buttons share one handler, which tells them apart by pointer. The loop
        // variable is captured by value because it no longer exists when a click arrives.
        AoClicar(b, this, [this, b] { ChamaCadastroConfigBoleto(b); });
    }
    barra->addStretch();
    Cliente()->layout()->addItem(barra);

    // The layout of the type, barcode rows before typed-line rows, each in its order.
    d->Q_ConfigBoleto.setSql(QStringLiteral(
        "SELECT SEQUENCIAL_CONFIG_BOLETO, CODIGO_BANCO, ID_TIPO_CODBAR, ORDEM, DESCRICAO, NOME_CAMPO, POSICAO, TAMANHO, TIPO,"
        " DESCRICAO_TIPO FROM korva_fin.v_config_boleto --PRG# 3467\n"
        " WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR ORDER BY TIPO, ORDEM"));
    // Both lists come from the same column list, so the INSERT and UPDATE cannot drift apart.
    // ORDEM, for example, gives ":ORDEM" in one and "ORDEM = :ORDEM" in the other.
    QStringList valores, sets;
    for (const QString& c : kColunasConfig) {
        valores << QLatin1Char(':') + c;
        sets << QStringLiteral("%1 = :%1").arg(c);
    }
    // The line break inside the text matters: it ends the "--" comment, and without it the rest of
    // the statement would be commented out.
    d->Upd_ConfigBoleto.insertSQL().setText(QStringLiteral("INSERT INTO korva_fin.config_boleto --PRG# 3467\n (%1) VALUES (%2)")
                                             .arg(kColunasConfig.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // SET writes the key column too, so the row is found through the separate OLD_ parameter and
    // not through the value being written.
    d->Upd_ConfigBoleto.modifySQL().setText(QStringLiteral("UPDATE korva_fin.config_boleto --PRG# 3467\n SET %1"
                                                        " WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO")
                                             .arg(sets.join(QStringLiteral(", "))));
    d->Upd_ConfigBoleto.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.config_boleto --PRG# 3467\n"
                                                        " WHERE SEQUENCIAL_CONFIG_BOLETO = :OLD_SEQUENCIAL_CONFIG_BOLETO"));
    // The rows are read from a view but written to the table config_boleto, hence the explicit
    // statements.
    d->Q_ConfigBoleto.setUpdateObject(&d->Upd_ConfigBoleto);
    d->Q_ConfigBoleto.setCachedUpdates(true);

    d->cxGridConfig = new ui::Grid(Cliente(), QStringLiteral("cxGridConfig"));
    d->cxGridConfig->setDataSource(&d->DS_ConfigBoleto);
    d->cxGridConfig->setReadOnly(true);
    // The rows gather under the layout they belong to (barcode or typed line).
    d->cxGridConfig->setGroupField(QStringLiteral("DESCRICAO_TIPO"));
    d->cxGridConfig->addColumn(QStringLiteral("ORDEM"), QStringLiteral("Ordem"));
    d->cxGridConfig->addColumn(QStringLiteral("NOME_CAMPO"), QStringLiteral("Campo"));
    d->cxGridConfig->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição Campo"));
    d->cxGridConfig->addColumn(QStringLiteral("POSICAO"), QStringLiteral("Posição"));
    d->cxGridConfig->addColumn(QStringLiteral("TAMANHO"), QStringLiteral("Tamanho"));
    // A double click acts as the Modifica button, so it is also ignored while that button is
    // disabled or hidden.
    d->cxGridConfig->onDblClick = [this] { ChamaCadastroConfigBoleto(d->b_Modifica); };
    Cliente()->layout()->addWidget(d->cxGridConfig);

    setFirstTabField(d->DBEditDescricao);
    OnShow = [this] { FormShowTipo(); };
    banco.Q_TipoCodBar().afterInsert = [this](db::Dataset&) { Q_TipoCodBarAfterInsert(); };
    banco.Q_TipoCodBar().beforePost = [this](db::Dataset&) { Q_TipoCodBarBeforePost(); };
    // The handler already present is kept and run first, so assigning OnCreate adds to it instead
    // of replacing it.
    const auto criacao = OnCreate;
    OnCreate = [this, criacao] {
        if (criacao) criacao();
        // The row editor receives references to this window's query and data source and to the
        // borrowed type dataset. It works on the same rows and cursor as the grid, not on a copy.
        d->F_Config_Boleto = new TF_Config_Boleto(this, {d->Q_ConfigBoleto, d->DS_ConfigBoleto, Tipo()});
        ::F_Config_Boleto = d->F_Config_Boleto;
    };
    finishCreate();
}

TF_TipoCodBar::~TF_TipoCodBar()
{
    // Order matters: runDestroy() comes first, while the row editor and the private data still
    // exist. The editor is then deleted here and not left to later cleanup, because it refers to
    // the query inside d, which goes away after this body ends.
    runDestroy();
    if (::F_Config_Boleto == d->F_Config_Boleto) ::F_Config_Boleto = nullptr;
    delete d->F_Config_Boleto;
    if (::F_TipoCodBar == this) ::F_TipoCodBar = nullptr;
}

db::Query& TF_TipoCodBar::Tipo() const { return m_banco.Q_TipoCodBar(); }
// Valid only once OnCreate has run, since the pointer is null until then.
TF_Config_Boleto& TF_TipoCodBar::ConfigBoleto() const { return *d->F_Config_Boleto; }
db::Query& TF_TipoCodBar::Q_ConfigBoleto() { return d->Q_ConfigBoleto; }

// Reloads the rows for the type the borrowed dataset currently stands on. The query is closed
// first so that the new id takes effect when it opens again.
void TF_TipoCodBar::abreConfig()
{
    d->Q_ConfigBoleto.close();
    d->Q_ConfigBoleto.paramByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(Tipo().fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value());
    d->Q_ConfigBoleto.open();
}

void TF_TipoCodBar::FormShowTipo()
{
    FormShow();
    abreConfig();
    // The rows are grouped by DESCRICAO_TIPO, so the groups are opened to show them at once; with
    // no rows there is nothing to expand.
    if (!d->Q_ConfigBoleto.isEmpty())
        d->cxGridConfig->expandAllGroups();
}

void TF_TipoCodBar::Q_TipoCodBarAfterInsert()
{
    db::Query& t = Tipo();
    // The id is assigned as soon as the insert begins, not when it is posted, so the row query can
    // already be filtered by it while the type is new.
    t.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_TIPO_CODBAR")));
    t.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(m_banco.Banco().fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    t.fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).setAsFloat(0);
}

void TF_TipoCodBar::Q_TipoCodBarBeforePost()
{
    db::Query& t = Tipo();
    const bool padrao = t.fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).asFloat() == 1;
    // The row's own id is passed along with the bank so that it can be told apart from the bank's
    // other types. A type that is not standard skips this lookup.
    if (padrao && TF_Banco_Detalhe::ExisteOutroTipoPadrao(t.fieldByName(QStringLiteral("CODIGO_BANCO")).value(),
                                                          t.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value())) {
        ui::dialogs().information(QStringLiteral("Operação não permitida! Já existe um Tipo de Codigo de Barras Padrão para este Banco."),
                                  QStringLiteral(".:: Informação ::."));
        // Stops the post after the message, so the refused record is not written.
        db::abort();
    }
    if (padrao) t.fieldByName(QStringLiteral("CODIGO_BARRA_PADRAO")).setAsFloat(1);
}

void TF_TipoCodBar::ChamaCadastroConfigBoleto(ui::SpeedButton* Sender)
{
    // Repeated here because the grid's double click calls this method directly, without going
    // through the button.
    if (!Sender->isEnabled() || !ui::visibleFlag(Sender)) return;
    db::Query& t = Tipo();
    // Deletion neither saves the type first nor reloads the rows here. Afterwards a type that was
    // only being browsed is put into edit mode.
    if (Sender == d->b_Exclui) {
        if (!d->Q_ConfigBoleto.active() || d->Q_ConfigBoleto.isEmpty()) return;
        d->F_Config_Boleto->ExcluiRegistro(d->Q_ConfigBoleto);
        if (t.state() == db::DatasetState::Browse) t.edit();
        return;
    }
    // A type being edited is saved before its rows are touched, so that they belong to a stored
    // type. If saving ended the edit, it is resumed and the window stays editable.
    if (t.isEditing()) {
        Grava();
        if (!t.isEditing()) t.edit();
    } else if (t.state() == db::DatasetState::Browse) {
        t.edit();
    }
    // The key is taken before the row editor opens, because the reload below loses the cursor
    // position. It stays an invalid QVariant when there is no current row.
    const QVariant lembrado = d->Q_ConfigBoleto.active() && !d->Q_ConfigBoleto.isEmpty()
                                  ? d->Q_ConfigBoleto.fieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")).value()
                                  : QVariant();
    if (Sender == d->b_Adiciona) {
        d->F_Config_Boleto->NovoRegistro(d->Q_ConfigBoleto);
    } else {
        if (!d->Q_ConfigBoleto.active() || d->Q_ConfigBoleto.isEmpty()) return;
        d->F_Config_Boleto->AlteraRegistro(d->Q_ConfigBoleto);
    }
    abreConfig();
    // Goes back to the row that was current before the call; after an addition that is the earlier
    // row, not the new one. When the list was empty, the cursor stays where opening the query left
    // it.
    if (lembrado.isValid() && !lembrado.isNull()) d->Q_ConfigBoleto.locate(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO"), lembrado);
}
