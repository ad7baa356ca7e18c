// Single windows and the report preview.
#include "tests/support/ui/UiTestSupport.h"

#include "shell/C_Form.h"
#include "shell/C_Form5.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QLayout>
#include <QKeyEvent>
#include <gtest/gtest.h>

using platform::ui::Form;
using platform::ui::ModalResult;
namespace tui = korva::test::ui;

namespace {

// Puts the same two controls on either base class, so that a difference in behaviour can only come
// from the base. The base is a template parameter, hence the this-> on inherited members.
template <class Base>
class Janela : public Base {
public:
    Janela() : Base(nullptr, QStringLiteral("F_Janela"))
    {
        Memo = new platform::ui::Memo(this->Cliente(), QStringLiteral("Memo1"));
        Depois = new platform::ui::Edit(this->Cliente(), QStringLiteral("Edit1"));
        this->Cliente()->layout()->addWidget(Memo);
        this->Cliente()->layout()->addWidget(Depois);
        this->finishCreate();
    }
    // Called while the derived part still exists, as the counterpart of finishCreate.
    ~Janela() override { this->runDestroy(); }
    platform::ui::Memo* Memo;
    platform::ui::Edit* Depois;
};

void enter(QWidget* w)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // sendEvent delivers the key before it returns, so focus and text can be checked on the next
    // line.
    QApplication::sendEvent(w, &e);
}

TEST(JanelaSimples, EnterNoMemoAvancaNaBaseAntigaEFicaNoMemoNaVariante5)
{
    {
        // The inner block destroys the first window before the check that the current form name
        // has been emptied.
        Janela<TF_Single_Form> w;
        tui::showActive(&w);
        EXPECT_EQ(NomeFormularioAtual, "F_Janela");
        w.Memo->setFocus();
        enter(w.Memo);
        EXPECT_EQ(w.focusWidget(), w.Depois);
        // Enter moved the focus and left no line break in the memo; in the second window it is the
        // reverse.
        EXPECT_EQ(w.Memo->toPlainText(), "");
    }
    EXPECT_TRUE(NomeFormularioAtual.isEmpty());
    Janela<TF_Single_Form5> w5;
    tui::showActive(&w5);
    w5.Memo->setFocus();
    enter(w5.Memo);
    EXPECT_EQ(w5.focusWidget(), w5.Memo);
    EXPECT_EQ(w5.Memo->toPlainText(), "\n");
}

TEST(JanelaSimples, EscFechaPeloSair1)
{
    Janela<TF_Single_Form> w;
    tui::showActive(&w);
    w.findChild<platform::ui::MenuItem*>(QStringLiteral("Sair1"))->trigger();
    EXPECT_FALSE(w.isVisible());
}

TEST(Previa, RelatorioGeradoUmaVezPorExibicao)
{
    platform::report::Report r;
    // The report has no data, and this setting still yields the single page that the viewer checks
    // count on.
    r.onEmpty = platform::report::OnEmpty::PageWithBands;
    int geracoes = 0;
    r.beforePrint = [&](platform::report::Report&) { ++geracoes; };
    TF_Preview p;
    auto exibe = [&](Form&) {
        p.FormShow();
        // Entering the field twice in one display must not generate the report again.
        p.NumEdit1Enter();
        p.NumEdit1Enter();
        EXPECT_TRUE(p.Executed());
        EXPECT_EQ(p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->pageCount(), 1);
        // At the bottom of the last page, Page Down stays where it is.
        p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->scrollToBottom();
        int tecla = Qt::Key_PageDown;
        p.NumEdit1KeyDown(tecla, Qt::NoModifier);
        EXPECT_EQ(p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->currentPage(), 1);
        return ModalResult::Cancel;
    };
    tui::modal().when("F_Preview", exibe);
    p.Execute(r);
    tui::modal().when("F_Preview", exibe);
    p.Execute(r);
    // One generation for each Execute: the flag that blocks a repeat is reset between displays.
    EXPECT_EQ(geracoes, 2);
}

} // namespace
