// A grid over a 100,000-row dataset scrolled from the first row to the last, every row
// painted once off screen, against a QTableView over a QStandardItemModel holding the same
// texts. The ratio of the two is printed at the end of the run.
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/text/Format.h"
#include "platform/ui/Grid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <iostream>
#include <map>

using platform::db::FieldKind;

namespace {

// Loads the same generated rows into a memory table and a QStandardItemModel, then drives a grid
// over the first and a plain QTableView over the second through one shared scroll-and-paint loop.
// Both benchmarks use the single Data object that main builds before the run, so loading stays out
// of the timings. The views get the same row height, size and scroll mode, and RatioReporter
// divides the two times at the end.
constexpr int rows = 100000;
// setUpView() applies this height and scrollAndPaint() divides by it; the two must agree for a
// page step to match what is visible.
constexpr int rowHeight = 20;
const QSize viewSize(1000, 600);

struct Data {
    platform::db::MemTable table;
    // The source is given the table's address, so the table must be declared before it and the
    // object must not be moved.
    platform::db::DataSource source{&table};
    QStandardItemModel standard;

    Data()
    {
        table.addFieldDef(QStringLiteral("SEQUENCIAL"), FieldKind::Integer);
        table.addFieldDef(QStringLiteral("NOTA_ENTRADA"), FieldKind::Text, 20);
        table.addFieldDef(QStringLiteral("NOME"), FieldKind::Text, 60);
        table.addFieldDef(QStringLiteral("DATA_EMISSAO"), FieldKind::Date);
        table.addFieldDef(QStringLiteral("VALOR_TOTAL"), FieldKind::Float);
        table.addFieldDef(QStringLiteral("SITUACAO"), FieldKind::Text, 1);
        table.open();
        table.disableControls();
        const QDateTime base(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < rows; ++i) {
            table.append();
            table[QStringLiteral("SEQUENCIAL")].setAsInteger(i + 1);
            table[QStringLiteral("NOTA_ENTRADA")].setAsString(QString::number(100000 + i));
            table[QStringLiteral("NOME")].setAsString(QStringLiteral("Fornecedor de carnes %1 Ltda").arg(i % 977));
            table[QStringLiteral("DATA_EMISSAO")].setAsDateTime(base.addDays(i % 365));
            // The values repeat after 10,000 rows and run from 0.5 to 13,699.13.
            table[QStringLiteral("VALOR_TOTAL")].setAsFloat((i % 10000) * 1.37 + 0.5);
            table[QStringLiteral("SITUACAO")].setAsString(QStringLiteral("AFVD").mid(i % 4, 1));
            table.post();
        }
        table.enableControls();
        // The appends leave the table on its last row; this returns it to the first before a grid
        // is attached.
        table.first();

        // The baseline holds the texts the grid shows.
        standard.setColumnCount(6);
        standard.setRowCount(rows);
        // These formulas repeat those of the load loop with i as r, and the number format equals
        // the grid's displayFormat. A change in one place must be made in the other, or the two
        // views paint different texts.
        for (int r = 0; r < rows; ++r) {
            standard.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
            standard.setItem(r, 1, new QStandardItem(QString::number(100000 + r)));
            standard.setItem(r, 2, new QStandardItem(QStringLiteral("Fornecedor de carnes %1 Ltda").arg(r % 977)));
            standard.setItem(r, 3, new QStandardItem(base.addDays(r % 365).toString(QStringLiteral("dd/MM/yyyy"))));
            standard.setItem(r, 4, new QStandardItem(
                platform::text::FormatFloat(QStringLiteral("###,###,##0.00"), (r % 10000) * 1.37 + 0.5)));
            standard.setItem(r, 5, new QStandardItem(QStringLiteral("AFVD").mid(r % 4, 1)));
        }
    }
};

// Built on the first call. main makes that call once the QApplication exists and before the
// benchmarks start.
Data& data()
{
    static Data d;
    return d;
}

// Scrolls a view from top to bottom, one page at a time, painting each page into an image.
int scrollAndPaint(QTableView* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // A partly visible row is not counted: 575 pixels give 28 rows, and the cut row is painted
    // again on the next page. The viewport must be at least one row high, or the loop would not
    // advance.
    const int pageRows = view->viewport()->height() / rowHeight;
    int painted = 0;
    for (int top = 0; top < rows; top += pageRows) {
        // The value is a row number because setUpView() selects scrolling per item. Near the end
        // the scroll bar limits it to its maximum, so the last page overlaps the one before.
        bar->setValue(top);
        QPainter p(&image);
        // render() paints at once into the image, so the work falls inside the timed loop instead
        // of waiting for the event loop.
        view->viewport()->render(&p);
        painted += pageRows;
    }
    // Whole pages are counted, so the result can exceed the row total: 28 rows a page take 3,572
    // pages and give 100,016.
    return painted;
}

void setUpView(QTableView* view)
{
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->hide();
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void BM_GridOverDataset(benchmark::State& state)
{
    Data& d = data();
    platform::ui::Grid grid(nullptr, QStringLiteral("view_NotasEntrada"));
    grid.addColumn(QStringLiteral("SEQUENCIAL"), QStringLiteral("Seq."));
    grid.addColumn(QStringLiteral("NOTA_ENTRADA"), QStringLiteral("Documento"));
    // The width equals the 250 set on column 2 of the plain view.
    grid.addColumn(QStringLiteral("NOME"), QStringLiteral("Razão Social"))->width = 250;
    grid.addColumn(QStringLiteral("DATA_EMISSAO"), QStringLiteral("Emissão"), platform::ui::GridColumn::Date);
    grid.addColumn(QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"))->displayFormat =
        QStringLiteral("###,###,##0.00");
    grid.addColumn(QStringLiteral("SITUACAO"), QStringLiteral("Situação"));
    grid.setDataSource(&d.source);
    setUpView(grid.view());
    grid.resize(viewSize);
    grid.show();
    // Handling the pending show and layout events here gives the viewport its final size before
    // scrollAndPaint() reads it, and keeps that work out of the timing.
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(scrollAndPaint(grid.view()));
}

void BM_TableViewOverStandardModel(benchmark::State& state)
{
    Data& d = data();
    QTableView view;
    view.setModel(&d.standard);
    view.setColumnWidth(2, 250);
    setUpView(&view);
    view.resize(viewSize);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state)
        benchmark::DoNotOptimize(scrollAndPaint(&view));
}

// The iteration count is fixed, so each benchmark reports one run whose time is the average of
// three full scrolls.
BENCHMARK(BM_TableViewOverStandardModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridOverDataset)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        double grid = 0, baseline = 0;
        for (auto& [name, t] : m_times) {
            if (name.find("BM_GridOverDataset") == 0)
                grid = t;
            if (name.find("BM_TableViewOverStandardModel") == 0)
                baseline = t;
        }
        // Either time stays 0 when its benchmark was filtered out, and then no ratio is printed.
        if (grid > 0 && baseline > 0)
            std::cout << "grid / QTableView over QStandardItemModel: " << grid / baseline << " (target < 2)\n";
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    data();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
