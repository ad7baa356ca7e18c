// The CT-e transport documents: the rows of the selected CT-e, one document per model and
// master row with key 17 holding only its CT-e, the document manager's prints behind their
// interface, what counts as printed, and programs printing at once.
#include "Fixtures.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "printing/documentos/MesclaDocumento.h"
#include "printing/documentos/U_eDocImpressaoDocumentos.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/bizdb/ServerDb.h"
#include "bizdb/BizDb.h"
#include "bizdb/Session.h"
#include "platform/db/Database.h"
#include "tests/support/ui/UiTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace korva::test::documentos;
using platform::ui::MsgKind;
namespace tui = korva::test::ui;

namespace {

// Drives the CT-e document window against a test database and checks the documents it makes, the
// messages it shows and the rows it leaves. A test stores the selected CT-e under key 16, shows
// the window so that it reads them, queues the dialogs it expects and then calls the click handler
// with the preview or the print button. ComGravador records the files opened and printed, so their
// names and merged text can be compared. The last cases add a second connection and then whole
// child processes, to show that key 17 stays private to each run.
class DocumentosTransporte : public korva::test::BizDbTest {
protected:
    // Replaces the selection rather than adding to it, since the old rows of key 16 go first. A
    // window already shown must run FormShowDocumentos again to see the change.
    void seleciona(std::initializer_list<int> ctes)
    {
        conn().execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 16"));
        for (int c : ctes)
            conn().execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (16, :1)"), {c});
    }
    // A file that cannot be opened gives an empty string, so a check that some text is absent
    // would pass on it. Pair such a check with one for text that must be present.
    static QString texto(const QString& arquivo)
    {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? documentos::ModeloTexto::textoDocumento(f.readAll()) : QString();
    }
    // Gives null when no check box has that name, and the callers use the result without testing
    // it.
    platform::ui::CheckBox* caixa(TF_eDocImpressaoDocumentos& w, const char* nome)
    {
        return w.findChild<platform::ui::CheckBox*>(QString::fromLatin1(nome));
    }
    void TearDown() override
    {
        // The registered callbacks capture locals of a test by reference, so they are replaced by
        // empty ones before a later test could call them.
        RegistraDocumentosGerenciadorEDoc({});
        BizDbTest::TearDown();
    }
};

} // namespace

TEST_F(DocumentosTransporte, DoisCteComContratoEDeclaracaoDaoQuatroDocumentosCadaUmComSeuCte)
{
    seleciona({7601, 7602});
    ComGravador g;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    // Rows come grouped by CT-e, with the same four codes under each. AB and CA are listed even
    // though their boxes are disabled below.
    EXPECT_EQ(w.LinhasDocumentos(), (QStringList{QStringLiteral("AB 7601"), QStringLiteral("CA 7601"), QStringLiteral("CO 7601"),
                                                 QStringLiteral("DE 7601"), QStringLiteral("AB 7602"), QStringLiteral("CA 7602"),
                                                 QStringLiteral("CO 7602"), QStringLiteral("DE 7602")}));
    // Without the document manager's prints their boxes stay off.
    EXPECT_FALSE(caixa(w, "chkCartaFrete")->isEnabled());
    EXPECT_FALSE(caixa(w, "chkAbastecimento")->isEnabled());
    ASSERT_TRUE(caixa(w, "chkContrato")->isChecked() && caixa(w, "chkDeclaracao")->isChecked());
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    // Two ticked models for two CT-e: 2 x 2 = 4 documents.
    EXPECT_EQ(w.cont(), 4);
    ASSERT_EQ(g.p.abertos.size(), 4);
    QStringList textos;
    // Each entry is the file name, a bar and the second line of the text (section index 1) cut at
    // 60 characters, which is why the carrier's number ends at "27.865.757" and the declaration at
    // "que a c".
    for (const QString& a : g.p.abertos)
        textos << QFileInfo(a).fileName() + u'|' + texto(a).section(u'\n', 1, 1).left(60);
    EXPECT_EQ(textos, (QStringList{
                          QStringLiteral("contrato_transporte-7601-1.odt|Contratada: TRANSPORTES SERRA AZUL LTDA, CNPJ/CPF 27.865.757"),
                          QStringLiteral("declaracao_transportadora-7601-1.odt|Declaramos a DISTRIBUIDORA DE CARNES PANTANEIRA LTDA que a c"),
                          QStringLiteral("contrato_transporte-7602-1.odt|Contratada: TRANSPORTES SERRA AZUL LTDA, CNPJ/CPF 27.865.757"),
                          QStringLiteral("declaracao_transportadora-7602-1.odt|Declaramos a DISTRIBUIDORA DE CARNES PANTANEIRA LTDA que a c"),
                      }));
    // CT-e 5101 is the number of id 7601, and 5102 that of id 7602. The comma is part of the
    // check, so a longer number starting with 5101 would not match.
    EXPECT_TRUE(texto(g.p.abertos[0]).contains(QStringLiteral("CT-e 5101,")));
    // The contract's price as the system shows money ("R$ 1.850,00."), on both engines.
    EXPECT_TRUE(texto(g.p.abertos[0]).contains(QRegularExpression(QStringLiteral("R\\$ \\d{1,3}(\\.\\d{3})*,\\d{2}\\."))))
        << texto(g.p.abertos[0]).toStdString();
    EXPECT_TRUE(texto(g.p.abertos[3]).contains(QStringLiteral("CT-e 5102 foi")));
}

TEST_F(DocumentosTransporte, SubcontratadaDoProprioGrupoNaoTemContratoNemCartaFrete)
{
    seleciona({7603});
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    // Only the declaration row remains: AB is missing as well as the contract and the freight
    // letter.
    EXPECT_EQ(w.LinhasDocumentos(), QStringList{QStringLiteral("DE 7603")});
    // A CT-e replaced by another has no declaration either.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET id_cte_substituido = 7603 WHERE id_cte = 7602"));
    // The selection is still 7603 alone. Now that 7602 points to it as the CT-e it replaces, its
    // last row goes too.
    w.FormShowDocumentos();
    EXPECT_TRUE(w.LinhasDocumentos().isEmpty());
}

TEST_F(DocumentosTransporte, SoCartaEAbastecimentoUsamOGerenciadorSemProcessadorDeTexto)
{
    seleciona({7601});
    QStringList chamadas;
    // The flag each callback receives is written as a digit, so the list checked at the end shows
    // both the order of the calls and that the print button passes true.
    RegistraDocumentosGerenciadorEDoc({[&](bool p) { chamadas << QStringLiteral("carta %1").arg(p); },
                                       [&](bool p) { chamadas << QStringLiteral("abastecimento %1").arg(p); }});
    ComGravador g;
    // Neither opening nor converting is possible here, so the run can only succeed if it needs no
    // word processor once the contract and the declaration are unticked.
    g.p.abrir = g.p.converter = false;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    ASSERT_TRUE(caixa(w, "chkCartaFrete")->isEnabled() && caixa(w, "chkAbastecimento")->isChecked());
    caixa(w, "chkContrato")->setChecked(false);
    caixa(w, "chkDeclaracao")->setChecked(false);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Imprime());
    EXPECT_EQ(chamadas, (QStringList{QStringLiteral("carta 1"), QStringLiteral("abastecimento 1")}));
    // The manager's prints go through the callbacks, so the recorder must have seen no file.
    EXPECT_TRUE(g.p.impressos.isEmpty());
}

TEST_F(DocumentosTransporte, NadaImpressoNaoDizProcessoConcluido)
{
    seleciona({7601});
    ComGravador g;
    g.p.abrir = false;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    // Expected twice because CT-e 7601 has two documents due, the contract and the declaration.
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não existe nenhum Software"));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não existe nenhum Software"));
    w.B_VisualizaClick(w.B_Visualiza());
    EXPECT_EQ(w.cont(), 0);
    // Every document of the run failing to print: each named, no success either.
    g.p.abrir = true;
    // The fragment occurs in both file names, contrato_transporte-7601-1.odt and
    // declaracao_transportadora-7601-1.odt, so both prints fail.
    g.p.falhaEm = QStringLiteral("-7601");
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("contrato_transporte-7601-1.odt"));
    w.B_VisualizaClick(w.B_Imprime());
    // The counter reaches 2 although nothing was printed: it does not tell how many prints
    // succeeded, unlike the zero above, where no document could be opened at all.
    EXPECT_EQ(w.cont(), 2);
    EXPECT_TRUE(g.p.impressos.isEmpty());
}

TEST_F(DocumentosTransporte, NadaMarcadoOuCteNaoAutorizadoNaoImprime)
{
    seleciona({7601, 7602});
    ComGravador g;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    for (const char* c : {"chkContrato", "chkDeclaracao"})
        caixa(w, c)->setChecked(false);
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("É Necessário Informar um Tipo de Documento!"));
    // The refusal leaves the handler early, and firewall reports that as false.
    EXPECT_FALSE(platform::ui::firewall([&] { w.B_VisualizaClick(w.B_Visualiza()); }));
    caixa(w, "chkContrato")->setChecked(true);
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET situacao = 'P' WHERE id_cte = 7602"));
    // The window has to be shown again to pick up the changed situation.
    w.FormShowDocumentos();
    tui::dialogs().expect(MsgKind::Warning, QStringLiteral("O CT-e 5102 Não esta com situação Autorizada! Por favor Verifique."));
    EXPECT_FALSE(platform::ui::firewall([&] { w.B_VisualizaClick(w.B_Visualiza()); }));
    // CT-e 7601 was still authorised, yet nothing opened: one refused CT-e stops the run before
    // its first document.
    EXPECT_TRUE(g.p.abertos.isEmpty());
    // Issued in contingency, the same CT-e passes.
    conn().execute(QStringLiteral("UPDATE korva_fis.cte SET forma_emissao = 5 WHERE id_cte = 7602"));
    w.FormShowDocumentos();
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    // Four, not two, although the declaration was unticked earlier: showing the window again has
    // ticked its box once more.
    EXPECT_EQ(g.p.abertos.size(), 4);
}

// Key 17 is the run's own: another program's rows under it are neither read nor removed, and
// the run's rows never reach the other program.
TEST_F(DocumentosTransporte, ChaveDoCteEhDestaImpressaoSo)
{
    seleciona({7601});
    // A second connection to the same database stands for the other program, and its row under key
    // 17 names a CT-e that is not in this run's selection.
    auto outra = bizdb.openAnother();
    outra->execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (17, 7602)"));
    ComGravador g;
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    caixa(w, "chkDeclaracao")->setChecked(false);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
    w.B_VisualizaClick(w.B_Visualiza());
    ASSERT_EQ(g.p.abertos.size(), 1);
    EXPECT_TRUE(texto(g.p.abertos[0]).contains(QStringLiteral("CT-e 5101,")));
    EXPECT_FALSE(texto(g.p.abertos[0]).contains(QStringLiteral("5102")));
    // The count and the minimum together pin down the row: exactly one is left, and it is still
    // 7602, not the run's 7601.
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 17")).toInt(), 1);
    EXPECT_EQ(outra->scalar(QStringLiteral("SELECT MIN(numero) FROM korva.clausula_in WHERE chave = 17")).toInt(), 7602);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 17")).toInt(), 1);
}

// "Cancelar" on the documents' progress stops the whole run: the ones still waiting, and the
// freight letter and the fuelling sheet that come after them, are not printed.
TEST_F(DocumentosTransporte, CancelarOsDocumentosParaTambemACartaEOAbastecimento)
{
    struct Caso {
        bool imprime;
        const char* mensagem;
    };
    // Cancelling comes during the second of the four documents. That one is still finished, hence
    // 2 of 4 in both messages.
    const Caso casos[] = {
        {true, "Impressão cancelada: 2 de 4 documento(s) impresso(s)."},
        {false, "Visualização cancelada: 2 de 4 documento(s) aberto(s)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        seleciona({7601, 7602});
        QStringList chamadas;
        RegistraDocumentosGerenciadorEDoc({[&](bool p) { chamadas << QStringLiteral("carta %1").arg(p); },
                                           [&](bool p) { chamadas << QStringLiteral("abastecimento %1").arg(p); }});
        ComGravador g;
        // Runs as each file is about to be handled. It does nothing until the declaration of 7601,
        // the second document, and then presses the button on the progress window as a user would.
        g.p.antes = [&](const QString& arquivo) {
            if (!arquivo.contains(QStringLiteral("declaracao_transportadora-7601")))
                return;
            // The run creates the progress window itself, so the test has no pointer to it and
            // looks it up by object name. Hidden windows are passed over.
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->objectName() == u"F_ProgressoDocumentos" && t->isVisible())
                    t->findChild<QPushButton*>(QStringLiteral("B_Cancelar"))->click();
        };
        TF_eDocImpressaoDocumentos w;
        w.FormShowDocumentos();
        // Without this check, an empty list of calls could merely mean that the boxes were off.
        ASSERT_TRUE(caixa(w, "chkCartaFrete")->isChecked() && caixa(w, "chkAbastecimento")->isChecked());
        tui::dialogs().expect(MsgKind::Information, QString::fromUtf8(c.mensagem));
        w.B_VisualizaClick(c.imprime ? w.B_Imprime() : w.B_Visualiza());
        EXPECT_TRUE(tui::dialogs().allAnswered());
        EXPECT_EQ((c.imprime ? g.p.impressos : g.p.abertos).size(), 2);
        EXPECT_TRUE(chamadas.isEmpty()) << chamadas.join(u',').toStdString();
    }
}

namespace {

// The numbers of the CT-e a merged document names ("CT-e 5101, ...", "o CT-e 5102 foi").
QStringList ctesDoTexto(const QString& texto)
{
    // Repeated numbers are kept, so a document naming one CT-e twice yields it twice.
    QStringList numeros;
    static const QRegularExpression cte(QStringLiteral("CT-e (\\d+)"));
    for (auto m = cte.globalMatch(texto); m.hasNext();)
        numeros << m.next().captured(1);
    return numeros;
}

} // namespace

// One of the programs of the case below, on the database it is given: the printer opened on
// its CT-e, "pronto" once it has read it, then at "vai" its documents printed and previewed in
// turns, the times asked; it says how many documents it made and the numbers of other CT-e
// they held.
TEST(DocumentosTransporteOutroPrograma, DISABLED_ImprimeOsDocumentosDoSeuCte)
{
    // The case is disabled and is meant to be started by the parent case below. If someone enables
    // disabled tests by hand, the missing variable makes it skip.
    const QString banco = qEnvironmentVariable("KORVA_TESTE_BANCO");
    if (banco.isEmpty())
        GTEST_SKIP() << "só como um dos programas do caso de impressões ao mesmo tempo";
    const int cte = qEnvironmentVariableIntValue("KORVA_TESTE_CTE");
    const QString numero = qEnvironmentVariable("KORVA_TESTE_NUMERO");
    const int vezes = qEnvironmentVariableIntValue("KORVA_TESTE_VEZES");
    // The prefix tells a server address from a database file, so the same child works on both
    // engines.
    auto c = banco.startsWith(QLatin1String("postgresql:")) ? bizdb::openServer(banco, korva::test::ServerDb::password())
                                                            : bizdb::open(banco);
    // This case has no fixture, so it sets up the user, the company and the number formats itself
    // before opening the window.
    c->session().user = QStringLiteral("KORVA");
    c->session().uid = 1;
    bizdb::setSessionCompany(*c, 1);
    c->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
    platform::db::Database db(QStringLiteral("Data_Base"));
    db.setFile(banco);
    // Only a raw pointer is handed over. The connection is declared first, so it is destroyed
    // after both the window and this object.
    db.adopt(c.get());

    c->execute(QStringLiteral("DELETE FROM korva.clausula_in WHERE chave = 16"));
    c->execute(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (16, :1)"), {cte});
    ComGravador g;
    QStringList textos;
    g.p.antes = [&](const QString& arquivo) {
        QFile f(arquivo);
        // An unreadable file still adds an empty entry, so it counts as a document but names no
        // CT-e.
        textos << (f.open(QIODevice::ReadOnly) ? documentos::ModeloTexto::textoDocumento(f.readAll()) : QString());
    };
    TF_eDocImpressaoDocumentos w;
    w.FormShowDocumentos();
    ASSERT_FALSE(w.LinhasDocumentos().isEmpty());
    // The flush matters: the parent waits for this word on a pipe before it starts the next
    // program.
    std::cout << "pronto" << std::endl;
    std::string linha;
    std::getline(std::cin, linha);
    for (int i = 0; i < vezes; ++i) {
        tui::dialogs().expect(MsgKind::Information, QStringLiteral("Processo Concluído!"));
        // Even turns print and odd turns preview, so 12 turns make 6 of each.
        w.B_VisualizaClick(i % 2 ? w.B_Visualiza() : w.B_Imprime());
    }
    QStringList alheios;
    for (const QString& t : textos)
        for (const QString& n : ctesDoTexto(t))
            if (n != numero)
                alheios << n;
    // The parent compares this line exactly. With no foreign number the joined list is empty and a
    // space remains before the line break, as in "documentos 24 alheios 0 ".
    std::cout << "documentos " << textos.size() << " alheios " << alheios.size() << ' ' << alheios.join(u',').toStdString() << std::endl;
}

// Three programs printing the documents of three CT-e at once, each many times on the same
// database: every document a program printed names its own CT-e alone (key 17 is each run's
// own, never the other programs').
TEST_F(DocumentosTransporte, ProgramasImprimindoAoMesmoTempoSoLeemOSeuCte)
{
    struct Programa {
        int cte;
        const char* numero;
        int documentos;   // per run: contract and declaration, or the declaration alone
    };
    // 7603 has only a declaration, so over 12 turns the programs must report 24, 24 and 12
    // documents.
    const Programa programas[] = {{7601, "5101", 2}, {7602, "5102", 2}, {7603, "5103", 1}};
    const int vezes = 12;
    std::vector<std::unique_ptr<QProcess>> processos;
    for (const Programa& p : programas) {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_TESTE_BANCO"), bizdb.file());
        env.insert(QStringLiteral("KORVA_TESTE_CTE"), QString::number(p.cte));
        env.insert(QStringLiteral("KORVA_TESTE_NUMERO"), QString::fromLatin1(p.numero));
        env.insert(QStringLiteral("KORVA_TESTE_VEZES"), QString::number(vezes));
        processo->setProcessEnvironment(env);
        // The test executable starts itself again. The filter picks the child case, and the second
        // argument is needed because that case is disabled.
        processo->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DocumentosTransporteOutroPrograma.*"),
                                                                   QStringLiteral("--gtest_also_run_disabled_tests")});
        // Each program reads its CT-e before the next one stores its own under the same key.
        QByteArray disse;
        QElapsedTimer relogio;
        relogio.start();
        // Output is gathered piece by piece, since the test framework writes its own lines first
        // and the word may arrive split. The wait ends after about 30 seconds or when the child
        // stops.
        while (!disse.contains("pronto") && relogio.elapsed() < 30000 && processo->state() != QProcess::NotRunning)
            if (processo->waitForReadyRead(1000))
                disse += processo->readAllStandardOutput();
        ASSERT_TRUE(disse.contains("pronto")) << disse.toStdString() << processo->readAllStandardError().toStdString();
        processos.push_back(std::move(processo));
    }
    // The signal goes out only when all three are ready, so that their runs overlap.
    for (auto& processo : processos) {
        processo->write("vai\n");
        processo->waitForBytesWritten(1000);
    }
    for (std::size_t i = 0; i < processos.size(); ++i) {
        QProcess& processo = *processos[i];
        SCOPED_TRACE(programas[i].cte);
        // A stuck child is killed after 60 seconds, and the second wait lets it end before its
        // output is read.
        if (!processo.waitForFinished(60000)) {
            processo.kill();
            processo.waitForFinished();
        }
        const QString saida = QString::fromUtf8(processo.readAllStandardOutput());
        EXPECT_EQ(processo.exitCode(), 0) << saida.toStdString() << processo.readAllStandardError().toStdString();
        EXPECT_TRUE(saida.contains(QStringLiteral("documentos %1 alheios 0 \n").arg(vezes * programas[i].documentos)))
            << saida.toStdString();
    }
    // Read once the children have ended. A row left by one of them would show here, because they
    // worked on this same database.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 17")).toInt(), 0)
        << "no run leaves its CT-e under the key";
}
