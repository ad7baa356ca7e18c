/*
 * Runs the life of a record editor: an entry method takes the caller's query, reads the rights,
 * puts the row in insert or edit state and shows the window modally, and the buttons then save,
 * add or close. Saving and deleting share one transaction helper, and OnCommit runs inside it. Two
 * pieces of state cross the handlers: m_saveNow, which makes the next activation lock the window,
 * and the snapshot of the shown row, which lets FormClose skip its question. The variant settings
 * decide where the pending exit runs and how focus is set.
 */
#include "shell/C_DetailGridComum.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA.h"

#include <QApplication>
#include <QMenu>

using platform::db::DatasetState;
using platform::ui::ModalResult;

namespace {

// Joins a transaction that is already open, and then its commit or rollback ends that one too,
// together with whatever the caller had done in it. On failure it rolls back, runs desfazTela and
// passes the exception on, so the caller's next statement is reached only after success.
void gravaNaTransacaoAbertaConfirmandoADoChamador(platform::db::Database& db, const std::function<void()>& grava,
                                                 const std::function<void()>& desfazTela)
{
    if (!db.inTransaction())
        db.startTransaction();
    try {
        grava();
        // Tested again because grava runs the window's OnCommit, which may have ended the
        // transaction itself.
        if (db.inTransaction())
            db.commit();
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        desfazTela();
        throw;
    }
}

} // namespace

struct TF_DetailGridComum::Private {
    platform::ui::SpeedButton* B_Novo = nullptr;
    platform::ui::SpeedButton* B_Grava = nullptr;
    platform::ui::SpeedButton* B_Sair = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Novo1 = nullptr;
    platform::ui::MenuItem* Grava1 = nullptr;
    platform::ui::MenuItem* Sair1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    platform::ui::MenuItem* Adiciona1 = nullptr;
    platform::ui::MenuItem* Modifica1 = nullptr;
    platform::ui::MenuItem* Exclui1 = nullptr;
    QWidget* FirstTabField = nullptr;

    platform::db::Query* MainTable = nullptr;
    platform::ui::ModalResult ButtonResult = platform::ui::ModalResult::None;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    QString LogKorva;
};

TF_DetailGridComum::TF_DetailGridComum(QWidget* owner, const QString& name, VarianteDetalhe variante)
    : Form(owner, name), d(std::make_unique<Private>()), m_variante(std::move(variante))
{
    setKeyPreview(true);
    setEnterRule(platform::ui::EnterRule::NextControlExceptMemo);
    m_barra = MontaBarra(this);
    d->B_Novo = BotaoBarra(m_barra, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), m_variante.dicaNovo);
    if (m_variante.separadoresBarra)
        SeparadorBarra(m_barra, QStringLiteral("Template_Separator1"));
    d->B_Grava = BotaoBarra(m_barra, QStringLiteral("B_Grava"), QStringLiteral("&Grava"), m_variante.dicaGrava);
    if (m_variante.separadoresBarra)
        SeparadorBarra(m_barra, QStringLiteral("Template_Separator2"));
    d->B_Sair = BotaoBarra(m_barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), m_variante.dicaSair);
    d->PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    d->Novo1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    d->Grava1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                      QKeySequence(Qt::CTRL | Qt::Key_S));
    if (m_variante.separadorAntesSair)
        d->PopupMenu1->addSeparator();
    d->Sair1 = ItemMenu(this, d->PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    d->PopupMenu2 = MenuJanela(this, QStringLiteral("PopupMenu2"));
    // Shares the Insert key with Novo1. With both entries on the window Qt would find the shortcut
    // ambiguous and trigger neither, hence the removal below.
    d->Adiciona1 = ItemMenu(this, d->PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                         QKeySequence(Qt::Key_Insert));
    d->Modifica1 = ItemMenu(this, d->PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                         m_variante.atalhoModifica);
    d->Exclui1 = ItemMenu(this, d->PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                       QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The detail-grid menu belongs to the derived windows' grids: its shortcuts act there.
    for (auto* item : {d->Adiciona1, d->Modifica1, d->Exclui1})
        removeAction(item);

    AoClicar(d->B_Novo, this, [this] { B_NovoClick(); });
    AoClicar(d->B_Grava, this, [this] { B_GravaClick(); });
    AoClicar(d->B_Sair, this, [this] { B_SairClick(); });
    AoClicar(d->Novo1, this, [this] { Novo1Click(); });
    AoClicar(d->Grava1, this, [this] { Grava1Click(); });
    AoClicar(d->Sair1, this, [this] { Sair1Click(); });
    // Empty procedures from the start, so that a derived window may replace them in its
    // constructor (FormCreate keeps what it finds).
    OnCommit = [](bool) {};
    OnCancel = [] {};
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](platform::ui::CloseAction& a) { FormClose(a); };
}

TF_DetailGridComum::~TF_DetailGridComum() = default;

platform::ui::SpeedButton* TF_DetailGridComum::B_Novo() const { return d->B_Novo; }
platform::ui::SpeedButton* TF_DetailGridComum::B_Grava() const { return d->B_Grava; }
platform::ui::SpeedButton* TF_DetailGridComum::B_Sair() const { return d->B_Sair; }
QMenu* TF_DetailGridComum::PopupMenu1() const { return d->PopupMenu1; }
platform::ui::MenuItem* TF_DetailGridComum::Novo1() const { return d->Novo1; }
platform::ui::MenuItem* TF_DetailGridComum::Grava1() const { return d->Grava1; }
platform::ui::MenuItem* TF_DetailGridComum::Sair1() const { return d->Sair1; }
QMenu* TF_DetailGridComum::PopupMenu2() const { return d->PopupMenu2; }
platform::ui::MenuItem* TF_DetailGridComum::Adiciona1() const { return d->Adiciona1; }
platform::ui::MenuItem* TF_DetailGridComum::Modifica1() const { return d->Modifica1; }
platform::ui::MenuItem* TF_DetailGridComum::Exclui1() const { return d->Exclui1; }
QWidget* TF_DetailGridComum::FirstTabField() const { return d->FirstTabField; }
void TF_DetailGridComum::setFirstTabField(QWidget* campo) { d->FirstTabField = campo; }
platform::db::Query* TF_DetailGridComum::MainTable() const { return d->MainTable; }
void TF_DetailGridComum::setMainTable(platform::db::Query* tabela) { d->MainTable = tabela; }
bool TF_DetailGridComum::NO_Insert() const { return d->NO_Insert; }
bool TF_DetailGridComum::NO_Update() const { return d->NO_Update; }

void TF_DetailGridComum::leDireitos()
{
    const DireitosJanela direitos = LeDireitosJanela();
    d->NO_Insert = direitos.NO_Insert;
    d->NO_Update = direitos.NO_Update;
    d->NO_Delete = direitos.NO_Delete;
}

// Runs once the modal window is gone, so a row left in insert or edit state does not stay open in
// the caller's query. Unlike Cancela, it leaves cached changes alone.
void TF_DetailGridComum::cancelaPendente()
{
    if (d->MainTable && d->MainTable->isEditing())
        d->MainTable->cancel();
}

void TF_DetailGridComum::NovoRegistro(platform::db::Query& MTable)
{
    // With this setting the table is kept even when the right is refused below; without it, a
    // refusal leaves the previous table in place.
    if (m_variante.tabelaAntesDosDireitos)
        d->MainTable = &MTable;
    leDireitos();
    if (d->NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    // An earlier showing without the update right left the controls locked and OnShow empty. Both
    // are put back before the insert, or the new record would open read-only.
    if (m_savedCount > 0) {
        if (m_saved[0].OnShow)
            OnShow = m_saved[0].OnShow;
        RestauraModoConsulta(m_saved, m_savedCount);
        m_saved[0] = TSavedObject{};
    }
    m_savedCount = 0;
    d->MainTable = &MTable;
    m_saveNow = false;
    novoDaVariante();
    showModal();
    cancelaPendente();
}

// A missing update right does not refuse the call: the window opens and m_saveNow makes its first
// activation lock the controls.
void TF_DetailGridComum::AlteraRegistro(platform::db::Query& MTable)
{
    d->MainTable = &MTable;
    leDireitos();
    // Entry 0 holds a show handler only while the window is locked (SavedObjectsCount > 0).
    if (!OnShow && m_savedCount > 0 && m_saved[0].OnShow)
        OnShow = m_saved[0].OnShow;
    m_saveNow = d->NO_Update;
    Altera();
    showModal();
    cancelaPendente();
}

// The right is checked before the question, so a user without it is not asked. MainTable changes
// only after a Yes.
void TF_DetailGridComum::excluiRegistro(platform::db::Query& MTable, const std::function<ModalResult()>& resposta)
{
    leDireitos();
    if (d->NO_Delete)
        RecusaSemDireito(QStringLiteral("excluir"));
    if (resposta() != ModalResult::Yes)
        return;
    d->MainTable = &MTable;
    gravaNaTransacaoAbertaConfirmandoADoChamador(
        d->MainTable->resolveDatabase(),
        [this] {
            d->MainTable->remove();
            d->MainTable->applyUpdates();
            // Still inside the transaction: an exception from the handler undoes the delete as
            // well. The argument is true for a delete and false for a save.
            OnCommit(true);
        },
        [this] { Cancela(); });
    // Reached only after the database commit. On failure the exception skips it, and Cancela has
    // already dropped the cached delete.
    d->MainTable->commitUpdates();
}

// Reads no rights; it blocks saving and adding by disabling the buttons and also the menu entries,
// whose shortcuts act on the window.
void TF_DetailGridComum::ConsultaRegistro(platform::db::Query& MTable)
{
    d->MainTable = &MTable;
    // The menu entry's state stands for its button too: both get this value back after the
    // showing. Without the setting they come back enabled.
    const bool grava = m_variante.consultaRestauraEstado ? d->Grava1->isEnabled() : true;
    const bool novo = m_variante.consultaRestauraEstado ? d->Novo1->isEnabled() : true;
    d->B_Grava->setEnabled(false);
    d->B_Novo->setEnabled(false);
    d->Grava1->setEnabled(false);
    d->Novo1->setEnabled(false);
    showModal();
    cancelaPendente();
    d->B_Grava->setEnabled(grava);
    d->Grava1->setEnabled(grava);
    d->B_Novo->setEnabled(novo);
    d->Novo1->setEnabled(novo);
}

void TF_DetailGridComum::Altera()
{
    d->MainTable->edit();
}

// The right needed depends on the dataset state: Insert needs the insert right, Edit the update
// right. Browse with pending updates is a change already posted to the cache, so it needs the
// update right as well. With no table the call returns quietly.
void TF_DetailGridComum::gravaRegistro()
{
    if (!m_variante.saidaPendenteNasAcoes)
        ExecutaOnExit();
    if (!d->MainTable)
        return;
    const DatasetState estado = d->MainTable->state();
    if (estado == DatasetState::Insert && d->NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    if (d->NO_Update && (estado == DatasetState::Edit || (estado == DatasetState::Browse && d->MainTable->updatesPending())))
        RecusaSemDireito(QStringLiteral("alterar"));
    gravaNaTransacaoAbertaConfirmandoADoChamador(
        d->MainTable->resolveDatabase(),
        [this] {
            // post closes the edit and applyUpdates sends the change to the database, so OnCommit
            // sees the saved row within the same transaction.
            d->MainTable->post();
            d->MainTable->applyUpdates();
            OnCommit(false);
        },
        [this] { Altera(); });
    // Skipped when the save fails; by then Altera has put the row back in edit so the user can
    // correct it.
    d->MainTable->commitUpdates();
}

// Two layers are undone in order: first the edit still open, then the changes already posted to
// the cache.
void TF_DetailGridComum::Cancela()
{
    if (!d->MainTable)
        return;
    if (d->MainTable->isEditing())
        d->MainTable->cancel();
    if (d->MainTable->cachedUpdates())
        d->MainTable->cancelUpdates();
}

void TF_DetailGridComum::ExecutaOnExit()
{
    platform::ui::runPendingExit(*this, m_variante.saidaDeQualquerControle);
}

// Saves the current row and starts another in the same window. A save that throws stops before the
// insert. As the window is already visible, no show event comes, so the show handler is called by
// hand.
void TF_DetailGridComum::B_NovoClick()
{
    if (d->NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    if (m_variante.saidaPendenteNasAcoes)
        ExecutaOnExit();
    gravaDaVariante();
    novoDaVariante();
    if (OnShow)
        OnShow();
    RegistroMostradoAgora();
}

void TF_DetailGridComum::RegistroMostradoAgora()
{
    // On screen no activation follows the show handler: the record is kept now.
    if (!m_guardarAoAtivar || !isVisible())
        return;
    m_guardarAoAtivar = false;
    guardaRegistroMostrado();
}

// An exception from the save skips closeForm, so the window stays open with the row.
void TF_DetailGridComum::B_GravaClick()
{
    if (m_variante.saidaPendenteNasAcoes)
        ExecutaOnExit();
    gravaDaVariante();
    // The row is saved: closing asks nothing more.
    closeForm();
}

void TF_DetailGridComum::B_SairClick()
{
    closeForm();
}

// Goes through the button, whose click() does nothing while it is disabled; disabling B_Novo
// therefore stops this path too.
void TF_DetailGridComum::Novo1Click()
{
    d->B_Novo->click();
}

void TF_DetailGridComum::Grava1Click()
{
    d->B_Grava->click();
}

void TF_DetailGridComum::Sair1Click()
{
    d->B_Sair->click();
}

// With primeiroCampoAtivo, the control active at creation becomes the first field unless a derived
// window has already set one.
void TF_DetailGridComum::FormCreate()
{
    if (!OnCommit)
        OnCommit = [](bool) {};
    if (!OnCancel)
        OnCancel = [] {};
    if (m_variante.primeiroCampoAtivo) {
        if (!d->FirstTabField)
            d->FirstTabField = activeControl();
    } else {
        m_savedCount = 0;
    }
}

// Arms the snapshot for the activation that follows and discards the one of the previous showing.
void TF_DetailGridComum::FormShow()
{
    m_guardarAoAtivar = true;
    m_temRegistroMostrado = false;
    if (m_variante.primeiroCampoAtivo) {
        if (d->FirstTabField && platform::ui::canFocus(d->FirstTabField))
            d->FirstTabField->setFocus();
        return;
    }
    // A failure to set the focus is swallowed, so the window is still shown.
    try {
        if (d->FirstTabField && d->FirstTabField->isEnabled() && platform::ui::canFocus(d->FirstTabField))
            d->FirstTabField->setFocus();
    } catch (...) {
    }
}

// Keeps each field as text, and only for a row in insert or edit state; otherwise there is no
// snapshot and registroComoMostrado answers false.
void TF_DetailGridComum::guardaRegistroMostrado()
{
    m_registroMostrado.clear();
    m_temRegistroMostrado = d->MainTable && d->MainTable->active() && d->MainTable->isEditing();
    if (!m_temRegistroMostrado)
        return;
    for (int i = 0; i < d->MainTable->fieldCount(); ++i)
        m_registroMostrado << d->MainTable->field(i).asString();
}

// Compares values, not keystrokes: 10 changed to 12 and back to 10 counts as unchanged. When it
// cannot compare, as with no snapshot or a different field count, it answers false, which leads to
// the question. A modified blob counts as a change whatever its text.
bool TF_DetailGridComum::registroComoMostrado() const
{
    if (!m_temRegistroMostrado || !d->MainTable || !d->MainTable->isEditing()
        || d->MainTable->fieldCount() != m_registroMostrado.size())
        return false;
    for (int i = 0; i < d->MainTable->fieldCount(); ++i) {
        const platform::db::Field& f = d->MainTable->field(i);
        if ((f.isBlob() && f.blobModified()) || f.asString() != m_registroMostrado[i])
            return false;
    }
    return true;
}

void TF_DetailGridComum::FormActivate()
{
    // The first activation of a showing follows the show steps: what the row holds now is
    // what the window showed, defaults and looked-up names included.
    if (m_guardarAoAtivar) {
        m_guardarAoAtivar = false;
        guardaRegistroMostrado();
    }
    if (!m_saveNow)
        return;
    m_saveNow = false;   // before showing: the activation that showing runs changes nothing
    if (!isVisible())
        show();
    // Entry 0 takes the show handler, so the controls start at 1. The count is then at least 1
    // even if no control was found, and a count above zero marks a locked window.
    if (m_savedCount == 0) {
        m_saved[0] = TSavedObject{};
        m_saved[0].OnShow = OnShow;
        m_savedCount = AplicaModoConsulta(*this, m_saved, 1);
    } else if (OnShow) {
        // Still locked from an earlier consult: the recorded states are the ones to restore.
        m_saved[0].OnShow = OnShow;
    }
    // A locked window runs no show steps; NovoRegistro and AlteraRegistro bring the handler back
    // from entry 0.
    OnShow = nullptr;
}

// Asks about unsaved data only when the table is active, the update right is there and cached
// changes exist. Each early return lets the window close without a question.
void TF_DetailGridComum::FormClose(platform::ui::CloseAction& Action)
{
    if (!d->MainTable || d->NO_Update || !d->MainTable->active())
        return;
    if (m_variante.saidaPendenteNasAcoes && d->MainTable->isEditing())
        ExecutaOnExit();
    // A value typed into the focused edit counts as a change even before the edit is left.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget())
        if (auto* edit = dynamic_cast<platform::ui::DataEdit*>(w)) {
            // Copies the typed text into the field, so the comparison below sees it. The loop
            // climbs from the focused widget because focus may sit on a child of the edit.
            edit->updateRecord();
            break;
        }
    if (!d->MainTable->cachedUpdates() || (!d->MainTable->updatesPending() && !RegistroAlterado(d->MainTable)))
        return;
    // Nothing typed since the window was shown: no question, the row is left as it was.
    if (!d->MainTable->updatesPending() && registroComoMostrado())
        return;
    switch (platform::ui::dialogs().confirm(perguntaGravar(), platform::ui::Buttons::YesNoCancel)) {
    case ModalResult::Yes:
        try {
            gravaDaVariante();
        } catch (...) {
            // A failed save keeps the window open, and the exception goes on so that its message
            // can be shown.
            Action = platform::ui::CloseAction::None;
            throw;
        }
        break;
    case ModalResult::No:
        Cancela();
        break;
    // Cancel, or any answer other than Yes and No, keeps the window open and the row untouched.
    default:
        Action = platform::ui::CloseAction::None;
        break;
    }
}
