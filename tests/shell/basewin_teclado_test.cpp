// The search and filter dialogs as they open on screen and under the keyboard: the text
// box focused, "&Localizar" on, the columns titled and fitted, Esc as "&Cancela".
#include "tests/shell/basewin_fixture.h"

#include "shell/C_FiltroGlobal.h"
#include "shell/C_FiltroGlobal2.h"
#include "shell/C_PesquisaGlobal5Report.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::ui::Form;
namespace tui = korva::test::ui;

namespace {

// Runs `enquantoAberta` inside the dialog's real modal loop, once it is up and active; a
// dialog still open some seconds later is cancelled, so that a fault fails the test
// instead of hanging it.
void comDialogoAberto(Form& dialogo, std::function<void()> enquantoAberta, bool& rodou)
{
    // Call this before the dialog is opened: it only arranges things and returns. runReal() names
    // the dialog whose modal loop is to run for real, and the zero timer fires once that loop
    // handles events. rodou is held by reference and must outlive the dialog's run.
    tui::modal().runReal(dialogo.objectName());
    QTimer::singleShot(0, &dialogo, [&dialogo, f = std::move(enquantoAberta), &rodou] {
        tui::showActive(&dialogo);
        rodou = true;
        f();
    });
    // The dialog is the timer's context object, so destroying it drops the timer; a dialog already
    // closed but still alive is left alone by the visibility test.
    QTimer::singleShot(5000, &dialogo, [&dialogo] {
        if (dialogo.isVisible()) {
            ADD_FAILURE() << dialogo.objectName().toStdString() << " still open";
            dialogo.setModalResult(platform::ui::ModalResult::Cancel);
        }
    });
}

void teclaNoFoco(Qt::Key tecla)
{
    QWidget* foco = QApplication::focusWidget();
    // A fatal assertion returns from this function only, so with nothing focused no key is sent
    // and the dialog stays open until the timeout cancels it.
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, tecla);
}

} // namespace

TEST_F(BaseJanelas, PesquisaAbreComOTextoFocadoColunasTituladasEAjustadasEEscCancela)
{
    TF_PesquisaGlobal5Report w;
    w.resize(700, 400);
    // Two columns have quoted aliases and VALOR has none, so the titles must come from the aliases
    // where given and from the column name otherwise.
    w.parametrosPesquisa().Sql = QStringLiteral("SELECT ID \"Código\", NOME \"Razão Social\", VALOR FROM korva.teste_registro");
    bool rodou = false;
    comDialogoAberto(w, [&] {
        EXPECT_EQ(QApplication::focusWidget(), w.Word_Search);
        EXPECT_TRUE(w.findChild<platform::ui::SpeedButton*>(QStringLiteral("B_Localiza"))->isEnabled()) << "\"&Localizar\" is on from the start";
        QHeaderView* h = w.findChild<platform::ui::Grid*>(QStringLiteral("cxGrid1"))->view()->horizontalHeader();
        QStringList titulos;
        int soma = 0;
        for (int i = 0; i < h->count(); ++i) {
            // Hidden columns count neither for the titles nor for the width sum.
            if (h->isSectionHidden(i))
                continue;
            const QString t = w.findChild<platform::ui::Grid*>(QStringLiteral("cxGrid1"))->view()->model()->headerData(i, Qt::Horizontal).toString();
            titulos << t;
            soma += h->sectionSize(i);
            EXPECT_GE(h->sectionSize(i), h->fontMetrics().horizontalAdvance(t)) << t.toStdString() << " is cut";
        }
        EXPECT_EQ(titulos, (QStringList{"Código", "Razão Social", "VALOR"}));
        EXPECT_NEAR(soma, w.findChild<platform::ui::Grid*>(QStringLiteral("cxGrid1"))->view()->viewport()->width(), 2) << "three columns fill the grid's width";
        // Esc ends the modal loop inside Open(); without it the dialog would wait for the timeout.
        teclaNoFoco(Qt::Key_Escape);
    }, rodou);
    const std::unique_ptr<QStringList> escolha = w.Open();
    // The checks above live in a timer's callback, so this proves that they were reached at all.
    EXPECT_TRUE(rodou);
    EXPECT_FALSE(escolha) << "Esc is a cancel";
}

TEST_F(BaseJanelas, EscFechaOsDialogosDeFiltroComoCancela)
{
    {
        TF_FiltroGlobal f;
        f.setSQL_MAINTABLE(q.sql().text());
        const QString antes = q.sql().text();
        bool rodou = false;
        comDialogoAberto(f, [&] { teclaNoFoco(Qt::Key_Escape); }, rodou);
        EXPECT_EQ(f.Filtro(q, false), antes) << "cancelled: the statement comes back unchanged";
        EXPECT_TRUE(rodou);
        EXPECT_FALSE(f.isVisible());
    }
    {
        TF_FiltroGlobal2 f;
        bool rodou = false;
        comDialogoAberto(f, [&] { teclaNoFoco(Qt::Key_Escape); }, rodou);
        // For this dialog only the closing is checked, not the statement.
        f.Filtro(q);
        EXPECT_TRUE(rodou);
        EXPECT_FALSE(f.isVisible());
    }
}
