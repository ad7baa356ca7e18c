// The shell's windows on a notebook's 1366×768 screen.
#include "tests/shell/basewin_fixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "shell/C_Consult_Form5.h"
#include "shell/C_DetailGrid2.h"
#include "shell/C_DetailGrid5.h"
#include "shell/C_EntryGrid2.h"
#include "shell/C_EntryGrid5.h"
#include "shell/C_Filter.h"
#include "shell/C_Filter5.h"
#include "shell/C_FiltroGlobal.h"
#include "shell/C_FiltroGlobal2.h"
#include "shell/C_Form.h"
#include "shell/C_Form5.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/C_PesquisaGlobal5Report.h"
#include "shell/C_Print_Form.h"
#include "shell/C_Print_Form5.h"
#include "shell/U_Erro.h"
#include "shell/U_Login_Confirmacao.h"
#include "shell/U_Preview.h"
#include "shell/U_PreviewPdf.h"
#include "shell/U_ProcessarContabilizacaoInconsistencia.h"
#include "shell/U_RelatorioExportar.h"

#include <QScrollArea>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// Returns a maker rather than a window, so each one is built only when its turn comes in the loop
// and destroyed before the next. T must accept a null parent.
template <class T> std::function<std::unique_ptr<platform::ui::Form>()> cria()
{
    return [] { return std::unique_ptr<platform::ui::Form>(new T(nullptr)); };
}

// Each window of the shell, at the size it is made with, fits a notebook's 1366×768 screen
// (a panel takes 40 pixels, the window manager's frame about 8×32) by itself, and shown
// there it needs no scroll area.
TEST_F(BaseJanelas, CadaJanelaDoShellCabeNumaTelaDe1366Por768)
{
    // The panel's 40 pixels leave 768 - 40 = 728 in height. With the frame taken off as well,
    // espaco is 1366 - 8 = 1358 by 728 - 32 = 696, the most a window may measure.
    const QRect tela(0, 0, 1366, 728);
    const QSize espaco = tela.size() - QSize(8, 32);
    struct Caso { const char* nome; std::function<std::unique_ptr<platform::ui::Form>()> faz; };
    const Caso casos[] = {
        {"TF_Single_Form", cria<TF_Single_Form>()}, {"TF_Single_Form5", cria<TF_Single_Form5>()},
        {"TF_Consult_Form5", cria<TF_Consult_Form5>()}, {"TF_DetailGrid2", cria<TF_DetailGrid2>()},
        {"TF_DetailGrid5", cria<TF_DetailGrid5>()}, {"TF_EntryGrid2", cria<TF_EntryGrid2>()},
        {"TF_EntryGrid5", [] {
             auto w = std::make_unique<TF_EntryGrid5>(nullptr);
             // This window's main table is given a statement before show(), so it has a maker of
             // its own instead of cria().
             w->MainTable()->setSql(QStringLiteral("SELECT ID, NOME FROM korva.teste_registro"));
             // The unique_ptr to the derived class is turned into one to Form, the return type
             // that Caso::faz asks for.
             return std::unique_ptr<platform::ui::Form>(std::move(w));
         }}, {"TFilter", cria<TFilter>()}, {"TFilter5", cria<TFilter5>()},
        {"TF_Print_Form", cria<TF_Print_Form>()}, {"TF_Print_Form5", cria<TF_Print_Form5>()},
        {"TF_FiltroGlobal", cria<TF_FiltroGlobal>()}, {"TF_FiltroGlobal2", cria<TF_FiltroGlobal2>()},
        {"TF_PesquisaGlobal", cria<TF_PesquisaGlobal>()}, {"TF_PesquisaGlobal2", cria<TF_PesquisaGlobal2>()},
        {"TF_PesquisaGlobal5", cria<TF_PesquisaGlobal5>()}, {"TF_PesquisaGlobal5Report", cria<TF_PesquisaGlobal5Report>()},
        {"TF_Erro", cria<TF_Erro>()}, {"TF_Login_Confirmacao", cria<TF_Login_Confirmacao>()},
        {"TF_Preview", cria<TF_Preview>()}, {"TF_PreviewPdf", cria<TF_PreviewPdf>()},
        {"TF_ProcessarContabilizacaoInconsistencia", cria<TF_ProcessarContabilizacaoInconsistencia>()},
        {"TF_RelatorioExportar", cria<TF_RelatorioExportar>()},
    };
    for (const Caso& c : casos) {
        auto w = c.faz();
        EXPECT_LE(w->width(), espaco.width()) << c.nome;
        EXPECT_LE(w->height(), espaco.height()) << c.nome;
        // The layout's minimum is checked too, because a window made small enough could still be
        // forced larger by its contents when shown.
        EXPECT_LE(w->minimumSizeHint().width(), espaco.width()) << c.nome;
        EXPECT_LE(w->minimumSizeHint().height(), espaco.height()) << c.nome;

        // Set only after the sizes were measured, so those are the window's own and not fitted to
        // this area.
        platform::ui::Form::setScreenAreaOverride(tela);
        w->show();
        EXPECT_EQ(w->contentScrollArea(), nullptr) << c.nome;
        w->hide();
        // The override is static and outlives the window, so it is cleared before the next one is
        // built. The EXPECT checks do not leave the loop on failure, so this is reached even when
        // one of them fails.
        platform::ui::Form::setScreenAreaOverride(QRect());
    }
}

} // namespace
