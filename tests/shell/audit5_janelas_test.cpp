// Single windows: the exit runs the window's close protocol once, whether the window
// closes or its close question keeps it open.
#include "tests/support/ui/UiTestSupport.h"

#include "shell/C_Form.h"
#include "shell/C_Form5.h"

#include "platform/ui/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;

namespace {

// Takes the window class as a parameter so that one test body covers both bases, and counts how
// often the close question and the close event run.
template <class Base>
class Janela : public Base {
public:
    Janela() : Base(nullptr, QStringLiteral("F_Janela"))
    {
        Depois = new platform::ui::Edit(this->Cliente(), QStringLiteral("Edit1"));
        this->Cliente()->layout()->addWidget(Depois);
        // The answer goes back through the reference, so a test decides by setting deixaFechar
        // before the click.
        this->OnCloseQuery = [this](bool& pode) {
            ++perguntas;
            pode = deixaFechar;
        };
        this->OnClose = [this](platform::ui::CloseAction&) { ++fechamentos; };
        this->finishCreate();
    }
    // Called here, while the counters captured by the handlers still exist; a base destructor
    // would run after they are gone.
    ~Janela() override { this->runDestroy(); }
    platform::ui::Edit* Depois;
    int perguntas = 0;
    int fechamentos = 0;
    bool deixaFechar = true;
};

template <class T>
class SairUmaVez : public ::testing::Test {};
using Bases = ::testing::Types<TF_Single_Form, TF_Single_Form5>;
TYPED_TEST_SUITE(SairUmaVez, Bases);

TYPED_TEST(SairUmaVez, SairPerguntaUmaVezFecheOuNao)
{
    // A new window for each answer, so both counters start from zero.
    for (const bool deixa : {true, false}) {
        Janela<TypeParam> w;
        w.deixaFechar = deixa;
        tui::showActive(&w);
        w.B_Sair->click();
        EXPECT_EQ(w.perguntas, 1) << deixa;
        EXPECT_EQ(w.fechamentos, deixa ? 1 : 0) << deixa;
        EXPECT_EQ(w.isVisible(), !deixa);
        // Only a window that refused to close is still there to be asked again.
        if (!deixa) {
            w.Sair1->trigger();   // Esc goes the same way: one more question
            EXPECT_EQ(w.perguntas, 2);
        }
    }
}

} // namespace
