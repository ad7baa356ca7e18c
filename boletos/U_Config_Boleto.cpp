/*
 * Edits one row of a barcode type's layout, bound directly to the datasets handed in through
 * LeiauteTipoCodBar. The column name is typed or picked from a list read from Oracle's data
 * dictionary. Leaving the field only warns about an unknown name, while the before-post handler
 * stops the row from being saved with one. The after-insert handler gives new rows their key, type
 * and next order.
 */
#include "boletos/U_Config_Boleto.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>

using namespace platform;
namespace ui = platform::ui;

TF_Config_Boleto* F_Config_Boleto = nullptr;

namespace {

// Shared by the check and the search list, so both work on the same set of columns. It starts with
// a space and ends inside the WHERE clause, so callers put a SELECT before it and may add an AND
// after it. ALL_TAB_COLUMNS shows only what the connected user may access; without access to the
// table no name is accepted.
const QString kColunasModalidade = QStringLiteral(
    " FROM ALL_TAB_COLUMNS WHERE OWNER = 'KORVA_FIN' AND TABLE_NAME = 'TITULO_PAGAR_MODALIDADE'");
} // namespace

struct TF_Config_Boleto::Private {
    platform::ui::DBEdit* DBEditOrdem = nullptr;
    platform::ui::DBEdit* DBEditCampo = nullptr;
    platform::ui::DBEdit* DBEditDescricao = nullptr;
    platform::ui::DBEdit* DBEditPosicao = nullptr;
    platform::ui::DBEdit* DBEditTamanho = nullptr;
    platform::ui::DBRadioGroup* rgTipo = nullptr;
    platform::ui::SpeedButton* btnPesquisaCampo = nullptr;
};

// Copying leiaute copies only references, so the rows, source and type list must outlive this
// window.
TF_Config_Boleto::TF_Config_Boleto(QWidget* owner, const LeiauteTipoCodBar& leiaute)
    : TF_DetailGrid2(owner, QStringLiteral("F_Config_Boleto")), m_leiaute(leiaute), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Pagamento Eletrônico"));
    db::DataSource* ds = &leiaute.fonte;
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo) {
        e = new ui::DBEdit(Cliente(), QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    f->addRow(QStringLiteral("Ordem"), edit(d->DBEditOrdem, "DBEditOrdem", "ORDEM"));
    auto* linhaCampo = new QHBoxLayout;
    linhaCampo->addWidget(edit(d->DBEditCampo, "DBEditCampo", "NOME_CAMPO"));
    d->btnPesquisaCampo = new ui::SpeedButton(Cliente(), QStringLiteral("btnPesquisaCampo"), QStringLiteral("..."));
    d->btnPesquisaCampo->setToolTip(QStringLiteral("Pesquisa Proprietário"));
    linhaCampo->addWidget(d->btnPesquisaCampo);
    f->addRow(QStringLiteral("Campo"), linhaCampo);
    f->addRow(QStringLiteral("Descrição"), edit(d->DBEditDescricao, "DBEditDescricao", "DESCRICAO"));
    f->addRow(QStringLiteral("Posição"), edit(d->DBEditPosicao, "DBEditPosicao", "POSICAO"));
    f->addRow(QStringLiteral("Tamanho"), edit(d->DBEditTamanho, "DBEditTamanho", "TAMANHO"));
    d->rgTipo = new ui::DBRadioGroup(Cliente(), QStringLiteral("rgTipo"), QStringLiteral(" Tipo "));
    d->rgTipo->setItems({QStringLiteral("Código Barra"), QStringLiteral("Linha Digitável")});
    // Matched to the items by position: "Código Barra" stores 0 and "Linha Digitável" stores 1.
    // Q_ConfigBoletoAfterInsert relies on 0 being the barcode.
    d->rgTipo->setValues({QStringLiteral("0"), QStringLiteral("1")});
    d->rgTipo->setDataSource(ds);
    d->rgTipo->setDataField(QStringLiteral("TIPO"));
    f->addRow(d->rgTipo);

    d->DBEditCampo->setSearchButton(d->btnPesquisaCampo);
    d->DBEditCampo->OnExit = [this] { DBEditCampoExit(); };
    AoClicar(d->btnPesquisaCampo, this, [this] { btnPesquisaCampoClick(); });
    // Set on the caller's query, so they also apply to inserts and posts that do not start from
    // this window's controls.
    leiaute.linhas.afterInsert = [this](db::Dataset&) { Q_ConfigBoletoAfterInsert(); };
    leiaute.linhas.beforePost = [this](db::Dataset&) { Q_ConfigBoletoBeforePost(); };
    setFirstTabField(d->DBEditCampo);
    finishCreate();
}

TF_Config_Boleto::~TF_Config_Boleto()
{
    runDestroy();
}

// Looks for an exact match, so case counts: the name must be written as the dictionary holds it.
// An empty name matches nothing. As a database error also gives false, a failed query shows up as
// an invalid name and blocks the post.
bool TF_Config_Boleto::CampoValido(const QString& nome)
{
    try {
        return db::mainConnection().scalar(QStringLiteral("SELECT COUNT(*)") + kColunasModalidade + QStringLiteral(" AND COLUMN_NAME = :1"), {nome})
                   .toInt() > 0;
    } catch (const db::Error&) {
        return false;
    }
}

void TF_Config_Boleto::btnPesquisaCampoClick()
{
    if (!F_PesquisaGlobal) return;
    // ORDER BY COLUMN_ID lists the columns in table order. The query has no :WordSearch parameter,
    // so word search is switched off below.
    F_PesquisaGlobal->Query().setSql(QStringLiteral("SELECT /*PRG# 3496*/ COLUMN_NAME \"Nome do Campo\"") + kColunasModalidade +
                                    QStringLiteral(" ORDER BY COLUMN_ID"));
    F_PesquisaGlobal->setResultField(1);
    F_PesquisaGlobal->setWordSearch(false);
    const QVariant nome = F_PesquisaGlobal->Open();
    if (!nome.isValid() || db::isNull(nome)) return;
    db::Query& c = m_leiaute.linhas;
    if (!c.isEditing()) c.edit();
    // Not checked at this point: the name comes from the same dictionary rows that CampoValido
    // counts.
    c.fieldByName(QStringLiteral("NOME_CAMPO")).setValue(nome);
}

void TF_Config_Boleto::DBEditCampoExit()
{
    db::Query& c = m_leiaute.linhas;
    const QString nome = c.fieldByName(QStringLiteral("NOME_CAMPO")).asString();
    // An empty name passes here so the user can move on; Q_ConfigBoletoBeforePost still refuses
    // it.
    if (nome.isEmpty()) return;
    if (!CampoValido(nome)) {
        ui::dialogs().error(QStringLiteral("Nome de Campo Inválido!"));
        return;   // the text stays for the user to mend
    }
    // The column name serves as a first description on new rows only. A description already given,
    // or one cleared on an existing row, is not replaced.
    if (c.state() == db::DatasetState::Insert && c.fieldByName(QStringLiteral("DESCRICAO")).isNull())
        c.fieldByName(QStringLiteral("DESCRICAO")).setAsString(nome);
}

void TF_Config_Boleto::Q_ConfigBoletoAfterInsert()
{
    db::Query& c = m_leiaute.linhas;
    const QVariant tipo = m_leiaute.tipos.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).value();
    c.fieldByName(QStringLiteral("SEQUENCIAL_CONFIG_BOLETO")).setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_CONFIG_BOLETO")));
    c.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setValue(tipo);
    // Must agree with the TIPO used in the order query below. Switching the row to the typed line
    // later does not recalculate its order here.
    c.fieldByName(QStringLiteral("TIPO")).setAsFloat(0);
    // The next order among the type's stored barcode rows, whatever the list shows.
    db::Query ordem;
    // Stored orders 1, 2 and 5 give 6, so gaps are not filled; a type without barcode rows gives 0
    // + 1 = 1. Typed-line rows are left out of the maximum.
    ordem.setSql(QStringLiteral("SELECT NVL(MAX(ORDEM), 0) + 1 FROM korva_fin.config_boleto WHERE ID_TIPO_CODBAR = :ID_TIPO_CODBAR AND TIPO = :TIPO"));
    ordem.paramByName(QStringLiteral("ID_TIPO_CODBAR")).setAsFloat(tipo.toDouble());
    ordem.paramByName(QStringLiteral("TIPO")).setAsFloat(0);
    ordem.open();
    c.fieldByName(QStringLiteral("ORDEM")).setAsFloat(ordem.field(0).asFloat());
}

// Repeats the check because the one on leaving the field only shows a message. Here the abort
// keeps the row from being posted, with an empty name as well as an unknown one.
void TF_Config_Boleto::Q_ConfigBoletoBeforePost()
{
    if (!CampoValido(m_leiaute.linhas.fieldByName(QStringLiteral("NOME_CAMPO")).asString())) {
        ui::dialogs().error(QStringLiteral("Nome de Campo Inválido!"));
        db::abort();
    }
}
