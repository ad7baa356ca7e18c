// What the manager window offers its kinds (edoc::Moldura), where it holds rules of its own:
// the status button's cool-down, the mode the manager confirmed, and the page host that
// shows a kind's page alone or beside the others.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/Moldura.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Moldura = edoc::Moldura;

class MolduraGerenciador : public korva::test::BizDbTest {
protected:
    template <class T>
    static T* controle(TF_eDoc& j, const char* nome)
    {
        T* c = j.findChild<T*>(QString::fromLatin1(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
};

// A status consult runs only with the button free; it disables the button and starts the
// cool-down however it ends, and the cool-down's end gives the button back.
TEST_F(MolduraGerenciador, ConsultaDeStatusRespeitaOIntervaloDoBotao)
{
    struct Caso {
        const char* nome;
        bool liberado;   // the button before the consult
        bool falha;      // the consult raises
        bool consultou, retorno, esperaAtiva, falhaPropagada;
    } casos[] = {
        {"consulta bem-sucedida", true, false, true, true, true, false},
        {"consulta que falha", true, true, true, true, true, true},
        {"botão ainda em espera", false, false, false, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TF_eDoc janela;
        Moldura& m = janela.moldura();
        auto* botao = controle<QWidget>(janela, "btnAtualizaStatus");
        auto* timer = controle<QTimer>(janela, "TimerAtualizaStatus");
        ASSERT_TRUE(botao && timer);
        timer->stop();
        botao->setEnabled(c.liberado);
        bool consultou = false, botaoDuranteConsulta = true, propagada = false, retorno = false;
        try {
            retorno = m.consultaStatus([&] {
                consultou = true;
                botaoDuranteConsulta = botao->isEnabled();
                if (c.falha)
                    throw std::runtime_error("Manager fora do ar");
            });
        } catch (const std::runtime_error&) {
            propagada = true;
        }
        EXPECT_EQ(consultou, c.consultou);
        EXPECT_EQ(retorno, c.retorno && !c.falha);
        EXPECT_EQ(propagada, c.falhaPropagada);
        if (c.consultou)
            EXPECT_FALSE(botaoDuranteConsulta) << "the button is disabled while the manager is asked";
        EXPECT_FALSE(botao->isEnabled()) << "no second consult before the cool-down ends";
        EXPECT_EQ(timer->isActive(), c.esperaAtiva);
        EXPECT_EQ(m.statusLiberado(), botao->isEnabled());
        if (c.esperaAtiva) {
            janela.TimerAtualizaStatusTimer();   // the cool-down's end
            EXPECT_TRUE(m.statusLiberado());
            EXPECT_FALSE(timer->isActive());
        }
    }
}

// The mode combo keeps the index the manager confirmed apart from the one on view: filling it
// confirms the first mode without signalling a change, a chosen mode is confirmed only when
// said so, and the frame's own road reads the same confirmed index.
TEST_F(MolduraGerenciador, ModoConfirmadoSeparadoDoModoEscolhido)
{
    TF_eDoc janela;
    Moldura& m = janela.moldura();
    auto* combo = controle<QComboBox>(janela, "comboModo");
    ASSERT_TRUE(combo);
    combo->setProperty("indiceConfirmado", QVariant());
    EXPECT_EQ(m.modoConfirmado(), 0) << "none confirmed yet: the first mode";

    QSignalSpy mudancas(combo, &QComboBox::currentIndexChanged);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo->setCurrentIndex(1);
    m.confirmaModo();
    mudancas.clear();
    m.preencheModos({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SVC-RS")});
    EXPECT_EQ(mudancas.count(), 0) << "filling the combo is no change of mode";
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("FS-DA"));
    EXPECT_EQ(m.modoAtual(), 0);
    EXPECT_EQ(m.modoConfirmado(), 0) << "a new list confirms its first mode";

    m.escolheModo(2);
    EXPECT_EQ(m.modoAtual(), 2);
    EXPECT_EQ(m.modoConfirmado(), 0) << "a mode chosen is not yet the manager's";
    m.confirmaModo();
    EXPECT_EQ(m.modoConfirmado(), 2);
    EXPECT_EQ(combo->property("indiceConfirmado").toInt(), 2) << "the frame's NF-e road reads the same index";
    m.escolheModo(1);
    EXPECT_EQ(m.modoConfirmado(), 2);
    m.defineModoConfirmado(1);
    EXPECT_EQ(m.modoAtual(), 1);
    EXPECT_EQ(m.modoConfirmado(), 1);
}

// A kind's page added to the window: shown alone it hides every other page, the window's
// own and the other kinds', and is the one the toolbar works on; beside another it is shown
// without taking the current page; hidden, it is no longer the visible page.
TEST_F(MolduraGerenciador, PaginaDeUmTipoSozinhaOuAoLado)
{
    TF_eDoc janela;
    Moldura& m = janela.moldura();
    auto* paginas = controle<platform::ui::PageControl>(janela, "PageControl1");
    ASSERT_TRUE(paginas);
    const int antes = paginas->pageCount();
    platform::ui::TabSheet* a = m.adicionaPagina(QStringLiteral("TabSheetTesteA"), QStringLiteral("A"));
    platform::ui::TabSheet* b = m.adicionaPagina(QStringLiteral("TabSheetTesteB"), QStringLiteral("B"));
    ASSERT_EQ(paginas->pageCount(), antes + 2);
    EXPECT_EQ(janela.findChild<platform::ui::TabSheet*>(QStringLiteral("TabSheetTesteA")), a) << "found by its name";

    m.exibePaginaSozinha(a);
    for (int i = 0; i < paginas->pageCount(); ++i)
        EXPECT_EQ(paginas->page(i)->tabVisible(), paginas->page(i) == a) << paginas->page(i)->objectName().toStdString();
    EXPECT_TRUE(m.paginaVisivel(a));
    EXPECT_FALSE(m.paginaVisivel(b));
    EXPECT_FALSE(m.romaneioVisivel());

    m.exibePaginaAoLado(b, true);
    EXPECT_TRUE(b->tabVisible());
    EXPECT_TRUE(m.paginaCorrente(a)) << "a page beside does not take the current one";
    EXPECT_FALSE(m.paginaCorrente(b));

    m.exibePaginaAoLado(a, false);
    EXPECT_TRUE(m.paginaCorrente(a));
    EXPECT_FALSE(m.paginaVisivel(a)) << "a hidden page is not the one the toolbar works on";
    EXPECT_FALSE(m.paginaVisivel(nullptr));
}

} // namespace
