#pragma once
// Merging PDF files (qpdf).
#include <QStringList>

namespace platform::files {

// Writes the pages of the inputs, in their order, into one PDF at output, replacing an
// older file only once the new one is complete. A file that cannot be read as a PDF throws
// (qpdf's message names it) and leaves output as it was.
void mergePdf(const QStringList& inputs, const QString& output);

} // namespace platform::files
