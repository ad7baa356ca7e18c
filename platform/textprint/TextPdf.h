#pragma once
// The text pages of a report as a PDF file: each page the size of the paper the form
// takes (columns at the report's pitch, lines at its lines per inch), every character in
// its cell in a monospaced font, the font sets' bold, italic and underline kept.
#include <QString>

namespace platform::textprint {

class TextPrinter;

// Writes the printer's current pages to `path`. Throws Error (Portuguese) for a report
// without pages or a file that cannot be written.
void writeTextPdf(const TextPrinter& printer, const QString& path);

} // namespace platform::textprint
