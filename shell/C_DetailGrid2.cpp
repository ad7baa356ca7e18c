#include "shell/C_DetailGrid2.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"
#include "shell/U_KORVA.h"

#include <QMenu>

using platform::db::DatasetState;
using platform::ui::ModalResult;

TF_DetailGrid2::TF_DetailGrid2(QWidget* owner, const QString& name) : Form(owner, name)
{
    setKeyPreview(true);
    setEnterRule(platform::ui::EnterRule::NextControlExceptMemo);
    m_barra = MontaBarra(this);
    B_Novo = BotaoBarra(m_barra, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                        QStringLiteral("Grava e insere um novo registro"));
    B_Grava = BotaoBarra(m_barra, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                         QStringLiteral("Grava e fecha a tela"));
    B_Sair = BotaoBarra(m_barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    Novo1 = ItemMenu(this, PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = ItemMenu(this, PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                      QKeySequence(Qt::CTRL | Qt::Key_S));
    PopupMenu1->addSeparator();
    Sair1 = ItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    PopupMenu2 = MenuJanela(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = ItemMenu(this, PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                         QKeySequence(Qt::Key_Insert));
    Modifica1 = ItemMenu(this, PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                         QKeySequence(Qt::ALT | Qt::Key_Return));
    Exclui1 = ItemMenu(this, PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                       QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // The detail-grid menu belongs to the derived windows' grids: its shortcuts act there.
    for (auto* item : {Adiciona1, Modifica1, Exclui1})
        removeAction(item);
    new platform::ui::LanguageTable(this, QStringLiteral("siLang_F_DetailGrid2"));

    AoClicar(B_Novo, this, [this] { B_NovoClick(); });
    AoClicar(B_Grava, this, [this] { B_GravaClick(); });
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    AoClicar(Novo1, this, [this] { Novo1Click(); });
    AoClicar(Grava1, this, [this] { Grava1Click(); });
    AoClicar(Sair1, this, [this] { Sair1Click(); });
    // Empty procedures from the start, so that a derived window may replace them in its
    // constructor (FormCreate keeps what it finds).
    OnCommit = [](bool) {};
    OnCancel = [] {};
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](platform::ui::CloseAction& a) { FormClose(a); };
}

TF_DetailGrid2::~TF_DetailGrid2() = default;

void TF_DetailGrid2::leDireitos()
{
    const DireitosJanela d = LeDireitosJanela();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid2::cancelaPendente()
{
    if (MainTable && MainTable->isEditing())
        MainTable->cancel();
}

void TF_DetailGrid2::NovoRegistro(platform::db::Query& MTable)
{
    leDireitos();
    if (NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    if (m_savedCount > 0) {
        if (m_saved[0].OnShow)
            OnShow = m_saved[0].OnShow;
        RestauraModoConsulta(m_saved, m_savedCount);
        m_saved[0] = TSavedObject{};
    }
    m_savedCount = 0;
    MainTable = &MTable;
    m_saveNow = false;
    Novo();
    showModal();
    cancelaPendente();
}

void TF_DetailGrid2::AlteraRegistro(platform::db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    if (!OnShow && m_savedCount > 0 && m_saved[0].OnShow)
        OnShow = m_saved[0].OnShow;
    m_saveNow = NO_Update;
    Altera();
    showModal();
    cancelaPendente();
}

void TF_DetailGrid2::ExcluiRegistro(platform::db::Query& MTable)
{
    leDireitos();
    if (NO_Delete)
        RecusaSemDireito(QStringLiteral("excluir"));
    if (platform::ui::dialogs().confirm(QStringLiteral("Deseja excluir registro?"),
                                        platform::ui::Buttons::YesNo) != ModalResult::Yes)
        return;
    MainTable = &MTable;
    platform::db::Database& db = MainTable->resolveDatabase();
    if (!db.inTransaction())
        db.startTransaction();
    try {
        MainTable->remove();
        MainTable->applyUpdates();
        OnCommit(true);
        if (db.inTransaction())
            db.commit();
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        Cancela();
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid2::ConsultaRegistro(platform::db::Query& MTable)
{
    MainTable = &MTable;
    for (QObject* c : std::initializer_list<QObject*>{B_Grava, B_Novo})
        static_cast<QWidget*>(c)->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    showModal();
    cancelaPendente();
    B_Grava->setEnabled(true);
    B_Novo->setEnabled(true);
    Grava1->setEnabled(true);
    Novo1->setEnabled(true);
}

void TF_DetailGrid2::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid2::Altera()
{
    MainTable->edit();
}

void TF_DetailGrid2::Grava()
{
    ExecutaOnExit();
    if (!MainTable)
        return;
    const DatasetState estado = MainTable->state();
    if (estado == DatasetState::Insert && NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    if (NO_Update && (estado == DatasetState::Edit || (estado == DatasetState::Browse && MainTable->updatesPending())))
        RecusaSemDireito(QStringLiteral("alterar"));
    platform::db::Database& db = MainTable->resolveDatabase();
    if (!db.inTransaction())
        db.startTransaction();
    try {
        MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        if (db.inTransaction())
            db.commit();
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        Altera();
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid2::Cancela()
{
    if (!MainTable)
        return;
    if (MainTable->isEditing())
        MainTable->cancel();
    if (MainTable->cachedUpdates())
        MainTable->cancelUpdates();
}

void TF_DetailGrid2::ExecutaOnExit()
{
    platform::ui::runPendingExit(*this, false);
}

void TF_DetailGrid2::B_NovoClick()
{
    if (NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    Grava();
    Novo();
    if (OnShow)
        OnShow();
}

void TF_DetailGrid2::B_GravaClick()
{
    Grava();
    // The row is saved: closing asks nothing more.
    closeForm();
}

void TF_DetailGrid2::B_SairClick()
{
    closeForm();
}

void TF_DetailGrid2::Novo1Click()
{
    B_Novo->click();
}

void TF_DetailGrid2::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid2::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid2::FormCreate()
{
    if (!OnCommit)
        OnCommit = [](bool) {};
    if (!OnCancel)
        OnCancel = [] {};
    m_savedCount = 0;
}

void TF_DetailGrid2::FormShow()
{
    try {
        if (FirstTabField && FirstTabField->isEnabled() && platform::ui::canFocus(FirstTabField))
            FirstTabField->setFocus();
    } catch (...) {
    }
}

void TF_DetailGrid2::FormActivate()
{
    if (!m_saveNow)
        return;
    m_saveNow = false;   // before showing: the activation that showing runs changes nothing
    if (!isVisible())
        show();
    if (m_savedCount == 0) {
        m_saved[0] = TSavedObject{};
        m_saved[0].OnShow = OnShow;
        m_savedCount = AplicaModoConsulta(*this, m_saved, 1);
    } else if (OnShow) {
        // Still locked from an earlier consult: the recorded states are the ones to restore.
        m_saved[0].OnShow = OnShow;
    }
    OnShow = nullptr;
}

void TF_DetailGrid2::FormClose(platform::ui::CloseAction& Action)
{
    if (!MainTable || NO_Update || !MainTable->cachedUpdates() || !MainTable->active())
        return;
    if (!MainTable->updatesPending() && !RegistroAlterado(MainTable))
        return;
    switch (platform::ui::dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                            platform::ui::Buttons::YesNoCancel)) {
    case ModalResult::Yes:
        try {
            Grava();
        } catch (...) {
            Action = platform::ui::CloseAction::None;
            throw;
        }
        break;
    case ModalResult::No:
        Cancela();
        break;
    default:
        Action = platform::ui::CloseAction::None;
        break;
    }
}
