/*
 * Drives the report viewer and its preview window through the same three-page report and checks
 * what a user would see. The fixture feeds rows to a report, whose pages reach the viewer in one
 * of two ways: setReport followed by generate, or a finished document from run passed to
 * setDocument. The tests then move, zoom or click, and read back the page, the scale and the
 * callbacks.
 */
#include "platform/report/Pipeline.h"
#include "platform/report/ReportViewer.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

using namespace platform::report;

namespace {

// The report is handed the address of rows, so an instance has to stay where it was built. In the
// tests it is declared before the viewer and therefore outlives it.
struct ThreePages {
    MemoryPipeline rows{{"N"}, {}};
    Report report;
    ThreePages()
    {
        // 120 rows of 6 mm make 720 mm of detail: more than two 297 mm pages hold (594 mm), and
        // few enough for three.
        for (int i = 1; i <= 120; ++i)
            rows.addRow({i});
        report.setPipeline("Q", &rows);
        report.data.pipeline = "Q";
        report.data.detail.height = 6;
        report.data.detail.add(Element::dataText("N", "N", {0, 0, 20, 5}));
    }
};

} // namespace

TEST(ReportViewer, NavigationClampsAndTellsPageAndStatusChanges)
{
    ThreePages data;
    ReportViewer viewer;
    viewer.resize(800, 600);
    std::vector<int> pages;
    QStringList statuses;
    // The callbacks are set before generate so that the first page and the progress text are
    // recorded too.
    viewer.pageChanged = [&](int p) { pages.push_back(p); };
    viewer.statusChanged = [&](const QString& s) { statuses << s; };
    viewer.setReport(&data.report);
    viewer.generate();
    ASSERT_EQ(viewer.pageCount(), 3);
    viewer.nextPage();
    viewer.lastPage();
    viewer.nextPage();        // no page after the last
    viewer.gotoPage(0);       // clamped to the first
    viewer.priorPage();
    // generate gives 1, nextPage 2, lastPage 3 and gotoPage(0) 1. The nextPage on page 3 and the
    // priorPage on page 1 change nothing and so add no entry.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(statuses.front(), "Gerando o relatório...");
    EXPECT_EQ(statuses.back(), "Página 1 de 3");
    viewer.generate();        // generating again shows page 1 again
    EXPECT_EQ(viewer.currentPage(), 1);
}

TEST(ReportViewer, ZoomModesFitThePage)
{
    ThreePages data;
    ReportViewer viewer;
    viewer.resize(800, 600);
    viewer.setDocument(data.report.run());
    const double width = 800 - 2 * viewer.deadSpace;
    viewer.setZoomMode(ZoomMode::PageWidth);
    EXPECT_NEAR(viewer.pixelsPerMm() * 210, viewer.viewport()->width() - 2 * viewer.deadSpace, 1.0);
    viewer.setZoomMode(ZoomMode::WholePage);
    EXPECT_NEAR(viewer.pixelsPerMm() * 297, viewer.viewport()->height() - 2 * viewer.deadSpace, 1.0);
    // In a window this wide the height is the limit: about 600 / 297 = 2 pixels per mm makes the
    // page some 424 pixels wide, well under 800.
    EXPECT_LT(viewer.pixelsPerMm() * 210, width);
    viewer.setZoomPercent(150);
    EXPECT_EQ(viewer.zoomMode(), ZoomMode::Percentage);
    EXPECT_EQ(viewer.zoomPercent(), 150);
}

TEST(ReportViewer, SteppingPastThePageEdgeTurnsThePageButNotPastTheEnds)
{
    ThreePages data;
    ReportViewer viewer;
    viewer.resize(600, 400);
    viewer.setDocument(data.report.run());
    viewer.setZoomPercent(100);
    viewer.stepUp(10);                    // first page, top: stays
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_TRUE(viewer.atTop());
    viewer.stepDown(10);
    EXPECT_FALSE(viewer.atTop());
    // A step turns the page only when the view already rests on the edge, hence the scroll before
    // stepping.
    viewer.scrollToBottom();
    viewer.stepDown(10);                  // bottom of page 1: top of page 2
    EXPECT_EQ(viewer.currentPage(), 2);
    EXPECT_TRUE(viewer.atTop());
    viewer.stepUp(10);                    // top of page 2: bottom of page 1
    EXPECT_EQ(viewer.currentPage(), 1);
    EXPECT_TRUE(viewer.atBottom());
    viewer.lastPage();
    viewer.scrollToBottom();
    viewer.stepDown(10);                  // last page, bottom: stays
    EXPECT_EQ(viewer.currentPage(), 3);
    EXPECT_TRUE(viewer.atBottom());
}

TEST(PreviewWindow, ButtonsPageBoxAndZoomListDriveTheViewer)
{
    ThreePages data;
    PreviewWindow window;
    ReportViewer* viewer = window.viewer();
    viewer->setReport(&data.report);
    viewer->generate();
    int printed = 0;
    viewer->printHandler = [&](const Document& doc) { printed = doc.pageCount(); };
    window.findChild<QPushButton*>("B_Ultima")->click();
    EXPECT_EQ(viewer->currentPage(), 3);
    EXPECT_EQ(window.findChild<QSpinBox*>("E_Pagina")->value(), 3);
    window.findChild<QPushButton*>("B_Anterior")->click();
    EXPECT_EQ(viewer->currentPage(), 2);
    auto* pageBox = window.findChild<QSpinBox*>("E_Pagina");
    pageBox->setValue(1);
    // setValue does not emit editingFinished, which Qt sends on Enter or loss of focus, so the
    // test emits it itself.
    emit pageBox->editingFinished();
    EXPECT_EQ(viewer->currentPage(), 1);
    auto* zoom = window.findChild<QComboBox*>("E_Zoom");
    zoom->setCurrentText("50%");
    EXPECT_EQ(viewer->zoomPercent(), 50);
    zoom->setCurrentText("Página Inteira");
    EXPECT_EQ(viewer->zoomMode(), ZoomMode::WholePage);
    window.findChild<QPushButton*>("B_Imprime")->click();
    EXPECT_EQ(printed, 3);
    EXPECT_FALSE(window.grab().toImage().isNull());
}
