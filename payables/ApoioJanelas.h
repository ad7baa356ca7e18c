#pragma once
// Small helpers shared by the payables windows: the business connection they query, the
// "no value" test of a field or parameter, and a widget's vertical layout (made on first use).

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QColor>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace payables::apoio {

// Background of an editable field and of a locked one (the window's button face).
inline const QColor kBranco{Qt::white};
inline const QColor kCinza{0xF0, 0xF0, 0xF0};

inline platform::db::Connection& conexao() { return platform::db::mainConnection(); }

// Null, invalid or only blanks.
inline bool vazio(const QVariant& v) { return platform::db::isBlank(v); }

inline QVBoxLayout* layoutDe(QWidget* w)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(w->layout())) return l;
    return new QVBoxLayout(w);
}

}  // namespace payables::apoio
