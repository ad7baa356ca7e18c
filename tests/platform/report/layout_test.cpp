#include "platform/report/Pipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>

using namespace platform::report;

namespace {

QString pdfText(const QString& path, const QStringList& extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extra + QStringList{path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

QByteArray pngLogo()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Listing of invoices grouped by supplier, with a memo of observations and the logo.
struct InvoiceListing {
    MemoryPipeline rows;
    Report report;

    explicit InvoiceListing(int invoicesPerSupplier, const QString& longObservation = {})
    {
        rows.setRows({"FORNECEDOR", "NOTA", "VALOR", "OBS"}, {});
        for (const char* supplier : {"Frigorifico Alfa", "Pecuaria Beta"})
            for (int i = 1; i <= invoicesPerSupplier; ++i)
                rows.addRow({QString::fromLatin1(supplier), i, 100.5 * i,
                             i == 1 ? (longObservation.isEmpty() ? QStringLiteral("Obs %1").arg(i) : longObservation)
                                    : QVariant()});
        report.name = "Notas por fornecedor";
        report.setPipeline("Q_Notas", &rows);
        report.printDateTime = QDateTime(QDate(2026, 3, 5), QTime(14, 30, 0));
        auto& logo = report.pageHeader.add(Element::picture("Logo", {0, 0, 30, 12}));
        logo.image = QImage::fromData(pngLogo());
        report.pageHeader.height = 15;
        report.pageHeader.add(Element::label("Titulo", "Relação de Notas", {40, 2, 150, 8})).font.pointSize = 14;
        report.pageFooter.height = 8;
        report.pageFooter.add(Element::label("LEmissao", "Emissão:", {0, 2, 15, 4}));
        report.pageFooter.add(Element::systemValue("Emissao", SystemValue::PrintDateTime, {16, 2, 40, 4}));
        report.pageFooter.add(Element::label("LPagina", "Página:", {150, 2, 12, 4}));
        report.pageFooter.add(Element::systemValue("Pagina", SystemValue::PageNumberOfCount, {163, 2, 25, 4}));
        report.data.pipeline = "Q_Notas";
        Group g;
        g.field = "FORNECEDOR";
        g.header.name = "CabFornecedor";
        g.header.height = 7;
        g.header.add(Element::dataText("Fornecedor", "FORNECEDOR", {0, 1, 120, 5})).font.bold = true;
        g.footer.name = "RodFornecedor";
        g.footer.height = 6;
        g.footer.add(Element::label("LFim", "Fim do fornecedor", {0, 1, 40, 4}));
        g.footer.add(Element::dataText("FimFornecedor", "FORNECEDOR", {45, 1, 80, 4}));
        report.data.groups.push_back(std::move(g));
        report.data.detail.name = "Detalhe";
        report.data.detail.height = 10;
        report.data.detail.add(Element::dataText("Nota", "NOTA", {0, 0, 20, 5}));
        report.data.detail.add(Element::dataText("Valor", "VALOR", {25, 0, 30, 5}, "#,0.00")).align = Align::Right;
        report.data.detail.add(Element::memo("Obs", "OBS", {60, 0, 60, 5}));
        auto& after = report.data.detail.add(Element::label("Depois", "fim da nota", {125, 5.5, 30, 4}));
        after.shiftRelativeTo = "Obs";
        report.summary.height = 8;
        report.summary.add(Element::label("Total", "Fim da relação", {0, 1, 60, 5}));
    }
};

} // namespace

TEST(ReportLayout, GroupsMemoAndLogoRenderToPdfInReadingOrder)
{
    korva::test::TempDir dir;
    InvoiceListing listing(2);
    const Document doc = listing.report.run();
    ASSERT_EQ(doc.pageCount(), 1);
    const QString path = dir.file("listagem.pdf");
    writePdf(doc, path);
    const QString text = pdfText(path, {"-layout"});
    const QStringList expected{"Relação de Notas", "Frigorifico Alfa", "1 100,50 Obs 1", "2 201,00", "fim da nota",
                               "Fim do fornecedor Frigorifico Alfa", "Pecuaria Beta", "Fim do fornecedor Pecuaria Beta",
                               "Fim da relação", "Emissão:", "05/03/2026 14:30:00", "Página:", "1 de 1"};
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(piece, at);
        ASSERT_GE(found, 0) << piece.toStdString() << " missing after " << at << " in:\n" << text.toStdString();
        at = found + piece.size();
    }
    EXPECT_NE(doc.pages[0].find("Logo"), nullptr);
}

TEST(ReportLayout, PageNumbersAndCountAcrossPages)
{
    korva::test::TempDir dir;
    InvoiceListing listing(40);
    const Document doc = listing.report.run();
    ASSERT_GE(doc.pageCount(), 2);
    for (const Page& page : doc.pages) {
        const PageItem* number = page.find("Pagina");
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->text, QStringLiteral("%1 de %2").arg(page.number).arg(doc.pageCount()));
    }
    const QString path = dir.file("paginas.pdf");
    writePdf(doc, path);
    EXPECT_EQ(pdfPages(path), doc.pageCount());
}
