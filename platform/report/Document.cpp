/*
 * Reads a laid-out page back, as ordered texts or as the item made by a named element.
 */
#include "platform/report/Document.h"

#include <algorithm>

namespace platform::report {

QStringList Page::texts() const
{
    std::vector<const PageItem*> texts;
    for (const PageItem& item : items)
        if (item.kind == PageItem::Kind::Text && !item.text.isEmpty())
            texts.push_back(&item);
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem* a, const PageItem* b) {
        // Tops up to 0.5 mm apart count as one line: items at 10.0 and 10.3 mm are ordered by
        // their left edges.
        if (std::abs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList out;
    for (const PageItem* item : texts)
        out << item->text;
    return out;
}

// The pointer leads into items and is valid only until that vector changes.
const PageItem* Page::find(const QString& element) const
{
    for (const PageItem& item : items)
        if (item.element == element)
            return &item;
    return nullptr;
}

} // namespace platform::report
