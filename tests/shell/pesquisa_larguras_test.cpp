// The search dialogs as the user meets them on the demo categories: every description
// shows whole ("COMPRA DE ..." no longer cut), the dialog widening to show its columns.
#include "tests/shell/basewin_fixture.h"

#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal5.h"

#include "platform/db/Query.h"
#include "platform/ui/Grid.h"

#include <QFontMetrics>
#include <QTableView>
#include <gtest/gtest.h>

using platform::ui::Form;
using platform::ui::ModalResult;
namespace tui = korva::test::ui;

namespace {

const QString SqlCategorias = QStringLiteral(
    "SELECT C.NOME_CATEGORIA \"Descrição\", C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\""
    "  FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.ATIVA = 1 ORDER BY C.NOME_CATEGORIA");

// The longest text of the first column against the width the grid gives it on screen.
void confereLarguras(platform::ui::Grid& grade, platform::db::Query& q)
{
    ASSERT_GT(q.recordCount(), 1);
    const QFontMetrics fm(grade.view()->font());
    int maior = 0;
    for (q.first(); !q.eof(); q.next())
        maior = std::max(maior, fm.horizontalAdvance(q.field(0).asString()));
    q.first();
    EXPECT_GE(grade.view()->columnWidth(0), maior) << "a description is cut";
    EXPECT_GE(grade.window()->width(), grade.view()->columnWidth(0) + grade.view()->columnWidth(1));
}

} // namespace

TEST_F(BaseJanelas, PesquisaDeCategoriasMostraCadaDescricaoInteira)
{
    TF_PesquisaGlobal w;
    w.Query().sql().setText(SqlCategorias);
    w.setResultField(2);
    w.setWordSearch(false);
    tui::modal().when("F_PesquisaGlobal", [&](Form&) {
        confereLarguras(*w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1")), w.Query());
        return ModalResult::Cancel;
    });
    w.Open();
}

TEST_F(BaseJanelas, PesquisaPorColunaMostraCadaDescricaoInteira)
{
    TF_PesquisaGlobal5 w;
    tui::modal().when("F_PesquisaGlobal5", [&](Form&) {
        confereLarguras(*w.findChild<platform::ui::Grid*>(QStringLiteral("DBGrid1")), w.Query());
        return ModalResult::Cancel;
    });
    w.Open(SqlCategorias, 2, 1, 3, pgStyle::pgWordSearch, QString());
}
