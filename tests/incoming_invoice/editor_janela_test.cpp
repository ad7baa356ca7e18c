// The invoice editor as the module opens it (every tab registered) and as the user drives it
// from the list window on the demo database: a double click on the invoice's row, clicks on
// the editor's buttons, keys; what the user sees locked, asked and shown.
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/incoming_invoice/NotaNaLista.h"
#include "tests/support/ui/UiTestSupport.h"

#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaDivergencias.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "module/Library.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QTableView>
#include <QTabBar>
#include <QTest>

namespace tui = korva::test::ui;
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
        QTableView* v = lista->view_NotasEntrada->view();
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
                clica(e().B_Sair);
            return ModalResult::Cancel;
        });
    }
    // A click on the tab of that sheet in the main tab bar, as the user changes tabs.
    void mudaAba(platform::ui::TabSheet* aba)
    {
        for (QTabBar* barra : e().PageControl1->findChildren<QTabBar*>())
            if (barra->parentWidget() == e().PageControl1) {
                QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(aba->pageIndex()).center());
                return;
            }
        ADD_FAILURE() << "no tab bar";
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
        EXPECT_EQ(e().b_conferir_nota->text(), QStringLiteral("&Reabrir Nota"));
        for (const char* nome : {"b_add_item", "b_exclui_item", "b_MarcarTodos", "b_DesmarcarTodos"})
            EXPECT_FALSE(controle<QWidget>(nome)->isEnabled()) << nome << " of a closed invoice";
        EXPECT_FALSE(controle<QWidget>("view_ItensEntrada")->isEnabled()) << "no item can be ticked";
        EXPECT_TRUE(controle<QWidget>("b_modifica_item")->isEnabled()) << "the item opens read only";
        for (QWidget* w : {static_cast<QWidget*>(e().DBEdit7), static_cast<QWidget*>(e().DBEdit8),
                           static_cast<QWidget*>(e().DBEdit9), static_cast<QWidget*>(e().DBEdit27)})
            EXPECT_TRUE(platform::ui::isReadOnly(w) || !w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(e().DBDateEdit1->isEnabled());
        // The user tries anyway: the delete button does nothing.
        clica(controle<QWidget>("b_exclui_item"));
    });
    duploCliqueNaNota(kNota4148);
    EXPECT_TRUE(mostrado);
    EXPECT_EQ(itensDaNota(kNota4148), itens);
}

TEST_F(EditorNaJanela, DataEntradaDeNotaGravadaNaoSeAltera)
{
    // Invoice key 9 (4124): open, without items or titles.
    ASSERT_EQ(itensDaNota(9), 0);
    noEditor([&] {
        EXPECT_FALSE(e().DBDateEdit1->isEnabled()) << "an existing invoice keeps its entry date";
        EXPECT_TRUE(e().dbDataEmissao->isEnabled());
        mudaAba(e().tabAnexos);
        EXPECT_FALSE(e().DBDateEdit1->isEnabled()) << "nor after a tab change";
    });
    duploCliqueNaNota(9);
}

TEST_F(EditorNaJanela, SairSemAlterarNadaNaoPerguntaEComAlteracaoPergunta)
{
    noEditor([&] {});
    duploCliqueNaNota(kNota4148);   // "&Sair" with nothing changed: no question (unscripted dialogs fail)
    noEditor([&] { QTest::keyClick(&e(), Qt::Key_Escape); });
    duploCliqueNaNota(kNota4148);
    // A real change asks (invoice key 9, 4124: no items nor titles, its species can be typed).
    noEditor([&] {
        e().DBEdit2->setFocus();
        e().DBEdit2->selectAll();
        tui::typeText(e().DBEdit2, QStringLiteral("NF"));
        tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Dados alterados. Deseja gravar o registro?"))
            .answer(ModalResult::No);
        clica(e().B_Sair);
    });
    duploCliqueNaNota(9);
    EXPECT_EQ(conn().scalar("SELECT especie FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = 9").toString(),
              QStringLiteral("NFE"));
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
        clica(e().B_Grava);
        EXPECT_TRUE(f.isVisible());
        h.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(2);
        e().DBEdit28Exit();
        h.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(102);
        e().DBEdit1->refresh();
        e().DBEdit1Exit();
        e().DBEdtModeloDocumento->setFocus();
        e().DBEdtModeloDocumento->selectAll();
        tui::typeText(e().DBEdtModeloDocumento, QStringLiteral("01"));
        e().DBEdit4->setFocus();
        QCoreApplication::processEvents();
        h.fieldByName(QStringLiteral("NOTA_ENTRADA")).setAsFloat(778);
        h.fieldByName(QStringLiteral("SERIE")).setAsString(QStringLiteral("1"));
        h.fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDateTime(h.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime());
        clica(e().B_Grava);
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
        clica(e().B_Grava);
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
        clica(e().b_conferir_nota);
        EXPECT_EQ(situacao->text(), QStringLiteral("ADVERTÊNCIAS"));
        EXPECT_TRUE(e().b_baixar->isEnabled());
    });
    duploCliqueNaNota(kNota4148);
    // Shown again in status V: "&Baixar Divergências" is enabled at once, without a tab change.
    noEditor([&] {
        EXPECT_TRUE(e().b_baixar->isEnabled());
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
        clica(e().b_conferir_nota);
        EXPECT_EQ(h.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("D"));
        // The user types the IPI into the totals' "IPI" edit: the invoice total follows.
        e().DBEdit27->setFocus();
        e().DBEdit27->selectAll();
        tui::typeText(e().DBEdit27, QStringLiteral("12,50"));
        e().DBEdit10->setFocus();
        QCoreApplication::processEvents();
        EXPECT_DOUBLE_EQ(h.fieldByName(QStringLiteral("VALOR_IPI")).asFloat(), 12.5);
        EXPECT_NEAR(h.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat(), semIpi + 12.5, 1e-9);
        tui::modal().when(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), ModalResult::Ok);
        clica(e().b_conferir_nota);
        EXPECT_EQ(h.fieldByName(QStringLiteral("SITUACAO")).asString(), QStringLiteral("V")) << "only the warnings remain";
    });
    duploCliqueNaNota(kNota4148);
}

TEST_F(EditorNaJanela, CnpjDigitadoEhConferidoFormatadoEProcuraOFornecedor)
{
    // Invoice key 9 (4124): supplier 101, no items nor titles, so its party can still change.
    noEditor([&] {
        platform::db::Field& cgc = q().fieldByName(QStringLiteral("CGC_FORNECEDOR"));
        platform::db::Field& codigo = q().fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
        const QString original = cgc.asString();
        // A number meant for another field, typed over the CNPJ: refused, the CNPJ stays.
        e().DBEdtCNPJPessoa->setFocus();
        e().DBEdtCNPJPessoa->selectAll();
        tui::typeText(e().DBEdtCNPJPessoa, QStringLiteral("4148"));
        tui::dialogs().expect(MsgKind::Error, QStringLiteral("CNPJ/CPF inválido!"));
        e().DBEdit2->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(cgc.asString(), original);
        EXPECT_EQ(codigo.asInteger(), 101);
        // Another supplier's CNPJ typed bare: the supplier is found and the CNPJ formatted.
        e().DBEdtCNPJPessoa->setFocus();
        e().DBEdtCNPJPessoa->selectAll();
        tui::typeText(e().DBEdtCNPJPessoa, QStringLiteral("60701190000104"));
        e().DBEdit2->setFocus();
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
        e().PageControl1->setActivePage(e().TabSheetCusto);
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
        mudaAba(e().TabSheetCusto);
        travados();
    });
    duploCliqueNaNota(kNota4148);
}

TEST_F(EditorNaJanela, ChaveDeAcessoSoParaModeloEletronico)
{
    noEditor([&] { EXPECT_TRUE(e().DBEdit_ChaveAcessoNFe->isEnabled()) << "an NF-e takes its access key"; });
    duploCliqueNaNota(kNota4148);
    // The same invoice on a paper model (id 3, "01"): no access key to type.
    conn().execute("UPDATE korva_mat.nota_entrada SET id_modelo_documento_efd = 3 WHERE sequencial_nota_entrada = :1",
                   {kNota4148});
    noEditor([&] { EXPECT_FALSE(e().DBEdit_ChaveAcessoNFe->isEnabled()); });
    duploCliqueNaNota(kNota4148);
}

} // namespace
