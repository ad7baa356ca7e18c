#include "shell/C_DetailGrid5.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Language.h"
#include "shell/U_KORVA.h"

#include <QMenu>

using platform::db::DatasetState;
using platform::ui::ModalResult;

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner, const QString& name) : Form(owner, name)
{
    setCaption(QStringLiteral("F_DetailGrid5"));
    setKeyPreview(true);
    setEnterRule(platform::ui::EnterRule::NextControlExceptMemo);
    m_barra = MontaBarra(this);
    B_Novo = BotaoBarra(m_barra, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                        QStringLiteral("Gravar e inserir um registro"));
    SeparadorBarra(m_barra, QStringLiteral("Template_Separator1"));
    B_Grava = BotaoBarra(m_barra, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                         QStringLiteral("Gravar e fechar a tela"));
    SeparadorBarra(m_barra, QStringLiteral("Template_Separator2"));
    B_Sair = BotaoBarra(m_barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    PopupMenu1 = MenuJanela(this, QStringLiteral("PopupMenu1"));
    Novo1 = ItemMenu(this, PopupMenu1, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert));
    Grava1 = ItemMenu(this, PopupMenu1, QStringLiteral("Grava1"), QStringLiteral("&Grava"),
                      QKeySequence(Qt::CTRL | Qt::Key_S));
    Sair1 = ItemMenu(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    PopupMenu2 = MenuJanela(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = ItemMenu(this, PopupMenu2, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
                         QKeySequence(Qt::Key_Insert));
    Modifica1 = ItemMenu(this, PopupMenu2, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
                         QKeySequence(Qt::Key_Return));
    Exclui1 = ItemMenu(this, PopupMenu2, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
                       QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (auto* item : {Adiciona1, Modifica1, Exclui1})
        removeAction(item);
    siLang_F_DetailGrid5 = new platform::ui::LanguageTable(this, QStringLiteral("siLang_F_DetailGrid5"));
    siLang_F_DetailGrid5->setString(0, QStringLiteral("Deseja excluir registro?"),
                                    QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"));
    siLang_F_DetailGrid5->setString(1, QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                                    QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));

    AoClicar(B_Novo, this, [this] { B_NovoClick(); });
    AoClicar(B_Grava, this, [this] { B_GravaClick(); });
    AoClicar(B_Sair, this, [this] { B_SairClick(); });
    AoClicar(Novo1, this, [this] { Novo1Click(); });
    AoClicar(Grava1, this, [this] { Grava1Click(); });
    AoClicar(Sair1, this, [this] { Sair1Click(); });
    OnCommit = [](bool) {};
    OnCancel = [] {};
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    OnActivate = [this] { FormActivate(); };
    OnClose = [this](platform::ui::CloseAction& a) { FormClose(a); };
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::leDireitos()
{
    const DireitosJanela d = LeDireitosJanela();
    NO_Insert = d.NO_Insert;
    NO_Update = d.NO_Update;
    NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::cancelaPendente()
{
    if (MainTable && MainTable->isEditing())
        MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(platform::db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    if (NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    if (m_savedCount > 0) {
        RestauraModoConsulta(m_saved, m_savedCount);
        if (m_saved[0].OnShow)
            OnShow = m_saved[0].OnShow;
        m_saved[0] = TSavedObject{};
    }
    m_savedCount = 0;
    m_saveNow = false;
    Novo();
    showModal();
    cancelaPendente();
}

void TF_DetailGrid5::AlteraRegistro(platform::db::Query& MTable)
{
    MainTable = &MTable;
    leDireitos();
    if (!OnShow && m_saved[0].OnShow)
        OnShow = m_saved[0].OnShow;
    m_saveNow = NO_Update;
    Altera();
    showModal();
    cancelaPendente();
}

void TF_DetailGrid5::ExcluiRegistro(platform::db::Query& MTable, bool Pergunta, ModalResult Retorno)
{
    leDireitos();
    if (NO_Delete)
        RecusaSemDireito(QStringLiteral("excluir"));
    if (Pergunta)
        Retorno = platform::ui::dialogs().confirm(siLang_F_DetailGrid5->string(0), platform::ui::Buttons::YesNo);
    if (Retorno != ModalResult::Yes)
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

void TF_DetailGrid5::ConsultaRegistro(platform::db::Query& MTable)
{
    MainTable = &MTable;
    const bool grava = Grava1->isEnabled();
    const bool novo = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    showModal();
    cancelaPendente();
    B_Grava->setEnabled(grava);
    Grava1->setEnabled(grava);
    B_Novo->setEnabled(novo);
    Novo1->setEnabled(novo);
}

void TF_DetailGrid5::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid5::Altera()
{
    MainTable->edit();
}

void TF_DetailGrid5::Grava()
{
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

void TF_DetailGrid5::Cancela()
{
    if (!MainTable)
        return;
    if (MainTable->isEditing())
        MainTable->cancel();
    if (MainTable->cachedUpdates())
        MainTable->cancelUpdates();
}

void TF_DetailGrid5::ExecutaOnExit()
{
    platform::ui::runPendingExit(*this, true);
}

void TF_DetailGrid5::CliqueTitulo(platform::ui::GridColumn& Column)
{
    if (platform::db::Query* q = ConsultaDaGrade(Column.grid()))
        OrdenaPeloTitulo5(*q, Column.fieldName, RegraMarcadorWhere::SemMarcadorOrdem);
}

void TF_DetailGrid5::B_NovoClick()
{
    if (NO_Insert)
        RecusaSemDireito(QStringLiteral("incluir"));
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow)
        OnShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    closeForm();
}

void TF_DetailGrid5::B_SairClick()
{
    closeForm();
}

void TF_DetailGrid5::Novo1Click()
{
    B_Novo->click();
}

void TF_DetailGrid5::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid5::FormCreate()
{
    if (!OnCommit)
        OnCommit = [](bool) {};
    if (!OnCancel)
        OnCancel = [] {};
    if (!FirstTabField)
        FirstTabField = activeControl();
}

void TF_DetailGrid5::FormShow()
{
    if (FirstTabField && platform::ui::canFocus(FirstTabField))
        FirstTabField->setFocus();
}

void TF_DetailGrid5::FormActivate()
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
        m_saved[0].OnShow = OnShow;
    }
    OnShow = nullptr;
}

void TF_DetailGrid5::FormClose(platform::ui::CloseAction& Action)
{
    if (!MainTable || NO_Update || !MainTable->active())
        return;
    if (MainTable->isEditing())
        ExecutaOnExit();
    if (!MainTable->cachedUpdates() || (!MainTable->updatesPending() && !RegistroAlterado(MainTable)))
        return;
    switch (platform::ui::dialogs().confirm(siLang_F_DetailGrid5->string(1), platform::ui::Buttons::YesNoCancel)) {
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
