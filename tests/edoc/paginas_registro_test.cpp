// The kinds of document the manager window hosts: a registered kind gets its page in every
// window, made with the window or at its first demand, and the toolbar's operations go to the
// kind whose page is the visible one.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/PaginaEDoc.h"
#include "edoc/gerenciador/U_eDoc.h"

#include "platform/db/Query.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A kind that writes down what the frame asked of it.
class TipoDeTeste final : public edoc::PaginaEDoc {
public:
    TipoDeTeste(TF_eDoc& f, const QString& nome) : PaginaEDoc(f), m_nome(nome) {}
    static inline QStringList pedidos;
    static inline QString visivel;   // the name of the kind whose page is on view
    static inline QStringList quem;  // the kind each request reached, in their order
    static inline int feitas = 0;

    bool ativa() override { return visivel == m_nome; }
    platform::db::Query& selecionar() override { return m_selecao; }
    void enviar() override { anota(QStringLiteral("enviar")); }
    void resolver() override { anota(QStringLiteral("resolver")); }
    void atualizarStatus() override { anota(QStringLiteral("atualizarStatus")); }
    void carregarModos() override { anota(QStringLiteral("carregarModos")); }
    void reenviarEmails() override { anota(QStringLiteral("reenviarEmails")); }
    void marcarTodos(int valor) override { anota(QStringLiteral("marcarTodos %1").arg(valor)); }
    bool alteraModo() override
    {
        anota(QStringLiteral("alteraModo"));
        return true;
    }
    bool imprime(bool visualiza) override
    {
        anota(QString::fromLatin1(visualiza ? "visualiza" : "imprime"));
        return true;
    }
    void exportarXml(const QString&, const QString&, double) override { anota(QStringLiteral("exportarXml")); }
    void cancelar(const QString&, double) override { anota(QStringLiteral("cancelar")); }

private:
    void anota(const QString& pedido)
    {
        pedidos << pedido;
        quem << m_nome;
    }
    QString m_nome;
    platform::db::Query m_selecao;
};

void registra(const QString& nome)
{
    edoc::RegistraPaginaEDoc(nome, [nome](TF_eDoc& f) {
        ++TipoDeTeste::feitas;
        return std::make_unique<TipoDeTeste>(f, nome);
    });
}

class RegistroDePaginas : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        TipoDeTeste::pedidos.clear();
        TipoDeTeste::quem.clear();
        TipoDeTeste::visivel.clear();
        TipoDeTeste::feitas = 0;
    }
    void TearDown() override { TipoDeTeste::visivel.clear(); }
};

TEST_F(RegistroDePaginas, TipoRegistradoDepoisDaJanelaEhFeitoNoPrimeiroPedidoUmaVezSo)
{
    TF_eDoc janela;
    EXPECT_EQ(janela.pagina(QStringLiteral("tipo-ainda-nao-registrado")), nullptr);
    registra(QStringLiteral("teste-tardio"));
    edoc::RegistraPaginaEDoc(QStringLiteral("teste-tardio"), [](TF_eDoc&) -> std::unique_ptr<edoc::PaginaEDoc> {
        ADD_FAILURE() << "a second registration of a name is not used";
        return nullptr;
    });
    EXPECT_EQ(TipoDeTeste::feitas, 0) << "a window made before the registration has no page yet";
    edoc::PaginaEDoc* pagina = janela.pagina(QStringLiteral("teste-tardio"));
    ASSERT_NE(pagina, nullptr);
    EXPECT_EQ(&pagina->gerenciador(), &janela);
    EXPECT_EQ(janela.pagina(QStringLiteral("teste-tardio")), pagina) << "one page per window";
    EXPECT_EQ(TipoDeTeste::feitas, 1);

    TF_eDoc outra;
    EXPECT_EQ(TipoDeTeste::feitas, 2) << "a window made after the registration makes its page with itself";
    EXPECT_NE(outra.pagina(QStringLiteral("teste-tardio")), pagina);
    EXPECT_EQ(TipoDeTeste::feitas, 2);
}

TEST_F(RegistroDePaginas, BarraVaiAoTipoDaPaginaVisivelComASelecaoDele)
{
    registra(QStringLiteral("teste-barra"));
    TF_eDoc janela;
    EXPECT_EQ(janela.paginaAtiva(), nullptr) << "no kind's page is visible";
    TipoDeTeste::visivel = QStringLiteral("teste-barra");
    ASSERT_NE(janela.paginaAtiva(), nullptr);
    EXPECT_EQ(janela.paginaAtiva(), janela.pagina(QStringLiteral("teste-barra")));
    janela.enviarFacade();
    janela.resolverFacade();
    janela.atualizarStatusFacade();
    janela.reenviarEmailFacade();
    janela.alterarModoFacade();
    janela.b_SelecionarTodosClick();
    janela.b_DesmarcarTodosClick();
    janela.b_InverterSelecaoClick();
    janela.previewFacade();
    janela.imprimeFacade();
    EXPECT_EQ(TipoDeTeste::pedidos, QStringList({"enviar", "resolver", "atualizarStatus", "reenviarEmails", "alteraModo", "marcarTodos 1",
                                                 "marcarTodos 0", "marcarTodos -1", "visualiza", "imprime"}));
}

// With no kind's page on view (the frame's own lists: NF-e, orders, loads, whatever their state)
// the toolbar runs the NF-e kind's road, as it always ran the NF-e road there.
TEST_F(RegistroDePaginas, BarraSemTipoVisivelVaiAoTipoDaNFe)
{
    for (const edoc::TipoRegistrado& t : edoc::tiposRegistrados())
        if (t.nome == QLatin1String("nfe"))
            GTEST_SKIP() << "the NF-e kind itself is registered in this process: run this suite on its own";
    registra(QStringLiteral("nfe"));
    registra(QStringLiteral("teste-outro"));
    TF_eDoc janela;
    ASSERT_EQ(janela.paginaAtiva(), nullptr);
    janela.enviarFacade();
    janela.resolverFacade();
    janela.atualizarStatusFacade();
    janela.reenviarEmailFacade();
    janela.alterarModoFacade();
    janela.previewFacade();
    janela.imprimeFacade();
    EXPECT_EQ(TipoDeTeste::pedidos,
              QStringList({"enviar", "resolver", "atualizarStatus", "reenviarEmails", "alteraModo", "visualiza", "imprime"}));
    EXPECT_EQ(TipoDeTeste::quem, QStringList(7, QStringLiteral("nfe")));

    // Another kind on view takes the toolbar from the NF-e's.
    TipoDeTeste::pedidos.clear();
    TipoDeTeste::quem.clear();
    TipoDeTeste::visivel = QStringLiteral("teste-outro");
    ASSERT_EQ(janela.paginaAtiva(), janela.pagina(QStringLiteral("teste-outro")));
    janela.enviarFacade();
    janela.imprimeFacade();
    EXPECT_EQ(TipoDeTeste::pedidos, QStringList({"enviar", "imprime"}));
    EXPECT_EQ(TipoDeTeste::quem, QStringList(2, QStringLiteral("teste-outro")));
}

} // namespace
