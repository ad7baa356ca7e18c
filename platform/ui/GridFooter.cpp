/*
 * Paints the two strips that follow the grid's columns: band captions above and summaries below.
 * Both take column positions from the horizontal header at paint time, so they follow scrolling
 * and resizing once repainted. Both shift those positions by the row header and the view's frame.
 */
#include "platform/ui/GridParts.h"

#include "platform/text/Format.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

#include <climits>

namespace platform::ui {

void Grid::BandHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QHeaderView* h = m_grid.view()->horizontalHeader();
    // Section positions start at the header's viewport, so the row header's width is added, but
    // only while it is visible.
    const int offset = m_grid.m_view->verticalHeader()->isVisible() ? m_grid.m_view->verticalHeader()->width() : 0;
    for (int b = 0; b < m_grid.bandCount(); ++b) {
        if (!m_grid.m_bands[size_t(b)].visible)
            continue;
        // The inverted start values mark a band without shown columns, which is skipped below.
        // Columns at 0 (80 wide) and 80 (120 wide) give one box from 0 to 200.
        int left = INT_MAX, right = INT_MIN;
        for (int i = 0; i < m_grid.m_model->columnCount(); ++i)
            if (m_grid.m_model->columnAt(i)->band == b) {
                left = std::min(left, h->sectionViewportPosition(i));
                right = std::max(right, h->sectionViewportPosition(i) + h->sectionSize(i));
            }
        if (left > right)
            continue;
        QStyleOptionHeader o;
        o.rect = QRect(offset + m_grid.m_view->frameWidth() + left, 0, right - left, height());
        o.text = m_grid.m_bands[size_t(b)].caption;
        o.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &o, &p, this);
    }
}

void Grid::Footer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    QHeaderView* h = m_grid.view()->horizontalHeader();
    const int offset = (m_grid.m_view->verticalHeader()->isVisible() ? m_grid.m_view->verticalHeader()->width() : 0)
                       + m_grid.m_view->frameWidth();
    for (int i = 0; i < m_grid.m_model->columnCount(); ++i) {
        GridColumn* c = m_grid.m_model->columnAt(i);
        if (c->footer.kind == GridSummary::None)
            continue;
        // Two pixels stay free on either side: a 100-pixel column leaves 96 for the text.
        const QRect r(offset + h->sectionViewportPosition(i) + 2, 0, h->sectionSize(i) - 4, height());
        p.drawText(r, int(Qt::AlignRight | Qt::AlignVCenter), m_grid.footerText(c));
    }
}

} // namespace platform::ui
