// Windows on a small screen: none opens larger than the screen's available area or off
// it, and a content that does not fit scrolls, keeping every control reachable in its
// order; number columns of the grids align to the right.
#include "platform/db/MemTable.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace tui = korva::test::ui;
using platform::ui::Form;

namespace {

// The screen of a notebook: 1366×768 less a panel of 40 pixels.
const QRect kNotebook(0, 0, 1366, 728);

class TelaPequena : public ::testing::Test {
protected:
    void SetUp() override { Form::setScreenAreaOverride(kNotebook); }
    void TearDown() override { Form::setScreenAreaOverride(QRect()); }
};

// A window whose controls need 1465×1563, as the invoice editor did: a grid of edits.
struct JanelaGrande : Form {
    std::vector<QLineEdit*> edits;
    JanelaGrande() : Form(nullptr, QStringLiteral("F_Grande"))
    {
        auto* grade = new QGridLayout(this);
        for (int i = 0; i < 80; ++i) {
            auto* e = new platform::ui::Edit(this, QStringLiteral("E_%1").arg(i));
            e->setMinimumSize(350, 36);
            grade->addWidget(e, i / 4, i % 4);
            edits.push_back(e);
        }
        finishCreate();
    }
};

bool dentro(const QRect& area, const QRect& janela)
{
    return area.contains(janela.topLeft()) && janela.width() <= area.width() && janela.height() <= area.height();
}

} // namespace

TEST_F(TelaPequena, UmaJanelaMaiorQueATelaAbreDentroDelaERolaParaAlcancarTudo)
{
    JanelaGrande j;
    ASSERT_GT(j.minimumSizeHint().height(), kNotebook.height());
    tui::showActive(&j);
    EXPECT_TRUE(dentro(kNotebook, j.geometry())) << j.geometry().width() << "x" << j.geometry().height();
    QScrollArea* rolagem = j.contentScrollArea();
    ASSERT_NE(rolagem, nullptr);

    // Every control keeps its name and its size, and Tab walks them in their own order.
    EXPECT_EQ(j.component<QLineEdit>(QStringLiteral("E_79")), j.edits.back());
    EXPECT_GE(j.edits.back()->height(), 36);
    j.edits.front()->setFocus();
    for (size_t i = 1; i < j.edits.size(); ++i) {
        j.moveToNextControl();
        ASSERT_EQ(QApplication::focusWidget(), j.edits[i]) << i;
    }
    // The last control, reached by Tab, was scrolled into view.
    QWidget* viewport = rolagem->viewport();
    const QRect visto(j.edits.back()->mapTo(viewport, QPoint(0, 0)), j.edits.back()->size());
    EXPECT_TRUE(viewport->rect().intersects(visto));
    EXPECT_GT(rolagem->verticalScrollBar()->value(), 0);
}

TEST_F(TelaPequena, JanelasQueCabemFicamComoSaoENenhumaAbreForaDaTela)
{
    struct Caso {
        QSize tamanho;
        QPoint posicao;
        bool fixa;
    };
    const Caso casos[] = {
        {{1018, 671}, {-1, -1}, true},     // the item editor's own size: it fits, untouched
        {{1600, 1271}, {-1, -1}, false},   // the modality editor: bounded to the area
        {{800, 600}, {1200, 500}, false},  // placed by code half off the screen
        {{1309, 1374}, {-1, -1}, true},    // a fixed size larger than the screen
    };
    for (const Caso& c : casos) {
        Form j(nullptr, QStringLiteral("F_Caso"));
        auto* l = new QVBoxLayout(&j);
        l->addWidget(new platform::ui::Edit(&j, QStringLiteral("E_1")));
        if (c.fixa)
            j.setFixedSize(c.tamanho);
        else
            j.resize(c.tamanho);
        if (c.posicao.x() >= 0)
            j.move(c.posicao);
        j.finishCreate();
        tui::showActive(&j);
        EXPECT_TRUE(dentro(kNotebook, j.geometry())) << c.tamanho.width() << "x" << c.tamanho.height();
        if (c.tamanho.width() <= kNotebook.width() && c.tamanho.height() <= kNotebook.height() - 40 && c.posicao.x() < 0) {
            EXPECT_EQ(j.size(), c.tamanho);
            EXPECT_EQ(j.contentScrollArea(), nullptr);
        }
        j.hide();
    }
}

// The whole window, title bar and borders counted, opens inside a 1366×768 screen: centred
// alone or over its owner, as tall as the screen allows, placed by code at the screen's top or
// past its corner (a window centred by the toolkit near the top, or placed at 0,0, had its
// title bar above the screen: the window manager puts the frame around the client area).
TEST(TelaDe1366Por768, AJanelaComSuaBarraDeTituloAbreDentroDaTela)
{
    const QRect tela(0, 0, 1366, 768);
    Form::setScreenAreaOverride(tela);
    struct Caso {
        const char* nome;
        QSize tamanho;
        QSize dono;     // empty: no owner
        QPoint lugar;   // placed by code there; (-1, -1): not placed
    };
    const Caso casos[] = {
        {"cupom", {900, 640}, {}, {-1, -1}},
        {"alta", {1200, 760}, {}, {-1, -1}},
        {"sobre o dono no alto", {800, 700}, {300, 100}, {-1, -1}},
        {"larga", {1366, 500}, {}, {-1, -1}},
        {"posta no canto de cima", {900, 640}, {}, {0, 0}},
        {"posta embaixo à direita", {900, 640}, {}, {700, 300}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<Form> dono;
        if (!c.dono.isEmpty()) {
            dono = std::make_unique<Form>(nullptr, QStringLiteral("F_Dono"));
            dono->setGeometry(QRect(QPoint(40, 40), c.dono));
            dono->finishCreate();
            tui::showActive(dono.get());
        }
        Form j(dono.get(), QStringLiteral("F_Caso"));
        auto* l = new QVBoxLayout(&j);
        l->addWidget(new platform::ui::Edit(&j, QStringLiteral("E_1")));
        j.resize(c.tamanho);
        if (c.lugar.x() >= 0)
            j.move(c.lugar);
        j.finishCreate();
        j.show();
        QApplication::processEvents();
        const QRect g = j.geometry();
        // Room for a title bar of 24 pixels above the client area and a border around it.
        EXPECT_GE(g.top(), tela.top() + 24) << g.top();
        EXPECT_GE(g.left(), tela.left()) << g.left();
        EXPECT_LE(g.bottom(), tela.bottom()) << g.bottom();
        EXPECT_LE(g.right(), tela.right()) << g.right();
        j.hide();
        if (dono)
            dono->hide();
    }
    Form::setScreenAreaOverride(QRect());
}

TEST(GradeNumeros, ColunasDeNumeroAlinhamADireitaEAsOutrasAEsquerda)
{
    platform::db::MemTable t;
    t.addFieldDef(QStringLiteral("NUMERO_TITULO"), platform::db::FieldKind::Text, 20);
    t.addFieldDef(QStringLiteral("VALOR"), platform::db::FieldKind::Float);
    t.addFieldDef(QStringLiteral("PARCELA"), platform::db::FieldKind::Integer);
    t.createDataset();
    t.append();
    t.fieldByName(QStringLiteral("NUMERO_TITULO")).setAsString(QStringLiteral("4148/1"));
    t.fieldByName(QStringLiteral("VALOR")).setAsFloat(262.5);
    t.fieldByName(QStringLiteral("PARCELA")).setAsInteger(1);
    t.post();
    platform::db::DataSource ds(&t);
    QWidget pai;
    platform::ui::Grid g(&pai, QStringLiteral("cxGridTitulos"));
    g.setDataSource(&ds);
    g.addColumn(QStringLiteral("NUMERO_TITULO"), QStringLiteral("Título"));
    g.addColumn(QStringLiteral("VALOR"), QStringLiteral("Valor"))->displayFormat = QStringLiteral("###,###,##0.00");
    g.addColumn(QStringLiteral("PARCELA"), QStringLiteral("Parcela"));
    platform::ui::GridColumn* centrada = g.addColumn(QStringLiteral("VALOR"), QStringLiteral("Centro"));
    centrada->alignment = Qt::AlignCenter;   // a window's own choice stays
    g.columnsChanged();
    auto alinhamento = [&](int coluna) {
        return Qt::Alignment(g.view()->model()->index(0, coluna).data(Qt::TextAlignmentRole).toInt())
               & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alinhamento(0), Qt::AlignLeft);
    EXPECT_EQ(alinhamento(1), Qt::AlignRight);
    EXPECT_EQ(alinhamento(2), Qt::AlignRight);
    EXPECT_EQ(alinhamento(3), Qt::AlignHCenter);
    EXPECT_EQ(g.column(1)->shownAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

namespace {

// A tool row of twenty buttons in a flow: the window's minimum is the widest button, not the
// row; narrowed, the buttons wrap onto more lines and every one stays whole inside the
// window, in their order; a hidden one takes no room; an inserted one goes where it is put.
TEST_F(TelaPequena, LinhaQueQuebraCabeEmJanelaEstreitaComTodosOsBotoesInteiros)
{
    Form j(nullptr, QStringLiteral("F_Fluxo"));
    auto* l = new QVBoxLayout(&j);
    auto* painel = new QWidget(&j);
    auto* fluxo = new platform::ui::FlowLayout(painel);
    std::vector<platform::ui::SpeedButton*> botoes;
    for (int i = 0; i < 20; ++i) {
        botoes.push_back(new platform::ui::SpeedButton(painel, QStringLiteral("B_%1").arg(i), QStringLiteral("Operação número %1").arg(i)));
        fluxo->addWidget(botoes.back());
    }
    auto* primeiro = new platform::ui::SpeedButton(painel, QStringLiteral("B_Primeiro"), QStringLiteral("Primeiro"));
    fluxo->insertWidget(0, primeiro);
    botoes[5]->hide();
    l->addWidget(painel);
    l->addStretch();
    int maisLargo = 0;
    for (auto* b : botoes)
        maisLargo = std::max(maisLargo, b->sizeHint().width());
    EXPECT_LT(j.minimumSizeHint().width(), 2 * maisLargo);
    EXPECT_GT(fluxo->sizeHint().width(), kNotebook.width()) << "the row alone is wider than the screen";
    j.finishCreate();
    tui::showActive(&j);
    EXPECT_EQ(j.contentScrollArea(), nullptr);
    for (const int largura : {kNotebook.width() - 8, 600, 360}) {
        j.resize(largura, 720);
        QApplication::processEvents();
        QRect anterior = primeiro->geometry();
        int linhas = 1;
        for (size_t i = 0; i < botoes.size(); ++i) {
            if (i == 5) {
                EXPECT_FALSE(botoes[i]->isVisible());
                continue;
            }
            const QRect r = botoes[i]->geometry();
            EXPECT_TRUE(painel->rect().contains(r)) << largura << ": " << i;
            EXPECT_GE(r.width(), botoes[i]->sizeHint().width()) << largura << ": " << i;
            EXPECT_TRUE(r.top() > anterior.top() || (r.top() == anterior.top() && r.left() > anterior.right())) << largura << ": " << i;
            linhas += r.top() > anterior.top();
            anterior = r;
        }
        EXPECT_GT(linhas, 1) << largura;
        EXPECT_GE(painel->height(), fluxo->heightForWidth(painel->width()));
    }
    j.hide();
}

} // namespace
