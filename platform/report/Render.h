#pragma once
// Devices of the report engine: the laid-out pages painted into a PDF file, a printer
// (CUPS through QPrinter) or any QPainter (the preview).
#include "platform/report/Document.h"

#include <QString>

class QPainter;
class QPrinter;

namespace platform::report {

// Paints one page with its top-left corner at the painter's origin, `devicePerMm` device
// units to the millimetre.
void paintPage(QPainter& painter, const Page& page, double devicePerMm);

// Writes the pages to a PDF file, each page in its own size. Throws Error when the file
// cannot be written.
void writePdf(const Document& document, const QString& path);

struct PrintOptions {
    QString printerName;    // empty: the system's default printer
    int copies = 1;
    int fromPage = 0;       // 0: from the first page
    int toPage = 0;         // 0: to the last page
    QString outputFile;     // not empty: a PDF file instead of the printer (tests, "print to file")
    QString jobName;
};

// Prints the pages on a printer set up by the caller (after a print dialog, for example):
// its page range and copy count are honoured. Throws Error when the printer cannot start.
void print(const Document& document, QPrinter& printer);
// Sets up a printer from the options and prints.
void print(const Document& document, const PrintOptions& options);

} // namespace platform::report
