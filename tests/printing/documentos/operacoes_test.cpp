// What the printing of documents hands the document manager: "Certificados" on the authorised
// NF-e of an outgoing invoice opens the guide and certificate dialog on that invoice, with
// the city and name of the NF-e's company; a selection holding an NF-e that is not
// authorised is refused before any dialog. And the three windows lay out their controls.
#include "edoc/gerenciador/U_eDoc.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"
#include "printing/documentos/OperacoesDocumentos.h"
#include "printing/documentos/U_ImprimeDocumento.h"
#include "printing/documentos/U_eDocImpressaoDocumentos.h"
#include "printing/documentos/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "platform/report/Document.h"
#include "platform/report/ReportViewer.h"
#include "platform/textprint/TextPrinter.h"
#include "shell/U_Preview.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/manager/FakeManager.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tui = korva::test::ui;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// Runs the real manager window against a fake server and the test database. SetUp ties the three
// together, and abre shows the window modally and lets the test act inside it.
class CertificadosDoGerenciador : public korva::test::BizDbTest {
protected:
    // Built with the fixture, before SetUp runs, so its port can already be written to the
    // database there.
    korva::test::FakeManager manager;

    void SetUp() override
    {
        BizDbTest::SetUp();
        // Must be the same text as the last value given to aceita below, or the fake server would
        // not be offered the login it accepts.
        qputenv("KORVA_EDOC_SENHA", "senha-de-teste");
        // Points company 1 at the fake server on this machine, with the port that the server
        // itself reports.
        conn().execute(QStringLiteral("UPDATE korva_nfe.parametros SET xml_host = '127.0.0.1', xml_porta = :1 WHERE codigo_empresa = 1"),
                       {manager.porta()});
        manager.aceita({QStringLiteral("12345678000195"), QStringLiteral("VALEVERDE"), QStringLiteral("valeverde"),
                        QStringLiteral("senha-de-teste")});
        // The company prints its own data: the blocks show the NF-e company's city and name.
        conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET imprime_dados_certificado = 1 WHERE codigo_empresa = 1"));
        // Fills the static hooks of TF_eDoc through which the manager opens the document windows,
        // so it must run before a test uses the manager.
        documentos::RegistraOperacoesDocumentos();
    }
    void TearDown() override
    {
        // The window made by abre is left open to inspection after the call and is freed here;
        // deleting a null pointer does nothing.
        delete F_eDoc;
        // The hook is static and would outlive this test, so it is cleared for the ones that
        // follow.
        TF_eDoc::abreCertificado = nullptr;
        qunsetenv("KORVA_EDOC_SENHA");
    }
    // The manager on NF-e `id`; `acao` runs while it is shown.
    void abre(int id, const std::function<void(TF_eDoc&)>& acao)
    {
        F_eDoc = new TF_eDoc(nullptr);
        // Registered before gerenciarNFe, which shows the window and does not return until it
        // closes. That is also why the handler may hold acao by reference. Returning Cancel ends
        // the window once the test's action is done.
        tui::modal().when(QStringLiteral("F_eDoc"), [&](platform::ui::Form& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ModalResult::Cancel;
        });
        F_eDoc->gerenciarNFe(id);
    }
};

// Two modal windows are nested here: the click inside the manager opens the dialog, whose handler
// prints to the preview and closes. The checks on the page run after both have gone.
TEST_F(CertificadosDoGerenciador, NotaAutorizadaAbreODialogoNaSuaNotaDeSaida)
{
    // Read from the database rather than written out, so the test follows the company's data.
    const QString empresa = conn().scalar(QStringLiteral("SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = 1")).toString();
    QStringList paginas;
    int dialogos = 0;
    abre(7650, [&](TF_eDoc& j) {
        auto* botao = j.component<QAbstractButton>(QStringLiteral("BtnCertificados"));
        // A failed ASSERT leaves only this lambda, not the test. The dialog is then never opened,
        // and the count checked at the end fails too.
        ASSERT_TRUE(platform::ui::visibleFlag(botao));
        // Must be registered before the click further down, which runs the dialog to its end
        // before returning.
        tui::modal().when(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"), [&](platform::ui::Form& f) {
            ++dialogos;
            auto& c = static_cast<TF_Rel_Nota_Avulsa_Certificado_Inspecao&>(f);
            EXPECT_EQ(F_Rel_Nota_Avulsa_Certificado_Inspecao, &c);
            // Takes the lines of page 1 when the preview is asked for. They are copied to a
            // variable outside because the dialog and its printer are gone when they are checked.
            c.RDprint1().previewHandler = [&](platform::textprint::TextPrinter& rd) { paginas = rd.pageLines(1); };
            c.findChild<platform::ui::RadioGroup*>(QStringLiteral("rgTipoDocumento"))->setItemIndex(1);
            c.B_VisualizaClick(c.B_Visualiza());
            return ModalResult::Cancel;
        });
        // Goes through the button itself, so its connection to the handler is tested too; the next
        // test calls the handler directly.
        botao->click();
    });
    EXPECT_EQ(dialogos, 1);
    // The global pointer is set while the dialog is open, as checked inside the handler, and null
    // again once it has closed.
    EXPECT_EQ(F_Rel_Nota_Avulsa_Certificado_Inspecao, nullptr);
    const QString pagina = paginas.join(u'\n');
    EXPECT_TRUE(pagina.contains(QStringLiteral("1650"))) << "the invoice number of outgoing invoice 7650";
    EXPECT_TRUE(pagina.contains(empresa)) << "the NF-e company's name";
}

// Changes the same invoice under the open window, which shows that the handler judges the state at
// the moment of the click. Situation C is refused, D with emission form 5 passes, and D with form
// 1 is refused again.
TEST_F(CertificadosDoGerenciador, SoNotaAutorizadaOuEmContingenciaPassa)
{
    int dialogos = 0;
    abre(7650, [&](TF_eDoc& j) {
        // Cancelled after the window opened: refused, no dialog.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'C' WHERE id_nota_fiscal = 7650"));
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 1650 pois"
                                                               " somente é permitido a impressão de Documentos de notas fiscais"
                                                               " Autorizadas ou Emitidas em Contingência! "));
        // The firewall gives false when the action was stopped by an error, whose message it
        // shows, and true when it ran to its end.
        EXPECT_FALSE(platform::ui::firewall([&] { j.BtnCertificadosClick(); }));
        // In typing but issued in contingency: passes.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET situacao = 'D', forma_emissao = 5 WHERE id_nota_fiscal = 7650"));
        tui::modal().when(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"), [&](platform::ui::Form&) {
            ++dialogos;
            return ModalResult::Cancel;
        });
        EXPECT_TRUE(platform::ui::firewall([&] { j.BtnCertificadosClick(); }));
        // In typing, normal emission: refused.
        conn().execute(QStringLiteral("UPDATE korva_nfe.nota_fiscal SET forma_emissao = 1 WHERE id_nota_fiscal = 7650"));
        // The beginning of the message is enough here, as the full text was compared above.
        tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) 1650"));
        EXPECT_FALSE(platform::ui::firewall([&] { j.BtnCertificadosClick(); }));
    });
    // Three attempts and one dialog, the one for contingency.
    EXPECT_EQ(dialogos, 1);
}

TEST_F(CertificadosDoGerenciador, DocumentosDoCteAbremOImpressorDeTransporteNosCteDaChave16)
{
    // The hook was set by SetUp; calling it empty would end the whole test program, hence the
    // ASSERT.
    ASSERT_TRUE(TF_eDoc::abreDocumentosTransporte);
    // Key 16 carries the selection to the printing window. It is emptied first, so the lines below
    // can come only from 7601.
    conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 16"));
    conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (16, 7601)"));
    QStringList linhas;
    tui::modal().when(QStringLiteral("F_eDocImpressaoDocumentos"), [&](platform::ui::Form& f) {
        EXPECT_EQ(F_eDocImpressaoDocumentos, &f);
        // Read while the window exists and kept outside, since it is gone when the call returns.
        linhas = static_cast<TF_eDocImpressaoDocumentos&>(f).LinhasDocumentos();
        return ModalResult::Cancel;
    });
    TF_eDoc::abreDocumentosTransporte();
    // One CT-e gives four lines, one for each prefix, in this fixed order.
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("AB 7601"), QStringLiteral("CA 7601"), QStringLiteral("CO 7601"),
                                   QStringLiteral("DE 7601")}));
    EXPECT_EQ(F_eDocImpressaoDocumentos, nullptr);
    // Cleared here because TearDown resets only abreCertificado.
    TF_eDoc::abreDocumentosTransporte = nullptr;
}

// Two separate reasons hide the button: an authorised invoice of another origin, and no registered
// dialog for an invoice that would otherwise show it.
TEST_F(CertificadosDoGerenciador, SemODialogoOuEmNotaNaoAvulsaOBotaoFicaEscondido)
{
    // NVL matters for rows whose origem is null: a plain comparison with null is never true and
    // would leave them out.
    const qint64 outra = conn().scalar(QStringLiteral("SELECT MIN(id_nota_fiscal) FROM korva_nfe.nota_fiscal WHERE situacao = 'A'"
                                                      " AND codigo_empresa = 1 AND NVL(origem, ' ') <> 'A'")).toLongLong();
    // No matching row gives null, which converts to 0, so missing demo data stops the test here.
    ASSERT_GT(outra, 0);
    abre(int(outra), [&](TF_eDoc& j) {
        EXPECT_FALSE(platform::ui::visibleFlag(j.component<QAbstractButton>(QStringLiteral("BtnCertificados"))));
    });
    // abre puts a new window in the same global, so the first one is freed before its pointer is
    // overwritten.
    delete F_eDoc;
    // Invoice 7650 has the button in the first test; the empty hook is the only thing changed for
    // it here.
    TF_eDoc::abreCertificado = nullptr;
    abre(7650, [&](TF_eDoc& j) {
        EXPECT_FALSE(platform::ui::visibleFlag(j.component<QAbstractButton>(QStringLiteral("BtnCertificados"))));
    });
}

} // namespace

namespace {

// The windows place their controls in the base's client column, one under the other (a
// layout of their own on the client area would be refused and leave them piled at its top).
class ColunaDasJanelas : public korva::test::BizDbTest {
protected:
    // Gives the top of each named control in window coordinates, in the order of the names, or -1
    // for a name that is not found.
    static QList<int> alturas(QWidget& janela, const QStringList& nomes)
    {
        janela.resize(700, 600);
        janela.QWidget::show();
        // Lets the pending layout events run; positions read before that could still be the
        // initial ones.
        QCoreApplication::processEvents();
        QList<int> r;
        for (const QString& n : nomes) {
            auto* w = janela.findChild<QWidget*>(n);
            // mapTo is needed because y() is relative to the parent, and controls in different
            // containers could not be compared.
            r << (w ? w->mapTo(&janela, QPoint(0, 0)).y() : -1);
        }
        janela.hide();
        return r;
    }
    // True only for strictly growing positions: 10, 40, 70 passes, while 10, 40, 40 fails as piled
    // up, and a -1 fails as a missing control.
    static bool crescente(const QList<int>& ys)
    {
        for (int i = 0; i < ys.size(); ++i)
            if (ys[i] < 0 || (i > 0 && ys[i] <= ys[i - 1]))
                return false;
        return true;
    }
};

} // namespace

// The names are listed in the order expected from top to bottom, so moving a control in a window
// means moving its name here.
TEST_F(ColunaDasJanelas, ControlesUmAbaixoDoOutro)
{
    TF_ImprimeDocumento modelos;
    EXPECT_TRUE(crescente(alturas(modelos, {QStringLiteral("edtDocumento"), QStringLiteral("gbParametros")})));
    TF_eDocImpressaoDocumentos transporte;
    EXPECT_TRUE(crescente(alturas(transporte, {QStringLiteral("chkContrato"), QStringLiteral("chkDeclaracao"),
                                               QStringLiteral("chkCartaFrete"), QStringLiteral("chkAbastecimento")})));
    TF_Rel_Nota_Avulsa_Certificado_Inspecao certificado;
    EXPECT_TRUE(crescente(alturas(certificado, {QStringLiteral("rgTipoDocumento"), QStringLiteral("edSerie"),
                                                QStringLiteral("edVias"), QStringLiteral("edNumeroLacre"),
                                                QStringLiteral("edPlaca"), QStringLiteral("Memo1")})));
}

namespace {

class TermoCompromisso : public korva::test::BizDbTest {};

} // namespace

// The demo's commitment term (model 58 of company 1's sales parameters) through the model
// printer: one page per load of the list, the other loads left out; the run's list lines do
// not outlive it.
TEST_F(TermoCompromisso, UmaPaginaPorRomaneioDaLista)
{
    const QVariant modelo = conn().scalar(QStringLiteral("SELECT id_documento_termo_compromisso FROM korva_ven.parametros WHERE codigo_empresa = 1"));
    // The texts expected below belong to model 58; with another model configured they would say
    // nothing.
    ASSERT_EQ(modelo.toInt(), 58);
    // Adds two loads and prints only the first. The second, with a plate of its own, is there to
    // show up if the list were ignored.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, placa_veiculo) VALUES (9581, 1, 'QAZ1B23')"));
    conn().execute(QStringLiteral("INSERT INTO korva_ven.romaneio (sequencial_romaneio, codigo_empresa, placa_veiculo) VALUES (9582, 1, 'WSX4C56')"));
    QList<QStringList> paginas;
    tui::modal().when("F_Preview", [&](platform::ui::Form& f) {
        // A cast to a reference throws if the window is of another type, so the handler never goes
        // on with a wrong one.
        auto& p = dynamic_cast<TF_Preview&>(f);
        p.NumEdit1Enter();
        // The texts are copied page by page while the preview is open, since its document goes
        // away with it.
        for (const auto& pagina : p.findChild<platform::report::ReportViewer*>(QStringLiteral("ppViewer1"))->document().pages)
            paginas << pagina.texts();
        return ModalResult::Cancel;
    });
    // The list is text with one load per line. 9581 was inserted above, while 5001 must already be
    // in the demo data.
    documentos::ImprimeTermoCompromisso(modelo.toDouble(), QStringLiteral("5001\r\n9581"));
    // Stops on a wrong count before the pages are indexed; they are expected in the order of the
    // list.
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("TERMO DE COMPROMISSO")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("5001")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("9581")) && paginas[1].contains(QStringLiteral("QAZ1B23")));
    for (const QStringList& p : paginas)
        EXPECT_FALSE(p.contains(QStringLiteral("WSX4C56"))) << "a load not in the list";
    // Counts only rows that hold text, the form in which the list was passed, so other rows under
    // key 1 do not disturb the check.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 1 AND caracter IS NOT NULL")).toInt(), 0);
}
