// The word-processor merge: markers in any case and split over formatting runs, one
// document per master row, the model kept as stored, bad models refused.
#include "Fixtures.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "printing/documentos/MesclaDocumento.h"
#include "printing/documentos/U_ImprimeDocumento.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDir>
#include <gtest/gtest.h>

#include <QApplication>

#include <QPushButton>

#include <QProgressDialog>

using namespace korva::test::documentos;
using documentos::CamposMescla;
using documentos::ModeloTexto;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// A file that cannot be opened gives an empty array, the same result as an empty file. A caller
// comparing it with the bytes of a real model then fails the comparison instead of stopping here.
QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row of the merge table. The paragraphs are raw XML content, so a marker is written escaped
// as &lt;&lt;VALOR&gt;&gt;, while the expected result is plain text with the paragraphs joined by
// a newline.
struct CasoMescla {
    const char* nome;
    // Chooses the builder, docx() or odt(), so the paragraphs of the row must use that format's
    // own markup: w:r and w:t for DOCX, text:span for ODT.
    bool ehDocx;
    QStringList paragrafos;
    QString esperado;
};

class MarcadoresDoModelo : public ::testing::TestWithParam<CasoMescla> {};

} // namespace

// Builds a model in memory, merges it and reads its text back. Comparing text rather than bytes
// leaves the test indifferent to which formatting run ends up holding the value.
TEST_P(MarcadoresDoModelo, SubstituiEmQualquerCasoEPartidoEmTrechos)
{
    const CasoMescla& c = GetParam();
    const ModeloTexto m(c.ehDocx ? docx(c.paragrafos) : odt(c.paragrafos));
    // The customer name carries & and < > on purpose. Put into the XML unescaped it would break
    // the document or vanish as a tag; the expected text has it back character for character.
    const CamposMescla campos{{QStringLiteral("NOME_CLIENTE"), QStringLiteral("AÇOUGUE SÃO JORGE & FILHOS <LTDA>")},
                              {QStringLiteral("VALOR"), QStringLiteral("1.234,50")}};
    EXPECT_EQ(ModeloTexto::textoDocumento(m.mescla(campos)), c.esperado);
}

// In OdtPartidoEmTresTrechos the pieces "<", "<Nome", "_CLIENTE>" and ">" sit in and out of spans
// and only together spell <<Nome_CLIENTE>>. A name with no value, such as OUTRO, must stay in the
// text as it was. In DocxIgnoraTextoDeCampo the marker inside w:instrText adds nothing to the
// text, so the value is expected once. The lambda turns nome into the test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, MarcadoresDoModelo,
    ::testing::Values(
        CasoMescla{"OdtInteiro", false, {QStringLiteral("Cliente: &lt;&lt;NOME_CLIENTE&gt;&gt; valor &lt;&lt;VALOR&gt;&gt;")},
                   QStringLiteral("Cliente: AÇOUGUE SÃO JORGE & FILHOS <LTDA> valor 1.234,50")},
        CasoMescla{"OdtMinusculas", false, {QStringLiteral("&lt;&lt;nome_Cliente&gt;&gt;/&lt;&lt;valor&gt;&gt;")},
                   QStringLiteral("AÇOUGUE SÃO JORGE & FILHOS <LTDA>/1.234,50")},
        CasoMescla{"OdtPartidoEmTresTrechos", false,
                   {QStringLiteral("A: <text:span>&lt;</text:span>&lt;Nome<text:span>_CLIENTE&gt;</text:span>&gt; fim")},
                   QStringLiteral("A: AÇOUGUE SÃO JORGE & FILHOS <LTDA> fim")},
        CasoMescla{"OdtNomeDesconhecidoFica", false, {QStringLiteral("&lt;&lt;OUTRO&gt;&gt; e &lt;&lt;VALOR&gt;&gt;")},
                   QStringLiteral("<<OUTRO>> e 1.234,50")},
        CasoMescla{"OdtMuitosParagrafos", false,
                   {QStringLiteral("&lt;&lt;VALOR&gt;&gt;"), QStringLiteral("sem marcador"), QStringLiteral("x&lt;&lt;VALOR&gt;&gt;x")},
                   QStringLiteral("1.234,50\nsem marcador\nx1.234,50x")},
        CasoMescla{"DocxPartidoEmRuns", true,
                   {QStringLiteral("<w:r><w:t>Cliente: &lt;&lt;NOME</w:t></w:r><w:r><w:rPr><w:b/></w:rPr>"
                                   "<w:t>_cliente&gt;&gt;</w:t></w:r><w:r><w:t xml:space=\"preserve\"> pagou</w:t></w:r>")},
                   QStringLiteral("Cliente: AÇOUGUE SÃO JORGE & FILHOS <LTDA> pagou")},
        CasoMescla{"DocxIgnoraTextoDeCampo", true,
                   {QStringLiteral("<w:r><w:instrText>&lt;&lt;VALOR&gt;&gt;</w:instrText></w:r><w:r><w:t>&lt;&lt;Valor&gt;&gt;</w:t></w:r>")},
                   QStringLiteral("1.234,50")}),
    [](const ::testing::TestParamInfo<CasoMescla>& i) { return std::string(i.param.nome); });

// The constructor itself refuses, so no merge can start on a bad model. The three inputs fail at
// different depths: bytes that are no zip, a zip without a document part, and a zip whose
// content.xml is there but is not well-formed XML.
TEST(ModeloTextoInvalido, ArquivoQueNaoEhOdtNemDocxEhRecusado)
{
    EXPECT_THROW(ModeloTexto(QByteArray("isto não é um zip")), documentos::ModeloInvalido);
    EXPECT_THROW(ModeloTexto(zipDe({{QStringLiteral("leia.txt"), "oi"}})), documentos::ModeloInvalido);
    EXPECT_THROW(ModeloTexto(zipDe({{QStringLiteral("content.xml"), "<office:x><sem fim"}})), documentos::ModeloInvalido);
}

// Compares bytes, not text: with no marker to replace, the merge must hand back the model exactly
// as it came in. A zip packed again could hold the same text and still differ.
TEST(ModeloTextoInvalido, ModeloSemMarcadoresSaiIgual)
{
    const QByteArray bytes = odt({QStringLiteral("só texto")});
    EXPECT_EQ(ModeloTexto(bytes).mescla({{QStringLiteral("X"), QStringLiteral("1")}}), bytes);
}

// Stores model 901 for each test but no query for it. A test that wants merged documents adds its
// own master query with insereConsulta; one that does not gets the case without a master.
class MesclaDoModelo : public korva::test::BizDbTest {
protected:
    void SetUp() override
    {
        // The base is set up first because the model row below goes in through conn().
        BizDbTest::SetUp();
        // The first marker is split over a span and both are in mixed or lower case, while the
        // queries return NOME_CLIENTE and NOTA. The tests that go through the database therefore
        // depend on the same matching as the table above.
        modelo = odt({QStringLiteral("Cliente &lt;&lt;Nome<text:span>_Cliente&gt;&gt;</text:span> nota &lt;&lt;nota&gt;&gt;")});
        // The stored file name decides the names the tests look for: carta.odt gives carta-1.odt,
        // carta-2.odt and so on, one for each master row.
        insereModelo(conn(), 901, QStringLiteral("W"), QStringLiteral("carta.odt"), modelo);
    }
    // The bytes as they were stored, kept to compare with the files written and with the database
    // column after a run.
    QByteArray modelo;
};

// Follows the whole path: the master query gives the rows, each row gives one file, and the files
// are read back in the order in which they were opened.
TEST_F(MesclaDoModelo, TresLinhasDoMestreDaoTresDocumentosComSeusValores)
{
    // ORDER BY 2 sorts on NOTA. Without it UNION ALL promises no order, and the list of texts
    // below is compared position by position.
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"),
                   QStringLiteral("SELECT 'ANA' NOME_CLIENTE, 1 NOTA FROM DUAL UNION ALL SELECT 'BETO', 2 FROM DUAL"
                                  " UNION ALL SELECT 'CAIO', 3 FROM DUAL ORDER BY 2"));
    // Records in g.p what the run opens, shows or prints, and lets a test make single steps fail.
    // Declared before the window, it is also destroyed after it.
    ComGravador g;
    TF_ImprimeDocumento w;
    // Expected messages are queued before the call, since they come up while it runs.
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    // Stops the test here on a wrong count, because first() is used on this list further down.
    ASSERT_EQ(g.p.abertos.size(), 3);
    QStringList textos;
    for (const QString& a : g.p.abertos)
        textos << ModeloTexto::textoDocumento(leArquivo(a));
    EXPECT_EQ(textos, (QStringList{QStringLiteral("Cliente ANA nota 1"), QStringLiteral("Cliente BETO nota 2"),
                                   QStringLiteral("Cliente CAIO nota 3")}));
    // The model file written beside them and the stored model stay unmerged.
    const QString arquivoModelo = QFileInfo(g.p.abertos.first()).absolutePath() + QStringLiteral("/carta.odt");
    EXPECT_EQ(leArquivo(arquivoModelo), modelo);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT modelo FROM korva.modelo_documento WHERE id_modelo_documento = 901"))
                  .toByteArray(),
              modelo);
}

// Without a master query there are no rows to merge, yet the user still gets one document: the
// model byte for byte, with its markers in place.
TEST_F(MesclaDoModelo, SemConsultaMestreAbreOModeloComoEsta)
{
    ComGravador g;
    TF_ImprimeDocumento w;
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    ASSERT_EQ(g.p.abertos.size(), 1);
    EXPECT_EQ(leArquivo(g.p.abertos.first()), modelo);
}

// "Visualiza": the merged documents are written in the user's own data folder, readable by the
// user alone; one that no program opens is shown as PDF in the program's viewer and said so;
// "Processo Concluído!" only for what was shown.
TEST_F(MesclaDoModelo, VisualizaGravaSoParaOUsuarioEMostraEmPdfOQueNenhumProgramaAbriu)
{
    // No ORDER BY is needed here: the checks go by the file number carta-2, not by which customer
    // the file holds.
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"),
                   QStringLiteral("SELECT 'ANA' NOME_CLIENTE, 1 NOTA FROM DUAL UNION ALL SELECT 'BETO', 2 FROM DUAL"));
    ComGravador g;
    // Matched as a part of the file name, so "carta-2" hits the second document only, while
    // "carta-" further down hits both.
    g.p.falhaAbertura = QStringLiteral("carta-2");
    TF_ImprimeDocumento w;
    // The PDF shown instead does not silence the warning. It names the file, and the closing
    // message still follows because both documents reached the user.
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("carta-2.odt: nenhum programa abriu o documento"));
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // The two rows are split between the two lists: carta-1 was opened by a program and carta-2
    // went to the viewer as PDF.
    ASSERT_EQ(g.p.abertos.size(), 1);
    ASSERT_EQ(g.p.pdfsMostrados.size(), 1);
    EXPECT_TRUE(g.p.pdfsMostrados.first().contains(QStringLiteral("carta-2"))) << g.p.pdfsMostrados.first().toStdString();
    const QFileInfo doc(g.p.abertos.first());
    EXPECT_TRUE(doc.absoluteFilePath().startsWith(g.pastaDados())) << doc.absoluteFilePath().toStdString();
    // The mask drops the owner's bits, so the comparison says only that neither the group nor
    // others may read or write the file.
    EXPECT_EQ(doc.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions{}) << "the document is the user's alone";
    EXPECT_EQ(QFileInfo(doc.absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions{}) << "its folder too";

    // No program for any of them and no converter: a warning, never "Processo Concluído!".
    g.p.falhaAbertura = QStringLiteral("carta-");
    // Takes away the PDF route as well, so a document that no program opens has no other way to be
    // shown.
    g.p.converter = false;
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("Não foi possível abrir o(s) documento(s):"));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    EXPECT_TRUE(tui::dialogs().allAnswered());
    // The recorder keeps adding over both runs, so the one PDF counted here is still the one from
    // the first run.
    EXPECT_EQ(g.p.pdfsMostrados.size(), 1);
}

// A document that fails does not end the run: carta-1 fails in conversion and is named in a
// warning, and carta-2 is still printed.
TEST_F(MesclaDoModelo, ImprimeCadaDocumentoENomeiaOQueFalha)
{
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"),
                   QStringLiteral("SELECT 'ANA' NOME_CLIENTE, 1 NOTA FROM DUAL UNION ALL SELECT 'BETO', 2 FROM DUAL"));
    ComGravador g;
    g.p.falhaEm = QStringLiteral("carta-1");
    TF_ImprimeDocumento w;
    // The print dialog is expected once for the whole run; the printer and the number of copies
    // chosen there hold for its documents.
    tui::dialogs().expect(platform::ui::DialogKind::Printer).answerText(QStringLiteral("Escritorio")).answerCopies(2);
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("carta-1.odt: a conversão para PDF falhou"));
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.ImprimeDocumentoSemTela(901, {}, w.B_Imprime());
    ASSERT_EQ(g.p.impressos.size(), 1);
    // A recorded entry is the converted file, an @ and the printer. The PDF name is the full
    // document name with .pdf added, so the .odt stays in it.
    EXPECT_TRUE(g.p.impressos.first().endsWith(QStringLiteral("carta-2.odt.pdf@Escritorio")));
    // One entry, because one document was printed; the 2 in it is its number of copies.
    EXPECT_EQ(g.p.copias, QList<int>{2}) << "the copies asked for in the print dialog";
}

// Many documents show a progress dialog ("Imprimindo documento 2 de 4: carta-2.odt"); its
// "Cancelar" stops the run between two documents (the one under way finishes) and the user is
// told how many were done, never "Processo Concluído!".
TEST_F(MesclaDoModelo, MuitosDocumentosMostramProgressoECancelarParaEntreDoisDocumentos)
{
    // Four rows, so that a cancel during the second leaves two undone and "2 de 4" can be told
    // apart from a finished run.
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"),
                   QStringLiteral("SELECT 'ANA' NOME_CLIENTE, 1 NOTA FROM DUAL UNION ALL SELECT 'BETO', 2 FROM DUAL"
                                  " UNION ALL SELECT 'CAIO', 3 FROM DUAL UNION ALL SELECT 'DORA', 4 FROM DUAL ORDER BY 2"));
    // Printing and viewing share the same steps below; they differ in the verb on the progress
    // label and in the closing message.
    struct Caso {
        bool imprime;
        const char* verbo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {true, "Imprimindo", "Impressão cancelada: 2 de 4 documento(s) impresso(s)."},
        {false, "Abrindo", "Visualização cancelada: 2 de 4 documento(s) aberto(s)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.verbo);
        // A recorder and a window for each case, so the counts of the second start from zero.
        ComGravador g;
        TF_ImprimeDocumento w;
        QStringList rotulos;
        // Called for each document as its turn comes, with the progress dialog up. It is the one
        // point where the test can read the label and press the button in the middle of a run.
        g.p.antes = [&](const QString& arquivo) {
            // The dialog is looked up by object name among the top-level windows, and only a
            // visible one counts, so a hidden leftover is not taken for it.
            QProgressDialog* progresso = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == u"F_ProgressoDocumentos" && t->isVisible())
                    progresso = qobject_cast<QProgressDialog*>(t);
            // Records the failure and returns, since the lines below would use a null pointer.
            if (!progresso) {
                ADD_FAILURE() << "no progress dialog while " << arquivo.toStdString() << " runs";
                return;
            }
            rotulos << progresso->labelText();
            // The click comes while carta-2 is under way. That document is still finished and
            // counted, and carta-3 never starts.
            if (arquivo.contains(QStringLiteral("carta-2")))
                progresso->findChild<QPushButton*>(QStringLiteral("B_Cancelar"))->click();
        };
        // Only printing asks for a printer, and it asks before the closing message, so the two
        // expectations are queued in that order.
        if (c.imprime)
            tui::dialogs().expect(platform::ui::DialogKind::Printer).answerText(QStringLiteral("Escritorio"));
        tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.mensagem));
        if (c.imprime)
            w.ImprimeDocumentoSemTela(901, {}, w.B_Imprime());
        else
            w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ((c.imprime ? g.p.impressos : g.p.abertos).size(), 2);
        const QString verbo = QString::fromUtf8(c.verbo);
        // Exactly two labels: a third would mean the run went on to another document after the
        // cancel.
        EXPECT_EQ(rotulos, (QStringList{verbo + QStringLiteral(" documento 1 de 4: carta-1.odt"),
                                        verbo + QStringLiteral(" documento 2 de 4: carta-2.odt")}));
    }
}

// The print dialog's print to a PDF file (the choice a computer without printers has): the
// documents converted into that one file, said where; nothing goes to a queue.
TEST_F(MesclaDoModelo, ImprimeEmArquivoPdfJuntaOsDocumentosNoArquivoEscolhido)
{
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"),
                   QStringLiteral("SELECT 'ANA' NOME_CLIENTE, 1 NOTA FROM DUAL UNION ALL SELECT 'BETO', 2 FROM DUAL"));
    ComGravador g;
    // Removed with its contents when the test ends, so the PDF must be read before that.
    QTemporaryDir saida;
    const QString pdf = QDir(saida.path()).filePath(QStringLiteral("cartas.pdf"));
    TF_ImprimeDocumento w;
    tui::dialogs().expect(platform::ui::DialogKind::Printer).answerPdfFile(pdf);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Documento(s) salvo(s) em PDF: ") + pdf);
    w.ImprimeDocumentoSemTela(901, {}, w.B_Imprime());
    EXPECT_TRUE(tui::dialogs().allAnswered());
    EXPECT_TRUE(g.p.impressos.isEmpty()) << "nothing sent to a queue";
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Looks at the signature with which a PDF file begins; the pages inside are not counted.
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

TEST_F(MesclaDoModelo, ModeloQueNaoEhOdtNemDocxNaoAbreNada)
{
    // Overwrites the valid model stored by SetUp with bytes that are no zip. The refusal then
    // comes from the stored row, and the warning names the model by its id.
    conn().execute(QStringLiteral("UPDATE korva.modelo_documento SET modelo = :1 WHERE id_modelo_documento = 901"),
                   {QByteArray("{\"nada\": 1}")});
    ComGravador g;
    TF_ImprimeDocumento w;
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("O modelo 901 não é um arquivo ODT ou DOCX válido."));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    EXPECT_TRUE(g.p.abertos.isEmpty());
}

// Viewing and printing each have their own message for a computer with no suitable program. No
// print dialog is expected, and the list of generated documents stays empty after both calls.
TEST_F(MesclaDoModelo, SemProgramaAMensagemDeSoftwareENadaEhGerado)
{
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"), QStringLiteral("SELECT 'ANA' NOME_CLIENTE FROM DUAL"));
    ComGravador g;
    // Both switches are needed: with the converter alone a document could still be shown as PDF,
    // as the test of "Visualiza" above does.
    g.p.abrir = false;
    g.p.converter = false;
    TF_ImprimeDocumento w;
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não existe nenhum Software necessário para visualizar o documento!"));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Verifique a instalação do Microsoft Office ou OpenOffice"));
    w.ImprimeDocumentoSemTela(901, {}, w.B_Imprime());
    EXPECT_TRUE(w.documentosGerados().isEmpty());
    EXPECT_TRUE(g.p.abertos.isEmpty());
}

TEST_F(MesclaDoModelo, ConsultaQueFalhaDaAMensagemDoBancoComONomeDaConsulta)
{
    // The table does not exist, so the database itself raises the error. Only the part with the
    // query's name is expected, which leaves the test free of the database's own wording.
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"), QStringLiteral("SELECT NOME FROM korva.nao_existe"));
    ComGravador g;
    TF_ImprimeDocumento w;
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("(consulta CLIENTES)"));
    w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
    EXPECT_TRUE(g.p.abertos.isEmpty());
}

// The real converter, when the machine has LibreOffice: the merged ODT becomes a PDF.
TEST_F(MesclaDoModelo, ConversorDeVerdadeGeraOPdf)
{
    // Without a converter on the machine the test is skipped rather than failed.
    if (documentos::ProcessadorDesktop::conversor().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) não instalado";
    korva::test::TempDir dir;
    const QString arquivo = dir.path() + QStringLiteral("/c.odt");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only NOME_CLIENTE gets a value; the nota marker stays as text, which does not matter for a
    // conversion.
    f.write(ModeloTexto(modelo).mescla({{QStringLiteral("NOME_CLIENTE"), QStringLiteral("ANA")}}));
    // Closing writes out what is still buffered; the converter reads the file from disk and could
    // otherwise find it cut short.
    f.close();
    documentos::ProcessadorDesktop p;
    EXPECT_TRUE(QFileInfo::exists(p.convertePdf(arquivo)));
}

// A window-less call (the document manager's commitment term) has no window of its own to
// block: while its documents run, its progress keeps every other window from taking input
// (a second click there would write the same documents again under the run); over the shown
// printer it blocks that window only.
TEST_F(MesclaDoModelo, ProgressoDeUmaChamadaSemTelaBloqueiaAsOutrasJanelas)
{
    // Two rows, so the dialog is observed twice in each case.
    insereConsulta(conn(), 9011, 901, QStringLiteral("CLIENTES"),
                   QStringLiteral("SELECT 'ANA' NOME_CLIENTE, 1 NOTA FROM DUAL UNION ALL SELECT 'BETO', 2 FROM DUAL"));
    // Each pair holds whether the window is shown before the run and the modality its progress
    // must then have.
    const std::pair<bool, Qt::WindowModality> casos[] = {{false, Qt::ApplicationModal}, {true, Qt::WindowModal}};
    for (const auto& [mostrada, modalidade] : casos) {
        SCOPED_TRACE(mostrada ? "janela mostrada" : "sem tela");
        ComGravador g;
        TF_ImprimeDocumento w;
        if (mostrada)
            w.show();
        QList<Qt::WindowModality> vistas;
        // Notes the modality while a document is being handled, the only time the progress dialog
        // is on screen.
        g.p.antes = [&](const QString&) {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == u"F_ProgressoDocumentos" && t->isVisible())
                    vistas << t->windowModality();
        };
        tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
        w.VisualizaDocumentoSemTela(901, {}, w.B_Visualiza());
        EXPECT_TRUE(tui::dialogs().allAnswered());
        // One entry for each document. A dialog missing during either would shorten the list and
        // fail here, as a wrong modality would.
        EXPECT_EQ(vistas, (QList<Qt::WindowModality>{modalidade, modalidade}));
    }
}
