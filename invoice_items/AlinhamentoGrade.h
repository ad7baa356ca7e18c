#pragma once
// Figures read right-aligned in the item grids: every column with a number mask, and the
// columns named (figures that take their field's format).
#include "platform/ui/Grid.h"

#include <QStringList>

inline void AlinhaValoresDaGrade(platform::ui::Grid& Grade, const QStringList& Campos = {})
{
    for (int i = 0; i < Grade.columnCount(); ++i) {
        platform::ui::GridColumn* c = Grade.column(i);
        const QString& f = c->displayFormat;
        const bool mascara = f.contains(u'0') || f.contains(u'#');
        if (mascara || Campos.contains(c->fieldName, Qt::CaseInsensitive))
            c->alignment = Qt::AlignRight | Qt::AlignVCenter;
    }
    Grade.columnsChanged();
}
