// Single windows: the exit runs the window's close protocol once, whether the window
// closes or its close question keeps it open.
#include "tests/support/ui/UiTestSupport.h"

#include "shell/C_Filter.h"
#include "shell/C_Filter5.h"
#include "shell/C_Form.h"
#include "shell/C_Form5.h"
#include "shell/U_RelatorioExportar.h"

#include "platform/ui/Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;

namespace {

template <class Base>
class Janela : public Base {
public:
    Janela() : Base(nullptr, QStringLiteral("F_Janela"))
    {
        Depois = new platform::ui::Edit(this->Cliente(), QStringLiteral("Edit1"));
        this->Cliente()->layout()->addWidget(Depois);
        this->OnCloseQuery = [this](bool& pode) {
            ++perguntas;
            pode = deixaFechar;
        };
        this->OnClose = [this](platform::ui::CloseAction&) { ++fechamentos; };
        this->finishCreate();
    }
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
    for (const bool deixa : {true, false}) {
        Janela<TypeParam> w;
        w.deixaFechar = deixa;
        tui::showActive(&w);
        w.template findChild<platform::ui::SpeedButton*>(QStringLiteral("B_Sair"))->click();
        EXPECT_EQ(w.perguntas, 1) << deixa;
        EXPECT_EQ(w.fechamentos, deixa ? 1 : 0) << deixa;
        EXPECT_EQ(w.isVisible(), !deixa);
        if (!deixa) {
            w.template findChild<platform::ui::MenuItem*>(QStringLiteral("Sair1"))->trigger();   // Esc goes the same way: one more question
            EXPECT_EQ(w.perguntas, 2);
        }
    }
}

// The export dialog's file button: a name chosen without an extension is a spreadsheet;
// one with its own extension, or a cancelled choice, stays as it is.
TEST(Exportar, ArquivoEscolhidoSemExtensaoRecebeXlsx)
{
    using platform::ui::DialogKind;
    struct Caso {
        const char* escolhido;
        const char* caminho;
    };
    const Caso casos[] = {{"/tmp/saida", "/tmp/saida.xlsx"},
                          {"/tmp/saida.xlsx", "/tmp/saida.xlsx"},
                          {"/tmp/relatorio.pdf", "/tmp/relatorio.pdf"},
                          {"", "/tmp/relatorio.pdf"}};
    TF_RelatorioExportar e;
    for (const Caso& c : casos) {
        tui::dialogs().expect(DialogKind::SaveFile).answerText(QString::fromUtf8(c.escolhido));
        e.b_arquivoClick();
        EXPECT_EQ(e.findChild<QLineEdit*>(QStringLiteral("caminho"))->text(), QString::fromUtf8(c.caminho)) << c.escolhido;
    }
}

// Enter in a multi-line box of a parameter dialog: TFilter leaves it to the box (a new
// line), TFilter5 moves to the next control; in a one-line box both move on.
template <class Base>
class Parametros : public Base {
public:
    Parametros() : Base(nullptr, QStringLiteral("F_Parametros"))
    {
        Linha = new platform::ui::Edit(this->Cliente(), QStringLiteral("Edit1"));
        Memo = new platform::ui::Memo(this->Cliente(), QStringLiteral("Memo1"));
        Depois = new platform::ui::Edit(this->Cliente(), QStringLiteral("Edit2"));
        for (QWidget* w : {static_cast<QWidget*>(Linha), static_cast<QWidget*>(Memo), static_cast<QWidget*>(Depois)})
            this->Cliente()->layout()->addWidget(w);
        this->finishCreate();
    }
    platform::ui::Edit* Linha;
    platform::ui::Memo* Memo;
    platform::ui::Edit* Depois;
};

template <class W>
void confereEnter(W& w, bool memoAvanca)
{
    auto enter = [](QWidget* alvo) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(alvo, &e);
    };
    tui::showActive(&w);
    w.Linha->setFocus();
    enter(w.Linha);
    EXPECT_EQ(w.focusWidget(), w.Memo);
    enter(w.Memo);
    EXPECT_EQ(w.focusWidget(), memoAvanca ? static_cast<QWidget*>(w.Depois) : static_cast<QWidget*>(w.Memo));
    EXPECT_EQ(w.Memo->toPlainText(), memoAvanca ? QString() : QStringLiteral("\n"));
}

TEST(DialogoDeParametros, EnterNoMemoSegueARegraDeCadaBase)
{
    {
        Parametros<TFilter> w;
        confereEnter(w, false);
    }
    Parametros<TFilter5> w5;
    confereEnter(w5, true);
}

} // namespace
