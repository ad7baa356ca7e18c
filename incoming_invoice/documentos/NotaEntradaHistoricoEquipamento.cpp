/*
 * Keeps the equipment notes of one invoice on its editor tab, from reading them to adding,
 * changing and deleting them through a dialog that shares the tab's query. The constructor
 * prepares the query, its write statements and its hooks, and Monta builds the controls once,
 * either there or at the first visible show. AbreHistorico reloads the rows for the invoice number
 * that nota() reads from the header. Each click handler checks its own button and then hands the
 * query to the dialog, while the query's hooks fill the keys of a new row and reject an asset the
 * invoice never charged.
 */
#include "incoming_invoice/documentos/NotaEntradaHistoricoEquipamento.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QHBoxLayout>
#include <QMenu>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace {

} // namespace

void AbaHistoricoEquipamento::Registra() { RegistraAbaUmaVez<AbaHistoricoEquipamento>(); }

// Finds the tab through the per-editor registry that the constructor enters and the destructor
// leaves.
AbaHistoricoEquipamento* AbaHistoricoEquipamento::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaHistoricoEquipamento>::Do(e); }

// m_semTela records the state at the moment of construction, because FormShow needs it later, when
// the construction is over.
AbaHistoricoEquipamento::AbaHistoricoEquipamento(TF_Nota_Entrada_Detalhe_Novo& e)
    : m_e(e), m_semTela(nota_entrada::ConstruindoSemTela())
{
    AbasPorEditor<AbaHistoricoEquipamento>::Entra(e, this);
    // The grid shows the note padded or cut to 50 characters.
    Q_HistoricoEquip.setSql(QStringLiteral(
        "SELECT H.ID_HISTORICO_NOTA_EQUIPAMENTO, H.ID_BEM, H.SEQUENCIAL_NOTA_ENTRADA, H.OBSERVACOES, B.DESCRICAO, B.CODIGO_BEM,"
        "       CAST(RPAD(NVL(H.OBSERVACOES, ' '), 50) AS VARCHAR2(50)) OBSERVACAO /*PRG #1754*/"
        "  FROM korva_mat.historico_nota_equipamento H JOIN korva_fis.bem B ON B.ID_BEM = H.ID_BEM"
        " WHERE H.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY H.ID_HISTORICO_NOTA_EQUIPAMENTO"));
    // Rows posted in the grid's query stay cached until the updates are applied; the three
    // statements below then do the writing, since the query joins two tables.
    Q_HistoricoEquip.setCachedUpdates(true);
    // Only the four stored columns are written: DESCRICAO and CODIGO_BEM come from the joined
    // asset and OBSERVACAO is computed by the query.
    Upd_HistoricoEquip.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_mat.historico_nota_equipamento (id_historico_nota_equipamento, id_bem, sequencial_nota_entrada, observacoes)"
        " VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :ID_BEM, :SEQUENCIAL_NOTA_ENTRADA, :OBSERVACOES)"));
    // The OLD_ parameter carries the key as it was read, so the statement finds the stored row.
    // The invoice number is not among the updated columns, so a change cannot move a note to
    // another invoice.
    Upd_HistoricoEquip.modifySQL().setText(QStringLiteral(
        "UPDATE korva_mat.historico_nota_equipamento SET id_bem = :ID_BEM, observacoes = :OBSERVACOES"
        " WHERE id_historico_nota_equipamento = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"));
    Upd_HistoricoEquip.deleteSQL().setText(QStringLiteral(
        "DELETE FROM korva_mat.historico_nota_equipamento WHERE id_historico_nota_equipamento = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO"));
    Q_HistoricoEquip.setUpdateObject(&Upd_HistoricoEquip);
    // The hooks sit on the query and not on the buttons, so they run for every insert and post
    // made through it, the dialog's included.
    Q_HistoricoEquip.afterInsert = [this](Dataset&) { Q_HistoricoEquipAfterInsert(); };
    Q_HistoricoEquip.beforePost = [this](Dataset&) { Q_HistoricoEquipBeforePost(); };
    // An editor nobody sees gets the tab's buttons, grid, dialog and menu at its first show.
    if (!m_semTela)
        Monta();
}

void AbaHistoricoEquipamento::Monta()
{
    // The first button doubles as the mark that the tab is built, which lets FormShow call Monta
    // at every show without making a second set of controls.
    if (b_AdicionaHistorico)
        return;
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    QWidget* aba = e.component<platform::ui::TabSheet>("TabSheetEquipamento");
    auto* barra = new QHBoxLayout;
    b_AdicionaHistorico = new ui::SpeedButton(aba, QStringLiteral("b_AdicionaHistorico"), QStringLiteral("Adiciona"));
    b_AdicionaHistorico->setToolTip(QStringLiteral("Adiciona registro "));
    b_ModificaHist = new ui::SpeedButton(aba, QStringLiteral("b_ModificaHist"), QStringLiteral("Modifica"));
    b_ModificaHist->setToolTip(QStringLiteral("Modifica registro "));
    b_ExcluiHistorico = new ui::SpeedButton(aba, QStringLiteral("b_ExcluiHistorico"), QStringLiteral("Exclui"));
    b_ExcluiHistorico->setToolTip(QStringLiteral("Exclui registro "));
    for (QWidget* w : std::initializer_list<QWidget*>{b_AdicionaHistorico, b_ModificaHist, b_ExcluiHistorico}) barra->addWidget(w);
    barra->addStretch();
    // The cast needs the tab sheet to have a box layout already. The bar is added before the grid,
    // which fixes their order in the tab.
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    view_HistoricoEquip = new ui::Grid(aba, QStringLiteral("view_HistoricoEquip"));
    view_HistoricoEquip->setDataSource(&DS_HistoricoEquip);
    view_HistoricoEquip->setReadOnly(true);
    view_HistoricoEquip->addColumn(QStringLiteral("CODIGO_BEM"), QStringLiteral("Código"));
    view_HistoricoEquip->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    view_HistoricoEquip->addColumn(QStringLiteral("OBSERVACAO"), QStringLiteral("Observação"));
    // A double click counts as Modifica and does nothing while that button is disabled.
    view_HistoricoEquip->onDblClick = [this] { if (b_ModificaHist->isEnabled()) b_ModificaHistClick(); };
    aba->layout()->addWidget(view_HistoricoEquip);

    // The dialog works on the same data source as the grid. It must exist before a click can
    // arrive, because the click handlers use it without a null test.
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = new TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(&e, &DS_HistoricoEquip);

    // The grid's menu and its keys act on this grid alone.
    MenuDaGrade(e, view_HistoricoEquip, "PopupHistoricoEquip",
                {{"MenuItem6", "Adiciona", QKeySequence(Qt::Key_Insert), b_AdicionaHistorico},
                 {"MenuItem7", "Modifica", QKeySequence(), b_ModificaHist},
                 {"MenuItem8", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), b_ExcluiHistorico}});
    AoClicar(b_AdicionaHistorico, aba, [this] { b_AdicionaHistoricoClick(); });
    AoClicar(b_ModificaHist, aba, [this] { b_ModificaHistClick(); });
    AoClicar(b_ExcluiHistorico, aba, [this] { b_ExcluiHistoricoClick(); });
}

AbaHistoricoEquipamento::~AbaHistoricoEquipamento()
{
    // Takes the tab out of the registry so that DoEditor no longer finds it for this editor.
    AbasPorEditor<AbaHistoricoEquipamento>::Sai(m_e);
}

// The invoice number from the editor's header, or 0 when the editor has no header dataset. It is
// read anew at each call, so it follows the header.
double AbaHistoricoEquipamento::nota() const
{
    Dataset* h = m_e.Cabecalho();
    return h ? h->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() : 0;
}

void AbaHistoricoEquipamento::AbreHistorico()
{
    // The query is closed first so that reopening it runs with the new invoice number.
    Q_HistoricoEquip.close();
    Q_HistoricoEquip.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota());
    Q_HistoricoEquip.open();
}

void AbaHistoricoEquipamento::FormShow()
{
    if (nota_entrada::SemTela(m_e, m_semTela))
        return;
    // Does nothing for a tab that the constructor already built; otherwise the grid has to exist
    // before its rows are read.
    Monta();
    AbreHistorico();
}

void AbaHistoricoEquipamento::PageControl1Change()
{
    // Reloads only when this tab becomes the active page, so changing to another page costs no
    // query here.
    if (m_e.component<platform::ui::PageControl>("PageControl1") && m_e.component<platform::ui::PageControl>("PageControl1")->activePage() == m_e.component<platform::ui::TabSheet>("TabSheetEquipamento")) AbreHistorico();
}

void AbaHistoricoEquipamento::ativaDesativaTela(bool Ativa)
{
    // The editor may switch its state before the controls exist. The three buttons are built
    // together, so testing one is enough.
    if (!b_AdicionaHistorico)
        return;
    for (QWidget* b : std::initializer_list<QWidget*>{b_AdicionaHistorico, b_ModificaHist, b_ExcluiHistorico}) b->setEnabled(Ativa);
}

// Gives a new row its invoice and its key as soon as the insert begins, so both are present when
// the insert statement is bound.
void AbaHistoricoEquipamento::Q_HistoricoEquipAfterInsert()
{
    Q_HistoricoEquip.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota());
    Q_HistoricoEquip.fieldByName(QStringLiteral("ID_HISTORICO_NOTA_EQUIPAMENTO"))
        .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.SQ_HISTORICO_NOTA_EQUIPAMENTO")));
}

// Accepts a note only for an asset that has at least one cost entry on this same invoice. An empty
// ID_BEM equals nothing in SQL, so it also counts 0 and is rejected.
void AbaHistoricoEquipamento::Q_HistoricoEquipBeforePost()
{
    db::Query q(QStringLiteral("SELECT COUNT(*) N FROM korva_mat.objeto_custo_item_entrada"
                               " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND ID_BEM = :ID_BEM"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota());
    q.paramByName(QStringLiteral("ID_BEM")).setValue(Q_HistoricoEquip.fieldByName(QStringLiteral("ID_BEM")).value());
    q.open();
    // COUNT(*) without grouping returns one row even when nothing matches, so N can be read
    // without an empty test.
    if (q.fieldByName(QStringLiteral("N")).asInteger() == 0) {
        ui::dialogs().information(QStringLiteral("Bem Inválido! Não existe lançamentos para o mesmo nesta nota !"));
        if (F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo)
            F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->FocaBem();
        // Stops the post; with the message alone the row would still be accepted.
        db::abort();
    }
    // Fills the computed column by hand, since the query works it out only when it is read. A note
    // of 60 characters shows its first 40 until the next reload.
    Q_HistoricoEquip.fieldByName(QStringLiteral("OBSERVACAO"))
        .setAsString(Q_HistoricoEquip.fieldByName(QStringLiteral("OBSERVACOES")).asString().left(40));
}

void AbaHistoricoEquipamento::b_AdicionaHistoricoClick()
{
    if (!b_AdicionaHistorico || !b_AdicionaHistorico->isEnabled()) return;
    // The header is saved before nota() is read, so the dialog gets the number the header holds
    // after saving.
    if (Dataset* h = m_e.Cabecalho())
        SalvaCabecalho(m_e, *h);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->setNota(nota());
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->NovoRegistro(Q_HistoricoEquip);
}

void AbaHistoricoEquipamento::b_ModificaHistClick()
{
    if (!b_ModificaHist || !b_ModificaHist->isEnabled() || Q_HistoricoEquip.isEmpty()) return;
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->setNota(nota());
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->AlteraRegistro(Q_HistoricoEquip);
    // Reading again brings the code and description of the asset from the join, which matters when
    // the dialog changed ID_BEM.
    AbreHistorico();
}

void AbaHistoricoEquipamento::b_ExcluiHistoricoClick()
{
    // With no row there is nothing to delete, so the dialog is not called.
    if (!b_ExcluiHistorico || !b_ExcluiHistorico->isEnabled() || Q_HistoricoEquip.isEmpty()) return;
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo->ExcluiRegistro(Q_HistoricoEquip);
}
