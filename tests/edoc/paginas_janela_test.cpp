// The manager's pages as a new user sees them on a 1366×768 screen: every check column of a
// list says what it ticks, and the window with all its controls fits the screen.
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/mdfe/PaginaMDFe.h"
#include "edoc/nfse/PaginaNFSe.h"
#include "edoc/pdv/U_CupomPDV.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "shell/U_KORVA.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ResultPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QRegularExpression>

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
    {"CTe", 15, {7701, 7702, 7703}, [](TF_eDoc& j) { edoc::cte(j).gerenciarCTe(); }},
    {"Viagem", 14, {7711}, [](TF_eDoc& j) { edoc::cte(j).gerenciarViagem(); }},
    {"MDFe", 16, {5801, 5802}, [](TF_eDoc& j) { edoc::mdfe(j).gerenciarMDFe(); }},
    {"NFSe", 17, {9861}, [](TF_eDoc& j) { edoc::nfse(j).gerenciarNFSe(17); }},
    {"Romaneio", 14, {5970}, [](TF_eDoc& j) { j.gerenciarRomaneio(); }},
};

class FitaDoCupom : public korva::test::GerenciadorTest {};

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

// The selection buttons (select all, unselect all, invert, export) showed as blank boxes a
// new user took for check boxes; the lists' tick columns had no header.
TEST_P(PaginasGerenciador, BotoesEColunasDeMarcarTemTitulo)
{
    const Entrada& e = GetParam();
    abre(e, [&](TF_eDoc& j) {
            for (QAbstractButton* b : j.findChildren<QAbstractButton*>())
                if (b->isVisibleTo(&j) && (dynamic_cast<platform::ui::SpeedButton*>(b) || qobject_cast<QCheckBox*>(b)))
                    EXPECT_FALSE(b->text().isEmpty() && b->icon().isNull()) << e.pagina << ": " << b->objectName().toStdString();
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

// Every amount column of the lists shows "70.477,75" (the CT-e and trip lists showed
// "80440,5" beside the load list's "70.477,75").
TEST_P(PaginasGerenciador, ValoresDasListasNoFormatoBrasileiro)
{
    const Entrada& e = GetParam();
    abre(e, [&](TF_eDoc& j) {
        for (QWidget* w : j.findChildren<QWidget*>()) {
            auto* g = dynamic_cast<platform::ui::Grid*>(w);
            for (int i = 0; g && i < g->columnCount(); ++i)
                if (g->column(i)->fieldName.contains(QLatin1String("VALOR")))
                    EXPECT_TRUE(g->column(i)->displayFormat.contains(QLatin1String(",0.00")))
                        << e.pagina << ": " << g->objectName().toStdString() << " " << g->column(i)->fieldName.toStdString();
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Paginas, PaginasGerenciador, ::testing::ValuesIn(entradas),
                         [](const ::testing::TestParamInfo<Entrada>& i) { return std::string(i.param.pagina); });

// On a notebook's 1366×768 (less a panel of 40) the window opens without scrolling and every
// control the page shows lies whole inside it: the operations row wraps instead of widening the
// window past the screen (the load page's row needed 1370 pixels and pushed "Termo
// Compromisso", "Observações" and the mode combo off the right edge).
TEST_P(PaginasGerenciador, CabeNumaTelaDe1366Por768)
{
    const QRect tela(0, 0, 1366, 728);
    platform::ui::Form::setScreenAreaOverride(tela);
    const Entrada& e = GetParam();
    abre(e, [&](TF_eDoc& j) {
        tui::showActive(&j);   // fitted to the screen as it shows
        EXPECT_EQ(j.contentScrollArea(), nullptr) << e.pagina << ": " << j.minimumSizeHint().width();
        EXPECT_LE(j.width(), tela.width()) << e.pagina;
        for (const int largura : {j.width(), tela.width() - 8}) {
            j.resize(largura, j.height());
            QApplication::processEvents();
            for (QWidget* w : j.findChildren<QWidget*>()) {
                if (!w->isVisibleTo(&j) || (!dynamic_cast<platform::ui::SpeedButton*>(w) && !qobject_cast<QComboBox*>(w)))
                    continue;
                const QRect r(w->mapTo(&j, QPoint(0, 0)), w->size());
                EXPECT_TRUE(j.rect().contains(r)) << e.pagina << " " << largura << ": " << w->objectName().toStdString();
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << e.pagina << " " << largura << ": " << w->objectName().toStdString();
            }
        }
        j.hide();
    });
    platform::ui::Form::setScreenAreaOverride(QRect());
}

// The point of sale's tape shows its amounts as the system shows money ("1.850,50"), never
// with a decimal point.
TEST_F(FitaDoCupom, ValoresNoFormatoBrasileiro)
{
    conn().execute(QStringLiteral("UPDATE korva_pdv.cupom_item SET valor_unitario = 1850.5, valor_bruto = 1850.5 WHERE id_cupom = 6001"));
    TF_CupomPDV janela(6001);
    auto* fita = janela.findChild<platform::ui::ResultPanel*>(QStringLiteral("mmFita"));
    ASSERT_NE(fita, nullptr);
    QStringList linhas;
    for (const auto& l : fita->lines())
        linhas << l.text;
    const QString texto = linhas.join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("x 1.850,50 = 1.850,50"))) << texto.toStdString();
    EXPECT_TRUE(linhas.filter(QRegularExpression(QStringLiteral("^TOTAL R\\$ \\d{1,3}(\\.\\d{3})*,\\d{2}$"))).size() == 1) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QRegularExpression(QStringLiteral("\\d\\.\\d{2}(\\D|$)")))) << texto.toStdString();
}

} // namespace
