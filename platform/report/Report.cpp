/*
 * Lays out a report as pages of positioned items by passing data rows through bands. Report holds
 * the design and the registered pipelines; run() hands them to a Layouter, which opens a page,
 * walks the data levels recursively and sends bands through prepare(), which fills and measures
 * them, and then on to the current page. A vertical position in millimetres, shared by these
 * steps, decides when a page ends. Group footers read a saved copy of the previous row, since the
 * cursor has already moved on. Page totals are filled in after the last page.
 */
#include "platform/report/Report.h"

#include "platform/report/Format.h"
#include "platform/report/Metrics.h"
#include "platform/report/Pipeline.h"

#include <cmath>
#include <set>

namespace platform::report {

// ---------------------------------------------------------------------------------------
// Elements and bands

Element Element::label(const QString& name, const QString& text, QRectF mm)
{
    // The other factories start from label() and then change the kind, so whatever is set here
    // reaches them too.
    Element e;
    e.name = name;
    e.kind = ElementKind::Label;
    e.text = text;
    e.left = mm.left();
    e.top = mm.top();
    e.width = mm.width();
    e.height = mm.height();
    return e;
}

Element Element::dataText(const QString& name, const QString& field, QRectF mm, const QString& displayFormat)
{
    Element e = label(name, {}, mm);
    e.kind = ElementKind::Text;
    e.field = field;
    e.displayFormat = displayFormat;
    return e;
}

Element Element::memo(const QString& name, const QString& field, QRectF mm)
{
    Element e = label(name, {}, mm);
    e.kind = ElementKind::Memo;
    e.field = field;
    e.wordWrap = true;
    // Lets the layout raise the memo above its designed height and, when it is taller than a page,
    // continue it on the next one.
    e.stretch = true;
    return e;
}

Element Element::picture(const QString& name, QRectF mm, ImageFit fit)
{
    Element e = label(name, {}, mm);
    e.kind = ElementKind::Image;
    e.fit = fit;
    return e;
}

Element Element::line(const QString& name, QRectF mm, LineDirection direction)
{
    Element e = label(name, {}, mm);
    e.kind = ElementKind::Line;
    e.direction = direction;
    return e;
}

Element Element::rect(const QString& name, QRectF mm)
{
    Element e = label(name, {}, mm);
    e.kind = ElementKind::Rect;
    return e;
}

Element Element::systemValue(const QString& name, SystemValue value, QRectF mm, const QString& displayFormat)
{
    Element e = label(name, {}, mm);
    e.kind = ElementKind::System;
    e.system = value;
    e.displayFormat = displayFormat;
    return e;
}

Element& Band::add(Element element)
{
    // Elements are held by pointer, so the returned reference stays valid when later additions
    // make the vector grow. It ends when the element is removed.
    m_elements.push_back(std::make_unique<Element>(std::move(element)));
    return *m_elements.back();
}

Element& Band::addRightOf(Element element, double gap)
{
    // Replaces the element's own left: after an element at 10 with width 30, a gap of 2 gives 42.
    // In an empty band the given left is kept.
    if (!m_elements.empty())
        element.left = rightmostEdge() + gap;
    return add(std::move(element));
}

Element* Band::find(const QString& elementName)
{
    for (auto& e : m_elements)
        if (e->name == elementName)
            return e.get();
    return nullptr;
}

bool Band::remove(const Element* element)
{
    const auto it = std::find_if(m_elements.begin(), m_elements.end(),
                                 [element](const auto& e) { return e.get() == element; });
    if (it == m_elements.end())
        return false;
    // Destroys the element, so pointers and references to it end here. An element of another band
    // is not found and leaves this one unchanged.
    m_elements.erase(it);
    return true;
}

double Band::rightmostEdge() const
{
    double right = 0.0;
    // A width of 0 or less means automatic width, known only at layout time, so such an element
    // counts just with its left edge.
    for (const auto& e : m_elements)
        right = std::max(right, e->left + std::max(0.0, e->width));
    return right;
}

// ---------------------------------------------------------------------------------------
// Page set-up

PageSetup PageSetup::a4()
{
    return PageSetup{};
}

PageSetup PageSetup::custom(double widthMm, double heightMm)
{
    PageSetup p;
    p.width = widthMm;
    p.height = heightMm;
    return p;
}

double PageSetup::pageWidth() const
{
    // width and height describe the upright sheet and the orientation swaps them: 210 x 297 in
    // landscape gives a page 297 wide and 210 high.
    return orientation == Orientation::Portrait ? width : height;
}

double PageSetup::pageHeight() const
{
    return orientation == Orientation::Portrait ? height : width;
}

// ---------------------------------------------------------------------------------------
// Layout

namespace {

// Tolerance in millimetres for summed heights, so that rounding does not push a band that fits
// exactly to another page.
constexpr double kEpsilon = 1e-6;

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls count as equal, so consecutive rows with a null group field stay in one group; a
    // null next to a value starts a new one.
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    return a == b;
}

bool isTextKind(ElementKind kind)
{
    return kind == ElementKind::Label || kind == ElementKind::Text || kind == ElementKind::Memo
        || kind == ElementKind::System;
}

bool isDataBound(const Element& e)
{
    return !e.field.isEmpty()
        && (e.kind == ElementKind::Text || e.kind == ElementKind::Memo || e.kind == ElementKind::Image);
}

QString defaultSystemFormat(SystemValue value)
{
    switch (value) {
    case SystemValue::PrintDate: return QStringLiteral("dd/mm/yyyy");
    case SystemValue::PrintTime: return QStringLiteral("hh:nn:ss");
    case SystemValue::PrintDateTime: return QStringLiteral("dd/mm/yyyy hh:nn:ss");
    case SystemValue::PageNumber: return QStringLiteral("%1");
    case SystemValue::PageCount: return QStringLiteral("%2");
    case SystemValue::PageNumberOfCount: return QStringLiteral("%1 de %2");
    }
    return {};
}

bool isPageValue(SystemValue value)
{
    // These values are recorded by emitItem() and written again at the end of the run, when the
    // page total is known.
    return value == SystemValue::PageNumber || value == SystemValue::PageCount
        || value == SystemValue::PageNumberOfCount;
}

QString pageText(QString format, int page, int count)
{
    // The format is taken by value because replace() changes it in place. "%1 de %2" with page 3
    // of 12 gives "3 de 12".
    return format.replace(QStringLiteral("%1"), QString::number(page))
        .replace(QStringLiteral("%2"), QString::number(count));
}

void collectBands(DataLevel& level, std::vector<Band*>& out)
{
    // The order also decides which element Report::findElement() returns when a name is repeated:
    // outer levels come before their sub-details.
    out.push_back(&level.header);
    for (auto& g : level.groups) {
        out.push_back(&g.header);
        out.push_back(&g.footer);
    }
    out.push_back(&level.detail);
    out.push_back(&level.footer);
    for (auto& sub : level.subDetails)
        collectBands(sub, out);
}

} // namespace

// Holds the state of a single run. It keeps pointers to bands and elements of the report, so those
// must stay where they are until the run ends.
class Layouter {
public:
    explicit Layouter(Report& report) : r(report) {}

    Document run();
    int pageNumber() const { return static_cast<int>(m_doc.pages.size()); }
    QVariant fieldValue(const Pipeline* pipeline, const QString& field) const;

private:
    // A band filled and measured for printing but not yet on a page. Its items point to the live
    // elements, so preparing the same band again changes what they refer to.
    struct Prepared {
        struct Item {
            Element* element = nullptr;
            QRectF rect;            // mm within the band
            QStringList lines;
            double lineHeight = 0.0;
            bool stretches = false;
            Element* follows = nullptr;   // shiftRelativeTo, when visible
        };
        std::vector<Item> items;
        double height = 0.0;
        bool visible = true;
    };
    // Where a page number or count was placed: page counts from 1, item is the index in that
    // page's items. autoWidth asks for the width to be measured again with the final text.
    struct PendingCount {
        int page;
        size_t item;
        QString format;
        bool autoWidth;
    };
    // A group header to print again at the top of new pages while its group is open, with the
    // pipeline that fills it.
    struct Reprint {
        Band* band;
        Pipeline* pipeline;
    };

    Pipeline* need(const QString& name) const;
    std::vector<Band*> allBands();
    void startPage();
    void finishPage(bool last);
    // m_contentTop lies below the headers, so a page holding only those counts as empty and does
    // not cause another break.
    bool pageHasContent() const { return m_y > m_contentTop + kEpsilon; }
    Prepared prepare(Band& band, Pipeline* levelPipeline);
    void place(Prepared& prepared, double top);
    void emitItem(const Prepared::Item& item, double x, double y, const QRectF& rect, const QStringList& lines);
    void emitBandFrame(const Band& band, double top, double height);
    void printFixed(Band& band, Pipeline* pipeline, double top);
    void printFlow(Band& band, Pipeline* pipeline);
    void printSplit(Band& band, Prepared& prepared);
    void counted(Band& band);
    void walk(DataLevel& level, Pipeline* master);

    Report& r;
    Document m_doc;
    QDateTime m_now;
    Pipeline* m_main = nullptr;
    double m_y = 0.0;
    double m_contentTop = 0.0;
    double m_bottom = 0.0;
    std::vector<Band*> m_bands;
    std::vector<Reprint> m_reprint;
    // The last row of a pipeline whose cursor has moved past it. While an entry exists,
    // fieldValue() answers from it instead of the cursor.
    std::map<const Pipeline*, QVariantMap> m_frozen;
    std::vector<PendingCount> m_counts;
};

Pipeline* Layouter::need(const QString& name) const
{
    Pipeline* p = r.pipeline(name);
    if (!p)
        throw Error(QStringLiteral("Fonte de dados \"%1\" não encontrada no relatório \"%2\".").arg(name, r.name));
    return p;
}

QVariant Layouter::fieldValue(const Pipeline* pipeline, const QString& field) const
{
    if (!pipeline)
        return {};
    const auto frozen = m_frozen.find(pipeline);
    if (frozen != m_frozen.end()) {
        // Scanned rather than looked up, because the map's keys are case-sensitive and field names
        // are not. A field missing from the saved row reads as null, without falling back to the
        // live cursor.
        for (auto it = frozen->second.begin(); it != frozen->second.end(); ++it)
            if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                return it.value();
        return {};
    }
    return pipeline->value(field);
}

std::vector<Band*> Layouter::allBands()
{
    std::vector<Band*> bands{&r.title, &r.pageHeader, &r.columnHeader, &r.summary, &r.pageFooter};
    collectBands(r.data, bands);
    return bands;
}

void Layouter::startPage()
{
    Page page;
    page.number = pageNumber() + 1;
    page.width = r.page.pageWidth();
    page.height = r.page.pageHeight();
    // The page is added before its bands are prepared, since pageNumber() is the number of pages
    // and the header may print it.
    m_doc.pages.push_back(std::move(page));
    for (Band* b : m_bands)
        b->m_printCountOnPage = 0;

    m_y = r.page.marginTop;
    // The footer's designed height is reserved on each page, even where the footer itself is not
    // printed, so the room for bands does not vary with it.
    m_bottom = r.page.pageHeight() - r.page.marginBottom - r.pageFooter.height;
    if (pageNumber() > 1 || r.pageHeader.printOnFirstPage) {
        Prepared header = prepare(r.pageHeader, m_main);
        if (header.visible) {
            place(header, m_y);
            m_y += header.height;
            counted(r.pageHeader);
        }
    }
    // The title and column header are measured from here; the mark moves down again after them so
    // that they do not count as content.
    m_contentTop = m_y;
    if (pageNumber() == 1)
        printFlow(r.title, m_main);
    printFlow(r.columnHeader, m_main);
    m_contentTop = m_y;
    const auto reprint = m_reprint;
    for (const Reprint& rp : reprint)
        printFlow(*rp.band, rp.pipeline);
    // Repeated group headers are no content of their own: a band too tall for any page
    // splits below them instead of asking for yet another page.
    m_contentTop = m_y;
}

void Layouter::finishPage(bool last)
{
    Band& footer = r.pageFooter;
    // The first-page and last-page switches both have to agree: on a single-page report the footer
    // needs both.
    if ((pageNumber() > 1 || footer.printOnFirstPage) && (!last || footer.printOnLastPage))
        printFixed(footer, m_main, r.page.pageHeight() - r.page.marginBottom - footer.height);
}

void Layouter::counted(Band& band)
{
    ++band.m_printCount;
    ++band.m_printCountOnPage;
}

Layouter::Prepared Layouter::prepare(Band& band, Pipeline* levelPipeline)
{
    // Field values are loaded first, then the band's handler runs, then the visible elements are
    // measured, each after its own handler. Handlers therefore see the filled text and can replace
    // it before its size is taken. A band may be prepared again after a page break, so handlers
    // can run more than once for one printed band and should not add up totals blindly.
    Prepared out;
    for (auto& ptr : band.m_elements) {
        Element& e = *ptr;
        if (isDataBound(e)) {
            // An element's own pipeline wins over that of the level, so a band can show fields of
            // another source at its current row.
            Pipeline* p = e.pipeline.isEmpty() ? levelPipeline : need(e.pipeline);
            if (!p)
                throw Error(QStringLiteral("O elemento \"%1\" do relatório \"%2\" não tem fonte de dados.")
                                .arg(e.name, r.name));
            // A misspelt field would print blank on every row; say so instead.
            if (!p->hasField(e.field) && !p->fieldNames().isEmpty())
                throw Error(QStringLiteral("O campo \"%1\" do elemento \"%2\" não existe na fonte de dados.")
                                .arg(e.field, e.name));
            const QVariant v = fieldValue(p, e.field);
            if (e.kind == ElementKind::Image) {
                QImage img;
                // A null value or unreadable data leaves a null image, which emitItem() leaves
                // out.
                if (!v.isNull())
                    img.loadFromData(v.toByteArray());
                e.image = img;
            } else {
                e.text = formatValue(v, e.displayFormat.isEmpty() && p ? p->displayFormat(e.field)
                                                                       : e.displayFormat);
            }
        } else if (e.kind == ElementKind::System) {
            const QString fmt = e.displayFormat.isEmpty() ? defaultSystemFormat(e.system) : e.displayFormat;
            // The total is not known yet, so the current page stands in for it: page 3 is measured
            // as "3 de 3" and corrected at the end of the run.
            if (isPageValue(e.system))
                e.text = pageText(fmt, pageNumber(), pageNumber());
            else if (e.system == SystemValue::PrintDate)
                e.text = formatValue(QVariant(m_now.date()), fmt);
            else
                e.text = formatValue(QVariant(m_now), fmt);
        }
    }
    // Runs before the visibility test, so the handler can hide or show the band for this row.
    // Elements it adds are laid out, but their fields are not loaded in this pass.
    if (band.beforePrint)
        band.beforePrint(band);
    if (!band.visible) {
        out.visible = false;
        return out;
    }

    // Maps each visible element to its item; a hidden one is absent, which is how elements placed
    // relative to it keep their designed top.
    std::map<const Element*, size_t> index;
    for (auto& ptr : band.m_elements) {
        Element& e = *ptr;
        if (e.beforePrint)
            e.beforePrint(e);
        if (!e.visible)
            continue;
        Prepared::Item item;
        item.element = &e;
        double width = e.width;
        if (isTextKind(e.kind)) {
            const bool wraps = e.kind == ElementKind::Memo || e.wordWrap;
            // Automatic width is the text's width plus 0.2 mm, room for small differences between
            // measuring and painting.
            if (width <= 0.0)
                width = metrics::textWidthMm(e.text, e.font) + 0.2;
            item.lines = wraps ? metrics::breakLines(e.text, e.font, width) : e.text.split(u'\n');
            item.lineHeight = metrics::lineHeightMm(e.font);
        }
        double height = e.height;
        // Only memos grow. Other wrapped text keeps the designed height however many lines it has.
        if (e.kind == ElementKind::Memo && e.stretch) {
            item.stretches = true;
            height = std::max(height, item.lines.size() * item.lineHeight);
        }
        item.rect = QRectF(e.left, e.top, width, height);
        index[&e] = out.items.size();
        out.items.push_back(std::move(item));
    }

    // Elements placed relative to others follow their final bottom edge, in chains.
    std::vector<int> state(out.items.size(), 0);   // 0 to do, 1 in progress, 2 done
    std::function<void(size_t)> resolve = [&](size_t i) {
        if (state[i] != 0)
            return;
        state[i] = 1;
        Prepared::Item& item = out.items[i];
        const Element& e = *item.element;
        if (!e.shiftRelativeTo.isEmpty()) {
            Element* rel = band.find(e.shiftRelativeTo);
            const auto it = rel ? index.find(rel) : index.end();
            // An element in progress means that the chain has come back to itself. The link is
            // then ignored, which ends the recursion and leaves the designed top.
            if (it != index.end() && state[it->second] != 1) {
                resolve(it->second);
                const Prepared::Item& base = out.items[it->second];
                // The designed gap is kept. With a memo at top 2 and height 5 and this element at
                // 8, the gap is 1; if the memo grows to 12, its bottom is 14 and the element moves
                // to 15.
                const double distance = e.top - (rel->top + rel->height);
                item.rect.moveTop(base.rect.bottom() + distance);
                item.follows = rel;
            }
        }
        state[i] = 2;
    };
    double growth = 0.0;
    for (size_t i = 0; i < out.items.size(); ++i) {
        resolve(i);
        const Prepared::Item& item = out.items[i];
        // The largest distance by which a bottom edge passed its designed place. In a band 10
        // high, a memo growing from 5 to 12 adds 7, giving 17. Bottoms that moved up do not shrink
        // the band.
        growth = std::max(growth, item.rect.bottom() - (item.element->top + item.element->height));
    }
    out.height = band.height + std::max(0.0, growth);
    return out;
}

void Layouter::emitItem(const Prepared::Item& item, double x, double y, const QRectF& rect, const QStringList& lines)
{
    const Element& e = *item.element;
    Page& page = m_doc.pages.back();
    PageItem out;
    out.element = e.name;
    // Moves the item from band to page coordinates; x is the left margin and y the top of the
    // band.
    out.rect = rect.translated(x, y);
    out.penWidth = e.penWidth;
    out.dashed = e.dashed;
    out.fill = e.background;
    switch (e.kind) {
    case ElementKind::Label:
    case ElementKind::Text:
    case ElementKind::Memo:
    case ElementKind::System:
        out.kind = PageItem::Kind::Text;
        out.text = lines.join(u'\n');
        out.font = e.font;
        out.align = e.align;
        out.frame = e.frame;
        if (e.kind == ElementKind::System && isPageValue(e.system)) {
            const QString fmt = e.displayFormat.isEmpty() ? defaultSystemFormat(e.system) : e.displayFormat;
            // The item is added after the switch, so the present size of the list is the index it
            // will get. Nothing may be inserted before it later, or the final pass would change
            // another item.
            m_counts.push_back({pageNumber(), page.items.size(), fmt, e.width <= 0.0});
        }
        break;
    case ElementKind::Line:
        out.kind = PageItem::Kind::Line;
        // A line keeps just one dimension of its box: horizontal ones run along the top edge,
        // vertical ones down the left edge.
        out.rect = e.direction == LineDirection::Horizontal
            ? QRectF(out.rect.topLeft(), QPointF(out.rect.right(), out.rect.top()))
            : QRectF(out.rect.topLeft(), QPointF(out.rect.left(), out.rect.bottom()));
        break;
    case ElementKind::Rect:
        out.kind = PageItem::Kind::Rect;
        out.frame = true;
        break;
    case ElementKind::Image:
        if (e.image.isNull())
            return;
        out.kind = PageItem::Kind::Image;
        out.image = e.image;
        out.fit = e.fit;
        break;
    }
    page.items.push_back(std::move(out));
}

void Layouter::emitBandFrame(const Band& band, double top, double height)
{
    Page& page = m_doc.pages.back();
    const double left = r.page.marginLeft;
    const double right = left + r.page.printableWidth();
    // The background goes in first, because items are painted in list order and it would otherwise
    // cover the band's content.
    if (band.background.isValid()) {
        PageItem fill;
        fill.kind = PageItem::Kind::Rect;
        fill.rect = QRectF(left, top, right - left, height);
        fill.fill = band.background;
        fill.element = band.name;
        page.items.push_back(fill);
    }
    for (const bool isTop : {true, false}) {
        if (isTop ? !band.borderTop : !band.borderBottom)
            continue;
        PageItem line;
        line.kind = PageItem::Kind::Line;
        const double y = isTop ? top : top + height;
        line.rect = QRectF(QPointF(left, y), QPointF(right, y));
        line.element = band.name;
        page.items.push_back(line);
    }
}

void Layouter::place(Prepared& prepared, double top)
{
    const double x = r.page.marginLeft;
    for (const auto& item : prepared.items)
        emitItem(item, x, top, item.rect, item.lines);
}

void Layouter::printFixed(Band& band, Pipeline* pipeline, double top)
{
    // An empty band is skipped unless it has a handler, which must still be called.
    if (band.isEmpty() && !band.beforePrint)
        return;
    // Prints at the given position without touching m_y or breaking the page, so a footer can be
    // placed while a page is being closed.
    Prepared prepared = prepare(band, pipeline);
    if (!prepared.visible)
        return;
    emitBandFrame(band, top, prepared.height);
    place(prepared, top);
    counted(band);
}

void Layouter::printFlow(Band& band, Pipeline* pipeline)
{
    if (band.isEmpty() && !band.beforePrint)
        return;
    Prepared prepared = prepare(band, pipeline);
    if (!prepared.visible)
        return;
    // A page without content is reused, so a forced break leaves no blank page before the band.
    if (band.newPage && pageHasContent()) {
        finishPage(false);
        startPage();
        // The page number and the counts on the page have changed, and the handler may now decide
        // otherwise, even to hide the band.
        prepared = prepare(band, pipeline);
        if (!prepared.visible)
            return;
    }
    if (m_y + prepared.height > m_bottom + kEpsilon) {
        // The room an empty page offers, taken from the current page's headers. A band that
        // exceeds it moves on only if this page already has content; otherwise a new page would
        // gain nothing and the band is split here.
        const double fresh = m_bottom - m_contentTop;
        if (prepared.height <= fresh + kEpsilon || pageHasContent()) {
            finishPage(false);
            startPage();
            // Page-dependent values (page number, counts on the page) are taken again.
            prepared = prepare(band, pipeline);
            if (!prepared.visible)
                return;
        }
        // Still too tall with a new page at hand, so the only way left is to spread it over
        // several.
        if (m_y + prepared.height > m_bottom + kEpsilon) {
            printSplit(band, prepared);
            return;
        }
    }
    emitBandFrame(band, m_y, prepared.height);
    place(prepared, m_y);
    m_y += prepared.height;
    // Counted once printed, so a handler sees the number of earlier prints, and repeated
    // preparation does not raise it.
    counted(band);
}

// A band taller than a whole page: its stretching memos continue on the following pages,
// the other elements print on the first part, and elements placed below a memo follow its
// last part.
void Layouter::printSplit(Band& band, Prepared& prepared)
{
    const double x = r.page.marginLeft;
    std::set<const Element*> stretching;
    for (const auto& item : prepared.items)
        if (item.stretches)
            stretching.insert(item.element);
    // Elements below a stretching memo have to wait, as the memo's end is known only on its last
    // part.
    auto deferred = [&](const Prepared::Item& item) { return item.follows && stretching.count(item.follows); };
    std::vector<int> next(prepared.items.size(), 0);   // first line not yet printed
    std::map<const Element*, double> lastBottom;      // memo bottom on its last part
    bool firstPart = true;
    for (;;) {
        const double top = m_y;
        const double room = m_bottom - top;
        double used = 0.0;
        bool remaining = false;
        for (size_t i = 0; i < prepared.items.size(); ++i) {
            const auto& item = prepared.items[i];
            if (!item.stretches) {
                if (firstPart && !deferred(item)) {
                    emitItem(item, x, top, item.rect, item.lines);
                    used = std::max(used, item.rect.bottom());
                }
                continue;
            }
            if (next[i] >= item.lines.size())
                continue;
            // The designed top applies to the first part; later parts start at the top of the
            // content area.
            const double itemTop = firstPart ? item.rect.top() : 0.0;
            // At least one line goes on each part, or the loop would not end where there is no
            // room. With 100 mm of room, a memo at 10 and lines of 5 mm, 18 fit; of 40 lines, the
            // next page takes 20 and a third the last 2.
            const int fit = std::max(1, int(std::floor((room - itemTop) / item.lineHeight + kEpsilon)));
            const int count = std::min<int>(fit, item.lines.size() - next[i]);
            const QStringList lines = item.lines.mid(next[i], count);
            const QRectF part(item.rect.left(), itemTop, item.rect.width(), count * item.lineHeight);
            emitItem(item, x, top, part, lines);
            next[i] += count;
            used = std::max(used, part.bottom());
            if (next[i] < item.lines.size())
                remaining = true;
            else
                lastBottom[item.element] = part.bottom();
        }
        if (!remaining) {
            for (const auto& item : prepared.items) {
                if (!deferred(item))
                    continue;
                const auto base = lastBottom.find(item.follows);
                // A memo that printed no lines has no last part, so its designed bottom is used.
                const double baseBottom = base != lastBottom.end() ? base->second
                                                                   : item.follows->top + item.follows->height;
                QRectF rect = item.rect;
                // The same designed gap as in prepare(), now measured from the end of the memo's
                // last part.
                rect.moveTop(baseBottom + (item.element->top - (item.follows->top + item.follows->height)));
                emitItem(item, x, top, rect, item.lines);
                used = std::max(used, rect.bottom());
            }
            // Moves on by what the last part used, not by prepared.height, which covers all the
            // parts together.
            m_y = top + used;
            counted(band);
            return;
        }
        finishPage(false);
        startPage();
        firstPart = false;
    }
}

void Layouter::walk(DataLevel& level, Pipeline* master)
{
    Pipeline* p = level.pipeline.isEmpty() ? nullptr : need(level.pipeline);
    // A level without a pipeline prints its bands once, with the master's current row, and passes
    // that master on to its sub-details.
    if (!p) {
        printFlow(level.header, master);
        printFlow(level.detail, master);
        for (auto& sub : level.subDetails)
            walk(sub, master);
        printFlow(level.footer, master);
        return;
    }
    if (master)
        p->masterMoved(*master);
    else
        p->first();
    // Without rows the level prints nothing, not even its header and footer.
    if (p->eof())
        return;

    auto snapshot = [p] {
        QVariantMap row;
        for (const QString& f : p->fieldNames())
            row.insert(f, p->value(f));
        return row;
    };
    // Entries below this size belong to outer levels, whose group headers must go on repeating
    // while this level runs.
    const size_t reprintBase = m_reprint.size();
    std::vector<size_t> reprintOf(level.groups.size(), SIZE_MAX);
    auto closeGroups = [&](size_t from) {
        // Footers print from the innermost group outwards: with three groups and from = 1, group 2
        // closes before group 1.
        for (size_t i = level.groups.size(); i-- > from;) {
            if (reprintOf[i] != SIZE_MAX) {
                // Taken off before the footer prints, so that a page break caused by the footer
                // does not repeat the header of a group that is ending. Cutting the list here
                // relies on inner groups having been closed already.
                m_reprint.resize(reprintOf[i]);
                reprintOf[i] = SIZE_MAX;
            }
            printFlow(level.groups[i].footer, p);
        }
    };

    printFlow(level.header, p);
    std::vector<QVariant> keys(level.groups.size());
    QVariantMap last;
    bool firstRow = true;
    while (!p->eof()) {
        std::vector<QVariant> now;
        for (const auto& g : level.groups)
            now.push_back(p->value(g.field));
        // The outermost group whose key changed; those inside it restart too, even with equal
        // keys. For groups state and city, a new state gives 0 and restarts both, a new city alone
        // gives 1. Equal to the number of groups means no break.
        size_t breakAt = level.groups.size();
        if (firstRow) {
            breakAt = 0;
        } else {
            for (size_t i = 0; i < now.size(); ++i)
                if (!sameValue(now[i], keys[i])) {
                    breakAt = i;
                    break;
                }
        }
        if (!firstRow && breakAt < level.groups.size()) {
            // The cursor already stands on the first row of the new group, so the footers are
            // given the saved row of the group they close. The entry is erased before the new
            // headers print, as these need the live row.
            m_frozen[p] = last;
            closeGroups(breakAt);
            m_frozen.erase(p);
        }
        for (size_t i = breakAt; i < level.groups.size(); ++i) {
            Group& g = level.groups[i];
            if (g.startNewPage && !firstRow && pageHasContent()) {
                finishPage(false);
                startPage();
            }
            printFlow(g.header, p);
            if (g.reprintHeader) {
                // Registered after the header has printed; otherwise a page break caused by the
                // header itself would print it twice.
                reprintOf[i] = m_reprint.size();
                m_reprint.push_back({&g.header, p});
            }
        }
        keys = std::move(now);
        firstRow = false;
        printFlow(level.detail, p);
        // Sub-details run while the cursor is still on this row, because masterMoved() reads its
        // link values from it.
        for (auto& sub : level.subDetails)
            walk(sub, p);
        // Saved before next(), as the values cannot be read from the cursor afterwards.
        last = snapshot();
        p->next();
    }
    // The cursor is past the end here and would give nulls, so the remaining group footers and the
    // level's footer read the last row.
    m_frozen[p] = last;
    closeGroups(0);
    printFlow(level.footer, p);
    m_frozen.erase(p);
    m_reprint.resize(reprintBase);
}

Document Layouter::run()
{
    m_doc.title = r.name;
    // Taken once, so that dates and times agree on all pages however long the run takes.
    m_now = r.printDateTime.isValid() ? r.printDateTime : QDateTime::currentDateTime();
    m_bands = allBands();
    for (Band* b : m_bands) {
        b->m_printCount = 0;
        b->m_printCountOnPage = 0;
    }
    // Runs before the main pipeline is looked up, so the handler can still register or replace it.
    // No page exists yet, and pageNumber() is 0.
    if (r.beforePrint)
        r.beforePrint(r);

    m_main = r.data.pipeline.isEmpty() ? nullptr : need(r.data.pipeline);
    bool empty = false;
    if (m_main) {
        m_main->first();
        empty = m_main->eof();
    }
    // With the other setting an empty source still gives a page with title, headers and summary;
    // only the walk is skipped.
    if (empty && r.onEmpty == OnEmpty::NoPages)
        return std::move(m_doc);

    startPage();
    if (!empty)
        walk(r.data, nullptr);
    printFlow(r.summary, m_main);
    // Only here is the page known to be the last, after the summary has had its chance to open
    // another.
    finishPage(true);

    const int count = m_doc.pageCount();
    // Rewrites the recorded page values from their formats, now that the total is known: "3 de 3"
    // becomes "3 de 12". Automatic widths are measured again, since the longer text needs more
    // room.
    for (const PendingCount& pc : m_counts) {
        PageItem& item = m_doc.pages[pc.page - 1].items[pc.item];
        item.text = pageText(pc.format, pc.page, count);
        if (pc.autoWidth)
            item.rect.setWidth(metrics::textWidthMm(item.text, item.font) + 0.2);
    }
    return std::move(m_doc);
}

// ---------------------------------------------------------------------------------------
// Report

Report::Report() = default;
Report::~Report() = default;
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;

void Report::setPipeline(const QString& pipelineName, Pipeline* pipeline)
{
    // Names are stored in upper case, so lookups ignore case. The report keeps only the pointer:
    // the caller owns the pipeline and must keep it alive while it is registered. Null removes the
    // entry.
    if (pipeline)
        m_pipelines[pipelineName.toUpper()] = pipeline;
    else
        m_pipelines.erase(pipelineName.toUpper());
}

Pipeline* Report::pipeline(const QString& pipelineName) const
{
    const auto it = m_pipelines.find(pipelineName.toUpper());
    return it == m_pipelines.end() ? nullptr : it->second;
}

Document Report::run()
{
    Layouter layouter(*this);
    m_running = &layouter;
    // Clears m_running when run() is left, also by an exception. Declared after layouter, it is
    // destroyed first, so m_running does not point to a layouter that is gone.
    struct Reset {
        Layouter*& running;
        ~Reset() { running = nullptr; }
    } reset{m_running};
    return layouter.run();
}

int Report::pageNumber() const
{
    // 0 outside a run; during one, the number of the page being filled, for use in handlers.
    return m_running ? m_running->pageNumber() : 0;
}

QVariant Report::fieldValue(const QString& pipelineName, const QString& field) const
{
    const Pipeline* p = pipeline(pipelineName);
    if (!p)
        return {};
    // During a run the value comes through the layouter, so a handler of a group footer gets the
    // closed group's last row, the same as the band's own elements.
    return m_running ? m_running->fieldValue(p, field) : p->value(field);
}

namespace {
Band* findIn(DataLevel& level, const QString& name)
{
    // A level's own bands come before its groups and sub-details, so with repeated names the
    // outermost match wins. Unlike pipeline names, band names are compared with case.
    for (Band* b : {&level.header, &level.detail, &level.footer})
        if (b->name == name)
            return b;
    for (auto& g : level.groups)
        for (Band* b : {&g.header, &g.footer})
            if (b->name == name)
                return b;
    for (auto& sub : level.subDetails)
        if (Band* b = findIn(sub, name))
            return b;
    return nullptr;
}
} // namespace

Band* Report::findBand(const QString& bandName)
{
    for (Band* b : {&title, &pageHeader, &columnHeader, &summary, &pageFooter})
        if (b->name == bandName)
            return b;
    return findIn(data, bandName);
}

Element* Report::findElement(const QString& elementName)
{
    std::vector<Band*> bands{&title, &pageHeader, &columnHeader, &summary, &pageFooter};
    collectBands(data, bands);
    for (Band* b : bands)
        if (Element* e = b->find(elementName))
            return e;
    return nullptr;
}

} // namespace platform::report
