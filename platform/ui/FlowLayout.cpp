/*
 * Lays items out left to right and starts a new line when the next one would pass the right edge.
 * One routine, arrange(), serves both measuring and placing, so the height promised by
 * heightForWidth() agrees with what setGeometry() does for the same width. Empty items, such as
 * hidden widgets, are skipped in both and in the size hints.
 */
#include "platform/ui/FlowLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {}

// The layout owns its items but not the widgets: deleting a QWidgetItem leaves its widget to the
// parent. The loop ends when takeAt(0) returns null on the empty list.
FlowLayout::~FlowLayout()
{
    while (QLayoutItem* i = takeAt(0))
        delete i;
}

void FlowLayout::insertWidget(int index, QWidget* w)
{
    // Gives the widget to the layout's parent widget; wrapping it in an item alone would not do
    // so.
    addChildWidget(w);
    auto* item = new QWidgetItem(w);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items[index] : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// The height covers only the tallest item, not the wrapped lines; that extra height is reported
// through heightForWidth().
QSize FlowLayout::minimumSize() const
{
    QSize s;
    for (const QLayoutItem* i : m_items)
        if (!i->isEmpty())
            s = s.expandedTo(i->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// One line holding everything.
QSize FlowLayout::sizeHint() const
{
    int w = 0, h = 0, n = 0;
    for (const QLayoutItem* i : m_items) {
        if (i->isEmpty())
            continue;
        w += i->sizeHint().width() + (n++ ? gap() : 0);
        h = std::max(h, i->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget* w = parentWidget();
    return w ? w->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, w) : 6;
}

// With width 100, gap 6, no margins and three 40×20 items, the first two start at x 0 and 46; the
// third would run from 92 to 132, so it moves to y 26 and the result is 46.
int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    // A style may report a negative spacing, which would make items overlap.
    const int g = std::max(0, gap());
    int x = area.x(), y = area.y(), linha = 0;
    for (QLayoutItem* i : m_items) {
        if (i->isEmpty())
            continue;
        const QSize s = i->sizeHint().expandedTo(i->minimumSize());
        // The first item on a line never wraps, however wide, so no blank line appears. The + 1 is
        // needed because QRect::right() is left + width - 1.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            y += linha + g;
            linha = 0;
        }
        // An item wider than the area is cut to the area's width, and never below zero.
        if (place)
            i->setGeometry(QRect(QPoint(x, y), QSize(std::min(s.width(), std::max(area.width(), 0)), s.height())));
        x += s.width() + g;
        linha = std::max(linha, s.height());
    }
    // y already includes the top margin, so only the bottom one is added.
    return y + linha - rect.y() + m.bottom();
}

} // namespace platform::ui
