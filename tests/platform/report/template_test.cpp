/*
 * Checks that a report saved as a JSON template comes back as the same report, and that faulty
 * templates are refused with a useful message. The round trip is compared twice: as saved bytes,
 * and as laid-out pages item by item. Pipelines and events are attached after loading, by the
 * names kept in the template, so those names link a template to its program. The last test damages
 * a good template at random and accepts either a loaded report or the module's own Error.
 */
#include "platform/report/Pipeline.h"
#include "platform/report/Template.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform::report;

namespace {

// Sets many properties and several kinds of element, as the round trip only proves what is used
// here. A new property of the template should be set here as well.
Report sampleReport()
{
    Report r;
    r.name = "Relação Inconsistências Contabilização";
    r.page = PageSetup::custom(210, 148.5);
    // Turned on its side, the 210 by 148.5 page is 148.5 wide, which the round trip checks at its
    // end.
    r.page.orientation = Orientation::Landscape;
    r.page.marginLeft = 6.35;
    r.onEmpty = OnEmpty::PageWithBands;
    r.pageHeader.height = 14;
    // The picture exists only in memory, so the template itself has to carry its data.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    r.pageHeader.add(Element::picture("Logo", {0, 0, 20, 10}, ImageFit::KeepAspect)).image = logo;
    Element& title = r.pageHeader.add(Element::label("Titulo", "Relação", {30, 0, 100, 8}));
    title.font.pointSize = 14;
    title.font.bold = true;
    title.align = Align::Right;
    r.pageHeader.add(Element::line("Linha", {0, 12, 190, 0}));
    r.pageFooter.height = 8;
    r.pageFooter.borderTop = true;
    r.pageFooter.printOnLastPage = false;
    r.pageFooter.add(Element::systemValue("Emissao", SystemValue::PrintDate, {0, 2, 30, 4}));
    r.pageFooter.add(Element::systemValue("Pagina", SystemValue::PageNumber, {150, 2, 20, 4}));
    r.data.pipeline = "Q_Inconsistencia";
    Group g;
    g.field = "CODIGO_EMPRESA";
    g.reprintHeader = true;
    g.header.name = "CabEmpresa";
    g.header.height = 6;
    g.header.background = QColor("#c0c0c0");
    g.header.add(Element::dataText("Empresa", "CODIGO_EMPRESA", {0, 0, 30, 5}));
    r.data.groups.push_back(std::move(g));
    r.data.detail.name = "Detalhe";
    r.data.detail.height = 6;
    r.data.detail.add(Element::dataText("Data", "DATA", {0, 0, 25, 5}, "dd/mm/yyyy"));
    Element& memo = r.data.detail.add(Element::memo("Descricao", "DESCRICAO_ERRO", {30, 0, 120, 5}));
    memo.font.pointSize = 7;
    Element& box = r.data.detail.add(Element::rect("Caixa", {155, 0, 30, 5}));
    box.dashed = true;
    r.data.detail.add(Element::label("Depois", "fim", {0, 6, 20, 4})).shiftRelativeTo = "Descricao";
    return r;
}

// Two rows for company 1 and one for company 2, in order, so the grouped report prints two group
// headers.
struct Rows {
    MemoryPipeline pipeline{{"CODIGO_EMPRESA", "DATA", "DESCRICAO_ERRO"},
                            {{1, QDate(2026, 5, 2), "Conta contábil não encontrada para o lançamento"},
                             {1, QDate(2026, 5, 3), "Centro de custo inativo"},
                             {2, QDate(2026, 5, 3), "Histórico padrão ausente"}}};
};

} // namespace

TEST(ReportTemplate, SavedTemplateLaysOutExactlyAsTheReportItCameFrom)
{
    Report original = sampleReport();
    const QByteArray json = saveTemplate(original);
    Report loaded = loadTemplate(json);
    // Saving what was loaded must give the same bytes, so nothing that is written may be lost or
    // changed on loading. A property that is never written would go unnoticed here; the comparison
    // of the pages is there for that.
    EXPECT_EQ(saveTemplate(loaded), json);

    // Each report has its own rows, so the second run does not depend on where the first one left
    // them.
    Rows a, b;
    original.setPipeline("Q_Inconsistencia", &a.pipeline);
    loaded.setPipeline("Q_Inconsistencia", &b.pipeline);
    // Both get the same moment, otherwise the printed date could differ.
    original.printDateTime = loaded.printDateTime = QDateTime(QDate(2026, 5, 4), QTime(8, 0));
    const Document x = original.run();
    const Document y = loaded.run();
    ASSERT_EQ(x.pageCount(), y.pageCount());
    for (int p = 0; p < x.pageCount(); ++p) {
        // Stops the test when the counts differ, because the loop below reads both lists with the
        // same index.
        ASSERT_EQ(x.pages[p].items.size(), y.pages[p].items.size());
        EXPECT_EQ(x.pages[p].width, y.pages[p].width);
        for (size_t i = 0; i < x.pages[p].items.size(); ++i) {
            const PageItem& u = x.pages[p].items[i];
            const PageItem& v = y.pages[p].items[i];
            EXPECT_EQ(u.element, v.element);
            EXPECT_EQ(u.kind, v.kind);
            EXPECT_EQ(u.text, v.text);
            EXPECT_EQ(u.rect, v.rect);
            EXPECT_EQ(u.font, v.font);
            EXPECT_EQ(u.dashed, v.dashed);
            EXPECT_EQ(u.image.size(), v.image.size());
        }
    }
    EXPECT_EQ(loaded.page.pageWidth(), 148.5);
    EXPECT_EQ(loaded.onEmpty, OnEmpty::PageWithBands);
}

TEST(ReportTemplate, EventsAreBoundByNameAfterLoading)
{
    Report r = loadTemplate(saveTemplate(sampleReport()));
    Rows rows;
    r.setPipeline("q_inconsistencia", &rows.pipeline);   // names match in any case
    // The pointers lead into this loaded report, so they are fetched after loading and hold only
    // while it lives. An unknown name gives null, hence the assertions before they are used.
    Band* header = r.findBand("CabEmpresa");
    Element* title = r.findElement("Titulo");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(title, nullptr);
    r.beforePrint = [&](Report&) { title->text = "Empresa: Frigorífico"; };
    // Hides the group header of company 2 only. The list is searched for whole texts, so a date
    // with a 2 in it does not count as "2".
    header->beforePrint = [&](Band& b) { b.visible = rows.pipeline.value("CODIGO_EMPRESA") != 2; };
    const QStringList texts = r.run().pages[0].texts();
    EXPECT_EQ(texts.front(), "Empresa: Frigorífico");
    EXPECT_TRUE(texts.contains("1"));
    EXPECT_FALSE(texts.contains("2"));
}

// A template and the piece of text its error message must contain, mostly the path to the faulty
// value.
struct BadTemplate {
    const char* json;
    const char* where;
};

class ReportTemplateErrors : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(ReportTemplateErrors, NameWhereTheyGaveUp)
{
    try {
        loadTemplate(GetParam().json);
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().where))) << e.message().toStdString();
    }
}

// Goes from text that is no JSON, through a wrong top level, format or version, to single bad
// values. Paths count from 0: with a good label first and an unknown type second, the message must
// name data.detail.elements[1].type.
INSTANTIATE_TEST_SUITE_P(Cases, ReportTemplateErrors, ::testing::Values(
    BadTemplate{"{\"format\": \"korva-report\", ", "ilegível"},
    BadTemplate{"[1, 2]", "modelo"},
    BadTemplate{"{\"format\": \"outro\", \"version\": 1}", "format"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 9}", "version"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"page\": {\"width\": -1}}", "page"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"data\": {\"detail\": {\"elements\": [{}]}}}",
                "data.detail.elements[0].type"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"data\": {\"detail\": {\"elements\": "
                "[{\"type\": \"label\"}, {\"type\": \"barcode\"}]}}}", "data.detail.elements[1].type"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"data\": {\"groups\": [{\"header\": {}}]}}",
                "data.groups[0].field"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"data\": {\"detail\": {\"elements\": "
                "[{\"type\": \"text\"}]}}}", "data.detail.elements[0].field"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"bands\": {\"title\": {\"height\": \"alta\"}}}",
                "bands.title.height"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"bands\": {\"title\": {\"elements\": "
                "[{\"type\": \"label\", \"font\": {\"color\": \"azulado\"}}]}}}", "bands.title.elements[0].font.color"},
    BadTemplate{"{\"format\": \"korva-report\", \"version\": 1, \"data\": {\"detail\": {\"elements\": "
                "[{\"type\": \"image\", \"image\": \"bm90IGFuIGltYWdl\"}]}}}", "data.detail.elements[0].image"}));

// Damaged templates (a byte changed, a piece cut off) load or fail with our error, and
// what loads still runs.
TEST(ReportTemplate, DamagedTemplatesFailCleanly)
{
    const QByteArray good = saveTemplate(sampleReport());
    // The replacement characters are ones that JSON itself uses, so a good part of the damaged
    // templates still parses and reaches the later checks.
    const QByteArray alphabet = "{}[]\":,.-0123456789eE truefalsnu\\abcxyz";
    // The fixed seed repeats the same damage on each run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 rng(20260315);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray bad = good;
        // One round in ten cuts the text at a random length, possibly down to nothing. The others
        // overwrite one to three bytes, which may hit the same place twice or write the character
        // already there.
        if (round % 10 == 0) {
            bad.truncate(int(rng() % bad.size()));
        } else {
            for (int n = 1 + int(rng() % 3); n > 0; --n)
                bad[int(rng() % bad.size())] = alphabet[int(rng() % alphabet.size())];
        }
        try {
            Report r = loadTemplate(bad);
            ++loaded;
            Rows rows;
            r.setPipeline("Q_Inconsistencia", &rows.pipeline);
            // What loads is also run, since a damaged size or name may only matter during layout.
            // An Error from here is accepted too, for instance when a field's name was changed.
            r.run();
        } catch (const Error&) {
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": " << e.what() << "\n" << bad.toStdString();
        }
    }
    // Counted before the run, so it shows how many templates were accepted by loading. If nearly
    // all were refused, the layout of damaged reports would hardly be tested.
    EXPECT_GT(loaded, 100) << loaded;
}
