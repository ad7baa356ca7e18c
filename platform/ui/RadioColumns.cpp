/*
 * Moves a radio group's buttons out of its box layout into a grid, filled column by column, and
 * reuses that grid on later calls.
 */
#include "platform/ui/RadioColumns.h"

#include "platform/ui/Controls.h"

#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace platform::ui {

void arrangeRadioColumns(RadioGroup& group, int columns)
{
    auto* box = qobject_cast<QBoxLayout*>(group.layout());
    if (!box)
        return;
    auto* grid = group.findChild<QGridLayout*>(QStringLiteral("radioColumns"));
    if (!grid) {
        grid = new QGridLayout;
        grid->setObjectName(QStringLiteral("radioColumns"));
        grid->setContentsMargins(0, 0, 0, 0);
        box->addLayout(grid);
    }
    const int n = group.count();
    const int cols = std::max(1, columns);
    // Rounded up: 5 buttons in 2 columns take 3 rows, so buttons 0 to 2 fill the first column, 3
    // and 4 the second.
    const int rows = std::max(1, (n + cols - 1) / cols);
    for (int i = 0; i < n; ++i) {
        QRadioButton* b = group.button(i);
        box->removeWidget(b);
        grid->removeWidget(b);
        grid->addWidget(b, i % rows, i / rows);
    }
}

} // namespace platform::ui
