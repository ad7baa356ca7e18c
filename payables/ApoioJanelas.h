#pragma once
// Small helpers shared by the payables windows: the business connection they query, the
// "no value" test of a field or parameter, and a widget's vertical layout (made on first use).

#include "platform/db/Connection.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

namespace payables::apoio {

inline platform::db::Connection& conexao()
{
    return platform::db::Database::byAlias(QStringLiteral("Data_Base"))->connection();
}

// Null, invalid or only blanks.
inline bool vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

inline QVBoxLayout* layoutDe(QWidget* w)
{
    if (auto* l = qobject_cast<QVBoxLayout*>(w->layout())) return l;
    return new QVBoxLayout(w);
}

}  // namespace payables::apoio
