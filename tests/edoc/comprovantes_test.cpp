// The delivery documents of the document manager on the demo database: which NF-e get a
// receipt, the receipt's pages and copies (27 lines: three pages of two copies, totals on the
// last), the stub list, the chooser's refusal, errors shown, and the EPEC list button.
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/manager/GerenciadorTest.h"
#include "tests/support/ui/UiTestSupport.h"

#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/gerenciador/U_eDoc_Impressao_Comprovantes.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using korva::test::FakeManager;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Drives the receipt button of the manager from the click to the finished report. A test opens the
// form on one NF-e or on load list 7741, registers the chooser's answer and clicks; the form's
// output hook then runs the report into a document in memory, where pages and texts can be
// counted. The chooser's answer and the expected dialogs must be registered before the click,
// because they are consumed while it runs. The captured outputs collect in the fixture, so tests
// that print in a loop empty them for each case.
class ComprovantesNFe : public korva::test::GerenciadorTest {
protected:
    // One report handed to the output: its name, whether a preview was asked for, and the pages it
    // produced. The document is kept in place of the report, which is received by reference inside
    // the hook.
    struct Saida {
        QString nome;
        bool visualiza = false;
        platform::report::Document doc;
    };
    std::vector<Saida> saidas;

    void SetUp() override
    {
        GerenciadorTest::SetUp();
        // The three demo NF-e of the receipts travel on load list 7741.
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_saida SET sequencial_romaneio = 7741 WHERE sequencial_nota_saida IN (7741, 7742, 7743)"));
    }
    // Must run on the form before the click. The hook receives both printing and preview, so the
    // two routes end in the same list and differ only in the flag.
    void prepara(TF_eDoc& j)
    {
        j.saidaRelatorio = [this](platform::report::Report& r, bool visualiza) { saidas.push_back({r.name, visualiza, r.run()}); };
    }
    // The chooser answered with these boxes and button.
    static void escolhe(bool entrega, bool canhotos, bool visualiza)
    {
        // The values are captured by copy because the handler runs later, at the click, when this
        // function has already returned. Both boxes are set explicitly, so their initial state
        // does not matter. The chooser's own modalResult is returned, which leaves the decision to
        // accept or refuse with its button code.
        tui::modal().when(QStringLiteral("F_eDoc_Impressao_Comprovantes"), [=](platform::ui::Form& f) {
            auto& e = static_cast<TF_eDoc_Impressao_Comprovantes&>(f);
            e.component<platform::ui::CheckBox>(QStringLiteral("cbxComprovanteEntrega"))->setChecked(entrega);
            e.component<platform::ui::CheckBox>(QStringLiteral("cbxRelacaoCanhotos"))->setChecked(canhotos);
            if (visualiza)
                e.B_VisualizaClick(nullptr);
            else
                e.B_ImprimeClick(nullptr);
            return e.modalResult();
        });
    }
    // Unlike the card fixture's helper, this one leaves the form alive after the modal ends. A
    // test that opens it repeatedly deletes it between cases.
    void abreNFe(qint64 id, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            prepara(static_cast<TF_eDoc&>(f));
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(int(id));
    }
    void abreRomaneio(const QList<int>& marcadas, const std::function<void(TF_eDoc&)>& acao)
    {
        conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (14, 7741)"));
        F_eDoc = new TF_eDoc(nullptr);
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            auto& j = static_cast<TF_eDoc&>(f);
            prepara(j);
            platform::db::Query& q = j.retornaQueryAtiva();
            // Writes the mark on each row, 1 for the listed ids and 0 for the others, so the marks
            // set when the list opened have no influence on the test.
            for (q.first(); !q.eof(); q.next()) {
                q.edit();
                q.fieldByName(QStringLiteral("SEL")).setAsInteger(marcadas.contains(int(q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asInteger())));
                q.post();
            }
            acao(j);
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarRomaneio();
    }
    // The placeholder separates an element that is missing from one that is present with empty
    // text, and it shows up readably when a comparison fails.
    static QString item(const platform::report::Page& p, const char* elemento)
    {
        const platform::report::PageItem* i = p.find(QString::fromLatin1(elemento));
        return i ? i->text : QStringLiteral("<ausente>");
    }
};

TEST_F(ComprovantesNFe, VinteESeteLinhasSaoTresPaginasDeDuasViasComTotaisNaUltima)
{
    abreNFe(7741, [&](TF_eDoc& j) {
        EXPECT_TRUE(j.component<QWidget>(QStringLiteral("btnComprovante"))->isVisibleTo(&j));
        escolhe(true, false, true);
        j.btnComprovanteClick();
    });
    ASSERT_EQ(saidas.size(), 1u);
    EXPECT_EQ(saidas[0].nome, "ppComprovante");
    EXPECT_TRUE(saidas[0].visualiza);
    const platform::report::Document& doc = saidas[0].doc;
    // The page count is asserted before the loop indexes the pages. The 27 lines fill 13, 13 and 1
    // on three pages, and the traceability adds the fourth.
    ASSERT_EQ(doc.pageCount(), 4) << "three pages of receipts, then the traceability";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const QStringList t = doc.pages[i].texts();
        EXPECT_EQ(t.count("1a. Via"), 1);
        EXPECT_EQ(t.count("2a. Via"), 1);
        EXPECT_EQ(item(doc.pages[i], "ppLabelQuebra"), QString::number(i + 1));
        EXPECT_EQ(item(doc.pages[i], "ppLabelQuebraFinal"), "3");
        EXPECT_EQ(t.count("Valor Total:"), i == 2 ? 2 : 0) << "the totals only on the NF-e's last page";
        EXPECT_EQ(t.count("7741/1"), 2) << "the titles on both copies";
        int linhas = 0;
        for (const auto& it : doc.pages[i].items)
            linhas += it.element == QLatin1String("ppDBDescricao");
        // The descriptions of both copies are counted together: 13 lines twice make 26 on the
        // first two pages, and the one remaining line twice makes 2 on the third.
        EXPECT_EQ(linhas, i < 2 ? 26 : 2) << "13 lines a copy, one on the last";
        EXPECT_EQ(t.count("SUPERMERCADOS PANTANAL LTDA"), 2) << "the customer on both copies";
    }
    EXPECT_TRUE(doc.pages[2].texts().contains("3.078,00")) << doc.pages[2].texts().join(u'|').toStdString();
    const QString recibo = QStringLiteral("Recebemos de SUPERMERCADOS PANTANAL LTDA (33444555000172) a importância de R$ 3.078,00");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(doc.pages[i].texts().contains(recibo)) << i;
    const QStringList rastreio = doc.pages[3].texts();
    // filter matches part of a text, so the box's other data may surround the number. The size of
    // 1 also rules out a second copy on this page.
    EXPECT_EQ(rastreio.filter(QStringLiteral("SIF 1234")).size(), 1) << "the traceability of the order's boxes";
    EXPECT_FALSE(rastreio.contains(recibo)) << "the traceability page has no payment receipt";
    EXPECT_FALSE(rastreio.contains("1a. Via"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT MAX(numero) FROM korva.clausula_in WHERE chave = 13")).toInt(), 7741)
        << "the printed receipts' order";
}

// A cancelled or denied NF-e's receipt says so on each copy of each page; an authorised one
// carries no mark.
TEST_F(ComprovantesNFe, NotaCanceladaOuDenegadaSaiMarcadaEmCadaVia)
{
    struct Caso {
        const char* situacao;
        const char* marca;
    };
    // The authorised case has no mark of its own, so the test below looks for the cancelled mark
    // and expects none. The other two expect two per page, one for each copy.
    const Caso casos[] = {{"C", "NF-e CANCELADA"}, {"G", "NF-e DENEGADA"}, {"A", nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.situacao);
        saidas.clear();
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = :1 WHERE id_nota_fiscal = 7741"), {QString::fromLatin1(c.situacao)});
        abreNFe(7741, [&](TF_eDoc& j) {
            escolhe(true, false, true);
            j.btnComprovanteClick();
        });
        delete F_eDoc;
        ASSERT_EQ(saidas.size(), 1u);
        const platform::report::Document& doc = saidas[0].doc;
        // At least three pages are required because the loop reads the first three; a traceability
        // page may follow them.
        ASSERT_GE(doc.pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QStringList t = doc.pages[i].texts();
            EXPECT_EQ(t.count(c.marca ? QString::fromLatin1(c.marca) : QStringLiteral("NF-e CANCELADA")), c.marca ? 2 : 0)
                << i << " " << t.join(u'|').toStdString();
        }
    }
}

// "Imprime" on a computer with no default printer: the failure is said and the receipt is
// shown in the preview, where it prints or is saved as PDF (it closed and printed nothing).
TEST_F(ComprovantesNFe, SemImpressoraPadraoDizEMostraAVisualizacao)
{
    int previews = 0;
    abreNFe(7741, [&](TF_eDoc& j) {
        // Removes the hook installed by prepara. With it in place the report would be captured and
        // the form's own printing route, the one under test, would not run.
        j.saidaRelatorio = nullptr;
        j.haImpressoraPadrao = [] { return false; };
        escolhe(true, false, false);
        tui::dialogs().expect(MsgKind::Error, "Não há impressora padrão configurada neste computador. O relatório não foi impresso:");
        // The preview opens as a modal form inside the click, so its handler has to exist
        // beforehand. The counter proves that it opened exactly once; the handler alone would say
        // nothing if it were not reached.
        tui::modal().when(QStringLiteral("F_Preview"), [&](platform::ui::Form&) {
            ++previews;
            return ModalResult::Cancel;
        });
        j.btnComprovanteClick();
        EXPECT_TRUE(tui::dialogs().allAnswered());
    });
    EXPECT_EQ(previews, 1);
}

TEST_F(ComprovantesNFe, SemRastreabilidadeAUltimaPaginaSoTemReciboQuandoAEmpresaImprime)
{
    // Without these lots the traceability page disappears and the document shrinks from four pages
    // to three, which makes the third receipt page the last one.
    conn().execute(QStringLiteral("DELETE FROM korva_pcp.lote_entrada WHERE id_item_pedido_lote IN (7741, 7742)"));
    // The same number serves as the company's parameter and as the expected count of payment
    // receipts on the last page: 0 gives none, 1 gives one. The first page carries its receipt in
    // both cases.
    for (int recibo : {0, 1}) {
        SCOPED_TRACE(recibo);
        saidas.clear();
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET imprime_recibo_pgto_entrega = :1 WHERE codigo_empresa = 1"), {recibo});
        abreNFe(7741, [&](TF_eDoc& j) {
            escolhe(true, false, false);
            j.btnComprovanteClick();
        });
        delete F_eDoc;
        ASSERT_EQ(saidas.size(), 1u);
        const platform::report::Document& doc = saidas[0].doc;
        ASSERT_EQ(doc.pageCount(), 3);
        EXPECT_EQ(doc.pages[0].texts().filter(QStringLiteral("Recebemos de")).size(), 1);
        EXPECT_EQ(doc.pages[2].texts().filter(QStringLiteral("Recebemos de")).size(), recibo);
    }
}

TEST_F(ComprovantesNFe, SoOsElegiveisSaoImpressosEAMensagemDizQuais)
{
    const QString fora = QStringLiteral("Os Documentos 7743 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    abreRomaneio({7741, 7742, 7743}, [&](TF_eDoc& j) {
        // One warning holds both sentences, separated by a carriage return: first the documents
        // left out, then those that go on. Printing continues after it, so the chooser's answer is
        // registered as well.
        tui::dialogs().expect(MsgKind::Warning, (fora + QStringLiteral("\rSerão impressos os Documentos 7741, 7742.")).toStdString().c_str());
        // With the delivery box clear and the stub box ticked, a single output is expected, the
        // stub list.
        escolhe(false, true, false);
        j.btnComprovanteClick();
    });
    ASSERT_EQ(saidas.size(), 1u);
    EXPECT_EQ(saidas[0].nome, "ppCanhotos");
    EXPECT_FALSE(saidas[0].visualiza);
    const QStringList t = saidas[0].doc.pages.at(0).texts();
    EXPECT_TRUE(t.contains("7741") && t.contains("7742")) << t.join(u'|').toStdString();
    EXPECT_FALSE(t.contains("7743")) << "the refused NF-e is left out";
}

TEST_F(ComprovantesNFe, RecusasEErros)
{
    struct Caso {
        QList<int> marcadas;
        MsgKind tipo;
        QString mensagem;
        bool falhaAoImprimir;
    };
    // The first two cases are refused before anything is printed: no mark at all, and a mark on
    // 7743, which is not eligible. The third passes with 7742 and fails at the output, where the
    // exception's text is appended to the error after a carriage return.
    const Caso casos[] = {
        {{}, MsgKind::Warning, QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"), false},
        {{7743}, MsgKind::Warning,
         QStringLiteral("Os Documentos 7743 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!"), false},
        {{7742}, MsgKind::Error, QStringLiteral("Problemas ao imprimir o Comprovante!\rImpressora indisponível"), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        saidas.clear();
        // abreRomaneio inserts the load list's row under key 14 at each opening, so the one left
        // by the previous case is removed first.
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 14"));
        abreRomaneio(c.marcadas, [&](TF_eDoc& j) {
            // Only the failing case registers an answer for the chooser, since the other two stop
            // before it opens. The throwing hook replaces the one from prepara, which has already
            // run by the time this action is called.
            if (c.falhaAoImprimir) {
                j.saidaRelatorio = [](platform::report::Report&, bool) { throw platform::db::Error(QStringLiteral("Impressora indisponível")); };
                escolhe(true, false, false);
            }
            tui::dialogs().expect(c.tipo, c.mensagem.toStdString().c_str());
            j.btnComprovanteClick();
        });
        delete F_eDoc;
        // Holds for the failing case too, because its hook throws without recording anything.
        EXPECT_TRUE(saidas.empty());
    }
}

TEST_F(ComprovantesNFe, EscolhaSemOpcaoNaoFecha)
{
    // The chooser is created on its own, without the manager, and its real buttons are clicked so
    // that their connection to the handlers is tested as well.
    TF_eDoc_Impressao_Comprovantes escolha;
    auto* imprime = escolha.component<platform::ui::SpeedButton>(QStringLiteral("B_Imprime"));
    ASSERT_NE(imprime, nullptr);
    EXPECT_EQ(imprime->text(), QStringLiteral("Im&prime"));
    tui::dialogs().expect(MsgKind::Warning, "Não foi selecionado uma opção para impressão!");
    imprime->click();
    // A refusal must leave the result different from Ok, which keeps the chooser open for another
    // try. The same instance is then given a ticked box and accepts the preview.
    EXPECT_NE(escolha.modalResult(), ModalResult::Ok);
    escolha.component<platform::ui::CheckBox>(QStringLiteral("cbxRelacaoCanhotos"))->setChecked(true);
    escolha.component<platform::ui::SpeedButton>(QStringLiteral("B_Visualiza"))->click();
    EXPECT_EQ(escolha.modalResult(), ModalResult::Ok);
    EXPECT_TRUE(escolha.vVisualiza());
}

TEST_F(ComprovantesNFe, ListaEPECSoNoModoNormal)
{
    int aberturas = 0;
    // The opener is a static member shared by all manager forms. The lambda refers to a local
    // counter, so it is emptied at the end of the test; left in place it would point to a variable
    // that no longer exists.
    TF_eDoc::abreContingenciaEPEC = [&](TF_eDoc&) { ++aberturas; };
    abreNFe(7741, [&](TF_eDoc& j) {
        j.btnContingenciaClick();
        EXPECT_EQ(aberturas, 1);
        auto* modo = j.component<platform::ui::ComboBox>(QStringLiteral("comboModo"));
        modo->setCurrentIndex(1);
        tui::dialogs().expect(MsgKind::Warning,
                              "A forma de emissão deve estar no Modo Normal para realizar as transmissões. Por Favor Verifique");
        j.btnContingenciaClick();
        // The count is still 1 from the first click, so the second one stopped at the warning and
        // did not open the list.
        EXPECT_EQ(aberturas, 1);
        modo->setCurrentIndex(0);
    });
    TF_eDoc::abreContingenciaEPEC = {};
}

} // namespace
