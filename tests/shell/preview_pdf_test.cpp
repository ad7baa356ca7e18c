// PDFs opened and printed through the shell's routines: the program's own viewer window,
// its print and save buttons, and a refused print job shown in Portuguese.
#include "platform/ui/Controls.h"
#include "shell/U_KORVA.h"
#include "shell/U_PreviewPdf.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

namespace tui = korva::test::ui;
using platform::ui::DialogKind;
using platform::ui::ModalResult;
using platform::ui::MsgKind;

namespace {

// The fake lp works by changing PATH for the whole process, so the fixture saves the value before
// each test and restores it afterwards. Otherwise a later test could run a script from a folder of
// this one.
class PdfNoPrograma : public ::testing::Test {
protected:
    void SetUp() override { caminhoAnterior = qgetenv("PATH"); }
    void TearDown() override
    {
        qputenv("PATH", caminhoAnterior);
        // Tests that call MostraPdf leave their window open, and janelaAberta would find it in the
        // next test. topLevelWidgets returns its own list, so deleting a window inside the loop
        // does not disturb the iteration.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_PreviewPdf"))
                delete w;
    }

    // Writes a PDF with one line of text per page and returns its path. The painter is declared
    // after the writer, so it is destroyed first and ends the painting; the file is complete once
    // the function returns.
    QString pdf(const QString& nome, int paginas)
    {
        const QString caminho = dir.file(nome);
        QPdfWriter escritor(caminho);
        QPainter p(&escritor);
        for (int i = 0; i < paginas; ++i) {
            // QPdfWriter starts with a page already there, so a new one is asked for only from the
            // second round on: paginas = 2 calls newPage once. Calling it for i = 0 as well would
            // leave a blank first page.
            if (i)
                escritor.newPage();
            p.drawText(100, 100, QStringLiteral("Boleto %1").arg(i + 1));
        }
        return caminho;
    }

    // lp on PATH that records its arguments and answers with that exit code and message.
    void lpFalso(int saida, const QString& erro = {})
    {
        QFile script(dir.file(QStringLiteral("lp")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes each argument on its own line, sends the message to stderr and exits
        // with the given code. The first arg call fills %1 and %2 together, which leaves %3 for
        // the exit code; the %s belongs to the shell's printf and is not a Qt marker.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nprintf '%2' >&2\nexit %3\n")
                         .arg(dir.file(QStringLiteral("lp.args")), erro)
                         .arg(saida)
                         .toUtf8());
        script.close();
        // Without the execute permission the search through PATH would not run the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder goes in front so that this lp is found before a real one. It is joined to the
        // saved PATH, not the current one, so a second lpFalso in the same test does not add the
        // folder twice.
        qputenv("PATH", dir.path().toUtf8() + ":" + caminhoAnterior);
    }
    // Gives the arguments of the last lp run, one per line, or an empty string when the file is
    // not there because lp was not run.
    QString argumentosLp() const
    {
        QFile f(dir.file(QStringLiteral("lp.args")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Returns the first visible viewer among the top-level windows, or nullptr. Hidden viewers are
    // skipped, so a window that is closed but not yet deleted does not count as open.
    static TF_PreviewPdf* janelaAberta()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = dynamic_cast<TF_PreviewPdf*>(w); j && j->isVisible())
                return j;
        return nullptr;
    }

    korva::test::TempDir dir;
    QByteArray caminhoAnterior;
};

} // namespace

TEST_F(PdfNoPrograma, AbreArquivoShowsThePdfInTheProgramsViewer)
{
    const QString boleto = pdf(QStringLiteral("Merge.pdf"), 2);
    ASSERT_TRUE(AbreArquivo(boleto));
    TF_PreviewPdf* janela = janelaAberta();
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->Arquivo(), boleto);
    EXPECT_EQ(janela->Paginas(), 2);
    EXPECT_EQ(janela->caption(), QStringLiteral("Visualização - Merge.pdf"));
    EXPECT_EQ(janela->component<platform::ui::Label>(QStringLiteral("L_Pagina"))->text(), QStringLiteral("Página 1 de 2"));
    // The document has two pages, so one click must go from page 1 to page 2.
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Proxima"))->click();
    EXPECT_EQ(janela->PaginaAtual(), 2);

    // A QPointer turns null when its object is destroyed, so the deletion can be checked without
    // touching the freed window through janela.
    QPointer<TF_PreviewPdf> vigia(janela);
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Sair"))->click();
    // No event loop runs in the test, so a deletion put off with deleteLater has to be delivered
    // by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull());   // the window frees itself when closed
}

TEST_F(PdfNoPrograma, ADamagedPdfIsReportedAndOpensNoWindow)
{
    QFile falso(dir.file(QStringLiteral("danfe.pdf")));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    // The name ends in .pdf but the content is HTML, so the outcome depends on what the file holds
    // and not on its extension.
    falso.write("<html>Servidor indisponível</html>");
    falso.close();
    // The dialog appears inside AbreArquivo, so its expectation has to be in place before the
    // call.
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("\"danfe.pdf\" não pôde ser aberto como PDF"));
    EXPECT_FALSE(AbreArquivo(falso.fileName()));
    EXPECT_EQ(janelaAberta(), nullptr);
}

TEST_F(PdfNoPrograma, PrintButtonSendsTheFileToTheChosenPrinter)
{
    lpFalso(0);
    const QString boleto = pdf(QStringLiteral("boleto.pdf"), 1);
    TF_PreviewPdf* janela = MostraPdf(boleto);
    tui::dialogs().expect(DialogKind::Printer).answerText(QStringLiteral("financeiro"));
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Imprime"))->click();
    // The printer follows -d, and "--" ends the options, so a path that starts with a dash would
    // still be read as a file.
    EXPECT_EQ(argumentosLp(), QStringLiteral("-d\nfinanceiro\n--\n") + boleto + QLatin1Char('\n'));

    // A printer choice cancelled prints nothing.
    QFile::remove(dir.file(QStringLiteral("lp.args")));
    tui::dialogs().expect(DialogKind::Printer).cancel();
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Imprime"))->click();
    // The earlier lp.args was removed first, so text found here could only come from a new run of
    // lp.
    EXPECT_TRUE(argumentosLp().isEmpty());
}

TEST_F(PdfNoPrograma, ARefusedPrintJobIsShownInPortuguese)
{
    lpFalso(1, QStringLiteral("lp: The printer or class does not exist."));
    TF_PreviewPdf* janela = MostraPdf(pdf(QStringLiteral("boleto.pdf"), 1));
    tui::dialogs().expect(DialogKind::Printer).answerText(QStringLiteral("fiscal"));
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Imprime"))->click();
    const QStringList erros = tui::takeErrors();
    ASSERT_EQ(erros.size(), 1);
    // The printer name in the message is the one chosen in the dialog: the text given by lp does
    // not contain "fiscal".
    EXPECT_TRUE(erros[0].startsWith(QStringLiteral("A impressora \"fiscal\" não existe neste computador.")))
        << erros[0].toStdString();

    // The shell's print routine, used without a window, shows the refusal itself.
    lpFalso(1, QStringLiteral("lp: Error - No default destination."));
    tui::dialogs().expect(MsgKind::Error, QStringLiteral("Não há impressora padrão configurada"));
    EXPECT_FALSE(ImprimeArquivo(janela->Arquivo()));
}

TEST_F(PdfNoPrograma, SaveButtonWritesACopyWhereTheUserChooses)
{
    const QString boleto = pdf(QStringLiteral("boleto.pdf"), 1);
    TF_PreviewPdf* janela = MostraPdf(boleto);
    const QString destino = dir.file(QStringLiteral("copia"));
    tui::dialogs().expect(DialogKind::SaveFile).answerText(destino);
    tui::dialogs().expect(MsgKind::Information, QStringLiteral("copia.pdf"));
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Salva"))->click();
    // The user typed "copia" without an extension and the copy is looked for as "copia.pdf", so
    // saving has to add the missing .pdf.
    QFile original(boleto), copia(destino + QStringLiteral(".pdf"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), original.readAll());

    // An existing file is replaced only after "Sim".
    tui::dialogs().expect(DialogKind::SaveFile).answerText(destino + QStringLiteral(".pdf"));
    tui::dialogs().expect(MsgKind::Confirmation, QStringLiteral("Arquivo já existe")).answer(ModalResult::No);
    janela->component<platform::ui::SpeedButton>(QStringLiteral("B_Salva"))->click();
}
