#pragma once
// PDF files shown and printed by the program itself, so that no outside viewer has to be
// installed: PdfViewer shows a file page by page, sendToPrinter sends a file to a CUPS queue
// and reports a refusal in Portuguese. The pages are drawn by a plugin of the program's own
// (Qt PDF, platform/report/PdfPages.h), loaded the first time a viewer is built.
#include "platform/report/PdfPages.h"
#include "platform/report/Report.h"

#include <QStringList>
#include <QWidget>

#include <functional>

namespace platform::report {

class PdfViewer : public QWidget {
public:
    // Without the plugin the viewer shows why in its place, and load() throws that.
    explicit PdfViewer(QWidget* parent = nullptr);
    ~PdfViewer() override;

    // Loads the file and shows its first page; throws Error ("O arquivo ... não pôde ser
    // aberto como PDF: ...") for a missing, damaged or protected file, and the plugin's own
    // error when the pages cannot be drawn at all.
    void load(const QString& file);
    QString file() const { return m_file; }

    int pageCount() const;
    int currentPage() const;         // from 1; 0 without a document
    void gotoPage(int page);         // clamped to the pages there are
    void nextPage() { gotoPage(currentPage() + 1); }
    void priorPage() { gotoPage(currentPage() - 1); }
    void setFitToWidth(bool on);     // off: the whole page
    // Called whenever the current page changes.
    void setPageChanged(std::function<void()> changed);

private:
    PdfPages* m_pages = nullptr;     // a child widget; null without the plugin
    QString m_pluginError;
    QString m_file;
};

// The places the PDF-pages plugin (libkorva_pdfpages.so) is looked for, in order: beside
// the library or program this code is linked into, then where the build wrote it.
QStringList pdfPagesPluginPlaces();

// The plugin's entry point, loaded from the first of the places that exists and kept loaded
// for the process; throws Error in Portuguese when none exists, it cannot be loaded (Qt PDF
// missing) or it is no such plugin. PdfViewer loads it from pdfPagesPluginPlaces(), once.
CreatePdfPages loadPdfPagesPlugin(const QStringList& places);

// Sends a file (a PDF, or anything CUPS prints) to the queue printer (the default
// destination when empty) with `lp [-d printer] [-n copies] -- file` (no shell) and waits
// for lp's answer. A refusal (no default printer, an unknown queue, lp missing or silent)
// throws Error in Portuguese with lp's own words after it.
void sendToPrinter(const QString& file, const QString& printer = {}, int copies = 1);

// The Portuguese text for lp's refusal (exposed for tests).
QString lpRefusalMessage(const QString& printer, const QString& lpMessage);

} // namespace platform::report
