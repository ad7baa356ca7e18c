#include "platform/textprint/TextPreview.h"
#include "platform/textprint/TextPrinter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace platform::textprint;

namespace {

// Values go in as single bytes, zeros included, which a plain string literal would make easy to
// cut short.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Expected after every text written with its own fonts; the tests then expect the pitch of the
// page to be sent again.
const QByteArray ESC_RESET = bytes({27, 'P', 18, 27, 'W', 0, 27, '5', 27, 'F', 27, '-', 0});

// A component that never opens a window: set-up and preview are counted.
struct Printer : TextPrinter {
    int setups = 0;
    int previews = 0;
    Printer()
    {
        // Both handlers capture this, so a copied Printer would go on counting in the one it was
        // copied from.
        setupHandler = [this](TextPrinter&) { ++setups; return true; };
        previewHandler = [this](TextPrinter&) { ++previews; };
    }
};

// A file that can't be opened reads as empty, so a test that must tell a missing file from an
// empty one has to ask QFile::exists.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fake `lp` first on PATH: it records its arguments and copies the file it was given.
struct FakeLp {
    korva::test::TempDir dir;
    // Read while the members are initialised, before the constructor body changes PATH.
    QByteArray oldPath = qgetenv("PATH");

    explicit FakeLp(int exitCode = 0)
    {
        QFile script(dir.file("lp"));
        script.open(QIODevice::WriteOnly);
        // Arguments are appended one to a line, and the last one is taken as the file to print.
        // The copy is made before the exit code is looked at, so a refused job is recorded too.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; last=\"$a\"; done\n"
                                    "cp \"$last\" '%2'\n"
                                    "[ %3 -eq 0 ] || { echo 'lp: The printer or class does not exist.' >&2; exit %3; }\n")
                         .arg(dir.file("args"), dir.file("job")).arg(exitCode).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the new folder because the script itself needs cp.
        qputenv("PATH", dir.path().toUtf8() + ':' + oldPath);
    }
    // PATH belongs to the whole process, so it is put back even when a failed assertion leaves the
    // test early.
    ~FakeLp() { qputenv("PATH", oldPath); }
    QStringList args() { return QString::fromUtf8(readAll(dir.file("args"))).split(u'\n', Qt::SkipEmptyParts); }
    QByteArray job() { return readAll(dir.file("job")); }
};

} // namespace

TEST(TextPrinterPage, TextsLandAtLineAndColumnAndLaterOnesWinCellByCell)
{
    Printer rd;
    rd.TamanhoQteColunas = 30;
    rd.TamanhoQteLinhas = 5;
    rd.Abrir();
    rd.Imp(1, 1, "NOTA FISCAL DE ENTRADA");
    rd.Imp(1, 6, "XX");              // replaces "FI", the rest stays
    rd.ImpF(2, 3, "XX", {TipoFonte::negrito});
    rd.Imp(3, 10, "1234567");
    rd.Imp(3, 12, " ");               // a blank overwrites too
    rd.Imp(4, 1, "");                 // nothing to write
    // Columns count from 1: a text at column 10 has nine blanks before it, and the blank at column
    // 12 replaces the 3 of 1234567.
    const QStringList expected{"NOTA XXSCAL DE ENTRADA", "  XX", "         12 4567", "", ""};
    EXPECT_EQ(rd.pageLines(1), expected);
    EXPECT_EQ(rd.pageCount(), 1);
    EXPECT_TRUE(rd.check().empty());
}

TEST(TextPrinterPage, NovapaginaStartsAPageOnlyWhenSomethingIsWrittenOnIt)
{
    Printer rd;
    rd.TamanhoQteLinhas = 10;
    rd.Abrir();
    rd.Imp(1, 1, "um");
    // The result is the number of the page that would be written next.
    EXPECT_EQ(rd.Novapagina(), 2);
    rd.Imp(1, 1, "dois");
    rd.Novapagina();
    rd.Novapagina();                  // the third page is ended empty: it prints blank
    rd.Imp(2, 1, "quatro");
    rd.Novapagina();                  // as the layouts end: no trailing blank page
    ASSERT_EQ(rd.pageCount(), 4);
    EXPECT_EQ(rd.pageLines(1).front(), "um");
    EXPECT_EQ(rd.pageLines(2).front(), "dois");
    // pages() is indexed from 0, while pageLines() takes page numbers from 1.
    EXPECT_TRUE(rd.pages()[2].isEmpty());
    EXPECT_EQ(rd.pageLines(4)[1], "quatro");
    EXPECT_EQ(rd.pageLines(4).size(), 10);
}

TEST(TextPrinterPage, TextsOutsideThePageAreKeptAndReported)
{
    Printer rd;
    rd.TamanhoQteColunas = 10;
    rd.TamanhoQteLinhas = 3;
    rd.Abrir();
    rd.Imp(1, 8, "ABCDE");            // columns 11 and 12 are past the width
    rd.Imp(5, 1, "RODAPE");           // line 5 of a 3-line page
    rd.Imp(2, 0, "ZERO");
    EXPECT_EQ(rd.pageLines(1), (QStringList{"       ABCDE", "ZERO", "", "", "RODAPE"}));
    const auto misplaced = rd.check();
    // The findings don't follow the order of writing: the text at column 0 was written last and is
    // reported first. ABCDE at column 8 fills columns 8 to 12, so the part past a width of 10 is
    // DE, from column 11.
    ASSERT_EQ(misplaced.size(), 3u);
    EXPECT_EQ(misplaced[0].kind, MisplacedText::Kind::BeforeStart);
    EXPECT_EQ(misplaced[1].kind, MisplacedText::Kind::PastWidth);
    EXPECT_EQ(misplaced[1].line, 1);
    EXPECT_EQ(misplaced[1].column, 11);
    EXPECT_EQ(misplaced[1].text, "DE");
    EXPECT_EQ(misplaced[2].kind, MisplacedText::Kind::PastLength);
    EXPECT_EQ(misplaced[2].line, 5);
    EXPECT_TRUE(misplaced[2].message().contains("linha 5"));
}

TEST(TextPrinterPage, WritingBeforeAbrirIsRefused)
{
    Printer rd;
    EXPECT_THROW(rd.Imp(1, 1, "x"), Error);
    EXPECT_THROW(rd.Novapagina(), Error);
    // Closing with nothing open only returns false, while writing throws; a page of no lines is
    // refused when the report is opened.
    EXPECT_FALSE(rd.Fechar());
    rd.TamanhoQteLinhas = 0;
    EXPECT_THROW(rd.Abrir(), Error);
}

TEST(TextPrinterPage, AbrirDiscardsAReportLeftOpen)
{
    Printer rd;
    rd.Abrir();
    rd.Imp(1, 1, "nota recusada pelo limite de itens");
    rd.Abrir();                       // the next print on the same component
    rd.Imp(1, 1, "nota seguinte");
    ASSERT_EQ(rd.pageCount(), 1);
    EXPECT_EQ(rd.pageLines(1).front(), "nota seguinte");
}

TEST(TextPrinterEscP, SmallPageMatchesHandCheckedBytes)
{
    Printer rd;
    rd.TamanhoQteColunas = 80;
    rd.TamanhoQteLinhas = 66;
    rd.TamanhoQteLPP = Linha::Seis;
    rd.FonteTamanhoPadrao = Tamanho::S10cpp;
    rd.Abrir();
    rd.Imp(1, 1, "AB");
    rd.ImpF(2, 3, "X", {TipoFonte::negrito});
    rd.Imp(3, 2, "Ação nº");
    // The job starts with the set-up of the form, in which the 66 is the number of lines on the
    // page.
    QByteArray expected = bytes({27, '@', 27, '2', 27, 'C', 66, 18, 27, 'P'});
    expected += "AB\r\n";
    expected += "  " + bytes({27, 'E'}) + "X" + ESC_RESET + bytes({18, 27, 'P'}) + "\r\n";
    // Without a choice of code page, accents are dropped to plain letters: "Ação nº" goes out as
    // "Acao no".
    expected += " Acao no\r\n";
    // The 63 unused lines are not sent; the form feed ends the page right after the last written
    // line.
    expected += bytes({12});
    EXPECT_EQ(rd.escP().toHex(' '), expected.toHex(' '));
}

TEST(TextPrinterEscP, PitchLineSpacingAndFontSetsOfAnInvoiceForm)
{
    Printer rd;
    rd.TamanhoQteColunas = 160;
    rd.TamanhoQteLinhas = 86;
    rd.TamanhoQteLPP = Linha::Oito;
    rd.FonteTamanhoPadrao = Tamanho::S20cpp;
    rd.Abrir();
    rd.ImpF(1, 3, "123", {TipoFonte::expandido});
    // The expanded 123 still counts as three columns, 3 to 5, so just one blank is sent before the
    // text at column 7.
    rd.ImpF(1, 7, "ABC", {TipoFonte::comp12, TipoFonte::italico, TipoFonte::sublinhado});
    rd.Novapagina();
    rd.Imp(2, 1, "p2");
    const QByteArray pitch20 = bytes({27, 'M', 15});
    QByteArray expected = bytes({27, '@', 27, '0', 27, 'C', 86}) + pitch20;
    expected += "  " + bytes({27, 'W', 1}) + "123" + ESC_RESET + pitch20;
    expected += " " + bytes({18, 27, 'M', 27, '4', 27, '-', 1}) + "ABC" + ESC_RESET + pitch20 + "\r\n";
    expected += bytes({12});
    // The second page repeats none of the set-up, and its empty first line is a bare line end.
    expected += "\r\np2\r\n" + bytes({12});
    EXPECT_EQ(rd.escP().toHex(' '), expected.toHex(' '));
}

TEST(TextPrinterEscP, AccentsGoInCodePage850WhenAsked)
{
    Printer rd;
    rd.Acentuacao = Acentuacao::CodePage850;
    rd.Abrir();
    rd.Imp(1, 1, "ÇÃé");
    const QByteArray job = rd.escP();
    EXPECT_TRUE(job.startsWith(bytes({27, '@', 27, '(', 't', 3, 0, 1, 3, 0, 27, 't', 1})));
    // In code page 850 the three letters are the bytes 0x80, 0xC7 and 0x82, so no accent is lost.
    EXPECT_TRUE(job.contains(bytes({0x80, 0xc7, 0x82, '\r', '\n'})));
}

TEST(TextPrinterEscP, ControlCharactersInTextsNeverReachThePrinter)
{
    Printer rd;
    rd.Abrir();
    // Each control character becomes one blank, which keeps later columns in place. The final C is
    // a separate literal because it would otherwise be read as part of the hexadecimal escape.
    rd.Imp(1, 1, QString("A") + QChar(27) + "@B\x0c" + "C");
    EXPECT_EQ(rd.pageLines(1).front(), "A @B C");
    EXPECT_EQ(rd.escP().count(char(12)), 1);   // only the page's own form feed
}

TEST(TextPrinterOutput, SetupRunsOnlyOnTheFirstPrintThroughTheComponent)
{
    korva::test::TempDir dir;
    Printer rd;
    rd.UsaGerenciadorImpr = false;
    rd.PortaComunicacao = dir.file("saida.prn");
    for (int print = 0; print < 2; ++print) {
        rd.Abrir();
        rd.Imp(1, 1, QStringLiteral("nota %1").arg(print));
        rd.Novapagina();
        // The calling code keeps Tag to remember that set-up was done; opening and closing a
        // report must leave it alone, or the second round would ask again.
        if (rd.Tag == 0) {
            rd.Setup();
            rd.Tag = 1;
        }
        rd.Fechar();
    }
    EXPECT_EQ(rd.setups, 1);
    EXPECT_TRUE(readAll(rd.PortaComunicacao).contains("nota 1"));
}

TEST(TextPrinterOutput, DeviceOrFileReceivesEveryCopy)
{
    korva::test::TempDir dir;
    Printer rd;
    rd.UsaGerenciadorImpr = false;
    rd.PortaComunicacao = dir.file("lpt.prn");
    rd.NumerodeCopias = 2;
    rd.Abrir();
    rd.Imp(1, 1, "via");
    rd.Fechar();
    // The pages stay readable after Fechar, so escP() can still build the job for comparison. Two
    // copies are the same job twice in a row.
    EXPECT_EQ(readAll(rd.PortaComunicacao), rd.escP() + rd.escP());

    rd.PortaComunicacao = dir.file("sem/pasta/lpt.prn");
    rd.Abrir();
    rd.Imp(1, 1, "via");
    EXPECT_THROW(rd.Fechar(), Error);
}

TEST(TextPrinterOutput, RawJobGoesToTheCupsQueueAsOneArgumentEach)
{
    FakeLp lp;
    Printer rd;
    rd.UsaGerenciadorImpr = true;
    // The semicolon and the blank would split the command if a shell read it; the name must arrive
    // whole, as one argument.
    rd.Impressora = "EPSON_LX300;touch /tmp/x";
    rd.NumerodeCopias = 3;
    rd.Abrir();
    rd.Imp(1, 1, "NF 123");
    rd.Fechar();
    const QStringList args = lp.args();
    ASSERT_GE(args.size(), 7);
    EXPECT_EQ(args.mid(0, 6), (QStringList{"-d", "EPSON_LX300;touch /tmp/x", "-o", "raw", "-n", "3"}));
    // The -- ends the options, so the file path after it can't be taken for one.
    EXPECT_EQ(args[args.size() - 2], "--");
    EXPECT_EQ(lp.job(), rd.escP());
}

TEST(TextPrinterOutput, QueueRefusalIsAnErrorWithLpsMessage)
{
    FakeLp lp(1);
    Printer rd;
    rd.Impressora = "NAO_EXISTE";
    rd.Abrir();
    rd.Imp(1, 1, "x");
    // Caught by hand because the text matters: it must name the queue and carry what lp wrote to
    // its error output.
    try {
        rd.Fechar();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("NAO_EXISTE"));
        EXPECT_TRUE(e.message().contains("does not exist"));
    }
}

TEST(TextPrinterOutput, PreviewReplacesPrintingAndItsButtonSendsTheJob)
{
    korva::test::TempDir dir;
    Printer rd;
    rd.UsaGerenciadorImpr = false;
    rd.PortaComunicacao = dir.file("preview.prn");
    rd.OpcoesPreview.Preview = true;
    rd.Abrir();
    rd.Imp(1, 1, "pagina 1");
    rd.Novapagina();
    rd.Imp(1, 1, "pagina 2");
    rd.Fechar();
    EXPECT_EQ(rd.previews, 1);
    // With the preview on, Fechar calls the preview handler and writes nothing by itself.
    EXPECT_FALSE(QFile::exists(rd.PortaComunicacao));

    TextPreviewWindow window(rd);
    std::vector<int> changes;
    window.pageChanged = [&](int page) { changes.push_back(page); };
    window.findChild<QPushButton*>("B_Ultima")->click();
    window.findChild<QPushButton*>("B_Proxima")->click();   // already on the last page
    EXPECT_EQ(window.currentPage(), 2);
    // A click that doesn't change the page must not report one, so the two clicks leave a single
    // entry.
    EXPECT_EQ(changes, std::vector<int>{2});
    window.findChild<QPushButton*>("B_Imprime")->click();
    EXPECT_EQ(readAll(rd.PortaComunicacao), rd.escP());
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST(TextPrinterOutput, SetupDialogWritesTheChoicesIntoTheComponent)
{
    Printer rd;
    rd.Impressora = "FILA_ANTIGA";
    TextSetupDialog dialog(rd);
    dialog.findChild<QCheckBox*>("C_Gerenciador")->setChecked(false);
    // The blanks around the name are there to be trimmed when the choices are applied.
    dialog.findChild<QComboBox*>("E_Impressora")->setCurrentText(" EPSON_LX300 ");
    dialog.findChild<QLineEdit*>("E_Porta")->setText("/dev/usb/lp0");
    dialog.findChild<QSpinBox*>("E_Copias")->setValue(2);
    EXPECT_EQ(rd.Impressora, "FILA_ANTIGA");   // nothing changes before OK
    dialog.apply();
    EXPECT_FALSE(rd.UsaGerenciadorImpr);
    EXPECT_EQ(rd.Impressora, "EPSON_LX300");
    EXPECT_EQ(rd.PortaComunicacao, "/dev/usb/lp0");
    EXPECT_EQ(rd.NumerodeCopias, 2);
}

// Whether the job was taken decides whether a print counts as printed: the file, the
// queue and the preview's print button take it; a refusal, a preview closed unprinted and
// a discarded report do not.
TEST(TextPrinterJob, AcceptedOnlyWhenTheQueueTheDeviceOrThePreviewTookIt)
{
    korva::test::TempDir dir;
    // Opens a report and writes one text but leaves it open, so each block below ends it in its
    // own way.
    auto abreComTexto = [](TextPrinter& rd) {
        rd.TamanhoQteLinhas = 3;
        rd.Abrir();
        rd.Imp(1, 1, "NOTA");
    };
    {
        Printer rd;
        rd.UsaGerenciadorImpr = false;
        rd.PortaComunicacao = dir.file("porta.prn");
        abreComTexto(rd);
        EXPECT_FALSE(rd.jobAccepted());
        rd.Fechar();
        EXPECT_TRUE(rd.jobAccepted());
        rd.Abrir();
        EXPECT_FALSE(rd.jobAccepted()) << "a new report starts unprinted";
    }
    {
        FakeLp lp(1);
        Printer rd;
        abreComTexto(rd);
        EXPECT_THROW(rd.Fechar(), Error);
        EXPECT_FALSE(rd.jobAccepted());
    }
    {
        Printer rd;
        rd.OpcoesPreview.Preview = true;
        abreComTexto(rd);
        rd.Fechar();                      // the preview closed without printing
        EXPECT_EQ(rd.previews, 1);
        EXPECT_FALSE(rd.jobAccepted());
        rd.UsaGerenciadorImpr = false;
        rd.PortaComunicacao = dir.file("preview.prn");
        // Replaces the counting handler, so previews no longer rises from here on.
        rd.previewHandler = [](TextPrinter& p) { p.send(); };   // its print button
        abreComTexto(rd);
        rd.Fechar();
        EXPECT_TRUE(rd.jobAccepted());
    }
    {
        Printer rd;
        abreComTexto(rd);
        // Abortar returns true only when there was a report to discard; the second call below
        // finds none.
        EXPECT_TRUE(rd.Abortar());
        EXPECT_FALSE(rd.isOpen());
        EXPECT_EQ(rd.pageCount(), 0) << "the discarded report keeps no page";
        EXPECT_FALSE(rd.Fechar()) << "nothing left to close";
        EXPECT_FALSE(rd.jobAccepted());
        EXPECT_FALSE(rd.Abortar());
    }
}

TEST(TextPrinterJob, OutputFileTakesThePagesTextOrTheEscPJobInsteadOfTheQueue)
{
    korva::test::TempDir dir;
    FakeLp lp;                            // never called: the file takes the job
    Printer rd;
    rd.TamanhoQteColunas = 10;
    rd.TamanhoQteLinhas = 2;
    rd.outputFile = dir.file("nota.txt");
    rd.Abrir();
    rd.Imp(1, 3, "UM");
    rd.Novapagina();
    rd.Imp(2, 1, "DOIS");
    rd.Fechar();
    EXPECT_TRUE(rd.jobAccepted());
    // The .txt name gives plain text: both lines of each page with their line ends, and a form
    // feed between the pages but none after the last. The .prn name below gives the printer bytes
    // instead.
    EXPECT_EQ(readAll(dir.file("nota.txt")), QByteArray("  UM\n\n\f\nDOIS\n"));
    rd.outputFile = dir.file("nota.prn");
    rd.Abrir();
    rd.Imp(1, 1, "UM");
    rd.Fechar();
    EXPECT_EQ(readAll(dir.file("nota.prn")), rd.escP());
    EXPECT_TRUE(lp.args().isEmpty());
    rd.outputFile = dir.file("sem-pasta/nota.prn");
    rd.Abrir();
    rd.Imp(1, 1, "UM");
    EXPECT_THROW(rd.Fechar(), Error);
    EXPECT_FALSE(rd.jobAccepted());
}

TEST(TextPrinterPdf, SavesEveryPageAtThePaperSizeOfTheForm)
{
    korva::test::TempDir dir;
    Printer rd;
    rd.TamanhoQteColunas = 160;
    rd.TamanhoQteLinhas = 88;
    rd.TamanhoQteLPP = Linha::Oito;
    rd.FonteTamanhoPadrao = Tamanho::S20cpp;
    rd.Abrir();
    rd.Imp(1, 1, "PRIMEIRA");
    rd.Novapagina();
    rd.ImpF(2, 5, "SEGUNDA", {TipoFonte::negrito});
    TextPreviewWindow janela(rd);
    // The name has no suffix, and the file is then expected as nota.pdf.
    QString escolhido = dir.file("nota");
    janela.askPdfFile = [&] { return escolhido; };
    QString erro;
    janela.onError = [&](const QString& e) { erro = e; };
    ASSERT_TRUE(janela.savePdf());
    EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(dir.file("nota.pdf")), QPdfDocument::Error::None);
    EXPECT_EQ(pdf.pageCount(), 2) << "one PDF page per printed page";
    // 160 columns at 20 per inch are 8 inches (576 points); 88 lines at 8 per inch 11 inches.
    EXPECT_NEAR(pdf.pagePointSize(0).width(), 576, 1);
    EXPECT_NEAR(pdf.pagePointSize(0).height(), 792, 1);
    // PDF pages count from 0, so this reads the second page.
    EXPECT_TRUE(pdf.getAllText(1).text().contains(QStringLiteral("SEGUNDA")));
    EXPECT_FALSE(rd.jobAccepted()) << "a PDF is no print";
    escolhido.clear();
    EXPECT_FALSE(janela.savePdf()) << "no file chosen, nothing written";
    escolhido = dir.file("sem-pasta/nota.pdf");
    EXPECT_FALSE(janela.savePdf());
    EXPECT_FALSE(erro.isEmpty());
}
