#pragma once
// A laid-out report: pages of positioned items in millimetres from the page's top-left
// corner. The same pages are painted into a PDF, a printer or the preview, and tests read
// them directly.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <vector>

namespace platform::report {

// Font of a text element; size in points.
struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    bool operator==(const Font&) const = default;
};

enum class Align { Left, Center, Right };

enum class ImageFit {
    Stretch,      // fills the element's rectangle
    KeepAspect,   // as large as fits, centred, proportions kept
    None          // natural size at 96 dpi from the top-left corner, clipped
};

struct PageItem {
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    QRectF rect;                // mm; for a line, the segment from topLeft to bottomRight
    QString text;               // Text: the lines to draw, already broken, joined by '\n'
    Font font;
    Align align = Align::Left;
    QColor fill;                // invalid: transparent
    bool frame = false;         // Text: a frame around the rectangle
    double penWidth = 0.2;      // mm, lines and frames
    bool dashed = false;
    QImage image;
    ImageFit fit = ImageFit::Stretch;
    QString element;            // name of the element it came from, for tests and events
};

struct Page {
    int number = 0;             // from 1
    double width = 210.0;       // mm
    double height = 297.0;      // mm
    std::vector<PageItem> items;

    // The texts of the page in reading order (top to bottom, then left to right).
    QStringList texts() const;
    // The first text item produced by the named element, or nullptr.
    const PageItem* find(const QString& element) const;
};

struct Document {
    QString title;
    std::vector<Page> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

} // namespace platform::report
