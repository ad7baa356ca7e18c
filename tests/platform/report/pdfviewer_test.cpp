/*
 * Checks loading and paging in the PDF viewer, sending a file to a printer, and finding the plugin
 * that draws the pages. The PDFs are made on the spot, and printing goes to a shell script named
 * lp that is put first on PATH and records what it was given. PATH belongs to the whole process,
 * so the fixture saves it before each test and puts it back afterwards. Failures are compared with
 * the Portuguese messages shown to users, so a change to those texts has to be made here too.
 */
#include "platform/report/PdfViewer.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <cstring>

#include <dlfcn.h>

using namespace platform::report;

namespace {

// Returns the path so that the call can stand inside load(). The writer starts with a page of its
// own, so newPage() is called only from the second on. The painter is destroyed before the writer,
// which completes the file before the caller opens it.
QString pdfDePaginas(const QString& caminho, int paginas)
{
    QPdfWriter pdf(caminho);
    QPainter p(&pdf);
    for (int i = 0; i < paginas; ++i) {
        if (i)
            pdf.newPage();
        p.drawText(100, 100, QStringLiteral("Página %1").arg(i + 1));
    }
    return caminho;
}

// A stand-in for lp on PATH: writes its arguments, one a line, then answers with the
// given exit code and message on standard error.
class LpFalso : public ::testing::Test {
protected:
    void SetUp() override { caminhoAnterior = qgetenv("PATH"); }
    // Runs even when an assertion ends the test early, so a changed PATH does not reach the next
    // test.
    void TearDown() override { qputenv("PATH", caminhoAnterior); }

    // May be called several times in a test: the script is overwritten, and PATH is built from the
    // saved value, so it does not grow.
    void instala(int saida, const QString& erro)
    {
        QFile script(dir.file(QStringLiteral("lp")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The path and the message are filled in by one arg() call, the exit code by the next;
        // printf's %s is left alone because it is not a numbered place. The message becomes
        // printf's format within single quotes, so it must hold neither a quote nor a percent
        // sign.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nprintf '%2' >&2\nexit %3\n")
                         .arg(argumentos(), erro)
                         .arg(saida)
                         .toUtf8());
        script.close();
        // Without the execute permission, a search along PATH would pass over the script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir.path().toUtf8() + ":" + caminhoAnterior);
    }
    QString argumentos() const { return dir.file(QStringLiteral("lp.args")); }
    // An empty result means that the script never ran.
    QString lidos() const
    {
        QFile f(argumentos());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    korva::test::TempDir dir;
    QByteArray caminhoAnterior;
};

} // namespace

TEST(PdfViewer, ShowsEveryPageAndKeepsThePageInRange)
{
    korva::test::TempDir dir;
    PdfViewer v;
    v.load(pdfDePaginas(dir.file(QStringLiteral("boleto.pdf")), 3));
    EXPECT_EQ(v.pageCount(), 3);
    EXPECT_EQ(v.currentPage(), 1);
    // Pages count from 1. Going past the last page stays on 3, and a number below the range goes
    // to 1.
    v.gotoPage(3);
    EXPECT_EQ(v.currentPage(), 3);
    v.nextPage();
    EXPECT_EQ(v.currentPage(), 3);
    v.gotoPage(-4);
    EXPECT_EQ(v.currentPage(), 1);
}

TEST(PdfViewer, AFileThatIsNoPdfIsRefusedNamingIt)
{
    korva::test::TempDir dir;
    QFile texto(dir.file(QStringLiteral("danfe.pdf")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    // Only the name ends in .pdf; the content has to decide. The message gives the file name
    // without its folder.
    texto.write("<html>erro 500</html>");
    texto.close();
    PdfViewer v;
    try {
        v.load(texto.fileName());
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("O arquivo \"danfe.pdf\" não pôde ser aberto como PDF")))
            << e.message().toStdString();
    }
    // After a refused file the viewer has no document, and 0 stands for that, since real pages
    // start at 1.
    EXPECT_EQ(v.pageCount(), 0);
    EXPECT_EQ(v.currentPage(), 0);
    EXPECT_THROW(v.load(dir.file(QStringLiteral("ausente.pdf"))), Error);
}

TEST_F(LpFalso, TheJobGoesToTheChosenQueueAsOneArgument)
{
    instala(0, {});
    const QString arquivo = pdfDePaginas(dir.file(QStringLiteral("-nota 1;$(touch x).pdf")), 1);
    sendToPrinter(arquivo, QStringLiteral("financeiro"), 2);
    // The script writes one argument a line, so a file name split at its space would show as two
    // lines. "--" ends lp's options, so what follows is taken as a file.
    EXPECT_EQ(lidos(), QStringLiteral("-d\nfinanceiro\n-n\n2\n--\n") + arquivo + QLatin1Char('\n'));
    // Without a queue or a number of copies, -d and -n are left out, and lp uses its own defaults.
    sendToPrinter(arquivo);
    EXPECT_EQ(lidos(), QStringLiteral("--\n") + arquivo + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x"))));
}

TEST_F(LpFalso, ARefusedJobIsReportedInPortuguese)
{
    const QString arquivo = pdfDePaginas(dir.file(QStringLiteral("boleto.pdf")), 1);
    struct Caso {
        QString impressora;
        QString lp;
        QString inicio;
    };
    // The opening depends on what lp said: two known messages get their own sentence, and the
    // third falls back to a general refusal that names the printer.
    const Caso casos[] = {
        {{}, QStringLiteral("lp: Error - No default destination."),
         QStringLiteral("Não há impressora padrão configurada neste computador")},
        {QStringLiteral("fiscal"), QStringLiteral("lp: The printer or class does not exist."),
         QStringLiteral("A impressora \"fiscal\" não existe neste computador.")},
        {QStringLiteral("fiscal"), QStringLiteral("lp: Unauthorized"),
         QStringLiteral("A impressora \"fiscal\" recusou a impressão.")},
    };
    for (const Caso& c : casos) {
        instala(1, c.lp);
        try {
            sendToPrinter(arquivo, c.impressora);
            ADD_FAILURE() << "no error for " << c.lp.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(c.inicio)) << e.message().toStdString();
            // What lp wrote is kept whole at the end, with its own prefix, so the third case ends
            // in "(lp: lp: Unauthorized)".
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("(lp: ") + c.lp + QLatin1Char(')')))
                << e.message().toStdString();
        }
    }
}

TEST_F(LpFalso, NoLpAndNoFileAreReported)
{
    const QString arquivo = pdfDePaginas(dir.file(QStringLiteral("boleto.pdf")), 1);
    // PATH now holds only the temporary folder, and no script was installed there.
    qputenv("PATH", dir.path().toUtf8());   // lp is nowhere
    try {
        sendToPrinter(arquivo);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível executar o comando de impressão (lp)")))
            << e.message().toStdString();
    }
    EXPECT_THROW(sendToPrinter(dir.file(QStringLiteral("ausente.pdf"))), Error);
}

// The plugin that draws the pages is found where the build wrote it (beside the module in an
// installation), and a plugin missing, unreadable or of another kind is named in Portuguese
// instead of a viewer.
TEST(PdfViewer, ThePagesPluginIsFoundOrWhyNotIsSaid)
{
    const QStringList places = pdfPagesPluginPlaces();
    // The list is used from its end below, so it must not be empty.
    ASSERT_GE(places.size(), 1);
    EXPECT_TRUE(places.last().endsWith(QStringLiteral("/libkorva_pdfpages.so"))) << places.last().toStdString();
    EXPECT_NE(loadPdfPagesPlugin(places), nullptr);

    korva::test::TempDir dir;
    const QString ausente = dir.file(QStringLiteral("ausente/libkorva_pdfpages.so"));
    const QString texto = dir.file(QStringLiteral("libkorva_pdfpages.so"));
    QFile f(texto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("não é uma biblioteca");
    f.close();
    Dl_info libc{};
    // The C library serves as a real shared library that loads but lacks the viewer's entry
    // function; dladdr gives its path on this machine.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&::strlen), &libc), 0);
    const QString semEntrada = QString::fromLocal8Bit(libc.dli_fname);

    struct Caso {
        QStringList lugares;
        QString inicio;
        QString fim;
    };
    // A place without a file is passed over, so in the second case the error is about the text
    // file and not the missing one. Only when no place has a file does the message list where it
    // looked. The endings differ too: reinstall the program, or install the Qt package.
    const Caso casos[] = {
        {{ausente},
         QStringLiteral("Não foi encontrado libkorva_pdfpages.so (o visualizador de PDF do programa) em ") + ausente,
         QStringLiteral("Reinstale o programa.")},
        {{ausente, texto}, QStringLiteral("Não foi possível carregar %1 (o visualizador de PDF do programa): ").arg(texto),
         QStringLiteral("Instale o pacote libqt6pdfwidgets6.")},
        {{semEntrada},
         QStringLiteral("Não foi possível carregar %1 (o visualizador de PDF do programa): a função korva_create_pdf_pages "
                        "não existe nesta versão.").arg(semEntrada),
         QStringLiteral("Instale o pacote libqt6pdfwidgets6.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lugares.join(QStringLiteral(", ")).toStdString());
        try {
            loadPdfPagesPlugin(c.lugares);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(c.inicio)) << e.message().toStdString();
            EXPECT_TRUE(e.message().endsWith(c.fim)) << e.message().toStdString();
        }
    }
}
