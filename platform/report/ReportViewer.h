#pragma once
// The report viewer: one page at a time on a grey desk, zoomed to the page width, the
// whole page or a percentage, with scrolling, page navigation and status and page-changed
// events; and a ready preview window built on it.
#include "platform/report/Document.h"
#include "platform/report/Render.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QSpinBox;

namespace platform::report {

class Report;

enum class ZoomMode { PageWidth, WholePage, Percentage };

class ReportViewer : public QAbstractScrollArea {
public:
    explicit ReportViewer(QWidget* parent = nullptr);

    // The report is observed; generate() lays it out (again) and shows page 1.
    void setReport(Report* report);
    void generate();
    void setDocument(Document document);
    const Document& document() const { return m_document; }

    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const { return m_page; }   // from 1; 0 without pages
    void gotoPage(int page);                      // clamped to the pages there are
    void firstPage() { gotoPage(1); }
    void priorPage() { gotoPage(m_page - 1); }
    void nextPage() { gotoPage(m_page + 1); }
    void lastPage() { gotoPage(pageCount()); }

    void setZoomMode(ZoomMode mode);
    void setZoomPercent(int percent);             // switches to ZoomMode::Percentage
    ZoomMode zoomMode() const { return m_mode; }
    int zoomPercent() const;                      // the effective zoom
    double pixelsPerMm() const;

    // Scrolling by the scroll bars' single steps. stepDown at the bottom of a page goes to
    // the top of the next one, stepUp at the top to the bottom of the previous one; on the
    // last (first) page the view stays where it is.
    void scrollBySteps(int vertical, int horizontal = 0);
    void stepDown(int steps);
    void stepUp(int steps);
    void scrollToTop();
    void scrollToBottom();
    bool atTop() const;
    bool atBottom() const;

    // Prints the pages: printHandler when set, else the system's print dialog.
    void print();
    QString status() const { return m_status; }

    std::function<void(int)> pageChanged;
    std::function<void(const QString&)> statusChanged;
    std::function<void(const Document&)> printHandler;
    int deadSpace = 30;   // pixels around the page

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setStatus(const QString& status);
    void updateScrollBars();
    QSizeF pageSizeMm() const;

    Report* m_report = nullptr;
    Document m_document;
    int m_page = 0;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    QString m_status;
};

// A preview window: navigation, page box, zoom list, print and close, status line.
class PreviewWindow : public QDialog {
public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    ReportViewer* viewer() const { return m_viewer; }

    // Shows the report modally; it is generated when the window opens.
    void execute(Report& report);

private:
    void applyZoom(int index);
    ReportViewer* m_viewer;
    QSpinBox* m_pageBox;
    QComboBox* m_zoom;
    QLabel* m_status;
};

} // namespace platform::report
