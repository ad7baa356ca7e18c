/*
 * Drives windows, their controls and the dialog and modal services through their event handlers,
 * and checks what ran, in which order and with what result. Answers and window actions are queued
 * on tui::dialogs() and tui::modal() before the call that uses them, and errors that reach the
 * default handler are read back with tui::takeErrors(). Many tests attach lambdas that write to a
 * local log or counter, which must outlive the window. The keyboard tests first make the window
 * active and give a control the focus, because focus and key handling depend on both.
 */
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Language.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace platform::ui;
namespace tui = korva::test::ui;

TEST(Firewall, SilentAbortIsSwallowedAndOtherErrorsReachTheHandler)
{
    // False says that the action did not finish, not that an error was reported: an abort returns
    // it too, yet leaves the error list empty.
    EXPECT_FALSE(firewall([] { platform::db::abort(); }));
    EXPECT_TRUE(tui::takeErrors().isEmpty());

    // A database error and a plain standard exception are recorded in the order thrown. The empty
    // action returns true and adds nothing, so the list ends with exactly two texts.
    EXPECT_FALSE(firewall([] { throw platform::db::Error(QStringLiteral("ORA-00001: chave duplicada")); }));
    EXPECT_FALSE(firewall([] { throw std::runtime_error("Falhou"); }));
    EXPECT_TRUE(firewall([] {}));
    EXPECT_EQ(tui::takeErrors(), (QStringList{QStringLiteral("ORA-00001: chave duplicada"), QStringLiteral("Falhou")}));
}

TEST(Firewall, AnImportSwapsTheHandlerAndPutsThePreviousOneBack)
{
    QStringList mine;
    {
        // The swap lasts as long as this object lives, so the inner braces decide where it ends.
        // Without them the second error would go to mine as well.
        ScopedExceptionHandler swap([&](std::exception_ptr e) { mine << exceptionMessage(e); });
        firewall([] { throw std::runtime_error("no log da importação"); });
    }
    // Thrown after the scope has closed, so it must reach the handler that was in place before the
    // swap, and mine keeps its single entry.
    firewall([] { throw std::runtime_error("no diálogo de erro"); });
    EXPECT_EQ(mine, QStringList{QStringLiteral("no log da importação")});
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("no diálogo de erro")});
}

TEST(ScriptedDialogs, AnswersAYesNoCancelQuestionAndRecordsWhatWasShown)
{
    // The text is a fragment to look for: "Deseja gravar" fits inside "Dados alterados. Deseja
    // gravar o registro?". The warning below is queued without a text, so its kind is enough to
    // match it.
    tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Deseja gravar")).answer(ModalResult::Cancel);
    tui::dialogs().expect(MsgKind::Warning).answer(ModalResult::Ok);

    EXPECT_EQ(dialogs().confirm(QStringLiteral("Dados alterados. Deseja gravar o registro?"), Buttons::YesNoCancel),
              ModalResult::Cancel);
    dialogs().warning(QStringLiteral("Empresa não foi selecionada."));

    const auto& calls = tui::dialogs().calls();
    // The count is asserted, not just expected, because the lines below index calls[0] and
    // calls[1] and would read past the end of a shorter list.
    ASSERT_EQ(calls.size(), 2u);
    // Neither call passed a caption; the dialog service chooses it from the kind of message.
    EXPECT_EQ(calls[0].caption, QStringLiteral(".:: Confirmação ::."));
    EXPECT_EQ(calls[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(calls[1].caption, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(calls[1].text, QStringLiteral("Empresa não foi selecionada."));
}

TEST(ScriptedDialogs, PrinterWithCopiesAnswersTheNameAndTheCopiesOneByDefault)
{
    // The three answers serve the three calls below in turn: 3 copies as scripted, 1 copy where
    // none was scripted, and an empty name for the cancelled dialog. A caller therefore recognises
    // a cancel by the empty name.
    tui::dialogs().expect(DialogKind::Printer).answerText(QStringLiteral("Expedicao")).answerCopies(3);
    tui::dialogs().expect(DialogKind::Printer).answerText(QStringLiteral("Expedicao"));
    tui::dialogs().expect(DialogKind::Printer).cancel();
    const DialogService::PrinterChoice escolha = dialogs().printerWithCopies(QStringLiteral("Impressão de Documentos"));
    EXPECT_EQ(escolha.name, QStringLiteral("Expedicao"));
    EXPECT_EQ(escolha.copies, 3);
    EXPECT_EQ(dialogs().printerWithCopies().copies, 1);
    EXPECT_TRUE(dialogs().printerWithCopies().name.isEmpty());
    EXPECT_EQ(tui::dialogs().calls().back().dialog, DialogKind::Printer);
}

TEST(ScriptedDialogs, UnscriptedOrMismatchedCallsFailAndGetTheSafeAnswer)
{
    ScriptedDialogs local;   // over the helper's double for this case
    QStringList reported;
    // Failures are collected in a list, so that the three provoked on purpose can be counted and
    // read.
    local.onFailure = [&](const QString& f) { reported << f; };

    // Nothing is queued, so the call is reported and answered with the refusal its buttons offer:
    // No here, Cancel for the YesNoCancel question below, and no value for an input.
    EXPECT_EQ(local.confirm(QStringLiteral("Deseja excluir registro?")), ModalResult::No);
    // This answer is for a file dialog, but a question comes next. The report names the open-file
    // dialog that was scripted, and the question does not receive the path as its answer.
    local.expect(DialogKind::OpenFile).answerText(QStringLiteral("/tmp/a.xml"));
    EXPECT_EQ(local.confirm(QStringLiteral("Outra pergunta"), Buttons::YesNoCancel), ModalResult::Cancel);
    EXPECT_EQ(local.input(QStringLiteral("Senha"), QStringLiteral("Informe")), std::nullopt);

    // One report for each call: the unscripted question, the mismatched one and the input. The
    // assert protects the indexing that follows.
    ASSERT_EQ(reported.size(), 3);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("Deseja excluir registro?")));
    EXPECT_TRUE(reported[1].contains(QStringLiteral("open-file dialog")));
    EXPECT_EQ(local.failures(), reported);
}

// A scripted run shows the window as a real modal run does (its show steps, once per run)
// and lets the action play the user; the window never reaches the screen.
TEST(ScriptedModalRunner, ScriptedWindowsRunTheirShowStepsThenTheAction)
{
    // finishCreate() is not called here: the first showModal() runs OnCreate, and the second does
    // not repeat it, so the log holds one "create" for two runs.
    Form f(nullptr, QStringLiteral("F_Filtro"));
    QStringList log;
    f.OnCreate = [&] { log << QStringLiteral("create"); };
    // The caption set here is read by the action, so the entry "action: mostrado" proves that the
    // action saw the window after its show step.
    f.OnShow = [&] {
        log << QStringLiteral("show");
        f.setCaption(QStringLiteral("mostrado"));
    };
    f.OnActivate = [&] { log << QStringLiteral("activate"); };
    // Registers one action for each of the two showModal() calls below.
    for (int run = 0; run < 2; ++run)
        tui::modal().when(QStringLiteral("F_Filtro"), [&](Form& form) {
            log << QStringLiteral("action: ") + form.caption();
            EXPECT_FALSE(form.isVisible());
            return ModalResult::Ok;
        });
    EXPECT_EQ(f.showModal(), ModalResult::Ok);
    EXPECT_EQ(f.showModal(), ModalResult::Ok);
    EXPECT_EQ(log, (QStringList{"create", "show", "activate", "action: mostrado", "show", "activate", "action: mostrado"}));
    EXPECT_EQ(tui::modal().shown(), (QStringList{"F_Filtro", "F_Filtro"}));
    // A failing show step reaches the error handler; the action still plays the user.
    f.OnShow = [] { throw platform::db::Error(QStringLiteral("Falhou ao mostrar")); };
    log.clear();
    tui::modal().when(QStringLiteral("F_Filtro"), [&](Form&) {
        log << QStringLiteral("action");
        return ModalResult::Cancel;
    });
    EXPECT_EQ(f.showModal(), ModalResult::Cancel);
    // The replaced OnShow only throws, so it leaves no "show" entry. Its exception does not stop
    // the run: OnActivate and the action still follow, and the action's Cancel is what showModal()
    // returns.
    EXPECT_EQ(log, (QStringList{"activate", "action"}));
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("Falhou ao mostrar")});
}

TEST(Form, LifeCycleEventsRunInTheOrderOfTheOriginalForms)
{
    QStringList log;
    // The window is made on the heap because CloseAction::Free will delete it. The QPointer
    // becomes null at that moment, which lets the test check the deletion without touching a dead
    // object.
    QPointer<Form> f = new Form(nullptr, QStringLiteral("F_Ciclo"));
    f->OnCreate = [&] { log << QStringLiteral("create"); };
    f->OnShow = [&] { log << QStringLiteral("show"); };
    f->OnActivate = [&] { log << QStringLiteral("activate"); };
    f->OnCloseQuery = [&](bool&) { log << QStringLiteral("closequery"); };
    f->OnClose = [&](CloseAction& a) { log << QStringLiteral("close"); a = CloseAction::Free; };
    f->OnDestroy = [&] { log << QStringLiteral("destroy"); };
    f->finishCreate();
    // The repeated call must have no effect: the expected log has a single "create".
    f->finishCreate();
    f->showForm();
    EXPECT_TRUE(f->closeForm());
    // The deletion is posted as an event and no event loop is running here, so it has to be
    // delivered by hand. Without this line the window would still exist at the next check and
    // "destroy" would be absent from the log.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
    EXPECT_EQ(log, (QStringList{"create", "show", "activate", "closequery", "close", "destroy"}));
}

TEST(Form, CloseQueryOrActionNoneKeepsTheWindowOpen)
{
    Form f(nullptr, QStringLiteral("F_Veto"));
    bool allow = false;
    CloseAction action = CloseAction::None;
    f.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
    f.OnClose = [&](CloseAction& a) { a = action; };
    f.showForm();
    // The first gate refuses: OnCloseQuery sets canClose to false, so closeForm() returns false
    // and the window stays.
    EXPECT_FALSE(f.closeForm());
    EXPECT_TRUE(f.isVisible());
    allow = true;
    // The query now agrees, but OnClose answers None, which keeps the window open just as a veto
    // does.
    EXPECT_FALSE(f.closeForm());
    EXPECT_TRUE(f.isVisible());
    // Hide lets the close succeed while the object lives on, which this window needs because it is
    // a local variable.
    action = CloseAction::Hide;
    EXPECT_TRUE(f.closeForm());
    EXPECT_FALSE(f.isVisible());
}

TEST(Form, ModalResultClosesARealModalLoopThroughTheCloseProtocol)
{
    Form f(nullptr, QStringLiteral("F_Real"));
    // Asks for a real modal loop in place of a scripted action, so showModal() blocks until
    // something inside the loop closes the window.
    tui::modal().runReal(QStringLiteral("F_Real"));
    int queries = 0;
    // Refuses once and then agrees: queries becomes 1 and 1 > 1 is false, then 2 and 2 > 1 is
    // true.
    f.OnCloseQuery = [&](bool& canClose) { canClose = ++queries > 1; };
    // Must be set before showModal(), which does not return until the window closes; the zero
    // timer fires once the modal loop is processing events.
    QTimer::singleShot(0, &f, [&] {
        f.setModalResult(ModalResult::Yes);            // refused by the close query
        // A refused close puts the result back to None and the loop goes on. The second Yes asks
        // the query again, which is why queries ends at 2.
        EXPECT_EQ(f.modalResult(), ModalResult::None);
        f.setModalResult(ModalResult::Yes);
    });
    EXPECT_EQ(f.showModal(), ModalResult::Yes);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(f.isVisible());
}

TEST(Form, ComponentsAreFoundByNameAndKind)
{
    Form f(nullptr, QStringLiteral("F_Busca"));
    // The objects are given the window as owner, and Qt deletes them with it, so no pointer needs
    // to be kept.
    new Edit(&f, QStringLiteral("E_Codigo"));
    new MenuItem(&f, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    EXPECT_NE(f.component<Edit>(QStringLiteral("E_Codigo")), nullptr);
    EXPECT_NE(f.component<MenuItem>(QStringLiteral("Sair1")), nullptr);
    // Name and type must both match: E_Codigo exists but is an Edit, so a search for a Memo gives
    // null. findComponent() returns null on a miss, whereas component() throws.
    EXPECT_EQ(f.findComponent<Memo>(QStringLiteral("E_Codigo")), nullptr);
    try {
        f.component<Button>(QStringLiteral("B_Grava"));
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        // The message names both the window and the component sought. A call that returned
        // normally would have hit the ADD_FAILURE above.
        EXPECT_NE(std::string(e.what()).find("F_Busca has no component B_Grava"), std::string::npos);
    }
}

TEST(Form, AWindowFindsAndTranslatesOnlyItsOwnComponents)
{
    Form lista(nullptr, QStringLiteral("F_Lista"));
    // The order of creation matters to this case: the editor and its own B_Sair come before the
    // list's button, so a search that went down into owned windows would meet the wrong one first.
    auto* editor = new Form(&lista, QStringLiteral("F_Editor"));   // owned, made before the tool bar
    auto* doEditor = new SpeedButton(editor, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    auto* barra = new Panel(&lista, QStringLiteral("Panel_ToolBar"));
    auto* daLista = new SpeedButton(barra, QStringLiteral("B_Sair"), QStringLiteral("&Sair"));
    EXPECT_EQ(lista.component<SpeedButton>(QStringLiteral("B_Sair")), daLista);
    // The owned window itself can be found by name; the search just does not go on into its
    // components.
    EXPECT_EQ(lista.component<Form>(QStringLiteral("F_Editor")), editor);
    EXPECT_EQ(editor->component<SpeedButton>(QStringLiteral("B_Sair")), doEditor);

    auto* textos = new LanguageTable(&lista, QStringLiteral("siLang_F_Lista"));
    // The text is applied at once to the control of that name in the table's own window. The
    // editor's button has the same name and keeps "&Sair".
    textos->setText(QStringLiteral("B_Sair"), QStringLiteral("Caption"), QStringLiteral("&Fechar"));
    EXPECT_EQ(daLista->text(), QStringLiteral("&Fechar"));
    EXPECT_EQ(doEditor->text(), QStringLiteral("&Sair"));
}

TEST(Controls, OwnFlagsHoldOnAWindowNeverShown)
{
    Form f;
    auto* panel = new Panel(&f, QStringLiteral("Panel1"));
    auto* edit = new Edit(panel, QStringLiteral("Edit1"));
    auto* hidden = new Edit(panel, QStringLiteral("Edit2"));
    hidden->hide();
    panel->setEnabled(false);
    // visibleFlag() reads what was set on the control itself, while isVisible() also needs the
    // window to be on screen. This window is never shown, so the two disagree for edit.
    EXPECT_TRUE(visibleFlag(edit));
    EXPECT_FALSE(visibleFlag(hidden));
    EXPECT_FALSE(edit->isVisible());          // what Qt says of a window not on screen
    // Disabling the panel makes Qt report its children as disabled too. enabledFlag() still gives
    // true for edit, because nobody disabled that control itself.
    EXPECT_TRUE(enabledFlag(edit));
    EXPECT_FALSE(enabledFlag(panel));
    EXPECT_FALSE(edit->isEnabled());
}

TEST(Controls, WalkersSwitchControlsByClassIdentityAtAnyDepth)
{
    Form f;
    auto* outer = new Panel(&f, QStringLiteral("Panel1"));
    auto* e1 = new Edit(outer, QStringLiteral("Edit1"));
    auto* inner = new Panel(outer, QStringLiteral("Panel2"));
    auto* e2 = new Edit(inner, QStringLiteral("Edit2"));
    auto* check = new CheckBox(inner, QStringLiteral("CheckBox1"));
    auto* speed = new SpeedButton(outer, QStringLiteral("B_Novo"));

    EXPECT_EQ(classIdentity(speed), QStringLiteral("TSpeedButton"));
    EXPECT_EQ(tag(speed), 0);
    setTag(speed, 2);
    EXPECT_EQ(tag(speed), 2);
    EXPECT_EQ(speed->property("Tag").toInt(), 2);   // the Tag every layer reads: one dynamic property
    e1->setProperty("Tag", 5);
    EXPECT_EQ(tag(e1), 5);
    EXPECT_EQ(classIdentity(check), QStringLiteral("TCheckBox"));
    // The result is the number of controls switched: Edit1, Edit2 inside the nested panel, and the
    // speed button make 3. The check box is not in the list of classes and stays enabled.
    EXPECT_EQ(enableControls(outer, {QStringLiteral("TEdit"), QStringLiteral("TSpeedButton")}, false), 3);
    EXPECT_FALSE(enabledFlag(e1));
    EXPECT_FALSE(enabledFlag(e2));
    EXPECT_FALSE(enabledFlag(speed));
    EXPECT_TRUE(enabledFlag(check));

    // Both edits are counted although the call above has disabled them; being disabled does not
    // take a control out of the walk.
    EXPECT_EQ(setReadOnlyControls(outer, {QStringLiteral("TEdit")}, true), 2);
    EXPECT_TRUE(isReadOnly(e1));
    EXPECT_TRUE(isReadOnly(e2));

    std::vector<QObject*> all = components(&f);
    ASSERT_GE(all.size(), 6u);
    // The list gives a parent before its children: the outer panel comes first, then the edit
    // created in it.
    EXPECT_EQ(all[0], outer);
    EXPECT_EQ(all[1], e1);
}

namespace {

// One row of the Enter test: where the focus starts, which rule applies and what the key must
// leave behind. The name becomes part of the test's name, and expectedFocus is compared with the
// focused control's objectName.
struct EnterCase {
    const char* name;
    EnterRule rule;
    bool fromMemo;
    const char* expectedFocus;   // after Enter
    // True when the memo handles Enter itself, so that its text becomes a single line break.
    bool memoGetsNewLine;
};

class EnterNavigation : public ::testing::TestWithParam<EnterCase> {};

} // namespace

TEST_P(EnterNavigation, MovesOrLeavesTheKeyAsTheRuleSays)
{
    const EnterCase c = GetParam();
    Form f(nullptr, QStringLiteral("F_Enter"));
    auto* layout = new QVBoxLayout(&f);
    auto* e1 = new Edit(&f, QStringLiteral("Edit1"));
    auto* memo = new Memo(&f, QStringLiteral("Memo1"));
    auto* e2 = new Edit(&f, QStringLiteral("Edit2"));
    // The controls are created and laid out in the same order, Edit1, Memo1, Edit2, so the next
    // control after each is clear.
    layout->addWidget(e1);
    layout->addWidget(memo);
    layout->addWidget(e2);
    f.setEnterRule(c.rule);
    tui::showActive(&f);
    QWidget* start = c.fromMemo ? static_cast<QWidget*>(memo) : e1;
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    // The next line dereferences the focused widget, so the test must stop here if no control has
    // the focus.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.expectedFocus));
    // Comparing the two booleans checks both directions: the memo gets its line break when it
    // keeps the key and gets none when the rule takes it.
    EXPECT_EQ(memo->toPlainText() == QStringLiteral("\n"), c.memoGetsNewLine);
}

// From Memo1, NextControl goes on to Edit2 while NextControlExceptMemo stays and adds a line. The
// lambda at the end names each case; GoogleTest needs those names unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Form, EnterNavigation, ::testing::Values(
    EnterCase{"EditToNext", EnterRule::NextControl, false, "Memo1", false},
    EnterCase{"MemoToNext", EnterRule::NextControl, true, "Edit2", false},
    EnterCase{"MemoKeepsEnter", EnterRule::NextControlExceptMemo, true, "Memo1", true},
    EnterCase{"EditWithRuleOff", EnterRule::Off, false, "Edit1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The focused edit's key-down handler sees the Enter the rule takes, before the focus moves
// and in the original's order; swallowing the key or raising keeps the focus on the edit. Its
// key-press handler never sees that Enter (the rule took it), so an edit that drops every
// key but digits still lets Enter walk on.
TEST(Form, EnterRuleLetsTheEditSeeEnterFirstAndKeepTheFocus)
{
    Form f(nullptr, QStringLiteral("F_EnterEdit"));
    auto* layout = new QVBoxLayout(&f);
    auto* e1 = new DBEdit(&f, QStringLiteral("Edit1"));
    auto* e2 = new Edit(&f, QStringLiteral("Edit2"));
    layout->addWidget(e1);
    layout->addWidget(e2);
    f.setEnterRule(EnterRule::NextControl);
    f.setKeyPreview(true);
    QStringList ordem;
    // The edit's handler captures this variable by reference, so assigning it later changes what
    // the handler does without attaching a new one.
    enum class Acao { Nada, Engole, Falha } acao = Acao::Nada;
    f.OnKeyDown = [&](int&, Qt::KeyboardModifiers) { ordem << QStringLiteral("janela down"); };
    f.OnKeyPress = [&](QChar&) { ordem << QStringLiteral("janela press"); };
    e1->OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        // Records whether the edit still has the focus while its handler runs; "sem foco" in the
        // log would mean that the rule had moved on too early.
        ordem << (QApplication::focusWidget() == e1 ? QStringLiteral("edit down com foco") : QStringLiteral("edit down sem foco"));
        // The key arrives by reference, and setting it to zero is how a handler swallows it.
        if (acao == Acao::Engole) key = 0;
        if (acao == Acao::Falha) throw std::runtime_error("Código de barras inválido");
    };
    e1->OnKeyPress = [&](QChar& k) {
        ordem << QStringLiteral("edit press");
        if (!k.isDigit()) k = QChar();
    };
    tui::showActive(&f);

    e1->setFocus();
    QTest::keyClick(e1, Qt::Key_Return);
    EXPECT_EQ(ordem, (QStringList{QStringLiteral("janela down"), QStringLiteral("edit down com foco"),
                                  QStringLiteral("janela press")}));
    EXPECT_EQ(QApplication::focusWidget(), e2);

    // Both ways of holding the key end its journey at the key-down stage: the log lacks the
    // "janela press" entry of the first round, and the focus stays on the edit.
    for (Acao a : {Acao::Engole, Acao::Falha}) {
        acao = a;
        ordem.clear();
        e1->setFocus();
        QTest::keyClick(e1, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), e1);
        EXPECT_EQ(ordem, (QStringList{QStringLiteral("janela down"), QStringLiteral("edit down com foco")}));
    }
    // Two rounds leave one error: swallowing the key is silent, and the exception thrown by the
    // handler reaches the error handler instead of the test.
    EXPECT_EQ(tui::takeErrors(), QStringList{QStringLiteral("Código de barras inválido")});

    // Other keys reach the edit's handlers once, through its own key event.
    acao = Acao::Nada;
    ordem.clear();
    e1->setFocus();
    QTest::keyClick(e1, Qt::Key_A);
    // The letter is dropped by the edit's key-press handler, but that handler must still have run
    // exactly once; a second entry would mean the key was delivered twice.
    EXPECT_EQ(ordem.count(QStringLiteral("edit press")), 1);
    EXPECT_EQ(ordem.count(QStringLiteral("edit down com foco")), 1);
}

// A tool-bar button that takes Tab focus (as the windows' tool bars and "Excel" do) is
// reached by Tab, while Enter passes over it: Enter never walks onto "&Exclui".
TEST(Form, TabReachesATabStopToolButtonAndEnterPassesOverIt)
{
    Form f(nullptr, QStringLiteral("F_Barra"));
    auto* layout = new QVBoxLayout(&f);
    auto* e1 = new Edit(&f, QStringLiteral("Edit1"));
    auto* exclui = new SpeedButton(&f, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"));
    exclui->setFocusPolicy(Qt::TabFocus);
    auto* e2 = new Edit(&f, QStringLiteral("Edit2"));
    layout->addWidget(e1);
    layout->addWidget(exclui);
    layout->addWidget(e2);
    f.setEnterRule(EnterRule::NextControl);
    tui::showActive(&f);
    int excluiu = 0;
    // One counter serves the whole sequence: still 0 after both Enter keys, 1 after Space and 2
    // after the mouse click.
    QObject::connect(exclui, &QToolButton::clicked, [&] { ++excluiu; });

    e1->setFocus();
    QTest::keyClick(e1, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e2) << "Enter passes over the tool button";
    e1->setFocus();
    QTest::keyClick(e1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), exclui) << "Tab reaches it";
    QTest::keyClick(exclui, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), e2) << "Enter on it walks on without pressing it";
    EXPECT_EQ(excluiu, 0);
    // The Enter above moved the focus to Edit2, so it has to come back to the button before Space
    // is sent.
    exclui->setFocus();
    QTest::keyClick(exclui, Qt::Key_Space);
    EXPECT_EQ(excluiu, 1) << "Space presses it";
    QTest::mouseClick(exclui, Qt::LeftButton);
    EXPECT_EQ(excluiu, 2);
}

TEST(Form, KeyPreviewSeesKeysFirstAndCanSwallowThem)
{
    Form f(nullptr, QStringLiteral("F_Preview"));
    auto* e = new Edit(&f, QStringLiteral("Edit1"));
    QList<int> down;
    f.setKeyPreview(true);
    f.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) { down << key; };
    // The character is passed by reference and a null one is discarded before the edit receives
    // it, so typing "axb" leaves "ab".
    f.OnKeyPress = [&](QChar& ch) {
        if (ch == QLatin1Char('x'))
            ch = QChar();
    };
    tui::showActive(&f);
    e->setFocus();
    QTest::keyClicks(e, QStringLiteral("axb"));
    QTest::keyClick(e, Qt::Key_F3);
    EXPECT_EQ(e->text(), QStringLiteral("ab"));
    // OnKeyDown sees all four keys. The x is there because it is dropped later, at the key-press
    // stage, and F3 is there although it produces no character.
    EXPECT_EQ(down, (QList<int>{Qt::Key_A, Qt::Key_X, Qt::Key_B, Qt::Key_F3}));
}

TEST(Form, EscClosesOnlyWhereAsked)
{
    Form f(nullptr, QStringLiteral("F_Esc"));
    auto* e = new Edit(&f, QStringLiteral("Edit1"));
    tui::showActive(&f);
    e->setFocus();
    // The key is sent to the focused edit, not to the window, so Esc has to work from inside a
    // child control. Until setEscCloses(true) it leaves the window open.
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    f.setEscCloses(true);
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

TEST(Form, OnActivateRunsAgainWhenTheWindowIsActivatedAfterAnother)
{
    Form a(nullptr, QStringLiteral("F_A"));
    Form b(nullptr, QStringLiteral("F_B"));
    int activations = 0;
    a.OnActivate = [&] { ++activations; };
    tui::showActive(&a);
    EXPECT_EQ(activations, 1);
    // Showing b takes the activation away from a. Without this step a would still be active, and
    // activating it again would be no change to report.
    tui::showActive(&b);
    a.activateWindow();
    // Activation can arrive later than the request, through the event loop, so the test waits for
    // it before counting.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
    EXPECT_EQ(activations, 2);
}

TEST(KeyChar, GivesTheCharacterOnKeyPressSeesWhateverTextThePlatformSends)
{
    struct Case {
        Qt::Key key;
        const char* text;
        char16_t expected;
    };
    // Return, Enter, Esc and Backspace are decided by the key, whatever the text: Backspace gives
    // 8 both for an empty text and for "\x7f". The letters give their own text, and F3 and Shift,
    // which have none, give the null character.
    const Case cases[] = {
        {Qt::Key_Return, "", u'\r'},
        {Qt::Key_Enter, "\r", u'\r'},
        {Qt::Key_Escape, "", 27},
        {Qt::Key_Escape, "\x1b", 27},
        {Qt::Key_Backspace, "", 8},
        {Qt::Key_Backspace, "\x7f", 8},
        {Qt::Key_A, "a", u'a'},
        {Qt::Key_Ccedilla, "ç", u'ç'},
        {Qt::Key_F3, "", 0},
        {Qt::Key_Shift, "", 0},
    };
    for (const Case& c : cases) {
        // The text is decoded as UTF-8 because "ç" takes two bytes in that encoding and must reach
        // the event as one character.
        const QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromUtf8(c.text));
        EXPECT_EQ(keyChar(&e), QChar(c.expected)) << int(c.key) << " " << c.text;
    }
}
