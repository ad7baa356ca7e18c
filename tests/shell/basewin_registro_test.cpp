// Record editors: the save protocol with OnCommit and its rollback, deletion with and
// without the question, rights refused in the actions themselves, consult mode and the
// close question.
#include "tests/shell/basewin_fixture.h"

#include "shell/C_DetailGrid2.h"
#include "shell/C_DetailGrid5.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"

#include <gtest/gtest.h>

using platform::db::DatasetState;
using platform::ui::Form;
using platform::ui::ModalResult;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// An editor as the system's windows derive them: a bound edit and a plain data grid.
template <class Base>
class EditorTeste : public Base {
public:
    EditorTeste() : Base(nullptr, QStringLiteral("F_Teste"))
    {
        E_Nome = new platform::ui::DBEdit(this->Cliente(), QStringLiteral("E_Nome"));
        Grade = new platform::ui::Grid(this->Cliente(), QStringLiteral("DBGrid1"));
        platform::ui::setClassIdentity(Grade, "TDBGrid");
        Extra = new platform::ui::SpeedButton(this->Cliente(), QStringLiteral("B_Extra"), QStringLiteral("Extra"));
        // The hook notes its flag before it may throw, so a refused commit still leaves an entry
        // in chamadas. The flag is false for a save and true for a deletion.
        this->OnCommit = [this](bool exclusao) {
            chamadas << exclusao;
            if (falhaNoCommit)
                throw platform::db::Error(QStringLiteral("ORA-20099: webhook recusou"));
        };
        this->finishCreate();
    }
    // Both controls reach the query through ds, E_Nome for its NOME column alone. ds is given only
    // the query's address, so q has to outlive the window.
    void liga(platform::db::Query& q)
    {
        ds.setDataset(&q);
        E_Nome->setDataSource(&ds);
        E_Nome->setDataField(QStringLiteral("NOME"));
        Grade->setDataSource(&ds);
    }
    void exclui(platform::db::Query& q, bool pergunta, ModalResult retorno)
    {
        // ExcluiRegistro() takes three arguments in TF_DetailGrid5 and one in TF_DetailGrid2; the
        // branch not chosen is never instantiated, so both types compile. With TF_DetailGrid2
        // pergunta and retorno go nowhere, so the tests shared by both classes pass pergunta as
        // true.
        if constexpr (std::is_same_v<Base, TF_DetailGrid5>)
            this->ExcluiRegistro(q, pergunta, retorno);
        else
            this->ExcluiRegistro(q);
    }

    platform::db::DataSource ds;
    platform::ui::DBEdit* E_Nome;
    platform::ui::Grid* Grade;
    platform::ui::SpeedButton* Extra;
    // One entry per OnCommit call, in order, so comparing the whole list checks both how often the
    // hook ran and with which flag.
    QList<bool> chamadas;
    bool falhaNoCommit = false;
};

template <class Base>
class RegistroTeste : public BaseJanelas {
protected:
    // The base fixture prepares first, as liga() binds its query. The tests then start from four
    // rows with q on ID 1, whose NOME is ALFA LTDA.
    void SetUp() override
    {
        BaseJanelas::SetUp();
        janela = std::make_unique<EditorTeste<Base>>();
        janela->liga(q);
    }
    void TearDown() override { janela.reset(); }
    std::unique_ptr<EditorTeste<Base>> janela;
};

using Editores = ::testing::Types<TF_DetailGrid2, TF_DetailGrid5>;
TYPED_TEST_SUITE(RegistroTeste, Editores);

TYPED_TEST(RegistroTeste, NovoRegistroGravaPostaAplicaChamaOnCommitEConfirma)
{
    auto& w = *this->janela;
    // The handler takes the place of the user while the window is shown modally, so it has to be
    // registered before NovoRegistro(). What it returns is the modal result.
    tui::modal().when("F_Teste", [&](Form&) {
        EXPECT_EQ(this->q.state(), DatasetState::Insert);
        this->q.fieldByName("ID").setAsInteger(10);
        this->q.fieldByName("NOME").setAsString("NOVO");
        w.B_GravaClick();
        return ModalResult::Ok;
    });
    w.NovoRegistro(this->q);
    EXPECT_EQ(this->linhas("ID = 10 AND NOME = 'NOVO'"), 1);
    EXPECT_EQ(w.chamadas, QList<bool>{false});
    EXPECT_FALSE(this->db().inTransaction());
    EXPECT_FALSE(this->q.updatesPending());
    EXPECT_EQ(this->q.state(), DatasetState::Browse);
}

TYPED_TEST(RegistroTeste, ErroNoOnCommitDesfazTudoMantemEdicaoEPendenciasELevantaOErro)
{
    auto& w = *this->janela;
    w.falhaNoCommit = true;
    tui::modal().when("F_Teste", [&](Form&) {
        this->q.fieldByName("NOME").setAsString("ALTERADO");
        // Called directly, Grava() passes the hook's error to the caller. The database work is
        // rolled back, yet the row stays in edit with its update pending, so the save can be tried
        // again.
        EXPECT_THROW(w.Grava(), platform::db::Error);
        EXPECT_EQ(this->q.state(), DatasetState::Edit);
        EXPECT_TRUE(this->q.updatesPending());
        EXPECT_FALSE(this->db().inTransaction());
        EXPECT_EQ(this->linhas("NOME = 'ALTERADO'"), 0);
        // From the button the error reaches the error dialog and the window stays open.
        w.B_Grava()->click();
        // The second attempt reached the hook again, so the first failure had left the update
        // there to apply. Only this message is listed, as the test caught the earlier error
        // itself.
        EXPECT_EQ(tui::takeErrors(), QStringList{"ORA-20099: webhook recusou"});
        EXPECT_EQ(this->q.state(), DatasetState::Edit);
        return ModalResult::Cancel;
    });
    w.AlteraRegistro(this->q);
    EXPECT_EQ(this->linhas("NOME = 'ALTERADO'"), 0);
}

TYPED_TEST(RegistroTeste, TransacaoAbertaPeloChamadorEConfirmadaJuntoComORegistro)
{
    auto& w = *this->janela;
    // The caller's transaction is open before Grava() runs, and its insert of row 50 is not yet
    // committed. Grava() has to join that transaction and commit both changes.
    this->db().startTransaction();
    this->exec("INSERT INTO korva.teste_registro (id, nome) VALUES (50, 'DO CHAMADOR')");
    // Neither NovoRegistro() nor AlteraRegistro() is used here, so the test itself names the table
    // that Grava() works on and puts it in edit.
    w.setMainTable(&this->q);
    this->q.edit();
    this->q.fieldByName("NOME").setAsString("JUNTO");
    w.Grava();
    EXPECT_FALSE(this->db().inTransaction());
    // An empty transaction is opened and rolled back before counting. Were row 50 or the new name
    // still uncommitted, they would be lost here; both must survive.
    this->db().startTransaction();
    this->db().rollback();
    EXPECT_EQ(this->linhas("ID = 50"), 1);
    EXPECT_EQ(this->linhas("ID = 1 AND NOME = 'JUNTO'"), 1);
}

TYPED_TEST(RegistroTeste, ExcluiRegistroRespondidoNaoNaoMudaNadaESimExclui)
{
    auto& w = *this->janela;
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::No);
    // ModalResult::None is passed in both calls while the outcome differs, so with the question on
    // it is the answer that decides.
    w.exclui(this->q, true, ModalResult::None);
    EXPECT_EQ(this->linhas(), 4);
    EXPECT_TRUE(w.chamadas.isEmpty());

    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir registro?").answer(ModalResult::Yes);
    w.exclui(this->q, true, ModalResult::None);
    EXPECT_EQ(this->linhas("ID = 1"), 0);
    EXPECT_EQ(w.chamadas, QList<bool>{true});
    EXPECT_FALSE(this->q.updatesPending());
    EXPECT_FALSE(this->db().inTransaction());
}

TYPED_TEST(RegistroTeste, ErroNaExclusaoDesfazECancelaAsPendencias)
{
    auto& w = *this->janela;
    w.falhaNoCommit = true;
    tui::dialogs().expect(MsgKind::Confirmation, "Deseja excluir").answer(ModalResult::Yes);
    EXPECT_THROW(w.exclui(this->q, true, ModalResult::None), platform::db::Error);
    EXPECT_EQ(this->linhas(), 4);
    // A failed deletion ends otherwise than a failed save: its pending update is cancelled rather
    // than kept, so the removed row is back in the query and the count is 4 again.
    EXPECT_FALSE(this->q.updatesPending());
    EXPECT_EQ(this->q.recordCount(), 4);
    EXPECT_FALSE(this->db().inTransaction());
}

TYPED_TEST(RegistroTeste, DireitosRecusadosRecusamAsPropriasAcoes)
{
    auto& w = *this->janela;
    // A 1 refuses a right and a 0 grants it: (1, 0, 1) refuses including and deleting, and (0, 1,
    // 0) further down refuses altering, so the middle argument is the update right.
    this->direitos(1, 0, 1);
    tui::dialogs().expect(MsgKind::Warning, "sem permissão para incluir");
    EXPECT_THROW(w.NovoRegistro(this->q), platform::db::Abort);
    EXPECT_EQ(this->q.state(), DatasetState::Browse);
    EXPECT_TRUE(tui::modal().shown().isEmpty());

    // The delete refusal comes before the question.
    tui::dialogs().expect(MsgKind::Warning, "sem permissão para excluir");
    EXPECT_THROW(w.exclui(this->q, true, ModalResult::Yes), platform::db::Abort);
    EXPECT_EQ(this->linhas(), 4);

    // Saving a changed row without the update right is refused even when called directly.
    this->direitos(0, 1, 0);
    // The window still opens and the field still takes the new text; the refusal comes only with
    // Grava(), as an Abort after its own warning.
    tui::modal().when("F_Teste", [&](Form&) {
        this->q.fieldByName("NOME").setAsString("SEM DIREITO");
        tui::dialogs().expect(MsgKind::Warning, "sem permissão para alterar");
        EXPECT_THROW(w.Grava(), platform::db::Abort);
        return ModalResult::Cancel;
    });
    w.AlteraRegistro(this->q);
    EXPECT_EQ(this->linhas("NOME = 'SEM DIREITO'"), 0);
    EXPECT_EQ(this->q.state(), DatasetState::Browse);
}

TYPED_TEST(RegistroTeste, ModoConsultaTravaBotoesMenusEGradesENovoRegistroRestaura)
{
    auto& w = *this->janela;
    w.Extra->setEnabled(true);
    this->direitos(0, 1, 0);
    tui::modal().when("F_Teste", [&](Form&) {
        w.FormActivate();
        EXPECT_FALSE(w.B_Novo()->isEnabled());
        EXPECT_FALSE(w.B_Grava()->isEnabled());
        EXPECT_FALSE(w.Extra->isEnabled());
        EXPECT_TRUE(w.B_Sair()->isEnabled());
        EXPECT_FALSE(w.Novo1()->isEnabled());
        EXPECT_FALSE(w.template findChild<platform::ui::MenuItem*>(QStringLiteral("Grava1"))->isEnabled());
        EXPECT_FALSE(w.template findChild<platform::ui::MenuItem*>(QStringLiteral("Adiciona1"))->isEnabled());
        EXPECT_TRUE(w.template findChild<platform::ui::MenuItem*>(QStringLiteral("Sair1"))->isEnabled());
        EXPECT_TRUE(w.Grade->isReadOnly());
        EXPECT_FALSE(w.OnShow);
        // A second activation of the same showing changes nothing.
        const int salvos = w.SavedObjectsCount();
        // A repeated save would record the controls as already disabled, and the restore would
        // bring back that state. The unchanged count shows that nothing is saved twice.
        w.FormActivate();
        EXPECT_EQ(w.SavedObjectsCount(), salvos);
        w.hide();
        return ModalResult::Cancel;
    });
    w.AlteraRegistro(this->q);

    this->direitos(0, 0, 0);
    // FormActivate() is not called in this handler, so it was NovoRegistro() that restored the
    // controls before the window showed. A count of 0 means no saved state is left over.
    tui::modal().when("F_Teste", [&](Form&) {
        EXPECT_TRUE(w.B_Novo()->isEnabled());
        EXPECT_TRUE(w.B_Grava()->isEnabled());
        EXPECT_TRUE(w.Extra->isEnabled());
        EXPECT_TRUE(w.Novo1()->isEnabled());
        EXPECT_FALSE(w.Grade->isReadOnly());
        EXPECT_TRUE(w.OnShow);
        EXPECT_EQ(w.SavedObjectsCount(), 0);
        return ModalResult::Cancel;
    });
    w.NovoRegistro(this->q);
    EXPECT_EQ(this->q.state(), DatasetState::Browse);   // the unsaved new row is dropped
    EXPECT_EQ(this->q.recordCount(), 4);
}

TYPED_TEST(RegistroTeste, DireitoNuloContaComoPermitido)
{
    auto& w = *this->janela;
    // A -1 gives a null right, which must behave like the 0 of a granted one: activation leaves
    // the save button on and NO_Update() is false.
    this->direitos(-1, -1, -1);
    tui::modal().when("F_Teste", [&](Form&) {
        w.FormActivate();
        EXPECT_TRUE(w.B_Grava()->isEnabled());
        return ModalResult::Cancel;
    });
    w.AlteraRegistro(this->q);
    EXPECT_FALSE(w.NO_Update());
}

TYPED_TEST(RegistroTeste, PerguntaAoFecharNaoDescartaECancelaMantemAberta)
{
    auto& w = *this->janela;
    tui::modal().when("F_Teste", [&](Form&) {
        this->q.fieldByName("NOME").setAsString("MUDOU");
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja gravar o registro?").answer(ModalResult::Cancel);
        // Cancel keeps the window open and the edit as typed, so the question can be asked again.
        // No lets the close go on and drops the change, hence ALFA LTDA at the end.
        EXPECT_FALSE(w.closeForm());
        EXPECT_EQ(this->q.fieldByName("NOME").asString(), "MUDOU");
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja gravar o registro?").answer(ModalResult::No);
        EXPECT_TRUE(w.closeForm());
        return ModalResult::Cancel;
    });
    w.AlteraRegistro(this->q);
    EXPECT_FALSE(this->q.updatesPending());
    EXPECT_EQ(this->q.fieldByName("NOME").asString(), "ALFA LTDA");
    EXPECT_EQ(this->linhas("NOME = 'MUDOU'"), 0);
}

// Variant 5: without the question, Retorno decides.
TEST_F(BaseJanelas, DetailGrid5ExcluiSemPerguntaPeloRetorno)
{
    EditorTeste<TF_DetailGrid5> w;
    w.liga(q);
    // No question is queued because none is asked: No as the third argument leaves the four rows,
    // and Yes removes the current one, leaving three.
    w.ExcluiRegistro(q, false, ModalResult::No);
    EXPECT_EQ(linhas(), 4);
    w.ExcluiRegistro(q, false, ModalResult::Yes);
    EXPECT_EQ(linhas(), 3);
}

// Variant 5: the close runs the pending exit first, so a change still in the focused edit
// asks the question.
TEST_F(BaseJanelas, DetailGrid5FecharComAlteracaoSoNoEditFocadoPergunta)
{
    EditorTeste<TF_DetailGrid5> w;
    w.liga(q);
    tui::modal().when("F_Teste", [&](Form&) {
        tui::showActive(&w);
        w.E_Nome->setFocus();
        // The typed X sits only in the edit until the exit handling writes it to the field;
        // without that step closeForm() would find no change to ask about. Yes then saves ALFA
        // LTDA plus X as ALFA LTDAX.
        tui::typeText(w.E_Nome, "X");
        tui::dialogs().expect(MsgKind::Confirmation, "Deseja gravar o registro?").answer(ModalResult::Yes);
        EXPECT_TRUE(w.closeForm());
        return ModalResult::Ok;
    });
    w.AlteraRegistro(q);
    EXPECT_EQ(linhas("NOME = 'ALFA LTDAX'"), 1);
}

} // namespace
