#pragma once
// Report templates kept in the database (a BLOB or CLOB column): the system's own JSON
// format, described in docs/report.md. Events are not part of a template; the window that
// runs it binds them by band and element name (Report::findBand / findElement).
#include "platform/report/Report.h"

#include <QByteArray>

namespace platform::report {

// Reads a template. Throws Error naming the place where it gave up (for example
// "data.groups[0].header.elements[2].type") for text that is no template of ours.
Report loadTemplate(const QByteArray& json);

// Writes a report's layout as a template; loadTemplate gives back the same layout.
QByteArray saveTemplate(const Report& report);

} // namespace platform::report
