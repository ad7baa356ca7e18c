/*
 * Builds reports in code over in-memory rows, runs them, and checks the laid-out pages item by
 * item. A report is given the address of its pipeline, so the rows must outlive the call to run(),
 * which turns bands and rows into a Document of pages. Tests of the output devices go one step
 * further: they write or print that Document to a PDF in a temporary folder and read it back with
 * the command line tools pdftotext and pdfinfo. The helpers supply small listings whose bands
 * carry distinct texts, so a flat list of texts shows what was printed and in which order.
 */
#include "platform/report/Pipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace platform::report;

namespace {

// Passing "-" as the output name makes pdftotext write to standard output. simplified() turns each
// run of spaces and line breaks into one space, so an expected piece may span columns or lines. If
// the tool does not start, the result is an empty string.
QString pdfText(const QString& path, const QStringList& extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extra + QStringList{path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Reads the count from pdfinfo's "Pages:" line; mid(6) skips that six-character label. Without
// such a line the result is -1, which no document's page count can equal.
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

// Encodes a 40 by 20 image as PNG in memory. The blob test recognises the decoded logo by exactly
// that size.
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
    // Declared before the report, so destroyed after it: the report is given the address of these
    // rows.
    MemoryPipeline rows;
    Report report;

    // Only the first invoice of each supplier has an observation; the others hold a null. With 2
    // invoices per supplier there are four rows, with values 100.5 and 201 for each supplier.
    explicit InvoiceListing(int invoicesPerSupplier, const QString& longObservation = {})
    {
        rows.setRows({"FORNECEDOR", "NOTA", "VALOR", "OBS"}, {});
        // Adds all rows of one supplier before the next, so grouping on FORNECEDOR meets each
        // supplier as one unbroken run.
        for (const char* supplier : {"Frigorifico Alfa", "Pecuaria Beta"})
            for (int i = 1; i <= invoicesPerSupplier; ++i)
                rows.addRow({QString::fromLatin1(supplier), i, 100.5 * i,
                             i == 1 ? (longObservation.isEmpty() ? QStringLiteral("Obs %1").arg(i) : longObservation)
                                    : QVariant()});
        report.name = "Notas por fornecedor";
        report.setPipeline("Q_Notas", &rows);
        // A fixed moment keeps the footer text the same on each run; the PDF test expects it as
        // 05/03/2026 14:30:00.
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
        // The group is moved into the report, so its header and footer have to be complete before
        // this line.
        report.data.groups.push_back(std::move(g));
        report.data.detail.name = "Detalhe";
        report.data.detail.height = 10;
        report.data.detail.add(Element::dataText("Nota", "NOTA", {0, 0, 20, 5}));
        report.data.detail.add(Element::dataText("Valor", "VALOR", {25, 0, 30, 5}, "#,0.00")).align = Align::Right;
        report.data.detail.add(Element::memo("Obs", "OBS", {60, 0, 60, 5}));
        // Starts at 5.5, just under the memo's designed lower edge of 5. Tying it to "Obs" makes
        // it move down when the memo stretches, instead of being printed over.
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
    // The text is too long for one line of the 60 wide memo, so the first note of each supplier
    // has to stretch its band.
    InvoiceListing listing(2, "Boi gordo entregue com atraso de dois dias na balança da unidade de abate");
    const Document doc = listing.report.run();
    ASSERT_EQ(doc.pageCount(), 1);
    const PageItem* memo = doc.pages[0].find("Obs");
    ASSERT_NE(memo, nullptr);
    EXPECT_GE(memo->text.count('\n'), 1);   // the memo wrapped and its band stretched
    const QString path = dir.file("listagem.pdf");
    writePdf(doc, path);
    // The -layout option keeps the columns of a row on one line, which is what lets "1 100,50 Boi
    // gordo" be found as a single piece.
    const QString text = pdfText(path, {"-layout"});
    const QStringList expected{"Relação de Notas", "Frigorifico Alfa", "1 100,50 Boi gordo", "abate", "fim da nota", "2 201,00",
                               "fim da nota",
                               "Fim do fornecedor Frigorifico Alfa", "Pecuaria Beta", "Fim do fornecedor Pecuaria Beta",
                               "Fim da relação", "Emissão:", "05/03/2026 14:30:00", "Página:", "1 de 1"};
    // Each search starts where the last match ended, so the pieces must appear in this order and a
    // repeated piece needs its own occurrence. If "Relação de Notas" is found at 0, the next
    // search starts at 16.
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(piece, at);
        ASSERT_GE(found, 0) << piece.toStdString() << " missing after " << at << " in:\n" << text.toStdString();
        at = found + piece.size();
    }
    // The logo leaves no text in the PDF, so its presence is checked on the laid-out page.
    EXPECT_NE(doc.pages[0].find("Logo"), nullptr);
}

TEST(ReportLayout, PageNumbersAndCountAcrossPages)
{
    korva::test::TempDir dir;
    // Two suppliers with 40 invoices make 80 detail bands of height 10, 800 in all, which cannot
    // fit on one page.
    InvoiceListing listing(40);
    const Document doc = listing.report.run();
    ASSERT_GE(doc.pageCount(), 2);
    for (const Page& page : doc.pages) {
        const PageItem* number = page.find("Pagina");
        ASSERT_NE(number, nullptr);
        // The total is known only when the layout has ended, so even page 1 must carry the final
        // count, as in "1 de 3" for three pages.
        EXPECT_EQ(number->text, QStringLiteral("%1 de %2").arg(page.number).arg(doc.pageCount()));
    }
    const QString path = dir.file("paginas.pdf");
    writePdf(doc, path);
    EXPECT_EQ(pdfPages(path), doc.pageCount());
}

namespace {

// The returned report still refers to the caller's rows, so they must stay alive until run() has
// finished. onEmpty keeps its default unless the test sets it.
Report simpleListing(MemoryPipeline& rows)
{
    Report r;
    r.name = "Simples";
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    r.title.height = 8;
    r.title.add(Element::label("Titulo", "TITULO", {0, 0, 50, 6}));
    r.pageHeader.height = 8;
    r.pageHeader.add(Element::label("Cabecalho", "CABECALHO", {0, 0, 50, 6}));
    r.data.detail.height = 6;
    r.data.detail.add(Element::dataText("Nome", "NOME", {0, 0, 80, 5}));
    r.summary.height = 6;
    r.summary.add(Element::label("Resumo", "RESUMO", {0, 0, 50, 5}));
    r.pageFooter.height = 8;
    r.pageFooter.add(Element::systemValue("Pagina", SystemValue::PageNumber, {0, 2, 20, 5}));
    return r;
}

// Joins the pages in order, so one comparison covers both the order within a page and the order
// across page breaks.
QStringList allTexts(const Document& doc)
{
    QStringList out;
    for (const Page& p : doc.pages)
        out << p.texts();
    return out;
}

// Numbers the names from 1, so a count of 3 gives "Nome 1" to "Nome 3".
MemoryPipeline namesPipeline(int count)
{
    MemoryPipeline rows({"NOME"}, {});
    for (int i = 1; i <= count; ++i)
        rows.addRow({QStringLiteral("Nome %1").arg(i)});
    return rows;
}

} // namespace

// Pairs a setting for reports without rows with the page count and the exact texts it must
// produce.
struct EmptyCase {
    OnEmpty onEmpty;
    int pages;
    QStringList texts;
};

class ReportOnEmpty : public ::testing::TestWithParam<EmptyCase> {};

// The pipeline has a column but no rows, so no detail text may appear in either case.
TEST_P(ReportOnEmpty, EmptyDatasetBehavesAsTheReportStates)
{
    MemoryPipeline rows({"NOME"}, {});
    Report r = simpleListing(rows);
    r.onEmpty = GetParam().onEmpty;
    const Document doc = r.run();
    EXPECT_EQ(doc.pageCount(), GetParam().pages);
    EXPECT_EQ(allTexts(doc), GetParam().texts);
}

// With PageWithBands the page header comes before the title, then the summary, then the footer
// with page number 1. NoPages must give no page at all, not a blank one.
INSTANTIATE_TEST_SUITE_P(Behaviours, ReportOnEmpty, ::testing::Values(
    EmptyCase{OnEmpty::NoPages, 0, {}},
    EmptyCase{OnEmpty::PageWithBands, 1, {"CABECALHO", "TITULO", "RESUMO", "1"}}));

// beforePrint decides whether the summary is visible, so the layout has to call it before it
// starts the new page. Breaking first would leave an extra page behind a hidden summary: 2 pages
// instead of 1.
TEST(ReportLayout, ABandOnANewPageBreaksOnlyWhenItPrints)
{
    struct Caso {
        bool visivel;
        int paginas;
    };
    for (const Caso c : {Caso{true, 2}, Caso{false, 1}}) {
        SCOPED_TRACE(c.visivel);
        MemoryPipeline rows = namesPipeline(3);
        Report r = simpleListing(rows);
        r.summary.newPage = true;
        // Captures the loop's case by reference, which holds because run() is called within the
        // same pass.
        r.summary.beforePrint = [&](Band& b) { b.visible = c.visivel; };
        const Document doc = r.run();
        ASSERT_EQ(doc.pageCount(), c.paginas);
        if (c.visivel) {
            EXPECT_FALSE(doc.pages[0].texts().contains("RESUMO"));
            // Page header and footer come again on page 2, but the title does not, since it prints
            // only at the start of the report.
            EXPECT_EQ(doc.pages[1].texts(), (QStringList{"CABECALHO", "RESUMO", "2"})) << "alone on its page, with the page bands";
        }
    }
    MemoryPipeline vazio({"NOME"}, {});
    Report r = simpleListing(vazio);
    r.onEmpty = OnEmpty::PageWithBands;
    r.summary.newPage = true;
    EXPECT_EQ(r.run().pageCount(), 1) << "a page that holds only its page bands is reused";
}

TEST(ReportDevices, AReportWithoutPagesCannotBecomeAPdf)
{
    korva::test::TempDir dir;
    MemoryPipeline rows({"NOME"}, {});
    Report r = simpleListing(rows);
    EXPECT_THROW(writePdf(r.run(), dir.file("vazio.pdf")), Error);
    // The failed call must leave nothing on disk that could later be taken for a finished PDF.
    EXPECT_FALSE(QFile::exists(dir.file("vazio.pdf")));
}

TEST(ReportLayout, DataElementsWithoutTheirSourceAreErrorsNamingIt)
{
    struct Case {
        const char* pipeline;
        const char* field;
        const char* named;
    };
    // The first case names a pipeline that was never given to the report; the second names a field
    // that the rows lack. The message must contain the wrong name, so that whoever designs the
    // report can find the element.
    for (const Case c : {Case{"Q_Inexistente", "NOME", "Q_Inexistente"}, Case{"", "NOME_ERRADO", "NOME_ERRADO"}}) {
        MemoryPipeline rows = namesPipeline(1);
        Report r = simpleListing(rows);
        r.data.detail.add(Element::dataText("Outro", c.field, {90, 0, 20, 5})).pipeline = c.pipeline;
        try {
            r.run();
            // ADD_FAILURE records the failure and goes on, so the second case still runs when the
            // first one gives no error.
            ADD_FAILURE() << "no error for " << c.named;
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
        }
    }
    // This report has no pipeline at all, so an element in its title has nowhere to take its field
    // from.
    Report unbound;
    unbound.title.height = 5;
    unbound.title.add(Element::dataText("SemFonte", "X", {0, 0, 10, 4}));
    EXPECT_THROW(unbound.run(), Error);
}

TEST(ReportLayout, SubDetailPrintsTheRowsOfEachMasterRow)
{
    MemoryPipeline notas({"SEQ", "NOTA"}, {{1, "NF 10"}, {2, "NF 11"}, {3, "NF 12"}});
    // The two items of note 1 are the first and third rows, so the link has to go through all rows
    // and not stop at the first one that does not match.
    MemoryPipeline itens({"SEQ", "ITEM"}, {{1, "Boi gordo"}, {3, "Sal mineral"}, {1, "Vaca"}});
    // Ties SEQ of the items to SEQ of the notes: for each note, only the items with the same
    // number are printed.
    itens.linkToMaster("SEQ", "SEQ");
    Report r;
    r.setPipeline("Notas", &notas);
    r.setPipeline("Itens", &itens);
    r.data.pipeline = "Notas";
    r.data.detail.height = 6;
    r.data.detail.add(Element::dataText("Nota", "NOTA", {0, 0, 40, 5}));
    DataLevel sub;
    sub.pipeline = "Itens";
    sub.header.height = 5;
    sub.header.add(Element::label("CabItens", "Itens:", {5, 0, 20, 4}));
    sub.detail.height = 5;
    sub.detail.add(Element::dataText("Item", "ITEM", {10, 0, 40, 4}));
    // Names the master's pipeline, so this element reads the current note while the band steps
    // through the items. That is why "NF 10" appears beside both of its items.
    sub.detail.add(Element::dataText("NotaDoItem", "NOTA", {60, 0, 40, 4})).pipeline = "Notas";
    r.data.subDetails.push_back(std::move(sub));
    const Document doc = r.run();
    // Note 1 prints its header once and two items. Note 2 has no items, so "Itens:" is left out
    // for it. Note 3 prints one item.
    EXPECT_EQ(allTexts(doc), (QStringList{"NF 10", "Itens:", "Boi gordo", "NF 10", "Vaca", "NF 10", "NF 11",
                                         "NF 12", "Itens:", "Sal mineral", "NF 12"}));
}

TEST(ReportLayout, BeforePrintEventsHideBandsAndElementsAndChangeTexts)
{
    MemoryPipeline rows({"NOME", "VENDEDOR"}, {{"Alfa", "Joao"}, {"Beta", QVariant()}, {"Oculto", "X"}});
    Report r;
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    r.pageHeader.height = 6;
    // The reference is used later by the report's event. For label below, it is used after another
    // add(), so a band must keep its elements at the same address as it grows.
    Element& empresa = r.pageHeader.add(Element::label("pplbEmpresa", "", {0, 0, 80, 5}));
    r.beforePrint = [&](Report&) { empresa.text = "Frigorifico Modelo"; };
    Band& detail = r.data.detail;
    detail.height = 6;
    detail.add(Element::dataText("Nome", "NOME", {0, 0, 40, 5}));
    Element& label = detail.add(Element::label("LVendedor", "Vendedor:", {50, 0, 20, 5}));
    Element& vendedor = detail.add(Element::dataText("Vendedor", "VENDEDOR", {70, 0, 40, 5}));
    // Runs after the field's value has been put into the text, so it can change what was read:
    // "Joao" is printed as "JOAO".
    vendedor.beforePrint = [](Element& e) { e.text = e.text.toUpper(); };
    // Called with the pipeline on the row about to print, so value() reads that row. Visibility is
    // assigned both ways for each row: Alfa shows its seller, Beta has a null there and hides both
    // label and value.
    detail.beforePrint = [&](Band& b) {
        b.visible = rows.value("NOME") != "Oculto";
        label.visible = vendedor.visible = !rows.value("VENDEDOR").toString().isEmpty();
    };
    // The third row is "Oculto", whose whole band is hidden, so the list ends with "Beta".
    EXPECT_EQ(allTexts(r.run()), (QStringList{"Frigorifico Modelo", "Alfa", "Vendedor:", "JOAO", "Beta"}));
}

// Three receipts to an A4 page; the third receipt of a page has no cut line below it.
TEST(ReportLayout, PrintCountOnPageLetsTheThirdReceiptDropItsCutLine)
{
    MemoryPipeline titulos({"TITULO"}, {{"T1"}, {"T2"}, {"T3"}, {"T4"}});
    Report r;
    r.page = PageSetup::a4();
    // Leaves 297 - 2 * 6.35 = 284.3 of height. Three bands of 94.742 take 284.226, so a third
    // receipt just fits and a fourth does not; a slightly larger margin or band would leave two to
    // a page.
    r.page.setMargins(6.35);
    r.setPipeline("Q_Protocolo", &titulos);
    r.data.pipeline = "Q_Protocolo";
    Band& d = r.data.detail;
    d.height = 94.742;
    d.add(Element::dataText("Titulo", "TITULO", {0, 2, 40, 5}));
    Element& cut = d.add(Element::line("Corte", {0, 93, 197.3, 0}));
    cut.dashed = true;
    std::vector<int> counts;
    // The event can run twice for one row, when a band turns out not to fit and is prepared again
    // on the next page. What it does must therefore depend on the count it sees, not on how often
    // it was called.
    d.beforePrint = [&](Band& b) {
        counts.push_back(b.printCountOnPage());
        // The count covers the bands already printed on the page, so the third receipt sees 2 and
        // loses its line. Assigning the result each time brings the line back for the fourth,
        // which ends up seeing 0.
        cut.visible = b.printCountOnPage() != 2;
    };
    const Document doc = r.run();
    ASSERT_EQ(doc.pageCount(), 2);
    // The fourth receipt is first prepared on page 1 (three printed there), then again on
    // page 2, where it lands.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 3, 0}));
    // Adds one for each item that came from the element named "Corte"; the comparison counts as 0
    // or 1.
    auto cuts = [](const Page& p) {
        int n = 0;
        for (const PageItem& i : p.items)
            n += i.element == "Corte";
        return n;
    };
    // T1 and T2 keep their lines and T3 drops its own. T4, alone on page 2, has one.
    EXPECT_EQ(cuts(doc.pages[0]), 2);
    EXPECT_EQ(cuts(doc.pages[1]), 1);
    EXPECT_EQ(doc.pages[1].texts(), QStringList{"T4"});
}

TEST(ReportLayout, PageHeaderAndFooterFollowTheirFirstAndLastPageRules)
{
    MemoryPipeline rows = namesPipeline(120);
    Report r = simpleListing(rows);
    r.pageHeader.printOnFirstPage = false;
    r.pageFooter.printOnLastPage = false;
    const Document doc = r.run();
    // At least three pages are needed, so that one is neither first nor last and must carry both
    // header and footer.
    ASSERT_GE(doc.pageCount(), 3);
    for (const Page& p : doc.pages) {
        const bool first = p.number == 1;
        const bool last = p.number == doc.pageCount();
        // Compares presence with the rule in both directions, so a band printed where it should
        // not be fails just as a missing one does.
        EXPECT_EQ(p.find("Cabecalho") != nullptr, !first) << p.number;
        EXPECT_EQ(p.find("Pagina") != nullptr, !last) << p.number;
        EXPECT_EQ(p.find("Titulo") != nullptr, first) << p.number;
    }
    // Every name printed once, in order.
    QStringList names;
    // The prefix, with its space, picks out the detail rows; the title, header, summary and footer
    // texts do not start with it. A row lost or repeated at a page break changes the count of 120.
    for (const QString& t : allTexts(doc))
        if (t.startsWith("Nome "))
            names << t;
    ASSERT_EQ(names.size(), 120);
    EXPECT_EQ(names.front(), "Nome 1");
    EXPECT_EQ(names.back(), "Nome 120");
}

TEST(ReportLayout, ElementsAddedAtRunTimeGoToTheRightOfTheRightmostOne)
{
    Band band;
    Element& a = band.addRightOf(Element::label("A", "A", {3, 0, 30, 5}), 10);
    EXPECT_EQ(a.left, 3);   // the first element keeps its place
    Element& b = band.addRightOf(Element::label("B", "B", {0, 0, 40, 5}), 10);
    // A starts at 3 and is 30 wide, so with a gap of 10, B goes to 3 + 30 + 10 = 43, whatever left
    // it was made with.
    EXPECT_EQ(b.left, 43);
    band.add(Element::label("C", "C", {100, 0, 5, 5}));
    // C was placed by hand and ends at 105, beyond B's end at 83, so D goes to 115. The edge is
    // measured over all elements, not from the last one added this way.
    EXPECT_EQ(band.addRightOf(Element::label("D", "D", {0, 0, 5, 5}), 10).left, 115);
    EXPECT_TRUE(band.remove(band.find("C")));
    EXPECT_EQ(band.find("C"), nullptr);
    // D still ends at 115 + 5 = 120. Removing C moves nothing that was placed by it.
    EXPECT_EQ(band.rightmostEdge(), 120);
}

TEST(ReportLayout, LandscapeAndCustomPageSizesReachThePdf)
{
    korva::test::TempDir dir;
    struct Case {
        PageSetup page;
        QString expected;   // pdfinfo's page size, in whole points as PDF writers store it
    };
    // a4() is upright; the orientation turns it, so the long side becomes the width and the PDF
    // reads 842 x 595.
    PageSetup landscape = PageSetup::a4();
    landscape.orientation = Orientation::Landscape;
    const Case cases[] = {
        {PageSetup::custom(210, 148.5), "595 x 420"},
        {PageSetup::custom(180, 180), "510 x 510"},
        {landscape, "842 x 595"},
    };
    // Sizes are given in millimetres and a point is 1/72 inch: 180 / 25.4 * 72 is 510.2, hence
    // 510. All cases write to the same path, so writePdf must replace an existing file.
    for (const Case& c : cases) {
        MemoryPipeline rows = namesPipeline(1);
        Report r = simpleListing(rows);
        r.page = c.page;
        const Document doc = r.run();
        const QString path = dir.file("pagina.pdf");
        writePdf(doc, path);
        QProcess info;
        info.start("pdfinfo", {path});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(out.contains(c.expected)) << c.expected.toStdString() << "\n" << out.toStdString();
        EXPECT_EQ(doc.pages[0].width, c.page.pageWidth());
        EXPECT_TRUE(pdfText(path).contains("Nome 1"));
    }
}

TEST(ReportLayout, MemoLongerThanAPageContinuesOnTheNextPages)
{
    // Each paragraph is short enough for one line of the 150 wide memo, so splitting the printed
    // pieces at line breaks gives back this same list.
    QStringList paragraphs;
    for (int i = 1; i <= 150; ++i)
        paragraphs << QStringLiteral("linha %1 da observacao").arg(i);
    MemoryPipeline rows({"NOME", "OBS"}, {{"Alfa", paragraphs.join('\n')}, {"Beta", "curta"}});
    Report r;
    r.page = PageSetup::custom(210, 148.5);
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    r.pageFooter.height = 6;
    r.pageFooter.add(Element::systemValue("Pagina", SystemValue::PageNumberOfCount, {0, 1, 30, 4}));
    Band& d = r.data.detail;
    d.height = 12;
    d.add(Element::dataText("Nome", "NOME", {0, 0, 40, 5}));
    d.add(Element::memo("Obs", "OBS", {0, 5, 150, 5}));
    // Must come out once, below the last piece of the memo, and not on the page where the memo
    // began.
    d.add(Element::label("Depois", "fim", {0, 11, 20, 4})).shiftRelativeTo = "Obs";
    const Document doc = r.run();
    ASSERT_GE(doc.pageCount(), 3);
    QStringList memoLines;
    for (const Page& p : doc.pages)
        for (const PageItem& item : p.items) {
            if (item.element == "Obs")
                memoLines << item.text.split('\n');
            // The bottom margin is 10, so on this 148.5 high page nothing may reach below 138.5.
            // The small tolerance absorbs rounding in the added heights.
            EXPECT_LE(item.rect.bottom(), p.height - 10 + 1e-6) << item.element.toStdString();
        }
    // The first 150 lines belong to Alfa; mid() leaves out Beta's "curta", which follows them.
    EXPECT_EQ(memoLines.mid(0, 150), paragraphs);
    const QStringList texts = allTexts(doc);
    const qsizetype end = texts.indexOf("fim");
    ASSERT_GE(end, 0);
    // A page break between the two would put the footer's text in between, so this also shows that
    // Beta's band starts on the page where the memo ended.
    EXPECT_EQ(texts.indexOf("Beta"), end + 1);
    // Both places use %1, so one argument fills both, as in "4 de 4".
    EXPECT_EQ(doc.pages.back().find("Pagina")->text, QStringLiteral("%1 de %1").arg(doc.pageCount()));
}

TEST(ReportLayout, GroupsCanStartNewPagesAndRepeatTheirHeaders)
{
    MemoryPipeline rows({"FORNECEDOR", "NOTA"}, {});
    // Sixty rows of height 5 need 300, more than two whole pages of 148.5, so the Alfa group is
    // carried over at least twice. Beta's single row then makes the last page short enough to
    // compare in full.
    for (int i = 1; i <= 60; ++i)
        rows.addRow({"Alfa", i});
    rows.addRow({"Beta", 61});
    Report r;
    r.page = PageSetup::custom(210, 148.5);
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    Group g;
    g.field = "FORNECEDOR";
    g.startNewPage = true;
    g.reprintHeader = true;
    g.header.height = 6;
    g.header.add(Element::dataText("Fornecedor", "FORNECEDOR", {0, 0, 50, 5}));
    r.data.groups.push_back(std::move(g));
    r.data.detail.height = 5;
    r.data.detail.add(Element::dataText("Nota", "NOTA", {10, 0, 20, 4}));
    const Document doc = r.run();
    ASSERT_GE(doc.pageCount(), 3);
    // Also shows that startNewPage leaves no empty page before the first group, since such a page
    // would have no group header.
    for (const Page& p : doc.pages)
        EXPECT_NE(p.find("Fornecedor"), nullptr) << p.number;
    // The break comes before Beta's header, and Alfa's header is not repeated on the new group's
    // page.
    EXPECT_EQ(doc.pages.back().texts(), (QStringList{"Beta", "61"}));
    EXPECT_EQ(doc.pages[doc.pageCount() - 2].texts().front(), "Alfa");
}

TEST(ReportLayout, DisplayFormatsUseTheBrazilianSettings)
{
    MemoryPipeline rows({"VALOR", "NEG", "NOTA", "DATA", "INTEIRO"},
                        {{1234.5, -1234.5, "1234567890123", QDate(2026, 1, 31), 42}});
    Report r;
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    Band& d = r.data.detail;
    d.height = 6;
    // The part after the semicolon is for negative numbers, so -1234.5 prints as (1.234,50). In
    // the mask the comma asks for grouping and the point marks the decimals; the printed signs are
    // the Brazilian ones, the other way round.
    d.add(Element::dataText("Valor", "VALOR", {0, 0, 30, 5}, "#,0.00;(#,0.00)"));
    d.add(Element::dataText("Neg", "NEG", {35, 0, 30, 5}, "#,0.00;(#,0.00)"));
    // The value is text, yet it is laid into the digit places as a number is: 13 digits over 3 + 3
    // + 7 places give 123-456-7890123.
    d.add(Element::dataText("Nota", "NOTA", {70, 0, 40, 5}, "000-###-#######;0;_"));
    // Here mm means the month, unlike in Qt's own date formats, where it means minutes.
    d.add(Element::dataText("Data", "DATA", {115, 0, 25, 5}, "dd/mm/yyyy"));
    d.add(Element::dataText("Inteiro", "INTEIRO", {145, 0, 20, 5}));
    EXPECT_EQ(r.run().pages[0].texts(),
              (QStringList{"1.234,50", "(1.234,50)", "123-456-7890123", "31/01/2026", "42"}));
}

TEST(ReportLayout, LogoFromABlobFieldAndAnUnreadableOneLeavesTheImageEmpty)
{
    // One row with a PNG, one with bytes that are no image and one with null. The last two must
    // pass without an error and without an image item.
    MemoryPipeline rows({"LOGO"}, {{pngLogo()}, {QByteArray("not an image")}, {QVariant()}});
    Report r;
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    r.data.detail.height = 15;
    Element& logo = r.data.detail.add(Element::picture("Logo", {0, 0, 30, 12}));
    logo.field = "LOGO";
    const Document doc = r.run();
    int images = 0;
    for (const PageItem& i : doc.pages[0].items)
        if (i.kind == PageItem::Kind::Image) {
            ++images;
            EXPECT_EQ(i.image.size(), QSize(40, 20));
            // The margins of 10 move the element from 0, 0 to 10, 10. The rectangle is its whole
            // 30 by 12 frame, although the image itself is twice as wide as it is high.
            EXPECT_EQ(i.rect, QRectF(10, 10, 30, 12));
        }
    EXPECT_EQ(images, 1);
}

TEST(ReportDevices, PrinterHonoursPageRangeAndCopies)
{
    korva::test::TempDir dir;
    MemoryPipeline rows = namesPipeline(120);
    Report r = simpleListing(rows);
    const Document doc = r.run();
    ASSERT_GE(doc.pageCount(), 3);
    PrintOptions options;
    options.outputFile = dir.file("impressao.pdf");
    // Pages count from 1 and both ends are included, so 2 to 3 in two copies makes 4 pages.
    options.fromPage = 2;
    options.toPage = 3;
    options.copies = 2;
    print(doc, options);
    EXPECT_EQ(pdfPages(options.outputFile), 4);
    const QString text = pdfText(options.outputFile);
    // The trailing space matters: without it "Nome 10" or "Nome 100" would match as well.
    EXPECT_FALSE(text.contains("Nome 1 "));
    // Index 0 on page 2 is the page header's text, so index 1 is the first name printed there.
    EXPECT_TRUE(text.contains(doc.pages[1].texts()[1]));
}

TEST(ReportLayout, MemoTallerThanAPageSplitsBelowARepeatedGroupHeader)
{
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("ocorrencia %1").arg(i);
    // The short first row puts the long memo below a header and a row already printed, so it has
    // to start partway down a page.
    MemoryPipeline rows({"FORNECEDOR", "OBS"}, {{"Alfa", "curta"}, {"Alfa", lines.join('\n')}});
    Report r;
    r.page = PageSetup::custom(210, 148.5);
    r.setPipeline("Q", &rows);
    r.data.pipeline = "Q";
    Group g;
    g.field = "FORNECEDOR";
    g.reprintHeader = true;
    g.header.height = 6;
    g.header.add(Element::dataText("Fornecedor", "FORNECEDOR", {0, 0, 50, 5}));
    r.data.groups.push_back(std::move(g));
    r.data.detail.height = 6;
    r.data.detail.add(Element::memo("Obs", "OBS", {0, 0, 150, 5}));
    const Document doc = r.run();
    ASSERT_GE(doc.pageCount(), 3);
    // The upper limit catches a layout that fits only a few lines on a page when the repeated
    // header takes up part of it.
    ASSERT_LE(doc.pageCount(), 8);
    QStringList printed;
    for (const Page& p : doc.pages) {
        EXPECT_NE(p.find("Fornecedor"), nullptr) << p.number;
        for (const PageItem& item : p.items)
            if (item.element == "Obs" && item.text != "curta")
                printed << item.text.split('\n');
    }
    // The joined pieces must equal the source, so no line may be lost or printed twice where the
    // memo is split.
    EXPECT_EQ(printed, lines);
}
