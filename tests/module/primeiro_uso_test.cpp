// The layers that open an outside library on first use: a process that only uses their
// ordinary calls never loads it, and the first export, merge, model, viewer or reader's port
// loads it (the viewer and the reader through the program's own plugins).
#include "payables/regras/LeitorCodBar.h"
#include "platform/db/MemTable.h"
#include "platform/files/PartialFile.h"
#include "platform/files/PdfMerge.h"
#include "platform/files/Spreadsheet.h"
#include "platform/report/PdfViewer.h"
#include "printing/documentos/MesclaDocumento.h"
#include "tests/module/LoadedLibraries.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <stdexcept>

namespace {

using korva::test::loadedLibraries;

// One library with the work that must bring it in. The function receives the test's temporary
// directory, so a case can create the files it needs without leaving them behind.
struct FirstUse {
    const char* library;
    const char* use;
    std::function<void(korva::test::TempDir&)> run;
};

// The order is the test: ordinary work first, then proof that no library is in yet, then each use.
// What is loaded counts for the whole process, so any earlier code that opened one of these
// libraries would make the middle check fail.
TEST(PrimeiroUso, EachLibraryLoadsOnlyWhenItsWorkIsFirstAsked)
{
    korva::test::TempDir dir;
    const FirstUse uses[] = {
        {"libxlsxwriter.so.4", "a spreadsheet export",
         [](korva::test::TempDir& d) {
             platform::db::MemTable data;
             data.addFieldDef(QStringLiteral("NUMERO"), platform::db::FieldKind::Integer);
             data.createDataset();
             data.append();
             data.fieldByName(QStringLiteral("NUMERO")).setAsInteger(7);
             data.post();
             platform::files::writeSpreadsheet(d.file(QStringLiteral("notas.xlsx")), data,
                                               {{QStringLiteral("NUMERO"), {}, {}}});
             EXPECT_TRUE(QFile::exists(d.file(QStringLiteral("notas.xlsx"))));
         }},
        {"libqpdf.so.29", "a PDF merge",
         [](korva::test::TempDir& d) {
             const QString page = d.file(QStringLiteral("pagina.pdf"));
             {
                 // The inner block ends the painter and then the writer, which completes the file
                 // on disk before the merge opens it.
                 QPdfWriter pdf(page);
                 QPainter p(&pdf);
                 p.drawText(100, 100, QStringLiteral("1"));
             }
             // The same page serves as both inputs, which is enough to make the merge do real
             // work.
             platform::files::mergePdf({page, page}, d.file(QStringLiteral("juntos.pdf")));
             EXPECT_TRUE(QFile::exists(d.file(QStringLiteral("juntos.pdf"))));
         }},
        {"libzip.so.4", "a document model read",
         [](korva::test::TempDir&) {
             // The bytes are no zip package, so the read is expected to fail. The attempt alone
             // must load the library, so the case needs no valid model.
             EXPECT_THROW(documentos::ModeloTexto(QByteArray("não é um pacote zip")), documentos::ModeloInvalido);
         }},
        {"libQt6Pdf.so.6", "a PDF viewed",
         [](korva::test::TempDir& d) {
             const QString pdf = d.file(QStringLiteral("boleto.pdf"));
             {
                 QPdfWriter w(pdf);
                 QPainter p(&w);
                 p.drawText(100, 100, QStringLiteral("boleto"));
             }
             // The block above has closed the PDF by now. The page count of 1 shows that the
             // viewer really read it, beyond having its plugin loaded.
             platform::report::PdfViewer viewer;
             viewer.load(pdf);
             EXPECT_EQ(viewer.pageCount(), 1);
             EXPECT_TRUE(loadedLibraries().contains(QStringLiteral("libkorva_pdfpages.so")));
         }},
        {"libQt6SerialPort.so.6", "a barcode reader's port opened",
         [](korva::test::TempDir& d) {
             Leitor::LeitorCodBar leitor;
             Leitor::ConfiguracaoPorta c;
             // A path in the temporary directory where no file was created, so opening fails on
             // every machine, with or without a reader attached. The libraries must be loaded even
             // though the port never opens.
             c.porta = d.file(QStringLiteral("sem-porta"));
             leitor.configura(c);
             EXPECT_THROW(leitor.abre(), std::runtime_error);
             EXPECT_FALSE(leitor.conectado());
             EXPECT_TRUE(loadedLibraries().contains(QStringLiteral("libkorva_portaserial.so")));
         }},
    };

    // What every process does: files written through a partial file, PDFs painted by Qt, a
    // reader's settings read from its parameters.
    {
        // Settings are only read and translated here and no port is opened, so the serial library
        // must stay out. COM ports count from 1 and ttyS devices from 0, hence COM3 becomes ttyS2.
        const Leitor::ConfiguracaoPorta lida = Leitor::AplicaParametros({}, {QStringLiteral("COM3"), 19200, 7, 1,
                                                                            QStringLiteral("Par"), QStringLiteral("Nenhum")});
        EXPECT_EQ(Leitor::DispositivoDaPorta(lida.porta), QStringLiteral("/dev/ttyS2"));
        platform::files::PartialFile partial(dir.file(QStringLiteral("saida.txt")));
        QFile f(partial.path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Closed before the commit, so that the written byte has left the QFile buffer by the time
        // the partial file is put in place.
        f.close();
        partial.commit();
        QPdfWriter pdf(dir.file(QStringLiteral("relatorio.pdf")));
        QPainter p(&pdf);
        p.drawText(100, 100, QStringLiteral("relatório"));
    }
    // All libraries are checked before the first use runs. Inside the loop below, one use could
    // already have brought in a library listed later. A failure stops the test, as a library that
    // is already present would make the later checks meaningless.
    for (const FirstUse& u : uses)
        ASSERT_FALSE(loadedLibraries().contains(QLatin1String(u.library))) << u.library << " loaded before " << u.use;

    for (const FirstUse& u : uses) {
        SCOPED_TRACE(u.use);
        u.run(dir);
        EXPECT_TRUE(loadedLibraries().contains(QLatin1String(u.library))) << u.library << " after " << u.use;
    }
}

} // namespace
