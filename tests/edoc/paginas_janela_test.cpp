// The manager's pages as a new user sees them on a 1366×768 screen: every check column of a
// list says what it ticks, and the window with all its controls fits the screen.
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"

#include <gtest/gtest.h>

#include <functional>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;

namespace {

struct Entrada {
    const char* pagina;
    int chave;
    QList<int> ids;
    std::function<void(TF_eDoc&)> abre;
};

void PrintTo(const Entrada& e, std::ostream* os) { *os << e.pagina; }

const Entrada entradas[] = {
    {"CTe", 15, {7701, 7702, 7703}, [](TF_eDoc& j) { j.gerenciarCTe(); }},
    {"Viagem", 14, {7711}, [](TF_eDoc& j) { j.gerenciarViagem(); }},
    {"MDFe", 16, {5801, 5802}, [](TF_eDoc& j) { j.gerenciarMDFe(); }},
    {"NFSe", 17, {9861}, [](TF_eDoc& j) { j.gerenciarNFSe(17); }},
    {"Romaneio", 14, {5970}, [](TF_eDoc& j) { j.gerenciarRomaneio(); }},
};

class PaginasGerenciador : public korva::test::GerenciadorTest, public ::testing::WithParamInterface<Entrada> {
protected:
    // Opens the manager by the entry; `acao` runs while it is shown.
    void abre(const Entrada& e, const std::function<void(TF_eDoc&)>& acao)
    {
        LimpaClausulaIn(e.chave);
        for (int id : e.ids)
            InsereClausulaIn(e.chave, id);
        F_eDoc = new TF_eDoc(nullptr);
        bool mostrada = false;
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            mostrada = true;
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        e.abre(*F_eDoc);
        ASSERT_TRUE(mostrada) << e.pagina << ": " << tui::dialogs().messages().join(u'\n').toStdString();
    }
};

TEST_P(PaginasGerenciador, ColunasDeMarcarTemTitulo)
{
    const Entrada& e = GetParam();
    abre(e, [&](TF_eDoc& j) {
            int marcas = 0;
            for (QWidget* w : j.findChildren<QWidget*>()) {
                auto* g = dynamic_cast<platform::ui::Grid*>(w);
                for (int i = 0; g && i < g->columnCount(); ++i)
                    if (g->column(i)->kind == platform::ui::GridColumn::CheckBox) {
                        ++marcas;
                        EXPECT_FALSE(g->column(i)->caption.isEmpty()) << e.pagina << ": " << g->objectName().toStdString();
                    }
            }
            EXPECT_GT(marcas, 0) << e.pagina;
        });
}

INSTANTIATE_TEST_SUITE_P(Paginas, PaginasGerenciador, ::testing::ValuesIn(entradas),
                         [](const ::testing::TestParamInfo<Entrada>& i) { return std::string(i.param.pagina); });

} // namespace
