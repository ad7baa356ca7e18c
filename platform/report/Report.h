#pragma once
// Band reports: a page set-up, the page bands, and a data level (pipeline, groups, detail,
// sub-details) walked row by row. Units are millimetres; run() lays the report out into a
// Document of positioned items that devices paint (Render.h) and tests read.
//
//   Report r;
//   r.page = PageSetup::a4();
//   r.setPipeline("Q_Itens", &itens);
//   r.data.pipeline = "Q_Itens";
//   r.data.detail.height = 5;
//   r.data.detail.add(Element::dataText("Descricao", "DESCRICAO", {0, 0, 80, 5}));
//   Document doc = r.run();
#include "platform/report/Document.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::report {

class Pipeline;
class Report;

// A failure of the report engine or of a template; the message is the user's (Portuguese).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

enum class ElementKind {
    Label,    // fixed text
    Text,     // one field's value, with a display format
    Memo,     // wrapped text (fixed or from a field); with `stretch` it grows and splits
    Image,    // a picture set in code, or from a BLOB field
    Line,     // horizontal at the top of its rectangle, or vertical at its left edge
    Rect,     // a frame, optionally filled
    System    // print date/time, page number, page count
};

enum class SystemValue { PrintDate, PrintTime, PrintDateTime, PageNumber, PageCount, PageNumberOfCount };

enum class LineDirection { Horizontal, Vertical };

struct Element {
    QString name;
    ElementKind kind = ElementKind::Label;
    // Position inside the band, in mm. A width of 0 or less makes a label, data text or
    // system value as wide as its text.
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 5.0;

    // Label and fixed memo: the text. Data elements: the engine puts the formatted value
    // here before the element's beforePrint runs, which may change it.
    QString text;
    QString pipeline;        // data elements; empty: the pipeline of the band's data level
    QString field;
    // Numbers: FormatFloat masks ("#,0.00;(#,0.00)"); dates: FormatDateTime ("dd/mm/yyyy");
    // an edit mask with ";" and a blank character ("000-###-#######;0;_") for texts and
    // integers. System values: the date/time format, or "%1" (page) and "%2" (count).
    QString displayFormat;

    Font font;
    Align align = Align::Left;
    bool wordWrap = false;   // Memo always wraps
    bool stretch = false;    // Memo: grows to hold its text, and continues on the next page
    bool visible = true;
    QColor background;       // invalid: transparent
    bool frame = false;      // a frame around a text element
    double penWidth = 0.2;   // mm, lines, rectangles and frames
    bool dashed = false;
    LineDirection direction = LineDirection::Horizontal;
    QImage image;
    ImageFit fit = ImageFit::Stretch;
    SystemValue system = SystemValue::PageNumber;
    // Placed below this element of the same band, keeping the design distance to it, so
    // that it follows the other's stretch. Empty: fixed position.
    QString shiftRelativeTo;

    std::function<void(Element&)> beforePrint;

    static Element label(const QString& name, const QString& text, QRectF mm);
    static Element dataText(const QString& name, const QString& field, QRectF mm,
                            const QString& displayFormat = {});
    static Element memo(const QString& name, const QString& field, QRectF mm);
    static Element picture(const QString& name, QRectF mm, ImageFit fit = ImageFit::Stretch);
    static Element line(const QString& name, QRectF mm, LineDirection direction = LineDirection::Horizontal);
    static Element rect(const QString& name, QRectF mm);
    static Element systemValue(const QString& name, SystemValue value, QRectF mm,
                               const QString& displayFormat = {});
};

class Band {
public:
    QString name;
    double height = 0.0;          // mm; the band grows with stretching elements
    bool visible = true;
    bool printOnFirstPage = true; // page header
    bool printOnLastPage = true;  // page footer
    bool newPage = false;         // starts a new page when the page holds content already
    QColor background;
    bool borderTop = false;
    bool borderBottom = false;
    // Runs before each print of the band, after its data elements took their values; it
    // may hide the band or its elements and change their texts. A band that does not fit
    // on the page is prepared again on the next page, so the event runs again there.
    std::function<void(Band&)> beforePrint;

    Band() = default;
    explicit Band(QString bandName, double bandHeight = 0.0)
        : name(std::move(bandName)), height(bandHeight) {}
    Band(Band&&) = default;
    Band& operator=(Band&&) = default;

    Element& add(Element element);
    // Adds the element `gap` mm to the right of the rightmost element of the band.
    Element& addRightOf(Element element, double gap);
    Element* find(const QString& elementName);
    bool remove(const Element* element);
    double rightmostEdge() const;   // 0 for an empty band
    const std::vector<std::unique_ptr<Element>>& elements() const { return m_elements; }

    // While the report runs (in beforePrint): how often the band was printed before, in
    // the whole report and on the current page.
    int printCount() const { return m_printCount; }
    int printCountOnPage() const { return m_printCountOnPage; }

    bool isEmpty() const { return m_elements.empty() && height <= 0.0; }

private:
    friend class Layouter;
    std::vector<std::unique_ptr<Element>> m_elements;
    int m_printCount = 0;
    int m_printCountOnPage = 0;
};

struct Group {
    QString field;               // the group breaks when this field's value changes
    Band header;
    Band footer;
    bool startNewPage = false;   // every group after the first starts on a new page
    bool reprintHeader = false;  // the header repeats on a page the group continues on
};

// One pipeline with its bands. The header and footer print before and after the rows of
// one walk (for a sub-detail: for each master row that has detail rows).
struct DataLevel {
    QString pipeline;            // empty: the detail prints once, without data
    Band header;
    std::vector<Group> groups;
    Band detail;
    Band footer;
    std::vector<DataLevel> subDetails;   // walked after each detail row, in order
};

enum class Orientation { Portrait, Landscape };

struct PageSetup {
    double width = 210.0;        // mm, portrait
    double height = 297.0;
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10.0;
    double marginTop = 10.0;
    double marginRight = 10.0;
    double marginBottom = 10.0;

    static PageSetup a4();
    static PageSetup custom(double widthMm, double heightMm);
    void setMargins(double all) { marginLeft = marginTop = marginRight = marginBottom = all; }
    double pageWidth() const;    // after orientation
    double pageHeight() const;
    double printableWidth() const { return pageWidth() - marginLeft - marginRight; }
};

// What a report prints when its main pipeline has no rows.
enum class OnEmpty {
    NoPages,         // no page at all
    PageWithBands    // one page with title, headers, summary and footers, no detail
};

class Report {
public:
    QString name;
    PageSetup page;
    OnEmpty onEmpty = OnEmpty::NoPages;
    Band title{QStringLiteral("Title")};
    Band pageHeader{QStringLiteral("PageHeader")};
    Band columnHeader{QStringLiteral("ColumnHeader")};
    DataLevel data;
    Band summary{QStringLiteral("Summary")};
    Band pageFooter{QStringLiteral("PageFooter")};
    std::function<void(Report&)> beforePrint;   // once per run, before the first band
    QDateTime printDateTime;                    // fixed for a run; invalid: the clock's

    Report();
    ~Report();
    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;

    // Pipelines are observed, never owned; the template names them.
    void setPipeline(const QString& pipelineName, Pipeline* pipeline);
    Pipeline* pipeline(const QString& pipelineName) const;

    // Lays the report out. Throws Error for a missing pipeline.
    Document run();

    // While running: the current page number, and a field's value as the bands see it
    // (a group footer sees the last row of its group).
    int pageNumber() const;
    QVariant fieldValue(const QString& pipelineName, const QString& field) const;

    Band* findBand(const QString& bandName);
    Element* findElement(const QString& elementName);

private:
    friend class Layouter;
    std::map<QString, Pipeline*> m_pipelines;
    class Layouter* m_running = nullptr;
};

} // namespace platform::report
