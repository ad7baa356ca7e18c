// The invoice editor as the module opens it (every tab registered) and as the user drives it
// from the list window on the demo database: a double click on the invoice's row, clicks on
// the editor's buttons, keys; what the user sees locked, asked and shown.
#include "tests/support/TestSupport.h"
#include <QMenu>
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/EditorDaLista.h"
#include "tests/support/incoming_invoice/NotaNaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/fechamento/NotaEntradaDivergencias.h"
#include "incoming_invoice/NotaEntradaImpostos.h"
#include "incoming_invoice/NotaEntradaInvoices.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/ordens/NotaEntradaOrdens.h"
#include "invoice_items/ordens/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "incoming_invoice/titulos/NotaEntradaCusto.h"
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "edoc/nfe/U_NFe.h"
#include "printing/ImpressaoNotaEntrada.h"
#include "printing/OperacoesImpressaoLista.h"
#include "printing/U_Nota_Entrada_Impressao.h"
#include "platform/textprint/TextPrinter.h"
#include "module/Library.h"
#include "shell/C_PesquisaGlobal.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QFont>
#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QComboBox>
#include <QCoreApplication>
#include <QTableView>
#include <QTimer>
#include <QTabBar>
#include <QTest>
#include <QDir>
#include <QTemporaryDir>

#include <cmath>

namespace tui = korva::test::ui;
namespace ui = platform::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

class EditorNaJanela : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        db();
        korva::modulo::Inicializa();
        korva::modulo::DBSync(&conn());
        nota_entrada::ReiniciaModos();
        lista = dynamic_cast<TF_Nota_Entrada_Novo*>(korva::modulo::CriaF_Nota_Entrada_Novo());
        ASSERT_NE(lista, nullptr);
        lista->showForm();
        QCoreApplication::processEvents();
        ASSERT_NE(F_Nota_Entrada_Detalhe_Novo, nullptr);
    }
    void TearDown() override
    {
        korva::modulo::LibExit();
        korva::modulo::LiberaJanelasDaAplicacao();
        nota_entrada::ReiniciaModos();
    }

    TF_Nota_Entrada_Detalhe_Novo& e() { return *F_Nota_Entrada_Detalhe_Novo; }
    platform::db::Query& q() { return lista->Q_Nota_Entrada(); }
    template <class W>
    W* controle(const char* nome)
    {
        W* w = e().findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void clica(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    // The list on that invoice, then a double click on its row, as the user opens it.
    void duploCliqueNaNota(double sequencial)
    {
        ASSERT_EQ(korva::test::abreSoANota(q(), sequencial), 1);
        QTableView* v = lista->component<ui::Grid>("view_NotasEntrada")->view();
        const QRect celula = v->visualRect(v->model()->index(0, 4));
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, celula.center());
    }
    // The editor shown by the modal run: `acao` drives it as the user; the window closes
    // through its own "&Sair" unless `acao` closed it already.
    void noEditor(std::function<void()> acao)
    {
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [this, acao](platform::ui::Form& f) {
            f.showForm();
            QCoreApplication::processEvents();
            acao();
            if (f.isVisible())
                clica(e().B_Sair());
            return ModalResult::Cancel;
        });
    }
    // A click on the tab of that sheet in the main tab bar, as the user changes tabs.
    void mudaAba(platform::ui::TabSheet* aba)
    {
        for (QTabBar* barra : e().component<platform::ui::PageControl>("PageControl1")->findChildren<QTabBar*>())
            if (barra->parentWidget() == e().component<platform::ui::PageControl>("PageControl1")) {
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(aba->pageIndex()).center());
                return;
            }
        ADD_FAILURE() << "no tab bar";
    }
    // The editor's real modal run, as on screen: `acao` runs once the window is up and
    // active; an editor still open some seconds later is cancelled, so that a fault fails the
    // case instead of hanging it.
    void naJanelaReal(std::function<void()> acao)
    {
        tui::modal().runReal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
        QTimer::singleShot(0, &e(), [this, acao] {
            tui::showActive(&e());
            acao();
        });
        QTimer::singleShot(8000, &e(), [this] {
            if (e().isVisible()) {
                ADD_FAILURE() << "the editor is still open";
                e().setModalResult(ModalResult::Cancel);
            }
        });
    }
    // Another window's real modal run (a dialog the editor opens): `acao` runs once it is up;
    // a window not shown within some seconds fails the case.
    void naJanelaRealDe(const QString& nome, std::function<void(platform::ui::Form&)> acao)
    {
        tui::modal().runReal(nome);
        auto espera = std::make_shared<std::function<void(int)>>();
        *espera = [nome, acao, espera](int tentativas) {
            platform::ui::Form* f = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == nome && w->isVisible())
                    f = dynamic_cast<platform::ui::Form*>(w);
            if (!f) {
                if (tentativas > 0)
                    QTimer::singleShot(50, qApp, [espera, tentativas] { (*espera)(tentativas - 1); });
                else
                    ADD_FAILURE() << nome.toStdString() << " is not shown";
                return;
            }
            QTimer::singleShot(5000, f, [f] {
                if (f->isVisible()) {
                    ADD_FAILURE() << f->objectName().toStdString() << " is still open";
                    f->setModalResult(ModalResult::Cancel);
                }
            });
            tui::showActive(f);
            acao(*f);
            *espera = nullptr;
        };
        QTimer::singleShot(0, qApp, [espera] { (*espera)(60); });
    }
    void semItens(double sequencial)
    {
        conn().execute("DELETE FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {sequencial});
        ASSERT_EQ(itensDaNota(sequencial), 0);
    }
    qint64 itensDaNota(double sequencial)
    {
        return conn().scalar("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1", {sequencial})
            .toLongLong();
    }

    TF_Nota_Entrada_Novo* lista = nullptr;
};

// Demo invoice 4148 (key 17): open, five items, closes with three physical-reception warnings.
constexpr double kNota4148 = 17;

TEST_F(EditorNaJanela, NotaFechadaAbertaPelaListaFicaTravadaComoDepoisDeFechar)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = :1", {kNota4148});
    const qint64 itens = itensDaNota(kNota4148);
    ASSERT_GT(itens, 0);
    bool mostrado = false;
    noEditor([&] {
        mostrado = true;
        EXPECT_TRUE(e().windowState() & Qt::WindowMaximized) << "the editor opens maximised";
        EXPECT_EQ(e().component<platform::ui::SpeedButton>("b_conferir_nota")->text(), QStringLiteral("&Reabrir Nota"));
        for (const char* nome : {"b_add_item", "b_exclui_item", "b_MarcarTodos", "b_DesmarcarTodos"})
            EXPECT_FALSE(controle<QWidget>(nome)->isEnabled()) << nome << " of a closed invoice";
        EXPECT_FALSE(controle<QWidget>("view_ItensEntrada")->isEnabled()) << "no item can be ticked";
        EXPECT_TRUE(controle<QWidget>("b_modifica_item")->isEnabled()) << "the item opens read only";
        for (QWidget* w : {static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit7")), static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit8")),
                           static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit9")), static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit27"))})
            EXPECT_TRUE(platform::ui::isReadOnly(w) || !w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(e().component<platform::ui::DBDateEdit>("DBDateEdit1")->isEnabled());
        // The user tries anyway: the delete button does nothing.
        clica(controle<QWidget>("b_exclui_item"));
        // The financial tab: titles and cost lines open read only, none is added or deleted.
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        for (const char* nome : {"b_modifica_vencimento", "b_ModificaCusto"})
            EXPECT_TRUE(controle<QWidget>(nome)->isEnabled()) << nome << " of a closed invoice";
        for (const char* nome : {"b_add_vencimento", "b_exclui_vencimento", "b_AdicionaCusto", "b_ExcluiCusto"})
            EXPECT_FALSE(controle<QWidget>(nome)->isEnabled()) << nome << " of a closed invoice";
    });
    duploCliqueNaNota(kNota4148);
    EXPECT_TRUE(mostrado);
    EXPECT_EQ(itensDaNota(kNota4148), itens);
}

TEST_F(EditorNaJanela, DataEntradaDeNotaGravadaNaoSeAltera)
{
    // Invoice key 9 (4124), open, its items taken away: without items or titles.
    semItens(9);
    noEditor([&] {
        EXPECT_FALSE(e().component<platform::ui::DBDateEdit>("DBDateEdit1")->isEnabled()) << "an existing invoice keeps its entry date";
        EXPECT_TRUE(e().component<platform::ui::DBDateEdit>("dbDataEmissao")->isEnabled());
        mudaAba(e().component<platform::ui::TabSheet>("tabAnexos"));
        EXPECT_FALSE(e().component<platform::ui::DBDateEdit>("DBDateEdit1")->isEnabled()) << "nor after a tab change";
    });
    duploCliqueNaNota(9);
}

TEST_F(EditorNaJanela, SairSemAlterarNadaNaoPerguntaEComAlteracaoPergunta)
{
    noEditor([&] {});
    duploCliqueNaNota(kNota4148);   // "&Sair" with nothing changed: no question (unscripted dialogs fail)
    noEditor([&] { QTest::keyClick(&e(), Qt::Key_Escape); });
    duploCliqueNaNota(kNota4148);
    // A real change asks (invoice key 9, 4124, without items nor titles: its species can be typed).
    semItens(9);
    noEditor([&] {
        e().component<platform::ui::DBEdit>("DBEdit2")->setFocus();
        e().component<platform::ui::DBEdit>("DBEdit2")->selectAll();
        tui::typeText(e().component<platform::ui::DBEdit>("DBEdit2"), QStringLiteral("NF"));
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"))
            .answer(ModalResult::No);
        clica(e().B_Sair());
    });
    duploCliqueNaNota(9);
    EXPECT_EQ(conn().scalar("SELECT especie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9").toString(),
              QStringLiteral("NFE"));
}

// The discount typed and left on a stored open invoice (4149, key 49: three items of 100.00,
// a discount of 10.00, its tax rows): the shares, ICMS, unit costs and tax rows are the
// save's. "Não" to the save question leaves the items and tax rows as stored, as a second
// connection sees them; "Sim" stores the shares of the new discount with tax rows that are
// those of the stored items.
class DescontoDeixado : public EditorNaJanela {
protected:
    // "Sair" answered `resposta`, or (porGrava) "&Grava".
    void saiComResposta(ModalResult resposta, bool porGrava = false);
};

void DescontoDeixado::saiComResposta(ModalResult resposta, bool porGrava)
{
    constexpr double kNota4149 = 49;
    auto outra = bizdb.openAnother();
    const auto linhas = [&](const QString& sql) {
        QStringList r;
        auto st = outra->prepare(sql);
        st->bind(0, kNota4149);
        st->execute();
        while (st->next()) {
            QStringList l;
            for (int i = 0; i < st->columnCount(); ++i)
                l << st->asString(i);
            r << l.join(u'|');
        }
        return r;
    };
    const QString itensSql = QStringLiteral(
        "SELECT sequencial_item_entrada, desconto_nota, despesas_acessorias, icms, base_calculo_icms, valor_icms_nfe,"
        "       valor_unitario, tributacao_alterada_manual, liberado_valor_icms_nfe"
        "  FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1 ORDER BY 1");
    const QString impostosSql = QStringLiteral(
        "SELECT origem, codigo_tipo_imposto, codigo_tipo_tributacao, codigo_natureza_operacao, base_calculo, aliquota,"
        "       imposto_calculado, imposto_creditado"
        "  FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1 ORDER BY 1, 2, 3, 4, 5, 6, 7, 8");
    const QString cabecalhoSql = QStringLiteral(
        "SELECT descontos, valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1");
    const QStringList itens = linhas(itensSql), impostos = linhas(impostosSql), cabecalho = linhas(cabecalhoSql);
    ASSERT_EQ(itens.size(), 3);
    ASSERT_FALSE(impostos.isEmpty());
    const auto digitaDesconto = [&](const QString& valor) {
        auto* desconto = e().component<platform::ui::DBEdit>("DBEdit8");
        desconto->setFocus();
        QCoreApplication::processEvents();
        desconto->selectAll();
        tui::typeText(desconto, valor);
        QTest::keyClick(desconto, Qt::Key_Tab);   // leaves the field
        QCoreApplication::processEvents();
    };
    {
        SCOPED_TRACE(resposta == ModalResult::No ? "Não" : "Sim");
        noEditor([&] {
            digitaDesconto(QStringLiteral("20"));
            EXPECT_EQ(e().Cabecalho()->fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(),
                      e().Cabecalho()->fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat() - 20
                          + e().Cabecalho()->fieldByName(QStringLiteral("FRETE")).asFloat()
                          + e().Cabecalho()->fieldByName(QStringLiteral("DESPESAS_ACESSORIAS")).asFloat()
                          + e().Cabecalho()->fieldByName(QStringLiteral("VALOR_IPI")).asFloat()
                          + e().Cabecalho()->fieldByName(QStringLiteral("SUBSTITUICAO_ICMS")).asFloat()
                          + e().Cabecalho()->fieldByName(QStringLiteral("VALOR_SERVICO")).asFloat())
                << "the total follows the typed discount on screen";
            // nothing of it is stored while the window is open
            EXPECT_EQ(linhas(itensSql), itens);
            EXPECT_EQ(linhas(impostosSql), impostos);
            if (porGrava) {
                clica(e().B_Grava());
                return;
            }
            tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"))
                .answer(resposta);
            clica(e().B_Sair());
        });
        duploCliqueNaNota(kNota4149);
        if (resposta == ModalResult::No) {
            EXPECT_EQ(linhas(itensSql), itens);
            EXPECT_EQ(linhas(impostosSql), impostos);
            EXPECT_EQ(linhas(cabecalhoSql), cabecalho);
            return;
        }
        QStringList partes;
        for (const QString& l : linhas(QStringLiteral("SELECT desconto_nota FROM korva_mat.item_entrada"
                                                      " WHERE sequencial_nota_entrada = :1 ORDER BY sequencial_item_entrada")))
            partes << l;
        EXPECT_EQ(partes, (QStringList{"6.66", "6.67", "6.67"}));   // 6.67 x 3 is 20.01: the residue on the first
        EXPECT_EQ(outra->scalar(QStringLiteral("SELECT descontos FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                {kNota4149})
                      .toDouble(),
                  20);
        // the stored tax rows are those of the stored items
        const QStringList gravados = linhas(impostosSql);
        conn().execute(QStringLiteral("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1"
                                      " AND NVL(origem, 'A') = 'A'"),
                       {kNota4149});
        conn().execute(QStringLiteral("BEGIN korva_mat.pkg_tributacao_entrada.gera_tributacao_item(:1); END;"), {kNota4149});
        EXPECT_EQ(linhas(impostosSql), gravados);
    }
}

TEST_F(DescontoDeixado, NaoDeixaItensEImpostosComoGravados) { saiComResposta(ModalResult::No); }

TEST_F(DescontoDeixado, SimGravaAsPartesDoNovoDescontoComOsImpostosDosItens) { saiComResposta(ModalResult::Yes); }

TEST_F(DescontoDeixado, GravaGravaAsPartesDoNovoDescontoComOsImpostosDosItens) { saiComResposta(ModalResult::Yes, true); }

// A new invoice made after a stored one was opened and left: its header is its own, free
// (the rows the tabs read for the stored invoice do not lock it), and the supplier code takes
// the digits the user types.
TEST_F(EditorNaJanela, NotaNovaDepoisDeAbrirUmaGravadaTemOCabecalhoLivre)
{
    ASSERT_GT(itensDaNota(kNota4148), 0);
    conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                   " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor) VALUES"
                   " (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, '4148/1', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 625)",
                   {kNota4148});
    noEditor([&] { mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto")); });
    duploCliqueNaNota(kNota4148);
    // The list moves to invoice 4124 (key 9), without items or titles: the rows the editor's
    // tabs still hold are 4148's and fix nothing of it.
    semItens(9);
    ASSERT_EQ(korva::test::abreSoANota(q(), 9), 1);
    EXPECT_FALSE(e().NotaTemItensOuTitulos()) << "invoice 4124 is locked by the items and titles of 4148";
    bool mostrado = false;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
        // What the show's identity lock asks, before the tabs read the new invoice's rows.
        EXPECT_FALSE(e().NotaTemItensOuTitulos()) << "the items and titles of invoice 4148 lock the new one";
        f.showForm();
        mostrado = true;
        for (const char* nome : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit31", "DBDateEdit1", "dbDataEmissao"})
            EXPECT_TRUE(controle<QWidget>(nome)->isEnabled()) << nome << " of a new invoice, at its show";
        auto* categoria = e().component<platform::ui::DBEdit>("DBEdit28");
        categoria->setFocus();
        categoria->selectAll();
        tui::typeText(categoria, QStringLiteral("2"));
        QTest::keyClick(categoria, Qt::Key_Tab);
        QCoreApplication::processEvents();
        for (const char* nome : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit31", "DBDateEdit1", "dbDataEmissao"}) {
            QWidget* w = controle<QWidget>(nome);
            EXPECT_TRUE(w->isEnabled() && !platform::ui::isReadOnly(w)) << nome << " of a new invoice";
        }
        auto* fornecedor = e().component<platform::ui::DBEdit>("DBEdit1");
        fornecedor->setFocus();
        QCoreApplication::processEvents();
        tui::typeText(fornecedor, QStringLiteral("102"));
        EXPECT_EQ(fornecedor->text(), QStringLiteral("102"));
        q().cancel();
        f.closeForm();
        return ModalResult::Cancel;
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(mostrado);
}

// The same road in the editor's real modal run, as the user walks it: a stored invoice with
// items and titles, in each state that locks its window, opened from the list and left with
// "Sair", then "Novo" of the list. The new invoice's header is its own: free, the supplier
// code takes the focus after the category, the access key opens with the category's model.
struct NotaAnterior { const char* nome; const char* ajuste; };
class NovoDepoisDeSair : public EditorNaJanela, public ::testing::WithParamInterface<NotaAnterior> {};

TEST_P(NovoDepoisDeSair, CabecalhoDaNotaNovaLivreNaJanelaReal)
{
    ASSERT_GT(itensDaNota(kNota4148), 0);
    conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                   " sequencial_nota_entrada, numero_titulo, data_emissao, data_vencimento, valor) VALUES"
                   " (korva_fin.sq_titulo_pagar.NEXTVAL, 1, 101, :1, '4148/1', TRUNC(SYSDATE), TRUNC(SYSDATE) + 30, 625)",
                   {kNota4148});
    if (*GetParam().ajuste)
        conn().execute(QString::fromLatin1(GetParam().ajuste), {kNota4148});
    bool aberta = false;
    naJanelaReal([&] {
        aberta = true;
        EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit1")->isEnabled()) << "the stored invoice's supplier is fixed";
        // The user looks through its tabs, each reading its rows of that invoice.
        auto* pc = e().component<platform::ui::PageControl>("PageControl1");
        for (int i = 0; i < pc->pageCount(); ++i)
            if (pc->page(i)->tabVisible() && pc->page(i)->isEnabled())
                mudaAba(pc->page(i));
        QCoreApplication::processEvents();
        clica(e().B_Sair());
    });
    duploCliqueNaNota(kNota4148);
    ASSERT_TRUE(aberta);
    ASSERT_FALSE(e().isVisible());

    const std::vector<const char*> cabecalho = {"DBEdit1", "DBEdtCNPJPessoa", "DBEdit2", "DBEdit3", "DBEdit4",
                                                "DBEdit31", "DBDateEdit1", "dbDataEmissao"};
    auto livres = [&](const char* quando, bool comChave) {
        std::vector<const char*> nomes = cabecalho;
        if (comChave)
            nomes.push_back("DBEdit_ChaveAcessoNFe");
        for (const char* nome : nomes) {
            QWidget* w = controle<QWidget>(nome);
            bool habilitado = w->isEnabled();
            for (QWidget* p = w->parentWidget(); p && habilitado && p != &e(); p = p->parentWidget())
                habilitado = p->isEnabled();
            EXPECT_TRUE(habilitado && !platform::ui::isReadOnly(w)) << nome << " of the new invoice, " << quando;
        }
    };
    bool mostrada = false;
    QString focoDepoisDaCategoria;
    naJanelaReal([&] {
        mostrada = true;
        EXPECT_EQ(q().state(), platform::db::DatasetState::Insert);
        livres("at its show", false);
        auto* categoria = e().component<platform::ui::DBEdit>("DBEdit28");
        categoria->setFocus();
        categoria->selectAll();
        tui::typeText(categoria, QStringLiteral("2"));
        QTest::keyClick(categoria, Qt::Key_Tab);
        QCoreApplication::processEvents();
        focoDepoisDaCategoria = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        livres("after its category", true);
        auto* fornecedor = e().component<platform::ui::DBEdit>("DBEdit1");
        fornecedor->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(fornecedor->hasFocus()) << "the supplier code takes the focus";
        tui::typeText(fornecedor, QStringLiteral("102"));
        EXPECT_EQ(fornecedor->text(), QStringLiteral("102"));
        q().cancel();
        e().closeForm();
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(focoDepoisDaCategoria, QStringLiteral("DBEdit1"));
}

INSTANTIATE_TEST_SUITE_P(
    EditorNaJanela, NovoDepoisDeSair,
    ::testing::Values(NotaAnterior{"aberta", ""},
                      NotaAnterior{"fechada", "UPDATE korva_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = :1"},
                      NotaAnterior{"importada", "UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1"},
                      NotaAnterior{"em_analise", "UPDATE korva_mat.nota_entrada SET situacao = 'O' WHERE sequencial_nota_entrada = :1"},
                      NotaAnterior{"cancelada", "UPDATE korva_mat.nota_entrada SET situacao = 'C' WHERE sequencial_nota_entrada = :1"}),
    [](const ::testing::TestParamInfo<NotaAnterior>& i) { return std::string(i.param.nome); });

// "Sair" in the editor's real modal run asks nothing when nothing was typed after the
// editor's "Novo" on a new invoice (nothing is saved); the item editor's close asks about a
// stored item opened with "Modifica registro" (its row is in edit), and "No" closes it.
TEST_F(EditorNaJanela, SairSemDigitarNaoPerguntaNaJanelaReal)
{
    semItens(9);
    conn().execute("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = NULL, id_modelo_documento_efd = 3, data_baixa_divergencia = TRUNC(SYSDATE)"
                   " WHERE sequencial_nota_entrada = 9");
    const qint64 antes = conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toLongLong();
    bool novo = false;
    naJanelaReal([&] {
        clica(e().B_Novo());   // saves invoice 9 as it stands, then a new one
        QCoreApplication::processEvents();
        novo = q().state() == platform::db::DatasetState::Insert;
        clica(e().B_Sair());   // an unscripted "Dados alterados" fails the case
        QCoreApplication::processEvents();
        EXPECT_FALSE(e().isVisible()) << "Sair closes";
    });
    duploCliqueNaNota(9);
    EXPECT_TRUE(novo) << "Novo starts a new invoice";
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toLongLong(), antes);

    bool item = false;
    naJanelaReal([&] {
        ASSERT_TRUE(e().component<platform::ui::TabSheet>("TabSheetItens")->isVisible());
        naJanelaRealDe(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](platform::ui::Form& j) {
            item = true;
            QCoreApplication::processEvents();
            tui::dialogs().expect(MsgKind::Confirmation, "Dados alterados. Deseja gravar o registro?").answer(ModalResult::No);
            QTest::mouseClick(j.findChild<QWidget*>(QStringLiteral("B_Sair")), Qt::LeftButton);   // other questions fail the case
            QCoreApplication::processEvents();
            EXPECT_FALSE(j.isVisible()) << "Sair closes the item";
            EXPECT_TRUE(tui::dialogs().allAnswered());
        });
        clica(controle<QWidget>("b_modifica_item"));
        QCoreApplication::processEvents();
        clica(e().B_Sair());
    });
    duploCliqueNaNota(kNota4148);
    EXPECT_TRUE(item) << "the item editor was shown";
}

// The company's exit with an access key typed checks the key again, as leaving the key's edit
// does: the SEFAZ buttons come on for it.
TEST_F(EditorNaJanela, SaidaDaEmpresaConfereAChaveDeNovo)
{
    bool visto = false;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
        f.showForm();
        QCoreApplication::processEvents();
        auto* consulta = controle<QWidget>("SBConsultaSEFAZ");
        EXPECT_FALSE(consulta->isEnabled()) << "off at the show";
        q().fieldByName(QStringLiteral("CHAVE_ACESSO_NFE")).setAsString(QStringLiteral("50261011222333000181550010000041481101260324"));
        q().fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        e().DBEdit5Exit();
        visto = true;
        EXPECT_TRUE(consulta->isEnabled()) << "the key's exit ran for the company's";
        EXPECT_TRUE(controle<QWidget>("SBSinconizaSEFAZ")->isEnabled());
        q().cancel();
        f.closeForm();
        return ModalResult::Cancel;
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(visto);
}

// The list's current invoice decides the editor's mark of a validated key: shown for an
// imported invoice, hidden for one typed by hand.
TEST_F(EditorNaJanela, MarcaDaChaveValidadaSegueANotaImportadaDaLista)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1", {kNota4148});
    QWidget* marca = controle<QWidget>("imgChaveValidaSefaz");
    ASSERT_NE(marca, nullptr);
    ASSERT_EQ(korva::test::abreSoANota(q(), kNota4148), 1);
    EXPECT_FALSE(marca->isHidden()) << "imported";
    ASSERT_EQ(korva::test::abreSoANota(q(), 9), 1);
    EXPECT_TRUE(marca->isHidden()) << "typed by hand";
}

// The related documents of an open invoice are typed only under a category that allows typing
// them by hand (PERMITIR_DIGITACAO_MANUAL 1); any other value, or none, locks the tab once the
// user changes tabs (the show leaves every tab to the analysis lock, which enables them).
TEST_F(EditorNaJanela, DocumentosRelacionadosSegundoADigitacaoManualDaCategoria)
{
    const double categoria = conn().scalar("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                                           " WHERE sequencial_nota_entrada = 9").toDouble();
    const struct { QVariant valor; bool aberta; } casos[] = {{1, true}, {0, false}, {2, false}, {QVariant(), false}};
    for (const auto& caso : casos) {
        conn().execute("UPDATE korva_mat.categoria_nota_entrada SET permitir_digitacao_manual = :1"
                       " WHERE sequencial_categoria_entrada = :2", {caso.valor, categoria});
        bool visto = false;
        noEditor([&] {
            visto = true;
            mudaAba(e().component<platform::ui::TabSheet>("tabAnexos"));
            EXPECT_EQ(e().component<platform::ui::TabSheet>("tsDocumentosRelacionados")->isEnabled(), caso.aberta)
                << "PERMITIR_DIGITACAO_MANUAL " << caso.valor.toString().toStdString();
        });
        duploCliqueNaNota(9);
        EXPECT_TRUE(visto);
    }
}

TEST_F(EditorNaJanela, GravaDeNotaNovaChecaOCabecalhoEGravaEAListaMostraALinha)
{
    const int antes = conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toInt();
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
        f.showForm();
        QCoreApplication::processEvents();
        platform::db::Dataset& h = q();
        // Without a supplier the header's checks refuse the save.
        h.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setAsString(QStringLiteral("01"));
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("Informe o Fornecedor para prosseguir"));
        clica(e().B_Grava());
        EXPECT_TRUE(f.isVisible());
        h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(2);
        e().DBEdit28Exit();
        h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(102);
        e().component<platform::ui::DBEdit>("DBEdit1")->refresh();
        e().DBEdit1Exit();
        e().component<platform::ui::DBEdit>("DBEdtModeloDocumento")->setFocus();
        e().component<platform::ui::DBEdit>("DBEdtModeloDocumento")->selectAll();
        tui::typeText(e().component<platform::ui::DBEdit>("DBEdtModeloDocumento"), QStringLiteral("01"));
        e().component<platform::ui::DBEdit>("DBEdit4")->setFocus();
        QCoreApplication::processEvents();
        h.fieldByName(QStringLiteral("NOTA_ENTRADA")).setAsFloat(778);
        h.fieldByName(QStringLiteral("SERIE")).setAsString(QStringLiteral("1"));
        h.fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDateTime(h.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime());
        clica(e().B_Grava());
        EXPECT_FALSE(f.isVisible()) << "saved, the window closes";
        return ModalResult::Ok;
    });
    clica(lista->B_Novo);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toInt(), antes + 1);
    EXPECT_EQ(conn().scalar("SELECT situacao FROM korva_mat.nota_entrada WHERE nota_entrada = 778").toString(),
              QStringLiteral("A"));
    // The list read its rows again: the new invoice's row shows its status and mode.
    ASSERT_TRUE(q().active());
    EXPECT_EQ(q().fieldByName(QStringLiteral("NOTA_ENTRADA")).asInteger(), 778);
    EXPECT_FALSE(q().fieldByName(QStringLiteral("DESCRICAO_SITUACAO")).asString().isEmpty());
    EXPECT_FALSE(q().fieldByName(QStringLiteral("DESC_FORMA_EMISSAO")).asString().isEmpty());
}

// Leaving the category edit of a new invoice goes on to the first of the party's code, its
// CNPJ, the number, the document, the complement number and the origin invoice that takes the
// focus.
struct SaidaCategoria { const char* nome; bool codigoLivre; bool cnpjLivre; const char* foco; };
class SaidaDaCategoria : public EditorNaJanela, public ::testing::WithParamInterface<SaidaCategoria> {};

TEST_P(SaidaDaCategoria, VaiParaOFornecedorOuONumero)
{
    const SaidaCategoria caso = GetParam();
    QString focado;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
        tui::showActive(&f);
        e().component<platform::ui::DBEdit>("DBEdit1")->setEnabled(caso.codigoLivre);
        e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa")->setEnabled(caso.cnpjLivre);
        auto* categoria = e().component<platform::ui::DBEdit>("DBEdit28");
        categoria->setFocus();
        categoria->selectAll();
        tui::typeText(categoria, QStringLiteral("2"));
        e().component<platform::ui::DBEdit>("DBEdit3")->setFocus();   // the user leaves the category
        QCoreApplication::processEvents();
        for (QWidget* w = QApplication::focusWidget(); w && focado.isEmpty(); w = w->parentWidget())
            focado = w->objectName();   // the edit itself, or the edit around its inner line
        q().cancel();
        f.closeForm();
        return ModalResult::Cancel;
    });
    clica(lista->B_Novo);
    EXPECT_EQ(focado, QString::fromLatin1(caso.foco));
}

INSTANTIATE_TEST_SUITE_P(Casos, SaidaDaCategoria,
                         ::testing::Values(SaidaCategoria{"CodigoLivre", true, true, "DBEdit1"},
                                           SaidaCategoria{"CnpjLivre", false, true, "DBEdtCNPJPessoa"},
                                           SaidaCategoria{"CnpjTravado", false, false, "DBEdit4"}),
                         [](const auto& i) { return std::string(i.param.nome); });

// A freight category that fixes the freight type and the transport modality gives a new CT-e
// both, the modality with its code and description as the transport tab shows them; applying
// the rules again (a close or reopen) keeps what the user changed since.
TEST_F(EditorNaJanela, CategoriaDeFreteFixaTipoEModalidadeDoTransporte)
{
    conn().execute("INSERT INTO korva_mat.modalidade_transporte (id_modalidade_transporte, codigo_modalidade_transporte,"
                   " descricao, utiliza_placa) VALUES (91, '9', 'RODOVIARIO FRACIONADO', 1)");
    conn().execute("UPDATE korva_mat.categoria_nota_entrada SET tipo_frete = 'C', id_modalidade_transporte = 91"
                   " WHERE sequencial_categoria_entrada = 3");
    bool aplicou = false;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
        f.showForm();
        QCoreApplication::processEvents();
        auto* categoria = e().component<platform::ui::DBEdit>("DBEdit28");
        categoria->setFocus();
        categoria->selectAll();
        tui::typeText(categoria, QStringLiteral("3"));
        e().component<platform::ui::DBEdit>("DBEdit3")->setFocus();
        QCoreApplication::processEvents();
        platform::db::Dataset& h = q();
        EXPECT_EQ(h.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).asString(), QStringLiteral("57"));
        EXPECT_TRUE(e().component<platform::ui::TabSheet>("tbsTransporte")->tabVisible());
        EXPECT_EQ(h.fieldByName(QStringLiteral("TIPO_FRETE")).asString(), QStringLiteral("C"));
        EXPECT_EQ(h.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).asInteger(), 91);
        EXPECT_EQ(h.fieldByName(QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE")).asString(), QStringLiteral("9"));
        EXPECT_EQ(h.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).asString(), QStringLiteral("RODOVIARIO FRACIONADO"));
        h.fieldByName(QStringLiteral("TIPO_FRETE")).setAsString(QStringLiteral("F"));
        e().AplicaRegrasTransporteModelo();
        EXPECT_EQ(h.fieldByName(QStringLiteral("TIPO_FRETE")).asString(), QStringLiteral("F")) << "the user's freight type stays";
        aplicou = true;
        q().cancel();
        f.closeForm();
        return ModalResult::Cancel;
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(aplicou);
}

TEST_F(EditorNaJanela, AdvertenciasDoFechamentoAparecemNaListaDeDivergencias)
{
    std::vector<int> linhas;
    const auto conta = [&](platform::ui::Form& f) {
        auto* lista = dynamic_cast<TF_Consulta_Divergencia_Detalhe_Novo*>(&f);
        EXPECT_NE(lista, nullptr);
        if (lista)
            linhas.push_back(lista->Query1().recordCount());
        return ModalResult::Ok;
    };
    noEditor([&] {
        // "&Grava" classifies (first list), then closes through the close (second list).
        tui::modal().when(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), conta);
        tui::modal().when(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), conta);
        clica(e().B_Grava());
    });
    duploCliqueNaNota(kNota4148);
    const qint64 advertencias =
        conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada_divergencia WHERE sequencial_nota_entrada = :1"
                      " AND tipo = 'A'",
                      {kNota4148})
            .toLongLong();
    ASSERT_GT(advertencias, 0);
    ASSERT_EQ(linhas.size(), 2u);
    for (int n : linhas)
        EXPECT_EQ(n, advertencias) << "every warning is listed";
}

TEST_F(EditorNaJanela, FecharEReabrirMostramASituacaoEBaixarHabilitadoAoMostrar)
{
    noEditor([&] {
        auto* situacao = controle<platform::ui::DBText>("DBTextSituacao");
        tui::modal().when(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), ModalResult::Ok);
        clica(e().component<platform::ui::SpeedButton>("b_conferir_nota"));
        EXPECT_EQ(situacao->text(), QStringLiteral("ADVERTÊNCIAS"));
        EXPECT_TRUE(e().component<platform::ui::SpeedButton>("b_baixar")->isEnabled());
    });
    duploCliqueNaNota(kNota4148);
    // Shown again in status V: "&Baixar Divergências" is enabled at once, without a tab change.
    noEditor([&] {
        EXPECT_TRUE(e().component<platform::ui::SpeedButton>("b_baixar")->isEnabled());
        EXPECT_EQ(controle<platform::ui::DBText>("DBTextSituacao")->text(), QStringLiteral("ADVERTÊNCIAS"));
    });
    duploCliqueNaNota(kNota4148);
}

TEST_F(EditorNaJanela, IpiDaNotaEntraNoTotalEIpiDosItensDivergeDoCabecalho)
{
    conn().execute("UPDATE korva_mat.item_entrada SET valor_ipi = 12.5 WHERE sequencial_item_entrada ="
                   " (SELECT MIN(sequencial_item_entrada) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)",
                   {kNota4148});
    noEditor([&] {
        platform::db::Dataset& h = q();
        const auto v = [&](const char* c) { return h.fieldByName(QString::fromLatin1(c)).asFloat(); };
        const double semIpi = v("TOTAL_PRODUTOS") - v("DESCONTOS") + v("FRETE") + v("DESPESAS_ACESSORIAS")
                              + v("SUBSTITUICAO_ICMS") + v("VALOR_SERVICO");
        // Closing with the items' IPI missing from the header: an obligatory divergence.
        tui::modal().when(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), ModalResult::Ok);
        clica(e().component<platform::ui::SpeedButton>("b_conferir_nota"));
        EXPECT_EQ(h.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("D"));
        // The user types the IPI into the totals' "IPI" edit: the invoice total follows.
        e().component<platform::ui::DBEdit>("DBEdit27")->setFocus();
        e().component<platform::ui::DBEdit>("DBEdit27")->selectAll();
        tui::typeText(e().component<platform::ui::DBEdit>("DBEdit27"), QStringLiteral("12,50"));
        e().component<platform::ui::DBEdit>("DBEdit10")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(h.fieldByName(QStringLiteral("VALOR_IPI")).asFloat(), 12.5);
        EXPECT_NEAR(h.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), semIpi + 12.5, 1e-9);
        tui::modal().when(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), ModalResult::Ok);
        clica(e().component<platform::ui::SpeedButton>("b_conferir_nota"));
        EXPECT_EQ(h.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("V")) << "only the warnings remain";
    });
    duploCliqueNaNota(kNota4148);
}

TEST_F(EditorNaJanela, CnpjDigitadoEhConferidoFormatadoEProcuraOFornecedor)
{
    // Invoice key 9 (4124): supplier 101, without items nor titles, so its party can still change.
    semItens(9);
    noEditor([&] {
        platform::db::Field& cgc = q().fieldByName(QStringLiteral("CGC_FORNECEDOR"));
        platform::db::Field& codigo = q().fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
        const QString original = cgc.asString();
        // A number meant for another field, typed over the CNPJ: refused, the CNPJ stays.
        e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa")->setFocus();
        e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa")->selectAll();
        tui::typeText(e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa"), QStringLiteral("4148"));
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("CNPJ/CPF inválido!"));
        e().component<platform::ui::DBEdit>("DBEdit2")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(cgc.asString(), original);
        EXPECT_EQ(codigo.asInteger(), 101);
        // Another supplier's CNPJ typed bare: the supplier is found and the CNPJ formatted.
        e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa")->setFocus();
        e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa")->selectAll();
        tui::typeText(e().component<platform::ui::DBEdit>("DBEdtCNPJPessoa"), QStringLiteral("60701190000104"));
        e().component<platform::ui::DBEdit>("DBEdit2")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(codigo.asInteger(), 103);
        EXPECT_EQ(cgc.asString(), QStringLiteral("60.701.190/0001-04"));
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Dados alterados")).answer(ModalResult::No);
    });
    duploCliqueNaNota(9);
}

TEST_F(EditorNaJanela, GradesSemNomesDeCampoNosTitulosEValoresADireita)
{
    // Invoice key 12 has four payable titles; 4148 (key 17) five items.
    const auto confere = [&](const char* grade, const char* campoValor) {
        auto* g = controle<platform::ui::Grid>(grade);
        if (!g)
            return;
        QAbstractItemModel* m = g->view()->model();
        ASSERT_GT(m->rowCount(), 0) << grade;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString titulo = m->headerData(c, Qt::Horizontal).toString();
            EXPECT_NE(titulo, g->column(c)->fieldName) << grade << ": raw field name as caption";
            if (g->column(c)->fieldName == QLatin1String(campoValor))
                EXPECT_TRUE(Qt::Alignment(m->index(0, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight)
                    << grade << " " << campoValor;
        }
    };
    noEditor([&] {
        e().component<platform::ui::PageControl>("PageControl1")->setActivePage(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        confere("view_Titulo_Pagar", "VALOR_TITULO");
    });
    duploCliqueNaNota(12);
    noEditor([&] { confere("view_ItensEntrada", "VALOR_MERCADORIA"); });
    duploCliqueNaNota(kNota4148);
}

TEST_F(EditorNaJanela, OrigemRecebidaNaoAdicionaNemExcluiTitulosEItens)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET origem = 'R' WHERE sequencial_nota_entrada = :1", {kNota4148});
    noEditor([&] {
        const auto travados = [&] {
            for (const char* nome : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento", "b_add_item",
                                     "b_exclui_item"})
                EXPECT_FALSE(controle<QWidget>(nome)->isEnabled()) << nome;
            EXPECT_TRUE(controle<QWidget>("view_Titulo_Pagar")->isEnabled()) << "the title grid stays";
        };
        travados();
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        travados();
    });
    duploCliqueNaNota(kNota4148);
}

// An imported invoice takes no item by hand (the add button, and so its menu entry, off)
// but keeps its IPI value editable while it is open; closed, the value is locked too.
TEST_F(EditorNaJanela, NotaImportadaSemItemAMaoComIpiEditavel)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET importada = 1 WHERE sequencial_nota_entrada = :1", {kNota4148});
    noEditor([&] {
        const auto confere = [&] {
            EXPECT_FALSE(controle<QWidget>("b_add_item")->isEnabled());
            // The orders the document brought stay as they came: no order is added or taken off.
            for (const char* nome : {"b_add_ordem", "b_exclui_ordem", "btnAdicionaOc", "btnExcluiOc"})
                EXPECT_FALSE(controle<QWidget>(nome)->isEnabled()) << nome << " of an imported invoice";
            EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit27")->isEnabled());
            EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit27")->isReadOnly());
        };
        confere();
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        confere();
    });
    duploCliqueNaNota(kNota4148);
    conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'F' WHERE sequencial_nota_entrada = :1", {kNota4148});
    noEditor([&] { EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit27")->isEnabled() && !e().component<platform::ui::DBEdit>("DBEdit27")->isReadOnly()); });
    duploCliqueNaNota(kNota4148);
}

// The formatted 44-digit access key shows whole in its edit, at the toolkit's font and at the
// larger fonts desktops give: the edit's text area is as wide as the key's formatted text.
TEST_F(EditorNaJanela, ChaveDeAcessoFormatadaCabeInteiraNoCampo)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = '50260412345678000190550010000041481000041489'"
                   " WHERE sequencial_nota_entrada = :1", {kNota4148});
    const QFont fonteDoToolkit = QApplication::font();
    struct Volta {
        QFont fonte;
        ~Volta() { QApplication::setFont(fonte); }
    } volta{fonteDoToolkit};
    for (const double pontos : {0.0, 11.0, 12.0}) {
        QFont fonte = fonteDoToolkit;
        if (pontos > 0)
            fonte.setPointSizeF(pontos);
        QApplication::setFont(fonte);
        SCOPED_TRACE(fonte.pointSizeF());
        noEditor([&] {
            auto* chave = e().component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe");
            QCoreApplication::processEvents();
            ASSERT_EQ(chave->displayText().count(QRegularExpression(QStringLiteral("[0-9]"))), 44) << chave->displayText().toStdString();
            QStyleOptionFrame opcao;
            opcao.initFrom(chave);
            opcao.rect = chave->rect();
            opcao.lineWidth = chave->hasFrame() ? chave->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, chave) : 0;
            const QRect area = chave->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, chave)
                                   .marginsRemoved(chave->textMargins());
            // the line edit keeps 2 pixels a side around its text
            EXPECT_LE(chave->fontMetrics().horizontalAdvance(chave->displayText()), area.width() - 4)
                << chave->displayText().toStdString() << " in " << chave->width() << " pixels";
        });
        duploCliqueNaNota(kNota4148);
    }
}

TEST_F(EditorNaJanela, ChaveDeAcessoSoParaModeloEletronico)
{
    noEditor([&] { EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->isEnabled()) << "an NF-e takes its access key"; });
    duploCliqueNaNota(kNota4148);
    // The same invoice on a paper model (id 3, "01"): no access key to type.
    conn().execute("UPDATE korva_mat.nota_entrada SET id_modelo_documento_efd = 3 WHERE sequencial_nota_entrada = :1",
                   {kNota4148});
    noEditor([&] { EXPECT_FALSE(e().component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->isEnabled()); });
    duploCliqueNaNota(kNota4148);
}


// The items tab reads each item's book values: an exempt item's book value beyond its base in
// "exempt" ICMS, an item of another IPI situation in "other" IPI; the PIS and COFINS of a credit
// type of the home market (101) in the MI group and, credited, in the credit; an item without
// those situations and credit types has zeros.
TEST_F(EditorNaJanela, ItensTrazemSeusValoresDosLivros)
{
    const QVariant item = conn().scalar("SELECT MIN(sequencial_item_entrada) FROM korva_mat.item_entrada"
                                        " WHERE sequencial_nota_entrada = :1", {kNota4148});
    conn().execute("UPDATE korva_mat.item_entrada SET codigo_situacao_tributaria = '040', base_calculo_icms = 0,"
                   " situacao_tributaria_ipi = '049', base_calculo_ipi = 0, valor_mercadoria = 1000, valor_ipi = 0,"
                   " valor_frete = 0, despesas_acessorias = 20, desconto_nota = 5, codigo_tipo_credito = 101,"
                   " base_calculo_pis = 1015, valor_pis_nfe = 16.75, credita_pis = 1,"
                   " base_calculo_cofins = 1015, valor_cofins_nfe = 77.14, credita_cofins = 0"
                   " WHERE sequencial_item_entrada = :1", {item});
    noEditor([&] {
        ItensNotaEntrada* itens = ItensNotaEntrada::De(e());
        ASSERT_NE(itens, nullptr);
        platform::db::Query& q = itens->Q_Item_Entrada();
        ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), item));
        const auto v = [&](const char* c) { return q.fieldByName(QString::fromLatin1(c)).asFloat(); };
        EXPECT_DOUBLE_EQ(v("VALOR_ICMS_ISENTAS"), 1015);
        EXPECT_DOUBLE_EQ(v("VALOR_ICMS_OUTRAS"), 0);
        EXPECT_DOUBLE_EQ(v("VALOR_IPI_ISENTAS"), 0);
        EXPECT_DOUBLE_EQ(v("VALOR_IPI_OUTRAS"), 1015);
        EXPECT_DOUBLE_EQ(v("BASE_PIS_MI"), 1015);
        EXPECT_DOUBLE_EQ(v("VALOR_PIS_MI"), 16.75);
        EXPECT_DOUBLE_EQ(v("VALOR_COFINS_MI"), 77.14);
        EXPECT_DOUBLE_EQ(v("BASE_PIS_NT") + v("BASE_PIS_EX") + v("BASE_COFINS_NT") + v("BASE_COFINS_EX"), 0);
        EXPECT_DOUBLE_EQ(v("VALOR_CREDITO_PIS"), 16.75);
        EXPECT_DOUBLE_EQ(v("VALOR_CREDITO_COFINS"), 0) << "COFINS not credited";
        ASSERT_TRUE(q.locate(QStringLiteral("CODIGO_MATERIAL"), 1903)) << "another item of 4148";
        for (const char* c : {"VALOR_ICMS_ISENTAS", "VALOR_IPI_OUTRAS", "BASE_PIS_MI", "VALOR_CREDITO_COFINS"})
            EXPECT_FALSE(q.fieldByName(QString::fromLatin1(c)).isNull()) << c;
    });
    duploCliqueNaNota(kNota4148);
}

// ---------------------------------------------------------------- tab changes

// Entering "Imp&ostos" of an invoice without tax rows generates them (committed) and lists
// the invoice's operations in the operation box, the first one shown.
TEST_F(EditorNaJanela, AbaImpostosGeraATributacaoDaNotaSemImpostos)
{
    // Demo invoice 4149 (key 49): items with their tax situations, its tax rows generated.
    constexpr double kNota4149 = 49;
    conn().execute("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1", {kNota4149});
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        const qint64 linhas = conn()
                                  .scalar("SELECT COUNT(*) FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1",
                                          {kNota4149})
                                  .toLongLong();
        EXPECT_GT(linhas, 0);
        const QString primeira = conn()
                                     .scalar("SELECT MIN(codigo_natureza_operacao) FROM korva_mat.tributacao_entrada"
                                             " WHERE sequencial_nota_entrada = :1",
                                             {kNota4149})
                                     .toString();
        EXPECT_EQ(e().component<platform::ui::ComboBox>("Edit1")->currentText(), primeira);
        EXPECT_FALSE(conn().inTransaction()) << "the generation is committed";
        // Generated rows are automatic: neither the button nor the grid's menu deletes them.
        ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(e());
        ASSERT_NE(impostos, nullptr);
        EXPECT_FALSE(impostos->b_exclui_tributacao->isEnabled());
        EXPECT_FALSE(impostos->MenuItem3->isEnabled());
        EXPECT_EQ(impostos->MenuItem3->text(), QStringLiteral("Exclui"));
    });
    duploCliqueNaNota(kNota4149);
}

// "Invoices" (category 11): a link added with "Adiciona" starts in its first cell, the
// invoice's number; Tab and Enter go from there to the share, past the order and description,
// which take no focus.
TEST_F(EditorNaJanela, AbaInvoicesNovaLinhaComecaNoNumeroEPulaOrdemEDescricao)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 11 WHERE sequencial_nota_entrada = :1",
                   {kNota4148});
    conn().execute("INSERT INTO korva_mat.nota_entrada_invoice (id_nota_entrada_invoice, sequencial_nota_entrada, id_invoice, valor)"
                   " SELECT 901, sequencial_nota_entrada, 1, valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                   {kNota4148});
    noEditor([&] {
        ASSERT_TRUE(e().component<platform::ui::TabSheet>("TabInvoice")->tabVisible());
        mudaAba(e().component<platform::ui::TabSheet>("TabInvoice"));
        InvoicesNotaEntrada* aba = InvoicesNotaEntrada::De(e());
        ASSERT_NE(aba, nullptr);
        auto* grade = controle<platform::ui::Grid>("grd_NotaEntradaInvoice");
        const auto focada = [&] { return grade->focusedColumn() ? grade->focusedColumn()->name : QString(); };
        for (Qt::Key tecla : {Qt::Key_Tab, Qt::Key_Return}) {
            SCOPED_TRACE(int(tecla));
            clica(controle<QWidget>("SpeedButton4"));
            ASSERT_EQ(aba->Q_NotaEntradaInvoice.state(), platform::db::DatasetState::Insert);
            EXPECT_EQ(focada(), QStringLiteral("view_NotaEntradaInvoiceNUMERO_INVOICE"));
            QTest::keyClick(grade->view(), tecla);
            EXPECT_EQ(focada(), QStringLiteral("view_NotaEntradaInvoiceVALOR"));
            aba->Q_NotaEntradaInvoice.cancel();
        }
    });
    duploCliqueNaNota(kNota4148);
}

// Showing an invoice reads its tax rows and puts the operation of the first one in the
// operation box, even in a window that showed none before (4149: rows of CFOP 1102); the next
// invoice shown, without tax rows, shows no operation.
TEST_F(EditorNaJanela, MostrarANotaPoeAOperacaoDaPrimeiraLinhaDeImposto)
{
    const double nota = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                      " WHERE codigo_empresa = 1 AND nota_entrada = 4149").toDouble();
    conn().execute("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_nota_entrada = :1", {kNota4148});
    struct Caso {
        double nota;
        const char* operacao;
    };
    for (const Caso c : {Caso{nota, "1102"}, Caso{kNota4148, ""}}) {
        SCOPED_TRACE(c.nota);
        noEditor([&] {
            ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(e());
            ASSERT_NE(impostos, nullptr);
            EXPECT_EQ(impostos->Q_Grid_Tributacao.recordCount() > 0, *c.operacao != 0);
            EXPECT_EQ(controle<QComboBox>("Edit1")->currentText(), QString::fromLatin1(c.operacao));
        });
        duploCliqueNaNota(c.nota);
    }
}

// A click on a tax row whose operation is not the one in the box puts its code in the box and
// the operation's name (not its description) beside it; a row of the box's own code changes
// nothing.
TEST_F(EditorNaJanela, CliqueNaLinhaDeImpostoPoeAOperacaoNaCaixa)
{
    const double nota = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                      " WHERE codigo_empresa = 1 AND nota_entrada = 4149").toDouble();
    conn().execute("UPDATE korva_mat.natureza_operacao SET nome = 'COMPRA P/ COMERCIALIZACAO (NOME)' WHERE codigo_natureza_operacao = 1102");
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        QCoreApplication::processEvents();
        auto* vista = controle<QWidget>("view_Tributacao")->findChild<QTableView*>();
        ASSERT_NE(vista, nullptr);
        ASSERT_GT(vista->model()->rowCount(), 0);
        auto* caixa = controle<QComboBox>("Edit1");
        auto* nome = controle<QLabel>("Label32");
        const QRect celula = vista->visualRect(vista->model()->index(0, 1));
        for (const char* antes : {"", "1403"}) {
            SCOPED_TRACE(antes);
            caixa->setCurrentText(QString::fromLatin1(antes));
            nome->clear();
            QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celula.center());
            EXPECT_EQ(caixa->currentText(), QStringLiteral("1102"));
            EXPECT_EQ(nome->text(), QStringLiteral("COMPRA P/ COMERCIALIZACAO (NOME)"));
        }
        nome->setText(QStringLiteral("inalterado"));
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_EQ(nome->text(), QStringLiteral("inalterado"));
    });
    duploCliqueNaNota(nota);
}

// The editor an unseen import builds reads the invoice's tax rows (the operation box takes the
// first one's) but not its other taxes, and never asks the tax grid for its view (which would
// build the view's rows); shown, it reads the other taxes and a click on a tax row puts the
// row's operation in the box, as in an editor built on screen.
TEST_F(EditorNaJanela, EditorSemTelaMostradoPegaOCliqueNaLinhaDeImposto)
{
    const double nota = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                      " WHERE codigo_empresa = 1 AND nota_entrada = 4149").toDouble();
    const QVariant retencao = conn().scalar("SELECT korva_mat.sq_tributacao_entrada.NEXTVAL FROM dual");
    conn().execute("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                   " codigo_tipo_imposto, codigo_tipo_tributacao, base_calculo, aliquota, imposto_creditado, origem)"
                   " SELECT :1, :2, MIN(codigo_tipo_imposto), 1, 100, 1.5, 1.5, 'M'"
                   " FROM korva_fis.tipo_imposto WHERE codigo_tipo_imposto NOT IN (1, 2, 3, 4, 11)",
                   {retencao, nota});
    ASSERT_EQ(korva::test::abreSoANota(q(), nota), 1);
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Novo> u = korva::test::editorSemTelaNaNota(*lista, q());
    ImpostosNotaEntrada& impostos = *ImpostosNotaEntrada::De(*u);
    auto* vista = u->component<ui::Grid>("view_Tributacao")->findChild<QTableView*>();
    ASSERT_NE(vista, nullptr);
    EXPECT_EQ(vista->model(), nullptr);
    ASSERT_GT(impostos.Q_Grid_Tributacao.recordCount(), 0);
    EXPECT_EQ(u->findChild<QComboBox*>(QStringLiteral("Edit1"))->currentText(), QStringLiteral("1102"));
    EXPECT_FALSE(impostos.Q_Outra_Tributacao.active());

    u->show();
    u->component<platform::ui::PageControl>("PageControl1")->setActivePage(u->component<platform::ui::TabSheet>("TabSheetImpostos"));
    QCoreApplication::processEvents();
    ASSERT_NE(vista->model(), nullptr);
    ASSERT_GT(vista->model()->rowCount(), 0);
    auto* caixa = u->findChild<QComboBox*>(QStringLiteral("Edit1"));
    ASSERT_NE(caixa, nullptr);
    caixa->setCurrentText(QString());
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(vista->model()->index(0, 1)).center());
    EXPECT_EQ(caixa->currentText(), QStringLiteral("1102"));
    ASSERT_TRUE(impostos.Q_Outra_Tributacao.active());
    EXPECT_TRUE(impostos.Q_Outra_Tributacao.locate(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"), retencao));
    u->hide();
    u.reset();
    if (q().isEditing())
        q().cancel();
}

// The other taxes are read again whenever "Imp&ostos" is entered: a withholding written while
// the invoice is open shows when the user comes back to the tab.
TEST_F(EditorNaJanela, AbaImpostosLeOsOutrosImpostosDeNovo)
{
    noEditor([&] {
        ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(e());
        ASSERT_NE(impostos, nullptr);
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        const int antes = impostos->Q_Outra_Tributacao.recordCount();
        conn().execute("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                       " codigo_tipo_imposto, codigo_tipo_tributacao, base_calculo, aliquota, imposto_creditado, origem)"
                       " SELECT korva_mat.sq_tributacao_entrada.NEXTVAL, :1, MIN(codigo_tipo_imposto), 1, 100, 1.5, 1.5, 'M'"
                       " FROM korva_fis.tipo_imposto WHERE codigo_tipo_imposto NOT IN (1, 2, 3, 4, 11)",
                       {kNota4148});
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        EXPECT_EQ(impostos->Q_Outra_Tributacao.recordCount(), antes + 1);
    });
    duploCliqueNaNota(kNota4148);
}

// The other-tax dialog of a closed or cancelled invoice only shows its row: no save, no new
// row (buttons and menu items), no edit; the row cannot be deleted from the editor. On an open
// invoice the row is edited, and the value typed by hand (the box ticked) gives way to rate
// times base once the base changes.
TEST_F(EditorNaJanela, OutroImpostoDaNotaFechadaSoSeConsulta)
{
    struct Caso { const char* situacao; bool editavel; };
    for (const Caso caso : {Caso{"A", true}, Caso{"F", false}, Caso{"C", false}}) {
        SCOPED_TRACE(caso.situacao);
        conn().execute("UPDATE korva_mat.nota_entrada SET situacao = :1 WHERE sequencial_nota_entrada = :2", {caso.situacao, kNota4148});
        conn().execute("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_tributacao_entrada = 990017");
        conn().execute("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                       " codigo_tipo_imposto, codigo_tipo_tributacao, base_calculo, aliquota, imposto_creditado, destacado,"
                       " liberado_imposto_creditado, origem)"
                       " SELECT 990017, :1, MIN(codigo_tipo_imposto), 1, 100, 1.5, 1.5, 1, 0, 'M'"
                       " FROM korva_fis.tipo_imposto WHERE codigo_tipo_imposto NOT IN (1, 2, 3, 4, 11)",
                       {kNota4148});
        bool abriu = false;
        noEditor([&] {
            ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(e());
            ASSERT_NE(impostos, nullptr);
            mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
            platform::db::Query& q = impostos->Q_Outra_Tributacao;
            ASSERT_TRUE(q.locate(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"), 990017));
            EXPECT_EQ(impostos->b_del_tributacao->isEnabled(), caso.editavel);
            tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"), [&](platform::ui::Form& f) {
                abriu = true;
                auto& d = static_cast<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo&>(f);
                d.FormShow();
                for (QObject* c : std::initializer_list<QObject*>{d.B_Grava(), d.B_Novo(), d.findChild<platform::ui::MenuItem*>(QStringLiteral("Grava1")), d.Novo1(), d.findChild<platform::ui::MenuItem*>(QStringLiteral("Adiciona1")), d.findChild<platform::ui::MenuItem*>(QStringLiteral("Modifica1"))})
                    EXPECT_EQ(c->property("enabled").toBool(), caso.editavel) << c->objectName().toStdString();
                EXPECT_EQ(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit1"))->isEnabled(), caso.editavel);
                EXPECT_FALSE(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit4"))->isEnabled()) << "the kind of a stored row stays";
                if (caso.editavel) {
                    d.component<platform::ui::DBCheckBox>(QStringLiteral("chkLiberadoImposto"))->setChecked(true);
                    d.chkLiberadoImpostoClick();
                    EXPECT_FALSE(d.component<platform::ui::DBEdit>(QStringLiteral("DBEdit3"))->isReadOnly());
                    q.fieldByName(QStringLiteral("IMPOSTO_CREDITADO")).setAsFloat(9);
                    q.fieldByName(QStringLiteral("BASE_CALCULO")).setAsFloat(200);
                    d.DBEdit1Exit();
                    EXPECT_FALSE(d.component<platform::ui::DBCheckBox>(QStringLiteral("chkLiberadoImposto"))->isChecked());
                    EXPECT_NEAR(q.fieldByName(QStringLiteral("IMPOSTO_CREDITADO")).asFloat(), 3, 1e-9);
                    q.cancel();
                }
                return ModalResult::Cancel;
            });
            const QRect celula = impostos->view_OutrosImpostos->view()->visualRect(
                impostos->view_OutrosImpostos->view()->model()->index(q.recNo() - 1, 0));
            QTest::mouseDClick(impostos->view_OutrosImpostos->view()->viewport(), Qt::LeftButton, {}, celula.center());
        });
        duploCliqueNaNota(kNota4148);
        EXPECT_TRUE(abriu) << "a double click opens the row";
    }
}

// The taxes tab follows the lock of the status: on a closed, refused or sent-for-analysis
// invoice the tax rows (here typed by hand) and the other taxes can be neither added nor
// deleted, nor the taxes generated again; a typed other tax can still be opened to be seen.
TEST_F(EditorNaJanela, AbaImpostosTravadaPelaSituacao)
{
    // Demo invoice 4149 (key 49): its tax rows generated for its operations.
    constexpr double kNota4149 = 49;
    struct Caso { const char* situacao; bool livre; };
    for (const Caso caso : {Caso{"A", true}, Caso{"F", false}, Caso{"R", false}, Caso{"O", false}}) {
        SCOPED_TRACE(caso.situacao);
        conn().execute("UPDATE korva_mat.nota_entrada SET situacao = :1 WHERE sequencial_nota_entrada = :2", {caso.situacao, kNota4149});
        conn().execute("UPDATE korva_mat.tributacao_entrada SET origem = 'M' WHERE sequencial_nota_entrada = :1", {kNota4149});
        conn().execute("DELETE FROM korva_mat.tributacao_entrada WHERE sequencial_tributacao_entrada = 990018");
        conn().execute("INSERT INTO korva_mat.tributacao_entrada (sequencial_tributacao_entrada, sequencial_nota_entrada,"
                       " codigo_tipo_imposto, codigo_tipo_tributacao, base_calculo, aliquota, imposto_creditado, destacado,"
                       " liberado_imposto_creditado, origem)"
                       " SELECT 990018, :1, MIN(codigo_tipo_imposto), 1, 100, 1.5, 1.5, 1, 0, 'M'"
                       " FROM korva_fis.tipo_imposto WHERE codigo_tipo_imposto NOT IN (1, 2, 3, 4, 11)",
                       {kNota4149});
        noEditor([&] {
            ImpostosNotaEntrada* impostos = ImpostosNotaEntrada::De(e());
            ASSERT_NE(impostos, nullptr);
            mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
            ASSERT_FALSE(impostos->Q_Grid_Tributacao.isEmpty());
            ASSERT_TRUE(impostos->Q_Outra_Tributacao.locate(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"), 990018));
            const std::pair<const char*, QWidget*> travados[] = {
                {"b_adiciona_tributacao", impostos->b_adiciona_tributacao},
                {"b_exclui_tributacao", impostos->b_exclui_tributacao},
                {"b_add_tributacao", impostos->b_add_tributacao},
                {"b_del_tributacao", impostos->b_del_tributacao},
                {"b_gera_tributacao", e().component<platform::ui::Button>("b_gera_tributacao")},
                {"Edit1", e().component<platform::ui::ComboBox>("Edit1")},
            };
            for (const auto& [nome, w] : travados)
                EXPECT_EQ(w->isEnabled(), caso.livre) << nome;
            EXPECT_EQ(impostos->MenuItem3->isEnabled(), caso.livre);
            // (the analysis lock disables every group box of the window, the other taxes' too)
            EXPECT_EQ(impostos->b_modifica_tributacao->isEnabled(), qstrcmp(caso.situacao, "O") != 0)
                << "a typed other tax opens";
        });
        duploCliqueNaNota(kNota4149);
    }
}

// Entering "I&tens" of an invoice without items, with GERAR_ITEM_ENTRADA 1, saves the header
// and generates the items of its delivered purchase orders (4151 delivers OC-2026-505: five
// gloves 1008); an invoice with items is left as it is.
TEST_F(EditorNaJanela, AbaItensGeraOsItensDasOrdensDaNotaSemItens)
{
    const double nota = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                      " WHERE codigo_empresa = 1 AND nota_entrada = 4151").toDouble();
    conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'A' WHERE sequencial_nota_entrada = :1", {nota});
    semItens(nota);
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        EXPECT_EQ(itensDaNota(nota), 0) << "another tab generates nothing";
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetItens"));
        EXPECT_EQ(itensDaNota(nota), 1);
        EXPECT_EQ(conn().scalar("SELECT codigo_material FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1",
                                {nota}).toInt(), 1008);
        EXPECT_EQ(controle<platform::ui::Grid>("view_ItensEntrada")->view()->model()->rowCount(), 1) << "the grid shows the new item";
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetItens"));
        EXPECT_EQ(itensDaNota(nota), 1) << "generated once";
    });
    duploCliqueNaNota(nota);
}

// A category that records the remittance each item returns shows the items' remittance column
// once "I&tens" is entered; another category does not.
TEST_F(EditorNaJanela, AbaItensMostraARemessaDaCategoriaQueARegistra)
{
    for (int registra : {1, 0}) {
        SCOPED_TRACE(registra);
        conn().execute("UPDATE korva_mat.categoria_nota_entrada SET realizar_apontamento_ret_rem = :1"
                       " WHERE sequencial_categoria_entrada = 1",
                       {registra});
        noEditor([&] {
            mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
            mudaAba(e().component<platform::ui::TabSheet>("TabSheetItens"));
            const platform::ui::GridColumn* remessa =
                controle<platform::ui::Grid>("view_ItensEntrada")->column(QStringLiteral("view_ItensEntradaNOTA_REMESSA"));
            ASSERT_NE(remessa, nullptr);
            EXPECT_EQ(remessa->visible, registra == 1);
        });
        duploCliqueNaNota(kNota4148);
    }
}

// Every entry into "I&tens" shows the items as stored (one removed elsewhere meanwhile is gone)
// and starts the item search afresh: first field, empty text.
TEST_F(EditorNaJanela, AbaItensLeOsItensDeNovoERecomecaAPesquisa)
{
    noEditor([&] {
        auto* grade = controle<platform::ui::Grid>("view_ItensEntrada");
        auto* campo = controle<QComboBox>("cbCampoPesq");
        auto* texto = controle<QLineEdit>("edtPesq");
        const int antes = grade->view()->model()->rowCount();
        ASSERT_EQ(antes, itensDaNota(kNota4148));
        campo->setCurrentIndex(1);
        texto->setText(QStringLiteral("LUVA"));
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        conn().execute("DELETE FROM korva_mat.item_entrada WHERE sequencial_item_entrada = (SELECT MAX(sequencial_item_entrada)"
                       " FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = :1)", {kNota4148});
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetItens"));
        EXPECT_EQ(grade->view()->model()->rowCount(), antes - 1);
        EXPECT_EQ(campo->currentIndex(), 0);
        EXPECT_TRUE(texto->text().isEmpty());
    });
    duploCliqueNaNota(kNota4148);
}

// Every tab change reads again where the distribution's accounts come from: an invoice that
// relates, meanwhile, an invoice with distribution rows (14, account 4203) opens only those.
TEST_F(EditorNaJanela, MudancaDeAbaLeOsDocumentosRelacionadosDeNovo)
{
    noEditor([&] {
        EXPECT_EQ(e().referenciada(), 0);
        conn().execute("INSERT INTO korva_mat.nota_entrada_documentos (id_nota_entrada_documentos, sequencial_nota_entrada,"
                       " nota_entrada_relacionada, tipo) VALUES (99001, :1, 14, 'E')", {kNota4148});
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        EXPECT_EQ(e().referenciada(), 1);
    });
    duploCliqueNaNota(kNota4148);
}

// Entering "Fin&anceiro" of a freight invoice under the cost system charges it where the goods
// it relates were charged: demo freight invoice 42 relates invoice 14 (account 4203).
TEST_F(EditorNaJanela, AbaFinanceiroDistribuiOFreteComoAsMercadorias)
{
    const double frete = 42;
    conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'A' WHERE sequencial_nota_entrada = :1", {frete});
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) - 3650");
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1", {frete});
    const double total = conn().scalar("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                                       {frete}).toDouble();
    ASSERT_GT(total, 0);
    const auto distribuido = [&] {
        auto st = conn().prepare("SELECT NVL(SUM(valor), 0), COUNT(*), MIN(codigo_empenho) FROM korva_mat.nota_entrada_custo"
                                 " WHERE sequencial_nota_entrada = :1");
        st->bind(0, frete);
        st->execute();
        st->next();
        return QString::number(st->value(0).toDouble(), 'f', 2) + u'/' + st->value(1).toString() + u'/'
               + st->value(2).toString();
    };
    noEditor([&] {
        EXPECT_EQ(distribuido(), QStringLiteral("0.00/0/")) << "nothing before the tab is entered";
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        EXPECT_TRUE(platform::ui::visibleFlag(e().component<platform::ui::GroupBox>("GrCusto")));
        EXPECT_EQ(distribuido(), QString::number(total, 'f', 2) + QStringLiteral("/1/4203"));
        EXPECT_EQ(controle<platform::ui::Grid>("view_DistribuicaoCusto")->view()->model()->rowCount(), 1) << "the grid shows the row";
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetItens"));
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        EXPECT_EQ(distribuido(), QString::number(total, 'f', 2) + QStringLiteral("/1/4203")) << "generated once";
        EXPECT_FALSE(conn().inTransaction());
    });
    duploCliqueNaNota(frete);
}

// Outside the cost system (its start date after the entry) the group stays hidden and nothing
// is generated.
TEST_F(EditorNaJanela, AbaFinanceiroForaDoSistemaDeCustoNaoGeraDistribuicao)
{
    const double frete = 42;
    conn().execute("UPDATE korva_mat.nota_entrada SET situacao = 'A' WHERE sequencial_nota_entrada = :1", {frete});
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) + 30");
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1", {frete});
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        EXPECT_FALSE(platform::ui::visibleFlag(e().component<platform::ui::GroupBox>("GrCusto")));
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1",
                                {frete}).toInt(), 0);
    });
    duploCliqueNaNota(frete);
}

// The divergence workflow is checked again at every tab change: a company that starts settling
// divergences by the workflow shows "Reabrir Divergências" as soon as the user changes tab.
TEST_F(EditorNaJanela, MudancaDeAbaConfereOWorkflowDeNovo)
{
    conn().execute("UPDATE korva_mat.nota_entrada_parametros SET forma_baixar_divergencia = 0 WHERE codigo_empresa = 1");
    noEditor([&] {
        EXPECT_FALSE(e().component<platform::ui::SpeedButton>("b_reabrir")->isVisible());
        conn().execute("UPDATE korva_mat.nota_entrada_parametros SET forma_baixar_divergencia = 1 WHERE codigo_empresa = 1");
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        EXPECT_TRUE(e().component<platform::ui::SpeedButton>("b_reabrir")->isVisible());
    });
    duploCliqueNaNota(kNota4148);
}

// The grids whose menus only click buttons carry their entries and keys on the grid itself,
// so that the same key on two grids of the window reaches the grid that has the focus.
TEST_F(EditorNaJanela, MenusDasGradesComSuasTeclas)
{
    struct Caso {
        const char* grade;
        std::vector<std::pair<const char*, QKeySequence>> entradas;
    };
    const Caso casos[] = {
        {"view_Titulo_Pagar",
         {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Modifica", QKeySequence(Qt::Key_Return)},
          {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"view_OutrosImpostos",
         {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Modifica", QKeySequence(Qt::Key_Return)},
          {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"view_Ordem_Compra", {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"grd_NotaEntradaInvoice", {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"view_BO",
         {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Modifica", QKeySequence()},
          {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"view_Tributacao", {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"view_DistribuicaoCusto",
         {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Modifica", QKeySequence(Qt::Key_Return)},
          {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
        {"view_OrdemAbastecimento",
         {{"Adiciona", QKeySequence(Qt::Key_Insert)}, {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}},
    };
    noEditor([&] {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.grade);
            QWidget* grade = controle<QWidget>(c.grade);
            ASSERT_NE(grade, nullptr);
            std::vector<std::pair<QString, QKeySequence>> achadas;
            for (QAction* a : grade->actions())
                achadas.emplace_back(a->text(), a->shortcut());
            ASSERT_EQ(achadas.size(), c.entradas.size());
            for (std::size_t i = 0; i < achadas.size(); ++i) {
                EXPECT_EQ(achadas[i].first, QString::fromLatin1(c.entradas[i].first));
                EXPECT_EQ(achadas[i].second, c.entradas[i].second);
            }
        }

    });
    duploCliqueNaNota(kNota4148);
}

// Insert in the tax grid adds a row typed by hand as the menu's "Adiciona" does: without an
// operation nature the window refuses it with its message.
// The tabs' row dialogs are built the first time each is used, once, not with the editor: the
// editor opened and shown on an invoice has none of them.
TEST_F(EditorNaJanela, DialogosDasAbasConstruidosNoPrimeiroUso)
{
    const auto janelas = [](const char* nome) {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == QLatin1String(nome);
        return n;
    };
    struct Caso {
        const char* nome;
        std::function<QWidget*(TF_Nota_Entrada_Detalhe_Novo&)> usa;
    };
    const Caso casos[] = {
        {"F_Nota_Entrada_Detalhe_Tributacao_Novo", [](TF_Nota_Entrada_Detalhe_Novo& e) -> QWidget* { return ImpostosNotaEntrada::De(e)->F_Tributacao.get(); }},
        {"F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo", [](TF_Nota_Entrada_Detalhe_Novo& e) -> QWidget* { return &*ImpostosNotaEntrada::De(e)->F_Outra_Tributacao; }},
        {"F_Nota_Entrada_Detalhe_Custo_Novo", [](TF_Nota_Entrada_Detalhe_Novo& e) -> QWidget* { return &AbaCustoNota::DoEditor(e)->Detalhe(); }},
        {"F_Nota_Entrada_Detalhe_Ordem_Novo", [](TF_Nota_Entrada_Detalhe_Novo& e) -> QWidget* { return &AbaOrdensNota::DoEditor(e)->Detalhe(); }},
    };
    bool mostrado = false;
    noEditor([&] {
        mostrado = true;
        EXPECT_EQ(ImpostosNotaEntrada::De(e())->F_Outra_Tributacao.construido(), nullptr);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            EXPECT_EQ(janelas(c.nome), 0) << "not built with the editor";
            QWidget* d = c.usa(e());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->objectName(), QLatin1String(c.nome));
            EXPECT_EQ(c.usa(e()), d) << "built once";
            EXPECT_EQ(janelas(c.nome), 1);
        }
    });
    duploCliqueNaNota(kNota4148);
    EXPECT_TRUE(mostrado);
}

TEST_F(EditorNaJanela, InsertNaGradeDeImpostosAdiciona)
{
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        QCoreApplication::processEvents();
        e().component<QComboBox>("Edit1")->setCurrentText(QString());
        QWidget* grade = controle<QWidget>("view_Tributacao");
        ASSERT_NE(grade, nullptr);
        ASSERT_TRUE(controle<QWidget>("b_adiciona_tributacao")->isEnabled());
        auto* vista = grade->findChild<QTableView*>();
        ASSERT_NE(vista, nullptr);
        vista->setFocus();
        QCoreApplication::processEvents();
        tui::dialogs().expect(MsgKind::Error, "Informe a Natureza de Operação!");
        QTest::keyClick(vista, Qt::Key_Insert);
        EXPECT_TRUE(tui::dialogs().allAnswered());
    });
    duploCliqueNaNota(kNota4148);
}

// The SEFAZ result line's timer runs only while the key's panel shows (a new NF-e of a
// company that checks keys), hides the line at its tick and stops when the window closes.
TEST_F(EditorNaJanela, TimerSefazComOPainelDaChaveEParaAoFechar)
{
    conn().execute("UPDATE korva_mat.nota_entrada_parametros SET consulta_chave_acesso_sefaz = 1");
    QTimer* timer = e().TimerSefaz();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 6000);
    EXPECT_FALSE(timer->isActive());
    bool mostrado = false;
    noEditor([&] {
        mostrado = true;
        platform::db::Dataset& h = *e().Cabecalho();
        h.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setAsString(QStringLiteral("55"));
        e().DBEdtModeloDocumentoExit();
        ASSERT_TRUE(platform::ui::visibleFlag(controle<QWidget>("PnConsultaChaveAcesso")));
        EXPECT_TRUE(timer->isActive());
        auto* linha = controle<QLabel>("LblResultadoSefaz");
        linha->setText(QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!"));
        QPalette p = linha->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        linha->setPalette(p);
        linha->setVisible(true);
        timer->setInterval(20);
        QTest::qWait(120);
        EXPECT_TRUE(linha->text().isEmpty());
        EXPECT_FALSE(platform::ui::visibleFlag(linha));
        EXPECT_NE(linha->palette().color(QPalette::WindowText), QColor(Qt::red));
        // A paper model: no panel, no timer.
        h.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setAsString(QStringLiteral("01"));
        e().DBEdtModeloDocumentoExit();
        EXPECT_FALSE(platform::ui::visibleFlag(controle<QWidget>("PnConsultaChaveAcesso")));
        EXPECT_FALSE(timer->isActive());
        h.fieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO")).setAsString(QStringLiteral("55"));
        e().DBEdtModeloDocumentoExit();
        EXPECT_TRUE(timer->isActive());
        e().setPerguntasAoFechar(false);
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(mostrado);
    EXPECT_FALSE(timer->isActive()) << "closing the editor stops the timer";
    e().setPerguntasAoFechar(true);

    // An invoice opened to change it (not a new one) never starts it.
    noEditor([&] {
        EXPECT_FALSE(platform::ui::visibleFlag(controle<QWidget>("PnConsultaChaveAcesso")));
        EXPECT_FALSE(timer->isActive());
    });
    duploCliqueNaNota(kNota4148);
}

// Every tab change hides the header's Panel13, whatever showed it.
TEST_F(EditorNaJanela, MudancaDeAbaEscondeOPainel13)
{
    noEditor([&] {
        auto* painel = controle<QWidget>("Panel13");
        ASSERT_NE(painel, nullptr);
        EXPECT_FALSE(painel->isVisible());
        painel->setVisible(true);
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetImpostos"));
        EXPECT_FALSE(painel->isVisible());
    });
    duploCliqueNaNota(kNota4148);
}

// "&Novo" of the editor on a stored invoice starts a new one in the same window: the company
// edit, grey while the stored invoice was shown, takes the window colour again.
TEST_F(EditorNaJanela, NovoDoEditorDevolveACorDaEmpresa)
{
    constexpr double kFechada = 4;   // 4109, closed: "&Novo" does not close it again
    noEditor([&] {
        EXPECT_NE(e().component<platform::ui::DBEdit>("DBEdit5")->palette().color(QPalette::Base), QColor(Qt::white));
        clica(e().B_Novo());
        EXPECT_EQ(q().state(), platform::db::DatasetState::Insert);
        EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit5")->palette().color(QPalette::Base), QColor(Qt::white));
        q().cancel();
    });
    duploCliqueNaNota(kFechada);
}

// "Imprimir nota" of a company that uses NF-e: an invoice whose category does not print
// invoices is told which category to mark; one whose category prints them has its NF-e text
// written by the NF-e export window (company 2's text emitter, supply entry 8801), which says
// where the file went.
TEST_F(EditorNaJanela, ImprimirNotaDeEmpresaComNFePelaCategoria)
{
    QTemporaryDir pasta;
    conn().execute("UPDATE korva_ven.parametros SET pasta_destino_nfe = :1 WHERE codigo_empresa = 2", {pasta.path()});
    conn().execute("BEGIN korva.pkg_korva.set_empresa(2); END;");
    const double entrada = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                         " WHERE codigo_empresa = 2 AND nota_entrada = 8801").toDouble();
    ASSERT_GT(entrada, 0);
    // the export's demo entry, listed as a typed invoice with its currency
    conn().execute("UPDATE korva_mat.nota_entrada SET codigo_indice = 1, origem = 'M' WHERE sequencial_nota_entrada = :1",
                   {entrada});
    const int categoria = conn().scalar("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                                        " WHERE sequencial_nota_entrada = :1", {entrada}).toInt();
    lista->setUtiliza_nfe(1);
    lista->setTipo_ambiente(1);
    const auto imprime = [&](int imprimeNota, MsgKind tipo, const QString& mensagem) {
        conn().execute("UPDATE korva_mat.categoria_nota_entrada SET imprime_nota_devolucao = :1"
                       " WHERE sequencial_categoria_entrada = :2", {imprimeNota, categoria});
        ASSERT_EQ(korva::test::abreSoANota(q(), entrada), 1);
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Impressao"), ModalResult::Ok);
        tui::dialogs().expect(tipo, mensagem).answer(ModalResult::Ok);
        ASSERT_TRUE(lista->component<ui::MenuItem>("ImprimirNota1")->isEnabled());
        lista->component<ui::MenuItem>("ImprimirNota1")->trigger();
    };
    imprime(0, MsgKind::Warning,
            QStringLiteral("Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de Categoria de nota de"
                           " entrada, codigo %1, deve ser marcada.").arg(categoria));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files).isEmpty());
    imprime(1, MsgKind::Information, QStringLiteral(" gerado com sucesso!\nSalvo em: ") + pasta.path());
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files).size(), 1);
    EXPECT_EQ(F_NFe, nullptr) << "the export window is released";
    conn().execute("BEGIN korva.pkg_korva.set_empresa(1); END;");
}

// "Imprimir nota" of a company on NF-e homologation, the whole road from the list: the print options
// come first, and the client chosen there (demo invoice 4148 has none) is saved with the
// invoice; then the installation's layout (imprime_nota_entrada, Velmora in the demo) prints it
// through the preview and marks it printed. Options cancelled print and mark nothing; an
// installation naming no known layout is told so and nothing is sent.
TEST_F(EditorNaJanela, ImprimirNotaDaListaPassaPelasOpcoesAteOFormulario)
{
    QTemporaryDir pasta;
    const double nota = conn().scalar("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                      " WHERE codigo_empresa = 1 AND nota_entrada = 4148").toDouble();
    ASSERT_GT(nota, 0);
    platform::textprint::TextPrinter& rd = impressao::ImpressoraDaLista(*lista);
    rd.setupHandler = [](platform::textprint::TextPrinter&) { return true; };
    int previews = 0;
    rd.previewHandler = [&](platform::textprint::TextPrinter& p) {
        ++previews;
        p.send();
    };
    const auto marca = [&] {
        return conn().scalar("SELECT NVL(uso_interno, '-') FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                             {nota}).toString();
    };
    const auto imprime = [&](const QString& arquivo, platform::ui::ScriptedModalRunner::Action opcoes) {
        rd.outputFile = pasta.filePath(arquivo);
        ASSERT_EQ(korva::test::abreSoANota(q(), nota), 1);
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Impressao"), std::move(opcoes));
        ASSERT_TRUE(lista->component<ui::MenuItem>("ImprimirNota1")->isEnabled());
        lista->component<ui::MenuItem>("ImprimirNota1")->trigger();
        EXPECT_TRUE(tui::modal().allAnswered());
    };

    imprime(QStringLiteral("cancelada.txt"), [](platform::ui::Form&) { return ModalResult::Cancel; });
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFile::exists(pasta.filePath("cancelada.txt")));
    EXPECT_EQ(marca(), QStringLiteral("-"));

    // Options confirmed without a client: the one refusal the print itself gives (the invoice
    // named by its number, what it lacks), before the NF-e step; nothing is shown or marked.
    tui::dialogs()
        .expect(MsgKind::Error, QStringLiteral("A nota de entrada 4148 (sequencial %1) não pode ser impressa: falta cliente."
                                               " Escolha o cliente nas opções de impressão.").arg(nota))
        .answer(ModalResult::Ok);
    imprime(QStringLiteral("sem_cliente.txt"), [](platform::ui::Form&) { return ModalResult::Ok; });
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_EQ(tui::dialogs().messages().size(), 1) << tui::dialogs().messages().join(u'|').toStdString();
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFile::exists(pasta.filePath("sem_cliente.txt")));
    EXPECT_EQ(marca(), QStringLiteral("-"));
    tui::dialogs().clear();

    // Company 1 uses NF-e in homologation: the category's NF-e refusal is shown, then the form prints.
    const auto avisoNFe = [&] {
        tui::dialogs()
            .expect(MsgKind::Warning, QStringLiteral("Não foi possível gerar o arquivo NF-e!\rA opção Imprime notas do cadastro de"
                                                     " Categoria de nota de entrada, codigo 1, deve ser marcada."))
            .answer(ModalResult::Ok);
    };
    avisoNFe();
    imprime(QStringLiteral("nota.txt"), [&](platform::ui::Form& f) {
        q().fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(290);
        dynamic_cast<TF_Nota_Entrada_Impressao&>(f).B_OKClick();
        return ModalResult::Ok;
    });
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(conn().scalar("SELECT codigo_cliente FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1", {nota}).toInt(),
              290) << "the client chosen in the options is saved";
    QFile impresso(pasta.filePath("nota.txt"));
    ASSERT_TRUE(impresso.open(QIODevice::ReadOnly));
    EXPECT_TRUE(impresso.readAll().contains("AGROPECUARIA BOA ESPERANCA")) << "the chosen client is on the form";
    EXPECT_EQ(marca(), QStringLiteral("I"));

    conn().execute("UPDATE korva.config_korva SET imprime_nota_entrada = 'ex_imprime_nota_inexistente'");
    // An installation naming no known layout: that refusal alone, before the NF-e step.
    tui::dialogs().expect(MsgKind::Error, impressao::MensagemImpressaoIndisponivel).answer(ModalResult::Ok);
    imprime(QStringLiteral("sem_leiaute.txt"), [](platform::ui::Form&) { return ModalResult::Ok; });
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(QFile::exists(pasta.filePath("sem_leiaute.txt")));
}

// ---------------------------------------------------------------- show steps

// The list's "Impressão" submenu holds the invoice's own prints; the document-model printer
// is reached only by the window-less calls of its callers.
TEST_F(EditorNaJanela, MenuImpressaoTemSoAsImpressoesDaNota)
{
    auto* menu = lista->findChild<QMenu*>(QStringLiteral("mnImpressao"));
    ASSERT_NE(menu, nullptr);
    QStringList itens;
    for (QAction* a : menu->actions())
        itens << a->text();
    EXPECT_EQ(itens, (QStringList{QStringLiteral("Imprimir nota"), QStringLiteral("Recibo de materiais"),
                                  QStringLiteral("Nota de entrada")}));
}

// A new invoice under the cost system gets no titles before its value is distributed: the
// title buttons and their menu items are off when the window shows it.

TEST_F(EditorNaJanela, NotaNovaComSistemaDeCustoSemBotoesDeTitulos)
{
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) - 30");
    bool mostrado = false;
    noEditor([&] {
        mostrado = true;
        EXPECT_TRUE(platform::ui::visibleFlag(e().component<platform::ui::GroupBox>("GrCusto")));
        for (const char* nome : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento"})
            EXPECT_FALSE(controle<QWidget>(nome)->isEnabled()) << nome;
        for (const char* nome : {"Adiciona2", "Modifica2", "Exclui2"})
            EXPECT_FALSE(controle<QAction>(nome)->isEnabled()) << nome;
    });
    clica(lista->B_Novo);
    EXPECT_TRUE(mostrado);
}

// The document number and the complement number take their places and tab order by the
// setting DOCUMENTO_NOTA_ENTRADA: the one shown first is reached first from the number.
TEST_F(EditorNaJanela, DocumentoEComplementoPelaConfiguracao)
{
    struct Caso {
        int documento;
        bool documentoVisivel;
        bool rotuloVisivel;
        const char* depoisDoNumero;
    };
    const Caso casos[] = {{1, true, true, "DBEdit25"}, {0, false, false, "DBEdit30"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento);
        conn().execute("UPDATE korva.config_korva SET visualiza_numero_complemento = 1, documento_nota_entrada = :1",
                       {c.documento});
        noEditor([&] {
            EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit25")->isVisible(), c.documentoVisivel);
            EXPECT_TRUE(e().component<platform::ui::DBEdit>("DBEdit30")->isVisible());
            EXPECT_EQ(e().component<platform::ui::Label>("Label29")->isVisible(), c.rotuloVisivel);
            EXPECT_EQ(e().component<platform::ui::DBEdit>("DBEdit4")->nextInFocusChain()->objectName(), QString::fromLatin1(c.depoisDoNumero));
            const QWidget* primeiro = e().findChild<QWidget*>(QString::fromLatin1(c.depoisDoNumero));
            const QWidget* segundo = c.documento == 1 ? static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit30")) : static_cast<QWidget*>(e().component<platform::ui::DBEdit>("DBEdit25"));
            if (segundo->isVisible()) {
                EXPECT_LT(primeiro->x(), segundo->x()) << "the first one stands nearer the number";
            }
        });
        duploCliqueNaNota(kNota4148);
    }
}

// Return invoice 11 (4130) of category 4 asks for occurrence bulletins: its products value
// comes from the bulletins, so entering the edit without one starts it at 0, and with one
// linked the edit refuses.
TEST_F(EditorNaJanela, ValorProdutosDeCategoriaDeBoletimVemDosBoletins)
{
    const auto produtos = [&] { return q().fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat(); };
    noEditor([&] {
        const double original = produtos();
        ASSERT_GT(original, 0);
        e().component<platform::ui::DBEdit>("DBEdit7")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(produtos(), 0);
        q().fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(original);
    });
    duploCliqueNaNota(11);
    conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 11 WHERE id_boletim_ocorrencia_dev = 301");
    noEditor([&] {
        const double antes = produtos();
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim"
                                                               " de Ocorrencia vinculado na Nota de Entrada "));
        // The window shown a second time offscreen has no active focus: the edit's enter runs
        // as the focus would run it.
        EXPECT_THROW(e().DBEdit7Enter(), platform::db::Abort);
        EXPECT_EQ(produtos(), antes);
    });
    duploCliqueNaNota(11);
}

// Entering the total recomputes it from its parts: an expense typed without leaving its edit
// shows in the total as soon as the user reaches it.
TEST_F(EditorNaJanela, EntrarNoTotalRecalculaONaHora)
{
    noEditor([&] {
        platform::db::Field& despesas = q().fieldByName(QStringLiteral("DESPESAS_ACESSORIAS"));
        const double total = q().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat();
        despesas.setAsFloat(despesas.asFloat() + 10);
        e().component<platform::ui::DBEdit>("DBEdit10")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_NEAR(q().fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), total + 10, 0.001);
        q().cancel();
        q().edit();
    });
    duploCliqueNaNota(kNota4148);
}

// Leaving the currency edit names the currency typed; a code of no currency names none.
TEST_F(EditorNaJanela, MoedaDigitadaMostraSuaDescricao)
{
    noEditor([&] {
        const auto descricao = [&] { return q().fieldByName(QStringLiteral("DESCRICAO_INDICE")).value(); };
        for (const int codigo : {2, 999}) {
            SCOPED_TRACE(codigo);
            q().fieldByName(QStringLiteral("CODIGO_INDICE")).setAsFloat(codigo);
            e().DBEdit31Exit();
            const QVariant esperada = conn().scalar("SELECT descricao FROM korva_fin.indice WHERE codigo_indice = :1", {codigo});
            EXPECT_EQ(descricao().toString(), esperada.toString());
            EXPECT_EQ(platform::db::isNull(descricao()), codigo == 999);
        }
        q().cancel();
        q().edit();
    });
    duploCliqueNaNota(kNota4148);
}

// A return whose occurrence bulletin is linked and that the company prints keeps the entry and
// issue dates the bulletin gave: entering either warns and leaves it read only; an invoice the
// company does not print keeps the dates as the identity lock has them.
TEST_F(EditorNaJanela, DatasDaDevolucaoComBoletimFicamComoOBoletimDeu)
{
    conn().execute("UPDATE korva_ven.boletim_ocorrencia_dev SET sequencial_nota_entrada = 11 WHERE id_boletim_ocorrencia_dev = 301");
    const int categoria = conn().scalar("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                                        " WHERE sequencial_nota_entrada = 11").toInt();
    conn().execute("UPDATE korva_mat.categoria_nota_entrada SET imprime_nota_devolucao = 1"
                   " WHERE sequencial_categoria_entrada = :1", {categoria});
    noEditor([&] {
        const std::pair<platform::ui::DBDateEdit*, const char*> datas[] = {{e().component<platform::ui::DBDateEdit>("DBDateEdit1"), "Data de Entrada"},
                                                                           {e().component<platform::ui::DBDateEdit>("dbDataEmissao"), "Data de Emissão"}};
        for (const auto& [edit, nome] : datas) {
            SCOPED_TRACE(nome);
            tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não é possível alterar a \"%1\", pois existe Boletim de"
                                                                   " Ocorrencia vinculado na Nota de Entrada ")
                                                        .arg(QString::fromUtf8(nome)));
            edit == e().component<platform::ui::DBDateEdit>("DBDateEdit1") ? e().DBDateEdit1Enter() : e().dbDataEmissaoEnter();
            EXPECT_TRUE(edit->isReadOnly());
        }
    });
    duploCliqueNaNota(11);
    conn().execute("UPDATE korva_mat.categoria_nota_entrada SET imprime_nota_devolucao = 0"
                   " WHERE sequencial_categoria_entrada = :1", {categoria});
    noEditor([&] {
        e().dbDataEmissaoEnter();   // no warning
        EXPECT_EQ(e().component<platform::ui::DBDateEdit>("dbDataEmissao")->isReadOnly(), !e().component<platform::ui::DBDateEdit>("dbDataEmissao")->isEnabled());
    });
    duploCliqueNaNota(11);
}

// ---------------------------------------------------------------- expense contract

// Demo contract 1 of supplier 101 ("FORNECIMENTO ANUAL DE BOVINOS") has instalment 2026/03,
// paid by invoice 9 (4124); the case adds 2026/04, free; contract 4 has no open instalment. Invoice 4148
// of the same supplier, on the expense-contract category 8, picks the contract and its free
// instalment with F3, as the user does.
TEST_F(EditorNaJanela, ContratoDespesaEscolheContratoEParcelaPelasPesquisas)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 8 WHERE sequencial_nota_entrada = :1",
                   {kNota4148});
    conn().execute("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_fornecedor,"
                   " id_contrato, numero_titulo, data_emissao, data_vencimento, valor) VALUES (korva_fin.sq_titulo_pagar.NEXTVAL,"
                   " 1, 101, 1, '2026/04', TRUNC(SYSDATE), TRUNC(SYSDATE) + 60, 1250)");
    noEditor([&] {
        auto* grupo = e().component<platform::ui::GroupBox>("grbContratoDespesas");
        ASSERT_TRUE(grupo->isVisible());
        EXPECT_EQ(grupo->title(), QStringLiteral("Contrato Despesas"));
        auto* contrato = controle<QWidget>("edtContrato");
        auto* parcela = controle<QWidget>("edtParcela");
        QStringList contratos, parcelas;
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal&>(f);
            for (d.Query().first(); !d.Query().eof(); d.Query().next())
                contratos << d.Query().field(0).asString() + u' ' + d.Query().field(4).asString();
            EXPECT_TRUE(d.Query().locate(QStringLiteral("Contrato"), 1));
            return ModalResult::Ok;
        });
        contrato->setFocus();
        QTest::keyClick(contrato, Qt::Key_F3);
        EXPECT_EQ(contratos, QStringList{QStringLiteral("1 1.250,00")}) << "only contracts with something to pay";
        EXPECT_EQ(q().fieldByName(QStringLiteral("ID_CONTRATO")).asInteger(), 1);
        EXPECT_EQ(q().fieldByName(QStringLiteral("DESCRICAO_CONTRATO")).asString(), QStringLiteral("FORNECIMENTO ANUAL DE BOVINOS"));
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal&>(f);
            for (d.Query().first(); !d.Query().eof(); d.Query().next())
                parcelas << d.Query().field(1).asString();
            d.Query().first();
            return ModalResult::Ok;
        });
        parcela->setFocus();
        QTest::keyClick(parcela, Qt::Key_F3);
        EXPECT_EQ(parcelas, QStringList{QStringLiteral("2026/04")});
        EXPECT_EQ(q().fieldByName(QStringLiteral("NUMERO_TITULO")).asString(), QStringLiteral("2026/04"));
        EXPECT_EQ(q().fieldByName(QStringLiteral("VALOR_TITULO")).asFloat(), 1250);
        EXPECT_EQ(q().fieldByName(QStringLiteral("VENCIMENTO_PARCELA")).asDateTime().date(), QDate::currentDate().addDays(60));
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Dados alterados")).answer(ModalResult::No);
    });
    duploCliqueNaNota(kNota4148);
}

// The group's refusals, each with its message, the row left as the message says.
TEST_F(EditorNaJanela, ContratoDespesaRecusasComSuasMensagens)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET sequencial_categoria_entrada = 8, id_contrato = NULL,"
                   " sequencial_titulo_pagar = NULL, vencimento_parcela = NULL WHERE sequencial_nota_entrada = 9");
    // Invoice 9 has items: its identity edits are locked, the group's edits are not.
    noEditor([&] {
        platform::db::Field& idContrato = q().fieldByName(QStringLiteral("ID_CONTRATO"));
        auto* contrato = controle<QWidget>("edtContrato");
        auto* vencimento = controle<QWidget>("edtDataVencimento");
        // The instalment search needs a contract.
        const qsizetype janelas = tui::modal().shown().size();
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("É necessário informar o contrato antes de pesquisar a parcela!"));
        clica(controle<QWidget>("btnParcela"));
        EXPECT_EQ(tui::modal().shown().size(), janelas) << "no search without a contract";
        // A typed instalment number is checked against the contract.
        auto* parcela = controle<QWidget>("edtParcela");
        parcela->setFocus();
        tui::typeText(parcela, QStringLiteral("2026/04"));
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("É necessário informar o contrato!"));
        vencimento->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(q().fieldByName(QStringLiteral("NUMERO_TITULO")).isNull());
        // A contract typed for an invoice without a supplier.
        q().fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).clear();
        contrato->setFocus();
        tui::typeText(contrato, QStringLiteral("1"));
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("É necessário informar o fornecedor!"));
        vencimento->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(idContrato.isNull());
        // An instalment due before the entry.
        q().fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsInteger(101);
        vencimento->setFocus();
        tui::typeText(vencimento, q().fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().date().addDays(-1)
                                      .toString(QStringLiteral("dd/MM/yyyy")));
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("Atenção! A data de entrada da nota não pode ser maior que a data"
                                                             " de vencimento da parcela do título do contrato!"));
        contrato->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(vencimento->hasFocus()) << "the exit is refused";
        vencimento->setFocus();
        tui::typeText(vencimento, q().fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().date().addDays(5)
                                      .toString(QStringLiteral("dd/MM/yyyy")));
        contrato->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(contrato->hasFocus()) << "a due date after the entry passes";
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Dados alterados")).answer(ModalResult::No);
    });
    duploCliqueNaNota(9);
}

// ---------------------------------------------------------------- distribution table

// The distribution-table row of "Fin&anceiro": F3 picks the table, its description shows, and
// "Incluir" splits what is left of the invoice by it after the question (demo table 1,
// "MANUTENCAO 60/40": cost objects 10 and 11).
TEST_F(EditorNaJanela, TabelaDeRateioIncluiADistribuicaoDaNota)
{
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) - 3650");
    conn().execute("DELETE FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1", {kNota4148});
    const double total = conn().scalar("SELECT valor_total FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1",
                                       {kNota4148}).toDouble();
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        auto* tabela = controle<QLineEdit>("Edit2");
        tui::modal().when(QStringLiteral("F_PesquisaGlobal"), [&](platform::ui::Form& f) {
            auto& d = static_cast<TF_PesquisaGlobal&>(f);
            EXPECT_TRUE(d.Query().locate(QStringLiteral("Tabela"), 1));
            return ModalResult::Ok;
        });
        tabela->setFocus();
        QTest::keyClick(tabela, Qt::Key_F3);
        EXPECT_EQ(tabela->text(), QStringLiteral("1"));
        EXPECT_EQ(controle<QLabel>("lbDescricaoTabelaRateio")->text(), QStringLiteral("MANUTENCAO 60/40"));
        // No: nothing is written.
        tui::dialogs()
            .expect(MsgKind::Confirmation,
                    QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela MANUTENCAO 60/40?"))
            .answer(ModalResult::No);
        clica(controle<QWidget>("SpeedButton3"));
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1",
                                {kNota4148}).toInt(), 0);
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("MANUTENCAO 60/40")).answer(ModalResult::Yes);
        clica(controle<QWidget>("SpeedButton3"));
        EXPECT_EQ(conn().scalar("SELECT LISTAGG(codigo_objeto_custo || ':' || valor, ' ') WITHIN GROUP (ORDER BY codigo_objeto_custo)"
                                " FROM korva_mat.nota_entrada_custo WHERE sequencial_nota_entrada = :1",
                                {kNota4148}).toString(),
                  QStringLiteral("10:%1 11:%2").arg(QString::number(std::round(total * 60) / 100),
                                                     QString::number(total - std::round(total * 60) / 100)));
        EXPECT_EQ(controle<platform::ui::Grid>("view_DistribuicaoCusto")->view()->model()->rowCount(), 2);
        EXPECT_FALSE(conn().inTransaction());
    });
    duploCliqueNaNota(kNota4148);
}

// The distribution by table waits for the cost system's start date.
TEST_F(EditorNaJanela, TabelaDeRateioAntesDoSistemaDeCustoRecusada)
{
    conn().execute("UPDATE korva.config_korva SET data_sistema_custo_ne = TRUNC(SYSDATE) + 30");
    noEditor([&] {
        auto* tabela = controle<QLineEdit>("Edit2");
        tabela->setText(QStringLiteral("1"));
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!"));
        clica(controle<QWidget>("SpeedButton3"));
    });
    duploCliqueNaNota(kNota4148);
}

// The title grid's keys act on the title grid: Enter opens the current title for change
// (through the payable-title windows) only when "Modifica" is enabled.
TEST_F(EditorNaJanela, EnterNaGradeDeTitulosModifica)
{
    conn().execute("UPDATE korva_mat.nota_entrada SET origem = 'R' WHERE sequencial_nota_entrada = 12");
    noEditor([&] {
        mudaAba(e().component<platform::ui::TabSheet>("TabSheetCusto"));
        auto* grade = controle<QWidget>("view_Titulo_Pagar");
        auto* modifica = controle<QAction>("Modifica2");
        EXPECT_EQ(modifica->shortcut(), QKeySequence(Qt::Key_Return));
        EXPECT_FALSE(modifica->isEnabled()) << "origin 'R' keeps the titles as they came";
        const qsizetype janelas = tui::modal().shown().size();
        grade->setFocus();
        QTest::keyClick(grade, Qt::Key_Return);
        EXPECT_EQ(tui::modal().shown().size(), janelas) << "no title window opens";
    });
    duploCliqueNaNota(12);
}

} // namespace

// A 1366×768 screen (a panel takes 40 pixels), at the toolkit's own font and at the 11- and
// 12-point fonts desktops give: the list on each of its tabs and the editor on each of its
// tabs, with a long supplier name and the transport row of a freight category, keep their
// smallest size inside it, with no scroll area that would move sideways under the user's
// click, and no caption of the header cut.
TEST_F(EditorNaJanela, ListaEEditorCabemNumaTelaDe1366)
{
    const QRect tela(0, 0, 1366, 728);
    platform::ui::Form::setScreenAreaOverride(tela);
    const QFont fonteDoToolkit = QApplication::font();
    struct Volta {
        QFont fonte;
        ~Volta()
        {
            platform::ui::Form::setScreenAreaOverride(QRect());
            QApplication::setFont(fonte);
        }
    } volta{fonteDoToolkit};
    const QSize cabe = tela.size() - QSize(8, 32);   // title bar and borders
    // The editor is taller than the screen and scrolls up and down; nothing scrolls sideways.
    auto confere = [&](platform::ui::Form& j, const QString& onde, bool rolaParaBaixo) {
        // The editor opens maximised: the window manager gives it the screen's area (the
        // offscreen platform does not).
        if (j.windowState() & Qt::WindowMaximized)
            j.resize(cabe);
        QCoreApplication::processEvents();
        const QSize m = j.minimumSizeHint();
        QScrollArea* rolagem = j.contentScrollArea();
        if (!rolaParaBaixo) {
            EXPECT_LE(m.width(), cabe.width()) << onde.toStdString();
            EXPECT_LE(m.height(), cabe.height()) << onde.toStdString();
            EXPECT_EQ(rolagem, nullptr) << onde.toStdString() << " scrolls";
        } else if (rolagem) {
            EXPECT_EQ(rolagem->horizontalScrollBar()->maximum(), 0) << onde.toStdString() << " scrolls sideways";
        } else {
            EXPECT_LE(m.width(), cabe.width()) << onde.toStdString();
        }
        EXPECT_LE(j.frameGeometry().width(), tela.width()) << onde.toStdString();
        // Every caption of a field shows whole (a one-line label as wide as its text).
        for (QLabel* l : j.findChildren<QLabel*>()) {
            if (!l->isVisibleTo(&j) || l->wordWrap() || dynamic_cast<platform::ui::DBText*>(l) || l->text().isEmpty()
                || qobject_cast<QWidget*>(l->parent()) == nullptr || !qobject_cast<QGridLayout*>(l->parentWidget()->layout()))
                continue;
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << onde.toStdString() << ": caption \""
                                                                               << l->text().toStdString() << "\" cut";
        }
    };
    auto* abas = lista->component<platform::ui::PageControl>("pgPrincipal");

    // A new invoice of a freight category shows the transport row below the tabs.
    conn().execute("INSERT INTO korva_mat.modalidade_transporte (id_modalidade_transporte, codigo_modalidade_transporte,"
                   " descricao, utiliza_placa) VALUES (91, '9', 'RODOVIARIO FRACIONADO DE CARGAS REFRIGERADAS', 1)");
    conn().execute("UPDATE korva_mat.categoria_nota_entrada SET tipo_frete = 'C', id_modalidade_transporte = 91"
                   " WHERE sequencial_categoria_entrada = 3");
    conn().execute("UPDATE korva_mat.fornecedor SET razao_social = 'AGROPECUARIA E COMERCIO DE INSUMOS BOA ESPERANCA DO PANTANAL SUL LTDA'"
                   " WHERE codigo_fornecedor = 101");
    for (const double pontos : {0.0, 11.0, 12.0}) {
        QFont fonte = fonteDoToolkit;
        if (pontos > 0)
            fonte.setPointSizeF(pontos);
        QApplication::setFont(fonte);
        const QString aFonte = QStringLiteral(" (font %1 pt)").arg(fonte.pointSizeF());
        for (int i = 0; i < abas->pageCount(); ++i) {
            QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(i).center());
            confere(*lista, QStringLiteral("list, tab ") + abas->page(i)->caption() + aFonte, false);
        }
        QTest::mouseClick(abas->tabBar(), Qt::LeftButton, {}, abas->tabBar()->tabRect(0).center());
        QCoreApplication::processEvents();

        bool visto = false;
        tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
            f.showForm();
            QCoreApplication::processEvents();
            q().fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(3);
            e().DBEdit28Exit();
            QCoreApplication::processEvents();
            visto = e().component<platform::ui::TabSheet>("tbsTransporte")->tabVisible();
            confere(e(), QStringLiteral("editor with the transport row") + aFonte, true);
            q().cancel();
            f.closeForm();
            return ModalResult::Cancel;
        });
        clica(lista->B_Novo);
        EXPECT_TRUE(visto) << "the transport row is shown";

        visto = false;
        noEditor([&] {
            visto = true;
            auto* pc = e().component<platform::ui::PageControl>("PageControl1");
            for (int i = 0; i < pc->pageCount(); ++i)
                if (pc->page(i)->tabVisible()) {
                    mudaAba(pc->page(i));
                    confere(e(), QStringLiteral("editor, tab ") + pc->page(i)->caption() + aFonte, true);
                }
        });
        duploCliqueNaNota(kNota4148);
        EXPECT_TRUE(visto);
    }
}

// "Novo" in the editor saves the invoice open and starts a new one; "Sair" with nothing typed
// into the new one closes without a question and saves nothing more.
TEST_F(EditorNaJanela, SairDepoisDoNovoDoEditorSemDigitarNaoPergunta)
{
    semItens(9);
    conn().execute("UPDATE korva_mat.nota_entrada SET chave_acesso_nfe = NULL, id_modelo_documento_efd = 3, data_baixa_divergencia = TRUNC(SYSDATE)"
                   " WHERE sequencial_nota_entrada = 9");
    bool visto = false;
    qint64 depoisDoNovo = -1;
    noEditor([&] {
        clica(e().B_Novo());
        QCoreApplication::processEvents();
        visto = q().state() == platform::db::DatasetState::Insert;
        depoisDoNovo = conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toLongLong();
        clica(e().B_Sair());   // an unscripted "Dados alterados" fails the case
        QCoreApplication::processEvents();
        EXPECT_FALSE(e().isVisible()) << "Sair closes";
    });
    duploCliqueNaNota(9);
    EXPECT_TRUE(visto) << "Novo starts a new invoice";
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM korva_mat.nota_entrada").toLongLong(), depoisDoNovo);
}

// Tab from the category of a new invoice goes on to the supplier's code, the next field the
// user fills (the model in between is filled by the category).
TEST_F(EditorNaJanela, TabDaCategoriaVaiAoCodigoDoFornecedor)
{
    QString depois;
    tui::modal().when(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](platform::ui::Form& f) {
        tui::showActive(&f);
        auto* categoria = e().component<platform::ui::DBEdit>("DBEdit28");
        categoria->setFocus();
        categoria->selectAll();
        tui::typeText(categoria, QStringLiteral("1"));
        QTest::keyClick(categoria, Qt::Key_Tab);
        QCoreApplication::processEvents();
        depois = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        q().cancel();
        f.closeForm();
        return ModalResult::Cancel;
    });
    clica(lista->B_Novo);
    EXPECT_EQ(depois, QStringLiteral("DBEdit1"));
}

// The document model's exit on a new invoice: leaving a transport model for another model
// hides the transport tab and clears its freight type and modality, leaving a model that is
// no transport one clears nothing; an energy model takes the company's connection type and
// voltage group when none is chosen and keeps a chosen one, any other model zeroes them; an
// unknown model is refused. A category whose default model is 55 gives the species "NFe".
TEST_F(EditorNaJanela, ModeloDoDocumentoDecideTransporteEnergiaEEspecie)
{
    const QString categoria55 = conn().scalar(
        "SELECT MIN(c.sequencial_categoria_entrada) FROM korva_mat.categoria_nota_entrada c"
        "  JOIN korva_fis.modelo_documento_efd m ON m.id_modelo_documento_efd = c.id_modelo_documento_efd"
        " WHERE m.codigo_modelo_documento = '55' AND c.ativa = 1 AND NVL(c.devolucao, 0) = 0"
        "   AND NVL(c.nfe_produtor_rural, 0) = 0 AND NVL(c.imprime_nota_devolucao, 0) = 0").toString();
    ASSERT_FALSE(categoria55.isEmpty());
    struct Passo {
        const char* modelo;
        bool comFrete;          // freight type and modality typed before the exit
        QVariant ligacao;       // connection type before the exit (invalid: as it is)
        bool transporte;        // the transport tab after it
        bool freteLimpo;
        bool energia;
        int ligacaoDepois, tensaoDepois;
    };
    const Passo passos[] = {
        {"57", false, QVariant(), true, false, false, 0, 0},
        {"55", true, QVariant(), false, true, false, 0, 0},
        {"01", true, QVariant(), false, false, false, 0, 0},
        {"55", false, QVariant(), false, false, false, 0, 0},
        {"06", false, 0, false, false, true, 1, 1},
        {"06", false, 2, false, false, true, 2, 1},
        {"55", false, QVariant(), false, false, false, 0, 0},
    };
    bool feito = false;
    noEditor([&] {
        platform::db::Dataset& h = *e().Cabecalho();
        auto campo = [&](const char* c) -> platform::db::Field& { return h.fieldByName(QString::fromLatin1(c)); };
        campo("SEQUENCIAL_CATEGORIA_ENTRADA").setAsString(categoria55);
        e().DBEdit28Exit();
        EXPECT_EQ(campo("CODIGO_MODELO_DOCUMENTO").asString(), QStringLiteral("55"));
        EXPECT_EQ(campo("ESPECIE").asString(), QStringLiteral("NFe"));
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.modelo);
            if (p.comFrete) {
                campo("TIPO_FRETE").setAsString(QStringLiteral("C"));
                campo("CODIGO_MODALIDADE_TRANSPORTE").setAsString(QStringLiteral("1"));
                campo("DESCRICAO_MODALIDADE_TRANSP").setAsString(QStringLiteral("RODOVIARIO"));
            }
            if (p.ligacao.isValid())
                campo("CODIGO_TIPO_LIGACAO").setValue(p.ligacao);
            campo("CODIGO_MODELO_DOCUMENTO").setAsString(QString::fromLatin1(p.modelo));
            e().DBEdtModeloDocumentoExit();
            EXPECT_FALSE(campo("DESCRICAO_MODELO_DOCUMENTO").asString().isEmpty());
            EXPECT_EQ(e().component<platform::ui::TabSheet>("tbsTransporte")->tabVisible(), p.transporte);
            if (p.comFrete) {
                EXPECT_EQ(campo("TIPO_FRETE").isNull(), p.freteLimpo);
                EXPECT_EQ(campo("CODIGO_MODALIDADE_TRANSPORTE").isNull(), p.freteLimpo);
                EXPECT_EQ(campo("DESCRICAO_MODALIDADE_TRANSP").isNull(), p.freteLimpo);
            }
            EXPECT_EQ(e().component<platform::ui::TabSheet>("tbsEnergia")->tabVisible(), p.energia);
            EXPECT_EQ(campo("CODIGO_TIPO_LIGACAO").asInteger(), p.ligacaoDepois);
            EXPECT_EQ(campo("CODIGO_GRUPO_TENSAO").asInteger(), p.tensaoDepois);
        }
        // An unknown model typed and left is refused: neither description nor key, and the
        // focus stays in the model's edit.
        auto* modelo = e().component<platform::ui::DBEdit>("DBEdtModeloDocumento");
        ASSERT_NE(modelo, nullptr);
        tui::showActive(&e());
        // the focus moves that leaving the category asked for happen first
        modelo->setFocus();
        QCoreApplication::processEvents();
        modelo->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(modelo->hasFocus());
        modelo->selectAll();
        tui::typeText(modelo, QStringLiteral("99"));
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Modelo do Documento inválido ou não cadastrado!"));
        QTest::keyClick(modelo, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ(campo("CODIGO_MODELO_DOCUMENTO").asString(), QStringLiteral("99"));
        EXPECT_TRUE(campo("DESCRICAO_MODELO_DOCUMENTO").asString().isEmpty());
        EXPECT_TRUE(campo("ID_MODELO_DOCUMENTO_EFD").isNull());
        EXPECT_TRUE(modelo->hasFocus());
        // a known model again lets the user leave (and the editor close)
        modelo->selectAll();
        tui::typeText(modelo, QStringLiteral("55"));
        e().component<platform::ui::DBEdit>("DBEdit3")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(campo("ID_MODELO_DOCUMENTO_EFD").isNull(), false);
        feito = true;
        e().setPerguntasAoFechar(false);
    });
    clica(lista->B_Novo);
    e().setPerguntasAoFechar(true);
    EXPECT_TRUE(feito);
}

// A category of the fixed-asset ICMS credit locks the invoice's values at 0 and the title
// buttons; a category without it frees the values (the zeros stay) and the title buttons.
TEST_F(EditorNaJanela, CategoriaDoCreditoDoAtivoTravaValoresEBotoesDosTitulos)
{
    struct Passo {
        const char* categoria;
        bool livre;
    };
    const Passo passos[] = {{"7", false}, {"1", true}};
    bool feito = false;
    noEditor([&] {
        platform::db::Dataset& h = *e().Cabecalho();
        h.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(150);
        h.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(150);
        for (const Passo& p : passos) {
            SCOPED_TRACE(p.categoria);
            h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsString(QString::fromLatin1(p.categoria));
            e().DBEdit28Exit();
            for (const char* c : {"TOTAL_PRODUTOS", "VALOR_TOTAL"})
                EXPECT_EQ(h.fieldByName(QString::fromLatin1(c)).asFloat(), 0) << c;
            for (const char* nome : {"DBEdit7", "DBEdit8", "DBEdit9", "DBEdit29", "DBEdit10"})
                EXPECT_EQ(platform::ui::enabledFlag(controle<QWidget>(nome)), p.livre) << nome;
            for (const char* nome : {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento"})
                EXPECT_EQ(controle<QWidget>(nome)->isEnabled(), p.livre) << nome;
            EXPECT_TRUE(controle<QWidget>("view_Titulo_Pagar")->isEnabled());
        }
        feito = true;
        e().setPerguntasAoFechar(false);
    });
    clica(lista->B_Novo);
    e().setPerguntasAoFechar(true);
    EXPECT_TRUE(feito);
}

// A freight category shows the destination state as a choice among the states (and none);
// a category that is no freight one hides it and clears the state.
TEST_F(EditorNaJanela, EstadoDeDestinoDoFreteEscolhidoEntreOsEstados)
{
    const QString frete = conn().scalar("SELECT MIN(sequencial_categoria_entrada) FROM korva_mat.categoria_nota_entrada"
                                        " WHERE eh_frete = 1 AND ativa = 1").toString();
    ASSERT_FALSE(frete.isEmpty());
    const QStringList estados = QStringList{QString()}
                                + conn().scalar("SELECT LISTAGG(uf, ',') WITHIN GROUP (ORDER BY uf) FROM korva_mat.estado")
                                      .toString()
                                      .split(u',');
    bool feito = false;
    noEditor([&] {
        platform::db::Dataset& h = *e().Cabecalho();
        h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsString(frete);
        e().DBEdit28Exit();
        auto* uf = controle<QComboBox>("DBComboUFDestino");
        ASSERT_NE(uf, nullptr);
        EXPECT_TRUE(platform::ui::visibleFlag(uf));
        QStringList itens;
        for (int i = 0; i < uf->count(); ++i) itens << uf->itemText(i);
        EXPECT_EQ(itens, estados);
        const int ms = uf->findText(QStringLiteral("MS"));
        ASSERT_GT(ms, 0);
        uf->setCurrentIndex(ms);
        emit uf->activated(ms);
        EXPECT_EQ(h.fieldByName(QStringLiteral("UF_DESTINO")).asString(), QStringLiteral("MS"));
        h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsString(QStringLiteral("1"));
        e().DBEdit28Exit();
        EXPECT_FALSE(platform::ui::visibleFlag(uf));
        EXPECT_TRUE(h.fieldByName(QStringLiteral("UF_DESTINO")).isNull());
        feito = true;
        e().setPerguntasAoFechar(false);
    });
    clica(lista->B_Novo);
    e().setPerguntasAoFechar(true);
    EXPECT_TRUE(feito);
}
