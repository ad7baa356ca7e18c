#pragma once
// The display text of a field value under an element's display format, with the
// system's Brazilian settings: numbers by FormatFloat masks, dates by FormatDateTime,
// texts (and integers) by edit masks such as "000-###-#######;0;_".
#include <QString>
#include <QVariant>

namespace platform::report {

QString formatValue(const QVariant& value, const QString& displayFormat);

// An edit mask has three sections and a second section of "0" or "1".
bool isEditMask(const QString& displayFormat);

} // namespace platform::report
